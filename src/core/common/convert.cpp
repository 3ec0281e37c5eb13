/*
 * Turns loosely typed payload values into doubles, integers, booleans and text. Readers that take
 * an object and a key look the value up with find_key and pass it to the matching single-value
 * converter, so an absent key gives the fallback. Real and integer reading share
 * to_optional_double, whose empty result becomes the fallback.
 */
#include "core/common/convert.h"

#include <cmath>

#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro {

// The pointer refers into obj, so it must not outlive obj or a change to its keys.
const Json* find_key(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// A key holding null counts as present.
bool has_key(const Json& obj, std::string_view key) { return find_key(obj, key) != nullptr; }

std::optional<double> to_optional_double(const Json& value, BooleanReading booleans) {
  if (value.is_boolean()) {
    if (booleans == BooleanReading::unreadable) return std::nullopt;
    return value.get<bool>() ? 1.0 : 0.0;
  }
  if (value.is_number()) {
    double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    return number;
  }
  if (value.is_string()) return parse_number(value.get_ref<const std::string&>());
  return std::nullopt;
}

double _safe_float(const Json& value, double fallback, BooleanReading booleans) {
  return to_optional_double(value, booleans).value_or(fallback);
}

double _safe_float(const Json* value, double fallback, BooleanReading booleans) {
  return value ? _safe_float(*value, fallback, booleans) : fallback;
}

long long to_int(const Json& value, long long fallback) {
  // Integers skip the route through double, which would lose digits beyond 2^53.
  if (value.is_number_integer()) return value.get<long long>();
  auto number = to_optional_double(value);
  // The bound sits just under 2^63 (about 9.223e18), so the cast below cannot overflow; -2.7
  // becomes -2.
  if (!number || std::fabs(*number) > 9.2e18) return fallback;
  return static_cast<long long>(std::trunc(*number));
}

bool to_bool(const Json& value, bool fallback) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0.0;
  // Text is matched by word, not by numeric value: the number 2 is true, while the text "2"
  // matches neither list and gives the fallback.
  if (value.is_string()) {
    std::string text = ascii_lower(trim(value.get_ref<const std::string&>()));
    if (text == "true" || text == "yes" || text == "on" || text == "1") return true;
    if (text == "false" || text == "no" || text == "off" || text == "0" || text.empty()) return false;
  }
  return fallback;
}

std::string to_text(const Json& value, std::string_view fallback) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number_float()) return shortest_real(value.get<double>());
  return std::string(fallback);
}

double value_double(const Json& obj, std::string_view key, double fallback) {
  const Json* value = find_key(obj, key);
  // An absent key arrives here as nullptr, which the pointer overload turns into the fallback.
  return _safe_float(value, fallback);
}

long long value_int(const Json& obj, std::string_view key, long long fallback) {
  const Json* value = find_key(obj, key);
  return value ? to_int(*value, fallback) : fallback;
}

bool value_bool(const Json& obj, std::string_view key, bool fallback) {
  const Json* value = find_key(obj, key);
  return value ? to_bool(*value, fallback) : fallback;
}

std::string value_text(const Json& obj, std::string_view key, std::string_view fallback) {
  const Json* value = find_key(obj, key);
  return value ? to_text(*value, fallback) : std::string(fallback);
}

}  // namespace kalvoro
