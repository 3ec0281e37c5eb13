#pragma once
// UTF-8 text helpers for the core, and the one pair of QString conversions.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace kalvoro {

std::string_view trim_view(std::string_view text);
std::string trim(std::string_view text);
// ASCII-only case folding; use QString where letters beyond ASCII matter.
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
// Whether every byte is below 0x80.
bool is_ascii(std::string_view text);
// Lower-cased by Unicode rules, as QString's toLower() does it; ASCII text (nearly every
// key, type and mark) byte by byte, which is the same for it, without the conversions.
std::string unicode_lower(std::string_view text);
bool iequals_ascii(std::string_view a, std::string_view b);
bool starts_with(std::string_view text, std::string_view prefix);
bool ends_with(std::string_view text, std::string_view suffix);
std::vector<std::string> split(std::string_view text, char separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
std::string replace_all(std::string text, std::string_view from, std::string_view to);
// True when the bytes are well-formed UTF-8: no overlong forms, surrogates or code
// points past U+10FFFF.
bool is_valid_utf8(std::string_view text);
// The text with each byte that is no part of well-formed UTF-8 replaced by U+FFFD.
std::string valid_utf8(std::string text);

QString to_qstring(std::string_view utf8);
std::string to_utf8(const QString& text);

}  // namespace kalvoro
