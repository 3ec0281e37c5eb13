// The pointer decisions of the segment-chain canvas: screen path distances and ratios,
// nearest points, Ctrl selection, endpoint snap candidates and marker re-hosting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/geometry/segment_interaction.h"

namespace kalvoro::geometry::segment {
namespace {

constexpr double kTolerance = 1e-9;

Json line(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}};
}

TEST(SegmentInteractionPaths, DistanceAndRatioAlongAScreenPath) {
  // Two pieces of 100 each, right and then down, so the corner lies at ratio 0.5 of a total length
  // of 200.
  const std::vector<QPointF> path = {{0, 0}, {100, 0}, {100, 100}};
  EXPECT_NEAR(_screen_path_distance({50, 10}, path), 10.0, kTolerance);
  EXPECT_NEAR(_screen_path_distance({110, 50}, path), 10.0, kTolerance);
  // A single point forms no piece to measure against. Infinity keeps such a path from winning any
  // nearest-path comparison, even with the pointer exactly on the point.
  EXPECT_EQ(_screen_path_distance({0, 0}, {QPointF(0, 0)}), std::numeric_limits<double>::infinity());

  // The foot is 50 along a length of 200, hence 0.25.
  EXPECT_NEAR(_screen_path_ratio({50, 10}, path, {}, {}), 0.25, kTolerance);
  // The foot on the second piece is (100, 50): 100 for the first piece plus 50 makes 150 / 200 =
  // 0.75.
  EXPECT_NEAR(_screen_path_ratio({130, 50}, path, {}, {}), 0.75, kTolerance);
  EXPECT_NEAR(_screen_path_ratio({-50, 0}, path, {}, {}), 0.0, kTolerance);
  EXPECT_NEAR(_screen_path_ratio({500, 500}, path, {}, {}), 1.0, kTolerance) << "beyond the end stays at 1";
  // The corner is as near to both pieces: the first one decides.
  EXPECT_NEAR(_screen_path_ratio({120, -20}, path, {}, {}), 0.5, kTolerance);
  // Both points coincide, so there is no length to divide by and the middle is returned.
  EXPECT_NEAR(_screen_path_ratio({5, 5}, {QPointF(3, 3), QPointF(3, 3)}, {}, {}), 0.5, kTolerance);
  // Without a path: the projection onto the chord.
  EXPECT_NEAR(_screen_path_ratio({30, 40}, {}, {0, 0}, {100, 0}), 0.3, kTolerance);
}

TEST(SegmentInteractionPaths, NearestPointPrefersTheLaterOnEqualDistances) {
  const std::vector<QPointF> points = {{10, 0}, {-10, 0}, {0, 30}};
  // The first two points are both 10 away, and the later index wins the tie.
  EXPECT_EQ(_nearest_point_index(points, {0, 0}, 14.0), 1);
  // The radius is a hard limit: at 9.9 the points 10 away are out of reach and the result is -1.
  EXPECT_EQ(_nearest_point_index(points, {0, 0}, 9.9), -1);
  EXPECT_EQ(_nearest_point_index(points, {0, 29}, 14.0), 2);
  EXPECT_EQ(_nearest_point_index({}, {0, 0}, 14.0), -1);
}

TEST(SegmentInteractionSelection, PlainAndCtrlPresses) {
  // A selection is the primary index followed by the selected set. The chain has 6 segments here,
  // and an expected nullopt means that the press leaves the current selection alone, unlike an
  // empty selection, which clears it.
  auto check = [](const char* name, const SegmentSelection& current, int index, bool ctrl,
                  const std::optional<SegmentSelection>& expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(_select_segment(current, index, 6, ctrl), expected);
  };
  check("plain selects alone", {2, {1, 2}}, 0, false, SegmentSelection{0, {0}});
  check("plain outside clears", {2, {1, 2}}, -1, false, SegmentSelection{});
  // Index 9 is beyond the 6 segments. With Ctrl held, a press that misses must not lose the set
  // built so far.
  check("ctrl outside keeps", {2, {1, 2}}, 9, true, std::nullopt);
  check("ctrl on the only one empties", {1, {1}}, 1, true, SegmentSelection{-1, {}});
  check("ctrl adds and makes primary", {1, {1}}, 3, true, SegmentSelection{3, {1, 3}});
  // When the primary itself is dropped, another selected segment has to take over: from {0, 5} it
  // is 5.
  check("ctrl drops the primary", {2, {0, 2, 5}}, 2, true, SegmentSelection{5, {0, 5}});
  // Dropping a segment other than the primary leaves the primary at 2.
  check("ctrl drops another", {2, {0, 2, 5}}, 5, true, SegmentSelection{2, {0, 2}});
}

TEST(SegmentInteractionSnap, CandidatesAreThePressTimeNodesButTheSegmentsOwn) {
  const Json chain = Json::array({line(0, 0, 1, 0), line(1, 0, 1, 1), line(1, 1, 0, 1)});
  // Segment 1 runs from (1, 0) to (1, 1). Its own two nodes are left out, so an endpoint cannot
  // snap to its own segment.
  EXPECT_EQ(_endpoint_snap_candidate_keys(chain, 1), (std::set<std::string>{"0.0000|0.0000", "0.0000|1.0000"}));
  // Index 7 names no segment, so nothing is left out and all four nodes of the chain remain.
  EXPECT_EQ(_endpoint_snap_candidate_keys(chain, 7).size(), 4u);
  // Segments 1 and 2 meet at this node, and without a preference the first one is returned.
  EXPECT_EQ(_segment_index_at_node(chain, "1.0000|1.0000"), 1);
  EXPECT_EQ(_segment_index_at_node(chain, "1.0000|1.0000", 2), 2);
  // The preferred segment 0 does not touch the node, so the search falls back to the first one
  // that does.
  EXPECT_EQ(_segment_index_at_node(chain, "1.0000|1.0000", 0), 1);
  EXPECT_EQ(_segment_index_at_node(chain, "5.0000|5.0000", 0), -1);
}

TEST(SegmentInteractionMarkers, MainColumnsOnNodesAndAlongSegments) {
  const Json chain = Json::array({line(0, 0, 1, 0), line(1, 0, 1, 1)});
  // The second row has no host mode and counts as node-hosted through its key. The third carries a
  // node key although it is segment-hosted, and the mode outweighs the key.
  const Json columns = Json::array({Json{{"host_mode", "node"}, {"node_key", "1.0000|0.0000"}},
                                    Json{{"nodeKey", " 0.0000|0.0000 "}},
                                    Json{{"host_mode", "segment"}, {"node_key", "1.0000|1.0000"}}});
  EXPECT_TRUE(_main_column_node_occupied(columns, "1.0000|0.0000"));
  // The last argument excludes row 0, so a column is not blocked by the node it occupies itself.
  EXPECT_FALSE(_main_column_node_occupied(columns, "1.0000|0.0000", 0));
  EXPECT_TRUE(_main_column_node_occupied(columns, "0.0000|0.0000")) << "older key, trimmed";
  EXPECT_FALSE(_main_column_node_occupied(columns, "1.0000|1.0000")) << "segment-hosted";

  const Json row = {{"segment_index", 0}, {"position_ratio", 0.4}, {"width_mm", 400}};
  Json on_node = _main_column_on_node(row, "1.0000|1.0000", 0, chain);
  EXPECT_EQ(on_node["host_mode"], "node");
  EXPECT_EQ(on_node["node_key"], "1.0000|1.0000");
  EXPECT_FALSE(on_node.contains("position_ratio"));
  EXPECT_EQ(on_node["segment_index"], 1) << "its own segment does not touch that node";
  EXPECT_EQ(on_node["width_mm"], 400);
  // Both segments touch (1, 0): the row's own host 0 goes before the passed 1.
  EXPECT_EQ(_main_column_on_node(row, "1.0000|0.0000", 1, chain)["segment_index"], 0);
  // A row without a host takes the passed segment.
  EXPECT_EQ(_main_column_on_node(Json::object(), "1.0000|0.0000", 1, chain)["segment_index"], 1);
  // No segment touches (7, 7), and the row keeps its own host 0.
  EXPECT_EQ(_main_column_on_node(row, "7.0000|7.0000", 1, chain)["segment_index"], 0);

  // The flag marks a main column: both spellings of the node key must go, or the row would still
  // name a node while hosted along a segment.
  Json along = _marker_on_segment(Json{{"host_mode", "node"}, {"node_key", "1.0000|0.0000"}, {"nodeKey", "x"}}, true, 1, 0.3);
  EXPECT_EQ(along["host_mode"], "segment");
  EXPECT_FALSE(along.contains("node_key"));
  EXPECT_FALSE(along.contains("nodeKey"));
  EXPECT_EQ(along["segment_index"], 1);
  EXPECT_EQ(along["position_ratio"], 0.3);
  const Json opening = _marker_on_segment(Json{{"segment_index", 4}, {"qty", 1}}, false, 1, 0.7);
  // For other markers the ratio alone changes. Host 4 stays although 1 was passed, and comparing
  // the whole row also shows that no host mode was added.
  EXPECT_EQ(opening, (Json{{"segment_index", 4}, {"qty", 1}, {"position_ratio", 0.7}}));
}

}  // namespace
}  // namespace kalvoro::geometry::segment
