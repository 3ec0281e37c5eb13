// The footing form's rules without widgets: the kept sketch, one payload per sketched
// footing with its grid text, the checks, and the summary, strip and note-group texts.
#include <gtest/gtest.h>

#include "ui/forms/footing_form_rules.h"
#include "ui/kit/qt_printers.h"

namespace kalvoro::ui::footing_form {
namespace {

// The hidden fields' values as the form reads them (its defaults).
Json manual_defaults() {
  // Lengths are in metres: manual_strip_texts turns this 2.5 x 2.5 x 0.3 into "2500 x 2500 x 300".
  // The tests copy the map and change single keys, and the fallback test relies on the top
  // diameter being 13: a result of 16 there can't have come from this field.
  return Json{{"footMark", ""},         {"footFloor", "-"},        {"footGrid", "-"},          {"footQty", 1},
              {"footConcrete", "K250"}, {"footLength", 2.5},       {"footWidth", 2.5},         {"footThick", 0.3},
              {"foot_d_atas_x", 13},    {"foot_s_atas_x", 150},    {"foot_d_atas_y", 13},      {"foot_s_atas_y", 150},
              {"foot_d_bawah_x", 16},   {"foot_s_bawah_x", 150},   {"foot_d_bawah_y", 16},     {"foot_s_bawah_y", 150},
              {"footB0Thick", 0.05},    {"footFormType", "batako"}, {"footB0Type", "screed_b0"}, {"footGeometrySource", "manual"}};
}

// The node axes number the x axes first and the y axes after them. With two x axes, {1, 3} means x
// index 1 and y index 3 - 2 = 1, which reads "AS2/AS2" because labels count from 1.
TEST(FootingFormRules, GridTexts) {
  const Json two_x = Json::array({0.0, 6.0});
  // In the row with "", -1 and 3 just one usable axis is left, too few for a pair, so the label
  // falls back to the position.
  const struct {
    Json row;
    // Counts from 1 and shows up only when no pair of axes can be read, so position 2 gives "N02".
    int position;
    // Its length is what separates x from y numbers. When it is empty, even a full node_axes pair
    // gives "N01".
    Json x_axes;
    const char* expected;
  } cases[] = {
      {Json{{"node_axes", {0, 2}}}, 1, two_x, "AS1/AS1"},
      {Json{{"node_axes", {1, 3}}}, 1, two_x, "AS2/AS2"},
      {Json::object(), 2, two_x, "N02"},
      {Json{{"node_axes", {0, 1}}}, 1, Json::array(), "N01"},
      {Json{{"node_axes", {"", -1, 3}}}, 3, two_x, "N03"},  // blanks and negatives dropped
      // A plain grid gives the same answer from the footing's own axis positions ...
      {Json{{"node_axes", {1, 3}}, {"x_index", 1}, {"y_index", 1}}, 1, two_x, "AS2/AS2"},
      // ... and axes drawn in mixed order (x=0, y=6, x=6, y=0) no longer give wrong or
      // clamped labels: the node of segments 0 and 1 is x 0, y 1.
      {Json{{"node_axes", {0, 1}}, {"x_index", 0}, {"y_index", 1}}, 1, two_x, "AS1/AS2"},
      {Json{{"node_axes", {2, 3}}, {"x_index", 1}, {"y_index", 0}}, 1, two_x, "AS2/AS1"},
      // Node axes count only when an index is missing.
      {Json{{"node_axes", {0, 2}}, {"x_index", 1}}, 1, two_x, "AS1/AS1"},
      {Json{{"x_index", 0}, {"y_index", nullptr}}, 4, two_x, "N04"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(grid_text(entry.row, entry.position, entry.x_axes), entry.expected) << entry.row.dump();
  }
}

// kept_sketch takes whatever was stored and returns a sketch with known keys and types. The
// helpers for content and counts are checked on its result and on the empty sketch.
TEST(FootingFormRules, KeptSketchAndItsCounts) {
  // The default axes 0 and 6 are present even here, so axes alone must not count as content.
  const Json empty = empty_sketch();
  EXPECT_EQ(empty["x_axes"], Json::array({0.0, 6.0}));
  EXPECT_EQ(empty["selected_footing_index"], -1);
  EXPECT_FALSE(sketch_has_content(empty));
  EXPECT_EQ(exportable_footing_count(empty), 0);

  // Each key carries a different kind of bad or loose input: rows of the wrong type, a whole
  // number and a text among the axes, an empty axis list, a text for a map and an unknown key.
  const Json kept = kept_sketch(Json{{"footings", {Json{{"mark", "F-01-1"}}, 5, "x"}},
                                     {"x_axes", {0, "3.5"}},
                                     {"y_axes", Json::array()},
                                     {"selected_footing_index", 0},
                                     {"template_props", "no map"},
                                     {"extra", 1}});
  EXPECT_EQ(kept["footings"].size(), 1u) << "rows that are not maps are dropped";
  EXPECT_EQ(kept["x_axes"], Json::array({0.0, 3.5}));
  // The comparison above treats 0 and 0.0 as equal, so the stored number type needs its own check.
  EXPECT_TRUE(kept["x_axes"][0].is_number_float());
  // An empty axis list is replaced by the default pair instead of being kept empty.
  EXPECT_EQ(kept["y_axes"], Json::array({0.0, 6.0}));
  EXPECT_EQ(kept["selected_footing_index"], 0) << "0 selects the first footing";
  EXPECT_EQ(kept["template_props"], Json::object());
  EXPECT_FALSE(kept.contains("extra"));
  // This sketch was given no summary, so the count comes from its one remaining row.
  EXPECT_EQ(exportable_footing_count(kept), 1);
  // Null, empty and non-numeric selections must all become -1. Reading them as 0 would select the
  // first footing.
  for (const Json& selected : {Json(), Json(""), Json("satu")}) {
    EXPECT_EQ(kept_sketch(Json{{"selected_footing_index", selected}})["selected_footing_index"], -1);
  }
  // Having a summary is enough to count as content, even one that reports zero footings.
  EXPECT_TRUE(sketch_has_content(kept_sketch(Json{{"summary", {{"footing_count", 0}}}})));
  // The summary's count wins over the rows: 4 is returned although the list is empty.
  EXPECT_EQ(exportable_footing_count(Json{{"summary", {{"footing_count", 4}}}, {"footings", Json::array()}}), 4);
}

TEST(FootingFormRules, OnePayloadPerSketchedFootingWithFallbacks) {
  Json sketch = kept_sketch(Json{{"x_axes", {0.0, 6.0}}, {"footings", Json::array()}});
  // The x and y bars differ on both faces (12 at 125 against 13 at 150 on top), so a swap of
  // directions or faces would show. The base_mark key goes in but is not part of the expected
  // payload.
  const Json full{{"mark", "F-01-1"},      {"footFloor", "Lantai 1"}, {"footConcrete", "K300"},
                  {"footLength", 2.0},     {"footWidth", 1.8},        {"footThick", 0.4},
                  {"footB0Thick", 0.07},   {"foot_d_atas_x", 12},     {"foot_s_atas_x", 125},
                  {"foot_d_atas_y", 13},   {"foot_s_atas_y", 150},    {"foot_d_bawah_x", 19},
                  {"foot_s_bawah_x", 100}, {"foot_d_bawah_y", 16},    {"foot_s_bawah_y", 175},
                  {"footFormType", "Batako"}, {"footB0Type", "plastik_cor"}, {"node_axes", {1, 3}},
                  {"x_index", 1},          {"y_index", 1},            {"base_mark", "F-01"}};
  // Empty texts, zeros and missing values fall to the fields, then to the fixed values.
  const Json bare{{"mark", ""}, {"footFloor", " "}, {"footLength", 0}, {"foot_d_atas_x", "tebal"}, {"x_index", "x"}};
  sketch["footings"] = Json::array({full, bare});
  Json manual = manual_defaults();
  // With the field empty as well, the second footing's floor goes through both steps: " " to "" to
  // the fixed "-".
  manual["footFloor"] = "";
  const std::vector<Json> payloads = sketched_payloads(sketch, manual);
  ASSERT_EQ(payloads.size(), 2u);
  // Each payload stands for one footing, so footQty is 1, while footSketchFootingCount holds the 2
  // rows of the whole sketch.
  const Json expected_full{{"footMark", "F-01-1"},    {"footFloor", "Lantai 1"}, {"footGrid", "AS2/AS2"},
                           {"footQty", 1},            {"footConcrete", "K300"},  {"footLength", 2.0},
                           {"footWidth", 1.8},        {"footThick", 0.4},        {"foot_d_atas_x", 12},
                           {"foot_d_atas_y", 13},     {"foot_d_bawah_x", 19},    {"foot_d_bawah_y", 16},
                           {"foot_s_atas_x", 125},    {"foot_s_atas_y", 150},    {"foot_s_bawah_x", 100},
                           {"foot_s_bawah_y", 175},   {"footB0Thick", 0.07},     {"footFormType", "Batako"},
                           {"footB0Type", "plastik_cor"}, {"footGeometrySource", "interactive_sketch"},
                           {"footNodeXIndex", 1},     {"footNodeYIndex", 1},     {"footSketchFootingCount", 2}};
  EXPECT_EQ(payloads[0], expected_full);
  // The dump also tells 1 from 1.0, which the comparison above treats as equal.
  EXPECT_EQ(payloads[0].dump(), expected_full.dump()) << "keys in the payload's order";
  const Json& second = payloads[1];
  // An empty mark is replaced by one built from the row's place in the list, here the second.
  EXPECT_EQ(second["footMark"], "F-02");
  EXPECT_EQ(second["footFloor"], "-");
  // The text "x" is no index and there are no node axes, so the label uses the position.
  EXPECT_EQ(second["footGrid"], "N02");
  // A length of 0 counts as missing, so the field's 2.5 is taken.
  EXPECT_EQ(second["footLength"], 2.5);
  EXPECT_EQ(second["foot_d_atas_x"], 16) << "a diameter that is no number reads as 16";
  EXPECT_EQ(second["foot_d_bawah_x"], 16);
  EXPECT_EQ(second["foot_s_bawah_y"], 150);
  EXPECT_EQ(second["footFormType"], "batako");
  // The same unreadable x_index that the grid text ignored is written to the payload as 0.
  EXPECT_EQ(second["footNodeXIndex"], 0);
  EXPECT_TRUE(sketched_payloads(empty_sketch(), manual).empty());
}

TEST(FootingFormRules, ChecksInRowOrder) {
  // Builds only the four keys that the checks read, in metres.
  const auto pad = [](double length, double width, double thick, double b0) {
    return Json{{"footLength", length}, {"footWidth", width}, {"footThick", thick}, {"footB0Thick", b0}};
  };
  // A B0 layer just under the footing's thickness still passes, 0.299 against 0.3.
  EXPECT_FALSE(sketched_problem({pad(2, 2, 0.3, 0.05), pad(1.5, 1.5, 0.3, 0.299)}));
  EXPECT_EQ(sketched_problem({pad(2, 2, 0.3, 0.05), pad(2, 0, 0.3, 0.05)}),
            "Dimensi footing sketch harus lebih besar dari 0.");
  // A B0 of 0.05 is also thicker than 0, so this shows that the thickness check comes before the
  // B0 check.
  EXPECT_EQ(sketched_problem({pad(2, 2, 0, 0.05)}), "Tebal footing sketch harus > 0.");
  // Equal thickness already fails. The second row has a zero length, yet the first row's message
  // is returned: rows are finished one at a time, not one check across all rows.
  EXPECT_EQ(sketched_problem({pad(2, 2, 0.3, 0.3), pad(0, 2, 0.3, 0.05)}),
            "Tebal B0 footing harus lebih kecil dari tebal footing.");
  // The manual checks take millimetres, unlike the sketched ones.
  EXPECT_FALSE(manual_problem(2500, 2500, 300, 299));
  EXPECT_EQ(manual_problem(0, 2500, 300, 50), "Panjang footing harus > 0!");
  EXPECT_EQ(manual_problem(2500, -1, 300, 50), "Lebar footing harus > 0!");
  EXPECT_EQ(manual_problem(2500, 2500, 0, 50), "Tebal footing harus > 0!");
  EXPECT_EQ(manual_problem(2500, 2500, 300, 300), "Tebal B0 footing harus lebih kecil dari tebal footing.");
}

TEST(FootingFormRules, SummaryAndStripTexts) {
  Json sketch = empty_sketch();
  // The span is the axes' own (6 m by 12.0625 m), not the drawing's box with its margins.
  sketch["x_axes"] = Json::array({0.0, 6.0});
  // 12.0625 m is 12062.5 mm, and the text below expects 12062, so the half is not rounded up.
  sketch["y_axes"] = Json::array({0.0, 6.0, 12.0625});
  // The bounding sizes differ from the axis spans on purpose: 8300 or 14362 in the text would mean
  // the wrong source was used.
  sketch["summary"] = Json{{"x_axis_count", 2},          {"y_axis_count", 3},           {"node_count", 6},
                           {"footing_count", 1},         {"gross_footing_area_m2", 4.0}, {"bounding_length_m", 8.3},
                           {"bounding_width_m", 14.3625}};
  EXPECT_FALSE(grid_summary_text(sketch)) << "a summary without footings";
  sketch["footings"] = Json::array({Json{{"mark", "F-01-1"}}});
  EXPECT_EQ(grid_summary_text(sketch),
            "Grid footing: As X 2 | As Y 3 | Node: 6 | Footing: 1\n"
            "Bentang: 6000 x 12062 mm | Area total footing: 4.00 m2");
  EXPECT_EQ(manual_summary_text(2000, 2000, 300), "Manual footing: 2000 x 2000 x 300 mm");

  const auto pad = [](const char* mark, const char* floor, double size) {
    return Json{{"footMark", mark}, {"footFloor", floor}, {"footLength", size}, {"footWidth", size},
                {"footThick", 0.3}};
  };
  // Marks show the first and last, differing floors become "Mixed", and sizes show smallest to
  // largest. The summary passed in reports 1 footing, but the strip must count the 3 payloads.
  const StripTexts mixed = sketched_strip_texts(
      {pad("F-01-1", "Lantai 1", 2.0), pad("F-01-2", "Lantai 2", 1.5), pad("F-02-3", "Lantai 1", 2.0)},
      sketch["summary"]);
  EXPECT_EQ(mixed.mark, "F-01-1..F-02-3");
  EXPECT_EQ(mixed.floor, "Mixed");
  EXPECT_EQ(mixed.grid, "AsX 2 / AsY 3");
  EXPECT_EQ(mixed.footings, "3");
  // With several payloads the range form is used for each size, even where both ends are equal as
  // in 0.30-0.30.
  EXPECT_EQ(mixed.size, "1.50-2.00 x 1.50-2.00 x 0.30-0.30");
  const StripTexts one = sketched_strip_texts({pad("F-01-1", "Lantai 1", 2.0)}, Json::object());
  EXPECT_EQ(one.mark, "F-01-1");
  EXPECT_EQ(one.floor, "Lantai 1");
  EXPECT_EQ(one.grid, "-") << "a sketch without summary";
  EXPECT_EQ(one.size, "2.00 x 2.00 x 0.30");
  EXPECT_EQ(sketched_strip_texts({pad(" ", "", 2.0)}, Json::object()).floor, "-");

  Json manual = manual_defaults();
  manual["footMark"] = "F-01";
  // A quantity of 0 must still show as "1" in the strip.
  manual["footQty"] = 0;
  const StripTexts by_hand = manual_strip_texts(manual);
  EXPECT_EQ(by_hand.mark, "F-01");
  EXPECT_EQ(by_hand.floor, "-");
  EXPECT_EQ(by_hand.grid, "-");
  EXPECT_EQ(by_hand.footings, "1");
  // Manual sizes are shown in whole millimetres, sketched ones in metres with two decimals.
  EXPECT_EQ(by_hand.size, "2500 x 2500 x 300");
}

TEST(FootingFormRules, NoteGroupsByBaseMark) {
  // The text is trimmed and the part after the last dash is cut off. A mark without a dash stays
  // whole, and one that starts with its only dash leaves nothing.
  EXPECT_EQ(base_mark(" F-01-2 "), "F-01");
  EXPECT_EQ(base_mark("PC1"), "PC1");
  EXPECT_EQ(base_mark("-3"), "");
  const auto marked = [](const char* mark) { return Json{{"footMark", mark}}; };
  // Groups come back sorted by base mark although F-02 is given first, and rows inside a group
  // keep their input order. "-1" has an empty base mark and gets no group, hence two groups from
  // four rows.
  const auto groups = group_by_base_mark({marked("F-02-1"), marked("F-01-1"), marked("-1"), marked("F-01-2")});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, "F-01");
  ASSERT_EQ(groups[0].second.size(), 2u);
  EXPECT_EQ(groups[0].second[1]["footMark"], "F-01-2");
  EXPECT_EQ(groups[1].first, "F-02");
}

}  // namespace
}  // namespace kalvoro::ui::footing_form
