// Removing segments from a whole sketch model, practical beams following their hosts and
// node-hosted main columns rebound after the chain changed.
#include <gtest/gtest.h>

#include "core/geometry/segment_edits.h"
#include "core/geometry/segment_rows.h"

namespace kalvoro::geometry::segment {
namespace {

Json line(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}, {"height_m", 3.0}};
}

// The key holds x and y with four decimals, as the chain's own nodes are written. The host index
// is passed separately, so a test can let the two go out of step.
Json node_column(const char* key, int host) {
  return Json{{"node_key", key}, {"host_mode", "node"}, {"segment_index", host}};
}

// Three collinear 4 m walls from (0, 0) to (12, 0).
SketchModel three_walls() {
  SketchModel model;
  model.segments = _normalize_segments(Json::array({line(0, 0, 4, 0), line(4, 0, 8, 0), line(8, 0, 12, 0)}));
  model.openings = Json::array({Json{{"segment_index", 2}, {"position_ratio", 0.3}}});
  // A 1.0 m beam on a 4 m wall: the mismatch shows whether an edit has reset the length to that of
  // the host.
  model.practical_beams = Json::array({Json{{"segment_index", 1}, {"position_ratio", 0.5}, {"length_m", 1.0}}});
  model.finish_assignments = _normalize_finish_assignments(Json::array({Json{{"segment_index", 2}, {"acian_enabled", true}}}));
  return model;
}

TEST(SegmentEdits, RemovingAWallClosesTheGapAndKeepsEveryHostOnItsWall) {
  SketchModel model = three_walls();
  model.main_columns = Json::array({node_column("8.0000|0.0000", 1), node_column("12.0000|0.0000", 2)});
  // The repeated 0 counts once and 7 is outside the chain, so exactly one of the three walls goes.
  const SketchModel out = _remove_segments(model, {0, 0, 7});
  ASSERT_EQ(out.segments.size(), 2u);
  // The old middle wall slides from 4..8 to 0..4 and the last one from 8..12 to 4..8, so the chain
  // still starts at 0 and now ends at 8.
  EXPECT_EQ(out.segments[0]["start_x"], 0.0);
  EXPECT_EQ(out.segments[1]["end_x"], 8.0);
  // The opening was on wall 2 and follows it to index 1. Its ratio is relative to the wall, so 0.3
  // stays valid after the slide.
  EXPECT_EQ(out.openings[0]["segment_index"], 1);
  EXPECT_EQ(out.openings[0]["position_ratio"], 0.3);
  EXPECT_EQ(out.finish_assignments[0]["segment_index"], 1);
  EXPECT_EQ(out.practical_beams[0]["segment_index"], 0);
  EXPECT_EQ(out.practical_beams[0]["length_m"], 4.0);  // a shorter beam takes its host's length again
  // The column on (8, 0) kept its point, now the chain's end; the one that lost its node
  // takes the nearest free node, never the occupied (8, 0).
  EXPECT_EQ(out.main_columns[0]["node_key"], "8.0000|0.0000");
  // The key survives but the wall behind it differs: (8, 0) is now the end of the wall numbered 1.
  EXPECT_EQ(out.main_columns[0]["segment_index"], 1);
  // Node (12, 0) is gone. Of the free nodes, (4, 0) is 8 m away and (0, 0) is 12 m away.
  EXPECT_EQ(out.main_columns[1]["node_key"], "4.0000|0.0000");
  EXPECT_EQ(out.main_columns[1]["host_mode"], "node");
}

TEST(SegmentEdits, RemovingTheOnlyWallDropsItsMarkersAndNodeColumns) {
  SketchModel model;
  model.segments = _normalize_segments(Json::array({line(0, 0, 4, 0)}));
  model.openings = Json::array({Json{{"segment_index", 0}}});
  model.practical_columns = Json::array({Json{{"segment_index", 0}}});
  // One column on a node and one along the wall: with no wall left, neither has a host to move to.
  model.main_columns = Json::array({node_column("0.0000|0.0000", 0),
                                    Json{{"segment_index", 0}, {"host_mode", "segment"}, {"position_ratio", 0.5}}});
  const SketchModel out = _remove_segments(model, {0});
  EXPECT_TRUE(out.segments.empty());
  EXPECT_TRUE(out.openings.empty());
  EXPECT_TRUE(out.practical_columns.empty());
  EXPECT_TRUE(out.main_columns.empty());
}

TEST(SegmentEdits, NothingToRemoveChangesNothing) {
  const SketchModel model = three_walls();
  // Valid indices are 0 to 2, so both entries are ignored. The beam then keeps its 1.0 m, because
  // the length refresh comes with an actual removal.
  const SketchModel out = _remove_segments(model, {-1, 3});
  EXPECT_EQ(out.segments, model.segments);
  EXPECT_EQ(out.practical_beams[0]["length_m"], 1.0);
}

TEST(SegmentEdits, TwoColumnsOnOneNodeAreParted) {
  const Json segments = _normalize_segments(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)}));
  // Both rows claim the corner. Row order decides: the first keeps it and the second has to move.
  const Json columns = Json::array({node_column("4.0000|0.0000", 0), node_column("4.0000|0.0000", 1)});
  const Json out = _rebind_node_host_main_columns(columns, segments);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]["node_key"], "4.0000|0.0000");
  // From (4, 0) the node (4, 3) is 3 m away and (0, 0) is 4 m away.
  EXPECT_EQ(out[1]["node_key"], "4.0000|3.0000");  // the nearest free node
  EXPECT_EQ(out[1]["segment_index"], 1);
}

TEST(SegmentEdits, AColumnFindingEveryNodeTakenStandsOnTheNearestWall) {
  // One wall offers two nodes for three columns, and the first two rows already stand on them.
  const Json segments = _normalize_segments(Json::array({line(0, 0, 4, 0)}));
  const Json columns = Json::array(
      {node_column("0.0000|0.0000", 0), node_column("4.0000|0.0000", 0), node_column("3.0000|1.0000", 0)});
  const Json out = _rebind_node_host_main_columns(columns, segments);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2]["host_mode"], "segment");
  EXPECT_EQ(out[2]["segment_index"], 0);
  // The point (3, 1) projects to (3, 0) on the 4 m wall, which gives 3 / 4 = 0.75.
  EXPECT_DOUBLE_EQ(out[2]["position_ratio"].get<double>(), 0.75);
}

}  // namespace
}  // namespace kalvoro::geometry::segment

namespace kalvoro::geometry::segment {
namespace {

TEST(SegmentEdits, ADroppedZeroLengthSegmentIsFoundAndItsHostsRenumbered) {
  const Json before = _normalize_segments(Json::array({line(0, 0, 4, 0), line(4, 0, 8, 0), line(8, 0, 8, 3)}));
  // The middle wall's end dragged onto its start: it is gone, the third now starts at (4, 0).
  const Json after = _normalize_segments(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 0), line(4, 0, 8, 3)}));
  // Normalizing drops the zero-length row, so later indices shift by one and hosts numbered
  // against the old chain no longer fit.
  ASSERT_EQ(after.size(), 2u);
  // The third wall changed as well, since its start moved from (8, 0) to (4, 0). It must still be
  // recognised as kept, with old index 1 reported as the dropped one.
  EXPECT_EQ(_dropped_segment_indices(before, after), std::vector<int>{1});
  EXPECT_TRUE(_dropped_segment_indices(before, before).empty());

  SketchModel model;
  // The model still holds the old chain, because the indices to drop and the host numbers both
  // refer to it.
  model.segments = before;
  model.openings = Json::array({Json{{"segment_index", 1}}, Json{{"segment_index", 2}, {"position_ratio", 0.2}}});
  model.finish_assignments = _normalize_finish_assignments(Json::array({Json{{"segment_index", 2}, {"acian_enabled", true}}}));
  const SketchModel out = _drop_segment_hosts(model, {1});
  // The opening on wall 1 goes with its wall, and the one on wall 2 moves down to 1.
  ASSERT_EQ(out.openings.size(), 1u);
  EXPECT_EQ(out.openings[0]["segment_index"], 1);
  EXPECT_EQ(out.finish_assignments[0]["segment_index"], 1);
}

}  // namespace
}  // namespace kalvoro::geometry::segment
