/*
 * Connects the text cells of the stack tables with typed segment rows. Two column lists fix the
 * order of the cells, and the row readers pick cells by position in that same order. The
 * formatting functions go the other way and turn stored values into cell texts, while the seed
 * functions fill the first level of a new stack from a defaults entry. Lengths are millimetres in
 * a cell and metres in a row; spacings and pitch are millimetres in both.
 */
#include "core/geometry/column_stack_table.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/convert.h"
#include "core/common/form_values.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/column_round_payload.h"
#include "core/geometry/column_sketch_rows.h"

namespace kalvoro::column_stack {

namespace {

namespace keys = column_stack_keys;

using form_values::_mm_text_from_m;
using form_values::_parse_dia_value;

// Metres at or below this are read as metres when the program hands over a number.
constexpr double kMetreReadingLimit = 20.0;
// A length this close to a whole millimetre is printed without decimals: 400.0000000001 shows as
// 400.
constexpr double kWholeTolerance = 1e-9;

std::string trimmed_text(std::string_view text) { return to_utf8(to_qstring(text).trimmed()); }

// The value as text: texts as they are, whole numbers without decimals, reals in their
// shortest form; null gives "".
std::string plain_text(const Json& value) {
  // Has to return before the dump() call below, which would wrap the text in JSON quotes.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  if (value.is_number_float()) return number_text(value.get<double>());
  return to_text(value, value.dump());
}

// Zero and the negative result for an unreadable value both give an empty cell; 16 gives "D16".
std::string dia_text(const Json& value) {
  const int dia = _parse_dia_value(value);
  return dia > 0 ? "D" + std::to_string(dia) : std::string();
}

// Limits before the cast, so 3000000000 becomes the largest int instead of wrapping round.
int clamp_int(long long value) {
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A row with too few cells reads as if the missing ones were empty, which lets the row readers use
// fixed positions without checking the length.
std::string cell(const std::vector<std::string>& cells, std::size_t index) {
  return index < cells.size() ? trimmed_text(cells[index]) : std::string();
}

// Whether a cell counts as holding nothing: empty, or reading as zero by its kind. A text
// that cannot be read holds something, so a row of mistyped cells is never dropped.
bool cell_is_blank(const std::string& text, bool is_dia) {
  if (text.empty()) return true;
  if (is_dia) return _parse_dia_value(Json(text)) == 0;
  const auto number = parse_number(text);
  // "0" and "0.0" are blank and "12" is not. A text such as "abc" has no number, so the result is
  // false and the cell counts as filled.
  return number && *number == 0.0;
}

bool row_is_blank(const std::vector<std::string>& cells, const std::vector<StackColumn>& columns) {
  // Runs over the columns and not the cells, so missing cells count as blank and cells beyond the
  // last column are ignored.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string text = cell(cells, i);
    const std::string& key = columns[i].key;
    // A level name is judged only by whether it has text. A name of "0" therefore keeps the row,
    // as does a name with all other cells still empty.
    if (key == keys::from_level || key == keys::to_level) {
      if (!text.empty()) return false;
    } else if (!cell_is_blank(text, is_stack_dia_key(key))) {
      return false;
    }
  }
  return true;
}

// Cells hold millimetres and rows hold metres: "3500" becomes 3.5.
double metres(const std::string& text) { return _stack_float_from_text(text) / 1000.0; }
int whole(const std::string& text) { return clamp_int(_stack_int_from_text(text)); }
// A cell that gives no diameter yields -1, and that value goes into the row unchanged.
int dia(const std::string& text) { return _parse_dia_value(Json(text)); }

// A defaults value as a whole-number text, the entry's own or the shipped one.
std::string defaults_whole(const Json& defaults, const KeyDescriptor& key) {
  const Json* value = find_key(defaults, key.key);
  const auto number = value ? to_optional_double(*value) : std::nullopt;
  // A missing key and a value that is not a number both lead to the shipped default. An entry of
  // 7.6 gives "8", and an entry of 0 is kept, unlike in defaults_dia.
  return number ? format_fixed(round_half_even(*number, 0), 0)
                : std::to_string(static_cast<long long>(key.number_default));
}

std::string defaults_dia(const Json& defaults, const KeyDescriptor& key) {
  const Json* value = find_key(defaults, key.key);
  // A missing key is given -1 so that it takes the same path as an unreadable or zero diameter:
  // all of them end at the shipped default.
  const int read = value ? _parse_dia_value(*value) : -1;
  return "D" + std::to_string(read > 0 ? read : static_cast<int>(key.number_default));
}

std::string defaults_mm(const Json& defaults, const KeyDescriptor& key) {
  const Json* value = find_key(defaults, key.key);
  // The value is tested for being a number, but it is the original value that goes to the
  // formatter. Both it and the default are in metres.
  return _mm_text_from_m(value && to_optional_double(*value) ? *value : Json(key.number_default));
}

// A cell of a new stack's first level: the stack key and the form's single-level key its
// value is read under from the defaults entry.
struct SeedCell {
  std::string_view stack_key;
  // A reference, so the descriptor must outlive the table; constexpr tables accept only
  // descriptors with static storage.
  const KeyDescriptor& source;
};

namespace level = column_sketch::column_level_keys;
namespace round_level = round_column_sketch::round_level_keys;

// Holds one entry for each column of _stack_columns except the two level names, which stack_seed
// writes itself. A new column needs an entry here too, or new stacks start without a value for it.
// The order has no effect, since values are stored by key.
constexpr SeedCell kStackSeed[] = {
    {keys::height, level::height},
    {keys::width, level::width},
    {keys::depth, level::depth},
    {keys::main_bar, level::main_bar},
    {keys::main_dia, level::main_dia},
    {keys::support_tie_dia, level::support_tie_dia},
    {keys::support_tie_space, level::support_tie_space},
    {keys::mid_tie_dia, level::mid_tie_dia},
    {keys::mid_tie_space, level::mid_tie_space},
    {keys::hook_dia, level::hook_dia},
    {keys::hook_count_x, level::hook_count_x},
    {keys::hook_count_y, level::hook_count_y},
    {keys::hook_support_space, level::hook_support_space},
    {keys::hook_mid_space, level::hook_mid_space},
};

// The counterpart for _round_stack_columns, again without the two level names.
constexpr SeedCell kRoundStackSeed[] = {
    {keys::height, round_level::height},
    {keys::diameter, round_level::diameter},
    {keys::main_bar, round_level::main_bar},
    {keys::main_dia, round_level::main_dia},
    {keys::spiral_dia, round_level::spiral_dia},
    {keys::pitch, round_level::pitch},
    {keys::hook_dia, round_level::hook_dia},
    {keys::hook_count_x, round_level::hook_count_x},
    {keys::hook_count_y, round_level::hook_count_y},
    {keys::hook_support_space, round_level::hook_support_space},
    {keys::hook_mid_space, round_level::hook_mid_space},
};

// A seed cell reads its source by the cell's kind: a length cell a metre key, any other
// cell a whole number (a diameter one in millimetres). A source of another kind would be
// shown scaled wrongly, so a pairing that mixes them does not compile.
template <std::size_t N>
constexpr bool seed_kinds_match(const SeedCell (&cells)[N]) {
  for (const SeedCell& cell : cells) {
    const bool metres = cell.source.type == KeyType::real && cell.source.unit == "m";
    // Catches a mismatch in both directions: a length cell with a source that is not in metres,
    // and any other cell with a source that is.
    if (is_stack_length_key(cell.stack_key) != metres) return false;
    if (is_stack_dia_key(cell.stack_key) && cell.source.unit != "mm") return false;
  }
  return true;
}
static_assert(seed_kinds_match(kStackSeed));
static_assert(seed_kinds_match(kRoundStackSeed));

// An empty floor text, or one of spaces only, starts the stack at "GF".
std::string seed_floor(std::string_view floor_text) {
  const std::string floor = trimmed_text(floor_text);
  return floor.empty() ? std::string("GF") : floor;
}

template <std::size_t N>
Json stack_seed(const SeedCell (&cells)[N], const Json& defaults, std::string_view floor_text) {
  // Every value is stored as text, lengths already in millimetres. That matters later:
  // _normalize_stack_table_cell_text scales small numbers but never texts, so a seeded length is
  // not converted twice.
  Json seed{{keys::from_level, seed_floor(floor_text)}, {keys::to_level, "LT1"}};
  for (const SeedCell& cell : cells) {
    const std::string key(cell.stack_key);
    // The kind of the stack key picks the reader. Counts, spacings and the pitch are neither
    // lengths nor diameters and end in the last branch.
    if (is_stack_length_key(cell.stack_key)) {
      seed[key] = defaults_mm(defaults, cell.source);
    } else if (is_stack_dia_key(cell.stack_key)) {
      seed[key] = defaults_dia(defaults, cell.source);
    } else {
      seed[key] = defaults_whole(defaults, cell.source);
    }
  }
  return seed;
}

}  // namespace

// The order is a contract with _read_stack_row, which reads cells 0 to 15 by position; moving a
// column here means changing the numbers there. The list is built on the first call and lives
// until the program ends, so the reference can be kept.
const std::vector<StackColumn>& _stack_columns() {
  static const std::vector<StackColumn> columns = {
      {"From", std::string(keys::from_level)},
      {"To", std::string(keys::to_level)},
      {"H (mm)", std::string(keys::height)},
      {"b (mm)", std::string(keys::width)},
      {"h (mm)", std::string(keys::depth)},
      {"Main", std::string(keys::main_bar)},
      {"Dia", std::string(keys::main_dia)},
      {"Stirrup Sup", std::string(keys::support_tie_dia)},
      {"Jarak Sup", std::string(keys::support_tie_space)},
      {"Stirrup Mid", std::string(keys::mid_tie_dia)},
      {"Jarak Mid", std::string(keys::mid_tie_space)},
      {"Kait", std::string(keys::hook_dia)},
      {"Qty X", std::string(keys::hook_count_x)},
      {"Qty Y", std::string(keys::hook_count_y)},
      {"Jarak Kait Sup", std::string(keys::hook_support_space)},
      {"Jarak Kait Mid", std::string(keys::hook_mid_space)},
  };
  return columns;
}

// The same contract with _read_round_stack_row for cells 0 to 12. One diameter column replaces
// width and depth, so the positions after it differ from the rectangular table.
const std::vector<StackColumn>& _round_stack_columns() {
  static const std::vector<StackColumn> columns = {
      {"From", std::string(keys::from_level)},
      {"To", std::string(keys::to_level)},
      {"H (mm)", std::string(keys::height)},
      {"Dia (mm)", std::string(keys::diameter)},
      {"Main", std::string(keys::main_bar)},
      {"Main Dia", std::string(keys::main_dia)},
      {"Spiral Dia", std::string(keys::spiral_dia)},
      {"Pitch", std::string(keys::pitch)},
      {"Kait", std::string(keys::hook_dia)},
      {"Qty X", std::string(keys::hook_count_x)},
      {"Qty Y", std::string(keys::hook_count_y)},
      {"Jarak Kait Sup", std::string(keys::hook_support_space)},
      {"Jarak Kait Mid", std::string(keys::hook_mid_space)},
  };
  return columns;
}

std::string stack_column_key(const std::vector<StackColumn>& columns, int column) {
  // The negative check has to come before the cast to an unsigned index. A column of -1 or one
  // past the end gives an empty key.
  if (column < 0 || column >= static_cast<int>(columns.size())) return {};
  return columns[static_cast<std::size_t>(column)].key;
}

std::string _normalize_stack_table_cell_text(std::string_view key, const Json& value) {
  // Diameters are handled first and in the same way for numbers and texts. Only length cells need
  // the choice between metres and millimetres below.
  if (is_stack_dia_key(key)) return _format_stack_cell_value(key, value);
  if (!is_stack_length_key(key)) return plain_text(value);
  if (value.is_number() && !value.is_boolean()) {
    // A number comes from the program's own records: metres when small.
    const double number = value.get<double>();
    if (!std::isfinite(number)) return plain_text(value);
    // The limit itself still counts as metres: 20 is converted to millimetres, while 20.5 and 3500
    // are taken as millimetres already. The absolute value makes -3 follow the same rule as 3.
    if (std::fabs(number) <= kMetreReadingLimit) return _mm_text_from_m(value);
    const double whole_number = std::nearbyint(number);
    if (std::fabs(number - whole_number) <= kWholeTolerance) return format_fixed(whole_number, 0);
    return number_text(number);
  }
  // A text is a cell text already (millimetres): tidied, never scaled.
  const std::string text = trimmed_text(plain_text(value));
  if (text.empty()) return text;
  const auto number = parse_number(text);
  // A text that is not a number stays in the cell, trimmed, so the user's typing is not lost.
  if (!number) return text;
  const double whole_number = std::nearbyint(*number);
  // "3500.0" is tidied to "3500", while "3500.5" stays as it was typed.
  if (std::fabs(*number - whole_number) <= kWholeTolerance) return format_fixed(whole_number, 0);
  return text;
}

// Treats every length as metres, whatever its size. A value of 25 is 25 m here but 25 mm in
// _normalize_stack_table_cell_text, so the two cannot be swapped for lengths.
std::string _format_stack_cell_value(std::string_view key, const Json& value) {
  if (is_stack_dia_key(key)) return dia_text(value);
  if (is_stack_length_key(key)) return _mm_text_from_m(value);
  return plain_text(value);
}

// Defaults are looked up key by key, so an entry that holds only some of them still gives a
// complete first level.
Json _default_stack_seed(const Json& column_defaults, std::string_view floor_text) {
  return stack_seed(kStackSeed, column_defaults, floor_text);
}

Json _default_round_stack_seed(const Json& round_defaults, std::string_view floor_text) {
  return stack_seed(kRoundStackSeed, round_defaults, floor_text);
}

double _stack_float_from_text(std::string_view text, double fallback) {
  const auto number = parse_number(trimmed_text(text));
  return number ? *number : fallback;
}

long long _stack_int_from_text(std::string_view text, long long fallback) {
  const auto number = parse_number(trimmed_text(text));
  // The limit lies just below the largest long long, about 9.22e18; casting a larger double would
  // be undefined, so the fallback is returned.
  if (!number || std::fabs(*number) > 9.2e18) return fallback;
  // Halves go to the even neighbour: "2.5" gives 2 and "3.5" gives 4.
  return static_cast<long long>(round_half_even(*number, 0));
}

std::optional<ColumnStackSegmentRow> _read_stack_row(const std::vector<std::string>& cells) {
  // Only a fully blank row gives no result. A row with one filled or mistyped cell is still
  // returned, so the review can point out what is wrong with it.
  if (row_is_blank(cells, _stack_columns())) return std::nullopt;
  ColumnStackSegmentRow row;
  row.from_level = cell(cells, 0);
  row.to_level = cell(cells, 1);
  row.height = metres(cell(cells, 2));
  row.width = metres(cell(cells, 3));
  row.depth = metres(cell(cells, 4));
  row.main_bar = whole(cell(cells, 5));
  row.main_dia = dia(cell(cells, 6));
  row.support_tie_dia = dia(cell(cells, 7));
  // Spacings are rounded to whole millimetres although the field is a double: "99.6" becomes
  // 100.0. They are not divided by 1000 as the lengths above are.
  row.support_tie_space = static_cast<double>(whole(cell(cells, 8)));
  row.mid_tie_dia = dia(cell(cells, 9));
  row.mid_tie_space = static_cast<double>(whole(cell(cells, 10)));
  row.hook_dia = dia(cell(cells, 11));
  row.hook_count_x = whole(cell(cells, 12));
  row.hook_count_y = whole(cell(cells, 13));
  row.hook_support_space = static_cast<double>(whole(cell(cells, 14)));
  row.hook_mid_space = static_cast<double>(whole(cell(cells, 15)));
  return row;
}

std::optional<RoundStackSegmentRow> _read_round_stack_row(const std::vector<std::string>& cells) {
  // Blankness is judged with the round column list, since the kind of a cell depends on the key at
  // its position.
  if (row_is_blank(cells, _round_stack_columns())) return std::nullopt;
  RoundStackSegmentRow row;
  row.from_level = cell(cells, 0);
  row.to_level = cell(cells, 1);
  row.height = metres(cell(cells, 2));
  row.diameter = metres(cell(cells, 3));
  row.main_bar = whole(cell(cells, 4));
  row.main_dia = dia(cell(cells, 5));
  row.spiral_dia = dia(cell(cells, 6));
  // The pitch is read like a spacing: whole millimetres, with no conversion to metres.
  row.pitch = static_cast<double>(whole(cell(cells, 7)));
  row.hook_dia = dia(cell(cells, 8));
  row.hook_count_x = whole(cell(cells, 9));
  row.hook_count_y = whole(cell(cells, 10));
  row.hook_support_space = static_cast<double>(whole(cell(cells, 11)));
  row.hook_mid_space = static_cast<double>(whole(cell(cells, 12)));
  return row;
}

}  // namespace kalvoro::column_stack
