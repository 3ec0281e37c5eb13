#pragma once
// The screen-independent rules of the segment-chain canvas: the world points and nodes of a
// chain, the view bounds, the drawing rectangle and the world-to-screen fit, the zoom-driven
// scales of annotations and texts, marker sizes, points along a segment, overlay sides and
// the main column's on-screen turn. The canvas asks these and paints; nothing here knows a
// widget. World: metres, y up. Screen: pixels, y down.
#include <QPointF>
#include <QRectF>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/json.h"

namespace kalvoro::geometry::segment {

inline constexpr int kViewSampleSteps = 28;            // arcs, for bounds and screen paths
inline constexpr double kMinimumBoundsExtent = 0.1;    // m, each side of the view bounds
inline constexpr double kScreenBoundsMargin = 0.8;     // m, around the chain on screen
inline constexpr double kPdfBoundsMargin = 0.12;       // m, at least, in print
inline constexpr double kPdfBoundsMarginFraction = 0.025;
inline constexpr double kMinimumViewScale = 0.2;
inline constexpr double kMaximumViewScale = 18.0;
inline constexpr double kWheelZoomFactor = 1.15;
inline constexpr double kMinimumInverseScale = 0.0001;

// ---- chain points -------------------------------------------------------------------

// The sampled path of one row: its two endpoints, or 29 points along an arc.
std::vector<QPointF> _segment_view_path(const Json& row);
// Every sampled point of every row; the origin alone when there are none.
std::vector<QPointF> _chain_world_points(const Json& rows);
// The endpoints of the rows unique by node key in first-seen order (each start, then end),
// each at its first occurrence.
std::vector<std::pair<std::string, QPointF>> _chain_world_nodes(const Json& rows);

// ---- view transform -----------------------------------------------------------------

// The smallest rectangle round the points (each side at least 0.1 m, grown from its lowest
// corner), widened by 0.8 m, or in print by max(0.12 m, 2.5 %) of each side. A QRectF in
// world terms: left and top are the smallest x and y.
QRectF _view_bounds(const std::vector<QPointF>& points, bool pdf_mode);
// The rectangle the chain is fitted into, for a widget of this size.
QRectF _drawing_rect(double widget_width, double widget_height, bool pdf_mode);
// Pixels per metre: the fit of the bounds into the rectangle times the view scale.
double _view_pixels_per_metre(const QRectF& bounds, const QRectF& rect, double view_scale);
QPointF _world_to_screen(const QPointF& world, const QRectF& bounds, const QRectF& rect, double scale,
                         const QPointF& offset);
// The inverse, with the scale floored at 0.0001.
QPointF _screen_to_world(const QPointF& screen, const QRectF& bounds, const QRectF& rect, double scale,
                         const QPointF& offset);
// One wheel step: up by 1.15 for a positive delta, down for a negative one, kept in 0.2..18.
double _wheel_zoom_scale(double view_scale, int delta);

// ---- scales -------------------------------------------------------------------------

// 1 / max(0.75, v^0.25) within 0.58..1.08.
double _annotation_scale(double view_scale);
// 1, or in print max(1, multiplier) with an unset or zero multiplier as 1.
double _drawing_text_multiplier(bool pdf_mode, double multiplier);
// v^0.22 x m within 0.84..2.15.
double _text_scale(double view_scale, double text_multiplier);
double _scaled_font_size(double base, double text_scale, double minimum, double maximum);
double _scaled_radius(double base, double annotation_scale, double minimum,
                      std::optional<double> maximum = std::nullopt);
double _dimension_line_offset(double annotation_scale, double text_scale);
double _dimension_text_offset(double annotation_scale, double text_scale);
double _segment_label_offset(double annotation_scale, double text_scale);
// -1 when the midpoint lies left of 55 % of the widget and below its top 20 %, else +1.
int _annotation_side(const QPointF& screen_mid, double widget_width, double widget_height);

// ---- markers ------------------------------------------------------------------------

// Pixels per metre of a marker: markers grow more slowly than the drawing when zoomed in.
double _marker_pixels_per_metre(double last_scale, double view_scale);
// A size in mm on screen, within 10..54 px (unreadable as the default, negative as 0).
double _marker_screen_length(const Json& value_mm, double default_mm, double marker_scale);
// The on-screen turn of a main column, in Qt's painter degrees (clockwise on screen): its
// stored rotation is counter-clockwise in the y-up world, so the screen turn is its negative.
double _main_column_screen_turn_deg(double rotation_deg);
// The unit direction of the column's width axis on screen, (cos, -sin) of its rotation.
QPointF _main_column_screen_axis(double rotation_deg);

// ---- along a segment ----------------------------------------------------------------

struct PointAndTangent {
  QPointF point;
  QPointF tangent{1.0, 0.0};
};
// The world point at the ratio along the row's path (clamped, unreadable as 0.5) and the
// unit tangent in the direction of travel; the origin and (1, 0) outside the list.
PointAndTangent _segment_world_point_and_tangent(const Json& rows, int segment_index, const Json& ratio);
// The screen normal (-uy, ux) of a screen direction.
QPointF _screen_normal(const QPointF& direction);
// The unit vector, its length floored.
QPointF _unit(const QPointF& vector, double minimum_length);
// Finish overlay offsets for a side mode: side_a [+o], side_b [-o], both [+o, -o].
std::vector<double> _overlay_side_offsets(const Json& side_mode, double base_offset);

}  // namespace kalvoro::geometry::segment
