/*
 * Turns architecture results into worksheet rows, next to a fixed spec of headings and column
 * widths for each sheet. Only position ties a row to its spec, so the cells pushed for an item
 * must follow the order of the headers. The ceiling and paint builders take items already picked
 * by type; the opening builder gets the complete result list, because it needs both the openings
 * and the masonry walls whose sketches hold further ones. Inputs are read from an item's JSON
 * data, while areas and the paint need come from fields of the result.
 */
#include "core/architecture/element_sheets.h"

#include <cmath>
#include <map>

#include "core/architecture/calc_bank_rows.h"
#include "core/architecture/ceiling_payload.h"
#include "core/architecture/masonry_computed_keys.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/opening_payload.h"
#include "core/architecture/paint_payload.h"
#include "core/architecture/summary_sheet.h"
#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::architecture {
namespace ck = masonry_computed_keys;
namespace rk = masonry_row_keys;
namespace mk = geometry::rows::marker_keys;

namespace {

using xlsx::CellValue;

const Json& value(const Json& data, std::string_view key) { return _payload_value(data, key); }

// The cell gets the rounded number itself, so a sum over the column adds the rounded figures and
// not the finer ones behind them.
CellValue dp(double number, int decimals) { return round_half_even(number, decimals); }
CellValue dp(const Json& data, std::string_view key, int decimals) {
  return dp(_safe_float(value(data, key), 0.0), decimals);
}

CellValue whole(const Json& data, std::string_view key) { return _truncated_whole(value(data, key)); }

// A decimal input as stored: a number (or numeric text) as a real, a text that is no
// number as the text itself, nothing as the fallback.
CellValue stored_decimal(const Json& stored, double fallback_when_zero_or_missing = 0.0) {
  // Only a fallback other than zero replaces a stored 0. With a fallback of 10, a stored 0 shows
  // 10 and 12.5 stays 12.5; with the default fallback a stored 0 stays 0.
  if (std::optional<double> number = to_optional_double(stored)) {
    return *number == 0.0 && fallback_when_zero_or_missing != 0.0 ? fallback_when_zero_or_missing : *number;
  }
  // Reached only when no number could be read, so an entry such as "abc" stays visible in the
  // sheet instead of turning into a silent 0.
  const std::string text = _safe_text(stored, "");
  return text.empty() ? CellValue(fallback_when_zero_or_missing) : CellValue(text);
}

std::string yes_no(const Json& flag) { return _truth_value(flag) ? "Yes" : "No"; }

}  // namespace

const ElementSheetSpec& ceiling_sheet_spec() {
  // Built on the first call and shared by later ones, so the returned reference stays valid for
  // callers that keep it. Headers and widths are parallel lists of 29 entries; a new column needs
  // an entry in both and a cell at the same place in _ceiling_rows.
  static const ElementSheetSpec spec{
      "CEILING",
      {"Mark", "Floor", "Ceiling Type", "System Type", "Board Type", "Board Thickness (mm)", "Length (m)", "Width (m)",
       "Drop (m)", "Area Gross (m2)", "Area Net (m2)", "Board Sheets", "Main Profile", "Main Spacing (mm)",
       "Main Length (m)", "Main Bars", "Secondary Profile", "Secondary Spacing (mm)", "Secondary Length (m)",
       "Secondary Bars", "Perimeter Profile", "Perimeter Length (m)", "Perimeter Bars", "Hanger Sets",
       "Screw Gypsum (pcs)", "Screw Hollow (pcs)", "Joint Tape (m)", "Joint Compound (kg)", "Area Order (m2)"},
      {10.28515625, 13.0, 17.0, 13.0, 13.0, 12.85546875, 10.28515625, 13.0, 13.0, 13.0, 13.0, 10.28515625, 17.0,
       12.85546875, 13.0, 10.28515625, 17.0, 12.85546875, 13.0, 10.28515625, 17.0, 12.85546875, 10.28515625, 13.0,
       13.0, 13.0, 13.0, 12.85546875, 13.0}};
  return spec;
}

const ElementSheetSpec& paint_sheet_spec() {
  static const ElementSheetSpec spec{"PAINT",
                                     {"Mark", "Floor", "Paint Type", "Host Source", "Host Mark", "Coats",
                                      "Coverage (m2/L)", "Base Area (m2)", "Coverage Area (m2)", "Need (L)"},
                                     {10.28515625, 13.0, 17.0, 13.0, 13.0, 7.5703125, 12.85546875, 13.0, 13.0,
                                      10.28515625}};
  return spec;
}

const ElementSheetSpec& opening_sheet_spec() {
  // These eleven columns are filled at two places in _opening_rows, once for opening results and
  // once for sketch openings; a change of columns has to reach both.
  static const ElementSheetSpec spec{"OPENING",
                                     {"Mark", "Floor", "Opening Type", "Host Category", "Host Mark", "Width (m)",
                                      "Height (m)", "Area (m2)", "Deduct Wall", "Deduct Finish", "Deduct Paint"},
                                     {18.0, 12.0, 18.0, 18.0, 18.0, 14.0, 14.0, 14.0, 14.0, 14.0, 14.0}};
  return spec;
}

std::vector<SheetRow> _ceiling_rows(const std::vector<const ArchitectureItemResult*>& items) {
  namespace keys = ceiling_keys;
  namespace computed = ceiling_computed_keys;
  std::vector<SheetRow> rows;
  for (const ArchitectureItemResult* item : items) {
    const Json& d = item->data();
    // Length, width and drop are passed on without rounding here. Computed lengths, areas and
    // joint materials get two decimals, spacings none, and piece counts go through whole.
    rows.push_back({_safe_text(item->mark),
                    _safe_text(item->floor),
                    _safe_text(value(d, keys::type.key)),
                    _safe_text(value(d, keys::system_label.key)),
                    _safe_text(value(d, keys::board_type.key)),
                    dp(d, keys::board_thickness.key, 1),
                    _as_stored_cell(value(d, keys::length.key)),
                    _as_stored_cell(value(d, keys::width.key)),
                    _as_stored_cell(value(d, keys::drop.key)),
                    dp(item->area_gross, 2),
                    dp(item->area_net, 2),
                    whole(d, computed::board_sheets.key),
                    _safe_text(value(d, keys::main_profile.key)),
                    dp(d, keys::main_spacing.key, 0),
                    dp(d, computed::main_length.key, 2),
                    whole(d, computed::main_bars.key),
                    _safe_text(value(d, keys::secondary_profile.key)),
                    dp(d, keys::secondary_spacing.key, 0),
                    dp(d, computed::secondary_length.key, 2),
                    whole(d, computed::secondary_bars.key),
                    _safe_text(value(d, keys::perimeter_profile.key)),
                    dp(d, computed::perimeter_length.key, 2),
                    whole(d, computed::perimeter_bars.key),
                    whole(d, computed::hanger_sets.key),
                    whole(d, computed::screw_board_pcs.key),
                    whole(d, computed::screw_frame_pcs.key),
                    dp(d, computed::joint_tape.key, 2),
                    dp(d, computed::joint_compound.key, 2),
                    dp(d, computed::order_area.key, 2)});
  }
  return rows;
}

std::vector<SheetRow> _paint_rows(const std::vector<const ArchitectureItemResult*>& items) {
  std::vector<SheetRow> rows;
  for (const ArchitectureItemResult* item : items) {
    const Json& d = item->data();
    // The stored inputs as entered: 1 coat and 10 m2/L where none (or 0) is stored.
    CellValue coats = 1LL;
    const Json& stored_coats = value(d, paint_keys::coats.key);
    if (std::optional<double> number = to_optional_double(stored_coats)) {
      // The finite check has to come before the cast, since casting an infinity or NaN to an
      // integer is undefined. The number is cut, not rounded: 2.7 shows 2, and 0.4 becomes 0,
      // which leaves the 1 set above.
      const long long cut = std::isfinite(*number) ? static_cast<long long>(std::trunc(*number)) : 0;
      if (cut != 0) coats = cut;
    } else if (!_safe_text(stored_coats, "").empty()) {
      coats = _safe_text(stored_coats);
    }
    // The areas and the need are taken from the result as they are. A default shown here for coats
    // or coverage does not recalculate them.
    rows.push_back({_safe_text(item->mark),
                    _safe_text(item->floor),
                    _safe_text(value(d, paint_keys::type.key)),
                    _safe_text(value(d, paint_keys::host_source.key)),
                    _safe_text(value(d, paint_keys::host_mark.key)),
                    coats,
                    stored_decimal(value(d, paint_keys::coverage.key), paint_keys::coverage.number_default),
                    dp(item->area_gross, 2),
                    dp(item->area_net, 2),
                    dp(item->primary_qty, 2)});
  }
  return rows;
}

std::vector<SheetRow> _opening_rows(const std::vector<ArchitectureItemResult>& items) {
  std::vector<SheetRow> rows;
  for (const ArchitectureItemResult* item : _sheet_rows_for_items(items, "opening")) {
    const Json& d = item->data();
    namespace keys = opening_keys;
    // The area is the net area of the result, not the product of the two sizes shown beside it.
    rows.push_back({_safe_text(item->mark),
                    _safe_text(item->floor),
                    _safe_text(value(d, keys::type.key)),
                    _safe_text(value(d, keys::host_category.key)),
                    _safe_text(value(d, keys::host_mark.key)),
                    stored_decimal(value(d, keys::width.key)),
                    stored_decimal(value(d, keys::height.key)),
                    dp(item->area_net, 2),
                    yes_no(value(d, keys::deduct_wall.key)),
                    yes_no(value(d, keys::deduct_finish.key)),
                    yes_no(value(d, keys::deduct_paint.key))});
  }
  for (const ArchitectureItemResult* wall : _sheet_rows_for_items(items, "masonry_wall")) {
    const Json& openings = value(wall->data(), masonry_keys::sketch_openings.key.data());
    if (!openings.is_array()) continue;
    // The pointers lead into this wall's own JSON, so they hold only while that data is left
    // unchanged. The map starts anew for each wall, because segment indexes count within one wall.
    std::map<long long, const Json*> segments;
    const Json& stored_rows = value(wall->data(), ck::segment_rows);
    if (stored_rows.is_array()) {
      for (const Json& segment : stored_rows) {
        // emplace keeps the first row of an index; a later row with the same index is ignored.
        if (segment.is_object()) segments.emplace(_summary_int(value(segment, rk::segment_index)), &segment);
      }
    }
    long long number = 0;
    for (const Json& opening : openings) {
      if (!opening.is_object()) continue;
      // Counted over the whole wall and not per segment, so the mark stays unique when two
      // segments share a mark. Entries that are not objects use up no number.
      ++number;
      const long long index = _summary_int(value(opening, mk::segment_index.key));
      auto found = segments.find(index);
      const Json* segment = found == segments.end() ? nullptr : found->second;
      std::string segment_mark = segment ? _safe_text(value(*segment, rk::segment_mark), "") : "";
      // Without a segment row or a mark in it, the mark is built from the wall's, with the
      // zero-based index shown from 1. Wall "W1" and index 1 give "W1-2", and its third opening
      // becomes "W1-2-OP3".
      if (segment_mark.empty()) segment_mark = _safe_text(wall->mark) + "-" + std::to_string(index + 1);
      std::string floor = segment ? _safe_text(value(*segment, rk::floor), "") : "";
      // The floor falls back on its own, so a segment with a mark but no floor keeps its mark and
      // takes the wall's floor.
      if (floor.empty()) floor = _safe_text(wall->floor);
      // A missing, zero or negative quantity counts as one opening. The area covers all pieces,
      // while width and height show a single one: 0.9 x 2.1 with quantity 2 gives 3.78.
      const long long qty = std::max(1LL, _summary_int(value(opening, mk::qty.key)));
      const double area = _safe_float(value(opening, mk::width_m.key), 0.0) *
                          _safe_float(value(opening, mk::height_m.key), 0.0) * static_cast<double>(qty);
      rows.push_back({segment_mark + "-OP" + std::to_string(number), floor, std::string("Sketch Opening"),
                      std::string("masonry_wall"), segment_mark, stored_decimal(value(opening, mk::width_m.key)),
                      stored_decimal(value(opening, mk::height_m.key)), dp(area, 2), std::string("Yes"),
                      std::string("No"), std::string("No")});
    }
  }
  return rows;
}

}  // namespace kalvoro::architecture
