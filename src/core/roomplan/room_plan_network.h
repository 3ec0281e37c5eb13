#pragma once
// The wall network of a room plan: wall centre lines split at every crossing and
// collinear overlap and snapped to the grid, the closed faces traced through it, the
// polygon measures, the inset of a face by its wall bodies and the point tests shared by
// room detection and validation. Nothing here changes the draft or caches anything.
// The plan tolerance serves as a length, a cross-product bound, an area and a fraction,
// as each rule says.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/roomplan/room_plan_draft.h"

namespace kalvoro::roomplan {

using NodeKey = std::pair<std::int64_t, std::int64_t>;
struct NodeKeyHash {
  std::size_t operator()(const NodeKey& key) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(key.first) * 1000003u ^
                                      static_cast<std::uint64_t>(key.second));
  }
};
using Polygon = std::vector<PlanPoint>;

// A face walk ends without a face after this many directed edges.
inline constexpr int kMaximumFaceWalkEdges = 2000;

struct BoundingBox {
  double min_x = 0.0;
  double min_y = 0.0;
  double max_x = 0.0;
  double max_y = 0.0;
};

struct WallGraph {
  // A wall's plain justification names, held as one byte on each of the many edges.
  enum class Justify : std::uint8_t { as, centre, left, right };
  struct DirectedEdge {
    int from = 0;
    int to = 0;
    double angle = 0.0;  // radians, atan2 of the node points
    double wall_thickness_mm = kDefaultWallThicknessMm;
    Justify wall_justify = Justify::as;
  };
  // Nodes in the order first met; the point is the first piece end met with the key.
  std::vector<NodeKey> node_keys;
  std::vector<PlanPoint> node_points;
  // For each piece: its drawn direction, then its reverse.
  std::vector<DirectedEdge> edges;
  // Each node's leaving edges and their end nodes in one flat list each, node after node
  // from around_offsets[node] to around_offsets[node + 1], sorted by direction angle
  // (stable): a list per node would be a heap block each, scattered over a large plan.
  std::vector<int> around_offsets;
  std::vector<int> around_edges;
  std::vector<int> around_nodes;
  // For each edge, the position of its end among its start's neighbours.
  std::vector<int> around_position;

  std::size_t node_count() const { return node_points.size(); }
  // Neighbour node indexes of the node, sorted by direction angle (stable).
  std::span<const int> neighbours(std::size_t node) const { return around(around_nodes, node); }
  // The edges leaving the node in the order of its neighbours.
  std::span<const int> leaving_edges(std::size_t node) const { return around(around_edges, node); }

 private:
  std::span<const int> around(const std::vector<int>& list, std::size_t node) const {
    return std::span<const int>(list).subspan(static_cast<std::size_t>(around_offsets[node]),
                                              static_cast<std::size_t>(around_offsets[node + 1] - around_offsets[node]));
  }
};

// A split piece as the graph reads it: the ends, the wall's thickness and its plain
// justification.
struct WallPiece {
  PlanPoint start;
  PlanPoint end;
  double wall_thickness_mm = kDefaultWallThicknessMm;
  WallGraph::Justify wall_justify = WallGraph::Justify::as;
};

struct WallFace {
  // Node points, each the one its node holds: their keys are the nodes' keys.
  Polygon points;
  double signed_area = 0.0;
  BoundingBox box;  // of the points, taken while the walk is at hand
  std::vector<double> edge_thicknesses_mm;
  std::vector<WallGraph::Justify> edge_justifies;
};

double _cross(double ax, double ay, double bx, double by);
std::optional<PlanPoint> _segment_intersection(const PlanPoint& a1, const PlanPoint& a2, const PlanPoint& b1,
                                               const PlanPoint& b2, double tolerance);
std::pair<std::vector<double>, std::vector<double>> _collinear_overlap_split_params(
    const PlanPoint& a1, const PlanPoint& a2, const PlanPoint& b1, const PlanPoint& b2, double tolerance);
std::vector<double> _dedupe_sorted(std::vector<double> values, double tolerance);

// Walls are compared only where they share a cell of a uniform grid, each searched as far
// as its tests reach (_split_search_margin), so the cost follows the walls that meet.
std::vector<RoomPlanSegment> _build_split_segments(const RoomPlanDraft& draft);
// How far from a wall of that length its crossing and end-on-wall tests can reach.
double _split_search_margin(double length, double tolerance);
// Split fractions of one wall closer than this are floating noise of one point.
inline constexpr double kSplitFractionNoise = 1e-12;
NodeKey _point_key(const PlanPoint& point, double snap_step);
WallGraph _build_wall_graph(const std::vector<RoomPlanSegment>& split_rows, double snap_step);
// Pieces from the split join each pair of nodes once already (it keeps a piece only for a
// pair of node keys not met before), so the graph need not look for repeats again.
enum class PieceJoins { may_repeat, once_each };
WallGraph _build_wall_graph(const std::vector<WallPiece>& pieces, double snap_step,
                            PieceJoins joins = PieceJoins::may_repeat);
std::vector<WallFace> _trace_wall_faces(const std::vector<RoomPlanSegment>& split_rows, double snap_step,
                                        double tolerance);
std::vector<WallFace> _trace_wall_faces(const WallGraph& graph, double tolerance);

// The split rows of a plan, their graph and its faces, built once for detection and the
// checks that follow it.
struct WallNetwork {
  // Each wall's ends as the split read them, the outer walls then the partitions, so
  // that the checks that follow need not read the wall records again.
  std::vector<std::pair<PlanPoint, PlanPoint>> row_ends;
  std::vector<WallPiece> pieces;
  WallGraph graph;
  std::vector<WallFace> faces;
};
WallNetwork _build_wall_network(const RoomPlanDraft& draft);
// The ends of one list's walls in the network: the outer walls, or the partitions.
std::span<const std::pair<PlanPoint, PlanPoint>> _list_row_ends(const WallNetwork& network, const RoomPlanDraft& draft,
                                                                bool partition);

double _polygon_signed_area(const Polygon& points);
double _polygon_perimeter(const Polygon& points);
PlanPoint _polygon_centroid(const Polygon& points);
BoundingBox _polygon_bbox(const Polygon& points);
double _bbox_intersection_area(const BoundingBox& a, const BoundingBox& b);
// Overlap area of two axis-aligned rectangles, each a centre with its width along x and
// its length along y.
double _rect_overlap_area(const PlanPoint& centre_a, double width_a, double length_a, const PlanPoint& centre_b,
                          double width_b, double length_b);
// Two voids overlap when they share more than max(0.01, tolerance²) m².
inline constexpr double kVoidOverlapAreaM2 = 0.01;
double _void_overlap_threshold_m2(double tolerance);

double _edge_inward_offset_m(double wall_thickness_mm, const std::string& wall_justify, int orientation_sign);
struct OffsetEdge {
  PlanPoint start;
  PlanPoint end;
  PlanPoint inward_normal;
};
OffsetEdge _offset_edge_inward(const PlanPoint& start, const PlanPoint& end, double offset_m, int orientation_sign);
std::optional<PlanPoint> _line_intersection_infinite(const PlanPoint& a1, const PlanPoint& a2, const PlanPoint& b1,
                                                     const PlanPoint& b2, double tolerance);
// Every edge moved to its wall's face on one side (the left of the walk for sign +1, the
// right for -1), corners where the moved edges meet. Where a walk turns back on itself
// (the free end of a wall) the corner splits in two, each moved along its own edge's
// normal, so the room loses only the wall's footprint. No area check.
Polygon _offset_polygon_by_wall_edges(const Polygon& points, const std::vector<double>& edge_thicknesses_mm,
                                      const std::vector<WallGraph::Justify>& edge_justifies, double tolerance,
                                      int orientation_sign);
// The room outline of a face; the face's own points where the inset degenerates.
Polygon _inset_polygon_from_wall_edges(const Polygon& points, const std::vector<double>& edge_thicknesses_mm,
                                       const std::vector<WallGraph::Justify>& edge_justifies, double tolerance);
// The same for justifications given by name.
Polygon _inset_polygon_from_wall_edges(const Polygon& points, const std::vector<double>& edge_thicknesses_mm,
                                       const std::vector<std::string>& edge_justifies, double tolerance);

// Even-odd rule with a ray toward +x; the boundary may come out either way.
bool _point_in_polygon(const PlanPoint& point, const Polygon& polygon);
// The plain even-odd test over the room's outline and its holes together, with no
// boundary band: near the middle of a long edge that band reaches some way into the next
// room. An empty outline holds nothing.
bool _point_in_room(const PlanPoint& point, const RoomPlanRoom& room);
bool _point_on_segment(const PlanPoint& point, const PlanPoint& start, const PlanPoint& end, double tolerance);
bool _point_on_polygon_boundary(const PlanPoint& point, const Polygon& polygon, double tolerance);
bool _point_in_polygon_inclusive(const PlanPoint& point, const Polygon& polygon, double tolerance);
bool _point_on_any_segment(const PlanPoint& point, const std::vector<RoomPlanSegment>& rows, double tolerance);

}  // namespace kalvoro::roomplan
