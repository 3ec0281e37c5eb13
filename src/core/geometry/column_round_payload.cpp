/*
 * Turns the rows of a round column sketch into payload items and into summary totals. For the
 * payload, the axes are derived once, each row's centre is resolved, and the item builder re-fits
 * the row's stack to its diameter and height before reading bar values from the first level. The
 * same geometry helper serves the separate stack re-sync, which can also write the row's bar
 * values into the levels. The summary takes axis, node and bounding figures from the footing
 * summary and works out circle areas, heights and the count itself. Nothing is kept between calls.
 */
#include "core/geometry/column_round_payload.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/column_marks.h"
#include "core/geometry/column_round_rows.h"
#include "core/geometry/column_sketch_rows.h"
#include "core/geometry/column_values.h"
#include "core/geometry/footing_sketch_rows.h"
#include "core/geometry/grid_sketch.h"
#include "core/geometry/grid_sketch_layout.h"

namespace kalvoro::round_column_sketch {
namespace {

namespace grid = geometry::grid_sketch;
using column_values::_safe_float;
using column_values::_safe_int;
using column_values::map_entries;
using column_values::readable_int;
using column_values::value_as_text;
namespace row_keys = column_sketch::column_row_keys;
namespace item_keys = round_item_keys;
namespace stack_keys = column_stack_keys;

void put(Json& item, const KeyDescriptor& key, Json value) { item[std::string(key.key)] = std::move(value); }

// Missing, zero, negative and non-finite values all give the fallback, so the sizes passed on are
// positive as long as the fallback is.
double positive_or(const Json& row, std::string_view key, double fallback) {
  const double value = _safe_float(find_key(row, key), 0.0);
  return value > 0.0 && std::isfinite(value) ? value : fallback;
}

// The row's text comes back trimmed, and text that is only blanks counts as absent; the fallback
// is returned exactly as given.
std::string text_or(const Json& row, std::string_view key, std::string_view fallback) {
  const std::string text = trim(value_as_text(find_key(row, key)));
  return text.empty() ? std::string(fallback) : text;
}

// The stack geometry of a row: its diameter and height, the end levels of its stack (its
// floor and "LT1" without one) and the row as defaults.
column_sketch::StackGeometry row_geometry(const Json& row, const Json& stack) {
  column_sketch::StackGeometry geometry;
  geometry.width = positive_or(row, row_keys::length.key, 0.5);
  geometry.depth = positive_or(row, row_keys::width.key, 0.5);
  geometry.total_height = positive_or(row, row_keys::thick.key, 3.0);
  // Names from an existing stack are taken from its first and last levels even when they trim to
  // blank; GF and LT1 stand in only when there is no stack at all.
  if (!stack.empty()) {
    geometry.from_level = trim(value_as_text(find_key(stack.front(), stack_keys::from_level)));
    geometry.to_level = trim(value_as_text(find_key(stack.back(), stack_keys::to_level)));
  } else {
    geometry.from_level = text_or(row, row_keys::floor.key, "GF");
    geometry.to_level = "LT1";
  }
  geometry.defaults = row;
  return geometry;
}

// A position match wins over the stored index, and the first axis within tolerance is taken. With
// axes 0, 4 and 8, position 4.00005 gives 1; position 5 matches none, so a stored 2.9 is truncated
// to 2. With no match and no readable stored number the result is absent.
std::optional<long long> axis_index(const std::vector<double>& axes, double position, const Json* stored) {
  for (std::size_t k = 0; k < axes.size(); ++k) {
    if (std::fabs(axes[k] - position) <= grid::kAxisPositionTolerance) return static_cast<long long>(k);
  }
  if (stored == nullptr || stored->is_null()) return std::nullopt;
  const auto value = to_optional_double(*stored);
  if (!value) return std::nullopt;
  return static_cast<long long>(std::trunc(*value));
}

// A rebar value of the item: the first level's when it reads as an integer, else the
// row's, else the default, raised to its floor.
long long item_rebar(const Json& first_level, const Json& row, const std::string& segment_key,
                     std::string_view row_key) {
  // The key is tested for a readable integer before the value is fetched, so an unreadable level
  // value passes the choice on to the row instead of ending in the default. The empty object in
  // the last step forces that default.
  if (readable_int(find_key(first_level, segment_key))) return round_rebar_value(first_level, segment_key, true);
  if (readable_int(find_key(row, row_key))) return round_rebar_value(row, segment_key, false);
  return round_rebar_value(Json::object(), segment_key, false);
}

std::string two_digits(long long number) {
  const std::string digits = std::to_string(number);
  return (digits.size() < 2 ? "0" : "") + digits;
}

}  // namespace

Json _sync_row_segments(const Json& row, const Json& previous_segments, bool force_rebar_sync) {
  const Json previous = map_entries(&previous_segments);
  Json synced = round_column_sketch::_sync_segments_from_geometry(previous, row_geometry(row, previous));
  // Uniformity is judged on the stack as it was before re-fitting. A stack whose levels carried
  // different bars keeps them unless the caller forces the sync, while a uniform one follows the
  // row. The bars go in after the re-fit so that they reach the levels of the fitted stack.
  if (force_rebar_sync || round_column_sketch::_segments_have_uniform_rebar(previous))
    synced = round_column_sketch::_apply_rebar_props_to_segments(synced, row);
  return synced;
}

Json build_round_column_sketch_item(const Json& row, long long index, double center_x, double center_y,
                                    const std::vector<double>& x_axes, const std::vector<double>& y_axes) {
  const Json stack = map_entries(find_key(row, row_keys::segments.key));
  // Re-fitting here leaves out the step that copies the row's bars into the levels, so the item
  // shows what the stack itself holds.
  const Json segments = round_column_sketch::_sync_segments_from_geometry(stack, row_geometry(row, stack));
  // Without levels an empty object stands in, which sends each bar value below to the row and then
  // to the default.
  const Json first = segments.empty() ? Json::object() : segments[0];
  const Json* base = find_key(row, row_keys::base_mark.key);
  // An empty base mark is replaced by the element mark, which the family rule then shortens:
  // CB-01-2 gives CB-01.
  if (column_values::is_empty_value(base)) base = find_key(row, row_keys::mark.key);
  const double diameter = positive_or(row, row_keys::length.key, 0.5);
  const double height = positive_or(row, row_keys::thick.key, 3.0);
  std::string mark = text_or(row, row_keys::mark.key, "");
  // The running number is the position plus one, so an unnamed row at index 2 becomes CB-01-3.
  if (mark.empty()) mark = column_sketch::_compose_column_mark(Json("CB-01"), index + 1);
  const std::string id = text_or(row, row_keys::column_id.key, "");

  Json item = Json::object();
  // The substitute id depends on the row's position: index 0 gives round-column-01, and reordering
  // rows without ids changes it.
  put(item, item_keys::column_id, id.empty() ? "round-column-" + two_digits(index + 1) : id);
  put(item, item_keys::base_mark, column_sketch::_normalize_column_base_mark(base ? *base : Json(""), index));
  put(item, item_keys::mark, mark);
  put(item, item_keys::floor, text_or(row, row_keys::floor.key, "GF"));
  put(item, item_keys::grid, text_or(row, row_keys::grid.key, ""));
  // Zero and negative quantities are raised to 1, and a negative embedment below becomes 0.
  put(item, item_keys::qty, std::max(1LL, _safe_int(find_key(row, row_keys::qty.key), 1)));
  put(item, item_keys::direction,
      grid::_normalize_xy_direction(row.value(std::string(row_keys::direction.key), Json()), "x"));
  put(item, item_keys::concrete, text_or(row, row_keys::concrete.key, "K250"));
  put(item, item_keys::diameter, diameter);
  put(item, item_keys::height, height);
  put(item, item_keys::embed_depth, std::max(0.0, _safe_float(find_key(row, row_keys::b0_thick.key), 0.0)));
  put(item, item_keys::plain_diameter, diameter);
  put(item, item_keys::total_height, height);
  const auto x = axis_index(x_axes, center_x, find_key(row, row_keys::x_index.key));
  const auto y = axis_index(y_axes, center_y, find_key(row, row_keys::y_index.key));
  // An unresolved axis is written as null, so the key is present in the item either way.
  put(item, item_keys::x_index, x ? Json(*x) : Json(nullptr));
  put(item, item_keys::y_index, y ? Json(*y) : Json(nullptr));
  const Json* key = find_key(row, row_keys::node_key.key);
  put(item, item_keys::node_key, key ? *key : Json(nullptr));
  const Json* axes = find_key(row, row_keys::node_axes.key);
  // Anything but an array is replaced by an empty one, so readers of the item can iterate without
  // a type check.
  put(item, item_keys::node_axes, axes && axes->is_array() ? *axes : Json::array());
  put(item, item_keys::center_x, center_x);
  put(item, item_keys::center_y, center_y);
  put(item, item_keys::template_name, text_or(row, row_keys::template_name.key, "CB1"));
  for (const KeyDescriptor* rebar : {&item_keys::main_bar, &item_keys::main_dia, &item_keys::spiral_dia}) {
    const std::string name(rebar->key);
    put(item, *rebar, item_rebar(first, row, name, name));
  }
  // Pitch needs two names because a level stores it as pitch while the row and the item use
  // spiral_pitch.
  put(item, item_keys::spiral_pitch, item_rebar(first, row, std::string(stack_keys::pitch), item_keys::spiral_pitch.key));
  // Each cross-tie value under the round form's key, then under the stack level's.
  const std::pair<std::string_view, const KeyDescriptor*> hooks[] = {
      {stack_keys::hook_dia, &item_keys::hook_dia},
      {stack_keys::hook_count_x, &item_keys::hook_count_x},
      {stack_keys::hook_count_y, &item_keys::hook_count_y},
      {stack_keys::hook_support_space, &item_keys::hook_support_space},
      {stack_keys::hook_mid_space, &item_keys::hook_mid_space}};
  for (const auto& [hook, round_key] : hooks) {
    const std::string name(hook);
    put(item, *round_key, item_rebar(first, row, name, name));
  }
  // Has to follow the loop above, since it copies the values already stored in the item; that
  // keeps the two names of each cross-tie value equal.
  for (const auto& [hook, round_key] : hooks) item[std::string(hook)] = item[std::string(round_key->key)];
  put(item, item_keys::segments, segments);
  put(item, item_keys::item_shape, "round");
  return item;
}

Json _build_payload_columns(const Json& rows, const Json& axes) {
  const auto [xs, ys] = grid::_derived_axes(axes);
  Json columns = Json::array();
  if (!rows.is_array()) return columns;
  long long index = 0;
  // No row is skipped, so columns match rows one to one and the index behind default marks and ids
  // is the row's position.
  for (const Json& row : rows) {
    const geometry::PointXY center = grid::_resolve_footing_center(row, axes);
    columns.push_back(build_round_column_sketch_item(row, index, center.x, center.y, xs, ys));
    ++index;
  }
  return columns;
}

Json round_column_sketch_summary(const Json& rows, const Json& axes, double min_item_dimension) {
  const Json footing = grid::footing_sketch_summary(rows, axes, min_item_dimension);
  double area = 0.0;
  double height = 0.0;
  long long count = 0;
  if (rows.is_array()) {
    for (const Json& row : rows) {
      // Clamping comes before squaring because a negative diameter would otherwise add a positive
      // area. No 0.5 m default applies here: a row without a diameter adds no area but is still
      // counted. A 0.5 m column adds pi x 0.25 x 0.25, about 0.196 m2.
      const double diameter = std::max(0.0, _safe_float(find_key(row, row_keys::length.key), 0.0));
      area += std::numbers::pi * (diameter / 2.0) * (diameter / 2.0);
      height += _safe_float(find_key(row, row_keys::thick.key), 0.0);
      ++count;
    }
  }
  namespace keys = column_sketch::column_summary_keys;
  // Values are looked up under the column summary's own key names, so the footing summary has to
  // use the same strings for these five figures; renaming a key on one side breaks the lookup.
  const auto from_footing = [&footing](const KeyDescriptor& key) { return footing[std::string(key.key)]; };
  return Json{{keys::x_axis_count.key, from_footing(keys::x_axis_count)},
              {keys::y_axis_count.key, from_footing(keys::y_axis_count)},
              {keys::node_count.key, from_footing(keys::node_count)},
              {keys::column_count.key, count},
              {keys::gross_column_area_m2.key, area},
              {keys::total_height_m.key, height},
              {keys::bounding_length_m.key, from_footing(keys::bounding_length_m)},
              {keys::bounding_width_m.key, from_footing(keys::bounding_width_m)}};
}

}  // namespace kalvoro::round_column_sketch
