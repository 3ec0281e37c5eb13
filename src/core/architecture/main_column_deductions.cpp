/*
 * Works out how much wall area main columns remove from sketch segments, and labels their sizes.
 * Each row becomes a list of bands: a row with a node key takes bands from the segments the node
 * index finds there, any other row from its one host segment. The metrics step filters those bands
 * by scope, then multiplies width, segment height and quantities. Callers may pass in the index or
 * finished bands; both must come from the same segments, and the bands from the same rows in the
 * same order, because everything is matched by position.
 */
#include "core/architecture/main_column_deductions.h"

#include <algorithm>
#include <cmath>

#include "core/architecture/architecture_values.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/sketch_row_walk.h"
#include "core/architecture/sketch_summaries.h"
#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::architecture {

namespace segment = geometry::segment;
namespace mk = geometry::rows::marker_keys;

namespace {

// Cuts to whole millimetres, so 299.9 gives "299", and lifts negatives to 0. With 0.0 as the first
// argument of max, NaN gives 0 too.
std::string whole_mm_text(double mm) { return std::to_string(checked_count(std::trunc(std::max(0.0, mm)))); }

// Band widths and size labels both read the size here, so the two agree on the fallbacks.
segment::MainColumnSize column_size(const Json& row, const Json& data) {
  return segment::_main_column_size_mm(
      row, _safe_float(_payload_value(data, masonry_keys::main_column_width.key), segment::kDefaultMainColumnWidthMm),
      _safe_float(_payload_value(data, masonry_keys::main_column_depth.key), segment::kDefaultMainColumnDepthMm));
}

}  // namespace

Json main_column_metrics_json(const MainColumnMetrics& metrics) {
  return Json{{"count", metrics.count}, {"deduct_area_m2", metrics.deduct_area_m2}, {"label", metrics.label}};
}

std::string _main_column_rotation_label(const Json& row) {
  if (segment::_has_value(row, mk::rotation_deg.key) || segment::_has_value(row, mk::rotation_deg.older_names[0])) {
    return "@" + format_fixed(_main_column_rotation_deg(row), 0) + "°";
  }
  const std::string axis = ascii_upper(trim(to_text(segment::_row_value(row, mk::axis.key))));
  return axis.empty() ? "X" : axis;
}

const std::vector<long long>& SegmentNodeIndex::segments_at(const std::string& node_key) const {
  static const std::vector<long long> none;
  if (!built_) {
    // Set before the array test, so segments that are not an array are looked at once and then
    // give the empty list.
    built_ = true;
    const Json& segments = *segments_;
    if (segments.is_array()) {
      for (std::size_t index = 0; index < segments.size(); ++index) {
        const auto [start_key, end_key] = _segment_node_keys(segments[index]);
        segments_by_node_[start_key].push_back(static_cast<long long>(index));
        // A segment closing on its own start is entered once; twice would double its band. For A-B
        // and B-C, node B holds 0 and 1.
        if (end_key != start_key) segments_by_node_[end_key].push_back(static_cast<long long>(index));
      }
    }
  }
  const auto found = segments_by_node_.find(node_key);
  return found == segments_by_node_.end() ? none : found->second;
}

std::vector<MainColumnContribution> _main_column_contributions_for_row(const Json& row, const Json& data,
                                                                       const Json& segments) {
  return _main_column_contributions_for_row(row, data, segments, SegmentNodeIndex(segments));
}

std::vector<MainColumnContribution> _main_column_contributions_for_row(const Json& row, const Json& data,
                                                                       const Json& segments,
                                                                       const SegmentNodeIndex& nodes) {
  std::vector<MainColumnContribution> contributions;
  if (!segments.is_array()) return contributions;
  const segment::MainColumnSize size = column_size(row, data);
  const double rotation = _main_column_rotation_deg(row);
  auto projected_width = [&](const Json& host) {
    return segment::_projected_rect_width_m(size.width_mm, size.depth_mm, rotation, _segment_angle_deg(host));
  };

  const std::string node = _main_column_effective_node_key(row, segments);
  if (!node.empty()) {
    for (long long index : nodes.segments_at(node)) {
      // A 0.30 m projected width takes 0.15 m from each segment: 0.30 m in all at a corner of two,
      // 0.45 m at a junction of three.
      const double half = projected_width(segments[static_cast<std::size_t>(index)]) / 2.0;
      if (half > 0.0) contributions.push_back({index, half});
    }
    // Returns even when no segment gave a band: a row with a node key never falls back to its host
    // index.
    return contributions;
  }
  const long long host = segment::_marker_host_index(row);
  if (host >= 0 && host < static_cast<long long>(segments.size())) {
    contributions.push_back({host, projected_width(segments[static_cast<std::size_t>(host)])});
  }
  return contributions;
}

MainColumnRowContributions _main_column_contributions_for_rows(const Json& rows, const Json& data,
                                                               const Json& segments, const SegmentNodeIndex& nodes) {
  MainColumnRowContributions contributions;
  if (!rows.is_array()) return contributions;
  contributions.reserve(rows.size());
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const Json& row = _require_sketch_row(rows[position], position, masonry_keys::sketch_main_columns.key.data());
    // A row without bands still gets its empty entry, which keeps positions equal to row numbers.
    contributions.push_back(_main_column_contributions_for_row(row, data, segments, nodes));
  }
  return contributions;
}

MainColumnMetrics _main_column_metrics_for_rows(const Json& rows, const Json& data, double wall_height_m,
                                                long long wall_qty, const Json& segments,
                                                const MainColumnScope& scope) {
  MainColumnMetrics metrics;
  if (!rows.is_array()) return metrics;
  MainColumnRowContributions own_contributions;
  if (scope.row_contributions == nullptr) {
    own_contributions = scope.nodes != nullptr
                            ? _main_column_contributions_for_rows(rows, data, segments, *scope.nodes)
                            : _main_column_contributions_for_rows(rows, data, segments, SegmentNodeIndex(segments));
  }
  const MainColumnRowContributions& contributions =
      scope.row_contributions != nullptr ? *scope.row_contributions : own_contributions;
  std::set<std::string> labels;
  for (std::size_t position = 0; position < rows.size() && position < contributions.size(); ++position) {
    const Json& row = rows[position];
    // Copied because the filter erases from it, while the caller may reuse the shared bands for
    // the next segment.
    std::vector<MainColumnContribution> kept = contributions[position];
    std::erase_if(kept, [&](const MainColumnContribution& c) {
      return (scope.allowed_segment_indexes != nullptr && scope.allowed_segment_indexes->count(c.segment_index) == 0) ||
             (scope.target_segment_index && c.segment_index != *scope.target_segment_index);
    });
    if (kept.empty()) continue;
    // A missing or zero count is taken as 1, and so is a wall quantity below 1. Count 2 on 3 walls
    // gives 6.
    const long long effective =
        std::max(1LL, _safe_int(_payload_value(row, mk::count.key), 1)) * std::max(1LL, wall_qty);
    // Added once per row, not per band, so a corner column counts 1 here but 1 again for each
    // segment asked for as target.
    metrics.count += effective;
    for (const MainColumnContribution& c : kept) {
      // With 6 columns, a 0.15 m band and a 3.0 m height, one band deducts 2.7 m2.
      metrics.deduct_area_m2 +=
          static_cast<double>(effective) * c.band_width_m * _segment_height(segments, c.segment_index, wall_height_m);
    }
    const segment::MainColumnSize size = column_size(row, data);
    std::string label = whole_mm_text(size.width_mm) + "x" + whole_mm_text(size.depth_mm) + " " +
                        _main_column_rotation_label(row);
    if (_main_column_host_mode(row) == "node") label += " [node]";
    // The set merges equal labels and sorts them as text, so "1000x300 X" comes before "300x300
    // X".
    labels.insert(std::move(label));
  }
  if (!labels.empty()) metrics.label = join(std::vector<std::string>(labels.begin(), labels.end()), ", ");
  return metrics;
}

}  // namespace kalvoro::architecture
