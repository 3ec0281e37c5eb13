// The plan view without painting: fit, mapping, zoom, grid, bands, nodes, hit tests, the
// anchor grid and the room label texts.
#include "core/roomplan/room_plan_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/roomplan/room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

using test::expect_point;
using test::room;
using test::wall;

// With the 24 pixel insets of the normal view this leaves a drawing area of 952 x 652 pixels.
const QRectF kWidget(0, 0, 1000, 700);
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Stands in for the visible box where the grid is to be limited by the plan alone: infinite edges
// cut nothing off.
const PlanBox kWholePlan{{-kInfinity, -kInfinity}, {kInfinity, kInfinity}};

TEST(RoomPlanViewFit, ContentDecidesMarginAndGrid) {
  struct Case {
    const char* name;
    RoomPlanDraft draft;
    double margin;
    double grid;
  };
  RoomPlanDraft one_wall;
  one_wall.outer_segments = {wall(0, 0, 4, 0)};
  RoomPlanDraft long_wall;
  long_wall.outer_segments = {wall(0, 0, 30, 0)};
  RoomPlanDraft huge;
  huge.outer_segments = {wall(0, 0, 100, 0)};
  // The margins work out as 12 % of the longer side with a floor of 1 m: 0.12 x 12 = 1.44 for the
  // empty plan and 0.12 x 30 = 3.6, while 0.12 x 4 = 0.48 is raised to 1.0. The grid step grows
  // with the extent in the same way, from 0.5 m up to 5 m.
  const std::vector<Case> cases = {
      {"empty", RoomPlanDraft{}, 1.44, 1.0},
      {"4 m wall", one_wall, 1.0, 0.5},
      {"30 m wall", long_wall, 3.6, 2.0},
      {"100 m wall", huge, 12.0, 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto points = _geometry_points(c.draft, std::nullopt, false);
    const ViewFit fit = _metrics(points, kWidget, 1.0, false);
    // The left edge is searched in the same points that the fit received, so that the comparison
    // below isolates the margin. 1e9 lies far to the right of these plans and is replaced by the
    // first point.
    double min_x = 1e9;
    for (const auto& p : points) min_x = std::min(min_x, p.x);
    EXPECT_NEAR(fit.bounds.left(), min_x - c.margin, 1e-12);
    EXPECT_DOUBLE_EQ(_grid_step(points), c.grid);
    EXPECT_EQ(fit.viewport, kWidget.adjusted(24, 24, -24, -24));
  }
  // The empty plan is the box (0, 0)-(12, 8) with its margin; the 4 m wall's band spans 0.15 m.
  const ViewFit empty = _metrics(_geometry_points(RoomPlanDraft{}, std::nullopt, false), kWidget, 1.0, false);
  EXPECT_NEAR(empty.bounds.width(), 12 + 2 * 1.44, 1e-12);
  EXPECT_NEAR(empty.bounds.height(), 8 + 2 * 1.44, 1e-12);
  const auto band = _wall_polygon_world(one_wall.outer_segments[0]);
  ASSERT_TRUE(band);
  EXPECT_NEAR((*band)[0].y, 0.075, 1e-12);
  EXPECT_NEAR((*band)[3].y, -0.075, 1e-12);
}

TEST(RoomPlanViewFit, PrintUsesTheSmallMarginAndIgnoresTheAnchor) {
  RoomPlanDraft draft;
  draft.outer_segments = {wall(0, 0, 10, 0)};
  const PlanPoint anchor{50, 50};
  // The wall gives four points and the anchor the fifth. In print the anchor is dropped, since at
  // (50, 50) it would stretch the fit far beyond a 10 m wall.
  EXPECT_EQ(_geometry_points(draft, anchor, false).size(), 5u);
  const auto points = _geometry_points(draft, anchor, true);
  EXPECT_EQ(points.size(), 4u);
  const ViewFit fit = _metrics(points, kWidget, 1.0, true);
  // The 12 % rule of the screen would give 1.2 m here; print takes 0.25 m instead, together with
  // insets of 6 pixels rather than 24.
  EXPECT_NEAR(fit.bounds.left(), -0.25, 1e-12);
  EXPECT_EQ(fit.viewport, kWidget.adjusted(6, 6, -6, -6));
  // A widget smaller than the insets keeps its whole rectangle.
  EXPECT_EQ(_metrics(points, QRectF(0, 0, 30, 30), 1.0, false).viewport, QRectF(0, 0, 30, 30));
}

// Plan y grows upwards and screen y downwards, so the mapping must turn the sign of y. The pan
// offset is added in screen pixels and has to cancel out on the way back.
TEST(RoomPlanViewMapping, FlipsYAndRoundTrips) {
  const ViewFit fit = _metrics(_geometry_points(RoomPlanDraft{}, std::nullopt, false), kWidget, 1.0, false);
  const QPointF offset(15, -7);
  const QPointF low = _world_to_screen(fit, offset, {0, 0});
  const QPointF high = _world_to_screen(fit, offset, {0, 8});
  EXPECT_LT(high.y(), low.y());
  EXPECT_NEAR(low.y() - high.y(), 8 * fit.scale, 1e-9);
  // y = -1.5 lies just outside the fitted bounds, which end at -1.44, so this also shows that the
  // mapping does not clamp to them.
  const PlanPoint back = _screen_to_world(fit, offset, _world_to_screen(fit, offset, {3.25, -1.5}));
  EXPECT_NEAR(back.x, 3.25, 1e-9);
  EXPECT_NEAR(back.y, -1.5, 1e-9);
}

TEST(RoomPlanViewZoom, StepsAndLimitsKeepThePointUnderTheCursor) {
  const ViewFit fit = _metrics(_geometry_points(RoomPlanDraft{}, std::nullopt, false), kWidget, 1.0, false);
  const QPointF cursor(300, 200);
  // One step in multiplies the zoom by 1.15 and one step out divides by it, so a step in each
  // direction returns to 1.0.
  const ViewZoom in = _zoom_about(fit, 1.0, {}, cursor, true);
  EXPECT_DOUBLE_EQ(in.view_scale, 1.15);
  // The fit handed to the zoom must already have the scale of the current zoom, hence the refit to
  // 1.15 before stepping back.
  EXPECT_DOUBLE_EQ(_zoom_about(_refit_at_zoom(fit, 1.15), 1.15, in.view_offset, cursor, false).view_scale, 1.0);

  struct Case {
    double start;
    bool zoom_in;
    double expected;
  };
  // The limits are 0.2 and 18: 17 x 1.15 = 19.55 is cut to 18, and 0.21 / 1.15 = 0.183 is raised
  // to 0.2. Starting on a limit, the step changes nothing.
  for (const Case c : {Case{17.0, true, 18.0}, Case{18.0, true, 18.0}, Case{0.21, false, 0.2}, Case{0.2, false, 0.2}}) {
    SCOPED_TRACE(c.start);
    const ViewFit at = _refit_at_zoom(fit, c.start);
    const QPointF offset(40, -25);
    // The plan point below the cursor is taken before the step and mapped again afterwards. It
    // must land on the cursor even where the limit shortened the step, so the new offset has to
    // follow the limited zoom and not the full factor of 1.15.
    const PlanPoint under = _screen_to_world(at, offset, cursor);
    const ViewZoom step = _zoom_about(at, c.start, offset, cursor, c.zoom_in);
    EXPECT_DOUBLE_EQ(step.view_scale, c.expected);
    // The refit takes the new zoom as an absolute value, not as a factor on top of the one that
    // the fit already has.
    const QPointF moved = _world_to_screen(_refit_at_zoom(at, step.view_scale), step.view_offset, under);
    EXPECT_NEAR(moved.x(), cursor.x(), 1e-9);
    EXPECT_NEAR(moved.y(), cursor.y(), 1e-9);
  }
}

TEST(RoomPlanViewGrid, NewPlanLinesRunOneStepAroundTheContent) {
  const auto points = _geometry_points(RoomPlanDraft{}, std::nullopt, false);
  const GridLines grid = _grid_lines(points, _grid_step(points), kWholePlan, 100.0);
  EXPECT_DOUBLE_EQ(grid.step, 1.0);
  // The 12 m width is widened by one step on both sides, giving -1 to 13 and so 15 lines; the 8 m
  // height gives -1 to 9 and 11 lines.
  ASSERT_EQ(grid.xs.size(), 15u);
  EXPECT_DOUBLE_EQ(grid.xs.front(), -1.0);
  EXPECT_DOUBLE_EQ(grid.xs.back(), 13.0);
  ASSERT_EQ(grid.ys.size(), 11u);
  EXPECT_DOUBLE_EQ(grid.ys.front(), -1.0);
  EXPECT_DOUBLE_EQ(grid.ys.back(), 9.0);
  EXPECT_DOUBLE_EQ(grid.min.y, -1.0);
  EXPECT_DOUBLE_EQ(grid.max.x, 13.0);
}

TEST(RoomPlanViewGrid, OnlyTheVisiblePartIsGiven) {
  // A 4 x 3 m room: 0.5 m steps from -0.5 to 4.5 and -0.5 to 3.5.
  const std::vector<PlanPoint> points{{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  const GridLines grid = _grid_lines(points, 0.5, PlanBox{{1.2, -10.0}, {2.6, 1.1}}, 100.0);
  // Exact comparison works here because multiples of 0.5 have no rounding error in a double. In x
  // the window 1.2 to 2.6 decides; in y the lower end is the plan's own -0.5, as the window
  // reaches down to -10.
  EXPECT_EQ(grid.xs, (std::vector<double>{1.5, 2.0, 2.5}));
  EXPECT_EQ(grid.ys, (std::vector<double>{-0.5, 0.0, 0.5, 1.0}));
  // Each line runs across the widened extent, cut at the visible edges.
  expect_point(grid.min, 1.2, -0.5);
  expect_point(grid.max, 2.6, 1.1);
  // Nothing visible, nothing given.
  const GridLines away = _grid_lines(points, 0.5, PlanBox{{10, 10}, {20, 20}}, 100.0);
  EXPECT_TRUE(away.xs.empty());
  EXPECT_TRUE(away.ys.empty());
}

TEST(RoomPlanViewGrid, ZoomedOutTheStepGrowsUntilLinesStandEightPixelsApart) {
  const std::vector<PlanPoint> points{{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  struct Case {
    double pixels_per_metre;
    double step;
  };
  // The pairs sit on both sides of the 8 pixel limit: 16 x 0.5 = 8 keeps the step, 15.9 x 0.5 =
  // 7.95 does not. The steps are 1, 2, 5, 10 and 20 times the base of 0.5 m, which is why 2.5
  // follows 1.0 and not 2.0.
  const Case cases[] = {{16.0, 0.5}, {15.9, 1.0}, {8.0, 1.0}, {7.9, 2.5}, {3.2, 2.5}, {3.1, 5.0}, {0.8, 10.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels_per_metre);
    const GridLines grid = _grid_lines(points, 0.5, kWholePlan, c.pixels_per_metre);
    EXPECT_DOUBLE_EQ(grid.step, c.step);
    // Coarser lines stay on the whole steps of the finer grid, from its first line on.
    ASSERT_FALSE(grid.xs.empty());
    // Written as i + 1 < size() because the size is unsigned and size() - 1 would wrap around for
    // an empty list. At a step of 10 m a single line is left and the loop does not run.
    for (std::size_t i = 0; i + 1 < grid.xs.size(); ++i) EXPECT_DOUBLE_EQ(grid.xs[i + 1] - grid.xs[i], c.step);
    EXPECT_GE(grid.xs.front(), -0.5);
    // Lines are counted from the plan's zero, not from the left edge of the extent: with a step of
    // 1 m the first line is 0, although the extent begins at -0.5.
    EXPECT_DOUBLE_EQ(std::remainder(grid.xs.front(), c.step), 0.0);
  }
}

TEST(RoomPlanViewGrid, APlanReachingFarGivesAFewHundredLinesAtMost) {
  // At 1e300 neighbouring doubles lie much further apart than a grid step, so adding a step to a
  // coordinate leaves it unchanged. The number of lines must therefore be bounded without relying
  // on a running sum that advances.
  for (const double far : {1e9, 1e12, 1e300}) {
    SCOPED_TRACE(far);
    const std::vector<PlanPoint> points{{0, -0.075}, {far, 0.075}};
    const double step = _grid_step(points);
    // The whole plan in 1,300 pixels, then a 13 m wide window far out at the largest zoom.
    const GridLines whole = _grid_lines(points, step, kWholePlan, 1300.0 / far);
    EXPECT_LE(whole.xs.size(), kMaxGridLinesPerAxis);
    EXPECT_LE(whole.ys.size(), kMaxGridLinesPerAxis);
    // The cap on the count must not be met at the cost of spacing: the step that comes out still
    // keeps the lines the minimum distance apart on screen.
    EXPECT_GE(whole.step * 1300.0 / far, kMinGridSpacingPx);
    // 13 m at 100 pixels per metre are again 1,300 pixels. For the largest value the added 13 is
    // lost in rounding and the window has no width at all.
    const PlanBox window{{far / 2.0, -4.0}, {far / 2.0 + 13.0, 4.0}};
    const GridLines near = _grid_lines(points, step, window, 100.0);
    EXPECT_LE(near.xs.size(), 4u);
    EXPECT_LE(near.ys.size(), 3u);
  }
  // Without a finite step there is nothing to draw by; without a scale only the cap holds.
  const std::vector<PlanPoint> points{{0, 0}, {4, 3}};
  // A step that is not a number yields no lines. With an unknown scale the 8 pixel rule cannot
  // apply, so the 0.5 m step stays and -0.5 to 4.5 gives 11 lines.
  EXPECT_TRUE(_grid_lines(points, std::nan(""), kWholePlan, 100.0).xs.empty());
  EXPECT_EQ(_grid_lines(points, 0.5, kWholePlan, std::nan("")).xs.size(), 11u);
}

TEST(RoomPlanViewBands, JustificationPutsTheBodyOnItsSide) {
  struct Case {
    const char* justify;
    double left_face;   // y of the face on the left of the direction (+x)
    double right_face;  // y of the face on the right
  };
  // The names say which face lies on the drawn line: for "left" the left face is at 0 and the 0.2
  // m body hangs to the right. "Center" and an unknown word are centred just like "as".
  for (const Case c : {Case{"as", 0.1, -0.1}, Case{"Center", 0.1, -0.1}, Case{"left", 0.0, -0.2},
                       Case{"right", 0.2, 0.0}, Case{"odd", 0.1, -0.1}}) {
    SCOPED_TRACE(c.justify);
    RoomPlanSegment row = wall(0, 0, 3, 0, "outer", 200.0);
    row.wall_justify = c.justify;
    const auto band = _wall_polygon_world(row);
    ASSERT_TRUE(band);
    // The corners go round the band: 0 and 1 are the left face, 2 and 3 the right face.
    EXPECT_NEAR((*band)[0].y, c.left_face, 1e-12);
    EXPECT_NEAR((*band)[1].y, c.left_face, 1e-12);
    EXPECT_NEAR((*band)[2].y, c.right_face, 1e-12);
    EXPECT_NEAR((*band)[3].y, c.right_face, 1e-12);
  }
  RoomPlanSegment thin = wall(0, 0, 1, 0);
  thin.wall_thickness_mm = 0.0;
  // A thickness of 0 counts as not given and becomes 150 mm, whereas a small positive one such as
  // 20 mm is raised to 50 mm.
  EXPECT_DOUBLE_EQ(_segment_wall_thickness_m(thin), 0.15);
  thin.wall_thickness_mm = 20.0;
  EXPECT_DOUBLE_EQ(_segment_wall_thickness_m(thin), 0.05);
  // A wall of zero length has no direction, so there is no side to put a band on and the result is
  // empty.
  EXPECT_FALSE(_wall_polygon_world(wall(2, 2, 2, 2)));
}

TEST(RoomPlanViewNodes, ExactCoordinatesAndTheThickestWall) {
  RoomPlanDraft draft;
  draft.outer_segments = {wall(0, 0, 4, 0, "outer", 150.0), wall(4, 0, 4, 3, "outer", 250.0)};
  draft.partition_segments = {wall(4.001, 3, 2, 3, "partition", 100.0), wall(7, 7, 7, 7, "partition", 300.0)};
  const auto nodes = _node_points_with_thickness(draft);
  // Eight wall ends make six nodes: (4, 0) is shared by two walls and takes the thicker one, 250
  // mm, and both ends of the last wall fall on (7, 7).
  ASSERT_EQ(nodes.size(), 6u);
  EXPECT_EQ(nodes[1].point, (PlanPoint{4, 0}));
  EXPECT_DOUBLE_EQ(nodes[1].thickness_m, 0.25);
  EXPECT_EQ(nodes[2].point, (PlanPoint{4, 3}));
  EXPECT_EQ(nodes[3].point, (PlanPoint{4.001, 3}));
  // One millimetre is enough to keep (4.001, 3) apart from (4, 3), so it has the partition's 100
  // mm and not the 250 mm of the outer wall beside it.
  EXPECT_DOUBLE_EQ(nodes[3].thickness_m, 0.1);
  // A wall of zero length: one node, its point counts for the view and it is picked there.
  EXPECT_EQ(nodes[5].point, (PlanPoint{7, 7}));
  const auto points = _geometry_points(draft, std::nullopt, false);
  EXPECT_EQ(std::count(points.begin(), points.end(), PlanPoint{7, 7}), 2);
  const auto hit = _nearest_segment(draft, {7.1, 7}, 0.18);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->segment_type, "partition");
  EXPECT_EQ(hit->segment_index, 1);
}

TEST(RoomPlanViewHits, PriorityAndLimits) {
  RoomPlanDraft draft;
  // Two outer walls and a partition over one another along y = 0.
  draft.outer_segments = {wall(0, 0, 4, 0, "outer", 200.0), wall(0, 0.05, 4, 0.05, "outer", 200.0)};
  draft.partition_segments = {wall(0, 0, 4, 0, "partition", 200.0)};
  // R-02 lies wholly inside R-01, and R-03 has no outline, so the room lookup must cope with an
  // empty polygon.
  draft.rooms = {room("R-01", {{0, 0}, {6, 0}, {6, 6}, {0, 6}}), room("R-02", {{1, 1}, {5, 1}, {5, 5}, {1, 5}}),
                 room("R-03", {})};
  draft.openings = {Json{{"opening_type", "window"}, {"center_x", 2.0}, {"center_y", 4.0}},
                    Json{{"opening_type", " Door "}, {"center_x", 2.0}, {"center_y", 4.0}, {"width_m", 0.0}},
                    Json{{"opening_type", "door"}, {"center_x", 5.0}, {"center_y", 4.0}, {"angle_deg", 90.0}}};
  draft.voids = {RoomPlanVoid{"rect", 3.0, 3.0, 1.0, 0.5}};

  struct SegmentCase {
    PlanPoint at;
    const char* type;
    int index;
    PlanPoint foot;
  };
  // At (1, 0.06) the second wall's line is nearer, 0.01 m against 0.06 m, yet the first wall wins:
  // inside the bands list order decides, not distance. At (4.15, 0) no band is hit, the line is
  // 0.15 m away and the returned point is held at the wall's end.
  for (const SegmentCase c : {SegmentCase{{1.0, 0.06}, "outer", 0, {1.0, 0.0}},    // in all three bands
                              SegmentCase{{1.0, 0.12}, "outer", 1, {1.0, 0.05}},   // only in the second
                              SegmentCase{{4.15, 0.0}, "outer", 0, {4.0, 0.0}}}) {  // beyond the end, by the line
    const auto hit = _nearest_segment(draft, c.at, 0.18);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->segment_type, c.type);
    EXPECT_EQ(hit->segment_index, c.index);
    EXPECT_NEAR(hit->point.x, c.foot.x, 1e-12);
    EXPECT_NEAR(hit->point.y, c.foot.y, 1e-12);
  }
  EXPECT_FALSE(_nearest_segment(draft, {2.0, -0.4}, 0.18));
  EXPECT_TRUE(_nearest_segment(draft, {2.0, -0.4}, 0.5));

  EXPECT_EQ(_room_code_at_world_point(draft, {3, 2}), "R-02");  // overlapping: the later one
  EXPECT_EQ(_room_code_at_world_point(draft, {0.5, 3}), "R-01");
  EXPECT_EQ(_room_code_at_world_point(draft, {7, 3}), "");

  // The window is never a candidate and does not count: the door at (2, 4) is door 0.
  const auto door = _nearest_door(draft, {2.3, 4.1}, 0.16);
  ASSERT_TRUE(door);
  // The index counts doors, not rows of the openings list, where this door is row 1. Its type "
  // Door " is matched without regard to blanks and case.
  EXPECT_EQ(door->door_index, 0);
  EXPECT_NEAR(door->point.x, 2.3, 1e-12);
  EXPECT_NEAR(door->point.y, 4.0, 1e-12);
  // A zero width is 0.9 m: the line ends at x = 2.45 and is picked within 0.18 m of it.
  EXPECT_TRUE(_nearest_door(draft, {2.62, 4.0}, 0.16));
  // The line ends at 2.45, so 2.62 is 0.17 m away and 2.64 is 0.19 m. The 0.16 passed in is thus
  // not the limit that takes effect.
  EXPECT_FALSE(_nearest_door(draft, {2.64, 4.0}, 0.16));
  // Turned by 90 degrees the door runs along y, and the point is 0.1 m beside it. Lying along x it
  // would be 0.4 m away and missed.
  const auto turned = _nearest_door(draft, {5.1, 4.4}, 0.16);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->door_index, 1);

  const auto inside = _nearest_void(draft, {3.4, 3.2}, 0.18);
  ASSERT_TRUE(inside);
  // A void answers with its centre, not with the nearest point on its edge. The limit counts from
  // the edge at x = 3.5: 3.67 is 0.17 m out, 3.69 is 0.19 m.
  EXPECT_EQ(inside->point, (PlanPoint{3, 3}));
  EXPECT_TRUE(_nearest_void(draft, {3.67, 3.0}, 0.18));
  EXPECT_FALSE(_nearest_void(draft, {3.69, 3.0}, 0.18));
}

TEST(RoomPlanViewHits, NodeLimitGrowsWithTheWall) {
  RoomPlanDraft draft;
  draft.outer_segments = {wall(0, 0, 4, 0, "outer", 400.0)};
  EXPECT_TRUE(_nearest_node(draft, {0.31, 0}, 0.2));   // 0.8 x 0.4 m
  EXPECT_FALSE(_nearest_node(draft, {0.33, 0}, 0.2));
  // The larger of the passed limit and 0.8 times the thickness holds, so 0.4 replaces the 0.32 m
  // that the wall gives.
  EXPECT_TRUE(_nearest_node(draft, {0.33, 0}, 0.4));
  const PickRadii near = _pick_radii(200.0);
  EXPECT_DOUBLE_EQ(near.node, 0.2);
  EXPECT_DOUBLE_EQ(near.door, 0.16);
  // Zoomed out, the radii are pixels turned into metres: 12 pixels at 10 per metre are 1.2 m for a
  // node. Zoomed in, fixed lower bounds take over, as 12 / 200 = 0.06 m is below 0.2 m. A scale of
  // 0 counts as one pixel per metre, which avoids a division by zero.
  const PickRadii far = _pick_radii(10.0);
  EXPECT_DOUBLE_EQ(far.node, 1.2);
  EXPECT_DOUBLE_EQ(far.void_, 1.0);
  EXPECT_DOUBLE_EQ(far.door, 0.9);
  EXPECT_DOUBLE_EQ(far.wall, 1.0);
  EXPECT_DOUBLE_EQ(_pick_radii(0.0).node, 12.0);
}

TEST(RoomPlanViewAnchorGrid, NeverFinerThanFiftyMillimetres) {
  struct Case {
    int snap_mm;
    PlanPoint in;
    PlanPoint out;
  };
  // A snap of 10, 0 or 25 is raised to 50 mm; 100 is kept. Exact halves go to the even multiple:
  // 0.125 / 0.05 = 2.5 becomes 2 and so 0.1, and 0.025 becomes 0.
  for (const Case c : {Case{10, {1.012, 0.074}, {1.0, 0.05}}, Case{0, {0.025, 0.076}, {0.0, 0.1}},
                       Case{100, {0.16, -0.26}, {0.2, -0.3}}, Case{25, {0.125, 0.0}, {0.1, 0.0}}}) {
    SCOPED_TRACE(c.snap_mm);
    RoomPlanDraft draft;
    draft.snap_mm = c.snap_mm;
    const PlanPoint snapped = _snap_to_anchor_grid(draft, c.in);
    EXPECT_NEAR(snapped.x, c.out.x, 1e-12);
    EXPECT_NEAR(snapped.y, c.out.y, 1e-12);
  }
}

TEST(RoomPlanViewTexts, ToolNamesAndRoomLabels) {
  for (const auto& [key, name] : std::vector<std::pair<std::string, std::string>>{
           {"outer", "SW"}, {"partition", "Partition"}, {"select", "Select"}, {"void", "Void"}, {"pick_room", "Pick Room"}}) {
    EXPECT_EQ(_tool_display_name(key), name);
  }

  std::map<std::string, RoomFinishTemplate> templates;
  for (const auto& row : default_room_finish_templates()) templates[row.template_code] = row;
  RoomPlanRoom kitchen = room("R-01");
  // The blanks around the name and the template code are deliberate: the label must show the
  // trimmed name and still find template FF-01.
  kitchen.room_name = " Dapur ";
  kitchen.finish_template_code = "FF-01 ";
  RoomPlanRoom same = room("R-02");
  same.finish_template_code = "XX-99";
  struct Case {
    const char* name;
    // This is a reference, so the rooms have to be declared before the cases and outlive them.
    const RoomPlanRoom& room;
    double width;
    double height;
    bool pdf;
    std::optional<RoomLabelTexts> expected;
  };
  // Code, name and finish need growing room. The name needs a width between 66 and 68, the finish
  // a height between 37 and 40. Print needs more width for the full finish text: at 80 it drops
  // the tile size that the screen still shows.
  const std::vector<Case> cases = {
      {"66 x 40: no name", kitchen, 66, 40, false, RoomLabelTexts{"R-01", "", "Homogeneous Tile 600x600"}},
      {"68 x 40: all", kitchen, 68, 40, false, RoomLabelTexts{"R-01", "Dapur", "Homogeneous Tile 600x600"}},
      {"68 x 37: no finish", kitchen, 68, 37, false, RoomLabelTexts{"R-01", "Dapur", ""}},
      {"24 wide: none", kitchen, 24, 40, false, std::nullopt},
      {"20 high: none", kitchen, 80, 20, false, std::nullopt},
      {"print 80: material alone", kitchen, 80, 40, true, RoomLabelTexts{"R-01", "Dapur", "Homogeneous Tile"}},
      {"screen 80: both", kitchen, 80, 40, false, RoomLabelTexts{"R-01", "Dapur", "Homogeneous Tile 600x600"}},
      {"print 92: both", kitchen, 92, 40, true, RoomLabelTexts{"R-01", "Dapur", "Homogeneous Tile 600x600"}},
      {"name equals code, unknown template", same, 100, 60, false, RoomLabelTexts{"R-02", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto texts = _room_label_texts(c.room, templates, c.width, c.height, c.pdf);
    // Stops before the texts are read if only one side has a label; when both are empty there is
    // nothing more to compare.
    ASSERT_EQ(texts.has_value(), c.expected.has_value());
    if (!texts) continue;
    EXPECT_EQ(texts->code, c.expected->code);
    EXPECT_EQ(texts->name, c.expected->name);
    EXPECT_EQ(texts->finish, c.expected->finish);
  }
}

}  // namespace
}  // namespace kalvoro::roomplan
