/*
 * Gives the floor finish payload its list of key values in a fixed order and its conversion from
 * and to JSON. Reading and writing are both handed to the shared payload_map templates, so no rule
 * about a single key stands here; units, defaults and ranges come from the key table in the
 * header.
 */
#include "core/architecture/floor_finish_payload.h"

namespace kalvoro::architecture {

namespace {

template <class Payload>
auto members(Payload& p) {
  return std::array{&p.mark,
                    &p.floor,
                    &p.zone,
                    &p.qty,
                    &p.type,
                    &p.geometry_source,
                    &p.length,
                    &p.width,
                    &p.waste,
                    &p.skirting_length,
                    &p.coverage_mode,
                    &p.coverage_per_bag,
                    &p.material_product,
                    &p.material_brand,
                    &p.material_coverage,
                    &p.material_thickness,
                    &p.screed_mix_ratio,
                    &p.screed_thickness_mode,
                    &p.screed_thickness,
                    &p.sketch_segments,
                    &p.sketch_voids,
                    &p.sketch_no_skirting_segments,
                    &p.sketch_gross_area,
                    &p.sketch_void_area,
                    &p.sketch_net_area_base,
                    &p.sketch_perimeter,
                    &p.sketch_skirting,
                    &p.sketch_boundary_closed,
                    &p.computed_coverage_per_bag,
                    &p.computed_adhesive_bags,
                    &p.computed_screed_volume,
                    &p.computed_screed_sand,
                    &p.computed_screed_cement_kg,
                    &p.computed_screed_cement_bags};
}

}  // namespace

// The pointers lead into this object, so they hold only while it lives at the same address. The
// returned array has to match KEY_COUNT exactly: a list one entry short or long does not compile,
// but a member listed twice in place of another does.
std::array<KeyValue*, FloorFinishPayload::KEY_COUNT> FloorFinishPayload::key_values() { return members(*this); }

std::array<const KeyValue*, FloorFinishPayload::KEY_COUNT> FloorFinishPayload::key_values() const {
  return members(*this);
}

FloorFinishPayload FloorFinishPayload::from_json(const Json& data) {
  return payload_map::read_payload<FloorFinishPayload>(data);
}

Json FloorFinishPayload::to_json() const { return payload_map::write_payload(*this); }

}  // namespace kalvoro::architecture
