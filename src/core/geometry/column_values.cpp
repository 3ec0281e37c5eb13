/*
 * Reads loosely typed JSON values in column data without throwing on odd kinds: each reader sorts
 * the value by its JSON type, takes the direct route where one exists and leaves the rest to the
 * shared text and number conversions. The pointer forms accept nullptr, so the result of a key
 * lookup can be passed straight in, and the reference forms just forward to them. No state is kept
 * between calls.
 */
#include "core/geometry/column_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/common/convert.h"
#include "core/common/text.h"

namespace kalvoro::column_values {

bool is_empty_value(const Json* value) {
  if (value == nullptr || value->is_null()) return true;
  if (value->is_boolean()) return !value->get<bool>();
  if (value->is_number_integer()) return value->get<long long>() == 0;
  if (value->is_number_unsigned()) return value->get<unsigned long long>() == 0;
  if (value->is_number_float()) return value->get<double>() == 0.0;
  if (value->is_string()) return value->get_ref<const std::string&>().empty();
  if (value->is_array() || value->is_object()) return value->empty();
  return false;
}

// The result points at one of the caller's own values, so it is valid only as long as that value
// lives.
const Json* first_non_empty(std::initializer_list<const Json*> values) {
  for (const Json* value : values) {
    if (!is_empty_value(value)) return value;
  }
  return nullptr;
}

std::string value_as_text(const Json* value) {
  if (value == nullptr || value->is_null()) return "";
  if (value->is_boolean()) return value->get<bool>() ? "True" : "";
  if (value->is_string() || value->is_number()) return to_text(*value);
  return value->dump();
}

// Emptiness is tested twice. The first test catches 0, which would otherwise become the text "0";
// the second catches blank text, which is empty only after trimming.
std::string _safe_level_label(const Json* value, std::string_view fallback) {
  if (is_empty_value(value)) return std::string(fallback);
  std::string text = trim(value_as_text(value));
  return text.empty() ? std::string(fallback) : text;
}

std::string _safe_level_label(const Json& value, std::string_view fallback) {
  return _safe_level_label(&value, fallback);
}

// Integers return directly, because a detour through double would lose digits above 2^53. For
// other values the 9.0e18 limit stays below the largest long long (about 9.22e18), so the cast is
// defined.
std::optional<long long> readable_int(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number_integer()) return value->get<long long>();
  auto number = to_optional_double(*value);
  if (!number || std::fabs(*number) > 9.0e18) return std::nullopt;
  // nearbyint under the default rounding mode rounds halves to the even neighbour.
  return static_cast<long long>(std::nearbyint(*number));
}

long long _safe_int(const Json* value, long long default_value) { return readable_int(value).value_or(default_value); }

long long _safe_int(const Json& value, long long default_value) { return _safe_int(&value, default_value); }

int _parse_dia_value(const Json* value) {
  if (value == nullptr || value->is_null()) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number_integer()) {
    long long whole = value->get<long long>();
    return (whole > 1000000 || whole < -1000000) ? 0 : static_cast<int>(whole);
  }
  if (value->is_string()) {
    std::string digits;
    for (char c : ascii_upper(trim(value->get_ref<const std::string&>()))) {
      if (c != 'D') digits.push_back(c);
    }
    // At most seven digits, so the number always fits an int. Other texts go on to the real-number
    // reader below with the D still in them: "16.5" gives 16 there.
    bool all_digits = !digits.empty() && digits.size() <= 7;
    for (char c : digits) all_digits = all_digits && c >= '0' && c <= '9';
    if (all_digits) {
      int number = 0;
      std::from_chars(digits.data(), digits.data() + digits.size(), number);
      return number;
    }
  }
  auto number = to_optional_double(*value);
  if (!number || std::fabs(*number) > 1.0e6) return 0;
  return static_cast<int>(std::nearbyint(*number));
}

int _parse_dia_value(const Json& value) { return _parse_dia_value(&value); }

Json map_entries(const Json* list) {
  Json result = Json::array();
  if (list == nullptr || !list->is_array()) return result;
  for (const Json& entry : *list) {
    if (entry.is_object()) result.push_back(entry);
  }
  return result;
}

double positive_height_sum(const Json& levels) {
  double sum = 0.0;
  // Negative heights are cut to 0 one by one, not in the total: 3, -1 and 2 give 5, not 4.
  for (const Json& level : levels) sum += std::max(0.0, _safe_float(find_key(level, "height")));
  return sum;
}

}  // namespace kalvoro::column_values
