#pragma once
// The beam payload ("beam" items) and the tie-beam payload ("tiebeam" items): their key
// tables and structs. Lengths are metres, diameters and spacings whole millimetres. The
// defaults are what the beam and tie-beam calculations read for an absent key (a beam's
// concrete length falls back on its length, its formwork length on its concrete length);
// the ranges are those of the forms' fields. Both forms are sketch-first: the sketch keys
// hold the workspace's rows, summary, committed marks and mark properties as stored.
#include <array>

#include "core/common/json.h"
#include "core/engine/element_header.h"
#include "core/engine/payload_keys.h"
#include "core/engine/payload_struct.h"
#include "core/geometry/beam_sketch_keys.h"

namespace kalvoro::engine {

// A count of main bars in one zone, entered from 0 to 50.
constexpr KeyDescriptor bar_count_key(std::string_view key, double fallback) {
  return {.key = key, .type = KeyType::whole, .number_default = fallback, .range = {0, 50}};
}
// A stored list or map, kept as stored.
constexpr KeyDescriptor kept_map_key(std::string_view key) { return {.key = key, .type = KeyType::map}; }

namespace beam_keys {

// The keys the sketch writes a span's properties under are spelled in its table.
namespace span_keys = beam_sketch::beam_element_keys;

inline constexpr KeyDescriptor mark{.key = span_keys::mark.key, .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = span_keys::floor.key, .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor grid{.key = span_keys::grid.key, .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor qty{
    .key = span_keys::qty.key, .type = KeyType::whole, .number_default = 1, .range = {1, 9999}};
// Always "sketch"; no calculation reads it, but it is part of every stored item.
inline constexpr KeyDescriptor input_mode{.key = "beamInputMode", .type = KeyType::text, .text_default = "sketch"};
inline constexpr KeyDescriptor concrete{.key = span_keys::concrete.key, .type = KeyType::text, .text_default = "K225"};
// Support to support: the reinforcement runs over it.
inline constexpr KeyDescriptor length{
    .key = span_keys::length.key, .type = KeyType::real, .unit = "m", .range = {0.1, 1000}};
// Between the support faces; absent or null: the length.
inline constexpr KeyDescriptor concrete_length{
    .key = span_keys::concrete_length.key, .type = KeyType::real, .unit = "m"};
// Absent or null: the concrete length.
inline constexpr KeyDescriptor formwork_length{
    .key = span_keys::formwork_length.key, .type = KeyType::real, .unit = "m"};
inline constexpr KeyDescriptor width{
    .key = span_keys::width.key, .type = KeyType::real, .unit = "m", .range = {0.05, 5}};
inline constexpr KeyDescriptor height{
    .key = span_keys::height.key, .type = KeyType::real, .unit = "m", .range = {0.05, 5}};
inline constexpr KeyDescriptor slab_thick{
    .key = span_keys::slab_thick.key, .type = KeyType::real, .unit = "m", .range = {0, 0.5}};
// 0 or blank also reads as 2.
inline constexpr KeyDescriptor support_count{
    .key = span_keys::support_count.key, .type = KeyType::whole, .number_default = 2, .range = {2, 999}};
// Always true; as input_mode.
inline constexpr KeyDescriptor hook_overlap{
    .key = span_keys::hook_overlap.key, .type = KeyType::flag, .number_default = 1};
inline constexpr KeyDescriptor bar_length{
    .key = span_keys::bar_length.key, .type = KeyType::real, .unit = "m", .number_default = 12, .range = {6, 18}};
// The hook per end in bar diameters; 0 or blank also reads as 12.
inline constexpr KeyDescriptor hook_type{.key = span_keys::hook_type.key, .type = KeyType::whole, .number_default = 12};
inline constexpr KeyDescriptor support_top_bar = bar_count_key(span_keys::support_top_bar.key, 0);
inline constexpr KeyDescriptor support_top_dia = bar_diameter_key(span_keys::support_top_dia.key, 16);
inline constexpr KeyDescriptor support_bot_bar = bar_count_key(span_keys::support_bot_bar.key, 0);
inline constexpr KeyDescriptor support_bot_dia = bar_diameter_key(span_keys::support_bot_dia.key, 16);
inline constexpr KeyDescriptor support_stirrup_dia = bar_diameter_key(span_keys::support_stirrup_dia.key, 10);
inline constexpr KeyDescriptor support_stirrup_space = bar_spacing_key(span_keys::support_stirrup_space.key, 100);
inline constexpr KeyDescriptor mid_top_bar = bar_count_key(span_keys::mid_top_bar.key, 0);
inline constexpr KeyDescriptor mid_top_dia = bar_diameter_key(span_keys::mid_top_dia.key, 16);
inline constexpr KeyDescriptor mid_bot_bar = bar_count_key(span_keys::mid_bot_bar.key, 0);
inline constexpr KeyDescriptor mid_bot_dia = bar_diameter_key(span_keys::mid_bot_dia.key, 16);
inline constexpr KeyDescriptor mid_stirrup_dia = bar_diameter_key(span_keys::mid_stirrup_dia.key, 10);
inline constexpr KeyDescriptor mid_stirrup_space = bar_spacing_key(span_keys::mid_stirrup_space.key, 150);
// The supports of the sketched chain: first, last, the inner ones joined by ", ".
inline constexpr KeyDescriptor left_host_mark{.key = "beamLeftHostMark", .type = KeyType::text};
inline constexpr KeyDescriptor right_host_mark{.key = "beamRightHostMark", .type = KeyType::text};
inline constexpr KeyDescriptor internal_host_marks{.key = "beamInternalHostMarks", .type = KeyType::text};
inline constexpr KeyDescriptor on_ground{.key = span_keys::on_ground.key, .type = KeyType::flag};
inline constexpr KeyDescriptor b0_thick{.key = span_keys::b0_thick.key, .type = KeyType::real, .unit = "m"};
// The sketch: the active mark's rows, every mark's rows, the support nodes, the summary,
// the committed marks and the marks' properties.
inline constexpr KeyDescriptor sketch_segments = kept_map_key("beamSketchSegments");
inline constexpr KeyDescriptor sketch_workspace_segments = kept_map_key("beamSketchWorkspaceSegments");
inline constexpr KeyDescriptor sketch_support_nodes = kept_map_key("beamSketchSupportNodes");
inline constexpr KeyDescriptor sketch_summary = kept_map_key("beamSketchSummary");
inline constexpr KeyDescriptor sketch_committed_marks = kept_map_key("beamSketchCommittedMarks");
inline constexpr KeyDescriptor sketch_mark_props = kept_map_key("beamSketchMarkProps");

// The twelve bar values in the forms' order (support top, bottom, stirrups, then midspan).
inline constexpr std::array<const KeyDescriptor*, 12> BARS = {
    &support_top_bar, &support_top_dia, &support_bot_bar, &support_bot_dia, &support_stirrup_dia,
    &support_stirrup_space, &mid_top_bar, &mid_top_dia, &mid_bot_bar, &mid_bot_dia, &mid_stirrup_dia,
    &mid_stirrup_space};

}  // namespace beam_keys

namespace tie_beam_keys {

inline constexpr KeyDescriptor mark{.key = "tieMark", .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = "tieFloor", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor grid{.key = "tieGrid", .type = KeyType::text, .text_default = "-"};
inline constexpr KeyDescriptor qty{.key = "tieQty", .type = KeyType::whole, .number_default = 1, .range = {1, 9999}};
inline constexpr KeyDescriptor input_mode{.key = "tieInputMode", .type = KeyType::text, .text_default = "sketch"};
inline constexpr KeyDescriptor length{
    .key = "tieLength", .type = KeyType::real, .unit = "m", .number_default = 4, .range = {0.1, 100}};
inline constexpr KeyDescriptor width{
    .key = "tieWidth", .type = KeyType::real, .unit = "m", .number_default = 0.25, .range = {0.1, 2}};
inline constexpr KeyDescriptor height{
    .key = "tieHeight", .type = KeyType::real, .unit = "m", .number_default = 0.4, .range = {0.1, 2}};
inline constexpr KeyDescriptor support_count{
    .key = "tieSupportCount", .type = KeyType::whole, .number_default = 2, .range = {2, 20}};
inline constexpr KeyDescriptor concrete{.key = "tieConcrete", .type = KeyType::text, .text_default = "K225"};
inline constexpr KeyDescriptor hook_overlap{.key = "tieHookOverlap", .type = KeyType::flag, .number_default = 1};
inline constexpr KeyDescriptor bar_length{
    .key = "tieBarLength", .type = KeyType::real, .unit = "m", .number_default = 12, .range = {6, 18}};
inline constexpr KeyDescriptor hook_type{.key = "tieHookType", .type = KeyType::whole, .number_default = 12};
// "plywood" or "batako", passed on to the result as stored.
inline constexpr KeyDescriptor form_type{.key = "tieFormType", .type = KeyType::text, .text_default = "plywood"};
inline constexpr KeyDescriptor b0_thick{
    .key = "tieB0Thick", .type = KeyType::real, .unit = "m", .number_default = 0.05, .range = {0.05, 0.3}};
// "screed_b0" or "plastik_cor".
inline constexpr KeyDescriptor b0_type{.key = "tieB0Type", .type = KeyType::text, .text_default = "screed_b0"};
inline constexpr KeyDescriptor support_top_bar = bar_count_key("tieSupportTopBar", 4);
inline constexpr KeyDescriptor support_top_dia = bar_diameter_key("tieSupportTopDia", 13);
inline constexpr KeyDescriptor support_bot_bar = bar_count_key("tieSupportBotBar", 2);
inline constexpr KeyDescriptor support_bot_dia = bar_diameter_key("tieSupportBotDia", 13);
inline constexpr KeyDescriptor support_stirrup_dia = bar_diameter_key("tieSupportStirrupDia", 10);
inline constexpr KeyDescriptor support_stirrup_space = bar_spacing_key("tieSupportStirrupSpace", 100);
inline constexpr KeyDescriptor mid_top_bar = bar_count_key("tieMidTopBar", 2);
inline constexpr KeyDescriptor mid_top_dia = bar_diameter_key("tieMidTopDia", 13);
inline constexpr KeyDescriptor mid_bot_bar = bar_count_key("tieMidBotBar", 4);
inline constexpr KeyDescriptor mid_bot_dia = bar_diameter_key("tieMidBotDia", 13);
inline constexpr KeyDescriptor mid_stirrup_dia = bar_diameter_key("tieMidStirrupDia", 10);
inline constexpr KeyDescriptor mid_stirrup_space = bar_spacing_key("tieMidStirrupSpace", 150);
inline constexpr KeyDescriptor start_host_mark{.key = "tieStartHostMark", .type = KeyType::text};
inline constexpr KeyDescriptor end_host_mark{.key = "tieEndHostMark", .type = KeyType::text};
inline constexpr KeyDescriptor internal_host_marks{.key = "tieInternalHostMarks", .type = KeyType::text};
inline constexpr KeyDescriptor sketch_segments = kept_map_key("tieSketchSegments");
inline constexpr KeyDescriptor sketch_workspace_segments = kept_map_key("tieSketchWorkspaceSegments");
inline constexpr KeyDescriptor sketch_support_nodes = kept_map_key("tieSketchSupportNodes");
// Always an empty list.
inline constexpr KeyDescriptor sketch_main_columns = kept_map_key("tieSketchMainColumns");
inline constexpr KeyDescriptor sketch_summary = kept_map_key("tieSketchSummary");
inline constexpr KeyDescriptor sketch_committed_marks = kept_map_key("tieSketchCommittedMarks");
inline constexpr KeyDescriptor sketch_mark_props = kept_map_key("tieSketchMarkProps");

inline constexpr std::array<const KeyDescriptor*, 12> BARS = {
    &support_top_bar, &support_top_dia, &support_bot_bar, &support_bot_dia, &support_stirrup_dia,
    &support_stirrup_space, &mid_top_bar, &mid_top_dia, &mid_bot_bar, &mid_bot_dia, &mid_stirrup_dia,
    &mid_stirrup_space};

}  // namespace tie_beam_keys

// The twelve bar values both members are detailed with, in the order of the BARS tables.
struct BeamLikeBars {
  KeyValue support_top_bar;
  KeyValue support_top_dia;
  KeyValue support_bot_bar;
  KeyValue support_bot_dia;
  KeyValue support_stirrup_dia;
  KeyValue support_stirrup_space;
  KeyValue mid_top_bar;
  KeyValue mid_top_dia;
  KeyValue mid_bot_bar;
  KeyValue mid_bot_dia;
  KeyValue mid_stirrup_dia;
  KeyValue mid_stirrup_space;

  explicit BeamLikeBars(const std::array<const KeyDescriptor*, 12>& keys);
  std::array<KeyValue*, 12> values();
  std::array<const KeyValue*, 12> values() const;
};

struct BeamPayload : PayloadStruct<BeamPayload, 39> {
  KeyValue mark{beam_keys::mark};
  KeyValue floor{beam_keys::floor};
  KeyValue grid{beam_keys::grid};
  KeyValue qty{beam_keys::qty};
  KeyValue input_mode{beam_keys::input_mode};
  KeyValue concrete{beam_keys::concrete};
  KeyValue length{beam_keys::length};
  KeyValue concrete_length{beam_keys::concrete_length};
  KeyValue formwork_length{beam_keys::formwork_length};
  KeyValue width{beam_keys::width};
  KeyValue height{beam_keys::height};
  KeyValue slab_thick{beam_keys::slab_thick};
  KeyValue support_count{beam_keys::support_count};
  KeyValue hook_overlap{beam_keys::hook_overlap};
  KeyValue bar_length{beam_keys::bar_length};
  KeyValue hook_type{beam_keys::hook_type};
  BeamLikeBars bars{beam_keys::BARS};
  KeyValue left_host_mark{beam_keys::left_host_mark};
  KeyValue right_host_mark{beam_keys::right_host_mark};
  KeyValue internal_host_marks{beam_keys::internal_host_marks};
  KeyValue on_ground{beam_keys::on_ground};
  KeyValue b0_thick{beam_keys::b0_thick};
  KeyValue sketch_segments{beam_keys::sketch_segments};
  KeyValue sketch_workspace_segments{beam_keys::sketch_workspace_segments};
  KeyValue sketch_support_nodes{beam_keys::sketch_support_nodes};
  KeyValue sketch_summary{beam_keys::sketch_summary};
  KeyValue sketch_committed_marks{beam_keys::sketch_committed_marks};
  KeyValue sketch_mark_props{beam_keys::sketch_mark_props};
  // Only the keys the beam calculation reads, by the same reader; `rest` stays empty, so
  // the struct is for reading, never written back. Its values are the payload's own (as
  // payload_map::borrow_for_calculation gives them), so it must not outlive `data`; the
  // workspace's rows of every mark stay where they are stored.
  static BeamPayload borrow_for_calculation(const Json& data);
  // The key values in table order, the order a new payload is written in.
  static std::array<KeyValue*, KEY_COUNT> members(BeamPayload& p);
  static std::array<const KeyValue*, KEY_COUNT> members(const BeamPayload& p);
  HeaderValues header() const { return {mark, floor, grid, qty, concrete}; }
};

struct TieBeamPayload : PayloadStruct<TieBeamPayload, 38> {
  KeyValue mark{tie_beam_keys::mark};
  KeyValue floor{tie_beam_keys::floor};
  KeyValue grid{tie_beam_keys::grid};
  KeyValue qty{tie_beam_keys::qty};
  KeyValue input_mode{tie_beam_keys::input_mode};
  KeyValue length{tie_beam_keys::length};
  KeyValue width{tie_beam_keys::width};
  KeyValue height{tie_beam_keys::height};
  KeyValue support_count{tie_beam_keys::support_count};
  KeyValue concrete{tie_beam_keys::concrete};
  KeyValue hook_overlap{tie_beam_keys::hook_overlap};
  KeyValue bar_length{tie_beam_keys::bar_length};
  KeyValue hook_type{tie_beam_keys::hook_type};
  KeyValue form_type{tie_beam_keys::form_type};
  KeyValue b0_thick{tie_beam_keys::b0_thick};
  KeyValue b0_type{tie_beam_keys::b0_type};
  BeamLikeBars bars{tie_beam_keys::BARS};
  KeyValue start_host_mark{tie_beam_keys::start_host_mark};
  KeyValue end_host_mark{tie_beam_keys::end_host_mark};
  KeyValue internal_host_marks{tie_beam_keys::internal_host_marks};
  KeyValue sketch_segments{tie_beam_keys::sketch_segments};
  KeyValue sketch_workspace_segments{tie_beam_keys::sketch_workspace_segments};
  KeyValue sketch_support_nodes{tie_beam_keys::sketch_support_nodes};
  KeyValue sketch_main_columns{tie_beam_keys::sketch_main_columns};
  KeyValue sketch_summary{tie_beam_keys::sketch_summary};
  KeyValue sketch_committed_marks{tie_beam_keys::sketch_committed_marks};
  KeyValue sketch_mark_props{tie_beam_keys::sketch_mark_props};

  // As BeamPayload::borrow_for_calculation, for the tie-beam calculation.
  static TieBeamPayload borrow_for_calculation(const Json& data);
  static std::array<KeyValue*, KEY_COUNT> members(TieBeamPayload& p);
  static std::array<const KeyValue*, KEY_COUNT> members(const TieBeamPayload& p);
  HeaderValues header() const { return {mark, floor, grid, qty, concrete}; }
};

}  // namespace kalvoro::engine
