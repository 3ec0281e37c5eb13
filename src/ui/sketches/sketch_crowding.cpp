#include "ui/sketches/sketch_crowding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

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
// The key no cell has, for kept boxes that every box is tested against.
constexpr long long kEveryCell = std::numeric_limits<long long>::min();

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
  // The kept boxes by the cells they reach, since a sketch may keep one per symbol drawn over
  // its labels (thousands), not only the selection's few: (cell, box) pairs sorted by cell.
  // Each goes into the finest of a few grids, each one's cells eight times as wide as the
  // last's, where it reaches a few cells: a footing drawn larger than many labels is looked up
  // in a coarse cell or two, not met by every box.
  constexpr int kGrids = 6;
  constexpr long long kMostCellsReached = 64;
  std::vector<std::pair<long long, size_t>> kept_in_cell[kGrids];
  double grid_cell[kGrids];
  for (int grid = 0; grid < kGrids; ++grid) grid_cell[grid] = grid == 0 ? cell : grid_cell[grid - 1] * 8.0;
  int grids_used = 0;
  kept_in_cell[0].reserve(kept_.size() * 2);
  for (size_t k = 0; k < kept_.size(); ++k) {
    const QRectF box = kept_[k].translated(-anchor_);
    if (!std::isfinite(box.left()) || !std::isfinite(box.top()) || !std::isfinite(box.right()) ||
        !std::isfinite(box.bottom()))
      continue;
    int grid = 0;
    long long left = 0, right = 0, top = 0, bottom = 0;
    for (;; ++grid) {
      const double size = grid_cell[grid];
      left = cell_index(box.left(), size), right = cell_index(box.right(), size);
      top = cell_index(box.top(), size), bottom = cell_index(box.bottom(), size);
      if ((right - left + 1) * (bottom - top + 1) <= kMostCellsReached || grid + 1 == kGrids) break;
    }
    if ((right - left + 1) * (bottom - top + 1) > kMostCellsReached) {
      // Wider than many screens: met by every box, as any box that reaches it would be.
      kept_in_cell[0].emplace_back(kEveryCell, k);
      continue;
    }
    grids_used = std::max(grids_used, grid + 1);
    for (long long y = top; y <= bottom; ++y) {
      for (long long x = left; x <= right; ++x) kept_in_cell[grid].emplace_back(cell_key(x, y), k);
    }
  }
  for (auto& pairs : kept_in_cell) std::sort(pairs.begin(), pairs.end());
  const bool any_everywhere = !kept_in_cell[0].empty() && kept_in_cell[0].front().first == kEveryCell;
  const auto hides = [&](size_t k, size_t offered) {
    return kept_owners_[k] != offered && labels_overlap(kept_[k], offered_[offered]);
  };
  const auto overlaps_kept = [&](size_t offered) {
    const auto meets = [&](int grid, long long key) {
      const auto& pairs = kept_in_cell[grid];
      auto found = std::lower_bound(pairs.begin(), pairs.end(), std::pair<long long, size_t>(key, 0));
      for (; found != pairs.end() && found->first == key; ++found) {
        if (hides(found->second, offered)) return true;
      }
      return false;
    };
    if (any_everywhere && meets(0, kEveryCell)) return true;
    const QRectF at = offered_[offered].translated(-anchor_);
    for (int grid = 0; grid < grids_used; ++grid) {
      if (kept_in_cell[grid].empty()) continue;
      const double size = grid_cell[grid];
      const long long left = cell_index(at.left(), size), right = cell_index(at.right(), size);
      const long long top = cell_index(at.top(), size), bottom = cell_index(at.bottom(), size);
      for (long long y = top; y <= bottom; ++y) {
        for (long long x = left; x <= right; ++x) {
          if (meets(grid, cell_key(x, y))) return true;
        }
      }
    }
    return false;
  };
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
    bool clear = true;
    if (kept_.empty() || !std::isfinite(box.width()) || !std::isfinite(box.height()) || !std::isfinite(box.left()) ||
        !std::isfinite(box.top())) {
      for (size_t k = 0; clear && k < kept_.size(); ++k) clear = !hides(k, i);
    } else {
      clear = !overlaps_kept(i);
    }
    const QPointF centre = box.center() - anchor_;
    cells[i] = {cell_index(centre.x(), cell), cell_index(centre.y(), cell)};
    if (!clear) continue;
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
