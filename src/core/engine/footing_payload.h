#pragma once
// The footing payload ("footing" items): its key table and its struct. Lengths are metres,
// diameters and spacings whole millimetres. The defaults are what the footing calculation
// reads for an absent key; the ranges are those of the footing form's fields.
#include <array>

#include "core/common/json.h"
#include "core/engine/element_header.h"
#include "core/engine/payload_keys.h"
#include "core/engine/payload_struct.h"
#include "core/geometry/footing_sketch_rows.h"

namespace kalvoro::engine {

namespace footing_keys {

// The spellings are the footing sketch's, which writes the same rows.
namespace row = geometry::grid_sketch::footing_row_keys;

inline constexpr KeyDescriptor mark{.key = "footMark", .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = row::floor.key, .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor grid{.key = "footGrid", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor qty{.key = row::qty.key, .type = KeyType::whole, .number_default = 1, .range = {1, 9999}};
inline constexpr KeyDescriptor concrete{.key = row::concrete.key, .type = KeyType::text, .text_default = "K250"};
inline constexpr KeyDescriptor length{.key = row::length.key, .type = KeyType::real, .unit = "m", .range = {0.5, 10}};
inline constexpr KeyDescriptor width{.key = row::width.key, .type = KeyType::real, .unit = "m", .range = {0.5, 10}};
inline constexpr KeyDescriptor thick{.key = row::thick.key, .type = KeyType::real, .unit = "m", .range = {0.2, 2}};
inline constexpr KeyDescriptor top_x_dia = bar_diameter_key(row::top_x_dia.key, 13);
inline constexpr KeyDescriptor top_x_spacing = bar_spacing_key(row::top_x_spacing.key, 150);
inline constexpr KeyDescriptor top_y_dia = bar_diameter_key(row::top_y_dia.key, 13);
inline constexpr KeyDescriptor top_y_spacing = bar_spacing_key(row::top_y_spacing.key, 150);
inline constexpr KeyDescriptor bottom_x_dia = bar_diameter_key(row::bottom_x_dia.key, 16);
inline constexpr KeyDescriptor bottom_x_spacing = bar_spacing_key(row::bottom_x_spacing.key, 150);
inline constexpr KeyDescriptor bottom_y_dia = bar_diameter_key(row::bottom_y_dia.key, 16);
inline constexpr KeyDescriptor bottom_y_spacing = bar_spacing_key(row::bottom_y_spacing.key, 150);
inline constexpr KeyDescriptor b0_thick{.key = row::b0_thick.key, .type = KeyType::real, .unit = "m", .range = {0.05, 0.3}};
// Passed on to the result as stored.
inline constexpr KeyDescriptor form_type{.key = row::form_type.key, .type = KeyType::text, .text_default = "plywood"};
inline constexpr KeyDescriptor b0_type{.key = row::b0_type.key, .type = KeyType::text, .text_default = "screed_b0"};
// "manual" or "interactive_sketch"; a sketched footing also keeps its node and the sketch's count.
inline constexpr KeyDescriptor geometry_source{.key = "footGeometrySource", .type = KeyType::text};
inline constexpr KeyDescriptor node_x_index{.key = "footNodeXIndex", .type = KeyType::whole};
inline constexpr KeyDescriptor node_y_index{.key = "footNodeYIndex", .type = KeyType::whole};
inline constexpr KeyDescriptor sketch_footing_count{.key = "footSketchFootingCount", .type = KeyType::whole};

}  // namespace footing_keys

struct FootingPayload : PayloadStruct<FootingPayload, 23> {
  KeyValue mark{footing_keys::mark};
  KeyValue floor{footing_keys::floor};
  KeyValue grid{footing_keys::grid};
  KeyValue qty{footing_keys::qty};
  KeyValue concrete{footing_keys::concrete};
  KeyValue length{footing_keys::length};
  KeyValue width{footing_keys::width};
  KeyValue thick{footing_keys::thick};
  KeyValue top_x_dia{footing_keys::top_x_dia};
  KeyValue top_x_spacing{footing_keys::top_x_spacing};
  KeyValue top_y_dia{footing_keys::top_y_dia};
  KeyValue top_y_spacing{footing_keys::top_y_spacing};
  KeyValue bottom_x_dia{footing_keys::bottom_x_dia};
  KeyValue bottom_x_spacing{footing_keys::bottom_x_spacing};
  KeyValue bottom_y_dia{footing_keys::bottom_y_dia};
  KeyValue bottom_y_spacing{footing_keys::bottom_y_spacing};
  KeyValue b0_thick{footing_keys::b0_thick};
  KeyValue form_type{footing_keys::form_type};
  KeyValue b0_type{footing_keys::b0_type};
  KeyValue geometry_source{footing_keys::geometry_source};
  KeyValue node_x_index{footing_keys::node_x_index};
  KeyValue node_y_index{footing_keys::node_y_index};
  KeyValue sketch_footing_count{footing_keys::sketch_footing_count};
  // The key values in table order, the order a new payload is written in.
  template <class Self>
  static auto members(Self& p) {
    return std::array{&p.mark, &p.floor, &p.grid, &p.qty, &p.concrete, &p.length, &p.width, &p.thick, &p.top_x_dia,
                      &p.top_x_spacing, &p.top_y_dia, &p.top_y_spacing, &p.bottom_x_dia, &p.bottom_x_spacing,
                      &p.bottom_y_dia, &p.bottom_y_spacing, &p.b0_thick, &p.form_type, &p.b0_type, &p.geometry_source,
                      &p.node_x_index, &p.node_y_index, &p.sketch_footing_count};
  }

  HeaderValues header() const { return {mark, floor, grid, qty, concrete}; }
};

}  // namespace kalvoro::engine
