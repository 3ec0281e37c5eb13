// Looks kept between paints: the kept layer that is painted again only where its items
// changed and scrolls with whole-pixel pans, the recording of new looks on lanes or where
// nothing shows, and the blits those recordings keep.
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/sketch_lanes.h"

namespace kalvoro::ui {

thread_local MasonrySketchCanvas::PaintLane* MasonrySketchCanvas::paint_lane_ = nullptr;

void MasonrySketchCanvas::begin_recording(std::vector<SketchBlit>& blits) {
  recording_complete() = true;
  for (SketchSpriteCache* images : sprite_caches()) images->record_into(&blits);
}

bool MasonrySketchCanvas::end_recording() {
  for (SketchSpriteCache* images : sprite_caches()) images->record_into(nullptr);
  return recording_complete();
}

void MasonrySketchCanvas::follow_pan(quint64& kept_view, std::vector<SketchBlit>& blits, QPointF& point,
                                     quint64 view) const {
  if (!view_shift_ || kept_view != view_shift_->first || kept_view == view) return;
  const QPointF delta = view_shift_->second;
  for (SketchBlit& blit : blits) blit.at += delta;
  point += delta;
  kept_view = view;
}

void MasonrySketchCanvas::begin_like_widget(QPainter& on) const {
  on.setPen(QPen(palette().color(foregroundRole())));
  on.setBackground(palette().brush(backgroundRole()));
  on.setFont(font());
  on.setRenderHint(QPainter::Antialiasing, true);
}

MasonrySketchCanvas::UnseenPainter::UnseenPainter(const MasonrySketchCanvas& canvas, double ratio)
    : image(1, 1, QImage::Format_ARGB32_Premultiplied) {
  image.setDevicePixelRatio(ratio);
  image.setDotsPerMeterX(qRound(canvas.logicalDpiX() * 100.0 / 2.54));
  image.setDotsPerMeterY(qRound(canvas.logicalDpiY() * 100.0 / 2.54));
  painter.begin(&image);
  canvas.begin_like_widget(painter);
}

void MasonrySketchCanvas::paint_kept_layer(QPainter& painter, KeptLayer& layer, const std::vector<KeptLook*>& looks,
                                           quint64 view, const std::function<void(QPainter&)>& ground,
                                           const std::function<void(QPainter&, size_t)>& draw,
                                           const std::function<QRectF(size_t)>& reach,
                                           const std::function<void(size_t, const QPointF&)>& shifted,
                                           const std::function<bool(size_t)>& on_lane, const MoreLaneWork* more) {
  const size_t count = looks.size();
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  const int dots_x = qRound(logicalDpiX() * 100.0 / 2.54);
  const int dots_y = qRound(logicalDpiY() * 100.0 / 2.54);
  // Kept looks moved by a pan of whole pixels move with the image they lie in, which is
  // scrolled in place; only the strips the pan uncovers and the looks that changed are drawn.
  const bool panned = view_shift_ && view_shift_->first == layer.view && layer.view != view &&
                      layer.image.size() == pixels && layer.image.devicePixelRatio() == ratio && layer.items == count;
  QPoint scroll;
  if (panned) {
    const QPointF delta = view_shift_->second;
    scroll = QPoint(qRound(delta.x() * ratio), qRound(delta.y() * ratio));
    for (size_t i = 0; i < count; ++i) {
      KeptLook& look = *looks[i];
      look.bounds = QRectF(look.bounds).translated(delta).toAlignedRect();
      if (look.view != layer.view) continue;
      for (SketchBlit& blit : look.blits) blit.at += delta;
      look.view = view;
      shifted(i, delta);
    }
  }
  std::vector<size_t> changed;
  for (size_t i = 0; i < count; ++i) {
    if (looks[i]->view != view) changed.push_back(i);
  }
  // Past a quarter of the items a whole new layer costs less than its pieces.
  const bool whole = layer.image.size() != pixels || layer.image.devicePixelRatio() != ratio ||
                     (layer.view != view && !panned) || layer.items != count || changed.size() * 4 > count ||
                     std::abs(scroll.x()) >= pixels.width() || std::abs(scroll.y()) >= pixels.height();
  auto record = [&](QPainter& on, size_t i) {
    KeptLook& look = *looks[i];
    look.blits.clear();
    begin_recording(look.blits);
    draw(on, i);
    look.recorded = end_recording();
    look.bounds = QRect();
    for (const SketchBlit& blit : look.blits) {
      const QSizeF area = QSizeF(blit.image.size()) / blit.image.devicePixelRatio();
      look.bounds |= QRectF(blit.at, area).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    if (!look.recorded) look.bounds |= reach(i).toAlignedRect();
    look.view = view;
  };
  // Records items where nothing shows, for their blits and areas.
  auto record_unseen = [&](const std::vector<size_t>& items) {
    if (items.empty()) return;
    UnseenPainter unseen(*this, ratio);
    for (size_t i : items) record(unseen.painter, i);
  };
  if (whole) {
    if (layer.image.size() != pixels) {
      layer.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
      layer.drawn = {layer.image.rect()};
    }
    layer.image.setDevicePixelRatio(ratio);
    layer.image.setDotsPerMeterX(dots_x);
    layer.image.setDotsPerMeterY(dots_y);
    // Cleared only where looks lay.
    for (const QRect& band : layer.drawn) clear_pixels(layer.image, band);
    if (on_lane && record_on_lanes(looks, view, ratio, on_lane, record, more)) {
      std::vector<size_t> rest;
      for (size_t i = 0; i < count; ++i) {
        if (looks[i]->view != view) rest.push_back(i);
      }
      record_unseen(rest);
      // Runs of looks that are blits alone go on in bands; the few others in between are
      // drawn where they fall in the order (many of them, and one painter does it all).
      constexpr size_t kMostDrawnBetweenBands = 8;
      const size_t drawn = static_cast<size_t>(
          std::count_if(looks.begin(), looks.end(), [](const KeptLook* look) { return !look->recorded; }));
      if (drawn > kMostDrawnBetweenBands) {
        QPainter on(&layer.image);
        begin_like_widget(on);
        for (size_t i = 0; i < count; ++i) {
          if (looks[i]->recorded) replay_blits(on, looks[i]->blits);
          else draw(on, i);
        }
      } else {
        std::vector<const std::vector<SketchBlit>*> run;
        run.reserve(count);
        for (size_t i = 0; i < count; ++i) {
          if (looks[i]->recorded) {
            run.push_back(&looks[i]->blits);
            continue;
          }
          compose_in_bands(layer.image, run);
          run.clear();
          QPainter on(&layer.image);
          begin_like_widget(on);
          draw(on, i);
          on.end();
        }
        compose_in_bands(layer.image, run);
      }
    } else {
      QPainter on(&layer.image);
      begin_like_widget(on);
      for (size_t i = 0; i < count; ++i) {
        if (looks[i]->view == view && looks[i]->recorded) replay_blits(on, looks[i]->blits);
        else record(on, i);
      }
    }
  } else if (!changed.empty() || !scroll.isNull()) {
    // The changed items drawn where nothing shows, for their new blits and area; then the
    // areas they covered and cover now, and the uncovered strips, painted again.
    QRegion dirty;
    if (!scroll.isNull()) {
      scroll_in_place(layer.image, scroll);
      const QRect all = rect();
      const int dx = static_cast<int>(std::ceil(std::abs(scroll.x()) / ratio)) + 1;
      const int dy = static_cast<int>(std::ceil(std::abs(scroll.y()) / ratio)) + 1;
      if (scroll.x() > 0) dirty += QRect(all.left(), all.top(), dx, all.height());
      if (scroll.x() < 0) dirty += QRect(all.right() + 1 - dx, all.top(), dx, all.height());
      if (scroll.y() > 0) dirty += QRect(all.left(), all.top(), all.width(), dy);
      if (scroll.y() < 0) dirty += QRect(all.left(), all.bottom() + 1 - dy, all.width(), dy);
    }
    for (size_t i : changed) dirty += looks[i]->bounds;
    record_unseen(changed);
    for (size_t i : changed) dirty += looks[i]->bounds;
    QPainter on(&layer.image);
    begin_like_widget(on);
    on.setClipRegion(dirty);
    on.setCompositionMode(QPainter::CompositionMode_Source);
    on.fillRect(rect(), Qt::transparent);
    on.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (size_t i = 0; i < count; ++i) {
      const KeptLook& look = *looks[i];
      if (!dirty.intersects(look.bounds)) continue;
      if (look.recorded) replay_blits(on, look.blits);
      else draw(on, i);
    }
  }
  layer.view = view;
  layer.items = count;
  // The ground is drawn under the looks on every paint: it stays put while they pan.
  painter.save();
  ground(painter);
  painter.restore();
  // Only where looks lie: the rest of the layer is clear.
  layer.drawn.clear();
  if (ratio == 1.0) {
    // In bands of rows along where the looks lie.
    std::vector<QRect> bounds;
    bounds.reserve(count);
    for (const KeptLook* look : looks) bounds.push_back(look->bounds);
    layer.drawn = row_bands(bounds, rect());
    for (const QRect& band : layer.drawn) painter.drawImage(band.topLeft(), layer.image, band);
    return;
  }
  QRect area;
  for (const KeptLook* look : looks) area |= look->bounds;
  area &= rect();
  const QRectF device(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio);
  if (!area.isEmpty()) layer.drawn = {device.toAlignedRect()};
  if (!area.isEmpty()) painter.drawImage(QRectF(area), layer.image, device);
}

bool MasonrySketchCanvas::run_on_lanes(size_t count, double ratio,
                                       const std::function<void(QPainter&, size_t)>& record) {
  // Below this many new looks one thread is done before the lanes would start.
  constexpr size_t kFewestLaneItems = 96;
  constexpr size_t kItemsPerTake = 8;
  const int lanes = paint_lane_count();
  if (lanes == 0 || count < kFewestLaneItems) return false;
  std::atomic<size_t> next{0};
  run_lanes(std::min<int>(lanes, static_cast<int>(count / kItemsPerTake)), [&](int) {
    const SketchSpriteLane sprites;
    PaintLane lane;
    paint_lane_ = &lane;
    struct Leave {
      ~Leave() { paint_lane_ = nullptr; }
    } leave;
    QImage nowhere(1, 1, QImage::Format_ARGB32_Premultiplied);
    nowhere.setDevicePixelRatio(ratio);
    QPainter on(&nowhere);
    on.setRenderHint(QPainter::Antialiasing, true);
    for (size_t first = next.fetch_add(kItemsPerTake); first < count; first = next.fetch_add(kItemsPerTake)) {
      for (size_t k = first; k < std::min(count, first + kItemsPerTake); ++k) record(on, k);
    }
  });
  return true;
}

bool MasonrySketchCanvas::record_on_lanes(const std::vector<KeptLook*>& looks, quint64 view, double ratio,
                                          const std::function<bool(size_t)>& on_lane,
                                          const std::function<void(QPainter&, size_t)>& record,
                                          const MoreLaneWork* more) {
  std::vector<size_t> items;
  for (size_t i = 0; i < looks.size(); ++i) {
    if (looks[i]->view != view && on_lane(i)) items.push_back(i);
  }
  const size_t others = more ? more->count : 0;
  return run_on_lanes(items.size() + others, ratio, [&](QPainter& on, size_t k) {
    if (k < items.size()) record(on, items[k]);
    else more->record(on, k - items.size());
  });
}

}  // namespace kalvoro::ui
