/*
 * Reads, edits and renumbers a sketch boundary held as a Json array of edge rows, where neighbours
 * by index share a joint and the last edge can close onto the first. Edits work on a copy: they
 * change raw coordinates or detached flags, and those that reshape the chain then pass it through
 * normalize_rows, which places the edges again and derives direction and angle from the placed
 * points. That pass can leave rows out, so positions kept from before it must go through
 * _index_after_drop or _index_set_after_drop; the tracked moves return the list these need. Plain
 * translations and flag changes skip the pass and keep every position.
 */
#include "core/geometry/boundary_chain.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/node_keys.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::boundary {
namespace sk = rows::segment_keys;

namespace {

// Any word other than "start" means the end, as in set_point, _segment_endpoint and
// _paired_endpoint; the four must agree, or an edit would move one end and flag the other.
std::string_view detach_key(std::string_view endpoint) {
  return endpoint == "start" ? sk::start_detached.key : sk::end_detached.key;
}

// A row without the flag counts as attached.
bool is_detached(const Json& row, std::string_view endpoint) {
  const Json* value = find_key(row, detach_key(endpoint));
  return value != nullptr && to_bool(*value, false);
}

// Writes coordinates only; the row's stored length, direction and angle are out of date until the
// chain is normalised.
void set_point(Json& row, std::string_view endpoint, double x, double y) {
  if (endpoint == "start") {
    row[sk::start_x.key] = x;
    row[sk::start_y.key] = y;
  } else {
    row[sk::end_x.key] = x;
    row[sk::end_y.key] = y;
  }
}

// Edits touch only edge rows that are maps; anything else in a list is carried as it is.
bool is_edge_row(const Json& rows, int index) {
  return rows.is_array() && index >= 0 && index < static_cast<int>(rows.size()) &&
         rows[static_cast<size_t>(index)].is_object();
}

// Anything but an array counts as empty, so index checks and loops built on this count do nothing
// for it.
int row_count(const Json& rows) { return rows.is_array() ? static_cast<int>(rows.size()) : 0; }

}  // namespace

// Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, but only for JSON numbers: the
// text "2.5" gives the default, while " +5 " gives 5 and true gives 1.
long long _safe_index(const Json& value, long long default_value) {
  if (value.is_null()) return default_value;
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number()) {
    const double number = value.get<double>();
    // The limit lies just under the largest long long, about 9.22e18; casting a larger double, an
    // infinity or NaN would be undefined behaviour.
    if (!std::isfinite(number) || std::fabs(number) > 9.2e18) return default_value;
    return static_cast<long long>(std::trunc(number));
  }
  if (!value.is_string()) return default_value;
  std::string_view text = trim_view(value.get_ref<const std::string&>());
  if (text.empty()) return default_value;
  // std::from_chars accepts a minus sign but not a plus.
  if (text.front() == '+') text.remove_prefix(1);
  long long parsed = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The whole text must be consumed, so "12a" gives the default instead of 12.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return default_value;
  return parsed;
}

double _row_float(const Json& row, std::string_view key, double default_value) {
  const Json* value = find_key(row, key);
  return value ? _safe_float(*value, default_value) : default_value;
}

// Values up to and including the threshold are taken as metres, larger ones as millimetres: with a
// threshold of 100, 6 stays 6 m and 6000 also becomes 6 m. Negative or unreadable input gives 0.
double _length_input_to_m(const Json& value, double legacy_threshold) {
  const double v = std::max(0.0, _safe_float(value, 0.0));
  return v <= legacy_threshold ? v : v / 1000.0;
}

// Rounds to whole millimetres before formatting, so 2.3456 m shows as 2346; a negative or
// unreadable value shows as zero.
std::string _format_mm_text(const Json& value_m) {
  const double mm = std::nearbyint(std::max(0.0, _safe_float(value_m, 0.0)) * 1000.0);
  return number_text(mm) + " mm";
}

// The result is an array even for null or a map, so the edits can index and append without testing
// again.
Json _copy_rows(const Json& rows) { return rows.is_array() ? rows : Json::array(); }

std::string _node_key(double x, double y) { return format_node_key(x, y); }

// "2.50|3.00" gives (2.5, 3). A missing bar or an unreadable half gives 0 for that coordinate, so
// a malformed key cannot be told from a node on an axis or at the origin.
PointXY _parse_node_key(std::string_view key) {
  const size_t bar = key.find('|');
  const std::string_view x_text = key.substr(0, bar);
  const std::string_view y_text = bar == std::string_view::npos ? std::string_view{} : key.substr(bar + 1);
  return {parse_number(x_text).value_or(0.0), parse_number(y_text).value_or(0.0)};
}

// Distance to the segment, not to its endless line: for (0, 0) to (10, 0) and the point (13, 4), t
// is 1.3, clamped to 1, and the distance is 5 from the end instead of 4. A zero-length segment is
// measured as a point, which also avoids dividing by zero.
double _distance(const QPointF& point, const QPointF& start, const QPointF& end) {
  const double dx = end.x() - start.x();
  const double dy = end.y() - start.y();
  const double length_sq = dx * dx + dy * dy;
  if (length_sq <= 0.0) return std::hypot(point.x() - start.x(), point.y() - start.y());
  double t = ((point.x() - start.x()) * dx + (point.y() - start.y()) * dy) / length_sq;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(point.x() - (start.x() + t * dx), point.y() - (start.y() + t * dy));
}

std::string _normalize_direction(std::string_view direction) {
  const std::string text = ascii_lower(trim(direction));
  if (text == "up" || text == "down" || text == "left" || text == "right" || text == "by_angle") {
    return text;
  }
  return "right";
}

// The horizontal test comes first, so an edge with both differences within the tolerance is
// "right" or "left", not "up" or "down".
std::string _segment_direction_from_points(double start_x, double start_y, double end_x,
                                           double end_y) {
  const double dx = end_x - start_x;
  const double dy = end_y - start_y;
  if (std::fabs(dy) <= kAxisTolerance) return dx >= 0.0 ? "right" : "left";
  if (std::fabs(dx) <= kAxisTolerance) return dy >= 0.0 ? "up" : "down";
  return "by_angle";
}

// Rows get a direction and a length but no coordinates; those come from placing the chain. Length
// 6 and width 4 give right 6, up 4, left 6, down 4, whose steps add up to zero, so the outline
// closes counter-clockwise with y up.
Json rectangle_edge_rows(double length_m, double width_m) {
  Json rows = Json::array();
  for (const auto& [direction, length] : {std::pair{"right", length_m}, std::pair{"up", width_m},
                                          std::pair{"left", length_m}, std::pair{"down", width_m}}) {
    rows.push_back(Json{{sk::direction.key, direction}, {sk::length_m.key, length}});
  }
  return rows;
}

// A zero-length edge reports 0, since atan2 of rounding noise could give any angle.
double _segment_angle_deg_from_points(double start_x, double start_y, double end_x, double end_y) {
  const double dx = end_x - start_x;
  const double dy = end_y - start_y;
  if (std::fabs(dx) <= kZeroTolerance && std::fabs(dy) <= kZeroTolerance) return 0.0;
  return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}

// Down is -90 and not 270, matching what atan2 gives in _segment_angle_deg_from_points. "by_angle"
// and unknown words give 0.
double _preset_angle_for_direction(std::string_view direction) {
  const std::string name = _normalize_direction(direction);
  if (name == "up") return 90.0;
  if (name == "left") return 180.0;
  if (name == "down") return -90.0;
  return 0.0;
}

// angle_deg counts for "by_angle" alone. The four named directions return exact units, because cos
// and sin of 90 or 180 degrees would leave tiny offsets on edges meant to be parallel to an axis.
PointXY _segment_vector(std::string_view direction, double angle_deg) {
  const std::string name = _normalize_direction(direction);
  if (name == "left") return {-1.0, 0.0};
  if (name == "up") return {0.0, 1.0};
  if (name == "down") return {0.0, -1.0};
  if (name == "by_angle") {
    const double radians = angle_deg * std::numbers::pi / 180.0;
    return {std::cos(radians), std::sin(radians)};
  }
  return {1.0, 0.0};
}

bool _points_match(double x1, double y1, double x2, double y2, double epsilon) {
  return points_coincide(x1, y1, x2, y2, epsilon);
}

// The index must be valid; the callers here check the range first.
PointXY _segment_endpoint(const Json& rows, int segment_index, std::string_view endpoint) {
  const Json& row = rows.at(static_cast<size_t>(segment_index));
  if (endpoint == "start") return rows::stored_start(row);
  return rows::stored_end(row);
}

// Looks at the one neighbour by index, wrapping round: with four edges, the start of edge 0 pairs
// with the end of edge 3. The two points must also coincide, so the outer ends of an open chain
// have no partner. Detached flags are not read here; callers that care test them.
std::optional<EndpointRef> _paired_endpoint(const Json& rows, int segment_index,
                                            std::string_view endpoint) {
  const int count = row_count(rows);
  if (count < 2 || segment_index < 0 || segment_index >= count) return std::nullopt;
  EndpointRef candidate;
  if (endpoint == "start") {
    candidate = {segment_index == 0 ? count - 1 : segment_index - 1, "end"};
  } else {
    candidate = {segment_index == count - 1 ? 0 : segment_index + 1, "start"};
  }
  const PointXY own = _segment_endpoint(rows, segment_index, endpoint);
  const PointXY other = _segment_endpoint(rows, candidate.segment_index, candidate.endpoint);
  if (!_points_match(own.x, own.y, other.x, other.y)) return std::nullopt;
  return candidate;
}

namespace {

// The sketches' boundary chain: "by_angle" runs along angle_deg, any other word right, and
// edges count their chord.
constexpr rows::SegmentRowReading kBoundaryChainReading{.other_directions = rows::OtherDirections::by_angle_word,
                                                        .length = rows::SegmentLength::chord};

// The normalised chain; the positions of the rows it leaves out go to dropped when given.
Json normalize_rows(const Json& stored_rows, std::vector<int>* dropped) {
  Json result = Json::array();
  // The first position not yet accounted for. With five rows and placed positions 0, 2 and 3, the
  // gap at 1 is noted when 2 arrives, and 4 by the call after the loop. This relies on the placed
  // positions rising.
  std::size_t next = 0;
  const auto note_dropped_before = [&](std::size_t position) {
    for (; next < position; ++next) {
      if (dropped) dropped->push_back(static_cast<int>(next));
    }
    next = position + 1;
  };
  for (const rows::PlacedSegment& placed : rows::place_segment_chain(stored_rows, kBoundaryChainReading)) {
    note_dropped_before(placed.position);
    // Starts from the stored row, so keys that placement does not write are carried over.
    Json row = stored_rows[placed.position];
    const PointXY& start = placed.start;
    const PointXY& end = placed.end;
    rows::write_placement(row, placed);
    // Derived from the placed points, not kept from the input: an edge stored as "by_angle" at 90
    // degrees comes out as "up".
    row[sk::direction.key] = _segment_direction_from_points(start.x, start.y, end.x, end.y);
    row[sk::angle_deg.key] = _segment_angle_deg_from_points(start.x, start.y, end.x, end.y);
    result.push_back(std::move(row));
  }
  if (stored_rows.is_array()) note_dropped_before(stored_rows.size());
  return result;
}

// The copies with one endpoint, and its attached partner, moved; not normalised.
Json moved_endpoint_rows(const Json& rows, int segment_index, std::string_view endpoint, double new_x,
                         double new_y) {
  Json result = _copy_rows(rows);
  if (!is_edge_row(result, segment_index)) return result;
  const std::string_view own_end = endpoint == "start" ? "start" : "end";
  set_point(result[static_cast<size_t>(segment_index)], own_end, new_x, new_y);
  // The partner is looked up in the untouched rows; in result the endpoint has already moved and
  // would no longer match its neighbour.
  const auto partner = _paired_endpoint(rows, segment_index, own_end);
  // One detached flag on either side of the joint is enough to leave the partner where it is.
  if (partner && is_edge_row(result, partner->segment_index) &&
      !is_detached(rows[static_cast<size_t>(segment_index)], own_end) &&
      !is_detached(rows[static_cast<size_t>(partner->segment_index)], partner->endpoint)) {
    set_point(result[static_cast<size_t>(partner->segment_index)], partner->endpoint, new_x, new_y);
  }
  return result;
}

}  // namespace

Json _normalize_segments(const Json& rows) { return normalize_rows(rows, nullptr); }

// The centre of the bounding box, not the mean of the points: (0, 0), (4, 0) and (4, 2) give (2,
// 1), however many points crowd one side.
PointXY _box_middle(const std::vector<PointXY>& points) {
  if (points.empty()) return {0.0, 0.0};
  double min_x = points.front().x, max_x = min_x, min_y = points.front().y, max_y = min_y;
  for (const PointXY& point : points) {
    min_x = std::min(min_x, point.x);
    max_x = std::max(max_x, point.x);
    min_y = std::min(min_y, point.y);
    max_y = std::max(max_y, point.y);
  }
  return {(min_x + max_x) / 2.0, (min_y + max_y) / 2.0};
}

// A dry run of the normalising pass: the chain it builds is discarded and only the left-out
// positions, counted in the input rows, are returned.
std::vector<int> _dropped_segment_indices(const Json& rows) {
  std::vector<int> dropped;
  normalize_rows(rows, &dropped);
  return dropped;
}

// Moves the index down by the number of dropped positions before it: with 1 and 4 dropped, index 3
// becomes 2, and index 1 itself gives -1.
int _index_after_drop(int index, const std::vector<int>& dropped) {
  int shift = 0;
  for (int position : dropped) {
    if (position == index) return -1;
    if (position < index) ++shift;
  }
  return index - shift;
}

// Negative entries and dropped rows vanish from the set; the surviving indexes stay distinct.
std::set<int> _index_set_after_drop(const std::set<int>& indices, const std::vector<int>& dropped) {
  std::set<int> result;
  for (int index : indices) {
    const int moved = index < 0 ? -1 : _index_after_drop(index, dropped);
    if (moved >= 0) result.insert(moved);
  }
  return result;
}

// Both ends of a row shift equally, so lengths and angles still hold without normalising. A
// negative start_index means the whole chain, one past the end means nothing.
Json _translate_segment_chain(const Json& rows, int start_index, double delta_x, double delta_y) {
  Json result = _copy_rows(rows);
  if (std::fabs(delta_x) <= kZeroTolerance && std::fabs(delta_y) <= kZeroTolerance) return result;
  for (int i = std::max(0, start_index); i < row_count(result); ++i) {
    Json& row = result[static_cast<size_t>(i)];
    if (!row.is_object()) continue;
    row[sk::start_x.key] = _row_float(row, sk::start_x.key) + delta_x;
    row[sk::end_x.key] = _row_float(row, sk::end_x.key) + delta_x;
    row[sk::start_y.key] = _row_float(row, sk::start_y.key) + delta_y;
    row[sk::end_y.key] = _row_float(row, sk::end_y.key) + delta_y;
  }
  return result;
}

// Moves the centre alone; the void's other fields are left as they are.
Json _translate_void_rows(const Json& rows, double delta_x, double delta_y) {
  Json result = _copy_rows(rows);
  if (std::fabs(delta_x) <= kZeroTolerance && std::fabs(delta_y) <= kZeroTolerance) return result;
  for (Json& row : result) {
    if (!row.is_object()) continue;
    row[rows::void_keys::center_x.key] = _row_float(row, rows::void_keys::center_x.key) + delta_x;
    row[rows::void_keys::center_y.key] = _row_float(row, rows::void_keys::center_y.key) + delta_y;
  }
  return result;
}

Json _set_endpoint_detached(const Json& rows, int segment_index, std::string_view endpoint,
                            bool detached) {
  Json result = _copy_rows(rows);
  if (!is_edge_row(result, segment_index)) return result;
  result[static_cast<size_t>(segment_index)][detach_key(endpoint)] = detached;
  // The partner's flag is set too, because moved_endpoint_rows wants both sides attached: clearing
  // one flag alone would not make the joint move together again.
  auto partner = _paired_endpoint(result, segment_index, endpoint);
  if (partner && is_edge_row(result, partner->segment_index)) {
    result[static_cast<size_t>(partner->segment_index)][detach_key(partner->endpoint)] = detached;
  }
  return result;
}

Json _move_shared_endpoint(const Json& rows, int segment_index, std::string_view endpoint,
                           double new_x, double new_y) {
  // A bad index returns the rows exactly as given, not normalised, so positions held by the caller
  // stay valid.
  if (!is_edge_row(rows, segment_index)) return _copy_rows(rows);
  return _normalize_segments(moved_endpoint_rows(rows, segment_index, endpoint, new_x, new_y));
}

// The dropped positions refer to the rows passed in, not to move.rows, and suit _index_after_drop
// directly.
EndpointMove _move_shared_endpoint_tracked(const Json& rows, int segment_index, std::string_view endpoint,
                                           double new_x, double new_y) {
  if (!is_edge_row(rows, segment_index)) return {_copy_rows(rows), {}};
  EndpointMove move;
  move.rows = normalize_rows(moved_endpoint_rows(rows, segment_index, endpoint, new_x, new_y),
                             &move.dropped_indices);
  return move;
}

namespace {

// _set_node_connection_state on rows of the caller's own.
void set_node_connection_state_in_place(Json& result, double node_x, double node_y, bool detached) {
  // Tests every edge against the node, so ends meeting there are reached even when their edges are
  // not neighbours by index. The two ends are tested separately, and an edge with both at the node
  // gets both flags.
  for (int i = 0; i < row_count(result); ++i) {
    Json& row = result[static_cast<size_t>(i)];
    if (!row.is_object()) continue;
    const PointXY start = _segment_endpoint(result, i, "start");
    const PointXY end = _segment_endpoint(result, i, "end");
    if (_points_match(start.x, start.y, node_x, node_y)) row[sk::start_detached.key] = detached;
    if (_points_match(end.x, end.y, node_x, node_y)) row[sk::end_detached.key] = detached;
  }
}

// The rest of _connect_endpoint_to_node once the endpoint is moved: its joint attached and
// every end at the node attached, normalised.
Json connected_at_node(Json moved, int segment_index, std::string_view endpoint, double node_x, double node_y) {
  if (is_edge_row(moved, segment_index)) {
    const std::string_view own_end = endpoint == "start" ? "start" : "end";
    moved[static_cast<size_t>(segment_index)][detach_key(own_end)] = false;
    auto partner = _paired_endpoint(moved, segment_index, own_end);
    if (partner && is_edge_row(moved, partner->segment_index)) {
      moved[static_cast<size_t>(partner->segment_index)][detach_key(partner->endpoint)] = false;
    }
  }
  set_node_connection_state_in_place(moved, node_x, node_y, false);
  return _normalize_segments(moved);
}

}  // namespace

// Coordinates stay untouched and nothing is normalised, so row positions remain valid.
Json _set_node_connection_state(const Json& rows, double node_x, double node_y, bool detached) {
  Json result = _copy_rows(rows);
  set_node_connection_state_in_place(result, node_x, node_y, detached);
  return result;
}

Json _connect_endpoint_to_node(const Json& rows, int segment_index, std::string_view endpoint,
                               double node_x, double node_y) {
  // Moving comes before attaching, because partners and ends at the node are found by comparing
  // coordinates. It also means that a partner still detached at that moment is not carried along
  // by the move.
  return connected_at_node(_move_shared_endpoint(rows, segment_index, endpoint, node_x, node_y), segment_index,
                           endpoint, node_x, node_y);
}

EndpointMove _connect_endpoint_to_node_tracked(const Json& rows, int segment_index, std::string_view endpoint,
                                               double node_x, double node_y) {
  // One normalising pass of the moved rows gives both the positions it drops and the moved
  // chain (a drag step snaps on every pointer move).
  EndpointMove move;
  Json moved = normalize_rows(moved_endpoint_rows(rows, segment_index, endpoint, node_x, node_y),
                              &move.dropped_indices);
  // Matches _connect_endpoint_to_node, where a move at a bad index returns the plain copy instead
  // of a normalised chain.
  if (!is_edge_row(rows, segment_index)) moved = _copy_rows(rows);
  move.rows = connected_at_node(std::move(moved), segment_index, endpoint, node_x, node_y);
  return move;
}

// Keeps the edge's start, sets its end from length and direction, and shifts the later edges by
// the end's displacement, which is also returned. Lengthening an edge from (0, 0) to (6, 0) to 8
// gives a shift of (2, 0); edges before it are not shifted. The length is raised to the minimum if
// needed. A bad index still normalises, with a zero shift.
ChainEdit _edit_segment_rows(const Json& rows, int segment_index, double length_m,
                             std::string_view direction, double angle_deg) {
  Json result = _copy_rows(rows);
  if (!is_edge_row(result, segment_index)) return {_normalize_segments(result), 0.0, 0.0};
  const double length = std::max(kMinimumEditedLength, length_m);
  const PointXY unit = _segment_vector(direction, angle_deg);
  const PointXY start = _segment_endpoint(result, segment_index, "start");
  // Read before the row is written, since the shift is the new end minus this one.
  const PointXY old_end = _segment_endpoint(result, segment_index, "end");
  const PointXY new_end{start.x + unit.x * length, start.y + unit.y * length};
  Json& row = result[static_cast<size_t>(segment_index)];
  row[sk::end_x.key] = new_end.x;
  row[sk::end_y.key] = new_end.y;
  row[sk::length_m.key] = length;
  row[sk::direction.key] = _normalize_direction(direction);
  row[sk::angle_deg.key] = angle_deg;
  const double delta_x = new_end.x - old_end.x;
  const double delta_y = new_end.y - old_end.y;
  // Assigning result replaces the array that row refers into, so row must not be used from here
  // on.
  result = _translate_segment_chain(result, segment_index + 1, delta_x, delta_y);
  return {_normalize_segments(result), delta_x, delta_y};
}

// Closes the gap by shifting the later edges back along the deleted one: removing (6, 0) to (6, 4)
// gives (0, -4), so the next edge, which began at (6, 4), now begins at (6, 0).
ChainEdit _delete_segment_rows(const Json& rows, int segment_index) {
  Json result = _copy_rows(rows);
  if (segment_index < 0 || segment_index >= row_count(result)) {
    return {_normalize_segments(result), 0.0, 0.0};
  }
  const PointXY start = _segment_endpoint(result, segment_index, "start");
  const PointXY end = _segment_endpoint(result, segment_index, "end");
  const double delta_x = start.x - end.x;
  const double delta_y = start.y - end.y;
  // Shifting comes before erasing, as segment_index + 1 names the next edge only while the deleted
  // row is still in place; after the erase it would skip that edge.
  result = _translate_segment_chain(result, segment_index + 1, delta_x, delta_y);
  result.erase(static_cast<size_t>(segment_index));
  return {_normalize_segments(result), delta_x, delta_y};
}

}  // namespace kalvoro::geometry::boundary
