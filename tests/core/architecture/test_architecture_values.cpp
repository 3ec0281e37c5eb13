/*
 * Checks the helpers that turn loose JSON payload values into texts, numbers and switches. Five of
 * the tests walk a table of inputs and expected results and print the JSON of a row that fails.
 * Unreadable input has to come back as the default, so the number tables use defaults that their
 * readable inputs do not yield. The helpers differ in strictness: _safe_float refuses a decimal
 * comma that _parse_numeric_text accepts.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "core/architecture/architecture_values.h"

namespace kalvoro::architecture {
namespace {

struct TextCase {
  Json value;
  std::string expected;
};

// Zero falls back as a number but not as a text: 0 gives "-", while "0" stays "0". A real keeps
// its decimal point, so 3.0 becomes "3.0".
TEST(ArchitectureValues, SafeTextTrimsAndFallsBackOnNothingZeroFalseAndBlank) {
  const TextCase cases[] = {
      {Json(), "-"},          {Json(0), "-"},          {Json(0.0), "-"},
      {Json(false), "-"},     {Json(""), "-"},         {Json("   "), "-"},
      {Json::array(), "-"},   {Json::object(), "-"},   {Json(" A-1 "), "A-1"},
      {Json("0"), "0"},       {Json(7), "7"},          {Json(2.5), "2.5"},
      {Json(3.0), "3.0"},     {Json(-1), "-1"},        {Json(true), "true"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_safe_text(c.value), c.expected) << c.value.dump();
  }
  EXPECT_EQ(_safe_text(Json(), "MW"), "MW");
  EXPECT_EQ(_safe_text(Json(" \t"), ""), "");
}

struct FloatCase {
  Json value;
  double default_value;
  double expected;
};

// The whole text must be one finite number: "2.5x", "nan" and "inf" give the default, while
// "-1.5e2" gives -150.
TEST(ArchitectureValues, SafeFloatReadsNumbersBooleansAndPointDecimalTexts) {
  const FloatCase cases[] = {
      {Json("3,5"), -1.0, -1.0},    // a decimal comma is refused
      {Json(" 2.5 "), -1.0, 2.5},   {Json(true), -1.0, 1.0},     {Json(false), -1.0, 0.0},
      {Json(), 4.0, 4.0},           {Json(""), 4.0, 4.0},        {Json("-1.5e2"), 0.0, -150.0},
      {Json("+2"), 0.0, 2.0},       {Json(".5"), 0.0, 0.5},      {Json("abc"), 7.0, 7.0},
      {Json("nan"), 7.0, 7.0},      {Json("inf"), 7.0, 7.0},     {Json("2.5x"), 7.0, 7.0},
      {Json::array({1}), 7.0, 7.0}, {Json(3), 0.0, 3.0},         {Json(-0.25), 0.0, -0.25},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(_safe_float(c.value, c.default_value), c.expected) << c.value.dump();
  }
}

struct IntCase {
  Json value;
  long long expected;  // with default 99
};

// Reals are cut toward zero, so -2.9 gives -2. Numbers beyond long long, such as 1e300, give the
// default instead of wrapping. The smallest long long is written as a subtraction because its
// digits without the sign do not fit the type.
TEST(ArchitectureValues, SafeIntTruncatesRealsAndParsesOnlyWholeNumberTexts) {
  const IntCase cases[] = {
      {Json("2.5"), 99},  {Json(2.9), 2},        {Json(-2.9), -2},     {Json(" 3 "), 3},
      {Json("-4"), -4},   {Json("+5"), 5},       {Json("1e3"), 99},    {Json(""), 99},
      {Json(), 99},       {Json("x"), 99},       {Json(true), 1},      {Json(false), 0},
      {Json(1e300), 99},  {Json(18446744073709551615ULL), 99},         {Json("99999999999999999999"), 99},
      {Json("-9223372036854775808"), -9223372036854775807LL - 1},      {Json::object(), 99},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_safe_int(c.value, 99), c.expected) << c.value.dump();
  }
}

TEST(ArchitectureValues, PercentFactorAndClampRatio) {
  // The percentage is added to one: 10 gives 1 + 10/100 = 1.1. A blank counts as 0 unless a
  // default is passed.
  EXPECT_DOUBLE_EQ(_percent_factor(Json("")), 1.0);
  EXPECT_DOUBLE_EQ(_percent_factor(Json("10")), 1.1);
  EXPECT_DOUBLE_EQ(_percent_factor(Json(5)), 1.05);
  EXPECT_DOUBLE_EQ(_percent_factor(Json(), 20.0), 1.2);

  EXPECT_DOUBLE_EQ(_clamp_ratio(Json("x")), 0.5);
  EXPECT_DOUBLE_EQ(_clamp_ratio(Json(1.7)), 1.0);
  EXPECT_DOUBLE_EQ(_clamp_ratio(Json(-0.2)), 0.0);
  EXPECT_DOUBLE_EQ(_clamp_ratio(Json("0.25")), 0.25);
}

struct NumericTextCase {
  Json value;
  double expected;  // with default -1
};

// Reading starts at the first digit, so "-3" gives 3 and ".5" gives 5. A comma is a decimal mark,
// which makes "1,000" one and not a thousand. The 401-digit number is too large for a double and
// gives the default.
TEST(ArchitectureValues, ParseNumericTextTakesTheFirstNumberWritten) {
  const NumericTextCase cases[] = {
      {Json("10 m2/sak"), 10.0}, {Json("1,5 kg"), 1.5},  {Json("1,000"), 1.0},  {Json("2.1-2.5"), 2.1},
      {Json("-3"), 3.0},         {Json(".5"), 5.0},      {Json("   "), -1.0},   {Json(), -1.0},
      {Json("kg"), -1.0},        {Json("3."), 3.0},      {Json("approx 12.75 m2"), 12.75},
      {Json(2.5), 2.5},          {Json(true), -1.0},     {Json("1" + std::string(400, '0')), -1.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(_parse_numeric_text(c.value, -1.0), c.expected) << c.value.dump();
  }
}

TEST(ArchitectureValues, PayloadValueIsNothingOutsideAMap) {
  const Json payload = {{"mwMark", " MW-01 "}};
  EXPECT_EQ(_safe_text(_payload_value(payload, "mwMark")), "MW-01");
  EXPECT_TRUE(_payload_value(payload, "absent").is_null());
  // A payload that is no map reads like a map without the key.
  EXPECT_TRUE(_payload_value(Json::array({1, 2}), "mwMark").is_null());
  EXPECT_TRUE(_payload_value(Json("text"), "mwMark").is_null());
}

TEST(ArchitectureValues, LowerTextFoldsLettersBeyondAscii) {
  EXPECT_EQ(_lower_text("Masonry_Wall"), "masonry_wall");
  // In UTF-8 these letters take two bytes each, so lowering ASCII bytes alone would leave them as
  // they are.
  EXPECT_EQ(_lower_text("DINDING ÄÖ"), "dinding äö");
}

// Texts are compared trimmed and without regard to case. A list counts by having elements, not by
// their values, so [0] is true.
TEST(ArchitectureValues, TruthValueReadsSwitchesOfEveryKind) {
  const std::pair<Json, bool> cases[] = {
      {Json(), false},          {Json(true), true},        {Json(false), false},   {Json(0), false},
      {Json(0.0), false},       {Json(2), true},           {Json(-0.5), true},     {Json(""), false},
      {Json("  "), false},      {Json("0"), false},        {Json(" False "), false}, {Json("NO"), false},
      {Json("off"), false},     {Json("true"), true},      {Json("ya"), true},     {Json::array(), false},
      {Json::array({0}), true}, {Json::object(), false},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(_truth_value(value), expected) << value.dump();
}

}  // namespace
}  // namespace kalvoro::architecture
