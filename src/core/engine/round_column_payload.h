#pragma once
// The round column payload ("roundcolumn" items): its key table and its struct. Height
// and diameter are metres, diameters, pitch and spacings whole millimetres. The defaults
// are what the round column calculation reads for an absent key; the ranges are those of
// the round column form's fields.
//
// The forms write every round column with its stack (at least one segment) and the
// single-level keys beside it; a column entered in the grid sketch also carries its
// identity, its family mark and the whole sketch under the seven sketch keys. A round
// column has no ties: the cross-tie keys are kept, and no calculation reads them.
#include <array>

#include "core/common/json.h"
#include "core/engine/column_payload.h"
#include "core/engine/element_header.h"
#include "core/engine/payload_keys.h"
#include "core/engine/payload_struct.h"
#include "core/geometry/column_round_payload.h"

namespace kalvoro::engine {

namespace round_column_keys {

// The spellings are the round column sketch's, which writes the same items.
namespace item = round_column_sketch::round_item_keys;
namespace level = round_column_sketch::round_level_keys;

inline constexpr KeyDescriptor mark{.key = item::mark.key, .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = item::floor.key, .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor grid{.key = item::grid.key, .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor qty{
    .key = item::qty.key, .type = KeyType::whole, .number_default = 1, .range = {1, 9999}};
inline constexpr KeyDescriptor concrete{.key = item::concrete.key, .type = KeyType::text, .text_default = "K250"};
inline constexpr KeyDescriptor height{.key = level::height.key, .type = KeyType::real, .unit = "m", .range = {0.1, 50}};
inline constexpr KeyDescriptor diameter{
    .key = level::diameter.key, .type = KeyType::real, .unit = "m", .range = {0.2, 5}};
// The depth the bars run on into the footing; older payloads hold it as the rectangular
// column's key. An empty value counts as 0.
inline constexpr KeyDescriptor embed_depth{.key = item::embed_depth.key,
                                           .type = KeyType::real,
                                           .unit = "m",
                                           .range = {0, 10},
                                           .reading = KeyReading::blank_is_unset,
                                           .older_names = {column_keys::embed_depth.key}};
inline constexpr KeyDescriptor main_bar{.key = level::main_bar.key, .type = KeyType::whole, .range = {6, 50}};
inline constexpr KeyDescriptor main_dia = bar_diameter_key(level::main_dia.key, 16);
inline constexpr KeyDescriptor spiral_dia = bar_diameter_key(level::spiral_dia.key, 10);
inline constexpr KeyDescriptor hook_dia = bar_diameter_key(level::hook_dia.key, 10);
inline constexpr KeyDescriptor pitch{
    .key = level::pitch.key, .type = KeyType::whole, .unit = "mm", .number_default = 100, .range = {50, 300}};
inline constexpr KeyDescriptor hook_support_space = bar_spacing_key(level::hook_support_space.key, 100);
inline constexpr KeyDescriptor hook_mid_space = bar_spacing_key(level::hook_mid_space.key, 150);
inline constexpr KeyDescriptor hook_count_x{.key = level::hook_count_x.key, .type = KeyType::whole, .range = {0, 12}};
inline constexpr KeyDescriptor hook_count_y{.key = level::hook_count_y.key, .type = KeyType::whole, .range = {0, 12}};
// The spiral's hook in spiral bar diameters at each end (a single-level column).
inline constexpr KeyDescriptor spiral_hook{.key = "roundColSpiralHook", .type = KeyType::real, .number_default = 6};
// The vertical stack: a list of round stack segment rows (column_stack_rows.h).
inline constexpr KeyDescriptor segments{.key = item::stack_segments.key, .type = KeyType::map};
inline constexpr KeyDescriptor column_id = column_keys::column_id;
inline constexpr KeyDescriptor base_mark{.key = item::base_mark.key, .type = KeyType::text};
inline constexpr KeyDescriptor sketch_axis_segments{.key = "roundColSketchAxisSegments", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_x_axes{.key = "roundColSketchXAxes", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_y_axes{.key = "roundColSketchYAxes", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_columns{.key = "roundColSketchColumns", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_selected_column_id{.key = "roundColSketchSelectedColumnId",
                                                         .type = KeyType::text};
inline constexpr KeyDescriptor sketch_template_props{.key = "roundColSketchTemplateProps", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_summary{.key = "roundColSketchSummary", .type = KeyType::map};

}  // namespace round_column_keys

inline constexpr ColumnSketchKeys ROUND_COLUMN_SKETCH_KEYS{
    round_column_keys::sketch_axis_segments,  round_column_keys::sketch_x_axes,
    round_column_keys::sketch_y_axes,         round_column_keys::sketch_columns,
    round_column_keys::sketch_selected_column_id, round_column_keys::sketch_template_props,
    round_column_keys::sketch_summary};

struct RoundColumnPayload : PayloadStruct<RoundColumnPayload, 28> {
  KeyValue mark{round_column_keys::mark};
  KeyValue floor{round_column_keys::floor};
  KeyValue grid{round_column_keys::grid};
  KeyValue qty{round_column_keys::qty};
  KeyValue concrete{round_column_keys::concrete};
  KeyValue height{round_column_keys::height};
  KeyValue diameter{round_column_keys::diameter};
  KeyValue embed_depth{round_column_keys::embed_depth};
  KeyValue main_bar{round_column_keys::main_bar};
  KeyValue main_dia{round_column_keys::main_dia};
  KeyValue spiral_dia{round_column_keys::spiral_dia};
  KeyValue hook_dia{round_column_keys::hook_dia};
  KeyValue pitch{round_column_keys::pitch};
  KeyValue hook_support_space{round_column_keys::hook_support_space};
  KeyValue hook_mid_space{round_column_keys::hook_mid_space};
  KeyValue hook_count_x{round_column_keys::hook_count_x};
  KeyValue hook_count_y{round_column_keys::hook_count_y};
  KeyValue spiral_hook{round_column_keys::spiral_hook};
  KeyValue segments{round_column_keys::segments};
  KeyValue column_id{round_column_keys::column_id};
  KeyValue base_mark{round_column_keys::base_mark};
  KeyValue sketch_axis_segments{round_column_keys::sketch_axis_segments};
  KeyValue sketch_x_axes{round_column_keys::sketch_x_axes};
  KeyValue sketch_y_axes{round_column_keys::sketch_y_axes};
  KeyValue sketch_columns{round_column_keys::sketch_columns};
  KeyValue sketch_selected_column_id{round_column_keys::sketch_selected_column_id};
  KeyValue sketch_template_props{round_column_keys::sketch_template_props};
  KeyValue sketch_summary{round_column_keys::sketch_summary};
  // The key values in table order, the order a new payload is written in.
  template <class Self>
  static auto members(Self& p) {
    return std::array{&p.mark, &p.floor, &p.grid, &p.qty, &p.concrete, &p.height, &p.diameter, &p.embed_depth,
                      &p.main_bar, &p.main_dia, &p.spiral_dia, &p.hook_dia, &p.pitch, &p.hook_support_space,
                      &p.hook_mid_space, &p.hook_count_x, &p.hook_count_y, &p.spiral_hook, &p.segments, &p.column_id,
                      &p.base_mark, &p.sketch_axis_segments, &p.sketch_x_axes, &p.sketch_y_axes, &p.sketch_columns,
                      &p.sketch_selected_column_id, &p.sketch_template_props, &p.sketch_summary};
  }

  HeaderValues header() const { return {mark, floor, grid, qty, concrete}; }
};

}  // namespace kalvoro::engine
