#pragma once
// The edge chain of a closed boundary sketch (floor finish, ceiling, wall finish, slab):
// tolerant readers, node keys, direction names and the pure chain edits. Rows are Json
// objects (BoundaryEdgeRow, SketchVoidRow) in Json arrays; every operation returns new
// rows and carries keys it does not know unchanged. Metres, y up, degrees counter-clockwise.
#include <QPointF>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/convert.h"
#include "core/common/json.h"
#include "core/geometry/polygon_ops.h"

namespace kalvoro::geometry::boundary {

inline constexpr double kPointMatchTolerance = 0.0001;  // per axis, pairing and node snaps
inline constexpr double kAxisTolerance = 1e-6;          // a smaller difference names no slope
inline constexpr double kZeroTolerance = 1e-9;          // a smaller vector or delta is zero
inline constexpr double kMinimumEditedLength = 0.1;     // an edited edge is never shorter
inline constexpr double kLegacyLengthThreshold = 50.0;  // above it a length input is millimetres

// Converters of the boundary sketches. A null Json stands for an absent value.
// _safe_float: numbers, booleans and numeric texts (blanks and exponent allowed) as reals;
// absent, "" and unreadable values give the default.
using kalvoro::_safe_float;  // the common reader (core/common/convert.h)
// _safe_index: whole-number texts (" 3 ") and numbers truncated toward zero; "3.0" as text,
// absent, "" and unreadable values give the default.
long long _safe_index(const Json& value, long long default_value = -1);
// The value of key in row read with _safe_float; an absent key gives the default.
double _row_float(const Json& row, std::string_view key, double default_value = 0.0);
// Inputs up to the threshold are metres, larger ones millimetres; never below 0.
double _length_input_to_m(const Json& value, double legacy_threshold = kLegacyLengthThreshold);
// "12 mm": metres as whole millimetres, rounded half to even, never below 0.
std::string _format_mm_text(const Json& value_m);
// Shallow copies of the rows; anything but an array gives an empty array.
Json _copy_rows(const Json& rows);

// "1.5000|-2.0000": both coordinates with four decimals, a minus sign kept on -0.0000.
std::string _node_key(double x, double y);
PointXY _parse_node_key(std::string_view key);

// Distance of a point to the segment from start to end (screen pixels).
double _distance(const QPointF& point, const QPointF& start, const QPointF& end);

std::string _normalize_direction(std::string_view direction);
std::string _segment_direction_from_points(double start_x, double start_y, double end_x,
                                           double end_y);
double _segment_angle_deg_from_points(double start_x, double start_y, double end_x, double end_y);
double _preset_angle_for_direction(std::string_view direction);
PointXY _segment_vector(std::string_view direction, double angle_deg);
bool _points_match(double x1, double y1, double x2, double y2,
                   double epsilon = kPointMatchTolerance);

// The four edges of a length by width rectangle as direction and length rows (right, up,
// left, down), each run along the chain from the origin: the forms' seed boundary.
Json rectangle_edge_rows(double length_m, double width_m);

// The middle of the box around the points; the origin for none.
PointXY _box_middle(const std::vector<PointXY>& points);

// One endpoint of an edge: "start", or any other text for the end.
struct EndpointRef {
  int segment_index = 0;
  std::string endpoint;
  bool operator==(const EndpointRef&) const = default;
};

// The start or end point of an edge (missing values read as 0); the index must be valid.
PointXY _segment_endpoint(const Json& rows, int segment_index, std::string_view endpoint);
// The neighbour endpoint in list order (wrapping round) that lies on the same point.
std::optional<EndpointRef> _paired_endpoint(const Json& rows, int segment_index,
                                            std::string_view endpoint);

// Chain edits.
Json _normalize_segments(const Json& rows);
Json _translate_segment_chain(const Json& rows, int start_index, double delta_x, double delta_y);
Json _translate_void_rows(const Json& rows, double delta_x, double delta_y);
Json _set_endpoint_detached(const Json& rows, int segment_index, std::string_view endpoint,
                            bool detached);
Json _move_shared_endpoint(const Json& rows, int segment_index, std::string_view endpoint,
                           double new_x, double new_y);
Json _set_node_connection_state(const Json& rows, double node_x, double node_y, bool detached);
Json _connect_endpoint_to_node(const Json& rows, int segment_index, std::string_view endpoint,
                               double node_x, double node_y);

// The input positions of the rows that _normalize_segments leaves out (zero length), ascending.
std::vector<int> _dropped_segment_indices(const Json& rows);
// An index once the rows at the dropped positions have left the list: -1 for a dropped one.
int _index_after_drop(int index, const std::vector<int>& dropped);
// An index set renumbered the same way, the dropped indices left out.
std::set<int> _index_set_after_drop(const std::set<int>& indices, const std::vector<int>& dropped);

// An endpoint drag's result, with the input positions of the edges it made zero length
// (an edge squeezed to nothing leaves the chain and the later ones move up).
struct EndpointMove {
  Json rows = Json::array();
  std::vector<int> dropped_indices;
};
EndpointMove _move_shared_endpoint_tracked(const Json& rows, int segment_index, std::string_view endpoint,
                                           double new_x, double new_y);
EndpointMove _connect_endpoint_to_node_tracked(const Json& rows, int segment_index, std::string_view endpoint,
                                               double node_x, double node_y);

// A chain after an edit or deletion, with the move of the edited edge's end that the
// callers apply to the voids.
struct ChainEdit {
  Json rows = Json::array();
  double delta_x = 0.0;
  double delta_y = 0.0;
};

ChainEdit _edit_segment_rows(const Json& rows, int segment_index, double length_m,
                             std::string_view direction, double angle_deg);
ChainEdit _delete_segment_rows(const Json& rows, int segment_index);

}  // namespace kalvoro::geometry::boundary
