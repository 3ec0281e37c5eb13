#pragma once
// A uniform grid over the boxes of plan items (walls, rooms, voids), so that room
// detection and validation ask about what lies near an item instead of comparing every
// item with every other. It only narrows the search: each caller still runs its own exact
// test on the candidates, so the answers are those of the full comparison.
//
// The cell side is the median size of the items' boxes, so a few far or long items do
// not make every cell large. An item whose box is not finite, lies beyond the grid's
// reach, or would take more than a bounded number of cells is kept aside and offered as a
// candidate to every question.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "core/roomplan/room_plan_network.h"

namespace kalvoro::roomplan {

// Cells are never smaller than this, however small the items.
inline constexpr double kMinimumCellM = 0.01;

class PlanGridIndex {
 public:
  // Items are numbered 0 .. item_count - 1 by the caller; an item never added takes part
  // in nothing.
  PlanGridIndex(std::size_t item_count, double cell_size);

  // The item covers every cell that the box meets (edges included); an item may be
  // added with several boxes.
  void add(int item, const BoundingBox& box);
  // A wall from start to end, covered by the boxes of its pieces of at most one cell's
  // length, each grown by the margin: a long wall takes the cells along its line and not
  // those of its bounding box.
  void add_segment(int item, const PlanPoint& start, const PlanPoint& end, double margin);
  // Room for this many cell entries, so that the adds do not move the ones before them.
  void reserve(std::size_t entries) { entries_.reserve(entries); }
  // Puts the item aside: a candidate of every question.
  void add_everywhere(int item);
  // Sorts the cells; call once after the last add and before any question.
  void finish();

  double cell_size() const { return cell_size_; }

  // Every pair (i, j), i < j, of added items that share a cell or of which one is kept
  // aside, once each, in no particular order.
  template <typename Visit>
  void for_each_pair(Visit&& visit) const;

  // The added items whose cells meet the box, and those kept aside, ascending, once each.
  std::vector<int> items_meeting(const BoundingBox& box) const;
  std::vector<int> items_near(const PlanPoint& point) const { return items_meeting({point.x, point.y, point.x, point.y}); }
  // The same into a list the caller keeps from one question to the next.
  void items_meeting(const BoundingBox& box, std::vector<int>& found) const;
  void items_near(const PlanPoint& point, std::vector<int>& found) const {
    items_meeting({point.x, point.y, point.x, point.y}, found);
  }
  // Each item that items_meeting would answer, in no particular order and as often as
  // the box meets its cells: for a caller that keeps few of them and orders those itself.
  template <typename Visit>
  void for_each_item_meeting(const BoundingBox& box, Visit&& visit) const;

 private:
  struct Entry {
    std::int64_t cx = 0;
    std::int64_t cy = 0;
    int item = 0;
  };
  struct CellRange {
    std::int64_t first_x = 0;
    std::int64_t first_y = 0;
    std::int64_t last_x = 0;
    std::int64_t last_y = 0;
    double count = 0.0;
  };
  // A cell's items as a run of cell_items_; empty when no item covers it.
  struct ItemRun {
    const int* first = nullptr;
    const int* last = nullptr;
  };
  bool cell_range(const BoundingBox& box, CellRange& range) const;
  // Fills the cells and their items straight from the entries when the cells form a
  // dense block and the items came in order; false, with nothing filled, otherwise.
  bool count_cells_into_place();
  std::size_t cell_cap() const;
  ItemRun items_in_cell(std::int64_t cx, std::int64_t cy) const;

  double cell_size_ = 1.0;
  // The most cells an item may take before it is kept aside: it grows with the root of
  // the item count, fixed when the grid is made.
  std::size_t cell_cap_ = 64;
  // Items added in ascending order let the cells be counted into place.
  bool added_in_order_ = true;
  int last_item_ = 0;
  std::vector<Entry> entries_;    // until finish; emptied there
  std::vector<int> aside_;        // ascending after finish
  std::vector<char> added_;       // per item
  std::vector<char> is_aside_;    // per item
  // After finish, flat lists with offsets, so that a question reads small numbers: the
  // occupied cells ascending (x, then y), each cell's items ascending in cell_items_ from
  // cell_starts_[cell] to cell_starts_[cell + 1], and each item's cells ascending in
  // item_cells_ from item_offsets_[item] to item_offsets_[item + 1].
  struct Cell {
    std::int64_t cx = 0;
    std::int64_t cy = 0;
  };
  std::vector<Cell> cells_;
  std::vector<std::size_t> cell_starts_;
  std::vector<int> cell_items_;
  std::vector<std::size_t> item_offsets_;
  std::vector<std::size_t> item_cells_;
  // When the cells were counted into place, every cell of their block by its place
  // (x, then y, from block_x_, block_y_, block_rows_ rows high) to the start of its items
  // in cell_items_, the next place's start ending them: a cell is found without a search,
  // whatever the plan's size.
  std::vector<std::uint32_t> block_starts_;
  std::int64_t block_x_ = 0;
  std::int64_t block_y_ = 0;
  std::int64_t block_columns_ = 0;
  std::int64_t block_rows_ = 0;
};

// Offsets of buckets 0 .. buckets - 1 laid out one after another in one flat list, each
// taking as many places as there are items whose key_of names it: bucket b runs from
// offsets[b] to offsets[b + 1].
template <typename Offset, typename Items, typename KeyOf>
std::vector<Offset> _counted_offsets(std::size_t buckets, const Items& items, KeyOf&& key_of) {
  std::vector<Offset> offsets(buckets + 1, 0);
  for (const auto& item : items) ++offsets[static_cast<std::size_t>(key_of(item)) + 1];
  for (std::size_t bucket = 1; bucket < offsets.size(); ++bucket) offsets[bucket] += offsets[bucket - 1];
  return offsets;
}

// The median of the larger sides of the finite boxes, at least the floor given; the
// floor when there are none.
double _median_box_size(const std::vector<BoundingBox>& boxes, double floor);

// Walls by their ends, each grown by its margin (add_segment); a row not included takes
// part in nothing.
PlanGridIndex _segment_grid_index(std::span<const std::pair<PlanPoint, PlanPoint>> ends,
                                  const std::vector<double>& margins, const std::vector<char>& included);

// One box per item.
PlanGridIndex _box_grid_index(const std::vector<BoundingBox>& boxes, const std::vector<char>& included);

// How far outside a polygon's bounding box the inclusive point test can still accept a
// point: the half width of the ellipse that _point_on_segment accepts about its longest
// edge, plus the tolerance.
double _inclusive_reach(const Polygon& polygon, double tolerance);
// Inline, as the searches ask them of every item the grid offers.
// The box grown by the margin on every side.
inline BoundingBox _grown_box(const BoundingBox& box, double margin) {
  return {box.min_x - margin, box.min_y - margin, box.max_x + margin, box.max_y + margin};
}
inline bool _finite_box(const BoundingBox& box) {
  return std::isfinite(box.min_x) && std::isfinite(box.min_y) && std::isfinite(box.max_x) && std::isfinite(box.max_y);
}
// The plain comparisons, edges included, for boxes known to be finite.
inline bool _box_holds(const BoundingBox& box, const PlanPoint& point) {
  return !(point.x < box.min_x || point.x > box.max_x || point.y < box.min_y || point.y > box.max_y);
}
inline bool _boxes_meet(const BoundingBox& a, const BoundingBox& b) {
  return !(a.max_x < b.min_x || b.max_x < a.min_x || a.max_y < b.min_y || b.max_y < a.min_y);
}
// False only for a point that the inclusive test of a polygon whose box grown by its reach
// is this cannot accept: a box that is not finite may hold any point. The finite test only
// for what the comparisons put outside: most answers need none.
inline bool _reach_may_hold(const BoundingBox& reach, const PlanPoint& point) {
  return _box_holds(reach, point) || !_finite_box(reach);
}
// False only for two finite boxes apart (edges that touch meet).
inline bool _boxes_may_meet(const BoundingBox& a, const BoundingBox& b) {
  return _boxes_meet(a, b) || !_finite_box(a) || !_finite_box(b);
}
// Polygons by their bounding boxes grown by that reach; an empty polygon takes part in
// nothing.
PlanGridIndex _polygon_grid_index(const std::vector<const Polygon*>& polygons, double tolerance);

template <typename Visit>
void PlanGridIndex::for_each_item_meeting(const BoundingBox& box, Visit&& visit) const {
  CellRange range;
  if (!cell_range(box, range) || range.count > static_cast<double>(cell_cap())) {
    for (std::size_t i = 0; i < added_.size(); ++i) {
      if (added_[i]) visit(static_cast<int>(i));
    }
    return;
  }
  for (std::int64_t cx = range.first_x; cx <= range.last_x; ++cx) {
    for (std::int64_t cy = range.first_y; cy <= range.last_y; ++cy) {
      const ItemRun run = items_in_cell(cx, cy);
      for (const int* item = run.first; item != run.last; ++item) visit(*item);
    }
  }
  for (const int item : aside_) visit(item);
}

template <typename Visit>
void PlanGridIndex::for_each_pair(Visit&& visit) const {
  const std::size_t count = added_.size();
  // The last item paired with each item, so that items sharing several cells meet once.
  std::vector<int> met(count, -1);
  for (std::size_t i = 0; i < count; ++i) {
    if (!added_[i] || is_aside_[i]) continue;
    const int first = static_cast<int>(i);
    for (std::size_t k = item_offsets_[i]; k < item_offsets_[i + 1]; ++k) {
      const std::size_t cell = item_cells_[k];
      for (std::size_t e = cell_starts_[cell]; e < cell_starts_[cell + 1]; ++e) {
        const int second = cell_items_[e];
        if (second <= first || met[second] == first) continue;
        met[second] = first;
        visit(first, second);
      }
    }
  }
  for (const int aside : aside_) {
    for (std::size_t other = 0; other < count; ++other) {
      const int item = static_cast<int>(other);
      if (!added_[other] || item == aside || (is_aside_[other] && item < aside)) continue;
      visit(std::min(aside, item), std::max(aside, item));
    }
  }
}

}  // namespace kalvoro::roomplan
