/*
 * Keeps merged ranges in a set ordered by top-left cell and answers area queries by walking only
 * the part of it that can reach the area. The largest height and width seen bound how far back a
 * search starts. Changes only mark the flat list as stale, and ranges() rebuilds it on demand.
 */
#include "core/xlsx/merge_index.h"

#include <algorithm>
#include <climits>

namespace kalvoro::xlsx::detail {

namespace {

// The first place a range starting at (row, column) or later takes in the order.
CellRange start_key(int row, int column) { return CellRange{row, column, INT_MIN, INT_MIN}; }

}  // namespace

const std::vector<CellRange>& MergeIndex::ranges() const {
  if (!list_current_) {
    list_.assign(ranges_.begin(), ranges_.end());
    list_current_ = true;
  }
  return list_;
}

void MergeIndex::changed() { list_current_ = false; }

void MergeIndex::add(const CellRange& range) {
  ranges_.insert(range);
  tallest_ = std::max(tallest_, range.last_row - range.first_row + 1);
  widest_ = std::max(widest_, range.last_column - range.first_column + 1);
  changed();
}

void MergeIndex::merge(const CellRange& range) {
  // The loop walks a separate vector of copies, so erasing from the set does not disturb it; add
  // then marks the list as stale.
  for (const CellRange& other : intersecting(range)) ranges_.erase(other);
  add(range);
}

bool MergeIndex::remove(const CellRange& range) {
  // The largest spans are not lowered on removal. Too large a span only widens a search, while too
  // small a one would miss ranges.
  if (ranges_.erase(range) == 0) return false;
  changed();
  return true;
}

std::vector<CellRange> MergeIndex::intersecting(const CellRange& area) const {
  std::vector<CellRange> found;
  const int first_column = area.first_column - widest_ + 1;
  // With a tallest of 3 and a widest of 2, an area starting at row 10, column 5 is searched from
  // row 8, column 4.
  auto it = ranges_.lower_bound(start_key(area.first_row - tallest_ + 1, first_column));
  while (it != ranges_.end() && it->first_row <= area.last_row) {
    const int row = it->first_row;
    if (it->first_column < first_column) {
      it = ranges_.lower_bound(start_key(row, first_column));
    } else if (it->first_column > area.last_column) {
      // Later ranges of this row start further right still, so the search jumps to the next row.
      it = ranges_.lower_bound(start_key(row + 1, first_column));
    } else {
      if (it->intersects(area)) found.push_back(*it);
      ++it;
    }
  }
  return found;
}

std::optional<CellRange> MergeIndex::containing(int row, int column) const {
  std::vector<CellRange> found = intersecting(CellRange{row, column, row, column});
  if (found.empty()) return std::nullopt;
  return found.front();
}

void MergeIndex::assign(const std::vector<CellRange>& ranges) {
  ranges_.clear();
  tallest_ = widest_ = 1;
  for (const CellRange& range : ranges) add(range);
  changed();
}

}  // namespace kalvoro::xlsx::detail
