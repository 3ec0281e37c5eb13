/*
 * Checks how wall and retaining-wall sketches become form data: the normalised slot, the items
 * built from its rows, the values loaded back into the fields, the template props, the item checks
 * and the summary text. The tests pass small JSON rows through the rule functions and compare the
 * results, so no widget is created. Items are built from a normalised slot together with the
 * form's fields, while the segment loaders read a bare row on its own. That difference shows most
 * on zero and missing values, which the two paths can answer differently for the same row.
 */
#include <gtest/gtest.h>

#include "ui/forms/wall_form_rules.h"

namespace kalvoro::ui::wall_form {
namespace {

// A segment lying on the x axis, with length_m worked out as x1 - x0, so row(1, 2.5) is 1.5 long.
// The extra keys are written last: one that matches a base key replaces its value, and a new one
// is appended. The byte comparisons further down depend on that order.
Json row(double x0, double x1, Json extra = Json::object()) {
  Json r{{"start_x", x0}, {"start_y", 0.0}, {"end_x", x1}, {"end_y", 0.0}, {"length_m", x1 - x0}};
  for (const auto& [key, value] : extra.items()) r[key] = value;
  return r;
}

// A wall slot with its first row selected. The summary's count follows the rows, but its mark
// stays W-01 whatever the rows carry, which is why the byte test expects W-01 in the summary
// beside a row marked W-02-1.
Json wall_slot(Json rows) {
  return _normalize_wall_sketch_payload(Json{{"wall_type", "wall"}, {"segments", rows}, {"selected_segment_index", 0},
                                             {"summary", {{"segment_count", rows.size()}, {"mark", "W-01"}}}});
}

// A filled-in wall form of 20 keys, with the mark, the floor and both host marks left blank. The
// blanks let the defaults W-01 and GF show, and the thickness of 0.15 differs from the segment
// loader's own 0.2, so a result tells which source it came from.
const Json kWallFields{{"wallMark", ""},        {"wallFloor", ""},        {"wallGrid", "-"},          {"wallQty", 1},
                       {"wallConcrete", "K250"}, {"wallLength", 5.0},    {"wallHeight", 3.0},        {"wallThick", 0.15},
                       {"wallEmbedDepth", 0.0}, {"wall_d_vert_l1", 10},  {"wall_s_vert_l1", 200},    {"wall_d_hor_l1", 10},
                       {"wall_s_hor_l1", 200},  {"wallLayer2Enabled", false}, {"wall_d_vert_l2", 10}, {"wall_s_vert_l2", 200},
                       {"wall_d_hor_l2", 10},   {"wall_s_hor_l2", 200},  {"wallBaseHostMark", ""},   {"wallTopHostMark", ""}};

TEST(WallFormRules, SlotsKeepSixKeysAndTheirIndex) {
  // The type is trimmed and lowercased, and an empty slot still has all six keys, with -1 and null
  // standing for nothing selected.
  const Json empty = _empty_wall_sketch_payload(" RetWall ");
  EXPECT_EQ(empty, (Json{{"wall_type", "retwall"}, {"segments", Json::array()}, {"selected_segment_index", -1},
                         {"selected_node_key", nullptr}, {"template_props", Json::object()}, {"summary", Json::object()}}));
  // No wall_type is given, so it becomes wall. The 7 and the "x" are not row objects and drop out
  // of the segments, and extra is not a slot key and goes too. Index 0 still points at the row
  // that remains.
  const Json slot = _normalize_wall_sketch_payload(
      Json{{"segments", Json::array({row(0, 1), 7, "x"})}, {"selected_segment_index", 0}, {"extra", 1}});
  EXPECT_EQ(slot.size(), 6u);
  EXPECT_EQ(slot["wall_type"], "wall");
  EXPECT_EQ(slot["segments"].size(), 1u);
  EXPECT_EQ(slot["selected_segment_index"], 0);
  // A payload without a type takes the one passed beside it, where the normaliser above settled on
  // wall.
  EXPECT_EQ(_wall_sketch_storage_payload(Json{{"segments", Json::array()}}, "retwall")["wall_type"], "retwall");
}

TEST(WallFormRules, OneWallItemPerSegment) {
  // The rows share a base mark but differ in what they bring: the first leaves the remaining
  // values to the form, the second gives zeros, and the third has values of its own, two of them
  // already under the form's key names.
  const Json slot = wall_slot(Json::array({row(0, 1, {{"base_mark", "W-01"}, {"mark", "W-01-1"}}),
                                           row(1, 2.5, {{"base_mark", "W-01"}, {"mark", "W-01-2"}, {"thick_m", 0}, {"qty", 0}}),
                                           row(2.5, 3, {{"base_mark", "W-01"}, {"mark", "W-01-3"}, {"wall_d_vert_l1", 12},
                                                        {"floor", "LT2"}, {"wallEmbedDepth", 0.3}})}));
  const Json items = _build_wall_items_from_sketch(slot, kWallFields);
  // Stops the test on a wrong count, because the loop below indexes three items.
  ASSERT_EQ(items.size(), 3u);
  const char* marks[] = {"W-01-1", "W-01-2", "W-01-3"};
  // Lengths come from the rows and not from the form's 5.0: 2.5 - 1 gives 1.5 and 3 - 2.5 gives
  // 0.5.
  const double lengths[] = {1.0, 1.5, 0.5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i]["wallMark"], marks[i]);
    EXPECT_EQ(items[i]["wallBaseMark"], "W-01");
    EXPECT_DOUBLE_EQ(items[i]["wallLength"].get<double>(), lengths[i]);
    // An item carries the whole slot, not just its own row, so the full sketch can be restored
    // from a single item.
    EXPECT_EQ(items[i]["wallSketchPayload"], _wall_sketch_storage_payload(slot, "wall"));
    // The 20 form fields plus wallBaseMark and wallSketchPayload; a key added to kWallFields
    // raises this number.
    EXPECT_EQ(items[i].size(), 22u);
    // Plain walls go without the type tag that retaining-wall items carry.
    EXPECT_FALSE(items[i].contains("__element_type__"));
  }
  // Neither the row nor the form names a floor here, so the default steps in.
  EXPECT_EQ(items[0]["wallFloor"], "GF");
  EXPECT_EQ(items[0]["wallGrid"], "-");
  EXPECT_DOUBLE_EQ(items[1]["wallThick"].get<double>(), 0.15);  // 0 takes the field's
  // A quantity of 0 also counts as not given, so the form's 1 stands.
  EXPECT_EQ(items[1]["wallQty"], 1);
  // A value set in the row beats the form's, here 12 over 10.
  EXPECT_EQ(items[2]["wall_d_vert_l1"], 12);
  EXPECT_EQ(items[2]["wallFloor"], "LT2");
  EXPECT_DOUBLE_EQ(items[2]["wallEmbedDepth"].get<double>(), 0.3);
  EXPECT_TRUE(_build_wall_items_from_sketch(_empty_wall_sketch_payload("wall"), kWallFields).empty());
}

TEST(WallFormRules, RetainingWallItemsCarryBothKeySets) {
  // Just four fields are filled in, so the other values of the item have to come from the row or
  // from defaults.
  const Json fields{{"retConcrete", "K250"}, {"retB0Thick", 0.1}, {"ret_h_d_bg_atas", 10}, {"ret_h_s_bg_atas", 200}};
  const Json slot = _normalize_wall_sketch_payload(
      Json{{"wall_type", "retwall"},
           {"segments", Json::array({row(0, 2, {{"base_mark", "RW-01"}, {"mark", "RW-01-1"}, {"ret_h_d_bg_atas", 13},
                                                {"ret_h_s_bg_atas", 250}, {"stem_thick_m", 0.35}, {"base_width_m", 1.8},
                                                {"b0_thick_m", 0}, {"retFormType", "batako"}})})}});
  const Json item = _build_retwall_items_from_sketch(slot, fields)[0];
  EXPECT_EQ(item["__element_type__"], "retwall");
  // The count includes values stored under two names: the stem's 0.35 is in retStemThick, retThick
  // and retHeelThick, and the base width of 1.8 is in retBaseWidth and retHeelLen. Dropping one of
  // the names changes this number.
  EXPECT_EQ(item.size(), 37u);
  // The row sets the atas pair alone. The bawah pair has no value of its own and copies it, so 13
  // and 250 appear twice.
  EXPECT_EQ(item["ret_h_d_bg_bawah"], 13);
  EXPECT_EQ(item["ret_h_s_bg_bawah"], 250);
  EXPECT_DOUBLE_EQ(item["retThick"].get<double>(), 0.35);
  EXPECT_DOUBLE_EQ(item["retHeelThick"].get<double>(), 0.35);
  EXPECT_DOUBLE_EQ(item["retHeelLen"].get<double>(), 1.8);
  // A 0 in the row wins over the form's 0.1 here, unlike wallThick, where 0 means not given.
  EXPECT_DOUBLE_EQ(item["retB0Thick"].get<double>(), 0.0);  // no working floor stays none
  EXPECT_DOUBLE_EQ(item["retHeelB0Thick"].get<double>(), 0.0);
  EXPECT_EQ(item["retHeelFormType"], "batako");
  EXPECT_EQ(item["retFloor"], "Basement");
  EXPECT_EQ(item["retConcrete"], "K250");
  EXPECT_EQ(item["retwallSketchPayload"]["wall_type"], "retwall");
}

TEST(WallFormRules, SegmentLoadValues) {
  // The loader sees the row and not the form, so a thickness of 0 becomes its own default of 0.2
  // and not the 0.15 of kWallFields.
  const Json wall = _wall_segment_field_values(row(0, 0.3, {{"thick_m", 0}, {"wall_d_vert_l1", 12}, {"wall_s_hor_l1", 20}}));
  EXPECT_EQ(wall["wallMark"], "W-01");
  EXPECT_DOUBLE_EQ(wall["wallLength"].get<double>(), 0.3);  // the field then holds it to 500 mm
  EXPECT_DOUBLE_EQ(wall["wallThick"].get<double>(), 0.2);
  EXPECT_EQ(wall["wall_d_vert_l1"], 12);
  // A spacing of 20 is raised to 50 on its way to the field.
  EXPECT_EQ(wall["wall_s_hor_l1"], 50);
  EXPECT_EQ(wall["wallLayer2Enabled"], false);
  const Json ret = _retwall_segment_field_values(row(0, 1, {{"b0_thick_m", 0}, {"retLayer2Enabled", true}}));
  // The field gets 0.1 for a row thickness of 0, although the item builder keeps the 0.
  EXPECT_DOUBLE_EQ(ret["retB0Thick"].get<double>(), 0.1);
  EXPECT_EQ(ret["retConcrete"], "K300");
  EXPECT_EQ(ret["ret_d_hor_l2"], 10);
  EXPECT_EQ(ret["retLayer2Enabled"], true);
  EXPECT_TRUE(_selected_wall_sketch_row(_empty_wall_sketch_payload("wall")).is_null());
  Json slot = wall_slot(Json::array({row(0, 1, {{"mark", "a"}}), row(1, 2, {{"mark", "b"}})}));
  // Set after normalising, so the number reaches the lookup unchanged. 7 lies past the two rows,
  // and the lookup then falls back to the first.
  slot["selected_segment_index"] = 7;
  EXPECT_EQ(_selected_wall_sketch_row(slot)["mark"], "a");
  slot["selected_segment_index"] = 1;
  EXPECT_EQ(_selected_wall_sketch_row(slot)["mark"], "b");
}

TEST(WallFormRules, TemplatePropsFromTheFields) {
  const Json wall = _compose_wall_sketch_template_props("wall", kWallFields);
  // The form's mark is blank, so the default is used.
  EXPECT_EQ(wall["base_mark"], "W-01");
  EXPECT_EQ(wall["floor"], "GF");
  EXPECT_EQ(wall["grid"], "-");
  EXPECT_DOUBLE_EQ(wall["thick_m"].get<double>(), 0.15);
  EXPECT_DOUBLE_EQ(wall["wallEmbedDepth"].get<double>(), 0.0);
  // The mark is trimmed, the missing floor takes its default, and the atas pair is again copied to
  // the bawah pair.
  const Json ret = _compose_wall_sketch_template_props(
      "retwall", Json{{"retMark", " RW-07 "}, {"retB0Thick", 0.1}, {"ret_h_d_bg_atas", 13}, {"ret_h_s_bg_atas", 175}});
  EXPECT_EQ(ret["base_mark"], "RW-07");
  EXPECT_EQ(ret["floor"], "Basement");
  EXPECT_EQ(ret["ret_h_d_bg_bawah"], 13);
  EXPECT_EQ(ret["ret_h_s_bg_bawah"], 175);
}

// What the form writes from a sketch's rows, as it wrote it before the row keys came from
// the tables: the same keys, in the same places, with the same values.
TEST(WallFormRules, RowsAreReadIntoTheSameBytes) {
  // The row mixes the cases: wall_d_hor_l2 overrides the form with 13, wall_d_vert_l1 is absent
  // and ends as 10, and wall_s_vert_l1 is 0 and ends as 200. The item is marked W-02-1, while the
  // loaded field shows the base mark W-02.
  const Json wall_row = row(0, 1.5, {{"base_mark", "W-02"}, {"mark", "W-02-1"}, {"floor", "LT3"}, {"grid", "A"},
                                     {"qty", 2}, {"concrete", "K300"}, {"height_m", 3.5}, {"thick_m", 0.25},
                                     {"wallEmbedDepth", 0.4}, {"wallLayer2Enabled", true}, {"wall_d_hor_l2", 13},
                                     {"wall_s_vert_l1", 0}});
  // There is no mark, so the base mark RW-03 names the item. The text "yes" has to read as true,
  // and ret_s_hor_l1 of 30 stays 30 in the item but loads as 50 into the field.
  const Json ret_row = row(0, 2, {{"base_mark", "RW-03"}, {"qty", 0}, {"height_m", 2.5}, {"base_width_m", 1.6},
                                  {"stem_thick_m", 0.25}, {"b0_thick_m", 0}, {"retFormType", "batako"},
                                  {"retB0Type", "lean"}, {"retLayer2Enabled", "yes"}, {"ret_h_d_ut_bawah", 16},
                                  {"ret_h_s_bg_bawah", 225}, {"ret_s_hor_l1", 30}});
  // The order of these keys matters: the item begins with the same five in the same order, with
  // the row's values written over them in place, and the remaining keys follow.
  const Json ret_fields{{"retConcrete", "K250"}, {"retB0Thick", 0.1}, {"retFormType", "plywood"},
                        {"ret_h_d_bg_atas", 10}, {"ret_h_s_bg_atas", 200}};
  // No selected index is given, which is why the expected payload holds -1.
  const Json ret_slot =
      _normalize_wall_sketch_payload(Json{{"wall_type", "retwall"}, {"segments", Json::array({ret_row})}});
  struct Case {
    const char* written_by;
    Json written;
    const char* expected;
  };
  // The expected texts are exact dumps, so key order counts and so does the kind of number: the
  // payload keeps b0_thick_m as the row's 0, while retB0Thick in the same item is written 0.0.
  const Case cases[] = {
      {"wall items", _build_wall_items_from_sketch(wall_slot(Json::array({wall_row})), kWallFields)[0],
       R"({"wallMark":"W-02-1","wallFloor":"LT3","wallGrid":"A","wallQty":2,"wallConcrete":"K300",)"
       R"("wallLength":1.5,"wallHeight":3.5,"wallThick":0.25,"wallEmbedDepth":0.4,"wall_d_vert_l1":10,)"
       R"("wall_s_vert_l1":200,"wall_d_hor_l1":10,"wall_s_hor_l1":200,"wallLayer2Enabled":true,)"
       R"("wall_d_vert_l2":10,"wall_s_vert_l2":200,"wall_d_hor_l2":13,"wall_s_hor_l2":200,)"
       R"("wallBaseHostMark":"","wallTopHostMark":"","wallBaseMark":"W-02",)"
       R"("wallSketchPayload":{"wall_type":"wall","segments":[{"start_x":0.0,"start_y":0.0,"end_x":1.5,)"
       R"("end_y":0.0,"length_m":1.5,"base_mark":"W-02","mark":"W-02-1","floor":"LT3","grid":"A","qty":2,)"
       R"("concrete":"K300","height_m":3.5,"thick_m":0.25,"wallEmbedDepth":0.4,"wallLayer2Enabled":true,)"
       R"("wall_d_hor_l2":13,"wall_s_vert_l1":0}],"selected_segment_index":0,"selected_node_key":null,)"
       R"("template_props":{},"summary":{"segment_count":1,"mark":"W-01"}}})"},
      {"retaining-wall items", _build_retwall_items_from_sketch(ret_slot, ret_fields)[0],
       R"({"retConcrete":"K250","retB0Thick":0.0,"retFormType":"batako","ret_h_d_bg_atas":10,)"
       R"("ret_h_s_bg_atas":200,"retMark":"RW-03","retFloor":"Basement","retGrid":"-","retQty":1,)"
       R"("retLength":2.0,"retHeight":2.5,"retBaseWidth":1.6,"retStemThick":0.25,"ret_d_vert_l1":13,)"
       R"("ret_s_vert_l1":150,"ret_d_hor_l1":13,"ret_s_hor_l1":30,"retLayer2Enabled":true,)"
       R"("ret_d_vert_l2":13,"ret_s_vert_l2":150,"ret_d_hor_l2":10,"ret_s_hor_l2":200,"ret_h_d_ut_atas":16,)"
       R"("ret_h_s_ut_atas":150,"ret_h_d_ut_bawah":16,"ret_h_s_ut_bawah":150,"retB0Type":"lean",)"
       R"("retThick":0.25,"retHeelLen":1.6,"retHeelThick":0.25,"retHeelB0Thick":0.0,)"
       R"("retHeelFormType":"batako","ret_h_d_bg_bawah":10,"ret_h_s_bg_bawah":225,"retBaseMark":"RW-03",)"
       R"("retwallSketchPayload":{"wall_type":"retwall","segments":[{"start_x":0.0,"start_y":0.0,)"
       R"("end_x":2.0,"end_y":0.0,"length_m":2.0,"base_mark":"RW-03","qty":0,"height_m":2.5,)"
       R"("base_width_m":1.6,"stem_thick_m":0.25,"b0_thick_m":0,"retFormType":"batako","retB0Type":"lean",)"
       R"("retLayer2Enabled":"yes","ret_h_d_ut_bawah":16,"ret_h_s_bg_bawah":225,"ret_s_hor_l1":30}],)"
       R"("selected_segment_index":-1,"selected_node_key":null,"template_props":{},"summary":{}},)"
       R"("__element_type__":"retwall"})"},
      {"wall field values", _wall_segment_field_values(wall_row),
       R"({"wallMark":"W-02","wallFloor":"LT3","wallQty":2,"wallConcrete":"K300","wallLength":1.5,)"
       R"("wallHeight":3.5,"wallThick":0.25,"wall_d_vert_l1":10,"wall_s_vert_l1":200,"wall_d_hor_l1":10,)"
       R"("wall_s_hor_l1":200,"wall_d_vert_l2":10,"wall_s_vert_l2":200,"wall_d_hor_l2":13,)"
       R"("wall_s_hor_l2":200,"wallLayer2Enabled":true})"},
      {"retaining-wall field values", _retwall_segment_field_values(ret_row),
       R"({"retMark":"RW-03","retFloor":"Basement","retQty":1,"retConcrete":"K300","retLength":2.0,)"
       R"("retHeight":2.5,"retBaseWidth":1.6,"retStemThick":0.25,"retB0Thick":0.1,"retFormType":"batako",)"
       R"("retB0Type":"lean","ret_d_vert_l1":13,"ret_s_vert_l1":150,"ret_d_hor_l1":13,"ret_s_hor_l1":50,)"
       R"("ret_d_vert_l2":13,"ret_s_vert_l2":150,"ret_d_hor_l2":10,"ret_s_hor_l2":200,"ret_h_d_ut_atas":16,)"
       R"("ret_h_s_ut_atas":150,"ret_h_d_ut_bawah":16,"ret_h_s_ut_bawah":150,"ret_h_d_bg_atas":10,)"
       R"("ret_h_s_bg_atas":200,"retLayer2Enabled":true})"},
      {"wall template props", _compose_wall_sketch_template_props("wall", kWallFields),
       R"({"base_mark":"W-01","floor":"GF","qty":1,"concrete":"K250","grid":"-","height_m":3.0,)"
       R"("thick_m":0.15,"wallEmbedDepth":0.0,"wallLayer2Enabled":false,"wall_d_vert_l1":10,)"
       R"("wall_s_vert_l1":200,"wall_d_hor_l1":10,"wall_s_hor_l1":200,"wall_d_vert_l2":10,)"
       R"("wall_s_vert_l2":200,"wall_d_hor_l2":10,"wall_s_hor_l2":200})"},
      {"retaining-wall template props", _compose_wall_sketch_template_props("retwall", ret_fields),
       R"({"base_mark":"RW-01","floor":"Basement","qty":1,"concrete":"K250","grid":"-","height_m":0.0,)"
       R"("base_width_m":0.0,"stem_thick_m":0.0,"b0_thick_m":0.1,"retFormType":"plywood",)"
       R"("retB0Type":"screed_b0","retLayer2Enabled":false,"ret_d_vert_l1":13,"ret_s_vert_l1":150,)"
       R"("ret_d_hor_l1":13,"ret_s_hor_l1":200,"ret_d_vert_l2":13,"ret_s_vert_l2":150,"ret_d_hor_l2":10,)"
       R"("ret_s_hor_l2":200,"ret_h_d_ut_atas":16,"ret_h_s_ut_atas":150,"ret_h_d_ut_bawah":13,)"
       R"("ret_h_s_ut_bawah":150,"ret_h_d_bg_atas":10,"ret_h_s_bg_atas":200,"ret_h_d_bg_bawah":10,)"
       R"("ret_h_s_bg_bawah":200})"},
  };
  // Comparing text and not Json values is what makes a moved key or an integer turned into a
  // double fail.
  for (const Case& c : cases) EXPECT_EQ(c.written.dump(), c.expected) << c.written_by;
}

TEST(WallFormRules, ItemChecks) {
  struct Case {
    Json changes;
    const char* problem;  // nullptr: passes
  };
  // The order of the checks shows as well: a height of 0 is also below the thickness of 0.15, yet
  // the height message has to win. A thickness equal to the height is refused. With layer 1 spaced
  // at 200, a layer-2 spacing of 400 passes and 425 does not, and 425 passes again once layer 2 is
  // off.
  const Case wall_cases[] = {
      {Json::object(), nullptr},
      {{{"wallLength", 0.0}}, "Panjang dinding harus > 0!"},
      {{{"wallHeight", 0.0}}, "Tinggi dinding harus > 0!"},
      {{{"wallThick", 0.0}}, "Tebal dinding harus > 0!"},
      {{{"wallThick", 0.5}, {"wallHeight", 0.5}}, "Tebal dinding harus lebih kecil dari tinggi dinding."},
      {{{"wallLayer2Enabled", true}, {"wall_s_vert_l2", 400}}, nullptr},
      {{{"wallLayer2Enabled", true}, {"wall_s_vert_l2", 425}}, "Spacing layer-2 vertikal terlalu jarang dibanding layer-1."},
      {{{"wallLayer2Enabled", false}, {"wall_s_vert_l2", 425}}, nullptr},
  };
  for (const Case& c : wall_cases) {
    // A new copy per case keeps one case's changes from reaching the next.
    Json item = kWallFields;
    item.update(c.changes);
    const auto problem = _wall_item_problem(item);
    // An empty text stands for a pass on both sides, so a missing problem and a nullptr compare
    // equal.
    EXPECT_EQ(problem.value_or(""), c.problem ? c.problem : "") << c.changes.dump();
  }
  // Passes as it stands, so a refusal below comes from the changes of its case.
  const Json ret_base{{"retLength", 5.0}, {"retHeight", 3.0}, {"retBaseWidth", 2.0}, {"retStemThick", 0.3}, {"retB0Thick", 0.1}};
  // Both comparisons with the stem are strict: a base of 0.5 on a stem of 0.5 is refused and 0.51
  // passes, and a B0 of 0.3 needs a stem above 0.3, such as 0.31.
  const Case ret_cases[] = {
      {Json::object(), nullptr},
      {{{"retLength", 0.0}}, "Panjang retaining wall harus > 0!"},
      {{{"retHeight", 0.0}}, "Tinggi retaining wall harus > 0!"},
      {{{"retBaseWidth", 0.5}, {"retStemThick", 0.5}}, "Lebar base harus lebih besar dari tebal stem."},
      {{{"retBaseWidth", 0.51}, {"retStemThick", 0.5}}, nullptr},
      {{{"retB0Thick", 0.3}, {"retStemThick", 0.3}}, "Tebal B0 harus lebih kecil dari tebal stem."},
      {{{"retB0Thick", 0.3}, {"retStemThick", 0.31}}, nullptr},
  };
  for (const Case& c : ret_cases) {
    Json item = ret_base;
    item.update(c.changes);
    EXPECT_EQ(_retwall_item_problem(item).value_or(""), c.problem ? c.problem : "") << c.changes.dump();
  }
}

TEST(WallFormRules, SummaryTexts) {
  // The rows run 3 m along one line while the summary gives a 1 by 1 m extent, so the 1000 x 1000
  // in the text shows that it is read from the summary and not measured again. The mark is trimmed
  // on the way.
  const Json slot = _normalize_wall_sketch_payload(
      Json{{"wall_type", "wall"},
           {"segments", Json::array({row(0, 1), row(1, 2), row(2, 3)})},
           {"summary", {{"wall_type", "wall"}, {"segment_count", 3}, {"total_length", 3.0},
                        {"bounding_length_m", 1.0}, {"bounding_width_m", 1.0}, {"mark", " W-01 "}}}});
  EXPECT_EQ(_wall_sketch_summary_text(slot), "Mark W-01 | Wall: 3 segmen | L total 3000 mm | Bentang 1000 x 1000 mm");
  EXPECT_EQ(_wall_sketch_summary_text(_empty_wall_sketch_payload("wall")), "Sketch wall kosong.");
  EXPECT_EQ(_wall_sketch_summary_text(_empty_wall_sketch_payload("retwall")), "Sketch retwall kosong.");
  // With no mark and no extents those parts are left out, and the count of 1 comes from the rows.
  // The total is the summary's 0.0625 m and not the row's 1 m; its 62.5 mm is shown as 62, not 63.
  const Json bare = _normalize_wall_sketch_payload(
      Json{{"wall_type", "retwall"}, {"segments", Json::array({row(0, 1)})}, {"summary", {{"total_length", 0.0625}}}});
  EXPECT_EQ(_wall_sketch_summary_text(bare), "RetWall: 1 segmen | L total 62 mm");
}

}  // namespace
}  // namespace kalvoro::ui::wall_form
