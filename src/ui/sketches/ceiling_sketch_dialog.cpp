#include "ui/sketches/ceiling_sketch_dialog.h"

#include "core/geometry/boundary_chain.h"

namespace kalvoro::ui {
CeilingSketchDialog::CeilingSketchDialog(const CeilingSketchOptions& options)
    : FloorFinishSketchDialog(fixed_boundary_workspace_options(options.segments, options.voids,
                                                               options.selected_segment_index,
                                                               options.selected_void_index, "Ceiling",
                                                               "Tambah boundary ceiling pertama.", options.parent)) {}

void CeilingSketchDialog::initialise() {
  FloorFinishSketchDialog::initialise();
  if (no_skirting_label) no_skirting_label->hide();
}

QString CeilingSketchDialog::_output_status_text(const Json& summary) const {
  return QString("Perimeter: %1")
      .arg(QString::fromStdString(geometry::boundary::_format_mm_text(summary.value("perimeter_m", Json()))));
}

}  // namespace kalvoro::ui
