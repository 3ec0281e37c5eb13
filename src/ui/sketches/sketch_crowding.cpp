#include "ui/sketches/sketch_crowding.h"

#include <cmath>

namespace kalvoro::ui {

namespace {
// Far beyond any screen: a box past it is looked up as if at its edge.
constexpr double kMostCells = 1 << 20;

long long cell_index(double at, double cell) {
  const double index = std::floor(at / cell);
  if (!(index > -kMostCells)) return static_cast<long long>(-kMostCells);
  if (!(index < kMostCells)) return static_cast<long long>(kMostCells);
  return static_cast<long long>(index);
}
}  // namespace

template <class Visit>
void LabelCrowding::each_cell(const QRectF& box, Visit&& visit) const {
  const long long left = cell_index(box.left(), cell_);
  const long long right = cell_index(box.right(), cell_);
  const long long top = cell_index(box.top(), cell_);
  const long long bottom = cell_index(box.bottom(), cell_);
  for (long long y = top; y <= bottom; ++y) {
    for (long long x = left; x <= right; ++x) {
      if (!visit((y << 22) ^ (x & ((1LL << 22) - 1)))) return;
    }
  }
}

bool LabelCrowding::overlaps(const QRectF& box) const {
  bool found = false;
  each_cell(box, [&](long long key) {
    const auto cell = cells_.find(key);
    if (cell == cells_.end()) return true;
    for (const QRectF& taken : cell->second) {
      if (taken.intersects(box)) {
        found = true;
        return false;
      }
    }
    return true;
  });
  return found;
}

void LabelCrowding::take(const QRectF& box) {
  each_cell(box, [&](long long key) {
    cells_[key].push_back(box);
    return true;
  });
}

bool LabelCrowding::take_if_clear(const QRectF& box) {
  if (overlaps(box)) return false;
  take(box);
  return true;
}

}  // namespace kalvoro::ui
