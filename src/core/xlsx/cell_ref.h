#pragma once
// Cell addresses: "B5", "$B$5", ranges "B1:H5", column letters.
#include <optional>
#include <string>
#include <string_view>

namespace kalvoro::xlsx {

// The largest row and column a workbook holds.
inline constexpr int kMaxRow = 1048576;
inline constexpr int kMaxColumn = 16384;

// "A" -> 1, "AG" -> 33 (any case); 0 for text that is not a column within the limits.
int column_index(std::string_view letters);
// 1 -> "A", 33 -> "AG"; empty for a number outside 1..kMaxColumn.
std::string column_letters(int column);

struct CellRef {
  int row = 0;
  int column = 0;
  bool operator==(const CellRef&) const = default;
};

// "B5" or "$B$5"; nothing for anything else or a cell outside the sheet limits.
std::optional<CellRef> parse_cell_ref(std::string_view text);
std::string cell_ref_text(int row, int column);
std::string cell_ref_text(const CellRef& ref);

struct CellRange {
  int first_row = 1;
  int first_column = 1;
  int last_row = 1;
  int last_column = 1;

  bool contains(int row, int column) const {
    return row >= first_row && row <= last_row && column >= first_column && column <= last_column;
  }
  bool intersects(const CellRange& other) const {
    return first_row <= other.last_row && other.first_row <= last_row && first_column <= other.last_column &&
           other.first_column <= last_column;
  }
  bool is_single_cell() const { return first_row == last_row && first_column == last_column; }
  // "B1:H5", or "B5" for a single cell.
  std::string text() const;
  // "$B$1:$H$5", as print areas are written.
  std::string absolute_text() const;
  bool operator==(const CellRange&) const = default;
};

// "B1:H5", "$B$1:$H$5" or a single cell "B5"; corners in any order are normalised.
std::optional<CellRange> parse_range(std::string_view text);
CellRange make_range(int first_row, int first_column, int last_row, int last_column);

// A sheet name as formulas and defined names write it: quoted with doubled
// apostrophes when it holds anything but letters, digits and underscores.
std::string quote_sheet_name(std::string_view name);

}  // namespace kalvoro::xlsx
