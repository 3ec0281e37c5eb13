/*
 * Rebuilds a drawn slab's outline and voids from their stored rows and cuts parallel bar lines
 * against them. Edge rows become one open list of corner points, with arcs sampled into short
 * chords, and each void becomes a polygon of its own. Scan lines then cross the boundary at the
 * bar spacing, the parts inside voids are taken out, and cover is deducted from what remains. Rows
 * that cannot form an area lead to an empty result or are skipped.
 */
#include "core/engine/slab_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/boundary_slab.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::engine {

namespace {

// A closed sketch ends where it began, and keeping both points would leave an edge of no length.
// The distance is compared with a tolerance because the two ends may differ by rounding.
std::vector<PointXY> drop_closing_point(std::vector<PointXY> points) {
  if (points.size() >= 2 &&
      geometry::point_distance(points.front(), points.back()) <= kSlabPolygonCloseTolerance) {
    points.pop_back();
  }
  return points;
}

}  // namespace

std::string _calc_slab_shape(const Json& row) { return geometry::rows::slab_edge_shape(row); }

PointXY _calc_slab_default_arc_control(double start_x, double start_y, double end_x, double end_y) {
  // The sketch draws default arcs from the same control point.
  return geometry::boundary::_default_arc_control(start_x, start_y, end_x, end_y);
}

PointXY _calc_slab_quad_point(const PointXY& start, const PointXY& control, const PointXY& end,
                              double t) {
  return geometry::boundary::_quadratic_point(start, control, end, t);
}

std::vector<PointXY> _calc_slab_segment_points(const Json& row, int steps) {
  namespace k = geometry::rows::segment_keys;
  // A missing coordinate is read as 0.0, so an incomplete row still gives a segment.
  const PointXY start{geometry::rows::read_number(row, k::start_x, 0.0), geometry::rows::read_number(row, k::start_y, 0.0)};
  const PointXY end{geometry::rows::read_number(row, k::end_x, 0.0), geometry::rows::read_number(row, k::end_y, 0.0)};
  if (_calc_slab_shape(row) != "arc") return {start, end};
  // A stored control point at the origin is kept; only an arc without control keys
  // takes the default bulge.
  const PointXY control = geometry::rows::slab_edge_control(row, start, end, geometry::rows::ControlAtOrigin::kept);
  return geometry::boundary::_quadratic_polyline(start, control, end, steps);
}

std::vector<PointXY> _calc_slab_polygon_from_segments(const Json& rows, int steps) {
  std::vector<PointXY> points;
  if (!rows.is_array()) return points;
  bool first = true;
  for (const Json& row : rows) {
    const std::vector<PointXY> edge = _calc_slab_segment_points(row, steps);
    // Each later edge is taken to start where the previous one ended, so its first point is
    // skipped. Four lines around a rectangle give 2 + 1 + 1 + 1 = 5 points, and dropping the
    // closing one leaves 4 corners.
    points.insert(points.end(), edge.begin() + (first ? 0 : 1), edge.end());
    first = false;
  }
  return drop_closing_point(std::move(points));
}

std::vector<PointXY> _calc_slab_circle_points(double center_x, double center_y, double radius,
                                              int steps) {
  std::vector<PointXY> points;
  // A negative step count would turn into a huge size in reserve; as 0 it gives an empty outline.
  steps = std::max(0, steps);
  points.reserve(static_cast<size_t>(steps));
  for (int k = 0; k < steps; ++k) {
    // The loop stops before k = steps, which would repeat the first point. With 4 steps the angles
    // are 0, 90, 180 and 270 degrees.
    const double angle = 2.0 * std::numbers::pi * k / steps;
    points.push_back({center_x + radius * std::cos(angle), center_y + radius * std::sin(angle)});
  }
  return points;
}

std::vector<PointXY> _calc_slab_void_polygon(const Json& row, int steps) {
  // The engine drops a repeated closing point from a pair too; the outline is unusable
  // either way.
  const geometry::rows::VoidRow read = geometry::rows::read_void_row(
      row, {.closing_point = geometry::rows::RepeatedClosingPoint::dropped_from_two_points});
  if (read.shape == "circle") return _calc_slab_circle_points(read.center.x, read.center.y, std::max(0.0, read.radius_m), steps);
  if (read.shape == "poly") return read.points;
  const double cx = read.center.x;
  const double cy = read.center.y;
  const double hx = std::max(0.0, read.width_m / 2.0);
  const double hy = std::max(0.0, read.length_m / 2.0);
  // Any shape other than circle or poly ends up here as a rectangle around its centre: centre (2,
  // 3), width 1 and length 2 give corners from (1.5, 2) to (2.5, 4).
  return {{cx - hx, cy - hy}, {cx + hx, cy - hy}, {cx + hx, cy + hy}, {cx - hx, cy + hy}};
}

std::vector<double> _calc_slab_rebar_piece_lengths(const SlabPieceRequest& request) {
  std::vector<double> pieces;
  if (!request.edge_rows.is_array() || request.edge_rows.empty()) return pieces;
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // spacings.
  if (!(request.spacing > 0.0)) return pieces;
  const double spacing = std::max(kSlabMinimumScanSpacing, request.spacing);

  const std::vector<PointXY> boundary = _calc_slab_polygon_from_segments(request.edge_rows);
  if (boundary.size() < 3) return pieces;
  std::vector<std::vector<PointXY>> voids;
  if (request.void_rows.is_array()) {
    for (const Json& row : request.void_rows) {
      std::vector<PointXY> outline = _calc_slab_void_polygon(row, kSlabClipCircleSteps);
      if (outline.size() >= 3) voids.push_back(std::move(outline));
    }
  }

  // Bars along X lie on horizontal lines stepping up from the lowest point; bars along Y
  // on vertical lines stepping right from the leftmost point.
  const bool along_x = request.axis != "Y";
  const std::string_view scan_axis = along_x ? "x" : "y";
  double origin = std::numeric_limits<double>::infinity();
  double far_side = -std::numeric_limits<double>::infinity();
  for (const PointXY& p : boundary) {
    origin = std::min(origin, along_x ? p.y : p.x);
    far_side = std::max(far_side, along_x ? p.y : p.x);
  }
  const double extent = std::max(0.0, along_x ? request.bounding_width : request.bounding_length);
  // The line at the start counts too: an extent of 4 m at 0.15 m gives floor(26.67) + 1 = 27
  // lines.
  const double line_count = std::floor(extent / spacing) + 1.0;
  if (!std::isfinite(line_count)) return pieces;

  // The counter is a double because a large extent over a tiny spacing can exceed the range of
  // int.
  for (double k = 0; k < line_count; k += 1.0) {
    // The first line lies one cover inside the lowest or leftmost point: from origin 0 with 0.025
    // m cover and 0.15 m spacing the lines are at 0.025, 0.175, 0.325 and so on.
    const double offset = origin + request.cover + k * spacing;
    // Lines past the boundary find nothing; stop there rather than walk a huge extent.
    if (offset > far_side) break;
    const std::vector<geometry::Interval> inside =
        geometry::_polygon_axis_intervals(boundary, offset, scan_axis);
    if (inside.empty()) continue;
    std::vector<geometry::Interval> holes;
    for (const auto& outline : voids) {
      const auto hole = geometry::_polygon_axis_intervals(outline, offset, scan_axis);
      holes.insert(holes.end(), hole.begin(), hole.end());
    }
    for (const geometry::Interval& piece : geometry::_subtract_intervals(inside, holes)) {
      // Cover is deducted at void edges as well as at the boundary. A 5 m line crossing a void
      // from 2 m to 3 m leaves two 2 m pieces, each 1.95 m net at 0.025 m cover.
      const double net = std::max(0.0, piece.length() - 2.0 * request.cover);
      if (net > kSlabMinimumPieceLength) pieces.push_back(net);
    }
  }
  return pieces;
}

}  // namespace kalvoro::engine
