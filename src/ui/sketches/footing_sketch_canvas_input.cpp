// Pointer handling, zoom and the insert blink of the axis-grid canvas. Positions are read
// against the hit lists and the view of the last paint.
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

#include "core/geometry/grid_sketch.h"
#include "core/geometry/segment_view.h"
#include "ui/kit/action_guard.h"
#include "ui/sketches/footing_sketch_canvas.h"

namespace kalvoro::ui {

namespace grid = geometry::grid_sketch;
using geometry::PointXY;

namespace {

// Measured to the axis segment, not its endless line: a pointer 6 px beside an axis or 6 px past
// its end hits it, one 9 px off does not.
constexpr double kAxisHitPx = 8.0;

PointXY xy(const QPointF& point) { return {point.x(), point.y()}; }

double distance(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

}  // namespace

void FootingSketchCanvas::mousePressEvent(QMouseEvent* event) {
  run_user_action(this, [&] { handle_press(event); });
}

void FootingSketchCanvas::mouseMoveEvent(QMouseEvent* event) {
  run_user_action(this, [&] { handle_move(event); });
}

void FootingSketchCanvas::mouseReleaseEvent(QMouseEvent* event) {
  run_user_action(this, [&] { handle_release(event); });
}

void FootingSketchCanvas::wheelEvent(QWheelEvent* event) {
  run_user_action(this, [&] { handle_wheel(event); });
}

// ---- hits --------------------------------------------------------------------------------

const FootingSketchCanvas::HandleHit* FootingSketchCanvas::handle_at(const QPointF& point) const {
  // The pointer returned leads into the list that the next paint clears, so copy the hit before
  // anything that may repaint.
  for (const HandleHit& hit : _handle_hits) {
    if (distance(point, hit.center) <= hit.radius) return &hit;
  }
  return nullptr;
}

const FootingSketchCanvas::DimensionHit* FootingSketchCanvas::dimension_at(const QPointF& point) const {
  // A length label left out for lack of room has no entry here, so only labels that were drawn can
  // be pressed.
  for (const DimensionHit& hit : _dimension_hits) {
    if (hit.rect.contains(point)) return &hit;
  }
  return nullptr;
}

const FootingSketchCanvas::NodeHit* FootingSketchCanvas::node_at(const QPointF& point) const {
  for (const NodeHit& hit : _node_hits) {
    // The radius is the drawn one plus 3 px: an unselected node drawn at 5 px is caught up to 8 px
    // from its centre.
    if (distance(point, hit.center) <= hit.radius) return &hit;
  }
  return nullptr;
}

int FootingSketchCanvas::footing_at(const QPointF& point) const {
  // The rect is the upright box round the body, so the corners beside a turned footing count too.
  // Where boxes overlap, the earlier row wins.
  for (const FootingHit& hit : _footing_hits) {
    if (hit.rect.contains(point)) return hit.index;
  }
  return -1;
}

int FootingSketchCanvas::axis_at(const QPointF& point) const {
  for (const AxisHit& hit : _axis_hits) {
    if (grid::_distance_point_to_segment(xy(point), xy(hit.start), xy(hit.end)) <= kAxisHitPx) return hit.index;
  }
  return -1;
}

bool FootingSketchCanvas::over_interactive(const QPointF& point) const {
  return handle_at(point) || dimension_at(point) || node_at(point) || footing_at(point) >= 0 || axis_at(point) >= 0;
}

// ---- press, move, release ----------------------------------------------------------------

void FootingSketchCanvas::start_pan(const QPointF& point, Qt::MouseButton button) {
  _pan_active = true;
  // Kept so that only the release of the button that began the pan ends it.
  _pan_button = button;
  _pan_last_pos = point;
  setCursor(Qt::ClosedHandCursor);
}

// The left button tries the small targets first: handle, size label, node, footing, axis. A node
// lies on its axes, within their 8 px reach, so testing axes earlier would leave it out of reach.
void FootingSketchCanvas::handle_press(QMouseEvent* event) {
  const QPointF point = event->position();
  const Qt::MouseButton button = event->button();
  if (button == Qt::MiddleButton) {
    start_pan(point, button);
    return;
  }
  if (button == Qt::RightButton) {
    const QPoint global = event->globalPosition().toPoint();
    if (const int item = footing_at(point); item >= 0) {
      emit footing_context_requested(item, global);
      return;
    }
    if (const int axis = axis_at(point); axis >= 0) {
      emit axis_context_requested(axis, global);
      return;
    }
    QWidget::mousePressEvent(event);
    return;
  }
  if (button != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  if (const HandleHit* handle = handle_at(point)) {
    // Copied before the signal: a slot that repaints at once rebuilds the hit list and would leave
    // the pointer dangling.
    const HandleHit grabbed = *handle;
    emit drag_started();
    _drag_handle = grabbed;
    return;
  }
  if (const DimensionHit* label = dimension_at(point)) {
    emit dimension_requested(label->to_json());
    return;
  }
  if (const NodeHit* node = node_at(point)) {
    const GridNode grabbed = node->node;
    std::vector<AxisEndpointRef> refs = _axis_endpoint_refs_for_point(grabbed.point);
    // A node with axis ends on it waits for the release, which tells a click from a drag. In
    // insert mode, or with no axis end there, the press itself is the click.
    if (!_insert_mode && !refs.empty()) {
      emit drag_started();
      _drag_axis_node = AxisNodeDrag{grabbed, std::move(refs), false};
    } else {
      emit node_clicked(grabbed.to_json());
    }
    return;
  }
  if (const int item = footing_at(point); item >= 0) {
    emit footing_selected(item);
    return;
  }
  if (const int axis = axis_at(point); axis >= 0) {
    emit axis_selected(axis);
    return;
  }
  // Empty ground clears both selections, then a left drag pans.
  emit footing_selected(-1);
  emit axis_selected(-1);
  start_pan(point, Qt::LeftButton);
}

void FootingSketchCanvas::handle_move(QMouseEvent* event) {
  const QPointF point = event->position();
  if (_pan_active) {
    _view_offset += point - _pan_last_pos;
    _pan_last_pos = point;
    setCursor(Qt::ClosedHandCursor);
    update();
    return;
  }
  const int selected = _selected_footing_index;
  // The index is checked on each move because set_state may replace the rows or the selection
  // during a drag.
  if (_drag_handle && selected >= 0 && selected < static_cast<int>(_footings.size())) {
    // In place: a copy of every row per pointer move costs a frame's worth on a busy sketch.
    Json& row = _footings[static_cast<size_t>(selected)];
    grid::resize_item_to_point(row, _resolve_footing_center(row), xy(_world_point(point)), _min_item_dimension);
    emit footings_changed(_footings);
    update();
    return;
  }
  if (_drag_axis_node && painted_) {
    // The ends found at the press serve the whole drag; after the first move the node no longer
    // stands at the pressed point, so a new search there would miss them.
    _axis_segments = _move_axis_node_to_world(_drag_axis_node->refs, xy(_world_point(point)));
    _drag_axis_node->moved = true;
    emit axis_segments_changed(_axis_segments);
    update();
    return;
  }
  setCursor(over_interactive(point) ? Qt::ArrowCursor : Qt::OpenHandCursor);
}

void FootingSketchCanvas::handle_release(QMouseEvent* event) {
  // Returning here leaves a left-button drag alive when a middle-button pan ends during it.
  if (_pan_active && event->button() == _pan_button) {
    _pan_active = false;
    _pan_button = Qt::NoButton;
    setCursor(over_interactive(event->position()) ? Qt::ArrowCursor : Qt::OpenHandCursor);
    return;
  }
  if (_drag_axis_node) {
    const AxisNodeDrag finished = *_drag_axis_node;
    _drag_axis_node.reset();
    // There is no distance threshold: a single move event handled as a drag makes this no longer a
    // click.
    if (!finished.moved) emit node_clicked(finished.node.to_json());
  }
  _drag_handle.reset();
}

void FootingSketchCanvas::handle_wheel(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  const bool empty = _axis_segments.empty() && _footings.empty();
  // An ignored wheel event goes on to the parent widget, which can scroll with it. A purely
  // sideways scroll has a delta of 0 and ends here too.
  if (empty || !painted_ || delta == 0) {
    event->ignore();
    return;
  }
  const QPointF pointer = event->position();
  // Must be read before the scale changes. If this world point then lands at x = 320 with the
  // pointer at 300, the offset gets -20 and the point is back under the pointer.
  const QPointF world = _world_point(pointer);
  // One step per event, whatever the number of notches, as the segment sketches zoom.
  _view_scale = geometry::segment::_wheel_zoom_scale(_view_scale, delta);
  // The point under the pointer stays there: refit with the new zoom, then shift.
  _view_offset += pointer - _screen_point(world);
  event->accept();
  update();
}

// ---- blink -------------------------------------------------------------------------------

void FootingSketchCanvas::update_blink_state() {
  const bool should_run = _insert_mode && _insert_node_blink_enabled;
  if (should_run) {
    // A running timer is left alone: set_state comes through here each time, and restarting would
    // put off the next tick and hold the colour.
    if (!_insert_blink_timer.isActive()) {
      _insert_node_blink_phase = true;
      _insert_blink_timer.start();
    }
    return;
  }
  if (_insert_blink_timer.isActive()) _insert_blink_timer.stop();
  // Back to the first fill, so the next blink starts from the same colour.
  _insert_node_blink_phase = true;
}

void FootingSketchCanvas::on_blink_tick() {
  // The phase picks the node fill, which the kept layer compares, so the repaint draws the nodes
  // anew.
  _insert_node_blink_phase = !_insert_node_blink_phase;
  update();
}

}  // namespace kalvoro::ui
