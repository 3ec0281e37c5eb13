/*
 * Column marks travel both ways here: a family mark and a number are joined into an element mark,
 * and an element mark is cut back to its family. Normalizing runs the stored value through the
 * family rule, with the two-digit positional mark standing in for a blank value.
 */
#include "core/geometry/column_marks.h"

#include <algorithm>

#include "core/common/text.h"
#include "core/geometry/column_values.h"

namespace kalvoro {
namespace {

// Empty text is refused, so a mark ending in a dash, such as C-01-, keeps its whole text.
bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string column_family_mark(std::string_view mark, std::string_view fallback) {
  const std::string text = trim(mark);
  if (text.empty()) return trim(fallback);
  const auto dash = text.rfind('-');
  // Both tails must be digits before anything is cut: CB-01-12 splits into CB-01 and 12, then 01
  // passes too, giving CB-01.
  if (dash != std::string::npos && all_digits(std::string_view(text).substr(dash + 1))) {
    const std::string_view head = std::string_view(text).substr(0, dash);
    const auto inner_dash = head.rfind('-');
    if (inner_dash != std::string_view::npos && all_digits(head.substr(inner_dash + 1))) {
      std::string family = trim(head);
      return family.empty() ? trim(fallback) : family;
    }
  }
  return text;
}

}  // namespace kalvoro

namespace kalvoro::column_sketch {

std::string _format_column_mark(long long index) {
  const long long number = std::max(1LL, index + 1);
  std::string digits = std::to_string(number);
  if (digits.size() < 2) digits.insert(0, "0");
  return "C-" + digits;
}

std::string _normalize_column_base_mark(const Json& value, long long fallback_index) {
  return column_family_mark(column_values::value_as_text(&value), _format_column_mark(fallback_index));
}

std::string _compose_column_mark(const Json& base_mark, long long ordinal) {
  std::string base = trim(column_values::value_as_text(&base_mark));
  if (base.empty()) base = "C";
  // Ordinals below 1 count as 1, so numbering starts at 1.
  const long long number = std::max(1LL, ordinal);
  return base + "-" + std::to_string(number);
}

}  // namespace kalvoro::column_sketch
