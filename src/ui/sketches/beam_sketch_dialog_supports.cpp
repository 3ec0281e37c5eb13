// The support-node model and editor of the beam workspace: the node maps the canvas draws
// from and the blink of missing nodes, the upkeep of the support-props table after span
// edits, the "Support Node" editor with its "Terapkan Node" apply mode, and child-beam
// nodes placed through "Insert Node Balok Anak". The rules without widgets are in
// core/geometry/beam_support_topology.h; this file asks, records the undo step and refreshes.
#include <QSignalBlocker>

#include <algorithm>

#include "core/geometry/beam_support_topology.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/beam_host_anchor_dialog.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/beam_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace bs = kalvoro::beam_sketch;
namespace node_keys = bs::support_node_keys;

QString q(const std::string& text) { return QString::fromStdString(text); }

const QString kPickNodeText = "Klik node support pada sketch.";

// Keys and values both turn from the core's UTF-8 std::string into QString, the type the canvas
// maps use.
std::map<QString, QString> q_texts(const std::map<std::string, std::string>& source) {
  std::map<QString, QString> out;
  for (const auto& [key, value] : source) out.emplace(q(key), q(value));
  return out;
}

// Only the keys change type here; each Json value is copied as it is.
std::map<QString, Json> q_keys(const std::map<std::string, Json>& source) {
  std::map<QString, Json> out;
  for (const auto& [key, value] : source) out.emplace(q(key), value);
  return out;
}

}  // namespace

// ---- model ------------------------------------------------------------------------------------

std::vector<bs::SupportOrderEntry> BeamSketchDialog::_support_order_for_segment_indexes(
    const std::vector<int>& indexes) const {
  return bs::_support_order_for_segment_indexes(_segments, _support_node_props, indexes);
}

// The order is worked out afresh on each call from the spans that carry the mark now in the mark
// text. Labels and states built on it therefore follow a change of mark without any cache to
// renew.
std::vector<bs::SupportOrderEntry> BeamSketchDialog::_current_support_order() const {
  return _support_order_for_segment_indexes(_segment_indexes_for_mark(_beam_mark_text()));
}

QString BeamSketchDialog::_support_label_for_node(const QString& key) const {
  return q(bs::_support_label_for_node(_current_support_order(), key.toStdString()));
}

std::optional<std::pair<double, double>> BeamSketchDialog::_anchor_support_point(const Json& props) const {
  const std::optional<bs::Point> point = bs::_anchor_support_point(_segments, props);
  if (!point) return std::nullopt;
  return std::make_pair(point->x, point->y);
}

void BeamSketchDialog::_cleanup_support_node_props() {
  bs::_cleanup_support_node_props(_segments, _support_node_props);
}

std::map<QString, QString> BeamSketchDialog::_active_support_node_state_map() const {
  return q_texts(bs::_active_support_node_state_map(_current_support_order(), _support_node_props));
}

// Copies the dialog's node data into the canvas. The status map covers only the spans of the
// current mark, while the type, props and virtual-node maps are built from all spans. Nothing is
// repainted here, so a caller that needs the result on screen must also call update().
void BeamSketchDialog::_sync_canvas_support_maps() {
  BeamSketchCanvas* beam = beam_canvas();
  if (!beam) return;
  beam->_node_status_map = _active_support_node_state_map();
  beam->_node_support_type_map = q_texts(bs::_active_support_node_type_map(_segments, _support_node_props));
  beam->_node_support_props_map = q_keys(bs::_active_support_node_props_map(_segments, _support_node_props));
  beam->_virtual_support_nodes = q_keys(bs::_active_virtual_support_nodes(_segments, _support_node_props));
  beam->_missing_node_blink_on = _missing_node_blink_on;
}

// One tick of the blink. While at least one state is "missing" the phase flips, so on becomes off
// and the next tick brings it back. With none missing the phase is held at true, so blinking can't
// end with the nodes in the off phase.
void BeamSketchDialog::_toggle_missing_node_blink() {
  BeamSketchCanvas* beam = beam_canvas();
  if (!beam) return;
  std::map<QString, QString> states = _active_support_node_state_map();
  const bool missing = std::any_of(states.begin(), states.end(), [](const auto& entry) { return entry.second == "missing"; });
  const bool phase = missing ? !_missing_node_blink_on : true;
  // The comparison is with the canvas's own copies, so a tick that would change nothing drawn
  // costs no repaint. A status change still gets through when the phase stays the same.
  if (phase == beam->_missing_node_blink_on && states == beam->_node_status_map) return;
  _missing_node_blink_on = phase;
  beam->_node_status_map = std::move(states);
  beam->_missing_node_blink_on = phase;
  beam->update();
}

// The dialog and the canvas each hold the anchor and must be cleared together. The dialog's copy
// goes even when there is no canvas.
void BeamSketchDialog::_clear_line_anchor() {
  _selected_line_anchor = Json();
  if (BeamSketchCanvas* beam = beam_canvas()) beam->set_line_anchor(Json());
}

void BeamSketchDialog::_sync_line_anchor_capture_mode() {
  if (BeamSketchCanvas* beam = beam_canvas()) beam->set_line_anchor_capture_enabled(false);
}

// ---- after span edits -------------------------------------------------------------------------

void BeamSketchDialog::_handle_segments_changed(const Json& segments) {
  // The base call comes first because the steps below read _segments, not the argument, and so
  // work on what the base left there.
  LegacyTieBeamSketchDialog::_handle_segments_changed(segments);
  _segments = _normalize_beam_segments(_segments);
  _clear_line_anchor();
  // The clean-up must follow the normalization, since it judges the props against the final spans.
  // It must precede the editor refresh, which looks in this table to tell an applied node from one
  // not yet applied.
  _cleanup_support_node_props();
  _sync_left_canvas_toolbar();
  _refresh_support_node_editor();
  // The base refreshed the view before the clean-up.
  _sync_canvas_support_maps();
  if (canvas) canvas->update();
}

void BeamSketchDialog::_remove_selected_segment() {
  LegacyTieBeamSketchDialog::_remove_selected_segment();
  _clear_line_anchor();
  _cleanup_support_node_props();
  // The armed target is a row index, which a removal can leave pointing at another row. It is kept
  // only when it equals the index selected after the base call: with 3 armed and 1 selected it
  // becomes -1, which means no target.
  if (_armed_extend_target_index >= 0 && _armed_extend_target_index != _selected_segment_index)
    _armed_extend_target_index = -1;
  _sync_left_canvas_toolbar();
  _refresh_support_node_editor();
  // The base refreshed the view before the clean-up.
  _sync_canvas_support_maps();
  if (canvas) canvas->update();
}

void BeamSketchDialog::_reset_sketch() {
  // Props and modes are emptied before the base reset, so anything the base call refreshes already
  // sees the cleared state. The members are reset directly because _clear_trim_mode would refresh
  // the toolbar and the editor halfway through.
  _support_node_props.clear();
  _armed_extend_target_index = -1;
  _armed_trim_source.reset();
  _armed_trim_point.reset();
  _move_enabled = false;
  _active_segment_move_session.reset();
  _clear_line_anchor();
  LegacyTieBeamSketchDialog::_reset_sketch();
  _sync_left_canvas_toolbar();
  _refresh_support_node_editor();
}

// ---- editor -----------------------------------------------------------------------------------

void BeamSketchDialog::_set_support_status_text(const QString& text) {
  if (beam_selected_node_label) beam_selected_node_label->setText(text);
  // The label itself stays hidden: the group's tooltip shows the status.
  if (beam_support_node_group) beam_support_node_group->setToolTip(text);
}

// Loads the form for the selected node: stored props if the table has the key, else the last
// remembered form values, else the default. It also rewrites the status text, so a tool that wants
// its own message shown must set it after this call, not before. The type input stands for the
// whole form; once it exists the other inputs are used without a check.
void BeamSketchDialog::_refresh_support_node_editor() {
  if (!beam_support_type_input) return;
  // Without a selected node the fields keep their values and only the prompt, visibility and
  // capture mode are brought up to date.
  if (!_selected_node_key || _selected_node_key->isEmpty()) {
    _set_support_status_text(kPickNodeText);
    _sync_support_node_field_visibility();
    _sync_line_anchor_capture_mode();
    return;
  }
  const std::string key = _selected_node_key->toStdString();
  const auto found = _support_node_props.find(key);
  const Json& fallback = _last_support_form_props.is_object() && !_last_support_form_props.empty()
                             ? _last_support_form_props
                             : _support_default;
  // This is a separate value, so showing a node never writes to the props table. A node that only
  // displays fallback values stays "belum diterapkan" until it is applied.
  const Json props =
      bs::_normalize_support_props_value(found != _support_node_props.end() ? found->second : fallback, &fallback);
  _set_support_status_text(QStringLiteral("Node aktif: %1 (%2)")
                               .arg(_support_label_for_node(*_selected_node_key),
                                    found != _support_node_props.end() ? "sudah diterapkan" : "belum diterapkan"));
  {
    // Filling the fields would otherwise emit change signals and could have a half-loaded form
    // remembered as the user's input. The blockers end with this scope, before the visibility is
    // synced.
    const QSignalBlocker type_blocker(beam_support_type_input);
    const QSignalBlocker axis_blocker(beam_support_axis_input);
    const QSignalBlocker width_blocker(beam_support_width_input);
    const QSignalBlocker depth_blocker(beam_support_depth_input);
    const QSignalBlocker diameter_blocker(beam_support_diameter_input);
    const int type_index = beam_support_type_input->findData(q(props[node_keys::support_type.key].get<std::string>()));
    // findData gives -1 for a type the combo does not list; max turns that into 0, the first
    // entry.
    beam_support_type_input->setCurrentIndex(std::max(0, type_index));
    const auto [width, depth] = bs::_support_dimensions_mm_value(props);
    beam_support_width_input->setValue(width);
    beam_support_depth_input->setValue(depth);
    // A missing diameter shows as 300, and an axis other than "y" selects entry 0.
    beam_support_diameter_input->setValue(props.value(node_keys::diameter_mm.key, 300));
    beam_support_axis_input->setCurrentIndex(props.value(node_keys::axis.key, std::string("x")) == "y" ? 1 : 0);
  }
  _sync_support_node_field_visibility();
  _sync_line_anchor_capture_mode();
}

// The remembered values become the fallback that _refresh_support_node_editor shows for the next
// node without stored props.
void BeamSketchDialog::_handle_support_form_widget_change() {
  _sync_support_node_field_visibility();
  _sync_line_anchor_capture_mode();
  _remember_support_form_props();
}

QString BeamSketchDialog::_support_apply_button_style() {
  return "QPushButton { background: #31588b; color: #ffffff; font-size: 10px; font-weight: 700; border: none;"
         " border-radius: 9px; padding: 4px 6px; text-align: center; }"
         " QPushButton:hover { background: #3b679f; }"
         " QPushButton:pressed { background: #27486f; }"
         " QPushButton:checked { background: #8ed0ff; color: #123a66; border: 1px solid #5eaee9; }"
         " QPushButton:checked:hover { background: #9ad8ff; }";
}

void BeamSketchDialog::_handle_support_apply_toggle(bool checked) {
  _sync_support_apply_button();
  _sync_line_anchor_capture_mode();
  // Switching the mode off refreshes the editor, which puts the node status back in place of the
  // mode prompt.
  if (!checked) {
    _refresh_support_node_editor();
    return;
  }
  // With a node already selected the form is applied at once. Otherwise the mode waits, and
  // _handle_node_selection applies it on the next pick.
  if (_selected_node_key) {
    _persist_selected_support_node();
    return;
  }
  const QString type = beam_support_type_input ? beam_support_type_input->currentData().toString() : QString();
  _set_support_status_text(
      type == "beam" ? "Mode Terapkan Node aktif. Gunakan klik kanan pada balok induk lalu pilih Insert Node Balok Anak."
                     : "Mode Terapkan Node aktif. Klik node support pada sketch.");
}

// Applies the form to the selected node and refreshes everything that depends on it. It serves
// both the apply toggle and, while the mode is on, each node pick.
void BeamSketchDialog::_persist_selected_support_node() {
  if (!_selected_node_key || _selected_node_key->isEmpty()) {
    themed_information(this, "Support Node", "Klik node support pada sketch terlebih dahulu.");
    return;
  }
  // With no type input the text is empty, and the normalization is given "column" as its default.
  const QString combo_type = beam_support_type_input ? beam_support_type_input->currentData().toString() : QString();
  const std::string type = bs::_normalize_support_type_value(Json(combo_type.toStdString()), "column");
  const Json props = _current_support_form_props(q(type));
  _remember_support_form_props(props);
  // A column may split spans; a beam support only changes the table, which undo does not hold.
  const bool column = bs::_support_is_column_like(type);
  // The undo step has to be recorded before the apply call, which works directly on _segments and
  // the props table.
  if (column) _push_history();
  const std::string applied = bs::_apply_support_props_to_node(_segments, _support_node_props,
                                                               _selected_node_key->toStdString(), props,
                                                               _default_wall_height_m);
  // The node may come back under another key than the one selected, so for a column the selection
  // moves to the returned key. An empty result leaves the selection alone.
  if (column && !applied.empty()) {
    _selected_node_key = q(applied);
    _clear_line_anchor();
  }
  _withdraw_current_mark_commit();
  _cleanup_support_node_props();
  _refresh_support_node_editor();
  _refresh_view();
}

// The form is remembered before the selection changes, because the editor refresh below overwrites
// its fields. If A's form shows 400 by 400 and B has no stored props, B opens with those
// remembered values. An empty key deselects.
void BeamSketchDialog::_handle_node_selection(const QString& key) {
  _remember_support_form_props();
  _clear_line_anchor();
  _selected_node_key = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
  _selected_node_explicit = !key.isEmpty();
  _refresh_support_node_editor();
  _refresh_view();
  // Applying comes last, when the form already holds the new node's values. A node with stored
  // props is thus applied from its own props, not from those of the node before it.
  if (_support_apply_mode_enabled() && _selected_node_key) _persist_selected_support_node();
}

// The base lookup is tried first. Only an anchor support falls through to the computed point,
// which is derived from its host span; a key missing from the table, another kind of support or an
// anchor without a point gives nullopt.
std::optional<QPointF> BeamSketchDialog::_selected_node_coords() const {
  if (std::optional<QPointF> node = LegacyTieBeamSketchDialog::_selected_node_coords()) return node;
  if (!_selected_node_key) return std::nullopt;
  const auto found = _support_node_props.find(_selected_node_key->toStdString());
  if (found == _support_node_props.end() || !bs::_is_anchor_support(found->second)) return std::nullopt;
  const std::optional<bs::Point> point = bs::_anchor_support_point(_segments, found->second);
  if (!point) return std::nullopt;
  return QPointF(point->x, point->y);
}

// ---- child-beam nodes -------------------------------------------------------------------------

void BeamSketchDialog::_prompt_insert_child_beam_anchor(int index, double click_ratio) {
  if (index < 0 || index >= static_cast<int>(_segments.size())) return;
  const bs::BeamSegmentRow row = bs::BeamSegmentRow::from_json(_segments[static_cast<size_t>(index)]);
  if (row.shape != "line") {
    themed_information(this, "Sketch Beam", "Insert Node Balok Anak saat ini tersedia untuk balok lurus.");
    return;
  }
  const bs::ChildBeamPromptDefaults defaults = bs::_child_beam_prompt_defaults(row.length_m, click_ratio);
  BeamHostAnchorDialog dialog({.segment_code = _segment_code(index),
                               .max_distance_mm = defaults.max_distance_mm,
                               .default_reference = q(defaults.reference),
                               .default_distance_mm = defaults.distance_mm,
                               .parent = this});
  // Cancelling leaves the model and the undo history untouched, since the undo step is recorded
  // only inside _insert_child_beam_anchor.
  if (exec_dialog(dialog) != QDialog::Accepted) return;
  const auto [reference, distance_mm] = dialog.values();
  _insert_child_beam_anchor(index, reference, distance_mm);
}

QString BeamSketchDialog::_insert_child_beam_anchor(int index, const QString& reference, long long offset_mm) {
  // This trial lookup runs before the undo step, so a bad index or offset returns an empty key and
  // leaves no step that changes nothing.
  if (!bs::_anchor_from_segment_offset(_segments, index, reference.toStdString(), offset_mm)) return "";
  _push_history();
  // The props are asked for as "beam" whatever type the form shows, because a child-beam node is a
  // beam support.
  const bs::ChildBeamInsertion inserted =
      bs::_insert_child_beam_anchor(_segments, _support_node_props, index, reference.toStdString(), offset_mm,
                                    _current_support_form_props(QStringLiteral("beam")));
  _clear_line_anchor();
  _withdraw_current_mark_commit();
  // The host span and the new node end up selected together, so the editor refresh below shows the
  // node just placed.
  _selected_segment_index = index;
  _selected_segment_indices = {index};
  _selected_node_key = q(inserted.node_key);
  _selected_node_explicit = true;
  _refresh_support_node_editor();
  _refresh_view();
  return q(inserted.node_key);
}

}  // namespace kalvoro::ui
