// The slab workspace's history, canvas slots and edge commands. Each command records one
// undo step just before its first change and ends with a refresh.
#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cmath>

#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/boundary_slab.h"
#include "core/geometry/sketch_rows.h"
#include "core/geometry/slab_sketch_edits.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/slab_sketch_canvas.h"
#include "ui/sketches/slab_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace boundary = kalvoro::geometry::boundary;
namespace sk = kalvoro::geometry::rows::segment_keys;
namespace ek = kalvoro::geometry::rows::slab_edge_keys;
namespace void_keys = kalvoro::geometry::rows::void_keys;

// Goes through the geometry's own _node_key, so a key kept in _selected_node_key can later be
// handed to _selected_segment_endpoint and compared like for like.
QString key_of(double x, double y) { return to_qstring(boundary::_node_key(x, y)); }

// Gives an empty string when the key is missing or holds something other than text. The type is
// tested first because get<std::string>() throws on a number or a null.
std::string value_text_of(const Json& row, std::string_view key) {
  const Json value = row.value(key, Json());
  return value.is_string() ? value.get<std::string>() : std::string();
}

}  // namespace

// ---- history ------------------------------------------------------------------------

void SlabSketchDialog::_push_history() {
  // Starts from the base class's snapshot and adds the state that only the slab workspace has. Any
  // new slab state that undo must bring back has to be written here and read again in
  // _undo_last_action.
  Json snapshot = _snapshot();
  snapshot["no_skirting_segments"] = Json::array();
  snapshot["void_poly_mode"] = _void_poly_mode;
  // The unfinished void outline is part of the step, so undo can take back single draft edges and
  // not only finished voids.
  snapshot["draft_void_segments"] = boundary::_copy_rows(_draft_void_segments);
  // The oldest step is dropped before the new one goes in, so a full history stays at
  // kHistoryLimit entries.
  if (_history.size() >= kHistoryLimit) _history.erase(_history.begin());
  _history.push_back(std::move(snapshot));
}

void SlabSketchDialog::_undo_last_action() {
  if (_history.empty()) return;
  // The step is moved out before pop_back destroys the element; a reference to back() would dangle
  // during the restore below.
  const Json snapshot = std::move(_history.back());
  _history.pop_back();
  _restore_snapshot(snapshot);
  _no_skirting_segments.clear();
  _draft_void_segments = boundary::_normalize_slab_segments(snapshot.value("draft_void_segments", Json::array()));
  // An armed operation holds a source index into the edge rows. The restore may have replaced
  // those rows, so the index can no longer be relied on.
  _armed_edge_operation.reset();
  // clear_draft keeps its default of false here, so the draft restored just above survives the
  // change of mode. _reset_sketch passes true for the opposite reason.
  _set_void_poly_mode(snapshot.value("void_poly_mode", false));
}

void SlabSketchDialog::_reset_sketch() {
  // With no edges, no voids and no draft there is nothing to clear, and returning here keeps an
  // empty step out of the history.
  if (_segments.empty() && _voids.empty() && _draft_void_segments.empty()) return;
  _push_history();
  _segments = Json::array();
  _voids = Json::array();
  _selected_segment_index = -1;
  _selected_void_index = -1;
  _selected_node_key.reset();
  _armed_edge_operation.reset();
  // The draft is not emptied with the other lists above; the second argument asks the mode change
  // to clear it.
  _set_void_poly_mode(false, true);
}

// ---- canvas slots -------------------------------------------------------------------

void SlabSketchDialog::_void_selected(int index) {
  // Trim and Extend need an edge as their target, so picking a void cancels the armed operation.
  _armed_edge_operation.reset();
  FloorFinishSketchDialog::_void_selected(index);
}

void SlabSketchDialog::_set_voids(const Json& rows) {
  // Disarming comes before the check, so it happens for a refused drag as well as for an accepted
  // one.
  _armed_edge_operation.reset();
  if (refuses_voids_outside(rows)) {
    _refresh_view();  // the canvas gets the voids back as they were before the drag
    return;
  }
  FloorFinishSketchDialog::_set_voids(rows);
}

// Tests the list it is given against the current boundary, so callers pass a candidate list before
// storing it. True means the user has already been warned and the caller must stop, before
// _push_history, so that a refused change leaves no undo step.
bool SlabSketchDialog::refuses_voids_outside(const Json& voids) {
  const std::optional<std::string> refusal = boundary::_voids_outside_boundary_refusal(_segments, voids);
  if (!refusal) return false;
  themed_warning(this, _message_title, to_qstring(*refusal));
  return true;
}

Json SlabSketchDialog::_normalized_chain(const Json& rows) const { return boundary::_normalize_slab_segments(rows); }

// ---- drawing ------------------------------------------------------------------------

void SlabSketchDialog::_add_segment() {
  // The field is in millimetres and the rows are in metres: 2500 becomes 2.5.
  const double length = segment_length->value() / 1000.0;
  _push_history();
  // In Void Poly mode the new edge carries on from the draft outline, otherwise from the slab
  // boundary.
  const QPointF start = _void_poly_mode ? _next_void_start_point() : _next_start_point();
  QString direction = segment_direction->currentData().toString();
  if (direction.isEmpty()) direction = "right";
  const double angle = segment_angle->value();
  const auto unit = boundary::_segment_vector(direction.toStdString(), angle);
  // The direction is a vector scaled by the length: from (1, 2), a vector of (0.6, 0.8) and a
  // length of 2.5 give an end at (2.5, 4).
  const QPointF end(start.x() + unit.x * length, start.y() + unit.y * length);
  // The typed angle is stored only for "by_angle". For the other directions the angle is worked
  // out from the two end points, so a leftover value in the angle field does not reach the row.
  const Json row{{sk::start_x.key, start.x()},
                 {sk::start_y.key, start.y()},
                 {sk::end_x.key, end.x()},
                 {sk::end_y.key, end.y()},
                 {sk::length_m.key, length},
                 {sk::direction.key, direction.toStdString()},
                 {sk::angle_deg.key, direction == "by_angle" ? angle
                                                              : boundary::_segment_angle_deg_from_points(
                                                                    start.x(), start.y(), end.x(), end.y())},
                 {ek::shape.key, "line"}};
  if (_void_poly_mode) {
    _draft_void_segments.push_back(row);
    _draft_void_segments = boundary::_normalize_slab_segments(_draft_void_segments);
    // _selected_segment_index refers to _segments, not to the draft, so a draft edge cannot be
    // shown through it.
    _selected_segment_index = -1;
  } else {
    _segments.push_back(row);
    _segments = boundary::_normalize_slab_segments(_segments);
    // Taken after normalising, so the index fits the list as it now stands; an empty result would
    // give -1, meaning no selection.
    _selected_segment_index = static_cast<int>(_segments.size()) - 1;
  }
  _selected_node_key = key_of(end.x(), end.y());
  _refresh_view();
}

void SlabSketchDialog::_close_boundary() {
  // The same command closes whichever outline is being drawn: the draft void in Void Poly mode,
  // the slab boundary otherwise.
  if (_void_poly_mode) {
    _close_void_poly();
    return;
  }
  FloorFinishSketchDialog::_close_boundary();
}

// ---- edge edits ---------------------------------------------------------------------

boundary::ChainEdit SlabSketchDialog::_chain_edit(const Json& rows, int index, double length_m,
                                                 const QString& direction, double angle_deg) const {
  return boundary::_edit_slab_segment(rows, index, length_m, direction.toStdString(), angle_deg);
}

boundary::ChainEdit SlabSketchDialog::_chain_delete(const Json& rows, int index) const {
  return boundary::_delete_slab_segment(rows, index);
}

Json SlabSketchDialog::_translate_voids(const Json& voids, double delta_x, double delta_y) const {
  return boundary::_translate_slab_void_rows(voids, delta_x, delta_y);
}

void SlabSketchDialog::_handle_segment_dimension_request(int index) {
  if (!_is_segment_index(index)) return;
  const Json& row = _segments[static_cast<size_t>(index)];
  if (boundary::_slab_shape(row) == "arc") {
    themed_information(this, _message_title,
                       "Edit angka dimensi langsung untuk Arc belum diaktifkan. Gunakan drag midpoint Arc.");
    return;
  }
  // Offers the stored length in millimetres, raised to the prompt's minimum: 0.05 m is offered as
  // 100, and a row without a usable length falls back to 1 m, or 1000.
  const double preset = std::max(100.0, boundary::_row_float(row, sk::length_m.key, 1.0) * 1000.0);
  const auto typed = themed_get_double(this, _message_title, "Panjang Edge (mm):", preset, 100.0, 999000.0, 0);
  if (!typed) return;
  const auto start = boundary::_segment_endpoint(_segments, index, "start");
  const auto end = boundary::_segment_endpoint(_segments, index, "end");
  // Only the length is being changed, so the edge keeps its stored direction and angle. Rows that
  // lack either key get it from their end points instead.
  const std::string direction = row.contains(sk::direction.key)
                                    ? boundary::_normalize_direction(value_text_of(row, sk::direction.key))
                                    : boundary::_segment_direction_from_points(start.x, start.y, end.x, end.y);
  const double angle = row.contains(sk::angle_deg.key)
                           ? boundary::_row_float(row, sk::angle_deg.key)
                           : boundary::_segment_angle_deg_from_points(start.x, start.y, end.x, end.y);
  _apply_segment_edit(index, *typed / 1000.0, to_qstring(direction), angle);
}

// ---- Trim and Extend ------------------------------------------------------------------

void SlabSketchDialog::show_refusal(const geometry::boundary::SlabToolRefusal& refusal) {
  if (refusal.warning)
    themed_warning(this, _message_title, to_qstring(refusal.text));
  else
    themed_information(this, _message_title, to_qstring(refusal.text));
}

void SlabSketchDialog::_segment_selected(int index) {
  // While an operation is armed, a click on another edge names the target instead of selecting it.
  // A click on the source edge itself falls through to ordinary selection.
  if (_armed_edge_operation && _is_segment_index(index) &&
      index != _armed_edge_operation->value("source_index", -1)) {
    _execute_armed_edge_operation(index);
    return;
  }
  FloorFinishSketchDialog::_segment_selected(index);
}

void SlabSketchDialog::_show_segment_context_menu(int index, const QPoint& global_position) {
  if (!_is_segment_index(index)) return;
  QMenu menu(this);
  QAction* edit = menu.addAction("Edit Edge");
  QAction* remove = menu.addAction("Hapus Edge");
  struct Arming {
    QAction* action;
    const char* mode;
    const char* endpoint;
  };
  // Stays empty for arcs and in Void Poly mode, so the loop at the end then has nothing to match.
  std::vector<Arming> armings;
  if (boundary::_slab_shape(_segments[static_cast<size_t>(index)]) != "arc" && !_void_poly_mode) {
    menu.addSeparator();
    // A braced list is evaluated from left to right, so the actions appear in the menu in this
    // order. The menu owns them, and both live until the method returns.
    armings = {{menu.addAction("Extend Dari Awal"), "extend", "start"},
               {menu.addAction("Extend Dari Akhir"), "extend", "end"},
               {menu.addAction("Trim Dari Awal"), "trim", "start"},
               {menu.addAction("Trim Dari Akhir"), "trim", "end"}};
  }
  QAction* chosen = exec_context_menu(menu, global_position);
  // The result is null when the menu is dismissed without a choice.
  if (!chosen) return;
  if (chosen == edit) {
    _edit_selected_segment(index);
    return;
  }
  if (chosen == remove) {
    _delete_selected_segment(index);
    return;
  }
  for (const Arming& arming : armings)
    if (chosen == arming.action) _arm_edge_operation(arming.mode, index, arming.endpoint);
}

void SlabSketchDialog::_arm_edge_operation(const QString& mode, int source_index, const QString& endpoint) {
  // The last argument is true while a void outline is being drawn, either because the mode is on
  // or because draft edges remain.
  const boundary::SlabArmCheck check =
      boundary::_slab_arm_check(_segments, source_index, _void_poly_mode || !_draft_void_segments.empty());
  // The message and the permission are separate results: showing a refusal does not stop the
  // arming by itself, only armable does.
  if (check.refusal) show_refusal(*check.refusal);
  if (!check.armable) return;
  _armed_edge_operation =
      Json{{"mode", mode.toStdString()}, {"source_index", source_index}, {"endpoint", endpoint.toStdString()}};
  // The source edge becomes the selection and any void selection is dropped, so the two are not
  // selected together.
  _selected_segment_index = source_index;
  _selected_void_index = -1;
  _refresh_view();
}

void SlabSketchDialog::_execute_armed_edge_operation(int target_index) {
  if (!_armed_edge_operation) return;
  // Copied and disarmed before the attempt, so the operation is used up even when the target is
  // refused; the user has to arm it again for another try.
  const Json armed = *_armed_edge_operation;
  _armed_edge_operation.reset();
  const boundary::SlabTrimExtend result =
      boundary::_slab_trim_extend(_segments, _voids, armed.value("mode", std::string()), armed.value("source_index", -1),
                                  armed.value("endpoint", std::string("end")), target_index);
  if (result.refusal) show_refusal(*result.refusal);
  // _segments is still untouched here, so the undo step records the edges as they were before the
  // trim or extend.
  if (result.applied) {
    _push_history();
    _segments = result.rows;
    _selected_segment_index = armed.value("source_index", -1);
    // The returned rows may be fewer than before; a source index that no longer exists becomes no
    // selection.
    if (!_is_segment_index(_selected_segment_index)) _selected_segment_index = -1;
    _selected_node_key = key_of(result.x, result.y);
  }
  _refresh_view();
}

void SlabSketchDialog::_arm_toolbar_edge_operation(const QString& mode) {
  if (!_is_segment_index(_selected_segment_index)) {
    themed_information(this, _message_title,
                       "Pilih dulu edge yang ingin diproses, lalu klik node ujungnya jika ingin menentukan Awal/Akhir.");
    return;
  }
  const std::optional<std::string> key =
      _selected_node_key ? std::optional<std::string>(_selected_node_key->toStdString()) : std::nullopt;
  const auto endpoint = boundary::_selected_segment_endpoint(_segments, _selected_segment_index, key);
  // The end nearest the user's intent is the selected node if it belongs to this edge. With no
  // match, "end" is used: Trim on edge 2 with no node picked arms trim, 2, end.
  _arm_edge_operation(mode, _selected_segment_index, to_qstring(endpoint.value_or("end")));
}

void SlabSketchDialog::_handle_extend_toolbar_clicked() { _arm_toolbar_edge_operation("extend"); }

void SlabSketchDialog::_handle_trim_toolbar_clicked() { _arm_toolbar_edge_operation("trim"); }

// ---- Arc and Circle -------------------------------------------------------------------

void SlabSketchDialog::_handle_arc_toolbar_clicked() {
  if (!_is_segment_index(_selected_segment_index)) {
    themed_information(this, _message_title, "Pilih dulu edge yang ingin diubah menjadi arc.");
    return;
  }
  _push_history();
  _segments = boundary::_slab_arc_edge(_segments, _selected_segment_index);
  _refresh_view();
}

void SlabSketchDialog::_handle_circle_toolbar_clicked() {
  // The circle replaces the whole edge list, so it is only offered while there are no edges to
  // lose.
  if (!_segments.empty()) {
    themed_information(this, _message_title,
                       "Mode Circle saat ini membuat slab lingkaran penuh. Reset boundary dulu agar circle mudah digambar.");
    return;
  }
  // The length field serves as the radius: 3000 mm gives 3 m, and the smallest allowed radius
  // replaces anything below it.
  const double radius = std::max(boundary::kSlabSmallestCircleRadius, segment_length->value() / 1000.0);
  _push_history();
  _segments = boundary::_slab_circle_boundary(radius);
  _selected_segment_index = 0;
  _selected_node_key = key_of(radius, 0.0);
  _refresh_view();
}

// ---- voids --------------------------------------------------------------------------

void SlabSketchDialog::_handle_void_toolbar_clicked() { _add_void_rect(); }

void SlabSketchDialog::_handle_void_circle_toolbar_clicked() { _add_void_circle(); }

void SlabSketchDialog::_add_void_rect() {
  add_centred_void(Json{{void_keys::shape.key, "rect"}, {void_keys::width_m.key, 0.5}, {void_keys::length_m.key, 0.5}});
}

// A radius of 0.25 m gives a circle as wide as the 0.5 m square that _add_void_rect places.
void SlabSketchDialog::_add_void_circle() { add_centred_void(Json{{void_keys::shape.key, "circle"}, {void_keys::radius_m.key, 0.25}});
}

// Expects a row with a shape and its own size keys. Keys other than the shape are copied as they
// are, so one method serves both rectangles and circles.
void SlabSketchDialog::add_centred_void(Json row) {
  if (!_summary().value("boundary_closed", false)) {
    themed_warning(this, _message_title, "Boundary harus tertutup sebelum menambah void.");
    return;
  }
  const QPointF center = _current_bounds_center();
  Json placed{{void_keys::shape.key, row[void_keys::shape.key]},
              {void_keys::center_x.key, center.x()},
              {void_keys::center_y.key, center.y()}};
  for (const auto& item : row.items())
    if (item.key() != void_keys::shape.key) placed[item.key()] = item.value();
  Json voids = _voids;
  voids.push_back(std::move(placed));
  // The middle of the bounding box need not lie inside the outline, for example with an L-shaped
  // slab, so even a centred void can be refused. The check runs on the copy, which leaves _voids
  // and the history alone.
  if (refuses_voids_outside(voids)) return;
  _push_history();
  _voids = std::move(voids);
  _selected_void_index = static_cast<int>(_voids.size()) - 1;
  _refresh_view();
}

void SlabSketchDialog::_handle_void_poly_toolbar_clicked() {
  // The button is a toggle: it enters the mode when it is off, and otherwise leaves it and drops
  // the draft.
  if (!_void_poly_mode) {
    if (!_summary().value("boundary_closed", false)) {
      themed_warning(this, _message_title, "Boundary harus tertutup sebelum masuk mode Void Poly.");
      return;
    }
    _selected_segment_index = -1;
    _selected_void_index = -1;
    _selected_node_key.reset();
    // Entering asks for a cleared draft, so edges left from an earlier outline do not join the new
    // one.
    _set_void_poly_mode(true, true);
    return;
  }
  // The question is asked only when there are draft edges to lose. No is the default, and any
  // answer but Yes stays in the mode.
  if (!_draft_void_segments.empty() &&
      themed_question(this, _message_title, "Batalkan draft Void Poly yang sedang digambar?",
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  _set_void_poly_mode(false, true);
}

void SlabSketchDialog::_close_void_poly() {
  if (_draft_void_segments.size() < 2) {
    themed_information(this, _message_title, "Void Poly minimal membutuhkan 2 edge sebelum ditutup.");
    return;
  }
  const boundary::SlabVoidPolyClose result = boundary::_close_slab_void_poly(_draft_void_segments);
  // The finished void is tested on a copy of the list before the undo step is recorded.
  if (result.closed) {
    Json voids = _voids;
    voids.push_back(result.void_row);
    if (refuses_voids_outside(voids)) return;  // the draft stays to be mended
  }
  // Recorded for both outcomes, because a draft that could not be closed is still replaced by the
  // returned one below.
  _push_history();
  if (!result.closed) {
    if (result.refusal) show_refusal(*result.refusal);
    _draft_void_segments = result.draft;
    _refresh_view();
    return;
  }
  _voids.push_back(result.void_row);
  _selected_void_index = static_cast<int>(_voids.size()) - 1;
  _selected_node_key.reset();
  // The outline now lives on as a row in _voids, so the mode ends and its draft is cleared.
  _set_void_poly_mode(false, true);
}

// ---- void sizes -------------------------------------------------------------------------

void SlabSketchDialog::_edit_selected_void(std::optional<int> index, const std::optional<QString>& second_label) {
  // An index given by the caller wins over the current selection.
  const int target = index.value_or(_selected_void_index);
  if (!_is_void_index(target)) return;
  const Json& row = _voids[static_cast<size_t>(target)];
  const Json shape_value = row.value(void_keys::shape.key, Json());
  // Trimmed and lowercased, so " Circle" counts as a circle. A missing or non-text shape becomes
  // empty and is edited by width and length, like a rectangle.
  const QString shape = shape_value.is_string() ? to_qstring(shape_value.get<std::string>()).trimmed().toLower() : "";
  if (shape == "poly") {
    themed_information(this, _message_title,
                       "Void Poly saat ini bisa dipindah atau dihapus. Edit ukuran langsung belum diaktifkan.");
    return;
  }
  // Turns stored metres into the millimetres the prompts use, not below their minimum: 0.25 m is
  // offered as 250, and a missing size as 100.
  auto preset = [&row](const KeyDescriptor& key) {
    return std::max(100.0, boundary::_row_float(row, key.key, 0.1) * 1000.0);
  };
  // The sizes are written to a copy, so a cancelled prompt or a refused size leaves _voids as it
  // was.
  Json voids = _voids;
  Json& edited = voids[static_cast<size_t>(target)];
  if (shape == "circle") {
    const auto radius = themed_get_double(this, _message_title, "Radius Void (mm):", preset(void_keys::radius_m), 100.0,
                                          999000.0, 0);
    if (!radius) return;
    edited[void_keys::radius_m.key] = *radius / 1000.0;
  } else {
    const auto width = themed_get_double(this, _message_title, "Width (mm):", preset(void_keys::width_m), 100.0, 999000.0, 0);
    if (!width) return;
    // Both values are asked for before either is written; cancelling the second prompt also
    // discards the width.
    const auto length = themed_get_double(this, _message_title, second_label.value_or("Length (mm):"),
                                          preset(void_keys::length_m), 100.0, 999000.0, 0);
    if (!length) return;
    edited[void_keys::width_m.key] = *width / 1000.0;
    edited[void_keys::length_m.key] = *length / 1000.0;
  }
  if (refuses_voids_outside(voids)) return;  // the void stays as it was
  _push_history();
  _voids = std::move(voids);
  // The edited void becomes the selected one, also when the caller named another than the current
  // selection.
  _selected_void_index = target;
  _refresh_view();
}

}  // namespace kalvoro::ui
