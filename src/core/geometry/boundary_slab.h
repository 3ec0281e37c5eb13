#pragma once
// Geometry of the slab boundary sketch: arc edges as quadratic Bezier curves from their
// control point, the slab chain normaliser, void outlines (rect, circle, poly), the guards
// of an edited boundary and the slab summary the slab form stores. Row and summary keys
// are a stored format: the engine reads them back from the slab payload.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/polygon_ops.h"

namespace kalvoro::geometry::boundary {

inline constexpr int kSlabArcSteps = 24;              // every sketch caller samples arcs so
inline constexpr int kSlabCircleOutlinePoints = 32;   // containment outline of a circle void
inline constexpr double kSlabJoinTolerance = 1e-6;    // ends meeting closer than this join
inline constexpr double kSlabMinimumVoidHalfSize = 0.01;

// Unit converters and the millimetre text of the slab sketch.
double _m_to_mm_value(const Json& value);
double _mm_to_m_value(const Json& value);
std::string _mm_text_from_m(const Json& value_m);

// "arc" or "line" (trimmed, any case; anything else is a line).
std::string _slab_shape(const Json& row);
// The chord's midpoint moved along its left-hand normal by max(0.35, 0.22 x chord); the
// curve itself peaks at half that offset.
PointXY _default_arc_control(double start_x, double start_y, double end_x, double end_y);
PointXY _quadratic_point(const PointXY& start, const PointXY& control, const PointXY& end,
                         double t);
// The curve as max(1, steps) + 1 points, start and end included, at even steps of t.
std::vector<PointXY> _quadratic_polyline(const PointXY& start, const PointXY& control, const PointXY& end,
                                         int steps);
// steps + 1 points from start to end; the default control point when the row has neither
// control key.
std::vector<PointXY> _sample_arc_points(const Json& row, int steps = kSlabArcSteps);
std::vector<PointXY> _segment_polyline_points(const Json& row, int steps = kSlabArcSteps);

Json _normalize_slab_segments(const Json& rows);
std::vector<PointXY> _sample_boundary_points(const Json& rows);

std::vector<PointXY> _void_poly_points(const Json& void_row);
PointXY _void_center(const Json& void_row);
std::vector<PointXY> _calc_slab_void_polygon_like(const Json& void_row);
// Area of one void by its shape: w x l, pi r^2 or the shoelace area of 3+ vertices.
double _slab_void_area(const Json& void_row);
Json _translate_poly_points(const std::vector<PointXY>& points, double delta_x, double delta_y);
Json _translate_slab_void_rows(const Json& rows, double delta_x, double delta_y);

bool _boundary_self_intersects(const Json& rows);
bool _voids_inside_boundary(const Json& rows, const Json& void_rows);
// The same two guards for the straight-edged boundaries of the floor-finish and ceiling
// sketches, whose rows may also run by direction and length: the rows are normalised
// first. A void without a centre has no place on the plan yet and is never outside.
bool _chain_self_intersects(const Json& rows);
bool _placed_voids_inside_chain(const Json& rows, const Json& void_rows);
// The refusal of voids of which one leaves the boundary ("Ada void yang keluar dari
// boundary setelah operasi ini."); nothing without voids or with all of them inside.
std::optional<std::string> _voids_outside_boundary_refusal(const Json& rows, const Json& void_rows);
// (true, "") or (false, the first failed check's message).
std::pair<bool, std::string> _validate_slab_boundary_preview(const Json& rows,
                                                             const Json& void_rows);

// The twelve keys of the boundary summary: segment_count, void_count, boundary_closed,
// continuous_boundary, perimeter_m, no_skirting_length_m, skirting_m, gross_area_m2,
// void_area_m2, net_area_base_m2, bounding_length_m, bounding_width_m.
Json _slab_sketch_summary(const Json& rows, const Json& void_rows);

}  // namespace kalvoro::geometry::boundary
