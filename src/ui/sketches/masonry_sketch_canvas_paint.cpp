// Construction, the model copies, the view transform, the scales and the painting of the
// segment-chain canvas. Every paint brings the hit caches up to what it drew.
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSet>
#include <QTransform>
#include <cmath>
#include <exception>
#include <numbers>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/text.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_interaction.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/segment_view.h"
#include "core/geometry/sketch_rows.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/sketch_crowding.h"

namespace kalvoro::ui {

namespace seg = geometry::segment;
namespace marker = geometry::rows::marker_keys;

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
// The spacing is in widget units and paint_backdrop does not multiply it by the view scale, so the
// grid neither zooms nor pans with the sketch.
constexpr double kGridStepPx = 28.0;
const char* const kBackground = "#fbfdff";

// Copies the points in their order into the type that drawPolyline and boundingRect work on; an
// empty path gives an empty polygon.
QPolygonF polyline(const std::vector<QPointF>& points) {
  QPolygonF line;
  line.reserve(static_cast<qsizetype>(points.size()));
  for (const QPointF& point : points) line << point;
  return line;
}

// The points of a screen path that its stroke on screen needs: zoomed out, an arc's samples
// crowd within a fraction of a pixel of each other, and each join costs the stroker without
// changing a pixel. Print keeps every point.
std::vector<QPointF> screen_polyline(const std::vector<QPointF>& points) {
  constexpr double kLeastStepPx = 0.35;
  std::vector<QPointF> line;
  line.reserve(points.size());
  for (const QPointF& point : points) {
    // The step is measured from the last point kept, not from the previous sample, so small steps
    // add up until one is taken. With x at 0, 0.2, 0.4 and 0.5 on one line, 0 is kept, 0.2 is
    // dropped, 0.4 is kept and 0.5 is dropped. Adding the x and y distances avoids a square root.
    if (line.empty() || std::fabs(point.x() - line.back().x()) + std::fabs(point.y() - line.back().y()) >= kLeastStepPx) {
      line.push_back(point);
    }
  }
  // The stroke has to end exactly where the wall ends, or joints would show gaps. In the example
  // above the kept 0.4 is moved to 0.5. If only the first point was kept, the end is added
  // instead, because replacing it would lose the start and leave no line to stroke.
  if (!points.empty() && line.back() != points.back()) {
    if (line.size() > 1) line.back() = points.back();
    else line.push_back(points.back());
  }
  return line;
}

QColor with_alpha(const char* name, int alpha) {
  QColor color(name);
  color.setAlpha(alpha);
  return color;
}

// The white boxes behind texts fade into the near-white canvas, so their edges need no
// antialiasing; drawn without it they cost a fraction.
void fill_text_box(QPainter& painter, const QRectF& box, int alpha, double radius) {
  // The caller's hint is put back at the end, because the same painter goes on to draw the text.
  // The pen and the brush are not restored: callers set their own afterwards.
  const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(with_alpha("#ffffff", alpha));
  painter.drawRoundedRect(box, radius, radius);
  painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

// Text reads left to right: a chord pointing leftwards is turned round.
double reading_angle(const QPointF& direction) {
  // Angles are in the painter's sense, with y growing downwards. A direction of (-1, 0) gives 180
  // and is turned to 0, and (-1, 1) gives 135 and becomes -45. Exactly 90 and -90 are left alone,
  // so the result lies between -90 and 90 inclusive.
  double angle = std::atan2(direction.y(), direction.x()) * kDegreesPerRadian;
  if (angle > 90.0) angle -= 180.0;
  if (angle < -90.0) angle += 180.0;
  return angle;
}

// Statuses and support types are compared after this, so " Column " and "column" count as the same
// value.
QString normalised(const QString& value) { return value.trimmed().toLower(); }

}  // namespace

// An empty prefix or hint falls back to the built-in text. Mouse tracking makes Qt deliver move
// events while no button is held, and the strong focus policy lets the widget take the keyboard by
// click as well as by Tab.
MasonrySketchCanvas::MasonrySketchCanvas(QWidget* parent, const QString& segment_prefix,
                                         const QString& empty_hint_text)
    : QWidget(parent),
      _segment_prefix(segment_prefix.isEmpty() ? QString("MW") : segment_prefix),
      _empty_hint_text(empty_hint_text.isEmpty() ? QString("Tambah MW pertama.") : empty_hint_text) {
  setMinimumSize(760, 600);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setStyleSheet("background:#fbfdff;border:1px solid #d4dceb;border-radius:16px;");
}

MasonrySketchCanvas::~MasonrySketchCanvas() = default;

// Three sources are tried in turn: the resolver, the codes prepared for the running paint, and a
// code worked out from the rows. A resolver that throws or returns only blanks falls through to
// the next source, so a bad callback costs a label its custom text but does not stop the paint.
QString MasonrySketchCanvas::_segment_label_text(int index) const {
  const int count = static_cast<int>(_segments.size());
  if (_segment_label_resolver && index >= 0 && index < count) {
    try {
      const QString label = _segment_label_resolver(index, _segments[static_cast<size_t>(index)]).trimmed();
      if (!label.isEmpty()) return label;
    } catch (const std::exception& error) {
      debug_log(std::string("[UI ERROR] segment label: ") + error.what());
    } catch (...) {
      debug_log("[UI ERROR] segment label failed");
    }
  }
  // The prepared codes are read only during a paint, after paint_sketch has brought them up to the
  // rows through chain_codes. Outside a paint the rows may have changed since, so the code is
  // worked out from them afresh.
  if (painting_ && index >= 0 && index < static_cast<int>(chain_codes_.size())) {
    return chain_codes_[static_cast<size_t>(index)];
  }
  return to_qstring(seg::_segment_code_from_rows(_segments, index, to_utf8(_segment_prefix)));
}

// ---- view transform and scales --------------------------------------------------------

QPointF MasonrySketchCanvas::_screen_point(const QPointF& world, const QRectF& bounds, const QRectF& rect) const {
  // Written only when it changes: lanes of one paint read it all at once, at the same scale.
  const double scale = seg::_view_pixels_per_metre(bounds, rect, _view_scale);
  if (scale != _last_scale) _last_scale = scale;
  return seg::_world_to_screen(world, bounds, rect, scale, _view_offset);
}

QPointF MasonrySketchCanvas::_world_point(const QPointF& screen, const QRectF& bounds, const QRectF& rect) const {
  // Unlike _screen_point this writes _last_scale on every call, so it must not be called from
  // lanes that paint at the same time.
  _last_scale = seg::_view_pixels_per_metre(bounds, rect, _view_scale);
  return seg::_screen_to_world(screen, bounds, rect, _last_scale, _view_offset);
}

// The stored value holds only for the view scale it was taken at. Between a zoom and the next
// paint _view_scale already differs from it, and then the scale is computed directly, so callers
// get the right answer at either time.
double MasonrySketchCanvas::_annotation_scale() const {
  if (_view_scale == view_scales_.view_scale) return view_scales_.annotation;
  return seg::_annotation_scale(_view_scale);
}

double MasonrySketchCanvas::_drawing_text_multiplier() const {
  return seg::_drawing_text_multiplier(_pdf_export_mode, _pdf_drawing_text_scale_multiplier);
}

double MasonrySketchCanvas::_text_scale() const {
  const double multiplier = _drawing_text_multiplier();
  // Both inputs have to match, because the multiplier can change while the zoom stays the same,
  // for example when the export mode is switched.
  if (_view_scale == view_scales_.view_scale && multiplier == view_scales_.multiplier) return view_scales_.text;
  return seg::_text_scale(_view_scale, multiplier);
}

// Stores the scales that the many small helpers ask for, so that one paint computes them once.
// _last_scale must be set before this is called, as paint_sketch does, because the marker scale is
// derived from it.
void MasonrySketchCanvas::take_view_scales() {
  view_scales_.view_scale = _view_scale;
  view_scales_.multiplier = _drawing_text_multiplier();
  view_scales_.annotation = seg::_annotation_scale(_view_scale);
  view_scales_.text = seg::_text_scale(_view_scale, view_scales_.multiplier);
  view_scales_.last_scale = _last_scale;
  view_scales_.marker_pixels_per_metre = seg::_marker_pixels_per_metre(_last_scale, _view_scale);
}

double MasonrySketchCanvas::_scaled_font_size(double base, double minimum, double maximum) const {
  return seg::_scaled_font_size(base, _text_scale(), minimum, maximum);
}

QRectF MasonrySketchCanvas::_scaled_text_rect(double half_width, double half_height) const {
  const double t = _text_scale();
  // The rectangle is centred on the origin, since the texts are drawn around a translated and
  // rotated anchor. Half sizes of 36 and 9 at a text scale of 1.5 give left -54, top -13.5, width
  // 108 and height 27.
  return {-half_width * t, -half_height * t, 2.0 * half_width * t, 2.0 * half_height * t};
}

double MasonrySketchCanvas::_scaled_radius(double base, double minimum, std::optional<double> maximum) const {
  return seg::_scaled_radius(base, _annotation_scale(), minimum, maximum);
}

// The side depends on where the middle of the chord lies in the widget, so a pan can change it.
// The dimension line multiplies its offset by this result and the wall's label by its negative,
// which puts them on opposite sides of the wall.
int MasonrySketchCanvas::_annotation_side(const QPointF& start, const QPointF& end) const {
  return seg::_annotation_side((start + end) / 2.0, width(), height());
}

double MasonrySketchCanvas::_dimension_line_offset() const {
  return seg::_dimension_line_offset(_annotation_scale(), _text_scale());
}

double MasonrySketchCanvas::_dimension_text_offset() const {
  return seg::_dimension_text_offset(_annotation_scale(), _text_scale());
}

double MasonrySketchCanvas::_segment_label_offset() const {
  return seg::_segment_label_offset(_annotation_scale(), _text_scale());
}

bool MasonrySketchCanvas::visible(const QRectF& box) const {
  constexpr double kMarginPx = 200.0;  // the farthest an annotation reaches from its anchor
  // The box is widened by one unit all round because QRectF::intersects is false for a rectangle
  // without width or height, which is what a single node or a level wall gives. In a widget 760
  // wide the accepted range of x is about -200 to 960, so a node at x = -150 is still painted and
  // one at -250 is not.
  return QRectF(rect()).adjusted(-kMarginPx, -kMarginPx, kMarginPx, kMarginPx).intersects(box.adjusted(-1, -1, 1, 1));
}

// Returns a number that stands for everything the screen positions and looks depend on. Prepared
// paths and looks carry the number they were made under and are reused while it matches. The
// number handed out is at least 1, which leaves 0 free to mean "must be made again". A new setting
// that alters the drawing as a whole belongs in PaintView, or stale looks would be kept.
quint64 MasonrySketchCanvas::take_paint_view(const QPainter& painter, const QRectF& bounds, const QRectF& drawing) {
  take_shaped_texts();
  PaintView view{bounds,
                 drawing,
                 _view_scale,
                 _view_offset,
                 size(),
                 font(),
                 painter.device() ? painter.device()->devicePixelRatioF() : 1.0,
                 _pdf_export_mode,
                 _pdf_drawing_text_scale_multiplier};
  if (paint_view_generation_ == 0 || !(view == paint_view_)) {
    view_shift_.reset();
    // To tell a pure pan from other changes, the last view is given the new offset and compared
    // with the new view: if they are then equal, nothing but the offset has changed.
    PaintView moved = paint_view_;
    moved.view_offset = view.view_offset;
    const QPointF delta = view.view_offset - paint_view_.view_offset;
    // Finished pixels can only be moved by whole device pixels. At a ratio of 1.5 a pan of 2 is 3
    // device pixels and qualifies, while a pan of 1 is 1.5 and does not, so the looks are drawn
    // again.
    const auto whole_pixels = [&](double value) {
      return std::isfinite(value) && std::nearbyint(value * view.ratio) == value * view.ratio;
    };
    if (paint_view_generation_ != 0 && moved == view && whole_pixels(delta.x()) && whole_pixels(delta.y())) {
      // The shift is stored with the number of the view it starts from, so it has to be taken
      // before the counter goes up below. Only looks made under exactly that view may be moved by
      // it.
      view_shift_ = std::pair{paint_view_generation_, delta};
    }
    paint_view_ = std::move(view);
    ++paint_view_generation_;
  }
  return paint_view_generation_;
}

// Marks the rows as checked for as long as this object lives. The destructor clears the mark, so
// it does not outlast a paint that ends by an exception. A change of the rows raises
// rows_generation_, which is what makes paint_sketch take the bounds again.
MasonrySketchCanvas::CheckedRows::CheckedRows(MasonrySketchCanvas& canvas, bool changed) : canvas_(canvas) {
  if (changed) ++canvas_.rows_generation_;
  canvas_.rows_checked_ = true;
}

MasonrySketchCanvas::CheckedRows::~CheckedRows() { canvas_.rows_checked_ = false; }

// QRectF::isValid asks for a width and a height above zero, so a view with an empty area does not
// count as usable for mapping points.
bool MasonrySketchCanvas::view_is_valid() const { return _last_bounds.isValid() && _last_rect.isValid(); }

std::pair<QPointF, QPointF> MasonrySketchCanvas::_segment_world_point_and_tangent(int index, const Json& ratio) const {
  const seg::PointAndTangent at = seg::_segment_world_point_and_tangent(_segments, index, ratio);
  return {at.point, at.tangent};
}

std::pair<QPointF, QPointF> MasonrySketchCanvas::_segment_screen_point_and_tangent(int index, const Json& ratio) const {
  // Without a usable view there is nothing to map by; the caller gets the origin and a unit
  // direction along x, which still yields a usable normal.
  if (!view_is_valid()) return {QPointF(0.0, 0.0), QPointF(1.0, 0.0)};
  const auto [point, tangent] = _segment_world_point_and_tangent(index, ratio);
  // World y grows upwards and screen y downwards, so the tangent's y changes sign: a world
  // direction of (0, 1) becomes (0, -1) on the screen.
  return {_screen_point(point, _last_bounds, _last_rect),
          seg::_unit(QPointF(tangent.x(), -tangent.y()), seg::kZeroTolerance)};
}

std::pair<double, double> MasonrySketchCanvas::_column_screen_size(const Json& row, double default_width_mm,
                                                                   double default_depth_mm) const {
  // The stored marker scale is derived from both _last_scale and _view_scale, so it is used only
  // while both are as take_view_scales saw them.
  const double s = _last_scale == view_scales_.last_scale && _view_scale == view_scales_.view_scale
                       ? view_scales_.marker_pixels_per_metre
                       : seg::_marker_pixels_per_metre(_last_scale, _view_scale);
  return {seg::_marker_screen_length(seg::_row_value(row, marker::width_mm.key), default_width_mm, s),
          seg::_marker_screen_length(seg::_row_value(row, marker::depth_mm.key), default_depth_mm, s)};
}

std::vector<double> MasonrySketchCanvas::_overlay_side_offsets(const Json& side_mode, double base_offset) const {
  return seg::_overlay_side_offsets(side_mode, base_offset);
}

// Answers from the positions left by the last place_nodes, by a linear search; a key that is not
// among them gives nullopt, which is also the answer after painting an empty sketch.
std::optional<QPointF> MasonrySketchCanvas::screen_node(const QString& key) const {
  for (const ScreenNode& node : _screen_nodes) {
    if (node.key == key) return node.point;
  }
  return std::nullopt;
}

// ---- drawing helpers ------------------------------------------------------------------

const QStaticText& MasonrySketchCanvas::laid_out_text(TextRole role, double point_size, const QString& text) {
  // Each role keeps the layouts of one point size at a time, and asking for another size throws
  // the old ones away. Use the returned text before asking for the same role at a different size.
  TextCache& cache = text_cache(role);
  if (cache.point_size != point_size || cache.texts.font().family() != font().family()) {
    cache.point_size = point_size;
    QFont sized = font();
    // Through another size first, so the font never shares its data (and the engines it
    // resolves) with the widget's font, which other lanes read meanwhile.
    sized.setPointSizeF(point_size + 1.0);
    sized.setPointSizeF(point_size);
    cache.texts = LaidOutTexts(sized);
  }
  return cache.texts.text(text);
}

void MasonrySketchCanvas::draw_box_text(QPainter& painter, TextRole role, double point_size, const QRectF& box,
                                        Qt::Alignment alignment, const QString& text) {
  const QStaticText& laid_out = laid_out_text(role, point_size, text);
  const QSizeF size = laid_out.size();
  // Left alignment starts at the box edge; any other horizontal alignment is treated as centred. A
  // text 40 wide in a box from -54 to 54 starts at x = -20. Vertically the text is always centred.
  const double x = alignment.testFlag(Qt::AlignLeft) ? box.left() : box.center().x() - size.width() / 2.0;
  painter.setFont(text_cache(role).texts.font());
  painter.drawStaticText(QPointF(x, box.center().y() - size.height() / 2.0), laid_out);
}

// Draws one line of text, with an optional backing box, turned about its anchor. A painter that
// does not take raster pixels gets real text under a saved and restored transform. Otherwise the
// label is prepared once as an image around its anchor and reused wherever the same look appears.
void MasonrySketchCanvas::draw_text_box(QPainter& painter, const QPointF& anchor, double angle, const TextBox& look,
                                        const QString& text) {
  auto draw = [&](QPainter& on) {
    if (look.box_alpha > 0) fill_text_box(on, look.box, look.box_alpha, look.box_radius);
    on.setPen(look.colour);
    on.setBrush(Qt::NoBrush);
    draw_box_text(on, look.role, look.point_size, look.box, look.alignment, text);
  };
  if (!paints_raster_pixels(painter)) {
    painter.save();
    painter.translate(anchor);
    if (angle != 0.0) painter.rotate(angle);
    draw(painter);
    painter.restore();
    return;
  }
  // A hundredth of a degree is far below a pixel at the ends of a label.
  const double turn = std::round(angle * 100.0) / 100.0;
  // The key must name whatever changes the pixels; a field added to TextBox and left out here
  // would bring up the image of a different look. The anchor is left out on purpose, so that equal
  // labels at different places share an image. The text size enters in pixels, which also covers a
  // change of resolution.
  const QString key = SpriteKey(text)
                          .add(look.role)
                          .add(turn, 0.01)
                          .add(look.point_size * pixels_per_point_, 0.001)
                          .add(look.box.left(), 0.001)
                          .add(look.box.top(), 0.001)
                          .add(look.box.width(), 0.001)
                          .add(look.box.height(), 0.001)
                          .add(look.colour.rgba())
                          .add(look.box_alpha)
                          .add(look.box_radius, 0.001)
                          .add(look.alignment.toInt())
                          .text();
  // This comes before any shaping or measuring, so a label already prepared costs only its key and
  // a copy.
  if (text_images_.draw_prepared(painter, anchor, key)) return;
  if (!shaped_texts_) take_shaped_texts();
  const double pixels = look.point_size * pixels_per_point_;
  const std::shared_ptr<const ShapedText> shaped = shaped_texts_->text(text);
  const QSizeF size = shaped->size(pixels);
  const double x = look.alignment.testFlag(Qt::AlignLeft) ? look.box.left() : look.box.center().x() - size.width() / 2.0;
  const QPointF top_left(x, look.box.center().y() - size.height() / 2.0);
  // The text may be wider than its box, so the image has to cover both. The margin of 2 leaves
  // room for soft glyph edges, and the whole is mapped through the turn because the image itself
  // is upright. An area taken too small would cut off the corners of slanted labels.
  QRectF area = look.box.united(QRectF(top_left, size));
  area = QTransform().rotate(turn).mapRect(area.adjusted(-2.0, -2.0, 2.0, 2.0));
  // Every label of one size and angle lies on the same box: it is filled once and copied
  // into each at whole pixels, so each keeps the pixels it had when it filled its own.
  std::pair<QImage, QPointF> box;
  if (look.box_alpha > 0) {
    const QString box_key = SpriteKey(QStringLiteral("\x1e" "text box"))
                                .add(turn, 0.01)
                                .add(look.box.left(), 0.001)
                                .add(look.box.top(), 0.001)
                                .add(look.box.width(), 0.001)
                                .add(look.box.height(), 0.001)
                                .add(look.box_alpha)
                                .add(look.box_radius, 0.001)
                                .text();
    box = text_images_.prepared(box_key, QTransform().rotate(turn).mapRect(look.box.adjusted(-1.0, -1.0, 1.0, 1.0)),
                                [&](QPainter& on) {
                                  if (turn != 0.0) on.rotate(turn);
                                  fill_text_box(on, look.box, look.box_alpha, look.box_radius);
                                });
  }
  text_images_.draw(painter, anchor, key, area, [&](QPainter& on) {
    // The box image already contains the turn, so it is put on before the painter is rotated;
    // after the rotation it would be turned twice. The text is then placed in unrotated
    // coordinates.
    if (look.box_alpha > 0) on.drawImage(box.second, box.first);
    if (turn != 0.0) on.rotate(turn);
    on.setPen(look.colour);
    // When the shaped text cannot be drawn this way, the ordinary laid-out text takes its place at
    // the same box and alignment.
    if (!text_faces().draw(on, *shaped, top_left, pixels)) {
      on.setBrush(Qt::NoBrush);
      draw_box_text(on, look.role, look.point_size, look.box, look.alignment, text);
    }
  });
}

// Shaping is renewed only when the widget's font changed, but the resolution is read on every
// call. A point is 1/72 inch, so at 96 dots per inch 8.5 points become about 11.3 pixels.
void MasonrySketchCanvas::take_shaped_texts() {
  if (!shaped_texts_ || shaped_texts_font_ != font()) {
    shaped_texts_ = ShapedTexts::of(font());
    shaped_texts_font_ = font();
  }
  pixels_per_point_ = logicalDpiY() / 72.0;
}

// The callback draws around (0, 0) in both branches: either the painter is moved to the anchor, or
// the result is kept as an image and placed there. The key must identify the look completely and
// the area must enclose it, since the callback does not run when an image is already prepared.
void MasonrySketchCanvas::draw_look(QPainter& painter, const QPointF& anchor, const QString& key, const QRectF& area,
                                    const std::function<void(QPainter&)>& draw) {
  if (paints_raster_pixels(painter)) {
    if (!marker_images_.draw_prepared(painter, anchor, key)) marker_images_.draw(painter, anchor, key, area, draw);
    return;
  }
  painter.save();
  painter.translate(anchor);
  draw(painter);
  painter.restore();
}

// Draws the length text of a wall and, for a straight one, the dimension line with its extension
// lines and ticks. A given tangent marks an arc, for which only the text is drawn, turned along
// the tangent at the middle.
void MasonrySketchCanvas::_draw_segment_dimension(QPainter& painter, const QPointF& start, const QPointF& end,
                                                  const QString& length_text, const std::optional<QPointF>& mid,
                                                  const std::optional<QPointF>& tangent) {
  const double a = _annotation_scale();
  const QPointF u = tangent ? seg::_unit(*tangent, 0.0001) : seg::_unit(end - start, 0.0001);
  const QPointF p = seg::_screen_normal(u);
  const QPointF middle = mid ? *mid : (start + end) / 2.0;
  const double d = _dimension_line_offset() * _annotation_side(start, end);
  if (!tangent) {
    const QColor colour("#8f9fb5");
    const double width = std::max(1.0, 1.4 * a);
    const QPointF line_start = start + p * d;
    const QPointF line_end = end + p * d;
    // The tick is added on both sides of the line's end, so its full length is 10 at an annotation
    // scale of 1.
    const QPointF tick = p * (5.0 * a);
    // The ends, the dimension line's ends, and its ticks.
    const std::vector<QPointF> points{start,       end,         line_start,       line_end,
                                      line_start - tick, line_start + tick, line_end - tick, line_end + tick};
    auto draw_lines = [](QPainter& on, const std::vector<QPointF>& at) {
      const QLineF lines[] = {{at[0], at[2]}, {at[1], at[3]}, {at[2], at[3]}, {at[4], at[5]}, {at[6], at[7]}};
      on.drawLines(lines, 5);
    };
    const QPen pen(colour, width);
    // From the nearest quarter pixel on screen, as the walls are.
    std::vector<QPointF> on_screen = points;
    // All points move by the same amount, so the figure keeps its shape and only its place changes
    // by a fraction of a pixel.
    const QPointF moved = on_quarter_pixels(start) - start;
    for (QPointF& point : on_screen) point += moved;
    // If no prepared image could be used, the lines are stroked directly from the unmoved points.
    // The call to note_unrecorded_drawing comes first, because this drawing does not go through an
    // image.
    if (!figure_images_.draw_figure(painter, "dimension", pen, on_screen, draw_lines)) {
      note_unrecorded_drawing();
      painter.save();
      painter.setPen(pen);
      draw_lines(painter, points);
      painter.restore();
    }
  }
  draw_text_box(painter, middle + p * d + p * _dimension_text_offset(), reading_angle(u),
                {DimensionText, _scaled_font_size(8.5, 7.6, 13.6), _scaled_text_rect(36.0, 9.0), Qt::AlignCenter,
                 QColor("#47596f"), 225, 7.0},
                length_text);
}

void MasonrySketchCanvas::_draw_segment_label(QPainter& painter, const QPointF& start, const QPointF& end,
                                              const QString& text, bool selected, const std::optional<QPointF>& mid,
                                              const std::optional<QPointF>& tangent) {
  const QPointF u = tangent ? seg::_unit(*tangent, 0.0001) : seg::_unit(end - start, 0.0001);
  const QPointF p = seg::_screen_normal(u);
  const QPointF middle = mid ? *mid : (start + end) / 2.0;
  const int side = _annotation_side(start, end);
  // The negated side puts the label across the wall from the dimension line. The box size and the
  // offset are repeated in _segment_label_box and have to change together with it, or crowding
  // would be judged on a box that is not the one drawn.
  draw_text_box(painter, middle + p * (_segment_label_offset() * -side), reading_angle(u),
                {LabelText, _scaled_font_size(8.5, 7.6, 13.0), _scaled_text_rect(28.0, 9.0), Qt::AlignCenter,
                 QColor(selected ? "#a65700" : "#22344c"), 220, 8.0},
                text);
}

// Reports what place_segment_texts decided last; an index outside the prepared segments gives
// false for both.
std::pair<bool, bool> MasonrySketchCanvas::_segment_texts_shown(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= segments_.size()) return {false, false};
  const PreparedSegment& segment = segments_[static_cast<size_t>(index)];
  return {segment.dimension_shown, segment.label_shown};
}

QRectF MasonrySketchCanvas::_segment_label_box(const QPointF& start, const QPointF& end,
                                               const std::optional<QPointF>& mid,
                                               const std::optional<QPointF>& tangent) const {
  const QPointF u = tangent ? seg::_unit(*tangent, 0.0001) : seg::_unit(end - start, 0.0001);
  const QPointF at = (mid ? *mid : (start + end) / 2.0) +
                     seg::_screen_normal(u) * (_segment_label_offset() * -_annotation_side(start, end));
  // QTransform applies the last call first: the box is rotated about its own centre and then moved
  // to its place. The result is the upright rectangle around the turned box, so for a slanted
  // label it is larger than the label itself.
  return QTransform().translate(at.x(), at.y()).rotate(reading_angle(u)).mapRect(_scaled_text_rect(28.0, 9.0));
}

std::pair<QRectF, QRectF> MasonrySketchCanvas::segment_text_boxes(const PreparedSegment& segment) const {
  if (segment.path.empty()) return {};
  const QPointF start = segment.path.front();
  const QPointF end = segment.path.back();
  // The same test as in paint_segment, so that the box and the drawing agree on the direction. An
  // arc whose path has only two points is treated as a straight wall.
  const bool arc = segment.arc && segment.path.size() > 2;
  const QPointF u = arc ? seg::_unit(segment.tangent, 0.0001) : seg::_unit(end - start, 0.0001);
  const QPointF p = seg::_screen_normal(u);
  const int side = _annotation_side(start, end);
  // This repeats the position used by _draw_segment_dimension, as does the half size of 36 by 9
  // below; a change in one has to be made in the other.
  const QPointF at = segment.mid + p * (_dimension_line_offset() * side) + p * _dimension_text_offset();
  return {QTransform().translate(at.x(), at.y()).rotate(reading_angle(u)).mapRect(_scaled_text_rect(36.0, 9.0)),
          _segment_label_box(start, end, segment.mid, arc ? std::optional<QPointF>(segment.tangent) : std::nullopt)};
}

std::pair<QRectF, QRectF> MasonrySketchCanvas::_segment_text_boxes(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= segments_.size()) return {};
  return segment_text_boxes(segments_[static_cast<size_t>(index)]);
}

void MasonrySketchCanvas::place_segment_texts() {
  const QPointF anchor = _screen_point(QPointF(0.0, 0.0), _last_bounds, _last_rect);
  // Every segment is offered, on the widget or not, so that what shows does not hang on
  // where the view stands. A wall's code gives way to the markers' labels taken before it,
  // its length to both (the selected segments' texts are kept by all of them).
  LabelCrowding labels(anchor);
  // taken_labels_ is moved away here, so it has to be filled again before the next call.
  labels.keep_shown(std::move(taken_labels_), {});
  std::vector<std::pair<QRectF, QRectF>> boxes(segments_.size());
  for (size_t i = 0; i < segments_.size(); ++i) boxes[i] = segment_text_boxes(segments_[i]);
  for (const auto& [dimension, label] : boxes) labels.offer(label);
  // The answers are read before labels is moved into the second pass. They come back by order of
  // offering, so all segments have to be offered in index order for the loop at the end to match
  // them up.
  const std::vector<char> shown_labels = labels.shown();
  LabelCrowding dimensions(anchor);
  dimensions.keep_shown(std::move(labels), shown_labels);
  for (const auto& [dimension, label] : boxes) dimensions.offer(dimension);
  const std::vector<char> shown_dimensions = dimensions.shown();
  for (size_t i = 0; i < segments_.size(); ++i) {
    const bool selected = _selected_segment_indices.count(static_cast<int>(i)) > 0;
    // A selected segment shows both texts whatever the crowding decided.
    segments_[i].dimension_shown = selected || shown_dimensions[i];
    segments_[i].label_shown = selected || shown_labels[i];
  }
}

QString MasonrySketchCanvas::_node_shape_kind(const QString& node_key) const {
  const auto found = _node_support_type_map.find(node_key);
  static const QString kSquare = QStringLiteral("square");
  static const QString kCircle = QStringLiteral("circle");
  // Only a support type of "column" gives a square; an unknown node or another type gives a
  // circle. The two strings are made once because this runs for each node that is redrawn.
  return found != _node_support_type_map.end() && normalised(found->second) == "column" ? kSquare : kCircle;
}

void MasonrySketchCanvas::_draw_node_shape(QPainter& painter, const QPointF& center, double radius,
                                           const QString& shape_kind) const {
  if (shape_kind == "square") {
    painter.drawRect(QRectF(center.x() - radius, center.y() - radius, 2.0 * radius, 2.0 * radius));
  } else {
    painter.drawEllipse(center, radius, radius);
  }
}

void MasonrySketchCanvas::_draw_segment_finish_overlay(QPainter& painter, int index, const QColor& color, double width,
                                                       bool dashed, const Json& side_mode, double offset_px) {
  if (index < 0 || index >= static_cast<int>(_screen_segment_paths.size())) return;
  std::vector<QPointF> path = _screen_segment_paths[static_cast<size_t>(index)];
  // With fewer than two points there is no line to offset, so the straight chord between the
  // segment's screen ends is used.
  if (path.size() < 2) path = {_screen_segments[static_cast<size_t>(index)].start,
                               _screen_segments[static_cast<size_t>(index)].end};
  // One normal, taken at the middle of the segment, moves the whole path, so the overlay has the
  // same shape as the wall and is only shifted sideways.
  const QPointF n = seg::_screen_normal(_segment_screen_point_and_tangent(index, 0.5).second);
  const double a = _annotation_scale();
  QPen pen(color, std::max(1.0, width * a), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  // Qt measures dashes in pen widths, not pixels. At an annotation scale of 1 a pen 2.5 wide gets
  // dashes of 6.5 widths, about 16 pixels, and gaps of 4.5, about 11. The lower limits keep the
  // pattern readable when zoomed out.
  if (dashed) pen.setDashPattern({std::max(4.0, 6.5 * a), std::max(3.0, 4.5 * a)});
  note_unrecorded_drawing();
  painter.save();
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  for (double offset : _overlay_side_offsets(side_mode, offset_px)) {
    QPolygonF moved;
    moved.reserve(static_cast<qsizetype>(path.size()));
    for (const QPointF& point : path) moved << point + n * offset;
    painter.drawPolyline(moved);
  }
  painter.restore();
}

// ---- painting -------------------------------------------------------------------------

void MasonrySketchCanvas::paintEvent(QPaintEvent*) {
  // No exception may leave an event handler called by Qt, so failures are logged and the paint
  // ends early. painting_ is cleared on all three ways out; left set, it would make
  // _segment_label_text go on using codes prepared for an old state of the rows.
  QPainter painter(this);
  for (SketchSpriteCache* images : {&node_images_, &text_images_, &marker_images_, &figure_images_}) {
    images->begin(painter);
  }
  painting_ = true;
  try {
    paint_sketch(painter);
    painting_ = false;
  } catch (const std::exception& error) {
    painting_ = false;
    debug_log(std::string("[UI ERROR] sketch paint: ") + error.what());
  } catch (...) {
    painting_ = false;
    debug_log("[UI ERROR] sketch paint failed");
  }
}

// Runs in a fixed order: rows, bounds, scales, codes and the view number, then the screen paths,
// and only then the drawing. Each stage reads what the earlier ones stored. The hit lists are
// emptied at the start and refilled on the way, so they describe this paint.
void MasonrySketchCanvas::paint_sketch(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF drawing = seg::_drawing_rect(width(), height(), _pdf_export_mode);
  _screen_nodes.clear();
  _node_hits.clear();
  _marker_hits.clear();
  _segment_handle_hits.clear();
  hit_lists_refilled();
  // Without segments the kept paths, boxes and layer are dropped as well, so nothing of the former
  // chain can still be hit or copied back when rows are added again.
  if (_segments.empty()) {
    _screen_segments.clear();
    _screen_segment_paths.clear();
    path_boxes_.clear();
    segment_grid_stale_ = true;
    segments_.clear();
    segments_layer_ = KeptLayer();
    paint_backdrop(painter, drawing);
    paint_empty_hint(painter, drawing);
    return;
  }
  // take_rows is called before the guard is built, so the rows are marked as checked only once
  // they have been. The guard stays alive to the end of the function and so covers all of the
  // drawing below.
  const CheckedRows checked(*this, take_rows());
  // The bounds depend on the rows and on the export mode, not on zoom or pan, so they survive
  // ordinary view changes.
  if (bounds_generation_ != rows_generation_ || bounds_pdf_ != _pdf_export_mode) {
    bounds_ = seg::_view_bounds(_world_points(), _pdf_export_mode);
    bounds_generation_ = rows_generation_;
    bounds_pdf_ = _pdf_export_mode;
  }
  _last_bounds = bounds_;
  _last_rect = drawing;
  _last_scale = seg::_view_pixels_per_metre(_last_bounds, _last_rect, _view_scale);
  take_view_scales();
  chain_codes(_segment_prefix);
  const quint64 view = take_paint_view(painter, _last_bounds, _last_rect);

  // The hit entries of a segment are refilled only when its screen path was taken again.
  const size_t count = segments_.size();
  // When the caches had to be refitted, their entries no longer belong to the segments, even if
  // the segments' own paths are still current. Clearing hit_view refills the entries without
  // mapping the paths again.
  if (fit_segment_hit_caches(count, path_boxes_)) {
    for (PreparedSegment& segment : segments_) segment.hit_view = 0;
  }
  for (size_t i = 0; i < count; ++i) {
    PreparedSegment& segment = segments_[i];
    // A path is mapped again only under a new view number. The separate hit_view stamp lets either
    // half be renewed alone, and a refilled entry also marks the segment grid stale, since it was
    // built from the old path boxes.
    if (segment.view != view) {
      segment.path = segment.world_path;
      for (QPointF& point : segment.path) point = _screen_point(point, _last_bounds, _last_rect);
      segment.box = polyline(segment.path).boundingRect();
      segment.mid = _screen_point(segment.world_mid, _last_bounds, _last_rect);
      segment.tangent =
          seg::_unit(QPointF(segment.world_tangent.x(), -segment.world_tangent.y()), seg::kZeroTolerance);
      segment.view = view;
    }
    if (segment.hit_view != view) {
      _screen_segments[i] = {segment.path.front(), segment.path.back()};
      _screen_segment_paths[i] = segment.path;
      path_boxes_[i] = path_box(segment.path);
      segment.hit_view = view;
      segment_grid_stale_ = true;
    }
  }

  const bool raster = paints_raster_pixels(painter);
  place_nodes();
  // This and place_nodes come before the walls are painted because the walls' texts give way to
  // marker labels, and the waiting marker work is handed to the segments' layer.
  find_pending_markers(view, raster);
  if (!raster) {
    paint_backdrop(painter, drawing);
    for (size_t i = 0; i < count; ++i) {
      // This branch leaves no kept pixels behind, so the look is marked as not drawn and the next
      // raster paint makes it again.
      segments_[i].look.view = 0;
      paint_segment(painter, i, false);
    }
  } else {
    paint_segments_layer(painter, drawing, view);
  }
  // Below this many nodes and markers they are put on one by one.
  constexpr size_t kFewestOverlaidLooks = 64;
  // With many looks, nodes and markers are collected into one list, nodes first, and paint_markers
  // learns whether a node was rebuilt. For example, 40 nodes and 30 marker hosts make 70 and are
  // gathered, while 30 and 30 are put on directly.
  if (raster && placed_nodes_.size() + marker_hosts_.size() >= kFewestOverlaidLooks) {
    std::vector<const std::vector<SketchBlit>*> looks;
    bool nodes_rebuilt = false;
    paint_nodes(painter, view, raster, &looks, &nodes_rebuilt);
    paint_markers(painter, view, raster, &looks, nodes_rebuilt);
  } else {
    // The kept overlay is dropped, so a later paint with enough looks starts a new one instead of
    // building on an outdated one.
    overlay_ = KeptOverlay();
    paint_nodes(painter, view, raster);
    paint_markers(painter, view, raster);
  }
}

// Brings the kept image of backdrop and walls up to date. It first compares each segment's state
// with the one last drawn, then lets paint_kept_layer redraw what is needed, and finally collects
// the handle hits. The list holds pointers into segments_, which must not be resized until the
// layer is painted.
void MasonrySketchCanvas::paint_segments_layer(QPainter& painter, const QRectF& drawing, quint64 view) {
  const size_t count = segments_.size();
  place_segment_texts();
  std::vector<KeptLook*> looks;
  looks.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const int index = static_cast<int>(i);
    PreparedSegment& segment = segments_[i];
    // Zoomed in, most of a long chain lies off the widget: its hit entries are kept, its
    // drawing skipped.
    segment.shown = visible(segment.box);
    // The label is fetched here, once, and paint_segment reads the stored copy on raster paints.
    // Segments off the widget skip the lookup.
    const QString label = segment.shown ? _segment_label_text(index) : QString();
    const bool selected = _selected_segment_indices.count(index) > 0;
    const bool primary = index == _selected_segment_index;
    const QString armed =
        primary && _armed_stretch_handle && _armed_stretch_handle->index == index ? _armed_stretch_handle->endpoint
                                                                                   : QString();
    const auto finish = _finish_assignment_map.find(static_cast<long long>(i));
    const bool finished = finish != _finish_assignment_map.end();
    const int side = _annotation_side(segment.path.front(), segment.path.back());
    // Whatever paint_segment reads besides the view has to take part in this comparison. A new
    // input left out would leave the old picture standing until the view changes. The finish is
    // compared by value, so writing back an equal assignment causes no redraw.
    if (segment.look_side != side || segment.look_shown != segment.shown || segment.look_label != label ||
        segment.look_dimension_shown != segment.dimension_shown || segment.look_label_shown != segment.label_shown ||
        segment.look_selected != selected || segment.look_primary != primary ||
        segment.look_armed != armed || segment.look_finish.has_value() != finished ||
        (finished && !(*segment.look_finish == finish->second))) {
      segment.look.view = 0;
      segment.look_side = side;
      segment.look_shown = segment.shown;
      segment.look_dimension_shown = segment.dimension_shown;
      segment.look_label_shown = segment.label_shown;
      segment.look_label = label;
      segment.look_selected = selected;
      segment.look_primary = primary;
      segment.look_armed = armed;
      segment.look_finish = finished ? std::optional<Json>(finish->second) : std::nullopt;
    }
    looks.push_back(&segment.look);
  }
  const MoreLaneWork markers = pending_marker_work(view);
  paint_kept_layer(
      painter, segments_layer_, looks, view, [&](QPainter& on) { paint_backdrop(on, drawing); },
      [&](QPainter& on, size_t i) {
        // paint_segment appends handle hits to the shared list, so the entries beyond the former
        // size are this segment's. They are stored with it, because a segment whose look is reused
        // is not painted and would otherwise lose its handles.
        const size_t handles = _segment_handle_hits.size();
        paint_segment(on, i, true);
        segments_[i].handle_hits.assign(_segment_handle_hits.begin() + static_cast<std::ptrdiff_t>(handles),
                                        _segment_handle_hits.end());
      },
      [&](size_t i) {
        constexpr double kReachPx = 200.0;  // the farthest a segment's handles, overlays and texts lie from it
        return segments_[i].box.adjusted(-kReachPx, -kReachPx, kReachPx, kReachPx);
      },
      [&](size_t i, const QPointF& delta) {
        // When a kept look is moved by a pan, its handle centres have to move by the same amount
        // to stay under the drawn handles.
        for (HandleHit& hit : segments_[i].handle_hits) hit.center += delta;
      },
      // The primary segment adds its handles to the hit caches; a finish overlay is drawn
      // straight on the layer.
      [&](size_t i) { return static_cast<int>(i) != _selected_segment_index && !segments_[i].look_finish; },
      &markers);
  // The shared list holds only segments painted this time. It is rebuilt from the stored entries
  // of all segments, which brings back the reused ones and avoids duplicates.
  _segment_handle_hits.clear();
  for (const PreparedSegment& segment : segments_) {
    _segment_handle_hits.insert(_segment_handle_hits.end(), segment.handle_hits.begin(), segment.handle_hits.end());
  }
}

void MasonrySketchCanvas::paint_segment(QPainter& painter, size_t i, bool raster) {
  const int index = static_cast<int>(i);
  const PreparedSegment& segment = segments_[i];
  const std::vector<QPointF>& path = segment.path;
  const bool selected = _selected_segment_indices.count(index) > 0;
  // A wall off the widget is not drawn, but the primary one still records its handles, so that the
  // hit list stays complete.
  if (!visible(segment.box)) {
    if (index == _selected_segment_index) paint_handles(painter, index, false);
    return;
  }
  // Wall widths are fixed and do not follow the zoom.
  static const QPen kWall(QColor("#284c7a"), 4.2, Qt::SolidLine, Qt::RoundCap);
  static const QPen kSelectedWall(QColor("#f2c300"), 5.2, Qt::SolidLine, Qt::RoundCap);
  const QPen& pen = selected ? kSelectedWall : kWall;
  auto stroke = [](QPainter& on, const std::vector<QPointF>& at) { on.drawPolyline(polyline(at)); };
  // Only raster painting thins the points and moves them to quarter pixels; other painters get the
  // exact path.
  std::vector<QPointF> drawn = raster ? screen_polyline(path) : path;
  // On screen the stroke starts on the nearest quarter pixel, so that walls of one shape
  // share a few prepared images at a new scale instead of preparing one each.
  if (raster && !drawn.empty()) {
    const QPointF moved = on_quarter_pixels(drawn.front()) - drawn.front();
    for (QPointF& point : drawn) point += moved;
  }
  // Made once: a zoom step strokes a thousand walls.
  static const QString kFigure = QStringLiteral("segment");
  static const QBrush kNoBrush(Qt::NoBrush);
  if (!figure_images_.draw_figure(painter, kFigure, pen, drawn, stroke, kNoBrush)) {
    note_unrecorded_drawing();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    stroke(painter, drawn);
  }

  const QPointF mid = segment.mid;
  const bool arc = segment.arc && path.size() > 2;
  const std::optional<QPointF> arc_tangent = arc ? std::optional<QPointF>(segment.tangent) : std::nullopt;
  const QPointF start = path.front();
  const QPointF end = path.back();
  // Hiding crowded texts applies to raster painting only. Other painters, such as for print, show
  // both texts of each wall they draw, because place_segment_texts does not run for them.
  if (!raster || segment.dimension_shown) {
    _draw_segment_dimension(painter, start, end, segment.length_text, mid, arc_tangent);
  }
  if (!raster || segment.label_shown) {
    _draw_segment_label(painter, start, end, raster ? segment.look_label : _segment_label_text(index), selected, mid,
                        arc_tangent);
  }
  // The handles come after the wall and its texts, so that they lie on top and stay easy to grab.
  if (index == _selected_segment_index) paint_handles(painter, index, true);

  const auto finish = _finish_assignment_map.find(static_cast<long long>(i));
  if (finish != _finish_assignment_map.end()) {
    namespace fk = geometry::rows::finish_assignment_keys;
    const double a = _annotation_scale();
    const Json& assignment = finish->second;
    if (to_bool(seg::_row_value(assignment, fk::acian_enabled.key), false)) {
      // The two finishes use different offsets so that they do not cover each other on the same
      // side. At an annotation scale of 1 they are 7 and 11.5; at 0.5 the lower limits of 6 and 10
      // apply.
      _draw_segment_finish_overlay(painter, index, QColor("#d93333"), 1.7, false,
                                   seg::_row_value(assignment, fk::acian_side.key), std::max(6.0, 7.0 * a));
    }
    if (to_bool(seg::_row_value(assignment, fk::wall_finish_enabled.key), false)) {
      _draw_segment_finish_overlay(painter, index, QColor("#ff5fa8"), 2.5, true,
                                   seg::_row_value(assignment, fk::wall_finish_side.key), std::max(10.0, 11.5 * a));
    }
  }
}

void MasonrySketchCanvas::paint_backdrop(QPainter& painter, const QRectF& drawing) {
  auto draw = [&](QPainter& on) {
    // The whole widget is filled, not only the drawing area, while the grid stays inside the
    // drawing area. In export mode the fill is all there is.
    on.fillRect(rect(), QColor(kBackground));
    if (_pdf_export_mode) return;
    on.setPen(QPen(QColor("#eef2f9"), 1.0));
    QVector<QLineF> grid;
    // Starting from a whole number gives the lines a common phase: a left edge at 24.6 puts them
    // at 24, 52, 80 and so on.
    for (double x = std::floor(drawing.left()); x <= drawing.right(); x += kGridStepPx) {
      grid.append(QLineF(x, drawing.top(), x, drawing.bottom()));
    }
    for (double y = std::floor(drawing.top()); y <= drawing.bottom(); y += kGridStepPx) {
      grid.append(QLineF(drawing.left(), y, drawing.right(), y));
    }
    on.drawLines(grid);
  };
  if (_pdf_export_mode || !paints_raster_pixels(painter)) {
    draw(painter);
    return;
  }
  // The grid depends on the widget's size only: drawn once, then copied.
  backdrop_.draw(painter, size(), drawing, draw);
}

void MasonrySketchCanvas::paint_empty_hint(QPainter& painter, const QRectF& drawing) {
  painter.save();
  QFont hint_font = painter.font();
  // Qt reports a negative point size for a font that was set in pixels; 9 points stand in for it
  // then.
  const double base = hint_font.pointSizeF() > 0 ? hint_font.pointSizeF() : 9.0;
  hint_font.setPointSizeF(std::max(8.0, base * _empty_hint_font_scale * _drawing_text_multiplier()));
  painter.setFont(hint_font);
  const int alpha = std::clamp(_empty_hint_bg_alpha, 0, 255);
  // An alpha of 0, or a negative one clamped to it, leaves the box out. The box has a fixed size
  // of 236 by 30 around the centre and does not grow with the text.
  if (alpha != 0) {
    QColor box_color(Qt::white);
    box_color.setAlpha(alpha);
    painter.setPen(Qt::NoPen);
    painter.setBrush(box_color);
    const QPointF center = drawing.center();
    painter.drawRoundedRect(QRectF(center.x() - 118.0, center.y() - 15.0, 236.0, 30.0), 12.0, 12.0);
  }
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(_empty_hint_color), 1.0));
  painter.drawText(drawing, Qt::AlignCenter, _empty_hint_text);
  painter.restore();
}

// Records the two end handles of a segment for hit testing and, if asked, draws them. The hit is
// recorded first, so it exists whether or not the handle is drawn.
void MasonrySketchCanvas::paint_handles(QPainter& painter, int index, bool draw) {
  const Json& row = _segments[static_cast<size_t>(index)];
  const ScreenSegment& screen = _screen_segments[static_cast<size_t>(index)];
  for (const char* endpoint : {"start", "end"}) {
    const bool is_start = QString(endpoint) == "start";
    const QPointF center = is_start ? screen.start : screen.end;
    const bool armed = _armed_stretch_handle && _armed_stretch_handle->index == index &&
                       _armed_stretch_handle->endpoint == endpoint;
    // The radius for hits runs from 8 to 12 while the drawn ring runs from 4.2 to 7.4, so a handle
    // can be caught slightly beside its picture.
    _segment_handle_hits.push_back({index, endpoint, center, _scaled_radius(12.0, 8.0, 12.0)});
    if (!draw) continue;
    const bool detached = to_bool(seg::_row_value(row, is_start ? "start_detached" : "end_detached"), false);
    const QColor outline(armed ? "#2f6fd6" : "#284c7a");
    const double outline_width = armed ? 2.2 : 2.0;
    // An armed handle takes its colours before a detached one does: if both hold, the detached
    // colours are not seen.
    const QColor ring(armed ? "#dbe9ff" : detached ? "#ffe0c2" : "#ffffff");
    const QColor dot(armed ? "#2f6fd6" : detached ? "#d35400" : "#d97b00");
    const double outer = _scaled_radius(7.2, 4.2, 7.4);
    const double inner = _scaled_radius(3.6, 2.0, 3.6);
    auto shape = [&](QPainter& on, const QPointF& at) {
      on.setPen(QPen(outline, outline_width));
      on.setBrush(ring);
      on.drawEllipse(at, outer, outer);
      on.setBrush(dot);
      on.drawEllipse(at, inner, inner);
    };
    if (!paints_raster_pixels(painter)) {
      shape(painter, center);
      continue;
    }
    // Drawn from a prepared image like the nodes, so the segment's look stays all images.
    const double half = std::ceil(outer + outline_width);
    // The colours and the outline width follow from armed and detached, so those two and the radii
    // identify the picture. Half the image is rounded up to whole pixels: 7.2 plus 2.0 gives 10.
    const QString key = SpriteKey("handle").add(armed).add(detached).add(outer, 0.001).add(inner, 0.001).text();
    if (!node_images_.draw_prepared(painter, center, key)) {
      node_images_.draw(painter, center, key, QRectF(-half, -half, 2.0 * half, 2.0 * half),
                        [&](QPainter& on) { shape(on, QPointF(0.0, 0.0)); });
    }
  }
}

// Keeps _screen_nodes in the same order and number as placed_nodes_; paint_nodes reads both by one
// index.
void MasonrySketchCanvas::place_nodes() {
  placed_nodes_ = _world_nodes();
  _screen_nodes.clear();
  _screen_nodes.reserve(placed_nodes_.size());
  for (const auto& [key, world] : placed_nodes_) {
    _screen_nodes.push_back({key, _screen_point(world, _last_bounds, _last_rect)});
  }
}

// Records a hit for each node and draws the visible ones, reusing a node's last picture while
// nothing about it changed. With a gathered list, the pictures are not put on the painter but
// handed over in node order for the caller to pass on.
void MasonrySketchCanvas::paint_nodes(QPainter& painter, quint64 view, bool raster,
                                      std::vector<const std::vector<SketchBlit>*>* gathered, bool* rebuilt) {
  const double ring_radius = _scaled_radius(9.0, 5.0, 9.0);
  const double selected_radius = _scaled_radius(6.5, 3.0, 6.5);
  const double node_radius = _scaled_radius(5.0, 3.0, 6.5);
  const double hit_radius = _scaled_radius(10.0, 6.0, 10.0);
  const std::vector<std::pair<QString, QPointF>>& nodes = placed_nodes_;
  align_by_key(kept_nodes_, nodes);
  // Gathered looks are recorded where nothing shows.
  std::optional<UnseenPainter> unseen;
  if (gathered) unseen.emplace(*this, 1.0);
  QPainter& on = unseen ? unseen->painter : painter;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const QString& key = nodes[i].first;
    const QPointF center = _screen_nodes[i].point;
    // The hit is added before the visibility test, so nodes outside the widget are listed too.
    _node_hits.push_back({key, center, hit_radius});
    if (!visible(QRectF(center, center))) continue;
    // The node's look as its last paint drew it, while nothing it is drawn from changed.
    KeptNode& kept = kept_nodes_[i];
    const auto status_found = _node_status_map.find(key);
    const QString& status_text = status_found != _node_status_map.end() ? status_found->second : QString();
    const auto type_found = _node_support_type_map.find(key);
    const std::optional<QString> type =
        type_found != _node_support_type_map.end() ? std::optional<QString>(type_found->second) : std::nullopt;
    const bool selected = _selected_node_key && *_selected_node_key == key;
    const bool snapped = _snap_target_key && *_snap_target_key == key;
    // This has to run before the comparison below: after a pan by whole pixels it can bring the
    // kept picture and its centre to the current view, and the node then passes as unchanged.
    if (raster) follow_pan(kept.view, kept.blits, kept.center, view);
    if (raster && kept.view == view && kept.key == key && kept.center == center && kept.status == status_text &&
        kept.type == type && kept.blink == _missing_node_blink_on && kept.selected == selected &&
        kept.snapped == snapped) {
      if (gathered) gathered->push_back(&kept.blits);
      else replay_blits(painter, kept.blits);
      continue;
    }
    if (rebuilt) *rebuilt = true;
    // The view starts at 0 and is set only when the recording succeeds. A picture that could not
    // be recorded is therefore drawn again at the next paint instead of being replayed incomplete.
    kept = {0, key, center, status_text, type, _missing_node_blink_on, selected, snapped, {}};
    static const QColor kOutline("#5b7393");
    static const QColor kFill("#ffffff");
    QColor outline = kOutline;
    QColor fill = kFill;
    const auto status = _node_status_map.find(key);
    const QString state = status != _node_status_map.end() ? normalised(status->second) : QString();
    if (state == "applied") {
      outline = QColor("#2f8f4f");
      fill = QColor("#dff6e6");
    } else if (state == "missing") {
      outline = QColor(_missing_node_blink_on ? "#dc4c4c" : "#f3a7a7");
      fill = QColor(_missing_node_blink_on ? "#ffd6d6" : "#fff8f8");
    }
    const QString shape = _node_shape_kind(key);
    if (raster) begin_recording(kept.blits);
    // The order sets what lies on top: the selection ring is under the node, which is drawn larger
    // when selected, and the snap ring is above both.
    if (selected) draw_node_ring(on, center, ring_radius, shape, QColor("#d97b00"));
    draw_node(on, center, selected ? selected_radius : node_radius, shape, outline, fill);
    if (snapped) draw_node_ring(on, center, _scaled_radius(10.5, 7.0, 10.5), shape, QColor("#d35400"));
    if (raster && end_recording()) kept.view = view;
    if (gathered) gathered->push_back(&kept.blits);
  }
}

void MasonrySketchCanvas::draw_node_ring(QPainter& painter, const QPointF& center, double radius,
                                         const QString& shape, const QColor& colour) {
  constexpr double kRingWidth = 2.0;
  auto ring = [&](QPainter& on, const QPointF& at) {
    on.setPen(QPen(colour, kRingWidth));
    on.setBrush(Qt::NoBrush);
    _draw_node_shape(on, at, radius, shape);
  };
  if (!paints_raster_pixels(painter)) {
    ring(painter, center);
    return;
  }
  const double half = std::ceil(radius + kRingWidth);
  // Rings and nodes share node_images_, so the "ring " prefix keeps a ring from being taken for a
  // filled node of the same shape and radius.
  const QString key = SpriteKey("ring " + shape).add(radius, 0.001).add(colour.rgba()).text();
  if (node_images_.draw_prepared(painter, center, key)) return;
  node_images_.draw(painter, center, key, QRectF(-half, -half, 2.0 * half, 2.0 * half),
                    [&](QPainter& sprite) { ring(sprite, QPointF(0.0, 0.0)); });
}

void MasonrySketchCanvas::draw_node(QPainter& painter, const QPointF& center, double radius, const QString& shape,
                                    const QColor& outline, const QColor& fill) {
  constexpr double kOutlineWidth = 1.5;
  if (!paints_raster_pixels(painter)) {
    painter.setPen(QPen(outline, kOutlineWidth));
    painter.setBrush(fill);
    _draw_node_shape(painter, center, radius, shape);
    return;
  }
  // The image has to hold the radius and the outline, rounded up to whole pixels: a radius of 5
  // plus 1.5 gives 7, an image of 14 by 14 around the centre.
  const double half = std::ceil(radius + kOutlineWidth);
  const QString key = SpriteKey(shape).add(radius, 0.001).add(outline.rgba()).add(fill.rgba()).text();
  if (node_images_.draw_prepared(painter, center, key)) return;
  node_images_.draw(painter, center, key, QRectF(-half, -half, 2.0 * half, 2.0 * half), [&](QPainter& sprite) {
    sprite.setPen(QPen(outline, kOutlineWidth));
    sprite.setBrush(fill);
    _draw_node_shape(sprite, QPointF(0.0, 0.0), radius, shape);
  });
}

}  // namespace kalvoro::ui
