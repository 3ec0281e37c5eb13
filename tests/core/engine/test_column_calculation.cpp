/*
 * Checks the column calculation from JSON payload to result: volumes, formwork, main bars, ties,
 * notes and transitions. Small builders make a payload with either one set of column keys or a
 * list of stacked levels, and the tests pass it to Calculator and compare the result with figures
 * worked out by hand. Single-level payloads are strict about unreadable values, while stacked ones
 * fall back to defaults, and both sides are pinned here. Later tests cover how a payload is
 * matched with its own row in a sketch, comparing whole results as text. The tests share only the
 * builders and helpers, and each sets up its own calculator.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/engine/calculator.h"
#include "core/engine/column_calculation.h"
#include "core/engine/column_main_bars.h"
#include "core/engine/column_sources.h"

namespace kalvoro::engine {
namespace {

// Absolute tolerance, in the unit of the value compared, which absorbs floating-point noise but
// not a wrong count, lap or hook.
constexpr double kTol = 1e-9;

// Base payload of a 0.4 x 0.4 x 3.0 m column with 8D16 bars and ties at 100 and 150 mm. Quantity,
// concrete grade and grid are left out on purpose, so tests built on it also rely on their
// defaults. Many expected numbers below derive from these values, so changing one here breaks
// them.
Json single_level(Json extra = Json::object()) {
  Json payload = {{"colMark", "C-01"},         {"colFloor", "GF"},   {"colHeight", 3.0},     {"colWidth", 0.4},
                  {"colDepth", 0.4},           {"colMainBar", 8},    {"colMainDia", 16},     {"colSupportTieDia", 10},
                  {"colSupportTieSpace", 100}, {"colMidTieDia", 10}, {"colMidTieSpace", 150}};
  // Entries of extra replace base keys of the same name or add new ones, so a test spells out just
  // what differs from the base column.
  for (const auto& [key, value] : extra.items()) payload[key] = value;
  return payload;
}

// One level of a stack, with the same section and ties as the single-level payload but under
// snake_case keys. Heights and sections are in metres, diameters and spacings in millimetres.
Json level(const char* from, const char* to, double height, int bars, int dia, Json extra = Json::object()) {
  Json segment = {{"from_level", from}, {"to_level", to},        {"height", height},
                  {"width", 0.4},       {"depth", 0.4},          {"main_bar", bars},
                  {"main_dia", dia},    {"support_tie_dia", 10}, {"support_tie_space", 100},
                  {"mid_tie_dia", 10},  {"mid_tie_space", 150}};
  for (const auto& [key, value] : extra.items()) segment[key] = value;
  return segment;
}

// Wraps levels into a stacked payload. They are listed from the lowest up: an embedment lengthens
// the bars of the first one, and the floor label runs from the first name to the last.
Json stack(std::vector<Json> levels, Json extra = Json::object()) {
  Json payload = {{"colMark", "C-01-1"}, {"colSegments", Json(levels)}};
  for (const auto& [key, value] : extra.items()) payload[key] = value;
  return payload;
}

// Baseline for the other single-level tests. Volume is 0.4 x 0.4 x 3.0 = 0.48 and formwork is the
// perimeter 1.6 x 3.0 = 4.8. The grid and the grade K250 are not in the payload, so those two
// lines pin defaults.
TEST(ColumnSingleLevel, PlainColumn) {
  const Calculator calculator;
  const CalculationResult result = calculator.calculate_column(single_level());
  EXPECT_EQ(result.code, "C-01");
  EXPECT_EQ(result.floor, "GF");
  EXPECT_EQ(result.grid, "-");
  EXPECT_EQ(result.type, "Column");
  EXPECT_EQ(result.concrete, "K250");
  EXPECT_NEAR(result.volume, 0.48, kTol);
  EXPECT_NEAR(result.formwork, 4.8, kTol);
  ASSERT_EQ(result.steel.size(), 1u);
  const SteelItem& bar = *result.steel[0];
  EXPECT_EQ(bar.type, "Tul. Utama (8D16)");
  EXPECT_EQ(bar.qty, 8);
  // The bar is the column height plus a 12-diameter hook at both ends: 12 x 16 mm = 192 mm, twice
  // 0.384 m, so 3.0 + 0.384 = 3.384. The hook field holds both ends together, the detail text
  // gives one end.
  EXPECT_NEAR(bar.len, 3.384, kTol);
  EXPECT_NEAR(bar.hook, 0.384, kTol);
  EXPECT_EQ(bar.hook_detail, "12D (192mm/ujung)");
  EXPECT_EQ(bar.num_bars, 1);
  EXPECT_EQ(bar.splice_count, 0);
  EXPECT_TRUE(bar.is_hook_mode);
  // 40 diameters: 40 x 0.016 = 0.64.
  EXPECT_NEAR(bar.ld, 0.64, kTol);
  // Must be an ASSERT, since the lines after it dereference the optional.
  ASSERT_TRUE(result.stirrup.has_value());
  // Two thirds of the height are support zone and one third is midspan, and each zone counts whole
  // spacings plus one: 2.0 / 0.1 gives 20 + 1 = 21, and 1.0 / 0.15 = 6.67 gives 6 + 1 = 7.
  EXPECT_EQ(result.stirrup->support->count, 21);
  EXPECT_EQ(result.stirrup->midspan->count, 7);
  // The 2.5 cm cover comes off both sides, leaving 0.35 x 0.35: 2 x (0.35 + 0.35) = 1.4, plus 0.2
  // for the tie's ends, makes 1.6.
  EXPECT_NEAR(result.stirrup->support->length, 1.6, kTol);
  EXPECT_NEAR(result.stirrup->support->space, 0.1, kTol);
  EXPECT_EQ(result.stirrup->midspan->zone, "midspan");
  EXPECT_EQ(result.stirrup->total_count, 28);
  // 28 ties x 1.6 m x 0.617 kg/m = 27.6416.
  EXPECT_NEAR(result.stirrup->nett_weight, 27.6416, 1e-9);
  EXPECT_EQ(result.stirrup->weight_with_loss, result.stirrup->nett_weight);
  // Without cross-ties a single-level column lists no separate tie lines; its figures sit in the
  // support and midspan parts of stirrup. A stacked column lists its lines in any case.
  EXPECT_TRUE(result.stirrup_segments.empty());
  EXPECT_TRUE(result.use_hook);
  EXPECT_EQ(result.hook_type, 12);
  EXPECT_EQ(result.cover_type, "2.5cm");
  EXPECT_EQ(result.item_shape, "rect");
  EXPECT_EQ(result.b0_volume, 0.0);
  EXPECT_NEAR(result.mix.cement, 8.0, kTol);
}

// Cross-ties are laid at every tie tier, so two along x double the zone counts: 21 x 2 = 42 and 7
// x 2 = 14, which adds 56 to the 28 ties. Their weight is 56 x 0.47 m x 0.617 kg/m = 16.23944.
TEST(ColumnSingleLevel, CrossTiesAddLinesCountAndWeight) {
  const Calculator calculator;
  const CalculationResult result =
      calculator.calculate_column(single_level({{"colHookCountX", 2}, {"colHookDia", 10}}));
  EXPECT_EQ(result.stirrup->total_count, 28 + 56);
  EXPECT_NEAR(result.stirrup->nett_weight, 27.6416 + 16.23944, 1e-9);
  ASSERT_EQ(result.stirrup_segments.size(), 4u);
  // The order matters: ties first, then cross-ties, with support before midspan in both. A single
  // level has one floor name, so it serves as start, end and segment label alike.
  const char* types[] = {"STIRRUP GF SUPPORT", "STIRRUP GF MIDSPAN", "KAIT X GF SUPPORT", "KAIT X GF MIDSPAN"};
  const int counts[] = {21, 7, 42, 14};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(result.stirrup_segments[i].type, types[i]);
    EXPECT_EQ(result.stirrup_segments[i].count, counts[i]);
    EXPECT_EQ(result.stirrup_segments[i].from_level, "GF");
    EXPECT_EQ(result.stirrup_segments[i].to_level, "GF");
    EXPECT_EQ(result.stirrup_segments[i].segment, "GF");
  }
  // The depth less cover on both sides plus 0.12 for the ends: 0.4 - 0.05 + 0.12 = 0.47.
  EXPECT_NEAR(result.stirrup_segments[2].length, 0.47, kTol);
  EXPECT_EQ(result.stirrup_segments[2].axis, "x");
  EXPECT_EQ(result.stirrup_segments[2].count_per_tier, 2);
  EXPECT_EQ(result.stirrup_segments[3].zone, "midspan");

  // Cross-ties along y span the width; a blank floor labels the lines "-".
  const CalculationResult y = calculator.calculate_column(
      single_level({{"colHookCountY", 1}, {"colHookCountX", ""}, {"colWidth", 0.5}, {"colFloor", " "}}));
  // The blank x count reads as no cross-ties rather than as an error, so the y lines come straight
  // after the two tie lines.
  ASSERT_EQ(y.stirrup_segments.size(), 4u);
  EXPECT_EQ(y.stirrup_segments[2].type, "KAIT Y - SUPPORT");
  // With the width at 0.5 and the depth still 0.4, the length tells which side is spanned: 0.5 -
  // 0.05 + 0.12 = 0.57, where the depth would give 0.47.
  EXPECT_NEAR(y.stirrup_segments[2].length, 0.57, kTol);
}

TEST(ColumnSingleLevel, ZonesUseTheDoublesOfTwoThirdsAndOneThird) {
  // 2.1 m x 0.6666666666666666 is just below 1.4 m, so 14 support ties at 100 mm
  // (2.1 x 2 / 3 would give 15); the mid zone likewise gives 7, not 8.
  const CalculationResult result =
      Calculator().calculate_column(single_level({{"colHeight", 2.1}, {"colMidTieSpace", 100}}));
  EXPECT_EQ(result.stirrup->support->count, 14);
  EXPECT_EQ(result.stirrup->midspan->count, 7);
}

// The inputs themselves fit a 32-bit int; it is the products that do not. 2000000000 columns x 8
// bars is 16 billion, and 900000000 cross-ties x 21 tiers x 1000 columns is far beyond that. Such
// a payload must be rejected, not give a wrapped count.
TEST(ColumnSingleLevel, HugeCountsFailInsteadOfWrapping) {
  EXPECT_THROW(Calculator().calculate_column(single_level({{"colQty", 2000000000}})), InvalidInputError);
  EXPECT_THROW(Calculator().calculate_column(
                   stack({level("GF", "LT1", 3.0, 8, 16, {{"hook_count_x", 900000000}})}, {{"colQty", 1000}})),
               InvalidInputError);
}

// A 14 m bar with hooks needs 14.384 m, more than one stock bar, so two are joined by one splice.
// The lap is the 0.64 m development length x the default overlap factor 1.3 = 0.832, and the total
// becomes 14.0 + 0.384 + 0.832 = 15.216.
TEST(ColumnSingleLevel, TallColumnSplicesOnTheStockBar) {
  const Calculator calculator;
  const CalculationResult result = calculator.calculate_column(single_level({{"colHeight", 14.0}}));
  ASSERT_EQ(result.steel.size(), 1u);
  EXPECT_EQ(result.steel[0]->num_bars, 2);
  EXPECT_EQ(result.steel[0]->splice_count, 1);
  EXPECT_TRUE(result.steel[0]->needs_splicing);
  EXPECT_NEAR(result.steel[0]->lap, 0.832, kTol);
  EXPECT_NEAR(result.steel[0]->len, 15.216, kTol);
  EXPECT_NEAR(result.lap_length, 0.832, kTol);
}

// Separates three kinds of input: an absent key gets a fallback, an unknown grade is replaced by
// the first one in the table, and text where a number belongs throws. The replaced grade is also
// what the result reports.
TEST(ColumnSingleLevel, DefaultsAndFailures) {
  const Calculator calculator;
  // Absent keys take the calculation's own fallbacks: 0.3 x 0.3 x 3 m, 8D16.
  const CalculationResult defaults = calculator.calculate_column(Json::object());
  EXPECT_EQ(defaults.code, "C-XX");
  EXPECT_EQ(defaults.floor, "-");
  EXPECT_NEAR(defaults.volume, 0.27, kTol);
  EXPECT_EQ(defaults.steel.size(), 1u);
  // A grade outside the mix table computes as the first grade.
  EXPECT_EQ(calculator.calculate_column(single_level({{"colConcrete", "K999"}})).concrete, "K175");
  // No main bars, no bar line.
  EXPECT_TRUE(calculator.calculate_column(single_level({{"colMainBar", 0}})).steel.empty());
  // A stored value that is not a number fails the element.
  for (const char* key : {"colHeight", "colWidth", "colMainBar", "colSupportTieSpace", "colQty"}) {
    EXPECT_THROW(calculator.calculate_column(single_level({{key, "abc"}})), InvalidInputError) << key;
  }
  // An embedment lengthens the bars but leaves concrete and formwork.
  const CalculationResult embedded = calculator.calculate_column(single_level({{"colEmbedDepth", 0.5}}));
  // 3.384 + 0.5 = 3.884. Volume stays that of the 3.0 m height.
  EXPECT_NEAR(embedded.steel[0]->len, 3.884, kTol);
  EXPECT_NEAR(embedded.volume, 0.48, kTol);
}

TEST(ColumnSingleLevel, CustomProfileSection) {
  const Calculator calculator;
  const Json profile = Json::parse(
      R"({"profile_name": "L-700", "points": [[0.1, 0.1], [0.8, 0.1], [0.8, 0.35], [0.35, 0.35], [0.35, 0.8], [0.1, 0.8]]})");
  const CalculationResult result = calculator.calculate_column(
      single_level({{"colWidth", 0.7}, {"colDepth", 0.7}, {"itemShape", "custom"}, {"colCustomProfile", profile}}));
  EXPECT_NEAR(result.volume, 0.2875 * 3.0, 1e-9);
  EXPECT_NEAR(result.formwork, 2.8 * 3.0, 1e-9);
  EXPECT_EQ(result.item_shape, "custom");
  EXPECT_EQ(result.custom_profile_name, "L-700");
  // "custom" without a profile is computed as a rectangle.
  const CalculationResult bare = calculator.calculate_column(single_level({{"itemShape", "custom"}}));
  EXPECT_EQ(bare.item_shape, "custom");
  EXPECT_NEAR(bare.volume, 0.48, kTol);
}

// Expected values for one main bar line of a stack. In every row of the table below, len is the
// sum of len_net, lap and hook, so a row can be checked on its own. Rows are filled by position,
// so the field order matters.
struct Piece {
  std::string type;
  double len_net;
  double lap;
  double hook;
  double len;
};

// Compares by position, so the order of the bar lines is part of what is tested. The size check
// guards the indexing below it, but as an ASSERT in a helper it leaves just this function: the
// calling test goes on.
void expect_pieces(const CalculationResult& result, const std::vector<Piece>& pieces) {
  ASSERT_EQ(result.steel.size(), pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const SteelItem& bar = *result.steel[i];
    EXPECT_EQ(bar.type, pieces[i].type) << i;
    EXPECT_NEAR(bar.len_net, pieces[i].len_net, kTol) << bar.type;
    EXPECT_NEAR(bar.lap, pieces[i].lap, kTol) << bar.type;
    EXPECT_NEAR(bar.hook, pieces[i].hook, kTol) << bar.type;
    EXPECT_NEAR(bar.len, pieces[i].len, kTol) << bar.type;
  }
}

// Covers how bars pass from one level to the next. With a new diameter the lower bars run half the
// upper height past the floor and lap there; with fewer bars the surplus stops at the floor; with
// more, the common bars run through and the extra ones start with a lap.
TEST(ColumnStack, ExamplesPieceByPiece) {
  struct Case {
    const char* name;
    std::vector<Json> levels;
    double factor;
    std::vector<Piece> pieces;
  };
  // In the first case the lower bar is 3.0 + 0.5 x 3.0 = 4.5 net and the upper one has the other
  // 1.5. Both carry a lap of 20 x 1.3 = 26 diameters of D13, 0.338, and one hook of 12 of their
  // own diameters. At factor 1.0 the lap is 20 x 0.013 = 0.26. Bars without a splice carry two
  // hooks instead: 3.0 + 0.384 for the four that stop, 6.0 + 0.384 for those running through.
  const std::vector<Case> cases = {
      {"diameter change",
       {level("GF", "LT1", 3.0, 8, 16), level("LT1", "LT2", 3.0, 8, 13)},
       1.3,
       {{"Tul. Utama Sambungan bawah LT1 (8D16)", 4.5, 0.338, 0.192, 5.03},
        {"Tul. Utama Lanjut LT1-LT2 (8D13)", 1.5, 0.338, 0.156, 1.994}}},
      {"diameter change at factor 1.0",
       {level("GF", "LT1", 3.0, 8, 16), level("LT1", "LT2", 3.0, 8, 13)},
       1.0,
       {{"Tul. Utama Sambungan bawah LT1 (8D16)", 4.5, 0.26, 0.192, 4.952},
        {"Tul. Utama Lanjut LT1-LT2 (8D13)", 1.5, 0.26, 0.156, 1.916}}},
      {"reduction",
       {level("GF", "LT1", 3.0, 12, 16), level("LT1", "LT2", 3.0, 8, 16)},
       1.3,
       {{"Tul. Utama Mati transisi LT1 (4D16)", 3.0, 0.0, 0.384, 3.384},
        {"Tul. Utama Lanjut GF-LT2 (8D16)", 6.0, 0.0, 0.384, 6.384}}},
      {"increase",
       {level("GF", "LT1", 3.0, 8, 16), level("LT1", "LT2", 3.0, 12, 16)},
       1.3,
       {{"Tul. Utama Lanjut GF-LT2 (8D16)", 6.0, 0.0, 0.384, 6.384},
        {"Tul. Utama Lanjut LT1-LT2 (4D16)", 1.5, 0.416, 0.192, 2.108}}},
      {"bars start at the second level",
       {level("GF", "LT1", 3.0, 0, 16), level("LT1", "LT2", 3.0, 8, 16)},
       1.3,
       {{"Tul. Utama Lanjut LT1-LT2 (8D16)", 1.5, 0.416, 0.192, 2.108}}},
      {"embedment lengthens the lowest pieces",
       {level("GF", "LT1", 3.0, 8, 16), level("LT1", "LT2", 3.0, 8, 13)},
       1.3,
       {{"Tul. Utama Sambungan bawah LT1 (8D16)", 5.0, 0.338, 0.192, 5.53},
        {"Tul. Utama Lanjut LT1-LT2 (8D13)", 1.5, 0.338, 0.156, 1.994}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh calculator for each case, since the overlap factor is state that would carry over to
    // the next one.
    Calculator calculator;
    calculator.set_splice_overlap_factor(c.factor);
    Json extra = Json::object();
    // The embedment is switched on by the case's name, so renaming that case would silently drop
    // the extra 0.5 m and fail its first piece.
    if (std::string(c.name).starts_with("embedment")) extra["colEmbedDepth"] = 0.5;
    const CalculationResult result = calculator.calculate_column(stack(c.levels, extra));
    expect_pieces(result, c.pieces);
    // These three hold for all cases because the levels share one section and add up to 6 m: 0.16
    // x 6 = 0.96 and 1.6 x 6 = 9.6. Bars, laps and embedment must not affect them.
    EXPECT_EQ(result.floor, "GF-LT2");
    EXPECT_NEAR(result.volume, 0.96, kTol);
    EXPECT_NEAR(result.formwork, 9.6, kTol);
  }
}

// Pins the exact Indonesian note texts and the transition records, so any change of wording shows
// up here.
TEST(ColumnStack, NotesAndTransitions) {
  Calculator calculator;
  CalculationResult change =
      calculator.calculate_column(stack({level("GF", "LT1", 3.0, 8, 16), level("LT1", "LT2", 3.0, 8, 13)}));
  const std::string continue_note = "Transisi LT1 @ 0,5H | 4 batang sudut lanjut + 4 batang sisi lanjut simetris";
  EXPECT_EQ(change.steel[0]->detail_note, continue_note + " | Splice bawah 26D13");
  // The phrase on corner and side bars appears twice on purpose: once inside the already joined
  // transition note and once as a part of its own. Notes drop repeated whole parts, not repeats
  // inside a joined part.
  EXPECT_EQ(change.steel[1]->detail_note,
            continue_note +
                " | Splice atas 26D13 | 4 batang sudut lanjut + 4 batang sisi lanjut simetris | "
                "Terminasi atas 12D ke LT2");
  EXPECT_EQ(change.steel[0]->hook_detail, "12D (192mm/ujung)");
  ASSERT_EQ(change.column_transitions.size(), 1u);
  const Json& transition = change.column_transitions[0];
  EXPECT_EQ(transition["mode"], "change_dia");
  EXPECT_EQ(transition["level"], "LT1");
  EXPECT_EQ(transition["splice_rule"], "0.5H");
  // The lap is measured in the upper bar's 13 mm, not the lower bar's 16 mm, in line with
  // lap_length 26 x 0.013 = 0.338.
  EXPECT_EQ(transition["lap_dia"], 13);
  EXPECT_EQ(transition["from_dia"], 16);
  EXPECT_EQ(transition["to_dia"], 13);
  EXPECT_EQ(transition["lower_splice_note"], continue_note + " | Splice bawah 26D13");
  EXPECT_EQ(transition["dead_note"], "Batang sudut tetap lanjut | Terminasi di LT1 + 12D");
  EXPECT_NEAR(change.lap_length, 0.338, kTol);

  // The note must follow the calculator's factor: 20 x 1.0 gives 20D13 where the default 1.3 gave
  // 26D13.
  calculator.set_splice_overlap_factor(1.0);
  change = calculator.calculate_column(stack({level("GF", "LT1", 3.0, 8, 16), level("LT1", "LT2", 3.0, 8, 13)}));
  EXPECT_NE(change.steel[0]->detail_note.find("Splice bawah 20D13"), std::string::npos);
  EXPECT_NE(change.steel[1]->detail_note.find("Splice atas 20D13"), std::string::npos);

  // Going from 12 to 8 bars of one diameter, the four corner bars and four side bars continue and
  // the other four side bars end at LT1 with a 12-diameter hook.
  const CalculationResult reduce =
      Calculator().calculate_column(stack({level("GF", "LT1", 3.0, 12, 16), level("LT1", "LT2", 3.0, 8, 16)}));
  EXPECT_EQ(reduce.steel[0]->detail_note,
            "4 batang sisi mati simetris | Batang sudut tetap lanjut | Terminasi di LT1 + 12D");
  EXPECT_EQ(reduce.steel[1]->detail_note,
            "4 batang sudut lanjut + 4 batang sisi lanjut simetris | Lanjut ke LT2 | "
            "4 batang sudut lanjut + 4 batang sisi lanjut simetris | Terminasi atas 12D ke LT2");
  ASSERT_EQ(reduce.column_transitions.size(), 1u);
  EXPECT_EQ(reduce.column_transitions[0]["mode"], "reduce_same_dia");
  EXPECT_EQ(reduce.column_transitions[0]["splice_rule"], "level+12D");
  EXPECT_EQ(reduce.column_transitions[0]["from_count"], 12);
  EXPECT_EQ(reduce.column_transitions[0]["to_count"], 8);
  // Nothing is spliced when the diameter stays the same, so the key is absent rather than zero.
  EXPECT_FALSE(reduce.column_transitions[0].contains("lap_dia"));

  // A rise in bars, or no change, records no transition.
  EXPECT_TRUE(Calculator()
                  .calculate_column(stack({level("GF", "LT1", 3.0, 8, 16), level("LT1", "LT2", 3.0, 12, 16)}))
                  .column_transitions.empty());
}

// Checks that one bar line can pass through a reduction and then end in a splice. The middle line
// runs 4.0 + 3.0 + 0.5 x 3.0 = 8.5 m, and its lap is 26 x 0.016 = 0.416, again by the upper
// diameter.
TEST(ColumnStack, ThreeLevelsReduceThenChangeDiameter) {
  const CalculationResult result = Calculator().calculate_column(
      stack({level("GF", "LT1", 4.0, 12, 19), level("LT1", "LT2", 3.0, 8, 19), level("LT2", "LT3", 3.0, 8, 16)}));
  // 4 bars stop at LT1; the 8 that go on splice 1.5 m above LT2 onto 8D16.
  ASSERT_EQ(result.steel.size(), 3u);
  EXPECT_EQ(result.steel[0]->type, "Tul. Utama Mati transisi LT1 (4D19)");
  EXPECT_EQ(result.steel[1]->type, "Tul. Utama Sambungan bawah LT2 (8D19)");
  EXPECT_NEAR(result.steel[1]->len_net, 8.5, kTol);
  EXPECT_NEAR(result.steel[1]->lap, 0.416, kTol);
  // rfind with position 0 can match just at the start, so this tests a prefix and leaves the rest
  // of the note open.
  EXPECT_EQ(
      result.steel[1]->detail_note.rfind("4 batang sudut lanjut + 4 batang sisi lanjut simetris | Lanjut ke LT2", 0),
      0u);
  EXPECT_EQ(result.steel[2]->type, "Tul. Utama Lanjut LT2-LT3 (8D16)");
  EXPECT_NEAR(result.steel[2]->len_net, 1.5, kTol);
  EXPECT_EQ(result.column_transitions.size(), 2u);
  EXPECT_EQ(result.floor, "GF-LT3");
}

// Compares with a quantity of 1 instead of fixed numbers, so concrete and bar count are both shown
// to be scaled by one. The value -0.5 covers a negative fraction as well as whole numbers.
TEST(ColumnStack, QuantitiesOfZeroOrBelowCountAsOneColumn) {
  const Calculator calculator;
  const CalculationResult one = calculator.calculate_column(stack({level("GF", "LT1", 3.0, 8, 16)}, {{"colQty", 1}}));
  for (const Json& qty : {Json(0), Json(-3), Json(-0.5)}) {
    SCOPED_TRACE(qty.dump());
    const CalculationResult result = calculator.calculate_column(stack({level("GF", "LT1", 3.0, 8, 16)}, {{"colQty", qty}}));
    EXPECT_EQ(result.qty, 1);
    EXPECT_NEAR(result.volume, one.volume, kTol);
    ASSERT_FALSE(result.steel.empty());
    EXPECT_EQ(result.steel[0]->qty, one.steel[0]->qty);
  }
}

// The two levels differ on purpose: the lower one has cross-ties both ways and a diameter written
// as "D10", the upper one has no usable tie spacing and a smaller width. A quantity of 2.7 is cut
// to 2, not rounded to 3.
TEST(ColumnStack, TieLinesPerLevel) {
  const CalculationResult result = Calculator().calculate_column(
      stack({level("GF", "LT1", 3.0, 8, 16, {{"hook_count_x", 1}, {"hook_count_y", 2}, {"hook_dia", "D10"}}),
             level("LT1", "LT2", 3.0, 8, 16, {{"support_tie_space", 0}, {"mid_tie_space", ""}, {"width", 0.3}})},
            {{"colQty", 2.7}}));
  EXPECT_EQ(result.qty, 2);
  const std::vector<std::string> types = {"BEGEL GF-LT1 TUMPUAN",   "BEGEL GF-LT1 LAPANGAN", "KAIT X GF-LT1 TUMPUAN",
                                          "KAIT X GF-LT1 LAPANGAN", "KAIT Y GF-LT1 TUMPUAN", "KAIT Y GF-LT1 LAPANGAN",
                                          "BEGEL LT1-LT2 TUMPUAN",  "BEGEL LT1-LT2 LAPANGAN"};
  ASSERT_EQ(result.stirrup_segments.size(), types.size());
  for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(result.stirrup_segments[i].type, types[i]);
  // 21 tiers x 2 columns = 42; stacked tie lines already include the quantity.
  EXPECT_EQ(result.stirrup_segments[0].count, 42);
  EXPECT_EQ(result.stirrup_segments[2].count, 42);  // 21 tiers x 2 columns x 1
  EXPECT_EQ(result.stirrup_segments[4].count, 84);  // the hook spacing falls back to the tie spacing
  EXPECT_EQ(result.stirrup_segments[4].axis, "y");
  EXPECT_EQ(result.stirrup_segments[6].count, 0);  // no tie spacing: a line of count 0
  EXPECT_EQ(result.stirrup_segments[7].count, 0);
  EXPECT_EQ(result.stirrup_segments[6].from_level, "LT1");
  EXPECT_EQ(result.stirrup_segments[6].segment, "LT1-LT2");
  int total = 0;
  for (const auto& entry : result.stirrup_segments) total += entry.count;
  // The total is the sum over all lines, cross-ties included.
  EXPECT_EQ(result.stirrup->total_count, total);
  // The lower level's width, not the 0.3 of the level above.
  EXPECT_NEAR(result.stirrup->width, 0.4, kTol);
  // A stack can have different ties on each level, so the single support part stays empty and the
  // per-level lines hold the detail.
  EXPECT_FALSE(result.stirrup->support.has_value());
  EXPECT_NEAR(result.volume, (0.16 * 3.0 + 0.12 * 3.0) * 2, kTol);
}

// Where a single-level payload throws on text in a number field, a stack computes on: the
// unreadable quantity becomes 1, the blank mark becomes C-STACK, and neither level yields a bar
// line.
TEST(ColumnStack, StackValuesNeverFailAndEmptyStackFails) {
  const Calculator calculator;
  // Unreadable stack values take defaults; names default to L0, L1.
  const CalculationResult result = calculator.calculate_column(
      stack({Json{{"height", "abc"}, {"main_bar", "x"}}, Json{{"height", 3.0}, {"main_dia", "D16.5"}}},
            {{"colQty", "zz"}, {"colMark", ""}}));
  EXPECT_EQ(result.floor, "L0-L2");
  EXPECT_EQ(result.code, "C-STACK");
  EXPECT_EQ(result.qty, 1);
  EXPECT_TRUE(result.steel.empty());

  try {
    // Calls the stack calculation directly, because calculate_column would not take this payload
    // as a stack: none of its entries is an object.
    _calculate_column_stack(calculator, Json{{"colSegments", Json::array({1, "x"})}});
    // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW so that
    // the message can be checked too.
    FAIL() << "an empty stack must fail";
  } catch (const InvalidInputError& error) {
    EXPECT_STREQ(error.what(), "Stack kolom tidak memiliki segmen.");
  }
  // calculate_column computes a payload without usable levels as a single level.
  EXPECT_EQ(calculator.calculate_column(single_level({{"colSegments", Json::array({"x"})}})).code, "C-01");
}

// The payload claims one 9 m level, while the row with the same column_id has two of 3 m. A floor
// label ending in LT2 and two bar lines can come only from the row.
TEST(ColumnStack, ResolvesAgainstItsOwnSketchRow) {
  // The payload's own stack gives way to its sketch row's stack.
  Json payload = stack({level("GF", "LT1", 9.0, 8, 16)}, {{"column_id", "c-1"}});
  payload["colSketchColumns"] =
      Json::array({Json{{"column_id", "c-1"},
                        {"colMark", "C-01-1"},
                        {"width", 0.4},
                        {"depth", 0.4},
                        {"total_height", 6.0},
                        {"segments", Json::array({level("GF", "LT1", 3.0, 8, 16), level("LT1", "LT2", 3.0, 8, 13)})}}});
  const CalculationResult result = Calculator().calculate_column(payload);
  EXPECT_EQ(result.floor, "GF-LT2");
  EXPECT_EQ(result.steel.size(), 2u);
}

// What a result holds that its outputs show, as one text.
std::string result_text(const CalculationResult& result) {
  Json text = {{"code", result.code},     {"mark", result.mark},         {"floor", result.floor},
               {"grid", result.grid},     {"qty", result.qty},           {"concrete", result.concrete},
               {"volume", result.volume}, {"formwork", result.formwork}, {"shape", result.item_shape},
               {"profile", result.custom_profile_name},                  {"transitions", result.column_transitions}};
  for (const SteelItemPtr& bar : result.steel) {
    // The key is created by the first push_back, so a result without bars has no "steel" entry at
    // all, and that difference shows in the text too.
    text["steel"].push_back({bar->type, bar->dia, bar->qty, bar->len, bar->lap, bar->detail_note});
  }
  for (const StirrupEntry& tie : result.stirrup_segments) {
    text["ties"].push_back({tie.type, tie.dia, tie.count, tie.space, tie.length, tie.segment});
  }
  if (result.stirrup) text["stirrup"] = {result.stirrup->total_count, result.stirrup->nett_weight};
  return text.dump();
}

// The result, or the message it fails with.
std::string computed_text(const std::function<CalculationResult()>& compute) {
  try {
    return result_text(compute());
  } catch (const std::exception& error) {
    return std::string("fails: ") + error.what();
  }
}

// A column that resolves against no row of its sketch is computed from its own keys less the
// sketch keys, without its resolved copy: it must give what computing that copy gives, with
// sketch keys holding values, rows that match nothing, a row that matches, and no map at all.
TEST(ColumnStack, AColumnComputesAsItsResolvedCopy) {
  // Values chosen to be noticed if they leak into the calculation: a template width of 0.9, for
  // instance, would change volume, formwork and ties.
  const Json sketch_keys = {{"colSketchAxisSegments", Json::array({1, 2})},
                            {"colSketchXAxes", Json::array({Json{{"name", "A"}}})},
                            {"colSketchYAxes", "1"},
                            {"colSketchSelectedColumnId", "c-9"},
                            {"colSketchTemplateProps", Json{{"colWidth", 0.9}}},
                            {"colSketchSummary", Json{{"count", 3}}}};
  // Has a different grid, section, height and bars from the payloads, so using this row by mistake
  // would change the text.
  const Json other_row = Json{{"column_id", "other"}, {"colMark", "X-1"}, {"grid", "Z9"}, {"width", 0.6},
                              {"segments", Json::array({level("GF", "LT1", 4.0, 12, 19)})}};
  const Json own_row = Json{{"column_id", "c-1"}, {"colMark", "C-01-1"}, {"width", 0.5}, {"depth", 0.5},
                            {"segments", Json::array({level("GF", "LT1", 3.5, 8, 16)})}};
  Json with_sketch_keys = single_level(sketch_keys);
  Json unmatched = stack({level("GF", "LT1", 3.0, 8, 16)}, sketch_keys);
  unmatched["colSketchColumns"] = Json::array({other_row, 7});
  Json matched = stack({level("GF", "LT1", 3.0, 8, 16)}, {{"column_id", "c-1"}});
  matched["colSketchColumns"] = Json::array({other_row, own_row});
  Json no_maps = single_level({{"colSketchColumns", Json::array({1, "a"})}});
  // The list also holds an empty object, an array in place of an object and a height that is text,
  // so odd and failing payloads must behave the same on both paths.
  const std::vector<Json> payloads = {single_level(), with_sketch_keys, unmatched, matched, no_maps,
                                      Json::object(), Json::array({1}), single_level({{"colHeight", "tiga"}})};
  const Calculator calculator;
  for (const Json& payload : payloads) {
    const std::string copy =
        computed_text([&] { return calculator.calculate_column(resolve_column_calculation_source(payload)); });
    EXPECT_EQ(computed_text([&] { return calculator.calculate_column(payload); }), copy) << payload.dump();
    // The same comparison with the row given as "none". For the matched payload this means its row
    // is left out on both sides even though one would fit.
    const std::string copy_of_no_row = computed_text(
        [&] { return calculator.calculate_column(resolve_column_calculation_source(payload, kNoSketchRow)); });
    EXPECT_EQ(computed_text([&] { return calculator.calculate_column(payload, kNoSketchRow); }), copy_of_no_row)
        << payload.dump();
  }
  // The index counts from zero in the payload's own list, where the matching row comes second.
  EXPECT_EQ(column_calculation_row(matched), 1u);
  EXPECT_EQ(column_calculation_row(unmatched), kNoSketchRow);
  EXPECT_EQ(column_calculation_row(no_maps), kNoSketchRow);
  // Passing the row found beforehand must give the same bars as letting the calculation look it
  // up.
  EXPECT_EQ(calculator.calculate_column(matched).steel.front()->len,
            calculator.calculate_column(matched, 1).steel.front()->len);
}

// In a stack the profile wins over an itemShape of "rect", and its name is trimmed. The outline is
// scaled to each level's width and depth.
TEST(ColumnStack, CustomProfileLevels) {
  const Json profile = Json::parse(
      R"({"profile_name": " T ", "points": [[0.1, 0.1], [0.8, 0.1], [0.8, 0.35], [0.35, 0.35], [0.35, 0.8], [0.1, 0.8]]})");
  Json first = level("GF", "LT1", 3.0, 8, 16, {{"width", 0.7}, {"depth", 0.7}});
  Json second = level("LT1", "LT2", 3.0, 8, 16, {{"width", 0.6}, {"depth", 0.4}});
  const CalculationResult result = Calculator().calculate_column(
      stack({first, second}, {{"itemShape", "rect"}, {"colCustomProfile", profile}}));
  EXPECT_EQ(result.item_shape, "custom");
  EXPECT_EQ(result.custom_profile_name, "T");
  // The upper level scales the area by (0.6 / 0.7) x (0.4 / 0.7): 0.2875 x 0.24 / 0.49 =
  // 0.140816327. That constant is rounded, and times 3.0 its error is about 1.4e-9, hence the
  // wider tolerance than kTol.
  EXPECT_NEAR(result.volume, 0.2875 * 3.0 + 0.140816327 * 3.0, 1e-8);
  // The upper perimeter follows the scaling too: 1.4 m of edges along the width become 1.2 and 1.4
  // m along the depth become 0.8, together 2.0.
  EXPECT_NEAR(result.formwork, 2.8 * 3.0 + 2.0 * 3.0, 1e-9);
  // Ties keep the bounding box of the level.
  EXPECT_NEAR(result.stirrup_segments[0].length, 2 * (0.65 + 0.65) + 0.2, 1e-9);
}

TEST(ColumnStack, GroupedMembersAreComputedFromTheirOwnRows) {
  // Two columns of the family C-01 in one sketch: the first has two levels, the second
  // one. Grouping hands the first one's stack to both, but computing resolves every
  // payload against its own sketch row again, so the second keeps its single level.
  const Json rows =
      Json::array({Json{{"column_id", "a"},
                        {"colMark", "C-01-1"},
                        {"width", 0.4},
                        {"depth", 0.4},
                        {"total_height", 6.0},
                        {"segments", Json::array({level("GF", "LT1", 3.0, 8, 16), level("LT1", "LT2", 3.0, 8, 13)})}},
                   Json{{"column_id", "b"},
                        {"colMark", "C-01-2"},
                        {"width", 0.4},
                        {"depth", 0.4},
                        {"total_height", 3.0},
                        {"segments", Json::array({level("GF", "LT1", 3.0, 8, 16)})}}});
  std::vector<Json> payloads;
  // The payloads carry just an id and the shared rows, so mark, section and levels have to come
  // from the matching row.
  for (const char* id : {"a", "b"}) payloads.push_back(Json{{"column_id", id}, {"colSketchColumns", rows}});
  const Calculator calculator;
  const std::vector<Json> grouped = normalize_column_group_sources(calculator, payloads);
  // Confirms that grouping really gave the second column the two-level stack; without this the
  // floor check below would prove nothing about resolving again.
  EXPECT_EQ(grouped[1]["colSegments"].size(), 2u);
  const CalculationResult first = calculator.calculate_column(grouped[0]);
  const CalculationResult second = calculator.calculate_column(grouped[1]);
  EXPECT_EQ(first.floor, "GF-LT2");
  EXPECT_EQ(second.floor, "GF-LT1");
  EXPECT_EQ(second.mark, "C-01-2");
}

TEST(ColumnNotes, ComposeKeepsJoinedPartsWhole) {
  // Parts are trimmed, blank ones dropped, and a part equal to an earlier one is left out, with
  // first appearance setting the order.
  EXPECT_EQ(_compose_detail_note({" a ", "", "b", "a", "  "}), "a | b");
  // Parts are compared whole, not split at the separator, so the y shared by both stays twice.
  EXPECT_EQ(_compose_detail_note({"x | y", "y | z"}), "x | y | y | z");
  EXPECT_EQ(_compose_detail_note({}), "");
}

}  // namespace
}  // namespace kalvoro::engine
