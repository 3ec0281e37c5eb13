/*
 * Breaks sample texts into lines with a measure that counts bytes, so expected widths can be read
 * straight off the strings. One test compares the line texts with a table of cases; the other
 * checks the width and the paragraph flag stored with the lines.
 */
#include <gtest/gtest.h>

#include "core/pdf/text_layout.h"

namespace kalvoro::pdf {
namespace {

// Every byte is one point wide, so widths are character counts.
double char_count(std::string_view text) { return static_cast<double>(text.size()); }

std::vector<std::string> texts(const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(line.text);
  return out;
}

struct BreakCase {
  const char* name;
  std::string text;
  double width;
  std::vector<std::string> lines;
};

TEST(BreakLines, BreaksAtBlanksLineFeedsAndCutsOverlongWords) {
  const BreakCase cases[] = {
      {"fits", "abc def", 10, {"abc def"}},
      {"wraps at blank", "abc def ghi", 7, {"abc def", "ghi"}},
      {"exact width fits", "abcdefg", 7, {"abcdefg"}},
      {"blanks collapse", "  abc    def  ", 20, {"abc def"}},
      {"line feed breaks", "abc\ndef", 20, {"abc", "def"}},
      {"empty part keeps a line", "abc\n\ndef", 20, {"abc", "", "def"}},
      {"overlong word is cut", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"cut word continues the line", "ab cdefghi", 4, {"ab", "cdef", "ghi"}},
      {"empty text", "", 10, {}},
      {"blank text", "   ", 10, {}},
      {"non-breaking space keeps a line", "\xA0", 10, {"\xA0"}},
      {"non-breaking space does not break", "ab\xA0" "cd ef", 5, {"ab\xA0" "cd", "ef"}},
  };
  // Traced for "ab cdefghi" at width 4: "ab" stands alone because "ab c" may not split a word at a
  // blank, then the seven-byte word is cut after four bytes.
  for (const auto& c : cases) {
    EXPECT_EQ(texts(break_lines(c.text, c.width, char_count)), c.lines) << c.name;
  }
}

TEST(BreakLines, MarksTheLastLineOfEachParagraphAndMeasuresEachLine) {
  // "aa bb" fills the width of 5 exactly, so "cc" wraps and ends the first paragraph at the line
  // feed.
  auto lines = break_lines("aa bb cc\ndd", 5, char_count);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_FALSE(lines[0].ends_paragraph);
  EXPECT_TRUE(lines[1].ends_paragraph);
  EXPECT_TRUE(lines[2].ends_paragraph);
  EXPECT_DOUBLE_EQ(lines[0].width, 5.0);
  EXPECT_DOUBLE_EQ(lines[1].width, 2.0);
}

}  // namespace
}  // namespace kalvoro::pdf
