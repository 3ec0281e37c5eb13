/*
 * Turns computed structural results into a buying list and writes that list as a worksheet. The
 * row builder sums concrete and working-floor volumes itself, takes steel, formwork and block
 * quantities from the aggregated totals, and tops up the concrete rows' cement, sand and gravel
 * with the screed those rows leave out. Every quantity then passes through one helper that drops
 * near-zero values and rounds by unit. The sheet builder recomputes nothing: it numbers the rows,
 * shifts their six fields one column to the right of the number, and borrows cell looks from
 * another sheet.
 */
#include "core/reports/structure_procurement.h"

#include <cmath>
#include <map>
#include <string>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/engine/aggregation.h"
#include "core/engine/export_items.h"
#include "core/reports/share_text.h"
#include "core/reports/structure_rows.h"
#include "core/reports/structure_workbook_cells.h"

namespace kalvoro::reports {

using xlsx::CellStyle;
using xlsx::Worksheet;

namespace {

const std::string kSheetName = "PROCUREMENT";
constexpr int kFirstColumn = 2;  // B
constexpr int kLastColumn = 8;   // H
constexpr int kHeaderRow = 4;
constexpr int kFirstDataRow = 5;

// A quantity that comes to nothing is not worth a line.
void append_row(std::vector<ProcurementRow>& rows, const std::string& category, const std::string& material,
                const std::string& material_spec, const std::string& unit, double quantity,
                const std::string& notes) {
  // The finite check comes first because a NaN fails the less-than test and would go on to the
  // rounding.
  if (!std::isfinite(quantity) || std::fabs(quantity) < 1e-9) return;
  RowValue stored;
  // Counted units become whole numbers and the rest stay reals, and the sheet tells the two apart
  // by variant type. A new counted unit has to be added here, or it is stored as a real with 2
  // decimals.
  if (unit == "btg" || unit == "lbr" || unit == "pcs") {
    stored = checked_count(round_half_even(quantity, 0));
  } else if (unit == "m3") {
    stored = round_half_even(quantity, 3);
  } else {
    stored = round_half_even(quantity, 2);
  }
  rows.push_back({category, material, material_spec, unit, stored, notes});
}

void copy_look(const Worksheet& look_sheet, int from_row, Worksheet& sheet, int row, int column) {
  _copy_visual_cell_style(look_sheet, from_row, kFirstColumn, sheet, row, column);
}

// Reads the cell's present style and changes only its alignment, so font and fill copied earlier
// survive. Call it after copy_look.
void place(Worksheet& sheet, int row, int column, const std::string& horizontal, bool wrap) {
  CellStyle style = sheet.style(row, column);
  style.alignment.horizontal = horizontal;
  style.alignment.vertical = "center";
  style.alignment.wrap_text = wrap;
  sheet.set_style(row, column, style);
}

}  // namespace

// loss is needed even when both totals are passed in, since the volumes per grade and the B0
// volume are still summed here. reuse matters only when the totals have to be aggregated.
std::vector<ProcurementRow> _build_structure_procurement_rows(const std::vector<engine::CalculationResult>& items,
                                                              const engine::LossFactors& loss,
                                                              const engine::ReuseFactors& reuse,
                                                              const std::optional<engine::AggregatedTotals>& totals,
                                                              const std::optional<MaterialTotals>& materials) {
  engine::AggregatedTotals project = totals ? *totals : engine::aggregate_project_data(items, loss, reuse);
  MaterialTotals mix = materials ? *materials
                                 : _build_concrete_rows(export_utils::_expand_items_for_export(items), loss).materials;

  // The loss is a percentage: 5 gives a factor of 1.05.
  double factor = 1.0 + loss.concrete / 100.0;
  std::map<std::string, double> by_grade;  // grades sort as text: K175 before K225
  double b0_with_loss = 0.0;
  for (const auto& item : items) {
    // Two items of 10 and 5 m3 in one grade at 5 % loss end as a single 15.75 m3 entry.
    if (item.volume > 0.0) by_grade[export_utils::_safe_text(item.concrete)] += item.volume * factor;
    // Every working floor is bought, whatever the concrete rows show.
    if (item.b0_volume > 0.0) b0_with_loss += item.b0_volume * factor;
    // The concrete rows leave the screed under footings and beams on the ground out of their
    // materials; it is mixed all the same (plastic sheeting is no concrete).
    if (item.b0_volume > 0.0 && !_is_screed_b0_item(item) &&
        _resolve_item_b0_mode(item, item.source_data) != "plastik_cor") {
      // _build_concrete_rows adds screed materials just for items that _is_screed_b0_item accepts,
      // so the negated test above covers the others and counts no item twice. Materials passed in
      // by a caller must follow the same split.
      const engine::MixRow screed = b0_mix();
      mix.cement += item.b0_volume * factor * screed.cement;
      mix.sand += item.b0_volume * factor * screed.sand;
      mix.split += item.b0_volume * factor * screed.gravel;
    }
  }

  std::vector<ProcurementRow> rows;
  for (const auto& [grade, volume] : by_grade) {
    append_row(rows, "Concrete", "Beton " + grade, "volume cor + loss", "m3", volume, "Referensi kebutuhan cor");
  }
  append_row(rows, "Concrete", "Lantai Kerja / B0", "volume + loss", "m3", b0_with_loss, "Referensi lantai kerja");
  append_row(rows, "Concrete", "Semen", "mix design beton + B0", "sak", mix.cement, "");
  append_row(rows, "Concrete", "Pasir", "mix design beton + B0", "m3", mix.sand, "");
  append_row(rows, "Concrete", "Batu Split", "mix design beton + B0", "m3", mix.split, "");
  // Each diameter gives two lines for the same steel, one by weight and one in stock bars. They
  // are alternative units, not amounts to add together.
  for (const auto& [dia, steel] : project.steel_by_dia) {
    std::string material = "Besi Beton D" + std::to_string(dia);
    append_row(rows, "Steel", material, "total berat + loss", "kg", steel.total_weight_with_loss,
               "Akumulasi semua batang dan stirrup");
    append_row(rows, "Steel", material, "setara batang standar 12 m", "btg", static_cast<double>(steel.bars_std),
               "Unit pembelian standar");
  }
  append_row(rows, "Formwork", "Plywood", "panel 1.2 x 2.4", "lbr", static_cast<double>(project.plywood.to_buy), "");
  append_row(rows, "Formwork", "Kayu / Balok", "rangka bekisting", "btg", static_cast<double>(project.wood.to_buy),
             "");
  append_row(rows, "Formwork", "Batako", "bekisting batako", "pcs", static_cast<double>(project.batako.pieces), "");
  append_row(rows, "Formwork", "Mortar Batako", "bekisting batako", "m3", project.batako.mortar, "");
  return rows;
}

void _build_structure_procurement_sheet(xlsx::Workbook& workbook, const Json& project,
                                        const std::vector<ProcurementRow>& rows, const Worksheet& look_sheet) {
  // Removing the old sheet first lets the report be built again on the same workbook. look_sheet
  // must be a different sheet, because its cells are read after this removal.
  if (workbook.has_sheet(kSheetName)) workbook.remove_sheet(kSheetName);
  Worksheet& sheet = workbook.add_sheet(kSheetName);
  // Seven columns print on one page across.
  xlsx::PageSetup page;
  page.orientation = "landscape";
  page.fit_to_width = 1;
  // Zero leaves the page count downwards open, so a long list runs over several pages instead of
  // being shrunk onto one.
  page.fit_to_height = 0;
  sheet.set_page_setup(page);

  // Both title lines span B to H, and a merged range shows its top-left cell, so value and style
  // go to column B alone.
  sheet.merge_cells(xlsx::make_range(1, kFirstColumn, 1, kLastColumn));
  sheet.merge_cells(xlsx::make_range(2, kFirstColumn, 2, kLastColumn));
  sheet.set_value(1, kFirstColumn, std::string("PROCUREMENT SUMMARY"));
  sheet.set_value(2, kFirstColumn, export_utils::_safe_text(find_key(project, "name"), "Project"));
  for (int row = 1; row <= 2; ++row) {
    copy_look(look_sheet, row, sheet, row, kFirstColumn);
    CellStyle style = sheet.style(row, kFirstColumn);
    style.alignment.horizontal = "center";
    style.alignment.vertical = "center";
    sheet.set_style(row, kFirstColumn, style);
  }

  // One width per column from B to H. This array and the captions must both keep seven entries, as
  // the loops below run to a fixed 7.
  const double widths[] = {8.0, 18.0, 22.0, 25.0, 10.0, 14.0, 28.0};
  for (int i = 0; i < 7; ++i) sheet.set_column_width(kFirstColumn + i, widths[i]);

  const char* captions[] = {"NO", "CATEGORY", "MATERIAL", "SPECIFICATION", "UNIT", "QTY", "NOTES"};
  for (int i = 0; i < 7; ++i) {
    int column = kFirstColumn + i;
    sheet.set_value(kHeaderRow, column, std::string(captions[i]));
    copy_look(look_sheet, 6, sheet, kHeaderRow, column);
    place(sheet, kHeaderRow, column, "center", true);
    sheet.set_border(kHeaderRow, column, _ARCH_TABLE_BORDER());
  }

  // Without this early return the last row would come out as 4, the header row, and the print area
  // would cut off the message.
  if (rows.empty()) {
    sheet.set_value(kFirstDataRow, kFirstColumn, std::string("Belum ada data procurement."));
    copy_look(look_sheet, 7, sheet, kFirstDataRow, kFirstColumn);
    sheet.set_border(kFirstDataRow, kFirstColumn, _ARCH_TABLE_BORDER());
    sheet.set_print_area(xlsx::make_range(1, kFirstColumn, kFirstDataRow, kLastColumn));
    // Freezing at B5 keeps rows 1 to 4 and column A in view while scrolling.
    sheet.set_frozen_panes(xlsx::CellRef{kFirstDataRow, kFirstColumn});
    return;
  }

  int row = kFirstDataRow;
  long long number = 0;
  for (const auto& fields : rows) {
    sheet.set_row_height(row, 20.1);
    sheet.set_value(row, kFirstColumn, ++number);
    // Field 0 goes to column C, so the quantity at index 4 lands in 2 + 1 + 4 = 7, column G, which
    // the number format below relies on.
    for (size_t i = 0; i < 6 && i < fields.size(); ++i) _set_cell_value(sheet, row, kFirstColumn + 1 + static_cast<int>(i), fields[i]);
    for (int column = kFirstColumn; column <= kLastColumn; ++column) {
      copy_look(look_sheet, 7, sheet, row, column);
      sheet.set_border(row, column, _ARCH_TABLE_BORDER());
      // Number, category, unit and quantity are centred; material, specification and notes read
      // from the left.
      bool centred = column == 2 || column == 3 || column == 6 || column == 7;
      place(sheet, row, column, centred ? "center" : "left", true);
    }
    if (fields.size() > 4) {
      const RowValue& quantity = fields[4];
      std::optional<double> value;
      if (const auto* whole = std::get_if<long long>(&quantity)) value = static_cast<double>(*whole);
      if (const auto* real = std::get_if<double>(&quantity)) value = *real;
      // An empty or text quantity leaves value unset and keeps the format it has.
      if (value) {
        std::string unit = std::holds_alternative<std::string>(fields[3]) ? std::get<std::string>(fields[3]) : "";
        // Whole values show no decimals whatever the unit: 12.0 kg shows as 12, 12.5 kg as 12.50
        // and 3.25 m3 as 3.250.
        std::string format = *value == std::floor(*value) ? "0" : (unit == "m3" ? "0.000" : "0.00");
        sheet.set_number_format(row, 7, format);
      }
    }
    ++row;
  }
  // The loop leaves row one past the end: three rows fill 5 to 7 and leave row at 8.
  int last = row - 1;
  _apply_architecture_like_border(sheet, kHeaderRow, last, kFirstColumn, kLastColumn);
  sheet.set_frozen_panes(xlsx::CellRef{kFirstDataRow, kFirstColumn});
  sheet.set_print_area(xlsx::make_range(1, kFirstColumn, last, kLastColumn));
}

}  // namespace kalvoro::reports
