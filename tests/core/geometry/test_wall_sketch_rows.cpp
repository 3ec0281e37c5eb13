/*
 * Exercises the row model behind a wall sketch, for plain walls and retaining walls: rows are
 * normalised against a template, numbered per base mark, extended or edited, and turned into panel
 * values and a payload. Normalising is the centre: most edits produce loosely filled rows that are
 * passed through it to get their length, direction, data and mark. The last test runs whole edits
 * that way and compares the written text exactly, so a change in key order or number form shows up
 * there even if the smaller tests still pass.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "core/geometry/wall_sketch_rows.h"

namespace kalvoro::geometry::wall_sketch {
namespace {

// Extra keys are written after the coordinates, so one with the same name replaces a coordinate
// and a new one is placed behind them. The exact-text test relies on that order.
Json line(double sx, double sy, double ex, double ey, Json extra = Json::object()) {
  Json row{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}};
  for (const auto& [key, value] : extra.items()) row[key] = value;
  return row;
}

// Uses the type's own defaults as the template. Tests that need a changed template call the
// normaliser directly.
Json normalized(const Json& rows, const std::string& type = "wall") {
  return _normalize_wall_segments(rows, _default_wall_template_props(type), type);
}

TEST(WallSketchRows, TypesAndTemplateDefaults) {
  struct Case {
    Json value;
    const char* type;
  };
  // Only "retwall", after trimming and lowercasing, selects the retaining wall; blank, null and
  // partial names such as "ret" all end as a plain wall.
  for (const Case& c : {Case{"retwall", "retwall"}, Case{" RetWall ", "retwall"}, Case{"wall", "wall"},
                        Case{"", "wall"}, Case{nullptr, "wall"}, Case{"ret", "wall"}}) {
    EXPECT_EQ(_normalize_wall_type(c.value), c.type) << c.value.dump();
  }
  const Json wall = _default_wall_template_props("wall");
  EXPECT_EQ(wall["base_mark"], "W-01");
  EXPECT_EQ(wall["concrete"], "K250");
  EXPECT_DOUBLE_EQ(wall["thick_m"].get<double>(), 0.2);
  EXPECT_EQ(wall["wall_s_hor_l2"], 200);
  // The two types have separate key sets, so a plain wall's template must not carry the retaining
  // wall's measurements.
  EXPECT_FALSE(wall.contains("base_width_m"));
  const Json ret = _default_wall_template_props("retwall");
  EXPECT_EQ(ret["base_mark"], "RW-01");
  EXPECT_EQ(ret["floor"], "Basement");
  EXPECT_EQ(ret["concrete"], "K300");
  EXPECT_EQ(ret["ret_d_hor_l2"], 10);
  EXPECT_EQ(ret["ret_h_d_ut_atas"], 16);
  EXPECT_EQ(ret["ret_h_s_bg_bawah"], 200);
  // The caller's keys, unknown ones too, lie over the defaults.
  const Json given = _initial_template_props("wall", Json{{"thick_m", 0.25}, {"custom", "x"}});
  EXPECT_DOUBLE_EQ(given["thick_m"].get<double>(), 0.25);
  EXPECT_EQ(given["custom"], "x");
  EXPECT_EQ(given["base_mark"], "W-01");
}

TEST(WallSketchRows, MarksCountPerBaseMarkInListOrder) {
  struct Case {
    std::vector<Json> bases;
    std::vector<std::string> marks;
  };
  // The count runs per base mark over the whole list, not per unbroken run, so W-01 goes on to 3
  // after a W-02 in between. In the last case the blank and the null base both take the template's
  // W-01 and share one counter.
  for (const Case& c : {Case{{"W-01", "W-02", "W-01"}, {"W-01-1", "W-02-1", "W-01-2"}},
                        Case{{"W-01", "W-01", "W-02", "W-01"}, {"W-01-1", "W-01-2", "W-02-1", "W-01-3"}},
                        Case{{" W-03 ", "", nullptr}, {"W-03-1", "W-01-1", "W-01-2"}}}) {
    Json rows = Json::array();
    for (const Json& base : c.bases) rows.push_back(Json{{"base_mark", base}});
    const Json out = _renumber_wall_marks(rows, _default_wall_template_props("wall"));
    ASSERT_EQ(out.size(), c.marks.size());
    for (size_t i = 0; i < c.marks.size(); ++i) EXPECT_EQ(out[i]["mark"], c.marks[i]) << i;
  }
  // A blank base falls back to W-01 and the number is at least 1, so 0 gives W-01-1.
  EXPECT_EQ(_compose_wall_mark("", 0), "W-01-1");
  EXPECT_EQ(_compose_wall_mark(" RW-02 ", 12), "RW-02-12");
}

TEST(WallSketchRows, ChainLaysRowsAndDropsZeroLengths) {
  // Rows with only a direction and a length are laid end to end from the origin: the first runs to
  // (2, 0), the zero-length one is dropped, and the next runs from (2, 0) to (2, 1.5). The row
  // with coordinates keeps its own place. Numbers are given after the drop, which makes the last
  // one W-01-3.
  const Json rows = Json::array({Json{{"direction", "right"}, {"length_m", 2.0}},
                                 Json{{"direction", "up"}, {"length_m", 0.0}},
                                 Json{{"direction", "up"}, {"length_m", 1.5}},
                                 line(5, 5, 6, 6)});
  const Json out = normalized(rows);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_DOUBLE_EQ(out[1]["start_x"].get<double>(), 2.0);
  EXPECT_DOUBLE_EQ(out[1]["end_y"].get<double>(), 1.5);
  EXPECT_EQ(out[1]["direction"], "up");
  EXPECT_EQ(out[2]["direction"], "diagonal");
  EXPECT_NEAR(out[2]["angle_deg"].get<double>(), 45.0, 1e-9);
  EXPECT_EQ(out[2]["mark"], "W-01-3");
}

TEST(WallSketchRows, NormaliserSettlesDataByRowTemplateFallback) {
  // The template's thickness and floor are set apart from the built-in defaults, so that the
  // checks can tell which of the two supplied a value.
  Json tpl = _default_wall_template_props("wall");
  tpl["thick_m"] = 0.25;
  tpl["floor"] = "LT2";
  // Zero and blank count as missing and go to the template, but a small positive value is only
  // raised to its minimum: height 0.01 becomes 0.1 and thickness 0.01 becomes 0.05, not the
  // template's 3.0 and 0.25.
  const Json wall = _normalize_wall_segments(
      Json::array({line(0, 0, 1, 0, {{"thick_m", 0}, {"qty", 0}, {"floor", " "}, {"height_m", 0.01},
                                     {"wall_d_vert_l1", 13}, {"extra", true}}),
                   line(1, 0, 2, 0, {{"thick_m", 0.01}, {"base_mark", "  W-09 "}})}),
      tpl, "wall");
  EXPECT_DOUBLE_EQ(wall[0]["thick_m"].get<double>(), 0.25);  // zero takes the template's
  EXPECT_EQ(wall[0]["qty"], 1);
  EXPECT_EQ(wall[0]["floor"], "LT2");
  EXPECT_DOUBLE_EQ(wall[0]["height_m"].get<double>(), 0.1);
  EXPECT_EQ(wall[0]["wall_d_vert_l1"], 13);
  EXPECT_EQ(wall[0]["wall_d_hor_l1"], 10);  // from the template
  // Keys the normaliser does not know are carried through unchanged.
  EXPECT_EQ(wall[0]["extra"], true);
  EXPECT_DOUBLE_EQ(wall[1]["thick_m"].get<double>(), 0.05);
  EXPECT_EQ(wall[1]["base_mark"], "W-09");
  EXPECT_EQ(wall[1]["mark"], "W-09-1");

  // The same split for retaining walls: base width 0.1 rises to 0.2, the zero stem takes the
  // template's 0.3, and spacing 20 rises to 50.
  const Json ret = normalized(
      Json::array({line(0, 0, 1, 0, {{"base_width_m", 0.1}, {"stem_thick_m", 0}, {"ret_h_s_ut_atas", 20},
                                     {"ret_h_d_bg_atas", 13}}),
                   line(1, 0, 2, 0, {{"ret_h_d_bg_bawah", 8}, {"ret_h_s_bg_bawah", 10}})}),
      "retwall");
  EXPECT_DOUBLE_EQ(ret[0]["base_width_m"].get<double>(), 0.2);
  EXPECT_DOUBLE_EQ(ret[0]["stem_thick_m"].get<double>(), 0.3);
  EXPECT_EQ(ret[0]["ret_h_s_ut_atas"], 50);
  EXPECT_EQ(ret[0]["ret_h_d_bg_bawah"], 13);  // the row's own top value, not the template's bottom
  EXPECT_EQ(ret[0]["base_mark"], "RW-01");
  EXPECT_EQ(ret[0]["floor"], "Basement");
  // A bottom value given by the row itself is kept and does not follow the top one; its spacing of
  // 10 is still raised to 50.
  EXPECT_EQ(ret[1]["ret_h_d_bg_bawah"], 8);
  EXPECT_EQ(ret[1]["ret_h_s_bg_bawah"], 50);
}

TEST(WallSketchRows, TemplateKeysJoinEachRowOnceUnderTheRowsOwn) {
  // A template with many keys the row lacks, between keys the row has: the row's keys grow
  // while its own are still being looked up.
  Json tpl = _default_wall_template_props("wall");
  // An object that keeps insertion order stores its entries in a vector, so adding many keys can
  // move them all. References or iterators into the row must therefore not be held across an
  // insertion.
  for (int i = 0; i < 40; ++i) tpl["tpl_key_" + std::to_string(i)] = i;
  tpl["own_late"] = "template";
  const Json wall = _normalize_wall_segments(
      Json::array({line(0, 0, 1, 0, {{"own_late", "row"}, {"tpl_key_7", "row"}})}), tpl, "wall");
  ASSERT_EQ(wall.size(), 1u);
  std::set<std::string> keys;
  // Walks the raw entries because a lookup by name finds just the first of two equal keys and
  // would hide a duplicate.
  for (const auto& entry : wall[0].get_ref<const Json::object_t&>()) {
    EXPECT_TRUE(keys.insert(entry.first).second) << "twice: " << entry.first;
  }
  EXPECT_EQ(wall[0]["own_late"], "row");
  EXPECT_EQ(wall[0]["tpl_key_7"], "row");
  EXPECT_EQ(wall[0]["tpl_key_39"], 39);
}

TEST(WallSketchRows, BottomDistributionBarsFollowTheTopWhenAbsent) {
  Json tpl = _default_wall_template_props("retwall");
  // With the bottom keys gone from the template as well, the row's top values, 13 and 250, are the
  // only source left for the bottom ones.
  tpl.erase("ret_h_d_bg_bawah");
  tpl.erase("ret_h_s_bg_bawah");
  const Json ret = _normalize_wall_segments(
      Json::array({line(0, 0, 1, 0, {{"ret_h_d_bg_atas", 13}, {"ret_h_s_bg_atas", 250}})}), tpl, "retwall");
  EXPECT_EQ(ret[0]["ret_h_d_bg_bawah"], 13);
  EXPECT_EQ(ret[0]["ret_h_s_bg_bawah"], 250);
}

TEST(WallSketchRows, AZeroB0ThicknessSurvivesNormalisingAndThePanel) {
  const Json tpl = _default_wall_template_props("retwall");
  // Normalises twice because each edit sends already settled rows through again; a zero that
  // survived only the first pass would turn into the template's value on the next edit. Unlike the
  // other thicknesses, zero is a valid choice here.
  const Json once = _normalize_wall_segments(Json::array({line(0, 0, 1, 0, {{"b0_thick_m", 0}})}), tpl, "retwall");
  const Json twice = _normalize_wall_segments(once, tpl, "retwall");
  EXPECT_DOUBLE_EQ(twice[0]["b0_thick_m"].get<double>(), 0.0);
  EXPECT_EQ(_panel_values(twice[0], tpl, "retwall")["b0_thick_mm"], 0);
  // Missing or unreadable still takes the template's, then 100 mm.
  const Json missing = _normalize_wall_segments(Json::array({line(0, 0, 1, 0, {{"b0_thick_m", ""}})}), tpl, "retwall");
  EXPECT_DOUBLE_EQ(missing[0]["b0_thick_m"].get<double>(), 0.1);
  // With neither a row nor a template to read from, the panel still shows the built-in 100 mm.
  EXPECT_EQ(_panel_values(Json::object(), Json::object(), "retwall")["b0_thick_mm"], 100);
}

TEST(WallSketchRows, DrawingStartsAtTheNodeOrTheLastEnd) {
  const Json rows = normalized(Json::array({line(0, 0, 1, 0), line(1, 0, 1, 1)}));
  struct Case {
    std::string node;
    double x, y;
  };
  // A node key has to be exactly two numbers joined by a bar. An empty key, plain text or three
  // parts fall back to the end of the last row, here (1, 1), and with no rows at all drawing
  // starts at the origin.
  for (const Case& c : {Case{"", 1, 1}, Case{"1.0000|0.0000", 1, 0}, Case{"bad", 1, 1}, Case{"1|2|3", 1, 1}}) {
    const PointXY start = _current_start_point(rows, c.node);
    EXPECT_DOUBLE_EQ(start.x, c.x) << c.node;
    EXPECT_DOUBLE_EQ(start.y, c.y) << c.node;
  }
  EXPECT_DOUBLE_EQ(_current_start_point(Json::array(), "").x, 0.0);

  struct Draw {
    // Holds the direction, the length in millimetres and the angle in degrees, in that order.
    DrawParams draw;
    const char* direction;
    double angle;
    double end_x, end_y;
  };
  // The angle counts only for "by_angle": "right" with 33 still gives 0 degrees. An angle that
  // matches an axis gets that axis's name, so 90 becomes "up". An unknown direction draws to the
  // right, and a length of 50 mm is raised to 100, ending at 0.1 m.
  for (const Draw& d : {Draw{{"right", 1000, 33}, "right", 0, 1, 0}, Draw{{"by_angle", 1000, 90}, "up", 90, 0, 1},
                        Draw{{"by_angle", 2000, 45}, "diagonal", 45, std::sqrt(2.0), std::sqrt(2.0)},
                        Draw{{"by_angle", 1000, 0}, "right", 0, 1, 0}, Draw{{"sideways", 50, 0}, "right", 0, 0.1, 0},
                        Draw{{"down", 1000, 0}, "down", -90, 0, -1}}) {
    const Json row = _new_wall_segment_row(Json::array(), "", d.draw, Json{{"base_mark", "W-01"}});
    const Json out = normalized(Json::array({row}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]["direction"], d.direction) << d.draw.direction;
    // Compared with a tolerance because sines and cosines of right angles do not come out as exact
    // zeros.
    EXPECT_NEAR(out[0]["angle_deg"].get<double>(), d.angle, 1e-9);
    EXPECT_NEAR(out[0]["end_x"].get<double>(), d.end_x, 1e-9);
    EXPECT_NEAR(out[0]["end_y"].get<double>(), d.end_y, 1e-9);
  }
}

TEST(WallSketchRows, ALengthEditMovesOnlyThatEnd) {
  const Json rows = normalized(Json::array({line(0, 0, 1, 0), line(1, 0, 1, 1)}));
  // Only the edited row's end moves, to (2.5, 0). Its neighbour still starts at (1, 0), so an edit
  // can open a gap, and normalising does not join the rows again.
  const Json out = normalized(_with_segment_length(rows, 0, 2.5));
  EXPECT_DOUBLE_EQ(out[0]["end_x"].get<double>(), 2.5);
  EXPECT_DOUBLE_EQ(out[0]["length_m"].get<double>(), 2.5);
  EXPECT_DOUBLE_EQ(out[1]["start_x"].get<double>(), 1.0);
  // An index past the end changes nothing here, and reading the length of such a row gives the 0.1
  // m minimum.
  EXPECT_EQ(_with_segment_length(rows, 5, 2.0), rows);
  EXPECT_DOUBLE_EQ(_segment_length_m(rows, 1), 1.0);
  EXPECT_DOUBLE_EQ(_segment_length_m(rows, 9), 0.1);
}

TEST(WallSketchRows, PanelPropsAndPanelValues) {
  const Json wall_tpl = _default_wall_template_props("wall");
  // Zero is treated differently from the normaliser: height 0 is raised to the minimum 0.1 and
  // does not take the template's 3.0, as the panel's number counts as entered. A zero bar diameter
  // still takes the template's 10, and a negative embedment becomes 0.
  const Json settled = _settle_panel_props(
      Json{{"base_mark", "  "}, {"floor", ""}, {"grid", " A-1 "}, {"qty", 0}, {"concrete", ""}, {"height_m", 0.0},
           {"thick_m", 0.01}, {"wallEmbedDepth", -1.0}, {"wall_d_vert_l1", 0}, {"wall_s_vert_l1", 150}},
      wall_tpl, "wall");
  EXPECT_EQ(settled["base_mark"], "W-01");
  EXPECT_EQ(settled["floor"], "GF");
  EXPECT_EQ(settled["grid"], "A-1");
  EXPECT_EQ(settled["qty"], 1);
  EXPECT_EQ(settled["concrete"], "K250");
  EXPECT_DOUBLE_EQ(settled["height_m"].get<double>(), 0.1);
  EXPECT_DOUBLE_EQ(settled["thick_m"].get<double>(), 0.05);
  EXPECT_DOUBLE_EQ(settled["wallEmbedDepth"].get<double>(), 0.0);
  EXPECT_EQ(settled["wall_d_vert_l1"], 10);
  EXPECT_EQ(settled["wall_s_vert_l1"], 150);
  // The template is empty, so the floor and the form type come from the type's built-in defaults,
  // and the bottom bars copy the top values given here.
  const Json ret = _settle_panel_props(Json{{"floor", ""}, {"ret_h_d_bg_atas", 13}, {"ret_h_s_bg_atas", 175}},
                                       Json::object(), "retwall");
  EXPECT_EQ(ret["floor"], "Basement");
  EXPECT_EQ(ret["ret_h_d_bg_bawah"], 13);
  EXPECT_EQ(ret["ret_h_s_bg_bawah"], 175);
  EXPECT_EQ(ret["retFormType"], "plywood");

  // A 45-degree segment shows By Angle 45 and its length; nothing selected shows Right.
  const Json row = normalized(Json::array({line(0, 0, 1, 1)}))[0];
  // The stored "diagonal" is no choice in the panel, so it is shown as "by_angle" with the angle.
  // The length is the square root of 2, about 1.41421 m, shown as 1414 mm.
  const Json shown = _panel_values(row, wall_tpl, "wall");
  EXPECT_EQ(shown["direction"], "by_angle");
  EXPECT_NEAR(shown["angle_deg"].get<double>(), 45.0, 1e-9);
  EXPECT_EQ(shown["length_text"], "1414 mm");
  EXPECT_EQ(shown["draw_length_mm"], 1414);
  // A template has no length, so the text is empty and the draw length is left out, which differs
  // from showing it as 0.
  const Json template_shown = _panel_values(wall_tpl, wall_tpl, "wall");
  EXPECT_EQ(template_shown["direction"], "right");
  EXPECT_EQ(template_shown["length_text"], "");
  EXPECT_FALSE(template_shown.contains("draw_length_mm"));
  EXPECT_EQ(template_shown["thick_mm"], 200);
  // A row with a direction but no angle gets the angle from the direction, -90 for "down".
  EXPECT_EQ(_panel_values(Json{{"direction", "down"}}, wall_tpl, "wall")["angle_deg"], -90.0);
  // The panel applies the minimum too: 0.05 m is shown as 100 mm.
  EXPECT_EQ(_panel_values(Json{{"height_m", 0.05}}, Json::object(), "wall")["height_mm"], 100);
  // The layer-2 switch: the props' key, else the template's.
  EXPECT_TRUE(_panel_values(Json::object(), Json{{"wallLayer2Enabled", true}}, "wall")["wallLayer2Enabled"]);
  // An explicit false in the row has to beat a true in the template, so the key's presence decides
  // and not its value.
  EXPECT_FALSE(_panel_values(Json{{"wallLayer2Enabled", false}}, Json{{"wallLayer2Enabled", true}},
                             "wall")["wallLayer2Enabled"]);
}

TEST(WallSketchRows, SummaryAndPayload) {
  const Json tpl = _default_wall_template_props("wall");
  // An empty sketch still writes its six keys in fixed order, with null for an absent node, and
  // its summary has no mark.
  const Json empty = _wall_sketch_payload("wall", Json::array(), -1, std::nullopt, tpl, "");
  ASSERT_EQ(empty.size(), 6u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : empty.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"wall_type", "segments", "selected_segment_index", "selected_node_key",
                                            "template_props", "summary"}));
  EXPECT_TRUE(empty["selected_node_key"].is_null());
  EXPECT_EQ(empty["summary"], (Json{{"wall_type", "wall"}, {"segment_count", 0}, {"total_length", 0.0},
                                    {"bounding_length_m", 0.0}, {"bounding_width_m", 0.0}}));

  Json rows = normalized(Json::array({line(0, 0, 1, 0), line(1, 0, 1, 1), line(1, 1, 0, 1)}));
  // Spoils a mark and a length on purpose. The payload renumbers, so "stale" becomes W-01-2 again.
  // The total is 1 + 1 + 0 = 2, while the bounding sizes come from the coordinates and stay 1 by
  // 1.
  rows[1]["mark"] = "stale";
  rows[2]["length_m"] = -4.0;  // counts 0
  const Json payload = _wall_sketch_payload("wall", rows, 1, std::string("1.0000|1.0000"), tpl, "  ");
  EXPECT_EQ(payload["segments"][1]["mark"], "W-01-2");
  EXPECT_EQ(payload["selected_segment_index"], 1);
  EXPECT_EQ(payload["selected_node_key"], "1.0000|1.0000");
  const Json& summary = payload["summary"];
  EXPECT_EQ(summary["segment_count"], 3);
  EXPECT_DOUBLE_EQ(summary["total_length"].get<double>(), 2.0);
  EXPECT_DOUBLE_EQ(summary["bounding_length_m"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(summary["bounding_width_m"].get<double>(), 1.0);
  EXPECT_EQ(summary["mark"], "W-01");
  // A mark passed in wins over the template's after trimming; the blank one in the payload above
  // fell back to W-01.
  EXPECT_EQ(_wall_sketch_summary(rows, "wall", " W-07 ", tpl)["mark"], "W-07");
  // An empty node key is kept as "" and is not turned into null, so it remains distinct from no
  // key at all.
  EXPECT_EQ(_wall_sketch_payload("wall", rows, -1, std::string(), tpl, "")["selected_node_key"], "");
}

// What each edit writes, as the sketch wrote it before its row keys came from the tables:
// the same keys, in the same places, with the same values.
TEST(WallSketchRows, EditsWriteTheSameRowsByteForByte) {
  const Json wall_tpl = _default_wall_template_props("wall");
  const Json ret_tpl = _default_wall_template_props("retwall");
  // Three sides of an open rectangle. The custom key comes from the first row itself, so it is
  // written before the computed length, direction and angle.
  const Json chain =
      normalized(Json::array({line(0, 0, 1, 0, {{"custom", "x"}}), line(1, 0, 1, 2), line(1, 2, 0, 2)}));
  // What every settled row of the defaults holds: the wall's data and bars, the stem's bars;
  // and the chain's first and last rows as settled.
  const std::string kWallData =
      R"("height_m":3.0,"geometry_type":"line","base_mark":"W-01","floor":"GF","grid":"","qty":1,)"
      R"("concrete":"K250","thick_m":0.2,"wallEmbedDepth":0.0,"wallLayer2Enabled":false,)";
  // The bar fragments end without a comma, unlike the data fragment above, because they can be the
  // last keys of an object. Text that follows them has to bring its own comma.
  const std::string kWallBars =
      R"("wall_d_vert_l1":10,"wall_s_vert_l1":200,"wall_d_hor_l1":10,"wall_s_hor_l1":200,)"
      R"("wall_d_vert_l2":10,"wall_s_vert_l2":200,"wall_d_hor_l2":10,"wall_s_hor_l2":200)";
  const std::string kStemBars =
      R"("ret_d_vert_l1":13,"ret_s_vert_l1":150,"ret_d_hor_l1":13,"ret_s_hor_l1":200,)"
      R"("ret_d_vert_l2":13,"ret_s_vert_l2":150,"ret_d_hor_l2":10,"ret_s_hor_l2":200)";
  // Cases that reuse this text thereby state that their edit leaves the first row untouched.
  const std::string kFirstRow =
      std::string(R"({"start_x":0.0,"start_y":0.0,"end_x":1.0,"end_y":0.0,"custom":"x","length_m":1.0,)"
                  R"("direction":"right","angle_deg":0.0,)")
      + kWallData
      + kWallBars
      + R"(,"mark":"W-01-1"})";
  const std::string kLastRow =
      std::string(R"({"start_x":1.0,"start_y":2.0,"end_x":0.0,"end_y":2.0,"length_m":1.0,"direction":"left",)"
                  R"("angle_deg":180.0,)")
      + kWallData
      + kWallBars
      + R"(,"mark":"W-01-3"})";
  const Json ret_chain = normalized(Json::array({line(0, 0, 2, 0, {{"b0_thick_m", 0}})}), "retwall");
  struct Case {
    const char* edit;
    // Each edit runs only when the loop at the end calls it. The lambdas refer to the locals above
    // and copy a chain before changing it, so the cases do not influence one another.
    std::function<Json()> write;
    std::string written;
  };
  const Case cases[] = {
      {"add a wall segment",
       [&] {
         Json rows = chain;
         // Settling an empty object gives the minimum height 0.1 and thickness 0.05, not the
         // template's 3.0 and 0.2. The row starts at the chain's last end, (0, 2), and runs 1500
         // mm left to (-1.5, 2). Its panel keys come before the coordinates because the row is
         // built from the props.
         const Json props = _settle_panel_props(Json::object(), wall_tpl, "wall");
         rows.push_back(_new_wall_segment_row(rows, "", {"left", 1500, 0}, props));
         return normalized(rows);
       },
       std::string(R"([)")
       + kFirstRow
       + R"(,{"start_x":1.0,"start_y":0.0,"end_x":1.0,"end_y":2.0,"length_m":2.0,"direction":"up",)"
         R"("angle_deg":90.0,)"
       + kWallData
       + kWallBars
       + R"(,"mark":"W-01-2"},)"
       + kLastRow
       + R"(,{"base_mark":"W-01","floor":"GF","grid":"","qty":1,"concrete":"K250","height_m":0.1,)"
         R"("thick_m":0.05,"wallEmbedDepth":0.0,"wallLayer2Enabled":false,)"
       + kWallBars
       + R"(,"start_x":0.0,"start_y":2.0,"end_x":-1.5,"end_y":2.0,"length_m":1.5,"direction":"left",)"
         R"("angle_deg":180.0,"geometry_type":"line","mark":"W-01-4"}])"},
      {"add a retaining-wall segment at a node",
       [&] {
         Json rows = ret_chain;
         const Json raw{{"base_mark", "RW-02"}, {"ret_h_d_bg_atas", 13}, {"retLayer2Enabled", true}};
         const Json props = _settle_panel_props(raw, ret_tpl, "retwall");
         // The node (1, 0) lies in the middle of the 2 m wall, so a start need not be the end of a
         // row. RW-02 opens its own count at 1, and its bottom distribution bar follows the given
         // 13.
         rows.push_back(_new_wall_segment_row(rows, "1.0000|0.0000", {"up", 2000, 0}, props));
         return normalized(rows, "retwall");
       },
       std::string(R"([{"start_x":0.0,"start_y":0.0,"end_x":2.0,"end_y":0.0,"b0_thick_m":0.0,"length_m":2.0,)"
                   R"("direction":"right","angle_deg":0.0,"height_m":3.0,"geometry_type":"line",)"
                   R"("base_mark":"RW-01","floor":"Basement","grid":"","qty":1,"concrete":"K300",)"
                   R"("base_width_m":2.0,"stem_thick_m":0.3,"retFormType":"plywood","retB0Type":"screed_b0",)"
                   R"("retLayer2Enabled":false,)")
       + kStemBars
       + R"(,"ret_h_d_ut_atas":16,"ret_h_s_ut_atas":150,"ret_h_d_ut_bawah":13,"ret_h_s_ut_bawah":150,)"
         R"("ret_h_d_bg_atas":10,"ret_h_s_bg_atas":200,"ret_h_d_bg_bawah":10,"ret_h_s_bg_bawah":200,)"
         R"("mark":"RW-01-1"},{"base_mark":"RW-02","floor":"Basement","grid":"","qty":1,)"
         R"("concrete":"K300","height_m":0.1,"base_width_m":0.2,"stem_thick_m":0.1,"b0_thick_m":0.0,)"
         R"("retFormType":"plywood","retB0Type":"screed_b0","retLayer2Enabled":true,)"
       + kStemBars
       + R"(,"ret_h_d_ut_atas":16,"ret_h_s_ut_atas":150,"ret_h_d_ut_bawah":13,"ret_h_s_ut_bawah":150,)"
         R"("ret_h_d_bg_atas":13,"ret_h_s_bg_atas":200,"ret_h_d_bg_bawah":13,"ret_h_s_bg_bawah":200,)"
         R"("start_x":1.0,"start_y":0.0,"end_x":1.0,"end_y":2.0,"length_m":2.0,"direction":"up",)"
         R"("angle_deg":90.0,"geometry_type":"line","mark":"RW-02-1"}])"},
      {"move an end",
       [&] {
         Json rows = chain;
         // Moving the end from (1, 2) to (3, 0) turns the row from up to right, and normalising
         // writes the new direction and angle. The length is again 2, and the next row keeps its
         // start at (1, 2).
         rows[1]["end_x"] = 3.0;
         rows[1]["end_y"] = 0.0;
         return normalized(rows);
       },
       std::string(R"([)")
       + kFirstRow
       + R"(,{"start_x":1.0,"start_y":0.0,"end_x":3.0,"end_y":0.0,"length_m":2.0,"direction":"right",)"
         R"("angle_deg":0.0,)"
       + kWallData
       + kWallBars
       + R"(,"mark":"W-01-2"},)"
       + kLastRow
       + R"(])"},
      {"edit a length", [&] { return normalized(_with_segment_length(chain, 1, 0.5)); },
       std::string(R"([)")
       + kFirstRow
       + R"(,{"start_x":1.0,"start_y":0.0,"end_x":1.0,"end_y":0.5,"length_m":0.5,"direction":"up",)"
         R"("angle_deg":90.0,)"
       + kWallData
       + kWallBars
       + R"(,"mark":"W-01-2"},)"
       + kLastRow
       + R"(])"},
      {"delete a segment",
       [&] {
         Json rows = chain;
         // The remaining rows keep their coordinates, leaving a gap, but the marks close up: the
         // former W-01-3 becomes W-01-2.
         rows.erase(1);
         return normalized(rows);
       },
       std::string(R"([)")
       + kFirstRow
       + R"(,{"start_x":1.0,"start_y":2.0,"end_x":0.0,"end_y":2.0,"length_m":1.0,"direction":"left",)"
         R"("angle_deg":180.0,)"
       + kWallData
       + kWallBars
       + R"(,"mark":"W-01-2"}])"},
      {"set a bar",
       [&] {
         Json rows = chain;
         // Updating overwrites values in place, so the keys keep their positions. The settled
         // props hold the whole panel, which is why the height and thickness missing from the
         // input also change, to 0.1 and 0.05.
         rows[1].update(_settle_panel_props(Json{{"base_mark", "W-02"}, {"wall_s_hor_l1", 125}, {"wall_d_vert_l2", 13}},
                                            wall_tpl, "wall"));
         // Renumbering alone is enough as no coordinate changed. The row becomes W-02-1, and the
         // last row moves down to W-01-2 because W-01 now has one row fewer.
         return _renumber_wall_marks(rows, wall_tpl);
       },
       std::string(R"([)")
       + kFirstRow
       + R"(,{"start_x":1.0,"start_y":0.0,"end_x":1.0,"end_y":2.0,"length_m":2.0,"direction":"up",)"
         R"("angle_deg":90.0,"height_m":0.1,"geometry_type":"line","base_mark":"W-02","floor":"GF",)"
         R"("grid":"","qty":1,"concrete":"K250","thick_m":0.05,"wallEmbedDepth":0.0,)"
         R"("wallLayer2Enabled":false,"wall_d_vert_l1":10,"wall_s_vert_l1":200,"wall_d_hor_l1":10,)"
         R"("wall_s_hor_l1":125,"wall_d_vert_l2":13,"wall_s_vert_l2":200,"wall_d_hor_l2":10,)"
         R"("wall_s_hor_l2":200,"mark":"W-02-1"},{"start_x":1.0,"start_y":2.0,"end_x":0.0,"end_y":2.0,)"
         R"("length_m":1.0,"direction":"left","angle_deg":180.0,)"
       + kWallData
       + kWallBars
       + R"(,"mark":"W-01-2"}])"},
      {"set a heel bar",
       [&] {
         Json rows = ret_chain;
         // The thickness written as 0.05 replaces the earlier 0 at its old place near the front of
         // the row. Of the bars only the one given changes, to 175; the others settle to the
         // template's values.
         rows[0].update(_settle_panel_props(Json{{"ret_h_s_ut_atas", 175}, {"b0_thick_m", 0.05}}, ret_tpl, "retwall"));
         return normalized(rows, "retwall");
       },
       std::string(R"([{"start_x":0.0,"start_y":0.0,"end_x":2.0,"end_y":0.0,"b0_thick_m":0.05,"length_m":2.0,)"
                   R"("direction":"right","angle_deg":0.0,"height_m":0.1,"geometry_type":"line",)"
                   R"("base_mark":"RW-01","floor":"Basement","grid":"","qty":1,"concrete":"K300",)"
                   R"("base_width_m":0.2,"stem_thick_m":0.1,"retFormType":"plywood","retB0Type":"screed_b0",)"
                   R"("retLayer2Enabled":false,)")
       + kStemBars
       + R"(,"ret_h_d_ut_atas":16,"ret_h_s_ut_atas":175,"ret_h_d_ut_bawah":13,"ret_h_s_ut_bawah":150,)"
         R"("ret_h_d_bg_atas":10,"ret_h_s_bg_atas":200,"ret_h_d_bg_bawah":10,"ret_h_s_bg_bawah":200,)"
         R"("mark":"RW-01-1"}])"},
      {"show a wall segment", [&] { return _panel_values(chain[1], wall_tpl, "wall"); },
       std::string(R"({"mark":"W-01","floor":"GF","qty":1,"grid":"","concrete":"K250","length_text":"2000 mm",)"
                   R"("draw_length_mm":2000,"direction":"up","angle_deg":90.0,"height_mm":3000,"thick_mm":200,)"
                   R"("embed_mm":0,"wallLayer2Enabled":false,)")
       + kWallBars
       + R"(})"},
      {"show a retaining-wall segment", [&] { return _panel_values(ret_chain[0], ret_tpl, "retwall"); },
       std::string(R"({"mark":"RW-01","floor":"Basement","qty":1,"grid":"","concrete":"K300",)"
                   R"("length_text":"2000 mm","draw_length_mm":2000,"direction":"right","angle_deg":0.0,)"
                   R"("height_mm":3000,"base_width_mm":2000,"stem_thick_mm":300,"b0_thick_mm":0,)"
                   R"("retFormType":"plywood","retB0Type":"screed_b0","retLayer2Enabled":false,)")
       + kStemBars
       + R"(,"ret_h_d_ut_atas":16,"ret_h_s_ut_atas":150,"ret_h_d_ut_bawah":13,"ret_h_s_ut_bawah":150,)"
         R"("ret_h_d_bg_atas":10,"ret_h_s_bg_atas":200})"},
      {"hand the sketch over", [&] { return _wall_sketch_payload("wall", chain, 1, std::nullopt, wall_tpl, ""); },
       std::string(R"({"wall_type":"wall","segments":[)")
       + kFirstRow
       + R"(,{"start_x":1.0,"start_y":0.0,"end_x":1.0,"end_y":2.0,"length_m":2.0,"direction":"up",)"
         R"("angle_deg":90.0,)"
       + kWallData
       + kWallBars
       + R"(,"mark":"W-01-2"},)"
       + kLastRow
       + R"(],"selected_segment_index":1,"selected_node_key":null,"template_props":{"base_mark":"W-01",)"
         R"("floor":"GF","grid":"","qty":1,"concrete":"K250","height_m":3.0,"thick_m":0.2,)"
         R"("wallEmbedDepth":0.0,"wallLayer2Enabled":false,)"
       + kWallBars
       + R"(},"summary":{"wall_type":"wall","segment_count":3,"total_length":4.0,)"
         R"("bounding_length_m":1.0,"bounding_width_m":2.0,"mark":"W-01"}})"},
  };
  // The edit's name is printed on a mismatch, since the long strings alone do not show which case
  // failed.
  for (const Case& c : cases) EXPECT_EQ(c.write().dump(), c.written) << c.edit;
}

}  // namespace
}  // namespace kalvoro::geometry::wall_sketch
