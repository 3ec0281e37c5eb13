/*
 * Checks how raw sketch rows become measured segments and how those add up to the summary of a
 * wall. Normalizing chains the rows from a running point, settles each one's length and height,
 * and drops rows without length. Marks then group segments into families, and the summary counts
 * the segments, openings, columns and beams that belong to the mark asked for. Geometry tests
 * repeat at three scales with tolerances that scale too, so a fixed cut-off hidden in the code
 * would show. Normalizing and summing both refuse list entries that are not maps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/architecture/boundary_summaries.h"
#include "core/architecture/sketch_summaries.h"
#include "core/common/errors.h"
#include "core/geometry/segment_rows.h"

namespace kalvoro::architecture {
namespace {

// Factors of a thousandth, one and a thousand, applied to plan lengths; heights are not scaled.
constexpr double kScales[] = {1e-3, 1.0, 1e3};

// Gives coordinates but neither length nor height, so the code under test has to derive the one
// and fall back to the wall's value for the other.
Json line(double x0, double y0, double x1, double y1, const char* mark) {
  return {{"start_x", x0}, {"start_y", y0}, {"end_x", x1}, {"end_y", y1}, {"base_mark", mark}};
}

// The two engine chains read a direction that is not a preset each by its own rule: the
// masonry chain runs it right, the boundary chain along angle_deg (a blank, 0 or false
// direction runs right in both).
TEST(SketchSummaries, EachEngineChainRunsAnOtherDirectionByItsOwnRule) {
  struct DirectionCase {
    Json direction;  // null: absent
    bool boundary_by_angle;
  };
  const DirectionCase cases[] = {{Json(), false},          {Json(""), false},        {Json(0), false},
                                 {Json(false), false},     {Json(" Left "), false},  {Json("by_angle"), true},
                                 {Json("diagonal"), true}, {Json("sideways"), true}, {Json(5), true}};
  for (double s : kScales) {
    for (const DirectionCase& c : cases) {
      // The angle is 90 in each case, so a chain that follows it ends at (0, 2s) and one that
      // ignores it at (2s, 0), or at (-2s, 0) for left. The two outcomes cannot be confused.
      Json row = {{"length_m", 2 * s}, {"angle_deg", 90}};
      // A null case leaves the key out altogether; it does not store a null under it.
      if (!c.direction.is_null()) row["direction"] = c.direction;
      // The padded, capitalised spelling must still be recognised as the left preset.
      const bool left = c.direction == Json(" Left ");
      const Json masonry = _normalize_sketch_segments({{"mwSketchSegments", Json::array({row})}}, 3.0);
      ASSERT_EQ(masonry.size(), 1u) << row.dump();
      EXPECT_NEAR(masonry[0]["end_x"].get<double>(), left ? -2 * s : 2 * s, 1e-15 * s) << row.dump();
      EXPECT_NEAR(masonry[0]["end_y"].get<double>(), 0.0, 1e-15 * s) << row.dump();
      const Json boundary = _normalize_floor_finish_sketch_segments(Json::array({row}));
      ASSERT_EQ(boundary.size(), 1u) << row.dump();
      EXPECT_NEAR(boundary[0]["end_x"].get<double>(), c.boundary_by_angle ? 0.0 : (left ? -2 * s : 2 * s), 1e-12 * s)
          << row.dump();
      EXPECT_NEAR(boundary[0]["end_y"].get<double>(), c.boundary_by_angle ? 2 * s : 0.0, 1e-12 * s) << row.dump();
    }
  }
}

TEST(SketchSummaries, EngineSegmentsRunByCoordinatesOrPresetDirections) {
  for (double s : kScales) {
    // Traced at scale 1: the first row runs from (0, 0) to (3, 0), the second up to (3, 2.5), the
    // third has no length, the fourth runs right to (4, 2.5), and the last goes from (4, 9) to (5,
    // 9). Dropping the third row shifts the indexes, so input row 3 is read as segments[2].
    const Json payload{{"mwSketchSegments",
                        Json::array({{{"direction", "right"}, {"length_m", 3 * s}, {"tag", "kept"}},
                                     {{"direction", " UP "}, {"length_m", 2.5 * s}, {"height_m", 0}},
                                     {{"direction", "up"}, {"length_m", 0}},
                                     {{"direction", "by_angle"}, {"angle_deg", 90}, {"length_m", s}, {"height_m", "2.7"}},
                                     {{"start_x", ""}, {"start_y", 9 * s}, {"end_x", 5 * s}, {"end_y", 9 * s}}})}};
    const Json segments = _normalize_sketch_segments(payload, 3.2);
    ASSERT_EQ(segments.size(), 4u) << s;  // the zero-length row is dropped
    // Keys the normalizer does not use are carried through to the segment.
    EXPECT_EQ(segments[0]["tag"], "kept");
    EXPECT_EQ(segments[0]["height_m"], 3.2);
    EXPECT_NEAR(segments[1]["end_x"].get<double>(), 3 * s, 1e-15 * s);
    EXPECT_NEAR(segments[1]["end_y"].get<double>(), 2.5 * s, 1e-15 * s);
    // A height of 0 is a given height, so it is raised to the 0.1 minimum and does not take the
    // wall's 3.2. Only the first row, which has none, takes that.
    EXPECT_EQ(segments[1]["height_m"], 0.1);
    // The engine knows only the four presets: any other direction runs right.
    EXPECT_NEAR(segments[2]["end_x"].get<double>(), 4 * s, 1e-15 * s);
    EXPECT_NEAR(segments[2]["end_y"].get<double>(), 2.5 * s, 1e-15 * s);
    // A number stored as text is read as a number.
    EXPECT_EQ(segments[2]["height_m"], 2.7);
    // A blank coordinate takes the running point.
    EXPECT_NEAR(segments[3]["start_x"].get<double>(), 4 * s, 1e-15 * s);
    EXPECT_NEAR(segments[3]["length_m"].get<double>(), s, 1e-12 * s);
  }
  // A wrong entry inside the list is an error, while a value that is not a list at all counts as
  // no segments.
  EXPECT_THROW(_normalize_sketch_segments({{"mwSketchSegments", Json::array({"x"})}}, 3.0), InvalidInputError);
  EXPECT_TRUE(_normalize_sketch_segments({{"mwSketchSegments", "x"}}, 3.0).empty());
}

// An arc counts the length the sketch shows, never its chord or a stale stored length.
TEST(SketchSummaries, ArcSegmentsCountTheirArcLength) {
  struct ArcCase {
    double bulge;  // at scale 1, on a chord of 2 m
    // For a bulge of 0.5 on a 2 m chord the radius is (1 + 0.25) / (2 x 0.5) = 1.25 and the arc 2
    // x 1.25 x asin(0.8) = 2.318. The sign only chooses the side. A bulge of 1.0 is a half circle,
    // and 1.5 goes beyond it, where the plain arcsine would give too short an arc. At 5e-7 the arc
    // and its chord differ by far less than the tolerance.
    double length;
  } cases[] = {{0.5, 2.318238045}, {-0.5, 2.318238045}, {1.0, M_PI}, {1.5, 4.258772800738}, {5e-7, 2.0}};
  for (double s : kScales) {
    for (const ArcCase& c : cases) {
      Json row = line(0, 0, 2 * s, 0, "MW");
      row["geometry_type"] = "arc";
      row["arc_bulge_m"] = c.bulge * s;
      row["length_m"] = 3.4 * s;  // stale
      row["height_m"] = 2.0;
      const Json payload{{"mwSketchSegments", Json::array({row})}};
      const Json segments = _normalize_sketch_segments(payload, 3.0);
      ASSERT_EQ(segments.size(), 1u);
      EXPECT_NEAR(segments[0]["length_m"].get<double>(), c.length * s, 1e-9 * s) << c.bulge << " at " << s;
      const MasonrySketchSummary summary = _masonry_sketch_summary(payload);
      EXPECT_NEAR(summary.total_length_m, c.length * s, 1e-9 * s);
      // The area follows the arc length times the 2.0 m height, so an error in length is doubled
      // here, and so is the tolerance.
      EXPECT_NEAR(summary.gross_area_m2, c.length * s * 2.0, 2e-9 * s);
    }
  }
  // The camel-case keys of older rows are read too.
  Json older = line(0, 0, 2, 0, "MW");
  // The capitals check that the type is matched without regard to case.
  older["geometryType"] = "ARC";
  older["arcBulgeM"] = 1.0;
  EXPECT_NEAR(_normalize_sketch_segments({{"mwSketchSegments", Json::array({older})}}, 3)[0]["length_m"].get<double>(),
              M_PI, 1e-12);
}

TEST(SketchSummaries, HeightsLengthsFamiliesAndCodes) {
  const Json segments = _normalize_sketch_segments(
      {{"mwSketchSegments", Json::array({line(0, 0, 2, 0, "A"), line(2, 0, 2, 3, "B"), line(2, 3, 0, 3, "A")})}}, 3.0);
  // The number counts within a mark's family, starting at 1, so the third segment is A-2 and not
  // A-3.
  EXPECT_EQ(_masonry_segment_mark(segments, 0, "MW"), "A-1");
  EXPECT_EQ(_masonry_segment_mark(segments, 1, "MW"), "B-1");
  EXPECT_EQ(_masonry_segment_mark(segments, 2, "MW"), "A-2");
  // An index outside the list has no family to count in; it takes the default mark and the index
  // plus one. That gives MW-6 for 5 and MW-0 for -1.
  EXPECT_EQ(_masonry_segment_mark(segments, 5, "MW"), "MW-6");
  EXPECT_EQ(_masonry_segment_mark(segments, -1, " "), "MW-0");
  EXPECT_EQ(_masonry_segment_marks(segments, "MW"), (std::vector<std::string>{"A-1", "B-1", "A-2"}));
  EXPECT_EQ(_masonry_segment_indexes_for_mark(segments, "A"), (std::vector<long long>{0, 2}));
  // Asking with a null mark matches nothing; it does not mean all marks.
  EXPECT_TRUE(_masonry_segment_indexes_for_mark(segments, Json()).empty());
  EXPECT_EQ(_masonry_segment_base_mark(Json{{"segment_prefix", " W-02 "}}, "MW"), "W-02");
  EXPECT_EQ(_masonry_segment_base_mark(Json::object(), " "), "MW");

  // A segment without a mark belongs to whichever mark is asked.
  const Json unmarked = Json::array({{{"length_m", 1}}, {{"length_m", 1}, {"base_mark", "B"}}});
  EXPECT_EQ(_masonry_segment_indexes_for_mark(unmarked, "A"), (std::vector<long long>{0}));
  EXPECT_EQ(_masonry_segment_indexes_for_mark(unmarked, "B"), (std::vector<long long>{0, 1}));

  // Heights that cannot be read, or whose segment does not exist, use the fallback passed in, and
  // 0.1 is the floor even for that fallback. Lengths have no fallback, so bad text and a bad index
  // both end at 0.1.
  const Json stored = Json::array({{{"height_m", "abc"}, {"length_m", 0.05}}, {{"height_m", 0.02}, {"length_m", "x"}}});
  EXPECT_EQ(_segment_height(stored, 0, 2.5), 2.5);
  EXPECT_EQ(_segment_height(stored, 1, 2.5), 0.1);
  EXPECT_EQ(_segment_height(stored, 2, 0.0), 0.1);
  EXPECT_EQ(_segment_length(stored, 0), 0.1);
  EXPECT_EQ(_segment_length(stored, 1), 0.1);
  EXPECT_EQ(_segment_length(stored, -1), 0.1);
}

// The engine's base mark, beside the sketch's: a mark of blanks only is blank here and
// falls to the default mark, where the sketch gives it "MW".
TEST(SketchSummaries, BaseMarkOfBlanksOnlyTakesTheDefaultMark) {
  struct Case {
    const char* name;
    Json row;
    const char* default_mark;
    const char* engine;
    const char* sketch;
  };
  // Empty and blank are different here: an empty base mark moves on to the segment prefix, while
  // one made of blanks skips the prefix P and goes straight to the default mark. If that default
  // is blank as well, MW is the last resort.
  const Case cases[] = {
      {"blank base mark", {{"base_mark", "   "}}, "W-01", "W-01", "MW"},
      {"blank base mark, default padded", {{"base_mark", " "}, {"segment_prefix", "P"}}, " W-01 ", "W-01", "MW"},
      {"blank base mark, blank default", {{"base_mark", "  "}}, "  ", "MW", "MW"},
      {"empty base mark takes the prefix", {{"base_mark", ""}, {"segment_prefix", " P "}}, "W-01", "P", "P"},
      {"own mark trimmed", {{"base_mark", " A "}}, "W-01", "A", "A"},
      {"no mark", Json::object(), "W-01", "W-01", "W-01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_masonry_segment_base_mark(c.row, c.default_mark), c.engine) << c.name;
    EXPECT_EQ(geometry::segment::_segment_base_mark(c.row, c.default_mark), c.sketch) << c.name;
  }

  // Such a segment is numbered, and counted, in the default mark's family.
  const Json segments = Json::array({line(0, 0, 2, 0, "W-01"), line(2, 0, 4, 0, "  "), line(4, 0, 6, 0, "MW")});
  EXPECT_EQ(_masonry_segment_mark(segments, 1, "W-01"), "W-01-2");
  EXPECT_EQ(_masonry_segment_mark(segments, 2, "W-01"), "MW-1");
  EXPECT_EQ(_masonry_segment_marks(segments, "W-01"), (std::vector<std::string>{"W-01-1", "W-01-2", "MW-1"}));
  EXPECT_EQ(_masonry_segment_indexes_for_mark(segments, "W-01"), (std::vector<long long>{0, 1}));
  // Like a segment without a mark, it belongs to whichever mark is asked.
  EXPECT_EQ(_masonry_segment_indexes_for_mark(segments, "MW"), (std::vector<long long>{1, 2}));
  // The summary picks segments by the same rule as the index lookup: two segments of 2 m each,
  // leaving out the one marked MW.
  const MasonrySketchSummary summary = _masonry_sketch_summary({{"mwSketchSegments", segments}}, "W-01");
  EXPECT_EQ(summary.segment_count, 2);
  EXPECT_NEAR(summary.total_length_m, 4.0, 1e-12);
}

// Marks A (segments 0 and 2, heights 2.8 and 3.2) and B (segment 1) meeting at nodes.
Json two_mark_wall(double s) {
  // The sides are 4s, 3s and 4s long. The node at (4s, 0) is shared by segments 0 and 1, while (0,
  // 0) touches segment 0 only. Openings keep fixed sizes at every scale, and one column names its
  // segment as the text "2". The node keys are built from the scaled coordinates, so they have to
  // match the segment ends.
  Json a0 = line(0, 0, 4 * s, 0, "A");
  a0["height_m"] = 2.8;
  Json b1 = line(4 * s, 0, 4 * s, 3 * s, "B");
  Json a2 = line(4 * s, 3 * s, 0, 3 * s, "A");
  a2["height_m"] = 3.2;
  return {{"mwHeight", 3.0},
          {"mwSketchSegments", Json::array({a0, b1, a2})},
          {"mwSketchOpenings", Json::array({{{"segment_index", 0}, {"width_m", 1.0}, {"height_m", 2.0}, {"qty", 0}},
                                            {{"segment_index", 2}, {"width_m", 0.5}, {"height_m", 1.0}, {"qty", 2}},
                                            {{"segment_index", 1}, {"width_m", 9.0}, {"height_m", 9.0}}})},
          {"mwSketchPracticalColumns", Json::array({{{"segment_index", 0}, {"count", 0}},
                                                    {{"segment_index", "2"}, {"count", 3}},
                                                    {{"segment_index", 1}, {"count", 5}}})},
          {"mwSketchPracticalBeams", Json::array({{{"segment_index", 1}}, {{"segment_index", 2}}})},
          {"mwSketchMainColumns",
           Json::array({{{"host_mode", "node"}, {"node_key", geometry::segment::_node_key(4 * s, 0)}},
                        {{"host_mode", "segment"}, {"segment_index", 1}, {"count", 2}},
                        {{"host_mode", "node"}, {"node_key", geometry::segment::_node_key(0, 0)}}})}};
}

TEST(SketchSummaries, MasonrySummaryOfOneMark) {
  for (double s : kScales) {
    const Json payload = two_mark_wall(s);
    const MasonrySketchSummary a = _masonry_sketch_summary(payload, " A ");
    EXPECT_EQ(a.segment_count, 2) << s;
    EXPECT_NEAR(a.total_length_m, 8 * s, 1e-12 * s);
    EXPECT_NEAR(a.gross_area_m2, 4 * s * 2.8 + 4 * s * 3.2, 1e-12 * s);
    // Segment 0 gives 1.0 x 2.0 once and segment 2 gives 0.5 x 1.0 twice. The tolerance is not
    // scaled because the opening sizes are not.
    EXPECT_NEAR(a.opening_area_m2, 2.0 + 1.0, 1e-12);  // qty 0 counts once; B's opening is left out
    EXPECT_EQ(a.practical_column_count, 1 + 3);         // count 0 counts as 1
    EXPECT_EQ(a.practical_beam_count, 1);
    EXPECT_EQ(a.main_column_count, 2);  // the two node columns; B's segment column is B's only
    EXPECT_EQ(a.height_min_m, 2.8);
    EXPECT_EQ(a.height_max_m, 3.2);

    const MasonrySketchSummary b = _masonry_sketch_summary(payload, "B");
    EXPECT_EQ(b.segment_count, 1);
    EXPECT_EQ(b.main_column_count, 1 + 2);  // the node column shared with A counts for B too
    EXPECT_EQ(b.height_min_m, 3.0);         // the wall height where the segment has none

    const MasonrySketchSummary all = _masonry_sketch_summary(payload);
    EXPECT_EQ(all.segment_count, 3);
    // The whole wall has 1 + 2 + 1 main columns. That is less than the 2 of A plus the 3 of B,
    // since the shared node column counts once here; summaries per mark must not be added up.
    EXPECT_EQ(all.main_column_count, 4);
    EXPECT_EQ(all.practical_column_count, 9);

    // A mark without segments gives zeros throughout, and its heights are 0 too, not the wall
    // height of 3.0.
    const MasonrySketchSummary none = _masonry_sketch_summary(payload, "C");
    EXPECT_EQ(none.segment_count, 0);
    EXPECT_EQ(none.height_min_m, 0.0);
    EXPECT_EQ(none.height_max_m, 0.0);
    EXPECT_EQ(none.opening_area_m2, 0.0);
  }
  EXPECT_EQ(_segment_sketch_opening_area(two_mark_wall(1)["mwSketchOpenings"], 2), 1.0);
  const Json json = masonry_sketch_summary_json(_masonry_sketch_summary(Json::object()));
  ASSERT_EQ(json.size(), 9u);
  // The summary must be written in a fixed order that starts with the segment count, even for an
  // empty payload.
  EXPECT_EQ(json.begin().key(), "segment_count");
  EXPECT_EQ(json["height_max_m"], 0.0);
}

TEST(SketchSummaries, RowsThatAreNotMapsFailTheWall) {
  for (const char* key : {"mwSketchOpenings", "mwSketchPracticalColumns", "mwSketchPracticalBeams", "mwSketchMainColumns"}) {
    Json payload = two_mark_wall(1.0);
    payload[key].push_back("row");
    // The error is caught by hand because its text matters: it has to name the list that holds the
    // bad row. The rows before it are valid, and a bad row must not be passed over just because it
    // belongs to no mark.
    try {
      _masonry_sketch_summary(payload, "A");
      ADD_FAILURE() << key;
    } catch (const InvalidInputError& error) {
      EXPECT_NE(std::string(error.what()).find(key), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace kalvoro::architecture
