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

}  // namespace

void BoxGrid::clear() { *this = BoxGrid(); }

// Both the boxes and the queries take their cells through these, which never decrease with
// the coordinate: a box and a square that meet share a cell.
int BoxGrid::column_of(double x) const {
  const double cell = std::floor((x - area_.left()) * column_scale_);
  return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(columns_ - 1)));
}

int BoxGrid::row_of(double y) const {
  const double cell = std::floor((y - area_.top()) * row_scale_);
  return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(rows_ - 1)));
}

void BoxGrid::build(const std::vector<QRectF>& boxes) {
  clear();
  count_ = boxes.size();
  bool any = false;
  double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
  for (const QRectF& box : boxes) {
    if (!finite_box(box)) continue;
    const Span s = span_of(box);
    left = any ? std::min(left, s.left) : s.left;
    right = any ? std::max(right, s.right) : s.right;
    top = any ? std::min(top, s.top) : s.top;
    bottom = any ? std::max(bottom, s.bottom) : s.bottom;
    any = true;
  }
  if (!any) {
    everywhere_.resize(count_);
    std::iota(everywhere_.begin(), everywhere_.end(), 0);
    return;
  }
  // About one cell per box, shaped like the area.
  const double width = std::max(right - left, 1.0);
  const double height = std::max(bottom - top, 1.0);
  const double cells = std::max(1.0, static_cast<double>(count_));
  const double most = kMostCellsPerSide;
  columns_ = static_cast<int>(std::clamp(std::round(std::sqrt(cells * width / height)), 1.0, most));
  rows_ = static_cast<int>(std::clamp(std::round(cells / columns_), 1.0, most));
  area_ = QRectF(QPointF(left, top), QPointF(right, bottom));
  column_scale_ = columns_ / width;
  row_scale_ = rows_ / height;
  // A box over more than this many cells is cheaper measured on every query.
  const long long widest = std::max(16LL, static_cast<long long>(columns_) * rows_ / 8);

  struct Cells {
    int c0, c1, r0, r1;
  };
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

void BoxGrid::candidates(const QPointF& point, double reach, std::vector<int>& out) const {
  out.clear();
  if (!std::isfinite(point.x()) || !std::isfinite(point.y()) || !std::isfinite(reach)) {
    out.resize(count_);
    std::iota(out.begin(), out.end(), 0);
    return;
  }
  // A little wider than asked, so that rounding in point - reach never drops a box that
  // the caller's own test, point <= edge + reach, would admit.
  const double r = std::fabs(reach) + 1e-9 * (1.0 + std::fabs(reach) + std::fabs(point.x()) + std::fabs(point.y()));
  if (columns_ > 0 && point.x() + r >= area_.left() && point.x() - r <= area_.right() && point.y() + r >= area_.top() &&
      point.y() - r <= area_.bottom()) {
    const int c0 = column_of(point.x() - r), c1 = column_of(point.x() + r);
    const int r0 = row_of(point.y() - r), r1 = row_of(point.y() + r);
    for (int row = r0; row <= r1; ++row) {
      for (int col = c0; col <= c1; ++col) {
        const size_t cell = static_cast<size_t>(row) * columns_ + col;
        out.insert(out.end(), cells_.begin() + starts_[cell], cells_.begin() + starts_[cell + 1]);
      }
    }
  }
  out.insert(out.end(), everywhere_.begin(), everywhere_.end());
  if (!std::is_sorted(out.begin(), out.end())) std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace kalvoro::geometry
