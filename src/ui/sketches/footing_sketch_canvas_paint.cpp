// Construction, the model copies, the queries, the view and the painting of the axis-grid
// canvas. Every paint empties and rebuilds the hit lists.
#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEngine>
#include <QPolygonF>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <numbers>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/text.h"
#include "core/geometry/grid_sketch.h"
#include "core/geometry/sketch_rows.h"
#include "ui/sketches/footing_sketch_canvas.h"
#include "ui/sketches/sketch_crowding.h"

namespace kalvoro::ui {

namespace grid = geometry::grid_sketch;
using geometry::PointXY;

namespace {

constexpr double kRotationTolerance = 1e-9;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double kHeadTurn = std::numbers::pi / 7.0;
constexpr double kPrintAxisMargin = 0.12;  // m, around the print rectangle
constexpr double kMinimumAxisBox = 0.001;  // m, each side of an axis's box
constexpr int kBlinkIntervalMs = 360;
constexpr double kAxisWidth = 1.2;          // px, an axis's dashes across
constexpr double kSelectedAxisWidth = 1.8;  // px
constexpr double kLongestWrittenAxisPx = 1e6;
constexpr double kDashStepsPerPx = 16.0;  // a line's dashes are laid in sixteenths of a pixel

const QColor kBackground("#fbfcff");
const QColor kGridLine("#edf2f8");
const QColor kIndicator("#9aa9bf");
const QColor kIndicatorText("#7186a4");
const QColor kAxis("#9aa7bb");
const QColor kSelectedAxis("#3e6ca8");
const QColor kNodeBorder("#8a97ad");
// A selected node's radius and the insert border, which the marks reckon with too, are the class's.
constexpr double kNodeRadius = 5.0;       // px
constexpr double kNodeBorderWidth = 1.2;  // px
const QColor kNodeFill("#ffffff");
const QColor kItemOutline("#264e80");
const QColor kSelectedOutline("#d99111");
const QColor kItemFill("#eef4fb");
const QColor kCentreCross("#b0b9c9");
const QColor kMarkText("#27446e");
const QColor kBadgeBorder("#d2dbe7");
const QColor kHandleFill("#ffffff");
const QColor kRotation("#2f8f4f");
const QColor kAnchorFill("#dff6e6");
const QColor kRotationLabelBorder("#9fd2ad");
const QColor kRotationLabelFill("#ecfbf1");

QPointF point_of(const PointXY& p) { return {p.x, p.y}; }

QPen pen(const QColor& color, double width, Qt::PenStyle style = Qt::SolidLine) {
  QPen result(color, width, style);
  result.setCapStyle(Qt::RoundCap);
  return result;
}

// The base point size of a painter's font.
double base_font_size(const QFont& font) {
  if (font.pointSizeF() > 0) return font.pointSizeF();
  if (font.pointSize() > 0) return font.pointSize();
  return 8.5;
}

// An arrow head of two strokes from the tip, each turned to one side of the backward
// direction (screen angle of the shaft given).
void draw_head(QPainter& painter, const QPointF& tip, double shaft_angle, double length) {
  for (double side : {-1.0, 1.0}) {
    const double a = shaft_angle + std::numbers::pi + side * kHeadTurn;
    painter.drawLine(tip, tip + QPointF(length * std::cos(a), length * std::sin(a)));
  }
}


// The dashes of a line along a screen axis (x for a horizontal line, y for a vertical one)
// from `from` to `to`, `width` across, in Qt's dash line pattern (4 on, 2 off, in widths).
template <class Add>
void lay_dashes(const QPointF& from, const QPointF& to, double width, bool horizontal, Add&& add) {
  const double on = 4.0 * width;
  const double period = 6.0 * width;
  const double start = horizontal ? from.x() : from.y();
  const double stop = horizontal ? to.x() : to.y();
  const double across = (horizontal ? (from.y() + to.y()) : (from.x() + to.x())) / 2.0 - width / 2.0;
  const double length = std::fabs(stop - start);
  const double step = start <= stop ? 1.0 : -1.0;
  for (double t = 0.0; t < length; t += period) {
    const double p0 = start + step * t;
    const double p1 = start + step * std::min(t + on, length);
    const double low = std::min(p0, p1);
    const double extent = std::fabs(p1 - p0);
    add(horizontal ? QRectF(low, across, extent, width) : QRectF(across, low, width, extent));
  }
}

// A dashed line in the pen's dash pattern (Qt's dash line: 4 on, 2 off, in pen widths).
// On the raster engine a line along the screen's axes is laid as solid dash boxes, which
// costs a fraction of stroking thousands of dashes; slanted lines and print use the pen.
// Given `images`, a long line is blitted from a prepared image of its dashes, which lands
// on the same pixels since it is keyed by the line's length and its fraction of a pixel.
void draw_dashed_line(QPainter& painter, const QPointF& a, const QPointF& b, const QPen& dashed,
                      SketchSpriteCache* images = nullptr) {
  const bool horizontal = std::fabs(a.y() - b.y()) < 0.5;
  const bool vertical = std::fabs(a.x() - b.x()) < 0.5;
  if (!paints_raster_pixels(painter) || (!horizontal && !vertical)) {
    painter.setPen(dashed);
    painter.drawLine(a, b);
    return;
  }
  const double width = std::max(1.0, dashed.widthF());
  const QColor color = dashed.color();
  auto lay = [&](QPainter& target, const QPointF& from, const QPointF& to) {
    // All the dashes of the line in one call: the set-up per call costs more than a dash.
    QVarLengthArray<QRectF, 256> dashes;
    lay_dashes(from, to, width, horizontal, [&](const QRectF& dash) { dashes.append(dash); });
    target.setPen(Qt::NoPen);
    target.setBrush(color);
    target.drawRects(dashes.constData(), static_cast<int>(dashes.size()));
  };
  constexpr double kShortestBlittedLinePx = 48.0;
  constexpr double kStepsPerPx = kDashStepsPerPx;
  const double length = horizontal ? std::fabs(b.x() - a.x()) : std::fabs(b.y() - a.y());
  const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
  const QPen saved_pen = painter.pen();
  const QBrush saved_brush = painter.brush();
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (images && length >= kShortestBlittedLinePx && std::isfinite(length) && length < 1e5) {
    const QPointF anchor(std::floor(a.x()), std::floor(a.y()));
    const QPointF from(std::nearbyint((a.x() - anchor.x()) * kStepsPerPx) / kStepsPerPx,
                       std::nearbyint((a.y() - anchor.y()) * kStepsPerPx) / kStepsPerPx);
    const QPointF to(std::nearbyint((b.x() - anchor.x()) * kStepsPerPx) / kStepsPerPx,
                     std::nearbyint((b.y() - anchor.y()) * kStepsPerPx) / kStepsPerPx);
    const QString key = SpriteKey("dashes")
                            .add(static_cast<qint64>(color.rgba()))
                            .add(width, 0.001)
                            .add(horizontal ? 1 : 0)
                            .add(from.x(), 1.0 / kStepsPerPx)
                            .add(from.y(), 1.0 / kStepsPerPx)
                            .add(to.x(), 1.0 / kStepsPerPx)
                            .add(to.y(), 1.0 / kStepsPerPx)
                            .text();
    const QRectF area = QRectF(from, to).normalized().adjusted(-width - 1.0, -width - 1.0, width + 1.0, width + 1.0);
    images->draw(painter, anchor, key, area, [&](QPainter& on_image) {
      on_image.setRenderHint(QPainter::Antialiasing, false);
      lay(on_image, from, to);
    });
  } else {
    lay(painter, a, b);
  }
  painter.setPen(saved_pen);
  painter.setBrush(saved_brush);
  painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

// An item's box on screen: a round item's square, else its outline's bounds.
QRectF item_screen_box(const grid::ItemGeometry& item, const grid::GridViewTransform& view, QPolygonF* outline) {
  const PointXY c = item.center;
  if (item.shape == geometry::grid_sketch::ItemShape::Round) {
    const double w = std::max(item.length, item.width);
    return QRectF(view.to_screen({c.x - w / 2.0, c.y + w / 2.0}), view.to_screen({c.x + w / 2.0, c.y - w / 2.0}))
        .normalized();
  }
  if (!outline) {
    if (item.outline.empty()) return {};
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (const PointXY& point : item.outline) {
      const QPointF at = view.to_screen(point_of(point));
      left = std::min(left, at.x());
      right = std::max(right, at.x());
      top = std::min(top, at.y());
      bottom = std::max(bottom, at.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
  }
  outline->clear();
  outline->reserve(static_cast<qsizetype>(item.outline.size()));
  for (const PointXY& point : item.outline) *outline << view.to_screen(point_of(point));
  return outline->boundingRect();
}

QString item_mark(const Json& row, int index) {
  QString mark = to_qstring(trim(value_text(row, "mark")));
  return mark.isEmpty() ? to_qstring(grid::_format_footing_mark(index)) : mark;
}

// The centre of a label of `size` on the axis from `a` to `b`: its middle, or where that is
// taken, the nearest place along the axis whose box is clear of every obstacle (the middle
// where none is).
QPointF axis_label_center(const QPointF& a, const QPointF& b, const QSizeF& size, const std::vector<QRectF>& taken) {
  const QPointF middle = (a + b) / 2.0;
  const QRectF at_middle(middle.x() - size.width() / 2.0, middle.y() - size.height() / 2.0, size.width(),
                         size.height());
  const double length = QLineF(a, b).length();
  if (!(length > 1.0) || length > 1e6 ||
      std::none_of(taken.begin(), taken.end(), [&](const QRectF& rect) { return rect.intersects(at_middle); })) {
    return middle;
  }
  const QPointF along = (b - a) / length;
  // Each obstacle takes an open stretch of shifts from the middle: where the label's box
  // would overlap it on both screen axes.
  std::vector<std::pair<double, double>> blocked;
  auto stretch = [](double gap, double reach, double step, double& low, double& high) {
    if (std::fabs(step) < 1e-12) {
      if (std::fabs(gap) >= reach) return false;
      low = -1e18;
      high = 1e18;
      return true;
    }
    low = (gap - reach) / step;
    high = (gap + reach) / step;
    if (low > high) std::swap(low, high);
    return true;
  };
  for (const QRectF& rect : taken) {
    double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
    if (!stretch(rect.center().x() - middle.x(), (size.width() + rect.width()) / 2.0, along.x(), x_low, x_high) ||
        !stretch(rect.center().y() - middle.y(), (size.height() + rect.height()) / 2.0, along.y(), y_low, y_high)) {
      continue;
    }
    const double low = std::max(x_low, y_low);
    const double high = std::min(x_high, y_high);
    if (low < high) blocked.emplace_back(low, high);
  }
  std::sort(blocked.begin(), blocked.end());
  // The stretch holding the middle, grown by every stretch it overlaps; its ends are the
  // nearest free places on either side. In order of their starts the stretches fall into
  // runs that overlap within the clearance, the next run starting clear of the last: the
  // stretch is the runs that reach the middle.
  constexpr double kClearance = 0.5;  // px, so rounding leaves no overlap
  double low = 0.0, high = 0.0;
  const auto take = [&](double run_low, double run_high) {
    if (run_low < kClearance && run_high > -kClearance) {
      low = std::min(low, run_low);
      high = std::max(high, run_high);
    }
  };
  for (size_t first = 0; first < blocked.size();) {
    double run_high = blocked[first].second;
    size_t next = first + 1;
    while (next < blocked.size() && blocked[next].first < run_high + kClearance) {
      run_high = std::max(run_high, blocked[next].second);
      ++next;
    }
    take(blocked[first].first, run_high);
    first = next;
  }
  const double half = length / 2.0;
  const double before = low - kClearance;
  const double after = high + kClearance;
  const bool before_fits = before >= -half;
  const bool after_fits = after <= half;
  if (!before_fits && !after_fits) return middle;
  const double shift = !after_fits || (before_fits && -before < after) ? before : after;
  return middle + along * shift;
}

}  // namespace

FootingSketchCanvas::FootingSketchCanvas(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setMinimumHeight(520);
  _insert_blink_timer.setInterval(kBlinkIntervalMs);
  connect(&_insert_blink_timer, &QTimer::timeout, this, &FootingSketchCanvas::on_blink_tick);
}

FootingSketchCanvas::~FootingSketchCanvas() = default;

DimensionRequest DimensionRequest::from_json(const Json& hit) {
  const auto index = value_int(hit, dimension_hit_keys::index.key,
                               static_cast<long long>(dimension_hit_keys::index.number_default));
  return {value_text(hit, dimension_hit_keys::kind.key), static_cast<int>(index)};
}

Json FootingSketchCanvas::DimensionHit::to_json() const {
  return Json{{dimension_hit_keys::kind.key, to_utf8(kind)},
              {dimension_hit_keys::index.key, index},
              {dimension_hit_keys::rect.key, Json::array({rect.x(), rect.y(), rect.width(), rect.height()})}};
}

// ---- the dialog's way in -----------------------------------------------------------------

void FootingSketchCanvas::set_state(const Json& axis_segments, const Json& footings, const StateOptions& options) {
  _axis_segments = grid::_normalize_axis_segments(axis_segments);
  _footings = grid::_copy_rows(footings);
  _selected_footing_index = options.selected_footing_index;
  _selected_axis_index = options.selected_axis_index;
  const QString key = options.selected_node_key.trimmed();
  _selected_node_key = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
  _insert_mode = options.insert_mode;
  update_blink_state();
  update();
}

void FootingSketchCanvas::set_min_item_dimension(const Json& value) {
  const auto number = to_optional_double(value);
  _min_item_dimension = number ? std::max(0.01, *number) : grid::kDefaultMinItemDimension;
  update();
}

void FootingSketchCanvas::configure_insert_node_highlight(const InsertHighlight& options) {
  if (options.border_color) _insert_node_border_color = *options.border_color;
  if (options.fill_color) _insert_node_fill_color = *options.fill_color;
  if (options.blink_enabled) _insert_node_blink_enabled = *options.blink_enabled;
  if (options.blink_fill_a) _insert_node_blink_fill_a = *options.blink_fill_a;
  if (options.blink_fill_b) _insert_node_blink_fill_b = *options.blink_fill_b;
  update_blink_state();
  update();
}

// ---- queries -----------------------------------------------------------------------------

std::vector<FootingSketchCanvas::GridNode> FootingSketchCanvas::_collect_nodes() const {
  return grid::_collect_nodes(_axis_segments);
}

std::pair<std::vector<double>, std::vector<double>> FootingSketchCanvas::_derived_axes() const {
  return grid::_derived_axes(_axis_segments);
}

PointXY FootingSketchCanvas::_resolve_footing_center(const Json& row) const {
  return grid::_resolve_footing_center(row, _axis_segments);
}

std::vector<FootingSketchCanvas::AxisEndpointRef> FootingSketchCanvas::_axis_endpoint_refs_for_point(
    const PointXY& point) const {
  return grid::_axis_endpoint_refs_for_point(_axis_segments, point);
}

QRectF FootingSketchCanvas::_bounds_rect() const {
  return grid::_bounds_rect(_axis_segments, _footings, _min_item_dimension, _pdf_export_mode);
}

QRectF FootingSketchCanvas::_pdf_content_bounds_rect() const {
  return grid::_pdf_content_bounds_rect(_axis_segments, _footings, _min_item_dimension);
}

FootingSketchCanvas::ItemShape FootingSketchCanvas::_item_shape(const Json& row) { return grid::_item_shape(row); }

double FootingSketchCanvas::_display_item_dimension(const Json& value) const {
  return grid::_display_item_dimension(value, _min_item_dimension);
}

geometry::Polygon FootingSketchCanvas::_item_world_polygon(const Json& row) const {
  return grid::_item_world_polygon(row, _axis_segments, _min_item_dimension);
}

QRectF FootingSketchCanvas::_item_world_bounds(const Json& row) const {
  return grid::_item_world_bounds(row, _axis_segments, _min_item_dimension);
}

Json FootingSketchCanvas::_move_axis_node_to_world(const std::vector<AxisEndpointRef>& refs,
                                                   const PointXY& point) const {
  return grid::_move_axis_node_to_world(_axis_segments, refs, point);
}

// ---- view --------------------------------------------------------------------------------

grid::GridViewTransform FootingSketchCanvas::view_transform(const QRectF& bounds, const QRectF& rect) const {
  return grid::grid_view_transform(bounds, rect, _view_scale, _view_offset, _pdf_export_mode);
}

grid::GridViewTransform FootingSketchCanvas::current_view() const {
  if (painted_) return view_transform(_last_bounds, _last_rect);
  const QRectF bounds = _pdf_export_mode ? _pdf_content_bounds_rect() : _bounds_rect();
  return view_transform(bounds, grid::_view_rect(QRectF(rect()), _pdf_export_mode));
}

QPointF FootingSketchCanvas::_screen_point(const QPointF& world) const { return current_view().to_screen(world); }

QPointF FootingSketchCanvas::_world_point(const QPointF& screen) const { return current_view().to_world(screen); }

double FootingSketchCanvas::text_multiplier() const {
  if (!_pdf_export_mode) return 1.0;
  const double m = _pdf_drawing_text_scale_multiplier;
  if (!std::isfinite(m) || m == 0.0) return 1.0;
  return std::max(1.0, m);
}

double FootingSketchCanvas::scaled_font_size(double base, double minimum, double maximum) const {
  return std::clamp(base * text_multiplier(), minimum, maximum);
}

// ---- painting ----------------------------------------------------------------------------

void FootingSketchCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  mark_images_.begin(painter);
  try {
    paint_canvas(painter);
  } catch (const std::exception& error) {
    debug_log(std::string("[UI ERROR] grid sketch paint: ") + error.what());
  } catch (...) {
    debug_log("[UI ERROR] grid sketch paint failed");
  }
}

void FootingSketchCanvas::paint_canvas(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  const bool axes_hold = paint_rows_.items_valid && paint_rows_.min_item_dimension == _min_item_dimension &&
                         paint_rows_.axes == _axis_segments;
  if (axes_hold && _footings.is_array() && paint_rows_.footings.is_array() &&
      paint_rows_.footings.size() == _footings.size()) {
    // The form hands every row back after each edit: only the rows that differ are read again.
    paint_rows_.changed_items.clear();
    for (size_t index = 0; index < _footings.size(); ++index) {
      if (paint_rows_.footings[index] == _footings[index]) continue;
      paint_rows_.footings[index] = _footings[index];
      paint_items_[index] = grid::item_geometry(_footings[index], _axis_segments, _min_item_dimension);
      paint_marks_[index] = item_mark(_footings[index], static_cast<int>(index));
      paint_rows_.changed_items.push_back(index);
    }
    if (!paint_rows_.changed_items.empty()) {
      ++rows_serial_;
      paint_rows_.changed_serial = rows_serial_;
    }
  } else if (!axes_hold || paint_rows_.footings != _footings) {
    paint_items_ = grid::items_geometry(_footings, _axis_segments, _min_item_dimension);
    paint_marks_.clear();
    for (const Json& row : _footings) {
      paint_marks_.push_back(item_mark(row, static_cast<int>(paint_marks_.size())));
    }
    paint_rows_.axes = _axis_segments;
    paint_rows_.footings = _footings;
    paint_rows_.min_item_dimension = _min_item_dimension;
    paint_rows_.items_valid = true;
    ++rows_serial_;
    if (!axes_hold) ++axes_serial_;
  }
  _last_bounds = _pdf_export_mode ? grid::pdf_content_bounds_rect(_axis_segments, paint_items_)
                                  : grid::bounds_rect(_axis_segments, paint_items_, false);
  _last_rect = grid::_view_rect(QRectF(rect()), _pdf_export_mode);
  last_view_ = view_transform(_last_bounds, _last_rect);
  painted_ = true;
  if (!_pdf_export_mode && paints_raster_pixels(painter)) {
    paint_from_kept_layer(painter);
    return;
  }
  paint_area_ = QRectF(rect());
  lay_out_drawing(painter);
  painter.fillRect(rect(), kBackground);
  if (!_pdf_export_mode) {
    draw_grid(painter);
    draw_axis_indicator(painter);
  }
  draw_drawing(painter);
}

void FootingSketchCanvas::fill_ground(QImage& image, const QRect& area) const {
  const QRect clip = area & image.rect();
  if (clip.isEmpty()) return;
  const std::vector<QRect> runs = grid_runs();
  // Runs taller than wide go down the rows, the others along them.
  std::vector<QRect> down, along;
  for (const QRect& run : runs) (run.height() > run.width() ? down : along).push_back(run);
  const bool one_span = std::all_of(down.begin(), down.end(), [&](const QRect& run) {
    return run.top() == down.front().top() && run.bottom() == down.front().bottom();
  });
  if (image.format() != QImage::Format_RGB32 || !one_span) {
    QPainter painter(&image);
    painter.setClipRect(clip);
    painter.fillRect(clip, kBackground);
    draw_grid(painter);
    return;
  }
  // A row of the canvas colour, and one crossed by every run going down, laid once and
  // copied into each row: hundreds of long runs filled one by one cost milliseconds a frame.
  const QRgb ground = kBackground.rgb();
  const QRgb line = kGridLine.rgb();
  std::vector<QRgb> plain(static_cast<size_t>(clip.width()), ground);
  std::vector<QRgb> crossed = plain;
  for (const QRect& run : down) {
    for (int x = std::max(run.left(), clip.left()); x <= std::min(run.right(), clip.right()); ++x) {
      crossed[static_cast<size_t>(x - clip.left())] = line;
    }
  }
  const int top = down.empty() ? 1 : down.front().top();
  const int bottom = down.empty() ? 0 : down.front().bottom();
  const size_t bytes = plain.size() * sizeof(QRgb);
  for (int y = clip.top(); y <= clip.bottom(); ++y) {
    const std::vector<QRgb>& row = y >= top && y <= bottom ? crossed : plain;
    std::memcpy(reinterpret_cast<QRgb*>(image.scanLine(y)) + clip.left(), row.data(), bytes);
  }
  for (const QRect& run : along) {
    const QRect part = run & clip;
    for (int y = part.top(); y <= part.bottom(); ++y) {
      QRgb* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
      std::fill(pixels + part.left(), pixels + part.right() + 1, line);
    }
  }
}

void FootingSketchCanvas::draw_drawing(QPainter& painter) {
  draw_axes(painter);
  draw_nodes(painter);
  draw_footings(painter);
}

void FootingSketchCanvas::lay_out_drawing(const QPainter& painter) {
  const size_t count = std::min(paint_items_.size(), paint_marks_.size());
  paint_boxes_.resize(count);
  for (size_t index = 0; index < count; ++index) paint_boxes_[index] = item_screen_box(paint_items_[index], last_view_, nullptr);
  place_marks(painter);
  place_axis_lengths(painter);
}

QRectF FootingSketchCanvas::item_reach(const QPainter& painter, int index) const {
  const size_t at = static_cast<size_t>(index);
  QRectF reach = paint_boxes_[at];
  if (mark_shown_[at]) reach |= mark_box(painter, index);
  const grid::ItemGeometry& item = paint_items_[at];
  if (item.shape != ItemShape::Round && std::fabs(item.rotation_deg) > kRotationTolerance) {
    // The small rotation marker from the centre.
    const QPointF center = last_view_.to_screen(point_of(item.center));
    reach |= QRectF(center.x() - 20.0, center.y() - 20.0, 40.0, 40.0);
  }
  return reach.adjusted(-4.0, -4.0, 4.0, 4.0);
}

std::vector<QLineF> FootingSketchCanvas::grid_lines() const {
  const QRectF& b = _last_bounds;
  const double step = std::max(b.width(), b.height()) <= 20.0 ? 0.5 : 1.0;
  std::vector<QLineF> out;
  const auto lines = [&](double from, double to, auto&& add) {
    const long long first = static_cast<long long>(std::floor(from / step));
    const long long last = static_cast<long long>(std::ceil(to / step));
    for (long long k = first; k <= last; ++k) {
      const double value = k * step;
      if (value > last * step + 1e-9) break;
      add(value);
    }
  };
  lines(b.left(), b.right(), [&](double x) {
    out.emplace_back(last_view_.to_screen({x, b.top()}), last_view_.to_screen({x, b.bottom()}));
  });
  lines(b.top(), b.bottom(), [&](double y) {
    out.emplace_back(last_view_.to_screen({b.left(), y}), last_view_.to_screen({b.right(), y}));
  });
  return out;
}

std::vector<QRect> FootingSketchCanvas::grid_runs() const {
  const std::vector<QLineF> lines = grid_lines();
  std::vector<QRect> runs;
  runs.reserve(lines.size());
  for (const QLineF& line : lines) {
    const int left = static_cast<int>(std::floor(std::min(line.x1(), line.x2())));
    const int right = static_cast<int>(std::floor(std::max(line.x1(), line.x2())));
    const int top = static_cast<int>(std::floor(std::min(line.y1(), line.y2())));
    const int bottom = static_cast<int>(std::floor(std::max(line.y1(), line.y2())));
    runs.emplace_back(QPoint(left, top), QPoint(right, bottom));
  }
  return runs;
}

void FootingSketchCanvas::draw_grid(QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (paints_raster_pixels(painter)) {
    // On screen each line is a run of whole pixels, all filled in one call: stroking hundreds
    // of long lines one by one costs several milliseconds a frame.
    const std::vector<QRect> runs = grid_runs();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGridLine);
    painter.drawRects(runs.data(), static_cast<int>(runs.size()));
  } else {
    painter.setPen(pen(kGridLine, 1.0));
    for (const QLineF& line : grid_lines()) painter.drawLine(line);
  }
  painter.restore();
}

void FootingSketchCanvas::draw_axis_indicator(QPainter& painter) {
  const QPointF origin = _last_rect.topLeft() + QPointF(26.0, 28.0);
  const QPointF x_tip = origin + QPointF(24.0, 0.0);
  const QPointF y_tip = origin + QPointF(0.0, -24.0);
  painter.save();
  painter.setPen(pen(kIndicator, 1.6));
  painter.drawLine(origin, x_tip);
  painter.drawLine(origin, y_tip);
  for (const QPointF& tip : {x_tip, y_tip}) {
    const QPointF back = tip == x_tip ? QPointF(-5.0, 0.0) : QPointF(0.0, 5.0);
    const QPointF side = tip == x_tip ? QPointF(0.0, 4.0) : QPointF(4.0, 0.0);
    painter.drawLine(tip, tip + back + side);
    painter.drawLine(tip, tip + back - side);
  }
  QFont font = painter.font();
  font.setPointSizeF(scaled_font_size(8.0, 8.0, 11.8));
  painter.setFont(font);
  painter.setPen(kIndicatorText);
  painter.drawText(origin + QPointF(29.0, 4.0), "X");
  painter.drawText(origin + QPointF(-3.0, -29.0), "Y");
  painter.restore();
}

QRectF FootingSketchCanvas::_draw_dimension_label(QPainter& painter, const QString& text, const QPointF& center,
                                                  const QColor& fill, const QColor& text_color,
                                                  const QColor& border) {
  const QFont saved = painter.font();
  const QFont font = label_font(saved, false);
  painter.setFont(font);
  const QSizeF size = label_size(font, painter.device(), text);
  const double width = size.width();
  const double height = size.height();
  const QRectF box(center.x() - width / 2.0, center.y() - height / 2.0, width, height);
  auto draw = [&](QPainter& on, const QRectF& at) {
    on.setPen(pen(border, 1.0));
    on.setBrush(fill);
    on.drawRoundedRect(at, 8.0, 8.0);
    on.setPen(text_color);
    on.drawText(at, Qt::AlignCenter, text);
  };
  if (!paints_raster_pixels(painter)) {
    draw(painter, box);
  } else if (box.adjusted(-2.0, -2.0, 2.0, 2.0).intersects(paint_area_)) {
    // On screen a label is prepared once per text, look and quarter pixel of its corner:
    // laying out and stroking a hundred axis labels costs a frame.
    const QPointF anchor(std::floor(box.left()), std::floor(box.top()));
    const QRectF local(std::nearbyint((box.left() - anchor.x()) * 4.0) / 4.0,
                       std::nearbyint((box.top() - anchor.y()) * 4.0) / 4.0, width, height);
    const QString key = SpriteKey(text + QChar(0x1e) + font.key())
                            .add(static_cast<qint64>(fill.rgba()))
                            .add(static_cast<qint64>(text_color.rgba()))
                            .add(static_cast<qint64>(border.rgba()))
                            .add(local.left(), 0.25)
                            .add(local.top(), 0.25)
                            .add(width, 0.001)
                            .add(height, 0.001)
                            .text();
    mark_images_.draw(painter, anchor, key, local.adjusted(-2.0, -2.0, 2.0, 2.0), [&](QPainter& on) {
      on.setFont(font);
      draw(on, local);
    });
  }
  painter.setFont(saved);
  return box;
}

QRectF FootingSketchCanvas::_draw_mark_badge(QPainter& painter, const QString& text, const QPointF& center) {
  const QFont saved = painter.font();
  painter.setFont(label_font(saved, true));
  const QRectF box = _draw_dimension_label(painter, text, center, QColor("#ffffff"), kMarkText, kBadgeBorder);
  painter.setFont(saved);
  return box;
}

QFont FootingSketchCanvas::label_font(const QFont& base, bool badge) const {
  QFont font = base;
  if (badge) {
    font.setBold(true);
    font.setPointSizeF(scaled_font_size(base_font_size(base), 7.6, 14.0));
  } else {
    font.setPointSizeF(scaled_font_size(base_font_size(base), 8.2, 12.6));
  }
  return font;
}

QSizeF FootingSketchCanvas::label_size(const QFont& font, const QPaintDevice* device, const QString& text) const {
  const double m = text_multiplier();
  return {QFontMetricsF(font, const_cast<QPaintDevice*>(device)).horizontalAdvance(text) + 2.0 * 8.0 * m, 24.0 * m};
}

FootingSketchCanvas::ItemLabels FootingSketchCanvas::item_labels(const QPainter& painter,
                                                                 const grid::ItemGeometry& item, const QRectF& box,
                                                                 const QString& mark, bool selected) const {
  const bool round = item.shape == ItemShape::Round;
  const double w = round ? std::max(item.length, item.width) : item.length;
  const double h = round ? w : item.width;
  const QPointF center = last_view_.to_screen(point_of(item.center));
  ItemLabels labels;
  labels.top_text = round ? QString::fromUtf8("Ø") + to_qstring(grid::_mm_text_from_m(w)) + " mm"
                          : to_qstring(grid::_mm_text_from_m(w)) + " mm";
  labels.top_center = {center.x(), box.top() - 18.0};
  const QSizeF top = label_size(label_font(painter.font(), false), painter.device(), labels.top_text);
  labels.top = QRectF(labels.top_center.x() - top.width() / 2.0, labels.top_center.y() - top.height() / 2.0,
                      top.width(), top.height());
  if (!round) {
    labels.side_text = to_qstring(grid::_mm_text_from_m(h)) + " mm";
    // A mark wider than the item moves the size beside it out of the mark's way.
    double side_edge = box.left();
    if (selected) {
      const double mark_width = QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(mark);
      side_edge = std::min(side_edge, box.center().x() - mark_width / 2.0 - 4.0);
    }
    labels.side_center = {side_edge - 28.0, center.y()};
  }
  // In print the badge sits on top of the size label above the item, so both show;
  // where that would leave the drawing (an item at the top), it goes below the item.
  const double gap = 4.0 * text_multiplier();
  const double badge_half_height = 12.0 * text_multiplier();
  double badge_y = labels.top.top() - gap - badge_half_height;
  if (badge_y - badge_half_height < _last_rect.top()) badge_y = box.bottom() + gap + badge_half_height;
  labels.badge_center = {center.x(), badge_y};
  return labels;
}

std::vector<QRectF> FootingSketchCanvas::axis_length_obstacles(const QPainter& painter) {
  std::vector<QRectF> taken;
  const QFont size_font = label_font(painter.font(), false);
  const QFont badge_font = label_font(label_font(painter.font(), true), false);
  const auto centred = [](const QSizeF& size, const QPointF& at) {
    return QRectF(at.x() - size.width() / 2.0, at.y() - size.height() / 2.0, size.width(), size.height());
  };
  for (size_t index = 0; index < paint_boxes_.size(); ++index) {
    const int item_index = static_cast<int>(index);
    const QRectF& box = paint_boxes_[index];
    taken.push_back(box);
    const bool selected = item_index == _selected_footing_index && !_pdf_export_mode;
    if (!_pdf_export_mode && mark_shown_[index]) taken.push_back(mark_box(painter, item_index));
    if (!selected && !_pdf_export_mode) continue;
    const QString& mark = paint_marks_[index];
    const ItemLabels labels = item_labels(painter, paint_items_[index], box, mark, selected);
    taken.push_back(labels.top);
    if (!labels.side_text.isEmpty()) {
      taken.push_back(centred(label_size(size_font, painter.device(), labels.side_text), labels.side_center));
    }
    if (_pdf_export_mode) taken.push_back(centred(label_size(badge_font, painter.device(), mark), labels.badge_center));
  }
  return taken;
}

void FootingSketchCanvas::place_axis_lengths(const QPainter& painter) {
  axis_lengths_.clear();
  axis_written_.clear();
  const QRectF grown = _last_bounds.adjusted(-kPrintAxisMargin, -kPrintAxisMargin, kPrintAxisMargin, kPrintAxisMargin);
  // A length stands in its axis's middle unless an item, its mark or sizes are there, or on
  // screen a node drawn over it (as large as a selected one, so that a selection moves none).
  std::vector<QRectF> taken = axis_length_obstacles(painter);
  if (!_pdf_export_mode) {
    for (const GridNode& node : grid_nodes()) {
      taken.push_back(node_reach(last_view_.to_screen(point_of(node.point))));
    }
  }
  const QFont length_font = label_font(painter.font(), false);
  // The obstacles sorted by their top and by their left, so that each axis looks only at
  // those across its band: thousands of obstacles, a hundred axes.
  std::vector<QRectF> by_top = taken;
  std::vector<QRectF> by_left = taken;
  std::sort(by_top.begin(), by_top.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
  std::sort(by_left.begin(), by_left.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
  double tallest = 0.0, widest = 0.0;
  for (const QRectF& obstacle : taken) {
    tallest = std::max(tallest, obstacle.height());
    widest = std::max(widest, obstacle.width());
  }
  LabelCrowding crowding(last_view_.to_screen(QPointF(0.0, 0.0)));
  std::vector<size_t> offered;
  std::vector<QRectF> near_axis;
  int index = 0;
  for (const Json& row : _axis_segments) {
    const int axis_index = index++;
    const PointXY start = grid::axis_start(row);
    const PointXY end = grid::axis_end(row);
    if (_pdf_export_mode) {
      const double left = std::min(start.x, end.x);
      const double bottom = std::min(start.y, end.y);
      const QRectF box(left, bottom, std::max(kMinimumAxisBox, std::fabs(end.x - start.x)),
                       std::max(kMinimumAxisBox, std::fabs(end.y - start.y)));
      if (!box.intersects(grown)) continue;
    }
    const QPointF a = last_view_.to_screen(point_of(start));
    const QPointF b = last_view_.to_screen(point_of(end));
    const QString text =
        to_qstring(grid::_mm_text_from_m(row.value(geometry::rows::axis_keys::length_m.key, Json()))) + " mm";
    const QSizeF size = label_size(length_font, painter.device(), text);
    // Only what lies along the axis can stand in its label's way.
    const QRectF band = QRectF(a, b).normalized().adjusted(-size.width() / 2.0 - 2.0, -size.height() / 2.0 - 2.0,
                                                          size.width() / 2.0 + 2.0, size.height() / 2.0 + 2.0);
    near_axis.clear();
    // Across the band's narrower side: from the first obstacle that may reach into it to the
    // first that starts past it.
    const bool down = band.height() <= band.width();
    const std::vector<QRectF>& sorted = down ? by_top : by_left;
    const auto start_of = [down](const QRectF& rect) { return down ? rect.top() : rect.left(); };
    const double from = down ? band.top() - tallest : band.left() - widest;
    const double to = down ? band.bottom() : band.right();
    auto obstacle = std::lower_bound(sorted.begin(), sorted.end(), from,
                                     [&](const QRectF& rect, double value) { return start_of(rect) < value; });
    for (; obstacle != sorted.end() && start_of(*obstacle) < to; ++obstacle) {
      // Plain comparisons of normalised boxes.
      if (obstacle->left() < band.right() && band.left() < obstacle->right() && obstacle->top() < band.bottom() &&
          band.top() < obstacle->bottom()) {
        near_axis.push_back(*obstacle);
      }
    }
    const QPointF at = near_axis.empty() ? (a + b) / 2.0 : axis_label_center(a, b, size, near_axis);
    const QRectF box(at.x() - size.width() / 2.0, at.y() - size.height() / 2.0, size.width(), size.height());
    // On screen a length with no free place along its axis gives way to what lies there: the
    // items, marks and nodes drawn over it and the selected item's sizes.
    const bool covered = !_pdf_export_mode && std::any_of(near_axis.begin(), near_axis.end(),
                                                          [&](const QRectF& rect) { return labels_overlap(rect, box); });
    axis_lengths_.push_back({axis_index, text, at, box, !covered});
    if (!covered) {
      crowding.offer(box);
      offered.push_back(axis_lengths_.size() - 1);
    }
  }
  // On screen a length crowded out by others is left out, with its hit.
  if (_pdf_export_mode) return;
  const std::vector<char> shown = crowding.shown();
  for (size_t n = 0; n < offered.size(); ++n) axis_lengths_[offered[n]].shown = shown[n] != 0;
}

void FootingSketchCanvas::write_axis_lines(QImage& image, const QRect& area) {
  axis_written_.assign(axis_lengths_.size(), 0);
  const QRect clip = area & image.rect();
  if (image.format() != QImage::Format_RGB32) return;
  // The pixels whose centres a dash covers, as the raster engine fills an unsmoothed box.
  const auto first_pixel = [](double edge) { return static_cast<int>(std::ceil(edge - 0.5)); };
  for (size_t index = 0; index < axis_lengths_.size(); ++index) {
    const int axis = axis_lengths_[index].axis;
    const Json& row = _axis_segments[static_cast<size_t>(axis)];
    QPointF a = last_view_.to_screen(point_of(grid::axis_start(row)));
    QPointF b = last_view_.to_screen(point_of(grid::axis_end(row)));
    const QPointF moved = on_quarter_pixels(a) - a;
    a += moved;
    b += moved;
    const bool horizontal = std::fabs(a.y() - b.y()) < 0.5;
    const bool vertical = std::fabs(a.x() - b.x()) < 0.5;
    const double length = horizontal ? std::fabs(b.x() - a.x()) : std::fabs(b.y() - a.y());
    if ((!horizontal && !vertical) || !std::isfinite(length) || length > kLongestWrittenAxisPx) continue;
    const bool selected = axis == _selected_axis_index;
    const QRgb colour = (selected ? kSelectedAxis : kAxis).rgb();
    // Laid from the whole pixel at its start in sixteenths of a pixel, as the prepared image
    // of a line's dashes is, so that the same line gives the same pixels wherever it lies.
    const QPoint anchor(static_cast<int>(std::floor(a.x())), static_cast<int>(std::floor(a.y())));
    const auto local = [&](const QPointF& point) {
      return QPointF(std::nearbyint((point.x() - anchor.x()) * kDashStepsPerPx) / kDashStepsPerPx,
                     std::nearbyint((point.y() - anchor.y()) * kDashStepsPerPx) / kDashStepsPerPx);
    };
    lay_dashes(local(a), local(b), selected ? kSelectedAxisWidth : kAxisWidth, horizontal, [&](const QRectF& dash) {
      const QRect pixels = QRect(QPoint(first_pixel(dash.left()), first_pixel(dash.top())),
                                 QPoint(first_pixel(dash.right()) - 1, first_pixel(dash.bottom()) - 1))
                               .translated(anchor) &
                           clip;
      for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + pixels.left(), line + pixels.right() + 1, colour);
      }
    });
    axis_written_[index] = 1;
  }
}

void FootingSketchCanvas::draw_axes(QPainter& painter) {
  _axis_hits.clear();
  _dimension_hits.clear();
  const QPen plain = pen(kAxis, kAxisWidth, Qt::DashLine);
  const QPen selected = pen(kSelectedAxis, kSelectedAxisWidth, Qt::DashLine);
  for (size_t index = 0; index < axis_lengths_.size(); ++index) {
    const AxisLength& length = axis_lengths_[index];
    const Json& row = _axis_segments[static_cast<size_t>(length.axis)];
    const QPointF a = last_view_.to_screen(point_of(grid::axis_start(row)));
    const QPointF b = last_view_.to_screen(point_of(grid::axis_end(row)));
    _axis_hits.push_back({length.axis, a, b});
    if (index < axis_written_.size() && axis_written_[index]) continue;
    // Drawn from the nearest quarter pixel, so that parallel axes of one length share the
    // image of their dashes.
    const QPointF moved = on_quarter_pixels(a) - a;
    draw_dashed_line(painter, a + moved, b + moved, length.axis == _selected_axis_index ? selected : plain,
                     &mark_images_);
  }
  // The lengths go over every axis line.
  for (const AxisLength& length : axis_lengths_) {
    if (!length.shown) continue;
    const QRectF box = _draw_dimension_label(painter, length.text, length.at);
    _dimension_hits.push_back({to_qstring(dimension_kinds::axis_length), length.axis, box});
  }
}

void FootingSketchCanvas::draw_nodes(QPainter& painter) {
  _node_hits.clear();
  if (_pdf_export_mode) return;
  const QColor border = _insert_mode ? _insert_node_border_color : kNodeBorder;
  const double border_width = _insert_mode ? kInsertNodeBorderWidth : kNodeBorderWidth;
  const QColor fill = node_fill();
  // On screen every node is a blit of one of two prepared looks; in print, vector shapes.
  const QImage looks[2] = {node_image(painter, kNodeRadius, border, border_width, fill),
                           node_image(painter, kSelectedNodeRadius, border, border_width, fill)};
  painter.setPen(pen(border, border_width));
  painter.setBrush(fill);
  BlendPlan plans[2];
  if (nodes_into_) plans[0] = blend_plan(looks[0]), plans[1] = blend_plan(looks[1]);
  const QRect clip = paint_area_.toAlignedRect();
  std::vector<GridNode> nodes = grid_nodes();
  _node_hits.reserve(nodes.size());
  const std::string selected_key = _selected_node_key ? to_utf8(*_selected_node_key) : std::string();
  for (GridNode& node : nodes) {
    const QPointF center = last_view_.to_screen(point_of(node.point));
    const bool selected = _selected_node_key && selected_key == node.key;
    const double radius = selected ? kSelectedNodeRadius : kNodeRadius;
    if (const QImage& look = looks[selected ? 1 : 0]; !look.isNull()) {
      // Only where the paint draws; its hit counts all the same.
      const double half = look.width() / look.devicePixelRatio() / 2.0;
      const QRectF area(center.x() - half, center.y() - half, 2.0 * half, 2.0 * half);
      const QPoint at(qRound(area.left()), qRound(area.top()));
      if (area.intersects(paint_area_) &&
          !(nodes_into_ && blend_onto(*nodes_into_, plans[selected ? 1 : 0], at, clip))) {
        painter.drawImage(area.topLeft(), look);
      }
    } else {
      painter.drawEllipse(center, radius, radius);
    }
    _node_hits.push_back({std::move(node), center, radius + 3.0});
  }
}

const std::vector<int>& FootingSketchCanvas::node_items() {
  // Every change of the rows or the axes is counted before the paint asks; where the last
  // change was of some rows under the same axes, only those items' nodes are looked at.
  if (!paint_rows_.node_items_valid || paint_rows_.node_items_serial != rows_serial_) {
    if (paint_rows_.node_items_valid && paint_rows_.node_items_serial + 1 == rows_serial_ &&
        paint_rows_.changed_serial == rows_serial_) {
      grid::update_node_items(paint_rows_.node_items, grid_nodes(), paint_items_, paint_rows_.changed_items);
    } else {
      paint_rows_.node_items = grid::node_items(grid_nodes(), paint_items_);
    }
    paint_rows_.node_items_serial = rows_serial_;
    paint_rows_.node_items_valid = true;
  }
  return paint_rows_.node_items;
}

const std::vector<FootingSketchCanvas::GridNode>& FootingSketchCanvas::grid_nodes() {
  // The paint counted each change of the axes before: no rows need comparing.
  if (!paint_rows_.nodes_valid || paint_rows_.node_axes_serial != axes_serial_) {
    paint_rows_.nodes = _collect_nodes();
    paint_rows_.node_axes_serial = axes_serial_;
    paint_rows_.nodes_valid = true;
  }
  return paint_rows_.nodes;
}

QColor FootingSketchCanvas::node_fill() const {
  if (!_insert_mode) return kNodeFill;
  if (!_insert_node_blink_enabled) return _insert_node_fill_color;
  return _insert_node_blink_phase ? _insert_node_blink_fill_a : _insert_node_blink_fill_b;
}

QImage FootingSketchCanvas::node_image(QPainter& painter, double radius, const QColor& border, double border_width,
                                       const QColor& fill) {
  if (!paints_raster_pixels(painter)) return QImage();
  const QString key = QString("%1|%2|%3|%4").arg(radius).arg(border.rgba()).arg(border_width).arg(fill.rgba());
  return node_images_.sprite(painter, key, std::ceil(radius + border_width), [&](QPainter& sprite, const QPointF& at) {
    sprite.setPen(pen(border, border_width));
    sprite.setBrush(fill);
    sprite.drawEllipse(at, radius, radius);
  });
}

void FootingSketchCanvas::draw_rotation_marker(QPainter& painter, const QPointF& center, double rotation_deg,
                                               bool full, bool insert_anchor) {
  const double r = rotation_deg * kRadiansPerDegree;
  const double length = full ? 34.0 : 15.0;
  const QPointF tip = center + QPointF(length * std::cos(r), -length * std::sin(r));
  const double shaft = std::atan2(tip.y() - center.y(), tip.x() - center.x());
  if (!full) {
    // The small marker on every turned item: on screen from a prepared image of its shape.
    const QPen line = pen(kRotation, 1.4);
    auto draw_small = [&](QPainter& on, const std::vector<QPointF>& at) {
      on.setPen(line);
      on.drawLine(at[0], at[1]);
      draw_head(on, at[1], shaft, 4.5);
      on.setPen(Qt::NoPen);
      on.setBrush(kRotation);
      on.drawEllipse(at[0], 2.2, 2.2);
    };
    const QPointF at = on_quarter_pixels(center);
    const QPointF to = at + QPointF(length * std::cos(r), -length * std::sin(r));
    if (mark_images_.draw_figure(painter, "rotation", line, {at, to}, draw_small)) return;
  }
  painter.save();
  painter.setPen(pen(kRotation, full ? 1.6 : 1.4));
  painter.drawLine(center, tip);
  draw_head(painter, tip, shaft, full ? 7.0 : 4.5);
  if (!full) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRotation);
    painter.drawEllipse(center, 2.2, 2.2);
    painter.restore();
    return;
  }
  if (insert_anchor) {
    painter.setPen(pen(kRotation, 1.2));
    painter.setBrush(kAnchorFill);
    painter.drawEllipse(center, 5.5, 5.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRotation);
    painter.drawEllipse(center, 2.6, 2.6);
    const QRectF tag(center.x() + 8.0, center.y() + 8.0, 28.0, 16.0);
    painter.setPen(pen(kRotation, 1.0));
    painter.drawRoundedRect(tag, 6.0, 6.0);
    painter.setPen(QColor("#ffffff"));
    painter.drawText(tag, Qt::AlignCenter, "INS");
  }
  painter.restore();
  _draw_dimension_label(painter, to_qstring(grid::_format_rotation_deg(rotation_deg)), tip + QPointF(18.0, -14.0),
                        kRotationLabelFill, kRotation, kRotationLabelBorder);
}

void FootingSketchCanvas::draw_footings(QPainter& painter) {
  _footing_hits.clear();
  _handle_hits.clear();
  const QPen outline = pen(kItemOutline, kOutlineWidth);
  const QPen selected_outline = pen(kSelectedOutline, kOutlineWidth);
  const QPen cross = pen(kCentreCross, 1.0, Qt::DashLine);
  for (int item_index = 0; item_index < static_cast<int>(_footings.size()); ++item_index) {
    const grid::ItemGeometry& item = paint_items_[static_cast<size_t>(item_index)];
    const PointXY c = item.center;
    const double rotation = item.rotation_deg;
    const bool rotated = std::fabs(rotation) > kRotationTolerance;
    const bool round = item.shape == ItemShape::Round;
    const bool custom = item.shape == ItemShape::Custom;
    const QPointF screen_center = last_view_.to_screen(point_of(c));

    QPolygonF polygon;
    const QRectF box = item_screen_box(item, last_view_, &polygon);

    const bool selected = item_index == _selected_footing_index && !_pdf_export_mode;
    const QPen& body_pen = selected ? selected_outline : outline;
    const bool raster = paints_raster_pixels(painter);
    // On screen an item whose looks lie wholly off the paint's area draws nothing; its hits
    // still count.
    const bool shows = !raster || _pdf_export_mode || item_reach(painter, item_index).intersects(paint_area_);
    const int body = round ? 0 : custom || rotated ? 1 : 2;
    // A round item and an upright box have a dashed cross through their centre.
    const bool crossed = body != 1;
    auto draw_cross = [&cross](QPainter& on, const QRectF& at, const QPointF& middle) {
      draw_dashed_line(on, QPointF(at.left(), middle.y()), QPointF(at.right(), middle.y()), cross);
      draw_dashed_line(on, QPointF(middle.x(), at.top()), QPointF(middle.x(), at.bottom()), cross);
    };
    auto draw_body = [body](QPainter& on, const std::vector<QPointF>& p) {
      if (body == 0) {
        on.drawEllipse(QRectF(p[0], p[1]));
      } else if (body == 1) {
        on.drawPolygon(p.data(), static_cast<int>(p.size()));
      } else {
        // An upright box needs no antialiasing, which would cost a stroke per item.
        on.setRenderHint(QPainter::Antialiasing, false);
        on.drawRect(QRectF(p[0], p[1]));
        on.setRenderHint(QPainter::Antialiasing, true);
      }
    };
    // On screen each body, with its cross, is blitted from a prepared image of its shape on
    // quarter pixels; items of one size share a few images.
    // The whole figure moves with its centre, so that items of one shape share its images.
    const QPointF moved = on_quarter_pixels(screen_center) - screen_center;
    std::vector<QPointF> figure_points;
    if (body == 1) {
      for (const QPointF& point : polygon) figure_points.push_back(point + moved);
    } else {
      figure_points = {box.topLeft() + moved, box.bottomRight() + moved, screen_center + moved};
    }
    auto draw_figure = [&](QPainter& on, const std::vector<QPointF>& p) {
      if (body == 1) {
        draw_body(on, p);
        return;
      }
      draw_body(on, {p[0], p[1]});
      draw_cross(on, QRectF(p[0], p[1]), p[2]);
    };
    static const QString kBodyKinds[] = {"round with cross", "outline", "box with cross"};
    if (shows && !(raster && !figure_points.empty() &&
                   mark_images_.draw_figure(painter, kBodyKinds[body], body_pen, figure_points, draw_figure,
                                            kItemFill))) {
      painter.setPen(body_pen);
      painter.setBrush(kItemFill);
      if (body == 1) painter.drawPolygon(polygon);
      else draw_body(painter, {box.topLeft(), box.bottomRight()});
      if (crossed) draw_cross(painter, box, screen_center);
    }

    const QString& mark = paint_marks_[static_cast<size_t>(item_index)];

    if (!_pdf_export_mode && shows) {
      // The selected item's mark is drawn last, above its handles, arrow and sizes.
      if (!selected && mark_shown_[static_cast<size_t>(item_index)]) {
        painter.setPen(kMarkText);
        draw_mark_text(painter, box, mark);
      }
      if (!round && rotated) draw_rotation_marker(painter, screen_center, rotation, false, false);
    }
    _footing_hits.push_back({item_index, box});

    if (selected || _pdf_export_mode) {
      const ItemLabels labels = item_labels(painter, item, box, mark, selected);
      const QRectF top_label = _draw_dimension_label(painter, labels.top_text, labels.top_center);
      _dimension_hits.push_back(
          {to_qstring(round ? dimension_kinds::round_diameter : dimension_kinds::footing_width), item_index, top_label});
      if (!round) {
        const QRectF side_label = _draw_dimension_label(painter, labels.side_text, labels.side_center);
        _dimension_hits.push_back({to_qstring(dimension_kinds::footing_length), item_index, side_label});
      }
      if (_pdf_export_mode) _draw_mark_badge(painter, mark, labels.badge_center);
    }

    if (selected && !round && (custom || rotated)) {
      draw_rotation_marker(painter, screen_center, rotation, true, custom);
    }

    if (selected) {
      std::vector<std::pair<QString, QPointF>> handles;
      if (round) {
        handles = {{"top", {screen_center.x(), box.top()}},
                   {"right", {box.right(), screen_center.y()}},
                   {"bottom", {screen_center.x(), box.bottom()}},
                   {"left", {box.left(), screen_center.y()}}};
      } else if (!custom && !rotated) {
        handles = {{"tl", box.topLeft()}, {"tr", box.topRight()}, {"br", box.bottomRight()}, {"bl", box.bottomLeft()}};
      }
      painter.setPen(pen(kSelectedOutline, 1.0));
      painter.setBrush(kHandleFill);
      for (const auto& [name, center] : handles) {
        painter.drawEllipse(center, 5.0, 5.0);
        _handle_hits.push_back({item_index, name, center, 7.0});
      }
      if (shows) {
        // A one-pixel halo of the background keeps the mark readable over what lies beneath.
        painter.setPen(kBackground);
        for (const QPointF step : {QPointF(-1, -1), QPointF(0, -1), QPointF(1, -1), QPointF(-1, 0), QPointF(1, 0),
                                   QPointF(-1, 1), QPointF(0, 1), QPointF(1, 1)}) {
          draw_mark_text(painter, box.translated(step), mark);
        }
        painter.setPen(kMarkText);
        draw_mark_text(painter, box, mark);
      }
    }
  }
}

}  // namespace kalvoro::ui
