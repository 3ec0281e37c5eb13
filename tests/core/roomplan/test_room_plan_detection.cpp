// Room detection on plans drawn through the draft operations: rooms and their measures,
// identity across edits, codes, order, doors, voids, slivers and enclosed rooms.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/roomplan/room_plan_curves.h"
#include "core/roomplan/room_plan_detection.h"
#include "core/roomplan/room_plan_network.h"
#include "core/roomplan/room_plan_openings.h"
#include "core/roomplan/room_plan_walls.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

using test::draw_loop;
using test::draw_wall;
using test::rectangle;

std::vector<std::string> codes_of(const RoomPlanDraft& draft) {
  std::vector<std::string> codes;
  for (const RoomPlanRoom& room : draft.rooms) codes.push_back(room.room_code);
  return codes;
}

const RoomPlanRoom& room_coded(const RoomPlanDraft& draft, const std::string& code) {
  for (const RoomPlanRoom& room : draft.rooms) {
    if (room.room_code == code) return room;
  }
  throw std::runtime_error("no room " + code);
}

TEST(RoomPlanDetection, ClosedRectangleGivesOneRoomEitherWay) {
  for (bool clockwise : {false, true}) {
    RoomPlanDraft draft;
    draw_loop(draft, "outer", rectangle(0, 0, 4, 3, clockwise));
    RoomPlanDraft& result = detect_rooms_in_draft(draft);
    EXPECT_EQ(&result, &draft);
    ASSERT_EQ(draft.rooms.size(), 1u);
    const RoomPlanRoom& room = draft.rooms[0];
    EXPECT_EQ(room.room_code, "R-01");
    EXPECT_EQ(room.room_name, "R-01");
    EXPECT_EQ(room.finish_template_code, "");
    EXPECT_EQ(room.layer_stack_code, "");
    EXPECT_NEAR(room.gross_area_m2, 10.9725, 1e-9);
    EXPECT_NEAR(room.net_area_m2, 10.9725, 1e-9);
    EXPECT_NEAR(room.perimeter_m, 13.4, 1e-9);
    EXPECT_EQ(room.skirting_m, room.perimeter_m);
    EXPECT_NEAR(room.centroid_x, 2.0, 1e-9);
    EXPECT_NEAR(room.centroid_y, 1.5, 1e-9);
    EXPECT_GT(_polygon_signed_area(room.polygon_points), 0.0);
    EXPECT_TRUE(draft.validation_issues.empty());
    EXPECT_EQ(draft.room_memory, draft.rooms);
  }
}

TEST(RoomPlanDetection, IdentitySurvivesRepeatsAndWallMoves) {
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 4, 3));
  detect_rooms_in_draft(draft);
  draft.rooms[0].room_name = "Dapur";
  draft.rooms[0].finish_template_code = "F-01";
  draft.rooms[0].layer_stack_code = "L-02";
  const RoomPlanRoom named = draft.rooms[0];
  detect_rooms_in_draft(draft);
  ASSERT_EQ(draft.rooms.size(), 1u);
  EXPECT_EQ(draft.rooms[0], named);

  // The right wall moves 1 m out; the old centroid stays inside the new face.
  delete_segment_from_draft(draft, "outer", 1);
  extend_segment_to_point_in_draft(draft, "outer", 0, {5, 0});
  extend_segment_to_point_in_draft(draft, "outer", 1, {5, 3});
  draw_wall(draft, "outer", {5, 0}, {5, 3});
  // A second room far from every old one.
  draw_loop(draft, "outer", rectangle(20, 0, 3, 3));
  detect_rooms_in_draft(draft);
  ASSERT_EQ(draft.rooms.size(), 2u);
  const RoomPlanRoom& moved = room_coded(draft, "R-01");
  EXPECT_EQ(moved.room_name, "Dapur");
  EXPECT_EQ(moved.finish_template_code, "F-01");
  EXPECT_EQ(moved.layer_stack_code, "L-02");
  EXPECT_NEAR(moved.gross_area_m2, 4.85 * 2.85, 1e-9);
  const RoomPlanRoom& fresh = room_coded(draft, "R-02");
  EXPECT_EQ(fresh.room_name, "R-02");
  EXPECT_EQ(fresh.finish_template_code, "");
}

TEST(RoomPlanDetection, OpenPlanKeepsTheMemoryUntilItClosesAgain) {
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 4, 3));
  detect_rooms_in_draft(draft);
  draft.rooms[0].room_name = "Kamar";
  draft.rooms[0].finish_template_code = "F-02";
  const RoomPlanSegment removed = delete_segment_from_draft(draft, "outer", 3);
  detect_rooms_in_draft(draft);
  EXPECT_TRUE(draft.rooms.empty());
  EXPECT_EQ(draft.validation_issues, std::vector<std::string>{"Belum ditemukan room tertutup dari geometri saat ini."});
  ASSERT_EQ(draft.room_memory.size(), 1u);
  EXPECT_EQ(draft.room_memory[0].room_name, "Kamar");

  draw_wall(draft, "outer", {removed.start_x, removed.start_y}, {removed.end_x, removed.end_y});
  detect_rooms_in_draft(draft);
  ASSERT_EQ(draft.rooms.size(), 1u);
  EXPECT_EQ(draft.rooms[0].room_code, "R-01");
  EXPECT_EQ(draft.rooms[0].room_name, "Kamar");
  EXPECT_EQ(draft.rooms[0].finish_template_code, "F-02");

  RoomPlanDraft empty;
  empty.room_memory = draft.room_memory;
  detect_rooms_in_draft(empty);
  EXPECT_EQ(empty.validation_issues, std::vector<std::string>{"Belum ada geometri dinding valid untuk dideteksi."});
  EXPECT_EQ(empty.room_memory, draft.room_memory);
}

TEST(RoomPlanDetection, HeldProvisionalNumberMovesOnToTheNextFree) {
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 12, 3));
  draw_wall(draft, "partition", {6, 0}, {6, 3});
  // The memory holds R-01 over the right-hand room only.
  RoomPlanRoom remembered = test::room("R-01", {{6.075, 0.075}, {11.925, 0.075}, {11.925, 2.925}, {6.075, 2.925}});
  remembered.centroid_x = 9.0;
  remembered.centroid_y = 1.5;
  remembered.room_name = "Gudang";
  draft.room_memory = {remembered};
  detect_rooms_in_draft(draft);
  EXPECT_EQ(codes_of(draft), (std::vector<std::string>{"R-02", "R-01"}));
  EXPECT_EQ(draft.rooms[1].room_name, "Gudang");
  EXPECT_EQ(draft.rooms[0].room_name, "R-02");
}

TEST(RoomPlanDetection, RoomsInARowKeepTheirLeftToRightOrder) {
  // Centroid heights of 2.0, 2.0000000000000004 and 2.0 count as one row.
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 9, 4));
  draw_wall(draft, "partition", {3, 0}, {3, 4});
  draw_wall(draft, "partition", {6, 0}, {6, 4});
  detect_rooms_in_draft(draft);
  ASSERT_EQ(codes_of(draft), (std::vector<std::string>{"R-01", "R-02", "R-03"}));
  EXPECT_LT(draft.rooms[0].centroid_x, draft.rooms[1].centroid_x);
  EXPECT_LT(draft.rooms[1].centroid_x, draft.rooms[2].centroid_x);

  // A room lower on the plan comes first whatever its code.
  RoomPlanDraft stacked;
  draw_loop(stacked, "outer", rectangle(0, 0, 4, 6));
  draw_wall(stacked, "partition", {0, 3}, {4, 3});
  detect_rooms_in_draft(stacked);
  ASSERT_EQ(stacked.rooms.size(), 2u);
  EXPECT_LT(stacked.rooms[0].centroid_y, stacked.rooms[1].centroid_y);
}

TEST(RoomPlanDetection, DoorsLinkTheRoomsOnTheirTwoSides) {
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 4, 3));
  draw_wall(draft, "partition", {2, 0}, {2, 3});
  add_door_to_draft(draft, "partition", 0, 0.9, PlanPoint{2, 1.5});
  add_door_to_draft(draft, "outer", 0, 0.9, PlanPoint{1, 0});
  detect_rooms_in_draft(draft);
  ASSERT_EQ(codes_of(draft), (std::vector<std::string>{"R-01", "R-02"}));
  // The partition runs upward: its left is the room at x < 2.
  EXPECT_EQ(draft.openings[0]["connected_room_codes"], Json::array({"R-01", "R-02"}));
  EXPECT_EQ(draft.openings[1]["connected_room_codes"], Json::array({"R-01"}));
  EXPECT_EQ(draft.rooms[0].connected_room_codes, std::vector<std::string>{"R-02"});
  EXPECT_EQ(draft.rooms[1].connected_room_codes, std::vector<std::string>{"R-01"});
  EXPECT_TRUE(draft.validation_issues.empty());

  // The partition removed: the door is left in mid-air.
  merge_partition_segment_in_draft(draft, 0);
  detect_rooms_in_draft(draft);
  EXPECT_EQ(draft.validation_issues,
            std::vector<std::string>{"Door #1 tidak lagi menempel pada segment aktif."});
  EXPECT_EQ(draft.openings[0]["connected_room_codes"], Json::array());
  EXPECT_TRUE(draft.rooms[0].connected_room_codes.empty());
}

// Probes clear the wall body on their own side, so a door in a justified wall still
// finds the room behind the body.
TEST(RoomPlanDetection, DoorsInJustifiedWallsReachPastTheBody) {
  RoomPlanDraft offset_copy;
  draw_loop(offset_copy, "outer", rectangle(0, 0, 4, 3));
  update_segment_wall_justify_in_draft(offset_copy, "outer", 0, "left");
  offset_segment_in_draft(offset_copy, "outer", 0, 1.5);  // a "left" partition, body below it
  add_door_to_draft(offset_copy, "partition", 0, 0.9, PlanPoint{2, 1.5});
  detect_rooms_in_draft(offset_copy);
  ASSERT_EQ(offset_copy.rooms.size(), 2u);
  EXPECT_EQ(offset_copy.openings[0]["connected_room_codes"], Json::array({"R-02", "R-01"}));
  EXPECT_EQ(offset_copy.rooms[0].connected_room_codes, std::vector<std::string>{"R-02"});
  EXPECT_TRUE(offset_copy.validation_issues.empty());

  // The body of a "right" wall drawn counter-clockwise lies inside the room.
  RoomPlanDraft inner_body;
  draw_loop(inner_body, "outer", rectangle(0, 0, 4, 3), 150, "right");
  add_door_to_draft(inner_body, "outer", 0, 0.9, PlanPoint{2, 0});
  detect_rooms_in_draft(inner_body);
  ASSERT_EQ(inner_body.rooms.size(), 1u);
  EXPECT_NEAR(inner_body.rooms[0].gross_area_m2, 3.7 * 2.7, 1e-9);
  EXPECT_EQ(inner_body.openings[0]["connected_room_codes"], Json::array({"R-01"}));
  EXPECT_TRUE(inner_body.validation_issues.empty());
}

TEST(RoomPlanDetection, VoidsCountWholeWhereTheirCentreLies) {
  // 100 mm walls: the room runs from 0.05 to 3.95 by 0.05 to 2.95.
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 4, 3), 100);
  add_void_to_draft(draft, {2.0, 2.95}, 0.2, 0.2);  // on the top edge of the room
  add_void_to_draft(draft, {2.0, 0.05}, 0.2, 0.2);  // on the bottom edge
  add_void_to_draft(draft, {0.2, 1.5}, 0.6, 0.6);   // half outside the room
  add_void_to_draft(draft, {9.0, 9.0}, 1.0, 1.0);   // outside every room
  add_void_to_draft(draft, {9.5, 9.0}, 1.0, 1.0);   // overlapping the one before
  detect_rooms_in_draft(draft);
  ASSERT_EQ(draft.rooms.size(), 1u);
  EXPECT_NEAR(draft.rooms[0].void_area_m2, 0.04 + 0.04 + 0.36, 1e-9);
  EXPECT_NEAR(draft.rooms[0].net_area_m2, 3.9 * 2.9 - 0.44, 1e-9);
  EXPECT_EQ(draft.validation_issues,
            (std::vector<std::string>{"Void #4 berada di luar room valid.", "Void #5 berada di luar room valid.",
                                      "Void #4 overlap dengan Void #5."}));
}

TEST(RoomPlanDetection, SliversStayRoomsAndAreReported) {
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 0.8, 0.5), 1);     // 0.3987 m² net
  draw_loop(draft, "outer", rectangle(5, 0, 0.15, 3.0), 1);    // 0.149 m wide
  detect_rooms_in_draft(draft);
  ASSERT_EQ(draft.rooms.size(), 2u);
  EXPECT_EQ(draft.validation_issues,
            (std::vector<std::string>{"R-01 terdeteksi terlalu kecil / sliver dan perlu cek ulang boundary.",
                                      "R-02 terdeteksi terlalu kecil / sliver dan perlu cek ulang boundary."}));
}

TEST(RoomPlanDetection, FreeStandingWallTakesOnlyItsFootprint) {
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 5, 4));
  draw_wall(draft, "partition", {2.5, 0}, {2.5, 1.5});
  detect_rooms_in_draft(draft);
  ASSERT_EQ(draft.rooms.size(), 1u);
  EXPECT_NEAR(draft.rooms[0].gross_area_m2, 4.85 * 3.85 - 0.15 * 1.425, 1e-9);
  EXPECT_EQ(draft.validation_issues,
            std::vector<std::string>{"Masih ada ujung dinding SW yang menggantung dan belum tersambung."});
}

TEST(RoomPlanDetection, EnclosedRoomIsNotCountedTwice) {
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 10, 8));
  draw_loop(draft, "partition", rectangle(4, 3, 2, 2));
  add_void_to_draft(draft, {5, 4}, 0.5, 0.5);
  add_door_to_draft(draft, "partition", 0, 0.8, PlanPoint{5, 3});
  detect_rooms_in_draft(draft);
  ASSERT_EQ(draft.rooms.size(), 2u);
  const RoomPlanRoom& outer = draft.rooms[0].gross_area_m2 > 10 ? draft.rooms[0] : draft.rooms[1];
  const RoomPlanRoom& inner = draft.rooms[0].gross_area_m2 > 10 ? draft.rooms[1] : draft.rooms[0];
  // The outer room loses the inner loop with its walls' bodies: 2.15 x 2.15 m.
  EXPECT_NEAR(outer.gross_area_m2, 9.85 * 7.85 - 2.15 * 2.15, 1e-9);
  EXPECT_NEAR(outer.net_area_m2, outer.gross_area_m2, 1e-9);
  EXPECT_NEAR(inner.gross_area_m2, 1.85 * 1.85, 1e-9);
  EXPECT_NEAR(inner.void_area_m2, 0.25, 1e-9);
  EXPECT_NEAR(outer.centroid_x, 5.0, 1e-9);
  EXPECT_NEAR(outer.centroid_y, 4.0, 1e-9);
  EXPECT_EQ(draft.openings[0]["connected_room_codes"].size(), 2u);
  EXPECT_EQ(outer.connected_room_codes, std::vector<std::string>{inner.room_code});
  EXPECT_NEAR(summarize_room_plan_draft(draft)["gross_area_m2"].get<double>(), 77.3225 - 4.6225 + 3.4225, 1e-9);
}

// Seeded grids of rooms: full-span partitions of random thickness over a random outer
// rectangle; every room is its bay less half of each bounding wall.
TEST(RoomPlanDetection, SeededRandomGridsOfRooms) {
  std::mt19937 random(31107);
  std::uniform_int_distribution<int> bays(1, 4);
  std::uniform_int_distribution<int> size_steps(20, 100);  // 1 to 5 m on the 50 mm grid
  const double thicknesses[] = {100.0, 150.0, 200.0};
  for (int round = 0; round < 40; ++round) {
    const int columns = bays(random);
    const int rows = bays(random);
    std::vector<double> xs{0.0};
    std::vector<double> ys{0.0};
    for (int i = 0; i < columns; ++i) xs.push_back(xs.back() + size_steps(random) * 0.05);
    for (int j = 0; j < rows; ++j) ys.push_back(ys.back() + size_steps(random) * 0.05);
    const double outer_thickness = thicknesses[random() % 3];
    std::vector<double> x_walls(columns + 1, outer_thickness);
    std::vector<double> y_walls(rows + 1, outer_thickness);
    RoomPlanDraft draft;
    draw_loop(draft, "outer", rectangle(0, 0, xs.back(), ys.back(), random() % 2), outer_thickness);
    for (int i = 1; i < columns; ++i) {
      x_walls[i] = thicknesses[random() % 3];
      const bool upward = random() % 2;
      draw_wall(draft, "partition", {xs[i], upward ? 0.0 : ys.back()}, {xs[i], upward ? ys.back() : 0.0}, x_walls[i]);
    }
    for (int j = 1; j < rows; ++j) {
      y_walls[j] = thicknesses[random() % 3];
      const bool rightward = random() % 2;
      draw_wall(draft, "partition", {rightward ? 0.0 : xs.back(), ys[j]}, {rightward ? xs.back() : 0.0, ys[j]},
                y_walls[j]);
    }
    detect_rooms_in_draft(draft);
    ASSERT_EQ(draft.rooms.size(), static_cast<std::size_t>(columns * rows)) << "round " << round;
    std::set<std::string> codes;
    // Rows from the bottom, left to right within a row.
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < columns; ++i) {
        const RoomPlanRoom& room = draft.rooms[j * columns + i];
        const double width = xs[i + 1] - xs[i] - (x_walls[i] + x_walls[i + 1]) / 2000.0;
        const double height = ys[j + 1] - ys[j] - (y_walls[j] + y_walls[j + 1]) / 2000.0;
        EXPECT_NEAR(room.centroid_x, (xs[i] + xs[i + 1]) / 2 + (x_walls[i] - x_walls[i + 1]) / 4000.0, 1e-9);
        EXPECT_NEAR(room.gross_area_m2, width * height, 1e-9) << "round " << round << " room " << i << "," << j;
        EXPECT_NEAR(room.perimeter_m, 2 * (width + height), 1e-9) << "round " << round;
        codes.insert(room.room_code);
      }
    }
    std::set<std::string> expected_codes;
    for (int n = 1; n <= columns * rows; ++n) expected_codes.insert(_room_code(n));
    EXPECT_EQ(codes, expected_codes) << "round " << round;
    EXPECT_EQ(draft.validation_issues, std::vector<std::string>{}) << "round " << round;
  }
}

}  // namespace
}  // namespace kalvoro::roomplan
