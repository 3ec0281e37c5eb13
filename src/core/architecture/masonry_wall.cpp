/*
 * Turns one wall's payload into its quantities: areas, blocks, mortar, adhesive, finishes, the
 * steel and concrete of its practical members, and the data map. The settings are read into a
 * struct while the row lists stay in the payload. The normalised segments, their node index and
 * the mark's own segment indexes are then made once and shared by the steps that follow. Gross
 * area comes first, deductions next, and material needs from the resulting net or face area. The
 * figures are merged over the payload's data, and the segment rows of a sketched wall are handed
 * over as a value that is built later.
 */
#include "core/architecture/masonry_wall.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/architecture_values.h"
#include "core/architecture/ceiling_paint_opening.h"
#include "core/architecture/finish_metrics.h"
#include "core/architecture/main_column_deductions.h"
#include "core/architecture/masonry_computed_keys.h"
#include "core/architecture/masonry_segment_rows.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/opening_payload.h"
#include "core/architecture/practical_members.h"
#include "core/architecture/sketch_row_walk.h"
#include "core/architecture/sketch_summaries.h"
#include "core/common/json_new_keys.h"
#include "core/common/json_release.h"
#include "core/common/numbers.h"
#include "core/engine/payload_values.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::architecture {
namespace ck = masonry_computed_keys;
namespace mk = geometry::rows::marker_keys;
namespace sk = geometry::rows::segment_keys;

namespace {

// Floor in metres for each side of a block module. With both sides at the floor the module area is
// still 0.0001 m2, so the block count never divides by zero.
constexpr double kMinimumModuleSideM = 0.01;
// In metres: segment heights closer together than this count as one height in the label.
constexpr double kEqualHeightTolerance = 1e-6;

// The wall's payload struct without its row lists (keys of type map), which the
// calculation reads from the payload itself: copying the sketch's rows into the struct
// would cost more than the rest of the reading.
MasonryWallPayload read_wall_settings(const Json& payload) {
  MasonryWallPayload wall;
  // These pointers aim into the local `wall`, so filling them fills the struct that is returned.
  std::vector<engine::KeyValue*> settings;
  settings.reserve(MasonryWallPayload::KEY_COUNT);
  for (engine::KeyValue* value : wall.key_values()) {
    // The skipped row lists keep their default value in the struct, so code that needs rows must
    // go to the payload and not to `wall`.
    if (value->descriptor().type != KeyType::map) settings.push_back(value);
  }
  engine::payload_map::read_values(payload, settings);
  return wall;
}

// The rows of the payload's list on the given segments.
Json rows_on(const Json& payload, const KeyDescriptor& list, const std::set<long long>& segments) {
  // A list that is missing or not an array gives an empty array, so the wall is calculated without
  // those members.
  Json kept = Json::array();
  const Json& rows = _payload_value(payload, list.key);
  if (!rows.is_array()) return kept;
  // An owned copy gives the null-terminated text that c_str() needs; a view alone does not promise
  // one.
  const std::string list_key(list.key);
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const Json& row = _require_sketch_row(rows[position], position, list_key.c_str());
    // An unreadable segment index becomes -1, which cannot match because the wanted indexes are
    // array positions. With segments {0, 2}, rows on 0, 1, 2 and an unreadable index keep the
    // first and third, in their stored order.
    if (segments.count(_safe_int(_payload_value(row, mk::segment_index.key), -1)) != 0) kept.push_back(row);
  }
  return kept;
}

// Only an empty text takes the fallback; a text of blanks is kept as it is.
std::string or_default(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

// The keys are matched by position, so their order must follow the fields of SteelKeys and run
// parallel to the beam list below. A swapped pair would file a figure under the wrong key.
constexpr SteelKeys kColumnSteelKeys{ck::practical_main_bar_count, ck::practical_main_dia_mm,
                                     ck::practical_main_bar_length_m, ck::practical_main_bar_weight_kg,
                                     ck::practical_stirrup_dia_mm, ck::practical_stirrup_spacing_mm,
                                     ck::practical_stirrup_count, ck::practical_stirrup_length_m,
                                     ck::practical_stirrup_weight_kg, ck::practical_wiremesh_count,
                                     ck::practical_wiremesh_length_m};
constexpr SteelKeys kBeamSteelKeys{ck::practical_beam_main_bar_count, ck::practical_beam_main_dia_mm,
                                   ck::practical_beam_main_bar_length_m, ck::practical_beam_main_bar_weight_kg,
                                   ck::practical_beam_stirrup_dia_mm, ck::practical_beam_stirrup_spacing_mm,
                                   ck::practical_beam_stirrup_count, ck::practical_beam_stirrup_length_m,
                                   ck::practical_beam_stirrup_weight_kg, ck::practical_beam_wiremesh_count,
                                   ck::practical_beam_wiremesh_length_m};

void write_practical_keys(MergedKeys& data, const SteelKeys& k, const PracticalMemberMetrics& m) {
  // The generic lambda lets counts and measures go through the same call, each with its own type.
  for_each_steel_key(k, m, [&](std::string_view key, auto value) { data.set(key, value); });
}

// A wall's segment rows, made from their figures when the result's data is first read.
class SegmentRowsValue final : public DeferredDataValue {
 public:
  // The inputs point at locals of the calculation, which are gone by the time the rows may be
  // made. So the rows are owned here and only what figures_only() returns is kept of the inputs.
  SegmentRowsValue(std::vector<MasonrySegmentRow> rows, const MasonrySegmentRowInputs& inputs)
      : rows_(std::move(rows)), inputs_(inputs.figures_only()) {}
  Json make() const override { return masonry_segment_rows_json(rows_, inputs_); }

 private:
  std::vector<MasonrySegmentRow> rows_;
  MasonrySegmentRowInputs inputs_;
};

// The computed keys a wall writes over its payload, with the three payload keys it settles.
constexpr std::size_t kComputedKeys = ck::all.size() + 3;

}  // namespace

ArchitectureItemResult _calculate_masonry_wall(const Json& payload, const OpeningLookup& openings) {
  ArchitectureItemResult result = architecture_result_header("masonry_wall", payload, kComputedKeys);
  const MasonryWallPayload wall = read_wall_settings(payload);
  // The type's figures serve below as fallbacks for the module sides, layer factor, mortar
  // coefficient and coverage; a readable stored value wins over them.
  const WallType type = masonry_wall_type_defaults(wall.type_name.stored());
  const long long qty = result.qty;
  const double multiplier = static_cast<double>(qty);
  const std::string source = _lower_text(_safe_text(wall.geometry_source.stored(), "manual"));
  const std::string& mark = result.mark;

  // The engine segments and their node index, made once for the summary, the wall and its rows.
  Json segments = _normalize_sketch_segments(payload, _masonry_fallback_height(payload));
  // The index is built from `segments`, so the array must not change from here on while the
  // summary, members and rows use both.
  const SegmentNodeIndex nodes(segments);
  const std::vector<long long> own = _masonry_segment_indexes_for_mark(segments, mark);
  const MasonrySketchSummary summary = _masonry_sketch_summary(payload, mark, segments, nodes, &own);
  // Length, height and thickness have no type default: an unreadable one counts as 0. A manual
  // wall without a length therefore has no gross area, and one without a thickness has no volume.
  const double manual_length = _safe_float(wall.length.stored(), 0.0);
  const double height = _safe_float(wall.height.stored(), 0.0);
  const double thickness = _safe_float(wall.thickness.stored(), 0.0);
  const double waste = _percent_factor(wall.waste.stored(), 0.0);

  const std::set<long long> own_set(own.begin(), own.end());
  // Both conditions are needed: a sketch source without a segment on this mark falls back to the
  // manual length and height.
  const bool sketched = source == "interactive_sketch" && !own.empty();

  double gross = 0.0;
  if (sketched) {
    for (long long index : own) {
      const Json& segment = segments[static_cast<std::size_t>(index)];
      // Each side is held at 0 or above, so a negative length or height cannot reduce the other
      // segments. Segments of 3 x 4 m and 2 x 3 m give 18 m2, and a quantity of 2 makes that 36
      // m2.
      gross += std::max(0.0, _safe_float(_payload_value(segment, sk::length_m.key), 0.0)) *
               std::max(0.0, _safe_float(_payload_value(segment, sk::height_m.key), 0.0));
    }
    gross *= multiplier;
  } else {
    gross = manual_length * height * multiplier;
  }
  // Linked openings enter as summed, while the sketch's own openings are for one wall and take the
  // quantity on the next line.
  const double linked_openings = _sum_opening_area(openings, "masonry_wall", mark, opening_keys::deduct_wall.key);
  const double sketch_openings = summary.opening_area_m2 * multiplier;

  // Practical columns and beams are narrowed to the mark's segments before the call. The main
  // columns further down receive their full list, with the allowed segments passed as an option.
  const PracticalMemberMetrics columns = _practical_column_metrics_for_rows(
      rows_on(payload, masonry_keys::sketch_practical_columns, own_set), payload,
      height, qty, segments);
  const PracticalMemberMetrics beams = _practical_beam_metrics_for_rows(
      rows_on(payload, masonry_keys::sketch_practical_beams, own_set), payload, height,
      qty, segments);
  const MainColumnMetrics main_columns = _main_column_metrics_for_rows(
      _payload_value(payload, masonry_keys::sketch_main_columns.key), payload, height, qty, segments,
      {.allowed_segment_indexes = &own_set, .nodes = &nodes});

  const double opening_area = linked_openings + sketch_openings;
  // The face loses only the openings and feeds the finishes; the net also loses columns, beams and
  // main columns and feeds the masonry. With gross 36, openings 4 and member deductions of 1, 1.5
  // and 2 m2, the face is 32 and the net 27.5. Both stop at 0.
  const double face = std::max(0.0, gross - opening_area);
  const double net = std::max(0.0, gross - opening_area - columns.deduct_area_m2 - beams.deduct_area_m2 -
                                       main_columns.deduct_area_m2);
  const double volume = net * thickness;
  const MasonryFinishSettings finish_settings = _masonry_finish_settings_of(wall);
  // This is the figure for the whole wall; a sketched wall replaces it below with the total of its
  // targeted segments.
  FinishMetrics finish = _compute_masonry_finish_metrics(finish_settings, face, height);

  const double module_area =
      std::max(kMinimumModuleSideM, _safe_float(wall.module_width.stored(), type.module_width)) *
      std::max(kMinimumModuleSideM, _safe_float(wall.module_height.stored(), type.module_height));
  // A layer factor below 1 is raised to 1, so it can only add to blocks, mortar and adhesive.
  const double layer_factor = std::max(1.0, _safe_float(wall.layer_factor.stored(), type.layer_factor));
  // A net of 24 m2 with a 0.6 x 0.2 m module, layer factor 1 and waste factor 1.05 gives 24 / 0.12
  // x 1.05 = 210 blocks. The result is not rounded here.
  const double blocks = net / module_area * layer_factor * waste;
  const double mortar_coefficient = _safe_float(wall.mortar_coeff.stored(), type.mortar_coeff);
  const double mortar = net * mortar_coefficient * layer_factor * waste;
  // The stored coverage per bag comes first, then the number read from the adhesive coverage text,
  // then the type's own figure.
  const double coverage = std::max(
      0.0, _safe_float(wall.coverage_per_bag.stored(),
                       _parse_numeric_text(wall.adhesive_coverage.stored(), type.coverage_per_bag)));
  // Zero coverage means no bags instead of a division by zero. With net 24, layer factor 1, waste
  // 1.05 and coverage 12 the need is 2.1 bags.
  const double adhesive_bags = coverage > 0.0 ? net * layer_factor * waste / coverage : 0.0;

  std::vector<MasonrySegmentRow> segment_rows;
  // Several members point at locals of this function, so the struct is only usable as it stands
  // until the return. Designated initialisers must keep the order in which the members are
  // declared.
  const MasonrySegmentRowInputs row_inputs{
      .mark = mark,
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
      .resolved_type_name = type.type_name,
      .wall = &wall,
      .nodes = &nodes,
      .own_segments = &own,
      .finish_settings = &finish_settings};
  if (sketched) segment_rows = _masonry_segment_row_figures(payload, row_inputs);

  const std::string requested_scope = _normalize_masonry_finish_scope(wall.finish_scope.stored());
  // The manual wall keeps this start value: every segment of the mark, with no fallback reported.
  FinishTargets targets{"all_segments", own, false};
  std::vector<std::string> target_codes;
  std::string target_label = "All segments in mark";
  if (sketched) {
    targets = _resolve_masonry_finish_target_indexes(payload, own_set);
    const std::set<long long> wanted(targets.indexes.begin(), targets.indexes.end());
    std::vector<const FinishMetrics*> target_finishes;
    for (const MasonrySegmentRow& row : segment_rows) {
      if (wanted.count(row.segment_index) == 0) continue;
      target_codes.push_back(row.segment_mark);
      // These pointers lead into `segment_rows`, so that vector must not grow or be moved before
      // the finishes are aggregated.
      target_finishes.push_back(&row.finish);
    }
    // The label needs the segment codes gathered in the loop, so it has to follow it.
    target_label = _masonry_finish_scope_label(targets.scope, target_codes);
    finish = _aggregate_masonry_finish_metrics(target_finishes, finish);
  }

  std::string height_label = format_fixed(height, 2);
  if (sketched) {
    // Heights of 3 and 3 m read "3.00", while 3 and 4.2 m read "Varies 3.00-4.20".
    height_label = std::fabs(summary.height_max_m - summary.height_min_m) < kEqualHeightTolerance
                       ? format_fixed(summary.height_max_m, 2)
                       : "Varies " + format_fixed(summary.height_min_m, 2) + "-" + format_fixed(summary.height_max_m, 2);
  }

  Json& result_data = result.data();
  // The merge below writes keys, so data of any other kind is replaced by an empty object first.
  if (!result_data.is_object()) result_data = Json::object();
  // The payload may hold computed keys of an earlier calculation: those are written over in
  // their places, the others appended in this order.
  MergedKeys data(result_data, kComputedKeys);
  data.set(masonry_keys::type_name.key, type.type_name);
  data.set(masonry_keys::geometry_source.key, source);
  data.set(ck::sketch_segment_count, summary.segment_count);
  data.set(ck::sketch_length_m, summary.total_length_m);
  // The sketch areas are multiplied by the wall quantity, while the length and the counts around
  // them are written as the summary gives them.
  data.set(ck::sketch_gross_area_m2, summary.gross_area_m2 * multiplier);
  data.set(ck::sketch_opening_area_m2, summary.opening_area_m2 * multiplier);
  data.set(ck::sketch_practical_beam_count, summary.practical_beam_count);
  data.set(ck::sketch_main_column_count, summary.main_column_count);
  data.set(ck::sketch_height_min_m, summary.height_min_m);
  data.set(ck::sketch_height_max_m, summary.height_max_m);
  data.set(ck::height_label, height_label);
  data.set(masonry_keys::layer_factor.key, layer_factor);
  data.set(ck::block_count, blocks);
  data.set(ck::mortar_need, mortar);
  data.set(ck::coverage_per_bag, coverage);
  data.set(ck::adhesive_bags, adhesive_bags);
  data.set(ck::opening_area, opening_area);
  data.set(ck::finish_face_area_per_side_m2, finish.finish_face_area_per_side_m2);
  data.set(ck::finish_scope_requested, requested_scope);
  // The requested scope is stored beside the applied one because they can differ: a manual wall
  // reports "all_segments" whatever was asked for.
  data.set(ck::finish_scope_applied, targets.scope);
  data.set(ck::finish_scope_fallback, targets.fell_back);
  data.set(ck::finish_target_segment_indexes, targets.indexes);
  data.set(ck::finish_target_segments, target_codes);
  data.set(ck::finish_target_label, target_label);
  data.set(ck::plaster_area_m2, finish.plaster_area_m2);
  data.set(ck::plaster_wet_volume_m3, finish.plaster_wet_volume_m3);
  data.set(ck::plaster_cement_kg, finish.plaster_cement_kg);
  data.set(ck::plaster_cement_bags, finish.plaster_cement_bags);
  data.set(ck::plaster_sand_m3, finish.plaster_sand_m3);
  data.set(ck::plaster_instant_bags, finish.plaster_instant_bags);
  data.set(ck::plaster_bags, finish.plaster_bags);
  data.set(ck::plaster_effective_coverage_per_bag, finish.plaster_effective_coverage_per_bag);
  data.set(ck::plaster_product_label, or_default(finish.plaster_product_label, "-"));
  data.set(ck::acian_area_m2, finish.acian_area_m2);
  data.set(ck::acian_bags, finish.acian_bags);
  data.set(ck::ceramic_area_m2, finish.ceramic_area_m2);
  data.set(ck::ceramic_order_area_m2, finish.ceramic_order_area_m2);
  data.set(ck::ceramic_adhesive_bags, finish.ceramic_adhesive_bags);
  data.set(ck::ceramic_finish_label, or_default(finish.ceramic_finish_label, "Wall Finish"));
  data.set(ck::practical_column_deduct_area_m2, columns.deduct_area_m2);
  data.set(ck::practical_beam_deduct_area_m2, beams.deduct_area_m2);
  data.set(ck::main_column_deduct_area_m2, main_columns.deduct_area_m2);
  data.set(ck::main_column_count, main_columns.count);
  data.set(ck::main_column_label, or_default(main_columns.label, "-"));
  data.set(ck::practical_column_count, columns.count);
  data.set(ck::practical_column_volume_m3, columns.volume_m3);
  data.set(ck::practical_column_concrete, columns.concrete_grade);
  // Cement, sand and split here cover columns and beams together, although the volume above is for
  // columns alone. The beam share is written again under its own keys below, so adding the two
  // would count beams twice.
  data.set(ck::practical_cement_bags, columns.cement_bags + beams.cement_bags);
  data.set(ck::practical_sand_m3, columns.sand_m3 + beams.sand_m3);
  data.set(ck::practical_split_m3, columns.split_m3 + beams.split_m3);
  write_practical_keys(data, kColumnSteelKeys, columns);
  data.set(ck::practical_beam_count, beams.count);
  data.set(ck::practical_beam_volume_m3, beams.volume_m3);
  data.set(ck::practical_beam_concrete, beams.concrete_grade);
  data.set(ck::practical_beam_cement_bags, beams.cement_bags);
  data.set(ck::practical_beam_sand_m3, beams.sand_m3);
  data.set(ck::practical_beam_split_m3, beams.split_m3);
  write_practical_keys(data, kBeamSteelKeys, beams);
  // Its place now, its rows when the data is first read.
  data.set(ck::segment_rows, Json::array());

  result.title = "Masonry Wall & Wall Finish / " + type.type_name;
  result.unit = "m2";
  result.primary_qty = net;
  result.area_net = net;
  result.area_gross = gross;
  result.volume = volume;
  // A manual wall keeps the empty array set above as its segment rows.
  if (sketched) {
    // Moving the rows is the last use of `segment_rows`; from here the result owns them through
    // the shared value.
    result.defer_data_value(ck::segment_rows,
                            std::make_shared<const SegmentRowsValue>(std::move(segment_rows), row_inputs));
  }
  // Must stay after the last use of the segments, which the node index and the row inputs rely on.
  release_json(segments);
  return result;
}

}  // namespace kalvoro::architecture
