// The boundary workspace's commands: canvas slots, edge and void edits with their prompts
// and menus, undo, reset and "Simpan ke Form". Each records one undo step just before its
// first change and ends with a refresh; a command that finds nothing to do records nothing.
#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cmath>

#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/sketch_rows.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/floor_finish_sketch_canvas.h"
#include "ui/sketches/floor_finish_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace boundary = kalvoro::geometry::boundary;
namespace sk = kalvoro::geometry::rows::segment_keys;
namespace void_keys = kalvoro::geometry::rows::void_keys;

constexpr int kSaveFeedbackMs = 1000;
// Shorter than the text feedback, so the button springs back first and the "saved" text stays on
// for the rest of the second.
constexpr int kSavePressedLookMs = 140;

// This list and the one below are paired by position: the prompt shows a text and the model gets
// the value at the same index, so "Up" at index 2 gives "up". They must keep the same order and
// length.
const QStringList kDirectionTexts{"Right", "Left", "Up", "Down", "By Angle"};
const QStringList kDirectionValues{"right", "left", "up", "down", "by_angle"};

// The set iterates in ascending order without duplicates, so equal sets always give equal lists.
// _set_voids depends on that when it compares two snapshots.
Json index_list(const std::set<int>& indices) {
  Json list = Json::array();
  for (int index : indices) list.push_back(index);
  return list;
}

// A length in metres as whole millimetres of a prompt, at least 100.
int prompt_mm(double metres) {
  // The floor equals the minimum of the millimetre prompts, so the proposed value never lies below
  // what they accept. 1.2344 m gives 1234 and 0.05 m gives 100.
  return static_cast<int>(std::max(100.0, round_half_even(metres * 1000.0, 0)));
}

}  // namespace

// ---- history ------------------------------------------------------------------------

Json FloorFinishSketchDialog::_snapshot() const {
  // The selection is kept along with the model, so an undo also brings back what was highlighted
  // and where the next edge would start. A new piece of undoable state has to be added both here
  // and in _restore_snapshot, or undo will leave it unchanged.
  return Json{{"segments", boundary::_copy_rows(_segments)},
              {"voids", boundary::_copy_rows(_voids)},
              {"no_skirting_segments", index_list(_no_skirting_segments)},
              {"selected_segment_index", _selected_segment_index},
              {"selected_void_index", _selected_void_index},
              {"selected_node_key", _selected_node_key ? Json(_selected_node_key->toStdString()) : Json()}};
}

// Replaces the whole model and selection but neither refreshes nor touches the history; the caller
// does both.
void FloorFinishSketchDialog::_restore_snapshot(const Json& snapshot) {
  // The rows pass through the virtual rule again, as a derived workspace may normalise its chain
  // in another way.
  _segments = _normalized_chain(snapshot.value("segments", Json::array()));
  _voids = boundary::_copy_rows(snapshot.value("voids", Json::array()));
  _no_skirting_segments.clear();
  // Takes only non-negative integers, so an entry of another type is skipped and does not throw.
  for (const Json& value : snapshot.value("no_skirting_segments", Json::array()))
    if (value.is_number_integer() && value.get<long long>() >= 0) _no_skirting_segments.insert(value.get<int>());
  _selected_segment_index = snapshot.value("selected_segment_index", -1);
  _selected_void_index = snapshot.value("selected_void_index", -1);
  const Json key = snapshot.value("selected_node_key", Json());
  // Anything but a string, including the null written for no selection, clears the selected node.
  _selected_node_key = key.is_string() ? std::optional<QString>(to_qstring(key.get<std::string>())) : std::nullopt;
}

// Must run before the change, because it records the state as it is now. At the limit of 40 steps
// the oldest goes first: the 41st step pushes out the first.
void FloorFinishSketchDialog::_push_history() {
  if (_history.size() >= kHistoryLimit) _history.erase(_history.begin());
  _history.push_back(_snapshot());
}

// Takes the newest step off the history before restoring it. Nothing keeps the undone state, so
// there is no redo. With an empty history nothing happens.
void FloorFinishSketchDialog::_undo_last_action() {
  if (_history.empty()) return;
  const Json snapshot = std::move(_history.back());
  _history.pop_back();
  _restore_snapshot(snapshot);
  _refresh_view();
}

void FloorFinishSketchDialog::_reset_sketch() {
  // With neither edges nor voids there is nothing to clear, and the early return keeps an empty
  // step out of the history. Otherwise the reset is itself one step that can be undone.
  if (_segments.empty() && _voids.empty()) return;
  _push_history();
  _segments = Json::array();
  _voids = Json::array();
  _no_skirting_segments.clear();
  _selected_segment_index = -1;
  _selected_void_index = -1;
  _selected_node_key.reset();
  _refresh_view();
}

// ---- canvas slots -------------------------------------------------------------------

void FloorFinishSketchDialog::_segment_selected(int index) {
  // An edge and a void are not kept selected together when an edge is picked, so the void's index
  // is cleared. Selecting alone records no undo step.
  _selected_segment_index = index;
  _selected_void_index = -1;
  _refresh_view();
}

void FloorFinishSketchDialog::_node_selected(const QString& key) {
  // The canvas reports an empty key when no node is selected. The member must then hold nothing,
  // since _next_start_point parses whatever key it finds.
  _selected_node_key = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
  _refresh_view();
}

void FloorFinishSketchDialog::_void_selected(int index) {
  _selected_void_index = index;
  _refresh_view();
}

// Receives the full list of voids after a drag on the canvas, whose undo step was recorded when
// the drag began. A refused list is never stored, so at that point the model still equals that
// step. The comparison makes sure only such a step is dropped, not an older one that holds a real
// change.
void FloorFinishSketchDialog::_set_voids(const Json& rows) {
  if (const std::optional<QString> problem = _voids_problem(rows)) {
    // The drag is undone: the voids stay where they were and its undo step goes.
    if (!_history.empty() && _history.back() == _snapshot()) _history.pop_back();
    // Pushes the stored voids back to the canvas, so it already shows them when the warning comes
    // up.
    _refresh_view();
    themed_warning(this, _message_title, *problem);
    return;
  }
  _voids = boundary::_copy_rows(rows);
  _refresh_view();
}

// Accepts every boundary; a derived workspace overrides it to refuse one. _close_boundary asks it
// with the closing edge already appended and before anything is stored, so a refusal leaves
// neither a change nor an undo step.
std::optional<QString> FloorFinishSketchDialog::_closed_boundary_problem(const Json&) const { return std::nullopt; }

// Gets the whole proposed list and not just the changed void, so an override can test each void
// against the boundary and the others.
std::optional<QString> FloorFinishSketchDialog::_voids_problem(const Json&) const { return std::nullopt; }

Json FloorFinishSketchDialog::_normalized_chain(const Json& rows) const { return boundary::_normalize_segments(rows); }

// Takes over the chain after a drag on the canvas. It records no undo step, as the start of the
// drag did that.
void FloorFinishSketchDialog::_set_segments(const Json& rows) {
  _segments = _normalized_chain(rows);
  // An edge that the drag squeezed to nothing left the chain: the no-skirting marks follow
  // the edges as a deletion renumbers them.
  if (canvas && !canvas->_drag_dropped_indices.empty())
    _no_skirting_segments = boundary::_index_set_after_drop(_no_skirting_segments, canvas->_drag_dropped_indices);
  // The selection is taken from the canvas, since the drag works on the canvas's own copy. The
  // index is tested against the chain stored above, so an edge that has left the chain cannot stay
  // selected.
  const int selected = canvas ? canvas->_selected_segment_index : -1;
  _selected_segment_index = _is_segment_index(selected) ? selected : -1;
  _selected_node_key = canvas ? canvas->_selected_node_key : std::nullopt;
  _refresh_view();
}

// ---- edges --------------------------------------------------------------------------

std::optional<BoundaryEdgeAnswer> FloorFinishSketchDialog::_prompt_segment_edit(const Json& row) {
  // Asks for direction, then length, then the angle if it is needed, and changes nothing in the
  // model. Cancelling any of the prompts drops the earlier answers too.
  const QString current = to_qstring(boundary::_normalize_direction(row.value(sk::direction.key, std::string())));
  const auto direction_text = themed_get_item(this, _message_title, "Direction:", kDirectionTexts,
                                              std::max(0, static_cast<int>(kDirectionValues.indexOf(current))), false);
  if (!direction_text) return std::nullopt;
  // Leads from the chosen text back to the value at the same position. A text that is not in the
  // list falls back to "right".
  const int choice = static_cast<int>(kDirectionTexts.indexOf(*direction_text));
  const QString direction = choice >= 0 ? kDirectionValues[choice] : QString("right");
  const double length_m = boundary::_row_float(row, sk::length_m.key, 1.0);
  double length = 0.0;
  if (_texts.metre_inputs) {
    // A stored length under 0.1 m is raised to the prompt's minimum before it is proposed.
    const auto answer = themed_get_double(this, _message_title, "Length (m):", std::max(0.1, length_m), 0.1, 999.0, 2);
    if (!answer) return std::nullopt;
    length = *answer;
  } else {
    const auto answer = themed_get_int(this, _message_title, "Length (mm):", prompt_mm(length_m), 100, 999000, 10);
    if (!answer) return std::nullopt;
    // The prompt works in whole millimetres and the answer is in metres: 2500 gives 2.5.
    length = *answer / 1000.0;
  }
  // A fixed direction brings its own angle, so the prompt below is skipped. For "by_angle" this
  // value is replaced by what the user types.
  double angle = boundary::_preset_angle_for_direction(direction.toStdString());
  if (direction == "by_angle") {
    const auto answer = themed_get_double(this, _message_title, "Angle (deg):",
                                          boundary::_row_float(row, sk::angle_deg.key), -180.0, 180.0, 1);
    if (!answer) return std::nullopt;
    angle = *answer;
  }
  return BoundaryEdgeAnswer{direction, length, angle};
}

// The edit and delete commands reach the chain only through this function and _chain_delete. A
// workspace with other edge geometry overrides the pair and keeps the history, void and selection
// handling of the commands.
boundary::ChainEdit FloorFinishSketchDialog::_chain_edit(const Json& rows, int index, double length_m,
                                                        const QString& direction, double angle_deg) const {
  return boundary::_edit_segment_rows(rows, index, length_m, direction.toStdString(), angle_deg);
}

boundary::ChainEdit FloorFinishSketchDialog::_chain_delete(const Json& rows, int index) const {
  return boundary::_delete_segment_rows(rows, index);
}

// Returns the moved rows and leaves the given ones alone; the caller stores the result.
Json FloorFinishSketchDialog::_translate_voids(const Json& voids, double delta_x, double delta_y) const {
  return boundary::_translate_void_rows(voids, delta_x, delta_y);
}

void FloorFinishSketchDialog::_apply_segment_edit(int index, double length_m, const QString& direction,
                                                  double angle_deg) {
  if (!_is_segment_index(index)) return;
  _push_history();
  // Taken before the chain is replaced. Lengthening the first of three edges from 4 to 5 m moves
  // its end by 1 m, and the later edges and the voids move with it. No edge follows the last one,
  // so the voids stay.
  const bool last = index == static_cast<int>(_segments.size()) - 1;
  boundary::ChainEdit edit = _chain_edit(_segments, index, length_m, direction, angle_deg);
  _segments = std::move(edit.rows);
  if (!last) _voids = _translate_voids(_voids, edit.delta_x, edit.delta_y);
  // Tested again on the new chain, because the edit decides which rows come back. The key is
  // likewise taken from the new rows, as the old end may have moved.
  _selected_segment_index = _is_segment_index(index) ? index : -1;
  _selected_node_key = _is_segment_index(index) ? std::optional<QString>(_end_node_key(index)) : std::nullopt;
  _refresh_view();
}

// Works on the given index, which the context menu passes, or else on the selected edge. Both are
// tested, so a call without a selection does nothing.
void FloorFinishSketchDialog::_edit_selected_segment(std::optional<int> index) {
  const int target = index.value_or(_selected_segment_index);
  if (!_is_segment_index(target)) return;
  // The prompt proposes the chord, the length the edit gives the edge (they differ only for
  // a slab arc, where proposing the curve would lengthen it on an unchanged OK).
  Json row = _segments[static_cast<size_t>(target)];
  const auto start = boundary::_segment_endpoint(_segments, target, "start");
  const auto end = boundary::_segment_endpoint(_segments, target, "end");
  // Only the copied row gets the chord, so a cancelled prompt leaves the model as it was. From (0,
  // 0) to (3, 4) it proposes 5 m.
  row[sk::length_m.key] = std::hypot(end.x - start.x, end.y - start.y);
  const auto answer = _prompt_segment_edit(row);
  if (!answer) return;
  _apply_segment_edit(target, answer->length_m, answer->direction, answer->angle_deg);
}

// Removes one edge, shifts the voids along with the edges behind it and keeps marks and selection
// in step with the new numbering.
void FloorFinishSketchDialog::_delete_selected_segment(std::optional<int> index) {
  const int target = index.value_or(_selected_segment_index);
  if (!_is_segment_index(target)) return;
  _push_history();
  // Has to be worked out while the edge is still in the chain. For the last edge it is false:
  // nothing moves up to fill a gap, so the voids stay.
  const bool edges_follow = target < static_cast<int>(_segments.size()) - 1;
  boundary::ChainEdit edit = _chain_delete(_segments, target);
  _segments = std::move(edit.rows);
  if (edges_follow) _voids = _translate_voids(_voids, edit.delta_x, edit.delta_y);
  _no_skirting_segments = boundary::_index_set_after_drop(_no_skirting_segments, {target});
  // The edge that moved into the freed place becomes selected, or the new last edge if the last
  // was deleted: index 3 of four edges gives 2. Deleting the only edge gives -1, no selection.
  _selected_segment_index = std::min(target, static_cast<int>(_segments.size()) - 1);
  if (_selected_node_key) {
    bool found = false;
    // The selected node stays only if some remaining edge still starts or ends there. A key
    // without an edge would make _next_start_point begin the next edge at a point that is no
    // longer part of the sketch.
    for (int i = 0; i < static_cast<int>(_segments.size()) && !found; ++i)
      found = _start_node_key(i) == *_selected_node_key || _end_node_key(i) == *_selected_node_key;
    if (!found) _selected_node_key.reset();
  }
  _refresh_view();
}

// Appends an edge at the next start point. Nothing can refuse it, so the undo step is recorded at
// once, and the range of the box rules out a length of zero.
void FloorFinishSketchDialog::_add_segment() {
  const double length = _input_to_m(segment_length->value());
  _push_history();
  const QPointF start = _next_start_point();
  QString direction = segment_direction->currentData().toString();
  // The item data is empty when the combo has no current item; the edge then goes to the right.
  if (direction.isEmpty()) direction = "right";
  const auto unit = boundary::_segment_vector(direction.toStdString(), segment_angle->value());
  // The direction gives a unit vector that is scaled by the length: from (1, 1) along (0.6, 0.8)
  // for 5 m the edge ends at (4, 5).
  const QPointF end(start.x() + unit.x * length, start.y() + unit.y * length);
  Json rows = boundary::_copy_rows(_segments);
  // Only the end points are given; the length and the other values read from an edge come from the
  // normaliser.
  rows.push_back(Json{{sk::start_x.key, start.x()},
                      {sk::start_y.key, start.y()},
                      {sk::end_x.key, end.x()},
                      {sk::end_y.key, end.y()}});
  _segments = boundary::_normalize_segments(rows);
  _selected_segment_index = static_cast<int>(_segments.size()) - 1;
  // Selecting the new end makes the next added edge continue from it, even if this one started at
  // a node in the middle of the chain.
  _selected_node_key = _selected_segment_index >= 0 ? std::optional<QString>(_end_node_key(_selected_segment_index))
                                                    : std::nullopt;
  _refresh_view();
}

// Adds one straight edge from the last end to the first start. Two edges are the least that can be
// closed, as the closing one then makes a triangle.
void FloorFinishSketchDialog::_close_boundary() {
  if (_segments.size() < 2) {
    themed_information(this, _message_title, "Boundary minimal membutuhkan 2 edge sebelum ditutup.");
    return;
  }
  const auto from = boundary::_segment_endpoint(_segments, static_cast<int>(_segments.size()) - 1, "end");
  const auto to = boundary::_segment_endpoint(_segments, 0, "start");
  // A gap of at most a millionth of a metre counts as closed, so the command does nothing and adds
  // no edge of almost no length. For (0, 0), (4, 0), (4, 3) the gap is 5 m, and an edge of that
  // length is added.
  if (std::hypot(to.x - from.x, to.y - from.y) <= 1e-6) return;
  Json rows = boundary::_copy_rows(_segments);
  rows.push_back(
      Json{{sk::start_x.key, from.x}, {sk::start_y.key, from.y}, {sk::end_x.key, to.x}, {sk::end_y.key, to.y}});
  if (const std::optional<QString> problem = _closed_boundary_problem(rows)) {
    themed_warning(this, _message_title, *problem);
    return;
  }
  _push_history();
  _segments = _normalized_chain(rows);
  _selected_segment_index = static_cast<int>(_segments.size()) - 1;
  // The closing edge ends at the first edge's start, so that shared node becomes the selected one.
  _selected_node_key = to_qstring(boundary::_node_key(to.x, to.y));
  _refresh_view();
}

void FloorFinishSketchDialog::_toggle_no_skirting() {
  if (!_is_segment_index(_selected_segment_index)) {
    themed_information(this, _message_title, "Pilih edge boundary terlebih dahulu.");
    return;
  }
  _push_history();
  // erase returns how many entries it removed. Zero means the edge had no mark, so it gets one:
  // with edge 1 selected, {1} becomes empty and the next call makes it {1} again.
  if (!_no_skirting_segments.erase(_selected_segment_index)) _no_skirting_segments.insert(_selected_segment_index);
  _refresh_view();
}

void FloorFinishSketchDialog::_show_segment_context_menu(int index, const QPoint& global_position) {
  // The index comes from the canvas and is tested before a menu opens for it.
  if (!_is_segment_index(index)) return;
  QMenu menu(this);
  QAction* edit = menu.addAction("Edit Edge");
  QAction* remove = menu.addAction("Hapus Edge");
  // Stays null where the option is off, which is why the last branch tests the pointer before
  // comparing it.
  QAction* toggle = _allow_no_skirting ? menu.addAction("Toggle No-Skirting") : nullptr;
  QAction* chosen = exec_context_menu(menu, global_position);
  if (!chosen) return;
  if (chosen == edit) {
    _edit_selected_segment(index);
  } else if (chosen == remove) {
    _delete_selected_segment(index);
  } else if (toggle && chosen == toggle) {
    // The toggle has no index parameter and works on the selected edge, so the selection must be
    // set first. The edit and delete commands take the index directly.
    _selected_segment_index = index;
    _toggle_no_skirting();
  }
}

// ---- voids --------------------------------------------------------------------------

QPointF FloorFinishSketchDialog::_current_bounds_center() const {
  const Json summary = _summary();
  // Without an extent in both directions, as with no edges or a single straight line, the result
  // is the origin. The negated form also sends a figure that is not a number this way.
  if (!(boundary::_row_float(summary, "bounding_length_m") > 0.0 &&
        boundary::_row_float(summary, "bounding_width_m") > 0.0))
    return {0.0, 0.0};
  std::vector<geometry::PointXY> points;
  for (int i = 0; i < static_cast<int>(_segments.size()); ++i)
    for (const char* endpoint : {"start", "end"}) points.push_back(boundary::_segment_endpoint(_segments, i, endpoint));
  const geometry::PointXY middle = boundary::_box_middle(points);
  return {middle.x, middle.y};
}

// Puts a void of the typed size in the middle of the boundary. Both checks come before the undo
// step, so a refused void leaves the history untouched.
void FloorFinishSketchDialog::_add_void() {
  if (!_summary().value("boundary_closed", false)) {
    themed_warning(this, _message_title, _texts.void_needs_closed);
    return;
  }
  const QPointF center = _current_bounds_center();
  const double width = _input_to_m(void_width->value());
  const double length = _input_to_m(void_length->value());
  Json row{{void_keys::center_x.key, center.x()},
           {void_keys::center_y.key, center.y()},
           {void_keys::width_m.key, width},
           {void_keys::length_m.key, length}};
  // Metre workspaces store the second dimension under both keys, and _edit_selected_void writes
  // both again. Code reading either key then finds the same value.
  if (_texts.metre_inputs) row[void_keys::height_m.key] = length;
  Json voids = boundary::_copy_rows(_voids);
  voids.push_back(std::move(row));
  if (const std::optional<QString> problem = _voids_problem(voids)) {
    themed_warning(this, _message_title, *problem);
    return;
  }
  _push_history();
  _voids = std::move(voids);
  _selected_void_index = static_cast<int>(_voids.size()) - 1;
  _refresh_view();
}

void FloorFinishSketchDialog::_delete_selected_void() {
  if (!_is_void_index(_selected_void_index)) return;
  _push_history();
  // The cast makes erase remove by position. The later voids move down by one, so the selection is
  // cleared below and does not pass to a neighbour.
  _voids.erase(static_cast<size_t>(_selected_void_index));
  _selected_void_index = -1;
  _refresh_view();
}

// Asks for both dimensions before changing anything, so a cancel at either prompt leaves the void
// as it was. The centre is not asked for and stays in place.
void FloorFinishSketchDialog::_edit_selected_void(std::optional<int> index, const std::optional<QString>& second_label) {
  const int target = index.value_or(_selected_void_index);
  if (!_is_void_index(target)) return;
  const Json& row = _voids[static_cast<size_t>(target)];
  double width = 0.0;
  double second = 0.0;
  if (_texts.metre_inputs) {
    // Prefers the height and falls back to the length for a void stored without one.
    const double stored_height = row.contains(void_keys::height_m.key) ? boundary::_row_float(row, void_keys::height_m.key, 0.1)
                                                                      : boundary::_row_float(row, void_keys::length_m.key, 0.1);
    const auto w = themed_get_double(this, _message_title, "Width (m):",
                                     std::max(0.1, boundary::_row_float(row, void_keys::width_m.key, 0.1)), 0.1, 999.0, 2);
    if (!w) return;
    const auto h = themed_get_double(this, _message_title, second_label.value_or("Height (m):"),
                                     std::max(0.1, stored_height), 0.1, 999.0, 2);
    if (!h) return;
    width = *w;
    second = *h;
  } else {
    const auto w = themed_get_int(this, _message_title, "Width (mm):",
                                  prompt_mm(boundary::_row_float(row, void_keys::width_m.key, 0.1)), 100, 999000, 10);
    if (!w) return;
    const auto l = themed_get_int(this, _message_title, second_label.value_or(_texts.void_second_prompt),
                                  prompt_mm(boundary::_row_float(row, void_keys::length_m.key, 0.1)), 100, 999000, 10);
    if (!l) return;
    // Back to the model's metres: 1200 typed gives 1.2.
    width = *w / 1000.0;
    second = *l / 1000.0;
  }
  Json voids = boundary::_copy_rows(_voids);
  // Refers into the copied list, so _voids stays as it was until _voids_problem has accepted the
  // whole new list.
  Json& target_row = voids[static_cast<size_t>(target)];
  target_row[void_keys::width_m.key] = width;
  target_row[void_keys::length_m.key] = second;
  if (_texts.metre_inputs) target_row[void_keys::height_m.key] = second;
  if (const std::optional<QString> problem = _voids_problem(voids)) {
    themed_warning(this, _message_title, *problem);
    return;
  }
  _push_history();
  _voids = std::move(voids);
  _selected_void_index = target;
  _refresh_view();
}

void FloorFinishSketchDialog::_show_void_context_menu(int index, const QPoint& global_position) {
  if (!_is_void_index(index)) return;
  QMenu menu(this);
  QAction* edit = menu.addAction(_texts.void_edit_entry);
  QAction* remove = menu.addAction("Hapus Void");
  // Null when the menu is dismissed; it then matches neither action and nothing happens.
  QAction* chosen = exec_context_menu(menu, global_position);
  if (chosen == edit) {
    _edit_selected_void(index);
  } else if (chosen == remove) {
    // The delete command works on the selected void only, so the clicked one has to be selected
    // first.
    _selected_void_index = index;
    _delete_selected_void();
  }
}

// ---- saving -------------------------------------------------------------------------

void FloorFinishSketchDialog::_apply_to_form() {
  // Only an empty chain is refused; one that is still open is handed over as well.
  if (_segments.empty()) {
    themed_warning(this, _message_title, "Sketch boundary masih kosong.");
    return;
  }
  // A directly connected receiver has finished before the next line runs, so the button reports
  // the save only after the form has taken the payload.
  emit applied(get_sketch_payload());
  _show_save_button_feedback();
}

void FloorFinishSketchDialog::_show_save_button_feedback() {
  if (!save_btn || !_save_feedback_timer) return;
  // A second save during the feedback starts the full second again and does not inherit what was
  // left of the first.
  _save_feedback_timer->stop();
  save_btn->setText("Data tersimpan");
  save_btn->setDown(true);
  // Passing the button as the context drops the call if the button is destroyed within those 140
  // ms, so the captured pointer is never used afterwards.
  QTimer::singleShot(kSavePressedLookMs, save_btn, [button = save_btn] { button->setDown(false); });
  _save_feedback_timer->start(kSaveFeedbackMs);
}

void FloorFinishSketchDialog::_reset_save_button_feedback() {
  if (!save_btn) return;
  // Read from the member and not repeated as a literal, so a workspace that sets another default
  // text gets its own text back.
  save_btn->setText(_save_button_default_text);
  save_btn->setDown(false);
}

}  // namespace kalvoro::ui
