#pragma once
// The chain the segment benchmarks work on: a zig-zag of 1.2 m wall runs, every fourth an
// arc, stored by coordinates as the sketches keep them, each row carrying keys of its own.
#include <cmath>

#include "core/common/json.h"

namespace kalvoro::bench {

inline Json zigzag_chain_rows(int count) {
  Json rows = Json::array();
  double x = 0.0;
  double y = 0.0;
  for (int i = 0; i < count; ++i) {
    const double angle = (i % 2 == 0 ? 20.0 : -35.0) * 3.14159265358979 / 180.0;
    const double end_x = x + 1.2 * std::cos(angle);
    const double end_y = y + 1.2 * std::sin(angle);
    Json row{{"start_x", x},       {"start_y", y},          {"end_x", end_x},
             {"end_y", end_y},     {"height_m", 3.5},       {"base_mark", i < count / 2 ? "MW" : "W-02"},
             {"beam_mark", "B-01"}, {"support_hint", i % 3}};
    if (i % 4 == 0) {
      row["geometry_type"] = "arc";
      row["arc_bulge_m"] = 0.2;
    }
    rows.push_back(std::move(row));
    x = end_x;
    y = end_y;
  }
  return rows;
}

}  // namespace kalvoro::bench
