/*
 * Looks up and edits runs of columns kept in a map by first column, each run storing its last
 * column. Runs never overlap, because assign clears its span through erase, which first splits the
 * runs that cross the span's edges.
 */
#include "core/xlsx/column_runs.h"

namespace kalvoro::xlsx::detail {

const ColumnInfo* ColumnRuns::find(int column) const {
  // Only the last run starting at or before the column can hold it: with runs 1-3 and 7-9, column
  // 5 reaches run 1-3, which ends too early, so the answer is null.
  auto it = runs_.upper_bound(column);
  if (it == runs_.begin()) return nullptr;
  --it;
  return column <= it->second.last ? &it->second.info : nullptr;
}

void ColumnRuns::split_before(int column) {
  auto it = runs_.upper_bound(column);
  if (it == runs_.begin()) return;
  --it;
  if (it->first == column || it->second.last < column) return;
  Run tail = it->second;
  it->second.last = column - 1;
  runs_.emplace(column, tail);
}

void ColumnRuns::erase(int first, int last) {
  if (last < first) return;
  // With both edges split no run crosses them: erasing 3..5 from a run 1-9 leaves 1-2 and 6-9.
  split_before(first);
  split_before(last + 1);
  runs_.erase(runs_.lower_bound(first), runs_.upper_bound(last));
}

void ColumnRuns::assign(int first, int last, const ColumnInfo& info) {
  if (last < first) return;
  erase(first, last);
  auto placed = runs_.emplace(first, Run{last, info}).first;
  // Neighbours with the same layout join it, so that edits column by column leave as
  // few runs as one would write.
  if (auto next = std::next(placed); next != runs_.end() && next->first == last + 1 && next->second.info == info) {
    placed->second.last = next->second.last;
    runs_.erase(next);
  }
  if (placed != runs_.begin()) {
    auto previous = std::prev(placed);
    if (previous->second.last + 1 == first && previous->second.info == info) {
      // The placed run may have absorbed its right neighbour above, so its stored end counts, not
      // the argument last.
      previous->second.last = placed->second.last;
      runs_.erase(placed);
    }
  }
}

std::vector<int> ColumnRuns::columns() const {
  std::vector<int> out;
  for (const auto& [first, run] : runs_) {
    for (int column = first; column <= run.last; ++column) out.push_back(column);
  }
  return out;
}

}  // namespace kalvoro::xlsx::detail
