/*
 * Gives the ceiling payload its second key order, the one for the manual form.
 */
#include "core/architecture/ceiling_payload.h"

namespace kalvoro::architecture {

// The sketch keys and the geometry source are left out. The list must match MANUAL_KEY_COUNT: a
// shorter one still compiles and leaves null pointers at the end.
std::array<const KeyValue*, CeilingPayload::MANUAL_KEY_COUNT> CeilingPayload::manual_key_values() const {
  return {&mark,          &floor,           &zone,          &qty,
          &system_type,   &system_label,    &type,          &board_type,
          &board_length,  &board_width,     &board_thickness, &main_profile,
          &secondary_profile, &perimeter_profile, &profile_length, &length,
          &width,         &drop,            &waste,         &main_spacing,
          &secondary_spacing, &hanger_spacing, &first_hanger_offset, &screw_board_factor,
          &screw_frame_factor, &joint_tape_factor, &joint_compound_factor};
}

Json CeilingPayload::to_manual_json() const { return write_payload_in_order(manual_key_values(), key_values(), rest); }

}  // namespace kalvoro::architecture
