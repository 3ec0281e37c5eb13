#pragma once
// Arcs, fillets, trim and extend on the walls of a room plan. The plan holds straight
// rows only, so a curve is stored as a run of short rows whose ends lie on the snap grid.
// Every check runs before any change; success parks the detected rooms in the memory.
#include <string>
#include <string_view>
#include <vector>

#include "core/roomplan/room_plan_draft.h"

namespace kalvoro::roomplan {

// An arc takes max(4, floor(sweep in degrees / 12) + 1) pieces.
inline constexpr double kArcPieceDegrees = 12.0;
inline constexpr int kMinimumArcPieces = 4;
// Corner angles this close to 0 or to pi (radians) have no fillet.
inline constexpr double kFilletAngleMargin = 1e-4;

// Piece count + 1 points from the start angle to the end angle (radians), the end moved
// by whole turns so that it lies past the start in the running direction; at least two
// pieces.
std::vector<PlanPoint> _approximate_arc_points(const PlanPoint& centre, double radius, double start_angle,
                                               double end_angle, bool clockwise, int piece_count);

// One row per consecutive pair of points, both rounded to the snap step; pairs that round
// to zero length are skipped. Returns the number of rows appended.
std::size_t _append_polyline_as_segments(std::vector<RoomPlanSegment>& target, const std::string& segment_type,
                                         const std::vector<PlanPoint>& points, double snap_step,
                                         double wall_thickness_mm = kDefaultWallThicknessMm,
                                         std::string_view wall_justify = "as");

// A positive radius puts the centre to the left of the drawn direction, so the wall bows
// out to its right. Returns the rows that replaced the wall, from its start to its end.
std::vector<RoomPlanSegment> apply_arc_to_segment_in_draft(RoomPlanDraft& draft, std::string_view segment_type,
                                                           int segment_index, double radius_m);

// Rounds the corner of the two walls of one type that end at the node. An empty type
// looks through both lists. Returns the arc's rows.
std::vector<RoomPlanSegment> apply_fillet_to_node_in_draft(RoomPlanDraft& draft, const PlanPoint& node_point,
                                                           double radius_m, std::string_view segment_type = "");

// Cuts the wall back to the rounded projection of the point, dropping the part on the
// side of the nearer end (the start when both are equally far).
RoomPlanSegment& trim_segment_to_point_in_draft(RoomPlanDraft& draft, std::string_view segment_type,
                                                int segment_index, const PlanPoint& trim_point);

// Lengthens the wall along its own line to the rounded foot of the target beyond an end.
RoomPlanSegment& extend_segment_to_point_in_draft(RoomPlanDraft& draft, std::string_view segment_type,
                                                  int segment_index, const PlanPoint& extend_point);

}  // namespace kalvoro::roomplan
