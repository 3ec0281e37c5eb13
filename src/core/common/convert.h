#pragma once
// Tolerant readers of payload values: they never throw and fall back to a default.
// Modules whose documents give their own converter rules keep those in their own
// namespace; these are the shared, general ones.
#include <optional>
#include <string>
#include <string_view>

#include "core/common/json.h"

namespace kalvoro {

// The value under key when obj is an object holding it, else nullptr.
const Json* find_key(const Json& obj, std::string_view key);
bool has_key(const Json& obj, std::string_view key);

// Numbers as themselves, booleans as 1/0, numeric texts parsed; anything else
// (null, "", "abc", arrays, objects, non-finite) gives the fallback.
double to_double(const Json& value, double fallback = 0.0);
std::optional<double> to_optional_double(const Json& value);
// As to_double, then truncated toward zero.
long long to_int(const Json& value, long long fallback = 0);
// Booleans as themselves; numbers as non-zero; "true/yes/on/1" and "false/no/off/0/"
// (any case, trimmed); anything else gives the fallback.
bool to_bool(const Json& value, bool fallback = false);
// Texts as themselves, whole numbers without decimals, reals in their shortest form,
// booleans as "true"/"false"; null and containers give the fallback.
std::string to_text(const Json& value, std::string_view fallback = "");

double value_double(const Json& obj, std::string_view key, double fallback = 0.0);
long long value_int(const Json& obj, std::string_view key, long long fallback = 0);
bool value_bool(const Json& obj, std::string_view key, bool fallback = false);
std::string value_text(const Json& obj, std::string_view key, std::string_view fallback = "");

}  // namespace kalvoro
