// Room detection's measures on small plans, one table row each: the rooms' areas, voids,
// perimeters and skirting in row order, and the rooms each door links.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "core/roomplan/room_plan_detection.h"
#include "core/roomplan/room_plan_openings.h"
#include "core/roomplan/room_plan_validation.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

using test::draw_loop;
using test::draw_wall;
using test::rectangle;

struct RoomFigures {
  double gross_m2;
  double void_m2;
  double perimeter_m;
  double skirting_m;
};

struct PlanCase {
  const char* name;
  std::function<RoomPlanDraft()> plan;
  std::vector<RoomFigures> rooms;               // in the rooms' row order
  std::vector<std::vector<std::size_t>> doors;  // per door, its rooms' places in that order
};

// A room of 12 x 12 m with a loop of 8 m walls inside it, off centre so that the outer
// room comes first, and a door in the loop's bottom wall.
RoomPlanDraft room_in_a_room_8m() {
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 12, 12));
  draw_loop(draft, "partition", rectangle(2, 3, 8, 8));
  add_door_to_draft(draft, "partition", 0, 0.9, PlanPoint{6, 3});
  return draft;
}

// The same with a 3.3 m loop of 100 mm walls at a 20 mm tolerance.
RoomPlanDraft room_in_a_room_3m() {
  RoomPlanDraft draft;
  draft.tolerance_mm = 20;
  draw_loop(draft, "outer", rectangle(0, 0, 6, 6));
  draw_loop(draft, "partition", rectangle(1, 1.5, 3.3, 3.3), 100);
  add_door_to_draft(draft, "partition", 0, 0.8, PlanPoint{2.65, 1.5});
  return draft;
}

// Two rooms of 3.85 x 7.85 m beside a partition at x = 4, with a void on the partition's
// line and one just inside the right room, both within the left room's boundary band.
RoomPlanDraft voids_beside_a_partition() {
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 8, 8));
  draw_wall(draft, "partition", {4, 0}, {4, 8});
  add_void_to_draft(draft, {4.0, 3.0}, 0.6, 0.6);
  add_void_to_draft(draft, {4.1, 5.0}, 0.2, 0.2);
  return draft;
}

// Two rooms of 1.85 x 2.85 m with a door between them and one in the left room's
// outer wall.
RoomPlanDraft two_rooms_with_doors() {
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 4, 3));
  draw_wall(draft, "partition", {2, 0}, {2, 3});
  add_door_to_draft(draft, "partition", 0, 0.9, PlanPoint{2, 1.5});
  add_door_to_draft(draft, "outer", 0, 0.8, PlanPoint{1, 0});
  return draft;
}

const PlanCase kCases[] = {
    // The outer room runs along the loop's outer faces too (8.15 m a side) and loses the
    // door's width on both rooms.
    {"door in an 8 m loop wall of 150 mm",
     room_in_a_room_8m,
     {{11.85 * 11.85 - 8.15 * 8.15, 0.0, 4 * 11.85 + 4 * 8.15, 4 * 11.85 + 4 * 8.15 - 0.9},
      {7.85 * 7.85, 0.0, 4 * 7.85, 4 * 7.85 - 0.9}},
     {{1, 0}}},
    {"door in a 3.3 m loop wall of 100 mm at 20 mm",
     room_in_a_room_3m,
     {{5.85 * 5.85 - 3.4 * 3.4, 0.0, 4 * 5.85 + 4 * 3.4, 4 * 5.85 + 4 * 3.4 - 0.8},
      {3.2 * 3.2, 0.0, 4 * 3.2, 4 * 3.2 - 0.8}},
     {{1, 0}}},
    // The void on the line goes to the first room of the row, the other to the room that
    // holds its centre.
    {"voids beside a partition",
     voids_beside_a_partition,
     {{3.85 * 7.85, 0.36, 2 * (3.85 + 7.85), 2 * (3.85 + 7.85)},
      {3.85 * 7.85, 0.04, 2 * (3.85 + 7.85), 2 * (3.85 + 7.85)}},
     {}},
    {"doors between rooms and in an outer wall",
     two_rooms_with_doors,
     {{1.85 * 2.85, 0.0, 9.4, 9.4 - 0.9 - 0.8}, {1.85 * 2.85, 0.0, 9.4, 9.4 - 0.9}},
     {{0, 1}, {0}}},
};

TEST(RoomPlanDetectionMeasures, TablePlans) {
  for (const PlanCase& c : kCases) {
    SCOPED_TRACE(c.name);
    RoomPlanDraft draft = c.plan();
    detect_rooms_in_draft(draft);
    ASSERT_EQ(draft.rooms.size(), c.rooms.size());
    double gross = 0.0;
    double voids = 0.0;
    double skirting = 0.0;
    for (std::size_t i = 0; i < c.rooms.size(); ++i) {
      const RoomPlanRoom& room = draft.rooms[i];
      const RoomFigures& expected = c.rooms[i];
      EXPECT_NEAR(room.gross_area_m2, expected.gross_m2, 1e-9) << "room " << i;
      EXPECT_NEAR(room.void_area_m2, expected.void_m2, 1e-9) << "room " << i;
      EXPECT_NEAR(room.net_area_m2, expected.gross_m2 - expected.void_m2, 1e-9) << "room " << i;
      EXPECT_NEAR(room.perimeter_m, expected.perimeter_m, 1e-9) << "room " << i;
      EXPECT_NEAR(room.skirting_m, expected.skirting_m, 1e-9) << "room " << i;
      gross += room.gross_area_m2;
      voids += room.void_area_m2;
      skirting += expected.skirting_m;
    }
    // Each void is taken off once: the rooms' net total falls by no more than the voids.
    const double all_voids = std::accumulate(draft.voids.begin(), draft.voids.end(), 0.0, [](double sum, const RoomPlanVoid& v) {
      return sum + v.width_m * v.length_m;
    });
    EXPECT_NEAR(voids, all_voids, 1e-9);
    const RoomPlanSummary summary = summarize_room_plan_draft(draft);
    EXPECT_NEAR(summary["net_area_m2"].get<double>(), gross - all_voids, 1e-9);
    EXPECT_NEAR(summary["skirting_m"].get<double>(), skirting, 1e-9);

    const std::vector<int> doors = _door_record_positions(draft);
    ASSERT_EQ(doors.size(), c.doors.size());
    for (std::size_t d = 0; d < doors.size(); ++d) {
      Json codes = Json::array();
      for (std::size_t place : c.doors[d]) codes.push_back(draft.rooms[place].room_code);
      EXPECT_EQ(draft.openings[doors[d]]["connected_room_codes"], codes) << "door " << d;
      for (std::size_t place : c.doors[d]) {
        for (std::size_t other : c.doors[d]) {
          if (other == place) continue;
          const std::vector<std::string>& links = draft.rooms[place].connected_room_codes;
          EXPECT_NE(std::find(links.begin(), links.end(), draft.rooms[other].room_code), links.end())
              << "door " << d << " room " << place;
        }
      }
    }
    EXPECT_TRUE(draft.validation_issues.empty()) << testing::PrintToString(draft.validation_issues);
  }
}

}  // namespace
}  // namespace kalvoro::roomplan
