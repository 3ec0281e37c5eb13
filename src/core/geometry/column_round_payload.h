#pragma once
// What the round column sketch hands the column form, headless: the round stack of a row
// re-fitted to its diameter and height, the round `ColumnSketchItem` (36 keys), the
// payload columns and the round summary (circle areas).
#include <string>
#include <vector>

#include "core/common/json.h"

namespace kalvoro::round_column_sketch {

// A round row's stack re-fitted to its diameter (footLength, else footWidth) and height;
// the row's nine rebar values are written into every level when forced or when the
// previous stack was uniform.
Json _sync_row_segments(const Json& row, const Json& previous_segments, bool force_rebar_sync = false);

// The payload entry of a row at 0-based position index, with the centre the canvas
// resolves and the axis indices matched against the derived axes within 0.0001 m.
Json build_round_column_sketch_item(const Json& row, long long index, double center_x, double center_y,
                                    const std::vector<double>& x_axes, const std::vector<double>& y_axes);

Json _build_payload_columns(const Json& rows, const Json& axes);

// x_axis_count, y_axis_count, node_count, column_count, gross_column_area_m2 (pi r^2 of
// every column), total_height_m, bounding_length_m and bounding_width_m.
Json round_column_sketch_summary(const Json& rows, const Json& axes, double min_item_dimension);

}  // namespace kalvoro::round_column_sketch
