/*
 * Lists the key values of an opening once and reads and writes its Json through that list. Both
 * key_values() overloads use the members() template, while from_json() and to_json() leave the
 * work to payload_map.
 */
#include "core/architecture/opening_payload.h"

namespace kalvoro::architecture {

namespace {

template <class Payload>
auto members(Payload& p) {
  // The order matters to whoever walks the list. Its length must equal KEY_COUNT, or key_values()
  // does not compile.
  return std::array{&p.mark,
                    &p.type,
                    &p.floor,
                    &p.zone,
                    &p.host_category,
                    &p.host_mark,
                    &p.width,
                    &p.height,
                    &p.qty,
                    &p.sill_height,
                    &p.deduct_wall,
                    &p.deduct_finish,
                    &p.deduct_paint,
                    &p.notes};
}

}  // namespace

std::array<KeyValue*, OpeningPayload::KEY_COUNT> OpeningPayload::key_values() { return members(*this); }

std::array<const KeyValue*, OpeningPayload::KEY_COUNT> OpeningPayload::key_values() const { return members(*this); }

OpeningPayload OpeningPayload::from_json(const Json& data) { return payload_map::read_payload<OpeningPayload>(data); }

Json OpeningPayload::to_json() const { return payload_map::write_payload(*this); }

}  // namespace kalvoro::architecture
