/*
 * Checks the building blocks that the element calculations share: settings and covers, development
 * and lap lengths, stock-bar splices, piece counts, stirrup and spiral lengths, and the readers
 * for stored payload values. Many tests are tables of input and expected output, looped over so
 * that a failure prints the offending input. Instance settings such as the splice factor and the
 * covers feed the later length and cover lookups, so those tests create their own Calculator,
 * while pure geometry is called statically. Sizes are metres, bar diameters millimetres.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/common/errors.h"
#include "core/engine/calculator.h"

namespace kalvoro::engine {
namespace {

// For lengths in metres; the spiral total uses a wider tolerance because its expected value is
// rounded to four decimals.
constexpr double kTol = 1e-9;

TEST(CalculatorSettings, Defaults) {
  Calculator calc;
  EXPECT_EQ(calc.get_steel_grade(), 390);
  EXPECT_FALSE(calc.loss_stirrup_enabled);
  EXPECT_DOUBLE_EQ(calc.splice_overlap_factor, 1.3);
  EXPECT_DOUBLE_EQ(calc.cover_above_ground_m, 0.025);
  EXPECT_DOUBLE_EQ(calc.cover_buried_m, 0.07);
  calc.set_steel_grade(240);
  EXPECT_EQ(calc.get_steel_grade(), 240);
}

// Values that are not a positive number fall back to 1.3 instead of failing, and numeric text such
// as "1.0" is accepted.
TEST(CalculatorSettings, SpliceOverlapFactor) {
  struct Case {
    Json value;
    double stored;
  } cases[] = {{0, 1.3},   {-1, 1.3},  {"", 1.3}, {nullptr, 1.3}, {"abc", 1.3},
               {1.0, 1.0}, {"1.0", 1.0}, {1.3, 1.3}};
  for (const Case& c : cases) {
    Calculator calc;
    // Starts from a value no case expects, so a rejected input must actively store 1.3 and cannot
    // pass by leaving the old factor in place.
    calc.splice_overlap_factor = 5.0;
    calc.set_splice_overlap_factor(c.value);
    EXPECT_DOUBLE_EQ(calc.splice_overlap_factor, c.stored) << c.value.dump();
  }
}

// Input is in centimetres, storage in metres. Zero, blank and negative values store 0, which means
// "not configured", while unreadable text restores the defaults of 2.5 and 7 cm. The two covers
// are treated separately, as -3 and 4 show.
TEST(CalculatorSettings, CoverDefaultsInCentimetres) {
  struct Case {
    Json above, buried;
    double above_m, buried_m;
  } cases[] = {
      {2.5, 7.0, 0.025, 0.07},   {0, 0, 0.0, 0.0},           {"", nullptr, 0.0, 0.0},
      {-3, 4, 0.0, 0.04},        {"abc", "x", 0.025, 0.07},  {"3", "5", 0.03, 0.05},
  };
  for (const Case& c : cases) {
    Calculator calc;
    calc.set_cover_defaults(c.above, c.buried);
    EXPECT_NEAR(calc.cover_above_ground_m, c.above_m, kTol) << c.above.dump();
    EXPECT_NEAR(calc.cover_buried_m, c.buried_m, kTol) << c.buried.dump();
  }
}

// A configured cover applies to all elements alike, so a buried footing gets 0.07 m at first. With
// zeros stored the element's own table row takes over: 0.05 m for the footing, 0.02 m for stairs,
// and general values for an unknown element.
TEST(CalculatorCovers, ConfiguredCoverElseTableRow) {
  Calculator calc;
  EXPECT_DOUBLE_EQ(calc._default_cover(false, "beam"), 0.025);
  EXPECT_DOUBLE_EQ(calc._default_cover(true, "footing"), 0.07);
  calc.set_cover_defaults(0, 0);
  EXPECT_DOUBLE_EQ(calc._default_cover(true, "footing"), 0.05);
  EXPECT_DOUBLE_EQ(calc._default_cover(false, "beam"), 0.025);
  EXPECT_DOUBLE_EQ(calc._default_cover(false, "stairs"), 0.02);
  EXPECT_DOUBLE_EQ(calc._default_cover(false, "unknown"), 0.025);
  EXPECT_DOUBLE_EQ(calc._default_cover(true, "unknown"), 0.07);
}

// Centimetres with at most one decimal and no trailing zero. A negative cover reads as 0cm, and
// 1.25 cm becomes 1.2, not 1.3.
TEST(CalculatorCovers, CoverLabels) {
  struct Case {
    double cover;
    const char* label;
  } cases[] = {{0.025, "2.5cm"}, {0.07, "7cm"}, {0.0, "0cm"}, {0.05, "5cm"},
               {-0.01, "0cm"},   {0.0125, "1.2cm"}, {0.04, "4cm"}};
  for (const Case& c : cases) EXPECT_EQ(Calculator::_format_cover_label(c.cover), c.label) << c.cover;
}

// The first expected value equals 13 * 390 / (1.1 * sqrt(25)) = 5070 / 5.5 = 921.8 mm; the overlap
// is 1.3 times that, 1198.4 mm. Two lower limits also apply, 300 mm and 12 bar diameters. D8 comes
// to about 247 mm and is raised to 300; D32 comes to about 329 mm and is raised to 12 * 32 = 384.
TEST(CalculatorLengths, DevelopmentAndLapLengths) {
  Calculator calc;
  // D13 in K250.
  EXPECT_NEAR(calc.get_lapping_length(13, 25, 390), 0.921818181818, 1e-9);
  EXPECT_NEAR(calc.get_overlap_length(13, 25, 390), 1.198363636364, 1e-9);
  EXPECT_NEAR(calc.get_lapping_length(13, 25, 390, 1.0, true), 1.198363636364, 1e-9);
  // D8, fy 240 in K500: below the minimum.
  EXPECT_DOUBLE_EQ(calc.get_lapping_length(8, 50, 240), 0.3);
  // 12 db governs for large bars with a low fy.
  EXPECT_NEAR(calc.get_lapping_length(32, 50, 80), 0.384, kTol);
  EXPECT_DOUBLE_EQ(calc.get_overlap_length(13, 25, 390, 1.0, "A"),
                   calc.get_overlap_length(13, 25, 390, 1.0, "B"));

  // Main bars use the simpler rule of 40 diameters, 640 mm for D16, times the splice factor.
  // Concrete and steel grade play no part in it.
  EXPECT_NEAR(Calculator::get_ld_40d(16), 0.64, kTol);
  EXPECT_NEAR(calc.get_main_bar_overlap_length(16), 0.832, kTol);
  calc.set_splice_overlap_factor(1.0);
  EXPECT_NEAR(calc.get_main_bar_overlap_length(16), 0.64, kTol);
  calc.splice_overlap_factor = 0.0;  // stored directly: still laps at 1.3
  EXPECT_NEAR(calc.get_main_bar_overlap_length(16), 0.832, kTol);
  EXPECT_NEAR(calc.get_overlap_length(13, 25, 390), 1.198363636364, 1e-9);
}

TEST(CalculatorLengths, NonPositiveConcreteStrengthIsAnError) {
  Calculator calc;
  EXPECT_THROW(calc.get_lapping_length(13, 0, 390), InvalidInputError);
  EXPECT_THROW(calc.get_overlap_length(13, -5, 390), InvalidInputError);
}

// Bars are the run divided by the stock length, rounded up, and laps are one fewer: 24.01 m needs
// 3 bars and 2 * 0.832 = 1.664 m. The run alone decides, so exactly 24 m stays at 2 bars. An empty
// run still counts as one bar.
TEST(CalculatorSplices, StockBarRule) {
  struct Case {
    double run;
    bool needs;
    int bars;
    double lap;
  } cases[] = {{12.0, false, 1, 0.0}, {12.5, true, 2, 0.832}, {24.0, true, 2, 0.832},
               {24.01, true, 3, 1.664}, {0.0, false, 1, 0.0},   {5.0, false, 1, 0.0}};
  for (const Case& c : cases) {
    SpliceInfo info = Calculator::get_splice_info(c.run, 12.0, 0.832);
    EXPECT_EQ(info.needs_splicing, c.needs) << c.run;
    EXPECT_EQ(info.num_bars, c.bars) << c.run;
    EXPECT_NEAR(info.lap, c.lap, kTol) << c.run;
  }
  EXPECT_THROW(Calculator::get_splice_info(4.0, 0.0, 0.832), InvalidInputError);
  EXPECT_THROW(Calculator::get_splice_info(4.0, -6.0, 0.832), InvalidInputError);
}

// No tolerance is added before rounding down: 0.3 / 0.1 is just under 3 in floating point, so it
// gives 2 + 1 = 3 pieces, while 1.0 / 0.1 gives 11. The 0.025 passed along does not shorten the
// length. A spacing that is zero, negative or not finite, or a length that is not finite, gives 0
// pieces.
TEST(CalculatorCounts, FloorPlusOneWithoutTolerance) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double length, spacing;
    int pieces;
  } cases[] = {{0.3, 0.1, 3},  {1.0, 0.1, 11}, {0.0, 0.15, 1}, {2.0, 0.15, 14}, {1.0, 0.0, 0},
               {1.0, -0.1, 0}, {inf, 0.1, 0},  {nan, 0.1, 0},  {1.0, nan, 0},   {1.0, inf, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Calculator::calculate_bar_qty(c.length, c.spacing, 0.025), c.pieces)
        << c.length << " / " << c.spacing;
    EXPECT_EQ(Calculator::calculate_stirrup_count(c.length, c.spacing, 0.025), c.pieces);
  }
}

TEST(CalculatorPieces, StirrupAndCrossTieLengths) {
  // The perimeter inside the covers is 2 * (0.25 + 0.45) = 1.4 m, and the bends add 20 diameters,
  // 0.2 m for D10.
  StirrupLength stirrup = Calculator::calculate_stirrup_length(0.3, 0.5, 0.025, 10);
  EXPECT_NEAR(stirrup.netto_perimeter, 1.4, kTol);
  EXPECT_NEAR(stirrup.bend_allowance, 0.2, kTol);
  EXPECT_NEAR(stirrup.total_length, 1.6, kTol);
  // Covers wider than the section leave only the bends.
  StirrupLength tiny = Calculator::calculate_stirrup_length(0.04, 0.04, 0.025, 8);
  EXPECT_DOUBLE_EQ(tiny.netto_perimeter, 0.0);
  EXPECT_NEAR(tiny.total_length, 0.16, kTol);

  // The tie spans 0.4 - 2 * 0.025 = 0.35 m and its hooks add 12 diameters in total, 0.12 m.
  ColumnHookLength hook = Calculator::calculate_column_hook_length(0.4, 0.025, 10);
  EXPECT_NEAR(hook.effective_span, 0.35, kTol);
  EXPECT_NEAR(hook.hook_allowance, 0.12, kTol);
  EXPECT_NEAR(hook.total_length, 0.47, kTol);
}

// The core runs to the middle of the spiral bar: 0.5 - 2 * 0.025 - 0.01 = 0.44 m. Turns are
// counted as flat circles, so the total is 21 * pi * 0.44 + 0.12 = 29.148 m, without the slope of
// the pitch.
TEST(CalculatorPieces, Spiral) {
  SpiralGeometry spiral = Calculator::calculate_spiral(3.0, 0.5, 10, 150, 0.025);
  EXPECT_EQ(spiral.dia, 10);
  EXPECT_NEAR(spiral.core_diameter, 0.44, kTol);
  EXPECT_EQ(spiral.turns, 21);  // an exact multiple of the pitch still gets the extra turn
  EXPECT_NEAR(spiral.pitch, 0.15, kTol);
  EXPECT_NEAR(spiral.hook_length, 0.12, kTol);
  EXPECT_NEAR(spiral.total_length, 29.1483, 1e-4);
  EXPECT_DOUBLE_EQ(spiral.column_height, 3.0);
  EXPECT_THROW(Calculator::calculate_spiral(3.0, 0.5, 10, 0, 0.025), InvalidInputError);
}

// Strict readers: the fallback serves an absent key, while a key that is present must hold a
// number or a boolean. Text such as "3", an empty string and null all throw, so a damaged value
// cannot pass for a default.
TEST(PayloadReaders, NumbersAreTakenAsStoredAndTextFails) {
  const Json data = {{"n", 2.5}, {"i", 4}, {"b", true}, {"s", "3"}, {"e", ""}, {"z", nullptr}};
  EXPECT_DOUBLE_EQ(payload_number(data, "n", 0), 2.5);
  EXPECT_DOUBLE_EQ(payload_number(data, "i", 0), 4);
  EXPECT_DOUBLE_EQ(payload_number(data, "b", 0), 1);
  EXPECT_DOUBLE_EQ(payload_number(data, "absent", 7.5), 7.5);
  for (const char* key : {"s", "e", "z"}) {
    EXPECT_THROW(payload_number(data, key, 0), InvalidInputError) << key;
    EXPECT_THROW(payload_count(data, key, 0), InvalidInputError) << key;
  }
  EXPECT_EQ(payload_count(data, "n", 0), 2);
  try {
    payload_number(data, "s", 0);
  } catch (const InvalidInputError& error) {
    EXPECT_NE(std::string(error.what()).find("s"), std::string::npos);
  }
}

// The lenient reader: zero, blank, null, false and "0" mean the fallback, and whole numbers
// written as text are accepted with spaces or a sign. The number 12.7 reads as 12, but the text
// "12.5" throws. Negative values pass through, so range checks are left to the caller.
TEST(PayloadReaders, WholeNumbersWithEmptyAndZeroMeaningTheFallback) {
  struct Case {
    Json value;
    int read;
  } cases[] = {{0, 12}, {"", 12}, {nullptr, 12}, {false, 12}, {"0", 12},
               {10, 10}, {12.7, 12}, {" 9 ", 9}, {"+6", 6}, {-3, -3}};
  for (const Case& c : cases) {
    EXPECT_EQ(payload_whole_or(Json{{"k", c.value}}, "k", 12), c.read) << c.value.dump();
  }
  EXPECT_EQ(payload_whole_or(Json::object(), "k", 12), 12);
  for (const Json& bad : {Json("abc"), Json("12.5"), Json::array({1})}) {
    EXPECT_THROW(payload_whole_or(Json{{"k", bad}}, "k", 12), InvalidInputError) << bad.dump();
  }
}

}  // namespace
}  // namespace kalvoro::engine
