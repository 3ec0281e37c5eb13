#pragma once
// The opening payload ("opening" items): its key table and its struct. Sizes are metres.
// The defaults are what the opening calculation and the opening lookup read for an absent
// key; the ranges are those of the opening form's fields.
#include <array>

#include "core/architecture/architecture_payload_keys.h"
#include "core/common/json.h"
#include "core/engine/payload_struct.h"

namespace kalvoro::architecture {

namespace opening_keys {

inline constexpr KeyDescriptor mark{.key = "opMark", .type = KeyType::text, .text_default = "OP"};
// The kind in the title: "Door", "Window", "Vent", "Shaft", "Niche" or "Custom".
inline constexpr KeyDescriptor type{.key = "opType", .type = KeyType::text, .text_default = "Custom"};
inline constexpr KeyDescriptor floor{.key = "opFloor", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor zone{.key = "opZone", .type = KeyType::text, .text_default = "-"};
// The host the opening belongs to: its category ("masonry_wall", "wall_finish", "paint"
// or "custom") and its mark; "-" names none.
inline constexpr KeyDescriptor host_category{.key = "opHostCategory", .type = KeyType::text};
inline constexpr KeyDescriptor host_mark{.key = "opHostMark", .type = KeyType::text};
inline constexpr KeyDescriptor width{.key = "opWidth", .unit = "m", .range = {0.05, 20}};
inline constexpr KeyDescriptor height{.key = "opHeight", .unit = "m", .range = {0.05, 20}};
inline constexpr KeyDescriptor qty{.key = "opQty", .type = KeyType::whole, .number_default = 1, .range = {1, 9999}};
// Stored with the item; no calculation reads it, nor the finish flag and the notes.
inline constexpr KeyDescriptor sill_height{.key = "opSillHeight", .unit = "m", .range = {0, 10}};
// Whether the host wall, its finish and the paint on it leave the opening out.
inline constexpr KeyDescriptor deduct_wall{.key = "opDeductWall", .type = KeyType::flag};
inline constexpr KeyDescriptor deduct_finish{.key = "opDeductFinish", .type = KeyType::flag};
inline constexpr KeyDescriptor deduct_paint{.key = "opDeductPaint", .type = KeyType::flag};
inline constexpr KeyDescriptor notes{.key = "opNotes", .type = KeyType::text};

}  // namespace opening_keys

struct OpeningPayload : engine::PayloadStruct<OpeningPayload, 14> {
  KeyValue mark{opening_keys::mark};
  KeyValue type{opening_keys::type};
  KeyValue floor{opening_keys::floor};
  KeyValue zone{opening_keys::zone};
  KeyValue host_category{opening_keys::host_category};
  KeyValue host_mark{opening_keys::host_mark};
  KeyValue width{opening_keys::width};
  KeyValue height{opening_keys::height};
  KeyValue qty{opening_keys::qty};
  KeyValue sill_height{opening_keys::sill_height};
  KeyValue deduct_wall{opening_keys::deduct_wall};
  KeyValue deduct_finish{opening_keys::deduct_finish};
  KeyValue deduct_paint{opening_keys::deduct_paint};
  KeyValue notes{opening_keys::notes};
  // The key values in table order, the order a new payload is written in.
  template <class Self>
  static auto members(Self& p) {
    return std::array{&p.mark, &p.type, &p.floor, &p.zone, &p.host_category, &p.host_mark, &p.width, &p.height, &p.qty,
                      &p.sill_height, &p.deduct_wall, &p.deduct_finish, &p.deduct_paint, &p.notes};
  }

};

}  // namespace kalvoro::architecture
