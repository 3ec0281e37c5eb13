// The resting bodies of the workspace's support-editor, tool and edit hooks: the plain rule
// where one is short (anchor points, node states for the canvas, the editor's fields, the
// Ortho switch), nothing where the command lives elsewhere. A hook that gets its real body
// in its own file leaves this one.
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

#include "core/common/numbers.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/beam_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace bs = kalvoro::beam_sketch;

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---- support-node model and editor ------------------------------------------------------------

std::optional<std::pair<double, double>> BeamSketchDialog::_anchor_support_point(const Json& props) const {
  if (!props.is_object()) return std::nullopt;
  const std::optional<double> host_value = bs::_read_real(bs::_member(props, "host_segment_index"));
  if (!host_value) {
    const auto x = bs::_read_real(bs::_member(props, "x"));
    const auto y = bs::_read_real(bs::_member(props, "y"));
    if (x && y) return std::make_pair(*x, *y);
    return std::nullopt;
  }
  const auto host = static_cast<long long>(std::trunc(*host_value));
  if (host < 0 || host >= static_cast<long long>(_segments.size())) return std::nullopt;
  const Json& row = _segments[static_cast<size_t>(host)];
  const double ratio = std::clamp(bs::_safe_float(bs::_member(props, "host_ratio"), 0.5), 0.0, 1.0);
  const double sx = bs::_safe_float(bs::_member(row, "start_x"));
  const double sy = bs::_safe_float(bs::_member(row, "start_y"));
  const double ex = bs::_safe_float(bs::_member(row, "end_x"));
  const double ey = bs::_safe_float(bs::_member(row, "end_y"));
  return std::make_pair(round_half_even(sx + (ex - sx) * ratio, 2), round_half_even(sy + (ey - sy) * ratio, 2));
}

void BeamSketchDialog::_refresh_support_node_editor() {
  if (!beam_support_type_input) return;
  if (!_selected_node_key || _selected_node_key->isEmpty()) {
    if (beam_selected_node_label) beam_selected_node_label->setText("Klik node support pada sketch.");
    _sync_support_node_field_visibility();
    return;
  }
  const std::string key = _selected_node_key->toStdString();
  const auto found = _support_node_props.find(key);
  const Json& fallback = _last_support_form_props.is_object() ? _last_support_form_props : _support_default;
  const Json props = bs::_normalize_support_props_value(found != _support_node_props.end() ? found->second : fallback,
                                                        &fallback);
  QString label = *_selected_node_key;
  const std::vector<int> indexes = _segment_indexes_for_mark(_beam_mark_text());
  const auto order = _support_order_for_segment_indexes(indexes);
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i].node.value("node_key", std::string()) == key) label = QStringLiteral("S-%1").arg(i + 1);
  if (beam_selected_node_label)
    beam_selected_node_label->setText(QStringLiteral("Node aktif: %1 (%2)")
                                          .arg(label, found != _support_node_props.end() ? "sudah diterapkan"
                                                                                         : "belum diterapkan"));
  {
    const QSignalBlocker type_blocker(beam_support_type_input);
    const QSignalBlocker axis_blocker(beam_support_axis_input);
    const QSignalBlocker width_blocker(beam_support_width_input);
    const QSignalBlocker depth_blocker(beam_support_depth_input);
    const QSignalBlocker diameter_blocker(beam_support_diameter_input);
    const int type_index = beam_support_type_input->findData(q(props["support_type"].get<std::string>()));
    beam_support_type_input->setCurrentIndex(std::max(0, type_index));
    const auto [width, depth] = bs::_support_dimensions_mm_value(props);
    beam_support_width_input->setValue(width);
    beam_support_depth_input->setValue(depth);
    beam_support_diameter_input->setValue(props.value("diameter_mm", 300));
    beam_support_axis_input->setCurrentIndex(props.value("axis", std::string("x")) == "y" ? 1 : 0);
  }
  _sync_support_node_field_visibility();
}

void BeamSketchDialog::_handle_support_form_widget_change() {
  _sync_support_node_field_visibility();
  _remember_support_form_props();
}

void BeamSketchDialog::_handle_support_apply_toggle(bool /*checked*/) {
  _sync_support_apply_button();
  _refresh_support_node_editor();
}

void BeamSketchDialog::_sync_canvas_support_maps() {
  BeamSketchCanvas* beam = beam_canvas();
  if (!beam) return;
  const bs::AnchorPoints anchors = _active_anchor_points();
  std::map<QString, QString> states;
  for (const auto& entry : _support_order_for_segment_indexes(_segment_indexes_for_mark(_beam_mark_text()))) {
    const std::string key = entry.node.value("node_key", std::string());
    states[q(key)] = _support_node_props.contains(key) ? "applied" : "missing";
  }
  std::map<QString, QString> types;
  std::map<QString, Json> props_map;
  std::map<QString, Json> virtual_nodes;
  for (const auto& [key, props] : _support_node_props) {
    if (key.empty()) continue;
    const Json row = bs::_support_node_row(key, props);
    const auto anchor = anchors.find(key);
    const bool is_anchor = props.value("kind", std::string()) == "anchor";
    if (is_anchor && anchor == anchors.end()) continue;
    types[q(key)] = q(row["support_type"].get<std::string>());
    Json shown{{"support_type", row["support_type"]},
               {"width_mm", row["width_mm"]},
               {"depth_mm", row["depth_mm"]},
               {"diameter_mm", row["diameter_mm"]},
               {"axis", row["axis"]}};
    if (is_anchor) {
      props_map[q(bs::_node_key(anchor->second.first, anchor->second.second))] = shown;
      virtual_nodes[q(key)] = Json{{"x", anchor->second.first}, {"y", anchor->second.second}};
    } else {
      props_map[q(key)] = std::move(shown);
    }
  }
  beam->_node_status_map = std::move(states);
  beam->_node_support_type_map = std::move(types);
  beam->_node_support_props_map = std::move(props_map);
  beam->_virtual_support_nodes = std::move(virtual_nodes);
  beam->_missing_node_blink_on = _missing_node_blink_on;
}

void BeamSketchDialog::_toggle_missing_node_blink() {
  BeamSketchCanvas* beam = beam_canvas();
  if (!beam) return;
  const auto before_states = beam->_node_status_map;
  const bool before_phase = beam->_missing_node_blink_on;
  _sync_canvas_support_maps();
  bool missing = false;
  for (const auto& [key, state] : beam->_node_status_map) missing = missing || state == "missing";
  _missing_node_blink_on = missing ? !_missing_node_blink_on : true;
  beam->_missing_node_blink_on = _missing_node_blink_on;
  if (before_phase != _missing_node_blink_on || before_states != beam->_node_status_map) beam->update();
}

void BeamSketchDialog::_prompt_insert_child_beam_anchor(int, double) {}

// ---- tools and edits ----------------------------------------------------------------------------

void BeamSketchDialog::_ensure_canvas_tool_group() {}

void BeamSketchDialog::_sync_left_canvas_toolbar() {}

void BeamSketchDialog::_handle_ortho_toggle_clicked(bool checked) {
  _ortho_enabled = checked;
  if (BeamSketchCanvas* beam = beam_canvas()) beam->set_ortho_enabled(checked);
  _sync_ortho_button();
}

void BeamSketchDialog::_sync_ortho_button() {
  for (QPushButton* button : {beam_ortho_toggle_btn, beam_left_ortho_btn}) {
    if (!button) continue;
    const QSignalBlocker blocker(button);
    button->setCheckable(true);
    button->setChecked(_ortho_enabled);
    if (button == beam_ortho_toggle_btn) button->setText(_ortho_enabled ? "Ortho On" : "Ortho Off");
  }
}

void BeamSketchDialog::_extend_segment_to_target(int, int, double) {}
void BeamSketchDialog::_arm_trim_for_segment(int, double, const std::optional<QPointF>&) {}
void BeamSketchDialog::_explode_segment_joints(int) {}
void BeamSketchDialog::_begin_stretch_for_endpoint(int, const QString&) {}
void BeamSketchDialog::_toggle_endpoint_joint(int, const QString&, bool) {}
void BeamSketchDialog::_handle_endpoint_stretch_request(int, const QString&, const Json&) {}
void BeamSketchDialog::_handle_segment_radius_drag_request(int, const Json&) {}
void BeamSketchDialog::_handle_segment_midpoint_drag_request(int, const Json&) {}
void BeamSketchDialog::_handle_segment_move_request(int, const Json&) {}
void BeamSketchDialog::_handle_segment_double_clicked(int) {}
void BeamSketchDialog::_show_segment_handle_context_menu(int, const QString&, const QPoint&) {}
void BeamSketchDialog::_show_node_context_menu(const QString&, const QPoint&) {}

}  // namespace kalvoro::ui
