/*
 * Defines the key spellings as compile-time string views in two namespaces, one for the wall as a
 * whole and one for a single segment row. Each namespace ends with an array named all that gathers
 * its keys, and a static_assert runs the shared duplicate check over that array while compiling.
 * Nothing here runs or holds state at run time. Many constant names occur in both namespaces with
 * different spellings, so code that uses both has to qualify them: height_label is
 * "mwComputedHeightLabel" for the wall and "height_label" in a row.
 */
#pragma once
// The keys of a masonry wall's computed figures: those the calculation writes over the
// wall's payload, and those of each row of a sketched wall's segment rows
// ("mwComputedSegmentRows"). The engine writes them and the sheets, the calculation bank,
// the procurement list and the form's PDF read them, each under the one spelling here.
// Both lists are in the order the calculation writes them.
#include <array>
#include <cstddef>
#include <string_view>

namespace kalvoro::architecture {

namespace masonry_key_checks {
// No key twice in one list: a line copied from its neighbour with the name changed but not
// the spelling fails to compile.
template <std::size_t N>
constexpr bool all_distinct(const std::array<std::string_view, N>& keys) {
  // Compares each pair once. For the keys a, b, a it tests 0 with 1, then 0 with 2, and stops
  // there with false. The cost grows with the square of the list, 2850 comparisons for 76 keys,
  // but the static_asserts below spend it in the compiler and not in the program.
  for (std::size_t i = 0; i < N; ++i) {
    // Starts after i because a key always equals itself: starting at 0 would reject every list
    // that is not empty.
    for (std::size_t j = i + 1; j < N; ++j) {
      // Compares the characters, not the addresses, and minds case: two spellings that differ in
      // one capital count as distinct, so a mistyped key passes as long as it matches no other.
      if (keys[i] == keys[j]) return false;
    }
  }
  // Also the answer for a list of one key, where the inner loop never runs.
  return true;
}
}  // namespace masonry_key_checks

namespace masonry_computed_keys {
// Every spelling in this namespace is "mwComputed" followed by the constant's name in capitalised
// words, units included: sketch_length_m becomes "mwComputedSketchLengthM". The prefix keeps the
// computed figures apart from the payload's own keys, which matters because both lie side by side
// in one data object. A new key that follows the pattern can be found from its constant and the
// other way round.
inline constexpr std::string_view sketch_segment_count = "mwComputedSketchSegmentCount";
inline constexpr std::string_view sketch_length_m = "mwComputedSketchLengthM";
inline constexpr std::string_view sketch_gross_area_m2 = "mwComputedSketchGrossAreaM2";
inline constexpr std::string_view sketch_opening_area_m2 = "mwComputedSketchOpeningAreaM2";
// This key and the next have namesakes without "Sketch" further down, practical_beam_count and
// main_column_count. They are separate entries in the data, so writing one leaves the other as it
// was.
inline constexpr std::string_view sketch_practical_beam_count = "mwComputedSketchPracticalBeamCount";
inline constexpr std::string_view sketch_main_column_count = "mwComputedSketchMainColumnCount";
inline constexpr std::string_view sketch_height_min_m = "mwComputedSketchHeightMinM";
inline constexpr std::string_view sketch_height_max_m = "mwComputedSketchHeightMaxM";
inline constexpr std::string_view height_label = "mwComputedHeightLabel";
inline constexpr std::string_view block_count = "mwComputedBlockCount";
inline constexpr std::string_view mortar_need = "mwComputedMortarNeed";
// Has no counterpart among the row keys. The row key with the nearest name,
// plaster_effective_coverage_per_bag, pairs with the plaster key below and not with this one.
inline constexpr std::string_view coverage_per_bag = "mwComputedCoveragePerBag";
inline constexpr std::string_view adhesive_bags = "mwComputedAdhesiveBags";
// Spelled without a unit, unlike sketch_opening_area_m2 above and opening_area_m2 in the rows.
// Adding "M2" for the sake of uniformity would make it another key, and readers of data under the
// present spelling would no longer find the figure.
inline constexpr std::string_view opening_area = "mwComputedOpeningArea";
inline constexpr std::string_view finish_face_area_per_side_m2 = "mwComputedFinishFaceAreaPerSideM2";
// Requested and applied scope have a key each, so a reader can see when the two differ.
inline constexpr std::string_view finish_scope_requested = "mwComputedFinishScopeRequested";
inline constexpr std::string_view finish_scope_applied = "mwComputedFinishScopeApplied";
inline constexpr std::string_view finish_scope_fallback = "mwComputedFinishScopeFallback";
// Three keys begin with "mwComputedFinishTarget" and differ only in their ending. The duplicate
// check cannot notice one used in place of another, since all three are valid and distinct.
inline constexpr std::string_view finish_target_segment_indexes = "mwComputedFinishTargetSegmentIndexes";
inline constexpr std::string_view finish_target_segments = "mwComputedFinishTargetSegments";
inline constexpr std::string_view finish_target_label = "mwComputedFinishTargetLabel";
inline constexpr std::string_view plaster_area_m2 = "mwComputedPlasterAreaM2";
inline constexpr std::string_view plaster_wet_volume_m3 = "mwComputedPlasterWetVolumeM3";
// This key and the next differ only in their unit, kilograms against bags. Taking one for the
// other still compiles and gives a plausible number, so check the ending.
inline constexpr std::string_view plaster_cement_kg = "mwComputedPlasterCementKg";
inline constexpr std::string_view plaster_cement_bags = "mwComputedPlasterCementBags";
inline constexpr std::string_view plaster_sand_m3 = "mwComputedPlasterSandM3";
inline constexpr std::string_view plaster_instant_bags = "mwComputedPlasterInstantBags";
inline constexpr std::string_view plaster_bags = "mwComputedPlasterBags";
inline constexpr std::string_view plaster_effective_coverage_per_bag = "mwComputedPlasterEffectiveCoveragePerBag";
inline constexpr std::string_view plaster_product_label = "mwComputedPlasterProductLabel";
inline constexpr std::string_view acian_area_m2 = "mwComputedAcianAreaM2";
inline constexpr std::string_view acian_bags = "mwComputedAcianBags";
inline constexpr std::string_view ceramic_area_m2 = "mwComputedCeramicAreaM2";
inline constexpr std::string_view ceramic_order_area_m2 = "mwComputedCeramicOrderAreaM2";
inline constexpr std::string_view ceramic_adhesive_bags = "mwComputedCeramicAdhesiveBags";
inline constexpr std::string_view ceramic_finish_label = "mwComputedCeramicFinishLabel";
inline constexpr std::string_view practical_column_deduct_area_m2 = "mwComputedPracticalColumnDeductAreaM2";
inline constexpr std::string_view practical_beam_deduct_area_m2 = "mwComputedPracticalBeamDeductAreaM2";
// Deducted area, count and label are the same three figures that MainColumnMetrics carries, whose
// label is "-" when no column contributes.
inline constexpr std::string_view main_column_deduct_area_m2 = "mwComputedMainColumnDeductAreaM2";
inline constexpr std::string_view main_column_count = "mwComputedMainColumnCount";
inline constexpr std::string_view main_column_label = "mwComputedMainColumnLabel";
inline constexpr std::string_view practical_column_count = "mwComputedPracticalColumnCount";
inline constexpr std::string_view practical_column_volume_m3 = "mwComputedPracticalColumnVolumeM3";
inline constexpr std::string_view practical_column_concrete = "mwComputedPracticalColumnConcrete";
// From here to the wiremesh keys the word "Column" is dropped, while the beam keys below all keep
// "Beam". That one word is the whole difference between the two runs:
// "mwComputedPracticalCementBags" here, "mwComputedPracticalBeamCementBags" there.
inline constexpr std::string_view practical_cement_bags = "mwComputedPracticalCementBags";
inline constexpr std::string_view practical_sand_m3 = "mwComputedPracticalSandM3";
inline constexpr std::string_view practical_split_m3 = "mwComputedPracticalSplitM3";
inline constexpr std::string_view practical_main_bar_count = "mwComputedPracticalMainBarCount";
inline constexpr std::string_view practical_main_dia_mm = "mwComputedPracticalMainDiaMm";
inline constexpr std::string_view practical_main_bar_length_m = "mwComputedPracticalMainBarLengthM";
inline constexpr std::string_view practical_main_bar_weight_kg = "mwComputedPracticalMainBarWeightKg";
inline constexpr std::string_view practical_stirrup_dia_mm = "mwComputedPracticalStirrupDiaMm";
inline constexpr std::string_view practical_stirrup_spacing_mm = "mwComputedPracticalStirrupSpacingMm";
inline constexpr std::string_view practical_stirrup_count = "mwComputedPracticalStirrupCount";
inline constexpr std::string_view practical_stirrup_length_m = "mwComputedPracticalStirrupLengthM";
inline constexpr std::string_view practical_stirrup_weight_kg = "mwComputedPracticalStirrupWeightKg";
inline constexpr std::string_view practical_wiremesh_count = "mwComputedPracticalWiremeshCount";
inline constexpr std::string_view practical_wiremesh_length_m = "mwComputedPracticalWiremeshLengthM";
// The 17 beam keys repeat the order of the 17 keys from practical_column_count on, so the two runs
// can be compared line by line when one of them gains a key.
inline constexpr std::string_view practical_beam_count = "mwComputedPracticalBeamCount";
inline constexpr std::string_view practical_beam_volume_m3 = "mwComputedPracticalBeamVolumeM3";
inline constexpr std::string_view practical_beam_concrete = "mwComputedPracticalBeamConcrete";
inline constexpr std::string_view practical_beam_cement_bags = "mwComputedPracticalBeamCementBags";
inline constexpr std::string_view practical_beam_sand_m3 = "mwComputedPracticalBeamSandM3";
inline constexpr std::string_view practical_beam_split_m3 = "mwComputedPracticalBeamSplitM3";
inline constexpr std::string_view practical_beam_main_bar_count = "mwComputedPracticalBeamMainBarCount";
inline constexpr std::string_view practical_beam_main_dia_mm = "mwComputedPracticalBeamMainDiaMm";
inline constexpr std::string_view practical_beam_main_bar_length_m = "mwComputedPracticalBeamMainBarLengthM";
inline constexpr std::string_view practical_beam_main_bar_weight_kg = "mwComputedPracticalBeamMainBarWeightKg";
inline constexpr std::string_view practical_beam_stirrup_dia_mm = "mwComputedPracticalBeamStirrupDiaMm";
inline constexpr std::string_view practical_beam_stirrup_spacing_mm = "mwComputedPracticalBeamStirrupSpacingMm";
inline constexpr std::string_view practical_beam_stirrup_count = "mwComputedPracticalBeamStirrupCount";
inline constexpr std::string_view practical_beam_stirrup_length_m = "mwComputedPracticalBeamStirrupLengthM";
inline constexpr std::string_view practical_beam_stirrup_weight_kg = "mwComputedPracticalBeamStirrupWeightKg";
inline constexpr std::string_view practical_beam_wiremesh_count = "mwComputedPracticalBeamWiremeshCount";
inline constexpr std::string_view practical_beam_wiremesh_length_m = "mwComputedPracticalBeamWiremeshLengthM";
// Holds the rows whose own keys are in masonry_row_keys, not a single figure. When the rows are
// handed over through defer_data_value, the data must already hold this key, so a placeholder has
// to be written under it first; reading another key through data_value leaves the rows unmade.
inline constexpr std::string_view segment_rows = "mwComputedSegmentRows";

// The element type and the length are deduced from the list, so a key is added without touching a
// number; every entry must be a string_view for that to work. A constant declared above but left
// out here still compiles and is simply not checked, so each new key needs both its line above and
// its place in this list.
inline constexpr std::array all{
    sketch_segment_count, sketch_length_m, sketch_gross_area_m2, sketch_opening_area_m2,
    sketch_practical_beam_count, sketch_main_column_count, sketch_height_min_m, sketch_height_max_m,
    height_label, block_count, mortar_need, coverage_per_bag, adhesive_bags, opening_area,
    finish_face_area_per_side_m2, finish_scope_requested, finish_scope_applied, finish_scope_fallback,
    finish_target_segment_indexes, finish_target_segments, finish_target_label, plaster_area_m2,
    plaster_wet_volume_m3, plaster_cement_kg, plaster_cement_bags, plaster_sand_m3, plaster_instant_bags,
    plaster_bags, plaster_effective_coverage_per_bag, plaster_product_label, acian_area_m2, acian_bags,
    ceramic_area_m2, ceramic_order_area_m2, ceramic_adhesive_bags, ceramic_finish_label,
    practical_column_deduct_area_m2, practical_beam_deduct_area_m2, main_column_deduct_area_m2,
    main_column_count, main_column_label, practical_column_count, practical_column_volume_m3,
    practical_column_concrete, practical_cement_bags, practical_sand_m3, practical_split_m3,
    practical_main_bar_count, practical_main_dia_mm, practical_main_bar_length_m, practical_main_bar_weight_kg,
    practical_stirrup_dia_mm, practical_stirrup_spacing_mm, practical_stirrup_count, practical_stirrup_length_m,
    practical_stirrup_weight_kg, practical_wiremesh_count, practical_wiremesh_length_m, practical_beam_count,
    practical_beam_volume_m3, practical_beam_concrete, practical_beam_cement_bags, practical_beam_sand_m3,
    practical_beam_split_m3, practical_beam_main_bar_count, practical_beam_main_dia_mm,
    practical_beam_main_bar_length_m, practical_beam_main_bar_weight_kg, practical_beam_stirrup_dia_mm,
    practical_beam_stirrup_spacing_mm, practical_beam_stirrup_count, practical_beam_stirrup_length_m,
    practical_beam_stirrup_weight_kg, practical_beam_wiremesh_count, practical_beam_wiremesh_length_m,
    segment_rows};
// On failure the compiler points at this line and does not name the repeated key; look first at
// the lines changed last.
static_assert(masonry_key_checks::all_distinct(all));
}  // namespace masonry_computed_keys

namespace masonry_row_keys {
// In this namespace the spelling equals the constant's name, with no prefix: a row is an object of
// its own, so its keys cannot clash with those of the payload. A wall key used on a row by mistake
// therefore finds nothing, even where the two constants share a name.
inline constexpr std::string_view segment_index = "segment_index";
inline constexpr std::string_view segment_mark = "segment_mark";
// Shares its name with the C math function. Qualify it instead of opening the namespace with a
// using-directive, which can make a plain floor ambiguous where the math header is included.
inline constexpr std::string_view floor = "floor";
inline constexpr std::string_view type_name = "type_name";
inline constexpr std::string_view length_m = "length_m";
inline constexpr std::string_view height_m = "height_m";
inline constexpr std::string_view height_label = "height_label";
inline constexpr std::string_view thickness_m = "thickness_m";
inline constexpr std::string_view gross_area_m2 = "gross_area_m2";
// Three opening areas follow each other, told apart only by how the key begins. The wall's list
// has names for the first two but none for the linked one.
inline constexpr std::string_view opening_area_m2 = "opening_area_m2";
inline constexpr std::string_view sketch_opening_area_m2 = "sketch_opening_area_m2";
inline constexpr std::string_view linked_opening_area_m2 = "linked_opening_area_m2";
inline constexpr std::string_view practical_column_deduct_area_m2 = "practical_column_deduct_area_m2";
inline constexpr std::string_view practical_beam_deduct_area_m2 = "practical_beam_deduct_area_m2";
inline constexpr std::string_view main_column_deduct_area_m2 = "main_column_deduct_area_m2";
inline constexpr std::string_view practical_column_count = "practical_column_count";
inline constexpr std::string_view practical_column_volume_m3 = "practical_column_volume_m3";
inline constexpr std::string_view practical_column_concrete = "practical_column_concrete";
inline constexpr std::string_view practical_cement_bags = "practical_cement_bags";
inline constexpr std::string_view practical_sand_m3 = "practical_sand_m3";
inline constexpr std::string_view practical_split_m3 = "practical_split_m3";
inline constexpr std::string_view practical_main_bar_count = "practical_main_bar_count";
inline constexpr std::string_view practical_main_dia_mm = "practical_main_dia_mm";
inline constexpr std::string_view practical_main_bar_length_m = "practical_main_bar_length_m";
inline constexpr std::string_view practical_main_bar_weight_kg = "practical_main_bar_weight_kg";
inline constexpr std::string_view practical_stirrup_dia_mm = "practical_stirrup_dia_mm";
inline constexpr std::string_view practical_stirrup_spacing_mm = "practical_stirrup_spacing_mm";
inline constexpr std::string_view practical_stirrup_count = "practical_stirrup_count";
inline constexpr std::string_view practical_stirrup_length_m = "practical_stirrup_length_m";
inline constexpr std::string_view practical_stirrup_weight_kg = "practical_stirrup_weight_kg";
inline constexpr std::string_view practical_wiremesh_count = "practical_wiremesh_count";
inline constexpr std::string_view practical_wiremesh_length_m = "practical_wiremesh_length_m";
inline constexpr std::string_view practical_beam_count = "practical_beam_count";
inline constexpr std::string_view practical_beam_volume_m3 = "practical_beam_volume_m3";
// The beam run departs from the column run here: concrete comes after cement, sand and split
// instead of straight after the volume. In the wall's list both runs have it after the volume, so
// one order cannot be copied to the other.
inline constexpr std::string_view practical_beam_cement_bags = "practical_beam_cement_bags";
inline constexpr std::string_view practical_beam_sand_m3 = "practical_beam_sand_m3";
inline constexpr std::string_view practical_beam_split_m3 = "practical_beam_split_m3";
inline constexpr std::string_view practical_beam_concrete = "practical_beam_concrete";
inline constexpr std::string_view practical_beam_main_bar_count = "practical_beam_main_bar_count";
inline constexpr std::string_view practical_beam_main_dia_mm = "practical_beam_main_dia_mm";
inline constexpr std::string_view practical_beam_main_bar_length_m = "practical_beam_main_bar_length_m";
inline constexpr std::string_view practical_beam_main_bar_weight_kg = "practical_beam_main_bar_weight_kg";
inline constexpr std::string_view practical_beam_stirrup_dia_mm = "practical_beam_stirrup_dia_mm";
inline constexpr std::string_view practical_beam_stirrup_spacing_mm = "practical_beam_stirrup_spacing_mm";
inline constexpr std::string_view practical_beam_stirrup_count = "practical_beam_stirrup_count";
inline constexpr std::string_view practical_beam_stirrup_length_m = "practical_beam_stirrup_length_m";
inline constexpr std::string_view practical_beam_stirrup_weight_kg = "practical_beam_stirrup_weight_kg";
inline constexpr std::string_view practical_beam_wiremesh_count = "practical_beam_wiremesh_count";
inline constexpr std::string_view practical_beam_wiremesh_length_m = "practical_beam_wiremesh_length_m";
// Count and label stand after the beams here, apart from the deducted area, which is listed with
// the other deductions above; the wall's list keeps the three together.
inline constexpr std::string_view main_column_count = "main_column_count";
inline constexpr std::string_view main_column_label = "main_column_label";
inline constexpr std::string_view finish_face_area_per_side_m2 = "finish_face_area_per_side_m2";
inline constexpr std::string_view plaster_area_m2 = "plaster_area_m2";
inline constexpr std::string_view plaster_wet_volume_m3 = "plaster_wet_volume_m3";
inline constexpr std::string_view plaster_cement_kg = "plaster_cement_kg";
inline constexpr std::string_view plaster_cement_bags = "plaster_cement_bags";
inline constexpr std::string_view plaster_sand_m3 = "plaster_sand_m3";
inline constexpr std::string_view plaster_instant_bags = "plaster_instant_bags";
inline constexpr std::string_view plaster_bags = "plaster_bags";
inline constexpr std::string_view plaster_effective_coverage_per_bag = "plaster_effective_coverage_per_bag";
inline constexpr std::string_view acian_area_m2 = "acian_area_m2";
inline constexpr std::string_view acian_bags = "acian_bags";
inline constexpr std::string_view ceramic_area_m2 = "ceramic_area_m2";
inline constexpr std::string_view ceramic_order_area_m2 = "ceramic_order_area_m2";
inline constexpr std::string_view ceramic_adhesive_bags = "ceramic_adhesive_bags";
// Found in rows only; the wall has no key for this overlap.
inline constexpr std::string_view ceramic_overlap_with_acian_m2 = "ceramic_overlap_with_acian_m2";
inline constexpr std::string_view plaster_product_label = "plaster_product_label";
inline constexpr std::string_view ceramic_finish_label = "ceramic_finish_label";
// Net area and volume have no key in the wall's list: for the whole item they are the fields
// area_net and volume of ArchitectureItemResult.
inline constexpr std::string_view net_area_m2 = "net_area_m2";
inline constexpr std::string_view volume_m3 = "volume_m3";
// Block, adhesive, mortar is the order for rows, while the wall's list has block, mortar,
// coverage, adhesive.
inline constexpr std::string_view block_count = "block_count";
inline constexpr std::string_view adhesive_bags = "adhesive_bags";
inline constexpr std::string_view mortar_need = "mortar_need";

// The unqualified names resolve to this namespace first, so sketch_opening_area_m2 here is the
// row's spelling and not the wall's.
inline constexpr std::array all{
    segment_index, segment_mark, floor, type_name, length_m, height_m, height_label, thickness_m, gross_area_m2,
    opening_area_m2, sketch_opening_area_m2, linked_opening_area_m2, practical_column_deduct_area_m2,
    practical_beam_deduct_area_m2, main_column_deduct_area_m2, practical_column_count,
    practical_column_volume_m3, practical_column_concrete, practical_cement_bags, practical_sand_m3,
    practical_split_m3, practical_main_bar_count, practical_main_dia_mm, practical_main_bar_length_m,
    practical_main_bar_weight_kg, practical_stirrup_dia_mm, practical_stirrup_spacing_mm,
    practical_stirrup_count, practical_stirrup_length_m, practical_stirrup_weight_kg, practical_wiremesh_count,
    practical_wiremesh_length_m, practical_beam_count, practical_beam_volume_m3, practical_beam_cement_bags,
    practical_beam_sand_m3, practical_beam_split_m3, practical_beam_concrete, practical_beam_main_bar_count,
    practical_beam_main_dia_mm, practical_beam_main_bar_length_m, practical_beam_main_bar_weight_kg,
    practical_beam_stirrup_dia_mm, practical_beam_stirrup_spacing_mm, practical_beam_stirrup_count,
    practical_beam_stirrup_length_m, practical_beam_stirrup_weight_kg, practical_beam_wiremesh_count,
    practical_beam_wiremesh_length_m, main_column_count, main_column_label, finish_face_area_per_side_m2,
    plaster_area_m2, plaster_wet_volume_m3, plaster_cement_kg, plaster_cement_bags, plaster_sand_m3,
    plaster_instant_bags, plaster_bags, plaster_effective_coverage_per_bag, acian_area_m2, acian_bags,
    ceramic_area_m2, ceramic_order_area_m2, ceramic_adhesive_bags, ceramic_overlap_with_acian_m2,
    plaster_product_label, ceramic_finish_label, net_area_m2, volume_m3, block_count, adhesive_bags, mortar_need};
// Checks the rows' list by itself. The two lists are never compared with each other, and need not
// be, since their keys live in different objects.
static_assert(masonry_key_checks::all_distinct(all));
}  // namespace masonry_row_keys

}  // namespace kalvoro::architecture
