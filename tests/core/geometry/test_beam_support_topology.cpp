/*
 * Checks how supports stay tied to beam spans while both are edited. Spans live in an ordered JSON
 * array and supports in a table indexed by node key; an entry either sits at a span end or is an
 * anchor, placed inside a host span by the row index and a ratio along it. Splitting, joining or
 * inserting rows shifts those indexes and ratios, so the edits change rows and table together, in
 * place. Columns split the span they stand on, beams may rest on it as anchors, and deleting a
 * support can join the spans again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/beam_sketch_rows.h"
#include "core/geometry/beam_support_topology.h"

namespace kalvoro::beam_sketch {
namespace {

// Passed to the edits that rebuild rows, as the height for spans that have none of their own.
constexpr double kHeight = 0.5;

// The length is filled in here because these rows go to the functions directly, without a
// normalising pass.
Json span(double x1, double y1, double x2, double y2, const std::string& mark = "B-01") {
  return Json{{"start_x", x1}, {"start_y", y1}, {"end_x", x2}, {"end_y", y2},
              {"length_m", std::hypot(x2 - x1, y2 - y1)}, {"beam_mark", mark}};
}

Json column(int width = 400, int depth = 400) {
  return Json{{"support_type", "column"}, {"width_mm", width}, {"depth_mm", depth}, {"diameter_mm", 300}, {"axis", "x"}};
}

Json beam() { return Json{{"support_type", "beam"}, {"width_mm", 250}, {"depth_mm", 500}, {"axis", "x"}}; }

// Holds no coordinates: the point follows from the host span and the ratio, so host 0 must mean
// the first row of the array it is used with.
Json anchor_on(int host, double ratio) {
  return Json{{"support_type", "beam"}, {"kind", "anchor"}, {"host_segment_index", host}, {"host_ratio", ratio}};
}

std::vector<std::string> order_keys(const std::vector<SupportOrderEntry>& order) {
  std::vector<std::string> keys;
  for (const SupportOrderEntry& entry : order) keys.push_back(entry.node["node_key"].get<std::string>());
  return keys;
}

double at(const Json& row, const char* key) { return row[key].get<double>(); }

TEST(BeamSupportOrder, FollowsListOrderWithAnchorsAndLabels) {
  const Json corner = Json::array({span(0, 0, 6, 0), span(6, 0, 6, 4)});
  const auto order = _support_order_for_segment_indexes(corner, {}, {0, 1});
  // The shared corner is listed once, and the distances along the chain are 0, 6 and 10 m.
  EXPECT_EQ(order_keys(order), (std::vector<std::string>{"0.0000|0.0000", "6.0000|0.0000", "6.0000|4.0000"}));
  EXPECT_EQ(_support_label_for_node(order, "6.0000|4.0000"), "S-3");
  // A node outside the order has no number, so its key serves as the label.
  EXPECT_EQ(_support_label_for_node(order, "9.0000|9.0000"), "9.0000|9.0000");

  // Distances follow list order; the two nodes at 4 m keep the order they were met in.
  const Json reversed = Json::array({span(6, 0, 10, 0), span(0, 0, 6, 0)});
  // The first span puts (6,0) at 0 and (10,0) at 4; the second begins at the running distance 4,
  // so (0,0) ties with (10,0) and comes after it.
  EXPECT_EQ(order_keys(_support_order_for_segment_indexes(reversed, {}, {0, 1})),
            (std::vector<std::string>{"6.0000|0.0000", "10.0000|0.0000", "0.0000|0.0000"}));

  const Json chain = Json::array({span(0, 0, 6, 0), span(6, 0, 11, 0)});
  // The anchor sits at 6 + 0.4 * 5 = 8 m, between the joint at 6 and the far end at 11.
  SupportPropsTable table{{"8.0000|0.0000", anchor_on(1, 0.4)}};
  const auto with_anchor = _support_order_for_segment_indexes(chain, table, {0, 1});
  ASSERT_EQ(with_anchor.size(), 4u);
  EXPECT_EQ(with_anchor[2].node["node_key"], "8.0000|0.0000");
  EXPECT_EQ(with_anchor[2].node["kind"], "anchor");
  EXPECT_DOUBLE_EQ(with_anchor[2].distance_m, 8.0);
  // Without spans there is no chain, and the entries in the table don't produce one.
  EXPECT_TRUE(_support_order_for_segment_indexes(chain, table, {}).empty());
}

TEST(BeamSupportStates, CurrentChainOnlyAnchorsAppliedAndLiveMaps) {
  const Json rows = Json::array({span(0, 0, 6, 0), span(6, 0, 6, 4, "B-02")});
  SupportPropsTable table{{"0.0000|0.0000", column()},
                          {"6.0000|4.0000", Json{{"support_type", "kolom bulat"}, {"diameter_mm", 450}}},
                          {"3.0000|0.0000", anchor_on(0, 0.5)},
                          {"9.0000|9.0000", column()}};  // no span end there any more
  // Only span 0 is asked for, so (6,4) is absent although it has an entry. (6,0) is on the chain
  // without an entry and therefore reads "missing".
  const auto states = _active_support_node_state_map(_support_order_for_segment_indexes(rows, table, {0}), table);
  EXPECT_EQ(states, (std::map<std::string, std::string>{
                        {"0.0000|0.0000", "applied"}, {"3.0000|0.0000", "applied"}, {"6.0000|0.0000", "missing"}}));

  // Unlike the states, this map covers all rows and lists only nodes that have an entry, so (6,0)
  // is left out and the far end of B-02 is in.
  const auto types = _active_support_node_type_map(rows, table);
  EXPECT_EQ(types, (std::map<std::string, std::string>{
                       {"0.0000|0.0000", "column"}, {"3.0000|0.0000", "beam"}, {"6.0000|4.0000", "column_round"}}));
  const auto props = _active_support_node_props_map(rows, table);
  EXPECT_EQ(props.count("9.0000|9.0000"), 0u);
  EXPECT_EQ(props.at("6.0000|4.0000")["width_mm"], 450);
  EXPECT_EQ(props.at("6.0000|4.0000")["depth_mm"], 450);
  // The anchor keys are stripped from the plain properties; the point of an anchor is served by
  // the virtual nodes, here 0.5 * 6 = 3 m.
  EXPECT_FALSE(props.at("3.0000|0.0000").contains("kind"));
  const auto virtual_nodes = _active_virtual_support_nodes(rows, table);
  ASSERT_EQ(virtual_nodes.size(), 1u);
  EXPECT_DOUBLE_EQ(virtual_nodes.at("3.0000|0.0000")["x"].get<double>(), 3.0);
}

TEST(BeamSupportCleanup, DropsVanishedNodesAndRekeysAnchorsAtTheirRoundedPoint) {
  const Json rows = Json::array({span(0, 0, 6, 0)});
  // Two entries must go: no span ends at (6,4), and the last anchor names host 4 where there is
  // only row 0.
  SupportPropsTable table{{"0.0000|0.0000", column()},
                          {"6.0000|4.0000", column()},
                          {"1.2340|0.0000", anchor_on(0, 1.234 / 6.0)},
                          {"5.0000|0.0000", anchor_on(4, 0.5)}};
  _cleanup_support_node_props(rows, table);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_TRUE(table.count("0.0000|0.0000"));
  // Anchor points are rounded to 10 mm, so 1.234 moves to 1.23 and the entry gets a new key.
  const Json& anchor = table.at("1.2300|0.0000");
  EXPECT_DOUBLE_EQ(at(anchor, "x"), 1.23);
  // The ratio keeps the unrounded place, so point and ratio can differ by a few millimetres; don't
  // expect one to reproduce the other exactly.
  EXPECT_NEAR(at(anchor, "host_ratio"), 1.234 / 6.0, 1e-12);
}

TEST(BeamSupportMerge, TypeComesFromTheIncomingSide) {
  Json anchor = anchor_on(0, 0.3);
  anchor["x"] = 1.8;
  anchor["y"] = 0.0;
  // A column can't rest inside a span, so laying one over an anchor removes the fields that tie it
  // to a host. The round size then sets width and depth to 350.
  const Json round = _merge_support_props(anchor, Json{{"support_type", "column_round"}, {"diameter_mm", 350}});
  EXPECT_EQ(round["support_type"], "column_round");
  EXPECT_EQ(round["width_mm"], 350);
  EXPECT_EQ(round["depth_mm"], 350);
  EXPECT_EQ(round["axis"], "x");
  for (const char* field : {"kind", "x", "y", "host_segment_index", "host_ratio"}) EXPECT_FALSE(round.contains(field));

  const Json beam_over_column = _merge_support_props(column(500, 700), beam());
  EXPECT_EQ(beam_over_column["support_type"], "beam");
  // A beam over an anchor remains an anchor and keeps its host, since the incoming side says
  // nothing about the position.
  const Json beam_over_anchor = _merge_support_props(anchor, beam());
  EXPECT_EQ(beam_over_anchor["kind"], "anchor");
  EXPECT_EQ(beam_over_anchor["host_segment_index"], 0);

  // Merging nothing with nothing stays empty; defaults and minimums come in only once some
  // property is given, as with the diameter raised from 80 to 100.
  EXPECT_EQ(_merge_support_props(Json(), Json::object()), Json::object());
  EXPECT_EQ(_merge_support_props(Json(), Json{{"diameter_mm", 80}})["diameter_mm"], 100);
}

TEST(BeamSupportPointOnSpan, TolerancesOfTheProjection) {
  const Json row = span(0, 0, 4, 0);
  struct Case {
    double x, y;
    bool on;
    double ratio;
  };
  // Two limits apply: the ratio may overshoot the ends by 0.001, and the point must lie within 1
  // mm of the clamped projection. For x = -0.0008 the ratio is -0.0002 and the distance 0.8 mm, so
  // it passes and the ratio is clamped to 0. For x = -0.005 the ratio is -0.00125, which fails.
  const Case cases[] = {
      {2.0, 0.0005, true, 0.5}, {2.0, 0.0015, false, 0}, {-0.0008, 0.0, true, 0.0},
      {-0.005, 0.0, false, 0},  // ratio beyond -0.001
      {4.003, 0.0, false, 0},   // ratio within, but the clamped projection 3 mm away
      {1.0, -0.001, true, 0.25},
  };
  for (const Case& c : cases) {
    const auto on = _point_on_segment(row, c.x, c.y);
    ASSERT_EQ(on.has_value(), c.on) << c.x << "," << c.y;
    if (on) {
      EXPECT_NEAR(on->ratio, c.ratio, 1e-12) << c.x << "," << c.y;
    }
  }
  EXPECT_FALSE(_point_on_segment(span(1, 1, 1.00001, 1), 1, 1));  // degenerate chord
  // The rebind tolerance is tighter: the point 0.5 mm beside the span, accepted above, is refused
  // here.
  EXPECT_FALSE(_point_on_segment(row, 2.0, 0.0005, kRebindOnSpanTolerance));
}

TEST(BeamSupportSplit, ColumnBesideASpanSplitsAtTheProjectionOnlyWithinTolerance) {
  struct Case {
    double x, y;
    size_t spans;
    std::string key;
  };
  const Case cases[] = {
      {2.0, 0.0005, 2, "2.0000|0.0000"},   // 0.5 mm beside: split at the projection
      {2.0, 0.0015, 1, "2.0000|0.0015"},   // 1.5 mm beside: nothing
      {0.002, 0.0, 1, "0.0020|0.0000"},    // ratio 0.0005
      {3.998, 0.0, 1, "3.9980|0.0000"},    // ratio 0.9995
      {4.0, 0.0, 1, "4.0000|0.0000"},      // the end node itself
  };
  for (const Case& c : cases) {
    Json rows = Json::array({span(0, 0, 4, 0)});
    SupportPropsTable table;
    // The column is stored even when nothing is split, and then under the key of the given point:
    // at 2 mm from the start it stands at "0.0020|0.0000", not at the start node.
    const std::string key = _apply_column_support_at_point(rows, table, c.x, c.y, column(), kHeight);
    EXPECT_EQ(rows.size(), c.spans) << c.x << "," << c.y;
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(table.at(key)["support_type"], "column");
  }

  Json rows = Json::array({span(0, 0, 4, 0)});
  rows[0]["start_detached"] = true;
  rows[0]["end_detached"] = true;
  rows[0]["beam_height_note"] = "kept";
  SupportPropsTable table;
  // Both halves are copies of the row, so unknown fields appear in each. The outer ends keep their
  // detached flags, while the two new ends at the split must be attached to share the node.
  _split_segments_at_point(rows, table, 1.0, 0.0, kHeight);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0]["start_detached"].get<bool>());
  EXPECT_FALSE(rows[0]["end_detached"].get<bool>());
  EXPECT_FALSE(rows[1]["start_detached"].get<bool>());
  EXPECT_TRUE(rows[1]["end_detached"].get<bool>());
  EXPECT_EQ(rows[1]["beam_height_note"], "kept");
  EXPECT_DOUBLE_EQ(at(rows[0], "length_m"), 1.0);
  EXPECT_DOUBLE_EQ(at(rows[1], "length_m"), 3.0);
}

TEST(BeamSupportSplit, CrossingSpansAreBothSplitAndTheLowerIndexKeyReturned) {
  Json rows = Json::array({span(0, 0, 4, 0), span(2, -2, 2, 2), span(2, 5, 8, 5)});
  SupportPropsTable table;
  const std::string key = _split_segments_at_point(rows, table, 2.0, 0.0, kHeight);
  EXPECT_EQ(key, "2.0000|0.0000");
  // Each of the two spans through (2,0) becomes two, which with the untouched one makes five.
  ASSERT_EQ(rows.size(), 5u);
  // The halves take the place of their span in the list, so the first span gives rows 0 and 1 and
  // the second gives rows 2 and 3.
  EXPECT_EQ(_matching_endpoints_for_node(rows, key),
            (std::vector<SpanEnd>{{0, "end"}, {1, "start"}, {2, "end"}, {3, "start"}}));
  EXPECT_DOUBLE_EQ(at(rows[4], "start_y"), 5.0);  // the span off the point stays as it was
}

TEST(BeamSupportSplit, AnchorsKeepTheirPlaceThroughASplit) {
  Json rows = Json::array({span(0, 0, 8, 0), span(8, 0, 8, 4)});
  // The host is 8 m long and will be cut at 4 m, so the anchors at ratios 0.25 and 0.75 end up on
  // different halves.
  SupportPropsTable table{{"2.0000|0.0000", anchor_on(0, 0.25)},
                          {"6.0000|0.0000", anchor_on(0, 0.75)},
                          {"4.0000|0.0000", anchor_on(0, 0.5)},
                          {"8.0000|2.0000", anchor_on(1, 0.5)},
                          {"0.0000|0.0000", column()}};
  // The returned index is that of the second half, the row that starts at the split point.
  const auto [index, key] = _split_segment_at_anchor(rows, table, {0, 4.0, 0.0, 0.5}, kHeight);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(key, "4.0000|0.0000");
  EXPECT_EQ(table.count("4.0000|0.0000"), 0u);  // the anchor at the split point goes
  EXPECT_EQ(table.at("2.0000|0.0000")["host_segment_index"], 0);
  // The anchor stays at 2 m, which is now halfway along a 4 m span.
  EXPECT_DOUBLE_EQ(at(table.at("2.0000|0.0000"), "host_ratio"), 0.5);
  EXPECT_EQ(table.at("6.0000|0.0000")["host_segment_index"], 1);
  // Measured from the new start, 6 m becomes (6 - 4) / 4 = 0.5 on row 1.
  EXPECT_DOUBLE_EQ(at(table.at("6.0000|0.0000"), "host_ratio"), 0.5);
  // Rows behind the split move down by one, so an anchor hosted by row 1 must now name row 2
  // although its own span didn't change.
  EXPECT_EQ(table.at("8.0000|2.0000")["host_segment_index"], 2);
  EXPECT_TRUE(table.count("0.0000|0.0000"));

  // Near the ends nothing changes.
  EXPECT_EQ(_split_segment_at_anchor(rows, table, {0, 0.001, 0.0, 0.00025}, kHeight),
            (std::pair<int, std::string>{0, "0.0000|0.0000"}));
  // An index without a row gives -1 and an empty key, which a caller has to check before using
  // either.
  EXPECT_EQ(_split_segment_at_anchor(rows, table, {7, 0.0, 0.0, 0.5}, kHeight), (std::pair<int, std::string>{-1, ""}));
  EXPECT_EQ(rows.size(), 3u);
}

TEST(BeamSupportDelete, JoinsInLineSpansOfOneMarkOnly) {
  // In line, one mark: joined with the lower index's row and fields.
  Json rows = Json::array({span(0, 0, 3, 0), span(3, 0, 7, 0), span(7, 0, 7, 3)});
  // Differs from the other rows, so the joined span shows whose fields were kept.
  rows[0]["height_m"] = 0.6;
  rows[1]["beam_mark"] = "B-01";
  // Besides the column to delete there is an anchor on each span, to follow the hosts and ratios
  // through the join.
  SupportPropsTable table{{"3.0000|0.0000", column()},
                          {"1.0000|0.0000", anchor_on(0, 1.0 / 3.0)},
                          {"5.0000|0.0000", anchor_on(1, 0.5)},
                          {"7.0000|1.5000", anchor_on(2, 0.5)}};
  ASSERT_TRUE(_delete_support_node(rows, table, "3.0000|0.0000", "B-01", kHeight));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_DOUBLE_EQ(at(rows[0], "start_x"), 0.0);
  EXPECT_DOUBLE_EQ(at(rows[0], "end_x"), 7.0);
  EXPECT_DOUBLE_EQ(at(rows[0], "length_m"), 7.0);
  EXPECT_DOUBLE_EQ(at(rows[0], "height_m"), 0.6);
  EXPECT_EQ(table.at("1.0000|0.0000")["host_segment_index"], 0);
  // The anchor at 1 m was a third of the old 3 m span and is a seventh of the joined 7 m.
  EXPECT_NEAR(at(table.at("1.0000|0.0000"), "host_ratio"), 1.0 / 7.0, 1e-12);
  EXPECT_EQ(table.at("5.0000|0.0000")["host_segment_index"], 0);
  // The join removes a row, so the host index of the third span falls from 2 to 1.
  EXPECT_EQ(table.at("7.0000|1.5000")["host_segment_index"], 1);
  // With the entry gone there is nothing to delete, and false says so.
  EXPECT_FALSE(_delete_support_node(rows, table, "3.0000|0.0000", "B-01", kHeight));

  // A corner, or two marks in line, stay apart; the entry goes all the same.
  struct Case {
    Json rows;
  };
  const Case apart[] = {{Json::array({span(0, 0, 3, 0), span(3, 0, 3, 4)})},
                        {Json::array({span(0, 0, 3, 0), span(3, 0, 7, 0, "B-02")})}};
  for (const Case& c : apart) {
    Json edited = c.rows;
    SupportPropsTable node{{"3.0000|0.0000", column()}};
    // True reports that the entry was removed, not that spans were joined.
    ASSERT_TRUE(_delete_support_node(edited, node, "3.0000|0.0000", "B-01", kHeight));
    EXPECT_EQ(edited, c.rows);
    EXPECT_TRUE(node.empty());
  }

  // Two straight lines of one mark crossing at the node are cleared by two joins.
  Json cross = Json::array({span(0, 2, 2, 2), span(2, 0, 2, 2), span(2, 2, 4, 2), span(2, 2, 2, 4)});
  SupportPropsTable at_cross{{"2.0000|2.0000", column()}};
  _delete_support_node(cross, at_cross, "2.0000|2.0000", "B-01", kHeight);
  // What remains is one 4 m span in each direction; stopping after the first join would leave
  // three.
  EXPECT_EQ(cross.size(), 2u);
}

TEST(BeamSupportDelete, DeletingAnAnchorLeavesTheSpans) {
  Json rows = Json::array({span(0, 0, 3, 0), span(3, 0, 7, 0)});
  SupportPropsTable table{{"5.0000|0.0000", anchor_on(1, 0.5)}};
  // The spans meet in line at (3,0) with one mark, yet stay apart, because a join is considered
  // only at the deleted node and no span ends at the anchor.
  ASSERT_TRUE(_delete_support_node(rows, table, "5.0000|0.0000", "B-01", kHeight));
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_TRUE(table.empty());
}

TEST(BeamSupportChildBeam, InsertionRoundsSelectsAndReplacesAnUnusedAnchor) {
  Json rows = Json::array({span(0, 0, 6, 0)});
  SupportPropsTable table;
  const ChildBeamInsertion first = _insert_child_beam_anchor(rows, table, 0, "start", 1234, beam());
  EXPECT_TRUE(first.stored);
  // The distance is rounded to 10 mm, so 1234 mm is stored at 1.23 m.
  EXPECT_EQ(first.node_key, "1.2300|0.0000");
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table.at("1.2300|0.0000")["kind"], "anchor");
  EXPECT_DOUBLE_EQ(at(table.at("1.2300|0.0000"), "x"), 1.23);

  // An unused node gives way; one a child beam starts from stays.
  const ChildBeamInsertion second = _insert_child_beam_anchor(rows, table, 0, "end", 2000, beam());
  // Measured from the far end: 6 - 2 = 4. The earlier anchor at 1.23 has no beam starting from it
  // and is replaced.
  EXPECT_EQ(second.node_key, "4.0000|0.0000");
  EXPECT_EQ(table.size(), 1u);
  // A span that starts at the anchor marks it as used, so the next insertion has to keep it.
  rows.push_back(span(4, 0, 4, 3, "B-02"));
  _insert_child_beam_anchor(rows, table, 0, "start", 1000, beam());
  EXPECT_EQ(table.size(), 2u);

  // At distance 0 only the start node is named.
  const ChildBeamInsertion at_start = _insert_child_beam_anchor(rows, table, 0, "start", 0, beam());
  EXPECT_FALSE(at_start.stored);
  EXPECT_EQ(at_start.node_key, "0.0000|0.0000");
  // The unused anchor at 1 m is cleared even though nothing new is stored, and the used one at 4 m
  // remains.
  EXPECT_EQ(table.size(), 1u);
  EXPECT_TRUE(table.count("4.0000|0.0000"));
  EXPECT_EQ(_insert_child_beam_anchor(rows, table, 9, "start", 10, beam()).node_key, "");
}

TEST(BeamSupportChildBeam, PromptDefaultsTakeTheNearerEnd) {
  struct Case {
    double length_m, ratio;
    long long max;
    std::string reference;
    long long distance;
  };
  // The distance is counted from the nearer end: 0.75 of 6000 mm lies 1500 mm from the end. The
  // middle goes to the start, and ratios outside 0 to 1 are clamped first, so 2.0 means distance 0
  // from the end.
  const Case cases[] = {{6.0, 0.25, 6000, "start", 1500},
                        {6.0, 0.75, 6000, "end", 1500},
                        {6.0, 0.5, 6000, "start", 3000},
                        {6.0, 2.0, 6000, "end", 0},
                        {1.0, -1.0, 1000, "start", 0}};
  for (const Case& c : cases) {
    const ChildBeamPromptDefaults d = _child_beam_prompt_defaults(c.length_m, c.ratio);
    EXPECT_EQ(d.max_distance_mm, c.max) << c.length_m << " " << c.ratio;
    EXPECT_EQ(d.reference, c.reference);
    EXPECT_EQ(d.distance_mm, c.distance);
  }
  // 9000 mm is more than the 5 m span, so the offset stops at the full length and, counted from
  // the end, reaches the start.
  const auto from_end = _anchor_from_segment_offset(Json::array({span(0, 0, 0, 5)}), 0, " END ", 9000);
  ASSERT_TRUE(from_end);
  EXPECT_DOUBLE_EQ(from_end->ratio, 0.0);
}

TEST(BeamSupportApply, ColumnOnAnAnchorSplitsTheHostAndBeamKeepsTheAnchor) {
  Json rows = Json::array({span(0, 0, 6, 0)});
  SupportPropsTable table;
  const std::string key = _insert_child_beam_anchor(rows, table, 0, "start", 1234, beam()).node_key;
  rows.push_back(span(1.23, 0, 1.23, 3, "B-02"));

  // Work on copies, so that the column below is applied to the same starting state.
  Json beam_rows = rows;
  SupportPropsTable beam_table = table;
  EXPECT_EQ(_apply_support_props_to_node(beam_rows, beam_table, key, Json{{"support_type", "beam"}}, kHeight),
            key);
  EXPECT_EQ(beam_table.at(key)["kind"], "anchor");
  EXPECT_EQ(beam_rows.size(), 2u);

  // The column turns the anchor into a real node: the host is cut at 1.23 m, and the child beam
  // makes the third row. The key stays because the rounded point lies on this horizontal span.
  const std::string applied = _apply_support_props_to_node(rows, table, key, column(), kHeight);
  EXPECT_EQ(applied, key);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_DOUBLE_EQ(at(rows[0], "end_x"), 1.23);
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.at(key)["support_type"], "column");
  EXPECT_FALSE(table.at(key).contains("kind"));
}

TEST(BeamSupportApply, AnAnchorRoundedOffADiagonalChordIsSplitAtItsProjection) {
  Json rows = Json::array({span(0, 0, 3, 1.7)});
  SupportPropsTable table;
  // The point at 1.777 m is about (1.546, 0.876) and is rounded to (1.55, 0.88), which lies
  // roughly 1.45 mm off the chord and so beyond the 1 mm tolerance.
  const std::string key = _insert_child_beam_anchor(rows, table, 0, "start", 1777, beam()).node_key;
  const Json& anchor = table.at(key);
  const auto on_chord = _point_on_segment(rows[0], at(anchor, "x"), at(anchor, "y"));
  // Guards the premise: if the rounding put the point on the chord, the checks below would pass
  // without exercising the case.
  ASSERT_FALSE(on_chord) << "the case needs an anchor rounded off the chord";
  rows.push_back(span(at(anchor, "x"), at(anchor, "y"), 0.5, 3.0, "B-02"));

  // Joining re-finds the anchor on the chord, so deleting the far node keeps it.
  Json joined = Json::array({rows[0], span(3, 1.7, 6, 3.4), rows[1]});
  // The join gets its own table, because the original is still needed for the column.
  SupportPropsTable joined_table = table;
  joined_table["3.0000|1.7000"] = column();
  _delete_support_node(joined, joined_table, "3.0000|1.7000", "B-01", kHeight);
  ASSERT_EQ(joined.size(), 2u);
  ASSERT_TRUE(joined_table.count(key));
  EXPECT_EQ(joined_table.at(key)["host_segment_index"], 0);

  // A column there stands on the chord, with the child beam's end moved onto it.
  const std::string applied = _apply_support_props_to_node(rows, table, key, column(), kHeight);
  // The key changes with the point, so a caller must go on with the returned key, not the one it
  // passed in.
  EXPECT_NE(applied, key);
  ASSERT_EQ(rows.size(), 3u);
  // Both halves of the host and the child beam meet at the new node; if the child kept its old
  // start it would hang beside the column.
  EXPECT_EQ(_matching_endpoints_for_node(rows, applied),
            (std::vector<SpanEnd>{{0, "end"}, {1, "start"}, {2, "start"}}));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table.at(applied)["support_type"], "column");
}

TEST(BeamSupportMove, MovesAndMergesAnEntry) {
  SupportPropsTable table{{"1.0000|0.0000", column(500, 500)}, {"2.0000|0.0000", beam()}};
  // The target already holds a beam. The entries are merged with the moved one as the incoming
  // side, so the type becomes "column"; the blanks around the key don't matter.
  _move_support_node_key(table, " 1.0000|0.0000 ", "2.0000|0.0000");
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table.at("2.0000|0.0000")["support_type"], "column");
  // An unknown source does nothing, and neither does a blank target, which would otherwise lose
  // the entry.
  _move_support_node_key(table, "9.0000|0.0000", "3.0000|0.0000");
  _move_support_node_key(table, "2.0000|0.0000", "  ");
  EXPECT_EQ(table.size(), 1u);
}

TEST(BeamSupportNodes, EndpointKeysAndMatchingEnds) {
  const Json rows = Json::array({span(0, 0, 2, 0), span(2, 0, 2, 2), span(2, 2, 2, 0)});
  EXPECT_EQ(_segment_endpoint_keys(rows, 1), (std::set<std::string>{"2.0000|0.0000", "2.0000|2.0000"}));
  EXPECT_TRUE(_segment_endpoint_keys(rows, 3).empty());
  EXPECT_EQ(_model_node_keys(rows).size(), 3u);
  // Starts and ends both match, listed in row order, so a node shared by three spans gives three
  // entries.
  EXPECT_EQ(_matching_endpoints_for_node(rows, "2.0000|0.0000"),
            (std::vector<SpanEnd>{{0, "end"}, {1, "start"}, {2, "end"}}));
}

}  // namespace
}  // namespace kalvoro::beam_sketch
