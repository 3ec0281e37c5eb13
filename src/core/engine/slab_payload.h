#pragma once
// The slab payload ("slab" items): its key table and its struct. Lengths are metres,
// diameters and spacings whole millimetres. The defaults are what the slab calculation
// reads for an absent key; the ranges are those of the slab form's fields.
//
// A sketched slab also carries its boundary: the edge and void rows, the sketch's summary
// and the summary's figures copied out under keys of their own for the structure summary.
#include <array>

#include "core/common/json.h"
#include "core/engine/element_header.h"
#include "core/engine/payload_keys.h"
#include "core/engine/payload_struct.h"
#include "core/geometry/slab_sketch_props.h"

namespace kalvoro::engine {

namespace slab_keys {

// The keys the slab sketch returns are spelled in its table.
namespace sketch_keys = geometry::boundary::slab_props_keys;

inline constexpr KeyDescriptor mark{.key = sketch_keys::mark.key, .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = sketch_keys::floor.key, .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor grid{.key = "slabGrid", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor qty{.key = sketch_keys::qty.key, .type = KeyType::whole, .number_default = 1, .range = {1, 9999}};
inline constexpr KeyDescriptor concrete{.key = sketch_keys::concrete.key, .type = KeyType::text, .text_default = "K225"};
inline constexpr KeyDescriptor length{.key = "slabLength", .type = KeyType::real, .unit = "m", .range = {0.1, 100}};
inline constexpr KeyDescriptor width{.key = "slabWidth", .type = KeyType::real, .unit = "m", .range = {0.1, 100}};
inline constexpr KeyDescriptor thick{.key = sketch_keys::thick.key, .type = KeyType::real, .unit = "m", .range = {0.07, 0.5}};
inline constexpr KeyDescriptor b0_thick{.key = sketch_keys::b0_thick.key, .type = KeyType::real, .unit = "m", .range = {0.05, 0.3}};
inline constexpr KeyDescriptor on_ground{.key = sketch_keys::on_ground.key, .type = KeyType::flag};
inline constexpr KeyDescriptor top_x_dia = bar_diameter_key(sketch_keys::top_x_dia.key, 10);
inline constexpr KeyDescriptor top_x_spacing = bar_spacing_key(sketch_keys::top_x_spacing.key, 150);
inline constexpr KeyDescriptor top_y_dia = bar_diameter_key(sketch_keys::top_y_dia.key, 10);
inline constexpr KeyDescriptor top_y_spacing = bar_spacing_key(sketch_keys::top_y_spacing.key, 150);
inline constexpr KeyDescriptor bottom_x_dia = bar_diameter_key(sketch_keys::bottom_x_dia.key, 10);
inline constexpr KeyDescriptor bottom_x_spacing = bar_spacing_key(sketch_keys::bottom_x_spacing.key, 200);
inline constexpr KeyDescriptor bottom_y_dia = bar_diameter_key(sketch_keys::bottom_y_dia.key, 10);
inline constexpr KeyDescriptor bottom_y_spacing = bar_spacing_key(sketch_keys::bottom_y_spacing.key, 200);
// Comma-separated beam marks; read by the structure summary only.
inline constexpr KeyDescriptor host_beam_marks{.key = "slabHostBeamMarks", .type = KeyType::text};
// "interactive_sketch" or "manual", compared trimmed and in any case.
inline constexpr KeyDescriptor geometry_source{.key = "slabGeometrySource", .type = KeyType::text};
inline constexpr KeyDescriptor sketch_segments{.key = "slabSketchSegments", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_voids{.key = "slabSketchVoids", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_summary{.key = "slabSketchSummary", .type = KeyType::map};
// The summary's figures as the form copies them out (0.0 when the summary lacks one).
inline constexpr KeyDescriptor sketch_boundary_closed{.key = "slabSketchBoundaryClosed", .type = KeyType::flag};
inline constexpr KeyDescriptor sketch_gross_area{.key = "slabSketchGrossAreaM2", .type = KeyType::real, .unit = "m2"};
inline constexpr KeyDescriptor sketch_void_area{.key = "slabSketchVoidAreaM2", .type = KeyType::real, .unit = "m2"};
inline constexpr KeyDescriptor sketch_net_area{.key = "slabSketchNetAreaM2", .type = KeyType::real, .unit = "m2"};
inline constexpr KeyDescriptor sketch_perimeter{.key = "slabSketchPerimeterM", .type = KeyType::real, .unit = "m"};
inline constexpr KeyDescriptor sketch_bounding_length{
    .key = "slabSketchBoundingLengthM", .type = KeyType::real, .unit = "m"};
inline constexpr KeyDescriptor sketch_bounding_width{
    .key = "slabSketchBoundingWidthM", .type = KeyType::real, .unit = "m"};

}  // namespace slab_keys

struct SlabPayload : PayloadStruct<SlabPayload, 30> {
  KeyValue mark{slab_keys::mark};
  KeyValue floor{slab_keys::floor};
  KeyValue grid{slab_keys::grid};
  KeyValue qty{slab_keys::qty};
  KeyValue concrete{slab_keys::concrete};
  KeyValue length{slab_keys::length};
  KeyValue width{slab_keys::width};
  KeyValue thick{slab_keys::thick};
  KeyValue b0_thick{slab_keys::b0_thick};
  KeyValue on_ground{slab_keys::on_ground};
  KeyValue top_x_dia{slab_keys::top_x_dia};
  KeyValue top_x_spacing{slab_keys::top_x_spacing};
  KeyValue top_y_dia{slab_keys::top_y_dia};
  KeyValue top_y_spacing{slab_keys::top_y_spacing};
  KeyValue bottom_x_dia{slab_keys::bottom_x_dia};
  KeyValue bottom_x_spacing{slab_keys::bottom_x_spacing};
  KeyValue bottom_y_dia{slab_keys::bottom_y_dia};
  KeyValue bottom_y_spacing{slab_keys::bottom_y_spacing};
  KeyValue host_beam_marks{slab_keys::host_beam_marks};
  KeyValue geometry_source{slab_keys::geometry_source};
  KeyValue sketch_segments{slab_keys::sketch_segments};
  KeyValue sketch_voids{slab_keys::sketch_voids};
  KeyValue sketch_summary{slab_keys::sketch_summary};
  KeyValue sketch_boundary_closed{slab_keys::sketch_boundary_closed};
  KeyValue sketch_gross_area{slab_keys::sketch_gross_area};
  KeyValue sketch_void_area{slab_keys::sketch_void_area};
  KeyValue sketch_net_area{slab_keys::sketch_net_area};
  KeyValue sketch_perimeter{slab_keys::sketch_perimeter};
  KeyValue sketch_bounding_length{slab_keys::sketch_bounding_length};
  KeyValue sketch_bounding_width{slab_keys::sketch_bounding_width};
  // The key values in table order, the order a new payload is written in.
  template <class Self>
  static auto members(Self& p) {
    return std::array{&p.mark, &p.floor, &p.grid, &p.qty, &p.concrete, &p.length, &p.width, &p.thick, &p.b0_thick,
                      &p.on_ground, &p.top_x_dia, &p.top_x_spacing, &p.top_y_dia, &p.top_y_spacing, &p.bottom_x_dia,
                      &p.bottom_x_spacing, &p.bottom_y_dia, &p.bottom_y_spacing, &p.host_beam_marks, &p.geometry_source,
                      &p.sketch_segments, &p.sketch_voids, &p.sketch_summary, &p.sketch_boundary_closed,
                      &p.sketch_gross_area, &p.sketch_void_area, &p.sketch_net_area, &p.sketch_perimeter,
                      &p.sketch_bounding_length, &p.sketch_bounding_width};
  }

  HeaderValues header() const { return {mark, floor, grid, qty, concrete}; }
};

// One of the four bar meshes: its members in the payload and how the calculation labels it.
struct SlabMesh {
  const char* label;      // "Atas-X", "Atas-Y", "Bawah-X", "Bawah-Y"
  const char* position;   // "atas" or "bawah"
  const char* direction;  // "X" or "Y", the direction the bars run in
  KeyValue SlabPayload::*dia;
  KeyValue SlabPayload::*spacing;
};

// In the payload's order: top X, top Y, bottom X, bottom Y.
inline constexpr std::array<SlabMesh, 4> SLAB_MESHES = {{
    {"Atas-X", "atas", "X", &SlabPayload::top_x_dia, &SlabPayload::top_x_spacing},
    {"Atas-Y", "atas", "Y", &SlabPayload::top_y_dia, &SlabPayload::top_y_spacing},
    {"Bawah-X", "bawah", "X", &SlabPayload::bottom_x_dia, &SlabPayload::bottom_x_spacing},
    {"Bawah-Y", "bawah", "Y", &SlabPayload::bottom_y_dia, &SlabPayload::bottom_y_spacing},
}};

}  // namespace kalvoro::engine
