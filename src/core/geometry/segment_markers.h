#pragma once
// The marker rules of a segment-chain sketch: where a new marker goes along its segment,
// which node a new main column takes, how wide a strip of wall a main column takes from each
// segment, and the renumbering of hosts when a segment is inserted. Rows are those of
// segment_rows.h; every operation works on copies.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/segment_edits.h"
#include "core/geometry/segment_rows.h"

namespace kalvoro::geometry::segment {

// A new marker keeps at least this much ratio away from every marker already there.
inline constexpr double kMarkerRatioSpacing = 0.08;

// Every marker and finish assignment hosted at or after the start index moves by delta (the
// finish assignments normalised again); a delta of 0 changes nothing.
SketchModel _shift_host_segment_indices(const SketchModel& model, long long start_index, long long delta);

// The ratios of every OP, KP, BP and K on the segment, clamped to 0..1 (0.5 when a row has
// none, as a node-hosted K), ascending.
std::vector<double> _marker_ratios(const SketchModel& model, int segment_index);
// 0.5 on an empty segment; else the first of 0.12, 0.24, ... 0.96 at least the spacing from
// every marker there; else the largest ratio plus 0.1, at most 1.
double _next_ratio(const SketchModel& model, int segment_index);

// The segments that start or end at the node, ascending; empty for a blank key.
std::vector<int> _connected_segment_indices(const Json& segments, std::string_view node_key);

// The node a new main column on the segment takes: the preferred key when it is one of the
// segment's own nodes, then its end node, then its start node, the first that no node-hosted
// column stands on and that is not among the also-taken keys; "" when none is free or the
// index lies outside the list.
std::string _preferred_main_column_node_key(const Json& segments, const Json& main_columns, int segment_index,
                                            const std::optional<std::string>& preferred_node_key = std::nullopt,
                                            const std::set<std::string>& also_taken = {});

// The segment's angle_deg, else its chord's direction; 0 outside the list.
double _segment_angle_for_index(const Json& segments, int segment_index);
// The segment's angle, plus 90 for the axis "y" (trimmed, any case), normalised as rotations.
double _default_main_column_rotation_deg(const Json& segments, int segment_index, std::string_view axis);

// The default column size the rows fall back to (the K inputs of the workspace).
struct MainColumnDefaults {
  double width_mm = kDefaultMainColumnWidthMm;
  double depth_mm = kDefaultMainColumnDepthMm;
};
// The column's width across the segment, in metres; negative sizes count as 0.
double _main_column_projected_width_m(const Json& row, const Json& segment_row, const MainColumnDefaults& defaults);
// The width the column takes from the segment: half its projected width when it acts on a
// node of the segment, its whole width when it stands along it as its host, else 0.
double _main_column_segment_deduct_width_m(const Json& row, const Json& segments, int segment_index,
                                           const MainColumnDefaults& defaults);
// The list indexes of the columns taking more than a nanometre from the segment.
std::vector<int> _main_column_indexes_for_segment(const Json& main_columns, const Json& segments, int segment_index,
                                                  const MainColumnDefaults& defaults);

}  // namespace kalvoro::geometry::segment
