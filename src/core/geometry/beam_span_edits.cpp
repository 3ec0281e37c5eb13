/*
 * Changes one span, or one end of it, in an array of rows and hands the whole array to
 * _normalize_beam_segments, which derives the dependent fields again. Spans are tied together only
 * by node keys: two ends form a joint when their coordinates give the same key and neither end is
 * flagged detached. An edit therefore reads the old key before it writes coordinates and the new
 * key before it normalises, since normalising can drop rows. End moves and length edits share the
 * helpers at the top, which also decide when an attached end is released. Callers check the index
 * first, and a bad index gives back the rows without normalising them.
 */
#include "core/geometry/beam_span_edits.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/beam_sketch_rows.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::beam_sketch {
namespace seg = geometry::rows::segment_keys;
namespace row_keys = beam_row_keys;

namespace {

// These three expect the exact text "start" or "end"; anything else selects the end's keys, so
// text from outside goes through _endpoint_name first.
std::string_view x_key(std::string_view endpoint) { return endpoint == "start" ? seg::start_x.key : seg::end_x.key; }
std::string_view y_key(std::string_view endpoint) { return endpoint == "start" ? seg::start_y.key : seg::end_y.key; }
std::string_view detached_key(std::string_view endpoint) {
  return endpoint == "start" ? seg::start_detached.key : seg::end_detached.key;
}
std::string other_endpoint(std::string_view endpoint) { return endpoint == "start" ? "end" : "start"; }

// Input that is no array becomes an empty array, so callers can go on treating the result as rows.
Json copy_rows(const Json& rows) { return rows.is_array() ? rows : Json::array(); }

Json& row_at(Json& rows, int index) { return rows[static_cast<size_t>(index)]; }

void set_endpoint(Json& row, std::string_view endpoint, double x, double y) {
  row[x_key(endpoint)] = x;
  row[y_key(endpoint)] = y;
}

// The normalised rows and the key of one end of the span at index, which a normalisation
// never moves (it drops only zero-length spans, and then the end is read before it).
EndpointEdit finish(Json rows, int index, std::string_view endpoint, std::string old_key,
                    double default_height_m) {
  EndpointEdit edit;
  std::string new_key = _endpoint_node_key(row_at(rows, index), endpoint);
  // The result may hold fewer rows than the input, so index need not name the same span in it.
  edit.rows = _normalize_beam_segments(rows, default_height_m);
  edit.old_key = std::move(old_key);
  edit.new_key = std::move(new_key);
  return edit;
}

// Moves one end to the point. An attached end that leaves its node is released when the
// rule asks for it; connect attaches it.
EndpointEdit move_endpoint(const Json& rows, int index, std::string_view endpoint_text, double x, double y,
                           bool connect, bool release_on_leave, double default_height_m) {
  if (!_valid_span_index(rows, index)) return {copy_rows(rows), "", ""};
  const std::string endpoint = _endpoint_name(endpoint_text);
  Json result = copy_rows(rows);
  Json& row = row_at(result, index);
  // Must be read before set_endpoint overwrites the coordinates it is built from.
  std::string old_key = _endpoint_node_key(row, endpoint);
  // Compared as keys, not as numbers: a move from x 1.25 to 1.25001 still gives "1.2500", so the
  // end has not left its node and stays attached.
  const bool leaves_node = old_key != _node_key(x, y);
  const bool was_attached = !_endpoint_detached(row, endpoint);
  set_endpoint(row, endpoint, x, y);
  // Connecting wins over releasing: an end dropped on a joint is attached even though it left its
  // old node. With neither case the flag stays as it was.
  if (connect) {
    row[detached_key(endpoint)] = false;
  } else if (release_on_leave && leaves_node && was_attached) {
    row[detached_key(endpoint)] = true;
  }
  return finish(std::move(result), index, endpoint, std::move(old_key), default_height_m);
}

// The point the moving end of an edit goes to: the fixed end plus or minus v times the
// chord length, so that the span runs along v from start to end.
Point edit_target(const Point& fixed, std::string_view moving, const SpanEditValues& values, double chord) {
  geometry::PointXY unit = geometry::segment::_segment_vector(values.direction, values.angle_deg);
  double sign = moving == "start" ? -1.0 : 1.0;
  return {fixed.x + sign * unit.x * chord, fixed.y + sign * unit.y * chord};
}

// The length is the one along the axis, so for a curve it differs from the distance between the
// ends. A height below the minimum is raised, for example 0.05 to 0.1.
void write_edit_values(Json& row, const SpanEditValues& values, double length) {
  row[seg::length_m.key] = length;
  row[seg::height_m.key] = std::max(kMinimumEditedSpanHeight, values.height_m);
  row[seg::direction.key] = geometry::segment::_normalize_direction(values.direction);
  row[seg::angle_deg.key] = values.angle_deg;
}

// The edit's moving end put on the target, released from its joint when it leaves the node,
// and the prompt's values written.
EndpointEdit finish_edit(Json rows, int index, const std::string& moving, const Point& target,
                         const SpanEditValues& values, double length, double default_height_m) {
  Json& row = row_at(rows, index);
  std::string old_key = _endpoint_node_key(row, moving);
  // The flag is decided while the row still holds the old point. Unlike move_endpoint there is no
  // way to connect here: an edit can release an end but never attaches one.
  if (old_key != _node_key(target.x, target.y) && !_endpoint_detached(row, moving)) {
    row[detached_key(moving)] = true;
  }
  set_endpoint(row, moving, target.x, target.y);
  write_edit_values(row, values, length);
  return finish(std::move(rows), index, moving, std::move(old_key), default_height_m);
}

}  // namespace

std::string _endpoint_name(std::string_view endpoint) {
  return ascii_lower(trim(endpoint)) == "start" ? "start" : "end";
}

// A missing or non-text shape reads as "line", so the curve edits below leave such a row alone or
// treat it as straight.
std::string _row_shape(const Json& row) {
  const Json* value = _member(row, row_keys::shape.key);
  if (!value || !value->is_string()) return "line";
  std::string shape = ascii_lower(trim(value->get_ref<const std::string&>()));
  return shape == "arc" || shape == "circle" ? shape : "line";
}

// A missing flag reads as attached, so a row without flags takes part in joints at both ends.
bool _endpoint_detached(const Json& row, std::string_view endpoint) {
  const Json* value = _member(row, detached_key(_endpoint_name(endpoint)));
  return value ? to_bool(*value, false) : false;
}

Point _row_endpoint(const Json& row, std::string_view endpoint) {
  const std::string name = _endpoint_name(endpoint);
  return {_safe_float(_member(row, x_key(name))), _safe_float(_member(row, y_key(name)))};
}

// Built by the same _node_key as the move targets, so points that agree to four decimals count as
// one node.
std::string _endpoint_node_key(const Json& row, std::string_view endpoint) {
  Point point = _row_endpoint(row, endpoint);
  return _node_key(point.x, point.y);
}

// Entries that are no map are refused too, so after this check a row can be indexed by key.
bool _valid_span_index(const Json& rows, int index) {
  return rows.is_array() && index >= 0 && index < static_cast<int>(rows.size()) &&
         rows[static_cast<size_t>(index)].is_object();
}

EndpointEdit _relocate_endpoint_rows(const Json& rows, int index, std::string_view endpoint, double x,
                                     double y, bool connect, double default_height_m) {
  return move_endpoint(rows, index, endpoint, x, y, connect, false, default_height_m);
}

EndpointEdit _stretch_endpoint_rows(const Json& rows, int index, std::string_view endpoint, double x,
                                    double y, bool connect, double default_height_m) {
  return move_endpoint(rows, index, endpoint, x, y, connect, true, default_height_m);
}

Json _set_endpoint_detached_rows(const Json& rows, int index, std::string_view endpoint, bool detached,
                                 double default_height_m) {
  Json result = copy_rows(rows);
  if (!_valid_span_index(result, index)) return result;
  row_at(result, index)[detached_key(_endpoint_name(endpoint))] = detached;
  return _normalize_beam_segments(result, default_height_m);
}

// The first pass lists, per node, the spans with an attached end there; the second frees each span
// that shares none of its attached nodes. With attached spans 0 from (0, 0) to (3, 0), 1 from (3,
// 0) to (6, 0) and 2 from (9, 0) to (12, 0), node "3.0000|0.0000" holds 0 and 1, so only 2 is
// free. Detaching the start of 1 frees all three.
std::set<int> _movable_segment_indexes(const Json& rows) {
  std::set<int> movable;
  if (!rows.is_array()) return movable;
  // Spans holding an attached end at each node.
  std::map<std::string, std::vector<int>> attached;
  const int count = static_cast<int>(rows.size());
  for (int index = 0; index < count; ++index) {
    const Json& row = rows[static_cast<size_t>(index)];
    // Entries that are no map are skipped but still counted, so the indexes match the caller's
    // rows.
    if (!row.is_object()) continue;
    for (const char* endpoint : {"start", "end"}) {
      if (!_endpoint_detached(row, endpoint)) attached[_endpoint_node_key(row, endpoint)].push_back(index);
    }
  }
  for (int index = 0; index < count; ++index) {
    const Json& row = rows[static_cast<size_t>(index)];
    if (!row.is_object()) continue;
    bool held = false;
    for (const char* endpoint : {"start", "end"}) {
      if (held || _endpoint_detached(row, endpoint)) continue;
      const auto& holders = attached[_endpoint_node_key(row, endpoint)];
      // Looks for another span instead of counting entries, because a span whose two ends share a
      // node is listed there twice and must not hold itself.
      held = std::any_of(holders.begin(), holders.end(), [index](int other) { return other != index; });
    }
    if (!held) movable.insert(index);
  }
  return movable;
}

bool _segment_is_freely_movable(const Json& rows, int index) {
  if (!_valid_span_index(rows, index)) return false;
  // Builds the whole table for one answer; a caller asking about many spans should take the set
  // once.
  return _movable_segment_indexes(rows).count(index) > 0;
}

// Moving the only detached end leaves the joint at the other end untouched. When both ends or
// neither are detached, the end moves.
std::string _preferred_length_edit_endpoint(const Json& row) {
  const bool start = _endpoint_detached(row, "start");
  const bool end = _endpoint_detached(row, "end");
  if (start && !end) return "start";
  return "end";
}

// The selected key is compared as text, so it must be spelled as _node_key writes it: "1.25|0"
// does not match "1.2500|0.0000". A key that matches neither end falls through to the click and
// then to the preferred end. A ratio of exactly 0.5 moves the end.
std::string _segment_edit_target_endpoint(const Json& row, std::string_view selected_node_key,
                                          bool is_selected_span, double last_click_ratio) {
  const std::string selected = trim(selected_node_key);
  if (!selected.empty()) {
    if (selected == _endpoint_node_key(row, "start")) return "end";
    if (selected == _endpoint_node_key(row, "end")) return "start";
  }
  if (is_selected_span) return last_click_ratio < 0.5 ? "start" : "end";
  return _preferred_length_edit_endpoint(row);
}

EndpointEdit _apply_segment_edit_geometry_rows(const Json& rows, int index, std::string_view endpoint_text,
                                               const SpanEditValues& values, double default_height_m) {
  if (!_valid_span_index(rows, index)) return {copy_rows(rows), "", ""};
  const std::string moving = _endpoint_name(endpoint_text);
  Json result = copy_rows(rows);
  Json& row = row_at(result, index);
  // Straightened before the edit so that no control point or circle data is left for the
  // normaliser to rebuild a curve from.
  row = _linearize_segment_row(row);
  // The lower limit also keeps the span from collapsing to zero length, which the normaliser would
  // drop.
  const double length = std::max(kMinimumEditedSpanLength, values.length_m);
  Point target = edit_target(_row_endpoint(row, other_endpoint(moving)), moving, values, length);
  return finish_edit(std::move(result), index, moving, target, values, length, default_height_m);
}

// Works out the chord that yields the asked curve length, places the moving end by that chord,
// then turns and scales an arc's control point to match. A straight row goes to the straight edit
// instead.
EndpointEdit _apply_curved_segment_edit_rows(const Json& rows, int index, std::string_view endpoint_text,
                                             const SpanEditValues& values, double default_height_m) {
  if (!_valid_span_index(rows, index)) return {copy_rows(rows), "", ""};
  const std::string shape = _row_shape(rows[static_cast<size_t>(index)]);
  if (shape == "line") return _apply_segment_edit_geometry_rows(rows, index, endpoint_text, values, default_height_m);
  const std::string moving = _endpoint_name(endpoint_text);
  Json result = copy_rows(rows);
  Json& row = row_at(result, index);
  const double length = std::max(kMinimumEditedSpanLength, values.length_m);
  const Point fixed = _row_endpoint(row, other_endpoint(moving));
  // Kept from before the edit: the old chord and the control point's transformation are both
  // measured against it.
  const Point before = _row_endpoint(row, moving);
  const double old_chord = std::hypot(before.x - fixed.x, before.y - fixed.y);
  const double old_length = _safe_float(_member(row, seg::length_m.key));
  // The chord that gives the asked length: a circle's chord is its diameter; an arc scales
  // its curve with its chord.
  double chord = length;
  // A circle asked for a circumference of 3.1416 m gets a chord of about 1 m. An arc with chord 4
  // and length 5, asked for 10, gets chord 8. An arc without a usable old length or chord takes
  // the asked length as its chord.
  if (shape == "circle") {
    chord = length / std::numbers::pi;
  } else if (old_length > 0.0 && old_chord > 0.0) {
    chord = old_chord * length / old_length;
  }
  Point target = edit_target(fixed, moving, values, chord);
  // A positive old chord also keeps norm from being zero in the divisions below.
  if (shape == "arc" && old_chord > 0.0) {
    // The similarity about F that takes the old moving end to the new one carries the
    // control point, so the arc keeps its form.
    const auto control_x = _read_real(_member(row, row_keys::control_x.key));
    const auto control_y = _read_real(_member(row, row_keys::control_y.key));
    // An unreadable control point is left alone; the normaliser then uses the default one.
    if (control_x && control_y) {
      const double ax = before.x - fixed.x, ay = before.y - fixed.y;
      const double bx = target.x - fixed.x, by = target.y - fixed.y;
      const double norm = ax * ax + ay * ay;
      // re and im are the new chord vector divided by the old one as complex numbers, which holds
      // both turn and scale. With F at (0, 0), the old end at (4, 0) and the new one at (0, 8), re
      // is 0 and im is 2, so a control point at (2, 1) goes to (-2, 4).
      const double re = (bx * ax + by * ay) / norm;
      const double im = (by * ax - bx * ay) / norm;
      const double px = *control_x - fixed.x, py = *control_y - fixed.y;
      row[row_keys::control_x.key] = fixed.x + px * re - py * im;
      row[row_keys::control_y.key] = fixed.y + px * im + py * re;
    }
  }
  // Stores the curve length, not the chord. A circle needs no further step, since the normaliser
  // derives its centre and radius from the new ends.
  return finish_edit(std::move(result), index, moving, target, values, length, default_height_m);
}

// Both ends move, so both pairs of keys are reported; a row that is no circle comes back unchanged
// with empty keys. Ends at (0, 0) and (4, 0) with radius 3 keep the centre (2, 0) and go to (-1,
// 0) and (5, 0). The detached flags are not touched.
CircleRadiusEdit _set_circle_radius_rows(const Json& rows, int index, double radius_m,
                                         double default_height_m) {
  CircleRadiusEdit edit;
  edit.rows = copy_rows(rows);
  if (!_valid_span_index(rows, index) || _row_shape(rows[static_cast<size_t>(index)]) != "circle") return edit;
  Json& row = row_at(edit.rows, index);
  const Point start = _row_endpoint(row, "start");
  const Point end = _row_endpoint(row, "end");
  const Point centre{(start.x + end.x) / 2.0, (start.y + end.y) / 2.0};
  double ux = end.x - centre.x, uy = end.y - centre.y;
  const double reach = std::hypot(ux, uy);
  // With the ends practically on the centre there is no direction to normalise, and dividing by
  // reach would blow up.
  if (reach <= kCoincidentCentre) {
    ux = 1.0;
    uy = 0.0;
  } else {
    ux /= reach;
    uy /= reach;
  }
  const double radius = std::max(kMinimumCircleRadiusM, radius_m);
  edit.old_start_key = _node_key(start.x, start.y);
  edit.old_end_key = _node_key(end.x, end.y);
  set_endpoint(row, "start", centre.x - ux * radius, centre.y - uy * radius);
  set_endpoint(row, "end", centre.x + ux * radius, centre.y + uy * radius);
  edit.new_start_key = _endpoint_node_key(row, "start");
  edit.new_end_key = _endpoint_node_key(row, "end");
  edit.rows = _normalize_beam_segments(edit.rows, default_height_m);
  return edit;
}

// A missing drag coordinate adds nothing to the distance, and with both missing the minimum radius
// results. For a centre at (2, 0), a drag to (5, 4) gives 5. A row without a stored centre uses
// the midpoint of its ends.
double _radius_for_drag_point(const Json& circle_row, std::optional<double> x, std::optional<double> y) {
  const Point start = _row_endpoint(circle_row, "start");
  const Point end = _row_endpoint(circle_row, "end");
  const double cx = _safe_float(_member(circle_row, row_keys::circle_cx.key), (start.x + end.x) / 2.0);
  const double cy = _safe_float(_member(circle_row, row_keys::circle_cy.key), (start.y + end.y) / 2.0);
  return std::max(kMinimumCircleRadiusM, std::hypot(x.value_or(cx) - cx, y.value_or(cy) - cy));
}

Json _set_arc_control_rows(const Json& rows, int index, std::optional<double> x, std::optional<double> y,
                           double default_height_m) {
  Json result = copy_rows(rows);
  if (!_valid_span_index(result, index) || _row_shape(result[static_cast<size_t>(index)]) != "arc") return result;
  Json& row = row_at(result, index);
  const Point start = _row_endpoint(row, "start");
  const Point end = _row_endpoint(row, "end");
  const Point fallback = _default_arc_control(start.x, start.y, end.x, end.y);
  // Each coordinate is settled on its own: the given value, else the stored one, else the default
  // control point of the present ends.
  row[row_keys::control_x.key] = x.value_or(_safe_float(_member(row, row_keys::control_x.key), fallback.x));
  row[row_keys::control_y.key] = y.value_or(_safe_float(_member(row, row_keys::control_y.key), fallback.y));
  return _normalize_beam_segments(result, default_height_m);
}

// The control point and centre must shift with the ends, or an arc would change its form. The ends
// are always written, a missing coordinate counting as 0, so a row that is no map comes back with
// both ends at (dx, dy).
Json _translate_row_shape_fields(const Json& row, double dx, double dy) {
  Json out = row.is_object() ? row : Json::object();
  for (const auto& [kx, ky] : {std::pair{seg::start_x.key, seg::start_y.key}, std::pair{seg::end_x.key, seg::end_y.key},
                               std::pair{row_keys::control_x.key, row_keys::control_y.key},
                               std::pair{row_keys::circle_cx.key, row_keys::circle_cy.key}}) {
    if (kx == row_keys::control_x.key || kx == row_keys::circle_cx.key) {
      auto px = _read_real(_member(out, kx));
      auto py = _read_real(_member(out, ky));
      // Optional points shift only when both coordinates read, so a line gains no curve keys and
      // half a point is not moved.
      if (!px || !py) continue;
      out[kx] = *px + dx;
      out[ky] = *py + dy;
      continue;
    }
    out[kx] = _safe_float(_member(out, kx)) + dx;
    out[ky] = _safe_float(_member(out, ky)) + dy;
  }
  return out;
}

// The shift is measured from the snapshot, not from the last update: a drag reporting 0.5 and then
// 0.8 leaves the span 0.8 away, not 1.3. Only this span moves, and whether it is free to move is
// for the caller to check.
Json _apply_segment_move_rows(const Json& snapshot_rows, int index, double dx, double dy,
                              double default_height_m) {
  Json result = copy_rows(snapshot_rows);
  if (!_valid_span_index(result, index)) return result;
  row_at(result, index) = _translate_row_shape_fields(row_at(result, index), dx, dy);
  return _normalize_beam_segments(result, default_height_m);
}

}  // namespace kalvoro::beam_sketch
