#pragma once
// The finish layers of a masonry wall face: plaster (site-mixed or bagged instant), acian
// (the skim coat over it) and a wall finish laid with bagged adhesive, turned into areas,
// volumes and bag counts for one face area; the per-segment finish assignments of the
// sketch as setting overrides; which segments a wall's finish totals cover, their sum and
// the label of that scope.
//
// Wall-finish settings travel under two key families: a "mwWallFinish..." key wins
// whenever it is present, even empty or false; only when it is absent is the older
// "mwCeramic..." key read.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/architecture/masonry_wall_payload.h"
#include "core/common/json.h"

namespace kalvoro::architecture {

// The quantities of one face area; the "ceramic" fields are the wall finish.
struct FinishMetrics {
  double finish_face_area_per_side_m2 = 0.0;
  double plaster_area_m2 = 0.0;  // over all plastered sides
  double plaster_wet_volume_m3 = 0.0;
  double plaster_cement_kg = 0.0;
  double plaster_cement_bags = 0.0;  // of 50 kg
  double plaster_sand_m3 = 0.0;
  double plaster_instant_bags = 0.0;
  double plaster_bags = 0.0;  // cement bags or instant bags, by the plaster mode
  // The instant coverage scaled to the actual thickness (m2 per bag).
  double plaster_effective_coverage_per_bag = 0.0;
  std::string plaster_product_label;
  double acian_area_m2 = 0.0;  // without the band under the wall finish
  double acian_bags = 0.0;
  double ceramic_area_m2 = 0.0;
  double ceramic_order_area_m2 = 0.0;  // with waste
  double ceramic_adhesive_bags = 0.0;
  std::string ceramic_finish_label;
  double ceramic_overlap_with_acian_m2 = 0.0;
};

// The 17 keys, in the order above.
Json finish_metrics_json(const FinishMetrics& metrics);

// "a", "left", "side_a": side a; "b", "right", "side_b": side b; anything else both.
std::vector<std::string> _finish_side_keys(const Json& side);
double _finish_side_factor(const Json& side);

// The share of the wall height a layer covers (0.0 .. 1.0): the custom height over the
// wall height in "custom_height" mode, else the whole height; 0.0 for a wall without height.
double _height_ratio_for_finish_mode(const Json& mode, const Json& wall_height_m,
                                     const Json& custom_height_m);

// Material and size label of the wall finish; "Wall Finish" when neither is given.
std::string _masonry_ceramic_finish_label(const Json& payload);

// The finish settings a wall's payload gives, read once with this module's tolerant rules
// (texts trimmed and lower-cased, numbers never below 0), for the wall or, with a segment's
// assignment applied, for one of its segments.
struct MasonryFinishSettings {
  bool plaster_on = false;
  std::string plaster_side = "both";
  std::string plaster_mode = "conventional_plaster";
  double plaster_thickness_mm = 15.0;
  std::string plaster_mix_ratio = "1:4";  // blanks removed; empty stands for "1:4"
  std::string plaster_product_key = "custom";
  std::string plaster_product_label;
  double plaster_coverage_per_bag = 0.0;
  double plaster_reference_thickness_mm = 0.0;
  bool acian_on = false;
  std::string acian_side = "both";
  std::string acian_height_mode = "full_wall";
  std::optional<double> acian_custom_height_m;  // none: the wall's height
  double acian_coverage_per_bag = 20.0;
  bool finish_on = false;
  std::string finish_side = "side_a";
  std::string finish_height_mode = "custom_height";
  std::optional<double> finish_custom_height_m;  // none: the wall's height, at most 1.8 m
  double finish_waste = 0.0;
  double finish_coverage_per_bag = 4.0;
  std::string finish_label = "Wall Finish";
};

MasonryFinishSettings _masonry_finish_settings_of(const MasonryWallPayload& payload);

// The metrics of one face of face_area_per_side_m2 on a wall of wall_height_m.
FinishMetrics _compute_masonry_finish_metrics(const MasonryFinishSettings& settings, double face_area_per_side_m2,
                                              double wall_height_m);
// The same for the settings of a payload.
FinishMetrics _compute_masonry_finish_metrics(const Json& payload, double face_area_per_side_m2,
                                              double wall_height_m);

// Segment index to a copy of its assignment row (segment_index written as a whole number);
// rows that are not maps or name no index of 0 or more are left out, a later row for an
// index replaces an earlier one.
std::map<long long, Json> _normalize_masonry_finish_assignments(const Json& rows);

// The acian and wall-finish keys of the segment's own assignment in
// mwSketchFinishAssignments, to overlay on a copy of the wall payload. A segment without
// an assignment keeps the wall-level settings (an empty map) only while no segment of the
// sketch carries one; otherwise it gets acian and wall finish switched off (and no finish
// label), since the wall-level keys of a sketched wall are the workspace editor's last
// state, not a finish meant for every segment. Plaster is always the wall's. Fails with
// InvalidInputError when a number field of the assignment holds a text that is no number.
Json _masonry_segment_finish_override(const Json& payload, long long segment_index);

// The same with the assignment map already made, for callers that ask segment by segment.
Json _masonry_segment_finish_override(const Json& payload, const std::map<long long, Json>& assignments,
                                      long long segment_index);

// The settings of the segment: the wall's with the segment's assignment over them, by the
// rule of _masonry_segment_finish_override.
MasonryFinishSettings _masonry_segment_finish_settings(const MasonryFinishSettings& wall, const MasonryWallPayload& payload,
                                                       const std::map<long long, Json>& assignments,
                                                       long long segment_index);

// "all_segments", "selected_segment" or "selected_segments".
std::string _normalize_masonry_finish_scope(const Json& scope);

struct FinishTargets {
  std::string scope;  // the scope applied
  std::vector<long long> indexes;  // ascending
  bool fell_back = false;  // a selection scope found no active segment
};

// The segments a wall's finish totals cover, among its active segments.
FinishTargets _resolve_masonry_finish_target_indexes(const Json& payload,
                                                     const std::set<long long>& active_indexes);

// The sum of the target segments' finish quantities (rows carrying the FinishMetrics keys);
// the fallback when there are no rows.
FinishMetrics _aggregate_masonry_finish_metrics_from_segment_rows(const Json& segment_rows,
                                                                  const FinishMetrics& fallback);
// The same over the target segments' own metrics, read as their rows hold them (a missing
// label as "-"), without the rows.
FinishMetrics _aggregate_masonry_finish_metrics(const std::vector<const FinishMetrics*>& segment_finishes,
                                                const FinishMetrics& fallback);

// "Selected segment: MW-2", "Selected segments: MW-1, MW-3" (four codes at most, then
// ", ... (+n)"), else "All segments in mark (n seg)".
std::string _masonry_finish_scope_label(std::string_view scope, const std::vector<std::string>& codes);

}  // namespace kalvoro::architecture
