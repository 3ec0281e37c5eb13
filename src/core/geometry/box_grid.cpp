#include "core/geometry/box_grid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kalvoro::geometry {

namespace {

constexpr int kMostCellsPerSide = 256;

bool finite_box(const QRectF& box) {
  return std::isfinite(box.left()) && std::isfinite(box.top()) && std::isfinite(box.right()) &&
         std::isfinite(box.bottom());
}

// Left, right, top and bottom whatever the sign of the box's size.
struct Span {
  double left, right, top, bottom;
};
Span span_of(const QRectF& box) {
  return {std::min(box.left(), box.right()), std::max(box.left(), box.right()), std::min(box.top(), box.bottom()),
          std::max(box.top(), box.bottom())};
}

// The edges of the finite boxes together; false when there are none.
bool bounds_of(const std::vector<QRectF>& boxes, Span& bounds) {
  bool any = false;
  for (const QRectF& box : boxes) {
    if (!finite_box(box)) continue;
    const Span s = span_of(box);
    bounds = any ? Span{std::min(bounds.left, s.left), std::max(bounds.right, s.right), std::min(bounds.top, s.top),
                        std::max(bounds.bottom, s.bottom)}
                 : s;
    any = true;
  }
  return any;
}

}  // namespace

void BoxGrid::clear() { *this = BoxGrid(); }

// Both the boxes and the queries take their cells through these, which never decrease with
// the coordinate: a box and a square that meet share a cell.
int BoxGrid::column_of(double x) const {
  const double cell = std::floor((x - left_) * column_scale_);
  return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(columns_ - 1)));
}

int BoxGrid::row_of(double y) const {
  const double cell = std::floor((y - top_) * row_scale_);
  return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(rows_ - 1)));
}

void BoxGrid::build(const std::vector<QRectF>& boxes) { lay(boxes, nullptr); }

void BoxGrid::build(const std::vector<QRectF>& boxes, const std::vector<QRectF>& asked) { lay(boxes, &asked); }

void BoxGrid::lay(const std::vector<QRectF>& boxes, const std::vector<QRectF>* asked) {
  clear();
  count_ = boxes.size();
  Span area, within;
  if (!bounds_of(boxes, area)) {
    everywhere_.resize(count_);
    std::iota(everywhere_.begin(), everywhere_.end(), 0);
    return;
  }
  if (asked && bounds_of(*asked, within)) {
    const Span both{std::max(area.left, within.left), std::min(area.right, within.right),
                    std::max(area.top, within.top), std::min(area.bottom, within.bottom)};
    // Where no box reaches a query, the cells stay where no query meets them.
    if (both.left <= both.right && both.top <= both.bottom) area = both;
  }
  // About one cell per box, shaped like the area.
  const double width = std::max(area.right - area.left, 1.0);
  const double height = std::max(area.bottom - area.top, 1.0);
  const double cells = std::max(1.0, static_cast<double>(count_));
  const double most = kMostCellsPerSide;
  columns_ = static_cast<int>(std::clamp(std::round(std::sqrt(cells * width / height)), 1.0, most));
  rows_ = static_cast<int>(std::clamp(std::round(cells / columns_), 1.0, most));
  left_ = area.left, right_ = area.right, top_ = area.top, bottom_ = area.bottom;
  column_scale_ = columns_ / width;
  row_scale_ = rows_ / height;
  // A box over more than this many cells is cheaper measured on every query.
  const long long widest = std::max(16LL, static_cast<long long>(columns_) * rows_ / 8);

  std::vector<Cells> spans(count_);
  std::vector<uint32_t> counts(static_cast<size_t>(columns_) * rows_ + 1, 0);
  std::vector<bool> wide(count_, false);
  for (size_t i = 0; i < count_; ++i) {
    const QRectF& box = boxes[i];
    if (!finite_box(box)) {
      wide[i] = true;
      continue;
    }
    const Span s = span_of(box);
    const Cells c{column_of(s.left), column_of(s.right), row_of(s.top), row_of(s.bottom)};
    if (static_cast<long long>(c.c1 - c.c0 + 1) * (c.r1 - c.r0 + 1) > widest) {
      wide[i] = true;
      continue;
    }
    spans[i] = c;
    for (int r = c.r0; r <= c.r1; ++r)
      for (int col = c.c0; col <= c.c1; ++col) ++counts[static_cast<size_t>(r) * columns_ + col];
  }
  starts_.assign(counts.size(), 0);
  uint32_t total = 0;
  for (size_t cell = 0; cell + 1 < counts.size(); ++cell) {
    starts_[cell] = total;
    total += counts[cell];
  }
  starts_.back() = total;
  cells_.resize(total);
  std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
  for (size_t i = 0; i < count_; ++i) {
    if (wide[i]) {
      everywhere_.push_back(static_cast<int>(i));
      continue;
    }
    const Cells& c = spans[i];
    for (int r = c.r0; r <= c.r1; ++r) {
      for (int col = c.c0; col <= c.c1; ++col) {
        cells_[next[static_cast<size_t>(r) * columns_ + col]++] = static_cast<int>(i);
      }
    }
  }
}

bool BoxGrid::cells_meeting(const QRectF& box, Cells& cells) const {
  if (!finite_box(box)) return false;
  const Span s = span_of(box);
  cells = Cells();
  if (columns_ > 0 && s.right >= left_ && s.left <= right_ && s.bottom >= top_ && s.top <= bottom_) {
    cells = {column_of(s.left), column_of(s.right), row_of(s.top), row_of(s.bottom)};
  }
  return true;
}

void BoxGrid::candidates(const QPointF& point, double reach, std::vector<int>& out) const {
  out.clear();
  // A little wider than asked, so that rounding in point - reach never drops a box that
  // the caller's own test, point <= edge + reach, would admit.
  const double r = std::fabs(reach) + 1e-9 * (1.0 + std::fabs(reach) + std::fabs(point.x()) + std::fabs(point.y()));
  any_near(QRectF(point - QPointF(r, r), point + QPointF(r, r)), [&](int i) {
    out.push_back(i);
    return false;
  });
  if (!std::is_sorted(out.begin(), out.end())) std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace kalvoro::geometry
