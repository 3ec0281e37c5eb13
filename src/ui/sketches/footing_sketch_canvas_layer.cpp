// The kept layer of the axis-grid canvas: a screen paint copies it while the state it was
// drawn from holds, shifted by a pan of whole pixels, and draws a new one otherwise.
#include <QPainter>

#include <cmath>
#include <cstring>

#include "ui/sketches/footing_sketch_canvas.h"

namespace kalvoro::ui {

namespace grid = geometry::grid_sketch;

namespace {

// Past every side of the widget, for a layer drawn because a pan left the last one: a pan
// goes this far before a new layer is drawn. A layer drawn for a new state (a zoom step, an
// edit, a selection) covers the widget alone, so that those draw no more than shows.
constexpr int kLayerMargin = 256;

// Past this many changed items a whole new layer costs less than its pieces.
constexpr size_t kMostChangedItems = 64;
// How far the selected item's sizes, handles and rotation marker with its label reach past
// its body.
constexpr double kSelectionReach = 140.0;

bool whole_pixels(double value) { return std::fabs(value - std::nearbyint(value)) < 1e-9; }

bool same_point(const geometry::PointXY& a, const geometry::PointXY& b) { return a.x == b.x && a.y == b.y; }

bool same_item(const grid::ItemGeometry& a, const grid::ItemGeometry& b) {
  return same_point(a.center, b.center) && a.shape == b.shape && a.rotation_deg == b.rotation_deg &&
         a.length == b.length && a.width == b.width && a.bounds == b.bounds &&
         std::equal(a.outline.begin(), a.outline.end(), b.outline.begin(), b.outline.end(), same_point);
}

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

std::optional<QRectF> FootingSketchCanvas::changed_area(const QPainter& measure) const {
  const KeptLayer& layer = layer_;
  const size_t count = paint_items_.size();
  if (layer.axes_serial != axes_serial_ || layer.view_offset != _view_offset || layer.items.size() != count ||
      layer.marks.size() != count || paint_marks_.size() != count || mark_shown_.size() != count ||
      layer.axis_lengths.size() != axis_lengths_.size()) {
    return std::nullopt;
  }
  QRectF area;
  size_t changed = 0;
  for (size_t index = 0; index < count; ++index) {
    const bool moved = !same_item(layer.items[index], paint_items_[index]) || layer.marks[index] != paint_marks_[index];
    if (!moved && layer.mark_shown[index] == mark_shown_[index]) continue;
    if (moved && ++changed > kMostChangedItems) return std::nullopt;
    const int item_index = static_cast<int>(index);
    QRectF reach = layer.reaches[index] | item_reach(measure, item_index);
    if (item_index == _selected_footing_index) {
      reach.adjust(-kSelectionReach, -kSelectionReach, kSelectionReach, kSelectionReach);
    }
    area |= reach;
  }
  for (size_t index = 0; index < axis_lengths_.size(); ++index) {
    if (layer.axis_lengths[index] == axis_lengths_[index]) continue;
    for (const AxisLength* length : {&layer.axis_lengths[index], &axis_lengths_[index]}) {
      if (length->shown) area |= length->box.adjusted(-2.0, -2.0, 2.0, 2.0);
    }
  }
  return area;
}

void FootingSketchCanvas::paint_from_kept_layer(QPainter& painter) {
  KeptLayer& layer = layer_;
  const QFont font = painter.font();
  const QPointF shift = _view_offset - layer.view_offset;
  const bool same_look = !layer.image.isNull() &&
                         layer.image.size() == size() + QSize(2 * layer.margin, 2 * layer.margin) &&
                         layer.bounds == _last_bounds &&
                         layer.size == size() && layer.view_scale == _view_scale &&
                         layer.selected_footing_index == _selected_footing_index &&
                         layer.selected_axis_index == _selected_axis_index &&
                         layer.selected_node_key == _selected_node_key && layer.insert_mode == _insert_mode &&
                         layer.node_border == _insert_node_border_color.rgba() &&
                         layer.node_fill == node_fill().rgba() && layer.font == font;
  const bool same_state = same_look && layer.rows_serial == rows_serial_;
  const bool reachable = whole_pixels(shift.x()) && whole_pixels(shift.y()) &&
                         std::fabs(shift.x()) <= layer.margin && std::fabs(shift.y()) <= layer.margin;
  if (!same_state || !reachable) {
    // Only the items changed, under the same view: the layer is drawn again where they lie.
    const bool in_place = same_look && shift.isNull();
    if (!in_place) layer.margin = same_state ? kLayerMargin : 0;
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
    std::optional<QRectF> changed;
    {
      // Laid out first: where the drawing differs from the kept layer decides where it is drawn.
      QPainter measure(&layer.image);
      measure.setFont(font);
      lay_out_drawing(measure);
      if (in_place) changed = changed_area(measure);
      layer.reaches.resize(paint_items_.size());
      for (size_t index = 0; index < paint_items_.size(); ++index) {
        layer.reaches[index] = item_reach(measure, static_cast<int>(index));
      }
    }
    // On whole pixels: a clip's fractional edge would blend the new pixels into the old.
    if (changed) paint_area_ = QRectF(changed->toAlignedRect()) & paint_area_;
    fill_ground(layer.image, paint_area_.toAlignedRect());
    write_axis_lines(layer.image, paint_area_.toAlignedRect());
    {
      QPainter on(&layer.image);
      on.setFont(font);
      on.setRenderHint(QPainter::Antialiasing, true);
      if (changed) on.setClipRect(paint_area_);
      nodes_into_ = &layer.image;
      draw_drawing(on);
      nodes_into_ = nullptr;
    }
    paint_area_ = QRectF(layer.image.rect());
    layer.axes_serial = axes_serial_;
    layer.items = paint_items_;
    layer.marks = paint_marks_;
    layer.mark_shown = mark_shown_;
    layer.axis_lengths = axis_lengths_;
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
