#include "core/architecture/ceiling_payload.h"

namespace kalvoro::architecture {

namespace {

template <class Payload>
auto members(Payload& p) {
  return std::array{&p.mark,
                    &p.floor,
                    &p.zone,
                    &p.qty,
                    &p.geometry_source,
                    &p.sketch_segments,
                    &p.sketch_voids,
                    &p.sketch_gross_area,
                    &p.sketch_void_area,
                    &p.sketch_net_area,
                    &p.sketch_perimeter,
                    &p.sketch_boundary_closed,
                    &p.length,
                    &p.width,
                    &p.system_type,
                    &p.system_label,
                    &p.type,
                    &p.board_type,
                    &p.board_length,
                    &p.board_width,
                    &p.board_thickness,
                    &p.main_profile,
                    &p.secondary_profile,
                    &p.perimeter_profile,
                    &p.profile_length,
                    &p.drop,
                    &p.waste,
                    &p.main_spacing,
                    &p.secondary_spacing,
                    &p.hanger_spacing,
                    &p.first_hanger_offset,
                    &p.screw_board_factor,
                    &p.screw_frame_factor,
                    &p.joint_tape_factor,
                    &p.joint_compound_factor};
}

}  // namespace

std::array<KeyValue*, CeilingPayload::KEY_COUNT> CeilingPayload::key_values() { return members(*this); }

std::array<const KeyValue*, CeilingPayload::KEY_COUNT> CeilingPayload::key_values() const { return members(*this); }

std::array<const KeyValue*, CeilingPayload::MANUAL_KEY_COUNT> CeilingPayload::manual_key_values() const {
  return {&mark,          &floor,           &zone,          &qty,
          &system_type,   &system_label,    &type,          &board_type,
          &board_length,  &board_width,     &board_thickness, &main_profile,
          &secondary_profile, &perimeter_profile, &profile_length, &length,
          &width,         &drop,            &waste,         &main_spacing,
          &secondary_spacing, &hanger_spacing, &first_hanger_offset, &screw_board_factor,
          &screw_frame_factor, &joint_tape_factor, &joint_compound_factor};
}

CeilingPayload CeilingPayload::from_json(const Json& data) { return payload_map::read_payload<CeilingPayload>(data); }

Json CeilingPayload::to_json() const { return payload_map::write_payload(*this); }

Json CeilingPayload::to_manual_json() const { return write_payload_in_order(manual_key_values(), key_values(), rest); }

}  // namespace kalvoro::architecture
