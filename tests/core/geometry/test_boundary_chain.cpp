/*
 * Checks a boundary stored as JSON edge rows that form a chain, from reading loose input up to
 * editing, moving and deleting edges. Normalising turns rows with either coordinates or a
 * direction and length into full edges and drops those without length. The editing tests start
 * from such rows and check how a change spreads to neighbours, through shared endpoints or by
 * shifting later edges. Because edges can vanish, the tracked moves also report old positions,
 * which the renumbering helpers then use to correct stored indices.
 */
#include <gtest/gtest.h>

#include "core/geometry/boundary_chain.h"

namespace kalvoro::geometry::boundary {
namespace {

constexpr double kTolerance = 1e-9;

// The row has coordinates but no direction, angle or length, so a test that reads those shows that
// normalising derived them.
Json edge(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}};
}

// The closed counter-clockwise rectangle (0,0) (4,0) (4,3) (0,3), normalised.
Json closed_rectangle() {
  return _normalize_segments(Json::array({edge(0, 0, 4, 0), edge(4, 0, 4, 3), edge(4, 3, 0, 3), edge(0, 3, 0, 0)}));
}

// Compares the four coordinates and nothing else; direction, length and detached flags need their
// own checks. The whole row is printed on failure.
void expect_edge(const Json& row, double sx, double sy, double ex, double ey) {
  EXPECT_NEAR(row["start_x"].get<double>(), sx, kTolerance) << row.dump();
  EXPECT_NEAR(row["start_y"].get<double>(), sy, kTolerance) << row.dump();
  EXPECT_NEAR(row["end_x"].get<double>(), ex, kTolerance) << row.dump();
  EXPECT_NEAR(row["end_y"].get<double>(), ey, kTolerance) << row.dump();
}

TEST(BoundaryConverters, ReadTolerantly) {
  EXPECT_EQ(_safe_float(Json(), 7.0), 7.0);
  EXPECT_EQ(_safe_float(Json(""), 7.0), 7.0);
  EXPECT_EQ(_safe_float(Json(" 1.5e1 ")), 15.0);
  EXPECT_EQ(_safe_float(Json("abc"), -1.0), -1.0);
  EXPECT_EQ(_safe_index(Json(" 3 ")), 3);
  // Text must be a whole number, so "3.0" falls back to the default, while a JSON number is cut
  // towards zero: 2.9 gives 2 and -2.9 gives -2.
  EXPECT_EQ(_safe_index(Json("3.0")), -1);
  EXPECT_EQ(_safe_index(Json(2.9)), 2);
  EXPECT_EQ(_safe_index(Json(-2.9)), -2);
  EXPECT_EQ(_safe_index(Json(""), 5), 5);

  struct LengthCase {
    Json input;
    double metres;
  };
  // The size of the number decides its unit: 50 is taken as metres, but 50.5 as millimetres and so
  // gives 0.0505 m. Negative and unreadable input gives zero.
  const LengthCase lengths[] = {{Json(50), 50.0}, {Json(50.5), 0.0505}, {Json(4000), 4.0},
                                {Json(-3), 0.0}, {Json("abc"), 0.0}};
  for (const auto& c : lengths) EXPECT_NEAR(_length_input_to_m(c.input), c.metres, 1e-12) << c.input.dump();

  EXPECT_EQ(_format_mm_text(Json(0.0125)), "12 mm");  // half to even
  EXPECT_EQ(_format_mm_text(Json(-1.0)), "0 mm");
  EXPECT_EQ(_format_mm_text(Json(2.5)), "2500 mm");
  EXPECT_EQ(_copy_rows(Json()), Json::array());
}

TEST(BoundaryNodeKeys, FourDecimalsKeepTheSign) {
  EXPECT_EQ(_node_key(1.5, -2), "1.5000|-2.0000");
  EXPECT_EQ(_node_key(-0.00004, 0), "-0.0000|0.0000");
  // Both points round to zero, yet their keys differ by the minus sign. Points just either side of
  // an axis can thus fail to match by key, however close they are.
  EXPECT_NE(_node_key(-0.00004, 0), _node_key(0, 0));
  EXPECT_EQ(_node_key(1.00004, 2.00006), "1.0000|2.0001");
  // Parsing returns the four-decimal values held in the key, so anything finer in the original
  // point is gone.
  const PointXY parsed = _parse_node_key("1.5000|-2.0000");
  EXPECT_EQ(parsed.x, 1.5);
  EXPECT_EQ(parsed.y, -2.0);
}

TEST(BoundaryDirections, NamesAndAngles) {
  struct Case {
    double ex, ey;
    const char* direction;
    double angle;
  };
  // The last case rises 1e-7 over a run of 1. Its direction snaps to "right", but the angle keeps
  // the small slope, 1e-7 radians or about 5.73e-6 degrees.
  const Case cases[] = {{3, 0, "right", 0}, {-2, 0, "left", 180}, {0, 2, "up", 90},
                        {0, -2, "down", -90}, {1, 1, "by_angle", 45}, {1, 1e-7, "right", 5.729577951e-6}};
  for (const Case& c : cases) {
    EXPECT_EQ(_segment_direction_from_points(0, 0, c.ex, c.ey), c.direction);
    EXPECT_NEAR(_segment_angle_deg_from_points(0, 0, c.ex, c.ey), c.angle, 1e-9);
  }
  EXPECT_EQ(_segment_angle_deg_from_points(1, 1, 1, 1), 0.0);
  EXPECT_EQ(_normalize_direction(" UP "), "up");
  // An unknown word falls back to "right", while case and outer spaces are ignored.
  EXPECT_EQ(_normalize_direction("diagonal"), "right");
  EXPECT_EQ(_preset_angle_for_direction("down"), -90.0);
  EXPECT_EQ(_preset_angle_for_direction("by_angle"), 0.0);
  const PointXY v = _segment_vector("by_angle", 90);
  EXPECT_NEAR(v.x, 0, 1e-12);
  EXPECT_NEAR(v.y, 1, 1e-12);
  // The fallback to "right" also discards the angle: 90 degrees would have given x = 0.
  EXPECT_EQ(_segment_vector("sideways", 90).x, 1.0);
}

TEST(BoundaryDistance, ClampsToTheSegment) {
  EXPECT_DOUBLE_EQ(_distance({5, 3}, {0, 0}, {10, 0}), 3.0);
  // The foot of the perpendicular would lie before the start, so the distance is taken to (0, 0):
  // 3 and 4 give 5. A segment without length is likewise measured as a point.
  EXPECT_DOUBLE_EQ(_distance({-3, 4}, {0, 0}, {10, 0}), 5.0);
  EXPECT_DOUBLE_EQ(_distance({3, 4}, {0, 0}, {0, 0}), 5.0);
}

TEST(BoundaryNormalize, ChainsDropsAndDerives) {
  // Neither row has coordinates, so the first starts at the origin and the second where the first
  // ends. Keys the code does not know, such as "tag", must survive.
  const Json chained = _normalize_segments(Json::parse(
      R"([{"direction": "right", "length_m": 4}, {"direction": "up", "length_m": 3, "tag": "keep"}])"));
  ASSERT_EQ(chained.size(), 2u);
  expect_edge(chained[0], 0, 0, 4, 0);
  expect_edge(chained[1], 4, 0, 4, 3);
  EXPECT_EQ(chained[1]["tag"], "keep");
  EXPECT_EQ(chained[1]["direction"], "up");
  EXPECT_DOUBLE_EQ(chained[1]["length_m"].get<double>(), 3.0);

  // All four keys present but empty: starts and ends at the running point, so it is dropped,
  // and the next chained row starts at the last kept end.
  const Json dropped = _normalize_segments(Json::parse(
      R"([{"direction": "right", "length_m": 2}, {"start_x": "", "start_y": "", "end_x": "", "end_y": ""},
          {"direction": "by_angle", "angle_deg": 90, "length_m": 1}])"));
  ASSERT_EQ(dropped.size(), 2u);
  expect_edge(dropped[1], 2, 0, 2, 1);
  EXPECT_EQ(dropped[1]["direction"], "up");

  // Both edges start at the origin: given coordinates win over the running end of the chain, so
  // the second is not moved to (-2, 0).
  const Json left = _normalize_segments(Json::array({edge(0, 0, -2, 0), edge(0, 0, 1, 1)}));
  EXPECT_EQ(left[0]["direction"], "left");
  EXPECT_DOUBLE_EQ(left[0]["angle_deg"].get<double>(), 180.0);
  EXPECT_EQ(left[1]["direction"], "by_angle");
  EXPECT_DOUBLE_EQ(left[1]["angle_deg"].get<double>(), 45.0);
}

// The forms' seed rectangle: stored as the forms always wrote it, and it chains into a
// closed loop back at the origin.
TEST(BoundaryRectangle, SeedRowsAsStoredAndClosed) {
  const Json rows = rectangle_edge_rows(4.0, 3.0);
  // Comparing the text also pins the number form: a length written as 4 instead of 4.0 would
  // compare equal as a value but fail here.
  EXPECT_EQ(rows.dump(), R"([{"direction":"right","length_m":4.0},{"direction":"up","length_m":3.0},)"
                         R"({"direction":"left","length_m":4.0},{"direction":"down","length_m":3.0}])");
  const Json chained = _normalize_segments(rows);
  ASSERT_EQ(chained.size(), 4u);
  expect_edge(chained[0], 0, 0, 4, 0);
  expect_edge(chained[2], 4, 3, 0, 3);
  expect_edge(chained[3], 0, 3, 0, 0);
}

TEST(BoundaryPairing, NeighboursOnTheSamePointOnly) {
  Json rect = closed_rectangle();
  auto partner = _paired_endpoint(rect, 0, "start");
  ASSERT_TRUE(partner.has_value());
  EXPECT_EQ(*partner, (EndpointRef{3, "end"}));
  EXPECT_EQ(*_paired_endpoint(rect, 1, "end"), (EndpointRef{2, "start"}));
  // Pairing wraps around: the end of the last edge meets the start of the first when both lie on
  // the same point.
  EXPECT_EQ(*_paired_endpoint(rect, 3, "end"), (EndpointRef{0, "start"}));
  rect[3]["end_x"] = 0.001;  // 1 mm away: no longer paired
  EXPECT_FALSE(_paired_endpoint(rect, 0, "start").has_value());
  EXPECT_FALSE(_paired_endpoint(Json::array({edge(0, 0, 1, 0)}), 0, "end").has_value());
}

TEST(BoundaryMoveEndpoint, AttachedPartnersMoveDetachedStay) {
  const Json chain = _normalize_segments(Json::array({edge(0, 0, 2, 0), edge(2, 0, 2, 2)}));
  // The shared corner moves from (2, 0) to (3, 0). The first edge grows to length 3, and the
  // second keeps its far end and becomes slanted.
  const Json both = _move_shared_endpoint(chain, 0, "end", 3, 0);
  expect_edge(both[0], 0, 0, 3, 0);
  expect_edge(both[1], 3, 0, 2, 2);
  EXPECT_DOUBLE_EQ(both[0]["length_m"].get<double>(), 3.0);

  // The same corner is detached once from either side, and both ways must leave both flags set.
  for (const auto& [index, endpoint] : {std::pair{0, "end"}, std::pair{1, "start"}}) {
    const Json detached = _set_endpoint_detached(chain, index, endpoint, true);
    EXPECT_TRUE(detached[0]["end_detached"].get<bool>());  // the partner takes the flag too
    EXPECT_TRUE(detached[1]["start_detached"].get<bool>());
  }
  Json one_sided = chain;
  // The flag is written straight into one row, bypassing the helper. One flagged side is enough to
  // keep the partner where it is.
  one_sided[0]["end_detached"] = true;
  const Json alone = _move_shared_endpoint(one_sided, 0, "end", 3, 0);
  expect_edge(alone[0], 0, 0, 3, 0);
  expect_edge(alone[1], 2, 0, 2, 2);

  // An index outside the list gives plain copies, not normalised.
  const Json raw = Json::array({Json{{"direction", "right"}, {"length_m", 1}}});
  EXPECT_EQ(_move_shared_endpoint(raw, 5, "end", 0, 0), raw);

  // Connecting snaps the endpoint onto the node and attaches everything there.
  Json loose = chain;
  loose[0]["end_detached"] = true;
  loose[1]["start_detached"] = true;
  // The node lies slightly above the endpoint. The end must take the node's exact y instead of
  // staying at 0, and the partner's flag is cleared as well.
  const Json connected = _connect_endpoint_to_node(loose, 0, "end", 2, 0.00005);
  EXPECT_FALSE(connected[0]["end_detached"].get<bool>());
  EXPECT_FALSE(connected[1]["start_detached"].get<bool>());
  EXPECT_NEAR(connected[0]["end_y"].get<double>(), 0.00005, kTolerance);
}

// A drag that squeezes an edge to nothing reports where it was, so index sets that
// refer to edge positions can be renumbered as a deletion renumbers them.
TEST(BoundaryMoveEndpoint, TracksTheEdgesADragDrops) {
  const Json rectangle = closed_rectangle();
  // The start of E-2 onto (4, 3): its partner, the end of E-1, follows, E-2 is squeezed out.
  const EndpointMove move = _move_shared_endpoint_tracked(rectangle, 1, "start", 4.0, 3.0);
  ASSERT_EQ(move.rows.size(), 3u);
  // The index refers to the list before the drop. Edge 1 ran from (4, 0) to (4, 3), so moving its
  // start onto its end leaves no length.
  EXPECT_EQ(move.dropped_indices, std::vector<int>{1});
  expect_edge(move.rows[0], 0, 0, 4, 3);
  EXPECT_EQ(move.rows, _move_shared_endpoint(rectangle, 1, "start", 4.0, 3.0));

  const EndpointMove connect = _connect_endpoint_to_node_tracked(rectangle, 1, "start", 4.0, 3.0);
  EXPECT_EQ(connect.dropped_indices, std::vector<int>{1});
  EXPECT_EQ(connect.rows, _connect_endpoint_to_node(rectangle, 1, "start", 4.0, 3.0));
  EXPECT_TRUE(_move_shared_endpoint_tracked(rectangle, 1, "end", 5.0, 3.0).dropped_indices.empty());
  EXPECT_TRUE(_move_shared_endpoint_tracked(rectangle, 9, "end", 5.0, 3.0).dropped_indices.empty());

  struct Case {
    int index;
    int after;
  };
  // An index falls by the number of dropped positions below it: with 1 and 3 gone, 4 becomes 2. A
  // dropped index and a negative one both give -1.
  const std::vector<int> dropped{1, 3};
  for (const Case& c : {Case{0, 0}, Case{1, -1}, Case{2, 1}, Case{3, -1}, Case{4, 2}, Case{-1, -1}})
    EXPECT_EQ(_index_after_drop(c.index, dropped), c.after) << c.index;
  // The 1 disappears, 2 becomes 1 and 4 becomes 2, so the result looks like a shorter run of the
  // original set.
  EXPECT_EQ(_index_set_after_drop({0, 1, 2, 4}, dropped), (std::set<int>{0, 1, 2}));
  EXPECT_EQ(_dropped_segment_indices(Json::array({edge(0, 0, 0, 0), edge(0, 0, 1, 0)})), std::vector<int>{0});
}

TEST(BoundaryEditDelete, ShiftLaterEdgesAndReportTheDelta) {
  const Json rect = closed_rectangle();
  // Editing the last edge moves nothing else and still reports the move of its end.
  ChainEdit last = _edit_segment_rows(rect, 3, 4, "down", 0);
  // The edge goes down 4 from (0, 3) and ends at y = -1 where it used to end at 0, hence a delta
  // of -1.
  EXPECT_NEAR(last.delta_y, -1.0, kTolerance);
  EXPECT_NEAR(last.delta_x, 0.0, kTolerance);
  expect_edge(last.rows[0], 0, 0, 4, 0);
  expect_edge(last.rows[3], 0, 3, 0, -1);

  // Editing edge 0 of the closed rectangle opens it: every later edge shifts.
  ChainEdit first = _edit_segment_rows(rect, 0, 5, "right", 0);
  // The width goes from 4 to 5, so the later edges move right by 1. The last edge now ends at (1,
  // 0) while edge 0 still starts at (0, 0), which breaks their pairing.
  EXPECT_NEAR(first.delta_x, 1.0, kTolerance);
  expect_edge(first.rows[3], 1, 3, 1, 0);
  EXPECT_FALSE(_paired_endpoint(first.rows, 0, "start").has_value());

  // An edit asking for 0.05 m makes the edge 0.1 m long; "by_angle" at 0 reads "right".
  ChainEdit shortest = _edit_segment_rows(rect, 0, 0.05, "by_angle", 0);
  EXPECT_NEAR(shortest.rows[0]["length_m"].get<double>(), 0.1, kTolerance);
  EXPECT_EQ(shortest.rows[0]["direction"], "right");

  // An index past the list leaves the row count alone and reports no shift, so a caller can apply
  // the delta without a check.
  ChainEdit outside = _edit_segment_rows(rect, 9, 1, "up", 0);
  EXPECT_EQ(outside.rows.size(), 4u);
  EXPECT_EQ(outside.delta_x, 0.0);

  const Json three = _normalize_segments(Json::array({edge(0, 0, 1, 0), edge(1, 0, 1, 1), edge(1, 1, 2, 1)}));
  // Removing the edge from (1, 0) to (1, 1) pulls the next one down by 1 to close the gap; the
  // delta is the removed edge reversed.
  ChainEdit middle = _delete_segment_rows(three, 1);
  ASSERT_EQ(middle.rows.size(), 2u);
  expect_edge(middle.rows[1], 1, 0, 2, 0);
  EXPECT_NEAR(middle.delta_y, -1.0, kTolerance);

  // The delta is reported even when no edge remains to be shifted: minus the edge's own run, (-2,
  // -1).
  ChainEdit only = _delete_segment_rows(Json::array({edge(0, 0, 2, 1)}), 0);
  EXPECT_TRUE(only.rows.empty());
  EXPECT_NEAR(only.delta_x, -2.0, kTolerance);
  EXPECT_NEAR(only.delta_y, -1.0, kTolerance);
}

TEST(BoundaryTranslate, MovesFromTheIndexAndVoidCentres) {
  const Json rect = closed_rectangle();
  // Edges before the given index stay put, so the chain opens between edge 1, still ending at (4,
  // 3), and edge 2, now starting at (5, 4).
  const Json moved = _translate_segment_chain(rect, 2, 1, 1);
  expect_edge(moved[1], 4, 0, 4, 3);
  expect_edge(moved[2], 5, 4, 1, 4);
  EXPECT_EQ(moved[2]["length_m"], rect[2]["length_m"]);
  // A shift this small is ignored: the rows must be exactly equal, which adding 1e-10 to an x of 0
  // would spoil.
  EXPECT_EQ(_translate_segment_chain(rect, 0, 1e-10, 0), rect);
  const Json voids = _translate_void_rows(Json::parse(R"([{"center_x": 1, "width_m": 2}])"), 0.5, -1);
  EXPECT_DOUBLE_EQ(voids[0]["center_x"].get<double>(), 1.5);
  // The row has no center_y, so it counts as 0 before the shift.
  EXPECT_DOUBLE_EQ(voids[0]["center_y"].get<double>(), -1.0);
  EXPECT_EQ(voids[0]["width_m"], 2);

  // Both endpoints lying on (4, 3) are flagged. Edge 0 does not touch that point and must not even
  // gain the key.
  const Json flagged = _set_node_connection_state(rect, 4, 3, true);
  EXPECT_TRUE(flagged[1]["end_detached"].get<bool>());
  EXPECT_TRUE(flagged[2]["start_detached"].get<bool>());
  EXPECT_FALSE(flagged[0].contains("start_detached"));
}

TEST(BoundaryEditDelete, JunkRowsNeverThrow) {
  const Json rows = Json::array({edge(0, 0, 1, 0), 5, "x", nullptr, edge(1, 0, 1, 1)});
  // The list has five rows, so the loop covers the valid indices, those of the junk rows included,
  // and one step outside at both ends.
  for (int index = -1; index < 6; ++index) {
    EXPECT_NO_THROW(_set_endpoint_detached(rows, index, "end", true)) << index;
    EXPECT_NO_THROW(_move_shared_endpoint(rows, index, "start", 2, 2)) << index;
    EXPECT_NO_THROW(_connect_endpoint_to_node(rows, index, "end", 1, 0)) << index;
    EXPECT_NO_THROW(_edit_segment_rows(rows, index, 2, "up", 0)) << index;
    EXPECT_NO_THROW(_delete_segment_rows(rows, index)) << index;
  }
  // The number, the text and the null are dropped, leaving the two real edges.
  EXPECT_EQ(_normalize_segments(rows).size(), 2u);
  // Fixed notation needs over 300 digits for such a coordinate, so the key must not be cut to a
  // short fixed length.
  EXPECT_NE(_node_key(1e300, -1e300).find(".0000|-1"), std::string::npos);  // written out in full
}

}  // namespace
}  // namespace kalvoro::geometry::boundary
