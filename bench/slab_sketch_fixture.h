/*
 * Builds two JSON arrays of rows, one tracing the outline of a slab and one listing its openings,
 * both computed from angles around the same centre, so the input is the same on each run. Either
 * function works alone; giving both the same scale keeps the openings within the outline.
 */
#pragma once
// A drawn slab for the benchmarks: a 50-edge boundary (every fifth edge an arc) around a
// 20 x 15 m ellipse and 10 voids of every shape inside it, at the given scale.
#include <cmath>
#include <numbers>
#include <utility>

#include "core/common/json.h"
#include "core/geometry/boundary_slab.h"

namespace kalvoro::bench {

inline constexpr int kEdges = 50;
inline constexpr int kVoids = 10;

inline Json boundary_rows(double scale) {
  Json rows = Json::array();
  // The centre lies one half-axis in from each side, so at scale 1 the ellipse spans x 0 to 20 and
  // y 0 to 15; corner 0 is at (20, 7.5).
  auto corner = [&](int i) {
    const double angle = 2.0 * std::numbers::pi * i / kEdges;
    return std::pair{scale * (10.0 + 10.0 * std::cos(angle)), scale * (7.5 + 7.5 * std::sin(angle))};
  };
  for (int i = 0; i < kEdges; ++i) {
    const auto [sx, sy] = corner(i);
    // The modulo takes edge 49 back to corner 0, so the ring closes on exactly the coordinates it
    // began with.
    const auto [ex, ey] = corner((i + 1) % kEdges);
    Json row{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}, {"shape", i % 5 == 0 ? "arc" : "line"}};
    rows.push_back(std::move(row));
  }
  return kalvoro::geometry::boundary::_normalize_slab_segments(rows);
}

inline Json void_rows(double scale) {
  Json rows = Json::array();
  for (int i = 0; i < kVoids; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / kVoids;
    const double cx = scale * (10.0 + 5.0 * std::cos(angle));
    const double cy = scale * (7.5 + 3.5 * std::sin(angle));
    // Ten voids give four rectangles (0, 3, 6, 9), three circles and three triangles.
    switch (i % 3) {
      case 0:
        rows.push_back(Json{{"shape", "rect"}, {"center_x", cx}, {"center_y", cy}, {"width_m", scale * 1.2}, {"length_m", scale * 0.8}});
        break;
      case 1:
        rows.push_back(Json{{"shape", "circle"}, {"center_x", cx}, {"center_y", cy}, {"radius_m", scale * 0.5}});
        break;
      default:
        rows.push_back(Json{{"shape", "poly"}, {"center_x", cx}, {"center_y", cy},
                            {"points", Json::array({Json{{"x", cx - 0.6 * scale}, {"y", cy - 0.4 * scale}},
                                                    Json{{"x", cx + 0.6 * scale}, {"y", cy - 0.4 * scale}},
                                                    Json{{"x", cx}, {"y", cy + 0.6 * scale}}})}});
    }
  }
  return rows;
}

}  // namespace kalvoro::bench
