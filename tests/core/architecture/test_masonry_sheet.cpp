/*
 * Checks the masonry sheet of the architecture workbook at two levels. The first test turns wall
 * items into computed results and then into table rows, and compares single cells by value and
 * stored type. The second builds a whole workbook from the templates, saves it, reads it back and
 * checks headings, merges, sizes and styles against the template sheet. The last calls the sheet
 * builder directly on a hand-made sheet with no walls. Cell index i of a row lands in sheet column
 * i + 2, since the table starts at B.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/architecture/architecture_workbook.h"
#include "core/architecture/architecture_workbook_templates.h"
#include "core/architecture/masonry_sheet.h"
#include "output_fixture.h"
#include "workbook_fixture.h"

namespace kalvoro::architecture {
namespace {
using namespace testing;
using xlsx::CellValue;

// The results live in a static so that they outlive the call that made the rows. The next call
// overwrites them, so finish with results behind earlier rows before calling again.
std::vector<SheetRow> rows_of(const Json& items) {
  static std::vector<ArchitectureItemResult> results;
  results = computed(items);
  return _masonry_rows(_sheet_rows_for_items(results, "masonry_wall"));
}

TEST(MasonrySheet, RowsPerSegmentOrPerWall) {
  // The practical column sits on segment 0 alone, which lets the rows of segments 1 and 2 show the
  // values for a segment without one.
  Json sketched = wall_with_columns("MW-01", {{2.0, 3.0}, {2.0, 3.0}, {1.0, 3.0}}, Json::array({{{"segment_index", 0}}}),
                                    {{"mwPracticalMainDiaMm", 10}, {"mwPracticalStirrupSpacingMm", 150}});
  Json manual = block_wall("MW-02", "2", 2.675);
  manual["mwThickness"] = 0.125;
  const std::vector<SheetRow> rows = rows_of(Json::array({road_item(1, "masonry_wall", sketched),
                                                          road_item(2, "masonry_wall", manual)}));
  // Three rows for the sketched segments plus one for the manual wall.
  ASSERT_EQ(rows.size(), 4u);
  // 32 cells fill columns B to AG.
  for (const SheetRow& row : rows) ASSERT_EQ(row.size(), 32u);
  EXPECT_EQ(rows[0][0], CellValue(std::string("MW-01-1")));
  EXPECT_EQ(rows[2][0], CellValue(std::string("MW-01-3")));
  EXPECT_EQ(rows[0][18], CellValue(std::string("4D10")));    // T: main rebar
  EXPECT_EQ(rows[0][20], CellValue(std::string("D6-150")));  // V: stirrup
  // The integer literal matters: the count has to be held as an integer cell, while lengths and
  // areas are reals.
  EXPECT_EQ(rows[0][12], CellValue(1LL));                    // N: KP count, whole
  EXPECT_EQ(rows[1][18], CellValue(std::string("-")));       // no KP on the segment
  EXPECT_EQ(rows[1][20], CellValue(std::string("-")));
  EXPECT_EQ(rows[1][13], CellValue(std::string("K225")));
  EXPECT_EQ(rows[1][12], CellValue(0LL));
  EXPECT_EQ(rows[0][3], CellValue(2.0));  // a segment's length, 2 dp

  // The manual wall: length and thickness as stored, the height as its label.
  const SheetRow& wall = rows[3];
  EXPECT_EQ(wall[0], CellValue(std::string("MW-02")));
  EXPECT_EQ(wall[2], CellValue(std::string("AAC 100")));
  EXPECT_EQ(wall[3], CellValue(2.675));
  EXPECT_EQ(wall[4], CellValue(std::string("1.00")));
  EXPECT_EQ(wall[5], CellValue(0.125));
  EXPECT_EQ(wall[7], CellValue(2.67));  // 2.675 lies just below its half
  EXPECT_EQ(wall[9], CellValue(21.0));  // 21.4 blocks, 0 dp held as a real

  const auto blocks = [](double length) {
    return rows_of(Json::array({road_item(1, "masonry_wall", block_wall("B", "1", length))}))[0][9];
  };
  // The fixture's wall is 1 m high and takes 8 blocks per m2, so 15.425 m gives 123.4 and rounds
  // down.
  EXPECT_EQ(blocks(15.425), CellValue(123.0));   // 123.4
  // 15.3125 * 8 is exactly 122.5 in binary, a true tie; rounding halves upwards would give 123
  // here.
  EXPECT_EQ(blocks(15.3125), CellValue(122.0));  // 122.5, to the even neighbour
}

TEST(MasonrySheet, SheetLayoutReadBack) {
  TemplateFolder folder("arch-masonry-sheet");
  folder.put(kMasonryTemplate);
  folder.put(kSummaryTemplate);
  const Json project{{"name", "Rumah A"}};
  const auto items = computed(Json::array({road_item(
      1, "masonry_wall", wall_with_columns("MW-01", {{2.0, 3.0}, {2.0, 3.0}}, Json::array({{{"segment_index", 0}}})))}));
  xlsx::Workbook book = _build_architecture_export_workbook(project, items);
  // Reading the saved file back makes the checks below cover what was written, not just what the
  // workbook held in memory.
  xlsx::Workbook back = saved_and_read_back(book, folder.root() / "masonry.xlsx");
  xlsx::Workbook look = xlsx::Workbook::open(folder.program() / kMasonryTemplate);
  const xlsx::Worksheet& template_sheet = look.sheet("MASONRY WALL");
  const xlsx::Worksheet& sheet = back.sheet("MASONRY WALL & WALL FINISH");

  EXPECT_EQ(xlsx::text_of(sheet.value("B1")), "MASONRY WALL & WALL FINISH");
  EXPECT_EQ(xlsx::text_of(sheet.value("B2")), "Rumah A");
  EXPECT_EQ(xlsx::text_of(sheet.value("B4")), "Mark");
  EXPECT_EQ(xlsx::text_of(sheet.value("M4")), "Openings (m2)");
  EXPECT_EQ(xlsx::text_of(sheet.value("N4")), "KOLOM PRAKTIS (KP)");
  EXPECT_EQ(xlsx::text_of(sheet.value("X4")), "BASE FINISH ON MASONRY");
  EXPECT_EQ(xlsx::text_of(sheet.value("O5")), " Concrete");
  EXPECT_EQ(xlsx::text_of(sheet.value("AG5")), "Wall Finish Adhesive (sak)");
  // Twelve single-column headings (B to M) merged over rows 4 and 5, plus the two group headings
  // N4:W4 and X4:AG4.
  EXPECT_EQ(sheet.merged_ranges().size(), 14u);
  int two_row = 0;
  for (const xlsx::CellRange& range : sheet.merged_ranges()) {
    if (range.first_row == 4 && range.last_row == 5 && range.first_column == range.last_column) ++two_row;
  }
  EXPECT_EQ(two_row, 12);
  // Column 16 is P, a cell inside the group, so the lookup must find the merge from a cell other
  // than its top left.
  EXPECT_TRUE(sheet.merged_range_at(4, 16) == xlsx::parse_range("N4:W4"));
  EXPECT_TRUE(sheet.merged_range_at(4, 30) == xlsx::parse_range("X4:AG4"));
  EXPECT_EQ(sheet.row_height(5), 33.0);  // 0.8 of the template's 41.25
  // Row 7 holds the second segment and takes its height from the template's first data row, 6.
  EXPECT_EQ(sheet.row_height(7), template_sheet.row_height(6));
  // Two segments fill rows 6 and 7, so the print area ends at 7.
  EXPECT_EQ(sheet.print_area(), xlsx::parse_range("B1:AG7"));
  EXPECT_EQ(sheet.frozen_panes(), xlsx::parse_cell_ref("B6"));
  EXPECT_EQ(sheet.column_width(2), 14.0);
  EXPECT_EQ(sheet.column_width(31), 18.0);
  EXPECT_EQ(sheet.column_width(1), template_sheet.column_width(1));
  EXPECT_EQ(xlsx::text_of(sheet.value("B7")), "MW-01-2");
  EXPECT_TRUE(xlsx::is_empty(sheet.value("B8")));
  EXPECT_EQ(sheet.style(4, 14).font.color, xlsx::Color::from_rgb("FFFFFF00"));
  EXPECT_EQ(sheet.style(6, 20).alignment.horizontal, "center");  // from "Main Rebar" on
  EXPECT_FALSE(sheet.style(6, 20).alignment.wrap_text);
  EXPECT_EQ(sheet.style(6, 4).number_format, template_sheet.style(6, 4).number_format);
  EXPECT_EQ(sheet.style(6, 4).border, _TABLE_BORDER);
}

TEST(MasonrySheet, NoWallsAndATemplateWithoutRowFiveHeight) {
  xlsx::Workbook book("MASONRY WALL");
  xlsx::Worksheet& sheet = book.sheet("MASONRY WALL");
  // Row 7 lies below the single placeholder row, so old content at C7 has to be cleared, while
  // column 45 is outside the cleared range.
  sheet.set_value(7, 3, std::string("old"));
  sheet.set_value(7, 45, std::string("kept"));
  // One old merge overlaps the new headings and the other lies right of the table; the final count
  // of 14 is that of the headings by themselves.
  sheet.merge_cells(*xlsx::parse_range("B4:C5"));
  sheet.merge_cells(*xlsx::parse_range("AI1:AJ1"));
  xlsx::Worksheet& built = _build_masonry_template_sheet(book, sheet, Json::object(), {});
  EXPECT_EQ(built.name(), "MASONRY WALL & WALL FINISH");
  EXPECT_EQ(book.sheet_names(), std::vector<std::string>{"MASONRY WALL & WALL FINISH"});
  EXPECT_EQ(xlsx::text_of(built.value("B6")), "Belum ada data.");
  EXPECT_EQ(xlsx::text_of(built.value("B2")), "-");
  EXPECT_TRUE(xlsx::is_empty(built.value(7, 3)));
  EXPECT_EQ(xlsx::text_of(built.value(7, 45)), "kept");  // beyond AN
  // The placeholder text takes row 6, so the print area still includes one data row when there are
  // no walls.
  EXPECT_EQ(built.print_area(), xlsx::parse_range("B1:AG6"));
  EXPECT_EQ(built.row_height(5), 33.0);
  EXPECT_EQ(built.merged_ranges().size(), 14u);
}

}  // namespace
}  // namespace kalvoro::architecture
