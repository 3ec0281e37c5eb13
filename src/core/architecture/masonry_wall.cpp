#include "core/architecture/masonry_wall.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/architecture_values.h"
#include "core/architecture/ceiling_paint_opening.h"
#include "core/architecture/finish_metrics.h"
#include "core/architecture/main_column_deductions.h"
#include "core/architecture/masonry_segment_rows.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/practical_members.h"
#include "core/architecture/sketch_row_walk.h"
#include "core/architecture/sketch_summaries.h"
#include "core/common/numbers.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::architecture {
namespace mk = geometry::rows::marker_keys;

namespace {

constexpr double kMinimumModuleSideM = 0.01;
constexpr double kEqualHeightTolerance = 1e-6;

// The rows of the list on the given segments.
Json rows_on(const engine::KeyValue& list, const std::set<long long>& segments) {
  Json kept = Json::array();
  const Json& rows = list.stored();
  if (!rows.is_array()) return kept;
  const std::string list_key(list.key());
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const Json& row = _require_sketch_row(rows[position], position, list_key.c_str());
    if (segments.count(_safe_int(_payload_value(row, mk::segment_index.key), -1)) != 0) kept.push_back(row);
  }
  return kept;
}

std::string or_default(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

void write_practical_keys(Json& data, const char* prefix, const PracticalMemberMetrics& m) {
  const std::string p = prefix;
  data[p + "MainBarCount"] = m.main_bar_count;
  data[p + "MainDiaMm"] = m.main_dia_mm;
  data[p + "MainBarLengthM"] = m.main_bar_length_m;
  data[p + "MainBarWeightKg"] = m.main_bar_weight_kg;
  data[p + "StirrupDiaMm"] = m.stirrup_dia_mm;
  data[p + "StirrupSpacingMm"] = m.stirrup_spacing_mm;
  data[p + "StirrupCount"] = m.stirrup_count;
  data[p + "StirrupLengthM"] = m.stirrup_length_m;
  data[p + "StirrupWeightKg"] = m.stirrup_weight_kg;
  data[p + "WiremeshCount"] = m.wiremesh_count;
  data[p + "WiremeshLengthM"] = m.wiremesh_length_m;
}

}  // namespace

ArchitectureItemResult _calculate_masonry_wall(const Json& payload, const OpeningLookup& openings) {
  ArchitectureItemResult result = architecture_result_header("masonry_wall", payload);
  const MasonryWallPayload wall = MasonryWallPayload::from_json(payload);
  const WallType type = masonry_wall_type_defaults(wall.type_name.stored());
  const long long qty = result.qty;
  const double multiplier = static_cast<double>(qty);
  const std::string source = _lower_text(_safe_text(wall.geometry_source.stored(), "manual"));
  const std::string& mark = result.mark;

  const MasonrySketchSummary summary = _masonry_sketch_summary(payload, mark);
  const double manual_length = _safe_float(wall.length.stored(), 0.0);
  const double height = _safe_float(wall.height.stored(), 0.0);
  const double thickness = _safe_float(wall.thickness.stored(), 0.0);
  const double waste = _percent_factor(wall.waste.stored(), 0.0);

  const Json segments = _normalize_sketch_segments(payload, _masonry_fallback_height(payload));
  const std::vector<long long> own = _masonry_segment_indexes_for_mark(segments, mark);
  const std::set<long long> own_set(own.begin(), own.end());
  const bool sketched = source == "interactive_sketch" && !own.empty();

  double gross = 0.0;
  if (sketched) {
    for (long long index : own) {
      const Json& segment = segments[static_cast<std::size_t>(index)];
      gross += std::max(0.0, _safe_float(_payload_value(segment, "length_m"), 0.0)) *
               std::max(0.0, _safe_float(_payload_value(segment, "height_m"), 0.0));
    }
    gross *= multiplier;
  } else {
    gross = manual_length * height * multiplier;
  }
  const double linked_openings = _sum_opening_area(openings, "masonry_wall", mark, "opDeductWall");
  const double sketch_openings = summary.opening_area_m2 * multiplier;

  const PracticalMemberMetrics columns = _practical_column_metrics_for_rows(
      rows_on(wall.sketch_practical_columns, own_set), payload,
      height, qty, segments);
  const PracticalMemberMetrics beams = _practical_beam_metrics_for_rows(
      rows_on(wall.sketch_practical_beams, own_set), payload, height,
      qty, segments);
  const MainColumnMetrics main_columns = _main_column_metrics_for_rows(
      wall.sketch_main_columns.stored(), payload, height, qty, segments, {.allowed_segment_indexes = &own_set});

  const double opening_area = linked_openings + sketch_openings;
  const double face = std::max(0.0, gross - opening_area);
  const double net = std::max(0.0, gross - opening_area - columns.deduct_area_m2 - beams.deduct_area_m2 -
                                       main_columns.deduct_area_m2);
  const double volume = net * thickness;
  FinishMetrics finish = _compute_masonry_finish_metrics(_masonry_finish_settings_of(wall), face, height);

  const double module_area =
      std::max(kMinimumModuleSideM, _safe_float(wall.module_width.stored(), type.module_width)) *
      std::max(kMinimumModuleSideM, _safe_float(wall.module_height.stored(), type.module_height));
  const double layer_factor = std::max(1.0, _safe_float(wall.layer_factor.stored(), type.layer_factor));
  const double blocks = net / module_area * layer_factor * waste;
  const double mortar_coefficient = _safe_float(wall.mortar_coeff.stored(), type.mortar_coeff);
  const double mortar = net * mortar_coefficient * layer_factor * waste;
  const double coverage = std::max(
      0.0, _safe_float(wall.coverage_per_bag.stored(),
                       _parse_numeric_text(wall.adhesive_coverage.stored(), type.coverage_per_bag)));
  const double adhesive_bags = coverage > 0.0 ? net * layer_factor * waste / coverage : 0.0;

  Json segment_rows = Json::array();
  if (sketched) {
    segment_rows = _build_masonry_segment_rows(
        payload, {.mark = mark,
                  .floor = result.floor,
                  .wall_height_m = height,
                  .wall_qty = qty,
                  .segments = &segments,
                  .linked_opening_area_m2 = linked_openings,
                  .module_area_m2 = module_area,
                  .layer_factor = layer_factor,
                  .waste_factor = waste,
                  .coverage_per_bag = coverage,
                  .thickness_m = thickness,
                  .mortar_coefficient = mortar_coefficient,
                  .resolved_type_name = type.type_name});
  }

  const std::string requested_scope = _normalize_masonry_finish_scope(wall.finish_scope.stored());
  FinishTargets targets{"all_segments", own, false};
  std::vector<std::string> target_codes;
  std::string target_label = "All segments in mark";
  if (sketched) {
    targets = _resolve_masonry_finish_target_indexes(payload, own_set);
    const std::set<long long> wanted(targets.indexes.begin(), targets.indexes.end());
    Json target_rows = Json::array();
    for (const Json& row : segment_rows) {
      if (wanted.count(row["segment_index"].get<long long>()) == 0) continue;
      target_codes.push_back(row["segment_mark"].get<std::string>());
      target_rows.push_back(row);
    }
    target_label = _masonry_finish_scope_label(targets.scope, target_codes);
    finish = _aggregate_masonry_finish_metrics_from_segment_rows(target_rows, finish);
  }

  std::string height_label = format_fixed(height, 2);
  if (sketched) {
    height_label = std::fabs(summary.height_max_m - summary.height_min_m) < kEqualHeightTolerance
                       ? format_fixed(summary.height_max_m, 2)
                       : "Varies " + format_fixed(summary.height_min_m, 2) + "-" + format_fixed(summary.height_max_m, 2);
  }

  Json& data = result.data;
  if (!data.is_object()) data = Json::object();
  data[std::string(masonry_keys::type_name.key)] = type.type_name;
  data[std::string(masonry_keys::geometry_source.key)] = source;
  data["mwComputedSketchSegmentCount"] = summary.segment_count;
  data["mwComputedSketchLengthM"] = summary.total_length_m;
  data["mwComputedSketchGrossAreaM2"] = summary.gross_area_m2 * multiplier;
  data["mwComputedSketchOpeningAreaM2"] = summary.opening_area_m2 * multiplier;
  data["mwComputedSketchPracticalBeamCount"] = summary.practical_beam_count;
  data["mwComputedSketchMainColumnCount"] = summary.main_column_count;
  data["mwComputedSketchHeightMinM"] = summary.height_min_m;
  data["mwComputedSketchHeightMaxM"] = summary.height_max_m;
  data["mwComputedHeightLabel"] = height_label;
  data[std::string(masonry_keys::layer_factor.key)] = layer_factor;
  data["mwComputedBlockCount"] = blocks;
  data["mwComputedMortarNeed"] = mortar;
  data["mwComputedCoveragePerBag"] = coverage;
  data["mwComputedAdhesiveBags"] = adhesive_bags;
  data["mwComputedOpeningArea"] = opening_area;
  data["mwComputedFinishFaceAreaPerSideM2"] = finish.finish_face_area_per_side_m2;
  data["mwComputedFinishScopeRequested"] = requested_scope;
  data["mwComputedFinishScopeApplied"] = targets.scope;
  data["mwComputedFinishScopeFallback"] = targets.fell_back;
  data["mwComputedFinishTargetSegmentIndexes"] = targets.indexes;
  data["mwComputedFinishTargetSegments"] = target_codes;
  data["mwComputedFinishTargetLabel"] = target_label;
  data["mwComputedPlasterAreaM2"] = finish.plaster_area_m2;
  data["mwComputedPlasterWetVolumeM3"] = finish.plaster_wet_volume_m3;
  data["mwComputedPlasterCementKg"] = finish.plaster_cement_kg;
  data["mwComputedPlasterCementBags"] = finish.plaster_cement_bags;
  data["mwComputedPlasterSandM3"] = finish.plaster_sand_m3;
  data["mwComputedPlasterInstantBags"] = finish.plaster_instant_bags;
  data["mwComputedPlasterBags"] = finish.plaster_bags;
  data["mwComputedPlasterEffectiveCoveragePerBag"] = finish.plaster_effective_coverage_per_bag;
  data["mwComputedPlasterProductLabel"] = or_default(finish.plaster_product_label, "-");
  data["mwComputedAcianAreaM2"] = finish.acian_area_m2;
  data["mwComputedAcianBags"] = finish.acian_bags;
  data["mwComputedCeramicAreaM2"] = finish.ceramic_area_m2;
  data["mwComputedCeramicOrderAreaM2"] = finish.ceramic_order_area_m2;
  data["mwComputedCeramicAdhesiveBags"] = finish.ceramic_adhesive_bags;
  data["mwComputedCeramicFinishLabel"] = or_default(finish.ceramic_finish_label, "Wall Finish");
  data["mwComputedPracticalColumnDeductAreaM2"] = columns.deduct_area_m2;
  data["mwComputedPracticalBeamDeductAreaM2"] = beams.deduct_area_m2;
  data["mwComputedMainColumnDeductAreaM2"] = main_columns.deduct_area_m2;
  data["mwComputedMainColumnCount"] = main_columns.count;
  data["mwComputedMainColumnLabel"] = or_default(main_columns.label, "-");
  data["mwComputedPracticalColumnCount"] = columns.count;
  data["mwComputedPracticalColumnVolumeM3"] = columns.volume_m3;
  data["mwComputedPracticalColumnConcrete"] = columns.concrete_grade;
  data["mwComputedPracticalCementBags"] = columns.cement_bags + beams.cement_bags;
  data["mwComputedPracticalSandM3"] = columns.sand_m3 + beams.sand_m3;
  data["mwComputedPracticalSplitM3"] = columns.split_m3 + beams.split_m3;
  write_practical_keys(data, "mwComputedPractical", columns);
  data["mwComputedPracticalBeamCount"] = beams.count;
  data["mwComputedPracticalBeamVolumeM3"] = beams.volume_m3;
  data["mwComputedPracticalBeamConcrete"] = beams.concrete_grade;
  data["mwComputedPracticalBeamCementBags"] = beams.cement_bags;
  data["mwComputedPracticalBeamSandM3"] = beams.sand_m3;
  data["mwComputedPracticalBeamSplitM3"] = beams.split_m3;
  write_practical_keys(data, "mwComputedPracticalBeam", beams);
  data["mwComputedSegmentRows"] = std::move(segment_rows);

  result.title = "Masonry Wall & Wall Finish / " + type.type_name;
  result.unit = "m2";
  result.primary_qty = net;
  result.area_net = net;
  result.area_gross = gross;
  result.volume = volume;
  return result;
}

}  // namespace kalvoro::architecture
