/*
 * Records a paint as a list of ops, compares it with the list a kept image was drawn from, and
 * redraws only the rectangles that differ. Between begin() and finish() the calls merely append to
 * ops_ and looks_; finish() asks damage() for the changed areas, then replays the ops that reach
 * each one under a clip. Looks are referred to by index, so ops_ and looks_ are cleared and
 * swapped together. Afterwards the lists in latest_ must describe latest_.image exactly, since the
 * next comparison rests on them.
 */
#include "ui/sketches/sketch_frame.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace kalvoro::ui {
namespace {

// Past this many separate areas, or this share of the widget, one paint of everything is
// cheaper than clipping to each.
constexpr size_t kMostDamagedAreas = 48;
constexpr double kMostDamagedShare = 0.6;
// Past this many changed looks the areas cannot stay few: one paint of everything.
constexpr size_t kMostChangedLooks = 1024;
// Areas this close are drawn as one.
constexpr int kMergeDistance = 12;
constexpr size_t kNoMatch = std::numeric_limits<size_t>::max();

quint64 mix(quint64 seed, quint64 value) {
  // A 64-bit hash combine (splitmix finaliser over the running seed).
  quint64 x = seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Casting to quint32 first stops a negative y from sign-extending over x: x = -1 and y = 2 pack to
// 0xffffffff00000002.
quint64 rect_hash(quint64 seed, const QRect& rect) {
  return mix(mix(seed, (quint64(quint32(rect.x())) << 32) | quint32(rect.y())),
             (quint64(quint32(rect.width())) << 32) | quint32(rect.height()));
}

// QPointF's own == compares fuzzily and could take a slightly moved image for an unchanged one.
bool same_point(const QPointF& a, const QPointF& b) { return a.x() == b.x() && a.y() == b.y(); }

// Every pixel a painter may touch filling `bounds`, smoothing included.
QRect touched(const QRectF& bounds) {
  if (!std::isfinite(bounds.left()) || !std::isfinite(bounds.top()) || !std::isfinite(bounds.right()) ||
      !std::isfinite(bounds.bottom()))
    return QRect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);
  constexpr double kLimit = 1 << 28;
  const double left = std::clamp(std::floor(bounds.left()) - 1.0, -kLimit, kLimit);
  const double top = std::clamp(std::floor(bounds.top()) - 1.0, -kLimit, kLimit);
  const double right = std::clamp(std::ceil(bounds.right()) + 1.0, -kLimit, kLimit);
  const double bottom = std::clamp(std::ceil(bounds.bottom()) + 1.0, -kLimit, kLimit);
  // A QRect built from two corners includes both: left 10.3 and right 20.5 become 9 and 22, which
  // is 14 columns. The clamp keeps the casts and the width within int.
  return QRect(QPoint(static_cast<int>(left), static_cast<int>(top)),
               QPoint(static_cast<int>(right), static_cast<int>(bottom)));
}

}  // namespace

SketchFrame::SketchFrame() : nowhere_(1, 1, QImage::Format_ARGB32_Premultiplied) { nowhere_.fill(Qt::transparent); }

SketchFrame::~SketchFrame() {
  if (recorder_.isActive()) recorder_.end();
}

QPainter& SketchFrame::begin(const QSize& size) {
  if (recorder_.isActive()) recorder_.end();
  ops_.clear();
  looks_.clear();
  ops_.reserve(latest_.ops.size());
  size_ = size;
  recording_ = true;
  recorder_.begin(&nowhere_);
  recorder_.setRenderHint(QPainter::Antialiasing, true);
  return recorder_;
}

void SketchFrame::image(const QPointF& at, const QImage& image) {
  if (image.isNull()) return;
  Op op;
  op.kind = Kind::Image;
  op.at = at;
  op.image = image;
  const double ratio = image.devicePixelRatio();
  op.bounds = touched(QRectF(at, QSizeF(image.width() / ratio, image.height() / ratio)));
  op.image_key = image.cacheKey();
  op.hash = mix(mix(mix(1, static_cast<quint64>(op.image_key)), std::bit_cast<quint64>(at.x())),
                std::bit_cast<quint64>(at.y()));
  ops_.push_back(std::move(op));
}

void SketchFrame::fill(const QRect& rect, const QColor& color) {
  Op op;
  op.kind = Kind::Fill;
  // Not widened as the other kinds are, because draw_op() fills exactly these bounds.
  op.bounds = rect;
  op.color = color.rgba();
  op.hash = rect_hash(mix(2, op.color), rect);
  ops_.push_back(std::move(op));
}

// `draw` runs only inside finish(): once for a full paint, once per damaged area its bounds reach,
// or not at all. What it refers to must live until then, and repeated calls must paint the same
// pixels.
void SketchFrame::look(const QRectF& bounds, QByteArray signature, std::function<void(QPainter&)> draw) {
  Op op;
  op.kind = Kind::Look;
  op.bounds = touched(bounds);
  op.hash = rect_hash(mix(3, qHash(signature)), op.bounds);
  op.look = static_cast<int>(looks_.size());
  looks_.push_back({std::move(signature), std::move(draw)});
  ops_.push_back(std::move(op));
}

QByteArray SketchFrame::signature(std::initializer_list<double> numbers) {
  QByteArray bytes;
  append(bytes, numbers);
  return bytes;
}

void SketchFrame::append(QByteArray& signature, std::initializer_list<double> numbers) {
  signature.append(reinterpret_cast<const char*>(std::data(numbers)),
                   static_cast<qsizetype>(numbers.size() * sizeof(double)));
}

// Different ops may share a hash, so a match is still confirmed field by field. Each look index
// belongs to its own list: the kept op's to kept_looks, the recorded op's to looks_.
bool SketchFrame::same(const std::vector<LookData>& kept_looks, const Op& kept, const Op& recorded) const {
  if (kept.hash != recorded.hash || kept.kind != recorded.kind || kept.bounds != recorded.bounds) return false;
  switch (kept.kind) {
    case Kind::Image:
      return kept.image_key == recorded.image_key && same_point(kept.at, recorded.at);
    case Kind::Fill:
      return kept.color == recorded.color;
    case Kind::Look:
      return kept_looks[static_cast<size_t>(kept.look)].signature ==
             looks_[static_cast<size_t>(recorded.look)].signature;
  }
  return false;
}

void SketchFrame::draw_op(QPainter& painter, const Op& op) const {
  switch (op.kind) {
    case Kind::Image:
      painter.drawImage(op.at, op.image);
      return;
    case Kind::Fill:
      painter.fillRect(op.bounds, QColor::fromRgba(op.color));
      return;
    case Kind::Look:
      looks_[static_cast<size_t>(op.look)].draw(painter);
      return;
  }
}

// Skips the equal start, steps over short differences by looking ahead, and matches the rest by
// hash if the lists do not meet again. An empty result means the kept image is already right;
// nullopt means draw everything.
std::optional<std::vector<QRect>> SketchFrame::damage(const Kept& kept) const {
  if (kept.image.isNull() || kept.image.size() != size_) return std::nullopt;
  std::vector<QRect> changed;
  const size_t old_count = kept.ops.size();
  const size_t new_count = ops_.size();
  size_t first = 0;
  while (first < old_count && first < new_count && same(kept.looks, kept.ops[first], ops_[first])) ++first;
  if (first == old_count && first == new_count) return changed;

  // Where the two orders differ by a few ops replaced, dropped or added, they meet again
  // within a short look ahead; the ops passed over mark their areas.
  constexpr size_t kLookAhead = 24;
  size_t old_at = first;
  size_t new_at = first;
  while (old_at < old_count && new_at < new_count) {
    if (same(kept.looks, kept.ops[old_at], ops_[new_at])) {
      ++old_at;
      ++new_at;
      continue;
    }
    size_t best_old = kNoMatch;
    size_t best_new = kNoMatch;
    // `reach` is the number of ops passed over in both lists together, so the nearest meeting
    // point wins. With A B C D kept and A C D recorded, the lists part at B and C; reach 1 tries B
    // with D, then C with C, and only B's area is marked.
    for (size_t reach = 1; reach <= 2 * kLookAhead && best_old == kNoMatch; ++reach) {
      for (size_t skip_old = 0; skip_old <= std::min(reach, kLookAhead); ++skip_old) {
        const size_t skip_new = reach - skip_old;
        if (skip_new > kLookAhead || old_at + skip_old >= old_count || new_at + skip_new >= new_count) continue;
        if (!same(kept.looks, kept.ops[old_at + skip_old], ops_[new_at + skip_new])) continue;
        best_old = old_at + skip_old;
        best_new = new_at + skip_new;
        break;
      }
    }
    if (best_old == kNoMatch) break;
    for (; old_at < best_old; ++old_at) changed.push_back(kept.ops[old_at].bounds);
    for (; new_at < best_new; ++new_at) changed.push_back(ops_[new_at].bounds);
    if (changed.size() > kMostChangedLooks) return std::nullopt;
  }
  if (old_at == old_count || new_at == new_count) {
    for (; old_at < old_count; ++old_at) changed.push_back(kept.ops[old_at].bounds);
    for (; new_at < new_count; ++new_at) changed.push_back(ops_[new_at].bounds);
    return merged_areas(changed);
  }
  first = old_at;
  // Otherwise each recorded op takes the earliest equal kept op after the last one taken,
  // so the ops taken keep their order; every other op, kept or recorded, marks its area.
  constexpr size_t kNone = kNoMatch;
  std::unordered_map<quint64, size_t> earliest;
  earliest.reserve(old_count - first);
  std::vector<size_t> later(old_count - first, kNone);
  // Walking backwards leaves `earliest` at the lowest index of each hash and links the others
  // upwards. With first = 5 and one hash at 5, 8 and 9, earliest holds 5, later[0] = 8, later[3] =
  // 9 and later[4] = kNone.
  for (size_t k = old_count; k-- > first;) {
    auto [found, inserted] = earliest.try_emplace(kept.ops[k].hash, k);
    if (!inserted) {
      later[k - first] = found->second;
      found->second = k;
    }
  }
  std::vector<char> taken(old_count - first, 0);
  // The lowest kept index still free to match. It only rises, so two ops that changed places
  // cannot both match, and the one left over marks the area where their stacking changed.
  size_t floor = old_at;
  for (size_t j = new_at; j < new_count; ++j) {
    const Op& op = ops_[j];
    size_t match = kNone;
    if (floor < old_count && same(kept.looks, kept.ops[floor], op)) {
      match = floor;
    } else if (auto found = earliest.find(op.hash); found != earliest.end()) {
      size_t k = found->second;
      while (k != kNone && k < floor) k = later[k - first];
      // Entries below floor cannot match again, so the chain's head moves past them for good. It
      // may become kNone, which both loops take as the end.
      found->second = k;
      for (; k != kNone; k = later[k - first])
        if (same(kept.looks, kept.ops[k], op)) {
          match = k;
          break;
        }
    }
    if (match == kNone) {
      changed.push_back(op.bounds);
      if (changed.size() > kMostChangedLooks) return std::nullopt;
      continue;
    }
    taken[match - first] = 1;
    floor = match + 1;
  }
  for (size_t k = old_at; k < old_count; ++k)
    if (!taken[k - first]) changed.push_back(kept.ops[k].bounds);
  return merged_areas(changed);
}

std::optional<std::vector<QRect>> SketchFrame::merged_areas(const std::vector<QRect>& changed) const {
  // Clipped to the widget and merged where they touch.
  const QRect widget(QPoint(0, 0), size_);
  std::vector<QRect> areas;
  for (const QRect& rect : changed) {
    QRect area = rect.intersected(widget);
    if (area.isEmpty()) continue;
    bool merged = true;
    // A grown area may now reach one already passed, so the scan restarts after each merge. In the
    // same rows, columns 15 to 25 join 0 to 9 as 0 to 25, which then comes near enough to 30 to 39
    // to take it in too.
    while (merged) {
      merged = false;
      for (size_t k = 0; k < areas.size(); ++k) {
        if (!areas[k].adjusted(-kMergeDistance, -kMergeDistance, kMergeDistance, kMergeDistance).intersects(area))
          continue;
        area |= areas[k];
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(k));
        merged = true;
        break;
      }
    }
    areas.push_back(area);
    if (areas.size() > kMostDamagedAreas) return std::nullopt;
  }
  double damaged = 0.0;
  for (const QRect& area : areas) damaged += double(area.width()) * area.height();
  if (damaged > kMostDamagedShare * double(size_.width()) * size_.height()) return std::nullopt;
  return areas;
}

void SketchFrame::finish(QPainter& painter) {
  if (recorder_.isActive()) recorder_.end();
  recording_ = false;
  std::optional<std::vector<QRect>> areas = damage(latest_);
  if (!areas) {
    // Back to the view before the last one (a zoom step undone, a selection toggled back):
    // that frame is the nearer start. Otherwise the last frame is kept as the one before.
    std::swap(latest_, before_);
    // If this fails as well, the older frame's image becomes the buffer for the full paint, and
    // the frame just shown stays whole in before_.
    areas = damage(latest_);
  }
  if (!areas) {
    if (latest_.image.size() != size_ || latest_.image.isNull())
      latest_.image = QImage(size_, QImage::Format_ARGB32_Premultiplied);
    QPainter on(&latest_.image);
    on.setRenderHint(QPainter::Antialiasing, true);
    for (const Op& op : ops_) draw_op(on, op);
  } else if (!areas->empty()) {
    QPainter on(&latest_.image);
    on.setRenderHint(QPainter::Antialiasing, true);
    for (const QRect& area : *areas) {
      // The first op covers the widget, so the area starts again from it.
      on.setClipRect(area);
      // Replayed in recorded order so that overlaps stack as in a full paint.
      for (const Op& op : ops_)
        if (op.bounds.intersects(area)) draw_op(on, op);
    }
  }
  // Swapped only after drawing, since draw_op() reads looks_. The old lists that come back are
  // emptied, but their capacity can serve the next recording.
  std::swap(latest_.ops, ops_);
  std::swap(latest_.looks, looks_);
  ops_.clear();
  looks_.clear();
  painter.save();
  // Source copies the pixels instead of blending them with what `painter` already holds; save()
  // and restore() give the caller its own mode back.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(0, 0), latest_.image);
  painter.restore();
}

void SketchFrame::clear() {
  if (recorder_.isActive()) recorder_.end();
  recording_ = false;
  latest_ = Kept();
  before_ = Kept();
  ops_.clear();
  looks_.clear();
}

}  // namespace kalvoro::ui
