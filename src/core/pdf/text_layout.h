#pragma once
// Line breaking of a paragraph's text within a width. Works on encoded (single-byte)
// text so the widths measured are those of the glyphs drawn.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kalvoro::pdf {

struct TextLine {
  std::string text;    // encoded bytes, runs of blanks collapsed
  double width = 0.0;  // measured width in points
  bool ends_paragraph = false;  // last line before a line feed or the end (never justified)
};

// Width in points of encoded text in the paragraph's font and size.
using MeasureText = std::function<double(std::string_view)>;

// Breaks at blanks; a line feed always breaks; a word wider than the whole width is cut
// between characters. Text that is empty or only blanks gives no lines; an empty part
// between two line feeds gives an empty line. A non-breaking space (0xA0) is a glyph,
// not a break, so a lone one keeps a line.
std::vector<TextLine> break_lines(std::string_view encoded, double max_width, const MeasureText& measure);

}  // namespace kalvoro::pdf
