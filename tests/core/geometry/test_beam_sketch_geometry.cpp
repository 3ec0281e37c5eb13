/*
 * Checks the plain geometry under the beam sketch: where two lines cross, how a default arc
 * bulges, and points and lengths on a quadratic curve. The functions take coordinates and keep no
 * state, so each case stands alone. The default control point feeds the curve functions, which is
 * why one test runs them in sequence.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/beam_sketch_geometry.h"

namespace kalvoro::beam_sketch {
namespace {

constexpr double kTol = 1e-9;

// The second pair overlaps from x = 1 to 4 and still gives nothing, as no single point could be
// reported.
TEST(BeamSketchLineIntersection, ParallelAndCollinearLinesGiveNothing) {
  EXPECT_FALSE(_line_intersection({0, 0}, {4, 0}, {0, 1}, {4, 1}));
  EXPECT_FALSE(_line_intersection({0, 0}, {4, 0}, {1, 0}, {6, 0}));
}

TEST(BeamSketchLineIntersection, CrossingReportsPointAndParameters) {
  auto hit = _line_intersection({0, 0}, {4, 0}, {1, -1}, {1, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->x, 1.0, kTol);
  EXPECT_NEAR(hit->y, 0.0, kTol);
  // t runs along the first line and u along the second: x = 1 of 4 is 0.25, and y = 0 is midway
  // between -1 and 1.
  EXPECT_NEAR(hit->t, 0.25, kTol);
  EXPECT_NEAR(hit->u, 0.5, kTol);
}

// The overshoot is reported as it is, not clamped to 1, so callers can see a t slightly above the
// end.
TEST(BeamSketchLineIntersection, EndpointToleranceOnTheParameter) {
  // B crosses A's line just beyond A's end: t = 1.0000005 is accepted, 1.00001 is not.
  auto near_end = _line_intersection({0, 0}, {1, 0}, {1.0000005, -1}, {1.0000005, 1});
  ASSERT_TRUE(near_end);
  EXPECT_NEAR(near_end->t, 1.0000005, 1e-12);
  EXPECT_FALSE(_line_intersection({0, 0}, {1, 0}, {1.00001, -1}, {1.00001, 1}));
}

TEST(BeamSketchLineIntersection, InfiniteFirstLineStillNeedsTheSecondCrossed) {
  auto beyond = _line_intersection({0, 0}, {2, 0}, {3, -1}, {3, 1}, true);
  ASSERT_TRUE(beyond);
  EXPECT_NEAR(beyond->t, 1.5, kTol);
  // B ends below A's line: only with second_infinite is the crossing found.
  EXPECT_FALSE(_line_intersection({0, 0}, {2, 0}, {3, -2}, {3, -1}, true));
  // B climbs from y = -2 to -1 and would reach y = 0 after twice its length, hence u = 2.
  auto both = _line_intersection({0, 0}, {2, 0}, {3, -2}, {3, -1}, true, true);
  ASSERT_TRUE(both);
  EXPECT_NEAR(both->u, 2.0, kTol);
}

TEST(BeamSketchArcControl, BulgesToTheLeftWithClampedOffset) {
  struct Case {
    double sx, sy, ex, ey;
    double cx, cy;
  };
  const Case cases[] = {
      {0, 0, 4, 0, 2, 0.72},    // 0.18 x 4
      {4, 0, 0, 0, 2, -0.72},   // reversed chord bulges the other way
      {0, 0, 1, 0, 0.5, 0.35},  // clamped up
      {0, 0, 10, 0, 5, 1.25},   // clamped down
      {3, 2, 3, 2, 3, 2},       // zero chord: no normal
  };
  for (const auto& c : cases) {
    Point control = _default_arc_control(c.sx, c.sy, c.ex, c.ey);
    EXPECT_NEAR(control.x, c.cx, kTol) << c.sx << "," << c.ex;
    EXPECT_NEAR(control.y, c.cy, kTol) << c.sx << "," << c.ex;
  }
}

// At the middle the control weighs one half, so 0.72 becomes 0.36.
TEST(BeamSketchQuadratic, MiddleOfDefaultArcLiesHalfTheOffsetOut) {
  Point control = _default_arc_control(0, 0, 4, 0);
  Point middle = _quadratic_point(0, 0, control.x, control.y, 4, 0, 0.5);
  EXPECT_NEAR(middle.x, 2.0, kTol);
  EXPECT_NEAR(middle.y, 0.36, kTol);
}

TEST(BeamSketchQuadratic, StraightControlGivesTheChordLength) {
  EXPECT_NEAR(_quadratic_length(0, 0, 1.5, 2, 3, 4), 5.0, 1e-12);
  // Very low sample counts, even zero, must still give the chord.
  for (int samples : {0, 1, 2}) {
    EXPECT_NEAR(_quadratic_length(0, 0, 2, 0, 4, 0, samples), 4.0, 1e-12);
  }
}

// Straight pieces between points on a curve are shorter than the curve, so more samples add
// length. The slope runs from 1 to -1, which gives 2 x (sqrt 2 + asinh 1), about 4.591.
TEST(BeamSketchQuadratic, CurvedLengthGrowsTowardsTheTrueLength) {
  double coarse = _quadratic_length(0, 0, 2, 2, 4, 0, 2);
  double fine = _quadratic_length(0, 0, 2, 2, 4, 0, 24);
  double finer = _quadratic_length(0, 0, 2, 2, 4, 0, 2000);
  EXPECT_LT(coarse, fine);
  EXPECT_LT(fine, finer);
  EXPECT_NEAR(finer, 4.5911, 1e-3);  // closed form of this parabola
}

}  // namespace
}  // namespace kalvoro::beam_sketch
