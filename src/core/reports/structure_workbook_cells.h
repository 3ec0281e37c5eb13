#pragma once
// Cell and sheet operations of the structural workbook renderer, and the looks it lays
// over every sheet (navy headers, thin blue-grey grid, soft steel totals).
//
// Rows and columns count from 1 (column B is 2). Rows are inserted and deleted as whole
// sheet rows: cells move with them while merged ranges and row heights keep their row
// numbers, so blocks are resized before their merges are laid again.
#include <optional>
#include <string>

#include "core/reports/structure_rows.h"
#include "core/xlsx/style.h"
#include "core/xlsx/worksheet.h"

namespace kalvoro::reports {

inline constexpr int kColumnB = 2;

// Solid navy fill of header cells.
xlsx::Fill _ARCH_HEADER_FILL();
// White bold text in the face and size of the workbook's default font. A font record
// without a face shows in some programs in a serif face of another width, which wraps
// the header texts.
xlsx::Font _ARCH_HEADER_FONT(const xlsx::Worksheet& sheet);
// Thin line of colour D6DFEC, and that line on all four sides.
xlsx::BorderSide _ARCH_BORDER_SIDE();
xlsx::Border _ARCH_TABLE_BORDER();

// The cell to write for (row, column): the top-left cell of the merged range holding it,
// else the cell itself.
xlsx::CellRef _resolve_write_cell(const xlsx::Worksheet& sheet, int row, int column);
// Writes a value into the resolved cell; nothing or empty text empties it.
void _set_cell_value(xlsx::Worksheet& sheet, int row, int column, const RowValue& value);
// Nothing or empty text empties the resolved cell (its number format stays); text that
// does not read as a number is written unchanged (format stays); any other value is
// rounded half to even to `decimals`, written (a whole number for 0 decimals) and given
// the number format "0", "0.00", "0.000", ...
void _set_numeric_cell_value(xlsx::Worksheet& sheet, int row, int column, const RowValue& value, int decimals = 2);
// Horizontal and vertical placement of the resolved cell, without wrap.
void _set_cell_alignment(xlsx::Worksheet& sheet, int row, int column, const std::string& horizontal = "center",
                         const std::string& vertical = "center");
// Empties each resolved cell of the block once; nothing when last_row < first_row.
void _clear_values(xlsx::Worksheet& sheet, int first_row, int last_row, int first_column, int last_column);
// The complete look of each cell of the column span from one row to another, and the row
// height when the source row has one.
void _copy_row_style(xlsx::Worksheet& sheet, int from_row, int to_row, int first_column, int last_column);
// Fill, font, border and alignment from one cell (of any sheet) to another.
void _copy_visual_cell_style(const xlsx::Worksheet& source, int from_row, int from_column, xlsx::Worksheet& target,
                             int to_row, int to_column);
// The first row from the top whose cell in the column holds text equal to `text` (both
// trimmed, any case); numbers and empty cells never match.
std::optional<int> _find_row_by_col_value(const xlsx::Worksheet& sheet, int column, const std::string& text);
// Dissolves every merged range whose top row is at or below `row` and whose columns lie
// within the span.
void _unmerge_ranges_from_row(xlsx::Worksheet& sheet, int row, int first_column = 2, int last_column = 7);
// Dissolves the merged ranges that lie in that row alone within the span.
void _unmerge_ranges_in_row(xlsx::Worksheet& sheet, int row, int first_column, int last_column);

// Grows or shrinks the rows from `start` to just above `anchor` to `count` rows: new rows
// go just above the anchor with the looks of the model row; surplus rows are deleted from
// start + count. Returns the anchor's new row.
int _resize_block_before_anchor(xlsx::Worksheet& sheet, int start, int anchor, int count, int model_row,
                                int first_column, int last_column);
// Grows or shrinks the rows from `start` to the sheet's last row to `count` rows: new
// rows take the looks of the model row; surplus rows are deleted from start + count.
void _resize_data_until_end(xlsx::Worksheet& sheet, int start, int count, int model_row, int first_column,
                            int last_column);

// A print area that covered the table before its rows moved ends at `last_row` again, so
// that a grown table prints whole.
void _fit_print_area_rows(xlsx::Worksheet& sheet, int header_row, int last_row);

// The thin grid on every cell of the block.
void _apply_architecture_like_border(xlsx::Worksheet& sheet, int first_row, int last_row, int first_column,
                                     int last_column);
// Navy fill, white bold text, the grid, centred both ways and wrapped.
void _apply_architecture_like_header_row(xlsx::Worksheet& sheet, int row, int first_column, int last_column);
// Soft fill, bold ink text in the default face, the grid, centred and wrapped over B to O;
// B left-aligned.
void _style_steel_total_row(xlsx::Worksheet& sheet, int row);

// The FORMWORK summary heading: every cell of B to G takes B's look, B keeps its text
// left-aligned and C to G are emptied and centred.
void _restyle_formwork_summary_header(xlsx::Worksheet& sheet, int row);
// B to D of the summary heading merged, B left-aligned, vertically centred and wrapped.
void _merge_formwork_summary_header_title(xlsx::Worksheet& sheet, int row);

}  // namespace kalvoro::reports
