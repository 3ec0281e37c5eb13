#pragma once
// The engine's reading of a masonry sketch (mwSketchSegments with the openings, practical
// columns and beams and main columns placed on them): engine segments, per-segment height
// and length, segment families and codes, and the summary of one mark's part of the sketch.
//
// Engine segments are copies of the stored rows with start_x, start_y, end_x, end_y,
// length_m and height_m made numeric; an arc counts its arc length, the length the sketch
// shows. Rows that are not maps fail the calculation (InvalidInputError).
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"

namespace kalvoro::architecture {

class SegmentNodeIndex;  // main_column_deductions.h

inline constexpr double kMinimumSegmentHeightM = 0.1;
inline constexpr double kMinimumSegmentLengthM = 0.1;
inline constexpr double kDefaultMasonryWallHeightM = 3.0;

// The height of segments without their own: mwHeight when above 0, else 3.0 m; at least 0.1 m.
double _masonry_fallback_height(const Json& payload);

// The engine segments of mwSketchSegments; rows without coordinates run right, left, up or
// down (any other direction right) from the end of the last row kept.
Json _normalize_sketch_segments(const Json& payload, double fallback_height_m);

// The segment's height_m (the fallback when unreadable), at least 0.1; the fallback, at
// least 0.1, for an index outside the list.
double _segment_height(const Json& segments, long long index, double fallback_height_m);
// The segment's length_m (0.1 when unreadable), at least 0.1; 0.1 outside the list.
double _segment_length(const Json& segments, long long index);

// The family mark and the code ("A-2") of a segment, numbered as the sketch numbers them,
// except that a base mark of blanks only is blank here and takes the default mark (the
// sketch gives it "MW").
std::string _masonry_segment_base_mark(const Json& row, std::string_view default_mark);
std::string _masonry_segment_mark(const Json& segments, long long index, std::string_view default_mark);
// Every segment's _masonry_segment_mark, in one pass over the segments.
std::vector<std::string> _masonry_segment_marks(const Json& segments, std::string_view default_mark);
// The segments of a mark (nothing or blank: "MW"), ascending; a segment without a mark of
// its own belongs to whichever mark is asked.
std::vector<long long> _masonry_segment_indexes_for_mark(const Json& segments, const Json& mark);

// Width x height x qty (at least 1) of the opening rows on the segment, m2.
double _segment_sketch_opening_area(const Json& openings, long long index);

// One mark's part of the sketch (all segments without a target mark); not multiplied by
// the wall quantity.
struct MasonrySketchSummary {
  long long segment_count = 0;
  double total_length_m = 0.0;
  double gross_area_m2 = 0.0;
  double opening_area_m2 = 0.0;
  long long practical_column_count = 0;
  long long practical_beam_count = 0;
  long long main_column_count = 0;  // columns that deduct from at least one active segment
  double height_min_m = 0.0;
  double height_max_m = 0.0;
};

// The nine keys in the order above.
Json masonry_sketch_summary_json(const MasonrySketchSummary& summary);

MasonrySketchSummary _masonry_sketch_summary(const Json& payload, std::string_view target_mark = {});
// The same over the engine segments the wall's calculation has made from the payload
// (_normalize_sketch_segments at _masonry_fallback_height) and their node index, and the
// indexes of the target mark's segments (_masonry_segment_indexes_for_mark) when it has them.
MasonrySketchSummary _masonry_sketch_summary(const Json& payload, std::string_view target_mark, const Json& segments,
                                             const SegmentNodeIndex& nodes,
                                             const std::vector<long long>* target_indexes = nullptr);

}  // namespace kalvoro::architecture
