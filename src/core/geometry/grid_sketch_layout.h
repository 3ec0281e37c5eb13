#pragma once
// The screen-independent rules of the axis-grid canvas: the nodes of a grid (axis ends and
// crossings), the x and y positions its axes fix, where an item sits and what outline it
// has, the world rectangles of the normal view and of print, the fit of a world rectangle
// into the view, and the two live edits (moving an axis end, resizing an item by a handle).
// The canvas asks these and paints; the dialogs ask the same, so both agree.
//
// An item is a footing or column row: footLength along its own x, footWidth along its own
// y, itemShape (else shape) "round", a custom profile under custom_profile, customProfile
// or colCustomProfile, rotation_deg (else rotationDeg), node_axes, node_key, center_x and
// center_y, all in metres and degrees.
#include <QPointF>
#include <QRectF>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/common/key_descriptor.h"
#include "core/geometry/polygon_ops.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::grid_sketch {

inline constexpr double kDefaultMinItemDimension = 0.5;  // m, footings
inline constexpr double kColumnMinItemDimension = 0.2;   // m, columns and round columns
inline constexpr double kAxisPositionTolerance = 0.0001;  // m, a node on an axis position
inline constexpr double kMinimumItemSide = 0.01;          // m, of an item's world bounds

// A point of the grid as the canvas draws it and node_clicked carries it.
// The keys of a grid node's map (GridNode::to_json), which the canvas hands a dialog when a
// node is clicked.
namespace grid_node_map_keys {
inline constexpr KeyDescriptor key{.key = "key", .type = KeyType::text};
inline constexpr KeyDescriptor point{.key = "point", .type = KeyType::map};  // [x, y] in m
inline constexpr KeyDescriptor axes{.key = "axes", .type = KeyType::map};
// The node's indexes, which an inserted row takes as its own: spelled by rows::grid_node_keys.
inline constexpr KeyDescriptor x_index{.key = rows::grid_node_keys::x_index.key, .type = KeyType::whole};
inline constexpr KeyDescriptor y_index{.key = rows::grid_node_keys::y_index.key, .type = KeyType::whole};
}  // namespace grid_node_map_keys

struct GridNode {
  std::string key;
  PointXY point;
  std::vector<int> axes;  // ascending
  std::optional<int> x_index;
  std::optional<int> y_index;

  // Under grid_node_map_keys; a missing index is null.
  Json to_json() const;
};

enum class ItemShape { Rect, Round, Custom };

// ---- nodes and positions ---------------------------------------------------------------

// Both ends of every axis (in axis order, start first), then the crossings of every pair
// i < j; points with one node key are one node at the first registration's coordinates.
std::vector<GridNode> _collect_nodes(const Json& axes);
// The x positions of the "x" axes and the y positions of the "y" axes (mean of the two
// ends), rounded to 4 decimals, first of each kept, ascending.
std::pair<std::vector<double>, std::vector<double>> _derived_axes(const Json& axes);

// ---- items -----------------------------------------------------------------------------

ItemShape _item_shape(const Json& row);
// The first non-empty of the three profile keys, or null.
Json item_custom_profile(const Json& row);
// rotation_deg, else rotationDeg when the former is absent or blank; 0 when unreadable.
double item_rotation_deg(const Json& row);
// The larger of the minimum and the stored size (unreadable counts as 0).
double _display_item_dimension(const Json& value, double min_dimension);
// The crossing of the first two node axes, else the node key's point (the nearer end of
// the one node axis when there is exactly one), else (center_x, center_y).
PointXY _resolve_footing_center(const Json& row, const Json& axes);
// The item's outline at its centre: a custom profile with its insert point on the node, or
// the drawn rectangle, turned by the rotation.
Polygon _item_world_polygon(const Json& row, const Json& axes, double min_dimension);
// A round item's square of its larger drawn size; otherwise the outline's bounding box,
// each side at least 0.01 m. Left and top are the smallest x and y.
QRectF _item_world_bounds(const Json& row, const Json& axes, double min_dimension);

// Everything the drawing needs of one item, read from its row once.
struct ItemGeometry {
  PointXY center;
  ItemShape shape = ItemShape::Rect;
  double rotation_deg = 0.0;
  double length = 0.0;  // drawn footLength
  double width = 0.0;   // drawn footWidth
  Polygon outline;      // _item_world_polygon; empty for a round item
  QRectF bounds;        // _item_world_bounds
};
ItemGeometry item_geometry(const Json& row, const Json& axes, double min_dimension);
std::vector<ItemGeometry> items_geometry(const Json& items, const Json& axes, double min_dimension);
// Per node, the item placed over it: of the items whose bounds hold the node, the one whose
// centre lies nearest (the first of equals); -1 where none does. An item's own node is
// always among them, a custom profile's insert point being a corner of its outline.
std::vector<int> node_items(const std::vector<GridNode>& nodes, const std::vector<ItemGeometry>& items);
// The same after the items at `changed` changed, from `owners` as node_items gave it for the
// same nodes and as many items before: only the nodes those items held or now hold are
// looked at again (an edit moves one item, not two thousand).
void update_node_items(std::vector<int>& owners, const std::vector<GridNode>& nodes,
                       const std::vector<ItemGeometry>& items, const std::vector<size_t>& changed);

// ---- world rectangles ------------------------------------------------------------------

// The origin, every axis end and every item's bounds: at least 6 m (print 0.5 m) on each
// side, the extra to the right and above, padded by max(1 m, 10 %) (print max(0.12 m, 2.5 %)).
QRectF _bounds_rect(const Json& axes, const Json& items, double min_dimension, bool pdf_mode = false);
// Print frames the items: their union padded by max(0.08 m, 3.5 %) across and
// max(0.08 m, 5 %) up and down; without items the print form of _bounds_rect.
QRectF _pdf_content_bounds_rect(const Json& axes, const Json& items, double min_dimension);
// The same from items read once.
QRectF bounds_rect(const Json& axes, const std::vector<ItemGeometry>& items, bool pdf_mode);
QRectF pdf_content_bounds_rect(const Json& axes, const std::vector<ItemGeometry>& items);

// ---- view ------------------------------------------------------------------------------

// The widget rectangle inset by 18 px (print 4 px).
QRectF _view_rect(const QRectF& widget_rect, bool pdf_mode);

// The fit of a world rectangle into a view rectangle, with zoom and pan on top.
struct GridViewTransform {
  QRectF bounds;
  double scale = 1.0;  // pixels per metre
  double origin_x = 0.0;
  double origin_y = 0.0;

  QPointF to_screen(const QPointF& world) const;
  QPointF to_world(const QPointF& screen) const;
};
GridViewTransform grid_view_transform(const QRectF& bounds, const QRectF& view_rect, double view_scale,
                                      const QPointF& view_offset, bool pdf_mode);

// ---- live edits ------------------------------------------------------------------------

struct AxisEndpointRef {
  int index = -1;
  std::string endpoint;  // "start" or "end"
};
// The axis ends that have the point's node key, in axis order, a start before its end.
std::vector<AxisEndpointRef> _axis_endpoint_refs_for_point(const Json& axes, const PointXY& point);
// The axes with every referenced end at the point, except where that would leave an axis
// shorter than 0.01 m; moved axes get their length, plain direction and angle anew.
Json _move_axis_node_to_world(const Json& axes, const std::vector<AxisEndpointRef>& refs, const PointXY& point);
// The handle drag: sizes twice the pointer's offset from the centre, never below the
// minimum; a round item keeps both sizes equal to the larger.
void resize_item_to_point(Json& row, const PointXY& center, const PointXY& pointer, double min_dimension);

}  // namespace kalvoro::geometry::grid_sketch
