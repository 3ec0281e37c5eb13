/*
 * Checks how beam trims and extensions are planned on small JSON rows, from the raw geometry up to
 * the finished plan. The first tests pin line crossings, arc angles, the choice of beam end and
 * the points where a line meets a circle. Those points are then handed to the arc helper, and the
 * plan tests show the same rules surfacing as an endpoint, an arc or a refusal. Expected lengths
 * carry the factor s, while parameters and angles stay the same from scale to scale. Refusals are
 * compared word for word, so rewording a message means changing it here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/geometry/beam_trim_extend.h"

namespace kalvoro::beam_sketch {
namespace {

constexpr double kPi = std::numbers::pi;

// Every table runs at these scales: the parameter tolerances are unitless, so the same
// cases must fall on the same side of each edge from millimetres to kilometres.
constexpr double kScales[] = {1e-3, 1.0, 1e3};

// The scale multiplies the coordinates alone, so a case keeps its proportions and its expected t
// and u hold at any s.
Json line(double sx, double sy, double ex, double ey, double s = 1.0) {
  return Json{{"start_x", sx * s}, {"start_y", sy * s}, {"end_x", ex * s}, {"end_y", ey * s}, {"shape", "line"}};
}

// The row is taken by value, so the caller's row keeps its own shape. The coordinates stay as they
// were, which lets a test show that a refusal comes from the shape and not from the position.
Json shaped(Json row, const char* shape) {
  row["shape"] = shape;
  return row;
}

// A circle of radius 100 about the origin (its diameter from (-100, 0) to (100, 0)).
Json circle(double s) { return shaped(line(-100, 0, 100, 0, s), "circle"); }

// The result gives t along the first row and u along the second, both from 0 at the start to 1 at
// the end. In the first case the crossing is at (25, 0): 25 of 100 gives t = 0.25, and y = 0 is
// halfway from -50 to 50, so u = 0.5.
TEST(BeamRowIntersection, CrossingsParallelsAndFiniteEnds) {
  struct Case {
    const char* name;
    Json first, second;
    bool first_infinite;
    bool found;
    double t, u;
  };
  for (double s : kScales) {
    const Case cases[] = {
        {"cross", line(0, 0, 100, 0, s), line(25, -50, 25, 50, s), false, true, 0.25, 0.5},
        {"parallel", line(0, 0, 100, 0, s), line(0, 10, 100, 10, s), true, false, 0, 0},
        {"collinear", line(0, 0, 100, 0, s), line(50, 0, 150, 0, s), true, false, 0, 0},
        {"beyond the first, finite", line(0, 0, 100, 0, s), line(150, -50, 150, 50, s), false, false, 0, 0},
        {"beyond the first, infinite", line(0, 0, 100, 0, s), line(150, -50, 150, 50, s), true, true, 1.5, 0.5},
        {"second missed even with the first infinite", line(0, 0, 100, 0, s), line(150, 10, 150, 50, s), true,
         false, 0, 0},
    };
    for (const auto& c : cases) {
      // The flag lifts the limit on the first row alone. With it a crossing at x = 150 is found
      // with t = 1.5, yet a second row from y = 10 to 50 is still a miss because it does not reach
      // y = 0.
      auto hit = _row_intersection(c.first, c.second, c.first_infinite);
      // This must be an ASSERT, since the lines below read the hit and rely on it being there when
      // one is expected.
      ASSERT_EQ(hit.has_value(), c.found) << c.name << " at " << s;
      if (!hit) continue;
      EXPECT_NEAR(hit->t, c.t, 1e-9) << c.name << " at " << s;
      EXPECT_NEAR(hit->u, c.u, 1e-9) << c.name << " at " << s;
    }
  }
}

TEST(BeamTrimAngles, NormalisedAndCounterClockwiseArcs) {
  EXPECT_NEAR(_normalize_angle(-kPi / 2), 1.5 * kPi, 1e-12);
  // Several full turns are taken off, not just one: 5 pi less 4 pi leaves pi.
  EXPECT_NEAR(_normalize_angle(5 * kPi), kPi, 1e-12);
  EXPECT_NEAR(_normalize_angle(0.0), 0.0, 1e-12);
  // The arc from 350 to 10 degrees holds 0 but not 180; the tolerance widens it past its end.
  const double deg = kPi / 180;
  // The start angle is larger than the end angle here, so the arc runs through zero. A plain check
  // that start <= angle <= end would reject it.
  EXPECT_TRUE(_angle_on_ccw_arc(350 * deg, 10 * deg, 0.0));
  EXPECT_FALSE(_angle_on_ccw_arc(350 * deg, 10 * deg, kPi));
  // The two cases bracket the angular tolerance: 0.5e-6 radians past the end still counts as on
  // the arc, 2e-6 does not.
  EXPECT_TRUE(_angle_on_ccw_arc(0.0, 1.0, 1.0 + 0.5e-6));
  EXPECT_FALSE(_angle_on_ccw_arc(0.0, 1.0, 1.0 + 2e-6));
}

// A ratio of exactly one half belongs to the end. The allowed list overrides the ratio: 0.2 would
// give the start, but with the end as the sole allowed choice the end is returned.
TEST(BeamTrimEndpointPreference, RatioThenAllowedList) {
  EXPECT_EQ(_endpoint_preference_for_ratio(0.49), "start");
  EXPECT_EQ(_endpoint_preference_for_ratio(0.5), "end");
  EXPECT_EQ(_endpoint_preference_for_ratio(0.2, {"end"}), "end");
  EXPECT_EQ(_endpoint_preference_for_ratio(0.8, {"start", "end"}), "end");
}

TEST(BeamLineCircleIntersections, ThroughTangentShortAndMissing) {
  for (double s : kScales) {
    // Through the centre: two points, angle 0 first.
    auto through = _line_circle_intersections(line(-200, 0, 200, 0, s), circle(s));
    ASSERT_EQ(through.size(), 2u) << s;
    EXPECT_NEAR(through[0].x, 100 * s, 1e-9 * s);
    EXPECT_NEAR(through[0].angle, 0.0, 1e-9);
    // target_t runs along the cutter, not around the circle. The point at x = 100 lies 300 along a
    // cutter of length 400, so it is 0.75; the point at x = -100 lies 100 along it, so it is 0.25.
    EXPECT_NEAR(through[0].target_t, 0.75, 1e-9);
    EXPECT_NEAR(through[1].angle, kPi, 1e-9);
    EXPECT_NEAR(through[1].target_t, 0.25, 1e-9);
    // Tangent: the double root is one point.
    auto tangent = _line_circle_intersections(line(-200, 100, 200, 100, s), circle(s));
    ASSERT_EQ(tangent.size(), 1u) << s;
    // The tolerance is wider than for the other angles because near a tangent a tiny error in
    // distance shifts the angle by roughly its square root.
    EXPECT_NEAR(tangent[0].angle, kPi / 2, 1e-6);
    // A cutter that ends inside the circle crosses once.
    EXPECT_EQ(_line_circle_intersections(line(-200, 0, 0, 0, s), circle(s)).size(), 1u) << s;
    EXPECT_TRUE(_line_circle_intersections(line(-200, 150, 200, 150, s), circle(s)).empty()) << s;
    // A cutter whose start and end coincide has no direction. It must yield an empty list, not a
    // division by zero.
    EXPECT_TRUE(_line_circle_intersections(line(5, 5, 5, 5, s), circle(s)).empty()) << s;
  }
}

// The arc is described by start, end and one control point, and it runs counter-clockwise from
// start to end. Swapping the two ends would therefore describe the other piece of the circle.
TEST(BeamCircleTrimArc, KeptPieceByClickOrSize) {
  for (double s : kScales) {
    const double tol = 1e-9 * s;
    auto halves = _line_circle_intersections(line(-200, 0, 200, 0, s), circle(s));
    // Equal halves: the one counter-clockwise from the smaller angle (the upper half).
    auto upper = _circle_trim_arc_geometry(circle(s), halves, std::nullopt);
    ASSERT_TRUE(upper) << s;
    EXPECT_NEAR(upper->start_x, 100 * s, tol);
    EXPECT_NEAR(upper->end_x, -100 * s, tol);
    EXPECT_NEAR(upper->control_x, 0.0, tol);
    // The middle of the upper arc is (0, 100) and the chord's middle is the origin, so the control
    // point lies at twice the height, 200.
    EXPECT_NEAR(upper->control_y, 200 * s, tol);
    // A click on the upper half cuts it away.
    auto lower = _circle_trim_arc_geometry(circle(s), halves, Point{0, 100 * s});
    ASSERT_TRUE(lower) << s;
    EXPECT_NEAR(lower->start_x, -100 * s, tol);
    EXPECT_NEAR(lower->end_x, 100 * s, tol);
    EXPECT_NEAR(lower->control_y, -200 * s, tol);
    // A chord at y = 50 cuts 30..150 degrees: the larger piece below survives.
    auto chord = _line_circle_intersections(line(-200, 50, 200, 50, s), circle(s));
    // At y = 50 the circle has x = ±sqrt(100² - 50²) = ±50 sqrt(3). The piece above spans 120
    // degrees and the one below 240, so the kept arc starts at 150 degrees, on the left, and runs
    // through the bottom to 30.
    auto larger = _circle_trim_arc_geometry(circle(s), chord, std::nullopt);
    ASSERT_TRUE(larger) << s;
    EXPECT_NEAR(larger->start_x, -std::sqrt(3.0) * 50 * s, 1e-6 * s);
    EXPECT_NEAR(larger->end_x, std::sqrt(3.0) * 50 * s, 1e-6 * s);
    // Mid point (0, -100): control = 2 mid - (start + end) / 2 = (0, -250).
    EXPECT_NEAR(larger->control_y, -250 * s, 1e-6 * s);
    // One point is no cut.
    EXPECT_FALSE(_circle_trim_arc_geometry(circle(s), {chord[0]}, std::nullopt));
  }
}

// A source from (0, 0) to (100, 0) and a vertical target crossing its line at t.
Json rows_for_extend(double t, double s) { return Json::array({line(0, 0, 100, 0, s), line(100 * t, -50, 100 * t, 50, s)}); }

// The cases bracket the tolerance at both ends of the source. A crossing 0.0005 of the span past
// an end still counts as inside and is refused; at 0.0015 the nearer end is extended to it.
TEST(BeamExtendPlan, ToleranceEdgesAndRefusals) {
  const std::string inside = "Titik potong berada di dalam bentang existing. Gunakan Trim untuk memotong beam.";
  struct Case {
    double t;
    const char* endpoint;  // nullptr: refused as inside
  };
  const Case cases[] = {{1.5, "end"}, {1.0015, "end"}, {1.0005, nullptr}, {0.5, nullptr},
                        {-0.0005, nullptr}, {-0.0015, "start"}, {-2.0, "start"}};
  for (double s : kScales) {
    for (const auto& c : cases) {
      auto plan = _plan_extend(rows_for_extend(c.t, s), 0, 1);
      if (!c.endpoint) {
        EXPECT_EQ(plan.refusal, inside) << c.t << " at " << s;
        continue;
      }
      ASSERT_TRUE(plan.accepted()) << c.t << " at " << s << ": " << plan.refusal;
      EXPECT_EQ(plan.endpoint, c.endpoint) << c.t << " at " << s;
      EXPECT_NEAR(plan.x, 100 * c.t * s, 1e-9 * s);
      EXPECT_NEAR(plan.y, 0.0, 1e-9 * s);
    }
    Json parallel = Json::array({line(0, 0, 100, 0, s), line(0, 10, 100, 10, s)});
    EXPECT_EQ(_plan_extend(parallel, 0, 1).refusal, "Beam target tidak berpotongan dengan garis Extend beam sumber.");
    // The target must be reached within its own ends.
    Json short_target = Json::array({line(0, 0, 100, 0, s), line(150, 10, 150, 50, s)});
    EXPECT_EQ(_plan_extend(short_target, 0, 1).refusal, "Beam target tidak berpotongan dengan garis Extend beam sumber.");
    Json arc = Json::array({shaped(line(0, 0, 100, 0, s), "arc"), line(150, -50, 150, 50, s)});
    EXPECT_EQ(_plan_extend(arc, 0, 1).refusal, "Extend saat ini hanya berlaku untuk beam lurus.");
  }
  Json rows = rows_for_extend(1.5, 1.0);
  // The index arguments are the source first and the target second. Naming the same row twice and
  // naming a target outside the list have separate messages.
  EXPECT_EQ(_plan_extend(rows, 1, 1).refusal, "Beam target Extend harus berbeda dengan beam yang di-extend.");
  EXPECT_EQ(_plan_extend(rows, 0, 5).refusal,
            "Pilih dulu beam target yang akan dituju, lalu klik kanan beam yang akan di-extend.");
}

TEST(BeamTrimPlan, StraightCrossingsAndTheirEdges) {
  const std::string near_end = "Trim memerlukan titik potong di tengah bentang kedua beam.";
  struct Case {
    double t, u;
    bool accepted;
  };
  // The cutter is vertical at x = 100 t and runs from y = -100 u to y = 100 (1 - u), so it
  // crosses the source at parameters t and u.
  const Case cases[] = {{0.5, 0.5, true},     {0.0015, 0.5, true},  {0.0005, 0.5, false}, {0.9995, 0.5, false},
                        {0.9985, 0.5, true},  {0.5, 0.0005, false}, {0.5, 0.9995, false}, {0.5, 0.0015, true}};
  for (double s : kScales) {
    for (const auto& c : cases) {
      Json rows = Json::array({line(0, 0, 100, 0, s), line(100 * c.t, -100 * c.u, 100 * c.t, 100 * (1 - c.u), s)});
      // The 0.3 is the click's ratio along the source. It lies in the first half, so the accepted
      // cases below expect the start, wherever the crossing is.
      auto plan = _plan_trim(rows, 0, 1, 0.3, std::nullopt);
      if (!c.accepted) {
        EXPECT_EQ(plan.refusal, near_end) << c.t << "," << c.u << " at " << s;
        continue;
      }
      ASSERT_EQ(plan.kind, TrimPlan::Kind::line) << c.t << "," << c.u << " at " << s << ": " << plan.refusal;
      EXPECT_EQ(plan.endpoint, "start");
      EXPECT_NEAR(plan.x, 100 * c.t * s, 1e-9 * s);
    }
    Json cross = Json::array({line(0, 0, 100, 0, s), line(50, -50, 50, 50, s)});
    // The half of the click decides, not the side of the crossing: the toolbar's 0.5 trims the end.
    EXPECT_EQ(_plan_trim(cross, 0, 1, 0.5, std::nullopt).endpoint, "end");
    Json parallel = Json::array({line(0, 0, 100, 0, s), line(0, 10, 100, 10, s)});
    EXPECT_EQ(_plan_trim(parallel, 0, 1, 0.5, std::nullopt).refusal,
              "Trim hanya bisa dipakai jika beam benar-benar bersilangan dengan beam lain.");
    Json arc_cutter = Json::array({line(0, 0, 100, 0, s), shaped(line(50, -50, 50, 50, s), "arc")});
    EXPECT_EQ(_plan_trim(arc_cutter, 0, 1, 0.5, std::nullopt).refusal,
              "Trim beam saat ini berlaku untuk beam lurus atau circle yang dipotong beam lurus.");
  }
  Json cross = Json::array({line(0, 0, 100, 0), line(50, -50, 50, 50)});
  // A beam cut by itself and a cutter index outside the list both come back as the kind nothing,
  // where _plan_extend answers with a refusal text.
  EXPECT_EQ(_plan_trim(cross, 0, 0, 0.5, std::nullopt).kind, TrimPlan::Kind::nothing);
  EXPECT_EQ(_plan_trim(cross, 0, 7, 0.5, std::nullopt).kind, TrimPlan::Kind::nothing);
}

TEST(BeamTrimPlan, CircleSources) {
  for (double s : kScales) {
    // The circle is row 0, the source, and the cutter is row 1. The cutter comes in by value so
    // that it can be moved into the array.
    auto plan_for = [s](Json cutter) {
      return _plan_trim(Json::array({circle(s), std::move(cutter)}), 0, 1, 0.5, std::nullopt);
    };
    auto through = plan_for(line(-200, 0, 200, 0, s));
    ASSERT_EQ(through.kind, TrimPlan::Kind::circle) << s << ": " << through.refusal;
    EXPECT_EQ(through.points.size(), 2u);
    EXPECT_NEAR(through.arc.control_y, 200 * s, 1e-9 * s);
    EXPECT_EQ(plan_for(line(-200, 100, 200, 100, s)).refusal,
              "Trim circle memerlukan beam pemotong yang menembus circle di dua titik.");
    EXPECT_EQ(plan_for(line(-200, 0, 0, 0, s)).refusal,
              "Trim circle memerlukan beam pemotong yang menembus circle di dua titik.");
    // The cutter begins on the circle: a crossing at its very end.
    EXPECT_EQ(plan_for(line(-100, 0, 200, 0, s)).refusal,
              "Titik trim circle harus terjadi di tengah bentang beam pemotong.");
    // These are the coordinates of the cutter accepted above; the shape alone causes the refusal.
    EXPECT_EQ(plan_for(shaped(line(-200, 0, 200, 0, s), "circle")).refusal,
              "Trim circle saat ini memakai beam lurus sebagai pemotong.");
  }
  Json arc_source = Json::array({shaped(line(0, 0, 100, 0), "arc"), line(50, -50, 50, 50)});
  EXPECT_EQ(_plan_trim(arc_source, 0, 1, 0.5, std::nullopt).refusal,
            "Trim beam saat ini berlaku untuk beam lurus atau circle yang dipotong beam lurus.");
}

TEST(BeamCircleTrimmedRow, BecomesAnAttachedArcKeepingItsKeys) {
  Json row = circle(1.0);
  row["beam_mark"] = "B-2";
  row["circle_r"] = 100;
  // Set to true beforehand so that the check for false below proves the flag is reset and not
  // merely carried over.
  row["start_detached"] = true;
  // Six different values make a mixed-up field show: the last one, 6, must arrive as control_y.
  Json arc = _circle_row_trimmed_to_arc(row, CircleTrimArc{1, 2, 3, 4, 5, 6});
  EXPECT_EQ(arc["shape"], "arc");
  EXPECT_EQ(arc["beam_mark"], "B-2");
  EXPECT_FALSE(arc.contains("circle_r"));
  EXPECT_EQ(arc["start_detached"], false);
  EXPECT_EQ(arc["control_y"], 6.0);
}

}  // namespace
}  // namespace kalvoro::beam_sketch
