// The workspace's payload, saving with its button feedback, and the undo history.
#include <QComboBox>
#include <QSignalBlocker>

#include <optional>

#include "core/architecture/architecture_values.h"
#include "core/architecture/masonry_sketch_state.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"
#include "ui/sketches/masonry_sketch_dialog.h"
#include "ui/sketches/sketch_widget_style.h"

namespace kalvoro::ui {

namespace mw = architecture::masonry_keys;
namespace mk = geometry::rows::marker_keys;
namespace {

namespace segment = kalvoro::geometry::segment;
namespace arch = kalvoro::architecture;

// Gathers the dialog's lists, selection and input boxes into Json, in one form for saving and
// another for undo, and writes the undo form back. Saving emits the payload, records the saved
// state and then plays the button feedback. An edit calls _push_history before it changes
// anything, so the top of _history holds the state to return to. _undo_last_action pops that entry
// and refills rows first, then the selection that depends on their count, then the boxes, and
// redraws last. The small helpers decide what a missing, empty or zero stored value becomes.
constexpr int kSavePressedLookMs = 140;
constexpr int kSaveFeedbackMs = 1000;

// The defaults map of a KP or BP input group.
Json practical_inputs_map(const QDoubleSpinBox* length, const QSpinBox* width, const QSpinBox* depth,
                          const QComboBox* concrete, const QSpinBox* main_bar_count, const QSpinBox* main_dia,
                          const QSpinBox* stirrup_dia, const QSpinBox* stirrup_spacing, const QCheckBox* wiremesh) {
  // The grade is looked up in three steps: the data of the chosen entry, then its visible text for
  // entries that carry no data, then K225, so the map always holds a grade that isn't blank.
  QString grade = concrete->currentData().toString().trimmed();
  if (grade.isEmpty()) grade = concrete->currentText().trimmed();
  if (grade.isEmpty()) grade = "K225";
  // Length is converted to metres here, while the section sizes, bar diameters and stirrup spacing
  // stay in whole millimetres as the boxes give them. _restore_member_inputs reads the same keys
  // back and must keep the same units.
  return Json{
      {mk::length_m.key, segment::_length_input_to_m(length->value())},
      {mk::width_mm.key, width->value()},
      {mk::depth_mm.key, depth->value()},
      {mk::concrete.key, grade.toStdString()},
      {mk::main_bar_count.key, main_bar_count->value()},
      {mk::main_dia_mm.key, main_dia->value()},
      {mk::stirrup_dia_mm.key, stirrup_dia->value()},
      {mk::stirrup_spacing_mm.key, stirrup_spacing->value()},
      {mk::wiremesh.key, wiremesh->isChecked()},
  };
}

// A key already in the target is overwritten and the target's other keys stay. When several maps
// are merged in turn, the last one wins for a shared key.
void merge_into(Json& target, const Json& map) {
  for (auto it = map.begin(); it != map.end(); ++it) target[it.key()] = it.value();
}

}  // namespace

// Reads the boxes as they stand now, not any marker row, so the result describes the next KP to be
// added and leaves the existing ones alone.
Json MasonrySketchDialog::_current_practical_defaults() const {
  return practical_inputs_map(kp_length, kp_width, kp_depth, kp_concrete, kp_main_bar_count, kp_main_dia,
                              kp_stirrup_dia, kp_stirrup_spacing, kp_wiremesh);
}

Json MasonrySketchDialog::_current_practical_beam_defaults() const {
  return practical_inputs_map(bp_length, bp_width, bp_depth, bp_concrete, bp_main_bar_count, bp_main_dia,
                              bp_stirrup_dia, bp_stirrup_spacing, bp_wiremesh);
}

// A main column has only a section here. Its width and depth come back through whole_or in
// _undo_last_action, with 300 and 600 standing in for a missing value.
Json MasonrySketchDialog::_current_main_column_defaults() const {
  return Json{{mk::width_mm.key, k_width->value()}, {mk::depth_mm.key, k_depth->value()}};
}

// Builds the map that _apply_to_form emits. The rows go in through _copy_rows, and the selection
// is written twice: as one active index and as the list of target segments.
Json MasonrySketchDialog::get_sketch_payload() const {
  Json selected = Json::array();
  for (const int index : _selected_target_segment_indexes()) selected.push_back(index);
  Json payload = Json::object();
  payload["mark"] = _current_mark().toStdString();
  // Without a floor box the text kept in _floor_text is used. Only the text from the box is
  // trimmed.
  payload["floor"] = floor_edit ? floor_edit->text().trimmed().toStdString() : _floor_text.toStdString();
  payload["segment_prefix"] = _segment_prefix.toStdString();
  payload["segments"] = segment::_copy_rows(_segments);
  payload["openings"] = segment::_copy_rows(_openings);
  payload["practical_columns"] = segment::_copy_rows(_practical_columns);
  payload["practical_beams"] = segment::_copy_rows(_practical_beams);
  payload["main_columns"] = segment::_copy_rows(_main_columns);
  payload["finish_assignments"] = segment::_copy_rows(_finish_assignments);
  payload["selected_segment_index"] = _selected_segment_index;
  payload["selected_segment_indices"] = std::move(selected);
  // These three maps are spread flat into the payload, so their keys share one level with the rows
  // and with each other. The order matters if a key repeats: finish beats plaster, and plaster
  // beats spec.
  merge_into(payload, _current_spec_payload());
  merge_into(payload, _current_plaster_payload());
  merge_into(payload, _current_finish_editor_state());
  // The three defaults maps reuse the same key names, such as the width, so each needs its own
  // nested object. Spread flat, the main column sizes would overwrite those of the practical
  // members.
  payload["practical_defaults"] = _current_practical_defaults();
  payload["practical_beam_defaults"] = _current_practical_beam_defaults();
  payload["main_column_defaults"] = _current_main_column_defaults();
  return payload;
}

// ---- saving ---------------------------------------------------------------------------

void MasonrySketchDialog::_apply_to_form() {
  // Slots connected directly run inside this emit, before the saved state is taken on the next
  // line. Whatever they change in the dialog therefore counts as saved.
  emit applied(get_sketch_payload());
  _last_saved_state = _saved_state();
  _show_save_button_feedback();
}

void MasonrySketchDialog::_show_save_button_feedback() {
  // Both the button and the timer must exist, as the text set below is meant to stay only until
  // the timer has run.
  if (!save_top_btn || !_save_feedback_timer) return;
  // Stopping and restarting the timer gives a second save within the 1000 ms its own full period,
  // instead of ending with the first one's.
  _save_feedback_timer->stop();
  save_top_btn->setText("Data tersimpan");
  save_top_btn->setDown(true);
  // The button is passed as the context object, so Qt drops the call if the button is destroyed
  // within the 140 ms, and the captured pointer is never used after that. The button comes up
  // again well before the text's 1000 ms are over.
  QTimer::singleShot(kSavePressedLookMs, save_top_btn, [button = save_top_btn] { button->setDown(false); });
  _save_feedback_timer->start(kSaveFeedbackMs);
}

// Restores both the text and the raised look, so the button ends in its normal state whether or
// not the short press has already finished. Calling it twice does no harm.
void MasonrySketchDialog::_reset_save_button_feedback() {
  if (!save_top_btn) return;
  save_top_btn->setText(_save_button_default_text);
  save_top_btn->setDown(false);
}

}  // namespace kalvoro::ui

// ---- undo history ---------------------------------------------------------------------

namespace kalvoro::ui {
namespace {

// A stored whole number; missing, unreadable or zero gives the fallback.
int whole_or(const Json& map, std::string_view key, int fallback) {
  // An unreadable value is read as 0 and so falls into the same test as a stored 0. For a width
  // with fallback 100, a stored 0 gives 100 and a stored 120 gives 120.
  const long long value = segment::_safe_index(segment::_row_value(map, key), 0);
  return value == 0 ? fallback : static_cast<int>(value);
}

// Only strings count: a number under the key gives the fallback, as does a string of nothing but
// spaces. The result is trimmed in the other cases.
QString text_or(const Json& map, std::string_view key, const QString& fallback) {
  const Json& value = segment::_row_value(map, key);
  const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>()).trimmed() : QString();
  return text.isEmpty() ? fallback : text;
}

// A stored readable number goes into the box, 0 included; a missing one leaves the box.
void put_stored(QDoubleSpinBox* box, const Json& map, const char* key) {
  if (const std::optional<double> value = segment::_safe_float(segment::_row_value(map, key), std::nullopt))
    box->setValue(*value);
}

// An empty object is treated like a missing one, so an entry without usable data leaves the
// current map in place instead of wiping it.
Json map_or(const Json& snapshot, const char* key, const Json& current) {
  const Json& value = segment::_row_value(snapshot, key);
  return value.is_object() && !value.empty() ? value : current;
}

}  // namespace

// Holds what undo needs, which differs from the payload: the selected node is included, while
// mark, floor and segment prefix are left out and so are untouched by an undo. The spec, plaster
// and finish maps are nested under their own keys so that each can be restored separately.
Json MasonrySketchDialog::_snapshot() const {
  Json selected = Json::array();
  for (const int index : _selected_target_segment_indexes()) selected.push_back(index);
  return Json{
      {"segments", segment::_copy_rows(_segments)},
      {"openings", segment::_copy_rows(_openings)},
      {"practical_columns", segment::_copy_rows(_practical_columns)},
      {"practical_beams", segment::_copy_rows(_practical_beams)},
      {"main_columns", segment::_copy_rows(_main_columns)},
      {"finish_assignments", segment::_copy_rows(_finish_assignments)},
      {"selected_segment_index", _selected_segment_index},
      {"selected_segment_indices", std::move(selected)},
      {"selected_node_key", _selected_node_key ? Json(_selected_node_key->toStdString()) : Json()},
      {"selected_node_explicit", _selected_node_explicit},
      {"spec_data", _current_spec_payload()},
      {"plaster_defaults", _current_plaster_payload()},
      {"finish_editor_defaults",
       arch::finish_defaults_from_segment_state(_current_finish_editor_state(), _finish_editor_defaults)},
      {"practical_defaults", _current_practical_defaults()},
      {"practical_beam_defaults", _current_practical_beam_defaults()},
      {"main_column_defaults", _current_main_column_defaults()},
  };
}

// Must be called before the edit, since the snapshot is taken at once. It also clears the merge
// source, so a source remembered from an earlier edit doesn't carry over past this entry.
void MasonrySketchDialog::_push_history() {
  _history_merge_source = nullptr;
  _append_history(_snapshot());
}

// The newest entry sits at the back and the oldest are cut from the front. One entry over
// kHistoryLimit drops exactly one, so the undo steps nearest to the present are the ones kept.
void MasonrySketchDialog::_append_history(Json snapshot) {
  _history.push_back(std::move(snapshot));
  if (_history.size() > kHistoryLimit)
    _history.erase(_history.begin(), _history.begin() + static_cast<long>(_history.size() - kHistoryLimit));
}

// Shared by KP and BP, which differ only in their boxes and in the length used when none is
// stored.
void MasonrySketchDialog::_restore_member_inputs(const Json& stored, double fallback_length_m, QDoubleSpinBox* length,
                                                 QSpinBox* width, QSpinBox* depth, QComboBox* concrete,
                                                 QSpinBox* main_bar_count, QSpinBox* main_dia, QSpinBox* stirrup_dia,
                                                 QSpinBox* stirrup_spacing, QCheckBox* wiremesh) {
  const Json& length_m = segment::_row_value(stored, mk::length_m.key);
  // Only a missing length takes the fallback. A stored 0 is passed on as it is, unlike the whole
  // numbers below, where 0 means missing.
  length->setValue(static_cast<double>(segment::_mm_value_from_m(length_m.is_null() ? Json(fallback_length_m) : length_m, 100)));
  width->setValue(whole_or(stored, mk::width_mm.key, 100));
  depth->setValue(whole_or(stored, mk::depth_mm.key, 150));
  main_bar_count->setValue(whole_or(stored, mk::main_bar_count.key, 4));
  main_dia->setValue(whole_or(stored, mk::main_dia_mm.key, 8));
  stirrup_dia->setValue(whole_or(stored, mk::stirrup_dia_mm.key, 6));
  stirrup_spacing->setValue(whole_or(stored, mk::stirrup_spacing_mm.key, 200));
  // A grade the list lacks comes back as its own entry, as on opening.
  _select_or_keep(concrete, text_or(stored, mk::concrete.key, "K225"));
  // Missing means unchecked here. The null test comes first so that _truth_value is asked only
  // about a stored value.
  const Json& mesh = segment::_row_value(stored, mk::wiremesh.key);
  wiremesh->setChecked(!mesh.is_null() && architecture::_truth_value(mesh));
}

// Goes back one step. The entry is taken off the history before anything is restored and the
// current state isn't stored anywhere, so an undo can't itself be undone.
void MasonrySketchDialog::_undo_last_action() {
  if (_history.empty()) return;
  const Json snapshot = std::move(_history.back());
  _history.pop_back();
  _history_merge_source = nullptr;

  // Segments come first because the selection below is checked against their number. They pass
  // through normalisation again, with the default wall height given along.
  _segments = segment::_normalize_segments(segment::_copy_rows(segment::_row_value(snapshot, "segments")),
                                           _default_wall_height_m);
  _openings = segment::_copy_rows(segment::_row_value(snapshot, "openings"));
  _practical_columns = segment::_copy_rows(segment::_row_value(snapshot, "practical_columns"));
  _practical_beams = segment::_copy_rows(segment::_row_value(snapshot, "practical_beams"));
  _main_columns = segment::_copy_rows(segment::_row_value(snapshot, "main_columns"));
  _finish_assignments =
      segment::_normalize_finish_assignments(segment::_copy_rows(segment::_row_value(snapshot, "finish_assignments")));

  const int count = static_cast<int>(_segments.size());
  _selected_segment_index = static_cast<int>(segment::_safe_index(segment::_row_value(snapshot, "selected_segment_index"), -1));
  // The set is emptied and rebuilt from indexes that exist in the restored segments. With three
  // segments, a stored list of 0, 2 and 5 becomes 0 and 2, and an unreadable entry reads as -1 and
  // is dropped.
  _selected_segment_indices.clear();
  const Json& indices = segment::_row_value(snapshot, "selected_segment_indices");
  if (indices.is_array())
    for (const Json& value : indices)
      if (const long long index = segment::_safe_index(value, -1); index >= 0 && index < count)
        _selected_segment_indices.insert(static_cast<int>(index));
  // The active segment is added to the set when it is in range, so the two forms of the selection
  // agree even if the stored list lacks it.
  if (_selected_segment_index >= 0 && _selected_segment_index < count)
    _selected_segment_indices.insert(_selected_segment_index);
  const QString node = text_or(snapshot, "selected_node_key", QString());
  _selected_node_key = node.isEmpty() ? std::nullopt : std::optional<QString>(node);
  const Json& explicit_node = segment::_row_value(snapshot, "selected_node_explicit");
  _selected_node_explicit = !explicit_node.is_null() && architecture::_truth_value(explicit_node);

  // A KP without a stored length gets the default wall height, since it stands upright in the
  // wall. The BP below gets 1.0 m.
  _restore_member_inputs(segment::_row_value(snapshot, "practical_defaults"), _default_wall_height_m, kp_length,
                         kp_width, kp_depth, kp_concrete, kp_main_bar_count, kp_main_dia, kp_stirrup_dia,
                         kp_stirrup_spacing, kp_wiremesh);
  _restore_member_inputs(segment::_row_value(snapshot, "practical_beam_defaults"), 1.0, bp_length, bp_width, bp_depth,
                         bp_concrete, bp_main_bar_count, bp_main_dia, bp_stirrup_dia, bp_stirrup_spacing, bp_wiremesh);
  const Json& columns = segment::_row_value(snapshot, "main_column_defaults");
  k_width->setValue(whole_or(columns, mk::width_mm.key, 300));
  k_depth->setValue(whole_or(columns, mk::depth_mm.key, 600));

  // The three maps are replaced before any widget is set, because the lines below read the members
  // and not the snapshot. If the snapshot has no usable map, the boxes are filled from the current
  // one.
  _spec_data = map_or(snapshot, "spec_data", _spec_data);
  _plaster_defaults = map_or(snapshot, "plaster_defaults", _plaster_defaults);
  _finish_editor_defaults = map_or(snapshot, "finish_editor_defaults", _finish_editor_defaults);

  // Setting a list may apply its own defaults; the stored values are set over them after.
  _select_or_keep(wall_type_combo, text_or(_spec_data, mw::type_name.key.data(), QString()));
  wall_core_material->setText(text_or(_spec_data, mw::core_material.key.data(), QString()));
  wall_thickness->setValue(static_cast<double>(segment::_mm_value_from_m(segment::_row_value(_spec_data, mw::thickness.key.data()), 50)));
  // Anything but the word manual, in whatever case, leaves the box unchecked. A missing mode reads
  // as system_default and does the same.
  wall_coverage_manual->setChecked(text_or(_spec_data, mw::coverage_mode.key.data(), "system_default").toLower() == "manual");
  _select_material_product(wall_adhesive_product, text_or(_spec_data, mw::adhesive_product.key.data(), QString()),
                           text_or(_spec_data, mw::adhesive_brand.key.data(), QString()));
  put_stored(wall_waste, _spec_data, mw::waste.key.data());
  put_stored(wall_coverage, _spec_data, mw::coverage_per_bag.key.data());

  const Json& plaster_on = segment::_row_value(_plaster_defaults, mw::plaster_enabled.key.data());
  // A missing flag means plaster is on, the opposite of the missing mesh flag in
  // _restore_member_inputs.
  plaster_enabled->setChecked(plaster_on.is_null() || architecture::_truth_value(plaster_on));
  _set_combo_to_data(plaster_side, text_or(_plaster_defaults, mw::plaster_apply_side.key.data(), "both"));
  _select_or_keep(plaster_mode, text_or(_plaster_defaults, mw::plaster_mode.key.data(), "conventional_plaster"));
  _select_or_keep(plaster_mix_ratio, text_or(_plaster_defaults, mw::plaster_mix_ratio.key.data(), "1:4"));
  _select_or_keep(plaster_instant_product, text_or(_plaster_defaults, mw::plaster_instant_product.key.data(), "custom"));
  put_stored(plaster_thickness, _plaster_defaults, mw::plaster_thickness_mm.key.data());
  put_stored(plaster_coverage, _plaster_defaults, mw::plaster_coverage_per_bag.key.data());

  _refresh_wall_coverage_mode_ui();
  // Coverage is written a second time so that the stored figure stands whatever the mode refresh
  // just above put in the box.
  put_stored(wall_coverage, _spec_data, mw::coverage_per_bag.key.data());
  _refresh_plaster_controls();
  // Needs the restored selection, finish rows and editor defaults, so it can't move up. The view
  // is redrawn once at the end, when rows, selection and boxes agree again.
  _load_finish_editor_from_selection();
  _sync_practical_wiremesh_ui();
  _sync_practical_beam_wiremesh_ui();
  _refresh_view();
}

}  // namespace kalvoro::ui
