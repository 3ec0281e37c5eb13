#pragma once
// The pure steps of the slab workspace's tools: edge edits and deletions (the later arcs'
// control points move along, so their bulge stays), the arming and running of Trim and
// Extend with the test of the edited boundary, Arc, the full-circle boundary and the
// closing of a void polygon. The workspace only asks, records one undo step and refreshes.
#include <optional>
#include <string>
#include <string_view>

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

inline constexpr double kSlabTargetMargin = 0.001;   // 0.001 < u < 0.999 on the target edge
inline constexpr double kSlabTrimMargin = 0.001;     // 0.001 < t < 0.999 on the source edge
inline constexpr double kSlabExtendMargin = 0.001;   // t < -0.001 from the start, t > 1.001 from the end
inline constexpr double kSlabSmallestVoidArea = 1e-6;  // m2, a closed void polygon must enclose more
inline constexpr double kSlabSmallestCircleRadius = 0.2;  // m

// A box the workspace shows instead of acting: a warning, or else an information.
struct SlabToolRefusal {
  bool warning = true;
  std::string text;
  bool operator==(const SlabToolRefusal&) const = default;
};

// Whether Trim or Extend can be armed on the source edge: a refusal to show, or nothing to
// do at all (an index that names no edge), or armable.
struct SlabArmCheck {
  bool armable = false;
  std::optional<SlabToolRefusal> refusal;
};
SlabArmCheck _slab_arm_check(const Json& rows, int source_index, bool drafting);

// The end of an edge that the selected node names: "start" when it is the start's key,
// "end" when the end's, nothing otherwise.
std::optional<std::string> _selected_segment_endpoint(const Json& rows, int index,
                                                      const std::optional<std::string>& node_key);

// Trim ("trim") or Extend ("extend") of the source edge's end ("start" or "end") up to the
// target edge. Applied: the edited boundary and the point the end went to. Otherwise a
// refusal to show, or none when an index names no edge.
struct SlabTrimExtend {
  bool applied = false;
  std::optional<SlabToolRefusal> refusal;
  Json rows = Json::array();
  double x = 0.0;
  double y = 0.0;
};
SlabTrimExtend _slab_trim_extend(const Json& rows, const Json& voids, std::string_view mode, int source_index,
                                 std::string_view endpoint, int target_index);

// The edge turned into an arc with its default control point, slab-normalised.
Json _slab_arc_edge(const Json& rows, int index);

// Four counter-clockwise quarter arcs of radius r about the origin, from (r, 0). A
// quadratic arc cannot follow a circle; each control point sits at (sqrt 2 - 1/2) r along
// both axes of its quadrant, which puts the quarter's middle on the circle. Between its
// ends and middles the outline runs inside the circle, by at most 1.1 % of r: its perimeter
// is 0.55 % and its area 1.24 % below the circle's (see the tests).
Json _slab_circle_boundary(double radius);

// Closing a void polygon draft: fewer than 2 edges are refused and change nothing; else
// the draft gets its closing edge, and an area of at most 1e-6 m2 is refused with the
// closed draft kept; else the poly void with its points (start first and last) and centre.
struct SlabVoidPolyClose {
  bool closed = false;
  std::optional<SlabToolRefusal> refusal;
  Json draft = Json::array();
  Json void_row = Json::object();
};
SlabVoidPolyClose _close_slab_void_poly(const Json& draft);

}  // namespace kalvoro::geometry::boundary
