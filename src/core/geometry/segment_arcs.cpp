/*
 * Bows a segment of a sketch chain into an arc or straightens it, and rounds a corner by placing a
 * tangent arc between two straight segments. A fillet takes two steps: _fillet_corner uses
 * _fillet_connections to find the two segments at a node and checks that they qualify, then
 * _fillet_corner_with_radius takes that corner, computes the arc and builds the new model.
 * Refusals travel as text in the returned structs. Both edits work on a copy of the model,
 * normalise its segments and only then pass it through rederived, because beams and columns are
 * worked out from the finished segment rows.
 */
#include "core/geometry/segment_arcs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/common/text.h"
#include "core/geometry/segment_markers.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::segment {
namespace sk = rows::segment_keys;
namespace {

constexpr double kArcBulgeShareOfLength = 0.18;
constexpr double kMinimumSuggestedBulge = 0.2;
constexpr double kMaximumSuggestedBulge = 2.5;
// Limits on the angle between the two legs at the node. Towards 0 the legs fold onto each other
// and the trim distance grows without bound; towards 180 they form a straight line and there is no
// corner left to round.
constexpr double kMinimumFilletAngleDeg = 5.0;
constexpr double kMaximumFilletAngleDeg = 175.0;
// Keeps a remainder on each trimmed leg, so a fillet cannot use up a whole segment.
constexpr double kFilletLengthMargin = 1e-6;

// Anything but an array counts as 0 rows, so the index checks fail before a row is read.
int row_count(const Json& rows) { return rows.is_array() ? static_cast<int>(rows.size()) : 0; }

double distance(const PointXY& a, const PointXY& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The end of the geometry change common to arc and fillet: beams follow their hosts and
// node-hosted columns find their nodes again.
SketchModel rederived(SketchModel model) {
  model.practical_beams = _practical_beams_synced_to_hosts(model.practical_beams, model.segments);
  model.main_columns = _rebind_node_host_main_columns(model.main_columns, model.segments);
  return model;
}

bool qualifies(const EndpointRef& first, const EndpointRef& second, int count) {
  // The first must end at the node and the second start there, as the next row or, for the closing
  // corner, as row 0 after the last row.
  if (first.endpoint != "end" || second.endpoint != "start") return false;
  return second.segment_index == first.segment_index + 1 ||
         (first.segment_index == count - 1 && second.segment_index == 0);
}

}  // namespace

double _suggested_arc_bulge_m(const Json& row) {
  const double bulge = _segment_arc_bulge_m(row);
  if (std::fabs(bulge) > kMinimumBulge) return bulge;
  const double length = std::max(0.1, _row_float(row, sk::length_m.key, 1.0));
  // A 6 m segment is offered 1.08 m; a 1 m one gets 0.2 instead of 0.18, and a 20 m one 2.5
  // instead of 3.6.
  return std::clamp(kArcBulgeShareOfLength * length, kMinimumSuggestedBulge, kMaximumSuggestedBulge);
}

SketchModel _apply_arc_to_segment(const SketchModel& model, int segment_index, double bulge_m,
                                  double default_height_m) {
  if (segment_index < 0 || segment_index >= row_count(model.segments)) return model;
  SketchModel out = model;
  Json& row = out.segments[static_cast<size_t>(segment_index)];
  if (std::fabs(bulge_m) <= kMinimumBulge) {
    row[sk::geometry_type.key] = "line";
    row.erase(sk::arc_bulge_m.key);
    // Normalising a line removes only the current bulge key, so the older name has to be erased
    // here.
    row.erase(sk::arc_bulge_m.older_names[0]);
  } else {
    row[sk::geometry_type.key] = "arc";
    row[sk::arc_bulge_m.key] = bulge_m;
  }
  out.segments = _normalize_segments(out.segments, default_height_m);
  return rederived(std::move(out));
}

std::vector<EndpointRef> _fillet_connections(const Json& segments, std::string_view node_key) {
  std::vector<EndpointRef> connections;
  const std::string key = trim(node_key);
  if (key.empty()) return connections;
  PointXY node;
  // A key that cannot be parsed is treated like a node without segments, not as an error for the
  // caller.
  try {
    node = _parse_node_key(key);
  } catch (const std::exception&) {
    return connections;
  }
  for (int i = 0; i < row_count(segments); ++i) {
    const Json& row = segments[static_cast<size_t>(i)];
    // The two ends are tested separately, so a segment with both ends at the node is listed twice.
    if (_points_match(_row_float(row, sk::start_x.key), _row_float(row, sk::start_y.key), node.x, node.y))
      connections.push_back({i, "start"});
    if (_points_match(_row_float(row, sk::end_x.key), _row_float(row, sk::end_y.key), node.x, node.y))
      connections.push_back({i, "end"});
  }
  return connections;
}

FilletCorner _fillet_corner(const Json& segments, std::string_view node_key) {
  const std::vector<EndpointRef> connections = _fillet_connections(segments, node_key);
  if (connections.size() != 2)
    return {.refusal = "Pilih node sudut yang menghubungkan tepat 2 segmen MW terlebih dahulu."};
  const int count = row_count(segments);
  EndpointRef first = connections[0];
  EndpointRef second = connections[1];
  // Connections come in segment order, so the closing corner of a chain of four arrives as start
  // of 0, end of 3. Swapping makes 3 the first and 0 the second, which qualifies through the
  // wrap-around case.
  if (!qualifies(first, second, count)) std::swap(first, second);
  if (!qualifies(first, second, count))
    return {.refusal = "FILLET saat ini hanya mendukung sudut end-to-start pada rantai segmen MW."};
  if (_segment_geometry_type(segments[static_cast<size_t>(first.segment_index)]) == "arc" ||
      _segment_geometry_type(segments[static_cast<size_t>(second.segment_index)]) == "arc")
    return {.refusal = "FILLET saat ini hanya mendukung dua segmen lurus."};
  return {.first = first.segment_index, .second = second.segment_index};
}

FilletResult _fillet_corner_with_radius(const SketchModel& model, std::string_view node_key, const FilletCorner& corner,
                                        double radius_m, std::string_view fallback_mark, double default_height_m) {
  const int count = row_count(model.segments);
  if (!corner.refusal.empty() || corner.first < 0 || corner.second < 0 || corner.first >= count ||
      corner.second >= count)
    return {.refusal = corner.refusal.empty() ? "Pilih node sudut yang menghubungkan tepat 2 segmen MW terlebih dahulu."
                                              : corner.refusal};
  const Json& first = model.segments[static_cast<size_t>(corner.first)];
  const Json& second = model.segments[static_cast<size_t>(corner.second)];
  // Parsing is not guarded here, so the key must be valid. The key that _fillet_corner accepted
  // for this corner has already been parsed once.
  const PointXY node = _parse_node_key(trim(node_key));
  const PointXY far1 = rows::stored_start(first);
  const PointXY far2 = rows::stored_end(second);
  const double length1 = distance(far1, node);
  const double length2 = distance(far2, node);
  if (length1 <= kZeroTolerance || length2 <= kZeroTolerance) return {.refusal = "Segmen terlalu pendek untuk difillet."};

  const PointXY u1{(far1.x - node.x) / length1, (far1.y - node.y) / length1};
  const PointXY u2{(far2.x - node.x) / length2, (far2.y - node.y) / length2};
  // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos gives
  // NaN.
  const double theta = std::acos(std::clamp(u1.x * u2.x + u1.y * u2.y, -1.0, 1.0));
  const double theta_deg = theta * 180.0 / std::numbers::pi;
  if (theta_deg <= kMinimumFilletAngleDeg || theta_deg >= kMaximumFilletAngleDeg)
    return {.refusal = "Sudut node tidak valid untuk fillet."};

  // Distance from the node to each tangent point. With a right angle and radius 1 it is 1, the
  // chord is 1.414 and the sagitta below is 0.293.
  const double trim_distance = radius_m / std::tan(theta / 2.0);
  if (trim_distance >= length1 - kFilletLengthMargin || trim_distance >= length2 - kFilletLengthMargin)
    return {.refusal = "Radius terlalu besar untuk panjang segmen yang terhubung."};

  const PointXY t1{node.x + u1.x * trim_distance, node.y + u1.y * trim_distance};
  const PointXY t2{node.x + u2.x * trim_distance, node.y + u2.y * trim_distance};
  const double chord = distance(t1, t2);
  // The arc turns by 180 degrees minus theta, less than a half circle, so the smaller sagitta is
  // the right one. The max absorbs rounding when the chord comes close to the diameter.
  const double sagitta = radius_m - std::sqrt(std::max(radius_m * radius_m - chord * chord / 4.0, 0.0));
  if (sagitta <= kMinimumBulge) return {.refusal = "Radius fillet tidak menghasilkan arc yang valid."};

  // The arc bows toward the corner.
  const PointXY mid{(t1.x + t2.x) / 2.0, (t1.y + t2.y) / 2.0};
  const double safe_chord = std::max(chord, kZeroTolerance);
  const PointXY left{-(t2.y - t1.y) / safe_chord, (t2.x - t1.x) / safe_chord};
  const PointXY plus{mid.x + left.x * sagitta, mid.y + left.y * sagitta};
  const PointXY minus{mid.x - left.x * sagitta, mid.y - left.y * sagitta};
  // A positive bulge lies left of the direction from t1 to t2, the same convention as
  // _arc_geometry_from_endpoints. With legs from (0,0) to (5,0) and on to (5,5) and radius 1, the
  // corner is on the right, so the bulge is -0.293.
  const double bulge = distance(plus, node) <= distance(minus, node) ? sagitta : -sagitta;

  SketchModel out = model;
  // Only the copy is trimmed; first and second still refer to the rows of the untouched input
  // model, which the mark and height below are read from.
  out.segments[static_cast<size_t>(corner.first)][sk::end_x.key] = t1.x;
  out.segments[static_cast<size_t>(corner.first)][sk::end_y.key] = t1.y;
  out.segments[static_cast<size_t>(corner.second)][sk::start_x.key] = t2.x;
  out.segments[static_cast<size_t>(corner.second)][sk::start_y.key] = t2.y;

  std::string mark = trim(_first_text(first, sk::base_mark.key, sk::base_mark.key));
  if (mark.empty()) mark = trim(_first_text(second, sk::base_mark.key, sk::base_mark.key));
  if (mark.empty()) mark = std::string(fallback_mark);
  const auto height_of = [default_height_m](const Json& row) {
    return std::max(kMinimumHeight, _row_float(row, sk::height_m.key, default_height_m));
  };
  Json arc{{sk::base_mark.key, mark},
           {sk::start_x.key, t1.x},
           {sk::start_y.key, t1.y},
           {sk::end_x.key, t2.x},
           {sk::end_y.key, t2.y},
           {sk::height_m.key, std::min(height_of(first), height_of(second))},
           {sk::geometry_type.key, "arc"},
           {sk::arc_bulge_m.key, bulge}};

  const int insert_at = corner.second > corner.first ? corner.second : count;
  // Hosted items refer to segments by index, so those from insert_at on must move up by one along
  // with their segments. For a corner between 1 and 2 the arc becomes 2 and the old 2 becomes 3;
  // an arc appended at the end displaces nothing.
  if (insert_at < count) out = _shift_host_segment_indices(out, insert_at, 1);
  out.segments.insert(out.segments.begin() + insert_at, std::move(arc));
  out.segments = _normalize_segments(out.segments, default_height_m);
  return {.model = rederived(std::move(out)), .arc_index = insert_at};
}

}  // namespace kalvoro::geometry::segment
