/*
 * Builds the concrete, bar schedule and formwork rows from a list of results, together with the
 * texts for sizes, cuts and leftovers that fill them. Metres are turned into whole millimetres
 * before any cutting arithmetic, so pieces and offcuts compare as exact integers. The schedule is
 * made in two passes: first each bar line, stirrup segment and spiral becomes a row, with bars and
 * stirrups also recording what they need and what they leave over; then the offcuts are matched
 * across all rows and the consumer names are written into the last field. Concrete totals add up
 * the unrounded values, and only the displayed fields are rounded.
 */
#include "core/reports/structure_rows.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/constants.h"
#include "core/engine/export_items.h"
#include "core/engine/footing_payload.h"

namespace kalvoro::reports {

namespace {

using export_utils::_iter_stirrup_segments;
using export_utils::_safe_float;
using export_utils::_safe_text;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Scales before rounding: 2.3456 m becomes 2346.
long long whole_mm(double metres) { return checked_count(round_half_even(metres * 1000.0, 0)); }

// Goes through QString so that letters outside ASCII are raised too, which the ascii_lower used
// for comparisons does not attempt.
std::string upper_text(const std::string& text) { return to_utf8(to_qstring(text).toUpper()); }

std::string dia_text(int dia) { return dia == 0 ? "-" : "D" + std::to_string(dia); }

// Length of the last stock piece of a run of T mm in n pieces.
long long last_piece_mm(long long total_mm, long long pieces) {
  // All pieces but the last are full stock bars: 27500 mm in 3 pieces leaves 27500 - 24000 = 3500.
  // The clamp gives 0 when the full pieces already cover the run.
  return std::max(0LL, total_mm - (pieces - 1) * kStockBarMm);
}

}  // namespace

engine::SteelList _collect_steel_items(const CalculationResult& item) { return engine::unique_steel_items(item); }

// Tries the sources in a fixed order and returns at the first that yields a size: stacked column
// text, stirrup sizes, footing data, spiral core. The footing and spiral texts carry no
// custom-profile suffix.
std::string _dimension_text(const CalculationResult& item) {
  std::string type = ascii_lower(item.type);
  std::string suffix;
  if (ascii_lower(trim(item.item_shape)) == "custom" && contains(type, "column")) {
    std::string name = trim(item.custom_profile_name);
    suffix = name.empty() ? " | CUSTOM" : " | CUSTOM: " + name;
  }
  auto entries = _iter_stirrup_segments(item);
  if (!entries.empty() && export_utils::_is_stack_column_item(&item)) {
    return export_utils::_stack_column_dimension_text(item) + suffix;
  }
  if (!entries.empty()) {
    // The set merges segments of equal size, so a beam with several 400 x 600 segments still reads
    // as one size. Segments without a positive width and height are ignored; if none remain, the
    // search goes on below.
    std::set<std::pair<long long, long long>> sizes;
    for (const auto& entry : entries) {
      if (entry.width > 0.0 && entry.height > 0.0) sizes.insert({whole_mm(entry.width), whole_mm(entry.height)});
    }
    if (sizes.size() == 1) {
      return std::to_string(sizes.begin()->first) + " x " + std::to_string(sizes.begin()->second) + suffix;
    }
    if (sizes.size() > 1) return "VAR" + suffix;
  }
  if (contains(type, "footing")) {
    auto read = [&](const KeyDescriptor& key) {
      double value = _safe_float(find_key(item.source_data, key.key), 0.0);
      // NaN and infinity count as 0, which the checks below treat as a missing measure.
      return std::isfinite(value) ? whole_mm(value) : 0LL;
    };
    long long length = read(engine::footing_keys::length);
    long long width = read(engine::footing_keys::width);
    long long thick = read(engine::footing_keys::thick);
    if (length > 0 && width > 0 && thick > 0) {
      return std::to_string(length) + " x " + std::to_string(width) + " x " + std::to_string(thick);
    }
    if (length > 0 && width > 0) return std::to_string(length) + " x " + std::to_string(width);
  }
  if (item.spiral && item.spiral->core_diameter > 0.0) {
    long long core = whole_mm(item.spiral->core_diameter);
    // The escape is Ø in UTF-8. The check on the rounded value keeps a core under half a
    // millimetre from showing as 0.
    if (core > 0) return "\xC3\x98" + std::to_string(core);
  }
  return "-" + suffix;
}

// Takes the net length of the bars, whereas the cutting texts use the full length. The spiral is
// consulted only when no bar line has a net length above 0.
std::string _span_mm_text(const CalculationResult& item) {
  double longest = 0.0;
  for (const auto& line : _collect_steel_items(item)) longest = std::max(longest, line->len_net);
  if (!(longest > 0.0) && item.spiral) longest = item.spiral->total_length;
  long long mm = whole_mm(longest);
  return mm > 0 ? std::to_string(mm) : "-";
}

// 27.5 m in 3 pieces reads "2x12000 + 3500". With one piece the length is shown as it is, even
// above the stock length.
std::string _cut_expr(double length_m, long long pieces) {
  pieces = std::max(1LL, pieces);
  long long total = std::max(0LL, whole_mm(length_m));
  if (pieces == 1) return std::to_string(total);
  std::string last = std::to_string(last_piece_mm(total, pieces));
  if (pieces == 2) return std::to_string(kStockBarMm) + " + " + last;
  return std::to_string(pieces - 1) + "x" + std::to_string(kStockBarMm) + " + " + last;
}

// Only the last piece of a bar leaves an offcut, so there is one per bar: 4 bars of 15 m in 2
// pieces end in 3000 mm each and give "4 x 9000".
std::string _main_leftover(double length_m, long long pieces, long long qty) {
  if (qty <= 0) return "-";
  pieces = std::max(1LL, pieces);
  long long total = std::max(0LL, whole_mm(length_m));
  long long offcut = pieces == 1 ? std::max(0LL, kStockBarMm - total)
                                 : std::max(0LL, kStockBarMm - last_piece_mm(total, pieces));
  return offcut > 0 ? std::to_string(qty) + " x " + std::to_string(offcut) : "-";
}

// Stirrups are cut whole, so a bar yields the rounded-down number. For 20 stirrups of 1700 mm, a
// bar gives 7, (20 + 6) / 7 makes 3 bars, and 12000 - 11900 leaves "3 x 100". A cut longer than
// the stock bar counts as one per bar with no rest.
std::pair<long long, std::string> _stirrup_usage(long long cut_mm, long long count) {
  if (cut_mm <= 0 || count <= 0) return {0, "-"};
  long long per_bar = std::max(1LL, kStockBarMm / cut_mm);
  long long bars = (count + per_bar - 1) / per_bar;
  long long rest = std::max(0LL, kStockBarMm - per_bar * cut_mm);
  if (rest > 0) return {bars, std::to_string(bars) + " x " + std::to_string(rest)};
  return {bars, "-"};
}

std::string _stirrup_size(const CalculationResult& item, const StirrupEntry* entry) {
  double width = 0.0, height = 0.0, cover = 0.0;
  if (entry != nullptr) {
    width = entry->width;
    height = entry->height;
    cover = entry->cover;
  } else if (item.stirrup) {
    width = item.stirrup->width;
    height = item.stirrup->height;
    cover = item.stirrup->cover;
  } else {
    return "-";
  }
  // The cover comes off both sides: 400 x 600 with 40 cover gives 320 x 520. A cover that uses up
  // a side ends at 0 and so in "-".
  long long inner_width = whole_mm(std::max(0.0, width - 2.0 * cover));
  long long inner_height = whole_mm(std::max(0.0, height - 2.0 * cover));
  if (inner_width > 0 && inner_height > 0) return std::to_string(inner_width) + " x " + std::to_string(inner_height);
  return "-";
}

// An all-zero mix makes the material amounts 0 instead of stopping the report.
engine::MixRow mix_or_fallback(const std::string& grade) {
  if (const auto* mix = engine::mix_design(grade)) return *mix;
  if (const auto* mix = engine::mix_design("K225")) return *mix;
  return {};
}

engine::MixRow b0_mix() {
  if (const auto* mix = engine::mix_design("K175")) return *mix;
  return mix_or_fallback("K225");
}

// The procurement rows add screed materials for the items refused here, so a change to this test
// moves materials between the two places and must suit both.
bool _is_screed_b0_item(const CalculationResult& item) {
  if (export_utils::_is_tiebeam_item(item)) return true;
  std::string type = ascii_lower(item.type);
  if (contains(type, "retaining wall") || contains(type, "retwall")) return true;
  return contains(type, "slab") && item.on_ground;
}

// A blank grade is treated as K225. Each row's cement, sand and gravel cover its concrete with
// loss and, where shown, its working floor with loss.
ConcreteRows _build_concrete_rows(const std::vector<CalculationResult>& expanded, const engine::LossFactors& loss) {
  ConcreteRows out;
  double factor = 1.0 + loss.concrete / 100.0;
  double sum_volume = 0.0, sum_with_loss = 0.0, sum_b0 = 0.0;
  long long number = 0;
  for (const auto& item : expanded) {
    std::string grade = _safe_text(item.concrete, "K225");
    auto mix = mix_or_fallback(grade);
    double volume = item.volume;
    double with_loss = volume * factor;
    double cement = with_loss * mix.cement;
    double sand = with_loss * mix.sand;
    double gravel = with_loss * mix.gravel;
    // From here on a B0 of 0 means that none is shown, whether the item has no volume or is of a
    // kind left out.
    double b0 = _is_screed_b0_item(item) && item.b0_volume > 0.0 ? item.b0_volume : 0.0;
    if (b0 > 0.0) {
      auto screed = b0_mix();
      cement += b0 * factor * screed.cement;
      sand += b0 * factor * screed.sand;
      gravel += b0 * factor * screed.gravel;
    }
    // The B0 field shows the net volume, although the materials beside it were worked out with the
    // loss added.
    out.rows.push_back({++number, _safe_text(item.code), _safe_text(item.grid), grade, round_half_even(volume, 3),
                        round_half_even(with_loss, 3), round_half_even(cement, 2), round_half_even(sand, 3),
                        round_half_even(gravel, 3),
                        b0 > 0.0 ? RowValue(round_half_even(b0, 3)) : RowValue(std::string())});
    // Sums take the unrounded values, so the total can differ from the sum of the printed rows:
    // three volumes of 0.0004 each print as 0 but total 0.001.
    sum_volume += volume;
    sum_with_loss += with_loss;
    sum_b0 += b0;
    out.materials.cement += cement;
    out.materials.sand += sand;
    out.materials.split += gravel;
  }
  // Must keep the same ten positions as the rows above, so that the sums stand under their
  // columns.
  out.total = {std::string("TOTAL"),
               std::string(),
               std::string(),
               std::string("-"),
               round_half_even(sum_volume, 3),
               round_half_even(sum_with_loss, 3),
               round_half_even(out.materials.cement, 2),
               round_half_even(out.materials.sand, 3),
               round_half_even(out.materials.split, 3),
               sum_b0 > 0.0 ? RowValue(round_half_even(sum_b0, 3)) : RowValue(std::string())};
  return out;
}

void _assign_offcuts(std::vector<ScheduleRow>& rows) {
  // Each producer takes its best candidate in turn: the own element first, then the
  // longest piece that fits, then element order, then row order. A plain scan of every
  // row per producer is quadratic, so the open demands are kept in ordered sets by
  // diameter (and by diameter and element for the own element), where the best piece
  // that fits an offcut is the first one at or below its length.
  std::vector<const std::string*> names;
  // The names point into the rows' own strings, so rows must not grow, shrink or be reordered
  // while they are in use.
  names.reserve(rows.size());
  for (const auto& row : rows) names.push_back(&row.element);
  std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  names.erase(std::unique(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a == *b; }),
              names.end());
  // A rank is the place of the element among the sorted distinct names: C1, B2, C1 get 1, 0, 1.
  // Comparing ranks then stands in for comparing texts.
  std::vector<size_t> rank(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    auto at = std::lower_bound(names.begin(), names.end(), &rows[i].element,
                               [](const std::string* a, const std::string* b) { return *a < *b; });
    rank[i] = static_cast<size_t>(at - names.begin());
  }

  struct Demand {
    long long cut_mm;
    size_t rank;
    size_t index;
  };
  // Longest first; an own set holds one element only, so its rank never decides there.
  struct Order {
    // The row index as last key keeps demands of equal length and element apart; without it the
    // set would drop all but one of them.
    bool operator()(const Demand& a, const Demand& b) const {
      if (a.cut_mm != b.cut_mm) return a.cut_mm > b.cut_mm;
      if (a.rank != b.rank) return a.rank < b.rank;
      return a.index < b.index;
    }
  };
  using DemandSet = std::set<Demand, Order>;
  std::map<int, DemandSet> by_dia;
  std::map<std::pair<int, size_t>, DemandSet> by_element;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    // Demands in the sets always have pieces outstanding, and the matching loop depends on that to
    // make progress.
    if (row.demand_remaining <= 0 || row.demand_cut_mm <= 0) continue;
    Demand demand{row.demand_cut_mm, rank[i], i};
    by_dia[row.dia].insert(demand);
    by_element[{row.dia, rank[i]}].insert(demand);
  }
  // The first demand of `set` whose piece fits in `length`, other than the producer's own row.
  auto first_fitting = [](DemandSet& set, long long length, size_t producer) {
    // The order is descending, so the lower bound is the first piece not longer than the offcut,
    // and the zero rank and index place the probe ahead of ties. With demands of 5000, 3000 and
    // 1000, an offcut of 4000 finds 3000.
    auto it = set.lower_bound(Demand{length, 0, 0});
    // A row has at most one demand in a set, so stepping once is enough to pass the producer's
    // own.
    if (it != set.end() && it->index == producer) ++it;
    return it;
  };

  // Producers are served in row order, so an earlier row has first pick and row order affects the
  // result.
  for (size_t p = 0; p < rows.size(); ++p) {
    auto& producer = rows[p];
    if (producer.offcut_remaining <= 0 || producer.offcut_len_mm <= 0 || producer.dia <= 0) continue;
    auto dia_set = by_dia.find(producer.dia);
    if (dia_set == by_dia.end()) continue;
    auto own_set = by_element.find({producer.dia, rank[p]});
    while (producer.offcut_remaining > 0) {
      std::optional<DemandSet::iterator> best;
      if (own_set != by_element.end()) {
        auto it = first_fitting(own_set->second, producer.offcut_len_mm, p);
        if (it != own_set->second.end()) best = it;
      }
      if (!best) {
        auto it = first_fitting(dia_set->second, producer.offcut_len_mm, p);
        if (it == dia_set->second.end()) break;
        best = it;
      }
      // Copied out because the erase below invalidates the iterator, while the demand is still
      // needed for the second set.
      const Demand demand = **best;
      // The ordering does not depend on the remaining demand, so the best candidate stays
      // best until it is served in full or the offcuts run out: serve that many at once.
      auto& served = rows[demand.index];
      // With 6 offcuts and fitting demands for 4 and then 5 pieces, the first turn hands over 4
      // and the next 2, leaving 3 pieces wanted. One offcut serves one piece; what remains of it
      // is not offered again.
      long long pieces = std::min(served.demand_remaining, producer.offcut_remaining);
      served.demand_remaining -= pieces;
      producer.offcut_remaining -= pieces;
      if (!served.element.empty() && served.element != "-") producer.consumers.insert(served.element);
      if (served.demand_remaining <= 0) {
        // A served demand has to leave both sets. Left in either, it would be found again with
        // nothing to hand over, and the loop would not end.
        dia_set->second.erase(demand);
        by_element[{served.dia, demand.rank}].erase(demand);
      }
    }
  }
}

// Gives each result its bar lines, then its stirrup segments, then its spiral. Offcuts are matched
// once all rows exist, so a row can supply one above it as well as one below.
std::vector<ScheduleRow> _build_schedule_rows(const std::vector<CalculationResult>& expanded) {
  std::vector<ScheduleRow> rows;
  long long number = 0;
  for (const auto& item : expanded) {
    ++number;
    std::string element = _safe_text(item.code);
    std::string grid = _safe_text(item.grid);
    std::string dimension = _dimension_text(item);
    std::string span = _span_mm_text(item);
    size_t first = rows.size();
    auto head = [&](ReportRow tail) {
      ReportRow fields;
      // The first row of a result is recognised by nothing having been pushed since first was
      // taken, so each row must be pushed before head is called for the next.
      if (rows.size() == first) {
        fields = {number, element, grid, dimension, span};
      } else {
        fields = {std::string(), std::string(), std::string(), std::string(), std::string()};
      }
      fields.insert(fields.end(), tail.begin(), tail.end());
      ScheduleRow row;
      row.fields = std::move(fields);
      row.element = element;
      return row;
    };

    for (const auto& line : _collect_steel_items(item)) {
      long long qty = line->qty;
      // A bar count of 0 is read as a bar in one piece.
      long long pieces = line->num_bars == 0 ? 1 : line->num_bars;
      double length = line->len;
      std::string sub = trim(line->type).empty() ? std::string("MAIN REBAR") : upper_text(line->type);
      auto row = head({sub, dia_text(line->dia), round_half_even(qty * length * engine::steel_weight(line->dia), 3),
                       qty * std::max(1LL, pieces), _cut_expr(length, pieces), std::string("-"), std::string(),
                       _main_leftover(length, pieces, qty), std::string("-")});
      long long total = whole_mm(length);
      long long clamped_pieces = std::max(1LL, pieces);
      // A bar in one piece asks for its whole length; a longer one asks only for its last piece,
      // as the others are full stock bars. For 15 m in 2 pieces the demand is 3000 and the offcut
      // 9000.
      if (clamped_pieces == 1) {
        row.demand_cut_mm = total;
        row.offcut_len_mm = std::max(0LL, kStockBarMm - total);
      } else {
        row.demand_cut_mm = last_piece_mm(total, clamped_pieces);
        row.offcut_len_mm = std::max(0LL, kStockBarMm - row.demand_cut_mm);
      }
      row.dia = line->dia;
      row.demand_remaining = std::max(0LL, qty);
      row.offcut_remaining = row.offcut_len_mm > 0 ? std::max(0LL, qty) : 0;
      rows.push_back(std::move(row));
    }

    for (const auto& entry : _iter_stirrup_segments(item)) {
      long long count = entry.count;
      long long cut = whole_mm(entry.length);
      auto [bars, rest] = _stirrup_usage(cut, count);
      std::string sub = trim(entry.type).empty() ? std::string("STIRRUP") : entry.type;
      auto row = head({sub, dia_text(entry.dia),
                       round_half_even(count * entry.length * engine::steel_weight(entry.dia), 3), bars, cut,
                       _stirrup_size(item, &entry), count, rest, std::string("-")});
      // Guards the division. With a cut of 0 the offcut length below becomes 12000, but bars is 0,
      // so no offcut is offered.
      long long per_bar = cut == 0 ? 0 : std::max(1LL, kStockBarMm / cut);
      row.dia = entry.dia;
      row.demand_cut_mm = cut;
      // Each stirrup is a separate demand, while offcuts are counted per stock bar.
      row.demand_remaining = std::max(0LL, count);
      row.offcut_len_mm = std::max(0LL, kStockBarMm - per_bar * cut);
      row.offcut_remaining = row.offcut_len_mm > 0 ? bars : 0;
      rows.push_back(std::move(row));
    }

    if (item.spiral) {
      const auto& spiral = *item.spiral;
      long long units = std::max(1, item.qty);
      // The units' lengths are joined before rounding up to stock bars, so one bar may serve two
      // units. Spiral rows leave the bookkeeping fields at 0 and so neither give nor take offcuts.
      double stock_length = spiral.total_length * static_cast<double>(units);
      long long bars = stock_length > 0.0 ? checked_count(std::ceil(stock_length / engine::STANDARD_BAR_LENGTH)) : 0;
      auto row = head({std::string("SPIRAL"), dia_text(spiral.dia), round_half_even(spiral.nett_weight, 3), bars,
                       whole_mm(spiral.total_length), "PITCH " + std::to_string(whole_mm(spiral.pitch)) + " mm",
                       static_cast<long long>(spiral.turns) * units, std::string("-"), std::string("-")});
      rows.push_back(std::move(row));
    }

    // A result without any reinforcement still gets one row, which keeps its number and element in
    // the schedule.
    if (rows.size() == first) {
      rows.push_back(head({std::string("-"), std::string("-"), 0LL, 0LL, std::string("-"), std::string("-"), 0LL,
                           std::string("-"), std::string("-")}));
    }
  }

  _assign_offcuts(rows);
  for (auto& row : rows) {
    std::vector<std::string> names(row.consumers.begin(), row.consumers.end());
    // Field 13 is the last of the 14: five from head and nine from the tail. It names the elements
    // that use this row's offcuts, in sorted order and without repeats, because consumers is a
    // set.
    row.fields[13] = names.empty() ? std::string("-") : join(names, ", ");
  }
  return rows;
}

std::vector<ReportRow> _build_steel_rows(const std::vector<CalculationResult>& expanded) {
  std::vector<ReportRow> out;
  for (auto& row : _build_schedule_rows(expanded)) out.push_back(std::move(row.fields));
  return out;
}

// Wall and heel areas share one row and one loss percentage: 20 m2 and 5 m2 at 10 % give 25 net
// and 27.5 with loss.
std::vector<ReportRow> _build_formwork_rows(const std::vector<CalculationResult>& expanded,
                                            const engine::LossFactors& loss) {
  std::vector<ReportRow> out;
  double factor = 1.0 + loss.formwork / 100.0;
  long long number = 0;
  for (const auto& item : expanded) {
    double nett = item.formwork + item.formwork_heel;
    std::string wall_type = _safe_text(item.formwork_type, "plywood");
    // A heel without a type takes the wall's. Both are named only when there is a heel area and
    // the types differ beyond letter case.
    std::string heel_type = _safe_text(item.heel_formwork_type, wall_type);
    std::string kind = item.formwork_heel > 0.0 && ascii_lower(wall_type) != ascii_lower(heel_type)
                           ? "Wall:" + wall_type + " | Heel:" + heel_type
                           : wall_type;
    out.push_back({++number, _safe_text(item.code), export_utils::_display_item_type(item), round_half_even(nett, 2),
                   round_half_even(nett * factor, 2), kind});
  }
  return out;
}

}  // namespace kalvoro::reports
