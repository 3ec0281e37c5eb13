#pragma once
// The summaries of the closed-boundary sketches (floor finish, ceiling, wall finish): closed
// test, enclosed area, perimeter, skirting, voids and bounding box. The sketch dialogs call
// them from their slots and the ceiling calculation from the engine, so they never fail: a
// row that is not a map is skipped and an unreadable number takes its default.
//
// Boundary rows either carry start_x, start_y, end_x and end_y, or run from the end of the
// previous row with length_m along direction ("right", "left", "up", "down"; any other
// direction along angle_deg). Voids are rectangles of width_m by length_m.
#include "core/common/json.h"

namespace kalvoro::architecture {

// Per axis: the ends of two boundary rows closer than this join.
inline constexpr double kBoundaryJoinTolerance = 0.0001;

struct BoundarySketchSummary {
  long long segment_count = 0;  // rows that move
  long long void_count = 0;
  bool boundary_closed = false;  // continuous, 3 or more segments, back at its start
  bool continuous_boundary = false;  // every segment starts where the one before ends
  double perimeter_m = 0.0;  // closed or not
  double no_skirting_length_m = 0.0;
  double skirting_m = 0.0;
  double gross_area_m2 = 0.0;  // 0 when not closed
  double void_area_m2 = 0.0;  // every void, inside the boundary or not
  double net_area_base_m2 = 0.0;  // gross less voids, at least 0
  double bounding_length_m = 0.0;  // along x; 0 when not closed
  double bounding_width_m = 0.0;  // along y; 0 when not closed
};

struct WallFinishSketchSummary : BoundarySketchSummary {
  long long panel_count = 0;  // the segment count
};

// The twelve keys (thirteen with panel_count) in the order above.
Json boundary_sketch_summary_json(const BoundarySketchSummary& summary);
Json boundary_sketch_summary_json(const WallFinishSketchSummary& summary);

// Rows given in place of the data map's; nothing reads the data map's (an empty list is
// given rows too).
struct BoundarySketchRows {
  const Json* segments = nullptr;
  const Json* voids = nullptr;
  const Json* no_skirting_segments = nullptr;  // indexes into the segments that move
};

// The rows that move, each a copy with its four coordinates and length_m (the chord).
Json _normalize_floor_finish_sketch_segments(const Json& rows);

// data: ffSketchSegments, ffSketchVoids, ffSketchNoSkirtingSegments; anything but a map
// counts as empty.
BoundarySketchSummary floor_finish_sketch_summary(const Json& data, const BoundarySketchRows& rows = {});

// data: wfSketchSegments, wfSketchVoids; a void without length_m takes its height_m.
WallFinishSketchSummary wall_finish_sketch_summary(const Json& data, const BoundarySketchRows& rows = {});

}  // namespace kalvoro::architecture
