/*
 * Checks the quantities of plaster, acian and wall finish on a masonry wall, from the formulas up
 * to their use per segment. A wall payload, the face area of one side and the wall height give a
 * FinishMetrics. Sketched walls add steps around that: the scope picks the target segments, an
 * assignment row overrides the wall's settings for one segment, and the segment rows are summed
 * back into one total. The tests follow those steps, and one runs an override inside the item
 * calculation to show how bad input is reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/architecture/calculation_road.h"
#include "core/architecture/finish_metrics.h"
#include "core/common/errors.h"

namespace kalvoro::architecture {
namespace {

// Allows for rounding in values built from several products and quotients; results that must be
// exactly zero are compared with EXPECT_EQ instead.
constexpr double kTolerance = 1e-9;

// The wall of the worked example: 10 m2 per side on a 3 m wall, conventional plaster on
// both sides, acian on both sides full height, a 1.8 m wall finish on side a.
Json example_wall() {
  // Several later cases change one key of this payload and expect the other quantities to stay, so
  // a new value here shifts the expected numbers of the whole case table.
  return Json{{"mwPlasterEnabled", true},         {"mwPlasterApplySide", "both"},
              {"mwPlasterMode", "conventional_plaster"}, {"mwPlasterThicknessMm", 15},
              {"mwPlasterMixRatio", "1:4"},       {"mwAcianEnabled", true},
              {"mwAcianApplySide", "both"},       {"mwAcianHeightMode", "full_wall"},
              {"mwAcianCoveragePerBag", 20},      {"mwWallFinishEnabled", true},
              {"mwWallFinishApplySide", "side_a"}, {"mwWallFinishHeightMode", "custom_height"},
              {"mwWallFinishCustomHeightM", 1.8}, {"mwWallFinishWaste", 10},
              {"mwWallFinishCoveragePerBag", 4}};
}

// Acian is not laid where the wall finish covers the same side. Both sides full height give 20 m2,
// the 1.8 m finish covers 10 x 1.8 / 3 = 6 m2 of side a, and 20 - 6 = 14 m2 of acian remain, or 14
// / 20 = 0.7 bags.
TEST(FinishMetrics, WorkedExampleGivesPlasterWallFinishAndAcianWithoutTheOverlap) {
  const FinishMetrics m = _compute_masonry_finish_metrics(example_wall(), 10.0, 3.0);
  EXPECT_NEAR(m.finish_face_area_per_side_m2, 10.0, kTolerance);
  EXPECT_NEAR(m.plaster_area_m2, 20.0, kTolerance);
  // Wet volume is area times thickness in metres: 20 x 0.015 = 0.3.
  EXPECT_NEAR(m.plaster_wet_volume_m3, 0.3, kTolerance);
  EXPECT_NEAR(m.plaster_cement_kg, 114.912, 1e-6);
  // Bags follow from the weight at 50 kg each: 114.912 / 50 = 2.29824.
  EXPECT_NEAR(m.plaster_cement_bags, 2.29824, 1e-8);
  // The general bag count takes its value from the mode in use: cement bags here, instant bags in
  // the second half of this test.
  EXPECT_NEAR(m.plaster_bags, 2.29824, 1e-8);
  EXPECT_NEAR(m.plaster_sand_m3, 0.3192, kTolerance);
  EXPECT_EQ(m.plaster_instant_bags, 0.0);
  EXPECT_NEAR(m.ceramic_area_m2, 6.0, kTolerance);
  // Waste is a percentage on top of the area, and the adhesive is counted on the ordered area
  // rather than the net one: 6 x 1.10 = 6.6, then 6.6 / 4 = 1.65 bags.
  EXPECT_NEAR(m.ceramic_order_area_m2, 6.6, kTolerance);
  EXPECT_NEAR(m.ceramic_adhesive_bags, 1.65, kTolerance);
  EXPECT_NEAR(m.ceramic_overlap_with_acian_m2, 6.0, kTolerance);
  EXPECT_NEAR(m.acian_area_m2, 14.0, kTolerance);
  EXPECT_NEAR(m.acian_bags, 0.7, kTolerance);
  EXPECT_EQ(m.plaster_product_label, "Custom / Manual");
  // With neither a material nor a size stored, the label falls back to this fixed text.
  EXPECT_EQ(m.ceramic_finish_label, "Wall Finish");

  Json instant = example_wall();
  // The mode is trimmed and lower-cased before it is compared, so this odd spelling still selects
  // instant plaster.
  instant["mwPlasterMode"] = " Instant_Plaster ";
  instant["mwPlasterCoveragePerBag"] = 2.1;
  instant["mwPlasterReferenceThicknessMm"] = 10;
  const FinishMetrics i = _compute_masonry_finish_metrics(instant, 10.0, 3.0);
  // A thicker coat lowers what one bag covers, in proportion to the reference thickness: 2.1 x 10
  // / 15 = 1.4 m2, so 20 m2 need 20 / 1.4 = 14.2857 bags.
  EXPECT_NEAR(i.plaster_effective_coverage_per_bag, 1.4, kTolerance);
  EXPECT_NEAR(i.plaster_instant_bags, 14.2857142857, 1e-9);
  EXPECT_NEAR(i.plaster_bags, i.plaster_instant_bags, kTolerance);
  // The two modes exclude each other: instant plaster leaves the cement and wet volume fields at
  // zero, as the conventional mode left the instant bags at zero above.
  EXPECT_EQ(i.plaster_cement_bags, 0.0);
  EXPECT_EQ(i.plaster_wet_volume_m3, 0.0);

  const Json json = finish_metrics_json(m);
  ASSERT_EQ(json.size(), 17u);
  // Key order is part of the result, so a field added at the front or a container that sorts its
  // keys would fail here.
  EXPECT_EQ(json.begin().key(), "finish_face_area_per_side_m2");
  EXPECT_EQ(json["ceramic_finish_label"], "Wall Finish");
}

// One change to the example wall with the quantities it must give. The bare numbers in the table
// follow the order of these fields.
struct MetricsCase {
  const char* name;
  Json changes;  // merged over the worked example's wall
  double face;
  double height;
  double plaster_area, plaster_bags, ceramic_area, ceramic_order, adhesive_bags, acian_area, overlap;
};

TEST(FinishMetrics, EdgeCasesOfHeightsSidesWasteCoverageAndModes) {
  // Heights act as a share of the wall height, held between 0 and 1. At 1.2 m on both sides of a 3
  // m wall the finish takes 20 x 0.4 = 8 m2, orders 8.8, needs 2.2 bags and leaves 20 - 8 = 12 m2
  // of acian. Without a wall height there is no share, so acian and wall finish are 0 while
  // plaster, which needs only the face area, keeps its 20 m2.
  const MetricsCase cases[] = {
      {"no wall height: plaster only", Json::object(), 10, 0, 20, 2.29824, 0, 0, 0, 0, 0},
      {"custom height above the wall counts as full", {{"mwWallFinishCustomHeightM", 5}}, 10, 3,
       20, 2.29824, 10, 11, 2.75, 10, 10},
      {"custom height 0 gives no wall finish", {{"mwWallFinishCustomHeightM", 0}}, 10, 3,
       20, 2.29824, 0, 0, 0, 20, 0},
      {"acian on a, wall finish on b do not overlap",
       {{"mwAcianApplySide", "left"}, {"mwWallFinishApplySide", "B"}}, 10, 3, 20, 2.29824, 6, 6.6, 1.65, 10, 0},
      {"1.2 m wall finish on both sides of a 3 m wall",
       {{"mwWallFinishApplySide", "both"}, {"mwWallFinishCustomHeightM", 1.2}}, 10, 3,
       20, 2.29824, 8, 8.8, 2.2, 12, 8},
      {"0 % waste orders exactly the area", {{"mwWallFinishWaste", 0}}, 10, 3, 20, 2.29824, 6, 6, 1.5, 14, 6},
      {"negative waste lowers the order", {{"mwWallFinishWaste", -10}}, 10, 3, 20, 2.29824, 6, 5.4, 1.35, 14, 6},
      {"adhesive coverage 0 gives no bags", {{"mwWallFinishCoveragePerBag", 0}}, 10, 3,
       20, 2.29824, 6, 6.6, 0, 14, 6},
      {"wall finish key present and false wins over the older key",
       {{"mwWallFinishEnabled", false}, {"mwCeramicEnabled", true}}, 10, 3, 20, 2.29824, 0, 0, 0, 20, 0},
      {"unknown plaster mode keeps the area only", {{"mwPlasterMode", "spray"}}, 10, 3, 20, 0, 6, 6.6, 1.65, 14, 6},
      {"plaster off", {{"mwPlasterEnabled", false}}, 10, 3, 0, 0, 6, 6.6, 1.65, 14, 6},
      {"plaster on one side", {{"mwPlasterApplySide", "side_b"}}, 10, 3, 10, 1.14912, 6, 6.6, 1.65, 14, 6},
      {"negative face counts 0", Json::object(), -4, 3, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const MetricsCase& c : cases) {
    Json wall = example_wall();
    // The merge replaces whole top-level keys, so a case states only what differs and the rest of
    // the example stays in force.
    wall.update(c.changes);
    const FinishMetrics m = _compute_masonry_finish_metrics(wall, c.face, c.height);
    EXPECT_NEAR(m.plaster_area_m2, c.plaster_area, 1e-9) << c.name;
    EXPECT_NEAR(m.plaster_bags, c.plaster_bags, 1e-8) << c.name;
    EXPECT_NEAR(m.ceramic_area_m2, c.ceramic_area, 1e-9) << c.name;
    EXPECT_NEAR(m.ceramic_order_area_m2, c.ceramic_order, 1e-9) << c.name;
    EXPECT_NEAR(m.ceramic_adhesive_bags, c.adhesive_bags, 1e-9) << c.name;
    EXPECT_NEAR(m.acian_area_m2, c.acian_area, 1e-9) << c.name;
    EXPECT_NEAR(m.ceramic_overlap_with_acian_m2, c.overlap, 1e-9) << c.name;
  }
}

// The newer mwWallFinish keys are looked up before the mwCeramic ones. An empty text does not
// count as a value, so the material comes from the older key, whereas a newer enabled flag that is
// present and false does win in the table above.
TEST(FinishMetrics, OlderWallFinishKeysAndDefaultsApplyWhenTheNewerAreAbsent) {
  const Json older{{"mwCeramicEnabled", true}, {"mwCeramicApplySide", "both"},
                   {"mwCeramicHeightMode", "full_wall"}, {"mwCeramicWaste", 5},
                   {"mwCeramicMaterial", "Keramik"}, {"mwWallFinishMaterial", ""},
                   {"mwCeramicSizeLabel", "30x30"}};
  const FinishMetrics m = _compute_masonry_finish_metrics(older, 10.0, 3.0);
  EXPECT_NEAR(m.ceramic_area_m2, 20.0, kTolerance);
  // 20 m2 with 5 % waste order 21 m2, and 21 / 4 = 5.25 bags.
  EXPECT_NEAR(m.ceramic_order_area_m2, 21.0, kTolerance);
  EXPECT_NEAR(m.ceramic_adhesive_bags, 5.25, kTolerance);  // default coverage 4
  EXPECT_EQ(m.ceramic_finish_label, "Keramik 30x30");

  // Defaults: side a, custom height min(wall, 1.8); acian coverage 20; plaster 15 mm "1:4".
  const Json defaults{{"mwWallFinishEnabled", 1}, {"mwAcianEnabled", "yes"}, {"mwPlasterEnabled", "true"}};
  const FinishMetrics d = _compute_masonry_finish_metrics(defaults, 10.0, 1.5);
  EXPECT_NEAR(d.ceramic_area_m2, 10.0, kTolerance);  // 1.5 m wall: the finish covers it all
  // With no side stored acian goes on both sides, 20 m2, and the 10 m2 under the wall finish on
  // side a come off.
  EXPECT_NEAR(d.acian_area_m2, 10.0, kTolerance);
  EXPECT_NEAR(d.plaster_cement_bags, 2.29824, 1e-8);
  EXPECT_FALSE(_compute_masonry_finish_metrics(Json{{"mwPlasterEnabled", "false"}}, 10, 3).plaster_area_m2 > 0);

  EXPECT_EQ(_masonry_ceramic_finish_label(Json{{"mwWallFinishSizeLabel", " 60x60 "}}), "60x60");
  EXPECT_EQ(_masonry_ceramic_finish_label(Json{{"mwWallFinishMaterial", "Granit"}}), "Granit");
}

// Coverage is scaled only when the plaster thickness is above zero; a thickness of 0 keeps the
// product's own 2.1 m2 per bag, which also avoids a division by zero.
TEST(FinishMetrics, InstantPlasterScalesCoverageOnlyWithBothThicknesses) {
  Json wall{{"mwPlasterEnabled", true}, {"mwPlasterMode", "instant_plaster"},
            {"mwPlasterInstantProduct", "MU_301"}, {"mwPlasterThicknessMm", 0}};
  // Keys are read lower-cased: MU_301 is the MU-301 product.
  FinishMetrics m = _compute_masonry_finish_metrics(wall, 10.0, 3.0);
  EXPECT_EQ(m.plaster_product_label, "MU-301 PlasterPlus");
  EXPECT_NEAR(m.plaster_effective_coverage_per_bag, 2.1, kTolerance);
  // No side is stored, so both sides are plastered: 20 m2 over 2.1 m2 per bag.
  EXPECT_NEAR(m.plaster_instant_bags, 20.0 / 2.1, 1e-9);
  wall["mwPlasterThicknessMm"] = 20;
  wall["mwPlasterInstantProductLabel"] = "Merek Lain";
  m = _compute_masonry_finish_metrics(wall, 10.0, 3.0);
  // At 20 mm one bag covers half as much as before, 1.05 m2. A stored label replaces the product's
  // name but not its coverage.
  EXPECT_NEAR(m.plaster_effective_coverage_per_bag, 1.05, kTolerance);
  EXPECT_EQ(m.plaster_product_label, "Merek Lain");
}

TEST(FinishMetrics, SidesAndHeightRatios) {
  // Anything that does not name one side, including null, empty text and a number, counts as both
  // sides.
  const std::vector<std::pair<Json, double>> sides = {
      {"a", 1}, {" LEFT ", 1}, {"side_a", 1}, {"b", 1}, {"Right", 1}, {"side_b", 1},
      {"both", 2}, {"", 2}, {Json(), 2}, {"x", 2}, {0, 2}};
  for (const auto& [side, factor] : sides) EXPECT_EQ(_finish_side_factor(side), factor) << side.dump();
  EXPECT_EQ(_finish_side_keys("b"), std::vector<std::string>{"b"});

  // A wall height of 0 gives ratio 0 instead of a division, and a custom height is clamped to the
  // wall: 1 / 4 = 0.25, 9 / 4 becomes 1 and -1 / 4 becomes 0.
  EXPECT_EQ(_height_ratio_for_finish_mode("custom_height", 0.0, 2.0), 0.0);
  EXPECT_EQ(_height_ratio_for_finish_mode("custom_height", 4.0, 1.0), 0.25);
  EXPECT_EQ(_height_ratio_for_finish_mode("custom_height", 4.0, 9.0), 1.0);
  EXPECT_EQ(_height_ratio_for_finish_mode("custom_height", 4.0, -1.0), 0.0);
  // An unknown mode counts as the full wall. A wall height that is no number gives 0 even in full
  // height mode.
  EXPECT_EQ(_height_ratio_for_finish_mode("banded", 4.0, 1.0), 1.0);
  EXPECT_EQ(_height_ratio_for_finish_mode("full_wall", "abc", 1.0), 0.0);
}

TEST(FinishMetrics, SegmentOverrideReplacesAcianAndWallFinishButNeverPlaster) {
  // The list mixes rows that are dropped, a plain text and a negative index, with two rows for
  // segment 2, given once as text and once as a real. The later one wins, which the checks on
  // acian being enabled rely on.
  const Json wall{{"mwAcianCoveragePerBag", 25}, {"mwWallFinishCoveragePerBag", 3},
                  {"mwSketchFinishAssignments",
                   Json::array({"not a row",
                                {{"segment_index", -1}, {"acian_enabled", true}},
                                {{"segment_index", "2"}, {"acian_enabled", false}},
                                {{"segment_index", 2.0}, {"acian_enabled", true}, {"acian_side", " Side_B "},
                                 {"wall_finish_enabled", true}, {"wall_finish_side", ""},
                                 {"wall_finish_custom_height_m", "1.2"}, {"wall_finish_material", " Keramik "},
                                 {"wall_finish_waste", Json()}}})}};
  // Segment 0 has no row while another segment has one: it gets no acian and no wall finish.
  EXPECT_EQ(_masonry_segment_finish_override(wall, 0),
            (Json{{"mwAcianEnabled", false},   {"mwCeramicEnabled", false}, {"mwWallFinishEnabled", false},
                  {"mwCeramicMaterial", ""},   {"mwWallFinishMaterial", ""}, {"mwCeramicSizeLabel", ""},
                  {"mwWallFinishSizeLabel", ""}}));
  // Without assignments the override is empty, so the wall's own settings apply to the segment.
  // This differs from segment 0 above, whose finishes are switched off because another segment has
  // a row.
  EXPECT_TRUE(_masonry_segment_finish_override(Json{{"mwAcianCoveragePerBag", 25}}, 0).empty());
  const Json o = _masonry_segment_finish_override(wall, 2);
  EXPECT_EQ(o["mwAcianEnabled"], true);
  EXPECT_EQ(o["mwAcianApplySide"], "side_b");
  EXPECT_EQ(o["mwAcianHeightMode"], "full_wall");
  EXPECT_EQ(o["mwAcianCustomHeightM"], 0.0);
  EXPECT_EQ(o["mwAcianCoveragePerBag"], 25.0);  // the wall's when the row has none
  // Newer and older key names are written together, because the metrics read both; leaving out one
  // of them could let the wall's own value show through.
  EXPECT_EQ(o["mwWallFinishEnabled"], true);
  EXPECT_EQ(o["mwCeramicEnabled"], true);
  EXPECT_EQ(o["mwWallFinishApplySide"], "side_a");  // empty takes the default
  EXPECT_EQ(o["mwWallFinishHeightMode"], "custom_height");
  EXPECT_EQ(o["mwWallFinishCustomHeightM"], 1.2);
  EXPECT_EQ(o["mwCeramicMaterial"], "Keramik");
  // A null waste in the row becomes 0 rather than a value taken from the wall.
  EXPECT_EQ(o["mwWallFinishWaste"], 0.0);
  EXPECT_EQ(o["mwWallFinishCoveragePerBag"], 3.0);
  // The older coverage key is filled from its own wall key and default, so it is 4 here although
  // the newer one takes the wall's 3.
  EXPECT_EQ(o["mwCeramicCoveragePerBag"], 4.0);
  EXPECT_FALSE(o.contains("mwPlasterEnabled"));

  // The assignments are keyed by segment index, and the index inside the kept row is rewritten as
  // a whole number, so 2.0 and "2" name the same segment.
  const std::map<long long, Json> map = _normalize_masonry_finish_assignments(wall["mwSketchFinishAssignments"]);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at(2)["segment_index"], 2);
  EXPECT_TRUE(map.at(2)["segment_index"].is_number_integer());
}

// A segment's settings are the wall's with its assignment over them: the metrics they give
// are those of the wall payload with the segment's override keys written over it.
TEST(FinishMetrics, SegmentSettingsGiveTheMetricsOfTheOverriddenPayload) {
  const Json finishes{{"mwPlasterEnabled", true}, {"mwPlasterApplySide", "side_a"}, {"mwAcianEnabled", true},
                      {"mwAcianCoveragePerBag", "25"}, {"mwCeramicEnabled", true}, {"mwCeramicApplySide", "B"},
                      {"mwCeramicCustomHeightM", 1.1}, {"mwCeramicMaterial", "Granit"}, {"mwWallFinishSizeLabel", " "},
                      {"mwCeramicCoveragePerBag", 6}, {"mwWallFinishWaste", 7}};
  // Segment 0 has no row, segment 1 mixes padded text, empty and null fields, and segment 2 holds
  // a zero and a negative coverage, so the defaults and fallbacks of both roads are compared.
  const Json rows = Json::array(
      {{{"segment_index", 1}, {"acian_enabled", true}, {"acian_side", " Side_B "}, {"acian_height_mode", "custom_height"},
        {"acian_custom_height_m", "2.5"}, {"wall_finish_enabled", true}, {"wall_finish_side", ""},
        {"wall_finish_custom_height_m", 0.9}, {"wall_finish_material", " Keramik "},
        {"wall_finish_size_label", "30x30"}, {"wall_finish_waste", Json()}},
       {{"segment_index", 2}, {"acian_enabled", false}, {"wall_finish_enabled", true},
        {"wall_finish_height_mode", "full_wall"}, {"wall_finish_coverage_per_bag", 0},
        {"acian_coverage_per_bag", -4}}});
  Json assigned = finishes;
  assigned["mwSketchFinishAssignments"] = rows;
  // The first wall has no assignments and should keep its own settings for each segment; the
  // second brings the override rules in.
  for (const Json& wall : {finishes, assigned}) {
    const std::map<long long, Json> assignments =
        _normalize_masonry_finish_assignments(wall.value("mwSketchFinishAssignments", Json()));
    const MasonryWallPayload payload = MasonryWallPayload::from_json(wall);
    const MasonryFinishSettings settings = _masonry_finish_settings_of(payload);
    for (long long segment = 0; segment < 3; ++segment) {
      Json overridden = wall;
      // This is the reference road: the override keys are merged into the payload and the metrics
      // are read from the Json. The other road applies the assignment to typed settings that were
      // read once for the wall.
      overridden.update(_masonry_segment_finish_override(wall, assignments, segment));
      for (const double height : {3.0, 1.5}) {
        const FinishMetrics expected = _compute_masonry_finish_metrics(overridden, 10.0, height);
        const FinishMetrics actual = _compute_masonry_finish_metrics(
            _masonry_segment_finish_settings(settings, payload, assignments, segment), 10.0, height);
        // Comparing the Json forms covers the labels and numbers together and demands exact
        // equality, so both roads must do the same arithmetic in the same order.
        EXPECT_EQ(finish_metrics_json(actual), finish_metrics_json(expected)) << "segment " << segment;
      }
    }
  }
}

// Text that is no number in an assignment raises an error instead of counting as 0. In the item
// calculation that error costs one item: ID 4 becomes an issue, while ID 5 still gives a result.
TEST(FinishMetrics, TextInAnOverrideNumberFieldFailsTheItemOnTheRoad) {
  const Json wall{{"mwSketchFinishAssignments",
                   Json::array({{{"segment_index", 0}, {"acian_enabled", true}, {"acian_coverage_per_bag", "banyak"}}})}};
  EXPECT_THROW(_masonry_segment_finish_override(wall, 0), InvalidInputError);

  ArchitectureCalculators calculators;
  calculators.masonry_wall = [](const Json& payload, const OpeningLookup&) {
    ArchitectureItemResult result = architecture_result_header("masonry_wall", payload);
    result.data().update(_masonry_segment_finish_override(payload, 0));
    return result;
  };
  const Json items = Json::array({{{"id", 4}, {"element_type", "masonry_wall"}, {"data", wall}},
                                  {{"id", 5}, {"element_type", "masonry_wall"}, {"data", Json::object()}}});
  const ArchitectureCalculation calculation = calculate_architecture_items(items, calculators);
  ASSERT_EQ(calculation.results.size(), 1u);
  ASSERT_EQ(calculation.issues.size(), 1u);
  // rfind with position 0 tests for a prefix: the issue must open with the element type and item
  // ID, and the bad text must appear after it.
  EXPECT_EQ(calculation.issues[0].rfind("masonry_wall [ID 4]: ", 0), 0u) << calculation.issues[0];
  EXPECT_NE(calculation.issues[0].find("banyak"), std::string::npos);
}

// A scope payload with the scope, the segment indexes and the fallback flag that it must resolve
// to.
struct ScopeCase {
  const char* name;
  Json payload;
  std::string scope;
  std::vector<long long> indexes;
  bool fell_back;
};

TEST(FinishMetrics, ScopeResolution) {
  // Only these segments exist for the resolver; requested indexes outside the set are dropped.
  const std::set<long long> active{1, 3, 5};
  // A single selection takes the first list entry that is active, in list order: with primary 4
  // and list 7, 3, 1 the result is 3, not 1. A multiple selection is sorted and freed of
  // duplicates. The form's primary key hides the sketch's even when it names no active segment, so
  // primary 8 ends in the fallback although the sketch says 3.
  const ScopeCase cases[] = {
      {"nothing means all", Json::object(), "all_segments", {1, 3, 5}, false},
      {"unknown scope means all", {{"mwFinishScope", "some"}}, "all_segments", {1, 3, 5}, false},
      {"selected segment without a selection falls back", {{"mwFinishScope", " Selected_Segment "}},
       "all_segments", {1, 3, 5}, true},
      {"an active primary wins over the list",
       {{"mwFinishScope", "selected_segment"}, {"mwFinishSelectedSegmentIndex", 5},
        {"mwFinishSelectedSegmentIndexes", {3, 1}}}, "selected_segment", {5}, false},
      {"an inactive primary gives the first kept list index",
       {{"mwFinishScope", "selected_segment"}, {"mwFinishSelectedSegmentIndex", 4},
        {"mwFinishSelectedSegmentIndexes", {7, 3, 1}}}, "selected_segment", {3}, false},
      {"the sketch's selection when the form's is absent",
       {{"mwFinishScope", "selected_segment"}, {"mwSketchSelectedSegmentIndex", "1"}}, "selected_segment", {1}, false},
      {"3, 1, 3 gives 1, 3",
       {{"mwFinishScope", "selected_segments"}, {"mwFinishSelectedSegmentIndexes", {3, 1, 3}}},
       "selected_segments", {1, 3}, false},
      {"an empty list reads the sketch's list",
       {{"mwFinishScope", "selected_segments"}, {"mwFinishSelectedSegmentIndexes", Json::array()},
        {"mwSketchSelectedSegmentIndices", {"5", 9}}}, "selected_segments", {5}, false},
      {"no kept list index takes the primary",
       {{"mwFinishScope", "selected_segments"}, {"mwFinishSelectedSegmentIndexes", {8}},
        {"mwFinishSelectedSegmentIndex", 3}}, "selected_segments", {3}, false},
      {"the form's primary key wins even when inactive",
       {{"mwFinishScope", "selected_segments"}, {"mwFinishSelectedSegmentIndex", 8},
        {"mwSketchSelectedSegmentIndex", 3}}, "all_segments", {1, 3, 5}, true},
  };
  for (const ScopeCase& c : cases) {
    const FinishTargets targets = _resolve_masonry_finish_target_indexes(c.payload, active);
    EXPECT_EQ(targets.scope, c.scope) << c.name;
    EXPECT_EQ(targets.indexes, c.indexes) << c.name;
    EXPECT_EQ(targets.fell_back, c.fell_back) << c.name;
  }
  // With no active segments there is nothing to fall back to, so the requested scope stays and the
  // flag remains false.
  const FinishTargets none = _resolve_masonry_finish_target_indexes({{"mwFinishScope", "selected_segment"}}, {});
  EXPECT_EQ(none.scope, "selected_segment");
  EXPECT_TRUE(none.indexes.empty());
  EXPECT_FALSE(none.fell_back);
}

TEST(FinishMetrics, ScopeLabels) {
  const std::vector<std::string> six{"MW-1", "MW-2", "MW-3", "MW-4", "MW-5", "MW-6"};
  // At most four marks are written out and the rest are counted: six marks leave +2.
  EXPECT_EQ(_masonry_finish_scope_label("selected_segments", six),
            "Selected segments: MW-1, MW-2, MW-3, MW-4, ... (+2)");
  EXPECT_EQ(_masonry_finish_scope_label("selected_segments", {"A-1", "A-3"}), "Selected segments: A-1, A-3");
  EXPECT_EQ(_masonry_finish_scope_label("selected_segment", {"A-2", "A-3"}), "Selected segment: A-2");
  // A selected scope without marks is labelled as the whole mark, with a count of 0.
  EXPECT_EQ(_masonry_finish_scope_label("selected_segment", {}), "All segments in mark (0 seg)");
  EXPECT_EQ(_masonry_finish_scope_label("all_segments", six), "All segments in mark (6 seg)");
}

// Areas and bags are summed over the segment rows, but coverage and labels cannot be added up and
// are picked from a row or from the fallback.
TEST(FinishMetrics, AggregationSumsTheRowsAndTakesLabelsFromTheFirstFitting) {
  FinishMetrics fallback;
  fallback.plaster_area_m2 = 99.0;
  fallback.plaster_effective_coverage_per_bag = 2.5;
  fallback.ceramic_finish_label = "Granit";
  // No rows means there is nothing to sum, so the fallback is returned with its own area.
  EXPECT_EQ(_aggregate_masonry_finish_metrics_from_segment_rows(Json::array(), fallback).plaster_area_m2, 99.0);

  const Json rows = Json::array({
      {{"plaster_area_m2", 4.0}, {"acian_bags", 0.5}, {"ceramic_area_m2", 0}, {"ceramic_finish_label", "Keramik A"}},
      {{"plaster_area_m2", "2.5"}, {"acian_bags", ""}, {"ceramic_area_m2", 3.0}, {"ceramic_finish_label", "Keramik B"},
       {"plaster_product_label", "X"}},
  });
  const FinishMetrics total = _aggregate_masonry_finish_metrics_from_segment_rows(rows, fallback);
  // Number texts count in the sums and empty text counts as 0: 4 + "2.5" = 6.5, and 0.5 + "" =
  // 0.5.
  EXPECT_NEAR(total.plaster_area_m2, 6.5, kTolerance);
  EXPECT_NEAR(total.acian_bags, 0.5, kTolerance);
  EXPECT_NEAR(total.ceramic_area_m2, 3.0, kTolerance);
  EXPECT_EQ(total.plaster_effective_coverage_per_bag, 2.5);  // the first row lacks it
  // The product label looks at the first row alone, so the "X" of the second row is not taken.
  EXPECT_EQ(total.plaster_product_label, "-");
  // The finish label comes from the first row that has wall finish area; the first row's label is
  // passed over because its area is 0.
  EXPECT_EQ(total.ceramic_finish_label, "Keramik B");

  const Json plain = Json::array({{{"plaster_effective_coverage_per_bag", ""}}});
  const FinishMetrics p = _aggregate_masonry_finish_metrics_from_segment_rows(plain, fallback);
  // A key that is present but empty reads as 0; the fallback's 2.5 is for a missing key.
  EXPECT_EQ(p.plaster_effective_coverage_per_bag, 0.0);
  EXPECT_EQ(p.ceramic_finish_label, "Granit");
}

}  // namespace
}  // namespace kalvoro::architecture
