#pragma once
// The decisions behind the pointer handling of the segment-chain canvas, free of any
// widget: distances and positions along screen paths, nearest-point searches, segment
// selection with the Ctrl toggle, the snap candidates of an endpoint drag and how a
// dragged marker is re-hosted. Screen points are pixels; rows are those of segment_rows.h.
#include <QPointF>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"

namespace kalvoro::geometry::segment {

inline constexpr double kSegmentHitTolerancePx = 12.0;
inline constexpr double kEndpointSnapRadiusPx = 14.0;
inline constexpr double kMainColumnSnapRadiusPx = 18.0;
inline constexpr double kNodeFirstRadiusPx = 8.0;

// The smallest distance from the point to the pieces of the path; infinite below two points.
double _screen_path_distance(const QPointF& point, const std::vector<QPointF>& path);
// The position 0..1 along the path nearest the point (the first piece on equal distances);
// a path below two points projects onto the chord from start to end.
double _screen_path_ratio(const QPointF& point, const std::vector<QPointF>& path, const QPointF& start,
                          const QPointF& end);
// The index of the nearest point within the radius, the later one on equal distances; -1 when none.
int _nearest_point_index(const std::vector<QPointF>& points, const QPointF& point, double radius);

struct SegmentSelection {
  int primary = -1;
  std::set<int> indices;
  bool operator==(const SegmentSelection&) const = default;
};
// The selection after a press on a segment index: a plain press selects it alone; with the
// Ctrl toggle it joins or leaves the set (leaving the primary makes the largest remaining
// index primary). An index outside the list clears a plain selection and leaves a Ctrl one:
// nothing then comes back.
std::optional<SegmentSelection> _select_segment(const SegmentSelection& current, int index, int segment_count,
                                                bool ctrl_toggle);

// The nodes an endpoint of the segment may snap to while dragged: every endpoint node of the
// rows as they stood at the press, except the segment's own two.
std::set<std::string> _endpoint_snap_candidate_keys(const Json& snapshot, int segment_index);

// The first segment with the node as its start or end, -1 when none has; the preferred
// index wins when it is one of them.
int _segment_index_at_node(const Json& segments, std::string_view node_key, int preferred_index = -1);
// Another main column than the ignored one stands on the node.
bool _main_column_node_occupied(const Json& main_columns, std::string_view node_key,
                                std::optional<int> ignore_index = std::nullopt);
// The column moved onto the node: host mode "node", the key, no position ratio; its own
// segment (else the drag's) when that touches the node, else the first one that does, else
// the segment it had.
Json _main_column_on_node(const Json& row, const std::string& node_key, int drag_segment_index, const Json& segments);
// A marker moved along its segment to the ratio; a main column also becomes segment-hosted
// on that segment and drops its node key (under either spelling).
Json _marker_on_segment(const Json& row, bool main_column, int segment_index, double ratio);

}  // namespace kalvoro::geometry::segment
