#pragma once
// The floor finish payload ("floor_finish" items): its key table and its struct. Lengths
// are metres, areas m2, the screed thickness centimetres, the waste a per cent. No
// calculation of the engine reads it: the floor finish form computes its quantities and
// stores them with the sketch and its summary. The ranges are those of the form's fields.
#include <array>

#include "core/architecture/architecture_payload_keys.h"
#include "core/common/json.h"
#include "core/engine/payload_struct.h"

namespace kalvoro::architecture {

namespace floor_finish_keys {

inline constexpr KeyDescriptor mark{.key = "ffMark", .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = "ffFloor", .type = KeyType::text};
inline constexpr KeyDescriptor zone{.key = "ffZone", .type = KeyType::text};
inline constexpr KeyDescriptor qty{.key = "ffQty", .type = KeyType::whole, .number_default = 1};
inline constexpr KeyDescriptor type{.key = "ffType", .type = KeyType::text};
inline constexpr KeyDescriptor geometry_source{.key = "ffGeometrySource", .type = KeyType::text};
// The bounding extents of the closed boundary; an older item's rectangle.
inline constexpr KeyDescriptor length{.key = "ffLength", .unit = "m"};
inline constexpr KeyDescriptor width{.key = "ffWidth", .unit = "m"};
inline constexpr KeyDescriptor waste{.key = "ffWaste", .unit = "%", .range = {0, 50}};
inline constexpr KeyDescriptor skirting_length{.key = "ffSkirtingLength", .unit = "m"};
// "manual" or "system_default" (the adhesive product's coverage).
inline constexpr KeyDescriptor coverage_mode{.key = "ffCoverageMode", .type = KeyType::text};
inline constexpr KeyDescriptor coverage_per_bag{.key = "ffCoveragePerBag", .unit = "m2/sak", .range = {0, 100}};
// The adhesive product row chosen: its name, brand, coverage and thickness texts.
inline constexpr KeyDescriptor material_product{.key = "ffMaterialProduct", .type = KeyType::text};
inline constexpr KeyDescriptor material_brand{.key = "ffMaterialBrand", .type = KeyType::text};
inline constexpr KeyDescriptor material_coverage{.key = "ffMaterialCoverage", .type = KeyType::text};
inline constexpr KeyDescriptor material_thickness{.key = "ffMaterialThickness", .type = KeyType::text};
// "1:3", "1:4", "1:5" or "1:6".
inline constexpr KeyDescriptor screed_mix_ratio{
    .key = "ffScreedMixRatio", .type = KeyType::text, .text_default = "1:3"};
inline constexpr KeyDescriptor screed_thickness_mode{.key = "ffScreedThicknessMode", .type = KeyType::text};
inline constexpr KeyDescriptor screed_thickness{
    .key = "ffScreedThicknessCm", .unit = "cm", .number_default = 5.0, .range = {0, 30}};
// The boundary edge rows, the void rows and the indices of the edges without skirting.
inline constexpr KeyDescriptor sketch_segments{.key = "ffSketchSegments", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_voids{.key = "ffSketchVoids", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_no_skirting_segments{.key = "ffSketchNoSkirtingSegments", .type = KeyType::map};
// The sketch summary the form computed.
inline constexpr KeyDescriptor sketch_gross_area{.key = "ffSketchGrossAreaM2", .unit = "m2"};
inline constexpr KeyDescriptor sketch_void_area{.key = "ffSketchVoidAreaM2", .unit = "m2"};
inline constexpr KeyDescriptor sketch_net_area_base{.key = "ffSketchNetAreaBaseM2", .unit = "m2"};
inline constexpr KeyDescriptor sketch_perimeter{.key = "ffSketchPerimeterM", .unit = "m"};
inline constexpr KeyDescriptor sketch_skirting{.key = "ffSketchSkirtingM", .unit = "m"};
inline constexpr KeyDescriptor sketch_boundary_closed{.key = "ffSketchBoundaryClosed", .type = KeyType::flag};
// The quantities the form computed: adhesive bags and the screed's volume, sand and cement.
inline constexpr KeyDescriptor computed_coverage_per_bag{.key = "ffComputedCoveragePerBag", .unit = "m2/sak"};
inline constexpr KeyDescriptor computed_adhesive_bags{.key = "ffComputedAdhesiveBags"};
inline constexpr KeyDescriptor computed_screed_volume{.key = "ffComputedScreedVolumeM3", .unit = "m3"};
inline constexpr KeyDescriptor computed_screed_sand{.key = "ffComputedScreedSandM3", .unit = "m3"};
inline constexpr KeyDescriptor computed_screed_cement_kg{.key = "ffComputedScreedCementKg", .unit = "kg"};
inline constexpr KeyDescriptor computed_screed_cement_bags{.key = "ffComputedScreedCementBags"};

}  // namespace floor_finish_keys

struct FloorFinishPayload : engine::PayloadStruct<FloorFinishPayload, 34> {
  KeyValue mark{floor_finish_keys::mark};
  KeyValue floor{floor_finish_keys::floor};
  KeyValue zone{floor_finish_keys::zone};
  KeyValue qty{floor_finish_keys::qty};
  KeyValue type{floor_finish_keys::type};
  KeyValue geometry_source{floor_finish_keys::geometry_source};
  KeyValue length{floor_finish_keys::length};
  KeyValue width{floor_finish_keys::width};
  KeyValue waste{floor_finish_keys::waste};
  KeyValue skirting_length{floor_finish_keys::skirting_length};
  KeyValue coverage_mode{floor_finish_keys::coverage_mode};
  KeyValue coverage_per_bag{floor_finish_keys::coverage_per_bag};
  KeyValue material_product{floor_finish_keys::material_product};
  KeyValue material_brand{floor_finish_keys::material_brand};
  KeyValue material_coverage{floor_finish_keys::material_coverage};
  KeyValue material_thickness{floor_finish_keys::material_thickness};
  KeyValue screed_mix_ratio{floor_finish_keys::screed_mix_ratio};
  KeyValue screed_thickness_mode{floor_finish_keys::screed_thickness_mode};
  KeyValue screed_thickness{floor_finish_keys::screed_thickness};
  KeyValue sketch_segments{floor_finish_keys::sketch_segments};
  KeyValue sketch_voids{floor_finish_keys::sketch_voids};
  KeyValue sketch_no_skirting_segments{floor_finish_keys::sketch_no_skirting_segments};
  KeyValue sketch_gross_area{floor_finish_keys::sketch_gross_area};
  KeyValue sketch_void_area{floor_finish_keys::sketch_void_area};
  KeyValue sketch_net_area_base{floor_finish_keys::sketch_net_area_base};
  KeyValue sketch_perimeter{floor_finish_keys::sketch_perimeter};
  KeyValue sketch_skirting{floor_finish_keys::sketch_skirting};
  KeyValue sketch_boundary_closed{floor_finish_keys::sketch_boundary_closed};
  KeyValue computed_coverage_per_bag{floor_finish_keys::computed_coverage_per_bag};
  KeyValue computed_adhesive_bags{floor_finish_keys::computed_adhesive_bags};
  KeyValue computed_screed_volume{floor_finish_keys::computed_screed_volume};
  KeyValue computed_screed_sand{floor_finish_keys::computed_screed_sand};
  KeyValue computed_screed_cement_kg{floor_finish_keys::computed_screed_cement_kg};
  KeyValue computed_screed_cement_bags{floor_finish_keys::computed_screed_cement_bags};
  // The key values in table order, the order a new payload is written in.
  template <class Self>
  static auto members(Self& p) {
    return std::array{&p.mark, &p.floor, &p.zone, &p.qty, &p.type, &p.geometry_source, &p.length, &p.width, &p.waste,
                      &p.skirting_length, &p.coverage_mode, &p.coverage_per_bag, &p.material_product, &p.material_brand,
                      &p.material_coverage, &p.material_thickness, &p.screed_mix_ratio, &p.screed_thickness_mode,
                      &p.screed_thickness, &p.sketch_segments, &p.sketch_voids, &p.sketch_no_skirting_segments,
                      &p.sketch_gross_area, &p.sketch_void_area, &p.sketch_net_area_base, &p.sketch_perimeter,
                      &p.sketch_skirting, &p.sketch_boundary_closed, &p.computed_coverage_per_bag,
                      &p.computed_adhesive_bags, &p.computed_screed_volume, &p.computed_screed_sand,
                      &p.computed_screed_cement_kg, &p.computed_screed_cement_bags};
  }

};

}  // namespace kalvoro::architecture
