/*
 * Provides the cell, row and block operations with which the structural workbook's sheets are
 * filled and styled. Values and plain alignments go through _resolve_write_cell, so a write aimed
 * anywhere in a merged range lands on its top-left cell; whole styles and borders go to exactly
 * the cell named. The resize functions change the number of rows and copy looks but write no
 * values, so a caller sizes a block first and fills it afterwards. No state is kept between calls
 * apart from the sheet itself.
 */
#include "core/reports/structure_workbook_cells.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro::reports {

using xlsx::CellRange;
using xlsx::CellRef;
using xlsx::CellStyle;
using xlsx::Worksheet;

namespace {

// Only a missing value and empty text are blank. The number 0 is not, and neither is text made of
// spaces.
bool is_blank(const RowValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return true;
  if (const auto* text = std::get_if<std::string>(&value)) return text->empty();
  return false;
}

xlsx::CellValue to_cell_value(const RowValue& value) {
  if (const auto* whole = std::get_if<long long>(&value)) return *whole;
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return {};
}

// The has_cell check keeps a blank value from touching a cell that does not exist.
void clear_resolved(Worksheet& sheet, int row, int column) {
  CellRef cell = _resolve_write_cell(sheet, row, column);
  if (sheet.has_cell(cell.row, cell.column)) sheet.clear_value(cell.row, cell.column);
}

}  // namespace

xlsx::Fill _ARCH_HEADER_FILL() { return xlsx::Fill::solid(xlsx::Color::from_rgb("203D67")); }

namespace {

// A font of the workbook's default face and size, with nothing else set.
xlsx::Font default_face(const Worksheet& sheet) {
  xlsx::Font base = sheet.default_font();
  xlsx::Font font;
  font.name = base.name;
  font.size = base.size;
  return font;
}

}  // namespace

xlsx::Font _ARCH_HEADER_FONT(const Worksheet& sheet) {
  xlsx::Font font = default_face(sheet);
  font.bold = true;
  font.color = xlsx::Color::from_rgb("FFFFFF");
  return font;
}

xlsx::BorderSide _ARCH_BORDER_SIDE() { return {"thin", xlsx::Color::from_rgb("D6DFEC")}; }

xlsx::Border _ARCH_TABLE_BORDER() { return xlsx::Border::all(_ARCH_BORDER_SIDE()); }

// With B2:D2 merged, row 2 and column 4 resolve to B2. Excel shows only the top-left cell of a
// merged range, so a value put elsewhere in it would not be seen.
CellRef _resolve_write_cell(const Worksheet& sheet, int row, int column) {
  if (auto range = sheet.merged_range_at(row, column)) return {range->first_row, range->first_column};
  return {row, column};
}

void _set_cell_value(Worksheet& sheet, int row, int column, const RowValue& value) {
  if (is_blank(value)) {
    clear_resolved(sheet, row, column);
    return;
  }
  CellRef cell = _resolve_write_cell(sheet, row, column);
  sheet.set_value(cell.row, cell.column, to_cell_value(value));
}

// Text that reads as a number is treated like one, so it is rounded and formatted too. Halves go
// to the even neighbour: 2.5 with 0 decimals becomes 2, and 0.125 with 2 decimals becomes 0.12.
void _set_numeric_cell_value(Worksheet& sheet, int row, int column, const RowValue& value, int decimals) {
  if (is_blank(value)) {
    clear_resolved(sheet, row, column);
    return;
  }
  CellRef cell = _resolve_write_cell(sheet, row, column);
  std::optional<double> number;
  if (const auto* text = std::get_if<std::string>(&value)) {
    number = parse_number(*text);
    if (!number) {
      // Leaves before the number format is set, so a note such as "-" keeps the cell's existing
      // format.
      sheet.set_value(cell.row, cell.column, *text);
      return;
    }
  } else if (const auto* whole = std::get_if<long long>(&value)) {
    number = static_cast<double>(*whole);
  } else {
    // Blank values, text and whole numbers are dealt with above, which leaves the double; std::get
    // would throw for anything else.
    number = std::get<double>(value);
  }
  // A negative count of decimals is treated as 0.
  decimals = std::max(0, decimals);
  double rounded = round_half_even(*number, decimals);
  // Below 9.0e15 a double still holds every whole number exactly, the limit being 2^53, about
  // 9.007e15. Casting an infinite, NaN or oversized value to long long is undefined, so those are
  // written as doubles.
  if (decimals == 0 && std::isfinite(rounded) && std::fabs(rounded) < 9.0e15) {
    sheet.set_value(cell.row, cell.column, static_cast<long long>(rounded));
  } else {
    sheet.set_value(cell.row, cell.column, rounded);
  }
  sheet.set_number_format(cell.row, cell.column, xlsx::decimals_format(decimals));
}

// Starts from an empty Alignment, so earlier settings such as wrapping are dropped and not merged
// in.
void _set_cell_alignment(Worksheet& sheet, int row, int column, const std::string& horizontal,
                         const std::string& vertical) {
  CellRef cell = _resolve_write_cell(sheet, row, column);
  xlsx::Alignment alignment;
  alignment.horizontal = horizontal;
  alignment.vertical = vertical;
  sheet.set_alignment(cell.row, cell.column, alignment);
}

void _clear_values(Worksheet& sheet, int first_row, int last_row, int first_column, int last_column) {
  if (last_row < first_row) return;
  // A merged range's top-left cell is reached once per cell of the range; clearing it again
  // changes nothing, so nothing is remembered.
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = first_column; column <= last_column; ++column) {
      // A merged range that starts above or left of the block but reaches into it resolves to its
      // top-left cell, so its value is emptied as well.
      CellRef cell = _resolve_write_cell(sheet, row, column);
      if (sheet.has_cell(cell.row, cell.column)) sheet.clear_value(cell.row, cell.column);
    }
  }
}

void _copy_row_style(Worksheet& sheet, int from_row, int to_row, int first_column, int last_column) {
  for (int column = first_column; column <= last_column; ++column) sheet.copy_style(from_row, column, to_row, column);
  // A source row without a height of its own leaves the target's height as it is.
  if (auto height = sheet.row_height(from_row)) sheet.set_row_height(to_row, height);
}

void _copy_visual_cell_style(const Worksheet& source, int from_row, int from_column, Worksheet& target, int to_row,
                             int to_column) {
  CellStyle look = source.style(from_row, from_column);
  // The target's own style is the starting point, so whatever is not among the four parts copied
  // below stays as it was.
  CellStyle style = target.style(to_row, to_column);
  style.fill = look.fill;
  style.font = look.font;
  style.border = look.border;
  style.alignment = look.alignment;
  target.set_style(to_row, to_column, style);
}

std::optional<int> _find_row_by_col_value(const Worksheet& sheet, int column, const std::string& text) {
  // Both sides are trimmed and case-folded before they are compared, so a cell holding " Total "
  // is found when looking for "TOTAL".
  std::string wanted = to_utf8(to_qstring(trim(text)).toCaseFolded());
  int last = sheet.last_row();
  for (int row = 1; row <= last; ++row) {
    auto value = sheet.value(row, column);
    const auto* cell_text = std::get_if<std::string>(&value);
    if (cell_text == nullptr) continue;
    if (to_utf8(to_qstring(trim(*cell_text)).toCaseFolded()) == wanted) return row;
  }
  return std::nullopt;
}

void _unmerge_ranges_from_row(Worksheet& sheet, int row, int first_column, int last_column) {
  // The matches are gathered first, because dissolving a range while walking the sheet's list of
  // ranges would change that list under the loop. A range that sticks out of the column span stays
  // merged.
  std::vector<CellRange> doomed;
  for (const auto& range : sheet.merged_ranges()) {
    if (range.first_row >= row && range.first_column >= first_column && range.last_column <= last_column) {
      doomed.push_back(range);
    }
  }
  for (const auto& range : doomed) sheet.unmerge_cells(range);
}

void _unmerge_ranges_in_row(Worksheet& sheet, int row, int first_column, int last_column) {
  std::vector<CellRange> doomed;
  for (const auto& range : sheet.merged_ranges()) {
    // Top and bottom row must both be this row, so a range that spans several rows is left alone.
    if (range.first_row == row && range.last_row == row && range.first_column >= first_column &&
        range.last_column <= last_column) {
      doomed.push_back(range);
    }
  }
  for (const auto& range : doomed) sheet.unmerge_cells(range);
}

// With start 5, anchor 8 and count 5 the block has 3 rows, so 2 are inserted at row 8, rows 8 and
// 9 take the model's look and 10 is returned. With count 1 the 2 rows from row 6 are deleted and 6
// is returned. Callers must go on with the returned row, since the old anchor number no longer
// fits.
int _resize_block_before_anchor(Worksheet& sheet, int start, int anchor, int count, int model_row, int first_column,
                                int last_column) {
  // An anchor at or above start counts as an empty block instead of giving a negative size.
  int current = std::max(0, anchor - start);
  int delta = count - current;
  if (delta > 0) {
    sheet.insert_rows(anchor, delta);
    // A model at or below the anchor moved down with it.
    int model = model_row >= anchor ? model_row + delta : model_row;
    for (int row = anchor; row < anchor + delta; ++row) _copy_row_style(sheet, model, row, first_column, last_column);
  } else if (delta < 0) {
    sheet.delete_rows(start + count, -delta);
  }
  return anchor + delta;
}

void _resize_data_until_end(Worksheet& sheet, int start, int count, int model_row, int first_column,
                            int last_column) {
  // With start 5 and last row 7 there are 3 rows. A count of 5 gives rows 8 and 9 the model's
  // look, and nothing needs inserting because no content follows; a count of 2 deletes one row at
  // row 7.
  int current = std::max(0, sheet.last_row() - start + 1);
  if (count > current) {
    for (int row = start + current; row < start + count; ++row) {
      _copy_row_style(sheet, model_row, row, first_column, last_column);
    }
  } else if (count < current) {
    sheet.delete_rows(start + count, current - count);
  }
}

void _fit_print_area_rows(Worksheet& sheet, int header_row, int last_row) {
  auto area = sheet.print_area();
  // A missing print area, or one that does not include the header row, is not about this table and
  // is left alone.
  if (!area || area->first_row > header_row || area->last_row < header_row) return;
  // The area never ends above the header, even when last_row lies before it. An area over rows 1
  // to 12 with last_row 15 ends at 15.
  area->last_row = std::max(header_row, last_row);
  sheet.set_print_area(area);
}

void _apply_architecture_like_border(Worksheet& sheet, int first_row, int last_row, int first_column,
                                     int last_column) {
  xlsx::Border border = _ARCH_TABLE_BORDER();
  for (int row = first_row; row <= last_row; ++row) {
    // Written to every cell and not to the resolved one, because the outline of a merged range is
    // drawn from the cells along its edges.
    for (int column = first_column; column <= last_column; ++column) sheet.set_border(row, column, border);
  }
}

void _apply_architecture_like_header_row(Worksheet& sheet, int row, int first_column, int last_column) {
  const xlsx::Font header_font = _ARCH_HEADER_FONT(sheet);
  for (int column = first_column; column <= last_column; ++column) {
    // Starts from the cell's present style, so parts that are not set below survive.
    CellStyle style = sheet.style(row, column);
    style.fill = _ARCH_HEADER_FILL();
    style.font = header_font;
    style.border = _ARCH_TABLE_BORDER();
    style.alignment.horizontal = "center";
    style.alignment.vertical = "center";
    style.alignment.wrap_text = true;
    sheet.set_style(row, column, style);
  }
}

void _style_steel_total_row(Worksheet& sheet, int row) {
  const xlsx::Font face = default_face(sheet);
  for (int column = kColumnB; column <= 15; ++column) {
    CellStyle style = sheet.style(row, column);
    style.fill = xlsx::Fill::solid(xlsx::Color::from_rgb("EAF0F8"));
    // The font is replaced as a whole, so italics or another face from the template do not carry
    // over into the totals.
    style.font = face;
    style.font.bold = true;
    style.font.color = xlsx::Color::from_rgb("0B1D3A");
    style.border = _ARCH_TABLE_BORDER();
    style.alignment.horizontal = column == kColumnB ? "left" : "center";
    style.alignment.vertical = "center";
    style.alignment.wrap_text = true;
    sheet.set_style(row, column, style);
  }
}

void _restyle_formwork_summary_header(Worksheet& sheet, int row) {
  // Title and look are read before the ranges are dissolved and the cells restyled, since both are
  // written back from these copies.
  auto title = sheet.value(row, kColumnB);
  CellStyle look = sheet.style(row, kColumnB);
  _unmerge_ranges_in_row(sheet, row, kColumnB, 7);
  for (int column = kColumnB; column <= 7; ++column) {
    CellStyle style = look;
    style.alignment.horizontal = column == kColumnB ? "left" : "center";
    style.alignment.vertical = "center";
    sheet.set_style(row, column, style);
    if (column == kColumnB) {
      sheet.set_value(row, column, title);
    } else {
      sheet.clear_value(row, column);
    }
  }
}

void _merge_formwork_summary_header_title(Worksheet& sheet, int row) {
  // Earlier merges within B to G go first, because merged ranges must not overlap. After
  // _restyle_formwork_summary_header C and D are empty, so merging them into B hides no text.
  _unmerge_ranges_in_row(sheet, row, kColumnB, 7);
  sheet.merge_cells(xlsx::make_range(row, kColumnB, row, 4));
  CellStyle style = sheet.style(row, kColumnB);
  style.alignment.horizontal = "left";
  style.alignment.vertical = "center";
  style.alignment.wrap_text = true;
  sheet.set_style(row, kColumnB, style);
}

}  // namespace kalvoro::reports
