/*
 * Gives the retaining-wall struct its JSON conversion and a way to walk its fields without naming
 * them. Both conversions are handed to payload_map, so nothing here treats a single key specially;
 * names, defaults and ranges come from the descriptors the fields were built with.
 */
#include "core/engine/retaining_wall_payload.h"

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
                    &p.height,
                    &p.base_width,
                    &p.stem_thick,
                    &p.vert_dia_l1,
                    &p.vert_spacing_l1,
                    &p.hor_dia_l1,
                    &p.hor_spacing_l1,
                    &p.layer2_enabled,
                    &p.vert_dia_l2,
                    &p.vert_spacing_l2,
                    &p.hor_dia_l2,
                    &p.hor_spacing_l2,
                    &p.heel_main_top_dia,
                    &p.heel_main_top_spacing,
                    &p.heel_main_bottom_dia,
                    &p.heel_main_bottom_spacing,
                    &p.heel_dist_top_dia,
                    &p.heel_dist_top_spacing,
                    &p.b0_thick,
                    &p.form_type,
                    &p.b0_type,
                    &p.thick,
                    &p.heel_length,
                    &p.heel_thick,
                    &p.heel_b0_thick,
                    &p.heel_form_type,
                    &p.heel_dist_bottom_dia,
                    &p.heel_dist_bottom_spacing,
                    &p.base_mark,
                    &p.sketch_payload};
}

}  // namespace

// The unqualified call finds the struct's own static members template, because class scope is
// searched before the enclosing namespace. Its deduced array length must equal KEY_COUNT, or the
// return does not compile.
std::array<KeyValue*, RetainingWallPayload::KEY_COUNT> RetainingWallPayload::key_values() { return members(*this); }

std::array<const KeyValue*, RetainingWallPayload::KEY_COUNT> RetainingWallPayload::key_values() const {
  // Here *this is const, so the same template deduces pointers to const and callers can inspect
  // the values but not change them.
  return members(*this);
}

RetainingWallPayload RetainingWallPayload::from_json(const Json& data) { return payload_map::read_payload<RetainingWallPayload>(data); }

Json RetainingWallPayload::to_json() const { return payload_map::write_payload(*this); }

}  // namespace kalvoro::engine
