#pragma once
// The ceiling payload ("ceiling" items): its key table and its struct. Lengths are metres,
// spacings and the board thickness millimetres, the waste a per cent. The sketch form
// writes all the keys in table order; the manual form (a rectangle by its length and
// width) writes a subset in its own order (manual_key_values). The defaults are what the
// ceiling calculation reads for an absent key; a frame value without a default of its
// own falls back on the ceiling system's (ceiling_system_defaults), which the calculation
// passes in. The ranges are those of the forms' fields.
#include <array>

#include "core/architecture/architecture_payload_keys.h"
#include "core/common/json.h"
#include "core/engine/payload_struct.h"

namespace kalvoro::architecture {

namespace ceiling_keys {

inline constexpr KeyDescriptor mark{.key = "ceilMark", .type = KeyType::text, .text_default = "CL"};
inline constexpr KeyDescriptor floor{.key = "ceilFloor", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor zone{.key = "ceilZone", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor qty{.key = "ceilQty", .type = KeyType::whole, .number_default = 1, .range = {1, 9999}};
// "interactive_sketch" or "manual"; absent, a payload with sketch rows is a sketch.
inline constexpr KeyDescriptor geometry_source{.key = "ceilGeometrySource", .type = KeyType::text};
// The boundary edge rows and the void rows of the sketch, as the sketch wrote them.
inline constexpr KeyDescriptor sketch_segments{.key = "ceilSketchSegments", .type = KeyType::map};
inline constexpr KeyDescriptor sketch_voids{.key = "ceilSketchVoids", .type = KeyType::map};
// The sketch summary the form saw; the calculation recomputes it from the rows.
inline constexpr KeyDescriptor sketch_gross_area{.key = "ceilSketchGrossAreaM2", .unit = "m2"};
inline constexpr KeyDescriptor sketch_void_area{.key = "ceilSketchVoidAreaM2", .unit = "m2"};
inline constexpr KeyDescriptor sketch_net_area{.key = "ceilSketchNetAreaM2", .unit = "m2"};
inline constexpr KeyDescriptor sketch_perimeter{.key = "ceilSketchPerimeterM", .unit = "m"};
inline constexpr KeyDescriptor sketch_boundary_closed{.key = "ceilSketchBoundaryClosed", .type = KeyType::flag};
inline constexpr KeyDescriptor length{.key = "ceilLength", .unit = "m", .range = {0.1, 999}};
inline constexpr KeyDescriptor width{.key = "ceilWidth", .unit = "m", .range = {0.1, 999}};
// Read lower-cased; the older key of the conventional system stands for it.
inline constexpr KeyDescriptor system_type{
    .key = "ceilSystemType", .type = KeyType::text, .text_default = "conventional_hollow_gypsum"};
inline constexpr KeyDescriptor system_label{.key = "ceilSystemLabel", .type = KeyType::text};
inline constexpr KeyDescriptor type{.key = "ceilType", .type = KeyType::text};
inline constexpr KeyDescriptor board_type{.key = "ceilBoardType", .type = KeyType::text};
inline constexpr KeyDescriptor board_length{.key = "ceilBoardLengthM", .unit = "m"};
inline constexpr KeyDescriptor board_width{.key = "ceilBoardWidthM", .unit = "m"};
inline constexpr KeyDescriptor board_thickness{.key = "ceilBoardThicknessMm", .unit = "mm", .number_default = 9.0};
inline constexpr KeyDescriptor main_profile{.key = "ceilMainProfile", .type = KeyType::text};
inline constexpr KeyDescriptor secondary_profile{.key = "ceilSecondaryProfile", .type = KeyType::text};
inline constexpr KeyDescriptor perimeter_profile{.key = "ceilPerimeterProfile", .type = KeyType::text};
// The stock length of one profile bar.
inline constexpr KeyDescriptor profile_length{.key = "ceilProfileLengthM", .unit = "m", .range = {1, 12}};
inline constexpr KeyDescriptor drop{.key = "ceilDrop", .unit = "m", .range = {0, 5}};
inline constexpr KeyDescriptor waste{.key = "ceilWaste", .unit = "%", .range = {0, 50}};
inline constexpr KeyDescriptor main_spacing{
    .key = "ceilMainSpacingMm", .type = KeyType::whole, .unit = "mm", .range = {100, 3000}};
inline constexpr KeyDescriptor secondary_spacing{
    .key = "ceilSecondarySpacingMm", .type = KeyType::whole, .unit = "mm", .range = {100, 2000}};
inline constexpr KeyDescriptor hanger_spacing{
    .key = "ceilHangerSpacingMm", .type = KeyType::whole, .unit = "mm", .range = {100, 3000}};
inline constexpr KeyDescriptor first_hanger_offset{
    .key = "ceilFirstHangerOffsetMm", .type = KeyType::whole, .unit = "mm", .range = {0, 1000}};
// Accessories per m2 of ordered area: screws (pieces), joint tape (m) and compound (kg).
inline constexpr KeyDescriptor screw_board_factor{.key = "ceilScrewBoardFactor", .range = {0, 100}};
inline constexpr KeyDescriptor screw_frame_factor{.key = "ceilScrewFrameFactor", .range = {0, 100}};
inline constexpr KeyDescriptor joint_tape_factor{.key = "ceilJointTapeFactor", .range = {0, 10}};
inline constexpr KeyDescriptor joint_compound_factor{.key = "ceilJointCompoundFactor", .range = {0, 10}};

}  // namespace ceiling_keys

// The keys the ceiling calculation adds to its result's data.
namespace ceiling_computed_keys {

inline constexpr KeyDescriptor gross_area{.key = "ceilComputedGrossAreaM2", .unit = "m2"};
inline constexpr KeyDescriptor void_area{.key = "ceilComputedVoidAreaM2", .unit = "m2"};
inline constexpr KeyDescriptor net_area{.key = "ceilComputedNetAreaM2", .unit = "m2"};
inline constexpr KeyDescriptor order_area{.key = "ceilComputedOrderAreaM2", .unit = "m2"};
inline constexpr KeyDescriptor perimeter{.key = "ceilComputedPerimeterM", .unit = "m"};
inline constexpr KeyDescriptor board_sheets{.key = "ceilComputedBoardSheets", .type = KeyType::whole};
inline constexpr KeyDescriptor board_area{.key = "ceilComputedBoardAreaM2", .unit = "m2"};
inline constexpr KeyDescriptor main_runs{.key = "ceilComputedMainRuns", .type = KeyType::whole};
inline constexpr KeyDescriptor main_length{.key = "ceilComputedMainLengthM", .unit = "m"};
inline constexpr KeyDescriptor main_bars{.key = "ceilComputedMainBars", .type = KeyType::whole};
inline constexpr KeyDescriptor secondary_runs{.key = "ceilComputedSecondaryRuns", .type = KeyType::whole};
inline constexpr KeyDescriptor secondary_length{.key = "ceilComputedSecondaryLengthM", .unit = "m"};
inline constexpr KeyDescriptor secondary_bars{.key = "ceilComputedSecondaryBars", .type = KeyType::whole};
inline constexpr KeyDescriptor perimeter_length{.key = "ceilComputedPerimeterLengthM", .unit = "m"};
inline constexpr KeyDescriptor perimeter_bars{.key = "ceilComputedPerimeterBars", .type = KeyType::whole};
inline constexpr KeyDescriptor hanger_sets{.key = "ceilComputedHangerSets", .type = KeyType::whole};
inline constexpr KeyDescriptor screw_board_pcs{.key = "ceilComputedScrewBoardPcs", .type = KeyType::whole};
inline constexpr KeyDescriptor screw_frame_pcs{.key = "ceilComputedScrewFramePcs", .type = KeyType::whole};
inline constexpr KeyDescriptor joint_tape{.key = "ceilComputedJointTapeM", .unit = "m"};
inline constexpr KeyDescriptor joint_compound{.key = "ceilComputedJointCompoundKg"};

}  // namespace ceiling_computed_keys

struct CeilingPayload : engine::PayloadStruct<CeilingPayload, 35> {
  KeyValue mark{ceiling_keys::mark};
  KeyValue floor{ceiling_keys::floor};
  KeyValue zone{ceiling_keys::zone};
  KeyValue qty{ceiling_keys::qty};
  KeyValue geometry_source{ceiling_keys::geometry_source};
  KeyValue sketch_segments{ceiling_keys::sketch_segments};
  KeyValue sketch_voids{ceiling_keys::sketch_voids};
  KeyValue sketch_gross_area{ceiling_keys::sketch_gross_area};
  KeyValue sketch_void_area{ceiling_keys::sketch_void_area};
  KeyValue sketch_net_area{ceiling_keys::sketch_net_area};
  KeyValue sketch_perimeter{ceiling_keys::sketch_perimeter};
  KeyValue sketch_boundary_closed{ceiling_keys::sketch_boundary_closed};
  KeyValue length{ceiling_keys::length};
  KeyValue width{ceiling_keys::width};
  KeyValue system_type{ceiling_keys::system_type};
  KeyValue system_label{ceiling_keys::system_label};
  KeyValue type{ceiling_keys::type};
  KeyValue board_type{ceiling_keys::board_type};
  KeyValue board_length{ceiling_keys::board_length};
  KeyValue board_width{ceiling_keys::board_width};
  KeyValue board_thickness{ceiling_keys::board_thickness};
  KeyValue main_profile{ceiling_keys::main_profile};
  KeyValue secondary_profile{ceiling_keys::secondary_profile};
  KeyValue perimeter_profile{ceiling_keys::perimeter_profile};
  KeyValue profile_length{ceiling_keys::profile_length};
  KeyValue drop{ceiling_keys::drop};
  KeyValue waste{ceiling_keys::waste};
  KeyValue main_spacing{ceiling_keys::main_spacing};
  KeyValue secondary_spacing{ceiling_keys::secondary_spacing};
  KeyValue hanger_spacing{ceiling_keys::hanger_spacing};
  KeyValue first_hanger_offset{ceiling_keys::first_hanger_offset};
  KeyValue screw_board_factor{ceiling_keys::screw_board_factor};
  KeyValue screw_frame_factor{ceiling_keys::screw_frame_factor};
  KeyValue joint_tape_factor{ceiling_keys::joint_tape_factor};
  KeyValue joint_compound_factor{ceiling_keys::joint_compound_factor};
  // The key values in table order, the order the sketch form writes a new payload in.
  template <class Self>
  static auto members(Self& p) {
    return std::array{&p.mark, &p.floor, &p.zone, &p.qty, &p.geometry_source, &p.sketch_segments, &p.sketch_voids,
                      &p.sketch_gross_area, &p.sketch_void_area, &p.sketch_net_area, &p.sketch_perimeter,
                      &p.sketch_boundary_closed, &p.length, &p.width, &p.system_type, &p.system_label, &p.type,
                      &p.board_type, &p.board_length, &p.board_width, &p.board_thickness, &p.main_profile,
                      &p.secondary_profile, &p.perimeter_profile, &p.profile_length, &p.drop, &p.waste, &p.main_spacing,
                      &p.secondary_spacing, &p.hanger_spacing, &p.first_hanger_offset, &p.screw_board_factor,
                      &p.screw_frame_factor, &p.joint_tape_factor, &p.joint_compound_factor};
  }

  static constexpr std::size_t MANUAL_KEY_COUNT = 27;
  // The keys of the manual form, in the order it writes a new payload in.
  std::array<const KeyValue*, MANUAL_KEY_COUNT> manual_key_values() const;
  // The payload with the keys set since it was read written in the manual form's order.
  Json to_manual_json() const;
};

}  // namespace kalvoro::architecture
