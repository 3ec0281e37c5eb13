/*
 * Turns JSON rows of axes and items into world geometry in metres, fits that into a view, and
 * writes drag edits back into rows. A row yields a centre, a shape and an outline; item_geometry
 * gathers these with the bounds, and the framing rectangles and node owners are then computed from
 * that result without rereading the rows. Nodes come from the axes alone and are told apart by
 * their text key, which joins a crossing to an axis end at the same place. Nothing computed is
 * kept between calls, so update_node_items needs the owners that an earlier node_items call
 * returned.
 */
#include "core/geometry/grid_sketch_layout.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>
#include <unordered_map>

#include "core/common/convert.h"
#include "core/common/custom_profile_keys.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/box_grid.h"
#include "core/geometry/column_sketch_rows.h"
#include "core/geometry/column_values.h"
#include "core/geometry/footing_sketch_rows.h"
#include "core/geometry/grid_sketch.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::grid_sketch {
namespace {

// Degrees. Smaller turns are skipped, so an unturned outline keeps its corners free of sine and
// cosine rounding.
constexpr double kRotationTolerance = 1e-9;
// Floor for the world sides the fit divides by, so a rectangle of zero size still gives a finite
// scale.
constexpr double kMinimumFitExtent = 0.001;
// Floor for the scale in to_world, which keeps it from dividing by zero; below it to_world no
// longer exactly undoes to_screen.
constexpr double kMinimumInverseScale = 0.001;

// Running bounding box. The empty flag lets the first point set all four limits, so the initial
// zeros don't count as a point: adding (5, 7) first gives 5 to 5 and 7 to 7, not 0 to 5.
struct Extent {
  double min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0;
  bool empty = true;

  void add(double x, double y) {
    if (empty) {
      min_x = max_x = x;
      min_y = max_y = y;
      empty = false;
      return;
    }
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }
  void add(const QRectF& rect) {
    add(rect.left(), rect.top());
    add(rect.right(), rect.bottom());
  }
};

// Anything but an array, null included, reads as no rows. The static keeps the returned reference
// valid after the call; for an array the reference is into the caller's value, which must outlive
// it.
const Json& rows_of(const Json& list) {
  static const Json empty = Json::array();
  return list.is_array() ? list : empty;
}

// The lowest matching index wins when several positions lie within the tolerance; -1 means none
// does.
int first_index_within(const std::vector<double>& positions, double value) {
  for (size_t i = 0; i < positions.size(); ++i) {
    if (std::fabs(positions[i] - value) <= kAxisPositionTolerance) return static_cast<int>(i);
  }
  return -1;
}

// A missing, non-string, blank or malformed key all give nullopt, so the caller can fall back
// without handling exceptions.
std::optional<PointXY> parsed_node_key(const Json& row) {
  const Json* key = find_key(row, rows::grid_node_keys::node_key.key);
  if (key == nullptr || !key->is_string()) return std::nullopt;
  const std::string text = trim(key->get_ref<const std::string&>());
  if (text.empty()) return std::nullopt;
  try {
    return _parse_node_key(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A drawn size of an item row.
double drawn_size(const Json& row, std::string_view key, double min_dimension) {
  const Json* value = find_key(row, key);
  return value ? _display_item_dimension(*value, min_dimension) : min_dimension;
}

// Any endpoint text other than "start" means the end, the same reading _move_axis_node_to_world
// uses.
void set_axis_end(Json& row, const std::string& endpoint, const PointXY& point) {
  row[endpoint == "start" ? "start" : "end"] = Json::array({point.x, point.y});
}

}  // namespace

Json GridNode::to_json() const {
  namespace keys = grid_node_map_keys;
  return Json{{keys::key.key, key},
              {keys::point.key, Json::array({point.x, point.y})},
              {keys::axes.key, axes},
              {keys::x_index.key, x_index ? Json(*x_index) : Json()},
              {keys::y_index.key, y_index ? Json(*y_index) : Json()}};
}

// ---- nodes and positions ---------------------------------------------------------------

std::vector<GridNode> _collect_nodes(const Json& axes) {
  const Json& rows = rows_of(axes);
  std::vector<GridNode> nodes;
  // Holds indexes rather than pointers, because push_back may move the nodes in memory.
  std::unordered_map<std::string, size_t> by_key;
  const auto add = [&](const PointXY& point, int axis) {
    std::string key = _node_key(point.x, point.y);
    // The size before the push is the index the new node will get. The key is copied into the map
    // here, so it can still be moved into the node on the next line.
    auto [it, inserted] = by_key.try_emplace(key, nodes.size());
    if (inserted) nodes.push_back(GridNode{std::move(key), point, {}, std::nullopt, std::nullopt});
    nodes[it->second].axes.push_back(axis);
  };
  std::vector<std::pair<PointXY, PointXY>> ends;
  ends.reserve(rows.size());
  for (const Json& row : rows) ends.emplace_back(axis_start(row), axis_end(row));
  const int count = static_cast<int>(ends.size());
  // Ends go in before crossings, so a node where both fall keeps the stored coordinates of the
  // end, not the computed ones.
  for (int i = 0; i < count; ++i) {
    add(ends[i].first, i);
    add(ends[i].second, i);
  }
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      // Uses the same last argument as _resolve_footing_center, so a node and an item placed by
      // its two node axes come from one calculation, with at most the order of the axes differing.
      const auto crossing = grid_sketch::_line_intersection(ends[i].first, ends[i].second, ends[j].first, ends[j].second, true);
      if (!crossing) continue;
      add(*crossing, i);
      add(*crossing, j);
    }
  }
  const auto [xs, ys] = _derived_axes(axes);
  for (GridNode& node : nodes) {
    // An axis can be added several times: two axes that share an end and also cross there give 0,
    // 1, 0, 1, which becomes 0, 1. The sort must come first because unique removes only
    // neighbouring repeats.
    std::sort(node.axes.begin(), node.axes.end());
    node.axes.erase(std::unique(node.axes.begin(), node.axes.end()), node.axes.end());
    // The derived positions are rounded to 4 decimals and so lie up to 0.00005 m from the true
    // mean; the 0.0001 m tolerance covers that. A node on no derived position keeps its index
    // unset.
    const int xi = first_index_within(xs, node.point.x);
    const int yi = first_index_within(ys, node.point.y);
    if (xi >= 0) node.x_index = xi;
    if (yi >= 0) node.y_index = yi;
  }
  return nodes;
}

std::pair<std::vector<double>, std::vector<double>> _derived_axes(const Json& axes) {
  std::vector<double> xs, ys;
  const auto keep = [](std::vector<double>& list, double value) {
    // Rounding before the search merges near-equal axes: ends at x = 2 and x = 2.00004 average
    // 2.00002, which rounds to 2 and is dropped if 2 is already listed.
    const double rounded = round_half_even(value, 4);
    if (std::find(list.begin(), list.end(), rounded) == list.end()) list.push_back(rounded);
  };
  for (const Json& row : rows_of(axes)) {
    const auto kind = _segment_axis_kind(row);
    if (!kind) continue;
    const PointXY start = axis_start(row);
    const PointXY end = axis_end(row);
    // Every kind other than "x" is taken as a y position.
    if (*kind == "x") keep(xs, (start.x + end.x) / 2.0);
    else keep(ys, (start.y + end.y) / 2.0);
  }
  // Sorting makes an index follow position instead of row order, so a new axis in between shifts
  // the indexes after it.
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  return {xs, ys};
}

// ---- items -----------------------------------------------------------------------------

Json item_custom_profile(const Json& row) {
  // The row's profile, else the older name's, else the column form's.
  const KeyDescriptor& row_profile = column_sketch::column_row_keys::custom_profile;
  const Json* profile = column_values::first_non_empty(
      {find_key(row, row_profile.key), find_key(row, row_profile.older_names[0]),
       find_key(row, column_sketch::column_item_keys::custom_profile.key)});
  return profile ? *profile : Json();
}

// Round wins over a stored profile, and "shape" is read only when itemShape is blank. A profile
// counts from three points up; anything else, an unknown shape text included, ends as Rect.
ItemShape _item_shape(const Json& row) {
  std::string shape = trim(value_text(row, column_sketch::column_row_keys::item_shape.key));
  if (shape.empty()) shape = trim(value_text(row, "shape"));
  if (ascii_lower(shape) == "round") return ItemShape::Round;
  // Held in a local because the points pointer below refers into it.
  const Json profile = item_custom_profile(row);
  const Json* points = find_key(profile, custom_profile_keys::points.key);
  if (points && points->is_array() && points->size() >= 3) return ItemShape::Custom;
  return ItemShape::Rect;
}

double item_rotation_deg(const Json& row) { return rows::read_rotation_deg(row); }

double _display_item_dimension(const Json& value, double min_dimension) {
  // With the minimum as the first argument a NaN also yields the minimum, since the comparison
  // with it is false.
  return std::max(min_dimension, _safe_float(value, 0.0));
}

PointXY _resolve_footing_center(const Json& row, const Json& axes) {
  const Json& rows = rows_of(axes);
  const long long count = static_cast<long long>(rows.size());
  const std::vector<long long> node_axes = rows::read_node_axes(row);
  if (node_axes.size() >= 2 && node_axes[0] < count && node_axes[1] < count) {
    const Json& a = rows[static_cast<size_t>(node_axes[0])];
    const Json& b = rows[static_cast<size_t>(node_axes[1])];
    // Axes without a crossing, such as parallel ones, lead on to the node key below.
    if (const auto crossing = grid_sketch::_line_intersection(axis_start(a), axis_end(a), axis_start(b), axis_end(b), true)) {
      return *crossing;
    }
  }
  if (const auto point = parsed_node_key(row)) {
    // With a single axis the key only picks the end, and the end's current coordinates are
    // returned, so the item follows an axis that has moved. For a key at (6, 0) and an axis now
    // from (0, 0) to (6.5, 0), the distances are 6 and 0.5 and the result is (6.5, 0). A tie goes
    // to the start.
    if (node_axes.size() == 1 && node_axes[0] < count) {
      const Json& axis = rows[static_cast<size_t>(node_axes[0])];
      const PointXY start = axis_start(axis);
      const PointXY end = axis_end(axis);
      const double to_start = std::hypot(point->x - start.x, point->y - start.y);
      const double to_end = std::hypot(point->x - end.x, point->y - end.y);
      return to_end < to_start ? end : start;
    }
    return *point;
  }
  return rows::stored_centre(row);
}

namespace {

Polygon outline_of(const Json& row, const PointXY& center, double w, double h, double rotation, ItemShape shape) {
  Polygon local;
  if (shape == ItemShape::Custom) {
    const Json profile = item_custom_profile(row);
    const ProfilePoints fractions = _normalized_custom_profile_points(profile);
    if (!fractions.empty()) {
      const auto anchor_index = static_cast<size_t>(
          _custom_profile_insert_node_index(profile, static_cast<long long>(fractions.size())));
      // Subtracting the anchor from each corner puts the insert point at (0, 0), so it stays on
      // the centre through the rotation. With w = 2, h = 1 and an anchor fraction of (1, 0), the
      // corner (0, 0) becomes (-2, 0).
      const PointXY anchor{fractions[anchor_index][0] * w, fractions[anchor_index][1] * h};
      local.reserve(fractions.size());
      for (const auto& [fx, fy] : fractions) local.push_back({fx * w - anchor.x, fy * h - anchor.y});
    }
  }
  // Also catches a custom shape whose profile normalises to no points, so the outline always has
  // corners.
  if (local.empty()) local = {{-w / 2.0, -h / 2.0}, {w / 2.0, -h / 2.0}, {w / 2.0, h / 2.0}, {-w / 2.0, h / 2.0}};
  const bool rotated = std::fabs(rotation) > kRotationTolerance;
  for (PointXY& point : local) {
    // The turn must come before the shift; afterwards it would swing the item around the world
    // origin instead of its own centre.
    if (rotated) point = _rotate_point(point, rotation);
    point = {point.x + center.x, point.y + center.y};
  }
  return local;
}

// Padding is taken from the side after the minimum is applied. A 2 m side with minimum 6, floor 1
// and fraction 0.10 becomes 6, gets max(1, 0.6) = 1 at both ends and comes out 8 m long. The
// extent must hold at least one point.
QRectF padded(const Extent& extent, double minimum, double pad_floor, double pad_fraction) {
  const double width = std::max(minimum, extent.max_x - extent.min_x);
  const double height = std::max(minimum, extent.max_y - extent.min_y);
  const double pad_x = std::max(pad_floor, width * pad_fraction);
  const double pad_y = std::max(pad_floor, height * pad_fraction);
  return {extent.min_x - pad_x, extent.min_y - pad_y, width + 2.0 * pad_x, height + 2.0 * pad_y};
}

}  // namespace

ItemGeometry item_geometry(const Json& row, const Json& axes, double min_dimension) {
  ItemGeometry item;
  item.center = _resolve_footing_center(row, axes);
  item.shape = _item_shape(row);
  item.rotation_deg = item_rotation_deg(row);
  item.length = drawn_size(row, footing_row_keys::length.key, min_dimension);
  item.width = drawn_size(row, footing_row_keys::width.key, min_dimension);
  if (item.shape == ItemShape::Round) {
    // Rotation does not matter to a circle, so the outline stays empty. Sizes 0.6 and 0.4 at (2,
    // 3) give a square from 1.7 to 2.3 and from 2.7 to 3.3.
    const double side = std::max(item.length, item.width);
    item.bounds = {item.center.x - side / 2.0, item.center.y - side / 2.0, side, side};
    return item;
  }
  item.outline = outline_of(row, item.center, item.length, item.width, item.rotation_deg, item.shape);
  Extent extent;
  for (const PointXY& point : item.outline) extent.add(point.x, point.y);
  item.bounds = {extent.min_x, extent.min_y, std::max(kMinimumItemSide, extent.max_x - extent.min_x),
                 std::max(kMinimumItemSide, extent.max_y - extent.min_y)};
  return item;
}

std::vector<ItemGeometry> items_geometry(const Json& items, const Json& axes, double min_dimension) {
  std::vector<ItemGeometry> result;
  result.reserve(rows_of(items).size());
  // Entry i belongs to row i. node_items hands out these indexes, so a row must not be skipped
  // here.
  for (const Json& row : rows_of(items)) result.push_back(item_geometry(row, axes, min_dimension));
  return result;
}

namespace {

// Past a bound by rounding alone: a node that two axes cross where a row's two node axes
// cross, taken in the other order.
constexpr double kOnBound = 1e-6;  // m

// Tests the bounding box, not the outline, so a node in an empty corner beside a turned item still
// counts as held.
bool holds(const ItemGeometry& item, const PointXY& at) {
  const QRectF& box = item.bounds;
  return at.x >= box.left() - kOnBound && at.x <= box.right() + kOnBound && at.y >= box.top() - kOnBound &&
         at.y <= box.bottom() + kOnBound;
}

// Of the candidates (ascending), the item over the node: the nearest centre of those whose
// bounds hold it, the first of equals; -1 for none.
int item_over(const PointXY& at, const std::vector<ItemGeometry>& items, const std::vector<int>& candidates) {
  int owner = -1;
  double nearest = 0.0;
  for (const int index : candidates) {
    const ItemGeometry& item = items[static_cast<size_t>(index)];
    if (!holds(item, at)) continue;
    const double distance = std::hypot(item.center.x - at.x, item.center.y - at.y);
    // The test for no owner yet is needed because nearest starts at 0, which no distance could
    // beat. A <= here would pass ties to the later item.
    if (owner < 0 || distance < nearest) {
      owner = index;
      nearest = distance;
    }
  }
  return owner;
}

}  // namespace

std::vector<int> node_items(const std::vector<GridNode>& nodes, const std::vector<ItemGeometry>& items) {
  std::vector<int> owners(nodes.size(), -1);
  if (items.empty()) return owners;
  std::vector<QRectF> bounds;
  bounds.reserve(items.size());
  // Same order as the items, so a candidate from the grid is directly an item index.
  for (const ItemGeometry& item : items) bounds.push_back(item.bounds);
  BoxGrid grid;
  grid.build(bounds);
  std::vector<int> near;
  for (size_t n = 0; n < nodes.size(); ++n) {
    const PointXY& at = nodes[n].point;
    // Searches with the margin that holds uses, so an item that reaches the node only within the
    // tolerance is still offered; item_over then tests each candidate itself.
    grid.candidates(QPointF(at.x, at.y), kOnBound, near);
    owners[n] = item_over(at, items, near);
  }
  return owners;
}

void update_node_items(std::vector<int>& owners, const std::vector<GridNode>& nodes,
                       const std::vector<ItemGeometry>& items, const std::vector<size_t>& changed) {
  // Owners of another length cannot be paired with the nodes, so all are computed afresh. A list
  // of equal length is taken as belonging to these nodes.
  if (owners.size() != nodes.size()) {
    owners = node_items(nodes, items);
    return;
  }
  std::vector<char> is_changed(items.size(), 0);
  for (const size_t index : changed) {
    if (index < items.size()) is_changed[index] = 1;
  }
  // Any other node keeps its item: only changed items left the items that hold it.
  std::vector<int> every;
  for (size_t n = 0; n < nodes.size(); ++n) {
    const PointXY& at = nodes[n].point;
    const int owner = owners[n];
    // Three cases need a new look: the owner's index is past the items, the owner changed, or a
    // changed item now holds the node. A node at -1 can only come in through the last.
    bool again = owner >= static_cast<int>(items.size()) || (owner >= 0 && is_changed[static_cast<size_t>(owner)]);
    for (size_t k = 0; !again && k < changed.size(); ++k) {
      again = changed[k] < items.size() && holds(items[changed[k]], at);
    }
    if (!again) continue;
    // Built on first need and then reused. It lists all items, because a node left by a moved item
    // may pass to an unchanged one that was further away, and it is ascending as item_over
    // requires.
    if (every.empty()) {
      every.resize(items.size());
      std::iota(every.begin(), every.end(), 0);
    }
    owners[n] = item_over(at, items, every);
  }
}

// Gives a round item its turned rectangle, whereas item_geometry leaves the outline of a round
// item empty.
Polygon _item_world_polygon(const Json& row, const Json& axes, double min_dimension) {
  const PointXY center = _resolve_footing_center(row, axes);
  return outline_of(row, center, drawn_size(row, footing_row_keys::length.key, min_dimension),
                    drawn_size(row, footing_row_keys::width.key, min_dimension),
                    item_rotation_deg(row), _item_shape(row));
}

QRectF _item_world_bounds(const Json& row, const Json& axes, double min_dimension) {
  return item_geometry(row, axes, min_dimension).bounds;
}

// ---- world rectangles ------------------------------------------------------------------

QRectF bounds_rect(const Json& axes, const std::vector<ItemGeometry>& items, bool pdf_mode) {
  Extent extent;
  // Also gives an empty sketch a usable frame: the normal view becomes 8 by 8 m with its corner at
  // (-1, -1).
  extent.add(0.0, 0.0);
  for (const Json& row : rows_of(axes)) {
    const PointXY start = axis_start(row);
    const PointXY end = axis_end(row);
    extent.add(start.x, start.y);
    extent.add(end.x, end.y);
  }
  for (const ItemGeometry& item : items) extent.add(item.bounds);
  return pdf_mode ? padded(extent, 0.5, 0.12, 0.025) : padded(extent, 6.0, 1.0, 0.10);
}

QRectF pdf_content_bounds_rect(const Json& axes, const std::vector<ItemGeometry>& items) {
  if (items.empty()) return bounds_rect(axes, items, true);
  Extent extent;
  for (const ItemGeometry& item : items) extent.add(item.bounds);
  const double width = extent.max_x - extent.min_x;
  const double height = extent.max_y - extent.min_y;
  // No minimum side applies here, only the padding floor. Items 4 m across and 1 m high get 0.14
  // and 0.08 m per side, so the frame is 4.28 by 1.16 m.
  const double pad_x = std::max(0.08, width * 0.035);
  const double pad_y = std::max(0.08, height * 0.05);
  return {extent.min_x - pad_x, extent.min_y - pad_y, width + 2.0 * pad_x, height + 2.0 * pad_y};
}

QRectF _bounds_rect(const Json& axes, const Json& items, double min_dimension, bool pdf_mode) {
  return bounds_rect(axes, items_geometry(items, axes, min_dimension), pdf_mode);
}

QRectF _pdf_content_bounds_rect(const Json& axes, const Json& items, double min_dimension) {
  return pdf_content_bounds_rect(axes, items_geometry(items, axes, min_dimension));
}

// ---- view ------------------------------------------------------------------------------

QRectF _view_rect(const QRectF& widget_rect, bool pdf_mode) {
  const double inset = pdf_mode ? 4.0 : 18.0;
  return widget_rect.adjusted(inset, inset, -inset, -inset);
}

// World y grows upwards and screen y downwards, hence the minus. bounds.top() is the smallest
// world y, so origin_y is the screen height of the lowest edge. With bounds at (0, 0), scale 50
// and origin (100, 400), world (2, 1) lands on (200, 350).
QPointF GridViewTransform::to_screen(const QPointF& world) const {
  return {origin_x + (world.x() - bounds.left()) * scale, origin_y - (world.y() - bounds.top()) * scale};
}

QPointF GridViewTransform::to_world(const QPointF& screen) const {
  const double s = std::max(scale, kMinimumInverseScale);
  return {bounds.left() + (screen.x() - origin_x) / s, bounds.top() + (origin_y - screen.y()) / s};
}

GridViewTransform grid_view_transform(const QRectF& bounds, const QRectF& view_rect, double view_scale,
                                      const QPointF& view_offset, bool pdf_mode) {
  const QRectF usable = pdf_mode ? view_rect.adjusted(6.0, 6.0, -6.0, -8.0) : view_rect.adjusted(32.0, 20.0, -22.0, -28.0);
  GridViewTransform transform;
  transform.bounds = bounds;
  // The smaller ratio makes the whole rectangle fit: 8 by 8 m in 800 by 600 px gives min(100, 75)
  // = 75 px per metre. The zoom multiplies that, so a view_scale of 1 is the plain fit.
  transform.scale = std::min(usable.width() / std::max(bounds.width(), kMinimumFitExtent),
                             usable.height() / std::max(bounds.height(), kMinimumFitExtent)) *
                    view_scale;
  // Half the space left over centres the drawing. It uses the zoomed size, so zooming keeps the
  // middle in place before the pan offset is added; when the drawing outgrows the view the share
  // turns negative.
  transform.origin_x = usable.left() + (usable.width() - bounds.width() * transform.scale) / 2.0 + view_offset.x();
  transform.origin_y = usable.bottom() - (usable.height() - bounds.height() * transform.scale) / 2.0 + view_offset.y();
  return transform;
}

// ---- live edits ------------------------------------------------------------------------

std::vector<AxisEndpointRef> _axis_endpoint_refs_for_point(const Json& axes, const PointXY& point) {
  // Matching by key finds all ends that meet at the node, so they can be moved together.
  const std::string key = _node_key(point.x, point.y);
  std::vector<AxisEndpointRef> refs;
  int index = 0;
  for (const Json& row : rows_of(axes)) {
    const PointXY start = axis_start(row);
    const PointXY end = axis_end(row);
    if (_node_key(start.x, start.y) == key) refs.push_back({index, "start"});
    if (_node_key(end.x, end.y) == key) refs.push_back({index, "end"});
    // Counts rows without a match too, because _move_axis_node_to_world uses the index as a
    // position in the array.
    ++index;
  }
  return refs;
}

Json _move_axis_node_to_world(const Json& axes, const std::vector<AxisEndpointRef>& refs, const PointXY& point) {
  namespace axis = rows::axis_keys;
  // Works on a copy, so the caller's axes stay unchanged. A refused reference leaves its row alone
  // while the others still move.
  Json moved = rows_of(axes);
  const int count = static_cast<int>(moved.size());
  for (const AxisEndpointRef& ref : refs) {
    if (ref.index < 0 || ref.index >= count) continue;
    Json& row = moved[static_cast<size_t>(ref.index)];
    // The fixed end is read from the copy, so it includes earlier moves. If both ends of one axis
    // are referenced, the second move would give length 0 and is refused below.
    const PointXY start = ref.endpoint == "start" ? point : axis_start(row);
    const PointXY end = ref.endpoint == "start" ? axis_end(row) : point;
    // Written as a negated >= so that a NaN length is refused as well.
    if (!(std::hypot(end.x - start.x, end.y - start.y) >= kMinimumAxisLength)) continue;
    set_axis_end(row, ref.endpoint, point);
    row[axis::length_m.key] = std::hypot(end.x - start.x, end.y - start.y);
    row[axis::direction.key] = _segment_direction_from_points(start, end);
    row[axis::angle_deg.key] = _segment_angle_deg_from_points(start, end);
  }
  // Runs after the loop, so the indexes in refs are used on the rows as they were passed in.
  return _normalize_axis_segments(moved);
}

void resize_item_to_point(Json& row, const PointXY& center, const PointXY& pointer, double min_dimension) {
  // Absolute offsets let the pointer pass to the other side of the centre without a negative size.
  // Centre (1, 1) and pointer (1.4, 0.7) give 0.8 by 0.6, or 0.8 for both sizes of a round item,
  // if the minimum is smaller.
  const double dx = std::fabs(pointer.x - center.x);
  const double dy = std::fabs(pointer.y - center.y);
  if (_item_shape(row) == ItemShape::Round) {
    const double size = std::max(min_dimension, 2.0 * std::max(dx, dy));
    row[std::string(footing_row_keys::length.key)] = size;
    row[std::string(footing_row_keys::width.key)] = size;
    return;
  }
  row[std::string(footing_row_keys::length.key)] = std::max(min_dimension, 2.0 * dx);
  row[std::string(footing_row_keys::width.key)] = std::max(min_dimension, 2.0 * dy);
}

}  // namespace kalvoro::geometry::grid_sketch
