// The BETON, BESI BETON and FORMWORK sheets of the structural workbook, filled where the
// template's anchors stand.
#include <algorithm>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/reports/structure_workbook.h"
#include "core/reports/structure_workbook_cells.h"

namespace kalvoro::reports {

using xlsx::Worksheet;

namespace {

constexpr int kColumnG = 7;
constexpr int kColumnK = 11;
constexpr int kColumnO = 15;

// A label must be written in lower case here: the cell's text is trimmed and case-folded, then
// compared for exact equality.
struct FormworkSummaryLine {
  const char* label;  // compared trimmed and without regard to case
  double value;
  int decimals;
};

// The first field goes to column B and the rest to its right. A position holding -1 in decimals,
// or lying past its end, is written as it is; the others take that many places. In BETON the field
// at index 4 lands in column 2 + 4 = 6 (F) with 3 places.
void write_row(Worksheet& sheet, int row, const ReportRow& fields, const std::vector<int>& decimals) {
  for (size_t i = 0; i < fields.size(); ++i) {
    int column = kColumnB + static_cast<int>(i);
    int places = i < decimals.size() ? decimals[i] : -1;
    if (places >= 0) {
      _set_numeric_cell_value(sheet, row, column, fields[i], places);
    } else {
      _set_cell_value(sheet, row, column, fields[i]);
    }
  }
}

}  // namespace

// Fits the block between the header and the TOTAL row to the number of concrete rows, then
// rewrites the rows and the total. Without a TOTAL cell the sheet's last row serves as the total
// row.
void _fill_beton_sheet(Worksheet& sheet, const StructureWorkbookData& data) {
  auto header = _find_row_by_col_value(sheet, kColumnB, "NO");
  if (!header) throw InvalidInputError("Template BETON tidak valid: header 'NO' tidak ditemukan.");
  int start = *header + 1;
  int total_row = _find_row_by_col_value(sheet, kColumnB, "TOTAL").value_or(sheet.last_row());
  // A TOTAL above the header (a stray note) cannot close the block.
  if (total_row < start) total_row = std::max(start, sheet.last_row());
  const auto& rows = data.concrete.rows;
  // The resize can move the total row, so its new position replaces the old one; the clearing, the
  // total and the border below depend on it.
  total_row = _resize_block_before_anchor(sheet, start, total_row, static_cast<int>(rows.size()), start, kColumnB,
                                          kColumnK);
  _clear_values(sheet, start, total_row - 1, kColumnB, kColumnK);
  // NO, ELEMENT, AS/GRID and MUTU as they are; the quantities with their decimals.
  const std::vector<int> decimals = {-1, -1, -1, -1, 3, 3, 2, 3, 3, 3};
  int row = start;
  for (const auto& fields : rows) write_row(sheet, row++, fields, decimals);
  write_row(sheet, total_row, data.concrete.total, decimals);
  _apply_architecture_like_header_row(sheet, *header, kColumnB, kColumnK);
  _apply_architecture_like_border(sheet, *header, total_row, kColumnB, kColumnK);
  _fit_print_area_rows(sheet, *header, total_row);
  sheet.set_print_title_rows(std::pair{*header, *header});
}

// Writes the schedule under a two-row header with two totals right below it. No TOTAL anchor is
// looked up: the data area runs to the end of the sheet. Returns the first data row.
int _fill_besi_beton_sheet(Worksheet& sheet, const StructureWorkbookData& data) {
  auto header = _find_row_by_col_value(sheet, kColumnB, "NO");
  if (!header) throw InvalidInputError("Template BESI BETON tidak valid: header 'NO' tidak ditemukan.");
  int start = *header + 2;
  const auto& rows = data.schedule;
  // Two rows more than the schedule has, to hold the two totals.
  _resize_data_until_end(sheet, start, static_cast<int>(rows.size()) + 2, start, kColumnB, kColumnO);
  // Rows that held the totals of an earlier export hold schedule rows now: every data row
  // takes the model row's looks, not only the added ones.
  for (int row = start + 1; row < start + static_cast<int>(rows.size()); ++row) {
    _copy_row_style(sheet, start, row, kColumnB, kColumnO);
  }
  _clear_values(sheet, start, sheet.last_row(), kColumnB, kColumnO);
  // WEIGHT at 3 decimals; BATANG, CUTTING and JUMLAH STIRRUP whole when they are numbers.
  const std::vector<int> decimals = {-1, -1, -1, -1, -1, -1, -1, 3, 0, 0, -1, 0, -1, -1};
  int row = start;
  for (const auto& fields : rows) write_row(sheet, row++, fields, decimals);

  // After the loop row stands just below the last schedule row: with start 8 and 10 rows it is 18,
  // and the second total goes to 19. An empty schedule puts the first total on start itself.
  _set_cell_value(sheet, row, kColumnG, std::string("TOTAL BESI NETT / BBS (kg)"));
  // Column 9 is the weight column of the schedule, the field at index 7 (2 + 7).
  _set_numeric_cell_value(sheet, row, 9, data.steel_nett_weight, 3);
  _style_steel_total_row(sheet, row);
  ++row;
  _set_cell_value(sheet, row, kColumnG, std::string("TOTAL BESI + LOSS / PROCUREMENT (kg)"));
  _set_numeric_cell_value(sheet, row, 9, data.steel_weight_with_loss, 3);
  _style_steel_total_row(sheet, row);

  _apply_architecture_like_header_row(sheet, *header, kColumnB, kColumnO);
  _apply_architecture_like_header_row(sheet, *header + 1, kColumnB, kColumnO);
  _apply_architecture_like_border(sheet, *header, sheet.last_row(), kColumnB, kColumnO);
  _fit_print_area_rows(sheet, *header, sheet.last_row());
  // Both header rows (the band and the column names) on every printed page.
  sheet.set_print_title_rows(std::pair{*header, *header + 1});
  return start;
}

// The summary heading has to stand below the header, because the rows between the two are the
// block that grows or shrinks with the formwork rows.
void _fill_formwork_sheet(Worksheet& sheet, const StructureWorkbookData& data) {
  auto header = _find_row_by_col_value(sheet, kColumnB, "NO");
  auto heading = _find_row_by_col_value(sheet, kColumnB, "RINGKASAN FORMWORK");
  if (!header || !heading || *heading <= *header) {
    throw InvalidInputError("Template FORMWORK tidak valid: header/ringkasan tidak ditemukan.");
  }
  int start = *header + 1;
  // Merged ranges keep their rows while rows move, so they go before the block is resized.
  _unmerge_ranges_from_row(sheet, start, kColumnB, kColumnG);
  const auto& rows = data.formwork;
  int summary_row =
      _resize_block_before_anchor(sheet, start, *heading, static_cast<int>(rows.size()), start, kColumnB, kColumnG);
  _restyle_formwork_summary_header(sheet, summary_row);

  // Stops above the heading: the loop further down finds its lines by the labels that stand in the
  // summary.
  _clear_values(sheet, start, summary_row - 1, kColumnB, kColumnG);
  const std::vector<int> decimals = {-1, -1, -1, 2, 2, -1};
  int row = start;
  for (const auto& fields : rows) write_row(sheet, row++, fields, decimals);

  const auto& totals = data.totals;
  const FormworkSummaryLine lines[] = {
      {"luas formwork total (m2)", totals.formwork_with_loss, 2},
      {"luas plywood (m2)", totals.formwork_by_type.plywood_with_loss, 2},
      {"jumlah plywood (lbr)", static_cast<double>(totals.plywood.to_buy), 0},
      {"luas batako (m2)", totals.formwork_by_type.batako_with_loss, 2},
      {"jumlah batako (pcs)", static_cast<double>(totals.batako.pieces), 0},
      {"mortar batako (m3)", totals.batako.mortar, 3},
  };
  int last = sheet.last_row();
  // Lines are found by their label in column B, so their order in the template is free. A cell
  // without text or with an unlisted label leaves its row as it is.
  for (int line_row = summary_row; line_row <= last; ++line_row) {
    auto value = sheet.value(line_row, kColumnB);
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) continue;
    std::string label = to_utf8(to_qstring(trim(*text)).toCaseFolded());
    for (const auto& line : lines) {
      if (label != line.label) continue;
      _set_numeric_cell_value(sheet, line_row, 4, line.value, line.decimals);
      _set_cell_alignment(sheet, line_row, 4);
      break;
    }
  }

  // The heading and up to six rows under it: from row 20 that is 20 to 26, or 20 to 24 when the
  // sheet ends at 24.
  for (int height_row = summary_row; height_row <= std::min(summary_row + 6, last); ++height_row) {
    sheet.set_row_height(height_row, 20.0);
  }
  _apply_architecture_like_header_row(sheet, *header, kColumnB, kColumnG);
  _apply_architecture_like_header_row(sheet, summary_row, kColumnB, kColumnG);
  _apply_architecture_like_border(sheet, *header, sheet.last_row(), kColumnB, kColumnG);
  // Merged ranges from the first data row down were released before the resize, so the title is
  // merged again at the row where the heading now stands.
  _merge_formwork_summary_header_title(sheet, summary_row);
  _fit_print_area_rows(sheet, *header, sheet.last_row());
  sheet.set_print_title_rows(std::pair{*header, *header});
}

}  // namespace kalvoro::reports
