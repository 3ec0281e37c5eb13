#include <gtest/gtest.h>

#include <string>

#include "core/common/json_depth.h"
#include "core/common/text.h"

namespace kalvoro {
namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

TEST(Text, IsValidUtf8) {
  const Utf8Case cases[] = {
      {"empty", "", true},
      {"ascii", "Besi D13", true},
      {"two bytes", "\xC3\xA9", true},
      {"three bytes", "\xE2\x82\xAC", true},
      {"four bytes", "\xF0\x9F\x98\x80", true},
      {"last code point", "\xF4\x8F\xBF\xBF", true},
      {"stray continuation", "\x80", false},
      {"bad lead byte", "\xFF\xFE", false},
      {"cut short", "\xE2\x82", false},
      {"bad continuation", "\xC3\x28", false},
      {"overlong two bytes", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past unicode", "\xF4\x90\x80\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.name;
}

TEST(Text, ValidUtf8ReplacesEachStrayByteAndKeepsTheRest) {
  const std::string replaced = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"valid text as it is", "Gedung \xC3\xA9 \xF0\x9F\x98\x80", "Gedung \xC3\xA9 \xF0\x9F\x98\x80"},
      {"a stray byte", "B-\xFF", "B-" + replaced},
      {"a sequence cut short before text", "\xE2\x82x", replaced + replaced + "x"},
      {"a surrogate", "a\xED\xA0\x80" "b", "a" + replaced + replaced + replaced + "b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(valid_utf8(c.bytes), c.expected) << c.name;
    EXPECT_TRUE(is_valid_utf8(valid_utf8(c.bytes))) << c.name;
  }
}

TEST(JsonDepth, NestingIsCountedOutsideStringsOnly) {
  const std::string at_limit = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_FALSE(json_nesting_exceeds(at_limit));
  EXPECT_TRUE(json_nesting_exceeds("[" + at_limit + "]"));
  EXPECT_TRUE(json_nesting_exceeds(std::string(20000, '{')));
  // Brackets inside strings, escaped quotes included, are text.
  EXPECT_FALSE(json_nesting_exceeds("{\"a\": \"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"}"));
  EXPECT_FALSE(json_nesting_exceeds("[[1], [2], {\"b\": [3]}]", 3));
  EXPECT_TRUE(json_nesting_exceeds("[[1], [2], {\"b\": [3]}]", 2));
}

}  // namespace
}  // namespace kalvoro
