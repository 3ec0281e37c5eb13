#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace kalvoro
