// The kept layer of the axis-grid canvas: a screen paint copies it while the state it was
// drawn from holds, shifted by a pan of whole pixels, and draws a new one otherwise.
#include <QPainter>

#include <cmath>

#include "ui/sketches/footing_sketch_canvas.h"

namespace kalvoro::ui {

namespace grid = geometry::grid_sketch;

namespace {

// Past every side of the widget, for a layer drawn because a pan left the last one: a pan
// goes this far before a new layer is drawn. A layer drawn for a new state (a zoom step, an
// edit, a selection) covers the widget alone, so that those draw no more than shows.
constexpr int kLayerMargin = 256;

bool whole_pixels(double value) { return std::fabs(value - std::nearbyint(value)) < 1e-9; }

}  // namespace

void FootingSketchCanvas::shift_hits(const QPointF& by) {
  for (NodeHit& hit : _node_hits) hit.center += by;
  for (FootingHit& hit : _footing_hits) hit.rect.translate(by);
  for (AxisHit& hit : _axis_hits) {
    hit.start += by;
    hit.end += by;
  }
  for (DimensionHit& hit : _dimension_hits) hit.rect.translate(by);
  for (HandleHit& hit : _handle_hits) hit.center += by;
}

void FootingSketchCanvas::paint_from_kept_layer(QPainter& painter) {
  KeptLayer& layer = layer_;
  const QFont font = painter.font();
  const QPointF shift = _view_offset - layer.view_offset;
  const bool same_state = !layer.image.isNull() && layer.image.size() == size() + QSize(2 * layer.margin, 2 * layer.margin) &&
                          layer.rows_serial == rows_serial_ && layer.bounds == _last_bounds &&
                          layer.size == size() && layer.view_scale == _view_scale &&
                          layer.selected_footing_index == _selected_footing_index &&
                          layer.selected_axis_index == _selected_axis_index &&
                          layer.selected_node_key == _selected_node_key && layer.insert_mode == _insert_mode &&
                          layer.node_border == _insert_node_border_color.rgba() &&
                          layer.node_fill == node_fill().rgba() && layer.font == font;
  const bool reachable = whole_pixels(shift.x()) && whole_pixels(shift.y()) &&
                         std::fabs(shift.x()) <= layer.margin && std::fabs(shift.y()) <= layer.margin;
  if (!same_state || !reachable) {
    layer.margin = same_state ? kLayerMargin : 0;
    const int margin = layer.margin;
    const QSize layer_size = size() + QSize(2 * margin, 2 * margin);
    // Drawn in the layer's own pixels: the view moved by the margin, so that the prepared
    // images keep landing on whole pixels as they do on the widget.
    const grid::GridViewTransform widget_view = last_view_;
    last_view_ = view_transform(_last_bounds, _last_rect);
    last_view_.origin_x += margin;
    last_view_.origin_y += margin;
    if (layer.image.size() != layer_size) layer.image = QImage(layer_size, QImage::Format_RGB32);
    paint_area_ = QRectF(layer.image.rect());
    {
      QPainter on(&layer.image);
      on.setFont(font);
      on.setRenderHint(QPainter::Antialiasing, true);
      place_marks(on);
      draw_layer(on);
    }
    last_view_ = widget_view;
    shift_hits(QPointF(-margin, -margin));
    layer.rows_serial = rows_serial_;
    layer.bounds = _last_bounds;
    layer.size = size();
    layer.view_scale = _view_scale;
    layer.view_offset = _view_offset;
    layer.selected_footing_index = _selected_footing_index;
    layer.selected_axis_index = _selected_axis_index;
    layer.selected_node_key = _selected_node_key;
    layer.insert_mode = _insert_mode;
    layer.node_border = _insert_node_border_color.rgba();
    layer.node_fill = node_fill().rgba();
    layer.font = font;
    layer.node_hits = _node_hits;
    layer.footing_hits = _footing_hits;
    layer.axis_hits = _axis_hits;
    layer.dimension_hits = _dimension_hits;
    layer.handle_hits = _handle_hits;
  } else {
    _node_hits = layer.node_hits;
    _footing_hits = layer.footing_hits;
    _axis_hits = layer.axis_hits;
    _dimension_hits = layer.dimension_hits;
    _handle_hits = layer.handle_hits;
    if (!shift.isNull()) shift_hits(shift);
  }
  const QPointF at = _view_offset - layer.view_offset - QPointF(layer.margin, layer.margin);
  painter.drawImage(at, layer.image);
  paint_area_ = QRectF(rect());
  draw_axis_indicator(painter);
}

}  // namespace kalvoro::ui
