#pragma once
// Drawing and editing the walls of a room plan. Each operation checks everything before
// it changes the draft; on success it parks the detected rooms in the room memory and
// clears them. Wall edits never touch doors or voids. Single rows come back as the stored
// row itself; removed rows and pairs as copies.
#include <optional>
#include <string_view>
#include <utility>

#include "core/roomplan/room_plan_draft.h"

namespace kalvoro::roomplan {

// Without a start point the wall continues its list's last row; a first partition starts
// at the first outer wall's start; else (0, 0). Both ends are rounded to the snap step.
RoomPlanSegment& add_segment_to_draft(RoomPlanDraft& draft, std::string_view segment_type,
                                      std::string_view direction, double length_m, double angle_deg = 0.0,
                                      std::optional<PlanPoint> start_point = std::nullopt,
                                      double wall_thickness_mm = kDefaultWallThicknessMm,
                                      std::string_view wall_justify = "as");

// A positive offset moves the copy to the left of the drawn direction. The copy is
// appended to the result type's list.
RoomPlanSegment& offset_segment_in_draft(RoomPlanDraft& draft, std::string_view segment_type, int segment_index,
                                         double offset_m, std::string_view result_segment_type = "partition");

// Splits at the projection of the point (the midpoint when absent), rounded to the snap
// step; the two halves replace the row at its index.
std::pair<RoomPlanSegment, RoomPlanSegment> split_segment_in_draft(
    RoomPlanDraft& draft, std::string_view segment_type, int segment_index,
    std::optional<PlanPoint> split_point = std::nullopt);

RoomPlanSegment merge_partition_segment_in_draft(RoomPlanDraft& draft, int segment_index);
RoomPlanSegment delete_segment_from_draft(RoomPlanDraft& draft, std::string_view segment_type, int segment_index);
RoomPlanSegment& update_segment_wall_thickness_in_draft(RoomPlanDraft& draft, std::string_view segment_type,
                                                        int segment_index, double wall_thickness_mm);
RoomPlanSegment& update_segment_wall_justify_in_draft(RoomPlanDraft& draft, std::string_view segment_type,
                                                      int segment_index, std::string_view wall_justify);

}  // namespace kalvoro::roomplan
