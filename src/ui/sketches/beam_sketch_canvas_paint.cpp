// What the beam canvas draws on every paint and the hit caches the paint leaves behind.
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "core/common/text.h"
#include "core/geometry/beam_sketch_geometry.h"
#include "core/geometry/beam_sketch_rows.h"
#include "core/geometry/beam_sketch_texts.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/segment_view.h"
#include "core/geometry/sketch_rows.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/sketch_crowding.h"

namespace kalvoro::ui {
namespace {

namespace seg = kalvoro::geometry::segment;
namespace bs = kalvoro::beam_sketch;
namespace sk = kalvoro::geometry::rows::segment_keys;
namespace row_keys = bs::beam_row_keys;
namespace node_keys = bs::support_node_keys;

// Fields are read with 0.0 as the fallback value, so coordinate reads built on this helper need no
// error path of their own.
double row_real(const Json& row, std::string_view key) { return seg::_row_float(row, key, 0.0); }

QPointF row_point(const Json& row, std::string_view x, std::string_view y) {
  return {row_real(row, x), row_real(row, y)};
}

// The length is floored at 0.0001, so a zero vector comes back as (0, 0) instead of dividing by
// zero. An ordinary vector such as (3, 4) has length 5 and gives (0.6, 0.8). Callers turn the
// result a quarter to get the direction across a span, and for coinciding ends that offset simply
// vanishes.
QPointF unit(const QPointF& vector) {
  const double length = std::max(0.0001, std::hypot(vector.x(), vector.y()));
  return vector / length;
}

// The points of a figure moved together so that the first lies on a quarter pixel: spans of
// one shape then share a few prepared images at a new scale instead of preparing one each.
std::vector<QPointF> on_quarter_pixels_with(const std::vector<QPointF>& points) {
  // Without this return, front() below would be read from an empty vector.
  if (points.empty()) return points;
  // One shift is worked out from the first point and added to each of them, so lengths and angles
  // within the figure stay as they were and only its position changes.
  const QPointF moved = on_quarter_pixels(points.front()) - points.front();
  std::vector<QPointF> result;
  result.reserve(points.size());
  for (const QPointF& point : points) result.push_back(point + moved);
  return result;
}

// The cosine and sine of each of `n` equal turns around a circle, and of the full turn.
std::vector<QPointF> circle_turns(int n) {
  std::vector<QPointF> turns;
  turns.reserve(static_cast<size_t>(n) + 1);
  // The loop runs to n inclusive, so n + 1 turns come back and the last one closes the ring. With
  // n = 60 the turns are 6 degrees apart and there are 61 of them.
  for (int k = 0; k <= n; ++k) {
    const double angle = 2.0 * std::numbers::pi * k / n;
    turns.emplace_back(std::cos(angle), std::sin(angle));
  }
  return turns;
}

QPen span_pen(const QColor& colour, double width) {
  QPen pen(colour, width);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

// Gives text along a chord an angle at which it is not upside down. atan2 answers between -180 and
// 180 degrees, and whatever points into the left half is turned by half a circle. A chord running
// straight left has 180 and becomes 360, which is level again; one at -100 becomes 80. Exactly 90
// and -90 are left alone.
double chord_text_angle(const QPointF& start, const QPointF& end) {
  double angle = qRadiansToDegrees(std::atan2(end.y() - start.y(), end.x() - start.x()));
  if (angle < -90.0 || angle > 90.0) angle += 180.0;
  return angle;
}

}  // namespace

BeamSketchCanvas::BeamSketchCanvas(QWidget* parent) : MasonrySketchCanvas(parent, "B", "Tambah Beam pertama.") {
  // These three hint fields are read only by the branch of paintEvent that runs when there are no
  // segments: text colour, opacity of the white plate behind the text (232 of 255), and a factor
  // on the widget's font size.
  _empty_hint_color = "#97a7ba";
  _empty_hint_bg_alpha = 232;
  _empty_hint_font_scale = 0.96;
  setStyleSheet("background:#fcfdff;border:1px solid #e7edf6;border-radius:16px;");
}

void BeamSketchCanvas::set_ortho_enabled(bool enabled) {
  _ortho_enabled = enabled;
  update();
}

void BeamSketchCanvas::set_move_enabled(bool enabled) {
  _move_enabled = enabled;
  // Turning moving off in the middle of a drag also drops the drag's state, so the drag cannot
  // carry on with moving disabled.
  if (!enabled) _segment_move_drag_state.reset();
  update();
}

void BeamSketchCanvas::set_line_anchor(const Json& anchor) {
  // Anything but an object is turned into a null value. There is then one way of saying "no
  // anchor", the comparison below recognises it, and paintEvent needs to test only is_object().
  const Json next = anchor.is_object() ? anchor : Json();
  if (next == _line_anchor) return;
  _line_anchor = next;
  update();
}

void BeamSketchCanvas::set_line_anchor_capture_enabled(bool enabled) {
  if (enabled == _line_anchor_capture_enabled) return;
  _line_anchor_capture_enabled = enabled;
  update();
}

// ---- geometry ----------------------------------------------------------------------------

QString BeamSketchCanvas::_segment_shape(const Json& row) {
  // The text is trimmed and lowered before comparing, so " Arc " reads as "arc". A missing,
  // non-string or unknown value becomes "line", which leaves callers with just three shapes to
  // handle.
  const Json& value = seg::_row_value(row, row_keys::shape.key);
  const QString shape = value.is_string() ? to_qstring(value.get<std::string>()).trimmed().toLower() : QString();
  return shape == "arc" || shape == "circle" ? shape : QStringLiteral("line");
}

QPointF BeamSketchCanvas::_arc_control_world(const Json& row) {
  // A control point of the row's own counts only when both coordinates are there. With one of them
  // missing the other is ignored as well, and the default control worked out from the two ends is
  // used.
  if (row.is_object() && row.contains(row_keys::control_x.key) && row.contains(row_keys::control_y.key))
    return row_point(row, row_keys::control_x.key, row_keys::control_y.key);
  const auto control = bs::_default_arc_control(row_real(row, sk::start_x.key), row_real(row, sk::start_y.key),
                                                row_real(row, sk::end_x.key), row_real(row, sk::end_y.key));
  return {control.x, control.y};
}

// A circle's row stores the two ends of a diameter. Start (0, 0) and end (4, 0) give centre (2, 0)
// and radius 2. The radius is held at 0.05 or more, so a circle whose ends coincide still has a
// size to draw and to grab.
std::pair<QPointF, double> BeamSketchCanvas::_circle_world_geometry(const Json& row) {
  const QPointF start = row_point(row, sk::start_x.key, sk::start_y.key);
  const QPointF end = row_point(row, sk::end_x.key, sk::end_y.key);
  return {(start + end) / 2.0, std::max(0.05, std::hypot(end.x() - start.x(), end.y() - start.y()) / 2.0)};
}

// These points decide the bounds that paintEvent fits into the widget. To the base class's points
// are added an arc's control point, since a quadratic curve stays inside the triangle of its ends
// and control, and the four outermost points of a circle, since its stored diameter covers it in
// one direction only.
std::vector<QPointF> BeamSketchCanvas::_world_points() const {
  std::vector<QPointF> points = MasonrySketchCanvas::_world_points();
  // A lone origin while segments exist is taken as a placeholder and dropped; kept, it would
  // stretch the bounds out to (0, 0) for a sketch that lies far from there.
  if (points.size() == 1 && points[0] == QPointF(0, 0) && !_segments.empty()) points.clear();
  // The spans stand in for the rows only during a paint and only while there is one for each
  // segment. Otherwise the loop further down reads the rows themselves, and both ways must add the
  // same points.
  if (painting_rows() && spans_.size() == _segments.size()) {
    // While painting, from the spans as they were read.
    for (const PreparedSpan& span : spans_) {
      if (span.shape == PreparedSpan::Shape::Arc) points.push_back(span.control);
      if (span.shape == PreparedSpan::Shape::Circle) {
        for (const QPointF& offset :
             {QPointF(span.radius, 0), QPointF(-span.radius, 0), QPointF(0, span.radius), QPointF(0, -span.radius)})
          points.push_back(span.centre + offset);
      }
    }
    if (points.empty()) points.emplace_back(0.0, 0.0);
    return points;
  }
  for (const Json& row : _segments) {
    const QString shape = _segment_shape(row);
    if (shape == "arc") points.push_back(_arc_control_world(row));
    if (shape == "circle") {
      const auto [centre, radius] = _circle_world_geometry(row);
      for (const QPointF& offset : {QPointF(radius, 0), QPointF(-radius, 0), QPointF(0, radius), QPointF(0, -radius)})
        points.push_back(centre + offset);
    }
  }
  // The result is not allowed to be empty, since the bounds are taken as the smallest and largest
  // of these points.
  if (points.empty()) points.emplace_back(0.0, 0.0);
  return points;
}

// Virtual support nodes are appended after the base class's nodes, whose order is kept. A key is
// compared after trimming, and the first holder of a key wins: a virtual "A" is dropped if the
// base already has "A", and of " A" and "A" among the virtual ones only the first met is added.
// Blank keys are passed over.
std::vector<std::pair<QString, QPointF>> BeamSketchCanvas::_world_nodes() const {
  std::vector<std::pair<QString, QPointF>> nodes = MasonrySketchCanvas::_world_nodes();
  if (_virtual_support_nodes.empty()) return nodes;
  std::set<QString> present;
  for (const auto& [key, point] : nodes) present.insert(key);
  for (const auto& [raw_key, node] : _virtual_support_nodes) {
    const QString key = raw_key.trimmed();
    if (key.isEmpty() || present.count(key)) continue;
    present.insert(key);
    nodes.emplace_back(key, QPointF(row_real(node, node_keys::x.key), row_real(node, node_keys::y.key)));
  }
  return nodes;
}

// Reads all that painting needs from a row into plain values, once, so that later paints do not go
// through the row's keys again. The paths, hit entries and kept looks of the returned span are not
// filled here; paintEvent and the layer painting do that.
BeamSketchCanvas::PreparedSpan BeamSketchCanvas::prepared_span(const Json& row) {
  PreparedSpan span;
  span.read = true;
  span.row = row;
  span.start = row_point(row, sk::start_x.key, sk::start_y.key);
  span.end = row_point(row, sk::end_x.key, sk::end_y.key);
  const QString shape = _segment_shape(row);
  if (shape == "arc") {
    span.shape = PreparedSpan::Shape::Arc;
    span.control = _arc_control_world(row);
  } else if (shape == "circle") {
    span.shape = PreparedSpan::Shape::Circle;
    std::tie(span.centre, span.radius) = _circle_world_geometry(row);
    span.radius_text = "R " + to_qstring(bs::_length_text_mm(span.radius));
  }
  // The shown length is the row's own length_m field. It is not measured between the ends, so
  // whoever moves an end has to bring that field up to date too.
  span.length_text = to_qstring(bs::_length_text_mm(seg::_row_value(row, sk::length_m.key)));
  // Only a true JSON boolean sets a flag. A 1 or the text "true" in the row leaves the end counted
  // as attached.
  for (auto [key, flag] :
       {std::pair{sk::start_detached.key, &span.start_detached}, {sk::end_detached.key, &span.end_detached}}) {
    const Json& detached = seg::_row_value(row, key);
    *flag = detached.is_boolean() && detached.get<bool>();
  }
  return span;
}

std::pair<std::vector<QPointF>, std::optional<QPointF>> BeamSketchCanvas::_segment_screen_path(
    const Json& row, const QRectF& bounds, const QRectF& rect, int samples) const {
  return screen_path(prepared_span(row), bounds, rect, samples);
}

// Gives a span's points on screen and, for an arc only, its control point. The path is not empty
// for any shape: two points for a line, samples + 1 for an arc and twice the samples + 1 for a
// circle, each with a lower limit. paint_segment relies on that when it takes front() and back().
std::pair<std::vector<QPointF>, std::optional<QPointF>> BeamSketchCanvas::screen_path(const PreparedSpan& span,
                                                                                      const QRectF& bounds,
                                                                                      const QRectF& rect,
                                                                                      int samples) const {
  const QPointF start = span.start;
  const QPointF end = span.end;
  // As _screen_point maps, with the view's scale taken once for all the samples.
  const double scale = seg::_view_pixels_per_metre(bounds, rect, _view_scale);
  // The samples are mapped without going through _screen_point, so the scale they were mapped with
  // is noted here.
  if (scale != _last_scale) _last_scale = scale;
  const auto on_screen = [&](const QPointF& world) {
    return seg::_world_to_screen(world, bounds, rect, scale, _view_offset);
  };
  std::vector<QPointF> path;
  if (span.shape == PreparedSpan::Shape::Arc) {
    const QPointF control = span.control;
    // At least 10 steps are taken however few are asked for. paintEvent asks for 30, which gives
    // 31 points, and the one at index 15 has parameter 0.5: the middle of the curve, where the
    // arc's length is written. The cast to double below keeps k / n from being an integer
    // division.
    const int n = std::max(10, samples);
    path.reserve(static_cast<size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) {
      const auto point = bs::_quadratic_point(start.x(), start.y(), control.x(), control.y(), end.x(), end.y(),
                                              static_cast<double>(k) / n);
      path.push_back(on_screen({point.x, point.y}));
    }
    return {path, on_screen(control)};
  }
  if (span.shape == PreparedSpan::Shape::Circle) {
    const QPointF centre = span.centre;
    const double radius = span.radius;
    const int n = std::max(24, 2 * samples);
    // The turns around a circle, the same for every circle of one sampling.
    static const std::vector<QPointF> kCommonTurns = circle_turns(2 * 30);
    // The sampling used for painting, 30 doubled to 60, comes from the shared table, and a vector
    // is worked out here only for some other number of steps. It is a named local because the
    // reference on the next line may bind to it and needs it alive through the loop.
    const std::vector<QPointF> turns = n == 2 * 30 ? std::vector<QPointF>() : circle_turns(n);
    const std::vector<QPointF>& around = n == 2 * 30 ? kCommonTurns : turns;
    path.reserve(static_cast<size_t>(n) + 1);
    for (const QPointF& turn : around)
      path.push_back(on_screen(centre + QPointF(radius * turn.x(), radius * turn.y())));
    return {path, std::nullopt};
  }
  return {{on_screen(start), on_screen(end)}, std::nullopt};
}

// Works out what symbol a node gets and how large, from its support properties and a radius in
// pixels. A key without properties goes through the same normalising with an empty object, so it
// takes the defaults. The result depends on the key only through those properties, which is what
// lets node_spec share one result among nodes that have none.
BeamSketchCanvas::NodeVisualSpec BeamSketchCanvas::_node_visual_spec(const QString& key, double r) const {
  const auto found = _node_support_props_map.find(key);
  const Json given = found != _node_support_props_map.end() ? found->second : Json::object();
  const Json props = bs::_normalize_support_props_value(given, &bs::default_support_node_props());
  const std::string type =
      bs::_normalize_support_type_value(props.value(node_keys::support_type.key, Json("column")), "column");
  // With r = 5 a column's side is at least 10 pixels; with r = 3 twice the radius is only 6 and
  // the floor of 8 holds.
  const double minimum = std::max(8.0, 2.0 * r);
  if (type == "column") {
    const auto [width_mm, depth_mm] = bs::_support_dimensions_mm_value(props, &bs::default_support_node_props());
    auto [w, h] = _column_screen_size(Json{{"width_mm", width_mm}, {"depth_mm", depth_mm}}, 300.0, 600.0);
    w = std::max(w, minimum);
    h = std::max(h, minimum);
    // Traced for a column of 300 by 600 whose sides both came out at 10, with a minimum of 10: the
    // longer side becomes 14, the shorter max(10, 14 * 0.5) = 10, and as the depth is the greater
    // the symbol is 10 wide and 14 high. A column that is truly square fails the first test and
    // stays square.
    if (std::abs(width_mm - depth_mm) > 0.000001 && std::abs(w - h) <= 0.01) {
      // Both sides clamped to the same size: keep the column's proportion visible.
      const double longer = std::min(54.0, std::max({w, h, minimum + 4.0}));
      const double shorter = std::max(minimum, longer * std::min(width_mm, depth_mm) / std::max(width_mm, depth_mm));
      w = width_mm > depth_mm ? longer : shorter;
      h = width_mm > depth_mm ? shorter : longer;
    }
    const Json& axis_value = seg::_row_value(props, node_keys::axis.key);
    const bool axis_y =
        axis_value.is_string() && to_qstring(axis_value.get<std::string>()).trimmed().toLower() == "y";
    // The swap comes after the proportions are settled, since those compare width and depth in the
    // column's own terms. The symbol of 10 by 14 above becomes 14 by 10.
    if (axis_y) std::swap(w, h);
    return {"column", w, h, axis_y ? "y" : "x"};
  }
  if (type == "column_round") {
    // The diameter is held at 100 mm or more before scaling and the symbol at 8 pixels or more
    // after it. Only the first of the two returned sizes is used, for both sides, which keeps the
    // symbol a circle.
    const double diameter =
        std::max(100.0, seg::_safe_float(seg::_row_value(props, node_keys::diameter_mm.key), 300.0));
    const double size = std::max(8.0, _column_screen_size(Json{{"width_mm", diameter}}, diameter, diameter).first);
    return {"column_round", size, size, "x"};
  }
  // Any type other than the two kinds of column ends up here and is drawn as a plain circle of
  // twice the radius, with an empty axis.
  const double diameter = std::max(8.0, 2.0 * r);
  return {"beam", diameter, diameter, {}};
}

// The enlargement is added on both sides, so a width of 10 with an enlargement of 3 is drawn 16
// wide around the same centre. A size of zero or less is replaced by 10. paintEvent repeats this
// arithmetic for the node boxes that labels must avoid, so the two have to change together.
void BeamSketchCanvas::draw_node_visual(QPainter& painter, const QPointF& center, const NodeVisualSpec& spec,
                                        double enlargement) {
  const double w = std::max(2.0, (spec.width > 0 ? spec.width : 10.0) + 2.0 * enlargement);
  const double h = std::max(2.0, (spec.height > 0 ? spec.height : 10.0) + 2.0 * enlargement);
  const QRectF box(center.x() - w / 2.0, center.y() - h / 2.0, w, h);
  if (spec.kind == "column")
    painter.drawRect(box);
  else
    painter.drawEllipse(box);
}

// Decides which spans show their length or radius and which their label, leaving the answer in
// dimension_shown and label_shown. On screen it needs the paths, chords, node boxes and last
// bounds of the current paint, so it runs after paintEvent has set them. In print nothing is left
// out.
void BeamSketchCanvas::place_span_texts(bool print) {
  using Shape = PreparedSpan::Shape;
  if (print) {
    for (PreparedSpan& span : spans_) span.dimension_shown = span.label_shown = true;
    return;
  }
  // Every span is offered, on the widget or not, so that what shows does not hang on where
  // the view stands. An arc's length and a circle's radius crowd with the lengths, their
  // labels with the labels.
  const QPointF anchor = _screen_point(QPointF(0.0, 0.0), _last_bounds, _last_rect);
  LabelCrowding dimensions(anchor);
  LabelCrowding labels(anchor);
  // A span's code that a node's symbol would cover is left out; its length, the figure read
  // off the sketch, gives way only to other lengths.
  for (const QRectF& node : node_boxes_) labels.keep(node);
  std::vector<size_t> offered;
  for (size_t i = 0; i < spans_.size(); ++i) {
    PreparedSpan& span = spans_[i];
    span.dimension_shown = span.label_shown = true;
    // A span without a path has no place for its texts. It keeps both marked as shown and takes no
    // part in the crowding.
    if (span.path.empty()) continue;
    QRectF dimension;
    QRectF label;
    if (span.shape == Shape::Line) {
      dimension = line_dimension_rect(span.path.front(), span.path.back());
      label = _segment_label_box(span.chord.start, span.chord.end);
    } else if (span.shape == Shape::Arc) {
      // These boxes repeat by hand where paint_segment writes: an arc's length is 102 by 18 around
      // the middle sample. A circle's radius text is 106 by 18 with its top 23 pixels above the
      // ring, so its centre is 14 above, as there. A change of place or size in one must be made
      // in the other.
      const QPointF middle = span.path[std::min(span.path.size() - 1, span.path.size() / 2)];
      dimension = QRectF(middle.x() - 51.0, middle.y() - 9.0, 102.0, 18.0);
      label = _segment_label_box(span.chord.start, span.chord.end);
    } else {
      const auto [centre, radius] = circle_on_screen(span);
      dimension = QRectF(centre.x() - 53.0, centre.y() - radius - 23.0, 106.0, 18.0);
      label = QRectF(centre.x() - 31.0, centre.y() - 9.0, 62.0, 18.0);
    }
    // The selected span's texts are kept rather than offered: they stay shown, and the others have
    // to give way to them. It gets no entry in `offered`, because no answer will come back for it.
    if (static_cast<int>(i) == _selected_segment_index) {
      dimensions.keep(dimension);
      labels.keep(label);
      continue;
    }
    dimensions.offer(dimension);
    labels.offer(label);
    offered.push_back(i);
  }
  const std::vector<char> shown_dimensions = dimensions.shown();
  const std::vector<char> shown_labels = labels.shown();
  // Answers come in the order of the offers, which differs from the order of the spans once one
  // was skipped. With spans 0 to 3 and span 1 selected, the offers are 0, 2 and 3, so answer 1
  // belongs to span 2.
  for (size_t k = 0; k < offered.size(); ++k) {
    spans_[offered[k]].dimension_shown = shown_dimensions[k];
    spans_[offered[k]].label_shown = shown_labels[k];
  }
}

// The radius on screen is measured by mapping the centre and the circle's rightmost point and
// taking the distance between them. It uses the last bounds and rectangle, which paintEvent must
// have set for the current paint first.
std::pair<QPointF, double> BeamSketchCanvas::circle_on_screen(const PreparedSpan& span) const {
  const QPointF centre = _screen_point(span.centre, _last_bounds, _last_rect);
  const double radius =
      std::abs(_screen_point(span.centre + QPointF(span.radius, 0), _last_bounds, _last_rect).x() - centre.x());
  return {centre, radius};
}

// The box of a line's length text, used both for crowding and for clicks. For a chord from (0, 0)
// to (100, 0) with an annotation scale of 1 the direction across is (0, 1), so the centre is (50,
// 34) on side 1 and (50, -14) on side -1: the 10 pixels for the text are not mirrored with the
// side. The box stays upright even where the text is turned.
QRectF BeamSketchCanvas::line_dimension_rect(const QPointF& start, const QPointF& end, double width,
                                             double height) const {
  const QPointF u = unit(end - start);
  const QPointF p(-u.y(), u.x());
  const double a = _annotation_scale();
  const QPointF centre = (start + end) / 2.0 + p * (24.0 * a * _annotation_side(start, end) + 10.0 * a);
  return {centre.x() - width / 2.0, centre.y() - height / 2.0, width, height};
}

// ---- painting ------------------------------------------------------------------------------

QString BeamSketchCanvas::_segment_label_text(int index) const {
  // The codes gathered at the start of the paint answer only when no resolver is set and the index
  // lies among them. In the other cases the base class decides, as it did before the paint had
  // codes of its own to offer.
  if (_segment_label_resolver || index < 0 || index >= static_cast<int>(_paint_codes.size()))
    return MasonrySketchCanvas::_segment_label_text(index);
  return _paint_codes[static_cast<size_t>(index)];
}

// The box is `width` by 18 pixels around the centre and not turned. place_span_texts reserves room
// for these texts with the same numbers, so a new height here would let texts overlap that were
// judged to fit.
void BeamSketchCanvas::paint_floating_text(QPainter& painter, const QPointF& center, const QString& text, double width,
                                           bool selected) {
  // This canvas draws no markers, so the marker texts' font is free for these.
  draw_text_box(painter, center, 0.0,
                {MarkerText, _scaled_font_size(8.4, 7.4, 12.48), QRectF(-width / 2.0, -9.0, width, 18.0),
                 Qt::AlignCenter, QColor(selected ? "#a65700" : "#22344c"), 228, 8.0},
                text);
}

// The guide hangs on the drawing rectangle and not on the sketch, so it stays put when the view
// moves. With the rectangle's corner at (24, 20) the arrows start at (58, 54) and end at (80, 54)
// and (58, 32); Y points up because screen coordinates grow downwards.
void BeamSketchCanvas::paint_axis_guide(QPainter& painter, const QRectF& rect) {
  const QPointF origin(rect.left() + 34.0, rect.top() + 34.0);
  painter.setPen(QPen(QColor("#8da4c0"), 1.4));
  painter.setBrush(Qt::NoBrush);
  const QPointF x_tip = origin + QPointF(22, 0);
  const QPointF y_tip = origin + QPointF(0, -22);
  painter.drawLine(origin, x_tip);
  painter.drawLine(x_tip, x_tip + QPointF(-5, -3));
  painter.drawLine(x_tip, x_tip + QPointF(-5, 3));
  painter.drawLine(origin, y_tip);
  painter.drawLine(y_tip, y_tip + QPointF(-3, 5));
  painter.drawLine(y_tip, y_tip + QPointF(3, 5));
  QFont font = painter.font();
  font.setBold(true);
  font.setPointSizeF(_scaled_font_size(7.6, 7.0, 10.92));
  painter.setFont(font);
  painter.drawText(QRectF(origin.x() + 24, origin.y() - 8, 14, 14), Qt::AlignCenter, "X");
  painter.drawText(QRectF(origin.x() - 7, origin.y() - 36, 14, 14), Qt::AlignCenter, "Y");
}

void BeamSketchCanvas::paint_handle(QPainter& painter, const QPointF& center, const QColor& pen, double pen_width,
                                    const QColor& outer_fill, const QColor& inner_fill, double outer, double inner) {
  // The two ellipses go straight on the painter instead of being placed as a prepared image, and
  // that has to be noted for whoever is recording images at the time.
  note_unrecorded_drawing();
  painter.setPen(QPen(pen, pen_width));
  painter.setBrush(outer_fill);
  painter.drawEllipse(center, outer, outer);
  painter.setPen(Qt::NoPen);
  painter.setBrush(inner_fill);
  painter.drawEllipse(center, inner, inner);
}

void BeamSketchCanvas::_draw_segment_dimension(QPainter& painter, const QPointF& start, const QPointF& end,
                                               const QString& length_text, const std::optional<QPointF>& mid,
                                               const std::optional<QPointF>& tangent) {
  // Only the plain straight case is drawn here. With a middle point or a tangent given, the base
  // class draws the whole dimension.
  if (mid || tangent) {
    MasonrySketchCanvas::_draw_segment_dimension(painter, start, end, length_text, mid, tangent);
    return;
  }
  const QPointF u = unit(end - start);
  const QPointF p(-u.y(), u.x());
  const double a = _annotation_scale();
  const int side = _annotation_side(start, end);
  const QPointF offset = p * _dimension_line_offset() * side;
  const QPointF a_point = start + offset;
  const QPointF b_point = end + offset;
  const QPen pen(QColor("#8f9fb5"), std::max(1.0, 1.4 * a));
  const QPointF tick = p * 5.0 * a;
  // The ends, the dimension line's ends, and its ticks.
  const std::vector<QPointF> points{start,        end,          a_point,      b_point,
                                    a_point - tick, a_point + tick, b_point - tick, b_point + tick};
  // The indexes follow the order of the list above: 2 to 3 is the dimension line, 0 to 2 and 1 to
  // 3 lead to it from the span's ends, and 4 to 5 and 6 to 7 are the ticks. Reordering the points
  // means changing these too.
  auto draw_lines = [](QPainter& on, const std::vector<QPointF>& at) {
    const QLineF lines[] = {{at[2], at[3]}, {at[0], at[2]}, {at[1], at[3]}, {at[4], at[5]}, {at[6], at[7]}};
    on.drawLines(lines, 5);
  };
  static const QString kDimension = QStringLiteral("dimension");
  // Kind 6 is free because the strokes of paint_segment use 0 to 5. If no prepared image could be
  // drawn, the same lines are painted directly, at their exact points and not moved to quarter
  // pixels.
  if (!draw_span_figure(painter, 6, kDimension, pen, on_quarter_pixels_with(points), draw_lines)) {
    note_unrecorded_drawing();
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    draw_lines(painter, points);
    painter.restore();
  }
  const QPointF centre = (a_point + b_point) / 2.0 + p * _dimension_text_offset();
  // The half width grows with the text between 36 and 58: 8 characters give 10 + 33.6 = 43.6, 5
  // would give 31 and get 36, and 12 would give 60.4 and get 58.
  const double half_width = std::max(36.0, std::min(58.0, 10.0 + 4.2 * length_text.size()));
  draw_text_box(painter, centre, chord_text_angle(start, end),
                {DimensionText, _scaled_font_size(8.5, 7.6, 13.6), _scaled_text_rect(half_width, 9.0),
                 Qt::AlignCenter, QColor("#47596f"), 225, 7.0},
                length_text);
}

// Draws one span and refills its own hit entries, which gather_span_hits later joins into the
// canvas's lists. With `shown` false the stroke and texts are skipped, but the hit entries are
// still made, and a selected span's handles are drawn too. The path must not be empty, and the hit
// radius, text visibility and stroke_shown must be set beforehand.
void BeamSketchCanvas::paint_segment(QPainter& painter, int index, PreparedSpan& span, const QString& label,
                                     bool shown) {
  using Shape = PreparedSpan::Shape;
  // The same span is painted again and again over its life, so the entries of the last time have
  // to go first or they would pile up.
  span.dimension_hits.clear();
  span.mid_hits.clear();
  span.radius_hits.clear();
  span.handle_hits.clear();
  const std::vector<QPointF>& path = span.path;
  const std::optional<QPointF>& control = span.screen_control;
  const bool selected = index == _selected_segment_index;
  const QPointF start = path.front();
  const QPointF end = span.shape == Shape::Circle ? path.front() : path.back();
  const ScreenSegment& chord = span.chord;
  static const QPen kPlainPen = span_pen(QColor("#284c7a"), 4.2);
  static const QPen kSelectedPen = span_pen(QColor("#d97b00"), 5.2);
  static const QString kSegment = QStringLiteral("segment");
  static const QString kArc = QStringLiteral("beam_arc");
  static const QString kCircle = QStringLiteral("beam_circle");
  const QPen& pen = selected ? kSelectedPen : kPlainPen;
  // A span's stroke on screen comes from a prepared image of its shape, on quarter pixels;
  // one that lies off the widget is left out.
  // The kinds of figure are told apart by their shape and pen.
  auto stroke = [&](int shape, const QString& kind, const std::vector<QPointF>& points,
                    const std::function<void(QPainter&, const std::vector<QPointF>&)>& draw) {
    if (!span.stroke_shown) return;
    // The number joins shape and selection: 0 and 1 for a line, 2 and 3 for an arc, 4 and 5 for a
    // circle, the odd one being selected. The memo in draw_span_figure does not look at the pen,
    // so each number must stand for one pen within a view.
    if (draw_span_figure(painter, 2 * shape + (selected ? 1 : 0), kind, pen, on_quarter_pixels_with(points), draw))
      return;
    note_unrecorded_drawing();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    draw(painter, points);
  };
  const double hit_radius = span_hit_radius_;
  if (span.shape == Shape::Line) {
    if (shown) {
      stroke(0, kSegment, {start, end},
             [](QPainter& on, const std::vector<QPointF>& at) { on.drawLine(at[0], at[1]); });
      if (span.dimension_shown) _draw_segment_dimension(painter, start, end, span.length_text);
      if (span.label_shown) _draw_segment_label(painter, chord.start, chord.end, label, selected);
    }
    // A length left out for crowding takes no click either.
    if (span.dimension_shown) span.dimension_hits.push_back({index, "length", line_dimension_rect(start, end)});
  } else if (span.shape == Shape::Arc) {
    if (shown) {
      // The curve is drawn from its ends and control point, not from the sampled path. Three
      // points are enough to draw it smoothly and to tell its prepared image from others.
      stroke(1, kArc, {start, *control, end}, [](QPainter& on, const std::vector<QPointF>& at) {
        QPainterPath curve(at[0]);
        curve.quadTo(at[1], at[2]);
        on.drawPath(curve);
      });
      const size_t n = path.size();
      const QPointF middle = path[std::min(n - 1, n / 2)];
      if (span.dimension_shown) paint_floating_text(painter, middle, span.length_text, 102.0, false);
      if (span.label_shown) _draw_segment_label(painter, chord.start, chord.end, label, selected);
    }
    if (selected) {
      const double outer = _scaled_radius(6.2, 4.0, 6.6);
      // The inner dot is 0.46 of the outer radius but at least 2.2: an outer radius of 6.2 gives
      // about 2.85, one of 4.0 would give 1.84 and gets 2.2.
      paint_handle(painter, *control, "#2f6fd6", 1.8, "#dbe9ff", "#2f6fd6", outer, std::max(2.2, 0.46 * outer));
      span.mid_hits.push_back({index, *control, hit_radius});
    }
  } else {
    const auto [centre, screen_radius] = circle_on_screen(span);
    const QPointF text_centre(centre.x(), centre.y() - screen_radius - 14.0);
    if (shown) {
      const QPointF corner(screen_radius, screen_radius);
      stroke(2, kCircle, {centre - corner, centre + corner},
             [](QPainter& on, const std::vector<QPointF>& at) { on.drawEllipse(QRectF(at[0], at[1])); });
      if (span.dimension_shown) paint_floating_text(painter, text_centre, span.radius_text, 106.0, false);
      if (span.label_shown) paint_floating_text(painter, centre, label, 62.0, selected);
    }
    // A radius left out for crowding takes no click either.
    if (span.dimension_shown)
      span.dimension_hits.push_back(
          {index, "radius", QRectF(text_centre.x() - 53.0, text_centre.y() - 9.0, 106.0, 18.0)});
    // A circle's radius handle appears only if the segment is also listed as movable, whereas an
    // arc's control handle needs no more than the selection.
    if (selected && _movable_segment_indexes.count(index)) {
      const QPointF handle(centre.x() + screen_radius, centre.y());
      const double outer = _scaled_radius(6.2, 4.0, 6.6);
      paint_handle(painter, handle, "#2f6fd6", 1.8, "#dbe9ff", "#2f6fd6", outer, std::max(2.2, 0.46 * outer));
      span.radius_hits.push_back({index, handle, hit_radius});
    }
  }
  // Past this point come the handles of the two ends, which a circle does not have: its size is
  // changed by the radius handle above.
  if (!selected || span.shape == Shape::Circle) return;
  const std::optional<std::pair<int, QString>> armed = armed_endpoint();
  for (const QString& endpoint : {QStringLiteral("start"), QStringLiteral("end")}) {
    const QPointF centre = endpoint == "start" ? chord.start : chord.end;
    // An armed end is told from the other by both segment index and end name. Being armed takes
    // precedence over being detached when the colours are chosen, so an end that is both looks
    // armed.
    const bool is_armed = armed && armed->first == index && armed->second == endpoint;
    const bool is_detached = endpoint == "start" ? span.start_detached : span.end_detached;
    const double outer = _scaled_radius(7.2, 4.2, 7.4);
    const double inner = _scaled_radius(3.6, 2.0, 3.6);
    if (is_armed)
      paint_handle(painter, centre, "#d63b3b", 2.4, "#ffe2e2", "#d63b3b", outer, inner);
    else if (is_detached)
      paint_handle(painter, centre, "#284c7a", 2.0, "#ffe0c2", "#d35400", outer, inner);
    else
      paint_handle(painter, centre, "#284c7a", 2.0, "#ffffff", "#d97b00", outer, inner);
    span.handle_hits.push_back({index, endpoint, centre, hit_radius});
  }
}

size_t BeamSketchCanvas::FigureShapeHash::operator()(const FigureShape& shape) const {
  return qHashBits(shape.at.data(), sizeof(qint64) * static_cast<size_t>(shape.count), static_cast<size_t>(shape.kind));
}

// Puts a small memo in front of the figure cache. The key is the kind with the points relative to
// a whole pixel, so spans of the same shape at different places share an entry. A hit places the
// remembered image directly; a miss goes through the cache and remembers what it placed. It
// returns whether the figure was drawn, and on false the caller paints it itself.
bool BeamSketchCanvas::draw_span_figure(QPainter& painter, int kind, const QString& name, const QPen& pen,
                                        const std::vector<QPointF>& points,
                                        const std::function<void(QPainter&, const std::vector<QPointF>&)>& draw) {
  constexpr double kStepsPerPx = 16.0;  // as the figure cache keys a figure's points
  FigureShape shape{kind, static_cast<int>(points.size())};
  // The memo is passed by when a paint lane is set, when there are no points or more than the
  // fixed array holds at two numbers each, and when the painter does not produce raster pixels.
  // The figure cache then handles the request alone.
  if (paint_lane_ || points.empty() || points.size() * 2 > shape.at.size() || !paints_raster_pixels(painter))
    return figure_images_.draw_figure(painter, name, pen, points, draw);
  // The first point rounded down to whole pixels is the anchor. For points (100.25, 40.5) and
  // (130.25, 40.5) it is (100, 40), and the key holds 4, 8, 484 and 8 in sixteenths of a pixel.
  // The same line moved by whole pixels has the same key.
  const QPointF anchor(std::floor(points.front().x()), std::floor(points.front().y()));
  for (size_t k = 0; k < points.size(); ++k) {
    const QPointF local = (points[k] - anchor) * kStepsPerPx;
    // llround has no usable result for infinity or NaN, so such points must not reach the rounding
    // below.
    if (!std::isfinite(local.x()) || !std::isfinite(local.y()))
      return figure_images_.draw_figure(painter, name, pen, points, draw);
    shape.at[2 * k] = std::llround(local.x());
    shape.at[2 * k + 1] = std::llround(local.y());
  }
  std::vector<SketchBlit>* const recording = figure_images_.recording();
  if (const auto found = figure_memo_.find(shape); found != figure_memo_.end()) {
    // The memo keeps the image's place relative to the anchor, so adding this figure's anchor puts
    // it in the right spot. A recording in progress has to receive the blit too, or replaying it
    // later would lack this stroke.
    const SketchBlit blit{anchor + found->second.at, found->second.image};
    painter.drawImage(blit.at, blit.image);
    if (recording) recording->push_back(blit);
    return true;
  }
  // Drawn through the cache, its blit taken aside on the way.
  std::vector<SketchBlit> made;
  // The recorder is pointed at a local list for the one call and then set back to what it was,
  // which may be null. The blits taken aside are handed on to the original recording, so its owner
  // sees the same as without the memo.
  figure_images_.record_into(&made);
  const bool drawn = figure_images_.draw_figure(painter, name, pen, points, draw);
  figure_images_.record_into(recording);
  if (recording) recording->insert(recording->end(), made.begin(), made.end());
  // Only a figure that was drawn with exactly one image can be remembered, as an entry has room
  // for one image and one offset.
  if (drawn && made.size() == 1) figure_memo_.emplace(shape, SketchBlit{made.front().at - anchor, made.front().image});
  return drawn;
}

// Both radii are worked out at the first call of a paint, and paintEvent drops them again at the
// start of the next. Nodes with properties of their own are measured one by one; the others share
// a result per radius, at most two in a paint. Comparing the radii with == is sound because they
// are copies of the same two stored numbers.
BeamSketchCanvas::NodeVisualSpec BeamSketchCanvas::node_spec(const QString& key, bool selected) {
  if (!paint_node_radii_) paint_node_radii_.emplace(_scaled_radius(5.0, 3.0, 6.5), _scaled_radius(6.5, 3.0, 6.5));
  const double r = selected ? paint_node_radii_->second : paint_node_radii_->first;
  if (_node_support_props_map.count(key)) return _node_visual_spec(key, r);
  auto known = std::find_if(_paint_default_node_specs.begin(), _paint_default_node_specs.end(),
                            [&](const auto& entry) { return entry.first == r; });
  if (known == _paint_default_node_specs.end())
    known = _paint_default_node_specs.insert(_paint_default_node_specs.end(), {r, _node_visual_spec(key, r)});
  return known->second;
}

bool BeamSketchCanvas::node_in_view(const QPointF& point) const {
  // Past the widget by the farthest a node's look reaches from it: the largest column symbol
  // with its selection ring and axis marks.
  constexpr double kNodeReachPx = 64.0;
  return QRectF(rect()).adjusted(-kNodeReachPx, -kNodeReachPx, kNodeReachPx, kNodeReachPx).contains(point);
}

void BeamSketchCanvas::paint_node(QPainter& painter, const QString& key, const QPointF& point) {
  // The node's place and, further down, its hit circle are noted before the test that leaves out
  // nodes off the widget, so they are listed even if nothing is drawn. paint_prepared_node reads
  // the last hit entry after this call and depends on one having been added.
  _screen_nodes.push_back({key, point});
  const bool selected = _selected_node_key && *_selected_node_key == key;
  const auto status_found = _node_status_map.find(key);
  const QString status = status_found != _node_status_map.end() ? status_found->second.trimmed().toLower() : QString();
  const NodeVisualSpec spec = node_spec(key, selected);
  QColor outline("#5b7393");
  QColor fill("#ffffff");
  if (status == "applied") {
    outline = QColor("#2f8f4f");
    fill = QColor("#dff6e6");
  } else if (status == "missing") {
    outline = QColor(_missing_node_blink_on ? "#dc4c4c" : "#f3a7a7");
    fill = QColor(_missing_node_blink_on ? "#ffd6d6" : "#fff8f8");
  }
  // The hit circle reaches 3 pixels past half the longer side, unless the scaled radius is larger:
  // a symbol 30 pixels across gives 15 + 3 = 18.
  const double radius = std::max(_scaled_radius(10.0, 6.0, 10.0), std::max(spec.width, spec.height) / 2.0 + 3.0);
  _node_hits.push_back({key, point, radius});
  if (paints_raster_pixels(painter) && !node_in_view(point)) return;
  const double ring = selected ? _scaled_radius(3.2, 2.2, 3.8) : 0.0;
  // The key names all that the drawing below varies with: kind, size, ring and the two colours,
  // through which status and blinking come in. Anything new that changes the picture has to be
  // added, or nodes would share an image that is wrong for some. The axis needs no place here,
  // since it shows only as swapped sides.
  const QString look = SpriteKey(spec.kind)
                           .add(spec.width, 0.001)
                           .add(spec.height, 0.001)
                           .add(ring, 0.001)
                           .add(outline.rgba())
                           .add(fill.rgba())
                           .text();
  // Room for the outline's pen and its antialiasing around the symbol.
  const double half = std::max(spec.width, spec.height) / 2.0 + ring + 2.5;
  // The symbol is drawn around (0, 0) because its image is shared and then placed at each node's
  // point. The selection ring goes first, so that the filled symbol lies on top of it.
  draw_look(painter, point, look, QRectF(-half, -half, 2.0 * half, 2.0 * half), [&](QPainter& on) {
    if (selected) {
      on.setPen(QPen(QColor("#d97b00"), 2.0));
      on.setBrush(Qt::NoBrush);
      draw_node_visual(on, QPointF(0.0, 0.0), spec, ring);
    }
    on.setPen(QPen(outline, 1.5));
    on.setBrush(fill);
    draw_node_visual(on, QPointF(0.0, 0.0), spec);
  });
  // The axis marks are drawn on the painter itself and lie outside the area of the prepared
  // symbol. This is why paint_prepared_node does not try to keep a selected node.
  if (selected && spec.kind == "column") {
    note_unrecorded_drawing();
    painter.setPen(QPen(QColor("#6f88a8"), 1.0));
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSizeF(_scaled_font_size(7.0, 6.6, 10.4));
    painter.setFont(font);
    const double line_y = point.y() + spec.height / 2.0 + 5.0;
    painter.drawLine(QPointF(point.x() - spec.width / 2.0, line_y), QPointF(point.x() + spec.width / 2.0, line_y));
    painter.drawText(QRectF(point.x() - 8.0, line_y + 1.0, 16.0, 10.0), Qt::AlignCenter, "X");
    const double line_x = point.x() + spec.width / 2.0 + 5.0;
    painter.drawLine(QPointF(line_x, point.y() - spec.height / 2.0), QPointF(line_x, point.y() + spec.height / 2.0));
    painter.drawText(QRectF(line_x + 1.0, point.y() - 6.0, 12.0, 12.0), Qt::AlignCenter, "Y");
  }
}

void BeamSketchCanvas::paint_stretch_overlays(QPainter& painter) {
  // The index has to be valid for the rows and for the screen segments as well, because both are
  // read below and the drag state is kept apart from either.
  if (!_endpoint_drag_state || !valid_index(_endpoint_drag_state->index) ||
      _endpoint_drag_state->index >= static_cast<int>(_screen_segments.size()))
    return;
  const int index = _endpoint_drag_state->index;
  const Json& row = _segments[static_cast<size_t>(index)];
  const ScreenSegment& chord = _screen_segments[static_cast<size_t>(index)];
  const bool moving_start = _endpoint_drag_state->endpoint == "start";
  const QPointF moving = moving_start ? chord.start : chord.end;
  const QPointF fixed = moving_start ? chord.end : chord.start;
  const double a = _annotation_scale();

  // Dimension along the chord.
  const QString length_text = to_qstring(bs::_length_text_mm(seg::_row_value(row, sk::length_m.key)));
  // Laid out like the ordinary dimension but 30 scaled pixels out. The text lies a further 11
  // along the same direction across, whichever side the line is on.
  const QPointF u = unit(chord.end - chord.start);
  const QPointF p(-u.y(), u.x());
  const int side = _annotation_side(chord.start, chord.end);
  const QPointF offset = p * 30.0 * a * side;
  painter.setPen(QPen(QColor("#2f6fd6"), std::max(1.4, 1.9 * a)));
  painter.setBrush(Qt::NoBrush);
  painter.drawLine(chord.start + offset, chord.end + offset);
  painter.drawLine(chord.start, chord.start + offset);
  painter.drawLine(chord.end, chord.end + offset);
  for (const QPointF& tick : {chord.start + offset, chord.end + offset})
    painter.drawLine(tick - p * 5.5 * a, tick + p * 5.5 * a);
  const QPointF label_centre = (chord.start + chord.end) / 2.0 + offset + p * 11.0 * a;
  // The plate's width follows the text between 100 and 136: 14 characters give 18 + 100.8 = 118.8.
  const double box_width = std::max(100.0, std::min(136.0, 18.0 + 7.2 * length_text.size()));
  painter.save();
  painter.translate(label_centre);
  painter.rotate(chord_text_angle(chord.start, chord.end));
  const QRectF box(-box_width / 2.0, -10.0, box_width, 20.0);
  painter.setPen(QPen(QColor("#bfd2f6"), 1.0));
  painter.setBrush(QColor(235, 243, 255, 242));
  painter.drawRoundedRect(box, 8, 8);
  // This local copy outlives the restore() below and is used again for the angle and the delta,
  // with only its size changed, so those texts are bold as well.
  QFont font = painter.font();
  font.setBold(true);
  font.setPointSizeF(_scaled_font_size(9.2, 8.0, 13.65));
  painter.setFont(font);
  painter.setPen(QColor("#214f97"));
  painter.drawText(box, Qt::AlignCenter, length_text);
  painter.restore();

  // Angle gauge at the fixed end.
  const QPointF d = moving - fixed;
  const QPointF du = unit(d);
  // The gauge's arms are 18 percent of the chord on screen, between 18 and 30 pixels: a chord of
  // 140 gives 25.2, and from about 167 on it stays at 30.
  const double g = std::max(18.0, std::min(30.0, 0.18 * std::hypot(d.x(), d.y())));
  // The dotted reference arm points left or right, to whichever side the beam leaves the fixed
  // end, so the drawn opening is at most 90 degrees. The text below comes from the row's angle_deg
  // and not from this opening.
  const double reference = d.x() >= 0 ? 1.0 : -1.0;
  // Adding the two arms' directions puts the box between them, and it is then raised by 14 scaled
  // pixels. For a beam running level to the right with g = 25 the offset is 22 across and 14 up at
  // a scale of 1.
  const QPointF box_centre = fixed + QPointF((reference + du.x()) * 0.44 * g, du.y() * 0.44 * g - 14.0 * a);
  const QRectF angle_box(box_centre.x() - 30.0, box_centre.y() - 9.0, 60.0, 18.0);
  painter.setPen(QPen(QColor("#bed1f2"), 1.2));
  painter.setBrush(QColor(236, 244, 255, 244));
  painter.drawRoundedRect(angle_box, 8, 8);
  QPen dotted(QColor("#90a3bf"), std::max(1.0, 1.1 * a));
  dotted.setStyle(Qt::DotLine);
  painter.setPen(dotted);
  painter.drawLine(fixed, fixed + QPointF(reference * g, 0));
  painter.setPen(QPen(QColor("#2f6fd6"), std::max(1.2, 1.7 * a)));
  painter.drawLine(fixed, fixed + du * g);
  const double ring = std::max(8.0, std::min(12.0, 9.0 * a));
  painter.setPen(QPen(QColor("#2f6fd6"), std::max(1.0, 1.3 * a)));
  painter.setBrush(QColor(255, 255, 255, 220));
  painter.drawEllipse(fixed, ring, ring);
  font.setPointSizeF(_scaled_font_size(8.4, 7.4, 12.35));
  painter.setFont(font);
  painter.setPen(QColor("#214f97"));
  painter.drawText(angle_box, Qt::AlignCenter,
                   to_qstring(bs::_stretch_angle_text(seg::_row_float(row, sk::angle_deg.key, 0.0))));

  if (!_ortho_enabled) return;
  // start_x and start_y hold the coordinates of the end being moved, which may be the row's end.
  // The differences are moving minus fixed, in world units: moving (4, 2) against fixed (1, 2)
  // gives dx = 3 and dy = 0.
  const Json& start_x = seg::_row_value(row, moving_start ? sk::start_x.key : sk::end_x.key);
  const Json& start_y = seg::_row_value(row, moving_start ? sk::start_y.key : sk::end_y.key);
  const double dx = seg::_safe_float(start_x, 0.0) - row_real(row, moving_start ? sk::end_x.key : sk::start_x.key);
  const double dy = seg::_safe_float(start_y, 0.0) - row_real(row, moving_start ? sk::end_y.key : sk::start_y.key);
  const QString delta = to_qstring(bs::_delta_text_mm(dx, dy));
  const double delta_width = std::max(164.0, std::min(236.0, 22.0 + 5.8 * delta.size()));
  const QPointF middle = (fixed + moving) / 2.0;
  const QRectF delta_box(middle.x() - delta_width / 2.0, middle.y() + 16.0, delta_width, 18.0);
  painter.setPen(QPen(QColor("#bfd2f6"), 1.0));
  painter.setBrush(QColor(240, 246, 255, 240));
  painter.drawRoundedRect(delta_box, 8, 8);
  font.setPointSizeF(_scaled_font_size(8.1, 7.2, 11.96));
  painter.setFont(font);
  painter.setPen(QColor("#214f97"));
  painter.drawText(delta_box, Qt::AlignCenter, delta);
}

// A row that is read again replaces its whole span, so the path, the hit entries and the kept look
// that belonged to the old row go with it.
bool BeamSketchCanvas::take_rows() {
  return read_changed_rows(spans_, [this](size_t i, const Json& row) { spans_[i] = prepared_span(row); });
}

// Paints a node by the cheapest way that still gives the right picture: replay its own kept
// images, borrow the look of another node with the same status, or draw it through paint_node
// while recording. Each way must add the node to _screen_nodes and _node_hits, since paintEvent
// empties both. A view of 0 marks a node with nothing to replay.
void BeamSketchCanvas::paint_prepared_node(QPainter& painter, PreparedNode& node, const QString& key,
                                           const QPointF& point, quint64 view, bool raster) {
  const bool selected = _selected_node_key && *_selected_node_key == key;
  if (!raster || selected) {
    // A selected node draws its axis marks straight on the painter.
    node.view = 0;
    paint_node(painter, key, point);
    return;
  }
  const bool shown = node_in_view(point);
  // This has to come before the comparison, as it is handed the kept view, images and point, which
  // the test below compares and the replay uses.
  follow_pan(node.view, node.blits, node.point, view);
  const bool held = node.view == view && node.shown == shown && node.key == key && node.point == point &&
                    node.blink == _missing_node_blink_on;
  // While the node maps are those of the last paint, a node kept under its key kept what they
  // say of it.
  if (held && node_maps_held_) {
    _screen_nodes.push_back({key, point});
    _node_hits.push_back({key, point, node.hit_radius});
    replay_blits(painter, node.blits);
    return;
  }
  // Something in the maps changed, but perhaps not for this node, so its own status and properties
  // are compared with what was kept. The stored properties are dereferenced only after both sides
  // are known to have some.
  const auto status = _node_status_map.find(key);
  const QString& status_text = status != _node_status_map.end() ? status->second : QString();
  const auto props = _node_support_props_map.find(key);
  const bool own_props = props != _node_support_props_map.end();
  if (held && node.status == status_text && node.props.has_value() == own_props &&
      (!own_props || *node.props == props->second)) {
    _screen_nodes.push_back({key, point});
    _node_hits.push_back({key, point, node.hit_radius});
    replay_blits(painter, node.blits);
    return;
  }
  // The view stays 0 while the fields are refilled and is set only once the images are known to be
  // complete. If the recording fails, the next paint draws the node anew.
  node.view = 0;
  node.shown = shown;
  node.key = key;
  node.point = point;
  node.status = status_text;
  node.blink = _missing_node_blink_on;
  node.props = own_props ? std::optional<Json>(props->second) : std::nullopt;
  node.blits.clear();
  // Looks are shared only among nodes without properties of their own, for which status alone
  // tells them apart. The list is emptied at the start of each paint, so blinking and scale are
  // the same for all its entries.
  const auto look = own_props ? paint_node_looks_.end()
                              : std::find_if(paint_node_looks_.begin(), paint_node_looks_.end(),
                                             [&](const NodeLookOfStatus& of) { return of.status == status_text; });
  if (look != paint_node_looks_.end()) {
    _screen_nodes.push_back({key, point});
    _node_hits.push_back({key, point, look->hit_radius});
    if (shown) node.blits.push_back({point + look->offset, look->image});
    replay_blits(painter, node.blits);
    node.view = view;
    node.hit_radius = look->hit_radius;
    return;
  }
  // paint_node adds the screen and hit entries itself, so unlike the branches above this one must
  // not add them again. The radius is then read back from the entry it has just made.
  begin_recording(node.blits);
  paint_node(painter, key, point);
  if (end_recording()) node.view = view;
  node.hit_radius = _node_hits.back().radius;
  // The look is passed on only if it is complete and made of a single image. Its place is stored
  // relative to the node, ready to be added to another node's point.
  if (!own_props && shown && node.view == view && node.blits.size() == 1)
    paint_node_looks_.push_back(
        {status_text, node.blits.front().at - point, node.blits.front().image, node.hit_radius});
}

// Draws what lies beneath the spans. It runs directly in paintEvent for an empty sketch or for
// print, and otherwise as the ground of the kept layer.
void BeamSketchCanvas::paint_ground(QPainter& painter, const QRectF& rect) {
  if (_pdf_export_mode) {
    // The shared backdrop leaves the grid out of print; this sketch has always kept it.
    painter.fillRect(QRectF(0, 0, width(), height()), QColor("#fbfdff"));
    painter.setPen(QPen(QColor("#eef2f9"), 1.0));
    for (double x = std::floor(rect.left()); x <= rect.right(); x += 28.0)
      painter.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    for (double y = std::floor(rect.top()); y <= rect.bottom(); y += 28.0)
      painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
  } else {
    paint_backdrop(painter, rect);
  }
  paint_axis_guide(painter, rect);
}

// Settles for each span what is visible and compares it with what its kept look was painted from.
// paint_kept_layer is then given the means to paint the ground, to paint one span, to tell how far
// it reaches and to shift its hit entries. Paths, chords and boxes must already match the view.
void BeamSketchCanvas::paint_spans_layer(QPainter& painter, const QRectF& rect, quint64 view) {
  const size_t count = spans_.size();
  const std::optional<std::pair<int, QString>> armed = armed_endpoint();
  std::vector<QString> labels(count);
  // How far a stroke's image reaches past its path (its pen and antialiasing).
  constexpr double kStrokeReachPx = 9.0;
  const QRectF widget_box(this->rect());
  span_hit_radius_ = _scaled_radius(12.0, 8.0, 12.0);
  std::vector<KeptLook*> looks;
  looks.reserve(count);
  // Comes before the loop, because the loop compares the text flags it sets with those the kept
  // look was painted with.
  place_span_texts(false);
  for (size_t i = 0; i < count; ++i) {
    const int index = static_cast<int>(i);
    PreparedSpan& span = spans_[i];
    // A span well off the widget keeps its hit entries but is not drawn; nor is the stroke of
    // one whose texts alone may reach the widget.
    span.shown = visible(span.box);
    span.stroke_shown = span.shown && widget_box.intersects(span.box.adjusted(-kStrokeReachPx, -kStrokeReachPx,
                                                                              kStrokeReachPx, kStrokeReachPx));
    // Labels are looked up only for spans that will be drawn; the rest keep an empty string.
    if (span.shown) labels[i] = _segment_label_text(index);
    const bool selected = index == _selected_segment_index;
    const QString armed_end = selected && armed && armed->first == index ? armed->second : QString();
    const bool movable = selected && _movable_segment_indexes.count(index) > 0;
    const int side = _annotation_side(span.chord.start, span.chord.end);
    // This is the list of what paint_segment's result depends on besides the row and the view. Any
    // difference sets the look's view to 0, so that the span is painted again. Whatever else
    // paint_segment comes to depend on needs a field here, or the old picture would stay.
    if (span.look_side != side || span.look_shown != span.shown || span.look_stroke_shown != span.stroke_shown ||
        span.look_label != labels[i] ||
        span.look_selected != selected || span.look_armed != armed_end || span.look_movable != movable ||
        span.look_dimension_shown != span.dimension_shown || span.look_label_shown != span.label_shown) {
      span.look.view = 0;
      span.look_dimension_shown = span.dimension_shown;
      span.look_label_shown = span.label_shown;
      span.look_side = side;
      span.look_shown = span.shown;
      span.look_stroke_shown = span.stroke_shown;
      span.look_label = labels[i];
      span.look_selected = selected;
      span.look_armed = armed_end;
      span.look_movable = movable;
    }
    // The pointers lead into spans_, so it must not grow or shrink before paint_kept_layer is done
    // with them.
    looks.push_back(&span.look);
  }
  paint_kept_layer(
      painter, spans_layer_, looks, view, [&](QPainter& on) { paint_ground(on, rect); },
      [&](QPainter& on, size_t i) { paint_segment(on, static_cast<int>(i), spans_[i], labels[i], spans_[i].shown); },
      [&](size_t i) {
        constexpr double kReachPx = 200.0;  // the farthest a span's handles and texts lie from it
        return spans_[i].box.adjusted(-kReachPx, -kReachPx, kReachPx, kReachPx);
      },
      [&](size_t i, const QPointF& delta) {
        // When a span's picture is moved instead of painted, its hit entries have to move by the
        // same distance, or clicks would land beside what is seen.
        PreparedSpan& span = spans_[i];
        for (DimensionHit& hit : span.dimension_hits) hit.rect.translate(delta);
        for (CenterHit& hit : span.mid_hits) hit.center += delta;
        for (CenterHit& hit : span.radius_hits) hit.center += delta;
        for (HandleHit& hit : span.handle_hits) hit.center += delta;
      },
      // The selected span draws its handles straight on the layer.
      [&](size_t i) { return static_cast<int>(i) != _selected_segment_index; });
  // Must follow the layer painting, which is where the entries of the spans are refilled or moved.
  gather_span_hits();
}

// Joins the entries of the spans into the canvas's lists, in span order. The lists are emptied
// first, so calling it again does not double them.
void BeamSketchCanvas::gather_span_hits() {
  _dimension_hits.clear();
  _segment_mid_hits.clear();
  _circle_radius_hits.clear();
  _segment_handle_hits.clear();
  for (const PreparedSpan& span : spans_) {
    _dimension_hits.insert(_dimension_hits.end(), span.dimension_hits.begin(), span.dimension_hits.end());
    _segment_mid_hits.insert(_segment_mid_hits.end(), span.mid_hits.begin(), span.mid_hits.end());
    _circle_radius_hits.insert(_circle_radius_hits.end(), span.radius_hits.begin(), span.radius_hits.end());
    _segment_handle_hits.insert(_segment_handle_hits.end(), span.handle_hits.begin(), span.handle_hits.end());
  }
}

// The order is fixed by what each step reads: rows, then bounds, then the view, then screen paths
// and hit caches, then node boxes, which the choice of labels needs. Drawing goes from the bottom
// up: ground, spans, nodes, line anchor, stretch overlays.
void BeamSketchCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Leaves 24 pixels at the left and right and 20 at the top and bottom, so a widget of 800 by 600
  // draws in 752 by 560. The floor of 40 keeps the rectangle usable in a tiny widget.
  const QRectF rect(24.0, 20.0, std::max(40.0, width() - 48.0), std::max(40.0, height() - 40.0));
  _screen_nodes.clear();
  _node_hits.clear();
  _marker_hits.clear();
  _segment_handle_hits.clear();
  _segment_mid_hits.clear();
  _circle_radius_hits.clear();
  _dimension_hits.clear();
  // These hold only for a single paint, because they depend on the scale and on the blink state.
  _paint_default_node_specs.clear();
  paint_node_radii_.reset();
  paint_node_looks_.clear();
  hit_lists_refilled();

  // With no segments all that was kept for spans, nodes and the layer is dropped, so the first
  // segment added later does not meet leftovers of the earlier sketch.
  if (_segments.empty()) {
    _screen_segments.clear();
    _screen_segment_paths.clear();
    _path_boxes.clear();
    span_grid_stale_ = true;
    _paint_codes.clear();
    spans_.clear();
    nodes_.clear();
    spans_layer_ = KeptLayer();
    paint_ground(painter, rect);
    // A font set in pixels reports a point size of -1, in which case 9 is used.
    const double base = font().pointSizeF() > 0 ? font().pointSizeF() : 9.0;
    QFont hint = painter.font();
    hint.setPointSizeF(std::max(8.0, base * _empty_hint_font_scale * _drawing_text_multiplier()));
    painter.setFont(hint);
    if (_empty_hint_bg_alpha > 0) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(255, 255, 255, _empty_hint_bg_alpha));
      painter.drawRoundedRect(QRectF(rect.center().x() - 118.0, rect.center().y() - 15.0, 236.0, 30.0), 12, 12);
    }
    painter.setPen(QPen(QColor(_empty_hint_color), 1.0));
    painter.drawText(rect, Qt::AlignCenter, _empty_hint_text);
    return;
  }

  const CheckedRows checked(*this, take_rows());
  // The bounds are worked out again only when the rows changed, so panning or zooming does not pay
  // for it. They get a margin of 0.8 all round and a size of at least 0.1 before it: points from x
  // = 0 to 6, all at y = 0, give a width of 7.6 and a height of 1.7.
  if (bounds_generation_ != rows_generation_) {
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    bool first = true;
    for (const QPointF& point : _world_points()) {
      min_x = first ? point.x() : std::min(min_x, point.x());
      max_x = first ? point.x() : std::max(max_x, point.x());
      min_y = first ? point.y() : std::min(min_y, point.y());
      max_y = first ? point.y() : std::max(max_y, point.y());
      first = false;
    }
    const double w = std::max(0.1, max_x - min_x);
    const double h = std::max(0.1, max_y - min_y);
    bounds_ = QRectF(min_x - 0.8, min_y - 0.8, w + 1.6, h + 1.6);
    bounds_generation_ = rows_generation_;
  }
  const QRectF bounds = bounds_;
  // Stored before anything is placed, since circle_on_screen and place_span_texts map through
  // these two.
  _last_bounds = bounds;
  _last_rect = rect;

  if (_segment_label_resolver) {
    _paint_codes.clear();
  } else {
    _paint_codes = chain_codes(_segment_prefix);
  }
  const quint64 view = take_paint_view(painter, bounds, rect);
  // The memo's images belong to one view. Emptying it on a change also keeps it from growing with
  // each scale passed through while zooming.
  if (figure_memo_view_ != view) {
    figure_memo_.clear();
    figure_memo_view_ = view;
  }
  const bool raster = paints_raster_pixels(painter);
  // The hit entries of a span are refilled only when its screen path was taken again.
  const size_t count = spans_.size();
  // If the caches had to be fitted anew, their entries no longer match the spans. Setting hit_view
  // to 0 has each span written again below, even where its path is still good.
  if (fit_segment_hit_caches(count, _path_boxes)) {
    for (PreparedSpan& span : spans_) span.hit_view = 0;
  }
  for (size_t i = 0; i < count; ++i) {
    PreparedSpan& span = spans_[i];
    if (span.view != view) {
      std::tie(span.path, span.screen_control) = screen_path(span, bounds, rect, 30);
      span.chord = {_screen_point(span.start, bounds, rect), _screen_point(span.end, bounds, rect)};
      double left = span.path.front().x(), right = left, top = span.path.front().y(), bottom = top;
      for (const QPointF& point : span.path) {
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
      }
      span.box = QRectF(QPointF(left, top), QPointF(right, bottom));
      span.view = view;
    }
    // Kept apart from span.view because the caches can need refilling while the path is current.
    // The grid over the spans is marked stale only when an entry really changed.
    if (span.hit_view != view) {
      _screen_segments[i] = span.chord;
      _path_boxes[i] = span.box;
      _screen_segment_paths[i] = span.path;
      span.hit_view = view;
      span_grid_stale_ = true;
    }
  }
  const std::vector<std::pair<QString, QPointF>> nodes = _world_nodes();
  node_boxes_.clear();
  // Only the choice of labels on screen reads these boxes, and print shows all labels, so they are
  // left empty there.
  if (raster) {
    node_boxes_.reserve(nodes.size());
    for (const auto& [key, world] : nodes) {
      const bool selected = _selected_node_key && *_selected_node_key == key;
      const NodeVisualSpec spec = node_spec(key, selected);
      const double ring = selected ? _scaled_radius(3.2, 2.2, 3.8) : 0.0;
      const double w = std::max(2.0, (spec.width > 0 ? spec.width : 10.0) + 2.0 * ring);
      const double h = std::max(2.0, (spec.height > 0 ? spec.height : 10.0) + 2.0 * ring);
      const QPointF at = _screen_point(world, bounds, rect);
      node_boxes_.emplace_back(at.x() - w / 2.0, at.y() - h / 2.0, w, h);
    }
  }
  if (!raster) {
    paint_ground(painter, rect);
    place_span_texts(true);
    span_hit_radius_ = _scaled_radius(12.0, 8.0, 12.0);
    for (size_t i = 0; i < count; ++i) {
      const int index = static_cast<int>(i);
      // Painting for print refills the spans' hit entries outside the kept layer, so the looks are
      // marked as not held and the next paint on screen makes them anew.
      spans_[i].look.view = 0;
      spans_[i].stroke_shown = true;
      paint_segment(painter, index, spans_[i], _segment_label_text(index), true);
    }
    gather_span_hits();
  } else {
    paint_spans_layer(painter, rect, view);
  }
  // Afterwards nodes_[i] belongs to the same key as nodes[i], which the loop below relies on when
  // it pairs them by index.
  align_by_key(nodes_, nodes);
  // Comparing the two maps as a whole once spares each unchanged node its own lookups. They are
  // copied only when they differ or when the paint is not raster.
  node_maps_held_ = raster && _node_status_map == last_node_status_map_ &&
                    _node_support_props_map == last_node_support_props_map_;
  if (!node_maps_held_) {
    last_node_status_map_ = _node_status_map;
    last_node_support_props_map_ = _node_support_props_map;
  }
  for (size_t i = 0; i < nodes.size(); ++i)
    paint_prepared_node(painter, nodes_[i], nodes[i].first, _screen_point(nodes[i].second, bounds, rect), view, raster);

  // Drawn over spans and nodes, straight on the widget, so it is not part of the kept layer and a
  // moved anchor does not cause spans to be painted again.
  if (_line_anchor.is_object()) {
    const QPointF anchor = _screen_point(QPointF(row_real(_line_anchor, "x"), row_real(_line_anchor, "y")), bounds, rect);
    const double outer = _scaled_radius(9.0, 5.0, 9.0);
    const double inner = _scaled_radius(4.6, 2.6, 4.8);
    painter.setPen(QPen(QColor("#d97b00"), 2.0));
    painter.setBrush(QColor("#fff1de"));
    painter.drawEllipse(anchor, outer, outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#d97b00"));
    painter.drawEllipse(anchor, inner, inner);
  }
  paint_stretch_overlays(painter);
}

}  // namespace kalvoro::ui
