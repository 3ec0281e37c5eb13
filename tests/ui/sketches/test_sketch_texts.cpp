// Texts shaped once and drawn at any size: the size a shaped text takes follows the font's
// own measure at every size, and a text drawn on the lanes of a paint, each through faces
// of its own, is the text drawn on the painting thread.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

#include "support/test_env.h"
#include "ui/sketches/sketch_lanes.h"
#include "ui/sketches/sketch_texts.h"

namespace kalvoro::ui {
namespace {

QImage drawn(SizedTextFaces& faces, const ShapedText& text, double pixels) {
  QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QColor("#22344c"));
  EXPECT_TRUE(faces.draw(painter, text, QPointF(4.5, 6.25), pixels));
  return image;
}

// The columns holding any ink.
std::pair<int, int> ink_columns(const QImage& image) {
  int first = image.width(), last = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 0) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  return {first, last};
}

TEST(SketchTexts, AShapedTextTakesTheFontsMeasureAtEverySize) {
  const QFont font = QGuiApplication::font();
  const std::shared_ptr<ShapedTexts> texts = ShapedTexts::of(font);
  EXPECT_EQ(texts, ShapedTexts::of(QFont(font.family(), 31))) << "one store for every size of the font";
  const std::shared_ptr<const ShapedText> shaped = texts->text("3250 mm");
  EXPECT_EQ(shaped, texts->text("3250 mm")) << "shaped once";
  SizedTextFaces faces;
  for (double pixels : {9.0, 12.5, 17.0}) {
    QFont sized(font);
    sized.setPixelSize(static_cast<int>(pixels));
    const QFontMetricsF metrics(sized);
    const QSizeF size = shaped->size(pixels);
    if (pixels == std::floor(pixels)) {
      EXPECT_NEAR(size.width(), metrics.horizontalAdvance("3250 mm"), 0.06 * size.width()) << pixels;
      EXPECT_NEAR(size.height(), metrics.ascent() + metrics.descent(), 1.0) << pixels;
    }
    // The ink lies within the text's own width from where it was put.
    const auto [first, last] = ink_columns(drawn(faces, *shaped, pixels));
    EXPECT_GE(first, 4) << pixels;
    EXPECT_LE(last, 4.5 + size.width() + 1.0) << pixels;
    EXPECT_GT(last - first, 0.8 * size.width()) << pixels;
  }
  const std::shared_ptr<const ShapedText> empty = texts->text("");
  EXPECT_EQ(empty->size(12.0).width(), 0.0);
  EXPECT_GT(empty->size(12.0).height(), 0.0) << "an empty text keeps its line's height";
}

// A label with a character the font lacks is shaped in runs of two faces; each is drawn
// (the second face is found while the first is held).
TEST(SketchTexts, ATextInTwoFacesDrawsBoth) {
  const std::shared_ptr<ShapedTexts> texts = ShapedTexts::of(QGuiApplication::font());
  const std::shared_ptr<const ShapedText> mixed = texts->text(QString::fromUtf8("K-1 \u6f22"));
  SizedTextFaces faces;
  const auto [first, last] = ink_columns(drawn(faces, *mixed, 14.0));
  EXPECT_GT(last - first, 0.8 * mixed->size(14.0).width());
  if (mixed->runs.size() < 2) GTEST_SKIP() << "no fallback face on this machine";
  EXPECT_NE(mixed->runs[0].family, mixed->runs[1].family);
}

TEST(SketchTexts, TextsDrawnOnLanesMatchTheOnesDrawnHere) {
  if (paint_lane_count() == 0) GTEST_SKIP() << "one processor";
  const std::shared_ptr<ShapedTexts> texts = ShapedTexts::of(QGuiApplication::font());
  const QStringList words{"MW-12", "4000 mm", "K-3", "OP-120", "1571 mm", "BP-7"};
  SizedTextFaces here;
  std::vector<QImage> expected;
  for (const QString& word : words) expected.push_back(drawn(here, *texts->text(word), 11.3));
  constexpr int kLanes = 6;
  std::vector<std::vector<QImage>> on_lanes(kLanes);
  run_lanes(kLanes, [&](int lane) {
    SizedTextFaces faces;
    for (const QString& word : words) on_lanes[size_t(lane)].push_back(drawn(faces, *texts->text(word), 11.3));
  });
  for (int lane = 0; lane < kLanes; ++lane) {
    for (qsizetype w = 0; w < words.size(); ++w) EXPECT_EQ(on_lanes[size_t(lane)][w], expected[w]) << words[w].toStdString();
  }
}

}  // namespace
}  // namespace kalvoro::ui
