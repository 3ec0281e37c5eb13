/*
 * Paints a slab outline with straight and arc edges and its voids, and lets the pointer reshape
 * them on top of what the base canvas does. The JSON rows in `_segments` and `_voids` are the
 * source; `slab_edges` and `slab_voids` turn them into world geometry that is kept until the row
 * revision changes, so code that edits rows must call `_rows_changed`. `paintEvent` settles the
 * view in `_last_bounds` and `_last_rect` and fills the hit lists in screen pixels, and a press is
 * then tested against those lists. Arc, void corner and end point drags take a snapshot of the
 * rows at the press, and the moves that follow work from it.
 */
#include "ui/sketches/slab_sketch_canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/common/text.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/boundary_slab.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::ui {
namespace {

namespace boundary = kalvoro::geometry::boundary;
namespace sk = kalvoro::geometry::rows::segment_keys;
namespace ek = kalvoro::geometry::rows::slab_edge_keys;
namespace void_keys = kalvoro::geometry::rows::void_keys;
using geometry::PointXY;

// Measured on the screen, so the same reach covers fewer metres the closer the view is zoomed in.
constexpr double kSnapDistance = 14.0;  // px
const QColor kEdge("#284c7a");
const QColor kSelectedEdge("#d97b00");
const QColor kLabelText("#21364f");
const QColor kVoid("#d93333");
const QColor kVoidText("#1f2937");

QPointF qpoint(const PointXY& point) { return {point.x, point.y}; }

// Leaves out the square root, so callers compare the result with a squared radius.
double squared_distance(const QPointF& a, const QPointF& b) {
  const QPointF d = a - b;
  return d.x() * d.x() + d.y() * d.y();
}

// The direction turned by a quarter: from (0, 0) to (10, 0) it gives (0, 1), which points down on
// the screen. The floor on the length avoids a division by zero, and two equal points give (0, 0),
// so offsets built on it vanish.
QPointF unit_normal(const QPointF& start, const QPointF& end) {
  const double dx = end.x() - start.x();
  const double dy = end.y() - start.y();
  const double length = std::max(0.0001, std::hypot(dx, dy));
  return {-dy / length, dx / length};
}

// A missing or non-text shape gives an empty string. That is no error for the callers: whatever is
// neither "circle" nor "poly" is handled as a void with four draggable corners.
QString void_shape(const Json& row) {
  const Json value = row.value(void_keys::shape.key, Json());
  return value.is_string() ? to_qstring(value.get<std::string>()).trimmed().toLower() : QString();
}

// The corner of a rectangle void by its world-based name; half sizes at least 0.01 m.
QPointF rect_corner(const Json& row, const QString& corner) {
  // "Top" is the side of smaller y. A void centred at (2, 3), 1 m wide and 0.6 m long, has its top
  // right corner at (2.5, 2.7). A name that matches none of the comparisons gives the top left
  // corner.
  const PointXY center = boundary::_void_center(row);
  const geometry::rows::VoidRow hole = geometry::rows::read_void_row(row);
  const double hw = std::max(boundary::kSlabMinimumVoidHalfSize, hole.width_m / 2.0);
  const double hl = std::max(boundary::kSlabMinimumVoidHalfSize, hole.length_m / 2.0);
  const double sx = corner == "top_right" || corner == "bottom_right" ? 1.0 : -1.0;
  const double sy = corner == "bottom_left" || corner == "bottom_right" ? 1.0 : -1.0;
  return {center.x + sx * hw, center.y + sy * hl};
}

// Names the corner that stays in place while the given one is dragged. The last line serves
// "bottom_left" and any unknown name.
QString opposite_corner(const QString& corner) {
  if (corner == "top_left") return "bottom_right";
  if (corner == "bottom_right") return "top_left";
  if (corner == "top_right") return "bottom_left";
  return "top_right";
}

// These names are stored in the handle hits and come back to `rect_corner` and `opposite_corner`
// during a drag, so the spelling has to agree in all three places.
const char* const kCorners[] = {"top_left", "top_right", "bottom_right", "bottom_left"};

}  // namespace

SlabSketchCanvas::SlabSketchCanvas(QWidget* parent) : FloorFinishSketchCanvas(parent) {}

void SlabSketchCanvas::set_slab_aux_state(const Json& draft_void_segments, bool void_poly_mode) {
  _draft_void_segments = boundary::_copy_rows(draft_void_segments);
  _void_poly_mode = void_poly_mode;
  // The draft edges count in `_world_points`, so the view has to hear of a new draft just as it
  // does of changed rows.
  _rows_changed();
}

// Entry i belongs to row i of `_segments`, which painting and the snap helpers rely on. The vector
// is refilled in place, so a reference to it should not be kept across a change of rows.
const std::vector<SlabSketchCanvas::SlabEdge>& SlabSketchCanvas::slab_edges() {
  if (slab_edges_revision_ == _rows_revision()) return slab_edges_;
  slab_edges_.clear();
  slab_edges_.reserve(_segments.size());
  for (const Json& row : _segments) {
    SlabEdge edge;
    for (const PointXY& point : boundary::_segment_polyline_points(row)) edge.polyline.push_back(qpoint(point));
    edge.arc = boundary::_slab_shape(row) == "arc";
    edge.control = {boundary::_row_float(row, ek::control_x.key), boundary::_row_float(row, ek::control_y.key)};
    // The middle of the straight line between the stored end points. For an arc this lies off the
    // curve.
    edge.chord_middle = {(boundary::_row_float(row, sk::start_x.key) + boundary::_row_float(row, sk::end_x.key)) / 2.0,
                         (boundary::_row_float(row, sk::start_y.key) + boundary::_row_float(row, sk::end_y.key)) / 2.0};
    edge.length_text = _length_text(row.value(sk::length_m.key, Json(0.0)), 1, [](const Json& value) {
      return QString::fromStdString(boundary::_mm_text_from_m(value)) + " mm";
    });
    slab_edges_.push_back(std::move(edge));
  }
  slab_edges_revision_ = _rows_revision();
  return slab_edges_;
}

const std::vector<SlabSketchCanvas::SlabVoid>& SlabSketchCanvas::slab_voids() {
  if (slab_voids_revision_ == _rows_revision()) return slab_voids_;
  slab_voids_.clear();
  slab_voids_.reserve(_voids.size());
  for (const Json& row : _voids) {
    SlabVoid hole;
    hole.shape = void_shape(row);
    hole.center = qpoint(boundary::_void_center(row));
    // A circle fills only the radius and leaves the polygon empty; the other shapes do the
    // reverse. Readers have to look at `shape` before using either.
    if (hole.shape == "circle") {
      hole.radius = std::max(boundary::kSlabMinimumVoidHalfSize, geometry::rows::read_void_row(row).radius_m);
    } else {
      for (const PointXY& point : boundary::_calc_slab_void_polygon_like(row)) hole.polygon.push_back(qpoint(point));
    }
    slab_voids_.push_back(std::move(hole));
  }
  slab_voids_revision_ = _rows_revision();
  return slab_voids_;
}

// ---- view ---------------------------------------------------------------------------

std::vector<QPointF> SlabSketchCanvas::_world_points() const {
  // Reads the rows directly, because this method is const while the cached getters may refill
  // their vectors.
  std::vector<QPointF> points;
  for (const Json& row : _segments)
    for (const PointXY& point : boundary::_segment_polyline_points(row)) points.push_back(qpoint(point));
  for (const Json& row : _voids) {
    const QString shape = void_shape(row);
    if (shape == "circle") {
      const PointXY center = boundary::_void_center(row);
      const double r = std::max(boundary::kSlabMinimumVoidHalfSize, geometry::rows::read_void_row(row).radius_m);
      // Two opposite corners of the enclosing square are enough for the extent: centre (1, 1) with
      // radius 0.5 gives (0.5, 0.5) and (1.5, 1.5).
      points.emplace_back(center.x - r, center.y - r);
      points.emplace_back(center.x + r, center.y + r);
    } else {
      for (const PointXY& point : boundary::_calc_slab_void_polygon_like(row)) points.push_back(qpoint(point));
    }
  }
  for (const Json& row : _draft_void_segments)
    for (const PointXY& point : boundary::_segment_polyline_points(row)) points.push_back(qpoint(point));
  // The origin stands in for an empty sketch, so callers get at least one point to build bounds
  // from.
  if (points.empty()) points.emplace_back(0.0, 0.0);
  return points;
}

// Centres a box beside the middle of the edge. For an edge from (0, 0) to (100, 0) with scale 1
// and side 1, the centre is (50, 22), so a box of 40 by 16 starts at (30, 14).
QRectF SlabSketchCanvas::_line_dimension_rect(const QPointF& start, const QPointF& end, double width,
                                              double height) const {
  const QPointF p = unit_normal(start, end);
  const QPointF center = (start + end) / 2.0 + p * (22.0 * _annotation_scale() * _annotation_side(start, end));
  return {center.x() - width / 2.0, center.y() - height / 2.0, width, height};
}

// The screen positions hold only for the bounds and rectangle given, so the list is rebuilt in
// each paint that has edges to show. The index stored with each helper is that of its row, which
// lets a drag leave out the helper of the thing it moves.
void SlabSketchCanvas::_build_snap_helpers(const QRectF& bounds, const QRectF& rect) {
  static const QString kSegmentMid("segment_mid");
  static const QString kArcControl("arc_control");
  static const QString kVoidCenter("void_center");
  _snap_helper_hits.clear();
  auto add = [&](const QString& kind, int index, const QPointF& world) {
    _snap_helper_hits.push_back({kind, index, world.x(), world.y(), _screen_point(world, bounds, rect)});
  };
  const std::vector<SlabEdge>& edges = slab_edges();
  for (int i = 0; i < static_cast<int>(edges.size()); ++i) {
    const SlabEdge& edge = edges[static_cast<size_t>(i)];
    add(kSegmentMid, i, edge.chord_middle);
    if (edge.arc) add(kArcControl, i, edge.control);
  }
  const std::vector<SlabVoid>& holes = slab_voids();
  for (int i = 0; i < static_cast<int>(holes.size()); ++i) add(kVoidCenter, i, holes[static_cast<size_t>(i)].center);
}

std::optional<SlabSketchCanvas::SnapHelper> SlabSketchCanvas::_nearest_snap_helper(
    const QPointF& point, double threshold_px, const std::vector<SnapIdentity>& exclude) const {
  std::optional<SnapHelper> best;
  // Squared to match the distances below: a threshold of 14 px becomes 196.
  double best_distance = threshold_px * threshold_px;
  for (const SnapHelper& helper : _snap_helper_hits) {
    if (std::find(exclude.begin(), exclude.end(), SnapIdentity{helper.kind, helper.index}) != exclude.end()) continue;
    const double distance = squared_distance(point, helper.screen);
    // A helper exactly at the threshold still counts, and between equally near ones the later
    // wins. Void centres are added last, so one lying on an edge middle is preferred.
    if (distance <= best_distance) {
      best_distance = distance;
      best = helper;
    }
  }
  return best;
}

// ---- painting -----------------------------------------------------------------------

void SlabSketchCanvas::paint_edges(QPainter& painter) {
  // Hands the same index i to the cached edge, its screen polyline, its chord in
  // `_screen_segments` and its dimension hit, so no edge may be skipped in the loop below.
  const std::vector<SlabEdge>& edges = slab_edges();
  std::vector<QPolygonF> polylines;
  polylines.reserve(edges.size());
  QPolygonF fill;
  bool joined = true;
  for (const SlabEdge& edge : edges) {
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(edge.polyline.size()));
    for (const QPointF& point : edge.polyline) line << _screen_point(point, _last_bounds, _last_rect);
    // One gap between an edge's end and the next edge's start is enough to mark the outline as not
    // joined; the area painter is told so.
    if (!fill.isEmpty() && !line.isEmpty() && fill.back() != line.front()) joined = false;
    // Where edges meet, the first point repeats the last one already in the fill, so it is left
    // out. A square of four straight edges gives 2 + 1 + 1 + 1 = 5 points, the last equal to the
    // first.
    for (qsizetype k = fill.isEmpty() ? 0 : 1; k < line.size(); ++k) fill << line[k];
    // Only the two ends are kept, so for an arc the dimension and number labels are placed by its
    // chord and not by its curve.
    _screen_segments.push_back({line.front(), line.back()});
    polylines.push_back(std::move(line));
  }
  if (fill.size() >= 3) _paint_boundary_area(painter, fill, joined);
  const int count = static_cast<int>(polylines.size());
  const int selected = _selected_segment_index;
  QPen pen(kEdge, 3.6);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  // On screen short edges are blitted from prepared images of their shapes.
  std::vector<QPointF> figure;
  // Holds the pen by reference, so the colour and width set for the selected edge further down
  // apply to its stroke.
  auto stroke = [&](const QPolygonF& line) {
    figure.assign(line.begin(), line.end());
    if (_draw_edge_figure(painter, pen, figure)) return;
    _put_polyline(painter, line, pen);
  };
  for (int i = 0; i < count; ++i)
    if (i != selected) stroke(polylines[static_cast<size_t>(i)]);
  // The selected edge is drawn after the others so that its wider line lies on top where they
  // meet.
  if (selected >= 0 && selected < count) {
    pen.setColor(kSelectedEdge);
    pen.setWidthF(4.4);
    stroke(polylines[static_cast<size_t>(selected)]);
  }
  const double a = _annotation_scale();
  const double font_size = _scaled_font_size(8.5, 7.5, 12.4);
  _begin_dimension_batch();
  for (int i = 0; i < count; ++i) {
    const ScreenSegment& chord = _screen_segments[static_cast<size_t>(i)];
    _draw_segment_dimension(painter, chord.start, chord.end, edges[static_cast<size_t>(i)].length_text);
    // The index is sent out with `segment_dimension_requested` when a press falls inside this box.
    _dimension_hits.push_back({i, _line_dimension_rect(chord.start, chord.end)});
  }
  _flush_dimension_batch(painter);
  for (int i = 0; i < count; ++i) {
    const ScreenSegment& chord = _screen_segments[static_cast<size_t>(i)];
    const QPointF p = unit_normal(chord.start, chord.end);
    // The minus sign puts the number across the edge from the dimension box: with that box centred
    // at (50, 22), the number sits at (50, -22).
    const QPointF center = (chord.start + chord.end) / 2.0 + p * (-22.0 * a * _annotation_side(chord.start, chord.end));
    _draw_box_text(painter, QRectF(center.x() - 22.0, center.y() - 10.0, 44.0, 20.0), _numbered_label("E-", i + 1),
                   font_size, kLabelText);
  }

  // Handles belong to the selected edge alone. The check also covers an index of -1 and one left
  // over from a longer list.
  if (selected < 0 || selected >= count) return;
  const ScreenSegment& chord = _screen_segments[static_cast<size_t>(selected)];
  const double ring = _scaled_radius(7.0, 4.2, 7.5);
  const double dot = _scaled_radius(3.4, 2.0, 3.6);
  const double hit = _scaled_radius(12.0, 8.0, 12.0);
  for (const char* endpoint : {"start", "end"}) {
    const QPointF center = QString(endpoint) == "start" ? chord.start : chord.end;
    _put_handle(painter, center, ring, dot, QPen(kEdge, 1.8), QColor("#ffffff"), kSelectedEdge);
    // The hit radius is worked out from larger figures than the drawn ring, so a press slightly
    // beside the ring still takes the handle.
    _segment_handle_hits.push_back({selected, endpoint, center, hit});
  }
  if (!edges[static_cast<size_t>(selected)].arc) return;
  const QPointF control = _screen_point(edges[static_cast<size_t>(selected)].control, _last_bounds, _last_rect);
  // The orange of `kSelectedEdge` made partly transparent; a change of one calls for the other.
  QPen guide(QColor(217, 123, 0, 140), 1.4);
  guide.setStyle(Qt::DashLine);
  const QPointF start = chord.start;
  const QPointF end = chord.end;
  // The box leaves 2 px of room for a 1.4 px line. The signature lists what can differ between
  // frames, here the three points, since the pen is constant; a new varying property would have to
  // join it. The drawing function captures by value, so it does not depend on these locals staying
  // alive.
  _put_look(painter, QPolygonF({start, control, end}).boundingRect().adjusted(-2.0, -2.0, 2.0, 2.0),
            SketchFrame::signature({start.x(), start.y(), control.x(), control.y(), end.x(), end.y()}),
            [=](QPainter& on) {
              on.setPen(guide);
              on.setBrush(Qt::NoBrush);
              on.drawLine(start, control);
              on.drawLine(control, end);
            });
  const double outer = _scaled_radius(6.8, 4.0, 7.2);
  const double inner = _scaled_radius(3.0, 1.8, 3.4);
  _put_handle(painter, control, outer, inner, QPen(kEdge, 1.6), QColor("#ffffff"), kSelectedEdge);
  _arc_handle_hits.push_back({selected, control, hit});
}

void SlabSketchCanvas::paint_slab_voids(QPainter& painter) {
  const double font_size = _scaled_font_size(8.5, 7.5, 12.4);
  const std::vector<SlabVoid>& holes = slab_voids();
  for (int i = 0; i < static_cast<int>(holes.size()); ++i) {
    const SlabVoid& hole = holes[static_cast<size_t>(i)];
    const QString& shape = hole.shape;
    const bool selected = i == _selected_void_index;
    const QPen outline(kVoid, 2.3);
    // The same red as `kVoid`, with a denser fill for the selected void.
    const QColor fill(217, 51, 51, selected ? 80 : 46);
    const QPointF world_center = hole.center;
    QRectF hit;
    QPointF label;
    if (shape == "circle") {
      const double r = hole.radius;
      const QPointF center = _screen_point(world_center, _last_bounds, _last_rect);
      const QPointF right = _screen_point({world_center.x() + r, world_center.y()}, _last_bounds, _last_rect);
      // The radius in pixels is the distance between the mapped centre and the mapped point to its
      // right. At 40 px per metre a radius of 0.1 m would be 4 px, so it is raised to 6 and
      // remains visible and easy to hit.
      const double radius = std::max(6.0, std::fabs(right.x() - center.x()));
      const double reach = radius + outline.widthF();
      _put_look(painter, QRectF(center.x() - reach, center.y() - reach, 2.0 * reach, 2.0 * reach),
                SketchFrame::signature({center.x(), center.y(), radius, static_cast<double>(fill.rgba())}),
                [=](QPainter& on) {
                  on.setPen(outline);
                  on.setBrush(fill);
                  on.drawEllipse(center, radius, radius);
                });
      hit = QRectF(center.x() - radius, center.y() - radius, 2.0 * radius, 2.0 * radius);
      label = center;
    } else {
      QPolygonF polygon;
      for (const QPointF& point : hole.polygon) polygon << _screen_point(point, _last_bounds, _last_rect);
      _put_polygon(painter, polygon, outline, fill);
      hit = polygon.boundingRect();
      for (const QPointF& point : polygon) label += point;
      // The label goes to the mean of the corner points: (0, 0), (10, 0), (10, 6) and (0, 6) give
      // (5, 3). An empty polygon skips the division.
      if (!polygon.isEmpty()) label /= static_cast<double>(polygon.size());
      if (shape != "poly" && selected) {
        const double outer = _scaled_radius(6.2, 4.0, 6.8);
        const double inner = _scaled_radius(2.8, 1.8, 3.2);
        const double reach = _scaled_radius(12.0, 8.0, 12.0);
        // The cached void holds no width or length, so the corners are worked out from the row
        // itself, found by the same index.
        const Json& row = _voids[static_cast<size_t>(i)];
        for (const char* corner : kCorners) {
          const QPointF at = _screen_point(rect_corner(row, corner), _last_bounds, _last_rect);
          _put_handle(painter, at, outer, inner, QPen(QColor("#b3261e"), 1.5), QColor("#ffffff"), kSelectedEdge);
          _void_handle_hits.push_back({i, corner, at, reach});
        }
      }
    }
    _draw_box_text(painter, QRectF(label.x() - 28.0, label.y() - 10.0, 56.0, 20.0), _numbered_label("V-", i + 1),
                   font_size, kVoidText);
    // The box is 6 px larger on each side than the shape, so a press just outside the outline
    // still counts.
    _void_hits.push_back({i, hit.adjusted(-6.0, -6.0, 6.0, 6.0), world_center.x(), world_center.y()});
  }
}

void SlabSketchCanvas::paint_draft(QPainter& painter) {
  QPolygonF draft;
  for (const Json& row : _draft_void_segments) {
    const auto points = boundary::_segment_polyline_points(row);
    // Drops the first point of each later edge, as the edge before it already brought that corner.
    for (size_t k = draft.isEmpty() ? 0 : 1; k < points.size(); ++k)
      draft << _screen_point(qpoint(points[k]), _last_bounds, _last_rect);
  }
  if (draft.size() < 2) return;
  QPen pen(kVoid, 2.2);
  pen.setStyle(Qt::DashLine);
  _put_polyline(painter, draft, pen);
  const QPointF first = draft.front();
  // The label box ends 6 px above the first point: for a point at (100, 100) it runs from 76 to 94
  // in y.
  _draw_box_text(painter, QRectF(first.x() - 48.0, first.y() - 15.0 - 9.0, 96.0, 18.0), "Void Poly",
                 _scaled_font_size(8.5, 8.5, 12.4), QColor("#9d1f1f"));
}

void SlabSketchCanvas::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter screen(this);
  screen.setRenderHint(QPainter::Antialiasing, true);
  // What is painted goes to the painter returned here, which need not be the one on the widget.
  // Both ways out of this method therefore end with `_finish_frame`.
  QPainter& painter = _begin_frame(screen);
  _begin_sprites(painter);
  // An export uses the widget's whole area less a 6 px margin on each side, so a width of 800
  // gives 788; a very small widget still gets 40.
  const QRectF area = _pdf_export_mode ? QRectF(6.0, 6.0, std::max(40.0, width() - 12.0), std::max(40.0, height() - 12.0))
                                       : _drawing_rect();
  _paint_background(painter, area, !_pdf_export_mode);
  // Emptied ahead of the early return below, so a sketch that has lost its edges leaves no old
  // handles to press.
  _screen_segments.clear();
  _screen_nodes.clear();
  _node_hits.clear();
  _void_hits.clear();
  _segment_handle_hits.clear();
  _void_handle_hits.clear();
  _arc_handle_hits.clear();
  _dimension_hits.clear();
  if (_segments.empty()) {
    _paint_empty_message(painter, area);
    _finish_frame(screen);
    return;
  }
  QRectF bounds = _fitted_bounds();
  if (_pdf_export_mode) {
    // _fit_bounds pads by 0.8 m; print pads by 2.5 % of the content, at least 0.12 m.
    bounds.adjust(0.8, 0.8, -0.8, -0.8);
    // Content 10 m wide gets 0.25 m on each side and ends 10.5 m wide; content 2 m wide would get
    // 0.05 m and is raised to 0.12 m.
    const double grow_x = std::max(0.12, 0.025 * bounds.width());
    const double grow_y = std::max(0.12, 0.025 * bounds.height());
    bounds.adjust(-grow_x, -grow_y, grow_x, grow_y);
  }
  // Has to be set before the painting below, as the paint methods map through these two members
  // and the pointer code uses them until the next frame.
  _last_bounds = bounds;
  _last_rect = area;
  _build_snap_helpers(_last_bounds, _last_rect);
  // The edges come first because they bring the filled area, which would otherwise cover the
  // nodes, voids and draft.
  paint_edges(painter);
  _paint_nodes(painter, false);
  paint_slab_voids(painter);
  paint_draft(painter);
  // Set by the last pointer move that snapped, and drawn over everything else.
  if (_active_snap_screen) _put_ring(painter, *_active_snap_screen, _scaled_radius(9.0, 6.0, 10.0), QPen(QColor("#d35400"), 1.9));
  _finish_frame(screen);
}

// ---- pointer ------------------------------------------------------------------------

void SlabSketchCanvas::mousePressEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  if (event->button() != Qt::LeftButton) {
    FloorFinishSketchCanvas::mousePressEvent(event);
    return;
  }
  // The order of the tests decides between overlapping targets: dimension boxes, void corners, arc
  // controls, then the nodes of the selected edge. Each list is walked backwards, so what was
  // painted last is taken first.
  for (auto it = _dimension_hits.rbegin(); it != _dimension_hits.rend(); ++it) {
    if (it->rect.contains(point)) {
      emit segment_dimension_requested(it->index);
      return;
    }
  }
  for (auto it = _void_handle_hits.rbegin(); it != _void_handle_hits.rend(); ++it) {
    if (squared_distance(point, it->center) > it->radius * it->radius) continue;
    _selected_void_index = it->index;
    _drag_void_handle_index = it->index;
    _drag_void_handle_corner = it->corner;
    // The drag state is complete before the signals go out, as directly connected slots run at
    // once and may read it.
    _drag_void_handle_snapshot = boundary::_copy_rows(_voids);
    emit drag_started();
    emit void_selected(it->index);
    setCursor(Qt::SizeAllCursor);
    return;
  }
  for (auto it = _arc_handle_hits.rbegin(); it != _arc_handle_hits.rend(); ++it) {
    if (squared_distance(point, it->center) > it->radius * it->radius) continue;
    // Arc handles are painted for the selected edge only, so the selection needs no change here.
    _drag_arc_index = it->index;
    _drag_arc_snapshot = boundary::_copy_rows(_segments);
    emit drag_started();
    setCursor(Qt::SizeAllCursor);
    return;
  }
  const int selected = _selected_segment_index;
  if (selected >= 0 && selected < static_cast<int>(_segments.size())) {
    const auto start = boundary::_segment_endpoint(_segments, selected, "start");
    const auto end = boundary::_segment_endpoint(_segments, selected, "end");
    // Both ends are turned into node keys to compare them with the painted nodes, which are hit by
    // key and not by row. Only nodes of the selected edge start this drag; presses on other nodes
    // go on to the base class.
    const QString start_key = to_qstring(boundary::_node_key(start.x, start.y));
    const QString end_key = to_qstring(boundary::_node_key(end.x, end.y));
    for (auto it = _node_hits.rbegin(); it != _node_hits.rend(); ++it) {
      if (squared_distance(point, it->center) > it->radius * it->radius) continue;
      if (it->key != start_key && it->key != end_key) continue;
      // A copy, because the slots called below may rebuild `_node_hits` and leave the iterator
      // dangling.
      const QString key = it->key;
      _selected_node_key = key;
      _drag_segment_index = selected;
      _drag_segment_endpoint = key == start_key ? "start" : "end";
      _drag_segments_snapshot = boundary::_copy_rows(_segments);
      // Clears what an earlier end point drag left behind, so this one starts without a snap
      // target or dropped rows.
      _drag_dropped_indices.clear();
      _snap_target_key.reset();
      _drag_current_key.reset();
      emit drag_started();
      emit node_selected(key);
      emit segment_selected(selected);
      setCursor(Qt::SizeAllCursor);
      return;
    }
  }
  FloorFinishSketchCanvas::mousePressEvent(event);
}

bool SlabSketchCanvas::move_arc_control(const QPointF& point) {
  // Returns true although nothing moved, so the event counts as handled and is not offered to the
  // other kinds of drag.
  if (_drag_arc_index < 0 || _drag_arc_index >= static_cast<int>(_drag_arc_snapshot.size())) return true;
  QPointF control;
  // The arc's own control is left out; being close to the pointer, it would hold the drag at its
  // old place.
  if (const auto target = _nearest_snap_helper(point, kSnapDistance, {{"arc_control", _drag_arc_index}})) {
    control = {target->world_x, target->world_y};
    _active_snap_screen = target->screen;
  } else {
    control = _world_point(point, _last_bounds, _last_rect);
    _active_snap_screen.reset();
  }
  // Each move starts again from the rows at the press, so the results of normalizing do not build
  // up over the drag.
  Json rows = boundary::_copy_rows(_drag_arc_snapshot);
  Json& row = rows[static_cast<size_t>(_drag_arc_index)];
  row[ek::shape.key] = "arc";
  row[ek::control_x.key] = control.x();
  row[ek::control_y.key] = control.y();
  _segments = boundary::_normalize_slab_segments(rows);
  _rows_changed();
  // The index is checked against the normalized rows, and the selection is dropped when it no
  // longer fits them.
  _selected_segment_index = _drag_arc_index < static_cast<int>(_segments.size()) ? _drag_arc_index : -1;
  update();
  return true;
}

bool SlabSketchCanvas::move_void_corner(const QPointF& point) {
  const int index = _drag_void_handle_index;
  if (index < 0 || index >= static_cast<int>(_drag_void_handle_snapshot.size())) return true;
  // Taken from the press, not from the last move, so the fixed corner cannot drift when the size
  // was held at its minimum in between.
  const Json& original = _drag_void_handle_snapshot[static_cast<size_t>(index)];
  const QString shape = void_shape(original);
  if (shape == "circle" || shape == "poly") return true;
  QPointF dragged;
  if (const auto target = _nearest_snap_helper(point, kSnapDistance)) {
    dragged = {target->world_x, target->world_y};
    _active_snap_screen = target->screen;
  } else {
    dragged = _world_point(point, _last_bounds, _last_rect);
    _active_snap_screen.reset();
  }
  // With a void centred at (2, 3), 1 m by 0.6 m, dragging the top right corner keeps (1.5, 3.3)
  // fixed. A pointer at (3, 2.5) then gives the centre (2.25, 2.9), a width of 1.5 and a length of
  // 0.8.
  const QPointF fixed = rect_corner(original, opposite_corner(_drag_void_handle_corner));
  Json voids = boundary::_copy_rows(_voids);
  if (index >= static_cast<int>(voids.size())) return true;
  Json& row = voids[static_cast<size_t>(index)];
  row[void_keys::center_x.key] = (dragged.x() + fixed.x()) / 2.0;
  row[void_keys::center_y.key] = (dragged.y() + fixed.y()) / 2.0;
  // The absolute value lets the corner cross to the other side of the fixed one without a negative
  // size.
  row[void_keys::width_m.key] = std::max(0.1, std::fabs(dragged.x() - fixed.x()));
  row[void_keys::length_m.key] = std::max(0.1, std::fabs(dragged.y() - fixed.y()));
  // The change is made on a copy and taken over only if the voids pass the boundary check.
  // Otherwise the last accepted shape stays while the pointer moves on.
  if (boundary::_voids_inside_boundary(_segments, voids)) {
    _voids = std::move(voids);
    _rows_changed();
    _selected_void_index = index;
    update();
  }
  return true;
}

// True means the move is done. False hands it to the base class, which is the usual way for a
// circle or rectangle that has nothing to snap to.
bool SlabSketchCanvas::move_void_body(const QPointF& point) {
  const int index = _drag_void_index;
  if (index < 0 || index >= static_cast<int>(_voids.size())) return false;
  Json& row = _voids[static_cast<size_t>(index)];
  const auto target = _nearest_snap_helper(point, kSnapDistance, {{"void_center", index}});
  if (void_shape(row) == "poly") {
    QPointF center;
    if (target) {
      center = {target->world_x, target->world_y};
      _active_snap_screen = target->screen;
    } else {
      // The drag offset counts only for a free move; a snap puts the centre exactly on its target.
      center = _world_point(point, _last_bounds, _last_rect) - _drag_offset_world;
      _active_snap_screen.reset();
    }
    // Read before the centre fields are overwritten, as the points move by the difference: from
    // (1, 1) to (1.5, 1) each one shifts by (0.5, 0).
    const PointXY old_center = boundary::_void_center(row);
    row[void_keys::points.key] = boundary::_translate_poly_points(boundary::_void_poly_points(row),
                                                                  center.x() - old_center.x, center.y() - old_center.y);
    row[void_keys::center_x.key] = center.x();
    row[void_keys::center_y.key] = center.y();
    _rows_changed();
    update();
    return true;
  }
  if (target) {
    row[void_keys::center_x.key] = target->world_x;
    row[void_keys::center_y.key] = target->world_y;
    _rows_changed();
    _active_snap_screen = target->screen;
    update();
    return true;
  }
  // Removes the ring of an earlier snap before the base class makes the free move.
  _active_snap_screen.reset();
  return false;
}

// Tries an existing node first, then a snap helper, then the free pointer position. Whichever is
// taken, the move is worked out from the snapshot, so passing over a node on the way does not
// leave the edges joined to it.
void SlabSketchCanvas::move_slab_endpoint(const QPointF& point) {
  const std::string endpoint = _drag_segment_endpoint.toStdString();
  boundary::EndpointMove move;
  QString new_key;
  if (const ScreenNode* node = _endpoint_snap_node(point)) {
    // Onto the node's exact point: its four-decimal key can sit a hair beside it, and the
    // slab closes only within 1e-6 m.
    _snap_target_key = node->key;
    _active_snap_screen = node->point;
    move = boundary::_connect_endpoint_to_node_tracked(_drag_segments_snapshot, _drag_segment_index, endpoint,
                                                       node->world.x(), node->world.y());
    new_key = node->key;
  } else {
    _snap_target_key.reset();
    QPointF world;
    if (const auto helper = _nearest_snap_helper(point, kSnapDistance)) {
      world = {helper->world_x, helper->world_y};
      _active_snap_screen = helper->screen;
    } else {
      world = _world_point(point, _last_bounds, _last_rect);
      _active_snap_screen.reset();
    }
    move = boundary::_move_shared_endpoint_tracked(_drag_segments_snapshot, _drag_segment_index, endpoint, world.x(),
                                                   world.y());
    // The point has a new position and with it a new key, which is handed on so that the node can
    // still be identified.
    new_key = to_qstring(boundary::_node_key(world.x(), world.y()));
  }
  _take_endpoint_move(boundary::_normalize_slab_segments(move.rows), std::move(move.dropped_indices), new_key);
}

void SlabSketchCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  // Pointer positions are mapped back through the bounds of the last paint, so without a valid
  // view these drags are left to the base class.
  if (_view_is_valid()) {
    if (_drag_arc_index >= 0 && move_arc_control(point)) return;
    if (_drag_void_handle_index >= 0 && move_void_corner(point)) return;
    // The one drag of these that can decline; the arc and corner moves return true in each case.
    if (_drag_void_index >= 0 && move_void_body(point)) return;
    if (_drag_segment_index >= 0 && _drag_segment_index < static_cast<int>(_drag_segments_snapshot.size())) {
      move_slab_endpoint(point);
      return;
    }
  }
  FloorFinishSketchCanvas::mouseMoveEvent(event);
}

void SlabSketchCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (_drag_arc_index >= 0) {
    // The drag is ended before the signal goes out, so a slot that looks at this state no longer
    // finds it active. The arc and corner moves only repaint, and the changed rows are sent here
    // as a copy.
    _drag_arc_index = -1;
    _drag_arc_snapshot = Json::array();
    unsetCursor();
    emit segments_changed(boundary::_copy_rows(_segments));
  }
  if (_drag_void_handle_index >= 0) {
    _drag_void_handle_index = -1;
    _drag_void_handle_corner.clear();
    _drag_void_handle_snapshot = Json::array();
    unsetCursor();
    emit voids_changed(boundary::_copy_rows(_voids));
  }
  // Done on each release, also for drags the base class finishes, so no snap ring stays behind.
  _active_snap_screen.reset();
  FloorFinishSketchCanvas::mouseReleaseEvent(event);
}

}  // namespace kalvoro::ui
