// The conventions every room plan operation shares: step and tolerance, rounding,
// projections (repeated at three scales), directions, wall lists and the reset.
#include <gtest/gtest.h>

#include <cmath>

#include "core/roomplan/room_plan_primitives.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

// Applied to a 4 m wall, these give lengths of 4 mm, 4 m and 4 km.
constexpr double kScales[] = {1e-3, 1.0, 1e3};

// A setting of 0 means not set and gives the defaults, which differ: 50 mm for the step but 10 mm
// for the tolerance. A negative setting is raised to 1 mm, so neither value can reach zero and the
// step stays usable as a divisor.
TEST(RoomPlanSettings, StepAndToleranceInMetres) {
  struct Case {
    int setting_mm;
    double snap_m;
    double tolerance_m;
  };
  const Case cases[] = {{0, 0.05, 0.01},  {10, 0.01, 0.01},   {25, 0.025, 0.025}, {50, 0.05, 0.05},
                        {100, 0.1, 0.1}, {2, 0.002, 0.002}, {-5, 0.001, 0.001}, {1, 0.001, 0.001}};
  for (const Case& c : cases) {
    RoomPlanDraft draft;
    draft.snap_mm = c.setting_mm;
    draft.tolerance_mm = c.setting_mm;
    EXPECT_DOUBLE_EQ(_snap_step_m(draft), c.snap_m) << c.setting_mm;
    EXPECT_DOUBLE_EQ(_tolerance_m(draft), c.tolerance_m) << c.setting_mm;
  }
}

TEST(RoomPlanRounding, TiesGoToTheEvenMultipleOfTheDoubleQuotient) {
  struct Case {
    double value;
    double step;
    double expected;
  };
  const Case cases[] = {
      {0.125, 0.05, 0.1},   {0.025, 0.05, 0.0},   {0.075, 0.05, 0.05},  // 0.075 / 0.05 lies below 1.5
      {0.015, 0.01, 0.02},  {-0.125, 0.05, -0.1}, {0.866, 0.05, 0.85},  {1.23456, 1e-10, 1.23456},
      {-0.01, 0.05, 0.0},   {2.5, 1.0, 2.0},      {3.5, 1.0, 4.0},
  };
  for (const Case& c : cases) {
    const double rounded = _round_to_step(c.value, c.step);
    EXPECT_NEAR(rounded, c.expected, 1e-12) << c.value << " at " << c.step;
    // -0.01 is -0.2 steps and would round to a negative zero. That compares equal to 0.0, so the
    // check above cannot see it and the sign bit is tested on its own.
    EXPECT_FALSE(std::signbit(rounded) && rounded == 0.0) << c.value;
  }
}

// Both projections find the same foot as long as it falls within the wall. Past an end they part:
// (5, 1) on the 4 m wall gives t = 1.25 on the line but is held at 1.0 on the segment.
TEST(RoomPlanProjection, ScaleFreeFootAndFraction) {
  struct Case {
    PlanPoint point;
    double clamped_t;
    double line_t;
  };
  const Case cases[] = {{{1, 0.3}, 0.25, 0.25}, {{5, 1}, 1.0, 1.25}, {{-1, 0}, 0.0, -0.25}, {{2, -7}, 0.5, 0.5}};
  for (double scale : kScales) {
    const PlanPoint start{0, 0};
    const PlanPoint end{4 * scale, 0};
    for (const Case& c : cases) {
      const PlanPoint point{c.point.x * scale, c.point.y * scale};
      const PointProjection on_segment = _project_point_to_segment(point, start, end);
      const PointProjection on_line = _project_point_to_line(point, start, end);
      EXPECT_NEAR(on_segment.t, c.clamped_t, 1e-12) << scale;
      EXPECT_NEAR(on_line.t, c.line_t, 1e-12) << scale;
      test::expect_point(on_segment.foot, 4 * scale * c.clamped_t, 0.0, 1e-12 * scale);
      test::expect_point(on_line.foot, 4 * scale * c.line_t, 0.0, 1e-12 * scale);
    }
  }
  // A wall whose squared length is within 1e-12 projects everything onto its start.
  const PointProjection degenerate = _project_point_to_line({5, 5}, {1, 1}, {1 + 1e-7, 1});
  // The end points are 1e-7 apart, a squared length of 1e-14. The foot must be the start itself,
  // hence the tolerance of zero; dividing by so small a length would give a huge t instead.
  test::expect_point(degenerate.foot, 1, 1, 0.0);
  EXPECT_EQ(degenerate.t, 0.0);
}

// Direction names are matched without regard to case or outer spaces. The angle is used with "By
// Angle" alone, so "right" at 45 still points along x, and an empty name counts as right.
TEST(RoomPlanDirections, VectorsAnglesAndMatching) {
  struct Case {
    const char* direction;
    double angle_deg;
    PlanPoint expected;
  };
  const Case cases[] = {{"right", 45, {1, 0}},  {" LEFT ", 0, {-1, 0}}, {"Up", 0, {0, 1}},
                        {"down", 0, {0, -1}},   {"", 90, {1, 0}},       {"By Angle", 90, {0, 1}},
                        {"By Angle", 30, {std::sqrt(3.0) / 2, 0.5}}};
  for (const Case& c : cases) {
    test::expect_point(_segment_vector(c.direction, c.angle_deg), c.expected.x, c.expected.y, 1e-12);
  }
  // Differences of 1e-10 count as no direction and give 0, not the -45 that the raw end points
  // would.
  EXPECT_EQ(_segment_angle_deg({1, 1}, {1 + 1e-10, 1 - 1e-10}), 0.0);
  EXPECT_DOUBLE_EQ(_segment_angle_deg({0, 0}, {-1, 0}), 180.0);
  EXPECT_DOUBLE_EQ(_segment_angle_deg({0, 0}, {0, -2}), -90.0);
  // The distance is straight-line and the bound itself matches: 0.006 and 0.008 make exactly a
  // 0.01 diagonal. Even a zero tolerance leaves room for 1e-10 of rounding noise.
  EXPECT_TRUE(_points_match({0, 0}, {0.006, 0.008}, 0.01));
  EXPECT_FALSE(_points_match({0, 0}, {0.006, 0.0081}, 0.01));
  EXPECT_TRUE(_points_match({0, 0}, {1e-10, 0}, 0.0));
}

// Any type text here that is not "partition", after trimming and lowering its case, falls to the
// outer list, even "partitions" or an empty text; none is refused.
TEST(RoomPlanWallLists, TypeTextsAndJustification) {
  RoomPlanDraft draft;
  for (const char* type : {"partition", " Partition ", "PARTITION"}) {
    // Addresses are compared because the call must hand out the draft's own list, so that changes
    // made through it reach the draft.
    EXPECT_EQ(&_segment_rows_for_type(draft, type), &draft.partition_segments) << type;
    EXPECT_EQ(_segment_type_label(type), "partition");
  }
  for (const char* type : {"outer", "SW", "", "partitions"}) {
    EXPECT_EQ(&_segment_rows_for_type(draft, type), &draft.outer_segments) << type;
    EXPECT_EQ(_segment_type_label(type), "outer");
  }
  const std::pair<const char*, const char*> justify[] = {{"as", "as"},         {" LEFT", "left"}, {"right", "right"},
                                                         {"Center", "centre"}, {"centre", "centre"},
                                                         {"middle", "as"},     {"", "as"}};
  for (const auto& [given, stored] : justify) EXPECT_EQ(_normalize_wall_justify(given), stored) << given;
  draft.outer_segments = {test::wall(0, 0, 1, 0)};
  draft.partition_segments = {test::wall(0, 0, 0, 1, "partition")};
  // Outer walls come first and partitions after them, so the partition stands at index 1.
  const auto all = _all_wall_segments(draft);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].segment_type, "partition");
}

TEST(RoomPlanReset, ParksRoomsOnlyWhenThereAreAny) {
  RoomPlanDraft draft = test::draft_with_rooms();
  // The blank code is there to be dropped when the room is parked in room_memory.
  draft.rooms[0].connected_room_codes = {"R-02", " "};
  _reset_detected_state(draft);
  EXPECT_TRUE(draft.rooms.empty());
  EXPECT_TRUE(draft.validation_issues.empty());
  ASSERT_EQ(draft.room_memory.size(), 2u);
  EXPECT_EQ(draft.room_memory[0].room_code, "R-01");
  EXPECT_EQ(draft.room_memory[0].connected_room_codes, std::vector<std::string>{"R-02"});
  draft.validation_issues = {"x"};
  // With no rooms left to park, the second reset must keep the two remembered rooms instead of
  // replacing them with an empty list, and still clear the issues.
  _reset_detected_state(draft);
  EXPECT_EQ(draft.room_memory.size(), 2u);
  EXPECT_TRUE(draft.validation_issues.empty());
}

}  // namespace
}  // namespace kalvoro::roomplan
