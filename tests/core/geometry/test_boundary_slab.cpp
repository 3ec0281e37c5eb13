/*
 * Checks slab boundary geometry by passing JSON edge and void rows through it and comparing the
 * results with worked numbers. The tests run from unit and arc helpers through row normalisation
 * to the sketch summary, void outlines and the final check on an edited slab. Small builders
 * supply raw rows with just endpoints and a shape, so lengths, directions and arc controls have to
 * be derived by the code under test. The last test draws boundaries from a fixed seed and compares
 * containment with an integer oracle at three scales, which exposes a tolerance that suits only
 * one size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <random>

#include "core/geometry/boundary_slab.h"

namespace kalvoro::geometry::boundary {
namespace {

constexpr double kTolerance = 1e-6;  // the worked values are given to six decimals
constexpr double kScales[] = {1e-3, 1.0, 1e3};

Json line(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}, {"shape", "line"}};
}

Json arc(double sx, double sy, double ex, double ey) {
  Json row = line(sx, sy, ex, ey);
  row["shape"] = "arc";
  return row;
}

// The modulo joins the last corner back to the first, so n corners give n rows and a closed chain.
// Callers that need an open one erase or alter a row afterwards.
Json polyline_chain(const std::vector<PointXY>& corners) {
  Json rows = Json::array();
  for (size_t i = 0; i < corners.size(); ++i) {
    const PointXY& a = corners[i];
    const PointXY& b = corners[(i + 1) % corners.size()];
    rows.push_back(line(a.x, a.y, b.x, b.y));
  }
  return rows;
}

TEST(SlabUnits, MillimetreConversions) {
  EXPECT_DOUBLE_EQ(_m_to_mm_value(Json(0.15)), 150.0);
  EXPECT_EQ(_m_to_mm_value(Json(-1)), 0.0);
  EXPECT_DOUBLE_EQ(_mm_to_m_value(Json("250")), 0.25);
  // 12.5 mm becomes "12", so an exact half does not go up here. Negative and unreadable input both
  // give "0" rather than an error.
  EXPECT_EQ(_mm_text_from_m(Json(0.0125)), "12");
  EXPECT_EQ(_mm_text_from_m(Json(2.5)), "2500");
  EXPECT_EQ(_mm_text_from_m(Json(-0.3)), "0");
  EXPECT_EQ(_mm_text_from_m(Json("abc")), "0");
}

TEST(SlabArcs, DefaultControlOffsetsAndCurveLength) {
  struct Case {
    double chord;
    double offset;
  };
  // The offsets fit 0.22 of the chord with a floor of 0.35: a chord of 1 would give 0.22 and is
  // raised to 0.35, while 2 gives 0.44 and 4 gives 0.88.
  for (const Case& c : {Case{1.0, 0.35}, Case{2.0, 0.44}, Case{4.0, 0.88}}) {
    const PointXY control = _default_arc_control(0, 0, c.chord, 0);
    EXPECT_NEAR(control.x, c.chord / 2, 1e-12);
    EXPECT_NEAR(control.y, c.offset, 1e-12);
    // The curve itself peaks at half the offset.
    const PointXY peak = _quadratic_point({0, 0}, control, {c.chord, 0}, 0.5);
    EXPECT_NEAR(peak.y, c.offset / 2, 1e-12);
  }
  const PointXY vertical = _default_arc_control(0, 0, 0, 2);  // left of an upward chord is -x
  EXPECT_NEAR(vertical.x, -0.44, 1e-12);
  // A chord of 1e-10 has no usable direction, so the control falls on its midpoint and the 0.35
  // floor is not applied.
  const PointXY tiny = _default_arc_control(1, 1, 1 + 1e-10, 1);
  EXPECT_NEAR(tiny.x, 1 + 5e-11, 1e-15);
  EXPECT_EQ(tiny.y, 1.0);

  const Json normalised = _normalize_slab_segments(Json::array({arc(0, 0, 2, 0)}));
  ASSERT_EQ(normalised.size(), 1u);
  EXPECT_NEAR(normalised[0]["control_x"].get<double>(), 1.0, 1e-12);
  EXPECT_NEAR(normalised[0]["control_y"].get<double>(), 0.44, 1e-12);
  // The length is that of the sampled polyline, not of the exact curve, which measures about
  // 2.06278. Changing the sample count therefore changes this figure, and the perimeters and areas
  // below with it.
  EXPECT_NEAR(normalised[0]["length_m"].get<double>(), 2.062675, kTolerance);
  // 24 chords need 25 points, both ends included.
  EXPECT_EQ(_sample_arc_points(normalised[0]).size(), 25u);
}

TEST(SlabNormalize, ShapesControlsChainingAndIdempotence) {
  Json at_origin = arc(0, 0, 2, 0);
  at_origin["control_x"] = 0.0;
  at_origin["control_y"] = 1e-10;  // within 1e-9 of the origin: replaced by the default
  Json with_control = arc(0, 0, 2, 0);
  with_control["control_x"] = 1.0;
  with_control["control_y"] = -1.0;
  Json stale_line = line(0, 0, 1, 0);
  // " Curve " is not taken as an arc even without its spaces and capital, so the row falls back to
  // a line and must lose its leftover control.
  stale_line["control_x"] = 5;
  stale_line["shape"] = " Curve ";
  const Json rows = Json::array({at_origin, with_control, stale_line,
                                 Json{{"direction", "diagonal"}, {"angle_deg", 90}, {"length_m", 2}},
                                 line(3, 3, 3, 3)});
  const Json edges = _normalize_slab_segments(rows);
  ASSERT_EQ(edges.size(), 4u);  // the zero-length row is dropped
  EXPECT_NEAR(edges[0]["control_y"].get<double>(), 0.44, 1e-12);
  EXPECT_EQ(edges[1]["control_y"].get<double>(), -1.0);
  EXPECT_EQ(edges[2]["shape"], "line");
  EXPECT_FALSE(edges[2].contains("control_x"));
  // A chained row with an unknown direction runs by its angle, from the last end.
  EXPECT_NEAR(edges[3]["start_x"].get<double>(), 1.0, 1e-12);
  // The previous kept edge ends at (1, 0); 90 degrees over 2 m leads to (1, 2), and the direction
  // is rewritten to match the angle.
  EXPECT_NEAR(edges[3]["end_y"].get<double>(), 2.0, 1e-12);
  EXPECT_EQ(edges[3]["direction"], "up");
  // Normalised rows must pass through unchanged, derived fields included, or repeated edits would
  // make a boundary drift.
  EXPECT_EQ(_normalize_slab_segments(edges), edges);
}

TEST(SlabSummary, ArcRectangleBothWindings) {
  struct Case {
    Json rows;
    double gross;
    double bounding_width;
  };
  // The sampled arc and its chord enclose 0.292824: two thirds of 2 x 0.22, less 1/576 of that for
  // the 24 chords. The 2 x 1 rectangle loses this in the first case, 2 - 0.292824 = 1.707176, and
  // gains it in the second. The outward bulge also adds its 0.22 peak to the bounding width.
  const Case cases[] = {
      // Counter-clockwise: the default arc bulges into the slab.
      {Json::array({arc(0, 0, 2, 0), line(2, 0, 2, 1), line(2, 1, 0, 1), line(0, 1, 0, 0)}), 1.707176, 1.0},
      // Clockwise: it bulges out, below the chord.
      {Json::array({line(0, 0, 0, 1), line(0, 1, 2, 1), line(2, 1, 2, 0), arc(2, 0, 0, 0)}), 2.292824, 1.22},
  };
  for (const Case& c : cases) {
    const Json summary = _slab_sketch_summary(c.rows, Json::array());
    EXPECT_TRUE(summary["boundary_closed"].get<bool>());
    EXPECT_TRUE(summary["continuous_boundary"].get<bool>());
    EXPECT_EQ(summary["segment_count"], 4);
    // 2.062675 for the arc plus 1 + 2 + 1 for the lines; the winding does not affect it.
    EXPECT_NEAR(summary["perimeter_m"].get<double>(), 6.062675, kTolerance);
    EXPECT_EQ(summary["skirting_m"], summary["perimeter_m"]);
    EXPECT_EQ(summary["no_skirting_length_m"].get<double>(), 0.0);
    EXPECT_NEAR(summary["gross_area_m2"].get<double>(), c.gross, kTolerance);
    EXPECT_NEAR(summary["bounding_length_m"].get<double>(), 2.0, kTolerance);
    EXPECT_NEAR(summary["bounding_width_m"].get<double>(), c.bounding_width, kTolerance);
    EXPECT_NEAR(summary["net_area_base_m2"].get<double>(), c.gross, kTolerance);
  }
}

TEST(SlabSummary, GapsAndTwoEdgeChains) {
  const Json square = polyline_chain({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  Json inner_gap = square;
  // A break between neighbouring edges clears both flags and leaves area and bounds at zero, but
  // the perimeter still adds up the edge lengths.
  inner_gap[1]["start_x"] = 2.00001;  // 1e-5 m gap between edges 0 and 1
  const Json summary = _slab_sketch_summary(inner_gap, Json::array());
  EXPECT_FALSE(summary["continuous_boundary"].get<bool>());
  EXPECT_FALSE(summary["boundary_closed"].get<bool>());
  EXPECT_EQ(summary["gross_area_m2"].get<double>(), 0.0);
  EXPECT_EQ(summary["bounding_length_m"].get<double>(), 0.0);
  EXPECT_NEAR(summary["perimeter_m"].get<double>(), 8.0, 1e-4);

  Json closing_gap = square;
  // A gap between the last end and the first start affects closure alone, so the chain still
  // counts as continuous.
  closing_gap[3]["end_y"] = 0.00001;
  const Json open = _slab_sketch_summary(closing_gap, Json::array());
  EXPECT_TRUE(open["continuous_boundary"].get<bool>());
  EXPECT_FALSE(open["boundary_closed"].get<bool>());

  Json within = square;
  // Together with the 1e-5 gaps above, this places the joining tolerance between 5e-7 and 1e-5 m.
  within[3]["end_y"] = 5e-7;
  EXPECT_TRUE(_slab_sketch_summary(within, Json::array())["boundary_closed"].get<bool>());

  // The ends meet and the arc encloses some area, yet two edges do not count as closed. Three do:
  // the flat three-corner chain in the guard test gets as far as the area check.
  const Json lens = Json::array({arc(0, 0, 2, 0), line(2, 0, 0, 0)});
  EXPECT_FALSE(_slab_sketch_summary(lens, Json::array())["boundary_closed"].get<bool>());
}

TEST(SlabSummary, VoidAreasByShapeNeverBelowZero) {
  const Json voids = Json::parse(R"([
    {"shape": "circle", "center_x": 1, "center_y": 1, "radius_m": 0.5},
    {"shape": "rect", "center_x": 1, "center_y": 1, "width_m": 1, "length_m": 2},
    {"shape": "poly", "points": [{"x": 0, "y": 0}, {"x": 1, "y": 1}]}
  ])");
  const Json square = polyline_chain({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  const Json summary = _slab_sketch_summary(square, voids);
  EXPECT_EQ(summary["void_count"], 3);
  // The circle gives pi x 0.25 = 0.785398 and the rectangle 1 x 2. The two-point polygon adds no
  // area but is still counted as a void.
  EXPECT_NEAR(summary["void_area_m2"].get<double>(), 0.785398 + 2.0, kTolerance);
  EXPECT_NEAR(summary["net_area_base_m2"].get<double>(), 16.0 - 2.785398, kTolerance);

  // 100 m2 of void in a 16 m2 slab must stop at zero, not give -84. The capitals show that the
  // shape name is matched without regard to case.
  const Json huge = Json::parse(R"([{"shape": "RECT", "width_m": 10, "length_m": 10}])");
  EXPECT_EQ(_slab_sketch_summary(square, huge)["net_area_base_m2"].get<double>(), 0.0);
}

TEST(SlabVoids, OutlinesCentresAndTranslation) {
  // Points may be objects or pairs. "junk" is skipped and the closing copy of the first point
  // dropped, which leaves three.
  const Json closed_poly = Json::parse(R"({"shape": "poly", "points": [{"x": 0, "y": 0}, [1, 0], {"x": 1, "y": 1}, "junk", {"x": 0, "y": 0}]})");
  EXPECT_EQ(_void_poly_points(closed_poly).size(), 3u);
  // With only two points the repeated one is kept, unlike the closing copy above.
  const Json two = Json::parse(R"({"shape": "poly", "points": [{"x": 0, "y": 0}, {"x": 0, "y": 0}]})");
  EXPECT_EQ(_void_poly_points(two).size(), 2u);
  const PointXY centre = _void_center(closed_poly);
  // On a triangle the mean of the vertices equals the area centroid, so these values do not tell
  // which of the two is used.
  EXPECT_NEAR(centre.x, 2.0 / 3.0, 1e-12);
  EXPECT_NEAR(centre.y, 1.0 / 3.0, 1e-12);

  const auto circle = _calc_slab_void_polygon_like(Json::parse(R"({"shape": "circle", "center_x": 1, "radius_m": 0})"));
  ASSERT_EQ(circle.size(), 32u);
  EXPECT_NEAR(circle[0].x, 1.01, 1e-12);  // radius at least 0.01 m for containment
  // A void without a shape is outlined as a rectangle, starting at its lowest x and y. The zero
  // length becomes a half size of 0.01, hence y from 0.99 to 1.01.
  const auto rect = _calc_slab_void_polygon_like(Json::parse(R"({"center_x": 2, "center_y": 1, "width_m": 1, "length_m": 0})"));
  ASSERT_EQ(rect.size(), 4u);
  EXPECT_NEAR(rect[0].x, 1.5, 1e-12);
  EXPECT_NEAR(rect[0].y, 0.99, 1e-12);
  EXPECT_NEAR(rect[2].y, 1.01, 1e-12);

  const Json moved = _translate_slab_void_rows(Json::array({closed_poly, Json{{"shape", "circle"}, {"radius_m", 1}}}), 1, 2);
  EXPECT_EQ(moved[0]["points"].size(), 3u);
  // The pair [1, 0] moves by (1, 2) to (2, 2) and comes back as an object with x and y. The circle
  // has no centre, so its shift starts from 0.
  EXPECT_DOUBLE_EQ(moved[0]["points"][1]["x"].get<double>(), 2.0);
  EXPECT_DOUBLE_EQ(moved[0]["points"][1]["y"].get<double>(), 2.0);
  EXPECT_DOUBLE_EQ(moved[1]["center_y"].get<double>(), 2.0);
  EXPECT_EQ(moved[1]["radius_m"], 1);
}

TEST(SlabGuards, SelfCrossingContainmentAndMessagesAtEveryScale) {
  for (double s : kScales) {
    const Json square = polyline_chain({{0, 0}, {2 * s, 0}, {2 * s, 2 * s}, {0, 2 * s}});
    const Json bow_tie = polyline_chain({{0, 0}, {2 * s, 2 * s}, {2 * s, 0}, {0, 2 * s}});
    EXPECT_FALSE(_boundary_self_intersects(square)) << s;
    EXPECT_TRUE(_boundary_self_intersects(bow_tie)) << s;
    Json inside_void = Json::array({Json{{"center_x", s}, {"center_y", s}, {"width_m", 0.5 * s}, {"length_m", 0.5 * s}}});
    // This void spans 1.75s to 2.25s in x across the edge at 2s, so lying partly outside is enough
    // to fail.
    Json outside_void = Json::array({Json{{"center_x", 2 * s}, {"center_y", s}, {"width_m", 0.5 * s}, {"length_m", 0.5 * s}}});
    if (s >= 1.0) {  // below 1 the 0.01 m minimum half size dominates the tiny void
      EXPECT_TRUE(_voids_inside_boundary(square, inside_void)) << s;
    }
    EXPECT_FALSE(_voids_inside_boundary(square, outside_void)) << s;
  }
  EXPECT_FALSE(_boundary_self_intersects(Json::array({line(0, 0, 1, 0), line(1, 0, 1, 1)})));
  // Without a usable boundary the answer is false even when there are no voids to place.
  EXPECT_FALSE(_voids_inside_boundary(Json::array(), Json::array()));
  EXPECT_FALSE(_voids_inside_boundary(Json::array({line(0, 0, 1, 0)}), Json::array()));

  const Json square = polyline_chain({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  struct Case {
    Json rows;
    Json voids;
    bool ok;
    const char* message;
  };
  // Without its closing edge this chain still crosses itself, so the message it gets proves that
  // closure is checked before crossing.
  Json open_bow_tie = polyline_chain({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
  open_bow_tie.erase(3);
  // The rows follow the order of the checks: closure, area, crossing, voids. The first failure
  // supplies the message, so each row must pass the checks before its own. The lopsided bow-tie
  // keeps a net area of 2 for that reason.
  const Case cases[] = {
      {square, Json::array(), true, ""},
      {open_bow_tie, Json::array(), false, "Boundary slab harus tetap tertutup dan kontinu."},
      {polyline_chain({{0, 0}, {1, 0}, {2, 0}}), Json::array(), false, "Area slab hasil edit harus lebih besar dari 0."},
      // A lopsided bow-tie: a symmetric one has no area and fails the area check first.
      {polyline_chain({{0, 0}, {4, 2}, {4, 0}, {0, 1}}), Json::array(), false, "Boundary hasil edit saling berpotongan dan tidak valid."},
      {square, Json::parse(R"([{"center_x": 2, "center_y": 1, "width_m": 0.5, "length_m": 0.5}])"), false,
       "Ada void yang keluar dari boundary setelah operasi ini."},
  };
  for (const Case& c : cases) {
    const auto [ok, message] = _validate_slab_boundary_preview(c.rows, c.voids);
    EXPECT_EQ(ok, c.ok) << c.rows.dump();
    EXPECT_EQ(message, c.message);
  }
}

TEST(SlabBoundaryPoints, DropsTheClosingPoint) {
  const Json square = polyline_chain({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  EXPECT_EQ(_sample_boundary_points(square).size(), 4u);
  const Json with_arc = Json::array({arc(0, 0, 2, 0), line(2, 0, 2, 1), line(2, 1, 0, 1), line(0, 1, 0, 0)});
  // Each edge leaves its end point to the next one: 24 from the arc and one from each of the three
  // lines.
  EXPECT_EQ(_sample_boundary_points(with_arc).size(), 24u + 3u);
}

// Seeded random boundaries with rectangular voids, against an exact integer oracle: vertices
// are whole numbers and void corners lie on half-integers, so no corner sits on an edge
// unless the oracle says so (those cases are skipped).
constexpr unsigned kRandomSeed = 5105;
constexpr int kRandomBoundaries = 40;

struct IntPoint {
  long long x, y;
};

// Counts crossings of a ray towards +x, in doubled coordinates so that half-integers stay whole.
// Doubled vertices are even and the query is odd, so the ray cannot pass through a vertex. An
// empty result means the point lies on an edge.
std::optional<bool> exact_inside(const std::vector<IntPoint>& poly, long long qx2, long long qy2) {
  bool inside = false;
  for (size_t i = 0; i < poly.size(); ++i) {
    const long long ax = 2 * poly[i].x, ay = 2 * poly[i].y;
    const long long bx = 2 * poly[(i + 1) % poly.size()].x, by = 2 * poly[(i + 1) % poly.size()].y;
    if ((ay > qy2) == (by > qy2)) continue;
    // This is the distance from the query to the crossing, multiplied by the edge's rise to avoid
    // a division. For the edge (2, 0) to (2, 2) and doubled query (1, 1) it is 3 x 4 = 12, a
    // crossing to the right. A falling edge has a negative rise, so the sign is turned back below.
    long long num = (ax - qx2) * (by - ay) + (qy2 - ay) * (bx - ax);
    if (num == 0) return std::nullopt;
    if (by < ay) num = -num;
    if (num > 0) inside = !inside;
  }
  return inside;
}

TEST(SlabVoidContainment, RandomBoundariesMatchExactOracleAtEveryScale) {
  std::mt19937 rng(kRandomSeed);
  std::uniform_int_distribution<int> vertex_count(3, 30);
  std::uniform_real_distribution<double> angle(0.0, 2.0 * std::numbers::pi);
  std::uniform_real_distribution<double> radius(60.0, 400.0);
  std::uniform_int_distribution<int> centre(-300, 299);
  std::uniform_int_distribution<int> half(11, 60);  // at least 0.011 m at the smallest scale
  int inside_cases = 0;
  int outside_cases = 0;
  for (int n = 0; n < kRandomBoundaries; ++n) {
    std::vector<double> angles(static_cast<size_t>(vertex_count(rng)));
    for (double& a : angles) a = angle(rng);
    std::sort(angles.begin(), angles.end());
    std::vector<IntPoint> poly;
    for (double a : angles) {
      const double r = radius(rng);
      IntPoint p{std::lround(r * std::cos(a)), std::lround(r * std::sin(a))};
      // Rounding can put neighbouring angles on one point, and the repeat is dropped. The last
      // point may still equal the first; the oracle passes over that edge because it has no
      // height.
      if (poly.empty() || p.x != poly.back().x || p.y != poly.back().y) poly.push_back(p);
    }
    if (poly.size() < 3) continue;
    for (int v = 0; v < 20; ++v) {
      // The centre is odd and the half sizes even in doubled units, so each corner comes out odd,
      // as the oracle needs.
      const long long cx2 = 2 * centre(rng) + 1, cy2 = 2 * centre(rng) + 1;
      const long long hx2 = 2 * half(rng), hy2 = 2 * half(rng);
      // Empty once a corner lies on an edge, and it then stays empty. Otherwise it is true only if
      // all four corners are inside; the void's sides are not examined.
      std::optional<bool> expected = true;
      for (long long sx : {-1, 1}) {
        for (long long sy : {-1, 1}) {
          const auto corner = exact_inside(poly, cx2 + sx * hx2, cy2 + sy * hy2);
          if (!corner) expected.reset();
          else if (expected && !*corner) expected = false;
        }
      }
      if (!expected) continue;
      (*expected ? inside_cases : outside_cases)++;
      for (double s : kScales) {
        Json rows = Json::array();
        for (size_t i = 0; i < poly.size(); ++i) {
          const IntPoint& a = poly[i];
          const IntPoint& b = poly[(i + 1) % poly.size()];
          rows.push_back(line(a.x * s, a.y * s, b.x * s, b.y * s));
        }
        // Halving undoes the doubled centre, whereas a doubled half size is already the full width
        // or length.
        const Json voids = Json::array({Json{{"center_x", cx2 / 2.0 * s}, {"center_y", cy2 / 2.0 * s},
                                             {"width_m", hx2 * s}, {"length_m", hy2 * s}}});
        ASSERT_EQ(_voids_inside_boundary(rows, voids), *expected) << "boundary " << n << " void " << v << " scale " << s;
      }
    }
  }
  // Guards against a generator change that would leave nearly all cases on one side and let a
  // constant answer pass.
  EXPECT_GT(inside_cases, 50);
  EXPECT_GT(outside_cases, 50);
}

}  // namespace
}  // namespace kalvoro::geometry::boundary
