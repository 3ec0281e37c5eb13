#pragma once
// The merged ranges of a sheet, ordered by their top-left cell so that finding the ranges
// an area meets costs the ranges near it, not all of them. Internal to the workbook layer.
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "core/xlsx/cell_ref.h"

namespace kalvoro::xlsx::detail {

class MergeIndex {
 public:
  // Every range, top-left cell first by row, then by column. The list handed out is left
  // as it is by changes until it is asked for again, so a caller may walk it while it
  // unmerges what it meets.
  const std::vector<CellRange>& ranges() const;
  bool empty() const { return ranges_.empty(); }
  size_t size() const { return ranges_.size(); }

  // A range as a file holds it, beside whatever it overlaps.
  void add(const CellRange& range);
  // A range that replaces every range it overlaps.
  void merge(const CellRange& range);
  bool contains(const CellRange& range) const { return ranges_.count(range) > 0; }
  // Removes exactly this range; false when there is none.
  bool remove(const CellRange& range);
  // The ranges that share a cell with the area, in the order of ranges().
  std::vector<CellRange> intersecting(const CellRange& area) const;
  // The first range that holds the cell.
  std::optional<CellRange> containing(int row, int column) const;
  // Replaces every range (after rows moved).
  void assign(const std::vector<CellRange>& ranges);

 private:
  struct TopLeftFirst {
    bool operator()(const CellRange& a, const CellRange& b) const {
      return std::tie(a.first_row, a.first_column, a.last_row, a.last_column) <
             std::tie(b.first_row, b.first_column, b.last_row, b.last_column);
    }
  };
  void changed();

  std::set<CellRange, TopLeftFirst> ranges_;
  // The most rows and columns any range held has spanned: how far above and left of an
  // area a range that meets it can start.
  int tallest_ = 1;
  int widest_ = 1;
  mutable std::vector<CellRange> list_;
  mutable bool list_current_ = true;
};

}  // namespace kalvoro::xlsx::detail
