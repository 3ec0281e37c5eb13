// The workspace's payload, saving with its button feedback, and the undo history.
#include <QComboBox>
#include <QSignalBlocker>

#include "core/geometry/segment_rows.h"
#include "ui/sketches/masonry_sketch_dialog.h"
#include "ui/sketches/sketch_widget_style.h"

namespace kalvoro::ui {
namespace {

namespace segment = kalvoro::geometry::segment;

constexpr int kSavePressedLookMs = 140;
constexpr int kSaveFeedbackMs = 1000;

// The defaults map of a KP or BP input group.
Json practical_inputs_map(const QDoubleSpinBox* length, const QSpinBox* width, const QSpinBox* depth,
                          const QComboBox* concrete, const QSpinBox* main_bar_count, const QSpinBox* main_dia,
                          const QSpinBox* stirrup_dia, const QSpinBox* stirrup_spacing, const QCheckBox* wiremesh) {
  QString grade = concrete->currentData().toString().trimmed();
  if (grade.isEmpty()) grade = concrete->currentText().trimmed();
  if (grade.isEmpty()) grade = "K225";
  return Json{
      {"length_m", segment::_length_input_to_m(length->value())},
      {"width_mm", width->value()},
      {"depth_mm", depth->value()},
      {"concrete", grade.toStdString()},
      {"main_bar_count", main_bar_count->value()},
      {"main_dia_mm", main_dia->value()},
      {"stirrup_dia_mm", stirrup_dia->value()},
      {"stirrup_spacing_mm", stirrup_spacing->value()},
      {"wiremesh", wiremesh->isChecked()},
  };
}

void merge_into(Json& target, const Json& map) {
  for (auto it = map.begin(); it != map.end(); ++it) target[it.key()] = it.value();
}

}  // namespace

Json MasonrySketchDialog::_current_practical_defaults() const {
  return practical_inputs_map(kp_length, kp_width, kp_depth, kp_concrete, kp_main_bar_count, kp_main_dia,
                              kp_stirrup_dia, kp_stirrup_spacing, kp_wiremesh);
}

Json MasonrySketchDialog::_current_practical_beam_defaults() const {
  return practical_inputs_map(bp_length, bp_width, bp_depth, bp_concrete, bp_main_bar_count, bp_main_dia,
                              bp_stirrup_dia, bp_stirrup_spacing, bp_wiremesh);
}

Json MasonrySketchDialog::_current_main_column_defaults() const {
  return Json{{"width_mm", k_width->value()}, {"depth_mm", k_depth->value()}};
}

Json MasonrySketchDialog::get_sketch_payload() const {
  Json selected = Json::array();
  for (const int index : _selected_target_segment_indexes()) selected.push_back(index);
  Json payload = Json::object();
  payload["mark"] = _current_mark().toStdString();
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
  merge_into(payload, _current_spec_payload());
  merge_into(payload, _current_plaster_payload());
  merge_into(payload, _current_finish_editor_state());
  payload["practical_defaults"] = _current_practical_defaults();
  payload["practical_beam_defaults"] = _current_practical_beam_defaults();
  payload["main_column_defaults"] = _current_main_column_defaults();
  return payload;
}

// ---- saving ---------------------------------------------------------------------------

void MasonrySketchDialog::_apply_to_form() {
  emit applied(get_sketch_payload());
  _show_save_button_feedback();
}

void MasonrySketchDialog::_show_save_button_feedback() {
  if (!save_top_btn || !_save_feedback_timer) return;
  _save_feedback_timer->stop();
  save_top_btn->setText("Data tersimpan");
  save_top_btn->setDown(true);
  QTimer::singleShot(kSavePressedLookMs, save_top_btn, [button = save_top_btn] { button->setDown(false); });
  _save_feedback_timer->start(kSaveFeedbackMs);
}

void MasonrySketchDialog::_reset_save_button_feedback() {
  if (!save_top_btn) return;
  save_top_btn->setText(_save_button_default_text);
  save_top_btn->setDown(false);
}

}  // namespace kalvoro::ui
