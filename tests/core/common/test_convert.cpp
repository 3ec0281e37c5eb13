/*
 * Fixes how loose JSON values turn into numbers, booleans and text, and when the caller's fallback
 * is returned instead. The tests are independent and share no state.
 */
#include <gtest/gtest.h>

#include "core/common/convert.h"

namespace kalvoro {
namespace {

TEST(Convert, ToDoubleFallsBackOnAnythingNotNumeric) {
  const Json payload = Json::parse(R"({"n": 2, "r": 2.5, "t": " 3.25 ", "bad": "abc", "empty": "",
                                        "null": null, "list": [1], "yes": true})");
  EXPECT_EQ(value_double(payload, "n", -1), 2.0);
  EXPECT_EQ(value_double(payload, "r", -1), 2.5);
  EXPECT_EQ(value_double(payload, "t", -1), 3.25);
  EXPECT_EQ(value_double(payload, "bad", -1), -1.0);
  EXPECT_EQ(value_double(payload, "empty", -1), -1.0);
  EXPECT_EQ(value_double(payload, "null", -1), -1.0);
  EXPECT_EQ(value_double(payload, "list", -1), -1.0);
  // A boolean is read as a number, so true gives 1 and not the fallback.
  EXPECT_EQ(value_double(payload, "yes", -1), 1.0);
  EXPECT_EQ(value_double(payload, "absent", -1), -1.0);
  EXPECT_EQ(value_double(Json::array(), "n", 7), 7.0);  // not an object at all
}

TEST(Convert, ToIntTruncatesAndKeepsLargeIntegers) {
  // The fraction is cut towards zero: -2.9 gives -2, where rounding down would give -3.
  EXPECT_EQ(to_int(Json(2.9)), 2);
  EXPECT_EQ(to_int(Json(-2.9)), -2);
  EXPECT_EQ(to_int(Json("16")), 16);
  EXPECT_EQ(to_int(Json("x"), 5), 5);
  // 2^53 + 1 has no exact double, so a detour through double would change the last digit.
  EXPECT_EQ(to_int(Json(9007199254740993LL)), 9007199254740993LL);
}

TEST(Convert, ToBoolReadsCommonSpellings) {
  EXPECT_TRUE(to_bool(Json(" Yes ")));
  EXPECT_TRUE(to_bool(Json("on")));
  EXPECT_TRUE(to_bool(Json(3)));
  EXPECT_FALSE(to_bool(Json("off"), true));
  // Empty text means false even when the fallback is true; only an unknown word such as "maybe"
  // takes the fallback.
  EXPECT_FALSE(to_bool(Json(""), true));
  EXPECT_TRUE(to_bool(Json("maybe"), true));
  EXPECT_FALSE(to_bool(Json(nullptr), false));
}

TEST(Convert, ToTextKeepsIntegerAndRealApart) {
  EXPECT_EQ(to_text(Json(2)), "2");
  EXPECT_EQ(to_text(Json(2.0)), "2.0");
  EXPECT_EQ(to_text(Json("B-01")), "B-01");
  EXPECT_EQ(to_text(Json(nullptr), "-"), "-");
  EXPECT_EQ(to_text(Json::object(), "-"), "-");
}

}  // namespace
}  // namespace kalvoro
