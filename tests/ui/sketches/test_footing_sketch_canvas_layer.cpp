// The axis-grid canvas's kept layer and level of detail: a repaint after any change shows
// what a canvas painting the new state for the first time shows, with the same hits, and
// crowded lengths are left out on screen but never in print.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>

#include "core/geometry/grid_sketch.h"
#include "support/sketch_canvas_driver.h"
#include "ui/sketches/footing_sketch_canvas.h"

namespace kalvoro::ui {
namespace {

namespace grid = geometry::grid_sketch;

constexpr double kHitTolerance = 1e-6;  // px: a kept hit moved by a pan may differ in its last bits

// Six x and five y axes 3 m apart with an item on most crossings, of every shape, their
// marks long enough to crowd one another at the fitted view.
Json axes() {
  return grid::_segments_from_axes(Json::array({0, 3, 6, 9, 12, 15}), Json::array({0, 3, 6, 9, 12}));
}

Json items() {
  const Json profile{{"points", Json::array({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})}};
  Json rows = Json::array();
  for (int i = 0; i < 28; ++i) {
    const int xi = i % 6;
    const int yi = i / 6;
    Json row{{"mark", "F-01-LONG-MARK-" + std::to_string(i + 1)},
             {"footLength", 1.2},
             {"footWidth", 0.9},
             {"node_axes", {xi, 6 + yi}},
             {"center_x", xi * 3.0},
             {"center_y", yi * 3.0}};
    if (i % 5 == 0) row["itemShape"] = "round";
    else if (i % 7 == 3) row["rotation_deg"] = 30.0;
    else if (i % 11 == 4) row["custom_profile"] = profile;
    rows.push_back(std::move(row));
  }
  return rows;
}

struct State {
  Json axis_rows = axes();
  Json footings = items();
  int selected_footing = 8;
  int selected_axis = -1;
  QString selected_node;
  bool insert = false;
  double view_scale = 1.0;
  QPointF offset{0.0, 0.0};
  QSize size{1000, 700};
  QFont font;
};

QImage paint(FootingSketchCanvas& canvas, const State& state) {
  canvas.resize(state.size);
  canvas._view_scale = state.view_scale;
  canvas._view_offset = state.offset;
  canvas.setFont(state.font);
  canvas.set_state(state.axis_rows, state.footings,
                   {.selected_footing_index = state.selected_footing,
                    .selected_axis_index = state.selected_axis,
                    .selected_node_key = state.selected_node,
                    .insert_mode = state.insert});
  QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  canvas.render(&image);
  return image;
}

bool near(const QPointF& a, const QPointF& b) {
  return std::fabs(a.x() - b.x()) < kHitTolerance && std::fabs(a.y() - b.y()) < kHitTolerance;
}
bool near(const QRectF& a, const QRectF& b) { return near(a.topLeft(), b.topLeft()) && near(a.bottomRight(), b.bottomRight()); }

// Where the hit lists of the two canvases differ ("" when nowhere).
std::string hit_difference(const FootingSketchCanvas& kept, const FootingSketchCanvas& fresh) {
  if (kept._node_hits.size() != fresh._node_hits.size()) return "the count of nodes";
  for (size_t i = 0; i < kept._node_hits.size(); ++i) {
    if (kept._node_hits[i].node.key != fresh._node_hits[i].node.key ||
        !near(kept._node_hits[i].center, fresh._node_hits[i].center) ||
        kept._node_hits[i].radius != fresh._node_hits[i].radius) {
      return "node " + std::to_string(i);
    }
  }
  if (kept._footing_hits.size() != fresh._footing_hits.size()) return "the count of items";
  for (size_t i = 0; i < kept._footing_hits.size(); ++i) {
    if (kept._footing_hits[i].index != fresh._footing_hits[i].index ||
        !near(kept._footing_hits[i].rect, fresh._footing_hits[i].rect)) {
      return "item " + std::to_string(i);
    }
  }
  if (kept._axis_hits.size() != fresh._axis_hits.size()) return "the count of axes";
  for (size_t i = 0; i < kept._axis_hits.size(); ++i) {
    if (!near(kept._axis_hits[i].start, fresh._axis_hits[i].start) ||
        !near(kept._axis_hits[i].end, fresh._axis_hits[i].end)) {
      return "axis " + std::to_string(i);
    }
  }
  if (kept._dimension_hits.size() != fresh._dimension_hits.size()) return "the count of labels";
  for (size_t i = 0; i < kept._dimension_hits.size(); ++i) {
    if (kept._dimension_hits[i].kind != fresh._dimension_hits[i].kind ||
        kept._dimension_hits[i].index != fresh._dimension_hits[i].index ||
        !near(kept._dimension_hits[i].rect, fresh._dimension_hits[i].rect)) {
      return "label " + std::to_string(i);
    }
  }
  if (kept._handle_hits.size() != fresh._handle_hits.size()) return "the count of handles";
  for (size_t i = 0; i < kept._handle_hits.size(); ++i) {
    if (kept._handle_hits[i].name != fresh._handle_hits[i].name ||
        !near(kept._handle_hits[i].center, fresh._handle_hits[i].center)) {
      return "handle " + std::to_string(i);
    }
  }
  return {};
}

TEST(FootingSketchCanvasLayer, RepaintAfterAChangeMatchesAFirstPaint) {
  State moved;
  moved.footings[8]["footLength"] = 2.4;
  // Edits of items the selection is not on: one moved off its node, one renamed so that its
  // mark crowds out others or gives way, one turned.
  State moved_off_node;
  moved_off_node.footings[14]["node_axes"] = Json();
  moved_off_node.footings[14]["center_x"] = 7.1;
  moved_off_node.footings[14]["center_y"] = 4.4;
  State renamed;
  renamed.footings[20]["mark"] = "F";
  renamed.footings[21]["mark"] = "F-01-A-MARK-LONGER-THAN-ANY-OTHER";
  State turned;
  turned.footings[10]["rotation_deg"] = 75.0;
  // An item grown under its neighbours' marks, which give way to it.
  State grown;
  grown.footings[14]["footLength"] = 4.2;
  grown.footings[14]["footWidth"] = 2.0;
  State another_item;
  another_item.selected_footing = 15;
  State axis;
  axis.selected_footing = -1;
  axis.selected_axis = 2;
  State node;
  node.selected_node = QString::fromStdString(grid::_node_key(6.0, 3.0));
  State inserting;
  inserting.insert = true;
  State zoomed_in;
  zoomed_in.view_scale = 2.3;
  State zoomed_out;
  zoomed_out.view_scale = 0.6;
  State panned;
  panned.offset = QPointF(7.0, -4.0);
  State panned_far;
  panned_far.offset = QPointF(400.0, 0.0);
  State panned_by_a_fraction;
  panned_by_a_fraction.offset = QPointF(3.4, 1.7);
  State resized;
  resized.size = QSize(900, 640);
  State emptied;
  emptied.footings = Json::array();
  // An axis moved: the items on its nodes and the nodes move with it.
  State axis_moved;
  axis_moved.axis_rows = grid::_segments_from_axes(Json::array({0, 3, 6, 10.5, 12, 15}), Json::array({0, 3, 6, 9, 12}));
  // A larger font: every mark's box grows.
  State larger_font;
  larger_font.font.setPointSizeF(larger_font.font.pointSizeF() * 1.6);
  // A row edited where no look reads it.
  State remarked;
  remarked.footings[5]["note"] = "diperiksa";
  const struct {
    const char* name;
    State after;
  } cases[] = {
      {"unchanged", State{}},
      {"an item's size edited", moved},
      {"an item moved off its node", moved_off_node},
      {"marks renamed", renamed},
      {"an item turned", turned},
      {"an item grown under its neighbours' marks", grown},
      {"another item selected", another_item},
      {"an axis selected", axis},
      {"a node selected", node},
      {"inserting", inserting},
      {"zoomed in", zoomed_in},
      {"zoomed out", zoomed_out},
      {"panned by whole pixels", panned},
      {"panned past the kept layer", panned_far},
      {"panned by a fraction", panned_by_a_fraction},
      {"resized", resized},
      {"every item gone", emptied},
      {"an axis moved", axis_moved},
      {"a larger font", larger_font},
      {"a row edited where no look reads it", remarked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FootingSketchCanvas reused;
    paint(reused, State{});
    paint(reused, State{});
    const QImage repainted = paint(reused, c.after);
    FootingSketchCanvas fresh;
    EXPECT_TRUE(repainted == paint(fresh, c.after));
    EXPECT_EQ(hit_difference(reused, fresh), "");
    // And back again.
    const QImage restored = paint(reused, State{});
    FootingSketchCanvas first;
    EXPECT_TRUE(restored == paint(first, State{}));
    EXPECT_EQ(hit_difference(reused, first), "");
  }
}

// Twenty x axes 0.2 m apart: at the fitted view their lengths would lie over one another.
TEST(FootingSketchCanvasLayer, CrowdedLengthsAreLeftOutOnScreenAndAllPrinted) {
  Json positions = Json::array();
  for (int i = 0; i < 20; ++i) positions.push_back(i * 0.2);
  FootingSketchCanvas canvas;
  canvas.resize(1000, 700);
  canvas.set_state(grid::_segments_from_axes(positions, Json::array({0, 8})), Json::array());
  QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  canvas.render(&image);
  std::vector<QRectF> lengths;
  for (const auto& hit : canvas._dimension_hits) {
    if (hit.kind == "axis_length") lengths.push_back(hit.rect);
  }
  EXPECT_GT(lengths.size(), 1u);
  EXPECT_LT(lengths.size(), 21u);
  for (size_t i = 0; i < lengths.size(); ++i) {
    for (size_t j = i + 1; j < lengths.size(); ++j) EXPECT_FALSE(lengths[i].intersects(lengths[j])) << i << " " << j;
  }
  // Zoomed in far enough, every length has room.
  canvas._view_scale = 12.0;
  canvas.render(&image);
  size_t zoomed = 0;
  for (const auto& hit : canvas._dimension_hits) zoomed += hit.kind == "axis_length" ? 1 : 0;
  EXPECT_GT(zoomed, lengths.size());

  QTemporaryDir folder;
  QPdfWriter pdf(folder.filePath("axes.pdf"));
  canvas._view_scale = 1.0;
  canvas._pdf_export_mode = true;
  QPainter painter(&pdf);
  canvas.render(&painter);
  painter.end();
  size_t printed = 0;
  for (const auto& hit : canvas._dimension_hits) printed += hit.kind == "axis_length" ? 1 : 0;
  EXPECT_EQ(printed, 22u);
}

}  // namespace
}  // namespace kalvoro::ui
