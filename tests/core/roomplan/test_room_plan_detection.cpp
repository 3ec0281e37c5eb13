// Room detection on plans drawn through the draft operations: rooms and their measures,
// identity across edits, codes, order, doors, voids, slivers and enclosed rooms.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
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

// A taken-over code holds its number only when it spells that number as new codes do.
TEST(RoomPlanDetection, TakenOverCodeHoldsOnlyTheNumberItSpells) {
  const struct {
    const char* remembered;
    const char* left;
  } cases[] = {{"R-01", "R-02"}, {"R-1", "R-01"}, {"R-001", "R-01"}, {" R-01", "R-01"}, {"r-01", "R-01"}, {"R-02", "R-01"}};
  for (const auto& item : cases) {
    RoomPlanDraft draft;
    draw_loop(draft, "outer", rectangle(0, 0, 12, 3));
    draw_wall(draft, "partition", {6, 0}, {6, 3});
    RoomPlanRoom remembered = test::room(item.remembered, {{6.075, 0.075}, {11.925, 0.075}, {11.925, 2.925}, {6.075, 2.925}});
    remembered.centroid_x = 9.0;
    remembered.centroid_y = 1.5;
    draft.room_memory = {remembered};
    detect_rooms_in_draft(draft);
    EXPECT_EQ(codes_of(draft), (std::vector<std::string>{item.left, item.remembered})) << item.remembered;
  }
}

// Two rooms that took over one code share their doors' widths by that code, as the
// door's list names the code once.
TEST(RoomPlanDetection, RoomsSharingACodeShareTheirDoorsSkirting) {
  const struct {
    const char* left;
    const char* right;
  } cases[] = {{"R-01", "R-01"}, {" R-02", "R-02"}, {"Dapur", "Dapur"}};
  for (const auto& item : cases) {
    RoomPlanDraft draft;
    draw_loop(draft, "outer", rectangle(0, 0, 12, 3));
    draw_wall(draft, "partition", {6, 0}, {6, 3});
    add_door_to_draft(draft, "partition", 0, 0.9);
    RoomPlanRoom left = test::room(item.left, {{0.075, 0.075}, {5.925, 0.075}, {5.925, 2.925}, {0.075, 2.925}});
    left.centroid_x = 3.0;
    left.centroid_y = 1.5;
    RoomPlanRoom right = test::room(item.right, {{6.075, 0.075}, {11.925, 0.075}, {11.925, 2.925}, {6.075, 2.925}});
    right.centroid_x = 9.0;
    right.centroid_y = 1.5;
    draft.room_memory = {left, right};
    detect_rooms_in_draft(draft);
    ASSERT_EQ(codes_of(draft), (std::vector<std::string>{item.left, item.right}));
    EXPECT_EQ(draft.openings[0]["connected_room_codes"].size(), 1u) << item.left;
    for (const RoomPlanRoom& room : draft.rooms) {
      EXPECT_DOUBLE_EQ(room.skirting_m, room.perimeter_m - 0.9) << item.left;
    }
  }
}

TEST(RoomPlanDetection, RoomCodeNumberReadsBackEveryCodeItSpells) {
  for (const int number : {0, 1, 9, 10, 99, 100, 12345, 999999999}) {
    EXPECT_EQ(_room_code_number(_room_code(number)), number) << number;
  }
  for (const char* text : {"R-1", "R-001", "R-0a", "r-01", "R-", "R--1", "R-1234567890", " R-01", "R-01 ", "X-01"}) {
    EXPECT_EQ(_room_code_number(text), std::nullopt) << text;
  }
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

// Whatever a door listed before (nothing, a text, a longer list, values that are not
// texts), detection leaves it the codes of the rooms beside it and keeps its keys' order.
TEST(RoomPlanDetection, DoorsListTheirRoomsWhateverTheyListedBefore) {
  const Json before[] = {Json(), Json("R-09"), Json::array(), Json::array({"R-07", "R-08", "R-09"}),
                         Json::array({1, nullptr, "x"}), Json::object({{"a", 1}})};
  for (const Json& listed : before) {
    SCOPED_TRACE(listed.dump());
    RoomPlanDraft draft;
    draw_loop(draft, "outer", rectangle(0, 0, 4, 3));
    draw_wall(draft, "partition", {2, 0}, {2, 3});
    add_door_to_draft(draft, "partition", 0, 0.9, PlanPoint{2, 1.5});
    add_door_to_draft(draft, "outer", 0, 0.9, PlanPoint{1, 0});
    for (Json& door : draft.openings) {
      if (listed.is_null()) {
        door.erase("connected_room_codes");
      } else {
        door["connected_room_codes"] = listed;
      }
    }
    const std::vector<std::string> keys = [&] {
      std::vector<std::string> names;
      for (const auto& [key, value] : draft.openings[0].items()) names.push_back(key);
      if (listed.is_null()) names.push_back("connected_room_codes");
      return names;
    }();
    detect_rooms_in_draft(draft);
    EXPECT_EQ(draft.openings[0]["connected_room_codes"], Json::array({"R-01", "R-02"}));
    EXPECT_EQ(draft.openings[1]["connected_room_codes"], Json::array({"R-01"}));
    std::vector<std::string> after;
    for (const auto& [key, value] : draft.openings[0].items()) after.push_back(key);
    EXPECT_EQ(after, keys);
  }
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
// The lines of a row of bays from 0, each bay a random number of grid steps of 50 mm.
std::vector<double> bay_lines(std::mt19937& random, int bays, std::uniform_int_distribution<int>& size_steps) {
  std::vector<double> lines{0.0};
  for (int i = 0; i < bays; ++i) lines.push_back(lines.back() + size_steps(random) * 0.05);
  return lines;
}

TEST(RoomPlanDetection, SeededRandomGridsOfRooms) {
  std::mt19937 random(31107);
  std::uniform_int_distribution<int> bays(1, 4);
  std::uniform_int_distribution<int> size_steps(20, 100);  // 1 to 5 m on the 50 mm grid
  const double thicknesses[] = {100.0, 150.0, 200.0};
  for (int round = 0; round < 40; ++round) {
    const int columns = bays(random);
    const int rows = bays(random);
    const std::vector<double> xs = bay_lines(random, columns, size_steps);
    const std::vector<double> ys = bay_lines(random, rows, size_steps);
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

// A seeded random plan: a grid of bays with some partitions left out, a loop standing in
// a room, doors on the partitions and outer walls, voids; walls drawn in shuffled order.
RoomPlanDraft random_plan_with_doors(std::mt19937& random) {
  std::uniform_int_distribution<int> bays(1, 5);
  std::uniform_int_distribution<int> size_steps(20, 90);
  const char* justifies[] = {"as", "left", "right", "centre"};
  const double thicknesses[] = {100.0, 150.0, 200.0};
  const int columns = bays(random);
  const int rows = bays(random);
  const std::vector<double> xs = bay_lines(random, columns, size_steps);
  const std::vector<double> ys = bay_lines(random, rows, size_steps);
  RoomPlanDraft draft;
  const auto add = [&](const char* type, PlanPoint from, PlanPoint to) {
    std::vector<RoomPlanSegment>& walls = std::string(type) == "outer" ? draft.outer_segments : draft.partition_segments;
    walls.push_back(test::wall(from.x, from.y, to.x, to.y, type, thicknesses[random() % 3], justifies[random() % 4]));
  };
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const bool boundary = j == 0 || j == rows;
      if (!boundary && random() % 5 == 0) continue;
      add(boundary ? "outer" : "partition", {xs[i], ys[j]}, {xs[i + 1], ys[j]});
    }
  }
  for (int i = 0; i <= columns; ++i) {
    for (int j = 0; j < rows; ++j) {
      const bool boundary = i == 0 || i == columns;
      if (!boundary && random() % 5 == 0) continue;
      add(boundary ? "outer" : "partition", {xs[i], ys[j + 1]}, {xs[i], ys[j]});
    }
  }
  if (random() % 2) {
    const double cx = (xs[0] + xs[1]) / 2;
    const double cy = (ys[0] + ys[1]) / 2;
    const double w = (xs[1] - xs[0]) / 5;
    const double h = (ys[1] - ys[0]) / 5;
    const PlanPoint corners[] = {{cx - w, cy - h}, {cx + w, cy - h}, {cx + w, cy + h}, {cx - w, cy + h}};
    for (int k = 0; k < 4; ++k) add("partition", corners[k], corners[(k + 1) % 4]);
  }
  std::shuffle(draft.outer_segments.begin(), draft.outer_segments.end(), random);
  std::shuffle(draft.partition_segments.begin(), draft.partition_segments.end(), random);
  for (int k = static_cast<int>(random() % 9); k > 0; --k) {
    const bool partition = !draft.partition_segments.empty() && random() % 4 != 0;
    const auto& walls = partition ? draft.partition_segments : draft.outer_segments;
    const int index = static_cast<int>(random() % walls.size());
    if (walls[static_cast<std::size_t>(index)].length_m < 1.0) continue;
    add_door_to_draft(draft, partition ? "partition" : "outer", index, 0.6 + 0.1 * static_cast<double>(random() % 4));
  }
  std::uniform_real_distribution<double> along(0.0, 1.0);
  for (int k = static_cast<int>(random() % 4); k > 0; --k) {
    add_void_to_draft(draft, {xs.back() * along(random), ys.back() * along(random)}, 0.3, 0.4);
  }
  return draft;
}

// Detection on seeded random plans, detected again after an edit so that rooms take
// codes from their earlier selves, against the plain rules: rooms in rows from the
// bottom (heights within the tolerance of a row's first room), left to right; skirting
// the perimeter less the width of each door listing the room; each room linked to the
// rooms its doors join, sorted, once each.
TEST(RoomPlanDetection, SeededRandomPlansFollowTheOrderSkirtingAndLinkRules) {
  std::mt19937 random(4417);
  int rooms_seen = 0;
  int doors_linked = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    RoomPlanDraft draft = random_plan_with_doors(random);
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        if (draft.partition_segments.empty()) break;
        delete_segment_from_draft(draft, "partition", static_cast<int>(random() % draft.partition_segments.size()));
      }
      detect_rooms_in_draft(draft);
      const double tolerance = _tolerance_m(draft);
      // Order: the plain sort of the rooms themselves.
      std::vector<RoomPlanRoom> expected = draft.rooms;
      std::stable_sort(expected.begin(), expected.end(),
                       [](const RoomPlanRoom& a, const RoomPlanRoom& b) { return a.centroid_y < b.centroid_y; });
      std::vector<std::string> expected_order;
      for (std::size_t start = 0; start < expected.size();) {
        std::size_t end = start;
        while (end < expected.size() && expected[end].centroid_y - expected[start].centroid_y <= tolerance) ++end;
        std::vector<const RoomPlanRoom*> row;
        for (std::size_t k = start; k < end; ++k) row.push_back(&expected[k]);
        std::stable_sort(row.begin(), row.end(),
                         [](const RoomPlanRoom* a, const RoomPlanRoom* b) { return a->centroid_x < b->centroid_x; });
        for (const RoomPlanRoom* room : row) expected_order.push_back(room->room_code);
        start = end;
      }
      EXPECT_EQ(codes_of(draft), expected_order);
      std::set<std::string> unique_codes(expected_order.begin(), expected_order.end());
      EXPECT_EQ(unique_codes.size(), expected_order.size());
      // Skirting and links from the doors as stored.
      std::map<std::string, double> door_widths;
      std::map<std::string, std::set<std::string>> links;
      for (const Json& opening : draft.openings) {
        const Json& listed = opening["connected_room_codes"];
        ASSERT_LE(listed.size(), 2u);
        for (const Json& code : listed) door_widths[code.get<std::string>()] += opening["width_m"].get<double>();
        if (listed.size() == 2) {
          links[listed[0].get<std::string>()].insert(listed[1].get<std::string>());
          links[listed[1].get<std::string>()].insert(listed[0].get<std::string>());
          ++doors_linked;
        }
      }
      for (const RoomPlanRoom& room : draft.rooms) {
        ++rooms_seen;
        EXPECT_NEAR(room.skirting_m, std::max(0.0, room.perimeter_m - door_widths[room.room_code]), 1e-9)
            << room.room_code;
        const std::set<std::string>& linked = links[room.room_code];
        EXPECT_EQ(room.connected_room_codes, std::vector<std::string>(linked.begin(), linked.end())) << room.room_code;
      }
    }
  }
  EXPECT_GT(rooms_seen, 300);
  EXPECT_GT(doors_linked, 100);
}

// The identity match against its plain rule, every previous room scored: each new room,
// in the order its face was traced, takes the previous room of the highest score not yet
// taken (the earlier on a tie) when that score passes the threshold. The draft is
// detected again over the previous rooms given, each marked by its finish template so
// that the one taken shows. Plans without loops standing in a room, whose holes the
// rule leaves aside. Counts the new rooms checked and those that took a previous room.
struct MatchCounts {
  int checked = 0;
  int taken_over = 0;
};
void expect_matches_of_scoring_every_previous_room(RoomPlanDraft draft, std::vector<RoomPlanRoom> previous,
                                                   MatchCounts& counts) {
  const double tolerance = _tolerance_m(draft);
  const WallNetwork network = _build_wall_network(draft);
  for (std::size_t i = 0; i < previous.size(); ++i) previous[i].finish_template_code = "F-" + std::to_string(i);
  draft.rooms = previous;
  detect_rooms_in_draft(draft);
  std::vector<bool> taken(previous.size(), false);
  for (const WallFace& face : network.faces) {
    if (face.signed_area <= tolerance) continue;
    const Polygon outline =
        _inset_polygon_from_wall_edges(face.points, face.edge_thicknesses_mm, face.edge_justifies, tolerance);
    const double gross = std::abs(_polygon_signed_area(outline));
    if (gross <= tolerance) continue;
    const PlanPoint centre = _polygon_centroid(outline);
    const auto score = [&](const RoomPlanRoom& old) {
      const PlanPoint old_centre{old.centroid_x, old.centroid_y};
      double value = -_distance(old_centre, centre);
      if (old.polygon_points.empty()) return value;
      if (_point_in_polygon_inclusive(old_centre, face.points, tolerance)) value += 100.0;
      if (_point_in_polygon_inclusive(centre, old.polygon_points, tolerance)) value += 80.0;
      const double old_area = std::abs(_polygon_signed_area(old.polygon_points));
      if (old_area > tolerance) {
        const double scale = std::max({old_area, gross, 1.0});
        const double overlap = _bbox_intersection_area(_polygon_bbox(old.polygon_points), _polygon_bbox(outline));
        if (overlap > tolerance) value += 120.0 * overlap / scale;
        value -= std::abs(old_area - gross) / scale;
      }
      return value;
    };
    std::optional<std::size_t> best;
    double best_score = 0.0;
    for (std::size_t i = 0; i < previous.size(); ++i) {
      if (taken[i]) continue;
      const double value = score(previous[i]);
      if (!best || value > best_score) {
        best = i;
        best_score = value;
      }
    }
    std::string expected;
    if (best && best_score > kRoomMatchThreshold) {
      taken[*best] = true;
      expected = previous[*best].finish_template_code;
      ++counts.taken_over;
    }
    const auto found = std::find_if(draft.rooms.begin(), draft.rooms.end(),
                                    [&](const RoomPlanRoom& room) { return room.polygon_points == outline; });
    ASSERT_NE(found, draft.rooms.end());
    EXPECT_EQ(found->finish_template_code, expected) << found->room_code;
    ++counts.checked;
  }
}

bool has_loops_in_rooms(const RoomPlanDraft& draft) {
  const double tolerance = _tolerance_m(draft);
  const std::vector<WallFace> faces = _build_wall_network(draft).faces;
  const auto loops = std::count_if(faces.begin(), faces.end(),
                                   [&](const WallFace& face) { return face.signed_area < -tolerance; });
  // The plan's own outside is one such loop.
  return loops != 1;
}

// The previous rooms are the detected ones, in half the plans about half of them, moved
// by up to a bay, some by a little, some the outline or the centre alone, some copied
// twice and some without an outline.
TEST(RoomPlanDetection, SeededRandomMatchesAreThoseOfScoringEveryPreviousRoom) {
  std::mt19937 random(6151);
  std::uniform_real_distribution<double> far(-3.5, 3.5);
  std::uniform_real_distribution<double> near(-0.3, 0.3);
  MatchCounts counts;
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    RoomPlanDraft draft = random_plan_with_doors(random);
    if (has_loops_in_rooms(draft)) continue;
    detect_rooms_in_draft(draft);
    // Many new rooms of a sparse plan are left to the weaker terms of other rooms' scores.
    const bool sparse = round % 2 == 1;
    std::vector<RoomPlanRoom> previous;
    for (const RoomPlanRoom& room : draft.rooms) {
      if (sparse && random() % 2 == 0) continue;
      RoomPlanRoom moved = room;
      const int kind = static_cast<int>(random() % 7);
      const PlanPoint shift = kind == 0 ? PlanPoint{0, 0}
                              : kind < 3 ? PlanPoint{near(random), near(random)}
                                         : PlanPoint{far(random), far(random)};
      if (kind != 5) {
        for (PlanPoint& point : moved.polygon_points) point = {point.x + shift.x, point.y + shift.y};
      }
      if (kind != 6) {
        moved.centroid_x += shift.x;
        moved.centroid_y += shift.y;
      }
      if (random() % 4 == 0) moved.polygon_points.clear();
      if (random() % 5 == 0) moved.gross_area_m2 *= 3.0;
      previous.push_back(moved);
      if (random() % 6 == 0) previous.push_back(moved);
    }
    std::shuffle(previous.begin(), previous.end(), random);
    expect_matches_of_scoring_every_previous_room(draft, previous, counts);
  }
  EXPECT_GT(counts.checked, 300);
  EXPECT_GT(counts.taken_over, 150);
  EXPECT_LT(counts.taken_over, counts.checked - 20);
}

// A row of narrow rooms behind thick partitions, only one room of it known before: the
// room traced first takes it, a neighbour by the centres' distance alone, within the
// threshold's, whichever side the known room lies on and wherever the row runs. Small
// rooms far off, known before as well, make the search's cells smaller than that distance.
TEST(RoomPlanDetection, RoomTracedFirstTakesTheOnlyPreviousRoomWithinTheThresholdDistance) {
  std::vector<RoomPlanRoom> far_off;
  for (int k = 0; k < 40; ++k) {
    const double x = 100.0 + 0.5 * k;
    far_off.push_back(test::room("", {{x, 0}, {x + 0.25, 0}, {x + 0.25, 0.25}, {x, 0.25}}));
    far_off.back().centroid_x = x + 0.125;
    far_off.back().centroid_y = 0.125;
  }
  // The outer loop drawn from its far end traces the far room first.
  struct Case {
    double bay;
    double partition_mm;
    bool upward;
    bool from_far_end;
  };
  const Case cases[] = {{1.5, 200.0, false, false}, {1.5, 200.0, true, false}, {1.2, 250.0, false, true},
                        {1.9, 100.0, true, true}};
  MatchCounts counts;
  for (const Case& item : cases) {
    SCOPED_TRACE(item.bay);
    constexpr int kRooms = 3;
    RoomPlanDraft draft;
    const double length = kRooms * item.bay;
    const double depth = 1.0;
    std::vector<PlanPoint> corners = item.upward ? rectangle(0, 0, depth, length) : rectangle(0, 0, length, depth);
    if (item.from_far_end) std::rotate(corners.begin(), corners.begin() + (item.upward ? 2 : 1), corners.end());
    draw_loop(draft, "outer", corners);
    for (int k = 1; k < kRooms; ++k) {
      const double at = k * item.bay;
      if (item.upward) {
        draw_wall(draft, "partition", {0, at}, {depth, at}, item.partition_mm);
      } else {
        draw_wall(draft, "partition", {at, 0}, {at, depth}, item.partition_mm);
      }
    }
    detect_rooms_in_draft(draft);
    ASSERT_EQ(draft.rooms.size(), static_cast<std::size_t>(kRooms));
    for (const RoomPlanRoom& known : std::vector<RoomPlanRoom>(draft.rooms)) {
      for (const bool without_outline : {false, true}) {
        std::vector<RoomPlanRoom> previous = far_off;
        previous.push_back(known);
        if (without_outline) previous.back().polygon_points.clear();
        expect_matches_of_scoring_every_previous_room(draft, previous, counts);
      }
    }
  }
  EXPECT_EQ(counts.checked, 4 * 6 * 3);
  EXPECT_EQ(counts.taken_over, 4 * 6);
}

}  // namespace
}  // namespace kalvoro::roomplan
