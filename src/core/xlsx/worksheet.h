#pragma once
// One sheet of a workbook: cells with their values and looks, merged ranges, column
// widths, row heights, hidden rows and columns, frozen panes and the print area.
// Rows and columns count from 1 (column B is 2). A sheet belongs to its Workbook and
// lives as long as the workbook holds it.
#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/xlsx/cell_ref.h"
#include "core/xlsx/cell_store.h"
#include "core/xlsx/cell_value.h"
#include "core/xlsx/column_runs.h"
#include "core/xlsx/merge_index.h"
#include "core/xlsx/style.h"

namespace kalvoro::xlsx {

class Workbook;
struct WorkbookState;

// How a sheet prints. Fitting to a number of pages wide (0 tall means "as many as needed")
// replaces the print scale.
struct PageSetup {
  std::string orientation;  // "", "portrait" or "landscape"
  int paper_size = 0;       // 0 unset, 9 A4, 8 A3
  std::optional<int> fit_to_width;
  std::optional<int> fit_to_height;
  bool operator==(const PageSetup&) const = default;
};

// The number of a look in its workbook's table of looks. Numbers are only meaningful
// within one workbook; looks travel between workbooks as CellStyle values.
using StyleId = uint32_t;

// What moves with the rows when whole rows are inserted or deleted.
enum class RowShift {
  // Cells (values, formulas and looks) move; merged ranges, row heights and hidden
  // flags keep their row numbers. This is what the report renderers rely on.
  cells_only,
  // As a spreadsheet program does: merged ranges, heights and hidden flags move too.
  cells_and_layout,
};

class Worksheet {
 public:
  Worksheet(const Worksheet&) = delete;
  Worksheet& operator=(const Worksheet&) = delete;
  ~Worksheet();

  const std::string& name() const { return name_; }

  // --- values ---
  CellValue value(int row, int column) const;
  CellValue value(std::string_view ref) const;
  // Writes a value and keeps the cell's look; a formula in the cell is dropped.
  void set_value(int row, int column, CellValue value);
  void set_value(std::string_view ref, CellValue value);
  // The formula without its leading "=", when the cell holds one.
  std::optional<std::string> formula(int row, int column) const;
  // Writes a formula (a leading "=" is dropped) with the value last computed for it.
  void set_formula(int row, int column, std::string formula, CellValue cached = {});
  // Empties the value and formula; the look stays.
  void clear_value(int row, int column);
  // Removes the cell with its look.
  void remove_cell(int row, int column);
  bool has_cell(int row, int column) const;
  // Every cell that holds a value or a look, row by row, left to right.
  void for_each_cell(const std::function<void(int row, int column, const CellValue& value)>& visit) const;

  // --- looks ---
  CellStyle style(int row, int column) const;
  // The workbook's default font (that of its first look), which a font that names no face
  // or size falls back to.
  Font default_font() const;
  StyleId style_id(int row, int column) const;
  void set_style(int row, int column, const CellStyle& style);
  // A look of this sheet's workbook (Workbook::style_id); the fast road for many cells.
  void set_style_id(int row, int column, StyleId id);
  void set_number_format(int row, int column, const std::string& code);
  void set_font(int row, int column, const Font& font);
  void set_fill(int row, int column, const Fill& fill);
  void set_border(int row, int column, const Border& border);
  void set_alignment(int row, int column, const Alignment& alignment);
  void set_protection(int row, int column, const Protection& protection);
  // The complete look of one cell given to another cell of this sheet.
  void copy_style(int from_row, int from_column, int to_row, int to_column);
  // The complete look of a cell of any sheet, of this or another workbook.
  void copy_style_from(const Worksheet& source, int from_row, int from_column, int to_row, int to_column);

  // Copies another sheet's cells (values, formulas and looks), column widths and hidden
  // columns, row heights and hidden rows, and merged ranges onto this sheet, which keeps
  // its own print settings, panes and pictures. The source may belong to another workbook.
  void copy_cells_and_layout_from(const Worksheet& source);

  // --- merged ranges ---
  const std::vector<CellRange>& merged_ranges() const;
  // Adds a merged range; ranges it overlaps are replaced by it.
  void merge_cells(const CellRange& range);
  // Removes exactly this merged range; false when the sheet has no such range.
  bool unmerge_cells(const CellRange& range);
  std::optional<CellRange> merged_range_at(int row, int column) const;

  // --- columns and rows ---
  // The width set for a column (in characters), nothing when it has the default width.
  std::optional<double> column_width(int column) const;
  void set_column_width(int column, std::optional<double> width);
  double default_column_width() const;
  void set_default_column_width(double width);
  bool column_hidden(int column) const;
  void set_column_hidden(int column, bool hidden);
  // The height written for a row (points), nothing when it has the default height.
  std::optional<double> row_height(int row) const;
  void set_row_height(int row, std::optional<double> height);
  double default_row_height() const;
  // The columns and rows that carry a width, height, hidden flag or look of their own, in
  // order (for copying a sheet's layout).
  std::vector<int> columns_with_layout() const;
  std::vector<int> rows_with_layout() const;
  bool row_hidden(int row) const;
  void set_row_hidden(int row, bool hidden);
  // The columns and rows that carry layout (a width or height, a hidden flag, a look or
  // an outline), ascending: what a copy of the sheet's layout has to visit.
  std::vector<int> laid_out_columns() const;
  std::vector<int> laid_out_rows() const;

  // --- view and print ---
  // The first cell below and right of the frozen rows and columns ("B5"), when frozen.
  std::optional<CellRef> frozen_panes() const;
  // Freezes the rows above and the columns left of the cell; nothing (or A1) unfreezes.
  void set_frozen_panes(std::optional<CellRef> top_left);
  // The first range of the sheet's print area, when it has one.
  std::optional<CellRange> print_area() const;
  void set_print_area(std::optional<CellRange> range);
  // The rows repeated at the top of every printed page (first and last), when set.
  std::optional<std::pair<int, int>> print_title_rows() const;
  void set_print_title_rows(std::optional<std::pair<int, int>> rows);
  PageSetup page_setup() const;
  void set_page_setup(const PageSetup& setup);
  // "visible", "hidden" or "veryHidden".
  const std::string& visibility() const { return state_; }
  void set_visibility(const std::string& state);

  // --- extent and rows ---
  // The last row and column that hold a cell (value or look); 0 for an empty sheet.
  int last_row() const;
  int last_column() const;
  // Inserts count empty rows before row; cells from there down move down.
  void insert_rows(int row, int count, RowShift shift = RowShift::cells_only);
  // Deletes count rows from row on; cells below move up.
  void delete_rows(int row, int count, RowShift shift = RowShift::cells_only);

 private:
  friend class Workbook;
  friend struct WorkbookState;

  struct RowInfo {
    std::optional<double> height;
    bool custom_height = false;
    bool hidden = false;
    std::optional<StyleId> style;
    int outline_level = 0;
    bool collapsed = false;
    std::string extra_attributes;  // attributes this layer does not model, as written
    bool empty() const {
      return !height && !hidden && !style && outline_level == 0 && !collapsed && extra_attributes.empty();
    }
  };
  Worksheet(WorkbookState& workbook, std::string name);
  void load() const;
  bool is_worksheet() const;
  pugi::xml_node ensure_section(std::string_view local);
  pugi::xml_node first_sheet_view(bool create);
  void touch();
  const detail::CellRecord* find_cell(int row, int column) const;
  detail::CellRecord& cell_at(int row, int column);
  void check_cell(int row, int column) const;
  void parse(std::string_view xml);
  // Reads one child of sheetData; next_row numbers a row that gives no number of its own.
  void parse_row(const pugi::xml_node& row, int& next_row);
  // string_index numbers a text in the shared strings, given the file's item it came from.
  std::string write(const std::function<uint32_t(const std::string& text, int32_t rich)>& string_index) const;
  // The bytes to reserve for the part that write() makes.
  std::size_t estimated_part_size() const;
  void shift_formula_ranges(int from_row, int delta);

  WorkbookState* book_;
  std::string name_;
  std::string part_;      // package part of the sheet
  std::string rel_id_;    // relationship of the workbook to the part
  int sheet_id_ = 0;
  std::string state_ = "visible";
  std::optional<std::string> print_area_text_;  // the print area's defined name, as written
  std::optional<std::string> print_titles_text_;  // the print titles' defined name, as written

  mutable bool loaded_ = false;
  bool modified_ = false;
  bool in_package_ = false;  // the sheet was read from its workbook's package

  mutable pugi::xml_document doc_;  // everything of the part but the cells, columns and merges
  mutable detail::CellStore cells_;
  mutable std::map<int, RowInfo> rows_;
  mutable detail::ColumnRuns columns_;
  mutable detail::MergeIndex merges_;
  mutable int last_column_cache_ = -1;  // -1 until asked for
};

}  // namespace kalvoro::xlsx
