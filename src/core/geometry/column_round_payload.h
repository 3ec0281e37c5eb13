#pragma once
// What the round column sketch hands the column form, headless: the round stack of a row
// re-fitted to its diameter and height, the round `ColumnSketchItem` (36 keys), the
// payload columns and the round summary (circle areas).
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/common/key_descriptor.h"
#include "core/geometry/column_sketch_rows.h"
#include "core/geometry/column_stack_rows.h"

namespace kalvoro::round_column_sketch {

// The keys of a round ColumnSketchItem in the order it is written. The row's sizes come
// back twice: under the round form's keys and plainly (diameter, total_height); so do the
// cross-tie values, which a stack level names plainly.
namespace round_item_keys {
inline constexpr KeyDescriptor column_id = column_sketch::column_item_keys::column_id;
inline constexpr KeyDescriptor base_mark{.key = "roundColBaseMark", .type = KeyType::text};
inline constexpr KeyDescriptor mark{.key = "roundColMark", .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = "roundColFloor", .type = KeyType::text, .text_default = "GF"};
inline constexpr KeyDescriptor grid{.key = "roundColGrid", .type = KeyType::text};
inline constexpr KeyDescriptor qty{.key = "roundColQty", .type = KeyType::whole, .number_default = 1};
inline constexpr KeyDescriptor direction{.key = "roundColDirection", .type = KeyType::text, .text_default = "x"};
inline constexpr KeyDescriptor concrete{.key = "roundColConcrete", .type = KeyType::text, .text_default = "K250"};
inline constexpr KeyDescriptor diameter{.key = "roundColDiameter", .unit = "m", .number_default = 0.5};
inline constexpr KeyDescriptor height{.key = "roundColHeight", .unit = "m", .number_default = 3.0};
inline constexpr KeyDescriptor embed_depth{.key = "roundColEmbedDepth", .unit = "m"};
inline constexpr KeyDescriptor plain_diameter{.key = column_stack_keys::diameter, .unit = "m"};
inline constexpr KeyDescriptor total_height = column_sketch::column_item_keys::total_height;
inline constexpr KeyDescriptor x_index = column_sketch::column_item_keys::x_index;
inline constexpr KeyDescriptor y_index = column_sketch::column_item_keys::y_index;
inline constexpr KeyDescriptor node_key = column_sketch::column_item_keys::node_key;
inline constexpr KeyDescriptor node_axes = column_sketch::column_item_keys::node_axes;
inline constexpr KeyDescriptor center_x = column_sketch::column_item_keys::center_x;
inline constexpr KeyDescriptor center_y = column_sketch::column_item_keys::center_y;
inline constexpr KeyDescriptor template_name{
    .key = column_sketch::column_row_keys::template_name.key, .type = KeyType::text, .text_default = "CB1"};
inline constexpr KeyDescriptor main_bar{.key = column_stack_keys::main_bar, .type = KeyType::whole};
inline constexpr KeyDescriptor main_dia{.key = column_stack_keys::main_dia, .type = KeyType::whole, .unit = "mm"};
inline constexpr KeyDescriptor spiral_dia{.key = column_stack_keys::spiral_dia, .type = KeyType::whole, .unit = "mm"};
// A stack level calls it pitch.
inline constexpr KeyDescriptor spiral_pitch{.key = "spiral_pitch", .type = KeyType::whole, .unit = "mm"};
inline constexpr KeyDescriptor hook_dia{
    .key = "roundColHookDia", .type = KeyType::whole, .unit = "mm", .number_default = 10};
inline constexpr KeyDescriptor hook_count_x{.key = "roundColHookCountX", .type = KeyType::whole};
inline constexpr KeyDescriptor hook_count_y{.key = "roundColHookCountY", .type = KeyType::whole};
inline constexpr KeyDescriptor hook_support_space{
    .key = "roundColHookSupportSpace", .type = KeyType::whole, .unit = "mm", .number_default = 100};
inline constexpr KeyDescriptor hook_mid_space{
    .key = "roundColHookMidSpace", .type = KeyType::whole, .unit = "mm", .number_default = 150};
inline constexpr KeyDescriptor segments = column_sketch::column_item_keys::segments;
inline constexpr KeyDescriptor item_shape{.key = column_sketch::column_row_keys::item_shape.key, .type = KeyType::text};
// The round form's template and earlier payload rows: the height, and the stack read
// when a row has no segments.
inline constexpr KeyDescriptor template_total_height{.key = "roundColTotalHeight", .unit = "m", .number_default = 3.0};
inline constexpr KeyDescriptor stack_segments{.key = "roundColSegments", .type = KeyType::map};
}  // namespace round_item_keys

// The round form's single-level keys, as column_level_keys are the rectangular form's.
namespace round_level_keys {
inline constexpr KeyDescriptor height = round_item_keys::height;
inline constexpr KeyDescriptor diameter = round_item_keys::diameter;
inline constexpr KeyDescriptor main_bar{.key = "roundColMainBar", .type = KeyType::whole, .number_default = 10};
inline constexpr KeyDescriptor main_dia{
    .key = "roundColMainDia", .type = KeyType::whole, .unit = "mm", .number_default = 16};
inline constexpr KeyDescriptor spiral_dia{
    .key = "roundColSpiralDia", .type = KeyType::whole, .unit = "mm", .number_default = 10};
inline constexpr KeyDescriptor pitch{
    .key = "roundColPitch", .type = KeyType::whole, .unit = "mm", .number_default = 150};
inline constexpr KeyDescriptor hook_dia = round_item_keys::hook_dia;
inline constexpr KeyDescriptor hook_count_x = round_item_keys::hook_count_x;
inline constexpr KeyDescriptor hook_count_y = round_item_keys::hook_count_y;
inline constexpr KeyDescriptor hook_support_space = round_item_keys::hook_support_space;
inline constexpr KeyDescriptor hook_mid_space = round_item_keys::hook_mid_space;
}  // namespace round_level_keys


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
