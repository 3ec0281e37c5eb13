#pragma once
// The rules of the custom profile editor, without a window: the outline the user draws one
// side at a time (metres, y up, with a closing copy of the first vertex once closed), its
// drawing axes, side edits, templates, the record it makes, the status texts, and the
// preview's view mapping, labels and hit tests in screen pixels (y down).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/column_custom_profile.h"

namespace kalvoro::custom_profile {

inline constexpr double BASE_WORLD_SIZE_M = 1.5;
inline constexpr double WORLD_PADDING_M = 0.08;
inline constexpr double MIN_PROFILE_SIZE_M = 0.2;
inline constexpr double ZOOM_MIN = 0.5;
inline constexpr double ZOOM_MAX = 6.0;
inline constexpr double ZOOM_STEP = 1.12;
inline constexpr double NODE_HIT_PX = 10.0;
inline constexpr double LABEL_HIT_MARGIN_PX = 4.0;

// At least 4 points, the last equal to the first within 1e-6 m.
bool is_closed_outline(const ProfilePoints& points);
// Sides of an outline: as many as vertices when closed, one fewer when open, 0 below 2.
int side_count(const ProfilePoints& points);
// Ends of side i among the vertices (the last side of a closed outline ends on vertex 0);
// absent for an index that is no side.
std::optional<std::pair<ProfilePoint, ProfilePoint>> side_ends(const ProfilePoints& points, int side);
// Sum of the side lengths, the closing side included.
double outline_perimeter(const ProfilePoints& points);
// Bounding width and depth of the vertices, each at least 0.2 m.
std::pair<double, double> profile_size(const ProfilePoints& points);
// The vertices with a closing copy of the first appended (at least 3 vertices, not yet closed).
ProfilePoints closed_outline(const ProfilePoints& points);
// The stored insert index clamped to the vertices; with none, the stored index (at least 0).
long long clamped_insert_index(long long stored, std::size_t vertex_count);

// A record's outline in metres: its fractions times its width and depth, closed; empty for
// no record or a flat one.
ProfilePoints _profile_points_to_actual(const Json& profile);
// A template (L or T) stretched to width x depth, closed.
ProfilePoints template_outline(char kind, double width_m, double depth_m);

// Where the next side starts and the directions it is measured in.
struct DrawingAxes {
  ProfilePoint origin{0.0, 0.0};
  ProfilePoint x{1.0, 0.0};
  ProfilePoint y{0.0, 1.0};
};
// Global axes, or in local mode the last drawn side as x and x turned a quarter
// counter-clockwise as y (global while there is no usable last side).
DrawingAxes drawing_axes(const ProfilePoints& points, bool local_axes);

enum class SideDirection { Right, Up, Left, Down, ByAngle };
// "right", "up", "left", "down", "by_angle".
std::optional<SideDirection> side_direction_from_key(std::string_view key);
// The outline with one more side of length_mm (at least 50 mm) in the direction; an empty
// outline starts at the origin. The caller refuses a closed outline first.
ProfilePoints _add_boundary_segment(const ProfilePoints& points, SideDirection direction, double length_mm,
                                    double angle_deg, bool local_axes);
// The outline with side i stretched to length_m along its own direction: its end vertex
// moves (on a closed outline the closing copy with vertex 0). Absent for no such side or
// one shorter than 1e-9 m.
std::optional<ProfilePoints> with_side_length(const ProfilePoints& points, int side, double length_m);

// The record of a closed outline of at least 3 vertices with width and depth: fractions of
// its bounding box, its size (each at least 0.2 m), the trimmed name and the insert index;
// id 0. Absent otherwise.
std::optional<CustomProfileRecord> _current_profile_payload(std::string_view name, const ProfilePoints& points,
                                                            long long insert_index);

// The editor's status lines.
std::string node_label_text(const ProfilePoints& points);
std::string insert_node_label_text(long long insert_index, std::size_t vertex_count, bool pick_mode);
// library_name: the selected library row's name (absent when none is selected).
std::string stats_text(const ProfilePoints& points, bool local_axes, long long insert_index,
                       const std::optional<std::string>& library_name);

// Zoom after one wheel step up (positive delta) or down, clamped to 0.5..6.0.
double zoomed(double zoom, int delta);

// The preview's mapping of metres to the widget's pixels: the padded bounding box (at
// least 1.5 m square, centred on the shape) shrunk by the zoom and stretched over the frame
// in x and in y separately.
struct ProfileView {
  double frame_left = 26.0, frame_top = 26.0, frame_width = 10.0, frame_height = 10.0;
  double left = 0.0, bottom = 0.0, width = 1.5, height = 1.5;  // displayed rectangle, metres

  ProfilePoint to_screen(const ProfilePoint& world) const;
  // Pointers outside the frame land on the edge of the displayed rectangle.
  ProfilePoint to_world(const ProfilePoint& screen) const;
};
ProfileView profile_view(const ProfilePoints& points, double widget_width, double widget_height, double zoom);

// Centre of side i's length label on the screen, pushed 18 px away from the vertices' mean;
// absent for a side of no screen length.
std::optional<ProfilePoint> label_centre(const ProfileView& view, const ProfilePoints& points, int side);
// The same for every side in order, in one pass.
std::vector<std::optional<ProfilePoint>> label_centres(const ProfileView& view, const ProfilePoints& points);
// The first of the screen points within 10 px of the pointer, or -1.
int hit_node(const std::vector<ProfilePoint>& screen_points, const ProfilePoint& pointer);

}  // namespace kalvoro::custom_profile
