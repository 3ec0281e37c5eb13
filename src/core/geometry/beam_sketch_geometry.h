#pragma once
// Small plane geometry shared by the beam and tie-beam sketches: line intersection for
// trim and extend, the default control point of a new arc span and the quadratic Bezier
// curve that carries an arc span. World coordinates are metres, x right and y up.
#include <optional>

namespace kalvoro::beam_sketch {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// Where two lines cross: the point, t along the first line (0 at its start, 1 at its
// end) and u along the second.
struct LineIntersection {
  double x = 0.0;
  double y = 0.0;
  double t = 0.0;
  double u = 0.0;
};

// Crossing of the line start_a..end_a with start_b..end_b. Parallel (and collinear)
// lines give nothing. Unless a line is marked infinite its parameter must lie within
// -tolerance .. 1 + tolerance. The one tolerance serves both tests.
std::optional<LineIntersection> _line_intersection(Point start_a, Point end_a, Point start_b,
                                                   Point end_b, bool first_infinite = false,
                                                   bool second_infinite = false,
                                                   double tolerance = 0.000001);

// Control point of a new arc on the chord start..end: the chord midpoint moved along the
// left normal by 0.18 x chord, clamped to 0.35 .. 1.25 m, so the arc bulges to the left.
Point _default_arc_control(double start_x, double start_y, double end_x, double end_y);

// The quadratic Bezier curve start, control, end at parameter t.
Point _quadratic_point(double start_x, double start_y, double ctrl_x, double ctrl_y, double end_x,
                       double end_y, double t);

// Length of the curve as the sum of max(2, samples) chords.
double _quadratic_length(double start_x, double start_y, double ctrl_x, double ctrl_y,
                         double end_x, double end_y, int samples = 24);

}  // namespace kalvoro::beam_sketch
