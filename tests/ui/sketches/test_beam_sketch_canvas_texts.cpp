// The beam canvas's level of detail: on screen a crowded span's length is left out with its
// click, the selected span's always shows, no two lengths shown overlap, and zoomed in far
// every span on the widget shows its length again.
#include <gtest/gtest.h>

#include <QImage>

#include <set>

#include "support/sketch_canvas_driver.h"
#include "ui/sketches/beam_sketch_canvas.h"

namespace kalvoro::ui {
namespace {

constexpr int kSpans = 120;

// 120 spans of 0.3 m along x.
Json short_spans() {
  Json rows = Json::array();
  for (int i = 0; i < kSpans; ++i)
    rows.push_back(Json{{"start_x", i * 0.3}, {"start_y", 0.0}, {"end_x", (i + 1) * 0.3}, {"end_y", 0.0},
                        {"length_m", 0.3}, {"shape", "line"}});
  return rows;
}

std::vector<BeamSketchCanvas::DimensionHit> lengths(const BeamSketchCanvas& canvas) {
  std::vector<BeamSketchCanvas::DimensionHit> found;
  for (const auto& hit : canvas._dimension_hits) {
    if (hit.kind == "length") found.push_back(hit);
  }
  return found;
}

TEST(BeamSketchCanvasTexts, CrowdedLengthsAreLeftOutWithTheirClicks) {
  BeamSketchCanvas canvas;
  test::SketchCanvasDriver driver(canvas, [&](const QPointF& w) { return canvas._screen_point_of_last_paint(w); });
  const Json none = Json::array();
  canvas.set_sketch_data(short_spans(), none, none, none, none, none, 57);
  driver.paint();
  const auto shown = lengths(canvas);
  EXPECT_GT(shown.size(), 1u);
  EXPECT_LT(shown.size(), static_cast<size_t>(kSpans));
  std::set<int> indices;
  for (const auto& hit : shown) indices.insert(hit.index);
  EXPECT_EQ(indices.count(57), 1u);
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) EXPECT_FALSE(shown[i].rect.intersects(shown[j].rect)) << i << " " << j;
  }
  // A first paint of the same state leaves out the same lengths.
  BeamSketchCanvas fresh;
  test::SketchCanvasDriver fresh_driver(fresh, [&](const QPointF& w) { return fresh._screen_point_of_last_paint(w); });
  fresh.set_sketch_data(short_spans(), none, none, none, none, none, 57);
  fresh_driver.paint();
  ASSERT_EQ(lengths(fresh).size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(lengths(fresh)[i].index, shown[i].index);

  canvas._view_scale = 18.0;
  driver.paint();
  std::set<int> zoomed;
  for (const auto& hit : lengths(canvas)) zoomed.insert(hit.index);
  size_t on_widget = 0;
  for (int i = 0; i < kSpans; ++i) {
    const QPointF middle = canvas._screen_point_of_last_paint({(i + 0.5) * 0.3, 0.0});
    if (!QRectF(canvas.rect()).adjusted(60, 60, -60, -60).contains(middle)) continue;
    ++on_widget;
    EXPECT_EQ(zoomed.count(i), 1u) << i;
  }
  EXPECT_GT(on_widget, 2u);
}

// Arcs and circles packed as tightly as the lines: their lengths and radii crowd with the
// lines' lengths, so no two shown overlap, a crowded radius takes no click, and the selected
// circle's radius always shows.
TEST(BeamSketchCanvasTexts, ArcAndCircleTextsCrowdWithTheLengths) {
  Json rows = Json::array();
  for (int i = 0; i < kSpans; ++i) {
    Json row{{"start_x", i * 0.3}, {"start_y", 0.0}, {"end_x", (i + 1) * 0.3}, {"end_y", 0.0}, {"length_m", 0.3}};
    row["shape"] = i % 3 == 0 ? "circle" : i % 3 == 1 ? "arc" : "line";
    rows.push_back(std::move(row));
  }
  BeamSketchCanvas canvas;
  test::SketchCanvasDriver driver(canvas, [&](const QPointF& w) { return canvas._screen_point_of_last_paint(w); });
  const Json none = Json::array();
  canvas.set_sketch_data(rows, none, none, none, none, none, 60);
  driver.paint();
  const auto& shown = canvas._dimension_hits;
  size_t radii = 0;
  bool selected_radius = false;
  for (const auto& hit : shown) {
    if (hit.kind != "radius") continue;
    ++radii;
    selected_radius = selected_radius || hit.index == 60;
  }
  EXPECT_GT(radii, 0u);
  EXPECT_LT(radii, static_cast<size_t>(kSpans / 3));
  EXPECT_TRUE(selected_radius);
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) EXPECT_FALSE(shown[i].rect.intersects(shown[j].rect)) << i << " " << j;
  }
}

}  // namespace
}  // namespace kalvoro::ui
