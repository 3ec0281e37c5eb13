#pragma once
// Fonts of the layout layer. The standard PDF fonts are used as they are, not embedded;
// TrueType fonts are registered once per process under a name and embedded in every
// document that uses them. All text is set in the WinAnsi (Windows-1252) encoding,
// which holds every Indonesian letter.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kalvoro::pdf {

inline constexpr std::string_view kHelvetica = "Helvetica";
inline constexpr std::string_view kHelveticaBold = "Helvetica-Bold";

// One of the fourteen standard PDF fonts.
bool is_standard_font(std::string_view name);

// Registers a TrueType file under `name` for the life of the process. The file is read
// once to check that it is a usable TrueType font; a missing or unreadable file throws
// OperationError and leaves the registry as it was. A standard font name is refused.
// Registering a name again replaces its file.
void register_truetype_font(const std::string& name, const std::filesystem::path& file);

// Standard fonts count as registered.
bool is_font_registered(std::string_view name);
std::optional<std::filesystem::path> registered_font_file(std::string_view name);

// UTF-8 to Windows-1252 bytes. Characters the code page lacks become "?", as do broken
// UTF-8 sequences; a tab becomes a blank and other control characters are dropped.
// A line feed is kept (paragraphs break lines on it).
std::string to_win_ansi(std::string_view utf8);

}  // namespace kalvoro::pdf
