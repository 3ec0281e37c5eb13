/*
 * Checks the wall type, plaster product and ceiling system tables, the lookups that turn a name or
 * key into a filled record, and two quantity formulas for floor screed and steel. The tables are
 * compared as ordered lists. The lookups and the screed formula run over arrays of cases that hold
 * the inputs beside the expected results, so a new rule is usually one more row. Blank, unknown
 * and non-positive inputs are part of the contract: they yield fallback records or zeros, not
 * errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/architecture/architecture_libraries.h"

namespace kalvoro::architecture {
namespace {

// Takes the first member of the entries in iteration order. Comparing the resulting vector
// therefore catches a moved row as well as an added or removed one.
template <typename Row>
std::vector<std::string> keys_of(const Library<Row>& library) {
  std::vector<std::string> keys;
  for (const auto& entry : library) keys.push_back(entry.first);
  return keys;
}

TEST(ArchitectureLibraries, TablesKeepTheirOrder) {
  EXPECT_EQ(keys_of(WALL_TYPE_LIBRARY),
            (std::vector<std::string>{"AAC 100", "Clay Brick 120", "Clay Brick 120 Double Layer",
                                      "Concrete Block 150"}));
  EXPECT_EQ(keys_of(PLASTER_INSTANT_PRODUCT_LIBRARY),
            (std::vector<std::string>{"custom", "mu_301", "sikawall_161", "demix_a3", "prime_28",
                                      "drymix_d200", "aplus_22"}));
  EXPECT_EQ(keys_of(CEILING_SYSTEM_LIBRARY),
            (std::vector<std::string>{"engineered_furring_system", "conventional_hollow_system",
                                      "conventional_hollow_gypsum"}));
  // An assertion that stops the test, because index 2 is read straight after it.
  ASSERT_EQ(LEGACY_WALL_TYPE_ALIASES.size(), 3u);
  EXPECT_EQ(LEGACY_WALL_TYPE_ALIASES[2].first, "Concrete Block 150 + Plaster 2 Side");
  EXPECT_EQ(LEGACY_WALL_TYPE_ALIASES[2].second, "Concrete Block 150");
}

// A field is changed on the returned record, then the same name is looked up again: the second
// answer must still carry the table's own value.
TEST(ArchitectureLibraries, LookupsHandOutCopies) {
  WallType wall = masonry_wall_type_defaults("AAC 100");
  wall.module_width = 99.0;
  wall.core_material = "changed";
  EXPECT_DOUBLE_EQ(masonry_wall_type_defaults("AAC 100").module_width, 0.6);
  EXPECT_EQ(masonry_wall_type_defaults("AAC 100").core_material, "AAC Block");

  PlasterInstantProduct product = plaster_instant_product_defaults("mu_301");
  product.coverage_per_bag = 0.0;
  EXPECT_DOUBLE_EQ(plaster_instant_product_defaults("mu_301").coverage_per_bag, 2.1);

  CeilingSystem ceiling = ceiling_system_defaults("engineered_furring_system", 9.0);
  ceiling.profile_length_m = 0.0;
  ceiling.label = "changed";
  EXPECT_DOUBLE_EQ(ceiling_system_defaults("engineered_furring_system", 9.0).profile_length_m, 3.0);
  EXPECT_EQ(ceiling_system_defaults("engineered_furring_system", 9.0).label, "Engineered Furring System");
}

// The name is Json rather than a string so that a null can be passed as well as text.
struct WallTypeCase {
  Json name;
  std::string normalised;
  double module_width;
  double layer_factor;
};

// Blank and null names become AAC 100, and legacy names are trimmed before they are mapped. A name
// outside the table is kept as typed but gets the AAC 100 values: "Gypsum Wall" keeps its name
// with a module width of 0.6.
TEST(ArchitectureLibraries, WallTypesMapLegacyNamesAndKeepUnknownOnes) {
  const WallTypeCase cases[] = {
      {Json(""), "AAC 100", 0.6, 1.0},
      {Json(), "AAC 100", 0.6, 1.0},
      {Json("Clay Brick 120 + Plaster 2 Side"), "Clay Brick 120", 0.2, 1.0},
      {Json(" AAC 100 + Plaster 2 Side "), "AAC 100", 0.6, 1.0},
      {Json("aac 100"), "aac 100", 0.6, 1.0},  // no case folding: unknown, AAC values
      {Json("Gypsum Wall"), "Gypsum Wall", 0.6, 1.0},
      {Json("Clay Brick 120 Double Layer"), "Clay Brick 120 Double Layer", 0.2, 2.0},
      {Json("Concrete Block 150"), "Concrete Block 150", 0.4, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.dump());
    EXPECT_EQ(normalize_masonry_wall_type_name(c.name), c.normalised);
    // The raw name goes in here, not the normalised one, so the lookup has to apply the same
    // normalisation itself.
    WallType wall = masonry_wall_type_defaults(c.name);
    EXPECT_EQ(wall.type_name, c.normalised);
    EXPECT_DOUBLE_EQ(wall.module_width, c.module_width);
    EXPECT_DOUBLE_EQ(wall.layer_factor, c.layer_factor);
  }
  WallType gypsum = masonry_wall_type_defaults("Gypsum Wall");
  EXPECT_EQ(gypsum.core_material, "AAC Block");
  EXPECT_DOUBLE_EQ(gypsum.coverage_per_bag, 10.0);
}

// Keys are case-sensitive here, unlike the ceiling keys: "MU_301" misses "mu_301" and falls back
// to the custom product, as the empty key does.
TEST(ArchitectureLibraries, PlasterProductsMatchKeysExactly) {
  EXPECT_EQ(plaster_instant_product_defaults("sikawall_161").label, "SikaWall-161 Plaster Mix");
  EXPECT_DOUBLE_EQ(plaster_instant_product_defaults("demix_a3").reference_thickness_mm, 1.5);
  EXPECT_DOUBLE_EQ(plaster_instant_product_defaults("prime_28").bag_weight_kg, 50.0);
  EXPECT_EQ(plaster_instant_product_defaults("MU_301").label, "Custom / Manual");
  EXPECT_EQ(plaster_instant_product_defaults("").label, "Custom / Manual");
}

struct CeilingCase {
  std::string key;
  double thickness_mm;
  std::string system_key;
  std::string label;
  double board_thickness_mm;
  double secondary_spacing_mm;
};

// Keys are trimmed and lowercased, and the gypsum alias resolves to conventional_hollow_system. An
// unknown key such as "x" stays in system_key while the remaining values come from the
// conventional system. The thickness picks the secondary spacing: 9.5 mm gives 406 in both
// systems, 12 gives 600 in the conventional one and 12.5 gives 610 in the engineered one. A
// thickness of 0 counts as 9.
TEST(ArchitectureLibraries, CeilingSystemsResolveAliasesThicknessAndUnknownKeys) {
  const CeilingCase cases[] = {
      {"", 0.0, "conventional_hollow_system", "Conventional Hollow System", 9.0, 406.0},
      {"Conventional_Hollow_Gypsum", 12.0, "conventional_hollow_system", "Conventional Hollow System", 12.0, 600.0},
      {" engineered_furring_system ", 12.5, "engineered_furring_system", "Engineered Furring System", 12.5, 610.0},
      {"engineered_furring_system", 9.5, "engineered_furring_system", "Engineered Furring System", 9.5, 406.0},
      {"x", 9.5, "x", "Conventional Hollow System", 9.5, 406.0},
      {"x", 12.0, "x", "Conventional Hollow System", 12.0, 600.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    CeilingSystem system = ceiling_system_defaults(c.key, c.thickness_mm);
    EXPECT_EQ(system.system_key, c.system_key);
    EXPECT_EQ(system.label, c.label);
    EXPECT_DOUBLE_EQ(system.board_thickness_mm, c.board_thickness_mm);
    EXPECT_DOUBLE_EQ(system.secondary_spacing_mm, c.secondary_spacing_mm);
    EXPECT_DOUBLE_EQ(system.board_area_m2, 2.88);
    // A resolved record no longer points to another entry, even when it was reached through the
    // alias.
    EXPECT_TRUE(system.alias_to.empty());
  }
  CeilingSystem conventional = ceiling_system_defaults("");
  EXPECT_DOUBLE_EQ(conventional.board_thickness_mm, 9.0);
  EXPECT_DOUBLE_EQ(conventional.profile_length_m, 4.0);
  EXPECT_EQ(conventional.main_profile, "Hollow 20x40 x 4 m");
  EXPECT_EQ(conventional.perimeter_profile, "Wall Angle / Hollow Perimeter");
  EXPECT_DOUBLE_EQ(conventional.joint_compound_factor, 0.35);
  EXPECT_EQ(conventional.ceiling_type, "Gypsum Board Ceiling");
}

struct ScreedCase {
  Json area;
  Json thickness_cm;
  Json ratio;
  double wet_volume_m3;
  double sand_m3;
  double cement_kg;
  double cement_bags;
};

// With 1:4, sand is 4/5 of the dry volume, 0.1596 m3. The other fifth, 0.0399 m3, gives 57.456 kg
// at 1440 kg per m3, or 1.14912 bags of 50 kg. A ratio that is null, not numeric or not made of
// two parts counts as 1:4. A zero or negative area, or a zero or unreadable thickness, gives zeros
// throughout.
TEST(ArchitectureLibraries, FloorScreedBreakdownSplitsTheDryVolumeByTheMix) {
  // 10 m2 at 1.5 cm: wet 0.15 m3, dry 0.1995 m3.
  const ScreedCase cases[] = {
      {Json(10), Json(1.5), Json("1 : 4"), 0.15, 0.1596, 57.456, 1.14912},
      {Json(10), Json(1.5), Json(), 0.15, 0.1596, 57.456, 1.14912},
      {Json(10), Json(1.5), Json("1"), 0.15, 0.1596, 57.456, 1.14912},
      {Json(10), Json(1.5), Json("a:b"), 0.15, 0.1596, 57.456, 1.14912},
      {Json(10), Json(1.5), Json("1:4:9"), 0.15, 0.1596, 57.456, 1.14912},
      {Json(10), Json(1.5), Json("0:3"), 0.15, 0.149625, 71.82, 1.4364},  // counts as 1:3
      {Json(10), Json(1.5), Json("1:3"), 0.15, 0.149625, 71.82, 1.4364},
      {Json(10), Json(1.5), Json("1:-2"), 0.15, 0.0, 287.28, 5.7456},  // all dry volume cement
      {Json(0), Json(1.5), Json("1:4"), 0.0, 0.0, 0.0, 0.0},
      {Json(10), Json(0), Json("1:4"), 0.0, 0.0, 0.0, 0.0},
      {Json(-10), Json(1.5), Json("1:4"), 0.0, 0.0, 0.0, 0.0},
      {Json("10"), Json("x"), Json("1:4"), 0.0, 0.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area.dump() + " " + c.thickness_cm.dump() + " " + c.ratio.dump());
    ScreedBreakdown screed = floor_screed_breakdown(c.area, c.thickness_cm, c.ratio);
    EXPECT_NEAR(screed.wet_volume_m3, c.wet_volume_m3, 1e-12);
    EXPECT_NEAR(screed.sand_m3, c.sand_m3, 1e-12);
    EXPECT_NEAR(screed.cement_kg, c.cement_kg, 1e-9);
    EXPECT_NEAR(screed.cement_bags, c.cement_bags, 1e-11);
  }
}

// For 8 mm, 64 / 162 is about 0.39506 kg per metre. Zero and negative diameters must give exactly
// 0; squaring -6 without a guard would give 36 / 162 instead.
TEST(ArchitectureLibraries, SteelUnitWeightIsDiameterSquaredOver162) {
  EXPECT_NEAR(_steel_unit_weight_kg_per_m(8), 0.39506, 5e-6);
  EXPECT_NEAR(_steel_unit_weight_kg_per_m(10), 100.0 / 162.0, 1e-15);
  EXPECT_EQ(_steel_unit_weight_kg_per_m(0), 0.0);
  EXPECT_EQ(_steel_unit_weight_kg_per_m(-6), 0.0);
}

}  // namespace
}  // namespace kalvoro::architecture
