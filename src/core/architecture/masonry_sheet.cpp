#include "core/architecture/masonry_sheet.h"

#include <cmath>
#include <string>

#include "core/architecture/calc_bank_rows.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/common/convert.h"
#include "core/common/numbers.h"

namespace kalvoro::architecture {

namespace {

using xlsx::CellStyle;
using xlsx::CellValue;
using xlsx::Worksheet;

enum class Form { text, concrete, dp2, dp3, dp0, whole, length, main_rebar, stirrup };

// A column: its key in a segment row, its key in the wall's data ("@..." for a field of the
// result), and how the value is written.
struct Column {
  const char* segment;
  const char* item;
  Form form;
};

constexpr Column kColumns[32] = {
    {"segment_mark", "@mark", Form::text},
    {"floor", "@floor", Form::text},
    {"type_name", masonry_keys::type_name.key.data(), Form::text},
    {"length_m", masonry_keys::length.key.data(), Form::length},
    {"height_label", "mwComputedHeightLabel", Form::text},
    {"thickness_m", masonry_keys::thickness.key.data(), Form::length},
    {"gross_area_m2", "@area_gross", Form::dp2},
    {"net_area_m2", "@area_net", Form::dp2},
    {"volume_m3", "@volume", Form::dp3},
    {"block_count", "mwComputedBlockCount", Form::dp0},
    {"adhesive_bags", "mwComputedAdhesiveBags", Form::dp2},
    {"opening_area_m2", "mwComputedSketchOpeningAreaM2", Form::dp2},
    {"practical_column_count", "mwComputedPracticalColumnCount", Form::whole},
    {"practical_column_concrete", "mwComputedPracticalColumnConcrete", Form::concrete},
    {"practical_column_volume_m3", "mwComputedPracticalColumnVolumeM3", Form::dp3},
    {"practical_cement_bags", "mwComputedPracticalCementBags", Form::dp2},
    {"practical_sand_m3", "mwComputedPracticalSandM3", Form::dp3},
    {"practical_split_m3", "mwComputedPracticalSplitM3", Form::dp3},
    {"practical_main_bar_count", "mwComputedPracticalMainBarCount", Form::main_rebar},
    {"practical_main_bar_weight_kg", "mwComputedPracticalMainBarWeightKg", Form::dp2},
    {"practical_stirrup_dia_mm", "mwComputedPracticalStirrupDiaMm", Form::stirrup},
    {"practical_stirrup_weight_kg", "mwComputedPracticalStirrupWeightKg", Form::dp2},
    {"finish_face_area_per_side_m2", "mwComputedFinishFaceAreaPerSideM2", Form::dp2},
    {"plaster_area_m2", "mwComputedPlasterAreaM2", Form::dp2},
    {"plaster_cement_bags", "mwComputedPlasterCementBags", Form::dp2},
    {"plaster_sand_m3", "mwComputedPlasterSandM3", Form::dp3},
    {"plaster_instant_bags", "mwComputedPlasterInstantBags", Form::dp2},
    {"acian_area_m2", "mwComputedAcianAreaM2", Form::dp2},
    {"acian_bags", "mwComputedAcianBags", Form::dp2},
    {"ceramic_finish_label", "mwComputedCeramicFinishLabel", Form::text},
    {"ceramic_order_area_m2", "mwComputedCeramicOrderAreaM2", Form::dp2},
    {"ceramic_adhesive_bags", "mwComputedCeramicAdhesiveBags", Form::dp2},
};

const char* const kBaseHeaders[12] = {"Mark",          "Floor",           "Wall Type",      "Length (m)",
                                      "Height (m)",    "Thickness (m)",   "Area Gross (m2)", "Area Net (m2)",
                                      "Volume (m3)",   "Block Count",     "Adhesive (sak)",  "Openings (m2)"};
const char* const kSubHeaders[20] = {
    "Qty(pcs)",         " Concrete",    "Qty (m3)",             "Cement (sak)",      "Sand (m3)",
    " Split (m3)",      "Main Rebar",   "Qty (kg)",             "Stirrup",           "Qty (kg)",
    "Face / Side (m2)", "Plaster (m2)", "Plaster Cement (sak)", "Plaster Sand (m3)", "Plaster Instant (sak)",
    "Acian (m2)",       "Acian (sak)",  "Wall Finish",          "Wall Finish (m2)",  "Wall Finish Adhesive (sak)"};

// Widths of B to AG.
constexpr double kWidths[32] = {14.0, 13.0, 12.28515625, 10.28515625, 17.0, 10.28515625, 13.0, 13.0,
                                13.0, 13.0, 13.0, 13.0, 13.0, 13.0, 13.0, 13.5703125,
                                10.28515625, 13.0, 12.85546875, 10.28515625, 13.0, 13.0, 13.0, 13.0,
                                13.0, 13.0, 13.0, 13.0, 13.0, 18.0, 13.0, 13.0};

constexpr int kFirstColumn = 2;   // B
constexpr int kLastColumn = 33;   // AG
constexpr int kKpColumn = 14;     // N
constexpr int kFinishColumn = 24; // X
constexpr int kRebarColumn = 20;  // T

const Json& field(const ArchitectureItemResult& wall, const Json& source, bool segment, const Column& column,
                  Json& scratch) {
  if (segment || column.item[0] != '@') return _payload_value(source, segment ? column.segment : column.item);
  const std::string name = column.item + 1;
  if (name == "mark") scratch = wall.mark;
  else if (name == "floor") scratch = wall.floor;
  else if (name == "area_gross") scratch = wall.area_gross;
  else if (name == "area_net") scratch = wall.area_net;
  else scratch = wall.volume;
  return scratch;
}

SheetRow masonry_row(const ArchitectureItemResult& wall, const Json& source, bool segment) {
  SheetRow row;
  row.reserve(32);
  auto key = [&](const char* segment_key, const char* item_key) {
    return _payload_value(source, segment ? segment_key : item_key);
  };
  const long long kp_count = _truncated_whole(key("practical_column_count", "mwComputedPracticalColumnCount"));
  Json scratch;
  for (const Column& column : kColumns) {
    const Json& value = field(wall, source, segment, column, scratch);
    switch (column.form) {
      case Form::text: row.emplace_back(_safe_text(value)); break;
      case Form::concrete: row.emplace_back(_safe_text(value, "K225")); break;
      case Form::dp2: row.emplace_back(round_half_even(_safe_float(value, 0.0), 2)); break;
      case Form::dp3: row.emplace_back(round_half_even(_safe_float(value, 0.0), 3)); break;
      case Form::dp0: row.emplace_back(round_half_even(_safe_float(value, 0.0), 0)); break;
      case Form::whole: row.emplace_back(_truncated_whole(value)); break;
      case Form::length:
        if (segment) row.emplace_back(round_half_even(_safe_float(value, 0.0), 2));
        else row.emplace_back(_as_stored_cell(value));
        break;
      case Form::main_rebar:
        row.emplace_back(kp_count == 0 ? std::string("-")
                                       : std::to_string(_truncated_whole(value)) + "D" +
                                             std::to_string(_truncated_whole(key("practical_main_dia_mm",
                                                                          "mwComputedPracticalMainDiaMm"))));
        break;
      case Form::stirrup:
        row.emplace_back(kp_count == 0 ? std::string("-")
                                       : "D" + std::to_string(_truncated_whole(value)) + "-" +
                                             std::to_string(_truncated_whole(key("practical_stirrup_spacing_mm",
                                                                          "mwComputedPracticalStirrupSpacingMm"))));
        break;
    }
  }
  return row;
}

CellStyle with_border(CellStyle style) {
  style.border = _TABLE_BORDER;
  return style;
}

// The group header look: the template's N4, centred, in yellow, boxed over its columns.
void write_group_header(Worksheet& sheet, const CellStyle& n4, int first, int last, const std::string& text) {
  sheet.merge_cells(xlsx::make_range(4, first, 4, last));
  sheet.set_value(4, first, text);
  CellStyle look = _centred_style(n4, false);
  look.font.color = xlsx::Color::from_rgb("FFFFFF00");
  for (int column = first; column <= last; ++column) {
    CellStyle edge = look;
    edge.border.top = _THIN_SIDE;
    edge.border.bottom = _THIN_SIDE;
    if (column == first) edge.border.left = _THIN_SIDE;
    if (column == last) edge.border.right = _THIN_SIDE;
    sheet.set_style(4, column, edge);
  }
}

}  // namespace

std::vector<SheetRow> _masonry_rows(const std::vector<const ArchitectureItemResult*>& items) {
  std::vector<SheetRow> rows;
  for (const ArchitectureItemResult* wall : items) {
    // The segment rows as the other outputs read them: mark, floor and type filled in.
    const std::vector<Json> segments = _computed_masonry_segment_rows(*wall);
    if (segments.empty()) rows.push_back(masonry_row(*wall, wall->data, false));
    for (const Json& segment : segments) rows.push_back(masonry_row(*wall, segment, true));
  }
  return rows;
}

Worksheet& _build_masonry_template_sheet(xlsx::Workbook& workbook, Worksheet& template_sheet, const Json& project,
                                         const std::vector<SheetRow>& rows) {
  workbook.rename_sheet(template_sheet.name(), _MASONRY_WALL_SHEET_TITLE);
  Worksheet& sheet = workbook.sheet(_MASONRY_WALL_SHEET_TITLE);
  // The template's looks, read before any of them is overwritten.
  const CellStyle b4 = sheet.style(4, 2);
  const CellStyle n4 = sheet.style(4, kKpColumn);
  const CellStyle n5 = sheet.style(5, kKpColumn);
  std::vector<CellStyle> row5, row6;
  for (int column = kFirstColumn; column <= kLastColumn; ++column) {
    row5.push_back(sheet.style(5, column));
    row6.push_back(sheet.style(6, column));
  }
  const double row5_height = round_half_even(sheet.row_height(5).value_or(41.25) * 0.8, 2);
  const std::optional<double> row6_height = sheet.row_height(6);

  _apply_title_block(sheet, sheet, _MASONRY_WALL_SHEET_TITLE, _payload_value(project, "name"));
  if (sheet.last_row() >= 6) _clear_sheet_values(sheet, 6, 2, sheet.last_row(), 40);
  sheet.set_frozen_panes(xlsx::CellRef{6, 2});
  const std::vector<xlsx::CellRange> merges = sheet.merged_ranges();
  for (const xlsx::CellRange& range : merges) {
    sheet.unmerge_cells(range);
    for (int row = range.first_row; row <= range.last_row; ++row) {
      for (int column = range.first_column; column <= range.last_column; ++column) {
        if (row != range.first_row || column != range.first_column) sheet.remove_cell(row, column);
      }
    }
  }
  for (int k = 0; k < 32; ++k) sheet.set_column_width(kFirstColumn + k, kWidths[k]);
  sheet.set_row_height(5, row5_height);

  CellStyle base_header = with_border(_centred_style(b4, true));
  CellStyle base_lower;
  base_lower.fill = b4.fill;
  base_lower.border = _TABLE_BORDER;
  for (int k = 0; k < 12; ++k) {
    const int column = kFirstColumn + k;
    sheet.merge_cells(xlsx::make_range(4, column, 5, column));
    sheet.set_value(4, column, std::string(kBaseHeaders[k]));
    sheet.set_style(4, column, base_header);
    sheet.clear_value(5, column);
    sheet.set_style(5, column, base_lower);
  }
  write_group_header(sheet, n4, kKpColumn, kFinishColumn - 1, "KOLOM PRAKTIS (KP)");
  write_group_header(sheet, n4, kFinishColumn, kLastColumn, "BASE FINISH ON MASONRY");
  const CellStyle finish_sub = with_border(_centred_style(n5, true));
  for (int k = 0; k < 20; ++k) {
    const int column = kKpColumn + k;
    sheet.set_value(5, column, std::string(kSubHeaders[k]));
    sheet.set_style(5, column,
                    column < kFinishColumn
                        ? with_border(_centred_style(row5[static_cast<size_t>(column - kFirstColumn)], false))
                        : finish_sub);
  }

  if (rows.empty()) {
    sheet.set_value(6, 2, std::string("Belum ada data."));
    sheet.set_style(6, 2, with_border(row6[0]));
    sheet.set_row_height(6, row6_height);
    sheet.set_print_area(xlsx::make_range(1, 2, 6, kLastColumn));
    return sheet;
  }
  std::vector<xlsx::StyleId> data_looks;
  for (int column = kFirstColumn; column <= kLastColumn; ++column) {
    CellStyle look = with_border(row6[static_cast<size_t>(column - kFirstColumn)]);
    if (column >= kRebarColumn) look = _centred_style(look, false);
    data_looks.push_back(workbook.style_id(look));
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    const int row = 6 + static_cast<int>(r);
    sheet.set_row_height(row, row6_height);
    for (size_t k = 0; k < rows[r].size() && k < data_looks.size(); ++k) {
      const int column = kFirstColumn + static_cast<int>(k);
      sheet.set_value(row, column, rows[r][k]);
      sheet.set_style_id(row, column, data_looks[k]);
    }
  }
  sheet.set_print_area(xlsx::make_range(1, 2, 5 + static_cast<int>(rows.size()), kLastColumn));
  return sheet;
}

}  // namespace kalvoro::architecture
