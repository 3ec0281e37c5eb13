#pragma once
// The column sketch's type families and what the sketch hands back, headless: the values
// a family shares, the family's template row, spreading an edited column over its family
// (and merging families when its code changes), moving one column to another family, new
// column identities, the payload columns and the sketch summary.
//
// Rows are `ColumnSketchRow` maps (core/geometry/column_sketch_rows.h). A family is the
// rows whose type code (base_mark, else mark, by the column rule) is the same; its last
// row in list order is its template. The round sketch uses the same operations with its
// own shared keys and stack rule.
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"

namespace kalvoro::column_sketch {

// The values a column family shares, in order. Every family edit also gives all members
// copies of one stack.
extern const std::vector<std::string> _COLUMN_SHARED_KEYS;

// The row's type code: base_mark, else mark, by the column rule with the fallback index.
std::string _row_base_mark(const Json& row, long long fallback_index);
// The indices of the code's family (the code read with the row count as fallback).
std::vector<int> _group_indices_for_base_mark(const Json& rows, const Json& base_mark);
// The family's last row, -1 when the family is empty.
int _family_template_index(const Json& rows, const Json& base_mark);
// A copy of the family's last row with base_mark the code; an empty map when none.
Json _family_template_row(const Json& rows, const Json& base_mark);
// The template a row makes: a copy without the placement keys, its type code (row count
// as fallback) and footDirection normalised with the row's rotation as default.
Json template_from_column_row(const Json& row, long long row_count);
// The source row with the props laid over it, base_mark the props' code (row count as
// fallback) and its stack re-fitted (_sync_row_segments, rebar forced when asked).
// The round sketch passes its own stack rule.
using RowStackSync = Json (*)(const Json& row, const Json& previous_segments, bool force_rebar_sync);
Json _build_template_row_from_props(const Json& source_row, const Json& props, long long row_count,
                                    bool force_rebar_sync, RowStackSync sync = nullptr);
// The row a column becomes in the target family: without that family a copy with the new
// code; else the family's template row with the column's id, mark, grid, placement and
// rotation, a copy of the family's stack, and the new code.
Json _reassigned_column_row(const Json& rows, const Json& source_row, const Json& target_base_mark);

// Spreads the template row over the source row's family (only the source row when that
// family is empty) and, when the template's code differs, over the target family too:
// each member takes the given keys the template row holds, the target code and a fresh
// copy of its stack; then the rows are renumbered. Nothing for a source index out of
// range. Keys not listed (ids, placement, rotation) stay each row's own; fixed_values are
// set on every member (the round sketch's itemShape).
void _apply_template_to_group(Json& rows, int source_index, const Json& template_row,
                              const std::string& original_base_mark,
                              const std::vector<std::string>& keys = _COLUMN_SHARED_KEYS,
                              const Json& fixed_values = Json::object());

// The next free id "{prefix}NN": one past the highest number any row's column_id holds
// after the prefix, at least two digits; "{prefix}01" when none holds one.
std::string next_column_id(const Json& rows, std::string_view prefix = "column-");

// The payload columns (`ColumnSketchItem` maps) of the rows, with centres resolved on the
// axes and axis indices matched against the derived axes.
Json _build_payload_columns(const Json& rows, const Json& axes);

// x_axis_count, y_axis_count, node_count, column_count, custom_profile_count,
// gross_column_area_m2 (b x h of every column, a custom profile by its bounding size),
// total_height_m and the normal view's bounding_length_m and bounding_width_m.
Json column_sketch_summary(const Json& rows, const Json& axes, double min_item_dimension);

}  // namespace kalvoro::column_sketch
