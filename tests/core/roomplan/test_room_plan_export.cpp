/*
 * Checks the Excel export of a room plan by reading the cells, styles and sizes of its workbooks
 * against fixed tables and against the export package built from the same draft. A detected
 * two-room plan is written to disk and read back sheet by sheet, while rounding and the empty plan
 * are checked on workbooks built in memory. The last test exports to one path repeatedly and then
 * locks it, to show that a failed export leaves the earlier file as it was. The sheet names, the
 * column tables and the row counts are matched by position, so their order must stay the same.
 */
#include "core/roomplan/room_plan_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/common/numbers.h"
#include "core/roomplan/room_plan_bridge.h"
#include "core/roomplan/room_plan_detection.h"
#include "core/roomplan/room_plan_openings.h"
#include "core/xlsx/file_access.h"
#include "room_plan_test_support.h"
#include "support/test_env.h"

namespace kalvoro::roomplan {
namespace {

namespace fs = std::filesystem;
using xlsx::CellValue;

// In workbook order, which the tests compare exactly.
const std::vector<std::string> kSheets{"ROOM SCHEDULE", "ROOM ADJACENCY", "ROOM FINISH", "ROOM LAYER",
                                       "PROCUREMENT SUMMARY"};

// Headers and widths run in parallel, starting at sheet column B; column A is an empty margin.
struct SheetColumns {
  std::vector<std::string> headers;
  std::vector<double> widths;
};

// One entry per sheet, in the order of kSheets; a sheet added or moved there needs the same change
// here.
const std::vector<SheetColumns> kColumns{
    {{"NO", "ROOM CODE", "ROOM NAME", "FLOOR", "FINISH TEMPLATE", "FINISH MATERIAL", "LAYER STACK", "GROSS AREA (m2)",
      "VOID AREA (m2)", "NET AREA (m2)", "PERIMETER (m)", "SKIRTING (m)", "CONNECTED ROOMS"},
     {7, 11, 18, 12, 14, 22, 13, 14, 14, 14, 14, 14, 18}},
    {{"NO", "ROOM A", "ROOM A NAME", "ROOM B", "ROOM B NAME", "CONNECTION", "DOOR COUNT", "DOOR REFS"},
     {7, 10, 18, 10, 18, 14, 12, 16}},
    {{"NO", "ROOM CODE", "ROOM NAME", "FINISH CODE", "MATERIAL", "SIZE/SPEC", "NET AREA (m2)", "WASTE (%)",
      "FINAL AREA (m2)", "ADHESIVE", "ADH UNIT", "GROUT", "GROUT UNIT", "SKIRTING (m)"},
     {7, 11, 18, 13, 22, 14, 14, 12, 15, 13, 10, 12, 12, 14}},
    {{"NO", "ROOM CODE", "ROOM NAME", "STACK CODE", "ORDER", "LAYER TYPE", "MATERIAL", "THICKNESS (mm)", "QTY", "UNIT"},
     {7, 11, 18, 13, 9, 14, 20, 14, 12, 10}},
    {{"NO", "CATEGORY", "ITEM", "SPEC", "TOTAL QTY", "UNIT", "PURCHASE UNIT", "CONVERSION", "ORDER QTY"},
     {7, 14, 22, 16, 14, 10, 14, 12, 12}},
};

// Two 4 x 4 m rooms with a door between them, named and given finishes.
RoomPlanDraft two_room_plan() {
  RoomPlanDraft draft;
  draft.plan_code = "PL-01";
  draft.floor_name = "Lantai 2";
  // The partition halves the 8 m outline, and the walls' thickness leaves each room 3.85 m square
  // inside.
  test::draw_loop(draft, "outer", test::rectangle(0, 0, 8, 4));
  test::draw_wall(draft, "partition", {4, 0}, {4, 4});
  // Placed before detection, which links the rooms through the door and takes its width off the
  // skirting.
  add_door_to_draft(draft, "partition", 0, 0.9);
  detect_rooms_in_draft(draft);
  // Rooms exist only after detection, so names and finishes are set last; at() throws if fewer
  // than two were found.
  draft.rooms.at(0).room_name = "Dapur";
  draft.rooms.at(0).finish_template_code = "FF-01";
  draft.rooms.at(1).room_name = "Kamar";
  draft.rooms.at(1).finish_template_code = "FF-02";
  return draft;
}

xlsx::Workbook read_back(const fs::path& path) { return xlsx::Workbook::open(path, xlsx::OpenMode::read_only); }

// A cell that holds no number is reported by sheet and reference, and -1 is returned so that the
// remaining checks still run.
double number(const xlsx::Worksheet& sheet, const char* ref) {
  const std::optional<double> value = xlsx::number_of(sheet.value(ref));
  EXPECT_TRUE(value.has_value()) << sheet.name() << "!" << ref;
  return value.value_or(-1.0);
}

TEST(RoomPlanExport, TwoRoomPlanReadsBackSheetBySheet) {
  const RoomPlanDraft draft = two_room_plan();
  ASSERT_EQ(draft.rooms.size(), 2u);
  // Neither "new" nor "deeper" exists yet, so the export has to create the folders itself.
  const fs::path path = kalvoro::test::make_temp_dir("roomplan") / "new" / "deeper" / "plan.xlsx";
  EXPECT_EQ(export_room_plan_excel(path, draft), path);

  const xlsx::Workbook book = read_back(path);
  ASSERT_EQ(book.sheet_names(), kSheets);
  EXPECT_EQ(book.active_sheet_index(), 0u);
  // Built again from the same draft to supply the expected values: these checks cover how rows are
  // placed and rounded, not how the package calculates them.
  const RoomPlanExportPackage package = build_room_plan_export_package(draft);
  // Listed in the order of kSheets, as the loop below uses one index for both.
  const std::vector<std::size_t> row_counts{package.room_schedule.size(), package.room_adjacency.size(),
                                            package.room_finish.size(), package.room_layer.size(),
                                            package.procurement.size()};
  const xlsx::Color header_fill = xlsx::Color::from_rgb("203D67");
  const xlsx::Color border_colour = xlsx::Color::from_rgb("D6DFEC");

  for (std::size_t s = 0; s < kSheets.size(); ++s) {
    SCOPED_TRACE(kSheets[s]);
    const xlsx::Worksheet& sheet = book.sheet(kSheets[s]);
    // Each sheet has its title in row 1, the plan and floor in row 2, an empty row 3, the headers
    // in row 4 and the data from row 5.
    EXPECT_EQ(xlsx::text_of(sheet.value("B1")), kSheets[s]);
    const xlsx::CellStyle title = sheet.style(1, 2);
    EXPECT_TRUE(title.font.bold);
    EXPECT_EQ(title.font.size, 15.0);
    EXPECT_EQ(title.font.color, xlsx::Color::from_rgb("0B1D3A"));
    EXPECT_EQ(xlsx::text_of(sheet.value("B2")), "Plan: PL-01 | Floor: Lantai 2");
    EXPECT_EQ(sheet.style(2, 2).font.color, xlsx::Color::from_rgb("506989"));
    EXPECT_FALSE(sheet.has_cell(3, 2));
    EXPECT_EQ(sheet.column_width(1), 5.0);
    for (int row = 1; row <= sheet.last_row(); ++row) EXPECT_FALSE(sheet.has_cell(row, 1)) << row;

    const SheetColumns& columns = kColumns[s];
    EXPECT_EQ(sheet.last_column(), 1 + static_cast<int>(columns.headers.size()));
    for (std::size_t c = 0; c < columns.headers.size(); ++c) {
      const int column = 2 + static_cast<int>(c);
      EXPECT_EQ(xlsx::text_of(sheet.value(4, column)), columns.headers[c]);
      EXPECT_EQ(sheet.column_width(column), columns.widths[c]) << columns.headers[c];
      const xlsx::CellStyle header = sheet.style(4, column);
      EXPECT_TRUE(header.fill.is_solid());
      EXPECT_EQ(header.fill.foreground, header_fill);
      EXPECT_TRUE(header.font.bold);
      EXPECT_EQ(header.font.color, xlsx::Color::from_rgb("FFFFFF"));
      // The header sets bold and colour but no size of its own, unlike the title.
      EXPECT_FALSE(header.font.size.has_value());
      EXPECT_EQ(header.border, xlsx::Border::all({"thin", border_colour}));
      EXPECT_EQ(header.alignment.horizontal, "center");
      EXPECT_EQ(header.alignment.vertical, "center");
      EXPECT_TRUE(header.alignment.wrap_text);
      // Data cells share the header's border and alignment but have no fill; only the first data
      // row is checked for style.
      const xlsx::CellStyle data = sheet.style(5, column);
      EXPECT_EQ(data.border, header.border);
      EXPECT_EQ(data.alignment, header.alignment);
      EXPECT_FALSE(data.fill.is_solid());
      EXPECT_EQ(data.number_format, "General");
    }
    EXPECT_FALSE(sheet.row_height(4).has_value());
    // With no rows the sheet would show a note in row 5 instead, and the checks on the first data
    // row would mean nothing.
    ASSERT_GE(row_counts[s], 1u);
    // Four rows come before the data, so two rooms end the schedule at row 6.
    EXPECT_EQ(sheet.last_row(), 4 + static_cast<int>(row_counts[s]));
    for (int row = 5; row <= sheet.last_row(); ++row) EXPECT_EQ(sheet.row_height(row), 18.0) << row;
    // The running number is stored as an integer, not as text or a decimal.
    EXPECT_EQ(sheet.value("B5"), CellValue(1LL));
    EXPECT_TRUE(sheet.merged_ranges().empty());
    EXPECT_FALSE(sheet.frozen_panes().has_value());
  }

  const RoomScheduleRow& room = package.room_schedule[0];
  const xlsx::Worksheet& schedule = book.sheet("ROOM SCHEDULE");
  EXPECT_EQ(xlsx::text_of(schedule.value("C5")), room.room_code);
  EXPECT_EQ(xlsx::text_of(schedule.value("D5")), "Dapur");
  EXPECT_EQ(xlsx::text_of(schedule.value("E5")), "Lantai 2");
  EXPECT_EQ(xlsx::text_of(schedule.value("F5")), "FF-01");
  EXPECT_EQ(xlsx::text_of(schedule.value("G5")), "Homogeneous Tile");
  // The plan sets no layer stack, so this code comes from a default.
  EXPECT_EQ(xlsx::text_of(schedule.value("H5")), "LS-01");
  // Areas and lengths are written already rounded to two decimals, not just displayed that way.
  EXPECT_EQ(number(schedule, "I5"), round_half_even(room.gross_area_m2, 2));
  EXPECT_EQ(number(schedule, "K5"), round_half_even(room.net_area_m2, 2));
  EXPECT_EQ(number(schedule, "M5"), round_half_even(room.skirting_m, 2));
  // A 3.85 m square room: skirting stops at the 0.9 m door, as it does in the next room.
  EXPECT_EQ(number(schedule, "L5"), 15.4);
  // 4 x 3.85 = 15.4, less the 0.9 m door leaves 14.5.
  EXPECT_EQ(number(schedule, "M5"), 14.5);
  EXPECT_EQ(number(schedule, "M6"), 14.5);
  EXPECT_EQ(xlsx::text_of(schedule.value("N5")), room.connected_rooms);
  EXPECT_FALSE(room.connected_rooms.empty());

  const xlsx::Worksheet& adjacency = book.sheet("ROOM ADJACENCY");
  // The single door gives one adjacency row for the pair, with a count of 1 and the door's own
  // reference.
  EXPECT_EQ(xlsx::text_of(adjacency.value("C5")), "R-01");
  EXPECT_EQ(xlsx::text_of(adjacency.value("F5")), "Kamar");
  EXPECT_EQ(xlsx::text_of(adjacency.value("G5")), "Door");
  EXPECT_EQ(adjacency.value("H5"), CellValue(1LL));
  EXPECT_EQ(xlsx::text_of(adjacency.value("I5")), "D-1");

  const RoomFinishRow& finish = package.room_finish[0];
  const xlsx::Worksheet& finish_sheet = book.sheet("ROOM FINISH");
  EXPECT_EQ(xlsx::text_of(finish_sheet.value("F5")), "Homogeneous Tile");
  // Waste is written as a percentage, 5 and not 0.05, and follows each room's finish: 5 for the
  // first and 7 for the second.
  EXPECT_EQ(number(finish_sheet, "I5"), 5.0);
  EXPECT_EQ(number(finish_sheet, "J5"), round_half_even(finish.final_area_m2, 2));
  EXPECT_EQ(xlsx::text_of(finish_sheet.value("L5")), "bag");
  EXPECT_EQ(number(finish_sheet, "O5"), round_half_even(finish.skirting_m, 2));
  EXPECT_EQ(number(finish_sheet, "O5"), 14.5);
  EXPECT_EQ(xlsx::text_of(finish_sheet.value("F6")), "Granite");
  EXPECT_EQ(number(finish_sheet, "I6"), 7.0);

  const xlsx::Worksheet& layer = book.sheet("ROOM LAYER");
  EXPECT_EQ(xlsx::text_of(layer.value("E5")), "LS-01");
  EXPECT_EQ(layer.value("F5"), CellValue(1LL));
  EXPECT_EQ(xlsx::text_of(layer.value("H5")), "Screed Cement");
  EXPECT_EQ(number(layer, "I5"), 50.0);
  // Quantities keep three decimals, where areas and lengths keep two.
  EXPECT_EQ(number(layer, "J5"), round_half_even(package.room_layer[0].qty, 3));

  const xlsx::Worksheet& procurement = book.sheet("PROCUREMENT SUMMARY");
  EXPECT_EQ(xlsx::text_of(procurement.value("C5")), "Accessory");
  EXPECT_EQ(xlsx::text_of(procurement.value("D5")), "Adhesive");
  EXPECT_EQ(xlsx::text_of(procurement.value("E5")), "FF-01");
  EXPECT_EQ(number(procurement, "F5"), round_half_even(package.procurement[0].total_qty, 3));
  EXPECT_EQ(number(procurement, "I5"), 1.0);
  // The skirting rows are found by item name, as their place depends on the other rows. Counting
  // them makes sure the loop did not pass by finding none; the two finishes give one row each.
  int skirting_rows = 0;
  for (int row = 5; row <= procurement.last_row(); ++row) {
    const std::string item = xlsx::text_of(procurement.value("D" + std::to_string(row)));
    if (item != "Tile Skirting" && item != "Granite Skirting") continue;
    ++skirting_rows;
    EXPECT_EQ(number(procurement, ("F" + std::to_string(row)).c_str()), 14.5) << item;
  }
  EXPECT_EQ(skirting_rows, 2);
}

TEST(RoomPlanExport, NumbersAreRoundedAtTheirColumnsDecimals) {
  RoomFinishTemplate tile = default_room_finish_templates()[0];
  // Without waste the tile order depends on the net area alone: 12.3456 / 1.05 = 11.76, rounded up
  // to 12 boxes.
  tile.waste_percent = 0.0;
  tile.purchase_coverage = 1.05;  // 12.3456 m2 in boxes of 1.05 m2: 12 boxes
  // The layer's quantity is 0.01 x 12.3456 = 0.123456, written as 0.123, and its thickness of
  // 12.3456 becomes 12.35.
  RoomLayerStack stack{"LS-05", "Thin", "", {{1, "Screed", "Thin Screed", 0.01, "bag", "", 0.0, 12.3456}}};
  RoomPlanDraft draft;
  RoomPlanRoom room = test::room("R-01");
  room.net_area_m2 = 12.3456;
  room.skirting_m = 3.14159;
  room.finish_template_code = "FF-01";
  draft.rooms = {room};

  const xlsx::Workbook book = build_room_plan_export_workbook(draft, {tile}, {stack});
  const xlsx::Worksheet& schedule = book.sheet("ROOM SCHEDULE");
  EXPECT_EQ(schedule.value("K5"), CellValue(12.35));
  // A missing plan code or floor name is shown as a dash.
  EXPECT_EQ(xlsx::text_of(schedule.value("B2")), "Plan: - | Floor: -");
  const xlsx::Worksheet& layer = book.sheet("ROOM LAYER");
  EXPECT_EQ(layer.value("I5"), CellValue(12.35));
  EXPECT_EQ(layer.value("J5"), CellValue(0.123));
  const xlsx::Worksheet& procurement = book.sheet("PROCUREMENT SUMMARY");
  EXPECT_EQ(xlsx::text_of(procurement.value("D8")), "Homogeneous Tile");
  // Whole boxes are stored as an integer, while the box coverage beside them stays 1.05.
  EXPECT_EQ(procurement.value("J8"), CellValue(12LL));
  EXPECT_EQ(procurement.value("I8"), CellValue(1.05));
  EXPECT_EQ(xlsx::text_of(procurement.value("D7")), "Tile Skirting");
  // Skirting is ordered by length, so 3.14159 is only rounded to 3.142 and not raised to a whole
  // number as the boxes are.
  EXPECT_EQ(procurement.value("J7"), CellValue(3.142));
  EXPECT_EQ(procurement.value("F7"), CellValue(3.142));
  // 0.125 is exact in binary and a true tie, so it goes to the even 0.12. 2.675 is stored slightly
  // below its written value and therefore gives 2.67.
  EXPECT_EQ(_fmt(0.125, 2), 0.12);
  EXPECT_EQ(_fmt(2.675, 2), 2.67);
}

// A plan without rooms still gets all five sheets with their headers, each with one note in B5.
TEST(RoomPlanExport, EmptyPlanGivesTheNoteOnEverySheet) {
  const xlsx::Workbook book = build_room_plan_export_workbook(RoomPlanDraft{});
  ASSERT_EQ(book.sheet_names(), kSheets);
  for (const std::string& name : kSheets) {
    SCOPED_TRACE(name);
    const xlsx::Worksheet& sheet = book.sheet(name);
    EXPECT_EQ(xlsx::text_of(sheet.value("B2")), "Plan: - | Floor: -");
    EXPECT_EQ(xlsx::text_of(sheet.value("B4")), "NO");
    EXPECT_EQ(xlsx::text_of(sheet.value("B5")), "Belum ada data.");
    EXPECT_EQ(sheet.row_height(5), 18.0);
    // The note keeps the data border but not the centred, wrapped alignment of data cells.
    const xlsx::CellStyle note = sheet.style(5, 2);
    EXPECT_EQ(note.border, xlsx::Border::all({"thin", xlsx::Color::from_rgb("D6DFEC")}));
    EXPECT_EQ(note.alignment, xlsx::Alignment{});
    EXPECT_EQ(sheet.last_row(), 5);
    EXPECT_FALSE(sheet.has_cell(5, 3));
  }
}

TEST(RoomPlanExport, StageMessageNamesTheFiveSheets) {
  // The message spells out the sheet names itself, so renaming or adding a sheet means changing it
  // here as well as in kSheets.
  EXPECT_EQ(room_plan_export_stage_message()["message"],
            "Export Deziv Adev Ozazi Rirevud sudah aktif untuk ROOM SCHEDULE / ROOM ADJACENCY / ROOM FINISH / ROOM "
            "LAYER / PROCUREMENT SUMMARY dengan screed 50 mm otomatis mengikuti luasan finish room.");
}

TEST(RoomPlanExport, LockedTargetKeepsThePreviousWorkbook) {
  const fs::path folder = kalvoro::test::make_temp_dir("roomplan_lock");
  const fs::path path = folder / "room plan";  // no suffix is added
  RoomPlanDraft first = two_room_plan();
  export_room_plan_excel(path, first);
  // Only the plan code differs between the three drafts, so the subtitle tells which export the
  // file holds.
  RoomPlanDraft second = first;
  second.plan_code = "PL-02";
  export_room_plan_excel(path, second);  // replaces the first
  EXPECT_EQ(xlsx::text_of(read_back(path).sheet("ROOM LAYER").value("B2")), "Plan: PL-02 | Floor: Lantai 2");
  // Taken after the second export and before the lock, as the content that must survive.
  const std::string before = kalvoro::test::read_file(path);

  RoomPlanDraft third = second;
  third.plan_code = "PL-03";
  {
    // The lock lasts only for this block, so the file is free again when it is compared below.
    xlsx::SimulatedFileLock lock(path);
    try {
      export_room_plan_excel(path, third);
      // Reached only if the export did not throw; an exception of another type is not caught here
      // and fails the test too.
      ADD_FAILURE() << "a locked workbook was overwritten";
    } catch (const xlsx::FileLockedError& error) {
      // The user needs to know which file to close, so the message must contain the full path.
      EXPECT_NE(std::string(error.what()).find("File sedang terbuka atau terkunci: " + path.string()),
                std::string::npos);
    }
  }
  // Compared byte for byte, so a partly written workbook would be noticed.
  EXPECT_EQ(kalvoro::test::read_file(path), before);
  // The workbook must be the only entry: a temporary file left behind by the failed export would
  // show up here.
  for (const auto& entry : fs::directory_iterator(folder)) EXPECT_EQ(entry.path(), path);
}

}  // namespace
}  // namespace kalvoro::roomplan
