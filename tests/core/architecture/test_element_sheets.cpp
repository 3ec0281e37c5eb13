/*
 * Checks how calculated architecture items become rows of the ceiling, paint and opening sheets.
 * Item payloads go through computed() first, and the row builders then turn the results into typed
 * cells, which are compared by column position. The expected cells spell out whether a number is
 * whole, real or text, because the builders keep some inputs as stored and convert others. Opening
 * rows come from two sources, opening items and the sketch openings held inside wall payloads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/architecture/architecture_workbook_templates.h"
#include "core/architecture/element_sheets.h"
#include "output_fixture.h"

namespace kalvoro::architecture {
namespace {
using namespace testing;
using xlsx::CellValue;

CellValue text(const char* value) { return CellValue(std::string(value)); }

// A cell belongs to its column by position alone, so headers, widths and row cells must stay equal
// in number. A column added to a row builder needs a header and a width at the same index.
TEST(ElementSheets, SpecsMatchTheirRows) {
  EXPECT_EQ(ceiling_sheet_spec().headers.size(), 29u);
  EXPECT_EQ(ceiling_sheet_spec().widths.size(), 29u);
  EXPECT_EQ(ceiling_sheet_spec().headers[10], "Area Net (m2)");
  EXPECT_EQ(ceiling_sheet_spec().headers.back(), "Area Order (m2)");
  EXPECT_EQ(paint_sheet_spec().headers.size(), 10u);
  EXPECT_EQ(paint_sheet_spec().widths.size(), 10u);
  EXPECT_EQ(opening_sheet_spec().headers.size(), 11u);
  EXPECT_EQ(opening_sheet_spec().headers.back(), "Deduct Paint");
}

TEST(ElementSheets, CeilingAndPaintRows) {
  const auto items = computed(Json::array({
      road_item(1, "ceiling", {{"ceilMark", "CL-01"}, {"ceilLength", 4}, {"ceilWidth", 5.0}, {"ceilBoardThicknessMm", 9},
                               {"ceilMainSpacingMm", 1200}, {"ceilSystemType", "conventional_hollow_gypsum"}}),
      road_item(2, "paint", {{"paintMark", "PT-01"}, {"paintManualArea", 10}, {"paintCoats", 3}}),
      road_item(3, "paint", {{"paintManualArea", 10}, {"paintCoats", "dua"}, {"paintCoverage", "banyak"},
                             {"paintHostSource", "masonry_wall"}}),
  }));
  const std::vector<SheetRow> ceilings = _ceiling_rows(_sheet_rows_for_items(items, "ceiling"));
  ASSERT_EQ(ceilings.size(), 1u);
  ASSERT_EQ(ceilings[0].size(), 29u);
  EXPECT_EQ(ceilings[0][0], text("CL-01"));
  EXPECT_EQ(ceilings[0][5], CellValue(9.0));     // board thickness, 1 dp
  EXPECT_EQ(ceilings[0][6], CellValue(4LL));     // length as stored
  EXPECT_EQ(ceilings[0][7], CellValue(5.0));
  EXPECT_EQ(ceilings[0][8], CellValue(0.0));     // no drop stored
  EXPECT_EQ(ceilings[0][13], CellValue(1200.0));  // main spacing, 0 dp held as a real
  // The expected count comes from the calculated payload, so this pins the column and its
  // whole-number type, not the formula behind it.
  EXPECT_EQ(ceilings[0][11], CellValue(items[0].data()["ceilComputedBoardSheets"].get<long long>()));

  const std::vector<SheetRow> paints = _paint_rows(_sheet_rows_for_items(items, "paint"));
  ASSERT_EQ(paints.size(), 2u);
  EXPECT_EQ(paints[0][3], text("-"));  // no host source stored
  EXPECT_EQ(paints[0][5], CellValue(3LL));
  EXPECT_EQ(paints[0][6], CellValue(10.0));
  // Inputs that are no number are shown as stored rather than stopping the workbook.
  EXPECT_EQ(paints[1][3], text("masonry_wall"));
  EXPECT_EQ(paints[1][5], text("dua"));
  EXPECT_EQ(paints[1][6], text("banyak"));
}

// Six rows are expected from four items: the two opening items first, although a wall precedes
// them in the list, then three sketch openings of MW-01 and one of MW-03.
TEST(ElementSheets, OpeningsThenTheSketchOpeningsOfEveryWall) {
  Json wall = sketched_block_wall("MW-01", "L1", {2.0, 2.0});
  wall["mwSketchOpenings"] = Json::array({{{"segment_index", 0}, {"width_m", 0.9}, {"height_m", 2.1}},
                                          {{"segment_index", 1}, {"width_m", 1}, {"height_m", 1}, {"qty", 2}},
                                          {{"segment_index", 0}, {"width_m", "lebar"}, {"height_m", 1}, {"qty", 0}}});
  Json manual = block_wall("MW-03", "L2", 5.0);
  manual["mwSketchOpenings"] = Json::array({{{"segment_index", 4}, {"width_m", 1}, {"height_m", 2}}});
  const auto items = computed(Json::array({
      road_item(1, "masonry_wall", wall),
      road_item(2, "opening", {{"opMark", "D-01"}, {"opType", "Door"}, {"opWidth", 0.9}, {"opHeight", "2.1"},
                               {"opDeductWall", true}, {"opDeductPaint", "ya"}}),
      road_item(3, "masonry_wall", manual),
      road_item(4, "opening", {{"opWidth", "satu"}, {"opHeight", 2}}),
  }));
  const std::vector<SheetRow> rows = _opening_rows(items);
  ASSERT_EQ(rows.size(), 6u);
  // The height stored as the text "2.1" is read as a number, so the area is 0.9 x 2.1 = 1.89. "ya"
  // counts as Yes, and a flag that is not stored becomes No.
  EXPECT_EQ(rows[0], (SheetRow{text("D-01"), text("-"), text("Door"), text("-"), text("-"), CellValue(0.9),
                               CellValue(2.1), CellValue(1.89), text("Yes"), text("No"), text("Yes")}));
  EXPECT_EQ(rows[1][5], text("satu"));
  EXPECT_EQ(rows[1][7], CellValue(0.0));
  EXPECT_EQ(rows[2], (SheetRow{text("MW-01-1-OP1"), text("L1"), text("Sketch Opening"), text("masonry_wall"),
                               text("MW-01-1"), CellValue(0.9), CellValue(2.1), CellValue(1.89), text("Yes"),
                               text("No"), text("No")}));
  // Segment index 1 is shown as 2, since marks count from one. The OP number is the opening's
  // place in the wall's whole list, so the third entry is OP3 although it is only the second on
  // segment 0.
  EXPECT_EQ(rows[3][0], text("MW-01-2-OP2"));
  // Quantity multiplies the area: 1 x 1 x 2 = 2.
  EXPECT_EQ(rows[3][7], CellValue(2.0));
  EXPECT_EQ(rows[4][0], text("MW-01-1-OP3"));
  EXPECT_EQ(rows[4][5], text("lebar"));
  EXPECT_EQ(rows[4][7], CellValue(0.0));
  EXPECT_EQ(rows[5][0], text("MW-03-5-OP1"));  // no segment rows: the wall's mark and the index
  EXPECT_EQ(rows[5][1], text("L2"));
  EXPECT_EQ(rows[5][4], text("MW-03-5"));
}

}  // namespace
}  // namespace kalvoro::architecture
