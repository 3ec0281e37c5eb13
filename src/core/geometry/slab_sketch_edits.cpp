#include "core/geometry/slab_sketch_edits.h"

#include <cmath>

#include "core/geometry/boundary_slab.h"

namespace kalvoro::geometry::boundary {

Json _translate_arc_controls(const Json& rows, int start_index, double delta_x, double delta_y) {
  Json result = _copy_rows(rows);
  if (std::fabs(delta_x) <= kZeroTolerance && std::fabs(delta_y) <= kZeroTolerance) return result;
  for (int i = std::max(0, start_index); i < static_cast<int>(result.size()); ++i) {
    Json& row = result[static_cast<size_t>(i)];
    if (!row.is_object() || _slab_shape(row) != "arc") continue;
    if (!row.contains("control_x") && !row.contains("control_y")) continue;
    row["control_x"] = _row_float(row, "control_x") + delta_x;
    row["control_y"] = _row_float(row, "control_y") + delta_y;
  }
  return result;
}

ChainEdit _edit_slab_segment(const Json& rows, int segment_index, double length_m, std::string_view direction,
                             double angle_deg) {
  const Json normalised = _normalize_slab_segments(rows);
  ChainEdit edit = _edit_segment_rows(normalised, segment_index, length_m, direction, angle_deg);
  if (segment_index < 0 || segment_index >= static_cast<int>(normalised.size())) {
    edit.rows = _normalize_slab_segments(edit.rows);
    return edit;
  }
  edit.rows = _normalize_slab_segments(_translate_arc_controls(edit.rows, segment_index + 1, edit.delta_x, edit.delta_y));
  return edit;
}

ChainEdit _delete_slab_segment(const Json& rows, int segment_index) {
  const Json normalised = _normalize_slab_segments(rows);
  ChainEdit edit = _delete_segment_rows(normalised, segment_index);
  if (segment_index < 0 || segment_index >= static_cast<int>(normalised.size())) {
    edit.rows = _normalize_slab_segments(edit.rows);
    return edit;
  }
  // The edges after the deleted one now start at its index.
  edit.rows = _normalize_slab_segments(_translate_arc_controls(edit.rows, segment_index, edit.delta_x, edit.delta_y));
  return edit;
}

}  // namespace kalvoro::geometry::boundary
