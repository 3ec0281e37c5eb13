// The segment properties of the workspace, worked out by core/architecture/
// masonry_segment_properties.h from the model and the current member inputs.
#include "core/architecture/masonry_segment_properties.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace arch = kalvoro::architecture;

// Supplies the property tables and audit texts for wall segments as Qt strings. Apart from the
// height text, the methods gather a fresh input from the sketch model, the stored defaults and the
// member widgets, hand it to a core function with the segment index, and convert what comes back.
// They are const and cache nothing, so a call shows the widget values of that moment.
std::vector<std::pair<QString, QString>> to_rows(const arch::PropertyPairs& pairs) {
  std::vector<std::pair<QString, QString>> rows;
  rows.reserve(pairs.size());
  for (const auto& [label, value] : pairs) rows.emplace_back(QString::fromStdString(label), QString::fromStdString(value));
  return rows;
}

}  // namespace

// Nothing is converted here: the member sizes go in as the spin boxes show them, in mm, while the
// wall height and thickness are members already held in metres.
arch::SegmentPropertiesInput MasonrySketchDialog::_segment_properties_input() const {
  arch::SegmentPropertiesInput input;
  input.model = _sketch_model();
  input.plaster_defaults = _plaster_defaults;
  input.default_wall_height_m = _default_wall_height_m;
  input.wall_thickness_m = _wall_thickness_m;
  input.kp_width_mm = kp_width->value();
  input.kp_depth_mm = kp_depth->value();
  input.kp_wiremesh = kp_wiremesh->isChecked();
  input.bp_width_mm = bp_width->value();
  input.bp_depth_mm = bp_depth->value();
  input.bp_wiremesh = bp_wiremesh->isChecked();
  input.k_width_mm = k_width->value();
  input.k_depth_mm = k_depth->value();
  return input;
}

MasonrySketchDialog::PropertyRows MasonrySketchDialog::_segment_properties_rows(int segment_index) const {
  // An index outside the list gives an empty table, before the segment code is looked up. With
  // three segments, 0 to 2 pass while -1 and 3 return here.
  if (segment_index < 0 || segment_index >= static_cast<int>(_segments.size())) return {};
  return to_rows(arch::masonry_segment_properties_rows(_segment_properties_input(), segment_index,
                                                       _segment_code(segment_index).toStdString()));
}

MasonrySketchDialog::PropertyRows MasonrySketchDialog::_segment_finish_properties_rows(int segment_index) const {
  return to_rows(arch::masonry_segment_finish_properties_rows(_segment_properties_input(), segment_index));
}

// Areas and height come from the caller, so the rows follow those figures and not ones measured
// here.
MasonrySketchDialog::PropertyRows MasonrySketchDialog::_segment_finish_metric_rows(int segment_index,
                                                                                  double gross_area_m2,
                                                                                  double opening_area_m2,
                                                                                  double height_m) const {
  return to_rows(arch::masonry_segment_finish_metric_rows(_segment_properties_input(), segment_index, gross_area_m2,
                                                          opening_area_m2, height_m));
}

// Depends on the mode and custom height alone, so it needs neither a segment nor the gathered
// input.
QString MasonrySketchDialog::_finish_height_text(const QString& mode, double custom_height_m) const {
  return QString::fromStdString(arch::masonry_finish_height_text(mode.toStdString(), custom_height_m));
}

QString MasonrySketchDialog::_kp_audit_text_for_segment(int segment_index, double segment_height_m) const {
  return QString::fromStdString(arch::masonry_kp_audit_text(_segment_properties_input(), segment_index, segment_height_m));
}

// Takes the segment's length, where the kp and main column audits take its height.
QString MasonrySketchDialog::_bp_audit_text_for_segment(int segment_index, double segment_length_m) const {
  return QString::fromStdString(arch::masonry_bp_audit_text(_segment_properties_input(), segment_index, segment_length_m));
}

QString MasonrySketchDialog::_main_column_audit_text_for_segment(int segment_index, double segment_height_m) const {
  return QString::fromStdString(
      arch::masonry_main_column_audit_text(_segment_properties_input(), segment_index, segment_height_m));
}

}  // namespace kalvoro::ui
