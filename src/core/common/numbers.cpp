#include "core/common/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "core/common/errors.h"
#include "core/common/text.h"

namespace kalvoro {

namespace {

// Far fewer decimals than the general conversion's buffer holds, so that both give one text.
constexpr int kWholeTextDecimals = 100;
// Decimals whose power of ten is exact in a double.
constexpr int kGridDecimals = 15;
constexpr double kPowersOfTen[kGridDecimals + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The k of a value that stands on the grid of its decimals: the double nearest to k / 10^d
// (with |k| < 1e15, so that the grid is far coarser than the doubles there). Its fixed text
// at d decimals is then k's digits with the point before the last d, since no other point
// of the grid is as near, and it reads back as the value itself.
bool grid_units(double value, int decimals, double& units) {
  if (decimals < 0) decimals = 0;
  if (decimals > kGridDecimals) return false;
  const double scale = kPowersOfTen[decimals];
  const double scaled = value * scale;
  if (!(std::fabs(scaled) < 1e15)) return false;
  units = std::nearbyint(scaled);
  return units / scale == value;
}

// A whole value that its fixed text at `decimals` writes from its integer alone.
bool is_whole_for_text(double value, int decimals) {
  return decimals <= kWholeTextDecimals && std::fabs(value) < 1e15 && value == std::trunc(value);
}

// The fixed text of a whole value, or of one on the grid of its decimals, written from its
// integer (its sign too, for -0): it skips the general conversion that nearly every label
// and rounding here would otherwise pay.
bool grid_fixed_text(double value, int decimals, std::string& text) {
  if (decimals < 0) decimals = 0;
  double units = 0.0;
  int point = decimals;  // digits after the point taken from the integer
  if (is_whole_for_text(value, decimals)) {
    units = value;
    point = 0;
  } else if (!grid_units(value, decimals, units)) {
    return false;
  }
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof(digits), static_cast<long long>(std::fabs(units))).ptr;
  std::size_t count = static_cast<std::size_t>(end - digits);
  text.clear();
  if (std::signbit(value)) text.push_back('-');
  const std::size_t whole = count > static_cast<std::size_t>(point) ? count - point : 0;
  if (whole == 0) {
    text.push_back('0');
  } else {
    text.append(digits, whole);
  }
  if (decimals > 0) {
    text.push_back('.');
    // The integer's last `point` digits, led by zeros where it has fewer; then the zeros of
    // the decimals a whole value has.
    if (count < static_cast<std::size_t>(point)) text.append(point - count, '0');
    text.append(digits + whole, count - whole);
    text.append(static_cast<std::size_t>(decimals - point), '0');
  }
  return true;
}

std::string fixed_text(double value, int decimals) {
  if (std::string text; grid_fixed_text(value, decimals, text)) return text;
  char buffer[512];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed,
                              decimals < 0 ? 0 : decimals);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

bool is_all_zero_digits(std::string_view text) {
  for (char c : text) {
    if (c != '0' && c != '.' && c != '-') return false;
  }
  return true;
}

}  // namespace

double round_half_even(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  // A whole number, or one on the grid of its decimals, reads back from its fixed text as
  // itself.
  double units = 0.0;
  if (is_whole_for_text(value, decimals) || grid_units(value, decimals, units)) {
    return value == 0.0 ? 0.0 : value;
  }
  std::string text = fixed_text(value, decimals);
  double rounded = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), rounded);
  return rounded == 0.0 ? 0.0 : rounded;
}

std::string format_fixed(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  std::string text = fixed_text(value, decimals);
  if (!text.empty() && text.front() == '-' && is_all_zero_digits(text)) text.erase(0, 1);
  return text;
}

std::string shortest_real(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value == 0.0) return std::signbit(value) ? "-0.0" : "0.0";

  // Shortest round-trip digits in scientific form, then laid out with the usual
  // repr rule: plain decimals for exponents -4..15, scientific otherwise.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
  std::string sci(buffer, result.ptr);
  bool negative = sci.front() == '-';
  if (negative) sci.erase(0, 1);
  auto e_pos = sci.find('e');
  std::string mantissa = sci.substr(0, e_pos);
  int exponent = std::atoi(sci.c_str() + e_pos + 1);
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }

  std::string out;
  if (exponent >= -4 && exponent < 16) {
    if (exponent < 0) {
      out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<int>(digits.size()) <= exponent + 1) {
      out = digits + std::string(static_cast<size_t>(exponent + 1 - static_cast<int>(digits.size())), '0') + ".0";
    } else {
      out = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
            digits.substr(static_cast<size_t>(exponent + 1));
    }
  } else {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char exp_text[16];
    std::snprintf(exp_text, sizeof(exp_text), "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += exp_text;
  }
  return negative ? "-" + out : out;
}

std::string number_text(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return fixed_text(value, 0) == "-0" ? "0" : fixed_text(value, 0);
  }
  return shortest_real(value);
}

long long checked_count(double whole) {
  if (!std::isfinite(whole) || std::fabs(whole) > kLargestExactCount) {
    throw InvalidInputError("Jumlah terlalu besar untuk dihitung: " + shortest_real(whole));
  }
  return static_cast<long long>(whole);
}

double checked_size_m(double metres, std::string_view what) {
  if (!std::isfinite(metres) || std::fabs(metres) > kLargestPhysicalSizeM) {
    throw InvalidInputError(std::string(what) + " terlalu besar: " + shortest_real(metres) + " m (paling besar " +
                            number_text(kLargestPhysicalSizeM) + " m).");
  }
  return metres;
}

std::optional<double> parse_number(std::string_view text) {
  std::string_view trimmed = trim_view(text);
  if (trimmed.empty()) return std::nullopt;
  // One sign at most: from_chars takes a minus itself, so a plus is dropped only before a digit or point.
  if (trimmed.front() == '+') {
    trimmed.remove_prefix(1);
    if (trimmed.empty() || trimmed.front() == '-' || trimmed.front() == '+') return std::nullopt;
  }
  double value = 0.0;
  auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (result.ec != std::errc() || result.ptr != trimmed.data() + trimmed.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace kalvoro
