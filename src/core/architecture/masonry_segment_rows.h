#pragma once
// A sketched masonry wall broken down segment by segment: each segment of the wall's mark
// with its own gross area, openings, members, finishes and its share of the wall's net
// area, volume, blocks, adhesive and mortar. The rows' nets, blocks, adhesive and mortar
// add up to the wall's, because the raw segment nets add up to the wall's raw net before
// the segments whose deductions exceed their own area are rescaled to 0.
#include <string>

#include "core/common/json.h"

namespace kalvoro::architecture {

struct MasonrySegmentRowInputs {
  std::string mark;               // the wall mark
  std::string floor;
  double wall_height_m = 0.0;     // mwHeight as read
  long long wall_qty = 1;
  const Json* segments = nullptr;  // the engine segments of the whole sketch, every mark
  double linked_opening_area_m2 = 0.0;  // shared out by gross area
  double module_area_m2 = 0.0;
  double layer_factor = 1.0;
  double waste_factor = 1.0;
  double coverage_per_bag = 0.0;  // block adhesive; 0: laid in mortar
  double thickness_m = 0.0;
  double mortar_coefficient = 0.0;  // the wall's, kg per m2
  std::string resolved_type_name;
};

// One row per segment of the wall's mark, in segment order; empty when the wall has none.
// Fails with InvalidInputError on a sketch row that is not a map.
Json _build_masonry_segment_rows(const Json& data, const MasonrySegmentRowInputs& inputs);

}  // namespace kalvoro::architecture
