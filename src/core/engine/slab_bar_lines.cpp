/*
 * Supplies the arithmetic behind a straight bar line: counts, lengths, splices and readable sizes.
 * A caller scales its count, fills a StraightBar and gets back a SteelItem whose cut length
 * includes the splice laps. Once the lines are collected, their largest lap can be read off.
 */
#include "core/engine/slab_bar_lines.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro::engine {

int scaled_count(int count, double qty) {
  const double scaled = std::trunc(static_cast<double>(count) * qty);
  if (!std::isfinite(scaled)) return 0;
  // The clamp must come before the cast, since converting a double outside int range is undefined.
  // For example 3 bars × 2.5 gives 7.5, cut to 7.
  return static_cast<int>(std::clamp(scaled, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

std::string whole_mm_text(double millimetres) { return format_fixed(std::nearbyint(millimetres), 0); }

std::string whole_mm_text_from_m(double metres) { return whole_mm_text(metres * 1000.0); }

double largest_lap(const SteelList& lines) {
  double largest = 0.0;
  for (const SteelItemPtr& line : lines) largest = std::max(largest, line->lap);
  return largest;
}

double number_or_fallback(const Json& data, std::string_view key, double fallback) {
  return stored_number_or_fallback(find_key(data, key), key, fallback);
}

double stored_number_or_fallback(const Json* value, std::string_view key, double fallback) {
  if (value == nullptr || value->is_null()) return fallback;
  if (value->is_string() && trim(value->get_ref<const std::string&>()).empty()) return fallback;
  const double number = stored_number(value, key, fallback);
  // A stored 0 counts as not set, so callers cannot tell it from a missing value.
  return number == 0.0 ? fallback : number;
}

SteelItem straight_bar_item(const StraightBar& bar) {
  const SpliceInfo splice =
      Calculator::get_splice_info(bar.cut_before_laps, bar.bar_length_std, bar.overlap_per_splice);
  SteelItem item;
  item.type = bar.type;
  item.dia = bar.dia;
  item.qty = bar.qty;
  item.len_net = bar.len_net;
  item.lap = splice.lap;
  item.len = bar.cut_before_laps + splice.lap;
  item.hook = 0.0;
  item.overlap_per_splice = bar.overlap_per_splice;
  // A splice joins two bars, so a run of 3 bars has 2 splices.
  item.splice_count = splice.num_bars - 1;
  item.num_bars = splice.num_bars;
  item.needs_splicing = splice.needs_splicing;
  item.is_hook_mode = false;
  item.ld = bar.ld;
  return item;
}

}  // namespace kalvoro::engine
