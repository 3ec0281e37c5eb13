#pragma once
// The wall payload ("wall" items): its key table and its struct. Lengths are metres,
// diameters and spacings whole millimetres. The defaults are what the wall calculation
// reads for an absent key; the ranges are those of the wall form's fields.
#include <array>

#include "core/common/json.h"
#include "core/engine/element_header.h"
#include "core/engine/payload_keys.h"
#include "core/engine/payload_struct.h"

namespace kalvoro::engine {

namespace wall_keys {

inline constexpr KeyDescriptor mark{.key = "wallMark", .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = "wallFloor", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor grid{.key = "wallGrid", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor qty{.key = "wallQty", .type = KeyType::whole, .number_default = 1, .range = {1, 9999}};
inline constexpr KeyDescriptor concrete{.key = "wallConcrete", .type = KeyType::text, .text_default = "K225"};
inline constexpr KeyDescriptor length{.key = "wallLength", .type = KeyType::real, .unit = "m", .range = {0.5, 100}};
inline constexpr KeyDescriptor height{.key = "wallHeight", .type = KeyType::real, .unit = "m", .range = {0.5, 20}};
inline constexpr KeyDescriptor thick{.key = "wallThick", .type = KeyType::real, .unit = "m", .range = {0.1, 1}};
// The depth the vertical bars run on into the element below.
inline constexpr KeyDescriptor embed_depth{
    .key = "wallEmbedDepth", .type = KeyType::real, .unit = "m", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor vert_dia_l1 = bar_diameter_key("wall_d_vert_l1", 12);
inline constexpr KeyDescriptor vert_spacing_l1 = bar_spacing_key("wall_s_vert_l1", 200);
inline constexpr KeyDescriptor hor_dia_l1 = bar_diameter_key("wall_d_hor_l1", 12);
inline constexpr KeyDescriptor hor_spacing_l1 = bar_spacing_key("wall_s_hor_l1", 200);
inline constexpr KeyDescriptor layer2_enabled{.key = "wallLayer2Enabled", .type = KeyType::flag};
// Absent layer-2 diameters are those of layer 1.
inline constexpr KeyDescriptor vert_dia_l2 = bar_diameter_key("wall_d_vert_l2", 0);
inline constexpr KeyDescriptor vert_spacing_l2 = bar_spacing_key("wall_s_vert_l2", 200);
inline constexpr KeyDescriptor hor_dia_l2 = bar_diameter_key("wall_d_hor_l2", 0);
inline constexpr KeyDescriptor hor_spacing_l2 = bar_spacing_key("wall_s_hor_l2", 200);
inline constexpr KeyDescriptor base_host_mark{.key = "wallBaseHostMark", .type = KeyType::text};
inline constexpr KeyDescriptor top_host_mark{.key = "wallTopHostMark", .type = KeyType::text};
// Set on the items built from a sketch: the family mark and the sketch they came from.
inline constexpr KeyDescriptor base_mark{.key = "wallBaseMark", .type = KeyType::text};
inline constexpr KeyDescriptor sketch_payload{.key = "wallSketchPayload", .type = KeyType::map};

}  // namespace wall_keys

struct WallPayload : PayloadStruct<WallPayload, 22> {
  KeyValue mark{wall_keys::mark};
  KeyValue floor{wall_keys::floor};
  KeyValue grid{wall_keys::grid};
  KeyValue qty{wall_keys::qty};
  KeyValue concrete{wall_keys::concrete};
  KeyValue length{wall_keys::length};
  KeyValue height{wall_keys::height};
  KeyValue thick{wall_keys::thick};
  KeyValue embed_depth{wall_keys::embed_depth};
  KeyValue vert_dia_l1{wall_keys::vert_dia_l1};
  KeyValue vert_spacing_l1{wall_keys::vert_spacing_l1};
  KeyValue hor_dia_l1{wall_keys::hor_dia_l1};
  KeyValue hor_spacing_l1{wall_keys::hor_spacing_l1};
  KeyValue layer2_enabled{wall_keys::layer2_enabled};
  KeyValue vert_dia_l2{wall_keys::vert_dia_l2};
  KeyValue vert_spacing_l2{wall_keys::vert_spacing_l2};
  KeyValue hor_dia_l2{wall_keys::hor_dia_l2};
  KeyValue hor_spacing_l2{wall_keys::hor_spacing_l2};
  KeyValue base_host_mark{wall_keys::base_host_mark};
  KeyValue top_host_mark{wall_keys::top_host_mark};
  KeyValue base_mark{wall_keys::base_mark};
  KeyValue sketch_payload{wall_keys::sketch_payload};
  // The key values in table order, the order a new payload is written in.
  template <class Self>
  static auto members(Self& p) {
    return std::array{&p.mark, &p.floor, &p.grid, &p.qty, &p.concrete, &p.length, &p.height, &p.thick, &p.embed_depth,
                      &p.vert_dia_l1, &p.vert_spacing_l1, &p.hor_dia_l1, &p.hor_spacing_l1, &p.layer2_enabled,
                      &p.vert_dia_l2, &p.vert_spacing_l2, &p.hor_dia_l2, &p.hor_spacing_l2, &p.base_host_mark,
                      &p.top_host_mark, &p.base_mark, &p.sketch_payload};
  }

  HeaderValues header() const { return {mark, floor, grid, qty, concrete}; }
};

}  // namespace kalvoro::engine
