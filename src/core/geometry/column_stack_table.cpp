#include "core/geometry/column_stack_table.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/convert.h"
#include "core/common/form_values.h"
#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro::column_stack {

namespace {

namespace keys = column_stack_keys;

using form_values::_mm_text_from_m;
using form_values::_parse_dia_value;

// Metres at or below this are read as metres when the program hands over a number.
constexpr double kMetreReadingLimit = 20.0;
constexpr double kWholeTolerance = 1e-9;

std::string trimmed_text(std::string_view text) { return to_utf8(to_qstring(text).trimmed()); }

// The value as text: texts as they are, whole numbers without decimals, reals in their
// shortest form; null gives "".
std::string plain_text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  if (value.is_number_float()) return number_text(value.get<double>());
  return to_text(value, value.dump());
}

std::string dia_text(const Json& value) {
  const int dia = _parse_dia_value(value);
  return dia > 0 ? "D" + std::to_string(dia) : std::string();
}

int clamp_int(long long value) {
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string cell(const std::vector<std::string>& cells, std::size_t index) {
  return index < cells.size() ? trimmed_text(cells[index]) : std::string();
}

// Whether a cell counts as holding nothing: empty, or reading as zero by its kind. A text
// that cannot be read holds something, so a row of mistyped cells is never dropped.
bool cell_is_blank(const std::string& text, bool is_dia) {
  if (text.empty()) return true;
  if (is_dia) return _parse_dia_value(Json(text)) == 0;
  const auto number = parse_number(text);
  return number && *number == 0.0;
}

bool row_is_blank(const std::vector<std::string>& cells, const std::vector<StackColumn>& columns) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string text = cell(cells, i);
    const std::string& key = columns[i].key;
    if (key == keys::from_level || key == keys::to_level) {
      if (!text.empty()) return false;
    } else if (!cell_is_blank(text, is_stack_dia_key(key))) {
      return false;
    }
  }
  return true;
}

double metres(const std::string& text) { return _stack_float_from_text(text) / 1000.0; }
int whole(const std::string& text) { return clamp_int(_stack_int_from_text(text)); }
int dia(const std::string& text) { return _parse_dia_value(Json(text)); }

// A defaults value as a whole-number text, the entry's own or the shipped one.
std::string defaults_whole(const Json& defaults, const char* key, long long shipped) {
  const Json* value = find_key(defaults, key);
  const auto number = value ? to_optional_double(*value) : std::nullopt;
  return number ? format_fixed(round_half_even(*number, 0), 0) : std::to_string(shipped);
}

std::string defaults_dia(const Json& defaults, const char* key, int shipped) {
  const Json* value = find_key(defaults, key);
  const int read = value ? _parse_dia_value(*value) : -1;
  return "D" + std::to_string(read > 0 ? read : shipped);
}

std::string defaults_mm(const Json& defaults, const char* key, double shipped) {
  const Json* value = find_key(defaults, key);
  return _mm_text_from_m(value && to_optional_double(*value) ? *value : Json(shipped));
}

std::string seed_floor(std::string_view floor_text) {
  const std::string floor = trimmed_text(floor_text);
  return floor.empty() ? std::string("GF") : floor;
}

}  // namespace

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
  if (column < 0 || column >= static_cast<int>(columns.size())) return {};
  return columns[static_cast<std::size_t>(column)].key;
}

bool is_stack_dia_key(std::string_view key) {
  return key == keys::main_dia || key == keys::support_tie_dia || key == keys::mid_tie_dia || key == keys::hook_dia ||
         key == keys::spiral_dia;
}

bool is_stack_length_key(std::string_view key) {
  return key == keys::height || key == keys::width || key == keys::depth || key == keys::diameter;
}

std::string _normalize_stack_table_cell_text(std::string_view key, const Json& value) {
  if (is_stack_dia_key(key)) return _format_stack_cell_value(key, value);
  if (!is_stack_length_key(key)) return plain_text(value);
  if (value.is_number() && !value.is_boolean()) {
    // A number comes from the program's own records: metres when small.
    const double number = value.get<double>();
    if (!std::isfinite(number)) return plain_text(value);
    if (std::fabs(number) <= kMetreReadingLimit) return _mm_text_from_m(value);
    const double whole_number = std::nearbyint(number);
    if (std::fabs(number - whole_number) <= kWholeTolerance) return format_fixed(whole_number, 0);
    return number_text(number);
  }
  // A text is a cell text already (millimetres): tidied, never scaled.
  const std::string text = trimmed_text(plain_text(value));
  if (text.empty()) return text;
  const auto number = parse_number(text);
  if (!number) return text;
  const double whole_number = std::nearbyint(*number);
  if (std::fabs(*number - whole_number) <= kWholeTolerance) return format_fixed(whole_number, 0);
  return text;
}

std::string _format_stack_cell_value(std::string_view key, const Json& value) {
  if (is_stack_dia_key(key)) return dia_text(value);
  if (is_stack_length_key(key)) return _mm_text_from_m(value);
  return plain_text(value);
}

Json _default_stack_seed(const Json& column_defaults, std::string_view floor_text) {
  const Json& d = column_defaults;
  return Json{{keys::from_level, seed_floor(floor_text)},
              {keys::to_level, "LT1"},
              {keys::height, defaults_mm(d, "colHeight", 3.0)},
              {keys::width, defaults_mm(d, "colWidth", 0.4)},
              {keys::depth, defaults_mm(d, "colDepth", 0.4)},
              {keys::main_bar, defaults_whole(d, "colMainBar", 8)},
              {keys::main_dia, defaults_dia(d, "colMainDia", 16)},
              {keys::support_tie_dia, defaults_dia(d, "colSupportTieDia", 10)},
              {keys::support_tie_space, defaults_whole(d, "colSupportTieSpace", 100)},
              {keys::mid_tie_dia, defaults_dia(d, "colMidTieDia", 10)},
              {keys::mid_tie_space, defaults_whole(d, "colMidTieSpace", 150)},
              {keys::hook_dia, defaults_dia(d, "colHookDia", 10)},
              {keys::hook_count_x, defaults_whole(d, "colHookCountX", 0)},
              {keys::hook_count_y, defaults_whole(d, "colHookCountY", 0)},
              {keys::hook_support_space, defaults_whole(d, "colHookSupportSpace", 100)},
              {keys::hook_mid_space, defaults_whole(d, "colHookMidSpace", 150)}};
}

Json _default_round_stack_seed(const Json& round_defaults, std::string_view floor_text) {
  const Json& d = round_defaults;
  return Json{{keys::from_level, seed_floor(floor_text)},
              {keys::to_level, "LT1"},
              {keys::height, defaults_mm(d, "roundColHeight", 3.0)},
              {keys::diameter, defaults_mm(d, "roundColDiameter", 0.5)},
              {keys::main_bar, defaults_whole(d, "roundColMainBar", 10)},
              {keys::main_dia, defaults_dia(d, "roundColMainDia", 16)},
              {keys::spiral_dia, defaults_dia(d, "roundColSpiralDia", 10)},
              {keys::pitch, defaults_whole(d, "roundColPitch", 150)},
              {keys::hook_dia, defaults_dia(d, "roundColHookDia", 10)},
              {keys::hook_count_x, defaults_whole(d, "roundColHookCountX", 0)},
              {keys::hook_count_y, defaults_whole(d, "roundColHookCountY", 0)},
              {keys::hook_support_space, defaults_whole(d, "roundColHookSupportSpace", 100)},
              {keys::hook_mid_space, defaults_whole(d, "roundColHookMidSpace", 150)}};
}

double _stack_float_from_text(std::string_view text, double fallback) {
  const auto number = parse_number(trimmed_text(text));
  return number ? *number : fallback;
}

long long _stack_int_from_text(std::string_view text, long long fallback) {
  const auto number = parse_number(trimmed_text(text));
  if (!number || std::fabs(*number) > 9.2e18) return fallback;
  return static_cast<long long>(round_half_even(*number, 0));
}

std::optional<ColumnStackSegmentRow> _read_stack_row(const std::vector<std::string>& cells) {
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
  if (row_is_blank(cells, _round_stack_columns())) return std::nullopt;
  RoundStackSegmentRow row;
  row.from_level = cell(cells, 0);
  row.to_level = cell(cells, 1);
  row.height = metres(cell(cells, 2));
  row.diameter = metres(cell(cells, 3));
  row.main_bar = whole(cell(cells, 4));
  row.main_dia = dia(cell(cells, 5));
  row.spiral_dia = dia(cell(cells, 6));
  row.pitch = static_cast<double>(whole(cell(cells, 7)));
  row.hook_dia = dia(cell(cells, 8));
  row.hook_count_x = whole(cell(cells, 9));
  row.hook_count_y = whole(cell(cells, 10));
  row.hook_support_space = static_cast<double>(whole(cell(cells, 11)));
  row.hook_mid_space = static_cast<double>(whole(cell(cells, 12)));
  return row;
}

}  // namespace kalvoro::column_stack
