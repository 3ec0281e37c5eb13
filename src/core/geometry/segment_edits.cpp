/*
 * Keeps the marker lists of a sketch in step with its segment list, which they refer to by index.
 * A removal takes each segment out of the chain together with its hosted rows, then syncs beam
 * lengths and rebinds node-hosted columns, because both steps read the finished chain and its new
 * numbers. When a change has already dropped rows from the chain, the lost indexes can be
 * recovered by aligning old rows with new ones, and the markers renumbered from them.
 */
#include "core/geometry/segment_edits.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "core/geometry/segment_interaction.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::segment {
namespace mk = rows::marker_keys;
namespace sk = rows::segment_keys;
namespace {

constexpr double kMinimumBeamLength = 0.1;

// Rows hosted on the index are dropped when `drop` says so; rows after it move down by one.
Json without_host(const Json& rows, long long index, const std::function<bool(const Json&)>& drop) {
  // With index 2, hosts 0, 2 and 3 become 0, dropped and 2. A row on the index that drop spares
  // keeps its number, which then names the segment that followed, so it needs rebinding
  // afterwards.
  Json out = Json::array();
  if (!rows.is_array()) return out;
  for (Json row : rows) {
    const long long host = _marker_host_index(row);
    if (host == index && drop(row)) continue;
    if (host > index) row[mk::segment_index.key] = host - 1;
    out.push_back(std::move(row));
  }
  return out;
}

std::optional<PointXY> node_point(const std::string& key) {
  if (key.empty()) return std::nullopt;
  try {
    return _parse_node_key(key);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

double squared_distance(const PointXY& a, const PointXY& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

}  // namespace

Json _practical_beams_synced_to_hosts(const Json& practical_beams, const Json& segments) {
  Json out = _copy_rows(practical_beams);
  const long long count = segments.is_array() ? static_cast<long long>(segments.size()) : 0;
  for (Json& row : out) {
    if (!row.is_object()) continue;
    const long long host = _marker_host_index(row);
    if (host < 0 || host >= count) continue;
    row[mk::length_m.key] = std::max(
        kMinimumBeamLength, _row_float(segments[static_cast<size_t>(host)], rows::segment_keys::length_m.key, 1.0));
  }
  return out;
}

Json _rebind_node_host_main_columns(const Json& main_columns, const Json& segments) {
  Json columns = _copy_rows(main_columns);
  const bool any_segment = segments.is_array() && !segments.empty();
  // The chain's nodes in segment order, each once.
  std::vector<std::pair<std::string, PointXY>> nodes;
  std::set<std::string> node_keys;
  if (any_segment) {
    for (const Json& row : segments)
      for (const std::string& key : {_segment_node_keys(row).first, _segment_node_keys(row).second})
        if (node_keys.insert(key).second) nodes.emplace_back(key, _parse_node_key(key));
  }
  auto node_mode = [](const Json& row) { return row.is_object() && _main_column_host_mode(row) == "node"; };

  // Columns still on a node claim it first, the first of several on one node keeping it;
  // the others then take what is free.
  std::set<std::string> taken;
  std::vector<size_t> homeless;
  for (size_t i = 0; i < columns.size(); ++i) {
    Json& row = columns[i];
    if (!node_mode(row)) continue;
    const std::string key = _main_column_node_key(row);
    // Membership is tested first, so a key no longer on the chain never enters taken here. The
    // insert fails for a second column on the same node, which makes it homeless.
    if (node_keys.contains(key) && taken.insert(key).second) {
      row[mk::segment_index.key] = _segment_index_at_node(segments, key, static_cast<int>(_marker_host_index(row)));
    } else {
      homeless.push_back(i);
    }
  }
  // Segment-hosted columns that effectively stand on a node block it too. They are added after the
  // first pass, so they cannot displace a column hosted there, but before the homeless ones look
  // for a free node.
  for (const Json& row : columns)
    if (row.is_object() && !node_mode(row))
      if (const std::string key = _main_column_effective_node_key(row, segments); !key.empty()) taken.insert(key);
  std::set<size_t> dropped;
  for (const size_t i : homeless) {
    Json& row = columns[i];
    if (!any_segment) {
      dropped.insert(i);
      continue;
    }
    const std::optional<PointXY> point = node_point(_main_column_node_key(row));
    // A column without a readable point searches from the first node; nodes cannot be empty here,
    // since at least one segment exists.
    const PointXY at = point.value_or(nodes.front().second);
    const std::pair<std::string, PointXY>* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& node : nodes) {
      if (taken.contains(node.first)) continue;
      const double distance = squared_distance(node.second, at);
      if (distance < best) best = distance, nearest = &node;
    }
    if (nearest) {
      taken.insert(nearest->first);
      row = _main_column_on_node(row, nearest->first, static_cast<int>(_marker_host_index(row)), segments);
      continue;
    }
    // Every node is taken: along the nearest segment, at the nearest ratio.
    int best_index = 0;
    double best_ratio = 0.5;
    best = std::numeric_limits<double>::infinity();
    for (size_t s = 0; s < segments.size(); ++s) {
      const Json& seg = segments[s];
      const PointXY a = rows::stored_start(seg);
      const PointXY b = rows::stored_end(seg);
      const double length2 = squared_distance(a, b);
      // Projects the old position onto the segment: from (0, 0) to (4, 0) with the column at (1,
      // 2), the ratio is 4 / 16 = 0.25 and the foot (1, 0). A segment of almost no length gives no
      // usable divisor, so its middle is taken.
      double ratio = length2 > kZeroTolerance
                         ? ((at.x - a.x) * (b.x - a.x) + (at.y - a.y) * (b.y - a.y)) / length2
                         : 0.5;
      ratio = std::clamp(ratio, 0.0, 1.0);
      const PointXY foot{a.x + (b.x - a.x) * ratio, a.y + (b.y - a.y) * ratio};
      const double distance = squared_distance(foot, at);
      if (distance < best) best = distance, best_index = static_cast<int>(s), best_ratio = ratio;
    }
    row = _marker_on_segment(row, true, best_index, best_ratio);
  }
  if (dropped.empty()) return columns;
  Json kept = Json::array();
  for (size_t i = 0; i < columns.size(); ++i)
    if (!dropped.contains(i)) kept.push_back(columns[i]);
  return kept;
}

SketchModel _remove_segments(const SketchModel& model, const std::vector<int>& indices, double default_height_m) {
  const long long count = model.segments.is_array() ? static_cast<long long>(model.segments.size()) : 0;
  // Descending and without duplicates: removing 3 before 1 leaves 1 valid, whereas the other order
  // would turn the old 3 into 2 before its turn.
  std::set<int, std::greater<>> wanted;
  for (const int index : indices)
    if (index >= 0 && index < count) wanted.insert(index);
  SketchModel out = model;
  if (wanted.empty()) return out;
  for (const int index : wanted) {
    out.segments = _delete_segment_rows(out.segments, index, default_height_m).rows;
    out = _drop_segment_hosts(out, {index});
  }
  out.practical_beams = _practical_beams_synced_to_hosts(out.practical_beams, out.segments);
  out.main_columns = _rebind_node_host_main_columns(out.main_columns, out.segments);
  return out;
}

SketchModel _drop_segment_hosts(const SketchModel& model, const std::vector<int>& indices) {
  // The indexes use the numbering before the drop. Going from the highest down keeps the lower
  // ones valid, and the set removes repeats that would renumber twice.
  const std::set<int, std::greater<>> wanted(indices.begin(), indices.end());
  const auto always = [](const Json&) { return true; };
  // A node-hosted column outlives its segment because its node may still belong to a neighbour;
  // its index can be stale until it is rebound.
  const auto segment_hosted = [](const Json& row) { return _main_column_host_mode(row) != "node"; };
  SketchModel out = model;
  for (const int index : wanted) {
    if (index < 0) continue;
    out.openings = without_host(out.openings, index, always);
    out.practical_columns = without_host(out.practical_columns, index, always);
    out.practical_beams = without_host(out.practical_beams, index, always);
    out.main_columns = without_host(out.main_columns, index, segment_hosted);
    out.finish_assignments = _normalize_finish_assignments(without_host(out.finish_assignments, index, always));
  }
  return out;
}

// Fills a table of least costs, then walks it backwards to read off the dropped rows. The number
// of drops is fixed by the row counts, so only moved endpoints of kept pairs cost anything, at
// most two per pair.
std::vector<int> _dropped_segment_indices(const Json& before, const Json& after) {
  const int n = before.is_array() ? static_cast<int>(before.size()) : 0;
  const int m = after.is_array() ? static_cast<int>(after.size()) : 0;
  const int k = n - m;
  if (k <= 0) return {};
  auto moved = [&](int i, int j) {
    const Json& a = before[static_cast<size_t>(i)];
    const Json& b = after[static_cast<size_t>(j)];
    int cost = 0;
    for (const auto& [x, y] : {std::pair{sk::start_x.key, sk::start_y.key}, std::pair{sk::end_x.key, sk::end_y.key}})
      if (!_points_match(_row_float(a, x), _row_float(a, y), _row_float(b, x), _row_float(b, y)))
        ++cost;
    return cost;
  };
  // cost[i][d]: the first i rows before aligned with d of them dropped.
  constexpr int kNone = std::numeric_limits<int>::max() / 2;
  std::vector<std::vector<int>> cost(static_cast<size_t>(n + 1), std::vector<int>(static_cast<size_t>(k + 1), kNone));
  cost[0][0] = 0;
  for (int i = 1; i <= n; ++i)
    for (int d = 0; d <= std::min(i, k); ++d) {
      // The row is either dropped, using one of the d drops, or kept and paired with the new row i
      // - 1 - d. Impossible states stay at kNone, half the int maximum, so adding a cost cannot
      // overflow.
      int best = kNone;
      if (d > 0) best = cost[i - 1][d - 1];
      if (const int j = i - 1 - d; j >= 0 && j < m && d <= i - 1 && cost[i - 1][d] < kNone)
        best = std::min(best, cost[i - 1][d] + moved(i - 1, j));
      cost[i][d] = best;
    }
  std::vector<int> dropped;
  for (int i = n, d = k; i > 0; --i) {
    const int j = i - 1 - d;
    // On a tie the row is kept, so the drop falls on an earlier one. If (0,0)-(4,0), (4,0)-(4,3),
    // (4,3)-(0,3) becomes (0,0)-(4,0), (4,0)-(0,3), dropping row 1 or row 2 costs one moved
    // endpoint either way; the walk keeps row 2 and reports 1.
    const bool kept = j >= 0 && j < m && cost[i - 1][d] < kNone && cost[i][d] == cost[i - 1][d] + moved(i - 1, j);
    if (!kept) {
      dropped.push_back(i - 1);
      --d;
    }
  }
  std::reverse(dropped.begin(), dropped.end());
  return dropped;
}

}  // namespace kalvoro::geometry::segment
