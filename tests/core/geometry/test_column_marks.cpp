/*
 * Checks how a full column mark is reduced to its family code, and how marks are built from a
 * position or from a code and a number. Reducing and composing are opposite steps: "C-01" with 1
 * gives "C-01-1", which reduces to "C-01" again.
 */
#include <gtest/gtest.h>

#include "core/geometry/column_marks.h"

namespace kalvoro {
namespace {

TEST(ColumnMarks, FamilyRuleAndSketchFallbacks) {
  struct Case {
    Json value;
    long long fallback_index;
    const char* family;
  };
  // The final "-number" is dropped only when another "-number" stands right before it: "K1-2-3"
  // becomes "K1-2", but "C-01" and "C-A-2" stay whole. Blank or null values take the code of the
  // position, so index 2 gives "C-03".
  const Case cases[] = {
      {"C-01-2", 0, "C-01"},   {"C-01", 0, "C-01"},     {"K1", 0, "K1"},       {"C-01-2a", 0, "C-01-2a"},
      {"K1-2-3", 0, "K1-2"},   {" C-05-7 ", 0, "C-05"}, {"C-A-2", 0, "C-A-2"}, {"", 0, "C-01"},
      {"   ", 2, "C-03"},      {nullptr, 9, "C-10"},    {"-01-2", 4, "-01"},   {" -01-2", 4, "-01"},
      {"- -01-2", 4, "- -01"}, {"-1-2", 4, "-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(column_sketch::_normalize_column_base_mark(c.value, c.fallback_index), c.family) << c.value.dump();
  }
  // The engine form of the rule falls back to a text.
  EXPECT_EQ(column_family_mark("  ", " C-05 "), "C-05");
  EXPECT_EQ(column_family_mark("C-01-2", "X"), "C-01");
}

TEST(ColumnMarks, FormatAndCompose) {
  // Positions count from 0 and marks from 1. Two digits are a minimum, not a limit, and negative
  // positions count as 0.
  EXPECT_EQ(column_sketch::_format_column_mark(0), "C-01");
  EXPECT_EQ(column_sketch::_format_column_mark(9), "C-10");
  EXPECT_EQ(column_sketch::_format_column_mark(99), "C-100");
  EXPECT_EQ(column_sketch::_format_column_mark(-5), "C-01");
  EXPECT_EQ(column_sketch::_compose_column_mark("C-01", 1), "C-01-1");
  // An empty code becomes "C" and a number below 1 is raised to 1.
  EXPECT_EQ(column_sketch::_compose_column_mark("", 0), "C-1");
  EXPECT_EQ(column_sketch::_compose_column_mark(" K2 ", 3), "K2-3");
}

}  // namespace
}  // namespace kalvoro
