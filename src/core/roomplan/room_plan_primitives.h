#pragma once
// Conventions every room plan operation shares: the snap step and tolerance taken from
// the draft at each call, rounding to the snap step, the plane primitives, the choice of
// wall list by type, the row index check and the reset of detected rooms.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/roomplan/room_plan_draft.h"

namespace kalvoro::roomplan {

// A length (or coordinate difference) at or below this counts as zero.
inline constexpr double kZeroLength = 1e-9;
// A squared length at or below this counts as zero (projections onto a wall).
inline constexpr double kZeroSquaredLength = 1e-12;

// max(0.001, snap_mm / 1000) m, snap_mm 0 standing for 50.
double _snap_step_m(const RoomPlanDraft& draft);
// max(0.001, tolerance_mm / 1000) m, tolerance_mm 0 standing for 10.
double _tolerance_m(const RoomPlanDraft& draft);

// The nearest whole multiple of the step, an exact half of the double quotient going to
// the even multiple; no decimal rounding after. A step of 1e-9 or less keeps the value.
double _round_to_step(double value, double step);
PlanPoint _round_point_to_step(const PlanPoint& point, double step);

double _distance(const PlanPoint& a, const PlanPoint& b);
// Within max(1e-9, tolerance).
bool _points_match(const PlanPoint& a, const PlanPoint& b, double tolerance);
double _segment_length(const PlanPoint& start, const PlanPoint& end);
// atan2 direction in degrees (-180..180); 0 when both differences are within 1e-9.
double _segment_angle_deg(const PlanPoint& start, const PlanPoint& end);
// "right", "left", "up", "down" (trimmed, any case, empty meaning "right"); any other
// text gives the unit vector of the angle in degrees.
PlanPoint _segment_vector(std::string_view direction, double angle_deg);

std::vector<RoomPlanSegment>& _segment_rows_for_type(RoomPlanDraft& draft, std::string_view segment_type);
const std::vector<RoomPlanSegment>& _segment_rows_for_type(const RoomPlanDraft& draft,
                                                           std::string_view segment_type);
bool _is_partition_type(std::string_view segment_type);
std::string _segment_type_label(std::string_view segment_type);
std::string _normalize_wall_justify(std::string_view value);
std::pair<PlanPoint, PlanPoint> _segment_endpoints(const RoomPlanSegment& row);
std::vector<RoomPlanSegment> _all_wall_segments(const RoomPlanDraft& draft);

struct PointProjection {
  PlanPoint foot;
  double t = 0.0;
};
// t clamped to 0..1; a wall whose squared length is at most 1e-12 gives (start, 0).
PointProjection _project_point_to_segment(const PlanPoint& point, const PlanPoint& start, const PlanPoint& end);
// As above with t not clamped.
PointProjection _project_point_to_line(const PlanPoint& point, const PlanPoint& start, const PlanPoint& end);

// Parks the rooms (when there are any) in the room memory, then empties the rooms and
// the issues. Every successful edit but adding a door ends with it.
void _reset_detected_state(RoomPlanDraft& draft);

// Every length, coordinate, offset and radius an edit takes or makes lies within this of
// zero, in metres: a value past it, or one that is not finite, would be stored as a
// number the plan's document cannot hold (an infinite one is saved as null and reopened
// as 0, moving the wall).
inline constexpr double kPlanValueLimitM = 1e6;
// Wall thicknesses within the same bound, in millimetres.
inline constexpr double kWallThicknessLimitMm = 1e9;
// Refuses with a ValueError carrying the message a value that is not finite or lies
// beyond the limit either way.
void _check_plan_value(double value, const char* message, double limit = kPlanValueLimitM);
void _check_plan_point(const PlanPoint& point, const char* message);

// Refuses an index outside 0..size-1 with an IndexError carrying the message; a negative
// index never counts from the end.
void _check_row_index(std::size_t size, int index, const char* message);
template <typename Rows>
auto& _checked_row(Rows& rows, int index, const char* message) {
  _check_row_index(rows.size(), index, message);
  return rows[static_cast<std::size_t>(index)];
}

// A row from its end points: length and angle recomputed, radius 0.
RoomPlanSegment _make_segment_row(std::string segment_type, const PlanPoint& start, const PlanPoint& end,
                                  double wall_thickness_mm, std::string wall_justify);
// A copy of the source with new end points, keeping its type and radius; thickness 0
// gives 150 and the justification is normalised.
RoomPlanSegment _reshaped_segment_row(const RoomPlanSegment& source, const PlanPoint& start, const PlanPoint& end);
// A stored thickness of 0 stands for 150 mm.
double _stored_wall_thickness(double wall_thickness_mm);

}  // namespace kalvoro::roomplan
