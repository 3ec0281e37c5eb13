/*
 * Adapts the floor finish workspace to ceilings by overriding a few of its hooks. The constructor
 * packs the ceiling options into the base's options, and the two problem hooks return a message to
 * refuse a boundary or void set, or nullopt to accept it.
 */
#include "ui/sketches/ceiling_sketch_dialog.h"

#include "core/geometry/boundary_chain.h"
#include "core/geometry/boundary_slab.h"

namespace kalvoro::ui {
CeilingSketchDialog::CeilingSketchDialog(const CeilingSketchOptions& options)
    : FloorFinishSketchDialog(fixed_boundary_workspace_options(options.segments, options.voids,
                                                               options.selected_segment_index,
                                                               options.selected_void_index, "Ceiling",
                                                               "Tambah boundary ceiling pertama.", options.parent)) {}

// The base runs first, so the label it may set up exists before it is hidden. A null label is
// skipped.
void CeilingSketchDialog::initialise() {
  FloorFinishSketchDialog::initialise();
  if (no_skirting_label) no_skirting_label->hide();
}

QString CeilingSketchDialog::_output_status_text(const Json& summary) const {
  return QString("Perimeter: %1")
      .arg(QString::fromStdString(geometry::boundary::_format_mm_text(summary.value("perimeter_m", Json()))));
}

std::optional<QString> CeilingSketchDialog::_closed_boundary_problem(const Json& rows) const {
  // A bow-tie outline has no area to board while its frames still count.
  if (geometry::boundary::_chain_self_intersects(rows))
    return QString("Boundary ceiling saling berpotongan dan tidak valid. Perbaiki edge sebelum menutup boundary.");
  return std::nullopt;
}

// The voids come from the argument but the outline from _segments, so _segments must already hold
// the boundary they are to be tested against.
std::optional<QString> CeilingSketchDialog::_voids_problem(const Json& voids) const {
  if (!geometry::boundary::_placed_voids_inside_chain(_segments, voids))
    return QString("Void harus berada di dalam boundary ceiling.");
  return std::nullopt;
}

}  // namespace kalvoro::ui
