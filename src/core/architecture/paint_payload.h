#pragma once
// The paint payload ("paint" items): its key table and its struct. Areas are m2, the
// coverage m2 per litre, the waste a per cent. The defaults are what the paint calculation
// reads for an absent key; the ranges are those of the paint form's fields.
#include <array>

#include "core/architecture/architecture_payload_keys.h"
#include "core/common/json.h"
#include "core/engine/payload_struct.h"

namespace kalvoro::architecture {

namespace paint_keys {

inline constexpr KeyDescriptor mark{.key = "paintMark", .type = KeyType::text, .text_default = "PT"};
inline constexpr KeyDescriptor floor{.key = "paintFloor", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor zone{.key = "paintZone", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor qty{.key = "paintQty", .type = KeyType::whole, .number_default = 1, .range = {1, 9999}};
// The host's category, read lower-cased ("wall_finish", "masonry_wall" or "ceiling"), and its mark.
inline constexpr KeyDescriptor host_source{
    .key = "paintHostSource", .type = KeyType::text, .text_default = "wall_finish"};
inline constexpr KeyDescriptor host_mark{.key = "paintHostMark", .type = KeyType::text};
inline constexpr KeyDescriptor type{.key = "paintType", .type = KeyType::text, .text_default = "Paint"};
inline constexpr KeyDescriptor coverage{
    .key = "paintCoverage", .unit = "m2/L", .number_default = 10.0, .range = {0.1, 50}};
inline constexpr KeyDescriptor coats{
    .key = "paintCoats", .type = KeyType::whole, .number_default = 1, .range = {1, 10}};
// The area painted when no host is linked or found.
inline constexpr KeyDescriptor manual_area{.key = "paintManualArea", .unit = "m2", .range = {0, 99999}};
inline constexpr KeyDescriptor waste{.key = "paintWaste", .unit = "%", .range = {0, 50}};

}  // namespace paint_keys

struct PaintPayload : engine::PayloadStruct<PaintPayload, 11> {
  KeyValue mark{paint_keys::mark};
  KeyValue floor{paint_keys::floor};
  KeyValue zone{paint_keys::zone};
  KeyValue qty{paint_keys::qty};
  KeyValue host_source{paint_keys::host_source};
  KeyValue host_mark{paint_keys::host_mark};
  KeyValue type{paint_keys::type};
  KeyValue coverage{paint_keys::coverage};
  KeyValue coats{paint_keys::coats};
  KeyValue manual_area{paint_keys::manual_area};
  KeyValue waste{paint_keys::waste};
  // The key values in table order, the order a new payload is written in.
  template <class Self>
  static auto members(Self& p) {
    return std::array{&p.mark, &p.floor, &p.zone, &p.qty, &p.host_source, &p.host_mark, &p.type, &p.coverage, &p.coats,
                      &p.manual_area, &p.waste};
  }

};

}  // namespace kalvoro::architecture
