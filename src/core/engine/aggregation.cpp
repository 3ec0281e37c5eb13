/*
 * Sums the results of all elements into project totals for concrete, formwork and steel, each both
 * net and with its loss factor. Every item first adds its volumes, its formwork split into plywood
 * and batako, and its steel by diameter. Only after the last item are bars, sheets, timber and
 * blocks rounded up to whole pieces, so fractions from separate items share a piece instead of
 * each being rounded.
 */
#include "core/engine/aggregation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/constants.h"

namespace kalvoro::engine {

namespace {

// Timber pieces per m² of plywood formwork.
constexpr double kTimberPerSquareMetre = 1.4;

long long round_up(double value) {
  // NaN counts as nothing, while an infinite or too large value makes checked_count throw.
  if (std::isnan(value)) return 0;
  return checked_count(std::ceil(value));
}

// The subscript creates the diameter's entry on first use, and `dia` is then written into it. Loss
// scales length and weight but not the piece count: 100 of length at a `ks` of 1.05 adds 105 with
// loss, and `pieces` stays as given.
void add_to_dia(AggregatedTotals& totals, int dia, long long pieces, double length, double ks) {
  SteelDiaTotals& entry = totals.steel_by_dia[dia];
  entry.dia = dia;
  const double mass = length * steel_weight(dia);
  entry.total_qty += pieces;
  entry.total_length += length;
  entry.total_length_with_loss += length * ks;
  entry.total_weight += mass;
  entry.total_weight_with_loss += mass * ks;
}

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// An empty kind reads as plywood; others are lower-cased so that the comparisons with "batako"
// ignore case.
std::string kind_or_plywood(const std::string& kind) {
  return kind.empty() ? std::string("plywood") : ascii_lower(kind);
}

void add_formwork(const CalculationResult& item, double kf, AggregatedTotals& totals) {
  const double main_nett = item.formwork;
  const double main_loss = main_nett * kf;
  const double heel_nett = item.formwork_heel;
  const double heel_loss = heel_nett * kf;
  totals.formwork_nett += main_nett;
  totals.formwork_nett += heel_nett;
  totals.formwork_with_loss += main_loss;
  totals.formwork_with_loss += heel_loss;

  // Concrete blocks are only laid against soil: footings and tie beams for the whole
  // element, retaining walls for their heel. Every other element counts as plywood
  // whatever its form type says.
  const std::string type = ascii_lower(item.type);
  // The type is matched by substring, so a longer name that contains one of these words counts
  // too.
  const bool blocks_for_element = contains(type, "footing") || contains(type, "tie beam") ||
                                  contains(type, "tiebeam") || contains(type, "sloof");
  const bool blocks_for_heel = contains(type, "retaining wall");
  const std::string main_kind = kind_or_plywood(item.formwork_type);
  // A heel without a form type of its own takes the element's.
  const std::string heel_kind =
      kind_or_plywood(item.heel_formwork_type.empty() ? item.formwork_type : item.heel_formwork_type);

  FormworkByType& by_type = totals.formwork_by_type;
  if (main_kind == "batako" && blocks_for_element) {
    by_type.batako_nett += main_nett;
    by_type.batako_with_loss += main_loss;
  } else {
    by_type.plywood_nett += main_nett;
    by_type.plywood_with_loss += main_loss;
  }
  // The heel is sorted apart from the main area: for a retaining wall set to batako, the main area
  // goes to plywood and the heel to batako.
  if (heel_kind == "batako" && (blocks_for_heel || blocks_for_element)) {
    by_type.batako_nett += heel_nett;
    by_type.batako_with_loss += heel_loss;
  } else {
    by_type.plywood_nett += heel_nett;
    by_type.plywood_with_loss += heel_loss;
  }
}

void add_steel(const CalculationResult& item, double ks, AggregatedTotals& totals, TakenBars& taken) {
  // Layer lines also stand in `steel`: each record counts once.
  for_each_bar_once({&item.steel, &item.heel_steel, &item.steel_layer2, &item.heel_layer2}, taken,
                    [&](const SteelItemPtr& bar) {
                      // A `num_bars` below 1 counts as one piece per bar. It multiplies the pieces
                      // but not the length: `qty` 10, `len` 18 and `num_bars` 2 add 20 pieces and
                      // a length of 180.
                      const long long stock_bars = bar->num_bars > 0 ? bar->num_bars : 1;
                      add_to_dia(totals, bar->dia, static_cast<long long>(bar->qty) * stock_bars,
                                 bar->qty * bar->len, ks);
                    });
  // The stirrup lines of _iter_stirrup_segment_entries, read where they stand.
  const auto add_stirrup = [&](int dia, int count, double length) {
    // Lines without a diameter, count or length are dropped here, so they create no empty entry in
    // the totals.
    if (dia <= 0 || count <= 0 || length <= 0.0) return;
    add_to_dia(totals, dia, count, count * length, ks);
  };
  for_each_stirrup_line(
      item, [&](const StirrupEntry& line) { add_stirrup(line.dia, line.count, line.length); },
      [&](const char*, const StirrupZone& zone) { add_stirrup(zone.dia, zone.count, zone.length); });
  if (item.spiral) {
    // A quantity of 0 still counts as one column, so its spiral isn't lost from the totals.
    const int columns = item.qty == 0 ? 1 : item.qty;
    add_to_dia(totals, item.spiral->dia, columns, item.spiral->total_length * columns, ks);
  }
}

}  // namespace

FormworkMaterials calculate_formwork_materials(double formwork_area, const ReuseFactors& reuse) {
  // Reuse counts below 1 would mean pieces used less than once; count them as 1.
  const int plywood_uses = std::max(1, reuse.plywood);
  const int wood_uses = std::max(1, reuse.wood);
  FormworkMaterials materials;
  materials.plywood.total = round_up(formwork_area / PANEL_AREA);
  // Reuse divides the sheets already rounded up, and the quotient is rounded up again: 10 sheets
  // used 3 times each means 4 to buy.
  materials.plywood.to_buy = round_up(static_cast<double>(materials.plywood.total) / plywood_uses);
  // An area of 12 needs 16.8 pieces, so 17; at 4 uses each, 4.25 rounds up to 5 to buy.
  materials.wood.total = round_up(formwork_area * kTimberPerSquareMetre);
  materials.wood.to_buy = round_up(static_cast<double>(materials.wood.total) / wood_uses);
  return materials;
}

std::vector<StirrupEntry> _iter_stirrup_segment_entries(const CalculationResult& item) {
  return stirrup_entries(item, [](const char* zone) { return "STIRRUP " + ascii_upper(zone); });
}

AggregatedTotals aggregate_project_data(const std::vector<CalculationResult>& items,
                                        const std::optional<LossFactors>& loss,
                                        const std::optional<ReuseFactors>& reuse) {
  AggregatedTotals totals;
  // Loss and reuse are stored in the totals along with the sums, with the defaults of their types
  // when the caller gives none.
  totals.loss = loss.value_or(LossFactors{});
  totals.reuse = reuse.value_or(ReuseFactors{});
  totals.std_bar_length = STANDARD_BAR_LENGTH;
  // Losses are percentages, so a loss of 5 gives a factor of 1.05.
  const double kc = 1.0 + totals.loss.concrete / 100.0;
  const double ks = 1.0 + totals.loss.steel / 100.0;
  const double kf = 1.0 + totals.loss.formwork / 100.0;

  // Declared outside the loop so that one record of bars already taken is handed on from item to
  // item.
  TakenBars taken;
  for (const CalculationResult& item : items) {
    ++totals.item_count;
    totals.volume_nett += item.volume;
    totals.volume_with_loss += item.volume * kc;
    // B0 is concrete too and takes the concrete loss.
    totals.b0_nett += item.b0_volume;
    totals.b0_with_loss += item.b0_volume * kc;
    add_formwork(item, kf, totals);
    add_steel(item, ks, totals, taken);
  }

  // Stock bars always at the standard length, whatever the results used.
  for (auto& [dia, entry] : totals.steel_by_dia) {
    // Rounded once per diameter on the summed length: three items needing 0.4 of a bar each come
    // to 1.2, so 2 bars, not 3.
    entry.bars_std = round_up(entry.total_length_with_loss / STANDARD_BAR_LENGTH);
  }
  // Block formwork needs neither sheets nor timber.
  const FormworkMaterials materials =
      calculate_formwork_materials(totals.formwork_by_type.plywood_with_loss, totals.reuse);
  totals.plywood = materials.plywood;
  totals.wood = materials.wood;
  // Blocks are counted from the area with loss already in it, so no further loss is added; the
  // mortar stays an unrounded amount.
  totals.batako.pieces = round_up(totals.formwork_by_type.batako_with_loss / BATAKO_FACE);
  totals.batako.mortar = totals.formwork_by_type.batako_with_loss * MORTAR_COEF;
  return totals;
}

}  // namespace kalvoro::engine
