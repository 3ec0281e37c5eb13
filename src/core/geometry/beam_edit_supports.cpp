/*
 * Edits the rows of a beam sketch and keeps the support table, which is keyed by node, in step
 * with them. An edit builds new rows, puts them in place, then moves, drops or stores support
 * entries, and ends with a clean-up of the table against the new rows. That order matters, because
 * the orphan check and the clean-up look at the rows they are given. Connecting, extending and
 * trimming to a line share one path, while trimming a circle has its own.
 */
#include "core/geometry/beam_edit_supports.h"

#include <cmath>
#include <optional>

#include "core/common/text.h"
#include "core/geometry/beam_sketch_rows.h"

namespace kalvoro::beam_sketch {
namespace nk = support_node_keys;

namespace {

// Both bounds are strict, so a ratio exactly on the margin counts as a span end.
bool inside_span(double ratio) { return ratio > kEndRatioMargin && ratio < 1.0 - kEndRatioMargin; }

// The child-beam anchor a point makes on the target span, placed on the anchor's own point
// (its host chord at the ratio, rounded as the clean-up keys it); none when the point is off
// the span or at one of its ends.
std::optional<SpanAnchor> child_anchor_at(const Json& rows, int target_index, double x, double y) {
  auto anchor = _anchor_for_segment_point(rows, target_index, x, y);
  if (!anchor || !inside_span(anchor->ratio)) return std::nullopt;
  // The probe has the fields of an anchor entry, so the point is worked out from host and ratio
  // just as for a stored one. If that gives no point, the anchor keeps the coordinates it came
  // with.
  const Json probe{
      {nk::kind.key, "anchor"}, {nk::host_segment_index.key, target_index}, {nk::host_ratio.key, anchor->ratio}};
  if (auto point = _anchor_support_point(rows, probe)) {
    anchor->x = point->x;
    anchor->y = point->y;
  }
  return anchor;
}

// Works on a copy and accepts anything: props that are not an object become an empty one, and a
// support type already present is overwritten.
Json beam_anchor_props(const Json& beam_props) {
  Json props = beam_props.is_object() ? beam_props : Json::object();
  props[nk::support_type.key] = "beam";
  return props;
}

bool has_span_end_at(const Json& rows, std::string_view key) { return !_matching_endpoints_for_node(rows, key).empty(); }

}  // namespace

// Call it after the rows have been replaced, or the end that has just left would still be found at
// the node. Entries that are not anchors stay, as does an anchor where another span still ends.
void _drop_orphan_anchor_support(const Json& rows, SupportPropsTable& table, std::string_view node_key) {
  auto it = table.find(trim(node_key));
  if (it == table.end() || !_is_anchor_support(it->second)) return;
  if (!has_span_end_at(rows, it->first)) table.erase(it);
}

// Returns the node key of the moved end, or "" for an invalid index, in which case rows and table
// are untouched.
std::string _relocate_single_endpoint(Json& rows, SupportPropsTable& table, int index, std::string_view endpoint,
                                      double x, double y, bool connect, double default_height_m) {
  if (!_valid_span_index(rows, index)) return "";
  EndpointEdit edit = _relocate_endpoint_rows(rows, index, endpoint, x, y, connect, default_height_m);
  rows = std::move(edit.rows);
  _drop_orphan_anchor_support(rows, table, edit.old_key);
  _cleanup_support_node_props(rows, table);
  return edit.new_key;
}

// Joins an end to the target span. At an existing node the end simply moves there; elsewhere
// inside the target a beam-type anchor is stored as well.
ConnectResult _connect_segment_endpoint_to_target(Json& rows, SupportPropsTable& table, int index,
                                                  std::string_view endpoint, int target_index, double x, double y,
                                                  const Json& beam_props, double default_height_m) {
  ConnectResult result;
  // Taken before the edit, since afterwards the moved end itself would make its point look like an
  // existing node.
  const std::set<std::string> keys_before = _model_node_keys(rows);
  std::optional<SpanAnchor> anchor;
  if (!keys_before.count(_node_key(x, y))) {
    anchor = child_anchor_at(rows, target_index, x, y);
    // Placing the anchor on its host chord can shift it onto a node the first test did not see, so
    // the key is tested again. The end then goes to the requested point without an anchor.
    if (anchor && keys_before.count(_node_key(anchor->x, anchor->y))) anchor.reset();
  }
  const double end_x = anchor ? anchor->x : x;
  const double end_y = anchor ? anchor->y : y;
  result.node_key = _relocate_single_endpoint(rows, table, index, endpoint, end_x, end_y, true, default_height_m);
  // An empty key means the end was not moved, so no anchor may be stored for it.
  if (anchor && !result.node_key.empty()) {
    _store_anchor_support_node(table, *anchor, beam_anchor_props(beam_props));
    result.anchor_stored = true;
  }
  // The relocation has already cleaned the table, but the anchor was stored after that.
  _cleanup_support_node_props(rows, table);
  return result;
}

ConnectResult _apply_extend_plan(Json& rows, SupportPropsTable& table, int source_index, int target_index,
                                 const ExtendPlan& plan, const Json& beam_props, double default_height_m) {
  if (!plan.accepted()) return {};
  return _connect_segment_endpoint_to_target(rows, table, source_index, plan.endpoint, target_index, plan.x, plan.y,
                                             beam_props, default_height_m);
}

// A line trim is handled as a connection. A circle trim turns the circle's row into the kept arc
// and anchors its ends on the target where no node exists yet; other plans change nothing.
ConnectResult _apply_trim_plan(Json& rows, SupportPropsTable& table, int source_index, int target_index,
                               const TrimPlan& plan, const Json& beam_props, double default_height_m) {
  if (plan.kind == TrimPlan::Kind::line) {
    return _connect_segment_endpoint_to_target(rows, table, source_index, plan.endpoint, target_index, plan.x, plan.y,
                                               beam_props, default_height_m);
  }
  ConnectResult result;
  if (plan.kind != TrimPlan::Kind::circle || !_valid_span_index(rows, source_index)) return result;
  const std::set<std::string> keys_before = _model_node_keys(rows);
  CircleTrimArc arc = plan.arc;
  // The middle of the kept piece, which the arc must keep passing through.
  const double mid_x = (arc.start_x + 2.0 * arc.control_x + arc.end_x) / 4.0;
  // This is the quadratic curve at its halfway parameter, not the control point: start 0, control
  // 2 and end 4 give (0 + 4 + 4) / 4 = 2.
  const double mid_y = (arc.start_y + 2.0 * arc.control_y + arc.end_y) / 4.0;
  std::vector<SpanAnchor> anchors;
  // A cut point on an existing node, or without a valid anchor, leaves its arc end where the plan
  // put it.
  for (const auto& point : plan.points) {
    if (keys_before.count(_node_key(point.x, point.y))) continue;
    auto anchor = child_anchor_at(rows, target_index, point.x, point.y);
    if (!anchor || keys_before.count(_node_key(anchor->x, anchor->y))) continue;
    // The arc end at this point moves onto the anchor's point.
    const bool at_start = std::hypot(arc.start_x - point.x, arc.start_y - point.y) <=
                          std::hypot(arc.end_x - point.x, arc.end_y - point.y);
    (at_start ? arc.start_x : arc.end_x) = anchor->x;
    (at_start ? arc.start_y : arc.end_y) = anchor->y;
    anchors.push_back(*anchor);
  }
  // Solves the midpoint formula for the control point. If the end in the example above moves from
  // 4 to 4.2, the control becomes 4 - 2.1 = 1.9, and (0 + 3.8 + 4.2) / 4 is still 2.
  arc.control_x = 2.0 * mid_x - (arc.start_x + arc.end_x) / 2.0;
  arc.control_y = 2.0 * mid_y - (arc.start_y + arc.end_y) / 2.0;
  rows[static_cast<size_t>(source_index)] = _circle_row_trimmed_to_arc(rows[static_cast<size_t>(source_index)], arc);
  rows = _normalize_beam_segments(rows, default_height_m);
  const Json props = beam_anchor_props(beam_props);
  for (const auto& anchor : anchors) _store_anchor_support_node(table, anchor, props);
  result.anchor_stored = !anchors.empty();
  // The key reported is that of the arc's end, even when the start alone was anchored.
  result.node_key = _node_key(arc.end_x, arc.end_y);
  _cleanup_support_node_props(rows, table);
  return result;
}

// Unlike _relocate_single_endpoint, this makes no orphan check of the old node and leaves the
// table to the clean-up.
std::string _stretch_endpoint(Json& rows, SupportPropsTable& table, int index, std::string_view endpoint, double x,
                              double y, bool connect, double default_height_m) {
  if (!_valid_span_index(rows, index)) return "";
  EndpointEdit edit = _stretch_endpoint_rows(rows, index, endpoint, x, y, connect, default_height_m);
  rows = std::move(edit.rows);
  _cleanup_support_node_props(rows, table);
  return edit.new_key;
}

std::string _apply_segment_edit(Json& rows, SupportPropsTable& table, int index, std::string_view endpoint,
                                const SpanEditValues& values, double default_height_m) {
  if (!_valid_span_index(rows, index)) return "";
  // Read before the rows are replaced; every shape other than "line" takes the curved path.
  const bool curved = _row_shape(rows[static_cast<size_t>(index)]) != "line";
  EndpointEdit edit = curved ? _apply_curved_segment_edit_rows(rows, index, endpoint, values, default_height_m)
                             : _apply_segment_edit_geometry_rows(rows, index, endpoint, values, default_height_m);
  rows = std::move(edit.rows);
  // The support follows a curved span's end only when no span ends at the old node any more;
  // otherwise it stays with the spans still there.
  if (curved && edit.old_key != edit.new_key && !has_span_end_at(rows, edit.old_key)) {
    _move_support_node_key(table, edit.old_key, edit.new_key);
  }
  _cleanup_support_node_props(rows, table);
  return edit.new_key;
}

void _set_circle_radius(Json& rows, SupportPropsTable& table, int index, double radius_m, double default_height_m) {
  CircleRadiusEdit edit = _set_circle_radius_rows(rows, index, radius_m, default_height_m);
  rows = std::move(edit.rows);
  // Start and end are compared separately, so an end that keeps its node keeps its entry
  // untouched.
  if (edit.old_start_key != edit.new_start_key) _move_support_node_key(table, edit.old_start_key, edit.new_start_key);
  if (edit.old_end_key != edit.new_end_key) _move_support_node_key(table, edit.old_end_key, edit.new_end_key);
  _cleanup_support_node_props(rows, table);
}

// Builds a new table and leaves the snapshot alone. Anchors hosted by the moved span shift with
// it, entries at its two ends take the new end keys, and the rest keep their key.
SupportPropsTable _translate_support_props_for_segment_move(const SupportPropsTable& snapshot, int index,
                                                            std::string_view old_start_key,
                                                            std::string_view new_start_key,
                                                            std::string_view old_end_key, std::string_view new_end_key,
                                                            double dx, double dy) {
  SupportPropsTable moved;
  for (const auto& [key, props] : snapshot) {
    std::string target_key = key;
    Json entry = props;
    const auto host = _read_real(_member(props, nk::host_segment_index.key));
    // Tested before the end keys, so a hosted anchor is re-keyed from its own shifted point: x = 3
    // with dx = 1.5 becomes 4.5. Its host ratio stays, as the whole span moves by the same amount.
    if (_is_anchor_support(props) && host && static_cast<long long>(*host) == index) {
      const double x = _safe_float(_member(props, nk::x.key)) + dx;
      const double y = _safe_float(_member(props, nk::y.key)) + dy;
      entry["x"] = x;
      entry["y"] = y;
      target_key = _node_key(x, y);
    } else if (key == old_start_key) {
      target_key = std::string(new_start_key);
    } else if (key == old_end_key) {
      target_key = std::string(new_end_key);
    }
    // Two entries can arrive at one key after the move, so they are merged rather than assigned.
    _merge_into_table(moved, target_key, entry);
  }
  return moved;
}

// Starts from the snapshots on each call, so repeated calls do not add up: from origin 0, targets
// 1 and then 2 give a final shift of 2, not 3. The snapshots must be separate objects from rows
// and table, because they are still read after rows is overwritten.
void _apply_segment_move_from_snapshot(Json& rows, SupportPropsTable& table, int index, double origin_x,
                                       double origin_y, double target_x, double target_y, const Json& rows_snapshot,
                                       const SupportPropsTable& support_snapshot, double default_height_m) {
  if (!_valid_span_index(rows_snapshot, index)) return;
  const double dx = target_x - origin_x;
  const double dy = target_y - origin_y;
  const Json& before = rows_snapshot[static_cast<size_t>(index)];
  rows = _apply_segment_move_rows(rows_snapshot, index, dx, dy, default_height_m);
  // Shifts the one row on its own just to obtain the new end keys.
  const Json after = _translate_row_shape_fields(before, dx, dy);
  table = _translate_support_props_for_segment_move(support_snapshot, index, _endpoint_node_key(before, "start"),
                                                    _endpoint_node_key(after, "start"),
                                                    _endpoint_node_key(before, "end"), _endpoint_node_key(after, "end"),
                                                    dx, dy);
  _cleanup_support_node_props(rows, table);
}

}  // namespace kalvoro::beam_sketch
