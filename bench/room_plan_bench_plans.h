#pragma once
// Room plans of the room plan benchmarks: a grid of rooms drawn wall by wall with doors in
// its partitions, and three shapes that stress the splitting of walls: collinear walls each
// overlapping its neighbours, walls all through one point, and short walls strewn at
// random over an area that grows with their number.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/roomplan/room_plan_draft.h"
#include "core/roomplan/room_plan_openings.h"
#include "core/roomplan/room_plan_primitives.h"
#include "core/roomplan/room_plan_walls.h"

namespace kalvoro::bench {

inline constexpr double kRoomPlanBay = 3.0;

// columns x rows rooms of 3 m; boundary walls are outer walls, the rest partitions;
// (columns + 1) * rows + (rows + 1) * columns walls in all.
inline roomplan::RoomPlanDraft room_grid_plan(int columns, int rows, int doors) {
  using namespace roomplan;
  RoomPlanDraft draft;
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const bool boundary = j == 0 || j == rows;
      add_segment_to_draft(draft, boundary ? "outer" : "partition", "right", kRoomPlanBay, 0.0,
                           PlanPoint{i * kRoomPlanBay, j * kRoomPlanBay});
    }
  }
  for (int i = 0; i <= columns; ++i) {
    for (int j = 0; j < rows; ++j) {
      const bool boundary = i == 0 || i == columns;
      add_segment_to_draft(draft, boundary ? "outer" : "partition", "up", kRoomPlanBay, 0.0,
                           PlanPoint{i * kRoomPlanBay, j * kRoomPlanBay});
    }
  }
  const int partitions = static_cast<int>(draft.partition_segments.size());
  for (int d = 0; d < doors; ++d) add_door_to_draft(draft, "partition", (d * 7) % partitions, 0.9);
  return draft;
}

enum class WallShape { collinear_overlapping, through_one_point, random };

// A small generator of its own, so that every run draws the same plan.
class PlanRandom {
 public:
  double next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

 private:
  std::uint64_t state_ = 20261227;
};

inline roomplan::RoomPlanDraft wall_shape_plan(WallShape shape, int walls) {
  using namespace roomplan;
  RoomPlanDraft draft;
  auto add = [&](PlanPoint from, PlanPoint to) {
    draft.outer_segments.push_back(_make_segment_row("outer", from, to, 150.0, "as"));
  };
  PlanRandom random;
  // Random walls 1 to 4 m long, about one per 9 m2.
  const double side = 3.0 * std::sqrt(static_cast<double>(walls));
  for (int i = 0; i < walls; ++i) {
    switch (shape) {
      case WallShape::collinear_overlapping:
        // 2 m walls every 0.5 m along one line: each overlaps three on either side.
        add({0.5 * i, 0.0}, {0.5 * i + 2.0, 0.0});
        break;
      case WallShape::through_one_point: {
        const double angle = std::numbers::pi * i / walls;
        add({-5.0 * std::cos(angle), -5.0 * std::sin(angle)}, {5.0 * std::cos(angle), 5.0 * std::sin(angle)});
        break;
      }
      case WallShape::random: {
        const PlanPoint from{side * random.next(), side * random.next()};
        const double angle = 2.0 * std::numbers::pi * random.next();
        const double length = 1.0 + 3.0 * random.next();
        add(from, {from.x + length * std::cos(angle), from.y + length * std::sin(angle)});
        break;
      }
    }
  }
  return draft;
}

}  // namespace kalvoro::bench
