#pragma once
// The tolerant readers through which the architecture engine reads payload values. They
// never throw: a missing, empty or malformed value gives the default.
//
// They share their names with the readers of the structural reports and of the boundary
// sketches but follow this module's rules (a boolean reads as 1.0, a decimal comma is
// refused, "2.5" is no whole number), so they stay in this namespace.
#include <string>
#include <string_view>

#include "core/common/convert.h"
#include "core/common/json.h"

namespace kalvoro::architecture {

// The value under key when payload is a map holding it, else a null value ("nothing").
const Json& _payload_value(const Json& payload, std::string_view key);

// The value as text with surrounding blanks removed; the default for nothing, an empty
// text or container, a zero, false, or a text that is blank.
std::string _safe_text(const Json& value, std::string_view default_value = "-");

// Numbers and booleans (1.0 or 0.0) as themselves, numeric texts with blanks, sign and
// exponent allowed and the point as decimal separator; anything else gives the default.
using kalvoro::_safe_float;  // the common reader (core/common/convert.h)

// Reals truncated toward zero, booleans as 1 or 0, whole-number texts (blanks and sign
// allowed); a text with a decimal point, a number outside the range and anything else
// give the default.
long long _safe_int(const Json& value, long long default_value = 0);

// 1 + (the value read as a real, else the default) / 100: a waste of 5 gives 1.05.
double _percent_factor(const Json& value, double default_value = 0.0);

// The first number written inside the value's text: digits, optionally one point or
// comma and more digits; a sign or a leading point is not part of it. "1,5 kg" gives 1.5,
// "1,000" gives 1.0, "-3" gives 3.0. The default when the text holds no digit.
double _parse_numeric_text(const Json& value, double default_value = 0.0);

// Whether a switch is on: booleans as themselves, numbers when not zero, texts when not
// blank and not "0", "false", "no" or "off" (any case); nothing and empty containers are
// off, other containers on.
bool _truth_value(const Json& value);

// The value read as a real (else the default), clamped to 0.0 .. 1.0.
double _clamp_ratio(const Json& value, double default_value = 0.5);

// Lower case of a UTF-8 text, letters beyond ASCII included.
std::string _lower_text(std::string_view text);

}  // namespace kalvoro::architecture
