/*
 * Supplies the arithmetic and the list rules that room plan edits share: draft settings in
 * millimetres become metres, points are rounded, compared and projected, and wall rows are built
 * or reshaped. Both projections run through one helper and differ in clamping alone, and both row
 * builders end in _make_segment_row, so length and angle come from the end points. Wherever a wall
 * list is chosen, the type text goes through _is_partition_type, which makes an unknown name mean
 * the outer list. The checks throw before anything is changed, and _reset_detected_state is the
 * one function here that alters the draft it is given.
 */
#include "core/roomplan/room_plan_primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/common/text.h"
#include "core/roomplan/room_plan_errors.h"

namespace kalvoro::roomplan {
namespace {

// Floor of one millimetre for both settings, so that even a negative setting gives a positive step
// to divide by.
constexpr double kMinimumStepM = 0.001;

// Zero selects the default before the floor applies: with a default of 50, a setting of 0 gives
// 0.05 m, 25 gives 0.025 m and -5 gives 0.001 m.
double setting_m(int setting_mm, int default_mm) {
  const int millimetres = setting_mm == 0 ? default_mm : setting_mm;
  return std::max(kMinimumStepM, millimetres / 1000.0);
}

// t is the dot product of the point's offset with the wall's direction, divided by the squared
// length, so 0 is the start and 1 the end. For a wall from (0,0) to (4,0) and the point (6,3), 24
// / 16 gives t 1.5 and the foot (6,0); clamped, t is 1 and the foot is (4,0).
PointProjection project(const PlanPoint& point, const PlanPoint& start, const PlanPoint& end, bool clamp) {
  const double dx = end.x - start.x;
  const double dy = end.y - start.y;
  const double squared = dx * dx + dy * dy;
  if (squared <= kZeroSquaredLength) return {start, 0.0};
  double t = ((point.x - start.x) * dx + (point.y - start.y) * dy) / squared;
  if (clamp) t = std::clamp(t, 0.0, 1.0);
  return {{start.x + t * dx, start.y + t * dy}, t};
}

}  // namespace

double _snap_step_m(const RoomPlanDraft& draft) { return setting_m(draft.snap_mm, kDefaultSnapMm); }

double _tolerance_m(const RoomPlanDraft& draft) { return setting_m(draft.tolerance_mm, kDefaultToleranceMm); }

// With a step of 0.05, 1.23 gives a quotient of about 24.6, which rounds to 25 and returns 1.25.
double _round_to_step(double value, double step) {
  if (step <= kZeroLength) return value;
  // Adding 0.0 turns a rounded -0.0 into 0.0, so documents never show "-0.0".
  return std::nearbyint(value / step) * step + 0.0;
}

PlanPoint _round_point_to_step(const PlanPoint& point, double step) {
  return {_round_to_step(point.x, step), _round_to_step(point.y, step)};
}

double _distance(const PlanPoint& a, const PlanPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The floor lets points that differ by mere rounding noise match even when the tolerance is zero.
bool _points_match(const PlanPoint& a, const PlanPoint& b, double tolerance) {
  return _distance(a, b) <= std::max(kZeroLength, tolerance);
}

double _segment_length(const PlanPoint& start, const PlanPoint& end) { return _distance(start, end); }

double _segment_angle_deg(const PlanPoint& start, const PlanPoint& end) {
  const double dx = end.x - start.x;
  const double dy = end.y - start.y;
  // Differences this small are noise, and atan2 would turn them into an arbitrary direction.
  if (std::abs(dx) <= kZeroLength && std::abs(dy) <= kZeroLength) return 0.0;
  return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}

// The four names return exact axis vectors, without the tiny residue that cos and sin leave at 90
// degrees; y grows upwards.
PlanPoint _segment_vector(std::string_view direction, double angle_deg) {
  const std::string key = ascii_lower(trim_view(direction));
  if (key.empty() || key == "right") return {1.0, 0.0};
  if (key == "left") return {-1.0, 0.0};
  if (key == "up") return {0.0, 1.0};
  if (key == "down") return {0.0, -1.0};
  const double radians = angle_deg * std::numbers::pi / 180.0;
  return {std::cos(radians), std::sin(radians)};
}

bool _is_partition_type(std::string_view segment_type) {
  // Walls and doors hold one of the plain names almost always: those are answered first.
  if (segment_type == "partition") return true;
  if (segment_type == "outer") return false;
  return iequals_ascii(trim_view(segment_type), "partition");
}

std::vector<RoomPlanSegment>& _segment_rows_for_type(RoomPlanDraft& draft, std::string_view segment_type) {
  return _is_partition_type(segment_type) ? draft.partition_segments : draft.outer_segments;
}

const std::vector<RoomPlanSegment>& _segment_rows_for_type(const RoomPlanDraft& draft,
                                                           std::string_view segment_type) {
  return _is_partition_type(segment_type) ? draft.partition_segments : draft.outer_segments;
}

std::string _segment_type_label(std::string_view segment_type) {
  return _is_partition_type(segment_type) ? "partition" : "outer";
}

// The result is one of four spellings. Empty or unknown text becomes "as", and "center" is folded
// into "centre", so later comparisons need just one form.
std::string _normalize_wall_justify(std::string_view value) {
  // Stored and split walls already hold one of the plain names.
  if (value == "as" || value == "left" || value == "right" || value == "centre") return std::string(value);
  const std::string key = ascii_lower(trim_view(value));
  if (key == "center") return "centre";
  if (key == "as" || key == "left" || key == "right" || key == "centre") return key;
  return "as";
}

std::pair<PlanPoint, PlanPoint> _segment_endpoints(const RoomPlanSegment& row) {
  return {{row.start_x, row.start_y}, {row.end_x, row.end_y}};
}

// Copies the rows, outer walls first: position i at or past the outer count is partition i minus
// that count. Changes to the copy do not reach the draft.
std::vector<RoomPlanSegment> _all_wall_segments(const RoomPlanDraft& draft) {
  std::vector<RoomPlanSegment> rows = draft.outer_segments;
  rows.insert(rows.end(), draft.partition_segments.begin(), draft.partition_segments.end());
  return rows;
}

PointProjection _project_point_to_segment(const PlanPoint& point, const PlanPoint& start, const PlanPoint& end) {
  return project(point, start, end, true);
}

PointProjection _project_point_to_line(const PlanPoint& point, const PlanPoint& start, const PlanPoint& end) {
  return project(point, start, end, false);
}

void _reset_detected_state(RoomPlanDraft& draft) {
  // With no rooms the earlier memory stays, so a second reset in a row does not wipe what the
  // first one parked.
  if (!draft.rooms.empty()) {
    std::vector<RoomPlanRoom> memory;
    memory.reserve(draft.rooms.size());
    for (const RoomPlanRoom& room : draft.rooms) memory.push_back(_clone_room_row(room));
    // The memory is replaced, not added to, so it holds the latest set of rooms alone.
    draft.room_memory = std::move(memory);
  }
  draft.rooms.clear();
  draft.validation_issues.clear();
}

void _check_plan_value(double value, const char* message, double limit) {
  // Written as a negated comparison because NaN compares false with everything; testing for
  // greater than the limit would let it pass.
  if (!(std::abs(value) <= limit)) throw ValueError(message);
}

void _check_plan_point(const PlanPoint& point, const char* message) {
  _check_plan_value(point.x, message);
  _check_plan_value(point.y, message);
}

void _check_row_index(std::size_t size, int index, const char* message) {
  // The sign is tested first, so the cast is applied to non-negative indexes alone.
  if (index < 0 || static_cast<std::size_t>(index) >= size) throw IndexError(message);
}

double _stored_wall_thickness(double wall_thickness_mm) {
  return wall_thickness_mm == 0.0 ? kDefaultWallThicknessMm : wall_thickness_mm;
}

RoomPlanSegment _make_segment_row(std::string segment_type, const PlanPoint& start, const PlanPoint& end,
                                  double wall_thickness_mm, std::string wall_justify) {
  RoomPlanSegment row;
  row.segment_type = std::move(segment_type);
  row.start_x = start.x;
  row.start_y = start.y;
  row.end_x = end.x;
  row.end_y = end.y;
  row.length_m = _segment_length(start, end);
  row.angle_deg = _segment_angle_deg(start, end);
  row.radius_m = 0.0;
  row.wall_thickness_mm = wall_thickness_mm;
  row.wall_justify = std::move(wall_justify);
  return row;
}

RoomPlanSegment _reshaped_segment_row(const RoomPlanSegment& source, const PlanPoint& start, const PlanPoint& end) {
  RoomPlanSegment row = _make_segment_row(source.segment_type, start, end,
                                          _stored_wall_thickness(source.wall_thickness_mm),
                                          _normalize_wall_justify(source.wall_justify));
  // _make_segment_row sets the radius to 0, so the source's radius has to be put back after the
  // call.
  row.radius_m = source.radius_m;
  return row;
}

}  // namespace kalvoro::roomplan
