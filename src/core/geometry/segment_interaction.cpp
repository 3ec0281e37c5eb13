/*
 * Turns pointer positions and node keys into decisions for the canvas: how near a path is, where
 * along it a point falls, what a press selects and where a dragged marker is hosted. The path
 * functions project the point onto each piece and keep the best result. Re-hosting edits a copy of
 * the marker row and finds the segment for a node by comparing endpoint keys. No state is kept
 * between calls.
 */
#include "core/geometry/segment_interaction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/text.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::segment {

namespace mk = rows::marker_keys;
namespace {

constexpr double kPathLengthTolerance = 1e-9;

double dot(const QPointF& a, const QPointF& b) { return a.x() * b.x() + a.y() * b.y(); }
double length(const QPointF& v) { return std::hypot(v.x(), v.y()); }

int row_count(const Json& rows) { return rows.is_array() ? static_cast<int>(rows.size()) : 0; }

std::string row_node_key(const Json& row) { return trim(_main_column_node_key(row)); }

bool touches_node(const Json& segments, int index, std::string_view key) {
  if (index < 0 || index >= row_count(segments)) return false;
  const auto [start, end] = _segment_node_keys(segments[static_cast<size_t>(index)]);
  return start == key || end == key;
}

// Squared distance to the piece from a to b, the projection clamped to it.
double squared_piece_distance(const QPointF& point, const QPointF& a, const QPointF& b) {
  const QPointF piece = b - a;
  const double squared_length = dot(piece, piece);
  double t = 0.0;
  // Two equal points leave t at 0, so the distance is measured to that point instead of dividing
  // by zero.
  if (squared_length > 0.0) t = std::clamp(dot(point - a, piece) / squared_length, 0.0, 1.0);
  const QPointF off = point - (a + piece * t);
  return dot(off, off);
}

}  // namespace

// Hit tests run this over every cached path, so the pieces are compared squared.
double _screen_path_distance(const QPointF& point, const std::vector<QPointF>& path) {
  if (path.size() < 2) return std::numeric_limits<double>::infinity();
  double nearest = std::numeric_limits<double>::infinity();
  for (size_t i = 1; i < path.size(); ++i) nearest = std::min(nearest, squared_piece_distance(point, path[i - 1], path[i]));
  return std::sqrt(nearest);
}

// Finds the nearest piece, then divides the path length up to the foot by the total. For the path
// (0,0), (10,0), (10,30) and the point (12,10), the second piece is nearest with t = 1/3, so the
// position is 10 + 10 = 20 of 40 and the ratio 0.5.
double _screen_path_ratio(const QPointF& point, const std::vector<QPointF>& path, const QPointF& start,
                          const QPointF& end) {
  if (path.size() < 2) {
    const QPointF chord = end - start;
    // The divisor is at least 1, so coinciding chord ends give 0 rather than a division by zero.
    return std::clamp(dot(point - start, chord) / std::max(1.0, dot(chord, chord)), 0.0, 1.0);
  }
  double total = 0.0;
  for (size_t i = 1; i < path.size(); ++i) total += length(path[i] - path[i - 1]);
  if (total <= kPathLengthTolerance) return 0.5;
  double best_distance = std::numeric_limits<double>::infinity();
  double best_position = 0.0;
  double before = 0.0;
  for (size_t i = 1; i < path.size(); ++i) {
    const QPointF piece = path[i] - path[i - 1];
    const double piece_length = length(piece);
    const double t =
        std::clamp(dot(point - path[i - 1], piece) / std::max(kPathLengthTolerance, dot(piece, piece)), 0.0, 1.0);
    const double distance = length(point - (path[i - 1] + piece * t));
    if (distance < best_distance) {
      best_distance = distance;
      best_position = before + piece_length * t;
    }
    before += piece_length;
  }
  return std::clamp(best_position / total, 0.0, 1.0);
}

int _nearest_point_index(const std::vector<QPointF>& points, const QPointF& point, double radius) {
  int nearest = -1;
  double nearest_distance = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < points.size(); ++i) {
    const double distance = length(points[i] - point);
    // Both limits are inclusive: a point exactly on the radius counts, and with distances 9, 5 and
    // 5 the last index is returned.
    if (distance <= radius && distance <= nearest_distance) {
      nearest = static_cast<int>(i);
      nearest_distance = distance;
    }
  }
  return nearest;
}

std::optional<SegmentSelection> _select_segment(const SegmentSelection& current, int index, int segment_count,
                                                bool ctrl_toggle) {
  if (index < 0 || index >= segment_count) {
    if (ctrl_toggle) return std::nullopt;
    return SegmentSelection{};
  }
  if (!ctrl_toggle) return SegmentSelection{index, {index}};
  SegmentSelection next = current;
  // The erase count tells a leaving index from a joining one. From {2, 5, 7} with primary 5,
  // toggling 5 leaves {2, 7} with primary 7, while toggling 2 keeps 5 as primary; an emptied set
  // has primary -1.
  if (next.indices.erase(index) > 0) {
    if (next.indices.empty()) {
      next.primary = -1;
    } else if (current.primary == index) {
      next.primary = *next.indices.rbegin();
    }
  } else {
    next.indices.insert(index);
    next.primary = index;
  }
  return next;
}

std::set<std::string> _endpoint_snap_candidate_keys(const Json& snapshot, int segment_index) {
  std::set<std::string> keys;
  if (!snapshot.is_array()) return keys;
  for (const Json& row : snapshot) {
    auto [start, end] = _segment_node_keys(row);
    keys.insert(std::move(start));
    keys.insert(std::move(end));
  }
  if (segment_index >= 0 && segment_index < row_count(snapshot)) {
    const auto [own_start, own_end] = _segment_node_keys(snapshot[static_cast<size_t>(segment_index)]);
    // Erased only after all rows are collected, so a node shared with a neighbour goes as well,
    // although the neighbour's row had added it.
    keys.erase(own_start);
    keys.erase(own_end);
  }
  return keys;
}

int _segment_index_at_node(const Json& segments, std::string_view node_key, int preferred_index) {
  if (touches_node(segments, preferred_index, node_key)) return preferred_index;
  for (int i = 0; i < row_count(segments); ++i) {
    if (touches_node(segments, i, node_key)) return i;
  }
  return -1;
}

bool _main_column_node_occupied(const Json& main_columns, std::string_view node_key, std::optional<int> ignore_index) {
  for (int i = 0; i < row_count(main_columns); ++i) {
    if (ignore_index && *ignore_index == i) continue;
    const Json& row = main_columns[static_cast<size_t>(i)];
    // Only node-hosted columns count; one hosted on a segment does not occupy the node even at the
    // segment's end. The stored key is trimmed before the comparison, the argument is not.
    if (_main_column_host_mode(row) == "node" && row_node_key(row) == node_key) return true;
  }
  return false;
}

Json _main_column_on_node(const Json& row, const std::string& node_key, int drag_segment_index, const Json& segments) {
  Json moved = row.is_object() ? row : Json::object();
  moved[mk::host_mode.key] = "node";
  moved[mk::node_key.key] = node_key;
  moved.erase(mk::position_ratio.key);
  const long long own = _marker_host_index(row);
  // The column's own segment outranks the dragged one, which is used only when the row has no host
  // index. If no segment touches the node, the index in the row is left unchanged.
  const int preferred = own >= 0 ? static_cast<int>(own) : drag_segment_index;
  const int host = _segment_index_at_node(segments, node_key, preferred);
  if (host >= 0) moved[mk::segment_index.key] = host;
  return moved;
}

// For other markers only the ratio changes and segment_index is ignored, so they stay on the host
// they already name.
Json _marker_on_segment(const Json& row, bool main_column, int segment_index, double ratio) {
  Json moved = row.is_object() ? row : Json::object();
  moved[mk::position_ratio.key] = ratio;
  if (main_column) {
    moved[mk::host_mode.key] = "segment";
    // The column now acts on its segment; a node key under either spelling would still
    // bind it to the node it left.
    moved.erase(mk::node_key.key);
    moved.erase(mk::node_key.older_names[0]);
    moved[mk::segment_index.key] = segment_index;
  }
  return moved;
}

}  // namespace kalvoro::geometry::segment
