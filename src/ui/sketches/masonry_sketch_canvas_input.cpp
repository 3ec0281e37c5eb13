// Pointer and keyboard handling of the segment-chain canvas: hit tests on the caches of
// the last paint, selection, endpoint and marker drags, the armed stretch, the detach
// toggle, panning, wheel zoom and Delete. During a gesture only the canvas's own copies
// change; the owner hears of it when the gesture ends.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <limits>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_interaction.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/segment_view.h"
#include "core/geometry/sketch_rows.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/masonry_sketch_canvas.h"

namespace kalvoro::ui {

namespace seg = geometry::segment;

namespace {

double distance(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Whether the point lies within the radius of the centre, as distance() <= radius: the
// hypotenuse is never shorter than either leg, so a leg beyond the radius settles a miss
// without the square root.
bool within(const QPointF& point, const QPointF& center, double radius) {
  if (std::fabs(point.x() - center.x()) > radius || std::fabs(point.y() - center.y()) > radius) return false;
  return distance(point, center) <= radius;
}

// Rounding slack for the box test, far above the error of any distance in pixels.
constexpr double kBoxSlackPx = 1.0;

// The row's wall height for an endpoint move: 4.0 m when unreadable, at least 0.1 m.
double row_height(const Json& row) {
  return std::max(
      seg::kMinimumHeight,
      seg::_safe_float(seg::_row_value(row, geometry::rows::segment_keys::height_m.key), seg::kDefaultHeight));
}

}  // namespace

// ---- hit tests ------------------------------------------------------------------------

double MasonrySketchCanvas::_segment_hit_distance(int index, const QPointF& point) const {
  // An index outside the segment list counts as infinitely far, which no finite tolerance admits,
  // so a stray index turns into a miss rather than an invalid access.
  if (index < 0 || index >= static_cast<int>(_screen_segments.size())) return std::numeric_limits<double>::infinity();
  // The cached path is measured where there is one; the straight line between the two ends stands
  // in for a segment without a path.
  if (index < static_cast<int>(_screen_segment_paths.size())) {
    return seg::_screen_path_distance(point, _screen_segment_paths[static_cast<size_t>(index)]);
  }
  const ScreenSegment& screen = _screen_segments[static_cast<size_t>(index)];
  return seg::_distance(point, screen.start, screen.end);
}

// Takes the bounding box together with the point count and both ends. path_may_hit compares those
// with the live path to notice that it was refilled after the box was taken.
MasonrySketchCanvas::PathBox MasonrySketchCanvas::path_box(const std::vector<QPointF>& path) {
  PathBox entry;
  entry.points = path.size();
  if (!path.empty()) {
    double left = path.front().x(), right = left, top = path.front().y(), bottom = top;
    for (const QPointF& p : path) {
      left = std::min(left, p.x());
      right = std::max(right, p.x());
      top = std::min(top, p.y());
      bottom = std::max(bottom, p.y());
    }
    // A point off the number line would escape the box: such a path is always measured.
    entry.finite = std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom);
    // The extremes alone don't reveal a NaN in the middle of the path: comparisons with NaN are
    // false, so std::min and std::max keep their earlier value. Each point is therefore checked
    // once more.
    for (const QPointF& p : path) entry.finite = entry.finite && std::isfinite(p.x()) && std::isfinite(p.y());
    entry.box = QRectF(QPointF(left, top), QPointF(right, bottom));
    entry.start = path.front();
    entry.end = path.back();
  }
  return entry;
}

// Boxes are kept in path order, so entry i belongs to segment i. The grid is built from these
// boxes, hence it is marked stale here and rebuilt at the next segments_near.
void MasonrySketchCanvas::take_path_boxes() const {
  path_boxes_.clear();
  path_boxes_.reserve(_screen_segment_paths.size());
  for (const std::vector<QPointF>& path : _screen_segment_paths) path_boxes_.push_back(path_box(path));
  segment_grid_stale_ = true;
}

// The result is a buffer shared by all calls and overwritten by the next one. Finish walking it
// before asking again; the two hit tests below call nothing in their loops that refills it.
const std::vector<int>& MasonrySketchCanvas::segments_near(const QPointF& point, double reach) const {
  // Called for its side effect: it retakes the boxes when their number no longer matches the
  // paths, which in turn marks the grid stale for the test below.
  path_boxes();
  if (segment_grid_stale_) {
    constexpr double kOffTheLine = std::numeric_limits<double>::quiet_NaN();
    std::vector<QRectF> boxes;
    boxes.reserve(path_boxes_.size());
    for (const PathBox& entry : path_boxes_) {
      // A path that isn't finite still gets an entry, a NaN rectangle, instead of being left out.
      // Skipping it would shift the later entries, and grid numbers would stop being segment
      // indices.
      boxes.push_back(entry.finite ? entry.box : QRectF(kOffTheLine, kOffTheLine, 0.0, 0.0));
    }
    segment_grid_.build(boxes);
    segment_grid_stale_ = false;
  }
  segment_grid_.candidates(point, reach, segment_found_);
  // Segments beyond the paths (none after a paint) are measured by their ends as before.
  for (size_t i = _screen_segment_paths.size(); i < _screen_segments.size(); ++i) {
    segment_found_.push_back(static_cast<int>(i));
  }
  return segment_found_;
}

const std::vector<MasonrySketchCanvas::PathBox>& MasonrySketchCanvas::path_boxes() const {
  // Only the number of paths is compared here. Whether a single path still fits its box is checked
  // in path_may_hit by point count and ends.
  if (path_boxes_.size() != _screen_segment_paths.size()) take_path_boxes();
  return path_boxes_;
}

// A cheap filter ahead of the exact distance. False means the segment can't be within the
// tolerance; true means it must be measured, and each doubtful case (no box, endless tolerance,
// refilled or non-finite path) answers true.
bool MasonrySketchCanvas::path_may_hit(size_t index, const QPointF& point, double tolerance) const {
  if (index >= path_boxes_.size() || index >= _screen_segment_paths.size() || !std::isfinite(tolerance)) return true;
  const PathBox& entry = path_boxes_[index];
  const std::vector<QPointF>& path = _screen_segment_paths[index];
  // A path refilled since its box was taken is measured in full.
  if (entry.points != path.size()) return true;
  if (entry.points < 2) return false;  // measured as infinitely far
  if (!entry.finite) return true;
  // The point count can stay the same while the path moves, after a pan for instance, so the ends
  // are compared too, exactly and without tolerance.
  if (path.front().x() != entry.start.x() || path.front().y() != entry.start.y() || path.back().x() != entry.end.x() ||
      path.back().y() != entry.end.y()) {
    return true;
  }
  // With a tolerance of 10 the reach is 11, so a box from x = 100 to 200 lets through points from
  // x = 89 to 211. The slack may cost an extra measurement but doesn't widen the hit, since the
  // caller compares the real distance with the plain tolerance.
  const double reach = tolerance + kBoxSlackPx;
  return point.x() >= entry.box.left() - reach && point.x() <= entry.box.right() + reach &&
         point.y() >= entry.box.top() - reach && point.y() <= entry.box.bottom() + reach;
}

// Returns the nearest segment within the tolerance, or -1 when there is none. The grid narrows the
// list, the box test drops more, and only the rest have their distance measured.
int MasonrySketchCanvas::_segment_hit_index(const QPointF& point, double tolerance) const {
  int nearest = -1;
  double nearest_distance = std::numeric_limits<double>::infinity();
  // Ascending, as the whole list was walked: of two equally near segments the later wins.
  for (int i : segments_near(point, tolerance + kBoxSlackPx)) {
    // The candidates are numbered by path, so a list with more paths than segments could name an
    // index that has no segment.
    if (i >= static_cast<int>(_screen_segments.size())) continue;
    if (!path_may_hit(static_cast<size_t>(i), point, tolerance)) continue;
    const double d = _segment_hit_distance(i, point);
    // Suppose segments 2 and 5 both lie 3.0 px away: 2 is taken first, then 5 passes the second
    // test by equality and replaces it, so 5 is returned. A strict comparison would keep 2.
    if (d <= tolerance && d <= nearest_distance) {
      nearest = i;
      nearest_distance = d;
    }
  }
  return nearest;
}

// Decides whether a left press pans and which cursor hovering shows. Handles, nodes and markers
// are asked first with their own radii; for segments the first one within the tolerance settles
// it, so no nearest is sought.
bool MasonrySketchCanvas::_point_hits_empty_space(const QPointF& point) const {
  if (handle_at(point) || node_at(point) || marker_at(point)) return false;
  for (int i : segments_near(point, seg::kSegmentHitTolerancePx + kBoxSlackPx)) {
    if (i >= static_cast<int>(_screen_segments.size())) continue;
    if (!path_may_hit(static_cast<size_t>(i), point, seg::kSegmentHitTolerancePx)) continue;
    if (_segment_hit_distance(i, point) <= seg::kSegmentHitTolerancePx) return false;
  }
  return true;
}

double MasonrySketchCanvas::_segment_ratio_from_screen_point(int index, const QPointF& point) const {
  // Without a segment to project onto, the middle stands in, so callers get a usable ratio.
  if (index < 0 || index >= static_cast<int>(_screen_segments.size())) return 0.5;
  const ScreenSegment& screen = _screen_segments[static_cast<size_t>(index)];
  // A lasting empty vector gives the reference below something to bind to. With a temporary in its
  // place, the conditional would yield a copy of the whole path on each call.
  static const std::vector<QPointF> no_path;
  const std::vector<QPointF>& path =
      index < static_cast<int>(_screen_segment_paths.size()) ? _screen_segment_paths[static_cast<size_t>(index)] : no_path;
  return seg::_screen_path_ratio(point, path, screen.start, screen.end);
}

// Walks backwards so that of overlapping handles the last one in the list wins. The pointer leads
// into the hit list itself, so copy what is needed before emitting a signal or doing anything else
// that may refill the list.
const MasonrySketchCanvas::HandleHit* MasonrySketchCanvas::handle_at(const QPointF& point) const {
  for (auto hit = _segment_handle_hits.rbegin(); hit != _segment_handle_hits.rend(); ++hit) {
    if (within(point, hit->center, hit->radius)) return &*hit;
  }
  return nullptr;
}

// The last drawn entry that holds the point, from the few near it.
const MasonrySketchCanvas::MarkerHit* MasonrySketchCanvas::marker_at(const QPointF& point) const {
  const std::vector<int>& near = hits_near(marker_grid_, _marker_hits, point);
  for (auto i = near.rbegin(); i != near.rend(); ++i) {
    const MarkerHit& hit = _marker_hits[static_cast<size_t>(*i)];
    if (within(point, hit.center, hit.radius)) return &hit;
  }
  return nullptr;
}

// Works as marker_at does: the grid supplies indices into _node_hits, the walk runs from the last
// to the first, and the pointer holds only as long as the list is unchanged.
const MasonrySketchCanvas::NodeHit* MasonrySketchCanvas::node_at(const QPointF& point) const {
  const std::vector<int>& near = hits_near(node_grid_, _node_hits, point);
  for (auto i = near.rbegin(); i != near.rend(); ++i) {
    const NodeHit& hit = _node_hits[static_cast<size_t>(*i)];
    if (within(point, hit.center, hit.radius)) return &hit;
  }
  return nullptr;
}

// Nodes are filtered before the search, so a refused node can't hide an admitted one slightly
// farther away. An empty admits lets all nodes through.
std::optional<MasonrySketchCanvas::ScreenNode> MasonrySketchCanvas::nearest_node(
    const QPointF& point, double radius, const std::function<bool(const QString&)>& admits) const {
  std::vector<QPointF> points;
  std::vector<const ScreenNode*> nodes;
  points.reserve(_screen_nodes.size());
  nodes.reserve(_screen_nodes.size());
  for (const ScreenNode& node : _screen_nodes) {
    if (admits && !admits(node.key)) continue;
    points.push_back(node.point);
    // Kept in step with points, because the search returns a position in the filtered list. With
    // nodes A, B and C and B refused, position 1 means C.
    nodes.push_back(&node);
  }
  const int found = seg::_nearest_point_index(points, point, radius);
  if (found < 0) return std::nullopt;
  return *nodes[static_cast<size_t>(found)];
}

// The index must lie within _segments; it isn't checked here, so callers do that first. An
// endpoint other than "start" is read as the end.
QString MasonrySketchCanvas::endpoint_node_key(int index, const QString& endpoint) const {
  const auto [start, end] = seg::_segment_node_keys(_segments[static_cast<size_t>(index)]);
  return to_qstring(endpoint == "start" ? start : end);
}

// Hands out the canvas's own list, so a drag edits the rows in place and the release sends them
// on. An unknown type gives null, which the caller must test.
Json* MasonrySketchCanvas::marker_list(const QString& type) {
  if (type == MARKER_OPENING) return &_openings;
  if (type == MARKER_PRACTICAL_COLUMN) return &_kp;
  if (type == MARKER_PRACTICAL_BEAM) return &_bp;
  if (type == MARKER_MAIN_COLUMN) return &_k;
  return nullptr;
}

bool MasonrySketchCanvas::_main_column_node_occupied(const QString& node_key, std::optional<int> ignore_index) const {
  return seg::_main_column_node_occupied(_k, to_utf8(node_key), ignore_index);
}

// ---- selection ------------------------------------------------------------------------

void MasonrySketchCanvas::_apply_segment_selection(int index, bool ctrl_toggle) {
  const int count = static_cast<int>(_segments.size());
  const auto next =
      seg::_select_segment({_selected_segment_index, _selected_segment_indices}, index, count, ctrl_toggle);
  // No result means there is nothing to change: selection, signal and repaint are all skipped.
  if (!next) return;
  // An index outside the list, such as the -1 of a press that hit no segment, also drops the
  // selected node.
  if (index < 0 || index >= count) _selected_node_key.reset();
  _selected_segment_index = next->primary;
  _selected_segment_indices = next->indices;
  emit segment_selected(_selected_segment_index);
  update();
}

// Replaces the whole selection without a signal or repaint; the caller sends both. A negative
// index leaves the set empty, as for a marker without a segment.
void MasonrySketchCanvas::select_alone(int index) {
  _selected_segment_index = index;
  _selected_segment_indices.clear();
  if (index >= 0) _selected_segment_indices.insert(index);
}

// ---- armed stretch --------------------------------------------------------------------

void MasonrySketchCanvas::arm_stretch_handle(int segment_index, const QString& endpoint) {
  // Arming an index that doesn't exist disarms instead, so an earlier handle isn't left waiting
  // for a click the user meant for another segment.
  if (segment_index < 0 || segment_index >= static_cast<int>(_segments.size())) {
    clear_stretch_handle();
    return;
  }
  // Text is normalised to one of two values: " Start " becomes "start", and whatever isn't "start"
  // becomes "end". Later comparisons rely on this exact spelling.
  _armed_stretch_handle = ArmedHandle{segment_index, endpoint.trimmed().toLower() == "start" ? "start" : "end"};
  setCursor(Qt::CrossCursor);
  update();
}

void MasonrySketchCanvas::clear_stretch_handle() {
  // With nothing armed the cursor must stay as it is, since it may belong to a pan or a drag.
  if (!_armed_stretch_handle) return;
  _armed_stretch_handle.reset();
  unsetCursor();
  update();
}

// Places the armed endpoint at the click. True means the press is used up; false lets handle_press
// go on and treat it as an ordinary click.
bool MasonrySketchCanvas::_apply_armed_stretch(const QPointF& point) {
  if (!_armed_stretch_handle || !view_is_valid()) return false;
  const int index = _armed_stretch_handle->index;
  const QString endpoint = _armed_stretch_handle->endpoint;
  if (index < 0 || index >= static_cast<int>(_segments.size())) {
    clear_stretch_handle();
    return false;
  }
  const QPointF world = _world_point(point, _last_bounds, _last_rect);
  const Json& row = _segments[static_cast<size_t>(index)];
  const double height = row_height(row);
  const auto [own_start, own_end] = seg::_segment_node_keys(row);
  const QString start_key = to_qstring(own_start), end_key = to_qstring(own_end);
  // Both of the segment's own nodes are refused: one is where the endpoint already stands, and
  // joining it to the other would leave the segment without length.
  const auto target = nearest_node(point, seg::kEndpointSnapRadiusPx,
                                   [&](const QString& key) { return key != start_key && key != end_key; });
  const std::string side = to_utf8(endpoint);
  Json rows;
  QString moved_key;
  if (target) {
    // The position comes from the node's key, not from the click, so the endpoint lands on the
    // node itself even when the click was some pixels off.
    const auto at = seg::_parse_node_key(to_utf8(target->key));
    rows = seg::_connect_endpoint_to_node(_segments, index, side, at.x, at.y, height);
    moved_key = target->key;
  } else {
    rows = seg::_move_shared_endpoint(_segments, index, side, world.x(), world.y(), height);
    moved_key = to_qstring(seg::_node_key(world.x(), world.y()));
  }
  // Sent before the rows are replaced, so a directly connected listener that reads the canvas
  // still finds the chain as it was.
  emit drag_started();
  _segments = std::move(rows);
  rows_changed();
  _selected_segment_index = index;
  _selected_node_key = moved_key;
  emit segments_changed(_segments);
  clear_stretch_handle();
  update();
  return true;
}

// ---- drags ----------------------------------------------------------------------------

void MasonrySketchCanvas::start_pan(const QPointF& point, Qt::MouseButton button) {
  // The button is remembered because only its own release ends the pan; the last position is the
  // base for the next step.
  _pan_active = true;
  _pan_button = button;
  _pan_last_pos = point;
  setCursor(Qt::ClosedHandCursor);
}

// Each step starts from the snapshot taken at the press, not from the previous step. Moving over a
// node and away again thus leaves no trace of the brief connection, and rounding doesn't add up.
void MasonrySketchCanvas::move_dragged_endpoint(const QPointF& point) {
  const int index = _drag_segment_index;
  if (!view_is_valid() || index >= static_cast<int>(_drag_segments_snapshot.size())) return;
  const QPointF world = _world_point(point, _last_bounds, _last_rect);
  const Json& row = _drag_segments_snapshot[static_cast<size_t>(index)];
  const double height = row_height(row);
  // Only nodes of the chain as it stood at the press, so the endpoint never snaps to
  // where it stands itself.
  if (drag_snap_keys_index_ != index) {
    // Collected at the first move of a drag and reused for the following ones, as the snapshot
    // stays the same. Press and release both set the index to -1, which forces a new set for the
    // next drag.
    drag_snap_keys_.clear();
    for (const std::string& key : seg::_endpoint_snap_candidate_keys(_drag_segments_snapshot, index)) {
      drag_snap_keys_.insert(to_qstring(key));
    }
    drag_snap_keys_index_ = index;
  }
  const auto target = nearest_node(point, seg::kEndpointSnapRadiusPx,
                                   [&](const QString& key) { return drag_snap_keys_.contains(key); });
  const std::string endpoint = to_utf8(_drag_segment_endpoint);
  if (target) {
    const auto at = seg::_parse_node_key(to_utf8(target->key));
    _segments = seg::_connect_endpoint_to_node(_drag_segments_snapshot, index, endpoint, at.x, at.y, height);
    _snap_target_key = target->key;
    _selected_node_key = target->key;
  } else {
    _segments = seg::_move_shared_endpoint(_drag_segments_snapshot, index, endpoint, world.x(), world.y(), height);
    _snap_target_key.reset();
    _selected_node_key = to_qstring(seg::_node_key(world.x(), world.y()));
  }
  // Follows each replacement of _segments, here as in the armed stretch and the detach toggle. The
  // owner's signal waits for the release.
  rows_changed();
  _selected_segment_index = index;
  update();
}

// A main column looks for a node first and falls back to sliding along its segment; other markers
// only slide. The segment is the one noted at the press, so a marker doesn't change over to a
// neighbour on the way.
void MasonrySketchCanvas::_update_drag(const QPointF& point) {
  if (!_drag_target) return;
  const MarkerHit target = *_drag_target;
  const bool main_column = target.type == MARKER_MAIN_COLUMN;
  Json* rows = marker_list(target.type);
  if (!rows || target.index < 0 || target.index >= static_cast<int>(rows->size())) return;
  Json& row = (*rows)[static_cast<size_t>(target.index)];
  if (main_column) {
    // Cleared at each step, so the warning at release concerns the last position only. Crossing an
    // occupied node and dropping elsewhere gives no warning.
    _blocked_main_column_node_key.reset();
    if (const auto candidate = nearest_node(point, seg::kMainColumnSnapRadiusPx, {})) {
      // The dragged column's own index is left out of the check; otherwise the node it already
      // stands on would count as occupied.
      if (_main_column_node_occupied(candidate->key, target.index)) {
        _blocked_main_column_node_key = candidate->key;
      } else {
        row = seg::_main_column_on_node(row, to_utf8(candidate->key), target.segment_index, _segments);
      }
      // Near a node the step ends here in both cases. On an occupied node the column keeps its
      // last place instead of sliding along the segment.
      update();
      return;
    }
  }
  if (target.segment_index < 0 || target.segment_index >= static_cast<int>(_segments.size())) return;
  row = seg::_marker_on_segment(row, main_column, target.segment_index,
                                _segment_ratio_from_screen_point(target.segment_index, point));
  update();
}

// ---- event handlers -------------------------------------------------------------------

void MasonrySketchCanvas::mousePressEvent(QMouseEvent* event) {
  run_user_action(this, [&] { handle_press(event); });
}

void MasonrySketchCanvas::mouseMoveEvent(QMouseEvent* event) {
  run_user_action(this, [&] { handle_move(event); });
}

void MasonrySketchCanvas::mouseReleaseEvent(QMouseEvent* event) {
  run_user_action(this, [&] { handle_release(event); });
}

void MasonrySketchCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  run_user_action(this, [&] { handle_double_click(event); });
}

void MasonrySketchCanvas::wheelEvent(QWheelEvent* event) {
  run_user_action(this, [&] { handle_wheel(event); });
}

void MasonrySketchCanvas::keyPressEvent(QKeyEvent* event) {
  // Delete is taken only when something is selected; otherwise the key goes on to the base class.
  // The rows stay untouched here, as the signal merely asks the owner to remove them.
  if (event->key() == Qt::Key_Delete) {
    const QList<int> indices = _selected_segment_indices_sorted();
    if (!indices.isEmpty()) {
      emit delete_segments_requested(indices);
      event->accept();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

void MasonrySketchCanvas::handle_press(QMouseEvent* event) {
  // Key events go to the focused widget, so without this Delete wouldn't reach the canvas after a
  // click.
  setFocus(Qt::MouseFocusReason);
  const QPointF point = event->position();
  const QPoint global = event->globalPosition().toPoint();
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  const Qt::MouseButton button = event->button();

  if (button == Qt::LeftButton && _armed_stretch_handle && _apply_armed_stretch(point)) return;
  // While a handle is armed, a right press cancels it and does nothing more, so no context menu
  // opens.
  if (button == Qt::RightButton && _armed_stretch_handle) {
    clear_stretch_handle();
    return;
  }
  if (button == Qt::MiddleButton) {
    start_pan(point, Qt::MiddleButton);
    return;
  }
  if (button == Qt::LeftButton && _prefer_node_core_selection) {
    // In this mode nodes come before handles and markers, and one common radius replaces each
    // hit's own. The grid is asked with that same radius, as a smaller query could miss nodes the
    // test below would accept.
    const double radius = _node_selection_priority_radius > 0 ? _node_selection_priority_radius : seg::kNodeFirstRadiusPx;
    const std::vector<int>& near = hits_near(node_grid_, _node_hits, point, radius);
    for (auto i = near.rbegin(); i != near.rend(); ++i) {
      const NodeHit& hit = _node_hits[static_cast<size_t>(*i)];
      if (distance(point, hit.center) <= radius) {
        // Copied before the signal, because a listener may cause the hit list to be refilled and
        // the reference to dangle.
        const QString key = hit.key;
        _selected_node_key = key;
        emit node_selected(key);
        update();
        return;
      }
    }
  }
  if (button == Qt::LeftButton) {
    // Handles are tried before markers and nodes, so a left press where they overlap starts an
    // endpoint drag.
    if (const HandleHit* handle = handle_at(point)) {
      _drag_segment_index = handle->index;
      _drag_segment_endpoint = handle->endpoint;
      // Taken before drag_started goes out; all steps of the drag and its snap candidates are
      // worked out from this copy.
      _drag_segments_snapshot = _segments;
      drag_snap_keys_index_ = -1;
      emit drag_started();
      setCursor(Qt::SizeAllCursor);
      return;
    }
  }
  // A right press tries marker, then handle, then segment. If none is hit it continues to the node
  // test and the plain selection below.
  if (button == Qt::RightButton) {
    if (const MarkerHit* found = marker_at(point)) {
      const MarkerHit marker = *found;
      select_alone(marker.segment_index);
      if (!marker.node_key.isEmpty()) {
        _selected_node_key = marker.node_key;
        emit node_selected(marker.node_key);
      }
      // The selection is updated and announced before the context request, so the owner already
      // knows the selected segment when it opens a menu.
      emit segment_selected(_selected_segment_index);
      update();
      emit marker_context_requested(marker.type, marker.index, global);
      return;
    }
    if (const HandleHit* found = handle_at(point)) {
      const HandleHit handle = *found;
      select_alone(handle.index);
      // endpoint_node_key doesn't check its index, and the handle was recorded at the last paint,
      // so the index is tested against the present rows.
      if (handle.index >= 0 && handle.index < static_cast<int>(_segments.size())) {
        const QString key = endpoint_node_key(handle.index, handle.endpoint);
        _selected_node_key = key;
        emit node_selected(key);
      }
      emit segment_selected(_selected_segment_index);
      update();
      emit segment_handle_context_requested(handle.index, handle.endpoint, global);
      return;
    }
    const int index = _segment_hit_index(point);
    if (index >= 0) {
      _apply_segment_selection(index, false);
      emit segment_context_requested(index, global);
      return;
    }
  }
  if (button != Qt::RightButton) {
    if (const MarkerHit* found = marker_at(point)) {
      const MarkerHit marker = *found;
      // From here on handle_move passes each step to _update_drag, until the release clears the
      // target.
      _drag_target = marker;
      select_alone(marker.segment_index);
      if (!marker.node_key.isEmpty()) {
        _selected_node_key = marker.node_key;
        emit node_selected(marker.node_key);
      }
      emit drag_started();
      emit segment_selected(_selected_segment_index);
      update();
      return;
    }
  }
  if (const NodeHit* found = node_at(point)) {
    const QString key = found->key;
    _selected_node_key = key;
    emit node_selected(key);
    update();
    return;
  }
  const int index = _segment_hit_index(point);
  // A left press on empty space pans and leaves the selection alone. The other buttons go on to
  // the selection below, where -1 clears it.
  if (button == Qt::LeftButton && index < 0 && _point_hits_empty_space(point)) {
    start_pan(point, Qt::LeftButton);
    return;
  }
  // Ctrl toggles only when a segment was hit; a miss is passed on as a plain selection.
  _apply_segment_selection(index, ctrl && index >= 0);
  QWidget::mousePressEvent(event);
}

void MasonrySketchCanvas::handle_move(QMouseEvent* event) {
  const QPointF point = event->position();
  if (_pan_active) {
    // The offset grows by the step since the last event: from (100, 100) to (104, 97) adds (4,
    // -3). The last position must move along, or the same distance would be added again.
    _view_offset += point - _pan_last_pos;
    _pan_last_pos = point;
    update();
    return;
  }
  if (_drag_segment_index >= 0) {
    move_dragged_endpoint(point);
    return;
  }
  if (_drag_target) {
    _update_drag(point);
    return;
  }
  if (_point_hits_empty_space(point)) {
    setCursor(Qt::OpenHandCursor);
  } else {
    unsetCursor();
  }
  QWidget::mouseMoveEvent(event);
}

void MasonrySketchCanvas::handle_release(QMouseEvent* event) {
  const QPointF point = event->position();
  // Releasing another button during a pan doesn't end it, as with a left click while the middle
  // button is held.
  if (_pan_active && event->button() == _pan_button) {
    _pan_active = false;
    _pan_button = Qt::NoButton;
    setCursor(_point_hits_empty_space(point) ? Qt::OpenHandCursor : Qt::ArrowCursor);
    return;
  }
  if (_drag_target) {
    // All four lists are sent whichever marker was dragged, and also when the press was released
    // without a move.
    emit marker_moved(_openings, _kp, _k, _bp);
    // The drag ends before the box runs its own event loop.
    _drag_target.reset();
    if (_blocked_main_column_node_key) {
      _blocked_main_column_node_key.reset();
      themed_warning(this, "Sketch K", "Node ini sudah berisi kolom K. Pilih node lain.");
    }
  }
  if (_drag_segment_index >= 0) {
    // Goes out while the drag state is still set; the fields are put back to their resting values
    // afterwards.
    emit segments_changed(_segments);
    _drag_segment_index = -1;
    _drag_segment_endpoint = "end";
    _drag_segments_snapshot = Json::array();
    drag_snap_keys_index_ = -1;
    _snap_target_key.reset();
    unsetCursor();
  }
  QWidget::mouseReleaseEvent(event);
}

void MasonrySketchCanvas::handle_double_click(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (const HandleHit* found = handle_at(event->position())) {
      const HandleHit handle = *found;
      emit drag_started();
      if (handle.index >= 0 && handle.index < static_cast<int>(_segments.size())) {
        const std::string endpoint = to_utf8(handle.endpoint);
        const char* flag = endpoint == "start" ? "start_detached" : "end_detached";
        // A missing flag counts as attached, so the first double click on such an endpoint
        // detaches it and the next one attaches it again.
        const bool detached = to_bool(seg::_row_value(_segments[static_cast<size_t>(handle.index)], flag), false);
        _segments = seg::_set_endpoint_detached(_segments, handle.index, endpoint, !detached);
        rows_changed();
        _selected_segment_index = handle.index;
        // Read from the rows after the change, so the selection names the node the endpoint has
        // now.
        _selected_node_key = endpoint_node_key(handle.index, handle.endpoint);
      }
      emit segments_changed(_segments);
      update();
      return;
    }
  }
  QWidget::mouseDoubleClickEvent(event);
}

void MasonrySketchCanvas::handle_wheel(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // A purely horizontal wheel step has a vertical delta of 0 and is left to the base class, as is
  // a wheel over an empty chain or before a valid view exists.
  if (_segments.empty() || !view_is_valid() || delta == 0) {
    QWidget::wheelEvent(event);
    return;
  }
  const QPointF point = event->position();
  // The world point under the pointer has to be found with the old scale, before the next line
  // changes it.
  const QPointF world = _world_point(point, _last_bounds, _last_rect);
  _view_scale = seg::_wheel_zoom_scale(_view_scale, delta);
  // Keeps that world point under the pointer. If the new scale would draw it at (220, 150) with
  // the pointer at (200, 150), the offset changes by (-20, 0) and brings it back.
  _view_offset += point - _screen_point(world, _last_bounds, _last_rect);
  update();
  event->accept();
}

}  // namespace kalvoro::ui
