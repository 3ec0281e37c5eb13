// The commands that work on one segment or corner: ARC and FILLET (rules in
// core/geometry/segment_arcs.h), and the per-segment finish commands of the segment menu.
#include <cmath>

#include "core/architecture/architecture_values.h"
#include "core/architecture/masonry_sketch_state.h"
#include "core/geometry/segment_arcs.h"
#include "core/geometry/segment_markers.h"
#include "core/geometry/segment_rows.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::ui {

namespace mw = architecture::masonry_keys;
namespace {

namespace segment = kalvoro::geometry::segment;
namespace arch = kalvoro::architecture;

// Runs the commands that change one segment or corner. ARC and FILLET ask for a figure, let the
// geometry functions build a new model and store it through _set_sketch_model. The finish commands
// start from the segment's assignment state, change a few keys and end in
// _apply_segment_finish_state, which stores the result. Each command checks its target and the
// user's answer before it pushes history, and pushes history before it changes anything, so a
// cancelled command leaves no undo step.
constexpr int kDefaultFilletRadiusMm = 500;

// The state with the wall finish switched off and its material, size and waste emptied.
Json without_wall_finish(Json state) {
  // The parameter is a copy, so the caller's state is untouched. Side, height and coverage keep
  // their values and are there again when the finish is switched back on.
  state[mw::ceramic_enabled.key.data()] = false;
  state[mw::wall_finish_template_mark.key.data()] = "";
  state[mw::wall_finish_material.key.data()] = "";
  state[mw::wall_finish_size_label.key.data()] = "";
  state[mw::wall_finish_waste.key.data()] = 0.0;
  return state;
}

// Anything but a string reads as empty text: a material stored as the number 12 gives "", not
// "12".
QString trimmed_text(const Json& row, const char* key) {
  const Json& value = segment::_row_value(row, key);
  return value.is_string() ? QString::fromStdString(value.get<std::string>()).trimmed() : QString();
}

}  // namespace

// ---- arc and fillet -------------------------------------------------------------------

void MasonrySketchDialog::_shift_host_segment_indices(int start_index, int delta) {
  // A zero shift would leave the indices as they are, so the model is not copied and stored again.
  if (delta == 0) return;
  _set_sketch_model(segment::_shift_host_segment_indices(_sketch_model(), start_index, delta));
}

void MasonrySketchDialog::_apply_arc_to_selected_segment() {
  const int index = _selected_segment_host();
  // A negative host means that no segment is selected; the user is told so and nothing changes.
  if (index < 0) {
    themed_warning(this, "ARC", "Pilih segmen MW yang ingin diubah menjadi arc terlebih dahulu.");
    return;
  }
  // The prompt starts from a bulge suggested for this segment and takes -100 to 100 m with two
  // decimals. The sign picks the side, plus for left and minus for right.
  const std::optional<double> bulge =
      themed_get_double(this, "ARC", "Bulge / offset (m, + kiri / - kanan):",
                        segment::_suggested_arc_bulge_m(_segments[static_cast<size_t>(index)]), -100.0, 100.0, 2);
  if (!bulge) return;
  // History comes before the new model, otherwise undo would have no state from before the arc to
  // go back to.
  _push_history();
  _set_sketch_model(segment::_apply_arc_to_segment(_sketch_model(), index, *bulge, _default_wall_height_m));
  // The same index is selected again after the model is replaced, so the user can go on working
  // with the arc.
  _selected_segment_index = index;
  _selected_segment_indices = {index};
  _selected_node_explicit = false;
  _refresh_view();
}

std::vector<std::pair<int, QString>> MasonrySketchDialog::_fillet_connections_for_selected_node() const {
  std::vector<std::pair<int, QString>> connections;
  // Without a selected node the list is empty; otherwise it pairs each connected segment's index
  // with the name of its endpoint at the node.
  if (!_selected_node_key) return connections;
  for (const segment::EndpointRef& ref : segment::_fillet_connections(_segments, _selected_node_key->toStdString()))
    connections.emplace_back(ref.segment_index, QString::fromStdString(ref.endpoint));
  return connections;
}

void MasonrySketchDialog::_apply_fillet_at_selected_node() {
  // With no node selected an empty key goes into the corner lookup.
  const std::string node = _selected_node_key.value_or(QString()).toStdString();
  const segment::FilletCorner corner = segment::_fillet_corner(_segments, node);
  // This refusal concerns the corner itself, so it is shown before the user is asked for a radius.
  if (!corner.refusal.empty()) {
    themed_warning(this, "FILLET", QString::fromStdString(corner.refusal));
    return;
  }
  const std::optional<int> radius_mm =
      themed_get_int(this, "FILLET", "Radius fillet (mm):", kDefaultFilletRadiusMm, 50, 100000, 10);
  if (!radius_mm) return;
  // The prompt works in mm and the geometry in metres: 500 becomes 0.5. The divisor must stay
  // 1000.0, since integer division would turn 500 into 0.
  const segment::FilletResult result = segment::_fillet_corner_with_radius(
      _sketch_model(), node, corner, *radius_mm / 1000.0, _current_mark().toStdString(), _default_wall_height_m);
  // The corner may be fine and the chosen radius still be refused. Returning here keeps both the
  // model and the history as they were.
  if (!result.refusal.empty()) {
    themed_warning(this, "FILLET", QString::fromStdString(result.refusal));
    return;
  }
  _push_history();
  _set_sketch_model(result.model);
  // Selection moves from the corner to the new arc, whose index in the new model comes with the
  // result.
  _selected_segment_index = result.arc_index;
  _selected_segment_indices = {result.arc_index};
  _selected_node_key.reset();
  _selected_node_explicit = false;
  _refresh_view();
}

// ---- per-segment finish commands ------------------------------------------------------

bool MasonrySketchDialog::_focus_segment_for_finish_actions(int index, bool open_editor) {
  // The return value tells the caller whether the index named a segment; on false the selection is
  // left alone.
  if (index < 0 || index >= static_cast<int>(_segments.size())) return false;
  _selected_segment_index = index;
  _selected_segment_indices = {index};
  _selected_node_key.reset();
  _selected_node_explicit = false;
  // Must follow the selection change above, because the member lengths are taken from the selected
  // segment.
  _sync_member_length_defaults_from_selection();
  _refresh_view();
  if (open_editor) _set_top_canvas_panel(QString("finish"));
  return true;
}

void MasonrySketchDialog::_apply_segment_finish_state(int index, const Json& state, bool open_editor) {
  // Checked before _push_history, so a stale index does not leave an empty undo step.
  if (index < 0 || index >= static_cast<int>(_segments.size())) return;
  _push_history();
  _selected_segment_index = index;
  _selected_segment_indices = {index};
  _selected_node_key.reset();
  _selected_node_explicit = false;
  _finish_editor_defaults = arch::finish_defaults_from_segment_state(state, _finish_editor_defaults);
  // The last argument turns off the refresh inside the store call; the view is redrawn once below,
  // after the member lengths are in step.
  _store_finish_assignments_for_segments({index}, state, false);
  _sync_member_length_defaults_from_selection();
  _refresh_view();
  if (open_editor) _set_top_canvas_panel(QString("finish"));
}

Json MasonrySketchDialog::_segment_finish_material_choice_rows() const {
  Json rows = Json::array();
  for (const Json& row : _wall_finish_material_rows) {
    if (!row.is_object()) continue;
    const QString material = trimmed_text(row, "material");
    QString display = trimmed_text(row, "display");
    // A row without a display text is listed under its material. The test below therefore skips a
    // row only when both texts are empty.
    if (display.isEmpty()) display = material;
    if (material.isEmpty() && display.isEmpty()) continue;
    // Copying the whole row keeps size_label and waste, which
    // _apply_wall_finish_material_to_segment reads once the row is chosen.
    Json choice = row;
    choice["material"] = material.toStdString();
    choice["display"] = display.toStdString();
    rows.push_back(std::move(choice));
  }
  return rows;
}

void MasonrySketchDialog::_apply_wall_finish_material_to_segment(int index, const QString& material,
                                                                 const std::optional<Json>& source_row,
                                                                 bool open_editor) {
  const QString name = material.trimmed();
  if (name.isEmpty() || index < 0 || index >= static_cast<int>(_segments.size())) return;
  Json state = _assignment_state_for_segment(index);
  state[mw::ceramic_enabled.key.data()] = true;
  // A material picked directly no longer comes from a template, so the template mark is emptied.
  state[mw::wall_finish_template_mark.key.data()] = "";
  state[mw::wall_finish_material.key.data()] = name.toStdString();
  // Size and waste are replaced only where the row supplies them. Free text comes without a row
  // and keeps the segment's earlier size and waste.
  if (source_row) {
    if (const QString size = trimmed_text(*source_row, "size_label"); !size.isEmpty())
      state[mw::wall_finish_size_label.key.data()] = size.toStdString();
    if (segment::_has_value(*source_row, "waste"))
      state[mw::wall_finish_waste.key.data()] = segment::_safe_float(segment::_row_value(*source_row, "waste"), 0.0);
  }
  _apply_segment_finish_state(index, state, open_editor);
}

void MasonrySketchDialog::_prompt_wall_finish_material_for_segment(int index) {
  if (index < 0 || index >= static_cast<int>(_segments.size())) return;
  const QString current = trimmed_text(_assignment_state_for_segment(index), mw::wall_finish_material.key.data());
  const Json choices = _segment_finish_material_choice_rows();
  const QString title = "Finish Segment MW";
  const QString label = "Material finish untuk " + _segment_code(index) + ":";
  std::optional<QString> answer;
  if (!choices.empty()) {
    QStringList displays;
    int preselected = -1;
    for (const Json& choice : choices) {
      displays << trimmed_text(choice, "display");
      // The first choice that matches the current material by either text is kept. The list size
      // less one is the position of the entry just added; with no match, -1 becomes 0 below and
      // the first entry is offered.
      if (preselected < 0 && (trimmed_text(choice, "material") == current || displays.back() == current))
        preselected = static_cast<int>(displays.size()) - 1;
    }
    answer = themed_get_item(this, title, label, displays, std::max(0, preselected), true);
  } else {
    answer = themed_get_text(this, title, label, current);
  }
  // Cancelling and confirming a blank text both leave the segment unchanged.
  if (!answer || answer->trimmed().isEmpty()) return;
  const QString typed = answer->trimmed();
  // The answer is only text, so it is matched back to its row to recover size and waste. If two
  // rows share a display text, the first one is used.
  for (const Json& choice : choices)
    if (trimmed_text(choice, "display") == typed || trimmed_text(choice, "material") == typed) {
      _apply_wall_finish_material_to_segment(index, trimmed_text(choice, "material"), choice, false);
      return;
    }
  _apply_wall_finish_material_to_segment(index, typed, std::nullopt, false);
}

void MasonrySketchDialog::_set_segment_acian_enabled(int index, bool enabled, bool open_editor) {
  if (index < 0 || index >= static_cast<int>(_segments.size())) return;
  Json state = _assignment_state_for_segment(index);
  // Only the acian flag changes; its side, height and coverage stay in the state.
  state[mw::acian_enabled.key.data()] = enabled;
  _apply_segment_finish_state(index, state, open_editor);
}

void MasonrySketchDialog::_clear_segment_wall_finish(int index, bool open_editor) {
  if (index < 0 || index >= static_cast<int>(_segments.size())) return;
  _apply_segment_finish_state(index, without_wall_finish(_assignment_state_for_segment(index)), open_editor);
}

void MasonrySketchDialog::_clear_segment_finish_assignment(int index) {
  if (index < 0 || index >= static_cast<int>(_segments.size())) return;
  Json state = without_wall_finish(_assignment_state_for_segment(index));
  // Both finishes go off in one state, so a single undo brings both back.
  state[mw::acian_enabled.key.data()] = false;
  _apply_segment_finish_state(index, state, false);
}

}  // namespace kalvoro::ui
