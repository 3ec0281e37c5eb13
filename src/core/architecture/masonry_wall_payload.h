/*
 * Describes each key of a masonry wall item once, as a compile-time descriptor with its type,
 * unit, default and range, and binds one KeyValue member of MasonryWallPayload to each descriptor.
 * Small builder functions fix what keys of one kind share, so a table line states what differs.
 * members() hands the values out in table order, and the finish_ methods choose between the twin
 * names of a setting. PracticalMemberDefaultKeys refers to the same members by pointer, so one
 * piece of code can serve both the column and the beam defaults.
 */
#pragma once
// The masonry wall payload ("masonry_wall" items): its key table and its struct. Lengths
// are metres, the plaster thickness and the member sizes millimetres, wastes per cent,
// coverages m2 per bag. The defaults are what the masonry calculation reads for an absent
// key; the ranges are those of the masonry form's boxes, in the key's unit.
//
// The wall-finish settings are written under two families with equal values: the
// mwCeramic keys of the finish widgets and the mwWallFinish keys the templates and the
// material lists read. The workspace reads the name the form writes a setting under
// first, a stored item and the calculation the mwWallFinish name first; both readings
// are here (WallFinishSetting), so no reader spells a twin.
#include <array>

#include "core/common/json.h"
#include "core/engine/payload_keys.h"
#include "core/engine/payload_struct.h"

namespace kalvoro::architecture {

namespace masonry_keys {

using engine::KeyDescriptor;
using engine::KeyType;

// Sets no number_default, so the descriptor's own initial value stands for an absent key. A length
// that needs another default, such as mwPracticalLengthM, is spelled out in full instead. The
// designated fields here and below have to follow the order in which KeyDescriptor declares them.
constexpr KeyDescriptor metres_key(std::string_view key, double minimum, double maximum) {
  return {.key = key, .type = KeyType::real, .unit = "m", .range = {minimum, maximum}};
}
// Both arguments are views, and the table passes string literals, which live as long as the
// program. A view into a temporary string would dangle once the descriptor kept it. Without a
// second argument the default is the empty text.
constexpr KeyDescriptor text_key(std::string_view key, std::string_view fallback = {}) {
  return {.key = key, .type = KeyType::text, .text_default = fallback};
}
// A flag has no default field of its own: it travels in number_default as 1.0 for true and 0.0 for
// false.
constexpr KeyDescriptor flag_key(std::string_view key, bool fallback = false) {
  return {.key = key, .type = KeyType::flag, .number_default = fallback ? 1.0 : 0.0};
}
// The default has to be given each time because the coverages differ widely, from 2 for plaster to
// 20 for acian. A smaller number means more bags: 10 m2 at 4 m2 per bag is 2.5 bags, at 20 it is
// half a bag.
constexpr KeyDescriptor coverage_key(std::string_view key, double fallback) {
  return {.key = key, .type = KeyType::real, .unit = "m2/sak", .number_default = fallback, .range = {0, 100}};
}
// Row keys have the map type even where the name suggests a plain list of indexes, and they get no
// default, unit or range.
constexpr KeyDescriptor rows_key(std::string_view key) { return {.key = key, .type = KeyType::map}; }
// The default is a double although the key is whole, because number_default holds the default of
// real, whole and flag keys alike. No range is set here.
constexpr KeyDescriptor whole_mm_key(std::string_view key, double fallback) {
  return {.key = key, .type = KeyType::whole, .unit = "mm", .number_default = fallback};
}

// The header.
inline constexpr KeyDescriptor mark = text_key("mwMark", "MW");
// A dash and not an empty text, so a test for emptiness does not recognise an absent floor. The
// name also hides the maths function floor inside this namespace, where a call to that one has to
// be qualified.
inline constexpr KeyDescriptor floor = text_key("mwFloor", "-");
inline constexpr KeyDescriptor zone = text_key("mwZone", "-");
// An absent count stands for one wall, so multiplying by it leaves the amounts as they are.
inline constexpr KeyDescriptor qty{.key = "mwQty", .type = KeyType::whole, .number_default = 1};
// The wall type and its blocks.
inline constexpr KeyDescriptor type_name = text_key("mwTypeName", "AAC 100");
inline constexpr KeyDescriptor core_material = text_key("mwCoreMaterial");
// The range is 50 mm to 2 m, written in metres: a block 600 mm wide is 0.6 here. The member sizes
// further down would write the same width as 600, so a formula that mixes the two has to convert.
inline constexpr KeyDescriptor module_width = metres_key("mwModuleWidth", 0.05, 2.0);
inline constexpr KeyDescriptor module_height = metres_key("mwModuleHeight", 0.05, 1.0);
inline constexpr KeyDescriptor mortar_coeff{.key = "mwMortarCoeff", .type = KeyType::real};
// "manual" or "system_default".
inline constexpr KeyDescriptor coverage_mode = text_key("mwCoverageMode", "system_default");
// Zero, where the other coverage keys have a default that can be divided by. A reader that gets
// this value needs another source for the coverage, or a check, before it divides an area by it.
inline constexpr KeyDescriptor coverage_per_bag = coverage_key("mwCoveragePerBag", 0.0);
// "interactive_sketch"; older items hold "manual".
inline constexpr KeyDescriptor geometry_source = text_key("mwGeometrySource", "manual");
// The range begins at 0, while those of the height and the thickness begin above it. A formula
// that divides by the length has to allow for zero even when the value came from the form.
inline constexpr KeyDescriptor length = metres_key("mwLength", 0, 999);
inline constexpr KeyDescriptor height = metres_key("mwHeight", 0.1, 20);
// A 100 mm wall is 0.1 here; 10 m2 of such a wall is 10 x 0.1 = 1 m3.
inline constexpr KeyDescriptor thickness = metres_key("mwThickness", 0.05, 1.0);
// The default 1.0 is neutral under multiplication, so an item stored without the key keeps its
// amounts.
inline constexpr KeyDescriptor layer_factor{.key = "mwLayerFactor", .type = KeyType::real, .number_default = 1.0};
// Per cent and not a fraction: 5 stands for 0.05 of the amount, and the upper limit 50 for half of
// it.
inline constexpr KeyDescriptor waste{.key = "mwWaste", .type = KeyType::real, .unit = "%", .range = {0, 50}};
// Plaster.
inline constexpr KeyDescriptor plaster_enabled = flag_key("mwPlasterEnabled");
// Plaster and acian default to both sides, the wall finish further down to side_a. The same absent
// setting therefore covers two faces here and one face there.
inline constexpr KeyDescriptor plaster_apply_side = text_key("mwPlasterApplySide", "both");
inline constexpr KeyDescriptor plaster_mode = text_key("mwPlasterMode", "conventional_plaster");
// The default 15 is 0.015 m, so 1 m2 of one face takes 0.015 m3 of plaster. Multiplying the area
// by the stored number without converting gives a volume a thousand times too large.
inline constexpr KeyDescriptor plaster_thickness_mm{
    .key = "mwPlasterThicknessMm", .type = KeyType::real, .unit = "mm", .number_default = 15.0, .range = {0, 50}};
// Held as text because it has two parts; a reader has to split it at the colon before it can
// calculate with them.
inline constexpr KeyDescriptor plaster_mix_ratio = text_key("mwPlasterMixRatio", "1:4");
inline constexpr KeyDescriptor plaster_instant_product = text_key("mwPlasterInstantProduct", "custom");
inline constexpr KeyDescriptor plaster_instant_product_label = text_key("mwPlasterInstantProductLabel");
inline constexpr KeyDescriptor plaster_coverage_per_bag = coverage_key("mwPlasterCoveragePerBag", 2.0);
// Has neither a default nor a range of its own, so an absent reference thickness does not read as
// the 15 mm of mwPlasterThicknessMm.
inline constexpr KeyDescriptor plaster_reference_thickness_mm{
    .key = "mwPlasterReferenceThicknessMm", .type = KeyType::real, .unit = "mm"};
// Acian.
inline constexpr KeyDescriptor acian_enabled = flag_key("mwAcianEnabled");
inline constexpr KeyDescriptor acian_apply_side = text_key("mwAcianApplySide", "both");
// Acian covers the full wall by default, while both wall-finish height modes default to
// custom_height. The two layers cannot share one fallback for an absent mode.
inline constexpr KeyDescriptor acian_height_mode = text_key("mwAcianHeightMode", "full_wall");
inline constexpr KeyDescriptor acian_custom_height = metres_key("mwAcianCustomHeightM", 0, 20);
inline constexpr KeyDescriptor acian_coverage_per_bag = coverage_key("mwAcianCoveragePerBag", 20.0);
// The wall finish, under the names of its widgets.
inline constexpr KeyDescriptor ceramic_enabled = flag_key("mwCeramicEnabled");
inline constexpr KeyDescriptor ceramic_apply_side = text_key("mwCeramicApplySide", "side_a");
inline constexpr KeyDescriptor ceramic_height_mode = text_key("mwCeramicHeightMode", "custom_height");
inline constexpr KeyDescriptor ceramic_custom_height = metres_key("mwCeramicCustomHeightM", 0, 20);
inline constexpr KeyDescriptor wall_finish_template_mark = text_key("mwWallFinishTemplateMark");
inline constexpr KeyDescriptor wall_finish_template_label = text_key("mwWallFinishTemplateLabel");
// Their twins, and the material settings under the names the templates read.
inline constexpr KeyDescriptor wall_finish_enabled = flag_key("mwWallFinishEnabled");
inline constexpr KeyDescriptor wall_finish_apply_side = text_key("mwWallFinishApplySide", "side_a");
inline constexpr KeyDescriptor wall_finish_height_mode = text_key("mwWallFinishHeightMode", "custom_height");
inline constexpr KeyDescriptor wall_finish_custom_height = metres_key("mwWallFinishCustomHeightM", 0, 20);
inline constexpr KeyDescriptor wall_finish_material = text_key("mwWallFinishMaterial");
inline constexpr KeyDescriptor wall_finish_size_label = text_key("mwWallFinishSizeLabel");
inline constexpr KeyDescriptor wall_finish_waste{
    .key = "mwWallFinishWaste", .type = KeyType::real, .unit = "%", .range = {0, 50}};
// The default 4.0 is repeated in mwCeramicCoveragePerBag, and both have to change together. With
// neither key present, both finish_ readings return the ceramic value for this setting, so a new
// default given here alone would not show in them.
inline constexpr KeyDescriptor wall_finish_coverage_per_bag = coverage_key("mwWallFinishCoveragePerBag", 4.0);
inline constexpr KeyDescriptor ceramic_material = text_key("mwCeramicMaterial");
inline constexpr KeyDescriptor ceramic_size_label = text_key("mwCeramicSizeLabel");
inline constexpr KeyDescriptor ceramic_waste{.key = "mwCeramicWaste", .type = KeyType::real, .unit = "%", .range = {0, 50}};
inline constexpr KeyDescriptor ceramic_coverage_per_bag = coverage_key("mwCeramicCoveragePerBag", 4.0);
// The item's own wall-finish material list.
inline constexpr KeyDescriptor workspace_material_rows = rows_key("mwWorkspaceMaterialDatabaseRows");
// Which segments carry the base finish: "all_segments", "selected_segment", "selected_segments".
inline constexpr KeyDescriptor finish_scope = text_key("mwFinishScope", "all_segments");
// -1 is no position in a list, so an absent key points at no segment. The scope tells one selected
// segment from several, hence a single index here and the rows in the next key.
inline constexpr KeyDescriptor finish_selected_segment_index{
    .key = "mwFinishSelectedSegmentIndex", .type = KeyType::whole, .number_default = -1};
inline constexpr KeyDescriptor finish_selected_segment_indexes = rows_key("mwFinishSelectedSegmentIndexes");
// The adhesive product, as the material library holds it.
inline constexpr KeyDescriptor adhesive_product = text_key("mwAdhesiveProduct");
inline constexpr KeyDescriptor adhesive_brand = text_key("mwAdhesiveBrand");
// Text, unlike the mw...CoveragePerBag keys: it has no unit or range and has to be parsed before
// it can enter a calculation.
inline constexpr KeyDescriptor adhesive_coverage = text_key("mwAdhesiveCoverage");
inline constexpr KeyDescriptor adhesive_thickness = text_key("mwAdhesiveThickness");
// The sketch: the family of unstamped rows, its rows, its selection and its summary.
inline constexpr KeyDescriptor sketch_segment_prefix = text_key("mwSketchSegmentPrefix");
inline constexpr KeyDescriptor sketch_segments = rows_key("mwSketchSegments");
inline constexpr KeyDescriptor sketch_openings = rows_key("mwSketchOpenings");
inline constexpr KeyDescriptor sketch_practical_columns = rows_key("mwSketchPracticalColumns");
inline constexpr KeyDescriptor sketch_practical_beams = rows_key("mwSketchPracticalBeams");
inline constexpr KeyDescriptor sketch_main_columns = rows_key("mwSketchMainColumns");
inline constexpr KeyDescriptor sketch_finish_assignments = rows_key("mwSketchFinishAssignments");
// Kept apart from mwFinishSelectedSegmentIndex, so selecting a segment in the sketch does not by
// itself move the base finish. It uses the same -1 for no segment.
inline constexpr KeyDescriptor sketch_selected_segment_index{
    .key = "mwSketchSelectedSegmentIndex", .type = KeyType::whole, .number_default = -1};
inline constexpr KeyDescriptor sketch_selected_segment_indices = rows_key("mwSketchSelectedSegmentIndices");
// The summary is stored beside the rows and nothing in this struct recomputes it. Code that
// changes the sketch rows has to write these keys again, or the totals and the rows disagree.
inline constexpr KeyDescriptor sketch_total_length = metres_key("mwSketchTotalLengthM", 0, 999);
inline constexpr KeyDescriptor sketch_gross_area{.key = "mwSketchGrossAreaM2", .type = KeyType::real, .unit = "m2"};
inline constexpr KeyDescriptor sketch_opening_area{.key = "mwSketchOpeningAreaM2", .type = KeyType::real, .unit = "m2"};
inline constexpr KeyDescriptor sketch_practical_column_count{.key = "mwSketchPracticalColumnCount", .type = KeyType::whole};
inline constexpr KeyDescriptor sketch_practical_beam_count{.key = "mwSketchPracticalBeamCount", .type = KeyType::whole};
inline constexpr KeyDescriptor sketch_main_column_count{.key = "mwSketchMainColumnCount", .type = KeyType::whole};
inline constexpr KeyDescriptor sketch_height_min{.key = "mwSketchHeightMinM", .type = KeyType::real, .unit = "m"};
inline constexpr KeyDescriptor sketch_height_max{.key = "mwSketchHeightMaxM", .type = KeyType::real, .unit = "m"};
// The defaults of new practical columns (KP) and beams (BP) and main columns (K).
inline constexpr KeyDescriptor practical_length{
    .key = "mwPracticalLengthM", .type = KeyType::real, .unit = "m", .number_default = 3.0};
// Width and depth are millimetres but the length is metres. With the defaults, a column is 0.1 x
// 0.15 x 3 = 0.045 m3 of concrete.
inline constexpr KeyDescriptor practical_column_width = whole_mm_key("mwPracticalColumnWidthMm", 100);
inline constexpr KeyDescriptor practical_column_depth = whole_mm_key("mwPracticalColumnDepthMm", 150);
inline constexpr KeyDescriptor practical_concrete = text_key("mwPracticalConcrete", "K225");
inline constexpr KeyDescriptor practical_main_bar_count{
    .key = "mwPracticalMainBarCount", .type = KeyType::whole, .number_default = 4};
inline constexpr KeyDescriptor practical_main_dia = whole_mm_key("mwPracticalMainDiaMm", 8);
inline constexpr KeyDescriptor practical_stirrup_dia = whole_mm_key("mwPracticalStirrupDiaMm", 6);
inline constexpr KeyDescriptor practical_stirrup_spacing = whole_mm_key("mwPracticalStirrupSpacingMm", 200);
inline constexpr KeyDescriptor practical_wiremesh = flag_key("mwPracticalWiremesh");
// The beam defaults equal those of the columns except for the length, 1.0 m against 3.0 m, which
// makes a default beam 0.1 x 0.15 x 1 = 0.015 m3. They are keys of their own, so changing a column
// default leaves the beams alone.
inline constexpr KeyDescriptor practical_beam_length{
    .key = "mwPracticalBeamLengthM", .type = KeyType::real, .unit = "m", .number_default = 1.0};
inline constexpr KeyDescriptor practical_beam_width = whole_mm_key("mwPracticalBeamWidthMm", 100);
inline constexpr KeyDescriptor practical_beam_depth = whole_mm_key("mwPracticalBeamDepthMm", 150);
inline constexpr KeyDescriptor practical_beam_concrete = text_key("mwPracticalBeamConcrete", "K225");
inline constexpr KeyDescriptor practical_beam_main_bar_count{
    .key = "mwPracticalBeamMainBarCount", .type = KeyType::whole, .number_default = 4};
inline constexpr KeyDescriptor practical_beam_main_dia = whole_mm_key("mwPracticalBeamMainDiaMm", 8);
inline constexpr KeyDescriptor practical_beam_stirrup_dia = whole_mm_key("mwPracticalBeamStirrupDiaMm", 6);
inline constexpr KeyDescriptor practical_beam_stirrup_spacing = whole_mm_key("mwPracticalBeamStirrupSpacingMm", 200);
inline constexpr KeyDescriptor practical_beam_wiremesh = flag_key("mwPracticalBeamWiremesh");
// Main columns get only a width and a depth. There is no key here for a default length, concrete
// or reinforcement of theirs.
inline constexpr KeyDescriptor main_column_width = whole_mm_key("mwMainColumnWidthMm", 300);
inline constexpr KeyDescriptor main_column_depth = whole_mm_key("mwMainColumnDepthMm", 600);
// Only while a stored item is edited; the window removes it before the payload is stored.
inline constexpr KeyDescriptor edit_item_id{.key = "_edit_item_id", .type = KeyType::whole};

}  // namespace masonry_keys

// The wall-finish settings written under two names.
enum class WallFinishSetting { enabled, apply_side, height_mode, custom_height, material, size_label, waste, coverage };

// Each KeyValue is tied to its descriptor by its initializer, so a new payload knows its keys,
// defaults and ranges before any value is set. The 95 is both the number of KeyValue members and
// the length of the list in members(), so a new key means a descriptor, a member, a list entry and
// a higher count. The descriptors are qualified with masonry_keys because the members have the
// same names and would hide them.
struct MasonryWallPayload : engine::PayloadStruct<MasonryWallPayload, 95> {
  using KeyValue = engine::KeyValue;

  KeyValue mark{masonry_keys::mark};
  KeyValue floor{masonry_keys::floor};
  KeyValue zone{masonry_keys::zone};
  KeyValue qty{masonry_keys::qty};
  KeyValue type_name{masonry_keys::type_name};
  KeyValue core_material{masonry_keys::core_material};
  KeyValue module_width{masonry_keys::module_width};
  KeyValue module_height{masonry_keys::module_height};
  KeyValue mortar_coeff{masonry_keys::mortar_coeff};
  KeyValue coverage_mode{masonry_keys::coverage_mode};
  KeyValue coverage_per_bag{masonry_keys::coverage_per_bag};
  KeyValue geometry_source{masonry_keys::geometry_source};
  KeyValue length{masonry_keys::length};
  KeyValue height{masonry_keys::height};
  KeyValue thickness{masonry_keys::thickness};
  KeyValue layer_factor{masonry_keys::layer_factor};
  KeyValue waste{masonry_keys::waste};
  KeyValue plaster_enabled{masonry_keys::plaster_enabled};
  KeyValue plaster_apply_side{masonry_keys::plaster_apply_side};
  KeyValue plaster_mode{masonry_keys::plaster_mode};
  KeyValue plaster_thickness_mm{masonry_keys::plaster_thickness_mm};
  KeyValue plaster_mix_ratio{masonry_keys::plaster_mix_ratio};
  KeyValue plaster_instant_product{masonry_keys::plaster_instant_product};
  KeyValue plaster_instant_product_label{masonry_keys::plaster_instant_product_label};
  KeyValue plaster_coverage_per_bag{masonry_keys::plaster_coverage_per_bag};
  KeyValue plaster_reference_thickness_mm{masonry_keys::plaster_reference_thickness_mm};
  KeyValue acian_enabled{masonry_keys::acian_enabled};
  KeyValue acian_apply_side{masonry_keys::acian_apply_side};
  KeyValue acian_height_mode{masonry_keys::acian_height_mode};
  KeyValue acian_custom_height{masonry_keys::acian_custom_height};
  KeyValue acian_coverage_per_bag{masonry_keys::acian_coverage_per_bag};
  // Separate storage from wall_finish_enabled: setting this member directly leaves the twin as it
  // was, and the two readings then differ. set_finish() keeps the pair equal.
  KeyValue ceramic_enabled{masonry_keys::ceramic_enabled};
  KeyValue ceramic_apply_side{masonry_keys::ceramic_apply_side};
  KeyValue ceramic_height_mode{masonry_keys::ceramic_height_mode};
  KeyValue ceramic_custom_height{masonry_keys::ceramic_custom_height};
  KeyValue wall_finish_template_mark{masonry_keys::wall_finish_template_mark};
  KeyValue wall_finish_template_label{masonry_keys::wall_finish_template_label};
  KeyValue wall_finish_enabled{masonry_keys::wall_finish_enabled};
  KeyValue wall_finish_apply_side{masonry_keys::wall_finish_apply_side};
  KeyValue wall_finish_height_mode{masonry_keys::wall_finish_height_mode};
  KeyValue wall_finish_custom_height{masonry_keys::wall_finish_custom_height};
  // For the material, size, waste and coverage both finish_ readings look at the mwWallFinish
  // member first. A value set only on the ceramic member stays unseen as long as this one is
  // present.
  KeyValue wall_finish_material{masonry_keys::wall_finish_material};
  KeyValue wall_finish_size_label{masonry_keys::wall_finish_size_label};
  KeyValue wall_finish_waste{masonry_keys::wall_finish_waste};
  KeyValue wall_finish_coverage_per_bag{masonry_keys::wall_finish_coverage_per_bag};
  KeyValue ceramic_material{masonry_keys::ceramic_material};
  KeyValue ceramic_size_label{masonry_keys::ceramic_size_label};
  KeyValue ceramic_waste{masonry_keys::ceramic_waste};
  KeyValue ceramic_coverage_per_bag{masonry_keys::ceramic_coverage_per_bag};
  KeyValue workspace_material_rows{masonry_keys::workspace_material_rows};
  KeyValue finish_scope{masonry_keys::finish_scope};
  KeyValue finish_selected_segment_index{masonry_keys::finish_selected_segment_index};
  KeyValue finish_selected_segment_indexes{masonry_keys::finish_selected_segment_indexes};
  KeyValue adhesive_product{masonry_keys::adhesive_product};
  KeyValue adhesive_brand{masonry_keys::adhesive_brand};
  KeyValue adhesive_coverage{masonry_keys::adhesive_coverage};
  KeyValue adhesive_thickness{masonry_keys::adhesive_thickness};
  KeyValue sketch_segment_prefix{masonry_keys::sketch_segment_prefix};
  // To this struct a row key is one value like any other: the rows inside it have no types,
  // defaults or ranges in this table.
  KeyValue sketch_segments{masonry_keys::sketch_segments};
  KeyValue sketch_openings{masonry_keys::sketch_openings};
  KeyValue sketch_practical_columns{masonry_keys::sketch_practical_columns};
  KeyValue sketch_practical_beams{masonry_keys::sketch_practical_beams};
  KeyValue sketch_main_columns{masonry_keys::sketch_main_columns};
  KeyValue sketch_finish_assignments{masonry_keys::sketch_finish_assignments};
  KeyValue sketch_selected_segment_index{masonry_keys::sketch_selected_segment_index};
  KeyValue sketch_selected_segment_indices{masonry_keys::sketch_selected_segment_indices};
  KeyValue sketch_total_length{masonry_keys::sketch_total_length};
  KeyValue sketch_gross_area{masonry_keys::sketch_gross_area};
  KeyValue sketch_opening_area{masonry_keys::sketch_opening_area};
  KeyValue sketch_practical_column_count{masonry_keys::sketch_practical_column_count};
  KeyValue sketch_practical_beam_count{masonry_keys::sketch_practical_beam_count};
  KeyValue sketch_main_column_count{masonry_keys::sketch_main_column_count};
  KeyValue sketch_height_min{masonry_keys::sketch_height_min};
  KeyValue sketch_height_max{masonry_keys::sketch_height_max};
  KeyValue practical_length{masonry_keys::practical_length};
  KeyValue practical_column_width{masonry_keys::practical_column_width};
  KeyValue practical_column_depth{masonry_keys::practical_column_depth};
  KeyValue practical_concrete{masonry_keys::practical_concrete};
  KeyValue practical_main_bar_count{masonry_keys::practical_main_bar_count};
  KeyValue practical_main_dia{masonry_keys::practical_main_dia};
  KeyValue practical_stirrup_dia{masonry_keys::practical_stirrup_dia};
  KeyValue practical_stirrup_spacing{masonry_keys::practical_stirrup_spacing};
  KeyValue practical_wiremesh{masonry_keys::practical_wiremesh};
  KeyValue practical_beam_length{masonry_keys::practical_beam_length};
  KeyValue practical_beam_width{masonry_keys::practical_beam_width};
  KeyValue practical_beam_depth{masonry_keys::practical_beam_depth};
  KeyValue practical_beam_concrete{masonry_keys::practical_beam_concrete};
  KeyValue practical_beam_main_bar_count{masonry_keys::practical_beam_main_bar_count};
  KeyValue practical_beam_main_dia{masonry_keys::practical_beam_main_dia};
  KeyValue practical_beam_stirrup_dia{masonry_keys::practical_beam_stirrup_dia};
  KeyValue practical_beam_stirrup_spacing{masonry_keys::practical_beam_stirrup_spacing};
  KeyValue practical_beam_wiremesh{masonry_keys::practical_beam_wiremesh};
  KeyValue main_column_width{masonry_keys::main_column_width};
  KeyValue main_column_depth{masonry_keys::main_column_depth};
  // Listed in members() like the other keys, so nothing in this struct sets it apart from what
  // belongs in a stored item.
  KeyValue edit_item_id{masonry_keys::edit_item_id};
  // The key values in table order, the order a new payload is written in.
  template <class Self>
  static auto members(Self& p) {
    // Self is the const or the plain payload, so one list serves reading and writing. std::array
    // takes its length from the list and needs every pointer to have the same type, which holds
    // because each member is a KeyValue. The pointers lead into p and are valid only as long as p
    // is. A member missing here would still work by name but would not be among the keys handed
    // out.
    return std::array{&p.mark, &p.floor, &p.zone, &p.qty, &p.type_name, &p.core_material, &p.module_width,
                      &p.module_height, &p.mortar_coeff, &p.coverage_mode, &p.coverage_per_bag, &p.geometry_source,
                      &p.length, &p.height, &p.thickness, &p.layer_factor, &p.waste, &p.plaster_enabled,
                      &p.plaster_apply_side, &p.plaster_mode, &p.plaster_thickness_mm, &p.plaster_mix_ratio,
                      &p.plaster_instant_product, &p.plaster_instant_product_label, &p.plaster_coverage_per_bag,
                      &p.plaster_reference_thickness_mm, &p.acian_enabled, &p.acian_apply_side, &p.acian_height_mode,
                      &p.acian_custom_height, &p.acian_coverage_per_bag, &p.ceramic_enabled, &p.ceramic_apply_side,
                      &p.ceramic_height_mode, &p.ceramic_custom_height, &p.wall_finish_template_mark,
                      &p.wall_finish_template_label, &p.wall_finish_enabled, &p.wall_finish_apply_side,
                      &p.wall_finish_height_mode, &p.wall_finish_custom_height, &p.wall_finish_material,
                      &p.wall_finish_size_label, &p.wall_finish_waste, &p.wall_finish_coverage_per_bag,
                      &p.ceramic_material, &p.ceramic_size_label, &p.ceramic_waste, &p.ceramic_coverage_per_bag,
                      &p.workspace_material_rows, &p.finish_scope, &p.finish_selected_segment_index,
                      &p.finish_selected_segment_indexes, &p.adhesive_product, &p.adhesive_brand, &p.adhesive_coverage,
                      &p.adhesive_thickness, &p.sketch_segment_prefix, &p.sketch_segments, &p.sketch_openings,
                      &p.sketch_practical_columns, &p.sketch_practical_beams, &p.sketch_main_columns,
                      &p.sketch_finish_assignments, &p.sketch_selected_segment_index,
                      &p.sketch_selected_segment_indices, &p.sketch_total_length, &p.sketch_gross_area,
                      &p.sketch_opening_area, &p.sketch_practical_column_count, &p.sketch_practical_beam_count,
                      &p.sketch_main_column_count, &p.sketch_height_min, &p.sketch_height_max, &p.practical_length,
                      &p.practical_column_width, &p.practical_column_depth, &p.practical_concrete,
                      &p.practical_main_bar_count, &p.practical_main_dia, &p.practical_stirrup_dia,
                      &p.practical_stirrup_spacing, &p.practical_wiremesh, &p.practical_beam_length,
                      &p.practical_beam_width, &p.practical_beam_depth, &p.practical_beam_concrete,
                      &p.practical_beam_main_bar_count, &p.practical_beam_main_dia, &p.practical_beam_stirrup_dia,
                      &p.practical_beam_stirrup_spacing, &p.practical_beam_wiremesh, &p.main_column_width,
                      &p.main_column_depth, &p.edit_item_id};
  }

  // A wall-finish setting as the workspace reads it: under the name the form writes it
  // (mwCeramic for the switch, side and height, mwWallFinish for the material, size, waste
  // and coverage) when the payload holds that name, else under its twin.
  const KeyValue& finish_as_written(WallFinishSetting setting) const;
  // As stored items and the calculation read it: the mwWallFinish name first.
  const KeyValue& finish_as_stored(WallFinishSetting setting) const;
  // Writes a wall-finish setting under both names.
  void set_finish(WallFinishSetting setting, const Json& value);
};

// The keys of the defaults of new practical columns (KP) or beams (BP), and the length
// an absent or zero length stands for.
struct PracticalMemberDefaultKeys {
  using Member = engine::KeyValue MasonryWallPayload::*;
  // Pointers to members and not to values: they name a place in any payload and are applied as
  // payload.*keys.length. One constant therefore serves every payload object and cannot dangle
  // when a payload is destroyed.
  Member length;
  Member width;
  Member depth;
  Member concrete;
  Member main_bar_count;
  Member main_dia;
  Member stirrup_dia;
  Member stirrup_spacing;
  Member wiremesh;
  // In metres, and equal to the default of the matching length key. That default already answers
  // for an absent key; this number is needed for a key that is present but holds 0, where a column
  // length of 0 stands for 3.0.
  double fallback_length_m;
};

// Filled by position. The nine pointers share one type, so two swapped entries would still compile
// and quietly exchange, say, width and depth. The closing 3.0 repeats the default of
// mwPracticalLengthM and has to change with it.
inline constexpr PracticalMemberDefaultKeys PRACTICAL_COLUMN_DEFAULT_KEYS{
    &MasonryWallPayload::practical_length,          &MasonryWallPayload::practical_column_width,
    &MasonryWallPayload::practical_column_depth,    &MasonryWallPayload::practical_concrete,
    &MasonryWallPayload::practical_main_bar_count,  &MasonryWallPayload::practical_main_dia,
    &MasonryWallPayload::practical_stirrup_dia,     &MasonryWallPayload::practical_stirrup_spacing,
    &MasonryWallPayload::practical_wiremesh,        3.0};
// Follows the same order as the column list, so code given either constant needs no branch for the
// kind of member. A zero length stands for 1.0 m here, the default of mwPracticalBeamLengthM.
inline constexpr PracticalMemberDefaultKeys PRACTICAL_BEAM_DEFAULT_KEYS{
    &MasonryWallPayload::practical_beam_length,          &MasonryWallPayload::practical_beam_width,
    &MasonryWallPayload::practical_beam_depth,           &MasonryWallPayload::practical_beam_concrete,
    &MasonryWallPayload::practical_beam_main_bar_count,  &MasonryWallPayload::practical_beam_main_dia,
    &MasonryWallPayload::practical_beam_stirrup_dia,     &MasonryWallPayload::practical_beam_stirrup_spacing,
    &MasonryWallPayload::practical_beam_wiremesh,        1.0};

}  // namespace kalvoro::architecture
