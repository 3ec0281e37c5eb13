#pragma once
// The slab's general data and reinforcement (SlabProps) as the slab sketch shows and
// returns them: the fifteen keys with their defaults, the millimetre values its fields
// show, and the payload built back from the fields. The key order is the stored order.
#include <array>
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "core/common/key_descriptor.h"

namespace kalvoro::geometry::boundary {

// The SlabProps keys with what the panels show for an absent, empty or zero value. The
// slab calculation reads the same keys with defaults of its own (core/engine/slab_payload.h
// takes the spellings from here).
namespace slab_props_keys {
inline constexpr KeyDescriptor mark{.key = "slabMark", .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = "slabFloor", .type = KeyType::text};
inline constexpr KeyDescriptor qty{
    .key = "slabQty", .type = KeyType::whole, .number_default = 1, .range = {1}, .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor concrete{
    .key = "slabConcrete", .type = KeyType::text, .text_default = "K250", .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor thick{.key = "slabThick",
                                     .unit = "m",
                                     .number_default = 0.12,
                                     .range = {0.07},
                                     .reading = KeyReading::blank_is_unset};
inline constexpr KeyDescriptor on_ground{.key = "slabOnGround", .type = KeyType::flag};
inline constexpr KeyDescriptor b0_thick{.key = "slabB0Thick",
                                        .unit = "m",
                                        .number_default = 0.1,
                                        .range = {0.05},
                                        .reading = KeyReading::blank_is_unset};
constexpr KeyDescriptor bar_key(std::string_view key, double fallback) {
  return {.key = key, .type = KeyType::whole, .unit = "mm", .number_default = fallback,
          .reading = KeyReading::blank_is_unset};
}
inline constexpr KeyDescriptor top_x_dia = bar_key("slab_d_atas_x", 10);
inline constexpr KeyDescriptor top_x_spacing = bar_key("slab_s_atas_x", 150);
inline constexpr KeyDescriptor bottom_x_dia = bar_key("slab_d_bawah_x", 13);
inline constexpr KeyDescriptor bottom_x_spacing = bar_key("slab_s_bawah_x", 150);
inline constexpr KeyDescriptor top_y_dia = bar_key("slab_d_atas_y", 10);
inline constexpr KeyDescriptor top_y_spacing = bar_key("slab_s_atas_y", 150);
inline constexpr KeyDescriptor bottom_y_dia = bar_key("slab_d_bawah_y", 13);
inline constexpr KeyDescriptor bottom_y_spacing = bar_key("slab_s_bawah_y", 150);

// Top x, bottom x, top y, bottom y: the order of the panels' diameters and spacings.
inline constexpr std::array<const KeyDescriptor*, 4> diameters = {&top_x_dia, &bottom_x_dia, &top_y_dia,
                                                                   &bottom_y_dia};
inline constexpr std::array<const KeyDescriptor*, 4> spacings = {&top_x_spacing, &bottom_x_spacing,
                                                                  &top_y_spacing, &bottom_y_spacing};
// The stored order.
inline constexpr std::array<const KeyDescriptor*, 15> stored_order = {
    &mark,          &floor,          &qty,           &concrete,      &thick,
    &on_ground,     &b0_thick,       &top_x_dia,     &top_x_spacing, &bottom_x_dia,
    &bottom_x_spacing, &top_y_dia,   &top_y_spacing, &bottom_y_dia,  &bottom_y_spacing};
}  // namespace slab_props_keys

inline constexpr std::array<std::string_view, 15> SLAB_PROPS_KEYS = [] {
  std::array<std::string_view, 15> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = slab_props_keys::stored_order[i]->key;
  return keys;
}();

// What the panels show for a SlabProps map. Absent, empty and zero values take the
// defaults; the fields' own ranges clamp the rest. Grades and diameters are shown as given
// (a value a list lacks is kept as an extra entry), so they stay as texts and wholes here.
struct SlabPanelValues {
  std::string mark;  // untrimmed
  std::string floor;
  long long qty = 1;  // at least 1
  std::string concrete = "K250";
  double thick_mm = 120.0;  // at least 70
  bool on_ground = false;
  double b0_mm = 100.0;  // at least 50
  // top x, bottom x, top y, bottom y
  std::array<long long, 4> diameters{10, 13, 10, 13};
  std::array<long long, 4> spacings{150, 150, 150, 150};
};

SlabPanelValues _slab_panel_values(const Json& props);

// The fifteen keys in order from what the fields hold: mark and floor trimmed, the
// thicknesses from millimetres to metres.
Json _slab_props_from_panel(const SlabPanelValues& values);

}  // namespace kalvoro::geometry::boundary
