#pragma once
// Small draft fixtures and the refusal check shared by the room plan tests.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "core/roomplan/room_plan_draft.h"
#include "core/roomplan/room_plan_errors.h"
#include "core/roomplan/room_plan_primitives.h"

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
