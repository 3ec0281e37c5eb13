/*
 * Keeps a chain of sketch segments consistent while its rows are edited, and provides the
 * direction, angle, arc and distance calculations this needs. Rows are JSON maps that store
 * endpoints next to derived fields such as direction and angle. An edit copies the rows, changes
 * coordinates or flags, shifts later rows where needed and usually finishes in normalize_owned,
 * which places the chain again and rewrites the derived fields. Joints are not stored:
 * _paired_endpoint finds them from neighbouring indices and matching coordinates, while the
 * detached flags decide whether joined endpoints move together. Normalising can drop rows, so an
 * index from before an edit may name another segment afterwards.
 */
#include "core/geometry/segment_chain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/node_keys.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::segment {
namespace sk = rows::segment_keys;

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double kFullTurn = 2.0 * std::numbers::pi;

// The sketch's own chain: "by_angle" and "diagonal" run along angle_deg, arcs count their
// arc length.
constexpr rows::SegmentRowReading kSketchChainReading{.other_directions = rows::OtherDirections::by_angle_or_diagonal,
                                                      .length = rows::SegmentLength::arc};

// Only the exact text "start" selects the start; the helpers below treat any other endpoint name
// as the end.
bool is_start(std::string_view endpoint) { return endpoint == "start"; }

std::string_view detach_key(std::string_view endpoint) {
  return is_start(endpoint) ? sk::start_detached.key : sk::end_detached.key;
}

bool is_detached(const Json& row, std::string_view endpoint) {
  // The fallback is false, so a joint holds unless its flag says otherwise.
  return to_bool(_row_value(row, detach_key(endpoint)), false);
}

// Writes coordinates only. Direction and angle in the row stay as they were until it is
// normalised.
void set_point(Json& row, std::string_view endpoint, double x, double y) {
  row[is_start(endpoint) ? sk::start_x.key : sk::end_x.key] = x;
  row[is_start(endpoint) ? sk::start_y.key : sk::end_y.key] = y;
}

int row_count(const Json& rows) { return rows.is_array() ? static_cast<int>(rows.size()) : 0; }

// Edits touch only segment rows that are maps.
bool is_segment_row(const Json& rows, int index) {
  return index >= 0 && index < row_count(rows) && rows[static_cast<size_t>(index)].is_object();
}

PointXY row_start(const Json& row) { return rows::stored_start(row); }
PointXY row_end(const Json& row) { return rows::stored_end(row); }

}  // namespace

// ---- directions and angles ----------------------------------------------------------

std::string _normalize_direction(std::string_view direction) {
  std::string name = ascii_lower(trim(direction));
  if (name == "right" || name == "left" || name == "up" || name == "down" || name == "by_angle" ||
      name == "diagonal") {
    return name;
  }
  // Unknown names fall back instead of failing: " UP " becomes "up", but "north" becomes "right".
  return "right";
}

double _preset_angle_for_direction(std::string_view direction) {
  const std::string name = _normalize_direction(direction);
  if (name == "up") return 90.0;
  if (name == "left") return 180.0;
  if (name == "down") return -90.0;
  // Reached by "right" and also by "by_angle" and "diagonal", which have no preset of their own.
  return 0.0;
}

PointXY _segment_vector(std::string_view direction, double angle_deg) {
  const std::string name = _normalize_direction(direction);
  // The four axis directions ignore angle_deg and return exact unit vectors, so no rounding from
  // cos or sin tilts them. Only "by_angle" and "diagonal" reach the trigonometry.
  if (name == "right") return {1.0, 0.0};
  if (name == "left") return {-1.0, 0.0};
  if (name == "up") return {0.0, 1.0};
  if (name == "down") return {0.0, -1.0};
  const double radians = angle_deg * kRadiansPerDegree;
  return {std::cos(radians), std::sin(radians)};
}

std::string _segment_direction_from_points(double start_x, double start_y, double end_x,
                                           double end_y) {
  const double dx = end_x - start_x;
  const double dy = end_y - start_y;
  // The horizontal test comes first, so a zero-length segment reads as "right". From (0,0) to
  // (0,-3) dy is too large for it, and the vertical test then gives "down".
  if (std::fabs(dy) <= kAxisTolerance) return dx >= 0.0 ? "right" : "left";
  if (std::fabs(dx) <= kAxisTolerance) return dy >= 0.0 ? "up" : "down";
  return "diagonal";
}

double _segment_angle_deg_from_points(double start_x, double start_y, double end_x, double end_y) {
  const double dx = end_x - start_x;
  const double dy = end_y - start_y;
  // A zero-length segment has no direction and gets 0. Otherwise the result lies between -180 and
  // 180, so a segment pointing down gives -90, as its preset does.
  if (std::fabs(dx) <= kZeroTolerance && std::fabs(dy) <= kZeroTolerance) return 0.0;
  return std::atan2(dy, dx) * kDegreesPerRadian;
}

double _segment_angle_deg(const Json& row) {
  // A stored angle wins over the coordinates, so it describes the segment only if it was refreshed
  // after the endpoints last changed.
  if (_has_value(row, sk::angle_deg.key)) return _row_float(row, sk::angle_deg.key, 0.0);
  const PointXY start = row_start(row);
  const PointXY end = row_end(row);
  return _segment_angle_deg_from_points(start.x, start.y, end.x, end.y);
}

// ---- arcs ---------------------------------------------------------------------------

double _segment_arc_bulge_m(const Json& row) {
  return rows::read_number_or_default(row, rows::segment_keys::arc_bulge_m);
}

std::string _segment_geometry_type(const Json& row) { return rows::segment_geometry_type(row); }

double _positive_angle_delta(double start_angle_rad, double end_angle_rad) {
  // fmod keeps the sign of the difference, hence the added turn. In degrees, going from 350 to 10
  // gives -340 and then 20.
  double delta = std::fmod(end_angle_rad - start_angle_rad, kFullTurn);
  if (delta < 0.0) delta += kFullTurn;
  // A tiny negative difference rounds up to a whole turn, which is no turn at all.
  return delta >= kFullTurn ? 0.0 : delta;
}

std::optional<ArcGeometry> _arc_geometry_from_endpoints(double start_x, double start_y,
                                                        double end_x, double end_y, double bulge_m) {
  const double chord_x = end_x - start_x;
  const double chord_y = end_y - start_y;
  const double chord = std::hypot(chord_x, chord_y);
  const double sagitta = std::fabs(bulge_m);
  // Without a chord or a real bulge no circle is defined. Callers must handle the empty result;
  // _segment_sample_world_points draws a straight line instead.
  if (chord <= kZeroTolerance || sagitta <= kMinimumBulge) return std::nullopt;

  ArcGeometry arc;
  // Radius from chord and sagitta. Chord 8 and bulge 2 give 64 / 16 + 1 = 5. With the chord from
  // (0,0) to (8,0), the centre is (4,-3) and the arc midpoint (4,2).
  arc.radius_m = chord * chord / (8.0 * sagitta) + sagitta / 2.0;
  const double mid_x = (start_x + end_x) / 2.0;
  const double mid_y = (start_y + end_y) / 2.0;
  // Unit normal to the left of the direction from start to end, so a positive bulge bows left and
  // a negative one right.
  const double normal_x = -chord_y / chord;
  const double normal_y = chord_x / chord;
  // Past a half circle (sagitta above half the chord) the centre crosses to the bulge side.
  const double side = bulge_m >= 0.0 ? 1.0 : -1.0;
  const double centre_offset = side * (arc.radius_m - sagitta);
  arc.center_x = mid_x - normal_x * centre_offset;
  arc.center_y = mid_y - normal_y * centre_offset;
  arc.arc_mid_x = mid_x + normal_x * bulge_m;
  arc.arc_mid_y = mid_y + normal_y * bulge_m;

  arc.start_angle_rad = std::atan2(start_y - arc.center_y, start_x - arc.center_x);
  arc.end_angle_rad = std::atan2(end_y - arc.center_y, end_x - arc.center_x);
  const double mid_angle = std::atan2(arc.arc_mid_y - arc.center_y, arc.arc_mid_x - arc.center_x);
  const double counter_clockwise = _positive_angle_delta(arc.start_angle_rad, arc.end_angle_rad);
  const double to_mid = _positive_angle_delta(arc.start_angle_rad, mid_angle);
  // The sweep runs the way that passes through the arc midpoint.
  const bool passes_mid_counter_clockwise =
      to_mid > kZeroTolerance && to_mid < std::max(counter_clockwise, kZeroTolerance);
  // A negative sweep runs clockwise. For chord 8 and bulge 2 the counter-clockwise way is 253.7
  // degrees, but the midpoint is only reached after 306.9, so the sweep becomes -106.3 and the
  // length about 9.27.
  arc.sweep_angle_rad = passes_mid_counter_clockwise ? counter_clockwise : counter_clockwise - kFullTurn;
  if (std::fabs(arc.sweep_angle_rad) <= kZeroTolerance) return std::nullopt;
  arc.length_m = arc.radius_m * std::fabs(arc.sweep_angle_rad);
  return arc;
}

std::vector<PointXY> _segment_sample_world_points(const Json& row, int steps) {
  const PointXY start = row_start(row);
  const PointXY end = row_end(row);
  std::optional<ArcGeometry> arc;
  if (_segment_geometry_type(row) == "arc") {
    arc = _arc_geometry_from_endpoints(start.x, start.y, end.x, end.y, _segment_arc_bulge_m(row));
  }
  // Lines and degenerate arcs both give just the two endpoints, so a caller cannot rely on getting
  // steps + 1 points.
  if (!arc) return {start, end};
  const int count = std::max(kMinimumSampleSteps, steps);
  std::vector<PointXY> points;
  points.reserve(static_cast<size_t>(count) + 1);
  // Both limits are included, giving count + 1 points. The signed sweep makes them run from the
  // start of the segment to its end, whichever way the arc turns.
  for (int k = 0; k <= count; ++k) {
    const double angle = arc->start_angle_rad + arc->sweep_angle_rad * k / count;
    points.push_back({arc->center_x + arc->radius_m * std::cos(angle),
                      arc->center_y + arc->radius_m * std::sin(angle)});
  }
  return points;
}

// ---- distances ----------------------------------------------------------------------

double _distance(const PointXY& point, const PointXY& start, const PointXY& end) {
  // Coinciding endpoints would make the divisor below zero, so the distance to that single point
  // is returned.
  if (start.x == end.x && start.y == end.y) return std::hypot(point.x - start.x, point.y - start.y);
  const double dx = end.x - start.x;
  const double dy = end.y - start.y;
  // Clamping keeps the nearest point on the segment. For point (5,3) and a segment from (0,0) to
  // (4,0), t is 1.25 and becomes 1, so the distance is measured to (4,0) and is about 3.16.
  const double t = std::clamp(((point.x - start.x) * dx + (point.y - start.y) * dy) / (dx * dx + dy * dy),
                              0.0, 1.0);
  return std::hypot(point.x - (start.x + t * dx), point.y - (start.y + t * dy));
}

double _distance(const QPointF& point, const QPointF& start, const QPointF& end) {
  return _distance(PointXY{point.x(), point.y()}, PointXY{start.x(), start.y()},
                   PointXY{end.x(), end.y()});
}

double _polyline_distance(const PointXY& point, const std::vector<PointXY>& path) {
  // A path of fewer than two points has no segment and leaves this at infinity, so it can never
  // come out as the nearest one.
  double nearest = std::numeric_limits<double>::infinity();
  for (size_t i = 1; i < path.size(); ++i) nearest = std::min(nearest, _distance(point, path[i - 1], path[i]));
  return nearest;
}

// ---- chain operations ---------------------------------------------------------------

namespace {

// The chain operations hand over the copies they made, so each row is copied once.
Json normalize_owned(Json rows, double default_height_m) {
  Json result = Json::array();
  for (const rows::PlacedSegment& placed : rows::place_segment_chain(rows, kSketchChainReading)) {
    // position is an index into the input rows. Rows that were not placed are missing from the
    // result, so later rows can end up at lower indices. Each row is moved out here and must not
    // be read from the input again.
    Json row = std::move(rows[placed.position]);
    const PointXY& start = placed.start;
    const PointXY& end = placed.end;
    rows::write_placement(row, placed);
    // Direction and angle are taken from the placed endpoints and replace what the row said. A 4 m
    // segment entered as "by_angle" at 30 degrees is stored as "diagonal".
    row[sk::direction.key] = _segment_direction_from_points(start.x, start.y, end.x, end.y);
    row[sk::angle_deg.key] = _segment_angle_deg_from_points(start.x, start.y, end.x, end.y);
    // A missing height takes the default, and the minimum applies to stored and default heights
    // alike.
    row[sk::height_m.key] = std::max(kMinimumHeight, placed.row.height_m.value_or(default_height_m));
    row[sk::geometry_type.key] = placed.row.geometry_type;
    if (placed.row.geometry_type == "arc") {
      row[sk::arc_bulge_m.key] = placed.row.arc_bulge_m;
    } else {
      row.erase(sk::arc_bulge_m.key);
    }
    result.push_back(std::move(row));
  }
  return result;
}

}  // namespace

Json _normalize_segments(const Json& rows, double default_height_m) {
  // The parameter of normalize_owned is taken by value, so the copy is made in this call and the
  // caller's rows stay as they are.
  return normalize_owned(rows, default_height_m);
}

namespace {

void translate_owned(Json& rows, int start_index, double delta_x, double delta_y) {
  if (std::fabs(delta_x) <= kZeroTolerance && std::fabs(delta_y) <= kZeroTolerance) return;
  // A negative index starts at the first row; one past the last row moves nothing, which the edits
  // rely on when they change the last segment.
  for (int i = std::max(0, start_index); i < row_count(rows); ++i) {
    Json& row = rows[static_cast<size_t>(i)];
    if (!row.is_object()) continue;
    const PointXY start = row_start(row);
    const PointXY end = row_end(row);
    set_point(row, "start", start.x + delta_x, start.y + delta_y);
    set_point(row, "end", end.x + delta_x, end.y + delta_y);
  }
}

}  // namespace

Json _translate_segment_chain(const Json& rows, int start_index, double delta_x, double delta_y) {
  // The result is not normalised. Shifting both ends equally leaves length, direction and angle
  // correct.
  Json result = _copy_rows(rows);
  translate_owned(result, start_index, delta_x, delta_y);
  return result;
}

ChainEdit _edit_segment_rows(const Json& rows, int segment_index, const SegmentEditValues& values) {
  Json result = _copy_rows(rows);
  if (!is_segment_row(result, segment_index)) {
    // An index outside the list, or a row that is not a map, changes no segment. The rows are
    // still normalised, and the shift is reported as zero.
    return {normalize_owned(std::move(result), values.default_height_m), 0.0, 0.0};
  }
  const double length = std::max(kMinimumEditedLength, values.length_m);
  const PointXY unit = _segment_vector(values.direction, values.angle_deg);
  Json& row = result[static_cast<size_t>(segment_index)];
  const PointXY start = row_start(row);
  // The old end has to be read before set_point overwrites it, since the shift for the later rows
  // is measured from it.
  const PointXY old_end = row_end(row);
  const PointXY new_end{start.x + unit.x * length, start.y + unit.y * length};
  set_point(row, "end", new_end.x, new_end.y);
  // Length, direction and angle are written along with the new end, so the row does not carry its
  // old values into the placement that follows.
  row[sk::length_m.key] = length;
  row[sk::height_m.key] = std::max(kMinimumHeight, values.height_m);
  row[sk::direction.key] = _normalize_direction(values.direction);
  row[sk::angle_deg.key] = values.angle_deg;
  const double delta_x = new_end.x - old_end.x;
  const double delta_y = new_end.y - old_end.y;
  // The start stays fixed and the rest of the chain follows the end. Stretching (0,0)-(4,0) to 6 m
  // gives a shift of (2,0), and a next segment (4,0)-(4,3) becomes (6,0)-(6,3).
  translate_owned(result, segment_index + 1, delta_x, delta_y);
  return {normalize_owned(std::move(result), values.default_height_m), delta_x, delta_y};
}

ChainEdit _delete_segment_rows(const Json& rows, int segment_index, double default_height_m) {
  Json result = _copy_rows(rows);
  if (segment_index < 0 || segment_index >= row_count(result)) {
    return {normalize_owned(std::move(result), default_height_m), 0.0, 0.0};
  }
  const Json& row = result[static_cast<size_t>(segment_index)];
  const PointXY start = row_start(row);
  const PointXY end = row_end(row);
  // The shift runs from the end back to the start, so the rest of the chain closes the gap.
  // Removing (4,0)-(4,3) gives (0,-3), and a next segment that began at (4,3) begins at (4,0).
  const double delta_x = start.x - end.x;
  const double delta_y = start.y - end.y;
  // Shifting comes before erasing because segment_index + 1 names the next row only while the
  // deleted one is still in the list.
  translate_owned(result, segment_index + 1, delta_x, delta_y);
  result.erase(static_cast<size_t>(segment_index));
  return {normalize_owned(std::move(result), default_height_m), delta_x, delta_y};
}

// ---- endpoints ----------------------------------------------------------------------

bool _points_match(double x1, double y1, double x2, double y2, double epsilon) {
  return points_coincide(x1, y1, x2, y2, epsilon);
}

PointXY _segment_endpoint(const Json& rows, int segment_index, std::string_view endpoint) {
  const Json& row = rows.at(static_cast<size_t>(segment_index));
  return is_start(endpoint) ? row_start(row) : row_end(row);
}

std::optional<EndpointRef> _paired_endpoint(const Json& rows, int segment_index,
                                            std::string_view endpoint) {
  const int count = row_count(rows);
  // With fewer than two rows the wrap-around would pair a segment with itself.
  if (count < 2 || segment_index < 0 || segment_index >= count) return std::nullopt;
  const EndpointRef candidate =
      is_start(endpoint) ? EndpointRef{segment_index == 0 ? count - 1 : segment_index - 1, "end"}
                         : EndpointRef{segment_index == count - 1 ? 0 : segment_index + 1, "start"};
  const PointXY own = _segment_endpoint(rows, segment_index, endpoint);
  const PointXY other = _segment_endpoint(rows, candidate.segment_index, candidate.endpoint);
  // Being neighbours by index is not enough. In an open chain the start of row 0 is compared with
  // the end of the last row, and the differing coordinates leave it without a partner.
  if (!_points_match(own.x, own.y, other.x, other.y)) return std::nullopt;
  return candidate;
}

Json _set_endpoint_detached(const Json& rows, int segment_index, std::string_view endpoint,
                            bool detached) {
  Json result = _copy_rows(rows);
  if (!is_segment_row(result, segment_index)) return result;
  result[static_cast<size_t>(segment_index)][detach_key(endpoint)] = detached;
  // The partner is found by coordinates, not by flags, so the same call can detach a joint and
  // later join it again. Both sides get the same value.
  const auto pair = _paired_endpoint(result, segment_index, endpoint);
  if (pair && is_segment_row(result, pair->segment_index)) {
    result[static_cast<size_t>(pair->segment_index)][detach_key(pair->endpoint)] = detached;
  }
  return result;
}

Json _move_shared_endpoint(const Json& rows, int segment_index, std::string_view endpoint,
                           double x, double y, double default_height_m) {
  Json result = _copy_rows(rows);
  // Returned without normalising, unlike _edit_segment_rows for a bad index.
  if (!is_segment_row(result, segment_index)) return result;
  const std::string_view own = is_start(endpoint) ? "start" : "end";
  set_point(result[static_cast<size_t>(segment_index)], own, x, y);
  // The pair is the neighbour joined before the move.
  const auto pair = _paired_endpoint(rows, segment_index, own);
  // One detached flag on either side is enough to let the endpoint move alone. Otherwise the
  // partner goes along and the joint stays closed; other segments that meet at the same point are
  // not moved.
  if (pair && is_segment_row(result, pair->segment_index) &&
      !is_detached(rows[static_cast<size_t>(segment_index)], own) &&
      !is_detached(rows[static_cast<size_t>(pair->segment_index)], pair->endpoint)) {
    set_point(result[static_cast<size_t>(pair->segment_index)], pair->endpoint, x, y);
  }
  return normalize_owned(std::move(result), default_height_m);
}

Json _set_node_connection_state(const Json& rows, double x, double y, bool detached) {
  Json result = _copy_rows(rows);
  // Checks every endpoint at the node, not only index neighbours, so several segments meeting
  // there all get the flag. Coordinates stay unchanged.
  for (Json& row : result) {
    if (!row.is_object()) continue;
    const PointXY start = row_start(row);
    const PointXY end = row_end(row);
    if (_points_match(start.x, start.y, x, y)) row[sk::start_detached.key] = detached;
    if (_points_match(end.x, end.y, x, y)) row[sk::end_detached.key] = detached;
  }
  return result;
}

Json _connect_endpoint_to_node(const Json& rows, int segment_index, std::string_view endpoint,
                               double x, double y, double default_height_m) {
  // The move comes before any flag is cleared. A detached endpoint then leaves its old partner
  // behind; with the flags cleared first, the partner would be carried along to the node.
  Json moved = _move_shared_endpoint(rows, segment_index, endpoint, x, y, default_height_m);
  // When the move dropped a row that became zero-length, the index names another segment
  // now; its flags are not this endpoint's to clear. The node-wide clearing below still
  // reaches every endpoint that arrived at the node.
  if (row_count(moved) == row_count(rows) && is_segment_row(moved, segment_index)) {
    const std::string_view own = is_start(endpoint) ? "start" : "end";
    moved[static_cast<size_t>(segment_index)][detach_key(own)] = false;
    // Looked up in the moved rows, so this is the neighbour met at the new position, not the one
    // left behind.
    const auto pair = _paired_endpoint(moved, segment_index, own);
    if (pair && is_segment_row(moved, pair->segment_index)) {
      moved[static_cast<size_t>(pair->segment_index)][detach_key(pair->endpoint)] = false;
    }
  }
  return normalize_owned(_set_node_connection_state(moved, x, y, false), default_height_m);
}

// ---- main-column width --------------------------------------------------------------

double _projected_rect_width_m(double width_mm, double depth_mm, double rotation_deg,
                               double segment_angle_deg) {
  // Only the rotation relative to the segment matters, so turning the column and the segment by
  // the same angle leaves the width unchanged.
  const double theta = _normalize_rotation_deg(Json(rotation_deg - segment_angle_deg), 0.0) *
                       kRadiansPerDegree;
  const double width_m = std::max(0.0, width_mm) / 1000.0;
  const double depth_m = std::max(0.0, depth_mm) / 1000.0;
  // Extent of the rectangle along the segment; fabs makes the sign of the angle irrelevant. A 400
  // by 600 mm column covers 0.4 m at 0 degrees, 0.6 m at 90 and about 0.646 m at 30. Negative
  // sizes have already been raised to 0.
  return std::fabs(width_m * std::cos(theta)) + std::fabs(depth_m * std::sin(theta));
}

}  // namespace kalvoro::geometry::segment
