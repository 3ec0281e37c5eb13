/*
 * Works out Extend and Trim for beam spans as plain geometry on Json rows, without changing the
 * rows passed in. Both planners first check indexes and row shapes, then find a crossing, then
 * reject one that lies on the wrong side of the end margins; what is left becomes an endpoint with
 * a target point, or an arc. Straight spans go through _row_intersection. A circle source goes
 * through _line_circle_intersections, whose angle-sorted points feed _circle_trim_arc_geometry.
 * Writing that arc into a row is a separate step, _circle_row_trimmed_to_arc, which the planners
 * do not call.
 */
#include "core/geometry/beam_trim_extend.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/beam_sketch_rows.h"
#include "core/geometry/beam_span_edits.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::beam_sketch {
namespace seg = geometry::rows::segment_keys;
namespace row_keys = beam_row_keys;

namespace {

// The row stores a diameter, start to end, from which circle_of derives this form: (0, 0) to (4,
// 0) gives centre (2, 0) and radius 2. The minimum radius also holds when both ends coincide, so
// the circle does not shrink to a point.
struct Circle {
  Point centre;
  double radius = kMinimumCircleRadiusM;
};

// The circle of a circle row, as the canvas draws it.
Circle circle_of(const Json& row) {
  const Point start = _row_endpoint(row, "start");
  const Point end = _row_endpoint(row, "end");
  return {{(start.x + end.x) / 2.0, (start.y + end.y) / 2.0},
          std::max(kMinimumCircleRadiusM, std::hypot(end.x - start.x, end.y - start.y) / 2.0)};
}

Point on_circle(const Circle& circle, double angle) {
  return {circle.centre.x + circle.radius * std::cos(angle), circle.centre.y + circle.radius * std::sin(angle)};
}

const Json& row_at(const Json& rows, int index) { return rows[static_cast<size_t>(index)]; }

}  // namespace

std::optional<LineIntersection> _row_intersection(const Json& first, const Json& second, bool first_infinite,
                                                  bool second_infinite) {
  return _line_intersection(_row_endpoint(first, "start"), _row_endpoint(first, "end"), _row_endpoint(second, "start"),
                            _row_endpoint(second, "end"), first_infinite, second_infinite,
                            kRowIntersectionTolerance);
}

// The result is one of the allowed names whenever the list is not empty: ratio 0.5 prefers "end",
// but with only "start" allowed it gives "start".
std::string _endpoint_preference_for_ratio(double ratio, const std::vector<std::string>& allowed) {
  std::string preferred = ratio < 0.5 ? "start" : "end";
  if (allowed.empty() || std::find(allowed.begin(), allowed.end(), preferred) != allowed.end()) return preferred;
  return allowed.front();
}

double _normalize_angle(double angle) { return geometry::segment::_positive_angle_delta(0.0, angle); }

// Both sweeps are measured from start, so an arc across angle 0 needs no special case: from 350 to
// 10 degrees the span is 20, and a test at 5 degrees has offset 15 and lies on it. A test just
// before start has an offset near a full turn and fails.
bool _angle_on_ccw_arc(double start, double end, double test, double tolerance) {
  const double span = _normalize_angle(_normalize_angle(end) - _normalize_angle(start));
  const double offset = _normalize_angle(_normalize_angle(test) - _normalize_angle(start));
  return offset <= span + tolerance;
}

// Puts S + t (E - S) into the circle's equation and solves a t² + b t + c = 0. For a span from
// (-2, 0) to (2, 0) and a unit circle at the origin, a = 16, b = -16, c = 3, the discriminant is
// 64 and t is 0.25 and 0.75.
std::vector<LineCircleIntersection> _line_circle_intersections(const Json& line_row, const Json& circle_row) {
  std::vector<LineCircleIntersection> points;
  const Point start = _row_endpoint(line_row, "start");
  const Point end = _row_endpoint(line_row, "end");
  const Circle circle = circle_of(circle_row);
  const double dx = end.x - start.x, dy = end.y - start.y;
  const double a = dx * dx + dy * dy;
  // Past this test a is positive, which the division by 2a below depends on.
  if (a <= kDegenerateDirectionSquared) return points;
  const double fx = start.x - circle.centre.x, fy = start.y - circle.centre.y;
  const double b = 2.0 * (fx * dx + fy * dy);
  const double c = fx * fx + fy * fy - circle.radius * circle.radius;
  double discriminant = b * b - 4.0 * a * c;
  if (discriminant < -kTangentDiscriminant) return points;
  // A tangent can come out slightly negative through rounding; raised to 0 it keeps sqrt from
  // giving NaN and makes both roots equal, and the second is then dropped as repeated.
  discriminant = std::max(0.0, discriminant);
  const double root = std::sqrt(discriminant);
  for (double t : {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)}) {
    if (t < -kCircleRootSlack || t > 1.0 + kCircleRootSlack) continue;
    t = std::clamp(t, 0.0, 1.0);
    const double x = start.x + t * dx, y = start.y + t * dy;
    const bool repeated = std::any_of(points.begin(), points.end(), [&](const LineCircleIntersection& p) {
      return std::hypot(p.x - x, p.y - y) <= kCrossingMergeDistance;
    });
    if (repeated) continue;
    points.push_back({x, y, t, _normalize_angle(std::atan2(y - circle.centre.y, x - circle.centre.x))});
  }
  // The order is by angle and not along the span: in the example above (1, 0) at angle 0 comes
  // first although its t is 0.75. The arc choice below takes its first and second cut from this
  // order.
  std::stable_sort(points.begin(), points.end(),
                   [](const LineCircleIntersection& l, const LineCircleIntersection& r) { return l.angle < r.angle; });
  return points;
}

// The cuts a and b split the circle into the pieces a to b and b to a, both counter-clockwise;
// from and to start as the first and are swapped when the second survives. With a = 0 and b = 90
// degrees and no click, the sweeps are 90 and 270, so the kept piece runs from 90 round to 0.
std::optional<CircleTrimArc> _circle_trim_arc_geometry(const Json& circle_row,
                                                       const std::vector<LineCircleIntersection>& points,
                                                       std::optional<Point> click_world) {
  if (points.size() < 2) return std::nullopt;
  const double a = points[0].angle;
  const double b = points[1].angle;
  const double sweep_ab = _normalize_angle(b - a);
  const double sweep_ba = _normalize_angle(a - b);
  if (sweep_ab <= kAngleTolerance || sweep_ba <= kAngleTolerance) return std::nullopt;
  const Circle circle = circle_of(circle_row);
  double from = a, to = b;
  if (click_world) {
    const double click = _normalize_angle(std::atan2(click_world->y - circle.centre.y, click_world->x - circle.centre.x));
    // The click marks the piece to remove, so a click on a to b keeps b to a. A click at either
    // cut counts as on a to b.
    if (_angle_on_ccw_arc(a, b, click, kAngleTolerance)) std::swap(from, to);
  } else if (sweep_ba > sweep_ab) {
    std::swap(from, to);
  }
  const double sweep = _normalize_angle(to - from);
  if (sweep <= kAngleTolerance) return std::nullopt;
  const Point start = on_circle(circle, from);
  const Point end = on_circle(circle, to);
  // Half the sweep is added to from, not the mean of both angles, which would land on the opposite
  // side when the piece crosses angle 0. For a unit circle from 0 to 180 degrees mid is (0, 1) and
  // the control point (0, 2).
  const Point mid = on_circle(circle, from + sweep / 2.0);
  // The Bezier passes its half-way parameter at (start + 2 control + end) / 4 = mid.
  return CircleTrimArc{start.x, start.y, end.x, end.y, 2.0 * mid.x - (start.x + end.x) / 2.0,
                       2.0 * mid.y - (start.y + end.y) / 2.0};
}

// The arc's shape, points and flags are written after _linearize_segment_row, so they stand
// whatever that call puts in those keys.
Json _circle_row_trimmed_to_arc(const Json& circle_row, const CircleTrimArc& arc) {
  Json row = _linearize_segment_row(circle_row);
  row[row_keys::shape.key] = "arc";
  row[seg::start_x.key] = arc.start_x;
  row[seg::start_y.key] = arc.start_y;
  row[seg::end_x.key] = arc.end_x;
  row[seg::end_y.key] = arc.end_y;
  row[row_keys::control_x.key] = arc.control_x;
  row[row_keys::control_y.key] = arc.control_y;
  row[seg::start_detached.key] = false;
  row[seg::end_detached.key] = false;
  return row;
}

ExtendPlan _plan_extend(const Json& rows, int source_index, int target_index) {
  ExtendPlan plan;
  if (!_valid_span_index(rows, source_index) || !_valid_span_index(rows, target_index)) {
    plan.refusal = "Pilih dulu beam target yang akan dituju, lalu klik kanan beam yang akan di-extend.";
    return plan;
  }
  if (source_index == target_index) {
    plan.refusal = "Beam target Extend harus berbeda dengan beam yang di-extend.";
    return plan;
  }
  const Json& source = row_at(rows, source_index);
  if (_row_shape(source) != "line") {
    plan.refusal = "Extend saat ini hanya berlaku untuk beam lurus.";
    return plan;
  }
  // The source counts as an endless line while the target keeps its ends, so the extended beam
  // must really reach the target span.
  const auto hit = _row_intersection(source, row_at(rows, target_index), true, false);
  if (!hit) {
    plan.refusal = "Beam target tidak berpotongan dengan garis Extend beam sumber.";
    return plan;
  }
  std::vector<std::string> allowed;
  if (hit->t < -kExtendBeyondEnd) allowed.push_back("start");
  if (hit->t > 1.0 + kExtendBeyondEnd) allowed.push_back("end");
  if (allowed.empty()) {
    plan.refusal = "Titik potong berada di dalam bentang existing. Gunakan Trim untuk memotong beam.";
    return plan;
  }
  // At most one endpoint can be allowed here, since t cannot lie before 0 and after 1 at once; the
  // 0.5 therefore decides nothing. A source from (0, 0) to (4, 0) crossed at x = 6 has t = 1.5 and
  // moves its "end".
  plan.endpoint = _endpoint_preference_for_ratio(0.5, allowed);
  plan.x = hit->x;
  plan.y = hit->y;
  return plan;
}

TrimPlan _plan_trim(const Json& rows, int source_index, int target_index, double click_ratio,
                    std::optional<Point> click_world) {
  TrimPlan plan;
  if (!_valid_span_index(rows, source_index) || !_valid_span_index(rows, target_index) ||
      source_index == target_index) {
    // Kind stays nothing here, unlike refuse, which sets a kind and a text for the user.
    return plan;
  }
  const Json& source = row_at(rows, source_index);
  const Json& cutter = row_at(rows, target_index);
  auto refuse = [&plan](const char* text) {
    plan.kind = TrimPlan::Kind::refused;
    plan.refusal = text;
    return plan;
  };
  const auto inside = [](double parameter) {
    return parameter > kTrimAwayFromEnds && parameter < 1.0 - kTrimAwayFromEnds;
  };
  if (_row_shape(source) == "circle") {
    if (_row_shape(cutter) != "line") return refuse("Trim circle saat ini memakai beam lurus sebagai pemotong.");
    auto points = _line_circle_intersections(cutter, source);
    // A tangent cutter gives one point, and so does a cutter that stops inside the circle; both
    // are refused here.
    if (points.size() != 2) return refuse("Trim circle memerlukan beam pemotong yang menembus circle di dua titik.");
    if (!inside(points[0].target_t) || !inside(points[1].target_t)) {
      return refuse("Titik trim circle harus terjadi di tengah bentang beam pemotong.");
    }
    auto arc = _circle_trim_arc_geometry(source, points, click_world);
    if (!arc) return refuse("Circle tidak bisa di-trim pada titik potong tersebut.");
    plan.kind = TrimPlan::Kind::circle;
    plan.arc = *arc;
    // Moved only now, because the arc computation above still reads the points.
    plan.points = std::move(points);
    return plan;
  }
  if (_row_shape(source) != "line" || _row_shape(cutter) != "line") {
    return refuse("Trim beam saat ini berlaku untuk beam lurus atau circle yang dipotong beam lurus.");
  }
  const auto hit = _row_intersection(source, cutter);
  if (!hit) return refuse("Trim hanya bisa dipakai jika beam benar-benar bersilangan dengan beam lain.");
  if (!inside(hit->t) || !inside(hit->u)) return refuse("Trim memerlukan titik potong di tengah bentang kedua beam.");
  plan.kind = TrimPlan::Kind::line;
  // The click is compared with the middle of the span and not with the crossing's t.
  plan.endpoint = click_ratio < 0.5 ? "start" : "end";
  plan.x = hit->x;
  plan.y = hit->y;
  return plan;
}

}  // namespace kalvoro::beam_sketch
