/*
 * Pins the engine's constant tables and the default values of the element forms, so that a changed
 * number, key or position fails a test. Each table is checked through its rows, for order and
 * values, or through its lookup function, for what an unknown key returns. The lookups differ in
 * that respect: some give an empty result, some a zero, and the concrete grade falls back to K175.
 * The form defaults are compared with a stored table as text, since the difference between
 * integers and reals has to survive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/constants.h"
#include "support/test_env.h"

namespace kalvoro::engine {
namespace {

TEST(ConstantsTables, CoversInOrderWithTheirValues) {
  const std::vector<std::pair<std::string, double>> expected = {
      {"beam", 0.025}, {"column", 0.025}, {"roundcolumn", 0.025}, {"slab", 0.025},
      {"wall", 0.025}, {"retwall", 0.025}, {"footing", 0.05},     {"heel", 0.05},
      {"stairs", 0.02}, {"tiebeam", 0.05}};
  // Sizes are asserted first because the loop indexes both tables by the same position.
  ASSERT_EQ(CONCRETE_COVER.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(CONCRETE_COVER[i].key, expected[i].first);
    EXPECT_DOUBLE_EQ(CONCRETE_COVER[i].cover, expected[i].second);
  }
  // An unknown element gives an empty optional, not a cover of 0, so a caller can tell the two
  // apart.
  EXPECT_FALSE(concrete_cover("gutter").has_value());
}

TEST(ConstantsTables, BendAllowancesWithOverlapWithoutValue) {
  EXPECT_EQ(bend_allowance("stirrupCorner"), 2.0);
  EXPECT_EQ(bend_allowance("stirrupHook"), 6.0);
  EXPECT_EQ(bend_allowance("mainBarHook"), 12.0);
  EXPECT_EQ(bend_allowance("mainBarBend"), 0.0);
  // overlap does have a row, the last one, but no value, so its lookup is empty. mainBarBend above
  // differs: its allowance is a real 0.0.
  EXPECT_FALSE(bend_allowance("overlap").has_value());
  EXPECT_EQ(BEND_ALLOWANCE.back().key, "overlap");
}

TEST(ConstantsTables, SteelWeightsAndUnknownDiameterWeighsNothing) {
  const std::vector<std::pair<int, double>> expected = {{8, 0.395},  {10, 0.617}, {12, 0.888}, {13, 1.042},
                                                        {16, 1.578}, {19, 2.226}, {22, 2.984}, {25, 3.853},
                                                        {29, 5.185}, {32, 6.313}};
  ASSERT_EQ(STEEL_WEIGHT.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(STEEL_WEIGHT[i].dia, expected[i].first);
    EXPECT_DOUBLE_EQ(steel_weight(expected[i].first), expected[i].second);
  }
  // 12 mm follows d²/162, cut to three decimals like its neighbours.
  EXPECT_NEAR(steel_weight(12), 12.0 * 12.0 / 162.0, 0.001);
  // A diameter missing from the table weighs 0.0 and raises no error, so a bar of 11 mm would
  // silently add nothing to a total.
  EXPECT_EQ(steel_weight(11), 0.0);
  EXPECT_EQ(steel_weight(0), 0.0);
}

TEST(ConstantsTables, MixDesignOrderAndFallbackGrade) {
  ASSERT_EQ(MIX_DESIGN.size(), 14u);
  // Grades rise in steps of 25 from K175: index 3 is K250 and index 13, the last, is K500.
  for (size_t i = 0; i < MIX_DESIGN.size(); ++i) {
    EXPECT_EQ(MIX_DESIGN[i].grade, "K" + std::to_string(175 + 25 * i));
  }
  const MixRow* k250 = mix_design("K250");
  ASSERT_NE(k250, nullptr);
  EXPECT_DOUBLE_EQ(k250->cement, 8.0);
  EXPECT_DOUBLE_EQ(k250->sand, 0.49);
  EXPECT_DOUBLE_EQ(k250->gravel, 0.64);
  EXPECT_DOUBLE_EQ(k250->water, 215);
  EXPECT_DOUBLE_EQ(k250->fc, 25);
  EXPECT_DOUBLE_EQ(mix_row("K450").water, 220);
  EXPECT_DOUBLE_EQ(mix_row("K500").fc, 50);

  EXPECT_EQ(safe_concrete_key("K300"), "K300");
  // The fallback is the first row of the table, the lowest grade, and not the K250 that the column
  // payloads assume for an absent key.
  EXPECT_EQ(safe_concrete_key("K999"), "K175");
  EXPECT_EQ(safe_concrete_key(""), "K175");
  // The lookup is case-sensitive and has no fallback of its own; a caller that wants one goes
  // through safe_concrete_key first.
  EXPECT_EQ(mix_design("k250"), nullptr);
  // mix_row returns a row of zeros for an unknown grade where mix_design returns a null pointer,
  // so its result can be used without a check.
  const MixRow unknown = mix_row("B25");
  EXPECT_EQ(unknown.cement + unknown.sand + unknown.gravel + unknown.water + unknown.fc, 0.0);
}

TEST(ConstantsTables, BlockSheetAndStockBarConstants) {
  EXPECT_DOUBLE_EQ(BATAKO_FACE, 0.08);
  EXPECT_DOUBLE_EQ(MORTAR_COEF, 0.02);
  EXPECT_DOUBLE_EQ(PANEL_AREA, 2.88);
  EXPECT_DOUBLE_EQ(STANDARD_BAR_LENGTH, 12.0);
}

TEST(ElementDefaults, FifteenTypesInOrderWithTheirKeyCounts) {
  const std::vector<std::pair<std::string, size_t>> expected = {
      {"beam", 27},        {"column", 20},       {"roundcolumn", 14}, {"wall", 23},
      {"masonry_wall", 10}, {"floor_finish", 9},  {"wall_finish", 9},  {"ceiling", 9},
      {"paint", 11},       {"opening", 14},      {"retwall", 47},     {"footing", 16},
      {"slab", 23},        {"stairs", 48},       {"tiebeam", 28}};
  // The expected order is not alphabetical, so this check relies on Json keeping its keys in
  // insertion order.
  const Json& table = ELEMENT_DEFAULTS;
  ASSERT_EQ(table.size(), expected.size());
  size_t i = 0;
  for (auto it = table.begin(); it != table.end(); ++it, ++i) {
    EXPECT_EQ(it.key(), expected[i].first);
    EXPECT_EQ(it.value().size(), expected[i].second) << it.key();
  }
  EXPECT_TRUE(element_defaults("gazebo").empty());
}

// The whole table, value for value and in order, as the forms have always received it:
// integers stay integers and reals reals, whichever keys the key tables name.
TEST(ElementDefaults, AreTheStoredTableByteForByte) {
  const Json expected = Json::parse(test::read_file(test::fixture_file("constants/element_defaults.json")));
  // Texts are compared because Json equality would accept 12 for 12.0, while the dumped forms
  // differ.
  EXPECT_EQ(ELEMENT_DEFAULTS.dump(), expected.dump());
  for (const auto& [type, values] : expected.items()) {
    EXPECT_EQ(element_defaults(type).dump(), values.dump()) << type;
  }
}

TEST(ElementDefaults, NewBeamFormValuesKeepIntegersAndReals) {
  const Json& beam = element_defaults("beam");
  EXPECT_EQ(beam["beamConcrete"], "K250");
  EXPECT_EQ(beam["beamSupportTopBar"], 4);
  EXPECT_EQ(beam["beamSupportTopDia"], 16);
  EXPECT_EQ(beam["beamSupportBotBar"], 2);
  EXPECT_EQ(beam["beamMidTopBar"], 2);
  EXPECT_EQ(beam["beamMidBotBar"], 4);
  EXPECT_EQ(beam["beamSupportStirrupDia"], 10);
  EXPECT_EQ(beam["beamSupportStirrupSpace"], 100);
  EXPECT_EQ(beam["beamMidStirrupSpace"], 150);
  EXPECT_EQ(beam["beamBarLength"], 12);
  // The equality checks above would pass for 4.0 as well as 4, so the stored number type needs
  // checks of its own.
  EXPECT_TRUE(beam["beamLength"].is_number_integer());
  EXPECT_TRUE(beam["beamStirrupSpace"].is_number_float());

  const Json& column = element_defaults("column");
  EXPECT_TRUE(column["colEmbedDepth"].is_number_float());
  // A new column starts with one segment; the assertion guards the [0] accesses that follow.
  ASSERT_EQ(column["colSegments"].size(), 1u);
  EXPECT_EQ(column["colSegments"][0]["to_level"], "LT1");
  EXPECT_TRUE(column["colSegments"][0]["height"].is_number_float());
  EXPECT_EQ(column["colSegments"][0].size(), 16u);

  EXPECT_EQ(element_defaults("tiebeam")["tieFormType"], "batako");
  EXPECT_EQ(element_defaults("footing")["footFormType"], "batako");
  EXPECT_EQ(element_defaults("opening")["opNotes"], "");
  EXPECT_EQ(element_defaults("stairs")["bordes_manual"], true);
}

}  // namespace
}  // namespace kalvoro::engine
