// The boundary canvas's state, view transform, scales and painting.
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/common/text.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/sketch_rows.h"
#include "ui/sketches/floor_finish_sketch_canvas.h"
#include "ui/sketches/sketch_crowding.h"
#include "ui/sketches/sketch_frame.h"

namespace kalvoro::ui {
namespace {

namespace boundary = kalvoro::geometry::boundary;
namespace sk = kalvoro::geometry::rows::segment_keys;
namespace rows = kalvoro::geometry::rows;

// Added on both sides, so content 4 m wide is fitted into 5.6 m.
constexpr double kBoundsPadding = 0.8;     // m on every side of the content
// Keeps a single point or a perfectly straight row of edges from giving a fitted extent of
// nothing.
constexpr double kMinimumExtent = 0.1;     // m, the smallest fitted width or height
// A half size, so the thinnest void shown is 2 cm across.
constexpr double kMinimumHalfVoid = 0.01;  // m, a void is never drawn thinner
constexpr double kGridStep = 28.0;         // px, fixed to the widget

const QColor kBackground("#fbfdff");
const QColor kGridLine("#eef2f9");
const QColor kEmptyText("#7a8ea8");
const QColor kEdge("#284c7a");
const QColor kNoSkirtingEdge("#cc6e00");
const QColor kSelectedEdge("#d97b00");
const QColor kLabelText("#21364f");
const QColor kDimensionLine("#8f9fb5");
const QColor kDimensionText("#47596f");
const QColor kVoid("#d93333");
const QColor kVoidText("#1f2937");
// A null value handed to the length formatter for a row that has no length.
const Json kNoLength;

QPointF qpoint(const geometry::PointXY& point) { return {point.x, point.y}; }
QPointF row_start(const Json& row) { return qpoint(rows::stored_start(row)); }
QPointF row_end(const Json& row) { return qpoint(rows::stored_end(row)); }

// Exactly the same point: QPointF's own comparison is fuzzy, and a look kept for one
// point may only be put back at that point.
bool same_point(const QPointF& a, const QPointF& b) { return a.x() == b.x() && a.y() == b.y(); }

// The lengths are compared first, because std::equal walks the second range without knowing its
// end.
template <typename Kept>
bool same_points(const Kept& a, std::span<const QPointF> b) {
  return static_cast<size_t>(a.size()) == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_point);
}

// Fills, unsmoothed, the pixels of `clip` whose centres lie inside the outline (odd-even),
// one row run at a time. A polygon fill hands its many rows to worker threads and waits
// for them, which on a busy machine costs more than the fill itself; a one-row fill is
// blended at once. False, and nothing drawn, for an outline that is not finite.
template <typename Put>
bool fill_rows_inside(const QPolygonF& outline, const QRect& clip, const Put& put) {
  // An edge stored from its upper to its lower end, with the x and slope needed to find where a
  // pixel row crosses it.
  struct Edge {
    double top;
    double bottom;
    double x_at_top;
    double slope;  // dx per dy
  };
  std::vector<Edge> edges;
  edges.reserve(static_cast<size_t>(outline.size()));
  for (qsizetype i = 0; i < outline.size(); ++i) {
    QPointF a = outline[i];
    QPointF b = outline[(i + 1) % outline.size()];
    // Tested before anything is put, so a false return leaves the caller free to draw the area
    // another way without blending it twice. A NaN would also break the ordering the sorts rely
    // on.
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y())) return false;
    // A level edge crosses no row of pixel centres, and its slope would divide by zero.
    if (a.y() == b.y()) continue;
    if (a.y() > b.y()) std::swap(a, b);
    edges.push_back({a.y(), b.y(), a.x(), (b.x() - a.x()) / (b.y() - a.y())});
  }
  // Sorted by top so the row loop takes up each edge once, moving a single index forward.
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.top < r.top; });
  std::vector<const Edge*> active;
  std::vector<double> crossings;
  size_t next = 0;
  for (int y = clip.top(); y <= clip.bottom(); ++y) {
    const double centre = y + 0.5;
    while (next < edges.size() && edges[next].top <= centre) active.push_back(&edges[next++]);
    // An edge counts for top <= centre < bottom. At a corner where one edge ends and the next
    // begins, just one of them is crossed, which keeps the crossings in pairs.
    std::erase_if(active, [&](const Edge* edge) { return edge->bottom <= centre; });
    if (active.empty()) {
      // Nothing is active and nothing is still to come, so the rows below are empty; with edges
      // left, the loop goes on through the gap.
      if (next == edges.size()) break;
      continue;
    }
    crossings.clear();
    for (const Edge* edge : active) crossings.push_back(edge->x_at_top + (centre - edge->top) * edge->slope);
    std::sort(crossings.begin(), crossings.end());
    // Odd-even rule: the inside lies between the first and second crossing, the third and fourth,
    // and so on.
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      // Turns a crossing into the first pixel whose centre is at or beyond it. Crossings at 2.3
      // and 5.5 give from = 2 and to = 5, so pixels 2, 3 and 4 are filled. As the end is left out,
      // adjoining runs share no pixel and the translucent tint is not laid twice.
      const int from = std::max(clip.left(), static_cast<int>(std::ceil(crossings[k] - 0.5)));
      const int to = std::min(clip.right() + 1, static_cast<int>(std::ceil(crossings[k + 1] - 0.5)));
      if (to > from) put(QRect(from, y, to - from, 1));
    }
  }
  return true;
}

// The length is held at 0.0001 or more, so two equal points give a zero vector instead of a
// division by zero; offsets built on it then vanish.
QPointF unit_normal(const QPointF& start, const QPointF& end) {
  const double dx = end.x() - start.x();
  const double dy = end.y() - start.y();
  const double length = std::max(0.0001, std::hypot(dx, dy));
  return {-dy / length, dx / length};
}

// The points of a screen polyline without those that lie within a tenth of a pixel of the
// line their neighbours kept draw (Douglas-Peucker): the stroke looks the same, and a short
// edge of a large curve draws as a straight piece.
std::vector<QPointF> screen_simplified(const std::vector<QPointF>& points) {
  constexpr double kTolerancePx = 0.1;
  if (points.size() <= 2) return points;
  std::vector<char> kept(points.size(), 0);
  kept.front() = kept.back() = 1;
  // The spans still to examine are kept on a list rather than by recursion, so a long polyline
  // cannot exhaust the call stack.
  std::vector<std::pair<size_t, size_t>> spans{{0, points.size() - 1}};
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    const QPointF a = points[first];
    const QPointF d = points[last] - a;
    const double length = std::hypot(d.x(), d.y());
    double farthest = -1.0;
    size_t at = first;
    for (size_t k = first + 1; k < last; ++k) {
      const QPointF p = points[k] - a;
      // When both ends of a span coincide there is no line to measure from, so the plain distance
      // to that point is used. Without it a closed loop would collapse.
      const double off = length > 1e-9 ? std::fabs(d.x() * p.y() - d.y() * p.x()) / length : std::hypot(p.x(), p.y());
      if (off > farthest) {
        farthest = off;
        at = k;
      }
    }
    // Keeps the farthest point and examines both halves. For (0,0), (5,0.05), (10,0) the middle is
    // 0.05 px off and goes; at (5,0.2) it would stay.
    if (!(farthest <= kTolerancePx) && at > first) {
      kept[at] = 1;
      spans.push_back({first, at});
      spans.push_back({at, last});
    }
  }
  std::vector<QPointF> simplified;
  for (size_t k = 0; k < points.size(); ++k) {
    if (kept[k]) simplified.push_back(points[k]);
  }
  return simplified;
}

// A label's point size on screen, in quarter points: the labels of nearby zoom scales then
// share their prepared looks, where each new scale would draw every one again.
double screen_point_size(double point_size) { return std::nearbyint(point_size * 4.0) / 4.0; }

// Bounds of a look, widened for the stroke: the points alone would leave out the pen's own width.
QRectF reach_of(const QPolygonF& points, double margin) {
  return points.boundingRect().adjusted(-margin, -margin, margin, margin);
}

}  // namespace

FloorFinishSketchCanvas::FloorFinishSketchCanvas(QWidget* parent) : QWidget(parent) {
  setMinimumSize(760, 600);
  // Without tracking, move events arrive only while a button is down, and the hover cursor would
  // not change.
  setMouseTracking(true);
  setStyleSheet("background: #fbfdff; border: 1px solid #d4dceb; border-radius: 16px;");
}

FloorFinishSketchCanvas::~FloorFinishSketchCanvas() = default;

// Takes copies of the rows, so edits by dragging stay in the canvas until its signals hand them
// out. The selection indices are stored as given; the code that uses them as an index checks the
// range.
void FloorFinishSketchCanvas::set_sketch_data(const Json& segments, const Json& voids,
                                              const Json& no_skirting_segments, int selected_segment_index,
                                              int selected_void_index, const std::optional<QString>& selected_node_key) {
  _segments = boundary::_copy_rows(segments);
  _voids = boundary::_copy_rows(voids);
  _no_skirting_segments.clear();
  if (no_skirting_segments.is_array()) {
    for (const Json& value : no_skirting_segments) {
      // Entries that are no usable index become -1 and are skipped, as are those too large for an
      // int.
      const long long index = boundary::_safe_index(value, -1);
      if (index >= 0 && index <= std::numeric_limits<int>::max()) _no_skirting_segments.insert(static_cast<int>(index));
    }
  }
  _selected_segment_index = selected_segment_index;
  _selected_void_index = selected_void_index;
  // An empty key means no selected node, the same as none given.
  _selected_node_key = selected_node_key && !selected_node_key->isEmpty() ? selected_node_key : std::nullopt;
  // Has to follow each change of the rows: nodes, fitted bounds and edge texts are reused for as
  // long as rows_revision_ stands.
  _rows_changed();
  update();
}

// ---- view ---------------------------------------------------------------------------

std::vector<QPointF> FloorFinishSketchCanvas::_world_points() const {
  std::vector<QPointF> points;
  points.reserve(_segments.size() * 2 + _voids.size() * 4);
  for (const Json& row : _segments) {
    points.push_back(row_start(row));
    points.push_back(row_end(row));
  }
  for (const Json& row : _voids) {
    const rows::VoidRow hole = rows::read_void_row(row);
    const QPointF center = qpoint(hole.center);
    const double half_width = std::max(kMinimumHalfVoid, hole.width_m / 2.0);
    const double half_length = std::max(kMinimumHalfVoid, hole.length_m / 2.0);
    for (double sx : {-1.0, 1.0})
      for (double sy : {-1.0, 1.0}) points.emplace_back(center.x() + sx * half_width, center.y() + sy * half_length);
  }
  if (points.empty()) points.emplace_back(0.0, 0.0);
  return points;
}

std::vector<std::pair<QString, QPointF>> FloorFinishSketchCanvas::_world_nodes() const {
  // Every paint asks; the keys are worked out again only when the edges changed.
  if (world_nodes_revision_ == rows_revision_) return world_nodes_;
  world_nodes_ = world_nodes_of_rows();
  world_nodes_revision_ = rows_revision_;
  return world_nodes_;
}

// Nodes come in order of first appearance. Endpoints with the same key make one node, which keeps
// the position of the first, so a closed square of four edges gives four nodes from eight
// endpoints.
std::vector<std::pair<QString, QPointF>> FloorFinishSketchCanvas::world_nodes_of_rows() const {
  std::vector<std::pair<QString, QPointF>> nodes;
  QHash<QString, bool> seen;
  seen.reserve(static_cast<qsizetype>(_segments.size() * 2));
  for (const Json& row : _segments) {
    for (const QPointF& point : {row_start(row), row_end(row)}) {
      const QString& key = node_key_of(point);
      if (seen.contains(key)) continue;
      seen.insert(key, true);
      nodes.emplace_back(key, point);
    }
  }
  return nodes;
}

// Looks the text key up by the exact bits of both coordinates, sparing the formatting of unchanged
// points. The reference points into the table, so use or copy it before the next call, which may
// insert or clear.
const QString& FloorFinishSketchCanvas::node_key_of(const QPointF& point) const {
  const std::pair<quint64, quint64> bits{std::bit_cast<quint64>(point.x()), std::bit_cast<quint64>(point.y())};
  auto found = node_keys_.find(bits);
  if (found == node_keys_.end()) {
    // The table may outgrow the current rows while a drag passes through many positions. It is
    // emptied beyond 65536 entries, or eight per edge if that is more: 10000 edges allow 80000.
    // Clearing comes before the insertion, so the returned entry survives.
    if (node_keys_.size() > std::max<qsizetype>(65536, 8 * static_cast<qsizetype>(_segments.size()))) node_keys_.clear();
    found = node_keys_.insert(bits, to_qstring(boundary::_node_key(point.x(), point.y())));
  }
  return *found;
}

// Margins of 24 px at the sides and 20 px above and below. A widget of 760 by 600 leaves 712 by
// 560, and a very small one still gets 40 by 40.
QRectF FloorFinishSketchCanvas::_drawing_rect() const {
  return {24.0, 20.0, std::max(40.0, width() - 48.0), std::max(40.0, height() - 40.0)};
}

QRectF FloorFinishSketchCanvas::_fit_bounds(const std::vector<QPointF>& points) const {
  double min_x = std::numeric_limits<double>::infinity();
  // The limits start inverted, so the first point replaces all four.
  double min_y = min_x;
  double max_x = -min_x;
  double max_y = -min_x;
  for (const QPointF& point : points) {
    min_x = std::min(min_x, point.x());
    min_y = std::min(min_y, point.y());
    max_x = std::max(max_x, point.x());
    max_y = std::max(max_y, point.y());
  }
  if (points.empty()) min_x = min_y = max_x = max_y = 0.0;
  const double w = std::max(kMinimumExtent, max_x - min_x);
  const double h = std::max(kMinimumExtent, max_y - min_y);
  // The padding is added after the minimum extent, so a single point yields a square of 0.1 + 1.6
  // = 1.7 m.
  return {min_x - kBoundsPadding, min_y - kBoundsPadding, w + 2.0 * kBoundsPadding, h + 2.0 * kBoundsPadding};
}

QRectF FloorFinishSketchCanvas::_fitted_bounds() {
  if (fitted_bounds_revision_ != rows_revision_) {
    fitted_bounds_ = _fit_bounds(_world_points());
    fitted_bounds_revision_ = rows_revision_;
  }
  return fitted_bounds_;
}

// Reads the JSON rows once per revision, so panning and zooming repaint from plain points and
// finished texts. The entries keep the order of _segments; paintEvent uses one index for both.
const std::vector<FloorFinishSketchCanvas::EdgeRow>& FloorFinishSketchCanvas::edge_rows() {
  if (edge_rows_revision_ == rows_revision_) return edge_rows_;
  edge_rows_.clear();
  edge_rows_.reserve(_segments.size());
  for (const Json& row : _segments) {
    const auto found = row.find(sk::length_m.key);
    // Form 0 marks this format in the shared text table.
    edge_rows_.push_back({row_start(row), row_end(row),
                          _length_text(found != row.end() ? *found : kNoLength, 0, [](const Json& value) {
                            return QString::fromStdString(boundary::_format_mm_text(value));
                          })});
  }
  edge_rows_revision_ = rows_revision_;
  return edge_rows_;
}

// False until a paint with edges has stored both rectangles. A paint without edges returns before
// it renews them, which is why wheelEvent tests for empty rows as well.
bool FloorFinishSketchCanvas::_view_is_valid() const { return !_last_bounds.isNull() && !_last_rect.isNull(); }

// Fits the bounds into the rectangle by the tighter side, applies the zoom and then the pixel
// offset. Bounds of 10 by 5 m in 712 by 560 px give min(71.2, 112) = 71.2 px per metre at zoom 1.
// The y axis is turned over, as world y grows upwards and widget y downwards.
QPointF FloorFinishSketchCanvas::_screen_point(const QPointF& world, const QRectF& bounds, const QRectF& rect) const {
  const double scale = std::min(rect.width() / std::max(0.1, bounds.width()),
                                rect.height() / std::max(0.1, bounds.height())) *
                       _view_scale;
  const QPointF center = bounds.center();
  return {rect.center().x() + (world.x() - center.x()) * scale + _view_offset.x(),
          rect.center().y() - (world.y() - center.y()) * scale + _view_offset.y()};
}

// The inverse of _screen_point for the same bounds and rectangle; change both together, or drags
// and zooming will drift from the pointer. The floor on the scale guards the division.
QPointF FloorFinishSketchCanvas::_world_point(const QPointF& screen, const QRectF& bounds, const QRectF& rect) const {
  const double scale = std::max(0.0001, std::min(rect.width() / std::max(0.1, bounds.width()),
                                                 rect.height() / std::max(0.1, bounds.height())) *
                                            _view_scale);
  const QPointF center = bounds.center();
  return {center.x() + (screen.x() - rect.center().x() - _view_offset.x()) / scale,
          center.y() - (screen.y() - rect.center().y() - _view_offset.y()) / scale};
}

// Offsets and radii shrink slowly as the view zooms in. At zoom 1 the result is 1; at 18 the
// fourth root is about 2.06, and 0.49 is raised to 0.58; at 0.2 it is held at 1.08.
double FloorFinishSketchCanvas::_annotation_scale() const {
  const double a = 1.0 / std::max(0.75, std::pow(std::max(0.0, _view_scale), 0.25));
  return std::clamp(a, 0.58, 1.08);
}

// Applies to PDF export only and can enlarge the text but not reduce it; zero or a value that is
// not finite counts as 1.
double FloorFinishSketchCanvas::_drawing_text_multiplier() const {
  if (!_pdf_export_mode) return 1.0;
  const double value = _pdf_drawing_text_scale_multiplier;
  return std::isfinite(value) && value != 0.0 ? std::max(1.0, value) : 1.0;
}

// Text grows much more slowly than the drawing: zoom 18 gives about 1.89, and zoom 0.2 would give
// 0.70 but is held at 0.84.
double FloorFinishSketchCanvas::_text_scale() const {
  return std::clamp(std::pow(std::max(0.0, _view_scale), 0.22) * _drawing_text_multiplier(), 0.84, 2.15);
}

double FloorFinishSketchCanvas::_scaled_font_size(double base, double minimum, double maximum) const {
  // At zoom 18 a base of 8.5 comes to about 16 points and is cut to the 12.4 its callers allow.
  return std::clamp(base * _text_scale(), minimum, maximum);
}

// The maximum is applied last, so it wins if it lies below the minimum.
double FloorFinishSketchCanvas::_scaled_radius(double base, double minimum, std::optional<double> maximum) const {
  const double radius = std::max(minimum, base * _annotation_scale());
  return maximum ? std::min(*maximum, radius) : radius;
}

// Picks the side from where the middle of the edge lies on the widget: -1 in the left 55 percent
// and below the top 22 percent, otherwise 1. Dimensions use this sign and edge labels its
// opposite, so the two stay apart.
int FloorFinishSketchCanvas::_annotation_side(const QPointF& start, const QPointF& end) const {
  const QPointF middle = (start + end) / 2.0;
  return middle.x() < 0.55 * width() && middle.y() > 0.22 * height() ? -1 : 1;
}

// ---- painting -----------------------------------------------------------------------

void FloorFinishSketchCanvas::_paint_background(QPainter& painter, const QRectF& area, bool grid) {
  auto draw = [this, area, grid](QPainter& on) {
    on.fillRect(rect(), kBackground);
    if (!grid) return;
    // Whole-pixel lines need no smoothing, and unsmoothed they are cheap.
    on.save();
    // Set between save and restore, so the smoothing the rest of the paint relies on comes back.
    on.setRenderHint(QPainter::Antialiasing, false);
    on.setPen(QPen(kGridLine, 1.0));
    for (double x = std::floor(area.left()); x <= area.right(); x += kGridStep)
      on.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    for (double y = std::floor(area.top()); y <= area.bottom(); y += kGridStep)
      on.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    on.restore();
  };
  if (frame_.recording()) {
    // The signature holds the area and the grid switch, the inputs of this look that can vary; the
    // colours are constants.
    _put_look(painter, QRectF(rect()), SketchFrame::signature({area.x(), area.y(), area.width(), area.height(), grid ? 1.0 : 0.0}),
              [this, area, grid, draw](QPainter& on) {
                if (grid)
                  backdrop_.draw(on, size(), area, draw);
                else
                  draw(on);
              });
    return;
  }
  if (!grid || !screen_pixels(painter)) {
    draw(painter);
    return;
  }
  // The grid depends on the widget's size only: drawn once, then copied.
  backdrop_.draw(painter, size(), area, draw);
}

// Tints the area within the edges. The row fill is used only for a closed, gapless outline on
// screen; anything else is drawn as an ordinary polygon.
void FloorFinishSketchCanvas::_paint_boundary_area(QPainter& painter, const QPolygonF& outline, bool joined) {
  const QColor tint(57, 97, 149, 18);
  painter.setPen(Qt::NoPen);
  painter.setBrush(tint);
  const bool covered = joined && outline.size() >= 3 && outline.front() == outline.back() && screen_pixels(painter);
  if (covered) {
    const bool filled = frame_.recording()
                            ? fill_rows_inside(outline, rect(), [&](const QRect& run) { frame_.fill(run, tint); })
                            : fill_rows_inside(outline, rect(), [&](const QRect& run) { painter.fillRect(run, tint); });
    // A false result means nothing was put, so the polygon below does not tint the area a second
    // time.
    if (filled) return;
  }
  QByteArray signature;
  // Each point goes into the signature, so moving a single corner makes this a new look.
  for (const QPointF& point : outline) SketchFrame::append(signature, {point.x(), point.y()});
  _put_look(painter, reach_of(outline, 1.0), std::move(signature), [outline, tint](QPainter& on) {
    on.setPen(Qt::NoPen);
    on.setBrush(tint);
    on.drawPolygon(outline);
  });
}

void FloorFinishSketchCanvas::_paint_empty_message(QPainter& painter, const QRectF& area) {
  // Begins with the message itself, so a changed text is drawn anew even when the area is the
  // same.
  QByteArray signature = _empty_message.toUtf8();
  SketchFrame::append(signature, {area.x(), area.y(), area.width(), area.height()});
  _put_look(painter, QRectF(rect()), std::move(signature), [this, area](QPainter& on) {
    on.setFont(font());
    on.setPen(kEmptyText);
    on.drawText(area, Qt::AlignCenter, _empty_message);
  });
}

// Draws a text centred in the box, by one of two ways. On screen it first asks the memo, then
// takes or prepares an image and places it on whole pixels; elsewhere it draws the laid-out text
// directly. The box serves only for its centre, and longer text is not cut.
void FloorFinishSketchCanvas::_draw_box_text(QPainter& painter, const QRectF& box, const QString& text,
                                             double point_size, const QColor& color) {
  if (screen_pixels(painter)) point_size = screen_point_size(point_size);
  // Layouts and images belong to one font family, so a change drops both. The new image cache has
  // missed the call in _begin_sprites and is therefore begun here.
  if (text_cache_.family != font().family()) {
    text_cache_ = TextCache();
    text_cache_.family = font().family();
    text_images_ = SketchSpriteCache(kTextImageBytes);
    text_images_.begin(painter);
  }
  if (!text_cache_.current || text_cache_.point_size != point_size) {
    auto sized = text_cache_.sizes.find(point_size);
    if (sized == text_cache_.sizes.end()) {
      // Emptying the table also ends the layout that current points to; the pointer is set again
      // below before it is used.
      if (text_cache_.sizes.size() >= kKeptTextSizes) text_cache_.sizes.clear();
      QFont sized_font = font();
      sized_font.setPointSizeF(point_size);
      sized = text_cache_.sizes.emplace(point_size, LaidOutTexts(sized_font)).first;
    }
    text_cache_.current = &sized->second;
    text_cache_.point_size = point_size;
  }
  LaidOutTexts& texts = *text_cache_.current;
  const bool raster = screen_pixels(painter);
  const QPointF center = box.center();
  if (raster) {
    auto same = [&](const TextInputs& kept) {
      // An exact match on place, size, colour and text; a blit kept for another centre would land
      // in the wrong spot.
      return same_point(kept.center, center) && kept.point_size == point_size && kept.color == color.rgba() && kept.text == text;
    };
    // A kept entry may hold no image, which records that the text put nothing on the widget. That
    // too is an answer and spares the layout.
    if (const std::optional<SketchBlit>* kept = text_memo_.find(same)) {
      if (*kept) _put_image(painter, (*kept)->at, (*kept)->image);
      return;
    }
  }
  const QStaticText& laid_out = texts.text(text);
  const QSizeF size = laid_out.size();
  const QPointF corner(center.x() - size.width() / 2.0, center.y() - size.height() / 2.0);
  if (raster) {
    // On screen each text is an image laid out once and blitted at the whole pixel, as a
    // busy boundary labels thousands of edges; glyph by glyph costs several times more.
    std::vector<SketchBlit>& blits = recorded_blits_;
    // One buffer is reused for all texts and figures to spare allocations, so each user has to
    // empty it first.
    blits.clear();
    if (_shows_on_screen(center, std::max(size.width(), size.height()))) {
      // Colour and size are part of the key, as they are drawn into the image.
      const QString key = SpriteKey(text)
                              .add(static_cast<qint64>(color.rgba()))
                              .add(static_cast<qint64>(std::bit_cast<quint64>(point_size)))
                              .text();
      text_images_.record_into(&blits);
      text_images_.draw(painter, QPointF(std::nearbyint(corner.x()), std::nearbyint(corner.y())), key,
                        QRectF(QPointF(-1.0, -1.0), size + QSizeF(2.0, 2.0)), [&](QPainter& on) {
                          on.setFont(texts.font());
                          on.setPen(color);
                          on.drawStaticText(QPointF(0.0, 0.0), laid_out);
                        });
      // Recording has to stop before the buffer is used again, or later draws from this cache
      // would still be added to it.
      text_images_.record_into(nullptr);
      _put_recorded(blits);
    }
    // A text out of view is kept as well, without an image. This holds because _begin_sprites
    // clears the memo when the widget size changes.
    text_memo_.keep({center, text, point_size, color.rgba()},
                    blits.empty() ? std::nullopt : std::optional<SketchBlit>(blits.front()));
    return;
  }
  // Font and pen are set only when they differ, as a run of labels mostly shares them.
  if (painter.font() != texts.font()) painter.setFont(texts.font());
  if (painter.pen().color() != color || painter.pen().style() != Qt::SolidLine) painter.setPen(color);
  painter.drawStaticText(corner, laid_out);
}

// Builds each label once and finds it by its number. Callers pass the row index plus one, so the
// first edge reads E-1. The reference holds until the list for that prefix grows.
const QString& FloorFinishSketchCanvas::_numbered_label(const QString& prefix, int number) {
  std::vector<QString>& labels = numbered_labels_[prefix];
  const size_t index = static_cast<size_t>(std::max(0, number));
  if (labels.size() <= index) labels.resize(index + 1);
  if (labels[index].isEmpty()) labels[index] = prefix + QString::number(number);
  return labels[index];
}

// Formats a length once per value. The form number keeps texts of different formats apart for the
// same length, so a caller with another format needs another form.
const QString& FloorFinishSketchCanvas::_length_text(const Json& length, int form,
                                                     const std::function<QString(const Json&)>& format) {
  // Values that are not floating point share a single slot, so the returned reference is
  // overwritten by the next such call.
  if (!length.is_number_float()) {
    length_text_ = format(length);
    return length_text_;
  }
  const std::pair<int, quint64> key{form, std::bit_cast<quint64>(length.get<double>())};
  auto found = length_texts_.find(key);
  if (found == length_texts_.end()) {
    if (length_texts_.size() > 65536) length_texts_.clear();
    found = length_texts_.insert(key, format(length));
  }
  return *found;
}

bool FloorFinishSketchCanvas::screen_pixels(const QPainter& painter) const {
  // Asking the widget for its pixel ratio looks up its screen, which thousands of looks a
  // paint would each pay for: the paint's own painter is asked once, at its start.
  if (&painter == screen_painter_) return screen_painter_pixels_ && painter.transform().isIdentity();
  return paints_raster_pixels(painter);
}

// Has to run on the painter this paint will use, after _begin_frame has chosen it and before the
// first look is drawn.
void FloorFinishSketchCanvas::_begin_sprites(const QPainter& painter) {
  screen_painter_ = &painter;
  screen_painter_pixels_ = paints_raster_pixels(painter);
  node_images_.begin(painter);
  figure_images_.begin(painter);
  text_images_.begin(painter);
  // What the kept positions and images depend on: pixel ratio, widget size (for what lies out of
  // view) and font family. An equal stamp keeps the memos; a different one empties them.
  const MemoStamp stamp{painter.device() ? painter.device()->devicePixelRatioF() : 1.0, size(), font().family()};
  if (stamp == memo_stamp_) {
    edge_memo_.restart();
    dimension_figure_memo_.restart();
    dimension_memo_.restart();
    text_memo_.restart();
    return;
  }
  memo_stamp_ = stamp;
  edge_memo_.clear();
  dimension_figure_memo_.clear();
  dimension_memo_.clear();
  text_memo_.clear();
  // The remembered node image was made for the old stamp too.
  node_look_ = NodeLook();
}

// Answers from the memo when pen and points match exactly; otherwise runs draw and records what it
// blitted. The result tells whether the figure was dealt with, and on false the caller must stroke
// it itself.
bool FloorFinishSketchCanvas::draw_figure_through(PaintOrderMemo<FigureInputs, FigureOutput>& memo, QPainter& painter,
                                                  const QPen& pen, std::span<const QPointF> points,
                                                  const std::function<bool()>& draw) {
  const QRgb color = pen.color().rgba();
  auto same = [&](const FigureInputs& kept) {
    return kept.color == color && kept.width == pen.widthF() && kept.cap == pen.capStyle() &&
           kept.join == pen.joinStyle() && kept.style == pen.style() && same_points(kept.points, points);
  };
  if (const FigureOutput* kept = memo.find(same)) {
    if (kept->blit) _put_image(painter, kept->blit->at, kept->blit->image);
    // A refusal is kept as well, so a figure that cannot be blitted is not tried again on each
    // paint.
    return kept->drawn;
  }
  std::vector<SketchBlit>& blits = recorded_blits_;
  blits.clear();
  figure_images_.record_into(&blits);
  const bool drawn = draw();
  figure_images_.record_into(nullptr);
  _put_recorded(blits);
  memo.keep({color, pen.widthF(), pen.capStyle(), pen.joinStyle(), pen.style(), FigurePoints(points.begin(), points.end())},
            {drawn, blits.empty() ? std::nullopt : std::optional<SketchBlit>(blits.front())});
  return drawn;
}

// Tests a square of half side reach around the point. Touching the widget's border counts as
// showing, so it may admit too much but does not drop a visible look.
bool FloorFinishSketchCanvas::_shows_on_screen(const QPointF& point, double reach) const {
  return point.x() + reach >= 0.0 && point.y() + reach >= 0.0 && point.x() - reach <= width() &&
         point.y() - reach <= height();
}

// Offers the polyline as a prepared image. False leaves the stroking to the caller, which is the
// case for printing and for fewer than two points.
bool FloorFinishSketchCanvas::_draw_edge_figure(QPainter& painter, const QPen& pen, const std::vector<QPointF>& points) {
  if (points.size() < 2 || !screen_pixels(painter)) return false;
  return draw_figure_through(edge_memo_, painter, pen, points, [&] {
    QRectF reach(points.front(), QSizeF(0.0, 0.0));
    for (const QPointF& point : points) reach |= QRectF(point, QSizeF(0.0, 0.0));
    const double margin = pen.widthF() + 1.0;
    if (!reach.adjusted(-margin, -margin, margin, margin).intersects(QRectF(rect()))) return true;
    return figure_images_.draw_figure(painter, "edge", pen, points, [](QPainter& on, const std::vector<QPointF>& local) {
      on.drawPolyline(local.data(), static_cast<int>(local.size()));
    });
  });
}

void FloorFinishSketchCanvas::_draw_node(QPainter& painter, const QPointF& center, double radius,
                                         const QColor& outline, const QColor& fill, double pen_width) {
  auto draw = [&](QPainter& target, const QPointF& at) {
    target.setPen(QPen(outline, pen_width));
    target.setBrush(fill);
    target.drawEllipse(at, radius, radius);
  };
  // Print gets real ellipses; the prepared image is for screen pixels only.
  if (!screen_pixels(painter)) {
    draw(painter, center);
    return;
  }
  // Half the side of the node's image: the radius, the full pen width and one pixel for smoothing.
  const double half = radius + pen_width + 1.0;
  if (!_shows_on_screen(center, half)) return;
  NodeLook& look = node_look_;
  // Most nodes in a paint share one look, so the last image is held ready and the text key is
  // built only when the look changes.
  if (look.radius != radius || look.outline != outline || look.fill != fill || look.pen_width != pen_width) {
    const QString key = QString("%1|%2|%3|%4").arg(radius).arg(outline.rgba()).arg(fill.rgba()).arg(pen_width);
    look = {radius, outline, fill, pen_width, node_images_.sprite(painter, key, half, draw)};
  }
  // At the whole pixel the painter would round it to, so that a node a hair away from where
  // it was is the same look in the kept frame.
  _put_image(painter, QPointF(qRound(center.x() - half), qRound(center.y() - half)), look.image);
}

// The upright rectangle around the turned 68 by 18 dimension text, used for judging crowding.
// Level it is 68 by 18, upright 18 by 68, and at 45 degrees (68 + 18) * 0.707, or about 61, on
// both sides. The offset must match the one in _draw_segment_dimension.
QRectF FloorFinishSketchCanvas::_dimension_box(const QPointF& start, const QPointF& end) const {
  const QPointF n = unit_normal(start, end);
  const QPointF middle = (start + end) / 2.0 + n * (22.0 * _annotation_scale() * _annotation_side(start, end));
  const double angle = std::atan2(end.y() - start.y(), end.x() - start.x());
  const double c = std::fabs(std::cos(angle));
  const double t = std::fabs(std::sin(angle));
  const double width = 68.0 * c + 18.0 * t;
  const double height = 68.0 * t + 18.0 * c;
  return QRectF(middle.x() - width / 2.0, middle.y() - height / 2.0, width, height);
}

// Mirrors the dimension's offset, hence the minus sign, and keeps a fixed 44 by 20 as edge labels
// are not turned.
QRectF FloorFinishSketchCanvas::_edge_label_box(const QPointF& start, const QPointF& end) const {
  const QPointF n = unit_normal(start, end);
  const QPointF center = (start + end) / 2.0 + n * (-22.0 * _annotation_scale() * _annotation_side(start, end));
  return QRectF(center.x() - 22.0, center.y() - 10.0, 44.0, 20.0);
}

// Decides by edge index which dimensions and labels are drawn. An export shows them all; on screen
// they are thinned, except those of the selected edge.
FloorFinishSketchCanvas::ShownAnnotations FloorFinishSketchCanvas::_shown_annotations() const {
  const size_t count = _screen_segments.size();
  ShownAnnotations shown{std::vector<char>(count, 1), std::vector<char>(count, 1)};
  if (_pdf_export_mode) return shown;
  // Every edge is offered, on the widget or not, so that what shows does not hang on where
  // the view stands. Dimensions and labels lie either side of their edges and are thinned
  // each among their own kind.
  const QPointF anchor = _screen_point(QPointF(0.0, 0.0), _last_bounds, _last_rect);
  LabelCrowding dimensions(anchor);
  LabelCrowding labels(anchor);
  const bool selected = _selected_segment_index >= 0 && static_cast<size_t>(_selected_segment_index) < count;
  if (selected) {
    const ScreenSegment& edge = _screen_segments[static_cast<size_t>(_selected_segment_index)];
    // Kept before the others are offered, so the selected edge's annotations claim their space
    // first.
    dimensions.keep(_dimension_box(edge.start, edge.end));
    labels.keep(_edge_label_box(edge.start, edge.end));
  }
  for (const ScreenSegment& edge : _screen_segments) {
    dimensions.offer(_dimension_box(edge.start, edge.end));
    labels.offer(_edge_label_box(edge.start, edge.end));
  }
  shown.dimension = dimensions.shown();
  shown.label = labels.shown();
  if (selected) {
    // Set regardless of the outcome of the edge's own offer, which was made along with the rest.
    shown.dimension[static_cast<size_t>(_selected_segment_index)] = 1;
    shown.label[static_cast<size_t>(_selected_segment_index)] = 1;
  }
  return shown;
}

// Draws two extension lines, the dimension line, two ticks and a boxed length. During a batch it
// only collects them for _flush_dimension_batch; otherwise it draws at once.
void FloorFinishSketchCanvas::_draw_segment_dimension(QPainter& painter, const QPointF& start, const QPointF& end,
                                                      const QString& length_text) {
  const double a = _annotation_scale();
  const QPointF n = unit_normal(start, end);
  const double offset = 22.0 * a * _annotation_side(start, end);
  const QPointF dim_start = start + n * offset;
  const QPointF dim_end = end + n * offset;
  const QPointF tick = n * (5.0 * a);
  const QLineF lines[] = {{start, dim_start}, {end, dim_end}, {dim_start, dim_end},
                          {dim_start - tick, dim_start + tick}, {dim_end - tick, dim_end + tick}};
  const bool raster = screen_pixels(painter);
  const bool batched = dimension_batch_ && raster;
  // Rounded here already, so the memo, the image key and the drawn text all work with one size.
  const double font_size = raster ? screen_point_size(_scaled_font_size(8.5, 7.5, 12.4)) : _scaled_font_size(8.5, 7.5, 12.4);
  if (batched) {
    auto same = [&](const DimensionInputs& kept) {
      return same_point(kept.start, start) && same_point(kept.end, end) && kept.annotation_scale == a && kept.font_size == font_size &&
             kept.length_text == length_text;
    };
    if (const DimensionOutput* kept = dimension_memo_.find(same)) {
      // A kept entry without a box stands for a dimension out of view; nothing is added to the
      // batch.
      if (kept->box) {
        dimension_batch_->figures.push_back(kept->figure);
        dimension_batch_->boxes.emplace_back(kept->box->at, kept->box->image);
      }
      return;
    }
  }
  // The boxed text reaches at most this far from the dimension's middle.
  constexpr double kBoxReach = 48.0;
  if (raster && !_shows_on_screen((dim_start + dim_end) / 2.0,
                                  kBoxReach + std::hypot(dim_end.x() - dim_start.x(), dim_end.y() - dim_start.y()))) {
    // Remembers the empty outcome, so the next paint at the same place skips this dimension
    // without testing it again.
    if (batched) dimension_memo_.keep({start, end, length_text, a, font_size}, {});
    return;
  }
  if (batched) {
    // The order of these eight points is fixed: _flush_dimension_batch pairs them by index as 0-2,
    // 1-3, 2-3, 4-5 and 6-7.
    dimension_batch_->figures.push_back({start, end, dim_start, dim_end, dim_start - tick, dim_start + tick,
                                         dim_end - tick, dim_end + tick});
  } else if (frame_.recording()) {
    const std::vector<QLineF> kept_lines(std::begin(lines), std::end(lines));
    _put_lines(painter, kept_lines, QPen(kDimensionLine, std::max(1.0, 1.2 * a)));
  } else {
    painter.setPen(QPen(kDimensionLine, std::max(1.0, 1.2 * a)));
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(lines, 5);
  }

  double angle = std::atan2(end.y() - start.y(), end.x() - start.x()) * 180.0 / std::numbers::pi;
  // Turns text that would stand on its head by half a turn: 170 becomes 350, which reads like -10,
  // and -100 becomes 80.
  if (angle > 90.0 || angle < -90.0) angle += 180.0;
  const QRectF box(-34.0, -9.0, 68.0, 18.0);
  const QPointF middle = (dim_start + dim_end) / 2.0;
  auto draw_box = [&](QPainter& target, const QPointF& at, double turn) {
    // Saved and restored so that the shift and turn for one box do not carry over to whatever is
    // drawn next.
    target.save();
    target.translate(at);
    target.rotate(turn);
    target.setPen(Qt::NoPen);
    target.setBrush(QColor(255, 255, 255, 225));
    target.drawRoundedRect(box, 7.0, 7.0);
    _draw_box_text(target, box, length_text, font_size, kDimensionText);
    target.restore();
  };
  if (!screen_pixels(painter)) {
    draw_box(painter, middle, angle);
    return;
  }
  // On screen the boxed text is prepared once per text, size and whole degree and blitted,
  // as a busy boundary draws thousands of them; print draws the vector shapes. Each image
  // is cut to the turned box, since blending its empty corners would cost as much.
  const double turn = std::nearbyint(angle);
  const QString key = SpriteKey(length_text).add(font_size, 0.001).add(turn, 1.0).text();
  auto found = dimension_boxes_.find(key);
  if (found == dimension_boxes_.end()) {
    // Emptied before the new image goes in, so the entry used below is not removed.
    if (dimension_boxes_.size() > kMaximumDimensionBoxes) dimension_boxes_.clear();
    QTransform turning;
    turning.rotate(turn);
    // The image holds the box and its text (text wider than the box still shows whole) and
    // no more, since every empty pixel of it is blended on each paint.
    QFont text_font = font();
    text_font.setPointSizeF(font_size);
    const QFontMetricsF metrics(text_font);
    const double text_width = metrics.horizontalAdvance(length_text) + 2.0;
    const double text_height = metrics.height() + 2.0;
    // Takes the larger of box and text, plus a pixel all round, before it is turned.
    const QRectF content =
        box.united(QRectF(-text_width / 2.0, -text_height / 2.0, text_width, text_height)).adjusted(-1.0, -1.0, 1.0, 1.0);
    const QRectF reach = turning.mapRect(content).toAlignedRect();
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The size is in device pixels and rounded up, so a ratio of 1.5 does not lose the last row or
    // column; the ratio set next lets the painting go on in widget units.
    QImage image(static_cast<int>(std::ceil(reach.width() * ratio)), static_cast<int>(std::ceil(reach.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, so it has to be cleared before blending into it.
    image.fill(Qt::transparent);
    QPainter target(&image);
    target.setRenderHint(QPainter::Antialiasing, true);
    // Moves the box's middle so that the upper left corner of its reach falls on the image's
    // origin. The offset stored below undoes this when the image is placed.
    draw_box(target, -reach.topLeft(), turn);
    target.end();
    found = dimension_boxes_.insert(key, {image, reach.topLeft()});
  }
  const QImage image = found->image;
  // Whole pixels keep the text sharp, and a tiny shift of the edge gives the same blit.
  const QPointF corner(std::nearbyint(middle.x() + found->offset.x()), std::nearbyint(middle.y() + found->offset.y()));
  if (batched) {
    dimension_batch_->boxes.emplace_back(corner, image);
    // Figure and box are kept as a pair, so a later hit can feed the batch without working out
    // either.
    dimension_memo_.keep({start, end, length_text, a, font_size},
                         {dimension_batch_->figures.back(), SketchBlit{corner, image}});
  } else
    _put_image(painter, corner, image);
}

// Needs a matching _flush_dimension_batch: until then, dimensions drawn on screen are only
// collected.
void FloorFinishSketchCanvas::_begin_dimension_batch() {
  dimension_batch_.emplace();
  dimension_batch_->figures.reserve(_segments.size());
  dimension_batch_->boxes.reserve(_segments.size());
}

void FloorFinishSketchCanvas::_flush_dimension_batch(QPainter& painter) {
  if (!dimension_batch_) return;
  // Taken out and reset before drawing, so the canvas is no longer in batch mode while the
  // collected parts go out.
  DimensionBatch batch = std::move(*dimension_batch_);
  dimension_batch_.reset();
  const QPen pen(kDimensionLine, std::max(1.0, 1.2 * _annotation_scale()));
  // Short dimensions are blitted from prepared images of their five lines; long ones are
  // stroked together in one go.
  for (const FigurePoints& figure : batch.figures) {
    const bool blitted = draw_figure_through(dimension_figure_memo_, painter, pen, figure, [&] {
      const std::vector<QPointF> points(figure.begin(), figure.end());
      return figure_images_.draw_figure(painter, "dimension", pen, points, [](QPainter& on, const std::vector<QPointF>& p) {
        const QLineF local[] = {{p[0], p[2]}, {p[1], p[3]}, {p[2], p[3]}, {p[4], p[5]}, {p[6], p[7]}};
        on.drawLines(local, 5);
      });
    });
    // A figure that was not blitted adds its five lines to the common stroke.
    if (!blitted)
      batch.lines.insert(batch.lines.end(), {QLineF(figure[0], figure[2]), QLineF(figure[1], figure[3]),
                                             QLineF(figure[2], figure[3]), QLineF(figure[4], figure[5]),
                                             QLineF(figure[6], figure[7])});
  }
  if (!batch.lines.empty()) _put_lines(painter, batch.lines, pen);
  // The boxes follow after all the lines, so that no neighbour's dimension line runs across a
  // length text.
  for (const auto& [corner, image] : batch.boxes) _put_image(painter, corner, image);
}

// Only the selected edge shows handles, so only its ends can be dragged or toggled by the pointer.
// An index beyond the painted edges shows none.
void FloorFinishSketchCanvas::_paint_segment_handles(QPainter& painter) {
  const int index = _selected_segment_index;
  if (index < 0 || index >= static_cast<int>(_screen_segments.size())) return;
  const double ring = _scaled_radius(7.0, 4.2, 7.5);
  const double dot = _scaled_radius(3.4, 2.0, 3.6);
  // The hit radius is larger than the drawn ring, 12 against 7 at zoom 1, to make the handle
  // easier to grab.
  const double hit = _scaled_radius(12.0, 8.0, 12.0);
  for (const char* endpoint_name : {"start", "end"}) {
    const QString endpoint(endpoint_name);
    const QPointF center = endpoint == "start" ? _screen_segments[static_cast<size_t>(index)].start
                                               : _screen_segments[static_cast<size_t>(index)].end;
    const bool detached = _endpoint_detached(index, endpoint);
    _put_handle(painter, center, ring, dot, QPen(kEdge, 1.8), detached ? QColor("#ffe0c2") : QColor("#ffffff"),
                detached ? QColor("#d35400") : kSelectedEdge);
    // The stored index is the row's index in _segments at this paint, which the press and
    // double-click handlers work with.
    _segment_handle_hits.push_back({index, endpoint, center, hit});
  }
}

// Draws the nodes and fills two lists along the way: _screen_nodes for snapping, with the exact
// world point, and _node_hits for presses.
void FloorFinishSketchCanvas::_paint_nodes(QPainter& painter, bool snap_ring) {
  const double hit = _scaled_radius(10.0, 6.0, 10.0);
  const double plain = _scaled_radius(5.0, 3.0, 6.5);
  const double selected = _scaled_radius(6.5, 3.0, 6.5);
  const QColor outline("#5b7393");
  const auto nodes = _world_nodes();
  _screen_nodes.reserve(nodes.size());
  _node_hits.reserve(nodes.size());
  for (const auto& [key, world] : nodes) {
    const QPointF point = _screen_point(world, _last_bounds, _last_rect);
    _screen_nodes.push_back({key, point, world});
    _node_hits.push_back({key, point, hit});
    const bool is_selected = _selected_node_key && *_selected_node_key == key;
    _draw_node(painter, point, is_selected ? selected : plain, outline,
               is_selected ? QColor("#ffe9bf") : QColor("#ffffff"), 1.5);
    // Marks the node a dragged endpoint is snapped to at present; the key is cleared when the
    // endpoint leaves it or the drag ends.
    if (snap_ring && _snap_target_key && *_snap_target_key == key)
      _put_ring(painter, point, _scaled_radius(10.0, 7.0, 10.5), QPen(QColor("#d35400"), 2.0));
  }
}

void FloorFinishSketchCanvas::_paint_voids(QPainter& painter) {
  const double padding = _scaled_radius(6.0, 4.0, 6.0);
  const double font_size = _scaled_font_size(8.5, 7.5, 12.4);
  for (int i = 0; i < static_cast<int>(_voids.size()); ++i) {
    const Json& row = _voids[static_cast<size_t>(i)];
    const rows::VoidRow hole = rows::read_void_row(row);
    const double cx = hole.center.x;
    const double cy = hole.center.y;
    const double hw = std::max(kMinimumHalfVoid, hole.width_m / 2.0);
    const double hl = std::max(kMinimumHalfVoid, hole.length_m / 2.0);
    QPolygonF polygon;
    // The corners run around the rectangle; in another order the polygon would cross itself.
    for (const QPointF& corner : {QPointF(cx - hw, cy - hl), QPointF(cx + hw, cy - hl), QPointF(cx + hw, cy + hl),
                                  QPointF(cx - hw, cy + hl)})
      polygon << _screen_point(corner, _last_bounds, _last_rect);
    // The selected void differs by its denser fill only, alpha 80 instead of 46.
    _put_polygon(painter, polygon, QPen(kVoid, 2.3), QColor(217, 51, 51, i == _selected_void_index ? 80 : 46));
    QPointF mean;
    for (const QPointF& point : polygon) mean += point;
    mean /= 4.0;
    _draw_box_text(painter, QRectF(mean.x() - 28.0, mean.y() - 10.0, 56.0, 20.0), _numbered_label("V-", i + 1),
                   font_size, kVoidText);
    // The hit keeps the void's world centre, from which a press works out the grip offset.
    _void_hits.push_back({i, polygon.boundingRect().adjusted(-padding, -padding, padding, padding), cx, cy});
  }
}

// Rebuilds the hit lists and paints from the bottom up: background, area, edges, selected edge,
// dimensions, labels, handles, nodes, voids. The pointer code depends on the lists and on
// _last_bounds and _last_rect, which are set here.
void FloorFinishSketchCanvas::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter screen(this);
  screen.setRenderHint(QPainter::Antialiasing, true);
  QPainter& painter = _begin_frame(screen);
  _begin_sprites(painter);
  _paint_background(painter, _drawing_rect());
  // Cleared before the early return below, so an emptied boundary leaves nothing behind that could
  // still be hit.
  _screen_segments.clear();
  _screen_nodes.clear();
  _node_hits.clear();
  _void_hits.clear();
  _segment_handle_hits.clear();
  // Without edges only the message is shown, and voids are neither drawn nor listed. The frame
  // still has to be finished, or the recorded looks would not reach the widget.
  if (_segments.empty()) {
    _paint_empty_message(painter, _drawing_rect());
    _finish_frame(screen);
    return;
  }
  // Set before the first _screen_point call of this paint, as the nodes and voids further down
  // read both members too.
  _last_rect = _drawing_rect();
  _last_bounds = _fitted_bounds();
  const std::vector<EdgeRow>& rows = edge_rows();
  _screen_segments.reserve(rows.size());
  for (const EdgeRow& row : rows)
    _screen_segments.push_back(
        {_screen_point(row.start, _last_bounds, _last_rect), _screen_point(row.end, _last_bounds, _last_rect)});

  if (_screen_segments.size() >= 2) {
    QPolygonF area;
    area.reserve(static_cast<qsizetype>(_screen_segments.size() + 1));
    bool joined = true;
    for (size_t i = 0; i < _screen_segments.size(); ++i) {
      // Takes each edge's start, and the last edge's end after the loop, so n edges give n + 1
      // points. A gap between neighbours clears joined and rules out the row fill.
      area << _screen_segments[i].start;
      if (i > 0 && _screen_segments[i - 1].end != _screen_segments[i].start) joined = false;
    }
    area << _screen_segments.back().end;
    _paint_boundary_area(painter, area, joined);
  }

  const double font_size = _scaled_font_size(8.5, 7.5, 12.4);
  // The edges stroked as runs: joined neighbours of one look make one round-joined line,
  // which draws as the separate round-capped edges do at a fraction of the cost. The
  // selected edge goes on top.
  auto look_of = [this](int i) { return i == _selected_segment_index ? 2 : _no_skirting_segments.count(i) ? 1 : 0; };
  const QColor looks[] = {kEdge, kNoSkirtingEdge, kSelectedEdge};
  const double widths[] = {3.6, 3.6, 4.4};
  auto edge_pen = [](const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
  };
  auto stroke = [&](const QPolygonF& run, const QColor& color, double width) { _put_polyline(painter, run, edge_pen(color, width)); };
  // On screen short edges are blitted, a few joined neighbours of one look together, which
  // draws as the runs do: a zoom step to a new scale then prepares an image per group, not
  // per edge. A group ends at a change of look, a gap, every kEdgesPerGroup-th edge (so an
  // edit regroups its own group only) and before it would reach past kGroupReach pixels.
  constexpr int kEdgesPerGroup = 16;
  constexpr double kGroupReach = 24.0;
  const QPen figure_pens[] = {edge_pen(looks[0], widths[0]), edge_pen(looks[1], widths[1])};
  const bool grouped = screen_pixels(painter);
  QPolygonF run;
  int run_look = -1;
  // Extends the run while look and joint match; otherwise strokes what was gathered and starts
  // anew. Edges A-B and B-C of one look become the run A, B, C, while a following D-E first
  // strokes that run.
  auto into_run = [&](const QPointF& start, const QPointF& end, int look) {
    const bool joins = look == run_look && !run.isEmpty() && run.back() == start;
    if (!joins) {
      // A finished run has a valid look; before the first edge the run is empty, so the -1 in
      // run_look is not used as an index.
      if (run.size() >= 2) stroke(run, looks[run_look], widths[run_look]);
      run.clear();
      run << start;
      run_look = look;
    }
    run << end;
  };
  std::vector<QPointF> group;
  int group_look = -1;
  QRectF group_reach;
  // Tries the gathered short edges as one image. If that is refused, they pass singly into the run
  // with their full points, not the simplified ones.
  auto flush_group = [&] {
    if (group.size() >= 2 && !_draw_edge_figure(painter, figure_pens[group_look], screen_simplified(group))) {
      for (size_t k = 1; k < group.size(); ++k) into_run(group[k - 1], group[k], group_look);
    }
    group.clear();
  };
  for (int i = 0; i < static_cast<int>(_screen_segments.size()); ++i) {
    const ScreenSegment& segment = _screen_segments[static_cast<size_t>(i)];
    const int look = look_of(i);
    if (look == 2) continue;
    const QRectF reach = QRectF(segment.start, segment.end).normalized();
    if (grouped && reach.width() <= kGroupReach && reach.height() <= kGroupReach) {
      const QRectF joined = group_reach | reach;
      // For example, edge 16 opens a new group even if it joins edge 15, so an edit to edge 3
      // leaves the images from 16 on as they were.
      if (group.empty() || look != group_look || group.back() != segment.start || i % kEdgesPerGroup == 0 ||
          joined.width() > kGroupReach || joined.height() > kGroupReach) {
        flush_group();
        group.push_back(segment.start);
        group_look = look;
        group_reach = reach;
      } else {
        group_reach = joined;
      }
      group.push_back(segment.end);
      continue;
    }
    // A long edge closes the group first, so edges go out in row order.
    flush_group();
    if (_draw_edge_figure(painter, figure_pens[look], {segment.start, segment.end})) continue;
    into_run(segment.start, segment.end, look);
  }
  // The group is flushed before the run, since a refused group still adds its edges to the run.
  flush_group();
  if (run.size() >= 2) stroke(run, looks[run_look], widths[run_look]);
  if (_selected_segment_index >= 0 && _selected_segment_index < static_cast<int>(_screen_segments.size())) {
    const ScreenSegment& segment = _screen_segments[static_cast<size_t>(_selected_segment_index)];
    // The selected edge was left out of the loop above, so it is drawn just once, over its
    // neighbours' round ends.
    if (!_draw_edge_figure(painter, edge_pen(kSelectedEdge, 4.4), {segment.start, segment.end}))
      stroke(QPolygonF({segment.start, segment.end}), kSelectedEdge, 4.4);
  }
  const ShownAnnotations shown = _shown_annotations();
  _begin_dimension_batch();
  for (int i = 0; i < static_cast<int>(_screen_segments.size()); ++i) {
    // The flags, the screen edges and the text rows all run by the same index.
    if (!shown.dimension[static_cast<size_t>(i)]) continue;
    const ScreenSegment& segment = _screen_segments[static_cast<size_t>(i)];
    _draw_segment_dimension(painter, segment.start, segment.end, rows[static_cast<size_t>(i)].length_text);
  }
  _flush_dimension_batch(painter);
  for (int i = 0; i < static_cast<int>(_screen_segments.size()); ++i) {
    if (!shown.label[static_cast<size_t>(i)]) continue;
    const ScreenSegment& segment = _screen_segments[static_cast<size_t>(i)];
    _draw_box_text(painter, _edge_label_box(segment.start, segment.end), _numbered_label("E-", i + 1), font_size,
                   kLabelText);
  }
  _paint_segment_handles(painter);
  _paint_nodes(painter);
  _paint_voids(painter);
  _finish_frame(screen);
}

// ---- the kept frame -------------------------------------------------------------------

QPainter& FloorFinishSketchCanvas::_begin_frame(QPainter& screen) {
  if (!paints_raster_pixels(screen)) {
    frame_.clear();
    return screen;
  }
  return frame_.begin(size());
}

void FloorFinishSketchCanvas::_finish_frame(QPainter& screen) {
  // Nothing to do when the paint went straight to the target.
  if (frame_.recording()) frame_.finish(screen);
}

// The single exit for prepared images, so callers need not know whether a frame is being recorded.
void FloorFinishSketchCanvas::_put_image(QPainter& painter, const QPointF& at, const QImage& image) {
  if (frame_.recording())
    frame_.image(at, image);
  else
    painter.drawImage(at, image);
}

void FloorFinishSketchCanvas::_put_recorded(const std::vector<SketchBlit>& blits) {
  // Drawn through the recorder, they showed nowhere: the frame takes them.
  if (!frame_.recording()) return;
  for (const SketchBlit& blit : blits) frame_.image(blit.at, blit.image);
}

// The signature has to hold everything that changes what draw paints, for it stands for the look
// in the frame. Without a recording frame, bounds and signature are not used.
void FloorFinishSketchCanvas::_put_look(QPainter& painter, const QRectF& bounds, QByteArray signature,
                                        const std::function<void(QPainter&)>& draw) {
  if (frame_.recording())
    frame_.look(bounds, std::move(signature), draw);
  else
    draw(painter);
}

namespace {

// Colour, width, style, cap and join in a fixed order. The 32-bit colour fits a double exactly, so
// no two colours fall together.
QByteArray pen_signature(const QPen& pen) {
  return SketchFrame::signature({static_cast<double>(pen.color().rgba()), pen.widthF(), static_cast<double>(pen.style()),
                                 static_cast<double>(pen.capStyle()), static_cast<double>(pen.joinStyle())});
}

}  // namespace

void FloorFinishSketchCanvas::_put_polyline(QPainter& painter, const QPolygonF& points, const QPen& pen) {
  QByteArray signature = pen_signature(pen);
  for (const QPointF& point : points) SketchFrame::append(signature, {point.x(), point.y()});
  // Points and pen are captured by value, so the callable does not lean on the caller's variables;
  // the run handed in is cleared and filled again soon after.
  _put_look(painter, reach_of(points, pen.widthF()), std::move(signature), [points, pen](QPainter& on) {
    on.setPen(pen);
    on.setBrush(Qt::NoBrush);
    on.drawPolyline(points);
  });
}

void FloorFinishSketchCanvas::_put_polygon(QPainter& painter, const QPolygonF& points, const QPen& pen,
                                           const QColor& fill) {
  QByteArray signature = pen_signature(pen);
  // The fill belongs to the signature as well: selecting a void changes only its alpha, and the
  // look has to count as new.
  SketchFrame::append(signature, {static_cast<double>(fill.rgba())});
  for (const QPointF& point : points) SketchFrame::append(signature, {point.x(), point.y()});
  _put_look(painter, reach_of(points, pen.widthF()), std::move(signature), [points, pen, fill](QPainter& on) {
    on.setPen(pen);
    on.setBrush(fill);
    on.drawPolygon(points);
  });
}

void FloorFinishSketchCanvas::_put_lines(QPainter& painter, const std::vector<QLineF>& lines, const QPen& pen) {
  if (!frame_.recording()) {
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    return;
  }
  // A painter strokes lines sixteen to a path; each such group is one look, so that a
  // change redraws its group only.
  constexpr size_t kLinesPerStroke = 16;
  // Forty lines give groups of 16, 16 and 8; an empty list gives none.
  for (size_t first = 0; first < lines.size(); first += kLinesPerStroke) {
    const std::vector<QLineF> group(lines.begin() + static_cast<std::ptrdiff_t>(first),
                                    lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), first + kLinesPerStroke)));
    QByteArray signature = pen_signature(pen);
    // Collects both ends of each line only to find the group's bounds.
    QPolygonF ends;
    for (const QLineF& line : group) {
      SketchFrame::append(signature, {line.x1(), line.y1(), line.x2(), line.y2()});
      ends << line.p1() << line.p2();
    }
    frame_.look(reach_of(ends, pen.widthF()), std::move(signature), [group, pen](QPainter& on) {
      on.setPen(pen);
      on.setBrush(Qt::NoBrush);
      on.drawLines(group.data(), static_cast<int>(group.size()));
    });
  }
}

void FloorFinishSketchCanvas::_put_handle(QPainter& painter, const QPointF& center, double ring, double dot, const QPen& pen,
                                          const QColor& ring_fill, const QColor& dot_fill) {
  QByteArray signature = pen_signature(pen);
  SketchFrame::append(signature, {center.x(), center.y(), ring, dot, static_cast<double>(ring_fill.rgba()),
                                  static_cast<double>(dot_fill.rgba())});
  // Whichever circle is larger decides the bounds. A ring of 7 with a pen of 1.8 gives 8.8, so a
  // square of 17.6.
  const double reach = std::max(ring, dot) + pen.widthF();
  _put_look(painter, QRectF(center.x() - reach, center.y() - reach, 2.0 * reach, 2.0 * reach), std::move(signature),
            [=](QPainter& on) {
              on.setPen(pen);
              on.setBrush(ring_fill);
              on.drawEllipse(center, ring, ring);
              // The dot goes on after the ring, whose fill would cover it otherwise.
              on.setBrush(dot_fill);
              on.drawEllipse(center, dot, dot);
            });
}

void FloorFinishSketchCanvas::_put_ring(QPainter& painter, const QPointF& center, double radius, const QPen& pen) {
  QByteArray signature = pen_signature(pen);
  SketchFrame::append(signature, {center.x(), center.y(), radius});
  const double reach = radius + pen.widthF();
  _put_look(painter, QRectF(center.x() - reach, center.y() - reach, 2.0 * reach, 2.0 * reach), std::move(signature),
            [=](QPainter& on) {
              on.setPen(pen);
              // Left unfilled, so the node under the ring stays visible.
              on.setBrush(Qt::NoBrush);
              on.drawEllipse(center, radius, radius);
            });
}

}  // namespace kalvoro::ui
