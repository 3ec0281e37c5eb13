/*
 * Turns loose rectangular column input into normalised rows, template properties and finished
 * sketch items, and checks the values at each stage. A row owns the size and the total height, and
 * its stack of levels is fitted to them. Rebar is different: a mixed stack keeps its own values
 * unless the sync is forced. Marks are derived from the family code and the order of the rows, so
 * they have to be renumbered when codes change. Building an item fits the stack once more, since a
 * row may have changed after it was normalised.
 */
#include <gtest/gtest.h>

#include "core/geometry/column_sketch_rows.h"

namespace kalvoro::column_sketch {
namespace {

// The two levels always add up to 6.0 m, so any other total forces the stack to be adjusted.
Json two_level_entry(double total_height) {
  return Json{{"colBaseMark", "C-02"},
              {"width", 0.3},
              {"depth", 0.5},
              {"total_height", total_height},
              {"segments", Json::array({Json{{"from_level", "GF"}, {"to_level", "LT1"}, {"height", 3.0}},
                                        Json{{"from_level", "LT1"}, {"to_level", "LT2"}, {"height", 3.0}}})}};
}

TEST(ColumnSketchRows, StackFollowsSizeAndHeight) {
  struct Case {
    double total;
    double lower;
    double upper;
  };
  // The last level takes the difference: 7.0 - 3.0 = 4.0. With a total of 3.0 nothing would be
  // left, and the level is held at 0.1.
  for (const Case c : {Case{7.0, 3.0, 4.0}, Case{3.0, 3.0, 0.1}}) {
    const Json rows = _normalize_column_rows(Json::array({two_level_entry(c.total)}));
    ASSERT_EQ(rows.size(), 1u);
    const Json& row = rows[0];
    EXPECT_DOUBLE_EQ(row["footLength"].get<double>(), 0.3);
    EXPECT_DOUBLE_EQ(row["footWidth"].get<double>(), 0.5);
    // The row keeps the requested total even when the held level makes the stack slightly higher,
    // 3.1 against 3.0.
    EXPECT_DOUBLE_EQ(row["footThick"].get<double>(), c.total);
    ASSERT_EQ(row["segments"].size(), 2u);
    EXPECT_DOUBLE_EQ(row["segments"][0]["height"].get<double>(), c.lower);
    EXPECT_DOUBLE_EQ(row["segments"][1]["height"].get<double>(), c.upper);
    // The entry's levels carry no size, so both take the row's.
    for (const Json& segment : row["segments"]) {
      EXPECT_DOUBLE_EQ(segment["width"].get<double>(), 0.3);
      EXPECT_DOUBLE_EQ(segment["depth"].get<double>(), 0.5);
    }
    EXPECT_EQ(row["base_mark"], "C-02");
    EXPECT_EQ(row["mark"], "C-02-1");
    EXPECT_EQ(row["column_id"], "column-01");
  }
}

TEST(ColumnSketchRows, EntryWithoutStackGetsOneLevelWithItsRebar) {
  // The values are awkward on purpose: a number as text, a spacing, quantity and embedment below
  // their limits, and a rotation beyond 180.
  const Json rows = _normalize_column_rows(Json::array({Json{{"colMark", "C-07-3"},
                                                             {"main_bar", 12},
                                                             {"main_dia", "19"},
                                                             {"support_tie_space", 20},
                                                             {"colFloor", "LT2"},
                                                             {"colQty", 0},
                                                             {"colEmbedDepth", -1},
                                                             {"rotation_deg", 270}}}));
  const Json& row = rows[0];
  ASSERT_EQ(row["segments"].size(), 1u);
  const Json& segment = row["segments"][0];
  EXPECT_EQ(segment["from_level"], "GF");  // the template's from level comes first
  EXPECT_EQ(segment["to_level"], "LT1");
  EXPECT_DOUBLE_EQ(segment["height"].get<double>(), 3.0);
  EXPECT_EQ(segment["main_bar"], 12);
  EXPECT_EQ(segment["main_dia"], 19);
  EXPECT_EQ(segment["support_tie_space"], 50);  // raised to its floor
  EXPECT_EQ(row["main_bar"], 12);
  // The code comes from the mark "C-07-3", since the entry names no code of its own.
  EXPECT_EQ(row["base_mark"], "C-07");
  EXPECT_EQ(row["footFloor"], "LT2");
  // A quantity of 0 is raised to 1 and an embedment of -1 to 0.
  EXPECT_EQ(row["footQty"], 1);
  EXPECT_DOUBLE_EQ(row["footB0Thick"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(row["rotation_deg"].get<double>(), -90.0);
  // The entry names no direction; at -90 degrees the column comes out as y instead of the default
  // x.
  EXPECT_EQ(row["footDirection"], "y");
  EXPECT_EQ(row["itemShape"], "rect");
  EXPECT_TRUE(row["custom_profile"].is_null());
  // The index is present but null until the column is placed on a node.
  EXPECT_TRUE(row["x_index"].is_null());
  EXPECT_EQ(row["node_axes"], Json::array());
}

TEST(ColumnSketchRows, FamiliesAndMarks) {
  const Json rows = _normalize_column_rows(Json::array(
      {Json::object(), Json{{"base_mark", "C-02"}}, Json{{"mark", "C-01-5"}}, Json{{"base_mark", ""}, {"colMark", " "}},
       Json{{"custom_profile", Json{{"points", Json::parse("[[0,0],[1,0],[1,1]]")}}}, {"column_id", "k"}}}));
  // The third row's 5 is replaced by 2, its place within C-01. The fourth has only blank marks and
  // takes its code from its position, C-04, while the last has no mark key at all and joins the
  // default family C-01.
  const char* marks[] = {"C-01-1", "C-02-1", "C-01-2", "C-04-1", "C-01-3"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(rows[i]["mark"], marks[i]) << i;
  // A profile with usable points is enough to make the shape custom. The id "k" is kept as given.
  EXPECT_EQ(rows[4]["itemShape"], "custom");
  EXPECT_EQ(rows[4]["custom_profile"]["points"].size(), 3u);
  EXPECT_EQ(rows[4]["column_id"], "k");

  Json renumbered =
      Json::array({Json{{"base_mark", "C-01"}}, Json{{"base_mark", "C-02"}}, Json{{"base_mark", "C-01"}}});
  // The rows are changed in place, with one counter for each family, so C-02 standing in between
  // does not break the count of C-01.
  _renumber_column_rows(renumbered);
  EXPECT_EQ(renumbered[0]["mark"], "C-01-1");
  EXPECT_EQ(renumbered[1]["mark"], "C-02-1");
  EXPECT_EQ(renumbered[2]["mark"], "C-01-2");
}

TEST(ColumnSketchRows, TemplateProps) {
  const Json defaults = _to_internal_template_props(Json::object());
  EXPECT_EQ(defaults["base_mark"], "C-01");
  EXPECT_EQ(defaults["footFloor"], "GF");
  EXPECT_EQ(defaults["footQty"], 1);
  EXPECT_EQ(defaults["footDirection"], "x");
  EXPECT_DOUBLE_EQ(defaults["footLength"].get<double>(), 0.4);
  EXPECT_DOUBLE_EQ(defaults["footThick"].get<double>(), 3.0);
  EXPECT_EQ(defaults["main_bar"], 8);
  EXPECT_EQ(defaults["hook_mid_space"], 150);
  EXPECT_EQ(defaults["template_name"], "K1");
  EXPECT_EQ(defaults["itemShape"], "rect");

  // Internal-vocabulary keys give way to the form defaults; shared names carry over.
  const Json given = _to_internal_template_props(Json{{"footLength", 0.9},
                                                      {"colWidth", 0.1},
                                                      {"main_bar", 2},
                                                      {"base_mark", "C-03-4"},
                                                      {"colDirection", ""},
                                                      {"footDirection", "Y"},
                                                      {"colTotalHeight", 0.2}});
  // The form's colWidth of 0.1 wins over footLength and is raised to the least 0.2, so the 0.9 is
  // lost. In the same way a height of 0.2 becomes 0.5 and 2 bars become 4.
  EXPECT_DOUBLE_EQ(given["footLength"].get<double>(), 0.2);
  EXPECT_DOUBLE_EQ(given["footThick"].get<double>(), 0.5);
  EXPECT_EQ(given["main_bar"], 4);
  EXPECT_EQ(given["base_mark"], "C-03");
  // An empty colDirection does not count as given, so footDirection is read and turned to lower
  // case.
  EXPECT_EQ(given["footDirection"], "y");
}

TEST(ColumnSketchRows, RebarUniformityAndRowSync) {
  // The text "8.4" becomes the whole number 8, so these two levels count as equal.
  const Json uniform = Json::array({Json{{"main_bar", 8}}, Json{{"main_bar", "8.4"}}});
  const Json mixed = Json::array({Json{{"main_bar", 8}}, Json{{"main_bar", 12}}});
  EXPECT_TRUE(_segments_have_uniform_rebar(Json::array()));
  EXPECT_TRUE(_segments_have_uniform_rebar(Json::array({Json{{"main_bar", 4}}})));
  EXPECT_TRUE(_segments_have_uniform_rebar(uniform));
  EXPECT_FALSE(_segments_have_uniform_rebar(mixed));

  const Json row = {{"footLength", 0.5}, {"footWidth", 0.6}, {"footThick", 7.0}, {"main_bar", 16}};
  // The sync still fits the height of a mixed stack, 7.0 - 3.0 = 4.0, and fills in missing level
  // names; only the rebar is left alone.
  const Json kept = _sync_row_segments(row, Json::array({Json{{"height", 3.0}, {"main_bar", 8}, {"from_level", "B1"}},
                                                         Json{{"height", 3.0}, {"main_bar", 12}}}));
  EXPECT_EQ(kept[0]["main_bar"], 8);  // a mixed stack keeps its own rebar
  EXPECT_EQ(kept[1]["main_bar"], 12);
  EXPECT_DOUBLE_EQ(kept[1]["height"].get<double>(), 4.0);
  EXPECT_EQ(kept[0]["from_level"], "B1");
  EXPECT_EQ(kept[1]["to_level"], "LT1");
  // The third argument overrides the check for a mixed stack, so the row's 16 replaces both 8 and
  // 12.
  const Json forced = _sync_row_segments(row, mixed, true);
  EXPECT_EQ(forced[0]["main_bar"], 16);
  EXPECT_EQ(forced[1]["main_bar"], 16);
  // Entries that are not objects are left out of the copy.
  EXPECT_EQ(_clone_segments(Json::array({1, Json{{"a", 1}}})).size(), 1u);
}

TEST(ColumnSketchRows, RotationAndUnits) {
  struct Case {
    double in;
    double out;
  };
  // The result lies above -180 and up to 180, with whole turns removed: 540 - 360 = 180 and -190 +
  // 360 = 170. The two names for a half turn become one, so -180 gives 180.
  for (const Case c : {Case{270, -90}, Case{-180, 180}, Case{540, 180}, Case{-190, 170}, Case{0, 0}}) {
    EXPECT_DOUBLE_EQ(_normalize_rotation_deg(Json(c.in)), c.out) << c.in;
  }
  // The second argument is returned when the value cannot be read as a number.
  EXPECT_DOUBLE_EQ(_normalize_rotation_deg(Json("x"), 30.0), 30.0);
  // Whole degrees show no decimals; others are rounded to one.
  EXPECT_EQ(_format_rotation_label(Json(90)), "90\u00b0");
  EXPECT_EQ(_format_rotation_label(Json(12.34)), "12.3\u00b0");
  // Unit conversion keeps the sign and applies no limit. Text that is no number counts as 0.
  EXPECT_DOUBLE_EQ(_m_to_mm_value(Json(-0.5)), -500.0);
  EXPECT_DOUBLE_EQ(_mm_to_m_value(Json("abc")), 0.0);
  // Unreadable text gives the key's default of 8, whereas a readable number below the limit is
  // raised to it, here to 0.
  EXPECT_EQ(_rebar_value(Json{{"main_bar", "abc"}}, "main_bar"), 8);
  EXPECT_EQ(_rebar_value(Json{{"hook_count_x", -2}}, "hook_count_x"), 0);
}

TEST(ColumnSketchItem, BuiltFromARow) {
  const Json rows = _normalize_column_rows(Json::array({two_level_entry(7.0)}));
  Json row = rows[0];
  row["footLength"] = 0.45;  // a corner drag changed only the row's size
  // The column stands at x = 6, on the second axis, and at y = 2, where no axis runs. The x index
  // is therefore 1 and the y index stays empty instead of taking the nearest axis.
  const ColumnSketchItem item = build_column_sketch_item(row, 0, 6.0, 2.0, {0.0, 6.0}, {0.0, 6.0});
  EXPECT_EQ(item.column_id, "column-01");
  EXPECT_EQ(item.colBaseMark, "C-02");
  EXPECT_EQ(item.colMark, "C-02-1");
  EXPECT_EQ(item.x_index, 1);
  EXPECT_FALSE(item.y_index.has_value());
  EXPECT_DOUBLE_EQ(item.width, 0.45);
  // The levels still held 0.3 from normalising; building the item brings them in line with the
  // dragged size.
  EXPECT_DOUBLE_EQ(item.segments[0]["width"].get<double>(), 0.45);
  const Json json = item.to_json();
  EXPECT_EQ(json["itemShape"], "rect");
  EXPECT_EQ(json["main_bar"], 8);
  EXPECT_EQ(json["segments"].size(), 2u);
  // An empty index is written as null, so the key is still there for a reader.
  EXPECT_TRUE(json["y_index"].is_null());
  // The object has to keep the order in which its keys were written, with the id first.
  EXPECT_EQ(json.begin().key(), "column_id");
}

}  // namespace
}  // namespace kalvoro::column_sketch
