/*
 * Gives the wall payload its list of key values and its conversion from and to Json, which goes
 * through the shared payload_map helpers.
 */
#include "core/engine/wall_payload.h"

namespace kalvoro::engine {

namespace {

template <class Payload>
auto members(Payload& p) {
  return std::array{&p.mark,           &p.floor,          &p.grid,           &p.qty,
                    &p.concrete,       &p.length,         &p.height,         &p.thick,
                    &p.embed_depth,    &p.vert_dia_l1,    &p.vert_spacing_l1, &p.hor_dia_l1,
                    &p.hor_spacing_l1, &p.layer2_enabled, &p.vert_dia_l2,    &p.vert_spacing_l2,
                    &p.hor_dia_l2,     &p.hor_spacing_l2, &p.base_host_mark, &p.top_host_mark,
                    &p.base_mark,      &p.sketch_payload};
}

}  // namespace

// The pointers reach into this object, so they are valid only while it lives, and a copy of the
// payload needs its own list. Writing through them changes the payload itself.
std::array<KeyValue*, WallPayload::KEY_COUNT> WallPayload::key_values() { return members(*this); }

std::array<const KeyValue*, WallPayload::KEY_COUNT> WallPayload::key_values() const { return members(*this); }

WallPayload WallPayload::from_json(const Json& data) { return payload_map::read_payload<WallPayload>(data); }

Json WallPayload::to_json() const { return payload_map::write_payload(*this); }

}  // namespace kalvoro::engine
