/*
 * Turns the JSON rows of a segment chain into world points, fits them into a widget or print
 * rectangle, and derives the zoom-dependent sizes of what is drawn over them. No state is kept;
 * the caller carries results from step to step. The chain's points give the view bounds, bounds
 * and drawing rectangle give the pixels per metre, and these with a pan offset feed the mapping to
 * the screen and back. Both mappings need the same four values, or a screen position will not
 * return to its world point.
 */
#include "core/geometry/segment_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::segment {
namespace sk = rows::segment_keys;

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

QPointF to_q(const PointXY& point) { return {point.x, point.y}; }

int row_count(const Json& rows) { return rows.is_array() ? static_cast<int>(rows.size()) : 0; }

}  // namespace

// ---- chain points -------------------------------------------------------------------

std::vector<QPointF> _segment_view_path(const Json& row) {
  const std::vector<PointXY> sampled = _segment_sample_world_points(row, kViewSampleSteps);
  std::vector<QPointF> path;
  path.reserve(sampled.size());
  for (const PointXY& point : sampled) path.push_back(to_q(point));
  return path;
}

std::vector<QPointF> _chain_world_points(const Json& rows) {
  std::vector<QPointF> points;
  if (row_count(rows) == 0) return {QPointF(0.0, 0.0)};
  points.reserve(rows.size() * 2);
  for (const Json& row : rows) {
    for (const QPointF& point : _segment_view_path(row)) points.push_back(point);
  }
  return points;
}

std::vector<std::pair<std::string, QPointF>> _chain_world_nodes(const Json& rows) {
  std::vector<std::pair<std::string, QPointF>> nodes;
  std::unordered_set<std::string> seen;
  auto add = [&](double x, double y) {
    std::string key = _node_key(x, y);
    if (seen.insert(key).second) nodes.emplace_back(std::move(key), QPointF(x, y));
  };
  if (!rows.is_array()) return nodes;
  nodes.reserve(rows.size() + 1);
  for (const Json& row : rows) {
    add(_row_float(row, sk::start_x.key), _row_float(row, sk::start_y.key));
    add(_row_float(row, sk::end_x.key), _row_float(row, sk::end_y.key));
  }
  return nodes;
}

// ---- view transform -----------------------------------------------------------------

QRectF _view_bounds(const std::vector<QPointF>& points, bool pdf_mode) {
  double min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0;
  if (!points.empty()) {
    min_x = max_x = points.front().x();
    min_y = max_y = points.front().y();
    for (const QPointF& point : points) {
      min_x = std::min(min_x, point.x());
      max_x = std::max(max_x, point.x());
      min_y = std::min(min_y, point.y());
      max_y = std::max(max_y, point.y());
    }
  }
  // Flat or single-point chains still get an area to fit. A 5 m chain along y = 0 from x = 0 gets
  // a height of 0.1, so on screen its bounds start at (-0.8, -0.8) and measure 6.6 by 1.7.
  const double width = std::max(kMinimumBoundsExtent, max_x - min_x);
  const double height = std::max(kMinimumBoundsExtent, max_y - min_y);
  const double margin_x = pdf_mode ? std::max(kPdfBoundsMargin, width * kPdfBoundsMarginFraction) : kScreenBoundsMargin;
  const double margin_y = pdf_mode ? std::max(kPdfBoundsMargin, height * kPdfBoundsMarginFraction) : kScreenBoundsMargin;
  return {min_x - margin_x, min_y - margin_y, width + 2.0 * margin_x, height + 2.0 * margin_y};
}

// The floor of 40 keeps a tiny widget from giving an empty or negative rectangle, which may then
// reach past the widget's edge.
QRectF _drawing_rect(double widget_width, double widget_height, bool pdf_mode) {
  if (pdf_mode) return {6.0, 6.0, std::max(40.0, widget_width - 12.0), std::max(40.0, widget_height - 12.0)};
  return {24.0, 20.0, std::max(40.0, widget_width - 48.0), std::max(40.0, widget_height - 40.0)};
}

double _view_pixels_per_metre(const QRectF& bounds, const QRectF& rect, double view_scale) {
  // The tighter axis decides, so the whole bounds fit: a 752 by 560 rectangle and bounds of 6.6 by
  // 1.7 give min(113.9, 329.4), about 113.9 pixels per metre.
  const double fit = std::min(rect.width() / std::max(0.1, bounds.width()), rect.height() / std::max(0.1, bounds.height()));
  return fit * view_scale;
}

QPointF _world_to_screen(const QPointF& world, const QRectF& bounds, const QRectF& rect, double scale,
                         const QPointF& offset) {
  const QPointF bc = bounds.center();
  const QPointF rc = rect.center();
  // The bounds' centre lands on the rectangle's centre plus the offset at any scale, so zooming
  // alone keeps that spot fixed. The y term is subtracted because screen y runs down.
  return {rc.x() + (world.x() - bc.x()) * scale + offset.x(), rc.y() - (world.y() - bc.y()) * scale + offset.y()};
}

QPointF _screen_to_world(const QPointF& screen, const QRectF& bounds, const QRectF& rect, double scale,
                         const QPointF& offset) {
  // The floor prevents division by zero; with a scale below it the result no longer undoes
  // _world_to_screen exactly.
  const double s = std::max(kMinimumInverseScale, scale);
  const QPointF bc = bounds.center();
  const QPointF rc = rect.center();
  return {bc.x() + (screen.x() - offset.x() - rc.x()) / s, bc.y() - (screen.y() - offset.y() - rc.y()) / s};
}

double _wheel_zoom_scale(double view_scale, int delta) {
  const double factor = delta > 0 ? kWheelZoomFactor : 1.0 / kWheelZoomFactor;
  return std::clamp(view_scale * factor, kMinimumViewScale, kMaximumViewScale);
}

// ---- scales -------------------------------------------------------------------------

double _annotation_scale(double view_scale) {
  // The outer limits take over below a view scale of about 0.74 and above about 8.8; between them
  // annotations shrink slowly as the view is enlarged.
  return std::clamp(1.0 / std::max(0.75, std::pow(view_scale, 0.25)), 0.58, 1.08);
}

double _drawing_text_multiplier(bool pdf_mode, double multiplier) {
  if (!pdf_mode) return 1.0;
  if (!std::isfinite(multiplier) || multiplier == 0.0) return 1.0;
  return std::max(1.0, multiplier);
}

double _text_scale(double view_scale, double text_multiplier) {
  return std::clamp(std::pow(view_scale, 0.22) * text_multiplier, 0.84, 2.15);
}

double _scaled_font_size(double base, double text_scale, double minimum, double maximum) {
  // std::clamp requires minimum <= maximum; other limits are undefined behaviour.
  return std::clamp(base * text_scale, minimum, maximum);
}

double _scaled_radius(double base, double annotation_scale, double minimum, std::optional<double> maximum) {
  const double radius = std::max(minimum, base * annotation_scale);
  return maximum ? std::min(*maximum, radius) : radius;
}

double _dimension_line_offset(double a, double t) {
  // 0.84 is the lowest value _text_scale returns, so the second term measures growth of the text
  // above its smallest size: with a = 1, t = 1 gives 26 and t = 2 gives 40.88.
  return std::max(26.0 * a, 20.0 + 18.0 * std::max(0.0, t - 0.84));
}

double _dimension_text_offset(double a, double t) {
  return std::max(10.0 * a, 10.0 + 8.0 * std::max(0.0, t - 0.84));
}

double _segment_label_offset(double a, double t) {
  // Built on the dimension line's offset so that the label stays at least 8 pixels beyond that
  // line at any scale.
  return std::max(18.0 * a, _dimension_line_offset(a, t) + 8.0 + 10.0 * std::max(0.0, t - 0.84));
}

int _annotation_side(const QPointF& mid, double widget_width, double widget_height) {
  return (mid.x() < widget_width * 0.55 && mid.y() > widget_height * 0.2) ? -1 : 1;
}

// ---- markers ------------------------------------------------------------------------

double _marker_pixels_per_metre(double last_scale, double view_scale) {
  // Up to a view scale of 1 markers follow last_scale fully; the damping ends at 0.48, reached
  // near 5.1, and beyond that they grow in step with it again.
  return last_scale * std::clamp(1.0 / std::max(1.0, std::pow(view_scale, 0.45)), 0.48, 1.0);
}

double _marker_screen_length(const Json& value_mm, double default_mm, double marker_scale) {
  const double mm = std::max(0.0, _safe_float(value_mm, default_mm));
  return std::clamp(mm / 1000.0 * marker_scale, 10.0, 54.0);
}

double _main_column_screen_turn_deg(double rotation_deg) { return -rotation_deg; }

QPointF _main_column_screen_axis(double rotation_deg) {
  const double radians = rotation_deg * kRadiansPerDegree;
  return {std::cos(radians), -std::sin(radians)};
}

// ---- along a segment ----------------------------------------------------------------

PointAndTangent _segment_world_point_and_tangent(const Json& rows, int segment_index, const Json& ratio_value) {
  if (segment_index < 0 || segment_index >= row_count(rows)) return {};
  const Json& row = rows[static_cast<size_t>(segment_index)];
  const double ratio = _clamp_ratio(ratio_value, 0.5);
  const double sx = _row_float(row, sk::start_x.key), sy = _row_float(row, sk::start_y.key);
  const double ex = _row_float(row, sk::end_x.key), ey = _row_float(row, sk::end_y.key);
  if (_segment_geometry_type(row) == "arc") {
    if (const auto arc = _arc_geometry_from_endpoints(sx, sy, ex, ey, _segment_arc_bulge_m(row))) {
      const double angle = arc->start_angle_rad + arc->sweep_angle_rad * ratio;
      // The tangent is the radius turned a quarter circle towards the sweep: at angle 0 a positive
      // sweep travels along (0, 1), a negative one along (0, -1).
      const double turn = arc->sweep_angle_rad > 0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
      return {{arc->center_x + arc->radius_m * std::cos(angle), arc->center_y + arc->radius_m * std::sin(angle)},
              {std::cos(angle + turn), std::sin(angle + turn)}};
    }
  }
  const QPointF chord(ex - sx, ey - sy);
  return {{sx + chord.x() * ratio, sy + chord.y() * ratio}, _unit(chord, kZeroTolerance)};
}

QPointF _screen_normal(const QPointF& direction) { return {-direction.y(), direction.x()}; }

QPointF _unit(const QPointF& vector, double minimum_length) {
  const double length = std::max(minimum_length, std::hypot(vector.x(), vector.y()));
  // A zero vector stays zero instead of becoming NaN as long as the minimum is positive, so a row
  // without length yields a zero tangent.
  return vector / length;
}

std::vector<double> _overlay_side_offsets(const Json& side_mode, double base_offset) {
  const std::string side = _normalize_finish_side_label(side_mode);
  if (side == "side_a") return {base_offset};
  if (side == "side_b") return {-base_offset};
  return {base_offset, -base_offset};
}

}  // namespace kalvoro::geometry::segment
