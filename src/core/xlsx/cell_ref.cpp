/*
 * Converts between spreadsheet addresses as text and 1-based row and column numbers, and quotes
 * sheet names for formulas. Ranges are parsed corner by corner through parse_cell_ref, which
 * relies on column_index for the letters and checks both sheet limits. Failure is reported by
 * value: 0, an empty text or nullopt.
 */
#include "core/xlsx/cell_ref.h"

#include <algorithm>

namespace kalvoro::xlsx {

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int column_index(std::string_view letters) {
  // Three letters are enough for kMaxColumn ("XFD" is 16384), and the limit also keeps the sum
  // below from overflowing.
  if (letters.empty() || letters.size() > 3) return 0;
  int value = 0;
  for (char c : letters) {
    if (!is_ascii_letter(c)) return 0;
    char upper = (c >= 'a') ? static_cast<char>(c - 'a' + 'A') : c;
    // Base 26 with digits 1 to 26 and no zero: "AG" is 1 * 26 + 7 = 33.
    value = value * 26 + (upper - 'A' + 1);
  }
  return value <= kMaxColumn ? value : 0;
}

std::string column_letters(int column) {
  if (column < 1 || column > kMaxColumn) return {};
  std::string out;
  while (column > 0) {
    // Subtracting 1 first makes up for the missing zero digit: 33 gives 32 % 26 = 6, "G", then 32
    // / 26 = 1 gives "A". Letters come out last first, hence the insert at the front.
    int rest = (column - 1) % 26;
    out.insert(out.begin(), static_cast<char>('A' + rest));
    column = (column - 1) / 26;
  }
  return out;
}

std::optional<CellRef> parse_cell_ref(std::string_view text) {
  size_t pos = 0;
  if (pos < text.size() && text[pos] == '$') ++pos;
  size_t letters_start = pos;
  while (pos < text.size() && is_ascii_letter(text[pos])) ++pos;
  int column = column_index(text.substr(letters_start, pos - letters_start));
  if (column == 0) return std::nullopt;
  if (pos < text.size() && text[pos] == '$') ++pos;
  size_t digits_start = pos;
  long long row = 0;
  while (pos < text.size() && is_digit(text[pos])) {
    row = row * 10 + (text[pos] - '0');
    // Checked at each digit, so a long run of digits stops here before row can overflow.
    if (row > kMaxRow) return std::nullopt;
    ++pos;
  }
  // Requires at least one digit and nothing after the digits, so "B", "B5x" and "B0" are refused.
  if (pos == digits_start || pos != text.size() || row < 1) return std::nullopt;
  return CellRef{static_cast<int>(row), column};
}

std::string cell_ref_text(int row, int column) { return column_letters(column) + std::to_string(row); }
std::string cell_ref_text(const CellRef& ref) { return cell_ref_text(ref.row, ref.column); }

std::string CellRange::text() const {
  std::string first = cell_ref_text(first_row, first_column);
  if (is_single_cell()) return first;
  return first + ":" + cell_ref_text(last_row, last_column);
}

std::string CellRange::absolute_text() const {
  return "$" + column_letters(first_column) + "$" + std::to_string(first_row) + ":$" + column_letters(last_column) +
         "$" + std::to_string(last_row);
}

CellRange make_range(int first_row, int first_column, int last_row, int last_column) {
  // Sorts rows and columns separately, so "H1:B5" becomes "B1:H5".
  return CellRange{std::min(first_row, last_row), std::min(first_column, last_column), std::max(first_row, last_row),
                   std::max(first_column, last_column)};
}

std::optional<CellRange> parse_range(std::string_view text) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos) {
    auto ref = parse_cell_ref(text);
    if (!ref) return std::nullopt;
    return CellRange{ref->row, ref->column, ref->row, ref->column};
  }
  auto first = parse_cell_ref(text.substr(0, colon));
  auto last = parse_cell_ref(text.substr(colon + 1));
  if (!first || !last) return std::nullopt;
  return make_range(first->row, first->column, last->row, last->column);
}

std::string quote_sheet_name(std::string_view name) {
  // An empty name or one starting with a digit is quoted too.
  bool plain = !name.empty() && !is_digit(name.front());
  for (char c : name) {
    if (!(is_ascii_letter(c) || is_digit(c) || c == '_')) plain = false;
  }
  // A plain name that also reads as a cell address ("A1", "AB12") must be quoted.
  if (plain && parse_cell_ref(name)) plain = false;
  if (plain) return std::string(name);
  std::string out = "'";
  for (char c : name) {
    if (c == '\'') out += "''";
    else out.push_back(c);
  }
  out += "'";
  return out;
}

}  // namespace kalvoro::xlsx
