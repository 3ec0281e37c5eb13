/*
 * Turns the rows of practical columns or beams in a sketch into summed concrete, mix materials,
 * deducted wall area and steel. One routine serves both kinds: a MemberKeys table says which
 * payload keys to read and whether the member runs along its segment or up it. The wall payload
 * gives the settings first, then each row adds its share, with its own width, depth and wiremesh
 * choice going before the wall's. Steel weights come last, from the summed lengths. Nothing is
 * kept between calls.
 */
#include "core/architecture/practical_members.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/architecture_values.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/sketch_row_walk.h"
#include "core/architecture/sketch_summaries.h"
#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/engine/constants.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::architecture {
namespace mk = geometry::rows::marker_keys;

namespace {

constexpr double kMinimumRunM = 0.1;
// Also keeps the spacing above zero, as the run is divided by it.
constexpr double kMinimumStirrupSpacingM = 0.05;
constexpr double kMinimumCoreM = 0.02;
// Taken off the width and the depth once each, before the kMinimumCoreM floor, so a very thin
// member still gets a stirrup of positive size.
constexpr double kCoverBothSidesM = 0.04;
constexpr double kStirrupHookDiameters = 24.0;

// The payload keys of one member kind.
struct MemberKeys {
  const char* list_key;
  const char* concrete;
  const char* main_bar_count;
  const char* main_dia;
  const char* stirrup_dia;
  const char* stirrup_spacing;
  const char* width;
  const char* depth;
  const char* wiremesh;
  bool runs_along_segment;  // a beam; a column runs up its segment
};

// Filled by position, so the entries have to stay in the field order of MemberKeys; two swapped
// keys would still compile, as they have the same type.
constexpr MemberKeys kColumnKeys{masonry_keys::sketch_practical_columns.key.data(), masonry_keys::practical_concrete.key.data(), masonry_keys::practical_main_bar_count.key.data(),
                                 masonry_keys::practical_main_dia.key.data(), masonry_keys::practical_stirrup_dia.key.data(), masonry_keys::practical_stirrup_spacing.key.data(),
                                 masonry_keys::practical_column_width.key.data(), masonry_keys::practical_column_depth.key.data(), masonry_keys::practical_wiremesh.key.data(), false};
constexpr MemberKeys kBeamKeys{masonry_keys::sketch_practical_beams.key.data(), masonry_keys::practical_beam_concrete.key.data(), masonry_keys::practical_beam_main_bar_count.key.data(),
                               masonry_keys::practical_beam_main_dia.key.data(), masonry_keys::practical_beam_stirrup_dia.key.data(),
                               masonry_keys::practical_beam_stirrup_spacing.key.data(), masonry_keys::practical_beam_width.key.data(), masonry_keys::practical_beam_depth.key.data(),
                               masonry_keys::practical_beam_wiremesh.key.data(), true};

double setting(const Json& data, const char* key, double default_value) {
  return _safe_float(_payload_value(data, key), default_value);
}

// The settings are read even when rows is not an array, so the result then has its grade,
// diameters and spacing with zero totals.
PracticalMemberMetrics metrics_for_rows(const MemberKeys& keys, const Json& rows, const Json& data,
                                        double wall_height_m, long long wall_qty, const Json& segments) {
  PracticalMemberMetrics metrics;
  metrics.concrete_grade = _safe_text(_payload_value(data, keys.concrete), "K225");
  metrics.main_bar_count = std::max(1LL, _safe_int(_payload_value(data, keys.main_bar_count), 4));
  metrics.main_dia_mm = std::max(0.0, setting(data, keys.main_dia, 8.0));
  metrics.stirrup_dia_mm = std::max(0.0, setting(data, keys.stirrup_dia, 6.0));
  const double spacing_m = std::max(kMinimumStirrupSpacingM, setting(data, keys.stirrup_spacing, 200.0) / 1000.0);
  metrics.stirrup_spacing_mm = spacing_m * 1000.0;
  const double default_width_mm = setting(data, keys.width, 100.0);
  const double default_depth_mm = setting(data, keys.depth, 150.0);
  const bool default_wiremesh = _truth_value(_payload_value(data, keys.wiremesh));
  const engine::MixRow* mix = engine::mix_design(metrics.concrete_grade);
  // A grade without a mix takes K225's materials, while concrete_grade keeps the text that was
  // read. The loop uses mix unchecked, so the K225 entry has to exist.
  if (mix == nullptr) mix = engine::mix_design("K225");
  // A wall quantity of zero or less counts as one wall.
  const double multiplier = static_cast<double>(std::max(1LL, wall_qty));

  if (rows.is_array()) {
    for (std::size_t position = 0; position < rows.size(); ++position) {
      const Json& row = _require_sketch_row(rows[position], position, keys.list_key);
      const long long host = _safe_int(_payload_value(row, mk::segment_index.key), -1);
      // The 0.1 m floor holds for beams; a column takes the height from _segment_height unchanged.
      const double run = keys.runs_along_segment
                             ? std::max(kMinimumRunM, _safe_float(_payload_value(row, mk::length_m.key),
                                                                  _segment_length(segments, host)))
                             : _segment_height(segments, host, wall_height_m);
      // Members over all walls: a row count of 2 on 3 walls gives 6, and a count below 1 is read
      // as 1.
      const double effective =
          static_cast<double>(std::max(1LL, _safe_int(_payload_value(row, mk::count.key), 1))) * multiplier;
      const double width = std::max(0.0, _safe_float(_payload_value(row, mk::width_mm.key), default_width_mm)) / 1000.0;
      const double depth = std::max(0.0, _safe_float(_payload_value(row, mk::depth_mm.key), default_depth_mm)) / 1000.0;
      const double volume = effective * width * depth * run;
      metrics.count += checked_count(effective);
      metrics.volume_m3 += volume;
      // Depth plays no part here: six members 100 mm wide and 3 m high take out 6 x 0.1 x 3 = 1.8
      // m2.
      metrics.deduct_area_m2 += effective * width * run;
      metrics.cement_bags += volume * mix->cement;
      metrics.sand_m3 += volume * mix->sand;
      metrics.split_m3 += volume * mix->gravel;
      // The presence of the key decides, so a false in the row overrides a true wall setting.
      const bool wiremesh = has_key(row, mk::wiremesh.key) ? _truth_value(row[mk::wiremesh.key]) : default_wiremesh;
      if (wiremesh) {
        metrics.wiremesh_count += checked_count(effective);
        metrics.wiremesh_length_m += effective * run;
        // Concrete and deducted area are already added above; bars and stirrups are skipped for
        // this row.
        continue;
      }
      metrics.main_bar_length_m += effective * static_cast<double>(metrics.main_bar_count) * run;
      // One more stirrup than there are spaces, so both ends get one: a 3.1 m run at 0.2 m gives
      // ceil(15.5) + 1 = 17.
      const double stirrups_per_member = std::ceil(run / spacing_m) + 1.0;
      // For a 100 x 150 mm member with 6 mm stirrups: 2 x (0.06 + 0.11) + 24 x 0.006 = 0.484 m.
      const double cut_length = 2.0 * (std::max(kMinimumCoreM, width - kCoverBothSidesM) +
                                       std::max(kMinimumCoreM, depth - kCoverBothSidesM)) +
                                kStirrupHookDiameters * metrics.stirrup_dia_mm / 1000.0;
      metrics.stirrup_count += checked_count(effective * stirrups_per_member);
      metrics.stirrup_length_m += effective * stirrups_per_member * cut_length;
    }
  }
  // One diameter holds for the whole list, so the weight can be taken from the summed length.
  metrics.main_bar_weight_kg = metrics.main_bar_length_m * _steel_unit_weight_kg_per_m(metrics.main_dia_mm);
  metrics.stirrup_weight_kg = metrics.stirrup_length_m * _steel_unit_weight_kg_per_m(metrics.stirrup_dia_mm);
  return metrics;
}

}  // namespace

Json practical_member_metrics_json(const PracticalMemberMetrics& m) {
  return Json{{"count", m.count},
              {"concrete_grade", m.concrete_grade},
              {"deduct_area_m2", m.deduct_area_m2},
              {"volume_m3", m.volume_m3},
              {"cement_bags", m.cement_bags},
              {"sand_m3", m.sand_m3},
              {"split_m3", m.split_m3},
              {"main_bar_count", m.main_bar_count},
              {"main_dia_mm", m.main_dia_mm},
              {"main_bar_length_m", m.main_bar_length_m},
              {"main_bar_weight_kg", m.main_bar_weight_kg},
              {"stirrup_dia_mm", m.stirrup_dia_mm},
              {"stirrup_spacing_mm", m.stirrup_spacing_mm},
              {"stirrup_count", m.stirrup_count},
              {"stirrup_length_m", m.stirrup_length_m},
              {"stirrup_weight_kg", m.stirrup_weight_kg},
              {"wiremesh_count", m.wiremesh_count},
              {"wiremesh_length_m", m.wiremesh_length_m}};
}

PracticalMemberMetrics _practical_column_metrics_for_rows(const Json& rows, const Json& data, double wall_height_m,
                                                          long long wall_qty, const Json& segments) {
  return metrics_for_rows(kColumnKeys, rows, data, wall_height_m, wall_qty, segments);
}

// wall_height_m goes along for the shared routine, which does not use it for beams.
PracticalMemberMetrics _practical_beam_metrics_for_rows(const Json& rows, const Json& data, double wall_height_m,
                                                        long long wall_qty, const Json& segments) {
  return metrics_for_rows(kBeamKeys, rows, data, wall_height_m, wall_qty, segments);
}

}  // namespace kalvoro::architecture
