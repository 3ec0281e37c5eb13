/*
 * Exercises edits of a beam sketch held in two parts: the rows of spans and a table of support
 * properties keyed by node position. An extend or trim is first planned on the rows, then applied
 * to both parts, so that a moved end and its support share one key. Moves, radius changes and span
 * edits are applied directly and must leave the same agreement. Where a span ends on the middle of
 * another, an anchor in the table names the host span; anchors and supports that no longer belong
 * to a node are dropped.
 */
#include <gtest/gtest.h>

#include "core/geometry/beam_edit_supports.h"
#include "core/geometry/beam_sketch_rows.h"

namespace kalvoro::beam_sketch {
namespace {

constexpr double kTol = 1e-9;
constexpr double kH = 0.5;

Json span(double sx, double sy, double ex, double ey, const char* shape = "line") {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}, {"shape", shape}, {"beam_mark", "B"}};
}

// Runs the spans through the normalization first, so the tests start from complete rows; some read
// fields such as length_m that span() does not set.
Json rows_of(std::initializer_list<Json> spans) { return _normalize_beam_segments(Json(spans), kH); }

const Json kColumn{{"support_type", "column"}, {"width_mm", 400}, {"depth_mm", 400}};
const Json kBeamProps{{"support_type", "column"}, {"width_mm", 250}, {"depth_mm", 500}};

double at(const Json& rows, int index, const char* key) { return rows[static_cast<size_t>(index)][key].get<double>(); }

// The source end moves from y = 1 up to the host at y = 3, and x is pulled from 2.3456 to 2.35.
// Had the end kept 2.3456, it would no longer lie on the anchor's point.
TEST(BeamExtendOntoAnchor, EndLandsOnTheAnchorsRoundedPoint) {
  // The source's line meets the host at x = 2.3456; the anchor keys its point at 0.01 m.
  Json rows = rows_of({span(2.3456, 0, 2.3456, 1), span(0, 3, 10, 3)});
  SupportPropsTable table;
  auto plan = _plan_extend(rows, 0, 1);
  ASSERT_TRUE(plan.accepted()) << plan.refusal;
  auto result = _apply_extend_plan(rows, table, 0, 1, plan, kBeamProps, kH);
  EXPECT_TRUE(result.anchor_stored);
  EXPECT_EQ(result.node_key, "2.3500|3.0000");
  EXPECT_NEAR(at(rows, 0, "end_x"), 2.35, kTol);
  EXPECT_NEAR(at(rows, 0, "end_y"), 3.0, kTol);
  ASSERT_EQ(table.count("2.3500|3.0000"), 1u);
  const Json& anchor = table.at("2.3500|3.0000");
  EXPECT_EQ(anchor["kind"], "anchor");
  // The anchor takes its sizes from kBeamProps but not its type: "column" is replaced by "beam",
  // because a beam carries this end.
  EXPECT_EQ(anchor["support_type"], "beam");
  EXPECT_EQ(anchor["host_segment_index"], 1);
  EXPECT_EQ(anchor["width_mm"], 250);
  EXPECT_EQ(table.size(), 1u);
}

// At x = 3.333 the host lies at y = 0.73 x 3.333 = 2.43309, so both coordinates get rounded, to
// (3.33, 2.43). That point is slightly off the host's line, yet the anchor must survive and the
// source end must give the same key.
TEST(BeamExtendOntoAnchor, OnADiagonalHostEndAndAnchorShareOneKey) {
  Json rows = rows_of({span(3.333, -5, 3.333, -4), span(0, 0, 10, 7.3)});
  SupportPropsTable table;
  auto result = _apply_extend_plan(rows, table, 0, 1, _plan_extend(rows, 0, 1), kBeamProps, kH);
  ASSERT_TRUE(result.anchor_stored);
  EXPECT_EQ(_endpoint_node_key(rows[0], "end"), result.node_key);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table.begin()->first, result.node_key);
  EXPECT_EQ(result.node_key, "3.3300|2.4300");
}

TEST(BeamExtendOntoAnchor, ExistingNodesTakeNoAnchor) {
  // The host's end is already a node: the source joins it.
  Json rows = rows_of({span(10, 0, 10, 1), span(0, 3, 10, 3)});
  SupportPropsTable table;
  auto result = _apply_extend_plan(rows, table, 0, 1, _plan_extend(rows, 0, 1), kBeamProps, kH);
  EXPECT_FALSE(result.anchor_stored);
  EXPECT_EQ(result.node_key, "10.0000|3.0000");
  EXPECT_TRUE(table.empty());
}

TEST(BeamExtendOntoAnchor, AnOrphanedAnchorAtTheOldEndGoes) {
  // The source starts on an anchor of span 2; a trim pulls that start onto the cutter.
  Json rows = rows_of({span(3, -1, 3, 4), span(0, 2, 6, 2), span(0, -1, 6, -1)});
  SupportPropsTable table;
  // The anchor names its host span, its point and the ratio along the host: (3, -1) is halfway
  // along span 2, which runs from x = 0 to 6.
  _store_anchor_support_node(table, SpanAnchor{2, 3, -1, 0.5}, Json{{"support_type", "beam"}});
  _cleanup_support_node_props(rows, table);
  ASSERT_EQ(table.count("3.0000|-1.0000"), 1u);
  // The ratio 0.2 picks the part to cut away. On a source from y = -1 to 4 it falls at y = 0,
  // below the cutter at y = 2, so the lower part goes and the start moves up.
  auto plan = _plan_trim(rows, 0, 1, 0.2, std::nullopt);
  ASSERT_EQ(plan.kind, TrimPlan::Kind::line) << plan.refusal;
  auto result = _apply_trim_plan(rows, table, 0, 1, plan, kBeamProps, kH);
  EXPECT_EQ(result.node_key, "3.0000|2.0000");
  EXPECT_NEAR(at(rows, 0, "start_y"), 2.0, kTol);
  // No span ends at the old start any more, so the anchor on span 2 has to go with it.
  EXPECT_EQ(table.count("3.0000|-1.0000"), 0u);
  ASSERT_EQ(table.count("3.0000|2.0000"), 1u);  // the cutter carries the child beam
  EXPECT_EQ(table.at("3.0000|2.0000")["host_segment_index"], 1);
}

// The kept half becomes a quadratic arc. Its control at x = -2 puts the middle at 0.5 x -2 = -1,
// which is the leftmost point of the circle of radius 1.
TEST(BeamCircleTrimModel, ThroughTheCentreKeepsTheHalfFromTheSmallerAngle) {
  // The cutter crosses at (0, 1) and (0, -1): anchors at both, and the half running
  // counter-clockwise from 90 to 270 degrees (the left one) stays.
  Json rows = rows_of({span(-1, 0, 1, 0, "circle"), span(0, -2, 0, 2)});
  SupportPropsTable table;
  auto plan = _plan_trim(rows, 0, 1, 0.5, std::nullopt);
  ASSERT_EQ(plan.kind, TrimPlan::Kind::circle) << plan.refusal;
  auto result = _apply_trim_plan(rows, table, 0, 1, plan, kBeamProps, kH);
  EXPECT_EQ(rows[0]["shape"], "arc");
  EXPECT_NEAR(at(rows, 0, "start_y"), 1.0, kTol);
  EXPECT_NEAR(at(rows, 0, "end_y"), -1.0, kTol);
  EXPECT_NEAR(at(rows, 0, "control_x"), -2.0, kTol);
  EXPECT_EQ(rows[0]["start_detached"], false);
  // Two anchors are stored, but the result reports one key, that of the arc's end.
  EXPECT_EQ(result.node_key, "0.0000|-1.0000");
  EXPECT_TRUE(result.anchor_stored);
  EXPECT_EQ(table.count("0.0000|1.0000"), 1u);
  EXPECT_EQ(table.count("0.0000|-1.0000"), 1u);
}

// The circle still turns into an arc, but both crossings, (-1, 0) and (1, 0), are nodes already
// and so need no anchor.
TEST(BeamCircleTrimModel, NoAnchorWhereANodeAlreadyLay) {
  // The crossings are the circle's own ends.
  Json rows = rows_of({span(-1, 0, 1, 0, "circle"), span(-2, 0, 2, 0)});
  SupportPropsTable table;
  auto result = _apply_trim_plan(rows, table, 0, 1, _plan_trim(rows, 0, 1, 0.5, std::nullopt), kBeamProps, kH);
  EXPECT_EQ(rows[0]["shape"], "arc");
  EXPECT_FALSE(result.anchor_stored);
  EXPECT_TRUE(table.empty());
}

// The crossings lie at x = +/-0.9924, which the grid rounds to +/-0.99, with y going from 0.123 to
// 0.12. Looking each arc end up by its own key proves that the row followed the rounding.
TEST(BeamCircleTrimModel, ArcEndsFollowTheirAnchorsOffTheGrid) {
  // A cutter at y = 0.123 crosses off the 0.01 m grid; both arc ends land on their anchors.
  Json rows = rows_of({span(-1, 0, 1, 0, "circle"), span(-2, 0.123, 2, 0.123)});
  SupportPropsTable table;
  auto plan = _plan_trim(rows, 0, 1, 0.5, std::nullopt);
  ASSERT_EQ(plan.kind, TrimPlan::Kind::circle);
  _apply_trim_plan(rows, table, 0, 1, plan, kBeamProps, kH);
  for (const char* end : {"start", "end"}) {
    EXPECT_EQ(table.count(_endpoint_node_key(rows[0], end)), 1u) << end;
  }
}

TEST(BeamSpanMoveModel, CarriesTheEndColumnAndTheAnchorOnTheSpan) {
  Json rows = rows_of({span(0, 0, 4, 0), span(10, 0, 12, 0)});
  SupportPropsTable table{{"4.0000|0.0000", kColumn}, {"12.0000|0.0000", kColumn}};
  _store_anchor_support_node(table, SpanAnchor{0, 2, 0, 0.5}, Json{{"support_type", "beam"}});
  _cleanup_support_node_props(rows, table);
  // Copies are needed because each update overwrites rows and table.
  const Json rows_snapshot = rows;
  const SupportPropsTable support_snapshot = table;
  // Two updates of one drag both start from the snapshot.
  _apply_segment_move_from_snapshot(rows, table, 0, 1, 1, 5, 5, rows_snapshot, support_snapshot, kH);
  // From (1, 1) to (2, 3) is a shift of (1, 2), so the end at (4, 0) lands on (5, 2). Added to the
  // first update's shift of (4, 4), it would have reached (9, 6).
  _apply_segment_move_from_snapshot(rows, table, 0, 1, 1, 2, 3, rows_snapshot, support_snapshot, kH);
  EXPECT_NEAR(at(rows, 0, "end_x"), 5.0, kTol);
  EXPECT_NEAR(at(rows, 0, "end_y"), 2.0, kTol);
  EXPECT_EQ(table.count("5.0000|2.0000"), 1u);
  EXPECT_EQ(table.at("5.0000|2.0000")["width_mm"], 400);
  // The anchor halfway along the span shifts by the same amount, from (2, 0) to (3, 2), while the
  // other span's column stays put.
  ASSERT_EQ(table.count("3.0000|2.0000"), 1u);
  EXPECT_EQ(table.at("3.0000|2.0000")["kind"], "anchor");
  EXPECT_EQ(table.count("12.0000|0.0000"), 1u);
  EXPECT_EQ(table.size(), 3u);
}

// The circle's row holds the two ends of a diameter. Around the centre (1, 0), going from radius 1
// to 2 moves them to x = -1 and x = 3, and the columns must be filed under the new keys.
TEST(BeamCircleRadiusModel, SupportsStayOnTheEnds) {
  Json rows = rows_of({span(0, 0, 2, 0, "circle")});
  SupportPropsTable table{{"0.0000|0.0000", kColumn}, {"2.0000|0.0000", kColumn}};
  _set_circle_radius(rows, table, 0, 2.0, kH);
  EXPECT_EQ(table.count("-1.0000|0.0000"), 1u);
  EXPECT_EQ(table.count("3.0000|0.0000"), 1u);
  EXPECT_EQ(table.size(), 2u);
}

TEST(BeamSpanEditModel, ArcsCarryTheirLoneEndSupportLinesLeaveItAtTheNode) {
  // An arc and a line each end alone at a column.
  Json rows = rows_of({span(0, 0, 4, 0, "arc"), span(0, 5, 4, 5)});
  SupportPropsTable table{{"0.0000|0.0000", kColumn}, {"4.0000|0.0000", kColumn},
                          {"0.0000|5.0000", kColumn}, {"4.0000|5.0000", kColumn}};
  // Giving the arc its own length back turns it without resizing it: the 4 m chord along x becomes
  // 4 m straight up, ending at (0, 4).
  const double arc_length = at(rows, 0, "length_m");
  std::string arc_key = _apply_segment_edit(rows, table, 0, "end", SpanEditValues{"up", 90, arc_length, kH}, kH);
  EXPECT_EQ(arc_key, "0.0000|4.0000");
  EXPECT_EQ(table.count("0.0000|4.0000"), 1u);  // carried along
  EXPECT_EQ(table.count("4.0000|0.0000"), 0u);
  std::string line_key = _apply_segment_edit(rows, table, 1, "end", SpanEditValues{"right", 0, 6, kH}, kH);
  EXPECT_EQ(line_key, "6.0000|5.0000");
  EXPECT_EQ(table.count("6.0000|5.0000"), 0u);  // a straight edit leaves it (and the clean-up drops it)
  EXPECT_EQ(table.count("4.0000|5.0000"), 0u);
}

// The column stays because the line still starts at (4, 0); taking it along would leave that line
// without its support.
TEST(BeamSpanEditModel, ArcEndSharedWithAPartnerLeavesTheSupportThere) {
  Json rows = rows_of({span(0, 0, 4, 0, "arc"), span(4, 0, 8, 0)});
  SupportPropsTable table{{"4.0000|0.0000", kColumn}};
  _apply_segment_edit(rows, table, 0, "end", SpanEditValues{"up", 90, at(rows, 0, "length_m"), kH}, kH);
  EXPECT_EQ(table.count("4.0000|0.0000"), 1u);
  EXPECT_NEAR(at(rows, 1, "start_x"), 4.0, kTol);  // the partner did not move
}

}  // namespace
}  // namespace kalvoro::beam_sketch
