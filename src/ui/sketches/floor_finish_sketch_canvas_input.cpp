// The boundary canvas's pointer handling: selection, endpoint and void drags with snapping,
// the detach toggle, pan and zoom. Everything reads the hit lists of the last paint.
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/text.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/sketch_rows.h"
#include "ui/sketches/floor_finish_sketch_canvas.h"

namespace kalvoro::ui {
namespace {

namespace boundary = kalvoro::geometry::boundary;
namespace sk = kalvoro::geometry::rows::segment_keys;
namespace void_keys = kalvoro::geometry::rows::void_keys;

// Reach of an edge for a press or a hover, in widget pixels, so it covers less of the floor the
// further the view is zoomed in.
constexpr double kEdgeHitTolerance = 12.0;  // px
constexpr double kSnapDistance = 14.0;      // px
// One wheel step multiplies or divides the scale by this, so a step in and a step out cancel
// unless a limit below cut one of them short: 2.0 goes to 2.3 and back to 2.0.
constexpr double kZoomStep = 1.15;
constexpr double kMinimumViewScale = 0.2;
constexpr double kMaximumViewScale = 18.0;

// Left squared to spare the root; callers compare it with a squared radius or snap distance.
double squared_distance(const QPointF& a, const QPointF& b) {
  const QPointF d = a - b;
  return d.x() * d.x() + d.y() * d.y();
}

// Reads the endpoint without a range check of its own, so callers test the index against the row
// count first.
QString endpoint_key(const Json& rows, int index, const QString& endpoint) {
  const auto point = boundary::_segment_endpoint(rows, index, endpoint.toStdString());
  return to_qstring(boundary::_node_key(point.x, point.y));
}

}  // namespace

// ---- hit helpers --------------------------------------------------------------------

int FloorFinishSketchCanvas::_segment_hit_index(const QPointF& point, double tolerance) const {
  int best = -1;
  double best_distance = std::numeric_limits<double>::infinity();
  for (int i = 0; i < static_cast<int>(_screen_segments.size()); ++i) {
    const ScreenSegment& segment = _screen_segments[static_cast<size_t>(i)];
    const double distance = boundary::_distance(point, segment.start, segment.end);
    // The second <= lets the later of two equally near edges win; with nothing in reach the result
    // stays -1.
    if (distance <= tolerance && distance <= best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// Searches backwards, so where hit circles overlap the handle painted last wins. The pointer leads
// into the hit list, which the next paint clears: copy what is needed before anything can repaint.
const FloorFinishSketchCanvas::HandleHit* FloorFinishSketchCanvas::_handle_at(const QPointF& point) const {
  for (auto it = _segment_handle_hits.rbegin(); it != _segment_handle_hits.rend(); ++it)
    if (squared_distance(point, it->center) <= it->radius * it->radius) return &*it;
  return nullptr;
}

const FloorFinishSketchCanvas::NodeHit* FloorFinishSketchCanvas::_node_at(const QPointF& point) const {
  for (auto it = _node_hits.rbegin(); it != _node_hits.rend(); ++it)
    if (squared_distance(point, it->center) <= it->radius * it->radius) return &*it;
  return nullptr;
}

// A void is hit by its padded bounding rectangle from the last paint, not by its exact outline.
const FloorFinishSketchCanvas::VoidHit* FloorFinishSketchCanvas::_void_at(const QPointF& point) const {
  for (auto it = _void_hits.rbegin(); it != _void_hits.rend(); ++it)
    if (it->rect.contains(point)) return &*it;
  return nullptr;
}

bool FloorFinishSketchCanvas::_point_hits_empty_space(const QPointF& point) const {
  return !_handle_at(point) && !_node_at(point) && !_void_at(point) &&
         _segment_hit_index(point, kEdgeHitTolerance) < 0;
}

bool FloorFinishSketchCanvas::_endpoint_detached(int index, const QString& endpoint) const {
  if (index < 0 || index >= static_cast<int>(_segments.size())) return false;
  const Json& row = _segments[static_cast<size_t>(index)];
  // The flag may be stored as a boolean or as a number; a missing one counts as attached, and so
  // does an index out of range.
  const Json flag = row.value(endpoint == "start" ? sk::start_detached.key : sk::end_detached.key, Json(false));
  return flag.is_boolean() ? flag.get<bool>() : boundary::_safe_float(flag) != 0.0;
}

// ---- pointer ------------------------------------------------------------------------

void FloorFinishSketchCanvas::_start_pan(const QPointF& point, Qt::MouseButton button) {
  _pan_active = true;
  _pan_button = button;
  _pan_last_pos = point;
  setCursor(Qt::ClosedHandCursor);
}

// Ends the drag state only; the rows in _segments keep what the drag made of them.
void FloorFinishSketchCanvas::_reset_endpoint_drag() {
  _drag_segment_index = -1;
  _drag_segment_endpoint = "end";
  _drag_segments_snapshot = Json::array();
  _snap_target_key.reset();
  _drag_current_key.reset();
}

// The order of the tests decides what an overlapping press means: handle, then (right button) void
// and edge menus, then node, void, edge, and last empty space. A right press on a node that meets
// neither a void nor an edge still selects the node.
void FloorFinishSketchCanvas::mousePressEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  const Qt::MouseButton button = event->button();
  if (button == Qt::MiddleButton) {
    _start_pan(point, button);
    return;
  }
  if (button == Qt::LeftButton) {
    if (const HandleHit* handle = _handle_at(point)) {
      _drag_segment_index = handle->index;
      _drag_segment_endpoint = handle->endpoint;
      // Every later move is worked out from this copy, so _drag_segment_index stays an index into
      // the snapshot even when a move drops rows from _segments.
      _drag_segments_snapshot = boundary::_copy_rows(_segments);
      _drag_dropped_indices.clear();
      _snap_target_key.reset();
      _drag_current_key.reset();
      // Sent before any row changes, as for void drags and the detach toggle, so a listener can
      // still take the old state.
      emit drag_started();
      setCursor(Qt::SizeAllCursor);
      return;
    }
  }
  if (button == Qt::RightButton) {
    if (const VoidHit* hit = _void_at(point)) {
      // Copied out because the hit belongs to the last paint's list, and a repaint while the menu
      // request is handled would empty it.
      const int index = hit->index;
      _selected_void_index = index;
      _selected_segment_index = -1;
      emit void_selected(index);
      update();
      emit void_context_requested(index, event->globalPosition().toPoint());
      return;
    }
    const int index = _segment_hit_index(point, kEdgeHitTolerance);
    if (index >= 0) {
      _selected_segment_index = index;
      _selected_void_index = -1;
      emit segment_selected(index);
      update();
      emit segment_context_requested(index, event->globalPosition().toPoint());
      return;
    }
  }
  if (const NodeHit* node = _node_at(point)) {
    _selected_node_key = node->key;
    emit node_selected(node->key);
    update();
    return;
  }
  if (const VoidHit* hit = _void_at(point)) {
    const int index = hit->index;
    _selected_void_index = index;
    emit void_selected(index);
    if (_view_is_valid()) {
      const QPointF world = _world_point(point, _last_bounds, _last_rect);
      // The grip offset keeps the void from jumping its centre under the pointer. Pressed at x 2.3
      // with the centre at 2.0 it is 0.3, so a pointer at 3.3 puts the centre at 3.0.
      _drag_offset_world = world - QPointF(hit->center_x, hit->center_y);
      _drag_void_index = index;
      emit drag_started();
    }
    update();
    return;
  }
  const int index = _segment_hit_index(point, kEdgeHitTolerance);
  if (index < 0 && button == Qt::LeftButton && _point_hits_empty_space(point)) {
    _start_pan(point, button);
    return;
  }
  // The index can be -1 here, for instance after a right press on empty space; that clears the
  // selection and is announced as such.
  _selected_segment_index = index;
  _selected_void_index = -1;
  emit segment_selected(index);
  update();
  QWidget::mousePressEvent(event);
}

// Finds the nearest painted node within kSnapDistance, or null. Both of the edge's own ends, as
// they lay when the drag began, are left out, so the endpoint neither sticks to its starting place
// nor folds the edge onto its other end.
const FloorFinishSketchCanvas::ScreenNode* FloorFinishSketchCanvas::_endpoint_snap_node(const QPointF& point) const {
  const int count = static_cast<int>(_drag_segments_snapshot.size());
  if (_drag_segment_index < 0 || _drag_segment_index >= count) return nullptr;
  const QString own_start = endpoint_key(_drag_segments_snapshot, _drag_segment_index, "start");
  const QString own_end = endpoint_key(_drag_segments_snapshot, _drag_segment_index, "end");
  // The last paint shows the dragged endpoint where it lay then; that spot is no node of
  // its own, unless it is the node the endpoint is snapped onto.
  const std::optional<QString> own_now =
      _drag_current_key && _drag_current_key != _snap_target_key ? _drag_current_key : std::nullopt;
  const ScreenNode* target = nullptr;
  // Starts at the squared limit, 14 * 14 = 196, so one comparison serves both the range test and
  // the search for the nearest.
  double best = kSnapDistance * kSnapDistance;
  for (const ScreenNode& node : _screen_nodes) {
    if (node.key == own_start || node.key == own_end || (own_now && node.key == *own_now)) continue;
    const double distance = squared_distance(point, node.point);
    if (distance <= best) {
      best = distance;
      target = &node;
    }
  }
  return target;
}

// Applies one pointer position to the snapshot, not to the result of the previous move. Moves
// therefore do not add up, and an edge dropped while the endpoint passed over a node comes back
// when it leaves.
void FloorFinishSketchCanvas::move_dragged_endpoint(const QPointF& point) {
  const int count = static_cast<int>(_drag_segments_snapshot.size());
  if (_drag_segment_index < 0 || _drag_segment_index >= count) return;
  const std::string endpoint = _drag_segment_endpoint.toStdString();
  boundary::EndpointMove move;
  QString new_key;
  if (const ScreenNode* target = _endpoint_snap_node(point)) {
    // The node's own point, not the one its four-decimal key reads back as.
    _snap_target_key = target->key;
    move = boundary::_connect_endpoint_to_node_tracked(_drag_segments_snapshot, _drag_segment_index, endpoint,
                                                       target->world.x(), target->world.y());
    new_key = target->key;
  } else {
    _snap_target_key.reset();
    const QPointF world = _world_point(point, _last_bounds, _last_rect);
    move = boundary::_move_shared_endpoint_tracked(_drag_segments_snapshot, _drag_segment_index, endpoint,
                                                   world.x(), world.y());
    new_key = to_qstring(boundary::_node_key(world.x(), world.y()));
  }
  _take_endpoint_move(std::move(move.rows), std::move(move.dropped_indices), new_key);
}

void FloorFinishSketchCanvas::_take_endpoint_move(Json rows, std::vector<int> dropped_indices,
                                                  const QString& new_key) {
  _segments = std::move(rows);
  _rows_changed();
  _drag_dropped_indices = std::move(dropped_indices);
  // Translates the snapshot index to the row's place after the drop; if that lies past the
  // shortened list, no edge is selected.
  const int selected = boundary::_index_after_drop(_drag_segment_index, _drag_dropped_indices);
  _selected_segment_index = selected < static_cast<int>(_segments.size()) ? selected : -1;
  _selected_node_key = new_key;
  // Tells the next snap search where the endpoint now lies, so that it does not snap to its own
  // painted node.
  _drag_current_key = new_key;
  update();
}

void FloorFinishSketchCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  if (_pan_active) {
    // The offset is in pixels and added after scaling, so the drawing follows the pointer one to
    // one at any zoom.
    _view_offset += point - _pan_last_pos;
    _pan_last_pos = point;
    update();
    return;
  }
  if (_drag_void_index >= 0 && _view_is_valid()) {
    if (_drag_void_index < static_cast<int>(_voids.size())) {
      const QPointF center = _world_point(point, _last_bounds, _last_rect) - _drag_offset_world;
      Json& row = _voids[static_cast<size_t>(_drag_void_index)];
      row[void_keys::center_x.key] = center.x();
      row[void_keys::center_y.key] = center.y();
      // Marks the edited rows as changed before the repaint, since fitted bounds and nodes are
      // kept by row revision.
      _rows_changed();
      update();
    }
    return;
  }
  if (_drag_segment_index >= 0 && _view_is_valid() &&
      _drag_segment_index < static_cast<int>(_drag_segments_snapshot.size())) {
    move_dragged_endpoint(point);
    return;
  }
  if (_point_hits_empty_space(point))
    setCursor(Qt::OpenHandCursor);
  else
    unsetCursor();
  QWidget::mouseMoveEvent(event);
}

void FloorFinishSketchCanvas::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  // Only the button that began the pan ends it; releasing another one leaves it running.
  if (_pan_active && event->button() == _pan_button) {
    _pan_active = false;
    _pan_button = Qt::NoButton;
    if (_point_hits_empty_space(point))
      setCursor(Qt::OpenHandCursor);
    else
      setCursor(Qt::ArrowCursor);
    return;
  }
  if (_drag_void_index >= 0) {
    _drag_void_index = -1;
    emit voids_changed(boundary::_copy_rows(_voids));
  }
  if (_drag_segment_index >= 0) {
    // The drag is closed before the signal goes out, so a listener that sends new rows back finds
    // no drag in progress. The rows are announced once here, not on each move.
    _reset_endpoint_drag();
    unsetCursor();
    emit segments_changed(boundary::_copy_rows(_segments));
  }
  QWidget::mouseReleaseEvent(event);
}

void FloorFinishSketchCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (const HandleHit* handle = _handle_at(event->position())) {
      // Index and endpoint are copied before the first signal, as the handle lives in a list that
      // a paint clears.
      const int index = handle->index;
      const QString endpoint = handle->endpoint;
      emit drag_started();
      if (index >= 0 && index < static_cast<int>(_segments.size())) {
        // Toggles the flag: an attached endpoint becomes detached, and a detached one attached.
        const bool detached = !_endpoint_detached(index, endpoint);
        _segments = boundary::_set_endpoint_detached(_segments, index, endpoint.toStdString(), detached);
        _rows_changed();
        _drag_dropped_indices.clear();
        _selected_segment_index = index;
        _selected_node_key = endpoint_key(_segments, index, endpoint);
        emit segments_changed(boundary::_copy_rows(_segments));
        update();
      }
      return;
    }
  }
  QWidget::mouseDoubleClickEvent(event);
}

void FloorFinishSketchCanvas::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (_segments.empty() || !_view_is_valid() || delta == 0) {
    QWidget::wheelEvent(event);
    return;
  }
  const QPointF cursor = event->position();
  // Must be taken before the scale changes: it is the floor point that has to stay under the
  // cursor.
  const QPointF world = _world_point(cursor, _last_bounds, _last_rect);
  const double factor = delta > 0 ? kZoomStep : 1.0 / kZoomStep;
  // At a limit the step is cut short, so 17 * 1.15 = 19.55 becomes 18, and the correction below
  // follows the scale really used.
  _view_scale = std::clamp(_view_scale * factor, kMinimumViewScale, kMaximumViewScale);
  const QPointF screen = _screen_point(world, _last_bounds, _last_rect);
  // Shifts the view by as much as the new scale moved that floor point away from the cursor.
  _view_offset += cursor - screen;
  update();
  event->accept();
}

}  // namespace kalvoro::ui
