#pragma once
// The column payload ("column" items, rectangular and custom-profile columns): its key
// table and its struct. Lengths are metres, diameters and spacings whole millimetres.
// The defaults are what the column calculation reads for an absent key; the ranges are
// those of the column form's fields.
//
// The column form writes the header, the embedment and the stack; a column entered in
// the grid sketch also carries its identity, its family mark and the whole sketch under
// the seven sketch keys. Resolving a payload against its sketch row adds the sizes (also
// under the row's own names width, depth and total_height), the shape and the profile.
// The single-level keys are those of payloads without a stack.
#include <array>

#include "core/common/json.h"
#include "core/engine/element_header.h"
#include "core/engine/payload_keys.h"
#include "core/engine/payload_struct.h"
#include "core/geometry/column_sketch_rows.h"
#include "core/geometry/column_stack_rows.h"

namespace kalvoro::engine {

namespace column_keys {

// The spellings are the column sketch's, which writes the same items.
namespace item = column_sketch::column_item_keys;
namespace row = column_sketch::column_row_keys;
namespace level = column_sketch::column_level_keys;

inline constexpr KeyDescriptor mark{.key = item::mark.key, .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = item::floor.key, .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor grid{.key = item::grid.key, .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor qty{.key = item::qty.key, .type = KeyType::whole, .number_default = 1, .range = {1, 9999}};
inline constexpr KeyDescriptor concrete{.key = item::concrete.key, .type = KeyType::text, .text_default = "K250"};
// The depth the main bars run on into the pile cap; the form enters it in millimetres.
inline constexpr KeyDescriptor embed_depth{.key = item::embed_depth.key, .type = KeyType::real, .unit = "m", .range = {0, 10}};
// The vertical stack: a list of stack segment rows (column_stack_rows.h).
inline constexpr KeyDescriptor segments{.key = item::stack_segments.key, .type = KeyType::map};
// A single-level column.
inline constexpr KeyDescriptor height{.key = level::height.key, .type = KeyType::real, .unit = "m", .number_default = 3};
inline constexpr KeyDescriptor width{.key = level::width.key, .type = KeyType::real, .unit = "m", .number_default = 0.3};
inline constexpr KeyDescriptor depth{.key = level::depth.key, .type = KeyType::real, .unit = "m", .number_default = 0.3};
inline constexpr KeyDescriptor main_bar{.key = level::main_bar.key, .type = KeyType::whole, .number_default = 8};
inline constexpr KeyDescriptor main_dia = bar_diameter_key(level::main_dia.key, 16);
inline constexpr KeyDescriptor support_tie_dia = bar_diameter_key(level::support_tie_dia.key, 10);
inline constexpr KeyDescriptor support_tie_space = bar_spacing_key(level::support_tie_space.key, 100);
inline constexpr KeyDescriptor mid_tie_dia = bar_diameter_key(level::mid_tie_dia.key, 10);
inline constexpr KeyDescriptor mid_tie_space = bar_spacing_key(level::mid_tie_space.key, 150);
inline constexpr KeyDescriptor hook_dia = bar_diameter_key(level::hook_dia.key, 10);
// Cross-ties per tier; null and "" count as 0, a fraction is cut toward zero.
inline constexpr KeyDescriptor hook_count_x{.key = level::hook_count_x.key, .type = KeyType::whole, .range = {0, 12}};
inline constexpr KeyDescriptor hook_count_y{.key = level::hook_count_y.key, .type = KeyType::whole, .range = {0, 12}};
// Absent cross-tie spacings are those of the ties of the zone.
inline constexpr KeyDescriptor hook_support_space = bar_spacing_key(level::hook_support_space.key, 100);
inline constexpr KeyDescriptor hook_mid_space = bar_spacing_key(level::hook_mid_space.key, 150);
// The single tie line of older payloads: kept, read by no calculation.
inline constexpr KeyDescriptor tie_dia = bar_diameter_key("colTieDia", 10);
inline constexpr KeyDescriptor tie_space{.key = "colTieSpace", .type = KeyType::real, .unit = "m", .number_default = 0.15};
// The column's identity within its sketch; "columnId" is read where "column_id" is empty.
inline constexpr KeyDescriptor column_id = row::column_id;
inline constexpr KeyDescriptor legacy_column_id{.key = "columnId", .type = KeyType::text};
inline constexpr KeyDescriptor base_mark{.key = item::base_mark.key, .type = KeyType::text};
inline constexpr KeyDescriptor template_name{.key = row::template_name.key, .type = KeyType::text};
// The cross-section: "rect" or "custom", written under two names; "shape" is read where
// both are empty. A custom section keeps its profile, also under two names.
inline constexpr KeyDescriptor item_shape{.key = row::item_shape.key, .type = KeyType::text, .text_default = "rect"};
inline constexpr KeyDescriptor col_item_shape{.key = "colItemShape", .type = KeyType::text, .text_default = "rect"};
inline constexpr KeyDescriptor shape{.key = "shape", .type = KeyType::text};
inline constexpr KeyDescriptor custom_profile{.key = item::custom_profile.key, .type = KeyType::map};
inline constexpr KeyDescriptor profile{.key = row::custom_profile.key, .type = KeyType::map};
// The resolved sizes under the sketch row's names.
inline constexpr KeyDescriptor row_width{.key = column_stack_keys::width, .type = KeyType::real, .unit = "m"};
inline constexpr KeyDescriptor row_depth{.key = column_stack_keys::depth, .type = KeyType::real, .unit = "m"};
inline constexpr KeyDescriptor total_height{.key = item::total_height.key, .type = KeyType::real, .unit = "m"};
// The grid sketch the column came from, whole; only the columns' rows are read.
inline constexpr KeyDescriptor sketch_axis_segments{.key = "colSketchAxisSegments", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_x_axes{.key = "colSketchXAxes", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_y_axes{.key = "colSketchYAxes", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_columns{.key = "colSketchColumns", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_selected_column_id{.key = "colSketchSelectedColumnId", .type = KeyType::text};
inline constexpr KeyDescriptor sketch_template_props{.key = "colSketchTemplateProps", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_summary{.key = "colSketchSummary", .type = KeyType::map};

}  // namespace column_keys

// The seven keys a column payload stores its grid sketch under, in the order written.
struct ColumnSketchKeys {
  const KeyDescriptor& axis_segments;
  const KeyDescriptor& x_axes;
  const KeyDescriptor& y_axes;
  const KeyDescriptor& columns;
  const KeyDescriptor& selected_column_id;
  const KeyDescriptor& template_props;
  const KeyDescriptor& summary;

  std::array<const KeyDescriptor*, 7> all() const {
    return {&axis_segments, &x_axes, &y_axes, &columns, &selected_column_id, &template_props, &summary};
  }
};
inline constexpr ColumnSketchKeys COLUMN_SKETCH_KEYS{
    column_keys::sketch_axis_segments,      column_keys::sketch_x_axes,         column_keys::sketch_y_axes,
    column_keys::sketch_columns,            column_keys::sketch_selected_column_id,
    column_keys::sketch_template_props,     column_keys::sketch_summary};

struct ColumnPayload : PayloadStruct<ColumnPayload, 42> {
  KeyValue mark{column_keys::mark};
  KeyValue floor{column_keys::floor};
  KeyValue grid{column_keys::grid};
  KeyValue qty{column_keys::qty};
  KeyValue concrete{column_keys::concrete};
  KeyValue embed_depth{column_keys::embed_depth};
  KeyValue segments{column_keys::segments};
  KeyValue height{column_keys::height};
  KeyValue width{column_keys::width};
  KeyValue depth{column_keys::depth};
  KeyValue main_bar{column_keys::main_bar};
  KeyValue main_dia{column_keys::main_dia};
  KeyValue support_tie_dia{column_keys::support_tie_dia};
  KeyValue support_tie_space{column_keys::support_tie_space};
  KeyValue mid_tie_dia{column_keys::mid_tie_dia};
  KeyValue mid_tie_space{column_keys::mid_tie_space};
  KeyValue hook_dia{column_keys::hook_dia};
  KeyValue hook_count_x{column_keys::hook_count_x};
  KeyValue hook_count_y{column_keys::hook_count_y};
  KeyValue hook_support_space{column_keys::hook_support_space};
  KeyValue hook_mid_space{column_keys::hook_mid_space};
  KeyValue tie_dia{column_keys::tie_dia};
  KeyValue tie_space{column_keys::tie_space};
  KeyValue column_id{column_keys::column_id};
  KeyValue legacy_column_id{column_keys::legacy_column_id};
  KeyValue base_mark{column_keys::base_mark};
  KeyValue template_name{column_keys::template_name};
  KeyValue item_shape{column_keys::item_shape};
  KeyValue col_item_shape{column_keys::col_item_shape};
  KeyValue shape{column_keys::shape};
  KeyValue custom_profile{column_keys::custom_profile};
  KeyValue profile{column_keys::profile};
  KeyValue row_width{column_keys::row_width};
  KeyValue row_depth{column_keys::row_depth};
  KeyValue total_height{column_keys::total_height};
  KeyValue sketch_axis_segments{column_keys::sketch_axis_segments};
  KeyValue sketch_x_axes{column_keys::sketch_x_axes};
  KeyValue sketch_y_axes{column_keys::sketch_y_axes};
  KeyValue sketch_columns{column_keys::sketch_columns};
  KeyValue sketch_selected_column_id{column_keys::sketch_selected_column_id};
  KeyValue sketch_template_props{column_keys::sketch_template_props};
  KeyValue sketch_summary{column_keys::sketch_summary};
  // The key values in table order, the order a new payload is written in.
  template <class Self>
  static auto members(Self& p) {
    return std::array{&p.mark, &p.floor, &p.grid, &p.qty, &p.concrete, &p.embed_depth, &p.segments, &p.height, &p.width,
                      &p.depth, &p.main_bar, &p.main_dia, &p.support_tie_dia, &p.support_tie_space, &p.mid_tie_dia,
                      &p.mid_tie_space, &p.hook_dia, &p.hook_count_x, &p.hook_count_y, &p.hook_support_space,
                      &p.hook_mid_space, &p.tie_dia, &p.tie_space, &p.column_id, &p.legacy_column_id, &p.base_mark,
                      &p.template_name, &p.item_shape, &p.col_item_shape, &p.shape, &p.custom_profile, &p.profile,
                      &p.row_width, &p.row_depth, &p.total_height, &p.sketch_axis_segments, &p.sketch_x_axes,
                      &p.sketch_y_axes, &p.sketch_columns, &p.sketch_selected_column_id, &p.sketch_template_props,
                      &p.sketch_summary};
  }

  HeaderValues header() const { return {mark, floor, grid, qty, concrete}; }
};

}  // namespace kalvoro::engine
