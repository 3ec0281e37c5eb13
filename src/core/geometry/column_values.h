#pragma once
// Tolerant readers of column payload, sketch-row and stack values. The column
// calculations and the column sketches read levels, sizes, counts and bar diameters
// with these same rules; a value that cannot be read gives the default, never a failure.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/convert.h"
#include "core/common/json.h"

namespace kalvoro::column_values {

// The value as trimmed text; absent, null, false, 0, "" and blank text give the
// fallback.
std::string _safe_level_label(const Json* value, std::string_view fallback);
std::string _safe_level_label(const Json& value, std::string_view fallback);

// The value as a real (numeric text converts); unreadable or non-finite gives the default.
using kalvoro::_safe_float;  // the common reader (core/common/convert.h)

// As _safe_float, then rounded half to even (2.5 gives 2, 3.5 gives 4).
long long _safe_int(const Json* value, long long default_value = 0);
long long _safe_int(const Json& value, long long default_value = 0);

// A bar diameter in mm: whole numbers unchanged; "D16", "d16", " 16 " give 16; other
// values are read as reals and rounded half to even; "D16.5", "abc", absent give 0.
int _parse_dia_value(const Json* value);
int _parse_dia_value(const Json& value);

// Values that the "first non-empty of" rule passes over: absent, null, false, 0,
// "", an empty list or map. Blank text counts as non-empty.
bool is_empty_value(const Json* value);

// The first of the values that is not empty, or nullptr.
const Json* first_non_empty(std::initializer_list<const Json*> values);

// The value as text (numbers in their shortest form); null and false give "".
std::string value_as_text(const Json* value);

// The whole number _safe_int reads, or nothing where it would give its default.
std::optional<long long> readable_int(const Json* value);

// Copies of the map entries of a stack or row list; anything else gives an empty list.
Json map_entries(const Json* list);

// The sum of the levels' heights, each read with _safe_float and counted from 0 up.
double positive_height_sum(const Json& levels);

}  // namespace kalvoro::column_values
