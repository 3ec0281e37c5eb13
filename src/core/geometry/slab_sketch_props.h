#pragma once
// The slab's general data and reinforcement (SlabProps) as the slab sketch shows and
// returns them: the fifteen keys with their defaults, the millimetre values its fields
// show, and the payload built back from the fields. The key order is the stored order.
#include <array>
#include <string>
#include <string_view>

#include "core/common/json.h"

namespace kalvoro::geometry::boundary {

inline constexpr std::array<std::string_view, 15> SLAB_PROPS_KEYS = {
    "slabMark",       "slabFloor",      "slabQty",        "slabConcrete",   "slabThick",
    "slabOnGround",   "slabB0Thick",    "slab_d_atas_x",  "slab_s_atas_x",  "slab_d_bawah_x",
    "slab_s_bawah_x", "slab_d_atas_y",  "slab_s_atas_y",  "slab_d_bawah_y", "slab_s_bawah_y"};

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
