/*
 * Follows computed project items through the procurement builder: first as plain rows, then as a
 * sheet that is saved and read back. The builder adds up equal materials across items, rounds the
 * totals, leaves out what comes to nothing, and puts the rows in a fixed order of category and
 * material. The row tests compare one text line per row, with separate checks where the cell's
 * number type matters. The sheet test needs its template in place before the workbook is loaded,
 * and builds two sheets in one book, one full and one without rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/architecture/architecture_workbook_templates.h"
#include "core/architecture/procurement_sheet.h"
#include "output_fixture.h"
#include "workbook_fixture.h"

namespace kalvoro::architecture {
namespace {
using namespace testing;
using xlsx::CellValue;

// "category | material | material_spec | unit | quantity" per row.
std::vector<std::string> lines_of(const std::vector<ProcurementRow>& rows) {
  std::vector<std::string> lines;
  for (const ProcurementRow& row : rows) {
    // The note is not part of the line, so it is checked here; a row that carried one would fail
    // in each test that uses this helper.
    EXPECT_EQ(row.note, "");
    lines.push_back(row.category + " | " + row.material + " | " + row.material_spec + " | " + row.unit + " | " +
                    xlsx::text_of(row.quantity));
  }
  return lines;
}

// The sample project with a 12 m wall carrying a practical beam.
Json project_with_a_beam() {
  Json items = sample_project_items();
  // The beam row gives no length, so the beam runs the full 12 m of its host segment.
  Json beam = sketched_block_wall("MW-03", "Lantai 3", {12.0});
  beam["mwSketchPracticalBeams"] = Json::array({{{"segment_index", 0}}});
  items.push_back(road_item(6, "masonry_wall", beam));
  return items;
}

TEST(ProcurementSheet, RowsOfTheSampleProject) {
  // Column and beam steel of the same diameter stay on separate rows because their specifications
  // differ, so D8 and D6 each appear twice.
  const std::vector<ProcurementRow> rows = _build_architecture_procurement_rows(computed(project_with_a_beam()));
  EXPECT_EQ(lines_of(rows), (std::vector<std::string>{
                                "Masonry Wall & Wall Finish | AAC 100 | masonry block / AAC | pcs | 133",
                                "Masonry Wall & Wall Finish | Adhesive | perekat pasangan | sak | 1.66",
                                "Masonry Wall & Wall Finish | Semen | praktis kolom / mortar | sak | 1.44",
                                "Masonry Wall & Wall Finish | Pasir | praktis kolom / mortar | m3 | 0.101",
                                "Masonry Wall & Wall Finish | Batu Split | praktis kolom | m3 | 0.131",
                                "Masonry Wall & Wall Finish | Rebar D8 | praktis kolom | btg | 1",
                                "Masonry Wall & Wall Finish | Stirrup D6 | praktis kolom | btg | 1",
                                // The beam's 4 x 12 m of bars and its stirrups are ordered too.
                                "Masonry Wall & Wall Finish | Rebar D8 | praktis balok | btg | 4",
                                "Masonry Wall & Wall Finish | Stirrup D6 | praktis balok | btg | 3",
                                "Ceiling | Board Sheets | panel board | lbr | 8",
                                "Ceiling | Main Bars | main profile | btg | 6",
                                "Ceiling | Secondary Bars | secondary profile | btg | 14",
                                "Ceiling | Perimeter Bars | perimeter profile | btg | 5",
                                "Ceiling | Hanger Sets | hanger | set | 30",
                                "Ceiling | Joint Tape | joint finishing | m | 21.0",
                                "Ceiling | Joint Compound | joint finishing | kg | 7.35",
                                "Paint | Emulsion | cat | L | 12.5",
                            }));
  // The text lines do not show how a quantity is stored: pieces must be whole-number cells and
  // volumes decimal ones.
  EXPECT_EQ(rows[0].quantity, CellValue(133LL));
  EXPECT_EQ(rows[3].quantity, CellValue(0.101));
}

TEST(ProcurementSheet, TotalsAreSummedFirstAndRoundedLast) {
  // 100.4 blocks each (12.55 m2 of 0.125 m2 blocks).
  const auto two = computed(Json::array({road_item(1, "masonry_wall", block_wall("A", "1", 12.55)),
                                         road_item(2, "masonry_wall", block_wall("B", "1", 12.55))}));
  // The sum is 200.8 and rounds to 201; rounding each wall first would give 100 + 100 = 200.
  EXPECT_EQ(_build_architecture_procurement_rows(two)[0].quantity, CellValue(201LL));
  // 125.25 blocks each, 250.5 in all: halves go to the even neighbour.
  const auto half = computed(Json::array({road_item(1, "masonry_wall", block_wall("A", "1", 15.65625)),
                                          road_item(2, "masonry_wall", block_wall("B", "1", 15.65625))}));
  // Rounding halves upward would give 251 here.
  EXPECT_EQ(_build_architecture_procurement_rows(half)[0].quantity, CellValue(250LL));

  // The computed values are overwritten after computed() has run, so the builder must take the
  // figures the items carry and not work them out again. Each wall of 1 m2 starts with 8 blocks of
  // 0.125 m2.
  auto items = computed(Json::array({road_item(1, "masonry_wall", block_wall("A", "1", 1.0)),
                                     road_item(2, "masonry_wall", block_wall("B", "1", 1.0)),
                                     road_item(3, "ceiling", {{"ceilLength", 2}, {"ceilWidth", 2}})}));
  Json& a = items[0].data();
  // An empty type name still orders blocks, under the name AAC Block.
  a["mwTypeName"] = "";
  a["mwComputedPracticalSandM3"] = 1.23456;
  a["mwComputedAdhesiveBags"] = 3.14159;
  // A label that is only a dash stands for no finish: its 5.0 m2 gets no row, yet the 2.0 bags of
  // adhesive are still counted.
  a["mwComputedCeramicFinishLabel"] = " - ";
  a["mwComputedCeramicOrderAreaM2"] = 5.0;
  a["mwComputedCeramicAdhesiveBags"] = 2.0;
  Json& b = items[1].data();
  b["mwTypeName"] = "Clay Brick 120";
  // With this zero the adhesive total is wall A's 3.14159 alone, shown as 3.14. Sand keeps three
  // decimals instead, so 1.23456 becomes 1.235.
  b["mwComputedAdhesiveBags"] = 0.0;
  b["mwComputedCeramicFinishLabel"] = "Keramik 30x30";
  b["mwComputedCeramicOrderAreaM2"] = 4.5;
  b["mwComputedPracticalMainDiaMm"] = 10;
  // 30 m of bars is ordered as 3 whole pieces, in line with the beam above, whose 48 m took 4.
  b["mwComputedPracticalMainBarLengthM"] = 30.0;
  // A trace amount such as 1e-10 must not open a row. With the other quantities set to zero as
  // well, the whole ceiling category disappears from the result.
  items[2].data()["ceilComputedJointCompoundKg"] = 1e-10;
  for (const char* key : {"ceilComputedBoardSheets", "ceilComputedMainBars", "ceilComputedSecondaryBars",
                          "ceilComputedPerimeterBars", "ceilComputedHangerSets", "ceilComputedJointTapeM"}) {
    items[2].data()[key] = 0;
  }
  EXPECT_EQ(lines_of(_build_architecture_procurement_rows(items)),
            (std::vector<std::string>{
                "Masonry Wall & Wall Finish | AAC Block | masonry block / AAC | pcs | 8",
                "Masonry Wall & Wall Finish | Clay Brick 120 | masonry block / AAC | pcs | 8",
                "Masonry Wall & Wall Finish | Adhesive | perekat pasangan | sak | 3.14",
                "Masonry Wall & Wall Finish | Pasir | praktis kolom / mortar | m3 | 1.235",
                "Masonry Wall & Wall Finish | Keramik 30x30 | wall finish | m2 | 4.5",
                "Masonry Wall & Wall Finish | Wall Finish Adhesive | wall finish | sak | 2.0",
                "Masonry Wall & Wall Finish | Rebar D10 | praktis kolom | btg | 3",
            }));
}

TEST(ProcurementSheet, NamesSortByCharacterCode) {
  // The rows come in the order B, A, c and leave sorted, with the capital T ahead of the small t
  // whatever the letters after it. A paint type of blanks takes the item's title as its material.
  // The opening adds no row, so five items give four materials.
  const auto items = computed(Json::array({
      road_item(1, "paint", {{"paintManualArea", 10}, {"paintType", "Type B"}}),
      road_item(2, "paint", {{"paintManualArea", 10}, {"paintType", "Type A"}}),
      road_item(3, "paint", {{"paintManualArea", 10}, {"paintType", "type c"}}),
      road_item(4, "paint", {{"paintManualArea", 10}, {"paintType", "  "}}),
      road_item(5, "opening", {{"opWidth", 1}, {"opHeight", 2}}),
  }));
  std::vector<std::string> materials;
  for (const ProcurementRow& row : _build_architecture_procurement_rows(items)) materials.push_back(row.material);
  EXPECT_EQ(materials, (std::vector<std::string>{items[3].title, "Type A", "Type B", "type c"}));
}

TEST(ProcurementSheet, SheetReadBack) {
  TemplateFolder folder("arch-procurement-sheet");
  // The loader is given no path, so the template has to be in the folder before it is called.
  folder.put(kMasonryTemplate);
  xlsx::Workbook book = _load_architecture_template_workbook();
  _prepare_architecture_workbook(book, _ARCHITECTURE_TEMPLATE_SHEET);
  const auto items = computed(project_with_a_beam());
  _build_procurement_sheet(book, book.sheet("MASONRY WALL"), {{"name", "Rumah A"}}, items);
  const auto openings = computed(Json::array({road_item(1, "opening", {{"opWidth", 1}, {"opHeight", 2}})}));
  // The first sheet gives up its name so that the second build can create its own PROCUREMENT
  // sheet in the same book.
  book.rename_sheet("PROCUREMENT", "FULL");
  _build_procurement_sheet(book, book.sheet("MASONRY WALL"), Json::object(), openings);
  xlsx::Workbook back = saved_and_read_back(book, folder.root() / "procurement.xlsx");

  const xlsx::Worksheet& sheet = back.sheet("FULL");
  const char* headers[] = {"Category", "Material", "Specification", "Unit", "Qty", "Catatan"};
  const double widths[] = {16.0, 22.0, 24.0, 10.0, 12.0, 26.0};
  // The table starts in column B, hence the 2 + k; its headers stand in row 4 and the data begins
  // in row 5.
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(xlsx::text_of(sheet.value(4, 2 + k)), headers[k]);
    EXPECT_EQ(sheet.column_width(2 + k), widths[k]);
  }
  EXPECT_EQ(xlsx::text_of(sheet.value("B1")), "PROCUREMENT");
  EXPECT_EQ(xlsx::text_of(sheet.value("B2")), "Rumah A");
  EXPECT_EQ(xlsx::text_of(sheet.value("C5")), "AAC 100");
  EXPECT_EQ(sheet.value("F5"), CellValue(133LL));
  // Row 8 holds the fourth material, the sand, still a decimal number after the round trip through
  // the file.
  EXPECT_EQ(sheet.value("F8"), CellValue(0.101));
  EXPECT_TRUE(xlsx::is_empty(sheet.value("G5")));
  EXPECT_EQ(xlsx::text_of(sheet.value("C21")), "Emulsion");
  // Seventeen rows from row 5 end at row 21, and the print area must stop exactly there. Panes are
  // frozen at B5, which keeps the headers in view.
  EXPECT_EQ(sheet.print_area(), xlsx::parse_range("B1:G21"));
  EXPECT_EQ(sheet.frozen_panes(), xlsx::parse_cell_ref("B5"));

  const xlsx::Worksheet& none = back.sheet("PROCUREMENT");
  // An opening yields no rows, so the sheet shows a message in the first data row and sets no
  // print area. The empty project map has no name, and a dash takes its place.
  EXPECT_EQ(xlsx::text_of(none.value("B5")), "Belum ada data.");
  EXPECT_EQ(xlsx::text_of(none.value("B2")), "-");
  EXPECT_FALSE(none.print_area());
}

}  // namespace
}  // namespace kalvoro::architecture
