/*
 * Computes areas, member quantities and finish quantities for the segments belonging to one wall
 * mark, then writes them as JSON rows. Inputs shared by the segments, such as grouped member rows,
 * the node index and finish settings, are prepared once before the main loop, and some can be
 * handed in by the caller. Figures take two passes: the first leaves a raw net area per segment,
 * the second scales those nets once their sum is known. The JSON stage derives volume, blocks,
 * adhesive and mortar from the final net, so it must run after both passes and with the same
 * inputs.
 */
#include "core/architecture/masonry_segment_rows.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "core/architecture/architecture_values.h"
#include "core/architecture/finish_metrics.h"
#include "core/architecture/main_column_deductions.h"
#include "core/architecture/masonry_computed_keys.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/practical_members.h"
#include "core/architecture/sketch_row_walk.h"
#include "core/architecture/sketch_summaries.h"
#include "core/common/json_new_keys.h"
#include "core/common/numbers.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::architecture {
namespace rk = masonry_row_keys;
namespace mk = geometry::rows::marker_keys;

namespace {

// The member rows of each segment, read once rather than once per segment.
std::map<long long, Json> rows_by_segment(const Json& rows, const char* list_key) {
  // The key name is used only for the row check. A value that is not an array gives an empty map,
  // so each segment then counts as having no members of that kind.
  std::map<long long, Json> by_segment;
  if (!rows.is_array()) return by_segment;
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const Json& row = _require_sketch_row(rows[position], position, list_key);
    // An index that cannot be read files the row under -1, which is no position in the segment
    // list. Rows for one segment keep their sketch order.
    auto [entry, inserted] =
        by_segment.try_emplace(_safe_int(_payload_value(row, mk::segment_index.key), -1), Json::array());
    entry->second.push_back(row);
  }
  return by_segment;
}

// Returns a reference, so the empty array must be static to outlive the call. Other results point
// into the map and last only as long as it does.
const Json& rows_of(const std::map<long long, Json>& by_segment, long long index) {
  static const Json none = Json::array();
  const auto found = by_segment.find(index);
  return found == by_segment.end() ? none : found->second;
}

// The keys are matched by position, so this table and the beam table must keep the same order;
// swapping two entries would write figures under the wrong names.
constexpr SteelKeys kColumnSteelKeys{rk::practical_main_bar_count, rk::practical_main_dia_mm,
                                     rk::practical_main_bar_length_m, rk::practical_main_bar_weight_kg,
                                     rk::practical_stirrup_dia_mm, rk::practical_stirrup_spacing_mm,
                                     rk::practical_stirrup_count, rk::practical_stirrup_length_m,
                                     rk::practical_stirrup_weight_kg, rk::practical_wiremesh_count,
                                     rk::practical_wiremesh_length_m};
constexpr SteelKeys kBeamSteelKeys{rk::practical_beam_main_bar_count, rk::practical_beam_main_dia_mm,
                                   rk::practical_beam_main_bar_length_m, rk::practical_beam_main_bar_weight_kg,
                                   rk::practical_beam_stirrup_dia_mm, rk::practical_beam_stirrup_spacing_mm,
                                   rk::practical_beam_stirrup_count, rk::practical_beam_stirrup_length_m,
                                   rk::practical_beam_stirrup_weight_kg, rk::practical_beam_wiremesh_count,
                                   rk::practical_beam_wiremesh_length_m};

// Columns and beams share this writer and differ only in the key table. The value is generic
// because the figures need not all have one type.
void write_steel_keys(NewKeys& row, const SteelKeys& k, const PracticalMemberMetrics& m) {
  for_each_steel_key(k, m, [&](std::string_view key, auto value) { row.add(key, value); });
}

// The keys of one segment row.
constexpr std::size_t kRowKeys = rk::all.size();

// Members without a stated grade are reported as K225.
std::string grade_or_default(const std::string& grade) { return grade.empty() ? "K225" : grade; }
std::string label_or_dash(const std::string& label) { return label.empty() ? "-" : label; }

}  // namespace

// Rows come back in the order of the owned indexes. A missing segment list, or a mark that owns no
// segment, gives an empty result before anything else is read. Pointers left null in the inputs
// are replaced by values worked out here from the data.
std::vector<MasonrySegmentRow> _masonry_segment_row_figures(const Json& data, const MasonrySegmentRowInputs& in) {
  std::vector<MasonrySegmentRow> rows;
  if (in.segments == nullptr || !in.segments->is_array()) return rows;
  const Json& segments = *in.segments;
  // These indexes address the segment list directly, so a list supplied by the caller must hold
  // only valid positions.
  const std::vector<long long> own =
      in.own_segments ? *in.own_segments : _masonry_segment_indexes_for_mark(segments, in.mark);
  if (own.empty()) return rows;
  const std::set<long long> own_set(own.begin(), own.end());
  // A wall quantity of 0 or less counts as 1, so the areas never vanish through a missing count.
  const double qty = static_cast<double>(std::max(1LL, in.wall_qty));

  auto length_of = [&](long long index) {
    return std::max(0.0, geometry::rows::read_number(segments[static_cast<std::size_t>(index)],
                                                     geometry::rows::segment_keys::length_m, 0.0));
  };
  // A segment's height may fall back on the wall height given in the inputs.
  auto height_of = [&](long long index) {
    return geometry::rows::segment_height(segments[static_cast<std::size_t>(index)], in.wall_height_m);
  };
  double total_gross = 0.0;
  // The total must be complete before the main loop, because each segment's share of the linked
  // openings is measured against it.
  for (long long index : own) total_gross += length_of(index) * height_of(index) * qty;

  const Json& openings = _payload_value(data, masonry_keys::sketch_openings.key);
  const std::map<long long, Json> columns = rows_by_segment(_payload_value(data, masonry_keys::sketch_practical_columns.key),
                                                            masonry_keys::sketch_practical_columns.key.data());
  const std::map<long long, Json> beams = rows_by_segment(_payload_value(data, masonry_keys::sketch_practical_beams.key),
                                                          masonry_keys::sketch_practical_beams.key.data());
  const Json& main_column_rows = _payload_value(data, masonry_keys::sketch_main_columns.key);
  // The optional owns an index only when the caller gave none, and it lives to the end of the
  // function, which keeps the reference below valid either way.
  const std::optional<SegmentNodeIndex> own_nodes =
      in.nodes ? std::nullopt : std::optional<SegmentNodeIndex>(std::in_place, segments);
  const SegmentNodeIndex& nodes = in.nodes ? *in.nodes : *own_nodes;
  // Worked out for all main column rows in one go; the loop passes a pointer to it, so the work is
  // not repeated per segment.
  const MainColumnRowContributions main_contributions =
      _main_column_contributions_for_rows(main_column_rows, data, segments, nodes);
  const std::map<long long, Json> assignments =
      _normalize_masonry_finish_assignments(_payload_value(data, masonry_keys::sketch_finish_assignments.key));
  // Same ownership pattern as the node index. The wall has to be settled before the finish
  // settings, which are derived from it.
  const std::optional<MasonryWallPayload> own_wall =
      in.wall ? std::nullopt : std::optional<MasonryWallPayload>(MasonryWallPayload::from_json(data));
  const MasonryWallPayload& wall = in.wall ? *in.wall : *own_wall;
  const std::optional<MasonryFinishSettings> own_finish_settings =
      in.finish_settings ? std::nullopt : std::optional<MasonryFinishSettings>(_masonry_finish_settings_of(wall));
  const MasonryFinishSettings& finish_settings = in.finish_settings ? *in.finish_settings : *own_finish_settings;

  // The figures of a segment without members of a kind (the wall's defaults alone) are
  // the same for every such segment: worked out once.
  const Json no_rows = Json::array();
  const PracticalMemberMetrics no_columns =
      _practical_column_metrics_for_rows(no_rows, data, in.wall_height_m, in.wall_qty, segments);
  const PracticalMemberMetrics no_beams =
      _practical_beam_metrics_for_rows(no_rows, data, in.wall_height_m, in.wall_qty, segments);

  // Without finish assignments every segment takes the wall's finish settings, so segments
  // of one face area and height have the same finish figures: each such pair is worked
  // out once.
  struct FinishOfFace {
    // Bit patterns are compared rather than values, so only exactly equal inputs share a result. A
    // near match is simply computed again.
    std::uint64_t face_bits;
    std::uint64_t height_bits;
    FinishMetrics finish;
  };
  std::vector<FinishOfFace> finishes_by_face;
  auto finish_of = [&](long long index, double face_m2, double height_m) {
    // With assignments present, the result also depends on the segment index, which is not part of
    // the stored pair, so the stored results must be bypassed.
    if (!assignments.empty()) {
      return _compute_masonry_finish_metrics(_masonry_segment_finish_settings(finish_settings, wall, assignments, index),
                                             face_m2, height_m);
    }
    const auto face_bits = std::bit_cast<std::uint64_t>(face_m2);
    const auto height_bits = std::bit_cast<std::uint64_t>(height_m);
    for (const FinishOfFace& known : finishes_by_face) {
      if (known.face_bits == face_bits && known.height_bits == height_bits) return known.finish;
    }
    // The function returns a copy, so later growth of the vector cannot disturb figures already
    // handed out.
    return finishes_by_face
        .emplace_back(FinishOfFace{face_bits, height_bits,
                                   _compute_masonry_finish_metrics(
                                       _masonry_segment_finish_settings(finish_settings, wall, assignments, index),
                                       face_m2, height_m)})
        .finish;
  };

  // Everything of a segment but its share of the wall's net; the raw net waits in net_area_m2.
  rows.reserve(own.size());
  for (long long index : own) {
    MasonrySegmentRow& row = rows.emplace_back();
    row.segment_index = index;
    row.length_m = length_of(index);
    row.height_m = height_of(index);
    // The wall quantity is already included: a 4 x 3 m segment in 2 walls has 24 m2. Later steps
    // must not multiply by it again.
    row.gross_area_m2 = row.length_m * row.height_m * qty;
    // Sketch openings are drawn for one wall and so need the quantity, as the gross area does.
    row.sketch_opening_area_m2 = _segment_sketch_opening_area(openings, index) * qty;
    // The linked area is one total shared out by gross area, without a further quantity factor.
    // With 6 m2 linked and a segment holding 12 of 36 m2, the share is 2 m2. A total of 0 gives 0
    // instead of a division by zero.
    row.linked_opening_area_m2 = total_gross > 0.0 ? in.linked_opening_area_m2 * row.gross_area_m2 / total_gross : 0.0;
    const Json& column_rows = rows_of(columns, index);
    // A segment without column rows takes the figures computed from the wall's defaults, which are
    // not assumed to be zero.
    row.practical_columns =
        column_rows.empty()
            ? no_columns
            : _practical_column_metrics_for_rows(column_rows, data, in.wall_height_m, in.wall_qty, segments);
    const Json& beam_rows = rows_of(beams, index);
    row.practical_beams =
        beam_rows.empty() ? no_beams
                          : _practical_beam_metrics_for_rows(beam_rows, data, in.wall_height_m, in.wall_qty, segments);
    // The main column list is passed whole; the target index and the set of owned segments tell
    // the helper which part of it counts for this row.
    row.main_columns = _main_column_metrics_for_rows(
        main_column_rows, data, in.wall_height_m, in.wall_qty, segments,
        {.target_segment_index = index, .allowed_segment_indexes = &own_set, .row_contributions = &main_contributions});
    const double openings_area = row.sketch_opening_area_m2 + row.linked_opening_area_m2;
    // The finish face loses only openings, not columns or beams, and stops at 0 when openings
    // exceed the gross area.
    row.finish = finish_of(index, std::max(0.0, row.gross_area_m2 - openings_area), row.height_m);
    // May go negative here. It must stay so until the totals below are taken, or the overrun of
    // one segment would be lost from the wall's net.
    row.net_area_m2 = row.gross_area_m2 - openings_area - row.practical_columns.deduct_area_m2 -
                      row.practical_beams.deduct_area_m2 - row.main_columns.deduct_area_m2;
  }

  // Segments whose deductions exceed their own area get 0; the positive nets shrink by one
  // factor so that they still add up to the wall's net.
  double raw_total = 0.0;
  double positive_total = 0.0;
  for (const MasonrySegmentRow& row : rows) {
    raw_total += row.net_area_m2;
    positive_total += std::max(0.0, row.net_area_m2);
  }
  // Raw nets of 10, 5 and -3 sum to 12, with 15 positive, so the factor is 0.8 and the segments
  // end at 8, 4 and 0, again 12. A sum below zero makes every net 0.
  const double scale = positive_total > 0.0 ? std::max(0.0, raw_total) / positive_total : 0.0;
  std::vector<std::string> marks = _masonry_segment_marks(segments, in.mark);
  for (MasonrySegmentRow& row : rows) {
    row.net_area_m2 = std::max(0.0, row.net_area_m2) * scale;
    // The marks are indexed by position in the full segment list, not by row. Each is moved out,
    // so an index may occur only once among the owned segments.
    row.segment_mark = std::move(marks[static_cast<std::size_t>(row.segment_index)]);
  }
  return rows;
}

// Expects rows whose nets are already scaled. Thickness, module area, coverage and factors are
// read from the inputs, so these must be the ones the figures were built with.
Json masonry_segment_rows_json(const std::vector<MasonrySegmentRow>& segment_rows, const MasonrySegmentRowInputs& in) {
  Json rows = Json::array();
  // Reserves on the underlying array, which avoids moving finished rows as the list grows.
  rows.get_ref<Json::array_t&>().reserve(segment_rows.size());
  for (const MasonrySegmentRow& p : segment_rows) {
    const double net = p.net_area_m2;
    const PracticalMemberMetrics& kp = p.practical_columns;
    const PracticalMemberMetrics& bp = p.practical_beams;
    const FinishMetrics& f = p.finish;
    Json row = Json::object();
    // Every key of a row is new to it: appended without searching the ones before.
    NewKeys keys(row, kRowKeys);
    // Since earlier keys are not searched, no key may be added twice to one row.
    keys.add(rk::segment_index, p.segment_index);
    keys.add(rk::segment_mark, p.segment_mark);
    keys.add(rk::floor, in.floor);
    keys.add(rk::type_name, in.resolved_type_name);
    keys.add(rk::length_m, p.length_m);
    keys.add(rk::height_m, p.height_m);
    keys.add(rk::height_label, format_fixed(p.height_m, 2));
    keys.add(rk::thickness_m, in.thickness_m);
    keys.add(rk::gross_area_m2, p.gross_area_m2);
    // The sum of the two parts written just below, so a reader should use either the sum or the
    // parts.
    keys.add(rk::opening_area_m2, p.sketch_opening_area_m2 + p.linked_opening_area_m2);
    keys.add(rk::sketch_opening_area_m2, p.sketch_opening_area_m2);
    keys.add(rk::linked_opening_area_m2, p.linked_opening_area_m2);
    keys.add(rk::practical_column_deduct_area_m2, kp.deduct_area_m2);
    keys.add(rk::practical_beam_deduct_area_m2, bp.deduct_area_m2);
    keys.add(rk::main_column_deduct_area_m2, p.main_columns.deduct_area_m2);
    keys.add(rk::practical_column_count, kp.count);
    keys.add(rk::practical_column_volume_m3, kp.volume_m3);
    keys.add(rk::practical_column_concrete, grade_or_default(kp.concrete_grade));
    // Cement, sand and split here cover columns and beams together, while the column count and
    // volume above cover columns alone. The beam share is repeated under its own keys below, so
    // adding both sets would count beams twice.
    keys.add(rk::practical_cement_bags, kp.cement_bags + bp.cement_bags);
    keys.add(rk::practical_sand_m3, kp.sand_m3 + bp.sand_m3);
    keys.add(rk::practical_split_m3, kp.split_m3 + bp.split_m3);
    // Steel is not merged like the cement: columns and beams keep separate sets.
    write_steel_keys(keys, kColumnSteelKeys, kp);
    keys.add(rk::practical_beam_count, bp.count);
    keys.add(rk::practical_beam_volume_m3, bp.volume_m3);
    keys.add(rk::practical_beam_cement_bags, bp.cement_bags);
    keys.add(rk::practical_beam_sand_m3, bp.sand_m3);
    keys.add(rk::practical_beam_split_m3, bp.split_m3);
    keys.add(rk::practical_beam_concrete, grade_or_default(bp.concrete_grade));
    write_steel_keys(keys, kBeamSteelKeys, bp);
    keys.add(rk::main_column_count, p.main_columns.count);
    keys.add(rk::main_column_label, label_or_dash(p.main_columns.label));
    keys.add(rk::finish_face_area_per_side_m2, f.finish_face_area_per_side_m2);
    keys.add(rk::plaster_area_m2, f.plaster_area_m2);
    keys.add(rk::plaster_wet_volume_m3, f.plaster_wet_volume_m3);
    keys.add(rk::plaster_cement_kg, f.plaster_cement_kg);
    keys.add(rk::plaster_cement_bags, f.plaster_cement_bags);
    keys.add(rk::plaster_sand_m3, f.plaster_sand_m3);
    keys.add(rk::plaster_instant_bags, f.plaster_instant_bags);
    keys.add(rk::plaster_bags, f.plaster_bags);
    keys.add(rk::plaster_effective_coverage_per_bag, f.plaster_effective_coverage_per_bag);
    keys.add(rk::acian_area_m2, f.acian_area_m2);
    keys.add(rk::acian_bags, f.acian_bags);
    keys.add(rk::ceramic_area_m2, f.ceramic_area_m2);
    keys.add(rk::ceramic_order_area_m2, f.ceramic_order_area_m2);
    keys.add(rk::ceramic_adhesive_bags, f.ceramic_adhesive_bags);
    keys.add(rk::ceramic_overlap_with_acian_m2, f.ceramic_overlap_with_acian_m2);
    keys.add(rk::plaster_product_label, label_or_dash(f.plaster_product_label));
    keys.add(rk::ceramic_finish_label, label_or_dash(f.ceramic_finish_label));
    keys.add(rk::net_area_m2, net);
    keys.add(rk::volume_m3, net * in.thickness_m);
    // Net area over module area gives the blocks for one layer, then the factors apply: 12 m2 at
    // 0.12 m2 a block, one layer and a waste factor of 1.05 gives 105. The result is not rounded
    // up, and a module area of 0 gives 0.
    keys.add(rk::block_count,
             in.module_area_m2 > 0.0 ? net / in.module_area_m2 * in.layer_factor * in.waste_factor : 0.0);
    // Coverage is the area one bag serves, so it divides: 12 m2 at 10 m2 a bag with a waste factor
    // of 1.05 needs 1.26 bags. Without a positive coverage the need is 0.
    keys.add(rk::adhesive_bags,
             in.coverage_per_bag > 0.0 ? net * in.layer_factor * in.waste_factor / in.coverage_per_bag : 0.0);
    // The coefficient is a rate per area and only multiplies, so it needs no guard against zero.
    keys.add(rk::mortar_need, net * in.mortar_coefficient * in.layer_factor * in.waste_factor);
    // The row is moved away here, so every key has to be added before this step.
    rows.push_back(std::move(row));
  }
  return rows;
}

// Runs both stages on one set of inputs, which is what keeps the figures and the quantities
// derived from them consistent.
Json _build_masonry_segment_rows(const Json& data, const MasonrySegmentRowInputs& inputs) {
  return masonry_segment_rows_json(_masonry_segment_row_figures(data, inputs), inputs);
}

}  // namespace kalvoro::architecture
