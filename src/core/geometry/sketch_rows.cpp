/*
 * Reads the loosely typed JSON rows of sketches (segments, slab edges, voids, axes and grid nodes)
 * into typed values. Most reads go through key_value, which finds a usable value under a key's
 * current or older name; the typed readers then convert it and fill in defaults. On top of these,
 * place_segment_chain reads each segment row, places it from the end of the last one kept and
 * measures it, and write_placement stores the outcome back in the row. Where callers differ in how
 * a row is to be read, they pass the rule in. No running state outlives a call.
 */
#include "core/geometry/sketch_rows.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/boundary_slab.h"
#include "core/geometry/column_values.h"
#include "core/geometry/grid_sketch.h"
#include "core/geometry/segment_chain.h"

namespace kalvoro::geometry::rows {

namespace {

const Json& absent() {
  static const Json none;
  return none;
}

// Decides whether a lookup stops at a value. Empty text and unreadable numbers count as missing,
// so older names still get their turn; flags and maps are accepted whatever they hold, null aside.
bool holds_value(const Json& value, KeyType type) {
  if (value.is_null()) return false;
  if (type == KeyType::text) return !to_text(value).empty();
  if (type == KeyType::flag || type == KeyType::map) return true;
  return to_optional_double(value).has_value();
}

std::string lower_word(std::string_view text) { return unicode_lower(trim_view(text)); }

bool is_preset(std::string_view word) {
  return word == "right" || word == "left" || word == "up" || word == "down";
}

// Presets are ruled out first, so a stored angle cannot bend them. Of the other words, "diagonal"
// follows the angle under by_angle_or_diagonal and along_angle and runs right under the other two
// rules.
bool runs_along_angle(std::string_view word, OtherDirections rule) {
  if (is_preset(word)) return false;
  switch (rule) {
    case OtherDirections::run_right:
      return false;
    case OtherDirections::by_angle_word:
      return word == "by_angle";
    case OtherDirections::by_angle_or_diagonal:
      return word == "by_angle" || word == "diagonal";
    case OtherDirections::along_angle:
      return !word.empty();
  }
  return false;
}

}  // namespace

// ---- reading one key ----------------------------------------------------------------

const Json& key_value(const Json& row, const KeyDescriptor& key) {
  // The current name wins, but only with a usable value: a null there and 3 under an older name
  // gives 3. The reference may point into the row, so the row must outlive it.
  if (const Json* value = find_key(row, key.key); value && holds_value(*value, key.type)) return *value;
  for (std::string_view name : key.older_names) {
    if (name.empty()) continue;
    if (const Json* value = find_key(row, name); value && holds_value(*value, key.type)) return *value;
  }
  return absent();
}

std::optional<double> read_number(const Json& row, const KeyDescriptor& key) {
  return to_optional_double(key_value(row, key));
}

double read_number(const Json& row, const KeyDescriptor& key, double fallback) {
  return read_number(row, key).value_or(fallback);
}

double read_number_or_default(const Json& row, const KeyDescriptor& key) {
  return read_number(row, key, key.number_default);
}

long long read_whole(const Json& row, const KeyDescriptor& key) {
  return to_int(key_value(row, key), static_cast<long long>(key.number_default));
}

std::string read_text(const Json& row, const KeyDescriptor& key) { return to_text(key_value(row, key)); }

std::string read_word(const Json& row, const KeyDescriptor& key) { return lower_word(read_text(row, key)); }

bool has_keys(const Json& row, std::initializer_list<const KeyDescriptor*> keys) {
  return std::all_of(keys.begin(), keys.end(), [&row](const KeyDescriptor* key) { return has_key(row, key->key); });
}

const Json& require_row_map(const Json& row, std::size_t position, std::string_view list_key) {
  if (row.is_object()) return row;
  throw InvalidInputError(
      fmt::format("Baris ke-{} pada {} tidak valid: harus berupa objek", position + 1, list_key));
}

// ---- segment rows -------------------------------------------------------------------

namespace {

std::string geometry_type_of(const Json& row, double bulge_m) {
  // The word alone does not make an arc: the bulge must exceed the minimum in size, whatever its
  // sign, or the row is read as the default type.
  const bool arc = read_word(row, segment_keys::geometry_type) == "arc" && std::fabs(bulge_m) > segment::kMinimumBulge;
  return arc ? "arc" : std::string(segment_keys::geometry_type.text_default);
}

}  // namespace

std::string segment_geometry_type(const Json& row) {
  return geometry_type_of(row, read_number_or_default(row, segment_keys::arc_bulge_m));
}

SegmentRow read_segment_row(const Json& row) {
  namespace k = segment_keys;
  SegmentRow read;
  // All four keys are needed for a row to be placed by coordinates; with one missing, the others
  // are ignored and direction and length decide.
  read.has_coordinates = has_keys(row, {&k::start_x, &k::start_y, &k::end_x, &k::end_y});
  if (read.has_coordinates) {
    read.start_x = read_number(row, k::start_x);
    read.start_y = read_number(row, k::start_y);
    read.end_x = read_number(row, k::end_x);
    read.end_y = read_number(row, k::end_y);
  }
  // A negative length becomes 0 rather than a run backwards, and place_segment_chain then leaves
  // out such a row if it has no coordinates.
  read.length_m = std::max(0.0, read_number_or_default(row, k::length_m));
  // A direction of 0 or false is no direction, as a blank one is.
  const Json& direction = key_value(row, k::direction);
  const bool nothing = (direction.is_boolean() && !direction.get<bool>()) ||
                       (direction.is_number() && direction.get<double>() == 0.0);
  read.direction = nothing ? std::string() : lower_word(to_text(direction));
  read.angle_deg = read_number_or_default(row, k::angle_deg);
  read.height_m = read_number(row, k::height_m);
  read.arc_bulge_m = read_number_or_default(row, k::arc_bulge_m);
  read.geometry_type = geometry_type_of(row, read.arc_bulge_m);
  read.start_detached = to_bool(key_value(row, k::start_detached), false);
  read.end_detached = to_bool(key_value(row, k::end_detached), false);
  return read;
}

PointXY run_vector(const SegmentRow& row, OtherDirections other_directions) {
  // "by_angle" is passed on whichever word chose the angle, so "diagonal" and free words yield the
  // same vector. The direction must already be trimmed and lower case, as read_segment_row leaves
  // it.
  if (runs_along_angle(row.direction, other_directions)) {
    return segment::_segment_vector("by_angle", row.angle_deg);
  }
  return segment::_segment_vector(is_preset(row.direction) ? row.direction : "right", 0.0);
}

std::pair<PointXY, PointXY> place_segment_row(const SegmentRow& row, const PointXY& running,
                                              OtherDirections other_directions) {
  if (row.has_coordinates) {
    // A missing start coordinate continues from the running point and a missing end coordinate
    // repeats the start: at running (2, 0) with only end_x = 5 readable, the segment goes from (2,
    // 0) to (5, 0).
    const PointXY start{row.start_x.value_or(running.x), row.start_y.value_or(running.y)};
    return {start, {row.end_x.value_or(start.x), row.end_y.value_or(start.y)}};
  }
  const PointXY unit = run_vector(row, other_directions);
  return {running, {running.x + unit.x * row.length_m, running.y + unit.y * row.length_m}};
}

std::vector<PlacedSegment> place_segment_chain(const Json& rows, const SegmentRowReading& reading) {
  std::vector<PlacedSegment> placed;
  if (!rows.is_array()) return placed;
  placed.reserve(rows.size());
  PointXY running;
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const Json& stored = rows[position];
    if (!stored.is_object()) {
      if (reading.rows_not_maps == RowsNotMaps::fail) require_row_map(stored, position, reading.list_key);
      continue;
    }
    PlacedSegment segment;
    // This is the index in the stored list, not in the result, so callers can still find the row
    // after others were left out.
    segment.position = position;
    segment.row = read_segment_row(stored);
    const SegmentRow& row = segment.row;
    std::tie(segment.start, segment.end) = place_segment_row(row, running, reading.other_directions);
    segment.chord_m = std::hypot(segment.end.x - segment.start.x, segment.end.y - segment.start.y);
    // Negating the comparison also drops a NaN chord, which chord_m <= 0.0 would let through.
    if (!(segment.chord_m > 0.0)) continue;
    segment.length_m = segment.chord_m;
    if (reading.length == SegmentLength::arc && row.geometry_type == "arc") {
      if (auto arc = segment::_arc_geometry_from_endpoints(segment.start.x, segment.start.y, segment.end.x,
                                                           segment.end.y, row.arc_bulge_m)) {
        segment.length_m = arc->length_m;
      }
    }
    // Lengths past the doubles' range cannot be stored; they count as no segment.
    if (!std::isfinite(segment.length_m)) continue;
    // Only a kept segment moves the running point; a row by direction and length that follows a
    // skipped one therefore starts at the last kept end.
    running = segment.end;
    placed.push_back(std::move(segment));
  }
  return placed;
}

void write_placement(Json& row, const PlacedSegment& placed) {
  namespace k = segment_keys;
  // Once written, the four coordinate keys make the row read by coordinates, so its direction and
  // length no longer place it.
  row[std::string(k::start_x.key)] = placed.start.x;
  row[std::string(k::start_y.key)] = placed.start.y;
  row[std::string(k::end_x.key)] = placed.end.x;
  row[std::string(k::end_y.key)] = placed.end.y;
  row[std::string(k::length_m.key)] = placed.length_m;
}

PointXY stored_start(const Json& row) {
  return {read_number(row, segment_keys::start_x, 0.0), read_number(row, segment_keys::start_y, 0.0)};
}

PointXY stored_end(const Json& row) {
  return {read_number(row, segment_keys::end_x, 0.0), read_number(row, segment_keys::end_y, 0.0)};
}

double segment_height(const Json& row, double fallback_height_m) {
  return std::max(segment::kMinimumHeight, read_number(row, segment_keys::height_m, fallback_height_m));
}

std::string segment_base_mark(const Json& row, std::string_view default_mark, BlankBaseMark blank) {
  std::string mark = read_text(row, segment_keys::base_mark);
  if (mark.empty()) mark = std::string(default_mark);
  // Trimming after the first fallback lets a mark of blanks get past it and turn empty only here;
  // with the default mark "W1" the default_mark rule then gives "W1", the mw rule the key's own
  // default.
  mark = trim(mark);
  if (mark.empty() && blank == BlankBaseMark::default_mark) mark = trim(default_mark);
  return mark.empty() ? std::string(segment_keys::base_mark.text_default) : mark;
}

// ---- slab edge rows -----------------------------------------------------------------

std::string slab_edge_shape(const Json& row) {
  return read_word(row, slab_edge_keys::shape) == "arc" ? "arc" : std::string(slab_edge_keys::shape.text_default);
}

PointXY slab_edge_control(const Json& row, const PointXY& start, const PointXY& end, ControlAtOrigin at_origin) {
  namespace k = slab_edge_keys;
  const PointXY control{read_number(row, k::control_x, 0.0), read_number(row, k::control_y, 0.0)};
  const bool keyless = !has_key(row, k::control_x.key) && !has_key(row, k::control_y.key);
  // Both coordinates must be near zero, so a control point on an axis, such as (2, 0), is kept
  // under either rule.
  const bool at_origin_lost = at_origin == ControlAtOrigin::default_arc &&
                              std::fabs(control.x) <= boundary::kZeroTolerance &&
                              std::fabs(control.y) <= boundary::kZeroTolerance;
  return keyless || at_origin_lost ? boundary::_default_arc_control(start.x, start.y, end.x, end.y) : control;
}

// ---- boundary void rows -------------------------------------------------------------

std::string void_shape(const Json& row) {
  std::string shape = read_word(row, void_keys::shape);
  return shape == "circle" || shape == "poly" ? shape : std::string(void_keys::shape.text_default);
}

std::vector<PointXY> void_points(const Json& row, RepeatedClosingPoint closing_point) {
  std::vector<PointXY> points;
  const Json* list = find_key(row, void_keys::points.key);
  if (list == nullptr || !list->is_array()) return points;
  // Entries that are neither maps nor arrays of at least two are left out, whereas an unreadable
  // coordinate inside a valid entry becomes 0 and keeps its point.
  for (const Json& entry : *list) {
    if (entry.is_object()) {
      points.push_back({read_number(entry, void_keys::point_x, 0.0), read_number(entry, void_keys::point_y, 0.0)});
    } else if (entry.is_array() && entry.size() >= 2) {
      points.push_back({to_optional_double(entry[0]).value_or(0.0), to_optional_double(entry[1]).value_or(0.0)});
    }
  }
  const std::size_t fewest = closing_point == RepeatedClosingPoint::dropped_from_two_points ? 2 : 3;
  // The comparison is exact and drops one point at most: A, B, C, A becomes A, B, C, and the pair
  // A, A becomes A only when two points suffice.
  if (points.size() >= fewest && points.back().x == points.front().x && points.back().y == points.front().y) {
    points.pop_back();
  }
  return points;
}

VoidRow read_void_row(const Json& row, const VoidRowReading& reading) {
  namespace k = void_keys;
  VoidRow read;
  read.shape = void_shape(row);
  read.center = {read_number(row, k::center_x, 0.0), read_number(row, k::center_y, 0.0)};
  read.width_m = read_number(row, k::width_m, 0.0);
  // The missing key decides, not a missing value: a length_m that is present but unreadable does
  // not bring height_m in.
  const bool length_from_height =
      reading.length == VoidLength::height_when_length_absent && !has_key(row, k::length_m.key);
  read.length_m = read_number(row, length_from_height ? k::height_m : k::length_m, 0.0);
  read.radius_m = read_number(row, k::radius_m, 0.0);
  if (read.shape == "poly") read.points = void_points(row, reading.closing_point);
  return read;
}

// ---- grid rows ----------------------------------------------------------------------

PointXY read_pair(const Json* value, const PointXY& fallback) {
  if (value == nullptr || !value->is_array()) return fallback;
  PointXY point;
  if (value->size() > 0) point.x = to_optional_double((*value)[0]).value_or(0.0);
  if (value->size() > 1) point.y = to_optional_double((*value)[1]).value_or(0.0);
  return point;
}

// Unlike key_value this ignores the key's type and rejects only null and blank text, so an
// unreadable value stops the search for older names. A null pointer tells the caller that nothing
// was given.
const Json* given_value(const Json& row, const KeyDescriptor& key) {
  const auto given = [&row](std::string_view name) -> const Json* {
    const Json* value = find_key(row, name);
    if (value == nullptr || value->is_null()) return nullptr;
    if (value->is_string() && trim_view(value->get_ref<const std::string&>()).empty()) return nullptr;
    return value;
  };
  if (const Json* value = given(key.key)) return value;
  for (std::string_view name : key.older_names) {
    if (name.empty()) continue;
    if (const Json* value = given(name)) return value;
  }
  return nullptr;
}

AxisRow read_axis_row(const Json& row) {
  namespace k = axis_keys;
  AxisRow read;
  read.start = read_pair(find_key(row, k::start.key), {0.0, 0.0});
  // The start must be read first, since an axis without an end takes it and so has no extent.
  read.end = read_pair(find_key(row, k::end.key), read.start);
  if (const Json* direction = given_value(row, k::direction)) read.direction = column_values::value_as_text(direction);
  if (const Json* angle = find_key(row, k::angle_deg.key)) read.angle_deg = to_optional_double(*angle);
  return read;
}

double read_rotation_deg(const Json& row) {
  const Json* value = given_value(row, grid_node_keys::rotation_deg);
  return value ? to_optional_double(*value).value_or(0.0) : 0.0;
}

std::vector<long long> read_node_axes(const Json& row) {
  const Json* value = find_key(row, grid_node_keys::node_axes.key);
  return value ? grid_sketch::_normalize_node_axes(*value) : std::vector<long long>{};
}

PointXY stored_centre(const Json& row) {
  return {read_number(row, grid_node_keys::center_x, 0.0), read_number(row, grid_node_keys::center_y, 0.0)};
}

void copy_grid_placement(const Json& source, Json& target) {
  namespace k = grid_node_keys;
  for (const KeyDescriptor* key : {&k::x_index, &k::y_index, &k::node_key, &k::center_x, &k::center_y}) {
    const Json* value = find_key(source, key->key);
    // A key missing in the source is written as null, so an earlier value in the target does not
    // survive the copy. Values go over as stored, without conversion.
    target[std::string(key->key)] = value ? *value : Json(nullptr);
  }
  const Json* axes = find_key(source, k::node_axes.key);
  target[std::string(k::node_axes.key)] = axes && axes->is_array() ? *axes : Json::array();
}

}  // namespace kalvoro::geometry::rows
