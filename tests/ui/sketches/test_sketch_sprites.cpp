// The prepared looks of the sketch canvases: a blitted look lands where drawing it would,
// looks kept side by side are those of an image of their own, and print never takes one.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "support/test_env.h"
#include "ui/sketches/sketch_lanes.h"
#include "ui/sketches/sketch_sprites.h"

namespace kalvoro::ui {
namespace {

// The largest difference of a colour channel between two images of one size.
int largest_difference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y);
      const QColor q = b.pixelColor(x, y);
      largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                          std::abs(p.blue() - q.blue())});
    }
  }
  return largest;
}

// A look drawn into an image of its own: the whole pixels around `area`, its origin at the
// whole pixel left of and above the area's corner.
QImage own_image(const QRectF& area, const std::function<void(QPainter&)>& look) {
  const QPointF origin(std::floor(area.left()), std::floor(area.top()));
  QImage own(int(std::ceil(area.right()) - origin.x()), int(std::ceil(area.bottom()) - origin.y()),
             QImage::Format_ARGB32_Premultiplied);
  own.fill(Qt::transparent);
  QPainter on_own(&own);
  on_own.setRenderHint(QPainter::Antialiasing, true);
  on_own.translate(-origin);
  look(on_own);
  return own;
}

// A label's look: a half-white rounded box with its number, turned by a step of angles.
std::function<void(QPainter&)> label_look(int i, const QFont& font, const QRectF& box, const QPointF& text_at,
                                          const QString& text) {
  return [=](QPainter& on) {
    on.rotate(-40.0 + 7.3 * (i % 12));
    on.setBrush(QColor(255, 255, 255, 220));
    on.setPen(Qt::NoPen);
    on.drawRoundedRect(box, box.height() / 2.5, box.height() / 2.5);
    on.setPen(QColor("#22344c"));
    on.setFont(font);
    on.drawText(text_at + QPointF(0.037 * i, 0.0), text);
  };
}

QImage blank() {
  QImage image(120, 90, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor("#fbfdff"));
  return image;
}

TEST(SketchSprites, PreparedLooksLandWhereTheirDrawingWould) {
  const QPen pen(QColor("#284c7a"), 4.2, Qt::SolidLine, Qt::RoundCap);
  const std::vector<QPointF> points{{20.3, 30.7}, {60.6, 41.2}, {75.1, 70.9}};
  auto stroke = [](QPainter& on, const std::vector<QPointF>& at) { on.drawPolyline(at.data(), int(at.size())); };
  auto label = [](QPainter& on) {
    on.rotate(-20.0);
    on.setBrush(QColor("#8e44ad"));
    on.setPen(QPen(QColor("#6f1c8c"), 1.8));
    on.drawRect(QRectF(-14.0, -4.0, 28.0, 8.0));
  };

  QImage direct = blank();
  {
    QPainter painter(&direct);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(pen);
    stroke(painter, points);
    painter.translate(QPointF(40.0, 20.0));
    label(painter);
  }
  SketchSpriteCache cache;
  for (int paint = 0; paint < 2; ++paint) {  // prepared, then taken from the cache
    QImage blitted = blank();
    QPainter painter(&blitted);
    painter.setRenderHint(QPainter::Antialiasing, true);
    cache.begin(painter);
    EXPECT_TRUE(cache.draw_figure(painter, "line", pen, points, stroke));
    cache.draw(painter, QPointF(40.0, 20.0), "label", QRectF(-18.0, -12.0, 36.0, 24.0), label);
    painter.end();
    // The figure's points are kept to a sixteenth of a pixel: antialiased edges only.
    EXPECT_LE(largest_difference(direct, blitted), 24) << paint;
  }

  // Too large to keep, or not on a raster: the caller draws it itself.
  QImage wide(400, 60, QImage::Format_ARGB32_Premultiplied);
  QPainter on_wide(&wide);
  EXPECT_FALSE(cache.draw_figure(on_wide, "line", pen, {{0.0, 10.0}, {300.0, 10.0}}, stroke));
  on_wide.end();
  const auto folder = test::make_temp_dir("sketch_sprites");
  QPdfWriter pdf(QString::fromStdString((folder / "print.pdf").string()));
  QPainter on_pdf(&pdf);
  cache.begin(on_pdf);
  EXPECT_FALSE(cache.draw_figure(on_pdf, "line", pen, points, stroke));
  EXPECT_FALSE(paints_raster_pixels(on_pdf));
  on_pdf.end();

  // On a scaled screen a kept image would land between device pixels: the caller draws.
  for (const double ratio : {1.0, 1.5, 2.0}) {
    QImage scaled(200, 100, QImage::Format_ARGB32_Premultiplied);
    scaled.setDevicePixelRatio(ratio);
    QPainter on_scaled(&scaled);
    EXPECT_EQ(paints_raster_pixels(on_scaled), ratio == 1.0) << ratio;
  }
}

// Many new looks at once share pages; each must still come out to the pixel as drawn into
// an image of its own, its rotated text and fractional edges included, over more than one page.
TEST(SketchSprites, LooksInSharedPagesMatchLooksInImagesOfTheirOwn) {
  QFont font;
  font.setPointSizeF(9.3);
  const auto look = [&](int i) {
    return label_look(i, font, QRectF(-21.37, -7.61, 42.74, 15.22), QPointF(-17.13, 4.21),
                      QStringLiteral("MW-%1").arg(i));
  };
  const QRectF area(-32.3, -31.7, 64.6, 63.4);
  const QPointF anchor(57.29, 41.83);
  SketchSpriteCache cache(64 * 1024 * 1024);
  for (int i = 0; i < 300; ++i) {
    const QImage own = own_image(area, look(i));
    const QPointF origin(std::floor(area.left()), std::floor(area.top()));
    QImage expected = blank();
    QPainter(&expected).drawImage(anchor + origin, own);
    QImage blitted = blank();
    QPainter painter(&blitted);
    cache.begin(painter);
    cache.draw(painter, anchor, QStringLiteral("look %1").arg(i), area, look(i));
    painter.end();
    ASSERT_EQ(blitted, expected) << i;
  }
}

// Looks of many sizes asked for on every lane at once, in a different order on each (so that
// lanes race for the same look and the pages' shelves fill and wrap under them): once the
// lanes are done, every look each lane recorded is the look drawn into an image of its own,
// and bands put together on lanes are what one painter puts on in order.
TEST(SketchSprites, LooksPreparedOnLanesMatchOneThread) {
  const int lanes = paint_lane_count();
  if (lanes == 0) GTEST_SKIP() << "one processor: no lanes";
  constexpr int kLooks = 1500;
  const auto area_of = [](int i) {
    const double width = 18.0 + (i * 37) % 150, height = 9.0 + (i * 53) % 90;
    return QRectF(-width / 2.0 - 0.3, -height / 2.0 - 0.7, width, height);
  };
  const auto look = [](int i) {
    QFont font;
    font.setPointSizeF(7.0 + 0.7 * (i % 9));
    return label_look(i, font, QRectF(-8.37, -4.61, 16.74, 9.22), QPointF(-7.13, 3.21), QStringLiteral("%1").arg(i));
  };
  const auto anchor_of = [](int i) { return QPointF(40.0 + (i * 71) % 900 + 0.37, 30.0 + (i * 29) % 620 + 0.61); };
  SketchSpriteCache cache(256 * 1024 * 1024);
  QImage target(1000, 700, QImage::Format_ARGB32_Premultiplied);
  target.fill(QColor("#fbfdff"));
  {
    QPainter painter(&target);
    cache.begin(painter);
  }
  std::vector<std::vector<SketchBlit>> recorded(static_cast<size_t>(lanes));
  std::vector<std::vector<int>> asked(static_cast<size_t>(lanes));
  run_lanes(lanes, [&](int lane) {
    const SketchSpriteLane scope;
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter on(&scratch);
    cache.record_into(&recorded[static_cast<size_t>(lane)]);
    for (int k = 0; k < kLooks; ++k) {
      const int i = (k * 7 + lane * 13) % kLooks;
      asked[static_cast<size_t>(lane)].push_back(i);
      cache.draw(on, anchor_of(i), QStringLiteral("look %1").arg(i), area_of(i), look(i));
    }
    cache.record_into(nullptr);
  });
  std::vector<QImage> own;
  for (int i = 0; i < kLooks; ++i) own.push_back(own_image(area_of(i), look(i)));
  for (size_t lane = 0; lane < recorded.size(); ++lane) {
    ASSERT_EQ(recorded[lane].size(), size_t(kLooks)) << lane;
    for (size_t k = 0; k < recorded[lane].size(); ++k) {
      const int i = asked[lane][k];
      const QRectF area = area_of(i);
      const SketchBlit& blit = recorded[lane][k];
      ASSERT_EQ(blit.at, anchor_of(i) + QPointF(std::floor(area.left()), std::floor(area.top()))) << i;
      ASSERT_TRUE(blit.image == own[size_t(i)]) << "look " << i << " recorded on lane " << lane;
    }
  }
  std::vector<const std::vector<SketchBlit>*> lists;
  for (const std::vector<SketchBlit>& blits : recorded) lists.push_back(&blits);
  QImage in_order = target;
  {
    QPainter on(&in_order);
    on.setRenderHint(QPainter::Antialiasing, true);
    for (const std::vector<SketchBlit>* blits : lists) replay_blits(on, *blits);
  }
  QImage in_bands = target;
  compose_in_bands(in_bands, lists);
  EXPECT_TRUE(in_bands == in_order);
}

TEST(SketchSprites, KeysTellTheirNumbersApart) {
  EXPECT_EQ(SpriteKey("K").add(1).add(2.5, 0.01).text(), SpriteKey("K").add(1).add(2.5, 0.01).text());
  EXPECT_NE(SpriteKey("K").add(1).add(2).text(), SpriteKey("K").add(2).add(1).text());
  EXPECT_NE(SpriteKey("K").add(-1).text(), SpriteKey("K").add(65535).text());
  EXPECT_NE(SpriteKey("K").add(2.5, 0.01).text(), SpriteKey("K").add(2.51, 0.01).text());
  EXPECT_NE(SpriteKey("K1").text(), SpriteKey("K").add(1).text());
}

}  // namespace
}  // namespace kalvoro::ui
