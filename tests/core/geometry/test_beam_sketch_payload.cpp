// The beam payload against a fixed sketch: its keys in order, the summary's values, the
// clear lengths between support faces, the support marks and the properties payload.
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/beam_sketch_payload.h"
#include "core/geometry/tie_beam_marks.h"

namespace kalvoro::beam_sketch {
namespace {

constexpr double kTol = 1e-9;

// The length is the straight distance between the ends, so these rows stand for lines; no shape is
// given.
Json span(double x1, double y1, double x2, double y2, const std::string& mark) {
  return Json{{"start_x", x1}, {"start_y", y1}, {"end_x", x2}, {"end_y", y2},
              {"length_m", std::hypot(x2 - x1, y2 - y1)}, {"beam_mark", mark}};
}

// Returns the keys in the order the map yields them, so comparing with a list checks the order as
// well as the presence of each key.
std::vector<std::string> keys_of(const Json& map) {
  std::vector<std::string> keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Sizes are in millimetres, while the sketch's coordinates are in metres. The axis decides which
// of the two sizes lies along a span, as the clear-length cases show.
Json column(int width, int depth, const char* axis) {
  return Json{{"support_type", "column"}, {"width_mm", width}, {"depth_mm", depth}, {"axis", axis}};
}

// Sets only part of the properties and leaves the remaining bars, diameters and spacings to the
// normalization. The zero for beam_mid_top_bar is deliberate input: it must come through as 0 and
// not be taken for a missing value.
Json mark_props() {
  return _normalize_beam_mark_props(Json{{"beam_floor", "Lantai 2"},
                                         {"beam_grid", "A/1-3"},
                                         {"beam_concrete", "K300"},
                                         {"beam_width_m", 0.3},
                                         {"beam_height_m", 0.6},
                                         {"beam_qty", 3},
                                         {"beam_slab_thick_m", 0.12},
                                         {"beam_mid_top_bar", 0}},
                                    MarkPropsContext{});
}

// Two B-01 spans in a row and one B-02 span; supports at three of the four nodes.
BeamPayloadInput fixed_sketch() {
  BeamPayloadInput input;
  input.header = _beam_payload_header("B-01", mark_props());
  input.segments = Json::array({span(0, 0, 6, 0, "B-01"), span(6, 0, 10, 0, "B-01"), span(10, 0, 10, 5, "B-02")});
  // These are positions in the list of all segments, here the two B-01 spans. The support order is
  // derived from them, so a test that changes the indexes has to work the order out again.
  input.current_indexes = {0, 1};
  input.support_order = _support_order_for_segment_indexes(input.segments, input.current_indexes);
  // The node (10, 0) is left out on purpose: B-01 ends there, and it shows up as the one missing
  // support in the summary.
  input.support_props = {{_node_key(0, 0), column(300, 600, "x")},
                         {_node_key(10, 5), column(400, 400, "x")},
                         {_node_key(6, 0), column(300, 600, "x")}};
  // The marks are given out of order, B-02 before A-01, so that the sorting in the payload can be
  // seen.
  input.committed_marks = {"B-02", "A-01"};
  input.mark_props_map = {{"B-02", mark_props()}, {"B-01", mark_props()}};
  input.selected_segment_index = 1;
  input.selected_node_key = _node_key(6, 0);
  return input;
}

// Compares whole key lists, so a key that is added, dropped or moved fails here even when the
// values are right. A change to the payload's layout has to be repeated in these lists.
TEST(BeamSketchPayload, KeysInOrder) {
  const Json payload = _beam_sketch_payload(fixed_sketch());
  EXPECT_EQ(keys_of(payload),
            (std::vector<std::string>{
                "beam_mark", "beam_floor", "beam_grid", "beam_concrete", "beam_width_m", "beam_height_m", "beam_qty",
                "beam_slab_thick_m", "beam_support_top_bar", "beam_support_bot_bar", "beam_mid_top_bar",
                "beam_mid_bot_bar", "beam_support_top_dia", "beam_support_bot_dia", "beam_mid_top_dia",
                "beam_mid_bot_dia", "beam_support_stirrup_dia", "beam_mid_stirrup_dia", "beam_support_stirrup_space",
                "beam_mid_stirrup_space", "segments", "support_nodes", "active_segments", "committed_marks",
                "mark_props_map", "selected_segment_index", "selected_node_key", "summary"}));
  EXPECT_EQ(keys_of(payload["summary"]),
            (std::vector<std::string>{"beamMark", "beamFloor", "beamGrid", "beamConcrete", "beamWidthM", "beamHeightM",
                                      "beamQty", "beamSlabThickM", "segmentCount", "totalLength",
                                      "concreteClearLength", "formworkLength", "supportCount", "supportMarks",
                                      "startSupportMark", "endSupportMark", "internalSupportMarks",
                                      "missingSupportNodeProps"}));
  // Both the property map and the committed marks come out sorted by mark, whatever order they
  // were given in. B-01 is the mark being edited but not a committed one, so the second list does
  // not name it.
  EXPECT_EQ(keys_of(payload["mark_props_map"]), (std::vector<std::string>{"B-01", "B-02"}));
  EXPECT_EQ(payload["committed_marks"], Json::array({"A-01", "B-02"}));
  // Support nodes of every mark, ascending by key text, sizes resolved.
  ASSERT_EQ(payload["support_nodes"].size(), 3u);
  EXPECT_EQ(payload["support_nodes"][0]["node_key"], "0.0000|0.0000");
  // Text order puts "10.0000" before "6.0000" because the character 1 comes before 6; sorting by
  // number would swap these two nodes.
  EXPECT_EQ(payload["support_nodes"][1]["node_key"], "10.0000|5.0000");
  EXPECT_EQ(payload["support_nodes"][2]["node_key"], "6.0000|0.0000");
  // Each row carries a diameter_mm key although the columns were given without one, and a plain
  // column has no anchor fields.
  EXPECT_EQ(keys_of(payload["support_nodes"][0]),
            (std::vector<std::string>{"node_key", "support_type", "width_mm", "depth_mm", "diameter_mm", "axis"}));
}

TEST(BeamSketchPayload, HeaderAndSummaryValues) {
  const Json payload = _beam_sketch_payload(fixed_sketch());
  const Json& summary = payload["summary"];
  struct Case {
    const char* key;
    Json value;
  };
  // Mixes values set in mark_props with ones filled in by the normalization, such as 4 support
  // bars of 16 mm and mid stirrups at 150 mm.
  const Case header[] = {{"beam_mark", "B-01"},       {"beam_floor", "Lantai 2"},   {"beam_grid", "A/1-3"},
                         {"beam_concrete", "K300"},   {"beam_qty", 3},              {"beam_support_top_bar", 4},
                         {"beam_mid_top_bar", 0},     {"beam_mid_bot_bar", 4},      {"beam_support_top_dia", 16},
                         {"beam_mid_stirrup_dia", 10}, {"beam_mid_stirrup_space", 150}, {"selected_segment_index", 1},
                         {"selected_node_key", "6.0000|0.0000"}};
  for (const Case& c : header) EXPECT_EQ(payload[c.key], c.value) << c.key;
  // Two spans in a row share the node (6, 0), which leaves three supports, S-1 to S-3. The end
  // without properties still counts and still gets its mark; it is only reported as missing in
  // addition.
  const Case values[] = {{"beamMark", "B-01"},
                         {"beamQty", 3},
                         {"segmentCount", 2},
                         {"supportCount", 3},
                         {"supportMarks", Json::array({"S-1", "S-2", "S-3"})},
                         {"startSupportMark", "S-1"},
                         {"endSupportMark", "S-3"},
                         {"internalSupportMarks", Json::array({"S-2"})},
                         // (10, 0) has no props; (10, 5) belongs to the other mark and is not counted.
                         {"missingSupportNodeProps", 1}};
  for (const Case& c : values) EXPECT_EQ(summary[c.key], c.value) << c.key;
  EXPECT_NEAR(summary["beamWidthM"].get<double>(), 0.3, kTol);
  EXPECT_NEAR(summary["beamSlabThickM"].get<double>(), 0.12, kTol);
  // 6 + 4 = 10 for the active spans alone: the 5 m of B-02 stay out, and the quantity of 3 does
  // not multiply the length.
  EXPECT_NEAR(summary["totalLength"].get<double>(), 10.0, kTol);
  // 6 m less 0.15 at each end, then 4 m less 0.15 at its start only.
  EXPECT_NEAR(summary["concreteClearLength"].get<double>(), 5.7 + 3.85, kTol);
  EXPECT_EQ(summary["formworkLength"], summary["concreteClearLength"]);
  // The active list holds the current mark's two spans, while the full list keeps the third one
  // too.
  EXPECT_EQ(payload["active_segments"].size(), 2u);
  EXPECT_EQ(payload["segments"].size(), 3u);
}

TEST(BeamSketchPayload, SupportMarksOfOneSpanAndNone) {
  BeamPayloadInput input = fixed_sketch();
  // Switches to the B-02 span from (10, 0) to (10, 5). Numbering starts again at S-1 for the spans
  // in hand, so a mark is no lasting name for a node. With two supports there is nothing in
  // between, and the internal list is empty.
  input.current_indexes = {2};
  input.support_order = _support_order_for_segment_indexes(input.segments, input.current_indexes);
  const Json one = _beam_sketch_payload(input)["summary"];
  EXPECT_EQ(one["startSupportMark"], "S-1");
  EXPECT_EQ(one["endSupportMark"], "S-2");
  EXPECT_EQ(one["internalSupportMarks"], Json::array());
  EXPECT_EQ(one["missingSupportNodeProps"], 1);  // (10, 0)

  // With no span selected the summary must still be complete, with an empty mark list and a length
  // of 0.
  input.current_indexes = {};
  input.support_order = {};
  const Json none = _beam_sketch_payload(input)["summary"];
  EXPECT_EQ(none["startSupportMark"], "");
  EXPECT_EQ(none["endSupportMark"], "");
  EXPECT_EQ(none["supportMarks"], Json::array());
  EXPECT_EQ(none["totalLength"], 0.0);
}

// A span loses half a support at each end, measured along the span. With axis x a span along x
// meets the 300 side, 6 - 0.3 = 5.7. Turning either the axis or the span brings in the 600 side, 6
// - 0.6 = 5.4.
TEST(BeamSketchPayload, ClearLengthBetweenSupportFaces) {
  struct Case {
    const char* name;
    Json row;
    Json start;
    Json end;
    double clear;
  };
  // The width of 300 is a decoy: a round column counts by its diameter, so 6 - 0.4 = 5.6 is right
  // and 5.7 would show that the width was used.
  const Json round400{{"support_type", "column_round"}, {"diameter_mm", 400}, {"width_mm", 300}};
  // The short span would come to 0.2 - 0.3 = -0.1 and is held at 0. A support without properties
  // takes nothing off, so only one end counts in 6 - 0.15 = 5.85. On a diagonal the 600 side is
  // used at both ends, half of it each time, which makes 0.6.
  const Case cases[] = {
      {"along x, axis x", span(0, 0, 6, 0, "B"), column(300, 600, "x"), column(300, 600, "x"), 5.7},
      {"along x, axis y", span(0, 0, 6, 0, "B"), column(300, 600, "y"), column(300, 600, "y"), 5.4},
      {"along y, axis x", span(0, 0, 0, 6, "B"), column(300, 600, "x"), column(300, 600, "x"), 5.4},
      {"round 400", span(0, 0, 6, 0, "B"), round400, round400, 5.6},
      {"0.2 m between 300 faces", span(0, 0, 0.2, 0, "B"), column(300, 600, "x"), column(300, 600, "x"), 0.0},
      {"no props at the end", span(0, 0, 6, 0, "B"), column(300, 600, "x"), Json(), 5.85},
      // dx = dy: the larger size at each end; 1.4 dx is still diagonal.
      {"diagonal", span(0, 0, 3, 3, "B"), column(300, 600, "x"), column(300, 600, "x"), std::hypot(3, 3) - 0.6},
      {"1.4 ratio", span(0, 0, 4.2, 3, "B"), column(300, 600, "x"), column(300, 600, "x"),
       std::hypot(4.2, 3) - 0.6},
  };
  for (const Case& c : cases) {
    std::map<std::string, Json> table;
    const Json& row = c.row;
    // A null Json is no object and adds no entry, which is how a case leaves an end without
    // properties. The entries are filed under the row's own end points, because the clear length
    // looks them up by node key.
    if (c.start.is_object()) table[_node_key(row["start_x"].get<double>(), row["start_y"].get<double>())] = c.start;
    if (c.end.is_object()) table[_node_key(row["end_x"].get<double>(), row["end_y"].get<double>())] = c.end;
    EXPECT_NEAR(_segment_clear_length_m(row, _support_rows_by_key(table)), c.clear, 1e-9) << c.name;
  }
}

// The table's keys are plain words here, as the rows are built from the entries and the separate
// list of anchor points. Only "anchor" has a point; "gone" names span 9 and has none. Its row
// stays but loses its kind, so it reads as an ordinary beam support.
TEST(BeamSketchPayload, AnchorRowsKeepTheirPointOnlyWhileTheHostExists) {
  const std::map<std::string, Json> table{
      {"anchor", Json{{"support_type", "beam"}, {"kind", "anchor"}, {"host_segment_index", 0}, {"host_ratio", 0.25}}},
      {"gone", Json{{"support_type", "beam"}, {"kind", "anchor"}, {"host_segment_index", 9}}}};
  const Json rows = _beam_support_node_rows(table, AnchorPoints{{"anchor", {1.5, 0.0}}});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["kind"], "anchor");
  EXPECT_EQ(rows[0]["x"], 1.5);
  EXPECT_EQ(rows[0]["host_ratio"], 0.25);
  EXPECT_FALSE(rows[1].contains("kind"));
}

// The tie beam payload is built on top of a finished beam payload. Tie properties replace the slab
// and beam bar keys at the top level, while the segments, support nodes and selection keep their
// places.
TEST(BeamSketchPayload, TieBeamPayloadKeysAndValues) {
  BeamPayloadInput input = fixed_sketch();
  input.header["beam_mark"] = "TB";
  const Json beam = _beam_sketch_payload(input);
  Json props = _normalize_mark_props(Json{{"beam_qty", 3},
                                          {"tie_b0_thick_m", 0.07},
                                          {"tie_form_type", "plywood"},
                                          {"tie_b0_type", ""},
                                          {"tie_mid_top_bar", 0},
                                          {"tie_support_top_dia", 16}},
                                     MarkPropsContext{});
  const Json tie = _tie_beam_sketch_payload(beam, props, Json{{"width_mm", 300}, {"depth_mm", 600}});
  std::vector<std::string> expected{"beam_mark",   "beam_floor", "beam_grid",   "beam_concrete", "beam_width_m",
                                    "beam_height_m", "beam_qty", "tie_b0_thick_m", "tie_form_type", "tie_b0_type"};
  // The bar keys come from the shared list rather than being spelled out, so this test checks
  // where the block stands and relies on tie_bar_zone_keys() for the order inside it.
  for (const std::string& key : tie_bar_zone_keys()) expected.push_back(key);
  for (const char* key : {"segments", "support_nodes", "active_segments", "committed_marks", "mark_props_map",
                          "selected_segment_index", "selected_node_key", "main_columns", "active_main_columns",
                          "main_column_defaults", "summary"})
    expected.push_back(key);
  EXPECT_EQ(keys_of(tie), expected);
  struct Case {
    const char* key;
    Json value;
  };
  // The 0 for tie_mid_top_bar has to survive, while the unset tie_mid_bot_dia and
  // tie_mid_stirrup_space are filled in with 13 and 150. The column defaults are passed through
  // without creating any main columns.
  const Case values[] = {{"beam_mark", "TB"},          {"beam_qty", 3},               {"tie_b0_thick_m", 0.07},
                         {"tie_form_type", "plywood"}, {"tie_b0_type", "screed_b0"}, {"tie_support_top_dia", 16},
                         {"tie_mid_top_bar", 0},       {"tie_mid_bot_dia", 13},      {"tie_mid_stirrup_space", 150},
                         {"main_columns", Json::array()}, {"active_main_columns", Json::array()},
                         {"main_column_defaults", Json{{"width_mm", 300}, {"depth_mm", 600}}}};
  for (const Case& c : values) EXPECT_EQ(tie[c.key], c.value) << c.key;
  const Json& summary = tie["summary"];
  EXPECT_EQ(summary["beamMark"], "TB");
  EXPECT_EQ(summary["beamQty"], 3);
  EXPECT_EQ(summary["tieB0ThickM"], 0.07);
  EXPECT_EQ(summary["tieFormType"], "plywood");
  EXPECT_EQ(summary["tieB0Type"], "screed_b0");
  // The slab thickness is gone from the top-level keys but stays in the summary, which keeps this
  // beam key beside the tie ones.
  EXPECT_TRUE(summary.contains("beamSlabThickM"));
  EXPECT_EQ(summary["supportCount"], 3);
  EXPECT_EQ(tie["support_nodes"], beam["support_nodes"]);
}

// Describes one span for the calculation. The mark is the one passed in, "B-01-2", not the row's
// "B-01"; the 6 m length comes from the row, and the passed clear length of 5.7 serves both
// concrete and formwork.
TEST(BeamSketchPayload, PropertiesPayloadOfOneSpan) {
  Json props = mark_props();
  props["beam_floor"] = "";
  const Json data = _beam_properties_payload("B-01-2", span(0, 0, 6, 0, "B-01"), props, 5.7);
  EXPECT_EQ(data["beamMark"], "B-01-2");
  EXPECT_EQ(data["beamFloor"], "-");
  EXPECT_EQ(data["beamQty"], 3);
  EXPECT_EQ(data["beamLength"], 6.0);
  EXPECT_EQ(data["beamConcreteLength"], 5.7);
  EXPECT_EQ(data["beamFormworkLength"], 5.7);
  // One span has two supports, one at each end, whether or not they have properties.
  EXPECT_EQ(data["beamSupportCount"], 2);
  EXPECT_EQ(data["beamHookOverlap"], true);
  EXPECT_EQ(data["beamBarLength"], 12.0);
  EXPECT_EQ(data["beamMidTopBar"], 0);
  EXPECT_EQ(data["beamSupportStirrupSpace"], 100);
  EXPECT_EQ(data["beamOnGround"], false);
  EXPECT_EQ(data["beamB0Thick"], 0.0);
  // A negative clear length is held at 0, so it cannot take concrete away.
  EXPECT_EQ(_beam_properties_payload("B-1", span(0, 0, 1, 0, "B"), props, -1.0)["beamConcreteLength"], 0.0);
}

}  // namespace
}  // namespace kalvoro::beam_sketch
