// The segment canvas's level of detail: on screen a crowded segment's dimension or label is
// left out, the selected segment's always shows, and zoomed in far every text has room; the
// main columns' labels crowd the same way among themselves, and print shows them all.
#include <gtest/gtest.h>

#include <QImage>
#include <QPicture>

#include "core/geometry/segment_chain.h"
#include "support/drawn_texts.h"
#include "ui/sketches/masonry_sketch_canvas.h"

namespace kalvoro::ui {
namespace {

class ProbeCanvas : public MasonrySketchCanvas {
 public:
  using MasonrySketchCanvas::_last_bounds;
  using MasonrySketchCanvas::_last_rect;
  using MasonrySketchCanvas::_marker_label_box;
  using MasonrySketchCanvas::_marker_label_shown;
  using MasonrySketchCanvas::_screen_point;
  using MasonrySketchCanvas::_segment_label_text;
  using MasonrySketchCanvas::_segment_text_boxes;
  using MasonrySketchCanvas::_segment_texts_shown;
};

// 120 segments of 0.3 m along x: at the fitted view their texts would lie over one another.
constexpr int kSegments = 120;

Json short_segments() {
  Json rows = Json::array();
  for (int i = 0; i < kSegments; ++i)
    rows.push_back(Json{{"start_x", i * 0.3}, {"start_y", 0.0}, {"end_x", (i + 1) * 0.3}, {"end_y", 0.0}});
  return geometry::segment::_normalize_segments(rows);
}

std::vector<std::pair<bool, bool>> shown_texts(const ProbeCanvas& canvas) {
  std::vector<std::pair<bool, bool>> shown;
  for (int i = 0; i < kSegments; ++i) shown.push_back(canvas._segment_texts_shown(i));
  return shown;
}

std::pair<size_t, size_t> counts(const std::vector<std::pair<bool, bool>>& shown) {
  size_t dimensions = 0, labels = 0;
  for (const auto& [dimension, label] : shown) {
    dimensions += dimension ? 1 : 0;
    labels += label ? 1 : 0;
  }
  return {dimensions, labels};
}

TEST(MasonrySketchCanvasTexts, CrowdedTextsAreLeftOutOnScreenTheSelectedAlwaysShow) {
  ProbeCanvas canvas;
  canvas.resize(1000, 700);
  const Json none = Json::array();
  canvas.set_sketch_data(short_segments(), none, none, none, none, none, 57);
  QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  canvas.render(&image);
  const std::vector<std::pair<bool, bool>> shown = shown_texts(canvas);
  const auto [dimensions, labels] = counts(shown);
  EXPECT_GT(dimensions, 1u);
  EXPECT_LT(dimensions, 120u);
  EXPECT_GT(labels, 1u);
  EXPECT_LT(labels, 120u);
  EXPECT_EQ(shown[57], std::make_pair(true, true));
  // A repaint of the same state, and a first paint of it, show the same texts.
  canvas.render(&image);
  EXPECT_EQ(shown_texts(canvas), shown);
  ProbeCanvas fresh;
  fresh.resize(1000, 700);
  fresh.set_sketch_data(short_segments(), none, none, none, none, none, 57);
  fresh.render(&image);
  EXPECT_EQ(shown_texts(fresh), shown);
  canvas._view_scale = 18.0;
  canvas.render(&image);
  size_t shown_zoomed = 0;
  for (int i = 0; i < kSegments; ++i) {
    const QPointF middle = canvas._screen_point(QPointF((i + 0.5) * 0.3, 0.0), canvas._last_bounds, canvas._last_rect);
    if (!QRectF(canvas.rect()).contains(middle)) continue;
    EXPECT_EQ(canvas._segment_texts_shown(i), std::make_pair(true, true)) << i;
    ++shown_zoomed;
  }
  EXPECT_GT(shown_zoomed, 2u);
}

// 60 main columns along one 6 m wall: at the fitted view their labels lie over one another.
constexpr int kColumns = 60;
constexpr size_t kMainColumns = 3;

Json crowded_columns() {
  Json columns = Json::array();
  for (int i = 0; i < kColumns; ++i) columns.push_back(Json{{"segment_index", 0}, {"position_ratio", (i + 0.5) / kColumns}});
  return columns;
}

size_t shown_column_labels(const ProbeCanvas& canvas) {
  size_t shown = 0;
  for (int i = 0; i < kColumns; ++i) shown += canvas._marker_label_shown(kMainColumns, i) ? 1 : 0;
  return shown;
}

struct ColumnsCanvas {
  ColumnsCanvas() {
    canvas.resize(1000, 700);
    const Json none = Json::array();
    const Json wall = geometry::segment::_normalize_segments(
        Json::array({Json{{"start_x", 0.0}, {"start_y", 0.0}, {"end_x", 6.0}, {"end_y", 0.0}}}));
    canvas.set_sketch_data(wall, none, none, crowded_columns());
  }
  QImage paint() {
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.render(&image);
    return image;
  }
  ProbeCanvas canvas;
};

TEST(MasonrySketchCanvasTexts, CrowdedColumnLabelsAreLeftOutOnScreenPrintShowsThemAll) {
  ColumnsCanvas columns;
  ProbeCanvas& canvas = columns.canvas;
  columns.paint();
  const size_t shown = shown_column_labels(canvas);
  EXPECT_GT(shown, 1u);
  EXPECT_LT(shown, static_cast<size_t>(kColumns));
  // Zoomed in far, every column on the widget has room for its label, and a canvas that
  // drew the crowded view first paints what a first paint of the zoomed view paints.
  canvas._view_scale = 18.0;
  const QImage zoomed = columns.paint();
  size_t on_widget = 0;
  for (int i = 0; i < kColumns; ++i) {
    const QPointF at = canvas._screen_point(QPointF(6.0 * (i + 0.5) / kColumns, 0.0), canvas._last_bounds,
                                            canvas._last_rect);
    if (!QRectF(canvas.rect()).contains(at)) continue;
    EXPECT_TRUE(canvas._marker_label_shown(kMainColumns, i)) << i;
    ++on_widget;
  }
  EXPECT_GT(on_widget, 2u);
  ColumnsCanvas fresh;
  fresh.canvas._view_scale = 18.0;
  EXPECT_TRUE(fresh.paint() == zoomed);
  // Print, drawn as vectors, shows every label.
  ColumnsCanvas print;
  print.canvas._pdf_export_mode = true;
  QPicture page;
  print.canvas.render(&page);
  EXPECT_EQ(shown_column_labels(print.canvas), static_cast<size_t>(kColumns));
}

// One wall with an opening at its middle, whose label lies where one of the wall's texts
// lies: on screen the wall's text gives way to the opening's, the other wall text, with room,
// shows, and no two texts shown overlap; print draws all three.
TEST(MasonrySketchCanvasTexts, AWallTextGivesWayToAMarkerLabelOnScreenPrintShowsBoth) {
  const Json none = Json::array();
  const Json wall = geometry::segment::_normalize_segments(
      Json::array({Json{{"start_x", 0.0}, {"start_y", 0.0}, {"end_x", 6.0}, {"end_y", 0.0}}}));
  const Json opening = Json::array({Json{{"segment_index", 0}, {"position_ratio", 0.5}}});
  ProbeCanvas canvas;
  canvas.resize(1000, 700);
  canvas.set_sketch_data(wall, opening, none, none, none, none, -1);
  QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  canvas.render(&image);
  const auto [dimension, label] = canvas._segment_text_boxes(0);
  const QRectF marker = canvas._marker_label_box(0, 0);
  ASSERT_FALSE(marker.isEmpty());
  // The scene holds what the test needs: exactly one of the wall's texts lies under the label.
  ASSERT_NE(dimension.intersects(marker), label.intersects(marker));
  EXPECT_TRUE(canvas._marker_label_shown(0, 0));
  const auto [dimension_shown, label_shown] = canvas._segment_texts_shown(0);
  EXPECT_EQ(dimension_shown, !dimension.intersects(marker));
  EXPECT_EQ(label_shown, !label.intersects(marker));
  EXPECT_FALSE(dimension.intersects(label));
  // Print, drawn as vectors, draws every text.
  ProbeCanvas print;
  print.resize(1000, 700);
  print.set_sketch_data(wall, opening, none, none, none, none, -1);
  print._pdf_export_mode = true;
  const QStringList texts = test::drawn_texts(print);
  EXPECT_TRUE(texts.contains("OP-1")) << texts.join("|").toStdString();
  EXPECT_TRUE(texts.contains(print._segment_label_text(0))) << texts.join("|").toStdString();
  EXPECT_TRUE(texts.contains("6000 mm")) << texts.join("|").toStdString();
}

}  // namespace
}  // namespace kalvoro::ui
