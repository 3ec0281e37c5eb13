#pragma once
// The element forms' own value rules, headless, so the stack tables' text rules and
// their tests need no widget: millimetre texts from metres and the forms' reading of a
// bar diameter. The column calculations read diameters by their own, looser rule
// (column_values::_parse_dia_value); the two stay apart.
#include <string>

#include "core/common/json.h"

namespace kalvoro::form_values {

// Metres times 1000, rounded half to even, as whole-number text; null gives "0", and so
// does anything that is not a finite number (numeric texts are read).
std::string _mm_text_from_m(const Json& value);

// Whole numbers as they are; texts like "D16" or " d16 " as the digits left after
// dropping every D; anything else (16.0, "16mm", "", null) gives -1, meaning no diameter.
int _parse_dia_value(const Json& value);

}  // namespace kalvoro::form_values
