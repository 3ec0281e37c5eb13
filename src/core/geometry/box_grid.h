#pragma once
// BoxGrid: a uniform grid over a list of screen boxes, so that a hit test measures only the
// few items near the pointer instead of walking thousands. It answers which boxes may come
// within a reach of a point: never fewer than every box that does (a few more are fine, the
// caller measures each), in ascending index order, so a caller keeps its own tie rules
// ("the later one wins", "the last drawn first") by walking the answer as it walked the
// whole list. Or it asks a caller's test of the boxes that may meet a box, until one passes.
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

namespace kalvoro::geometry {

class BoxGrid {
 public:
  // Indexes the boxes; a point is a box of no size. A box with a coordinate off the number
  // line, or one spread over a large part of the grid, is a candidate of every query.
  void build(const std::vector<QRectF>& boxes);
  // The same for queries that each lie within the boxes `asked` reach together: the cells
  // are laid over that part of the boxes' own reach, so that a few boxes far wider than the
  // rest, or far off, do not coarsen the cells where the queries fall. A query beyond it
  // may miss boxes.
  void build(const std::vector<QRectF>& boxes, const std::vector<QRectF>& asked);
  void clear();
  // The count of boxes indexed.
  size_t size() const { return count_; }
  // Into `out` (emptied first), ascending: the indices of every box that meets the square of
  // half side `reach` around the point. Every index when the point or the reach is not a
  // finite number.
  void candidates(const QPointF& point, double reach, std::vector<int>& out) const;
  // Whether `met` holds for an index of a box that may meet `box`, either way round: it is
  // asked of those in no set order, of some more than once, until it holds. It is asked of
  // every index when `box` has a coordinate off the number line.
  template <class Test>
  bool any_near(const QRectF& box, const Test& met) const;

 private:
  size_t count_ = 0;
  // The edges of the area the cells are laid over, as found: a QRectF's right would be its
  // left plus a width, rounded once.
  double left_ = 0.0, right_ = 0.0, top_ = 0.0, bottom_ = 0.0;
  int columns_ = 0;
  int rows_ = 0;
  double column_scale_ = 0.0;  // cells per pixel
  double row_scale_ = 0.0;
  std::vector<uint32_t> starts_;  // per cell, into cells_; one past the end last
  std::vector<int> cells_;        // the indices in each cell, ascending
  std::vector<int> everywhere_;   // candidates of every query, ascending
  // A run of columns and rows, none by default.
  struct Cells {
    int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
  };
  void lay(const std::vector<QRectF>& boxes, const std::vector<QRectF>* asked);
  // The cells that `box` meets; false when it lies off the number line.
  bool cells_meeting(const QRectF& box, Cells& cells) const;
  int column_of(double x) const;
  int row_of(double y) const;
};

template <class Test>
bool BoxGrid::any_near(const QRectF& box, const Test& met) const {
  Cells reach;
  if (!cells_meeting(box, reach)) {
    for (size_t i = 0; i < count_; ++i) {
      if (met(static_cast<int>(i))) return true;
    }
    return false;
  }
  for (int row = reach.r0; row <= reach.r1; ++row) {
    for (int col = reach.c0; col <= reach.c1; ++col) {
      const size_t cell = static_cast<size_t>(row) * columns_ + col;
      for (uint32_t at = starts_[cell]; at < starts_[cell + 1]; ++at) {
        if (met(cells_[at])) return true;
      }
    }
  }
  for (const int i : everywhere_) {
    if (met(i)) return true;
  }
  return false;
}

}  // namespace kalvoro::geometry
