/*
 * Turns metre values and angles read from rows or a drag into short label texts. Lengths and
 * deltas share one reader, and both treat its empty result as 0, so a label is still produced for
 * unreadable input.
 */
#include "core/geometry/beam_sketch_texts.h"

#include <cmath>
#include <optional>

#include "core/common/numbers.h"
#include "core/geometry/segment_rows.h"

namespace kalvoro::beam_sketch {
namespace {

// Whole millimetres of a metre value; nothing when it is no number.
std::optional<long long> whole_mm(const Json& value_m) {
  // Null and "" are answered as 0 here, so only text or values that fail to read reach the empty
  // result.
  if (value_m.is_null() || (value_m.is_string() && value_m.get<std::string>().empty())) return 0;
  const std::optional<double> value = geometry::segment::_safe_float(value_m, std::optional<double>());
  if (!value) return std::nullopt;
  // 0.0625 m is 62.5 and becomes 62, while 0.0635 m becomes 64.
  return static_cast<long long>(round_half_even(*value * 1000.0, 0));
}

std::string signed_text(long long value) { return (value >= 0 ? "+" : "") + std::to_string(value); }

}  // namespace

std::string _length_text_mm(const Json& value_m) {
  const std::optional<long long> mm = whole_mm(value_m);
  return std::to_string(mm.value_or(0)) + " mm";
}

std::string _delta_text_mm(const Json& dx_m, const Json& dy_m) {
  return "dX " + signed_text(whole_mm(dx_m).value_or(0)) + " mm | dY " + signed_text(whole_mm(dy_m).value_or(0)) +
         " mm";
}

std::string _stretch_angle_text(double angle_deg) {
  double angle = std::isfinite(angle_deg) ? angle_deg : 0.0;
  if (std::abs(angle) < 0.05) angle = 0.0;
  // Both signs of a half turn read alike: -179.97 becomes 180.0.
  if (std::abs(std::abs(angle) - 180.0) <= 0.05) angle = 180.0;
  return format_fixed(angle, 1) + " deg";
}

}  // namespace kalvoro::beam_sketch
