/*
 * Ties the round column struct to the shared JSON mapping and exposes its fields as an array of
 * pointers, which the round column calculation walks to read a chosen part of the keys.
 */
#include "core/engine/round_column_payload.h"

namespace kalvoro::engine {

namespace {

template <class Payload>
auto members(Payload& p) {
  return std::array{&p.mark,
                    &p.floor,
                    &p.grid,
                    &p.qty,
                    &p.concrete,
                    &p.height,
                    &p.diameter,
                    &p.embed_depth,
                    &p.main_bar,
                    &p.main_dia,
                    &p.spiral_dia,
                    &p.hook_dia,
                    &p.pitch,
                    &p.hook_support_space,
                    &p.hook_mid_space,
                    &p.hook_count_x,
                    &p.hook_count_y,
                    &p.spiral_hook,
                    &p.segments,
                    &p.column_id,
                    &p.base_mark,
                    &p.sketch_axis_segments,
                    &p.sketch_x_axes,
                    &p.sketch_y_axes,
                    &p.sketch_columns,
                    &p.sketch_selected_column_id,
                    &p.sketch_template_props,
                    &p.sketch_summary};
}

}  // namespace

// The call resolves to the static members template of the struct, so the order is set there. The
// pointers are mutable and lead into this object: reading through them fills the payload itself,
// and they end with it.
std::array<KeyValue*, RoundColumnPayload::KEY_COUNT> RoundColumnPayload::key_values() { return members(*this); }

std::array<const KeyValue*, RoundColumnPayload::KEY_COUNT> RoundColumnPayload::key_values() const {
  return members(*this);
}

// Goes through the general mapping, without the skipping of sketch maps that
// calculate_round_column does for itself.
RoundColumnPayload RoundColumnPayload::from_json(const Json& data) {
  return payload_map::read_payload<RoundColumnPayload>(data);
}

Json RoundColumnPayload::to_json() const { return payload_map::write_payload(*this); }

}  // namespace kalvoro::engine
