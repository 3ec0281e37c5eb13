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

// What a boolean reads as where a real is wanted. Stored ticks beside the numbers count
// as 1 or 0 almost everywhere; a reader whose values are never switches (the room plan's
// sizes) refuses one, so a stray true cannot pass for a length of 1 m.
enum class BooleanReading { as_number, unreadable };

// The one tolerant reader of reals. Numbers as themselves and booleans as 1/0 (unless
// refused); texts that spell a finite number in full: blanks around, one sign, an
// exponent, the point as decimal separator ("1,5", "2.5x", "inf", "nan" and "1e400" do
// not read). Null, "", blank texts, containers and non-finite numbers give nothing.
std::optional<double> to_optional_double(const Json& value,
                                         BooleanReading booleans = BooleanReading::as_number);
// The same with the fallback for nothing; an absent value (nullptr) gives it too.
double _safe_float(const Json& value, double fallback = 0.0, BooleanReading booleans = BooleanReading::as_number);
double _safe_float(const Json* value, double fallback = 0.0, BooleanReading booleans = BooleanReading::as_number);
// As _safe_float, then truncated toward zero.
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
