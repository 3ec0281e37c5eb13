/*
 * Places new markers and main columns on a chain of segments and works out how much of each
 * segment the columns take up. Arguments are only read, and results come back as new values.
 * Placement gathers the ratios already on a segment and searches for a gap, or tries the segment's
 * own nodes until one is free. The width path settles which node a column acts on, then projects
 * its rectangle onto the segment's direction. Segment positions are list indexes, so inserting
 * into the chain means renumbering every list that stores a host.
 */
#include "core/geometry/segment_markers.h"

#include <algorithm>
#include <cmath>

#include "core/common/text.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_interaction.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::segment {
namespace mk = rows::marker_keys;
namespace {

// Neighbours are 0.12 apart and the spacing is 0.08, so one marker blocks at most two candidates:
// 0.54 blocks both 0.48 and 0.6.
constexpr double kRatioCandidates[] = {0.12, 0.24, 0.36, 0.48, 0.6, 0.72, 0.84, 0.96};
constexpr double kRatioStepPastLast = 0.1;
constexpr double kNoWidth = 1e-9;

// Anything but an array counts as no rows, so the index checks below fail before a row is touched.
int row_count(const Json& rows) { return rows.is_array() ? static_cast<int>(rows.size()) : 0; }

Json shifted(const Json& rows, long long start_index, long long delta) {
  Json out = _copy_rows(rows);
  for (Json& row : out) {
    if (!row.is_object()) continue;
    // An unreadable host reads as -1 and stays put for a start index of 0 or more. With start 2
    // and delta 1, hosts 1, 2, 3 become 1, 3, 4.
    if (const long long host = _marker_host_index(row); host >= start_index) row[mk::segment_index.key] = host + delta;
  }
  return out;
}

}  // namespace

SketchModel _shift_host_segment_indices(const SketchModel& model, long long start_index, long long delta) {
  SketchModel out = model;
  // Returning here also skips the normalising of the finish rows, which would otherwise rewrite
  // and reorder them.
  if (delta == 0) return out;
  out.openings = shifted(model.openings, start_index, delta);
  out.practical_columns = shifted(model.practical_columns, start_index, delta);
  out.practical_beams = shifted(model.practical_beams, start_index, delta);
  out.main_columns = shifted(model.main_columns, start_index, delta);
  out.finish_assignments = _normalize_finish_assignments(shifted(model.finish_assignments, start_index, delta));
  return out;
}

std::vector<double> _marker_ratios(const SketchModel& model, int segment_index) {
  std::vector<double> ratios;
  for (const Json* rows : {&model.openings, &model.practical_columns, &model.practical_beams, &model.main_columns}) {
    if (!rows->is_array()) continue;
    for (const Json& row : *rows)
      if (row.is_object() && _marker_host_index(row) == segment_index)
        ratios.push_back(_clamp_ratio(_row_value(row, mk::position_ratio.key), 0.5));
  }
  // _next_ratio takes the last entry as the largest, so the order matters.
  std::sort(ratios.begin(), ratios.end());
  return ratios;
}

// With one marker at 0.5 the result is 0.12. Adding each result in turn gives 0.24 and 0.36, then
// 0.6, because 0.48 is only 0.02 from the first marker.
double _next_ratio(const SketchModel& model, int segment_index) {
  const std::vector<double> ratios = _marker_ratios(model, segment_index);
  if (ratios.empty()) return 0.5;
  for (const double candidate : kRatioCandidates) {
    const bool clear = std::all_of(ratios.begin(), ratios.end(), [candidate](double ratio) {
      return std::abs(candidate - ratio) >= kMarkerRatioSpacing;
    });
    if (clear) return candidate;
  }
  // Reaching this line means 0.96 is blocked, so the largest ratio is above 0.88 and the result
  // lies between 0.98 and 1: 0.89 gives 0.99.
  return std::min(1.0, ratios.back() + kRatioStepPastLast);
}

std::vector<int> _connected_segment_indices(const Json& segments, std::string_view node_key) {
  std::vector<int> indices;
  if (node_key.empty()) return indices;
  for (int i = 0; i < row_count(segments); ++i) {
    const auto keys = _segment_node_keys(segments[static_cast<size_t>(i)]);
    // Keys are compared as exact text. A segment with both ends on the node is listed once.
    if (keys.first == node_key || keys.second == node_key) indices.push_back(i);
  }
  return indices;
}

std::string _preferred_main_column_node_key(const Json& segments, const Json& main_columns, int segment_index,
                                            const std::optional<std::string>& preferred_node_key,
                                            const std::set<std::string>& also_taken) {
  if (segment_index < 0 || segment_index >= row_count(segments)) return "";
  const auto [start_key, end_key] = _segment_node_keys(segments[static_cast<size_t>(segment_index)]);
  std::vector<std::string> candidates;
  if (preferred_node_key) {
    const std::string preferred = trim(*preferred_node_key);
    // A preferred key from elsewhere in the chain is ignored, so the result is a node of this
    // segment or empty.
    if (preferred == start_key || preferred == end_key) candidates.push_back(preferred);
  }
  candidates.push_back(end_key);
  candidates.push_back(start_key);
  std::set<std::string> tried;
  for (const std::string& key : candidates) {
    // The preferred key equals one of the two ends and so appears twice; the set spares a second
    // occupancy check.
    if (key.empty() || !tried.insert(key).second) continue;
    if (also_taken.contains(key) || _main_column_node_occupied(main_columns, key)) continue;
    return key;
  }
  return "";
}

double _segment_angle_for_index(const Json& segments, int segment_index) {
  if (segment_index < 0 || segment_index >= row_count(segments)) return 0.0;
  return _segment_angle_deg(segments[static_cast<size_t>(segment_index)]);
}

double _default_main_column_rotation_deg(const Json& segments, int segment_index, std::string_view axis) {
  const std::string name = trim(axis);
  const double extra = name == "y" || name == "Y" ? 90.0 : 0.0;
  // A segment at 135 degrees with axis "y" gives 225, which wraps to -135.
  return _normalize_rotation_deg(Json(_segment_angle_for_index(segments, segment_index) + extra));
}

double _main_column_projected_width_m(const Json& row, const Json& segment_row, const MainColumnDefaults& defaults) {
  const MainColumnSize size = _main_column_size_mm(row, defaults.width_mm, defaults.depth_mm);
  // Sizes arrive as stored, so negative ones are raised to 0 here.
  return _projected_rect_width_m(std::max(0.0, size.width_mm), std::max(0.0, size.depth_mm),
                                 _main_column_rotation_deg(row), _segment_angle_deg(segment_row));
}

double _main_column_segment_deduct_width_m(const Json& row, const Json& segments, int segment_index,
                                           const MainColumnDefaults& defaults) {
  if (segment_index < 0 || segment_index >= row_count(segments)) return 0.0;
  const Json& segment_row = segments[static_cast<size_t>(segment_index)];
  // The node is settled before the host index is looked at, so a column at a shared node takes
  // half its projected width from each segment meeting there, not only from its host. A projected
  // width of 0.3 m gives 0.15 m at a node and 0.3 m along the host.
  const std::string node = _main_column_effective_node_key(row, segments);
  if (!node.empty()) {
    const auto keys = _segment_node_keys(segment_row);
    if (node != keys.first && node != keys.second) return 0.0;
    return 0.5 * _main_column_projected_width_m(row, segment_row, defaults);
  }
  return _marker_host_index(row) == segment_index ? _main_column_projected_width_m(row, segment_row, defaults) : 0.0;
}

std::vector<int> _main_column_indexes_for_segment(const Json& main_columns, const Json& segments, int segment_index,
                                                  const MainColumnDefaults& defaults) {
  std::vector<int> indexes;
  for (int i = 0; i < row_count(main_columns); ++i)
    if (_main_column_segment_deduct_width_m(main_columns[static_cast<size_t>(i)], segments, segment_index, defaults) >
        kNoWidth)
      indexes.push_back(i);
  return indexes;
}

}  // namespace kalvoro::geometry::segment
