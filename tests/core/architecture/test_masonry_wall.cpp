/*
 * Checks the masonry wall calculation from a Json payload to areas, counts, labels and per-segment
 * rows. A wall gets its area either from its own length and height or from the sketch segments
 * that carry its mark, and then loses openings and columns. Most tests call the calculation
 * directly through wall(); the later ones also run the calculation road, which collects failures
 * as issues. sketched_wall() is the shared starting payload, and tests change single keys of it to
 * isolate one rule. The last tests fix the exact text and key order of the result data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/architecture/calculation_road.h"
#include "core/architecture/ceiling_paint_opening.h"
#include "core/architecture/masonry_wall.h"
#include "core/common/errors.h"
#include "core/geometry/segment_rows.h"
#include "output_fixture.h"
#include "support/test_env.h"

namespace kalvoro::architecture {
namespace {

constexpr double kTolerance = 1e-9;

ArchitectureItemResult wall(const Json& payload, const OpeningLookup& openings = {}) {
  return _calculate_masonry_wall(payload, openings);
}

// One straight sketch segment with lengths in metres; the mark decides which wall it belongs to.
Json line(double x0, double y0, double x1, double y1, const char* mark, double height = 3.0) {
  return {{"start_x", x0}, {"start_y", y0}, {"end_x", x1}, {"end_y", y1}, {"base_mark", mark}, {"height_m", height}};
}

TEST(MasonryWall, ManualWallOfTheWorkedExample) {
  const ArchitectureItemResult r = wall({{"mwLength", 4.0}, {"mwHeight", 3.0}, {"mwThickness", 0.1}, {"mwWaste", 5},
                                         {"mwTypeName", "AAC 100"}, {"mwCoveragePerBag", 0}});
  EXPECT_NEAR(r.area_gross, 12.0, kTolerance);
  // The 5 % waste stays out of the areas and the volume, and shows in the material counts below.
  EXPECT_NEAR(r.area_net, 12.0, kTolerance);
  EXPECT_NEAR(r.primary_qty, 12.0, kTolerance);
  EXPECT_NEAR(r.volume, 1.2, kTolerance);
  // 12 m2 at 8.33 blocks per m2 is 100, and 5 % waste makes 105. Mortar goes the same way: 12 * 8
  // = 96, and with waste 100.8.
  EXPECT_NEAR(r.data()["mwComputedBlockCount"].get<double>(), 105.0, 1e-9);
  EXPECT_NEAR(r.data()["mwComputedMortarNeed"].get<double>(), 100.8, 1e-9);
  // A stored zero coverage is kept instead of taking the default of 10, and the bag count is then
  // 0 rather than the result of a division by zero.
  EXPECT_EQ(r.data()["mwComputedCoveragePerBag"], 0.0);
  EXPECT_EQ(r.data()["mwComputedAdhesiveBags"], 0.0);
  EXPECT_EQ(r.data()["mwComputedHeightLabel"], "3.00");
  EXPECT_EQ(r.data()["mwComputedSegmentRows"], Json::array());
}

TEST(MasonryWall, TypesDefaultsAndLayers) {
  // An empty payload must still give a complete result: default type and mark, dashes for floor
  // and zone, and zero quantities.
  const ArchitectureItemResult empty = wall(Json::object());
  EXPECT_EQ(empty.title, "Masonry Wall & Wall Finish / AAC 100");
  EXPECT_EQ(empty.mark, "MW");
  EXPECT_EQ(empty.floor, "-");
  EXPECT_EQ(empty.zone, "-");
  EXPECT_EQ(empty.qty, 1);
  EXPECT_EQ(empty.area_gross, 0.0);
  EXPECT_EQ(empty.data()["mwComputedBlockCount"], 0.0);
  // With no coverage key and no adhesive text, 10.0 applies; compare the stored zero in the test
  // before.
  EXPECT_EQ(empty.data()["mwComputedCoveragePerBag"], 10.0);
  EXPECT_EQ(empty.data()["mwComputedAdhesiveBags"], 0.0);
  EXPECT_EQ(empty.data()["mwGeometrySource"], "manual");

  EXPECT_EQ(wall({{"mwTypeName", "AAC 100 + Plaster 2 Side"}}).data()["mwTypeName"], "AAC 100");
  EXPECT_EQ(wall({{"mwTypeName", "Partition 75"}}).title, "Masonry Wall & Wall Finish / Partition 75");

  const Json base{{"mwLength", 4.0}, {"mwHeight", 3.0}, {"mwTypeName", "Clay Brick 120"}};
  Json thin = base;
  thin["mwLayerFactor"] = 0.5;
  Json doubled = base;
  doubled["mwTypeName"] = "Clay Brick 120 Double Layer";
  const ArchitectureItemResult single = wall(base);
  // A layer factor below one is raised to 1.0, so the 12 m2 wall keeps its full 1200 bricks.
  EXPECT_EQ(wall(thin).data()["mwLayerFactor"], 1.0);
  EXPECT_NEAR(wall(thin).data()["mwComputedBlockCount"].get<double>(), 1200.0, 1e-9);
  // The words "Double Layer" in the type name are enough to double blocks and mortar; no layer
  // factor is entered.
  EXPECT_NEAR(wall(doubled).data()["mwComputedBlockCount"].get<double>(),
              2 * single.data()["mwComputedBlockCount"].get<double>(), 1e-9);
  EXPECT_NEAR(wall(doubled).data()["mwComputedMortarNeed"].get<double>(),
              2 * single.data()["mwComputedMortarNeed"].get<double>(), 1e-9);

  // The adhesive product's coverage text gives the coverage when none is entered.
  const ArchitectureItemResult glued = wall({{"mwLength", 4.0}, {"mwHeight", 2.5}, {"mwAdhesiveCoverage", "2,5 m2/sak"}});
  // 4.0 * 2.5 is 10 m2, and at 2.5 m2 per bag that gives 4 bags.
  EXPECT_EQ(glued.data()["mwComputedCoveragePerBag"], 2.5);
  EXPECT_NEAR(glued.data()["mwComputedAdhesiveBags"].get<double>(), 4.0, 1e-12);
}

// Takes the results by reference so that the pointers address the caller's elements, not a copy
// that ends with this function. Keep the vector alive and unresized while the lookup is in use.
OpeningLookup openings_for(std::vector<ArchitectureItemResult>& storage) {
  std::vector<const ArchitectureItemResult*> pointers;
  for (const ArchitectureItemResult& opening : storage) pointers.push_back(&opening);
  return _build_opening_lookup(pointers);
}

TEST(MasonryWall, LinkedOpeningsSketchOpeningsAndQuantity) {
  // The first opening, of 2 m2, is the one that counts. The second has no deduct flag, and the
  // third names the mark in lower case, which does not match; its 5 m2 would stand out in the sums
  // below.
  std::vector<ArchitectureItemResult> storage{
      _calculate_opening({{"opWidth", 1}, {"opHeight", 2}, {"opHostCategory", "masonry_wall"}, {"opHostMark", "MW-01"},
                          {"opDeductWall", true}}),
      _calculate_opening({{"opWidth", 1}, {"opHeight", 1}, {"opHostCategory", "masonry_wall"}, {"opHostMark", "MW-01"}}),
      _calculate_opening({{"opWidth", 5}, {"opHeight", 1}, {"opHostCategory", "masonry_wall"}, {"opHostMark", "mw-01"},
                          {"opDeductWall", true}}),
  };
  const OpeningLookup openings = openings_for(storage);
  // A manual wall whose payload still holds sketch rows of its mark deducts them too.
  const Json payload{{"mwMark", "MW-01"}, {"mwLength", 5.0}, {"mwHeight", 3.0}, {"mwQty", 2},
                     {"mwSketchSegments", Json::array({line(0, 0, 5, 0, "MW-01")})},
                     {"mwSketchOpenings", Json::array({{{"segment_index", 0}, {"width_m", 1.0}, {"height_m", 1.5}}})},
                     {"mwSketchPracticalColumns", Json::array({{{"segment_index", 0}}})}};
  const ArchitectureItemResult r = wall(payload, openings);
  // 5 * 3 m is 15 m2, times a quantity of 2.
  EXPECT_NEAR(r.area_gross, 30.0, kTolerance);                       // doubled
  // The linked opening's 1 * 2 m2 is not multiplied by the wall's quantity, but the sketch
  // opening's 1.5 m2 is, giving 3.0.
  EXPECT_NEAR(r.data()["mwComputedOpeningArea"].get<double>(), 2.0 + 3.0, kTolerance);  // linked once, sketch doubled
  EXPECT_EQ(r.data()["mwComputedPracticalColumnCount"], 2);
  // The column row has no width, so 100 mm applies: 0.1 * 3.0 m for each of the two walls, 0.6 m2
  // in total.
  EXPECT_NEAR(r.data()["mwComputedPracticalColumnDeductAreaM2"].get<double>(), 2 * 0.1 * 3.0, kTolerance);
  EXPECT_NEAR(r.area_net, 30.0 - 5.0 - 0.6, kTolerance);
  // The finish face loses the openings but not the practical columns: 30 - 5 = 25, while the net
  // area is 24.4.
  EXPECT_NEAR(r.data()["mwComputedFinishFaceAreaPerSideM2"].get<double>(), 25.0, kTolerance);
  EXPECT_EQ(r.data()["mwComputedSketchGrossAreaM2"], 30.0);

  // Deductions beyond the gross area: no net, while the finish face stays gross less openings.
  Json crowded = payload;
  crowded["mwSketchPracticalColumns"] = Json::array();
  // Sixty columns of 0.5 m over 3 m height, doubled, come to 180 m2 against a gross area of 30,
  // which forces the net area to its limit of zero.
  for (int i = 0; i < 60; ++i) crowded["mwSketchPracticalColumns"].push_back({{"segment_index", 0}, {"width_mm", 500}});
  const ArchitectureItemResult c = wall(crowded, openings);
  EXPECT_EQ(c.area_net, 0.0);
  EXPECT_NEAR(c.data()["mwComputedFinishFaceAreaPerSideM2"].get<double>(), 25.0, kTolerance);
}

// Walls MW-01 (segments 0 and 1, joined at (4, 0)) and MW-02 (segment 2, from (4, 0) up).
Json sketched_wall() {
  // The wall's height of 3.0 differs from the 2.8 and 3.2 of its own segments, so a test can tell
  // which one was used. The column hangs on a node key, which has to be built from the same
  // coordinates as the segment ends it joins. The source is written in mixed case on purpose of
  // the check on its normal form.
  return {{"mwMark", "MW-01"}, {"mwGeometrySource", "Interactive_Sketch"}, {"mwHeight", 3.0}, {"mwThickness", 0.1},
          {"mwSketchSegments", Json::array({line(0, 0, 4, 0, "MW-01", 2.8), line(4, 0, 8, 0, "MW-01", 3.2),
                                            line(4, 0, 4, 3, "MW-02")})},
          {"mwSketchMainColumns", Json::array({{{"host_mode", "node"},
                                                {"node_key", geometry::segment::_node_key(4, 0)},
                                                {"width_mm", 300}, {"depth_mm", 300}}})}};
}

TEST(MasonryWall, SketchedWallsCountTheirOwnSegments) {
  const ArchitectureItemResult r = wall(sketched_wall());
  EXPECT_EQ(r.data()["mwGeometrySource"], "interactive_sketch");
  // 11.2 + 12.8 = 24 m2. The MW-02 segment would add 9 m2 if marks were ignored.
  EXPECT_NEAR(r.area_gross, 4 * 2.8 + 4 * 3.2, kTolerance);
  EXPECT_EQ(r.data()["mwComputedSketchSegmentCount"], 2);
  EXPECT_EQ(r.data()["mwComputedHeightLabel"], "Varies 2.80-3.20");
  // The column at the junction counts once for the wall, with its halves on both own segments.
  EXPECT_EQ(r.data()["mwComputedMainColumnCount"], 1);
  // Half of the 300 mm column, 0.15 m, falls on each own segment at that segment's height: 0.42 +
  // 0.48 = 0.90 m2. The MW-02 segment at the same node adds nothing to this wall.
  EXPECT_NEAR(r.data()["mwComputedMainColumnDeductAreaM2"].get<double>(), 0.15 * 2.8 + 0.15 * 3.2, kTolerance);
  EXPECT_EQ(r.data()["mwComputedMainColumnLabel"], "300x300 X [node]");
  ASSERT_EQ(r.data()["mwComputedSegmentRows"].size(), 2u);
  EXPECT_EQ(r.data()["mwComputedSegmentRows"][1]["segment_mark"], "MW-01-2");
  EXPECT_EQ(r.data()["mwComputedFinishTargetSegments"], Json::array({"MW-01-1", "MW-01-2"}));
  EXPECT_EQ(r.data()["mwComputedFinishTargetLabel"], "All segments in mark (2 seg)");
  // Counts must be stored as integers; a real would compare equal by value but be written
  // differently in the data.
  EXPECT_TRUE(r.data()["mwComputedSketchSegmentCount"].is_number_integer());
  EXPECT_TRUE(r.data()["mwComputedPracticalStirrupCount"].is_number_integer());

  Json even = sketched_wall();
  // With equal heights the label drops the range and shows the one value.
  even["mwSketchSegments"][1]["height_m"] = 2.8;
  EXPECT_EQ(wall(even).data()["mwComputedHeightLabel"], "2.80");

  // No segment of its mark: the manual area, no rows, and the source as given.
  Json other = sketched_wall();
  // No segment carries this mark, so the area falls back to mwLength * mwHeight, 2.0 * 3.0 = 6.0,
  // although the source still says sketch.
  other["mwMark"] = "MW-09";
  other["mwLength"] = 2.0;
  const ArchitectureItemResult o = wall(other);
  EXPECT_NEAR(o.area_gross, 6.0, kTolerance);
  EXPECT_EQ(o.data()["mwComputedSegmentRows"], Json::array());
  EXPECT_EQ(o.data()["mwGeometrySource"], "interactive_sketch");
  // Without segments the label has no count in brackets.
  EXPECT_EQ(o.data()["mwComputedFinishTargetLabel"], "All segments in mark");
}

TEST(MasonryWall, ASegmentMarkedWithBlanksOnlyBelongsToTheWall) {
  Json payload = sketched_wall();
  // Segment 1 keeps its place in the wall: a mark that is blank after trimming counts as the
  // wall's own, so the area and the numbering match the fully marked sketch.
  payload["mwSketchSegments"][1]["base_mark"] = "   ";
  const ArchitectureItemResult r = wall(payload);
  EXPECT_EQ(r.data()["mwComputedSketchSegmentCount"], 2);
  EXPECT_NEAR(r.area_gross, 4 * 2.8 + 4 * 3.2, kTolerance);
  ASSERT_EQ(r.data()["mwComputedSegmentRows"].size(), 2u);
  EXPECT_EQ(r.data()["mwComputedSegmentRows"][1]["segment_mark"], "MW-01-2");
  EXPECT_EQ(r.data()["mwComputedFinishTargetSegments"], Json::array({"MW-01-1", "MW-01-2"}));
}

TEST(MasonryWall, ArcSegmentsCountTheirArcLength) {
  Json payload = sketched_wall();
  payload["mwSketchSegments"][0]["geometry_type"] = "arc";
  // A bulge of 2 m on a 4 m chord is a radius of 2 m, so the arc is 2 * pi, about 6.28 m.
  payload["mwSketchSegments"][0]["arc_bulge_m"] = 2.0;  // a half circle on the 4 m chord
  payload["mwSketchSegments"][0]["length_m"] = 4.0;     // the stored chord
  const ArchitectureItemResult r = wall(payload);
  // The stored length of 4.0 must not win over the arc, or the first term would be 11.2 instead of
  // about 17.59 m2.
  EXPECT_NEAR(r.area_gross, 2 * M_PI * 2.8 + 4 * 3.2, 1e-9);
  EXPECT_NEAR(r.data()["mwComputedSketchLengthM"].get<double>(), 2 * M_PI + 4, 1e-9);
  EXPECT_NEAR(r.data()["mwComputedSegmentRows"][0]["length_m"].get<double>(), 2 * M_PI, 1e-9);
}

TEST(MasonryWall, SketchGrossAreaEqualsTheWallsWithoutAWallHeight) {
  Json payload = sketched_wall();
  // Both height sources of segment 0 are taken away: its own and the wall's. The other segment
  // keeps its 3.2.
  payload["mwHeight"] = 0;
  payload["mwSketchSegments"][0].erase("height_m");
  const ArchitectureItemResult r = wall(payload);
  EXPECT_NEAR(r.area_gross, 4 * 3.0 + 4 * 3.2, kTolerance);  // a segment without height takes 3.0 m
  // The sketch area is reported beside the gross area, so both have to use the same 3.0 m
  // substitute: 12 + 12.8 = 24.8.
  EXPECT_NEAR(r.data()["mwComputedSketchGrossAreaM2"].get<double>(), r.area_gross, kTolerance);
}

TEST(MasonryWall, FinishScopeTakesTheTargetSegments) {
  Json payload = sketched_wall();
  // The selected index counts over the whole sketch, not within the wall's mark. Index 1 is
  // therefore MW-01-2, as marks number from 1.
  payload.update({{"mwPlasterEnabled", true}, {"mwFinishScope", "selected_segment"},
                  {"mwFinishSelectedSegmentIndex", 1}});
  const ArchitectureItemResult r = wall(payload);
  EXPECT_EQ(r.data()["mwComputedFinishScopeRequested"], "selected_segment");
  EXPECT_EQ(r.data()["mwComputedFinishScopeApplied"], "selected_segment");
  EXPECT_EQ(r.data()["mwComputedFinishScopeFallback"], false);
  EXPECT_EQ(r.data()["mwComputedFinishTargetSegmentIndexes"], Json::array({1}));
  EXPECT_EQ(r.data()["mwComputedFinishTargetLabel"], "Selected segment: MW-01-2");
  EXPECT_NEAR(r.data()["mwComputedPlasterAreaM2"].get<double>(),
              r.data()["mwComputedSegmentRows"][1]["plaster_area_m2"].get<double>(), kTolerance);
  // Two sides of 4 * 3.2 m give 25.6 m2. The main column's half on this segment is not taken off,
  // since plaster uses the finish face.
  EXPECT_NEAR(r.data()["mwComputedPlasterAreaM2"].get<double>(), 2 * 4 * 3.2, kTolerance);

  // The index is valid in the sketch, but it belongs to MW-02. The requested scope cannot apply,
  // so the flag records that the calculation went back to the whole wall.
  payload["mwFinishSelectedSegmentIndex"] = 2;  // another mark's segment: back to all
  const ArchitectureItemResult f = wall(payload);
  EXPECT_EQ(f.data()["mwComputedFinishScopeApplied"], "all_segments");
  EXPECT_EQ(f.data()["mwComputedFinishScopeFallback"], true);
}

// Four segments of 4, 3, 4 and 3 m, 3 m high, a 0.9 x 2.1 m door on the first; the wall-level
// keys carry ceramic and acian (the workspace editor's state at the save), while only the
// first segment has an assignment: ceramic on side A to 1.2 m.
TEST(MasonryWall, AssignedFinishesStayOnTheirSegments) {
  // The segments form a closed loop of 14 m, 42 m2 in total. Acian is switched on for the wall but
  // missing from the assignment, so a leak of wall-level finishes would show in the sums.
  Json payload{{"mwMark", "MW-01"}, {"mwGeometrySource", "interactive_sketch"}, {"mwHeight", 3.0},
               {"mwThickness", 0.1}, {"mwPlasterEnabled", true}, {"mwAcianEnabled", true},
               {"mwCeramicEnabled", true}, {"mwCeramicApplySide", "side_a"}, {"mwCeramicHeightMode", "custom_height"},
               {"mwCeramicCustomHeightM", 1.2}, {"mwWallFinishMaterial", "Keramik"},
               {"mwSketchSegments", Json::array({line(0, 0, 4, 0, "MW-01"), line(4, 0, 4, 3, "MW-01"),
                                                 line(4, 3, 0, 3, "MW-01"), line(0, 3, 0, 0, "MW-01")})},
               {"mwSketchOpenings", Json::array({{{"segment_index", 0}, {"width_m", 0.9}, {"height_m", 2.1}}})},
               {"mwSketchFinishAssignments",
                Json::array({{{"segment_index", 0}, {"wall_finish_enabled", true}, {"wall_finish_side", "side_a"},
                              {"wall_finish_height_mode", "custom_height"}, {"wall_finish_custom_height_m", 1.2},
                              {"wall_finish_material", "Keramik"}}})}};
  const ArchitectureItemResult r = wall(payload);
  // The first segment's face less the door, over the lower 1.2 m of its 3 m, on one side.
  const double first_ceramic = (4 * 3.0 - 0.9 * 2.1) * 1.2 / 3.0;
  EXPECT_NEAR(r.data()["mwComputedCeramicAreaM2"].get<double>(), first_ceramic, kTolerance);
  // The same area as a plain number: 12 - 1.89 = 10.11 m2, times 0.4.
  EXPECT_NEAR(r.data()["mwComputedCeramicAreaM2"].get<double>(), 4.044, kTolerance);
  // Once an assignment exists, the wall-level acian switch no longer puts acian on the wall,
  // neither on the assigned segment nor on the others.
  EXPECT_EQ(r.data()["mwComputedAcianAreaM2"], 0.0);
  EXPECT_EQ(r.data()["mwComputedCeramicFinishLabel"], "Keramik");
  const Json& rows = r.data()["mwComputedSegmentRows"];
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_NEAR(rows[0]["ceramic_area_m2"].get<double>(), first_ceramic, kTolerance);
  for (size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]["ceramic_area_m2"], 0.0) << i;
    EXPECT_EQ(rows[i]["acian_area_m2"], 0.0) << i;
    EXPECT_EQ(rows[i]["ceramic_finish_label"], "Wall Finish") << i;  // not the tiled segment's material
  }
  // Plaster is the wall's on every segment: both sides of the face less the door.
  EXPECT_NEAR(r.data()["mwComputedPlasterAreaM2"].get<double>(), 2 * (14 * 3.0 - 0.9 * 2.1), kTolerance);

  // A wall without any assignment keeps its wall-level finish on every segment.
  payload.erase("mwSketchFinishAssignments");
  const ArchitectureItemResult whole = wall(payload);
  // The factor 0.4 is 1.2 m of 3 m, applied now to the whole face: 40.11 * 0.4 = 16.044 m2 on one
  // side.
  EXPECT_NEAR(whole.data()["mwComputedCeramicAreaM2"].get<double>(), (14 * 3.0 - 0.9 * 2.1) * 0.4, kTolerance);
  EXPECT_GT(whole.data()["mwComputedAcianAreaM2"].get<double>(), 0.0);
}

TEST(MasonryWall, ARowThatIsNotAMapFailsTheItemOnTheRoad) {
  Json payload = sketched_wall();
  // A string where a row object belongs makes the direct call throw. On the road the same failure
  // is caught for its item.
  payload["mwSketchPracticalBeams"] = Json::array({"beam"});
  EXPECT_THROW(wall(payload), InvalidInputError);
  const Json items = Json::array({{{"id", 8}, {"element_type", "masonry_wall"}, {"data", payload}},
                                  {{"id", 9}, {"element_type", "masonry_wall"}, {"data", sketched_wall()}}});
  const ArchitectureCalculation calculation = calculate_architecture_items(items);
  // The second item is sound and must still be calculated, so one bad item does not stop the rest.
  ASSERT_EQ(calculation.results.size(), 1u);
  ASSERT_EQ(calculation.issues.size(), 1u);
  // rfind with position 0 tests the start of the text, leaving the message after the prefix free
  // to change.
  EXPECT_EQ(calculation.issues[0].rfind("masonry_wall [ID 8]: ", 0), 0u) << calculation.issues[0];
}


// A sketched wall's data, its segment rows made only when the data is first read, is byte
// for byte the data that the rows built with the result gave (the fixture holds that text):
// every key in its place, every real in its form.
TEST(MasonryWall, SketchedWallDataIsTheTextTheRowsBuiltAtOnceGave) {
  const std::string expected = test::read_file(test::fixture_file("payloads/sketched_wall_result_data.json"));
  const Json items = testing::sample_project_items();
  ArchitectureCalculation calculation = calculate_architecture_items(items);
  ASSERT_EQ(calculation.results.at(1).mark, "MW-02");
  // The copy is taken before the data of either result is read, so both must be able to make their
  // rows on their own, from whatever the copy carried over.
  const ArchitectureItemResult copy = calculation.results[1];
  // Comparing dumps instead of Json values also catches a changed key order or a real written in
  // another form.
  EXPECT_EQ(calculation.results[1].data().dump(), expected);
  EXPECT_EQ(copy.data().dump(), expected);
  // The direct call, without the road, has to give the same text.
  EXPECT_EQ(wall(items[1]["data"]).data().dump(), expected);
}

// A payload that holds the computed rows of an earlier calculation keeps them in their
// place, with the rows of this one.
TEST(MasonryWall, StoredSegmentRowsAreWrittenOverInTheirPlace) {
  const Json payload = testing::sample_project_items()[1]["data"];
  const ArchitectureItemResult fresh = wall(payload);
  // The stale rows go in first and the payload is merged after them, which puts the key at the
  // front. Their index of 7 would show if old content survived.
  Json stored = {{"mwComputedSegmentRows", Json::array({{{"segment_index", 7}}})}};
  stored.update(payload);
  const ArchitectureItemResult again = wall(stored);
  const Json& data = again.data();
  // The key stays first: the calculation replaces its value in place rather than removing it and
  // adding it at the end.
  ASSERT_EQ(data.begin().key(), "mwComputedSegmentRows");
  EXPECT_EQ(data["mwComputedSegmentRows"], fresh.data()["mwComputedSegmentRows"]);
  EXPECT_EQ(data["mwComputedSegmentRows"].size(), 3u);
  Json reordered = data;
  // The rows are erased from copies of both results because their position differs by design; the
  // remaining text must then match, order included.
  reordered.erase("mwComputedSegmentRows");
  Json without = fresh.data();
  without.erase("mwComputedSegmentRows");
  EXPECT_EQ(reordered.dump(), without.dump());
}

}  // namespace
}  // namespace kalvoro::architecture
