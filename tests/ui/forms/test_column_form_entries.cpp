// The column form's rules on Json entries: marks and families, the spread of an edit
// over a family, grid texts, the stored sketch keys and the summary line.
#include <gtest/gtest.h>

#include "ui/forms/column_form_entries.h"

namespace kalvoro::ui {
namespace {

using column_form::Shape;

// Drives the sketch-state functions of the column form with plain Json and compares the Json or
// text they give back, without opening a form. The state is one Json object whose "columns" array
// holds the entries in order, and that order decides the number each mark gets. Edits change the
// state in place, so later expectations in a test build on earlier ones. A payload becomes a
// state, the state becomes stored keys, and those keys go into the built items or back into an
// equal state.
Json state_with(const Json& columns) {
  Json state = column_form::empty_sketch_state();
  state["columns"] = columns;
  return state;
}

// Gathers one key's values in entry order, so a single comparison checks both values and order.
// Each entry must already hold the key, because reading a missing key from a const Json is
// undefined.
Json marks_of(const Json& state, const char* key = "colMark") {
  Json out = Json::array();
  for (const Json& entry : state["columns"]) out.push_back(entry[key]);
  return out;
}

// Numbers restart at 1 for each base, and old numbers are not kept: "C-01-3" on its own becomes
// "C-01-1". An entry with neither mark nor base takes its base from its position, so the fourth
// gets "C-04". A base may itself end in a number: "K1-1" is used whole and gives "K1-1-1".
TEST(ColumnFormEntries, MarksAreComposedByFamilyInEntryOrder) {
  const struct {
    Json columns;
    Json marks;
    Json bases;
  } cases[] = {
      {Json::array({{{"colBaseMark", "C-01"}}, {{"colBaseMark", "C-01"}}, {{"colBaseMark", "C-02"}}}),
       {"C-01-1", "C-01-2", "C-02-1"},
       {"C-01", "C-01", "C-02"}},
      {Json::array({{{"colBaseMark", "C-01"}}, {{"colBaseMark", "C-01"}}, {{"colBaseMark", "C-02"}}, Json::object()}),
       {"C-01-1", "C-01-2", "C-02-1", "C-04-1"},
       {"C-01", "C-01", "C-02", "C-04"}},
      {Json::array({{{"colBaseMark", "K1"}}, {{"colMark", "K1-1"}}, {{"colMark", "C-01-3"}}}),
       {"K1-1", "K1-1-1", "C-01-1"},
       {"K1", "K1-1", "C-01"}},
  };
  for (const auto& c : cases) {
    // renumber writes into the array it is given, and the case table is const, so it works on a
    // copy.
    Json columns = c.columns;
    column_form::renumber(columns, Shape::rectangular);
    Json marks = Json::array();
    Json bases = Json::array();
    for (const Json& entry : columns) {
      marks.push_back(entry["colMark"]);
      bases.push_back(entry["colBaseMark"]);
    }
    EXPECT_EQ(marks, c.marks);
    EXPECT_EQ(bases, c.bases);
  }
  // The question is asked with a full mark whose number 5 no entry has. It is reduced to its base
  // C-01, which two entries share.
  EXPECT_EQ(column_form::family_count(state_with(cases[0].columns), "C-01-5", Shape::rectangular), 2);
}

// Two families in one state: after renumbering the marks are C-01-1, C-01-2 and C-02-1. Each entry
// has a different grid text, which shows whether an edit leaked a value that belongs to one
// column.
Json three_columns() {
  Json columns = Json::array();
  const char* bases[] = {"C-01", "C-01", "C-02"};
  for (int i = 0; i < 3; ++i) {
    columns.push_back({{"column_id", "column-0" + std::to_string(i + 1)},
                       {"colBaseMark", bases[i]},
                       {"colFloor", "GF"},
                       {"colGrid", "G" + std::to_string(i + 1)},
                       {"width", 0.4},
                       {"depth", 0.4},
                       {"total_height", 3.0},
                       {"segments", Json::array({{{"from_level", "GF"}, {"to_level", "LT1"}, {"height", 3.0}}})}});
  }
  Json state = state_with(columns);
  column_form::renumber(state["columns"], Shape::rectangular);
  return state;
}

TEST(ColumnFormEntries, AnEditSpreadsOverItsFamilyAndAMarkEditMovesTheFamily) {
  Json state = three_columns();
  Json edited = state["columns"][1];
  edited["colFloor"] = "LT2";
  // The edited copy is the second entry, yet the first changes too because both have base C-01.
  // The edit also becomes the selection and the template for further columns.
  column_form::apply_shared_entry(state, edited);
  EXPECT_EQ(state["columns"][0]["colFloor"], "LT2");
  EXPECT_EQ(state["columns"][1]["colFloor"], "LT2");
  EXPECT_EQ(state["columns"][2]["colFloor"], "GF");
  EXPECT_EQ(state["selected_column_id"], "column-02");
  EXPECT_EQ(state["template_props"]["colFloor"], "LT2");

  // A grid edit is the column's own.
  edited = state["columns"][1];
  edited["colGrid"] = "B-7";
  column_form::replace_entry(state, edited, Shape::rectangular);
  EXPECT_EQ(state["columns"][0]["colGrid"], "G1");
  EXPECT_EQ(state["columns"][1]["colGrid"], "B-7");

  // C-01-2 moved to C-02 takes its family along, with its values and stack.
  edited = state["columns"][1];
  edited["colBaseMark"] = "C-02";
  edited["width"] = 0.6;
  edited["segments"] = Json::array({{{"from_level", "GF"}, {"to_level", "LT1"}, {"height", 3.5}, {"width", 0.6}}});
  // The edited copy already says C-02, so the former base is passed separately to find the entries
  // that must move along. Both C-01 entries join the one already in C-02, and the three are
  // numbered 1 to 3 in entry order.
  column_form::apply_shared_entry(state, edited, std::string("C-01"));
  EXPECT_EQ(marks_of(state), Json({"C-02-1", "C-02-2", "C-02-3"}));
  for (const Json& entry : state["columns"]) {
    EXPECT_DOUBLE_EQ(entry["width"].get<double>(), 0.6);
    EXPECT_DOUBLE_EQ(entry["segments"][0]["height"].get<double>(), 3.5);
  }
  // The third column took over width and stack from the edit but keeps its own grid text.
  EXPECT_EQ(state["columns"][2]["colGrid"], "G3");

  Json empty = column_form::empty_sketch_state();
  // An edit with no matching entry is not appended.
  column_form::apply_shared_entry(empty, edited);
  EXPECT_TRUE(empty["columns"].empty());
}

// The sources are tried in order: the entry's own text, trimmed; then its node axes; then the row,
// counted from 1 and padded to two digits, so row 11 gives N12. With four x axes the second number
// 5 gives the second axis and 2 the first, as whole division by four does (5 / 4 = 1, 2 / 4 = 0).
// A blank axis drops the pair and falls through to the row.
TEST(ColumnFormEntries, GridTexts) {
  Json state = column_form::empty_sketch_state();
  state["x_axes"] = Json::array({0.0, 5.0, 10.0, 15.0});
  const struct {
    Json entry;
    long long row;
    const char* text;
  } cases[] = {
      {{{"colGrid", " A-1 "}}, 0, "A-1"},
      {{{"node_axes", {1, 5}}}, 0, "AS2/AS2"},
      {{{"node_axes", {0, 2}}}, 0, "AS1/AS1"},
      {{{"node_axes", {"", 3}}}, 0, "N01"},
      {Json::object(), 0, "N01"},
      {Json::object(), 11, "N12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(column_form::grid_text(state, c.entry, c.row, Shape::rectangular), c.text) << c.entry.dump();
  }
  EXPECT_EQ(column_form::grid_text(state, {{"roundColGrid", "R-2"}}, 0, Shape::round), "R-2");
}

TEST(ColumnFormEntries, AppliedPayloadIsRenumberedAndStoredLosslessly) {
  const Json payload = {
      {"axis_segments", Json::array({{{"start", {0.0, 0.0}}, {"end", {6.0, 0.0}}, {"direction", "right"}}})},
      {"x_axes", Json::array()},
      {"y_axes", Json::array({0.0, 4.5})},
      {"columns",
       Json::array({{{"column_id", "column-07"}, {"colBaseMark", "C-01"}, {"colMark", "C-01-7"}, {"rotation_deg", 30.0},
                     {"itemShape", "custom"},
                     {"colCustomProfile", {{"id", 0}, {"points", {{0, 0}, {1, 0}, {0, 1}}}}},
                     {"segments", Json::array({{{"from_level", "GF"}, {"to_level", "LT1"}, {"hook_dia", 13}}})}},
                    "not a row",
                    {{"colMark", "C-01-9"}, {"colQty", 0}}})},
      {"selected_column_id", "column-07"},
      {"template_props", {{"base_mark", "C-01"}}},
      {"summary", {{"column_count", 2}, {"custom_profile_count", 2}}}};
  const Json state = column_form::state_from_payload(payload, Shape::rectangular);
  // The string among the rows is dropped, leaving two entries.
  ASSERT_EQ(state["columns"].size(), 2u);
  EXPECT_EQ(marks_of(state), Json({"C-01-1", "C-01-2"}));
  // The row came without an id and gets the number of its place in the payload, third, although it
  // is the second entry of the state.
  EXPECT_EQ(state["columns"][1]["column_id"], "column-03");
  // A quantity of 0 is raised to 1.
  EXPECT_EQ(state["columns"][1]["colQty"], 1);
  // The hook diameter was given only in the segment and is lifted onto the entry.
  EXPECT_EQ(state["columns"][0]["hook_dia"], 13);
  EXPECT_EQ(state["columns"][0]["rotation_deg"], 30.0);
  EXPECT_EQ(state["columns"][0]["colCustomProfile"], payload["columns"][0]["colCustomProfile"]);
  // The payload's x axes were empty, so they are derived from the ends of the axis segment, 0 and
  // 6.
  EXPECT_EQ(state["x_axes"], Json::array({0.0, 6.0}));

  const Json stored = column_form::storage_payload(state, "", Json::object(), Shape::rectangular);
  EXPECT_EQ(stored.size(), 7u);
  EXPECT_EQ(stored["colSketchXAxes"], Json::array({0.0, 6.0}));
  // Comparing the whole state means that a key lost or altered on the way through storage fails
  // here.
  EXPECT_EQ(column_form::state_from_saved_data(stored, Shape::rectangular), state);
  EXPECT_TRUE(column_form::has_saved_sketch(state));

  // Without template props the composed ones are stored; the active id stands in.
  Json bare = column_form::empty_sketch_state();
  // A summary alone makes the sketch count as saved, even with a count of zero; the untouched
  // empty state does not.
  bare["summary"] = {{"node_count", 0}};
  EXPECT_TRUE(column_form::has_saved_sketch(bare));
  const Json composed = column_form::storage_payload(bare, "column-02", {{"template_name", "K1"}}, Shape::rectangular);
  EXPECT_EQ(composed["colSketchTemplateProps"]["template_name"], "K1");
  EXPECT_EQ(composed["colSketchSelectedColumnId"], "column-02");
  EXPECT_FALSE(column_form::has_saved_sketch(column_form::empty_sketch_state()));

  // "Bentang" is the span of the axes (6 m by 4.5 m), not the drawing's box with its margins.
  Json boxed = state;
  // Were the box used, the text would read 8300 x 6800 instead of 6000 x 4500.
  boxed["summary"]["bounding_length_m"] = 8.3;
  boxed["summary"]["bounding_width_m"] = 6.8;
  // The counters come from the summary, not from the entries: Custom is 2 as the payload said,
  // though one entry has a custom shape, and the axis counts are 0 because the summary lacks them,
  // though the state has axes.
  EXPECT_EQ(column_form::summary_text(boxed, Shape::rectangular),
            "Grid kolom: As X 0 | As Y 0 | Node: 0 | Column: 2 | Custom: 2\n"
            "Bentang: 6000 x 4500 mm | Luas jejak kolom: 0.00 m2");
  EXPECT_EQ(column_form::summary_text(column_form::empty_sketch_state(), Shape::round), "Sketch kolom bulat kosong.");
}

TEST(ColumnFormEntries, SeedsFallBackAsTheViewsShowThem) {
  const Json single = {{"from_level", "GF"}, {"to_level", "LT1"}, {"height", 0.0}};
  // With a segment height of 0 the rectangular seed falls back to a total of 3.0, while the round
  // seed below keeps 0.0 and fills in a default mark and pitch.
  const Json seed = column_form::stack_seed({{"segments", Json::array({single})}}, single);
  EXPECT_DOUBLE_EQ(seed["total_height"].get<double>(), 3.0);
  const Json round = column_form::round_stack_seed({{"roundColSegments", Json::array({single})}}, single);
  EXPECT_DOUBLE_EQ(round["total_height"].get<double>(), 0.0);
  EXPECT_EQ(round["roundColMark"], "C-01-1");
  EXPECT_EQ(round["pitch"], 150);
}

TEST(ColumnFormEntries, ItemsCarryTheirOwnStackAndTheSharedSketchKeys) {
  Json state = three_columns();
  const Json storage = column_form::storage_payload(state, "", Json::object(), Shape::rectangular);
  const Json items = column_form::build_items(state, storage, Json::object());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1]["colMark"], "C-01-2");
  EXPECT_EQ(items[1]["column_id"], "column-02");
  EXPECT_EQ(items[1]["colGrid"], "G2");
  // Every item repeats the full stored column list, while its mark, id and grid are those of its
  // own column.
  for (const Json& item : items) EXPECT_EQ(item["colSketchColumns"], storage["colSketchColumns"]);

  // Two empty objects are enough: ids, element type and spiral hook are filled in, with the round
  // shape's own id prefix.
  Json round = column_form::state_from_payload({{"columns", Json::array({Json::object(), Json::object()})}}, Shape::round);
  const Json round_items = column_form::build_round_items(
      round, column_form::storage_payload(round, "", Json::object(), Shape::round), Json::object());
  ASSERT_EQ(round_items.size(), 2u);
  EXPECT_EQ(round_items[0]["__element_type__"], "roundcolumn");
  EXPECT_EQ(round_items[0]["roundColSpiralHook"], 6);
  EXPECT_EQ(round_items[1]["column_id"], "round-column-02");
}

}  // namespace
}  // namespace kalvoro::ui
