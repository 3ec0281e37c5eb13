#include "ui/sketches/wall_finish_sketch_dialog.h"

#include "core/architecture/boundary_summaries.h"
#include "core/geometry/boundary_chain.h"

namespace kalvoro::ui {
namespace {

FloorFinishSketchOptions wall_finish_options(const WallFinishSketchOptions& options) {
  FloorFinishSketchOptions base;
  base.segments = options.segments;
  base.voids = options.voids;
  base.no_skirting_segments = Json::array();
  base.selected_segment_index = options.selected_segment_index;
  base.selected_void_index = options.selected_void_index;
  base.workspace_title = "Wall Finish";
  base.window_title = "Wall Finish Sketch Workspace";
  base.message_title = "Wall Finish Sketch";
  base.allow_no_skirting = false;
  base.empty_boundary_text = "Tambah boundary pertama.";
  base.parent = options.parent;
  return base;
}

}  // namespace

WallFinishSketchDialog::WallFinishSketchDialog(const WallFinishSketchOptions& options)
    : FloorFinishSketchDialog(wall_finish_options(options)) {
  _texts.metre_inputs = true;
  _texts.boundary_group = "Panel Boundary";
  _texts.void_group = "Opening / Cutout";
  _texts.void_second_caption = "Height:";
  _texts.void_second_prompt = "Height (m):";
  _texts.void_edit_entry = "Edit Cutout";
  _texts.void_needs_closed = "Boundary harus tertutup sebelum menambah opening / cutout.";
}

Json WallFinishSketchDialog::_summary() const {
  const architecture::BoundarySketchRows rows{&_segments, &_voids, nullptr};
  return architecture::boundary_sketch_summary_json(architecture::wall_finish_sketch_summary(Json(), rows));
}

Json WallFinishSketchDialog::get_sketch_payload() const {
  Json payload = Json::object();
  payload["segments"] = geometry::boundary::_copy_rows(_segments);
  payload["voids"] = geometry::boundary::_copy_rows(_voids);
  payload["selected_segment_index"] = _selected_segment_index;
  payload["selected_void_index"] = _selected_void_index;
  payload["selected_node_key"] = _selected_node_key ? Json(_selected_node_key->toStdString()) : Json();
  payload["summary"] = _summary();
  return payload;
}

}  // namespace kalvoro::ui
