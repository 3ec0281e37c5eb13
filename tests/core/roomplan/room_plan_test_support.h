#pragma once
// Small draft fixtures and the refusal check shared by the room plan tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <initializer_list>
#include <numbers>
#include <string>

#include "core/roomplan/room_plan_draft.h"
#include "core/roomplan/room_plan_errors.h"
#include "core/roomplan/room_plan_primitives.h"
#include "core/roomplan/room_plan_walls.h"

namespace kalvoro::roomplan::test {

inline RoomPlanSegment wall(double sx, double sy, double ex, double ey, const std::string& type = "outer",
                            double thickness_mm = 150.0, const std::string& justify = "as") {
  return _make_segment_row(type, {sx, sy}, {ex, ey}, thickness_mm, justify);
}

inline RoomPlanRoom room(const std::string& code, std::initializer_list<PlanPoint> points = {{0, 0}, {1, 0}, {1, 1}}) {
  RoomPlanRoom result;
  result.room_code = code;
  result.room_name = code;
  result.polygon_points = points;
  result.gross_area_m2 = 1.0;
  result.net_area_m2 = 1.0;
  return result;
}

// A draft that holds detected rooms and issues, so that a reset shows.
inline RoomPlanDraft draft_with_rooms() {
  RoomPlanDraft draft;
  draft.outer_segments = {wall(0, 0, 4, 0), wall(4, 0, 4, 3), wall(4, 3, 0, 3), wall(0, 3, 0, 0)};
  draft.partition_segments = {wall(2, 0, 2, 3, "partition")};
  draft.rooms = {room("R-01"), room("R-02")};
  draft.room_memory = {room("R-09")};
  draft.validation_issues = {"Door #1 tidak lagi menempel pada segment aktif."};
  return draft;
}

// Draws a wall through the planner's own add operation, by direction where it is
// axis-aligned and by angle elsewhere.
inline RoomPlanSegment& draw_wall(RoomPlanDraft& draft, const std::string& type, PlanPoint from, PlanPoint to,
                                  double thickness_mm = 150.0, const std::string& justify = "as") {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const char* direction = dx > 0 && dy == 0 ? "right"
                          : dx < 0 && dy == 0 ? "left"
                          : dx == 0 && dy > 0 ? "up"
                          : dx == 0 && dy < 0 ? "down"
                                              : "By Angle";
  return add_segment_to_draft(draft, type, direction, std::hypot(dx, dy), std::atan2(dy, dx) * 180.0 / std::numbers::pi, from,
                              thickness_mm, justify);
}

// A closed loop of walls through the corners in the order given.
inline void draw_loop(RoomPlanDraft& draft, const std::string& type, const std::vector<PlanPoint>& corners,
                      double thickness_mm = 150.0, const std::string& justify = "as") {
  for (std::size_t i = 0; i < corners.size(); ++i) {
    draw_wall(draft, type, corners[i], corners[(i + 1) % corners.size()], thickness_mm, justify);
  }
}

// The corners of an axis-aligned rectangle, counter-clockwise from its lower left, or
// clockwise.
inline std::vector<PlanPoint> rectangle(double x0, double y0, double width, double height, bool clockwise = false) {
  std::vector<PlanPoint> corners{{x0, y0}, {x0 + width, y0}, {x0 + width, y0 + height}, {x0, y0 + height}};
  if (clockwise) std::reverse(corners.begin() + 1, corners.end());
  return corners;
}

inline std::string document_text(const RoomPlanDraft& draft) { return export_room_plan_draft_dict(draft).dump(); }

enum class Refusal { index, value };

// Runs the operation, which must refuse with the kind and the exact text and leave the
// stored document byte-equal.
template <typename Operation>
void expect_refusal(RoomPlanDraft& draft, Operation operation, Refusal kind, const std::string& text) {
  const std::string before = document_text(draft);
  try {
    operation(draft);
    ADD_FAILURE() << "no refusal, expected: " << text;
  } catch (const IndexError& error) {
    EXPECT_EQ(kind, Refusal::index) << error.what();
    EXPECT_EQ(std::string(error.what()), text);
  } catch (const ValueError& error) {
    EXPECT_EQ(kind, Refusal::value) << error.what();
    EXPECT_EQ(std::string(error.what()), text);
  }
  EXPECT_EQ(document_text(draft), before) << text;
}

inline void expect_point(const PlanPoint& actual, double x, double y, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x, x, tolerance);
  EXPECT_NEAR(actual.y, y, tolerance);
}

inline void expect_wall(const RoomPlanSegment& row, double sx, double sy, double ex, double ey,
                        double tolerance = 1e-9) {
  EXPECT_NEAR(row.start_x, sx, tolerance);
  EXPECT_NEAR(row.start_y, sy, tolerance);
  EXPECT_NEAR(row.end_x, ex, tolerance);
  EXPECT_NEAR(row.end_y, ey, tolerance);
  EXPECT_NEAR(row.length_m, std::hypot(ex - sx, ey - sy), tolerance);
}

}  // namespace kalvoro::roomplan::test
