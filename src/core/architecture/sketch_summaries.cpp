/*
 * Turns the stored sketch rows of a masonry payload into engine segments and totals what stands on
 * them. _normalize_sketch_segments places the rows as a chain and gives them a height; the height,
 * length and mark functions then read that array by position, so an index means a place in the
 * normalized list. Openings, practical columns and practical beams point at a segment by
 * segment_index, while main columns are matched through their contributions, worked out with the
 * node index. _masonry_sketch_summary fixes the set of active segments first and then counts what
 * touches it.
 */
#include "core/architecture/sketch_summaries.h"

#include <algorithm>
#include <set>

#include "core/architecture/architecture_values.h"
#include "core/architecture/main_column_deductions.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/sketch_row_walk.h"
#include "core/common/text.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::architecture {

namespace segment = geometry::segment;
namespace rows = geometry::rows;
namespace mk = geometry::rows::marker_keys;

namespace {

// The engine's chain: only the four preset directions turn, arcs count the length the
// sketch shows, and a row that is not a map fails the calculation.
constexpr rows::SegmentRowReading kMasonryChainReading{.other_directions = rows::OtherDirections::run_right,
                                                       .length = rows::SegmentLength::arc,
                                                       .rows_not_maps = rows::RowsNotMaps::fail,
                                                       .list_key = masonry_keys::sketch_segments.key};

// A value that is no array reads as an empty list, so callers can loop without a check. An array
// comes back as a reference and not a copy, so the payload must outlive its use.
const Json& row_list(const Json& payload, std::string_view key) {
  static const Json none = Json::array();
  const Json& rows = _payload_value(payload, key);
  return rows.is_array() ? rows : none;
}

double opening_row_area(const Json& row) {
  // A negative side gives 0 and so no area, while a quantity below 1 counts as 1: 1.2 by 2.0 with
  // quantity 0 gives 2.4 m2.
  return std::max(0.0, _safe_float(_payload_value(row, mk::width_m.key), 0.0)) *
         std::max(0.0, _safe_float(_payload_value(row, mk::height_m.key), 0.0)) *
         static_cast<double>(std::max(1LL, _safe_int(_payload_value(row, mk::qty.key), 1)));
}

bool on_active(const Json& row, const std::set<long long>& active) {
  // A row without a readable segment_index reads as -1, which is no position in the list, so it
  // counts for no segment.
  return active.count(_safe_int(_payload_value(row, mk::segment_index.key), -1)) != 0;
}

long long member_count(const Json& rows, const char* list_key, const std::set<long long>& active) {
  long long count = 0;
  for (std::size_t position = 0; position < rows.size(); ++position) {
    // The check comes before the active test, so a row that is not a map fails the calculation
    // even where it would not have been counted.
    const Json& row = _require_sketch_row(rows[position], position, list_key);
    // The row itself stands for at least one member: rows on active segments with counts 3, 0 and
    // none add up to 5.
    if (on_active(row, active)) count += std::max(1LL, _safe_int(_payload_value(row, mk::count.key), 1));
  }
  return count;
}

}  // namespace

double _masonry_fallback_height(const Json& payload) {
  const double height = _safe_float(_payload_value(payload, masonry_keys::height.key), 0.0);
  // The two limits work apart: a height of 0 or less takes the default, a small positive one is
  // kept and raised to the minimum. So 0 gives 3.0 and 0.05 gives 0.1.
  return std::max(kMinimumSegmentHeightM, height > 0.0 ? height : kDefaultMasonryWallHeightM);
}

Json _normalize_sketch_segments(const Json& payload, double fallback_height_m) {
  Json segments = Json::array();
  const Json& stored = _payload_value(payload, masonry_keys::sketch_segments.key);
  for (const rows::PlacedSegment& placed : rows::place_segment_chain(stored, kMasonryChainReading)) {
    // The row is copied whole before anything is written, so the payload stays as it was and the
    // row's other keys are carried along. placed.position is the place in the stored list, which
    // can differ from the place in the result.
    Json row = stored[placed.position];
    rows::write_placement(row, placed);
    // Written back under the same key, so later readers find a number here even where the fallback
    // was used.
    row[rows::segment_keys::height_m.key] = rows::segment_height(row, fallback_height_m);
    segments.push_back(std::move(row));
  }
  return segments;
}

double _segment_height(const Json& segments, long long index, double fallback_height_m) {
  // The range is tested on the signed index before the cast, since -1 cast to size_t would become
  // a huge position.
  if (!segments.is_array() || index < 0 || index >= static_cast<long long>(segments.size())) {
    return std::max(kMinimumSegmentHeightM, fallback_height_m);
  }
  return rows::segment_height(segments[static_cast<std::size_t>(index)], fallback_height_m);
}

// The result is above 0 even for a segment of no length. _masonry_sketch_summary does not use this
// floor: it reads length_m itself with 0 as the lowest value, so such a segment adds no length
// there.
double _segment_length(const Json& segments, long long index) {
  if (!segments.is_array() || index < 0 || index >= static_cast<long long>(segments.size())) {
    return kMinimumSegmentLengthM;
  }
  return std::max(kMinimumSegmentLengthM, rows::read_number(segments[static_cast<std::size_t>(index)],
                                                             rows::segment_keys::length_m, kMinimumSegmentLengthM));
}

// A base mark of blanks only is blank here and joins the default mark's family, where the
// sketch would give it "MW".
std::string _masonry_segment_base_mark(const Json& row, std::string_view default_mark) {
  return segment::_segment_base_mark(row, default_mark, segment::BlankBaseMark::default_mark);
}

// The code is numbered within the family, which is why the whole list is passed and not one row.
// For the codes of the whole list, _masonry_segment_marks does it in a single pass.
std::string _masonry_segment_mark(const Json& segments, long long index, std::string_view default_mark) {
  return segment::_segment_code_from_rows(segments, index, default_mark, segment::BlankBaseMark::default_mark);
}

// The mark functions here pass the same blank rule; if one differed, a segment with a base mark of
// blanks would get a code from one family and be listed under another.
std::vector<std::string> _masonry_segment_marks(const Json& segments, std::string_view default_mark) {
  return segment::_segment_codes(segments, default_mark, segment::BlankBaseMark::default_mark);
}

std::vector<long long> _masonry_segment_indexes_for_mark(const Json& segments, const Json& mark) {
  std::vector<long long> indexes;
  if (!segments.is_array()) return indexes;
  const std::string target = _safe_text(mark, segment::kDefaultSegmentMark);
  for (std::size_t index = 0; index < segments.size(); ++index) {
    // The target doubles as the default mark, so a segment without a mark matches it. With marks
    // A, none and B, asking for A gives 0 and 1 and asking for B gives 1 and 2, so the sums of
    // several marks can exceed the whole sketch.
    if (_masonry_segment_base_mark(segments[index], target) == target) indexes.push_back(static_cast<long long>(index));
  }
  return indexes;
}

double _segment_sketch_opening_area(const Json& openings, long long index) {
  double area = 0.0;
  if (!openings.is_array()) return area;
  for (std::size_t position = 0; position < openings.size(); ++position) {
    const Json& row = _require_sketch_row(openings[position], position, masonry_keys::sketch_openings.key.data());
    // Openings without a readable segment_index read as -1, so an index of -1 would collect just
    // those; ask with a real position.
    if (_safe_int(_payload_value(row, mk::segment_index.key), -1) == index) area += opening_row_area(row);
  }
  return area;
}

Json masonry_sketch_summary_json(const MasonrySketchSummary& s) {
  return Json{{"segment_count", s.segment_count},
              {"total_length_m", s.total_length_m},
              {"gross_area_m2", s.gross_area_m2},
              {"opening_area_m2", s.opening_area_m2},
              {"practical_column_count", s.practical_column_count},
              {"practical_beam_count", s.practical_beam_count},
              {"main_column_count", s.main_column_count},
              {"height_min_m", s.height_min_m},
              {"height_max_m", s.height_max_m}};
}

// Places the chain and builds the node index for this one call; a caller that already holds both
// uses the other overload.
MasonrySketchSummary _masonry_sketch_summary(const Json& payload, std::string_view target_mark) {
  const Json segments = _normalize_sketch_segments(payload, _masonry_fallback_height(payload));
  return _masonry_sketch_summary(payload, target_mark, segments, SegmentNodeIndex(segments));
}

MasonrySketchSummary _masonry_sketch_summary(const Json& payload, std::string_view target_mark, const Json& segments,
                                             const SegmentNodeIndex& nodes, const std::vector<long long>* target_indexes) {
  const double fallback_height = _masonry_fallback_height(payload);
  // After trimming, a mark of blanks is empty and takes in the whole sketch, where
  // _masonry_segment_indexes_for_mark would read it as the default mark.
  const std::string target = trim(target_mark);
  std::set<long long> active;
  if (!target.empty()) {
    if (target_indexes) {
      // The set drops duplicates and runs in ascending order. The values must be positions in this
      // same segments array, because the loop below indexes with them directly.
      active.insert(target_indexes->begin(), target_indexes->end());
    } else {
      for (long long index : _masonry_segment_indexes_for_mark(segments, target)) active.insert(index);
    }
  } else {
    for (long long index = 0; index < static_cast<long long>(segments.size()); ++index) active.insert(index);
  }

  MasonrySketchSummary summary;
  summary.segment_count = static_cast<long long>(active.size());
  for (long long index : active) {
    const double length =
        std::max(0.0, rows::read_number(segments[static_cast<std::size_t>(index)], rows::segment_keys::length_m, 0.0));
    const double height = _segment_height(segments, index, fallback_height);
    summary.total_length_m += length;
    summary.gross_area_m2 += length * height;
    // The first active segment sets the minimum outright, because the field starts at 0 and
    // std::min would stay there. Heights 3.0 and 2.5 give a minimum of 3.0 and then 2.5; with no
    // active segment both limits stay 0.
    summary.height_min_m = index == *active.begin() ? height : std::min(summary.height_min_m, height);
    summary.height_max_m = std::max(summary.height_max_m, height);
  }

  const Json& openings = row_list(payload, masonry_keys::sketch_openings.key);
  for (std::size_t position = 0; position < openings.size(); ++position) {
    const Json& row = _require_sketch_row(openings[position], position, masonry_keys::sketch_openings.key.data());
    // The opening area is kept beside the gross area and neither taken off it nor capped by it.
    if (on_active(row, active)) summary.opening_area_m2 += opening_row_area(row);
  }
  summary.practical_column_count = member_count(row_list(payload, masonry_keys::sketch_practical_columns.key),
                                                masonry_keys::sketch_practical_columns.key.data(), active);
  summary.practical_beam_count = member_count(row_list(payload, masonry_keys::sketch_practical_beams.key),
                                              masonry_keys::sketch_practical_beams.key.data(), active);

  // A column on a node shared with another mark's segment counts for both marks.
  const Json& columns = row_list(payload, masonry_keys::sketch_main_columns.key);
  for (std::size_t position = 0; position < columns.size(); ++position) {
    const Json& row = _require_sketch_row(columns[position], position, masonry_keys::sketch_main_columns.key.data());
    const auto contributions = _main_column_contributions_for_row(row, payload, segments, nodes);
    // One row can contribute to several segments. The test asks whether at least one is active, so
    // a row with count 2 that touches two active segments adds 2 and not 4.
    if (std::any_of(contributions.begin(), contributions.end(),
                    [&](const MainColumnContribution& c) { return active.count(c.segment_index) != 0; })) {
      summary.main_column_count += std::max(1LL, _safe_int(_payload_value(row, mk::count.key), 1));
    }
  }
  return summary;
}

}  // namespace kalvoro::architecture
