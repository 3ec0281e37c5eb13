// Drawing and editing walls: adding, offsetting, splitting, merging, deleting, thickness
// and justification, and the room memory after each edit.
#include <gtest/gtest.h>

#include <functional>

#include "core/roomplan/room_plan_curves.h"
#include "core/roomplan/room_plan_openings.h"
#include "core/roomplan/room_plan_walls.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

using test::expect_wall;
using test::wall;

TEST(RoomPlanAddSegment, StartEndAndStoredFields) {
  struct Case {
    const char* name;
    std::vector<RoomPlanSegment> outer;
    std::vector<RoomPlanSegment> partitions;
    int snap_mm;
    const char* type;
    const char* direction;
    double length;
    double angle;
    // Left empty, the start is chosen from the walls already drawn: the end of the last wall in
    // the same list, else the start of the first outer wall, else the origin.
    std::optional<PlanPoint> start;
    double thickness;
    const char* justify;
    RoomPlanSegment expected;
  };
  // The end is computed from the start as given and rounded afterwards: 0.04 + 0.14 = 0.18 becomes
  // 0.2 at 100 mm, while the rounded start 0 would lead to 0.1. A negative length counts as 0
  // instead of turning the wall round.
  const Case cases[] = {
      {"by angle rounds both ends", {}, {}, 50, "outer", "By Angle", 1.0, 30.0, PlanPoint{0, 0}, 150, "as",
       wall(0, 0, 0.85, 0.5)},
      {"empty draft starts at the origin", {}, {}, 50, "SW", "right", 4.0, 0, std::nullopt, 150, "as",
       wall(0, 0, 4, 0)},
      {"continues its list", {wall(0, 0, 4, 0)}, {}, 50, "outer", "up", 3.0, 0, std::nullopt, 150, "as",
       wall(4, 0, 4, 3)},
      {"first partition starts at the first outer wall", {wall(1, 1, 5, 1), wall(5, 1, 5, 4)}, {}, 50, "Partition",
       "down", 2.0, 0, std::nullopt, 150, "as", wall(1, 1, 1, -1, "partition")},
      {"partition continues the partitions", {wall(1, 1, 5, 1)}, {wall(2, 2, 3, 2, "partition")}, 50, "partition",
       "left", 1.0, 0, std::nullopt, 150, "as", wall(3, 2, 2, 2, "partition")},
      {"snap 0 means 50 mm", {}, {}, 0, "outer", "right", 1.0, 0, PlanPoint{0.03, 0.02}, 150, "as",
       wall(0.05, 0, 1.05, 0)},
      {"end from the unrounded start", {}, {}, 100, "outer", "right", 0.14, 0, PlanPoint{0.04, 0}, 150, "as",
       wall(0, 0, 0.2, 0)},
      {"negative length gives a point", {}, {}, 50, "outer", "right", -2.0, 0, PlanPoint{1, 1}, 150, "as",
       wall(1, 1, 1, 1)},
      {"thickness 0 gives 150", {}, {}, 50, "outer", "right", 1.0, 0, std::nullopt, 0, "Center",
       wall(0, 0, 1, 0, "outer", 150, "centre")},
      {"thickness -5 gives 1", {}, {}, 50, "outer", "right", 1.0, 0, std::nullopt, -5, "sideways",
       wall(0, 0, 1, 0, "outer", 1, "as")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoomPlanDraft draft;
    draft.snap_mm = c.snap_mm;
    draft.outer_segments = c.outer;
    draft.partition_segments = c.partitions;
    const RoomPlanSegment& row =
        add_segment_to_draft(draft, c.type, c.direction, c.length, c.angle, c.start, c.thickness, c.justify);
    const auto& list = _segment_rows_for_type(draft, c.type);
    // The addresses are compared to show that the returned reference is the stored row itself, not
    // a copy. A caller can edit the draft through it, but must not keep it while further walls are
    // added.
    EXPECT_EQ(&row, &list.back());
    expect_wall(row, c.expected.start_x, c.expected.start_y, c.expected.end_x, c.expected.end_y);
    EXPECT_EQ(row.segment_type, c.expected.segment_type);
    EXPECT_EQ(row.wall_thickness_mm, c.expected.wall_thickness_mm);
    EXPECT_EQ(row.wall_justify, c.expected.wall_justify);
    EXPECT_EQ(row.radius_m, 0.0);
    // The stored angle belongs to the rounded ends, not to the angle that was asked for.
    EXPECT_NEAR(row.angle_deg, c.expected.angle_deg, 1e-9);
  }
}

TEST(RoomPlanAddSegment, AngledWallComesOutOfTheGrid) {
  RoomPlanDraft draft;
  const RoomPlanSegment& row = add_segment_to_draft(draft, "outer", "By Angle", 1.0, 30.0, PlanPoint{0, 0});
  // The asked end (0.866, 0.5) is rounded to (0.85, 0.5). Length and angle are taken from that:
  // the root of 0.7225 + 0.25 is 0.9862, and 0.5 / 0.85 is the tangent of 30.47 degrees.
  EXPECT_NEAR(row.length_m, 0.9862, 5e-5);
  EXPECT_NEAR(row.angle_deg, 30.47, 5e-3);
}

TEST(RoomPlanOffset, LeftIsPositiveAndTheCopyIsAppended) {
  struct Case {
    double offset;
    const char* result_type;
    RoomPlanSegment expected;
  };
  // For a wall along +x the left side is +y. The copy is rounded to the grid as well, so 0.52
  // becomes 0.5, and it takes over the source's thickness and its justification, with " Left"
  // stored as "left".
  const Case cases[] = {{1.0, "partition", wall(0, 1, 4, 1, "partition", 200, "left")},
                        {-1.0, "Partition", wall(0, -1, 4, -1, "partition", 200, "left")},
                        {0.52, "SW", wall(0, 0.5, 4, 0.5, "outer", 200, "left")}};
  for (const Case& c : cases) {
    RoomPlanDraft draft;
    draft.outer_segments = {wall(0, 0, 4, 0, "outer", 200, " Left"), wall(4, 0, 4, 3)};
    draft.partition_segments = {wall(2, 0, 2, 3, "partition")};
    const RoomPlanSegment& row = offset_segment_in_draft(draft, "outer", 0, c.offset, c.result_type);
    const auto& list = _segment_rows_for_type(draft, c.result_type);
    ASSERT_EQ(&row, &list.back()) << c.offset;
    // The source stays where it is: one partition plus the copy makes two, two outer walls plus
    // the copy make three.
    EXPECT_EQ(list.size(), _is_partition_type(c.result_type) ? 2u : 3u);
    expect_wall(row, c.expected.start_x, c.expected.start_y, c.expected.end_x, c.expected.end_y);
    EXPECT_EQ(row, c.expected);
  }
  RoomPlanDraft draft;
  draft.partition_segments = {wall(0, 0, 0, 2, "partition", 0)};
  const RoomPlanSegment& by_default = offset_segment_in_draft(draft, "partition", 0, 1.0);
  // This wall runs along +y, so its left side is -x and a positive offset moves it to x = -1. The
  // missing thickness of 0 is written out as 150 in the copy.
  expect_wall(by_default, -1, 0, -1, 2);
  EXPECT_EQ(by_default.wall_thickness_mm, 150.0);
}

TEST(RoomPlanSplit, InsideTheToleranceFractionOnly) {
  struct Case {
    // The point is projected onto the wall, so its y plays no part here; without a point the wall
    // is cut in the middle. The pivot is then rounded to the grid: 3.33 becomes 3.35.
    std::optional<PlanPoint> point;
    double pivot_x;
  };
  // On a 10 m wall at 10 mm, 150 mm from an end is t = 0.015 and accepted.
  const Case cases[] = {{PlanPoint{0.15, 0.3}, 0.15}, {PlanPoint{9.85, -1}, 9.85}, {std::nullopt, 5.0},
                        {PlanPoint{3.33, 0}, 3.35}};
  for (const Case& c : cases) {
    RoomPlanDraft draft;
    // The row sits in the outer list but calls itself a partition. The halves must keep that
    // stored type rather than take the name of the list, while thickness 0 and "CENTER" are
    // brought to their standard forms.
    RoomPlanSegment source = wall(0, 0, 10, 0, "partition", 0, "CENTER");
    source.radius_m = 2.5;
    draft.outer_segments = {source};
    const auto [first, second] = split_segment_in_draft(draft, "outer", 0, c.point);
    ASSERT_EQ(draft.outer_segments.size(), 2u);
    EXPECT_EQ(draft.outer_segments[0], first);
    EXPECT_EQ(draft.outer_segments[1], second);
    expect_wall(first, 0, 0, c.pivot_x, 0);
    expect_wall(second, c.pivot_x, 0, 10, 0);
    for (const RoomPlanSegment& half : {first, second}) {
      EXPECT_EQ(half.segment_type, "partition");
      EXPECT_EQ(half.radius_m, 2.5);
      EXPECT_EQ(half.wall_thickness_mm, 150.0);
      EXPECT_EQ(half.wall_justify, "centre");
    }
  }
}

TEST(RoomPlanSplit, HalvesTakeTheSourceIndex) {
  RoomPlanDraft draft;
  for (int i = 0; i < 5; ++i) draft.outer_segments.push_back(wall(i * 2.0, 0, i * 2.0 + 2, 0));
  // The third wall, from 4 to 6, is cut at 5. Its halves take indexes 2 and 3, and the wall that
  // was at index 3 moves to 4, so indexes noted before a split no longer fit the later rows.
  split_segment_in_draft(draft, "outer", 2);
  ASSERT_EQ(draft.outer_segments.size(), 6u);
  expect_wall(draft.outer_segments[2], 4, 0, 5, 0);
  expect_wall(draft.outer_segments[3], 5, 0, 6, 0);
  expect_wall(draft.outer_segments[4], 6, 0, 8, 0);
}

TEST(RoomPlanRemoveAndUpdate, RowsLeaveOrChangeInPlace) {
  RoomPlanDraft draft = test::draft_with_rooms();
  draft.openings = {Json{{"opening_type", "door"}, {"host_segment_type", "outer"}, {"host_segment_index", 1},
                         {"center_x", 4.0}, {"center_y", 1.5}}};
  const Json door = draft.openings[0];
  // The removed row comes back as a value, since its place in the list is gone; the wall from (4,
  // 3) to (0, 3) moves up to index 1.
  const RoomPlanSegment removed = delete_segment_from_draft(draft, "outer", 1);
  expect_wall(removed, 4, 0, 4, 3);
  ASSERT_EQ(draft.outer_segments.size(), 3u);
  expect_wall(draft.outer_segments[1], 4, 3, 0, 3);
  EXPECT_EQ(draft.openings[0], door);  // wall edits never touch doors

  const RoomPlanSegment merged = merge_partition_segment_in_draft(draft, 0);
  expect_wall(merged, 2, 0, 2, 3);
  EXPECT_TRUE(draft.partition_segments.empty());

  // Exactly 0 means the default of 150, while other values below 1 are raised to 1. That is why
  // 0.5 gives 1 but 0 does not.
  const std::pair<double, double> thickness[] = {{0, 150}, {-5, 1}, {0.5, 1}, {225, 225}};
  for (const auto& [given, stored] : thickness) {
    EXPECT_EQ(update_segment_wall_thickness_in_draft(draft, "outer", 2, given).wall_thickness_mm, stored) << given;
  }
  // Blanks and case are ignored and "center" is stored as "centre"; a word that is not known falls
  // back to "as".
  EXPECT_EQ(update_segment_wall_justify_in_draft(draft, "SW", 0, " Center ").wall_justify, "centre");
  EXPECT_EQ(update_segment_wall_justify_in_draft(draft, "SW", 0, "diagonal").wall_justify, "as");
  EXPECT_EQ(draft.openings[0], door);
}

// Every edit parks detected rooms in the memory; adding a door keeps them.
TEST(RoomPlanRoomMemory, EveryEditButAddingADoorParksTheRooms) {
  struct Edit {
    const char* name;
    std::function<void(RoomPlanDraft&)> run;
  };
  // The fixed indexes and points depend on the fixture: a fourth outer wall to delete, a corner at
  // (4, 0) to round, a partition to merge, and one void and one door. A change to the shared draft
  // has to keep these.
  const Edit edits[] = {
      {"add wall", [](RoomPlanDraft& d) { add_segment_to_draft(d, "outer", "right", 1.0); }},
      {"offset", [](RoomPlanDraft& d) { offset_segment_in_draft(d, "outer", 0, 0.5); }},
      {"split", [](RoomPlanDraft& d) { split_segment_in_draft(d, "outer", 0); }},
      {"merge", [](RoomPlanDraft& d) { merge_partition_segment_in_draft(d, 0); }},
      {"delete", [](RoomPlanDraft& d) { delete_segment_from_draft(d, "outer", 3); }},
      {"thickness", [](RoomPlanDraft& d) { update_segment_wall_thickness_in_draft(d, "outer", 0, 100); }},
      {"justify", [](RoomPlanDraft& d) { update_segment_wall_justify_in_draft(d, "outer", 0, "left"); }},
      {"arc", [](RoomPlanDraft& d) { apply_arc_to_segment_in_draft(d, "outer", 0, 3.0); }},
      {"fillet", [](RoomPlanDraft& d) { apply_fillet_to_node_in_draft(d, {4, 0}, 0.5, "outer"); }},
      {"trim", [](RoomPlanDraft& d) { trim_segment_to_point_in_draft(d, "outer", 0, {1, 0}); }},
      {"extend", [](RoomPlanDraft& d) { extend_segment_to_point_in_draft(d, "outer", 0, {5, 0}); }},
      {"add void", [](RoomPlanDraft& d) { add_void_to_draft(d, {1, 1}, 0.5, 0.5); }},
      {"resize void", [](RoomPlanDraft& d) { update_void_size_in_draft(d, 0, 0.4, 0.4); }},
      {"move void", [](RoomPlanDraft& d) { update_void_center_in_draft(d, 0, {2, 2}); }},
      {"delete void", [](RoomPlanDraft& d) { delete_void_from_draft(d, 0); }},
      {"delete door", [](RoomPlanDraft& d) { delete_door_from_draft(d, 0); }},
  };
  // Every edit gets a newly built draft, so that one edit cannot empty the rooms or shift the
  // indexes for the next. The door can be added before the run because this step leaves the rooms
  // in place.
  const auto fixture = [](bool with_rooms) {
    RoomPlanDraft draft = test::draft_with_rooms();
    draft.voids = {RoomPlanVoid{"rect", 1, 1, 0.5, 0.5}};
    add_door_to_draft(draft, "outer", 0, 0.9);
    // The rooms are cleared directly and not through an edit, so the memory stays as the shared
    // draft set it.
    if (!with_rooms) draft.rooms.clear();
    return draft;
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    RoomPlanDraft with_rooms = fixture(true);
    // Copied before the edit, because afterwards the rooms are found in the memory alone.
    const std::vector<RoomPlanRoom> rooms = with_rooms.rooms;
    edit.run(with_rooms);
    EXPECT_TRUE(with_rooms.rooms.empty());
    EXPECT_TRUE(with_rooms.validation_issues.empty());
    EXPECT_EQ(with_rooms.room_memory, rooms);

    RoomPlanDraft without_rooms = fixture(false);
    const std::vector<RoomPlanRoom> memory = without_rooms.room_memory;
    edit.run(without_rooms);
    // With no rooms to park, the memory must stay as it was. Otherwise the second of two edits in
    // a row would overwrite the remembered rooms with an empty list.
    EXPECT_EQ(without_rooms.room_memory, memory);
    // The issues are cleared whether or not there were rooms, since they describe the plan before
    // the edit.
    EXPECT_TRUE(without_rooms.validation_issues.empty());
  }
  RoomPlanDraft draft = fixture(true);
  // A full copy taken beforehand lets rooms, memory and issues be compared after the door is
  // added; the openings are left out, as they are meant to change.
  const RoomPlanDraft before = draft;
  add_door_to_draft(draft, "partition", 0, 0.8);
  EXPECT_EQ(draft.rooms, before.rooms);
  EXPECT_EQ(draft.room_memory, before.room_memory);
  EXPECT_EQ(draft.validation_issues, before.validation_issues);
}

}  // namespace
}  // namespace kalvoro::roomplan
