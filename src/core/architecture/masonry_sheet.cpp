/*
 * Turns masonry wall results into the cells of one sheet in two steps that meet in the vector of
 * rows. _masonry_rows makes rows of 32 cells, with kColumns deciding where each value comes from
 * and how it is written. _build_masonry_template_sheet keeps the template's styles, strips the
 * sheet of old values and merges, and writes headers and rows back in those styles. kColumns,
 * kWidths and the two header tables run in the same column order, so adding or moving a column
 * means changing them together.
 */
#include "core/architecture/masonry_sheet.h"

#include <cmath>
#include <string>

#include "core/architecture/calc_bank_rows.h"
#include "core/architecture/masonry_computed_keys.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/common/convert.h"
#include "core/common/numbers.h"

namespace kalvoro::architecture {
namespace ck = masonry_computed_keys;
namespace rk = masonry_row_keys;

namespace {

using xlsx::CellStyle;
using xlsx::CellValue;
using xlsx::Worksheet;

// How a value becomes a cell: dp0, dp2 and dp3 round to that many decimals, whole truncates, and
// concrete is text with K225 as its fallback. length also depends on the kind of row, and
// main_rebar and stirrup read further keys.
enum class Form { text, concrete, dp2, dp3, dp0, whole, length, main_rebar, stirrup };

// A column: its key in a segment row, its key in the wall's data ("@..." for a field of the
// result), and how the value is written.
struct Column {
  std::string_view segment;
  std::string_view item;
  Form form;
};

// Entry k lands in sheet column kFirstColumn + k: 12 entries for B to M, 10 for N to W and 10 for
// X to AG. Only item names may carry the @, since field looks segment keys up as they stand.
constexpr Column kColumns[32] = {
    {rk::segment_mark, "@mark", Form::text},
    {rk::floor, "@floor", Form::text},
    {rk::type_name, masonry_keys::type_name.key, Form::text},
    {rk::length_m, masonry_keys::length.key, Form::length},
    {rk::height_label, ck::height_label, Form::text},
    {rk::thickness_m, masonry_keys::thickness.key, Form::length},
    {rk::gross_area_m2, "@area_gross", Form::dp2},
    {rk::net_area_m2, "@area_net", Form::dp2},
    {rk::volume_m3, "@volume", Form::dp3},
    {rk::block_count, ck::block_count, Form::dp0},
    {rk::adhesive_bags, ck::adhesive_bags, Form::dp2},
    {rk::opening_area_m2, ck::sketch_opening_area_m2, Form::dp2},
    {rk::practical_column_count, ck::practical_column_count, Form::whole},
    {rk::practical_column_concrete, ck::practical_column_concrete, Form::concrete},
    {rk::practical_column_volume_m3, ck::practical_column_volume_m3, Form::dp3},
    {rk::practical_cement_bags, ck::practical_cement_bags, Form::dp2},
    {rk::practical_sand_m3, ck::practical_sand_m3, Form::dp3},
    {rk::practical_split_m3, ck::practical_split_m3, Form::dp3},
    {rk::practical_main_bar_count, ck::practical_main_bar_count, Form::main_rebar},
    {rk::practical_main_bar_weight_kg, ck::practical_main_bar_weight_kg, Form::dp2},
    {rk::practical_stirrup_dia_mm, ck::practical_stirrup_dia_mm, Form::stirrup},
    {rk::practical_stirrup_weight_kg, ck::practical_stirrup_weight_kg, Form::dp2},
    {rk::finish_face_area_per_side_m2, ck::finish_face_area_per_side_m2, Form::dp2},
    {rk::plaster_area_m2, ck::plaster_area_m2, Form::dp2},
    {rk::plaster_cement_bags, ck::plaster_cement_bags, Form::dp2},
    {rk::plaster_sand_m3, ck::plaster_sand_m3, Form::dp3},
    {rk::plaster_instant_bags, ck::plaster_instant_bags, Form::dp2},
    {rk::acian_area_m2, ck::acian_area_m2, Form::dp2},
    {rk::acian_bags, ck::acian_bags, Form::dp2},
    {rk::ceramic_finish_label, ck::ceramic_finish_label, Form::text},
    {rk::ceramic_order_area_m2, ck::ceramic_order_area_m2, Form::dp2},
    {rk::ceramic_adhesive_bags, ck::ceramic_adhesive_bags, Form::dp2},
};

const char* const kBaseHeaders[12] = {"Mark",          "Floor",           "Wall Type",      "Length (m)",
                                      "Height (m)",    "Thickness (m)",   "Area Gross (m2)", "Area Net (m2)",
                                      "Volume (m3)",   "Block Count",     "Adhesive (sak)",  "Openings (m2)"};
// Row 5 headers from N on. The first 10 belong to the practical columns and the other 10 to the
// finishes, matching kFinishColumn - kKpColumn = 24 - 14.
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

// Sheet columns count from 1, so A is 1. B to AG makes 33 - 2 + 1 = 32 columns, the length of
// kColumns and kWidths.
constexpr int kFirstColumn = 2;   // B
constexpr int kLastColumn = 33;   // AG
constexpr int kKpColumn = 14;     // N
constexpr int kFinishColumn = 24; // X
constexpr int kRebarColumn = 20;  // T

// Finds the value of one column. An @ name puts the result's field into the caller's scratch, so
// that the returned reference outlives this call; the next @ column overwrites it, so the value
// must be used before then.
const Json& field(const ArchitectureItemResult& wall, const Json& source, bool segment, const Column& column,
                  Json& scratch) {
  if (segment || column.item[0] != '@') return _payload_value(source, segment ? column.segment : column.item);
  const std::string_view name = column.item.substr(1);
  // A name not matched here falls through to the volume, so a new @ column needs a branch of its
  // own.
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
  auto key = [&](std::string_view segment_key, std::string_view item_key) {
    return _payload_value(source, segment ? segment_key : item_key);
  };
  // Read ahead of the loop because two columns depend on it: without practical columns, the main
  // rebar and stirrup cells show a dash.
  const long long kp_count = _truncated_whole(key(rk::practical_column_count, ck::practical_column_count));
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
      // A segment's length and thickness are rounded to 2 decimals; a whole wall's pass through
      // _as_stored_cell without rounding here.
      case Form::length:
        if (segment) row.emplace_back(round_half_even(_safe_float(value, 0.0), 2));
        else row.emplace_back(_as_stored_cell(value));
        break;
      // The count is this column's value and the diameter comes from a second key: 4 bars of 8 mm
      // read 4D8. Stirrups work the same way with their spacing, so 6 mm at 200 mm reads D6-200.
      case Form::main_rebar:
        row.emplace_back(kp_count == 0 ? std::string("-")
                                       : std::to_string(_truncated_whole(value)) + "D" +
                                             std::to_string(_truncated_whole(key(rk::practical_main_dia_mm,
                                                                          ck::practical_main_dia_mm))));
        break;
      case Form::stirrup:
        row.emplace_back(kp_count == 0 ? std::string("-")
                                       : "D" + std::to_string(_truncated_whole(value)) + "-" +
                                             std::to_string(_truncated_whole(key(rk::practical_stirrup_spacing_mm,
                                                                          ck::practical_stirrup_spacing_mm))));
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
  // A merged range draws its outline from the borders of the cells under it, so each cell is
  // styled: top and bottom on all of them, left and right only at the two ends.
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
    // A wall without segment rows still gets one row, from its own data. Otherwise only its
    // segments are listed, so the wall's figures do not stand beside the parts that make them up.
    if (segments.empty()) rows.push_back(masonry_row(*wall, wall->data(), false));
    for (const Json& segment : segments) rows.push_back(masonry_row(*wall, segment, true));
  }
  return rows;
}

// The order of steps matters: styles are read first, then values and merges are cleared, then
// headers and data are written. Template rows 4 and 5 supply the header looks and row 6 the look
// of every data row.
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
  // Row 5 shrinks to 80 percent of its template height; with no height set there, 41.25 * 0.8
  // gives 33.
  const double row5_height = round_half_even(sheet.row_height(5).value_or(41.25) * 0.8, 2);
  const std::optional<double> row6_height = sheet.row_height(6);

  _apply_title_block(sheet, sheet, _MASONRY_WALL_SHEET_TITLE, _payload_value(project, "name"));
  // Clears up to column 40, past AG, so that template values do not remain below or beside the new
  // rows.
  if (sheet.last_row() >= 6) _clear_sheet_values(sheet, 6, 2, sheet.last_row(), 40);
  sheet.set_frozen_panes(xlsx::CellRef{6, 2});
  // Works on a copy of the list, because unmerging changes the sheet's own. Every old merge has to
  // go before the headers are merged again, since overlapping merged ranges make an invalid sheet.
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
  // All finish headers share the look of N5, while each practical column header keeps its own look
  // from row 5.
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
  // Each column's style is registered once and its id reused for every row.
  std::vector<xlsx::StyleId> data_looks;
  for (int column = kFirstColumn; column <= kLastColumn; ++column) {
    CellStyle look = with_border(row6[static_cast<size_t>(column - kFirstColumn)]);
    if (column >= kRebarColumn) look = _centred_style(look, false);
    data_looks.push_back(workbook.style_id(look));
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    const int row = 6 + static_cast<int>(r);
    sheet.set_row_height(row, row6_height);
    // Bounded by both lengths: a short row leaves its last cells unwritten, and values past AG are
    // dropped.
    for (size_t k = 0; k < rows[r].size() && k < data_looks.size(); ++k) {
      const int column = kFirstColumn + static_cast<int>(k);
      sheet.set_value(row, column, rows[r][k]);
      sheet.set_style_id(row, column, data_looks[k]);
    }
  }
  // Data starts at row 6, so 3 rows end at 5 + 3 = 8.
  sheet.set_print_area(xlsx::make_range(1, 2, 5 + static_cast<int>(rows.size()), kLastColumn));
  return sheet;
}

}  // namespace kalvoro::architecture
