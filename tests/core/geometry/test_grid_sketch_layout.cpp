// The axis-grid canvas's rules without a widget: nodes, axis positions, where items sit and
// what they cover, the world rectangles, the view fit and the two live edits.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/geometry/grid_sketch.h"
#include "core/geometry/grid_sketch_layout.h"

namespace kalvoro::geometry::grid_sketch {
namespace {

constexpr double kTolerance = 1e-9;

// Builds a row from its ends alone; direction, length and angle are left out, so the code under
// test must work from the points.
Json axis(double sx, double sy, double ex, double ey) { return Json{{"start", {sx, sy}}, {"end", {ex, ey}}}; }

// World y points up, but QRectF calls its smaller y the top. The world's bottom edge is therefore
// found in top() and its upper edge in bottom().
void expect_rect(const QRectF& rect, double left, double bottom, double right, double top) {
  EXPECT_NEAR(rect.left(), left, kTolerance);
  EXPECT_NEAR(rect.top(), bottom, kTolerance);
  EXPECT_NEAR(rect.right(), right, kTolerance);
  EXPECT_NEAR(rect.bottom(), top, kTolerance);
}

TEST(GridSketchNodes, EndsThenCrossingsWithAxesAndIndices) {
  // Two x axes, one y axis through their middles, one slanted axis ending on axis 0's end.
  const Json axes = Json::array({axis(0, 0, 0, 4), axis(6, 0, 6, 4), axis(-1, 2, 7, 2), axis(0, 4, 3, 7)});
  // The ends of every axis are listed first, in row order, and the crossings follow. The slanted
  // axis adds one new end only, (3, 7), because its start joins the node already made at (0, 4).
  const std::vector<GridNode> nodes = _collect_nodes(axes);
  std::vector<std::string> keys;
  for (const GridNode& node : nodes) keys.push_back(node.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"0.0000|0.0000", "0.0000|4.0000", "6.0000|0.0000", "6.0000|4.0000",
                                            "-1.0000|2.0000", "7.0000|2.0000", "3.0000|7.0000", "0.0000|2.0000",
                                            "6.0000|2.0000"}));
  // The slanted axis's crossing with axis 0 at (0, 4) comes out of the formula as -0 and
  // still joins the end's node.
  EXPECT_EQ(nodes[1].axes, (std::vector<int>{0, 3}));
  EXPECT_EQ(nodes[7].axes, (std::vector<int>{0, 2}));
  // These indices count within their own kind and not over all rows: row 2 is the first y axis, so
  // y_index is 0, and row 1 is the second x axis, which gives node 8 an x_index of 1.
  EXPECT_EQ(nodes[7].x_index, 0);
  EXPECT_EQ(nodes[7].y_index, 0);
  EXPECT_EQ(nodes[8].x_index, 1);
  // The slanted axis is neither an x nor a y axis, so its free end has no index. The record below
  // keeps the key with a null value instead of leaving it out.
  EXPECT_EQ(nodes[6].x_index, std::nullopt);
  const Json record = nodes[6].to_json();
  EXPECT_EQ(record["point"], Json::array({3.0, 7.0}));
  EXPECT_TRUE(record["x_index"].is_null());
  EXPECT_TRUE(_collect_nodes(Json()).empty());
}

TEST(GridSketchNodes, DerivedAxesRoundAndDropRepeats) {
  // 3.00001 and 3 round to the same position and appear once. The axis from x 1 to 1.1 leans by
  // under two degrees, still counts as an x axis and is placed at its middle, 1.05. The diagonal
  // gives no position at all.
  const Json axes = Json::array({axis(3.00001, 0, 3.00001, 4), axis(1, 0, 1.1, 4), axis(3, 0, 3, 5),
                                 axis(0, 2, 6, 2), axis(0, 0, 4, 4)});
  const auto [xs, ys] = _derived_axes(axes);
  EXPECT_EQ(xs, (std::vector<double>{1.05, 3.0}));
  EXPECT_EQ(ys, (std::vector<double>{2.0}));
}

TEST(GridSketchItems, ShapeRotationAndDrawnSize) {
  EXPECT_EQ(_item_shape(Json{{"itemShape", " Round "}}), ItemShape::Round);
  EXPECT_EQ(_item_shape(Json{{"itemShape", ""}, {"shape", "round"}}), ItemShape::Round);
  const Json profile{{"points", Json::array({{0, 0}, {1, 0}, {0, 1}})}};
  // A null under the first key does not hide a profile stored under another spelling of it.
  EXPECT_EQ(_item_shape(Json{{"custom_profile", Json()}, {"colCustomProfile", profile}}), ItemShape::Custom);
  // Two points cannot enclose anything, so the item stays a rectangle.
  EXPECT_EQ(_item_shape(Json{{"customProfile", Json{{"points", Json::array({{0, 0}, {1, 0}})}}}}), ItemShape::Rect);
  EXPECT_DOUBLE_EQ(item_rotation_deg(Json{{"rotation_deg", ""}, {"rotationDeg", 30}}), 30.0);
  EXPECT_DOUBLE_EQ(item_rotation_deg(Json{{"rotation_deg", "x"}}), 0.0);
  // The last argument is a minimum and not a default: 0.1 is raised to 0.5, while 1.2 below passes
  // unchanged. Text that is no number counts as zero and so takes the minimum too.
  EXPECT_DOUBLE_EQ(_display_item_dimension(0.1, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(_display_item_dimension(0.1, 0.2), 0.2);
  EXPECT_DOUBLE_EQ(_display_item_dimension("abc", 0.2), 0.2);
  EXPECT_DOUBLE_EQ(_display_item_dimension(1.2, 0.5), 1.2);
}

TEST(GridSketchItems, CentreFallsBackFromCrossingToKeyToStoredCentre) {
  // Axes 3 and 5 are parallel: they do not cross.
  const Json axes = Json::array({axis(0, 0, 0, 6), axis(6, 0, 6, 6), axis(0, 3, 6, 3), axis(0, 1, 6, 1),
                                 axis(2, -1, 2, 7), axis(0, 5, 6, 5)});
  struct Case {
    Json row;
    PointXY expected;
  };
  // A crossing of two listed axes wins, even over a key that says 9|9. Parallel axes give way to
  // the key, here 4.5|2.5. A single axis takes whichever of its ends lies nearer to the key: 5,1.2
  // is nearer to (6, 1) than to (0, 1). The stored centre is used when the key cannot be read.
  // Index 40 lies beyond the six axes and has to be passed over.
  const Case cases[] = {
      {Json{{"node_axes", {0, 2}}, {"node_key", "9|9"}}, {0.0, 3.0}},
      {Json{{"node_axes", {"1", 3}}}, {6.0, 1.0}},
      {Json{{"node_axes", {3, 5}}, {"node_key", "4.5|2.5"}, {"center_x", 1}}, {4.5, 2.5}},
      {Json{{"node_axes", {3}}, {"node_key", "5,1.2"}}, {6.0, 1.0}},
      {Json{{"node_axes", {3}}, {"node_key", "3|1"}}, {0.0, 1.0}},  // equally near: the start
      {Json{{"node_axes", {3, 5}}, {"node_key", "bad"}, {"center_x", 1.5}, {"center_y", "2"}}, {1.5, 2.0}},
      {Json{{"node_axes", {0, 40}}, {"center_x", "x"}}, {0.0, 0.0}},
  };
  for (const Case& c : cases) {
    const PointXY centre = _resolve_footing_center(c.row, axes);
    EXPECT_NEAR(centre.x, c.expected.x, kTolerance) << c.row.dump();
    EXPECT_NEAR(centre.y, c.expected.y, kTolerance) << c.row.dump();
  }
}

TEST(GridSketchItems, OutlinesAndBounds) {
  const Json rect{{"center_x", 1.0}, {"center_y", 2.0}, {"footLength", 2.0}, {"footWidth", 1.0}};
  // Length runs along x and width along y, both centred: 2 by 1 about (1, 2) covers x 0 to 2 and y
  // 1.5 to 2.5. Turning by 90 degrees swaps the two spans below.
  expect_rect(_item_world_bounds(rect, Json::array(), 0.5), 0.0, 1.5, 2.0, 2.5);

  Json turned = rect;
  turned["rotation_deg"] = 90.0;
  expect_rect(_item_world_bounds(turned, Json::array(), 0.5), 0.5, 1.0, 1.5, 3.0);

  const Json round{{"itemShape", "round"}, {"footLength", 0.1}, {"footWidth", 0.8}};
  // A round item takes the larger drawn size as its diameter: 0.1 is raised to 0.5, 0.8 is larger,
  // so the radius is 0.4.
  expect_rect(_item_world_bounds(round, Json::array(), 0.5), -0.4, -0.4, 0.4, 0.4);

  // An L of 1 x 1 m whose insert point (the outer corner, point 0) sits on the node.
  const Json custom{{"footLength", 1.0},
                    {"footWidth", 1.0},
                    {"node_key", "5|5"},
                    {"custom_profile",
                     {{"points", Json::array({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})}, {"insert_node_index", 0}}}};
  // The 2 by 2 outline is scaled to 1 by 1 and shifted so that the insert point meets the node.
  // Point 2 goes from (2, 1) to (1, 0.5) and lands on (6, 5.5).
  const Polygon outline = _item_world_polygon(custom, Json::array(), 0.2);
  ASSERT_EQ(outline.size(), 6u);
  EXPECT_NEAR(outline[0].x, 5.0, kTolerance);
  EXPECT_NEAR(outline[2].y, 5.5, kTolerance);
  expect_rect(_item_world_bounds(custom, Json::array(), 0.2), 5.0, 5.0, 6.0, 6.0);

  // A profile on one line is unusable and falls back to the rectangle about the node.
  const Json flat{{"footLength", 1.0}, {"footWidth", 1.0},
                  {"custom_profile", {{"points", Json::array({{0, 0}, {1, 0}, {2, 0}})}}}};
  // The shape is still custom, because it depends on the number of points. Code that needs an
  // outline cannot take this shape as proof that the profile is usable.
  EXPECT_EQ(_item_shape(flat), ItemShape::Custom);
  expect_rect(_item_world_bounds(flat, Json::array(), 0.5), -0.5, -0.5, 0.5, 0.5);
}

TEST(GridSketchItems, EachNodeLiesUnderTheNearestItemWhoseBoundsHoldIt) {
  // x axes at 0, 2 and 4, y axes at 0 and 3 (nodes 0..5 by crossing).
  const Json axes = _segments_from_axes(Json::array({0, 2, 4}), Json::array({0, 3}));
  const std::vector<GridNode> nodes = _collect_nodes(axes);
  const Json profile{{"points", Json::array({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})}, {"insert_node_index", 0}};
  // Nodes are looked up by position, which keeps the cases independent of node order. A failed
  // lookup returns the node count, and the caller checks for it before indexing.
  const auto node_at = [&](double x, double y) {
    for (size_t n = 0; n < nodes.size(); ++n) {
      if (std::fabs(nodes[n].point.x - x) < kTolerance && std::fabs(nodes[n].point.y - y) < kTolerance) return n;
    }
    ADD_FAILURE() << "no node at " << x << ", " << y;
    return nodes.size();
  };
  // An owner of -1 means that no item covers the node. The 4.4 m item about x 2 reaches from -0.2
  // to 4.2 and so holds three nodes. Bounds decide and not the true shape: the round item has a
  // radius of 0.65 and its centre is about 0.85 from (2, 3), yet its square reaches that node.
  const struct {
    const char* name;
    Json rows;
    std::vector<std::pair<PointXY, int>> expected;  // a node and the item over it
  } cases[] = {
      {"none", Json::array(), {{{0, 0}, -1}, {{4, 3}, -1}}},
      {"on its crossing, taken in either order",
       Json::array({Json{{"node_axes", {3, 0}}, {"footLength", 0.4}, {"footWidth", 0.4}},
                    Json{{"node_axes", {1, 4}}, {"footLength", 0.4}, {"footWidth", 0.4}}}),
       {{{0, 0}, 0}, {{2, 3}, 1}, {{4, 0}, -1}}},
      {"a large one over its neighbours' nodes",
       Json::array({Json{{"center_x", 2}, {"center_y", 0}, {"footLength", 4.4}, {"footWidth", 1}}}),
       {{{0, 0}, 0}, {{2, 0}, 0}, {{4, 0}, 0}, {{2, 3}, -1}}},
      {"the nearest centre of two, the first of equals",
       Json::array({Json{{"center_x", 2}, {"center_y", 0}, {"footLength", 4.4}, {"footWidth", 1}},
                    Json{{"center_x", 3.9}, {"center_y", 0.1}, {"footLength", 0.5}, {"footWidth", 0.5}},
                    Json{{"center_x", 2}, {"center_y", 0}, {"footLength", 1}, {"footWidth", 1}}}),
       {{{0, 0}, 0}, {{2, 0}, 0}, {{4, 0}, 1}}},
      {"a custom profile on its insert corner",
       Json::array({Json{{"node_axes", {2, 4}}, {"footLength", 1}, {"footWidth", 1}, {"custom_profile", profile}}}),
       {{{4, 3}, 0}, {{2, 3}, -1}}},
      {"a round one's square",
       Json::array({Json{{"center_x", 1.4}, {"center_y", 2.4}, {"itemShape", "round"}, {"footLength", 1.3}}}),
       {{{2, 3}, 0}, {{0, 3}, -1}}},
  };
  for (const auto& c : cases) {
    const std::vector<int> owners = node_items(nodes, items_geometry(c.rows, axes, 0.2));
    ASSERT_EQ(owners.size(), nodes.size()) << c.name;
    for (const auto& [point, item] : c.expected) {
      const size_t n = node_at(point.x, point.y);
      if (n < nodes.size()) {
        EXPECT_EQ(owners[n], item) << c.name << ": " << point.x << ", " << point.y;
      }
    }
  }
}

// Seeded edits of a few items at a time (moved, grown, shrunk, turned, sent off the grid):
// after each, the nodes' items worked out again from the last answer for the changed items
// alone are those worked out from scratch.
TEST(GridSketchItems, NodeItemsAfterAnEditAreThoseOfTheWholeGrid) {
  const Json axes = _segments_from_axes(Json::array({0, 2, 4, 6, 8, 10}), Json::array({0, 2, 4, 6}));
  const std::vector<GridNode> nodes = _collect_nodes(axes);
  std::mt19937 random(5);
  std::uniform_int_distribution<int> column(0, 5), row(0, 3);
  std::uniform_real_distribution<double> size(0.2, 5.0), unit(0.0, 1.0);
  const auto any_item = [&] {
    // The six x axes take rows 0 to 5 and the four y axes rows 6 to 9, hence the offset of 6. Each
    // pair therefore names a real crossing.
    Json item{{"node_axes", {column(random), 6 + row(random)}}, {"footLength", size(random)}, {"footWidth", size(random)}};
    const double kind = unit(random);
    if (kind < 0.2) item["itemShape"] = "round";
    else if (kind < 0.4) item["rotation_deg"] = 90.0 * unit(random);
    else if (kind < 0.5) item = Json{{"center_x", 12.0 * unit(random)}, {"center_y", 8.0 * unit(random)}, {"footLength", 1}};
    return item;
  };
  Json rows = Json::array();
  for (int i = 0; i < 30; ++i) rows.push_back(any_item());
  std::vector<int> owners = node_items(nodes, items_geometry(rows, axes, 0.2));
  std::uniform_int_distribution<int> which(0, 29), how_many(1, 3);
  for (int edit = 0; edit < 200; ++edit) {
    std::vector<size_t> changed;
    // The same index can be drawn twice in one edit, so the changed list may hold repeats and the
    // update has to cope with them.
    for (int k = how_many(random); k > 0; --k) {
      const size_t index = static_cast<size_t>(which(random));
      rows[index] = any_item();
      changed.push_back(index);
    }
    const std::vector<ItemGeometry> items = items_geometry(rows, axes, 0.2);
    // The owners are changed in place and carried into the next edit, so each round starts from
    // the previous update's answer. The check below stops at the first difference, since later
    // rounds would start from a wrong state.
    update_node_items(owners, nodes, items, changed);
    ASSERT_EQ(owners, node_items(nodes, items)) << "edit " << edit;
  }
}

TEST(GridSketchBounds, NormalViewKeepsOriginAndMinimumSize) {
  // The span starts at the origin, grows to at least 6 m and gets a margin of 1 m on each side.
  expect_rect(_bounds_rect(Json::array(), Json::array(), 0.5), -1.0, -1.0, 7.0, 7.0);
  const Json far = _segments_from_axes(Json::array({10, 16}), Json::array({10, 16}));
  // The origin stays in view although the axes begin at 10, so the span is 0 to 16, and a tenth of
  // that, 1.6, is the margin.
  expect_rect(_bounds_rect(far, Json::array(), 0.5), -1.6, -1.6, 17.6, 17.6);
  expect_rect(_bounds_rect(Json::array(), Json::array(), 0.5, true), -0.12, -0.12, 0.62, 0.62);
  const Json item = Json::array({Json{{"center_x", -2.0}, {"center_y", 0.0}, {"footLength", 2.0}, {"footWidth", 2.0}}});
  // The item covers x -3 to -1 and y -1 to 1. With the origin, x becomes -3 to 0. Each span then
  // grows upwards from its low end to 6 m, giving -3 to 3 and -1 to 5, before the 1 m margin is
  // added.
  expect_rect(_bounds_rect(Json::array(), item, 0.5), -4.0, -2.0, 4.0, 6.0);
}

TEST(GridSketchBounds, PrintFramesTheItems) {
  const Json axes = _segments_from_axes(Json::array({0, 20}), Json::array({0, 20}));
  const Json items = Json::array({Json{{"center_x", 2.0}, {"center_y", 2.0}, {"footLength", 2.0}, {"footWidth", 2.0}},
                                  Json{{"center_x", 5.0}, {"center_y", 4.0}, {"footLength", 2.0}, {"footWidth", 2.0}}});
  // Items span x 1..6 (5 m: pad 0.175) and y 1..5 (4 m: pad 0.2).
  expect_rect(_pdf_content_bounds_rect(axes, items, 0.5), 0.825, 0.8, 6.175, 5.2);
  // Without items the page falls back to the print bounds of the axes: 0 to 20 with 0.5 m around.
  // The left edge is taken from that function to tie the two together.
  expect_rect(_pdf_content_bounds_rect(axes, Json::array(), 0.5), _bounds_rect(axes, Json(), 0.5, true).left(),
              -0.5, 20.5, 20.5);
}

TEST(GridSketchView, FitCentresAndRoundTrips) {
  const QRectF view = _view_rect(QRectF(0, 0, 1000, 700), false);
  // The normal view leaves 18 pixels on every side and the print view 4.
  EXPECT_EQ(view, QRectF(18, 18, 964, 664));
  EXPECT_EQ(_view_rect(QRectF(0, 0, 100, 100), true), QRectF(4, 4, 92, 92));
  const QRectF bounds(-1, -1, 8, 8);
  const GridViewTransform fit = grid_view_transform(bounds, view, 1.0, QPointF(0, 0), false);
  // Usable 910 x 616: the height limits the scale to 77 px/m and the drawing is centred.
  EXPECT_DOUBLE_EQ(fit.scale, 77.0);
  // The centre of the world bounds goes to the middle of the usable area, (505, 346), and not to
  // the middle of the view, (500, 350), because the inner margins differ from side to side.
  const QPointF centre = fit.to_screen(QPointF(3, 3));
  EXPECT_NEAR(centre.x(), 50 + 910 / 2.0, kTolerance);
  EXPECT_NEAR(centre.y(), 38 + 616 / 2.0, kTolerance);
  EXPECT_GT(fit.to_screen(QPointF(3, 3)).y(), fit.to_screen(QPointF(3, 4)).y());  // y up
  // Zoom and shift are both set, so the way back has to undo each of them, not just the fit.
  const GridViewTransform zoomed = grid_view_transform(bounds, view, 2.0, QPointF(15, -5), false);
  const QPointF back = zoomed.to_world(zoomed.to_screen(QPointF(1.25, -0.5)));
  EXPECT_NEAR(back.x(), 1.25, kTolerance);
  EXPECT_NEAR(back.y(), -0.5, kTolerance);
}

TEST(GridSketchEdits, MovingAnAxisEndMovesEveryAxisOnTheNode) {
  const Json axes = _normalize_axis_segments(Json::array({axis(0, 0, 0, 4), axis(0, 0, 6, 0), axis(6, 0, 6, 4)}));
  // Rows 0 and 1 both start at the origin and are both returned. Moving one alone would tear the
  // corner apart.
  const auto refs = _axis_endpoint_refs_for_point(axes, {0.0, 0.0});
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].index, 0);
  EXPECT_EQ(refs[0].endpoint, "start");
  EXPECT_EQ(refs[1].index, 1);
  const Json moved = _move_axis_node_to_world(axes, refs, {-1.0, -0.5});
  EXPECT_EQ(moved[0]["start"], Json::array({-1.0, -0.5}));
  EXPECT_EQ(moved[1]["start"], Json::array({-1.0, -0.5}));
  // The moved axis now runs from (-1, -0.5) to (0, 4). Its rise of 4.5 outweighs the 1 m sideways,
  // so it still counts as up.
  EXPECT_EQ(moved[0]["direction"], "up");
  EXPECT_NEAR(moved[1]["length_m"].get<double>(), std::hypot(7.0, 0.5), kTolerance);
  EXPECT_EQ(moved[2], axes[2]);

  // Onto its own other end (and within 0.01 m of it) the end stays where it was.
  const auto end_refs = _axis_endpoint_refs_for_point(axes, {6.0, 4.0});
  // Without this refusal the axis would shrink to almost nothing, and normalising drops rows that
  // short. The pair of 0.009 and 0.011 brackets the limit of 0.01 m.
  EXPECT_EQ(_move_axis_node_to_world(axes, end_refs, {6.0, 0.0}), axes);
  EXPECT_EQ(_move_axis_node_to_world(axes, end_refs, {6.0, 0.009}), axes);
  EXPECT_NE(_move_axis_node_to_world(axes, end_refs, {6.0, 0.011}), axes);
  // References to missing axes are skipped.
  EXPECT_EQ(_move_axis_node_to_world(axes, {{7, "end"}, {-1, "start"}}, {1.0, 1.0}), axes);
}

TEST(GridSketchEdits, HandleResizeIsSymmetricAndFloored) {
  Json round{{"itemShape", "round"}, {"footLength", 0.5}, {"footWidth", 0.5}, {"mark", "C-01-1"}};
  // The centre stays fixed and each size is twice the offset from it. The offsets are 0.4 and 0.1,
  // and a round item uses the larger for both sizes, giving 0.8.
  resize_item_to_point(round, {1.0, 1.0}, {1.4, 1.1}, 0.2);
  EXPECT_NEAR(round["footLength"].get<double>(), 0.8, kTolerance);
  EXPECT_NEAR(round["footWidth"].get<double>(), 0.8, kTolerance);
  EXPECT_EQ(round["mark"], "C-01-1");
  Json rect{{"footLength", 2.0}, {"footWidth", 2.0}};
  // The point lies left of the centre, so the distance counts without its sign: 0.4 gives 0.8. The
  // other offset would give 0.2 and is raised to the 0.5 minimum.
  resize_item_to_point(rect, {1.0, 1.0}, {0.6, 1.1}, 0.5);
  EXPECT_NEAR(rect["footLength"].get<double>(), 0.8, kTolerance);
  EXPECT_NEAR(rect["footWidth"].get<double>(), 0.5, kTolerance);
}

}  // namespace
}  // namespace kalvoro::geometry::grid_sketch
