// One sheet: looks, merged ranges, sizes, panes and whole-row edits, checked after a
// save and a fresh read.
#include <gtest/gtest.h>

#include <set>

#include "core/xlsx/package_reader.h"
#include "core/xlsx/workbook.h"
#include "core/xlsx/zip_package.h"
#include "support/test_env.h"

namespace kalvoro::xlsx {
namespace {

namespace fs = std::filesystem;

// Builds workbooks in memory, changes one sheet and checks the result, mostly after serialising to
// bytes or a temporary file and parsing that again. Where the public getters cannot show what was
// written, the tests unpack the saved package and look at its XML parts directly. Two groups go
// the other way: they splice hand-written XML into a saved package, a calculation chain or a
// shared formula, and then load it. Looks are compared whole against one shared sample, and the
// row tests start from one shared block of cells, so a change to either helper shifts the expected
// numbers in several tests.
Workbook reopen(Workbook& book) { return Workbook::from_bytes(book.to_bytes()); }

// Touches the number format, font, fill, border, alignment and protection, so that comparing a
// whole look with this one notices a loss in any of these parts. Tests that need a variant copy it
// and change one field.
CellStyle header_look() {
  CellStyle look;
  look.number_format = "0.000";
  look.font.name = "Arial";
  look.font.size = 10.5;
  look.font.bold = true;
  look.font.italic = true;
  look.font.color = Color::from_rgb("FFFFFF");
  look.fill = Fill::solid(Color::from_rgb("203D67"));
  look.border = Border::all(BorderSide{"thin", Color::from_rgb("D6DFEC")});
  // Must come after Border::all, which fills in the sides together; the other way round the medium
  // bottom edge would be overwritten by the thin one. It also brings a theme colour with a
  // negative tint into the sample.
  look.border.bottom = BorderSide{"medium", Color::from_theme(4, -0.25)};
  look.alignment.horizontal = "center";
  look.alignment.vertical = "center";
  look.alignment.wrap_text = true;
  look.protection.locked = false;
  look.protection.hidden = true;
  return look;
}

TEST(WorksheetLooks, EveryPartOfALookSurvivesSaveAndOpen) {
  Workbook book("S");
  Worksheet& sheet = book.sheet("S");
  sheet.set_value(2, 2, 1.5);
  sheet.set_style(2, 2, header_look());
  CellStyle themed;
  themed.fill = Fill::solid(Color::from_theme(3, 0.4));
  themed.font.color = Color::from_indexed(10);
  // Row 3 is given a look but no value, so the save has to write cells that are empty yet styled.
  sheet.set_style(3, 2, themed);

  Workbook back = reopen(book);
  EXPECT_EQ(back.sheet("S").style(2, 2), header_look());
  EXPECT_EQ(back.sheet("S").style(3, 2).fill.foreground, Color::from_theme(3, 0.4));
  EXPECT_EQ(back.sheet("S").style(3, 2).font.color, Color::from_indexed(10));
  EXPECT_EQ(back.sheet("S").value(2, 2), CellValue(1.5));
}

TEST(WorksheetLooks, NumberFormatsWithDecimals) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  for (int decimals = 0; decimals <= 3; ++decimals) {
    // Column is decimals + 1 because columns count from 1: 0 decimals lands in column 1 as "0", 3
    // decimals in column 4 as "0.000".
    sheet.set_value(1, decimals + 1, 1.0);
    sheet.set_number_format(1, decimals + 1, decimals_format(decimals));
  }
  // The quotes around m3 are part of the format and have to be escaped inside an XML attribute,
  // then come back unchanged. The cell has no value, only the format.
  sheet.set_number_format(2, 1, "#,##0.00 \"m3\"");
  Workbook back = reopen(book);
  EXPECT_EQ(back.sheet_at(0).style(1, 1).number_format, "0");
  EXPECT_EQ(back.sheet_at(0).style(1, 2).number_format, "0.0");
  EXPECT_EQ(back.sheet_at(0).style(1, 3).number_format, "0.00");
  EXPECT_EQ(back.sheet_at(0).style(1, 4).number_format, "0.000");
  EXPECT_EQ(back.sheet_at(0).style(2, 1).number_format, "#,##0.00 \"m3\"");
}

TEST(WorksheetLooks, ChangingOnePartKeepsTheOthers) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  sheet.set_style(1, 1, header_look());
  // set_font replaces the font as a whole, so the edit starts from a copy of the current one;
  // starting from a fresh Font would lose bold, italic, name and size.
  Font yellow = sheet.style(1, 1).font;
  yellow.color = Color::from_rgb("FFFF00");
  sheet.set_font(1, 1, yellow);
  CellStyle look = sheet.style(1, 1);
  // Six-digit colours are stored with an opaque alpha pair in front: "FFFF00" becomes "FFFFFF00".
  EXPECT_EQ(look.font.color.rgb, "FFFFFF00");
  EXPECT_TRUE(look.font.bold);
  EXPECT_EQ(look.fill, header_look().fill);
  EXPECT_EQ(look.number_format, "0.000");
}

TEST(WorksheetLooks, LooksAreKeptOnceHoweverManyCellsShareThem) {
  fs::path dir = test::make_temp_dir("dedup");
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  for (int row = 1; row <= 300; ++row) {
    for (int column = 1; column <= 5; ++column) {
      CellStyle look = header_look();
      // Odd rows swap only the fill, so 1500 cells carry just two different looks, and those two
      // differ in nothing but the fill.
      if (row % 2) look.fill = Fill::solid(Color::from_rgb("F7FAFE"));
      sheet.set_style(row, column, look);
    }
  }
  book.save(dir / "d.xlsx");
  auto parts = test::read_zip_parts(dir / "d.xlsx");
  auto styles = test::parse_zip_part(parts, "xl/styles.xml");
  pugi::xml_node root = styles->document_element();
  EXPECT_EQ(root.child("cellXfs").attribute("count").as_int(), 3);  // default + two looks
  // The two solid fills come on top of the two that the format reserves at the start of the list,
  // none and gray125: 2 + 2 = 4.
  EXPECT_EQ(root.child("fills").attribute("count").as_int(), 4);
  // Both looks use the same font, so the list holds the default font and one more.
  EXPECT_EQ(root.child("fonts").attribute("count").as_int(), 2);
}

TEST(WorksheetLooks, CopyingALookWithinAndAcrossWorkbooks) {
  Workbook source("T");
  source.sheet("T").set_style(4, 2, header_look());
  source.sheet("T").set_value(4, 2, std::string("NO"));
  Workbook target("U");
  Worksheet& sheet = target.sheet("U");
  sheet.set_value(6, 3, 7LL);
  // Arguments run from source to destination: row 4, column 2 of the other sheet gives its look to
  // row 6, column 3 here. The target workbook has not met this look before, so it must be
  // registered there rather than referred to by the source's number.
  sheet.copy_style_from(source.sheet("T"), 4, 2, 6, 3);
  sheet.copy_style(6, 3, 7, 3);
  EXPECT_EQ(sheet.style(6, 3), header_look());
  EXPECT_EQ(sheet.style(7, 3), header_look());
  EXPECT_EQ(sheet.value(6, 3), CellValue(7LL));  // the value stays
  // Copying a look onto an untouched cell brings no value with it.
  EXPECT_TRUE(is_empty(sheet.value(7, 3)));
  // The resolved colour comes back as six digits, without the alpha pair that the stored colour
  // has.
  EXPECT_EQ(target.resolve_rgb(sheet.style(6, 3).fill.foreground), std::optional<std::string>("203D67"));
  EXPECT_EQ(target.resolve_rgb(Color::from_indexed(2)), std::optional<std::string>("FF0000"));

  // From another sheet of the same workbook: the source sheet's cell, not this sheet's.
  Worksheet& other = source.add_sheet("V");
  // Only "T" has a look at row 4, column 2; reading the new sheet "V" at the same position would
  // find nothing styled and the comparison below would fail.
  other.copy_style_from(source.sheet("T"), 4, 2, 1, 1);
  EXPECT_EQ(other.style(1, 1), header_look());
  EXPECT_TRUE(is_empty(other.value(1, 1)));
}

TEST(WorksheetLooks, LooksGivenByValueAreToldApartByEveryField) {
  // Looks that differ in one small field each, handed over cell after cell as renderers
  // do: each keeps its own number and reads back whole.
  std::vector<CellStyle> looks(4, header_look());
  looks[1].border.right.color = Color::from_rgb("FF0000");
  looks[2].font.underline = "single";
  looks[3].protection.hidden = false;
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  // The remainder picks the look: rows 1, 2, 3 take looks 1, 2, 3 and row 4 takes look 0, then the
  // cycle repeats up to row 40. Neighbouring rows therefore never share a look.
  for (int row = 1; row <= 40; ++row) sheet.set_style(row, 1, looks[static_cast<size_t>(row % 4)]);
  Workbook back = Workbook::from_bytes(book.to_bytes());
  std::set<StyleId> ids;
  for (int row = 1; row <= 4; ++row) {
    EXPECT_EQ(back.sheet_at(0).style(row, 1), looks[static_cast<size_t>(row % 4)]) << row;
    // Rows 1 to 4 cover each look once. If a field were left out when looks are compared, two of
    // them would share an id and the set would hold fewer than four.
    ids.insert(back.sheet_at(0).style_id(row, 1));
  }
  EXPECT_EQ(ids.size(), 4u);
}

TEST(WorksheetMerges, AddReadAndRemoveMergedRanges) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  sheet.merge_cells(*parse_range("B1:H1"));
  sheet.merge_cells(*parse_range("B2:H2"));
  sheet.merge_cells(*parse_range("N4:W4"));
  sheet.merge_cells(*parse_range("C2:D3"));  // overlaps B2:H2 and replaces it
  EXPECT_EQ(sheet.merged_range_at(1, 5), parse_range("B1:H1"));
  // Row 2, column 8 is H2, which belonged to B2:H2 but lies outside C2:D3. Finding nothing there
  // shows that the overlapped range is dropped whole, not trimmed.
  EXPECT_FALSE(sheet.merged_range_at(2, 8));
  EXPECT_TRUE(sheet.unmerge_cells(*parse_range("N4:W4")));
  // The second call finds no such range any more and reports that with false instead of throwing.
  EXPECT_FALSE(sheet.unmerge_cells(*parse_range("N4:W4")));
  Workbook back = reopen(book);
  EXPECT_EQ(back.sheet_at(0).merged_ranges(), (std::vector<CellRange>{*parse_range("B1:H1"), *parse_range("C2:D3")}));
}

TEST(WorksheetSizes, ColumnWidthsRowHeightsAndHiddenFlags) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  // A column without its own width gives no value; the sheet-wide default is asked for separately.
  EXPECT_FALSE(sheet.column_width(2));
  EXPECT_DOUBLE_EQ(sheet.default_column_width(), 8.43);
  sheet.set_default_column_width(13.0);
  sheet.set_column_width(2, 8.0);
  sheet.set_column_width(3, 18.0);
  sheet.set_column_width(4, 18.0);
  sheet.set_column_width(33, 12.28515625);
  sheet.set_column_hidden(5, true);
  sheet.set_row_height(4, 32.25);
  sheet.set_row_height(5, 20.1);
  sheet.set_row_hidden(6, true);
  // A refused width must leave the earlier one alone: column 2 still reads 8.0 after the save.
  EXPECT_THROW(sheet.set_column_width(2, -1.0), InvalidInputError);
  // Row 2 is absent from the list of laid-out rows at the end, so the refused height leaves no
  // entry behind either.
  EXPECT_THROW(sheet.set_row_height(2, 1000.0), InvalidInputError);

  Workbook back = reopen(book);
  const Worksheet& read = back.sheet_at(0);
  EXPECT_DOUBLE_EQ(read.default_column_width(), 13.0);
  EXPECT_EQ(read.column_width(2), std::optional<double>(8.0));
  EXPECT_EQ(read.column_width(4), std::optional<double>(18.0));
  EXPECT_EQ(read.column_width(33), std::optional<double>(12.28515625));
  EXPECT_EQ(read.column_width(5), std::optional<double>(13.0));  // a hidden column is written at the default width
  EXPECT_TRUE(read.column_hidden(5));
  EXPECT_FALSE(read.column_hidden(4));
  EXPECT_EQ(read.row_height(4), std::optional<double>(32.25));
  EXPECT_EQ(read.row_height(5), std::optional<double>(20.1));
  EXPECT_FALSE(read.row_height(7));
  EXPECT_TRUE(read.row_hidden(6));
  EXPECT_FALSE(read.row_hidden(5));
  // Columns 3 and 4 have the same width but are still listed one by one, and column 5 is listed
  // for its hidden flag.
  EXPECT_EQ(read.columns_with_layout(), (std::vector<int>{2, 3, 4, 5, 33}));
  // Row 6 has no height of its own; being hidden is enough to count as layout.
  EXPECT_EQ(read.rows_with_layout(), (std::vector<int>{4, 5, 6}));
}

TEST(WorksheetView, FrozenPanesForRowsColumnsAndBoth) {
  struct Case {
    const char* cell;
    const char* pane;
  };
  // The cell is the first one that still scrolls. B5 freezes rows 1 to 4 and column A, A6 freezes
  // rows only, and C1 freezes columns A and B only; the active pane is named after the part left
  // to scroll.
  for (const Case& item : {Case{"B5", "bottomRight"}, Case{"A6", "bottomLeft"}, Case{"C1", "topRight"}}) {
    Workbook book;
    book.sheet_at(0).set_frozen_panes(parse_cell_ref(item.cell));
    fs::path dir = test::make_temp_dir("panes");
    book.save(dir / "f.xlsx");
    EXPECT_EQ(Workbook::open(dir / "f.xlsx").sheet_at(0).frozen_panes(), parse_cell_ref(item.cell));
    auto parts = test::read_zip_parts(dir / "f.xlsx");
    auto sheet = test::parse_zip_part(parts, "xl/worksheets/sheet1.xml");
    pugi::xml_node pane = sheet->document_element().child("sheetViews").child("sheetView").child("pane");
    EXPECT_STREQ(pane.attribute("activePane").value(), item.pane);
    EXPECT_STREQ(pane.attribute("state").value(), "frozen");
  }
  Workbook book;
  book.sheet_at(0).set_frozen_panes(parse_cell_ref("B5"));
  // An empty optional takes the panes away again, and the saved file must not bring them back.
  book.sheet_at(0).set_frozen_panes(std::nullopt);
  EXPECT_FALSE(reopen(book).sheet_at(0).frozen_panes());
}

TEST(WorksheetView, PageSetupForPrinting) {
  Workbook book;
  PageSetup setup;
  setup.orientation = "landscape";
  setup.paper_size = 9;
  setup.fit_to_width = 1;
  // Zero means no limit on the number of pages in height, while the width is held to one page. It
  // has to come back as 0 and not be mistaken for a setting that was never made.
  setup.fit_to_height = 0;
  book.sheet_at(0).set_page_setup(setup);
  EXPECT_EQ(reopen(book).sheet_at(0).page_setup(), setup);
  // The orientation is plain text, so a wrong word can only be caught when the setup is handed
  // over, not by the compiler.
  setup.orientation = "sideways";
  EXPECT_THROW(book.sheet_at(0).set_page_setup(setup), InvalidInputError);
}

TEST(WorksheetView, PrintTitleRowsRoundTripAndFollowARename) {
  Workbook book;
  book.sheet_at(0).set_print_title_rows(std::pair{4, 5});
  // Renaming comes after the title rows are set, so the saved reference has to carry the new name,
  // not the one in force when the rows were chosen.
  book.rename_sheet(book.sheet_at(0).name(), "BESI BETON");
  Workbook back = reopen(book);
  EXPECT_EQ(back.sheet_at(0).print_title_rows(), (std::pair{4, 5}));
  pugi::xml_document workbook;
  // Stops the test if the XML does not parse, since the checks that follow read nodes from it.
  ASSERT_TRUE(workbook.load_string(detail::ZipPackage::read(back.to_bytes()).get("xl/workbook.xml").c_str()));
  pugi::xml_node name = workbook.document_element().child("definedNames").child("definedName");
  EXPECT_STREQ(name.attribute("name").value(), "_xlnm.Print_Titles");
  // Sheets are numbered from zero here, so "0" ties the name to the first sheet.
  EXPECT_STREQ(name.attribute("localSheetId").value(), "0");
  // The sheet name contains a space and therefore needs single quotes; the rows are absolute,
  // giving $4:$5 for the pair 4, 5.
  EXPECT_STREQ(name.child_value(), "'BESI BETON'!$4:$5");

  back.sheet_at(0).set_print_title_rows(std::nullopt);
  EXPECT_FALSE(reopen(back).sheet_at(0).print_title_rows());
  // The first row may not come after the last; such a pair is refused rather than swapped.
  EXPECT_THROW(back.sheet_at(0).set_print_title_rows(std::pair{5, 4}), InvalidInputError);
}

TEST(WorksheetExtent, LastRowAndColumnCountLooksToo) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  // Rows and columns count from 1, so 0 can stand for an empty sheet.
  EXPECT_EQ(sheet.last_row(), 0);
  EXPECT_EQ(sheet.last_column(), 0);
  sheet.set_value(3, 2, 1LL);
  // A look alone, without a value, stretches the extent to row 9 and column 15.
  sheet.set_style(9, 15, header_look());
  EXPECT_EQ(sheet.last_row(), 9);
  EXPECT_EQ(sheet.last_column(), 15);
  // Removing drops the cell along with its look, so the extent shrinks back to row 3; clearing a
  // value, as below, leaves the cell in place.
  sheet.remove_cell(9, 15);
  EXPECT_EQ(sheet.last_row(), 3);
  sheet.clear_value(3, 2);
  EXPECT_EQ(sheet.last_row(), 3);  // the cell keeps its look
}

// A small block: NO header in row 4, data rows 5..7, TOTAL in row 8, a merge in row 10.
void fill_block(Worksheet& sheet) {
  sheet.set_value(4, 2, std::string("NO"));
  for (int row = 5; row <= 7; ++row) {
    // Rows 5, 6 and 7 hold 1, 2 and 3, which is why the total below is stored with the result 6.
    sheet.set_value(row, 2, static_cast<long long>(row - 4));
    sheet.set_style(row, 2, header_look());
  }
  sheet.set_value(8, 2, std::string("TOTAL"));
  sheet.set_formula(8, 3, "SUM(B5:B7)", 6LL);
  // The height sits on the TOTAL row, so the tests can tell whether layout travelled with the
  // cells or stayed at row 8.
  sheet.set_row_height(8, 30.0);
  sheet.merge_cells(*parse_range("B10:D10"));
}

TEST(WorksheetRows, InsertMovesCellsButKeepsMergesAndHeightsWhereTheyWere) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  fill_block(sheet);
  // Without a third argument only cells move: TOTAL goes from row 8 to row 10, while the height
  // stays on row 8 and the merge on B10:D10.
  sheet.insert_rows(8, 2);
  EXPECT_EQ(sheet.value(10, 2), CellValue(std::string("TOTAL")));
  // The summed rows lie above the insertion point, so the formula text reads the same after the
  // move.
  EXPECT_EQ(sheet.formula(10, 3), std::optional<std::string>("SUM(B5:B7)"));
  EXPECT_TRUE(is_empty(sheet.value(8, 2)));
  EXPECT_FALSE(sheet.has_cell(8, 2));
  EXPECT_EQ(sheet.value(7, 2), CellValue(3LL));
  EXPECT_EQ(sheet.row_height(8), std::optional<double>(30.0));
  EXPECT_FALSE(sheet.row_height(10));
  EXPECT_EQ(sheet.merged_ranges(), std::vector<CellRange>{*parse_range("B10:D10")});
}

TEST(WorksheetRows, DeleteMovesCellsUp) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  fill_block(sheet);
  // Removes rows 6 and 7, so TOTAL moves from row 8 to row 6. The height left on row 8 does not
  // count towards the last row.
  sheet.delete_rows(6, 2);
  EXPECT_EQ(sheet.value(5, 2), CellValue(1LL));
  EXPECT_EQ(sheet.value(6, 2), CellValue(std::string("TOTAL")));
  EXPECT_EQ(sheet.style(5, 2), header_look());
  EXPECT_EQ(sheet.last_row(), 6);
  EXPECT_EQ(sheet.row_height(8), std::optional<double>(30.0));
}

TEST(WorksheetRows, LayoutCanMoveWithTheRows) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  fill_block(sheet);
  sheet.merge_cells(*parse_range("E5:F6"));
  // Rows go in at 6, inside E5:F6, so that range grows to E5:F9 instead of moving. What lies below
  // shifts by three: the height from 8 to 11 and B10:D10 to B13:D13.
  sheet.insert_rows(6, 3, RowShift::cells_and_layout);
  EXPECT_EQ(sheet.row_height(11), std::optional<double>(30.0));
  // Merged ranges are listed by their top-left cell.
  EXPECT_EQ(sheet.merged_ranges(), (std::vector<CellRange>{*parse_range("E5:F9"), *parse_range("B13:D13")}));
  // Rows 5 to 9 go, which swallows E5:F9 entirely. The rest moves up by five: the height and TOTAL
  // from 11 to 6, and B13:D13 to B8:D8.
  sheet.delete_rows(5, 5, RowShift::cells_and_layout);
  EXPECT_EQ(sheet.row_height(6), std::optional<double>(30.0));
  EXPECT_EQ(sheet.merged_ranges(), (std::vector<CellRange>{*parse_range("B8:D8")}));
  EXPECT_EQ(sheet.value(6, 2), CellValue(std::string("TOTAL")));
}

TEST(WorksheetRows, InsertingPastTheLastRowOfTheSheetIsRefused) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  sheet.set_value(kMaxRow - 1, 1, 1LL);
  // Shifting by five would push the cell to kMaxRow + 4. The refusal has to come before anything
  // moves, because the value is expected at its old place afterwards.
  EXPECT_THROW(sheet.insert_rows(1, 5), InvalidInputError);
  EXPECT_EQ(sheet.value(kMaxRow - 1, 1), CellValue(1LL));
}

TEST(WorksheetRows, MovingRowsDropsTheStaleCalculationChain) {
  // A workbook as a spreadsheet program saves it, with a calculation chain.
  Workbook book;
  book.sheet_at(0).set_formula(2, 1, "A1*2", 4LL);
  std::string bytes = book.to_bytes();
  // A part takes three edits to be properly in the package: the part itself, a relationship from
  // the workbook, and a content type. Each later insert goes just before the closing tag of its
  // file.
  detail::ZipPackage package = detail::ZipPackage::read(bytes);
  package.put("xl/calcChain.xml",
              "<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"A2\" i=\"1\"/></calcChain>");
  std::string rels = package.get("xl/_rels/workbook.xml.rels");
  rels.insert(rels.find("</Relationships>"),
              "<Relationship Id=\"rId99\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "calcChain\" Target=\"calcChain.xml\"/>");
  package.put("xl/_rels/workbook.xml.rels", rels);
  std::string types = package.get("[Content_Types].xml");
  types.insert(types.find("</Types>"),
               "<Override PartName=\"/xl/calcChain.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>");
  package.put("[Content_Types].xml", types);
  std::string with_chain = package.write();

  // Untouched rows keep the chain.
  Workbook kept = Workbook::from_bytes(with_chain);
  kept.sheet_at(0).set_value(5, 5, 1LL);
  EXPECT_TRUE(detail::ZipPackage::read(kept.to_bytes()).has("xl/calcChain.xml"));

  Workbook moved = Workbook::from_bytes(with_chain);
  // The formula moves from A2 to A3, so the chain's entry for A2 no longer points at it.
  moved.sheet_at(0).insert_rows(1, 1);
  fs::path dir = test::make_temp_dir("calc");
  moved.save(dir / "c.xlsx");
  auto parts = test::read_zip_parts(dir / "c.xlsx");
  // Part, relationship and content type must disappear together; a relationship to a part that is
  // gone would leave the package inconsistent.
  EXPECT_EQ(parts.count("xl/calcChain.xml"), 0u);
  EXPECT_EQ(parts["xl/_rels/workbook.xml.rels"].find("calcChain"), std::string::npos);
  EXPECT_EQ(parts["[Content_Types].xml"].find("calcChain"), std::string::npos);
  auto workbook = test::parse_zip_part(parts, "xl/workbook.xml");
  // Asks the spreadsheet program to work out all formulas on loading, which also rebuilds the
  // order the chain used to hold.
  EXPECT_STREQ(workbook->document_element().child("calcPr").attribute("fullCalcOnLoad").value(), "1");
  // Moving rows leaves formula text as it is: the cell is now in row 3 but still says A1*2.
  EXPECT_EQ(Workbook::open(dir / "c.xlsx").sheet_at(0).formula(3, 1), std::optional<std::string>("A1*2"));
}

// A sheet with a shared formula, as desktop spreadsheet programs write them.
std::string shared_formula_workbook() {
  Workbook book("S");
  book.sheet("S").set_value(1, 1, 1LL);
  // Starts from a properly saved workbook and swaps only the sheet part, so the surrounding parts
  // stay consistent. B1 holds the formula text and the range B1:B2, while B2 only points to it by
  // the index si and keeps its stored result 4.
  detail::ZipPackage package = detail::ZipPackage::read(book.to_bytes());
  package.put("xl/worksheets/sheet1.xml",
              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
              "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B2\" si=\"0\">A1*2</f><v>2</v></c></row>"
              "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
              "</sheetData></worksheet>");
  return package.write();
}

std::string sheet_xml(Workbook& book) {
  return detail::ZipPackage::read(book.to_bytes()).get("xl/worksheets/sheet1.xml");
}

TEST(WorksheetFormulas, SharedFormulasFollowTheirRows) {
  Workbook book = Workbook::from_bytes(shared_formula_workbook());
  // The new row falls between the two formula cells: B2 becomes B3, and the range kept on B1 must
  // stretch to B1:B3 or the moved cell would lie outside its own group.
  book.sheet("S").insert_rows(2, 1);
  std::string xml = sheet_xml(book);
  EXPECT_NE(xml.find("ref=\"B1:B3\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>4</v></c>"), std::string::npos) << xml;
}

TEST(WorksheetFormulas, CellsOfASharedFormulaWhoseFirstCellIsGoneKeepTheirValues) {
  // The cell holding the shared text can vanish in two ways, by deleting its row or by overwriting
  // it with a plain value; both must end alike.
  for (bool delete_row : {false, true}) {
    Workbook book = Workbook::from_bytes(shared_formula_workbook());
    Worksheet& sheet = book.sheet("S");
    if (delete_row) sheet.delete_rows(1, 1);
    else sheet.set_value(1, 2, 5LL);
    std::string xml = sheet_xml(book);
    // No reference to the group may remain, since nothing would define it any more.
    EXPECT_EQ(xml.find("si=\"0\""), std::string::npos) << xml;
    Workbook back = Workbook::from_bytes(book.to_bytes());
    // Deleting row 1 pulls the second cell up to row 1; overwriting B1 leaves it in row 2. Either
    // way it keeps its last result, 4, and has no formula.
    int row = delete_row ? 1 : 2;
    EXPECT_EQ(back.sheet("S").value(row, 2), CellValue(4LL));
    EXPECT_FALSE(back.sheet("S").formula(row, 2));
  }
}

TEST(WorksheetValues, RealsAreWrittenInTheirShortestRoundTripForm) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  // The sum 0.1 + 0.2 needs 17 digits to come back exactly, 15.351 must not gain any, 2.0 keeps
  // its fraction, and 1e-7 is written with a two-digit exponent.
  const double reals[] = {15.351, 0.1 + 0.2, 2.0, 1e-7, 123456789.125};
  const char* written[] = {"<v>15.351</v>", "<v>0.30000000000000004</v>", "<v>2.0</v>", "<v>1e-07</v>",
                           "<v>123456789.125</v>"};
  for (int i = 0; i < 5; ++i) sheet.set_value(1, i + 1, reals[i]);
  std::string xml = sheet_xml(book);
  for (const char* text : written) EXPECT_NE(xml.find(text), std::string::npos) << text << "\n" << xml;
  Workbook back = Workbook::from_bytes(book.to_bytes());
  // Compared exactly, without a tolerance, because the written text has to give back the same
  // double.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(back.sheet_at(0).value(1, i + 1), CellValue(reals[i]));
}

TEST(WorksheetValues, TextThatIsNotUtf8IsRefused) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  // A lead byte that announces a second byte which never comes.
  EXPECT_THROW(sheet.set_value(1, 1, std::string("\xC3")), InvalidInputError);
  EXPECT_THROW(sheet.set_value(1, 1, std::string("\xED\xA0\x80")), InvalidInputError);  // a surrogate
  // The formula itself is fine here; its stored text result is what gets refused.
  EXPECT_THROW(sheet.set_formula(1, 1, "A2", std::string("\xff")), InvalidInputError);
  EXPECT_THROW(book.add_sheet("\xff"), InvalidInputError);
  // None of the refused calls may leave a half-made cell behind.
  EXPECT_FALSE(sheet.has_cell(1, 1));
  // Well-formed multi-byte characters pass, so the check is on the encoding and not on being plain
  // ASCII.
  EXPECT_NO_THROW(sheet.set_value(1, 1, std::string("Rp 1.000 — 数量")));
}

}  // namespace
}  // namespace kalvoro::xlsx
