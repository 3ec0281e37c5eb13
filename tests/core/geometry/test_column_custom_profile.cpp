/*
 * Checks how a custom column profile is read from loose JSON into a record and how its points are
 * scaled, measured and cleaned. The record tests cover defaults, limits and alternative field
 * names; the geometry tests call the point helpers directly. Points pass through cleaning before
 * scaling, so the number of usable vertices decides whether there is a profile at all.
 */
#include <gtest/gtest.h>

#include "core/geometry/column_custom_profile.h"

namespace kalvoro {
namespace {

using namespace custom_profile;

TEST(CustomProfileRecord, NormalisesARecord) {
  // The numeric text "0.4" is read as a number, while "bad" and the one-value entry are skipped.
  // The blank shape type falls back to "polygon".
  const Json profile = Json::parse(R"({"id": "7", "profile_name": "  Siku  ", "shape_type": " ",
    "points": [[0, 0], [0.4, 0], [0.4, "0.4"], "bad", [1], [0, 0]], "width_m": 0, "insert_node_index": 2.9})");
  const auto record = _normalize_custom_profile(profile);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->id, 7);
  EXPECT_EQ(record->profile_name, "Siku");
  EXPECT_EQ(record->shape_type, "polygon");
  ASSERT_EQ(record->points.size(), 3u);  // the closing copy is dropped
  EXPECT_DOUBLE_EQ(record->points[2][1], 0.4);
  EXPECT_DOUBLE_EQ(record->width_m, 0.2);  // a stored 0 gives the floor, not the default
  // The depth is absent, so it takes the default of 0.4, unlike the stored zero width.
  EXPECT_DOUBLE_EQ(record->depth_m, 0.4);
  // 2 is also the last index of three points, so this value alone does not separate truncation
  // from rounding followed by the upper limit.
  EXPECT_EQ(record->insert_node_index, 2);
  const Json json = record->to_json();
  EXPECT_EQ(json["points"].size(), 3u);
  EXPECT_EQ(json["insert_node_index"], 2);
}

TEST(CustomProfileRecord, EdgeCases) {
  const Json six = Json::parse(R"([[0,0],[1,0],[1,1],[0.5,1],[0.5,2],[0,2]])");
  struct Case {
    Json profile;
    long long index;
    double width;
  };
  // Six points allow indices 0 to 5, so 7 is pulled down to 5 and -2 up to 0. An unreadable "x"
  // gives way to the second spelling of the field, and the unreadable width "abc" takes the
  // default 0.4 rather than the 0.2 floor.
  const Case cases[] = {
      {Json{{"points", six}, {"insert_node_index", 7}}, 5, 0.4},
      {Json{{"points", six}, {"insert_node_index", -2}}, 0, 0.4},
      {Json{{"points", six}, {"insertNodeIndex", 3}, {"width", 0.35}}, 3, 0.35},
      {Json{{"points", six}, {"insert_node_index", "x"}, {"insertNodeIndex", "4"}, {"width_m", "abc"}}, 4, 0.4},
  };
  for (const Case& c : cases) {
    const auto record = _normalize_custom_profile(c.profile);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->insert_node_index, c.index) << c.profile.dump();
    EXPECT_DOUBLE_EQ(record->width_m, c.width) << c.profile.dump();
  }
  // Three entries whose last repeats the first leave two vertices: no profile.
  EXPECT_FALSE(_normalize_custom_profile(Json::parse(R"({"points": [[0,0],[1,0],[0,0]]})")).has_value());
  EXPECT_FALSE(_normalize_custom_profile(Json("L")).has_value());
  // The JSON form reports the lack of a profile as null, where the record form returns an empty
  // optional.
  EXPECT_TRUE(normalize_custom_profile_json(Json::array()).is_null());
}

TEST(CustomProfileGeometry, FractionsAreaAndBounds) {
  const ProfilePoints l = _normalize_points_to_profile_bounds(_default_l_profile_points());
  ASSERT_EQ(l.size(), 6u);
  EXPECT_DOUBLE_EQ(l[0][0], 0.0);
  EXPECT_DOUBLE_EQ(l[1][0], 1.0);
  EXPECT_NEAR(l[2][1], 5.0 / 14.0, 1e-12);
  const ProfilePoints t = _normalize_points_to_profile_bounds(_default_t_profile_points());
  ASSERT_EQ(t.size(), 8u);
  EXPECT_NEAR(t[3][0], 0.65, 1e-12);
  EXPECT_NEAR(t[3][1], 0.3125, 1e-12);
  // Scaling divides by the extent on each axis; these points have no height, so the result is
  // empty.
  EXPECT_TRUE(_normalize_points_to_profile_bounds({{0, 1}, {2, 1}, {5, 1}}).empty());
  EXPECT_NEAR(_polygon_area({{0, 0}, {2, 0}, {2, 1}, {0, 1}}), 2.0, 1e-12);
  EXPECT_EQ(_polygon_area({{0, 0}, {2, 0}}), 0.0);
  const auto bounds = _bounds_from_points({{1, 2}, {3, -1}, {0, 5}, {1, 2}});
  // The order is lowest x, lowest y, highest x, highest y.
  EXPECT_EQ(bounds, (std::array<double, 4>{0, -1, 3, 5}));
  EXPECT_EQ(_bounds_from_points({}), (std::array<double, 4>{0, 0, 0, 0}));
  // The entry with the text "1" is skipped here, and the last point is close enough to the first
  // to count as its closing copy, which leaves two.
  EXPECT_EQ(_boundary_points(Json::parse(R"([[0,0],["1",0],[1,1],[0,1e-7]])")).size(), 2u);
  EXPECT_EQ(_mm_text_from_m(0.142857), "143");
  EXPECT_EQ(_mm_text_from_m(0.0125), "12");
  EXPECT_DOUBLE_EQ(_m_to_mm_value(Json(-1.0)), 0.0);
  EXPECT_DOUBLE_EQ(_mm_to_m_value(Json("250")), 0.25);
}

TEST(CustomProfileGeometry, SharedPointRuleReadsNumericTexts) {
  const ProfilePoints points = normalized_custom_profile_points(
      Json::parse(R"({"points": [["0.1", 0.1], [0.8, "0.1"], [0.8, 0.8], ["x", 1]]})"));
  ASSERT_EQ(points.size(), 3u);
  // x runs from 0.1 to 0.8, so 0.8 scales to 1. The texts take part in that range, unlike in
  // _boundary_points, and the "x" entry is dropped.
  EXPECT_DOUBLE_EQ(points[2][0], 1.0);
  EXPECT_TRUE(normalized_custom_profile_points(Json("x")).empty());
}

}  // namespace
}  // namespace kalvoro
