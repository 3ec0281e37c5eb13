/*
 * Carries a paint payload between JSON and its key values: reading and writing go through
 * payload_map, and both key_values overloads take their pointers from one ordered list.
 */
#include "core/architecture/paint_payload.h"

namespace kalvoro::architecture {

namespace {

template <class Payload>
auto members(Payload& p) {
  // The pointers lead into p itself, so p has to outlive the array; a const payload gives const
  // pointers.
  return std::array{&p.mark,
                    &p.floor,
                    &p.zone,
                    &p.qty,
                    &p.host_source,
                    &p.host_mark,
                    &p.type,
                    &p.coverage,
                    &p.coats,
                    &p.manual_area,
                    &p.waste};
}

}  // namespace

std::array<KeyValue*, PaintPayload::KEY_COUNT> PaintPayload::key_values() { return members(*this); }

std::array<const KeyValue*, PaintPayload::KEY_COUNT> PaintPayload::key_values() const { return members(*this); }

PaintPayload PaintPayload::from_json(const Json& data) { return payload_map::read_payload<PaintPayload>(data); }

Json PaintPayload::to_json() const { return payload_map::write_payload(*this); }

}  // namespace kalvoro::architecture
