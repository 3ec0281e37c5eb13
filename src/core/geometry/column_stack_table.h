#pragma once
// The text rules of the column stack tables, headless: the columns of the rectangular
// and round tables, the cell text of a value the program writes, the cell text of a
// record value, the default row of a new stack and the reading of one row's cell texts
// back into a stack record. The widget side (column_stack_table.h in the forms) only
// moves texts between these rules and a QTableWidget.
//
// Units. Records hold lengths in metres; cells show whole millimetres. A value the
// program hands over as a number is in metres when it is 20 or less; a text is already a
// cell text (millimetres), so it is never scaled again: a stored 0.01 m width formatted
// to "10" stays "10" and does not become "10000". A text the user types is read as
// millimetres.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/column_stack_rows.h"

namespace kalvoro::column_stack {

// One table column: its header and the record key it shows.
struct StackColumn {
  std::string header;
  std::string key;
};

// The 16 columns of a rectangular stack table and the 13 of a round one, in table order.
const std::vector<StackColumn>& _stack_columns();
const std::vector<StackColumn>& _round_stack_columns();

// The record key of a table column ("" outside the list).
std::string stack_column_key(const std::vector<StackColumn>& columns, int column);

// Key kinds, for the rectangular and the round keys alike.
constexpr bool is_stack_dia_key(std::string_view key) {
  namespace keys = column_stack_keys;
  return key == keys::main_dia || key == keys::support_tie_dia || key == keys::mid_tie_dia || key == keys::hook_dia ||
         key == keys::spiral_dia;
}
constexpr bool is_stack_length_key(std::string_view key) {
  namespace keys = column_stack_keys;
  return key == keys::height || key == keys::width || key == keys::depth || key == keys::diameter;
}

// The cell rules below serve both tables: the rectangular and the round keys never name
// different kinds, so the round table has no twins of its own here.
//
// The text a cell gets when the program writes the value under the key: diameters as
// "D{d}" (empty when none); lengths trimmed, a number of 20 or less read as metres and
// written as whole millimetres, a larger number within 1e-9 of a whole one written whole,
// a text that is a whole number written without decimals, any other text unchanged;
// every other key the value as text (empty for null).
std::string _normalize_stack_table_cell_text(std::string_view key, const Json& value);

// The cell text of a record value: diameters "D{d}" when positive, else empty; lengths
// metres as whole millimetres (a missing or unreadable length gives "0"); every other key
// the value as text.
std::string _format_stack_cell_value(std::string_view key, const Json& value);

// The default row of a new stack, as cell texts keyed like the records, from the
// element defaults entry ("column" or "roundcolumn"); a key the entry lacks takes its
// shipped value. The from-level is the floor text trimmed, else "GF".
Json _default_stack_seed(const Json& column_defaults, std::string_view floor_text);
Json _default_round_stack_seed(const Json& round_defaults, std::string_view floor_text);

// Cell readers: the text trimmed and read as a number (unreadable gives the fallback), and
// that number rounded half to even to a whole one.
double _stack_float_from_text(std::string_view text, double fallback = 0.0);
long long _stack_int_from_text(std::string_view text, long long fallback = 0);

// One row's cell texts in table order (missing cells count as empty) as a record, or
// nothing for a row that holds nothing: both levels empty and every other cell empty or
// reading as zero. Lengths are millimetres, read into metres; unreadable numbers give 0
// and unreadable diameters -1, so the validation can report them.
std::optional<ColumnStackSegmentRow> _read_stack_row(const std::vector<std::string>& cells);
std::optional<RoundStackSegmentRow> _read_round_stack_row(const std::vector<std::string>& cells);

}  // namespace kalvoro::column_stack
