/*
 * Turns a room plan into a five-sheet workbook and saves it. The rows come ready from
 * build_room_plan_export_rows; what is decided here is how they are laid out. Each sheet is
 * described by a list of columns, each with a header, a width and a reader for one value, and
 * _build_sheet writes such a list for its own row type. The styles are registered once per
 * workbook and shared by the sheets, so make_looks has to run before the first sheet is filled.
 */
#include "core/roomplan/room_plan_export.h"

#include <cmath>
#include <functional>

#include "core/common/numbers.h"
#include "core/roomplan/room_plan_bridge.h"

namespace kalvoro::roomplan {
namespace {

using xlsx::CellValue;

// The ids are handed out by the workbook given to make_looks, so a set of looks goes with that
// book alone.
struct SheetLooks {
  xlsx::StyleId title = 0;
  xlsx::StyleId subtitle = 0;
  xlsx::StyleId header = 0;
  xlsx::StyleId cell = 0;
  xlsx::StyleId empty_note = 0;
};

// The font is bold at every size. The colour is six hex digits without a leading sign.
xlsx::Font font(double size, const char* rgb) {
  xlsx::Font result;
  result.size = size;
  result.bold = true;
  result.color = xlsx::Color::from_rgb(rgb);
  return result;
}

// Registers each look once, so cells carry a small id rather than a full style. The empty note
// gets the table border but no alignment, so its text is neither centred nor wrapped by the style.
SheetLooks make_looks(xlsx::Workbook& book) {
  const xlsx::Border table_border = xlsx::Border::all({"thin", xlsx::Color::from_rgb("D6DFEC")});
  xlsx::Alignment table_alignment;
  table_alignment.horizontal = "center";
  table_alignment.vertical = "center";
  table_alignment.wrap_text = true;

  SheetLooks looks;
  xlsx::CellStyle title;
  title.font = font(15.0, "0B1D3A");
  looks.title = book.style_id(title);
  xlsx::CellStyle subtitle;
  subtitle.font = font(11.0, "506989");
  looks.subtitle = book.style_id(subtitle);
  xlsx::CellStyle header;
  header.font.bold = true;
  header.font.color = xlsx::Color::from_rgb("FFFFFF");
  header.fill = xlsx::Fill::solid(xlsx::Color::from_rgb("203D67"));
  header.border = table_border;
  header.alignment = table_alignment;
  looks.header = book.style_id(header);
  xlsx::CellStyle cell;
  cell.border = table_border;
  cell.alignment = table_alignment;
  looks.cell = book.style_id(cell);
  xlsx::CellStyle empty_note;
  empty_note.border = table_border;
  looks.empty_note = book.style_id(empty_note);
  return looks;
}

// One sheet column for a given row type. The reader returns a finished CellValue, so _build_sheet
// need not know which field or type lies behind it. The header is a bare pointer and must outlive
// the column, as string literals do.
template <typename Row>
struct Column {
  const char* header;
  double width;
  std::function<CellValue(const Row&)> value;
};

// The reader captures the member pointer by value, not a row, so one column serves all the rows of
// its sheet.
template <typename Row>
Column<Row> text(const char* header, double width, std::string Row::*field) {
  return {header, width, [field](const Row& row) { return CellValue(row.*field); }};
}

// The int is widened to long long, the same whole-number type that order_quantity puts in a cell.
template <typename Row>
Column<Row> whole(const char* header, double width, int Row::*field) {
  return {header, width, [field](const Row& row) { return CellValue(static_cast<long long>(row.*field)); }};
}

// The value itself is rounded, not just its display: at two decimals 0.125 is stored as 0.12 and
// 0.375 as 0.38.
template <typename Row>
Column<Row> real(const char* header, double width, double Row::*field, int decimals) {
  return {header, width, [field, decimals](const Row& row) { return CellValue(_fmt(row.*field, decimals)); }};
}

// An order in whole purchase units is written as a whole number.
CellValue order_quantity(const RoomProcurementRow& row) {
  // Rounding comes first, so 12.0004 counts as whole and is written as 12, while 12.5 stays a
  // real. The size limit keeps the cast within long long and also turns away infinity; a NaN
  // already fails the equality.
  const double rounded = _fmt(row.order_qty, 3);
  if (rounded == std::trunc(rounded) && std::abs(rounded) < 1e15) return static_cast<long long>(rounded);
  return rounded;
}

// Fills rows 1 and 2 of the second column. The title is the sheet's own name, so renaming a sheet
// changes its title too. An empty plan code or floor name shows as a dash, as in "Plan: - | Floor:
// -".
void _write_title_block(xlsx::Worksheet& sheet, const RoomPlanDraft& draft, const SheetLooks& looks) {
  sheet.set_value(1, 2, sheet.name());
  sheet.set_style_id(1, 2, looks.title);
  const std::string plan = draft.plan_code.empty() ? "-" : draft.plan_code;
  const std::string floor = draft.floor_name.empty() ? "-" : draft.floor_name;
  sheet.set_value(2, 2, "Plan: " + plan + " | Floor: " + floor);
  sheet.set_style_id(2, 2, looks.subtitle);
}

// Row 3 stays blank between the title block and the header in row 4, and data starts in row 5.
// Column 1 is only a margin.
template <typename Row>
void _build_sheet(xlsx::Worksheet& sheet, const RoomPlanDraft& draft, const SheetLooks& looks,
                  const std::vector<Column<Row>>& columns, const std::vector<Row>& rows) {
  constexpr int kHeaderRow = 4;
  constexpr int kFirstColumn = 2;
  _write_title_block(sheet, draft, looks);
  sheet.set_column_width(1, kRoomPlanMarginWidth);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // Sheet columns count from 1 and the margin takes the first, so c = 0 lands in column 2 and
    // the thirteenth schedule column, c = 12, in column 14.
    const int column = kFirstColumn + static_cast<int>(c);
    sheet.set_value(kHeaderRow, column, std::string(columns[c].header));
    sheet.set_style_id(kHeaderRow, column, looks.header);
    sheet.set_column_width(column, columns[c].width);
  }
  // Without rows the sheet still has its header, and a note in the first data row shows that the
  // list is empty.
  if (rows.empty()) {
    sheet.set_row_height(kHeaderRow + 1, kRoomPlanDataRowHeight);
    sheet.set_value(kHeaderRow + 1, kFirstColumn, std::string("Belum ada data."));
    sheet.set_style_id(kHeaderRow + 1, kFirstColumn, looks.empty_note);
    return;
  }
  int row_number = kHeaderRow + 1;
  for (const Row& row : rows) {
    sheet.set_row_height(row_number, kRoomPlanDataRowHeight);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const int column = kFirstColumn + static_cast<int>(c);
      sheet.set_value(row_number, column, columns[c].value(row));
      // The look is set even where the value is an empty text, which keeps the table's borders
      // unbroken.
      sheet.set_style_id(row_number, column, looks.cell);
    }
    ++row_number;
  }
}

// The order of this list is the order on the sheet, here and in the lists below.
std::vector<Column<RoomScheduleRow>> schedule_columns() {
  using R = RoomScheduleRow;
  return {whole<R>("NO", 7, &R::no),
          text<R>("ROOM CODE", 11, &R::room_code),
          text<R>("ROOM NAME", 18, &R::room_name),
          text<R>("FLOOR", 12, &R::floor),
          text<R>("FINISH TEMPLATE", 14, &R::finish_template),
          text<R>("FINISH MATERIAL", 22, &R::finish_material),
          text<R>("LAYER STACK", 13, &R::layer_stack),
          real<R>("GROSS AREA (m2)", 14, &R::gross_area_m2, 2),
          real<R>("VOID AREA (m2)", 14, &R::void_area_m2, 2),
          real<R>("NET AREA (m2)", 14, &R::net_area_m2, 2),
          real<R>("PERIMETER (m)", 14, &R::perimeter_m, 2),
          real<R>("SKIRTING (m)", 14, &R::skirting_m, 2),
          text<R>("CONNECTED ROOMS", 18, &R::connected_rooms)};
}

std::vector<Column<RoomAdjacencyRow>> adjacency_columns() {
  using R = RoomAdjacencyRow;
  return {whole<R>("NO", 7, &R::no),
          text<R>("ROOM A", 10, &R::room_a_code),
          text<R>("ROOM A NAME", 18, &R::room_a_name),
          text<R>("ROOM B", 10, &R::room_b_code),
          text<R>("ROOM B NAME", 18, &R::room_b_name),
          text<R>("CONNECTION", 14, &R::connection_type),
          whole<R>("DOOR COUNT", 12, &R::door_count),
          text<R>("DOOR REFS", 16, &R::door_refs)};
}

// Units have text columns of their own, so the adhesive and grout quantities stay numeric cells.
std::vector<Column<RoomFinishRow>> finish_columns() {
  using R = RoomFinishRow;
  return {whole<R>("NO", 7, &R::no),
          text<R>("ROOM CODE", 11, &R::room_code),
          text<R>("ROOM NAME", 18, &R::room_name),
          text<R>("FINISH CODE", 13, &R::finish_code),
          text<R>("MATERIAL", 22, &R::material),
          text<R>("SIZE/SPEC", 14, &R::size_spec),
          real<R>("NET AREA (m2)", 14, &R::net_area_m2, 2),
          real<R>("WASTE (%)", 12, &R::waste_percent, 2),
          real<R>("FINAL AREA (m2)", 15, &R::final_area_m2, 2),
          real<R>("ADHESIVE", 13, &R::adhesive_qty, 2),
          text<R>("ADH UNIT", 10, &R::adhesive_unit),
          real<R>("GROUT", 12, &R::grout_qty, 2),
          text<R>("GROUT UNIT", 12, &R::grout_unit),
          real<R>("SKIRTING (m)", 14, &R::skirting_m, 2)};
}

// Quantities keep three decimals where the thickness keeps two.
std::vector<Column<RoomLayerRow>> layer_columns() {
  using R = RoomLayerRow;
  return {whole<R>("NO", 7, &R::no),
          text<R>("ROOM CODE", 11, &R::room_code),
          text<R>("ROOM NAME", 18, &R::room_name),
          text<R>("STACK CODE", 13, &R::stack_code),
          whole<R>("ORDER", 9, &R::layer_order),
          text<R>("LAYER TYPE", 14, &R::layer_type),
          text<R>("MATERIAL", 20, &R::material),
          real<R>("THICKNESS (mm)", 14, &R::thickness_mm, 2),
          real<R>("QTY", 12, &R::qty, 3),
          text<R>("UNIT", 10, &R::unit)};
}

std::vector<Column<RoomProcurementRow>> procurement_columns() {
  using R = RoomProcurementRow;
  // ORDER QTY is built by hand because its cell is a whole number or a real depending on the
  // value, which the field helpers cannot express.
  return {whole<R>("NO", 7, &R::no),
          text<R>("CATEGORY", 14, &R::category),
          text<R>("ITEM", 22, &R::item),
          text<R>("SPEC", 16, &R::spec),
          real<R>("TOTAL QTY", 14, &R::total_qty, 3),
          text<R>("UNIT", 10, &R::unit),
          text<R>("PURCHASE UNIT", 14, &R::purchase_unit),
          real<R>("CONVERSION", 12, &R::conversion, 3),
          Column<R>{"ORDER QTY", 12, order_quantity}};
}

}  // namespace

double _fmt(double value, int decimals) { return round_half_even(value, decimals); }

// The wording is fixed: its 50 mm is part of the text and is not read from any layer stack.
Json room_plan_export_stage_message() {
  Json stage = Json::object();
  stage["message"] =
      "Export Deziv Adev Ozazi Rirevud sudah aktif untuk ROOM SCHEDULE / ROOM ADJACENCY / ROOM FINISH / ROOM LAYER / "
      "PROCUREMENT SUMMARY dengan screed 50 mm otomatis mengikuti luasan finish room.";
  return stage;
}

xlsx::Workbook build_room_plan_export_workbook(const RoomPlanDraft& draft,
                                               const std::vector<RoomFinishTemplate>& templates,
                                               const std::vector<RoomLayerStack>& stacks) {
  // Each list falls back on its own, and as a whole: one given template replaces all the default
  // templates, while an empty stack list still brings the default stacks.
  const RoomPlanExportPackage package = build_room_plan_export_rows(
      draft, templates.empty() ? default_room_finish_templates() : templates,
      stacks.empty() ? default_room_layer_stacks() : stacks);

  xlsx::Workbook book("ROOM SCHEDULE");
  const SheetLooks looks = make_looks(book);
  // The book is created with this sheet in it, so it is fetched here while the other four are
  // added. Each sheet is filled within the call that obtains it, so no sheet reference is held
  // across a later add_sheet.
  _build_sheet(book.sheet("ROOM SCHEDULE"), draft, looks, schedule_columns(), package.room_schedule);
  _build_sheet(book.add_sheet("ROOM ADJACENCY"), draft, looks, adjacency_columns(), package.room_adjacency);
  _build_sheet(book.add_sheet("ROOM FINISH"), draft, looks, finish_columns(), package.room_finish);
  _build_sheet(book.add_sheet("ROOM LAYER"), draft, looks, layer_columns(), package.room_layer);
  _build_sheet(book.add_sheet("PROCUREMENT SUMMARY"), draft, looks, procurement_columns(), package.procurement);
  book.set_active_sheet("ROOM SCHEDULE");
  return book;
}

std::filesystem::path export_room_plan_excel(const std::filesystem::path& path, const RoomPlanDraft& draft,
                                             const std::vector<RoomFinishTemplate>& templates,
                                             const std::vector<RoomLayerStack>& stacks) {
  // The whole workbook is built in memory before the path is touched, so an exception while
  // building leaves the disk unchanged.
  xlsx::Workbook book = build_room_plan_export_workbook(draft, templates, stacks);
  // Saved beside the target and renamed over it: a failed write keeps the previous file.
  book.save(path);
  return path;
}

}  // namespace kalvoro::roomplan
