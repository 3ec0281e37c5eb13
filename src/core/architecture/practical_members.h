#pragma once
// The small reinforced-concrete members cast into a masonry wall: practical columns (KP),
// which stand in a segment over its height, and practical beams (BP), which run along it.
// For a list of member rows: how many, the wall face they take out of the masonry, their
// concrete with its mix materials, and their steel (main bars and closed stirrups, or
// wiremesh in place of both).
#include <string>
#include <string_view>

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

// The keys of a member kind's steel, in the order of PracticalMemberMetrics: the wall's
// computed keys and its segment rows name the same figures under different keys.
struct SteelKeys {
  std::string_view main_bar_count, main_dia_mm, main_bar_length_m, main_bar_weight_kg, stirrup_dia_mm,
      stirrup_spacing_mm, stirrup_count, stirrup_length_m, stirrup_weight_kg, wiremesh_count, wiremesh_length_m;
};

// Hands each steel figure to put(key, value), in the order above.
template <class Put>
void for_each_steel_key(const SteelKeys& k, const PracticalMemberMetrics& m, Put&& put) {
  put(k.main_bar_count, m.main_bar_count);
  put(k.main_dia_mm, m.main_dia_mm);
  put(k.main_bar_length_m, m.main_bar_length_m);
  put(k.main_bar_weight_kg, m.main_bar_weight_kg);
  put(k.stirrup_dia_mm, m.stirrup_dia_mm);
  put(k.stirrup_spacing_mm, m.stirrup_spacing_mm);
  put(k.stirrup_count, m.stirrup_count);
  put(k.stirrup_length_m, m.stirrup_length_m);
  put(k.stirrup_weight_kg, m.stirrup_weight_kg);
  put(k.wiremesh_count, m.wiremesh_count);
  put(k.wiremesh_length_m, m.wiremesh_length_m);
}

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
