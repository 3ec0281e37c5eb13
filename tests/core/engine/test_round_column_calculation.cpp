/*
 * Checks round columns on both calculation paths: a single level described by flat keys, and a
 * stack of levels held in a segment list. The single-level test pins the basic figures for
 * concrete, main bars and spiral, and the stack tests build on them, for instance by expecting
 * twice its spiral for two equal levels. Further tests cover defaults, bar changes between levels,
 * the demand for one spiral throughout, and when a stack without usable levels fails or is
 * computed as a single level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/engine/calculator.h"
#include "core/engine/round_column_calculation.h"

namespace kalvoro::engine {
namespace {

// Half a unit in the sixth decimal, the most by which a literal rounded to six places can differ
// from the exact value.
constexpr double kSix = 5e-7;  // "to six places"

// Keys in extra replace the base values or are added to them, so a test states only what differs.
Json single_level(Json extra = Json::object()) {
  Json payload = {{"roundColMark", "CB-01"}, {"roundColHeight", 3.0},  {"roundColDiameter", 0.5},
                  {"roundColMainBar", 8},    {"roundColMainDia", 16},  {"roundColSpiralDia", 10},
                  {"roundColPitch", 100},    {"roundColSpiralHook", 6}};
  for (const auto& [key, value] : extra.items()) payload[key] = value;
  return payload;
}

// Levels use key names of their own, without the roundCol prefix. The height is fixed at 3.0 m;
// the pitch is in millimetres.
Json level(const char* from, const char* to, double diameter, double pitch, int bars = 8, int dia = 16) {
  return Json{{"from_level", from}, {"to_level", to},  {"height", 3.0},    {"diameter", diameter},
              {"main_bar", bars},   {"main_dia", dia}, {"spiral_dia", 10}, {"pitch", pitch}};
}

Json stack(std::vector<Json> levels, Json extra = Json::object()) {
  Json payload = {{"roundColMark", "CB-01-1"}, {"roundColSegments", Json(levels)}};
  for (const auto& [key, value] : extra.items()) payload[key] = value;
  return payload;
}

// Gives the message of the failure, or an empty text if the payload computes, so a test can tell
// the expected failure from another one.
std::string failure_text(const Json& payload) {
  try {
    Calculator().calculate_round_column(payload);
  } catch (const InvalidInputError& error) {
    return error.what();
  }
  return "";
}

TEST(RoundColumnSingleLevel, ConcreteBarsAndSpiral) {
  const CalculationResult result = Calculator().calculate_round_column(single_level());
  EXPECT_EQ(result.type, "Kolom Bulat");
  EXPECT_EQ(result.code, "CB-01");
  EXPECT_EQ(result.floor, "-");
  EXPECT_EQ(result.grid, "-");
  // pi / 4 * 0.5 * 0.5 * 3.0 for the volume; the formwork is the curved side only, pi * 0.5 * 3.0.
  EXPECT_NEAR(result.volume, 0.589049, kSix);
  EXPECT_NEAR(result.formwork, 4.712389, kSix);
  ASSERT_EQ(result.steel.size(), 1u);
  EXPECT_EQ(result.steel[0]->type, "Tul. Longitudinal (8D16)");
  // 3.0 m plus 12 diameters at both ends: 3.0 + 2 * 0.192 = 3.384.
  EXPECT_NEAR(result.steel[0]->len, 3.384, 1e-9);
  EXPECT_EQ(result.steel[0]->hook_detail, "12D (192mm/ujung)");
  EXPECT_FALSE(result.stirrup.has_value());
  ASSERT_TRUE(result.spiral.has_value());
  const SpiralData& spiral = *result.spiral;
  EXPECT_EQ(spiral.dia, 10);
  EXPECT_NEAR(spiral.core_diameter, 0.44, 1e-12);
  // 3.0 / 0.1 = 30 spacings and one turn more.
  EXPECT_EQ(spiral.turns, 31);
  EXPECT_NEAR(spiral.perimeter_per_turn, 1.382301, kSix);
  EXPECT_NEAR(spiral.hook_length, 0.12, 1e-12);
  // 31 turns of pi * 0.44 plus both hooks, 2 * 6 * 0.010 = 0.12: 42.851 + 0.12 = 42.971 m.
  EXPECT_NEAR(spiral.total_length, 42.971324, kSix);
  EXPECT_NEAR(spiral.nett_weight, 26.513307, kSix);
  // The spiral carries no extra for loss here, so both weights are equal.
  EXPECT_EQ(spiral.weight_with_loss, spiral.nett_weight);
  EXPECT_NEAR(spiral.pitch, 0.1, 1e-12);
  EXPECT_EQ(result.lap_length, 0.0);
  EXPECT_TRUE(result.item_shape.empty());
  EXPECT_EQ(result.b0_volume, 0.0);

  // Two columns: the spiral length stays per column, its weight covers both.
  const CalculationResult two = Calculator().calculate_round_column(single_level({{"roundColQty", 2}}));
  EXPECT_NEAR(two.spiral->total_length, 42.971324, kSix);
  // The tolerance is doubled along with the rounded literal, whose rounding error doubles too.
  EXPECT_NEAR(two.spiral->nett_weight, 2 * 26.513307, 2 * kSix);
}

TEST(RoundColumnSingleLevel, DefaultsEmbedmentAndGrade) {
  const Calculator calculator;
  // Without main bars (the default) there is no bar line, but a spiral.
  const CalculationResult bare =
      calculator.calculate_round_column(Json{{"roundColHeight", 3.0}, {"roundColDiameter", 0.5}});
  EXPECT_TRUE(bare.steel.empty());
  EXPECT_EQ(bare.code, "CB-XX");
  EXPECT_EQ(bare.spiral->turns, 31);  // pitch 100 mm by default
  // roundColEmbedDepth, else colEmbedDepth; empty counts as 0.
  EXPECT_NEAR(calculator.calculate_round_column(single_level({{"colEmbedDepth", 0.5}})).steel[0]->len_net, 3.5, 1e-12);
  // The key's presence decides, not its value: a blank roundColEmbedDepth counts as 0 and still
  // hides the 0.5 under colEmbedDepth, so the bar stays at 3.0 m.
  EXPECT_NEAR(calculator.calculate_round_column(single_level({{"roundColEmbedDepth", ""}, {"colEmbedDepth", 0.5}}))
                  .steel[0]
                  ->len_net,
              3.0, 1e-12);
  EXPECT_THROW(calculator.calculate_round_column(single_level({{"roundColEmbedDepth", "abc"}})), InvalidInputError);
  // The message names the key the payload holds the embedment under.
  try {
    calculator.calculate_round_column(single_level({{"colEmbedDepth", "abc"}}));
    // ADD_FAILURE lets the remaining checks of this test run, where FAIL would end it.
    ADD_FAILURE() << "an embedment that is not a number computes";
  } catch (const InvalidInputError& error) {
    EXPECT_EQ(std::string(error.what()), "Nilai colEmbedDepth bukan angka: \"abc\"");
  }
  EXPECT_THROW(calculator.calculate_round_column(single_level({{"roundColHeight", "abc"}})), InvalidInputError);
  // A pitch of 0 gives no finite number of turns, so it is refused.
  EXPECT_THROW(calculator.calculate_round_column(single_level({{"roundColPitch", 0}})), InvalidInputError);
  // A grade missing from the mix table computes as the first grade, on both paths.
  EXPECT_EQ(calculator.calculate_round_column(single_level({{"roundColConcrete", ""}})).concrete, "K175");
  EXPECT_EQ(
      calculator.calculate_round_column(stack({level("GF", "LT1", 0.5, 100)}, {{"roundColConcrete", ""}})).concrete,
      "K175");
}

TEST(RoundColumnStack, RunsThroughLevelsWithOneSpiral) {
  const CalculationResult result =
      Calculator().calculate_round_column(stack({level("GF", "LT1", 0.5, 100), level("LT1", "LT2", 0.5, 100)}));
  ASSERT_EQ(result.steel.size(), 1u);
  EXPECT_EQ(result.steel[0]->type, "Tul. Longitudinal Lanjut GF-LT2 (8D16)");
  EXPECT_NEAR(result.steel[0]->len_net, 6.0, 1e-12);
  // The hooks are added once for the run, not per level: 2 * 3.0 + 0.384.
  EXPECT_NEAR(result.steel[0]->len, 6.384, 1e-12);
  EXPECT_EQ(result.steel[0]->detail_note, "8 batang lanjut | Terminasi atas 12D ke LT2");
  EXPECT_EQ(result.floor, "GF-LT2");
  EXPECT_EQ(result.code, "CB-01-1");
  const SpiralData& spiral = *result.spiral;
  // Each level counts its own closing turn: 2 * 31 = 62, where one run over 6 m would give 61.
  // Length and hooks add up per level in the same way.
  EXPECT_EQ(spiral.turns, 62);
  EXPECT_NEAR(spiral.total_length, 85.942648, kSix);
  EXPECT_NEAR(spiral.hook_length, 0.24, 1e-12);
  EXPECT_NEAR(spiral.core_diameter, 0.44, 1e-12);
  EXPECT_NEAR(spiral.perimeter_per_turn, 1.382301, kSix);
  EXPECT_NEAR(result.volume, 2 * 0.589049, 2 * kSix);

  // Levels of different diameters keep adding up but share no core diameter.
  const CalculationResult mixed =
      Calculator().calculate_round_column(stack({level("GF", "LT1", 0.5, 100), level("LT1", "LT2", 0.4, 100)}));
  // 0 means that no single value holds for all levels. The total length must not be worked out
  // from these two fields, but is summed level by level.
  EXPECT_EQ(mixed.spiral->core_diameter, 0.0);
  EXPECT_EQ(mixed.spiral->perimeter_per_turn, 0.0);
  EXPECT_EQ(mixed.spiral->turns, 62);
  // The 0.4 m level has a core of 0.34 m, again 0.06 less than its diameter.
  EXPECT_NEAR(mixed.spiral->total_length, 42.971324 + (31 * std::acos(-1.0) * 0.34 + 0.12), kSix);
}

TEST(RoundColumnStack, TransitionsUseRoundTexts) {
  const CalculationResult reduce =
      Calculator().calculate_round_column(stack({level("GF", "LT1", 0.5, 100, 12), level("LT1", "LT2", 0.5, 100, 8)}));
  ASSERT_EQ(reduce.steel.size(), 2u);
  // Of 12 bars, the 8 needed above run on and the other 4 end at LT1, so the one change gives two
  // bar lines.
  EXPECT_EQ(reduce.steel[0]->type, "Tul. Longitudinal Mati transisi LT1 (4D16)");
  EXPECT_EQ(reduce.steel[0]->detail_note, "4 batang mati | Terminasi di LT1 + 12D");
  // The collected note and the closing note are joined whole, so "8 batang lanjut" stands twice.
  EXPECT_EQ(reduce.steel[1]->detail_note,
            "8 batang lanjut | Lanjut ke LT2 | 8 batang lanjut | Terminasi atas 12D ke LT2");
  EXPECT_EQ(reduce.column_transitions.at(0)["mode"], "reduce_same_dia");

  const CalculationResult change = Calculator().calculate_round_column(
      stack({level("GF", "LT1", 0.5, 100, 8, 16), level("LT1", "LT2", 0.5, 100, 8, 13)}));
  ASSERT_EQ(change.steel.size(), 2u);
  EXPECT_EQ(change.steel[0]->type, "Tul. Longitudinal Sambungan bawah LT1 (8D16)");
  EXPECT_EQ(change.steel[0]->detail_note, "Transisi LT1 @ 0,5H | 8 batang lanjut | Splice bawah 26D13");
  // The lower bar runs through its level, half the next one and the lap, with 12 diameters at its
  // foot: 3.0 + 1.5 + 0.338 + 0.192 = 5.03.
  EXPECT_NEAR(change.steel[0]->len, 5.03, 1e-9);
  EXPECT_EQ(change.steel[1]->type, "Tul. Longitudinal Lanjut LT1-LT2 (8D13)");
  // 26 diameters of the thinner upper bar: 26 * 0.013 = 0.338.
  EXPECT_NEAR(change.lap_length, 0.338, 1e-9);
  EXPECT_EQ(change.column_transitions.at(0)["mode"], "change_dia");
}

TEST(RoundColumnStack, SpiralUniformity) {
  const std::string uniformity = "Fase awal round stack hanya mendukung spiral seragam antar segmen.";
  EXPECT_EQ(failure_text(stack({level("GF", "LT1", 0.5, 100), level("LT1", "LT2", 0.5, 150)})), uniformity);
  Json other_bar = stack({level("GF", "LT1", 0.5, 100), level("LT1", "LT2", 0.5, 100)});
  // The pitches agree here, so it is the bar diameter alone that is refused.
  other_bar["roundColSegments"][1]["spiral_dia"] = 13;
  EXPECT_EQ(failure_text(other_bar), uniformity);
  // 100.4 and 99.6 both round to 100 mm and pass.
  const CalculationResult close =
      Calculator().calculate_round_column(stack({level("GF", "LT1", 0.5, 100.4), level("LT1", "LT2", 0.5, 99.6)}));
  // Rounding serves the comparison only; the result keeps the unrounded 100.4 mm.
  EXPECT_NEAR(close.spiral->pitch, 0.1004, 1e-12);
}

TEST(RoundColumnStack, EmptyStackFails) {
  try {
    // Neither "x" nor 3 is a level object, so no segment is left. The stack function is called
    // directly, because the public entry would take the single-level path for such a payload.
    _calculate_round_column_stack(Calculator(), Json{{"roundColSegments", Json::array({"x", 3})}});
    FAIL() << "an empty stack must fail";
  } catch (const InvalidInputError& error) {
    EXPECT_STREQ(error.what(), "Stack kolom bulat tidak memiliki segmen.");
  }
  // calculate_round_column computes a payload without usable levels as a single level.
  EXPECT_EQ(Calculator().calculate_round_column(single_level({{"roundColSegments", Json::array({"x"})}})).code,
            "CB-01");
}

}  // namespace
}  // namespace kalvoro::engine
