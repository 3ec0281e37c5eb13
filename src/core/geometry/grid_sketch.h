#pragma once
// The rules of the axis-grid sketches (footings, columns, round columns) that need no
// widget: tolerant converters, footing marks, X/Y direction and rotation, custom-profile
// outlines, the footing template defaults, node keys, axis geometry and axis rows.
//
// An axis row (`AxisSegmentRow`) is a map {start: [x, y], end: [x, y], direction,
// length_m, angle_deg} in metres, y up, angles in degrees counter-clockwise from +x. An
// axis whose angle lies within 3 degrees of 90 fixes an x position (an "x" axis, drawn
// vertically); within 3 degrees of 0 or 180 it fixes a y position (a "y" axis).
//
// Several names here also exist for the chain and boundary sketches with other rules
// (_safe_int truncates here, _parse_node_key also takes ",", _segment_direction_from_points
// picks the dominant axis, _line_intersection tests bounding boxes); they stay apart.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/convert.h"
#include "core/common/json.h"
#include "core/geometry/column_custom_profile.h"
#include "core/geometry/polygon_ops.h"

namespace kalvoro::geometry::grid_sketch {

// The shortest distance between the two ends of a kept axis, m.
inline constexpr double kMinimumAxisLength = 0.01;
// The shortest axis a typed length makes, m.
inline constexpr double kMinimumTypedAxisLength = 0.1;
// How far an axis may lean off 90 or 0 degrees and still fix an x or a y, degrees.
inline constexpr double kAxisKindToleranceDeg = 3.0;
// Two lines whose direction cross product is below this count as parallel.
inline constexpr double kParallelTolerance = 1e-9;
// The bounding boxes of a segment crossing are widened by this, m.
inline constexpr double kCrossingBoxTolerance = 1e-6;

// ---- value converters ------------------------------------------------------------------

// Copies of the map entries of a list; anything else gives an empty list.
Json _copy_rows(const Json& rows);
// Read as a real, then truncated toward zero ("2.7" and 2.7 give 2); unreadable or
// non-finite gives the default.
long long _safe_int(const Json& value, long long default_value = 0);
// Numbers and numeric text (blanks allowed) as a real; anything else gives the default.
using kalvoro::_safe_float;  // the common reader (core/common/convert.h)
// Metres to millimetres and back, never below 0; unreadable counts as 0.
using custom_profile::_m_to_mm_value;
using custom_profile::_mm_to_m_value;
// Whole millimetres of a length in metres, rounded half to even, never below 0.
std::string _mm_text_from_m(const Json& value_m);
// "30°" for a whole angle (within 1e-9), else one decimal ("12.3°", "-0.4°").
std::string _format_rotation_deg(double value);

// ---- footing marks ---------------------------------------------------------------------

// "F-" and max(0, index) + 1 in at least two digits: 0 -> F-01, 99 -> F-100.
std::string _format_footing_base_mark(long long index);
// The type code of a mark: F-01-3 gives F-01, while F-01 and PC-A-3 stay whole; a blank
// value gives the positional code of fallback_index.
std::string _normalize_footing_base_mark(const Json& value, long long fallback_index = 0);
// base (trimmed, "F" when empty), "-" and max(1, ordinal), unpadded: (F-01, 2) -> F-01-2.
std::string _compose_footing_mark(const Json& base_mark, long long ordinal);
// The first member of the positional family: 0 -> F-01-1.
std::string _format_footing_mark(long long index);

// ---- X/Y direction and rotation --------------------------------------------------------

// "x" or "y" (trimmed, any case); anything else gives "y" when the default is "y", else "x".
std::string _normalize_xy_direction(const Json& value, std::string_view default_value = "x");
// 90 for "y", else 0.
double _rotation_from_xy_direction(const Json& value);
// "y" for 90 degrees plus a multiple of 180 (within 1e-6), else "x".
std::string _xy_direction_from_rotation(double rotation_deg);
// Turned about the origin, counter-clockwise for a positive angle.
PointXY _rotate_point(const PointXY& point, double angle_deg);

// ---- custom-profile outlines -----------------------------------------------------------

// The outline's points as fractions of its bounding box; empty when unusable.
inline ProfilePoints _normalized_custom_profile_points(const Json& profile) {
  return normalized_custom_profile_points(profile);
}
// The outline point on the grid node: insert_node_index (else insertNodeIndex when the
// former is absent or blank), truncated and clamped into 0..point_count - 1.
long long _custom_profile_insert_node_index(const Json& profile, long long point_count);

// ---- footing template ------------------------------------------------------------------

// A new map of the footing defaults, the property keys of every footing row.
Json _default_template_props();

// ---- node keys -------------------------------------------------------------------------

// "x|y", each with exactly four decimals; -0.00001 keeps its sign (-0.0000).
std::string _node_key(double x, double y);
// The point of a key split at its first "|", else at its first ","; throws
// InvalidInputError "Invalid node key: {key}" when it has neither or a part is no number.
PointXY _parse_node_key(std::string_view key);

// ---- axis geometry ---------------------------------------------------------------------

// Lower case, trimmed, "-" and blanks as "_"; "up", "down", "left", "right" and
// "by_angle" pass, anything else gives "right".
std::string _normalize_direction(std::string_view value);
// The offset of a new axis of at least 0.1 m in the given direction.
PointXY _segment_vector(std::string_view direction, double length_m, double angle_deg);
// The dominant axis: "right"/"left" when |dx| >= |dy|, else "up"/"down".
std::string _segment_direction_from_points(const PointXY& start, const PointXY& end);
// atan2 of the difference in degrees, in (-180, 180].
double _segment_angle_deg_from_points(const PointXY& start, const PointXY& end);
// The distance to the nearest point of the segment; a segment shorter than 1e-9 on both
// axes counts as its start.
double _distance_point_to_segment(const PointXY& point, const PointXY& start, const PointXY& end);
// The crossing of the lines through a and b; with segment_only it counts only inside the
// bounding boxes of both segments, each widened by 1e-6.
std::optional<PointXY> _line_intersection(const PointXY& start_a, const PointXY& end_a, const PointXY& start_b,
                                          const PointXY& end_b, bool segment_only = true);
// "x", "y" or nothing for a slanted axis.
std::optional<std::string> _segment_axis_kind(const Json& segment);

// ---- axis rows -------------------------------------------------------------------------

// The ends of an axis row ([0, 0] when absent; the end defaults to the start).
PointXY axis_start(const Json& row);
PointXY axis_end(const Json& row);
// A full rectangular grid: the x axes ascending, then the y axes ascending; each list
// (absent or empty: [0, 6]) is cleared of repeats and sorted.
Json _segments_from_axes(const Json& x_axes = Json(), const Json& y_axes = Json());
// The five-key clean form of every row at least 0.01 m long, with its length recomputed.
Json _normalize_axis_segments(const Json& rows);
// The span between the outermost of the axis positions (as _segments_from_axes reads
// them), in metres: what a grid's "Bentang" is, without the margins around its drawing.
double axis_span_m(const Json& positions);
// The non-blank entries read with _safe_int that are 0 or more, in order, repeats kept.
std::vector<long long> _normalize_node_axes(const Json& values);

}  // namespace kalvoro::geometry::grid_sketch
