/*
 * Connects the slab payload struct to JSON and exposes its key values as one ordered array. The
 * array holds pointers into the struct itself, so it is usable only while that struct lives and
 * stays in place.
 */
#include "core/engine/slab_payload.h"

namespace kalvoro::engine {

namespace {

template <class Payload>
auto members(Payload& p) {
  return std::array{&p.mark,
                    &p.floor,
                    &p.grid,
                    &p.qty,
                    &p.concrete,
                    &p.length,
                    &p.width,
                    &p.thick,
                    &p.b0_thick,
                    &p.on_ground,
                    &p.top_x_dia,
                    &p.top_x_spacing,
                    &p.top_y_dia,
                    &p.top_y_spacing,
                    &p.bottom_x_dia,
                    &p.bottom_x_spacing,
                    &p.bottom_y_dia,
                    &p.bottom_y_spacing,
                    &p.host_beam_marks,
                    &p.geometry_source,
                    &p.sketch_segments,
                    &p.sketch_voids,
                    &p.sketch_summary,
                    &p.sketch_boundary_closed,
                    &p.sketch_gross_area,
                    &p.sketch_void_area,
                    &p.sketch_net_area,
                    &p.sketch_perimeter,
                    &p.sketch_bounding_length,
                    &p.sketch_bounding_width};
}

}  // namespace

// The return type fixes the number of entries, so adding a key value to the member list without
// raising the count given to PayloadStruct does not compile. Writing through these pointers
// changes this payload.
std::array<KeyValue*, SlabPayload::KEY_COUNT> SlabPayload::key_values() { return members(*this); }

// On a const payload the same list yields pointers to const, so it can be read but not changed.
std::array<const KeyValue*, SlabPayload::KEY_COUNT> SlabPayload::key_values() const { return members(*this); }

SlabPayload SlabPayload::from_json(const Json& data) { return payload_map::read_payload<SlabPayload>(data); }

Json SlabPayload::to_json() const { return payload_map::write_payload(*this); }

}  // namespace kalvoro::engine
