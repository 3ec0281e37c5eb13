// The footing marks of the axis-grid canvas: where each stands, which show on screen where
// marks, items and nodes crowd one another, and their drawing from prepared images.
#include <QPainter>

#include <algorithm>

#include "ui/sketches/footing_sketch_canvas.h"
#include "ui/sketches/sketch_crowding.h"

namespace kalvoro::ui {

namespace {

QPointF point_of(const geometry::PointXY& p) { return {p.x, p.y}; }

}  // namespace

QRectF FootingSketchCanvas::mark_box(const QPainter& painter, int index) const {
  const QSizeF size = const_cast<FootingSketchCanvas*>(this)
                          ->laid_out_mark(painter.font(), paint_marks_[static_cast<size_t>(index)])
                          .size() +
                      QSizeF(2.0, 2.0);
  const QPointF at = paint_boxes_[static_cast<size_t>(index)].center();
  return QRectF(at.x() - size.width() / 2.0, at.y() - size.height() / 2.0, size.width(), size.height());
}

void FootingSketchCanvas::place_marks(const QPainter& painter) {
  const size_t count = paint_boxes_.size();
  mark_shown_.assign(count, _pdf_export_mode ? 1 : 0);
  if (_pdf_export_mode) return;
  // Every mark is offered, on the widget or not, so that what shows does not hang on where
  // the view stands: a pan shows the marks a first paint of the panned view shows.
  LabelCrowding crowding(last_view_.to_screen(QPointF(0.0, 0.0)));
  const bool has_selected = _selected_footing_index >= 0 && static_cast<size_t>(_selected_footing_index) < count;
  if (has_selected) crowding.keep(mark_box(painter, _selected_footing_index));
  // A mark over another footing or a node hides it and cannot be read: a mark shows only
  // over its own footing and the nodes under it. Each body reaches half its outline past its
  // box, and each node as far as a selected one, so that a selection moves no mark.
  const auto body = [&](size_t index) { return body_reach(paint_boxes_[index]); };
  // Of an item and a node under it, the one within the other hides no more than that one
  // does: zoomed out the nodes hold their items, zoomed in the items their nodes.
  std::vector<char> body_kept(count, 1);
  const std::vector<GridNode>& nodes = grid_nodes();
  const std::vector<int>& items_over = node_items();
  for (size_t n = 0; n < nodes.size(); ++n) {
    const QRectF box = node_reach(last_view_.to_screen(point_of(nodes[n].point)));
    const int item = n < items_over.size() ? items_over[n] : -1;
    if (item < 0 || static_cast<size_t>(item) >= count) {
      crowding.keep(box);
      continue;
    }
    const size_t owner = static_cast<size_t>(item);
    if (body(owner).contains(box)) continue;
    crowding.keep(box, owner);
    if (box.contains(body(owner))) body_kept[owner] = 0;
  }
  for (size_t index = 0; index < count; ++index) {
    if (body_kept[index]) crowding.keep(body(index), index);
  }
  for (size_t index = 0; index < count; ++index) crowding.offer(mark_box(painter, static_cast<int>(index)));
  mark_shown_ = crowding.shown();
  if (has_selected) mark_shown_[static_cast<size_t>(_selected_footing_index)] = 1;
}

const QStaticText& FootingSketchCanvas::laid_out_mark(const QFont& font, const QString& text) {
  if (mark_texts_.font() != font) {
    mark_texts_.use(font);
    mark_font_key_ = font.key();
  }
  return mark_texts_.text(text);
}

void FootingSketchCanvas::draw_mark_text(QPainter& painter, const QRectF& box, const QString& text) {
  if (!paints_raster_pixels(painter)) {
    painter.drawText(box, Qt::AlignCenter, text);
    return;
  }
  const QStaticText& laid_out = laid_out_mark(painter.font(), text);
  const QSizeF size = laid_out.size();
  const QColor colour = painter.pen().color();
  const QString key = SpriteKey(text + QChar(0x1e) + mark_font_key_).add(colour.rgba()).text();
  const QPointF anchor = box.center();
  if (mark_images_.draw_prepared(painter, anchor, key)) return;
  const QRectF area(-size.width() / 2.0 - 2.0, -size.height() / 2.0 - 2.0, size.width() + 4.0, size.height() + 4.0);
  mark_images_.draw(painter, anchor, key, area, [&](QPainter& on) {
    on.setFont(mark_texts_.font());
    on.setPen(colour);
    on.drawStaticText(QPointF(-size.width() / 2.0, -size.height() / 2.0), laid_out);
  });
}

}  // namespace kalvoro::ui

