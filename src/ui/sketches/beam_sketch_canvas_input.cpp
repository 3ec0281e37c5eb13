// The pointer rules of the beam canvas: press, double click, move and release, read against
// the hit caches of the last paint; every edit leaves as a request signal.
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/beam_sketch_rows.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_view.h"
#include "core/geometry/sketch_rows.h"
#include "ui/sketches/beam_sketch_canvas.h"

namespace kalvoro::ui {
namespace {

namespace seg = kalvoro::geometry::segment;
namespace bs = kalvoro::beam_sketch;
namespace sk = kalvoro::geometry::rows::segment_keys;

double distance(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Least distance from a point to the polyline through the path; far for fewer than two points.
double path_distance(const QPointF& point, const std::vector<QPointF>& path) {
  // The large value keeps a path without a line out of reach of the 12 pixels the pointer rules
  // pass as tolerance.
  if (path.size() < 2) return 999999.0;
  double best = std::numeric_limits<double>::infinity();
  for (size_t i = 1; i < path.size(); ++i) best = std::min(best, seg::_distance(point, path[i - 1], path[i]));
  return best;
}

}  // namespace

// ---- hit tests ----------------------------------------------------------------------------

bool BeamSketchCanvas::painted() const { return _last_bounds.isValid() && _last_rect.isValid(); }

// Hit entries and drags carry indexes from an earlier paint or press, so they are checked against
// the rows held now.
bool BeamSketchCanvas::valid_index(int index) const {
  return index >= 0 && index < static_cast<int>(_segments.size());
}

// Narrows the search in three steps: candidates from the grid, the box of each path, then the
// distance to the path itself. Returns -1 when no path lies within the tolerance. Although const,
// it rebuilds the mutable grid when that is stale and overwrites span_found_ on each call.
int BeamSketchCanvas::_segment_hit_index(const QPointF& point, double tolerance) const {
  int nearest = -1;
  double nearest_distance = std::numeric_limits<double>::infinity();
  // Boxes and paths belong together by index, which holds only while both lists have the same
  // length; otherwise every path is measured.
  const bool boxed = _path_boxes.size() == _screen_segment_paths.size();
  if (boxed && (span_grid_stale_ || span_grid_.size() != _path_boxes.size())) {
    span_grid_.build(_path_boxes);
    span_grid_stale_ = false;
  }
  // The spans whose box may come within the tolerance, ascending as the whole list.
  if (boxed) {
    // The grid is asked one pixel wider than the tolerance; the box test in the loop then applies
    // the tolerance itself.
    span_grid_.candidates(point, tolerance + 1.0, span_found_);
  } else {
    span_found_.resize(_screen_segment_paths.size());
    for (size_t i = 0; i < span_found_.size(); ++i) span_found_[i] = static_cast<int>(i);
  }
  for (int i : span_found_) {
    // Widening also gives a flat box some height: QRectF::contains is false for a rectangle
    // without width or height, which a level or upright span could otherwise have.
    if (boxed && !_path_boxes[static_cast<size_t>(i)]
                      .adjusted(-tolerance, -tolerance, tolerance, tolerance)
                      .contains(point))
      continue;
    const double d = path_distance(point, _screen_segment_paths[static_cast<size_t>(i)]);
    // A later segment wins a tie: it is drawn over the earlier one.
    if (d <= tolerance && d <= nearest_distance) {
      nearest = i;
      nearest_distance = d;
    }
  }
  return nearest;
}

// Projects the click onto the chord. With a chord from (0, 0) to (200, 0), a click at (50, 8)
// gives 10000 / 40000 = 0.25; clicks beyond either end are clamped to 0 or 1.
double BeamSketchCanvas::_segment_click_ratio(int index, const QPointF& point) const {
  if (index < 0 || index >= static_cast<int>(_screen_segments.size())) return 0.5;
  const ScreenSegment& chord = _screen_segments[static_cast<size_t>(index)];
  const QPointF d = chord.end - chord.start;
  // At least 1, so a chord whose ends share a point gives the ratio 0 instead of a division by
  // zero.
  const double squared = std::max(1.0, d.x() * d.x() + d.y() * d.y());
  const QPointF q = point - chord.start;
  return std::clamp((q.x() * d.x() + q.y() * d.y()) / squared, 0.0, 1.0);
}

// Measures every candidate and keeps the closest, unlike first_node_under, which stops at the
// first that reaches the point. With two nodes in reach, 6 and 3 pixels away and the farther drawn
// last, this gives the one at 3 and first_node_under the one at 6.
std::optional<MasonrySketchCanvas::NodeHit> BeamSketchCanvas::node_hit_at_point(const QPointF& point,
                                                                                std::optional<double> radius) const {
  std::optional<NodeHit> best;
  double best_distance = std::numeric_limits<double>::infinity();
  const std::vector<int>& near = hits_near(node_grid_, _node_hits, point, radius.value_or(10.0));
  for (auto i = near.rbegin(); i != near.rend(); ++i) {
    const NodeHit* it = &_node_hits[static_cast<size_t>(*i)];
    const double d = distance(point, it->center);
    const double limit = radius.value_or(it->radius > 0 ? it->radius : 10.0);
    // Walking from the last drawn, the first met keeps a tie.
    if (d <= limit && d < best_distance) {
      best = *it;
      best_distance = d;
    }
  }
  return best;
}

std::optional<MasonrySketchCanvas::NodeHit> BeamSketchCanvas::first_node_under(const QPointF& point) const {
  const std::vector<int>& near = hits_near(node_grid_, _node_hits, point, 10.0);
  for (auto i = near.rbegin(); i != near.rend(); ++i) {
    const NodeHit& hit = _node_hits[static_cast<size_t>(*i)];
    if (distance(point, hit.center) <= (hit.radius > 0 ? hit.radius : 10.0)) return hit;
  }
  return std::nullopt;
}

// The pointer leads into _segment_handle_hits and holds only until that list changes, so callers
// copy what they need from it before they emit a signal.
const MasonrySketchCanvas::HandleHit* BeamSketchCanvas::endpoint_handle_at(const QPointF& point) const {
  for (auto it = _segment_handle_hits.rbegin(); it != _segment_handle_hits.rend(); ++it)
    if (distance(point, it->center) <= (it->radius > 0 ? it->radius : 12.0)) return &*it;
  return nullptr;
}

// Derives the key from the row's coordinates, so it can be compared with the keys in the node
// hits. The endpoint is compared as it stands, without trimming or lower-casing: anything but
// "start" reads the end's coordinates. An invalid index gives an empty key.
QString BeamSketchCanvas::end_node_key(int index, const QString& endpoint) const {
  if (!valid_index(index)) return {};
  const Json& row = _segments[static_cast<size_t>(index)];
  const bool start = endpoint == "start";
  return to_qstring(bs::_node_key(seg::_row_float(row, start ? sk::start_x.key : sk::end_x.key),
                                  seg::_row_float(row, start ? sk::start_y.key : sk::end_y.key)));
}

// Answers only while the armed segment still exists, and normalises the endpoint: " Start " gives
// "start", anything else "end". The other methods can therefore compare it directly.
std::optional<std::pair<int, QString>> BeamSketchCanvas::armed_endpoint() const {
  if (!_armed_stretch_handle || !valid_index(_armed_stretch_handle->index)) return std::nullopt;
  return std::pair<int, QString>{_armed_stretch_handle->index,
                                 _armed_stretch_handle->endpoint.trimmed().toLower() == "start" ? "start" : "end"};
}

// The armed end is hit through its own handle or, failing that, through the node at that end. That
// node must be the nearest in reach: when another node lies closer to the pointer, the test fails
// even if the end's node also reaches it.
bool BeamSketchCanvas::armed_handle_hit_at(const QPointF& point) const {
  const auto armed = armed_endpoint();
  if (!armed) return false;
  for (const HandleHit& hit : _segment_handle_hits)
    if (hit.index == armed->first && hit.endpoint == armed->second &&
        distance(point, hit.center) <= (hit.radius > 0 ? hit.radius : 12.0))
      return true;
  const std::optional<NodeHit> node = node_hit_at_point(point, std::nullopt);
  return node && node->key == end_node_key(armed->first, armed->second);
}

// mouseMoveEvent tries the pending drags in a fixed order, so one left from an earlier press could
// start in place of the new one. Active drags are not touched here.
void BeamSketchCanvas::clear_pending_drags() {
  _pending_endpoint_drag_state.reset();
  _pending_midpoint_drag_state.reset();
  _pending_circle_radius_drag_state.reset();
  _pending_segment_move_drag_state.reset();
}

// Replaces the whole selection, keeping the single index and the index set in step; an invalid
// index leaves the set empty, and a null node drops the node selection. It neither emits nor
// repaints, which is left to the callers.
void BeamSketchCanvas::select_segment_and_node(int index, const std::optional<QString>& node) {
  _selected_segment_index = index;
  _selected_segment_indices.clear();
  if (valid_index(index)) _selected_segment_indices.insert(index);
  _selected_node_key = node;
}

// Converts through the bounds and rectangle of the last paint, so callers check painted() first.
Json BeamSketchCanvas::drag_request(const QString& mode, const QPointF& point) const {
  const QPointF world = _world_point(point, _last_bounds, _last_rect);
  return Json{{"mode", to_utf8(mode)}, {"x", world.x()}, {"y", world.y()}};
}

void BeamSketchCanvas::_activate_endpoint_stretch_handle(int segment_index, const QString& endpoint) {
  const QString end = endpoint.trimmed().toLower() == "start" ? "start" : "end";
  // A segment that no longer exists disarms the current handle instead of leaving the old one
  // armed.
  if (!valid_index(segment_index)) {
    clear_stretch_handle();
    return;
  }
  const QString key = end_node_key(segment_index, end);
  select_segment_and_node(segment_index, key);
  _endpoint_drag_state.reset();
  _pending_endpoint_drag_state.reset();
  _line_anchor = Json();
  emit segment_selected(segment_index);
  emit node_selected(key);
  // Armed after the two selection signals, so that a directly connected slot that disarms the
  // handle cannot undo it.
  arm_stretch_handle(segment_index, end);
  update();
}

// Works out where the moving end should go while the other end stays fixed: the pointer in world
// coordinates, then the ortho lock, then a node to snap to. The moving end comes from the active
// drag, else from the armed handle, else it is "end".
Json BeamSketchCanvas::_stretch_payload_for_point(const QPointF& point, int segment_index) const {
  QString moving = "end";
  if (_endpoint_drag_state)
    moving = _endpoint_drag_state->endpoint;
  else if (const auto armed = armed_endpoint())
    moving = armed->second;
  const Json& row = valid_index(segment_index) ? _segments[static_cast<size_t>(segment_index)] : Json::object();
  const bool moving_start = moving == "start";
  const QPointF fixed(seg::_row_float(row, moving_start ? sk::end_x.key : sk::start_x.key),
                      seg::_row_float(row, moving_start ? sk::end_y.key : sk::start_y.key));
  const QPointF world = _world_point(point, _last_bounds, _last_rect);
  const QPointF d = world - fixed;
  // The larger offset picks the axis, and a tie goes to the horizontal. With the fixed end at (2,
  // 3) and the pointer at (6, 4), the offset is (4, 1), so under ortho the target is (6, 3).
  const bool horizontal = std::abs(d.x()) >= std::abs(d.y());
  QPointF target = world;
  if (_ortho_enabled) target = horizontal ? QPointF(world.x(), fixed.y()) : QPointF(fixed.x(), world.y());
  const QString own_start = end_node_key(segment_index, "start");
  const QString own_end = end_node_key(segment_index, "end");
  std::optional<QString> snap;
  double snap_distance = std::numeric_limits<double>::infinity();
  for (const ScreenNode& node : _screen_nodes) {
    // The span's own ends are left out: snapping to the fixed one would leave it without length,
    // and snapping to the moving one would hold it where it was.
    if (node.key == own_start || node.key == own_end) continue;
    if (_ortho_enabled) {
      std::pair<double, double> xy;
      // A key that cannot be read as coordinates cannot be checked against the locked axis, so its
      // node is passed over.
      try {
        xy = bs::_parse_node_key(to_utf8(node.key));
      } catch (...) {
        continue;
      }
      // Under ortho only nodes on the locked line qualify, within 0.0001 in world units; snapping
      // to another would tilt the span.
      if (horizontal ? std::abs(xy.second - fixed.y()) > 0.0001 : std::abs(xy.first - fixed.x()) > 0.0001) continue;
    }
    const double dist = distance(point, node.point);
    // Measured in screen pixels, so the reach of 14 is the same at every zoom. On a tie the later
    // node wins.
    if (dist <= 14.0 && dist <= snap_distance) {
      snap = node.key;
      snap_distance = dist;
    }
  }
  // x and y stay the pointer's target even when a node was found; snap_key only names that node
  // beside them.
  Json request{{"x", target.x()}, {"y", target.y()}};
  if (snap) request["snap_key"] = to_utf8(*snap);
  return request;
}

// ---- press ----------------------------------------------------------------------------------

void BeamSketchCanvas::mousePressEvent(QMouseEvent* event) {
  // The order of the tests is the rule here: the first match takes the press and returns. A left
  // press tries the armed handle, the node core when preferred, dimension texts, circle radius
  // handles, span middles, end handles, nodes and at last the spans; what none of them takes goes
  // to the base class.
  const QPointF point = event->position();
  const Qt::MouseButton button = event->button();

  if (button == Qt::LeftButton && _armed_stretch_handle) {
    if (painted() && armed_handle_hit_at(point)) {
      const auto armed = armed_endpoint();
      _endpoint_drag_state.reset();
      // The press only prepares the stretch; mouseMoveEvent starts it once the pointer has moved
      // far enough.
      _pending_endpoint_drag_state = PendingDrag{armed->first, armed->second, point};
      const QString key = end_node_key(armed->first, armed->second);
      select_segment_and_node(armed->first, key);
      emit segment_selected(armed->first);
      emit node_selected(key);
      update();
      return;
    }
    // A left press elsewhere disarms the handle and then goes through the tests below like any
    // other press.
    clear_stretch_handle();
  }
  if (button == Qt::LeftButton && _prefer_node_core_selection) {
    // Tested ahead of the handles and dimension texts, so a press close to a node's centre takes
    // the node even where one of those covers it, while a press farther out can still reach them.
    const double radius = _node_selection_priority_radius > 0 ? _node_selection_priority_radius : 8.0;
    if (const std::optional<NodeHit> node = node_hit_at_point(point, radius)) {
      clear_pending_drags();
      _line_anchor = Json();
      _selected_node_key = node->key;
      emit node_selected(node->key);
      update();
      return;
    }
  }
  if (button == Qt::RightButton && painted()) {
    if (const std::optional<NodeHit> node = first_node_under(point)) {
      // Selected and reported before the context request, so a slot that opens a menu already
      // finds the node selected. The return also leaves the segment context below as it was.
      _selected_node_key = node->key;
      emit node_selected(node->key);
      update();
      emit node_context_requested(node->key, event->globalPosition().toPoint());
      return;
    }
    if (const int index = _segment_hit_index(point, 12.0); index >= 0) {
      // Only the context is recorded; the event still goes on to the base class. The selection is
      // noted now, before the rest of the press can change it.
      _segment_context_previous_selection = _selected_segment_index;
      _segment_context_click_ratio = _segment_click_ratio(index, point);
      _segment_context_world_point = _world_point(point, _last_bounds, _last_rect);
    }
  }
  if (button == Qt::LeftButton && painted()) {
    for (auto it = _dimension_hits.rbegin(); it != _dimension_hits.rend(); ++it) {
      // An entry whose row has gone since the paint is skipped, and the search goes on to the
      // entries below it.
      if (!it->rect.contains(point) || !valid_index(it->index)) continue;
      clear_pending_drags();
      select_segment_and_node(it->index, std::nullopt);
      emit segment_selected(it->index);
      // The empty key reports that the node selection was dropped, matching the null node set
      // above.
      emit node_selected(QString());
      update();
      return;
    }
    auto center_hit = [&](const std::vector<CenterHit>& hits) -> const CenterHit* {
      for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        if (distance(point, it->center) <= (it->radius > 0 ? it->radius : 12.0)) return &*it;
      return nullptr;
    };
    if (const CenterHit* hit = center_hit(_circle_radius_hits)) {
      clear_pending_drags();
      select_segment_and_node(hit->index, std::nullopt);
      _circle_radius_drag_state.reset();
      // Remembers where the button went down and changes no geometry: a click without enough
      // movement only selects the circle.
      _pending_circle_radius_drag_state = PendingDrag{hit->index, {}, point};
      emit segment_selected(hit->index);
      update();
      return;
    }
    if (const CenterHit* hit = center_hit(_segment_mid_hits)) {
      clear_pending_drags();
      // The selected node is handed back in, so taking a span by its middle leaves the node
      // selection as it was.
      select_segment_and_node(hit->index, _selected_node_key);
      _midpoint_drag_state.reset();
      _pending_midpoint_drag_state = PendingDrag{hit->index, {}, point};
      emit segment_selected(hit->index);
      update();
      return;
    }
    if (const HandleHit* handle = endpoint_handle_at(point)) {
      const int index = handle->index;
      // Index and key are taken from the handle before the signals below, as slots may bring about
      // a new hit list.
      const QString key = end_node_key(index, handle->endpoint);
      clear_pending_drags();
      _line_anchor = Json();
      select_segment_and_node(index, key);
      _endpoint_drag_state.reset();
      // A single press on an end handle only selects that end. A double click arms it, and a press
      // on the armed end then prepares the stretch.
      clear_stretch_handle();
      emit node_selected(key);
      emit segment_selected(index);
      update();
      return;
    }
    if (const std::optional<NodeHit> node = first_node_under(point)) {
      clear_pending_drags();
      _line_anchor = Json();
      _selected_node_key = node->key;
      emit node_selected(node->key);
      update();
      return;
    }
    if (const int index = _segment_hit_index(point, 12.0); index >= 0) {
      // Moving comes before anchor capture: while move mode is on, a movable span gives no anchor.
      if (_move_enabled && _movable_segment_indexes.count(index)) {
        clear_pending_drags();
        _line_anchor = Json();
        select_segment_and_node(index, std::nullopt);
        emit segment_selected(index);
        _segment_move_drag_state.reset();
        _pending_segment_move_drag_state = PendingDrag{index, {}, point};
        update();
        return;
      }
      const double ratio = _segment_click_ratio(index, point);
      const Json& row = _segments[static_cast<size_t>(index)];
      // Only straight spans give an anchor, and only away from their ends: on a chord of 200
      // pixels the first and last 12 select the span instead.
      if (_line_anchor_capture_enabled && _segment_shape(row) == "line" && ratio > 0.06 && ratio < 0.94) {
        const double sx = seg::_row_float(row, sk::start_x.key), sy = seg::_row_float(row, sk::start_y.key);
        const double ex = seg::_row_float(row, sk::end_x.key), ey = seg::_row_float(row, sk::end_y.key);
        // The point is interpolated between the row's ends and rounded to two decimals, while the
        // ratio stays unrounded. From x 1.00 to 5.00, a ratio of 0.3 gives x 2.2.
        const Json anchor{{"segment_index", index},
                          {"x", round_half_even(sx + (ex - sx) * ratio, 2)},
                          {"y", round_half_even(sy + (ey - sy) * ratio, 2)},
                          {"ratio", ratio}};
        select_segment_and_node(index, std::nullopt);
        emit segment_selected(index);
        emit node_selected(QString());
        // Set between the selection signals and line_anchor_selected, so a slot connected directly
        // to the latter finds the canvas already holding the anchor.
        set_line_anchor(anchor);
        emit line_anchor_selected(anchor);
        return;
      }
      select_segment_and_node(index, std::nullopt);
      emit segment_selected(index);
      emit node_selected(QString());
      _line_anchor = Json();
      update();
      return;
    }
  }
  MasonrySketchCanvas::mousePressEvent(event);
}

// ---- double click -----------------------------------------------------------------------------

void BeamSketchCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  if (event->button() == Qt::LeftButton && painted()) {
    if (const HandleHit* handle = endpoint_handle_at(point)) {
      // A copy, because arming emits signals, and a hit list rebuilt by a slot would leave the
      // pointer and the endpoint reference dangling.
      const HandleHit hit = *handle;
      _activate_endpoint_stretch_handle(hit.index, hit.endpoint);
      event->accept();
      return;
    }
    // An end node of the selected span arms that end as its handle does. Other nodes under the
    // pointer are passed over, so the end is found even beneath a foreign node; when both ends
    // share one key, the start is armed.
    if (valid_index(_selected_segment_index)) {
      const QString start = end_node_key(_selected_segment_index, "start");
      const QString end = end_node_key(_selected_segment_index, "end");
      for (auto it = _node_hits.rbegin(); it != _node_hits.rend(); ++it) {
        if (distance(point, it->center) > (it->radius > 0 ? it->radius : 10.0)) continue;
        if (it->key != start && it->key != end) continue;
        _activate_endpoint_stretch_handle(_selected_segment_index, it->key == start ? "start" : "end");
        event->accept();
        return;
      }
    }
    if (const int index = _segment_hit_index(point, 12.0); index >= 0) {
      // The span is selected and reported before segment_double_clicked, so a slot of that signal
      // works on the new selection.
      select_segment_and_node(index, _selected_node_key);
      emit segment_selected(index);
      update();
      emit segment_double_clicked(index);
      event->accept();
      return;
    }
  }
  MasonrySketchCanvas::mouseDoubleClickEvent(event);
}

// ---- move and release -------------------------------------------------------------------------

// The request of one drag kind (0 radius, 1 midpoint, 2 move, 3 endpoint stretch) in one mode.
void BeamSketchCanvas::emit_drag_request(int signal, const PendingDrag& drag, const QString& mode,
                                         const QPointF& at) {
  switch (signal) {
    case 0: emit segment_radius_drag_requested(drag.index, drag_request(mode, at)); break;
    case 1: emit segment_midpoint_drag_requested(drag.index, drag_request(mode, at)); break;
    case 2: emit segment_move_requested(drag.index, drag_request(mode, at)); break;
    default: {
      // The payload reads the moving end from _endpoint_drag_state, so that state must still be
      // set when a stretch request is built, the "end" request included.
      Json request = _stretch_payload_for_point(at, drag.index);
      request["mode"] = to_utf8(mode);
      emit endpoint_stretch_requested(drag.index, drag.endpoint, request);
    }
  }
}

// Carries a press through two stages: it stays pending until the pointer has travelled the
// threshold, then becomes active with a "begin" request, and later moves send "update". Only moves
// that no drag takes reach the base class.
void BeamSketchCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  const bool left = event->buttons().testFlag(Qt::LeftButton);
  const double threshold = _drag_activation_threshold_px > 0 ? _drag_activation_threshold_px : 7.0;
  if (left) {
    struct Kind {
      std::optional<PendingDrag>* pending;
      std::optional<PendingDrag>* active;
      int signal;
    };
    const Kind kinds[] = {{&_pending_circle_radius_drag_state, &_circle_radius_drag_state, 0},
                          {&_pending_midpoint_drag_state, &_midpoint_drag_state, 1},
                          {&_pending_segment_move_drag_state, &_segment_move_drag_state, 2},
                          {&_pending_endpoint_drag_state, &_endpoint_drag_state, 3}};
    for (const Kind& kind : kinds) {
      if (!*kind.pending) continue;
      const PendingDrag drag = **kind.pending;
      // With a threshold of 7, a press at (100, 100) moved to (104, 104) has travelled about 5.7
      // pixels and is still a click; at (105, 105), about 7.07, the drag begins.
      if (distance(point, drag.origin) < threshold) return;
      if (valid_index(drag.index) && painted()) {
        kind.pending->reset();
        *kind.active = drag;
        if (kind.signal == 3) arm_stretch_handle(drag.index, drag.endpoint);
        // A move is relative: it starts where the button went down, so the span does not
        // trail the pointer by the activation distance.
        if (kind.signal == 2) {
          emit_drag_request(kind.signal, drag, "begin", drag.origin);
          emit_drag_request(kind.signal, drag, "update", point);
        } else {
          emit_drag_request(kind.signal, drag, "begin", point);
        }
        update();
        return;
      }
      // The span has gone or nothing valid is painted, so this press can no longer become a drag;
      // the loop goes on to the other kinds.
      kind.pending->reset();
    }
    for (const Kind& kind : kinds) {
      // The first active drag that can still be applied takes the move, so one event sends at most
      // one "update".
      if (!*kind.active || !painted() || !valid_index((*kind.active)->index)) continue;
      emit_drag_request(kind.signal, **kind.active, "update", point);
      return;
    }
  }
  MasonrySketchCanvas::mouseMoveEvent(event);
}

void BeamSketchCanvas::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  if (event->button() == Qt::LeftButton) {
    for (std::optional<PendingDrag>* pending : {&_pending_circle_radius_drag_state, &_pending_midpoint_drag_state,
                                                &_pending_segment_move_drag_state, &_pending_endpoint_drag_state}) {
      if (!*pending) continue;
      // Still pending means the threshold was never reached: it was a click, its selection was
      // made on the press, and no drag request goes out.
      pending->reset();
      return;
    }
    if (painted()) {
      for (const auto& [active, signal] :
           {std::pair{&_circle_radius_drag_state, 0}, std::pair{&_midpoint_drag_state, 1},
            std::pair{&_segment_move_drag_state, 2}, std::pair{&_endpoint_drag_state, 3}}) {
        if (!*active) continue;
        // A copy, since for every kind but the stretch the state is reset before the request is
        // sent.
        const PendingDrag drag = **active;
        // The stretch handle stays armed until its end request has gone out.
        if (signal != 3) active->reset();
        // A drag whose span has gone sends no "end" request, yet its state is cleared all the
        // same.
        if (valid_index(drag.index)) emit_drag_request(signal, drag, "end", point);
        if (signal == 3) {
          active->reset();
          clear_stretch_handle();
          update();
        }
        return;
      }
    }
  }
  _endpoint_drag_state.reset();
  _midpoint_drag_state.reset();
  _segment_move_drag_state.reset();
  MasonrySketchCanvas::mouseReleaseEvent(event);
}

}  // namespace kalvoro::ui
