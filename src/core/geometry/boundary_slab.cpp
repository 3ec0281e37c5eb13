/*
 * Turns slab boundary rows, straight or curved, into point outlines, and derives lengths, areas
 * and validity from them together with the void rows. Normalising comes first: it writes each
 * edge's end points, shape, control point and length into a copy of the row, and the samplers then
 * read those stored values back. Curves become polylines, so area, crossing and containment tests
 * work on plain polygons. The summary normalises its input itself, whereas the crossing and void
 * tests sample the rows just as they are passed. Nothing is kept between calls, and edits return
 * new rows.
 */
#include "core/geometry/boundary_slab.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::boundary {
namespace sk = rows::segment_keys;
namespace ek = rows::slab_edge_keys;

namespace {

// Every direction but the four presets runs along angle_deg.
constexpr rows::OtherDirections kSlabDirections = rows::OtherDirections::along_angle;

PointXY row_start(const Json& row) { return rows::stored_start(row); }
PointXY row_end(const Json& row) { return rows::stored_end(row); }

}  // namespace

// Negative lengths become 0, so -0.2 gives 0 and 0.15 gives 150.
double _m_to_mm_value(const Json& value) { return std::max(0.0, _safe_float(value, 0.0) * 1000.0); }

double _mm_to_m_value(const Json& value) { return std::max(0.0, _safe_float(value, 0.0) / 1000.0); }

std::string _mm_text_from_m(const Json& value_m) {
  return number_text(std::nearbyint(_m_to_mm_value(value_m)));
}

std::string _slab_shape(const Json& row) { return rows::slab_edge_shape(row); }

// Places the control point beside the chord's middle, on the left of the direction of travel, so
// reversing an edge bulges it the other way. The offset is 22 percent of the chord but at least
// 0.35, which governs chords under about 1.59. From (0,0) to (4,0) the control is (2, 0.88), and
// the curve itself rises half of that, 0.44.
PointXY _default_arc_control(double start_x, double start_y, double end_x, double end_y) {
  const PointXY mid{(start_x + end_x) / 2.0, (start_y + end_y) / 2.0};
  const double dx = end_x - start_x;
  const double dy = end_y - start_y;
  const double chord = std::hypot(dx, dy);
  // A chord this short has no usable direction, and the division by it below would blow up.
  if (chord <= kZeroTolerance) return mid;
  const double offset = std::max(0.35, 0.22 * chord);
  return {mid.x + (-dy / chord) * offset, mid.y + (dx / chord) * offset};
}

// The three weights add up to 1 for every t; at t = 0.5 they are 0.25, 0.5 and 0.25.
PointXY _quadratic_point(const PointXY& start, const PointXY& control, const PointXY& end,
                         double t) {
  const double u = 1.0 - t;
  return {u * u * start.x + 2.0 * u * t * control.x + t * t * end.x,
          u * u * start.y + 2.0 * u * t * control.y + t * t * end.y};
}

// Gives steps + 1 points and at least two. Both ends are copied as given instead of computed, so
// neighbouring edges that share a corner still meet exactly after sampling.
std::vector<PointXY> _quadratic_polyline(const PointXY& start, const PointXY& control, const PointXY& end,
                                         int steps) {
  steps = std::max(1, steps);
  std::vector<PointXY> points;
  points.reserve(static_cast<size_t>(steps) + 1);
  points.push_back(start);
  for (int i = 1; i < steps; ++i) {
    points.push_back(_quadratic_point(start, control, end, static_cast<double>(i) / steps));
  }
  points.push_back(end);
  return points;
}

// Passes ControlAtOrigin::kept, unlike _normalize_slab_segments, which passes default_arc and
// stores the outcome; normalise raw rows before sampling them.
std::vector<PointXY> _sample_arc_points(const Json& row, int steps) {
  const PointXY start = row_start(row);
  const PointXY end = row_end(row);
  return _quadratic_polyline(start, rows::slab_edge_control(row, start, end, rows::ControlAtOrigin::kept), end, steps);
}

// The result has two or more points for either shape. Callers rely on this when they take front()
// or skip the first point.
std::vector<PointXY> _segment_polyline_points(const Json& row, int steps) {
  if (_slab_shape(row) == "arc") return _sample_arc_points(row, steps);
  return {row_start(row), row_end(row)};
}

// Rebuilds the chain in list order, each row placed with the end of the last kept edge as cursor.
// Keys not written here stay in the copied row, and anything but an array gives an empty array.
Json _normalize_slab_segments(const Json& rows) {
  Json result = Json::array();
  if (!rows.is_array()) return result;
  PointXY cursor;
  for (const Json& source : rows) {
    Json row = source.is_object() ? source : Json::object();
    // The row is read in full before its keys are overwritten below. The prefix rows:: still means
    // the namespace despite the parameter of that name, because a name before :: is looked up
    // among namespaces and types only.
    const auto [start, end] = rows::place_segment_row(rows::read_segment_row(row), cursor, kSlabDirections);
    row[sk::start_x.key] = start.x;
    row[sk::start_y.key] = start.y;
    row[sk::end_x.key] = end.x;
    row[sk::end_y.key] = end.y;
    const std::string shape = _slab_shape(row);
    row[ek::shape.key] = shape;
    if (shape == "arc") {
      // The control must be stored before the length is taken, since the length comes from
      // sampling this same row.
      const PointXY control = rows::slab_edge_control(row, start, end, rows::ControlAtOrigin::default_arc);
      row[ek::control_x.key] = control.x;
      row[ek::control_y.key] = control.y;
    } else {
      // An edge that is no longer an arc must not carry a stale control point along.
      row.erase(ek::control_x.key);
      row.erase(ek::control_y.key);
    }
    // An arc's length is the sum of its sampled chords, while direction and angle below describe
    // the straight line between its ends. The negated comparison also drops a NaN length.
    const double length = _polyline_length(_segment_polyline_points(row));
    // A curve past the doubles' range is no edge, as in every chain.
    if (!(length > 0.0) || !std::isfinite(length)) continue;
    row[sk::length_m.key] = length;
    row[sk::direction.key] = _segment_direction_from_points(start.x, start.y, end.x, end.y);
    row[sk::angle_deg.key] = _segment_angle_deg_from_points(start.x, start.y, end.x, end.y);
    // Reached by kept edges only, so a dropped row leaves the cursor where it was.
    cursor = end;
    result.push_back(std::move(row));
  }
  return result;
}

// Joins the edges into one ring without repeating corners. Four sides of a rectangle give 2 + 1 +
// 1 + 1 = 5 points, and the last, equal to the first, is removed to leave 4. Each edge is assumed
// to start where the previous one ended, as its own first point is skipped without a check.
std::vector<PointXY> _sample_boundary_points(const Json& rows) {
  std::vector<PointXY> points;
  if (!rows.is_array()) return points;
  bool first = true;
  for (const Json& row : rows) {
    const std::vector<PointXY> polyline = _segment_polyline_points(row);
    points.insert(points.end(), polyline.begin() + (first ? 0 : 1), polyline.end());
    first = false;
  }
  if (points.size() >= 2 && point_distance(points.back(), points.front()) <= kSlabJoinTolerance) {
    points.pop_back();
  }
  return points;
}

std::vector<PointXY> _void_poly_points(const Json& void_row) { return rows::void_points(void_row); }

// For a polygon this is the mean of its corners, not the centroid of its area, so an extra corner
// on one side pulls it that way. A polygon without points falls back to the stored centre.
PointXY _void_center(const Json& void_row) {
  if (rows::void_shape(void_row) == "poly") {
    const std::vector<PointXY> points = _void_poly_points(void_row);
    if (!points.empty()) {
      PointXY sum;
      for (const PointXY& p : points) {
        sum.x += p.x;
        sum.y += p.y;
      }
      return {sum.x / static_cast<double>(points.size()), sum.y / static_cast<double>(points.size())};
    }
  }
  return rows::read_void_row(void_row).center;
}

// Circles and rectangles get a minimum half size, so a void of size zero still has an outline to
// test. Any shape other than poly or circle is drawn as a rectangle, width along x and length
// along y, counter-clockwise from the lowest corner.
std::vector<PointXY> _calc_slab_void_polygon_like(const Json& void_row) {
  const rows::VoidRow read = rows::read_void_row(void_row);
  if (read.shape == "poly") return read.points;
  const PointXY center = read.center;
  std::vector<PointXY> points;
  if (read.shape == "circle") {
    const double radius = std::max(kSlabMinimumVoidHalfSize, read.radius_m);
    for (int i = 0; i < kSlabCircleOutlinePoints; ++i) {
      const double angle = 2.0 * std::numbers::pi * i / kSlabCircleOutlinePoints;
      points.push_back({center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)});
    }
    return points;
  }
  const double hw = std::max(kSlabMinimumVoidHalfSize, read.width_m / 2.0);
  const double hl = std::max(kSlabMinimumVoidHalfSize, read.length_m / 2.0);
  return {{center.x - hw, center.y - hl},
          {center.x + hw, center.y - hl},
          {center.x + hw, center.y + hl},
          {center.x - hw, center.y + hl}};
}

// Uses the real sizes without the outline's minimum, so a void of zero width counts as 0. Width
// and length are clamped separately, because two negative sizes would otherwise multiply to a
// positive area.
double _slab_void_area(const Json& void_row) {
  const rows::VoidRow read = rows::read_void_row(void_row);
  if (read.shape == "circle") {
    const double radius = std::max(0.0, read.radius_m);
    return std::numbers::pi * radius * radius;
  }
  if (read.shape == "poly") return _polygon_area(read.points);
  return std::max(0.0, read.width_m) * std::max(0.0, read.length_m);
}

Json _translate_poly_points(const std::vector<PointXY>& points, double delta_x, double delta_y) {
  Json result = Json::array();
  for (const PointXY& p : points) result.push_back(Json{{rows::void_keys::point_x.key, p.x + delta_x}, {rows::void_keys::point_y.key, p.y + delta_y}});
  return result;
}

// Moves the stored centre and, for polygons, the points by the same delta, so the two stay in
// step. Entries that are not objects are returned unchanged.
Json _translate_slab_void_rows(const Json& rows, double delta_x, double delta_y) {
  Json result = _copy_rows(rows);
  for (Json& row : result) {
    if (!row.is_object()) continue;
    const rows::VoidRow read = rows::read_void_row(row);
    row[rows::void_keys::center_x.key] = read.center.x + delta_x;
    row[rows::void_keys::center_y.key] = read.center.y + delta_y;
    if (read.shape == "poly") row[rows::void_keys::points.key] = _translate_poly_points(read.points, delta_x, delta_y);
  }
  return result;
}

// Compares each pair of sides of the sampled ring that do not share a corner. In the ring (0,0),
// (2,2), (2,0), (0,2) the first and third sides cross at the middle of both, t = u = 0.5, which
// counts. Hits at the very ends of a side do not.
bool _boundary_self_intersects(const Json& rows) {
  const std::vector<PointXY> p = _sample_boundary_points(rows);
  const size_t n = p.size();
  // A triangle has no two sides without a common corner.
  if (n < 4) return false;
  constexpr double lo = kIntersectionTolerance;
  constexpr double hi = 1.0 - kIntersectionTolerance;
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      // The second condition covers the last side, which meets the first one at point 0.
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      const auto hit = _line_intersection(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n], false, false,
                                          kIntersectionTolerance);
      if (hit && hit->t > lo && hit->t < hi && hit->u > lo && hit->u < hi) return true;
    }
  }
  return false;
}

// Tests the points of each void's outline against the sampled ring. Fewer than three ring points
// enclose nothing and fail even without voids; with a valid ring, a missing void array passes.
bool _voids_inside_boundary(const Json& rows, const Json& void_rows) {
  const std::vector<PointXY> polygon = _sample_boundary_points(rows);
  if (polygon.size() < 3) return false;
  if (!void_rows.is_array()) return true;
  for (const Json& void_row : void_rows) {
    for (const PointXY& point : _calc_slab_void_polygon_like(void_row)) {
      if (!_point_in_polygon(point, polygon)) return false;
    }
  }
  return true;
}

bool _chain_self_intersects(const Json& rows) { return _boundary_self_intersects(_normalize_segments(rows)); }

// Voids without centre keys are left out of the test. With none remaining the answer is true
// before the chain is looked at, so a chain too short to enclose anything passes too.
bool _placed_voids_inside_chain(const Json& rows, const Json& void_rows) {
  Json placed = Json::array();
  if (void_rows.is_array()) {
    for (const Json& row : void_rows)
      if (row.is_object() && rows::has_keys(row, {&rows::void_keys::center_x, &rows::void_keys::center_y})) placed.push_back(row);
  }
  return placed.empty() || _voids_inside_boundary(_normalize_segments(rows), placed);
}

// Checks run from closure through area and crossings to voids, and the first failure supplies the
// message.
std::pair<bool, std::string> _validate_slab_boundary_preview(const Json& rows,
                                                             const Json& void_rows) {
  const Json summary = _slab_sketch_summary(rows, void_rows);
  if (!summary["boundary_closed"].get<bool>() || !summary["continuous_boundary"].get<bool>()) {
    return {false, "Boundary slab harus tetap tertutup dan kontinu."};
  }
  if (summary["gross_area_m2"].get<double>() <= 0.0) {
    return {false, "Area slab hasil edit harus lebih besar dari 0."};
  }
  if (_boundary_self_intersects(rows)) {
    return {false, "Boundary hasil edit saling berpotongan dan tidak valid."};
  }
  if (auto refusal = _voids_outside_boundary_refusal(rows, void_rows)) return {false, *refusal};
  return {true, ""};
}

// An empty result means no objection. The empty list is handled first because
// _voids_inside_boundary refuses a ring of fewer than three points even when there is nothing to
// contain.
std::optional<std::string> _voids_outside_boundary_refusal(const Json& rows, const Json& void_rows) {
  if (!void_rows.is_array() || void_rows.empty() || _voids_inside_boundary(rows, void_rows)) return std::nullopt;
  return "Ada void yang keluar dari boundary setelah operasi ini.";
}

// For a 6 by 4 rectangle with a 1 by 1 void: perimeter 20, gross 24, net 23. An open chain still
// reports its perimeter, but its gross area, net area and bounding sizes are 0.
Json _slab_sketch_summary(const Json& rows, const Json& void_rows) {
  const Json edges = _normalize_slab_segments(rows);
  double perimeter = 0.0;
  for (const Json& edge : edges) perimeter += std::max(0.0, _row_float(edge, sk::length_m.key));

  bool continuous = true;
  std::vector<PointXY> points;
  if (!edges.empty()) {
    PointXY previous_end = _segment_polyline_points(edges[0]).front();
    points.push_back(previous_end);
    for (size_t i = 0; i < edges.size(); ++i) {
      const std::vector<PointXY> polyline = _segment_polyline_points(edges[i]);
      const PointXY start = polyline.front();
      // The gap is measured per axis, and the first edge has no predecessor to compare with.
      if (i > 0 && (std::fabs(start.x - previous_end.x) > kSlabJoinTolerance ||
                    std::fabs(start.y - previous_end.y) > kSlabJoinTolerance)) {
        continuous = false;
      }
      points.insert(points.end(), polyline.begin() + 1, polyline.end());
      previous_end = polyline.back();
    }
  }
  // At least three edges are required, so two arcs that meet at both ends do not count as closed.
  const bool closed = continuous && edges.size() >= 3 && points.size() >= 3 &&
                      std::fabs(points.back().x - points.front().x) <= kSlabJoinTolerance &&
                      std::fabs(points.back().y - points.front().y) <= kSlabJoinTolerance;
  double gross = 0.0;
  double bounding_length = 0.0;
  double bounding_width = 0.0;
  if (closed) {
    // The repeated closing point goes before the area is taken; closure guarantees that there is
    // one.
    points.pop_back();
    gross = _polygon_area(points);
    auto [min_x, max_x] = std::minmax_element(points.begin(), points.end(),
                                              [](const PointXY& a, const PointXY& b) { return a.x < b.x; });
    auto [min_y, max_y] = std::minmax_element(points.begin(), points.end(),
                                              [](const PointXY& a, const PointXY& b) { return a.y < b.y; });
    // Bounding length is the extent along x and width the extent along y, the reverse of a
    // rectangular void's sizes.
    bounding_length = max_x->x - min_x->x;
    bounding_width = max_y->y - min_y->y;
  }
  double void_area = 0.0;
  long long void_count = 0;
  if (void_rows.is_array()) {
    for (const Json& void_row : void_rows) {
      void_area += _slab_void_area(void_row);
      ++void_count;
    }
  }
  return Json{{"segment_count", static_cast<long long>(edges.size())},
              {"void_count", void_count},
              {"boundary_closed", closed},
              {"continuous_boundary", continuous},
              {"perimeter_m", perimeter},
              {"no_skirting_length_m", 0.0},
              {"skirting_m", perimeter},
              {"gross_area_m2", gross},
              {"void_area_m2", void_area},
              {"net_area_base_m2", std::max(0.0, gross - void_area)},
              {"bounding_length_m", bounding_length},
              {"bounding_width_m", bounding_width}};
}

}  // namespace kalvoro::geometry::boundary
