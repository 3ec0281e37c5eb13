/*
 * Converts column stack segments between a JSON list and typed rows, for rectangular and round
 * stacks. The readers go through the list entry by entry, pass each value through a tolerant
 * helper and keep the list's order, so bad values do not stop the reading. The writers build one
 * object per row from the same key constants, which keeps both directions in step. Units are not
 * converted here: metres and millimetres pass through as they are.
 */
#include "core/geometry/column_stack_rows.h"

#include <cmath>

#include "core/common/convert.h"
#include "core/geometry/column_values.h"

namespace kalvoro {
namespace {

using column_values::_parse_dia_value;
using column_values::_safe_float;
using column_values::_safe_int;
using column_values::_safe_level_label;

// Limits the value before the cast so that it fits an int: 5000000000 becomes 1000000000 instead
// of an unrelated number.
int whole(long long value) {
  if (value > 1000000000LL) return 1000000000;
  if (value < -1000000000LL) return -1000000000;
  return static_cast<int>(value);
}

// A spacing in whole millimetres stays a whole number in the payload, as the forms and the
// element defaults write it; a fraction stays a real.
Json whole_or_real(double value) {
  // 150.0 is written as 150, while 152.5 stays a real. The 1e15 limit keeps the cast within long
  // long and in the range where a double holds whole numbers exactly; larger, infinite and NaN
  // values are returned as they came.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return static_cast<long long>(value);
  }
  return value;
}

namespace keys = column_stack_keys;

}  // namespace

// Only the millimetre spacings go through whole_or_real. Height, width and depth are in metres and
// stay reals even when they are whole.
Json ColumnStackSegmentRow::to_json() const {
  return Json{{keys::from_level, from_level},
              {keys::to_level, to_level},
              {keys::height, height},
              {keys::width, width},
              {keys::depth, depth},
              {keys::main_bar, main_bar},
              {keys::main_dia, main_dia},
              {keys::support_tie_dia, support_tie_dia},
              {keys::support_tie_space, whole_or_real(support_tie_space)},
              {keys::mid_tie_dia, mid_tie_dia},
              {keys::mid_tie_space, whole_or_real(mid_tie_space)},
              {keys::hook_dia, hook_dia},
              {keys::hook_count_x, hook_count_x},
              {keys::hook_count_y, hook_count_y},
              {keys::hook_support_space, whole_or_real(hook_support_space)},
              {keys::hook_mid_space, whole_or_real(hook_mid_space)}};
}

// The pitch is treated like the hook spacings and turns into an integer when whole; height and
// diameter stay reals.
Json RoundStackSegmentRow::to_json() const {
  return Json{{keys::from_level, from_level},
              {keys::to_level, to_level},
              {keys::height, height},
              {keys::diameter, diameter},
              {keys::main_bar, main_bar},
              {keys::main_dia, main_dia},
              {keys::spiral_dia, spiral_dia},
              {keys::pitch, whole_or_real(pitch)},
              {keys::hook_dia, hook_dia},
              {keys::hook_count_x, hook_count_x},
              {keys::hook_count_y, hook_count_y},
              {keys::hook_support_space, whole_or_real(hook_support_space)},
              {keys::hook_mid_space, whole_or_real(hook_mid_space)}};
}

std::vector<ColumnStackSegmentRow> read_column_stack_segments(const Json& segments) {
  std::vector<ColumnStackSegmentRow> rows;
  // Anything but an array, including null, reads as an empty stack.
  if (!segments.is_array()) return rows;
  int idx = 0;
  for (const Json& entry : segments) {
    // Counted before the type check, so a skipped entry still uses up a position: in a list of
    // object, number, object, the last one falls back to "L2" and "L3".
    ++idx;
    if (!entry.is_object()) continue;
    ColumnStackSegmentRow row;
    // The fallback names chain by themselves: the first entry runs from "L0" to "L1", the next
    // from "L1" to "L2".
    row.from_level = _safe_level_label(find_key(entry, keys::from_level), "L" + std::to_string(idx - 1));
    row.to_level = _safe_level_label(find_key(entry, keys::to_level), "L" + std::to_string(idx));
    row.height = _safe_float(find_key(entry, keys::height));
    row.width = _safe_float(find_key(entry, keys::width));
    row.depth = _safe_float(find_key(entry, keys::depth));
    // The helper's result can be wider than an int, so each count is narrowed through whole.
    row.main_bar = whole(_safe_int(find_key(entry, keys::main_bar)));
    row.main_dia = _parse_dia_value(find_key(entry, keys::main_dia));
    row.support_tie_dia = _parse_dia_value(find_key(entry, keys::support_tie_dia));
    row.support_tie_space = _safe_float(find_key(entry, keys::support_tie_space));
    row.mid_tie_dia = _parse_dia_value(find_key(entry, keys::mid_tie_dia));
    row.mid_tie_space = _safe_float(find_key(entry, keys::mid_tie_space));
    row.hook_dia = _parse_dia_value(find_key(entry, keys::hook_dia));
    row.hook_count_x = whole(_safe_int(find_key(entry, keys::hook_count_x)));
    row.hook_count_y = whole(_safe_int(find_key(entry, keys::hook_count_y)));
    const Json* support_space = find_key(entry, keys::hook_support_space);
    // When no hook spacing is found, the tie spacing of the same zone stands in: a support tie
    // spacing of 100 also becomes the hook spacing. The test is on the pointer and not the value,
    // so a hook spacing of 0 that is found is kept.
    row.hook_support_space = _safe_float(support_space ? support_space : find_key(entry, keys::support_tie_space));
    const Json* mid_space = find_key(entry, keys::hook_mid_space);
    row.hook_mid_space = _safe_float(mid_space ? mid_space : find_key(entry, keys::mid_tie_space));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Works like the rectangular reader, including the position count and the fallback names.
std::vector<RoundStackSegmentRow> read_round_stack_segments(const Json& segments) {
  std::vector<RoundStackSegmentRow> rows;
  if (!segments.is_array()) return rows;
  int idx = 0;
  for (const Json& entry : segments) {
    ++idx;
    if (!entry.is_object()) continue;
    RoundStackSegmentRow row;
    row.from_level = _safe_level_label(find_key(entry, keys::from_level), "L" + std::to_string(idx - 1));
    row.to_level = _safe_level_label(find_key(entry, keys::to_level), "L" + std::to_string(idx));
    row.height = _safe_float(find_key(entry, keys::height));
    row.diameter = _safe_float(find_key(entry, keys::diameter));
    row.main_bar = whole(_safe_int(find_key(entry, keys::main_bar)));
    row.main_dia = _parse_dia_value(find_key(entry, keys::main_dia));
    row.spiral_dia = _parse_dia_value(find_key(entry, keys::spiral_dia));
    row.pitch = _safe_float(find_key(entry, keys::pitch));
    row.hook_dia = _parse_dia_value(find_key(entry, keys::hook_dia));
    row.hook_count_x = whole(_safe_int(find_key(entry, keys::hook_count_x)));
    row.hook_count_y = whole(_safe_int(find_key(entry, keys::hook_count_y)));
    // A round row has no tie spacings to borrow from, so a missing hook spacing goes straight to
    // the tolerant reader.
    row.hook_support_space = _safe_float(find_key(entry, keys::hook_support_space));
    row.hook_mid_space = _safe_float(find_key(entry, keys::hook_mid_space));
    rows.push_back(std::move(row));
  }
  return rows;
}

Json stack_segments_json(const std::vector<ColumnStackSegmentRow>& rows) {
  // Starting from an explicit array makes an empty stack come out as an empty list and not as
  // null, so the readers and writers agree on its shape.
  Json list = Json::array();
  for (const auto& row : rows) list.push_back(row.to_json());
  return list;
}

Json stack_segments_json(const std::vector<RoundStackSegmentRow>& rows) {
  Json list = Json::array();
  for (const auto& row : rows) list.push_back(row.to_json());
  return list;
}

}  // namespace kalvoro
