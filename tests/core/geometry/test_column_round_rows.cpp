/*
 * Turns loose round column input into the internal rows and checks defaults, limits and derived
 * values. Template properties come first: two vocabularies are read into one set of keys. Rows are
 * then normalised, which fits the stack of levels to the diameter and total height and numbers the
 * marks within each family. The last test covers the two rebar helpers, one that compares levels
 * and one that writes a row's rebar into them. Rows call the spiral spacing spiral_pitch, levels
 * call it pitch.
 */
#include <gtest/gtest.h>

#include "core/geometry/column_round_rows.h"

namespace kalvoro::round_column_sketch {
namespace {

TEST(RoundColumnTemplate, ReadsFormAndInternalVocabulary) {
  const Json empty = _to_internal_template_props(Json::object());
  // The whole object is compared, so an additional key fails the test just like a changed default.
  // Length and width both hold the diameter.
  const Json expected = Json::parse(R"({"base_mark": "CB-01", "footFloor": "GF", "footQty": 1, "footDirection": "x",
    "footConcrete": "K250", "footLength": 0.5, "footWidth": 0.5, "footThick": 3.0, "footB0Thick": 0.0,
    "itemShape": "round", "from_level": "GF", "to_level": "LT1", "main_bar": 10, "main_dia": 16, "spiral_dia": 10,
    "spiral_pitch": 150, "hook_dia": 10, "hook_count_x": 0, "hook_count_y": 0, "hook_support_space": 100,
    "hook_mid_space": 150, "template_name": "CB1"})");
  EXPECT_EQ(empty, expected);

  // Size, height, direction and embedment are accepted under their internal names, but the floor
  // and the concrete are not: LT2 and K300 give way to GF and K250. A width is not passed here; it
  // is copied from the length.
  const Json internal = _to_internal_template_props(Json{{"footLength", 0.8},
                                                         {"footThick", 4.2},
                                                         {"footDirection", "y"},
                                                         {"footB0Thick", 0.3},
                                                         {"footFloor", "LT2"},
                                                         {"footConcrete", "K300"}});
  EXPECT_DOUBLE_EQ(internal["footLength"].get<double>(), 0.8);
  EXPECT_DOUBLE_EQ(internal["footWidth"].get<double>(), 0.8);
  EXPECT_DOUBLE_EQ(internal["footThick"].get<double>(), 4.2);
  EXPECT_EQ(internal["footDirection"], "y");
  EXPECT_DOUBLE_EQ(internal["footB0Thick"].get<double>(), 0.3);
  EXPECT_EQ(internal["footFloor"], "GF");
  EXPECT_EQ(internal["footConcrete"], "K250");

  // Values below a limit are raised to it: diameter 0.1 to 0.2, bars 0 to 6, pitch 40 to 50. An
  // empty code is not the same as a missing one: it falls back to "C-01", while a missing one
  // gives "CB-01".
  const Json bounded = _to_internal_template_props(Json{
      {"roundColDiameter", 0.1}, {"main_bar", 0}, {"spiral_pitch", 40}, {"base_mark", ""}, {"roundColHookDia", 13}});
  EXPECT_DOUBLE_EQ(bounded["footLength"].get<double>(), 0.2);
  EXPECT_EQ(bounded["main_bar"], 6);
  EXPECT_EQ(bounded["spiral_pitch"], 50);
  EXPECT_EQ(bounded["base_mark"], "C-01");
  EXPECT_EQ(bounded["hook_dia"], 13);
  // Text that is no number gives the default 10, not the lower limit 6.
  EXPECT_EQ(_to_internal_template_props(Json{{"main_bar", "x"}, {"base_mark", "CB-02-3"}})["main_bar"], 10);
  // A full mark given as the code is cut back to its family, so the column number does not end up
  // in the code.
  EXPECT_EQ(_to_internal_template_props(Json{{"base_mark", "CB-02-3"}})["base_mark"], "CB-02");
}

TEST(RoundColumnRows, DiameterHeightAndStack) {
  // The five rows are nothing given, a diameter found only in the levels, a total above the stack,
  // a total below it, and rebar that differs between row and level.
  const Json rows = _normalize_column_rows(Json::array({
      Json::object(),
      Json{{"segments",
            Json::array({Json{{"diameter", 0.4}, {"height", 1.5}}, Json{{"diameter", 0.6}, {"height", 1.5}}})}},
      Json{{"total_height", 4.0}, {"segments", Json::array({Json{{"height", 1.5}}, Json{{"height", 1.5}}})}},
      Json{{"total_height", 1.0}, {"roundColSegments", Json::array({Json{{"height", 1.5}}, Json{{"height", 1.5}}})}},
      Json{{"main_bar", 12}, {"segments", Json::array({Json{{"main_bar", 8}, {"height", 3.0}}})}},
  }));
  ASSERT_EQ(rows.size(), 5u);
  const Json& plain = rows[0];
  ASSERT_EQ(plain["segments"].size(), 1u);
  const Json& only = plain["segments"][0];
  EXPECT_EQ(only["from_level"], "GF");
  EXPECT_EQ(only["to_level"], "LT1");
  EXPECT_DOUBLE_EQ(only["height"].get<double>(), 3.0);
  EXPECT_DOUBLE_EQ(only["diameter"].get<double>(), 0.5);
  EXPECT_EQ(only["main_bar"], 10);
  EXPECT_EQ(only["spiral_dia"], 10);
  // The level's pitch is filled from the same 150 default that the row holds as spiral_pitch.
  EXPECT_EQ(only["pitch"], 150);
  EXPECT_EQ(plain["itemShape"], "round");
  EXPECT_EQ(plain["column_id"], "round-column-01");

  // The row has no diameter of its own, so it takes 0.6 from the stack and writes it back to both
  // levels, which replaces the first level's 0.4.
  EXPECT_DOUBLE_EQ(rows[1]["footLength"].get<double>(), 0.6);
  for (const Json& segment : rows[1]["segments"]) EXPECT_DOUBLE_EQ(segment["diameter"].get<double>(), 0.6);
  // The last level takes what the first leaves: 4.0 - 1.5 = 2.5.
  EXPECT_DOUBLE_EQ(rows[2]["segments"][1]["height"].get<double>(), 2.5);
  // Here 1.0 - 1.5 would be negative, so the last level is held at 0.1. The stack is also found
  // under its form name, roundColSegments.
  EXPECT_DOUBLE_EQ(rows[3]["segments"][1]["height"].get<double>(), 0.1);
  // Normalising does not even out a difference: the row keeps 12 bars and its level keeps 8.
  EXPECT_EQ(rows[4]["main_bar"], 12);
  EXPECT_EQ(rows[4]["segments"][0]["main_bar"], 8);
}

TEST(RoundColumnRows, TypeCodesAndMarks) {
  // Numbers count within a family and replace any number given: "CB-02-7" is the first of its
  // family and becomes "CB-02-1". The empty code in third place takes its position and becomes
  // "C-03".
  const Json rows = _normalize_column_rows(Json::array(
      {Json::object(), Json{{"base_mark", "CB-01"}}, Json{{"base_mark", ""}}, Json{{"roundColMark", "CB-02-7"}}}));
  EXPECT_EQ(rows[0]["base_mark"], "CB-01");
  EXPECT_EQ(rows[0]["mark"], "CB-01-1");
  EXPECT_EQ(rows[1]["mark"], "CB-01-2");
  EXPECT_EQ(rows[2]["base_mark"], "C-03");
  EXPECT_EQ(rows[3]["mark"], "CB-02-1");
}

TEST(RoundColumnRows, RebarUniformity) {
  // Fewer than two levels leave nothing to differ, so they count as uniform. Values are compared
  // after conversion to whole numbers, which makes the text "150.4" equal to 150.
  EXPECT_TRUE(_segments_have_uniform_rebar(Json::array()));
  EXPECT_TRUE(_segments_have_uniform_rebar(Json::array({Json{{"pitch", 100}}})));
  EXPECT_TRUE(_segments_have_uniform_rebar(Json::array({Json{{"pitch", 150}}, Json{{"pitch", "150.4"}}})));
  EXPECT_FALSE(_segments_have_uniform_rebar(Json::array({Json{{"pitch", 150}}, Json{{"pitch", 200}}})));
  // The entry 5 is no level and is dropped. The limit applies here as well, raising 3 bars to 6,
  // and keys that have nothing to do with rebar survive.
  const Json applied = _apply_rebar_props_to_segments(Json::array({Json{{"pitch", 100}, {"extra", 1}}, 5}),
                                                      Json{{"spiral_pitch", 120}, {"main_bar", 3}});
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0]["pitch"], 120);
  EXPECT_EQ(applied[0]["main_bar"], 6);
  EXPECT_EQ(applied[0]["extra"], 1);
}

}  // namespace
}  // namespace kalvoro::round_column_sketch
