#pragma once
// The keys of the beam and tie-beam sketches, each spelled once: the span rows beside their
// chain keys (rows::segment_keys), the support node rows, the mark's header and bar keys,
// the workspace payload and its summary. The readers and writers of the rows and of the
// payload (beam_sketch_rows.h, beam_sketch_payload.h) and the workspaces read them here.
#include <array>

#include "core/common/key_descriptor.h"

namespace kalvoro::beam_sketch {

// A span row: the chain keys, then the mark it belongs to and its shape. An arc keeps its
// control point, a circle its centre and radius (the diameter runs start to end).
namespace beam_row_keys {
inline constexpr KeyDescriptor beam_mark{.key = "beam_mark", .type = KeyType::text};
inline constexpr KeyDescriptor shape{.key = "shape", .type = KeyType::text, .text_default = "line"};
inline constexpr KeyDescriptor control_x{.key = "control_x", .unit = "m"};
inline constexpr KeyDescriptor control_y{.key = "control_y", .unit = "m"};
inline constexpr KeyDescriptor circle_cx{.key = "circle_cx", .unit = "m"};
inline constexpr KeyDescriptor circle_cy{.key = "circle_cy", .unit = "m"};
inline constexpr KeyDescriptor circle_r{.key = "circle_r", .unit = "m", .range = {0.05}};
// What a straight span drops.
inline constexpr std::array<const KeyDescriptor*, 5> CURVE_KEYS = {&control_x, &control_y, &circle_cx, &circle_cy,
                                                                   &circle_r};
}  // namespace beam_row_keys

// A support node row: the node, the support and its sizes; a child-beam node (an anchor)
// adds where it stands and the span it rests on.
namespace support_node_keys {
inline constexpr KeyDescriptor node_key{.key = "node_key", .type = KeyType::text};
inline constexpr KeyDescriptor support_type{.key = "support_type", .type = KeyType::text, .text_default = "column"};
inline constexpr KeyDescriptor width_mm{
    .key = "width_mm", .type = KeyType::whole, .unit = "mm", .number_default = 300, .range = {100}};
inline constexpr KeyDescriptor depth_mm{
    .key = "depth_mm", .type = KeyType::whole, .unit = "mm", .number_default = 600, .range = {100}};
// Older rows name it "diameter"; a row with neither takes its width.
inline constexpr KeyDescriptor diameter_mm{.key = "diameter_mm",
                                           .type = KeyType::whole,
                                           .unit = "mm",
                                           .number_default = 300,
                                           .range = {100},
                                           .older_names = {"diameter"}};
// "x": the width runs along x; "y": along y.
inline constexpr KeyDescriptor axis{.key = "axis", .type = KeyType::text, .text_default = "x"};
// "anchor" for a child-beam node; absent for an end node.
inline constexpr KeyDescriptor kind{.key = "kind", .type = KeyType::text};
inline constexpr KeyDescriptor x{.key = "x", .unit = "m"};
inline constexpr KeyDescriptor y{.key = "y", .unit = "m"};
inline constexpr KeyDescriptor host_segment_index{
    .key = "host_segment_index", .type = KeyType::whole, .number_default = -1};
inline constexpr KeyDescriptor host_ratio{.key = "host_ratio", .number_default = 0.5, .range = {0, 1}};
// The keys only an anchor carries.
inline constexpr std::array<const KeyDescriptor*, 5> ANCHOR_KEYS = {&kind, &x, &y, &host_segment_index, &host_ratio};
}  // namespace support_node_keys

// The current mark's header in the payload, and the keys of a mark's record (BeamMarkProps)
// of the same names.
namespace beam_header_keys {
inline constexpr KeyDescriptor beam_mark{.key = "beam_mark", .type = KeyType::text};
inline constexpr KeyDescriptor beam_floor{.key = "beam_floor", .type = KeyType::text};
inline constexpr KeyDescriptor beam_grid{.key = "beam_grid", .type = KeyType::text};
inline constexpr KeyDescriptor beam_concrete{.key = "beam_concrete", .type = KeyType::text, .text_default = "K250"};
inline constexpr KeyDescriptor beam_width_m{.key = "beam_width_m", .unit = "m", .number_default = 0.3, .range = {0.1}};
inline constexpr KeyDescriptor beam_height_m{
    .key = "beam_height_m", .unit = "m", .number_default = 0.5, .range = {0.1}};
inline constexpr KeyDescriptor beam_qty{.key = "beam_qty", .type = KeyType::whole, .number_default = 1, .range = {1}};
inline constexpr KeyDescriptor beam_slab_thick_m{.key = "beam_slab_thick_m", .unit = "m", .range = {0}};
// A mark's support type; older records name it support_type.
inline constexpr KeyDescriptor beam_support_type{
    .key = "beam_support_type", .type = KeyType::text, .text_default = "column", .older_names = {"support_type"}};
// The tie-beam workspace's B0 and formwork.
inline constexpr KeyDescriptor tie_b0_thick_m{.key = "tie_b0_thick_m", .unit = "m", .range = {0}};
inline constexpr KeyDescriptor tie_form_type{.key = "tie_form_type", .type = KeyType::text, .text_default = "batako"};
inline constexpr KeyDescriptor tie_b0_type{.key = "tie_b0_type", .type = KeyType::text, .text_default = "screed_b0"};
}  // namespace beam_header_keys

// The twelve bar values of a beam mark; the defaults are the beam workspace's.
namespace bar_keys {
constexpr KeyDescriptor count(std::string_view key, double fallback) {
  return {.key = key, .type = KeyType::whole, .number_default = fallback, .range = {0}};
}
constexpr KeyDescriptor diameter(std::string_view key, double fallback) {
  return {.key = key, .type = KeyType::whole, .unit = "mm", .number_default = fallback};
}
constexpr KeyDescriptor spacing(std::string_view key, double fallback) {
  return {.key = key, .type = KeyType::whole, .unit = "mm", .number_default = fallback, .range = {50}};
}
inline constexpr KeyDescriptor support_top_bar = count("beam_support_top_bar", 4);
inline constexpr KeyDescriptor support_top_dia = diameter("beam_support_top_dia", 16);
inline constexpr KeyDescriptor support_bot_bar = count("beam_support_bot_bar", 2);
inline constexpr KeyDescriptor support_bot_dia = diameter("beam_support_bot_dia", 16);
inline constexpr KeyDescriptor support_stirrup_dia = diameter("beam_support_stirrup_dia", 10);
inline constexpr KeyDescriptor support_stirrup_space = spacing("beam_support_stirrup_space", 100);
inline constexpr KeyDescriptor mid_top_bar = count("beam_mid_top_bar", 2);
inline constexpr KeyDescriptor mid_top_dia = diameter("beam_mid_top_dia", 16);
inline constexpr KeyDescriptor mid_bot_bar = count("beam_mid_bot_bar", 4);
inline constexpr KeyDescriptor mid_bot_dia = diameter("beam_mid_bot_dia", 16);
inline constexpr KeyDescriptor mid_stirrup_dia = diameter("beam_mid_stirrup_dia", 10);
inline constexpr KeyDescriptor mid_stirrup_space = spacing("beam_mid_stirrup_space", 150);

// Zone by zone (top bar, top dia, bottom bar, bottom dia, stirrup dia, spacing), as a mark's
// record holds them.
inline constexpr std::array<const KeyDescriptor*, 12> BY_ZONE = {
    &support_top_bar,     &support_top_dia,       &support_bot_bar, &support_bot_dia,
    &support_stirrup_dia, &support_stirrup_space, &mid_top_bar,     &mid_top_dia,
    &mid_bot_bar,         &mid_bot_dia,           &mid_stirrup_dia, &mid_stirrup_space};
// As the payload holds them: the counts, the bar diameters, the stirrup diameters, the spacings.
inline constexpr std::array<const KeyDescriptor*, 12> IN_PAYLOAD_ORDER = {
    &support_top_bar,     &support_bot_bar, &mid_top_bar,           &mid_bot_bar,
    &support_top_dia,     &support_bot_dia, &mid_top_dia,           &mid_bot_dia,
    &support_stirrup_dia, &mid_stirrup_dia, &support_stirrup_space, &mid_stirrup_space};
}  // namespace bar_keys

// The twelve bar values of a tie-beam mark, by the same rules; the defaults are the tie-beam
// workspace's.
namespace tie_bar_keys {
inline constexpr KeyDescriptor support_top_bar = bar_keys::count("tie_support_top_bar", 4);
inline constexpr KeyDescriptor support_top_dia = bar_keys::diameter("tie_support_top_dia", 13);
inline constexpr KeyDescriptor support_bot_bar = bar_keys::count("tie_support_bot_bar", 4);
inline constexpr KeyDescriptor support_bot_dia = bar_keys::diameter("tie_support_bot_dia", 13);
inline constexpr KeyDescriptor support_stirrup_dia = bar_keys::diameter("tie_support_stirrup_dia", 10);
inline constexpr KeyDescriptor support_stirrup_space = bar_keys::spacing("tie_support_stirrup_space", 100);
inline constexpr KeyDescriptor mid_top_bar = bar_keys::count("tie_mid_top_bar", 2);
inline constexpr KeyDescriptor mid_top_dia = bar_keys::diameter("tie_mid_top_dia", 13);
inline constexpr KeyDescriptor mid_bot_bar = bar_keys::count("tie_mid_bot_bar", 4);
inline constexpr KeyDescriptor mid_bot_dia = bar_keys::diameter("tie_mid_bot_dia", 13);
inline constexpr KeyDescriptor mid_stirrup_dia = bar_keys::diameter("tie_mid_stirrup_dia", 10);
inline constexpr KeyDescriptor mid_stirrup_space = bar_keys::spacing("tie_mid_stirrup_space", 150);

// Zone by zone, as bar_keys::BY_ZONE.
inline constexpr std::array<const KeyDescriptor*, 12> BY_ZONE = {
    &support_top_bar,     &support_top_dia,       &support_bot_bar, &support_bot_dia,
    &support_stirrup_dia, &support_stirrup_space, &mid_top_bar,     &mid_top_dia,
    &mid_bot_bar,         &mid_bot_dia,           &mid_stirrup_dia, &mid_stirrup_space};
}  // namespace tie_bar_keys

// The workspace payload beside the header.
namespace beam_payload_keys {
inline constexpr KeyDescriptor segments{.key = "segments", .type = KeyType::map};
inline constexpr KeyDescriptor support_nodes{.key = "support_nodes", .type = KeyType::map};
inline constexpr KeyDescriptor active_segments{.key = "active_segments", .type = KeyType::map};
inline constexpr KeyDescriptor committed_marks{.key = "committed_marks", .type = KeyType::map};
inline constexpr KeyDescriptor mark_props_map{.key = "mark_props_map", .type = KeyType::map};
inline constexpr KeyDescriptor selected_segment_index{
    .key = "selected_segment_index", .type = KeyType::whole, .number_default = -1};
inline constexpr KeyDescriptor selected_node_key{.key = "selected_node_key", .type = KeyType::text};
inline constexpr KeyDescriptor summary{.key = "summary", .type = KeyType::map};
// The tie-beam payload's: no main columns are drawn, so both lists stay empty.
inline constexpr KeyDescriptor main_columns{.key = "main_columns", .type = KeyType::map};
inline constexpr KeyDescriptor active_main_columns{.key = "active_main_columns", .type = KeyType::map};
inline constexpr KeyDescriptor main_column_defaults{.key = "main_column_defaults", .type = KeyType::map};
// The rows and records the tie-beam payload takes over from the beam payload, in order.
inline constexpr std::array<const KeyDescriptor*, 7> CARRIED_TO_TIE_BEAM = {
    &segments,       &support_nodes,          &active_segments,  &committed_marks,
    &mark_props_map, &selected_segment_index, &selected_node_key};
}  // namespace beam_payload_keys

// The summary of the current mark's chain: the header under camelCase names, then the chain.
namespace beam_summary_keys {
inline constexpr KeyDescriptor beam_mark{.key = "beamMark", .type = KeyType::text};
inline constexpr KeyDescriptor beam_floor{.key = "beamFloor", .type = KeyType::text};
inline constexpr KeyDescriptor beam_grid{.key = "beamGrid", .type = KeyType::text};
inline constexpr KeyDescriptor beam_concrete{.key = "beamConcrete", .type = KeyType::text};
inline constexpr KeyDescriptor beam_width_m{.key = "beamWidthM", .unit = "m"};
inline constexpr KeyDescriptor beam_height_m{.key = "beamHeightM", .unit = "m"};
inline constexpr KeyDescriptor beam_qty{.key = "beamQty", .type = KeyType::whole};
inline constexpr KeyDescriptor beam_slab_thick_m{.key = "beamSlabThickM", .unit = "m"};
inline constexpr KeyDescriptor segment_count{.key = "segmentCount", .type = KeyType::whole};
inline constexpr KeyDescriptor total_length{.key = "totalLength", .unit = "m"};
inline constexpr KeyDescriptor concrete_clear_length{.key = "concreteClearLength", .unit = "m"};
inline constexpr KeyDescriptor formwork_length{.key = "formworkLength", .unit = "m"};
inline constexpr KeyDescriptor support_count{.key = "supportCount", .type = KeyType::whole};
inline constexpr KeyDescriptor support_marks{.key = "supportMarks", .type = KeyType::map};
inline constexpr KeyDescriptor start_support_mark{.key = "startSupportMark", .type = KeyType::text};
inline constexpr KeyDescriptor end_support_mark{.key = "endSupportMark", .type = KeyType::text};
inline constexpr KeyDescriptor internal_support_marks{.key = "internalSupportMarks", .type = KeyType::map};
inline constexpr KeyDescriptor missing_support_node_props{.key = "missingSupportNodeProps", .type = KeyType::whole};
// The tie-beam summary's.
inline constexpr KeyDescriptor tie_b0_thick_m{.key = "tieB0ThickM", .unit = "m"};
inline constexpr KeyDescriptor tie_form_type{.key = "tieFormType", .type = KeyType::text};
inline constexpr KeyDescriptor tie_b0_type{.key = "tieB0Type", .type = KeyType::text};

// Each summary key beside the payload key it repeats, in the summary's order.
struct Mirror {
  const KeyDescriptor* summary;
  const KeyDescriptor* payload;
};
inline constexpr std::array<Mirror, 8> BEAM_HEADER = {{
    {&beam_mark, &beam_header_keys::beam_mark},
    {&beam_floor, &beam_header_keys::beam_floor},
    {&beam_grid, &beam_header_keys::beam_grid},
    {&beam_concrete, &beam_header_keys::beam_concrete},
    {&beam_width_m, &beam_header_keys::beam_width_m},
    {&beam_height_m, &beam_header_keys::beam_height_m},
    {&beam_qty, &beam_header_keys::beam_qty},
    {&beam_slab_thick_m, &beam_header_keys::beam_slab_thick_m},
}};
// The tie-beam summary rewrites these from its own payload (the slab thickness stays the
// beam summary's).
inline constexpr std::array<Mirror, 10> TIE_BEAM_HEADER = {{
    {&beam_mark, &beam_header_keys::beam_mark},
    {&beam_floor, &beam_header_keys::beam_floor},
    {&beam_grid, &beam_header_keys::beam_grid},
    {&beam_concrete, &beam_header_keys::beam_concrete},
    {&beam_width_m, &beam_header_keys::beam_width_m},
    {&beam_height_m, &beam_header_keys::beam_height_m},
    {&beam_qty, &beam_header_keys::beam_qty},
    {&tie_b0_thick_m, &beam_header_keys::tie_b0_thick_m},
    {&tie_form_type, &beam_header_keys::tie_form_type},
    {&tie_b0_type, &beam_header_keys::tie_b0_type},
}};
}  // namespace beam_summary_keys

// The beam element keys a span's properties payload is written under. The beam payload's
// table (core/engine/beam_payload.h) takes its spellings from here, with its defaults and
// ranges.
namespace beam_element_keys {
inline constexpr KeyDescriptor mark{.key = "beamMark", .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = "beamFloor", .type = KeyType::text};
inline constexpr KeyDescriptor grid{.key = "beamGrid", .type = KeyType::text};
inline constexpr KeyDescriptor qty{.key = "beamQty", .type = KeyType::whole};
inline constexpr KeyDescriptor concrete{.key = "beamConcrete", .type = KeyType::text};
inline constexpr KeyDescriptor length{.key = "beamLength", .type = KeyType::real};
inline constexpr KeyDescriptor concrete_length{.key = "beamConcreteLength", .type = KeyType::real};
inline constexpr KeyDescriptor formwork_length{.key = "beamFormworkLength", .type = KeyType::real};
inline constexpr KeyDescriptor width{.key = "beamWidth", .type = KeyType::real};
inline constexpr KeyDescriptor height{.key = "beamHeight", .type = KeyType::real};
inline constexpr KeyDescriptor slab_thick{.key = "beamSlabThick", .type = KeyType::real};
inline constexpr KeyDescriptor support_count{.key = "beamSupportCount", .type = KeyType::whole};
inline constexpr KeyDescriptor hook_overlap{.key = "beamHookOverlap", .type = KeyType::flag};
inline constexpr KeyDescriptor bar_length{.key = "beamBarLength", .type = KeyType::real};
inline constexpr KeyDescriptor hook_type{.key = "beamHookType", .type = KeyType::whole};
inline constexpr KeyDescriptor support_top_bar{.key = "beamSupportTopBar", .type = KeyType::whole};
inline constexpr KeyDescriptor support_top_dia{.key = "beamSupportTopDia", .type = KeyType::whole};
inline constexpr KeyDescriptor support_bot_bar{.key = "beamSupportBotBar", .type = KeyType::whole};
inline constexpr KeyDescriptor support_bot_dia{.key = "beamSupportBotDia", .type = KeyType::whole};
inline constexpr KeyDescriptor support_stirrup_dia{.key = "beamSupportStirrupDia", .type = KeyType::whole};
inline constexpr KeyDescriptor support_stirrup_space{.key = "beamSupportStirrupSpace", .type = KeyType::whole};
inline constexpr KeyDescriptor mid_top_bar{.key = "beamMidTopBar", .type = KeyType::whole};
inline constexpr KeyDescriptor mid_top_dia{.key = "beamMidTopDia", .type = KeyType::whole};
inline constexpr KeyDescriptor mid_bot_bar{.key = "beamMidBotBar", .type = KeyType::whole};
inline constexpr KeyDescriptor mid_bot_dia{.key = "beamMidBotDia", .type = KeyType::whole};
inline constexpr KeyDescriptor mid_stirrup_dia{.key = "beamMidStirrupDia", .type = KeyType::whole};
inline constexpr KeyDescriptor mid_stirrup_space{.key = "beamMidStirrupSpace", .type = KeyType::whole};
inline constexpr KeyDescriptor on_ground{.key = "beamOnGround", .type = KeyType::flag};
inline constexpr KeyDescriptor b0_thick{.key = "beamB0Thick", .type = KeyType::real};
}  // namespace beam_element_keys

}  // namespace kalvoro::beam_sketch
