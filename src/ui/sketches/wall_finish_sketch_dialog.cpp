/*
 * Sets up the wall finish variant of the shared boundary workspace: the constructor passes rows
 * and selection to the base and then swaps in its own captions, while the payload bundles copies
 * of the rows, the current selection and a summary worked out afresh from those same rows.
 */
#include "ui/sketches/wall_finish_sketch_dialog.h"

#include "core/architecture/boundary_summaries.h"
#include "core/geometry/boundary_chain.h"

namespace kalvoro::ui {
WallFinishSketchDialog::WallFinishSketchDialog(const WallFinishSketchOptions& options)
    : FloorFinishSketchDialog(fixed_boundary_workspace_options(options.segments, options.voids,
                                                               options.selected_segment_index,
                                                               options.selected_void_index, "Wall Finish",
                                                               "Tambah boundary pertama.", options.parent)) {
  _texts.metre_inputs = true;
  _texts.boundary_group = "Panel Boundary";
  _texts.void_group = "Opening / Cutout";
  _texts.void_second_caption = "Height:";
  _texts.void_second_prompt = "Height (m):";
  _texts.void_edit_entry = "Edit Cutout";
  _texts.void_needs_closed = "Boundary harus tertutup sebelum menambah opening / cutout.";
}

// The rows struct borrows _segments and _voids by address, so it must not outlive this call. Its
// third pointer is null because this sketch keeps no such edges.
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
  // With no node selected the key is still present, as JSON null.
  payload["selected_node_key"] = _selected_node_key ? Json(_selected_node_key->toStdString()) : Json();
  payload["summary"] = _summary();
  return payload;
}

}  // namespace kalvoro::ui
