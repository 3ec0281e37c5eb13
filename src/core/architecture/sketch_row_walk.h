#pragma once
// How the engine lays out the rows of a stored sketch: a row with all four coordinate keys
// stands where they say, any other row runs from the end of the last row kept by its
// direction and length; rows that do not move are dropped. The masonry and the boundary
// summaries differ only in what an unknown direction means and in how a row that is not a
// map is treated.
#include <cstddef>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/polygon_ops.h"

namespace kalvoro::architecture {

struct SketchRowWalkRules {
  // An unknown direction runs along angle_deg (boundaries); else it runs right (masonry).
  bool unknown_direction_by_angle = false;
  // Skip rows that are not maps (boundaries); else fail with InvalidInputError naming
  // list_key (masonry).
  bool skip_rows_that_are_not_maps = false;
  const char* list_key = "";
};

struct WalkedSketchRow {
  Json row;  // a copy of the stored row
  geometry::PointXY start;
  geometry::PointXY end;
  double chord_m = 0.0;  // above 0
};

// The row itself when it is a map; else fails with InvalidInputError naming its place
// (position from 0) in the list under list_key.
const Json& _require_sketch_row(const Json& row, std::size_t position, const char* list_key);

// rows: a list; anything else counts as no rows.
std::vector<WalkedSketchRow> walk_sketch_rows(const Json& rows, const SketchRowWalkRules& rules);

}  // namespace kalvoro::architecture
