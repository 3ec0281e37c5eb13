/*
 * These tests check the per-segment rows of a masonry wall, from net areas and materials to
 * members and finishes. Small fixed sketches pin single rules, such as how a negative net is
 * spread over the other segments, with amounts that can be worked by hand. Two further tests
 * compare independent routes to the same result: finish totals taken from row figures against
 * those read back from JSON, and row sums against the wall calculation itself. Sketches are
 * normalized before rows are built, because the row inputs refer to normalized segments by
 * pointer.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/architecture/ceiling_paint_opening.h"
#include "core/architecture/finish_metrics.h"
#include "core/architecture/masonry_segment_rows.h"
#include "core/architecture/masonry_wall.h"
#include "core/architecture/sketch_summaries.h"
#include "core/geometry/segment_rows.h"

namespace kalvoro::architecture {
namespace {

constexpr double kTolerance = 1e-9;

// Height is always given here, since gross area, and with it the sharing between segments, depends
// on it.
Json line(double x0, double y0, double x1, double y1, double height, const char* mark = "MW") {
  return {{"start_x", x0}, {"start_y", y0}, {"end_x", x1}, {"end_y", y1}, {"base_mark", mark}, {"height_m", height}};
}

Json rows_of(const Json& payload, const MasonrySegmentRowInputs& given) {
  const Json segments = _normalize_sketch_segments(payload, 3.0);
  // The caller's inputs are copied because the segments pointer is aimed at a local. It is valid
  // only while this function runs, which is enough as the rows are returned by value.
  MasonrySegmentRowInputs inputs = given;
  inputs.segments = &segments;
  return _build_masonry_segment_rows(payload, inputs);
}

// Factors of 1 keep layers and waste out of the sums, so expected amounts follow from net area
// alone: divided by 0.12 for blocks and by 10 for bags, times 8 for mortar and times 0.1 for
// volume.
MasonrySegmentRowInputs plain_inputs() {
  return {.mark = "MW", .floor = "Lantai 1", .wall_height_m = 3.0, .wall_qty = 1, .module_area_m2 = 0.12,
          .layer_factor = 1.0, .waste_factor = 1.0, .coverage_per_bag = 10.0, .thickness_m = 0.1,
          .mortar_coefficient = 8.0, .resolved_type_name = "AAC 100"};
}

TEST(MasonrySegmentRows, NegativeNetsGoToZeroAndThePositiveOnesShrink) {
  // Segment 0: 12 m2 less a 2 m2 opening; segment 1: 2 m2 less a 4 m2 opening.
  const Json payload{{"mwSketchSegments", Json::array({line(0, 0, 4, 0, 3.0), line(4, 0, 5, 0, 2.0)})},
                     {"mwSketchOpenings", Json::array({{{"segment_index", 0}, {"width_m", 1}, {"height_m", 2}},
                                                       {{"segment_index", 1}, {"width_m", 2}, {"height_m", 2}}})}};
  // The nets are 12 - 2 = 10 and 2 - 4 = -2, together 8. Segment 1 goes to zero and segment 0 is
  // scaled from 10 to 8, which keeps the total of the rows equal to that of the wall.
  const Json rows = rows_of(payload, plain_inputs());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NEAR(rows[0]["net_area_m2"].get<double>(), 8.0, kTolerance);
  EXPECT_NEAR(rows[1]["net_area_m2"].get<double>(), 0.0, kTolerance);
  // Materials follow the reduced net, not the 10 m2 before it: 8 / 0.12 is about 66.67 blocks, and
  // 8 / 10 is 0.8 bags.
  EXPECT_NEAR(rows[0]["block_count"].get<double>(), 8.0 / 0.12, kTolerance);
  EXPECT_NEAR(rows[0]["adhesive_bags"].get<double>(), 0.8, kTolerance);
  EXPECT_NEAR(rows[0]["mortar_need"].get<double>(), 64.0, kTolerance);
  EXPECT_NEAR(rows[0]["volume_m3"].get<double>(), 0.8, kTolerance);
  EXPECT_EQ(rows[1]["height_label"], "2.00");
  // The number in the mark starts at one, so index 1 becomes MW-2.
  EXPECT_EQ(rows[1]["segment_mark"], "MW-2");
  EXPECT_EQ(rows[1]["floor"], "Lantai 1");

  Json worse = payload;
  // The second opening is now 20 x 2 = 40 m2 and the total is 10 - 38 = -28. With nothing left to
  // share, both rows must be zero rather than negative.
  worse["mwSketchOpenings"][1]["width_m"] = 20;
  for (const Json& row : rows_of(worse, plain_inputs())) EXPECT_EQ(row["net_area_m2"], 0.0);
}

TEST(MasonrySegmentRows, LinkedOpeningsAreSharedByGrossArea) {
  const Json payload{{"mwSketchSegments", Json::array({line(0, 0, 2, 0, 3.0), line(2, 0, 6, 0, 3.0)})}};
  MasonrySegmentRowInputs inputs = plain_inputs();
  // The gross areas are 6 and 12 m2, so 3 m2 splits as 1 and 2. No openings are drawn, which
  // leaves the linked share as the whole opening area of the row.
  inputs.linked_opening_area_m2 = 3.0;
  const Json rows = rows_of(payload, inputs);
  EXPECT_NEAR(rows[0]["linked_opening_area_m2"].get<double>(), 1.0, kTolerance);
  EXPECT_NEAR(rows[1]["linked_opening_area_m2"].get<double>(), 2.0, kTolerance);
  EXPECT_NEAR(rows[1]["opening_area_m2"].get<double>(), 2.0, kTolerance);
  // A mark that no segment carries gives no rows, even with the other inputs left at their
  // defaults.
  EXPECT_TRUE(rows_of(payload, {.mark = "B"}).empty());
}

TEST(MasonrySegmentRows, MembersAndFinishesPerSegment) {
  // The column row names just its segment, so its size and count come from defaults. Acian is
  // switched off for the wall and on for segment 1 by its assignment.
  const Json payload{{"mwSketchSegments", Json::array({line(0, 0, 4, 0, 3.0), line(4, 0, 8, 0, 3.0)})},
                     {"mwSketchPracticalColumns", Json::array({{{"segment_index", 1}}})},
                     {"mwAcianEnabled", false},
                     {"mwSketchFinishAssignments", Json::array({{{"segment_index", 1}, {"acian_enabled", true}}})}};
  const Json rows = rows_of(payload, plain_inputs());
  EXPECT_EQ(rows[0]["practical_column_count"], 0);
  EXPECT_EQ(rows[0]["practical_column_volume_m3"], 0.0);
  // A segment without practical columns still carries their concrete and bar details, so a reader
  // finds the same keys in either row.
  EXPECT_EQ(rows[0]["practical_column_concrete"], "K225");
  EXPECT_EQ(rows[0]["practical_main_bar_count"], 4);
  EXPECT_EQ(rows[0]["practical_main_dia_mm"], 8.0);
  EXPECT_EQ(rows[0]["practical_stirrup_dia_mm"], 6.0);
  EXPECT_EQ(rows[0]["practical_stirrup_spacing_mm"], 200.0);
  EXPECT_EQ(rows[0]["main_column_label"], "-");
  EXPECT_EQ(rows[1]["practical_column_count"], 1);
  // One column over a height of 3 m takes 0.3 m2, a band 0.1 m wide.
  EXPECT_NEAR(rows[1]["practical_column_deduct_area_m2"].get<double>(), 0.3, kTolerance);
  // Only the segment with its own assignment gets acian.
  EXPECT_EQ(rows[0]["acian_area_m2"], 0.0);
  // The segment is 4 x 3 = 12 m2 and both sides are covered.
  EXPECT_NEAR(rows[1]["acian_area_m2"].get<double>(), 24.0, kTolerance);
  EXPECT_EQ(rows[0]["plaster_product_label"], "Custom / Manual");
  // The number of keys is fixed on purpose here: adding or dropping a row key has to be matched by
  // a change to this figure.
  EXPECT_EQ(rows[0].size(), 73u);
  // The first key would not lead in alphabetical order, so this holds only while the JSON type
  // keeps the order of insertion.
  EXPECT_EQ(rows[0].begin().key(), "segment_index");
}

// The wall sums its target segments' finishes from their figures; they must come to what
// the rows' keys give back, labels and coverage included.
TEST(MasonrySegmentRows, FinishTotalsOfTheFiguresAreThoseOfTheRows) {
  // Lengths and heights differ, giving gross areas of 12, 10 and 9 m2, so a mix-up of segments
  // would show in the totals.
  const Json sketch = Json::array({line(0, 0, 4, 0, 3.0), line(4, 0, 8, 0, 2.5), line(8, 0, 8, 3, 3.0)});
  // The cases run from no finish settings, through wall-wide settings, to assignments on a single
  // segment with and without wall-wide plaster. Mixed cases matter because the segments then carry
  // different labels to merge.
  const Json cases[] = {
      {{"mwSketchSegments", sketch}},
      {{"mwSketchSegments", sketch}, {"mwPlasterEnabled", true}, {"mwAcianEnabled", true},
       {"mwWallFinishEnabled", true}, {"mwWallFinishMaterial", "Keramik"}, {"mwWallFinishSizeLabel", "30x30"}},
      {{"mwSketchSegments", sketch}, {"mwPlasterEnabled", true}, {"mwPlasterMode", "instant_plaster"},
       {"mwSketchFinishAssignments",
        Json::array({{{"segment_index", 2}, {"wall_finish_enabled", true}, {"wall_finish_material", "Granit"}}})}},
      {{"mwSketchSegments", sketch}, {"mwSketchFinishAssignments", Json::array({{{"segment_index", 0}, {"acian_enabled", true}}})}},
  };
  // The marked label makes it visible when a route uses the fallback, and both routes must then
  // use it alike.
  FinishMetrics fallback;
  fallback.plaster_product_label = "fallback";
  for (const Json& payload : cases) {
    const Json segments = _normalize_sketch_segments(payload, 3.0);
    MasonrySegmentRowInputs inputs = plain_inputs();
    inputs.segments = &segments;
    // The figures are computed once and the JSON is made from them, so any difference found below
    // lies in the summing.
    const std::vector<MasonrySegmentRow> figures = _masonry_segment_row_figures(payload, inputs);
    const Json rows = masonry_segment_rows_json(figures, inputs);
    ASSERT_EQ(rows.size(), figures.size());
    // Every run of targets: the whole wall, one segment, the later two.
    for (const auto& [first, count] : {std::pair<std::size_t, std::size_t>{0, 3}, {1, 1}, {1, 2}, {0, 0}}) {
      std::vector<const FinishMetrics*> finishes;
      Json target_rows = Json::array();
      for (std::size_t i = first; i < first + count; ++i) {
        // These point into the figures vector, which must not grow or move until the totals have
        // been taken.
        finishes.push_back(&figures[i].finish);
        target_rows.push_back(rows[i]);
      }
      // Comparing dumps demands equal numbers, labels and key order, with no tolerance. The JSON
      // route must therefore read back the same values and add them in the same order.
      EXPECT_EQ(finish_metrics_json(_aggregate_masonry_finish_metrics(finishes, fallback)).dump(),
                finish_metrics_json(_aggregate_masonry_finish_metrics_from_segment_rows(target_rows, fallback)).dump())
          << payload.dump() << " from " << first << " count " << count;
    }
  }
}

// Seeded random sketches of two marks with every kind of marker: the rows of a wall add up
// to the wall's net, blocks, adhesive and mortar.
TEST(MasonrySegmentRows, RandomWallsAddUpToTheWall) {
  // The fixed seed repeats the same sketches with a given standard library, and the trial number
  // printed on failure finds the one at fault. Adding or removing a draw changes the sketches that
  // follow it.
  std::mt19937 random(4242);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 60; ++trial) {
    Json segments = Json::array();
    Json openings = Json::array();
    Json columns = Json::array();
    Json beams = Json::array();
    Json main_columns = Json::array();
    double x = 0, y = 0;
    // The draw stays below 1, so a sketch has 2 to 13 segments.
    const int count = 2 + static_cast<int>(unit(random) * 12);
    for (int i = 0; i < count; ++i) {
      const double angle = unit(random) * 6.283185307179586;
      const double length = 0.5 + unit(random) * 6;
      Json row = line(x, y, x + length * std::cos(angle), y + length * std::sin(angle), 2.5 + unit(random),
                      unit(random) < 0.7 ? "MW-01" : "MW-02");
      // About one segment in five becomes an arc, its bulge up to half the chord to either side,
      // so rows and wall must agree on arc lengths too.
      if (unit(random) < 0.2) {
        row["geometry_type"] = "arc";
        row["arc_bulge_m"] = (unit(random) - 0.5) * length;
      }
      // The point moves to the end of this segment before markers are added. The next segment
      // starts there, and a node column drawn below sits on the joint between them.
      x = row["end_x"].get<double>();
      y = row["end_y"].get<double>();
      segments.push_back(row);
      // An opening reaches nearly 6.3 m2 while the smallest straight segment has about 1.25 m2, so
      // negative nets that must be shared out do occur.
      if (unit(random) < 0.6) openings.push_back({{"segment_index", i}, {"width_m", unit(random) * 3}, {"height_m", 2.1}});
      if (unit(random) < 0.5) columns.push_back({{"segment_index", i}, {"count", 1 + static_cast<int>(unit(random) * 3)}});
      if (unit(random) < 0.3) beams.push_back({{"segment_index", i}});
      if (unit(random) < 0.4) {
        main_columns.push_back({{"host_mode", "node"}, {"node_key", geometry::segment::_node_key(x, y)},
                                {"rotation_deg", unit(random) * 180}});
      }
      // Halfway along, a column is clear of both nodes and acts on its host alone; together with
      // the node columns this covers both kinds of host.
      if (unit(random) < 0.2) main_columns.push_back({{"host_mode", "segment"}, {"segment_index", i}, {"position_ratio", 0.5}});
    }
    // The opening belongs to MW-01 and asks to be deducted, so it reaches the rows as a linked
    // area. The lookup is built from the address of its result, and the vector stays alive until
    // the wall has been calculated.
    std::vector<ArchitectureItemResult> linked{_calculate_opening(
        {{"opWidth", unit(random) * 4}, {"opHeight", 2}, {"opHostCategory", "masonry_wall"}, {"opHostMark", "MW-01"},
         {"opDeductWall", true}})};
    const OpeningLookup lookup = _build_opening_lookup({&linked[0]});
    // The wall takes the MW-01 segments, and those of MW-02 are there to be left out. The quantity
    // cycles through 1, 2 and 3 and waste is 5, so the rows have to apply both the way the wall
    // does.
    const Json payload{{"mwMark", "MW-01"}, {"mwGeometrySource", "interactive_sketch"}, {"mwHeight", 3.0},
                       {"mwThickness", 0.1}, {"mwWaste", 5}, {"mwQty", 1 + trial % 3}, {"mwTypeName", "AAC 100"},
                       {"mwSketchSegments", segments}, {"mwSketchOpenings", openings},
                       {"mwSketchPracticalColumns", columns}, {"mwSketchPracticalBeams", beams},
                       {"mwSketchMainColumns", main_columns}};
    const ArchitectureItemResult wall = _calculate_masonry_wall(payload, lookup);
    double net = 0, blocks = 0, adhesive = 0, mortar = 0, gross = 0;
    for (const Json& row : wall.data()["mwComputedSegmentRows"]) {
      net += row["net_area_m2"].get<double>();
      blocks += row["block_count"].get<double>();
      adhesive += row["adhesive_bags"].get<double>();
      mortar += row["mortar_need"].get<double>();
      gross += row["gross_area_m2"].get<double>();
    }
    // When every segment drew MW-02 the wall has no rows, and there is nothing to add up.
    if (wall.data()["mwComputedSegmentRows"].empty()) continue;
    // The tolerance grows with the wall but not below that of 1 m2: a gross of 50 m2 allows 5e-8
    // on areas. Blocks and mortar are given ten times that.
    const double scale = std::max(1.0, wall.area_gross);
    EXPECT_NEAR(gross, wall.area_gross, 1e-9 * scale) << trial;
    EXPECT_NEAR(net, wall.area_net, 1e-9 * scale) << trial;
    EXPECT_NEAR(blocks, wall.data()["mwComputedBlockCount"].get<double>(), 1e-8 * scale) << trial;
    EXPECT_NEAR(adhesive, wall.data()["mwComputedAdhesiveBags"].get<double>(), 1e-9 * scale) << trial;
    EXPECT_NEAR(mortar, wall.data()["mwComputedMortarNeed"].get<double>(), 1e-8 * scale) << trial;
  }
}

}  // namespace
}  // namespace kalvoro::architecture
