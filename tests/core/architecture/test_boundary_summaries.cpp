/*
 * Walks sketched boundary rows into a chain and checks the perimeter, area, bounding box, skirting
 * and net area that come out of it. Rows and voids reach the summary functions either through the
 * options, beside a null payload, or inside a stored payload under its sketch keys. The table
 * cases build their rows from a scale factor, so one set of expected numbers serves small and
 * large figures: lengths grow with the scale, areas with its square. Later tests feed malformed
 * rows and void sizes, and the last one compares random polygons with an area worked out from
 * their vertices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/architecture/boundary_summaries.h"
#include "core/geometry/polygon_ops.h"

namespace kalvoro::architecture {
namespace {

// In the table below the shortest side that moves is 2 s, so 0.002 at the smallest scale. That is
// still ten times the 0.0002 gap which must break a chain, so open figures stay open there.
constexpr double kScales[] = {1e-3, 1.0, 1e3};
// Relative to the size of the figure: the walk adds a few roundings per row.
constexpr double kRelativeTolerance = 1e-12;

// Such a row holds no coordinates: it starts where the row before it ended, or at the origin when
// it comes first.
Json run(const char* direction, double length) { return {{"direction", direction}, {"length_m", length}}; }

// Walks counter-clockwise from the origin and returns to it. Other tests erase or replace rows by
// index, so the order matters: row 2 is the top side, from (4, 3) to (0, 3) at scale 1.
Json rectangle_rows(double scale) {
  return Json::array({run("right", 4 * scale), run("up", 3 * scale), run("left", 4 * scale), run("down", 3 * scale)});
}

// The options hold pointers to both lists, so the lists must live until the call returns; the
// default void list does, as a temporary of the caller's full expression. The null payload leaves
// these lists as the only source.
BoundarySketchSummary summary_of(const Json& segments, const Json& voids = Json::array()) {
  return floor_finish_sketch_summary(Json(), {.segments = &segments, .voids = &voids});
}

// Expected figures are given at scale 1 and multiplied up by the test. A negative perimeter means
// that it is not compared. The rows member is a plain function pointer, so the lambdas in the
// table must not capture anything.
struct BoundaryCase {
  const char* name;
  Json (*rows)(double scale);
  bool closed;
  bool continuous;
  long long segments;
  double perimeter;  // at scale 1
  double area;
  double length;
  double width;
};

// Continuous means that each row starts where the one before it ended. Closed asks for more: going
// out and back returns to the start, yet its two rows enclose nothing. Area and box are reported
// for closed chains only, so three sides of the rectangle have a perimeter of 4 + 3 + 4 = 11 and
// zeros elsewhere.
TEST(BoundarySummaries, ChainsAtEveryScale) {
  const BoundaryCase cases[] = {
      {"rectangle by directions", rectangle_rows, true, true, 4, 14, 12, 4, 3},
      {"without the last row", [](double s) {
         Json rows = rectangle_rows(s);
         rows.erase(rows.size() - 1);
         return rows;
       }, false, true, 3, 11, 0, 0, 0},
      {"out and back", [](double s) { return Json::array({run("right", 2 * s), run("left", 2 * s)}); },
       false, true, 2, 4, 0, 0, 0},
      {"triangle by coordinates, offset", [](double s) {
         // A 3-4-5 triangle: perimeter 12, area 3 * 4 / 2 = 6. The offset shows that the box is
         // the extent, 3 by 4, and not the largest coordinates, 8 by 9.
         return Json::array({{{"start_x", 5 * s}, {"start_y", 5 * s}, {"end_x", 8 * s}, {"end_y", 5 * s}},
                             {{"start_x", 8 * s}, {"start_y", 5 * s}, {"end_x", 8 * s}, {"end_y", 9 * s}},
                             {{"start_x", 8 * s}, {"start_y", 9 * s}, {"end_x", 5 * s}, {"end_y", 5 * s}}});
       }, true, true, 3, 12, 6, 3, 4},
      {"mixed: coordinates, then directions and an angle", [](double s) {
         // The second row takes its start, (2 s, 0), from the end of the first. The chain returns
         // to the origin only if the capitals and the padding of the last two directions are
         // ignored.
         return Json::array({{{"start_x", 0}, {"start_y", 0}, {"end_x", 2 * s}, {"end_y", 0}},
                             {{"direction", "by_angle"}, {"angle_deg", 90}, {"length_m", 2 * s}},
                             run("LEFT", 2 * s), run(" down ", 2 * s)});
       }, true, true, 4, 8, 4, 2, 2},
      {"clockwise winding has the same area", [](double s) {
         // This way round the signed shoelace sum is negative, so the summary has to report its
         // magnitude.
         return Json::array({run("up", 3 * s), run("right", 4 * s), run("down", 3 * s), run("left", 4 * s)});
       }, true, true, 4, 14, 12, 4, 3},
      {"zero-length rows are dropped", [](double s) {
         Json rows = rectangle_rows(s);
         // Counting this row and the one added at the end would give 6 segments instead of 4. The
         // last one would also break the chain, as its (1, 1) is not scaled and lies away from the
         // origin where the walk ends.
         rows.insert(rows.begin() + 1, run("up", 0));
         rows.push_back({{"start_x", 1}, {"start_y", 1}, {"end_x", 1}, {"end_y", 1}});
         return rows;
       }, true, true, 4, 14, 12, 4, 3},
      {"a broken chain is never closed", [](double s) {
         Json rows = rectangle_rows(s);
         // Starts 1 above the end of the row before, far beyond the join tolerance at each scale.
         // The row after it then runs down to (0, 1), so the walk misses its start as well.
         rows[2] = {{"start_x", 4 * s}, {"start_y", 3 * s + 1}, {"end_x", 0}, {"end_y", 3 * s + 1}};
         return rows;
       }, false, false, 4, -1, 0, 0, 0},
  };
  for (const BoundaryCase& c : cases) {
    for (double s : kScales) {
      const BoundarySketchSummary summary = summary_of(c.rows(s));
      const std::string where = std::string(c.name) + " at " + std::to_string(s);
      EXPECT_EQ(summary.boundary_closed, c.closed) << where;
      EXPECT_EQ(summary.continuous_boundary, c.continuous) << where;
      EXPECT_EQ(summary.segment_count, c.segments) << where;
      if (c.perimeter >= 0) {
        EXPECT_NEAR(summary.perimeter_m, c.perimeter * s, kRelativeTolerance * s * 100) << where;
      }
      // The tolerance follows the unit. At s = 1e-3 the rectangle has 1.2e-5 m2 and may be off by
      // 1e-16; at s = 1e3 it has 1.2e7 m2 and may be off by 1e-4. One fixed value could not suit
      // both.
      EXPECT_NEAR(summary.gross_area_m2, c.area * s * s, kRelativeTolerance * s * s * 100) << where;
      EXPECT_NEAR(summary.bounding_length_m, c.length * s, kRelativeTolerance * s * 100) << where;
      EXPECT_NEAR(summary.bounding_width_m, c.width * s, kRelativeTolerance * s * 100) << where;
      // Without voids nothing is taken off, so the two must be equal to the last bit.
      EXPECT_EQ(summary.net_area_base_m2, summary.gross_area_m2) << where;
    }
  }
}

// The limit lies between 0.00005 and 0.0002 m. Only the start of the third row moves; its end
// stays at (0, 3), so the last row still reaches the origin and this one joint decides both flags.
TEST(BoundarySummaries, JoinToleranceIsAbsolute) {
  const struct {
    double gap;
    bool joins;
  } gaps[] = {{0.00005, true}, {0.0002, false}};
  for (const auto& g : gaps) {
    Json rows = rectangle_rows(1.0);
    // The third row starts a little off the second's end.
    rows[2] = {{"start_x", 4 + g.gap}, {"start_y", 3}, {"end_x", 0}, {"end_y", 3}};
    const BoundarySketchSummary summary = summary_of(rows);
    EXPECT_EQ(summary.continuous_boundary, g.joins) << g.gap;
    EXPECT_EQ(summary.boundary_closed, g.joins) << g.gap;
  }
}

// The cosine of 90 degrees comes out near 6e-17 in floating point, not as zero, so end_x is about
// 1.2e-16 * s and needs its small tolerance.
TEST(BoundarySummaries, ByAngleRunsAlongItsAngle) {
  for (double s : kScales) {
    const Json rows = Json::array({{{"direction", "by_angle"}, {"angle_deg", 90}, {"length_m", 2 * s}, {"tag", 7}}});
    const Json normalized = _normalize_floor_finish_sketch_segments(rows);
    ASSERT_EQ(normalized.size(), 1u);
    EXPECT_NEAR(normalized[0]["end_x"].get<double>(), 0.0, 1e-15 * s);
    EXPECT_NEAR(normalized[0]["end_y"].get<double>(), 2 * s, 1e-15 * s);
    EXPECT_NEAR(normalized[0]["length_m"].get<double>(), 2 * s, 1e-15 * s);
    EXPECT_EQ(normalized[0]["tag"], 7);  // keys of the row travel along
  }
}

TEST(BoundarySummaries, SkirtingVoidsAndNetArea) {
  Json rows = rectangle_rows(1.0);
  rows.insert(rows.begin(), run("right", 0));  // dropped: indexes count the rows that move
  // The skirting list is read against the rows left after the empty one is dropped, where 1 and 3
  // are the 3 m sides. Had the empty row kept its index, they would be the 4 m sides. Numeric text
  // counts as a number; the negative, unreadable and too large entries have no effect.
  const Json data{{"ffSketchSegments", rows},
                  {"ffSketchVoids", Json::array({{{"width_m", 1.0}, {"length_m", 2.0}},
                                                 {{"width_m", "0.5"}, {"length_m", 2.0}},
                                                 {{"width_m", -3.0}, {"length_m", 2.0}}})},
                  {"ffSketchNoSkirtingSegments", Json::array({1, "3", -1, "x", 9})}};
  const BoundarySketchSummary summary = floor_finish_sketch_summary(data);
  EXPECT_EQ(summary.segment_count, 4);
  // The void with the negative width is counted but adds no area: 1 * 2 + 0.5 * 2 = 3, which
  // leaves 12 - 3 = 9 net.
  EXPECT_EQ(summary.void_count, 3);
  EXPECT_DOUBLE_EQ(summary.no_skirting_length_m, 6.0);  // the two 3 m rows
  EXPECT_DOUBLE_EQ(summary.skirting_m, 8.0);
  EXPECT_DOUBLE_EQ(summary.void_area_m2, 3.0);
  EXPECT_DOUBLE_EQ(summary.net_area_base_m2, 9.0);

  // A void of 25 m2 in a floor of 12 m2: the net area stops at zero instead of going to -13.
  const Json big_void = Json::array({{{"width_m", 5.0}, {"length_m", 5.0}}});
  EXPECT_EQ(summary_of(rectangle_rows(1.0), big_void).net_area_base_m2, 0.0);

  // Given rows replace the stored ones, an empty list too.
  const Json none = Json::array();
  // Only the segments are replaced, so the three stored voids still count. A chain without rows
  // has no gap and is therefore continuous, but it encloses nothing.
  const BoundarySketchSummary given = floor_finish_sketch_summary(data, {.segments = &none});
  EXPECT_EQ(given.segment_count, 0);
  EXPECT_TRUE(given.continuous_boundary);
  EXPECT_FALSE(given.boundary_closed);
  EXPECT_EQ(given.void_count, 3);

  // The first key shows that insertion order is kept; sorted keys would put boundary_closed ahead
  // of segment_count.
  const Json json = boundary_sketch_summary_json(summary);
  ASSERT_EQ(json.size(), 12u);
  EXPECT_EQ(json.begin().key(), "segment_count");
  EXPECT_EQ(json["boundary_closed"], true);
}

TEST(BoundarySummaries, NeverFailOnMalformedRows) {
  Json rows = rectangle_rows(1.0);
  // Lands between "up" and "left". Skipping it must leave the walk at (4, 3), or the rectangle
  // would not close.
  rows.insert(rows.begin() + 2, "not a row");
  rows.push_back(7);
  rows.push_back(Json());
  const Json voids = Json::array({"x", {{"width_m", 2}, {"length_m", 1}}});
  const BoundarySketchSummary summary = summary_of(rows, voids);
  EXPECT_TRUE(summary.boundary_closed);
  EXPECT_DOUBLE_EQ(summary.gross_area_m2, 12.0);
  EXPECT_EQ(summary.void_count, 1);

  // Payloads that are no maps, stored lists that are no arrays, and a row with an unusable
  // direction and length all give an empty summary without throwing.
  for (const Json& data : {Json(), Json(3), Json("text"), Json::array({1}),
                           Json{{"ffSketchSegments", "rows"}, {"ffSketchVoids", 4}},
                           Json{{"ffSketchSegments", Json::array({{{"direction", 5}, {"length_m", "abc"}}})}}}) {
    const BoundarySketchSummary empty = floor_finish_sketch_summary(data);
    EXPECT_EQ(empty.segment_count, 0) << data.dump();
    EXPECT_EQ(empty.gross_area_m2, 0.0) << data.dump();
  }
  EXPECT_EQ(wall_finish_sketch_summary(Json("x")).panel_count, 0);
}

// The first void has only a height, 1 * 2 = 2; in the second the length wins over the height, 1 *
// 0.5 = 0.5. That makes 2.5 of void and 12 - 2.5 = 9.5 net. The skirting stays at the full 14 m,
// since the floor-finish exclusion list must not take 4 m off a wall finish.
TEST(BoundarySummaries, WallFinishVoidsMayGiveTheirHeight) {
  const Json data{{"wfSketchSegments", rectangle_rows(1.0)},
                  {"wfSketchVoids", Json::array({{{"width_m", 1.0}, {"height_m", 2.0}},
                                                 {{"width_m", 1.0}, {"length_m", 0.5}, {"height_m", 2.0}}})},
                  {"ffSketchNoSkirtingSegments", Json::array({0})}};
  const WallFinishSketchSummary summary = wall_finish_sketch_summary(data);
  EXPECT_EQ(summary.panel_count, 4);
  EXPECT_DOUBLE_EQ(summary.void_area_m2, 2.5);
  EXPECT_DOUBLE_EQ(summary.net_area_base_m2, 9.5);
  EXPECT_DOUBLE_EQ(summary.skirting_m, 14.0);
  const Json json = boundary_sketch_summary_json(summary);
  ASSERT_EQ(json.size(), 13u);
  EXPECT_EQ(json["panel_count"], 4);
}

// A void's extent read from absent, blank and unreadable values: only an absent length_m
// lets a wall-finish void take its height; a floor-finish void never does.
TEST(BoundarySummaries, VoidSizesFromAbsentBlankAndUnreadableValues) {
  struct VoidCase {
    Json row;
    double floor_finish_area;
    double wall_finish_area;
  };
  // A usable row is 1.5 by 2, so 3.0. The two areas differ only in rows without a length_m; a
  // blank or null length is present, so it reads as zero and the height is not consulted.
  const VoidCase cases[] = {
      {{{"width_m", 1.5}, {"length_m", 2}}, 3.0, 3.0},
      {{{"width_m", 1.5}, {"height_m", 2}}, 0.0, 3.0},
      {{{"width_m", 1.5}, {"length_m", ""}, {"height_m", 2}}, 0.0, 0.0},
      {{{"width_m", 1.5}, {"length_m", nullptr}, {"height_m", 2}}, 0.0, 0.0},
      {{{"width_m", "1.5"}, {"height_m", "2"}}, 0.0, 3.0},
      {{{"width_m", "abc"}, {"length_m", 2}}, 0.0, 0.0},
      {{{"width_m", -1}, {"length_m", 2}}, 0.0, 0.0},
      {{{"width_m", 1.5}, {"height_m", "abc"}}, 0.0, 0.0},
  };
  for (const VoidCase& c : cases) {
    const Json voids = Json::array({c.row});
    const Json segments = rectangle_rows(1.0);
    EXPECT_DOUBLE_EQ(floor_finish_sketch_summary(Json(), {.segments = &segments, .voids = &voids}).void_area_m2,
                     c.floor_finish_area)
        << c.row.dump();
    EXPECT_DOUBLE_EQ(wall_finish_sketch_summary(Json(), {.segments = &segments, .voids = &voids}).void_area_m2,
                     c.wall_finish_area)
        << c.row.dump();
  }
}

// Star-shaped polygons walked as rows (by angle, by coordinates, by preset direction)
// against the shoelace area of their vertices.
TEST(BoundarySummaries, RandomClosedChainsMatchTheShoelaceArea) {
  // A fixed seed repeats the same polygons from run to run. The distribution's algorithm is left
  // to the standard library, so another library may draw others.
  std::mt19937 random(20261226);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (double s : kScales) {
    for (int trial = 0; trial < 200; ++trial) {
      // The draw stays below 1, so the count runs from 3, the fewest that enclose an area, to 16.
      const int count = 3 + static_cast<int>(unit(random) * 14);
      std::vector<double> angles;
      for (int i = 0; i < count; ++i) angles.push_back(unit(random) * 2 * M_PI);
      // In sorted order the vertices go once round the centre; unsorted, the edges could cross.
      std::sort(angles.begin(), angles.end());
      const geometry::PointXY centre{(unit(random) - 0.5) * 100 * s, (unit(random) - 0.5) * 100 * s};
      std::vector<geometry::PointXY> vertices;
      for (double angle : angles) {
        const double radius = (0.5 + unit(random) * 10) * s;
        vertices.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
      }
      Json rows = Json::array();
      double perimeter = 0;
      for (int i = 0; i < count; ++i) {
        const geometry::PointXY& a = vertices[i];
        const geometry::PointXY& b = vertices[(i + 1) % count];
        const double length = geometry::point_distance(a, b);
        perimeter += length;
        // The first row must carry coordinates, because a by_angle row would start the chain at
        // the origin instead of at vertices[0]. A later coordinate row starts at the exact vertex
        // while the walk arrives there with rounding errors, which have to stay within the join
        // tolerance.
        if (i == 0 || unit(random) < 0.3) {
          rows.push_back({{"start_x", a.x}, {"start_y", a.y}, {"end_x", b.x}, {"end_y", b.y}});
        } else {
          rows.push_back({{"direction", "by_angle"}, {"length_m", length},
                          {"angle_deg", std::atan2(b.y - a.y, b.x - a.x) * 180.0 / M_PI}});
        }
      }
      const BoundarySketchSummary summary = summary_of(rows);
      // Radii reach 10.5 s, so a polygon is at most about 21 s across; 20 s serves as its size in
      // the tolerances, squared for the area.
      const double size = 20 * s;
      // Stops the test here, since an open chain reports no area or box and the comparisons below
      // would only repeat the failure.
      ASSERT_TRUE(summary.boundary_closed) << trial << " at " << s;
      EXPECT_NEAR(summary.gross_area_m2, geometry::_polygon_area(vertices), 1e-9 * size * size) << trial;
      EXPECT_NEAR(summary.perimeter_m, perimeter, 1e-9 * size) << trial;
      const auto [min_x, max_x] = std::minmax_element(vertices.begin(), vertices.end(),
                                                      [](auto& p, auto& q) { return p.x < q.x; });
      EXPECT_NEAR(summary.bounding_length_m, max_x->x - min_x->x, 1e-9 * size) << trial;
    }
  }
}

}  // namespace
}  // namespace kalvoro::architecture
