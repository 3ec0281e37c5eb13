/*
 * Runs small road items through computed() and checks the summary rows that the masonry, ceiling
 * and paint builders make from the result. Each builder takes the whole item list and picks its
 * own kind, so the rows are compared by label, order and value. The last test goes one step
 * further: it builds the SUMMARY sheet from the template's look, saves the workbook, opens it
 * again and checks what a reader would find. Labels, row positions and values are all fixed here,
 * so a new or moved row breaks several tests at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/architecture/architecture_workbook_templates.h"
#include "core/architecture/summary_sheet.h"
#include "output_fixture.h"
#include "workbook_fixture.h"

namespace kalvoro::architecture {
namespace {
using namespace testing;
using xlsx::CellValue;

// Keeps order and duplicates, so comparing the result with a list checks the position and number
// of rows as well as their texts.
std::vector<std::string> labels_of(const std::vector<SummaryBlockRow>& rows) {
  std::vector<std::string> labels;
  for (const SummaryBlockRow& row : rows) labels.push_back(row.label);
  return labels;
}

// The first row with the label wins. A label that is not found gives a text value instead of a
// number, so the comparison fails and its message names the label.
CellValue value_of(const std::vector<SummaryBlockRow>& rows, const std::string& label) {
  for (const SummaryBlockRow& row : rows) {
    if (row.label == label) return row.value;
  }
  return CellValue(std::string("missing: " + label));
}

// The order is part of the check: index 2 is the AAC 100 row, and SheetReadBack expects entry i on
// sheet row i + 5. Rows that depend on the items follow these 19, from index 19 on.
const std::vector<std::string> kFixedMasonryLabels = {
    "Masonry Wall & Wall Finish Nett (m2)", "Masonry Volume (m3)", "Masonry Wall & Wall Finish / AAC 100 (m2)",
    "Adhesive (Sak)", "Finish Face / Side (m2)", "Plaster Area (m2)", "Plaster Cement (sak)", "Plaster Instant (sak)",
    "Plaster Sand (m3)", "Acian Area (m2)", "Acian (sak)", "Wall Finish (m2)", "Wall Finish Adhesive (sak)",
    "Column Practice (m)", "Cement (sak)", "Rebar D8 (btg)", "Rebar D6 (btg)", "Sand (m3)", "Stone Cruiser (m3)"};

// Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. Numeric text is read as a
// number; other text, empty text and null count as 0.
TEST(SummarySheet, Rounding) {
  EXPECT_EQ(_summary_int(2.5), 2);
  EXPECT_EQ(_summary_int(3.5), 4);
  EXPECT_EQ(_summary_int(-2.5), -2);
  EXPECT_EQ(_summary_int("7.6"), 8);
  EXPECT_EQ(_summary_int("abc"), 0);
  EXPECT_EQ(_summary_int(Json()), 0);
  // 0.125 and 0.375 are exact in binary, so both are true ties at two decimals: the even digits
  // give 0.12 and 0.38.
  EXPECT_EQ(_summary_numeric(0.125), 0.12);
  EXPECT_EQ(_summary_numeric(0.375), 0.38);
  EXPECT_EQ(_summary_numeric(1.23456, 3), 1.235);
  EXPECT_EQ(_summary_numeric(""), 0.0);
  struct Case {
    double length;
    long long bars;
  };
  // A stock bar is 12 m and a started bar counts whole: 24.0 m needs 2 bars, 24.01 m needs 3. Zero
  // and negative lengths need none.
  for (const Case& c : {Case{0.0, 0}, Case{-3.0, 0}, Case{0.01, 1}, Case{12.0, 1}, Case{24.0, 2}, Case{24.01, 3}}) {
    EXPECT_EQ(_steel_bar_count_from_length(c.length), c.bars) << c.length;
  }
}

TEST(SummarySheet, MasonryBlockFromTheRoad) {
  Json clay = block_wall("C-1", "1", 2.0);
  // A type name outside the fixed labels gets an area row of its own, named after it.
  clay["mwTypeName"] = "Clay Brick 120";
  // A 6 m high segment: four 8 mm bars of 6 m, 24 m in all; the 10 mm stirrups of the second wall.
  const auto items = computed(Json::array({
      road_item(1, "masonry_wall", block_wall("A-1", "1", 4.0)),
      road_item(2, "masonry_wall", clay),
      road_item(3, "masonry_wall", wall_with_columns("P-1", {{2.0, 6.0}}, Json::array({{{"segment_index", 0}}}))),
      road_item(4, "masonry_wall", wall_with_columns("P-2", {{2.0, 3.0}}, Json::array({{{"segment_index", 0}}}),
                                                     {{"mwPracticalStirrupDiaMm", 10}})),
  }));
  const std::vector<SummaryBlockRow> rows = _masonry_summary_rows(items);
  std::vector<std::string> labels = kFixedMasonryLabels;
  labels.push_back("Masonry Wall & Wall Finish / Clay Brick 120");
  labels.push_back("Stirrup D10 (btg)");
  // The extra rows come after the fixed ones, the wall type first and then the 10 mm stirrups.
  EXPECT_EQ(labels_of(rows), labels);
  // The clay wall, items[1], is left out of the AAC 100 area because row 19 carries it.
  EXPECT_EQ(rows[2].value, CellValue(items[0].area_net + items[2].area_net + items[3].area_net));
  EXPECT_EQ(rows[19].value, CellValue(2.0));
  // 24 m of P-1 and 12 m of P-2: 36 m, three stock bars; P-2's stirrups are not 6 mm.
  EXPECT_EQ(value_of(rows, "Rebar D8 (btg)"), CellValue(3LL));
  // Only P-1 has 6 mm stirrups, so the expected count comes from its first computed segment alone.
  EXPECT_EQ(value_of(rows, "Rebar D6 (btg)"), CellValue(_steel_bar_count_from_length(
                                                  items[2].data()["mwComputedSegmentRows"][0]["practical_stirrup_length_m"])));
  // One column of 6 m and one of 3 m.
  EXPECT_EQ(value_of(rows, "Column Practice (m)"), CellValue(9.0));

  // Rows for a single wall with one column of the given height, to test the bar count right at a
  // stock length.
  const auto exact = [](double height) {
    return _masonry_summary_rows(computed(Json::array(
        {road_item(1, "masonry_wall", wall_with_columns("P", {{2.0, height}}, Json::array({{{"segment_index", 0}}})))})));
  };
  EXPECT_EQ(value_of(exact(6.0), "Rebar D8 (btg)"), CellValue(2LL));
  // Four bars of 6.0025 m make 24.01 m, just over two stock bars. Rounding the height to two
  // decimals first would lose the excess and give 2.
  EXPECT_EQ(value_of(exact(6.0025), "Rebar D8 (btg)"), CellValue(3LL));

  // 6 mm main bars are named apart from the 6 mm stirrups of row 17.
  const auto six = _masonry_summary_rows(computed(Json::array({road_item(
      1, "masonry_wall",
      wall_with_columns("P", {{2.0, 3.0}}, Json::array({{{"segment_index", 0}}}), {{"mwPracticalMainDiaMm", 6}}))})));
  // The 19 fixed rows and one for the 6 mm main bars. Four bars of 3 m are 12 m, exactly one stock
  // bar, and the fixed D8 row stays in place with 0.
  EXPECT_EQ(six.size(), 20u);
  EXPECT_EQ(six.back().label, "Main Rebar D6 (btg)");
  EXPECT_EQ(six.back().value, CellValue(1LL));
  EXPECT_EQ(value_of(six, "Rebar D8 (btg)"), CellValue(0LL));
}

TEST(SummarySheet, ColumnPracticeCountsBarAndWiremeshColumns) {
  // Three bar-reinforced columns of 3 m with 4 bars each (36 m of bars) and two wiremesh
  // columns of 3 m.
  const Json columns = Json::array({{{"segment_index", 0}, {"count", 3}},
                                    {{"segment_index", 1}, {"count", 2}, {"wiremesh", true}}});
  const auto items = computed(
      Json::array({road_item(1, "masonry_wall", wall_with_columns("P", {{2.0, 3.0}, {2.0, 3.0}}, columns))}));
  // 3 x 3 m and 2 x 3 m give 15 m. Working back from the bars, 36 m / 4, would give 9 m and lose
  // the wiremesh columns.
  EXPECT_EQ(value_of(_masonry_summary_rows(items), "Column Practice (m)"), CellValue(15.0));
}

TEST(SummarySheet, CeilingAndPaintBlocks) {
  const Json ceiling{{"ceilLength", 4.0}, {"ceilWidth", 5.0}, {"ceilWaste", 5},
                     {"ceilSystemType", "conventional_hollow_gypsum"}};
  auto items = computed(Json::array({
      road_item(1, "ceiling", ceiling),
      road_item(2, "ceiling", ceiling),
      road_item(3, "paint", {{"paintManualArea", 10}, {"paintCoats", 2}, {"paintType", "Emulsion"}}),
      road_item(4, "paint", {{"paintManualArea", 10}, {"paintCoats", 3}, {"paintCoverage", 8}}),
  }));
  // Set after computed(), so that the builders see these exact halves. Rounding halves up would
  // give 3 + 4 = 7 sheets instead of 6.
  items[0].data()["ceilComputedBoardSheets"] = 2.5;
  items[1].data()["ceilComputedBoardSheets"] = 3.5;
  // Without the computed gross area the row falls back to the item's area_gross, so the total is
  // 20 + 7 = 27.
  items[1].data().erase("ceilComputedGrossAreaM2");
  items[1].area_gross = 7.0;
  const auto ceilings = _ceiling_summary_rows(items);
  // Both ceilings have the same system type, so they share the one type row after the twelve fixed
  // rows.
  EXPECT_EQ(labels_of(ceilings),
            (std::vector<std::string>{"Ceiling Nett (m2)", "Ceiling Gross (m2)", "Void Area (m2)", "Perimeter (m)",
                                      "Board Sheets (lbr)", "Main Bars (btg)", "Secondary Bars (btg)",
                                      "Perimeter Bars (btg)", "Hanger Sets", "Joint Tape (m)", "Joint Compound (kg)",
                                      "Ceiling Order (m2)", "Ceiling / Gypsum Board Ceiling"}));
  EXPECT_EQ(value_of(ceilings, "Board Sheets (lbr)"), CellValue(6LL));  // 2 + 4
  EXPECT_EQ(value_of(ceilings, "Ceiling Gross (m2)"), CellValue(27.0));
  // Two 20 m2 ceilings: nett without the 5 % waste, which the order area carries.
  EXPECT_EQ(value_of(ceilings, "Ceiling Nett (m2)"), CellValue(40.0));
  EXPECT_EQ(value_of(ceilings, "Ceiling / Gypsum Board Ceiling"), CellValue(40.0));
  // 40 m2 with 5 % waste: 40 x 1.05 = 42.
  EXPECT_EQ(value_of(ceilings, "Ceiling Order (m2)"), CellValue(42.0));

  const auto paints = _paint_summary_rows(items);
  // A paint without a type is listed under its item title.
  EXPECT_EQ(labels_of(paints),
            (std::vector<std::string>{"Paint Need (L)", "Paint Base Area (m2)", "Paint Coverage Area (m2)",
                                      "Average Coats (x)", "Average Coverage (m2/L)", "Paint / Emulsion",
                                      items[3].title}));
  // (2 + 3) / 2: the two ceilings in the same list do not count in the average.
  EXPECT_EQ(value_of(paints, "Average Coats (x)"), CellValue(2.5));
  EXPECT_EQ(value_of(paints, "Average Coverage (m2/L)"), CellValue(4.0));  // a missing coverage counts 0
  // With no paint items the average is 0, not a division by zero.
  EXPECT_EQ(value_of(_paint_summary_rows({}), "Average Coats (x)"), CellValue(0.0));
}

TEST(SummarySheet, SheetReadBack) {
  TemplateFolder folder("arch-summary-sheet");
  // The template has to be in the program folder before the loader below asks for it.
  folder.put(kSummaryTemplate);
  xlsx::Workbook look = _load_architecture_summary_template_workbook();
  const xlsx::Worksheet& template_sheet = look.sheet("SUMMARY");
  // The book already holds a PAINT sheet, which shows below that SUMMARY is placed in front of
  // existing sheets.
  xlsx::Workbook book("PAINT");
  const auto items = computed(Json::array({road_item(1, "ceiling", {{"ceilLength", 2}, {"ceilWidth", 5}})}));
  _build_summary_sheet(book, template_sheet, {{"name", "Rumah A"}}, items);
  xlsx::Workbook back = saved_and_read_back(book, folder.root() / "summary.xlsx");
  // Stops the test here on a mismatch, since everything after it reads the SUMMARY sheet.
  ASSERT_EQ(back.sheet_names(), (std::vector<std::string>{"SUMMARY", "PAINT"}));
  const xlsx::Worksheet& sheet = back.sheet("SUMMARY");

  EXPECT_EQ(sheet.value("A1"), CellValue(ARCHITECTURE_WORKBOOK_MARKER));
  EXPECT_EQ(sheet.value("B1"), CellValue(std::string("SUMMARY")));
  EXPECT_EQ(sheet.value("B2"), CellValue(std::string("Rumah A")));
  const char* headers[] = {"MASONRY WALL & WALL FINISH", "Value", "CEILING", "Value", "PAINT", "Value"};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(xlsx::text_of(sheet.value(4, 2 + k)), headers[k]);
  // Ceilings only: the 19 masonry rows, all 0, and the body from row 5 to row 23.
  for (int row = 5; row <= 23; ++row) {
    EXPECT_EQ(xlsx::text_of(sheet.value(row, 2)), kFixedMasonryLabels[static_cast<size_t>(row - 5)]);
    EXPECT_EQ(xlsx::number_of(sheet.value(row, 3)), 0.0) << row;
    // Every body row takes the height of the template's first body row, row 5.
    EXPECT_EQ(sheet.row_height(row), template_sheet.row_height(5)) << row;
  }
  EXPECT_EQ(sheet.last_row(), 23);
  EXPECT_EQ(sheet.last_column(), 7);
  EXPECT_EQ(xlsx::text_of(sheet.value("D5")), "Ceiling Nett (m2)");
  EXPECT_EQ(sheet.value("E5"), CellValue(10.0));
  EXPECT_EQ(xlsx::text_of(sheet.value("F9")), "Average Coverage (m2/L)");
  // Paint has only its five fixed rows, F5 to F9, as there is no paint item to add a type row. The
  // shorter block is left blank beside the masonry rows.
  EXPECT_TRUE(xlsx::is_empty(sheet.value("F10")));
  // Starts at row 2 because A1 holds the marker.
  for (int row = 2; row <= 23; ++row) EXPECT_TRUE(xlsx::is_empty(sheet.value(row, 1))) << row;
  EXPECT_TRUE(xlsx::is_empty(sheet.value("B3")));

  EXPECT_EQ(sheet.frozen_panes(), template_sheet.frozen_panes());
  for (int column = 1; column <= template_sheet.last_column(); ++column) {
    EXPECT_EQ(sheet.column_width(column), template_sheet.column_width(column)) << column;
  }
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(sheet.row_height(row), template_sheet.row_height(row)) << row;

  const xlsx::CellStyle title = sheet.style(1, 2);
  EXPECT_EQ(title.font, template_sheet.style(1, 2).font);
  EXPECT_EQ(title.alignment.horizontal, "center");
  EXPECT_FALSE(title.alignment.wrap_text);
  // E10 lies in the ceiling value column, whose look comes from row 5 of the template, as for the
  // rest of the body.
  const xlsx::CellStyle value = sheet.style(10, 5);
  EXPECT_EQ(value.number_format, template_sheet.style(5, 5).number_format);
  EXPECT_EQ(value.fill, template_sheet.style(5, 5).fill);
  EXPECT_TRUE(value.alignment.wrap_text);
  EXPECT_EQ(value.alignment.vertical, "center");
  EXPECT_EQ(sheet.style(23, 6).font, template_sheet.style(5, 6).font);  // blank rows keep the look
  // Cell (40, 40) is far outside the filled area, so it stands for a cell that no style was given
  // to.
  EXPECT_EQ(sheet.style_id(1, 1), sheet.style_id(40, 40));  // the marker is unstyled
}

}  // namespace
}  // namespace kalvoro::architecture
