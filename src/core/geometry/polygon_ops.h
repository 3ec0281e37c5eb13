#pragma once
// Plane polygon primitives shared by the boundary sketches and the slab engine:
// area, even-odd containment, segment intersection and scan-line intervals.
// Coordinates are metres, y up; a polygon closes implicitly from its last point to its first.
#include <optional>
#include <string_view>
#include <vector>

namespace kalvoro::geometry {

struct PointXY {
  double x = 0.0;
  double y = 0.0;
};

using Polygon = std::vector<PointXY>;

// A closed range [start, end] along one axis.
struct Interval {
  double start = 0.0;
  double end = 0.0;
  double length() const { return end - start; }
};

inline constexpr double kIntervalTolerance = 1e-9;
inline constexpr double kIntersectionTolerance = 1e-6;

// Straight distance between two points.
double point_distance(const PointXY& a, const PointXY& b);

// Sum of the straight distances between consecutive points (open, not closed).
double _polyline_length(const std::vector<PointXY>& points);

// Half the absolute shoelace sum; fewer than 3 points give 0.
double _polygon_area(const std::vector<PointXY>& points);

// Even-odd rule with a horizontal ray to +x; fewer than 3 vertices are never inside.
bool _point_in_polygon(const PointXY& point, const std::vector<PointXY>& polygon);

struct LineIntersection {
  double x = 0.0;
  double y = 0.0;
  double t = 0.0;  // position along a: 0 at start_a, 1 at end_a
  double u = 0.0;  // position along b
};

// Intersection of segment (or line) a with segment (or line) b. Nothing when the cross
// product of the directions is within the tolerance (in square metres, unscaled), or when
// a finite side's parameter lies outside [-tolerance, 1 + tolerance].
std::optional<LineIntersection> _line_intersection(const PointXY& start_a, const PointXY& end_a,
                                                   const PointXY& start_b, const PointXY& end_b,
                                                   bool first_infinite = false,
                                                   bool second_infinite = false,
                                                   double tolerance = kIntersectionTolerance);

// Crossing coordinates of one scan line turned into inside intervals: sorted, values within
// the tolerance of the last accepted one merged into their mean, then paired first with
// second, third with fourth; a last unpaired value is dropped; pairs no longer than the
// tolerance are dropped.
std::vector<Interval> _pairwise_intervals(std::vector<double> crossings,
                                          double tolerance = kIntervalTolerance);

// Inside intervals of a polygon on one scan line. Axis "x": the horizontal line y = offset,
// intervals along x. Axis "y": the vertical line x = offset, intervals along y. An edge is
// crossed when the offset lies in [lower end, upper end): the lower end counts, the upper
// end does not, so a line through a vertex counts it once. Edges parallel to the line are
// skipped.
std::vector<Interval> _polygon_axis_intervals(const std::vector<PointXY>& points, double offset,
                                              std::string_view axis,
                                              double tolerance = kIntervalTolerance);

// The base intervals less the holes; fragments no longer than the tolerance are dropped.
std::vector<Interval> _subtract_intervals(const std::vector<Interval>& base,
                                          std::vector<Interval> holes,
                                          double tolerance = kIntervalTolerance);

}  // namespace kalvoro::geometry
