/*
 * Maps each wall-finish setting to its two payload members and reads or writes it through that
 * pairing. finish_names() decides which member the form writes first; finish_as_written() follows
 * that order, finish_as_stored() puts the mwWallFinish member first, and set_finish() fills both
 * so the two readings agree.
 */
#include "core/architecture/masonry_wall_payload.h"

namespace kalvoro::architecture {

namespace {

// The two names of each wall-finish setting: the one the form writes it under first.
using Member = engine::KeyValue MasonryWallPayload::*;
struct FinishNames {
  Member written;
  Member twin;
  // Tells finish_as_stored() which of the two members belongs to the mwWallFinish family.
  bool written_is_wall_finish;
};

FinishNames finish_names(WallFinishSetting setting) {
  using P = MasonryWallPayload;
  switch (setting) {
    case WallFinishSetting::enabled: return {&P::ceramic_enabled, &P::wall_finish_enabled, false};
    case WallFinishSetting::apply_side: return {&P::ceramic_apply_side, &P::wall_finish_apply_side, false};
    case WallFinishSetting::height_mode: return {&P::ceramic_height_mode, &P::wall_finish_height_mode, false};
    case WallFinishSetting::custom_height: return {&P::ceramic_custom_height, &P::wall_finish_custom_height, false};
    case WallFinishSetting::material: return {&P::wall_finish_material, &P::ceramic_material, true};
    case WallFinishSetting::size_label: return {&P::wall_finish_size_label, &P::ceramic_size_label, true};
    case WallFinishSetting::waste: return {&P::wall_finish_waste, &P::ceramic_waste, true};
    case WallFinishSetting::coverage: return {&P::wall_finish_coverage_per_bag, &P::ceramic_coverage_per_bag, true};
  }
  // Reached only by a value outside the enum; it is then treated as the material.
  return {&P::wall_finish_material, &P::ceramic_material, true};
}

}  // namespace

const engine::KeyValue& MasonryWallPayload::finish_as_written(WallFinishSetting setting) const {
  const FinishNames names = finish_names(setting);
  const KeyValue& written = this->*names.written;
  // With neither name present the twin is returned, and its default is the one read.
  return written.present() ? written : this->*names.twin;
}

const engine::KeyValue& MasonryWallPayload::finish_as_stored(WallFinishSetting setting) const {
  const FinishNames names = finish_names(setting);
  const KeyValue& wall_finish = this->*(names.written_is_wall_finish ? names.written : names.twin);
  // The two readings can differ only for the first four settings, where the ceramic member is the
  // written one.
  const KeyValue& ceramic = this->*(names.written_is_wall_finish ? names.twin : names.written);
  return wall_finish.present() ? wall_finish : ceramic;
}

void MasonryWallPayload::set_finish(WallFinishSetting setting, const Json& value) {
  const FinishNames names = finish_names(setting);
  (this->*names.written).set(value);
  (this->*names.twin).set(value);
}

}  // namespace kalvoro::architecture
