#pragma once
// Small looks a canvas draws many times (node dots, handles) rendered once into images and
// blitted, because antialiased ellipses drawn one by one dominate a busy paint. Only the
// raster engine without a transform takes the images; PDF and transformed painters draw
// the shape itself, so printed sketches stay vector.
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>

namespace kalvoro::ui {

// Whether `painter` draws on a raster device in screen pixels, where prepared images fit.
bool paints_raster_pixels(const QPainter& painter);

class SketchSpriteCache {
 public:
  // The image for `key`, `half` pixels either side of its centre, drawn once by `draw`
  // around the point (half, half) at the painter's device pixel ratio.
  const QImage& sprite(const QPainter& painter, const QString& key, double half,
                       const std::function<void(QPainter&, const QPointF&)>& draw);

 private:
  static constexpr qsizetype kMaximumImages = 512;  // looks by zoom step and status: a few dozen in use
  QHash<QString, QImage> images_;
};

}  // namespace kalvoro::ui
