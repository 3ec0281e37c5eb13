/*
 * Checks how calculated elements become project totals: concrete, formwork by material, steel by
 * diameter, and the sheets, timber and blocks to buy. Results come from Calculator or are built by
 * hand with bar and formwork_result, then go through aggregate_project_data, which adds up net
 * amounts, applies the loss percentages and rounds up to whole pieces. Many tests pass zero
 * losses, so that the expected figures are plain sums. Bar lines are shared pointers, and the same
 * record may sit in several lists of one result, so counting depends on which record it is and not
 * on its values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/engine/aggregation.h"
#include "core/engine/calculator.h"

namespace kalvoro::engine {
namespace {

// Absorbs rounding in sums and products only. Counts of pieces are compared exactly.
constexpr double kTol = 1e-9;

// Builds a separate record at every call, so two calls with the same arguments give two lines that
// both count. len_net equals len, which keeps the expected sums the same whichever of them is
// read.
SteelItemPtr bar(int dia, int qty, double len, int num_bars = 1) {
  SteelItem item;
  item.type = "bar";
  item.dia = dia;
  item.qty = qty;
  item.len = len;
  item.len_net = len;
  item.num_bars = num_bars;
  return make_steel_item(item);
}

// With the default arguments the heel has no area and adds nothing, so only the retaining wall
// rows need to name it.
CalculationResult formwork_result(const std::string& type, const std::string& kind, double area,
                                  const std::string& heel_kind = "plywood", double heel_area = 0.0) {
  CalculationResult result;
  result.type = type;
  result.formwork = area;
  result.formwork_type = kind;
  result.formwork_heel = heel_area;
  result.heel_formwork_type = heel_kind;
  return result;
}

TEST(Aggregation, EmptyListGivesZeros) {
  AggregatedTotals totals = aggregate_project_data({});
  EXPECT_EQ(totals.item_count, 0);
  EXPECT_DOUBLE_EQ(totals.volume_with_loss, 0.0);
  EXPECT_DOUBLE_EQ(totals.formwork_with_loss, 0.0);
  EXPECT_TRUE(totals.steel_by_dia.empty());
  EXPECT_EQ(totals.plywood.to_buy, 0);
  EXPECT_EQ(totals.wood.to_buy, 0);
  EXPECT_EQ(totals.batako.pieces, 0);
  // The factors used are reported with the totals, even when there is nothing to total.
  EXPECT_DOUBLE_EQ(totals.loss.steel, 5.0);
  EXPECT_EQ(totals.reuse.plywood, 8);
  EXPECT_DOUBLE_EQ(totals.std_bar_length, 12.0);
  EXPECT_FALSE(totals.has_loss_stirrup);
}

TEST(Aggregation, DefaultBeamWithDefaultLosses) {
  CalculationResult beam = Calculator().calculate_beam(element_defaults("beam"));
  AggregatedTotals totals = aggregate_project_data({beam});
  EXPECT_EQ(totals.item_count, 1);
  EXPECT_NEAR(totals.volume_nett, 0.6, kTol);
  EXPECT_NEAR(totals.volume_with_loss, 0.63, kTol);
  EXPECT_NEAR(totals.formwork_with_loss, 4.664, kTol);
  EXPECT_NEAR(totals.formwork_by_type.plywood_with_loss, 4.664, kTol);

  ASSERT_EQ(totals.steel_by_dia.size(), 2u);
  const SteelDiaTotals& d16 = totals.steel_by_dia.at(16);
  EXPECT_EQ(d16.total_qty, 10);
  EXPECT_NEAR(d16.total_length, 26.304, kTol);
  EXPECT_NEAR(d16.total_length_with_loss, 26.304 * 1.05, kTol);
  EXPECT_NEAR(d16.total_weight, 26.304 * 1.578, kTol);
  // 26.304 m with 5 % loss is 27.62 m, or 2.3 stock bars of 12 m, so 3.
  EXPECT_EQ(d16.bars_std, 3);
  const SteelDiaTotals& d10 = totals.steel_by_dia.at(10);
  EXPECT_EQ(d10.total_qty, 36);
  EXPECT_NEAR(d10.total_weight, 35.5392, kTol);
  EXPECT_NEAR(d10.total_weight_with_loss, 35.5392 * 1.05, kTol);
  // The loss is added before rounding up: 57.6 m becomes 60.48 m, just over five bars of 12 m, so
  // 6. The net length alone would give 5.
  EXPECT_EQ(d10.bars_std, 6);
  // 4.664 m² of plywood: 2 sheets and 7 timber pieces, each bought once.
  EXPECT_EQ(totals.plywood.total, 2);
  // Two sheets used 8 times each are a quarter of a sheet, rounded up to one.
  EXPECT_EQ(totals.plywood.to_buy, 1);
  EXPECT_EQ(totals.wood.total, 7);
  EXPECT_EQ(totals.wood.to_buy, 1);
}

TEST(Aggregation, BlocksOnlyForFootingTieBeamAndSloofTypes) {
  struct Case {
    CalculationResult result;
    // The type is matched by part of its name and the material without regard to case: "Sloof
    // Tepi" with "BATAKO" gives blocks, while a plain "Beam" stays plywood even when blocks are
    // asked for. A heel with no material of its own takes the one given for the stem, though the
    // stem itself is counted as plywood.
    double plywood, batako;
  } cases[] = {
      {formwork_result("Tie Beam / Sloof", "batako", 3.0), 0.0, 3.0},
      {formwork_result("Beam", "batako", 3.0), 3.0, 0.0},
      {formwork_result("Footing", "Batako", 3.0), 0.0, 3.0},
      {formwork_result("Sloof Tepi", "BATAKO", 3.0), 0.0, 3.0},
      {formwork_result("tiebeam", "batako", 3.0), 0.0, 3.0},
      {formwork_result("Column", "batako", 3.0), 3.0, 0.0},
      {formwork_result("Footing", "plywood", 3.0), 3.0, 0.0},
      {formwork_result("Footing", "", 3.0), 3.0, 0.0},
      // A retaining wall's stem is always plywood; its heel may be blocks.
      {formwork_result("Retaining Wall", "batako", 3.0, "batako", 2.0), 3.0, 2.0},
      {formwork_result("Retaining Wall", "batako", 3.0, "", 2.0), 3.0, 2.0},
      {formwork_result("Retaining Wall", "plywood", 3.0, "plywood", 2.0), 5.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result.type + " / " + c.result.formwork_type);
    // Without losses the net and with-loss areas must be equal, so one expected figure serves
    // both.
    AggregatedTotals totals = aggregate_project_data({c.result}, LossFactors{0, 0, 0});
    EXPECT_NEAR(totals.formwork_by_type.plywood_nett, c.plywood, kTol);
    EXPECT_NEAR(totals.formwork_by_type.plywood_with_loss, c.plywood, kTol);
    EXPECT_NEAR(totals.formwork_by_type.batako_nett, c.batako, kTol);
    EXPECT_NEAR(totals.formwork_nett, c.plywood + c.batako, kTol);
  }
}

TEST(Aggregation, BlocksAndMortarFromTheBlockArea) {
  // The third factor is the formwork loss: 4.0 m² becomes 4.4 m².
  AggregatedTotals totals =
      aggregate_project_data({formwork_result("Footing", "batako", 4.0)}, LossFactors{5, 5, 10});
  EXPECT_NEAR(totals.formwork_by_type.batako_with_loss, 4.4, kTol);
  EXPECT_EQ(totals.batako.pieces, 55);  // ceil(4.4 / 0.08)
  // Mortar follows the area with loss: 4.4 × 0.02 is 0.088, where the net area would give 0.08.
  EXPECT_NEAR(totals.batako.mortar, 0.088, kTol);
  EXPECT_EQ(totals.plywood.total, 0);  // block formwork needs no sheets or timber
  EXPECT_EQ(totals.wood.total, 0);
}

TEST(Aggregation, SharedBarLinesCountOnce) {
  CalculationResult slab;
  slab.type = "Slab";
  SteelItemPtr top_x = bar(10, 20, 5.0), top_y = bar(10, 20, 4.0);
  SteelItemPtr bottom_x = bar(13, 20, 5.0), bottom_y = bar(13, 20, 4.0);
  // The layer lists below hold the same four records again. Counted in each list, every quantity
  // would double; counted once, D10 gives 20 × 5 + 20 × 4 = 180 m.
  slab.steel = {top_x, top_y, bottom_x, bottom_y};
  slab.steel_layer1 = {top_x, top_y};
  slab.steel_layer2 = {bottom_x, bottom_y};
  AggregatedTotals totals = aggregate_project_data({slab}, LossFactors{0, 0, 0});
  EXPECT_EQ(totals.steel_by_dia.at(10).total_qty, 40);
  EXPECT_NEAR(totals.steel_by_dia.at(10).total_length, 180.0, kTol);
  EXPECT_NEAR(totals.steel_by_dia.at(13).total_length, 180.0, kTol);
  EXPECT_EQ(unique_steel_items(slab).size(), 4u);

  CalculationResult wall;
  wall.type = "Retaining Wall";
  SteelItemPtr layer2 = bar(13, 10, 3.0);
  SteelItemPtr heel = bar(16, 5, 2.0, 2);
  // The first line has the same values as layer2 but is a record of its own, so both count: twice
  // 10 × 3 m is 60 m. Comparing by value would lose half of it.
  wall.steel = {bar(13, 10, 3.0), layer2};
  wall.steel_layer2 = {layer2};
  wall.heel_steel = {heel};
  totals = aggregate_project_data({wall}, LossFactors{0, 0, 0});
  EXPECT_NEAR(totals.steel_by_dia.at(13).total_length, 60.0, kTol);
  EXPECT_EQ(totals.steel_by_dia.at(16).total_qty, 10);  // qty × stock bars per run
}

// Past a few dozen lines the records taken are hashed rather than searched: a long list
// shared with the layer lists still counts each record once, and the next result starts
// afresh.
TEST(Aggregation, ManySharedBarLinesCountOnceAndTheNextResultAfresh) {
  CalculationResult slab;
  slab.type = "Slab";
  // 150 lines are enough to leave the short-list search for the hashed one. Each line also goes
  // into one of the two layer lists.
  for (int i = 0; i < 150; ++i) {
    SteelItemPtr line = bar(10, 2, 1.0);
    slab.steel.push_back(line);
    (i % 2 == 0 ? slab.steel_layer1 : slab.steel_layer2).push_back(line);
  }
  // Copies the pointers, not the records, so each line can now be reached by a third way.
  slab.heel_layer2 = slab.steel;
  CalculationResult next = slab;
  // The main list keeps 10 lines and the first layer none, so the full 150 of this result can be
  // found only through heel_layer2.
  next.steel.resize(10);
  next.steel_layer1.clear();
  // Each result gives 150 lines of 2 bars, so 300. Records remembered from the first result would
  // wrongly leave the second with nothing.
  AggregatedTotals totals = aggregate_project_data({slab, next}, LossFactors{0, 0, 0});
  // The first counts its 150 lines once; the second its 150 shared lines (the same
  // records, counted again as its own) once too.
  EXPECT_EQ(totals.steel_by_dia.at(10).total_qty, 600);
  EXPECT_NEAR(totals.steel_by_dia.at(10).total_length, 600.0, kTol);
}

TEST(Aggregation, StirrupEntriesReplaceZoneMapsAndEmptyEntriesAddNothing) {
  CalculationResult column;
  column.type = "Column";
  StirrupData data;
  data.support = StirrupZone{.dia = 10, .count = 21, .space = 0.1, .length = 1.6, .zone = "support"};
  data.midspan = StirrupZone{.dia = 10, .count = 7, .space = 0.15, .length = 1.6, .zone = "midspan"};
  data.width = 0.4;
  data.height = 0.4;
  column.stirrup = data;

  // With no explicit segments, one entry is derived from each zone present, support before
  // midspan, and the section size is copied from the stirrup data.
  std::vector<StirrupEntry> derived = _iter_stirrup_segment_entries(column);
  ASSERT_EQ(derived.size(), 2u);
  EXPECT_EQ(derived[0].type, "STIRRUP SUPPORT");
  EXPECT_EQ(derived[0].zone, "support");
  EXPECT_EQ(derived[1].type, "STIRRUP MIDSPAN");
  EXPECT_EQ(derived[1].count, 7);
  EXPECT_DOUBLE_EQ(derived[1].width, 0.4);
  // Nothing above sets a cover, so this is the default.
  EXPECT_DOUBLE_EQ(derived[1].cover, 0.025);

  AggregatedTotals totals = aggregate_project_data({column}, LossFactors{0, 0, 0});
  // 21 in the support zone and 7 at midspan.
  EXPECT_EQ(totals.steel_by_dia.at(10).total_qty, 28);

  StirrupEntry tie{.type = "BEGEL GF-LT1 TUMPUAN", .zone = "support", .dia = 10, .count = 5,
                   .space = 0.1, .length = 1.0};
  // This entry has no length and the next one no count, so each multiplies out to zero.
  StirrupEntry empty_length{.type = "KAIT X", .zone = "support", .dia = 13, .count = 4};
  StirrupEntry empty_count{.type = "KAIT Y", .zone = "support", .dia = 16, .length = 0.5};
  column.stirrup_segments = {tie, empty_length, empty_count};
  // All three entries are still listed. The empty ones are dropped only when the totals are made.
  EXPECT_EQ(_iter_stirrup_segment_entries(column).size(), 3u);
  totals = aggregate_project_data({column}, LossFactors{0, 0, 0});
  // The empty entries must not leave rows of zeros for D13 and D16.
  ASSERT_EQ(totals.steel_by_dia.size(), 1u);
  // Only the 5 of the explicit entry: the 28 from the zones are replaced, not added to.
  EXPECT_EQ(totals.steel_by_dia.at(10).total_qty, 5);
  EXPECT_NEAR(totals.steel_by_dia.at(10).total_length, 5.0, kTol);

  CalculationResult no_stirrups;
  EXPECT_TRUE(_iter_stirrup_segment_entries(no_stirrups).empty());
  // Stirrup data is present here but has no zones, which must give the same empty list as no data
  // at all.
  no_stirrups.stirrup = StirrupData{};  // zone maps absent
  EXPECT_TRUE(_iter_stirrup_segment_entries(no_stirrups).empty());
}

TEST(Aggregation, SpiralPerColumnTimesQuantity) {
  CalculationResult round;
  round.type = "Kolom Bulat";
  round.qty = 3;
  SpiralData spiral;
  spiral.dia = 10;
  spiral.total_length = 29.0;
  round.spiral = spiral;
  AggregatedTotals totals = aggregate_project_data({round}, LossFactors{0, 0, 0});
  EXPECT_EQ(totals.steel_by_dia.at(10).total_qty, 3);
  // The length is given for one column: 3 × 29 m is 87 m.
  EXPECT_NEAR(totals.steel_by_dia.at(10).total_length, 87.0, kTol);
  round.qty = 0;  // counts as one column
  EXPECT_NEAR(aggregate_project_data({round}).steel_by_dia.at(10).total_length, 29.0, kTol);
}

TEST(Aggregation, OneDiameterSharedByBarsAndStirrups) {
  CalculationResult beam;
  beam.type = "Beam";
  beam.steel = {bar(10, 2, 5.0)};
  StirrupData data;
  data.support = StirrupZone{.dia = 10, .count = 2, .length = 0.5};
  beam.stirrup = data;
  AggregatedTotals totals = aggregate_project_data({beam});
  // Bars give 2 × 5 m and stirrups 2 × 0.5 m, together 11 m, or 11.55 m with loss. That fits one
  // 12 m bar, while rounding up each kind alone would ask for two.
  const SteelDiaTotals& d10 = totals.steel_by_dia.at(10);
  EXPECT_EQ(d10.total_qty, 4);
  EXPECT_NEAR(d10.total_length_with_loss, 11.0 * 1.05, kTol);
  EXPECT_EQ(d10.bars_std, 1);  // from the combined length
}

// A retaining wall without its horizontal bar keys falls back to D12, which must weigh
// 0.888 kg/m in the totals like every other bar.
TEST(Aggregation, TwelveMillimetreBarsCarryTheirMass) {
  CalculationResult wall = Calculator().calculate_retwall(Json{{"retMark", "RW-01"}});
  AggregatedTotals totals = aggregate_project_data({wall});
  ASSERT_EQ(totals.steel_by_dia.count(12), 1u);
  const SteelDiaTotals& d12 = totals.steel_by_dia.at(12);
  // With no length both weight checks would hold as 0 = 0, so a real length is required first.
  ASSERT_GT(d12.total_length, 0.0);
  EXPECT_NEAR(d12.total_weight, d12.total_length * 0.888, kTol);
  EXPECT_NEAR(d12.total_weight_with_loss, d12.total_length * 1.05 * 0.888, kTol);
}

TEST(Aggregation, ZeroLossesMakeWithLossEqualNet) {
  Calculator calc;
  std::vector<CalculationResult> items = {calc.calculate_beam(element_defaults("beam")),
                                          calc.calculate_tiebeam(element_defaults("tiebeam"))};
  // The second pair sets every reuse to one, so what is needed is also what must be bought.
  AggregatedTotals totals = aggregate_project_data(items, LossFactors{0, 0, 0}, ReuseFactors{1, 1});
  EXPECT_DOUBLE_EQ(totals.volume_with_loss, totals.volume_nett);
  EXPECT_DOUBLE_EQ(totals.b0_with_loss, totals.b0_nett);
  EXPECT_DOUBLE_EQ(totals.formwork_with_loss, totals.formwork_nett);
  for (const auto& [dia, entry] : totals.steel_by_dia) {
    EXPECT_DOUBLE_EQ(entry.total_length_with_loss, entry.total_length) << dia;
    EXPECT_DOUBLE_EQ(entry.total_weight_with_loss, entry.total_weight) << dia;
  }
  EXPECT_NEAR(totals.formwork_by_type.batako_nett, 3.0, kTol);  // the tie beam's sides
  EXPECT_NEAR(totals.b0_nett, 0.045, kTol);
  EXPECT_EQ(totals.plywood.to_buy, totals.plywood.total);
}

TEST(FormworkMaterials, SheetsAndTimberRoundUpWithoutTolerance) {
  // 2.88 m² takes one sheet, yet three times that area takes 4: in binary, 8.64 / 2.88 comes out a
  // hair above 3 and is rounded up as it is. Adding a tolerance would change this row.
  struct Case {
    double area;
    long long sheets, timber;
  } cases[] = {{8.64, 4, 13}, {3.0, 2, 5}, {10.0, 4, 14}, {0.0, 0, 0}, {2.88, 1, 5}};
  for (const Case& c : cases) {
    FormworkMaterials m = calculate_formwork_materials(c.area, ReuseFactors{});
    EXPECT_EQ(m.plywood.total, c.sheets) << c.area;
    EXPECT_EQ(m.wood.total, c.timber) << c.area;
  }
  // 41 sheets used 8 times each are 5.1, so 6 to buy. Below, 57 timber pieces used 15 times each
  // are 3.8, so 4.
  FormworkMaterials reused = calculate_formwork_materials(117.08, ReuseFactors{8, 15});
  EXPECT_EQ(reused.plywood.total, 41);
  EXPECT_EQ(reused.plywood.to_buy, 6);
  reused = calculate_formwork_materials(40.5, ReuseFactors{8, 15});
  EXPECT_EQ(reused.wood.total, 57);
  EXPECT_EQ(reused.wood.to_buy, 4);
  // Reuse counts below one are read as one use, never a division by zero.
  FormworkMaterials unused = calculate_formwork_materials(10.0, ReuseFactors{0, -2});
  EXPECT_EQ(unused.plywood.to_buy, unused.plywood.total);
  EXPECT_EQ(unused.wood.to_buy, unused.wood.total);
}

TEST(FormworkMaterials, AnAreaBeyondAnyCountFailsClearly) {
  // A count is a whole number of at most about 9.2e18. Converting a larger value has no defined
  // result in C++, so it must be refused in both directions before the conversion.
  for (double area : {1e20, -1e20}) {
    try {
      calculate_formwork_materials(area, ReuseFactors{});
      // ADD_FAILURE rather than FAIL, so that the second area is still tried.
      ADD_FAILURE() << "counted " << area;
    } catch (const InvalidInputError& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with("Jumlah terlalu besar untuk dihitung: ")) << error.what();
    }
  }
  CalculationResult huge = formwork_result("Slab", "plywood", 1e20);
  // The error must pass through the totals to the caller and not turn into a partial result.
  EXPECT_THROW(aggregate_project_data({huge}), InvalidInputError);
}

}  // namespace
}  // namespace kalvoro::engine
