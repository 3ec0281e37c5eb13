#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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

namespace kalvoro::geometry::boundary {
namespace {

// The L-shape (0,0) (4,0) (4,2) (2,2) (2,4) (0,4) at a scale.
Json l_shape(double scale) {
  const double p[][2] = {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
  Json rows = Json::array();
  for (int i = 0; i < 6; ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % 6];
    rows.push_back(Json{{"start_x", a[0] * scale}, {"start_y", a[1] * scale}, {"end_x", b[0] * scale},
                        {"end_y", b[1] * scale}, {"shape", "line"}});
  }
  return _normalize_slab_segments(rows);
}

// Trim and Extend against exact oracles, the same cases at three scales.
TEST(SlabTrimExtend, CasesAtThreeScales) {
  struct Case {
    const char* mode;
    int source;
    const char* endpoint;
    int target;
    const char* refusal;  // nullptr: applied
    double x;             // the end's new point at scale 1
    double y;
    double gross;         // at scale 1
  };
  const Case cases[] = {
      {"extend", 2, "end", 5, nullptr, 0.0, 2.0, 10.0},
      {"extend", 2, "start", 5, "Extend dari awal hanya valid jika titik potong berada di luar bentang awal."},
      {"trim", 0, "end", 1, "Target Trim/Extend harus dipotong di tengah bentangnya."},
      {"extend", 0, "end", 4, "Edge target tidak berpotongan dengan garis edge sumber."},
      // E-5 and E-6 meet at E-6's start, no middle of its span.
      {"trim", 4, "end", 5, "Target Trim/Extend harus dipotong di tengah bentangnya."},
      // Trim of E-1 at the line of E-4 continued is no crossing of E-4's span.
      {"trim", 0, "end", 3, "Edge target tidak berpotongan dengan garis edge sumber."},
      // Extend of E-1 from its end along y = 0 meets no target in its span.
      {"extend", 0, "end", 2, "Edge target tidak berpotongan dengan garis edge sumber."},
  };
  for (double scale : {1e-3, 1.0, 1e3}) {
    const Json rows = l_shape(scale);
    for (const Case& c : cases) {
      const SlabTrimExtend result = _slab_trim_extend(rows, Json::array(), c.mode, c.source, c.endpoint, c.target);
      const std::string label = std::string(c.mode) + " " + std::to_string(c.source) + c.endpoint + " @" +
                                std::to_string(scale);
      if (c.refusal) {
        EXPECT_FALSE(result.applied) << label;
        ASSERT_TRUE(result.refusal) << label;
        EXPECT_TRUE(result.refusal->warning) << label;
        EXPECT_EQ(result.refusal->text, c.refusal) << label;
        continue;
      }
      ASSERT_TRUE(result.applied) << label;
      EXPECT_NEAR(result.x, c.x * scale, 1e-12 * scale) << label;
      EXPECT_NEAR(result.y, c.y * scale, 1e-12 * scale) << label;
      const Json summary = _slab_sketch_summary(result.rows, Json::array());
      EXPECT_NEAR(summary["gross_area_m2"].get<double>(), c.gross * scale * scale, 1e-9 * scale * scale) << label;
      EXPECT_EQ(result.rows[3]["start_x"].get<double>(), c.x * scale) << label;  // E-4 followed the end
    }
  }
  // A preview that leaves a void outside is refused with the validator's text.
  const Json void_row{{"shape", "rect"}, {"center_x", 1.0}, {"center_y", 3.0}, {"width_m", 0.5}, {"length_m", 0.5}};
  const SlabTrimExtend cut = _slab_trim_extend(l_shape(1.0), Json::array({void_row}), "extend", 2, "end", 5);
  ASSERT_TRUE(cut.refusal);
  EXPECT_EQ(cut.refusal->text, "Ada void yang keluar dari boundary setelah operasi ini.");
  EXPECT_FALSE(_slab_trim_extend(l_shape(1.0), Json::array(), "trim", 9, "end", 1).refusal.has_value());
}

TEST(SlabTrimExtend, ArmingAndTheChosenEnd) {
  Json rows = l_shape(1.0);
  rows[1]["shape"] = "arc";
  rows = _normalize_slab_segments(rows);
  EXPECT_TRUE(_slab_arm_check(rows, 0, false).armable);
  EXPECT_EQ(_slab_arm_check(rows, 0, true).refusal,
            (SlabToolRefusal{true, "Selesaikan dulu draft Void Poly sebelum memakai Trim/Extend."}));
  EXPECT_EQ(_slab_arm_check(rows, 1, false).refusal,
            (SlabToolRefusal{false, "Trim/Extend aman saat ini hanya untuk edge lurus."}));
  const SlabArmCheck none = _slab_arm_check(rows, 7, false);
  EXPECT_FALSE(none.armable);
  EXPECT_FALSE(none.refusal.has_value());
  EXPECT_EQ(_slab_trim_extend(rows, Json::array(), "trim", 0, "end", 1).refusal,
            (SlabToolRefusal{false, "Trim/Extend aman saat ini hanya untuk edge lurus."}));

  EXPECT_EQ(_selected_segment_endpoint(rows, 2, "4.0000|2.0000"), "start");
  EXPECT_EQ(_selected_segment_endpoint(rows, 2, "2.0000|2.0000"), "end");
  EXPECT_FALSE(_selected_segment_endpoint(rows, 2, "0.0000|0.0000").has_value());
  EXPECT_FALSE(_selected_segment_endpoint(rows, 2, std::nullopt).has_value());
}

TEST(SlabTools, ArcCircleAndVoidPolygon) {
  const Json rectangle = _normalize_slab_segments(
      Json::array({edge(0, 0, 4, 0), edge(4, 0, 4, 3), edge(4, 3, 0, 3), edge(0, 3, 0, 0)}));
  Json arced = _slab_arc_edge(rectangle, 0);
  EXPECT_NEAR(arced[0]["control_x"].get<double>(), 2.0, kTolerance);
  EXPECT_NEAR(arced[0]["control_y"].get<double>(), 0.88, kTolerance);
  arced[0]["control_y"] = 2.5;
  EXPECT_NEAR(_slab_arc_edge(arced, 0)[0]["control_y"].get<double>(), 0.88, kTolerance);  // back to the default

  // The circle: each quarter's middle on the circle; the outline's error is what the
  // header documents.
  for (double r : {0.2, 1.0, 50.0}) {
    const Json circle = _slab_circle_boundary(r);
    ASSERT_EQ(circle.size(), 4u);
    const auto quarter = _sample_arc_points(circle[0], 24);
    EXPECT_NEAR(std::hypot(quarter[12].x, quarter[12].y), r, 1e-12 * r);
    double outside = -1.0;
    double inside = 0.0;
    for (const Json& row : circle) {
      for (const PointXY& point : _sample_arc_points(row, 96)) {
        const double off = std::hypot(point.x, point.y) / r - 1.0;
        outside = std::max(outside, off);
        inside = std::max(inside, -off);
      }
    }
    EXPECT_LT(outside, 1e-12);
    EXPECT_LT(inside, 0.011);
    const Json summary = _slab_sketch_summary(circle, Json::array());
    EXPECT_TRUE(summary["boundary_closed"].get<bool>());
    const double perimeter_error = summary["perimeter_m"].get<double>() / (2.0 * std::numbers::pi * r) - 1.0;
    const double area_error = summary["gross_area_m2"].get<double>() / (std::numbers::pi * r * r) - 1.0;
    EXPECT_NEAR(perimeter_error, -0.0055, 0.0002);
    EXPECT_NEAR(area_error, -0.0124, 0.0002);
  }
  EXPECT_NEAR(_slab_circle_boundary(0.1)[0]["start_x"].get<double>(), 0.2, kTolerance);

  // Right 1 m and up 1 m from (2, 1.5), closed.
  const Json draft = _normalize_slab_segments(Json::array({edge(2, 1.5, 3, 1.5), edge(3, 1.5, 3, 2.5)}));
  const SlabVoidPolyClose closed = _close_slab_void_poly(draft);
  ASSERT_TRUE(closed.closed);
  EXPECT_EQ(closed.void_row["points"].size(), 4u);
  EXPECT_NEAR(closed.void_row["center_x"].get<double>(), 8.0 / 3.0, 1e-12);
  EXPECT_NEAR(closed.void_row["center_y"].get<double>(), 11.0 / 6.0, 1e-12);
  EXPECT_NEAR(_slab_void_area(closed.void_row), 0.5, 1e-12);

  const SlabVoidPolyClose flat =
      _close_slab_void_poly(_normalize_slab_segments(Json::array({edge(0, 0, 1, 0), edge(1, 0, 2, 0)})));
  EXPECT_FALSE(flat.closed);
  EXPECT_EQ(flat.refusal, (SlabToolRefusal{true, "Void Poly harus menghasilkan area yang valid."}));
  EXPECT_EQ(flat.draft.size(), 3u);
  const SlabVoidPolyClose short_draft = _close_slab_void_poly(Json::array({edge(0, 0, 1, 0)}));
  EXPECT_EQ(short_draft.refusal, (SlabToolRefusal{false, "Void Poly minimal membutuhkan 2 edge sebelum ditutup."}));
  EXPECT_EQ(short_draft.draft.size(), 1u);
}

}  // namespace
}  // namespace kalvoro::geometry::boundary
