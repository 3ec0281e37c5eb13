#pragma once
// How much masonry face the main columns (K) of a masonry sketch take out: a band of the
// column's width across the wall's line, the height of the segment. A column on a node (a
// corner or junction) takes half its projected width from each segment meeting there; a
// column along a segment its whole width from that segment. The rows are read by the
// sketch's own rules, so the sketch and the engine deduct alike.
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_rows.h"

namespace kalvoro::architecture {

using geometry::segment::_main_column_effective_node_key;
using geometry::segment::_main_column_host_mode;
using geometry::segment::_main_column_rotation_deg;
using geometry::segment::_node_key;
using geometry::segment::_normalize_rotation_deg;
using geometry::segment::_segment_angle_deg;
using geometry::segment::_segment_node_keys;

// How wide a band one column takes out of one segment.
struct MainColumnContribution {
  long long segment_index = 0;
  double band_width_m = 0.0;
  bool operator==(const MainColumnContribution&) const = default;
};

struct MainColumnMetrics {
  long long count = 0;          // effective counts of the rows that contribute
  double deduct_area_m2 = 0.0;
  std::string label = "-";      // distinct size labels in character order, ", " between
};

Json main_column_metrics_json(const MainColumnMetrics& metrics);

// The segments that start or end at each node key, ascending, each once. Built once per
// sketch, it spares every column a pass that formats the keys of every segment; and only
// when a column first asks, so that a sketch without main columns never formats them. The
// segments must outlive it, unchanged.
class SegmentNodeIndex {
 public:
  explicit SegmentNodeIndex(const Json& segments) : segments_(&segments) {}
  // Empty for a node no segment ends at.
  const std::vector<long long>& segments_at(const std::string& node_key) const;

 private:
  const Json* segments_;
  mutable bool built_ = false;
  mutable std::unordered_map<std::string, std::vector<long long>> segments_by_node_;
};

// "@45°" when the row gives a rotation, else its axis in capitals ("X" when blank).
std::string _main_column_rotation_label(const Json& row);

// The bands one column takes, in segment order. data gives the default size
// (mwMainColumnWidthMm, mwMainColumnDepthMm); segments are the engine segments of the
// whole sketch, every mark.
std::vector<MainColumnContribution> _main_column_contributions_for_row(const Json& row, const Json& data,
                                                                       const Json& segments);
// The same with the node index of those segments.
std::vector<MainColumnContribution> _main_column_contributions_for_row(const Json& row, const Json& data,
                                                                       const Json& segments,
                                                                       const SegmentNodeIndex& nodes);

// The contributions of each row of a list, in row order. Fails with InvalidInputError on
// a row that is not a map.
using MainColumnRowContributions = std::vector<std::vector<MainColumnContribution>>;
MainColumnRowContributions _main_column_contributions_for_rows(const Json& rows, const Json& data,
                                                               const Json& segments, const SegmentNodeIndex& nodes);

// Which contributions count: only those on the allowed segments, only those on the target.
struct MainColumnScope {
  std::optional<long long> target_segment_index;
  const std::set<long long>* allowed_segment_indexes = nullptr;
  // The node index of the segments, for callers that ask segment by segment; built per
  // call when not given.
  const SegmentNodeIndex* nodes = nullptr;
  // The contributions of the rows, for callers that ask segment by segment; worked out per
  // call when not given.
  const MainColumnRowContributions* row_contributions = nullptr;
};

// The deductions of the main column rows, each band over its segment's height (the wall
// height where the segment has none), times the row's count and the wall quantity. Fails
// with InvalidInputError on a row that is not a map.
MainColumnMetrics _main_column_metrics_for_rows(const Json& rows, const Json& data, double wall_height_m,
                                                long long wall_qty, const Json& segments,
                                                const MainColumnScope& scope = {});

}  // namespace kalvoro::architecture
