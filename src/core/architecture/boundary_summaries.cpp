/*
 * Turns the stored rows of a floor or wall sketch into lengths, areas and a bounding box. The two
 * public summary functions choose between given and stored rows and hand them to summarize, which
 * places the segments as one chain, walks it once and then deducts the voids. They differ in the
 * keys they read, in whether segments can go without skirting, and in where a void's length may
 * come from. The normalizer places its rows with the same reading, so a no-skirting index means
 * the same segment in its output as in the summary.
 */
#include "core/architecture/boundary_summaries.h"

#include <algorithm>
#include <set>
#include <vector>

#include "core/architecture/architecture_values.h"
#include "core/architecture/floor_finish_payload.h"
#include "core/architecture/sketch_row_walk.h"
#include "core/architecture/wall_finish_payload.h"
#include "core/common/convert.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/polygon_ops.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::architecture {

namespace {

using geometry::PointXY;

namespace rows = geometry::rows;

// The engine's boundary chain: every direction but the four presets runs along angle_deg,
// edges count their chord, and rows that are not maps are left out.
constexpr rows::SegmentRowReading kBoundaryChainReading{.other_directions = rows::OtherDirections::along_angle,
                                                        .length = rows::SegmentLength::chord,
                                                        .rows_not_maps = rows::RowsNotMaps::skip};

bool points_match(const PointXY& a, const PointXY& b) {
  return geometry::boundary::_points_match(a.x, a.y, b.x, b.y, kBoundaryJoinTolerance);
}

// A null pointer selects the stored rows; a given empty list is not null, so it hides them.
const Json& given_or_stored(const Json* given, const Json& data, std::string_view key) {
  return given != nullptr ? *given : _payload_value(data, key);
}

// Gathers the listed indexes into a set, so a repeated index cannot deduct its segment twice. For
// example [2, 2, -3] gives {2}, and anything but a list gives an empty set.
std::set<long long> row_indexes(const Json& values) {
  std::set<long long> indexes;
  if (!values.is_array()) return indexes;
  for (const Json& value : values) {
    // The default is -1 rather than 0, so an unreadable entry is dropped below instead of marking
    // the first segment.
    const long long index = _safe_int(value, -1);
    if (index >= 0) indexes.insert(index);
  }
  return indexes;
}

// Computes every figure from one walk over the placed chain. A closed 4 m by 3 m rectangle whose
// segment 1 is 3 m long and has no skirting gives perimeter 14, skirting 11 and gross area 12; one
// void of 1 m by 2 m leaves a net area of 10.
BoundarySketchSummary summarize(const Json& segment_rows, const Json& void_rows,
                                const std::set<long long>& no_skirting, rows::VoidLength void_length) {
  BoundarySketchSummary summary;
  const std::vector<rows::PlacedSegment> segments = rows::place_segment_chain(segment_rows, kBoundaryChainReading);
  summary.segment_count = static_cast<long long>(segments.size());
  // Starts true and is cleared at the first gap, so an empty chain reports continuous but not
  // closed.
  summary.continuous_boundary = true;
  std::vector<PointXY> points;
  points.reserve(segments.size() + 1);
  for (std::size_t index = 0; index < segments.size(); ++index) {
    const rows::PlacedSegment& segment = segments[index];
    summary.perimeter_m += segment.chord_m;
    // The index counts placed segments, not stored rows, so rows left out of the chain take no
    // number. An index past the end matches nothing.
    if (no_skirting.count(static_cast<long long>(index)) != 0) summary.no_skirting_length_m += segment.chord_m;
    if (index == 0) {
      points.push_back(segment.start);
    } else if (!points_match(segment.start, points.back())) {
      // The start after a gap is not added to the points. They are measured only for a closed
      // boundary, which a gap rules out.
      summary.continuous_boundary = false;
    }
    points.push_back(segment.end);
  }
  summary.skirting_m = std::max(0.0, summary.perimeter_m - summary.no_skirting_length_m);
  // The size test must come before front() and back(), which are undefined on the empty vector of
  // an empty chain.
  summary.boundary_closed = summary.continuous_boundary && segments.size() >= 3 &&
                            points_match(points.front(), points.back());
  if (summary.boundary_closed) {
    // The last point repeats the first within the tolerance. Dropping it leaves one corner per
    // segment: four segments collect five points and keep four.
    points.pop_back();
    summary.gross_area_m2 = geometry::_polygon_area(points);
    const auto [min_x, max_x] = std::minmax_element(points.begin(), points.end(),
                                                    [](const PointXY& a, const PointXY& b) { return a.x < b.x; });
    const auto [min_y, max_y] = std::minmax_element(points.begin(), points.end(),
                                                    [](const PointXY& a, const PointXY& b) { return a.y < b.y; });
    summary.bounding_length_m = max_x->x - min_x->x;
    summary.bounding_width_m = max_y->y - min_y->y;
  }
  if (void_rows.is_array()) {
    for (const Json& row : void_rows) {
      if (!row.is_object()) continue;
      ++summary.void_count;
      const rows::VoidRow read = rows::read_void_row(row, {.length = void_length});
      // Each side is raised to 0 before multiplying; otherwise -2 by -3 would add 6 m2. Such a
      // void still counts in void_count.
      summary.void_area_m2 += std::max(0.0, read.width_m) * std::max(0.0, read.length_m);
    }
  }
  // An open boundary has gross area 0, so its net area is 0 whatever its voids add up to.
  summary.net_area_base_m2 = std::max(0.0, summary.gross_area_m2 - summary.void_area_m2);
  return summary;
}

void write_boundary_keys(Json& json, const BoundarySketchSummary& s) {
  json["segment_count"] = s.segment_count;
  json["void_count"] = s.void_count;
  json["boundary_closed"] = s.boundary_closed;
  json["continuous_boundary"] = s.continuous_boundary;
  json["perimeter_m"] = s.perimeter_m;
  json["no_skirting_length_m"] = s.no_skirting_length_m;
  json["skirting_m"] = s.skirting_m;
  json["gross_area_m2"] = s.gross_area_m2;
  json["void_area_m2"] = s.void_area_m2;
  json["net_area_base_m2"] = s.net_area_base_m2;
  json["bounding_length_m"] = s.bounding_length_m;
  json["bounding_width_m"] = s.bounding_width_m;
}

}  // namespace

Json boundary_sketch_summary_json(const BoundarySketchSummary& summary) {
  Json json = Json::object();
  write_boundary_keys(json, summary);
  return json;
}

Json boundary_sketch_summary_json(const WallFinishSketchSummary& summary) {
  Json json = Json::object();
  write_boundary_keys(json, summary);
  json["panel_count"] = summary.panel_count;
  return json;
}

Json _normalize_floor_finish_sketch_segments(const Json& stored_rows) {
  Json normalized = Json::array();
  for (const rows::PlacedSegment& segment : rows::place_segment_chain(stored_rows, kBoundaryChainReading)) {
    // position is the row's place in the stored list, not in the chain, so a left-out row does not
    // shift the lookup. The copy keeps the row's other keys, and the placement is written over it.
    Json row = stored_rows[segment.position];
    rows::write_placement(row, segment);
    normalized.push_back(std::move(row));
  }
  return normalized;
}

BoundarySketchSummary floor_finish_sketch_summary(const Json& data, const BoundarySketchRows& rows) {
  namespace keys = floor_finish_keys;
  return summarize(given_or_stored(rows.segments, data, keys::sketch_segments.key),
                   given_or_stored(rows.voids, data, keys::sketch_voids.key),
                   row_indexes(given_or_stored(rows.no_skirting_segments, data, keys::sketch_no_skirting_segments.key)),
                   rows::VoidLength::length_only);
}

WallFinishSketchSummary wall_finish_sketch_summary(const Json& data, const BoundarySketchRows& rows) {
  WallFinishSketchSummary summary;
  // Assigns just the base part of the result, which leaves panel_count to be set afterwards. The
  // empty index set means no segment is excluded, so skirting equals the perimeter here.
  static_cast<BoundarySketchSummary&>(summary) =
      summarize(given_or_stored(rows.segments, data, wall_finish_keys::sketch_segments.key),
                given_or_stored(rows.voids, data, wall_finish_keys::sketch_voids.key), {},
                rows::VoidLength::height_when_length_absent);
  summary.panel_count = summary.segment_count;
  return summary;
}

}  // namespace kalvoro::architecture
