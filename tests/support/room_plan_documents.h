#pragma once
// Small room plan documents the planner form tests restore: straight walls as the draft
// document stores them, and a 6 x 4 m plan that a partition at x = 3 splits into two rooms.
#include "core/common/json.h"
#include "core/roomplan/room_plan_primitives.h"

namespace kalvoro::test {

inline Json room_plan_wall(const char* type, double sx, double sy, double ex, double ey) {
  const roomplan::RoomPlanSegment row = roomplan::_make_segment_row(type, {sx, sy}, {ex, ey}, 150.0, "as");
  return Json{{"segment_type", row.segment_type}, {"start_x", sx},     {"start_y", sy},
              {"end_x", ex},                      {"end_y", ey},       {"length_m", row.length_m},
              {"angle_deg", row.angle_deg},       {"wall_thickness_mm", 150.0}};
}

inline Json two_room_plan() {
  return Json{{"outer_segments",
               Json::array({room_plan_wall("outer", 0, 0, 6, 0), room_plan_wall("outer", 6, 0, 6, 4),
                            room_plan_wall("outer", 6, 4, 0, 4), room_plan_wall("outer", 0, 4, 0, 0)})},
              {"partition_segments", Json::array({room_plan_wall("partition", 3, 0, 3, 4)})}};
}

}  // namespace kalvoro::test
