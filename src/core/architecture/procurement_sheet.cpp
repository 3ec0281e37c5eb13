/*
 * Adds up the project's calculated items into totals per material and lays them out as a purchase
 * list. project_totals sorts the items by element type: walls go through add_wall, which collects
 * from the sources that _visit_masonry_sources hands it, while ceilings and paint are read
 * straight from the item. _build_architecture_procurement_rows then turns the totals into rows,
 * dropping the empty ones, and _build_procurement_sheet puts those rows on the sheet. Quantities
 * are summed as reals and rounded when the rows are built, except ceiling pieces, which are made
 * whole item by item.
 */
#include "core/architecture/procurement_sheet.h"

#include <cmath>
#include <map>

#include "core/architecture/architecture_workbook_templates.h"
#include "core/architecture/calc_bank_rows.h"
#include "core/architecture/ceiling_payload.h"
#include "core/architecture/masonry_computed_keys.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/paint_payload.h"
#include "core/architecture/summary_sheet.h"
#include "core/common/text.h"

namespace kalvoro::architecture {
namespace ck = masonry_computed_keys;
namespace rk = masonry_row_keys;

namespace {

// The masonry totals that become one row each.
enum WallTotal {
  // The values index both kWallTotalKeys and ProjectTotals::wall, so a new total goes before
  // kWallTotalCount and gets its key pair at the same place in the table.
  kAdhesive,
  kCement,
  kSand,
  kSplit,
  kColumnWiremesh,
  kBeamWiremesh,
  kPlasterCement,
  kPlasterSand,
  kPlasterInstant,
  kAcian,
  kWallFinishAdhesive,
  kWallTotalCount
};

// In each pair the first key is the one used in a segment row, the second the one in the wall's
// computed data. The array has a fixed size, so a forgotten pair would still compile.
constexpr MasonryQuantityKey kWallTotalKeys[kWallTotalCount] = {
    {rk::adhesive_bags, ck::adhesive_bags},
    {rk::practical_cement_bags, ck::practical_cement_bags},
    {rk::practical_sand_m3, ck::practical_sand_m3},
    {rk::practical_split_m3, ck::practical_split_m3},
    {rk::practical_wiremesh_length_m, ck::practical_wiremesh_length_m},
    {rk::practical_beam_wiremesh_length_m, ck::practical_beam_wiremesh_length_m},
    {rk::plaster_cement_bags, ck::plaster_cement_bags},
    {rk::plaster_sand_m3, ck::plaster_sand_m3},
    {rk::plaster_instant_bags, ck::plaster_instant_bags},
    {rk::acian_bags, ck::acian_bags},
    {rk::ceramic_adhesive_bags, ck::ceramic_adhesive_bags},
};

// Bar length per diameter of one kind of steel.
struct SteelKeys {
  MasonryQuantityKey length;
  MasonryQuantityKey dia;
};
constexpr SteelKeys kColumnMainBars{{rk::practical_main_bar_length_m, ck::practical_main_bar_length_m},
                                    {rk::practical_main_dia_mm, ck::practical_main_dia_mm}};
constexpr SteelKeys kColumnStirrups{{rk::practical_stirrup_length_m, ck::practical_stirrup_length_m},
                                    {rk::practical_stirrup_dia_mm, ck::practical_stirrup_dia_mm}};
constexpr SteelKeys kBeamMainBars{{rk::practical_beam_main_bar_length_m, ck::practical_beam_main_bar_length_m},
                                  {rk::practical_beam_main_dia_mm, ck::practical_beam_main_dia_mm}};
constexpr SteelKeys kBeamStirrups{{rk::practical_beam_stirrup_length_m, ck::practical_beam_stirrup_length_m},
                                  {rk::practical_beam_stirrup_dia_mm, ck::practical_beam_stirrup_dia_mm}};
// The position here is the index into ProjectTotals::steel, and the row builder uses those indexes
// as plain 0 to 3; reordering this list alone would put lengths under the wrong label.
constexpr const SteelKeys* kSteelKinds[] = {&kColumnMainBars, &kColumnStirrups, &kBeamMainBars, &kBeamStirrups};

using LengthByDia = std::map<long long, double>;

// The sorted maps also fix the order of the rows built from them, so it does not depend on the
// order of the items.
struct ProjectTotals {
  std::map<std::string, double> blocks_by_type;  // ordered by character code
  std::map<std::string, double> finish_area_by_label;
  double wall[kWallTotalCount] = {};
  LengthByDia steel[4];  // in the order of kSteelKinds
  double ceiling_boards = 0, ceiling_main = 0, ceiling_secondary = 0, ceiling_perimeter = 0, ceiling_hangers = 0;
  double joint_tape = 0.0, joint_compound = 0.0;
  std::map<std::string, double> litres_by_paint;
};

double item_value(const ArchitectureItemResult& item, std::string_view key) {
  return _safe_float(_payload_value(item.data(), key), 0.0);
}

// Adds one wall, source by source. The segment flag picks the key of each pair, since segment rows
// and the wall name the same figure differently.
void add_wall(ProjectTotals& totals, const ArchitectureItemResult& wall) {
  const std::string payload_type = _safe_text(_payload_value(wall.data(), masonry_keys::type_name.key), "AAC Block");
  _visit_masonry_sources(wall, [&](const Json& source, bool segment) {
    // A segment may have its own block type; without one it counts under the wall's, and a wall
    // without any under "AAC Block".
    const std::string type = segment ? _safe_text(_payload_value(source, rk::type_name), payload_type) : payload_type;
    totals.blocks_by_type[type] += _masonry_quantity(source, segment, {rk::block_count, ck::block_count});
    for (int total = 0; total < kWallTotalCount; ++total) {
      totals.wall[total] += _masonry_quantity(source, segment, kWallTotalKeys[total]);
    }
    const std::string label = trim(_safe_text(
        _payload_value(source, segment ? "ceramic_finish_label" : ck::ceramic_finish_label), ""));
    const double finish_area =
        _masonry_quantity(source, segment, {rk::ceramic_order_area_m2, ck::ceramic_order_area_m2});
    // An area without a finish name has no row to go to. The finish adhesive was already added
    // above, whatever the label.
    if (!label.empty() && label != "-") totals.finish_area_by_label[label] += finish_area;
    for (size_t kind = 0; kind < std::size(kSteelKinds); ++kind) {
      // The diameter becomes a whole-number map key, so walls with the same bar share one entry:
      // 24 m and 36 m of 8 mm make 60 m under 8. A diameter of 0 counts as no such steel, and its
      // length is left out.
      const long long dia = _summary_int(_masonry_quantity(source, segment, kSteelKinds[kind]->dia));
      if (dia > 0) totals.steel[kind][dia] += _masonry_quantity(source, segment, kSteelKinds[kind]->length);
    }
  });
}

ProjectTotals project_totals(const std::vector<ArchitectureItemResult>& items) {
  namespace computed = ceiling_computed_keys;
  ProjectTotals totals;
  for (const ArchitectureItemResult& item : items) {
    // Trimmed and lower-cased before matching; an item of another type, such as an opening, adds
    // nothing.
    const std::string type = _lower_text(trim(item.element_type));
    const Json& data = item.data();
    if (type == "masonry_wall") {
      add_wall(totals, item);
    } else if (type == "ceiling") {
      // Pieces are made whole per ceiling before they are added, while tape and compound below are
      // summed as they are.
      totals.ceiling_boards += static_cast<double>(_summary_int(_payload_value(data, computed::board_sheets.key)));
      totals.ceiling_main += static_cast<double>(_summary_int(_payload_value(data, computed::main_bars.key)));
      totals.ceiling_secondary += static_cast<double>(_summary_int(_payload_value(data, computed::secondary_bars.key)));
      totals.ceiling_perimeter += static_cast<double>(_summary_int(_payload_value(data, computed::perimeter_bars.key)));
      totals.ceiling_hangers += static_cast<double>(_summary_int(_payload_value(data, computed::hanger_sets.key)));
      totals.joint_tape += item_value(item, computed::joint_tape.key);
      totals.joint_compound += item_value(item, computed::joint_compound.key);
    } else if (type == "paint") {
      // The payload's paint type names the row, then the item title, then "Paint". Items that end
      // up with the same name share one row.
      const std::string paint =
          _safe_text(_payload_value(data, paint_keys::type.key), _safe_text(item.title, paint_keys::type.text_default));
      totals.litres_by_paint[paint] += item.primary_qty;
    }
  }
  return totals;
}

}  // namespace

std::vector<ProcurementRow> _build_architecture_procurement_rows(const std::vector<ArchitectureItemResult>& items) {
  const ProjectTotals totals = project_totals(items);
  std::vector<ProcurementRow> rows;
  auto append = [&rows](const std::string& category, const std::string& material, const std::string& material_spec,
                        const std::string& unit, double quantity) {
    // The 1e-9 limit drops zeros and tiny residues of summing; NaN and infinity do not reach a
    // cell. The absolute value is tested, so a negative total would still be listed.
    if (!std::isfinite(quantity) || std::fabs(quantity) < 1e-9) return;
    xlsx::CellValue value;
    // Only these four units give whole numbers, so a new piece unit has to be added here or it is
    // shown with two decimals.
    if (unit == "btg" || unit == "lbr" || unit == "pcs" || unit == "set") {
      value = _summary_int(quantity);
    } else {
      value = _summary_numeric(quantity, unit == "m3" ? 3 : 2);
    }
    rows.push_back({category, material, material_spec, unit, value, ""});
  };
  // The count is taken from the project's summed length per diameter, not wall by wall, so the
  // step to whole bars happens once. The diameter completes the name: "Rebar D" and 8 give "Rebar
  // D8".
  auto append_bars = [&](const LengthByDia& lengths, const char* prefix, const char* material_spec) {
    for (const auto& [dia, length] : lengths) {
      append(_MASONRY_WALL_DISPLAY_LABEL, prefix + std::to_string(dia), material_spec, "btg",
             static_cast<double>(_steel_bar_count_from_length(length)));
    }
  };

  const std::string& masonry = _MASONRY_WALL_DISPLAY_LABEL;
  for (const auto& [type, blocks] : totals.blocks_by_type) append(masonry, type, "masonry block / AAC", "pcs", blocks);
  append(masonry, "Adhesive", "perekat pasangan", "sak", totals.wall[kAdhesive]);
  append(masonry, "Semen", "praktis kolom / mortar", "sak", totals.wall[kCement]);
  append(masonry, "Pasir", "praktis kolom / mortar", "m3", totals.wall[kSand]);
  append(masonry, "Batu Split", "praktis kolom", "m3", totals.wall[kSplit]);
  append(masonry, "Plaster Cement", "default plaster on masonry", "sak", totals.wall[kPlasterCement]);
  append(masonry, "Plaster Sand", "default plaster on masonry", "m3", totals.wall[kPlasterSand]);
  append(masonry, "Plaster Instant", "default plaster on masonry", "sak", totals.wall[kPlasterInstant]);
  append(masonry, "Acian", "default acian on masonry", "sak", totals.wall[kAcian]);
  for (const auto& [label, area] : totals.finish_area_by_label) append(masonry, label, "wall finish", "m2", area);
  append(masonry, "Wall Finish Adhesive", "wall finish", "sak", totals.wall[kWallFinishAdhesive]);
  append(masonry, "Wiremesh KP", "kolom praktis", "m", totals.wall[kColumnWiremesh]);
  append(masonry, "Wiremesh BP", "balok praktis", "m", totals.wall[kBeamWiremesh]);
  append_bars(totals.steel[0], "Rebar D", "praktis kolom");
  append_bars(totals.steel[1], "Stirrup D", "praktis kolom");
  // The practical beams' steel is computed like the columns' and has to be ordered too.
  append_bars(totals.steel[2], "Rebar D", "praktis balok");
  append_bars(totals.steel[3], "Stirrup D", "praktis balok");
  append("Ceiling", "Board Sheets", "panel board", "lbr", totals.ceiling_boards);
  append("Ceiling", "Main Bars", "main profile", "btg", totals.ceiling_main);
  append("Ceiling", "Secondary Bars", "secondary profile", "btg", totals.ceiling_secondary);
  append("Ceiling", "Perimeter Bars", "perimeter profile", "btg", totals.ceiling_perimeter);
  append("Ceiling", "Hanger Sets", "hanger", "set", totals.ceiling_hangers);
  append("Ceiling", "Joint Tape", "joint finishing", "m", totals.joint_tape);
  append("Ceiling", "Joint Compound", "joint finishing", "kg", totals.joint_compound);
  for (const auto& [paint, litres] : totals.litres_by_paint) append("Paint", paint, "cat", "L", litres);
  return rows;
}

xlsx::Worksheet& _build_procurement_sheet(xlsx::Workbook& workbook, const xlsx::Worksheet& template_sheet,
                                          const Json& project, const std::vector<ArchitectureItemResult>& items) {
  std::vector<SheetRow> rows;
  for (ProcurementRow& row : _build_architecture_procurement_rows(items)) {
    // The note column stays blank.
    rows.push_back({row.category, row.material, row.material_spec, row.unit, row.quantity, xlsx::CellValue{}});
  }
  // Headings, widths and the cells of each row go by position, six of each; a new column has to be
  // added to all three.
  return _build_simple_template_sheet(workbook, template_sheet, "PROCUREMENT", _payload_value(project, "name"),
                                      {"Category", "Material", "Specification", "Unit", "Qty", "Catatan"}, rows,
                                      {16.0, 22.0, 24.0, 10.0, 12.0, 26.0});
}

}  // namespace kalvoro::architecture
