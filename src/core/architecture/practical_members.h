#pragma once
// The small reinforced-concrete members cast into a masonry wall: practical columns (KP),
// which stand in a segment over its height, and practical beams (BP), which run along it.
// For a list of member rows: how many, the wall face they take out of the masonry, their
// concrete with its mix materials, and their steel (main bars and closed stirrups, or
// wiremesh in place of both).
#include <string>

#include "core/common/json.h"

namespace kalvoro::architecture {

struct PracticalMemberMetrics {
  long long count = 0;
  std::string concrete_grade;  // as read
  double deduct_area_m2 = 0.0;  // the member's width times its run
  double volume_m3 = 0.0;
  double cement_bags = 0.0;
  double sand_m3 = 0.0;
  double split_m3 = 0.0;
  long long main_bar_count = 0;  // per member, the setting
  double main_dia_mm = 0.0;
  double main_bar_length_m = 0.0;
  double main_bar_weight_kg = 0.0;
  double stirrup_dia_mm = 0.0;
  double stirrup_spacing_mm = 0.0;  // after the 50 mm floor
  long long stirrup_count = 0;
  double stirrup_length_m = 0.0;
  double stirrup_weight_kg = 0.0;
  long long wiremesh_count = 0;
  double wiremesh_length_m = 0.0;
};

// The 18 keys in the order above.
Json practical_member_metrics_json(const PracticalMemberMetrics& metrics);

// rows: the member rows to count (nothing counts as none); data: the wall payload, whose
// mwPractical... keys give the settings; wall_height_m: the wall's mwHeight as read;
// wall_qty: the wall multiplier; segments: the engine segments of the whole sketch. A
// column runs its host's height, a beam its length_m (else its host's length). Fails with
// InvalidInputError on a row that is not a map.
PracticalMemberMetrics _practical_column_metrics_for_rows(const Json& rows, const Json& data, double wall_height_m,
                                                          long long wall_qty, const Json& segments);
PracticalMemberMetrics _practical_beam_metrics_for_rows(const Json& rows, const Json& data, double wall_height_m,
                                                        long long wall_qty, const Json& segments);

}  // namespace kalvoro::architecture
