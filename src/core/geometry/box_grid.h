#pragma once
// BoxGrid: a uniform grid over a list of screen boxes, so that a hit test measures only the
// few items near the pointer instead of walking thousands. It answers which boxes may come
// within a reach of a point: never fewer than every box that does (a few more are fine, the
// caller measures each), in ascending index order, so a caller keeps its own tie rules
// ("the later one wins", "the last drawn first") by walking the answer as it walked the
// whole list.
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
  void clear();
  // The count of boxes indexed.
  size_t size() const { return count_; }
  // Into `out` (emptied first), ascending: the indices of every box that meets the square of
  // half side `reach` around the point. Every index when the point or the reach is not a
  // finite number.
  void candidates(const QPointF& point, double reach, std::vector<int>& out) const;

 private:
  size_t count_ = 0;
  QRectF area_;
  int columns_ = 0;
  int rows_ = 0;
  double column_scale_ = 0.0;  // cells per pixel
  double row_scale_ = 0.0;
  std::vector<uint32_t> starts_;  // per cell, into cells_; one past the end last
  std::vector<int> cells_;        // the indices in each cell, ascending
  std::vector<int> everywhere_;   // candidates of every query, ascending
  int column_of(double x) const;
  int row_of(double y) const;
};

}  // namespace kalvoro::geometry
