/*
 * Checks the geometry of segment chains, where rows of JSON are normalised into joined lines and
 * arcs and then edited, deleted from, dragged or reconnected. Most cases build rows with the small
 * helpers, pass them through _normalize_segments and compare the result with coordinates worked
 * out by hand. The parameterised fixture repeats the sized cases at three scales and multiplies
 * expected values and tolerances by the scale, so fixed limits in the library show up at the small
 * end. The other tests pin down names, angles, fallbacks and distances that have no size. At the
 * end, seeded random chains go through normalising and a series of mixed changes, and must stay
 * joined and unchanged by a second normalising.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>

#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_rows.h"

namespace kalvoro::geometry::segment {
namespace {

constexpr double kPi = std::numbers::pi;
// Coordinates and lengths agree to this fraction of the case's scale.
constexpr double kRelativeTolerance = 1e-12;
// The rounded values quoted for the arc examples (two decimals of a degree, four of a metre).
constexpr double kQuotedDegreesTolerance = 0.005;
// Half a unit in the fourth decimal, so a correctly rounded quote passes; it is multiplied by the
// scale where it is used.
constexpr double kQuotedLengthTolerance = 0.00005;
// Angles in degrees get a wider limit than those in radians, since the numbers are about 57 times
// larger.
constexpr double kAngleTolerance = 1e-9;
constexpr double kRadianTolerance = 1e-12;
constexpr double kWidthTolerance = 1e-12;
// Relative to the arc's radius or the scale, whichever is larger; only the random chains use it.
constexpr double kSampleTolerance = 1e-10;

// Without direction, length_m or geometry_type, the row makes normalising derive them from the two
// points.
Json segment(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}};
}

// The bulge is signed: positive puts the arc to the left of the way from start to end. It is a
// length, so callers have to scale it along with the coordinates.
Json arc_segment(double sx, double sy, double ex, double ey, double bulge) {
  Json row = segment(sx, sy, ex, ey);
  row["geometry_type"] = "arc";
  row["arc_bulge_m"] = bulge;
  return row;
}

// at() throws on a missing key, so a test cannot quietly read a default. Integers are converted to
// double.
double value(const Json& row, const char* key) { return row.at(key).get<double>(); }

// Every oracle case that has a size runs at these scales.
class SegmentChainAtScale : public ::testing::TestWithParam<double> {
 protected:
  // Lengths and coordinates in the scaled cases are multiplied by this; angles are not.
  double s() const { return GetParam(); }
  // Gives 1e-15 at the smallest scale and 1e-9 at the largest.
  double tolerance() const { return kRelativeTolerance * GetParam(); }

  // The expected values are in units of the scale and are multiplied here. A length that is
  // already scaled must be divided by s() before it is passed in.
  void expect_segment(const Json& row, double sx, double sy, double ex, double ey) const {
    EXPECT_NEAR(value(row, "start_x"), sx * s(), tolerance()) << row.dump();
    EXPECT_NEAR(value(row, "start_y"), sy * s(), tolerance()) << row.dump();
    EXPECT_NEAR(value(row, "end_x"), ex * s(), tolerance()) << row.dump();
    EXPECT_NEAR(value(row, "end_y"), ey * s(), tolerance()) << row.dump();
  }

  // Four joined segments round the square (0,0) (2,0) (2,2) (0,2), scaled.
  Json closed_square() const {
    // The last row ends exactly where the first one starts, which is what lets the ends of the
    // list pair up.
    return _normalize_segments(Json::array({segment(0, 0, 2 * s(), 0), segment(2 * s(), 0, 2 * s(), 2 * s()),
                                            segment(2 * s(), 2 * s(), 0, 2 * s()), segment(0, 2 * s(), 0, 0)}));
  }
};

// At 1e-3 a side of 2 units is 0.002, still well above the 0.0001 within which points count as
// touching, but edited lengths reach the library's fixed minimum.
INSTANTIATE_TEST_SUITE_P(Scales, SegmentChainAtScale, ::testing::Values(1e-3, 1.0, 1e3));

TEST_P(SegmentChainAtScale, ArcFromBulgeMatchesTheCircle) {
  struct Case {
    double bulge;  // per unit of scale, on the chord (0,0) to (2,0)
    double radius;
    double centre_y;
    double sweep;
    double quoted_sweep_deg;
    double quoted_length;
  };
  // With chord 2 and bulge 0.5 the radius is 4/(8*0.5) + 0.25 = 1.25, so the sine of half the
  // sweep is 1/1.25 = 0.8.
  const double minor = 2.0 * std::asin(0.8);
  // A bulge of 1.5 is more than half the chord, so the arc is longer than a half circle. Its
  // radius is 13/12, and the sweep is the full turn less the small angle, 360 - 134.76 = 225.24
  // degrees.
  const double major = 2.0 * kPi - 2.0 * std::asin(12.0 / 13.0);
  const Case cases[] = {
      {0.5, 1.25, -0.75, -minor, -106.26, 2.3182},
      {-0.5, 1.25, 0.75, minor, 106.26, 2.3182},
      {1.0, 1.0, 0.0, -kPi, -180.0, kPi},
      {1.5, 13.0 / 12.0, 1.5 - 13.0 / 12.0, -major, -225.24, 4.2588},
  };
  // The expected sweep has the opposite sign to the bulge: an arc to the left of its chord runs
  // clockwise. The centre lies one radius from the arc's middle, so for bulge 0.5 its y is 0.5 -
  // 1.25 = -0.75.
  for (const Case& c : cases) {
    const auto arc = _arc_geometry_from_endpoints(0, 0, 2 * s(), 0, c.bulge * s());
    ASSERT_TRUE(arc) << c.bulge;
    EXPECT_NEAR(arc->radius_m, c.radius * s(), tolerance());
    EXPECT_NEAR(arc->center_x, 1.0 * s(), tolerance());
    EXPECT_NEAR(arc->center_y, c.centre_y * s(), tolerance());
    EXPECT_NEAR(arc->arc_mid_x, 1.0 * s(), tolerance());
    EXPECT_NEAR(arc->arc_mid_y, c.bulge * s(), tolerance());
    EXPECT_NEAR(arc->sweep_angle_rad, c.sweep, kRadianTolerance);
    EXPECT_NEAR(arc->length_m, c.radius * std::fabs(c.sweep) * s(), tolerance());
    // The quoted decimals are a second source for the numbers, so a slip in the closed forms above
    // is noticed too.
    EXPECT_NEAR(arc->sweep_angle_rad * 180.0 / kPi, c.quoted_sweep_deg, kQuotedDegreesTolerance);
    EXPECT_NEAR(arc->length_m, c.quoted_length * s(), kQuotedLengthTolerance * s());

    // The samples run on the circle from the start through the arc midpoint to the end.
    const Json row = arc_segment(0, 0, 2 * s(), 0, c.bulge * s());
    // 28 steps give 29 points, and with an even count point 14 falls exactly on the middle of the
    // arc.
    const auto points = _segment_sample_world_points(row, 28);
    ASSERT_EQ(points.size(), 29u);
    EXPECT_NEAR(points.front().x, 0.0, tolerance());
    EXPECT_NEAR(points.back().x, 2 * s(), tolerance());
    EXPECT_NEAR(points.back().y, 0.0, tolerance());
    EXPECT_NEAR(points[14].x, arc->arc_mid_x, tolerance());
    EXPECT_NEAR(points[14].y, arc->arc_mid_y, tolerance());
    for (const PointXY& p : points) {
      EXPECT_NEAR(std::hypot(p.x - arc->center_x, p.y - arc->center_y), arc->radius_m, tolerance());
    }
    // For an arc length_m holds the length along the curve, not the chord.
    EXPECT_NEAR(value(_normalize_segments(Json::array({row}))[0], "length_m"), arc->length_m, tolerance());
  }
  // A chord of 2 with a bulge of 1 is a half circle of length pi.
  EXPECT_NEAR(value(_normalize_segments(Json::array({arc_segment(0, 0, 2 * s(), 0, s())}))[0], "length_m"),
              kPi * s(), tolerance());
  // Asked for 3 steps, the half circle still comes back with 9 points, that is 8 steps.
  EXPECT_EQ(_segment_sample_world_points(arc_segment(0, 0, 2 * s(), 0, s()), 3).size(), 9u);
}

TEST_P(SegmentChainAtScale, NormaliseLaysOutRowsFromTheRunningPoint) {
  // Rows with coordinates are mixed with rows that give only a direction and length. The latter
  // start at the running point, which is the end of the last kept row. The zero-length fourth row
  // and the fifth, a single point at (9,9), are dropped.
  const Json rows = Json::array({
      segment(0, 0, 3 * s(), 0),
      Json{{"direction", "up"}, {"length_m", 2.5 * s()}},
      Json{{"direction", "by_angle"}, {"angle_deg", 30}, {"length_m", 2 * s()}},
      Json{{"direction", "left"}, {"length_m", 0}},
      segment(9 * s(), 9 * s(), 9 * s(), 9 * s()),
      Json{{"direction", "down"}, {"length_m", 1 * s()}},
      Json{{"start_x", ""}, {"start_y", 7 * s()}, {"end_x", 1 * s()}, {"end_y", 8 * s()}},
      // Present keys count even when null: the end falls back to the start.
      Json{{"start_x", 2 * s()}, {"start_y", nullptr}, {"end_x", nullptr}, {"end_y", 1 * s()}},
  });
  const Json chain = _normalize_segments(rows);
  // Eight rows go in and two are dropped, so later indices no longer match the input.
  ASSERT_EQ(chain.size(), 6u);
  expect_segment(chain[1], 3, 0, 3, 2.5);
  EXPECT_EQ(chain[1]["direction"], "up");
  EXPECT_NEAR(value(chain[1], "angle_deg"), 90.0, kAngleTolerance);
  expect_segment(chain[2], 3, 2.5, 3 + std::sqrt(3.0), 3.5);
  // The stored direction is derived from the points, so by_angle does not survive; 30 degrees fits
  // none of the four straight names.
  EXPECT_EQ(chain[2]["direction"], "diagonal");
  EXPECT_NEAR(value(chain[2], "angle_deg"), 30.0, kAngleTolerance);
  // The dropped rows leave the running point where the last kept row ended.
  expect_segment(chain[3], 3 + std::sqrt(3.0), 3.5, 3 + std::sqrt(3.0), 2.5);
  // A blank start_x takes the running point's x.
  expect_segment(chain[4], 3 + std::sqrt(3.0), 7, 1, 8);
  // The null start_y takes the running y of 8, left by the row before, and the null end_x takes
  // this row's own start of 2.
  expect_segment(chain[5], 2, 8, 2, 1);
}

// The length of the arc over a chord with the given bulge.
double arc_length_over(double chord, double bulge) {
  // Follows from the circle through both ends and the middle of the arc: chord 2 with bulge 0.5
  // gives 1 + 0.25 = 1.25. The bulge must be positive.
  const double radius = chord * chord / (8.0 * bulge) + bulge / 2.0;
  // asin returns at most a quarter turn, so this is the half angle of the shorter arc whichever
  // arc is meant.
  const double half_angle = std::asin(chord / (2.0 * radius));
  // Once the bulge exceeds half the chord the curve is the longer way round, so the rest of the
  // full turn is used.
  return radius * (bulge <= chord / 2.0 ? 2.0 * half_angle : 2.0 * kPi - 2.0 * half_angle);
}

TEST_P(SegmentChainAtScale, EditMovesTheLaterSegmentsByTheChangeOfItsEnd) {
  const Json chain = _normalize_segments(Json::array({segment(0, 0, 1 * s(), 0), segment(1 * s(), 0, 3 * s(), 0),
                                                       segment(3 * s(), 0, 3 * s(), 1 * s()),
                                                       segment(3 * s(), 1 * s(), 2 * s(), 2 * s())}));
  // An edited length never goes below the minimum, which the smallest scale reaches.
  const double longer = std::max(kMinimumEditedLength, 3 * s());
  // Segment 1 runs from 1 to 3; with a length of 3 it ends at 4, so at scale 1 the two later
  // segments move by 1.
  const ChainEdit edit = _edit_segment_rows(chain, 1, {.length_m = 3 * s(), .height_m = 3.0, .direction = "right"});
  // The new end less the old end, in units of the scale. Written with the clamped length, it also
  // holds where the minimum takes over.
  const double moved = (1 * s() + longer - 3 * s()) / s();
  EXPECT_NEAR(edit.delta_x, moved * s(), tolerance());
  EXPECT_NEAR(edit.delta_y, 0.0, tolerance());
  ASSERT_EQ(edit.rows.size(), 4u);
  expect_segment(edit.rows[0], 0, 0, 1, 0);
  expect_segment(edit.rows[1], 1, 0, 3 + moved, 0);
  expect_segment(edit.rows[2], 3 + moved, 0, 3 + moved, 1);
  expect_segment(edit.rows[3], 3 + moved, 1, 2 + moved, 2);
  EXPECT_EQ(value(edit.rows[1], "height_m"), 3.0);

  // The clamped length goes back to units of the scale because expect_segment multiplies again.
  const double up = std::max(kMinimumEditedLength, 1 * s()) / s();
  // Editing the last segment has nothing behind it to move, yet the change of its end is still
  // reported: its x goes from 2 to 3.
  const ChainEdit last = _edit_segment_rows(chain, 3, {.length_m = 1 * s(), .direction = "up"});
  expect_segment(last.rows[2], 3, 0, 3, 1);
  expect_segment(last.rows[3], 3, 1, 3, 1 + up);
  EXPECT_NEAR(last.delta_x, 1 * s(), tolerance());

  // An arc keeps its start and bulge; the given length becomes its chord.
  const Json arcs = _normalize_segments(Json::array({arc_segment(0, 0, 1 * s(), 0, 0.5 * s()), segment(1 * s(), 0, 1 * s(), 1 * s())}));
  // The minimum applies to the chord, since an edited length is a chord and not a length along the
  // curve.
  const double chord = std::max(kMinimumEditedLength, 2 * s());
  const ChainEdit arc_edit = _edit_segment_rows(arcs, 0, {.length_m = 2 * s(), .direction = "right"});
  expect_segment(arc_edit.rows[0], 0, 0, chord / s(), 0);
  EXPECT_EQ(arc_edit.rows[0]["geometry_type"], "arc");
  EXPECT_EQ(value(arc_edit.rows[0], "arc_bulge_m"), 0.5 * s());
  // The bulge stays as it was while the chord grows, so radius and curve length have to be worked
  // out anew.
  EXPECT_NEAR(value(arc_edit.rows[0], "length_m"), arc_length_over(chord, 0.5 * s()), tolerance());
  expect_segment(arc_edit.rows[1], chord / s(), 0, chord / s(), 1);

  // Index 4 is one past the end of four rows; the chain comes back equal and the shift is zero.
  const ChainEdit outside = _edit_segment_rows(chain, 4, {.length_m = s()});
  EXPECT_EQ(outside.rows, chain);
  EXPECT_EQ(outside.delta_x, 0.0);
}

TEST_P(SegmentChainAtScale, DeleteClosesTheGapWithTheLaterSegments) {
  const Json chain = _normalize_segments(Json::array({segment(0, 0, 1 * s(), 0), segment(1 * s(), 0, 1 * s(), 2 * s()),
                                                       segment(1 * s(), 2 * s(), 3 * s(), 2 * s())}));
  // The removed row ran 2 upwards, so what follows moves down by 2 and starts at (1,0), where the
  // row before ends.
  const ChainEdit removed = _delete_segment_rows(chain, 1);
  ASSERT_EQ(removed.rows.size(), 2u);
  EXPECT_NEAR(removed.delta_y, -2 * s(), tolerance());
  expect_segment(removed.rows[1], 1, 0, 3, 0);

  // Deleting a side opens the loop. The later rows move down by 2 and the first stays put, so the
  // last now ends at (0,-2) instead of the start. The gap is expected and is not closed.
  const ChainEdit loop = _delete_segment_rows(closed_square(), 1);
  ASSERT_EQ(loop.rows.size(), 3u);
  const Json& last = loop.rows[2];
  const Json& first = loop.rows[0];
  EXPECT_NEAR(value(first, "start_x") - value(last, "end_x"), 0.0, tolerance());
  EXPECT_NEAR(value(last, "end_y") - value(first, "start_y"), -2 * s(), tolerance());
  // A negative index is ignored and does not count from the end.
  EXPECT_EQ(_delete_segment_rows(chain, -1).rows, chain);
}

TEST_P(SegmentChainAtScale, OnlyTouchingListNeighboursPair) {
  const Json square = closed_square();
  // The ends of the list count as neighbours when they touch, so the pairing wraps round in both
  // directions.
  EXPECT_EQ(_paired_endpoint(square, 0, "start"), (EndpointRef{3, "end"}));
  EXPECT_EQ(_paired_endpoint(square, 3, "end"), (EndpointRef{0, "start"}));
  // The name "tail" gives the same answer as "end" would: row 1 ends at (2,2), where row 2 starts.
  EXPECT_EQ(_paired_endpoint(square, 1, "tail"), (EndpointRef{2, "start"}));

  const Json open = _normalize_segments(Json::array({segment(0, 0, 2 * s(), 0), segment(2 * s(), 0, 2 * s(), 2 * s()),
                                                      segment(5 * s(), 5 * s(), 6 * s(), 5 * s()),
                                                      segment(2 * s(), 0, 2 * s(), -3 * s())}));
  // Here the first start at (0,0) and the last end at (2,-3) lie apart, so wrapping round finds no
  // pair.
  EXPECT_FALSE(_paired_endpoint(open, 0, "start"));
  EXPECT_EQ(_paired_endpoint(open, 0, "end"), (EndpointRef{1, "start"}));
  EXPECT_FALSE(_paired_endpoint(open, 1, "end"));
  // Row 3 also starts at the corner but is no list neighbour of row 0.
  EXPECT_FALSE(_paired_endpoint(open, 3, "start"));
  // A single row has no neighbour to pair with.
  EXPECT_FALSE(_paired_endpoint(Json::array({segment(0, 0, 1, 0)}), 0, "end"));
}

TEST_P(SegmentChainAtScale, MovingAnEndpointTakesItsJoinedNeighbourOnly) {
  // Rows 0 and 1 are joined at (2,0); row 2 is a branch that also starts there.
  const Json chain = _normalize_segments(Json::array({segment(0, 0, 2 * s(), 0), segment(2 * s(), 0, 2 * s(), 2 * s()),
                                                       segment(2 * s(), 0, 4 * s(), 0)}));
  // The start of row 1 follows to (2,-1), while row 2 stays at (2,0): sharing a node is not
  // enough, the rows must also be paired in the list.
  const Json moved = _move_shared_endpoint(chain, 0, "end", 2 * s(), -1 * s());
  expect_segment(moved[0], 0, 0, 2, -1);
  expect_segment(moved[1], 2, -1, 2, 2);
  expect_segment(moved[2], 2, 0, 4, 0);

  for (int detached_row : {0, 1}) {
    // Detaching one endpoint marks the paired one as well, whichever side it is asked from.
    const Json cut = _set_endpoint_detached(chain, detached_row, detached_row == 0 ? "end" : "start", true);
    EXPECT_EQ(cut[0]["end_detached"], true);
    EXPECT_EQ(cut[1]["start_detached"], true);
    // Sets the flag by hand on one side only, which the call above would not do, to show that
    // either flag alone stops the neighbour from following.
    Json flagged = chain;
    flagged[static_cast<size_t>(detached_row)][detached_row == 0 ? "end_detached" : "start_detached"] = true;
    const Json alone = _move_shared_endpoint(flagged, 0, "end", 2 * s(), -1 * s());
    expect_segment(alone[0], 0, 0, 2, -1);
    expect_segment(alone[1], 2, 0, 2, 2);
  }
  // An index outside the chain leaves it unchanged.
  EXPECT_EQ(_move_shared_endpoint(chain, 7, "end", 0, 0), chain);

  // Joining a detached endpoint onto a node leaves nothing detached there.
  Json loose = _set_endpoint_detached(chain, 1, "start", true);
  // Row 1 is detached, so only its start moves away and row 0 keeps its end at (2,0).
  loose = _move_shared_endpoint(loose, 1, "start", 3 * s(), 1 * s());
  expect_segment(loose[0], 0, 0, 2, 0);
  // Marks the node as detached, so the branch in row 2 carries a flag that the join below has to
  // clear.
  loose = _set_node_connection_state(loose, 2 * s(), 0, true);
  EXPECT_EQ(loose[2]["start_detached"], true);
  // Moves the endpoint back onto the node and clears the flags of the rows that meet there,
  // including the branch, which is not paired with row 1.
  const Json joined = _connect_endpoint_to_node(loose, 1, "start", 2 * s(), 0);
  expect_segment(joined[1], 2, 0, 2, 2);
  EXPECT_EQ(joined[0]["end_detached"], false);
  EXPECT_EQ(joined[1]["start_detached"], false);
  EXPECT_EQ(joined[2]["start_detached"], false);
  // Once the points touch again and the flags are gone, the pairing is found as before.
  EXPECT_EQ(_paired_endpoint(joined, 1, "start"), (EndpointRef{0, "end"}));
}

// A join whose move collapses a segment must not clear the flags of the segment that
// takes its place in the list.
TEST_P(SegmentChainAtScale, JoinThatDropsASegmentKeepsOtherFlags) {
  Json chain = _normalize_segments(Json::array({segment(0, 0, 1 * s(), 0), segment(1 * s(), 0, 2 * s(), 0),
                                                 segment(2 * s(), 0, 3 * s(), 0)}));
  // The flag sits at the far end of the last row, away from the node being joined, so it has to
  // survive.
  chain[2]["end_detached"] = true;
  // Row 1's end is moved onto its own start, so the row shrinks to nothing and is dropped. Row 2's
  // start follows to (1,0), and row 2 becomes index 1, the very index and end the call was given.
  const Json joined = _connect_endpoint_to_node(chain, 1, "end", 1 * s(), 0);
  ASSERT_EQ(joined.size(), 2u);
  expect_segment(joined[1], 1, 0, 3, 0);
  EXPECT_EQ(joined[1]["end_detached"], true);
  EXPECT_EQ(joined[1]["start_detached"], false);
  EXPECT_EQ(joined[0]["end_detached"], false);
}

TEST_P(SegmentChainAtScale, NodeColumnDeductsHalfItsProjectedWidthFromEachSegment) {
  const Json chain = _normalize_segments(Json::array({segment(0, 0, 2 * s(), 0), segment(2 * s(), 0, 2 * s(), 3 * s())}));
  // The column is tied to the corner by key and is not square, so the two segments that meet there
  // get different deductions.
  const Json column{{"host_mode", "node"}, {"node_key", _node_key(2 * s(), 0)}, {"width_mm", 300}, {"depth_mm", 600},
                    {"rotation_deg", 0}};
  const std::string node = _main_column_effective_node_key(column, chain);
  const MainColumnSize size = _main_column_size_mm(column);
  // Along the horizontal segment the column measures its 300 mm width, half of which is 0.15 m;
  // along the vertical one it measures its 600 mm depth, half of which is 0.3 m.
  const double expected[] = {0.15, 0.3};
  for (size_t i = 0; i < chain.size(); ++i) {
    const auto [start_key, end_key] = _segment_node_keys(chain[i]);
    // Both segments must touch the column's node, or the deduction would not apply to them.
    ASSERT_TRUE(start_key == node || end_key == node);
    const double half = _projected_rect_width_m(size.width_mm, size.depth_mm, _main_column_rotation_deg(column),
                                                _segment_angle_deg(chain[i])) / 2.0;
    EXPECT_NEAR(half, expected[i], kWidthTolerance);
  }
}

TEST(SegmentChainWidth, ProjectedRectangle) {
  struct Case {
    double width, depth, rotation, segment_angle, expected;
  };
  // Sizes go in as millimetres and come out as metres. The expected values fit width times the
  // cosine plus depth times the sine of the angle between column and segment, all taken as
  // positive: at 45 degrees, 900 * 0.7071 = 636.4 mm. Negative sizes count by their amount.
  const Case cases[] = {{300, 600, 0, 0, 0.3},      {300, 600, 0, 90, 0.6},       {300, 600, 45, 0, 0.45 * std::sqrt(2.0)},
                        {300, 600, 90, 0, 0.6},     {300, 600, 270, -90, 0.3},    {-300, 600, 0, 90, 0.6},
                        {300, -600, 0, 0, 0.3},     {300, 600, 0, 180, 0.3}};
  for (const Case& c : cases) {
    EXPECT_NEAR(_projected_rect_width_m(c.width, c.depth, c.rotation, c.segment_angle), c.expected, kWidthTolerance);
  }
  EXPECT_NEAR(_projected_rect_width_m(300, 600, 45, 0), 0.6364, 0.00005);
  // A stored angle_deg wins over the chord.
  const Json tilted{{"start_x", 0}, {"start_y", 0}, {"end_x", 1}, {"end_y", 0}, {"angle_deg", "90"}};
  // The angle may be stored as text; here "90" is used although the chord is level.
  EXPECT_EQ(_segment_angle_deg(tilted), 90.0);
  // A blank angle falls back to the chord, with the missing start read as zero, so (0,0) to (0,2)
  // gives 90.
  EXPECT_EQ(_segment_angle_deg(Json{{"end_x", 0}, {"end_y", 2}, {"angle_deg", " "}}), 90.0);
  // Text that is not a number gives 0 and not the chord's 90, unlike a blank.
  EXPECT_EQ(_segment_angle_deg(Json{{"end_x", 0}, {"end_y", 2}, {"angle_deg", "abc"}}), 0.0);
}

TEST(SegmentChainDirections, NamesVectorsAndAngles) {
  struct Case {
    double dx, dy;
    const char* direction;
    double angle;
  };
  // The name tolerates a slight slope while the angle keeps it: (1, 1e-6) is "right" but still
  // measures about 5.7e-5 degrees. A vector as short as 1e-10 has no usable direction and gives
  // "right" and 0.
  const Case cases[] = {{3, 0, "right", 0},         {-2, 0, "left", 180},  {0, 2, "up", 90},
                        {0, -2, "down", -90},       {1, 1, "diagonal", 45}, {1, 1e-6, "right", 5.729577951308e-5},
                        {1e-6, 1, "up", 89.99994270422049}, {-1, -1e-7, "left", -179.99999427042},
                        {0, 0, "right", 0},         {1e-10, -1e-10, "right", 0}, {-1, -1, "diagonal", -135}};
  for (const Case& c : cases) {
    EXPECT_EQ(_segment_direction_from_points(0, 0, c.dx, c.dy), c.direction) << c.dx << "," << c.dy;
    EXPECT_NEAR(_segment_angle_deg_from_points(0, 0, c.dx, c.dy), c.angle, kAngleTolerance) << c.dx << "," << c.dy;
  }
  // Blanks round the name and its case are ignored, and unknown or empty names become "right".
  EXPECT_EQ(_normalize_direction(" UP "), "up");
  EXPECT_EQ(_normalize_direction("Diagonal"), "diagonal");
  EXPECT_EQ(_normalize_direction("north"), "right");
  EXPECT_EQ(_normalize_direction(""), "right");
  EXPECT_EQ(_preset_angle_for_direction("down"), -90.0);
  EXPECT_EQ(_preset_angle_for_direction("LEFT"), 180.0);
  // A diagonal has no fixed angle, so the preset is 0; its real angle has to come from the row.
  EXPECT_EQ(_preset_angle_for_direction("diagonal"), 0.0);
  // The four straight directions ignore the angle passed in. The vector is compared exactly, so a
  // rounded cosine of 90 degrees would fail here.
  const PointXY preset = _segment_vector("up", 45);
  EXPECT_EQ(preset.x, 0.0);
  EXPECT_EQ(preset.y, 1.0);
  // These two names do use the angle: 120 degrees gives cosine -0.5.
  for (const char* free : {"by_angle", "diagonal"}) {
    const PointXY v = _segment_vector(free, 120);
    EXPECT_NEAR(v.x, -0.5, 1e-15);
    EXPECT_NEAR(v.y, std::sqrt(3.0) / 2.0, 1e-15);
  }
  EXPECT_EQ(_segment_vector("sideways", 120).x, 1.0);

  // The turn is measured from the first angle to the second and is at least zero and below a full
  // turn; going from 0.5 to 0.25 means nearly all the way round.
  EXPECT_NEAR(_positive_angle_delta(0.5, 0.25), 2 * kPi - 0.25, kRadianTolerance);
  EXPECT_NEAR(_positive_angle_delta(-3.0, 3.0), 6.0, kRadianTolerance);
  EXPECT_EQ(_positive_angle_delta(1.0, 1.0), 0.0);
  EXPECT_EQ(_positive_angle_delta(0.0, -1e-17), 0.0);  // a whole turn is none
}

TEST(SegmentChainArcs, TinyBulgesAndChordsAreLines) {
  // The bulge must exceed 1e-6 and the exact limit still counts as straight. A chord of 1e-10
  // gives no arc however large the bulge is.
  EXPECT_FALSE(_arc_geometry_from_endpoints(0, 0, 2, 0, 5e-7));
  EXPECT_FALSE(_arc_geometry_from_endpoints(0, 0, 2, 0, 1e-6));
  EXPECT_TRUE(_arc_geometry_from_endpoints(0, 0, 2, 0, 1.1e-6));
  EXPECT_FALSE(_arc_geometry_from_endpoints(1, 1, 1 + 1e-10, 1, 0.5));

  // In order: an arc too flat to be one, a line with a stray bulge, an arc whose snake-case bulge
  // is unreadable, and an arc of zero chord, which is dropped in spite of its bulge.
  const Json rows = Json::array({
      Json{{"start_x", 0}, {"start_y", 0}, {"end_x", 2}, {"end_y", 0}, {"geometry_type", "arc"}, {"arc_bulge_m", 0.0000005}},
      Json{{"start_x", 2}, {"start_y", 0}, {"end_x", 4}, {"end_y", 0}, {"geometry_type", "line"}, {"arc_bulge_m", 0.5}},
      Json{{"start_x", 4}, {"start_y", 0}, {"end_x", 6}, {"end_y", 0}, {"geometryType", " ARC "}, {"arc_bulge_m", "x"},
           {"arcBulgeM", 1}},
      Json{{"start_x", 6}, {"start_y", 0}, {"end_x", 6}, {"end_y", 0}, {"geometry_type", "arc"}, {"arc_bulge_m", 1}},
  });
  const Json chain = _normalize_segments(rows);
  ASSERT_EQ(chain.size(), 3u);
  // geometry_type and the presence of arc_bulge_m must agree, so both leftover bulges are removed.
  EXPECT_EQ(chain[0]["geometry_type"], "line");
  EXPECT_FALSE(chain[0].contains("arc_bulge_m"));
  EXPECT_EQ(value(chain[0], "length_m"), 2.0);
  EXPECT_EQ(chain[1]["geometry_type"], "line");
  EXPECT_FALSE(chain[1].contains("arc_bulge_m"));
  // The camel-case keys are read where the snake-case ones fail, and travel along.
  EXPECT_EQ(chain[2]["geometry_type"], "arc");
  EXPECT_EQ(chain[2]["arc_bulge_m"], 1.0);
  EXPECT_EQ(chain[2]["arcBulgeM"], 1);
  EXPECT_EQ(chain[2]["geometryType"], " ARC ");
  EXPECT_NEAR(value(chain[2], "length_m"), kPi, 1e-12);

  const auto line_points = _segment_sample_world_points(chain[0]);
  // A line needs no steps in between; its samples are just the two ends.
  ASSERT_EQ(line_points.size(), 2u);
  EXPECT_EQ(line_points[1].x, 2.0);
  // Without a step count an arc gets 24 steps, hence 25 points.
  EXPECT_EQ(_segment_sample_world_points(chain[2]).size(), 25u);
}

TEST(SegmentChainNormalise, HeightsFlagsAndUnknownKeys) {
  // The third row is dropped for its negative length and the last because it is not an object. The
  // second gives its length as text, which is read as a number.
  const Json rows = Json::array({
      Json{{"beam_mark", "B-01"}, {"direction", "by_angle"}, {"angle_deg", 90}, {"length_m", 2}, {"height_m", 0}, {"zero", 0}, {"none", nullptr}, {"blank", ""}},
      Json{{"direction", "right"}, {"length_m", "1.5"}, {"height_m", "abc"}, {"start_detached", true}},
      Json{{"direction", "LEFT"}, {"length_m", -4}},
      "not a row",
  });
  const Json chain = _normalize_segments(rows, 3.2);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0]["beam_mark"], "B-01");
  // Keys that normalising does not know pass through with their type, so 0 stays an integer and
  // null stays null.
  EXPECT_TRUE(chain[0]["zero"].is_number_integer());
  EXPECT_TRUE(chain[0]["none"].is_null());
  EXPECT_EQ(chain[0]["blank"], "");
  EXPECT_EQ(chain[0]["direction"], "up");  // "by_angle" never survives
  // A height of 0 is a readable number and is raised to the minimum of 0.1, while the unreadable
  // "abc" below takes the default of 3.2.
  EXPECT_EQ(value(chain[0], "height_m"), 0.1);
  EXPECT_EQ(value(chain[1], "height_m"), 3.2);
  EXPECT_EQ(chain[1]["start_detached"], true);
  EXPECT_EQ(chain[1]["geometry_type"], "line");
  // The default height is held to the same minimum.
  EXPECT_EQ(_normalize_segments(Json::array({Json{{"length_m", 1}}}), 0.0)[0]["height_m"], 0.1);
  // Input that is not an array yields an empty chain.
  EXPECT_EQ(_normalize_segments(Json("rows")), Json::array());

  // A translation that moves nothing returns plain copies.
  EXPECT_EQ(_translate_segment_chain(rows, 0, 1e-10, -1e-10), rows);
  // Rows from index 1 on are moved and those before it are left alone; a shift cannot change a
  // length, so length_m is kept as stored.
  const Json moved = _translate_segment_chain(chain, 1, 1, 2);
  EXPECT_EQ(moved[0], chain[0]);
  EXPECT_EQ(value(moved[1], "start_y"), value(chain[1], "start_y") + 2);
  EXPECT_EQ(moved[1]["length_m"], chain[1]["length_m"]);
}

TEST(SegmentChainEndpoints, CoincidenceIsNotNodeIdentity) {
  // The points are only 0.00002 apart, but rounding to four decimals gives 0.0000 and 0.0001, so
  // their keys differ. Equal keys therefore cannot stand in for touching points.
  EXPECT_TRUE(_points_match(0.00004, 0, 0.00006, 0));
  EXPECT_NE(_node_key(0.00004, 0), _node_key(0.00006, 0));
  // The limit holds for x and y separately and includes 0.0001 itself; measured straight, these
  // points are about 0.00014 apart.
  EXPECT_TRUE(_points_match(0, 0, 0.0001, -0.0001));
  EXPECT_FALSE(_points_match(0, 0, 0.00011, 0));

  EXPECT_NEAR(_distance(PointXY{1, 1}, PointXY{0, 0}, PointXY{2, 0}), 1.0, 1e-15);
  // Past the end of the segment the distance is taken to the nearest endpoint, here (0,0), and not
  // to the extended line.
  EXPECT_NEAR(_distance(PointXY{-3, 4}, PointXY{0, 0}, PointXY{2, 0}), 5.0, 1e-15);
  // A segment without length is treated as a point: 3 across and 2 up gives the root of 13.
  EXPECT_NEAR(_distance(PointXY{4, 3}, PointXY{1, 1}, PointXY{1, 1}), std::sqrt(13.0), 1e-15);
  EXPECT_NEAR(_distance(QPointF(5, 4), QPointF(2, 0), QPointF(2, 10)), 3.0, 1e-15);
  // One point makes no segment, so nothing is near it and the distance is infinite.
  EXPECT_TRUE(std::isinf(_polyline_distance(PointXY{0, 0}, {PointXY{1, 1}})));
  // The second leg is nearest, at 1; the first is the root of 2 away.
  EXPECT_NEAR(_polyline_distance(PointXY{3, 1}, {PointXY{0, 0}, PointXY{2, 0}, PointXY{2, 4}}), 1.0, 1e-15);
}

// ---- seeded random chains ---------------------------------------------------------

// A chain of lines and arcs, some laid out by direction and some by coordinates that
// continue from where the chain got to, with zero-length rows in between.
Json random_chain(std::mt19937& random, int count, double scale) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // "Up " and "bogus" are there on purpose, to send untidy and unknown names through the same path
  // as good ones.
  const char* directions[] = {"right", "left", "up", "down", "by_angle", "diagonal", "Up ", "bogus"};
  Json rows = Json::array();
  PointXY cursor{scale * (unit(random) - 0.5), scale * (unit(random) - 0.5)};
  // The first row gives coordinates, because a row with only a direction could not tell
  // normalising about the random starting point.
  rows.push_back(segment(cursor.x, cursor.y, cursor.x + scale, cursor.y));
  cursor.x += scale;
  for (int i = 1; i < count; ++i) {
    Json row{{"tag", i}};
    // About one row in twenty has no length and should vanish; the others are between 0.01 and
    // 4.01 times the scale.
    const double length = unit(random) < 0.05 ? 0.0 : scale * (0.01 + 4.0 * unit(random));
    PointXY end;
    if (unit(random) < 0.5) {
      const std::string direction = directions[random() % 8];
      const double angle = 360.0 * unit(random) - 180.0;
      row["direction"] = direction;
      row["angle_deg"] = angle;
      row["length_m"] = length;
      // Uses the library's own vector, so the cursor follows the same steps as normalising does.
      // The joins are later checked without any tolerance, and a differently rounded direction
      // would break them.
      const PointXY v = _segment_vector(direction, angle);
      end = {cursor.x + v.x * length, cursor.y + v.y * length};
    } else {
      const double angle = 2.0 * std::numbers::pi * unit(random);
      end = {cursor.x + length * std::cos(angle), cursor.y + length * std::sin(angle)};
      row.update(segment(cursor.x, cursor.y, end.x, end.y));
    }
    if (unit(random) < 0.4) {
      row["geometry_type"] = "arc";
      // The bulge reaches 1.5 times the chord either way, so arcs shorter and longer than a half
      // circle both occur.
      row["arc_bulge_m"] = length * (3.0 * unit(random) - 1.5);
    }
    // Some of these heights fall below 0.1 and must be raised.
    if (unit(random) < 0.3) row["height_m"] = 5.0 * unit(random);
    rows.push_back(std::move(row));
    // A zero-length row leaves the cursor where it was, so dropping that row opens no gap.
    cursor = end;
  }
  return rows;
}

// Starts at row 1, so whether the chain closes on itself is not checked. A failed ASSERT leaves
// only this helper, and the calling test goes on.
void expect_joined(const Json& chain, double exactness) {
  for (size_t i = 1; i < chain.size(); ++i) {
    const double gap_x = value(chain[i], "start_x") - value(chain[i - 1], "end_x");
    const double gap_y = value(chain[i], "start_y") - value(chain[i - 1], "end_y");
    ASSERT_LE(std::fabs(gap_x), exactness) << i;
    ASSERT_LE(std::fabs(gap_y), exactness) << i;
    // Touching coordinates are not enough; the pairing lookup must name the previous row's end as
    // well.
    ASSERT_EQ(_paired_endpoint(chain, static_cast<int>(i), "start"), (EndpointRef{static_cast<int>(i) - 1, "end"}));
  }
}

TEST_P(SegmentChainAtScale, RandomChainsNormaliseOnceAndStayJoined) {
  // by_angle is missing because it is valid only as input.
  const std::set<std::string> derived_directions = {"right", "left", "up", "down", "diagonal"};
  for (unsigned seed : {11u, 2024u, 90125u}) {
    std::mt19937 random(seed);
    const Json rows = random_chain(random, 300, s());
    const Json once = _normalize_segments(rows);
    // Normalised rows must come out of a second pass exactly equal, with no tolerance.
    ASSERT_EQ(_normalize_segments(once), once) << "seed " << seed;
    expect_joined(once, 0.0);

    // Tags start at 1 and must keep rising: rows may be dropped but not reordered or repeated. The
    // first row carries no tag and is skipped.
    long long last_tag = 0;
    for (const Json& row : once) {
      const double chord = std::hypot(value(row, "end_x") - value(row, "start_x"), value(row, "end_y") - value(row, "start_y"));
      EXPECT_GT(value(row, "length_m"), 0.0);
      // A curve is never shorter than its chord. For a line the two are equal, so a little room is
      // left for rounding.
      EXPECT_GE(value(row, "length_m"), chord * (1.0 - kRelativeTolerance));
      EXPECT_TRUE(derived_directions.count(row["direction"].get<std::string>()));
      EXPECT_GE(value(row, "height_m"), 0.1);
      EXPECT_EQ(row.contains("arc_bulge_m"), row["geometry_type"] == "arc");
      if (row.contains("tag")) {
        EXPECT_GT(row["tag"].get<long long>(), last_tag);
        last_tag = row["tag"].get<long long>();
      }
      // Samples are computed on the circle, so they meet the end to the radius' precision.
      const auto points = _segment_sample_world_points(row);
      const auto arc = _arc_geometry_from_endpoints(value(row, "start_x"), value(row, "start_y"),
                                                    value(row, "end_x"), value(row, "end_y"), _segment_arc_bulge_m(row));
      // A very flat arc has a radius far larger than its chord, and rounding grows with the
      // radius, so the limit does too. Without an arc the scale alone sets it.
      const double reach = kSampleTolerance * std::max(s(), arc ? arc->radius_m : 0.0);
      EXPECT_NEAR(points.back().x, value(row, "end_x"), reach);
      EXPECT_NEAR(points.back().y, value(row, "end_y"), reach);
    }

    // Edits, deletions and endpoint drags keep every neighbour joined.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The changes build on one another, so a small error left by one step is carried into the
    // next.
    Json chain = once;
    for (int step = 0; step < 40; ++step) {
      // The index is drawn from the current size, because deletions and collapsed rows shorten the
      // chain.
      const int index = static_cast<int>(random() % chain.size());
      switch (step % 3) {
        case 0:
          // The random length can come close to zero; the minimum for edited lengths keeps the row
          // from vanishing.
          chain = _edit_segment_rows(chain, index, {.length_m = s() * 3.0 * unit(random), .direction = "by_angle",
                                                    .angle_deg = 360.0 * unit(random)}).rows;
          break;
        case 1:
          // Forty steps delete 13 rows out of some 300, so the chain does not run out.
          chain = _delete_segment_rows(chain, index).rows;
          break;
        default: {
          // The drag starts from the current end and goes at most half the scale along each axis;
          // the next row's start has to come along.
          const PointXY end = _segment_endpoint(chain, index, "end");
          chain = _move_shared_endpoint(chain, index, "end", end.x + s() * (unit(random) - 0.5),
                                        end.y + s() * (unit(random) - 0.5));
        }
      }
      ASSERT_GT(chain.size(), 0u);
      // After changes the ends must agree only within the distance that still counts as touching,
      // not to the last bit as after normalising.
      expect_joined(chain, kPointMatchTolerance);
      // Each kind of change must hand back rows that are already normalised, so callers need no
      // further pass.
      ASSERT_EQ(_normalize_segments(chain), chain);
    }
  }
}

}  // namespace
}  // namespace kalvoro::geometry::segment
