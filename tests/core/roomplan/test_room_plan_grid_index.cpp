// The grid that narrows room detection's searches: against the full comparison on seeded
// random walls at three scales, every pair whose tests can find something is offered, and
// the lookups that use it answer as the scan of every item did.
#include "core/roomplan/room_plan_grid_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "core/roomplan/room_plan_validation.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

using test::wall;

constexpr double kScales[] = {1e-3, 1.0, 1e3};
constexpr double kTolerance = 0.01;

class Random {
 public:
  explicit Random(unsigned seed) : state_(seed) {}
  double next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

 private:
  unsigned long long state_;
};

// Short walls at random, some of them collinear with a neighbour, some axis-aligned,
// some touching or almost touching, a few long ones and one reaching very far.
std::vector<RoomPlanSegment> random_walls(unsigned seed, double scale, int count, double tolerance = 0.01) {
  Random random(seed);
  std::vector<RoomPlanSegment> walls;
  const double side = 3.0 * std::sqrt(static_cast<double>(count)) * scale;
  for (int i = 0; i < count; ++i) {
    const double kind = random.next();
    if (kind < 0.15 && !walls.empty()) {
      // Along the last wall's line, shifted by up to its length.
      const RoomPlanSegment& last = walls.back();
      const double shift = random.next() * 1.2;
      const double dx = last.end_x - last.start_x;
      const double dy = last.end_y - last.start_y;
      walls.push_back(wall(last.start_x + dx * shift, last.start_y + dy * shift, last.end_x + dx * shift,
                           last.end_y + dy * shift));
      continue;
    }
    const double x = side * random.next();
    const double y = side * random.next();
    const double length = (kind < 0.95 ? 0.2 + 4.0 * random.next() : side * random.next()) * scale;
    const double angle = kind < 0.5 ? std::floor(random.next() * 4.0) * std::numbers::pi / 2.0
                                    : 2.0 * std::numbers::pi * random.next();
    walls.push_back(wall(x, y, x + length * std::cos(angle), y + length * std::sin(angle)));
  }
  // Long walls that stop short of another by nearly as much as a crossing may lie past an
  // end (the tolerance as a fraction of their length), from either side.
  for (int k = 0; k < 30; ++k) {
    const RoomPlanSegment& target = walls[static_cast<std::size_t>(random.next() * count)];
    const double dx = target.end_x - target.start_x;
    const double dy = target.end_y - target.start_y;
    const double length = std::hypot(dx, dy);
    if (length <= 0.0) continue;
    const PlanPoint at{target.start_x + dx * 0.5, target.start_y + dy * 0.5};
    const PlanPoint normal{-dy / length, dx / length};
    const double side_sign = k % 2 == 0 ? 1.0 : -1.0;
    const double long_length = (50.0 + 50.0 * random.next()) * scale;
    const double gap = 0.9 * tolerance * long_length;
    const PlanPoint near{at.x + normal.x * gap * side_sign, at.y + normal.y * gap * side_sign};
    walls.push_back(wall(near.x, near.y, near.x + normal.x * long_length * side_sign,
                         near.y + normal.y * long_length * side_sign));
  }
  walls.push_back(wall(0.0, 0.0, 1e9 * scale, 0.0));
  return walls;
}

bool boxes_apart(const PlanPoint& a1, const PlanPoint& a2, const PlanPoint& b1, const PlanPoint& b2, double tolerance) {
  const auto reach = [tolerance](const PlanPoint& s, const PlanPoint& e) {
    const double margin = tolerance * std::max(1.0, std::hypot(e.x - s.x, e.y - s.y));
    return BoundingBox{std::min(s.x, e.x) - margin, std::min(s.y, e.y) - margin, std::max(s.x, e.x) + margin,
                       std::max(s.y, e.y) + margin};
  };
  const BoundingBox a = reach(a1, a2);
  const BoundingBox b = reach(b1, b2);
  return a.max_x < b.min_x || b.max_x < a.min_x || a.max_y < b.min_y || b.max_y < a.min_y;
}

TEST(RoomPlanGridIndex, EveryPairThatCanSplitIsOffered) {
  for (const double scale : kScales) {
    for (const unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("scale " + std::to_string(scale) + " seed " + std::to_string(seed));
      // Scaled down with small plans only: the tolerance doubles as a fraction of a wall.
      const double tolerance = kTolerance * std::min(1.0, scale);
      const std::vector<RoomPlanSegment> walls = random_walls(seed, scale, 400, tolerance);
      std::vector<std::pair<PlanPoint, PlanPoint>> ends;
      std::vector<double> margins;
      std::vector<char> taking_part;
      for (const RoomPlanSegment& row : walls) {
        ends.push_back(_segment_endpoints(row));
        const double length = _segment_length(ends.back().first, ends.back().second);
        margins.push_back(_split_search_margin(length, tolerance));
        taking_part.push_back(length > tolerance);
      }
      std::set<std::pair<int, int>> offered;
      _segment_grid_index(ends, margins, taking_part).for_each_pair([&](int i, int j) {
        EXPECT_LT(i, j);
        EXPECT_TRUE(offered.emplace(i, j).second) << "offered twice: " << i << ", " << j;
      });
      int productive = 0;
      for (std::size_t i = 0; i < walls.size(); ++i) {
        for (std::size_t j = i + 1; j < walls.size(); ++j) {
          if (!taking_part[i] || !taking_part[j]) continue;
          const auto& [a1, a2] = ends[i];
          const auto& [b1, b2] = ends[j];
          if (boxes_apart(a1, a2, b1, b2, tolerance)) continue;
          const auto [along_a, along_b] = _collinear_overlap_split_params(a1, a2, b1, b2, tolerance);
          if (along_a.empty() && along_b.empty() && !_segment_intersection(a1, a2, b1, b2, tolerance)) continue;
          ++productive;
          EXPECT_TRUE(offered.contains({static_cast<int>(i), static_cast<int>(j)})) << i << ", " << j;
        }
      }
      EXPECT_GT(productive, 50);
      // Far fewer than all pairs are compared.
      EXPECT_LT(offered.size(), walls.size() * walls.size() / 8);
    }
  }
}

// Random outer walls and partitions of one draft, each from its own seed.
RoomPlanDraft random_wall_draft(unsigned outer_seed, int outer_count, unsigned partition_seed, int partition_count,
                                double scale) {
  RoomPlanDraft draft;
  draft.tolerance_mm = 10;
  draft.outer_segments = random_walls(outer_seed, scale, outer_count);
  draft.partition_segments = random_walls(partition_seed, scale, partition_count);
  for (RoomPlanSegment& row : draft.partition_segments) row.segment_type = "partition";
  return draft;
}

TEST(RoomPlanGridIndex, DoorsOnWallsAndOverlapsAnswerAsTheFullScan) {
  for (const double scale : kScales) {
    SCOPED_TRACE(scale);
    RoomPlanDraft draft = random_wall_draft(7, 300, 8, 100, scale);
    const double tolerance = _tolerance_m(draft);
    const DoorWallLookup lookup(draft, tolerance);
    // The same given the ends a wall network holds.
    const WallNetwork network = _build_wall_network(draft);
    const DoorWallLookup given(draft, tolerance, network.row_ends);
    Random random(9);
    const double side = 3.0 * std::sqrt(300.0) * scale;
    const std::vector<RoomPlanSegment> all = _all_wall_segments(draft);
    int on_walls = 0;
    for (int k = 0; k < 2000; ++k) {
      // Half the points near a wall's middle, half anywhere.
      PlanPoint point{side * random.next(), side * random.next()};
      if (k % 2 == 0) {
        const RoomPlanSegment& row = all[static_cast<std::size_t>(random.next() * all.size())];
        point = {(row.start_x + row.end_x) / 2.0 + (random.next() - 0.5) * 0.5,
                 (row.start_y + row.end_y) / 2.0 + (random.next() - 0.5) * 0.5};
      }
      const Json door{{"opening_type", "door"}, {"center_x", point.x}, {"center_y", point.y}};
      const bool expected = _point_on_any_segment(point, all, std::max(tolerance, kDoorOnWallToleranceM));
      on_walls += expected;
      EXPECT_EQ(lookup.on_any_wall(door), expected) << point.x << ", " << point.y;
      EXPECT_EQ(given.on_any_wall(door), expected) << point.x << ", " << point.y;
    }
    EXPECT_GT(on_walls, 100);

    // The collinear overlap warnings: the pairs and the order of the full comparison.
    for (const bool partition : {false, true}) {
      const std::vector<RoomPlanSegment>& rows = partition ? draft.partition_segments : draft.outer_segments;
      std::vector<std::string> expected;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
          const auto [a1, a2] = _segment_endpoints(rows[i]);
          const auto [b1, b2] = _segment_endpoints(rows[j]);
          if (_segment_overlap_length_same_line(a1, a2, b1, b2, tolerance) > std::max(0.1, 2.0 * tolerance)) {
            expected.push_back(std::to_string(i + 1) + "/" + std::to_string(j + 1));
          }
        }
      }
      std::vector<std::string> found;
      for (const Json& detail : _build_segment_overlap_details(rows, partition ? "partition" : "outer", tolerance)) {
        const std::string message = detail["message"].get<std::string>();
        const auto first = message.find('#') + 1;
        const auto second = message.rfind('#') + 1;
        found.push_back(message.substr(first, message.find(' ', first) - first) + "/" +
                        message.substr(second, message.size() - second - 1));
      }
      EXPECT_EQ(found, expected);
      if (scale >= 1.0) {
        EXPECT_FALSE(expected.empty());
      }
    }
  }
}

TEST(RoomPlanGridIndex, ItemsBeyondTheGridOrNotFiniteAreOfferedEverywhere) {
  PlanGridIndex index(4, 1.0);
  index.add(0, {0, 0, 1, 1});
  index.add(1, {5, 5, 6, 6});
  index.add(2, {0, 0, 1e300, 1});  // too many cells
  index.add(3, {std::nan(""), 0, 1, 1});
  index.finish();
  EXPECT_EQ(index.items_near({0.5, 0.5}), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(index.items_near({5.5, 5.5}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(index.items_near({50, 50}), (std::vector<int>{2, 3}));
  std::set<std::pair<int, int>> pairs;
  index.for_each_pair([&](int i, int j) { EXPECT_TRUE(pairs.emplace(i, j).second); });
  EXPECT_EQ(pairs, (std::set<std::pair<int, int>>{{0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}));
}

// Boxes added in item order fill the cells straight into place; the same boxes added in
// another order are sorted. Both must hold the items of the boxes that meet each cell,
// once each, and offer each pair of items sharing a cell once: checked against the boxes
// themselves, with items that take several overlapping boxes and cells far apart.
// The box questions that spare a point test: no only for what lies apart from a finite
// box, as the grid keeps a box that is not finite for every question.
TEST(RoomPlanGridIndex, BoxQuestionsRuleOutOnlyWhatLiesApartFromAFiniteBox) {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  const BoundingBox unit{0, 0, 1, 1};
  const struct {
    BoundingBox box;
    PlanPoint point;
    bool holds;
  } points[] = {{unit, {0.5, 0.5}, true},   {unit, {1, 1}, true},       {unit, {1.01, 0.5}, false},
                {unit, {0.5, -0.01}, false}, {unit, {nan, 0.5}, true},   {{0, 0, nan, 1}, {5, 0.5}, true},
                {{-inf, 0, inf, 1}, {5, 0.5}, true}, {{inf, 0, inf, 1}, {5, 0.5}, true}};
  for (const auto& item : points) {
    EXPECT_EQ(_reach_may_hold(item.box, item.point), item.holds) << item.point.x << ", " << item.point.y;
  }
  const struct {
    BoundingBox a;
    BoundingBox b;
    bool meet;
  } boxes[] = {{unit, {1, 1, 2, 2}, true},         {unit, {1.01, 0, 2, 1}, false}, {unit, {0, -2, 1, -0.5}, false},
               {unit, {0.2, 0.2, 0.4, 0.4}, true}, {unit, {5, 5, nan, 6}, true},   {{inf, inf, inf, inf}, unit, true},
               {{5, 5, 6, 6}, {-inf, -inf, -inf, -inf}, true}};
  for (const auto& item : boxes) {
    EXPECT_EQ(_boxes_may_meet(item.a, item.b), item.meet) << item.b.min_x;
    EXPECT_EQ(_boxes_may_meet(item.b, item.a), item.meet) << item.b.min_x;
  }
  EXPECT_TRUE(_reach_may_hold(_grown_box(unit, 0.5), {1.4, -0.4}));
}

TEST(RoomPlanGridIndex, CellsCountedIntoPlaceHoldWhatTheSortedCellsHold) {
  Random random(9127);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const int count = 1 + static_cast<int>(random.next() * 60);
    // A few boxes per item, some overlapping their item's others; a sparse round spreads
    // the boxes so far that the cells form no dense block.
    const double spread = round % 4 == 3 ? 1e4 : 20.0;
    std::vector<std::vector<BoundingBox>> boxes(static_cast<std::size_t>(count));
    for (auto& item_boxes : boxes) {
      const int pieces = 1 + static_cast<int>(random.next() * 3);
      const double x = random.next() * spread;
      const double y = random.next() * spread;
      for (int k = 0; k < pieces; ++k) {
        const double from_x = x + random.next() * 2.0;
        const double from_y = y + random.next() * 2.0;
        item_boxes.push_back({from_x, from_y, from_x + random.next() * 3.0, from_y + random.next() * 3.0});
      }
    }
    PlanGridIndex in_order(boxes.size(), 1.5);
    PlanGridIndex reversed(boxes.size(), 1.5);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (const BoundingBox& box : boxes[i]) in_order.add(static_cast<int>(i), box);
    }
    for (std::size_t i = boxes.size(); i-- > 0;) {
      for (const BoundingBox& box : boxes[i]) reversed.add(static_cast<int>(i), box);
    }
    in_order.finish();
    reversed.finish();
    // The cell of a point, by the grid's own rule, and the boxes that meet it.
    const auto cell_of = [](double value) { return std::floor(value / 1.5); };
    const auto meets_cell = [&](const BoundingBox& box, double cx, double cy) {
      return cell_of(box.min_x) <= cx && cx <= cell_of(box.max_x) && cell_of(box.min_y) <= cy && cy <= cell_of(box.max_y);
    };
    std::set<std::pair<int, int>> expected_pairs;
    for (int probe = 0; probe < 200; ++probe) {
      const std::size_t item = static_cast<std::size_t>(random.next() * static_cast<double>(boxes.size()));
      const BoundingBox& box = boxes[item][0];
      const PlanPoint point = probe % 2 ? PlanPoint{box.min_x, box.min_y}
                                        : PlanPoint{random.next() * spread, random.next() * spread};
      std::vector<int> expected;
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (std::any_of(boxes[i].begin(), boxes[i].end(),
                        [&](const BoundingBox& b) { return meets_cell(b, cell_of(point.x), cell_of(point.y)); })) {
          expected.push_back(static_cast<int>(i));
        }
      }
      EXPECT_EQ(in_order.items_near(point), expected);
      EXPECT_EQ(reversed.items_near(point), expected);
      // A box over a few cells, or over more than the cells merged at once: its items
      // ascending, each once, and the same items visited without order.
      const double reach = probe % 3 == 0 ? 1.0 : 4.0 * random.next();
      const BoundingBox question{point.x - random.next() * reach, point.y - random.next() * reach, point.x, point.y};
      std::vector<int> meeting;
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        const bool meets = std::any_of(boxes[i].begin(), boxes[i].end(), [&](const BoundingBox& b) {
          for (double cx = cell_of(question.min_x); cx <= cell_of(question.max_x); ++cx) {
            for (double cy = cell_of(question.min_y); cy <= cell_of(question.max_y); ++cy) {
              if (meets_cell(b, cx, cy)) return true;
            }
          }
          return false;
        });
        if (meets) meeting.push_back(static_cast<int>(i));
      }
      for (const PlanGridIndex* index : {&in_order, &reversed}) {
        EXPECT_EQ(index->items_meeting(question), meeting);
        std::set<int> visited;
        index->for_each_item_meeting(question, [&](int item) { visited.insert(item); });
        EXPECT_EQ(std::vector<int>(visited.begin(), visited.end()), meeting);
      }
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        for (const BoundingBox& a : boxes[i]) {
          for (const BoundingBox& b : boxes[j]) {
            const double low_x = std::max(cell_of(a.min_x), cell_of(b.min_x));
            const double low_y = std::max(cell_of(a.min_y), cell_of(b.min_y));
            if (meets_cell(a, low_x, low_y) && meets_cell(b, low_x, low_y)) {
              expected_pairs.emplace(static_cast<int>(i), static_cast<int>(j));
            }
          }
        }
      }
    }
    for (const PlanGridIndex* index : {&in_order, &reversed}) {
      std::set<std::pair<int, int>> pairs;
      index->for_each_pair([&](int i, int j) { EXPECT_TRUE(pairs.emplace(i, j).second) << i << " " << j; });
      EXPECT_EQ(pairs, expected_pairs);
    }
  }
}

// Doors that name a host wall, on it, beside it, on another wall or far from any, and
// hosts that do not exist: the lookup tries the host first and must still answer as the
// scan of every wall.
TEST(RoomPlanGridIndex, DoorsWithHostsAnswerAsTheFullScan) {
  // At the smallest scale every wall lies within the door tolerance of every point.
  int off_hosts_on_walls = 0;
  for (const double scale : kScales) {
    SCOPED_TRACE(scale);
    const RoomPlanDraft draft = random_wall_draft(11, 200, 12, 80, scale);
    const double tolerance = _tolerance_m(draft);
    const DoorWallLookup lookup(draft, tolerance);
    Random random(13);
    const std::vector<RoomPlanSegment> all = _all_wall_segments(draft);
    int on_walls = 0;
    for (int k = 0; k < 1500; ++k) {
      const bool partition = k % 3 == 0;
      const auto& hosts = partition ? draft.partition_segments : draft.outer_segments;
      const int host = static_cast<int>(random.next() * (hosts.size() + 3)) - 1;  // -1 and past the end too
      const RoomPlanSegment& near = all[static_cast<std::size_t>(random.next() * all.size())];
      const double t = random.next();
      const double spread = (k % 4 == 0 ? 2.0 : 0.3) * scale;
      const PlanPoint point{near.start_x + (near.end_x - near.start_x) * t + (random.next() - 0.5) * spread,
                            near.start_y + (near.end_y - near.start_y) * t + (random.next() - 0.5) * spread};
      const Json door{{"opening_type", "door"},
                      {"host_segment_type", partition ? "partition" : "outer"},
                      {"host_segment_index", host},
                      {"center_x", point.x},
                      {"center_y", point.y}};
      const bool expected = _point_on_any_segment(point, all, std::max(tolerance, kDoorOnWallToleranceM));
      on_walls += expected;
      if (expected && host >= 0 && host < static_cast<int>(hosts.size())) {
        const auto [start, end] = _segment_endpoints(hosts[static_cast<std::size_t>(host)]);
        off_hosts_on_walls += !_point_on_segment(point, start, end, std::max(tolerance, kDoorOnWallToleranceM));
      }
      EXPECT_EQ(lookup.on_any_wall(door), expected) << point.x << ", " << point.y;
    }
    EXPECT_GT(on_walls, 100);
  }
  EXPECT_GT(off_hosts_on_walls, 50);
}

}  // namespace
}  // namespace kalvoro::roomplan
