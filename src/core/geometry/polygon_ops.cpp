/*
 * Measures plane polygons and polylines, tests containment, intersects lines and turns scan lines
 * into inside intervals. The functions share no state and can be called in any order. The
 * scan-line path starts in _polygon_axis_intervals, which collects where the edges cross a line,
 * and goes on into _pairwise_intervals, which sorts and pairs those crossings; _subtract_intervals
 * can then cut holes out of such a result. The polygon loops wrap with (i + 1) % n, so callers
 * need not repeat the first point at the end.
 */
#include "core/geometry/polygon_ops.h"

#include <algorithm>
#include <cmath>

namespace kalvoro::geometry {

double point_distance(const PointXY& a, const PointXY& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

double _polyline_length(const std::vector<PointXY>& points) {
  double total = 0.0;
  // Starting at 1 makes an empty list or a single point give 0 without a separate check.
  for (size_t i = 1; i < points.size(); ++i) total += point_distance(points[i - 1], points[i]);
  return total;
}

double _polygon_area(const std::vector<PointXY>& points) {
  const size_t n = points.size();
  if (n < 3) return 0.0;
  double twice = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const PointXY& a = points[i];
    const PointXY& b = points[(i + 1) % n];
    // Each term is the cross product of two neighbouring vertices and its sign depends on the
    // winding, hence the fabs after the loop. A 2 by 3 rectangle with a corner at the origin adds
    // up to 12, an area of 6.
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2.0;
}

bool _point_in_polygon(const PointXY& point, const std::vector<PointXY>& polygon) {
  const size_t n = polygon.size();
  if (n < 3) return false;
  bool inside = false;
  for (size_t i = 0; i < n; ++i) {
    const PointXY& a = polygon[i];
    const PointXY& b = polygon[(i + 1) % n];
    // One end must be strictly above the ray and the other not, so horizontal edges are skipped
    // and b.y - a.y below cannot be zero.
    if ((a.y > point.y) != (b.y > point.y)) {
      const double crossing_x = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (crossing_x >= point.x) inside = !inside;
    }
  }
  return inside;
}

std::optional<LineIntersection> _line_intersection(const PointXY& start_a, const PointXY& end_a,
                                                   const PointXY& start_b, const PointXY& end_b,
                                                   bool first_infinite, bool second_infinite,
                                                   double tolerance) {
  const double rx = end_a.x - start_a.x;
  const double ry = end_a.y - start_a.y;
  const double sx = end_b.x - start_b.x;
  const double sy = end_b.y - start_b.y;
  const double denom = rx * sy - ry * sx;
  // Parallel lines end here, collinear overlapping ones included, before denom is used as a
  // divisor.
  if (std::fabs(denom) <= tolerance) return std::nullopt;
  const double wx = start_b.x - start_a.x;
  const double wy = start_b.y - start_a.y;
  // Solves start_a + t * r = start_b + u * s with cross products. For a from (0,0) to (4,0) and b
  // from (1,-1) to (1,1), denom is 8, t is 0.25 and u is 0.5, so they meet at (1,0).
  const double t = (wx * sy - wy * sx) / denom;
  const double u = (wx * ry - wy * rx) / denom;
  if (!first_infinite && (t < -tolerance || t > 1.0 + tolerance)) return std::nullopt;
  if (!second_infinite && (u < -tolerance || u > 1.0 + tolerance)) return std::nullopt;
  return LineIntersection{start_a.x + t * rx, start_a.y + t * ry, t, u};
}

std::vector<Interval> _pairwise_intervals(std::vector<double> crossings, double tolerance) {
  std::sort(crossings.begin(), crossings.end());
  std::vector<double> accepted;
  accepted.reserve(crossings.size());
  for (double value : crossings) {
    if (!accepted.empty() && std::fabs(value - accepted.back()) <= tolerance) {
      // The next value is compared with this moving mean, not with the first value of the group.
      accepted.back() = (accepted.back() + value) / 2.0;
    } else {
      accepted.push_back(value);
    }
  }
  std::vector<Interval> intervals;
  // Crossings 8, 1, 5, 3 arrive here sorted and give [1,3] and [5,8].
  for (size_t i = 0; i + 1 < accepted.size(); i += 2) {
    Interval interval{accepted[i], accepted[i + 1]};
    if (interval.length() > tolerance) intervals.push_back(interval);
  }
  return intervals;
}

std::vector<Interval> _polygon_axis_intervals(const std::vector<PointXY>& points, double offset,
                                              std::string_view axis, double tolerance) {
  const bool vertical_line = axis == "y";
  std::vector<double> crossings;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const PointXY& a = points[i];
    const PointXY& b = points[(i + 1) % n];
    // "cross" runs across the scan line, "along" runs with it.
    const double cross_a = vertical_line ? a.x : a.y;
    const double cross_b = vertical_line ? b.x : b.y;
    const double along_a = vertical_line ? a.y : a.x;
    const double along_b = vertical_line ? b.y : b.x;
    if (std::fabs(cross_b - cross_a) <= tolerance) continue;
    const double lower = std::min(cross_a, cross_b);
    const double upper = std::max(cross_a, cross_b);
    if (offset < lower || offset >= upper) continue;
    const double ratio = (offset - cross_a) / (cross_b - cross_a);
    crossings.push_back(along_a + ratio * (along_b - along_a));
  }
  return _pairwise_intervals(std::move(crossings), tolerance);
}

std::vector<Interval> _subtract_intervals(const std::vector<Interval>& base,
                                          std::vector<Interval> holes, double tolerance) {
  std::sort(holes.begin(), holes.end(), [](const Interval& a, const Interval& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  std::vector<Interval> result;
  for (const Interval& interval : base) {
    // Every hole is applied to what the earlier holes left. Base [0,10] less [2,4] leaves [0,2]
    // and [4,10]; less [3,6] it leaves [0,2] and [6,10].
    std::vector<Interval> fragments{interval};
    for (const Interval& hole : holes) {
      if (fragments.empty()) break;
      std::vector<Interval> next;
      for (const Interval& fragment : fragments) {
        if (hole.end <= fragment.start + tolerance || hole.start >= fragment.end - tolerance) {
          next.push_back(fragment);
          continue;
        }
        if (hole.start > fragment.start + tolerance) {
          next.push_back({fragment.start, std::min(hole.start, fragment.end)});
        }
        if (hole.end < fragment.end - tolerance) {
          next.push_back({std::max(hole.end, fragment.start), fragment.end});
        }
      }
      fragments = std::move(next);
    }
    for (const Interval& fragment : fragments) {
      if (fragment.length() > tolerance) result.push_back(fragment);
    }
  }
  return result;
}

}  // namespace kalvoro::geometry
