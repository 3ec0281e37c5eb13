/*
 * Tests the structural Excel export and the update of a linked workbook against real files. An
 * export fills a template's SUMMARY, BETON, BESI BETON and FORMWORK sheets, adds PROCUREMENT and
 * saves; an update refills an existing workbook and must keep what the user added. Expected
 * numbers come from calling the aggregation and row builders directly, so the export tests pin
 * down placement, rounding and look. The fixture gives a test its own folder and points the
 * program folder at the shipped templates. The last two tests read the saved package's XML without
 * the workbook reader or beside it.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/engine/aggregation.h"
#include "core/engine/calculator.h"
#include "core/engine/export_items.h"
#include "core/reports/report_files.h"
#include "core/reports/structure_workbook.h"
#include "core/reports/structure_workbook_cells.h"
#include "core/xlsx/file_access.h"
#include "core/xlsx/package_reader.h"
#include "core/xlsx/workbook.h"
#include "core/reports/report_fixtures.h"
#include "support/test_env.h"

namespace kalvoro::reports {
namespace {

namespace fs = std::filesystem;
using engine::CalculationResult;
using xlsx::CellValue;
using xlsx::Workbook;
using xlsx::Worksheet;

constexpr double kTol = 1e-9;

// Rows of the shipped templates.
constexpr int kBetonHeader = 4;
constexpr int kBetonFirst = 5;
// The schedule starts one row lower than the other tables because its header takes two rows, 4 and
// 5.
constexpr int kScheduleFirst = 6;
constexpr int kFormworkFirst = 5;

// The folder is derived from one shipped workbook. It serves both as the source of templates to
// edit and as the program folder of the fixture.
fs::path template_folder() { return test::bin_data_file("format revisi.xlsx").parent_path(); }

// A function that returns a value cannot use the fatal ASSERT macros, so a cell without a number
// is reported softly and becomes NaN, which fails the caller's comparison too and lets the test go
// on.
double number(const CellValue& value) {
  auto n = xlsx::number_of(value);
  EXPECT_TRUE(n.has_value()) << "not a number: " << xlsx::text_of(value);
  return n.value_or(NAN);
}

std::string text(const CellValue& value) { return xlsx::text_of(value); }

// Ties go to the even digit. Expected values must follow the same rule as the cells, since
// rounding half up would give 0.13 for 0.125 where the sheet holds 0.12.
double rounded(double value, int decimals) { return round_half_even(value, decimals); }

// A row field's number (a placeholder row weighs a whole 0).
double field_number(const RowValue& value) {
  if (const auto* whole = std::get_if<long long>(&value)) return static_cast<double>(*whole);
  return std::get<double>(value);
}

// A wall whose layer lists share their bar lines with `steel`.
CalculationResult wall_with_shared_layers() {
  auto item = test::result("W-01", "Wall", "K250", 1.8);
  auto vertical = engine::make_steel_item(test::bar("Tul. Vertikal D13-200", 13, 26, 3.6, 3.0));
  auto horizontal = engine::make_steel_item(test::bar("Tul. Horizontal D10-200", 10, 32, 5.4, 5.0));
  item.steel = {vertical, horizontal};
  item.steel_layer1 = {vertical};
  // The vertical line now stands in three lists and the horizontal one in two, yet the wall has
  // just two bar lines; adding up the lists as they are would count them again.
  item.steel_layer2 = {horizontal, vertical};
  item.formwork = 24.0;
  return item;
}

CalculationResult stairs() {
  auto item = test::result("ST-01", "Stair STRAIGHT", "K250", 1.1);
  item.steel = {engine::make_steel_item(test::bar("Tul. Ut Bawah D13-150", 13, 8, 4.6, 4.2)),
                engine::make_steel_item(test::bar("Tul. Bg D10-200", 10, 24, 1.3, 1.2))};
  item.formwork = 6.5;
  return item;
}

// A result of every structural element type: the calculation's own beam (sketched in two
// spans, which the workbook lists span by span), tie beam, column, retaining wall (with
// its second layer) and footing, and hand-made round column, slab on ground, wall and stairs.
std::vector<CalculationResult> every_element_project() {
  engine::Calculator calc;
  // Keeps the input map and the element key on the result, so that the export receives the
  // sketched spans together with the calculated numbers.
  auto with_payload = [](CalculationResult result, const Json& payload, const char* key) {
    result.source_data = payload;
    result.element_key = key;
    return result;
  };
  Json spans = Json::array();
  spans.push_back({{"start_x", 0.0}, {"start_y", 0.0}, {"end_x", 4.0}, {"end_y", 0.0}, {"length_m", 4.0}});
  spans.push_back({{"start_x", 4.0}, {"start_y", 0.0}, {"end_x", 9.0}, {"end_y", 0.0}, {"length_m", 5.0}});
  // The two spans add up to the stated length, 4.0 + 5.0 = 9.0 m.
  Json beam = {{"beamMark", "B-01"}, {"beamLength", 9.0}, {"beamWidth", 0.3}, {"beamHeight", 0.5},
               {"beamSketchSegments", spans}};
  Json tie = {{"tieMark", "TB-01"}};
  Json column = {{"colMark", "C-01"}};
  Json retwall = {{"retMark", "RW-01"}, {"retLayer2Enabled", true}};
  Json footing = {{"footMark", "F-01"}, {"footLength", 1.5}, {"footWidth", 1.5}, {"footThick", 0.4}};
  // Other tests rely on this order: indexes 2 to 4 are the column, the round column and the slab,
  // 5 is the wall with shared layers and 6 the retaining wall. A new element belongs at the end,
  // or those indexes must change with it.
  return {with_payload(calc.calculate_beam(beam), beam, "beam"),
          with_payload(calc.calculate_tiebeam(tie), tie, "tiebeam"),
          with_payload(calc.calculate_column(column), column, "column"),
          test::fixture_round_column(),
          test::fixture_slab(),
          wall_with_shared_layers(),
          with_payload(calc.calculate_retwall(retwall), retwall, "retwall"),
          with_payload(calc.calculate_footing(footing), footing, "footing"),
          stairs()};
}

Json project_map() { return {{"name", "Gedung Serbaguna"}, {"location", "Bandung"}, {"date", "2026-12-21"}}; }

// Bars of the given diameters, one line each, on one hand-made beam.
CalculationResult beam_with_diameters(const std::vector<int>& diameters) {
  auto item = test::result("B-09", "Beam", "K250", 0.5);
  for (int dia : diameters) item.steel.push_back(engine::make_steel_item(test::bar("Tul. Atas", dia, 2, 6.0, 5.8)));
  item.formwork = 2.0;
  return item;
}

// The sheets of a saved package in workbook order: name and part.
std::vector<std::pair<std::string, std::string>> sheet_parts(const std::map<std::string, std::string>& parts) {
  auto workbook = test::parse_zip_part(parts, "xl/workbook.xml");
  auto rels = test::parse_zip_part(parts, "xl/_rels/workbook.xml.rels");
  // A sheet element names a relationship id and not a part, so the ids are collected from the
  // .rels part before the sheets are walked.
  std::map<std::string, std::string> targets;
  for (auto rel : rels->document_element().children("Relationship")) {
    targets[rel.attribute("Id").value()] = rel.attribute("Target").value();
  }
  std::vector<std::pair<std::string, std::string>> sheets;
  for (auto sheet : workbook->document_element().child("sheets").children("sheet")) {
    std::string target = targets[sheet.attribute("r:id").value()];
    // A target with a leading slash counts from the root of the package and only loses the slash.
    // Any other is relative to the folder of workbook.xml, so "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml".
    if (!target.empty() && target.front() == '/') target = target.substr(1);
    else target = "xl/" + target;
    sheets.emplace_back(sheet.attribute("name").value(), target);
  }
  return sheets;
}

// Exports with default loss and reuse factors into a folder made for the test. The program folder
// is a member, so it is set before SetUp and the test body run and stays in force until the test
// object goes away.
class StructureWorkbook : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::make_temp_dir("structure_workbook"); }

  // Without a template path the export has to find its template through the program folder; tests
  // pass a path to try out a changed template.
  fs::path export_to(const std::string& name, const std::vector<CalculationResult>& items,
                     const std::optional<fs::path>& template_path = std::nullopt) {
    return export_project_excel(folder_ / name, project_map(), items, engine::LossFactors{}, engine::ReuseFactors{},
                                template_path);
  }

  // A copy of the shipped template changed by `edit`.
  fs::path edited_template(const std::string& name, const std::function<void(Workbook&)>& edit) {
    // The shipped file is only read; the edited book is saved under a path in the test's own
    // folder, so the other tests still see the original.
    auto book = Workbook::open(template_folder() / "format revisi.xlsx");
    edit(book);
    fs::path path = folder_ / name;
    book.save(path);
    return path;
  }

  ScopedProgramFolder program_{template_folder()};
  fs::path folder_;
};

// ---- cell operations ----------------------------------------------------------------

TEST(StructureWorkbookCells, NumericValuesRoundAndCarryTheirFormat) {
  struct Case {
    RowValue value;
    int decimals;
    CellValue expected;
    std::string format;  // "" when the cell's format must stay
  };
  // 0.125 is a true tie in binary and goes to the even 0.12, while 2.675 and 1.0005 are stored
  // slightly below their decimal form and round down. With no decimals the cell receives a whole
  // number type, and ties again go to even: 7.5 to 8, 6.5 to 6.
  const Case cases[] = {
      {0.125, 2, 0.12, "0.00"},            // half to even on the exact binary value
      {2.675, 2, 2.67, "0.00"},
      {1.0005, 3, 1.0, "0.000"},
      {7.5, 0, 8LL, "0"},
      {6.5, 0, 6LL, "0"},
      {12LL, 0, 12LL, "0"},
      {std::string(" 7350 "), 0, 7350LL, "0"},  // a number as text is written as a number
      {std::string("12000 + 3000"), 0, std::string("12000 + 3000"), ""},
      {std::string(""), 3, CellValue{}, ""},
      {RowValue{}, 3, CellValue{}, ""},
  };
  for (const auto& c : cases) {
    Workbook book;
    Worksheet& sheet = book.sheet_at(0);
    // The cell starts with old text and the text format. An empty input must therefore be seen to
    // remove the old value, and an input that is no number must leave the format as it was.
    sheet.set_value(3, 2, std::string("old"));
    sheet.set_number_format(3, 2, "@");
    _set_numeric_cell_value(sheet, 3, 2, c.value, c.decimals);
    EXPECT_EQ(sheet.value(3, 2), c.expected) << text(c.expected);
    EXPECT_EQ(sheet.style(3, 2).number_format, c.format.empty() ? "@" : c.format) << text(c.expected);
  }
}

TEST(StructureWorkbookCells, WritesIntoAMergedRangeLandInItsTopLeftCell) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  sheet.merge_cells(*xlsx::parse_range("C2:E2"));
  _set_cell_value(sheet, 2, 4, std::string("Proyek"));
  // Both writes name cells inside C2:E2 and both end up in C2, so the number replaces the text
  // written just before.
  _set_numeric_cell_value(sheet, 2, 5, 1.5, 2);
  EXPECT_EQ(text(sheet.value(2, 3)), "1.5");
  // The covered cell must not come into being, because a value in it would stay hidden under the
  // merge.
  EXPECT_FALSE(sheet.has_cell(2, 4));
  EXPECT_EQ(_resolve_write_cell(sheet, 2, 5), (xlsx::CellRef{2, 3}));
  // The cleared block is rows 1 to 3 of columns 2 to 6; the merged range is emptied through its
  // top-left cell.
  _clear_values(sheet, 1, 3, 2, 6);
  EXPECT_TRUE(xlsx::is_empty(sheet.value(2, 3)));
}

TEST(StructureWorkbookCells, AnchorsMatchTrimmedTextInAnyCaseOnly) {
  Workbook book;
  Worksheet& sheet = book.sheet_at(0);
  // A number in the searched column is passed over without stopping the search.
  sheet.set_value(2, 2, 0LL);
  sheet.set_value(3, 2, std::string("  ringkasan FORMWORK "));
  sheet.set_value(5, 2, std::string("No"));
  EXPECT_EQ(_find_row_by_col_value(sheet, 2, "RINGKASAN FORMWORK"), 3);
  EXPECT_EQ(_find_row_by_col_value(sheet, 2, "NO"), 5);
  // A missing anchor gives no row instead of an error, which leaves the choice to the caller: a
  // missing NO header makes the template invalid, while a missing TOTAL in BETON is worked around.
  EXPECT_EQ(_find_row_by_col_value(sheet, 2, "TOTAL"), std::nullopt);
  EXPECT_EQ(_find_row_by_col_value(sheet, 3, "NO"), std::nullopt);
}

TEST(StructureWorkbookCells, BlocksGrowWithTheModelLookAndShrinkFromTheirEnd) {
  struct Case {
    int wanted;
    int anchor_after;
  };
  // Three data rows (5 to 7) above an anchor in row 8.
  for (const Case& c : {Case{20, 25}, Case{3, 8}, Case{1, 6}}) {
    Workbook book;
    Worksheet& sheet = book.sheet_at(0);
    xlsx::CellStyle model;
    model.number_format = "0.000";
    model.fill = xlsx::Fill::solid(xlsx::Color::from_rgb("EAF0F8"));
    for (int column = 2; column <= 4; ++column) sheet.set_style(5, column, model);
    sheet.set_row_height(5, 20.1);
    sheet.set_value(8, 2, std::string("TOTAL"));
    sheet.set_value(10, 2, std::string("note below"));
    // The arguments are the first data row, the anchor row, the wanted count, the model row and
    // the column span. The new anchor is the first row plus the count: 5 + 20 = 25, 5 + 3 = 8, 5 +
    // 1 = 6. What stands below the anchor must move along and keep its distance of two rows.
    int anchor = _resize_block_before_anchor(sheet, 5, 8, c.wanted, 5, 2, 4);
    EXPECT_EQ(anchor, c.anchor_after) << c.wanted;
    EXPECT_EQ(text(sheet.value(anchor, 2)), "TOTAL");
    EXPECT_EQ(text(sheet.value(anchor + 2, 2)), "note below");
    // Only growing makes new rows. The one just before the anchor is checked because it was not in
    // the sheet before and must have taken the look and height of row 5.
    if (c.wanted > 3) {
      EXPECT_EQ(sheet.style(anchor - 1, 3), model);
      EXPECT_EQ(sheet.row_height(anchor - 1), 20.1);
    }
  }
}

TEST(StructureWorkbookCells, DataToTheSheetEndEndsAtTheWantedCount) {
  // Seven old rows, 6 to 12, shrink to two that end in row 7 or grow to nine that end in row 14.
  // No anchor follows this kind of block, so the sheet's last row is the measure.
  for (int wanted : {2, 9}) {
    Workbook book;
    Worksheet& sheet = book.sheet_at(0);
    for (int row = 6; row <= 12; ++row) sheet.set_value(row, 3, std::string("old"));
    _resize_data_until_end(sheet, 6, wanted, 6, 2, 15);
    EXPECT_EQ(sheet.last_row(), 6 + wanted - 1) << wanted;
  }
}

// ---- procurement ---------------------------------------------------------------------

std::vector<std::string> materials_of(const std::vector<ProcurementRow>& rows) {
  // Field 1 holds the material's name; std::get throws if a row carries anything but text there,
  // which fails the test.
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(std::get<std::string>(row[1]));
  return out;
}

TEST(StructureProcurement, RowsInOrderWithUnitsRoundedAndZeroesDropped) {
  auto items = test::fixture_project();
  engine::LossFactors loss;
  engine::ReuseFactors reuse;
  auto rows = _build_structure_procurement_rows(items, loss, reuse);
  auto totals = engine::aggregate_project_data(items, loss, reuse);

  std::vector<std::string> expected = {"Beton K225", "Beton K250", "Beton K300", "Lantai Kerja / B0", "Semen",
                                       "Pasir",      "Batu Split"};
  // A diameter takes two rows of the same name, first its weight and then its stock bars, in the
  // order of the totals map.
  for (const auto& [dia, steel] : totals.steel_by_dia) {
    expected.push_back("Besi Beton D" + std::to_string(dia));
    expected.push_back("Besi Beton D" + std::to_string(dia));
  }
  for (const char* name : {"Plywood", "Kayu / Balok", "Batako", "Mortar Batako"}) expected.push_back(name);
  EXPECT_EQ(materials_of(rows), expected);

  // Every working floor is bought: the footing's B0 as well as the screed ones.
  double b0 = (0.1 + 0.075 + 0.4) * 1.05;
  // 0.575 m3 with 5 % loss is 0.60375, so the sheet shows 0.604. The concrete table leaves the
  // footing's 0.1 m3 out, and this list does not.
  EXPECT_EQ(rows[3][4], RowValue(rounded(b0, 3)));
  EXPECT_EQ(rows[3][3], RowValue(std::string("m3")));
  // K225: footing, tie beam and slab, each with its loss, summed in project order.
  EXPECT_EQ(rows[0][4], RowValue(rounded(0.6 * 1.05 + 0.45 * 1.05 + 1.2 * 1.05, 3)));
  // What is bought by the piece must have the whole number type, while weights and volumes stay
  // real even if their value happens to be whole. The cell's number format depends on that type
  // elsewhere, so the type is compared and not just the value.
  for (const auto& row : rows) {
    const auto& unit = std::get<std::string>(row[3]);
    bool whole = unit == "btg" || unit == "lbr" || unit == "pcs";
    EXPECT_EQ(std::holds_alternative<long long>(row[4]), whole) << std::get<std::string>(row[1]);
  }
  // Seven rows come before the steel: three concrete grades, the working floor, and then cement,
  // sand and split.
  const auto& first_steel = rows[7];
  EXPECT_EQ(first_steel[2], RowValue(std::string("total berat + loss")));
  EXPECT_EQ(first_steel[4],
            RowValue(rounded(totals.steel_by_dia.begin()->second.total_weight_with_loss, 2)));
  EXPECT_EQ(rows[8][4], RowValue(totals.steel_by_dia.begin()->second.bars_std));
}

// The cement, sand and split of "mix design beton + B0" hold the K175 mix of every concrete
// working floor, as the share text does: the footing's and the grounded beam's as well as
// the tie beam's that the concrete rows show; plastic sheeting holds no concrete.
TEST(StructureProcurement, TheMixOfEveryConcreteWorkingFloorIsBought) {
  auto footing = test::result("F-01", "Footing", "K250", 1.875);
  footing.b0_volume = 0.3125;
  footing.source_data = {{"footB0Type", "screed_b0"}};
  auto grounded = test::result("B-01", "Beam", "K250", 0.6);
  grounded.on_ground = true;
  grounded.b0_volume = 0.06;
  auto tie = test::result("TB-01", "Tie Beam / Sloof", "K250", 0.45);
  tie.b0_volume = 0.075;
  auto sheeted = test::result("F-02", "Footing", "K250", 1.875);
  sheeted.b0_volume = 0.3125;
  sheeted.source_data = {{"footB0Type", "plastik_cor"}, {"footB0Thick", 0.05}};

  const engine::MixRow k250 = *engine::mix_design("K250");
  const engine::MixRow k175 = *engine::mix_design("K175");
  const double concrete = (1.875 + 0.6 + 0.45 + 1.875) * 1.05;
  // The sheeted footing's own concrete is part of the 4.8 m3 above, but its 0.3125 m3 of B0 is
  // left out here, so 0.4475 m3 x 1.05 = 0.469875 m3 takes the K175 mix.
  const double b0 = (0.3125 + 0.06 + 0.075) * 1.05;
  auto rows = _build_structure_procurement_rows({footing, grounded, tie, sheeted}, {}, {});
  // Returns the quantity of the first row with that name. A material that is not listed gives
  // empty text, which equals no number, so a dropped row fails the comparison.
  auto quantity = [&](const std::string& material) {
    for (const auto& row : rows) {
      if (std::get<std::string>(row[1]) == material) return row[4];
    }
    return RowValue(std::string());
  };
  EXPECT_EQ(quantity("Semen"), RowValue(rounded(concrete * k250.cement + b0 * k175.cement, 2)));
  EXPECT_EQ(quantity("Pasir"), RowValue(rounded(concrete * k250.sand + b0 * k175.sand, 3)));
  EXPECT_EQ(quantity("Batu Split"), RowValue(rounded(concrete * k250.gravel + b0 * k175.gravel, 3)));
  // Every working floor, sheeting included, is still listed as bought.
  EXPECT_EQ(quantity("Lantai Kerja / B0"), RowValue(rounded((0.3125 * 2 + 0.06 + 0.075) * 1.05, 3)));
}

// The grades come in rising order although K500 is given first. Steel, working floor and formwork
// have nothing to buy and drop out instead of showing a zero.
TEST(StructureProcurement, AProjectWithoutFormworkHasNoFormworkRows) {
  auto item = test::result("C-02", "Column", "K500", 0.3);
  auto other = test::result("C-03", "Column", "K175", 0.2);
  auto rows = _build_structure_procurement_rows({item, other}, {}, {});
  EXPECT_EQ(materials_of(rows), (std::vector<std::string>{"Beton K175", "Beton K500", "Semen", "Pasir",
                                                          "Batu Split"}));
}

TEST(StructureProcurement, AnEmptyListGivesTheSheetWithItsSingleLine) {
  Workbook book = Workbook::open(template_folder() / "format revisi.xlsx");
  // PROCUREMENT already stands at position 1, yet the builder has to leave it last. The count of
  // five, the four template sheets and this one, shows that no second copy was added.
  book.add_sheet("PROCUREMENT", 1);
  _build_structure_procurement_sheet(book, Json{{"name", "  "}}, {}, book.sheet("SUMMARY"));
  ASSERT_EQ(book.sheet_names().back(), "PROCUREMENT");
  ASSERT_EQ(book.sheet_count(), 5u);
  const Worksheet& sheet = book.sheet("PROCUREMENT");
  EXPECT_EQ(text(sheet.value(1, 2)), "PROCUREMENT SUMMARY");
  // A name made of spaces counts as no name, and the title falls back to "Project".
  EXPECT_EQ(text(sheet.value(2, 2)), "Project");
  EXPECT_EQ(text(sheet.value(4, 8)), "NOTES");
  EXPECT_EQ(text(sheet.value(5, 2)), "Belum ada data procurement.");
  EXPECT_EQ(sheet.last_row(), 5);
  // The print area ends with the single message line in row 5, and the panes freeze at B5 so that
  // the title and header rows above it stay in view.
  EXPECT_EQ(sheet.print_area(), xlsx::parse_range("B1:H5"));
  EXPECT_EQ(sheet.frozen_panes(), xlsx::parse_cell_ref("B5"));
}

// ---- export --------------------------------------------------------------------------

TEST_F(StructureWorkbook, ExportFillsEverySheetFromTheExpandedResults) {
  auto items = every_element_project();
  engine::LossFactors loss;
  engine::ReuseFactors reuse;
  auto expanded = export_utils::_expand_items_for_export(items);
  ASSERT_EQ(expanded.size(), items.size() + 1) << "the sketched beam lists its two spans";
  // The tables are built from the expanded results but the project totals from the unexpanded
  // ones, so the two spans must together amount to the beam that the totals count once.
  auto totals = engine::aggregate_project_data(items, loss, reuse);
  auto concrete = _build_concrete_rows(expanded, loss);
  auto schedule = _build_steel_rows(expanded);
  auto formwork = _build_formwork_rows(expanded, loss);

  // The target's folder does not exist yet, so the export has to create it before saving.
  fs::path saved = export_to("sub folder/out.xlsx", items);
  ASSERT_TRUE(fs::is_regular_file(saved));
  auto book = Workbook::open(saved);
  EXPECT_EQ(book.sheet_names(),
            (std::vector<std::string>{"SUMMARY", "BETON", "BESI BETON", "FORMWORK", "PROCUREMENT"}));

  // BETON: one row per span or element, then TOTAL with the project totals.
  const Worksheet& beton = book.sheet("BETON");
  // Sheet columns count from 1 and the tables start in column B, so field k of a built row stands
  // in column k + 2: field 4 in column 6 here, field 13 in column 15 of the schedule.
  int n = static_cast<int>(concrete.rows.size());
  for (int i = 0; i < n; ++i) {
    int row = kBetonFirst + i;
    EXPECT_EQ(number(beton.value(row, 2)), i + 1);
    EXPECT_EQ(text(beton.value(row, 3)), std::get<std::string>(concrete.rows[i][1]));
    EXPECT_NEAR(number(beton.value(row, 6)), field_number(concrete.rows[i][4]), kTol);
    EXPECT_EQ(beton.style(row, 6).number_format, "0.000");
    EXPECT_EQ(beton.style(row, 8).number_format, "0.00");
  }
  EXPECT_EQ(text(beton.value(kBetonFirst, 3)), "B-01-1");
  EXPECT_EQ(text(beton.value(kBetonFirst + 1, 3)), "B-01-2");
  int total_row = kBetonFirst + n;
  EXPECT_EQ(text(beton.value(total_row, 2)), "TOTAL");
  EXPECT_EQ(text(beton.value(total_row, 5)), "-");
  // The expected total is the aggregated volume rounded once, not a sum of the rounded rows above
  // it.
  EXPECT_NEAR(number(beton.value(total_row, 6)), rounded(totals.volume_nett, 3), 1e-6);
  EXPECT_NEAR(number(beton.value(total_row, 7)), rounded(totals.volume_with_loss, 3), 1e-6);
  EXPECT_EQ(beton.style(kBetonHeader, 2).fill, _ARCH_HEADER_FILL());
  EXPECT_EQ(beton.style(total_row, 11).border, _ARCH_TABLE_BORDER());

  // BESI BETON: the schedule, then the two steel totals and nothing below.
  const Worksheet& besi = book.sheet("BESI BETON");
  int m = static_cast<int>(schedule.size());
  // The nett total adds the weights of the schedule's own rows, while the total with loss comes
  // from the aggregation by diameter. The two take separate paths, so one is not derived from the
  // other here.
  double nett = 0.0;
  for (const auto& row : schedule) nett += field_number(row[7]);
  double with_loss = 0.0;
  for (const auto& [dia, steel] : totals.steel_by_dia) with_loss += steel.total_weight_with_loss;
  EXPECT_EQ(besi.last_row(), kScheduleFirst + m + 1);
  EXPECT_EQ(text(besi.value(kScheduleFirst + m, 7)), "TOTAL BESI NETT / BBS (kg)");
  EXPECT_NEAR(number(besi.value(kScheduleFirst + m, 9)), rounded(nett, 3), 1e-6);
  EXPECT_EQ(text(besi.value(kScheduleFirst + m + 1, 7)), "TOTAL BESI + LOSS / PROCUREMENT (kg)");
  EXPECT_NEAR(number(besi.value(kScheduleFirst + m + 1, 9)), rounded(with_loss, 3), 1e-6);
  EXPECT_EQ(besi.column_width(7), 40.0);
  for (int i = 0; i < m; ++i) {
    int row = kScheduleFirst + i;
    EXPECT_EQ(besi.style(row, 9).number_format, "0.000");
    EXPECT_EQ(besi.style(row, 9).alignment.horizontal, "center");
    const auto& cut = schedule[i][9];
    // A cut held as text that reads as a number, such as "7350", must become a whole number with
    // format 0, so that it can be used in sums. An expression such as "12000 + 3000" has to stay
    // text.
    if (std::holds_alternative<std::string>(cut) && !parse_number(std::get<std::string>(cut))) {
      EXPECT_EQ(text(besi.value(row, 11)), std::get<std::string>(cut));
    } else {
      EXPECT_TRUE(std::holds_alternative<long long>(besi.value(row, 11))) << row;
      EXPECT_EQ(besi.style(row, 11).number_format, "0");
    }
    EXPECT_EQ(text(besi.value(row, 15)), std::get<std::string>(schedule[i][13]));
  }

  // FORMWORK: rows, the summary heading merged over B to D and its values in D.
  const Worksheet& form = book.sheet("FORMWORK");
  // The heading follows directly on the last data row and moves with the row count. The values
  // below are located by their distance from it: formwork with loss one row down, plywood three,
  // mortar six.
  int heading = kFormworkFirst + static_cast<int>(formwork.size());
  EXPECT_EQ(text(form.value(heading, 2)), "RINGKASAN FORMWORK");
  EXPECT_EQ(form.merged_range_at(heading, 3), xlsx::make_range(heading, 2, heading, 4));
  EXPECT_EQ(text(form.value(kFormworkFirst + 2, 4)), std::get<std::string>(formwork[2][2]));
  EXPECT_NEAR(number(form.value(heading + 1, 4)), rounded(totals.formwork_with_loss, 2), 1e-9);
  EXPECT_EQ(form.style(heading + 1, 4).number_format, "0.00");
  EXPECT_EQ(number(form.value(heading + 3, 4)), totals.plywood.to_buy);
  EXPECT_EQ(form.style(heading + 3, 4).number_format, "0");
  EXPECT_NEAR(number(form.value(heading + 6, 4)), rounded(totals.batako.mortar, 3), 1e-9);
  EXPECT_EQ(form.row_height(heading), 20.0);

  // SUMMARY: the project lines and three label-and-value lists.
  const Worksheet& summary = book.sheet("SUMMARY");
  EXPECT_EQ(text(summary.value(1, 2)), "SUMMARY");
  EXPECT_EQ(text(summary.value(2, 3)), "Gedung Serbaguna");
  EXPECT_EQ(text(summary.value(3, 3)), "Bandung");
  EXPECT_EQ(text(summary.value(4, 3)), "2026-12-21");
  // The time of the export cannot be known in advance, so only its form is checked, a date with
  // hours and minutes.
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$")
                  .match(QString::fromStdString(text(summary.value(5, 3))))
                  .hasMatch());
  EXPECT_EQ(text(summary.value(7, 2)), "Beton Nett (m3)");
  EXPECT_NEAR(number(summary.value(7, 3)), rounded(totals.volume_nett, 3), 1e-9);
  EXPECT_EQ(summary.style(7, 3).number_format, "0.000");
  // The expected cement is the unrounded sum kept beside the concrete rows, rounded once, rather
  // than the rounded row fields added up.
  EXPECT_NEAR(number(summary.value(11, 3)), rounded(concrete.materials.cement, 2), 1e-9);
  // The same nett weight as in BESI BETON, here with two decimals where that sheet has three.
  EXPECT_NEAR(number(summary.value(7, 5)), rounded(nett, 2), 1e-9);
  EXPECT_NEAR(number(summary.value(8, 5)), rounded(with_loss, 2), 1e-9);
  // The diameters follow the two weights from row 9 on, one row each, so the length of this list
  // depends on the project and can outgrow the other two.
  int row = 9;
  for (const auto& [dia, steel] : totals.steel_by_dia) {
    EXPECT_EQ(text(summary.value(row, 4)), "D" + std::to_string(dia) + " (btg)");
    // Comparing whole cell values instead of numbers also checks that the bar count was stored as
    // a whole number.
    EXPECT_EQ(summary.value(row, 5), CellValue(steel.bars_std));
    EXPECT_EQ(summary.style(row, 5).number_format, "0");
    ++row;
  }
  EXPECT_NEAR(number(summary.value(8, 7)), rounded(totals.formwork_with_loss, 2), 1e-9);
  EXPECT_EQ(summary.merged_range_at(2, 4), xlsx::make_range(2, 3, 2, 5));
  // The look workbook's widths (B 40, C 14), widened once, and its header and body heights.
  EXPECT_NEAR(summary.column_width(2).value_or(0), 48.0, 1e-9);
  // One widening gives 40 x 1.2 = 48 and 14 x 1.2 = 16.8. Widening twice within an export would
  // give 57.6 and 20.16.
  EXPECT_NEAR(summary.column_width(3).value_or(0), 16.8, 1e-9);
  EXPECT_EQ(summary.row_height(6), 32.25);
  EXPECT_EQ(summary.row_height(12), 20.1);
  EXPECT_EQ(summary.style(1, 2).fill, summary.style(6, 2).fill);
  EXPECT_TRUE(summary.style(1, 2).font.bold);

  // PROCUREMENT: numbered lines under the header.
  const Worksheet& procurement = book.sheet("PROCUREMENT");
  auto rows = _build_structure_procurement_rows(items, loss, reuse);
  // An empty list would let the loop below pass without checking a single line.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(procurement.merged_range_at(1, 5), xlsx::make_range(1, 2, 1, 8));
  EXPECT_EQ(text(procurement.value(2, 2)), "Gedung Serbaguna");
  for (size_t i = 0; i < rows.size(); ++i) {
    int line = 5 + static_cast<int>(i);
    EXPECT_EQ(number(procurement.value(line, 2)), static_cast<double>(i + 1));
    EXPECT_EQ(text(procurement.value(line, 4)), std::get<std::string>(rows[i][1]));
    EXPECT_EQ(procurement.row_height(line), 20.1);
  }
  // The header stands in row 4, so n lines end in row 4 + n, and the print area must close there.
  EXPECT_EQ(procurement.print_area(), xlsx::make_range(1, 2, 4 + static_cast<int>(rows.size()), 8));
}

// The schedule lists each bar line once and weighs what procurement buys before its loss.
TEST_F(StructureWorkbook, ScheduledSteelAgreesWithProcurementUpToTheLoss) {
  auto items = every_element_project();
  for (size_t index : {size_t{5}, size_t{6}}) {  // the wall with shared lines, the retaining wall
    const auto& item = items[index];
    auto schedule = _build_steel_rows({item});
    double nett = 0.0;
    for (const auto& row : schedule) nett += field_number(row[7]);
    auto rows = _build_structure_procurement_rows({item}, {}, {});
    double bought = 0.0;
    for (const auto& row : rows) {
      // Steel is listed by weight and again by stock bars; only the kg rows may be added, or bar
      // counts would mix with weights.
      if (std::get<std::string>(row[3]) == "kg") bought += std::get<double>(row[4]);
    }
    // If both lists held no steel, 0 would agree with 0 and the comparison would prove nothing.
    ASSERT_GT(nett, 0.0) << item.code;
    // The default loss for steel is 5 %. The allowed gap grows by 0.005 for every row of either
    // list, enough for their rounding, while counting one of the wall's bar lines twice would lie
    // far outside it.
    EXPECT_NEAR(bought, nett * 1.05, 0.005 * static_cast<double>(schedule.size() + rows.size())) << item.code;
  }
  EXPECT_EQ(_build_steel_rows({items[5]}).size(), 2u) << "shared bar lines are scheduled once";
}

TEST_F(StructureWorkbook, FiveDiametersGrowTheSummaryByOneRowWithTheModelLook) {
  auto three = Workbook::open(export_to("three.xlsx", {beam_with_diameters({10, 13, 16})}));
  const Worksheet& small = three.sheet("SUMMARY");
  // The diameters start in row 9, so three of them end in row 11 and fit above row 12, where the
  // formwork list ends. No row has to be added.
  EXPECT_EQ(text(small.value(11, 4)), "D16 (btg)");
  EXPECT_EQ(text(small.value(12, 6)), "Jumlah Batako (pcs)");
  EXPECT_TRUE(xlsx::is_empty(small.value(13, 2)));

  auto five = Workbook::open(export_to("five.xlsx", {beam_with_diameters({10, 13, 16, 19, 22})}));
  const Worksheet& large = five.sheet("SUMMARY");
  // Five diameters end in row 9 + 5 - 1 = 13, one past the prepared rows. The added row has to
  // take style and height from row 12, and its cells in the shorter concrete list stay empty.
  EXPECT_EQ(text(large.value(13, 4)), "D22 (btg)");
  EXPECT_EQ(large.style(13, 5), large.style(12, 5));
  EXPECT_EQ(large.style(13, 2).fill, large.style(12, 2).fill);
  EXPECT_EQ(large.row_height(13), large.row_height(12));
  EXPECT_TRUE(xlsx::is_empty(large.value(13, 3)));
}

TEST_F(StructureWorkbook, TwelveMillimetreBarsAreWeighedInTheScheduleAndTheSummary) {
  // Two D12 bars of 6.0 m: 12 m at 0.888 kg/m, 5 % loss on top for what is bought.
  auto book = Workbook::open(export_to("d12.xlsx", {beam_with_diameters({12})}));
  const Worksheet& besi = book.sheet("BESI BETON");
  EXPECT_EQ(text(besi.value(kScheduleFirst, 8)), "D12");
  EXPECT_NEAR(number(besi.value(kScheduleFirst, 9)), 10.656, 1e-9);
  const Worksheet& summary = book.sheet("SUMMARY");
  // The schedule keeps 10.656 with three decimals; the summary rounds the same weight to 10.66.
  EXPECT_NEAR(number(summary.value(7, 5)), 10.66, 1e-9);
  EXPECT_NEAR(number(summary.value(8, 5)), 11.19, 1e-9);
}

TEST_F(StructureWorkbook, BetonBlocksFollowTheNumberOfRows) {
  std::vector<CalculationResult> many;
  for (int i = 0; i < 20; ++i) many.push_back(test::result("C-" + std::to_string(10 + i), "Column", "K300", 0.25));
  auto grown = Workbook::open(export_to("many.xlsx", many));
  // In the template TOTAL stands in row 8 behind three data rows. Twenty results push it down to 5
  // + 20 = 25, and a single one, further below, pulls it up to row 6.
  EXPECT_EQ(text(grown.sheet("BETON").value(kBetonFirst + 20, 2)), "TOTAL");
  // The last of the added rows must look like the first data row, including its number format.
  EXPECT_EQ(grown.sheet("BETON").style(kBetonFirst + 19, 6), grown.sheet("BETON").style(kBetonFirst, 6));
  EXPECT_EQ(grown.sheet("BETON").print_area(), xlsx::make_range(1, 2, kBetonFirst + 20, 11)) << "prints whole";

  auto one = Workbook::open(export_to("one.xlsx", {test::fixture_column()}));
  EXPECT_EQ(text(one.sheet("BETON").value(kBetonFirst + 1, 2)), "TOTAL");

  // Without a TOTAL row the template's last row becomes the total row.
  auto no_total = edited_template("no_total.xlsx", [](Workbook& book) { book.sheet("BETON").clear_value(8, 2); });
  auto rewritten = Workbook::open(export_to("rewritten.xlsx", {test::fixture_column()}, no_total));
  const Worksheet& beton = rewritten.sheet("BETON");
  EXPECT_EQ(text(beton.value(kBetonFirst + 1, 2)), "TOTAL");
  // The one column holds 0.5 m3, so the row that took over as total is filled with the project's
  // volume and not just labelled.
  EXPECT_NEAR(number(beton.value(kBetonFirst + 1, 6)), 0.5, kTol);
}

TEST_F(StructureWorkbook, AFormworkSummaryWithoutTheMortarRowGetsNoMortarValue) {
  auto path = edited_template("no_mortar.xlsx", [](Workbook& book) { book.sheet("FORMWORK").clear_value(14, 2); });
  auto book = Workbook::open(export_to("no_mortar_out.xlsx", {test::fixture_footing()}, path));
  const Worksheet& form = book.sheet("FORMWORK");
  // One footing puts the heading in row 6. In the template it stands in row 8 with the cleared
  // label six rows below it, in row 14, so the mortar value would now belong in row 12, column 4.
  int heading = kFormworkFirst + 1;
  EXPECT_EQ(text(form.value(heading + 5, 2)), "Jumlah Batako (pcs)");
  EXPECT_TRUE(xlsx::is_empty(form.value(heading + 6, 4)));
}

// ---- failures ------------------------------------------------------------------------

TEST_F(StructureWorkbook, TemplateFailuresNameWhatIsMissing) {
  struct Case {
    std::string name;
    std::function<void(Workbook&)> edit;
    std::string message;
  };
  // A sheet renamed to lower case counts as missing, so the names are matched with their case, and
  // both absent sheets are reported in one message. The other cases each break a single anchor:
  // the NO header of BETON, the NO header of BESI BETON and the summary heading of FORMWORK.
  const std::vector<Case> cases = {
      {"sheets.xlsx",
       [](Workbook& book) {
         book.remove_sheet("BETON");
         book.rename_sheet("FORMWORK", "formwork");
       },
       "Template tidak valid. Sheet hilang: BETON, FORMWORK"},
      {"beton.xlsx", [](Workbook& book) { book.sheet("BETON").clear_value(4, 2); },
       "Template BETON tidak valid: header 'NO' tidak ditemukan."},
      {"besi.xlsx", [](Workbook& book) { book.sheet("BESI BETON").set_value(4, 2, std::string("NOMOR")); },
       "Template BESI BETON tidak valid: header 'NO' tidak ditemukan."},
      {"form.xlsx", [](Workbook& book) { book.sheet("FORMWORK").clear_value(8, 2); },
       "Template FORMWORK tidak valid: header/ringkasan tidak ditemukan."},
  };
  for (const auto& c : cases) {
    auto path = edited_template(c.name, c.edit);
    try {
      // The output name differs from the template's, so a file found under it afterwards can only
      // come from the export.
      export_to("out_" + c.name, test::fixture_project(), path);
      ADD_FAILURE() << c.name;
    } catch (const InvalidInputError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    // The template must be refused before anything is saved, so a failed export leaves no
    // half-filled file behind.
    EXPECT_FALSE(fs::exists(folder_ / ("out_" + c.name))) << c.name;
  }
}

TEST_F(StructureWorkbook, RefusalsBeforeAnythingIsWritten) {
  // Catches the common base type and compares the text alone, so this helper does not tell which
  // kind of error was thrown.
  auto expect_error = [](const auto& action, const std::string& message) {
    try {
      action();
      ADD_FAILURE() << message;
    } catch (const KalvoroError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  };
  // This file does not exist, yet the first two calls must complain about the empty list: the
  // items are looked at before the path.
  fs::path missing = folder_ / "gone.xlsx";
  expect_error([&] { export_project_excel(missing, project_map(), {}, {}, {}); }, "Tidak ada item untuk diexport.");
  expect_error([&] { update_project_excel(missing, project_map(), {}, {}, {}); },
               "Tidak ada item untuk diupdate ke Excel.");
  // The call is made twice because the type and the message are checked by different means;
  // nothing is written, so the second run meets the same state.
  EXPECT_THROW(update_project_excel(missing, project_map(), test::fixture_project(), {}, {}), NotFoundError);
  expect_error([&] { update_project_excel(missing, project_map(), test::fixture_project(), {}, {}); },
               "Workbook linked tidak ditemukan:\n" + missing.string());

  fs::path broken = folder_ / "broken.xlsx";
  test::write_file(broken, "not a workbook");
  try {
    update_project_excel(broken, project_map(), test::fixture_project(), {}, {});
    ADD_FAILURE();
  } catch (const OperationError& error) {
    // rfind with position 0 can match only at the start, which makes this a prefix test. The cause
    // after the blank line comes from opening the file and is left open.
    EXPECT_EQ(std::string(error.what()).rfind("Gagal membuka workbook linked:\n" + broken.string() + "\n\n", 0), 0u)
        << error.what();
  }
  // A linked file that cannot be read as a workbook must keep its content and not be replaced by a
  // fresh export.
  EXPECT_EQ(test::read_file(broken), "not a workbook");
}

TEST_F(StructureWorkbook, ALockedWorkbookIsNamedAndLeftAsItWas) {
  fs::path linked = export_to("linked.xlsx", test::fixture_project());
  // The whole file is kept as bytes, because even a save with equal cell values would count as
  // touching a locked workbook.
  std::string before = test::read_file(linked);
  std::string message = "File Excel sedang terbuka atau terkunci:\n" + linked.string() +
                        "\n\nTutup file tersebut lalu coba lagi.";
  {
    // The lock object lives only in this block, so it is gone before the file is read back below.
    xlsx::SimulatedFileLock lock(linked);
    try {
      update_project_excel(linked, project_map(), test::fixture_project(), {}, {});
      ADD_FAILURE();
    } catch (const OperationError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
    try {
      // Exporting over the locked file has to fail with the same message as updating it, since
      // both end in writing to that path.
      export_to("linked.xlsx", test::fixture_project());
      ADD_FAILURE();
    } catch (const OperationError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
  EXPECT_EQ(test::read_file(linked), before);
  // A .tmp file still in the folder would mean that a refused save did not remove what it had
  // prepared.
  for (const auto& entry : fs::directory_iterator(folder_)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

TEST_F(StructureWorkbook, AFailedUpdateLeavesTheLinkedWorkbookWhole) {
  // A linked workbook whose BETON header was typed over cannot be filled: the update fails
  // before the file is touched, and the file still opens as it was.
  fs::path linked = export_to("damaged.xlsx", test::fixture_project());
  {
    auto book = Workbook::open(linked);
    // Both the template and a linked workbook are located by the NO header, so replacing this one
    // cell is enough to make the update refuse the file.
    book.sheet("BETON").set_value(4, 2, std::string("NOMOR"));
    book.save(linked);
  }
  std::string before = test::read_file(linked);
  EXPECT_THROW(update_project_excel(linked, project_map(), test::fixture_project(), {}, {}), InvalidInputError);
  EXPECT_EQ(test::read_file(linked), before);
  EXPECT_EQ(text(Workbook::open(linked).sheet("BETON").value(4, 2)), "NOMOR");

  // A folder that cannot be made (a file stands in its place) fails with the save message.
  test::write_file(folder_ / "plain", "x");
  fs::path target = folder_ / "plain" / "out.xlsx";
  try {
    export_to("plain/out.xlsx", test::fixture_project());
    ADD_FAILURE();
  } catch (const OperationError& error) {
    // Only the part up to the target path is fixed; whatever reason follows it is not compared.
    EXPECT_EQ(std::string(error.what()).rfind("Gagal menyimpan file Excel ke path berikut:\n" + target.string(), 0),
              0u)
        << error.what();
  }
}

// ---- update --------------------------------------------------------------------------

TEST_F(StructureWorkbook, UpdateRefillsInPlaceAndKeepsTheUsersSheetsAndNotes) {
  auto items = every_element_project();
  fs::path linked = export_to("linked.xlsx", items);
  {
    auto book = Workbook::open(linked);
    // The additions stand where the export does not write: a sheet of their own between the
    // program's sheets, a line above the BETON header, and a note in column 13, to the right of a
    // table that ends in column 11.
    Worksheet& notes = book.add_sheet("CATATAN", 2);
    notes.set_value(1, 1, std::string("Catatan pengawas"));
    notes.set_value(2, 1, 42LL);
    notes.merge_cells(*xlsx::parse_range("A4:C4"));
    book.sheet("BETON").set_value(3, 2, std::string("Revisi 2"));
    book.sheet("BETON").set_value(kBetonFirst, 13, std::string("cek lapangan"));
    book.save(linked);
  }

  // The project changes: fewer elements and different loss factors.
  std::vector<CalculationResult> fewer(items.begin() + 2, items.begin() + 5);
  engine::LossFactors loss{7.5, 2.5, 12.0};
  engine::ReuseFactors reuse{6, 10};
  EXPECT_EQ(update_project_excel(linked, project_map(), fewer, loss, reuse), linked);
  // The same update once more: it must accept its own output as a starting point and add no rows,
  // sheets or widths on top of it.
  EXPECT_EQ(update_project_excel(linked, project_map(), fewer, loss, reuse), linked);

  auto book = Workbook::open(linked);
  // The user's sheet keeps its place between BETON and BESI BETON, so the program's sheets are
  // refilled where they stand and not removed and appended.
  EXPECT_EQ(book.sheet_names(), (std::vector<std::string>{"SUMMARY", "BETON", "CATATAN", "BESI BETON", "FORMWORK",
                                                          "PROCUREMENT"}));
  const Worksheet& notes = book.sheet("CATATAN");
  EXPECT_EQ(text(notes.value(1, 1)), "Catatan pengawas");
  EXPECT_EQ(notes.value(2, 1), CellValue(42LL));
  EXPECT_EQ(notes.merged_ranges(), (std::vector<xlsx::CellRange>{*xlsx::parse_range("A4:C4")}));

  auto totals = engine::aggregate_project_data(fewer, loss, reuse);
  auto schedule = _build_steel_rows(export_utils::_expand_items_for_export(fewer));
  const Worksheet& beton = book.sheet("BETON");
  EXPECT_EQ(text(beton.value(3, 2)), "Revisi 2");
  // The note stands beside the first data row. A block shrinks from its end, so this row remains
  // in a smaller project.
  EXPECT_EQ(text(beton.value(kBetonFirst, 13)), "cek lapangan");
  // Three results fill rows 5 to 7, and TOTAL moves up to row 8 after standing behind ten rows
  // before.
  EXPECT_EQ(text(beton.value(kBetonFirst + 3, 2)), "TOTAL");
  EXPECT_NEAR(number(beton.value(kBetonFirst + 3, 7)), rounded(totals.volume_with_loss, 3), 1e-9);

  const Worksheet& besi = book.sheet("BESI BETON");
  int end = kScheduleFirst + static_cast<int>(schedule.size()) + 1;

  // The sheet must end with the second total; a longer one would still show rows of the larger
  // project below it.
  EXPECT_EQ(besi.last_row(), end);
  EXPECT_EQ(text(besi.value(end, 7)), "TOTAL BESI + LOSS / PROCUREMENT (kg)");

  const Worksheet& summary = book.sheet("SUMMARY");
  EXPECT_NEAR(number(summary.value(8, 3)), rounded(totals.volume_with_loss, 3), 1e-9);
  EXPECT_EQ(book.sheet("FORMWORK").merged_range_at(kFormworkFirst + 3, 2),
            xlsx::make_range(kFormworkFirst + 3, 2, kFormworkFirst + 3, 4));

  // Widths come fresh from the reference workbooks every time: two updates widen once.
  auto exported = Workbook::open(export_to("fresh.xlsx", fewer));
  EXPECT_EQ(summary.column_width(2), exported.sheet("SUMMARY").column_width(2));
}

TEST_F(StructureWorkbook, WithoutReferenceWorkbooksTheTemplatesOwnSummaryIsFilledAndWidenedOnce) {
  fs::path lonely = test::make_temp_dir("lonely_program") / "program";
  fs::create_directories(lonely);
  // Only the main template is copied. The two workbooks that otherwise lend the SUMMARY its look
  // are absent from this folder.
  fs::copy_file(template_folder() / "format revisi.xlsx", lonely / "format revisi.xlsx");
  ScopedProgramFolder program(lonely);
  // The working folder is searched too: leave the one that holds the shipped workbooks.
  struct WorkingFolder {
    // The member initialiser records the old folder before the constructor changes it. The
    // destructor puts it back even when an ASSERT ends the test early; the working folder belongs
    // to the whole process, so later tests would otherwise inherit this one.
    fs::path previous = fs::current_path();
    explicit WorkingFolder(const fs::path& folder) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(previous); }
  } working(lonely);
  // If either reference workbook were still found, the widths below would come from it and say
  // nothing about the template's own summary.
  ASSERT_FALSE(_resolve_summary_style_template_path());
  ASSERT_FALSE(_resolve_architecture_summary_style_template_path());

  auto items = test::fixture_project();
  fs::path linked = export_to("own_summary.xlsx", items);
  // The width is read from the template itself, so the factor is measured from the untouched
  // value. Widening again on both updates would end at 1.2 x 1.2 x 1.2 = 1.728 times this width.
  double template_width = Workbook::open(lonely / "format revisi.xlsx").sheet("SUMMARY").column_width(2).value();
  auto width_after = [&] { return Workbook::open(linked).sheet("SUMMARY").column_width(2).value_or(0); };
  EXPECT_NEAR(width_after(), template_width * 1.2, 1e-9);
  update_project_excel(linked, project_map(), items, {}, {});
  update_project_excel(linked, project_map(), items, {}, {});
  EXPECT_NEAR(width_after(), template_width * 1.2, 1e-9) << "updates do not widen the columns again";

  auto book = Workbook::open(linked);
  const Worksheet& summary = book.sheet("SUMMARY");
  EXPECT_EQ(text(summary.value(2, 2)), "Nama Proyek");
  EXPECT_EQ(text(summary.value(2, 3)), "Gedung Serbaguna");
  EXPECT_EQ(text(summary.value(7, 2)), "Beton Nett (m3)");
}

TEST_F(StructureWorkbook, AGrownScheduleLeavesNoTotalLookOnItsDataRows) {
  fs::path linked = export_to("grow.xlsx", {test::fixture_column()});
  // The small schedule ends in two total rows, this one and the next. The larger project runs its
  // data through both, so their total look has to be replaced.
  int old_total = kScheduleFirst + static_cast<int>(_build_steel_rows({test::fixture_column()}).size());
  update_project_excel(linked, project_map(), every_element_project(), {}, {});
  auto book = Workbook::open(linked);
  const Worksheet& besi = book.sheet("BESI BETON");
  // The last row is the second total, so being more than two rows further down makes both old
  // total rows data rows in the new schedule.
  ASSERT_GT(besi.last_row(), old_total + 2);
  for (int row : {old_total, old_total + 1}) {
    EXPECT_EQ(besi.style(row, 7).fill, besi.style(kScheduleFirst, 7).fill) << row;
    EXPECT_EQ(besi.style(row, 7).font, besi.style(kScheduleFirst, 7).font) << row;
  }
  // The total look must still be there on the new last row; without this check, a sheet that had
  // lost it everywhere would pass the loop above.
  EXPECT_EQ(besi.style(besi.last_row(), 7).fill, xlsx::Fill::solid(xlsx::Color::from_rgb("EAF0F8")));
}

// The package a desktop spreadsheet program opens without a repair prompt: every part
// parses, and every part has a content type.
TEST_F(StructureWorkbook, EveryPartParsesAndHasAContentType) {
  fs::path saved = export_to("package.xlsx", every_element_project());
  // The update makes the package go through reading and writing once more, so parts carried over
  // from an opened file are checked as well as newly made ones.
  update_project_excel(saved, project_map(), test::fixture_project(), {}, {});
  auto parts = test::read_zip_parts(saved);
  auto types = test::parse_zip_part(parts, "[Content_Types].xml");
  std::set<std::string> defaults, overrides;
  // A part gets its type in one of two ways: by its extension, listed without the dot, or by its
  // full name, listed with a leading slash.
  for (auto node : types->document_element().children()) {
    std::string name = node.name();
    if (name == "Default") defaults.insert(node.attribute("Extension").value());
    if (name == "Override") overrides.insert(node.attribute("PartName").value());
  }
  for (const auto& [name, content] : parts) {
    // Folder entries of the zip are not parts and have no type.
    if (name.back() == '/') continue;
    // The extension runs from the last dot of the whole name, so "_rels/.rels" gives ".rels". A
    // part without a dot can be typed by an override only.
    auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    if (ext == ".xml" || ext == ".rels") {
      EXPECT_NO_THROW(test::parse_zip_part(parts, name)) << name;
    }
    // The type list describes the other parts and has no entry for itself.
    if (name == "[Content_Types].xml") continue;
    bool typed = overrides.count("/" + name) > 0 || (!ext.empty() && defaults.count(ext.substr(1)) > 0);
    EXPECT_TRUE(typed) << name;
  }
  // The reverse check: a type for a part that is not in the package. The leading slash is dropped
  // because zip entry names do not carry it.
  for (const auto& part : overrides) EXPECT_TRUE(parts.count(part.substr(1))) << "override without part " << part;

  // Every sheet of the workbook points at a part that is there.
  auto sheets = sheet_parts(parts);
  for (const auto& [name, target] : sheets) EXPECT_TRUE(parts.count(target)) << name << " -> " << target;
  EXPECT_EQ(sheets.size(), 5u);
}

TEST_F(StructureWorkbook, PrintsOnA4WithHeaderRowsRepeatedAndHeaderFontsInTheDefaultFace) {
  fs::path saved = export_to("print.xlsx", test::fixture_project());
  // An update in place reads the print settings back and writes them once more, not twice.
  update_project_excel(saved, project_map(), test::fixture_project(), {}, {});
  auto parts = test::read_zip_parts(saved);
  auto sheets = sheet_parts(parts);
  ASSERT_EQ(sheets.size(), 5u);

  // These nodes are only handles into the parsed documents, so the documents below must live until
  // the end of the test. Holding them by pointer keeps each one in place while the vector grows.
  std::map<std::string, pugi::xml_node> roots;
  std::vector<std::unique_ptr<pugi::xml_document>> documents;
  for (const auto& [name, part] : sheets) {
    documents.push_back(test::parse_zip_part(parts, part));
    roots[name] = documents.back()->document_element();
    // In the spreadsheet format, paper size 9 means A4.
    EXPECT_STREQ(roots[name].child("pageSetup").attribute("paperSize").value(), "9") << name;
  }
  // SUMMARY and PROCUREMENT one page wide, as many tall as they need.
  for (const char* name : {"SUMMARY", "PROCUREMENT"}) {
    pugi::xml_node root = roots[name];
    // The page counts below take effect only when this flag is set; without it a spreadsheet
    // program scales by percentage.
    EXPECT_TRUE(root.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").as_bool()) << name;
    EXPECT_STREQ(root.child("pageSetup").attribute("fitToWidth").value(), "1") << name;
    EXPECT_STREQ(root.child("pageSetup").attribute("fitToHeight").value(), "0") << name;
  }

  // The header rows repeat on every printed page, each sheet's once.
  Workbook book = Workbook::open(saved);
  // The header row is looked up in the saved book by its NO cell, so the expected titles follow
  // the sheet; the three sheets asked for must have that cell, since the result is dereferenced
  // unchecked.
  auto header_of = [&](const char* name) { return *_find_row_by_col_value(book.sheet(name), kColumnB, "NO"); };
  std::map<std::string, std::vector<std::string>> titles;  // sheet -> print titles
  auto workbook = test::parse_zip_part(parts, "xl/workbook.xml");
  for (auto name : workbook->document_element().child("definedNames").children("definedName")) {
    if (std::string(name.attribute("name").value()) != "_xlnm.Print_Titles") continue;
    // localSheetId is the sheet's zero-based place in the workbook, which is the order of
    // `sheets`. Titles are gathered in a list so that a second entry left by the update would show
    // up as a difference.
    titles[sheets.at(static_cast<size_t>(name.attribute("localSheetId").as_int())).first].push_back(name.child_value());
  }
  int beton = header_of("BETON");
  int schedule = header_of("BESI BETON");
  int formwork = header_of("FORMWORK");
  // A sheet name with a space has to be quoted in a reference. BESI BETON repeats two rows because
  // its header is two rows high.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"BETON", {fmt::format("BETON!${}:${}", beton, beton)}},
      {"BESI BETON", {fmt::format("'BESI BETON'!${}:${}", schedule, schedule + 1)}},
      {"FORMWORK", {fmt::format("FORMWORK!${}:${}", formwork, formwork)}},
  };
  EXPECT_EQ(titles, expected);
  EXPECT_EQ(book.sheet("BESI BETON").print_title_rows(), (std::pair{schedule, schedule + 1}));

  // Header and steel total fonts name the workbook's default face and size.
  auto styles = test::parse_zip_part(parts, "xl/styles.xml");
  // A cell leads to its font in two steps: its s attribute is an index into cellXfs, and the
  // fontId found there is an index into fonts. Entry 0 of the fonts is taken as the workbook's
  // default.
  std::vector<pugi::xml_node> fonts, formats;
  for (auto font : styles->document_element().child("fonts").children("font")) fonts.push_back(font);
  for (auto xf : styles->document_element().child("cellXfs").children("xf")) formats.push_back(xf);
  ASSERT_FALSE(fonts.empty());
  const std::string face = fonts[0].child("name").attribute("val").value();
  const std::string size = fonts[0].child("sz").attribute("val").value();
  // A node that was not found yields empty text, so requiring a non-empty face and size keeps a
  // missing cell from comparing as equal.
  ASSERT_FALSE(face.empty());
  ASSERT_FALSE(size.empty());
  // Cells are matched by their reference and not by position, because a sheet's XML may leave out
  // empty rows and cells.
  auto font_of = [&](const std::string& sheet, int row, int column) {
    std::string ref = xlsx::column_letters(column) + std::to_string(row);
    for (auto r : roots[sheet].child("sheetData").children("row")) {
      for (auto c : r.children("c")) {
        if (ref == c.attribute("r").value()) return fonts.at(formats.at(c.attribute("s").as_uint()).attribute("fontId").as_uint());
      }
    }
    // The failure is recorded here and an empty node returned, so the remaining cells are still
    // checked.
    ADD_FAILURE() << "no cell " << sheet << "!" << ref;
    return pugi::xml_node();
  };
  // The last row of the schedule is its second total, the steel with loss, which shares the bold
  // default face with the headers.
  const int total = book.sheet("BESI BETON").last_row();
  for (auto [sheet, row, column] : {std::tuple{std::string("BETON"), beton, kColumnB},
                                    std::tuple{std::string("BESI BETON"), schedule, 8},
                                    std::tuple{std::string("BESI BETON"), schedule + 1, 9},
                                    std::tuple{std::string("FORMWORK"), formwork, 4},
                                    std::tuple{std::string("BESI BETON"), total, kColumnB}}) {
    pugi::xml_node font = font_of(sheet, row, column);
    EXPECT_EQ(font.child("name").attribute("val").value(), face) << sheet << " row " << row;
    EXPECT_EQ(font.child("sz").attribute("val").value(), size) << sheet << " row " << row;
    EXPECT_TRUE(font.child("b")) << sheet << " row " << row;
  }
}

}  // namespace
}  // namespace kalvoro::reports
