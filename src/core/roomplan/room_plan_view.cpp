/*
 * Turns a room plan draft into what a plan view needs to draw and to pick: wall bands, node
 * points, void rectangles, door lines, grid lines and the mapping between metres and pixels. The
 * points gathered by _geometry_points are the input for _grid_step, _grid_lines and _metrics. The
 * fit from _metrics, together with a pan offset in pixels, drives _world_to_screen and its inverse
 * _screen_to_world. The _nearest_ functions work in metres, with radii that _pick_radii derives
 * from the scale. The draft is read and never changed, and no state is kept between calls.
 */
#include "core/roomplan/room_plan_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/common/text.h"
#include "core/roomplan/room_plan_network.h"
#include "core/roomplan/room_plan_primitives.h"

namespace kalvoro::roomplan {

namespace {

constexpr double kNoContentMax[2] = {12.0, 8.0};

// Replaces only an exact zero, which stands for "not set" here. A negative value passes through,
// so callers put a floor under the result: -50 mm of wall thickness becomes -0.05 m and is then
// raised to 0.05 m.
double positive_or(double value, double fallback) { return value == 0.0 ? fallback : value; }

std::string trimmed(std::string_view text) { return std::string(trim_view(text)); }

struct Extent {
  PlanPoint min;
  PlanPoint max;
};
Extent extent_of(const std::vector<PlanPoint>& points) {
  // Starts inside out, so the first point sets both corners. A NaN coordinate is passed over,
  // because std::min and std::max keep their first argument when the comparison is false; swapping
  // the arguments would let it in.
  Extent extent{{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
                {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}};
  for (const PlanPoint& point : points) {
    extent.min.x = std::min(extent.min.x, point.x);
    extent.min.y = std::min(extent.min.y, point.y);
    extent.max.x = std::max(extent.max.x, point.x);
    extent.max.y = std::max(extent.max.y, point.y);
  }
  if (points.empty()) extent = {{0.0, 0.0}, {0.0, 0.0}};
  return extent;
}

double fit_scale(const QRectF& bounds, const QRectF& viewport, double view_scale) {
  // The smaller ratio makes the whole bounds fit on both axes. The bounds must have a width and
  // height above zero, which _metrics ensures with its 0.1 m minimum.
  const double base = std::min(viewport.width() / bounds.width(), viewport.height() / bounds.height());
  // The floor keeps the scale above zero, since _screen_to_world divides by it.
  return std::max(0.0001, base * _clamp_view_scale(view_scale));
}

// Walks both wall lists in order, outer first.
template <typename Visit>
void for_each_wall(const RoomPlanDraft& draft, Visit&& visit) {
  // Each list is numbered from zero, so a wall is identified only by type and index together.
  // Visiting the outer walls first also settles ties in the picks below, which replace a hit only
  // for a strictly smaller distance.
  for (std::size_t i = 0; i < draft.outer_segments.size(); ++i) visit("outer", static_cast<int>(i), draft.outer_segments[i]);
  for (std::size_t i = 0; i < draft.partition_segments.size(); ++i)
    visit("partition", static_cast<int>(i), draft.partition_segments[i]);
}

// How far the faces on the left and on the right of the drawn line lie from it.
std::pair<double, double> face_offsets(const RoomPlanSegment& row) {
  const double thickness = _segment_wall_thickness_m(row);
  const std::string justify = _segment_wall_justify(row);
  // With "left" the drawn line is the left face and the whole body lies to its right: a 200 mm
  // wall gives {0, 0.2}. Any value other than "left" or "right" centres the body, giving {0.1,
  // 0.1}.
  if (justify == "left") return {0.0, thickness};
  if (justify == "right") return {thickness, 0.0};
  return {thickness / 2.0, thickness / 2.0};
}

}  // namespace

double _segment_wall_thickness_m(const RoomPlanSegment& row) {
  return std::max(0.05, positive_or(row.wall_thickness_mm, kDefaultWallThicknessMm) / 1000.0);
}

std::string _segment_wall_justify(const RoomPlanSegment& row) { return _normalize_wall_justify(row.wall_justify); }

// The corners run left start, left end, right end, right start, where left is the wall's direction
// turned a quarter counter-clockwise. A centred 200 mm wall from (0, 0) to (4, 0) has the normal
// (0, 1) and the corners (0, 0.1), (4, 0.1), (4, -0.1), (0, -0.1). A wall of no length has no
// direction, so it gives no band.
std::optional<WallBand> _wall_polygon_world(const RoomPlanSegment& row) {
  const auto [start, end] = _segment_endpoints(row);
  const double length = _distance(start, end);
  if (length <= kZeroLength) return std::nullopt;
  const PlanPoint normal{-(end.y - start.y) / length, (end.x - start.x) / length};
  const auto [left, right] = face_offsets(row);
  return WallBand{PlanPoint{start.x + left * normal.x, start.y + left * normal.y},
                  PlanPoint{end.x + left * normal.x, end.y + left * normal.y},
                  PlanPoint{end.x - right * normal.x, end.y - right * normal.y},
                  PlanPoint{start.x - right * normal.x, start.y - right * normal.y}};
}

bool _point_in_wall_band(const RoomPlanSegment& row, const PlanPoint& point) {
  const auto [start, end] = _segment_endpoints(row);
  const double length = _distance(start, end);
  if (length <= kZeroLength) return false;
  // The band is a rectangle along the wall: test in its own frame, no polygon needed.
  const PlanPoint direction{(end.x - start.x) / length, (end.y - start.y) / length};
  const PlanPoint relative{point.x - start.x, point.y - start.y};
  const double along = relative.x * direction.x + relative.y * direction.y;
  const double across = relative.y * direction.x - relative.x * direction.y;  // positive to the left
  const auto [left, right] = face_offsets(row);
  // Faces and ends count as inside, but the band stops flat at both ends. On a centred 200 mm wall
  // from (0, 0) to (4, 0), the point (1, 0.05) has along 1 and across 0.05 and is inside; (4.05,
  // 0) is past the end and is not.
  return along >= 0.0 && along <= length && across <= left && across >= -right;
}

std::vector<PlanNode> _node_points_with_thickness(const RoomPlanDraft& draft) {
  std::vector<PlanNode> nodes;
  std::map<std::pair<double, double>, std::size_t> index_of;
  auto add = [&](const PlanPoint& point, double thickness) {
    // Ends are merged only when both coordinates are exactly equal. The map holds positions in
    // nodes, so the list keeps first-seen order, and a node where a 0.2 m and a 0.1 m wall meet
    // gets 0.2 whichever comes first.
    const auto [it, added] = index_of.try_emplace({point.x, point.y}, nodes.size());
    if (added) {
      nodes.push_back({point, thickness});
    } else {
      nodes[it->second].thickness_m = std::max(nodes[it->second].thickness_m, thickness);
    }
  };
  for_each_wall(draft, [&](const char*, int, const RoomPlanSegment& row) {
    const double thickness = _segment_wall_thickness_m(row);
    const auto [start, end] = _segment_endpoints(row);
    add(start, thickness);
    add(end, thickness);
  });
  return nodes;
}

std::pair<PlanPoint, PlanPoint> _void_rect_world(const RoomPlanVoid& row) {
  // A negative size counts as zero, so the first corner returned is never above the second.
  // _nearest_void relies on that order.
  const double half_width = std::max(0.0, row.width_m) / 2.0;
  const double half_length = std::max(0.0, row.length_m) / 2.0;
  return {{row.center_x - half_width, row.center_y - half_length}, {row.center_x + half_width, row.center_y + half_length}};
}

std::pair<PlanPoint, PlanPoint> _door_line_world(const RoomPlanDoorRow& row) {
  const PlanPoint centre{_map_real(row, "center_x"), _map_real(row, "center_y")};
  // A width of zero becomes 0.9 m, and anything under 0.2 m is raised to 0.2 m so that the line
  // keeps a direction and a length. A 0.9 m door at (2, 3) with an angle of 90 degrees runs from
  // (2, 2.55) to (2, 3.45).
  const double width = std::max(0.2, positive_or(_map_real(row, "width_m"), 0.9));
  const double angle = _map_real(row, "angle_deg") * std::numbers::pi / 180.0;
  const PlanPoint half{std::cos(angle) * width / 2.0, std::sin(angle) * width / 2.0};
  return {{centre.x - half.x, centre.y - half.y}, {centre.x + half.x, centre.y + half.y}};
}

std::vector<PlanPoint> _geometry_points(const RoomPlanDraft& draft, const std::optional<PlanPoint>& anchor,
                                        bool pdf_mode) {
  std::vector<PlanPoint> points;
  points.reserve(4 * (draft.outer_segments.size() + draft.partition_segments.size() + draft.voids.size()));
  for_each_wall(draft, [&](const char*, int, const RoomPlanSegment& row) {
    // The band's corners are taken rather than the drawn line, so that the bounds cover the wall's
    // thickness. A wall without a band still adds its two ends.
    if (const auto band = _wall_polygon_world(row)) {
      points.insert(points.end(), band->begin(), band->end());
    } else {
      const auto [start, end] = _segment_endpoints(row);
      points.push_back(start);
      points.push_back(end);
    }
  });
  for (const RoomPlanRoom& room : draft.rooms) {
    points.insert(points.end(), room.polygon_points.begin(), room.polygon_points.end());
  }
  for (const RoomPlanVoid& row : draft.voids) {
    const auto [low, high] = _void_rect_world(row);
    points.insert(points.end(), {low, {high.x, low.y}, high, {low.x, high.y}});
  }
  if (anchor && !pdf_mode) points.push_back(*anchor);
  // A single point has no extent to fit, so a plan holding nothing but its anchor gets the default
  // 12 by 8 m area, and the anchor itself is then not in the result.
  if (points.size() < 2) return {{0.0, 0.0}, {kNoContentMax[0], kNoContentMax[1]}};
  return points;
}

double _grid_step(const std::vector<PlanPoint>& points) {
  const Extent extent = extent_of(points);
  const double span = std::max({extent.max.x - extent.min.x, extent.max.y - extent.min.y, 1.0});
  if (span <= 6.0) return 0.5;
  if (span <= 20.0) return 1.0;
  if (span <= 60.0) return 2.0;
  return 5.0;
}

namespace {

// The step times 1, 2, 5, 10, 20, 50, ...: the first whose lines stand at least
// kMinGridSpacingPx apart and number at most kMaxGridLinesPerAxis over the span.
// Returns the multiplier; 0 when no finite step does.
double grid_step_multiplier(double step, double span, double pixels_per_metre) {
  // An unusable scale sets no minimum spacing, which leaves only the limit on the number of lines.
  const double spacing_m =
      std::isfinite(pixels_per_metre) && pixels_per_metre > 0.0 ? kMinGridSpacingPx / pixels_per_metre : 0.0;
  // A span of n gaps can hold n + 1 lines, so the limit on gaps stays below the limit on lines.
  const double most_gaps = static_cast<double>(kMaxGridLinesPerAxis) - 2.0;
  // The step must be above zero, which _grid_lines checks first; the loop ends at the latest when
  // the drawn step overflows to infinity.
  for (double decade = 1.0; std::isfinite(decade * step); decade *= 10.0) {
    for (const double factor : {1.0, 2.0, 5.0}) {
      const double multiplier = factor * decade;
      const double drawn = multiplier * step;
      if (drawn >= spacing_m && span / drawn <= most_gaps) return multiplier;
    }
  }
  return 0.0;
}

// The lines k * step (k a whole multiple of the multiplier) from the whole step nearest
// to low up to high, kept where they lie between the visible ends.
std::vector<double> grid_values(double low, double high, double step, double multiplier, double visible_low,
                                double visible_high) {
  std::vector<double> values;
  // With step 1 and multiplier 2, a low of -3.3 rounds to -3 and the first line is at -2. If the
  // visible part begins at 5, counting begins at 4 instead; that line is passed over as not
  // visible and 6 is the first one kept.
  const double drawn = multiplier * step;
  // Whole steps counted from the rounded start, so the lines never drift off the multiples.
  const double first = std::max(std::ceil(std::nearbyint(low / step) / multiplier), std::floor(visible_low / drawn));
  // The small allowance keeps a line that falls on the upper end from being lost to rounding.
  const double last = high + 1e-9 * step;
  // Counted, not only bounded by the values: far out a whole step may not move the value.
  double j = first;
  for (std::size_t count = 0; count < kMaxGridLinesPerAxis + 2; ++count, j += 1.0) {
    const double value = j * multiplier * step;
    if (value > last || value > visible_high || (!values.empty() && value <= values.back())) break;
    if (value >= visible_low) values.push_back(value);
  }
  return values;
}

}  // namespace

GridLines _grid_lines(const std::vector<PlanPoint>& points, double step, const PlanBox& visible,
                      double pixels_per_metre) {
  const Extent extent = extent_of(points);
  GridLines grid;
  const PlanPoint widened_min{extent.min.x - step, extent.min.y - step};
  const PlanPoint widened_max{extent.max.x + step, extent.max.y + step};
  grid.min = {std::max(widened_min.x, visible.min.x), std::max(widened_min.y, visible.min.y)};
  grid.max = {std::min(widened_max.x, visible.max.x), std::min(widened_max.y, visible.max.y)};
  // The clipped box is turned inside out when the visible part misses the widened plan. The grid
  // then goes back without lines, as it does for a step or a corner that is not usable.
  const bool drawable = step > 0.0 && std::isfinite(step) && std::isfinite(grid.min.x) && std::isfinite(grid.min.y) &&
                        std::isfinite(grid.max.x) && std::isfinite(grid.max.y) && grid.min.x <= grid.max.x &&
                        grid.min.y <= grid.max.y;
  if (!drawable) return grid;
  // One step more than the clipped extent: the first line may lie a step before it.
  const double span = std::max(grid.max.x - grid.min.x, grid.max.y - grid.min.y) + step;
  // One multiplier, found from the larger side, serves both axes, so the cells stay square. The
  // step reported in the grid can therefore be coarser than the one passed in.
  const double multiplier = grid_step_multiplier(step, span, pixels_per_metre);
  if (multiplier <= 0.0) return grid;
  grid.step = multiplier * step;
  grid.xs = grid_values(widened_min.x, widened_max.x, step, multiplier, visible.min.x, visible.max.x);
  grid.ys = grid_values(widened_min.y, widened_max.y, step, multiplier, visible.min.y, visible.max.y);
  return grid;
}

double _clamp_view_scale(double view_scale) {
  // Needed before the clamp, because std::clamp would hand a NaN straight back.
  if (!std::isfinite(view_scale)) return 1.0;
  return std::clamp(view_scale, kMinViewScale, kMaxViewScale);
}

ViewFit _metrics(const std::vector<PlanPoint>& points, const QRectF& widget_rect, double view_scale, bool pdf_mode) {
  const Extent extent = extent_of(points);
  const double span_x = std::max(1.0, extent.max.x - extent.min.x);
  const double span_y = std::max(1.0, extent.max.y - extent.min.y);
  const double larger = std::max(span_x, span_y);
  // On screen, a plan of 10 by 6 m gets a margin of 1.2 m and so bounds of 12.4 by 8.4 m. In a
  // viewport of 800 by 400 the height decides, 400 / 8.4, or about 47.6 pixels per metre at zoom
  // 1. The PDF margin for the same plan is 0.25 m.
  const double margin = pdf_mode ? std::max(0.12, 0.025 * larger) : std::max(1.0, 0.12 * larger);
  const double width = std::max(0.1, extent.max.x - extent.min.x + 2.0 * margin);
  const double height = std::max(0.1, extent.max.y - extent.min.y + 2.0 * margin);
  ViewFit fit;
  fit.bounds = QRectF(extent.min.x - margin, extent.min.y - margin, width, height);
  const double inset = pdf_mode ? 6.0 : 24.0;
  fit.viewport = widget_rect.adjusted(inset, inset, -inset, -inset);
  // A widget smaller than its insets leaves nothing: 40 pixels less 2 × 24 is -8. The full
  // rectangle, at least 1 by 1, is used instead, so that the scale is not worked out from a
  // negative size.
  if (fit.viewport.isEmpty()) {
    fit.viewport = QRectF(widget_rect.topLeft(), QSizeF(std::max(1.0, widget_rect.width()), std::max(1.0, widget_rect.height())));
  }
  fit.scale = fit_scale(fit.bounds, fit.viewport, view_scale);
  return fit;
}

ViewFit _refit_at_zoom(const ViewFit& fit, double view_scale) {
  // Bounds and viewport stay as they are, so the plan's centre keeps its place on screen and only
  // distances from it change. _zoom_about depends on this.
  ViewFit refit = fit;
  refit.scale = fit_scale(fit.bounds, fit.viewport, view_scale);
  return refit;
}

QPointF _world_to_screen(const ViewFit& fit, const QPointF& offset, const PlanPoint& world) {
  const QPointF centre = fit.bounds.center();
  const QPointF view_centre = fit.viewport.center();
  // World y grows upwards and screen y downwards, hence the minus sign for y. The offset is added
  // after scaling, so it is in pixels at any zoom. _screen_to_world undoes these steps in reverse
  // and must be changed together with this.
  return {view_centre.x() + (world.x - centre.x()) * fit.scale + offset.x(),
          view_centre.y() - (world.y - centre.y()) * fit.scale + offset.y()};
}

PlanPoint _screen_to_world(const ViewFit& fit, const QPointF& offset, const QPointF& screen) {
  const QPointF centre = fit.bounds.center();
  const QPointF view_centre = fit.viewport.center();
  return {centre.x() + (screen.x() - offset.x() - view_centre.x()) / fit.scale,
          centre.y() - (screen.y() - offset.y() - view_centre.y()) / fit.scale};
}

ViewZoom _zoom_about(const ViewFit& fit, double view_scale, const QPointF& view_offset, const QPointF& screen,
                     bool zoom_in) {
  // The world point under the cursor is found at the old scale, placed again at the new one, and
  // the offset takes up the difference. With no offset and the cursor 100 pixels right of the
  // view's centre, doubling the scale would move the point to 200, so the offset becomes -100. The
  // fit must have been made for view_scale; at the zoom limit the view then stays where it is.
  const PlanPoint world = _screen_to_world(fit, view_offset, screen);
  // Dividing (not multiplying by the inverse) brings a step in and a step out back exactly.
  const double zoom = _clamp_view_scale(zoom_in ? view_scale * kZoomFactor : view_scale / kZoomFactor);
  const QPointF moved = _world_to_screen(_refit_at_zoom(fit, zoom), view_offset, world);
  return {zoom, view_offset + (screen - moved)};
}

std::optional<PlanPoint> _nearest_node(const RoomPlanDraft& draft, const PlanPoint& point, double radius) {
  // A node's limit grows with the thickest wall ending there, which only matters for the
  // few endpoints near the point: those are found against the thickest wall of the plan,
  // and only they are given their own thickness. Endpoints are visited in node order, so
  // the first-seen node wins a tie as in the node list.
  double thickest = 0.0;
  for_each_wall(draft, [&](const char*, int, const RoomPlanSegment& row) {
    thickest = std::max(thickest, _segment_wall_thickness_m(row));
  });
  // An upper bound on every node's own limit: with radius 0.2 and a thickest wall of 0.4 m it is
  // 0.32 m. A node where only 0.1 m walls meet is still held to 0.2 m by the later check.
  const double reach = std::max({radius, 0.12, 0.8 * thickest});
  auto node_thickness = [&](const PlanPoint& node) {
    double thickness = 0.0;
    for_each_wall(draft, [&](const char*, int, const RoomPlanSegment& row) {
      const auto [start, end] = _segment_endpoints(row);
      // Matches ends by exact equality, as _node_points_with_thickness does when it merges them.
      if (start == node || end == node) thickness = std::max(thickness, _segment_wall_thickness_m(row));
    });
    return thickness;
  };
  std::optional<PlanPoint> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for_each_wall(draft, [&](const char*, int, const RoomPlanSegment& row) {
    const auto [start, end] = _segment_endpoints(row);
    for (const PlanPoint& node : {start, end}) {
      const double dx = node.x - point.x;
      const double dy = node.y - point.y;
      // The slight excess keeps rounding in the squares from dropping a node right at the limit;
      // the exact test follows.
      if (dx * dx + dy * dy > reach * reach * (1.0 + 1e-12)) continue;  // far: no square root
      const double distance = _distance(point, node);
      if (distance > reach || !(distance < best_distance)) continue;
      // A node beyond its own limit leaves best_distance alone, so a farther node on a thicker
      // wall can still be picked.
      if (distance <= std::max({radius, 0.12, 0.8 * node_thickness(node)})) {
        best = node;
        best_distance = distance;
      }
    }
  });
  return best;
}

std::optional<SegmentHit> _nearest_segment(const RoomPlanDraft& draft, const PlanPoint& point, double radius) {
  std::optional<SegmentHit> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for_each_wall(draft, [&](const char* type, int index, const RoomPlanSegment& row) {
    const auto [start, end] = _segment_endpoints(row);
    const double thickness = _segment_wall_thickness_m(row);
    const double limit = std::max({radius, 0.1, 0.7 * thickness});
    // Outside the wall's box widened by its body and its limit nothing can pick it.
    const double reach = std::max(limit, thickness) * (1.0 + 1e-9);
    if (point.x < std::min(start.x, end.x) - reach || point.x > std::max(start.x, end.x) + reach ||
        point.y < std::min(start.y, end.y) - reach || point.y > std::max(start.y, end.y) + reach) {
      return;
    }
    const PointProjection foot = _project_point_to_segment(point, start, end);
    // A point in the wall's body counts as distance zero, even beyond the limit from the drawn
    // line. With radius 0.2, a 0.4 m wall justified left has a limit of 0.28 m, yet a point 0.35 m
    // to its right hits it. This is why reach above includes the full thickness. The hit still
    // reports the foot on the drawn line.
    const double distance = _point_in_wall_band(row, point) ? 0.0 : _distance(point, foot.foot);
    if (distance <= limit && distance < best_distance) {
      best = SegmentHit{type, index, foot.foot};
      best_distance = distance;
    }
  });
  return best;
}

std::optional<DoorHit> _nearest_door(const RoomPlanDraft& draft, const PlanPoint& point, double radius) {
  std::optional<DoorHit> best;
  double best_distance = std::numeric_limits<double>::infinity();
  int door_index = 0;
  for (const RoomPlanDoorRow& row : draft.openings) {
    // Skipped entries do not advance door_index, so a hit carries the number among the doors and
    // not the position in openings. In a list of door, other entry, door, the last one is number
    // 1.
    if (!_is_door_entry(row)) continue;
    const auto [start, end] = _door_line_world(row);
    const PlanPoint foot = _project_point_to_segment(point, start, end).foot;
    const double distance = _distance(point, foot);
    if (distance <= std::max(radius, 0.18) && distance < best_distance) {
      best = DoorHit{door_index, foot};
      best_distance = distance;
    }
    ++door_index;
  }
  return best;
}

std::optional<VoidHit> _nearest_void(const RoomPlanDraft& draft, const PlanPoint& point, double radius) {
  std::optional<VoidHit> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < draft.voids.size(); ++i) {
    const RoomPlanVoid& row = draft.voids[i];
    const auto [low, high] = _void_rect_world(row);
    // Zero on an axis where the point lies within the rectangle's range, so a point inside has
    // distance zero. For a void from x = 1 to 3, a point at x = 3.1 gives 0.1. The hit returns the
    // void's centre, not the nearest point.
    const double dx = std::max({low.x - point.x, 0.0, point.x - high.x});
    const double dy = std::max({low.y - point.y, 0.0, point.y - high.y});
    const double distance = std::hypot(dx, dy);
    if (distance <= std::max(radius, 0.16) && distance < best_distance) {
      best = VoidHit{static_cast<int>(i), {row.center_x, row.center_y}};
      best_distance = distance;
    }
  }
  return best;
}

std::string _room_code_at_world_point(const RoomPlanDraft& draft, const PlanPoint& point) {
  // Goes from the back, so where rooms overlap the later one in the list wins. A point outside
  // every room gives an empty string.
  for (auto it = draft.rooms.rbegin(); it != draft.rooms.rend(); ++it) {
    if (_point_in_room(point, *it)) return it->room_code;
  }
  return {};
}

PickRadii _pick_radii(double scale) {
  // Turns pixel distances into metres with a lower bound for each: at 50 pixels per metre the
  // first radius is 12 / 50 = 0.24 m, while at 100 it would be 0.12 and stays at 0.2. Treating
  // scales below 1 as 1 caps it at 12 m.
  const double pixels_per_metre = std::max(1.0, std::isfinite(scale) ? scale : 1.0);
  return {std::max(0.2, 12.0 / pixels_per_metre), std::max(0.18, 10.0 / pixels_per_metre),
          std::max(0.16, 9.0 / pixels_per_metre), std::max(0.18, 10.0 / pixels_per_metre)};
}

PlanPoint _snap_to_anchor_grid(const RoomPlanDraft& draft, const PlanPoint& point) {
  // A snap of zero means the default, and the step is never finer than 50 mm, so a setting of 10
  // mm still snaps to 0.05 m.
  const double step = std::max(0.05, positive_or(draft.snap_mm, kDefaultSnapMm) / 1000.0);
  return _round_point_to_step(point, step);
}

std::string _tool_display_name(const std::string& tool) {
  if (tool == "outer") return "SW";
  if (tool == "partition") return "Partition";
  std::string name;
  bool word_start = true;
  for (const char c : tool) {
    if (c == '_') {
      name.push_back(' ');
      word_start = true;
      continue;
    }
    // std::toupper and std::tolower are undefined for negative values, which a plain char can
    // hold. The loop turns "room_label" into "Room Label".
    const auto byte = static_cast<unsigned char>(c);
    name.push_back(static_cast<char>(word_start ? std::toupper(byte) : std::tolower(byte)));
    word_start = c == ' ';
  }
  return name;
}

std::optional<RoomLabelTexts> _room_label_texts(const RoomPlanRoom& room,
                                                const std::map<std::string, RoomFinishTemplate>& templates,
                                                double width, double height, bool pdf_mode) {
  if (width <= 24.0 || height <= 20.0) return std::nullopt;
  RoomLabelTexts texts;
  texts.code = room.room_code;
  const std::string name = trimmed(room.room_name);
  // The name and the finish have separate size limits, so a label of 66 by 40 shows a finish but
  // no name. A name equal to the code is left out, since it would show the same text twice.
  if (!name.empty() && name != room.room_code && width >= 68.0 && height >= 30.0) texts.name = name;
  const auto found = templates.find(trimmed(room.finish_template_code));
  if (found != templates.end() && width >= 64.0 && height >= 38.0) {
    const std::string material = trimmed(found->second.material_name);
    const std::string size = trimmed(found->second.size_label);
    // A narrow PDF label drops the size and keeps the material. Otherwise the two are joined by a
    // space only when both are present, so a blank one leaves no stray space.
    if (pdf_mode && width < 92.0 && !material.empty()) {
      texts.finish = material;
    } else {
      texts.finish = material.empty() ? size : (size.empty() ? material : material + " " + size);
    }
  }
  return texts;
}

}  // namespace kalvoro::roomplan
