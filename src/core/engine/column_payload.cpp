/*
 * Exposes the fields of a column payload as one ordered array of pointers and converts the payload
 * from and to JSON. The conversions hold no rule for a single key: they pass the whole struct type
 * to payload_map.
 */
#include "core/engine/column_payload.h"

namespace kalvoro::engine {

namespace {

template <class Payload>
auto members(Payload& p) {
  return std::array{&p.mark,
                    &p.floor,
                    &p.grid,
                    &p.qty,
                    &p.concrete,
                    &p.embed_depth,
                    &p.segments,
                    &p.height,
                    &p.width,
                    &p.depth,
                    &p.main_bar,
                    &p.main_dia,
                    &p.support_tie_dia,
                    &p.support_tie_space,
                    &p.mid_tie_dia,
                    &p.mid_tie_space,
                    &p.hook_dia,
                    &p.hook_count_x,
                    &p.hook_count_y,
                    &p.hook_support_space,
                    &p.hook_mid_space,
                    &p.tie_dia,
                    &p.tie_space,
                    &p.column_id,
                    &p.legacy_column_id,
                    &p.base_mark,
                    &p.template_name,
                    &p.item_shape,
                    &p.col_item_shape,
                    &p.shape,
                    &p.custom_profile,
                    &p.profile,
                    &p.row_width,
                    &p.row_depth,
                    &p.total_height,
                    &p.sketch_axis_segments,
                    &p.sketch_x_axes,
                    &p.sketch_y_axes,
                    &p.sketch_columns,
                    &p.sketch_selected_column_id,
                    &p.sketch_template_props,
                    &p.sketch_summary};
}

}  // namespace

// The pointers reach into this object, so they are valid only while it lives. The return compiles
// only if the list has exactly KEY_COUNT entries of one pointer type, so a new field has to enter
// both the list and the count.
std::array<KeyValue*, ColumnPayload::KEY_COUNT> ColumnPayload::key_values() { return members(*this); }

// A const payload yields pointers to const in the same order, so an index names the same key in
// both overloads: 0 is mark, 6 is segments, 41 is sketch_summary.
std::array<const KeyValue*, ColumnPayload::KEY_COUNT> ColumnPayload::key_values() const { return members(*this); }

ColumnPayload ColumnPayload::from_json(const Json& data) { return payload_map::read_payload<ColumnPayload>(data); }

Json ColumnPayload::to_json() const { return payload_map::write_payload(*this); }

}  // namespace kalvoro::engine
