/*
 * Computes the results of the slab drawing tools on boundary edges held as Json rows, leaving the
 * caller's rows as they were. Edge edits normalise the rows, change the chain, shift the stored
 * control points of later arcs by the same delta, then normalise again. Trim and Extend intersect
 * two straight edges, test where the hit falls on each, and hand back new rows once the boundary
 * check accepts them. Refusals travel as a flag and a text in the result, so a caller has to look
 * at them before using the rows.
 */
#include "core/geometry/slab_sketch_edits.h"

#include <cmath>
#include <numbers>

#include "core/geometry/polygon_ops.h"

#include "core/geometry/boundary_slab.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::boundary {
namespace sk = rows::segment_keys;
namespace ek = rows::slab_edge_keys;

Json _translate_arc_controls(const Json& rows, int start_index, double delta_x, double delta_y) {
  Json result = _copy_rows(rows);
  // Both axes must be within the tolerance to skip; a move along x alone still shifts the arcs.
  if (std::fabs(delta_x) <= kZeroTolerance && std::fabs(delta_y) <= kZeroTolerance) return result;
  for (int i = std::max(0, start_index); i < static_cast<int>(result.size()); ++i) {
    Json& row = result[static_cast<size_t>(i)];
    if (!row.is_object() || _slab_shape(row) != "arc") continue;
    // An arc with neither key takes its default control from its ends. Adding the delta here would
    // pin it: a move of (2, 0) could store a point near the origin instead of a bulge that follows
    // the edge.
    if (!row.contains(ek::control_x.key) && !row.contains(ek::control_y.key)) continue;
    row[ek::control_x.key] = _row_float(row, ek::control_x.key) + delta_x;
    row[ek::control_y.key] = _row_float(row, ek::control_y.key) + delta_y;
  }
  return result;
}

ChainEdit _edit_slab_segment(const Json& rows, int segment_index, double length_m, std::string_view direction,
                             double angle_deg) {
  const Json normalised = _normalize_slab_segments(rows);
  ChainEdit edit = _edit_segment_rows(normalised, segment_index, length_m, direction, angle_deg);
  // An index outside the chain has no later edges to shift, so the rows are just normalised and
  // returned.
  if (segment_index < 0 || segment_index >= static_cast<int>(normalised.size())) {
    edit.rows = _normalize_slab_segments(edit.rows);
    return edit;
  }
  // Control points are absolute coordinates, so they need the same move as the edges they belong
  // to. Editing edge 1 of four shifts the controls of edges 2 and 3, not its own.
  edit.rows = _normalize_slab_segments(_translate_arc_controls(edit.rows, segment_index + 1, edit.delta_x, edit.delta_y));
  return edit;
}

ChainEdit _delete_slab_segment(const Json& rows, int segment_index) {
  const Json normalised = _normalize_slab_segments(rows);
  ChainEdit edit = _delete_segment_rows(normalised, segment_index);
  // Tested against the count before the deletion: removing index 3 of four edges is valid although
  // three rows remain, and the shift then finds nothing to move.
  if (segment_index < 0 || segment_index >= static_cast<int>(normalised.size())) {
    edit.rows = _normalize_slab_segments(edit.rows);
    return edit;
  }
  // The edges after the deleted one now start at its index.
  edit.rows = _normalize_slab_segments(_translate_arc_controls(edit.rows, segment_index, edit.delta_x, edit.delta_y));
  return edit;
}

namespace {

const char* const kStraightOnly = "Trim/Extend aman saat ini hanya untuk edge lurus.";

bool is_edge(const Json& rows, int index) { return rows.is_array() && index >= 0 && index < static_cast<int>(rows.size()); }

SlabTrimExtend refused(bool warning, std::string text) {
  SlabTrimExtend result;
  result.refusal = SlabToolRefusal{warning, std::move(text)};
  return result;
}

}  // namespace

SlabArmCheck _slab_arm_check(const Json& rows, int source_index, bool drafting) {
  // Tested before the index, so an open draft gives its warning even when no edge is selected.
  if (drafting) return {false, SlabToolRefusal{true, "Selesaikan dulu draft Void Poly sebelum memakai Trim/Extend."}};
  if (!is_edge(rows, source_index)) return {false, std::nullopt};
  if (_slab_shape(rows[static_cast<size_t>(source_index)]) == "arc") return {false, SlabToolRefusal{false, kStraightOnly}};
  return {true, std::nullopt};
}

std::optional<std::string> _selected_segment_endpoint(const Json& rows, int index,
                                                      const std::optional<std::string>& node_key) {
  if (!is_edge(rows, index) || !node_key) return std::nullopt;
  const PointXY start = _segment_endpoint(rows, index, "start");
  const PointXY end = _segment_endpoint(rows, index, "end");
  // The start is tested first, so an edge whose two ends share one key answers "start".
  if (*node_key == _node_key(start.x, start.y)) return "start";
  if (*node_key == _node_key(end.x, end.y)) return "end";
  return std::nullopt;
}

// In the hit, t runs along the source edge and u along the target, 0 at the start and 1 at the
// end. Any mode but "extend" trims, and any endpoint but "start" means the end.
SlabTrimExtend _slab_trim_extend(const Json& rows, const Json& voids, std::string_view mode, int source_index,
                                 std::string_view endpoint, int target_index) {
  if (!is_edge(rows, source_index) || !is_edge(rows, target_index)) return {};
  if (_slab_shape(rows[static_cast<size_t>(source_index)]) == "arc" ||
      _slab_shape(rows[static_cast<size_t>(target_index)]) == "arc")
    return refused(false, kStraightOnly);
  const bool extend = mode == "extend";
  const auto hit = _line_intersection(_segment_endpoint(rows, source_index, "start"),
                                      _segment_endpoint(rows, source_index, "end"),
                                      _segment_endpoint(rows, target_index, "start"),
                                      _segment_endpoint(rows, target_index, "end"), extend, false,
                                      kIntersectionTolerance);
  if (!hit) return refused(true, "Edge target tidak berpotongan dengan garis edge sumber.");
  // The margin is a share of the span: on a 4 m target, a hit within 4 mm of either end is
  // refused.
  if (!(hit->u > kSlabTargetMargin && hit->u < 1.0 - kSlabTargetMargin))
    return refused(true, "Target Trim/Extend harus dipotong di tengah bentangnya.");
  const bool from_start = endpoint == "start";
  // The hit must lie beyond the end being moved. For a source from (0, 0) to (5, 0) and a hit at x
  // = 6, t is 1.2: accepted from the end, refused from the start.
  if (extend && from_start && !(hit->t < -kSlabExtendMargin))
    return refused(true, "Extend dari awal hanya valid jika titik potong berada di luar bentang awal.");
  if (extend && !from_start && !(hit->t > 1.0 + kSlabExtendMargin))
    return refused(true, "Extend dari akhir hanya valid jika titik potong berada di luar bentang akhir.");
  // Trimming that source at x = 2 gives t = 0.4; from the end it keeps the first 2 m, from the
  // start the last 3 m.
  if (!extend && !(hit->t > kSlabTrimMargin && hit->t < 1.0 - kSlabTrimMargin))
    return refused(true, "Trim memerlukan titik potong di tengah bentang edge sumber.");
  const Json preview = _normalize_slab_segments(
      _move_shared_endpoint(rows, source_index, from_start ? "start" : "end", hit->x, hit->y));
  // The check runs on the normalised preview, the same rows that are returned when it passes.
  const auto [valid, message] = _validate_slab_boundary_preview(preview, voids);
  if (!valid) return refused(true, message);
  SlabTrimExtend result;
  result.applied = true;
  result.rows = preview;
  result.x = hit->x;
  result.y = hit->y;
  return result;
}

Json _slab_arc_edge(const Json& rows, int index) {
  Json result = _copy_rows(rows);
  if (!is_edge(result, index)) return _normalize_slab_segments(result);
  Json& row = result[static_cast<size_t>(index)];
  const PointXY start = _segment_endpoint(result, index, "start");
  const PointXY end = _segment_endpoint(result, index, "end");
  // Computed from the edge's ends, so an edge that is already an arc loses its stored control
  // point.
  const PointXY control = _default_arc_control(start.x, start.y, end.x, end.y);
  row[ek::shape.key] = "arc";
  row[ek::control_x.key] = control.x;
  row[ek::control_y.key] = control.y;
  return _normalize_slab_segments(result);
}

Json _slab_circle_boundary(double radius) {
  // A zero or negative radius becomes the smallest one, and so does NaN, because std::max returns
  // its first argument when the comparison fails.
  const double r = std::max(kSlabSmallestCircleRadius, radius);
  // A quadratic's middle is (start + 2 control + end) / 4. With r = 2, c is about 1.828 and the
  // middle's x is (2 + 3.657 + 0) / 4 = 1.414, as is its y, which is 2 from the origin.
  const double c = (std::numbers::sqrt2 - 0.5) * r;
  const PointXY points[] = {{r, 0.0}, {0.0, r}, {-r, 0.0}, {0.0, -r}};
  const PointXY controls[] = {{c, c}, {-c, c}, {-c, -c}, {c, -c}};
  Json rows = Json::array();
  for (int i = 0; i < 4; ++i) {
    const PointXY& from = points[i];
    // The modulo brings the fourth arc back to the first point, closing the ring exactly.
    const PointXY& to = points[(i + 1) % 4];
    rows.push_back(Json{{sk::start_x.key, from.x},
                        {sk::start_y.key, from.y},
                        {sk::end_x.key, to.x},
                        {sk::end_y.key, to.y},
                        {ek::shape.key, "arc"},
                        {ek::control_x.key, controls[i].x},
                        {ek::control_y.key, controls[i].y}});
  }
  return _normalize_slab_segments(rows);
}

SlabVoidPolyClose _close_slab_void_poly(const Json& draft) {
  SlabVoidPolyClose result;
  result.draft = _copy_rows(draft);
  if (result.draft.size() < 2) {
    result.refusal = SlabToolRefusal{false, "Void Poly minimal membutuhkan 2 edge sebelum ditutup."};
    return result;
  }
  Json rows = _copy_rows(draft);
  const PointXY first = _segment_endpoint(rows, 0, "start");
  const PointXY last = _segment_endpoint(rows, static_cast<int>(rows.size()) - 1, "end");
  // A draft whose ends already meet within the tolerance gets no extra edge, which would be almost
  // without length.
  if (point_distance(first, last) > kSlabJoinTolerance)
    rows.push_back(Json{{sk::start_x.key, last.x},
                        {sk::start_y.key, last.y},
                        {sk::end_x.key, first.x},
                        {sk::end_y.key, first.y},
                        {ek::shape.key, "line"}});
  rows = _normalize_slab_segments(rows);
  std::vector<PointXY> points;
  for (const Json& row : rows) {
    const auto line = _segment_polyline_points(row);
    // Each later polyline starts where the previous one ended, so its first point is dropped to
    // avoid doubled vertices. This relies on every polyline having at least one point.
    points.insert(points.end(), points.empty() ? line.begin() : line.begin() + 1, line.end());
  }
  if (points.size() < 3 || _polygon_area(points) <= kSlabSmallestVoidArea) {
    result.refusal = SlabToolRefusal{true, "Void Poly harus menghasilkan area yang valid."};
    result.draft = rows;
    return result;
  }
  Json vertices = Json::array();
  namespace void_keys = rows::void_keys;
  for (const PointXY& point : points) {
    vertices.push_back(Json{{void_keys::point_x.key, point.x}, {void_keys::point_y.key, point.y}});
  }
  // The centre is zero only until _void_center has worked it out from the finished row.
  Json void_row{{void_keys::shape.key, "poly"},
                {void_keys::center_x.key, 0.0},
                {void_keys::center_y.key, 0.0},
                {void_keys::points.key, vertices}};
  const PointXY center = _void_center(void_row);
  void_row[void_keys::center_x.key] = center.x;
  void_row[void_keys::center_y.key] = center.y;
  result.closed = true;
  result.draft = Json::array();
  result.void_row = std::move(void_row);
  return result;
}

}  // namespace kalvoro::geometry::boundary
