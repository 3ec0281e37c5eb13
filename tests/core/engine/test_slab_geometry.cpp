/*
 * Checks the steps that turn stored slab rows into cut bar lengths. Edge rows are sampled into
 * points and joined into a boundary polygon, void rows become polygons of their own, and evenly
 * spaced scan lines across the bounding size then give the pieces. The helpers are free functions
 * called on small JSON rows, so the tests share no state and can run in any order. Unusable rows
 * are expected to shrink or empty the result, not to throw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/engine/slab_geometry.h"

namespace kalvoro::engine {
namespace {

constexpr double kTolerance = 1e-12;

// The chord is 2 m long on the x axis, and the padded, upper-case shape makes each use check
// trimming and case folding too. The extra keys go in with update, which stores a null, where
// merge_patch would delete the key and lose the null-control case.
Json arc_row(const Json& extra = Json::object()) {
  Json row{{"start_x", 0}, {"start_y", 0}, {"end_x", 2}, {"end_y", 0}, {"shape", " ARC "}};
  row.update(extra);
  return row;
}

TEST(SlabClipGeometry, ArcControlPointRules) {
  struct Case {
    const char* name;
    Json extra;
    double mid_y;  // the curve at t = 0.5: half-way between the chord and the control point
  };
  const Case cases[] = {
      {"no control keys: default bulge of max(0.35, 0.22 x 2)", Json::object(), 0.22},
      {"control at the origin is kept", Json{{"control_x", 0}, {"control_y", 0}}, 0.0},
      {"one key present, the other read as 0", Json{{"control_x", 1}}, 0.0},
      {"null key counts as present", Json{{"control_x", nullptr}, {"control_y", nullptr}}, 0.0},
      {"stored control", Json{{"control_x", 1}, {"control_y", -2}}, -1.0},
  };
  for (const Case& c : cases) {
    // An arc has 48 pieces, so 49 points, and index 24 is t = 0.5. With both ends at y = 0 the
    // curve there reaches half the control's y: a stored -2 gives -1.
    const auto points = _calc_slab_segment_points(arc_row(c.extra));
    ASSERT_EQ(points.size(), 49u) << c.name;
    EXPECT_NEAR(points[24].y, c.mid_y, kTolerance) << c.name;
    EXPECT_EQ(points.front().x, 0.0);
    EXPECT_EQ(points.back().x, 2.0);
  }
  // A stored origin control point pulls the curve towards (0, 0), so t = 0.5 lies at x = 0.5.
  EXPECT_NEAR(_calc_slab_segment_points(arc_row(Json{{"control_x", 0}, {"control_y", 0}}))[24].x, 0.5, kTolerance);
  EXPECT_EQ(_calc_slab_segment_points(arc_row(), 8).size(), 9u);

  // A 1 m chord gives 0.22 x 1 = 0.22, below the floor, so the offset is 0.35.
  const PointXY offset_1m = _calc_slab_default_arc_control(0, 0, 1, 0);
  EXPECT_NEAR(offset_1m.y, 0.35, kTolerance);
  // A chord without length has no direction to offset along, so the point itself comes back.
  const PointXY zero_chord = _calc_slab_default_arc_control(1, 2, 1, 2);
  EXPECT_EQ(zero_chord.x, 1.0);
  EXPECT_EQ(zero_chord.y, 2.0);
  EXPECT_EQ(_calc_slab_shape(Json{{"shape", "curve"}}), "line");
  EXPECT_EQ(_calc_slab_segment_points(Json{{"end_x", "3"}, {"end_y", "abc"}}).back().x, 3.0);
}

TEST(SlabClipGeometry, BoundaryPolygonJoinsEdgesInStoredOrder) {
  const Json square = Json::parse(R"([
    {"start_x": 0, "start_y": 0, "end_x": 1, "end_y": 0},
    {"start_x": 1, "start_y": 0, "end_x": 1, "end_y": 1},
    {"start_x": 1, "start_y": 1, "end_x": 0, "end_y": 1},
    {"start_x": 0, "start_y": 1, "end_x": 0, "end_y": 0.0000005}
  ])");
  EXPECT_EQ(_calc_slab_polygon_from_segments(square).size(), 4u);  // closing point within 1e-6 dropped
  Json with_arc = square;
  with_arc[0]["shape"] = "arc";
  // The arc has 49 points but shares both ends with its neighbours, which adds 47 to the four
  // corners.
  EXPECT_EQ(_calc_slab_polygon_from_segments(with_arc).size(), 4u + 47u);
  EXPECT_TRUE(_calc_slab_polygon_from_segments(Json::array()).empty());
  EXPECT_TRUE(_calc_slab_polygon_from_segments(Json("not rows")).empty());
}

TEST(SlabClipGeometry, VoidPolygonsByShape) {
  const auto circle = _calc_slab_void_polygon(Json::parse(R"({"shape": "Circle", "center_x": 1, "center_y": 2, "radius_m": 0.5})"));
  ASSERT_EQ(circle.size(), 48u);
  EXPECT_NEAR(circle[0].x, 1.5, kTolerance);
  EXPECT_NEAR(circle[0].y, 2.0, kTolerance);
  EXPECT_NEAR(circle[12].x, 1.0, kTolerance);  // a quarter turn counter-clockwise
  EXPECT_NEAR(circle[12].y, 2.5, kTolerance);
  // Called without a count the circle has 64 points, while a void circle has 48.
  EXPECT_EQ(_calc_slab_circle_points(0, 0, 1).size(), 64u);

  // A row without a shape is read as a rectangle, here spanning x = 2 -+ 0.5.
  const auto rect = _calc_slab_void_polygon(Json::parse(R"({"center_x": 2, "center_y": 1, "width_m": 1, "length_m": -4})"));
  ASSERT_EQ(rect.size(), 4u);
  EXPECT_NEAR(rect[0].x, 1.5, kTolerance);
  EXPECT_NEAR(rect[1].x, 2.5, kTolerance);
  EXPECT_NEAR(rect[2].y, 1.0, kTolerance);  // negative size counts as 0

  struct PolyCase {
    const char* points;
    size_t count;
  };
  // Points may be maps or arrays, and array values after the second are ignored. Entries that are
  // not readable points are skipped, and a last point equal to the first is dropped.
  const PolyCase polys[] = {
      {R"([{"x": 0, "y": 0}, [1, 0, 9], {"x": 1, "y": 1}, {"x": 0, "y": 0}])", 3},
      {R"([[0, 0], [0, 0]])", 1},  // two points left and the last equals the first
      {R"([{"x": 0, "y": 0}, "junk", 5, [1]])", 1},
  };
  for (const PolyCase& c : polys) {
    Json row{{"shape", "poly"}, {"points", Json::parse(c.points)}};
    EXPECT_EQ(_calc_slab_void_polygon(row).size(), c.count) << c.points;
  }
}

TEST(SlabClipGeometry, PieceLengthsWithoutUsableInput) {
  const Json edges = Json::parse(R"([
    {"start_x": 0, "start_y": 0, "end_x": 5, "end_y": 0}, {"start_x": 5, "start_y": 0, "end_x": 5, "end_y": 4},
    {"start_x": 5, "start_y": 4, "end_x": 0, "end_y": 4}, {"start_x": 0, "start_y": 4, "end_x": 0, "end_y": 0}])");
  const Json none = Json::array();
  auto pieces = [&](const Json& rows, const Json& voids, double spacing) {
    return _calc_slab_rebar_piece_lengths({.edge_rows = rows, .void_rows = voids, .axis = "X", .bounding_length = 5,
                                           .bounding_width = 4, .spacing = spacing, .cover = 0.025});
  };
  EXPECT_TRUE(pieces(none, none, 0.15).empty());
  EXPECT_TRUE(pieces(edges, none, 0.0).empty());
  EXPECT_TRUE(pieces(edges, none, -1.0).empty());
  EXPECT_TRUE(pieces(Json::array({edges[0]}), none, 0.15).empty());  // two points, no polygon
  // floor(4 / 0.15) + 1 = 27 lines, the last at y = 0.025 + 26 x 0.15 = 3.925, still inside the 4
  // m width.
  EXPECT_EQ(pieces(edges, none, 0.15).size(), 27u);
  // Degenerate voids are ignored: a zero-radius circle and a two-point polygon.
  const Json degenerate = Json::parse(R"([{"shape": "circle", "center_x": 2, "center_y": 2, "radius_m": 0},
                                          {"shape": "poly", "points": [[1, 1], [2, 2]]}])");
  EXPECT_EQ(pieces(edges, degenerate, 0.15), pieces(edges, none, 0.15));
  // A tiny spacing is floored at 0.1 mm rather than looping without end.
  EXPECT_EQ(_calc_slab_rebar_piece_lengths({.edge_rows = edges, .void_rows = none, .axis = "Y", .bounding_length = 0.01,
                                            .bounding_width = 4, .spacing = 1e-9, .cover = 0.0})
                .size(),
            101u);
}

}  // namespace
}  // namespace kalvoro::engine
