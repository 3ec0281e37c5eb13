/*
 * Works out the plane geometry of line and arc spans in metres. Line crossings are handed to the
 * boundary sketches' routine and repacked into this namespace's types. An arc is carried as a
 * start, a control point and an end: one function proposes the control point, one evaluates the
 * curve, and the length is summed from evaluated points. Nothing is kept between calls.
 */
#include "core/geometry/beam_sketch_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/polygon_ops.h"

namespace kalvoro::beam_sketch {

std::optional<LineIntersection> _line_intersection(Point start_a, Point end_a, Point start_b,
                                                   Point end_b, bool first_infinite,
                                                   bool second_infinite, double tolerance) {
  // The boundary sketches' crossing; only the point types differ.
  const auto hit = geometry::_line_intersection({start_a.x, start_a.y}, {end_a.x, end_a.y}, {start_b.x, start_b.y},
                                                {end_b.x, end_b.y}, first_infinite, second_infinite, tolerance);
  if (!hit) return std::nullopt;
  return LineIntersection{hit->x, hit->y, hit->t, hit->u};
}

Point _default_arc_control(double start_x, double start_y, double end_x, double end_y) {
  const double dx = end_x - start_x;
  const double dy = end_y - start_y;
  const double length = std::max(0.0001, std::hypot(dx, dy));
  // A 4 m chord from (0, 0) to (4, 0) gives 0.72 and so the control point (2, 0.72); a 1 m chord
  // is held at 0.35 and a 10 m chord at 1.25.
  const double offset = std::clamp(0.18 * length, 0.35, 1.25);
  // Left normal of the chord; a zero chord has none, so its start comes back.
  const double nx = -dy / length;
  const double ny = dx / length;
  return Point{(start_x + end_x) / 2.0 + nx * offset, (start_y + end_y) / 2.0 + ny * offset};
}

Point _quadratic_point(double start_x, double start_y, double ctrl_x, double ctrl_y, double end_x,
                       double end_y, double t) {
  // The three weights sum to 1; at t = 0.5 they are 0.25, 0.5 and 0.25, so the curve rises only
  // half as far as its control point.
  const double a = (1.0 - t) * (1.0 - t);
  const double b = 2.0 * (1.0 - t) * t;
  const double c = t * t;
  return Point{a * start_x + b * ctrl_x + c * end_x, a * start_y + b * ctrl_y + c * end_y};
}

double _quadratic_length(double start_x, double start_y, double ctrl_x, double ctrl_y,
                         double end_x, double end_y, int samples) {
  const int n = std::max(2, samples);
  double total = 0.0;
  Point previous{start_x, start_y};
  for (int k = 1; k <= n; ++k) {
    Point next = _quadratic_point(start_x, start_y, ctrl_x, ctrl_y, end_x, end_y,
                                  static_cast<double>(k) / n);
    // Chords cut inside a bend, so the sum never exceeds the true length beyond rounding.
    total += std::hypot(next.x - previous.x, next.y - previous.y);
    previous = next;
  }
  return total;
}

}  // namespace kalvoro::beam_sketch
