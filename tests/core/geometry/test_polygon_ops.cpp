/*
 * Checks areas, containment, line crossings and the interval arithmetic that cuts a polygon along
 * a scan line and takes holes out of it. Hand-worked shapes come first, mostly repeated at three
 * scales so that a tolerance suited to one size shows up at another. Seeded random polygons then
 * go through the same functions and are compared with answers worked out in whole numbers. The
 * last test joins the steps: a boundary and its holes are each cut on one line, and the hole
 * intervals are subtracted from the boundary's.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>

#include "core/geometry/polygon_ops.h"

namespace kalvoro::geometry {
namespace {

// Results are compared to exact values within this many metres per metre of scale.
constexpr double kRelativeTolerance = 1e-9;
// With coordinates in metres, the same shapes are tried at millimetre, metre and kilometre size.
constexpr double kScales[] = {1e-3, 1.0, 1e3};
constexpr unsigned kRandomSeed = 20261221;
constexpr int kRandomPolygons = 60;

// Scaling is about the origin, so expected positions and lengths grow by the factor and areas by
// its square.
Polygon scaled(const Polygon& points, double scale) {
  Polygon out;
  for (const PointXY& p : points) out.push_back({p.x * scale, p.y * scale});
  return out;
}

void expect_intervals(const std::vector<Interval>& actual, const std::vector<Interval>& expected,
                      double tolerance) {
  // The loop below indexes both lists, so a differing count must end the helper first. It ends
  // this helper only; the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].start, expected[i].start, tolerance) << "interval " << i;
    EXPECT_NEAR(actual[i].end, expected[i].end, tolerance) << "interval " << i;
  }
}

TEST(PolygonArea, ShoelaceAtEveryScale) {
  const Polygon square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  // The L is a 1 by 3 column plus a 1 by 1 foot, which makes 4. It is listed clockwise and the
  // square counterclockwise, and both must give a positive area.
  const Polygon clockwise_l{{0, 0}, {0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 0}};
  for (double s : kScales) {
    EXPECT_NEAR(_polygon_area(scaled(square, s)), 4.0 * s * s, kRelativeTolerance * s * s);
    EXPECT_NEAR(_polygon_area(scaled(clockwise_l, s)), 4.0 * s * s, kRelativeTolerance * s * s);
  }
  EXPECT_EQ(_polygon_area({{0, 0}, {1, 1}}), 0.0);
  // The line is left open: 5 and 4 make 9, while a closing side would add another 3.
  EXPECT_NEAR(_polyline_length({{0, 0}, {3, 4}, {3, 0}}), 9.0, 1e-12);
}

TEST(PointInPolygon, TriangleAndDegenerateCasesAtEveryScale) {
  const Polygon triangle{{0, 0}, {4, 0}, {2, 4}};
  struct Case {
    PointXY point;
    bool inside;
  };
  // The point (3.5, 3) lies within the triangle's bounding box but outside it, since the right
  // side has come in to x 2.5 at that height.
  const Case cases[] = {{{2, 1}, true}, {{3.5, 3}, false}, {{2, 3.9}, true}, {{-1, 1}, false},
                        {{2, -0.5}, false}, {{2, 4.5}, false}};
  for (double s : kScales) {
    for (const Case& c : cases) {
      EXPECT_EQ(_point_in_polygon({c.point.x * s, c.point.y * s}, scaled(triangle, s)), c.inside)
          << "scale " << s << " point " << c.point.x << "," << c.point.y;
    }
  }
  EXPECT_FALSE(_point_in_polygon({0.5, 0.5}, {{0, 0}, {1, 1}}));
}

TEST(LineIntersection, SegmentsAndInfiniteLines) {
  for (double s : kScales) {
    // At the smallest scale the cross product is 2e-3 times 2e-3, or 4e-6, which must still count
    // as a crossing. The fractions t and u measure along each segment, so they stay at 0.5 at each
    // scale.
    auto hit = _line_intersection({0, 0}, {2 * s, 0}, {1 * s, -1 * s}, {1 * s, 1 * s}, false, false,
                                  kIntersectionTolerance);
    ASSERT_TRUE(hit.has_value()) << s;
    EXPECT_NEAR(hit->x, 1 * s, kRelativeTolerance * s);
    EXPECT_NEAR(hit->y, 0, kRelativeTolerance * s);
    EXPECT_NEAR(hit->t, 0.5, 1e-12);
    EXPECT_NEAR(hit->u, 0.5, 1e-12);
  }
  EXPECT_FALSE(_line_intersection({0, 0}, {1, 0}, {2, -1}, {2, 1}).has_value());
  // Only the first segment may be extended. The hit is at t 2, twice its length, while u must
  // still fall within the second segment.
  auto extended = _line_intersection({0, 0}, {1, 0}, {2, -1}, {2, 1}, true, false);
  ASSERT_TRUE(extended.has_value());
  EXPECT_NEAR(extended->x, 2.0, 1e-12);
  EXPECT_NEAR(extended->t, 2.0, 1e-12);
  EXPECT_NEAR(extended->u, 0.5, 1e-12);
  // Parallel lines never meet; the tolerance is on the unscaled cross product.
  EXPECT_FALSE(_line_intersection({0, 0}, {1, 0}, {0, 1}, {1, 1}).has_value());
  // These segments cross at a right angle, but both are so short that the cross product is 1e-4
  // times 2e-3, or 2e-7, and they are treated as parallel.
  EXPECT_FALSE(_line_intersection({0, 0}, {1e-4, 0}, {0, -1e-3}, {0, 1e-3}).has_value());
}

TEST(PairwiseIntervals, MergesNearValuesAndDropsTheUnpaired) {
  struct Case {
    std::vector<double> crossings;
    std::vector<Interval> expected;
  };
  // Values are sorted, near ones are merged, and then each odd one is paired with the next. The
  // merging distance lies between 5e-10, which joins, and 2e-9, which does not.
  const Case cases[] = {
      {{3, 1}, {{1, 3}}},
      {{5, 1, 4, 2}, {{1, 2}, {4, 5}}},
      {{1, 2, 3}, {{1, 2}}},                     // a last unpaired value is dropped
      {{1, 1 + 5e-10, 3}, {{1 + 2.5e-10, 3}}},   // near values merge into their mean
      {{1, 1 + 5e-10}, {}},                      // merged to one value, nothing to pair
      {{2, 2 + 2e-9, 4, 6}, {{2, 2 + 2e-9}, {4, 6}}},
  };
  // The tolerance is far below the 2.5e-10 between the mean and either merged value, so keeping
  // one of the two instead of the mean would fail.
  for (const Case& c : cases) expect_intervals(_pairwise_intervals(c.crossings), c.expected, 1e-15);
}

TEST(PolygonAxisIntervals, LowerEndCountsUpperEndDoesNot) {
  // A diamond: a line through its top or bottom vertex finds no interval, a line through
  // its side vertices counts each of them once.
  const Polygon diamond{{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (double s : kScales) {
    const Polygon d = scaled(diamond, s);
    const double tol = kRelativeTolerance * s;
    // With "x" the line is level at the given y and the intervals run along x; with "y" the line
    // is upright and they run along y.
    expect_intervals(_polygon_axis_intervals(d, 0.0, "x"), {{-1 * s, 1 * s}}, tol);
    expect_intervals(_polygon_axis_intervals(d, 0.5 * s, "x"), {{-0.5 * s, 0.5 * s}}, tol);
    EXPECT_TRUE(_polygon_axis_intervals(d, 1 * s, "x").empty());
    // Both sides at the bottom vertex have their lower end there, so both count. The two equal
    // crossings merge into one, which leaves nothing to pair. At the top vertex neither side
    // counts.
    EXPECT_TRUE(_polygon_axis_intervals(d, -1 * s, "x").empty());
    expect_intervals(_polygon_axis_intervals(d, 0.0, "y"), {{-1 * s, 1 * s}}, tol);
  }
  // A rectangle's bottom edge lies on the line and is skipped; the sides count from their
  // lower end, so the bottom line is inside and the top line is not.
  const Polygon rect{{0, 0}, {5, 0}, {5, 4}, {0, 4}};
  expect_intervals(_polygon_axis_intervals(rect, 0.0, "x"), {{0, 5}}, 1e-12);
  EXPECT_TRUE(_polygon_axis_intervals(rect, 4.0, "x").empty());
  expect_intervals(_polygon_axis_intervals(rect, 0.0, "y"), {{0, 4}}, 1e-12);
  EXPECT_TRUE(_polygon_axis_intervals(rect, 5.0, "y").empty());
  // A U shape gives two intervals on a line through its arms.
  const Polygon u{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  expect_intervals(_polygon_axis_intervals(u, 2.0, "x"), {{0, 1}, {2, 3}}, 1e-12);
}

TEST(SubtractIntervals, HolesCutFragments) {
  struct Case {
    std::vector<Interval> base;
    std::vector<Interval> holes;
    std::vector<Interval> expected;
  };
  // One hole may touch several pieces: 3 to 7 trims the end of the first base interval and the
  // start of the second.
  const Case cases[] = {
      {{{0, 10}}, {}, {{0, 10}}},
      {{{0, 10}}, {{4, 6}}, {{0, 4}, {6, 10}}},
      {{{0, 10}}, {{6, 8}, {2, 3}}, {{0, 2}, {3, 6}, {8, 10}}},  // holes taken in order
      {{{0, 10}}, {{-1, 11}}, {}},                                // covered entirely
      {{{0, 10}}, {{-1, 2}, {9, 12}}, {{2, 9}}},                  // holes over the ends
      {{{0, 10}}, {{10, 12}, {-2, 0}}, {{0, 10}}},                // touching holes leave it alone
      {{{0, 10}}, {{2, 5}, {4, 7}}, {{0, 2}, {7, 10}}},           // overlapping holes
      {{{0, 4}, {6, 10}}, {{3, 7}}, {{0, 3}, {7, 10}}},
      {{{0, 10}}, {{3, 5}, {5, 7}}, {{0, 3}, {7, 10}}},           // no sliver between holes
  };
  for (const Case& c : cases) expect_intervals(_subtract_intervals(c.base, c.holes), c.expected, 1e-12);
}

// ---- Seeded random polygons against exact integer oracles ------------------------------

using Int = std::int64_t;
struct IntPoint {
  Int x;
  Int y;
};

// Star-shaped polygons with integer vertices; queries lie on half-integer coordinates.
std::vector<IntPoint> random_star(std::mt19937& rng) {
  std::uniform_int_distribution<int> count(3, 24);
  std::uniform_real_distribution<double> angle(0.0, 2.0 * 3.141592653589793);
  std::uniform_real_distribution<double> radius(5.0, 40.0);
  std::vector<double> angles(static_cast<size_t>(count(rng)));
  for (double& a : angles) a = angle(rng);
  std::sort(angles.begin(), angles.end());
  std::vector<IntPoint> points;
  for (double a : angles) {
    const double r = radius(rng);
    IntPoint p{static_cast<Int>(std::lround(r * std::cos(a))), static_cast<Int>(std::lround(r * std::sin(a)))};
    // Each point is compared with the one before it only, so the last point may still equal the
    // first.
    if (points.empty() || p.x != points.back().x || p.y != points.back().y) points.push_back(p);
  }
  return points;
}

// Even-odd containment of (qx2 / 2, qy2 / 2) with odd qx2, qy2, in exact integers on doubled
// coordinates; nothing when the point lies on an edge's line where it is crossed.
std::optional<bool> exact_inside(const std::vector<IntPoint>& poly, Int qx2, Int qy2) {
  bool inside = false;
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    const Int ax = 2 * poly[i].x, ay = 2 * poly[i].y;
    const Int bx = 2 * poly[(i + 1) % n].x, by = 2 * poly[(i + 1) % n].y;
    // Doubled vertices are even and the query is odd, so a vertex can't lie on the query's line
    // and needs no special rule.
    if ((ay > qy2) == (by > qy2)) continue;
    const Int dy = by - ay;
    // For a doubled edge from (8, 0) to (0, 8) and the query (1, 1), this is 7 * 8 + 1 * -8 = 48.
    // Divided by dy, which is 8, the crossing lies 6 to the right of the query.
    Int num = (ax - qx2) * dy + (qy2 - ay) * (bx - ax);  // (x_c - q_x) * dy
    if (num == 0) return std::nullopt;
    // The sign of num matches the side of the crossing only when dy is positive, so a downward
    // edge needs the flip.
    if (dy < 0) num = -num;
    if (num > 0) inside = !inside;
  }
  return inside;
}

Polygon to_polygon(const std::vector<IntPoint>& poly, double scale) {
  Polygon out;
  for (const IntPoint& p : poly) out.push_back({static_cast<double>(p.x) * scale, static_cast<double>(p.y) * scale});
  return out;
}

TEST(PolygonRandom, PointInPolygonMatchesExactOracle) {
  std::mt19937 rng(kRandomSeed);
  // Doubling and adding one turns this range into -89 to 89, which is even about the origin. The
  // radii stay within 40, so some queries fall outside the outline.
  std::uniform_int_distribution<int> coordinate(-45, 44);
  int checked = 0;
  for (int n = 0; n < kRandomPolygons; ++n) {
    const std::vector<IntPoint> poly = random_star(rng);
    if (poly.size() < 3) continue;
    for (int q = 0; q < 200; ++q) {
      const Int qx2 = 2 * coordinate(rng) + 1;
      const Int qy2 = 2 * coordinate(rng) + 1;
      const std::optional<bool> expected = exact_inside(poly, qx2, qy2);
      // A query on an edge has no agreed answer, and rounding could put it on either side once it
      // is scaled.
      if (!expected) continue;
      for (double s : kScales) {
        const PointXY point{static_cast<double>(qx2) / 2.0 * s, static_cast<double>(qy2) / 2.0 * s};
        ASSERT_EQ(_point_in_polygon(point, to_polygon(poly, s)), *expected)
            << "polygon " << n << " scale " << s << " query " << qx2 << "/2," << qy2 << "/2";
      }
      ++checked;
    }
  }
  // Skipped polygons and queries are not counted, so this keeps the test from passing with hardly
  // anything compared.
  EXPECT_GT(checked, 1000);
}

TEST(PolygonRandom, ScanIntervalsMatchExactCrossings) {
  std::mt19937 rng(kRandomSeed + 1);
  for (int n = 0; n < kRandomPolygons; ++n) {
    const std::vector<IntPoint> poly = random_star(rng);
    if (poly.size() < 3) continue;
    // Starting at an odd value and stepping by 6 keeps every line halfway between whole
    // coordinates, clear of all vertices. The outermost lines lie beyond the largest radius and
    // must give no interval.
    for (Int y2 = -91; y2 <= 91; y2 += 6) {
      // Exact crossings num / den in doubled units, merged when equal, then paired.
      struct Fraction {
        Int num;
        Int den;
      };
      std::vector<Fraction> crossings;
      const size_t count = poly.size();
      for (size_t i = 0; i < count; ++i) {
        const Int ax = 2 * poly[i].x, ay = 2 * poly[i].y;
        const Int bx = 2 * poly[(i + 1) % count].x, by = 2 * poly[(i + 1) % count].y;
        if (ay == by || y2 < std::min(ay, by) || y2 >= std::max(ay, by)) continue;
        // The crossing in doubled units is ax + (y2 - ay) * (bx - ax) / (by - ay). Putting it over
        // one denominator keeps it a whole-number fraction without rounding.
        Int num = ax * (by - ay) + (y2 - ay) * (bx - ax);
        Int den = by - ay;
        // The comparisons below multiply across, which keeps the order only while both
        // denominators are positive.
        if (den < 0) {
          num = -num;
          den = -den;
        }
        crossings.push_back({num, den});
      }
      auto less = [](const Fraction& a, const Fraction& b) { return a.num * b.den < b.num * a.den; };
      auto equal = [](const Fraction& a, const Fraction& b) { return a.num * b.den == b.num * a.den; };
      std::sort(crossings.begin(), crossings.end(), less);
      // Equal crossings have to become one, as near values do in _pairwise_intervals, or the pairs
      // after them would shift.
      crossings.erase(std::unique(crossings.begin(), crossings.end(), equal), crossings.end());
      for (double s : kScales) {
        std::vector<Interval> expected;
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
          // The further division by 2 goes back from doubled units to the polygon's own before
          // scaling.
          auto value = [&](const Fraction& f) { return static_cast<double>(f.num) / static_cast<double>(f.den) / 2.0 * s; };
          expected.push_back({value(crossings[i]), value(crossings[i + 1])});
        }
        const auto actual = _polygon_axis_intervals(to_polygon(poly, s), static_cast<double>(y2) / 2.0 * s, "x");
        SCOPED_TRACE(testing::Message() << "polygon " << n << " line " << y2 << "/2 scale " << s);
        // The slack grows with the scale above 1 but does not shrink below it: 1e-6 at 1000, and
        // 1e-9 at both 1 and 0.001.
        expect_intervals(actual, expected, kRelativeTolerance * std::max(1.0, s));
      }
    }
  }
}

TEST(PolygonRandom, RectangleLessRandomHolesMatchesExactCoverage) {
  std::mt19937 rng(kRandomSeed + 2);
  std::uniform_int_distribution<int> corner(0, 38);
  std::uniform_int_distribution<int> size(1, 12);
  std::uniform_int_distribution<int> hole_count(0, 6);
  constexpr int kWidth = 40;
  constexpr int kHeight = 30;
  for (int n = 0; n < kRandomPolygons; ++n) {
    struct Hole {
      int x0, y0, x1, y1;
    };
    std::vector<Hole> holes;
    for (int h = hole_count(rng); h > 0; --h) {
      // Holes start inside the boundary but may reach past its right or upper side: a start at 38
      // with size 12 ends at 50 on a width of 40. They may also overlap or touch one another.
      const int x0 = corner(rng), y0 = corner(rng) % kHeight;
      holes.push_back({x0, y0, x0 + size(rng), y0 + size(rng)});
    }
    for (int row = 0; row < kHeight; ++row) {
      // Exact oracle: the unit cells of the row not covered by any hole, joined into runs.
      std::vector<bool> free_cell(kWidth, true);
      for (const Hole& h : holes) {
        // The line runs through the middle of the row, at row + 0.5, so a hole counts from its y0
        // up to but not including y1.
        if (row < h.y0 || row >= h.y1) continue;
        for (int x = h.x0; x < std::min(h.x1, kWidth); ++x) free_cell[static_cast<size_t>(x)] = false;
      }
      for (double s : kScales) {
        std::vector<Interval> expected;
        // Neighbouring free cells are joined into one run. A hole over cells 4 and 5 leaves the
        // runs 0 to 4 and 6 to 40, and holes that touch leave no empty run between them.
        for (int x = 0; x < kWidth;) {
          if (!free_cell[static_cast<size_t>(x)]) {
            ++x;
            continue;
          }
          int end = x;
          while (end < kWidth && free_cell[static_cast<size_t>(end)]) ++end;
          expected.push_back({x * s, end * s});
          x = end;
        }
        const double line = (row + 0.5) * s;
        // The factor of 1 leaves the boundary in cell units; the real scale is applied where it is
        // cut below.
        const Polygon boundary = scaled({{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}}, 1.0);
        std::vector<Interval> hole_intervals;
        for (const Hole& h : holes) {
          const auto part = _polygon_axis_intervals(
              scaled({{double(h.x0), double(h.y0)}, {double(h.x1), double(h.y0)}, {double(h.x1), double(h.y1)}, {double(h.x0), double(h.y1)}}, s),
              line, "x");
          // Intervals from all holes go into one list in random order and may overlap, which the
          // subtraction has to handle.
          hole_intervals.insert(hole_intervals.end(), part.begin(), part.end());
        }
        const auto actual = _subtract_intervals(_polygon_axis_intervals(scaled(boundary, s), line, "x"), hole_intervals);
        SCOPED_TRACE(testing::Message() << "case " << n << " row " << row << " scale " << s);
        expect_intervals(actual, expected, kRelativeTolerance * std::max(1.0, s));
      }
    }
  }
}

}  // namespace
}  // namespace kalvoro::geometry
