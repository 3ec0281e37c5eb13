/*
 * Checks the wall and retaining-wall results of Calculator against hand-worked figures: volumes,
 * formwork, bar counts, bar lengths and laps. Each test hands a Json payload straight to
 * calculate_wall or calculate_retwall and reads the returned CalculationResult, with expect_line
 * comparing a bar line's type, count and net length. Layer 2 bars stand both in the steel list and
 * in steel_layer2, so the tests also check that unique_steel_items and aggregate_project_data take
 * them once. Unusable input is covered too: some values fall back, while words in a numeric field
 * throw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/common/errors.h"
#include "core/engine/aggregation.h"
#include "core/engine/calculator.h"

namespace kalvoro::engine {
namespace {

constexpr double kTolerance = 1e-9;

// Works out the lap in metres apart from the calculator: the largest of 0.3, 12 diameters and the
// strength term, times the factor. For D12 at fc 22.5 the three are 0.3, 0.144 and about 0.897, so
// the lap is about 1.166; a factor of 1.0 leaves the 0.897 that is compared with ld.
double overlap(int dia, double fc, double factor = 1.3) {
  const double db = dia / 1000.0;
  return std::max(std::max(0.3, 12 * db), 390.0 * db / (1.1 * std::sqrt(fc))) * factor;
}

Json wall_5x3() {
  return Json{{"wallMark", "W-1"}, {"wallLength", 5}, {"wallHeight", 3}, {"wallThick", 0.15},
              {"wall_d_vert_l1", 12}, {"wall_s_vert_l1", 200}, {"wall_d_hor_l1", 12}, {"wall_s_hor_l1", 200}};
}

struct Expected {
  const char* type;
  int qty;
  double len_net;
};

// Counts must match exactly, lengths within kTolerance; the type is streamed so that a failure
// names its bar line.
void expect_line(const SteelItemPtr& item, const Expected& e) {
  EXPECT_EQ(item->type, e.type);
  EXPECT_EQ(item->qty, e.qty) << e.type;
  EXPECT_NEAR(item->len_net, e.len_net, kTolerance) << e.type;
}

TEST(WallCalculation, LayerOneWall) {
  Calculator calculator;
  const CalculationResult r = calculator.calculate_wall(wall_5x3());
  EXPECT_EQ(r.type, "Wall");
  EXPECT_EQ(r.code, "W-1");
  EXPECT_EQ(r.unit, "bh");
  // 5 x 3 x 0.15 = 2.25. The formwork is the two 5 x 3 faces, without the wall's ends.
  EXPECT_NEAR(r.volume, 2.25, kTolerance);
  EXPECT_NEAR(r.formwork, 30.0, kTolerance);
  EXPECT_EQ(r.cover_type, "2.5cm");
  EXPECT_FALSE(r.has_layer2);
  EXPECT_FALSE(r.has_heel);
  ASSERT_EQ(r.steel.size(), 2u);
  // Counts are whole spacings plus one: 5 / 0.2 + 1 = 26 and 3 / 0.2 + 1 = 16. Lengths lose 2.5 cm
  // of cover at both ends, so 3 m becomes 2.95 and 5 m becomes 4.95.
  expect_line(r.steel[0], {"Vert-L1 (D12-200mm)", 26, 2.95});
  expect_line(r.steel[1], {"Hor-L1 (D12-200mm)", 16, 4.95});
  EXPECT_EQ(r.steel[0]->component, "wall");
  EXPECT_EQ(r.steel[0]->direction, "vert");
  EXPECT_EQ(r.steel[1]->direction, "hor");
  EXPECT_EQ(r.steel[0]->layer, 1);
  EXPECT_FALSE(r.steel[0]->is_layer2);
  EXPECT_FALSE(r.steel[0]->is_top_bar);
  EXPECT_NEAR(r.steel[0]->overlap_per_splice, overlap(12, 22.5), 1e-12);
  EXPECT_NEAR(r.steel[0]->ld, overlap(12, 22.5, 1.0), 1e-12);
  EXPECT_EQ(r.steel_layer1, r.steel);
  EXPECT_TRUE(r.steel_layer2.empty());
  EXPECT_EQ(r.lap_length, 0.0);
}

TEST(WallCalculation, EmbedmentLayerTwoAndLongBars) {
  Calculator calculator;
  struct Case {
    Json embed;
    double vertical;
  };
  // A depth of 0.5 lengthens the vertical bars from 2.95 to 3.45; -1 and null count as no
  // embedment instead of shortening the bar or throwing.
  for (const Case& c : {Case{Json(0.5), 3.45}, Case{Json(""), 2.95}, Case{Json(-1), 2.95}, Case{Json(nullptr), 2.95}}) {
    Json payload = wall_5x3();
    payload["wallEmbedDepth"] = c.embed;
    const CalculationResult r = calculator.calculate_wall(payload);
    EXPECT_NEAR(r.steel[0]->len_net, c.vertical, kTolerance) << c.embed.dump();
    EXPECT_NEAR(r.volume, 2.25, kTolerance);  // the embedment adds no concrete
  }

  Json two = wall_5x3();
  two["wallLayer2Enabled"] = true;
  two["wall_d_vert_l1"] = 16;
  // The 150 mm belongs to layer 1 alone. Had layer 2 taken it over along with the diameter, it
  // would have 33 + 1 = 34 vertical bars, not 26.
  two["wall_s_vert_l1"] = 150;
  const CalculationResult r2 = calculator.calculate_wall(two);
  ASSERT_EQ(r2.steel.size(), 4u);
  // Layer 2 without its own keys takes the layer 1 diameters and 200 mm.
  expect_line(r2.steel[2], {"Vert-L2 (D16-200mm)", 26, 2.95});
  expect_line(r2.steel[3], {"Hor-L2 (D12-200mm)", 16, 4.95});
  EXPECT_EQ(r2.steel[2]->layer, 2);
  // For a plain wall only the layer number tells the second layer apart; the retaining wall sets
  // is_layer2 as well.
  EXPECT_FALSE(r2.steel[2]->is_layer2);
  EXPECT_TRUE(r2.has_layer2);
  ASSERT_EQ(r2.steel_layer2.size(), 2u);
  EXPECT_EQ(r2.steel_layer2[0], r2.steel[2]);
  EXPECT_EQ(unique_steel_items(r2).size(), 4u);

  Json long_wall = wall_5x3();
  // 14.95 m is more than one bar covers, so two bars meet in one splice and len is 14.95 + 1.166 =
  // 16.116. wallQty doubles the count, 16 x 2 = 32, but lap_length stays the lap of one bar.
  long_wall["wallLength"] = 15;
  long_wall["wallQty"] = 2;
  const CalculationResult lw = calculator.calculate_wall(long_wall);
  const SteelItem& hor = *lw.steel[1];
  EXPECT_NEAR(hor.len_net, 14.95, kTolerance);
  EXPECT_EQ(hor.num_bars, 2);
  EXPECT_EQ(hor.splice_count, 1);
  EXPECT_NEAR(hor.lap, overlap(12, 22.5), 1e-12);
  EXPECT_NEAR(hor.len, 14.95 + overlap(12, 22.5), 1e-12);
  EXPECT_EQ(hor.qty, 32);
  EXPECT_NEAR(lw.lap_length, overlap(12, 22.5), 1e-12);
  EXPECT_NEAR(lw.volume, 15 * 3 * 0.15 * 2, kTolerance);
}

TEST(WallCalculation, DegenerateAndInvalidInput) {
  Calculator calculator;
  Json low = wall_5x3();
  // 0.04 is less than the 0.05 of cover, so the clear height stops at 0; without that limit the
  // bar would come to 0.29. The zero spacing must give no bars rather than a division by zero.
  low["wallHeight"] = 0.04;
  low["wall_s_hor_l1"] = 0;
  low["wallEmbedDepth"] = 0.3;
  low["wallConcrete"] = "K999";
  const CalculationResult r = calculator.calculate_wall(low);
  EXPECT_NEAR(r.steel[0]->len_net, 0.3, kTolerance);  // no clear height, only the embedment
  EXPECT_EQ(r.steel[1]->qty, 0);
  EXPECT_EQ(r.concrete, "K175");
  EXPECT_EQ(calculator.calculate_wall(Json::object()).code, "W-XX");
  Json bad = wall_5x3();
  bad["wallHeight"] = "tiga";
  EXPECT_THROW(calculator.calculate_wall(bad), InvalidInputError);
}

TEST(RetainingWallCalculation, DefaultsStemHeelAndCovers) {
  Calculator calculator;
  const CalculationResult r = calculator.calculate_retwall(Json::object());
  EXPECT_EQ(r.type, "Retaining Wall");
  EXPECT_EQ(r.code, "RW-XX");
  EXPECT_EQ(r.concrete, "K250");
  // Stem 5 x 3 x 0.3 and heel 5 x 1.5 x 0.4. The heel formwork is one long side and both ends, (5
  // + 2 x 1.5) x 0.4 = 3.2, and b0 is 5 x 1.5 x 0.05.
  EXPECT_NEAR(r.volume_wall, 4.5, kTolerance);
  EXPECT_NEAR(r.volume_heel, 3.0, kTolerance);
  EXPECT_NEAR(r.volume, 7.5, kTolerance);
  EXPECT_NEAR(r.formwork, 30.0, kTolerance);
  EXPECT_NEAR(r.formwork_heel, 3.2, kTolerance);
  EXPECT_EQ(r.heel_formwork_type, "batako");
  EXPECT_EQ(r.formwork_type, "plywood");
  EXPECT_NEAR(r.b0_volume, 0.375, kTolerance);
  EXPECT_EQ(r.b0_thickness, 0.05);
  EXPECT_TRUE(r.has_heel);
  EXPECT_EQ(r.heel_length, 1.5);
  EXPECT_EQ(r.heel_thickness, 0.4);
  EXPECT_EQ(r.cover_type, "Wall 2.5cm / Heel 7cm");
  ASSERT_EQ(r.steel.size(), 2u);
  expect_line(r.steel[0], {"Wall Vert L1 (200mm)", 26, 2.95});
  expect_line(r.steel[1], {"Wall Horiz L1 (200mm)", 16, 4.95});
  EXPECT_EQ(r.steel[0]->dia, 13);
  EXPECT_EQ(r.steel[0]->component, "");
  EXPECT_EQ(r.steel[0]->direction, "");
  // Unlike the plain wall, the retaining wall leaves steel_layer1 empty; its first layer is found
  // in steel only.
  EXPECT_TRUE(r.steel_layer1.empty());
  ASSERT_EQ(r.heel_steel.size(), 4u);
  // With 7 cm of cover, 1.5 m becomes 1.36 and 5 m becomes 4.86. A part spacing is dropped before
  // one is added: 5 / 0.15 = 33.3 gives 34, and 1.5 / 0.2 = 7.5 gives 8.
  const Expected heel[] = {{"Heel Utama Atas (150mm)", 34, 1.36}, {"Heel Utama Bawah (150mm)", 34, 1.36},
                           {"Heel Pembagi Atas (200mm)", 8, 4.86}, {"Heel Pembagi Bawah (200mm)", 8, 4.86}};
  for (size_t i = 0; i < 4; ++i) expect_line(r.heel_steel[i], heel[i]);
  EXPECT_EQ(r.heel_steel[0]->dia, 16);
  EXPECT_NEAR(r.heel_steel[0]->overlap_per_splice, overlap(16, 25), 1e-12);
}

TEST(RetainingWallCalculation, LayerTwoCountedOnceAndFormTypes) {
  Calculator calculator;
  Json payload{{"retLayer2Enabled", true}, {"retHeelFormType", "Plywood"}, {"retQty", 2},
               {"retHeelB0Thick", 0.1}, {"ret_d_hor_l2", 10}, {"ret_s_hor_l2", 250}};
  const CalculationResult r = calculator.calculate_retwall(payload);
  ASSERT_EQ(r.steel.size(), 4u);
  expect_line(r.steel[2], {"Wall Vert L2 (200mm)", 52, 2.95});
  expect_line(r.steel[3], {"Wall Horiz L2 (250mm)", 26, 4.95});
  EXPECT_TRUE(r.steel[2]->is_layer2);
  EXPECT_FALSE(r.steel[0]->is_layer2);
  EXPECT_EQ(r.steel[2]->dia, 13);
  EXPECT_EQ(r.steel[3]->dia, 10);
  ASSERT_EQ(r.steel_layer2.size(), 2u);
  EXPECT_EQ(r.steel_layer2[0], r.steel[2]);
  EXPECT_EQ(r.steel_layer2[1], r.steel[3]);
  EXPECT_EQ(unique_steel_items(r).size(), 8u);
  // The project totals take the shared layer-2 lines once: 52 + 52 D13, 26 D10.
  const AggregatedTotals totals = aggregate_project_data({r});
  // Taking steel_layer2 as well as steel would give 156 and 52.
  EXPECT_EQ(totals.steel_by_dia.at(13).total_qty, 104);
  EXPECT_EQ(totals.steel_by_dia.at(10).total_qty, 26);
  EXPECT_TRUE(r.has_layer2);
  EXPECT_EQ(r.heel_formwork_type, "plywood");
  EXPECT_NEAR(r.b0_volume, 5 * 1.5 * 0.1 * 2, kTolerance);

  Json bad{{"retHeelLen", "lebar"}};
  EXPECT_THROW(calculator.calculate_retwall(bad), InvalidInputError);
}

}  // namespace
}  // namespace kalvoro::engine
