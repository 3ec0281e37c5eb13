#pragma once
// The edits of one beam span or one span end, on the rows alone: moving an end (a stretch,
// or a relocation by trim and extend), releasing and reconnecting a joint, editing a span
// by length and direction, resizing a circle, reshaping an arc, moving a free span, and
// which spans are free. Rows are BeamSegmentRow maps (beam_sketch_rows.h); every edit works
// on a copy, normalises it as beam rows and carries keys it does not handle. The support
// table follows in the caller, from the node keys each edit reports.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "core/geometry/beam_sketch_geometry.h"

namespace kalvoro::beam_sketch {

inline constexpr double kMinimumEditedSpanLength = 0.1;  // m, an edited span is never shorter
inline constexpr double kMinimumEditedSpanHeight = 0.1;  // m
inline constexpr double kMinimumCircleRadiusM = 0.05;     // m, as the normaliser keeps it
inline constexpr double kCoincidentCentre = 1e-9;        // m, an end this near the centre has no direction
inline constexpr double kDefaultBeamHeightM = 0.5;       // m, for rows that carry no height

// "start" when the text, trimmed and lower-cased, is "start"; "end" otherwise.
std::string _endpoint_name(std::string_view endpoint);
// The row's shape trimmed and lower-cased: "arc", "circle", else "line".
std::string _row_shape(const Json& row);
// start_detached or end_detached of the row.
bool _endpoint_detached(const Json& row, std::string_view endpoint);
// The end's point; missing coordinates read as 0.
Point _row_endpoint(const Json& row, std::string_view endpoint);
std::string _endpoint_node_key(const Json& row, std::string_view endpoint);
// A valid index into the rows whose row is a map.
bool _valid_span_index(const Json& rows, int index);

// The rows after moving one end, with the end's node key before and after. An invalid
// index gives the rows unchanged and empty keys.
struct EndpointEdit {
  Json rows = Json::array();
  std::string old_key;
  std::string new_key;
};

// Trim and extend: only that end moves; with connect it becomes attached, otherwise its
// flag stays. Spans that shared its old node stay there.
EndpointEdit _relocate_endpoint_rows(const Json& rows, int index, std::string_view endpoint, double x,
                                     double y, bool connect = false,
                                     double default_height_m = kDefaultBeamHeightM);
// A stretch: with connect the end becomes attached; without it, an attached end that
// leaves its node is released from that joint.
EndpointEdit _stretch_endpoint_rows(const Json& rows, int index, std::string_view endpoint, double x,
                                    double y, bool connect = false,
                                    double default_height_m = kDefaultBeamHeightM);
// Only that end's flag changes; nothing moves.
Json _set_endpoint_detached_rows(const Json& rows, int index, std::string_view endpoint, bool detached,
                                 double default_height_m = kDefaultBeamHeightM);

// A span is free unless one of its ends is attached and shares its node with an attached
// end of another span. One pass over the rows.
std::set<int> _movable_segment_indexes(const Json& rows);
bool _segment_is_freely_movable(const Json& rows, int index);

// The end an edit moves when neither the selection nor a click decides: the only detached
// end, else the end.
std::string _preferred_length_edit_endpoint(const Json& row);
// The selected node stays put (its start: the end moves; its end: the start moves); else,
// on the selected span, the half of the last right-click moves; else the fallback above.
std::string _segment_edit_target_endpoint(const Json& row, std::string_view selected_node_key,
                                          bool is_selected_span, double last_click_ratio);

// What the span edit prompt gives: direction ("right", "left", "up", "down", else by the
// angle), length and height in metres, angle in degrees.
struct SpanEditValues {
  std::string direction = "right";
  double angle_deg = 0.0;
  double length_m = kMinimumEditedSpanLength;
  double height_m = kMinimumEditedSpanHeight;
};

// A straight edit: the other end F stays; the moving end goes to F + v L (the end) or
// F - v L (the start), L at least 0.1 m, so direction and angle always describe start to
// end. The span becomes straight; an attached end that leaves its node is released. No
// other span moves.
EndpointEdit _apply_segment_edit_geometry_rows(const Json& rows, int index, std::string_view endpoint,
                                               const SpanEditValues& values,
                                               double default_height_m = kDefaultBeamHeightM);
// The same edit of an arc or a circle, which keeps its shape: the span is turned and scaled
// about F so that its chord runs along the direction and its length (curve length or
// circumference) becomes L. Only this span moves, as in a straight edit.
EndpointEdit _apply_curved_segment_edit_rows(const Json& rows, int index, std::string_view endpoint,
                                             const SpanEditValues& values,
                                             double default_height_m = kDefaultBeamHeightM);

// A circle's new radius: its ends on opposite sides of the unchanged centre along the
// centre-to-end direction ((1, 0) when the end is at the centre), R at least 0.05 m.
struct CircleRadiusEdit {
  Json rows = Json::array();
  std::string old_start_key;
  std::string new_start_key;
  std::string old_end_key;
  std::string new_end_key;
};
CircleRadiusEdit _set_circle_radius_rows(const Json& rows, int index, double radius_m,
                                         double default_height_m = kDefaultBeamHeightM);
// The radius a drag to the point asks of a circle row: the distance from its circle_cx,
// circle_cy (the centre itself for a missing coordinate), at least 0.05 m.
double _radius_for_drag_point(const Json& circle_row, std::optional<double> x, std::optional<double> y);

// An arc's control point moved to (x, y); a missing coordinate keeps the current one.
Json _set_arc_control_rows(const Json& rows, int index, std::optional<double> x, std::optional<double> y,
                           double default_height_m = kDefaultBeamHeightM);

// The row with its ends, arc control point and circle centre shifted by (dx, dy).
Json _translate_row_shape_fields(const Json& row, double dx, double dy);
// The snapshot rows with one span shifted by (dx, dy); every update of a drag starts from
// the same snapshot, so nothing drifts.
Json _apply_segment_move_rows(const Json& snapshot_rows, int index, double dx, double dy,
                              double default_height_m = kDefaultBeamHeightM);

}  // namespace kalvoro::beam_sketch
