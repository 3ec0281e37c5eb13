/*
 * Keeps sheet cells as small records in rows sorted by column, with texts and formulas held in
 * side tables that a record refers to by slot number. Lookups use binary search, so each row must
 * stay in strictly ascending column order. Bulk reading may break that order through append_read
 * until finish_read restores it. Each text, error or formula cell owns its slot: release must run
 * before a record is overwritten or dropped, and it puts the slot on a free list for reuse.
 */
#include "core/xlsx/cell_store.h"

#include <algorithm>

#include "core/xlsx/row_keys.h"

namespace kalvoro::xlsx::detail {

using Kind = CellRecord::Kind;

namespace {

// A template so that const and mutable rows both work. The result may be the end or a later
// column, so callers compare the column themselves.
template <typename Cells>
auto column_at_or_after(Cells& cells, int column) {
  return std::lower_bound(cells.begin(), cells.end(), column,
                          [](const CellRecord& cell, int wanted) { return cell.column < wanted; });
}

}  // namespace

const CellRecord* CellStore::find(int row, int column) const {
  auto r = rows_.find(row);
  if (r == rows_.end()) return nullptr;
  const Row& cells = r->second;
  auto it = column_at_or_after(cells, column);
  return it != cells.end() && it->column == column ? &*it : nullptr;
}

// The bool tells whether the cell is new; an existing one is returned with its content untouched.
// The column must fit in 16 bits, which kMaxColumn does.
std::pair<CellRecord&, bool> CellStore::emplace(int row, int column) {
  Row& cells = rows_[row];
  CellRecord made;
  made.column = static_cast<uint16_t>(column);
  // Cells are mostly written left to right.
  if (cells.empty() || cells.back().column < column) {
    cells.push_back(made);
    return {cells.back(), true};
  }
  auto it = column_at_or_after(cells, column);
  // No end check is needed: the last column is at least the wanted one here, so the search stops
  // on a cell.
  if (it->column == column) return {*it, false};
  return {*cells.insert(it, made), true};
}

bool CellStore::remove(int row, int column) {
  auto r = rows_.find(row);
  if (r == rows_.end()) return false;
  Row& cells = r->second;
  auto it = column_at_or_after(cells, column);
  if (it == cells.end() || it->column != column) return false;
  release(*it);
  cells.erase(it);
  // An emptied row is removed, so rows_ does not keep keys without cells.
  if (cells.empty()) rows_.erase(r);
  return true;
}

// Appends without looking at the order, so finish_read must run for the row before find, emplace
// or remove can rely on it.
CellRecord& CellStore::append_read(Row& row, int column) {
  CellRecord made;
  made.column = static_cast<uint16_t>(column);
  row.push_back(made);
  return row.back();
}

void CellStore::finish_read(int row) {
  auto r = rows_.find(row);
  if (r == rows_.end()) return;
  Row& cells = r->second;
  if (cells.empty()) {
    rows_.erase(r);
    return;
  }
  auto out_of_order = [](const CellRecord& a, const CellRecord& b) { return a.column >= b.column; };
  // Equal neighbours count as out of order as well, so a row that passes here has neither disorder
  // nor duplicates and skips the sort.
  if (std::adjacent_find(cells.begin(), cells.end(), out_of_order) == cells.end()) return;
  // A file that writes its cells out of order, or one column twice: the last one written
  // is the one a spreadsheet program shows.
  std::stable_sort(cells.begin(), cells.end(),
                   [](const CellRecord& a, const CellRecord& b) { return a.column < b.column; });
  size_t kept = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    // The stable sort leaves duplicates in the order written, so each one followed by the same
    // column is released: columns 3, 1, 3 end as 1 and the second 3.
    if (i + 1 < cells.size() && cells[i + 1].column == cells[i].column) {
      release(cells[i]);
      continue;
    }
    cells[kept++] = cells[i];
  }
  // The tail is cut without release, because its records were either released above or copied
  // forward, and the copies now own those slots.
  cells.resize(kept);
}

void CellStore::set_value(CellRecord& cell, CellValue value, int32_t rich) {
  // Releasing first frees the old slot, which add_text may hand straight back. The value is a
  // by-value parameter, so a text taken from this same cell survives.
  release(cell);
  store_value(cell, std::move(value), rich);
}

void CellStore::set_formula(CellRecord& cell, Formula formula, CellValue cached, int32_t rich) {
  release(cell);
  uint32_t slot;
  if (!free_formulas_.empty()) {
    slot = free_formulas_.back();
    free_formulas_.pop_back();
  } else {
    slot = static_cast<uint32_t>(formulas_.size());
    formulas_.emplace_back();
  }
  // Replaces the whole entry, so nothing from the slot's previous formula remains.
  formulas_[slot] = FormulaEntry{std::move(formula), std::move(cached), rich, true};
  cell.kind = Kind::formula;
  cell.payload.formula = slot;
}

// Gives access without copying texts: the pointers lead into the store's own tables, so a view
// must not be used after its cell is changed or released. For a formula cell the kind is that of
// the cached result, and a set formula pointer tells it from a plain value.
CellStore::View CellStore::view(const CellRecord& cell) const {
  View out;
  if (cell.kind != Kind::formula) {
    out.kind = cell.kind;
    out.number = cell.payload;
    if (cell.kind == Kind::text || cell.kind == Kind::error) {
      out.text = &texts_[cell.payload.text.slot];
      out.rich = cell.payload.text.rich;
    }
    return out;
  }
  const FormulaEntry& entry = formulas_[cell.payload.formula];
  out.formula = &entry.formula;
  out.rich = entry.rich;
  const CellValue& cached = entry.cached;
  if (const auto* whole = std::get_if<long long>(&cached)) {
    out.kind = Kind::whole;
    out.number.whole = *whole;
  } else if (const auto* real = std::get_if<double>(&cached)) {
    out.kind = Kind::real;
    out.number.real = *real;
  } else if (const auto* flag = std::get_if<bool>(&cached)) {
    out.kind = Kind::boolean;
    out.number.flag = *flag;
  } else if (const auto* text = std::get_if<std::string>(&cached)) {
    out.kind = Kind::text;
    out.text = text;
  } else if (const auto* error = std::get_if<CellError>(&cached)) {
    out.kind = Kind::error;
    out.text = &error->code;
  }
  return out;
}

// Returns a copy, unlike view. A formula cell gives its cached result, not the formula.
CellValue CellStore::value(const CellRecord& cell) const {
  switch (cell.kind) {
    case Kind::empty:
      return {};
    case Kind::whole:
      return cell.payload.whole;
    case Kind::real:
      return cell.payload.real;
    case Kind::boolean:
      return cell.payload.flag;
    case Kind::text:
      return texts_[cell.payload.text.slot];
    case Kind::error:
      return CellError{texts_[cell.payload.text.slot]};
    case Kind::formula:
      return formulas_[cell.payload.formula].cached;
  }
  return {};
}

void CellStore::erase_rows(int first, int last) {
  for (auto r = rows_.lower_bound(first); r != rows_.end() && r->first <= last; ++r) {
    // Must come before the keys go, because the slot numbers are held only in these records and
    // would otherwise never return to the free lists.
    for (CellRecord& cell : r->second) release(cell);
  }
  erase_keys(rows_, first, last);
}

// A cell's row is the key in rows_, so moving keys is enough and no slot changes.
void CellStore::shift_rows(int from, int delta) { shift_keys(rows_, from, delta); }

void CellStore::release(CellRecord& cell) {
  if (cell.kind == Kind::text || cell.kind == Kind::error) {
    // Swapping with a fresh string gives up the old buffer, so a free slot does not hold on to a
    // long text's memory.
    std::string().swap(texts_[cell.payload.text.slot]);
    free_texts_.push_back(cell.payload.text.slot);
  } else if (cell.kind == Kind::formula) {
    formulas_[cell.payload.formula] = FormulaEntry{};
    free_formulas_.push_back(cell.payload.formula);
  }
  // Marking the record empty makes a second release do nothing, so a slot cannot enter the free
  // list twice through the same record.
  cell.kind = Kind::empty;
  cell.payload.whole = 0;
}

// Expects a record that is already released, since it overwrites kind and payload without freeing
// a slot.
void CellStore::store_value(CellRecord& cell, CellValue value, int32_t rich) {
  if (auto* whole = std::get_if<long long>(&value)) {
    cell.kind = Kind::whole;
    cell.payload.whole = *whole;
  } else if (auto* real = std::get_if<double>(&value)) {
    cell.kind = Kind::real;
    cell.payload.real = *real;
  } else if (auto* flag = std::get_if<bool>(&value)) {
    cell.kind = Kind::boolean;
    cell.payload.flag = *flag;
  } else if (auto* text = std::get_if<std::string>(&value)) {
    cell.kind = Kind::text;
    cell.payload.text = {add_text(std::move(*text)), rich};
  } else if (auto* error = std::get_if<CellError>(&value)) {
    cell.kind = Kind::error;
    // Errors share the text table but take no rich index: the argument is ignored and -1 stored.
    cell.payload.text = {add_text(std::move(error->code)), -1};
  }
}

uint32_t CellStore::add_text(std::string text) {
  // The most recently freed slot is reused first, and the table grows only when none is free.
  // Existing slot numbers stay valid because entries are never moved.
  if (!free_texts_.empty()) {
    uint32_t slot = free_texts_.back();
    free_texts_.pop_back();
    texts_[slot] = std::move(text);
    return slot;
  }
  texts_.push_back(std::move(text));
  return static_cast<uint32_t>(texts_.size() - 1);
}

}  // namespace kalvoro::xlsx::detail
