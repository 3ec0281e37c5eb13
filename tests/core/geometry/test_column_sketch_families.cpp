// The column sketch's families headless: the shared keys, the family spread and merge,
// moving one column, new ids, the payload columns and the summary.
#include <gtest/gtest.h>

#include "core/geometry/column_round_rows.h"
#include "core/geometry/column_sketch_families.h"
#include "core/geometry/column_sketch_rows.h"
#include "core/geometry/footing_sketch_rows.h"
#include "core/geometry/grid_sketch.h"

namespace kalvoro::column_sketch {
namespace {

namespace grid = geometry::grid_sketch;

// The entries are objects, not pairs of key and value, so the list becomes a JSON array. The rows
// come back normalised, with ids, marks and stacks filled in, which the tests below rely on.
Json rows_of(std::initializer_list<Json> entries) { return _normalize_column_rows(Json(entries)); }

TEST(ColumnSketchFamilies, SharedKeys) {
  // The count and three positions pin the list, since a key missing from it would silently stop
  // being shared between the columns of a family.
  ASSERT_EQ(_COLUMN_SHARED_KEYS.size(), 23u);
  EXPECT_EQ(_COLUMN_SHARED_KEYS.front(), "base_mark");
  EXPECT_EQ(_COLUMN_SHARED_KEYS[11], "main_dia");
  EXPECT_EQ(_COLUMN_SHARED_KEYS.back(), "custom_profile");
}

TEST(ColumnSketchFamilies, SpreadOverTheFamilyAndMerge) {
  // Rows 0 and 2 form family C-01. Only row 0 has a quantity of 2 and only row 2 a rotation, which
  // shows what is shared and what stays with a column.
  Json rows = rows_of({Json{{"colBaseMark", "C-01"}, {"colQty", 2}}, Json{{"colBaseMark", "C-02"}},
                       Json{{"colBaseMark", "C-01"}, {"rotation_deg", 30}}, Json{{"colBaseMark", "C-03"}}});
  // One edit of the first column: every C-01 takes its values and one copy of its stack,
  // each keeping its id, placement and rotation.
  Json edited = _build_template_row_from_props(rows[0], Json{{"base_mark", "C-01"}, {"main_bar", 12}, {"footLength", 0.6}},
                                               4, true);
  // The empty last argument means that no family is being renamed, so the values reach just the
  // rows that already carry the template's code.
  _apply_template_to_group(rows, 0, edited, "");
  for (int index : {0, 2}) {
    EXPECT_EQ(rows[index]["main_bar"], 12);
    EXPECT_EQ(rows[index]["segments"][0]["main_bar"], 12);
    EXPECT_DOUBLE_EQ(rows[index]["segments"][0]["width"].get<double>(), 0.6);
    EXPECT_EQ(rows[index]["footQty"], 2);  // the source's, shared by the family
  }
  EXPECT_EQ(rows[2]["column_id"], "column-03");
  EXPECT_EQ(rows[2]["rotation_deg"], 30.0);
  // C-02 is another family and keeps its default of 8 bars.
  EXPECT_EQ(rows[1]["main_bar"], 8);

  // A new code on the template row merges the source family into C-02, renumbered in order.
  Json merged = rows[0];
  // Only the copy gets the new code; the rows still say C-01 until the call below.
  merged["base_mark"] = "C-02";
  // The old code must be passed along. Row 2 still carries C-01, and without that name there would
  // be nothing to tie it to the renamed template.
  _apply_template_to_group(rows, 0, merged, "C-01");
  Json marks = Json::array();
  for (const Json& row : rows) marks.push_back(row["mark"]);
  // The numbers follow the order of the rows, so the column that was C-02-1 becomes C-02-2 between
  // the two that joined.
  EXPECT_EQ(marks, Json::array({"C-02-1", "C-02-2", "C-02-3", "C-03-1"}));
  // The family that was joined also takes the template's values: its 8 bars become 12.
  EXPECT_EQ(rows[1]["main_bar"], 12);
  EXPECT_EQ(rows[3]["main_bar"], 8);

  // Keys left out of the spread stay each row's own; an index out of range does nothing.
  Json quantities = rows_of({Json{{"colQty", 2}}, Json{{"colQty", 3}}});
  Json template_row = quantities[0];
  template_row["footQty"] = 1;
  // The key is erased from a copy, so the shared list stays whole for the other tests.
  std::vector<std::string> keys = _COLUMN_SHARED_KEYS;
  std::erase(keys, "footQty");
  _apply_template_to_group(quantities, 0, template_row, "", keys);
  // Even the row the template was made from keeps its own 2; the template's 1 reaches no row
  // because the key is not in the list.
  EXPECT_EQ(quantities[0]["footQty"], 2);
  EXPECT_EQ(quantities[1]["footQty"], 3);
  const Json before = quantities;
  _apply_template_to_group(quantities, 5, template_row, "");
  EXPECT_EQ(quantities, before);
}

TEST(ColumnSketchFamilies, RoundSpreadUsesItsKeysAndShape) {
  Json rows = round_column_sketch::_normalize_column_rows(
      Json::array({Json{{"base_mark", "CB-01"}}, Json{{"base_mark", "CB-01"}}, Json{{"base_mark", "CB-02"}}}));
  Json template_row = rows[0];
  template_row["base_mark"] = "CB-02";
  template_row["spiral_pitch"] = 100;
  // A round row stores its diameter as both length and width, so the two have to change together.
  template_row["footLength"] = template_row["footWidth"] = 0.65;
  // The round family has its own key list, and the extra properties put the round shape on the
  // rows. CB-01 is the family being merged away.
  _apply_template_to_group(rows, 0, template_row, "CB-01", round_column_sketch::_ROUND_SHARED_KEYS,
                           Json{{"itemShape", "round"}});
  for (const Json& row : rows) {
    EXPECT_EQ(row["base_mark"], "CB-02");
    EXPECT_EQ(row["spiral_pitch"], 100);
    EXPECT_EQ(row["itemShape"], "round");
    EXPECT_DOUBLE_EQ(row["footLength"].get<double>(), 0.65);
  }
  // The two former CB-01 rows come first, so the original CB-02 column moves from number 1 to 3.
  EXPECT_EQ(rows[2]["mark"], "CB-02-3");
}

TEST(ColumnSketchFamilies, MovingOneColumn) {
  const Json rows = rows_of({Json{{"colBaseMark", "C-01"}, {"width", 0.3}, {"main_bar", 6}},
                             Json{{"colBaseMark", "C-02"}, {"width", 0.7}, {"main_bar", 16}}});
  // The edits to place and rotation are made on a copy, while the rows keep the old state. Finding
  // them in the result shows that they come from the source.
  Json source = rows[0];
  source["node_key"] = "6.0000|0.0000";
  source["rotation_deg"] = 45.0;
  // "C-02-4" is read as family C-02. The moved column takes that family's size and rebar, 0.7 and
  // 16, but keeps its own id, node and rotation.
  const Json joined = _reassigned_column_row(rows, source, Json("C-02-4"));
  EXPECT_EQ(joined["base_mark"], "C-02");
  EXPECT_EQ(joined["column_id"], "column-01");
  EXPECT_EQ(joined["node_key"], "6.0000|0.0000");
  EXPECT_EQ(joined["rotation_deg"], 45.0);
  EXPECT_DOUBLE_EQ(joined["footLength"].get<double>(), 0.7);
  EXPECT_EQ(joined["segments"][0]["main_bar"], 16);
  // No row belongs to K-9, so there are no values to take over and the column keeps its width of
  // 0.3 under the new code.
  const Json alone = _reassigned_column_row(rows, source, Json("K-9"));
  EXPECT_EQ(alone["base_mark"], "K-9");
  EXPECT_DOUBLE_EQ(alone["footLength"].get<double>(), 0.3);
  // A family without members gives an empty result, which a caller has to tell apart from a real
  // row.
  EXPECT_TRUE(_family_template_row(rows, Json("C-05")).empty());
  EXPECT_EQ(_family_template_index(rows, Json("C-02-1")), 1);
}

TEST(ColumnSketchFamilies, NextColumnIds) {
  struct Case {
    Json ids;
    const char* prefix;
    const char* expected;
  };
  // The next id is the highest number plus one, so the gap at 02 is not filled. Ids with another
  // prefix or without a plain number after it are skipped: "column-x7" and "other-40" leave 09 as
  // the highest. Two digits are a minimum, so 120 leads to 121.
  const Case cases[] = {
      {Json::array(), "column-", "column-01"},
      {Json::array({"column-01", "column-03"}), "column-", "column-04"},
      {Json::array({"column-09", "column-x7", "other-40", ""}), "column-", "column-10"},
      {Json::array({"column-120"}), "column-", "column-121"},
      {Json::array({"column-05", "round-column-07"}), "round-column-", "round-column-08"},
  };
  for (const Case& test : cases) {
    Json rows = Json::array();
    for (const Json& id : test.ids) rows.push_back(Json{{"column_id", id}});
    EXPECT_EQ(next_column_id(rows, test.prefix), test.expected) << test.ids.dump();
  }
}

TEST(ColumnSketchFamilies, PayloadColumnsAndSummary) {
  const Json axes = grid::_segments_from_axes(Json::array({0.0, 6.0}), Json::array({0.0, 6.0}));
  // The first column has no height and gets the default 3.0; the second asks for 4.0.
  Json rows = rows_of({Json{{"width", 0.4}, {"depth", 0.4}}, Json{{"width", 0.4}, {"depth", 0.4}, {"total_height", 4.0}}});
  rows = grid::_normalize_footings(rows, grid::_default_template_props(), Json::array({0.0, 6.0}),
                                   Json::array({0.0, 6.0}));
  // The two rows are placed in different ways, the first by axis indexes and the second by a node
  // key alone.
  rows[0]["x_index"] = 0;
  rows[0]["y_index"] = 0;
  rows[1]["node_key"] = "6.0000|6.0000";
  const Json columns = _build_payload_columns(rows, axes);
  ASSERT_EQ(columns.size(), 2u);
  // The key "6.0000|6.0000" is matched to the axes at 6.0, the second in each direction, hence
  // index 1 twice.
  EXPECT_EQ(columns[1]["x_index"], 1);
  EXPECT_EQ(columns[1]["y_index"], 1);
  EXPECT_DOUBLE_EQ(columns[1]["segments"][0]["height"].get<double>(), 4.0);
  const Json summary = column_sketch_summary(rows, axes, 0.2);
  EXPECT_EQ(summary["column_count"], 2);
  // Two columns of 0.4 x 0.4 give 2 * 0.16 = 0.32 m2.
  EXPECT_NEAR(summary["gross_column_area_m2"].get<double>(), 0.32, 1e-12);
  // The default 3.0 and the given 4.0 are added.
  EXPECT_NEAR(summary["total_height_m"].get<double>(), 7.0, 1e-12);
  // Two axes in each direction cross at four nodes, whether or not a column stands there.
  EXPECT_EQ(summary["node_count"], 4);
}

TEST(ColumnSketchRowsTemplate, EarlierPayloadTemplateKeepsItsValues) {
  // With none of the form's col keys present the foot values are taken over, floor and concrete
  // included. The round columns differ here: they put both of those back to their defaults.
  const Json internal = _to_internal_template_props(Json{{"footLength", 0.7},
                                                         {"footWidth", 0.8},
                                                         {"footThick", 4.2},
                                                         {"footB0Thick", 0.3},
                                                         {"footFloor", "LT2"},
                                                         {"footConcrete", "K450"}});
  EXPECT_DOUBLE_EQ(internal["footLength"].get<double>(), 0.7);
  EXPECT_DOUBLE_EQ(internal["footWidth"].get<double>(), 0.8);
  EXPECT_DOUBLE_EQ(internal["footThick"].get<double>(), 4.2);
  EXPECT_DOUBLE_EQ(internal["footB0Thick"].get<double>(), 0.3);
  EXPECT_EQ(internal["footFloor"], "LT2");
  EXPECT_EQ(internal["footConcrete"], "K450");
}

}  // namespace
}  // namespace kalvoro::column_sketch
