/*
 * Works out concrete volume, formwork, main bars and spiral steel for round columns.
 * Calculator::calculate_round_column reads the payload, turns its segments into rows and takes the
 * stack path as soon as there is one row, else the single-level path. Both paths read header,
 * embedment and cover in the same way, but a stack takes its dimensions and bars from the rows and
 * sums them level by level. The two helpers with a leading underscore start from raw JSON, and the
 * stack helper has no single-level fallback.
 */
#include "core/engine/round_column_calculation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/calculator.h"
#include "core/engine/column_main_bars.h"
#include "core/engine/column_sources.h"
#include "core/engine/element_header.h"
#include "core/engine/round_column_payload.h"
#include "core/engine/slab_bar_lines.h"

namespace kalvoro::engine {
namespace {

// Hook length in spiral bar diameters for the levels of a stack. The stored roundColSpiralHook is
// read for single-level columns alone: a stored 10 counts as 10 there and as 6 in a stack.
constexpr double kStackSpiralHookFactor = 6.0;
// Both headers take the concrete default from the key table, so a change there reaches single
// columns and stacks alike.
constexpr ElementHeaderKeys kRoundColumnHeader{"roundCol", round_column_keys::concrete.text_default, "CB-XX"};
constexpr ElementHeaderKeys kRoundColumnStackHeader{"roundCol", round_column_keys::concrete.text_default, "CB-STACK",
                                                    QtyReading::tolerant};

// The embedment of a round column, never below 0: its key, else the rectangular column's;
// an empty value counts as 0, and a value that is not a number fails under the name it
// is stored under.
double round_embedment(const RoundColumnPayload& data) {
  const KeyValue& embed = data.embed_depth;
  // A negative depth would shorten the main bars: -0.3 on a 3 m column would give 2.7 m. Keeping
  // 0.0 as the first argument matters too, since std::max then returns 0 for a NaN.
  return std::max(0.0, stored_number_or_fallback(embed.stored_or_null(), embed.stored_name(), 0.0));
}

CalculationResult single_level_round_column(const Calculator& calculator, const RoundColumnPayload& data) {
  const double height = data.height.number();
  const double diameter = data.diameter.number();
  const ElementHeader header = read_element_header(data.header(), kRoundColumnHeader);
  const int qty = header.qty();
  const int main_bar = data.main_bar.count();
  const int main_dia = data.main_dia.count();
  const int spiral_dia = data.spiral_dia.count();
  const double pitch = data.pitch.number();
  const double spiral_hook = data.spiral_hook.number();
  const double embedment = round_embedment(data);
  const double cover = calculator._default_cover(false, "roundcolumn");

  CalculationResult result;
  header.apply_to(result);
  fill_column_result_defaults(result, "Kolom Bulat", cover);
  // With diameter 0.6 m, height 3 m and quantity 2 this gives pi * 0.09 * 3 * 2, about 1.70 m3.
  // The formwork below covers the curved side without the ends: pi * 0.6 * 3 * 2, about 11.31 m2.
  result.volume = std::numbers::pi * std::pow(diameter / 2.0, 2) * height * qty;
  result.formwork = std::numbers::pi * diameter * height * qty;

  // The embedment lengthens the main bars alone; volume, formwork and spiral stop at the column
  // height. A 3 m column with 0.4 m embedment has bars of 3.4 m.
  add_single_level_main_bars(calculator, result, "Tul. Longitudinal", main_dia, main_bar, qty, height + embedment);

  const SpiralGeometry spiral = Calculator::calculate_spiral(height, diameter, spiral_dia, pitch, cover, spiral_hook);
  // The weight covers the whole quantity, while the length and turns reported below are those of
  // one column. With 40 m of spiral and quantity 3, the weight is that of 120 m and total_length
  // stays 40.
  const double weight = spiral.total_length * steel_weight(spiral_dia) * qty;
  SpiralData data_out;
  data_out.dia = spiral_dia;
  data_out.turns = spiral.turns;
  data_out.pitch = spiral.pitch;
  data_out.core_diameter = spiral.core_diameter;
  data_out.perimeter_per_turn = spiral.perimeter_per_turn;
  data_out.total_length = spiral.total_length;
  data_out.hook_length = spiral.hook_length;
  data_out.nett_weight = weight;
  data_out.weight_with_loss = weight;
  data_out.loss_applied = calculator.loss_stirrup_enabled;
  result.spiral = data_out;
  return result;
}

// The keys the calculation reads: a sketched column's payload carries its whole sketch,
// which is left where it stands instead of being copied for every column.
RoundColumnPayload calculation_keys(const Json& data) {
  RoundColumnPayload payload;
  for (KeyValue* value : payload.key_values()) {
    // The segments are of type map too and must be let through by address; without that test a
    // stack would read as empty and be calculated as a single level. The skipped values stay
    // unread, so this payload is fit for calculating but not for writing back.
    if (value->descriptor().type != KeyType::map || value == &payload.segments) value->read(data);
  }
  return payload;
}

// The helpers and calculate_round_column all get their rows here, so they agree on what counts as
// a level.
std::vector<RoundStackSegmentRow> coerce_segments(const RoundColumnPayload& payload) {
  return read_round_stack_segments(payload.segments.stored());
}

// The stack of the levels read from the payload.
CalculationResult round_column_stack(const Calculator& calculator, const RoundColumnPayload& payload,
                                     const std::vector<RoundStackSegmentRow>& segments) {
  const ElementHeader header = read_element_header(payload.header(), kRoundColumnStackHeader);
  const int qty = header.qty();
  const double embedment = round_embedment(payload);
  const double cover = calculator._default_cover(false, "roundcolumn");

  // Must come before the calls to front() and back() below, which are undefined on an empty
  // vector. Header and embedment are read earlier, so an embedment that is not a number is
  // reported ahead of missing levels.
  if (segments.empty()) throw InvalidInputError("Stack kolom bulat tidak memiliki segmen.");

  std::set<std::pair<int, long long>> spirals;
  for (const RoundStackSegmentRow& segment : segments) {
    // Pitches are compared as whole millimetres: 100 and 100.4 count as one spiral, 100 and 100.6
    // do not. Halves go to the even number in the default rounding mode, so 100.5 also matches
    // 100.
    spirals.insert({segment.spiral_dia, static_cast<long long>(std::nearbyint(segment.pitch))});
  }
  if (spirals.size() > 1) {
    throw InvalidInputError("Fase awal round stack hanya mendukung spiral seragam antar segmen.");
  }

  CalculationResult result;
  // Has to run before the floor is set, so that the span stays in the result. Levels A to B and B
  // to C give the floor A-C, which relies on the rows being in stack order.
  header.apply_to(result);
  // A stack spans its levels: the stored floor does not apply.
  result.floor = segments.front().from_level + "-" + segments.back().to_level;
  fill_column_result_defaults(result, "Kolom Bulat", cover);

  SpiralData spiral;
  std::set<double> core_diameters;
  std::set<double> perimeters;
  std::vector<MainBarLevel> levels;
  for (const RoundStackSegmentRow& segment : segments) {
    result.volume += std::numbers::pi * std::pow(segment.diameter / 2.0, 2) * segment.height * qty;
    result.formwork += std::numbers::pi * segment.diameter * segment.height * qty;
    // Each level gets its own spiral with its own hooks, worked out from its unrounded pitch, and
    // the lengths are then added up for one column.
    const SpiralGeometry level = Calculator::calculate_spiral(segment.height, segment.diameter, segment.spiral_dia,
                                                              segment.pitch, cover, kStackSpiralHookFactor);
    spiral.total_length += level.total_length;
    spiral.turns += level.turns;
    spiral.hook_length += level.hook_length;
    spiral.nett_weight += level.total_length * steel_weight(segment.spiral_dia) * qty;
    // Rounding to six decimals keeps tiny floating-point differences from making equal levels look
    // different in the sets.
    core_diameters.insert(round_half_even(level.core_diameter, 6));
    perimeters.insert(round_half_even(level.perimeter_per_turn, 6));
    // The height goes in without the embedment, which is handed to the main bar calculation
    // separately after the loop.
    levels.push_back({segment.from_level, segment.to_level, segment.height, segment.main_bar, segment.main_dia});
  }
  spiral.dia = segments.front().spiral_dia;
  // The rows hold the pitch in millimetres and the result takes metres, so 100 becomes 0.1. The
  // first level can speak for the others because of the uniformity check above.
  spiral.pitch = segments.front().pitch / 1000.0;
  // Reported when the levels agree; 0 means they differ, as with a 0.6 m level under a 0.5 m one,
  // and is not a measured size.
  spiral.core_diameter = core_diameters.size() == 1 ? *core_diameters.begin() : 0.0;
  spiral.perimeter_per_turn = perimeters.size() == 1 ? *perimeters.begin() : 0.0;
  spiral.weight_with_loss = spiral.nett_weight;
  spiral.loss_applied = calculator.loss_stirrup_enabled;
  result.spiral = spiral;

  apply_main_bar_runs(result,
                      _calculate_column_main_bar_runs(calculator, levels, qty, embedment, round_main_bar_wording()));
  return result;
}

}  // namespace

std::vector<RoundStackSegmentRow> _coerce_round_column_stack_segments(const Calculator& /*calculator*/,
                                                                      const Json& payload) {
  return coerce_segments(RoundColumnPayload::from_json(payload));
}

CalculationResult _calculate_round_column_stack(const Calculator& calculator, const Json& payload) {
  const RoundColumnPayload data = RoundColumnPayload::from_json(payload);
  return round_column_stack(calculator, data, coerce_segments(data));
}

CalculationResult Calculator::calculate_round_column(const Json& data) const {
  const RoundColumnPayload payload = calculation_keys(data);
  // Computed from the rows as read: written back into the payload, they would read back
  // as the same rows.
  const std::vector<RoundStackSegmentRow> segments = coerce_segments(payload);
  // One row is enough for the stack path. The single-level height, diameter and bars stored beside
  // the rows then have no effect, while the header values and the embedment still come from the
  // payload.
  if (!segments.empty()) return round_column_stack(*this, payload, segments);
  return single_level_round_column(*this, payload);
}

}  // namespace kalvoro::engine
