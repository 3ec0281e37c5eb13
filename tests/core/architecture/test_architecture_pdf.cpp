/*
 * Exports architecture projects to PDF and reads the finished files back through the Poppler
 * tools, checking page order, text, repeated headers, overlaps and fonts. The styling of one cell
 * and the layout of one sheet are checked without a file, by calling paragraph_for_cell and
 * worksheet_table directly. The file tests share a fixture whose temporary folder holds the two
 * workbook templates and receives the output. Font registration is state of the whole process, so
 * the steps that depend on it are kept in a fixed order inside the last test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/architecture/architecture_pdf.h"
#include "core/architecture/architecture_workbook.h"
#include "core/architecture/architecture_workbook_templates.h"
#include "core/common/errors.h"
#include "core/pdf/fonts.h"
#include "core/pdf/poppler_probe.h"
#include "output_fixture.h"
#include "support/test_env.h"
#include "workbook_fixture.h"

namespace kalvoro::architecture {
namespace {
using namespace testing;
namespace fs = std::filesystem;
using pdf::Colour;

// The regular and bold names of two standard PDF fonts, which need no font file.
const ArchitectureFonts kStandard{"Helvetica", "Helvetica-Bold"};
// The UTF-8 bytes of a no-break space, the text a blank cell is given in place of an empty string.
const std::string kNbsp = "\xC2\xA0";

// GoogleTest builds a new object of this class for each test, so files written by one test are not
// seen by the next.
class ArchitecturePdf : public ::testing::Test {
 protected:
  ArchitecturePdf() {
    folder_.put(kMasonryTemplate);
    folder_.put(kSummaryTemplate);
  }
  fs::path path(const std::string& name) const { return folder_.root() / name; }
  TemplateFolder folder_{"arch-pdf"};
  // The spaces around the name are deliberate input: the document title and the page headings are
  // expected to show "Rumah A" without them.
  const Json project_{{"name", "  Rumah A "}};
};

// Flattens a range to column, row, column, row, zero-based and with both ends included: {0, 0, 1,
// 0} is the first two cells of the top row.
std::vector<int> corners(const pdf::CellRange& range) {
  return {range.first_column, range.first_row, range.last_column, range.last_row};
}

// Passing the returned offset into the next call checks order as well as presence. A word that is
// not found records a failure and returns the starting offset, so the later checks still run from
// a valid position.
size_t position(const std::string& text, const std::string& word, size_t from = 0) {
  const size_t at = text.find(word, from);
  EXPECT_NE(at, std::string::npos) << word;
  return at == std::string::npos ? from : at;
}

TEST_F(ArchitecturePdf, PrintsTheSixSheetsInOrderOnA3Landscape) {
  // The test does not create the folder "baru", so the export has to.
  const fs::path target = path("baru/arsitek.pdf");
  EXPECT_EQ(export_architecture_pdf(target, project_, computed(sample_project_items())), target);
  const std::string info = test::pdfinfo(target);
  EXPECT_EQ(test::pdfinfo_field(info, "Title"), "Kalvoro - Architecture - Rumah A");
  EXPECT_EQ(test::pdfinfo_field(info, "Author"), "Kalvoro");
  const auto [width, height] = test::pdf_page_size(info);
  // A3 landscape is 420 x 297 mm; at 72 points per 25.4 mm that is 1190.55 x 841.89 points.
  EXPECT_NEAR(width, 1190.55, 0.01);
  EXPECT_NEAR(height, 841.89, 0.01);
  EXPECT_EQ(test::read_file(target).find("FlateDecode"), std::string::npos);

  const auto pages = test::pdf_pages_text(target);
  // Stops the test on a wrong count, because the loops and checks below index six pages.
  ASSERT_EQ(pages.size(), 6u);
  std::vector<std::string> rows;  // each page's text line by line, as the tables lay it out
  for (int page = 1; page <= 6; ++page) rows.push_back(test::pdftotext(target, page, page, true));
  const char* const titles[] = {"SUMMARY", "MASONRY WALL & WALL FINISH", "PROCUREMENT", "CEILING", "PAINT", "OPENING"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(pages[i].rfind(std::string(titles[i]) + "\nRumah A", 0), 0u) << pages[i];
  // Column A (the workbook marker) never prints.
  EXPECT_EQ(test::pdftotext(target).find(ARCHITECTURE_WORKBOOK_MARKER), std::string::npos);
  // Headers before values, values in row order; numbers in their shortest form.
  size_t at = position(rows[0], "Masonry Wall & Wall Finish Nett (m2)");
  at = position(rows[0], "5.81", at);
  position(rows[0], "Ceiling Nett (m2)");
  at = position(rows[1], "KOLOM PRAKTIS (KP)");
  at = position(rows[1], "Mark", at);
  at = position(rows[1], "MW-01", at);
  at = position(rows[1], "MW-02", at);
  position(rows[1], "K225", at);
  at = position(rows[2], "Category");
  position(rows[2], "AAC 100", at);
  at = position(rows[3], "Mark");
  at = position(rows[3], "CL-0", at);
  position(rows[3], "1200.0", at);
  at = position(rows[4], "Coats");
  at = position(rows[4], "PT-01", at);
  // 40 m2 in 2 coats is 80 m2 to cover; divided by a coverage of 6.4, with no waste, that is 12.5.
  position(rows[4], "12.5", at);
  at = position(rows[5], "Deduct Paint");
  position(rows[5], "D-01", at);

  // Texts too long for their narrow columns are set smaller to fit their fixed-height
  // cells: no word overlaps another, and the data texts keep to one line.
  const auto words = test::pdf_words(target);
  // Compares each pair of words once.
  for (size_t i = 0; i < words.size(); ++i) {
    for (size_t j = i + 1; j < words.size(); ++j) {
      const auto& a = words[i];
      const auto& b = words[j];
      // Boxes may intrude on each other by up to half a point before they count as overlapping.
      // With one word ending at x = 20, a neighbour starting at 19.6 passes, while one starting at
      // 19 fails if the two also overlap vertically.
      const bool overlap = a.page == b.page && a.x_min < b.x_max - 0.5 && b.x_min < a.x_max - 0.5 &&
                           a.y_min < b.y_max - 0.5 && b.y_min < a.y_max - 0.5;
      EXPECT_FALSE(overlap) << a.text << " / " << b.text << " on page " << a.page;
    }
  }
  // These texts contain spaces or hyphens where a narrow cell could wrap them; finding them whole
  // in the layout text shows that they were not broken.
  for (const char* text : {"AAC 100", "Wall Finish", "Lantai 2", "MW-02-1"}) {
    EXPECT_NE(rows[1].find(text), std::string::npos) << text;
  }
}

// Forty walls plus two header rows take 42 x 20.1 = 844.2 points, more than the frame height even
// without the title block. That adds one page to the usual six, and the masonry sheet covers pages
// 2 and 3.
TEST_F(ArchitecturePdf, LongMasonrySheetRepeatsItsTwoHeaderRows) {
  Json items = Json::array();
  for (int i = 0; i < 40; ++i) {
    items.push_back(road_item(i + 1, "masonry_wall", block_wall("W-" + std::to_string(i + 1), "1", 1.0)));
  }
  const fs::path target = path("panjang.pdf");
  export_architecture_pdf(target, project_, computed(items));
  // 42 table rows of 20.1 points (the header rows as the template sets them) do not fit
  // one A3 frame of 805.89 points under the title block: the masonry sheet takes two pages.
  ASSERT_EQ(test::pdf_page_count(target), 7);
  const auto words = test::pdf_words(target);
  // Matching is by whole word: "W-1" is expected once on page 2, although W-10 and its neighbours
  // contain the same letters.
  auto on_page = [&](const std::string& text, int page) {
    std::vector<test::PdfWord> found;
    for (const auto& word : test::find_words(words, text)) {
      if (word.page == page) found.push_back(word);
    }
    return found;
  };
  ASSERT_EQ(on_page("W-1", 2).size(), 1u);
  ASSERT_EQ(on_page("W-40", 3).size(), 1u);
  EXPECT_TRUE(on_page("W-1", 3).empty());
  EXPECT_TRUE(on_page("Rumah", 3).empty());  // the title block prints once
  // Both header rows again at the top of the second page, above the rows that flow there.
  for (const char* header : {"Mark", "PRAKTIS"}) {
    const auto first = on_page(header, 2);
    const auto again = on_page(header, 3);
    ASSERT_EQ(again.size(), 1u) << header;
    // Word coordinates grow downwards, so a smaller y lies higher on the page.
    EXPECT_LT(again[0].y_max, on_page("W-40", 3)[0].y_min) << header;
    EXPECT_LT(again[0].y_min, first.at(0).y_min) << header;  // no title block above it
  }
}

// Three kinds of failure are provoked: an empty item list, templates that cannot be found, and a
// target folder that cannot be created.
TEST_F(ArchitecturePdf, FailuresWriteNoFile) {
  const fs::path target = path("gagal/arsitek.pdf");
  EXPECT_EQ(message_of<InvalidInputError>([&] { export_architecture_pdf(target, project_, {}); }),
            "Tidak ada item architecture untuk diexport.");
  {
    // The working folder is changed after the empty folder object is built, so leaving the block
    // undoes the change before that object is destroyed.
    TemplateFolder empty("arch-pdf-no-templates");
    test::ScopedWorkingFolder cwd(empty.root());
    const std::string missing =
        message_of<NotFoundError>([&] { export_architecture_pdf(target, project_, computed(sample_project_items())); });
    EXPECT_EQ(missing.rfind("Template export architecture tidak ditemukan. Path yang dicek:\n", 0), 0u) << missing;
  }
  EXPECT_FALSE(fs::exists(target));
  // An ordinary file now holds the name that the next export needs as a folder.
  test::write_file(path("berkas"), "x");
  EXPECT_ANY_THROW(export_architecture_pdf(path("berkas/arsitek.pdf"), project_, computed(sample_project_items())));
}

// Text colour depends on the fill. On a solid dark fill, a font colour that is unset, black or
// theme colour 1 turns white, while an explicit other colour is kept. Line spacing is 1.18 times
// the font size, so 10 points give 11.8.
TEST(ArchitecturePdfCell, ColoursFontsAndTexts) {
  xlsx::CellStyle header;
  header.fill = xlsx::Fill::solid(xlsx::Color::from_rgb("FF203D67"));
  header.font.bold = true;
  header.font.size = 10.0;
  header.alignment.horizontal = "center";
  for (const auto& colour : {xlsx::Color{}, xlsx::Color::from_rgb("000000"), xlsx::Color::from_theme(1)}) {
    header.font.color = colour;
    const auto paragraph = paragraph_for_cell(std::string("Mark"), header, kStandard);
    EXPECT_EQ(paragraph.style.colour, Colour::white());
    EXPECT_EQ(paragraph.style.font, "Helvetica-Bold");
    EXPECT_DOUBLE_EQ(paragraph.style.leading, 11.8);
    EXPECT_EQ(paragraph.style.alignment, pdf::Alignment::centre);
  }
  // The first two of the eight hex digits are the alpha value and are dropped: FFFFFF00 becomes
  // the yellow FFFF00.
  header.font.color = xlsx::Color::from_rgb("FFFFFF00");
  EXPECT_EQ(paragraph_for_cell(std::string("KP"), header, kStandard).style.colour, Colour::from_hex("FFFF00"));

  xlsx::CellStyle light;
  light.fill = xlsx::Fill::solid(xlsx::Color::from_rgb("FFEAF0F8"));
  light.alignment.horizontal = "general";
  // An empty cell under a style that sets no font: the size falls back to 11, and "general"
  // alignment becomes left.
  const auto body = paragraph_for_cell(std::monostate{}, light, {"Calibri", "Calibri-Bold"});
  EXPECT_EQ(body.text, kNbsp);
  EXPECT_EQ(body.style.colour, Colour::black());
  EXPECT_EQ(body.style.font, "Calibri");
  EXPECT_DOUBLE_EQ(body.style.size, 11.0);
  EXPECT_DOUBLE_EQ(body.style.leading, 11.0 * 1.18);
  EXPECT_EQ(body.style.alignment, pdf::Alignment::left);
  // The foreground is the dark header colour, but the pattern is not solid, so the cell does not
  // count as dark and its text stays black.
  xlsx::CellStyle pattern;
  pattern.fill.pattern = "gray125";
  pattern.fill.foreground = xlsx::Color::from_rgb("203D67");
  EXPECT_EQ(paragraph_for_cell(std::string("x"), pattern, kStandard).style.colour, Colour::black());

  // Floating-point values keep their decimal part (1200.0) and integers have none (2). Markup
  // characters and line breaks pass through unchanged, while empty or blank strings become the
  // no-break space.
  const std::pair<xlsx::CellValue, std::string> texts[] = {
      {123.0, "123.0"}, {1200.0, "1200.0"}, {2.5, "2.5"},         {2LL, "2"},
      {1e-05, "1e-05"}, {std::string("A & <B> \"c\" 'd'"), "A & <B> \"c\" 'd'"},
      {std::string("dua\nbaris"), "dua\nbaris"},      {std::string("  "), kNbsp}, {std::string(""), kNbsp},
  };
  for (const auto& [value, text] : texts) EXPECT_EQ(paragraph_for_cell(value, light, kStandard).text, text) << text;
}

// The table starts at B4 and ends at the last cell with content, D6, which gives three rows and
// three columns. The marker in A1 stays outside.
TEST(ArchitecturePdfTable, RangeSpansWidthsHeightsAndLines) {
  xlsx::Workbook book("S");
  auto& sheet = book.sheet("S");
  sheet.set_value(1, 1, std::string("marker"));
  sheet.set_value(4, 2, std::string("Head"));
  sheet.set_value(6, 4, 1.5);
  sheet.set_value(7, 6, std::string(""));  // empty text does not widen the table
  sheet.merge_cells(*xlsx::parse_range("A3:C4"));  // clipped to B4:C4
  sheet.merge_cells(*xlsx::parse_range("D9:E9"));  // below the table
  // A zero width is not taken literally: column C is expected at 10, while column B, which has no
  // width set, gets 13.
  sheet.set_column_width(3, 0.0);
  sheet.set_column_width(4, 26.0);
  sheet.set_row_height(5, 30.0);
  xlsx::CellStyle head;
  head.fill = xlsx::Fill::solid(xlsx::Color::from_rgb("203D67"));
  head.border = xlsx::Border::all({"thin", {}});
  head.alignment.vertical = "center";
  sheet.set_style(3, 1, head);  // the merge's own top-left lies outside the table
  sheet.set_style(4, 2, head);
  sheet.set_style(6, 2, head);
  sheet.set_style(6, 3, head);
  sheet.set_style(6, 4, head);

  const pdf::Table table = worksheet_table(sheet, kStandard, 1);
  ASSERT_EQ(table.row_count(), 3);
  ASSERT_EQ(table.column_count(), 3);
  EXPECT_EQ(table.column_ratios(), (std::vector<double>{13.0, 10.0, 26.0}));
  EXPECT_EQ(table.repeated_rows(), 1);
  EXPECT_EQ(table.fixed_row_height(0), 20.1);
  EXPECT_EQ(table.fixed_row_height(1), 30.0);
  ASSERT_EQ(table.spans().size(), 1u);
  EXPECT_EQ(corners(table.spans()[0]), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(table.rows()[0][0].text, "Head");
  EXPECT_EQ(table.rows()[0][1].text, kNbsp);
  EXPECT_EQ(table.rows()[2][2].text, "1.5");
  // The span takes its look from B4; the plain cells of row 6 share one command each.
  ASSERT_EQ(table.backgrounds().size(), 2u);
  EXPECT_EQ(corners(table.backgrounds()[0].range), (std::vector<int>{0, 0, 1, 0}));
  // The three equally styled cells B6 to D6 are neighbours and merge into one range, from column 0
  // to column 2 of row 2.
  EXPECT_EQ(corners(table.backgrounds()[1].range), (std::vector<int>{0, 2, 2, 2}));
  // Two styled areas with a border on four sides make eight lines.
  EXPECT_EQ(table.lines().size(), 8u);
  for (const auto& line : table.lines()) EXPECT_EQ(line.style.width, 0.45);
  EXPECT_EQ(table.alignments().size(), 2u);

  // A sheet with nothing from row 4 on still prints row 4 and column B.
  xlsx::Workbook empty("E");
  // Two repeated rows are requested although the table has just one, which must not enlarge it.
  const pdf::Table minimal = worksheet_table(empty.sheet("E"), kStandard, 2);
  EXPECT_EQ(minimal.row_count(), 1);
  EXPECT_EQ(minimal.column_count(), 1);
}

// Font registrations last for the process, so the whole sequence runs in one test.
TEST_F(ArchitecturePdf, CalibriOnlyWhereItsFilesAreAndRegisteredOnce) {
  const auto items = computed(sample_project_items());
  // The font path starts with "C:", which is an ordinary relative folder name on Linux. Running
  // from the temporary folder lets the test place its own font files there.
  test::ScopedWorkingFolder cwd(folder_.root());
  // This export has to come first: once a Calibri registration exists, the fallback to the
  // standard fonts can no longer be observed.
  const fs::path plain = path("plain.pdf");
  export_architecture_pdf(plain, project_, items);
  const std::string standard = test::pdffonts(plain);
  EXPECT_TRUE(test::font_listed_not_embedded(standard, "Helvetica")) << standard;
  EXPECT_TRUE(test::font_listed_not_embedded(standard, "Helvetica-Bold")) << standard;

  const fs::path ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(ttf)) GTEST_SKIP() << "no TrueType font on this machine";
  const fs::path fonts = folder_.root() / "C:" / "Windows" / "Fonts";
  fs::create_directories(fonts);
  fs::copy_file(ttf, fonts / "calibri.ttf");
  // The regular file is valid and the bold one is not, so the export must fail as a whole and
  // leave no PDF behind.
  test::write_file(fonts / "calibrib.ttf", "this is not a font");
  EXPECT_THROW(export_architecture_pdf(path("broken.pdf"), project_, items), OperationError);
  EXPECT_FALSE(fs::exists(path("broken.pdf")));

  // With the bold file gone, the two faces are decided separately: regular text uses the
  // registered file, while bold falls back to Helvetica-Bold.
  fs::remove(fonts / "calibrib.ttf");
  const fs::path regular = path("regular.pdf");
  export_architecture_pdf(regular, project_, items);
  const std::string mixed = test::pdffonts(regular);
  EXPECT_NE(mixed.find("DejaVuSans"), std::string::npos) << mixed;
  EXPECT_TRUE(test::font_listed_not_embedded(mixed, "Helvetica-Bold")) << mixed;
  // The absolute path is resolved against the current working folder, so it must be computed
  // before the folder changes again below.
  const fs::path registered = fs::absolute("C:/Windows/Fonts/calibri.ttf");
  EXPECT_EQ(pdf::registered_font_file("Calibri"), registered);

  // A second export, from another working folder, keeps the first registration.
  test::ScopedWorkingFolder elsewhere(folder_.program());
  EXPECT_NO_THROW(export_architecture_pdf(path("again.pdf"), project_, items));
  EXPECT_EQ(pdf::registered_font_file("Calibri"), registered);
  EXPECT_EQ(register_architecture_fonts().regular, "Calibri");
  EXPECT_EQ(register_architecture_fonts().bold, "Helvetica-Bold");
}

}  // namespace
}  // namespace kalvoro::architecture
