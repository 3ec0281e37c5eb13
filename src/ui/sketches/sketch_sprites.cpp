#include "ui/sketches/sketch_sprites.h"

#include <QPaintDevice>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kalvoro::ui {

bool paints_raster_pixels(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  // Kept images are put back at whole device pixels; on a scaled screen a logical position
  // falls between them and a repaint would not match a fresh paint, so such screens draw.
  const QPaintDevice* device = painter.device();
  return engine && engine->type() == QPaintEngine::Raster && painter.transform().isIdentity() &&
         (!device || device->devicePixelRatioF() == 1.0);
}

void replay_blits(QPainter& painter, const std::vector<SketchBlit>& blits) {
  for (const SketchBlit& blit : blits) painter.drawImage(blit.at, blit.image);
}

SpriteKey& SpriteKey::add(qint64 value) {
  const auto bits = static_cast<quint64>(value);
  const char16_t parts[] = {static_cast<char16_t>(bits & 0xffff), static_cast<char16_t>((bits >> 16) & 0xffff),
                            static_cast<char16_t>((bits >> 32) & 0xffff), static_cast<char16_t>(bits >> 48)};
  packed_.append(parts, 4);
  return *this;
}

QString SpriteKey::text() const {
  QString key;
  key.reserve(text_.size() + 1 + packed_.size());
  key.append(text_);
  key.append(QChar(0x1f));
  key.append(reinterpret_cast<const QChar*>(packed_.constData()), packed_.size());
  return key;
}

SpriteKey& SpriteKey::add(double value, double step) {
  return add(std::isfinite(value) ? static_cast<qint64>(std::llround(value / step)) : 0);
}

void SketchBackdrop::draw(QPainter& painter, const QSize& widget_size, const QRectF& drawing,
                          const std::function<void(QPainter&)>& draw) {
  this->draw(painter, widget_size, drawing_ != drawing, draw);
  drawing_ = drawing;
}

void SketchBackdrop::draw(QPainter& painter, const QSize& widget_size, bool inputs_changed,
                          const std::function<void(QPainter&)>& draw) {
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize pixels = (QSizeF(widget_size) * ratio).toSize();
  if (image_.size() != pixels || image_.devicePixelRatio() != ratio || inputs_changed) {
    image_ = QImage(pixels, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    QPainter on(&image_);
    on.setRenderHint(QPainter::Antialiasing, true);
    draw(on);
  }
  painter.drawImage(QPointF(0.0, 0.0), image_);
}

namespace {
constexpr int kPagePixels = 512;  // a page's width and height in device pixels
}  // namespace

// A page holds finished looks; the images viewing it keep it alive.
struct SketchSpriteCache::Page {
  Page() : image(kPagePixels, kPagePixels, QImage::Format_ARGB32_Premultiplied) { bits = image.bits(); }
  QImage image;
  uchar* bits = nullptr;
};

// Looks are drawn at the top left of one clear image by one open painter, exactly as into
// an image of their own, then copied to their page and their pixels cleared again.
struct SketchSpriteCache::Scratch {
  explicit Scratch(double ratio) : image(kPagePixels, kPagePixels, QImage::Format_ARGB32_Premultiplied) {
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    bits = image.bits();
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
  }
  ~Scratch() { painter.end(); }
  QImage image;
  uchar* bits = nullptr;
  QPainter painter;
};

SketchSpriteCache::SketchSpriteCache(qsizetype maximum_bytes) : maximum_bytes_(maximum_bytes) {}

SketchSpriteCache::~SketchSpriteCache() = default;
SketchSpriteCache::SketchSpriteCache(SketchSpriteCache&&) noexcept = default;
SketchSpriteCache& SketchSpriteCache::operator=(SketchSpriteCache&&) noexcept = default;

void SketchSpriteCache::start_again() {
  images_.clear();
  page_.reset();
  bytes_ = 0;
}

void SketchSpriteCache::begin(const QPainter& painter) {
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  if (ratio == ratio_) return;
  start_again();
  scratch_.reset();
  ratio_ = ratio;
}

const SketchSpriteCache::Sprite& SketchSpriteCache::prepare(const QString& key, const QRectF& area,
                                                            const std::function<void(QPainter&)>& draw) {
  const double ratio = ratio_;
  auto found = images_.find(key);
  if (found != images_.end()) return *found;

  // Whole device pixels around the area, so the look is not cut at a fractional edge.
  const double left = std::floor(area.left() * ratio);
  const double top = std::floor(area.top() * ratio);
  const int width = std::max(1, static_cast<int>(std::ceil(area.right() * ratio) - left));
  const int height = std::max(1, static_cast<int>(std::ceil(area.bottom() * ratio) - top));
  const QPointF origin(left / ratio, top / ratio);
  constexpr qsizetype kPageBytes = qsizetype(kPagePixels) * kPagePixels * 4;
  if (width > kPagePixels || height > kPagePixels) {
    const qsizetype bytes = qsizetype(width) * height * 4;
    if (bytes_ + bytes > maximum_bytes_) start_again();
    Sprite sprite{QImage(width, height, QImage::Format_ARGB32_Premultiplied), origin};
    sprite.image.setDevicePixelRatio(ratio);
    sprite.image.fill(Qt::transparent);
    QPainter on_image(&sprite.image);
    on_image.setRenderHint(QPainter::Antialiasing, true);
    on_image.translate(-sprite.origin);
    draw(on_image);
    on_image.end();
    bytes_ += bytes;
    return *images_.insert(key, std::move(sprite));
  }

  // The next place on the page's shelves, or a new page.
  if (page_ && shelf_x_ + width > kPagePixels) {
    shelf_x_ = 0;
    shelf_y_ += shelf_height_;
    shelf_height_ = 0;
  }
  if (!page_ || shelf_y_ + height > kPagePixels) {
    if (bytes_ + kPageBytes > maximum_bytes_) start_again();
    page_ = std::make_shared<Page>();
    bytes_ += kPageBytes;
    shelf_x_ = shelf_y_ = shelf_height_ = 0;
  }
  const int x = shelf_x_, y = shelf_y_;
  shelf_x_ += width;
  shelf_height_ = std::max(shelf_height_, height);

  // The clip stands for the edges of the look's own image.
  if (!scratch_) scratch_ = std::make_unique<Scratch>(ratio);
  QPainter& on_scratch = scratch_->painter;
  on_scratch.save();
  on_scratch.setClipRect(QRectF(0.0, 0.0, width / ratio, height / ratio));
  on_scratch.translate(-origin);
  draw(on_scratch);
  on_scratch.restore();
  const qsizetype line = page_->image.bytesPerLine();
  const qsizetype scratch_line = scratch_->image.bytesPerLine();
  for (int row = 0; row < height; ++row) {
    uchar* from = scratch_->bits + row * scratch_line;
    std::memcpy(page_->bits + qsizetype(y + row) * line + qsizetype(x) * 4, from, size_t(width) * 4);
    std::memset(from, 0, size_t(width) * 4);
  }

  auto* keep = new std::shared_ptr<Page>(page_);
  QImage view(page_->bits + qsizetype(y) * line + qsizetype(x) * 4, width, height, line,
              QImage::Format_ARGB32_Premultiplied,
              [](void* kept) { delete static_cast<std::shared_ptr<Page>*>(kept); }, keep);
  view.setDevicePixelRatio(ratio);
  return *images_.insert(key, Sprite{std::move(view), origin});
}

const QImage& SketchSpriteCache::sprite(const QPainter& painter, const QString& key, double half,
                                        const std::function<void(QPainter&, const QPointF&)>& draw) {
  begin(painter);
  const QPointF centre(half, half);
  return prepare(key, QRectF(0.0, 0.0, 2.0 * half, 2.0 * half),
                 [&](QPainter& on_image) { draw(on_image, centre); })
      .image;
}

bool SketchSpriteCache::draw_prepared(QPainter& painter, const QPointF& anchor, const QString& key) const {
  const auto found = images_.constFind(key);
  if (found == images_.constEnd()) return false;
  blit(painter, anchor + found->origin, found->image);
  return true;
}

void SketchSpriteCache::blit(QPainter& painter, const QPointF& at, const QImage& image) const {
  painter.drawImage(at, image);
  if (recording_) recording_->push_back({at, image});
}

void SketchSpriteCache::draw(QPainter& painter, const QPointF& anchor, const QString& key, const QRectF& area,
                             const std::function<void(QPainter&)>& draw) {
  const Sprite& sprite = prepare(key, area, draw);
  blit(painter, anchor + sprite.origin, sprite.image);
}

bool SketchSpriteCache::draw_figure(QPainter& painter, const QString& kind, const QPen& pen,
                                    const std::vector<QPointF>& points,
                                    const std::function<void(QPainter&, const std::vector<QPointF>&)>& draw,
                                    const QBrush& brush) {
  constexpr double kLargestFigurePx = 96.0;
  constexpr double kStepsPerPx = 16.0;
  if (points.empty() || !paints_raster_pixels(painter)) return false;
  double left = points.front().x(), right = left, top = points.front().y(), bottom = top;
  for (const QPointF& point : points) {
    if (!std::isfinite(point.x()) || !std::isfinite(point.y())) return false;
    left = std::min(left, point.x());
    right = std::max(right, point.x());
    top = std::min(top, point.y());
    bottom = std::max(bottom, point.y());
  }
  if (right - left > kLargestFigurePx || bottom - top > kLargestFigurePx) return false;
  const QPointF anchor(std::floor(points.front().x()), std::floor(points.front().y()));
  SpriteKey key(kind);
  key.add(pen.color().rgba()).add(pen.widthF(), 0.001).add(pen.capStyle()).add(pen.joinStyle()).add(pen.style());
  key.add(brush.style()).add(brush.color().rgba());
  std::vector<QPointF> local;
  local.reserve(points.size());
  for (const QPointF& point : points) {
    const auto x = std::llround((point.x() - anchor.x()) * kStepsPerPx);
    const auto y = std::llround((point.y() - anchor.y()) * kStepsPerPx);
    key.add(x).add(y);
    local.emplace_back(static_cast<double>(x) / kStepsPerPx, static_cast<double>(y) / kStepsPerPx);
  }
  const QString text = key.text();
  if (draw_prepared(painter, anchor, text)) return true;
  const double reach = pen.widthF() + 2.0;
  const QRectF area(QPointF(left - anchor.x() - reach, top - anchor.y() - reach),
                    QPointF(right - anchor.x() + reach, bottom - anchor.y() + reach));
  this->draw(painter, anchor, text, area, [&](QPainter& on) {
    on.setPen(pen);
    on.setBrush(brush);
    draw(on, local);
  });
  return true;
}

}  // namespace kalvoro::ui
