#include "ui/sketches/sketch_sprites.h"

#include "ui/sketches/sketch_lanes.h"

#include <QPaintDevice>
#include <QPaintEngine>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace kalvoro::ui {

bool paints_raster_pixels(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  // Kept images are put back at whole device pixels; on a scaled screen a logical position
  // falls between them and a repaint would not match a fresh paint, so such screens draw.
  // The engine's own device is the image the pixels land in (the backing store's for a widget,
  // with the screen's ratio): asking a widget for its ratio looks its screen up, which a busy
  // paint that asks per look cannot afford.
  if (!engine || engine->type() != QPaintEngine::Raster || !painter.transform().isIdentity()) return false;
  const QPaintDevice* device = engine->paintDevice();
  if (!device) device = painter.device();
  return !device || device->devicePixelRatioF() == 1.0;
}

void replay_blits(QPainter& painter, const std::vector<SketchBlit>& blits) {
  for (const SketchBlit& blit : blits) painter.drawImage(blit.at, blit.image);
}

void clear_pixels(QImage& image, const QRect& area) {
  const QRect clipped = area & image.rect();
  if (clipped.isEmpty()) return;
  const int bytes_per_pixel = image.depth() / 8;
  for (int row = clipped.top(); row <= clipped.bottom(); ++row) {
    std::memset(image.scanLine(row) + qsizetype(clipped.left()) * bytes_per_pixel, 0,
                size_t(clipped.width()) * bytes_per_pixel);
  }
}

std::vector<QRect> row_bands(const std::vector<QRect>& boxes, const QRect& within) {
  constexpr int kBandRows = 16;
  std::vector<QRect> bands;
  if (within.isEmpty()) return bands;
  const int count = (within.height() + kBandRows - 1) / kBandRows;
  std::vector<std::pair<int, int>> spans(static_cast<size_t>(count), {INT_MAX, INT_MIN});
  for (const QRect& box : boxes) {
    const QRect clipped = box & within;
    if (clipped.isEmpty()) continue;
    const int first = (clipped.top() - within.top()) / kBandRows;
    const int last = (clipped.bottom() - within.top()) / kBandRows;
    for (int band = first; band <= last; ++band) {
      auto& [left, right] = spans[static_cast<size_t>(band)];
      left = std::min(left, clipped.left());
      right = std::max(right, clipped.right());
    }
  }
  for (int band = 0; band < count; ++band) {
    const auto [left, right] = spans[static_cast<size_t>(band)];
    if (left > right) continue;
    const int top = within.top() + band * kBandRows;
    bands.emplace_back(QPoint(left, top), QPoint(right, std::min(within.bottom(), top + kBandRows - 1)));
  }
  return bands;
}

void scroll_in_place(QImage& image, const QPoint& by) {
  const int width = image.width();
  const int height = image.height();
  const int dx = by.x();
  const int dy = by.y();
  if (std::abs(dx) >= width || std::abs(dy) >= height) return;
  const qsizetype line = image.bytesPerLine();
  const size_t bytes = static_cast<size_t>(width - std::abs(dx)) * 4;
  uchar* bits = image.bits();
  auto move_row = [&](int y) {
    std::memmove(bits + y * line + std::max(dx, 0) * 4, bits + (y - dy) * line + std::max(-dx, 0) * 4, bytes);
  };
  if (dy > 0) {
    for (int y = height - 1; y >= dy; --y) move_row(y);
  } else {
    for (int y = 0; y < height + dy; ++y) move_row(y);
  }
}

QPointF on_quarter_pixels(const QPointF& point) {
  return {std::nearbyint(point.x() * 4.0) / 4.0, std::nearbyint(point.y() * 4.0) / 4.0};
}

BlendPlan blend_plan(const QImage& image) {
  BlendPlan plan;
  if (image.format() != QImage::Format_ARGB32_Premultiplied || image.devicePixelRatio() != 1.0) return plan;
  plan.image = image;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (row[x] >= 0xff000000u) {
        if (plan.opaque.empty() || plan.opaque.back().y != y || plan.opaque.back().x + plan.opaque.back().count != x) {
          plan.opaque.push_back({x, y, 0});
        }
        ++plan.opaque.back().count;
      } else if (row[x] != 0) {
        plan.partial.emplace_back(QPoint(x, y), row[x]);
      }
    }
  }
  return plan;
}

bool blend_onto(QImage& target, const BlendPlan& plan, const QPoint& at, const QRect& clip) {
  if (plan.image.isNull() || target.format() != QImage::Format_RGB32) return false;
  const QRect area = QRect(at, plan.image.size()) & clip & target.rect();
  if (area.isEmpty()) return true;
  for (const BlendPlan::Run& run : plan.opaque) {
    const int y = at.y() + run.y;
    const int from = std::max(at.x() + run.x, area.left());
    const int to = std::min(at.x() + run.x + run.count - 1, area.right());
    if (y < area.top() || y > area.bottom() || from > to) continue;
    const QRgb* source = reinterpret_cast<const QRgb*>(plan.image.constScanLine(run.y)) + (from - at.x());
    std::memcpy(reinterpret_cast<QRgb*>(target.scanLine(y)) + from, source, size_t(to - from + 1) * sizeof(QRgb));
  }
  // Each pair of channels of `x` times `a` / 255, rounded as the raster engine rounds.
  const auto times = [](uint x, uint a) {
    uint t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
  };
  for (const auto& [where, pixel] : plan.partial) {
    const QPoint spot = at + where;
    if (!area.contains(spot)) continue;
    QRgb& under = reinterpret_cast<QRgb*>(target.scanLine(spot.y()))[spot.x()];
    under = pixel + times(under, qAlpha(~pixel));
  }
  return true;
}

void compose_in_bands(QImage& image, const std::vector<const std::vector<SketchBlit>*>& lists) {
  constexpr size_t kFewestBlitsForBands = 256;  // fewer are put on before the lanes would start
  size_t blits = 0;
  for (const std::vector<SketchBlit>* list : lists) blits += list->size();
  if (blits == 0) return;
  const int lanes = paint_lane_count();
  if (lanes == 0 || image.height() < 64 || blits < kFewestBlitsForBands || image.devicePixelRatio() != 1.0) {
    QPainter on(&image);
    on.setRenderHint(QPainter::Antialiasing, true);
    for (const std::vector<SketchBlit>* list : lists) replay_blits(on, *list);
    return;
  }
  // The images gather where the drawing is, so the bands are cut where each holds about as
  // many images as the next, from strips of a few rows counted first. Each band then takes,
  // in order, the images that reach it (a pixel more either way, for the rounding of places).
  constexpr int kStripRows = 8;
  const int strips = (image.height() + kStripRows - 1) / kStripRows;
  const auto reach = [&](const SketchBlit& blit) -> std::pair<int, int> {
    const double top = std::floor(blit.at.y()) - 1.0;
    const double bottom = blit.at.y() + blit.image.height() + 1.0;
    if (!(bottom > 0.0) || !(top < image.height())) return {1, 0};
    return {std::max(0, static_cast<int>(top)), std::min(image.height() - 1, static_cast<int>(bottom))};
  };
  std::vector<size_t> per_strip(static_cast<size_t>(strips), 0);
  for (const std::vector<SketchBlit>* list : lists) {
    for (const SketchBlit& blit : *list) {
      const auto [top, bottom] = reach(blit);
      if (top > bottom) continue;
      for (int strip = top / kStripRows; strip <= bottom / kStripRows; ++strip) ++per_strip[size_t(strip)];
    }
  }
  size_t total = 0;
  for (size_t count : per_strip) total += count;
  const size_t wanted = std::max<size_t>(1, total / static_cast<size_t>(lanes));
  std::vector<int> band_of_strip(static_cast<size_t>(strips));
  std::vector<int> band_top{0};
  for (int strip = 0, held = 0; strip < strips; ++strip) {
    if (held > 0 && static_cast<size_t>(held) + per_strip[size_t(strip)] > wanted) {
      band_top.push_back(strip * kStripRows);
      held = 0;
    }
    band_of_strip[size_t(strip)] = static_cast<int>(band_top.size()) - 1;
    held += static_cast<int>(per_strip[size_t(strip)]);
  }
  const int bands = static_cast<int>(band_top.size());
  band_top.push_back(image.height());
  std::vector<std::vector<const SketchBlit*>> in_band(static_cast<size_t>(bands));
  for (const std::vector<SketchBlit>* list : lists) {
    for (const SketchBlit& blit : *list) {
      const auto [top, bottom] = reach(blit);
      if (top > bottom) continue;
      const int first = band_of_strip[size_t(top / kStripRows)];
      const int last = band_of_strip[size_t(bottom / kStripRows)];
      for (int band = first; band <= last; ++band) in_band[static_cast<size_t>(band)].push_back(&blit);
    }
  }
  // A painter per lane, on an image of its own over the same pixels, clipped to each band
  // it takes; the bands do not overlap, so no pixel is written by two lanes.
  uchar* bits = image.bits();
  std::atomic<int> next{0};
  run_lanes(std::min(lanes, bands), [&](int) {
    QImage view(bits, image.width(), image.height(), image.bytesPerLine(), image.format());
    QPainter on(&view);
    on.setRenderHint(QPainter::Antialiasing, true);
    for (int band = next.fetch_add(1); band < bands; band = next.fetch_add(1)) {
      const int top = band_top[size_t(band)];
      on.setClipRect(QRect(0, top, image.width(), band_top[size_t(band) + 1] - top));
      for (const SketchBlit* blit : in_band[static_cast<size_t>(band)]) on.drawImage(blit->at, blit->image);
    }
  });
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

// The memory of pages whose last look went, taken again by the next pages: a zoom step fills
// dozens of pages, and memory fresh from the system is slow to touch the first time (and
// slower still from several lanes at once).
class PagePool {
 public:
  std::unique_ptr<uchar[]> take() {
    {
      const std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<uchar[]> memory = std::move(free_.back());
        free_.pop_back();
        return memory;
      }
    }
    // Touched here, by the lane that asks, rather than row by row as looks land on it: a byte
    // a memory page is enough, since every look is copied whole over its place (and a page
    // taken again holds old pixels too).
    constexpr size_t kMemoryPage = 4096;
    auto memory = std::make_unique_for_overwrite<uchar[]>(kPageLine * kPagePixels);
    for (size_t at = 0; at < size_t(kPageLine) * kPagePixels; at += kMemoryPage) memory[at] = 0;
    return memory;
  }
  void give(std::unique_ptr<uchar[]> memory) {
    constexpr size_t kMostKept = 32;  // pages of 1 MB kept for the next zoom step
    const std::lock_guard lock(mutex_);
    if (free_.size() < kMostKept) free_.push_back(std::move(memory));
  }
  static constexpr qsizetype kPageLine = qsizetype(kPagePixels) * 4;

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<uchar[]>> free_;
};

// Never destroyed: the last looks may go after everything else at exit.
PagePool& page_pool() {
  static PagePool* pool = new PagePool;
  return *pool;
}

// A page holds finished looks; the images viewing it keep it alive.
struct SketchSpriteCache::Page {
  Page() : memory(page_pool().take()), bits(memory.get()) {}
  ~Page() { page_pool().give(std::move(memory)); }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;
  std::unique_ptr<uchar[]> memory;
  uchar* bits;
  static constexpr qsizetype kLine = PagePool::kPageLine;
};

// Looks are drawn at the top left of one clear image by one open painter, exactly as into
// an image of their own, then copied to their page and their pixels cleared again.
struct SpriteScratch {
  explicit SpriteScratch(double ratio)
      : ratio(ratio), image(kPagePixels, kPagePixels, QImage::Format_ARGB32_Premultiplied) {
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    bits = image.bits();
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
  }
  ~SpriteScratch() { painter.end(); }
  double ratio;
  QImage image;
  uchar* bits = nullptr;
  QPainter painter;
};

struct SketchSpriteLane::State {
  std::unique_ptr<SpriteScratch> scratch;
  QHash<const SketchSpriteCache*, std::vector<SketchBlit>*> recording;
};

namespace {
thread_local SketchSpriteLane::State* lane_state = nullptr;
}  // namespace

SketchSpriteLane::SketchSpriteLane() : state_(std::make_unique<State>()) { lane_state = state_.get(); }

// The lane's painter ends on the lane's own thread, with the fonts it used.
SketchSpriteLane::~SketchSpriteLane() { lane_state = nullptr; }

struct SketchSpriteCache::Shared {
  static constexpr size_t kShards = 64;
  struct Shard {
    std::mutex mutex;
    QHash<QString, Sprite> images;
  };
  std::array<Shard, kShards> shards;
  std::mutex pages;
  Shard& shard(const QString& key) { return shards[qHash(key) % kShards]; }
};

SketchSpriteCache::SketchSpriteCache(qsizetype maximum_bytes)
    : maximum_bytes_(maximum_bytes), shared_(std::make_unique<Shared>()) {}

SketchSpriteCache::~SketchSpriteCache() = default;
SketchSpriteCache::SketchSpriteCache(SketchSpriteCache&&) noexcept = default;
SketchSpriteCache& SketchSpriteCache::operator=(SketchSpriteCache&&) noexcept = default;

void SketchSpriteCache::start_again() {
  for (Shared::Shard& shard : shared_->shards) {
    const std::lock_guard lock(shard.mutex);
    shard.images.clear();
  }
  page_.reset();
  bytes_ = 0;
}

void SketchSpriteCache::begin(const QPainter& painter) {
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  if (ratio == ratio_) return;
  const std::lock_guard lock(shared_->pages);
  start_again();
  scratch_.reset();
  ratio_ = ratio;
}

void SketchSpriteCache::record_into(std::vector<SketchBlit>* blits) {
  if (lane_state) {
    lane_state->recording[this] = blits;
    return;
  }
  recording_ = blits;
}

std::vector<SketchBlit>* SketchSpriteCache::recording() const {
  if (lane_state) return lane_state->recording.value(this, nullptr);
  return recording_;
}

std::optional<SketchSpriteCache::Sprite> SketchSpriteCache::find(const QString& key) const {
  Shared::Shard& shard = shared_->shard(key);
  const std::lock_guard lock(shard.mutex);
  const auto found = shard.images.constFind(key);
  if (found == shard.images.constEnd()) return std::nullopt;
  return *found;
}

SketchSpriteCache::Sprite SketchSpriteCache::keep(const QString& key, const Sprite& sprite) {
  Shared::Shard& shard = shared_->shard(key);
  const std::lock_guard lock(shard.mutex);
  const auto found = shard.images.constFind(key);
  if (found != shard.images.constEnd()) return *found;
  shard.images.insert(key, sprite);
  return sprite;
}

void SketchSpriteCache::forget(const QString& key) {
  Shared::Shard& shard = shared_->shard(key);
  const std::lock_guard lock(shard.mutex);
  shard.images.remove(key);
}

SketchSpriteCache::Sprite SketchSpriteCache::prepare(const QString& key, const QRectF& area,
                                                     const std::function<void(QPainter&)>& draw) {
  if (std::optional<Sprite> kept = find(key)) return *std::move(kept);
  const double ratio = ratio_;

  // Whole device pixels around the area, so the look is not cut at a fractional edge.
  const double left = std::floor(area.left() * ratio);
  const double top = std::floor(area.top() * ratio);
  const int width = std::max(1, static_cast<int>(std::ceil(area.right() * ratio) - left));
  const int height = std::max(1, static_cast<int>(std::ceil(area.bottom() * ratio) - top));
  const QPointF origin(left / ratio, top / ratio);
  constexpr qsizetype kPageBytes = qsizetype(kPagePixels) * kPagePixels * 4;
  if (width > kPagePixels || height > kPagePixels) return keep(key, drawn_alone(area, draw));

  // The next place on the page's shelves, or a new page. A new page is made without the lock
  // held (its memory may be fresh from the system); another lane may move the shelves
  // meanwhile, so the place is sought again. The look is kept before it is drawn, so that a
  // lane asking for it meanwhile takes the same place.
  std::shared_ptr<Page> fresh;
  std::unique_lock lock(shared_->pages);
  for (;;) {
    if (page_ && shelf_x_ + width > kPagePixels) {
      shelf_x_ = 0;
      shelf_y_ += shelf_height_;
      shelf_height_ = 0;
    }
    if (page_ && shelf_y_ + height <= kPagePixels) break;
    if (!fresh) {
      lock.unlock();
      fresh = std::make_shared<Page>();
      lock.lock();
      continue;
    }
    if (bytes_ + kPageBytes > maximum_bytes_) start_again();
    page_ = std::move(fresh);
    bytes_ += kPageBytes;
    shelf_x_ = shelf_y_ = shelf_height_ = 0;
  }
  const int x = shelf_x_, y = shelf_y_;
  shelf_x_ += width;
  shelf_height_ = std::max(shelf_height_, height);
  const std::shared_ptr<Page> page = page_;
  lock.unlock();
  const qsizetype line = Page::kLine;
  auto* hold = new std::shared_ptr<Page>(page);
  QImage view(page->bits + qsizetype(y) * line + qsizetype(x) * 4, width, height, line,
              QImage::Format_ARGB32_Premultiplied,
              [](void* held) { delete static_cast<std::shared_ptr<Page>*>(held); }, hold);
  view.setDevicePixelRatio(ratio);
  const Sprite sprite{std::move(view), origin};
  const Sprite kept = keep(key, sprite);
  // Another lane kept this look first; its place here stays empty.
  if (kept.image.constBits() != sprite.image.constBits()) return kept;

  // The clip stands for the edges of the look's own image.
  std::unique_ptr<SpriteScratch>& scratch = lane_state ? lane_state->scratch : scratch_;
  if (!scratch || scratch->ratio != ratio) scratch = std::make_unique<SpriteScratch>(ratio);
  QPainter& on_scratch = scratch->painter;
  const qsizetype scratch_line = scratch->image.bytesPerLine();
  const auto clear_scratch = [&] {
    for (int row = 0; row < height; ++row) std::memset(scratch->bits + row * scratch_line, 0, size_t(width) * 4);
  };
  try {
    on_scratch.save();
    on_scratch.setClipRect(QRectF(0.0, 0.0, width / ratio, height / ratio));
    on_scratch.translate(-origin);
    draw(on_scratch);
    on_scratch.restore();
  } catch (...) {
    on_scratch.restore();
    clear_scratch();
    forget(key);
    throw;
  }
  for (int row = 0; row < height; ++row) {
    std::memcpy(page->bits + qsizetype(y + row) * line + qsizetype(x) * 4, scratch->bits + row * scratch_line,
                size_t(width) * 4);
  }
  clear_scratch();
  return sprite;
}

QImage SketchSpriteCache::sprite(const QPainter& painter, const QString& key, double half,
                                 const std::function<void(QPainter&, const QPointF&)>& draw) {
  begin(painter);
  const QPointF centre(half, half);
  return prepare(key, QRectF(0.0, 0.0, 2.0 * half, 2.0 * half), [&](QPainter& on_image) { draw(on_image, centre); })
      .image;
}

std::pair<QImage, QPointF> SketchSpriteCache::prepared(const QString& key, const QRectF& area,
                                                       const std::function<void(QPainter&)>& draw) {
  // Copied at once by the caller, so never a look another lane is still drawing: each is
  // drawn on an image of its own and kept only once drawn.
  if (std::optional<Sprite> kept = find(key)) return {std::move(kept->image), kept->origin};
  Sprite sprite = keep(key, drawn_alone(area, draw));
  return {std::move(sprite.image), sprite.origin};
}

SketchSpriteCache::Sprite SketchSpriteCache::drawn_alone(const QRectF& area,
                                                         const std::function<void(QPainter&)>& draw) {
  const double ratio = ratio_;
  // Whole device pixels around the area, so the look is not cut at a fractional edge.
  const double left = std::floor(area.left() * ratio);
  const double top = std::floor(area.top() * ratio);
  const int width = std::max(1, static_cast<int>(std::ceil(area.right() * ratio) - left));
  const int height = std::max(1, static_cast<int>(std::ceil(area.bottom() * ratio) - top));
  Sprite sprite{QImage(width, height, QImage::Format_ARGB32_Premultiplied), QPointF(left / ratio, top / ratio)};
  sprite.image.setDevicePixelRatio(ratio);
  sprite.image.fill(Qt::transparent);
  QPainter on_image(&sprite.image);
  on_image.setRenderHint(QPainter::Antialiasing, true);
  on_image.translate(-sprite.origin);
  draw(on_image);
  on_image.end();
  const std::lock_guard lock(shared_->pages);
  const qsizetype bytes = qsizetype(width) * height * 4;
  if (bytes_ + bytes > maximum_bytes_) start_again();
  bytes_ += bytes;
  return sprite;
}

bool SketchSpriteCache::draw_prepared(QPainter& painter, const QPointF& anchor, const QString& key) const {
  const std::optional<Sprite> sprite = find(key);
  if (!sprite) return false;
  blit(painter, anchor + sprite->origin, sprite->image);
  return true;
}

void SketchSpriteCache::blit(QPainter& painter, const QPointF& at, const QImage& image) const {
  if (lane_state) {
    std::vector<SketchBlit>* recording = lane_state->recording.value(this, nullptr);
    if (recording) recording->push_back({at, image});
    return;
  }
  painter.drawImage(at, image);
  if (recording_) recording_->push_back({at, image});
}

void SketchSpriteCache::draw(QPainter& painter, const QPointF& anchor, const QString& key, const QRectF& area,
                             const std::function<void(QPainter&)>& draw) {
  const Sprite sprite = prepare(key, area, draw);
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
