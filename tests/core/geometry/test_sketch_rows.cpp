/*
 * Runs the same rows through the shared readers, the chain layout and the passes that normalise
 * the sketches, and compares each with worked values, so that a change to a shared rule shows
 * where a sketch departs from it. A chain is laid out in order: a row without its four coordinates
 * starts where the last kept row ended, and a row without a usable length drops out without moving
 * that point. Where sketches differ on purpose, an option picks the rule and the case tables carry
 * one expected value for each rule.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/common/errors.h"
#include "core/geometry/beam_sketch_rows.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/boundary_slab.h"
#include "core/geometry/footing_sketch_rows.h"
#include "core/geometry/grid_sketch.h"
#include "core/geometry/grid_sketch_layout.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::rows {
namespace {

// Scaled along with the lengths in the direction test, so that 2 mm is not judged by a tolerance
// meant for 2 m.
constexpr double kMetreTolerance = 1e-9;
// A length of 2 becomes 2 mm, 2 m and 2 km, so a cutoff at a fixed length would show up.
constexpr double kScales[] = {1e-3, 1.0, 1e3};

// The chain passes of the sketches, each with the rule it keeps.
struct SketchChain {
  const char* name;
  // Its numeric value also picks the column of expected results in the direction test.
  OtherDirections rule;
  // A plain function pointer, so the entries must be lambdas without captures. They also fill in
  // default arguments, such as the height that segment::_normalize_segments accepts as a second
  // one.
  Json (*normalize)(const Json& rows);
};
// Two of the passes share the name _normalize_segments but not the rule: a "diagonal" row goes by
// its angle in the segment sketch and runs right in the boundary sketch.
const SketchChain kSketchChains[] = {
    {"segment sketch", OtherDirections::by_angle_or_diagonal, [](const Json& r) { return segment::_normalize_segments(r); }},
    {"beam sketch", OtherDirections::by_angle_or_diagonal, [](const Json& r) { return beam_sketch::_normalize_beam_segments(r); }},
    {"boundary sketch", OtherDirections::by_angle_word, [](const Json& r) { return boundary::_normalize_segments(r); }},
    {"slab sketch", OtherDirections::along_angle, [](const Json& r) { return boundary::_normalize_slab_segments(r); }},
};

// Where a row given only by direction, length 2 and angle 90 ends, for each rule: the angle's
// way (up) or right.
TEST(SketchRows, EachChainRunsAnOtherDirectionByItsOwnRule) {
  struct DirectionCase {
    Json direction;  // null: the key is absent
    // Indexed by the enum's own number further down, so this order has to match both the
    // declaration of OtherDirections and the rules array.
    bool by_angle[4];  // run_right, by_angle_word, by_angle_or_diagonal, along_angle
  };
  // Absent, blank, 0 and false run right under each rule, so a falsy value counts as no direction.
  // "diagonal" goes by the angle under the last two rules, and an unknown word or a 7 does so
  // under along_angle alone.
  const DirectionCase cases[] = {
      {Json(), {false, false, false, false}},          {Json(""), {false, false, false, false}},
      {Json("  "), {false, false, false, false}},      {Json(0), {false, false, false, false}},
      {Json(false), {false, false, false, false}},     {Json("by_angle"), {false, true, true, true}},
      {Json(" BY_ANGLE "), {false, true, true, true}}, {Json("diagonal"), {false, false, true, true}},
      {Json("sideways"), {false, false, false, true}}, {Json(7), {false, false, false, true}},
  };
  const OtherDirections rules[] = {OtherDirections::run_right, OtherDirections::by_angle_word,
                                   OtherDirections::by_angle_or_diagonal, OtherDirections::along_angle};
  for (double s : kScales) {
    for (const DirectionCase& c : cases) {
      // At 90 degrees the two outcomes are perpendicular, (2, 0) against (0, 2) at scale 1, so a
      // wrong rule cannot pass within the tolerance.
      Json row = {{"length_m", 2.0 * s}, {"angle_deg", 90}};
      if (!c.direction.is_null()) row["direction"] = c.direction;
      const Json rows = Json::array({row});
      for (int r = 0; r < 4; ++r) {
        const auto placed = place_segment_chain(rows, {.other_directions = rules[r]});
        // Stops the test here, because the lines below index the first row.
        ASSERT_EQ(placed.size(), 1u);
        const PointXY expected = c.by_angle[r] ? PointXY{0.0, 2.0 * s} : PointXY{2.0 * s, 0.0};
        EXPECT_NEAR(placed[0].end.x, expected.x, kMetreTolerance * s) << row.dump() << " rule " << r;
        EXPECT_NEAR(placed[0].end.y, expected.y, kMetreTolerance * s) << row.dump() << " rule " << r;
      }
      for (const SketchChain& chain : kSketchChains) {
        const Json normalized = chain.normalize(rows);
        ASSERT_EQ(normalized.size(), 1u) << chain.name;
        // Turns the chain's rule into its column, so each sketch is held to the same expectation
        // as the bare layout under that rule.
        const int r = static_cast<int>(chain.rule);
        const PointXY expected = c.by_angle[r] ? PointXY{0.0, 2.0 * s} : PointXY{2.0 * s, 0.0};
        EXPECT_NEAR(normalized[0]["end_x"].get<double>(), expected.x, kMetreTolerance * s) << chain.name << row.dump();
        EXPECT_NEAR(normalized[0]["end_y"].get<double>(), expected.y, kMetreTolerance * s) << chain.name << row.dump();
      }
    }
  }
}

// Absent, blank and unreadable values of the keys a chain is laid out by.
TEST(SketchRows, UnreadableValuesTakeTheirDefaults) {
  struct ValueCase {
    const char* name;
    Json row;          // follows a row ending at (3, 0)
    PointXY start;
    PointXY end;
    // False marks a row that must drop out; its start and end are then not compared.
    bool kept = true;
  };
  // The row before ends at (3, 0). "length as text" therefore goes up from there to (3, 2.5), and
  // a blank angle reads as 0 degrees and ends at (4, 0). With all four coordinate keys present, a
  // start value that cannot be read comes from the chain axis by axis: the blank start_x becomes 3
  // while start_y stays 1. Without usable length, a row given by direction is no segment.
  const ValueCase cases[] = {
      {"length absent", {{"direction", "up"}}, {3, 0}, {3, 0}, false},
      {"length blank", {{"direction", "up"}, {"length_m", ""}}, {3, 0}, {3, 0}, false},
      {"length not a number", {{"direction", "up"}, {"length_m", "abc"}}, {3, 0}, {3, 0}, false},
      {"length negative", {{"direction", "up"}, {"length_m", -2}}, {3, 0}, {3, 0}, false},
      {"length as text", {{"direction", "up"}, {"length_m", " 2.5 "}}, {3, 0}, {3, 2.5}},
      {"angle blank", {{"direction", "by_angle"}, {"length_m", 1}, {"angle_deg", ""}}, {3, 0}, {4, 0}},
      {"start blank", {{"start_x", ""}, {"start_y", 1}, {"end_x", 5}, {"end_y", 1}}, {3, 1}, {5, 1}},
      {"end unreadable", {{"start_x", 0}, {"start_y", 1}, {"end_x", "x"}, {"end_y", 4}}, {0, 1}, {0, 4}},
      {"coordinates null", {{"start_x", nullptr}, {"start_y", nullptr}, {"end_x", 3}, {"end_y", 2}}, {3, 0}, {3, 2}},
      // Three coordinate keys are no coordinates: the row runs by direction and length.
      {"three coordinates", {{"start_x", 9}, {"start_y", 9}, {"end_x", 9}, {"length_m", 1}}, {3, 0}, {4, 0}},
  };
  for (const ValueCase& c : cases) {
    // The case sits between a 3 m row that fixes its starting point and a closing row that shows
    // where the chain goes on.
    const Json rows = Json::array({Json{{"length_m", 3}}, c.row, Json{{"length_m", 1}, {"direction", "down"}}});
    const auto placed = place_segment_chain(rows, {});
    ASSERT_EQ(placed.size(), c.kept ? 3u : 2u) << c.name;
    if (c.kept) {
      EXPECT_NEAR(placed[1].start.x, c.start.x, kMetreTolerance) << c.name;
      EXPECT_NEAR(placed[1].start.y, c.start.y, kMetreTolerance) << c.name;
      EXPECT_NEAR(placed[1].end.x, c.end.x, kMetreTolerance) << c.name;
      EXPECT_NEAR(placed[1].end.y, c.end.y, kMetreTolerance) << c.name;
    }
    // The next row runs on from the last row kept.
    EXPECT_NEAR(placed.back().start.x, c.kept ? c.end.x : 3.0, kMetreTolerance) << c.name;
    EXPECT_NEAR(placed.back().start.y, c.kept ? c.end.y : 0.0, kMetreTolerance) << c.name;
    // position is the index in the input, not in the result. It stays 2 when the middle row drops
    // out, so a caller can trace a placed segment back to its row.
    EXPECT_EQ(placed.back().position, 2u) << c.name;
  }
}

// The heights and arcs a row is read with, older key names among them.
TEST(SketchRows, HeightsArcsAndOlderNames) {
  struct HeightCase {
    Json height;  // null: absent
    double expected;
  };
  // Blank and unreadable heights take the default 3.5, but a number that can be read is kept to at
  // least 0.1. A 0 therefore becomes 0.1, not 3.5.
  const HeightCase heights[] = {{Json(), 3.5}, {Json(""), 3.5}, {Json("abc"), 3.5},
                                {Json(0), 0.1}, {Json("2.8"), 2.8}, {Json(-1), 0.1}};
  for (const HeightCase& c : heights) {
    Json row = {{"length_m", 1}};
    if (!c.height.is_null()) row["height_m"] = c.height;
    EXPECT_DOUBLE_EQ(segment_height(row, 3.5), c.expected) << row.dump();
    // The sketch's pass has to store the same height as the reader gives on its own.
    const Json normalized = segment::_normalize_segments(Json::array({row}), 3.5);
    EXPECT_DOUBLE_EQ(normalized[0]["height_m"].get<double>(), c.expected) << row.dump();
  }

  struct ArcCase {
    const char* name;
    Json row;  // a chord of 2 m
    const char* type;
    double bulge;
  };
  const Json chord = {{"start_x", 0}, {"start_y", 0}, {"end_x", 2}, {"end_y", 0}};
  const auto with = [&chord](Json extra) {
    Json row = chord;
    // Keys in extra replace those of the copied chord or are added to it; the chord itself stays
    // unchanged for the next case.
    row.update(extra);
    return row;
  };
  // An older key steps in when the newer one is missing, blank or unreadable. A bulge of 5e-7 is
  // too small for an arc, so the type turns to "line", yet the bulge is still reported, as it is
  // for a line with a bulge of 1. Code that uses arc_bulge_m has to look at the type first.
  const ArcCase arcs[] = {
      {"arc", with({{"geometry_type", "arc"}, {"arc_bulge_m", 1}}), "arc", 1.0},
      {"older names", with({{"geometryType", " ARC "}, {"arcBulgeM", 1}}), "arc", 1.0},
      {"bulge unreadable, older readable", with({{"geometry_type", "arc"}, {"arc_bulge_m", "x"}, {"arcBulgeM", 1}}),
       "arc", 1.0},
      {"type blank, older arc", with({{"geometry_type", ""}, {"geometryType", "arc"}, {"arc_bulge_m", 1}}), "arc", 1.0},
      {"tiny bulge", with({{"geometry_type", "arc"}, {"arc_bulge_m", 5e-7}}), "line", 5e-7},
      {"no bulge", with({{"geometry_type", "arc"}}), "line", 0.0},
      {"line with a bulge", with({{"geometry_type", "line"}, {"arc_bulge_m", 1}}), "line", 1.0},
  };
  for (const ArcCase& c : arcs) {
    const SegmentRow read = read_segment_row(c.row);
    EXPECT_EQ(read.geometry_type, c.type) << c.name;
    EXPECT_DOUBLE_EQ(read.arc_bulge_m, c.bulge) << c.name;
    // The sketch and the masonry engine count the arc's length, the beam sketch and the
    // boundary engine the chord.
    const double arc_length = std::string(c.type) == "arc" ? std::numbers::pi : 2.0;
    const Json rows = Json::array({c.row});
    // A bulge of 1 m on a 2 m chord is a half circle of radius 1, so its length is pi. Rows that
    // end up as a line measure 2 m both ways.
    EXPECT_NEAR(place_segment_chain(rows, {.length = SegmentLength::arc})[0].length_m, arc_length, 1e-12) << c.name;
    EXPECT_NEAR(place_segment_chain(rows, {.length = SegmentLength::chord})[0].length_m, 2.0, 1e-12) << c.name;
  }
}

TEST(SketchRows, BaseMarksFallBackAndBlankMarksFollowTheRule) {
  struct MarkCase {
    Json row;
    const char* default_mark;
    const char* sketch;  // BlankBaseMark::mw
    const char* engine;  // BlankBaseMark::default_mark
  };
  // The two readings part on a base_mark made of blanks: the sketch takes MW at once, the engine
  // tries the default W first and uses MW if that is blank too. An empty mark differs from a blank
  // one, as it still lets segment_prefix in. The number 12 is read as text.
  const MarkCase cases[] = {
      {{{"base_mark", " A "}}, "W", "A", "A"},
      {{{"base_mark", ""}, {"segment_prefix", "P"}}, "W", "P", "P"},
      {{{"segment_prefix", "P"}}, "W", "P", "P"},
      {Json::object(), " W ", "W", "W"},
      {Json::object(), "", "MW", "MW"},
      {{{"base_mark", "   "}}, "W", "MW", "W"},
      {{{"base_mark", "   "}}, "  ", "MW", "MW"},
      {{{"base_mark", 12}}, "W", "12", "12"},
  };
  for (const MarkCase& c : cases) {
    EXPECT_EQ(segment_base_mark(c.row, c.default_mark), c.sketch) << c.row.dump();
    EXPECT_EQ(segment_base_mark(c.row, c.default_mark, BlankBaseMark::default_mark), c.engine) << c.row.dump();
  }
}

TEST(SketchRows, RowsThatAreNotMapsAreLeftOutOrFailNamingTheirList) {
  // The 5 stands between two good rows, so both the left-out position and the joined chain can be
  // checked.
  const Json rows = Json::array({Json{{"length_m", 1}}, 5, Json{{"length_m", 2}, {"direction", "up"}}});
  const auto placed = place_segment_chain(rows, {.rows_not_maps = RowsNotMaps::skip});
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[1].position, 2u);
  // The row after the gap starts at (1, 0), where the first row ended, while its position is still
  // 2.
  EXPECT_NEAR(placed[1].start.x, 1.0, kMetreTolerance);
  // The boundary sketch tracks the left-out row as dropped, so its later indexes move up.
  EXPECT_EQ(boundary::_dropped_segment_indices(rows), std::vector<int>{1});

  try {
    place_segment_chain(rows, {.rows_not_maps = RowsNotMaps::fail, .list_key = "mwSketchSegments"});
    // Reached when nothing was thrown. An exception of another type is not caught below and fails
    // the test as well.
    FAIL() << "a row that is not a map must fail";
  } catch (const InvalidInputError& error) {
    // The message counts rows from 1, so index 1 is reported as 2, and it names the list through
    // list_key. The whole text is compared, so rewording it means changing this line too.
    EXPECT_STREQ(error.what(), "Baris ke-2 pada mwSketchSegments tidak valid: harus berupa objek");
  }
}

// A row whose chord overflows the doubles would carry an infinite length into every total;
// every chain leaves it out and runs on from the last row kept.
TEST(SketchRows, LengthsPastTheDoublesRangeAreNoSegment) {
  // Each coordinate is finite, but the difference is 2e308, past the largest double of about
  // 1.8e308, and becomes infinite. Checking the coordinates alone would not catch this row.
  const Json rows = Json::array({Json{{"length_m", 2}},
                                 Json{{"start_x", -1e308}, {"start_y", 0}, {"end_x", 1e308}, {"end_y", 0}},
                                 Json{{"direction", "up"}, {"length_m", 1}}});
  // Both ways of measuring have to reject the row, as each starts from the same overflowing
  // difference.
  for (SegmentLength length : {SegmentLength::chord, SegmentLength::arc}) {
    const auto placed = place_segment_chain(rows, {.length = length});
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1].position, 2u);
    EXPECT_DOUBLE_EQ(placed[1].start.x, 2.0);
  }
  for (const SketchChain& chain : kSketchChains) {
    const Json normalized = chain.normalize(rows);
    ASSERT_EQ(normalized.size(), 2u) << chain.name;
    // The last row starts at x = 2, where the first ended, and not at the 1e308 of the row left
    // out.
    EXPECT_DOUBLE_EQ(normalized[1]["start_x"].get<double>(), 2.0) << chain.name;
    EXPECT_TRUE(std::isfinite(normalized[1]["length_m"].get<double>())) << chain.name;
  }
}

TEST(SketchRows, VoidRowsAndTheirPolygonPoints) {
  // The shape is trimmed and read in either case. The blank center_y and the absent length_m both
  // become 0, so a rect can come back without a length.
  const VoidRow rect = read_void_row(Json{{"shape", " RECT "}, {"center_x", "1.5"}, {"center_y", ""}, {"width_m", 2}});
  EXPECT_EQ(rect.shape, "rect");
  EXPECT_DOUBLE_EQ(rect.center.x, 1.5);
  EXPECT_DOUBLE_EQ(rect.center.y, 0.0);
  EXPECT_DOUBLE_EQ(rect.width_m, 2.0);
  EXPECT_DOUBLE_EQ(rect.length_m, 0.0);
  // An unknown shape is taken as a rect and not refused.
  EXPECT_EQ(read_void_row(Json{{"shape", "triangle"}}).shape, "rect");
  EXPECT_EQ(read_void_row(Json{{"shape", " Circle "}, {"radius_m", "0.25"}}).shape, "circle");
  EXPECT_DOUBLE_EQ(read_void_row(Json{{"shape", "circle"}, {"radius_m", "0.25"}}).radius_m, 0.25);

  struct PolyCase {
    const char* points;
    std::size_t sketch_count;  // a repeated closing point dropped from three points on
    std::size_t engine_count;  // and from two
  };
  // Points may be maps or arrays, and the extra 9 in an array is ignored. In the first case the
  // fourth point repeats the first and goes under both rules. Two equal points stay two for the
  // sketch but become one for the engine. In the third case the text, the 5 and the one-element
  // array are skipped, while the map with an unreadable x counts, which makes two.
  const PolyCase polys[] = {
      {R"([{"x": 0, "y": 0}, [1, 0, 9], {"x": 1, "y": "1"}, {"x": 0, "y": 0}])", 3, 3},
      {R"([[0, 0], [0, 0]])", 2, 1},
      {R"([{"x": 0, "y": 0}, "junk", 5, [1], {"x": "a", "y": 2}])", 2, 2},
      {R"("none")", 0, 0},
  };
  for (const PolyCase& c : polys) {
    const Json row{{"shape", "poly"}, {"points", Json::parse(c.points)}};
    EXPECT_EQ(read_void_row(row).points.size(), c.sketch_count) << c.points;
    // The boundary sketch's own reader has to agree with the shared one under its default rule.
    EXPECT_EQ(boundary::_void_poly_points(row).size(), c.sketch_count) << c.points;
    EXPECT_EQ(read_void_row(row, {.closing_point = RepeatedClosingPoint::dropped_from_two_points}).points.size(),
              c.engine_count)
        << c.points;
  }
  // An unreadable coordinate of a point is 0, its entry kept.
  const Json odd{{"shape", "poly"}, {"points", Json::parse(R"([{"x": "a", "y": 2}])")}};
  ASSERT_EQ(void_points(odd).size(), 1u);
  EXPECT_DOUBLE_EQ(void_points(odd)[0].x, 0.0);
}

// A slab arc's control point: drawing and the engine keep a stored one at the origin, the
// sketch's normalising takes it for lost; with neither key both take the default arc's.
TEST(SketchRows, SlabArcControlPoints) {
  const PointXY start{0, 0};
  const PointXY end{2, 0};
  // Taken from the sketch's own function, so the cases check when the default arc is used, not
  // where its control point lies.
  const PointXY fallback = boundary::_default_arc_control(0, 0, 2, 0);
  struct ControlCase {
    Json row;
    PointXY kept;
    PointXY default_arc;
  };
  // The two rules part where the control reads as (0, 0), whether stored as zeros or left over
  // from a blank. One key is enough to count as stored: control_y 3 alone gives (0, 3), with the
  // absent x read as 0.
  const ControlCase cases[] = {
      {{{"control_x", 1}, {"control_y", 1}}, {1, 1}, {1, 1}},
      {Json::object(), fallback, fallback},
      {{{"control_x", 0}, {"control_y", 0}}, {0, 0}, fallback},
      {{{"control_x", ""}}, {0, 0}, fallback},
      {{{"control_y", 3}}, {0, 3}, {0, 3}},
  };
  for (const ControlCase& c : cases) {
    const PointXY kept = slab_edge_control(c.row, start, end, ControlAtOrigin::kept);
    const PointXY normalised = slab_edge_control(c.row, start, end, ControlAtOrigin::default_arc);
    EXPECT_NEAR(kept.x, c.kept.x, kMetreTolerance) << c.row.dump();
    EXPECT_NEAR(kept.y, c.kept.y, kMetreTolerance) << c.row.dump();
    EXPECT_NEAR(normalised.x, c.default_arc.x, kMetreTolerance) << c.row.dump();
    EXPECT_NEAR(normalised.y, c.default_arc.y, kMetreTolerance) << c.row.dump();

    // The same control keys on a full edge row. The normalising pass has to follow the default_arc
    // column, so a control stored at the origin does not survive it.
    Json edge{{"start_x", 0}, {"start_y", 0}, {"end_x", 2}, {"end_y", 0}, {"shape", " ARC "}};
    edge.update(c.row);
    const Json normalized = boundary::_normalize_slab_segments(Json::array({edge}));
    ASSERT_EQ(normalized.size(), 1u) << c.row.dump();
    EXPECT_EQ(normalized[0]["shape"], "arc");
    EXPECT_NEAR(normalized[0]["control_x"].get<double>(), c.default_arc.x, kMetreTolerance) << c.row.dump();
    EXPECT_NEAR(normalized[0]["control_y"].get<double>(), c.default_arc.y, kMetreTolerance) << c.row.dump();
  }
}

// Axis rows read with absent, blank and unreadable values, as the grid sketches normalise them.
TEST(SketchRows, AxisRowsFromAbsentBlankAndUnreadableValues) {
  struct AxisCase {
    const char* name;
    Json row;
    PointXY start;
    PointXY end;
    // Empty where the axis has no length and has to be dropped.
    const char* direction;  // as normalised
    double angle_deg;
  };
  // An absent start reads as (0, 0), while an absent end falls on the start, which leaves no
  // length. A blank direction is worked out from the points: (0, 0) to (-3, 0) is "left" at 180.
  // An unknown word becomes "right", yet the angle still comes from the points, so "north" ends
  // with "right" and 90. A readable angle is kept even against the points, as the 45 shows.
  const AxisCase cases[] = {
      {"whole", {{"start", {1, 0}}, {"end", {1, 4}}, {"direction", "up"}, {"angle_deg", 90}}, {1, 0}, {1, 4}, "up", 90},
      {"start absent", {{"end", {0, 3}}}, {0, 0}, {0, 3}, "up", 90},
      {"end absent", {{"start", {2, 2}}}, {2, 2}, {2, 2}, "", 0},
      {"unreadable coordinate", {{"start", {"a", 1}}, {"end", {5, "1"}}}, {0, 1}, {5, 1}, "right", 0},
      {"short pair", {{"start", {1}}, {"end", {1, 2}}}, {1, 0}, {1, 2}, "up", 90},
      {"direction blank", {{"start", {0, 0}}, {"end", {-3, 0}}, {"direction", "  "}}, {0, 0}, {-3, 0}, "left", 180},
      {"direction unknown", {{"start", {0, 0}}, {"end", {0, 2}}, {"direction", "north"}}, {0, 0}, {0, 2}, "right", 90},
      {"angle unreadable", {{"start", {0, 0}}, {"end", {0, 2}}, {"angle_deg", "x"}}, {0, 0}, {0, 2}, "up", 90},
      {"angle kept", {{"start", {0, 0}}, {"end", {0, 2}}, {"angle_deg", "45"}}, {0, 0}, {0, 2}, "up", 45},
  };
  for (const AxisCase& c : cases) {
    // The plain reader keeps an axis without length; dropping it is the job of the normalising
    // pass below.
    const AxisRow read = read_axis_row(c.row);
    EXPECT_DOUBLE_EQ(read.start.x, c.start.x) << c.name;
    EXPECT_DOUBLE_EQ(read.start.y, c.start.y) << c.name;
    EXPECT_DOUBLE_EQ(read.end.x, c.end.x) << c.name;
    EXPECT_DOUBLE_EQ(read.end.y, c.end.y) << c.name;
    const Json normalized = grid_sketch::_normalize_axis_segments(Json::array({c.row}));
    if (std::string(c.direction).empty()) {
      EXPECT_TRUE(normalized.empty()) << c.name;  // an axis without length is dropped
      // No row is left to index, so the checks below have to be skipped.
      continue;
    }
    ASSERT_EQ(normalized.size(), 1u) << c.name;
    EXPECT_EQ(normalized[0]["direction"], c.direction) << c.name;
    EXPECT_NEAR(normalized[0]["angle_deg"].get<double>(), c.angle_deg, 1e-9) << c.name;
  }
}

// A grid row's rotation: the older rotationDeg stands in only for a blank rotation_deg, not
// for an unreadable one.
TEST(SketchRows, GridRotationsAndPlacements) {
  struct RotationCase {
    Json row;
    double expected;
  };
  // Null and blanks both count as blank and let rotationDeg in, where the text "60" is read as a
  // number. The unreadable "abc" blocks it and gives 0.
  const RotationCase rotations[] = {
      {{{"rotation_deg", 30}, {"rotationDeg", 60}}, 30},  {{{"rotation_deg", ""}, {"rotationDeg", 60}}, 60},
      {{{"rotation_deg", nullptr}, {"rotationDeg", "60"}}, 60}, {{{"rotation_deg", "abc"}, {"rotationDeg", 60}}, 0},
      {{{"rotationDeg", 90}}, 90},                         {{{"rotation_deg", " "}, {"rotationDeg", " "}}, 0},
      {Json::object(), 0},
  };
  for (const RotationCase& c : rotations) {
    EXPECT_DOUBLE_EQ(read_rotation_deg(c.row), c.expected) << c.row.dump();
    // The shared reader, the grid helper and the footing pass must agree on each row.
    EXPECT_DOUBLE_EQ(grid_sketch::item_rotation_deg(c.row), c.expected) << c.row.dump();
    // The rows carry no placement keys and the second argument is empty, yet each still has to
    // give one footing.
    const Json footings = grid_sketch::_normalize_footings(Json::array({c.row}), Json::object());
    ASSERT_EQ(footings.size(), 1u);
    EXPECT_DOUBLE_EQ(footings[0]["rotation_deg"].get<double>(), c.expected) << c.row.dump();
  }

  // Values are copied as they stand, so "2" stays text. Missing placement keys are written as
  // null, a node_axes that is no list becomes an empty one, and keys already in the target, such
  // as "kept", remain.
  const Json source{{"x_index", "2"}, {"node_key", "1.0000|2.0000"}, {"node_axes", "none"}, {"center_y", 4}};
  Json copied{{"kept", true}};
  copy_grid_placement(source, copied);
  EXPECT_EQ(copied, Json::parse(R"({"kept": true, "x_index": "2", "y_index": null, "node_key": "1.0000|2.0000",
                                   "center_x": null, "center_y": 4, "node_axes": []})"));
  // Blank, negative and unreadable entries are skipped, " 2 " is read as 2 and 3.7 is cut to 3;
  // the order is kept.
  EXPECT_EQ(read_node_axes(Json{{"node_axes", {1, "", " 2 ", -1, "x", 3.7}}}), (std::vector<long long>{1, 2, 3}));
}

}  // namespace
}  // namespace kalvoro::geometry::rows
