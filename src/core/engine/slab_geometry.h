#pragma once
// Plan geometry of a drawn slab as the slab calculation reads it back from the payload:
// the boundary polygon (arcs sampled at 48 steps), the void polygons and the clipped bar
// pieces of one bar set laid as parallel scan lines. Pure functions of the stored rows.
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/polygon_ops.h"

namespace kalvoro::engine {

using geometry::PointXY;

inline constexpr int kSlabClipArcSteps = 48;
inline constexpr int kSlabClipCircleSteps = 48;
inline constexpr double kSlabMinimumScanSpacing = 0.0001;  // m
inline constexpr double kSlabMinimumPieceLength = 1e-6;    // m
inline constexpr double kSlabPolygonCloseTolerance = 1e-6; // m

// "arc" or "line" (trimmed, any case; anything else is a line).
std::string _calc_slab_shape(const Json& row);
PointXY _calc_slab_default_arc_control(double start_x, double start_y, double end_x, double end_y);
PointXY _calc_slab_quad_point(const PointXY& start, const PointXY& control, const PointXY& end,
                              double t);
// A line gives its two ends; an arc its start, the curve at t = 1/steps .. (steps-1)/steps and
// its end. An arc falls back to the default control point only when it has neither control key.
std::vector<PointXY> _calc_slab_segment_points(const Json& row, int steps = kSlabClipArcSteps);
// All points of the first edge, then every later edge without its first point; a last point
// on the first is dropped. Edges are taken in stored order.
std::vector<PointXY> _calc_slab_polygon_from_segments(const Json& rows,
                                                      int steps = kSlabClipArcSteps);
std::vector<PointXY> _calc_slab_circle_points(double center_x, double center_y, double radius,
                                              int steps = 64);
std::vector<PointXY> _calc_slab_void_polygon(const Json& row, int steps = kSlabClipArcSteps);

// What one bar set is clipped against; axis "X" or "Y" is the direction the bars run in.
struct SlabPieceRequest {
  const Json& edge_rows;
  const Json& void_rows;
  std::string_view axis;
  double bounding_length = 0.0;  // m, X extent
  double bounding_width = 0.0;   // m, Y extent
  double spacing = 0.0;          // m
  double cover = 0.0;            // m
};

// Net lengths of the clipped pieces, line after line and along each line in order.
std::vector<double> _calc_slab_rebar_piece_lengths(const SlabPieceRequest& request);

}  // namespace kalvoro::engine
