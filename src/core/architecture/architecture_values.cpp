/*
 * Turns loosely typed JSON payload values into texts, numbers, ratios and switches, with a
 * fallback for values of the wrong kind. A value fetched with _payload_value can go straight into
 * a converter, because a missing key arrives there as null. Whole-number texts pass through
 * parse_whole_number, while the percent and ratio readers build on the common _safe_float. The
 * calls share no state except one constant null value.
 */
#include "core/architecture/architecture_values.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro::architecture {

namespace {

// A static constant gives _payload_value something to refer to for a missing key; a local null
// would be gone once the call returned.
const Json& null_value() {
  static const Json value;
  return value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text a value reads as: texts as themselves, numbers in their usual form, containers
// as JSON; nothing reads as empty.
std::string plain_text(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_array() || value.is_object()) return value.dump();
  return to_text(value);
}

// Only the JSON number 0 counts as zero here. The text "0" is a non-empty string, so _safe_text
// keeps it as "0".
bool is_empty_or_zero(const Json& value) {
  if (value.is_null()) return true;
  if (value.is_boolean()) return !value.get<bool>();
  if (value.is_number()) return value.get<double>() == 0.0;
  if (value.is_string()) return value.get_ref<const std::string&>().empty();
  return value.empty();
}

std::optional<long long> parse_whole_number(std::string_view text) {
  text = trim_view(text);
  bool negative = false;
  // The sign is taken off by hand because std::from_chars accepts no plus, and no minus for an
  // unsigned type. Only digits may follow, so "+-5" and "2.5" are refused.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit)) return std::nullopt;
  unsigned long long magnitude = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (result.ec != std::errc()) return std::nullopt;
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  // The negative range reaches one further than the positive: "-9223372036854775808" passes, the
  // same digits without the minus do not.
  if (magnitude > kMax + (negative ? 1ULL : 0ULL)) return std::nullopt;
  // The lowest long long is returned directly, since its magnitude does not fit the type and could
  // not be cast first and negated afterwards.
  if (negative) return magnitude == kMax + 1ULL ? std::numeric_limits<long long>::min()
                                                : -static_cast<long long>(magnitude);
  return static_cast<long long>(magnitude);
}

}  // namespace

const Json& _payload_value(const Json& payload, std::string_view key) {
  const Json* value = find_key(payload, key);
  return value ? *value : null_value();
}

std::string _safe_text(const Json& value, std::string_view default_value) {
  if (is_empty_or_zero(value)) return std::string(default_value);
  std::string text = trim(plain_text(value));
  return text.empty() ? std::string(default_value) : text;
}

long long _safe_int(const Json& value, long long default_value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  // Tested before the general integer case, which is also true of unsigned numbers and would let
  // one above the signed range through unchecked.
  if (value.is_number_unsigned()) {
    auto number = value.get<unsigned long long>();
    return number > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
               ? default_value
               : static_cast<long long>(number);
  }
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    double number = std::trunc(value.get<double>());
    // 2^63 is the first real past the range; the lowest long long is itself a real.
    if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0) {
      return default_value;
    }
    return static_cast<long long>(number);
  }
  if (value.is_string()) {
    return parse_whole_number(value.get_ref<const std::string&>()).value_or(default_value);
  }
  return default_value;
}

double _percent_factor(const Json& value, double default_value) {
  return 1.0 + _safe_float(value, default_value) / 100.0;
}

double _parse_numeric_text(const Json& value, double default_value) {
  std::string text = trim(plain_text(value));
  auto first = std::find_if(text.begin(), text.end(), is_digit);
  if (first == text.end()) return default_value;
  auto last = std::find_if_not(first, text.end(), is_digit);
  // The separator joins the run only when a digit follows it: "7, 8" gives 7.0, and "12.5.3" stops
  // at 12.5.
  if (last != text.end() && (*last == '.' || *last == ',') && last + 1 != text.end() &&
      is_digit(*(last + 1))) {
    last = std::find_if_not(last + 1, text.end(), is_digit);
  }
  std::string run(first, last);
  // std::from_chars knows only the point as decimal separator, whatever the locale.
  std::replace(run.begin(), run.end(), ',', '.');
  double number = 0.0;
  auto result = std::from_chars(run.data(), run.data() + run.size(), number);
  if (result.ec != std::errc() || !std::isfinite(number)) return default_value;
  return number;
}

bool _truth_value(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0.0;
  if (value.is_string()) {
    const std::string text = ascii_lower(trim(value.get_ref<const std::string&>()));
    return !(text.empty() || text == "0" || text == "false" || text == "no" || text == "off");
  }
  return !value.empty();
}

double _clamp_ratio(const Json& value, double default_value) {
  // Percentages are not recognised: 50 is clamped to 1.0, not read as 0.5.
  return std::clamp(_safe_float(value, default_value), 0.0, 1.0);
}

std::string _lower_text(std::string_view text) { return unicode_lower(text); }

}  // namespace kalvoro::architecture
