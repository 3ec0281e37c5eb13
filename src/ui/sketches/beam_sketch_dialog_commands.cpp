// The commands of the beam workspace: the span menu, INPUT, the payload and the span
// properties. The payload's rules are in core/geometry/beam_sketch_payload.h.
#include <QMenu>

#include <algorithm>

#include "core/engine/calculator.h"
#include "core/engine/records.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/beam_sketch_dialog.h"
#include "ui/sketches/masonry_properties_dialog.h"
#include "ui/sketches/sketch_launcher.h"

namespace kalvoro::ui {
namespace {

namespace segment = kalvoro::geometry::segment;
namespace bs = kalvoro::beam_sketch;
namespace sk = kalvoro::geometry::rows::segment_keys;
namespace node_keys = bs::support_node_keys;
namespace payload_keys = bs::beam_payload_keys;

// Reads a row flag stored either as a JSON boolean or as a number. Non-boolean values go through
// _safe_float with 0.0 as the fallback, so a stored 1 counts as true, while 0 or a value that
// cannot be read as a number counts as false.
bool row_flag(const Json& row, std::string_view key) {
  const Json& value = segment::_row_value(row, key);
  return value.is_boolean() ? value.get<bool>() : segment::_safe_float(value, 0.0) != 0.0;
}

}  // namespace

// ---- span menu ------------------------------------------------------------------------------

BeamSketchDialog::SegmentMenu BeamSketchDialog::_build_segment_context_menu(int index) {
  SegmentMenu built;
  // An index outside _segments returns a SegmentMenu with no menu, which
  // _show_segment_context_menu tests before showing anything.
  if (index < 0 || index >= static_cast<int>(_segments.size())) return built;
  built.index = index;
  // The click context is copied out of the canvas while the menu is built. The chosen command
  // later works from these copies, so it does not depend on what the canvas holds once the menu
  // has closed.
  if (const BeamSketchCanvas* beam = beam_canvas()) {
    built.previous_selection = beam->_segment_context_previous_selection;
    built.click_ratio = beam->_segment_context_click_ratio;
    built.world_point = beam->_segment_context_world_point;
  }
  const Json& row = _segments[static_cast<size_t>(index)];
  const QString shape = BeamSketchCanvas::_segment_shape(row);
  const bool line = shape == "line";
  const bool circle = shape == "circle";
  const int previous = built.previous_selection;
  // Extend needs the span that was selected before the right click as its target. That span must
  // still exist, must not be the clicked span itself and must be a line; a previous index of -1
  // fails the first test.
  const bool previous_line = previous >= 0 && previous < static_cast<int>(_segments.size()) && previous != index &&
                             BeamSketchCanvas::_segment_shape(_segments[static_cast<size_t>(previous)]) == "line";

  // SegmentMenu owns the QMenu, and the QMenu owns its actions. The raw action pointers stored
  // below are therefore valid only as long as this SegmentMenu lives.
  built.menu.reset(_build_menu());
  QMenu* menu = built.menu.get();
  built.properties = menu->addAction("Lihat Properties");
  built.edit = menu->addAction("Edit Segment");
  built.insert_child = menu->addAction("Insert Node Balok Anak");
  built.insert_child->setEnabled(line);
  built.reassign = menu->addAction("Ganti Type Code...");
  built.extend = menu->addAction("Extend");
  built.extend->setEnabled(line && previous_line);
  built.trim = menu->addAction("Trim");
  // An arc can be neither trimmed nor extended; a circle can be trimmed but not extended.
  built.trim->setEnabled(line || circle);
  built.explode = menu->addAction("Explode");
  built.stretch_menu = menu->addMenu("Stretch Beam");
  built.stretch_start = built.stretch_menu->addAction("Dari Ujung Awal");
  built.stretch_end = built.stretch_menu->addAction("Dari Ujung Akhir");
  built.stretch_menu->setEnabled(!circle);
  // In Qt, disabling a submenu does not disable the actions inside it. Both are switched off as
  // well, because _run_segment_menu_choice decides by the isEnabled of the action itself.
  built.stretch_start->setEnabled(!circle);
  built.stretch_end->setEnabled(!circle);
  built.joint_menu = menu->addMenu("Joint Beam");
  // The label names what the click will do, not the present state: an end that is already detached
  // offers to be joined again.
  built.joint_start = built.joint_menu->addAction(row_flag(row, sk::start_detached.key) ? "Sambungkan Ujung Awal"
                                                                                        : "Lepas Joint Ujung Awal");
  built.joint_end = built.joint_menu->addAction(row_flag(row, sk::end_detached.key) ? "Sambungkan Ujung Akhir"
                                                                                    : "Lepas Joint Ujung Akhir");
  built.remove = menu->addAction("Hapus Beam");
  return built;
}

void BeamSketchDialog::_run_segment_menu_choice(const SegmentMenu& built, QAction* chosen) {
  const int index = built.index;
  // A null action means the menu was dismissed. Index and enabled state are tested again here, so
  // a disabled action handed in directly does nothing.
  if (!chosen || index < 0 || index >= static_cast<int>(_segments.size()) || !chosen->isEnabled()) return;
  const Json row = _segments[static_cast<size_t>(index)];
  if (chosen == built.properties) {
    _show_segment_properties(index);
  } else if (chosen == built.edit) {
    _edit_segment(index);
  } else if (chosen == built.insert_child) {
    _prompt_insert_child_beam_anchor(index, built.click_ratio);
  } else if (chosen == built.reassign) {
    _reassign_segment_mark_via_dialog(index);
  } else if (chosen == built.extend) {
    // The previously selected span is the target, and the click ratio tells where on the clicked
    // span the user pointed.
    _extend_segment_to_target(index, built.previous_selection, built.click_ratio);
  } else if (chosen == built.trim) {
    _arm_trim_for_segment(index, built.click_ratio, built.world_point);
  } else if (chosen == built.explode) {
    _explode_segment_joints(index);
  } else if (chosen == built.stretch_start) {
    _begin_stretch_for_endpoint(index, "start");
  } else if (chosen == built.stretch_end) {
    _begin_stretch_for_endpoint(index, "end");
  } else if (chosen == built.joint_start) {
    // The flag passed is the present state of the joint. _toggle_endpoint_joint stores its
    // negation, so true joins a detached end and false releases a joined one.
    _toggle_endpoint_joint(index, "start", row_flag(row, sk::start_detached.key));
  } else if (chosen == built.joint_end) {
    _toggle_endpoint_joint(index, "end", row_flag(row, sk::end_detached.key));
  } else if (chosen == built.remove) {
    // _remove_selected_segment takes no index and works from the selection. The selection is
    // narrowed to the clicked span first, otherwise spans selected earlier would be the ones at
    // stake.
    _selected_segment_index = index;
    _selected_segment_indices = {index};
    _remove_selected_segment();
  }
}

void BeamSketchDialog::_show_segment_context_menu(int index, const QPoint& global_pos) {
  // Must stay alive until the choice has run, since the chosen action is recognised by comparing
  // pointers into its menu.
  SegmentMenu built = _build_segment_context_menu(index);
  if (!built.menu) return;
  QAction* chosen = exec_context_menu(*built.menu, global_pos);
  _run_segment_menu_choice(built, chosen);
}

// ---- INPUT -----------------------------------------------------------------------------------

void BeamSketchDialog::_apply_to_form() {
  // One payload serves the whole command: the same object is emitted, stored as the input summary
  // and marked as committed, so the three cannot differ.
  const Json payload = get_sketch_payload();
  // A missing summary or total length reads as 0.0 and is treated like an empty sketch.
  if (segment::_safe_float(segment::_row_value(segment::_row_value(payload, payload_keys::summary.key),
                                               bs::beam_summary_keys::total_length.key),
                           0.0) <= 0.0) {
    themed_warning(this, "Sketch Beam", "Sketch beam belum dibuat atau masih kosong.");
    return;
  }
  // The form that opened the workspace may be gone (a project load drops every form): never
  // hand the spans to whatever form stands there now.
  if (!launcher_of(_launcher)) {
    themed_warning(this, "Sketch Beam", "Form yang membuka sketch ini sudah ditutup. Data tidak disimpan ke project.");
    return;
  }
  emit applied(payload);
  _store_workspace_input_summary(payload);
  // A failed project commit leaves before the payload is marked as committed and before the
  // success message, though the form has already received it.
  if (!_commit_workspace_input_to_project()) return;
  _mark_workspace_input_committed(payload);
  themed_information(this, "Simpan ke Form", "Data tersimpan");
}

// ---- payload ---------------------------------------------------------------------------------

Json BeamSketchDialog::_beam_payload_header(const Json& props) const {
  return bs::_beam_payload_header(_beam_mark_text().toStdString(), props);
}

bs::AnchorPoints BeamSketchDialog::_active_anchor_points() const {
  bs::AnchorPoints points;
  // Entries that are not objects are skipped, because value() throws on them. An anchor whose
  // point cannot be worked out is left out of the map instead of getting a made-up position.
  for (const auto& [key, props] : _support_node_props)
    if (props.is_object() && props.value(node_keys::kind.key, std::string()) == "anchor")
      if (const auto point = _anchor_support_point(props)) points[key] = *point;
  return points;
}

Json BeamSketchDialog::get_sketch_payload() const {
  const QString mark = _beam_mark_text();
  const Json props = _collect_mark_props_from_widgets();
  bs::BeamPayloadInput input;
  input.header = _beam_payload_header(props);
  input.segments = segment::_copy_rows(_segments);
  // The order matters: the support order is derived from the span indexes of the current mark.
  input.current_indexes = _segment_indexes_for_mark(mark);
  input.support_order = _support_order_for_segment_indexes(input.current_indexes);
  input.support_props = _support_node_props;
  input.anchor_points = _active_anchor_points();
  for (const QString& committed : _committed_marks) input.committed_marks.push_back(committed.toStdString());
  // Stored details are copied first and the panel's values are written over the current mark
  // afterwards. In the reverse order an older record would replace what the user has just typed.
  for (const auto& [key, record] : _mark_props_map) input.mark_props_map[key.toStdString()] = record;
  // Building the payload keeps the panel's values as the current mark's details.
  input.mark_props_map[mark.toStdString()] = props;
  input.selected_segment_index = _selected_segment_index;
  input.selected_node_key = _selected_node_key.value_or(QString()).toStdString();
  return bs::_beam_sketch_payload(std::move(input));
}

// ---- clear lengths and span properties -------------------------------------------------------

double BeamSketchDialog::_support_face_size_m(const QString& node_key, const Json& row) const {
  const auto found = _support_node_props.find(node_key.trimmed().toStdString());
  // A node without a stored support takes nothing off the span, so its face size is zero.
  if (found == _support_node_props.end()) return 0.0;
  return bs::_support_face_along_segment_m(bs::_support_node_row(found->first, found->second), row);
}

double BeamSketchDialog::_segment_clear_length_m(const Json& row) const {
  return bs::_segment_clear_length_m(row, bs::_support_rows_by_key(_support_node_props));
}

double BeamSketchDialog::_segment_properties_clear_length_m(const Json& row) const {
  return _segment_clear_length_m(row);
}

Json BeamSketchDialog::_segment_properties_calc_data(int index, const Json& row, const Json& props,
                                                     double clear_length_m) const {
  // The tie beam variant uses the base class for its data here and for its result in
  // _segment_properties_calculate_result. Both tests must agree, or one calculator would receive
  // data built for the other.
  if (_is_workspace_tiebeam_variant())
    return LegacyTieBeamSketchDialog::_segment_properties_calc_data(index, row, props, clear_length_m);
  Json data = bs::_beam_properties_payload(_segment_code(index, row).toStdString(), row, _normalize_mark_props(props),
                                           clear_length_m);
  // Detailed on its clear length between the supports, as its row of the stored beam is.
  data[engine::beam_keys::sketch_segments.key.data()] = Json::array({row});
  // The data carries only the one span but the support nodes of the whole sketch, as a plain list
  // without their map keys.
  Json supports = Json::array();
  for (const auto& [key, support] : bs::_support_rows_by_key(_support_node_props)) supports.push_back(support);
  data[engine::beam_keys::sketch_support_nodes.key.data()] = std::move(supports);
  return data;
}

engine::CalculationResult BeamSketchDialog::_segment_properties_calculate_result(const Json& calc_data) const {
  if (_is_workspace_tiebeam_variant()) return LegacyTieBeamSketchDialog::_segment_properties_calculate_result(calc_data);
  return _segment_properties_calculator()->calculate_beam(calc_data);
}

void BeamSketchDialog::_show_segment_properties(int index) {
  const PropertyRows rows = _segment_properties_rows(index);
  // No rows means there is nothing to show for this index, so no dialog opens.
  if (rows.empty()) return;
  MasonryPropertiesDialog dialog("Beam Properties - " + _segment_code(index), rows, this);
  exec_dialog(dialog);
}

}  // namespace kalvoro::ui
