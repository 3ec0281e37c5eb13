// Arcs and fillets stored as runs of straight rows; trim and extend repeated at three
// scales.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/roomplan/room_plan_curves.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

using test::expect_point;
using test::expect_wall;
using test::wall;

// Turns n connected rows into their n + 1 corner points and checks on the way that each row starts
// where the one before ended. The checks do not stop the test, so a gap is reported and the points
// are still returned; no rows give no points.
std::vector<PlanPoint> chain_points(const std::vector<RoomPlanSegment>& rows) {
  std::vector<PlanPoint> points;
  for (const RoomPlanSegment& row : rows) {
    if (points.empty()) points.push_back({row.start_x, row.start_y});
    EXPECT_NEAR(row.start_x, points.back().x, 1e-12);
    EXPECT_NEAR(row.start_y, points.back().y, 1e-12);
    points.push_back({row.end_x, row.end_y});
  }
  return points;
}

TEST(RoomPlanArcPoints, RunPastTheStartInTheirDirection) {
  // Equal start and end angles mean a full turn, not an empty arc. Four pieces give five points,
  // 90 degrees apart, with the start repeated at the end.
  const auto full = _approximate_arc_points({0, 0}, 1.0, 0.0, 0.0, false, 4);
  ASSERT_EQ(full.size(), 5u);
  expect_point(full[1], 0, 1, 1e-12);
  expect_point(full[4], 1, 0, 1e-12);
  // From 0 clockwise to 90 degrees is a sweep of 270, so three pieces step by -90 and the first
  // lands at (0, -2).
  const auto clockwise = _approximate_arc_points({0, 0}, 2.0, 0.0, std::numbers::pi / 2, true, 3);
  ASSERT_EQ(clockwise.size(), 4u);
  expect_point(clockwise[1], 0, -2, 1e-12);  // the long way round, clockwise
  // One piece is raised to two, hence three points.
  EXPECT_EQ(_approximate_arc_points({0, 0}, 1.0, 0.0, 1.0, false, 1).size(), 3u);
}

TEST(RoomPlanArc, PositiveRadiusBowsToTheRightOfTheDrawnDirection) {
  // Radius 2 on a 2 m chord sweeps 60 degrees, cut into six pieces of 10. The first inner point is
  // x = 1 - 2 sin 20 = 0.316 and y = 1.732 - 2 cos 20 = -0.147, stored as 0.3 and -0.15 on the 50
  // mm grid. The middle depth of 0.268 likewise becomes 0.25.
  const double expected_y[] = {-0.15, -0.25, -0.25, -0.25, -0.15};
  const double expected_x[] = {0.3, 0.65, 1.0, 1.35, 1.7};
  for (double sign : {1.0, -1.0}) {
    RoomPlanDraft draft;
    draft.outer_segments = {wall(0, 0, 2, 0, "outer", 0, "Right")};
    const auto rows = apply_arc_to_segment_in_draft(draft, "outer", 0, 2.0 * sign);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(draft.outer_segments, rows);
    const auto points = chain_points(rows);
    expect_point(points.front(), 0, 0);
    expect_point(points.back(), 2, 0);
    for (int i = 0; i < 5; ++i) expect_point(points[i + 1], expected_x[i], sign * expected_y[i], 1e-9);
    for (const RoomPlanSegment& row : rows) {
      // The wall was given thickness 0 and "Right"; the pieces carry the default 150 and the
      // lower-case form.
      EXPECT_EQ(row.wall_thickness_mm, 150.0);
      EXPECT_EQ(row.wall_justify, "right");
      EXPECT_EQ(row.radius_m, 0.0);
    }
  }
}

TEST(RoomPlanArc, PieceCountFollowsTheSweep) {
  struct Case {
    double chord;
    double radius;
    std::size_t pieces;
  };
  // 1.0001 on 2 m sweeps about 178 degrees; 10 on 4 m about 23 degrees, the minimum of 4.
  const Case cases[] = {{2.0, 1.0001, 15}, {4.0, 10.0, 4}, {2.0, 2.0, 6}, {4.0, -2.1, 13}};
  for (const Case& c : cases) {
    RoomPlanDraft draft;
    draft.snap_mm = 1;
    draft.partition_segments = {wall(0, 0, c.chord, 0, "partition")};
    EXPECT_EQ(apply_arc_to_segment_in_draft(draft, "partition", 0, c.radius).size(), c.pieces) << c.radius;
  }
}

TEST(RoomPlanArc, ReplacesTheWallAtItsIndex) {
  RoomPlanDraft draft;
  draft.outer_segments = {wall(-2, 0, 0, 0), wall(0, 0, 2, 0), wall(2, 0, 2, 2)};
  const auto rows = apply_arc_to_segment_in_draft(draft, "outer", 1, 2.0);
  // Six pieces take the place of one wall, 3 - 1 + 6 = 8, and the wall that followed moves from
  // index 2 to 7.
  ASSERT_EQ(draft.outer_segments.size(), 8u);
  expect_wall(draft.outer_segments[0], -2, 0, 0, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(draft.outer_segments[1 + i], rows[i]);
  expect_wall(draft.outer_segments[7], 2, 0, 2, 2);
}

TEST(RoomPlanFillet, TangentArcBetweenTwoCutWalls) {
  RoomPlanDraft draft;
  draft.outer_segments = {wall(0, 0, 2, 0, "outer", 100, "left"), wall(2, 0, 2, 2, "outer", 0)};
  // The sign of the radius does not matter here. At a right angle each wall is cut back by the
  // radius itself, to x = 1.5 and y = 0.5.
  const auto arc = apply_fillet_to_node_in_draft(draft, {2, 0}, -0.5);
  ASSERT_EQ(arc.size(), 8u);
  ASSERT_EQ(draft.outer_segments.size(), 10u);
  expect_wall(draft.outer_segments[0], 0, 0, 1.5, 0);
  expect_wall(draft.outer_segments[9], 2, 0.5, 2, 2);
  const auto points = chain_points(arc);
  expect_point(points.front(), 1.5, 0);
  expect_point(points.back(), 2, 0.5);
  for (const PlanPoint& point : points) {
    // On the circle about (1.5, 0.5), up to the rounding to the 50 mm grid.
    EXPECT_NEAR(std::hypot(point.x - 1.5, point.y - 0.5), 0.5, 0.036);
  }
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(draft.outer_segments[1 + i], arc[i]);
    EXPECT_EQ(arc[i].segment_type, "outer");
    // The mean of the two walls, 100 and the 150 that stands in for 0; the justification comes
    // from the first wall.
    EXPECT_EQ(arc[i].wall_thickness_mm, 125.0);
    EXPECT_EQ(arc[i].wall_justify, "left");
  }
  EXPECT_EQ(draft.outer_segments[9].wall_thickness_mm, 150.0);
}

TEST(RoomPlanFillet, CutWallOfZeroLengthDisappears) {
  // Walls drawn into the node from both sides, 0.5 m long: the radius 0.49 cuts the
  // first to about 1 cm, which rounds away at 50 mm.
  RoomPlanDraft draft;
  // The cut leaves the second row running from 1.5 to 1.51, which snaps to zero length, while the
  // third ends at 0.49, stored as 0.5. The first row does not touch the node and must stay as it
  // is.
  draft.partition_segments = {wall(9, 9, 9, 8, "partition"), wall(1.5, 0, 2, 0, "partition"),
                              wall(2, 2, 2, 0, "partition")};
  const auto arc = apply_fillet_to_node_in_draft(draft, {2, 0}, 0.49, "partition");
  ASSERT_FALSE(arc.empty());
  const auto& rows = draft.partition_segments;
  ASSERT_EQ(rows.size(), 1 + arc.size() + 1);
  expect_wall(rows[0], 9, 9, 9, 8);
  for (std::size_t i = 0; i < arc.size(); ++i) EXPECT_EQ(rows[1 + i], arc[i]);
  expect_wall(rows.back(), 2, 2, 2, 0.5);
  EXPECT_EQ(arc.front().segment_type, "partition");
}

// Coordinates are for a wall from (0, 0) to (4, 0) and are multiplied by the scale in the test;
// only the end points of the expected wall are used.
struct CutCase {
  PlanPoint target;
  RoomPlanSegment expected;
};

// Trim and extend depend only on fractions of the wall, so each case holds at every scale
// (on a 1 mm grid).
TEST(RoomPlanTrimExtend, CasesHoldAtEveryScale) {
  // The target is projected onto the wall and the nearer end moves there: (1, 0.3) is at a
  // quarter, so the start moves, and (3, 0) moves the end. At exactly half, the start moves.
  const CutCase trims[] = {{{1, 0.3}, wall(1, 0, 4, 0)}, {{3, 0}, wall(0, 0, 3, 0)}, {{2, 0}, wall(2, 0, 4, 0)}};
  const CutCase extends[] = {{{5, 1}, wall(0, 0, 5, 0)}, {{-1, 0}, wall(-1, 0, 4, 0)}, {{6, -3}, wall(0, 0, 6, 0)}};
  // The wall is 4 mm, 4 m and 4 km long, so a tolerance fixed in metres would fail at one of the
  // extremes.
  for (double scale : {1e-3, 1.0, 1e3}) {
    SCOPED_TRACE(scale);
    const double tolerance = 1e-9 * scale;
    for (bool trim : {true, false}) {
      for (const CutCase& c : trim ? std::span<const CutCase>(trims) : std::span<const CutCase>(extends)) {
        RoomPlanDraft draft;
        draft.snap_mm = 1;
        // A partition row is placed in the outer list, with a radius set, to show that only the
        // geometry changes and the row's own type and attributes survive.
        RoomPlanSegment source = wall(0, 0, 4 * scale, 0, "partition", 90, "Left");
        source.radius_m = 7.0;
        draft.outer_segments = {wall(9, 9, 9, 10), source};
        const PlanPoint target{c.target.x * scale, c.target.y * scale};
        const RoomPlanSegment& row = trim ? trim_segment_to_point_in_draft(draft, "outer", 1, target)
                                          : extend_segment_to_point_in_draft(draft, "outer", 1, target);
        // The operation returns the stored row itself, not a copy.
        EXPECT_EQ(&row, &draft.outer_segments[1]);
        expect_wall(row, c.expected.start_x * scale, c.expected.start_y * scale, c.expected.end_x * scale,
                    c.expected.end_y * scale, tolerance);
        EXPECT_EQ(row.segment_type, "partition");
        EXPECT_EQ(row.radius_m, 7.0);
        EXPECT_EQ(row.wall_thickness_mm, 90.0);
        EXPECT_EQ(row.wall_justify, "left");
        EXPECT_NEAR(row.angle_deg, 0.0, 1e-9);
      }
    }
    // t = 1.005 lies within the tolerance fraction past the end at every scale.
    RoomPlanDraft draft;
    draft.snap_mm = 1;
    draft.outer_segments = {wall(0, 0, 4 * scale, 0)};
    EXPECT_THROW(extend_segment_to_point_in_draft(draft, "outer", 0, {4.02 * scale, 0}), ValueError);
    // 4.08 / 4 = 1.02 is past the tolerance. On the 4 mm wall the extra 0.08 mm is below the 1 mm
    // grid, so the fraction has to be judged before the target is snapped.
    EXPECT_NO_THROW(extend_segment_to_point_in_draft(draft, "outer", 0, {4.08 * scale, 0}));
  }
}

}  // namespace
}  // namespace kalvoro::roomplan
