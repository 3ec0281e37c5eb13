/*
 * Converts between stored values and what the forms use: metres become millimetre text, and bar
 * diameters become an int, with -1 for unreadable input.
 */
#include "core/common/form_values.h"

#include <QString>

#include <cmath>
#include <limits>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro::form_values {

std::string _mm_text_from_m(const Json& value) {
  const auto number = to_optional_double(value);
  if (!number) return "0";
  const double millimetres = round_half_even(*number * 1000.0, 0);
  // A finite input can still overflow in the multiplication, such as 1e306.
  if (!std::isfinite(millimetres)) return "0";
  return format_fixed(millimetres, 0);
}

int _parse_dia_value(const Json& value) {
  if (value.is_number_integer()) {
    const long long number = value.get<long long>();
    if (number > std::numeric_limits<int>::max() || number < std::numeric_limits<int>::min()) return -1;
    return static_cast<int>(number);
  }
  if (!value.is_string()) return -1;
  QString text = to_qstring(value.get<std::string>()).trimmed().toUpper();
  text.remove('D');
  if (text.isEmpty()) return -1;
  // Digits only, so the text "-16" is refused although the integer -16 passes through above; "1D6"
  // reads as 16.
  for (const QChar character : text) {
    if (character < '0' || character > '9') return -1;
  }
  bool ok = false;
  const int number = text.toInt(&ok);
  return ok ? number : -1;
}

}  // namespace kalvoro::form_values
