// The wall network: splitting, the face walk, the polygon measures, the inset by wall
// bodies and the point tests, with exact oracles repeated at three scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "core/roomplan/room_plan_network.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

using test::rectangle;
using test::wall;

constexpr double kScales[] = {1e-3, 1.0, 1e3};

std::vector<double> face_areas(const RoomPlanDraft& draft) {
  std::vector<double> areas;
  for (const WallFace& face : _trace_wall_faces(_build_split_segments(draft), _snap_step_m(draft), _tolerance_m(draft))) {
    areas.push_back(face.signed_area);
  }
  return areas;
}

const WallFace& bounded_face(const std::vector<WallFace>& faces) {
  for (const WallFace& face : faces) {
    if (face.signed_area > 0) return face;
  }
  throw std::runtime_error("no bounded face");
}

TEST(RoomPlanNetworkPrimitives, CrossingsOverlapsAndDuplicates) {
  auto crossing = _segment_intersection({0, 0}, {4, 0}, {2, -1}, {2, 1}, 0.01);
  ASSERT_TRUE(crossing);
  test::expect_point(*crossing, 2, 0);
  EXPECT_FALSE(_segment_intersection({0, 0}, {4, 0}, {5, -1}, {5, 1}, 0.01));
  // Just past the end within the tolerance taken as a fraction.
  EXPECT_TRUE(_segment_intersection({0, 0}, {4, 0}, {4.03, -1}, {4.03, 1}, 0.01));
  auto touching = _segment_intersection({0, 0}, {2, 0}, {2, 0}, {5, 0}, 0.01);
  ASSERT_TRUE(touching);
  test::expect_point(*touching, 2, 0);
  const auto [along_a, along_b] = _collinear_overlap_split_params({0, 0}, {3, 0}, {2, 0}, {5, 0}, 0.01);
  EXPECT_EQ(along_a, (std::vector<double>{2.0 / 3.0}));
  EXPECT_EQ(along_b, (std::vector<double>{1.0 / 3.0}));
  EXPECT_TRUE(_collinear_overlap_split_params({0, 0}, {3, 0}, {0, 1}, {3, 1}, 0.01).first.empty());
  EXPECT_EQ(_dedupe_sorted({1.0, 0.0, 0.5, 0.505, 0.5049, 1.0}, 0.01), (std::vector<double>{0.0, 0.5, 1.0}));
  // 0.075 / 0.05 lies below 1.5; -0.025 / 0.05 is an exact half and goes to the even 0.
  EXPECT_EQ(_point_key({0.075, -0.025}, 0.05), (NodeKey{1, 0}));
  EXPECT_EQ(_point_key({2.5, -3.5}, 1.0), (NodeKey{2, -4}));
}

TEST(RoomPlanNetworkFaces, RectangleGivesItsInsideAndOutsideWhicheverWayDrawn) {
  for (bool clockwise : {false, true}) {
    RoomPlanDraft draft;
    test::draw_loop(draft, "outer", rectangle(0, 0, 4, 3, clockwise));
    const auto faces = _trace_wall_faces(_build_split_segments(draft), 0.05, 0.01);
    ASSERT_EQ(faces.size(), 2u) << clockwise;
    EXPECT_NEAR(std::max(faces[0].signed_area, faces[1].signed_area), 12.0, 1e-9);
    EXPECT_NEAR(std::min(faces[0].signed_area, faces[1].signed_area), -12.0, 1e-9);
    const WallFace& inside = bounded_face(faces);
    const Polygon inset =
        _inset_polygon_from_wall_edges(inside.points, inside.edge_thicknesses_mm, inside.edge_justifies, 0.01);
    EXPECT_NEAR(_polygon_signed_area(inset), 10.9725, 1e-9);
    EXPECT_NEAR(_polygon_perimeter(inset), 13.4, 1e-9);
    const BoundingBox box = _polygon_bbox(inset);
    EXPECT_NEAR(box.min_x, 0.075, 1e-9);
    EXPECT_NEAR(box.max_y, 2.925, 1e-9);
  }
}

TEST(RoomPlanNetworkFaces, PartitionSplitsTheWallsItMeets) {
  RoomPlanDraft draft;
  test::draw_loop(draft, "outer", rectangle(0, 0, 4, 3));
  test::draw_wall(draft, "partition", {2, 0}, {2, 3});
  const auto split = _build_split_segments(draft);
  EXPECT_EQ(split.size(), 7u);
  const auto areas = face_areas(draft);
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_EQ(std::count_if(areas.begin(), areas.end(), [](double a) { return std::abs(a - 6.0) < 1e-9; }), 2);
  EXPECT_EQ(std::count_if(areas.begin(), areas.end(), [](double a) { return std::abs(a + 12.0) < 1e-9; }), 1);
}

TEST(RoomPlanNetworkSplit, OverlapsShortEndsAndTinyRows) {
  RoomPlanDraft overlap;
  overlap.outer_segments = {wall(0, 0, 3, 0), wall(2, 0, 5, 0)};
  const auto pieces = _build_split_segments(overlap);
  ASSERT_EQ(pieces.size(), 3u);  // the shared piece enters once
  test::expect_wall(pieces[0], 0, 0, 2, 0);
  test::expect_wall(pieces[1], 2, 0, 3, 0);
  test::expect_wall(pieces[2], 3, 0, 5, 0);

  // A partition ending 20 mm short of the bottom wall (within 1 % of its 2.98 m) splits it.
  RoomPlanDraft short_end;
  short_end.outer_segments = {wall(0, 0, 4, 0)};
  short_end.partition_segments = {wall(2, 3, 2, 0.02, "partition", 100, "Left")};
  const auto split = _build_split_segments(short_end);
  ASSERT_EQ(split.size(), 3u);
  test::expect_wall(split[0], 0, 0, 2, 0);
  EXPECT_EQ(split[2].segment_type, "partition");
  EXPECT_EQ(split[2].wall_justify, "left");
  EXPECT_EQ(split[2].wall_thickness_mm, 100.0);

  RoomPlanDraft tiny;
  tiny.outer_segments = {wall(0, 0, 4, 0), wall(2, 0, 2, 0.01)};
  EXPECT_EQ(_build_split_segments(tiny).size(), 1u);
  EXPECT_TRUE(_build_split_segments(RoomPlanDraft{}).empty());
}

TEST(RoomPlanNetworkFaces, FreeWallEndStaysInItsFace) {
  RoomPlanDraft draft;
  test::draw_loop(draft, "outer", rectangle(0, 0, 5, 4));
  test::draw_wall(draft, "partition", {2.5, 0}, {2.5, 1.5});
  const auto faces = _trace_wall_faces(_build_split_segments(draft), 0.05, 0.01);
  const WallFace& inside = bounded_face(faces);
  EXPECT_EQ(inside.points.size(), 7u);  // out along the partition and back
  EXPECT_NEAR(inside.signed_area, 20.0, 1e-9);
}

TEST(RoomPlanNetworkFaces, WalkGivesUpPastTwoThousandEdges) {
  for (int corners : {2000, 2001}) {
    RoomPlanDraft draft;
    draft.snap_mm = 1;
    std::vector<PlanPoint> ring;
    for (int i = 0; i < corners; ++i) {
      const double angle = 2.0 * std::numbers::pi * i / corners;
      ring.push_back({std::round(1000.0 * std::cos(angle) * 1000.0) / 1000.0,
                      std::round(1000.0 * std::sin(angle) * 1000.0) / 1000.0});
    }
    for (int i = 0; i < corners; ++i) {
      const PlanPoint& a = ring[i];
      const PlanPoint& b = ring[(i + 1) % corners];
      draft.outer_segments.push_back(wall(a.x, a.y, b.x, b.y));
    }
    EXPECT_EQ(face_areas(draft).size(), corners == 2000 ? 2u : 0u) << corners;
  }
}

// Inset oracles: the rectangle's inner outline per justification and drawing direction,
// at three scales (thickness and tolerance scaled with the plan).
TEST(RoomPlanInset, JustificationPlacesTheWallBody) {
  struct Case {
    const char* justify;
    bool clockwise;
    double width;
    double height;
  };
  const Case cases[] = {{"as", false, 3.85, 2.85},    {"centre", true, 3.85, 2.85}, {"left", false, 4.0, 3.0},
                        {"left", true, 3.7, 2.7},     {"right", false, 3.7, 2.7},   {"right", true, 4.0, 3.0}};
  for (double scale : kScales) {
    for (const Case& c : cases) {
      // Walls drawn in the given direction; the face is always walked counter-clockwise,
      // so each edge carries the justification seen in the walk's direction.
      RoomPlanDraft draft;
      const auto corners = rectangle(0, 0, 4 * scale, 3 * scale, c.clockwise);
      for (std::size_t i = 0; i < 4; ++i) {
        const PlanPoint& a = corners[i];
        const PlanPoint& b = corners[(i + 1) % 4];
        draft.outer_segments.push_back(wall(a.x, a.y, b.x, b.y, "outer", 150 * scale, c.justify));
      }
      const double tolerance = 1e-6 * scale * scale;
      const WallGraph graph = _build_wall_graph(draft.outer_segments, 1e-6 * scale);
      const auto faces = _trace_wall_faces(draft.outer_segments, 1e-6 * scale, tolerance);
      const WallFace& inside = bounded_face(faces);
      const Polygon inset =
          _inset_polygon_from_wall_edges(inside.points, inside.edge_thicknesses_mm, inside.edge_justifies, tolerance);
      const BoundingBox box = _polygon_bbox(inset);
      EXPECT_NEAR(box.max_x - box.min_x, c.width * scale, 1e-9 * scale) << c.justify << c.clockwise << scale;
      EXPECT_NEAR(box.max_y - box.min_y, c.height * scale, 1e-9 * scale) << c.justify << c.clockwise << scale;
      EXPECT_NEAR(_polygon_signed_area(inset), c.width * c.height * scale * scale, 1e-9 * scale * scale);
      EXPECT_EQ(graph.node_keys.size(), 4u);
    }
  }
}

TEST(RoomPlanInset, DegenerateInsetKeepsTheCentreLine) {
  const Polygon slot{{0, 0}, {2, 0}, {2, 0.15}, {0, 0.15}};
  const std::vector<double> thickness(4, 150.0);
  const std::vector<std::string> justify(4, "as");
  EXPECT_EQ(_inset_polygon_from_wall_edges(slot, thickness, justify, 0.01), slot);
  EXPECT_EQ(_inset_polygon_from_wall_edges(slot, {150.0}, justify, 0.01), slot);
  EXPECT_NEAR(_edge_inward_offset_m(-20, "as", 1), 0.0, 0.0);
  EXPECT_NEAR(_edge_inward_offset_m(200, "Center", -1), 0.1, 1e-12);
}

TEST(RoomPlanInset, FreeWallEndLosesOnlyTheWallFootprint) {
  // 5 x 4 m, 150 mm walls, a 1.5 m partition standing free from the bottom wall: the room
  // is 4.85 x 3.85 m less the partition's 0.15 x 1.425 m footprint, without a notch.
  for (double scale : kScales) {
    const Polygon face{{0, 0},           {2.5 * scale, 0}, {2.5 * scale, 1.5 * scale}, {2.5 * scale, 0},
                       {5 * scale, 0},   {5 * scale, 4 * scale}, {0, 4 * scale}};
    const Polygon inset = _inset_polygon_from_wall_edges(face, std::vector<double>(7, 150.0 * scale),
                                                         std::vector<std::string>(7, "as"), 1e-6 * scale * scale);
    EXPECT_NEAR(_polygon_signed_area(inset), (18.6725 - 0.15 * 1.425) * scale * scale, 1e-9 * scale * scale);
    EXPECT_EQ(inset.size(), 8u);
  }
}

TEST(RoomPlanPointTests, EvenOddAndInclusiveAtEveryScale) {
  struct Case {
    PlanPoint point;
    bool inside;
    bool inclusive;
  };
  // An L-shaped outline: (0,0) (4,0) (4,1) (1,1) (1,3) (0,3).
  const Case cases[] = {{{0.5, 0.5}, true, true},   {{2, 2}, false, false},     {{0.5, 2.5}, true, true},
                        {{4.0005, 0.5}, false, true}, {{-0.5, 0.5}, false, false}, {{3, 0.9995}, true, true},
                        {{3, 1.0005}, false, true},  {{5, 1}, false, false}};
  for (double scale : kScales) {
    Polygon outline;
    for (const PlanPoint& p : Polygon{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}) {
      outline.push_back({p.x * scale, p.y * scale});
    }
    for (const Case& c : cases) {
      const PlanPoint point{c.point.x * scale, c.point.y * scale};
      EXPECT_EQ(_point_in_polygon(point, outline), c.inside) << c.point.x << "," << c.point.y << " " << scale;
      EXPECT_EQ(_point_in_polygon_inclusive(point, outline, 0.001 * scale), c.inclusive)
          << c.point.x << "," << c.point.y << " " << scale;
    }
  }
  EXPECT_FALSE(_point_in_polygon({0, 0}, {}));
  EXPECT_TRUE(_point_on_segment({0.005, 0.005}, {0, 0}, {0.008, 0}, 0.01));  // a short line: near its start
  EXPECT_TRUE(_point_on_any_segment({2, 0.1}, {wall(9, 9, 9, 10), wall(0, 0, 4, 0)}, 0.12));
  // The accepted region is an ellipse: wide across the middle, narrow at the ends.
  EXPECT_TRUE(_point_on_any_segment({2, 0.2}, {wall(0, 0, 4, 0)}, 0.12));
  EXPECT_FALSE(_point_on_any_segment({2, 0.75}, {wall(0, 0, 4, 0)}, 0.12));
  EXPECT_FALSE(_point_on_any_segment({4.13, 0}, {wall(0, 0, 4, 0)}, 0.12));
}

TEST(RoomPlanPolygonMeasures, CentroidBoxAndOverlap) {
  const Polygon triangle{{0, 0}, {3, 0}, {0, 3}};
  test::expect_point(_polygon_centroid(triangle), 1, 1);
  test::expect_point(_polygon_centroid({{0, 0}, {2, 0}, {4, 0}}), 2, 0);  // no area: the box centre
  EXPECT_EQ(_polygon_perimeter({{0, 0}}), 0.0);
  EXPECT_NEAR(_polygon_perimeter({{0, 0}, {3, 4}}), 10.0, 1e-12);
  const BoundingBox empty = _polygon_bbox({});
  EXPECT_EQ(empty.max_x, 0.0);
  EXPECT_NEAR(_bbox_intersection_area({0, 0, 2, 2}, {1, 1, 3, 3}), 1.0, 1e-12);
  EXPECT_EQ(_bbox_intersection_area({0, 0, 1, 1}, {1, 0, 2, 1}), 0.0);
  EXPECT_NEAR(_rect_overlap_area({0, 0}, 1, 1, {0.9, 0}, 1, 1), 0.1, 1e-12);
}

// The split keeps a piece only for a pair of nodes not joined before, so the network's
// graph, built without looking for repeats, is the graph that looks for them: on seeded
// random plans of walls drawn twice, either way, overlapping on one line and crossing.
TEST(RoomPlanNetworkGraph, SplitPiecesJoinEachPairOfNodesOnce) {
  std::mt19937 random(2028);
  std::uniform_int_distribution<int> coordinate(0, 8);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    RoomPlanDraft draft;
    const int count = 4 + static_cast<int>(random() % 30);
    for (int k = 0; k < count; ++k) {
      const PlanPoint a{coordinate(random) * 0.5, coordinate(random) * 0.5};
      const PlanPoint b{coordinate(random) * 0.5, coordinate(random) * 0.5};
      auto& rows = random() % 2 ? draft.outer_segments : draft.partition_segments;
      rows.push_back(wall(a.x, a.y, b.x, b.y));
      if (random() % 4 == 0) rows.push_back(wall(b.x, b.y, a.x, a.y));
      if (random() % 4 == 0) rows.push_back(wall(a.x, a.y, (a.x + b.x) / 2.0, (a.y + b.y) / 2.0));
    }
    const WallNetwork network = _build_wall_network(draft);
    const WallGraph checked = _build_wall_graph(network.pieces, _snap_step_m(draft));
    const WallGraph& graph = network.graph;
    ASSERT_EQ(graph.node_keys, checked.node_keys);
    ASSERT_EQ(graph.node_points, checked.node_points);
    ASSERT_EQ(graph.edges.size(), checked.edges.size());
    for (std::size_t edge = 0; edge < graph.edges.size(); ++edge) {
      EXPECT_EQ(graph.edges[edge].from, checked.edges[edge].from);
      EXPECT_EQ(graph.edges[edge].to, checked.edges[edge].to);
      EXPECT_EQ(graph.edges[edge].wall_thickness_mm, checked.edges[edge].wall_thickness_mm);
      EXPECT_EQ(graph.edges[edge].wall_justify, checked.edges[edge].wall_justify);
    }
    EXPECT_EQ(graph.around_offsets, checked.around_offsets);
    EXPECT_EQ(graph.around_edges, checked.around_edges);
    EXPECT_EQ(graph.around_nodes, checked.around_nodes);
    EXPECT_EQ(graph.around_position, checked.around_position);
  }
}

// The graph against the plain construction on seeded random pieces, some repeated either
// way and some meeting at a shared node: each node's neighbours are the distinct nodes
// its pieces join it to, in the order first met, then sorted by the angle of each seen
// from the node (stable); each node's leaving edges run to those neighbours in that
// order, and each edge's reverse is its pair.
TEST(RoomPlanNetworkGraph, SeededRandomPiecesJoinAsThePlainConstruction) {
  std::mt19937 random(2027);
  std::uniform_int_distribution<int> coordinate(0, 6);
  const double step = 0.05;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    std::vector<RoomPlanSegment> pieces;
    const int count = 5 + static_cast<int>(random() % 60);
    for (int k = 0; k < count; ++k) {
      const PlanPoint a{coordinate(random) * 0.5, coordinate(random) * 0.5};
      const PlanPoint b = random() % 8 == 0 ? a : PlanPoint{coordinate(random) * 0.5, coordinate(random) * 0.5};
      pieces.push_back(wall(a.x, a.y, b.x, b.y, "outer", 100.0 + 50.0 * (random() % 3), random() % 2 ? "left" : "as"));
      if (random() % 5 == 0) pieces.push_back(wall(b.x, b.y, a.x, a.y));
    }
    const WallGraph graph = _build_wall_graph(pieces, step);
    // The plain construction.
    std::vector<NodeKey> keys;
    std::vector<PlanPoint> points;
    const auto node_of = [&](const PlanPoint& point) {
      const NodeKey key = _point_key(point, step);
      const auto at = std::find(keys.begin(), keys.end(), key);
      if (at != keys.end()) return static_cast<int>(at - keys.begin());
      keys.push_back(key);
      points.push_back(point);
      return static_cast<int>(keys.size()) - 1;
    };
    std::vector<std::vector<int>> around;
    for (const RoomPlanSegment& piece : pieces) {
      const auto [start, end] = _segment_endpoints(piece);
      if (_point_key(start, step) == _point_key(end, step)) continue;
      const int from = node_of(start);
      const int to = node_of(end);
      around.resize(keys.size());
      if (std::find(around[from].begin(), around[from].end(), to) != around[from].end()) continue;
      around[from].push_back(to);
      around[to].push_back(from);
    }
    around.resize(keys.size());
    for (std::size_t node = 0; node < around.size(); ++node) {
      std::stable_sort(around[node].begin(), around[node].end(), [&](int a, int b) {
        return std::atan2(points[a].y - points[node].y, points[a].x - points[node].x) <
               std::atan2(points[b].y - points[node].y, points[b].x - points[node].x);
      });
    }
    ASSERT_EQ(graph.node_keys, keys);
    ASSERT_EQ(graph.node_count(), around.size());
    ASSERT_EQ(graph.around_offsets.size(), around.size() + 1);
    for (std::size_t node = 0; node < around.size(); ++node) {
      const std::span<const int> neighbours = graph.neighbours(node);
      ASSERT_EQ(std::vector<int>(neighbours.begin(), neighbours.end()), around[node]);
      ASSERT_EQ(graph.leaving_edges(node).size(), around[node].size());
      for (std::size_t k = 0; k < around[node].size(); ++k) {
        const int edge = graph.leaving_edges(node)[k];
        EXPECT_EQ(graph.edges[edge].from, static_cast<int>(node));
        EXPECT_EQ(graph.edges[edge].to, around[node][k]);
        EXPECT_EQ(graph.edges[edge ^ 1].from, around[node][k]);
        EXPECT_EQ(graph.edges[edge ^ 1].to, static_cast<int>(node));
        EXPECT_EQ(graph.around_position[edge], static_cast<int>(k));
      }
    }
  }
}

}  // namespace
}  // namespace kalvoro::roomplan

namespace kalvoro::roomplan {
namespace {

// Two hundred walls through one point, each crossed there by all the others: each splits
// once, at that point, into two pieces, and the point is one node joined to every end.
TEST(RoomPlanNetworkSplitting, WallsThroughOnePointSplitOnceThere) {
  RoomPlanDraft draft;
  constexpr int kWalls = 200;
  for (int i = 0; i < kWalls; ++i) {
    const double angle = std::numbers::pi * i / kWalls;
    draft.outer_segments.push_back(
        test::wall(-5.0 * std::cos(angle), -5.0 * std::sin(angle), 5.0 * std::cos(angle), 5.0 * std::sin(angle)));
  }
  const std::vector<RoomPlanSegment> pieces = _build_split_segments(draft);
  ASSERT_EQ(pieces.size(), 2u * kWalls);
  for (std::size_t k = 0; k < pieces.size(); k += 2) {
    test::expect_point({pieces[k].end_x, pieces[k].end_y}, 0, 0);
    test::expect_point({pieces[k + 1].start_x, pieces[k + 1].start_y}, 0, 0);
  }
  const WallGraph graph = _build_wall_graph(pieces, _snap_step_m(draft));
  const auto centre = std::find(graph.node_keys.begin(), graph.node_keys.end(), _point_key({0, 0}, _snap_step_m(draft)));
  ASSERT_NE(centre, graph.node_keys.end());
  EXPECT_EQ(graph.neighbours(static_cast<std::size_t>(centre - graph.node_keys.begin())).size(), 2u * kWalls);
}

}  // namespace
}  // namespace kalvoro::roomplan
