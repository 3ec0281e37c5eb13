/*
 * Turns calculated items into the display rows of the bank's tables and adds up the masonry
 * totals. Each element type has its own row builder, whose texts must stand in the order of that
 * tab's headers. Masonry rows and totals both go through _visit_masonry_sources, so they cover the
 * same segments or, without any, the wall itself. Rows round each figure for display, while the
 * totals add the unrounded numbers, so a total can differ from the sum of the shown cells.
 */
#include "core/architecture/calc_bank_rows.h"

#include <algorithm>
#include <cmath>

#include "core/architecture/ceiling_payload.h"
#include "core/architecture/masonry_computed_keys.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/opening_payload.h"
#include "core/architecture/paint_payload.h"
#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro::architecture {
namespace ck = masonry_computed_keys;
namespace rk = masonry_row_keys;

namespace {

// A static value, so that value_or_zero can return a reference to it when the key is missing.
const Json& zero_value() {
  static const Json zero = 0;
  return zero;
}

// A key that is missing counts as 0; one that is present keeps its value, empty or not.
const Json& value_or_zero(const Json& data, std::string_view key) {
  const Json* value = find_key(data, key);
  return value ? *value : zero_value();
}

bool is_blank(const Json& value) {
  return value.is_null() || (value.is_string() && trim_view(value.get_ref<const std::string&>()).empty());
}

// A whole-number column: block counts round half to even, the other counts are cut toward
// zero. A stored text that is no number is shown as it stands.
std::string whole_text(const Json& value, bool half_to_even) {
  // With rounding, 2.5 gives "2" and 3.5 gives "4"; with cutting, 2.9 gives "2", because trunc
  // leaves format_fixed nothing to round.
  if (std::optional<double> number = to_optional_double(value)) {
    return format_fixed(half_to_even ? *number : std::trunc(*number), 0);
  }
  // A blank count shows "0", unlike _fmt, which shows "-" for a blank decimal.
  return is_blank(value) ? "0" : _safe_text(value);
}

// A missing key shows as zero, such as "0.00", but a key present with null or an empty text shows
// "-".
std::string dp(const Json& data, std::string_view key, int decimals) {
  return _fmt(value_or_zero(data, key), decimals);
}

// Used for the totals: a value that shows as "-" or as a word in the table adds 0 here.
double number(const Json& data, std::string_view key) { return _safe_float(_payload_value(data, key), 0.0); }

// The quantities of a masonry row, in column order.
struct MasonryColumns {
  MasonryQuantityKey adhesive, sand, cement, blocks, split;
};
// Each pair is the segment key, then the item key, and the pairs follow the field order of the
// struct. All are string views, so a swapped pair would still compile and look up the wrong key.
constexpr MasonryColumns kMasonryColumns{{rk::adhesive_bags, ck::adhesive_bags},
                                         {rk::practical_sand_m3, ck::practical_sand_m3},
                                         {rk::practical_cement_bags, ck::practical_cement_bags},
                                         {rk::block_count, ck::block_count},
                                         {rk::practical_split_m3, ck::practical_split_m3}};

// Builds the nine texts of the masonry tab. The caller passes mark, floor and area because their
// origin differs between a wall and a segment; the quantities are read from source, and segment
// must say which kind it is, or the wrong key family is used.
CalcBankRow masonry_row(std::string mark, std::string floor, std::string area, const Json& source, bool segment) {
  auto key = [segment](const MasonryQuantityKey& quantity) { return segment ? quantity.segment : quantity.item; };
  const MasonryColumns& k = kMasonryColumns;
  return {std::move(mark),
          std::move(floor),
          std::move(area),
          "0.00",  // skirting is not computed for masonry
          dp(source, key(k.adhesive), 2),
          dp(source, key(k.sand), 3),
          dp(source, key(k.cement), 2),
          whole_text(value_or_zero(source, key(k.blocks)), true),
          dp(source, key(k.split), 3)};
}

// Sheets, bars and hangers are cut toward zero, so a stored 12.7 shows as "12".
CalcBankRow ceiling_row(const ArchitectureItemResult& item) {
  namespace computed = ceiling_computed_keys;
  const Json& data = item.data();
  return {_safe_text(item.mark),
          _safe_text(item.floor),
          _fmt(item.area_net, 2),
          whole_text(value_or_zero(data, computed::board_sheets.key), false),
          whole_text(value_or_zero(data, computed::main_bars.key), false),
          whole_text(value_or_zero(data, computed::secondary_bars.key), false),
          whole_text(value_or_zero(data, computed::hanger_sets.key), false)};
}

// Both areas and the paint quantity come from the item's result fields, while the host mark and
// coats come from its data map.
CalcBankRow paint_row(const ArchitectureItemResult& item) {
  const Json& data = item.data();
  return {_safe_text(item.mark),
          _safe_text(item.floor),
          _safe_text(_payload_value(data, paint_keys::host_mark.key)),
          _fmt(item.area_gross, 2),
          _fmt(item.area_net, 2),
          whole_text(value_or_zero(data, paint_keys::coats.key), false),
          _fmt(item.primary_qty, 2)};
}

// The area is the item's net area as calculated, not width times height times quantity worked out
// again from the shown texts.
CalcBankRow opening_row(const ArchitectureItemResult& item) {
  const Json& data = item.data();
  return {_safe_text(item.mark),
          _safe_text(item.floor),
          _safe_text(_payload_value(data, opening_keys::host_mark.key)),
          dp(data, opening_keys::width.key, 2),
          dp(data, opening_keys::height.key, 2),
          whole_text(value_or_zero(data, opening_keys::qty.key), false),
          _fmt(item.area_net, 2)};
}

}  // namespace

std::string _fmt(const Json& value, int decimals) {
  std::optional<double> number = to_optional_double(value);
  if (!number) return _safe_text(value, "-");
  // Halves go to the even digit: 0.125 with two decimals gives "0.12".
  return format_fixed(*number, std::max(decimals, 0));
}

std::vector<Json> _computed_masonry_segment_rows(const ArchitectureItemResult& item) {
  std::vector<Json> rows;
  const Json& stored = _payload_value(item.data(), ck::segment_rows);
  if (!stored.is_array()) return rows;
  for (const Json& entry : stored) {
    if (!entry.is_object()) continue;
    // The fills below go into this copy, so the item's stored rows keep their gaps.
    Json row = entry;
    if (!row.contains(rk::segment_mark)) row[rk::segment_mark] = _safe_text(item.mark);
    if (!row.contains(rk::floor)) row[rk::floor] = _safe_text(item.floor);
    if (!row.contains(rk::type_name)) {
      // Unlike mark and floor, which are fields of the item, the type name comes from its data
      // map.
      row[rk::type_name] = _safe_text(_payload_value(item.data(), masonry_keys::type_name.key));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void _visit_masonry_sources(const ArchitectureItemResult& wall,
                            const std::function<void(const Json& source, bool is_segment_row)>& visit) {
  const Json& stored = _payload_value(wall.data(), ck::segment_rows);
  // Looks for at least one map rather than a non-empty list. A list such as [null] thus falls back
  // to the wall's own data, and the wall still appears once instead of vanishing from table and
  // totals.
  const bool has_rows =
      stored.is_array() && std::any_of(stored.begin(), stored.end(), [](const Json& row) { return row.is_object(); });
  if (!has_rows) {
    visit(wall.data(), false);
    return;
  }
  for (const Json& row : stored) {
    if (row.is_object()) visit(row, true);
  }
}

// Pass the flag that visit received together with this source. With the other flag the lookup uses
// the other key family, and a key not found there counts silently as 0.
double _masonry_quantity(const Json& source, bool is_segment_row, const MasonryQuantityKey& key) {
  return _safe_float(_payload_value(source, is_segment_row ? key.segment : key.item), 0.0);
}

std::vector<CalcBankRow> build_architecture_calc_bank_rows(std::string_view key,
                                                           const std::vector<ArchitectureItemResult>& items) {
  std::vector<CalcBankRow> rows;
  for (const ArchitectureItemResult& item : items) {
    if (item.element_type != key) continue;
    if (key == "masonry_wall") {
      _visit_masonry_sources(item, [&](const Json& source, bool segment) {
        if (!segment) {
          rows.push_back(masonry_row(_safe_text(item.mark), _safe_text(item.floor), _fmt(item.area_net, 2), source,
                                     false));
          return;
        }
        // An empty mark or floor in the segment falls back to the wall's. The net area has no such
        // fallback: a segment without it shows "0.00", since the wall's area would be repeated on
        // each of its segments.
        rows.push_back(masonry_row(_safe_text(_payload_value(source, rk::segment_mark), _safe_text(item.mark)),
                                   _safe_text(_payload_value(source, rk::floor), _safe_text(item.floor)),
                                   dp(source, rk::net_area_m2, 2), source, true));
      });
    } else if (key == "ceiling") {
      rows.push_back(ceiling_row(item));
    } else if (key == "paint") {
      rows.push_back(paint_row(item));
    } else if (key == "opening") {
      rows.push_back(opening_row(item));
    }
  }
  return rows;
}

// Walks the same sources as the masonry table and adds up area, volume and four of the five
// quantities; cement has a column there but no total. With no walls the texts are still built,
// from zeros.
std::map<std::string, std::string> build_architecture_calc_bank_summary(
    std::string_view key, const std::vector<ArchitectureItemResult>& items) {
  if (key != "masonry_wall") return {};
  double area = 0.0, adhesive = 0.0, sand = 0.0, split = 0.0, blocks = 0.0, volume = 0.0;
  for (const ArchitectureItemResult& item : items) {
    if (item.element_type != "masonry_wall") continue;
    _visit_masonry_sources(item, [&](const Json& source, bool segment) {
      // A sketched wall adds its segments' areas and volumes in place of its own, so nothing is
      // counted twice.
      area += segment ? number(source, rk::net_area_m2) : item.area_net;
      volume += segment ? number(source, rk::volume_m3) : item.volume;
      adhesive += _masonry_quantity(source, segment, kMasonryColumns.adhesive);
      sand += _masonry_quantity(source, segment, kMasonryColumns.sand);
      split += _masonry_quantity(source, segment, kMasonryColumns.split);
      blocks += _masonry_quantity(source, segment, kMasonryColumns.blocks);
    });
  }
  // Rounding comes after the sums: two rows of 10.4 blocks each show 10, but their total of 20.8
  // shows 21.
  return {{"primary", "Total Luas : " + format_fixed(area, 2) + " m2    Total Adhesive : " +
                          format_fixed(adhesive, 2) + " sak    Total Pasir : " + format_fixed(sand, 3) +
                          " m3    Total Batu Split : " + format_fixed(split, 3) + " m3"},
          {"secondary", "Total Bata Ringan : " + format_fixed(blocks, 0) + " Pcs    " + format_fixed(volume, 3) + " m3"}};
}

}  // namespace kalvoro::architecture
