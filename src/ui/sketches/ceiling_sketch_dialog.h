#pragma once
// CeilingSketchDialog: the boundary workspace titled for ceilings. It has no no-skirting
// edges (no toggle, no menu entry, no line, an empty no_skirting_segments) and its output
// line shows the perimeter alone. Made by FloorFinishSketchDialog::create<CeilingSketchDialog>.
#include "ui/sketches/floor_finish_sketch_dialog.h"

namespace kalvoro::ui {

struct CeilingSketchOptions {
  Json segments;
  Json voids;
  long long selected_segment_index = -1;
  long long selected_void_index = -1;
  QWidget* parent = nullptr;
};

class CeilingSketchDialog : public FloorFinishSketchDialog {
  Q_OBJECT

 public:
  explicit CeilingSketchDialog(const CeilingSketchOptions& options = {});

 protected:
  void initialise() override;
  QString _output_status_text(const Json& summary) const override;
  std::optional<QString> _closed_boundary_problem(const Json& rows) const override;
  std::optional<QString> _voids_problem(const Json& voids) const override;
};

}  // namespace kalvoro::ui
