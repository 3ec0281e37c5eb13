#pragma once
// WallFinishSketchDialog: the outline of a wall face that takes a finish, drawn as a closed
// boundary in metres, with rectangular openings ("Opening / Cutout") that carry their
// height twice, as length_m (what the canvas and summary read) and height_m. It works as
// the floor finish workspace does, with every text fixed to the wall finish, no
// no-skirting edges and the wall finish summary (with panel_count); its payload has no
// no_skirting_segments. Made by FloorFinishSketchDialog::create<WallFinishSketchDialog>.
#include "ui/sketches/floor_finish_sketch_dialog.h"

namespace kalvoro::ui {

struct WallFinishSketchOptions {
  Json segments;
  Json voids;
  long long selected_segment_index = -1;
  long long selected_void_index = -1;
  QWidget* parent = nullptr;
};

class WallFinishSketchDialog : public FloorFinishSketchDialog {
  Q_OBJECT

 public:
  explicit WallFinishSketchDialog(const WallFinishSketchOptions& options = {});

  Json get_sketch_payload() const override;
  Json _summary() const override;
};

}  // namespace kalvoro::ui
