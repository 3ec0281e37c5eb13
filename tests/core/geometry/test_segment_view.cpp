// The view rules of the segment-chain canvas: bounds, fit and transform, zoom scales,
// marker sizes, the main column's turn on screen, points along segments and overlay sides.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/geometry/segment_view.h"

namespace kalvoro::geometry::segment {
namespace {

constexpr double kTolerance = 1e-9;
constexpr double kQuotedTolerance = 0.0005;  // values quoted to three decimals

Json line(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}};
}

// Checks the axes one by one without stopping, so a single run shows both when both are off.
void expect_point(const QPointF& actual, double x, double y, double tolerance = kTolerance) {
  EXPECT_NEAR(actual.x(), x, tolerance);
  EXPECT_NEAR(actual.y(), y, tolerance);
}

TEST(SegmentViewBounds, OneSegmentGrowsFromItsLowestCornerThenTheMargin) {
  // The height of 0 is first raised to 0.1 m by moving the far edge alone, then 0.8 m is added on
  // each side. In y this runs from 0 - 0.8 to 0.1 + 0.8 = 0.9, so the segment is slightly off
  // centre.
  const QRectF bounds = _view_bounds(_chain_world_points(Json::array({line(0, 0, 2, 0)})), false);
  EXPECT_NEAR(bounds.left(), -0.8, kTolerance);
  EXPECT_NEAR(bounds.top(), -0.8, kTolerance);
  EXPECT_NEAR(bounds.right(), 2.8, kTolerance);
  EXPECT_NEAR(bounds.bottom(), 0.9, kTolerance);

  // A point gives the minimum on both axes; print uses the smaller margin.
  const QRectF point = _view_bounds({QPointF(1, 1)}, false);
  // 0.1 + 2 × 0.8 on each axis.
  EXPECT_NEAR(point.width(), 1.7, kTolerance);
  EXPECT_NEAR(point.height(), 1.7, kTolerance);
  const QRectF print = _view_bounds({QPointF(0, 0), QPointF(10, 2)}, true);
  EXPECT_NEAR(print.left(), -0.25, kTolerance);  // 2.5 % of 10 m
  EXPECT_NEAR(print.top(), -0.12, kTolerance);   // at least 0.12 m
  // Margins are worked out per axis: 10 + 2 × 0.25 = 10.5 across. Downwards 2.5 % of 2 m is 0.05
  // m, so the floor applies and 2 + 2 × 0.12 = 2.24.
  EXPECT_NEAR(print.width(), 10.5, kTolerance);
  EXPECT_NEAR(print.height(), 2.24, kTolerance);
}

TEST(SegmentViewBounds, NoSegmentsGiveTheOriginAndArcsTheirSamples) {
  // With no rows one point still comes back, so the bounds have something to enclose.
  const auto origin = _chain_world_points(Json::array());
  ASSERT_EQ(origin.size(), 1u);
  expect_point(origin[0], 0, 0);
  Json arc = line(0, 0, 2, 0);
  arc["geometry_type"] = "arc";
  arc["arc_bulge_m"] = 0.5;
  // The total depends on how densely the arc is sampled, so a change of the sampling changes this
  // number.
  EXPECT_EQ(_chain_world_points(Json::array({arc, line(2, 0, 2, 1)})).size(), 31u);
}

TEST(SegmentViewTransform, FitCentresTheChainAndInvertsWithPanAndZoom) {
  const QRectF rect = _drawing_rect(1000, 700, false);
  // The insets are 24 at the sides and 20 above and below: 1000 - 48 = 952 and 700 - 40 = 660.
  // Print uses 6 all round.
  EXPECT_EQ(rect, QRectF(24, 20, 952, 660));
  // 10 - 48 would be negative, so each side is raised to 40, which keeps the fitted scale
  // positive.
  EXPECT_EQ(_drawing_rect(10, 10, false), QRectF(24, 20, 40, 40));
  EXPECT_EQ(_drawing_rect(1000, 700, true), QRectF(6, 6, 988, 688));

  const QRectF bounds = _view_bounds(_chain_world_points(Json::array({line(0, 0, 2, 0)})), false);
  const double scale = _view_pixels_per_metre(bounds, rect, 1.0);
  // The smaller ratio wins so that both axes fit: 952 / 3.6 is about 264 and 660 / 1.7 about 388,
  // so the width decides.
  EXPECT_NEAR(scale, std::min(952 / 3.6, 660 / 1.7), kTolerance);
  // The segment lies 0.05 m below the centre line of the rectangle (y grows down).
  const QPointF start = _world_to_screen({0, 0}, bounds, rect, scale, {});
  EXPECT_NEAR(start.y(), rect.center().y() + 0.05 * scale, kTolerance);
  // (1, 0.05) is the centre of the bounds and has to land on the centre of the rectangle.
  EXPECT_NEAR(_world_to_screen({1, 0.05}, bounds, rect, scale, {}).x(), rect.center().x(), kTolerance);

  const QPointF offset(37, -12);
  const double zoomed = _view_pixels_per_metre(bounds, rect, 3.0);
  const QPointF screen = _world_to_screen({1.7, -0.3}, bounds, rect, zoomed, offset);
  // The way back needs the same bounds, rectangle, scale and offset as the way there; a mismatch
  // in one of them shifts the point.
  expect_point(_screen_to_world(screen, bounds, rect, zoomed, offset), 1.7, -0.3);
  // A degenerate scale never divides by less than 0.0001.
  const QPointF far = _screen_to_world(rect.center() + QPointF(1, 0), bounds, rect, 0.0, {});
  EXPECT_NEAR(far.x() - bounds.center().x(), 10000.0, 1e-6);
}

TEST(SegmentViewTransform, WheelStepsAreClamped) {
  EXPECT_NEAR(_wheel_zoom_scale(1.0, 120), 1.15, kTolerance);
  // The sign of the delta counts, not its size: -1 already gives a full step of 1 / 1.15.
  EXPECT_NEAR(_wheel_zoom_scale(1.0, -1), 0.8695652173913044, kTolerance);
  EXPECT_NEAR(_wheel_zoom_scale(1.0, 960), 1.15, kTolerance) << "one step per event";
  // 17 × 1.15 = 19.55 is cut to 18, and 0.21 / 1.15, about 0.183, is raised to 0.2.
  EXPECT_EQ(_wheel_zoom_scale(17.0, 120), 18.0);
  EXPECT_EQ(_wheel_zoom_scale(0.21, -120), 0.2);
}

TEST(SegmentViewScales, ZoomAndPrintDriveAnnotationsAndTexts) {
  struct Case {
    double view_scale;
    double annotation;
    double text;
  };
  // Annotations shrink with zoom while texts grow. At 4.0 the values agree with 4 to the power
  // -0.25 and 4 to the power 0.22. The same powers give about 0.486 for annotations at 18, and
  // 1.495 and 0.702 at 0.2, so 0.58, 1.08 and 0.84 are limits.
  for (const Case& c : {Case{1.0, 1.0, 1.0}, Case{18.0, 0.58, 1.889}, Case{0.2, 1.08, 0.84}, Case{4.0, 0.7071, 1.3566}}) {
    SCOPED_TRACE(c.view_scale);
    EXPECT_NEAR(_annotation_scale(c.view_scale), c.annotation, kQuotedTolerance);
    EXPECT_NEAR(_text_scale(c.view_scale, 1.0), c.text, kQuotedTolerance);
  }
  EXPECT_EQ(_drawing_text_multiplier(false, 1.3), 1.0);
  EXPECT_EQ(_drawing_text_multiplier(true, 1.3), 1.3);
  // The factor can enlarge print text but not shrink it; 0.7 and 0.0 both end at 1.
  EXPECT_EQ(_drawing_text_multiplier(true, 0.7), 1.0);
  EXPECT_EQ(_drawing_text_multiplier(true, 0.0), 1.0);
  EXPECT_NEAR(_text_scale(1.0, _drawing_text_multiplier(true, 1.3)), 1.3, kTolerance);

  EXPECT_NEAR(_dimension_line_offset(1.0, 1.0), 26.0, kTolerance);
  EXPECT_NEAR(_dimension_text_offset(1.0, 1.0), 11.28, kTolerance);
  EXPECT_NEAR(_segment_label_offset(1.0, 1.0), 35.6, kTolerance);
  // 12 × 0.58 = 6.96 is raised to 8, and 12 × 1.08 = 12.96 is cut to 12. Without an upper limit,
  // 12.96 stands.
  EXPECT_NEAR(_scaled_radius(12.0, 0.58, 8.0, 12.0), 8.0, kTolerance);
  EXPECT_NEAR(_scaled_radius(12.0, 1.08, 8.0, 12.0), 12.0, kTolerance);
  EXPECT_NEAR(_scaled_radius(12.0, 1.08, 8.0), 12.96, kTolerance);
  EXPECT_NEAR(_scaled_font_size(8.5, 2.15, 7.6, 13.6), 13.6, kTolerance);
}

TEST(SegmentViewScales, AnnotationSideByWidgetRegion) {
  // -1 needs both an x below 550 of 1000 and a y beyond 140 of 700; the cases sit right on those
  // borders.
  EXPECT_EQ(_annotation_side({100, 600}, 1000, 700), -1);  // lower left
  EXPECT_EQ(_annotation_side({549, 141}, 1000, 700), -1);
  EXPECT_EQ(_annotation_side({550, 600}, 1000, 700), 1);   // right part
  EXPECT_EQ(_annotation_side({100, 140}, 1000, 700), 1);   // top band
}

TEST(SegmentViewMarkers, SizesGrowSlowerThanTheDrawingAndStayWithinBounds) {
  EXPECT_NEAR(_marker_pixels_per_metre(100.0, 1.0), 100.0, kTolerance);
  EXPECT_NEAR(_marker_pixels_per_metre(100.0, 18.0), 48.0, kTolerance);
  // 300 mm at 100 pixels per metre is 30. The last two cases hit the limits: -5 is raised to 10,
  // and 1500 mm, which would be 150, is cut to 54.
  EXPECT_NEAR(_marker_screen_length(Json(300), 600, 100.0), 30.0, kTolerance);
  EXPECT_NEAR(_marker_screen_length(Json(), 600, 50.0), 30.0, kTolerance) << "missing reads the default";
  EXPECT_NEAR(_marker_screen_length(Json("x"), 300, 100.0), 30.0, kTolerance);
  EXPECT_NEAR(_marker_screen_length(Json(-5), 300, 100.0), 10.0, kTolerance);
  EXPECT_NEAR(_marker_screen_length(Json(1500), 300, 100.0), 54.0, kTolerance);
}

// The stored rotation is counter-clockwise in the y-up world; on screen (y down) it turns
// the other way, so a column on a 30 degree wall lies along that wall.
TEST(SegmentViewMarkers, MainColumnTurnsWithTheWorldNotAgainstIt) {
  EXPECT_EQ(_main_column_screen_turn_deg(30.0), -30.0);
  const QPointF along_wall = _main_column_screen_axis(30.0);
  // Bounds and rectangle are both 2 by 2 at scale 1, so the world origin lands on (1, 1), and
  // taking that off leaves the wall's direction. Going through _world_to_screen ties the column's
  // turn to the same flip of y as the drawing.
  const QPointF wall = _world_to_screen({std::cos(std::numbers::pi / 6), std::sin(std::numbers::pi / 6)},
                                        QRectF(-1, -1, 2, 2), QRectF(0, 0, 2, 2), 1.0, {}) -
                       QPointF(1, 1);
  expect_point(along_wall, wall.x(), wall.y());
  expect_point(_main_column_screen_axis(90.0), 0.0, -1.0);  // axis "y" points up the screen
}

TEST(SegmentViewAlong, PointsAndTangentsOfLinesAndArcs) {
  Json rows = Json::array({line(0, 0, 4, 0), line(4, 0, 4, 0)});
  auto at = _segment_world_point_and_tangent(rows, 0, Json(0.25));
  expect_point(at.point, 1, 0);
  expect_point(at.tangent, 1, 0);
  // Unreadable ratios read as 0.5, the middle at x = 2, and 7 is clamped to the end.
  expect_point(_segment_world_point_and_tangent(rows, 0, Json("abc")).point, 2, 0);
  expect_point(_segment_world_point_and_tangent(rows, 0, Json(7)).point, 4, 0);
  // An index past the rows gives the origin and a unit tangent to the right, so callers still get
  // a direction.
  at = _segment_world_point_and_tangent(rows, 5, Json(0.5));
  expect_point(at.point, 0, 0);
  expect_point(at.tangent, 1, 0);

  // A half circle bulging left (up) of its chord, and one bulging right: a quarter of the
  // way along, each tangent points on along the travel from start to end.
  const double h = std::sqrt(0.5);
  Json arc = line(0, 0, 2, 0);
  arc["geometry_type"] = "arc";
  arc["arc_bulge_m"] = 1.0;
  // A bulge of half the chord makes a half circle of radius 1 round (1, 0). A quarter of the way
  // is 45 degrees on from the start, at (1 - h, h).
  at = _segment_world_point_and_tangent(Json::array({arc}), 0, Json(0.25));
  expect_point(at.point, 1 - h, h);
  expect_point(at.tangent, h, h);
  expect_point(_segment_world_point_and_tangent(Json::array({arc}), 0, Json(0.5)).point, 1, 1);
  arc["arc_bulge_m"] = -1.0;
  at = _segment_world_point_and_tangent(Json::array({arc}), 0, Json(0.25));
  expect_point(at.point, 1 - h, -h);
  expect_point(at.tangent, h, -h);
}

TEST(SegmentViewAlong, NodesAreUniqueInFirstSeenOrder) {
  // A closed triangle has six segment ends but three nodes: the last end returns to the origin and
  // matches the first key.
  const auto nodes = _chain_world_nodes(Json::array({line(0, 0, 1, 0), line(1, 0, 1, 1), line(1, 1, 0, 0)}));
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].first, "0.0000|0.0000");
  EXPECT_EQ(nodes[1].first, "1.0000|0.0000");
  EXPECT_EQ(nodes[2].first, "1.0000|1.0000");
}

TEST(SegmentViewAlong, OverlaySides) {
  // Side A is the positive offset and side B the negative one; for both, the positive comes first.
  EXPECT_EQ(_overlay_side_offsets(Json("left"), 6.0), std::vector<double>({6.0}));
  EXPECT_EQ(_overlay_side_offsets(Json("side_b"), 6.0), std::vector<double>({-6.0}));
  EXPECT_EQ(_overlay_side_offsets(Json("right"), 6.0), std::vector<double>({-6.0}));
  EXPECT_EQ(_overlay_side_offsets(Json(""), 6.0), std::vector<double>({6.0, -6.0}));
  EXPECT_EQ(_overlay_side_offsets(Json(), 6.0), std::vector<double>({6.0, -6.0}));
}

}  // namespace
}  // namespace kalvoro::geometry::segment
