// The axis-grid helpers: converters, footing marks, direction and rotation, profile
// outlines, node keys, axis geometry and axis rows, case by case.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "core/common/errors.h"
#include "core/geometry/grid_sketch.h"

namespace kalvoro::geometry::grid_sketch {
namespace {

// Results that go through sine and cosine need this slack: the cosine of 90 degrees comes out near
// 6e-17, not as an exact zero.
constexpr double kTolerance = 1e-12;

TEST(GridSketchConverters, SafeIntTruncatesAndSafeFloatReadsText) {
  struct Case {
    Json value;
    long long as_int;
    double as_float;
  };
  // A text is read as a number first and then cut towards zero, so "2.7" gives 2. The -2.7 row
  // tells cutting from flooring, which would give -3. Null, empty text, other text and arrays all
  // end at the default of zero.
  const Case cases[] = {
      {2.7, 2, 2.7},          {-2.7, -2, -2.7},       {"2.7", 2, 2.7},     {" 3 ", 3, 3.0},
      {"abc", 0, 0.0},        {Json(), 0, 0.0},       {"", 0, 0.0},        {Json::array({1}), 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(_safe_int(c.value), c.as_int);
    EXPECT_DOUBLE_EQ(_safe_float(c.value), c.as_float);
  }
  // Many parsers read "nan" as a floating value, but no integer stands for it, so the caller's
  // fallback of 7 has to come back.
  EXPECT_EQ(_safe_int("nan", 7), 7);
  EXPECT_EQ(_safe_float("x", 1.5), 1.5);
}

TEST(GridSketchConverters, MillimetreTextsAndRotationTexts) {
  EXPECT_EQ(_mm_text_from_m(2.0), "2000");
  EXPECT_EQ(_mm_text_from_m(0.0025), "2");  // 2.5 mm to even
  // A negative length is raised to zero instead of being written as -300.
  EXPECT_EQ(_mm_text_from_m(-0.3), "0");
  EXPECT_EQ(_mm_text_from_m("x"), "0");
  EXPECT_DOUBLE_EQ(_m_to_mm_value(-1.0), 0.0);
  EXPECT_DOUBLE_EQ(_mm_to_m_value("250"), 0.25);

  // One decimal is kept and a trailing zero decimal is dropped, so 12.34 reads 12.3 and 30.0 reads
  // 30. Negative zero has to lose its sign, or a level item would be labelled with a minus.
  const std::pair<double, const char*> rotations[] = {
      {30.0, "30°"}, {12.34, "12.3°"}, {-0.4, "-0.4°"}, {-90.0, "-90°"}, {-0.0, "0°"}, {12.5, "12.5°"}};
  for (const auto& [angle, text] : rotations) EXPECT_EQ(_format_rotation_deg(angle), text) << angle;
}

TEST(GridSketchMarks, BaseMarksNormalisingAndComposing) {
  // The index counts from zero while the mark counts from one, so 9 gives F-10. Two digits are a
  // minimum width and not a limit, as 99 shows, and a negative index is treated as zero.
  const std::pair<long long, const char*> bases[] = {{0, "F-01"}, {9, "F-10"}, {99, "F-100"}, {-5, "F-01"}};
  for (const auto& [index, text] : bases) EXPECT_EQ(_format_footing_base_mark(index), text) << index;

  struct Case {
    Json value;
    long long fallback;
    const char* expected;
  };
  // A trailing number comes off only when what is left is itself a base mark: F-01-3 becomes F-01,
  // but PC-A-3 stays whole. Empty text and null take the fallback index, which counts from zero
  // like the base marks above, so 4 gives F-05.
  const Case marks[] = {
      {"F-01-3", 0, "F-01"}, {"F-01", 0, "F-01"},   {"PC-A-3", 0, "PC-A-3"},
      {"", 4, "F-05"},       {"  F-02-7 ", 0, "F-02"}, {Json(), 1, "F-02"},
  };
  for (const Case& c : marks) EXPECT_EQ(_normalize_footing_base_mark(c.value, c.fallback), c.expected) << c.value.dump();

  // An empty base becomes a plain F and a number of 0 is raised to 1. The number is not an index
  // counted from zero, since 2 is written as 2 on the next line.
  EXPECT_EQ(_compose_footing_mark("", 0), "F-1");
  EXPECT_EQ(_compose_footing_mark(" F-01 ", 2), "F-01-2");
  EXPECT_EQ(_format_footing_mark(0), "F-01-1");
}

TEST(GridSketchDirection, XyDirectionAndRotation) {
  EXPECT_EQ(_normalize_xy_direction(" Y "), "y");
  EXPECT_EQ(_normalize_xy_direction("z"), "x");
  // The fallback is cleaned in the same way as the value, so " Y" still yields y.
  EXPECT_EQ(_normalize_xy_direction("z", " Y"), "y");
  EXPECT_EQ(_normalize_xy_direction(Json(), "x"), "x");
  EXPECT_DOUBLE_EQ(_rotation_from_xy_direction("y"), 90.0);
  EXPECT_DOUBLE_EQ(_rotation_from_xy_direction("q"), 0.0);

  // Odd multiples of 90 degrees mean y whatever their sign or number of turns: -450 is one full
  // turn before -90. The 89.99 row shows that coming close to a right angle is not enough.
  const std::pair<double, const char*> rotations[] = {{-90.0, "y"}, {90.0, "y"},  {270.0, "y"}, {-450.0, "y"},
                                                      {89.99, "x"}, {0.0, "x"},   {45.0, "x"},  {180.0, "x"}};
  for (const auto& [angle, direction] : rotations) EXPECT_EQ(_xy_direction_from_rotation(angle), direction) << angle;

  // Positive angles turn counterclockwise with y pointing up, so the unit vector along x ends on
  // the y axis.
  const PointXY turned = _rotate_point({1.0, 0.0}, 90.0);
  EXPECT_NEAR(turned.x, 0.0, kTolerance);
  EXPECT_NEAR(turned.y, 1.0, kTolerance);
}

TEST(GridSketchProfiles, OutlinesAndInsertIndex) {
  const auto points = [](Json list) { return Json{{"points", std::move(list)}}; };
  // Three points along the x axis have no height to scale by, so no outline is returned.
  EXPECT_TRUE(_normalized_custom_profile_points(points(Json::array({{0, 0}, {1, 0}, {2, 0}}))).empty());
  EXPECT_TRUE(_normalized_custom_profile_points(points(Json::array({{0, 0}, {1, 1}}))).empty());
  EXPECT_TRUE(_normalized_custom_profile_points(Json("profile")).empty());
  // These points lie on one line as well, yet they span 2 by 2 and are kept. The check looks at
  // the extent along each axis, not at the enclosed area.
  EXPECT_EQ(_normalized_custom_profile_points(points(Json::array({{0, 0}, {1, 1}, {2, 2}}))).size(), 3u);
  // Each axis is divided by its own extent, so 0.6 of a 0.6 width and 0.2 of a 0.4 height must
  // match 1 and 0.5 in the second outline. The point with a text coordinate has to be skipped
  // before the extents are taken, because its y of 1 would stretch the height.
  const ProfilePoints metres =
      _normalized_custom_profile_points(points(Json::array({{0, 0}, {0.6, 0}, {0.6, 0.2}, {"x", 1}, {0, 0.4}})));
  const ProfilePoints fractions =
      _normalized_custom_profile_points(points(Json::array({{0, 0}, {1, 0}, {1, 0.5}, {0, 1}})));
  ASSERT_EQ(metres.size(), 4u);
  for (size_t i = 0; i < metres.size(); ++i) {
    EXPECT_NEAR(metres[i][0], fractions[i][0], kTolerance);
    EXPECT_NEAR(metres[i][1], fractions[i][1], kTolerance);
  }

  // The index is held within 0 to count minus one, so 9 among six points gives 5.
  EXPECT_EQ(_custom_profile_insert_node_index(Json{{"insert_node_index", 9}}, 6), 5);
  // An empty text under the first key counts as missing, and the second spelling of the key is
  // then read.
  EXPECT_EQ(_custom_profile_insert_node_index(Json{{"insert_node_index", ""}, {"insertNodeIndex", 2}}, 6), 2);
  EXPECT_EQ(_custom_profile_insert_node_index(Json{{"insert_node_index", -3}}, 6), 0);
  EXPECT_EQ(_custom_profile_insert_node_index(Json{{"insert_node_index", "3.8"}}, 6), 3);
  // With no points, count minus one would be -1; the result must still be 0.
  EXPECT_EQ(_custom_profile_insert_node_index(Json{{"insert_node_index", 2}}, 0), 0);
  EXPECT_EQ(_custom_profile_insert_node_index(Json::array(), 6), 0);
}

TEST(GridSketchTemplate, DefaultsInPanelOrderAndFreshEachCall) {
  Json props = _default_template_props();
  EXPECT_EQ(props.begin().key(), "base_mark");
  EXPECT_EQ(props.size(), 19u);
  EXPECT_EQ(props["footFloor"], "Lantai 1");
  // The number types matter because they decide the stored text: an integer is dumped as 1, a
  // floating value as 2.0.
  EXPECT_TRUE(props["footQty"].is_number_integer());
  EXPECT_TRUE(props["footLength"].is_number_float());
  EXPECT_EQ(props["foot_s_bawah_y"], 150);
  props["footFloor"] = "changed";
  EXPECT_EQ(_default_template_props()["footFloor"], "Lantai 1");
  // Stored with every new footing row, so written byte for byte: whole numbers stay whole.
  EXPECT_EQ(_default_template_props().dump(),
            R"({"base_mark":"F-01","footFloor":"Lantai 1","footQty":1,"footDirection":"x","footConcrete":"K250",)"
            R"("footLength":2.0,"footWidth":2.0,"footThick":0.3,"footFormType":"plywood","footB0Type":"screed_b0",)"
            R"("footB0Thick":0.05,"foot_d_atas_x":16,"foot_s_atas_x":150,"foot_d_atas_y":16,"foot_s_atas_y":150,)"
            R"("foot_d_bawah_x":16,"foot_s_bawah_x":150,"foot_d_bawah_y":16,"foot_s_bawah_y":150})");
}

TEST(GridSketchNodeKeys, KeysAndParsing) {
  EXPECT_EQ(_node_key(6.0, 0.0), "6.0000|0.0000");
  // Keys are rounded to four decimals, so 2.00004 shares its key with 2.0.
  EXPECT_EQ(_node_key(1.0, 2.00004), "1.0000|2.0000");
  EXPECT_EQ(_node_key(-0.00001, 0.0), "-0.0000|0.0000");
  // The sign survives the rounding, and keys are compared as text. Two points a hundredth of a
  // millimetre apart can therefore get different keys around zero.
  EXPECT_NE(_node_key(-0.00001, 0.0), _node_key(0.0, 0.0));

  const PointXY comma = _parse_node_key("1.5,2");
  EXPECT_DOUBLE_EQ(comma.x, 1.5);
  EXPECT_DOUBLE_EQ(comma.y, 2.0);
  const PointXY bar = _parse_node_key(" 1.5|-2 ");
  EXPECT_DOUBLE_EQ(bar.y, -2.0);
  // The four texts lack a separator, lack everything, hold no numbers, and lack the second number.
  // Each must be refused rather than read as zero, which would place a node at the origin.
  for (const char* bad : {"1.5 2", "", "a|b", "1.5|"}) {
    try {
      _parse_node_key(bad);
      // Reached when nothing was thrown. The try block is used because the message is compared
      // too, and it must quote the text as it was given.
      ADD_FAILURE() << bad;
    } catch (const InvalidInputError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("Invalid node key: ") + bad);
    }
  }
}

TEST(GridSketchAxisGeometry, DirectionsVectorsAndAngles) {
  // Case and outer spaces are ignored, and a space or hyphen inside counts as an underscore.
  // Unknown and empty texts fall back to right.
  const std::pair<const char*, const char*> directions[] = {
      {" Up ", "up"}, {"By Angle", "by_angle"}, {"by-angle", "by_angle"}, {"north", "right"}, {"", "right"}};
  for (const auto& [value, expected] : directions) EXPECT_EQ(_normalize_direction(value), expected) << value;

  struct VectorCase {
    const char* direction;
    double length;
    double angle;
    PointXY expected;
  };
  // Lengths below 0.1 m are raised to 0.1, so 0.05 upwards gives (0, 0.1), and a length that is
  // not a number gets the same minimum. An unknown direction runs to the right, as in the
  // normalising above.
  const VectorCase vectors[] = {{"up", 0.05, 0.0, {0.0, 0.1}},   {"left", 2.0, 0.0, {-2.0, 0.0}},
                                {"down", 1.0, 0.0, {0.0, -1.0}}, {"by_angle", 2.0, 90.0, {0.0, 2.0}},
                                {"what", 3.0, 0.0, {3.0, 0.0}},  {"up", std::nan(""), 0.0, {0.0, 0.1}}};
  for (const VectorCase& c : vectors) {
    const PointXY v = _segment_vector(c.direction, c.length, c.angle);
    EXPECT_NEAR(v.x, c.expected.x, kTolerance) << c.direction;
    EXPECT_NEAR(v.y, c.expected.y, kTolerance) << c.direction;
  }

  // The larger of the two offsets decides, and a tie goes to the horizontal: (1, 1) gives right,
  // while (0.5, -1) gives down. A segment without length also counts as right.
  EXPECT_EQ(_segment_direction_from_points({0, 0}, {1, 1}), "right");
  EXPECT_EQ(_segment_direction_from_points({0, 0}, {0, 0}), "right");
  EXPECT_EQ(_segment_direction_from_points({0, 0}, {-2, 1}), "left");
  EXPECT_EQ(_segment_direction_from_points({0, 0}, {0.5, -1}), "down");
  // With a y offset of negative zero, atan2 returns -180, so the result has to be brought to 180.
  // Downward angles do stay negative, as the next check shows.
  EXPECT_DOUBLE_EQ(_segment_angle_deg_from_points({0, 0}, {-1, -0.0}), 180.0);
  EXPECT_DOUBLE_EQ(_segment_angle_deg_from_points({0, 0}, {0, -1}), -90.0);

  EXPECT_DOUBLE_EQ(_distance_point_to_segment({1, 1}, {0, 0}, {2, 0}), 1.0);
  // The nearest point on the endless line would be (3, 0) itself, at distance zero. Holding it to
  // the segment puts it at (2, 0), one metre away.
  EXPECT_DOUBLE_EQ(_distance_point_to_segment({3, 0}, {0, 0}, {2, 0}), 1.0);
  // A segment without length has no direction to project on, so the distance to its single point
  // is taken: 3 and 4 give 5.
  EXPECT_DOUBLE_EQ(_distance_point_to_segment({3, 4}, {0, 0}, {0, 0}), 5.0);
}

TEST(GridSketchAxisGeometry, LineIntersectionOnBoundingBoxes) {
  const auto crossing = _line_intersection({0, 0}, {2, 0}, {1, -1}, {1, 1});
  // The test has to stop here on an empty result, since the next lines read the value.
  ASSERT_TRUE(crossing);
  EXPECT_NEAR(crossing->x, 1.0, kTolerance);
  EXPECT_NEAR(crossing->y, 0.0, kTolerance);
  EXPECT_FALSE(_line_intersection({0, 0}, {2, 0}, {0, 1}, {2, 1}));              // parallel
  EXPECT_FALSE(_line_intersection({0, 0}, {2, 0}, {3, -1}, {3, 1}));             // beyond a's end
  EXPECT_TRUE(_line_intersection({0, 0}, {2, 0}, {3, -1}, {3, 1}, false));       // lines only
  EXPECT_TRUE(_line_intersection({0, 0}, {2, 0}, {2.0000005, -1}, {2.0000005, 1}));  // within 1e-6
}

TEST(GridSketchAxisGeometry, AxisKindByAngle) {
  struct Case {
    double angle;
    std::optional<std::string> kind;
  };
  // An x axis is an upright line, because its x is constant, and a y axis is a level one. Which
  // way the ends run does not matter: -90 counts as 90 and 177.5 as 0. The allowed slant ends
  // between 3 degrees, which 183 still passes, and 3.1 degrees, where 86.9 fails.
  const Case cases[] = {{92.5, "x"}, {-90.0, "x"}, {177.5, "y"}, {-2.0, "y"}, {0.0, "y"},
                        {45.0, std::nullopt}, {86.9, std::nullopt}, {183.0, "y"}};
  for (const Case& c : cases) {
    const double a = c.angle * 3.14159265358979323846 / 180.0;
    // The row carries nothing but its two ends, so the kind has to be worked out from the points
    // and not from a stored angle or direction.
    const Json row{{"start", {1.0, 1.0}}, {"end", {1.0 + 4.0 * std::cos(a), 1.0 + 4.0 * std::sin(a)}}};
    EXPECT_EQ(_segment_axis_kind(row), c.kind) << c.angle;
  }
  EXPECT_EQ(_segment_axis_kind(Json::object()), "y");  // both ends at the origin
}

TEST(GridSketchAxisRows, SegmentsFromAxes) {
  // The x positions are sorted and the repeated 6 is dropped, which leaves 0, 3 and 6. The three x
  // axes come first, each running over the y range 0 to 4, then the two y axes running over 0 to
  // 6.
  const Json rows = _segments_from_axes(Json::array({0, 6, 6, 3}), Json::array({0, 4}));
  ASSERT_EQ(rows.size(), 5u);
  const double xs[] = {0.0, 3.0, 6.0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i]["start"], Json::array({xs[i], 0.0}));
    EXPECT_EQ(rows[i]["end"], Json::array({xs[i], 4.0}));
    EXPECT_EQ(rows[i]["direction"], "up");
    EXPECT_EQ(_segment_axis_kind(rows[i]), "x");
  }
  EXPECT_EQ(rows[3]["start"], Json::array({0.0, 0.0}));
  EXPECT_EQ(rows[4]["end"], Json::array({6.0, 4.0}));
  EXPECT_DOUBLE_EQ(rows[4]["length_m"].get<double>(), 6.0);
  EXPECT_DOUBLE_EQ(rows[4]["angle_deg"].get<double>(), 0.0);

  const Json defaults = _segments_from_axes();
  EXPECT_EQ(defaults.size(), 4u);
  EXPECT_EQ(defaults[1]["start"], Json::array({6.0, 0.0}));

  // One position each way leaves no range to run over, so both ends of each row fall on the same
  // point. The stored length is still the 0.1 m minimum, but normalising measures the ends and
  // drops the rows.
  const Json single = _segments_from_axes(Json::array({2}), Json::array({5}));
  ASSERT_EQ(single.size(), 2u);
  EXPECT_DOUBLE_EQ(single[0]["length_m"].get<double>(), 0.1);
  EXPECT_TRUE(_normalize_axis_segments(single).empty());
}

TEST(GridSketchAxisRows, NormalisingKeepsFiveKeys) {
  const Json rows = Json::array({
      Json{{"start", {0, 0}}, {"end", {0.005, 0}}},
      Json{{"start", {0, 0}}, {"end", {3, 4}}, {"length_m", 9}, {"angle_deg", 10}, {"direction", "north"}, {"x", 1}},
      Json{{"start", {"1", 1}}, {"end", {1, -2}}},
      Json{{"end", {2, 0}}, {"direction", "By Angle"}},
      Json("not a row"),
  });
  const Json normalised = _normalize_axis_segments(rows);
  // The 5 mm row is too short and the text is not a row, so the other three move up and index 0 is
  // now the 3-4-5 row.
  ASSERT_EQ(normalised.size(), 3u);
  EXPECT_EQ(normalised[0].size(), 5u);
  // The length is recomputed from the ends, replacing the stored 9, while the stored angle of 10
  // is kept even though the ends lie at about 53 degrees.
  EXPECT_DOUBLE_EQ(normalised[0]["length_m"].get<double>(), 5.0);
  EXPECT_DOUBLE_EQ(normalised[0]["angle_deg"].get<double>(), 10.0);
  EXPECT_EQ(normalised[0]["direction"], "right");
  EXPECT_FALSE(normalised[0].contains("x"));
  // This row had no direction or angle, so both are derived from its ends, which run from (1, 1)
  // to (1, -2).
  EXPECT_EQ(normalised[1]["direction"], "down");
  EXPECT_DOUBLE_EQ(normalised[1]["angle_deg"].get<double>(), -90.0);
  EXPECT_EQ(normalised[1]["start"], Json::array({1.0, 1.0}));
  EXPECT_EQ(normalised[2]["direction"], "by_angle");
  EXPECT_EQ(normalised[2]["start"], Json::array({0.0, 0.0}));
}

TEST(GridSketchAxisRows, NodeAxes) {
  // Text that is no number must be dropped and not turned into 0, because 0 is a valid axis index.
  // Negative values go as well, and 3.9 is cut to 3.
  EXPECT_EQ(_normalize_node_axes(Json::array({" ", 2, -1, 3.9, "x"})), (std::vector<long long>{2, 3}));
  // Order and repeats are kept: the entries refer to axes in the order they were given.
  EXPECT_EQ(_normalize_node_axes(Json::array({4, "4", 1})), (std::vector<long long>{4, 4, 1}));
  EXPECT_TRUE(_normalize_node_axes(Json("3")).empty());
}

TEST(GridSketchAxisRows, CopyRowsKeepsMapsOnly) {
  const Json copies = _copy_rows(Json::array({Json{{"a", 1}}, 3, Json{{"b", 2}}}));
  EXPECT_EQ(copies, Json::array({Json{{"a", 1}}, Json{{"b", 2}}}));
  // Null gives an empty array and not null, so the result can be looped over and appended to like
  // any other.
  EXPECT_EQ(_copy_rows(Json()), Json::array());
}

}  // namespace
}  // namespace kalvoro::geometry::grid_sketch
