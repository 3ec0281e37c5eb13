#pragma once
// The pure steps of the slab workspace's edge edits: an edit or deletion through the
// boundary chain operations, with the later arcs' control points moved along so their
// bulge stays, and the rows slab-normalised.
#include "core/common/json.h"
#include "core/geometry/boundary_chain.h"

namespace kalvoro::geometry::boundary {

// Copies with the control point of every arc from start_index on moved by the delta.
Json _translate_arc_controls(const Json& rows, int start_index, double delta_x, double delta_y);

// One edge given a chord length, direction and angle (the later edges and their control
// points follow the move of its end), slab-normalised. An arc keeps its own control point.
ChainEdit _edit_slab_segment(const Json& rows, int segment_index, double length_m, std::string_view direction,
                             double angle_deg);
// One edge removed and the later edges (control points too) moved back to close the gap,
// slab-normalised.
ChainEdit _delete_slab_segment(const Json& rows, int segment_index);

}  // namespace kalvoro::geometry::boundary
