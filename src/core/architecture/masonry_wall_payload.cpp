#include "core/architecture/masonry_wall_payload.h"

namespace kalvoro::architecture {

namespace {

template <class Payload>
auto members(Payload& p) {
  return std::array{&p.mark,
                    &p.floor,
                    &p.zone,
                    &p.qty,
                    &p.type_name,
                    &p.core_material,
                    &p.module_width,
                    &p.module_height,
                    &p.mortar_coeff,
                    &p.coverage_mode,
                    &p.coverage_per_bag,
                    &p.geometry_source,
                    &p.length,
                    &p.height,
                    &p.thickness,
                    &p.layer_factor,
                    &p.waste,
                    &p.plaster_enabled,
                    &p.plaster_apply_side,
                    &p.plaster_mode,
                    &p.plaster_thickness_mm,
                    &p.plaster_mix_ratio,
                    &p.plaster_instant_product,
                    &p.plaster_instant_product_label,
                    &p.plaster_coverage_per_bag,
                    &p.plaster_reference_thickness_mm,
                    &p.acian_enabled,
                    &p.acian_apply_side,
                    &p.acian_height_mode,
                    &p.acian_custom_height,
                    &p.acian_coverage_per_bag,
                    &p.ceramic_enabled,
                    &p.ceramic_apply_side,
                    &p.ceramic_height_mode,
                    &p.ceramic_custom_height,
                    &p.wall_finish_template_mark,
                    &p.wall_finish_template_label,
                    &p.wall_finish_enabled,
                    &p.wall_finish_apply_side,
                    &p.wall_finish_height_mode,
                    &p.wall_finish_custom_height,
                    &p.wall_finish_material,
                    &p.wall_finish_size_label,
                    &p.wall_finish_waste,
                    &p.wall_finish_coverage_per_bag,
                    &p.ceramic_material,
                    &p.ceramic_size_label,
                    &p.ceramic_waste,
                    &p.ceramic_coverage_per_bag,
                    &p.workspace_material_rows,
                    &p.finish_scope,
                    &p.finish_selected_segment_index,
                    &p.finish_selected_segment_indexes,
                    &p.adhesive_product,
                    &p.adhesive_brand,
                    &p.adhesive_coverage,
                    &p.adhesive_thickness,
                    &p.sketch_segment_prefix,
                    &p.sketch_segments,
                    &p.sketch_openings,
                    &p.sketch_practical_columns,
                    &p.sketch_practical_beams,
                    &p.sketch_main_columns,
                    &p.sketch_finish_assignments,
                    &p.sketch_selected_segment_index,
                    &p.sketch_selected_segment_indices,
                    &p.sketch_total_length,
                    &p.sketch_gross_area,
                    &p.sketch_opening_area,
                    &p.sketch_practical_column_count,
                    &p.sketch_practical_beam_count,
                    &p.sketch_main_column_count,
                    &p.sketch_height_min,
                    &p.sketch_height_max,
                    &p.practical_length,
                    &p.practical_column_width,
                    &p.practical_column_depth,
                    &p.practical_concrete,
                    &p.practical_main_bar_count,
                    &p.practical_main_dia,
                    &p.practical_stirrup_dia,
                    &p.practical_stirrup_spacing,
                    &p.practical_wiremesh,
                    &p.practical_beam_length,
                    &p.practical_beam_width,
                    &p.practical_beam_depth,
                    &p.practical_beam_concrete,
                    &p.practical_beam_main_bar_count,
                    &p.practical_beam_main_dia,
                    &p.practical_beam_stirrup_dia,
                    &p.practical_beam_stirrup_spacing,
                    &p.practical_beam_wiremesh,
                    &p.main_column_width,
                    &p.main_column_depth,
                    &p.edit_item_id};
}

// The two names of each wall-finish setting: the one the form writes it under first.
using Member = engine::KeyValue MasonryWallPayload::*;
struct FinishNames {
  Member written;
  Member twin;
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
  return {&P::wall_finish_material, &P::ceramic_material, true};
}

}  // namespace

std::array<engine::KeyValue*, MasonryWallPayload::KEY_COUNT> MasonryWallPayload::key_values() { return members(*this); }

std::array<const engine::KeyValue*, MasonryWallPayload::KEY_COUNT> MasonryWallPayload::key_values() const {
  return members(*this);
}

MasonryWallPayload MasonryWallPayload::from_json(const Json& data) {
  return engine::payload_map::read_payload<MasonryWallPayload>(data);
}

Json MasonryWallPayload::to_json() const { return engine::payload_map::write_payload(*this); }

const engine::KeyValue& MasonryWallPayload::finish_as_written(WallFinishSetting setting) const {
  const FinishNames names = finish_names(setting);
  const KeyValue& written = this->*names.written;
  return written.present() ? written : this->*names.twin;
}

const engine::KeyValue& MasonryWallPayload::finish_as_stored(WallFinishSetting setting) const {
  const FinishNames names = finish_names(setting);
  const KeyValue& wall_finish = this->*(names.written_is_wall_finish ? names.written : names.twin);
  const KeyValue& ceramic = this->*(names.written_is_wall_finish ? names.twin : names.written);
  return wall_finish.present() ? wall_finish : ceramic;
}

void MasonryWallPayload::set_finish(WallFinishSetting setting, const Json& value) {
  const FinishNames names = finish_names(setting);
  (this->*names.written).set(value);
  (this->*names.twin).set(value);
}

}  // namespace kalvoro::architecture
