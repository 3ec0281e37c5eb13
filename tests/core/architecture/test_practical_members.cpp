/*
 * Checks the quantities worked out for practical columns and beams: concrete and its mix, main
 * bars, stirrups, wiremesh and the wall area they take up. Sketch rows are first normalized into
 * host segments, and each member row is then measured against the segment it names, with the
 * payload supplying sizes and settings the row leaves out. Columns and beams differ in where their
 * run comes from: a column takes its host's height, a beam its own length or else its host's. The
 * expected numbers are written out by hand, so a changed formula or default shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/architecture/practical_members.h"
#include "core/architecture/sketch_summaries.h"
#include "core/common/errors.h"

namespace kalvoro::architecture {
namespace {

// Segment 0: 4.0 m long, 3.0 m high; segment 1: 2.0 m long, 2.4 m high.
Json segments() {
  // The rows carry no coordinates, only direction and length, and both have their own height, so
  // the 3.0 passed as the wall height is not used for either.
  const Json payload{{"mwSketchSegments",
                      Json::array({{{"direction", "right"}, {"length_m", 4.0}, {"height_m", 3.0}},
                                   {{"direction", "up"}, {"length_m", 2.0}, {"height_m", 2.4}}})}};
  return _normalize_sketch_segments(payload, 3.0);
}

// The figures are totals over the count and the wall quantity, not values per member.
struct MemberCase {
  const char* name;
  Json row;
  Json data;
  long long wall_qty;
  long long count;
  double volume, deduct, cement, sand, split, main_length, main_weight;
  long long stirrups;
  double stirrup_length, stirrup_weight;
  long long wiremesh_count;
  double wiremesh_length;
};

TEST(PracticalMembers, ColumnsRunTheirSegmentHeight) {
  const Json column{{"segment_index", 0}, {"width_mm", 100}, {"depth_mm", 150}, {"length_m", 9.0}};
  // The first case by hand: 0.1 x 0.15 x 3.0 m gives 0.045 m3, and 7.4 bags per m3 gives 0.333.
  // Four bars of 3.0 m make 12 m. At 0.2 m spacing there are 15 gaps and so 16 stirrups. The row's
  // length_m of 9.0 plays no part. Wiremesh replaces bars and stirrups, whose figures drop to 0.
  // Without a host the run is the 3.5 m wall height: 17.5 gaps round up to 18, giving 19 stirrups.
  const MemberCase cases[] = {
      {"one column", column, Json::object(), 1, 1, 0.045, 0.3, 0.333, 0.0234, 0.03015, 12.0, 4.7407407, 16,
       7.744, 1.7208889, 0, 0},
      {"with wiremesh", {{"segment_index", 0}, {"wiremesh", true}}, Json::object(), 1, 1, 0.045, 0.3, 0.333, 0.0234,
       0.03015, 0, 0, 0, 0, 0, 1, 3.0},
      {"payload wiremesh unless the row says", column, {{"mwPracticalWiremesh", true}}, 1, 1, 0.045, 0.3, 0.333,
       0.0234, 0.03015, 0, 0, 0, 0, 0, 1, 3.0},
      {"wall quantity 2 doubles", column, Json::object(), 2, 2, 0.09, 0.6, 0.666, 0.0468, 0.0603, 24.0, 9.4814815,
       32, 15.488, 3.4417778, 0, 0},
      {"count 0 counts 1, a 2.4 m run at 0.2 m takes 13 stirrups", {{"segment_index", 1}, {"count", 0}},
       Json::object(), 1, 1, 0.036, 0.24, 0.2664, 0.01872, 0.02412, 9.6, 3.7925926, 13, 6.292, 1.3982222, 0, 0},
      {"no host: the wall height", {{"segment_index", 9}}, Json::object(), 1, 1, 0.0525, 0.35, 0.3885, 0.0273,
       0.035175, 14.0, 5.5308642, 19, 9.196, 2.0435556, 0, 0},
  };
  for (const MemberCase& c : cases) {
    const PracticalMemberMetrics m =
        _practical_column_metrics_for_rows(Json::array({c.row}), c.data, 3.5, c.wall_qty, segments());
    EXPECT_EQ(m.count, c.count) << c.name;
    EXPECT_NEAR(m.volume_m3, c.volume, 1e-12) << c.name;
    EXPECT_NEAR(m.deduct_area_m2, c.deduct, 1e-12) << c.name;
    EXPECT_NEAR(m.cement_bags, c.cement, 1e-12) << c.name;
    EXPECT_NEAR(m.sand_m3, c.sand, 1e-12) << c.name;
    EXPECT_NEAR(m.split_m3, c.split, 1e-12) << c.name;
    EXPECT_NEAR(m.main_bar_length_m, c.main_length, 1e-12) << c.name;
    // Weights get a wider tolerance than the other figures because their expected values are
    // written to seven decimals only.
    EXPECT_NEAR(m.main_bar_weight_kg, c.main_weight, 1e-6) << c.name;
    EXPECT_EQ(m.stirrup_count, c.stirrups) << c.name;
    EXPECT_NEAR(m.stirrup_length_m, c.stirrup_length, 1e-12) << c.name;
    EXPECT_NEAR(m.stirrup_weight_kg, c.stirrup_weight, 1e-6) << c.name;
    EXPECT_EQ(m.wiremesh_count, c.wiremesh_count) << c.name;
    EXPECT_NEAR(m.wiremesh_length_m, c.wiremesh_length, 1e-12) << c.name;
  }
}

TEST(PracticalMembers, SettingsGradesAndEmptyLists) {
  // Null rows are an empty list, not an error: the sums stay 0 while the settings still carry
  // their defaults.
  const PracticalMemberMetrics none = _practical_column_metrics_for_rows(Json(), Json::object(), 3.0, 1, segments());
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(none.volume_m3, 0.0);
  EXPECT_EQ(none.concrete_grade, "K225");
  EXPECT_EQ(none.main_bar_count, 4);
  EXPECT_EQ(none.main_dia_mm, 8.0);
  EXPECT_EQ(none.stirrup_dia_mm, 6.0);
  EXPECT_EQ(none.stirrup_spacing_mm, 200.0);

  const Json row = Json::array({{{"segment_index", 0}, {"width_mm", 40}, {"depth_mm", 40}}});
  // A spacing of 20 mm is raised to 50 mm, so the 3.0 m run has 60 gaps and 61 stirrups.
  const Json data{{"mwPracticalStirrupSpacingMm", 20}, {"mwPracticalConcrete", "K-225"}, {"mwPracticalStirrupDiaMm", 0}};
  const PracticalMemberMetrics small = _practical_column_metrics_for_rows(row, data, 3.0, 1, segments());
  EXPECT_EQ(small.stirrup_spacing_mm, 50.0);
  EXPECT_EQ(small.concrete_grade, "K-225");
  EXPECT_NEAR(small.cement_bags, 0.04 * 0.04 * 3.0 * 7.4, 1e-12);  // mixed as K225
  EXPECT_EQ(small.stirrup_count, 61);
  EXPECT_NEAR(small.stirrup_length_m, 61 * 0.08, 1e-12);  // a 0.02 by 0.02 m core
  // The grade changes the mix: the same volume takes 9.2 bags per m3 here, against 7.4 for K225.
  const PracticalMemberMetrics k300 =
      _practical_column_metrics_for_rows(row, {{"mwPracticalConcrete", "K300"}}, 3.0, 1, segments());
  EXPECT_NEAR(k300.cement_bags, 0.04 * 0.04 * 3.0 * 9.2, 1e-12);
  const Json json = practical_member_metrics_json(none);
  ASSERT_EQ(json.size(), 18u);
  EXPECT_TRUE(json["stirrup_count"].is_number_integer());
  // A row that is not a map is refused, not skipped.
  EXPECT_THROW(_practical_column_metrics_for_rows(Json::array({1}), Json::object(), 3.0, 1, segments()),
               InvalidInputError);
}

TEST(PracticalMembers, BeamsRunTheirLengthElseTheirHostLength) {
  const Json data{{"mwPracticalBeamWidthMm", 100}, {"mwPracticalBeamDepthMm", 200}, {"mwPracticalBeamMainBarCount", 2}};
  // The run has a floor of 0.1 m, which catches both a length of 0.01 and a beam whose host
  // segment does not exist. Unlike a column, a beam without a host does not fall back to the wall
  // height.
  const struct {
    Json row;
    double run;
  } cases[] = {
      {{{"segment_index", 0}}, 4.0},
      {{{"segment_index", 0}, {"length_m", 1.5}}, 1.5},
      {{{"segment_index", 0}, {"length_m", 0.01}}, 0.1},
      {{{"segment_index", 7}}, 0.1},
  };
  for (const auto& c : cases) {
    const PracticalMemberMetrics m = _practical_beam_metrics_for_rows(Json::array({c.row}), data, 3.0, 1, segments());
    EXPECT_NEAR(m.deduct_area_m2, 0.1 * c.run, 1e-12) << c.row.dump();  // the width, not the depth
    EXPECT_NEAR(m.volume_m3, 0.1 * 0.2 * c.run, 1e-12) << c.row.dump();
    // Two bars from the payload setting, each as long as the run; with the 1.5 m row that makes
    // 3.0 m.
    EXPECT_NEAR(m.main_bar_length_m, 2 * c.run, 1e-12) << c.row.dump();
  }
}

}  // namespace
}  // namespace kalvoro::architecture
