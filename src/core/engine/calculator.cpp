/*
 * Reads numbers, counts, texts and flags out of element payloads and supplies the shared
 * arithmetic for covers, laps, splices, bar counts and cut lengths. The payload_ readers look a
 * key up and hand the pointer to their stored_ counterparts, where nullptr stands for an absent
 * key. Input that cannot be computed raises InvalidInputError with a message for the user. The
 * setters store covers in metres and a lap factor, which the cover and lap methods read later; the
 * splice, count and piece length functions are static and depend on their arguments alone. Bar
 * diameters arrive in millimetres and are divided by 1000 to give metres.
 */
#include "core/engine/calculator.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <numbers>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro::engine {

namespace {

// Being noreturn lets the readers below end in this call without a return statement.
[[noreturn]] void throw_not_a_number(std::string_view key, const Json& value) {
  throw InvalidInputError("Nilai " + std::string(key) + " bukan angka: " + value.dump());
}

int whole_count(double value, std::string_view key, const Json& stored) {
  double truncated = std::trunc(value);
  // The range is checked before the cast because converting an out-of-range double to int is
  // undefined; NaN needs the isfinite test, as it passes both comparisons.
  if (!std::isfinite(truncated) || truncated > INT_MAX || truncated < INT_MIN) {
    throw InvalidInputError("Nilai " + std::string(key) + " di luar batas: " + stored.dump());
  }
  return static_cast<int>(truncated);
}

// A count as an int, clamped to [0, INT_MAX]; non-finite gives 0.
int floor_count(double quotient) {
  if (!std::isfinite(quotient)) return 0;
  // The extra one is the bar at the start of the run: a quotient of 8.2 gives 8 intervals and 9
  // bars, while -0.5 gives 0.
  double pieces = std::floor(quotient) + 1.0;
  if (pieces <= 0.0) return 0;
  if (pieces >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(pieces);
}

// A key without a bend allowance adds no length instead of stopping the calculation.
double bend(std::string_view key) { return bend_allowance(key).value_or(0.0); }

}  // namespace

// ---- Payload readers ---------------------------------------------------------------

double payload_number(const Json& data, std::string_view key, double fallback) {
  return stored_number(find_key(data, key), key, fallback);
}

int payload_count(const Json& data, std::string_view key, int fallback) {
  return stored_count(find_key(data, key), key, fallback);
}

// Only a null pointer gives the fallback. A stored JSON null or a text such as "12" reaches the
// throw, unlike in stored_whole_or.
double stored_number(const Json* value, std::string_view key, double fallback) {
  if (!value) return fallback;
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number()) return value->get<double>();
  throw_not_a_number(key, *value);
}

int stored_count(const Json* value, std::string_view key, int fallback) {
  if (!value) return fallback;
  return whole_count(stored_number(value, key, fallback), key, *value);
}

int payload_whole_or(const Json& data, std::string_view key, int fallback) {
  return stored_whole_or(find_key(data, key), key, fallback);
}

int stored_whole_or(const Json* value, std::string_view key, int fallback) {
  if (!value || value->is_null()) return fallback;
  if (value->is_boolean()) return value->get<bool>() ? 1 : fallback;
  if (value->is_number()) {
    double number = value->get<double>();
    if (number == 0.0) return fallback;
    return whole_count(number, key, *value);
  }
  if (value->is_string()) {
    std::string text = trim(value->get<std::string>());
    if (text.empty()) return fallback;
    std::string_view digits = text;
    // std::from_chars accepts a leading minus but not a plus, so "+12" has to lose its sign first.
    if (digits.front() == '+') digits.remove_prefix(1);
    long long parsed = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // The whole text must be consumed, so "12.5" and "12mm" fall through to the throw. Parsing as
    // long long lets values just outside the int range be detected rather than wrapped.
    if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty() &&
        parsed >= INT_MIN && parsed <= INT_MAX) {
      return parsed == 0 ? fallback : static_cast<int>(parsed);
    }
  }
  throw_not_a_number(key, *value);
}

std::string payload_text(const Json& data, std::string_view key, std::string_view fallback) {
  return stored_text(find_key(data, key), fallback);
}

bool payload_flag(const Json& data, std::string_view key, bool fallback) {
  return stored_flag(find_key(data, key), fallback);
}

std::string stored_text(const Json* value, std::string_view fallback) {
  if (!value || value->is_null()) return std::string(fallback);
  if (value->is_string()) return value->get<std::string>();
  return to_text(*value, fallback);
}

bool stored_flag(const Json* value, bool fallback) {
  if (!value) return fallback;
  return to_bool(*value, fallback);
}

// ---- Settings ------------------------------------------------------------------------

void Calculator::set_splice_overlap_factor(const Json& factor) {
  std::optional<double> value = to_optional_double(factor);
  // A NaN fails the comparison and so also stores 1.3.
  splice_overlap_factor = (value && *value > 0.0) ? *value : 1.3;
}

void Calculator::set_cover_defaults(const Json& cover_above_ground_cm, const Json& cover_buried_cm) {
  // An explicit 0 selects the table row; unreadable input selects the standard covers.
  auto centimetres = [](const Json& value, double unreadable) {
    // Null and blank text are caught before the conversion so that they count as 0, which selects
    // the table row, and not as unreadable input.
    if (value.is_null()) return 0.0;
    if (value.is_string() && trim(value.get<std::string>()).empty()) return 0.0;
    std::optional<double> number = to_optional_double(value);
    return number ? std::max(0.0, *number) : unreadable;
  };
  cover_above_ground_m = centimetres(cover_above_ground_cm, 2.5) / 100.0;
  cover_buried_m = centimetres(cover_buried_cm, 7.0) / 100.0;
}

// ---- Covers and grades ---------------------------------------------------------------

double Calculator::_default_cover(bool is_buried, std::string_view fallback_key) const {
  // The configured cover wins over the table whatever the key; the table row is consulted only
  // when the setting is 0, and the literal only when the key has no row.
  if (is_buried) {
    if (cover_buried_m > 0.0) return cover_buried_m;
    return concrete_cover(fallback_key).value_or(0.07);
  }
  if (cover_above_ground_m > 0.0) return cover_above_ground_m;
  return concrete_cover(fallback_key).value_or(0.025);
}

std::string Calculator::_format_cover_label(double cover_m) {
  double centimetres = round_half_even(std::max(0.0, cover_m) * 100.0, 1);
  double whole = std::nearbyint(centimetres);
  // Whole centimetres lose their decimal: 0.04 m becomes "4cm" and 0.025 m becomes "2.5cm".
  if (std::fabs(centimetres - whole) <= 1e-9) return format_fixed(whole, 0) + "cm";
  return format_fixed(centimetres, 1) + "cm";
}

std::string Calculator::safe_concrete_key(std::string_view key) {
  // The engine:: qualifier is required; without it the name would resolve to this member and
  // recurse.
  return engine::safe_concrete_key(key);
}

// ---- Development and lap lengths -----------------------------------------------------

double Calculator::effective_splice_factor() const {
  // The factor is a public field, so a 0 can be assigned without passing through the setter's
  // check.
  return splice_overlap_factor == 0.0 ? 1.3 : splice_overlap_factor;
}

double Calculator::get_lapping_length(double dia, double fc, double fy, double lambda_val,
                                      bool is_top_bar) const {
  // Written as a negated comparison so that NaN is rejected along with zero and negative values.
  if (!(fc > 0.0)) throw InvalidInputError("Mutu beton (f'c) harus lebih dari 0");
  if (!(lambda_val > 0.0)) throw InvalidInputError("Faktor lambda harus lebih dari 0");
  double db = dia / 1000.0;
  // For a 16 mm bar with fc 25, fy 390 and lambda 1 this is 390 × 0.016 / (1.1 × 5), about 1.135
  // m.
  double ld = fy * db / (1.1 * lambda_val * std::sqrt(fc));
  // The top bar increase comes before the minimum is applied, so the floor itself is not enlarged.
  // That floor is 0.3 m up to 25 mm bars and 12 diameters above.
  if (is_top_bar) ld *= 1.3;
  return std::max(std::max(0.3, 12.0 * db), ld);
}

double Calculator::get_overlap_length(double dia, double fc, double fy, double lambda_val,
                                      std::string_view /*splice_class*/, bool is_top_bar) const {
  // The factor multiplies the result after its minimum, so with 1.3 the shortest lap is 0.39 m.
  return get_lapping_length(dia, fc, fy, lambda_val, is_top_bar) * effective_splice_factor();
}

double Calculator::get_ld_40d(double dia) { return 40.0 * dia / 1000.0; }

double Calculator::get_main_bar_overlap_length(double dia) const {
  // Depends on the diameter and factor alone, not on the concrete or steel grade: 16 mm with 1.3
  // gives 0.832 m.
  return effective_splice_factor() * 40.0 * dia / 1000.0;
}

// ---- Splices and counts --------------------------------------------------------------

SpliceInfo Calculator::get_splice_info(double run_len, double bar_len_std, double overlap_per_splice) {
  SpliceInfo info;
  // A run exactly as long as the stock bar needs no splice and keeps the defaults of one bar and
  // no lap.
  info.needs_splicing = run_len > bar_len_std;
  if (!info.needs_splicing) return info;
  if (!(bar_len_std > 0.0)) throw InvalidInputError("Panjang besi standar harus lebih dari 0");
  double bars = std::ceil(run_len / bar_len_std);
  // The cap lies below INT_MAX, which keeps the cast to int defined.
  if (!std::isfinite(bars) || bars > 1e9) {
    throw InvalidInputError("Panjang batang terlalu besar untuk dihitung sambungannya");
  }
  info.num_bars = static_cast<int>(bars);
  // Joints are one fewer than bars: a 30 m run in 12 m bars takes 3 bars and 2 laps.
  info.lap = (info.num_bars - 1) * overlap_per_splice;
  return info;
}

int Calculator::calculate_bar_qty(double length, double spacing, double /*cover*/) {
  if (!std::isfinite(length) || !std::isfinite(spacing) || spacing <= 0.0) return 0;
  // A zero length with a valid spacing still counts one bar.
  return floor_count(length / spacing);
}

int Calculator::calculate_stirrup_count(double element_length, double spacing, double /*cover*/) {
  return calculate_bar_qty(element_length, spacing);
}

// ---- Lengths of one piece ------------------------------------------------------------

StirrupLength Calculator::calculate_stirrup_length(double width, double height, double cover,
                                                   double dia) {
  StirrupLength result;
  // Each side is floored separately so that a cover too large for one side cannot shorten the
  // other. A 0.3 × 0.5 m section with 0.025 m cover gives 2 × (0.25 + 0.45) = 1.4 m.
  result.netto_perimeter =
      2.0 * (std::max(0.0, width - 2.0 * cover) + std::max(0.0, height - 2.0 * cover));
  // The allowances are multiples of the bar diameter, taken for four corners and two hook ends.
  result.bend_allowance =
      (4.0 * bend("stirrupCorner") + 2.0 * bend("stirrupHook")) * dia / 1000.0;
  result.total_length = result.netto_perimeter + result.bend_allowance;
  return result;
}

ColumnHookLength Calculator::calculate_column_hook_length(double span_dim, double cover, double dia) {
  ColumnHookLength result;
  // One straight leg between the covers, with a hook at both ends added below; a 0.4 m side with
  // 0.04 m cover leaves 0.32 m.
  result.effective_span = std::max(0.0, span_dim - 2.0 * cover);
  result.hook_allowance = 2.0 * bend("stirrupHook") * dia / 1000.0;
  result.total_length = result.effective_span + result.hook_allowance;
  return result;
}

SpiralGeometry Calculator::calculate_spiral(double column_height, double column_dia, int spiral_dia,
                                            double pitch, double cover, double hook_d) {
  if (!(pitch > 0.0)) throw InvalidInputError("Jarak spiral (pitch) harus lebih dari 0");
  SpiralGeometry result;
  result.dia = spiral_dia;
  // Measured to the centreline of the spiral bar, hence one full bar diameter off besides both
  // covers: 0.5 m with 0.04 m cover and a 10 mm bar gives 0.41 m.
  result.core_diameter = column_dia - 2.0 * cover - spiral_dia / 1000.0;
  result.perimeter_per_turn = std::numbers::pi * result.core_diameter;
  result.pitch = pitch / 1000.0;
  // A partial turn is rounded up and one more is added: 3.1 m at a 150 mm pitch is 20.67, so 21 +
  // 1 = 22 turns.
  double turns = std::ceil(column_height / result.pitch) + 1.0;
  if (!std::isfinite(turns) || turns > 1e9) {
    throw InvalidInputError("Jumlah lilitan spiral terlalu besar");
  }
  result.turns = static_cast<int>(turns);
  // hook_d is a hook length in bar diameters, counted for two ends; the default 6 with a 10 mm bar
  // adds 0.12 m.
  result.hook_length = 2.0 * hook_d * spiral_dia / 1000.0;
  result.total_length = result.perimeter_per_turn * result.turns + result.hook_length;
  result.column_height = column_height;
  return result;
}

}  // namespace kalvoro::engine
