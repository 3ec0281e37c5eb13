#include "ui/sketches/sketch_crowding.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/geometry/box_grid.h"

namespace kalvoro::ui {

namespace {

// Far beyond any screen: a box past it counts as lying at its edge.
constexpr double kMostCells = 1 << 20;

long long cell_index(double at, double cell) {
  const double index = std::floor(at / cell);
  if (!(index > -kMostCells)) return static_cast<long long>(-kMostCells);
  if (!(index < kMostCells)) return static_cast<long long>(kMostCells);
  return static_cast<long long>(index);
}

long long cell_key(long long x, long long y) { return (y << 22) ^ (x & ((1LL << 22) - 1)); }

}  // namespace

bool labels_overlap(const QRectF& a, const QRectF& b) {
  return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

void LabelCrowding::keep_shown(const LabelCrowding& earlier, const std::vector<char>& shown) {
  kept_.insert(kept_.end(), earlier.kept_.begin(), earlier.kept_.end());
  for (size_t i = 0; i < earlier.offered_.size() && i < shown.size(); ++i) {
    if (shown[i]) kept_.push_back(earlier.offered_[i]);
  }
  // The owners named the earlier kind's labels, none of this kind's.
  kept_owners_.resize(kept_.size(), kNoOwner);
}

void LabelCrowding::keep_shown(LabelCrowding&& earlier, const std::vector<char>& shown) {
  if (kept_.empty()) {
    kept_ = std::move(earlier.kept_);
  } else {
    kept_.insert(kept_.end(), earlier.kept_.begin(), earlier.kept_.end());
  }
  for (size_t i = 0; i < earlier.offered_.size() && i < shown.size(); ++i) {
    if (shown[i]) kept_.push_back(earlier.offered_[i]);
  }
  kept_owners_.resize(kept_.size(), kNoOwner);
  earlier.kept_.clear();
  earlier.kept_owners_.clear();
  earlier.offered_.clear();
}

std::vector<char> LabelCrowding::shown() const {
  const size_t count = offered_.size();
  std::vector<char> shows(count, 0);
  double cell = 1.0;
  for (const QRectF& box : offered_) {
    if (std::isfinite(box.width()) && std::isfinite(box.height())) cell = std::max({cell, box.width(), box.height()});
  }
  // The kept boxes in a grid over where the offered ones lie, since a sketch may keep one per
  // symbol drawn over its labels (thousands), not only the selection's few.
  geometry::BoxGrid kept_grid;
  kept_grid.build(kept_, offered_);
  // Each box's cell, and the box of each cell whose centre lies nearest the cell's (the first
  // of equals) among those no kept box covers: a box that gives way to a kept one leaves its
  // cell to the next, so a kind that gives way to another is not lost wholesale. The chosen
  // boxes of neighbouring cells lie about a cell apart.
  std::unordered_map<long long, size_t> first_of_cell;
  std::vector<std::pair<long long, long long>> cells(count);
  std::vector<double> off_centre(count, 0.0);
  first_of_cell.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const QRectF& box = offered_[i];
    const QPointF centre = box.center() - anchor_;
    cells[i] = {cell_index(centre.x(), cell), cell_index(centre.y(), cell)};
    if (kept_grid.any_near(box, [&](int k) { return kept_owners_[k] != i && labels_overlap(kept_[k], box); })) continue;
    const double dx = centre.x() - (static_cast<double>(cells[i].first) + 0.5) * cell;
    const double dy = centre.y() - (static_cast<double>(cells[i].second) + 0.5) * cell;
    off_centre[i] = std::isfinite(dx) && std::isfinite(dy) ? dx * dx + dy * dy : 0.0;
    const auto [found, added] = first_of_cell.try_emplace(cell_key(cells[i].first, cells[i].second), i);
    if (!added && off_centre[i] < off_centre[found->second]) found->second = i;
  }
  // The chosen boxes in their order, each shown unless it overlaps a chosen box of a
  // neighbouring cell shown before it. What shows after a box changes is mostly as
  // before a few cells on, as neighbours overlap about half the time.
  std::vector<size_t> chosen;
  chosen.reserve(first_of_cell.size());
  for (const auto& [key, index] : first_of_cell) chosen.push_back(index);
  std::sort(chosen.begin(), chosen.end());
  for (const size_t i : chosen) {
    const auto [x, y] = cells[i];
    const QRectF& box = offered_[i];
    bool clear = true;
    for (long long dy = -1; clear && dy <= 1; ++dy) {
      for (long long dx = -1; clear && dx <= 1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        const auto neighbour = first_of_cell.find(cell_key(x + dx, y + dy));
        if (neighbour != first_of_cell.end() && shows[neighbour->second] && labels_overlap(offered_[neighbour->second], box)) {
          clear = false;
        }
      }
    }
    shows[i] = clear ? 1 : 0;
  }
  return shows;
}

}  // namespace kalvoro::ui
