#include "core/architecture/masonry_segment_rows.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "core/architecture/architecture_values.h"
#include "core/architecture/finish_metrics.h"
#include "core/architecture/main_column_deductions.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/practical_members.h"
#include "core/architecture/sketch_row_walk.h"
#include "core/architecture/sketch_summaries.h"
#include "core/common/json_new_keys.h"
#include "core/common/numbers.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::architecture {
namespace mk = geometry::rows::marker_keys;

namespace {

// The member rows of each segment, read once rather than once per segment.
std::map<long long, Json> rows_by_segment(const Json& rows, const char* list_key) {
  std::map<long long, Json> by_segment;
  if (!rows.is_array()) return by_segment;
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const Json& row = _require_sketch_row(rows[position], position, list_key);
    auto [entry, inserted] =
        by_segment.try_emplace(_safe_int(_payload_value(row, mk::segment_index.key), -1), Json::array());
    entry->second.push_back(row);
  }
  return by_segment;
}

const Json& rows_of(const std::map<long long, Json>& by_segment, long long index) {
  static const Json none = Json::array();
  const auto found = by_segment.find(index);
  return found == by_segment.end() ? none : found->second;
}

// The steel of the members, under prefix + the metrics' own key names.
void write_steel_keys(NewKeys& row, const std::string& prefix, const PracticalMemberMetrics& m) {
  row.add(prefix + "main_bar_count", m.main_bar_count);
  row.add(prefix + "main_dia_mm", m.main_dia_mm);
  row.add(prefix + "main_bar_length_m", m.main_bar_length_m);
  row.add(prefix + "main_bar_weight_kg", m.main_bar_weight_kg);
  row.add(prefix + "stirrup_dia_mm", m.stirrup_dia_mm);
  row.add(prefix + "stirrup_spacing_mm", m.stirrup_spacing_mm);
  row.add(prefix + "stirrup_count", m.stirrup_count);
  row.add(prefix + "stirrup_length_m", m.stirrup_length_m);
  row.add(prefix + "stirrup_weight_kg", m.stirrup_weight_kg);
  row.add(prefix + "wiremesh_count", m.wiremesh_count);
  row.add(prefix + "wiremesh_length_m", m.wiremesh_length_m);
}

// The keys of one segment row.
constexpr std::size_t kRowKeys = 73;

std::string grade_or_default(const std::string& grade) { return grade.empty() ? "K225" : grade; }
std::string label_or_dash(const std::string& label) { return label.empty() ? "-" : label; }

// Everything of a segment but its share of the wall's net.
struct SegmentPart {
  long long index = 0;
  double length = 0.0;
  double height = 0.0;
  double gross = 0.0;
  double sketch_openings = 0.0;
  double linked_openings = 0.0;
  PracticalMemberMetrics columns;
  PracticalMemberMetrics beams;
  MainColumnMetrics main_columns;
  FinishMetrics finish;
  double raw_net = 0.0;
};

}  // namespace

Json _build_masonry_segment_rows(const Json& data, const MasonrySegmentRowInputs& in) {
  Json rows = Json::array();
  if (in.segments == nullptr || !in.segments->is_array()) return rows;
  const Json& segments = *in.segments;
  const std::vector<long long> own = _masonry_segment_indexes_for_mark(segments, in.mark);
  if (own.empty()) return rows;
  const std::set<long long> own_set(own.begin(), own.end());
  const double qty = static_cast<double>(std::max(1LL, in.wall_qty));

  auto length_of = [&](long long index) {
    return std::max(0.0, geometry::rows::read_number(segments[static_cast<std::size_t>(index)],
                                                     geometry::rows::segment_keys::length_m, 0.0));
  };
  auto height_of = [&](long long index) {
    return geometry::rows::segment_height(segments[static_cast<std::size_t>(index)], in.wall_height_m);
  };
  double total_gross = 0.0;
  for (long long index : own) total_gross += length_of(index) * height_of(index) * qty;

  const Json& openings = _payload_value(data, masonry_keys::sketch_openings.key);
  const std::map<long long, Json> columns = rows_by_segment(_payload_value(data, masonry_keys::sketch_practical_columns.key),
                                                            masonry_keys::sketch_practical_columns.key.data());
  const std::map<long long, Json> beams = rows_by_segment(_payload_value(data, masonry_keys::sketch_practical_beams.key),
                                                          masonry_keys::sketch_practical_beams.key.data());
  const Json& main_column_rows = _payload_value(data, masonry_keys::sketch_main_columns.key);
  const SegmentNodeIndex nodes(segments);
  const MainColumnRowContributions main_contributions =
      _main_column_contributions_for_rows(main_column_rows, data, segments, nodes);
  const std::map<long long, Json> assignments =
      _normalize_masonry_finish_assignments(_payload_value(data, masonry_keys::sketch_finish_assignments.key));
  const MasonryWallPayload wall = MasonryWallPayload::from_json(data);
  const MasonryFinishSettings finish_settings = _masonry_finish_settings_of(wall);

  std::vector<SegmentPart> parts;
  parts.reserve(own.size());
  for (long long index : own) {
    SegmentPart part;
    part.index = index;
    part.length = length_of(index);
    part.height = height_of(index);
    part.gross = part.length * part.height * qty;
    part.sketch_openings = _segment_sketch_opening_area(openings, index) * qty;
    part.linked_openings = total_gross > 0.0 ? in.linked_opening_area_m2 * part.gross / total_gross : 0.0;
    part.columns =
        _practical_column_metrics_for_rows(rows_of(columns, index), data, in.wall_height_m, in.wall_qty, segments);
    part.beams = _practical_beam_metrics_for_rows(rows_of(beams, index), data, in.wall_height_m, in.wall_qty, segments);
    part.main_columns = _main_column_metrics_for_rows(
        main_column_rows, data, in.wall_height_m, in.wall_qty, segments,
        {.target_segment_index = index, .allowed_segment_indexes = &own_set, .row_contributions = &main_contributions});
    const double openings_area = part.sketch_openings + part.linked_openings;
    part.finish = _compute_masonry_finish_metrics(
        _masonry_segment_finish_settings(finish_settings, wall, assignments, index),
        std::max(0.0, part.gross - openings_area), part.height);
    part.raw_net = part.gross - openings_area - part.columns.deduct_area_m2 - part.beams.deduct_area_m2 -
                   part.main_columns.deduct_area_m2;
    parts.push_back(std::move(part));
  }

  // Segments whose deductions exceed their own area get 0; the positive nets shrink by one
  // factor so that they still add up to the wall's net.
  double raw_total = 0.0;
  double positive_total = 0.0;
  for (const SegmentPart& part : parts) {
    raw_total += part.raw_net;
    positive_total += std::max(0.0, part.raw_net);
  }
  const double scale = positive_total > 0.0 ? std::max(0.0, raw_total) / positive_total : 0.0;

  for (const SegmentPart& p : parts) {
    const double net = std::max(0.0, p.raw_net) * scale;
    const PracticalMemberMetrics& kp = p.columns;
    const PracticalMemberMetrics& bp = p.beams;
    const FinishMetrics& f = p.finish;
    Json row = Json::object();
    // Every key of a row is new to it: appended without searching the ones before.
    NewKeys keys(row, kRowKeys);
    keys.add("segment_index", p.index);
    keys.add("segment_mark", _masonry_segment_mark(segments, p.index, in.mark));
    keys.add("floor", in.floor);
    keys.add("type_name", in.resolved_type_name);
    keys.add("length_m", p.length);
    keys.add("height_m", p.height);
    keys.add("height_label", format_fixed(p.height, 2));
    keys.add("thickness_m", in.thickness_m);
    keys.add("gross_area_m2", p.gross);
    keys.add("opening_area_m2", p.sketch_openings + p.linked_openings);
    keys.add("sketch_opening_area_m2", p.sketch_openings);
    keys.add("linked_opening_area_m2", p.linked_openings);
    keys.add("practical_column_deduct_area_m2", kp.deduct_area_m2);
    keys.add("practical_beam_deduct_area_m2", bp.deduct_area_m2);
    keys.add("main_column_deduct_area_m2", p.main_columns.deduct_area_m2);
    keys.add("practical_column_count", kp.count);
    keys.add("practical_column_volume_m3", kp.volume_m3);
    keys.add("practical_column_concrete", grade_or_default(kp.concrete_grade));
    keys.add("practical_cement_bags", kp.cement_bags + bp.cement_bags);
    keys.add("practical_sand_m3", kp.sand_m3 + bp.sand_m3);
    keys.add("practical_split_m3", kp.split_m3 + bp.split_m3);
    write_steel_keys(keys, "practical_", kp);
    keys.add("practical_beam_count", bp.count);
    keys.add("practical_beam_volume_m3", bp.volume_m3);
    keys.add("practical_beam_cement_bags", bp.cement_bags);
    keys.add("practical_beam_sand_m3", bp.sand_m3);
    keys.add("practical_beam_split_m3", bp.split_m3);
    keys.add("practical_beam_concrete", grade_or_default(bp.concrete_grade));
    write_steel_keys(keys, "practical_beam_", bp);
    keys.add("main_column_count", p.main_columns.count);
    keys.add("main_column_label", label_or_dash(p.main_columns.label));
    keys.add("finish_face_area_per_side_m2", f.finish_face_area_per_side_m2);
    keys.add("plaster_area_m2", f.plaster_area_m2);
    keys.add("plaster_wet_volume_m3", f.plaster_wet_volume_m3);
    keys.add("plaster_cement_kg", f.plaster_cement_kg);
    keys.add("plaster_cement_bags", f.plaster_cement_bags);
    keys.add("plaster_sand_m3", f.plaster_sand_m3);
    keys.add("plaster_instant_bags", f.plaster_instant_bags);
    keys.add("plaster_bags", f.plaster_bags);
    keys.add("plaster_effective_coverage_per_bag", f.plaster_effective_coverage_per_bag);
    keys.add("acian_area_m2", f.acian_area_m2);
    keys.add("acian_bags", f.acian_bags);
    keys.add("ceramic_area_m2", f.ceramic_area_m2);
    keys.add("ceramic_order_area_m2", f.ceramic_order_area_m2);
    keys.add("ceramic_adhesive_bags", f.ceramic_adhesive_bags);
    keys.add("ceramic_overlap_with_acian_m2", f.ceramic_overlap_with_acian_m2);
    keys.add("plaster_product_label", label_or_dash(f.plaster_product_label));
    keys.add("ceramic_finish_label", label_or_dash(f.ceramic_finish_label));
    keys.add("net_area_m2", net);
    keys.add("volume_m3", net * in.thickness_m);
    keys.add("block_count", in.module_area_m2 > 0.0 ? net / in.module_area_m2 * in.layer_factor * in.waste_factor : 0.0);
    keys.add("adhesive_bags", in.coverage_per_bag > 0.0 ? net * in.layer_factor * in.waste_factor / in.coverage_per_bag : 0.0);
    keys.add("mortar_need", net * in.mortar_coefficient * in.layer_factor * in.waste_factor);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace kalvoro::architecture
