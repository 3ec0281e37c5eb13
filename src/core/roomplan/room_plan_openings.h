#pragma once
// Doors on walls and rectangular voids in the floor of a room plan. The add operations
// run no conflict test of their own: the planner tests a placement first. Void centres
// are rounded to the snap step; void sizes, door centres and door widths are not.
#include <optional>
#include <string_view>
#include <utility>

#include "core/roomplan/room_plan_draft.h"

namespace kalvoro::roomplan {

// Negative sizes are stored as 0; nothing is refused.
RoomPlanVoid& add_void_to_draft(RoomPlanDraft& draft, const PlanPoint& center_point, double width_m,
                                double length_m);
RoomPlanVoid& update_void_size_in_draft(RoomPlanDraft& draft, int void_index, double width_m, double length_m);
RoomPlanVoid& update_void_center_in_draft(RoomPlanDraft& draft, int void_index, const PlanPoint& center_point);
RoomPlanVoid delete_void_from_draft(RoomPlanDraft& draft, int void_index);

// True when the rectangle overlaps an existing void (other than the ignored one) by more
// than max(0.01, tolerance²) m²; rectangles that only touch do not conflict.
bool void_conflicts_in_draft(const RoomPlanDraft& draft, const PlanPoint& center_point, double width_m,
                             double length_m, std::optional<int> ignore_void_index = std::nullopt);

// The door entry a placement would store, plus half_span_t; the door is held wholly on
// the host wall. Without a centre point the door goes to the wall's midpoint.
RoomPlanDoorRow preview_door_placement_in_draft(const RoomPlanDraft& draft, std::string_view segment_type,
                                                int segment_index, double width_m,
                                                std::optional<PlanPoint> center_point = std::nullopt);

struct DoorConflict {
  bool conflicts = false;
  RoomPlanDoorRow preview;
};
// Doors on the same host conflict when their centres are closer than the sum of their
// half widths, or than the tolerance. The ignored index is a position in openings.
DoorConflict door_conflicts_in_draft(const RoomPlanDraft& draft, std::string_view segment_type, int segment_index,
                                     double width_m, std::optional<PlanPoint> center_point = std::nullopt,
                                     std::optional<int> ignore_opening_index = std::nullopt);

// Stores the preview without half_span_t. Leaves the detected rooms and issues in place.
RoomPlanDoorRow& add_door_to_draft(RoomPlanDraft& draft, std::string_view segment_type, int segment_index,
                                   double width_m, std::optional<PlanPoint> center_point = std::nullopt);

// door_index counts door entries only; entries of other kinds keep their places.
RoomPlanDoorRow delete_door_from_draft(RoomPlanDraft& draft, int door_index);

}  // namespace kalvoro::roomplan
