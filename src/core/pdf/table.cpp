/*
 * Builds up a table's description: the constructor checks and squares off the cells, and the
 * chained setters record settings and drawing commands for the renderer to apply later. Line,
 * background and alignment ranges are stored as given and resolved during layout, whereas spans
 * are resolved at once because overlaps are tested here. The row and column counts stay fixed
 * after construction, so resolved indices remain valid.
 */
#include "core/pdf/flowables.h"

#include <algorithm>

#include "core/common/errors.h"

namespace kalvoro::pdf {

Table::Table(std::vector<Row> rows, std::vector<double> column_ratios)
    : rows_(std::move(rows)), ratios_(std::move(column_ratios)) {
  if (ratios_.empty()) throw InvalidInputError("Tabel PDF tanpa kolom.");
  for (double ratio : ratios_) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(ratio > 0.0)) throw InvalidInputError("Rasio kolom tabel PDF harus lebih dari 0.");
  }
  for (auto& row : rows_) {
    if (row.size() > ratios_.size()) {
      throw InvalidInputError("Baris tabel PDF punya sel lebih banyak dari jumlah kolom.");
    }
    // Pads short rows with empty paragraphs, so layout can index every row by any column.
    row.resize(ratios_.size());
  }
  fixed_heights_.resize(rows_.size());
}

Table& Table::repeat_rows(int count) {
  // The renderer sums the heights of these rows by index, so the count must not exceed the table.
  repeat_rows_ = std::clamp(count, 0, row_count());
  return *this;
}

Table& Table::keep_with_next(int title_rows) {
  title_rows_ = std::clamp(title_rows, 0, row_count());
  return *this;
}

Table& Table::padding(CellPadding padding) {
  padding_ = padding;
  return *this;
}

Table& Table::fit_text(double minimum_size) {
  fit_minimum_size_ = std::max(minimum_size, 1.0);
  return *this;
}

Table& Table::row_height(int row, double height) {
  // A negative row counts from the end; a row still out of range, or a negative height, is
  // silently ignored.
  if (row < 0) row += row_count();
  if (row >= 0 && row < row_count() && height >= 0.0) fixed_heights_[static_cast<size_t>(row)] = height;
  return *this;
}

Table& Table::span(CellRange range) {
  auto resolved = resolve(range);
  if (!resolved) return *this;
  // A span of one cell would change nothing, so it is not stored.
  if (resolved->first_column == resolved->last_column && resolved->first_row == resolved->last_row) return *this;
  // A cell belongs to one span at most: a span overlapping an earlier one is ignored.
  for (const auto& other : spans_) {
    // Two rectangles are disjoint when one ends before the other starts in either direction:
    // columns 0..1 and 2..3 are apart whatever their rows.
    bool apart = resolved->last_column < other.first_column || other.last_column < resolved->first_column ||
                 resolved->last_row < other.first_row || other.last_row < resolved->first_row;
    if (!apart) return *this;
  }
  spans_.push_back(*resolved);
  return *this;
}

Table& Table::background(CellRange range, Colour colour) {
  backgrounds_.push_back({range, colour});
  return *this;
}

Table& Table::grid(CellRange range, LineStyle style) {
  lines_.push_back({LineKind::grid, range, style});
  return *this;
}

Table& Table::box(CellRange range, LineStyle style) {
  lines_.push_back({LineKind::box, range, style});
  return *this;
}

Table& Table::line_above(CellRange range, LineStyle style) {
  lines_.push_back({LineKind::above, range, style});
  return *this;
}

Table& Table::line_below(CellRange range, LineStyle style) {
  lines_.push_back({LineKind::below, range, style});
  return *this;
}

Table& Table::line_before(CellRange range, LineStyle style) {
  lines_.push_back({LineKind::before, range, style});
  return *this;
}

Table& Table::line_after(CellRange range, LineStyle style) {
  lines_.push_back({LineKind::after, range, style});
  return *this;
}

Table& Table::vertical_alignment(CellRange range, VerticalAlignment alignment) {
  alignments_.push_back({range, alignment});
  return *this;
}

std::optional<double> Table::fixed_row_height(int row) const {
  if (row < 0 || row >= row_count()) return std::nullopt;
  return fixed_heights_[static_cast<size_t>(row)];
}

// With 4 columns and 10 rows, {0, 1, -1, -1} becomes columns 0..3 and rows 1..9.
std::optional<CellRange> Table::resolve(const CellRange& range) const {
  auto fix = [](int index, int count) { return index < 0 ? index + count : index; };
  CellRange out{fix(range.first_column, column_count()), fix(range.first_row, row_count()),
                fix(range.last_column, column_count()), fix(range.last_row, row_count())};
  out.first_column = std::max(out.first_column, 0);
  out.first_row = std::max(out.first_row, 0);
  out.last_column = std::min(out.last_column, column_count() - 1);
  out.last_row = std::min(out.last_row, row_count() - 1);
  // Clamping only moves first up and last down, so a range outside the table ends up inverted:
  // rows 12..15 of 10 become 12..9. An empty table always lands here.
  if (out.first_column > out.last_column || out.first_row > out.last_row) return std::nullopt;
  return out;
}

}  // namespace kalvoro::pdf
