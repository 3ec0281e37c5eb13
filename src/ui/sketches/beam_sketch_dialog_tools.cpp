// The Tools group of the beam workspace and its modes: the Ortho switch, the exclusive
// Extend, Trim and Move modes, and the one-shot Explode, Arc and Circle; with the Extend
// pick of the canvas selection and the double click that completes a Trim. The geometry and
// the model edits are in core/geometry/beam_trim_extend.h and beam_edit_supports.h; each
// command here asks, records one undo step just before its change, and refreshes. Every
// tool's status text, the Arc and Circle ones included, reaches the Support Node group's
// tooltip, the one place the user sees it.
#include <QGroupBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/geometry/beam_edit_supports.h"
#include "ui/kit/action_guard.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/beam_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace bs = kalvoro::beam_sketch;
namespace row_keys = bs::beam_row_keys;

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---- the group ---------------------------------------------------------------------------------

void BeamSketchDialog::_ensure_canvas_tool_group() {
  // May be called again at any time: the group and each button are created once, while the layout
  // is emptied and refilled on every call.
  if (!beam_canvas_tool_group) {
    beam_canvas_tool_group = new QGroupBox("Tools", this);
    beam_canvas_tool_group->setObjectName("beam_canvas_tool_group");
  }
  beam_canvas_tool_group->setTitle("Tools");
  // An existing layout is reused, because a widget can't take a second one. Deleting the items
  // taken from it does not delete the buttons they hold, so the loop below can add them again in
  // table order.
  auto* column = qobject_cast<QVBoxLayout*>(beam_canvas_tool_group->layout());
  if (!column) column = new QVBoxLayout(beam_canvas_tool_group);
  while (QLayoutItem* item = column->takeAt(0)) delete item;

  struct Spec {
    // A reference to the dialog's own pointer member, so assigning through it fills that member,
    // and the next call finds the button already made.
    QPushButton*& button;
    const char* name;
    const char* caption;
    bool toggle;
    const char* tooltip;
  };
  const Spec specs[] = {
      {beam_left_ortho_btn, "beam_left_ortho_btn", "Ortho", true, "Mode ortho 90 derajat"},
      {beam_left_extend_btn, "beam_left_extend_btn", "Extend", true,
       "Pilih beam target, lalu aktifkan Extend dan klik beam sumber."},
      {beam_left_trim_btn, "beam_left_trim_btn", "Trim", true,
       "Pilih beam sumber, aktifkan Trim, lalu double click beam pemotong."},
      {beam_left_explode_btn, "beam_left_explode_btn", "Explode", false, "Lepaskan semua joint pada beam terpilih."},
      {beam_left_arc_btn, "beam_left_arc_btn", "Arc", false, "Ubah beam terpilih menjadi arc, lalu drag midpoint-nya."},
      {beam_left_circle_btn, "beam_left_circle_btn", "Circle", false, "Ubah beam terpilih menjadi balok lingkar penuh."},
      {beam_left_move_btn, "beam_left_move_btn", "Move", true, "Aktifkan lalu drag beam yang sudah lepas dari joint."},
  };
  for (const Spec& spec : specs) {
    if (!spec.button) {
      spec.button = new QPushButton(spec.caption, beam_canvas_tool_group);
      spec.button->setObjectName(spec.name);
      spec.button->setCheckable(spec.toggle);
      spec.button->setToolTip(spec.tooltip);
      spec.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      // The lambda captures this copy of the pointer. Capturing spec instead would leave it
      // referring to a local table that is gone by the time the user clicks.
      QPushButton* button = spec.button;
      // The clicked signal comes from the user's click and not from setChecked, so the sync
      // methods can change a button without starting its command. Explode, Arc and Circle are not
      // checkable and ignore the flag.
      connect(button, &QPushButton::clicked, this, [this, button](bool checked) {
        run_user_action(this, [&] {
          if (button == beam_left_ortho_btn) _handle_ortho_toggle_clicked(checked);
          else if (button == beam_left_extend_btn) _handle_extend_toolbar_clicked(checked);
          else if (button == beam_left_trim_btn) _handle_trim_toolbar_clicked(checked);
          else if (button == beam_left_explode_btn) _handle_explode_toolbar_clicked();
          else if (button == beam_left_arc_btn) _handle_arc_toolbar_clicked();
          else if (button == beam_left_circle_btn) _handle_circle_toolbar_clicked();
          else if (button == beam_left_move_btn) _handle_move_toolbar_clicked(checked);
        });
      });
    }
    // Outside the creation branch on purpose: the layout was emptied above, so existing buttons
    // must be added again too.
    column->addWidget(spec.button);
  }
}

// Guards every use of a stored index as a row number. The value -1, used for no armed target,
// fails here.
bool BeamSketchDialog::_valid_segment_index(int index) const {
  return index >= 0 && index < static_cast<int>(_segments.size());
}

// Button states are derived from the mode members, never the other way round. A click checks the
// button before its command runs; if the command refuses, this call unchecks it again. Extend,
// Trim and Move stay enabled without a selection, so clicking them can explain what is missing.
void BeamSketchDialog::_sync_left_canvas_toolbar() {
  const bool selected = _valid_segment_index(_selected_segment_index);
  for (QPushButton* button : {beam_left_arc_btn, beam_left_circle_btn, beam_left_explode_btn})
    if (button) button->setEnabled(selected);
  const std::pair<QPushButton*, bool> states[] = {{beam_left_extend_btn, _valid_segment_index(_armed_extend_target_index)},
                                                  {beam_left_trim_btn, _armed_trim_source.has_value()},
                                                  {beam_left_move_btn, _move_enabled}};
  for (const auto& [button, on] : states) {
    if (!button) continue;
    const QSignalBlocker blocker(button);
    button->setChecked(on);
  }
}

// ---- Ortho -------------------------------------------------------------------------------------

void BeamSketchDialog::_handle_ortho_toggle_clicked(bool checked) {
  // Ortho is independent of the exclusive modes, so none of them is cleared here.
  _ortho_enabled = checked;
  _sync_ortho_button();
  _sync_left_canvas_toolbar();
  if (BeamSketchCanvas* beam = beam_canvas()) beam->set_ortho_enabled(checked);
  _refresh_view();
}

void BeamSketchDialog::_sync_ortho_button() {
  // Two buttons show the one _ortho_enabled flag. The Tools button keeps a fixed caption, while
  // the other one spells out the state.
  for (QPushButton* button : {beam_ortho_toggle_btn, beam_left_ortho_btn}) {
    if (!button) continue;
    const QSignalBlocker blocker(button);
    // Must come before setChecked, which has no effect on a button that is not checkable.
    button->setCheckable(true);
    button->setChecked(_ortho_enabled);
    button->setText(button == beam_left_ortho_btn ? "Ortho" : (_ortho_enabled ? "Ortho On" : "Ortho Off"));
  }
}

// ---- Extend --------------------------------------------------------------------------------------

void BeamSketchDialog::_handle_extend_toolbar_clicked(bool checked) {
  if (checked) {
    // The other modes are cleared before Extend begins. Clearing Trim refreshes the editor and so
    // rewrites the status text, which would wipe out the Extend prompt if it came later.
    _clear_trim_mode();
    _clear_move_mode();
    _begin_extend_mode();
    return;
  }
  _clear_extend_mode();
  // _clear_extend_mode only resets the target and the toolbar, so the node status has to be
  // restored here.
  _refresh_support_node_editor();
  _refresh_view();
}

void BeamSketchDialog::_begin_extend_mode() {
  if (!_valid_segment_index(_selected_segment_index)) {
    _beam_warning("Pilih dulu beam target yang akan dituju untuk Extend.");
    // Nothing may be armed yet, but the click has already checked the button; this call unchecks
    // it through the toolbar sync.
    _clear_extend_mode();
    return;
  }
  if (bs::_row_shape(_segments[static_cast<size_t>(_selected_segment_index)]) != "line") {
    _beam_warning("Extend saat ini hanya berlaku untuk beam lurus.");
    _clear_extend_mode();
    return;
  }
  // The beam selected now is the target, and the next different beam picked is the source that
  // gets extended. With beam 2 selected, Extend on and then a click on beam 5, the source is 5 and
  // the target is 2.
  _armed_extend_target_index = _selected_segment_index;
  _sync_left_canvas_toolbar();
  _set_support_status_text(QStringLiteral("Mode Extend aktif. Target: %1. Klik beam sumber.")
                       .arg(_segment_code(_armed_extend_target_index)));
}

void BeamSketchDialog::_clear_extend_mode() {
  _armed_extend_target_index = -1;
  _sync_left_canvas_toolbar();
}

void BeamSketchDialog::_extend_segment_to_target(int source_index, int target_index, double /*click_ratio*/) {
  const bs::ExtendPlan plan = bs::_plan_extend(_segments, source_index, target_index);
  // A refusal leaves the target armed, so the user can go on to pick another source. Planning
  // comes before the undo step, so a refused plan records none.
  if (!plan.accepted()) {
    _beam_warning(q(plan.refusal));
    return;
  }
  _push_history();
  const bs::ConnectResult result = bs::_apply_extend_plan(_segments, _support_node_props, source_index, target_index,
                                                          plan, _current_support_form_props("beam"),
                                                          _default_wall_height_m);
  _finish_trim_or_extend(source_index, target_index, result);
}

// The common end of Extend and Trim. It needs the indexes as plain values, because clearing the
// modes below resets the members they came from.
void BeamSketchDialog::_finish_trim_or_extend(int source_index, int target_index, const bs::ConnectResult& result) {
  // The source's spans changed, and the other beam's supports when it took a child beam.
  _withdraw_span_mark_commit(source_index);
  if (result.anchor_stored) _withdraw_span_mark_commit(target_index);
  _selected_segment_index = source_index;
  _selected_segment_indices = {source_index};
  // An empty key means the connection produced no node to select, so an earlier node selection is
  // dropped.
  _selected_node_key = result.node_key.empty() ? std::nullopt : std::optional<QString>(q(result.node_key));
  _clear_line_anchor();
  // Either tool may have led here, so both modes are ended; clearing one that is not armed does no
  // harm. The editor refresh follows so that the node status replaces the mode prompt.
  _clear_extend_mode();
  _clear_trim_mode();
  _refresh_support_node_editor();
  _refresh_view();
}

// ---- Trim ----------------------------------------------------------------------------------------

void BeamSketchDialog::_handle_trim_toolbar_clicked(bool checked) {
  if (!checked) {
    _clear_trim_mode();
    _refresh_support_node_editor();
    _refresh_view();
    return;
  }
  _clear_extend_mode();
  _clear_move_mode();
  if (!_valid_segment_index(_selected_segment_index)) {
    _beam_warning("Pilih dulu beam yang akan di-trim.");
    _clear_trim_mode();
    // Needed although _clear_trim_mode also syncs: that method returns early when nothing is
    // armed, and the button would stay checked.
    _sync_left_canvas_toolbar();
    _refresh_view();
    return;
  }
  // Arming from the toolbar has no click position, so the middle of the beam, ratio 0.5, stands in
  // and no point is stored.
  _arm_trim_for_segment(_selected_segment_index, 0.5, std::nullopt);
  _sync_left_canvas_toolbar();
}

void BeamSketchDialog::_arm_trim_for_segment(int index, double click_ratio, const std::optional<QPointF>& point) {
  if (!_valid_segment_index(index)) return;
  // Lines and circles may be trimmed, and only an arc is refused. The toolbar is synced explicitly
  // because _clear_trim_mode does nothing when no source was armed.
  if (bs::_row_shape(_segments[static_cast<size_t>(index)]) == "arc") {
    _beam_warning("Trim saat ini hanya berlaku untuk beam lurus atau circle.");
    _clear_trim_mode();
    _sync_left_canvas_toolbar();
    return;
  }
  // The source index, ratio and optional point are kept until the double click on the cutting
  // beam. The source also becomes the only selected beam.
  _armed_trim_source = std::make_pair(index, click_ratio);
  _armed_trim_point = point;
  _selected_segment_index = index;
  _selected_segment_indices = {index};
  _clear_line_anchor();
  _set_support_status_text(QStringLiteral("Mode Trim aktif untuk %1. Double click beam pemotong.").arg(_segment_code(index)));
  _sync_left_canvas_toolbar();
  _refresh_view();
}

void BeamSketchDialog::_clear_trim_mode() {
  // With nothing armed this returns without touching the toolbar or the editor, so callers can use
  // it freely but can't rely on it to uncheck the button. When a source was armed, the editor
  // refresh at the end replaces the status text.
  if (!_armed_trim_source) return;
  _armed_trim_source.reset();
  _armed_trim_point.reset();
  _sync_left_canvas_toolbar();
  _refresh_support_node_editor();
}

void BeamSketchDialog::_handle_segment_double_clicked(int index) {
  if (!_armed_trim_source) return;
  // The index and ratio are passed as copies, since a successful trim resets _armed_trim_source
  // before this call returns.
  _trim_segment_against_target(_armed_trim_source->first, index, _armed_trim_source->second);
}

void BeamSketchDialog::_trim_segment_against_target(int source_index, int target_index, double click_ratio) {
  std::optional<bs::Point> click;
  // The exact click point goes to the planner only if one was stored when Trim was armed;
  // otherwise it has just the ratio.
  if (_armed_trim_point) click = bs::Point{_armed_trim_point->x(), _armed_trim_point->y()};
  const bs::TrimPlan plan = bs::_plan_trim(_segments, source_index, target_index, click_ratio, click);
  // A plan with nothing to do ends silently, while a refused one warns. Both keep Trim armed and
  // record no undo step, so another cutting beam can be tried.
  if (plan.kind == bs::TrimPlan::Kind::nothing) return;
  if (plan.kind == bs::TrimPlan::Kind::refused) {
    _beam_warning(q(plan.refusal));
    return;
  }
  _push_history();
  const bs::ConnectResult result = bs::_apply_trim_plan(_segments, _support_node_props, source_index, target_index,
                                                        plan, _current_support_form_props("beam"),
                                                        _default_wall_height_m);
  _finish_trim_or_extend(source_index, target_index, result);
}

// ---- Move ----------------------------------------------------------------------------------------

void BeamSketchDialog::_handle_move_toolbar_clicked(bool checked) {
  if (!checked) {
    _clear_move_mode();
    _refresh_support_node_editor();
    _refresh_view();
    return;
  }
  // Tested before the other modes are cleared, so a Move that can't start leaves an armed Extend
  // or Trim in place.
  if (bs::_movable_segment_indexes(_segments).empty()) {
    _beam_warning("Belum ada beam yang terlepas dan bisa dipindah.");
    _move_enabled = false;
    _sync_left_canvas_toolbar();
    return;
  }
  _clear_extend_mode();
  _clear_trim_mode();
  _move_enabled = true;
  // Set after the other modes are cleared, because clearing Trim would overwrite it with the node
  // status.
  _set_support_status_text("Mode Move aktif. Drag beam yang sudah lepas dari joint.");
  _sync_left_canvas_toolbar();
  _refresh_view();
}

void BeamSketchDialog::_clear_move_mode() {
  if (!_move_enabled) return;
  _move_enabled = false;
  // A drag session belongs to the mode and is dropped with it.
  _active_segment_move_session.reset();
  _sync_left_canvas_toolbar();
}

void BeamSketchDialog::_sync_canvas_move_state() {
  BeamSketchCanvas* beam = beam_canvas();
  const std::set<int> movable = bs::_movable_segment_indexes(_segments);
  // Move mode ends by itself once no row is movable any more, for example when the last detached
  // beam has been joined again.
  if (_move_enabled && movable.empty()) {
    _move_enabled = false;
    _active_segment_move_session.reset();
  }
  // The canvas check comes after the mode update, so the dialog's own state is corrected even
  // without a canvas.
  if (!beam) return;
  beam->_movable_segment_indexes = movable;
  beam->set_move_enabled(_move_enabled);
}

// ---- Explode, Arc, Circle -------------------------------------------------------------------------

void BeamSketchDialog::_handle_explode_toolbar_clicked() {
  // Move mode is left as it is, unlike in Arc and Circle, which end all three modes.
  _clear_extend_mode();
  _clear_trim_mode();
  _explode_selected_segment();
}

void BeamSketchDialog::_explode_selected_segment() {
  if (!_valid_segment_index(_selected_segment_index)) {
    _beam_warning("Pilih dulu beam yang akan di-explode.");
    return;
  }
  _explode_segment_joints(_selected_segment_index);
}

void BeamSketchDialog::_explode_segment_joints(int index) {
  if (!_valid_segment_index(index)) return;
  // This refers to an element of _segments, so it must not be read once _segments is replaced
  // below.
  const Json& row = _segments[static_cast<size_t>(index)];
  const bool exploded = bs::_endpoint_detached(row, "start") && bs::_endpoint_detached(row, "end");
  // When both ends are already detached there is no model change and no undo step, but the beam is
  // still selected and the view refreshed.
  if (!exploded) {
    _push_history();
    Json rows = bs::_set_endpoint_detached_rows(_segments, index, "start", true, _default_wall_height_m);
    // The second call starts from the rows returned by the first. Starting from _segments again
    // would lose the detached start end.
    _segments = bs::_set_endpoint_detached_rows(rows, index, "end", true, _default_wall_height_m);
    _withdraw_span_mark_commit(index);
    _cleanup_support_node_props();
  }
  _selected_segment_index = index;
  _selected_segment_indices = {index};
  _selected_node_key.reset();
  _clear_line_anchor();
  _refresh_support_node_editor();
  _refresh_view();
}

void BeamSketchDialog::_handle_arc_toolbar_clicked() {
  _clear_extend_mode();
  _clear_trim_mode();
  _clear_move_mode();
  _convert_selected_segment_to_arc();
}

void BeamSketchDialog::_convert_selected_segment_to_arc() {
  if (!_valid_segment_index(_selected_segment_index)) {
    _beam_warning("Pilih dulu beam yang ingin diubah menjadi arc.");
    return;
  }
  const size_t index = static_cast<size_t>(_selected_segment_index);
  // A beam that is already an arc keeps its shape and records no undo step; the user is only
  // reminded of the handle to drag.
  if (bs::_row_shape(_segments[index]) == "arc") {
    _set_support_status_text("Mode Arc siap. Drag midpoint biru untuk membentuk lengkung.");
    _refresh_view();
    return;
  }
  _push_history();
  Json rows = _segments;
  // The row is made straight before its ends are read, so a circle can become an arc too. The
  // control point is then computed from those two ends.
  Json row = bs::_linearize_segment_row(rows[index]);
  const bs::Point start = bs::_row_endpoint(row, "start");
  const bs::Point end = bs::_row_endpoint(row, "end");
  const bs::Point control = bs::_default_arc_control(start.x, start.y, end.x, end.y);
  row[row_keys::shape.key] = "arc";
  row[row_keys::control_x.key] = control.x;
  row[row_keys::control_y.key] = control.y;
  rows[index] = std::move(row);
  // The edit is made on a copy, and _segments takes it over in one assignment, already normalized.
  _segments = _normalize_beam_segments(rows);
  _withdraw_span_mark_commit(_selected_segment_index);
  // The editor is not refreshed after this, since that would put the node status over the message.
  _set_support_status_text("Arc aktif. Drag midpoint biru untuk membentuk lengkung.");
  _refresh_view();
}

void BeamSketchDialog::_handle_circle_toolbar_clicked() {
  _clear_extend_mode();
  _clear_trim_mode();
  _clear_move_mode();
  _convert_selected_segment_to_circle();
}

void BeamSketchDialog::_convert_selected_segment_to_circle() {
  if (!_valid_segment_index(_selected_segment_index)) {
    _beam_warning("Pilih dulu beam yang ingin diubah menjadi circle.");
    return;
  }
  const size_t index = static_cast<size_t>(_selected_segment_index);
  if (bs::_row_shape(_segments[index]) == "circle") {
    _set_support_status_text("Beam terpilih sudah berbentuk circle.");
    _refresh_view();
    return;
  }
  _push_history();
  Json rows = _segments;
  Json row = bs::_linearize_segment_row(rows[index]);
  // Unlike an arc, a circle gets no control point here; only the shape of the straightened row
  // changes.
  row[row_keys::shape.key] = "circle";
  rows[index] = std::move(row);
  _segments = _normalize_beam_segments(rows);
  _withdraw_span_mark_commit(_selected_segment_index);
  _set_support_status_text("Circle aktif pada beam terpilih.");
  _refresh_view();
}

// ---- the canvas selection ---------------------------------------------------------------------------

void BeamSketchDialog::_handle_canvas_selection(int index) {
  // While Extend is armed, a pick of any other valid beam is taken as the source and does not
  // reach the base selection. With target 2 armed, picking 5 extends 5 to 2, while picking 2
  // itself or an invalid index such as -1 is handled as an ordinary selection.
  if (_valid_segment_index(_armed_extend_target_index) && _valid_segment_index(index) &&
      index != _armed_extend_target_index) {
    _extend_segment_to_target(index, _armed_extend_target_index, 0.5);
    return;
  }
  LegacyTieBeamSketchDialog::_handle_canvas_selection(index);
}

}  // namespace kalvoro::ui
