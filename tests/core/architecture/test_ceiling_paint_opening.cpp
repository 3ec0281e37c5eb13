/*
 * Pins the arithmetic of openings, ceilings and paint, first by calling each calculator directly
 * and then by sending items through calculate_architecture_items. The expected numbers are small
 * enough to work out by hand, so a changed rule shows up as one wrong figure. Results feed each
 * other: openings are gathered into a lookup, walls and ceilings into host maps, and a paint reads
 * both to find its area. The later tests cover what happens when that chain breaks, through a
 * missing host, an open boundary or a size beyond the limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/architecture/calculation_road.h"
#include "core/architecture/ceiling_paint_opening.h"

namespace kalvoro::architecture {
namespace {

TEST(CeilingPaintOpening, OpeningAreaAndLookup) {
  // A height given as text is read as a number and a quantity of 0 counts as one: 0.9 x 2.1 = 1.89
  // m2, not zero.
  const ArchitectureItemResult opening =
      _calculate_opening({{"opWidth", 0.9}, {"opHeight", "2.1"}, {"opQty", 0}, {"opType", "Door"}});
  EXPECT_NEAR(opening.area_net, 1.89, 1e-12);
  EXPECT_EQ(opening.primary_qty, opening.area_net);
  EXPECT_EQ(opening.area_gross, opening.area_net);
  EXPECT_EQ(opening.title, "Opening / Door");
  EXPECT_NEAR(_calculate_opening({{"opWidth", 1.0}, {"opHeight", 2.0}, {"opQty", 3}}).area_net, 6.0, 1e-12);

  ArchitectureItemResult flagged = _calculate_opening({{"opWidth", 1}, {"opHeight", 2}, {"opDeductPaint", true},
                                                      {"opHostCategory", "masonry_wall"}, {"opHostMark", "MW-01"}});
  ArchitectureItemResult plain = _calculate_opening({{"opWidth", 1}, {"opHeight", 1}, {"opHostCategory", "masonry_wall"},
                                                    {"opHostMark", "MW-01"}});
  // Both openings sit on the same host, but only the first carries a deduct flag. The sum takes
  // just the openings whose named flag is set, so opDeductPaint gives 2.0 without the plain 1 m2,
  // and opDeductWall, set on neither, gives 0.
  const OpeningLookup lookup = _build_opening_lookup({&flagged, &plain});
  EXPECT_EQ(_sum_opening_area(lookup, "masonry_wall", "MW-01", "opDeductPaint"), 2.0);
  EXPECT_EQ(_sum_opening_area(lookup, "masonry_wall", "MW-01", "opDeductWall"), 0.0);
  // Marks are matched with their case: "mw-01" is a different host from "MW-01".
  EXPECT_EQ(_sum_opening_area(lookup, "masonry_wall", "mw-01", "opDeductPaint"), 0.0);
}

// The base payload for the ceiling tests: 4 x 5 m, 5 % waste, so 20 m2 net and 21 m2 to order.
// Tests copy it and change single keys, so a new value here moves the expected figures in several
// of them.
Json manual_ceiling() {
  return {{"ceilLength", 4.0}, {"ceilWidth", 5.0}, {"ceilQty", 1}, {"ceilWaste", 5},
          {"ceilSystemType", "conventional_hollow_gypsum"}, {"ceilBoardThicknessMm", 9}};
}

TEST(CeilingPaintOpening, ManualCeilingOfTheWorkedExample) {
  const ArchitectureItemResult ceiling = _calculate_ceiling(manual_ceiling());
  const Json& d = ceiling.data();
  EXPECT_EQ(ceiling.title, "Ceiling / Gypsum Board Ceiling");
  EXPECT_NEAR(ceiling.area_gross, 20.0, 1e-12);
  // The area is gross less voids; the 5 % waste is in what is ordered.
  EXPECT_NEAR(ceiling.area_net, 20.0, 1e-12);
  EXPECT_NEAR(ceiling.primary_qty, 20.0, 1e-12);
  EXPECT_EQ(d["ceilComputedNetAreaM2"], 20.0);
  EXPECT_NEAR(d["ceilComputedOrderAreaM2"].get<double>(), 21.0, 1e-12);
  // Sheets come from the ordered area, not the net one, and are rounded up: 21 / 2.88 = 7.29, so
  // 8.
  EXPECT_EQ(d["ceilComputedBoardSheets"], 8);
  EXPECT_TRUE(d["ceilComputedBoardSheets"].is_number_integer());
  EXPECT_NEAR(d["ceilComputedBoardAreaM2"].get<double>(), 2.88, 1e-12);
  // Main runs are spread over the 5 m width and each is as long as the ceiling: 6 x 4 m = 24 m,
  // which is 6 bars of 4 m.
  EXPECT_EQ(d["ceilComputedMainRuns"], 6);
  EXPECT_EQ(d["ceilComputedMainLengthM"], 24.0);
  EXPECT_EQ(d["ceilComputedMainBars"], 6);
  // Secondary runs go the other way, spread over the 4 m length: 4 / 0.406 = 9.85, up to 10 gaps,
  // plus one closing run = 11. Each is 5 m long, so 55 m, and 55 / 4 = 13.75 makes 14 bars.
  EXPECT_EQ(d["ceilComputedSecondaryRuns"], 11);
  EXPECT_EQ(d["ceilComputedSecondaryLengthM"], 55.0);
  EXPECT_EQ(d["ceilComputedSecondaryBars"], 14);
  // 2 x (4 + 5) = 18 m, and 18 / 4 = 4.5 is rounded up to 5 bars.
  EXPECT_EQ(d["ceilComputedPerimeterLengthM"], 18.0);
  EXPECT_EQ(d["ceilComputedPerimeterBars"], 5);
  EXPECT_EQ(d["ceilComputedHangerSets"], 30);
  // The fixings agree with the 21 m2 ordered, waste included: 20 board screws, 12 frame screws, 1
  // m of tape and 0.35 kg of compound for each m2.
  EXPECT_EQ(d["ceilComputedScrewBoardPcs"], 420);
  EXPECT_EQ(d["ceilComputedScrewFramePcs"], 252);
  EXPECT_NEAR(d["ceilComputedJointTapeM"].get<double>(), 21.0, 1e-12);
  EXPECT_NEAR(d["ceilComputedJointCompoundKg"].get<double>(), 7.35, 1e-12);
  EXPECT_EQ(d["ceilSecondarySpacingMm"], 406.0);
  EXPECT_EQ(d["ceilSystemType"], "conventional_hollow_gypsum");
  EXPECT_EQ(d["ceilGeometrySource"], "manual");
  EXPECT_EQ(d["ceilMainProfile"], "Hollow 20x40 x 4 m");
}

TEST(CeilingPaintOpening, CeilingBoardsSpacingsAndFloors) {
  // Without a given spacing, the secondary spacing follows board and system: 406 mm for the 9 mm
  // board above, 600 for 12 mm, 610 for 12 mm on the furring system, whose name is matched
  // whatever its case. A given spacing of 0 is raised to 100 mm rather than replaced by one of
  // these.
  struct SpacingCase {
    Json changes;
    double secondary_mm;
  } spacings[] = {{{{"ceilBoardThicknessMm", 12}}, 600.0},
                  {{{"ceilBoardThicknessMm", 12}, {"ceilSystemType", "Engineered_Furring_System"}}, 610.0},
                  {{{"ceilSecondarySpacingMm", 0}}, 100.0}};
  for (const SpacingCase& c : spacings) {
    Json payload = manual_ceiling();
    payload.update(c.changes);
    EXPECT_EQ(_calculate_ceiling(payload).data()["ceilSecondarySpacingMm"], c.secondary_mm) << c.changes.dump();
  }
  // Zero sizes, spacings and profile length are floored, never divided by.
  Json zeros = manual_ceiling();
  zeros.update({{"ceilBoardLengthM", 0}, {"ceilBoardWidthM", 0}, {"ceilMainSpacingMm", 0}, {"ceilHangerSpacingMm", 0},
                {"ceilProfileLengthM", 0}});
  const Json d = _calculate_ceiling(zeros).data();
  EXPECT_EQ(d["ceilBoardLengthM"], 0.1);
  EXPECT_NEAR(d["ceilComputedBoardAreaM2"].get<double>(), 0.01, 1e-15);
  // A 0.1 x 0.1 m board covers 0.01 m2, so 21 m2 takes 2100 of them.
  EXPECT_EQ(d["ceilComputedBoardSheets"], 2100);
  EXPECT_EQ(d["ceilMainSpacingMm"], 100.0);
  // At the 100 mm floor, 5 m has 50 gaps and so 51 runs.
  EXPECT_EQ(d["ceilComputedMainRuns"], 51);
  EXPECT_EQ(d["ceilProfileLengthM"], 0.1);

  Json short_ceiling = manual_ceiling();
  // However short the run, it hangs from two points, one at each end, so the hanger sets are twice
  // the main runs.
  short_ceiling["ceilLength"] = 0.5;
  const Json s = _calculate_ceiling(short_ceiling).data();
  EXPECT_EQ(s["ceilComputedHangerSets"], s["ceilComputedMainRuns"].get<long long>() * 2);

  Json wasteful = manual_ceiling();
  // Waste moves only the ordered area, 20 x 1.10 = 22; the net area must stay at 20.
  wasteful["ceilWaste"] = 10;
  const ArchitectureItemResult w = _calculate_ceiling(wasteful);
  EXPECT_EQ(w.data()["ceilComputedNetAreaM2"], 20.0);
  EXPECT_NEAR(w.area_net, 20.0, 1e-12);
  EXPECT_NEAR(w.data()["ceilComputedOrderAreaM2"].get<double>(), 22.0, 1e-12);
}

TEST(CeilingPaintOpening, SketchedCeilingsFollowTheirBoundary) {
  const Json rows = Json::array({{{"direction", "right"}, {"length_m", 4}}, {{"direction", "up"}, {"length_m", 5}},
                                 {{"direction", "left"}, {"length_m", 4}}, {{"direction", "down"}, {"length_m", 5}}});
  // The given length of 1 m contradicts the drawn 4 x 5 m on purpose: a closed boundary wins.
  // Areas and perimeter are multiplied by the quantity of 2: gross 2 x 20, voids 2 x (1 x 2), net
  // 40 - 4 = 36, perimeter 2 x 18. The run count is not; it stays that of one ceiling.
  Json payload{{"ceilSketchSegments", rows}, {"ceilSketchVoids", Json::array({{{"width_m", 1}, {"length_m", 2}}})},
               {"ceilQty", 2}, {"ceilLength", 1.0}};
  const ArchitectureItemResult sketched = _calculate_ceiling(payload);
  EXPECT_EQ(sketched.data()["ceilGeometrySource"], "interactive_sketch");
  EXPECT_EQ(sketched.data()["ceilComputedGrossAreaM2"], 40.0);
  EXPECT_EQ(sketched.data()["ceilComputedVoidAreaM2"], 4.0);
  EXPECT_EQ(sketched.data()["ceilComputedNetAreaM2"], 36.0);
  EXPECT_EQ(sketched.data()["ceilComputedPerimeterM"], 36.0);
  EXPECT_EQ(sketched.data()["ceilComputedMainRuns"], 6);  // the bounding width 5, larger than the given 0

  // An open boundary: no areas and no boards, while the frames follow the given size.
  Json open = payload;
  // Dropping the last side leaves the outline unclosed, so it encloses nothing. The width is now
  // given because the frames fall back to the typed 1 x 5 m.
  open["ceilSketchSegments"].erase(3);
  open["ceilWidth"] = 5.0;
  const ArchitectureItemResult o = _calculate_ceiling(open);
  EXPECT_EQ(o.area_gross, 0.0);
  EXPECT_EQ(o.data()["ceilComputedBoardSheets"], 0);
  EXPECT_EQ(o.data()["ceilComputedMainRuns"], 6);
  // 1 / 0.406 = 2.46, up to 3 gaps, plus one run = 4.
  EXPECT_EQ(o.data()["ceilComputedSecondaryRuns"], 4);  // length 1 at 406 mm
}

TEST(CeilingPaintOpening, PaintTakesItsAreaFromItsHostOrSaysWhyNot) {
  ArchitectureItemResult wall = architecture_result_header("masonry_wall", {{"mwMark", "MW-01"}});
  wall.area_net = 10.0;
  ArchitectureItemResult ceiling = _calculate_ceiling(manual_ceiling());
  ArchitectureItemResult opening = _calculate_opening({{"opWidth", 1}, {"opHeight", 2}, {"opDeductPaint", true},
                                                      {"opHostCategory", "masonry_wall"}, {"opHostMark", "MW-01"}});
  const OpeningLookup openings = _build_opening_lookup({&opening});
  // Hosts are found by category first, then by category and mark together. The maps point at the
  // local results, which must outlive each calculation that uses them.
  const HostMaps hosts{{"masonry_wall", {{{"masonry_wall", "MW-01"}, &wall}}},
                       {"ceiling", {{{"ceiling", "CL"}, &ceiling}}}};

  // The source is trimmed and lowercased before the lookup. The wall's 10 m2 less the 2 m2 flagged
  // opening is 8; two coats and 10 % waste make 17.6, and at 10 m2 per liter that is 1.76 liters.
  const ArchitectureItemResult on_wall =
      _calculate_paint({{"paintHostSource", " Masonry_Wall "}, {"paintHostMark", "MW-01"}, {"paintType", "Interior Emulsion"},
                        {"paintCoats", 2}, {"paintWaste", 10}, {"paintCoverage", 10}},
                       hosts, openings);
  EXPECT_EQ(on_wall.title, "Paint / Interior Emulsion");
  EXPECT_EQ(on_wall.unit, "liter");
  EXPECT_NEAR(on_wall.area_gross, 8.0, 1e-12);
  EXPECT_NEAR(on_wall.area_net, 17.6, 1e-12);
  EXPECT_NEAR(on_wall.primary_qty, 1.76, 1e-12);
  EXPECT_TRUE(on_wall.notes.empty());

  const ArchitectureItemResult on_ceiling =
      _calculate_paint({{"paintHostSource", "ceiling"}, {"paintHostMark", "CL"}, {"paintCoverage", 0}}, hosts, openings);
  EXPECT_NEAR(on_ceiling.area_gross, 21.0, 1e-12);  // the ordered area, no openings deducted
  EXPECT_NEAR(on_ceiling.primary_qty, 210.0, 1e-9);  // coverage 0 is used as 0.1

  // No host is named, so there is no broken link to note. The quantity multiplies the manual area,
  // 12 x 2 = 24, while the note keeps the area of one. Coverage left out counts as 10, giving 2.4.
  const ArchitectureItemResult manual = _calculate_paint({{"paintManualArea", 12}, {"paintQty", 2}}, hosts, openings);
  EXPECT_NEAR(manual.area_gross, 24.0, 1e-12);
  EXPECT_NEAR(manual.primary_qty, 2.4, 1e-12);
  EXPECT_EQ(manual.notes, std::vector<std::string>{"Manual area: 12.0 m2"});
}

// A named host that is not in the project falls back to the manual area, and the note
// that the link is broken stays, with or without one.
TEST(CeilingPaintOpening, PaintWhoseHostIsNotFoundTakesItsManualArea) {
  ArchitectureItemResult wall = architecture_result_header("masonry_wall", {{"mwMark", "MW-01"}});
  wall.area_net = 10.0;
  const HostMaps hosts{{"masonry_wall", {{{"masonry_wall", "MW-01"}, &wall}}}};
  struct Case {
    const char* name;
    Json payload;
    // The area before paintQty, which the loop sets to 2 for every case.
    double base_area_m2;
    std::vector<std::string> notes;
  };
  // A payload without a source looks under wall_finish, as the notes show. A manual area of zero
  // or less counts as none: it adds no area and no note. When both notes appear, the broken link
  // comes first.
  const Case cases[] = {
      {"host found, manual area ignored",
       {{"paintHostSource", "masonry_wall"}, {"paintHostMark", "MW-01"}, {"paintManualArea", 12}},
       10.0,
       {}},
      {"wall not found, manual area",
       {{"paintHostSource", "masonry_wall"}, {"paintHostMark", "MW-07"}, {"paintManualArea", 12}},
       12.0,
       {"Host tidak ditemukan: masonry_wall [MW-07]", "Manual area: 12.0 m2"}},
      {"wall finish source, manual area",
       {{"paintHostMark", "WF-01"}, {"paintManualArea", 12}},
       12.0,
       {"Host tidak ditemukan: wall_finish [WF-01]", "Manual area: 12.0 m2"}},
      {"not found, no manual area",
       {{"paintHostSource", "ceiling"}, {"paintHostMark", "CL-09"}, {"paintManualArea", 0}},
       0.0,
       {"Host tidak ditemukan: ceiling [CL-09]"}},
      {"not found, negative manual area",
       {{"paintHostMark", "WF-01"}, {"paintManualArea", -3}},
       0.0,
       {"Host tidak ditemukan: wall_finish [WF-01]"}},
  };
  for (const Case& c : cases) {
    Json payload = c.payload;
    payload["paintQty"] = 2;
    payload["paintCoats"] = 2;
    payload["paintWaste"] = 10;
    payload["paintCoverage"] = 10;
    // The empty opening lookup deducts nothing, so the found wall keeps its full 10 m2.
    const ArchitectureItemResult paint = _calculate_paint(payload, hosts, {});
    EXPECT_NEAR(paint.area_gross, 2 * c.base_area_m2, 1e-12) << c.name;
    EXPECT_NEAR(paint.area_net, 2 * c.base_area_m2 * 2 * 1.1, 1e-12) << c.name;
    // For a 12 m2 base: 24 m2 over the quantity, 52.8 m2 with two coats and waste, 5.28 liters.
    EXPECT_NEAR(paint.primary_qty, 2 * c.base_area_m2 * 2 * 1.1 / 10, 1e-12) << c.name;
    EXPECT_EQ(paint.notes, c.notes) << c.name;
  }
}

TEST(CeilingPaintOpening, TheRoadComputesOpeningsCeilingsAndPaint) {
  // The paint stands before the ceiling it reads, so hosts must be computed before paints whatever
  // the item order, while the results still come back in the order of the items.
  const Json items = Json::array({
      {{"id", 1}, {"element_type", "paint"}, {"data", {{"paintHostSource", "ceiling"}, {"paintHostMark", "CL-01"}}}},
      {{"id", 2}, {"element_type", "ceiling"}, {"data", {{"ceilMark", "CL-01"}, {"ceilLength", 2}, {"ceilWidth", 5}}}},
      {{"id", 3}, {"element_type", "opening"}, {"data", {{"opWidth", 1}, {"opHeight", 2}}}},
  });
  const ArchitectureCalculation calculation = calculate_architecture_items(items);
  ASSERT_EQ(calculation.results.size(), 3u);
  // Neither item names a waste, coats or coverage: the ceiling orders its plain 10 m2, and one
  // coat at 10 m2 per liter takes 1 liter.
  EXPECT_NEAR(calculation.results[0].primary_qty, 1.0, 1e-12);
  EXPECT_NEAR(calculation.results[1].area_net, 10.0, 1e-12);
  EXPECT_NEAR(calculation.results[2].area_net, 2.0, 1e-12);
}

TEST(CeilingPaintOpening, SizesNoBuildingHasAndCountsPastExactnessAreRefusedWithTheirItem) {
  const Json items = Json::array({
      {{"id", 1}, {"element_type", "opening"}, {"data", {{"opWidth", 1e300}, {"opHeight", 1e300}}}},
      {{"id", 2}, {"element_type", "ceiling"}, {"data", {{"ceilMark", "CL-01"}, {"ceilLength", 1e20}, {"ceilWidth", 5}}}},
      // Within the bound, but a thousand of them give more bars than a count holds exactly.
      {{"id", 3},
       {"element_type", "ceiling"},
       {"data", {{"ceilMark", "CL-02"}, {"ceilLength", 1e6}, {"ceilWidth", 1e6}, {"ceilQty", 1000000},
                 {"ceilProfileLengthM", 0.1}}}},
      {{"id", 4}, {"element_type", "opening"}, {"data", {{"opWidth", 1}, {"opHeight", 2}}}},
  });
  const ArchitectureCalculation calculation = calculate_architecture_items(items);
  // A refused item gives an issue and no result, and the items after it are still computed, so the
  // only result is that of item 4.
  ASSERT_EQ(calculation.results.size(), 1u);
  EXPECT_NEAR(calculation.results[0].area_net, 2.0, 1e-12);
  ASSERT_EQ(calculation.issues.size(), 3u);
  // Both sides are too large, but only the width is reported: the first size that fails ends the
  // item.
  EXPECT_EQ(calculation.issues[0], "opening [ID 1]: Lebar bukaan terlalu besar: 1e+300 m (paling besar 1000000 m).");
  EXPECT_EQ(calculation.issues[1], "ceiling [ID 2]: Panjang plafon terlalu besar: 1e+20 m (paling besar 1000000 m).");
  // Sizes of exactly 1000000 m pass the size check, so this ceiling gets as far as its counts.
  // Only the start of the message is compared, leaving the reported number open.
  EXPECT_EQ(calculation.issues[2].rfind("ceiling [ID 3]: Jumlah terlalu besar untuk dihitung: ", 0), 0u)
      << calculation.issues[2];
}

}  // namespace
}  // namespace kalvoro::architecture
