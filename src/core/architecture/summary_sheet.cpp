/*
 * Adds up the results of the masonry, ceiling and paint items into rows of label and value and
 * writes them as blocks side by side on a new first sheet. The block builders take their items
 * through _sheet_rows_for_items, sum real quantities unrounded and round when a row is made. Fixed
 * rows come first, then rows per result title from _summary_title_totals; masonry also lists the
 * bar diameters left over. _build_summary_sheet takes the look from the template sheet and runs
 * the blocks down to the length of the longest.
 */
#include "core/architecture/summary_sheet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "core/architecture/architecture_workbook_templates.h"
#include "core/architecture/calc_bank_rows.h"
#include "core/architecture/ceiling_payload.h"
#include "core/architecture/masonry_computed_keys.h"
#include "core/architecture/paint_payload.h"
#include "core/common/convert.h"
#include "core/common/numbers.h"

namespace kalvoro::architecture {
namespace ck = masonry_computed_keys;
namespace rk = masonry_row_keys;

namespace {

using xlsx::CellStyle;
using xlsx::Worksheet;

double rounded(double value, int decimals) { return round_half_even(value, decimals); }

long long whole(double value) {
  // NaN has to be caught here, since the clamp below would pass it on to the cast.
  if (!std::isfinite(value)) return 0;
  const double even = std::nearbyint(value);  // the default rounding mode takes halves to even
  // Just under the long long limit of about 9.22e18, because casting a double outside that range
  // is undefined behaviour.
  constexpr double kLimit = 9.2e18;
  return static_cast<long long>(std::clamp(even, -kLimit, kLimit));
}

double item_value(const ArchitectureItemResult& item, std::string_view key) {
  // A missing or unreadable value counts as 0 and so leaves a sum as it was.
  return _safe_float(_payload_value(item.data(), key), 0.0);
}

// The masonry quantities summed in the block, in the order of their rows.
enum MasonryTotal {
  kAdhesive,
  kCement,
  kSand,
  kSplit,
  kFinishFace,
  kPlasterArea,
  kPlasterCement,
  kPlasterSand,
  kPlasterInstant,
  kAcianArea,
  kAcian,
  kWallFinishArea,
  kWallFinishAdhesive,
  // Stays last, as it sizes both the key table and the array of totals. The block picks its totals
  // by name, so its rows can be moved without touching this order.
  kMasonryTotalCount
};

// Matched to MasonryTotal by position alone: a new quantity needs the same place in both lists, or
// sums land under the wrong label. The two wall finish totals read the ceramic keys.
constexpr MasonryQuantityKey kMasonryTotalKeys[kMasonryTotalCount] = {
    {rk::adhesive_bags, ck::adhesive_bags},
    {rk::practical_cement_bags, ck::practical_cement_bags},
    {rk::practical_sand_m3, ck::practical_sand_m3},
    {rk::practical_split_m3, ck::practical_split_m3},
    {rk::finish_face_area_per_side_m2, ck::finish_face_area_per_side_m2},
    {rk::plaster_area_m2, ck::plaster_area_m2},
    {rk::plaster_cement_bags, ck::plaster_cement_bags},
    {rk::plaster_sand_m3, ck::plaster_sand_m3},
    {rk::plaster_instant_bags, ck::plaster_instant_bags},
    {rk::acian_area_m2, ck::acian_area_m2},
    {rk::acian_bags, ck::acian_bags},
    {rk::ceramic_order_area_m2, ck::ceramic_order_area_m2},
    {rk::ceramic_adhesive_bags, ck::ceramic_adhesive_bags},
};

// These stay out of the table above because they are not plain sums: a bar length has to be read
// together with the bar count and diameter of its own source.
constexpr MasonryQuantityKey kMainBarCount{rk::practical_main_bar_count, ck::practical_main_bar_count};
constexpr MasonryQuantityKey kMainBarLength{rk::practical_main_bar_length_m, ck::practical_main_bar_length_m};
constexpr MasonryQuantityKey kMainDia{rk::practical_main_dia_mm, ck::practical_main_dia_mm};
constexpr MasonryQuantityKey kStirrupDia{rk::practical_stirrup_dia_mm, ck::practical_stirrup_dia_mm};
constexpr MasonryQuantityKey kStirrupLength{rk::practical_stirrup_length_m, ck::practical_stirrup_length_m};
constexpr MasonryQuantityKey kWiremeshLength{rk::practical_wiremesh_length_m, ck::practical_wiremesh_length_m};

// Takes the entry out of the map and gives its value, 0 when there was none.
template <typename Map, typename Key>
double take(Map& map, const Key& key) {
  auto found = map.find(key);
  if (found == map.end()) return 0.0;
  double value = found->second;
  // The value is copied out before the erase destroys the entry. Removing it matters, because
  // whatever is still in the map later gets a row of its own.
  map.erase(found);
  return value;
}

}  // namespace

double _summary_numeric(const Json& value, int decimals) {
  std::optional<double> number = to_optional_double(value);
  return number ? rounded(*number, decimals) : 0.0;
}

long long _summary_int(const Json& value) {
  std::optional<double> number = to_optional_double(value);
  return number ? whole(*number) : 0;
}

long long _steel_bar_count_from_length(double total_length_m) {
  // The negated test also catches NaN, which a plain "<= 0.0" would let through to the cast.
  if (!(total_length_m > 0.0)) return 0;
  // Counted on the total length, with no allowance for offcuts: 24.0 m gives 2 bars and 24.1 m
  // gives 3.
  return static_cast<long long>(std::ceil(total_length_m / 12.0));
}

nlohmann::ordered_map<std::string, double> _summary_title_totals(const std::vector<ArchitectureItemResult>& items,
                                                                 const std::string& element_type) {
  nlohmann::ordered_map<std::string, double> totals;
  for (const ArchitectureItemResult* item : _sheet_rows_for_items(items, element_type)) {
    // A new title starts at 0. The ordered map keeps the order of insertion, where std::map would
    // sort the titles.
    totals[_safe_text(item->title)] += item->primary_qty;
  }
  return totals;
}

std::vector<SummaryBlockRow> _masonry_summary_rows(const std::vector<ArchitectureItemResult>& items) {
  auto titles = _summary_title_totals(items, "masonry_wall");
  double net = 0.0, volume = 0.0, column_length = 0.0;
  double totals[kMasonryTotalCount] = {};
  // Bar lengths in metres by diameter in mm; std::map lists the leftover diameters in ascending
  // order.
  std::map<long long, double> main_bars, stirrups;
  for (const ArchitectureItemResult* wall : _sheet_rows_for_items(items, "masonry_wall")) {
    // Net area and volume belong to the wall and are added outside the visitor, so they count once
    // however many sources the wall has.
    net += wall->area_net;
    volume += wall->volume;
    _visit_masonry_sources(*wall, [&](const Json& source, bool segment) {
      for (int total = 0; total < kMasonryTotalCount; ++total) {
        totals[total] += _masonry_quantity(source, segment, kMasonryTotalKeys[total]);
      }
      const long long bars_per_column = whole(_masonry_quantity(source, segment, kMainBarCount));
      const double bar_length = _masonry_quantity(source, segment, kMainBarLength);
      // The bar length is bars per column times running height, so this is the height.
      if (bars_per_column > 0) column_length += bar_length / static_cast<double>(bars_per_column);
      // The wiremesh length goes into the column metres undivided, as there is no bar count to
      // take out of it.
      column_length += _masonry_quantity(source, segment, kWiremeshLength);
      const long long main_dia = whole(_masonry_quantity(source, segment, kMainDia));
      // A diameter of 0 or a length of 0 makes no entry, so no empty bar row appears below.
      if (main_dia > 0 && bar_length > 0.0) main_bars[main_dia] += bar_length;
      const long long stirrup_dia = whole(_masonry_quantity(source, segment, kStirrupDia));
      const double stirrup_length = _masonry_quantity(source, segment, kStirrupLength);
      if (stirrup_dia > 0 && stirrup_length > 0.0) stirrups[stirrup_dia] += stirrup_length;
    });
  }

  // Values are rounded here, after summing; volumes keep three decimals and the other real
  // quantities two.
  auto dp2 = [](double value) { return xlsx::CellValue(rounded(value, 2)); };
  auto dp3 = [](double value) { return xlsx::CellValue(rounded(value, 3)); };
  auto bars = [](double length) { return xlsx::CellValue(_steel_bar_count_from_length(length)); };
  // The take calls in this list have to run before the loops below, or the AAC 100 title and the
  // D8 and D6 bars would be listed twice. 100 m of D8 main bar shows as 9 bars, from 8.33 rounded
  // up.
  std::vector<SummaryBlockRow> rows = {
      {_MASONRY_WALL_DISPLAY_LABEL + " Nett (m2)", dp2(net)},
      {"Masonry Volume (m3)", dp3(volume)},
      {_MASONRY_WALL_DISPLAY_LABEL + " / AAC 100 (m2)", dp2(take(titles, _MASONRY_WALL_DISPLAY_LABEL + " / AAC 100"))},
      {"Adhesive (Sak)", dp2(totals[kAdhesive])},
      {"Finish Face / Side (m2)", dp2(totals[kFinishFace])},
      {"Plaster Area (m2)", dp2(totals[kPlasterArea])},
      {"Plaster Cement (sak)", dp2(totals[kPlasterCement])},
      {"Plaster Instant (sak)", dp2(totals[kPlasterInstant])},
      {"Plaster Sand (m3)", dp3(totals[kPlasterSand])},
      {"Acian Area (m2)", dp2(totals[kAcianArea])},
      {"Acian (sak)", dp2(totals[kAcian])},
      {"Wall Finish (m2)", dp2(totals[kWallFinishArea])},
      {"Wall Finish Adhesive (sak)", dp2(totals[kWallFinishAdhesive])},
      {"Column Practice (m)", dp2(column_length)},
      {"Cement (sak)", dp2(totals[kCement])},
      {"Rebar D8 (btg)", bars(take(main_bars, 8LL))},
      {"Rebar D6 (btg)", bars(take(stirrups, 6LL))},
      {"Sand (m3)", dp3(totals[kSand])},
      {"Stone Cruiser (m3)", dp3(totals[kSplit])},
  };
  for (const auto& [title, total] : titles) rows.push_back({title, dp2(total)});
  // 6 mm main bars are named apart from the fixed row of the 6 mm stirrups.
  for (const auto& [dia, length] : main_bars) {
    rows.push_back({(dia == 6 ? "Main Rebar D" : "Rebar D") + std::to_string(dia) + " (btg)", bars(length)});
  }
  // Stirrups have a label of their own, so equal diameters do not mix: main bars of 8 and 10 mm
  // with stirrups of 6 and 8 mm leave "Rebar D10" and "Stirrup D8" here.
  for (const auto& [dia, length] : stirrups) rows.push_back({"Stirrup D" + std::to_string(dia) + " (btg)", bars(length)});
  return rows;
}

std::vector<SummaryBlockRow> _ceiling_summary_rows(const std::vector<ArchitectureItemResult>& items) {
  namespace computed = ceiling_computed_keys;
  double net = 0.0, gross = 0.0, voids = 0.0, perimeter = 0.0, tape = 0.0, compound = 0.0, ordered = 0.0;
  long long boards = 0, main = 0, secondary = 0, perimeter_bars = 0, hangers = 0;
  for (const ArchitectureItemResult* ceiling : _sheet_rows_for_items(items, "ceiling")) {
    const Json& data = ceiling->data();
    net += ceiling->primary_qty;
    // The test is on the key being there and not on its value, so a stored gross area of 0 counts
    // as 0 and does not fall back to area_gross.
    gross += data.contains(computed::gross_area.key) ? item_value(*ceiling, computed::gross_area.key)
                                                      : ceiling->area_gross;
    voids += item_value(*ceiling, computed::void_area.key);
    perimeter += item_value(*ceiling, computed::perimeter.key);
    // Piece counts are rounded per ceiling before they are added, unlike the real quantities: two
    // ceilings at 2.5 sheets give 2 + 2 = 4 and not 5.
    boards += _summary_int(_payload_value(data, computed::board_sheets.key));
    main += _summary_int(_payload_value(data, computed::main_bars.key));
    secondary += _summary_int(_payload_value(data, computed::secondary_bars.key));
    perimeter_bars += _summary_int(_payload_value(data, computed::perimeter_bars.key));
    hangers += _summary_int(_payload_value(data, computed::hanger_sets.key));
    tape += item_value(*ceiling, computed::joint_tape.key);
    compound += item_value(*ceiling, computed::joint_compound.key);
    ordered += item_value(*ceiling, computed::order_area.key);
  }
  std::vector<SummaryBlockRow> rows = {
      {"Ceiling Nett (m2)", rounded(net, 2)},
      {"Ceiling Gross (m2)", rounded(gross, 2)},
      {"Void Area (m2)", rounded(voids, 2)},
      {"Perimeter (m)", rounded(perimeter, 2)},
      {"Board Sheets (lbr)", boards},
      {"Main Bars (btg)", main},
      {"Secondary Bars (btg)", secondary},
      {"Perimeter Bars (btg)", perimeter_bars},
      {"Hanger Sets", hangers},
      {"Joint Tape (m)", rounded(tape, 2)},
      {"Joint Compound (kg)", rounded(compound, 2)},
      // The area with waste, which the boards and screws above are ordered for.
      {"Ceiling Order (m2)", rounded(ordered, 2)},
  };
  // These rows split the nett area by title, since both sum primary_qty over the same ceilings;
  // adding them to the first row would count the area twice.
  for (const auto& [title, total] : _summary_title_totals(items, "ceiling")) rows.push_back({title, rounded(total, 2)});
  return rows;
}

std::vector<SummaryBlockRow> _paint_summary_rows(const std::vector<ArchitectureItemResult>& items) {
  double litres = 0.0, base = 0.0, coverage_area = 0.0, coats = 0.0, coverage = 0.0;
  const std::vector<const ArchitectureItemResult*> paints = _sheet_rows_for_items(items, "paint");
  for (const ArchitectureItemResult* paint : paints) {
    litres += paint->primary_qty;
    base += paint->area_gross;
    coverage_area += paint->area_net;
    // Summed for a plain mean in which the paint items weigh the same whatever their area: 2 coats
    // on 10 m2 and 3 coats on 100 m2 average 2.5. An item without a readable value adds 0 and
    // still counts in the divisor.
    coats += item_value(*paint, paint_keys::coats.key);
    coverage += item_value(*paint, paint_keys::coverage.key);
  }
  // 0 when there is no paint item; the averages below test for that, because 0.0 / 0.0 would put
  // NaN in the cell.
  const double count = static_cast<double>(paints.size());
  std::vector<SummaryBlockRow> rows = {
      {"Paint Need (L)", rounded(litres, 2)},
      {"Paint Base Area (m2)", rounded(base, 2)},
      {"Paint Coverage Area (m2)", rounded(coverage_area, 2)},
      {"Average Coats (x)", rounded(paints.empty() ? 0.0 : coats / count, 2)},
      {"Average Coverage (m2/L)", rounded(paints.empty() ? 0.0 : coverage / count, 2)},
  };
  for (const auto& [title, total] : _summary_title_totals(items, "paint")) rows.push_back({title, rounded(total, 2)});
  return rows;
}

std::vector<SummaryBlock> _summary_blocks(const std::vector<ArchitectureItemResult>& items) {
  // The column pairs must not overlap, because _build_summary_sheet writes the blocks one after
  // another over the same rows. Column 1 is left to the marker.
  return {{_MASONRY_WALL_SHEET_TITLE, 2, 3, _masonry_summary_rows(items)},
          {"CEILING", 4, 5, _ceiling_summary_rows(items)},
          {"PAINT", 6, 7, _paint_summary_rows(items)}};
}

Worksheet& _build_summary_sheet(xlsx::Workbook& workbook, const Worksheet& template_sheet, const Json& project,
                                const std::vector<ArchitectureItemResult>& items) {
  Worksheet& sheet = workbook.add_sheet("SUMMARY", 0);
  // Cells are addressed by row and then column, counted from 1.
  sheet.set_value(1, 1, ARCHITECTURE_WORKBOOK_MARKER);
  for (int column = 1; column <= template_sheet.last_column(); ++column) {
    // A column without a width in the template gets none here either.
    if (std::optional<double> width = template_sheet.column_width(column)) sheet.set_column_width(column, width);
  }
  // Row 5 of the template is the model for the whole body: its height is used here and its cell
  // styles below, however many rows the blocks have.
  const double body_height = template_sheet.row_height(5).value_or(20.1);
  for (int row = 1; row <= 4; ++row) {
    if (std::optional<double> height = template_sheet.row_height(row)) sheet.set_row_height(row, height);
  }
  sheet.set_frozen_panes(template_sheet.frozen_panes().value_or(xlsx::CellRef{5, 2}));

  sheet.set_value(1, 2, std::string("SUMMARY"));
  sheet.set_style(1, 2, _centred_style(template_sheet.style(1, 2), false));
  sheet.set_value(2, 2, _safe_text(_payload_value(project, "name")));
  sheet.set_style(2, 2, _centred_style(template_sheet.style(2, 2), false));

  const std::vector<SummaryBlock> blocks = _summary_blocks(items);
  size_t body_rows = 0;
  // The longest block sets the depth for all of them: blocks of 22, 14 and 7 rows give 22 body
  // rows, which are sheet rows 5 to 26.
  for (const SummaryBlock& block : blocks) body_rows = std::max(body_rows, block.rows.size());
  for (size_t r = 0; r < body_rows; ++r) sheet.set_row_height(5 + static_cast<int>(r), body_height);

  for (const SummaryBlock& block : blocks) {
    const int x = block.label_column;
    const int y = block.value_column;
    sheet.set_value(4, x, block.header);
    sheet.set_style(4, x, _centred_style(template_sheet.style(4, x), false));
    sheet.set_value(4, y, std::string("Value"));
    sheet.set_style(4, y, _centred_style(template_sheet.style(4, y), false));
    // The two body styles are registered once per block and then applied by id, which saves
    // building the same style again for the cells of the loop.
    const xlsx::StyleId label_style = workbook.style_id(_centred_style(template_sheet.style(5, x), true));
    const xlsx::StyleId value_style = workbook.style_id(_centred_style(template_sheet.style(5, y), true));
    for (size_t r = 0; r < body_rows; ++r) {
      const int row = 5 + static_cast<int>(r);
      sheet.set_style_id(row, x, label_style);
      sheet.set_style_id(row, y, value_style);
      // Comes after the styling, so a shorter block still gets styled empty cells down to the last
      // body row.
      if (r >= block.rows.size()) continue;
      sheet.set_value(row, x, block.rows[r].label);
      sheet.set_value(row, y, block.rows[r].value);
    }
  }
  return sheet;
}

}  // namespace kalvoro::architecture
