/*
 * Writes points as text keys, reads such keys back and compares points within a tolerance. A key
 * holds only four decimals, so reading it back gives rounded coordinates.
 */
#include "core/geometry/node_keys.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "core/common/errors.h"
#include "core/common/numbers.h"

namespace kalvoro::geometry {

std::string fixed_keep_sign(double value, int decimals) {
  // Room for the largest finite double written out in full.
  char buffer[512];
  // to_chars ignores the locale, so the separator is always a point.
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed,
                              decimals < 0 ? 0 : decimals);
  // Reached when the text outgrows the buffer, as with very many decimals.
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

std::string format_node_key(double x, double y) {
  return fixed_keep_sign(x, 4) + "|" + fixed_keep_sign(y, 4);
}

PointXY parse_node_key_strict(std::string_view key) {
  const size_t bar = key.find('|');
  if (bar == std::string_view::npos) {
    throw InvalidInputError("Node key tidak valid: " + std::string(key));
  }
  const auto x = parse_number(key.substr(0, bar));
  // Takes everything after the first bar, so "1.5|2|3" leaves "2|3", which is no number and
  // throws.
  const auto y = parse_number(key.substr(bar + 1));
  if (!x || !y) throw InvalidInputError("Node key tidak valid: " + std::string(key));
  return {*x, *y};
}

bool points_coincide(double x1, double y1, double x2, double y2, double epsilon) {
  return std::fabs(x1 - x2) <= epsilon && std::fabs(y1 - y2) <= epsilon;
}

}  // namespace kalvoro::geometry
