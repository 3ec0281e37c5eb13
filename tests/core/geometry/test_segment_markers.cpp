// Where new markers and main columns go on a segment chain, how wide a strip a main column
// takes from each segment, and hosts renumbered after an insertion.
#include <gtest/gtest.h>

#include "core/geometry/segment_markers.h"
#include "core/geometry/segment_rows.h"

namespace kalvoro::geometry::segment {
namespace {

Json line(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}};
}

Json on(int host, double ratio) { return Json{{"segment_index", host}, {"position_ratio", ratio}}; }

TEST(SegmentMarkers, NextRatioSpreadsMarkersAlongTheSegment) {
  struct Case {
    const char* name;
    Json openings;
    Json main_columns;
    double expected;
  };
  // The middle is tried first, then steps of 0.12 from the start. In the fourth case 0.48 lies
  // 0.02 from the marker at 0.5 and is skipped, while 0.6 is 0.1 away and accepted. With no
  // candidate left, the ratio goes 0.1 past the last marker: 0.89 gives 0.99, and 0.96 would give
  // 1.06, which is held at 1.0.
  const std::vector<Case> cases{
      {"empty segment", Json::array(), Json::array(), 0.5},
      {"after the middle", Json::array({on(0, 0.5)}), Json::array(), 0.12},
      {"third", Json::array({on(0, 0.5), on(0, 0.12)}), Json::array(), 0.24},
      {"0.48 is too near 0.5", Json::array({on(0, 0.5), on(0, 0.12), on(0, 0.24), on(0, 0.36)}), Json::array(), 0.6},
      {"a node column counts as the middle", Json::array(),
       Json::array({Json{{"segment_index", 0}, {"host_mode", "node"}, {"node_key", "0.0000|0.0000"}}}), 0.12},
      {"markers on another segment do not count", Json::array({on(1, 0.5)}), Json::array(), 0.5},
      {"every candidate taken: past the last", Json::array({on(0, 0.1), on(0, 0.2), on(0, 0.3), on(0, 0.4), on(0, 0.5),
                                                             on(0, 0.6), on(0, 0.7), on(0, 0.8), on(0, 0.89)}),
       Json::array(), 0.99},
      {"never past the end", Json::array({on(0, 0.12), on(0, 0.24), on(0, 0.36), on(0, 0.48), on(0, 0.6),
                                          on(0, 0.72), on(0, 0.84), on(0, 0.96)}),
       Json::array(), 1.0},
  };
  for (const Case& item : cases) {
    SketchModel model;
    // The second segment gives the marker on host 1 a real place, while the ratio is asked for
    // segment 0.
    model.segments = _normalize_segments(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)}));
    model.openings = item.openings;
    model.main_columns = item.main_columns;
    EXPECT_NEAR(_next_ratio(model, 0), item.expected, 1e-12) << item.name;
  }
}

TEST(SegmentMarkers, ANewMainColumnTakesAFreeNodeOfItsSegment) {
  const Json segments = _normalize_segments(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)}));
  // This row has no segment index: a node counts as taken by its key, whichever segment the column
  // belongs to.
  const Json end_taken = Json::array({Json{{"host_mode", "node"}, {"node_key", "4.0000|0.0000"}}});
  struct Case {
    const char* name;
    int index;
    Json columns;
    std::optional<std::string> preferred;
    // Keys handed out earlier in the same run, which the column rows do not yet contain.
    std::set<std::string> also_taken;
    // An empty string means that no node could be given.
    std::string expected;
  };
  // Segment 1 runs from (4, 0) to (4, 3), so the fifth case has both of its nodes taken and gets
  // an empty key. A preferred key is trimmed before it is compared, and it counts if it is one of
  // the segment's own two nodes.
  const std::vector<Case> cases{
      {"end node first", 0, Json::array(), std::nullopt, {}, "4.0000|0.0000"},
      {"start when the end is taken", 0, end_taken, std::nullopt, {}, "0.0000|0.0000"},
      {"the chosen node of the segment", 0, Json::array(), " 0.0000|0.0000 ", {}, "0.0000|0.0000"},
      {"a chosen node off the segment is ignored", 0, Json::array(), "4.0000|3.0000", {}, "4.0000|0.0000"},
      {"nodes taken in this run count", 1, Json::array(), std::nullopt, {"4.0000|3.0000", "4.0000|0.0000"}, ""},
      {"outside the list", 2, Json::array(), std::nullopt, {}, ""},
  };
  for (const Case& item : cases)
    EXPECT_EQ(_preferred_main_column_node_key(segments, item.columns, item.index, item.preferred, item.also_taken),
              item.expected)
        << item.name;
}

TEST(SegmentMarkers, AMainColumnTakesHalfItsWidthFromEachSegmentAtItsNode) {
  const Json segments = _normalize_segments(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3), line(4, 3, 0, 3)}));
  const MainColumnDefaults defaults;
  // Unrotated, the column measures 300 mm along x and 600 mm along y, so the two walls meeting at
  // the corner lose different lengths.
  const Json corner{{"host_mode", "node"}, {"node_key", "4.0000|0.0000"}, {"segment_index", 0},
                    {"width_mm", 300}, {"depth_mm", 600}, {"rotation_deg", 0}};
  // Segment 0 runs along x and loses half of 300 mm.
  EXPECT_NEAR(_main_column_segment_deduct_width_m(corner, segments, 0, defaults), 0.15, 1e-12);
  // Segment 1 runs along y and loses half of 600 mm, although the row names segment 0 as its host.
  EXPECT_NEAR(_main_column_segment_deduct_width_m(corner, segments, 1, defaults), 0.30, 1e-12);
  // Segment 2 does not touch (4, 0), and index 5 is outside the chain: both lose nothing.
  EXPECT_EQ(_main_column_segment_deduct_width_m(corner, segments, 2, defaults), 0.0);
  EXPECT_EQ(_main_column_segment_deduct_width_m(corner, segments, 5, defaults), 0.0);

  const Json along{{"host_mode", "segment"}, {"segment_index", 2}, {"position_ratio", 0.5}};
  // The row has no size of its own, so the passed 400 by 200 applies. Away from the nodes the
  // column takes its full 400 mm from the wall, not half.
  EXPECT_NEAR(_main_column_segment_deduct_width_m(along, segments, 2, {400, 200}), 0.4, 1e-12);
  // On the 4 m wall, 0.9995 is 3.998 m, 2 mm short of (4, 0). That is near enough to count as
  // standing on the node, so segment 1 loses length too.
  const Json near_end{{"host_mode", "segment"}, {"segment_index", 0}, {"position_ratio", 0.9995}};
  EXPECT_NEAR(_main_column_segment_deduct_width_m(near_end, segments, 1, defaults), 0.3, 1e-12);
  // A negative width must give zero, as a negative deduction would add length to the wall.
  const Json negative{{"host_mode", "segment"}, {"segment_index", 2}, {"width_mm", -300}, {"depth_mm", 600}};
  EXPECT_NEAR(_main_column_segment_deduct_width_m(negative, segments, 2, defaults), 0.0, 1e-12);

  // The result holds positions in the column list, not segment numbers: the corner column is row
  // 0, and the one along segment 2 does not reach segment 1.
  EXPECT_EQ(_main_column_indexes_for_segment(Json::array({corner, along}), segments, 1, defaults), std::vector<int>{0});
  EXPECT_EQ(_connected_segment_indices(segments, "4.0000|0.0000"), (std::vector<int>{0, 1}));
  EXPECT_TRUE(_connected_segment_indices(segments, "").empty());
}

TEST(SegmentMarkers, DefaultRotationFollowsTheSegmentAndItsAxis) {
  const Json segments = _normalize_segments(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3), line(4, 3, 0, 3)}));
  // The angle is the segment's direction, with 90 degrees added for the y axis.
  EXPECT_DOUBLE_EQ(_default_main_column_rotation_deg(segments, 0, "x"), 0.0);
  // The axis name is trimmed and read without regard to case.
  EXPECT_DOUBLE_EQ(_default_main_column_rotation_deg(segments, 0, " Y "), 90.0);
  // Segment 1 points along +y: 90 + 90 = 180, which stays positive.
  EXPECT_DOUBLE_EQ(_default_main_column_rotation_deg(segments, 1, "y"), 180.0);
  // Segment 2 points along -x: 180 + 90 = 270, which is brought back to -90.
  EXPECT_DOUBLE_EQ(_default_main_column_rotation_deg(segments, 2, "y"), -90.0);
  // An index outside the chain gives no direction, so the angle is 0.
  EXPECT_DOUBLE_EQ(_default_main_column_rotation_deg(segments, 9, "x"), 0.0);
}

TEST(SegmentMarkers, ShiftingHostsMovesEveryRowAtOrAfterTheStart) {
  // No segments are set: the shift works on the host numbers alone and does not check them against
  // a chain.
  SketchModel model;
  model.openings = Json::array({on(0, 0.5), on(1, 0.5), on(3, 0.2)});
  model.practical_columns = Json::array({on(2, 0.1)});
  model.practical_beams = Json::array({on(1, 0.3)});
  // A node-hosted column also carries a segment index, which has to move with the others even
  // though its key stays the same.
  model.main_columns = Json::array({Json{{"segment_index", 1}, {"host_mode", "node"}, {"node_key", "1.0000|0.0000"}}});
  model.finish_assignments = _normalize_finish_assignments(
      Json::array({Json{{"segment_index", 3}, {"acian_enabled", true}}, Json{{"segment_index", 0}, {"acian_enabled", true}}}));
  // Start 1 and shift 1: host 0 stays, 1 becomes 2 and 3 becomes 4.
  const SketchModel out = _shift_host_segment_indices(model, 1, 1);
  EXPECT_EQ(out.openings[0]["segment_index"], 0);
  EXPECT_EQ(out.openings[1]["segment_index"], 2);
  EXPECT_EQ(out.openings[2]["segment_index"], 4);
  EXPECT_EQ(out.practical_columns[0]["segment_index"], 3);
  EXPECT_EQ(out.practical_beams[0]["segment_index"], 2);
  EXPECT_EQ(out.main_columns[0]["segment_index"], 2);
  // The finishes were given as 3 and then 0, but they come out ordered by segment, so the unmoved
  // 0 is first.
  EXPECT_EQ(out.finish_assignments[0]["segment_index"], 0);
  EXPECT_EQ(out.finish_assignments[1]["segment_index"], 4);
  // A shift of zero leaves the rows as they were, even when the start covers every host.
  EXPECT_EQ(_shift_host_segment_indices(model, 0, 0).openings, model.openings);
}

}  // namespace
}  // namespace kalvoro::geometry::segment
