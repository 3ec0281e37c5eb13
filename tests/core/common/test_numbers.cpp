/*
 * Pins down how numbers are rounded, written as text, read back and refused when out of range.
 * Expected texts are mostly literals; one test instead compares format_fixed and round_half_even
 * with std::to_chars over a grid of values and decimals. Signed zero is checked separately
 * throughout, because -0.0 == 0.0 hides a wrong sign.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <system_error>
#include <limits>
#include <string>

#include "core/common/errors.h"
#include "core/common/numbers.h"

namespace kalvoro {
namespace {

struct FixedCase {
  double value;
  int decimals;
  const char* text;
};

TEST(Numbers, FormatFixedRoundsHalfToEvenOnTheBinaryValue) {
  const FixedCase cases[] = {
      {0.125, 2, "0.12"},   // exact tie -> even
      {0.375, 2, "0.38"},   // exact tie -> even
      {2.675, 2, "2.67"},   // binary value lies below the tie
      {1.005, 2, "1.00"},   // likewise
      {2.5, 0, "2"},        {3.5, 0, "4"},       {-2.5, 0, "-2"},
      {1.0005, 3, "1.000"}, {12.3456, 3, "12.346"},
      {-0.001, 2, "0.00"},  // no minus sign on a zero
      {7.0, 0, "7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_fixed(c.value, c.decimals), c.text) << c.value << " @" << c.decimals;
  }
}

TEST(Numbers, RoundHalfEvenGivesTheRoundedDouble) {
  EXPECT_DOUBLE_EQ(round_half_even(0.125, 2), 0.12);
  EXPECT_DOUBLE_EQ(round_half_even(2.675, 2), 2.67);
  EXPECT_DOUBLE_EQ(round_half_even(0.135, 2), 0.14);  // binary value above the tie
  EXPECT_DOUBLE_EQ(round_half_even(2.5, 0), 2.0);
  // Rounding a small negative to zero must also drop its sign, which an equality check would not
  // notice.
  EXPECT_FALSE(std::signbit(round_half_even(-0.0001, 2)));
}

// Whole numbers, and numbers on the grid of the decimals asked for, are written from their
// integer: the texts and the rounded values must be the ones the general conversion gives,
// signed zero, values near the grid but off it, ties, the largest values written that way,
// those just past them, and more decimals than that way takes included.
TEST(Numbers, WholeAndGridNumbersFormatAndRoundAsTheGeneralConversionDoes) {
  // The reference text, straight from std::to_chars, with negative decimals taken as 0. The buffer
  // is ample: the longest case, 1e20 with 300 decimals, takes 322 characters.
  const auto general_text = [](double value, int decimals) {
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    EXPECT_EQ(result.ec, std::errc());
    std::string text(buffer, result.ptr);
    // Drops the minus only when nothing but zeros is left: "-0.00" becomes "0.00", while "-0.12"
    // keeps its sign.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
  };
  // Neighbours are paired on purpose: 1e15 - 1 with 1e15, and 0.3 with 0.1 + 0.2, which is a
  // slightly different double.
  const double values[] = {0.0,    -0.0,    1.0,    -1.0,   7.0,     10.0,    150.0,  -2500.0, 123456789.0,
                           4096.0, 1e14,    -1e14,  1e15 - 1.0, -(1e15 - 1.0), 1e15, 1e16, 9007199254740992.0,
                           2.5,    -0.5,    999.999, 0.025 * 100.0, 0.1, 0.2, 0.3, 0.1 + 0.2, 1.005, 2.675,
                           0.125,  0.375,   -0.125, 1e-7, 0.05, 0.075, 12.345, 123456.789, 4503599627370.5,
                           99999999999999.9, 0.000123, -7.25, 1.0 / 3.0, 5e-324, 1e20, 0.15, 0.45};
  for (const double value : values) {
    for (const int decimals : {-1, 0, 1, 2, 3, 4, 6, 9, 14, 15, 16, 100, 101, 300}) {
      EXPECT_EQ(format_fixed(value, decimals), general_text(value, decimals)) << value << " @" << decimals;
      double rounded = 0.0;
      const std::string text = general_text(value, decimals);
      // Reading the reference text back gives the double nearest to it, and the result below must
      // match it exactly, not within a tolerance.
      std::from_chars(text.data(), text.data() + text.size(), rounded);
      const double expected = rounded == 0.0 ? 0.0 : rounded;
      const double got = round_half_even(value, decimals);
      EXPECT_EQ(got, expected) << value << " @" << decimals;
      EXPECT_EQ(std::signbit(got), std::signbit(expected)) << value << " @" << decimals;
    }
  }
  // Literal texts, so these cases hold without relying on the reference helper above.
  EXPECT_EQ(format_fixed(0.05, 3), "0.050");
  EXPECT_EQ(format_fixed(2.5, 1), "2.5");
  EXPECT_EQ(format_fixed(-7.25, 2), "-7.25");
  EXPECT_EQ(format_fixed(-0.0, 2), "0.00");
  EXPECT_EQ(format_fixed(-3.0, 2), "-3.00");
  EXPECT_EQ(format_fixed(1e15, 0), "1000000000000000");
  EXPECT_EQ(format_fixed(12.0, -1), "12");
  EXPECT_EQ(number_text(-4.0), "-4");
}

// Plain notation is used from 0.0001 up to 1e15; 1e-5 and 1e16 already take an exponent. A whole
// value keeps ".0", which marks it as a real.
TEST(Numbers, ShortestRealKeepsPointZeroAndReadsBack) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},       {0.1, "0.1"},          {1.25, "1.25"},   {1e-5, "1e-05"},
      {0.0001, "0.0001"}, {1e16, "1e+16"},       {1e15, "1000000000000000.0"},
      {-2.0, "-2.0"},     {0.0, "0.0"},          {123.456, "123.456"},
      {0.1 + 0.2, "0.30000000000000004"},        {2.5e-7, "2.5e-07"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(shortest_real(value), text);
    // The text must carry enough digits to give the same double again: 0.1 + 0.2 needs all 17, as
    // "0.3" would read back as another value.
    EXPECT_EQ(parse_number(shortest_real(value)), value);
  }
}

TEST(Numbers, NumberTextDropsDecimalsOfWholeValues) {
  EXPECT_EQ(number_text(2.0), "2");
  EXPECT_EQ(number_text(-0.0), "0");
  EXPECT_EQ(number_text(2.5), "2.5");
}

TEST(Numbers, CheckedSizeRefusesWhatNoBuildingMeasures) {
  EXPECT_EQ(checked_size_m(12.5, "Lebar bukaan"), 12.5);
  // The limit itself is accepted, and it applies to the size without its sign.
  EXPECT_EQ(checked_size_m(-kLargestPhysicalSizeM, "Lebar bukaan"), -kLargestPhysicalSizeM);
  const struct {
    double metres;
    const char* message;
  } refused[] = {
      {1e300, "Lebar bukaan terlalu besar: 1e+300 m (paling besar 1000000 m)."},
      {-2e6, "Lebar bukaan terlalu besar: -2000000.0 m (paling besar 1000000 m)."},
      {std::numeric_limits<double>::infinity(), "Lebar bukaan terlalu besar: inf m (paling besar 1000000 m)."},
  };
  for (const auto& item : refused) {
    try {
      checked_size_m(item.metres, "Lebar bukaan");
      // Without this line a value that is wrongly accepted would pass the test silently.
      ADD_FAILURE() << item.metres << " was accepted";
    } catch (const InvalidInputError& error) {
      EXPECT_EQ(std::string(error.what()), item.message);
    }
  }
  // NaN compares false with every number, so a plain "larger than the limit" test would let it
  // through.
  EXPECT_THROW(checked_size_m(std::nan(""), "Tinggi bukaan"), InvalidInputError);
}

TEST(Numbers, ParseNumberAcceptsOnlyWholeFiniteTexts) {
  EXPECT_EQ(parse_number(" 2.5 "), 2.5);
  EXPECT_EQ(parse_number("+3"), 3.0);
  EXPECT_EQ(parse_number("-1e3"), -1000.0);
  // The whole text has to be a finite number with at most one sign: trailing letters, a decimal
  // comma, "nan" and "inf" are refused, and so is "+-5", which would read as -5 if the plus were
  // simply skipped.
  for (const char* bad : {"", "  ", "abc", "2.5x", "nan", "inf", "1,5", "--1", "+-5", "++5", "+"}) {
    EXPECT_FALSE(parse_number(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace kalvoro
