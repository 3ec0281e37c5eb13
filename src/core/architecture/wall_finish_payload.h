#pragma once
// The wall finish payload ("wall_finish" items): its key table and its struct. Thicknesses
// are centimetres or millimetres as the key says, areas m2, the waste a per cent. The
// sketch form writes every key in table order; the host-linked form (a finish on a
// masonry wall's side, or on a manual area) writes its keys in its own order
// (host_linked_key_values). No calculation of the engine reads it; the masonry wall
// form's finish templates read the type, side, waste and mortar coverage. The ranges are
// those of the forms' fields.
#include <array>

#include "core/architecture/architecture_payload_keys.h"
#include "core/common/json.h"
#include "core/engine/payload_struct.h"

namespace kalvoro::architecture {

namespace wall_finish_keys {

inline constexpr KeyDescriptor mark{.key = "wfMark", .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = "wfFloor", .type = KeyType::text};
inline constexpr KeyDescriptor zone{.key = "wfZone", .type = KeyType::text};
inline constexpr KeyDescriptor qty{.key = "wfQty", .type = KeyType::whole, .number_default = 1, .range = {1, 9999}};
inline constexpr KeyDescriptor geometry_source{.key = "wfGeometrySource", .type = KeyType::text};
// The host masonry wall and the side covered ("side_a", "side_b", "both"; "sketch" for a
// drawn face), or else a manual area.
inline constexpr KeyDescriptor host_mark{.key = "wfHostMark", .type = KeyType::text};
inline constexpr KeyDescriptor apply_side{.key = "wfApplySide", .type = KeyType::text};
inline constexpr KeyDescriptor manual_area{.key = "wfManualArea", .unit = "m2", .range = {0, 99999}};
inline constexpr KeyDescriptor type{.key = "wfType", .type = KeyType::text};
inline constexpr KeyDescriptor waste{.key = "wfWaste", .unit = "%", .range = {0, 50}};
// The plaster layer: "none", "conventional_plaster" (its mix and thickness) or
// "instant_plaster" (a mortar product and its coverage); each mode "manual" or "default".
inline constexpr KeyDescriptor plaster_mode{.key = "wfPlasterMode", .type = KeyType::text};
inline constexpr KeyDescriptor plaster_mix_ratio{.key = "wfPlasterMixRatio", .type = KeyType::text};
inline constexpr KeyDescriptor plaster_thickness{.key = "wfPlasterThicknessCm", .unit = "cm", .range = {0, 30}};
inline constexpr KeyDescriptor plaster_thickness_mode{.key = "wfPlasterThicknessMode", .type = KeyType::text};
inline constexpr KeyDescriptor plaster_instant_product{.key = "wfPlasterInstantProduct", .type = KeyType::text};
inline constexpr KeyDescriptor plaster_instant_label{.key = "wfPlasterInstantLabel", .type = KeyType::text};
inline constexpr KeyDescriptor plaster_coverage_per_bag{
    .key = "wfPlasterCoveragePerBag", .unit = "m2/sak", .range = {0, 100}};
inline constexpr KeyDescriptor plaster_coverage_mode{.key = "wfPlasterCoverageMode", .type = KeyType::text};
inline constexpr KeyDescriptor plaster_reference_thickness{.key = "wfPlasterReferenceThicknessMm", .unit = "mm"};
// The skim coat layer ("none" or "enabled") and its product.
inline constexpr KeyDescriptor acian_mode{.key = "wfAcianMode", .type = KeyType::text};
inline constexpr KeyDescriptor acian_product{.key = "wfAcianProduct", .type = KeyType::text};
inline constexpr KeyDescriptor acian_brand{.key = "wfAcianBrand", .type = KeyType::text};
inline constexpr KeyDescriptor acian_coverage_per_bag{
    .key = "wfAcianCoveragePerBag", .unit = "m2/sak", .range = {0, 100}};
inline constexpr KeyDescriptor acian_coverage_mode{.key = "wfAcianCoverageMode", .type = KeyType::text};
// The finish layer set in an adhesive ("none" or "enabled"), its group and product.
inline constexpr KeyDescriptor finish_mode{.key = "wfFinishMode", .type = KeyType::text};
inline constexpr KeyDescriptor finish_group{.key = "wfFinishGroup", .type = KeyType::text};
inline constexpr KeyDescriptor finish_product{.key = "wfFinishProduct", .type = KeyType::text};
inline constexpr KeyDescriptor finish_brand{.key = "wfFinishBrand", .type = KeyType::text};
inline constexpr KeyDescriptor finish_coverage_per_bag{
    .key = "wfFinishCoveragePerBag", .unit = "m2/sak", .range = {0, 100}};
inline constexpr KeyDescriptor finish_coverage_mode{.key = "wfFinishCoverageMode", .type = KeyType::text};
// The panel boundary edge rows and the void rows, and the summary the form computed.
inline constexpr KeyDescriptor sketch_segments{.key = "wfSketchSegments", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_voids{.key = "wfSketchVoids", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_gross_area{.key = "wfSketchGrossAreaM2", .unit = "m2"};
inline constexpr KeyDescriptor sketch_void_area{.key = "wfSketchVoidAreaM2", .unit = "m2"};
inline constexpr KeyDescriptor sketch_net_area_base{.key = "wfSketchNetAreaBaseM2", .unit = "m2"};
inline constexpr KeyDescriptor sketch_perimeter{.key = "wfSketchPerimeterM", .unit = "m"};
inline constexpr KeyDescriptor sketch_boundary_closed{.key = "wfSketchBoundaryClosed", .type = KeyType::flag};
// The host-linked form's keys: the plaster basis, the mortar product and the product of
// the material library. The sketch form writes them too, from its layers.
inline constexpr KeyDescriptor thickness{.key = "wfThicknessMm", .unit = "mm"};
inline constexpr KeyDescriptor material_mode{.key = "wfMaterialMode", .type = KeyType::text};
inline constexpr KeyDescriptor mix_ratio{.key = "wfMixRatio", .type = KeyType::text};
inline constexpr KeyDescriptor instant_product{.key = "wfInstantProduct", .type = KeyType::text};
inline constexpr KeyDescriptor instant_product_label{.key = "wfInstantProductLabel", .type = KeyType::text};
inline constexpr KeyDescriptor instant_coverage_per_bag{.key = "wfInstantCoveragePerBag", .unit = "m2/sak"};
inline constexpr KeyDescriptor instant_reference_thickness{.key = "wfInstantReferenceThicknessMm", .unit = "mm"};
inline constexpr KeyDescriptor product_group{.key = "wfProductGroup", .type = KeyType::text};
inline constexpr KeyDescriptor material_product{.key = "wfMaterialProduct", .type = KeyType::text};
inline constexpr KeyDescriptor material_brand{.key = "wfMaterialBrand", .type = KeyType::text};
inline constexpr KeyDescriptor material_coverage{.key = "wfMaterialCoverage", .type = KeyType::text};
inline constexpr KeyDescriptor material_thickness{.key = "wfMaterialThickness", .type = KeyType::text};

}  // namespace wall_finish_keys

struct WallFinishPayload : engine::PayloadStruct<WallFinishPayload, 49> {
  KeyValue mark{wall_finish_keys::mark};
  KeyValue floor{wall_finish_keys::floor};
  KeyValue zone{wall_finish_keys::zone};
  KeyValue qty{wall_finish_keys::qty};
  KeyValue geometry_source{wall_finish_keys::geometry_source};
  KeyValue host_mark{wall_finish_keys::host_mark};
  KeyValue apply_side{wall_finish_keys::apply_side};
  KeyValue manual_area{wall_finish_keys::manual_area};
  KeyValue type{wall_finish_keys::type};
  KeyValue waste{wall_finish_keys::waste};
  KeyValue plaster_mode{wall_finish_keys::plaster_mode};
  KeyValue plaster_mix_ratio{wall_finish_keys::plaster_mix_ratio};
  KeyValue plaster_thickness{wall_finish_keys::plaster_thickness};
  KeyValue plaster_thickness_mode{wall_finish_keys::plaster_thickness_mode};
  KeyValue plaster_instant_product{wall_finish_keys::plaster_instant_product};
  KeyValue plaster_instant_label{wall_finish_keys::plaster_instant_label};
  KeyValue plaster_coverage_per_bag{wall_finish_keys::plaster_coverage_per_bag};
  KeyValue plaster_coverage_mode{wall_finish_keys::plaster_coverage_mode};
  KeyValue plaster_reference_thickness{wall_finish_keys::plaster_reference_thickness};
  KeyValue acian_mode{wall_finish_keys::acian_mode};
  KeyValue acian_product{wall_finish_keys::acian_product};
  KeyValue acian_brand{wall_finish_keys::acian_brand};
  KeyValue acian_coverage_per_bag{wall_finish_keys::acian_coverage_per_bag};
  KeyValue acian_coverage_mode{wall_finish_keys::acian_coverage_mode};
  KeyValue finish_mode{wall_finish_keys::finish_mode};
  KeyValue finish_group{wall_finish_keys::finish_group};
  KeyValue finish_product{wall_finish_keys::finish_product};
  KeyValue finish_brand{wall_finish_keys::finish_brand};
  KeyValue finish_coverage_per_bag{wall_finish_keys::finish_coverage_per_bag};
  KeyValue finish_coverage_mode{wall_finish_keys::finish_coverage_mode};
  KeyValue sketch_segments{wall_finish_keys::sketch_segments};
  KeyValue sketch_voids{wall_finish_keys::sketch_voids};
  KeyValue sketch_gross_area{wall_finish_keys::sketch_gross_area};
  KeyValue sketch_void_area{wall_finish_keys::sketch_void_area};
  KeyValue sketch_net_area_base{wall_finish_keys::sketch_net_area_base};
  KeyValue sketch_perimeter{wall_finish_keys::sketch_perimeter};
  KeyValue sketch_boundary_closed{wall_finish_keys::sketch_boundary_closed};
  KeyValue thickness{wall_finish_keys::thickness};
  KeyValue material_mode{wall_finish_keys::material_mode};
  KeyValue mix_ratio{wall_finish_keys::mix_ratio};
  KeyValue instant_product{wall_finish_keys::instant_product};
  KeyValue instant_product_label{wall_finish_keys::instant_product_label};
  KeyValue instant_coverage_per_bag{wall_finish_keys::instant_coverage_per_bag};
  KeyValue instant_reference_thickness{wall_finish_keys::instant_reference_thickness};
  KeyValue product_group{wall_finish_keys::product_group};
  KeyValue material_product{wall_finish_keys::material_product};
  KeyValue material_brand{wall_finish_keys::material_brand};
  KeyValue material_coverage{wall_finish_keys::material_coverage};
  KeyValue material_thickness{wall_finish_keys::material_thickness};
  // The key values in table order, the order a new payload is written in.
  template <class Self>
  static auto members(Self& p) {
    return std::array{&p.mark, &p.floor, &p.zone, &p.qty, &p.geometry_source, &p.host_mark, &p.apply_side,
                      &p.manual_area, &p.type, &p.waste, &p.plaster_mode, &p.plaster_mix_ratio, &p.plaster_thickness,
                      &p.plaster_thickness_mode, &p.plaster_instant_product, &p.plaster_instant_label,
                      &p.plaster_coverage_per_bag, &p.plaster_coverage_mode, &p.plaster_reference_thickness,
                      &p.acian_mode, &p.acian_product, &p.acian_brand, &p.acian_coverage_per_bag,
                      &p.acian_coverage_mode, &p.finish_mode, &p.finish_group, &p.finish_product, &p.finish_brand,
                      &p.finish_coverage_per_bag, &p.finish_coverage_mode, &p.sketch_segments, &p.sketch_voids,
                      &p.sketch_gross_area, &p.sketch_void_area, &p.sketch_net_area_base, &p.sketch_perimeter,
                      &p.sketch_boundary_closed, &p.thickness, &p.material_mode, &p.mix_ratio, &p.instant_product,
                      &p.instant_product_label, &p.instant_coverage_per_bag, &p.instant_reference_thickness,
                      &p.product_group, &p.material_product, &p.material_brand, &p.material_coverage,
                      &p.material_thickness};
  }

  static constexpr std::size_t HOST_LINKED_KEY_COUNT = 21;
  // The keys of the host-linked form, in the order it writes a new payload in.
  std::array<const KeyValue*, HOST_LINKED_KEY_COUNT> host_linked_key_values() const;
  // The payload as to_json, with the keys set since it was read written in that order.
  Json to_host_linked_json() const;
};

}  // namespace kalvoro::architecture
