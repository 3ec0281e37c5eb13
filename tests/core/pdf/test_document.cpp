/*
 * Builds small documents from paragraphs, tables and page breaks, then checks the finished PDF
 * rather than the builder's internal state. Most tests save into a temporary directory and read
 * the result back through the poppler helpers, so they depend on where words really land on which
 * page. The grid line test instead parses the bytes of a rendered document, and the last test
 * exercises table shape rules without making a PDF. Two vertical axes are in play: poppler word
 * positions grow downwards from the top of the page, while raw stream coordinates grow upwards
 * from the bottom.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <fmt/format.h>

#include "core/common/errors.h"
#include "core/pdf/document.h"
#include "core/pdf/fonts.h"
#include "poppler_probe.h"
#include "support/test_env.h"

namespace kalvoro::pdf {
namespace {

using test::find_words;
using test::pdf_words;

// The defaults of 8-point text on 10-point leading are the basis for the row and line arithmetic
// in the tests below, so changing them shifts several expected distances.
ParagraphStyle style(std::string font = "Helvetica", double size = 8, double leading = 10,
                     Alignment alignment = Alignment::left) {
  ParagraphStyle s;
  s.font = std::move(font);
  s.size = size;
  s.leading = leading;
  s.alignment = alignment;
  return s;
}

// Keeps the 8 on 10 style for every table cell, so cells differ only in text and alignment.
Paragraph cell(std::string text, Alignment alignment = Alignment::left) {
  return {std::move(text), style("Helvetica", 8, 10, alignment)};
}

DocumentSettings a4_landscape() {
  DocumentSettings settings;
  settings.page_size = PageSize::a4().landscape();
  // The order is left, right, top, bottom: the tests expect the frame to start at x 16 and a table
  // at y 18. On a 841.89 by 595.28 page that leaves a frame of 809.89 by 555.28 points.
  settings.margins = {16, 16, 18, 22};
  // The two escaped bytes are one non-ASCII letter in UTF-8, so the info test also covers the
  // encoding of the title.
  settings.title = "Kalvoro - Proyek \xC3\x98";
  settings.author = "Kalvoro";
  return settings;
}

class PdfDocumentTest : public ::testing::Test {
 protected:
  // Returns the path so that the poppler helpers can open the file. A test that saves more than
  // one document passes separate names, since the default name would be reused within the same
  // directory.
  std::filesystem::path save(Document& document, const std::string& name = "out.pdf") {
    auto path = dir_ / name;
    document.save(path);
    return path;
  }
  // GoogleTest builds a new fixture object for each test, so this initialiser runs once per test.
  std::filesystem::path dir_ = test::make_temp_dir("pdf_document");
};

TEST_F(PdfDocumentTest, WritesPageSizeInfoStandardFontsAndReadableStreams) {
  Document document(a4_landscape());
  document.add(Paragraph{"Regular text", style("Helvetica")});
  document.add(Paragraph{"Bold text", style("Helvetica-Bold")});
  auto path = save(document);

  auto info = test::pdfinfo(path);
  EXPECT_EQ(test::pdfinfo_field(info, "Pages"), "1");
  auto [width, height] = test::pdf_page_size(info);
  // A4 is 595.28 by 841.89 points upright; the larger number as the width shows that the landscape
  // turn reached the file.
  EXPECT_NEAR(width, 841.89, 0.01);
  EXPECT_NEAR(height, 595.28, 0.01);
  EXPECT_EQ(test::pdfinfo_field(info, "Title"), "Kalvoro - Proyek \xC3\x98");
  EXPECT_EQ(test::pdfinfo_field(info, "Author"), "Kalvoro");

  auto fonts = test::pdffonts(path);
  EXPECT_TRUE(test::font_listed_not_embedded(fonts, "Helvetica")) << fonts;
  EXPECT_TRUE(test::font_listed_not_embedded(fonts, "Helvetica-Bold")) << fonts;
  EXPECT_NE(fonts.find("WinAnsi"), std::string::npos) << fonts;

  auto bytes = test::read_file(path);
  // Without a compression filter the text can be searched for directly in the bytes. The grid line
  // test relies on the same property when it parses drawing operators.
  EXPECT_EQ(bytes.find("FlateDecode"), std::string::npos);
  EXPECT_NE(bytes.find("Regular text"), std::string::npos);  // the page stream is plain text
}

TEST_F(PdfDocumentTest, PrintsMarkupCharactersAndLatinLettersLiterally) {
  Document document(a4_landscape());
  // The literal is split before 16 because a hex escape takes in every hex digit that follows:
  // joined, it would read as one oversized escape instead of a letter and two digits.
  document.add(Paragraph{"B-01 & <TB> \"x\" 'y' \xC3\x98" "16 caf\xC3\xA9", style()});
  auto text = test::pdftotext(save(document));
  EXPECT_NE(text.find("B-01 & <TB> \"x\" 'y' \xC3\x98" "16 caf\xC3\xA9"), std::string::npos) << text;
}

TEST_F(PdfDocumentTest, TableRowsFlowOverPagesUnderBothRepeatedHeaderRows) {
  std::vector<Table::Row> rows = {
      {cell("NO"), cell("BAND", Alignment::centre), cell(""), cell("NOTE")},
      {cell(""), cell("LEFT"), cell("RIGHT"), cell("")},
  };
  // At one 10-point line or more per row, 150 rows need at least 1500 points against a
  // 555.28-point frame, so the table reaches a third page and has a middle page to check.
  for (int i = 1; i <= 150; ++i) rows.push_back({cell(fmt::format("R{:03d}", i)), cell("a"), cell("b"), cell("c")});
  Table table(rows, {1, 2, 2, 3});
  // Ranges read first column, first row, last column, last row, and -1 means the last one. NO and
  // NOTE each cover both header rows and BAND covers LEFT and RIGHT, which is why the cells under
  // or beside them are empty.
  table.repeat_rows(2).span({0, 0, 0, 1}).span({1, 0, 2, 0}).span({3, 0, 3, 1}).grid({0, 0, -1, -1}, {0.5, Colour::black()});

  Document document(a4_landscape());
  std::vector<int> footer_pages;
  // The callback holds footer_pages by reference, so the vector must outlive the drawing of the
  // pages. The recorded numbers later prove one call per page, counting up from 1.
  document.on_page([&](PageCanvas& canvas) {
    footer_pages.push_back(canvas.page_number());
    canvas.draw_text_right(canvas.width() - canvas.margins().right, 7, fmt::format("Page {}", canvas.page_number()),
                           "Helvetica", 7.2, Colour::black());
  });
  document.add(table);
  auto path = save(document);

  int pages = test::pdf_page_count(path);
  ASSERT_GE(pages, 3);
  EXPECT_EQ(document.page_count(), pages);
  ASSERT_EQ(static_cast<int>(footer_pages.size()), pages);
  for (int i = 0; i < pages; ++i) EXPECT_EQ(footer_pages[i], i + 1);

  auto words = pdf_words(path);
  for (int page = 1; page <= pages; ++page) {
    for (const char* caption : {"NO", "BAND", "LEFT", "RIGHT", "NOTE"}) {
      int count = 0;
      // Adds 1 for each match on this page. The match is on the whole word, so NOTE is not counted
      // as NO.
      for (const auto& w : find_words(words, caption)) count += w.page == page;
      EXPECT_EQ(count, 1) << caption << " on page " << page;
    }
    int page_labels = 0;
    for (const auto& w : find_words(words, "Page")) page_labels += w.page == page;
    EXPECT_EQ(page_labels, 1);
  }
  // Every body row once, in order, pages counting on.
  int last_page = 1;
  // Starts above any position on the page so that the first row passes. Heights are compared only
  // within a page, because y starts again at the top of the next one.
  double last_y = -1;
  for (int i = 1; i <= 150; ++i) {
    auto found = find_words(words, fmt::format("R{:03d}", i));
    ASSERT_EQ(found.size(), 1u) << i;
    ASSERT_GE(found[0].page, last_page);
    if (found[0].page == last_page) {
      EXPECT_GT(found[0].y_min, last_y) << i;
    }
    last_page = found[0].page;
    last_y = found[0].y_min;
  }
  // The last body row sits on the last page, so no page follows that holds only headers.
  EXPECT_EQ(last_page, pages);
}

TEST_F(PdfDocumentTest, SpanCentresItsTextAndMiddleAlignmentCentresVertically) {
  Document document(a4_landscape());
  double w = document.frame_width();
  Table table({{cell("A"), cell("WIDE", Alignment::centre), cell("")},
               {cell("one\ntwo\nthree"), cell("MID", Alignment::centre), cell("TOP")}},
              {1, 1, 2});
  table.span({1, 0, 2, 0}).vertical_alignment({1, 1, 1, 1}, VerticalAlignment::middle);
  document.add(table);
  // Words are looked up with at(0) below, so a word that is missing, or poppler output that is
  // empty, throws and fails the test instead of reading past the end.
  auto words = pdf_words(save(document));

  auto wide = find_words(words, "WIDE").at(0);
  // The weights 1, 1, 2 give widths of w/4, w/4 and w/2. The span starts one quarter in and is
  // three quarters wide, so with w at 809.89 its centre is 16 + 202.47 + 303.71, about 522.2.
  EXPECT_NEAR(wide.x_centre(), 16 + w / 4 + (3 * w / 4) / 2, 1.0);  // centre of columns 1 and 2

  auto one = find_words(words, "one").at(0);
  auto three = find_words(words, "three").at(0);
  auto mid = find_words(words, "MID").at(0);
  auto top = find_words(words, "TOP").at(0);
  // The three-line cell sets the height of the row, so the midpoint of its first and last lines is
  // the middle of the row, where the single line of MID belongs.
  EXPECT_NEAR(mid.y_centre(), (one.y_centre() + three.y_centre()) / 2, 0.6);
  EXPECT_NEAR(top.y_centre(), one.y_centre(), 0.6);  // the default is the top
}

TEST_F(PdfDocumentTest, NonBreakingSpaceKeepsAnEmptyRowsHeightAndEmptyTextDoesNot) {
  // Measures from the top of AAA to the top of CCC, which is the height of the first row plus that
  // of the middle row. The first row is the same in each document, so differences come from the
  // middle text alone.
  auto row_gap = [&](const std::string& middle, const std::string& name) {
    Document document(a4_landscape());
    document.add(Table({{cell("AAA")}, {cell(middle)}, {cell("CCC")}}, {1}));
    auto words = pdf_words(save(document, name));
    return find_words(words, "CCC").at(0).y_min - find_words(words, "AAA").at(0).y_min;
  };
  double full = row_gap("BBB", "full.pdf");
  // These two bytes are the non-breaking space in UTF-8, which counts as a line of text and so
  // gives the row the same height as BBB.
  EXPECT_NEAR(row_gap("\xC2\xA0", "nbsp.pdf"), full, 0.01);
  EXPECT_NEAR(row_gap("", "empty.pdf"), full - 10, 0.01);  // one leading less
}

TEST_F(PdfDocumentTest, LongCellTextWrapsWithinItsColumnAndFixedHeightsHold) {
  Document document(a4_landscape());
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "kata" + std::to_string(i) + " ";
  Table table({{cell(long_text), cell("X")}, {cell("NEXT"), cell("")}, {cell("LAST"), cell("")}}, {1, 9});
  table.row_height(1, 40);
  document.add(table);
  auto words = pdf_words(save(document));

  // Weights 1 and 9 give the first column a tenth of the frame, about 80.99 points, so its right
  // edge is near x 96.99.
  double column_right = 16 + document.frame_width() / 10;
  auto first = find_words(words, "kata0").at(0);
  auto last = find_words(words, "kata39").at(0);
  EXPECT_GT(last.y_min, first.y_min + 30);  // many lines
  for (const auto& w : words) {
    if (w.text.rfind("kata", 0) == 0) {
      EXPECT_LE(w.x_max, column_right) << w.text;
    }
  }
  // The gap between the tops of two neighbouring rows is the height of the upper one, here the
  // fixed 40 of row 1.
  EXPECT_NEAR(find_words(words, "LAST").at(0).y_min - find_words(words, "NEXT").at(0).y_min, 40, 0.01);
}

TEST_F(PdfDocumentTest, FittedTextShrinksIntoItsFixedCellAndIsCutToItAtTheSmallestSize) {
  Document document(a4_landscape());
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "kata" + std::to_string(i) + " ";
  // At 8 points the first two wrap to two lines of a 10-point row, and "Thicknesses" is
  // wider than its column; the last does not fit even at the smallest size.
  Table table({{cell("Plaster Cement (sak)"), cell("A")},
               {cell("Thicknesses"), cell("B")},
               {cell(long_text), cell("C")},
               {cell("NEXT"), cell("D")}},
              {1, 9});
  // Padding of 3 above and 3 below leaves 10 of the 16 points for text, exactly one line at the
  // normal leading. The 5 is the smallest size the text may shrink to.
  table.padding({6, 6, 3, 3}).fit_text(5);
  table.row_height(0, 16).row_height(1, 16).row_height(2, 16).row_height(3, 16);
  document.add(table);
  auto words = pdf_words(save(document));

  const double column_right = 16 + document.frame_width() / 10;
  const double table_top = 18;
  for (const auto& w : words) {
    // Finds the row from the centre of the word: a centre at y 40 gives (40 - 18) / 16 = 1.375, so
    // row 1. A word that spills slightly still maps to its row and then fails the edge checks
    // below.
    const int row = static_cast<int>((w.y_centre() - table_top) / 16);
    // Skips the second column, since the limits below describe the narrow column with the fitted
    // text.
    if (w.x_centre() > column_right) continue;
    // Every word stays inside its own cell.
    EXPECT_GE(w.y_min, table_top + 16 * row - 0.5) << w.text;
    EXPECT_LE(w.y_max, table_top + 16 * (row + 1) + 0.5) << w.text;
    EXPECT_LE(w.x_max, column_right) << w.text;
  }
  // One line each, set smaller, with the word whole.
  const auto plaster = find_words(words, "Plaster").at(0);
  // Equal tops mean that the first and last words share one line, so the text no longer wraps.
  EXPECT_NEAR(find_words(words, "(sak)").at(0).y_min, plaster.y_min, 0.01);
  EXPECT_LT(plaster.y_max - plaster.y_min, 8);
  // A word broken across lines would come back as fragments, and none of them would match the
  // whole text.
  EXPECT_EQ(find_words(words, "Thicknesses").size(), 1u);
  // Cut to the lines the row holds: its first words print, its last do not.
  EXPECT_EQ(find_words(words, "kata0").size(), 1u);
  EXPECT_TRUE(find_words(words, "kata39").empty());
  // Three fixed rows of 16 points lie between the two, so shrinking or cutting text has not
  // changed any row height.
  EXPECT_NEAR(find_words(words, "NEXT").at(0).y_min - find_words(words, "A").at(0).y_min, 48, 0.5);
}

TEST_F(PdfDocumentTest, RowsJoinedByASpanMoveToTheNextPageTogether) {
  Document document(a4_landscape());
  double frame = document.frame_height();
  // Fill the page until one 16-point row is left, then a two-row span.
  int filler = static_cast<int>(frame / 16) - 1;
  std::vector<Table::Row> rows;
  for (int i = 0; i < filler; ++i) rows.push_back({cell("f"), cell("f")});
  rows.push_back({cell("SPAN"), cell("TOPHALF")});
  rows.push_back({cell(""), cell("BOTTOMHALF")});
  Table table(rows, {1, 1});
  // The 555.28-point frame holds 34 whole rows, so filler is 33 and takes 528 points. The 27.28
  // left would hold one more row but not the 32 points of this pair, so a table that ignored the
  // span would split it.
  table.span({0, filler, 0, filler + 1});
  for (int r = 0; r < filler + 2; ++r) table.row_height(r, 16);
  document.add(table);
  auto words = pdf_words(save(document));
  EXPECT_EQ(find_words(words, "TOPHALF").at(0).page, 2);
  EXPECT_EQ(find_words(words, "BOTTOMHALF").at(0).page, 2);
  EXPECT_EQ(find_words(words, "SPAN").at(0).page, 2);
}

TEST_F(PdfDocumentTest, ATitledTableKeepsItsTitleWithItsRows) {
  // Filler leaves room for six 16-point rows; then a titled table of seven rows, which
  // would otherwise leave its last row alone on the next page.
  auto titled = [](int body_rows) {
    std::vector<Table::Row> rows = {{cell("RINGKASAN")}};
    for (int i = 1; i <= body_rows; ++i) rows.push_back({cell(fmt::format("line{}", i)), cell("v")});
    Table table(rows, {1, 1});
    // The title cell spans the full width, and the call after it ties that first row to what
    // follows.
    table.span({0, 0, -1, 0}).keep_with_next(1);
    for (int r = 0; r <= body_rows; ++r) table.row_height(r, 16);
    return table;
  };
  auto filler = [](Document& document, int rows_left) {
    int count = static_cast<int>(document.frame_height() / 16) - rows_left;
    Table table(std::vector<Table::Row>(static_cast<size_t>(count), Table::Row{cell("f")}), {1});
    for (int r = 0; r < count; ++r) table.row_height(r, 16);
    document.add(table);
  };
  {
    Document document(a4_landscape());
    // 34 - 6 gives 28 filler rows, or 448 points, leaving 107.28. The titled table has seven rows
    // and needs 112, so it moves as a whole.
    filler(document, 6);
    document.add(titled(6));
    auto path = save(document, "whole.pdf");
    EXPECT_EQ(test::pdftotext(path, 1, 1).find("RINGKASAN"), std::string::npos);
    std::string second = test::pdftotext(path, 2, 2);
    for (const char* word : {"RINGKASAN", "line1", "line6"}) EXPECT_NE(second.find(word), std::string::npos) << word;
  }
  {
    // Where it fits, it stays.
    Document document(a4_landscape());
    // One filler row fewer leaves 123.28 points, enough for the same 112-point table.
    filler(document, 7);
    document.add(titled(6));
    auto path = save(document, "fits.pdf");
    EXPECT_NE(test::pdftotext(path, 1, 1).find("line6"), std::string::npos);
    EXPECT_EQ(test::pdf_page_count(path), 1);
  }
  {
    // Taller than a page: split, but the title never stands without the first row.
    Document document(a4_landscape());
    // Leaves 27.28 points: room for the title alone, but not for the title and its first row at
    // 32.
    filler(document, 1);
    // 34 + 5 body rows and the title make 640 points, more than any page holds, so moving the
    // table whole is impossible and it has to split.
    document.add(titled(static_cast<int>(document.frame_height() / 16) + 5));
    auto path = save(document, "long.pdf");
    EXPECT_EQ(test::pdftotext(path, 1, 1).find("RINGKASAN"), std::string::npos);
    std::string second = test::pdftotext(path, 2, 2);
    EXPECT_NE(second.find("RINGKASAN"), std::string::npos);
    EXPECT_NE(second.find("line1"), std::string::npos);
  }
}

TEST_F(PdfDocumentTest, ParagraphsSplitOverPagesAndPageBreaksMakeNoBlankPages) {
  Document document(a4_landscape());
  document.add(PageBreak{});  // nothing drawn yet: no page of its own
  std::string text;
  // 80 lines at a leading of 10 need 800 points, more than one 555.28-point frame and less than
  // two. The paragraph therefore ends on page 2.
  for (int i = 0; i < 80; ++i) text += fmt::format("baris{}\n", i);
  document.add(Paragraph{text, style("Helvetica", 8, 10)});
  document.add(PageBreak{});
  document.add(Paragraph{"after break", style()});
  auto path = save(document);
  auto words = pdf_words(path);
  // Page 1 here shows that the leading break added no page; a blank one would push every expected
  // page number up by one.
  EXPECT_EQ(find_words(words, "baris0").at(0).page, 1);
  EXPECT_EQ(find_words(words, "baris79").at(0).page, 2);
  EXPECT_EQ(find_words(words, "after").at(0).page, 3);
  EXPECT_EQ(test::pdf_page_count(path), 3);
}

TEST_F(PdfDocumentTest, TrueTypeFontIsEmbeddedAndUnknownFontsFail) {
  Document unknown(a4_landscape());
  unknown.add(Paragraph{"x", style("NoSuchFont")});
  // The unknown name is accepted by add and rejected at rendering. This check stands before the
  // skip below, so it also runs on machines without the TrueType font.
  EXPECT_THROW(unknown.render(), InvalidInputError);

  std::filesystem::path ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(ttf)) GTEST_SKIP() << "no TrueType font on this machine";
  register_truetype_font("TestSans", ttf);
  Document document(a4_landscape());
  document.add(Paragraph{"TrueType \xC3\x98" "16", style("TestSans")});
  auto path = save(document);
  auto fonts = test::pdffonts(path);
  // The PDF lists the font under the name from its own file, not under the name it was registered
  // with.
  EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("yes"), std::string::npos) << fonts;
  EXPECT_NE(test::pdftotext(path).find("TrueType \xC3\x98" "16"), std::string::npos);
}

// The straight segments ("x y m x y l") of the uncompressed page streams.
std::vector<std::array<double, 4>> stroked_segments(const std::string& pdf) {
  std::vector<std::array<double, 4>> segments;
  std::istringstream in(pdf);
  std::string line;
  std::array<double, 2> start{};
  while (std::getline(in, line)) {
    double x = 0, y = 0;
    char op = 0;
    // Accepts lines that start with two numbers and end in a one-letter operator. The test for a
    // space before the last character drops longer operators: in "10 20 Td" the scan yields T, but
    // the character before the end is not a space.
    if (std::sscanf(line.c_str(), "%lf %lf %c", &x, &y, &op) != 3 || line.size() < 2 || line[line.size() - 2] != ' ') continue;
    // A move only sets the start point, and a later line operator makes the segment. The start
    // does not advance after a line, so each edge is expected as its own move and line pair.
    if (op == 'm') start = {x, y};
    if (op == 'l') segments.push_back({start[0], start[1], x, y});
  }
  return segments;
}

TEST_F(PdfDocumentTest, GridLinesStopAtSpansAndSideLinesDrawOnlyTheirSide) {
  DocumentSettings settings = a4_landscape();
  settings.margins = {100, 100, 100, 100};  // frame from x 100 to 741.89, top at y 495.28
  // Every straight segment in the output is counted, so the documents hold nothing but the table
  // and its lines.
  auto segments_of = [&](Table table) {
    Document document(settings);
    document.add(std::move(table));
    return stroked_segments(document.render());
  };
  auto two_by_two = [] {
    Table table({{cell("a"), cell("b")}, {cell("c"), cell("d")}}, {1, 1});
    table.row_height(0, 20).row_height(1, 20);
    return table;
  };
  // The middle of the 641.89-point frame, about x 420.94, is the boundary between the two equal
  // columns.
  double mid_x = 100 + (841.8898 - 200) / 2;

  auto grid = two_by_two();
  // Joins the two cells of the first row, so the inner vertical line may exist only beside the
  // second row, from y 475.28 down to 455.28.
  grid.span({0, 0, 1, 0}).grid({0, 0, -1, -1}, {0.5, Colour::black()});
  auto segments = segments_of(std::move(grid));
  int middle_verticals = 0;
  for (const auto& s : segments) {
    if (std::abs(s[0] - mid_x) < 0.01 && std::abs(s[2] - mid_x) < 0.01) {
      ++middle_verticals;
      // Only along the second row: not through the span above it.
      EXPECT_NEAR(std::max(s[1], s[3]), 495.28 - 20, 0.01);
      EXPECT_NEAR(std::min(s[1], s[3]), 495.28 - 40, 0.01);
    }
  }
  EXPECT_EQ(middle_verticals, 1);
  // Lines that continue across cells count as one run: top, middle and bottom edges, then the left
  // and right sides at full height and the short middle piece.
  EXPECT_EQ(segments.size(), 3u + 3u);  // three horizontal edges, three vertical runs

  auto below = two_by_two();
  // Covers both columns of the first row, yet one segment is expected, at the boundary 20 points
  // below the top.
  below.line_below({0, 0, -1, 0}, {1, Colour::black()});
  segments = segments_of(std::move(below));
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_NEAR(segments[0][1], 495.28 - 20, 0.01);
  EXPECT_NEAR(segments[0][3], 495.28 - 20, 0.01);

  auto box = two_by_two();
  // Surrounds the second column over both rows. The row boundary inside it gets no line, so the
  // four sides are the only segments.
  box.box({1, 0, 1, -1}, {1, Colour::black()});
  segments = segments_of(std::move(box));
  EXPECT_EQ(segments.size(), 4u);
}

TEST(PdfTable, RefusesBadShapesAndResolvesNegativeRanges) {
  EXPECT_THROW(Table({}, {}), InvalidInputError);
  // A column of zero width is refused, as are a table without columns and, below, a row with more
  // cells than columns.
  EXPECT_THROW(Table({}, {1, 0}), InvalidInputError);
  EXPECT_THROW(Table({{cell("a"), cell("b"), cell("c")}}, {1, 1}), InvalidInputError);

  Table table({{cell("a")}, {cell("b"), cell("c")}, {}}, {1, 1});
  EXPECT_EQ(table.rows()[0].size(), 2u);  // short rows are filled
  // Negative ends count from the back: with two columns and three rows, -1 becomes column 1 and
  // row 2. A range that starts past the last row, like the one at row 5 below, resolves to
  // nothing.
  auto all = table.resolve({0, 0, -1, -1});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->last_column, 1);
  EXPECT_EQ(all->last_row, 2);
  EXPECT_FALSE(table.resolve({0, 5, 1, 6}));
  // Both ranges contain the cell at column 1, row 0. The earlier span wins and the later call
  // leaves the list unchanged without throwing.
  table.span({0, 0, 1, 0}).span({1, 0, 1, 1});  // overlaps the first: ignored
  EXPECT_EQ(table.spans().size(), 1u);
}

}  // namespace
}  // namespace kalvoro::pdf
