// Workbooks made elsewhere (by LibreOffice Calc) and the shipped templates: read, edit,
// save, and check both through the layer and straight from the zip file.
#include <gtest/gtest.h>

#include "core/common/numbers.h"
#include "core/xlsx/package_reader.h"
#include "core/xlsx/workbook.h"
#include "support/test_env.h"

namespace kalvoro::xlsx {
namespace {

namespace fs = std::filesystem;

// These tests drive the workbook layer through whole files. They open a workbook, perhaps change
// it, save it to a fresh temporary folder, then judge the result twice: reopened through the same
// layer, and as raw zip parts parsed with pugixml, so that a mistake made alike in reading and
// writing still shows. A helper compares two workbooks cell by cell for the unchanged round trip.
// The expected values are tied to the fixture and the template files, so a change to those files
// needs the same change here.
fs::path calc_fixture() { return test::fixture_file("xlsx/libreoffice_calc.xlsx"); }

// Everything the layer reads of a sheet must be the same in both workbooks.
void expect_same_sheets(const Workbook& expected, const Workbook& actual) {
  // A mismatch returns from this helper at once, so sheet_at(i) below is not asked for a sheet
  // that the second workbook lacks. The calling test itself goes on.
  ASSERT_EQ(expected.sheet_names(), actual.sheet_names());
  for (size_t i = 0; i < expected.sheet_count(); ++i) {
    const Worksheet& a = expected.sheet_at(i);
    const Worksheet& b = actual.sheet_at(i);
    SCOPED_TRACE(a.name());
    EXPECT_EQ(a.merged_ranges(), b.merged_ranges());
    EXPECT_EQ(a.frozen_panes(), b.frozen_panes());
    EXPECT_EQ(a.print_area(), b.print_area());
    // The loops below run to the extents of the expected sheet only. Rows or columns that the
    // actual sheet has beyond them are caught by these two checks.
    EXPECT_EQ(a.last_row(), b.last_row());
    EXPECT_EQ(a.last_column(), b.last_column());
    EXPECT_DOUBLE_EQ(a.default_column_width(), b.default_column_width());
    // At least 40 columns are compared, so a width set to the right of the last column counts too.
    // With a last column of 4 the loop still runs to 40.
    for (int column = 1; column <= std::max(40, a.last_column()); ++column) {
      EXPECT_EQ(a.column_width(column), b.column_width(column)) << "column " << column;
    }
    for (int row = 1; row <= a.last_row(); ++row) {
      EXPECT_EQ(a.row_height(row), b.row_height(row)) << "row " << row;
      for (int column = 1; column <= a.last_column(); ++column) {
        // The cell address is printed on failure, and together with the sheet name from
        // SCOPED_TRACE it finds the cell.
        EXPECT_EQ(a.value(row, column), b.value(row, column)) << cell_ref_text(row, column);
        EXPECT_EQ(a.style(row, column), b.style(row, column)) << cell_ref_text(row, column);
        EXPECT_EQ(a.formula(row, column), b.formula(row, column)) << cell_ref_text(row, column);
      }
    }
  }
}

TEST(CalcWorkbook, ReadsWhatLibreOfficeWrote) {
  Workbook book = Workbook::open(calc_fixture());
  EXPECT_EQ(book.sheet_names(), (std::vector<std::string>{"Data", "Catatan Proyek"}));
  const Worksheet& data = book.sheet("Data");
  EXPECT_EQ(data.value("B1"), CellValue(std::string("LAPORAN VOLUME")));
  EXPECT_EQ(data.merged_ranges(), std::vector<CellRange>{*parse_range("B1:D1")});
  // Row comes first, then column, both counted from 1: (1, 2) is B1, the top left cell of the
  // merged range B1:D1.
  CellStyle header = data.style(1, 2);
  EXPECT_TRUE(header.fill.is_solid());
  // Colours are given here with six digits. In the file the same fill stands as FF203D67, with the
  // alpha byte in front.
  EXPECT_EQ(header.fill.foreground, Color::from_rgb("203D67"));
  EXPECT_TRUE(header.font.bold);
  EXPECT_EQ(header.font.color, Color::from_rgb("FFFFFF"));
  EXPECT_EQ(header.font.size, std::optional<double>(11.0));
  EXPECT_EQ(header.alignment.horizontal, "center");
  EXPECT_EQ(header.alignment.vertical, "center");
  EXPECT_TRUE(header.alignment.wrap_text);
  EXPECT_EQ(header.border.left, (BorderSide{"thin", Color::from_rgb("D6DFEC")}));
  EXPECT_EQ(data.style(2, 2).font.italic, true);
  EXPECT_EQ(data.value("C2"), CellValue(12.5));
  EXPECT_EQ(data.style(2, 3).number_format, "0.00");
  EXPECT_EQ(data.value("D2"), CellValue(0.125));
  EXPECT_EQ(data.style(2, 4).number_format, "0.000");
  EXPECT_EQ(data.style(2, 4).border.bottom.style, "thick");
  // A whole number is expected as an integer value, while 12.5 in C2 is a double.
  EXPECT_EQ(data.value("C3"), CellValue(3LL));
  // The formula text carries no leading equals sign. Its value is read separately: 15.5 is 12.5
  // from C2 plus 3 from C3.
  EXPECT_EQ(data.formula(3, 4), std::optional<std::string>("C2+C3"));
  EXPECT_EQ(data.value("D3"), CellValue(15.5));
  EXPECT_EQ(data.value("B3"), CellValue(std::string("Pasir & Split")));
  EXPECT_EQ(data.value("C4"), CellValue(true));
  EXPECT_NEAR(*data.column_width(2), 18.14, 1e-9);
  EXPECT_NEAR(*data.row_height(1), 32.4, 1e-9);
  EXPECT_EQ(data.last_row(), 4);
  // This is the number of the last column, not a count of used ones: the values checked here lie
  // in B to D, and D is column 4.
  EXPECT_EQ(data.last_column(), 4);
  EXPECT_EQ(book.sheet("Catatan Proyek").value("A1"), CellValue(std::string("Lembar kedua")));
}

TEST(CalcWorkbook, EditedAndSavedKeepsLooksMergesWidthsAndForeignParts) {
  fs::path dir = test::make_temp_dir("calc-edit");
  fs::path out = dir / "edited.xlsx";
  // The parts of the untouched fixture are the yardstick for the byte comparisons further down.
  auto original = test::read_zip_parts(calc_fixture());
  {
    Workbook book = Workbook::open(calc_fixture());
    Worksheet& data = book.sheet("Data");
    // Two rows go in before row 3, so the old row 3 becomes row 5 and the old row 4 becomes row 6.
    // The checks on B5 and C6 rest on this.
    data.insert_rows(3, 2);
    // This must follow the insertion. Before it, B3 still holds "Pasir & Split" and would be
    // overwritten.
    data.set_value("B3", std::string("Baris sisipan"));
    // The arguments are source row and column, then target row and column: B2 lends its italic
    // look to the new B3.
    data.copy_style(2, 2, 3, 2);
    data.set_value("C2", 20.0);
    // Row 6 is the old last row 4 moved down by the two inserted rows.
    data.set_print_area(parse_range("B1:D6"));
    // The position counts from 0, so 1 puts the new sheet between the two existing ones.
    Worksheet& added = book.add_sheet("BARU", 1);
    added.set_value("A1", std::string("Lembar baru"));
    book.save(out);
  }

  Workbook back = Workbook::open(out);
  EXPECT_EQ(back.sheet_names(), (std::vector<std::string>{"Data", "BARU", "Catatan Proyek"}));
  const Worksheet& data = back.sheet("Data");
  EXPECT_EQ(data.value("C2"), CellValue(20.0));
  // Setting a new value in C2 must leave the number format of the cell alone.
  EXPECT_EQ(data.style(2, 3).number_format, "0.00");
  EXPECT_EQ(data.value("B3"), CellValue(std::string("Baris sisipan")));
  EXPECT_TRUE(data.style(3, 2).font.italic);
  EXPECT_EQ(data.value("B5"), CellValue(std::string("Pasir & Split")));
  // The formula moves with its cell from D3 to D5, but its text stays as it was: C3 is not turned
  // into C5.
  EXPECT_EQ(data.formula(5, 4), std::optional<std::string>("C2+C3"));
  EXPECT_EQ(data.style(5, 4).number_format, "0.000");
  EXPECT_EQ(data.value("C6"), CellValue(true));
  EXPECT_EQ(data.merged_ranges(), std::vector<CellRange>{*parse_range("B1:D1")});
  EXPECT_NEAR(*data.column_width(2), 18.14, 1e-9);
  EXPECT_EQ(data.print_area(), parse_range("B1:D6"));
  EXPECT_EQ(back.sheet("Catatan Proyek").value("A1"), CellValue(std::string("Lembar kedua")));

  auto saved = test::read_zip_parts(out);
  // Parts the layer does not model are carried over byte for byte, and so is the sheet
  // that was never touched.
  for (const char* part : {"xl/comments1.xml", "xl/drawings/vmlDrawing1.vml", "xl/worksheets/_rels/sheet1.xml.rels",
                           "docProps/core.xml", "docProps/app.xml", "xl/worksheets/sheet2.xml"}) {
    // The count is checked first, because indexing a map with an absent name gives an empty string
    // rather than a failure.
    ASSERT_EQ(saved.count(part), 1u) << part;
    EXPECT_EQ(saved[part], original[part]) << part;
  }
  auto sheet = test::parse_zip_part(saved, "xl/worksheets/sheet1.xml");
  // The nodes are only handles into the parsed document, so the document has to outlive them. A
  // child that does not exist yields an empty node whose attributes read as empty text, so the
  // comparisons fail instead of crashing.
  pugi::xml_node root = sheet->document_element();
  EXPECT_STREQ(root.child("mergeCells").child("mergeCell").attribute("ref").value(), "B1:D1");
  // The relationships part of the sheet is carried over unchanged, so the rewritten sheet has to
  // keep using the id listed there.
  EXPECT_STREQ(root.child("legacyDrawing").attribute("r:id").value(), "rId2");
  EXPECT_TRUE(root.child("headerFooter"));
  EXPECT_TRUE(root.child("pageSetup"));
  // The stated extent has to be worked out anew on saving, since the two inserted rows moved its
  // end to row 6.
  EXPECT_STREQ(root.child("dimension").attribute("ref").value(), "B1:D6");
  // The schema order of the sheet's parts holds.
  std::vector<std::string> order;
  for (pugi::xml_node child : root.children()) order.push_back(child.name());
  // A name that is absent gets the index just past the last child. It then fails as the left side
  // of a comparison, because nothing compared with it can be larger.
  auto position = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
  EXPECT_LT(position("sheetFormatPr"), position("cols"));
  EXPECT_LT(position("cols"), position("sheetData"));
  EXPECT_LT(position("sheetData"), position("mergeCells"));
  EXPECT_LT(position("mergeCells"), position("printOptions"));

  auto styles = test::parse_zip_part(saved, "xl/styles.xml");
  bool navy = false;
  for (pugi::xml_node fill : styles->document_element().child("fills").children("fill")) {
    navy |= std::string_view(fill.child("patternFill").child("fgColor").attribute("rgb").value()) == "FF203D67";
  }
  EXPECT_TRUE(navy);
  auto types = test::parse_zip_part(saved, "[Content_Types].xml");
  int worksheets = 0;
  for (pugi::xml_node node : types->document_element().children("Override")) {
    // Each match adds 1, since a bool counts as 0 or 1 in the sum. The three are the two sheets of
    // the fixture and the added "BARU".
    worksheets += std::string_view(node.attribute("ContentType").value()).find("worksheet+xml") != std::string::npos;
  }
  EXPECT_EQ(worksheets, 3);
}

TEST(CalcWorkbook, RemovingASheetTakesItsCommentsAlong) {
  Workbook book = Workbook::open(calc_fixture());
  book.remove_sheet("Data");
  fs::path dir = test::make_temp_dir("calc-remove");
  book.save(dir / "r.xlsx");
  auto saved = test::read_zip_parts(dir / "r.xlsx");
  // The comments and their drawing belong to the removed sheet, so nothing would refer to them any
  // more.
  EXPECT_EQ(saved.count("xl/comments1.xml"), 0u);
  EXPECT_EQ(saved.count("xl/drawings/vmlDrawing1.vml"), 0u);
  // An entry left in the content types would name a part that the package no longer holds.
  EXPECT_EQ(saved["[Content_Types].xml"].find("comments"), std::string::npos);
  EXPECT_EQ(Workbook::open(dir / "r.xlsx").sheet_names(), std::vector<std::string>{"Catatan Proyek"});
}

TEST(TemplateWorkbooks, ASheetCopiedFromAnotherWorkbookKeepsItsLooksAndLayout) {
  Workbook reference = Workbook::open(test::bin_data_file("contoh form khusus summary.xlsx"));
  Workbook book = Workbook::open(test::bin_data_file("format revisi.xlsx"));
  // The sheet of the same name is removed first, so the copy lands on an empty sheet and nothing
  // of the old one can pass for copied content.
  book.remove_sheet("SUMMARY");
  Worksheet& summary = book.add_sheet("SUMMARY", 0);
  // Cells in a sheet part refer to looks by their index in the style table of their own workbook,
  // so a copy between workbooks has to carry the looks themselves over.
  summary.copy_cells_and_layout_from(reference.sheet("SUMMARY"));
  // Going through bytes makes the checks see what was written, not what was still in memory.
  Workbook copied = Workbook::from_bytes(book.to_bytes());
  Workbook only_summary("SUMMARY");
  // A second copy goes from the reopened workbook into a new one, to show that looks survive two
  // moves. Only the styles are compared for it.
  only_summary.sheet("SUMMARY").copy_cells_and_layout_from(copied.sheet("SUMMARY"));

  const Worksheet& from = reference.sheet("SUMMARY");
  const Worksheet& to = copied.sheet("SUMMARY");
  EXPECT_EQ(copied.sheet_names().front(), "SUMMARY");
  EXPECT_EQ(to.merged_ranges(), from.merged_ranges());
  EXPECT_FALSE(to.frozen_panes());  // panes are the sheet's own, not copied
  for (int column = 1; column <= 8; ++column) EXPECT_EQ(to.column_width(column), from.column_width(column));
  for (int row = 1; row <= from.last_row(); ++row) {
    EXPECT_EQ(to.row_height(row), from.row_height(row));
    for (int column = 1; column <= from.last_column(); ++column) {
      EXPECT_EQ(to.value(row, column), from.value(row, column)) << cell_ref_text(row, column);
      EXPECT_EQ(to.style(row, column), from.style(row, column)) << cell_ref_text(row, column);
      EXPECT_EQ(only_summary.sheet("SUMMARY").style(row, column), from.style(row, column));
    }
  }
}

TEST(TemplateWorkbooks, RoundTripWithLooksMergesAndWidths) {
  for (const char* name : {"format revisi.xlsx", "Format export excel.xlsx", "contoh form khusus summary.xlsx",
                           "CONTOH FINAL SUMMARY EXCEL ARSITEK.xlsx"}) {
    SCOPED_TRACE(name);
    fs::path path = test::bin_data_file(name);
    ASSERT_TRUE(fs::is_regular_file(path));
    // The expected side is opened on its own, so the edits made to the other instance cannot reach
    // it.
    Workbook original = Workbook::open(path);
    fs::path copy = test::make_temp_dir("template") / name;
    {
      // Every sheet is rewritten, not carried over as read.
      Workbook edited = Workbook::open(path);
      for (size_t i = 0; i < edited.sheet_count(); ++i) {
        Worksheet& sheet = edited.sheet_at(i);
        // B1 gets its own value back. That counts as an edit of the sheet while leaving nothing
        // different to find.
        sheet.set_value(1, 2, sheet.value(1, 2));
      }
      edited.save(copy);
    }
    expect_same_sheets(original, Workbook::open(copy));
  }
}

TEST(TemplateWorkbooks, SavedFileCarriesTheLooksInItsXml) {
  fs::path copy = test::make_temp_dir("template-xml") / "t.xlsx";
  Workbook book = Workbook::open(test::bin_data_file("format revisi.xlsx"));
  book.sheet("BETON").set_value("C5", std::string("B-01"));
  book.save(copy);
  auto parts = test::read_zip_parts(copy);
  auto workbook = test::parse_zip_part(parts, "xl/workbook.xml");
  // The part of a sheet is found in two steps: its name leads to an r:id in the workbook part, and
  // that id leads to a target in the relationships, which is taken relative to xl/.
  std::map<std::string, std::string> targets;
  auto rels = test::parse_zip_part(parts, "xl/_rels/workbook.xml.rels");
  for (pugi::xml_node rel : rels->document_element().children()) targets[rel.attribute("Id").value()] = rel.attribute("Target").value();
  std::string beton_part;
  for (pugi::xml_node sheet : workbook->document_element().child("sheets").children()) {
    if (std::string_view(sheet.attribute("name").value()) == "BETON") beton_part = "xl/" + targets[sheet.attribute("r:id").value()];
  }
  auto beton = test::parse_zip_part(parts, beton_part);
  pugi::xml_node root = beton->document_element();
  std::vector<std::string> merges;
  for (pugi::xml_node merge : root.child("mergeCells").children()) merges.push_back(merge.attribute("ref").value());
  EXPECT_EQ(merges, (std::vector<std::string>{"B1:K1", "B2:K2"}));
  bool width_of_b = false;
  for (pugi::xml_node col : root.child("cols").children()) {
    // One col element can stand for a run of columns, so column B, number 2, is looked for between
    // min and max instead of by equality.
    if (col.attribute("min").as_int() <= 2 && col.attribute("max").as_int() >= 2) {
      width_of_b = parse_number(col.attribute("width").value()) == 6.0 && col.attribute("customWidth").as_bool();
    }
  }
  EXPECT_TRUE(width_of_b);
  // The header cell B4 points at a look with the navy fill and the white bold font.
  int style = -1;
  for (pugi::xml_node row : root.child("sheetData").children()) {
    for (pugi::xml_node c : row.children()) {
      if (std::string_view(c.attribute("r").value()) == "B4") style = c.attribute("s").as_int();
    }
  }
  // This stops for two reasons: -1 means that B4 was not found, and 0 is what as_int gives for a
  // cell without a style attribute.
  ASSERT_GT(style, 0);
  auto styles = test::parse_zip_part(parts, "xl/styles.xml");
  pugi::xml_node styles_root = styles->document_element();
  pugi::xml_node xf = styles_root.child("cellXfs").first_child();
  // The style number is an index from 0, so a value of 3 takes three steps and ends at the fourth
  // xf. The fill and the font are reached through their ids in the same way.
  for (int i = 0; i < style; ++i) xf = xf.next_sibling();
  pugi::xml_node fill = styles_root.child("fills").first_child();
  for (int i = 0; i < xf.attribute("fillId").as_int(); ++i) fill = fill.next_sibling();
  EXPECT_STREQ(fill.child("patternFill").child("fgColor").attribute("rgb").value(), "FF203D67");
  pugi::xml_node font = styles_root.child("fonts").first_child();
  for (int i = 0; i < xf.attribute("fontId").as_int(); ++i) font = font.next_sibling();
  EXPECT_TRUE(font.child("b"));
  EXPECT_STREQ(font.child("color").attribute("rgb").value(), "FFFFFFFF");
  // Alignment is written inside the xf itself, so there is no table to look it up in.
  EXPECT_STREQ(xf.child("alignment").attribute("horizontal").value(), "center");
}

}  // namespace
}  // namespace kalvoro::xlsx
