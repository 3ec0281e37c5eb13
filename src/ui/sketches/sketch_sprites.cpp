#include "ui/sketches/sketch_sprites.h"

#include <QPaintDevice>
#include <QPaintEngine>

#include <cmath>

namespace kalvoro::ui {

bool paints_raster_pixels(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  return engine && engine->type() == QPaintEngine::Raster && painter.transform().isIdentity();
}

const QImage& SketchSpriteCache::sprite(const QPainter& painter, const QString& key, double half,
                                        const std::function<void(QPainter&, const QPointF&)>& draw) {
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QString full_key = key + QString("|%1").arg(ratio);
  auto found = images_.find(full_key);
  if (found == images_.end()) {
    if (images_.size() > kMaximumImages) images_.clear();
    const int side = static_cast<int>(std::ceil(2.0 * half * ratio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter sprite(&image);
    sprite.setRenderHint(QPainter::Antialiasing, true);
    draw(sprite, QPointF(half, half));
    sprite.end();
    found = images_.insert(full_key, image);
  }
  return *found;
}

}  // namespace kalvoro::ui
