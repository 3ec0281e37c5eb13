/*
 * Covers the steps below the export: finding and loading the template workbooks, reducing one to
 * its template sheet, building simple sheets in its look, validating a linked file and saving.
 * Loading walks a fixed list of paths and takes the first that exists, so the tests set up their
 * own program and working folders. Marked workbooks show which path won. Sheet tests compare
 * against the template itself instead of fixed styles, so a restyled template does not break them.
 * Failure tests check the exact message wherever it can be known in advance.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/architecture/architecture_workbook_templates.h"
#include "core/common/errors.h"
#include "core/xlsx/file_access.h"
#include "workbook_fixture.h"

namespace kalvoro::architecture {
namespace {
using namespace testing;
namespace fs = std::filesystem;
using test::ScopedWorkingFolder;
using xlsx::CellValue;
using xlsx::Workbook;

// A workbook whose one sheet says where it came from.
void put_marked_workbook(const fs::path& path, const std::string& sheet, const std::string& origin) {
  // The origin goes into B1, where origin_of reads it back. The folders are created first because
  // a candidate path may lie in one that does not exist yet.
  Workbook book(sheet);
  book.sheet(sheet).set_value(1, 2, origin);
  fs::create_directories(path.parent_path());
  book.save(path);
}

// Takes the workbook by value, so the result of a loader can be passed in directly.
std::string origin_of(Workbook book, const std::string& sheet) {
  return xlsx::text_of(book.sheet(sheet).value(1, 2));
}

TEST(ArchitectureWorkbookTemplates, MasonryTemplateCandidatesInOrder) {
  TemplateFolder folder("arch-template-order");
  // A working folder of its own keeps the last candidate apart from those in the program folder
  // and its parent.
  const fs::path working = folder.root() / "work";
  fs::create_directories(working);
  ScopedWorkingFolder cwd(working);
  const fs::path parent = folder.program().parent_path();
  // The second file name is looked for in the program folder only, and comes before the first name
  // in the other two folders.
  const std::vector<fs::path> expected = {folder.program() / "Format export excel.xlsx",
                                          folder.program() / "contoh form summary masonry walls.xlsx",
                                          parent / "Format export excel.xlsx", working / "Format export excel.xlsx"};
  // The steps below write to these paths, so a wrong list ends the test here.
  ASSERT_EQ(ARCHITECTURE_TEMPLATE_PATHS(), expected);

  std::string listed = "Template export architecture tidak ditemukan. Path yang dicek:";
  for (const fs::path& path : expected) listed += "\n" + path.string();
  EXPECT_EQ(message_of<NotFoundError>([] { _load_architecture_template_workbook(); }), listed);

  // Each candidate wins over the ones after it.
  const char* origins[] = {"program", "fallback", "parent", "working"};
  // Goes from the last candidate to the first and leaves the files in place. At i = 3 only the
  // working folder has one; at i = 0 all four exist and the program folder's must win. Going the
  // other way, the first file would hide the later ones.
  for (int i = 3; i >= 0; --i) {
    put_marked_workbook(expected[static_cast<size_t>(i)], "MASONRY WALL", origins[i]);
    EXPECT_EQ(origin_of(_load_architecture_template_workbook(), "MASONRY WALL"), origins[i]);
  }

  // Existence decides: a first candidate that is no workbook stops the load.
  test::write_file(expected[0], "not a workbook");
  EXPECT_THROW(_load_architecture_template_workbook(), xlsx::WorkbookFormatError);
}

TEST(ArchitectureWorkbookTemplates, SummaryTemplateLooksInTheProgramFolderFirst) {
  TemplateFolder folder("arch-summary-order");
  const fs::path working = folder.root() / "work";
  fs::create_directories(working);
  ScopedWorkingFolder cwd(working);
  const std::string name = "CONTOH FINAL SUMMARY EXCEL ARSITEK.xlsx";
  // Three candidates with one name; unlike the masonry template there is no second file name.
  const std::vector<fs::path> expected = {folder.program() / name, folder.program().parent_path() / name,
                                          working / name};
  ASSERT_EQ(ARCHITECTURE_SUMMARY_TEMPLATE_PATHS(), expected);
  std::string listed = "Template summary architecture tidak ditemukan. Path yang dicek:";
  for (const fs::path& path : expected) listed += "\n" + path.string();
  EXPECT_EQ(message_of<NotFoundError>([] { _load_architecture_summary_template_workbook(); }), listed);

  // Filled from the last to the first again, so each new file has to win over those already there.
  put_marked_workbook(expected[2], "SUMMARY", "working");
  EXPECT_EQ(origin_of(_load_architecture_summary_template_workbook(), "SUMMARY"), "working");
  put_marked_workbook(expected[1], "SUMMARY", "parent");
  EXPECT_EQ(origin_of(_load_architecture_summary_template_workbook(), "SUMMARY"), "parent");
  put_marked_workbook(expected[0], "SUMMARY", "program");
  EXPECT_EQ(origin_of(_load_architecture_summary_template_workbook(), "SUMMARY"), "program");
}

TEST(ArchitectureWorkbookTemplates, PreparingKeepsOnlyTheTemplateSheet) {
  TemplateFolder folder("arch-prepare");
  folder.put(kMasonryTemplate);
  Workbook book = _load_architecture_template_workbook();
  // With a single sheet in the template, the check on the remaining names would prove nothing.
  ASSERT_GT(book.sheet_count(), 1u);
  _prepare_architecture_workbook(book, _ARCHITECTURE_TEMPLATE_SHEET);
  EXPECT_EQ(book.sheet_names(), std::vector<std::string>{"MASONRY WALL"});
  EXPECT_EQ(book.active_sheet().name(), "MASONRY WALL");

  // Neither sheet has the wanted name. Both must still be there after the error, so the sheet is
  // looked up before others are removed.
  Workbook other("SUMMARY");
  other.add_sheet("BETON");
  EXPECT_EQ(message_of<InvalidInputError>([&] { _prepare_architecture_workbook(other, "MASONRY WALL"); }),
            "Sheet template architecture tidak ditemukan: MASONRY WALL");
  EXPECT_EQ(other.sheet_count(), 2u);
}

// Despite its name, a1 goes to the given row and column; one case below uses this to put the
// marker into B1.
void save_summary_workbook(const fs::path& path, const std::string& sheet, int row, int column, CellValue a1) {
  Workbook book(sheet);
  book.sheet(sheet).set_value(row, column, std::move(a1));
  book.save(path);
}

TEST(ArchitectureWorkbookTemplates, ValidationChecksInOrder) {
  const fs::path dir = test::make_temp_dir("arch-validate");
  // Upper case in the suffix is accepted, and so are blanks and a newline around the marker. The
  // path comes back as it was given.
  const fs::path upper = dir / "Linked.XLSX";
  save_summary_workbook(upper, "SUMMARY", 1, 1, "  " + ARCHITECTURE_WORKBOOK_MARKER + " \n");
  EXPECT_EQ(validate_architecture_excel_workbook(upper), upper);

  // The suffix is checked before the file is looked for.
  for (const char* name : {"linked.xlsm", "linked.xls", "linked"}) {
    const fs::path path = dir / name;
    EXPECT_EQ(message_of<InvalidInputError>([&] { validate_architecture_excel_workbook(path); }),
              "File workbook harus berformat .xlsx:\n" + path.string());
  }
  // The message shows the relative path as given, not made absolute.
  const fs::path relative = "tidak/ada.xlsx";
  EXPECT_EQ(message_of<NotFoundError>([&] { validate_architecture_excel_workbook(relative); }),
            "Workbook Excel tidak ditemukan:\ntidak/ada.xlsx");

  const fs::path text = dir / "bukan.xlsx";
  test::write_file(text, "MARK;FLOOR\n");
  const std::string unreadable = message_of<OperationError>([&] { validate_architecture_excel_workbook(text); });
  // Only the start is fixed; the reason that follows comes from the reader.
  EXPECT_EQ(unreadable.rfind("Gagal membaca workbook Excel:\n" + text.string() + "\n\n", 0), 0u) << unreadable;

  {
    // The file passed validation above, so the lock alone causes this error.
    xlsx::SimulatedFileLock lock(upper);
    EXPECT_EQ(message_of<OperationError>([&] { validate_architecture_excel_workbook(upper); }),
              "Workbook Excel sedang terbuka atau terkunci:\n" + upper.string() +
                  "\n\nTutup file tersebut lalu coba lagi.");
  }

  struct Case {
    std::string sheet;
    int row, column;
    CellValue value;
    std::string message;
  };
  const std::string not_linked = "Workbook ini bukan file linked Architecture dari Kalvoro.";
  // Sheet name and marker are matched with their case: "Summary" counts as no SUMMARY sheet, and a
  // marker in lower case is refused. It must also be a text in A1, so a marker in B1, an empty
  // cell and the number 1 fail alike.
  const std::vector<Case> cases = {
      {"Summary", 1, 1, ARCHITECTURE_WORKBOOK_MARKER, "Sheet SUMMARY tidak ditemukan."},
      {"SUMMARY", 1, 1, ascii_lower(ARCHITECTURE_WORKBOOK_MARKER), not_linked},
      {"SUMMARY", 1, 2, ARCHITECTURE_WORKBOOK_MARKER, not_linked},
      {"SUMMARY", 1, 1, CellValue{}, not_linked},
      {"SUMMARY", 1, 1, 1LL, not_linked},
  };
  for (const Case& c : cases) {
    // Saved over in each round, so each save must fully replace the case before it.
    const fs::path path = dir / "case.xlsx";
    save_summary_workbook(path, c.sheet, c.row, c.column, c.value);
    EXPECT_EQ(message_of<InvalidInputError>([&] { validate_architecture_excel_workbook(path); }), c.message)
        << c.sheet << " " << c.row << "," << c.column;
  }
}

TEST(ArchitectureWorkbookTemplates, SimpleSheetOnTheTemplatesLook) {
  TemplateFolder folder("arch-simple-sheet");
  folder.put(kMasonryTemplate);
  Workbook book = _load_architecture_template_workbook();
  _prepare_architecture_workbook(book, _ARCHITECTURE_TEMPLATE_SHEET);
  // Refers to a sheet inside book and is used again after TIGA was added, so adding a sheet must
  // not move the earlier ones.
  const xlsx::Worksheet& look = book.sheet("MASONRY WALL");
  const std::vector<std::string> headers = {"A", "B", "C", "D", "E", "F"};
  // One full row, one shorter and one longer than the six headers, to show that rows need not
  // match them in length.
  _build_simple_template_sheet(book, look, "TIGA", "Rumah A", headers,
                               {{std::string("x"), 1LL, 2.5, std::string(""), 0LL, std::string("y")},
                                {std::string("x2")},
                                {std::string("x3"), 1LL, 2LL, 3LL, 4LL, 5LL, std::string("extra")}});
  _build_simple_template_sheet(book, look, "KOSONG", Json(), headers, {}, {16.0, 22.0, 24.0, 10.0, 12.0, 26.0});
  // Checked after a round trip through a file, so the values and styles are those that were really
  // written.
  Workbook back = saved_and_read_back(book, folder.root() / "simple.xlsx");
  const xlsx::Worksheet& template_back = back.sheet("MASONRY WALL");

  const xlsx::Worksheet& three = back.sheet("TIGA");
  // Six headers from column B end at G, and three rows from row 5 end at 7. The seventh value of
  // the last row lands in H7, outside the print area.
  EXPECT_EQ(three.print_area(), xlsx::parse_range("B1:G7"));
  EXPECT_EQ(three.frozen_panes(), xlsx::parse_cell_ref("B5"));
  EXPECT_EQ(xlsx::text_of(three.value("B1")), "TIGA");
  EXPECT_EQ(xlsx::text_of(three.value("B2")), "Rumah A");
  EXPECT_EQ(xlsx::text_of(three.value("G4")), "F");
  EXPECT_EQ(three.value("C5"), CellValue(1LL));
  EXPECT_EQ(three.value("D5"), CellValue(2.5));
  EXPECT_EQ(xlsx::text_of(three.value("H7")), "extra");
  EXPECT_EQ(three.row_height(4), 35.0);
  // Data rows take the height of the template's row 6, or 20.1 when that row sets none.
  EXPECT_EQ(three.row_height(5), template_back.row_height(6).value_or(20.1));
  EXPECT_EQ(three.row_height(7), three.row_height(5));
  // Without widths the template's own, column by column.
  for (int column = 1; column <= 7; ++column) {
    EXPECT_EQ(three.column_width(column), template_back.column_width(column).value_or(13.0)) << column;
  }

  const xlsx::CellStyle header = three.style(4, 3);
  // Headers take their font from the template's B4 whatever their column, here C4. Data cells
  // follow row 6 of their own column instead, so D5 looks like D6.
  EXPECT_EQ(header.font, template_back.style(4, 2).font);
  EXPECT_EQ(header.alignment.horizontal, "center");
  EXPECT_EQ(header.alignment.vertical, "center");
  EXPECT_TRUE(header.alignment.wrap_text);
  EXPECT_EQ(header.border, _TABLE_BORDER);
  const xlsx::CellStyle number = three.style(5, 4);
  EXPECT_EQ(number.number_format, template_back.style(6, 4).number_format);
  EXPECT_EQ(number.fill, template_back.style(6, 4).fill);
  EXPECT_EQ(number.border, _TABLE_BORDER);
  EXPECT_EQ(three.style(7, 8).font, template_back.style(6, 2).font);  // beyond the headers: B6
  EXPECT_EQ(three.style(1, 2).font, template_back.style(1, 2).font);

  // Without rows a sheet still gets a bordered cell with the notice but no print area, and a null
  // project name is shown as "-".
  const xlsx::Worksheet& empty = back.sheet("KOSONG");
  EXPECT_EQ(xlsx::text_of(empty.value("B5")), "Belum ada data.");
  EXPECT_EQ(empty.style(5, 2).border, _TABLE_BORDER);
  EXPECT_FALSE(empty.print_area());
  EXPECT_EQ(xlsx::text_of(empty.value("B2")), "-");
  const double widths[] = {16.0, 22.0, 24.0, 10.0, 12.0, 26.0};
  // The given widths start at column B; 16.0 belongs to B and 26.0 to G.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(empty.column_width(2 + k), widths[k]);
}

TEST(ArchitectureWorkbookTemplates, GeometryFallsBackToThirteen) {
  Workbook book("LOOK");
  xlsx::Worksheet& look = book.sheet("LOOK");
  look.set_column_width(1, 4.0);
  look.set_column_width(3, 0.0);
  look.set_column_width(4, 30.0);
  look.set_row_height(5, 18.0);
  xlsx::Worksheet& target = book.add_sheet("T");
  // Widths are settled column by column: a given one wins, then a positive one from look, then
  // 13.0. Column 5 has none in look and gets 13.0, just like column 3 with its zero.
  _copy_base_geometry(look, target, 4, {11.0});
  EXPECT_EQ(target.column_width(1), 4.0);
  EXPECT_EQ(target.column_width(2), 11.0);  // given
  EXPECT_EQ(target.column_width(3), 13.0);  // the template's is zero
  EXPECT_EQ(target.column_width(4), 30.0);
  EXPECT_EQ(target.column_width(5), 13.0);
  EXPECT_EQ(target.row_height(5), 18.0);
  // Heights have no such fallback: row 6 has none in look and stays unset.
  EXPECT_FALSE(target.row_height(6));
  EXPECT_EQ(target.frozen_panes(), xlsx::parse_cell_ref("B6"));

  target.set_value(2, 2, std::string("a"));
  target.set_value(3, 3, 1LL);
  target.set_value(9, 9, 2LL);
  target.set_number_format(3, 3, "0.00");
  // Clears values only and keeps the formats. The cell at 9,9 lies outside the range of 1 to 5 and
  // survives until the call without a range empties the whole sheet.
  _clear_sheet_values(target, 1, 1, 5, 5);
  EXPECT_TRUE(xlsx::is_empty(target.value(3, 3)));
  EXPECT_EQ(target.style(3, 3).number_format, "0.00");
  EXPECT_EQ(target.value(9, 9), CellValue(2LL));
  _clear_sheet_values(target);
  EXPECT_TRUE(xlsx::is_empty(target.value(9, 9)));
}

TEST(ArchitectureWorkbookTemplates, SavingOverALockedWorkbookKeepsIt) {
  const fs::path dir = test::make_temp_dir("arch-save");
  // The folder nested does not exist yet, so the first save also has to create it.
  const fs::path path = dir / "nested" / "arsitek.xlsx";
  Workbook first("SUMMARY");
  first.sheet("SUMMARY").set_value(1, 1, std::string("first"));
  EXPECT_EQ(_save_workbook_safe(first, path), path);

  Workbook second("SUMMARY");
  second.sheet("SUMMARY").set_value(1, 1, std::string("second"));
  {
    xlsx::SimulatedFileLock lock(path);
    // The text begins with "File Excel", while a locked file in validation is reported as
    // "Workbook Excel"; the two messages are separate.
    EXPECT_EQ(message_of<OperationError>([&] { _save_workbook_safe(second, path); }),
              "File Excel sedang terbuka atau terkunci:\n" + path.string() + "\n\nTutup file tersebut lalu coba lagi.");
  }
  // Read after the lock is gone. The first content must still open, so the refused save may not
  // have emptied or half written the file.
  EXPECT_EQ(xlsx::text_of(Workbook::open(path).sheet("SUMMARY").value(1, 1)), "first");
}

}  // namespace
}  // namespace kalvoro::architecture
