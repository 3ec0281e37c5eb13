/*
 * Lists the footing's key values in one fixed order, through which payload_map reads them from
 * JSON and writes them back.
 */
#include "core/engine/footing_payload.h"

namespace kalvoro::engine {

namespace {

template <class Payload>
auto members(Payload& p) {
  // Keys set after reading are appended in this order, and a count other than KEY_COUNT fails to
  // compile.
  return std::array{&p.mark,          &p.floor,           &p.grid,          &p.qty,
                    &p.concrete,      &p.length,          &p.width,         &p.thick,
                    &p.top_x_dia,     &p.top_x_spacing,   &p.top_y_dia,     &p.top_y_spacing,
                    &p.bottom_x_dia,  &p.bottom_x_spacing, &p.bottom_y_dia, &p.bottom_y_spacing,
                    &p.b0_thick,      &p.form_type,       &p.b0_type,       &p.geometry_source,
                    &p.node_x_index,  &p.node_y_index,    &p.sketch_footing_count};
}

}  // namespace

std::array<KeyValue*, FootingPayload::KEY_COUNT> FootingPayload::key_values() { return members(*this); }

std::array<const KeyValue*, FootingPayload::KEY_COUNT> FootingPayload::key_values() const { return members(*this); }

FootingPayload FootingPayload::from_json(const Json& data) { return payload_map::read_payload<FootingPayload>(data); }

// Keys outside the table come back out of rest in their stored places.
Json FootingPayload::to_json() const { return payload_map::write_payload(*this); }

}  // namespace kalvoro::engine
