// The round column sketch's payload headless: the 36-key item and where each value comes
// from, the stack re-fit of a row, and the round summary.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/geometry/column_round_payload.h"
#include "core/geometry/column_round_rows.h"
#include "core/geometry/grid_sketch.h"

namespace kalvoro::round_column_sketch {
namespace {

namespace grid = geometry::grid_sketch;

// Puts the row on the node at x = 6, y = 0 of a grid with axes at 0 and 6 both ways. This is why
// the item reports x_index 1 and y_index 0.
Json item_of(const Json& row, long long index = 0) {
  return build_round_column_sketch_item(row, index, 6.0, 0.0, {0.0, 6.0}, {0.0, 6.0});
}

TEST(RoundColumnPayload, ItemKeysInOrder) {
  const Json item = item_of(_normalize_column_rows(Json::array({Json::object()}))[0]);
  // Collecting the keys while iterating makes the comparison cover their order as well as their
  // names, so a key that is added, dropped or moved fails here.
  std::vector<std::string> keys;
  for (const auto& [key, value] : item.items()) keys.push_back(key);
  const std::vector<std::string> expected = {
      "column_id",          "roundColBaseMark",     "roundColMark",          "roundColFloor",
      "roundColGrid",       "roundColQty",          "roundColDirection",     "roundColConcrete",
      "roundColDiameter",   "roundColHeight",       "roundColEmbedDepth",    "diameter",
      "total_height",       "x_index",              "y_index",               "node_key",
      "node_axes",          "center_x",             "center_y",              "template_name",
      "main_bar",           "main_dia",             "spiral_dia",            "spiral_pitch",
      "roundColHookDia",    "roundColHookCountX",   "roundColHookCountY",    "roundColHookSupportSpace",
      "roundColHookMidSpace", "hook_dia",           "hook_count_x",          "hook_count_y",
      "hook_support_space", "hook_mid_space",       "segments",              "itemShape"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(item["x_index"], 1);
  EXPECT_EQ(item["y_index"], 0);
}

TEST(RoundColumnPayload, ValuesComeFromTheFirstLevelThenTheRow) {
  // One row is checked through one key of the finished item, so a value that appears under two
  // keys needs two cases.
  struct Case {
    const char* name;
    Json row;
    const char* key;
    Json expected;
  };
  // The cases fix the order of sources: first level, then row, then default. With main_bar 12 on
  // the row and 8 on the level the item shows 8. Limits apply afterwards: 2 bars become 6 and an
  // embedment of -0.2 becomes 0. The hook count must appear the same under its form name and its
  // plain name.
  const Case cases[] = {
      {"first level before row", Json{{"main_bar", 12}, {"segments", Json::array({Json{{"main_bar", 8}}})}},
       "main_bar", 8},
      {"row when the level has none", Json{{"spiral_pitch", 120}, {"segments", Json::array({Json{{"height", 3.0}}})}},
       "spiral_pitch", 120},
      {"floor raised", Json{{"main_bar", 2}}, "main_bar", 6},
      {"hook twins", Json{{"hook_count_x", 3}}, "roundColHookCountX", 3},
      {"hook twins", Json{{"hook_count_x", 3}}, "hook_count_x", 3},
      {"id from position", Json::object(), "column_id", "round-column-03"},
      {"own id", Json{{"column_id", "round-column-11"}}, "column_id", "round-column-11"},
      {"mark from position", Json::object(), "roundColMark", "CB-01-3"},
      {"direction follows the field", Json{{"footDirection", "Y"}}, "roundColDirection", "y"},
      {"embedment never below 0", Json{{"footB0Thick", -0.2}}, "roundColEmbedDepth", 0.0},
      {"diameter default", Json::object(), "diameter", 0.5},
  };
  for (const Case& test : cases) {
    // The rows go in as written, without normalising, so the item builder has to fill the gaps
    // itself. Index 2 is the third position, which gives "round-column-03" and "CB-01-3".
    EXPECT_EQ(item_of(test.row, 2)[test.key], test.expected) << test.name;
  }
}

TEST(RoundColumnPayload, StackIsFittedToTheRow) {
  // The levels add up to 3.0 m but the row asks for 4.0. The last level takes up the difference:
  // 4.0 - 1.5 = 2.5, and the first keeps its height.
  const Json row{{"footLength", 0.65},
                 {"footThick", 4.0},
                 {"segments", Json::array({Json{{"height", 1.5}}, Json{{"height", 1.5}, {"to_level", "LT2"}}})}};
  const Json item = item_of(row);
  const Json& levels = item["segments"];
  ASSERT_EQ(levels.size(), 2u);
  // The first level names no start, so it is filled in with the ground floor. Its missing diameter
  // comes from the row's footLength.
  EXPECT_EQ(levels[0]["from_level"], "GF");
  EXPECT_DOUBLE_EQ(levels[1]["height"].get<double>(), 2.5);
  EXPECT_DOUBLE_EQ(levels[0]["diameter"].get<double>(), 0.65);

  // Without a stack: one level from the floor to LT1 with the row's values.
  const Json single = item_of(Json{{"footFloor", "LT3"}, {"main_bar", 14}})["segments"];
  ASSERT_EQ(single.size(), 1u);
  // The start follows the row's own floor, whereas the end is the plain default and is not worked
  // out from LT3.
  EXPECT_EQ(single[0]["from_level"], "LT3");
  EXPECT_EQ(single[0]["to_level"], "LT1");
  EXPECT_EQ(single[0]["main_bar"], 14);

  // Rebar goes into every level only when forced or when the stack was uniform.
  const Json mixed = Json::array({Json{{"main_bar", 12}}, Json{{"main_bar", 8}}});
  // The levels hold 12 and 8 bars, so the stack is mixed and the row's 20 must not overwrite it.
  // Passing true overrides this and writes 20 into both.
  const Json kept = _sync_row_segments(Json{{"main_bar", 20}}, mixed);
  EXPECT_EQ(kept[0]["main_bar"], 12);
  EXPECT_EQ(_sync_row_segments(Json{{"main_bar", 20}}, mixed, true)[1]["main_bar"], 20);
}

TEST(RoundColumnPayload, SummaryCountsCircles) {
  const Json axes = grid::_segments_from_axes(Json::array({0.0, 6.0}), Json::array({0.0, 6.0}));
  const Json rows = Json::array({Json{{"footLength", 0.5}, {"footWidth", 0.5}, {"footThick", 3.0}, {"itemShape", "round"}},
                                 Json{{"footLength", 0.5}, {"footWidth", 0.5}, {"footThick", 4.0}, {"itemShape", "round"}}});
  const Json summary = round_column_sketch_summary(rows, axes, 0.2);
  EXPECT_EQ(summary["column_count"], 2);
  // Both columns have a radius of 0.25 m, so the area is 2 * pi * 0.0625, about 0.393 m2. Treating
  // length and width as a rectangle would give 0.5 instead.
  EXPECT_NEAR(summary["gross_column_area_m2"].get<double>(), 2 * std::numbers::pi * 0.0625, 1e-12);
  // Heights are added over the columns: 3.0 + 4.0.
  EXPECT_NEAR(summary["total_height_m"].get<double>(), 7.0, 1e-12);
  EXPECT_EQ(summary.size(), 8u);
}

}  // namespace
}  // namespace kalvoro::round_column_sketch
