/*
 * Gives the two stairs records ordered lists of pointers to their key values and hands JSON
 * reading and writing to the shared payload_map templates. The pointers lead into the record
 * itself, so a list is usable only while that record lives. Const and non-const access share one
 * template per record, which keeps both orders the same. from_json builds a new record and to_json
 * leaves its own unchanged.
 */
#include "core/engine/stairs_payload.h"

namespace kalvoro::engine {

namespace {

template <class Payload>
auto members(Payload& p) {
  return std::array{&p.mark,
                    &p.model,
                    &p.floor,
                    &p.grid,
                    &p.qty,
                    &p.input_mode,
                    &p.concrete,
                    &p.width,
                    &p.riser,
                    &p.tread,
                    &p.span,
                    &p.thick,
                    &p.steps,
                    &p.f1_main_top_dia,
                    &p.f1_main_top_spacing,
                    &p.f1_main_bottom_dia,
                    &p.f1_main_bottom_spacing,
                    &p.f1_dist_dia,
                    &p.f1_dist_spacing,
                    &p.landing_length,
                    &p.landing_width,
                    &p.landing_thick,
                    &p.land_main_top_dia,
                    &p.land_main_top_spacing,
                    &p.land_main_bottom_dia,
                    &p.land_main_bottom_spacing,
                    &p.land_dist_dia,
                    &p.land_dist_spacing,
                    &p.f1_dist_top_dia,
                    &p.f1_dist_bottom_dia,
                    &p.f1_dist_top_spacing,
                    &p.f1_dist_bottom_spacing,
                    &p.bordes_enabled,
                    &p.bordes_manual,
                    &p.bd_main_top_dia,
                    &p.bd_main_top_spacing,
                    &p.bd_main_bottom_dia,
                    &p.bd_main_bottom_spacing,
                    &p.bd_dist_dia,
                    &p.bd_dist_spacing,
                    &p.flight2_length,
                    &p.flight2_manual,
                    &p.f2_main_top_dia,
                    &p.f2_main_top_spacing,
                    &p.f2_main_bottom_dia,
                    &p.f2_main_bottom_spacing,
                    &p.f2_dist_top_dia,
                    &p.f2_dist_bottom_dia,
                    &p.f2_dist_top_spacing,
                    &p.f2_dist_bottom_spacing,
                    &p.profile_data,
                    &p.profile_review};
}

// Record is deduced from the caller: a const record gives const KeyValue pointers, a plain one
// gives writable pointers. The array size comes from the list, so a field added or dropped here
// without changing the 21 in StairsProfileRecord's base stops the build. A swapped or repeated
// field still compiles.
template <class Record>
auto profile_members(Record& p) {
  return std::array{&p.stair_type,
                    &p.concrete,
                    &p.floor_height,
                    &p.rise,
                    &p.tread,
                    &p.step_count,
                    &p.flight1_step_count,
                    &p.flight2_step_count,
                    &p.total_step_count,
                    &p.landing_length,
                    &p.stair_width,
                    &p.waist_thickness,
                    &p.total_rise,
                    &p.total_run,
                    &p.flight1_run,
                    &p.flight2_run,
                    &p.flight1_slope,
                    &p.flight2_slope,
                    &p.slope_length,
                    &p.angle_deg,
                    &p.height_gap};
}

}  // namespace

// Class scope is searched before the namespace, so this call resolves to the static members
// template inside StairsPayload in the header. The key order of this payload is therefore set
// there, and the list must hold KEY_COUNT entries to fit the return type.
std::array<KeyValue*, StairsPayload::KEY_COUNT> StairsPayload::key_values() { return members(*this); }

std::array<const KeyValue*, StairsPayload::KEY_COUNT> StairsPayload::key_values() const { return members(*this); }

StairsPayload StairsPayload::from_json(const Json& data) { return payload_map::read_payload<StairsPayload>(data); }

Json StairsPayload::to_json() const { return payload_map::write_payload(*this); }

std::array<KeyValue*, StairsProfileRecord::KEY_COUNT> StairsProfileRecord::key_values() {
  return profile_members(*this);
}

// Here *this is const, so the same template yields read-only pointers, as a const to_json needs.
std::array<const KeyValue*, StairsProfileRecord::KEY_COUNT> StairsProfileRecord::key_values() const {
  return profile_members(*this);
}

// The record type is named explicitly because payload_map cannot deduce it from the JSON argument
// alone.
StairsProfileRecord StairsProfileRecord::from_json(const Json& data) {
  return payload_map::read_payload<StairsProfileRecord>(data);
}

Json StairsProfileRecord::to_json() const { return payload_map::write_payload(*this); }

}  // namespace kalvoro::engine
