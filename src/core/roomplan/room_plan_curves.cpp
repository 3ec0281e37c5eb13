/*
 * Bends, rounds, trims and extends walls of a plan draft, with curves stored as chains of short
 * straight rows. Arc and fillet work out a circle's centre, sample points along the curve, snap
 * them to the draft's step and splice the resulting rows into the wall list. Trim and extend
 * project a point onto the wall and reshape that one row in place. All four edits check their
 * input and throw before the list changes, and reset the detected state afterwards, because it
 * rests on the old walls. Splicing shifts rows, so whatever is needed from the old ones is read
 * first.
 */
#include "core/roomplan/room_plan_curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/common/text.h"
#include "core/roomplan/room_plan_errors.h"
#include "core/roomplan/room_plan_primitives.h"

namespace kalvoro::roomplan {
namespace {

constexpr double kFullTurn = 2.0 * std::numbers::pi;

// Positive when b lies counter-clockwise of a with y pointing up; the callers use the sign to
// choose the direction of an arc.
double cross(const PlanPoint& a, const PlanPoint& b) { return a.x * b.y - a.y * b.x; }

PlanPoint difference(const PlanPoint& a, const PlanPoint& b) { return {a.x - b.x, a.y - b.y}; }

double angle_of(const PlanPoint& vector) { return std::atan2(vector.y, vector.x); }

// Rounding down and adding one keeps a piece below kArcPieceDegrees even at an exact multiple:
// were the limit 10 degrees, a sweep of 90 would give 10 pieces of 9 degrees.
int arc_piece_count(double sweep_deg) {
  return std::max(kMinimumArcPieces, static_cast<int>(std::floor(sweep_deg / kArcPieceDegrees)) + 1);
}

// Replaces the row at index by the given rows (none removes it).
void replace_row(std::vector<RoomPlanSegment>& rows, int index, const std::vector<RoomPlanSegment>& replacement) {
  // Erasing and inserting invalidate references to rows at or after index, so callers copy what
  // they need beforehand.
  rows.erase(rows.begin() + index);
  rows.insert(rows.begin() + index, replacement.begin(), replacement.end());
}

// Names a wall by its list and index rather than by reference. row() looks it up anew on each
// call, so a candidate is good until its list is changed.
struct FilletCandidate {
  std::vector<RoomPlanSegment>* rows = nullptr;
  int index = 0;
  bool at_start = false;
  const RoomPlanSegment& row() const { return (*rows)[index]; }
  PlanPoint far_point() const {
    const auto [start, end] = _segment_endpoints(row());
    return at_start ? end : start;
  }
};

// Adds candidates in rising index order, which the fillet relies on when it replaces rows. A row
// with both ends at the node is added once, by its start.
void collect_fillet_candidates(std::vector<RoomPlanSegment>& rows, const PlanPoint& node, double tolerance,
                               std::vector<FilletCandidate>& candidates) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto [start, end] = _segment_endpoints(rows[i]);
    if (_points_match(start, node, tolerance)) {
      candidates.push_back({&rows, static_cast<int>(i), true});
    } else if (_points_match(end, node, tolerance)) {
      candidates.push_back({&rows, static_cast<int>(i), false});
    }
  }
}

// The wall cut back to its tangent point, keeping its direction: zero or one row.
std::vector<RoomPlanSegment> cut_to_tangent(const FilletCandidate& candidate, const PlanPoint& tangent,
                                            double step) {
  const RoomPlanSegment& row = candidate.row();
  const auto [start, end] = _segment_endpoints(row);
  std::vector<RoomPlanSegment> cut;
  // No row results when the tangent point and the far end snap to the same point.
  _append_polyline_as_segments(cut, row.segment_type,
                               candidate.at_start ? std::vector<PlanPoint>{tangent, end}
                                                  : std::vector<PlanPoint>{start, tangent},
                               step, _stored_wall_thickness(row.wall_thickness_mm), row.wall_justify);
  return cut;
}

// The row becomes pivot to end (keeping its end side) or start to pivot.
RoomPlanSegment& cut_row_at(RoomPlanDraft& draft, RoomPlanSegment& source, const PlanPoint& pivot, bool keep_end) {
  // The row is assigned in place and the list keeps its size, so the returned reference still
  // leads into the draft.
  const auto [start, end] = _segment_endpoints(source);
  source = keep_end ? _reshaped_segment_row(source, pivot, end) : _reshaped_segment_row(source, start, pivot);
  _reset_detected_state(draft);
  return source;
}

}  // namespace

// Gives the points of the arc with both ends included, one more than there are pieces. Equal start
// and end angles make a full turn.
std::vector<PlanPoint> _approximate_arc_points(const PlanPoint& centre, double radius, double start_angle,
                                               double end_angle, bool clockwise, int piece_count) {
  const int count = std::max(2, piece_count);
  // Angles from atan2 jump at 180 degrees, so the end is shifted by full turns until it lies on
  // the asked side of the start. Counter-clockwise from 170 to -170, the end becomes 190 and the
  // sweep 20 degrees.
  if (clockwise) {
    while (end_angle >= start_angle) end_angle -= kFullTurn;
  } else {
    while (end_angle <= start_angle) end_angle += kFullTurn;
  }
  const double step = (end_angle - start_angle) / count;
  std::vector<PlanPoint> points;
  points.reserve(count + 1);
  for (int i = 0; i <= count; ++i) {
    const double angle = start_angle + i * step;
    points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  return points;
}

// Joins neighbouring points by rows and returns how many were added. A shared point is rounded the
// same way for both of its rows, so the chain stays closed where a piece is dropped.
std::size_t _append_polyline_as_segments(std::vector<RoomPlanSegment>& target, const std::string& segment_type,
                                         const std::vector<PlanPoint>& points, double snap_step,
                                         double wall_thickness_mm, std::string_view wall_justify) {
  std::size_t appended = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const PlanPoint start = _round_point_to_step(points[i - 1], snap_step);
    const PlanPoint end = _round_point_to_step(points[i], snap_step);
    // Close points can snap together: with a step of 0.1, x values of 0, 0.03 and 0.12 become 0, 0
    // and 0.1, which makes one row.
    if (_segment_length(start, end) <= kZeroLength) continue;
    target.push_back(_make_segment_row(segment_type, start, end, _stored_wall_thickness(wall_thickness_mm),
                                       _normalize_wall_justify(wall_justify)));
    ++appended;
  }
  return appended;
}

// Replaces a straight wall by an arc through the same ends. The sign of the radius picks the side:
// a positive one puts the centre to the left of the direction from start to end, so the wall
// bulges to the right. Returns copies of the new rows.
std::vector<RoomPlanSegment> apply_arc_to_segment_in_draft(RoomPlanDraft& draft, std::string_view segment_type,
                                                           int segment_index, double radius_m) {
  _check_plan_value(radius_m, "Radius arc harus berupa angka dalam batas ±1.000.000 m.");
  std::vector<RoomPlanSegment>& rows = _segment_rows_for_type(draft, segment_type);
  const RoomPlanSegment& source = _checked_row(rows, segment_index, "Selected segment for arc is invalid.");
  const auto [start, end] = _segment_endpoints(source);
  const double chord = _segment_length(start, end);
  const double radius = std::abs(radius_m);
  if (chord <= kZeroLength) throw ValueError("Cannot arc a zero-length segment.");
  // No circle of a smaller radius reaches both ends, and exactly half the chord is refused too.
  // The negated comparison also turns away NaN.
  if (!(radius > chord / 2.0)) {
    throw ValueError("Arc radius harus lebih besar dari setengah panjang chord segment.");
  }
  const PlanPoint middle{(start.x + end.x) / 2.0, (start.y + end.y) / 2.0};
  const PlanPoint normal{-(end.y - start.y) / chord, (end.x - start.x) / chord};
  // Distance from the chord's middle to the centre: for a chord of 4 and a radius of 2.5 it is
  // sqrt(6.25 - 4) = 1.5.
  const double rise = std::sqrt(std::max(0.0, radius * radius - (chord / 2.0) * (chord / 2.0)));
  const double side = radius_m >= 0.0 ? 1.0 : -1.0;
  const PlanPoint centre{middle.x + side * normal.x * rise, middle.y + side * normal.y * rise};
  const PlanPoint to_start = difference(start, centre);
  const PlanPoint to_end = difference(end, centre);
  // The same wall gives 2 * asin(0.8), about 106 degrees. The cap at 1 keeps asin defined if
  // rounding pushes the quotient over.
  const double central_angle = 2.0 * std::asin(std::min(1.0, chord / (2.0 * radius)));
  // The sign of the cross product selects the shorter way round. From (0, 0) to (4, 0) with centre
  // (2, 1.5) it is 6, so the arc runs counter-clockwise through (2, -1).
  const std::vector<PlanPoint> points =
      _approximate_arc_points(centre, radius, angle_of(to_start), angle_of(to_end), cross(to_start, to_end) < 0.0,
                              arc_piece_count(central_angle * 180.0 / std::numbers::pi));
  // Built before the splice, because source refers to the row that replace_row erases.
  std::vector<RoomPlanSegment> arc_rows;
  _append_polyline_as_segments(arc_rows, source.segment_type, points, _snap_step_m(draft),
                               _stored_wall_thickness(source.wall_thickness_mm), source.wall_justify);
  replace_row(rows, segment_index, arc_rows);
  _reset_detected_state(draft);
  return arc_rows;
}

// Rounds the corner where two walls meet: both are cut back to their tangent points and an arc is
// put between them. The sign of the radius is ignored. With a blank type both lists are searched,
// yet the two walls found must belong to the same one.
std::vector<RoomPlanSegment> apply_fillet_to_node_in_draft(RoomPlanDraft& draft, const PlanPoint& node_point,
                                                           double radius_m, std::string_view segment_type) {
  _check_plan_point(node_point, "Titik node fillet harus berupa koordinat dalam batas ±1.000.000 m.");
  _check_plan_value(radius_m, "Radius fillet harus berupa angka dalam batas ±1.000.000 m.");
  const double tolerance = _tolerance_m(draft);
  const double step = _snap_step_m(draft);
  const double radius = std::abs(radius_m);
  if (!(radius > tolerance)) throw ValueError("Fillet radius harus lebih besar dari nol.");

  std::vector<FilletCandidate> candidates;
  if (trim_view(segment_type).empty()) {
    collect_fillet_candidates(draft.outer_segments, node_point, tolerance, candidates);
    collect_fillet_candidates(draft.partition_segments, node_point, tolerance, candidates);
  } else {
    collect_fillet_candidates(_segment_rows_for_type(draft, segment_type), node_point, tolerance, candidates);
  }
  // A third wall at the node would make the choice of corner ambiguous, and a single wall has no
  // corner.
  if (candidates.size() != 2) {
    throw ValueError("Fillet membutuhkan tepat 2 segment lurus yang bertemu pada node terpilih.");
  }
  const FilletCandidate& first = candidates[0];
  const FilletCandidate& second = candidates[1];
  if (first.rows != second.rows) {
    throw ValueError("Fillet sementara hanya mendukung 2 segment dengan tipe yang sama.");
  }
  const PlanPoint corner = node_point;
  const PlanPoint far0 = first.far_point();
  const PlanPoint far1 = second.far_point();
  // Also keeps the divisions by reach0 and reach1 below away from zero.
  if (_points_match(far0, corner, tolerance) || _points_match(far1, corner, tolerance)) {
    throw ValueError("Fillet tidak bisa diterapkan pada segment nol panjang.");
  }
  const double reach0 = _distance(corner, far0);
  const double reach1 = _distance(corner, far1);
  const PlanPoint u0{(far0.x - corner.x) / reach0, (far0.y - corner.y) / reach0};
  const PlanPoint u1{(far1.x - corner.x) / reach1, (far1.y - corner.y) / reach1};
  // Rounding can push the dot product of two unit vectors just past 1, where acos would give NaN.
  const double corner_angle = std::acos(std::clamp(u0.x * u1.x + u0.y * u1.y, -1.0, 1.0));
  // At an angle near 0 the tangent below nears zero, and near 180 degrees the two directions
  // cancel and leave no bisector; both would end up as divisors.
  if (corner_angle <= kFilletAngleMargin || std::abs(corner_angle - std::numbers::pi) <= kFilletAngleMargin) {
    throw ValueError("Fillet membutuhkan sudut nyata di antara 2 segment.");
  }
  // How far from the corner the arc touches the walls: a radius of 0.5 gives 0.5 at 90 degrees and
  // about 0.87 at 60 degrees, so sharper corners use up more wall.
  const double tangent_distance = radius / std::tan(corner_angle / 2.0);
  if (!(tangent_distance < std::min(reach0, reach1))) {
    throw ValueError("Radius fillet terlalu besar untuk panjang segment yang tersedia.");
  }

  const PlanPoint tangent0{corner.x + u0.x * tangent_distance, corner.y + u0.y * tangent_distance};
  const PlanPoint tangent1{corner.x + u1.x * tangent_distance, corner.y + u1.y * tangent_distance};
  const double bisector_length = std::hypot(u0.x + u1.x, u0.y + u1.y);
  const PlanPoint bisector{(u0.x + u1.x) / bisector_length, (u0.y + u1.y) / bisector_length};
  // The centre lies on the bisector, farther out than the radius: for 0.5 at a right angle it is
  // about 0.71 from the corner.
  const double centre_distance = radius / std::sin(corner_angle / 2.0);
  const PlanPoint centre{corner.x + bisector.x * centre_distance, corner.y + bisector.y * centre_distance};
  const PlanPoint to_start = difference(tangent0, centre);
  const PlanPoint to_end = difference(tangent1, centre);
  // The arc turns by 180 degrees less the corner's angle, so a 60 degree corner needs a sweep of
  // 120.
  const std::vector<PlanPoint> points = _approximate_arc_points(
      centre, radius, angle_of(to_start), angle_of(to_end), cross(to_start, to_end) < 0.0,
      arc_piece_count(180.0 - corner_angle * 180.0 / std::numbers::pi));

  std::vector<RoomPlanSegment>& rows = *first.rows;
  // The arc's type follows from the list that holds the walls, not from the type stored in them.
  const std::string list_type = &rows == &draft.partition_segments ? "partition" : "outer";
  // Walls of 100 and 150 mm get an arc of 125 mm; the justification is the first wall's.
  const double mean_thickness = (_stored_wall_thickness(first.row().wall_thickness_mm) +
                                 _stored_wall_thickness(second.row().wall_thickness_mm)) /
                                2.0;
  std::vector<RoomPlanSegment> arc_rows;
  _append_polyline_as_segments(arc_rows, list_type, points, step, mean_thickness, first.row().wall_justify);
  // Both cuts are made before the list changes, since the candidates read their rows by index.
  const std::vector<RoomPlanSegment> cut0 = cut_to_tangent(first, tangent0, step);
  const std::vector<RoomPlanSegment> cut1 = cut_to_tangent(second, tangent1, step);
  const int lower = first.index;
  // The higher index goes first, so that a cut which yields no row cannot shift the lower one.
  replace_row(rows, second.index, cut1);
  replace_row(rows, lower, cut0);
  // The arc goes right behind the first wall's cut, or into its place when none is left. For walls
  // at 2 and 5, the cut stays at 2 and the arc begins at 3.
  rows.insert(rows.begin() + lower + static_cast<int>(cut0.size()), arc_rows.begin(), arc_rows.end());
  _reset_detected_state(draft);
  return arc_rows;
}

// Shortens a wall at the point's foot on it. On a wall from 0 to 4 m, a point at 1 is nearer the
// start, so the part from 1 to 4 remains.
RoomPlanSegment& trim_segment_to_point_in_draft(RoomPlanDraft& draft, std::string_view segment_type,
                                                int segment_index, const PlanPoint& trim_point) {
  _check_plan_point(trim_point, "Titik trim harus berupa koordinat dalam batas ±1.000.000 m.");
  RoomPlanSegment& source = _checked_row(_segment_rows_for_type(draft, segment_type), segment_index,
                                         "Selected segment for trim is invalid.");
  const double tolerance = _tolerance_m(draft);
  const auto [start, end] = _segment_endpoints(source);
  const PointProjection projection = _project_point_to_segment(trim_point, start, end);
  // The tolerance in metres doubles as a bare fraction of the length, as for a split.
  if (projection.t <= tolerance || projection.t >= 1.0 - tolerance) {
    throw ValueError("Trim point harus berada di dalam segment, bukan di endpoint.");
  }
  // The foot is used rather than the point itself, so a point beside the wall does not turn it;
  // only the snapping can move the cut off the line.
  const PlanPoint pivot = _round_point_to_step(projection.foot, _snap_step_m(draft));
  // The part toward the nearer end goes; a tie drops the start's side.
  return cut_row_at(draft, source, pivot, _distance(trim_point, start) <= _distance(trim_point, end));
}

// Lengthens a wall to the foot of the point on its endless line, where t may fall below 0 or
// exceed 1. On a wall from 0 to 4 m, a target at 6 has t = 1.5 and moves the end.
RoomPlanSegment& extend_segment_to_point_in_draft(RoomPlanDraft& draft, std::string_view segment_type,
                                                  int segment_index, const PlanPoint& extend_point) {
  _check_plan_point(extend_point, "Titik extend harus berupa koordinat dalam batas ±1.000.000 m.");
  RoomPlanSegment& source = _checked_row(_segment_rows_for_type(draft, segment_type), segment_index,
                                         "Selected segment for extend is invalid.");
  const double tolerance = _tolerance_m(draft);
  const auto [start, end] = _segment_endpoints(source);
  const PointProjection projection = _project_point_to_line(extend_point, start, end);
  // A target within the wall's length would shorten it, so it is refused.
  if (projection.t >= -tolerance && projection.t <= 1.0 + tolerance) {
    throw ValueError("Extend membutuhkan target di luar panjang segment saat ini.");
  }
  const PlanPoint pivot = _round_point_to_step(projection.foot, _snap_step_m(draft));
  // Before the start, as with a target at -1 m and t = -0.25, the end is kept and the start moves;
  // otherwise the start is kept.
  return cut_row_at(draft, source, pivot, projection.t < 0.0);
}

}  // namespace kalvoro::roomplan
