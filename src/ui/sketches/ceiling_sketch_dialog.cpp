#include "ui/sketches/ceiling_sketch_dialog.h"

#include "core/geometry/boundary_chain.h"

namespace kalvoro::ui {
namespace {

FloorFinishSketchOptions ceiling_options(const CeilingSketchOptions& options) {
  FloorFinishSketchOptions base;
  base.segments = options.segments;
  base.voids = options.voids;
  base.no_skirting_segments = Json::array();
  base.selected_segment_index = options.selected_segment_index;
  base.selected_void_index = options.selected_void_index;
  base.workspace_title = "Ceiling";
  base.window_title = "Ceiling Sketch Workspace";
  base.message_title = "Ceiling Sketch";
  base.allow_no_skirting = false;
  base.empty_boundary_text = "Tambah boundary ceiling pertama.";
  base.parent = options.parent;
  return base;
}

}  // namespace

CeilingSketchDialog::CeilingSketchDialog(const CeilingSketchOptions& options)
    : FloorFinishSketchDialog(ceiling_options(options)) {}

void CeilingSketchDialog::initialise() {
  FloorFinishSketchDialog::initialise();
  if (no_skirting_label) no_skirting_label->hide();
}

QString CeilingSketchDialog::_output_status_text(const Json& summary) const {
  return QString("Perimeter: %1")
      .arg(QString::fromStdString(geometry::boundary::_format_mm_text(summary.value("perimeter_m", Json()))));
}

}  // namespace kalvoro::ui
