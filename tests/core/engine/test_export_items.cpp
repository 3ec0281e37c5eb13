/*
 * Exercises the step that turns calculation results into export rows, where a beam or tie beam
 * sketched as several spans becomes one item for each span. Small builders make spans, bar lines,
 * stirrup zones and whole results; the tests feed these first to the text, number and length
 * helpers and then to the expansion itself. Bars, stirrups, concrete and formwork are each shared
 * out by their own rule, and the expected numbers are worked out by hand from span lengths such as
 * 4, 5 and 3 m. The last test runs a real calculation through the same path.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/common/numbers.h"
#include "core/engine/calculator.h"
#include "core/engine/export_items.h"

namespace kalvoro::export_utils {
namespace {

using engine::StirrupData;
using engine::StirrupZone;

// Absolute tolerance for sums and products of decimals that have no exact binary form; most
// lengths here are in metres.
constexpr double kTol = 1e-9;

// Whole millimetres for comparing cut lengths: 6.469 m becomes 6469, and float noise below half a
// millimetre disappears.
long long mm(double metres) { return static_cast<long long>(round_half_even(metres * 1000.0, 0)); }

// One sketch row with its end points in metres. length_m is derived from the points, so the two
// cannot disagree.
Json span(double sx, double sy, double ex, double ey) {
  return {{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey},
          {"length_m", std::hypot(ex - sx, ey - sy)}};
}

// Spans laid end to end along x with the given lengths.
Json spans_along_x(std::initializer_list<double> lengths) {
  Json rows = Json::array();
  double x = 0.0;
  for (double length : lengths) {
    // Each span starts where the previous one ended: {4, 5, 3} gives 0 to 4, 4 to 9 and 9 to 12.
    rows.push_back(span(x, 0, x + length, 0));
    x += length;
  }
  return rows;
}

// Builds a bar line whose total length is net + hook + lap, the sum that a split line has to keep
// as well.
engine::SteelItemPtr bar(const std::string& type, int qty, double net, double hook, double lap) {
  engine::SteelItem item;
  item.type = type;
  item.dia = 16;
  item.qty = qty;
  item.len_net = net;
  item.hook = hook;
  item.lap = lap;
  item.len = net + hook + lap;
  // These splice values differ from what a split continuous line must carry (one bar, no splices),
  // so a test can see that they were reset and not copied.
  item.num_bars = 2;
  item.splice_count = 1;
  item.needs_splicing = true;
  item.is_hook_mode = true;
  item.hook_detail = "12D (192mm/ujung)";
  return engine::make_steel_item(item);
}

// A result shaped as if it came from a sketched beam: 0.3 x 0.5 m with a 0.12 m slab. Tests change
// single fields of the returned copy.
CalculationResult sketched_beam(const Json& rows, const std::string& mark = "B-01") {
  CalculationResult r;
  r.code = mark;
  r.mark = mark;
  r.floor = "LT1";
  r.grid = "";
  r.qty = 1;
  r.type = "Beam";
  r.concrete = "K250";
  r.element_key = "beam";
  r.source_item_id = 7;
  r.source_data = {{"beamMark", mark},          {"beamWidth", 0.3},      {"beamHeight", 0.5},
                   {"beamSlabThick", 0.12},     {"beamSketchSegments", rows}};
  return r;
}

// The tie beam counterpart, with its sizes under the tie prefix. Neither element_key nor
// source_item_id is set, so the expansion has to recognise it by its type text.
CalculationResult sketched_tiebeam(const Json& rows) {
  CalculationResult r;
  r.code = "TB-01";
  r.mark = "TB-01";
  r.floor = "GF";
  r.grid = "A";
  r.qty = 1;
  r.type = "Tie Beam / Sloof";
  r.concrete = "K250";
  r.source_data = {{"tieMark", "TB-01"}, {"tieWidth", 0.25}, {"tieHeight", 0.4},
                   {"tieB0Thick", 0.05}, {"tieSketchSegments", rows}};
  return r;
}

// A nullopt zone means that the zone does not exist. Width and height repeat the 0.3 x 0.5 m
// section of sketched_beam.
StirrupData beam_stirrups(std::optional<StirrupZone> support, std::optional<StirrupZone> midspan) {
  StirrupData data;
  data.support = std::move(support);
  data.midspan = std::move(midspan);
  data.width = 0.3;
  data.height = 0.5;
  data.cover = 0.025;
  return data;
}

// ---- shared helpers ----------------------------------------------------------------

TEST(ExportHelpers, SafeTextAndFloat) {
  // The cast selects the pointer overload; a null pointer stands for a missing key and gives the
  // dash.
  EXPECT_EQ(_safe_text(static_cast<const Json*>(nullptr)), "-");
  EXPECT_EQ(_safe_text(Json()), "-");
  EXPECT_EQ(_safe_text(Json("  ")), "-");
  EXPECT_EQ(_safe_text(Json(" A-1 ")), "A-1");
  EXPECT_EQ(_safe_text(Json(3)), "3");
  EXPECT_EQ(_safe_text("", "x"), "x");
  EXPECT_DOUBLE_EQ(_safe_float(static_cast<const Json*>(nullptr), 4.0), 4.0);
  EXPECT_DOUBLE_EQ(_safe_float(Json(""), 4.0), 4.0);
  EXPECT_DOUBLE_EQ(_safe_float(Json(" 2.5 ")), 2.5);
  // A decimal comma is not understood, so the text counts as unreadable and the given fallback is
  // returned instead of 3 or 3.5.
  EXPECT_DOUBLE_EQ(_safe_float(Json("3,5"), 1.0), 1.0);
  EXPECT_DOUBLE_EQ(_safe_float(Json::array()), 0.0);
}

TEST(ExportHelpers, NumberFormats) {
  // 0.125 is exact in binary, a true tie, and goes to the even digit: 0.12.
  EXPECT_EQ(_fmt(0.125), "0.12");
  // 2.675 is stored slightly below its decimal value, so it rounds down to 2.67.
  EXPECT_EQ(_fmt(2.675), "2.67");
  EXPECT_EQ(_fmt(1.5, 3), "1.500");
  EXPECT_EQ(_fmt(7.6, 0), "8");
  EXPECT_EQ(_fmt(Json("x")), "0.00");
  struct Case {
    double digits;
    const char* format;
  };
  // The digit count is cut and not rounded, so 3.9 gives three decimals, and negative counts give
  // none.
  for (const Case& c : {Case{2, "0.00"}, Case{0, "0"}, Case{-3, "0"}, Case{3.9, "0.000"}, Case{1, "0.0"}}) {
    EXPECT_EQ(_excel_number_format(c.digits), c.format) << c.digits;
  }
}

TEST(ExportHelpers, ItemTypesAndDisplayNames) {
  struct Case {
    const char* type;
    const char* shape;
    const char* profile;
    bool beam, tiebeam;
    const char* display;
  };
  // Types match regardless of case and in several spellings. The custom shape is trimmed and
  // compared without case, and the profile name is added when there is one; a rect column shows
  // its type alone.
  const Case cases[] = {
      {"Beam", "", "", true, false, "Beam"},
      {"Tie Beam / Sloof", "", "", false, true, "Tie Beam / Sloof"},
      {"SLOOF", "", "", false, true, "Tie Beam / Sloof"},
      {"tiebeam", "", "", false, true, "Tie Beam / Sloof"},
      {"Column", " Custom ", "L-Shape", false, false, "Column | Custom: L-Shape"},
      {"Column", "custom", "", false, false, "Column | Custom"},
      {"Column", "rect", "", false, false, "Column"},
      {"  ", "", "", false, false, "-"},
  };
  for (const Case& c : cases) {
    CalculationResult r;
    r.type = c.type;
    r.item_shape = c.shape;
    r.custom_profile_name = c.profile;
    EXPECT_EQ(_is_beam_item(r), c.beam) << c.type;
    EXPECT_EQ(_is_tiebeam_item(r), c.tiebeam) << c.type;
    EXPECT_EQ(_display_item_type(r), c.display) << c.type;
  }
}

TEST(ExportHelpers, StirrupEntriesFromZoneMaps) {
  CalculationResult beam;
  beam.type = "Beam";
  EXPECT_TRUE(_iter_stirrup_segments(beam).empty());
  beam.stirrup = beam_stirrups(StirrupZone{.dia = 10, .count = 22, .space = 0.1, .length = 1.6}, std::nullopt);
  auto entries = _iter_stirrup_segments(beam);
  ASSERT_EQ(entries.size(), 1u);  // an absent midspan zone gives no entry
  EXPECT_EQ(entries[0].type, "STIRRUP SUPPORT");
  EXPECT_EQ(entries[0].count, 22);
  EXPECT_DOUBLE_EQ(entries[0].width, 0.3);

  // The same zones under another type: the type text decides whether the labels are the beam's or
  // the tie beam's.
  CalculationResult tie = beam;
  tie.type = "Tie Beam / Sloof";
  tie.stirrup->midspan = StirrupZone{.dia = 10, .count = 14};
  entries = _iter_stirrup_segments(tie);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].type, "BEGEL TUMPUAN");
  EXPECT_EQ(entries[1].type, "BEGEL LAPANGAN");
  // The midspan zone sets no length, which must come out as zero.
  EXPECT_DOUBLE_EQ(entries[1].length, 0.0);

  // Explicit entries replace the zone maps.
  engine::StirrupEntry own;
  own.type = "BEGEL";
  // The support and midspan zones are still set here, yet one entry comes back, so the two sources
  // are not merged.
  tie.stirrup_segments = {own};
  ASSERT_EQ(_iter_stirrup_segments(tie).size(), 1u);
  EXPECT_EQ(_iter_stirrup_segments(tie)[0].type, "BEGEL");
}

TEST(ExportHelpers, StackedColumnTexts) {
  CalculationResult column;
  column.type = "Column";
  // One stirrup entry standing for a column storey, with levels as text and sizes in metres.
  auto level = [](const char* from, const char* to, double w, double h) {
    engine::StirrupEntry e;
    e.from_level = from;
    e.to_level = to;
    e.width = w;
    e.height = h;
    return e;
  };
  // A null item is answered with false, so callers need no check of their own.
  EXPECT_FALSE(_is_stack_column_item(nullptr));
  EXPECT_FALSE(_is_stack_column_item(&column));
  EXPECT_EQ(_stack_column_dimension_text(column), "VAR");

  // The repeated GF-LT1 storey counts once, and lt1 matches LT1, so the two 400 x 400 storeys join
  // into GF-LT2. LT2-LT3 changes size and starts a new part. The entry without an upper level and
  // the one of zero width are left out.
  column.stirrup_segments = {level("GF", "LT1", 0.4, 0.4), level("GF", "LT1", 0.4, 0.4),
                             level("lt1", "LT2", 0.4, 0.4), level("LT2", "LT3", 0.3, 0.3),
                             level("LT3", "", 0.3, 0.3), level("LT3", "LT4", 0.0, 0.3)};
  EXPECT_TRUE(_is_stack_column_item(&column));
  EXPECT_EQ(_stack_column_dimension_text(column), "GF-LT2 400 x 400 | LT2-LT3 300 x 300");

  CalculationResult same_level = column;
  // The levels are equal once trimmed and compared without case, so this entry spans no storey.
  same_level.stirrup_segments = {level("LT1", " lt1 ", 0.4, 0.4)};
  EXPECT_FALSE(_is_stack_column_item(&same_level));
  CalculationResult beam = column;
  beam.type = "Beam";
  EXPECT_FALSE(_is_stack_column_item(&beam));
}

TEST(ExportHelpers, DistributeInteger) {
  struct Case {
    long long total, parts;
    std::vector<long long> shares;
  };
  // The remainder goes to the first parts one by one: 7 over 3 is 2 each with 1 left, giving 3, 2,
  // 2. A negative total gives zeros, and a part count of zero or less gives an empty list.
  const Case cases[] = {
      {5, 2, {3, 2}}, {7, 3, {3, 2, 2}}, {2, 3, {1, 1, 0}},
      {0, 3, {0, 0, 0}}, {4, 0, {}}, {-4, 2, {0, 0}}, {3, -1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_distribute_integer(c.total, c.parts), c.shares) << c.total << "/" << c.parts;
  }
}

// ---- clear lengths -------------------------------------------------------------------

TEST(ExportClearLength, SupportFaceAlongTheSegment) {
  // Gives the same 300 x 600 support at the three points used below. The keys are the coordinates
  // with four decimals, so 6/sqrt(2) is found as 4.2426.
  auto supports = [](const char* axis) {
    NodePropertyMap nodes;
    for (const char* key : {"0.0000|0.0000", "6.0000|0.0000", "4.2426|4.2426"}) {
      nodes[key] = {{"node_key", key}, {"width_mm", 300}, {"depth_mm", 600}, {"axis", axis}};
    }
    return nodes;
  };
  struct Case {
    Json row;
    const char* axis;
    double clear;
  };
  const double d = 6.0 / std::sqrt(2.0);
  // Half the support's size along the span is taken off at each end. On axis x that is the 300 mm
  // width, 6 - 0.15 - 0.15 = 5.7; on axis y it is the 600 mm depth, 6 - 0.3 - 0.3 = 5.4.
  const Case cases[] = {
      {span(0, 0, 6, 0), "x", 5.7},
      {span(0, 0, 6, 0), "y", 5.4},
      {span(0, 0, 6, 0), "X ", 5.7},
      {span(0, 0, d, d), "x", 5.4},  // 45 degrees: the larger size
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(_beam_segment_clear_length_m(c.row, supports(c.axis)), c.clear, 1e-9)
        << c.row.dump() << " " << c.axis;
  }
  // A node without a support row deducts nothing at that end.
  NodePropertyMap one_end;
  // With a support at the start alone, one half face is deducted: 6 - 0.15 = 5.85.
  one_end["0.0000|0.0000"] = supports("x")["0.0000|0.0000"];
  EXPECT_NEAR(_beam_segment_clear_length_m(span(0, 0, 6, 0), one_end), 5.85, kTol);
  EXPECT_NEAR(_beam_segment_clear_length_m(span(0, 0, 6, 0), {}), 6.0, kTol);
  // A very short span never goes negative.
  EXPECT_DOUBLE_EQ(_beam_segment_clear_length_m(span(0, 0, 0.1, 0), supports("y")), 0.0);
}

TEST(ExportClearLength, OlderKeySpellingsAreFound) {
  NodePropertyMap nodes;
  // This key has two decimals and a comma, and still has to match the span start at (1.2, 3.4).
  // Half of 400 mm comes off: 4 - 0.2 = 3.8.
  nodes["1.20,3.40"] = {{"width_mm", 400}, {"depth_mm", 400}};
  nodes["5.2000|3.4000"] = Json::object();  // an empty row counts as none
  EXPECT_NEAR(_beam_segment_clear_length_m(span(1.2, 3.4, 5.2, 3.4), nodes), 3.8, kTol);
  // The key "x" is not in the map, so the alternative spelling finds the row. The return value is
  // the full face size; the halving belongs to the clear length.
  EXPECT_DOUBLE_EQ(_support_face_size_m(nodes, "x", span(1.2, 3.4, 5.2, 3.4), {"1.20,3.40"}), 0.4);
  EXPECT_DOUBLE_EQ(_support_face_size_m(nodes, "5.2000|3.4000", span(1.2, 3.4, 5.2, 3.4)), 0.0);
}

TEST(ExportSegments, DefinitionsCodesAndRatios) {
  CalculationResult beam = sketched_beam(spans_along_x({4, 5, 3}), "");
  beam.source_data["beamSketchSummary"] = {{"beamMark", " B-07 "}};
  // An entry that is not an object is skipped without taking a number, so three definitions
  // remain.
  beam.source_data["beamSketchSegments"].push_back("not a row");
  auto defs = _segment_defs_for_export(beam);
  ASSERT_EQ(defs.size(), 3u);
  // The mark comes from the sketch summary here and is trimmed before the span number is added.
  EXPECT_EQ(defs[0].code, "B-07-1");
  EXPECT_EQ(defs[2].code, "B-07-3");
  // The axis ratio is the span's share of the total length, 5 of 4 + 5 + 3 = 12 m; continuous bars
  // are divided by it.
  EXPECT_NEAR(defs[1].axis_ratio, 5.0 / 12.0, kTol);

  beam.source_data.erase("beamSketchSummary");
  beam.code = "";
  // Without a usable mark the codes still need a prefix, and SEG takes its place.
  EXPECT_EQ(_segment_defs_for_export(beam)[0].code, "SEG-1");

  // The index counts from zero and the printed number from one.
  EXPECT_EQ(_segment_export_code("  B-01 ", 1), "B-01-2");
}

// ---- the split -------------------------------------------------------------------------

TEST(ExportSegments, BarLinesSplitByRole) {
  CalculationResult beam = sketched_beam(spans_along_x({4, 5, 3}));
  // The words in the type text decide how a line is split: Kontinu, Tumpuan Ujung, Tumpuan Tengah
  // and Lapangan each follow their own rule below.
  beam.steel = {
      bar("Tul. Atas Kontinu (2D16)", 2, 12.0, 0.4, 0.6),
      bar("Tul. Atas Tumpuan Ujung (4D16)", 5, 1.0, 0.2, 0.3),
      bar("Tul. Bawah Tumpuan Tengah (2D16)", 4, 2.0, 0.0, 0.8),
      bar("Tul. Bawah Lapangan Tambahan (2D16)", 5, 2.5, 0.0, 0.8),
  };
  auto items = _expand_items_for_export({beam});
  ASSERT_EQ(items.size(), 3u);

  // Continuous: the same bars in every span, net and lap by the axis share, hooks at the
  // outer ends only, never spliced.
  struct Cont {
    double net, lap, hook, len;
  };
  // The first span has 4/12 of the 0.6 m lap, 0.2, and half of the 0.4 m hook, 0.2, so 4 + 0.2 +
  // 0.2 = 4.4. The three lengths add up to the original 13.0 m, so no steel is gained or lost.
  const Cont cont[] = {{4.0, 0.2, 0.2, 4.4}, {5.0, 0.25, 0.0, 5.25}, {3.0, 0.15, 0.2, 3.35}};
  for (int i = 0; i < 3; ++i) {
    const auto& line = *items[i].steel.at(0);
    EXPECT_EQ(line.qty, 2);
    EXPECT_NEAR(line.len_net, cont[i].net, kTol);
    EXPECT_NEAR(line.lap, cont[i].lap, kTol);
    EXPECT_NEAR(line.hook, cont[i].hook, kTol);
    EXPECT_NEAR(line.len, cont[i].len, kTol);
    EXPECT_EQ(line.num_bars, 1);
    EXPECT_EQ(line.splice_count, 0);
    EXPECT_FALSE(line.needs_splicing);
    // The hook flag and its detail text must follow the split hook: the middle span has no outer
    // end and so shows neither.
    EXPECT_EQ(line.is_hook_mode, cont[i].hook > 0);
    EXPECT_EQ(line.hook_detail, cont[i].hook > 0 ? "12D (192mm/ujung)" : "-");
  }

  // Lists the bar counts of the lines whose type contains the words, in line order, so the number
  // of lines is checked together with their counts.
  auto count_of = [](const CalculationResult& item, const std::string& words) {
    std::vector<int> qtys;
    for (const auto& line : item.steel) {
      if (line->type.find(words) != std::string::npos) qtys.push_back(line->qty);
    }
    return qtys;
  };
  // End support: 5 bars as 3 in the first span and 2 in the last, full length.
  EXPECT_EQ(count_of(items[0], "Ujung"), std::vector<int>{3});
  EXPECT_TRUE(count_of(items[1], "Ujung").empty());
  EXPECT_EQ(count_of(items[2], "Ujung"), std::vector<int>{2});
  EXPECT_NEAR(items[2].steel.at(1)->len, 1.5, kTol);  // lines keep the order they were added
  // Internal support: 4 bars over the two internal supports, half a line on each side.
  EXPECT_EQ(count_of(items[0], "Tengah"), std::vector<int>{2});
  // The middle span touches both internal supports and gets one line from each; the two are not
  // merged into a single line of 4.
  EXPECT_EQ(count_of(items[1], "Tengah"), (std::vector<int>{2, 2}));
  EXPECT_EQ(count_of(items[2], "Tengah"), std::vector<int>{2});
  for (const auto& line : items[1].steel) {
    if (line->type.find("Tengah") == std::string::npos) continue;
    // The line's 2.0 m net and 0.8 m lap are halved, because the bar reaches equally into the
    // spans on both sides of the support.
    EXPECT_NEAR(line->len_net, 1.0, kTol);
    EXPECT_NEAR(line->lap, 0.4, kTol);
    EXPECT_DOUBLE_EQ(line->hook, 0.0);
  }
  // Mid-span extra: 2, 2 and 1 bars at full length.
  EXPECT_EQ(count_of(items[0], "Lapangan"), std::vector<int>{2});
  EXPECT_EQ(count_of(items[1], "Lapangan"), std::vector<int>{2});
  EXPECT_EQ(count_of(items[2], "Lapangan"), std::vector<int>{1});

  // The given result is untouched.
  EXPECT_EQ(beam.steel[0]->qty, 2);
  EXPECT_DOUBLE_EQ(beam.steel[0]->len, 13.0);
  EXPECT_EQ(beam.steel[1]->qty, 5);
}

TEST(ExportSegments, SingleSpanKeepsWholeLines) {
  CalculationResult beam = sketched_beam(spans_along_x({4}));
  // A single span has both outer ends, so it keeps the whole 0.384 m hook. The internal support
  // line has no second span to share with and stays at 3 bars of 1.0 + 0.2 = 1.2 m.
  beam.steel = {bar("Tul. Atas Kontinu (2D16)", 2, 4.0, 0.384, 0.0),
                bar("Tul. Atas Tumpuan Tengah (2D16)", 3, 1.0, 0.0, 0.2)};
  auto items = _expand_beam_like_export_items(beam);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].code, "B-01-1");
  EXPECT_NEAR(items[0].steel[0]->hook, 0.384, kTol);
  EXPECT_EQ(items[0].steel[1]->qty, 3);
  EXPECT_NEAR(items[0].steel[1]->len, 1.2, kTol);
  // No support nodes are given, so the volume uses the full 4 m.
  EXPECT_NEAR(items[0].volume, 4.0 * 0.3 * 0.5, kTol);
}

TEST(ExportSegments, StirrupsPerSpan) {
  CalculationResult beam = sketched_beam(spans_along_x({6, 6, 6}));
  // The count of 34 is made up of 10 at each outer end and 7 at each of the two internal supports.
  beam.stirrup = beam_stirrups(
      StirrupZone{.dia = 10, .count = 34, .space = 0.1, .length = 1.6, .count_left = 10, .count_right = 10,
                  .count_internal_each = 7},
      StirrupZone{.dia = 10, .count = 25, .space = 0.15, .length = 1.6});
  auto items = _expand_items_for_export({beam});
  ASSERT_EQ(items.size(), 3u);
  // Each internal 7 is shared as 4 to the span before the support and 3 to the span after it: 10 +
  // 4 = 14, 3 + 4 = 7 and 3 + 10 = 13, which add up to 34 again.
  const int support[] = {14, 7, 13};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(items[i].stirrup_segments.size(), 2u);
    const auto& s = items[i].stirrup_segments[0];
    EXPECT_EQ(s.type, "STIRRUP SUPPORT");
    EXPECT_EQ(s.zone, "support");
    EXPECT_EQ(s.count, support[i]);
    EXPECT_DOUBLE_EQ(s.cover, 0.025);
    EXPECT_DOUBLE_EQ(s.width, 0.3);
    EXPECT_EQ(items[i].stirrup_segments[1].count, 8);  // round(25 / 3)
    // The zone data describes the whole beam, so a span must carry its own entries and not both.
    EXPECT_FALSE(items[i].stirrup.has_value());
  }

  // Two spans: 25 midspan stirrups give 12 each (ties to even); count_each_span wins.
  CalculationResult two = sketched_beam(spans_along_x({3, 3}));
  two.stirrup = beam_stirrups(StirrupZone{.dia = 0, .count = 10, .length = 1.6},
                              StirrupZone{.dia = 10, .count = 25, .length = 1.6});
  auto halves = _expand_items_for_export({two});
  ASSERT_EQ(halves[0].stirrup_segments.size(), 1u);  // support entry of diameter 0 dropped
  EXPECT_EQ(halves[0].stirrup_segments[0].count, 12);
  // A count given for each span is used as it is, in place of the division 25 / 2.
  two.stirrup->midspan->count_each_span = 9;
  EXPECT_EQ(_expand_items_for_export({two})[1].stirrup_segments[0].count, 9);
}

TEST(ExportSegments, SegmentItemFields) {
  Json rows = spans_along_x({6, 6});
  CalculationResult beam = sketched_beam(rows);
  // Supports at both ends of both spans, with no axis given: 150 mm comes off at each end, leaving
  // 5.7 m of 6 m.
  beam.source_data["beamSketchSupportNodes"] = Json::array({
      {{"node_key", "0.0000|0.0000"}, {"width_mm", 300}, {"depth_mm", 600}},
      {{"node_key", "6.0000|0.0000"}, {"width_mm", 300}, {"depth_mm", 600}},
      {{"node_key", "12.0000|0.0000"}, {"width_mm", 300}, {"depth_mm", 600}},
  });
  // An unrelated key, to show that the source data is carried into each span item.
  beam.source_data["keep"] = "me";
  beam.b0_thickness = 0.05;
  auto items = _expand_items_for_export({beam});
  ASSERT_EQ(items.size(), 2u);
  const CalculationResult& first = items[0];
  EXPECT_EQ(first.code, "B-01-1");
  EXPECT_EQ(first.mark, "B-01-1");
  EXPECT_EQ(first.qty, 1);
  EXPECT_EQ(first.grid, "-");
  EXPECT_EQ(first.floor, "LT1");
  EXPECT_EQ(first.source_item_id, 7);
  EXPECT_NEAR(first.volume, 5.7 * 0.3 * 0.5, kTol);
  // Two sides below the slab, 0.5 - 0.12 = 0.38 m high, plus the 0.3 m wide underside.
  EXPECT_NEAR(first.formwork, 2 * 5.7 * 0.38 + 5.7 * 0.3, kTol);
  // b0_thickness alone gives no volume while the beam is not on the ground.
  EXPECT_DOUBLE_EQ(first.b0_volume, 0.0);
  EXPECT_EQ(first.source_data["_export_segment_item"], true);
  EXPECT_EQ(first.source_data["_export_segment_code"], "B-01-1");
  // The stored index counts from zero, while the code of the same item ends in 2.
  EXPECT_EQ(items[1].source_data["_export_segment_index"], 1);
  // The mark without the span number, so that the spans of one beam can be traced back to it.
  EXPECT_EQ(first.source_data["_export_base_mark"], "B-01");
  EXPECT_EQ(first.source_data["keep"], "me");
  // The markers go into copies. If they leaked into the original, its next expansion would take it
  // for a finished span and pass it through.
  EXPECT_FALSE(beam.source_data.contains("_export_segment_item"));

  // On the ground: no formwork, B0 over the axis length.
  beam.on_ground = true;
  beam.source_data["beamB0Thick"] = 0.05;
  auto ground = _expand_items_for_export({beam});
  EXPECT_DOUBLE_EQ(ground[0].formwork, 0.0);
  // B0 runs under the supports as well, so it uses the axis length of 6 m and not the clear 5.7 m.
  EXPECT_NEAR(ground[0].b0_volume, 6.0 * 0.3 * 0.05, kTol);

  // Width and height fall back to the stirrup data.
  beam.source_data.erase("beamWidth");
  // One size is missing and the other cannot be read as a number; both must lead to the stirrup
  // data, giving 5.7 x 0.25 x 0.4.
  beam.source_data["beamHeight"] = "";
  beam.stirrup = beam_stirrups(std::nullopt, std::nullopt);
  beam.stirrup->width = 0.25;
  beam.stirrup->height = 0.4;
  EXPECT_NEAR(_expand_items_for_export({beam})[0].volume, 5.7 * 0.25 * 0.4, kTol);
}

TEST(ExportSegments, TieBeamUsesTheAxisLength) {
  CalculationResult tie = sketched_tiebeam(spans_along_x({4, 2}));
  // This support would shorten a beam span by 0.2 m; the volume below shows that a tie beam
  // ignores it.
  tie.source_data["tieSketchSupportNodes"] =
      Json::array({{{"node_key", "4.0000|0.0000"}, {"width_mm", 400}, {"depth_mm", 400}}});
  tie.stirrup = beam_stirrups(StirrupZone{.dia = 10, .count = 20, .length = 1.2, .count_left = 5, .count_right = 5,
                                          .count_internal_each = 10},
                              StirrupZone{.dia = 10, .length = 1.2, .count_each_span = 6});
  auto items = _expand_items_for_export({tie});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].code, "TB-01-1");
  EXPECT_EQ(items[0].grid, "A");
  // The full 4 m axis length counts: 4 x 0.25 x 0.4 = 0.4.
  EXPECT_NEAR(items[0].volume, 4 * 0.25 * 0.4, kTol);
  // Two sides at the full 0.4 m height, with no slab deduction and no underside.
  EXPECT_NEAR(items[0].formwork, 2 * 4 * 0.4, kTol);
  EXPECT_NEAR(items[1].b0_volume, 2 * 0.25 * 0.05, kTol);
  EXPECT_EQ(items[0].stirrup_segments[0].type, "BEGEL TUMPUAN");
  // The outer end brings 5 and half of the 10 at the internal support brings another 5.
  EXPECT_EQ(items[0].stirrup_segments[0].count, 10);
  EXPECT_EQ(items[0].stirrup_segments[1].type, "BEGEL LAPANGAN");
}

TEST(ExportSegments, QuantityAboveOneCoversAllMembers) {
  CalculationResult tie = sketched_tiebeam(spans_along_x({4, 2}));
  tie.qty = 3;
  // The 6 bars already cover three members of 2 bars each.
  tie.steel = {bar("Tul. Atas Kontinu (2D13)", 6, 6.0, 0.3, 0.0)};
  auto items = _expand_items_for_export({tie});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].qty, 3);
  // Concrete, formwork and B0 are multiplied by the quantity because they are recomputed from one
  // span's sizes. The bar count is taken from the result and must not be multiplied again.
  EXPECT_NEAR(items[0].volume, 3 * 4 * 0.25 * 0.4, kTol);
  EXPECT_NEAR(items[1].formwork, 3 * 2 * 2 * 0.4, kTol);
  EXPECT_NEAR(items[1].b0_volume, 3 * 2 * 0.25 * 0.05, kTol);
  EXPECT_EQ(items[0].steel[0]->qty, 6);  // the bars of all three members, as before
}

TEST(ExportSegments, PassThroughCases) {
  // Each case must come back as the one unchanged item: already a span, no rows, no rows key, a
  // type that is not split, and rows stored under the other type's key.
  CalculationResult already = sketched_beam(spans_along_x({3, 3}));
  already.source_data["_export_segment_item"] = true;
  CalculationResult no_rows = sketched_beam(Json::array());
  CalculationResult no_key = sketched_beam(spans_along_x({3}));
  no_key.source_data.erase("beamSketchSegments");
  CalculationResult slab = sketched_beam(spans_along_x({3, 3}));
  slab.type = "Slab";
  CalculationResult tie_with_beam_rows = sketched_beam(spans_along_x({3, 3}));
  tie_with_beam_rows.type = "Tie Beam / Sloof";  // reads tieSketchSegments only

  for (const CalculationResult& item : {already, no_rows, no_key, slab, tie_with_beam_rows}) {
    auto out = _expand_items_for_export({item});
    ASSERT_EQ(out.size(), 1u) << item.type;
    EXPECT_EQ(out[0].code, item.code);
    EXPECT_EQ(out[0].source_data, item.source_data);
  }
  // Expanding an expanded list changes nothing.
  auto once = _expand_items_for_export({sketched_beam(spans_along_x({3, 3}))});
  // Each span item still holds the sketch rows in its source data, so it is the marker that stops
  // a second split into four.
  auto twice = _expand_items_for_export(once);
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[1].code, "B-01-2");
}

// The 18 m beam of three 6 m spans on four 300 x 600 supports, computed by the engine: each
// span is detailed on its clear 5.7 m (zones of 1.425 m at the supports, 2.85 m midspan).
TEST(ExportSegments, EighteenMetreBeamEndToEnd) {
  // Row lengths and support sizes are in metres and millimetres respectively, as they are in the
  // payload.
  Json rows = spans_along_x({6, 6, 6});
  Json nodes = Json::array();
  for (const char* key : {"0.0000|0.0000", "6.0000|0.0000", "12.0000|0.0000", "18.0000|0.0000"}) {
    nodes.push_back({{"node_key", key}, {"support_type", "column"}, {"width_mm", 300},
                     {"depth_mm", 600}, {"diameter_mm", 300}, {"axis", "x"}});
  }
  Json payload = {
      {"beamMark", "B-01"},           {"beamFloor", "LT2"},         {"beamGrid", "A/1-4"},
      {"beamLength", 18.0},           {"beamWidth", 0.3},           {"beamHeight", 0.5},
      {"beamQty", 1},                 {"beamConcrete", "K250"},     {"beamSlabThick", 0.12},
      {"beamSupportCount", 4},        {"beamBarLength", 12},        {"beamHookType", 12},
      {"beamSupportTopBar", 4},       {"beamSupportTopDia", 16},    {"beamSupportBotBar", 2},
      {"beamSupportBotDia", 16},      {"beamMidTopBar", 2},         {"beamMidTopDia", 16},
      {"beamMidBotBar", 4},           {"beamMidBotDia", 16},        {"beamSupportStirrupDia", 10},
      {"beamSupportStirrupSpace", 100}, {"beamMidStirrupDia", 10},  {"beamMidStirrupSpace", 150},
      {"beamSketchSegments", rows},   {"beamSketchSupportNodes", nodes},
      {"beamSketchSummary", {{"beamMark", "B-01"}}},
  };
  engine::Calculator calculator;
  CalculationResult result = calculator.calculate_beam(payload);
  result.element_key = "beam";
  // The expansion reads the sketch rows and section sizes from source_data, so the payload is
  // attached to the result before the call.
  result.source_data = payload;
  result.source_item_id = 3;

  auto items = _expand_items_for_export({result});
  ASSERT_EQ(items.size(), 3u);
  const char* codes[] = {"B-01-1", "B-01-2", "B-01-3"};
  // The outer spans carry one 12D hook of a 16 mm bar, 192 mm, which is the difference between
  // 6469 and 6277.
  const long long continuous[] = {6469, 6277, 6469};
  const int support_stirrups[] = {30, 30, 30};
  for (int i = 0; i < 3; ++i) {
    const CalculationResult& item = items[i];
    EXPECT_EQ(item.code, codes[i]);
    EXPECT_EQ(item.qty, 1);
    EXPECT_NEAR(item.volume, 5.7 * 0.3 * 0.5, kTol);
    bool seen_continuous = false;
    for (const auto& line : item.steel) {
      if (line->type.find("Atas Kontinu") != std::string::npos) {
        EXPECT_EQ(mm(line->len), continuous[i]) << codes[i];
        seen_continuous = true;
      }
      if (line->type.find("Atas Tumpuan Ujung") != std::string::npos) {
        EXPECT_EQ(mm(line->len), 2033);
        // The middle span has no outer end, so an end support line must not appear there.
        EXPECT_NE(i, 1);
      }
      if (line->type.find("Atas Tumpuan Tengah") != std::string::npos) {
        // Again 192 mm less than the 2033 of the end support bar, which has a hook.
        EXPECT_EQ(mm(line->len), 1841);
      }
    }
    // Without this flag the length check would pass unnoticed if the continuous line were missing.
    EXPECT_TRUE(seen_continuous);
    ASSERT_FALSE(item.stirrup_segments.empty());
    EXPECT_EQ(item.stirrup_segments[0].count, support_stirrups[i]);
    // 2.85 m at 150 mm is 19 gaps and therefore 20 stirrups, counted on the span's own clear
    // length.
    EXPECT_EQ(item.stirrup_segments[1].count, 20);
  }
}

}  // namespace
}  // namespace kalvoro::export_utils
