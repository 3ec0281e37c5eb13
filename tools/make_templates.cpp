// Writes the template workbooks that ship beside the program:
//   "format revisi.xlsx" and "Format export excel.xlsx"  (structural workbook templates;
//       the second also carries the architecture "MASONRY WALL" sheet),
//   "contoh form khusus summary.xlsx"                     (SUMMARY content layout),
//   "CONTOH FINAL SUMMARY EXCEL ARSITEK.xlsx"             (SUMMARY look).
// Usage: kalvoro_make_templates <output folder>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/xlsx/workbook.h"
#include "template_looks.h"

namespace kalvoro::tools {
namespace {

namespace fs = std::filesystem;
using xlsx::CellStyle;
using xlsx::Workbook;
using xlsx::Worksheet;

// The parse result is dereferenced straight away, so text has to be a well-formed range. Callers
// here pass fixed literals such as "B1:G1"; ranges with computed bounds go through
// xlsx::make_range instead.
xlsx::CellRange range(const char* text) { return *xlsx::parse_range(text); }

// Rows and columns count from 1, so row 1, column 2 is B1. Empty text skips the value but the
// style is still applied, which leaves a styled blank cell.
void put(Worksheet& sheet, int row, int column, const std::string& text, const CellStyle& look) {
  if (!text.empty()) sheet.set_value(row, column, text);
  sheet.set_style(row, column, look);
}

// Printed landscape on A4, one page wide.
void landscape(Worksheet& sheet) {
  // Width is held to one page while a height of 0 sets no page limit, so a long table runs on to
  // further pages instead of being shrunk to fit.
  xlsx::PageSetup setup;
  setup.orientation = "landscape";
  setup.paper_size = 9;
  setup.fit_to_width = 1;
  setup.fit_to_height = 0;
  sheet.set_page_setup(setup);
}

// Entry i of widths goes to column first_column + i. With first_column 2 and six entries, columns
// B to G are set.
void set_widths(Worksheet& sheet, int first_column, const std::vector<double>& widths) {
  for (size_t i = 0; i < widths.size(); ++i) sheet.set_column_width(first_column + static_cast<int>(i), widths[i]);
}

// Title in B1 and a subtitle in B2, each over the table's columns.
void title_block(Worksheet& sheet, const TemplateLooks& looks, const std::string& title, const std::string& subtitle,
                 int last_column) {
  // last_column is a column index, not a count: 11 ends the merge at K. The text goes into column
  // B because a merged range shows the value of its top-left cell. Column A is narrowed to a
  // margin, so callers only set widths from column 2 on.
  put(sheet, 1, 2, title, looks.title);
  put(sheet, 2, 2, subtitle, looks.subtitle);
  sheet.merge_cells(xlsx::make_range(1, 2, 1, last_column));
  sheet.merge_cells(xlsx::make_range(2, 2, 2, last_column));
  sheet.set_row_height(1, 28.0);
  sheet.set_row_height(2, 18.0);
  sheet.set_column_width(1, 3.0);
}

// The SUMMARY sheet: title B1, project lines in rows 2 to 5 with values in C, a header of
// three label-and-value pairs in row 6 and six body rows, row 12 the model of further rows.
void build_summary(Worksheet& sheet, const TemplateLooks& looks) {
  landscape(sheet);
  sheet.set_column_width(1, 3.0);
  set_widths(sheet, 2, {30.0, 16.0, 32.0, 16.0, 30.0, 16.0});
  put(sheet, 1, 2, "SUMMARY", looks.title);
  sheet.merge_cells(range("B1:G1"));
  sheet.set_row_height(1, 30.0);
  const char* labels[] = {"Nama Proyek", "Lokasi", "Tanggal", "Waktu Export"};
  // Label i lands in row 2 + i, so the four labels fill rows 2 to 5. The "-" holds the place of
  // the value in C.
  for (int i = 0; i < 4; ++i) {
    int row = 2 + i;
    put(sheet, row, 2, labels[i], looks.project_label);
    put(sheet, row, 3, "-", looks.project_value);
    // D and E get the value look too, although they are merged into C, so that the grid border
    // runs round the whole merged box and not just its first cell.
    for (int column = 4; column <= 5; ++column) sheet.set_style(row, column, looks.project_value);
    sheet.merge_cells(xlsx::make_range(row, 3, row, 5));
    sheet.set_row_height(row, 20.1);
  }
  const char* headers[] = {"BETON", "NILAI", "BESI BETON", "NILAI", "BEKISTING", "NILAI"};
  for (int i = 0; i < 6; ++i) put(sheet, 6, 2 + i, headers[i], looks.header);
  sheet.set_row_height(6, 32.25);
  // Rows 7 to 12 are styled without values. Even columns (B, D, F) hold the labels and odd ones
  // (C, E, G) the numbers, matching the header pairs in row 6.
  for (int row = 7; row <= 12; ++row) {
    for (int column = 2; column <= 7; ++column) {
      bool label = column % 2 == 0;
      sheet.set_style(row, column, label ? looks.body_text : looks.body_number("0.00"));
    }
    sheet.set_row_height(row, 20.1);
  }
  // A7 is the first cell of the scrolling part, so rows 1 to 6, down to the header, stay in view.
  // This reference has to move along with the header row.
  sheet.set_frozen_panes(xlsx::parse_cell_ref("A7"));
  sheet.set_print_area(range("B1:G12"));
}

void build_beton(Worksheet& sheet, const TemplateLooks& looks) {
  landscape(sheet);
  // The table has ten columns starting at B, so the title runs to column 11 (K). Widths, headers
  // and formats below all use the same order, entry i belonging to column 2 + i; a new column has
  // to be added to each of them.
  title_block(sheet, looks, "OUTPUT BETON (MIX DESIGN SNI 7656:2012)",
              "Volume beton nett dan + loss, kebutuhan semen, pasir, batu split dan lantai kerja (B0) per elemen.",
              11);
  set_widths(sheet, 2, {6.0, 16.0, 12.0, 9.0, 14.0, 14.0, 12.0, 12.0, 14.0, 11.0});
  const char* headers[] = {"NO",          "ELEMENT",    "AS/GRID",         "MUTU",   "VOLUME NETT (m3)",
                           "VOLUME + LOSS (m3)", "SEMEN (zak)", "PASIR (m3)", "BATU SPLIT (m3)", "B0(M3)"};
  for (int i = 0; i < 10; ++i) put(sheet, 4, 2 + i, headers[i], looks.header);
  sheet.set_row_height(4, 32.25);
  const char* formats[] = {"0", "@", "@", "@", "0.000", "0.000", "0.00", "0.000", "0.000", "0.000"};
  for (int row = 5; row <= 8; ++row) {
    // Rows 5 to 7 are body rows and row 8 closes the table as the total row.
    bool total = row == 8;
    for (int i = 0; i < 10; ++i) {
      CellStyle look = total ? looks.total : (i == 1 ? looks.body_text : looks.body_number(formats[i]));
      // The shared total look has no number format of its own, so each cell works on a copy. From
      // i = 4 (column F, the nett volume) the total takes its column's format; columns B to E hold
      // text or nothing and stay "General".
      if (total) look.number_format = i >= 4 ? formats[i] : "General";
      sheet.set_style(row, 2 + i, look);
    }
    sheet.set_row_height(row, 20.1);
  }
  // Only the caption in B and the dash under MUTU in E are written; the other total cells are
  // styled but left without a value.
  sheet.set_value(8, 2, std::string("TOTAL"));
  sheet.set_value(8, 5, std::string("-"));
  sheet.set_frozen_panes(xlsx::parse_cell_ref("A5"));
  sheet.set_print_area(range("B1:K8"));
}

void build_besi_beton(Worksheet& sheet, const TemplateLooks& looks) {
  landscape(sheet);
  title_block(sheet, looks, "OUTPUT BESI BETON - BAR BENDING SCHEDULE",
              "Total BBS = nett, sedangkan +loss dipakai untuk procurement.", 15);
  set_widths(sheet, 2, {5.0, 12.0, 12.0, 16.0, 14.0, 40.0, 10.0, 11.0, 11.0, 16.0, 16.0, 14.0, 18.0, 20.0});
  const char* spanning[] = {"NO", "ELEMENT", "AS/GRID", "DIMENSI (mm)", "L BENTANG (mm)", "SUB-ELEMENT", "DIAMETER"};
  for (int i = 0; i < 7; ++i) {
    put(sheet, 4, 2 + i, spanning[i], looks.header);
    // Row 5 is styled before the merge so that the lower half of the spanning caption keeps its
    // fill and border.
    sheet.set_style(5, 2 + i, looks.header);
    sheet.merge_cells(xlsx::make_range(4, 2 + i, 5, 2 + i));
  }
  put(sheet, 4, 9, "BAR BENDING SCHEDULE", looks.group_header);
  for (int column = 10; column <= 15; ++column) sheet.set_style(4, column, looks.group_header);
  sheet.merge_cells(range("I4:O4"));
  const char* sub[] = {"WEIGHT (Kg)",       "BATANG (PCS)",  "CUTTING (mm)", "SIZE STIRRUP (mm)",
                       "JUMLAH STIRRUP (Pcs)", "SISA POTONGAN", "TERPAKE"};
  for (int i = 0; i < 7; ++i) put(sheet, 5, 9 + i, sub[i], looks.header);
  sheet.set_row_height(4, 24.0);
  sheet.set_row_height(5, 32.25);
  const char* formats[] = {"0", "@", "@", "@", "@", "@", "@", "0.000", "0", "0", "@", "0", "@", "@"};
  for (int row = 6; row <= 8; ++row) {
    for (int i = 0; i < 14; ++i) {
      // These indexes are the left-aligned columns C, E, G, L, N and O; for example i = 10 is
      // column 12, L, the stirrup size. They take body_text, so their entries in formats only keep
      // the later entries in step with the columns.
      bool left = i == 1 || i == 3 || i == 5 || i == 10 || i == 12 || i == 13;
      sheet.set_style(row, 2 + i, left ? looks.body_text : looks.body_number(formats[i]));
    }
    sheet.set_row_height(row, 20.1);
  }
  sheet.set_frozen_panes(xlsx::parse_cell_ref("A6"));
}

// Puts two tables on one sheet: the per-element table with its header in row 4 and body in rows 5
// to 7, then a summary with its band in row 8 and six lines in rows 9 to 14. Both share the column
// widths set here.
void build_formwork(Worksheet& sheet, const TemplateLooks& looks) {
  landscape(sheet);
  title_block(sheet, looks, "OUTPUT FORMWORK",
              "Luas bekisting nett dan + loss per elemen, lengkap dengan ringkasan bekisting.", 7);
  set_widths(sheet, 2, {6.0, 18.0, 18.0, 18.0, 18.0, 30.0});
  const char* headers[] = {"NO", "ELEMENT", "TYPE", "FORMWORK NETT (m2)", "FORMWORK + LOSS (m2)", "JENIS FORMWORK"};
  for (int i = 0; i < 6; ++i) put(sheet, 4, 2 + i, headers[i], looks.header);
  sheet.set_row_height(4, 32.25);
  const char* formats[] = {"0", "@", "@", "0.00", "0.00", "@"};
  for (int row = 5; row <= 7; ++row) {
    for (int i = 0; i < 6; ++i) {
      bool left = i == 1 || i == 2 || i == 5;
      sheet.set_style(row, 2 + i, left ? looks.body_text : looks.body_number(formats[i]));
    }
    sheet.set_row_height(row, 20.1);
  }
  // The band is coloured across B to G, the width of the table above, but only B to D are merged
  // for the caption.
  put(sheet, 8, 2, "RINGKASAN FORMWORK", looks.header);
  for (int column = 3; column <= 7; ++column) sheet.set_style(8, column, looks.header);
  sheet.merge_cells(range("B8:D8"));
  sheet.set_row_height(8, 20.0);
  struct Line {
    const char* label;
    const char* format;
  };
  const Line lines[] = {{"Luas Formwork Total (m2)", "0.00"}, {"Luas Plywood (m2)", "0.00"},
                        {"Jumlah Plywood (lbr)", "0"},        {"Luas Batako (m2)", "0.00"},
                        {"Jumlah Batako (pcs)", "0"},         {"Mortar Batako (m3)", "0.000"}};
  // Line i goes to row 9 + i, with its label in B and its value cell in D, formatted by the line's
  // own format: whole numbers for counts, decimals for areas and volume.
  for (int i = 0; i < 6; ++i) {
    int row = 9 + i;
    CellStyle label = looks.project_label;
    put(sheet, row, 2, lines[i].label, label);
    // B is only 6 wide and is not merged with C, so the label spills over into C. C therefore gets
    // the same look and has to stay empty, or the label is cut off.
    sheet.set_style(row, 3, label);
    sheet.set_style(row, 4, looks.body_number(lines[i].format));
    for (int column = 5; column <= 7; ++column) sheet.set_style(row, column, looks.body_center);
    sheet.set_row_height(row, 20.0);
  }
  sheet.set_frozen_panes(xlsx::parse_cell_ref("A5"));
  // Row 14 is the last summary line (9 + 5). Adding lines means moving this bound as well.
  sheet.set_print_area(range("B1:G14"));
}

// The architecture masonry sheet: title block, two header rows (base captions over both,
// the practical column and base finish bands over their sub-captions) and one model data row.
void build_masonry_wall(Worksheet& sheet, const TemplateLooks& looks) {
  landscape(sheet);
  // The title cells are written directly and not through title_block, so here the title and
  // subtitle are not merged across the table.
  sheet.set_column_width(1, 3.0);
  put(sheet, 1, 2, "MASONRY WALL", looks.title);
  put(sheet, 2, 2, "-", looks.subtitle);
  sheet.set_row_height(1, 28.0);
  sheet.set_row_height(2, 18.0);
  const char* base[] = {"Mark",         "Floor",           "Wall Type",      "Length (m)",
                        "Height (m)",   "Thickness (m)",   "Area Gross (m2)", "Area Net (m2)",
                        "Volume (m3)",  "Block Count",     "Adhesive (sak)",  "Openings (m2)"};
  // The twelve base captions take columns 2 to 13, B to M, each merged over rows 4 and 5. The
  // bands therefore start at column 14, N.
  for (int i = 0; i < 12; ++i) {
    put(sheet, 4, 2 + i, base[i], looks.header);
    sheet.set_style(5, 2 + i, looks.header);
    sheet.merge_cells(xlsx::make_range(4, 2 + i, 5, 2 + i));
  }
  // Each band covers ten columns: N to W (14 to 23) for this one and X to AG (24 to 33) for the
  // next.
  put(sheet, 4, 14, "KOLOM PRAKTIS (KP)", looks.group_header);
  for (int column = 15; column <= 23; ++column) sheet.set_style(4, column, looks.group_header);
  sheet.merge_cells(range("N4:W4"));
  put(sheet, 4, 24, "BASE FINISH ON MASONRY", looks.group_header);
  for (int column = 25; column <= 33; ++column) sheet.set_style(4, column, looks.group_header);
  sheet.merge_cells(range("X4:AG4"));
  const char* sub[] = {"Qty(pcs)",         " Concrete",         "Qty (m3)",       "Cement (sak)", "Sand (m3)",
                       " Split (m3)",      "Main Rebar",        "Qty (kg)",       "Stirrup",      "Qty (kg)",
                       "Face / Side (m2)", "Plaster (m2)",      "Plaster Cement (sak)", "Plaster Sand (m3)",
                       "Plaster Instant (sak)", "Acian (m2)",   "Acian (sak)",    "Wall Finish",  "Wall Finish (m2)",
                       "Wall Finish Adhesive (sak)"};
  // One array feeds both bands: entries 0 to 9 fall under the first and 10 to 19 under the second,
  // so adding or removing a caption shifts the ones after it against the bands.
  for (int i = 0; i < 20; ++i) put(sheet, 5, 14 + i, sub[i], looks.header);
  sheet.set_row_height(4, 24.0);
  sheet.set_row_height(5, 41.25);
  // Number formats of the data columns B..AG.
  const char* formats[] = {"@",    "@",    "@",    "0.00", "@",    "0.00", "0.00", "0.00",  "0.000", "0",    "0.00",
                           "0.00", "0",    "@",    "0.000", "0.00", "0.000", "0.000", "@",   "0.00",  "@",    "0.00",
                           "0.00", "0.00", "0.00", "0.000", "0.00", "0.00", "0.00",  "@",    "0.00",  "0.00"};
  for (int i = 0; i < 32; ++i) {
    // Left-aligned are B to D and, at i = 29, column 31 (AE), the "Wall Finish" name. The index
    // counts from B, so sub-caption k has the format at 12 + k; here 12 + 17 = 29.
    bool left = i <= 2 || i == 29;
    sheet.set_style(6, 2 + i, left ? looks.body_text : looks.body_number(formats[i]));
    sheet.set_column_width(2 + i, i == 0 ? 14.0 : 13.0);
  }
  sheet.set_row_height(6, 20.1);
  // B6 keeps column A as well as rows 1 to 5 in view, so both header rows stay put while the data
  // scrolls.
  sheet.set_frozen_panes(xlsx::parse_cell_ref("B6"));
}

// The SUMMARY look of the architecture workbook: header row 4, body row 5 over B to G.
void build_summary_look(Worksheet& sheet, const TemplateLooks& looks) {
  landscape(sheet);
  sheet.set_column_width(1, 3.0);
  // Wider label columns alternate with narrow value columns, and the body loop below follows the
  // same even and odd split.
  set_widths(sheet, 2, {40.0, 14.0, 30.0, 14.0, 30.0, 14.0});
  put(sheet, 1, 2, "SUMMARY", looks.title);
  put(sheet, 2, 2, "-", looks.subtitle);
  sheet.set_row_height(1, 30.0);
  sheet.set_row_height(2, 18.0);
  const char* headers[] = {"MASONRY WALL & WALL FINISH", "Value", "CEILING", "Value", "PAINT", "Value"};
  for (int i = 0; i < 6; ++i) put(sheet, 4, 2 + i, headers[i], looks.header);
  sheet.set_row_height(4, 32.25);
  for (int column = 2; column <= 7; ++column) {
    sheet.set_style(5, column, column % 2 == 0 ? looks.body_text : looks.body_number("0.00"));
  }
  sheet.set_row_height(5, 20.1);
  sheet.set_frozen_panes(xlsx::parse_cell_ref("B5"));
}

// Builds the workbook in memory and returns it; saving is left to run. The constructor already
// creates the SUMMARY sheet, so that one is fetched by name while the others are added. Each sheet
// is finished before the next is added, so no sheet reference is held across an add_sheet call.
Workbook structural_template(bool with_masonry_sheet) {
  TemplateLooks looks = make_template_looks();
  Workbook book("SUMMARY");
  build_summary(book.sheet("SUMMARY"), looks);
  build_beton(book.add_sheet("BETON"), looks);
  build_besi_beton(book.add_sheet("BESI BETON"), looks);
  build_formwork(book.add_sheet("FORMWORK"), looks);
  if (with_masonry_sheet) build_masonry_wall(book.add_sheet("MASONRY WALL"), looks);
  book.set_active_sheet("SUMMARY");
  return book;
}

// Writes the four files one after another. An exception ends the run at that point and passes to
// main, with the files saved earlier left in the folder.
int run(const fs::path& folder) {
  TemplateLooks looks = make_template_looks();
  structural_template(false).save(folder / "format revisi.xlsx");
  structural_template(true).save(folder / "Format export excel.xlsx");

  // This layout comes from the same build_summary as the structural workbooks, so a change there
  // shows up in three of the four files.
  Workbook summary("SUMMARY");
  build_summary(summary.sheet("SUMMARY"), looks);
  summary.save(folder / "contoh form khusus summary.xlsx");

  Workbook look("SUMMARY");
  build_summary_look(look.sheet("SUMMARY"), looks);
  look.save(folder / "CONTOH FINAL SUMMARY EXCEL ARSITEK.xlsx");
  return 0;
}

}  // namespace
}  // namespace kalvoro::tools

// Exit codes are 0 on success, 1 when an exception derived from std::exception ends the run and 2
// for a wrong argument count. argc counts the program name, so 2 means exactly one argument.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kalvoro_make_templates <output folder>\n";
    return 2;
  }
  try {
    return kalvoro::tools::run(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "kalvoro_make_templates: " << error.what() << "\n";
    return 1;
  }
}
