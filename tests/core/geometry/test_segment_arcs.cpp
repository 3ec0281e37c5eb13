// Arcs and fillets on a whole segment-chain model: the suggested bulge, turning a segment
// into an arc and back, the fillet's tangent arc with every refusal, and the hosts kept on
// their segments when the arc is inserted.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "core/geometry/segment_arcs.h"
#include "core/geometry/segment_rows.h"

namespace kalvoro::geometry::segment {
namespace {

// Absolute tolerance in metres; the models here span a few metres up to some tens, so it needs no
// scaling.
constexpr double kTolerance = 1e-9;

Json line(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}, {"height_m", 3.0}};
}

// Normalising first fills in the derived fields the calls read, such as length_m, and drops
// zero-length rows, so the model can hold fewer segments than the rows passed in.
SketchModel model_of(const Json& rows) {
  SketchModel model;
  model.segments = _normalize_segments(rows);
  return model;
}

TEST(SegmentArcs, TheSuggestedBulgeFollowsTheLength) {
  const std::vector<std::pair<double, double>> cases{{5.0, 0.9}, {0.5, 0.2}, {20.0, 2.5}, {0.05, 0.2}};
  for (const auto& [length, bulge] : cases)
    EXPECT_NEAR(_suggested_arc_bulge_m(Json{{"length_m", length}}), bulge, kTolerance) << length;
  // A row that is already an arc gets its stored bulge back, sign included, not the 0.9 its length
  // would suggest.
  EXPECT_DOUBLE_EQ(_suggested_arc_bulge_m(Json{{"length_m", 5.0}, {"geometry_type", "arc"}, {"arc_bulge_m", -0.4}}),
                   -0.4);
  // A row without a length ends at the lower limit, as a very short one does.
  EXPECT_NEAR(_suggested_arc_bulge_m(Json::object()), 0.2, kTolerance);
}

TEST(SegmentArcs, AnArcKeepsItsEndpointsAndZeroMakesItALineAgain) {
  // The middle segment has a chord of 2, so a bulge of 1 is half the chord and makes a half circle
  // of radius 1 and length pi.
  SketchModel model = model_of(Json::array({line(-2, 0, 0, 0), line(0, 0, 2, 0), line(2, 0, 2, 3)}));
  model.practical_beams = Json::array({Json{{"segment_index", 1}, {"position_ratio", 0.5}, {"length_m", 1.0}}});
  const SketchModel arc = _apply_arc_to_segment(model, 1, 1.0);
  EXPECT_EQ(arc.segments[1]["geometry_type"], "arc");
  EXPECT_NEAR(arc.segments[1]["length_m"].get<double>(), std::numbers::pi, 1e-9);
  // The arc keeps both endpoints, so nothing is passed on to the neighbours and their rows stay
  // equal field by field.
  EXPECT_EQ(arc.segments[0], model.segments[0]);
  EXPECT_EQ(arc.segments[2], model.segments[2]);
  // The beam began at 1.0; it has to take the new length of the segment that carries it.
  EXPECT_NEAR(arc.practical_beams[0]["length_m"].get<double>(), std::numbers::pi, 1e-9);

  // A bulge this small counts as none, so the row loses arc_bulge_m altogether and its length
  // returns to the chord.
  const SketchModel back = _apply_arc_to_segment(arc, 1, 1e-7);
  EXPECT_EQ(back.segments[1]["geometry_type"], "line");
  EXPECT_FALSE(back.segments[1].contains("arc_bulge_m"));
  EXPECT_DOUBLE_EQ(back.segments[1]["length_m"].get<double>(), 2.0);
  // An index past the end changes nothing.
  EXPECT_EQ(_apply_arc_to_segment(model, 7, 1.0).segments, model.segments);
}

TEST(SegmentArcs, AFilletRoundsTheCornerWithATangentArc) {
  SketchModel model = model_of(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)}));
  // The column refers to the corner by its key, x and y written with four decimals. The fillet
  // removes that node, so the reference has to be moved.
  model.main_columns = Json::array({Json{{"host_mode", "node"}, {"node_key", "4.0000|0.0000"}, {"segment_index", 0}}});
  // The corner is worked out first and passed on with the radius; it is usable only while its
  // refusal is empty.
  const FilletCorner corner = _fillet_corner(model.segments, "4.0000|0.0000");
  ASSERT_TRUE(corner.refusal.empty()) << corner.refusal;
  const FilletResult result = _fillet_corner_with_radius(model, "4.0000|0.0000", corner, 1.0, "MW");
  ASSERT_TRUE(result.refusal.empty()) << result.refusal;
  const Json& rows = result.model.segments;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(result.arc_index, 1);
  // At a right angle the cut on each leg equals the radius, so radius 1 trims the first leg to
  // (3,0) and starts the second at (4,1).
  EXPECT_NEAR(rows[0]["end_x"].get<double>(), 3.0, kTolerance);
  EXPECT_NEAR(rows[1]["start_x"].get<double>(), 3.0, kTolerance);
  EXPECT_NEAR(rows[1]["end_x"].get<double>(), 4.0, kTolerance);
  EXPECT_NEAR(rows[1]["end_y"].get<double>(), 1.0, kTolerance);
  // Half the sweep is 45 degrees, so the bulge is 1 - cos 45, about 0.293. It is negative because
  // the chain turns left and the arc lies to the right of its chord.
  EXPECT_NEAR(rows[1]["arc_bulge_m"].get<double>(), -(1.0 - std::sqrt(0.5)), 1e-9);
  EXPECT_NEAR(rows[1]["length_m"].get<double>(), std::numbers::pi / 2.0, 1e-9);
  EXPECT_EQ(rows[1]["height_m"], 3.0);
  EXPECT_EQ(rows[1]["base_mark"], "MW");
  const std::optional<ArcGeometry> arc = _arc_geometry_from_endpoints(3, 0, 4, 1, rows[1]["arc_bulge_m"].get<double>());
  ASSERT_TRUE(arc);
  EXPECT_NEAR(arc->center_x, 3.0, 1e-9);
  EXPECT_NEAR(arc->center_y, 1.0, 1e-9);
  EXPECT_NEAR(rows[2]["start_y"].get<double>(), 1.0, kTolerance);
  // The column on the rounded corner moved to the nearest node that is left.
  ASSERT_EQ(result.model.main_columns.size(), 1u);
  EXPECT_NE(result.model.main_columns[0]["node_key"], "4.0000|0.0000");
}

TEST(SegmentArcs, AFilletKeepsEveryMarkerOnItsSegment) {
  SketchModel model = model_of(
      Json::array({line(0, 0, 4, 0), line(4, 0, 4, 4), line(4, 4, 8, 4), line(8, 4, 8, 8), line(8, 8, 12, 8)}));
  // The opening sits on the segment just after the corner, the finish on the last one. The arc
  // goes in at index 2, so both hosts move up by one, to 3 and 5.
  model.openings = Json::array({Json{{"segment_index", 2}, {"position_ratio", 0.4}}});
  model.finish_assignments = _normalize_finish_assignments(Json::array({Json{{"segment_index", 4}, {"acian_enabled", true}}}));
  const std::string node = "4.0000|4.0000";  // between segments 1 and 2
  const FilletResult result = _fillet_corner_with_radius(model, node, _fillet_corner(model.segments, node), 0.5, "MW");
  ASSERT_TRUE(result.refusal.empty()) << result.refusal;
  EXPECT_EQ(result.arc_index, 2);
  EXPECT_EQ(result.model.openings[0]["segment_index"], 3);
  // The ratio stays 0.4 although the host lost 0.5 m at its start; it is not recomputed to hold
  // the opening's place.
  EXPECT_DOUBLE_EQ(result.model.openings[0]["position_ratio"].get<double>(), 0.4);
  EXPECT_EQ(result.model.finish_assignments[0]["segment_index"], 5);

  // The closing corner of a closed chain appends the arc and renumbers nothing.
  SketchModel closed = model_of(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3), line(4, 3, 0, 0)}));
  // The corner at (0,0) joins the end of segment 2 to the start of segment 0. Half its angle has a
  // tangent of 1/3, so radius 0.3 trims 0.9 from both sides.
  closed.openings = Json::array({Json{{"segment_index", 0}, {"position_ratio", 0.5}}});
  const FilletResult closing =
      _fillet_corner_with_radius(closed, "0.0000|0.0000", _fillet_corner(closed.segments, "0.0000|0.0000"), 0.3, "MW");
  ASSERT_TRUE(closing.refusal.empty()) << closing.refusal;
  EXPECT_EQ(closing.arc_index, 3);
  EXPECT_EQ(closing.model.openings[0]["segment_index"], 0);
}

TEST(SegmentArcs, EveryFilletRefusalNamesItsReason) {
  // This row differs from a valid corner's second leg only by being an arc, so the refusal can
  // come from nothing else.
  Json arc_second = line(4, 0, 4, 3);
  arc_second["geometry_type"] = "arc";
  arc_second["arc_bulge_m"] = 0.5;
  struct Case {
    const char* name;
    Json rows;
    std::string node;
    double radius_m;
    std::string refusal;
  };
  // The messages are compared word for word. In the last two cases the radius decides: 1.0 needs a
  // cut of 1.0 on a leg of 0.8, and 1e-7 gives a bulge of about 3e-8, too flat for an arc.
  const std::vector<Case> cases{
      {"open end", Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)}), "0.0000|0.0000", 1.0,
       "Pilih node sudut yang menghubungkan tepat 2 segmen MW terlebih dahulu."},
      {"three meet", Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3), line(4, 3, 4, 0)}), "4.0000|0.0000", 1.0,
       "Pilih node sudut yang menghubungkan tepat 2 segmen MW terlebih dahulu."},
      {"unreadable node", Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)}), "x|y", 1.0,
       "Pilih node sudut yang menghubungkan tepat 2 segmen MW terlebih dahulu."},
      {"end to end", Json::array({line(0, 0, 4, 0), line(4, 3, 4, 0)}), "4.0000|0.0000", 1.0,
       "FILLET saat ini hanya mendukung sudut end-to-start pada rantai segmen MW."},
      {"an arc", Json::array({line(0, 0, 4, 0), arc_second}), "4.0000|0.0000", 1.0,
       "FILLET saat ini hanya mendukung dua segmen lurus."},
      {"collinear", Json::array({line(0, 0, 4, 0), line(4, 0, 8, 0)}), "4.0000|0.0000", 1.0,
       "Sudut node tidak valid untuk fillet."},
      {"radius too large", Json::array({line(0, 0, 4, 0), line(4, 0, 4, 0.8)}), "4.0000|0.0000", 1.0,
       "Radius terlalu besar untuk panjang segmen yang terhubung."},
      {"no sagitta", Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)}), "4.0000|0.0000", 1e-7,
       "Radius fillet tidak menghasilkan arc yang valid."},
  };
  for (const Case& item : cases) {
    const SketchModel model = model_of(item.rows);
    const FilletCorner corner = _fillet_corner(model.segments, item.node);
    // A refusal can come from either step. The corner's own message wins, and the radius is tried
    // only on a corner that was accepted.
    const std::string refusal =
        corner.refusal.empty() ? _fillet_corner_with_radius(model, item.node, corner, item.radius_m, "MW").refusal
                               : corner.refusal;
    EXPECT_EQ(refusal, item.refusal) << item.name;
  }
}

// Random corners: the arc leaves each trimmed segment along its direction and the chain
// stays joined end to start.
TEST(SegmentArcs, FilletsOnRandomCornersAreTangentAndJoined) {
  // The fixed seed makes a failing trial number repeatable.
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> coordinate(-20.0, 20.0);
  std::uniform_real_distribution<double> share(0.05, 0.9);
  int made = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const double ax = coordinate(random), ay = coordinate(random);
    const double nx = coordinate(random), ny = coordinate(random);
    const double bx = coordinate(random), by = coordinate(random);
    SketchModel model = model_of(Json::array({line(ax, ay, nx, ny), line(nx, ny, bx, by)}));
    if (model.segments.size() != 2) continue;
    // The key is taken from the normalised row, so it is formatted as the fillet code formats it.
    const std::string node = _segment_node_keys(model.segments[0]).second;
    const FilletCorner corner = _fillet_corner(model.segments, node);
    if (!corner.refusal.empty()) continue;
    // The radius stays under 0.45 of the shorter leg, which fits a right angle. Sharper corners
    // need longer cuts and may still be refused; those trials are skipped.
    const double shorter = std::min(model.segments[0]["length_m"].get<double>(), model.segments[1]["length_m"].get<double>());
    const FilletResult result = _fillet_corner_with_radius(model, node, corner, share(random) * shorter * 0.5, "MW");
    if (!result.refusal.empty()) continue;
    ++made;
    const Json& rows = result.model.segments;
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(rows[i]["end_x"].get<double>(), rows[i + 1]["start_x"].get<double>(), 1e-9) << trial;
      EXPECT_NEAR(rows[i]["end_y"].get<double>(), rows[i + 1]["start_y"].get<double>(), 1e-9) << trial;
    }
    const std::optional<ArcGeometry> arc =
        _arc_geometry_from_endpoints(rows[1]["start_x"].get<double>(), rows[1]["start_y"].get<double>(),
                                     rows[1]["end_x"].get<double>(), rows[1]["end_y"].get<double>(),
                                     rows[1]["arc_bulge_m"].get<double>());
    ASSERT_TRUE(arc) << trial;
    // Tangency: the radius at each tangent point stands square to the straight segment there.
    for (const auto& [segment, endpoint] : {std::pair{0, "end"}, std::pair{2, "start"}}) {
      const Json& row = rows[segment];
      const double dx = row["end_x"].get<double>() - row["start_x"].get<double>();
      const double dy = row["end_y"].get<double>() - row["start_y"].get<double>();
      const double px = row[std::string(endpoint) + "_x"].get<double>() - arc->center_x;
      const double py = row[std::string(endpoint) + "_y"].get<double>() - arc->center_y;
      // This is the cosine of the angle between segment and radius. Dividing by both lengths keeps
      // the tolerance independent of the corner's size.
      EXPECT_NEAR((dx * px + dy * py) / (std::hypot(dx, dy) * std::hypot(px, py)), 0.0, 1e-7) << trial;
    }
  }
  // Without this lower bound the test would pass even if the trials were all skipped.
  EXPECT_GT(made, 100);
}

}  // namespace
}  // namespace kalvoro::geometry::segment
