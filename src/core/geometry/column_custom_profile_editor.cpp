/*
 * Provides the sketch arithmetic of a column profile: growing and editing an outline in metres,
 * describing it in label texts, and placing it on a widget. An outline is a plain point list, and
 * being closed is not a flag but a final point that repeats the first. Functions therefore strip
 * that copy to work on vertices, ask is_closed_outline about the original list, and put the copy
 * back when they return a closed outline. Stored profiles enter through _profile_points_to_actual
 * and leave through _current_profile_payload as fractions plus a size. ProfileView carries the
 * mapping between metres and pixels that the labels use.
 */
#include "core/geometry/column_custom_profile_editor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/common/custom_profile_keys.h"
#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro::custom_profile {
namespace {

// Guards divisions by a length; it is applied to metres and to screen pixels alike.
constexpr double kLengthTolerance = 1e-9;

double distance(const ProfilePoint& a, const ProfilePoint& b) { return std::hypot(b[0] - a[0], b[1] - a[1]); }

std::string mm_text(double value_m) { return _mm_text_from_m(value_m); }

}  // namespace

// Four points are the least that can close: three vertices and the copy of the first. A run A, B,
// A is still open.
bool is_closed_outline(const ProfilePoints& points) {
  return points.size() >= 4 && _is_same_point(points.front(), points.back());
}

// A closed outline has as many sides as vertices, an open one has one fewer. A triangle has two
// sides after its third vertex is drawn and three once the closing copy is added.
int side_count(const ProfilePoints& points) {
  const auto vertices = static_cast<int>(_boundary_points(points).size());
  if (vertices < 2) return 0;
  return is_closed_outline(points) ? vertices : vertices - 1;
}

std::optional<std::pair<ProfilePoint, ProfilePoint>> side_ends(const ProfilePoints& points, int side) {
  const ProfilePoints vertices = _boundary_points(points);
  // This check must come before the modulo: without sides every index is refused, so an empty
  // vertex list never becomes a divisor.
  if (side < 0 || side >= side_count(points)) return std::nullopt;
  const auto end = static_cast<std::size_t>(side + 1) % vertices.size();
  return std::pair{vertices[static_cast<std::size_t>(side)], vertices[end]};
}

// For an open outline the gap between the last and first vertex is not counted.
double outline_perimeter(const ProfilePoints& points) {
  const ProfilePoints vertices = _boundary_points(points);
  const int sides = side_count(points);
  double total = 0.0;
  for (int side = 0; side < sides; ++side) {
    total += distance(vertices[static_cast<std::size_t>(side)],
                      vertices[static_cast<std::size_t>(side + 1) % vertices.size()]);
  }
  return total;
}

// The floor keeps both sizes from falling to zero while the sketch is still a single straight run.
std::pair<double, double> profile_size(const ProfilePoints& points) {
  const auto [min_x, min_y, max_x, max_y] = _bounds_from_points(points);
  return {std::max(MIN_PROFILE_SIZE_M, max_x - min_x), std::max(MIN_PROFILE_SIZE_M, max_y - min_y)};
}

// Can be applied repeatedly, since an outline that already ends on its first point gets no second
// copy. Fewer than three points come back unchanged.
ProfilePoints closed_outline(const ProfilePoints& points) {
  ProfilePoints result = points;
  if (result.size() >= 3 && !_is_same_point(result.front(), result.back())) result.push_back(result.front());
  return result;
}

long long clamped_insert_index(long long stored, std::size_t vertex_count) {
  stored = std::max(0LL, stored);
  // Without vertices there is no last index to clamp to, and count - 1 would turn the result into
  // -1. Otherwise, with four vertices, 7 becomes 3 and -2 becomes 0.
  if (vertex_count == 0) return stored;
  return std::min(stored, static_cast<long long>(vertex_count) - 1);
}

// The stored points give only the shape, and the record's width and depth give the metres. The
// result has its lowest x and y at 0 and is closed; a profile that is unreadable or flat gives an
// empty list.
ProfilePoints _profile_points_to_actual(const Json& profile) {
  const auto record = _normalize_custom_profile(profile);
  if (!record) return {};
  const double width = std::max(MIN_PROFILE_SIZE_M, record->width_m);
  const double depth = std::max(MIN_PROFILE_SIZE_M, record->depth_m);
  ProfilePoints actual = _normalize_points_to_profile_bounds(record->points);
  for (auto& [x, y] : actual) {
    x *= width;
    y *= depth;
  }
  return closed_outline(actual);
}

ProfilePoints template_outline(char kind, double width_m, double depth_m) {
  // Any kind other than 'T' gives the L. For a T of 0.4 x 0.6 m the stem edges 0.38 and 0.62
  // become the fractions 0.35 and 0.65, so the stem runs from x 0.14 to 0.26 m.
  ProfilePoints outline =
      _normalize_points_to_profile_bounds(kind == 'T' ? _default_t_profile_points() : _default_l_profile_points());
  for (auto& [x, y] : outline) {
    x *= width_m;
    y *= depth_m;
  }
  return closed_outline(outline);
}

// Sets where the next side starts and which way its directions point. The origin is the last
// vertex, not counting a closing copy. With local axes, x continues the last side, which needs two
// distinct vertices; otherwise the default axes are returned.
DrawingAxes drawing_axes(const ProfilePoints& points, bool local_axes) {
  const ProfilePoints vertices = _boundary_points(points);
  DrawingAxes axes;
  if (!vertices.empty()) axes.origin = vertices.back();
  if (!local_axes || vertices.size() < 2) return axes;
  const ProfilePoint& from = vertices[vertices.size() - 2];
  const double length = distance(from, vertices.back());
  if (length < kLengthTolerance) return axes;
  axes.x = {(vertices.back()[0] - from[0]) / length, (vertices.back()[1] - from[1]) / length};
  // The y axis is x turned a quarter counter-clockwise. After a side going straight up, x is (0,
  // 1) and y is (-1, 0), so Right carries on upwards and Up turns to the left.
  axes.y = {-axes.x[1], axes.x[0]};
  return axes;
}

// Keys must match exactly, including case; other text gives nothing and leaves the choice to the
// caller.
std::optional<SideDirection> side_direction_from_key(std::string_view key) {
  if (key == "right") return SideDirection::Right;
  if (key == "up") return SideDirection::Up;
  if (key == "left") return SideDirection::Left;
  if (key == "down") return SideDirection::Down;
  if (key == "by_angle") return SideDirection::ByAngle;
  return std::nullopt;
}

ProfilePoints _add_boundary_segment(const ProfilePoints& points, SideDirection direction, double length_mm,
                                    double angle_deg, bool local_axes) {
  // Sides are at least 0.05 m long: 20 mm gives 50 mm, and so does zero or a negative length.
  const double length = std::max(0.05, length_mm / 1000.0);
  const DrawingAxes axes = drawing_axes(points, local_axes);
  double along_x = 0.0;
  double along_y = 0.0;
  switch (direction) {
    case SideDirection::Right: along_x = 1.0; break;
    case SideDirection::Left: along_x = -1.0; break;
    case SideDirection::Up: along_y = 1.0; break;
    case SideDirection::Down: along_y = -1.0; break;
    case SideDirection::ByAngle: {
      // The angle is in degrees, counter-clockwise from the x axis of the chosen axes. With local
      // axes it is thus a turn from the previous side, and 90 degrees matches Up.
      const double radians = angle_deg * std::numbers::pi / 180.0;
      along_x = std::cos(radians);
      along_y = std::sin(radians);
      break;
    }
  }
  const ProfilePoint next{axes.origin[0] + length * (axes.x[0] * along_x + axes.y[0] * along_y),
                          axes.origin[1] + length * (axes.x[1] * along_x + axes.y[1] * along_y)};
  ProfilePoints result = points;
  // The first side needs its starting vertex in the list as well, so one call on an empty sketch
  // adds two points.
  if (result.empty()) result.push_back({0.0, 0.0});
  result.push_back(next);
  return result;
}

// Moves only the end vertex of the side along its present direction. The side from (0, 0) to (0.4,
// 0) set to 0.6 ends at (0.6, 0). The following side, if there is one, keeps its far end and so
// changes length and direction too.
std::optional<ProfilePoints> with_side_length(const ProfilePoints& points, int side, double length_m) {
  const auto ends = side_ends(points, side);
  if (!ends) return std::nullopt;
  const auto& [start, end] = *ends;
  const double current = distance(start, end);
  if (current < kLengthTolerance) return std::nullopt;
  const bool closed = is_closed_outline(points);
  ProfilePoints vertices = _boundary_points(points);
  // For the last side of a closed outline this wraps to vertex 0, so the outline's first point is
  // the one that moves.
  const auto end_index = static_cast<std::size_t>(side + 1) % vertices.size();
  vertices[end_index] = {start[0] + (end[0] - start[0]) / current * length_m,
                         start[1] + (end[1] - start[1]) / current * length_m};
  // The copy is added anew from the edited vertices; an old copy of vertex 0 would no longer match
  // it after a move, and the outline would read as open.
  return closed ? closed_outline(vertices) : vertices;
}

// Gives nothing until the outline is closed. The size is taken from the metres before the points
// are reduced to fractions, since the fractions no longer hold it.
std::optional<CustomProfileRecord> _current_profile_payload(std::string_view name, const ProfilePoints& points,
                                                            long long insert_index) {
  const ProfilePoints vertices = _boundary_points(points);
  if (vertices.size() < 3 || !is_closed_outline(points)) return std::nullopt;
  const auto [width, depth] = profile_size(points);
  Json fractions = Json::array();
  for (const auto& [x, y] : _normalize_points_to_profile_bounds(vertices)) fractions.push_back(Json::array({x, y}));
  namespace keys = custom_profile_keys;
  // Passing through the common normaliser applies the same size limits and defaults as for a
  // stored profile. A closed but flat outline has no fractions, so the normaliser returns nothing
  // for it.
  auto record = _normalize_custom_profile(Json{{keys::profile_name.key, trim(name)},
                                               {keys::shape_type.key, keys::shape_type.text_default},
                                               {keys::points.key, fractions},
                                               {keys::width_m.key, width},
                                               {keys::depth_m.key, depth},
                                               {keys::insert_node_index.key,
                                                clamped_insert_index(insert_index, vertices.size())}});
  if (record) record->id = 0;
  return record;
}

std::string node_label_text(const ProfilePoints& points) {
  const ProfilePoints vertices = _boundary_points(points);
  if (vertices.empty()) return "Titik awal sisi berikutnya: origin (0.00, 0.00).";
  if (is_closed_outline(points)) return "Boundary tertutup. Gunakan Undo atau Reset jika ingin revisi.";
  // The last vertex shown here is the same point that drawing_axes uses as the origin of the next
  // side.
  return "Titik awal sisi berikutnya: (" + format_fixed(vertices.back()[0], 2) + ", " +
         format_fixed(vertices.back()[1], 2) + ")";
}

std::string insert_node_label_text(long long insert_index, std::size_t vertex_count, bool pick_mode) {
  if (vertex_count == 0) return "Titik insert: node 1";
  // Node numbers in the texts start at 1 while the stored index starts at 0.
  std::string text = "Titik insert: node " + std::to_string(clamped_insert_index(insert_index, vertex_count) + 1);
  if (pick_mode) text += " | mode pilih aktif";
  return text;
}

std::string stats_text(const ProfilePoints& points, bool local_axes, long long insert_index,
                       const std::optional<std::string>& library_name) {
  const ProfilePoints vertices = _boundary_points(points);
  if (vertices.empty()) return "Vertex: 0 | Sisi: 0 | Tambahkan sisi dengan Direction dan Length.";
  const bool closed = is_closed_outline(points);
  const auto [width, depth] = profile_size(points);
  // The area stays at 0.000 for an open outline, because _polygon_area joins the last vertex to
  // the first by itself and would report an area for a shape not yet closed.
  std::string text = "Vertex: " + std::to_string(vertices.size()) + " | Sisi: " + std::to_string(side_count(points)) +
                     " | Ukuran: " + mm_text(width) + " x " + mm_text(depth) + " mm | Perimeter: " +
                     mm_text(outline_perimeter(points)) + " mm | Sumbu: " + (local_axes ? "Lokal" : "Global") +
                     " | Boundary: " + (closed ? "Tertutup" : "Terbuka") + " | Insert: node " +
                     std::to_string(clamped_insert_index(insert_index, vertices.size()) + 1) +
                     " | Luas aktual: " + (closed ? format_fixed(_polygon_area(vertices), 3) : "0.000") + " m2";
  // No library name leaves this part out altogether; an empty name is shown as a dash.
  if (library_name) text += " | Library: " + (library_name->empty() ? std::string("-") : *library_name);
  return text;
}

// Only the sign of delta counts, so one call is one step however large the delta. A delta of 0
// returns the zoom as given, without clamping.
double zoomed(double zoom, int delta) {
  if (delta == 0) return zoom;
  return std::clamp(delta > 0 ? zoom * ZOOM_STEP : zoom / ZOOM_STEP, ZOOM_MIN, ZOOM_MAX);
}

ProfilePoint ProfileView::to_screen(const ProfilePoint& world) const {
  const double x_ratio = (world[0] - left) / std::max(width, kLengthTolerance);
  const double y_ratio = (world[1] - bottom) / std::max(height, kLengthTolerance);
  // Screen y grows downwards, so the ratio is taken off the bottom edge of the frame. Points
  // outside the view are not clamped and land outside the frame.
  return {frame_left + x_ratio * frame_width, frame_top + frame_height - y_ratio * frame_height};
}

// Reverses to_screen inside the frame only: a pointer beyond an edge is clamped to that edge, so
// the result stays within the visible part of the world.
ProfilePoint ProfileView::to_world(const ProfilePoint& screen) const {
  const double x_ratio = std::clamp((screen[0] - frame_left) / std::max(frame_width, kLengthTolerance), 0.0, 1.0);
  const double y_ratio =
      std::clamp((frame_top + frame_height - screen[1]) / std::max(frame_height, kLengthTolerance), 0.0, 1.0);
  return {left + x_ratio * width, bottom + y_ratio * height};
}

ProfileView profile_view(const ProfilePoints& points, double widget_width, double widget_height, double zoom) {
  // Margin in pixels on each side of the frame: a widget 400 wide leaves 348. The floor of 10
  // below keeps the frame usable in a very small widget.
  constexpr double kInset = 26.0;
  ProfileView view;
  view.frame_left = kInset;
  view.frame_top = kInset;
  view.frame_width = std::max(10.0, widget_width - 2.0 * kInset);
  view.frame_height = std::max(10.0, widget_height - 2.0 * kInset);

  double centre_x = 0.0, centre_y = 0.0, data_width = BASE_WORLD_SIZE_M, data_height = BASE_WORLD_SIZE_M;
  const ProfilePoints vertices = _boundary_points(points);
  if (!vertices.empty()) {
    const auto [min_x, min_y, max_x, max_y] = _bounds_from_points(vertices);
    centre_x = (min_x + max_x) / 2.0;
    centre_y = (min_y + max_y) / 2.0;
    // Padding is added on both sides of the outline, but the view does not shrink below the base
    // size, so a small sketch is not blown up to fill the frame.
    data_width = std::max(BASE_WORLD_SIZE_M, std::max(0.1, max_x - min_x + 2.0 * WORLD_PADDING_M));
    data_height = std::max(BASE_WORLD_SIZE_M, std::max(0.1, max_y - min_y + 2.0 * WORLD_PADDING_M));
  }
  // Zooming in shows less of the world: at zoom 2 the visible width and height are halved around
  // the same centre. The lower limit on zoom keeps the division finite.
  const double shrink = 1.0 / std::max(0.1, zoom);
  view.width = std::max(0.1, data_width * shrink);
  view.height = std::max(0.1, data_height * shrink);
  view.left = centre_x - view.width / 2.0;
  view.bottom = centre_y - view.height / 2.0;
  return view;
}

namespace {

// Side i's label on the screen, given the vertices' screen positions and their mean.
std::optional<ProfilePoint> side_label_centre(const std::vector<ProfilePoint>& screen, const ProfilePoint& centroid,
                                              std::size_t side) {
  const ProfilePoint& a = screen[side];
  const ProfilePoint& b = screen[(side + 1) % screen.size()];
  const double dx = b[0] - a[0];
  const double dy = b[1] - a[1];
  const double screen_length = std::hypot(dx, dy);
  // A side without length has no direction to offset along, so it gets no label.
  if (screen_length <= kLengthTolerance) return std::nullopt;
  const ProfilePoint mid{(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0};
  const double away = distance(centroid, mid);
  // The label is pushed 18 pixels outwards along the line from the centroid through the side's
  // midpoint.
  if (away > 1e-6) {
    return ProfilePoint{mid[0] + (mid[0] - centroid[0]) / away * 18.0, mid[1] + (mid[1] - centroid[1]) / away * 18.0};
  }
  // With a single side the midpoint is the centroid itself and gives no outward direction, so the
  // label goes 12 pixels along the side's normal. From (100, 200) to (300, 200) both candidates
  // are equally far, and the tie goes to plus, (200, 212).
  const ProfilePoint normal{-dy / screen_length * 12.0, dx / screen_length * 12.0};
  const ProfilePoint plus{mid[0] + normal[0], mid[1] + normal[1]};
  const ProfilePoint minus{mid[0] - normal[0], mid[1] - normal[1]};
  return distance(minus, centroid) > distance(plus, centroid) ? minus : plus;
}

}  // namespace

// Works on screen positions so that the label offsets are pixels at any zoom. The centroid is the
// plain mean of the vertices, not the centre of the area. The result keeps one entry per side,
// empty for a side without length, so its indices match the side numbers.
std::vector<std::optional<ProfilePoint>> label_centres(const ProfileView& view, const ProfilePoints& points) {
  const ProfilePoints vertices = _boundary_points(points);
  const int sides = side_count(points);
  std::vector<std::optional<ProfilePoint>> centres;
  // Returning here also keeps the vertex count below from being a zero divisor.
  if (sides == 0) return centres;
  std::vector<ProfilePoint> screen;
  screen.reserve(vertices.size());
  ProfilePoint centroid{0.0, 0.0};
  for (const ProfilePoint& vertex : vertices) {
    screen.push_back(view.to_screen(vertex));
    centroid[0] += screen.back()[0];
    centroid[1] += screen.back()[1];
  }
  centroid[0] /= static_cast<double>(vertices.size());
  centroid[1] /= static_cast<double>(vertices.size());
  centres.reserve(static_cast<std::size_t>(sides));
  for (int side = 0; side < sides; ++side) centres.push_back(side_label_centre(screen, centroid, static_cast<std::size_t>(side)));
  return centres;
}

std::optional<ProfilePoint> label_centre(const ProfileView& view, const ProfilePoints& points, int side) {
  // The index is checked before it is used on the list. The label positions are all worked out for
  // one side, because the centroid depends on every vertex.
  if (side < 0 || side >= side_count(points)) return std::nullopt;
  return label_centres(view, points)[static_cast<std::size_t>(side)];
}

// The first point within reach wins, not the nearest, so where hit circles overlap the lower index
// is picked. A pointer exactly at the limit still hits, and -1 means no node.
int hit_node(const std::vector<ProfilePoint>& screen_points, const ProfilePoint& pointer) {
  for (std::size_t i = 0; i < screen_points.size(); ++i) {
    if (distance(screen_points[i], pointer) <= NODE_HIT_PX) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace kalvoro::custom_profile
