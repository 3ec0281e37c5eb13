/*
 * Groups column rows into families by their normalised type code and carries edits across a
 * family. The code is worked out afresh from the rows on each call, so there is no stored family
 * list to keep in step, and rewriting a row's code moves it to another family at once.
 * _group_indices_for_base_mark is the base of the lookups: the template row, reassigning a column
 * and spreading an edit all go through it. Of the functions here only _apply_template_to_group
 * changes the rows it is given; the others return copies or values. The payload and summary
 * functions read the same rows together with the grid axes.
 */
#include "core/geometry/column_sketch_families.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/column_custom_profile.h"
#include "core/geometry/column_marks.h"
#include "core/geometry/column_sketch_rows.h"
#include "core/geometry/column_values.h"
#include "core/geometry/footing_sketch_rows.h"
#include "core/geometry/grid_sketch_layout.h"

namespace kalvoro::column_sketch {

namespace grid = geometry::grid_sketch;

namespace row_keys = column_row_keys;
namespace stack_keys = column_stack_keys;

// Keys that belong to one column, such as its id, grid and rotation, must stay out of this list,
// or a family edit would give all members the same identity or position. The stack is absent
// because _apply_template_to_group clones it separately.
const std::vector<std::string> _COLUMN_SHARED_KEYS = {
    std::string(row_keys::base_mark.key),     std::string(row_keys::template_name.key),
    std::string(row_keys::floor.key),         std::string(row_keys::qty.key),
    std::string(row_keys::direction.key),     std::string(row_keys::concrete.key),
    std::string(row_keys::length.key),        std::string(row_keys::width.key),
    std::string(row_keys::thick.key),         std::string(row_keys::b0_thick.key),
    std::string(stack_keys::main_bar),        std::string(stack_keys::main_dia),
    std::string(stack_keys::support_tie_dia), std::string(stack_keys::support_tie_space),
    std::string(stack_keys::mid_tie_dia),     std::string(stack_keys::mid_tie_space),
    std::string(stack_keys::hook_dia),        std::string(stack_keys::hook_count_x),
    std::string(stack_keys::hook_count_y),    std::string(stack_keys::hook_support_space),
    std::string(stack_keys::hook_mid_space),  std::string(row_keys::item_shape.key),
    std::string(row_keys::custom_profile.key)};

namespace {

// The keys of a column's identity and placement, which its family never shares.
const std::string_view kPlacementKeys[] = {
    row_keys::column_id.key, row_keys::mark.key,    row_keys::grid.key,    row_keys::node_key.key,
    row_keys::node_axes.key, column_item_keys::center_x.key, column_item_keys::center_y.key,
    row_keys::x_index.key,   row_keys::y_index.key, row_keys::rotation_deg.key};

// The static empty array lets a reference be returned for input that is not an array, so callers
// can loop without checking first.
const Json& rows_of(const Json& rows) {
  static const Json empty = Json::array();
  return rows.is_array() ? rows : empty;
}

long long count_of(const Json& rows) { return static_cast<long long>(rows_of(rows).size()); }

}  // namespace

// When neither key holds a value the normaliser gets empty text and the fallback index, so the
// index passed in can decide which family an unmarked row belongs to.
std::string _row_base_mark(const Json& row, long long fallback_index) {
  const Json* source = find_key(row, row_keys::base_mark.key);
  if (column_values::is_empty_value(source)) source = find_key(row, row_keys::mark.key);
  return _normalize_column_base_mark(source ? *source : Json(""), fallback_index);
}

std::vector<int> _group_indices_for_base_mark(const Json& rows, const Json& base_mark) {
  const std::string code = _normalize_column_base_mark(base_mark, count_of(rows));
  std::vector<int> indices;
  int index = 0;
  for (const Json& row : rows_of(rows)) {
    if (row.is_object() && _row_base_mark(row, index) == code) indices.push_back(index);
    // Counts rows that are not objects too, so the returned indices remain positions in the
    // original array.
    ++index;
  }
  return indices;
}

int _family_template_index(const Json& rows, const Json& base_mark) {
  const std::vector<int> indices = _group_indices_for_base_mark(rows, base_mark);
  // The indices are collected in ascending order, so the last one is the family's latest row in
  // the list.
  return indices.empty() ? -1 : indices.back();
}

Json _family_template_row(const Json& rows, const Json& base_mark) {
  const int index = _family_template_index(rows, base_mark);
  if (index < 0) return Json::object();
  Json row = rows_of(rows)[static_cast<size_t>(index)];
  row[std::string(row_keys::base_mark.key)] = _normalize_column_base_mark(base_mark, index);
  // The stack is cloned through _clone_segments, so the caller can edit the returned row without
  // touching the list.
  row[std::string(row_keys::segments.key)] = _clone_segments(row.value(row_keys::segments.key, Json::array()));
  return row;
}

Json template_from_column_row(const Json& row, long long row_count) {
  Json props = row.is_object() ? row : Json::object();
  for (std::string_view key : kPlacementKeys) props.erase(std::string(key));
  props[std::string(row_keys::base_mark.key)] = _row_base_mark(row, row_count);
  // Reads the direction from the original row, since the rotation it may default to has just been
  // erased from props.
  props[std::string(row_keys::direction.key)] = grid::row_xy_direction(row);
  return props;
}

Json _build_template_row_from_props(const Json& source_row, const Json& props, long long row_count,
                                    bool force_rebar_sync, RowStackSync sync) {
  // The props win over the source row key by key, and keys they do not mention survive from the
  // source.
  Json row = source_row.is_object() ? source_row : Json::object();
  if (props.is_object()) row.update(props);
  row[std::string(row_keys::base_mark.key)] =
      _normalize_column_base_mark(props.value(row_keys::base_mark.key, Json("")), row_count);
  // The previous stack comes from the source row, not from the merged one, so the sync rule can
  // compare the new dimensions in row with the levels as they were before the edit.
  const Json previous = _clone_segments(source_row.value(row_keys::segments.key, Json::array()));
  row[std::string(row_keys::segments.key)] = (sync ? sync : &_sync_row_segments)(row, previous, force_rebar_sync);
  return row;
}

// Returns the new row only; putting it back into the list, and any renumbering, is left to the
// caller.
Json _reassigned_column_row(const Json& rows, const Json& source_row, const Json& target_base_mark) {
  const std::string target = _normalize_column_base_mark(target_base_mark, count_of(rows));
  Json family_row = _family_template_row(rows, Json(target));
  // An empty map means the target family has no members yet, so the column keeps its own
  // dimensions and stack and simply founds the family under the new code.
  if (family_row.empty()) {
    Json moved = source_row;
    moved[std::string(row_keys::base_mark.key)] = target;
    return moved;
  }
  for (std::string_view key : kPlacementKeys) {
    if (const Json* value = find_key(source_row, key)) family_row[std::string(key)] = *value;
  }
  family_row[std::string(row_keys::base_mark.key)] = target;
  return family_row;
}

void _apply_template_to_group(Json& rows, int source_index, const Json& template_row,
                              const std::string& original_base_mark, const std::vector<std::string>& keys,
                              const Json& fixed_values) {
  if (!rows.is_array() || source_index < 0 || source_index >= static_cast<int>(rows.size())) return;
  const Json& source = rows[static_cast<size_t>(source_index)];
  // The original code matters when the row at source_index already carries its new one: the old
  // family could then no longer be found from the row itself. Blank text means the row's current
  // code is used.
  const std::string source_code =
      trim(original_base_mark).empty() ? _row_base_mark(source, source_index)
                                       : _normalize_column_base_mark(Json(original_base_mark), source_index);
  const std::string target_code =
      _normalize_column_base_mark(template_row.value(row_keys::base_mark.key, Json("")), source_index);
  // All targets are gathered before anything is written, because the loop below rewrites base_mark
  // and would change the grouping while it is being read.
  std::vector<int> targets = _group_indices_for_base_mark(rows, Json(source_code));
  if (targets.empty()) targets.push_back(source_index);
  if (target_code != source_code) {
    for (int index : _group_indices_for_base_mark(rows, Json(target_code))) targets.push_back(index);
  }
  // The two groups can overlap when the source row stood in for an empty family. If row 2 already
  // has the target code, {2} plus {0, 2} becomes {0, 2}, so no row is processed twice.
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  const Json segments = template_row.value(row_keys::segments.key, Json::array());
  for (int index : targets) {
    Json& row = rows[static_cast<size_t>(index)];
    for (const std::string& key : keys) {
      // A key the template row lacks leaves the member's own value in place instead of clearing
      // it.
      if (const Json* value = find_key(template_row, key)) row[key] = *value;
    }
    row[std::string(row_keys::base_mark.key)] = target_code;
    // Applied after the shared keys so fixed values override the template, and before the stack so
    // they cannot replace it.
    if (fixed_values.is_object()) row.update(fixed_values);
    row[std::string(row_keys::segments.key)] = _clone_segments(segments);
  }
  // Codes may have changed and families may have merged, so numbering has to wait until every
  // target is written.
  _renumber_column_rows(rows);
}

// Ids column-03 and column-12 give column-13: gaps are not filled, and ids with another prefix or
// a non-digit tail are ignored.
std::string next_column_id(const Json& rows, std::string_view prefix) {
  long long highest = 0;
  for (const Json& row : rows_of(rows)) {
    const std::string id = trim(column_values::value_as_text(find_key(row, row_keys::column_id.key)));
    if (id.size() <= prefix.size() || id.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string_view digits = std::string_view(id).substr(prefix.size());
    // Needed besides from_chars, which would accept a leading minus sign for a signed number.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      continue;
    long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // A number too large for long long reports an error here and is left out of the maximum.
    if (error == std::errc() && end == digits.data() + digits.size()) highest = std::max(highest, number);
  }
  const std::string number = std::to_string(highest + 1);
  return std::string(prefix) + (number.size() < 2 ? "0" : "") + number;
}

Json _build_payload_columns(const Json& rows, const Json& axes) {
  // The axes are derived once for the whole list, so all columns are matched against the same
  // positions.
  const auto [xs, ys] = grid::_derived_axes(axes);
  Json columns = Json::array();
  long long index = 0;
  for (const Json& row : rows_of(rows)) {
    const geometry::PointXY center = grid::_resolve_footing_center(row, axes);
    columns.push_back(build_column_sketch_item(row, index, center.x, center.y, xs, ys).to_json());
    ++index;
  }
  return columns;
}

// Axis counts, node count and bounding size come from the footing summary of the same rows; the
// column figures are added up here.
Json column_sketch_summary(const Json& rows, const Json& axes, double min_item_dimension) {
  const Json footing = grid::footing_sketch_summary(rows, axes, min_item_dimension);
  long long custom_count = 0;
  double area = 0.0;
  double height = 0.0;
  for (const Json& row : rows_of(rows)) {
    const Json* profile = find_key(row, row_keys::custom_profile.key);
    // Only a profile that survives normalisation is counted, so a row holding an unusable one is
    // treated as plain.
    if (profile && !custom_profile::normalize_custom_profile_json(*profile).is_null()) ++custom_count;
    // Sums length times width per row, without the quantity: 0.4 by 0.6 and 0.5 by 0.5 give 0.49.
    // A round column enters as the square around its diameter.
    area += column_values::_safe_float(find_key(row, row_keys::length.key), 0.0) *
            column_values::_safe_float(find_key(row, row_keys::width.key), 0.0);
    // This is a sum over the rows, not the tallest column; a missing or unreadable height adds 0.
    height += column_values::_safe_float(find_key(row, row_keys::thick.key), 0.0);
  }
  namespace keys = column_summary_keys;
  // The footing summary is const here, so a lookup cannot add a key; it has to hold the five keys
  // read through this helper.
  const auto from_footing = [&footing](const KeyDescriptor& key) { return footing[std::string(key.key)]; };
  return Json{{keys::x_axis_count.key, from_footing(keys::x_axis_count)},
              {keys::y_axis_count.key, from_footing(keys::y_axis_count)},
              {keys::node_count.key, from_footing(keys::node_count)},
              {keys::column_count.key, count_of(rows)},
              {keys::custom_profile_count.key, custom_count},
              {keys::gross_column_area_m2.key, area},
              {keys::total_height_m.key, height},
              {keys::bounding_length_m.key, from_footing(keys::bounding_length_m)},
              {keys::bounding_width_m.key, from_footing(keys::bounding_width_m)}};
}

}  // namespace kalvoro::column_sketch
