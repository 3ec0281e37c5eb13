/*
 * Shows and edits one outline by direct manipulation. Mouse handlers turn screen positions into
 * node or label indices, change _points and announce it by signals; painting reads the same state
 * and turns it back into pixels through a view computed afresh. Replacing the outline goes through
 * install_points, while a drag writes _points on every move and adds its undo step at release.
 * _selected_index ties the handlers together: it is the node being dragged, and -1 means none.
 */
#include "ui/sketches/column_custom_profile_canvas.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QVector>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "ui/kit/action_guard.h"

namespace kalvoro::ui {
namespace {

using custom_profile::ProfileView;

QPointF to_qt(const ProfilePoint& point) { return {point[0], point[1]}; }
ProfilePoint from_qt(const QPointF& point) { return {point.x(), point.y()}; }

// Reads the first two numbers and ignores further entries, so [1, 2, 9] gives (1, 2). Anything
// shorter or not numeric gives nullopt, which lets callers skip or clear instead of throwing.
std::optional<ProfilePoint> number_pair(const Json& value) {
  if (!value.is_array() || value.size() < 2 || !value[0].is_number() || !value[1].is_number()) return std::nullopt;
  return ProfilePoint{value[0].get<double>(), value[1].get<double>()};
}

QRectF frame_of(const ProfileView& view) {
  return {view.frame_left, view.frame_top, view.frame_width, view.frame_height};
}

}  // namespace

ColumnCustomProfileCanvas::ColumnCustomProfileCanvas(QWidget* parent) : QWidget(parent) {
  setMinimumSize(320, 320);
  setMouseTracking(true);
  setStyleSheet("background: #fbfcff; border: 1px solid #d6dfeb; border-radius: 12px;");
  // Labels, caption and axis letters share the widget's font; a compact one keeps the
  // caption whole over the narrowest frame and the labels clear of each other.
  QFont compact = font();
  // Setting the size in pixels also makes pixelSize() positive, which painting_font needs before
  // it can scale the text for print.
  compact.setPixelSize(11);
  setFont(compact);
}

// Malformed entries are dropped one by one and the rest keep their order. A value that is not an
// array leaves nothing, so it empties the outline.
void ColumnCustomProfileCanvas::set_points(const Json& points, bool record) {
  ProfilePoints kept;
  if (points.is_array()) {
    for (const Json& entry : points) {
      if (auto point = number_pair(entry)) kept.push_back(*point);
    }
  }
  install_points(std::move(kept), record);
}

void ColumnCustomProfileCanvas::set_points(const ProfilePoints& points, bool record) { install_points(points, record); }

// The points are taken by value, so the comparison and the undo copy can be made before _points is
// overwritten. Installing an equal outline with record set adds no undo step but still emits
// pointsChanged.
void ColumnCustomProfileCanvas::install_points(ProfilePoints points, bool record) {
  if (record && points != _points) {
    _undo_stack.push_back(_points);
    emit historyChanged(true);
  }
  _points = std::move(points);
  // Keeps the selection within the new outline: index 7 with five points becomes 4, and an empty
  // outline gives -1. A selection of -1 stays -1.
  _selected_index = std::min(_selected_index, static_cast<int>(_points.size()) - 1);
  update();
  emit pointsChanged();
  // An unrecorded install leaves the undo stack alone, but listeners are still told whether an
  // undo is available.
  if (!record) emit historyChanged(can_undo());
}

// Steps back to the last stored outline. The outline being replaced is not kept, so there is no
// redo. After the last step can_undo() is false, and historyChanged passes that on.
void ColumnCustomProfileCanvas::undo() {
  if (_undo_stack.empty()) return;
  ProfilePoints previous = std::move(_undo_stack.back());
  _undo_stack.pop_back();
  _points = std::move(previous);
  _selected_index = std::min(_selected_index, static_cast<int>(_points.size()) - 1);
  update();
  emit pointsChanged();
  emit historyChanged(can_undo());
}

void ColumnCustomProfileCanvas::apply_zoom(double step) {
  _zoom = std::clamp(_zoom * step, custom_profile::ZOOM_MIN, custom_profile::ZOOM_MAX);
  update();
}

void ColumnCustomProfileCanvas::set_axis_preview(const Json& origin, const Json& basis) {
  _axis_origin = number_pair(origin);
  // The old basis is dropped before the new one is read, so a malformed basis cannot leave stale
  // axes behind. Painting needs both origin and basis, so losing either one hides the preview.
  _axis_basis.reset();
  if (basis.is_array() && basis.size() == 2) {
    auto x = number_pair(basis[0]);
    auto y = number_pair(basis[1]);
    if (x && y) _axis_basis = std::pair{*x, *y};
  }
  update();
}

// The stored index is limited against the current corner count only when read. A shorter outline
// therefore does not alter the stored choice, which applies again once the outline has enough
// corners.
long long ColumnCustomProfileCanvas::insert_node_index() const {
  return custom_profile::clamped_insert_index(_insert_node_index, custom_profile::_boundary_points(_points).size());
}

void ColumnCustomProfileCanvas::set_insert_node_index(long long index) {
  _insert_node_index = std::max(0LL, index);
  update();
}

void ColumnCustomProfileCanvas::set_insert_pick_mode(bool enabled) {
  _insert_pick_mode = enabled;
  if (enabled) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  update();
}

ProfileView ColumnCustomProfileCanvas::view() const {
  return custom_profile::profile_view(_points, width(), height(), _zoom);
}

QPointF ColumnCustomProfileCanvas::screen_of(const QPointF& world) const {
  return to_qt(view().to_screen(from_qt(world)));
}

std::vector<ColumnCustomProfileCanvas::SegmentLabel> ColumnCustomProfileCanvas::segment_labels() const {
  std::vector<SegmentLabel> labels;
  const ProfileView current = view();
  // Measured with the font used for painting, so the boxes fit their text in print mode as well,
  // where the font is scaled.
  const QFontMetricsF metrics(painting_font());
  const ProfilePoints vertices = custom_profile::_boundary_points(_points);
  const auto centres = custom_profile::label_centres(current, _points);
  QHash<QString, double> advances;  // side lengths repeat; shaping each text once is enough
  labels.reserve(centres.size());
  for (std::size_t side = 0; side < centres.size(); ++side) {
    // A side without a centre gets no label, so positions in the result can differ from side
    // numbers. Each label carries its own side index for that reason.
    if (!centres[side]) continue;
    const ProfilePoint& start = vertices[side];
    // The modulo joins the last corner to the first: with four corners, side 3 runs from corner 3
    // to corner 0.
    const ProfilePoint& end = vertices[(side + 1) % vertices.size()];
    const QString text =
        QString::fromStdString(custom_profile::_mm_text_from_m(std::hypot(end[0] - start[0], end[1] - start[1]))) + " mm";
    auto advance = advances.find(text);
    if (advance == advances.end()) advance = advances.insert(text, metrics.horizontalAdvance(text));
    // Six pixels of room on each side of the text. A text 40 px wide centred at x = 100 gets a box
    // 52 px wide, from 74 to 126.
    const double label_width = *advance + 12.0;
    const ProfilePoint& centre = *centres[side];
    labels.push_back({static_cast<int>(side), text, QRectF(centre[0] - label_width / 2.0, centre[1] - 10.0, label_width, 20.0)});
  }
  return labels;
}

QFont ColumnCustomProfileCanvas::painting_font() const {
  QFont text_font = font();
  if (_pdf_export_mode && text_font.pixelSize() > 0) {
    // Under the default rounding mode a half goes to the even number, so 11 px times 1.5 is 16.5
    // and becomes 16. The lower limit of 1 keeps the pixel size valid for small multipliers.
    const double scaled = std::nearbyint(text_font.pixelSize() * _pdf_drawing_text_scale_multiplier);
    text_font.setPixelSize(std::max(1, static_cast<int>(scaled)));
  }
  return text_font;
}

int ColumnCustomProfileCanvas::node_at(const QPointF& screen) const {
  const ProfileView current = view();
  std::vector<ProfilePoint> nodes;
  for (const ProfilePoint& vertex : custom_profile::_boundary_points(_points)) nodes.push_back(current.to_screen(vertex));
  return custom_profile::hit_node(nodes, from_qt(screen));
}

// Labels are tried in side order, so where two enlarged boxes overlap the lower side index wins.
int ColumnCustomProfileCanvas::label_at(const QPointF& screen) const {
  const double margin = custom_profile::LABEL_HIT_MARGIN_PX;
  for (const SegmentLabel& label : segment_labels()) {
    if (label.rect.adjusted(-margin, -margin, margin, margin).contains(screen)) return label.segment;
  }
  return -1;
}

// Used both for sprites and for direct vector drawing, so the two look alike. It leaves its own
// pen and brush on the painter, so later drawing must set what it needs.
void ColumnCustomProfileCanvas::draw_label(QPainter& painter, const QRectF& box, const QString& text) {
  painter.setPen(QPen(QColor("#94a9c8"), 1.0));
  painter.setBrush(QColor("#ffffff"));
  painter.drawRoundedRect(box, 8.0, 8.0);
  painter.setPen(QColor("#1f3558"));
  painter.drawText(box, Qt::AlignCenter, text);
}

void ColumnCustomProfileCanvas::draw_node(QPainter& painter, const QPointF& at, bool dragged) {
  painter.setPen(QPen(QColor("#2b5c9a"), 1.4));
  painter.setBrush(QColor(dragged ? "#f0b340" : "#ffffff"));
  painter.drawEllipse(at, 5.5, 5.5);
}

// A sprite one pixel larger than the box on every side, so the border is not cut.
const QPixmap& ColumnCustomProfileCanvas::label_sprite(const QString& text, const QSizeF& size) const {
  // The key is the text alone. That holds because one font gives one text one size, and paintEvent
  // empties the cache when the font or pixel ratio changes. The returned reference points into the
  // hash and should be used before another insertion.
  auto found = _label_sprites.find(text);
  if (found != _label_sprites.end()) return *found;
  // The pixmap is sized in device pixels: a 52 by 20 box at ratio 2 needs 108 by 44. Setting the
  // ratio on it lets the drawing below keep using logical units.
  QPixmap sprite((QSizeF(size.width() + 2.0, size.height() + 2.0) * _sprite_ratio).toSize());
  sprite.setDevicePixelRatio(_sprite_ratio);
  sprite.fill(Qt::transparent);
  QPainter painter(&sprite);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(_sprite_font);
  draw_label(painter, QRectF(QPointF(1.0, 1.0), size), text);
  return *_label_sprites.insert(text, sprite);
}

const QPixmap& ColumnCustomProfileCanvas::node_sprite(bool dragged) const {
  auto found = _node_sprites.find(dragged);
  if (found != _node_sprites.end()) return *found;
  // The circle reaches 6.2 px from its centre, radius 5.5 plus half the 1.4 pen, so it fits a 16
  // px square centred at (8, 8).
  QPixmap sprite((QSizeF(16.0, 16.0) * _sprite_ratio).toSize());
  sprite.setDevicePixelRatio(_sprite_ratio);
  sprite.fill(Qt::transparent);
  QPainter painter(&sprite);
  painter.setRenderHint(QPainter::Antialiasing);
  draw_node(painter, QPointF(8.0, 8.0), dragged);
  return *_node_sprites.insert(dragged, sprite);
}

// Later drawing covers earlier drawing: grid, axes, outline, labels, then nodes. Nodes thus stay
// visible over labels, matching mousePressEvent, which tests nodes first.
void ColumnCustomProfileCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(painting_font());

  const ProfileView current = view();
  const QRectF frame = frame_of(current);
  painter.fillRect(rect(), QColor("#fbfcff"));
  painter.setPen(QPen(QColor("#d6dfeb"), 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(frame, 10.0, 10.0);

  painter.setPen(QPen(QColor("#edf2fa"), 1.0));
  // Nine inner lines divide the frame into tenths; 0 and 10 are left out because the border is
  // there. The grid belongs to the frame, so it does not move with the zoom.
  for (int i = 1; i < 10; ++i) {
    const double x = frame.left() + frame.width() * i / 10.0;
    const double y = frame.top() + frame.height() * i / 10.0;
    painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
    painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
  }

  painter.setPen(QColor("#7f90aa"));
  painter.drawText(QRectF(frame.left(), frame.top() - 18.0, frame.width(), 16.0), Qt::AlignRight | Qt::AlignVCenter,
                   QString("Skala dasar 1500 mm x 1500 mm | Zoom %1x").arg(_zoom, 0, 'f', 2));

  if (_axis_origin && _axis_basis) {
    const QPointF origin = to_qt(current.to_screen(*_axis_origin));
    const std::pair<const ProfilePoint*, const char*> axes[] = {{&_axis_basis->first, "X"},
                                                                {&_axis_basis->second, "Y"}};
    for (const auto& [direction, letter] : axes) {
      // Screen y grows downwards, so the y part is negated: direction (0, 1) ends 34 px above the
      // origin. The length is in pixels and does not change with the zoom.
      const QPointF end = origin + QPointF((*direction)[0] * 34.0, -(*direction)[1] * 34.0);
      painter.setPen(QPen(QColor("#2b5c9a"), 2.0));
      painter.drawLine(origin, end);
      painter.setPen(QColor("#b2552d"));
      painter.drawText(QRectF(end.x() + 4.0, end.y() - 10.0, 14.0, 14.0), Qt::AlignLeft | Qt::AlignVCenter, letter);
    }
  }

  if (_points.size() >= 2) {
    QPolygonF outline;
    QVector<QLineF> sides;
    outline.reserve(static_cast<qsizetype>(_points.size()));
    for (const ProfilePoint& point : _points) {
      outline << to_qt(current.to_screen(point));
      // Only neighbouring points are joined. A closed square holds five points and gets four sides
      // through its closing copy, while an open outline keeps its gap.
      if (outline.size() > 1) sides << QLineF(outline[outline.size() - 2], outline.back());
    }
    // The fill's edge lies under the stroke, so it needs no antialiasing; the stroke is
    // drawn as separate round-capped lines, which the raster engine strokes far faster than
    // one joined outline of many short sides.
    if (custom_profile::is_closed_outline(_points)) {
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor("#dbe9fb"));
      painter.drawPolygon(outline);
      painter.setRenderHint(QPainter::Antialiasing, true);
    }
    painter.setPen(QPen(QColor("#2b5c9a"), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(sides);
  }

  // On screen each distinct label and node is drawn once into a sprite and then stamped:
  // rasterising thousands of rounded boxes and circles would miss the frame. Print draws
  // them as vectors.
  const bool sprites = !_pdf_export_mode;
  // A print paint always empties the caches, so the next screen paint builds its sprites again.
  // The font and ratio are stored here before either sprite function reads them.
  if (!sprites || _sprite_font != painter.font() || _sprite_ratio != devicePixelRatioF()) {
    _label_sprites.clear();
    _node_sprites.clear();
    _sprite_font = painter.font();
    _sprite_ratio = devicePixelRatioF();
  }
  for (const SegmentLabel& label : segment_labels()) {
    if (sprites) {
      // Shifted by the sprite's one-pixel margin, so the drawn box lands exactly on label.rect.
      painter.drawPixmap(label.rect.topLeft() - QPointF(1.0, 1.0), label_sprite(label.text, label.rect.size()));
      continue;
    }
    draw_label(painter, label.rect, label.text);
  }

  const ProfilePoints vertices = custom_profile::_boundary_points(_points);
  const long long insert = insert_node_index();
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const QPointF at = to_qt(current.to_screen(vertices[i]));
    // The insert node gets the green marker below instead of the plain circle, even while it is
    // being dragged.
    if (static_cast<long long>(i) != insert) {
      const bool dragged = static_cast<int>(i) == _selected_index;
      if (sprites) {
        painter.drawPixmap(at - QPointF(8.0, 8.0), node_sprite(dragged));
      } else {
        draw_node(painter, at, dragged);
      }
      continue;
    }
    painter.setPen(QPen(QColor("#7eb892"), 1.0, Qt::DashLine));
    painter.drawLine(at - QPointF(14.0, 0.0), at + QPointF(14.0, 0.0));
    painter.drawLine(at - QPointF(0.0, 14.0), at + QPointF(0.0, 14.0));
    painter.setPen(QPen(QColor("#2f8f4f"), 1.6));
    painter.setBrush(QColor("#ecfbf1"));
    painter.drawEllipse(at, 8.0, 8.0);
    painter.setBrush(QColor("#2f8f4f"));
    painter.drawEllipse(at, 3.2, 3.2);
    const QRectF badge(at.x() + 10.0, at.y() - 24.0, 54.0, 18.0);
    painter.setPen(QPen(QColor("#2f8f4f"), 1.0));
    // The badge is filled by the solid green brush still set from the inner dot, which the white
    // text relies on.
    painter.drawRoundedRect(badge, 7.0, 7.0);
    painter.setPen(QColor("#ffffff"));
    painter.drawText(badge, Qt::AlignCenter, "INSERT");
  }

  if (_insert_pick_mode) {
    painter.setPen(QColor("#2f8f4f"));
    painter.drawText(QRectF(frame.left(), frame.bottom() + 4.0, frame.width(), 16.0), Qt::AlignLeft | Qt::AlignVCenter,
                     "Mode pilih titik insert aktif: klik node yang ingin dijadikan anchor.");
  }
}

// A node wins over a label lying under it. In pick mode the node is only reported and no drag
// state is set, so the release that follows records nothing. A press on neither is ignored and can
// pass to the parent widget.
void ColumnCustomProfileCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  run_user_action(this, [&] {
    const int node = node_at(event->position());
    if (node >= 0) {
      if (_insert_pick_mode) {
        emit nodeClicked(node);
        return;
      }
      _selected_index = node;
      // This copy serves twice: it gives the exact starting position if the pointer returns to the
      // press point, and it becomes the undo step at release.
      _drag_before_points = _points;
      _drag_press_position = event->position();
      update();
      return;
    }
    const int label = label_at(event->position());
    if (label >= 0) {
      emit segmentLabelClicked(label);
      return;
    }
    event->ignore();
  });
}

void ColumnCustomProfileCanvas::mouseMoveEvent(QMouseEvent* event) {
  run_user_action(this, [&] {
    ProfilePoints vertices = custom_profile::_boundary_points(_points);
    // Mouse tracking delivers moves with no button held, and these stop here because the selection
    // is -1. The upper check covers an outline with fewer corners than the selected index.
    if (_selected_index < 0 || _selected_index >= static_cast<int>(vertices.size())) {
      event->ignore();
      return;
    }
    // Read before _points changes. A closed outline is built again from its corners, so dragging
    // the first corner moves its closing copy too.
    const bool closed = custom_profile::is_closed_outline(_points);
    // Back on the press point the node is where it began, so such a drag records nothing.
    const bool at_press = _drag_before_points && event->position() == _drag_press_position;
    vertices[static_cast<std::size_t>(_selected_index)] =
        at_press ? custom_profile::_boundary_points(*_drag_before_points)[static_cast<std::size_t>(_selected_index)]
                 : view().to_world(from_qt(event->position()));
    _points = closed ? custom_profile::closed_outline(vertices) : vertices;
    update();
    emit pointsChanged();
  });
}

void ColumnCustomProfileCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !_drag_before_points) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  run_user_action(this, [&] {
    // The drag state is cleared before signals go out. A press and release without a change leaves
    // both outlines equal and adds no undo step.
    ProfilePoints before = std::move(*_drag_before_points);
    _drag_before_points.reset();
    _selected_index = -1;
    if (before != _points) {
      _undo_stack.push_back(std::move(before));
      emit historyChanged(true);
    }
    update();
  });
}

void ColumnCustomProfileCanvas::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // A purely horizontal scroll has no vertical delta and goes to the base class. A vertical one is
  // accepted after zooming, so an enclosing scroll area does not scroll as well.
  if (delta == 0) {
    QWidget::wheelEvent(event);
    return;
  }
  _zoom = custom_profile::zoomed(_zoom, delta);
  update();
  event->accept();
}

}  // namespace kalvoro::ui
