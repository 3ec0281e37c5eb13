#include "core/roomplan/room_plan_network.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

#include "core/roomplan/room_plan_grid_index.h"
#include "core/roomplan/room_plan_primitives.h"

namespace kalvoro::roomplan {
namespace {

PlanPoint minus(const PlanPoint& a, const PlanPoint& b) { return {a.x - b.x, a.y - b.y}; }
double cross(const PlanPoint& a, const PlanPoint& b) { return _cross(a.x, a.y, b.x, b.y); }
double dot(const PlanPoint& a, const PlanPoint& b) { return a.x * b.x + a.y * b.y; }

// On the line from p to q: distances to both ends sum to at most its length plus tol.
bool lies_on(const PlanPoint& point, const PlanPoint& p, const PlanPoint& q, double tolerance) {
  return _distance(point, p) + _distance(point, q) <= _distance(p, q) + tolerance;
}

using Justify = WallGraph::Justify;

// The justification of a plain name; every other name is "as", as the normal form has it.
Justify justify_of(const std::string& plain) {
  if (plain == "centre") return Justify::centre;
  if (plain == "left") return Justify::left;
  if (plain == "right") return Justify::right;
  return Justify::as;
}

Justify reversed_justify(Justify justify) {
  if (justify == Justify::left) return Justify::right;
  if (justify == Justify::right) return Justify::left;
  return justify;
}

double face_thickness(double wall_thickness_mm) {
  return wall_thickness_mm == 0.0 || std::isnan(wall_thickness_mm) ? kDefaultWallThicknessMm : wall_thickness_mm;
}

void add_edge(WallGraph& graph, int from, int to, double thickness_mm, Justify justify) {
  const PlanPoint delta = minus(graph.node_points[to], graph.node_points[from]);
  graph.edges.push_back({from, to, std::atan2(delta.y, delta.x), thickness_mm, justify});
}

// At the walk's head v, coming from u: the neighbour just before u in v's sorted list.
// Edges enter in pairs, so the reverse of an edge is its neighbour in the list.
int next_left_edge(const WallGraph& graph, int edge) {
  const int v = graph.edges[edge].to;
  const int first = graph.around_offsets[v];
  const int position = graph.around_position[edge ^ 1];
  return graph.around_edges[position == 0 ? graph.around_offsets[v + 1] - 1 : first + position - 1];
}

// Open-addressed tables of positions in a list that holds the keys (the nodes, the edges,
// the kept pairs): the slots keep only the position, so the table stays small beside the
// list.
class GraphSlots {
 public:
  explicit GraphSlots(std::size_t expected) : slots_(std::bit_ceil(std::max<std::size_t>(16, 2 * expected)), -1) {}
  // The slot of the key: the one holding a value that matches, or the empty one where it
  // would go.
  template <typename Matches>
  int& slot(std::size_t hash, Matches&& matches) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at] >= 0 && !matches(slots_[at])) at = (at + 1) & mask;
    return slots_[at];
  }
  // Call after each value is stored; keeps at least half the slots empty.
  template <typename HashOf>
  void stored(HashOf&& hash_of) {
    if (2 * ++count_ <= slots_.size()) return;
    std::vector<int> old = std::exchange(slots_, std::vector<int>(2 * slots_.size(), -1));
    const std::size_t mask = slots_.size() - 1;
    for (const int value : old) {
      if (value < 0) continue;
      std::size_t at = hash_of(value) & mask;
      while (slots_[at] >= 0) at = (at + 1) & mask;
      slots_[at] = value;
    }
  }

 private:
  std::vector<int> slots_;
  std::size_t count_ = 0;
};

// The slots are found by the low bits: every bit of the key must reach them (a product
// alone leaves a pair's low bits to its second node only), so the key is mixed through.
std::size_t spread(std::uint64_t value) {
  value ^= value >> 30;
  value *= 0xBF58476D1CE4E5B9ull;
  value ^= value >> 27;
  value *= 0x94D049BB133111EBull;
  value ^= value >> 31;
  return static_cast<std::size_t>(value);
}
std::size_t node_key_hash(const NodeKey& key) { return spread(NodeKeyHash()(key)); }
std::size_t node_pair_hash(int low, int high) {
  return spread((static_cast<std::uint64_t>(static_cast<std::uint32_t>(low)) << 32) | static_cast<std::uint32_t>(high));
}

// The node pairs of the pieces kept so far, either way round: the pairs in the order kept,
// found through an open-addressed table of their positions. A plan of thousands of walls
// keeps as many pieces, and a node of its own for each would scatter them over the heap.
class KeptPieces {
 public:
  explicit KeptPieces(std::size_t expected) : slots_(expected) { pairs_.reserve(expected); }
  // False when the two nodes are joined already.
  bool insert(const NodeKey& from, const NodeKey& to) {
    const Pair pair = from < to ? Pair{from, to} : Pair{to, from};
    int& slot = slots_.slot(hash(pair), [&](int kept) { return pairs_[static_cast<std::size_t>(kept)] == pair; });
    if (slot >= 0) return false;
    slot = static_cast<int>(pairs_.size());
    pairs_.push_back(pair);
    slots_.stored([&](int kept) { return hash(pairs_[static_cast<std::size_t>(kept)]); });
    return true;
  }

 private:
  using Pair = std::pair<NodeKey, NodeKey>;
  static std::size_t hash(const Pair& pair) {
    return spread(NodeKeyHash()(pair.first) * 31 ^ NodeKeyHash()(pair.second));
  }
  GraphSlots slots_;
  std::vector<Pair> pairs_;
};

// The split fractions of one row. A row that many others cross at one point (walls
// through one point) would gather one fraction per crossing wall, all but equal; past a
// few dozen, the list is kept sorted and a value within floating noise of one it holds is
// not added again.
struct SplitFractions {
  // Empty for a row that nothing splits, which stands for {0, 1}: most rows, so they take
  // no room of their own.
  std::vector<double> values;
  bool compact = false;
  void add(double value) {
    if (values.empty()) values = {0.0, 1.0};
    if (!compact) {
      values.push_back(value);
      if (values.size() < kCompactAt) return;
      std::sort(values.begin(), values.end());
      std::vector<double> kept;
      for (const double v : values) {
        if (kept.empty() || v - kept.back() > kSplitFractionNoise) kept.push_back(v);
      }
      values = std::move(kept);
      compact = true;
      return;
    }
    const auto at = std::lower_bound(values.begin(), values.end(), value);
    if (at != values.end() && *at - value <= kSplitFractionNoise) return;
    if (at != values.begin() && value - *(at - 1) <= kSplitFractionNoise) return;
    values.insert(at, value);
  }
  static constexpr std::size_t kCompactAt = 64;
};

}  // namespace

double _split_search_margin(double length, double tolerance) {
  // A crossing lies within the tolerance times the length past an end; an end "on" a
  // wall within the ellipse of the distance test, whose half width is this root.
  const double across = std::sqrt(tolerance * length / 2.0 + tolerance * tolerance / 4.0);
  return std::max(tolerance * std::max(1.0, length), across) + tolerance;
}

double _cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

std::optional<PlanPoint> _segment_intersection(const PlanPoint& a1, const PlanPoint& a2, const PlanPoint& b1,
                                               const PlanPoint& b2, double tolerance) {
  const PlanPoint r = minus(a2, a1);
  const PlanPoint s = minus(b2, b1);
  const PlanPoint q = minus(b1, a1);
  const double denominator = cross(r, s);
  if (std::abs(denominator) <= tolerance) {
    for (const PlanPoint& candidate : {a1, a2, b1, b2}) {
      if (lies_on(candidate, a1, a2, tolerance) && lies_on(candidate, b1, b2, tolerance)) return candidate;
    }
    return std::nullopt;
  }
  const double t = cross(q, s) / denominator;
  const double u = cross(q, r) / denominator;
  if (t < -tolerance || t > 1.0 + tolerance || u < -tolerance || u > 1.0 + tolerance) return std::nullopt;
  return PlanPoint{a1.x + t * r.x, a1.y + t * r.y};
}

std::pair<std::vector<double>, std::vector<double>> _collinear_overlap_split_params(
    const PlanPoint& a1, const PlanPoint& a2, const PlanPoint& b1, const PlanPoint& b2, double tolerance) {
  const PlanPoint r = minus(a2, a1);
  const PlanPoint s = minus(b2, b1);
  const PlanPoint q = minus(b1, a1);
  std::pair<std::vector<double>, std::vector<double>> params;
  if (std::abs(cross(r, s)) > tolerance || std::abs(cross(q, r)) > tolerance) return params;
  for (const PlanPoint& point : {b1, b2}) {
    if (_point_on_segment(point, a1, a2, tolerance)) {
      params.first.push_back(dot(minus(point, a1), r) / std::max(dot(r, r), kZeroSquaredLength));
    }
  }
  for (const PlanPoint& point : {a1, a2}) {
    if (_point_on_segment(point, b1, b2, tolerance)) {
      params.second.push_back(dot(minus(point, b1), s) / std::max(dot(s, s), kZeroSquaredLength));
    }
  }
  return params;
}

std::vector<double> _dedupe_sorted(std::vector<double> values, double tolerance) {
  std::sort(values.begin(), values.end());
  std::vector<double> kept;
  for (double value : values) {
    if (kept.empty() || value - kept.back() > tolerance) kept.push_back(value);
  }
  return kept;
}

namespace {

// The walls split at every crossing and overlap, each piece given to keep(what, start,
// end) once, in order, where what is describe(source) of its wall, taken in the one read
// of the rows that also fills ends (the outer walls, then the partitions).
template <typename Describe, typename Keep>
void split_walls(const RoomPlanDraft& draft, std::vector<std::pair<PlanPoint, PlanPoint>>& ends, Describe&& describe,
                 Keep&& keep) {
  // The outer walls, then the partitions, by reference.
  std::vector<const RoomPlanSegment*> rows;
  rows.reserve(draft.outer_segments.size() + draft.partition_segments.size());
  for (const RoomPlanSegment& row : draft.outer_segments) rows.push_back(&row);
  for (const RoomPlanSegment& row : draft.partition_segments) rows.push_back(&row);
  const double tolerance = _tolerance_m(draft);
  const double step = _snap_step_m(draft);
  const std::size_t count = rows.size();
  ends.assign(count, {});
  std::vector<double> lengths(count);
  std::vector<SplitFractions> fractions(count);
  std::vector<decltype(describe(*rows[0]))> described;
  described.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    ends[i] = _segment_endpoints(*rows[i]);
    lengths[i] = _segment_length(ends[i].first, ends[i].second);
    described.push_back(describe(*rows[i]));
  }
  // The tolerance's value doubles as a fraction along each wall here.
  const auto add_inner = [tolerance](SplitFractions& list, double fraction) {
    if (fraction > tolerance && fraction < 1.0 - tolerance) list.add(fraction);
  };
  // Each row's box grown by the farthest reach of its tests (the tolerance as a length and
  // as a fraction of the row): rows whose grown boxes are apart can neither cross nor overlap.
  std::vector<BoundingBox> reach(count);
  std::vector<double> margins(count);
  std::vector<char> taking_part(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double margin = tolerance * std::max(1.0, lengths[i]);
    const auto& [start, end] = ends[i];
    reach[i] = {std::min(start.x, end.x) - margin, std::min(start.y, end.y) - margin,
                std::max(start.x, end.x) + margin, std::max(start.y, end.y) + margin};
    margins[i] = _split_search_margin(lengths[i], tolerance);
    taking_part[i] = !(lengths[i] <= tolerance);
  }
  // Only rows that share a cell of the grid are compared.
  const PlanGridIndex index = _segment_grid_index(ends, margins, taking_part);
  index.for_each_pair([&](int first, int second) {
    const std::size_t i = static_cast<std::size_t>(first);
    const std::size_t j = static_cast<std::size_t>(second);
    if (reach[i].max_x < reach[j].min_x || reach[j].max_x < reach[i].min_x || reach[i].max_y < reach[j].min_y ||
        reach[j].max_y < reach[i].min_y) {
      return;
    }
    const auto& [a1, a2] = ends[i];
    const auto& [b1, b2] = ends[j];
    const auto [along_a, along_b] = _collinear_overlap_split_params(a1, a2, b1, b2, tolerance);
    if (!along_a.empty() || !along_b.empty()) {
      for (double fraction : along_a) add_inner(fractions[i], fraction);
      for (double fraction : along_b) add_inner(fractions[j], fraction);
      return;
    }
    if (const auto crossing = _segment_intersection(a1, a2, b1, b2, tolerance)) {
      add_inner(fractions[i], _distance(a1, *crossing) / lengths[i]);
      add_inner(fractions[j], _distance(b1, *crossing) / lengths[j]);
    }
  });
  KeptPieces kept(count);
  static constexpr double kWholeRow[] = {0.0, 1.0};
  std::vector<double> cut;
  for (std::size_t i = 0; i < count; ++i) {
    if (lengths[i] <= tolerance) continue;
    const auto& [start, end] = ends[i];
    // The tolerance as a fraction is below 1 for a row longer than it, so an unsplit row
    // keeps both its ends.
    std::span<const double> along(kWholeRow);
    if (!fractions[i].values.empty()) {
      cut = _dedupe_sorted(std::move(fractions[i].values), tolerance / std::max(lengths[i], 1.0));
      along = cut;
    }
    const auto at = [&](double f) {
      return _round_point_to_step({start.x + (end.x - start.x) * f, start.y + (end.y - start.y) * f}, step);
    };
    for (std::size_t k = 1; k < along.size(); ++k) {
      const PlanPoint piece_start = at(along[k - 1]);
      const PlanPoint piece_end = at(along[k]);
      if (_segment_length(piece_start, piece_end) <= tolerance) continue;
      const NodeKey from = _point_key(piece_start, step);
      const NodeKey to = _point_key(piece_end, step);
      if (!kept.insert(from, to)) continue;
      keep(described[i], piece_start, piece_end);
    }
  }
}

WallPiece piece_of(const RoomPlanSegment& row) {
  const auto [start, end] = _segment_endpoints(row);
  return {start, end, row.wall_thickness_mm, justify_of(_normalize_wall_justify(row.wall_justify))};
}

}  // namespace

std::vector<RoomPlanSegment> _build_split_segments(const RoomPlanDraft& draft) {
  std::vector<RoomPlanSegment> pieces;
  pieces.reserve(draft.outer_segments.size() + draft.partition_segments.size());
  std::vector<std::pair<PlanPoint, PlanPoint>> ends;
  split_walls(
      draft, ends, [](const RoomPlanSegment& row) { return &row; },
      [&](const RoomPlanSegment* source, const PlanPoint& start, const PlanPoint& end) {
        pieces.push_back(_reshaped_segment_row(*source, start, end));
      });
  return pieces;
}

NodeKey _point_key(const PlanPoint& point, double snap_step) {
  return {std::llrint(point.x / snap_step), std::llrint(point.y / snap_step)};
}

WallGraph _build_wall_graph(const std::vector<RoomPlanSegment>& split_rows, double snap_step) {
  std::vector<WallPiece> pieces;
  pieces.reserve(split_rows.size());
  for (const RoomPlanSegment& row : split_rows) pieces.push_back(piece_of(row));
  return _build_wall_graph(pieces, snap_step);
}

WallGraph _build_wall_graph(const std::vector<WallPiece>& pieces, double snap_step, PieceJoins joins) {
  // Most nodes join a handful of walls.
  constexpr std::size_t kFewEdges = 16;
  WallGraph graph;
  graph.edges.reserve(2 * pieces.size());
  GraphSlots nodes(pieces.size());
  const bool repeats = joins == PieceJoins::may_repeat;
  GraphSlots pairs(repeats ? pieces.size() : 0);
  const auto node_hash = [&](int node) { return node_key_hash(graph.node_keys[static_cast<std::size_t>(node)]); };
  const auto pair_hash = [&](int edge) {
    const WallGraph::DirectedEdge& directed = graph.edges[static_cast<std::size_t>(edge)];
    return node_pair_hash(std::min(directed.from, directed.to), std::max(directed.from, directed.to));
  };
  const auto node_for = [&](const NodeKey& key, const PlanPoint& point) {
    int& slot = nodes.slot(node_key_hash(key),
                           [&](int node) { return graph.node_keys[static_cast<std::size_t>(node)] == key; });
    if (slot >= 0) return slot;
    slot = static_cast<int>(graph.node_keys.size());
    graph.node_keys.push_back(key);
    graph.node_points.push_back(point);
    nodes.stored(node_hash);
    return static_cast<int>(graph.node_keys.size()) - 1;
  };
  for (const WallPiece& row : pieces) {
    const PlanPoint& start = row.start;
    const PlanPoint& end = row.end;
    const NodeKey from_key = _point_key(start, snap_step);
    const NodeKey to_key = _point_key(end, snap_step);
    if (from_key == to_key) continue;
    const int from = node_for(from_key, start);
    const int to = node_for(to_key, end);
    // Two nodes are joined (either way) once: each neighbour is listed once, the first
    // piece kept.
    if (repeats) {
      const int low = std::min(from, to);
      const int high = std::max(from, to);
      int& pair = pairs.slot(node_pair_hash(low, high), [&](int edge) {
        const WallGraph::DirectedEdge& directed = graph.edges[static_cast<std::size_t>(edge)];
        return std::min(directed.from, directed.to) == low && std::max(directed.from, directed.to) == high;
      });
      if (pair >= 0) continue;
      pair = static_cast<int>(graph.edges.size());
    }
    const double thickness = face_thickness(row.wall_thickness_mm);
    const Justify justify = row.wall_justify;
    add_edge(graph, from, to, thickness, justify);
    add_edge(graph, to, from, thickness, reversed_justify(justify));
    if (repeats) pairs.stored(pair_hash);
  }
  // Each node's leaving edges counted into place, in the order they were made.
  const std::size_t node_count = graph.node_keys.size();
  graph.around_offsets =
      _counted_offsets<int>(node_count, graph.edges, [](const WallGraph::DirectedEdge& edge) { return edge.from; });
  graph.around_edges.resize(graph.edges.size());
  {
    std::vector<int> filled(graph.around_offsets.begin(), graph.around_offsets.end() - 1);
    for (std::size_t edge = 0; edge < graph.edges.size(); ++edge) {
      graph.around_edges[static_cast<std::size_t>(filled[static_cast<std::size_t>(graph.edges[edge].from)]++)] =
          static_cast<int>(edge);
    }
  }
  graph.around_nodes.resize(graph.edges.size());
  graph.around_position.assign(graph.edges.size(), 0);
  for (std::size_t node = 0; node < node_count; ++node) {
    // Around each node by direction (stable); an edge's angle is that of its end seen from
    // its start.
    const auto first = graph.around_edges.begin() + graph.around_offsets[node];
    const auto last = graph.around_edges.begin() + graph.around_offsets[node + 1];
    const auto before = [&](int a, int b) { return graph.edges[a].angle < graph.edges[b].angle; };
    if (static_cast<std::size_t>(last - first) <= kFewEdges) {
      // A plain insertion sort, stable as well, without the merge sort's buffer.
      for (auto k = first + (first == last ? 0 : 1); k < last; ++k) {
        const int edge = *k;
        auto at = k;
        for (; at > first && before(edge, *(at - 1)); --at) *at = *(at - 1);
        *at = edge;
      }
    } else {
      std::stable_sort(first, last, before);
    }
    for (int k = graph.around_offsets[node]; k < graph.around_offsets[node + 1]; ++k) {
      const int edge = graph.around_edges[static_cast<std::size_t>(k)];
      graph.around_nodes[static_cast<std::size_t>(k)] = graph.edges[edge].to;
      graph.around_position[edge] = k - graph.around_offsets[node];
    }
  }
  return graph;
}

std::vector<WallFace> _trace_wall_faces(const std::vector<RoomPlanSegment>& split_rows, double snap_step,
                                        double tolerance) {
  return _trace_wall_faces(_build_wall_graph(split_rows, snap_step), tolerance);
}

WallNetwork _build_wall_network(const RoomPlanDraft& draft) {
  WallNetwork network;
  // The pieces as the graph reads them, without a full wall record each.
  network.pieces.reserve(draft.outer_segments.size() + draft.partition_segments.size());
  struct WallBody {
    double thickness_mm;
    Justify justify;
  };
  split_walls(
      draft, network.row_ends,
      [](const RoomPlanSegment& row) {
        return WallBody{_stored_wall_thickness(row.wall_thickness_mm), justify_of(_normalize_wall_justify(row.wall_justify))};
      },
      [&](const WallBody& body, const PlanPoint& start, const PlanPoint& end) {
        network.pieces.push_back({start, end, body.thickness_mm, body.justify});
      });
  network.graph = _build_wall_graph(network.pieces, _snap_step_m(draft), PieceJoins::once_each);
  network.faces = _trace_wall_faces(network.graph, _tolerance_m(draft));
  return network;
}

std::span<const std::pair<PlanPoint, PlanPoint>> _list_row_ends(const WallNetwork& network, const RoomPlanDraft& draft,
                                                                bool partition) {
  const std::span<const std::pair<PlanPoint, PlanPoint>> ends(network.row_ends);
  const std::size_t outer_count = draft.outer_segments.size();
  return partition ? ends.subspan(outer_count) : ends.first(outer_count);
}

std::vector<WallFace> _trace_wall_faces(const WallGraph& graph, double tolerance) {
  std::vector<bool> visited(graph.edges.size(), false);
  std::vector<WallFace> faces;
  // Each edge walks into one face at most, and a face takes three edges at least.
  faces.reserve(graph.edges.size() / 3);
  std::vector<int> walk;
  for (std::size_t first = 0; first < graph.edges.size(); ++first) {
    if (visited[first]) continue;
    walk.clear();
    bool closed = false;
    int current = static_cast<int>(first);
    for (int steps = 0; steps < kMaximumFaceWalkEdges; ++steps) {
      if (visited[current]) break;
      visited[current] = true;
      walk.push_back(current);
      const int next = next_left_edge(graph, current);
      if (next == static_cast<int>(first)) {
        closed = true;
        break;
      }
      current = next;
    }
    if (!closed || walk.size() < 3) continue;
    WallFace face;
    face.points.reserve(walk.size());
    for (int edge : walk) face.points.push_back(graph.node_points[graph.edges[edge].from]);
    face.signed_area = _polygon_signed_area(face.points);
    // The tolerance's value doubles as an area here.
    if (!(std::abs(face.signed_area) > tolerance)) continue;
    face.box = _polygon_bbox(face.points);
    face.edge_thicknesses_mm.reserve(walk.size());
    face.edge_justifies.reserve(walk.size());
    for (int edge : walk) {
      const WallGraph::DirectedEdge& directed = graph.edges[edge];
      face.edge_thicknesses_mm.push_back(face_thickness(directed.wall_thickness_mm));
      face.edge_justifies.push_back(directed.wall_justify);
    }
    faces.push_back(std::move(face));
  }
  return faces;
}

double _polygon_signed_area(const Polygon& points) {
  if (points.size() < 3) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const PlanPoint& a = points[i];
    const PlanPoint& b = points[(i + 1) % points.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum / 2.0;
}

double _polygon_perimeter(const Polygon& points) {
  if (points.size() < 2) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) sum += _distance(points[i], points[(i + 1) % points.size()]);
  return sum;
}

PlanPoint _polygon_centroid(const Polygon& points) {
  const double area = _polygon_signed_area(points);
  if (std::abs(area) <= kZeroLength) {
    const BoundingBox box = _polygon_bbox(points);
    return {(box.min_x + box.max_x) / 2.0, (box.min_y + box.max_y) / 2.0};
  }
  double cx = 0.0;
  double cy = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const PlanPoint& a = points[i];
    const PlanPoint& b = points[(i + 1) % points.size()];
    const double term = a.x * b.y - b.x * a.y;
    cx += (a.x + b.x) * term;
    cy += (a.y + b.y) * term;
  }
  return {cx / (6.0 * area), cy / (6.0 * area)};
}

BoundingBox _polygon_bbox(const Polygon& points) {
  if (points.empty()) return {};
  BoundingBox box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const PlanPoint& point : points) {
    box.min_x = std::min(box.min_x, point.x);
    box.min_y = std::min(box.min_y, point.y);
    box.max_x = std::max(box.max_x, point.x);
    box.max_y = std::max(box.max_y, point.y);
  }
  return box;
}

double _bbox_intersection_area(const BoundingBox& a, const BoundingBox& b) {
  return std::max(0.0, std::min(a.max_x, b.max_x) - std::max(a.min_x, b.min_x)) *
         std::max(0.0, std::min(a.max_y, b.max_y) - std::max(a.min_y, b.min_y));
}

double _rect_overlap_area(const PlanPoint& centre_a, double width_a, double length_a, const PlanPoint& centre_b,
                          double width_b, double length_b) {
  const auto box = [](const PlanPoint& centre, double width, double length) {
    return BoundingBox{centre.x - width / 2.0, centre.y - length / 2.0, centre.x + width / 2.0,
                       centre.y + length / 2.0};
  };
  return _bbox_intersection_area(box(centre_a, width_a, length_a), box(centre_b, width_b, length_b));
}

double _void_overlap_threshold_m2(double tolerance) { return std::max(kVoidOverlapAreaM2, tolerance * tolerance); }

namespace {

double inward_offset_m(double wall_thickness_mm, Justify justify, int orientation_sign) {
  const double thickness = std::max(0.0, wall_thickness_mm / 1000.0);
  const bool inward_is_left = orientation_sign >= 0;
  // "left": the line is the wall's left face, its body lies to the right; "right" mirrors.
  if (justify == Justify::left) return inward_is_left ? 0.0 : thickness;
  if (justify == Justify::right) return inward_is_left ? thickness : 0.0;
  return thickness / 2.0;
}

}  // namespace

double _edge_inward_offset_m(double wall_thickness_mm, const std::string& wall_justify, int orientation_sign) {
  return inward_offset_m(wall_thickness_mm, justify_of(_normalize_wall_justify(wall_justify)), orientation_sign);
}

OffsetEdge _offset_edge_inward(const PlanPoint& start, const PlanPoint& end, double offset_m, int orientation_sign) {
  const PlanPoint delta = minus(end, start);
  const double length = std::hypot(delta.x, delta.y);
  if (length <= kZeroLength) return {start, end, {0.0, 0.0}};
  const double sign = orientation_sign >= 0 ? 1.0 : -1.0;
  const PlanPoint normal{-delta.y / length * sign, delta.x / length * sign};
  return {{start.x + normal.x * offset_m, start.y + normal.y * offset_m},
          {end.x + normal.x * offset_m, end.y + normal.y * offset_m},
          normal};
}

std::optional<PlanPoint> _line_intersection_infinite(const PlanPoint& a1, const PlanPoint& a2, const PlanPoint& b1,
                                                     const PlanPoint& b2, double tolerance) {
  const PlanPoint r = minus(a2, a1);
  const PlanPoint s = minus(b2, b1);
  const double denominator = cross(r, s);
  if (std::abs(denominator) <= tolerance) return std::nullopt;
  const double t = cross(minus(b1, a1), s) / denominator;
  return PlanPoint{a1.x + t * r.x, a1.y + t * r.y};
}

Polygon _offset_polygon_by_wall_edges(const Polygon& points, const std::vector<double>& edge_thicknesses_mm,
                                      const std::vector<Justify>& edge_justifies, double tolerance,
                                      int orientation_sign) {
  const std::size_t count = points.size();
  const int sign = orientation_sign >= 0 ? 1 : -1;
  Polygon moved;
  if (count == 0) return moved;
  moved.reserve(count + 2);
  // Each edge is moved once: the edge after one corner is the edge before the next.
  const auto offset_of = [&](std::size_t edge) {
    return inward_offset_m(edge_thicknesses_mm[edge], edge_justifies[edge], sign);
  };
  const auto moved_edge = [&](std::size_t edge, double offset) {
    return _offset_edge_inward(points[edge], points[(edge + 1) % count], offset, sign);
  };
  const double last_offset = offset_of(count - 1);
  const OffsetEdge last = moved_edge(count - 1, last_offset);
  double current_offset = last_offset;
  OffsetEdge after = last;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t previous = (i + count - 1) % count;
    const std::size_t next = (i + 1) % count;
    const double previous_offset = current_offset;
    const OffsetEdge before = after;
    current_offset = i + 1 == count ? last_offset : offset_of(i);
    after = i + 1 == count ? last : moved_edge(i, current_offset);
    if (const auto corner = _line_intersection_infinite(before.start, before.end, after.start, after.end, tolerance)) {
      moved.push_back(*corner);
      continue;
    }
    const PlanPoint shift_before{before.inward_normal.x * previous_offset, before.inward_normal.y * previous_offset};
    const PlanPoint shift_after{after.inward_normal.x * current_offset, after.inward_normal.y * current_offset};
    const bool turns_back = dot(minus(points[i], points[previous]), minus(points[next], points[i])) < 0.0;
    if (turns_back) {
      // The free end of a wall: averaging the opposite normals would leave the tip on the
      // centre line and cut a notch out of the room.
      const PlanPoint first{points[i].x + shift_before.x, points[i].y + shift_before.y};
      const PlanPoint second{points[i].x + shift_after.x, points[i].y + shift_after.y};
      moved.push_back(first);
      if (_distance(first, second) > kZeroLength) moved.push_back(second);
      continue;
    }
    moved.push_back({points[i].x + (shift_before.x + shift_after.x) / 2.0,
                     points[i].y + (shift_before.y + shift_after.y) / 2.0});
  }
  return moved;
}

Polygon _inset_polygon_from_wall_edges(const Polygon& points, const std::vector<double>& edge_thicknesses_mm,
                                       const std::vector<std::string>& edge_justifies, double tolerance) {
  std::vector<Justify> plain;
  plain.reserve(edge_justifies.size());
  for (const std::string& justify : edge_justifies) plain.push_back(justify_of(_normalize_wall_justify(justify)));
  return _inset_polygon_from_wall_edges(points, edge_thicknesses_mm, plain, tolerance);
}

Polygon _inset_polygon_from_wall_edges(const Polygon& points, const std::vector<double>& edge_thicknesses_mm,
                                       const std::vector<Justify>& edge_justifies, double tolerance) {
  const std::size_t count = points.size();
  if (count < 3 || edge_thicknesses_mm.size() != count || edge_justifies.size() != count) return points;
  const double signed_area = _polygon_signed_area(points);
  const double face_area = std::abs(signed_area);
  if (face_area <= tolerance) return points;
  const int sign = signed_area >= 0.0 ? 1 : -1;
  Polygon inset = _offset_polygon_by_wall_edges(points, edge_thicknesses_mm, edge_justifies, tolerance, sign);
  const double inset_area = std::abs(_polygon_signed_area(inset));
  if (inset_area <= tolerance || inset_area > face_area + tolerance) return points;
  return inset;
}

bool _point_in_polygon(const PlanPoint& point, const Polygon& polygon) {
  bool inside = false;
  const std::size_t count = polygon.size();
  for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
    const PlanPoint& a = polygon[j];
    const PlanPoint& b = polygon[i];
    if ((a.y > point.y) != (b.y > point.y) && point.x < a.x + (b.x - a.x) * (point.y - a.y) / (b.y - a.y)) {
      inside = !inside;
    }
  }
  return inside;
}

bool _point_in_room(const PlanPoint& point, const RoomPlanRoom& room) {
  if (room.polygon_points.empty()) return false;
  bool inside = _point_in_polygon(point, room.polygon_points);
  for (const Polygon& hole : room.hole_polygons) {
    if (_point_in_polygon(point, hole)) inside = !inside;
  }
  return inside;
}

bool _point_on_segment(const PlanPoint& point, const PlanPoint& start, const PlanPoint& end, double tolerance) {
  const double length = _distance(start, end);
  if (length <= tolerance) return _distance(point, start) <= tolerance;
  return std::abs(_distance(point, start) + _distance(point, end) - length) <= tolerance;
}

bool _point_on_polygon_boundary(const PlanPoint& point, const Polygon& polygon, double tolerance) {
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    if (_point_on_segment(point, polygon[i], polygon[(i + 1) % polygon.size()], tolerance)) return true;
  }
  return false;
}

bool _point_in_polygon_inclusive(const PlanPoint& point, const Polygon& polygon, double tolerance) {
  return _point_in_polygon(point, polygon) || _point_on_polygon_boundary(point, polygon, tolerance);
}

bool _point_on_any_segment(const PlanPoint& point, const std::vector<RoomPlanSegment>& rows, double tolerance) {
  return std::any_of(rows.begin(), rows.end(), [&](const RoomPlanSegment& row) {
    const auto [start, end] = _segment_endpoints(row);
    return _point_on_segment(point, start, end, tolerance);
  });
}

}  // namespace kalvoro::roomplan
