/*
 * Exports small projects to PDF and reads the files back through page text, word positions and
 * document data. The fixture-based tests write into a temporary folder, mostly through one helper,
 * and compare the pages with figures worked out from the hand-made elements. Layout rules such as
 * repeated headers or a summary kept with its title are tested by growing the number of beams
 * until the content crosses page ends. The last test needs no file: it checks directly how row
 * values turn into cell text and how styles are looked up by name.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/pdf/poppler_probe.h"
#include "core/reports/pdf_report.h"
#include "report_fixtures.h"
#include "support/test_env.h"

namespace kalvoro::reports {
namespace {

using engine::CalculationResult;
using test::find_words;

const Json kProject = {{"name", "Gedung Serbaguna"}, {"location", "Bandung"}, {"date", "2026-12-21"}};
// In page order for a project whose sections take one page each: title i is expected on page i +
// 1.
const char* kTitles[] = {"OUTPUT BETON (MIX DESIGN SNI 7656:2012)", "OUTPUT BESI BETON - BAR BENDING SCHEDULE",
                         "OUTPUT FORMWORK"};

class PdfReportTest : public ::testing::Test {
 protected:
  std::filesystem::path export_items(const std::vector<CalculationResult>& items, const std::string& name = "r.pdf",
                                     const Json& project = kProject) {
    return export_project_pdf(dir_ / name, project, items, {}, {});
  }
  // GoogleTest builds a new fixture object for each test, so the default name "r.pdf" does not
  // meet a file from another test. Within one test, a second export under the same name replaces
  // the first.
  std::filesystem::path dir_ = test::make_temp_dir("pdf_report");
};

// Words of one page, in reading order, joined by blanks.
std::string page_words(const std::vector<test::PdfWord>& words, int page) {
  // The blank added after each word lets callers search with blanks on both sides: " Page 1 " is
  // not found in " Page 10 ".
  std::string out;
  for (const auto& w : words) {
    if (w.page == page) out += w.text + " ";
  }
  return out;
}

TEST_F(PdfReportTest, OneConcreteElementGivesThreeA4LandscapePagesOnePerSection) {
  auto path = export_items({test::fixture_beam()});
  auto info = test::pdfinfo(path, "-f 1 -l 3");
  EXPECT_EQ(test::pdf_page_count(path), 3);
  for (int page = 1; page <= 3; ++page) {
    auto at = info.find(fmt::format("Page    {} size:", page));
    ASSERT_NE(at, std::string::npos) << info;
    // The label, "Page", four blanks, one digit, a blank and "size:", is 15 characters long, so
    // the text after it starts at at + 15. This count holds for one-digit page numbers only.
    auto size = info.substr(at + 15, info.find('\n', at) - at - 15);
    EXPECT_NEAR(test::leading_number(size), 841.89, 0.01) << size;
    // The height follows the " x " separator, which is three characters long. A4 on its side is
    // 297 x 210 mm, or 841.89 x 595.28 points at 72 points to the inch.
    EXPECT_NEAR(test::leading_number(size.substr(size.find(" x ") + 3)), 595.28, 0.01) << size;
  }
  EXPECT_EQ(test::pdfinfo_field(info, "Title"), "Kalvoro - Gedung Serbaguna");
  EXPECT_EQ(test::pdfinfo_field(info, "Author"), "Kalvoro");

  auto fonts = test::pdffonts(path);
  EXPECT_TRUE(test::font_listed_not_embedded(fonts, "Helvetica")) << fonts;
  EXPECT_TRUE(test::font_listed_not_embedded(fonts, "Helvetica-Bold")) << fonts;
  // FlateDecode is the name a PDF gives to its deflate filter; a file without it holds no stream
  // packed that way.
  EXPECT_EQ(test::read_file(path).find("FlateDecode"), std::string::npos);

  auto pages = test::pdf_pages_text(path);
  ASSERT_EQ(pages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(pages[i].find(kTitles[i]), std::string::npos) << i;
    for (const char* project_line : {"NAMA PROYEK", "Gedung Serbaguna", "LOKASI", "Bandung", "TANGGAL", "2026-12-21"}) {
      EXPECT_NE(pages[i].find(project_line), std::string::npos) << project_line << " on page " << i + 1;
    }
    EXPECT_NE(pages[i].find("Kalvoro Vantor Edition"), std::string::npos);
    EXPECT_NE(pages[i].find(fmt::format("Page {}", i + 1)), std::string::npos);
  }
}

TEST_F(PdfReportTest, ConcreteFiguresFollowTheRowsAndTheTotals) {
  // 0.36 m3 nett, 0.378 with 5 % loss; K250: 3.024 bags, 0.185 sand, 0.242 split.
  auto path = export_items({test::fixture_beam()});
  auto page = test::pdftotext(path, 1, 1, true);
  EXPECT_NE(page.find("SUMMARY VOLUME BETON"), std::string::npos);
  // The summary shows the volume with loss in fixed decimals.
  EXPECT_NE(page.find("0.378"), std::string::npos);
  EXPECT_NE(page.find("3.02"), std::string::npos);
  // The TOTAL row shows nett and with loss in their shortest forms.
  auto total = page.rfind("TOTAL");
  // The last "TOTAL" on the page is taken, because the word may stand in earlier headings, and the
  // checks are then confined to the rest of its line.
  ASSERT_NE(total, std::string::npos);
  auto total_line = page.substr(total, page.find('\n', total) - total);
  // The blank after 0.36 keeps a longer number with the same first digits, such as 0.365, from
  // passing.
  EXPECT_NE(total_line.find("0.36 "), std::string::npos) << total_line;
  EXPECT_NE(total_line.find("0.378"), std::string::npos) << total_line;

  auto steel = test::pdftotext(path, 2, 2, true);
  // Row weights 15.317 (2 x 7.35 m D13) + 71.01 (3 x 15 m D16) + 13.574 and 10.181 (20 and
  // 15 D10 stirrups of 1.1 m); with loss the unrounded 110.0814 x 1.05.
  EXPECT_NE(steel.find("TOTAL BESI NETT / BBS (kg)"), std::string::npos);
  // The four row weights add up to it: 15.317 + 71.01 + 13.574 + 10.181 = 110.082.
  EXPECT_NE(steel.find("110.082"), std::string::npos) << steel;
  EXPECT_NE(steel.find("115.586"), std::string::npos) << steel;
  EXPECT_NE(steel.find("TOTAL BESI + LOSS / PROCUREMENT (kg)"), std::string::npos);
  // The 15 m bar is longer than a 12000 mm stock length and is listed as 12000 + 3000. A 7350 mm
  // bar leaves 12000 - 7350 = 4650 mm, twice for the two bars.
  EXPECT_NE(steel.find("12000 + 3000"), std::string::npos);
  EXPECT_NE(steel.find("2 x 4650"), std::string::npos);  // offcuts of the 7.35 m bars

  auto formwork = test::pdftotext(path, 3, 3, true);
  EXPECT_NE(formwork.find("RINGKASAN FORMWORK"), std::string::npos);
  EXPECT_NE(formwork.find("3.96"), std::string::npos);  // 3.6 m2 with 10 % loss
}

TEST_F(PdfReportTest, LongBarScheduleRepeatsBothHeaderRowsAndPageNumbersCountOn) {
  std::vector<CalculationResult> items;
  for (int i = 1; i <= 40; ++i) {
    auto beam = test::fixture_beam();
    // Only the code changes; the mark stays "B-01" on all forty beams, so the searches below rest
    // on the code. Two digits keep the codes equally long, so none is the beginning of another.
    beam.code = fmt::format("B-{:02d}", i);
    items.push_back(beam);
  }
  auto path = export_items(items);
  auto words = test::pdf_words(path);
  int pages = test::pdf_page_count(path);
  // With three sections, more than four pages means that at least one section runs over a page
  // end.
  ASSERT_GT(pages, 4);

  std::vector<int> schedule_pages;
  for (int page = 1; page <= pages; ++page) {
    auto text = page_words(words, page);
    EXPECT_NE(text.find("Kalvoro Vantor Edition "), std::string::npos) << page;
    // The expected number is the page's place in the whole file, so numbering must not start again
    // with a new section.
    EXPECT_NE(text.find(fmt::format(" Page {} ", page)), std::string::npos) << page;
    if (text.find("B-01") != std::string::npos && text.find("TUL.") != std::string::npos) schedule_pages.push_back(page);
  }
  // Each schedule page carries both header rows: the band and its sub-heads.
  int schedule_header_pages = 0;
  for (int page = 1; page <= pages; ++page) {
    auto text = page_words(words, page);
    bool band = text.find("BAR BENDING SCHEDULE") != std::string::npos;
    bool sub = text.find("JUMLAH STIRRUP (Pcs)") != std::string::npos && text.find("SUB-ELEMENT") != std::string::npos;
    // Both or neither: a band without its sub-heads fails, and so do sub-heads without the band.
    // Adding the bool below counts 1 for a page that has the header.
    EXPECT_EQ(band, sub) << page;
    schedule_header_pages += band;
  }
  EXPECT_GE(schedule_header_pages, 2);
  // Every element of the schedule is listed once, under a header, and the last one comes
  // before the formwork section's own page.
  int last_seen = 0;
  // The same code also stands in the concrete and formwork lists, so a hit counts only on a page
  // with the schedule's band. found_page starts at 0 and takes the page of the first hit, so a
  // second hit fails the comparison with 0. Pages may stay equal or rise from one element to the
  // next, but not fall.
  for (int i = 1; i <= 40; ++i) {
    int found_page = 0;
    for (const auto& w : find_words(words, fmt::format("B-{:02d}", i))) {
      if (w.x_min > 100) continue;  // TERPAKE names the elements using offcuts too
      auto text = page_words(words, w.page);
      if (text.find("BAR BENDING SCHEDULE") != std::string::npos) {
        EXPECT_EQ(found_page, 0) << "B-" << i << " listed twice";
        found_page = w.page;
      }
    }
    EXPECT_GE(found_page, last_seen) << i;
    last_seen = found_page;
  }
  auto formwork_title = find_words(words, "FORMWORK");
  ASSERT_FALSE(formwork_title.empty());
  EXPECT_GT(formwork_title.back().page, last_seen);
}

TEST_F(PdfReportTest, TheFormworkSummaryStaysWithItsTitle) {
  // As the formwork list grows row by row, the summary reaches the page end at some size:
  // whatever the size, "RINGKASAN FORMWORK" stands on the page of all its lines.
  std::vector<CalculationResult> items;
  int moved = 0;
  // The list is kept between rounds, so round n exports beams B-01 to B-n. The file names differ
  // as well, which leaves all the sizes in the folder to look at when one fails.
  for (int count = 1; count <= 32; ++count) {
    auto beam = test::fixture_beam();
    beam.code = fmt::format("B-{:02d}", count);
    items.push_back(beam);
    auto words = test::pdf_words(export_items(items, fmt::format("f{}.pdf", count)));
    auto title = find_words(words, "RINGKASAN");
    ASSERT_EQ(title.size(), 1u) << count;
    for (const char* line : {"Luas", "Mortar"}) {
      auto found = find_words(words, line);
      ASSERT_FALSE(found.empty()) << line;
      // The last hit is compared, as the summary is expected to come after other uses of the word.
      EXPECT_EQ(found.back().page, title[0].page) << count << ": " << line;
    }
    // The last formwork row and the summary on different pages: the summary was moved.
    moved += find_words(words, fmt::format("B-{:02d}", count)).back().page < title[0].page;
  }
  EXPECT_GT(moved, 0);  // the sizes tried cross a page end
}

TEST_F(PdfReportTest, SketchedBeamsAreListedSpanBySpan) {
  // The spans are named after beamMark with a running number, B-07-1 and B-07-2, although the code
  // of the fixture beam is still B-01.
  auto beam = test::fixture_beam();
  beam.source_data = Json{{"beamMark", "B-07"}, {"beamWidth", 0.25}, {"beamHeight", 0.4},
                          {"beamSketchSegments", Json::array({{{"start_x", 0}, {"start_y", 0}, {"end_x", 4}, {"end_y", 0}, {"length_m", 4}},
                                                              {{"start_x", 4}, {"start_y", 0}, {"end_x", 9}, {"end_y", 0}, {"length_m", 5}}})}};
  auto words = test::pdf_words(export_items({beam}));
  for (int page = 1; page <= 3; ++page) {
    auto text = page_words(words, page);
    EXPECT_NE(text.find("B-07-1"), std::string::npos) << page;
    EXPECT_NE(text.find("B-07-2"), std::string::npos) << page;
  }
  // The concrete of each span: 4 x 0.25 x 0.4 and 5 x 0.25 x 0.4.
  auto concrete = page_words(words, 1);
  // The blanks on both sides ask for the whole figure: 0.42, the same volume with 5 % loss, does
  // not count as 0.4.
  EXPECT_NE(concrete.find(" 0.4 "), std::string::npos);
  EXPECT_NE(concrete.find(" 0.5 "), std::string::npos);
}

TEST_F(PdfReportTest, MarkupCharactersPrintLiterally) {
  auto path = export_items({test::fixture_slab()});
  auto text = test::pdftotext(path);
  EXPECT_NE(text.find("S-01 & <A>"), std::string::npos) << text;
}

TEST_F(PdfReportTest, ProjectWithoutBarsShowsTheSingleDashRowAndAPlaceholderSchedule) {
  auto path = export_items({test::fixture_slab()}, "r.pdf", Json{{"name", " "}});
  auto steel = test::pdftotext(path, 2, 2, true);
  auto header = steel.find("BERAT + LOSS (kg)");
  ASSERT_NE(header, std::string::npos);
  // The row starts at the first character after the header's line that is neither a blank nor a
  // line feed, so empty lines between the two do not matter.
  auto row_start = steel.find_first_not_of(" \n", steel.find('\n', header));
  auto row = steel.substr(row_start, steel.find('\n', row_start) - row_start);
  std::vector<std::string> cells;
  // Columns are set apart by runs of blanks, and splitting at single blanks yields empty parts,
  // which are dropped.
  for (auto& part : split(row, ' ')) {
    if (!part.empty()) cells.push_back(part);
  }
  EXPECT_EQ(cells, (std::vector<std::string>{"-", "-", "0", "0.00"})) << row;
  EXPECT_NE(steel.find("0.000"), std::string::npos);  // scheduled weight of the placeholder row
  auto info = test::pdfinfo(path);
  EXPECT_EQ(test::pdfinfo_field(info, "Title"), "Kalvoro - Project");
  auto first = test::pdftotext(path, 1, 1);
  EXPECT_NE(first.find("Project"), std::string::npos);
}

TEST_F(PdfReportTest, EmptyResultListFailsBeforeWriting) {
  // The folder "none" does not exist. That it is still absent after the error shows that the empty
  // list is refused before any folder is made.
  auto path = dir_ / "none" / "r.pdf";
  try {
    export_project_pdf(path, kProject, {}, {}, {});
    FAIL() << "no error";
  } catch (const InvalidInputError& error) {
    EXPECT_STREQ(error.what(), "Tidak ada item untuk diexport.");
  }
  EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

TEST_F(PdfReportTest, CreatesTheFolderAndReplacesAnExistingFile) {
  auto path = dir_ / "a" / "b" / "report.pdf";
  EXPECT_EQ(export_project_pdf(path, kProject, {test::fixture_beam()}, {}, {}), path);
  EXPECT_EQ(test::pdf_page_count(path), 3);
  test::write_file(path, "old");
  // The file now holds the text "old", which has no pages to count, so the page count below can
  // only come from the new export.
  export_project_pdf(path, kProject, test::fixture_project(), {}, {});
  EXPECT_GE(test::pdf_page_count(path), 3);
}

TEST(PdfReportCells, ValuesBecomeLiteralTextAndBlanksKeepALine) {
  const std::string nbsp = "\xC2\xA0";
  // Whole floating-point values keep their ".0", which tells 2.0 from the integer 12. Others use
  // the shortest digits that read back as the same double, so 0.1 + 0.2 shows all 17. Empty, blank
  // and unset values become a non-breaking space, since ordinary blanks would give the cell no
  // line.
  const std::pair<RowValue, std::string> cases[] = {
      {std::string("B-01 & <x>"), "B-01 & <x>"},
      {12LL, "12"},
      {1.25, "1.25"},
      {2.0, "2.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {std::string("a\nb"), "a\nb"},
      {std::string(""), nbsp},
      {std::string("  "), nbsp},
      {RowValue(), nbsp},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(pdf_text(value), text);
  EXPECT_EQ(pdf_cell(std::string("x"), "PdfCellLeft").style.alignment, pdf::Alignment::left);
  EXPECT_EQ(pdf_style("PdfSheetTitle").size, 16);
  EXPECT_THROW(pdf_style("NoSuchStyle"), InvalidInputError);
}

}  // namespace
}  // namespace kalvoro::reports
