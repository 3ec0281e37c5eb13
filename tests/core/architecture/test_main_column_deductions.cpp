/*
 * These tests check how main columns are taken out of a sketched wall, first as band widths per
 * segment and then as counts, areas and labels. The sketch helpers build raw segments, normalize
 * them and pass them on with column rows to the contribution function, whose bands the metrics
 * function multiplies by segment height. Column sizes come from the row, then the payload, then
 * 300x600 mm. The junction tests repeat at several sketch scales, so that finding the shared node
 * does not depend on how large the drawing is.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/architecture/main_column_deductions.h"
#include "core/architecture/sketch_summaries.h"
#include "core/common/errors.h"

namespace kalvoro::architecture {
namespace {

// Only the sketch lengths are multiplied by these; column sizes and wall heights stay put, so the
// expected bands are the same at 2 mm, 2 m and 2 km segments.
constexpr double kScales[] = {1e-3, 1.0, 1e3};
constexpr double kTolerance = 1e-12;

// No height is set here, so normalizing gives such a segment the default height passed to it.
Json line(double x0, double y0, double x1, double y1, const char* mark = "MW") {
  return {{"start_x", x0}, {"start_y", y0}, {"end_x", x1}, {"end_y", y1}, {"base_mark", mark}};
}

// A T-junction at (2, 0): two collinear segments along x and a third going up.
Json t_junction(double s) {
  // Segment indexes follow this array: 0 and 1 run along x with mark MW, and 2 rises from the
  // shared node with mark B.
  const Json payload{{"mwSketchSegments", Json::array({line(0, 0, 2 * s, 0), line(2 * s, 0, 4 * s, 0),
                                                        line(2 * s, 0, 2 * s, 3 * s, "B")})}};
  return _normalize_sketch_segments(payload, 3.0);
}

// A 300x600 column on the junction, unrotated: it shows 0.3 m to the x segments and 0.6 m to the
// rising one. Keys in extra replace the defaults, which is how a test moves the column to another
// node.
Json node_column(double s, Json extra = Json::object()) {
  Json row{{"host_mode", "node"}, {"node_key", _node_key(2 * s, 0)}, {"width_mm", 300}, {"depth_mm", 600},
           {"rotation_deg", 0}};
  row.update(extra);
  return row;
}

using Contributions = std::vector<MainColumnContribution>;

TEST(MainColumnDeductions, NodeColumnsTakeHalfTheirProjectedWidthFromEverySegmentThere) {
  for (double s : kScales) {
    const Json segments = t_junction(s);
    const Contributions got = _main_column_contributions_for_row(node_column(s), Json::object(), segments);
    ASSERT_EQ(got.size(), 3u) << s;
    // Half of 0.3 m goes to both x segments, and half of the 0.6 m depth to the rising one, since
    // that segment meets the other face of the column.
    EXPECT_EQ(got[0].segment_index, 0);
    EXPECT_NEAR(got[0].band_width_m, 0.15, kTolerance);
    EXPECT_NEAR(got[1].band_width_m, 0.15, kTolerance);
    EXPECT_EQ(got[2].segment_index, 2);
    EXPECT_NEAR(got[2].band_width_m, 0.3, kTolerance);

    // A node no segment ends at gives nothing and is not counted.
    const Json stray = node_column(s, {{"node_key", _node_key(9 * s, 9 * s)}});
    EXPECT_TRUE(_main_column_contributions_for_row(stray, Json::object(), segments).empty());
    const MainColumnMetrics none = _main_column_metrics_for_rows(Json::array({stray}), Json::object(), 3.0, 1, segments);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.deduct_area_m2, 0.0);
    EXPECT_EQ(none.label, "-");
  }
}

TEST(MainColumnDeductions, SegmentColumnsNearAnEndActOnItsNode) {
  for (double s : kScales) {
    const Json segments = t_junction(s);
    // The ratio is 0.0005 of the segment, which is 1 m from the start at the largest scale, while
    // the middle at scale 1 is also 1 m from an end and must not snap. The nearness test therefore
    // has to go by ratio and not by metres.
    const Json near_start{{"host_mode", "segment"}, {"segment_index", 1}, {"position_ratio", 0.0005}};
    const Contributions at_node = _main_column_contributions_for_row(near_start, Json::object(), segments);
    ASSERT_EQ(at_node.size(), 3u) << s;  // halves to all three segments at (2, 0)
    EXPECT_NEAR(at_node[0].band_width_m, 0.15, kTolerance);
    EXPECT_NEAR(at_node[1].band_width_m, 0.15, kTolerance);

    // Away from both ends the host alone loses the whole 0.3 m and the neighbours lose nothing.
    const Json middle{{"host_mode", "segment"}, {"segment_index", 1}, {"position_ratio", 0.5}};
    EXPECT_EQ(_main_column_contributions_for_row(middle, Json::object(), segments), (Contributions{{1, 0.3}}));
    // The sketch has segments 0 to 2, so index 7 finds no host and yields an empty list instead of
    // an error.
    const Json no_host{{"host_mode", "segment"}, {"segment_index", 7}};
    EXPECT_TRUE(_main_column_contributions_for_row(no_host, Json::object(), segments).empty());
    // A node column without a node key deducts its whole width from its host.
    const Json keyless{{"host_mode", "node"}, {"segment_index", 2}};
    EXPECT_EQ(_main_column_contributions_for_row(keyless, Json::object(), segments), (Contributions{{2, 0.6}}));
  }
}

// Rows here hold just the keys under test; the loop adds the host, segment 0, which runs along x.
struct RotationCase {
  Json row;
  double width_on_x;  // m across the segment at 0 degrees
  std::string label;
};

TEST(MainColumnDeductions, RotationsAxesSizesAndLabels) {
  const Json segments = t_junction(1.0);
  const double rad30 = M_PI / 6;
  // The band is width x |cos| + depth x |sin|, so 30 degrees gives 0.2598 + 0.3 = 0.5598 m. A
  // blank rotation_deg gives way to rotationDeg, and without a rotation the axis decides, with Y
  // turning the 600 mm side to the segment and blank meaning X. An angle of -190 becomes 170, 10
  // degrees off the axis. The label cuts 250.9 to 250 while the band keeps 0.2509, text that is no
  // number falls back to 600, and a negative width counts as 0.
  const RotationCase cases[] = {
      {{{"rotation_deg", ""}, {"rotationDeg", 30}}, 0.3 * std::cos(rad30) + 0.6 * std::sin(rad30), "300x600 @30°"},
      {{{"axis", " Y "}}, 0.6, "300x600 Y"},
      {{{"axis", ""}}, 0.3, "300x600 X"},
      {{{"rotation_deg", 45}, {"width_mm", 300}, {"depth_mm", 300}}, 0.3 * std::sqrt(2.0), "300x300 @45°"},
      {{{"rotation_deg", -190}}, 0.3 * std::cos(M_PI / 18) + 0.6 * std::sin(M_PI / 18), "300x600 @170°"},
      {{{"width_mm", 250.9}, {"depth_mm", "abc"}}, 0.2509, "250x600 X"},
      {{{"width_mm", -100}}, 0.0, "0x600 X"},
  };
  const Json data = Json::object();
  for (const RotationCase& c : cases) {
    Json row = c.row;
    row["host_mode"] = "segment";
    row["segment_index"] = 0;
    // The same row goes through both functions, so the band and the label are held to one reading
    // of its size and rotation.
    const Contributions got = _main_column_contributions_for_row(row, data, segments);
    ASSERT_EQ(got.size(), 1u) << row.dump();
    EXPECT_NEAR(got[0].band_width_m, c.width_on_x, 1e-12) << row.dump();
    EXPECT_EQ(_main_column_metrics_for_rows(Json::array({row}), data, 3.0, 1, segments).label, c.label) << row.dump();
  }
  // The payload gives the size of rows without one.
  const Json sized{{"mwMainColumnWidthMm", 400}, {"mwMainColumnDepthMm", "500"}};
  // Without a host_mode the row is taken as sitting on its segment. The depth arrives as text and
  // is still read as 500.
  const Json bare{{"segment_index", 0}};
  EXPECT_NEAR(_main_column_contributions_for_row(bare, sized, segments)[0].band_width_m, 0.4, 1e-12);
  EXPECT_EQ(_main_column_metrics_for_rows(Json::array({bare}), sized, 3.0, 1, segments).label, "400x500 X");

  // Angles end up above -180 and up to 180 inclusive, so -180 and 540 both come out as 180, while
  // 190 wraps to -170.
  const std::pair<double, double> angles[] = {{180, 180}, {-180, 180}, {540, 180}, {-190, 170}, {190, -170}};
  for (const auto& [angle, expected] : angles) EXPECT_DOUBLE_EQ(_normalize_rotation_deg(angle), expected) << angle;
}

TEST(MainColumnDeductions, MetricsCountRowsWithBandsOverTheirSegmentHeights) {
  for (double s : kScales) {
    Json payload{{"mwSketchSegments", Json::array({line(0, 0, 2 * s, 0), line(2 * s, 0, 4 * s, 0),
                                                   line(2 * s, 0, 2 * s, 3 * s, "B")})}};
    // The height must be set before normalizing; segment 1 then keeps 2 m while the others take
    // the default 3 m.
    payload["mwSketchSegments"][1]["height_m"] = 2.0;
    const Json segments = _normalize_sketch_segments(payload, 3.0);
    // A count of 0 still stands for one column, which makes three columns here and 6 after the
    // quantity of 2. In the second row the rotation of 45 wins over the axis.
    const Json rows = Json::array({node_column(s, {{"count", 0}}),
                                   {{"host_mode", "segment"}, {"segment_index", 1}, {"axis", "x"},
                                    {"width_mm", 300}, {"depth_mm", 300}, {"rotation_deg", 45}},
                                   node_column(s)});
    // Every segment: the node columns 2 x (0.15 x 3 + 0.15 x 2 + 0.3 x 3), the 45 degree
    // column 0.4243 x 2; each row twice for the wall quantity.
    const MainColumnMetrics all = _main_column_metrics_for_rows(rows, Json::object(), 3.0, 2, segments);
    EXPECT_EQ(all.count, 6) << s;
    EXPECT_NEAR(all.deduct_area_m2, 2 * (2 * (0.45 + 0.3 + 0.9) + 0.3 * std::sqrt(2.0) * 2.0), 1e-12);
    // Labels are sorted, not in row order, and the two node columns share one entry. A stated
    // rotation of 0 prints as @0°, unlike an axis, which prints as X or Y.
    EXPECT_EQ(all.label, "300x300 @45°, 300x600 @0° [node]");
    // Passing a node index built from the same segments must change nothing, hence the exact
    // comparison. It is handed over by address and has to outlive the call.
    const SegmentNodeIndex nodes(segments);
    EXPECT_EQ(_main_column_metrics_for_rows(rows, Json::object(), 3.0, 2, segments, {.nodes = &nodes}).deduct_area_m2,
              all.deduct_area_m2);

    // The wall of mark MW (segments 0 and 1) ignores the halves on B's segment but counts
    // each node column once.
    const std::set<long long> own{0, 1};
    const MainColumnMetrics wall =
        _main_column_metrics_for_rows(rows, Json::object(), 3.0, 1, segments, {.allowed_segment_indexes = &own});
    // Three columns at quantity 1 leave 2 x 0.75 + 0.8485 = 2.3485 m2 for this wall.
    EXPECT_EQ(wall.count, 3);
    EXPECT_NEAR(wall.deduct_area_m2, 2 * (0.45 + 0.3) + 0.3 * std::sqrt(2.0) * 2.0, 1e-12);

    // A column between two segments of the wall counts in each segment's metrics.
    for (long long target : {0LL, 1LL}) {
      const MainColumnMetrics one = _main_column_metrics_for_rows(
          Json::array({node_column(s)}), Json::object(), 3.0, 1, segments,
          {.target_segment_index = target, .allowed_segment_indexes = &own});
      EXPECT_EQ(one.count, 1);
      EXPECT_NEAR(one.deduct_area_m2, target == 0 ? 0.45 : 0.3, 1e-12);
    }
    const std::set<long long> elsewhere{5};
    EXPECT_EQ(_main_column_metrics_for_rows(rows, Json::object(), 3.0, 1, segments,
                                            {.allowed_segment_indexes = &elsewhere}).count, 0);
  }
}

TEST(MainColumnDeductions, LabelsAreDistinctAndSorted) {
  const Json segments = t_junction(1.0);
  // The size is left out and defaults to 300x600; the row is passed twice below to show that equal
  // labels merge.
  const Json x_column{{"segment_index", 0}, {"axis", "x"}};
  const Json turned{{"segment_index", 1}, {"width_mm", 300}, {"depth_mm", 300}, {"rotation_deg", 45}};
  EXPECT_EQ(_main_column_metrics_for_rows(Json::array({x_column, turned, x_column}), Json::object(), 3.0, 1, segments)
                .label,
            "300x300 @45°, 300x600 X");
  EXPECT_EQ(_main_column_metrics_for_rows(Json::array(), Json::object(), 3.0, 1, segments).label, "-");
  // A null list counts as having no rows, whereas a list entry that is not an object is refused.
  EXPECT_EQ(_main_column_metrics_for_rows(Json(), Json::object(), 3.0, 1, segments).count, 0);
  EXPECT_THROW(_main_column_metrics_for_rows(Json::array({7}), Json::object(), 3.0, 1, segments), InvalidInputError);
  // A size no whole-number label can carry is refused, not wrapped into a negative one.
  const Json huge{{"segment_index", 1}, {"width_mm", 1e20}, {"depth_mm", 300}};
  // The exception is caught by hand because its text matters too: it must name the offending size
  // as given, in mm.
  try {
    _main_column_metrics_for_rows(Json::array({huge}), Json::object(), 3.0, 1, segments);
    ADD_FAILURE() << "a column 1e20 mm wide was labelled";
  } catch (const InvalidInputError& error) {
    EXPECT_EQ(std::string(error.what()), "Jumlah terlalu besar untuk dihitung: 1e+20");
  }
  const Json json = main_column_metrics_json({2, 1.5, "A"});
  // The dump also fixes the key order and names that readers of this JSON receive.
  EXPECT_EQ(json.dump(), R"({"count":2,"deduct_area_m2":1.5,"label":"A"})");
}

}  // namespace
}  // namespace kalvoro::architecture
