/*
 * Keeps the footing rows of a grid sketch consistent while they are loaded, moved between
 * families, renumbered and adapted to axis changes. Rows are JSON maps; a family is the set of
 * rows that share a normalised base mark, and its last row serves as the pattern for rows that
 * join it. Most functions take the list and return a changed copy, while renumbering works in
 * place. Marks depend on row order, so renumbering comes after an insertion or removal. The
 * snapshot history at the end is a bounded last-in, first-out store.
 */
#include "core/geometry/footing_sketch_rows.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/column_values.h"
#include "core/geometry/grid_sketch.h"
#include "core/geometry/grid_sketch_layout.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::grid_sketch {
namespace {

namespace node_keys = rows::grid_node_keys;

// In degrees, compared with an angle already reduced to the range from 0 up to 180.
constexpr double kRightAngleTolerance = 1e-6;

// The placement keys, which a template never holds.
const std::string_view kPlacementKeys[] = {"mark",
                                           node_keys::node_key.key,
                                           node_keys::node_axes.key,
                                           node_keys::center_x.key,
                                           node_keys::center_y.key,
                                           node_keys::x_index.key,
                                           node_keys::y_index.key,
                                           node_keys::rotation_deg.key};

// Returns the caller's list itself or one shared empty array, never a copy, so the reference must
// not outlive the argument. Callers can loop over it without checking the type first.
const Json& rows_of(const Json& list) {
  static const Json empty = Json::array();
  return list.is_array() ? list : empty;
}

// Absent, null and blank text count as no value.
bool has_value(const Json* value) {
  if (value == nullptr || value->is_null()) return false;
  return !(value->is_string() && trim(value->get_ref<const std::string&>()).empty());
}

std::string trimmed_text(const Json* value) { return value ? trim(column_values::value_as_text(value)) : ""; }

bool is_quarter_turn(double rotation_deg) {
  // The inner fmod keeps the sign, so 180 is added and the remainder taken again to get a
  // non-negative angle. Both 270 and -90 become 90 and count as quarter turns; 180 becomes 0 and
  // does not.
  const double a = std::fmod(std::fmod(rotation_deg, 180.0) + 180.0, 180.0);
  return std::fabs(a - 90.0) <= kRightAngleTolerance;
}

void set_centre(Json& row, const PointXY& centre) {
  row[std::string(node_keys::center_x.key)] = centre.x;
  row[std::string(node_keys::center_y.key)] = centre.y;
}

Json node_axes_of(const Json& row) {
  Json list = Json::array();
  for (long long index : rows::read_node_axes(row)) list.push_back(index);
  return list;
}

// A blank key and one that the parser rejects by throwing both give nothing, so one malformed row
// cannot stop the processing of the whole list.
std::optional<PointXY> parsed_key(const Json& row) {
  const std::string key = trimmed_text(find_key(row, node_keys::node_key.key));
  if (key.empty()) return std::nullopt;
  try {
    return _parse_node_key(key);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

Json _normalize_footings(const Json& rows, const Json& template_props, const Json& x_axes, const Json& y_axes) {
  const Json& xs = rows_of(x_axes);
  const Json& ys = rows_of(y_axes);
  Json result = Json::array();
  for (const Json& given : rows_of(rows)) {
    if (!given.is_object()) continue;
    // Counts the rows accepted so far, not the input position, so skipped entries that are not
    // maps leave no gap in the default base marks.
    const long long position = static_cast<long long>(result.size());
    // The template goes in first and the given row is laid over it, so a key present in both keeps
    // the row's own value.
    Json row = template_props.is_object() ? template_props : Json::object();
    row.update(given);

    // The code is read from the given row, not from the merged one. Otherwise the template's base
    // mark would hide a row that carries only a mark, or none at all.
    std::string code = trimmed_text(find_key(given, footing_row_keys::base_mark.key));
    if (code.empty()) code = trimmed_text(find_key(given, footing_row_keys::mark.key));
    row[footing_row_keys::base_mark.key] = code.empty() ? _format_footing_base_mark(position)
                                                        : _normalize_footing_base_mark(Json(code), position);

    const double rotation_deg = rows::read_rotation_deg(row);
    row[std::string(node_keys::rotation_deg.key)] = rotation_deg;

    const Json* direction = find_key(row, footing_row_keys::direction.key);
    if (!has_value(direction)) direction = find_key(row, footing_row_keys::direction.older_names[0]);
    const std::string raw = ascii_lower(trimmed_text(direction));
    // An explicit x or y wins over the rotation. Any other text, blank included, is replaced by y
    // for a quarter turn and x otherwise.
    row[std::string(footing_row_keys::direction.key)] =
        (raw == "x" || raw == "y") ? raw : (is_quarter_turn(rotation_deg) ? "y" : "x");

    const long long x_index = rows::read_whole(row, node_keys::x_index);
    const long long y_index = rows::read_whole(row, node_keys::y_index);
    row[std::string(node_keys::x_index.key)] = x_index;
    row[std::string(node_keys::y_index.key)] = y_index;
    row[std::string(node_keys::node_axes.key)] = node_axes_of(row);

    // Looks at the given row only, so a centre that comes from the template does not count. One
    // coordinate is enough to keep the centre from being overwritten below.
    const bool has_centre = has_key(given, node_keys::center_x.key) || has_key(given, node_keys::center_y.key);
    const std::string key = trimmed_text(find_key(row, node_keys::node_key.key));
    const bool inside = x_index >= 0 && y_index >= 0 && x_index < static_cast<long long>(xs.size()) &&
                        y_index < static_cast<long long>(ys.size());
    // Without a node key the grid indices decide, provided both lie within the axis lists. Indices
    // outside them leave the row without a derived key or centre.
    if (key.empty() && inside) {
      const double x = _safe_float(xs[static_cast<size_t>(x_index)]);
      const double y = _safe_float(ys[static_cast<size_t>(y_index)]);
      row[std::string(node_keys::node_key.key)] = _node_key(x, y);
      Json& axes = row[std::string(node_keys::node_axes.key)];
      // Axis numbers run through the x axes first and then the y axes, so the y index is shifted
      // by the number of x axes: with 4 x axes, indices 2 and 1 give the list 2, 5. A list the row
      // already has is kept.
      if (axes.empty()) axes = Json::array({x_index, static_cast<long long>(xs.size()) + y_index});
      if (!has_centre) set_centre(row, {x, y});
    } else if (!key.empty()) {
      // With a node key present, the key and not the indices supplies a missing centre; an
      // unreadable key leaves the centre as it is.
      if (const auto point = parsed_key(row); point && !has_centre) set_centre(row, *point);
    }
    result.push_back(std::move(row));
  }
  return result;
}

// The base mark has priority over the full mark. The index is passed on to the normalisation as
// its fallback position, so callers hand over the row's place in the list.
std::string _row_base_mark(const Json& row, long long fallback_index) {
  std::string code = trimmed_text(find_key(row, footing_row_keys::base_mark.key));
  if (code.empty()) code = trimmed_text(find_key(row, footing_row_keys::mark.key));
  return _normalize_footing_base_mark(Json(code), fallback_index);
}

void _renumber_footings(Json& rows) {
  if (!rows.is_array()) return;
  // One running number per base mark, in list order: rows of families A, B, A get the numbers 1,
  // 1, 2. Entries that are not maps stay untouched but still use up a fallback index.
  std::unordered_map<std::string, long long> counts;
  long long index = 0;
  for (Json& row : rows) {
    if (!row.is_object()) {
      ++index;
      continue;
    }
    const std::string code = _row_base_mark(row, index++);
    row[footing_row_keys::base_mark.key] = code;
    row[footing_row_keys::mark.key] = _compose_footing_mark(Json(code), ++counts[code]);
  }
}

// ---- families --------------------------------------------------------------------------

std::vector<int> _group_indices_for_base_mark(const Json& rows, const Json& base_mark) {
  const Json& list = rows_of(rows);
  // The wanted mark and each row's mark pass through the same normalisation before they are
  // compared, so differences in spelling that it removes do not split a family.
  const std::string code = _normalize_footing_base_mark(base_mark, static_cast<long long>(list.size()));
  std::vector<int> indices;
  for (size_t i = 0; i < list.size(); ++i) {
    if (_row_base_mark(list[i], static_cast<long long>(i)) == code) indices.push_back(static_cast<int>(i));
  }
  return indices;
}

int _family_template_index(const Json& rows, const Json& base_mark) {
  const std::vector<int> indices = _group_indices_for_base_mark(rows, base_mark);
  // The indices are in ascending order, so the back one is the family's last row. The reassignment
  // relies on this to insert directly after the family.
  return indices.empty() ? -1 : indices.back();
}

Json _family_template_row(const Json& rows, const Json& base_mark) {
  const int index = _family_template_index(rows, base_mark);
  // An empty map tells the caller that the family has no rows yet. A non-negative index also
  // proves that rows is an array, which makes the indexing below valid.
  if (index < 0) return Json::object();
  Json row = rows[static_cast<size_t>(index)];
  row[footing_row_keys::base_mark.key] = _normalize_footing_base_mark(base_mark, index);
  return row;
}

std::string row_xy_direction(const Json& row) {
  const Json* rotation = find_key(row, node_keys::rotation_deg.key);
  // The rotation only supplies the fallback direction; a direction stored in the row is handed to
  // the normalisation first.
  const bool quarter = rotation && is_quarter_turn(_safe_float(*rotation, 0.0));
  const Json* direction = find_key(row, footing_row_keys::direction.key);
  return _normalize_xy_direction(direction ? *direction : Json(), quarter ? "y" : "x");
}

Json template_from_row(const Json& row, long long row_count) {
  Json props = row.is_object() ? row : Json::object();
  for (std::string_view key : kPlacementKeys) props.erase(std::string(key));
  // Base mark and direction are read from the untouched row, not from props: the mark and the
  // rotation they may fall back on have just been erased there.
  props[footing_row_keys::base_mark.key] = _row_base_mark(row, row_count);
  props[std::string(footing_row_keys::direction.key)] = row_xy_direction(row);
  return props;
}

Json _reassigned_footing_row(const Json& rows, const Json& source_row, const std::string& target_base_mark) {
  Json family_row = _family_template_row(rows, Json(target_base_mark));
  // With no family to copy from, the row keeps all its own properties and changes only its base
  // mark.
  if (family_row.empty()) {
    Json moved = source_row;
    moved[footing_row_keys::base_mark.key] = target_base_mark;
    return moved;
  }
  // The row takes over the family's properties but stays in place: the source's placement values
  // overwrite those copied from the family's last row.
  for (std::string_view key : kPlacementKeys) {
    if (const Json* value = find_key(source_row, key)) family_row[std::string(key)] = *value;
  }
  if (has_key(source_row, node_keys::node_axes.key)) {
    family_row[std::string(node_keys::node_axes.key)] = node_axes_of(source_row);
  }
  family_row[footing_row_keys::base_mark.key] = target_base_mark;
  return family_row;
}

std::optional<ReassignedFootings> reassign_footing_base_mark(const Json& rows, int index, const Json& base_mark) {
  const Json& list = rows_of(rows);
  if (index < 0 || index >= static_cast<int>(list.size())) return std::nullopt;
  ReassignedFootings result;
  result.base_mark = _normalize_footing_base_mark(base_mark, static_cast<long long>(list.size()));
  const std::string source = _row_base_mark(list[static_cast<size_t>(index)], index);
  // Already in the wanted family: the list goes back unchanged, without renumbering.
  if (source == result.base_mark) {
    result.rows = list;
    result.index = index;
    return result;
  }
  const Json moved = _reassigned_footing_row(list, list[static_cast<size_t>(index)], result.base_mark);
  Json shortened = list;
  shortened.erase(shortened.begin() + index);
  // Searched after the removal, so the position fits the shortened list. For families A, B, A, B
  // with row 0 going to B, the rest is B, A, B, the last B is at 2 and the row goes in at 3. A new
  // family goes to the end of the list.
  const int family_end = _family_template_index(shortened, Json(result.base_mark));
  const int at = family_end >= 0 ? family_end + 1 : static_cast<int>(shortened.size());
  shortened.insert(shortened.begin() + at, moved);
  // Must follow the insertion, since the numbers come from list order. It also closes the gap left
  // in the old family.
  _renumber_footings(shortened);
  result.rows = std::move(shortened);
  result.index = at;
  result.moved = true;
  return result;
}

// ---- axis edits ------------------------------------------------------------------------

Json remove_axis_from_footings(const Json& rows, const Json& axes, int deleted_index) {
  Json result = Json::array();
  for (const Json& given : rows_of(rows)) {
    Json row = given;
    if (!row.is_object()) {
      result.push_back(std::move(row));
      continue;
    }
    // The centre is resolved and stored before the axis list is changed, while the row still has
    // its old axis numbers. The node key is then built from that same centre, so the two agree.
    const PointXY centre = _resolve_footing_center(row, axes);
    set_centre(row, centre);
    row[std::string(node_keys::node_key.key)] = _node_key(centre.x, centre.y);
    const Json* value = find_key(row, node_keys::node_axes.key);
    const std::vector<long long> before = value ? _normalize_node_axes(*value) : std::vector<long long>{};
    Json after = Json::array();
    bool had_deleted = false;
    for (long long axis : before) {
      if (axis == deleted_index) {
        had_deleted = true;
        continue;
      }
      // Axes behind the deleted one move down by one: deleting 3 turns 1, 5 into 1, 4.
      after.push_back(axis > deleted_index ? axis - 1 : axis);
    }
    // A node needs two axes. If the deletion leaves only one, the list is cleared: deleting 1 from
    // 1, 5 leaves 4 alone, so the result is empty. Three axes reduced to two are kept.
    if (had_deleted && before.size() >= 2 && after.size() < 2) after = Json::array();
    row[std::string(node_keys::node_axes.key)] = std::move(after);
    result.push_back(std::move(row));
  }
  return result;
}

Json renew_footing_node_keys(const Json& rows, const Json& axes) {
  Json result = rows_of(rows);
  for (Json& row : result) {
    if (!row.is_object()) continue;
    const PointXY centre = _resolve_footing_center(row, axes);
    // Only the key is renewed; the resolved centre is not written into the row.
    row[std::string(node_keys::node_key.key)] = _node_key(centre.x, centre.y);
  }
  return result;
}

// Compares the key text exactly and returns the first matching row, or -1 when no row has the key.
int footing_at_node(const Json& rows, const std::string& node_key) {
  const Json& list = rows_of(rows);
  for (size_t i = 0; i < list.size(); ++i) {
    if (value_text(list[i], node_keys::node_key.key) == node_key) return static_cast<int>(i);
  }
  return -1;
}

// ---- what the form gets ----------------------------------------------------------------

Json _build_payload_footings(const Json& rows, const Json& axes) {
  const auto [xs, ys] = _derived_axes(axes);
  // Takes the first position within the tolerance, not the nearest, so the lower index wins if two
  // axes both match.
  const auto first_within = [](const std::vector<double>& positions, double value) {
    for (size_t i = 0; i < positions.size(); ++i) {
      if (std::fabs(positions[i] - value) <= kAxisPositionTolerance) return static_cast<long long>(i);
    }
    return -1LL;
  };
  // Used when the centre lies on no axis. An absent or unreadable index becomes null, which stays
  // distinct from a real number such as 0.
  const auto own_index = [](const Json& row, std::string_view key) -> Json {
    const Json* value = find_key(row, key);
    if (!value || value->is_null()) return Json();
    const auto number = to_optional_double(*value);
    return number ? Json(_safe_int(*value, -1)) : Json();
  };
  Json result = Json::array();
  long long i = 0;
  for (const Json& given : rows_of(rows)) {
    // An entry that is not a map becomes an empty row instead of being dropped, so the result has
    // as many rows as the input and in the same order.
    Json row = given.is_object() ? given : Json::object();
    const PointXY centre = _resolve_footing_center(row, axes);
    set_centre(row, centre);
    const long long xi = first_within(xs, centre.x);
    const long long yi = first_within(ys, centre.y);
    row[std::string(node_keys::x_index.key)] = xi >= 0 ? Json(xi) : own_index(row, node_keys::x_index.key);
    row[std::string(node_keys::y_index.key)] = yi >= 0 ? Json(yi) : own_index(row, node_keys::y_index.key);
    // Only a blank mark is filled in, from the row's position; existing marks stay as they are.
    if (trimmed_text(find_key(row, "mark")).empty()) row["mark"] = _format_footing_mark(i);
    result.push_back(std::move(row));
    ++i;
  }
  return result;
}

Json footing_sketch_summary(const Json& rows, const Json& axes, double min_item_dimension) {
  const auto [xs, ys] = _derived_axes(axes);
  double area = 0.0;
  for (const Json& row : rows_of(rows)) {
    // A plain sum of length times width, so overlapping footings count in full: 2 by 3 and 1 by 1
    // give 7. A missing side counts as 0.
    area += value_double(row, footing_row_keys::length.key, 0.0) * value_double(row, footing_row_keys::width.key, 0.0);
  }
  const QRectF bounds = _bounds_rect(axes, rows, min_item_dimension, false);
  namespace keys = footing_summary_keys;
  return Json{{keys::x_axis_count.key, xs.size()},
              {keys::y_axis_count.key, ys.size()},
              {keys::node_count.key, _collect_nodes(axes).size()},
              {keys::footing_count.key, rows_of(rows).size()},
              {keys::gross_footing_area_m2.key, area},
              {keys::bounding_length_m.key, bounds.width()},
              {keys::bounding_width_m.key, bounds.height()}};
}

// ---- undo ------------------------------------------------------------------------------

void SnapshotHistory::push(Json snapshot) {
  snapshots_.push_back(std::move(snapshot));
  // Drops the oldest snapshots and keeps the newest ones up to the limit: with a limit of 3, the
  // fourth push removes the first.
  if (snapshots_.size() > limit_) snapshots_.erase(snapshots_.begin(), snapshots_.end() - static_cast<long>(limit_));
}

// Hands out the newest snapshot and removes it from the store, so repeated calls step further back
// until nothing is left.
std::optional<Json> SnapshotHistory::pop() {
  if (snapshots_.empty()) return std::nullopt;
  Json last = std::move(snapshots_.back());
  snapshots_.pop_back();
  return last;
}

}  // namespace kalvoro::geometry::grid_sketch
