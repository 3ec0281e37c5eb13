/*
 * Checks the edits that reshape beam spans: moving an end, setting length and direction, resizing
 * circles, bending arcs and shifting whole spans. Each edit takes a set of rows and returns
 * changed rows, in several cases with the node keys before and after so that a caller can follow
 * the moved end. Two spans are joined only by sharing a node key with neither end flagged as
 * detached, and that flag decides which spans count as free. Inputs are first passed through the
 * normaliser, which supplies the lengths, control points and circle centres that the edits rely
 * on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/geometry/beam_sketch_rows.h"
#include "core/geometry/beam_span_edits.h"

namespace kalvoro::beam_sketch {
namespace {

constexpr double kTol = 1e-9;

// Gives only the ends, shape and mark; length, control point and centre are missing until the row
// is normalised.
Json span(double sx, double sy, double ex, double ey, const char* shape = "line") {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}, {"shape", shape}, {"beam_mark", "B"}};
}

// The key must be present, because a lookup on constant JSON can't add it.
double at(const Json& rows, int index, const char* key) { return rows[static_cast<size_t>(index)][key].get<double>(); }
// A flag that is absent counts as false, so rows need not carry it to be attached.
bool flag(const Json& rows, int index, const char* key) {
  const Json& row = rows[static_cast<size_t>(index)];
  return row.contains(key) && row[key].get<bool>();
}

// B-1 (0,0)-(2,0) and B-2 (2,0)-(2,2), joined at (2,0).
Json corner() { return _normalize_beam_segments(Json::array({span(0, 0, 2, 0), span(2, 0, 2, 2)})); }

TEST(BeamEndpointMoves, StretchReleasesOrConnectsRelocateKeepsTheFlag) {
  auto stretched = _stretch_endpoint_rows(corner(), 0, "end", 3, 1);
  EXPECT_EQ(stretched.old_key, "2.0000|0.0000");
  EXPECT_EQ(stretched.new_key, "3.0000|1.0000");
  EXPECT_TRUE(flag(stretched.rows, 0, "end_detached"));
  // Stretching moves the one end only. Since B-2 stays at (2,0), the joint is broken and the moved
  // end is marked detached.
  EXPECT_DOUBLE_EQ(at(stretched.rows, 1, "start_x"), 2.0);  // the partner stays behind

  // The final argument asks for a connection, which clears the flag set by the first stretch. The
  // end name is trimmed and its case ignored.
  auto snapped = _stretch_endpoint_rows(stretched.rows, 0, " END ", 2, 2, true);
  EXPECT_FALSE(flag(snapped.rows, 0, "end_detached"));
  EXPECT_EQ(snapped.new_key, "2.0000|2.0000");

  // 2.00001 still rounds to the key "2.0000|0.0000", so the end hasn't left its node and must not
  // be released.
  auto in_place = _stretch_endpoint_rows(corner(), 0, "end", 2.00001, 0);  // same node key
  EXPECT_FALSE(flag(in_place.rows, 0, "end_detached"));

  // Relocating recomputes the length but leaves the detached flag as it was, unlike a stretch to a
  // new node.
  auto relocated = _relocate_endpoint_rows(corner(), 0, "end", 5, 0);
  EXPECT_FALSE(flag(relocated.rows, 0, "end_detached"));
  EXPECT_DOUBLE_EQ(at(relocated.rows, 0, "length_m"), 5.0);

  // A row index out of range is no error: the rows come back unchanged with an empty key.
  auto invalid = _stretch_endpoint_rows(corner(), 4, "end", 5, 0);
  EXPECT_EQ(invalid.new_key, "");
  EXPECT_EQ(invalid.rows, corner());
}

TEST(BeamFreeSpans, HeldOnlyByAnAttachedPartner) {
  Json rows = corner();
  // Each span is held by the other at (2,0), so neither can be moved freely.
  EXPECT_TRUE(_movable_segment_indexes(rows).empty());
  // Releasing one side of the joint frees both spans: neither has an attached partner there.
  Json released = _set_endpoint_detached_rows(rows, 0, "end", true);
  EXPECT_TRUE(flag(released, 0, "end_detached"));
  EXPECT_FALSE(flag(released, 1, "start_detached"));
  EXPECT_EQ(_movable_segment_indexes(released), (std::set<int>{0, 1}));
  // A third span attached at (2,0) holds B-2 again, and is held itself.
  released.push_back(span(2, 0, 4, 0));
  released = _normalize_beam_segments(released);
  // The new span and B-2 both have attached ends at (2,0) and hold each other, while B-1 stays
  // free through its released end.
  EXPECT_EQ(_movable_segment_indexes(released), (std::set<int>{0}));
  EXPECT_FALSE(_segment_is_freely_movable(released, 1));
  EXPECT_FALSE(_segment_is_freely_movable(released, 9));
}

TEST(BeamSpanEdit, MovingEndChoice) {
  const Json row = span(0, 0, 2, 0);
  struct Case {
    const char* selected_node;
    bool is_selected;
    double ratio;
    const char* moves;
  };
  // A selected end node stays put and the opposite end moves, whatever the ratio. With no node
  // selected, a selected span moves the end nearer the ratio: 0.3 moves the start, and the tie at
  // 0.5 goes to the end. An unselected span moves its end even at 0.1.
  const Case cases[] = {{"0.0000|0.0000", true, 0.2, "end"}, {"2.0000|0.0000", true, 0.8, "start"},
                        {"", true, 0.3, "start"},            {"", true, 0.5, "end"},
                        {"9.0000|9.0000", false, 0.1, "end"}};
  for (const auto& c : cases) {
    EXPECT_EQ(_segment_edit_target_endpoint(row, c.selected_node, c.is_selected, c.ratio), c.moves)
        << c.selected_node << " " << c.ratio;
  }
  Json start_free = row;
  start_free["start_detached"] = true;
  // A loose start is preferred because moving it breaks no joint; with both ends loose the choice
  // returns to the end.
  EXPECT_EQ(_preferred_length_edit_endpoint(start_free), "start");
  start_free["end_detached"] = true;
  EXPECT_EQ(_preferred_length_edit_endpoint(start_free), "end");
}

TEST(BeamSpanEdit, ThreeMetresUpFromEitherEnd) {
  SpanEditValues up{"up", 90.0, 3.0, 0.5};
  auto end_moves = _apply_segment_edit_geometry_rows(corner(), 0, "end", up);
  EXPECT_NEAR(at(end_moves.rows, 0, "end_x"), 0.0, kTol);
  EXPECT_NEAR(at(end_moves.rows, 0, "end_y"), 3.0, kTol);
  EXPECT_EQ(end_moves.new_key, "0.0000|3.0000");
  EXPECT_TRUE(flag(end_moves.rows, 0, "end_detached"));
  EXPECT_DOUBLE_EQ(at(end_moves.rows, 1, "start_x"), 2.0);  // the former partner stays
  EXPECT_EQ(end_moves.rows[0]["direction"], "up");

  // The end is now the fixed point and the direction still reads from start to end, so the start
  // lands 3 m below it: (2,0) - (0,3) = (2,-3). The joint at the end is untouched and stays
  // attached.
  auto start_moves = _apply_segment_edit_geometry_rows(corner(), 0, "start", up);
  EXPECT_NEAR(at(start_moves.rows, 0, "start_x"), 2.0, kTol);
  EXPECT_NEAR(at(start_moves.rows, 0, "start_y"), -3.0, kTol);
  EXPECT_NEAR(at(start_moves.rows, 0, "end_x"), 2.0, kTol);
  EXPECT_FALSE(flag(start_moves.rows, 0, "end_detached"));

  // An arc edited straight loses its curve; the length is never below 0.1 m.
  Json arc = _normalize_beam_segments(Json::array({span(0, 0, 4, 0, "arc")}));
  auto straightened = _apply_segment_edit_geometry_rows(arc, 0, "end", SpanEditValues{"right", 0, 0.01, 0.5});
  EXPECT_EQ(straightened.rows[0]["shape"], "line");
  EXPECT_NEAR(at(straightened.rows, 0, "length_m"), 0.1, kTol);
}

TEST(BeamSpanEdit, CurvedSpansKeepTheirFormAndMoveAlone) {
  // An arc B-2 between two straight spans: only the arc moves, to the asked curve length.
  Json rows = _normalize_beam_segments(
      Json::array({span(-2, 0, 0, 0), span(0, 0, 4, 0, "arc"), span(4, 0, 6, 0)}));
  const double old_length = at(rows, 1, "length_m");
  // The arc is scaled as a whole, so doubling its curve length also doubles the chord from 4 to 8.
  auto edit = _apply_curved_segment_edit_rows(rows, 1, "end", SpanEditValues{"up", 90, old_length * 2, 0.5});
  EXPECT_EQ(edit.rows[1]["shape"], "arc");
  EXPECT_NEAR(at(edit.rows, 1, "length_m"), old_length * 2, 1e-9);
  EXPECT_NEAR(at(edit.rows, 1, "end_x"), 0.0, kTol);
  EXPECT_NEAR(at(edit.rows, 1, "end_y"), 8.0, kTol);
  // The control (2, 0.72) turned a quarter and doubled about the start: (-1.44, 4).
  EXPECT_NEAR(at(edit.rows, 1, "control_x"), -1.44, kTol);
  EXPECT_NEAR(at(edit.rows, 1, "control_y"), 4.0, kTol);
  EXPECT_TRUE(flag(edit.rows, 1, "end_detached"));
  EXPECT_EQ(edit.rows[0], rows[0]);
  EXPECT_EQ(edit.rows[2], rows[2]);
  // Unchanged values leave an arc where it was.
  auto same = _apply_curved_segment_edit_rows(rows, 1, "end", SpanEditValues{"right", 0, old_length, 0.5});
  EXPECT_NEAR(at(same.rows, 1, "end_x"), 4.0, kTol);
  EXPECT_NEAR(at(same.rows, 1, "control_y"), at(rows, 1, "control_y"), kTol);

  // A circle's circumference is the asked length; its start stays.
  Json circle = _normalize_beam_segments(Json::array({span(0, 0, 2, 0, "circle")}));
  // A circumference of 4 pi means a radius of 2, so with the start fixed at 0 the opposite end
  // comes to x = 4.
  auto grown = _apply_curved_segment_edit_rows(circle, 0, "end", SpanEditValues{"right", 0, 4 * std::numbers::pi, 0.5});
  EXPECT_NEAR(at(grown.rows, 0, "circle_r"), 2.0, kTol);
  EXPECT_NEAR(at(grown.rows, 0, "start_x"), 0.0, kTol);
  EXPECT_NEAR(at(grown.rows, 0, "end_x"), 4.0, kTol);
}

TEST(BeamCircleRadius, ClampedEndsAroundTheCentreAndKeyMoves) {
  Json rows = _normalize_beam_segments(Json::array({span(0, 0, 2, 0, "circle")}));
  // The centre is at (1,0), so this point is only 0.01 m away and the 0.05 m minimum applies, as
  // it does when no coordinates are given.
  EXPECT_DOUBLE_EQ(_radius_for_drag_point(rows[0], 1.01, 0.0), 0.05);
  EXPECT_DOUBLE_EQ(_radius_for_drag_point(rows[0], std::nullopt, std::nullopt), 0.05);
  EXPECT_NEAR(_radius_for_drag_point(rows[0], 1.0, 3.0), 3.0, kTol);
  // The centre stays at x = 1 and both ends move, so the edit reports keys for start and end
  // alike.
  auto edit = _set_circle_radius_rows(rows, 0, 0.01);
  EXPECT_NEAR(at(edit.rows, 0, "start_x"), 0.95, kTol);
  EXPECT_NEAR(at(edit.rows, 0, "end_x"), 1.05, kTol);
  EXPECT_NEAR(at(edit.rows, 0, "circle_r"), 0.05, kTol);
  EXPECT_EQ(edit.old_start_key, "0.0000|0.0000");
  EXPECT_EQ(edit.new_start_key, "0.9500|0.0000");
  EXPECT_EQ(edit.new_end_key, "1.0500|0.0000");
  // Only circles change.
  Json line_rows = corner();
  EXPECT_EQ(_set_circle_radius_rows(line_rows, 0, 3).rows, line_rows);
}

TEST(BeamArcControl, MissingCoordinateKeepsTheCurrentOne) {
  Json rows = _normalize_beam_segments(Json::array({span(0, 0, 4, 0, "arc")}));
  // The x left out stays at the middle of the chord, 2.0, while y rises from 0.72 to 2, which
  // lengthens the curve.
  Json moved = _set_arc_control_rows(rows, 0, std::nullopt, 2.0);
  EXPECT_NEAR(at(moved, 0, "control_x"), 2.0, kTol);
  EXPECT_NEAR(at(moved, 0, "control_y"), 2.0, kTol);
  EXPECT_GT(at(moved, 0, "length_m"), at(rows, 0, "length_m"));
  // A straight span has no control point to set, so its rows are returned unchanged.
  EXPECT_EQ(_set_arc_control_rows(corner(), 0, 1.0, 1.0), corner());
}

TEST(BeamSpanMove, ShiftsEndsControlAndCentreFromTheSnapshot) {
  Json rows = _normalize_beam_segments(
      Json::array({span(0, 0, 2, 0), span(5, 0, 9, 0, "arc"), span(10, 0, 12, 0, "circle")}));
  Json moved = _apply_segment_move_rows(rows, 1, 1.0, 2.0);
  EXPECT_NEAR(at(moved, 1, "start_x"), 6.0, kTol);
  EXPECT_NEAR(at(moved, 1, "end_y"), 2.0, kTol);
  EXPECT_NEAR(at(moved, 1, "control_x"), at(rows, 1, "control_x") + 1.0, kTol);
  EXPECT_NEAR(at(moved, 1, "control_y"), at(rows, 1, "control_y") + 2.0, kTol);
  EXPECT_EQ(moved[0], rows[0]);
  // Starts again from the untouched rows, so the shift of the arc isn't carried over. The centre
  // goes from (11,0) to (10,0.5) along with the ends.
  Json circle = _apply_segment_move_rows(rows, 2, -1.0, 0.5);
  EXPECT_NEAR(at(circle, 2, "circle_cx"), 10.0, kTol);
  EXPECT_NEAR(at(circle, 2, "circle_cy"), 0.5, kTol);
  // A line row gains no control point.
  EXPECT_FALSE(_translate_row_shape_fields(rows[0], 1, 1).contains("control_x"));
}

}  // namespace
}  // namespace kalvoro::beam_sketch
