#pragma once
// The geometry of the beam sketch's Extend and Trim tools: where two straight spans cross,
// where a straight span passes through a circle span, which piece of a trimmed circle
// survives, and the decision of each tool (the refusal it shows, or the end that moves and
// where to). The decisions only read the rows; the dialog records the undo step, moves the
// end (beam_span_edits.h) and stores the child-beam anchor.
//
// Metres with y up; angles in radians counter-clockwise from +x, taken mod 2 pi into
// [0, 2 pi). A straight span is the segment S..E with S + t (E - S) at parameter t.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/beam_sketch_geometry.h"

namespace kalvoro::beam_sketch {

// Two spans are parallel when the cross product of their directions is at most this (m²);
// a finite span is crossed within this much beyond its ends (of its parameter).
inline constexpr double kRowIntersectionTolerance = 1e-6;
// Extend reaches only past the source's ends: t < -kExtendBeyondEnd or t > 1 + kExtendBeyondEnd.
inline constexpr double kExtendBeyondEnd = 0.001;
// Trim cuts only inside both spans: kTrimAwayFromEnds < t, u < 1 - kTrimAwayFromEnds (and the
// same for a circle's cutter).
inline constexpr double kTrimAwayFromEnds = 0.001;
// A span shorter than this squared (m²) has no direction to cross a circle with.
inline constexpr double kDegenerateDirectionSquared = 1e-9;
// A discriminant this far below 0 still touches the circle (as a tangent).
inline constexpr double kTangentDiscriminant = 1e-9;
// A root this far outside 0..1 still lies on the span (then clamped).
inline constexpr double kCircleRootSlack = 1e-6;
// Two crossings closer than this (m) are one: a tangent gives one point.
inline constexpr double kCrossingMergeDistance = 0.0001;
// Angles and sweeps at most this apart are equal (rad).
inline constexpr double kAngleTolerance = 1e-6;

// ---- crossings -----------------------------------------------------------------------

// Crossing of the lines through two rows' start and end points (so for straight spans): t
// along the first row, u along the second. Nothing when parallel, or when a row that is
// not infinite is crossed outside its ends.
std::optional<LineIntersection> _row_intersection(const Json& first, const Json& second,
                                                  bool first_infinite = false,
                                                  bool second_infinite = false);

// "start" below 0.5, else "end"; among allowed endpoints that one when allowed, else the
// first allowed.
std::string _endpoint_preference_for_ratio(double ratio, const std::vector<std::string>& allowed = {});

double _normalize_angle(double angle);
// The test angle lies on the counter-clockwise arc from start to end; the tolerance widens
// the arc past its end only.
bool _angle_on_ccw_arc(double start, double end, double test, double tolerance = kAngleTolerance);

struct LineCircleIntersection {
  double x = 0.0;
  double y = 0.0;
  double target_t = 0.0;  // along the straight span, clamped to 0..1
  double angle = 0.0;     // of the point about the circle's centre
};

// A circle row is the circle on the diameter start..end (radius at least 0.05 m). The
// points where the straight row's segment meets it, sorted by angle.
std::vector<LineCircleIntersection> _line_circle_intersections(const Json& line_row, const Json& circle_row);

// The quadratic Bezier arc that replaces a trimmed circle, counter-clockwise from start to
// end through the middle of the kept piece.
struct CircleTrimArc {
  double start_x = 0.0;
  double start_y = 0.0;
  double end_x = 0.0;
  double end_y = 0.0;
  double control_x = 0.0;
  double control_y = 0.0;
};

// The piece of the circle that survives a cut at the first two points: without a click
// the larger (of equal halves, the one counter-clockwise from the smaller angle); with a
// click the piece under the click is cut away. Nothing for fewer than two points or a
// piece without sweep.
std::optional<CircleTrimArc> _circle_trim_arc_geometry(const Json& circle_row,
                                                       const std::vector<LineCircleIntersection>& points,
                                                       std::optional<Point> click_world);

// The circle row become that arc, both ends attached, its other keys kept (not normalised).
Json _circle_row_trimmed_to_arc(const Json& circle_row, const CircleTrimArc& arc);

// ---- decisions ------------------------------------------------------------------------

// Extend of source onto target: the refusal text, or the source's end that moves and the
// crossing it moves to.
struct ExtendPlan {
  std::string refusal;  // empty when accepted
  std::string endpoint;
  double x = 0.0;
  double y = 0.0;
  bool accepted() const { return refusal.empty(); }
};
ExtendPlan _plan_extend(const Json& rows, int source_index, int target_index);

// Trim of source against the cutter target.
struct TrimPlan {
  enum class Kind { nothing, refused, line, circle };
  Kind kind = Kind::nothing;  // nothing: invalid indexes or the source itself, no message
  std::string refusal;
  // Kind::line: the source's end that moves to the crossing.
  std::string endpoint;
  double x = 0.0;
  double y = 0.0;
  // Kind::circle: the kept arc and the two points on the cutter.
  CircleTrimArc arc;
  std::vector<LineCircleIntersection> points;
};
// click_ratio chooses the end of a straight source (the half below 0.5 is the start's);
// click_world the piece of a circle to cut away.
TrimPlan _plan_trim(const Json& rows, int source_index, int target_index, double click_ratio,
                    std::optional<Point> click_world);

}  // namespace kalvoro::beam_sketch
