#pragma once
// A sketched masonry wall broken down segment by segment: each segment of the wall's mark
// with its own gross area, openings, members, finishes and its share of the wall's net
// area, volume, blocks, adhesive and mortar. The rows' nets, blocks, adhesive and mortar
// add up to the wall's, because the raw segment nets add up to the wall's raw net before
// the segments whose deductions exceed their own area are rescaled to 0.
#include <string>
#include <vector>

#include "core/architecture/finish_metrics.h"
#include "core/architecture/main_column_deductions.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/practical_members.h"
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
  // The wall's payload as read (its settings: the rows read the sketch lists from the
  // payload) and the node index of the segments, when the caller has them already; read
  // and made per call otherwise.
  const MasonryWallPayload* wall = nullptr;
  const SegmentNodeIndex* nodes = nullptr;
  // The indexes of the mark's segments (_masonry_segment_indexes_for_mark), the same way.
  const std::vector<long long>* own_segments = nullptr;
  // The wall's finish settings (_masonry_finish_settings_of the wall), the same way.
  const MasonryFinishSettings* finish_settings = nullptr;

  // The figures alone, without the views above, for rows made after what they show is
  // gone: a view added above is to be left out here too.
  MasonrySegmentRowInputs figures_only() const {
    MasonrySegmentRowInputs figures = *this;
    figures.segments = nullptr;
    figures.wall = nullptr;
    figures.nodes = nullptr;
    figures.own_segments = nullptr;
    figures.finish_settings = nullptr;
    return figures;
  }
};

// The figures of one segment's row, before they become its keys.
struct MasonrySegmentRow {
  long long segment_index = 0;
  std::string segment_mark;
  double length_m = 0.0;
  double height_m = 0.0;
  double gross_area_m2 = 0.0;
  double sketch_opening_area_m2 = 0.0;
  double linked_opening_area_m2 = 0.0;
  PracticalMemberMetrics practical_columns;
  PracticalMemberMetrics practical_beams;
  MainColumnMetrics main_columns;
  FinishMetrics finish;
  double net_area_m2 = 0.0;  // the segment's share of the wall's net
};

// One row per segment of the wall's mark, in segment order; empty when the wall has none.
// Fails with InvalidInputError on a sketch row that is not a map.
std::vector<MasonrySegmentRow> _masonry_segment_row_figures(const Json& data, const MasonrySegmentRowInputs& inputs);
// The rows as the wall's result keeps them (mwComputedSegmentRows).
Json masonry_segment_rows_json(const std::vector<MasonrySegmentRow>& rows, const MasonrySegmentRowInputs& inputs);
// Both steps in one.
Json _build_masonry_segment_rows(const Json& data, const MasonrySegmentRowInputs& inputs);

}  // namespace kalvoro::architecture
