/*
 * Pins the rules that turn loosely typed JSON into beam sketch rows: node keys, support types and
 * sizes, stored support rows, span segments and mark properties. Coordinates become text keys, the
 * keys index the support table, and the clear length looks supports up by the ends of a span. Most
 * inputs are deliberately untidy, with numbers as text, stray blanks and missing or too small
 * values, because the normalisers are expected to repair or replace them. Malformed node keys are
 * the exception and throw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/common/errors.h"
#include "core/geometry/beam_sketch_rows.h"

namespace kalvoro::beam_sketch {
namespace {

// Absorbs floating point noise in computed metres and degrees; values that are merely stored or
// assigned are compared more strictly.
constexpr double kTol = 1e-9;

TEST(BeamSketchNodeKey, FourDecimalsJoinedByBar) {
  EXPECT_EQ(_node_key(1.25, -0.4), "1.2500|-0.4000");
  // The sign survives rounding to zero, so a point a hair below the axis gets "-0.0000" and a
  // different key from the origin.
  EXPECT_EQ(_node_key(0.00004, -0.00004), "0.0000|-0.0000");
  EXPECT_NE(_node_key(0.00004, -0.00004), _node_key(0.0, 0.0));
  // Rounded on the exact binary value: 0.00005 lies just above, 0.00015 just below.
  EXPECT_EQ(_node_key(0.00005, 0.00015), "0.0001|0.0001");
  // Coordinates may arrive as JSON: numeric text is parsed, and text that is no number counts as
  // 0.
  EXPECT_EQ(_node_key(Json("2.5"), Json("abc")), "2.5000|0.0000");
}

TEST(BeamSketchNodeKey, CandidatesInOrderWithoutRepeats) {
  // The order matters to a lookup that takes the first hit: the four decimal bar form comes first,
  // then the comma forms, then two decimals with a bar.
  EXPECT_EQ(_node_key_candidates(1.2, 3.4),
            (std::vector<std::string>{"1.2000|3.4000", "1.20,3.40", "1.2000,3.4000", "1.20|3.40"}));
  EXPECT_EQ(_node_key_candidates(1.23456, 0).size(), 4u);
}

TEST(BeamSketchNodeKey, ParseSplitsAtTheFirstBar) {
  auto [x, y] = _parse_node_key("1.5|2");
  EXPECT_DOUBLE_EQ(x, 1.5);
  EXPECT_DOUBLE_EQ(y, 2.0);
  // Splitting at the first bar leaves "2|3" as the second part of "1.5|2|3", which is no number,
  // so a surplus bar is refused rather than ignored.
  for (const char* bad : {"1.5|2|3", "1.5,2", "", "a|b"}) {
    EXPECT_THROW(_parse_node_key(bad), InvalidInputError) << bad;
  }
}

TEST(BeamSketchSupportType, Aliases) {
  struct Case {
    Json value;
    const char* fallback;
    const char* expected;
  };
  // Blanks and letter case don't matter. An unknown name yields the fallback, which is itself
  // normalised: "round" becomes "column_round", and a fallback that is unknown too ends as
  // "column".
  const Case cases[] = {
      {"Kolom Bulat", "column", "column_round"}, {"  ROUND ", "column", "column_round"},
      {"round_column", "column", "column_round"}, {"kolom persegi", "column", "column"},
      {"Beam", "column", "beam"},                 {"tiang", "column", "column"},
      {"tiang", "round", "column_round"},         {"tiang", "beam", "beam"},
      {"tiang", "whatever", "column"},            {Json(), "column", "column"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_normalize_support_type_value(c.value, c.fallback), c.expected) << c.value.dump();
  }
}

TEST(BeamSketchSupportProps, DefaultsAndMinimums) {
  Json props = _normalize_support_props_value(Json::object());
  EXPECT_EQ(props["support_type"], "column");
  EXPECT_EQ(props["width_mm"], 300);
  EXPECT_EQ(props["depth_mm"], 600);
  EXPECT_EQ(props["diameter_mm"], 300);
  EXPECT_EQ(props["axis"], "x");

  // With no diameter given, a round column takes it from the width, and width and depth then
  // follow the diameter, so all three read 450 here.
  Json round = _normalize_support_props_value({{"support_type", "column_round"}, {"width_mm", 450}});
  EXPECT_EQ(round["diameter_mm"], 450);
  EXPECT_EQ(round["width_mm"], 450);
  EXPECT_EQ(round["depth_mm"], 450);

  // Sizes below 100 mm are raised to 100, so 80 and 50.9 both end there; the axis is trimmed and
  // lowercased before it is checked.
  Json tiny = _normalize_support_props_value({{"diameter_mm", 80}, {"width_mm", 50.9}, {"axis", " Y "}});
  EXPECT_EQ(tiny["diameter_mm"], 100);
  EXPECT_EQ(tiny["width_mm"], 100);
  EXPECT_EQ(tiny["axis"], "y");
  EXPECT_EQ(_normalize_support_props_value({{"axis", "z"}})["axis"], "x");
}

TEST(BeamSketchSupportProps, UnknownAndAnchorKeysTravelAlong) {
  // Normalising fills in and repairs the known keys but keeps the rest, so an anchor doesn't lose
  // its host data on the way. An unreadable width returns to the default 300.
  Json props = _normalize_support_props_value(
      {{"kind", "anchor"}, {"host_ratio", 0.25}, {"note", "keep"}, {"width_mm", "abc"}});
  EXPECT_EQ(props["kind"], "anchor");
  EXPECT_EQ(props["host_ratio"], 0.25);
  EXPECT_EQ(props["note"], "keep");
  EXPECT_EQ(props["width_mm"], 300);
}

TEST(BeamSketchSupportProps, Dimensions) {
  // For a round column the diameter counts on both faces, and the conflicting width of 300 is
  // ignored.
  EXPECT_EQ(_support_dimensions_mm_value(
                {{"support_type", "column_round"}, {"diameter_mm", 400}, {"width_mm", 300}}),
            std::make_pair(400, 400));
  EXPECT_EQ(_support_dimensions_mm_value({{"width_mm", 250}, {"depth_mm", 500}}),
            std::make_pair(250, 500));
}

TEST(BeamSketchSupportNodes, TableAndStoredRowRoundTrip) {
  // Five rows give three entries: the row without a key is skipped and the repeated key overwrites
  // its predecessor. In the anchor row, the ratio 7 is clamped to 1, the unreadable y becomes 0
  // and the absent host index becomes -1.
  Json stored = Json::array({
      {{"node_key", " 0.0000|0.0000 "}, {"support_type", "round"}, {"width_mm", 350}},
      {{"width_mm", 999}},  // no key: ignored
      {{"node_key", "6.0000|0.0000"}, {"width_mm", 300}, {"depth_mm", 600}, {"axis", "y"}},
      {{"node_key", "6.0000|0.0000"}, {"width_mm", 400}, {"depth_mm", 400}},
      {{"node_key", "3.0000|0.0000"}, {"kind", "anchor"}, {"x", 3}, {"y", "bad"}, {"host_ratio", 7}},
  });
  auto table = _support_props_table(stored);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table["0.0000|0.0000"]["diameter_mm"], 350);
  EXPECT_EQ(table["0.0000|0.0000"]["depth_mm"], 350);
  EXPECT_EQ(table["6.0000|0.0000"]["width_mm"], 400);  // the later row wins
  EXPECT_EQ(table["3.0000|0.0000"]["y"], 0.0);
  EXPECT_EQ(table["3.0000|0.0000"]["host_ratio"], 1.0);
  EXPECT_EQ(table["3.0000|0.0000"]["host_segment_index"], -1);

  Json row = _support_node_row("0.0000|0.0000", table["0.0000|0.0000"]);
  EXPECT_EQ(row.begin().key(), "node_key");
  EXPECT_EQ(row["width_mm"], 350);
  EXPECT_EQ(row["depth_mm"], 350);
  EXPECT_FALSE(row.contains("kind"));
  SupportNodeRow view = SupportNodeRow::from_json(row);
  EXPECT_EQ(view.node_key, "0.0000|0.0000");
  EXPECT_EQ(view.support_type, "column_round");
  EXPECT_EQ(view.diameter_mm, 350);

  // An anchor row is written with the point handed in by the caller, which is why the same entry
  // can be stored with or without its anchor keys.
  Json anchor = _support_node_row("3.0000|0.0000", table["3.0000|0.0000"], std::make_pair(3.0, 0.0));
  EXPECT_EQ(anchor["kind"], "anchor");
  EXPECT_EQ(anchor["x"], 3.0);
  // Without a computable point the anchor keys are left out.
  EXPECT_FALSE(_support_node_row("3.0000|0.0000", table["3.0000|0.0000"]).contains("kind"));
}

TEST(BeamSketchSegments, ChainPassLaysOutAndDropsZeroRows) {
  Json rows = Json::array({
      {{"start_x", 0}, {"start_y", 0}, {"end_x", 3}, {"end_y", 0}, {"beam_mark", "B-01"}, {"extra", 1}},
      {{"direction", "up"}, {"length_m", 2.5}},
      {{"start_x", 1}, {"start_y", 1}, {"end_x", 1}, {"end_y", 1}, {"shape", "circle"}},
      {{"direction", "by_angle"}, {"angle_deg", 30}, {"length_m", 2}, {"height_m", 0}},
      "not a row",
  });
  // 0.6 is the height for rows that carry none. A row without coordinates starts where the
  // previous kept row ended, so the second runs from (3,0) to (3,2.5).
  Json spans = _normalize_beam_segments(rows, 0.6);
  // The zero length circle and the plain string are dropped, leaving three of five rows.
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0]["extra"], 1);
  EXPECT_EQ(spans[0]["direction"], "right");
  EXPECT_EQ(spans[0]["shape"], "line");
  EXPECT_EQ(spans[0]["geometry_type"], "line");
  EXPECT_DOUBLE_EQ(spans[0]["height_m"].get<double>(), 0.6);
  EXPECT_DOUBLE_EQ(spans[1]["start_x"].get<double>(), 3.0);
  EXPECT_DOUBLE_EQ(spans[1]["end_y"].get<double>(), 2.5);
  EXPECT_EQ(spans[1]["direction"], "up");
  EXPECT_NEAR(spans[1]["angle_deg"].get<double>(), 90.0, kTol);
  // The by-angle row continues from the last kept row.
  EXPECT_EQ(spans[2]["direction"], "diagonal");
  // Two metres at 30 degrees from (3,2.5) add sqrt(3) to x and 1 to y.
  EXPECT_NEAR(spans[2]["end_x"].get<double>(), 3.0 + std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(spans[2]["end_y"].get<double>(), 3.5, 1e-12);
  EXPECT_NEAR(spans[2]["angle_deg"].get<double>(), 30.0, 1e-9);
  // A stored height of 0 is raised to the 0.1 m minimum; it isn't treated as missing, which would
  // have given 0.6.
  EXPECT_DOUBLE_EQ(spans[2]["height_m"].get<double>(), 0.1);
}

TEST(BeamSketchSegments, ArcAndCircleShapes) {
  Json rows = Json::array({
      {{"start_x", 0}, {"start_y", 0}, {"end_x", 10}, {"end_y", 0}, {"shape", "arc"}},
      {{"start_x", 0}, {"start_y", 0}, {"end_x", 1}, {"end_y", 0}, {"shape", "arc"},
       {"control_x", 0.5}, {"control_y", 0}},
      {{"start_x", 0}, {"start_y", 0}, {"end_x", 0.06}, {"end_y", 0}, {"shape", "circle"}},
      {{"start_x", 0}, {"start_y", 0}, {"end_x", 2}, {"end_y", 0}, {"shape", "Arc"}, {"control_x", 1}},
  });
  Json spans = _normalize_beam_segments(rows);
  ASSERT_EQ(spans.size(), 4u);
  // An arc without a control point gets one over the middle of its chord, 1.25 m to the side for a
  // 10 m chord.
  EXPECT_NEAR(spans[0]["control_x"].get<double>(), 5.0, kTol);
  EXPECT_NEAR(spans[0]["control_y"].get<double>(), 1.25, kTol);
  EXPECT_GT(spans[0]["length_m"].get<double>(), 10.0);
  // With the control point on the chord the curve is flat, so its length equals the 1 m chord.
  EXPECT_NEAR(spans[1]["length_m"].get<double>(), 1.0, 1e-12);
  // The ends are 0.06 m apart, which would mean a radius of 0.03, so the 0.05 m minimum applies
  // and the circumference follows from it.
  EXPECT_DOUBLE_EQ(spans[2]["circle_r"].get<double>(), 0.05);
  EXPECT_NEAR(spans[2]["length_m"].get<double>(), 2 * std::numbers::pi * 0.05, 1e-12);
  EXPECT_EQ(spans[3]["shape"], "line");
  EXPECT_EQ(spans[3]["control_x"], 1);  // left in place and ignored

  // Normalising the output again changes nothing.
  EXPECT_EQ(_normalize_beam_segments(spans), spans);

  Json straight = _linearize_segment_row(spans[2]);
  EXPECT_EQ(straight["shape"], "line");
  EXPECT_FALSE(straight.contains("circle_r"));
  EXPECT_FALSE(straight.contains("circle_cx"));
}

TEST(BeamSketchClearLength, DeductsHalfTheFaceAtEachEnd) {
  Json row = {{"start_x", 0}, {"start_y", 0}, {"end_x", 6}, {"end_y", 0}, {"length_m", 6}};
  SupportRowMap supports;
  supports["0.0000|0.0000"] = {{"width_mm", 400}, {"depth_mm", 400}};
  // The bare end takes the sketch's default 300 x 600 support (0.3 m along x) when given.
  EXPECT_NEAR(_segment_clear_length_m(row, supports), 5.8, kTol);
  // The default support takes another half of 0.3 m: 6 - 0.2 - 0.15 = 5.65.
  EXPECT_NEAR(_segment_clear_length_m(row, supports, &_DEFAULT_SUPPORT_NODE_PROPS), 5.65, kTol);
  // Axis "y" turns the support so that its 600 mm depth lies along x, giving 6 - 0.2 - 0.3 = 5.5.
  // The key is in the two decimal comma form, so it is found only through the alternative key
  // spellings.
  supports["6.00,0.00"] = {{"width_mm", 300}, {"depth_mm", 600}, {"axis", "y"}};
  EXPECT_NEAR(_segment_clear_length_m(row, supports), 5.5, kTol);
  // The result points at the entry inside the map, not at a copy, and is null when no spelling of
  // the key matches.
  EXPECT_EQ(_find_support_row(supports, 6.0, 0.0), &supports["6.00,0.00"]);
  EXPECT_EQ(_find_support_row(supports, 1.0, 0.0), nullptr);

  Json vertical = {{"start_x", 0}, {"start_y", 0}, {"end_x", 0}, {"end_y", 4}};
  EXPECT_DOUBLE_EQ(_support_face_along_segment_m(default_support_node_props(), vertical), 0.6);
}

TEST(BeamSketchSegments, TypedViewReadsTolerantly) {
  BeamSegmentRow row = BeamSegmentRow::from_json(
      {{"start_x", "1.5"}, {"end_x", "x"}, {"length_m", 6}, {"shape", "circle"}, {"beam_mark", " B1 "}});
  EXPECT_DOUBLE_EQ(row.start_x, 1.5);
  EXPECT_DOUBLE_EQ(row.end_x, 0.0);
  // The stored length is taken as it stands, not recomputed from ends that give 1.5 m.
  EXPECT_DOUBLE_EQ(row.length_m, 6.0);
  EXPECT_EQ(row.shape, "circle");
  EXPECT_EQ(row.beam_mark, "B1");
}

TEST(BeamMarkProps, BeamKeysTakeTheWorkspaceDefaultsButCountsOfZeroStay) {
  MarkPropsContext context;
  context.detail_defaults = _normalize_tie_detail_defaults(Json{{"tie_form_type", "plywood"}});
  BeamMarkDefaults defaults;
  defaults.slab_thick_m = 0.13;
  const Json empty = _normalize_beam_mark_props(Json(), context, defaults);
  // The tie detail keys join the beam keys in one flat object, so a null input still yields all
  // 35.
  EXPECT_EQ(empty.size(), 21u + 14u);
  EXPECT_EQ(empty["beam_support_type"], "column");
  EXPECT_DOUBLE_EQ(empty["beam_slab_thick_m"].get<double>(), 0.13);
  EXPECT_EQ(empty["beam_support_top_bar"], 4);
  EXPECT_EQ(empty["beam_mid_stirrup_space"], 150);
  EXPECT_EQ(empty["tie_form_type"], "plywood");

  const Json stored = _normalize_beam_mark_props(Json{{"beam_support_top_bar", 0},
                                                      {"beam_mid_bot_bar", "x"},
                                                      {"beam_support_stirrup_space", 30},
                                                      {"beam_mid_stirrup_space", 0},
                                                      {"beam_support_top_dia", 0},
                                                      {"beam_mid_top_dia", 19},
                                                      {"beam_slab_thick_m", 0},
                                                      {"support_type", " Kolom Bulat "}},
                                                 context, defaults);
  // A stored count of 0 stays 0 (the steel of a span without top bars); others as described.
  EXPECT_EQ(stored["beam_support_top_bar"], 0);
  EXPECT_EQ(stored["beam_mid_bot_bar"], 4);
  // Spacings treat low and zero differently: 30 is raised to the 50 mm minimum, while 0 counts as
  // not set and takes the default 150.
  EXPECT_EQ(stored["beam_support_stirrup_space"], 50);
  EXPECT_EQ(stored["beam_mid_stirrup_space"], 150);
  EXPECT_EQ(stored["beam_support_top_dia"], 16);
  EXPECT_EQ(stored["beam_mid_top_dia"], 19);
  EXPECT_DOUBLE_EQ(stored["beam_slab_thick_m"].get<double>(), 0.13);
  // Without a beam_support_type the plain support_type is read, through the same aliases; when
  // both are present the beam key wins, as checked next.
  EXPECT_EQ(stored["beam_support_type"], "column_round");
  EXPECT_EQ(_normalize_beam_mark_props(Json{{"beam_support_type", "beam"}, {"support_type", "round"}}, context)
                ["beam_support_type"],
            "beam");
}

}  // namespace
}  // namespace kalvoro::beam_sketch
