/*
 * Exercises how a tie beam's mark data is settled and shown: detail defaults and mark records are
 * normalised, spans are coded, filtered and moved by mark, supports are ordered along a chain, and
 * short display texts are built. The tests share two builders, one giving a context of normalised
 * defaults and one giving a span row, and otherwise keep no state between them. Defaults have to
 * be normalised before they go into a context, because a mark record takes from that context
 * whatever it lacks itself.
 */
#include <gtest/gtest.h>

#include "core/geometry/tie_beam_marks.h"

namespace kalvoro::beam_sketch {
namespace {

// Runs the raw defaults through the normaliser that the first test covers, so a fault there also
// shows up in the mark tests. The numbers equal what a context without arguments falls back to, so
// a test using this context cannot tell the two sources apart; the pinned test below uses
// different numbers for that.
MarkPropsContext default_context() {
  MarkPropsContext context;
  context.detail_defaults = _normalize_tie_detail_defaults(Json{
      {"tie_b0_thick_m", 0.05},        {"tie_form_type", "batako"},       {"tie_b0_type", "screed_b0"},
      {"tie_support_top_bar", 4},      {"tie_support_top_dia", 13},       {"tie_support_bot_bar", 4},
      {"tie_support_bot_dia", 13},     {"tie_support_stirrup_dia", 10},   {"tie_support_stirrup_space", 100},
      {"tie_mid_top_bar", 2},          {"tie_mid_top_dia", 13},           {"tie_mid_bot_bar", 4},
      {"tie_mid_bot_dia", 13},         {"tie_mid_stirrup_dia", 10},       {"tie_mid_stirrup_space", 150}});
  return context;
}

// An empty mark leaves the beam_mark key out altogether instead of storing "", which lets the mark
// tests build rows that truly have no mark. The length is computed from the ends, so the two
// always agree.
Json span(double x1, double y1, double x2, double y2, const std::string& mark = {}) {
  Json row{{"start_x", x1}, {"start_y", y1}, {"end_x", x2}, {"end_y", y2},
           {"length_m", std::hypot(x2 - x1, y2 - y1)}};
  if (!mark.empty()) row["beam_mark"] = mark;
  return row;
}

// Zero has two meanings here. For a bar count it is a real value and stays, while for a diameter
// or a spacing it means "not given" and takes the fallback.
TEST(TieBeamDetailDefaults, ZeroOrMissingTakeTheirFallbacksAndBoundsHold) {
  const Json out = _normalize_tie_detail_defaults(Json{{"tie_b0_thick_m", 0.001},
                                                       {"tie_form_type", "  "},
                                                       {"tie_support_top_bar", -3},
                                                       {"tie_support_top_dia", 0},
                                                       {"tie_support_stirrup_space", 20},
                                                       {"tie_mid_stirrup_space", 0}})
                       .to_json();
  // A positive value below the bound is raised to the bound, not replaced by the fallback: 0.001
  // becomes 0.01, not 0.05. The spacing behaves alike, 20 becoming 50 while 0 becomes 150.
  EXPECT_DOUBLE_EQ(out["tie_b0_thick_m"].get<double>(), 0.01);
  EXPECT_EQ(out["tie_form_type"], "batako");
  EXPECT_EQ(out["tie_b0_type"], "screed_b0");
  EXPECT_EQ(out["tie_support_top_bar"], 0);
  EXPECT_EQ(out["tie_mid_top_bar"], 0);  // a missing count is 0
  EXPECT_EQ(out["tie_support_top_dia"], 13);
  EXPECT_EQ(out["tie_support_stirrup_dia"], 10);
  EXPECT_EQ(out["tie_support_stirrup_space"], 50);
  EXPECT_EQ(out["tie_mid_stirrup_space"], 150);
  // A null document is accepted and settles like an object without keys.
  EXPECT_DOUBLE_EQ(_normalize_tie_detail_defaults(Json()).tie_b0_thick_m, 0.05);
}

TEST(TieBeamMarkProps, FallbacksBoundsAndCountsOfZero) {
  const MarkPropsContext context = default_context();
  const Json empty = _normalize_mark_props(Json(), context);
  // Pins the number of keys in a settled record, so adding or dropping a field has to be reflected
  // here and in the full strings of the pinned test.
  EXPECT_EQ(empty.size(), 21u);
  EXPECT_EQ(empty["beam_concrete"], "K250");
  EXPECT_DOUBLE_EQ(empty["beam_width_m"].get<double>(), 0.25);
  EXPECT_DOUBLE_EQ(empty["beam_height_m"].get<double>(), 0.4);
  EXPECT_EQ(empty["beam_qty"], 1);
  EXPECT_EQ(empty["tie_support_top_bar"], 4);
  EXPECT_EQ(empty["tie_mid_top_bar"], 2);

  // A count the user set to 0 stays 0 (mid-span bars of 0 must not come back as 2 or 4);
  // an unreadable one takes the default.
  const Json zero = _normalize_mark_props(
      Json{{"tie_support_top_bar", 0}, {"tie_mid_top_bar", "0"}, {"tie_mid_bot_bar", "abc"}}, context);
  // Both the number 0 and the text "0" read as a count of zero; the text "abc" does not parse, so
  // the context's 4 is used.
  EXPECT_EQ(zero["tie_support_top_bar"], 0);
  EXPECT_EQ(zero["tie_mid_top_bar"], 0);
  EXPECT_EQ(zero["tie_mid_bot_bar"], 4);

  // The concrete grade may come under either key. tie_concrete serves only when beam_concrete
  // gives nothing, and beam_concrete wins, trimmed, when both are there.
  EXPECT_EQ(_normalize_mark_props(Json{{"tie_concrete", "K300"}}, context)["beam_concrete"], "K300");
  EXPECT_EQ(_normalize_mark_props(Json{{"beam_concrete", " K450 "}, {"tie_concrete", "K300"}}, context)["beam_concrete"],
            "K450");

  // Mixes the two repairs in one record: width 0.05 is too small and rises to 0.1, whereas height
  // 0 counts as missing and becomes 0.4. A negative quantity ends at 1, since a mark stands for at
  // least one beam.
  const Json bounded = _normalize_mark_props(Json{{"beam_width_m", 0.05},
                                                  {"beam_height_m", 0},
                                                  {"beam_qty", -2},
                                                  {"tie_b0_thick_m", 0.002},
                                                  {"tie_mid_stirrup_space", 30},
                                                  {"tie_support_top_dia", 0},
                                                  {"beam_floor", " Lantai 2 "},
                                                  {"tie_form_type", "plywood"}},
                                             context);
  EXPECT_DOUBLE_EQ(bounded["beam_width_m"].get<double>(), 0.1);
  EXPECT_DOUBLE_EQ(bounded["beam_height_m"].get<double>(), 0.4);
  EXPECT_EQ(bounded["beam_qty"], 1);
  EXPECT_DOUBLE_EQ(bounded["tie_b0_thick_m"].get<double>(), 0.01);
  EXPECT_EQ(bounded["tie_mid_stirrup_space"], 50);
  EXPECT_EQ(bounded["tie_support_top_dia"], 13);
  EXPECT_EQ(bounded["beam_floor"], "Lantai 2");
  // The form type is free text as far as the normaliser goes: a value other than the default
  // passes through unchanged.
  EXPECT_EQ(bounded["tie_form_type"], "plywood");
}

// The fallbacks of a mark without values of its own, pinned whole: the record a mark
// becomes (what the payload stores and the panel shows), from the workspace's arguments and
// from none, for a record that gives nothing and for one that gives values that are not whole
// millimetres, zeros and blanks.
TEST(TieBeamMarkProps, FallbacksPinnedWhole) {
  // Fractions of whole-number fields are cut off, not rounded: 12.7 gives 12, 2.5 gives 2 and
  // 137.5 gives 137. Counts left out here, such as tie_support_bot_bar, settle to 0 and are then
  // handed on as 0.
  MarkPropsContext given;
  given.detail_defaults = _normalize_tie_detail_defaults(Json{{"tie_b0_thick_m", 0.0375},
                                                              {"tie_form_type", "  plywood "},
                                                              {"tie_b0_type", ""},
                                                              {"tie_support_top_bar", 3},
                                                              {"tie_support_top_dia", 12.7},
                                                              {"tie_mid_bot_bar", 2.5},
                                                              {"tie_mid_stirrup_space", 137.5}});
  // A context without arguments is not the same as one normalised from an empty object. Its
  // missing bar counts fall back to 4, 4, 2 and 4, where normalising an object without those keys
  // gives 0 for them.
  const MarkPropsContext none;
  // Zero thickness, zero diameter and a blank type give way to the context, but the zero bar count
  // stays. Spacing 112.5 becomes 112 and diameter 15.9 becomes 15, while the width keeps its
  // fraction, 0.2525, because metres are not cut to whole millimetres.
  const Json partial{{"tie_b0_thick_m", 0},      {"tie_support_stirrup_space", 112.5}, {"tie_mid_top_bar", 0},
                     {"tie_b0_type", "  "},      {"tie_support_bot_dia", 0},           {"tie_mid_top_dia", 15.9},
                     {"beam_width_m", 0.2525}};
  const struct {
    const char* name;
    // Held by reference, so the contexts above must outlive the table; they do, being locals of
    // the same test.
    const MarkPropsContext& context;
    Json record;
    const char* expected;
  } cases[] = {
      {"given, empty", given, Json::object(),
          R"({"beam_floor":"","beam_grid":"","beam_concrete":"K250","beam_width_m":0.25,"beam_height_m":0.4,)"
          R"("beam_qty":1,"tie_b0_thick_m":0.0375,"tie_form_type":"plywood","tie_b0_type":"screed_b0",)"
          R"("tie_support_top_bar":3,"tie_support_top_dia":12,"tie_support_bot_bar":0,)"
          R"("tie_support_bot_dia":13,"tie_support_stirrup_dia":10,"tie_support_stirrup_space":100,)"
          R"("tie_mid_top_bar":0,"tie_mid_top_dia":13,"tie_mid_bot_bar":2,"tie_mid_bot_dia":13,)"
          R"("tie_mid_stirrup_dia":10,"tie_mid_stirrup_space":137})"},
      {"given, partial", given, partial,
          R"({"beam_floor":"","beam_grid":"","beam_concrete":"K250","beam_width_m":0.2525,)"
          R"("beam_height_m":0.4,"beam_qty":1,"tie_b0_thick_m":0.0375,"tie_form_type":"plywood",)"
          R"("tie_b0_type":"screed_b0","tie_support_top_bar":3,"tie_support_top_dia":12,)"
          R"("tie_support_bot_bar":0,"tie_support_bot_dia":13,"tie_support_stirrup_dia":10,)"
          R"("tie_support_stirrup_space":112,"tie_mid_top_bar":0,"tie_mid_top_dia":15,"tie_mid_bot_bar":2,)"
          R"("tie_mid_bot_dia":13,"tie_mid_stirrup_dia":10,"tie_mid_stirrup_space":137})"},
      {"none, empty", none, Json::object(),
          R"({"beam_floor":"","beam_grid":"","beam_concrete":"K250","beam_width_m":0.25,"beam_height_m":0.4,)"
          R"("beam_qty":1,"tie_b0_thick_m":0.05,"tie_form_type":"batako","tie_b0_type":"screed_b0",)"
          R"("tie_support_top_bar":4,"tie_support_top_dia":13,"tie_support_bot_bar":4,)"
          R"("tie_support_bot_dia":13,"tie_support_stirrup_dia":10,"tie_support_stirrup_space":100,)"
          R"("tie_mid_top_bar":2,"tie_mid_top_dia":13,"tie_mid_bot_bar":4,"tie_mid_bot_dia":13,)"
          R"("tie_mid_stirrup_dia":10,"tie_mid_stirrup_space":150})"},
      {"none, partial", none, partial,
          R"({"beam_floor":"","beam_grid":"","beam_concrete":"K250","beam_width_m":0.2525,)"
          R"("beam_height_m":0.4,"beam_qty":1,"tie_b0_thick_m":0.05,"tie_form_type":"batako",)"
          R"("tie_b0_type":"screed_b0","tie_support_top_bar":4,"tie_support_top_dia":13,)"
          R"("tie_support_bot_bar":4,"tie_support_bot_dia":13,"tie_support_stirrup_dia":10,)"
          R"("tie_support_stirrup_space":112,"tie_mid_top_bar":0,"tie_mid_top_dia":15,"tie_mid_bot_bar":4,)"
          R"("tie_mid_bot_dia":13,"tie_mid_stirrup_dia":10,"tie_mid_stirrup_space":150})"},
  };
  // Comparing the dumped text also pins the order of the keys and whether a number is written as
  // 13 or 13.0, which a comparison of Json values would let pass for the number form.
  for (const auto& c : cases) EXPECT_EQ(_normalize_mark_props(c.record, c.context).dump(), c.expected) << c.name;
}

TEST(TieBeamMarks, CodesCountTheRowsOfEachMark) {
  const Json rows = Json::array({span(0, 0, 1, 0, "TB-01"), span(1, 0, 2, 0, "TB-02"), span(2, 0, 3, 0, "TB-01"),
                                 span(3, 0, 4, 0)});
  const struct {
    long long index;
    std::string code;
  } cases[] = {{0, "TB-01-1"}, {1, "TB-02-1"}, {2, "TB-01-2"}, {3, "TB-03-1"}, {9, "TB-03-1"}, {-1, "TB-03-1"}};
  // Row 3 has no mark and so counts as the first TB-03. Indexes outside the list, 9 and -1, do not
  // fail but give the current mark with number 1.
  for (const auto& c : cases) EXPECT_EQ(_segment_code(rows, c.index, "TB-03"), c.code) << c.index;
  // A row without a mark counts as the current mark.
  EXPECT_EQ(_segment_code(rows, 3, "TB-01"), "TB-01-3");
  EXPECT_EQ(_segment_codes(rows, "TB-01"), (std::vector<std::string>{"TB-01-1", "TB-02-1", "TB-01-2", "TB-01-3"}));
  // The row passed last supplies the mark in place of the stored TB-02. The number is 1, which
  // matches the single TB-01 row stored at or before index 1.
  EXPECT_EQ(_segment_code(rows, 1, "TB-01", span(0, 0, 1, 0, "TB-01")), "TB-01-1");
  // The wanted mark is trimmed, and the unmarked row 3 is included because the current mark is
  // TB-01. An empty wanted mark selects nothing, not even that unmarked row.
  EXPECT_EQ(_segment_indexes_for_mark(rows, " TB-01 ", "TB-01"), (std::vector<int>{0, 2, 3}));
  EXPECT_TRUE(_segment_indexes_for_mark(rows, "", "TB-01").empty());

  // Works on a copy because the call writes into its argument. It returns whether something was
  // filled in, hence true the first time and false once each row has a mark.
  Json filled = rows;
  EXPECT_TRUE(_ensure_segment_marks(filled, "TB-09"));
  EXPECT_EQ(filled[3]["beam_mark"], "TB-09");
  EXPECT_FALSE(_ensure_segment_marks(filled, "TB-09"));
}

TEST(TieBeamMarks, ReassigningMovesTheSpanAfterTheTargetsLastSpan) {
  const Json rows = Json::array({span(0, 0, 1, 0, "TB-01"), span(1, 0, 2, 0, "TB-02"), span(2, 0, 3, 0, "TB-01")});
  // Taking row 0 out leaves TB-02, TB-01; putting it back behind the last TB-02 lands it at index
  // 1. The start_x of 0 checked below shows that the span itself moved and not just its label.
  const MarkReassignment moved = _reassign_row_to_mark(rows, 0, "TB-02", "TB-01");
  ASSERT_EQ(moved.rows.size(), 3u);
  EXPECT_EQ(moved.rows[0]["beam_mark"], "TB-02");
  EXPECT_EQ(moved.rows[1]["beam_mark"], "TB-02");
  EXPECT_EQ(moved.rows[2]["beam_mark"], "TB-01");
  EXPECT_EQ(moved.index, 1);
  EXPECT_DOUBLE_EQ(moved.rows[1]["start_x"].get<double>(), 0.0);

  // No row carries TB-07 yet, so there is no last span to follow and the row goes to the end of
  // the list, index 2. A source index outside the list is reported as -1.
  const MarkReassignment fresh = _reassign_row_to_mark(rows, 1, "TB-07", "TB-01");
  EXPECT_EQ(fresh.index, 2);
  EXPECT_EQ(fresh.rows[2]["beam_mark"], "TB-07");
  EXPECT_EQ(_reassign_row_to_mark(rows, 5, "TB-07", "TB-01").index, -1);
}

TEST(TieBeamSupports, OrderAlongTheMarksSpans) {
  auto distances = [](const std::vector<SupportOrderEntry>& order) {
    std::vector<double> out;
    for (const SupportOrderEntry& entry : order) out.push_back(entry.distance_m);
    return out;
  };
  // A-B, B-C, C-D of 4, 3 and 5 m.
  const Json chain = Json::array({span(0, 0, 4, 0), span(4, 0, 4, 3), span(4, 3, 9, 3)});
  // Distances add up along the chain: 0, 4, 4 + 3 = 7, 7 + 5 = 12. Each shared corner appears
  // once, so three spans give four supports, and node keys are the coordinates with four decimals
  // joined by a bar.
  const auto order = _support_order_for_segment_indexes(chain, {0, 1, 2});
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(distances(order), (std::vector<double>{0, 4, 7, 12}));
  EXPECT_EQ(order[0].node["node_key"], "0.0000|0.0000");
  EXPECT_EQ(order[3].node["node_key"], "9.0000|3.0000");
  EXPECT_EQ(order[3].node["kind"], "endpoint");
  // The corner at (4, 3) belongs to spans 1 and 2; its entry names the earlier one.
  EXPECT_EQ(order[2].segment_index, 1);

  // A closed loop has no free end to start from, so the walk begins at the first span's start and
  // does not list that node again on closing: three spans, three supports.
  const Json triangle = Json::array({span(0, 0, 3, 0), span(3, 0, 0, 4), span(0, 4, 0, 0)});
  const auto closed = _support_order_for_segment_indexes(triangle, {0, 1, 2});
  ASSERT_EQ(closed.size(), 3u);
  EXPECT_EQ(closed[0].node["node_key"], "0.0000|0.0000");
  EXPECT_DOUBLE_EQ(closed[0].distance_m, 0.0);

  const Json apart = Json::array({span(0, 0, 1, 0), span(5, 0, 6, 0), span(9, 9, 8, 8)});
  // Spans that do not touch are still both listed, with two supports each. The third row adds none
  // because its index was not asked for.
  EXPECT_EQ(_support_order_for_segment_indexes(apart, {0, 1}).size(), 4u);
  EXPECT_TRUE(_support_order_for_segment_indexes(apart, {}).empty());

  EXPECT_EQ(_segment_support_count(chain, 0), 2);
  // A span whose ends coincide has one support, and an index past the end has none.
  EXPECT_EQ(_segment_support_count(Json::array({span(1, 1, 1, 1)}), 0), 1);
  EXPECT_EQ(_segment_support_count(chain, 3), 0);
}

TEST(TieBeamTexts, BarZonesStirrupsAndCutting) {
  const struct {
    long long top, top_dia, bottom, bottom_dia;
    // Equal diameters share the short form, even with a zero count as in "D13 0/4", and unequal
    // ones are written per side. A side shows "-" when its count or its diameter is not positive,
    // and the whole text is "-" when both counts are zero.
    std::string text;
  } zones[] = {{2, 13, 4, 13, "D13 2/4"},
               {2, 13, 4, 16, "Atas D13 2 | Bawah D16 4"},
               {0, 13, 4, 16, "Atas - | Bawah D16 4"},
               {0, 13, 0, 13, "-"},
               {0, 13, 4, 13, "D13 0/4"},
               {-1, 13, 2, 0, "Atas - | Bawah -"}};
  for (const auto& z : zones)
    EXPECT_EQ(_segment_properties_bar_zone_text(z.top, z.top_dia, z.bottom, z.bottom_dia), z.text);
  EXPECT_EQ(_segment_properties_stirrup_text(10, 100), "D10-100");
  EXPECT_EQ(_segment_properties_stirrup_text(10, 0), "-");
  EXPECT_EQ(_segment_properties_stirrup_size_text(10, 10), "D10");
  EXPECT_EQ(_segment_properties_stirrup_size_text(10, 8), "Sup D10 / Lap D8");
  EXPECT_EQ(_segment_properties_stirrup_size_text(0, 8), "Lap D8");
  EXPECT_EQ(_segment_properties_stirrup_size_text(0, 0), "-");
  // Lengths come in metres and are shown in millimetres, once when both agree and per part when
  // they differ.
  EXPECT_EQ(_segment_properties_stirrup_cutting_text(1.1, 1.1), "1100");
  EXPECT_EQ(_segment_properties_stirrup_cutting_text(1.1, 0.962), "Sup 1100 / Lap 962");
  EXPECT_EQ(_segment_properties_stirrup_cutting_text(0, 0), "-");
  EXPECT_EQ(_properties_decimal_text(0.4, 3), "0.400");
  EXPECT_EQ(_properties_decimal_text(std::nan(""), 2), "0.00");
  // 0.0625 m is exactly 62.5 mm, so this pins that a half does not go up to 63.
  EXPECT_EQ(_properties_mm_text(0.0625), "62 mm");
}

TEST(TieBeamTexts, InputSummaryFromTheSummaryElseThePayload) {
  // The nested summary has no mark, so the mark is read from the payload itself, as are the width,
  // height, B0 thickness and form type.
  const Json payload{{"beam_mark", "TB-01"},
                     {"beam_width_m", 0.25},
                     {"beam_height_m", 0.4},
                     {"tie_b0_thick_m", 0.05},
                     {"tie_form_type", "batako"},
                     {"summary", Json{{"totalLength", 0.8}, {"beamConcrete", "K250"}, {"supportCount", 3}}}};
  EXPECT_EQ(_workspace_input_summary_text(payload, "TB"),
            "Input terakhir: TB-01 | 250x400 | L 800 mm | K250 | Support 3 | B0 50 mm | Batako");
  // A negative length shows as 0, and a width without a height drops the size part. The length
  // part stays even when nothing is known, while the other missing parts disappear.
  const Json beam{{"summary", Json{{"beamMark", "B-02"}, {"totalLength", -1}, {"beamWidthM", 0.3}}}};
  EXPECT_EQ(_workspace_input_summary_text(beam, "B"), "Input terakhir: B-02 | L 0 mm");
  // Without a mark the trimmed second argument takes its place, and the underscore in the form
  // type becomes a space with each word capitalised.
  EXPECT_EQ(_workspace_input_summary_text(Json{{"tie_form_type", "plastik_cor"}}, " TB "),
            "Input terakhir: TB | L 0 mm | Plastik Cor");
}

}  // namespace
}  // namespace kalvoro::beam_sketch
