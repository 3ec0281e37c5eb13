// The kept frame of a screen paint: whatever changed between two recordings (looks added,
// dropped, changed, moved in the order or overlapping), the frame shows what one paint of
// the new recording shows, and where nothing changed it shows the kept image; so does a
// paint going back to the frame before the last.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <map>
#include <vector>

#include "ui/sketches/sketch_frame.h"

namespace kalvoro::ui {
namespace {

constexpr QSize kSize(160, 120);

// A small half-transparent square of one colour, the same image for one colour.
const QImage& square(QRgb color) {
  static std::map<QRgb, QImage> images;
  auto found = images.find(color);
  if (found == images.end()) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter on(&image);
    on.setRenderHint(QPainter::Antialiasing, true);
    on.setPen(Qt::NoPen);
    on.setBrush(QColor::fromRgba(color));
    on.drawEllipse(QRectF(1.5, 1.5, 21.0, 21.0));
    on.end();
    found = images.emplace(color, image).first;
  }
  return found->second;
}

// What a paint draws: squares at points, then one stroked line, in this order.
struct Scene {
  std::vector<std::pair<QPointF, QRgb>> squares;
  QLineF line{10.0, 100.0, 150.0, 20.0};
};

void record(SketchFrame& frame, const Scene& scene) {
  QPainter& painter = frame.begin(kSize);
  (void)painter;
  frame.fill(QRect(QPoint(0, 0), kSize), QColor("#fbfdff"));
  for (const auto& [at, color] : scene.squares) frame.image(at, square(color));
  const QLineF line = scene.line;
  frame.look(QRectF(line.p1(), line.p2()).normalized().adjusted(-3.0, -3.0, 3.0, 3.0),
             SketchFrame::signature({line.x1(), line.y1(), line.x2(), line.y2()}), [line](QPainter& on) {
               on.setPen(QPen(QColor(40, 76, 122, 200), 3.6, Qt::SolidLine, Qt::RoundCap));
               on.drawLine(line);
             });
}

QImage shown(SketchFrame& frame, const Scene& scene) {
  record(frame, scene);
  QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  frame.finish(painter);
  return image;
}

TEST(SketchFrame, ShowsWhatOnePaintOfTheNewLooksShows) {
  const QRgb red = qRgba(200, 40, 40, 255);
  const QRgb blue = qPremultiply(qRgba(40, 40, 200, 150));
  const QRgb green = qPremultiply(qRgba(40, 160, 40, 120));
  const Scene before{{{{10, 10}, red}, {{20, 14}, blue}, {{30, 18}, green}, {{100, 60}, red}, {{110.4, 64.6}, blue}}};
  auto with = [&](auto change) {
    Scene scene = before;
    change(scene);
    return scene;
  };
  const struct {
    const char* name;
    Scene after;
  } cases[] = {
      {"unchanged", before},
      {"one moved", with([](Scene& s) { s.squares[1].first = {22, 15}; })},
      {"one recoloured", with([&](Scene& s) { s.squares[3].second = green; })},
      {"one dropped", with([](Scene& s) { s.squares.erase(s.squares.begin() + 1); })},
      {"one added in between", with([&](Scene& s) { s.squares.insert(s.squares.begin() + 2, {{16, 12}, red}); })},
      {"two overlapping swapped", with([](Scene& s) { std::swap(s.squares[0], s.squares[1]); })},
      {"the last moved first", with([](Scene& s) { std::rotate(s.squares.begin(), s.squares.end() - 1, s.squares.end()); })},
      {"the line moved", with([](Scene& s) { s.line.setP2({140.0, 30.0}); })},
      {"all moved", with([](Scene& s) { for (auto& square : s.squares) square.first += QPointF(1.0, 0.0); })},
      {"half off the widget", with([](Scene& s) { s.squares[4].first = {150, 110}; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SketchFrame kept;
    shown(kept, before);
    const QImage repainted = shown(kept, c.after);
    SketchFrame fresh;
    EXPECT_TRUE(repainted == shown(fresh, c.after));
    // Back again, from whichever kept frame is nearer.
    const QImage restored = shown(kept, before);
    SketchFrame first;
    EXPECT_TRUE(restored == shown(first, before));
  }
}

TEST(SketchFrame, ClearedFrameDrawsEverythingAgain) {
  const Scene scene{{{{10, 10}, qRgba(200, 40, 40, 255)}}};
  SketchFrame frame;
  const QImage first = shown(frame, scene);
  frame.clear();
  EXPECT_TRUE(shown(frame, scene) == first);
}

}  // namespace
}  // namespace kalvoro::ui
