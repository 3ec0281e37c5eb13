// The canvas's state, setters, view and pointer handling; painting is in
// room_plan_canvas_paint.cpp.
#include "ui/architecture/room_plan_canvas.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <string_view>

namespace kalvoro::ui {

using roomplan::PlanPoint;

namespace {

// The number order is fixed here: x first, y second, so the plan point (3.5, 2.0) goes out as
// [3.5, 2.0].
Json point_json(const PlanPoint& point) { return Json::array({point.x, point.y}); }

Json segment_hit_json(const roomplan::SegmentHit& hit) {
  return Json{{"segment_type", hit.segment_type}, {"segment_index", hit.segment_index}, {"point", point_json(hit.point)}};
}

Json with_global_pos(Json hit, const QMouseEvent& event) {
  const QPoint global = event.globalPosition().toPoint();
  hit["global_pos"] = Json::array({global.x(), global.y()});
  return hit;
}

// Exact, case-sensitive match of the tool key against a list of keys; a tool missing from the list
// gives false.
bool tool_is(const QString& tool, std::initializer_list<std::string_view> keys) {
  const std::string key = tool.toStdString();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// _draft starts out pointing at _own_draft, so painting and picking have an empty plan to work on
// until set_draft is called.
RoomPlanCanvas::RoomPlanCanvas(QWidget* parent) : QWidget(parent), _own_draft(roomplan::build_empty_room_plan_draft()) {
  setMinimumSize(720, 420);
  setStyleSheet("background:#fbfdff;border:1px solid #d8e0ec;border-radius:18px;");
  // Without tracking, Qt sends move events only while a button is held, and the idle cursor would
  // not be refreshed on hover.
  setMouseTracking(true);
}

// Selection, anchor and a running void drag are kept. The drag's index is checked against the new
// draft's voids before each use.
void RoomPlanCanvas::set_draft(roomplan::RoomPlanDraft& draft) {
  _draft = &draft;
  update();
}

void RoomPlanCanvas::set_selected_tool(const QString& tool) {
  _selected_tool = tool.isEmpty() ? QStringLiteral("select") : tool;
  update_idle_cursor();
  update();
}

void RoomPlanCanvas::set_finish_templates(const std::optional<TemplateMap>& templates) {
  _finish_templates = templates.value_or(TemplateMap{});
  update();
}

void RoomPlanCanvas::reset_view() {
  _view_scale = 1.0;
  _view_offset = QPointF(0.0, 0.0);
  _pan_active = false;
  _pan_button = Qt::NoButton;
  _pan_last_pos = QPointF(0.0, 0.0);
  update_idle_cursor();
  update();
}

// The signal carries null when the anchor is cleared. With emit_signal false, the form can set the
// anchor without hearing it back.
void RoomPlanCanvas::set_selected_anchor_point(const std::optional<PlanPoint>& point, bool emit_signal) {
  _selected_anchor = point;
  if (emit_signal) emit anchor_selected(point ? point_json(*point) : Json());
  update();
}

void RoomPlanCanvas::clear_room_selection() {
  _selected_room_code.clear();
  emit room_selected(QString());
  update();
}

// Unlike clear_room_selection, this emits nothing.
void RoomPlanCanvas::set_selected_room_code(const QString& code) {
  _selected_room_code = code;
  update();
}

void RoomPlanCanvas::set_selected_segment(const QString& segment_type, int segment_index) {
  _selected_segment_type = segment_type;
  _selected_segment_index = segment_index;
  update();
}

void RoomPlanCanvas::set_warning_focus(const Json& detail) {
  if (detail.is_object()) {
    _warning_focus = detail;
  } else {
    _warning_focus.reset();
  }
  update();
}

void RoomPlanCanvas::clear_warning_focus() {
  if (!_warning_focus) return;
  _warning_focus.reset();
  update();
}

// ---- view --------------------------------------------------------------------------------

const roomplan::ViewFit& RoomPlanCanvas::fit_view() {
  // _view_scale is public and a writable property, so it can be changed without passing through
  // _zoom_at; the clamped value is stored back before the fit uses it.
  _view_scale = roomplan::_clamp_view_scale(_view_scale);
  _last_fit = roomplan::_metrics(roomplan::_geometry_points(*_draft, _selected_anchor, _pdf_export_mode),
                                 QRectF(rect()), _view_scale, _pdf_export_mode);
  return _last_fit;
}

const roomplan::ViewFit& RoomPlanCanvas::valid_fit() { return _last_fit.valid() ? _last_fit : fit_view(); }

// Reads _last_fit as it stands, since a const method cannot compute one: a fit must have been made
// before this is called.
QPointF RoomPlanCanvas::screen(const PlanPoint& world) const {
  return roomplan::_world_to_screen(_last_fit, _view_offset, world);
}

QPointF RoomPlanCanvas::_world_to_screen(const PlanPoint& world) {
  return roomplan::_world_to_screen(valid_fit(), _view_offset, world);
}

PlanPoint RoomPlanCanvas::_screen_to_world(const QPointF& point) {
  return roomplan::_screen_to_world(valid_fit(), _view_offset, point);
}

void RoomPlanCanvas::_zoom_at(const QPointF& point, bool zoom_in) {
  // Scale and offset come out of one calculation and belong together; storing only one of them
  // would shift the plan under the pointer.
  const roomplan::ViewZoom zoom = roomplan::_zoom_about(valid_fit(), _view_scale, _view_offset, point, zoom_in);
  _view_scale = zoom.view_scale;
  _view_offset = zoom.view_offset;
  update();
}

// A running pan is tested first, so changing the tool in the middle of a pan keeps the closed
// hand.
void RoomPlanCanvas::update_idle_cursor() {
  if (_pan_active) {
    setCursor(Qt::ClosedHandCursor);
  } else if (_selected_tool == "pan") {
    setCursor(Qt::OpenHandCursor);
  } else {
    unsetCursor();
  }
}

// ---- pointer -------------------------------------------------------------------------------

void RoomPlanCanvas::emit_anchor(const PlanPoint& point) {
  _selected_anchor = point;
  emit anchor_selected(point_json(point));
}

void RoomPlanCanvas::mousePressEvent(QMouseEvent* event) {
  const QPointF position = event->position();
  const Qt::MouseButton button = event->button();
  if (button == Qt::MiddleButton || (button == Qt::LeftButton && _selected_tool == "pan")) {
    _pan_active = true;
    // Remembered so that only the release of this button ends the pan.
    _pan_button = button;
    _pan_last_pos = position;
    setCursor(Qt::ClosedHandCursor);
    event->accept();
    return;
  }
  if (button != Qt::LeftButton && button != Qt::RightButton) return;
  // This conversion also computes the fit when there is none yet; press_right and press_left then
  // read _last_fit.scale directly and depend on it.
  const PlanPoint world = _screen_to_world(position);
  if (button == Qt::RightButton) {
    press_right(*event, world);
    return;
  }
  press_left(world);
}

// Tries void, door, then wall, and the first hit wins. A void or door hit leaves the selection as
// it was, while a wall is selected before its context request goes out. On a miss nothing is
// emitted or repainted.
void RoomPlanCanvas::press_right(const QMouseEvent& event, const PlanPoint& world) {
  const roomplan::PickRadii radii = roomplan::_pick_radii(_last_fit.scale);
  if (const auto hit = roomplan::_nearest_void(*_draft, world, radii.void_)) {
    emit void_context_requested(
        with_global_pos(Json{{"void_index", hit->void_index}, {"point", point_json(hit->point)}}, event));
  } else if (const auto door = roomplan::_nearest_door(*_draft, world, radii.door)) {
    emit door_context_requested(
        with_global_pos(Json{{"door_index", door->door_index}, {"point", point_json(door->point)}}, event));
  } else if (const auto wall = roomplan::_nearest_segment(*_draft, world, radii.wall)) {
    _selected_segment_type = QString::fromStdString(wall->segment_type);
    _selected_segment_index = wall->segment_index;
    _selected_room_code.clear();
    emit_anchor(wall->point);
    emit room_selected(QString());
    const Json hit = segment_hit_json(*wall);
    emit segment_selected(hit);
    emit segment_context_requested(with_global_pos(hit, event));
  } else {
    return;
  }
  update();
}

// Tries node, void, wall, room, then empty space, and stops at the first hit. A node wins with
// every tool that gets here and moves only the anchor, leaving the segment and room selection
// alone.
void RoomPlanCanvas::press_left(const PlanPoint& world) {
  const roomplan::PickRadii radii = roomplan::_pick_radii(_last_fit.scale);
  if (const auto node = roomplan::_nearest_node(*_draft, world, radii.node)) {
    emit_anchor(*node);
    update();
    return;
  }
  if (tool_is(_selected_tool, {"select", "void"})) {
    if (const auto hit = roomplan::_nearest_void(*_draft, world, radii.void_)) {
      _void_drag_active = true;
      _void_drag_index = hit->void_index;
      // Kept because the drag overwrites the centre in the draft; the release reports this point
      // as original_center.
      _void_drag_origin = hit->point;
      emit_anchor(hit->point);
      update();
      return;
    }
  }
  if (const auto wall = roomplan::_nearest_segment(*_draft, world, radii.wall)) {
    _selected_segment_type = QString::fromStdString(wall->segment_type);
    _selected_segment_index = wall->segment_index;
    _selected_room_code.clear();
    emit room_selected(QString());
    // With other tools, such as "partition", the wall is still selected but the anchor stays where
    // it was.
    if (tool_is(_selected_tool, {"arc", "door", "trim", "merge", "split", "extend", "offset", "select"})) {
      emit_anchor(wall->point);
    }
    emit segment_selected(segment_hit_json(*wall));
    update();
    return;
  }
  const std::string room_code = roomplan::_room_code_at_world_point(*_draft, world);
  if (!room_code.empty()) {
    const QString code = QString::fromStdString(room_code);
    _selected_room_code = code;
    _selected_segment_type.clear();
    _selected_segment_index = -1;
    emit segment_selected(Json());
    const bool void_tool = _selected_tool == "void";
    // The anchor is the exact point pressed, not snapped to the grid, and is announced before
    // void_requested, which comes last.
    if (void_tool) emit_anchor(world);
    emit room_selected(code);
    if (void_tool) emit void_requested(Json{{"anchor_point", point_json(world)}, {"room_code", room_code}});
    update();
    return;
  }
  // Outside every room the anchor snaps to the grid, and the "void" tool sends no void_requested.
  if (tool_is(_selected_tool, {"void", "outer", "extend", "partition"})) {
    emit_anchor(roomplan::_snap_to_anchor_grid(*_draft, world));
  }
  _selected_segment_type.clear();
  _selected_segment_index = -1;
  emit segment_selected(Json());
  _selected_room_code.clear();
  emit room_selected(QString());
  update();
}

void RoomPlanCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF position = event->position();
  if (_pan_active) {
    // Adds only the step since the last event: from (100, 50) to (112, 47) the offset grows by
    // (12, -3). Without updating _pan_last_pos, earlier steps would be added again.
    _view_offset += position - _pan_last_pos;
    _pan_last_pos = position;
    update();
    event->accept();
    return;
  }
  // The draft can be replaced or lose voids during a drag, so the index is checked on every move.
  if (_void_drag_active && _void_drag_index >= 0 && _void_drag_index < static_cast<int>(_draft->voids.size())) {
    const PlanPoint centre = roomplan::_snap_to_anchor_grid(*_draft, _screen_to_world(position));
    roomplan::RoomPlanVoid& row = _draft->voids[static_cast<std::size_t>(_void_drag_index)];
    row.center_x = centre.x;
    row.center_y = centre.y;
    // Set directly rather than through emit_anchor, so a drag does not send anchor_selected at
    // each move.
    _selected_anchor = centre;
    update();
    event->accept();
    return;
  }
  update_idle_cursor();
  QWidget::mouseMoveEvent(event);
}

void RoomPlanCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (_pan_active && event->button() == _pan_button) {
    _pan_active = false;
    _pan_button = Qt::NoButton;
    update_idle_cursor();
    event->accept();
    return;
  }
  if (_void_drag_active && event->button() == Qt::LeftButton) {
    // Stays null when the void no longer exists; the drag then ends without a signal. A press and
    // release without movement still reports the move, with the centre unchanged.
    Json move;
    const int index = _void_drag_index;
    if (index >= 0 && index < static_cast<int>(_draft->voids.size()) && _void_drag_origin) {
      const roomplan::RoomPlanVoid& row = _draft->voids[static_cast<std::size_t>(index)];
      move = Json{{"void_index", index},
                  {"original_center", point_json(*_void_drag_origin)},
                  {"new_center", point_json({row.center_x, row.center_y})}};
    }
    // Cleared before the signal, so a slot that changes the draft or calls back into the canvas
    // finds no drag running.
    _void_drag_active = false;
    _void_drag_index = -1;
    _void_drag_origin.reset();
    if (!move.is_null()) emit void_move_requested(move);
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void RoomPlanCanvas::wheelEvent(QWheelEvent* event) {
  // Only the sign counts: 120 and 15 both zoom in by one step. A purely horizontal scroll gives 0
  // and goes to the base class.
  const int delta = event->angleDelta().y();
  if (delta == 0) {
    QWidget::wheelEvent(event);
    return;
  }
  _zoom_at(event->position(), delta > 0);
  event->accept();
}

}  // namespace kalvoro::ui
