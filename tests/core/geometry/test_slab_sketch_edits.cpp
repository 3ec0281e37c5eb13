#include <gtest/gtest.h>

#include "core/geometry/boundary_slab.h"
#include "core/geometry/slab_sketch_edits.h"

namespace kalvoro::geometry::boundary {
namespace {

constexpr double kTolerance = 1e-9;

Json edge(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}, {"shape", "line"}};
}

// A 4 x 3 rectangle whose top edge is an arc bulging up by its default control point.
Json rectangle_with_top_arc() {
  Json top = edge(4, 3, 0, 3);
  top["shape"] = "arc";
  top["control_x"] = 2.0;
  top["control_y"] = 4.0;
  return _normalize_slab_segments(Json::array({edge(0, 0, 4, 0), edge(4, 0, 4, 3), top, edge(0, 3, 0, 0)}));
}

// A later arc moved by an edit or deletion keeps its bulge: its control point moves with it.
TEST(SlabSketchEdits, LaterArcsKeepTheirBulge) {
  const Json rows = rectangle_with_top_arc();
  const double arc_length = rows[2]["length_m"].get<double>();

  const ChainEdit edit = _edit_slab_segment(rows, 0, 5.0, "right", 0.0);
  EXPECT_NEAR(edit.delta_x, 1.0, kTolerance);
  EXPECT_NEAR(edit.rows[2]["control_x"].get<double>(), 3.0, kTolerance);
  EXPECT_NEAR(edit.rows[2]["control_y"].get<double>(), 4.0, kTolerance);
  EXPECT_NEAR(edit.rows[2]["length_m"].get<double>(), arc_length, 1e-9);

  const ChainEdit removed = _delete_slab_segment(rows, 1);  // E-2 (0, 3) up: later edges move down 3
  ASSERT_EQ(removed.rows.size(), 3u);
  EXPECT_NEAR(removed.rows[1]["control_y"].get<double>(), 1.0, kTolerance);
  EXPECT_NEAR(removed.rows[1]["length_m"].get<double>(), arc_length, 1e-9);

  // The edited arc itself keeps its control point; the chord sets its new end.
  const ChainEdit own = _edit_slab_segment(rows, 2, 4.0, "left", 180.0);
  EXPECT_NEAR(own.rows[2]["control_x"].get<double>(), 2.0, kTolerance);
  EXPECT_NEAR(own.delta_x, 0.0, kTolerance);

  const ChainEdit outside = _edit_slab_segment(rows, 9, 4.0, "left", 180.0);
  EXPECT_EQ(outside.rows, rows);
}

}  // namespace
}  // namespace kalvoro::geometry::boundary
