// The resting bodies of the workspace's tool and edit hooks: the plain rule where one is
// short (the Ortho switch), nothing where the command lives elsewhere. A hook that gets its
// real body in its own file leaves this one.
#include <QSignalBlocker>

#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/beam_sketch_dialog.h"

namespace kalvoro::ui {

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
