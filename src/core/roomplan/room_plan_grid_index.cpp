/*
 * Finds which walls, boxes or polygons may lie near a given box without testing them all, by
 * sorting them into square grid cells. Items are added first, finish then packs the collected
 * entries into flat arrays, and only after that do queries give right answers. An item that would
 * fill too many cells, or whose cells cannot be numbered, is kept aside and returned by every
 * query. Answers are therefore candidates for an exact test by the caller; they come in ascending
 * order without repeats. The functions at the end choose a cell size from the items' median size
 * and run the whole sequence.
 */
#include "core/roomplan/room_plan_grid_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace kalvoro::roomplan {
namespace {

// Cell numbers stay well inside the exact whole numbers of a double.
constexpr double kMaxCellNumber = 4.0e15;
// A box no larger than a cell meets at most four cells: the room reserved for each item.
constexpr std::size_t kCellsOfMostItems = 4;


// The two points may come in any order. The margin also gives width to the otherwise flat box of a
// horizontal or vertical wall.
BoundingBox grown(const PlanPoint& a, const PlanPoint& b, double margin) {
  return {std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin, std::max(a.x, b.x) + margin,
          std::max(a.y, b.y) + margin};
}

}  // namespace

// A cell size that is zero, negative or not finite becomes 1. The cap limits the cells one item or
// query may cover and grows with the square root of the item count: 100 items give 64 + 160 = 224.
PlanGridIndex::PlanGridIndex(std::size_t item_count, double cell_size)
    : cell_size_(cell_size > 0.0 && std::isfinite(cell_size) ? cell_size : 1.0),
      cell_cap_(64 + static_cast<std::size_t>(16.0 * std::sqrt(static_cast<double>(item_count)))),
      added_(item_count, 0),
      is_aside_(item_count, 0) {}

std::size_t PlanGridIndex::cell_cap() const { return cell_cap_; }

bool PlanGridIndex::cell_range(const BoundingBox& box, CellRange& range) const {
  if (!_finite_box(box)) return false;
  // Floor rather than truncation keeps cells equal in size across zero: with cells of 1, a box
  // from -0.2 to 1.3 covers cells -1, 0 and 1.
  const double first_x = std::floor(box.min_x / cell_size_);
  const double first_y = std::floor(box.min_y / cell_size_);
  const double last_x = std::floor(box.max_x / cell_size_);
  const double last_y = std::floor(box.max_y / cell_size_);
  for (const double number : {first_x, first_y, last_x, last_y}) {
    // Checked before the casts below, since converting a double outside the integer's range is
    // undefined. A quotient that overflowed to infinity fails here as well.
    if (!(std::abs(number) <= kMaxCellNumber)) return false;
  }
  // The count stays a double because the product of two huge spans would not fit in 64 bits.
  range = {static_cast<std::int64_t>(first_x), static_cast<std::int64_t>(first_y), static_cast<std::int64_t>(last_x),
           static_cast<std::int64_t>(last_y), (last_x - first_x + 1.0) * (last_y - first_y + 1.0)};
  return range.count >= 1.0;
}

// The item must be below the item count given to the constructor. The same item may be added
// several times, as add_segment does with the pieces of a wall; once it is aside, further cells
// would add nothing.
void PlanGridIndex::add(int item, const BoundingBox& box) {
  if (is_aside_[item]) return;
  added_[item] = 1;
  CellRange range;
  if (!cell_range(box, range) || range.count > static_cast<double>(cell_cap())) {
    add_everywhere(item);
    return;
  }
  for (std::int64_t cx = range.first_x; cx <= range.last_x; ++cx) {
    for (std::int64_t cy = range.first_y; cy <= range.last_y; ++cy) entries_.push_back({cx, cy, item});
  }
  // count_cells_into_place spots repeats only next to each other, so it needs items added in
  // ascending order. Equal numbers in a row do not break that order.
  if (item < last_item_) added_in_order_ = false;
  last_item_ = item;
}

// Splits a long wall into pieces of at most about one cell's length, because the single box of a
// slanted wall covers many cells the wall never comes near. With cells of 1 and no margin, a wall
// from (0, 0) to (10, 10) is 14.14 long and becomes 15 pieces of at most four cells each, where
// its whole box would cover 121.
void PlanGridIndex::add_segment(int item, const PlanPoint& start, const PlanPoint& end, double margin) {
  const double length = std::hypot(end.x - start.x, end.y - start.y);
  const double pieces = std::max(1.0, std::ceil(length / cell_size_));
  if (!std::isfinite(length) || !std::isfinite(margin) || pieces > static_cast<double>(cell_cap())) {
    added_[item] = 1;
    add_everywhere(item);
    return;
  }
  const int count = static_cast<int>(pieces);
  // A wall within one cell's length is one box, whose cells add counts as it goes.
  if (count == 1) {
    add(item, grown(start, end, margin));
    return;
  }
  // The pieces are walked twice, to count their cells and then to add them, rather than
  // kept.
  const auto for_each_piece = [&](auto&& visit) {
    PlanPoint from = start;
    for (int k = 1; k <= count; ++k) {
      const double t = static_cast<double>(k) / pieces;
      // The last piece takes the given end itself, so rounding in t cannot leave the wall short.
      // Each piece starts where the one before ended, which leaves no gap.
      const PlanPoint to = k == count ? end : PlanPoint{start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t};
      visit(grown(from, to, margin));
      from = to;
    }
  };
  double cells = 0.0;
  for_each_piece([&](const BoundingBox& box) {
    CellRange range;
    if (!cell_range(box, range)) cells = static_cast<double>(cell_cap()) + 1.0;
    cells += range.count;
  });
  // The cap applies to the wall as a whole, not to each piece. Cells shared by neighbouring pieces
  // are counted more than once, so the sum may overstate the cells really used.
  if (cells > static_cast<double>(cell_cap())) {
    added_[item] = 1;
    add_everywhere(item);
    return;
  }
  for_each_piece([&](const BoundingBox& box) { add(item, box); });
}

void PlanGridIndex::add_everywhere(int item) {
  added_[item] = 1;
  // The flag keeps the item from entering the list twice, which the ascending merge in
  // items_meeting relies on.
  if (!is_aside_[item]) aside_.push_back(item);
  is_aside_[item] = 1;
}

// Packs the entries into runs of items per cell, then builds the reverse list of cells per item.
// It must follow the last add: the entries are discarded here, so a second round of adding and
// finishing would lose the first.
void PlanGridIndex::finish() {
  // An item can go aside after some of its cells were already entered; those entries are dropped,
  // since the item is returned by every query anyway.
  if (!aside_.empty()) std::erase_if(entries_, [&](const Entry& entry) { return is_aside_[entry.item] != 0; });
  std::sort(aside_.begin(), aside_.end());
  cells_.clear();
  cell_starts_.clear();
  cell_items_.clear();
  block_starts_.clear();
  // Counting into a dense block avoids the sort but needs ordered items and a compact area. When
  // it declines it has changed nothing, and the entries are sorted instead.
  if (!count_cells_into_place()) {
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return std::tie(a.cx, a.cy, a.item) < std::tie(b.cx, b.cy, b.item);
    });
    entries_.erase(std::unique(entries_.begin(), entries_.end(),
                               [](const Entry& a, const Entry& b) {
                                 return a.cx == b.cx && a.cy == b.cy && a.item == b.item;
                               }),
                   entries_.end());
    // The cells and their items in the entries' order.
    cell_items_.resize(entries_.size());
    for (std::size_t e = 0; e < entries_.size(); ++e) {
      // A new cell starts wherever the coordinates change. Entries (0,0,1), (0,0,4) and (2,1,4)
      // give the cells (0,0) and (2,1), the starts 0, 2, 3 and the items 1, 4, 4.
      if (e == 0 || entries_[e].cx != entries_[e - 1].cx || entries_[e].cy != entries_[e - 1].cy) {
        cells_.push_back({entries_[e].cx, entries_[e].cy});
        cell_starts_.push_back(e);
      }
      cell_items_[e] = entries_[e].item;
    }
    // The closing start gives the last cell an end, so cell_starts_ is one longer than cells_.
    cell_starts_.push_back(entries_.size());
  }
  // Assigning a fresh vector gives the memory back, which clear would not do.
  entries_ = std::vector<Entry>();
  // Each item's cells, in the cells' order.
  item_offsets_ = _counted_offsets<std::size_t>(added_.size(), cell_items_, [](int item) { return item; });
  item_cells_.assign(cell_items_.size(), 0);
  // Holds the next free place for each item. It is a copy, so the offsets keep marking where each
  // item's cells begin.
  std::vector<std::size_t> filled(item_offsets_.begin(), item_offsets_.end() - 1);
  for (std::size_t cell = 0; cell < cells_.size(); ++cell) {
    for (std::size_t e = cell_starts_[cell]; e < cell_starts_[cell + 1]; ++e) {
      item_cells_[filled[static_cast<std::size_t>(cell_items_[e])]++] = cell;
    }
  }
}

bool PlanGridIndex::count_cells_into_place() {
  if (entries_.empty()) {
    cell_starts_.push_back(0);
    return true;
  }
  std::int64_t min_x = entries_.front().cx, max_x = min_x, min_y = entries_.front().cy, max_y = min_y;
  for (const Entry& entry : entries_) {
    min_x = std::min(min_x, entry.cx);
    max_x = std::max(max_x, entry.cx);
    min_y = std::min(min_y, entry.cy);
    max_y = std::max(max_y, entry.cy);
  }
  // Worked out in doubles so that cells far apart cannot overflow the product. The limit ties the
  // block's memory to the entries: 200 of them allow 1824 cells.
  const double span = (static_cast<double>(max_x - min_x) + 1.0) * (static_cast<double>(max_y - min_y) + 1.0);
  if (!added_in_order_ || span > 4.0 * static_cast<double>(entries_.size()) + 1024.0) return false;
  // Cells in a dense block, x then y: each cell's items in the order they were added,
  // which is ascending, so an item met again in a cell is met right after itself.
  const std::int64_t rows = max_y - min_y + 1;
  const auto cell_of = [&](const Entry& entry) {
    // With 3 rows and the lowest cell at (5, 2), cell (6, 4) gets number 1 * 3 + 2 = 5. The
    // division and remainder further down turn 5 back into (6, 4).
    return static_cast<std::size_t>((entry.cx - min_x) * rows + (entry.cy - min_y));
  };
  const std::size_t cell_count = static_cast<std::size_t>(span);
  const std::vector<std::size_t> starts = _counted_offsets<std::size_t>(cell_count, entries_, cell_of);
  std::vector<std::size_t> ends(starts.begin(), starts.end() - 1);
  cell_items_.resize(entries_.size());
  for (const Entry& entry : entries_) {
    const std::size_t cell = cell_of(entry);
    // Two pieces of one wall often share a cell; the second entry is skipped by comparing it with
    // the item placed last.
    if (ends[cell] > starts[cell] && cell_items_[ends[cell] - 1] == entry.item) continue;
    cell_items_[ends[cell]++] = entry.item;
  }
  // The occupied cells, their items moved up over the places the repeats left.
  const bool by_place = entries_.size() < std::numeric_limits<std::uint32_t>::max();
  if (by_place) block_starts_.resize(cell_count + 1);
  std::size_t kept = 0;
  for (std::size_t cell = 0; cell < cell_count; ++cell) {
    // Recorded before empty cells are skipped, so an empty cell has the same start as its
    // successor and reads as an empty run.
    if (by_place) block_starts_[cell] = static_cast<std::uint32_t>(kept);
    if (ends[cell] == starts[cell]) continue;
    const std::int64_t offset = static_cast<std::int64_t>(cell);
    cells_.push_back({min_x + offset / rows, min_y + offset % rows});
    cell_starts_.push_back(kept);
    // kept never gets ahead of e, so no item is overwritten before it has been moved.
    for (std::size_t e = starts[cell]; e < ends[cell]; ++e) cell_items_[kept++] = cell_items_[e];
  }
  cell_starts_.push_back(kept);
  cell_items_.resize(kept);
  if (by_place) {
    block_starts_[cell_count] = static_cast<std::uint32_t>(kept);
    block_x_ = min_x;
    block_y_ = min_y;
    block_columns_ = max_x - min_x + 1;
    block_rows_ = rows;
  }
  return true;
}

// Returns pointers into the index's own array, which hold only while the index lives unchanged. A
// cell without items gives an empty run.
PlanGridIndex::ItemRun PlanGridIndex::items_in_cell(std::int64_t cx, std::int64_t cy) const {
  const int* items = cell_items_.data();
  if (!block_starts_.empty()) {
    // Cell numbers lie within kMaxCellNumber, so the differences cannot overflow.
    const std::int64_t column = cx - block_x_;
    const std::int64_t row = cy - block_y_;
    if (column < 0 || column >= block_columns_ || row < 0 || row >= block_rows_) return {};
    const std::size_t place = static_cast<std::size_t>(column * block_rows_ + row);
    return {items + block_starts_[place], items + block_starts_[place + 1]};
  }
  // Both ways of packing leave the cells ordered by x and then y, as this search requires.
  const auto cell = std::lower_bound(cells_.begin(), cells_.end(), Cell{cx, cy},
                                     [](const Cell& a, const Cell& b) { return std::tie(a.cx, a.cy) < std::tie(b.cx, b.cy); });
  if (cell == cells_.end() || cell->cx != cx || cell->cy != cy) return {};
  const std::size_t at = static_cast<std::size_t>(cell - cells_.begin());
  return {items + cell_starts_[at], items + cell_starts_[at + 1]};
}

std::vector<int> PlanGridIndex::items_meeting(const BoundingBox& box) const {
  std::vector<int> found;
  items_meeting(box, found);
  return found;
}

// Replaces the contents of found, so a caller can reuse one vector over many queries.
void PlanGridIndex::items_meeting(const BoundingBox& box, std::vector<int>& found) const {
  found.clear();
  CellRange range;
  // A box that cannot be numbered, or that covers too many cells, gets every added item, so
  // nothing near it is missed.
  if (!cell_range(box, range) || range.count > static_cast<double>(cell_cap())) {
    for (std::size_t i = 0; i < added_.size(); ++i) {
      if (added_[i]) found.push_back(static_cast<int>(i));
    }
    return;
  }
  // Each cell's items and the items kept aside are ascending runs: a few are merged, each
  // item taken once, rather than all put together and sorted.
  constexpr std::size_t kMergedRuns = 10;
  ItemRun runs[kMergedRuns];
  std::size_t run_count = 0;
  std::size_t total = aside_.size();
  // Fewer than ten cells give at most nine runs, which leaves one place in the array for the items
  // kept aside.
  if (range.count < static_cast<double>(kMergedRuns)) {
    for (std::int64_t cx = range.first_x; cx <= range.last_x; ++cx) {
      for (std::int64_t cy = range.first_y; cy <= range.last_y; ++cy) {
        const ItemRun run = items_in_cell(cx, cy);
        if (run.first == run.last) continue;
        runs[run_count++] = run;
        total += static_cast<std::size_t>(run.last - run.first);
      }
    }
    if (!aside_.empty()) runs[run_count++] = {aside_.data(), aside_.data() + aside_.size()};
    found.reserve(total);
    if (run_count == 1) {
      found.assign(runs[0].first, runs[0].last);
      return;
    }
    while (run_count > 0) {
      int least = *runs[0].first;
      for (std::size_t k = 1; k < run_count; ++k) least = std::min(least, *runs[k].first);
      found.push_back(least);
      // Every run at the least item moves past it; a run used up leaves the list.
      for (std::size_t k = 0; k < run_count;) {
        // Runs {1, 4} and {4, 7} give 1, 4, 7: at 4 both move on, and the first is used up. The
        // last run then takes its place, and k stays put so that this run is examined too.
        if (*runs[k].first == least && ++runs[k].first == runs[k].last) {
          runs[k] = runs[--run_count];
        } else {
          ++k;
        }
      }
    }
    return;
  }
  for (std::int64_t cx = range.first_x; cx <= range.last_x; ++cx) {
    for (std::int64_t cy = range.first_y; cy <= range.last_y; ++cy) {
      const ItemRun run = items_in_cell(cx, cy);
      found.insert(found.end(), run.first, run.last);
    }
  }
  found.insert(found.end(), aside_.begin(), aside_.end());
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
}

// The median keeps a few very large boxes from inflating the cells. For an even count the upper
// middle is taken: 1, 2, 3, 10 gives 3. The floor is the least size returned, and also the answer
// when no box is finite.
double _median_box_size(const std::vector<BoundingBox>& boxes, double floor) {
  std::vector<double> sizes;
  sizes.reserve(boxes.size());
  for (const BoundingBox& box : boxes) {
    if (_finite_box(box)) sizes.push_back(std::max(box.max_x - box.min_x, box.max_y - box.min_y));
  }
  if (sizes.empty()) return floor;
  const auto middle = sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2);
  std::nth_element(sizes.begin(), middle, sizes.end());
  return std::isfinite(*middle) ? std::max(floor, *middle) : floor;
}

// Item numbers are positions in ends, and excluded walls keep theirs, so results index the
// caller's list directly. margins and included must be at least as long as ends.
PlanGridIndex _segment_grid_index(std::span<const std::pair<PlanPoint, PlanPoint>> ends,
                                  const std::vector<double>& margins, const std::vector<char>& included) {
  std::vector<BoundingBox> boxes;
  boxes.reserve(ends.size());
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (included[i]) boxes.push_back(grown(ends[i].first, ends[i].second, margins[i]));
  }
  PlanGridIndex index(ends.size(), _median_box_size(boxes, kMinimumCellM));
  // With cells of the median box, most walls meet a few cells.
  index.reserve(kCellsOfMostItems * boxes.size());
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (included[i]) index.add_segment(static_cast<int>(i), ends[i].first, ends[i].second, margins[i]);
  }
  index.finish();
  return index;
}

PlanGridIndex _box_grid_index(const std::vector<BoundingBox>& boxes, const std::vector<char>& included) {
  std::vector<BoundingBox> kept;
  kept.reserve(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (included[i]) kept.push_back(boxes[i]);
  }
  PlanGridIndex index(boxes.size(), _median_box_size(kept, kMinimumCellM));
  index.reserve(kCellsOfMostItems * kept.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (included[i]) index.add(static_cast<int>(i), boxes[i]);
  }
  index.finish();
  return index;
}

// The root is the half-width of the ellipse of points whose distances to both ends of an edge add
// up to its length plus the tolerance. It grows with the length, so the longest edge decides. An
// edge of 8 with a tolerance of 0.01 gives about 0.20 + 0.01 = 0.21.
double _inclusive_reach(const Polygon& polygon, double tolerance) {
  double longest = 0.0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const PlanPoint& a = polygon[i];
    const PlanPoint& b = polygon[(i + 1) % polygon.size()];
    longest = std::max(longest, std::hypot(b.x - a.x, b.y - a.y));
  }
  return std::sqrt(tolerance * longest / 2.0 + tolerance * tolerance / 4.0) + tolerance;
}

PlanGridIndex _polygon_grid_index(const std::vector<const Polygon*>& polygons, double tolerance) {
  std::vector<BoundingBox> boxes;
  std::vector<char> included;
  boxes.reserve(polygons.size());
  included.reserve(polygons.size());
  for (const Polygon* polygon : polygons) {
    // An empty polygon is left out of the index but still fills its place in both lists, so the
    // later polygons keep their numbers.
    included.push_back(!polygon->empty());
    boxes.push_back(_grown_box(_polygon_bbox(*polygon), _inclusive_reach(*polygon, tolerance)));
  }
  return _box_grid_index(boxes, included);
}

}  // namespace kalvoro::roomplan
