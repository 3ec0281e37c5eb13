#include "core/architecture/wall_finish_payload.h"

namespace kalvoro::architecture {

namespace {

template <class Payload>
auto members(Payload& p) {
  return std::array{&p.mark,
                    &p.floor,
                    &p.zone,
                    &p.qty,
                    &p.geometry_source,
                    &p.host_mark,
                    &p.apply_side,
                    &p.manual_area,
                    &p.type,
                    &p.waste,
                    &p.plaster_mode,
                    &p.plaster_mix_ratio,
                    &p.plaster_thickness,
                    &p.plaster_thickness_mode,
                    &p.plaster_instant_product,
                    &p.plaster_instant_label,
                    &p.plaster_coverage_per_bag,
                    &p.plaster_coverage_mode,
                    &p.plaster_reference_thickness,
                    &p.acian_mode,
                    &p.acian_product,
                    &p.acian_brand,
                    &p.acian_coverage_per_bag,
                    &p.acian_coverage_mode,
                    &p.finish_mode,
                    &p.finish_group,
                    &p.finish_product,
                    &p.finish_brand,
                    &p.finish_coverage_per_bag,
                    &p.finish_coverage_mode,
                    &p.sketch_segments,
                    &p.sketch_voids,
                    &p.sketch_gross_area,
                    &p.sketch_void_area,
                    &p.sketch_net_area_base,
                    &p.sketch_perimeter,
                    &p.sketch_boundary_closed,
                    &p.thickness,
                    &p.material_mode,
                    &p.mix_ratio,
                    &p.instant_product,
                    &p.instant_product_label,
                    &p.instant_coverage_per_bag,
                    &p.instant_reference_thickness,
                    &p.product_group,
                    &p.material_product,
                    &p.material_brand,
                    &p.material_coverage,
                    &p.material_thickness};
}

}  // namespace

std::array<KeyValue*, WallFinishPayload::KEY_COUNT> WallFinishPayload::key_values() { return members(*this); }

std::array<const KeyValue*, WallFinishPayload::KEY_COUNT> WallFinishPayload::key_values() const {
  return members(*this);
}

std::array<const KeyValue*, WallFinishPayload::HOST_LINKED_KEY_COUNT>
WallFinishPayload::host_linked_key_values() const {
  return {&mark,
          &floor,
          &zone,
          &qty,
          &host_mark,
          &type,
          &apply_side,
          &manual_area,
          &waste,
          &thickness,
          &material_mode,
          &mix_ratio,
          &instant_product,
          &instant_product_label,
          &instant_coverage_per_bag,
          &instant_reference_thickness,
          &product_group,
          &material_product,
          &material_brand,
          &material_coverage,
          &material_thickness};
}

WallFinishPayload WallFinishPayload::from_json(const Json& data) {
  return payload_map::read_payload<WallFinishPayload>(data);
}

Json WallFinishPayload::to_json() const { return payload_map::write_payload(*this); }

Json WallFinishPayload::to_host_linked_json() const {
  return write_payload_in_order(host_linked_key_values(), key_values(), rest);
}

}  // namespace kalvoro::architecture
