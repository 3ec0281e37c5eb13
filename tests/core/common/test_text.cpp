/*
 * Pins the text helpers byte by byte: checking and repairing UTF-8, lower-casing, comparison
 * without case, and the nesting check for JSON text. The tables hold raw bytes, so a result does
 * not depend on how an editor shows a character. Where two helpers must agree, the tests compare
 * them with each other as well as with the table: repaired text must pass the validity check,
 * unicode_lower must match QString, and iequals_ascii must match comparing the ascii_lower forms.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/common/json_depth.h"
#include "core/common/text.h"

namespace kalvoro {
namespace {

// The bytes come from plain literals, which end at the first zero byte, so a row cannot hold one
// inside its text.
struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

TEST(Text, IsValidUtf8) {
  // The last valid row is U+10FFFF and the "past unicode" row is the code point right after it.
  // The overlong rows write a character in more bytes than it needs: C0 AF would be "/".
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
  // U+FFFD, the replacement character, in UTF-8.
  const std::string replaced = "\xEF\xBF\xBD";
  // Replacement goes by byte, not by sequence: the three bytes of a surrogate become three marks.
  // That row's literal is split because "b" is a hex digit and would be read as part of the escape
  // before it.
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

// The byte-by-byte lower case of ASCII text is the one QString gives; other text is
// lower-cased by Unicode rules, spaces and all kept.
TEST(Text, UnicodeLowerMatchesQStringOnEveryText) {
  const struct {
    const char* name;
    std::string text;
    std::string expected;
    bool ascii;
  } cases[] = {
      {"empty", "", "", true},
      {"ascii", " Balok B-1\tX ", " balok b-1\tx ", true},
      {"ascii punctuation", "[@`{~]", "[@`{~]", true},
      {"latin letters", "\xC3\x89TAGE \xC3\x84", "\xC3\xA9tage \xC3\xA4", false},
      {"greek", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1", false},
      {"no-break space kept", "\xC2\xA0K1\xC2\xA0", "\xC2\xA0k1\xC2\xA0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unicode_lower(c.text), c.expected) << c.name;
    EXPECT_EQ(unicode_lower(c.text), to_utf8(to_qstring(c.text).toLower())) << c.name;
    EXPECT_EQ(is_ascii(c.text), c.ascii) << c.name;
  }
}

TEST(JsonDepth, NestingIsCountedOutsideStringsOnly) {
  // Exactly the limit is still accepted. One more pair around it is not.
  const std::string at_limit = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_FALSE(json_nesting_exceeds(at_limit));
  EXPECT_TRUE(json_nesting_exceeds("[" + at_limit + "]"));
  // Opening brackets count as they come, so text that never closes them is refused too.
  EXPECT_TRUE(json_nesting_exceeds(std::string(20000, '{')));
  // Brackets inside strings, escaped quotes included, are text.
  EXPECT_FALSE(json_nesting_exceeds("{\"a\": \"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"}"));
  // The deepest point is the 3 inside the outer list, the map and the inner list, so the depth is
  // three. Lists side by side do not add up.
  EXPECT_FALSE(json_nesting_exceeds("[[1], [2], {\"b\": [3]}]", 3));
  EXPECT_TRUE(json_nesting_exceeds("[[1], [2], {\"b\": [3]}]", 2));
}

TEST(Text, IequalsAsciiFoldsOnlyAsciiLettersAndNeedsEqualLengths) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  // "[" and "{" differ by the same single bit as a capital and its small letter, so folding by
  // that bit without checking for a letter would make them equal.
  const Case cases[] = {
      {"Partition", "partition", true}, {"PARTITION", "partition", true}, {"", "", true},
      {"partition ", "partition", false}, {"partitio", "partition", false}, {"[", "{", false},
      {"\xC3\x89", "\xC3\xA9", false},  // É and é: only ASCII letters are folded
      {"\xC3\xA9", "\xC3\xA9", true},
  };
  for (const Case& item : cases) {
    EXPECT_EQ(iequals_ascii(item.a, item.b), item.equal) << item.a << " / " << item.b;
    EXPECT_EQ(iequals_ascii(item.a, item.b), ascii_lower(item.a) == ascii_lower(item.b)) << item.a;
  }
}

}  // namespace
}  // namespace kalvoro
