// Frozen panes, print area, default sizes and the insertion and deletion of whole rows.
#include <algorithm>
#include <cstring>

#include "core/common/errors.h"
#include "core/xlsx/row_keys.h"
#include "core/xlsx/workbook_state.h"
#include "core/xlsx/worksheet.h"
#include "core/xlsx/xml_util.h"

namespace kalvoro::xlsx {

using detail::attribute_int;
using detail::child_named;
using detail::local_name;
using detail::erase_keys;
using detail::shift_keys;
using detail::worksheet_child_rank;

namespace {

// Finds an attribute in raw attribute text rather than in a parsed node. The space put before the
// name keeps a search for "ref" from matching the tail of a longer name such as "xref". Only
// double-quoted values are recognised, and the value comes back as written, with no XML entities
// decoded.
std::optional<std::string> attribute_in(const std::string& attributes, const char* name) {
  std::string key = std::string(" ") + name + "=\"";
  auto pos = attributes.find(key);
  if (pos == std::string::npos) return std::nullopt;
  pos += key.size();
  auto end = attributes.find('"', pos);
  if (end == std::string::npos) return std::nullopt;
  return attributes.substr(pos, end - pos);
}

// Matches by the same rule as attribute_in(). Text without the attribute stays unchanged; nothing
// is added.
void replace_attribute_in(std::string& attributes, const char* name, const std::string& value) {
  std::string key = std::string(" ") + name + "=\"";
  auto pos = attributes.find(key);
  if (pos == std::string::npos) return;
  pos += key.size();
  auto end = attributes.find('"', pos);
  if (end == std::string::npos) return;
  attributes.replace(pos, end - pos, value);
}

// A range after rows were inserted (delta > 0 at row) or deleted (rows row..row-delta-1);
// nothing when the range was deleted whole.
std::optional<CellRange> shifted_range(CellRange range, int row, int delta) {
  // Inserting 2 rows at row 5 moves rows 5-6 to 7-8, while rows 3-6 straddle the insertion point
  // and grow to 3-8.
  if (delta > 0) {
    if (range.first_row >= row) {
      range.first_row += delta;
      range.last_row += delta;
    } else if (range.last_row >= row) {
      range.last_row += delta;
    }
    // A range pushed over the bottom edge is cut at the last row, and one that would start beyond
    // it yields nothing.
    range.last_row = std::min(range.last_row, kMaxRow);
    if (range.first_row > kMaxRow) return std::nullopt;
    return range;
  }
  int count = -delta;
  int end = row + count - 1;
  if (range.last_row < row) return range;
  if (range.first_row > end) {
    range.first_row -= count;
    range.last_row -= count;
    return range;
  }
  // The range overlaps the deleted rows here. A start inside them falls to row, where the first
  // surviving row lands, and an end inside them falls to row - 1. Deleting rows 4-6 turns 5-8 into
  // 4-5, turns 2-5 into 2-3, and turns 5-6 into 4-3, which is empty and so yields nothing.
  int first = range.first_row < row ? range.first_row : row;
  int last = range.last_row > end ? range.last_row - count : row - 1;
  if (last < first) return std::nullopt;
  range.first_row = first;
  range.last_row = last;
  return range;
}

}  // namespace

// Returns the root's child of this name, creating it if needed. The worksheet schema fixes the
// order of these children, so a new one goes before the first element of higher rank, or last when
// there is none. It works on doc_ as it stands, so callers run touch() or load() first.
pugi::xml_node Worksheet::ensure_section(std::string_view local) {
  pugi::xml_node root = doc_.document_element();
  if (pugi::xml_node found = child_named(root, local)) return found;
  std::string name = detail::prefix_of(root) + std::string(local);
  int rank = worksheet_child_rank(local);
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    int other = worksheet_child_rank(local_name(child));
    if (other > rank) return root.insert_child_before(name.c_str(), child);
  }
  return root.append_child(name.c_str());
}

// With create false the document is left unchanged and an empty node comes back when there is no
// view; with create true the result is a real node.
pugi::xml_node Worksheet::first_sheet_view(bool create) {
  load();
  pugi::xml_node root = doc_.document_element();
  pugi::xml_node views = child_named(root, "sheetViews");
  if (!views && !create) return {};
  if (!views) views = ensure_section("sheetViews");
  pugi::xml_node view = child_named(views, "sheetView");
  if (!view && create) {
    view = views.append_child((detail::prefix_of(root) + "sheetView").c_str());
    // The schema requires workbookViewId on a sheetView.
    view.append_attribute("workbookViewId") = "0";
  }
  return view;
}

void Worksheet::set_default_column_width(double width) {
  // Written as a negated range test so that NaN, which fails every comparison, is rejected too. It
  // runs before touch(), so a refused width leaves the sheet as it was.
  if (!(width > 0 && width <= 255)) throw InvalidInputError("Lebar kolom tidak valid: " + std::to_string(width));
  touch();
  pugi::xml_node format = ensure_section("sheetFormatPr");
  // The schema requires defaultRowHeight on sheetFormatPr, so an element without it gets one along
  // with the column width.
  if (!format.attribute("defaultRowHeight")) format.append_attribute("defaultRowHeight") = "15";
  pugi::xml_attribute attr = format.attribute("defaultColWidth");
  if (!attr) attr = format.append_attribute("defaultColWidth");
  attr.set_value(detail::xml_number(width).c_str());
}

std::optional<CellRef> Worksheet::frozen_panes() const {
  // The cast is harmless because first_sheet_view(false) adds no nodes.
  pugi::xml_node view = const_cast<Worksheet*>(this)->first_sheet_view(false);
  pugi::xml_node pane = child_named(view, "pane");
  if (!pane) return std::nullopt;
  std::string_view state = pane.attribute("state").value();
  // In other states the splits are measured as distances, not as whole columns and rows, so they
  // say nothing about frozen cells.
  if (state != "frozen" && state != "frozenSplit") return std::nullopt;
  if (auto top_left = parse_cell_ref(pane.attribute("topLeftCell").value())) return top_left;
  // Without a readable topLeftCell the cell follows from the split counts: xSplit 1 and ySplit 4
  // give row 5, column 2, which is B5.
  int columns = attribute_int(pane, "xSplit", 0);
  int rows = attribute_int(pane, "ySplit", 0);
  if (columns <= 0 && rows <= 0) return std::nullopt;
  return CellRef{rows + 1, columns + 1};
}

void Worksheet::set_frozen_panes(std::optional<CellRef> top_left) {
  if (top_left) check_cell(top_left->row, top_left->column);
  touch();
  pugi::xml_node view = first_sheet_view(true);
  std::string prefix = detail::prefix_of(doc_.document_element());
  for (pugi::xml_node child = view.first_child(); child;) {
    // The next sibling is taken before the removal, because a removed node no longer leads to it.
    pugi::xml_node next = child.next_sibling();
    std::string_view name = local_name(child);
    // Selections go together with the pane, since each may name a pane that will no longer exist.
    if (name == "pane" || name == "selection") view.remove_child(child);
    child = next;
  }
  // The old pane is already gone at this point, so returning here is what unfreezes the sheet.
  if (!top_left || (top_left->row == 1 && top_left->column == 1)) return;
  int columns = top_left->column - 1;
  int rows = top_left->row - 1;
  // The active pane is the one that scrolls: B5 gives bottomRight, A5 bottomLeft and B1 topRight.
  // A1 has returned above, so at least one count is positive.
  const char* active = columns > 0 && rows > 0 ? "bottomRight" : (rows > 0 ? "bottomLeft" : "topRight");
  std::string cell = cell_ref_text(*top_left);
  // The schema wants pane ahead of any selection, hence the prepend here and the insertion right
  // after it below.
  pugi::xml_node pane = view.prepend_child((prefix + "pane").c_str());
  if (columns > 0) pane.append_attribute("xSplit") = columns;
  if (rows > 0) pane.append_attribute("ySplit") = rows;
  pane.append_attribute("topLeftCell") = cell.c_str();
  pane.append_attribute("activePane") = active;
  pane.append_attribute("state") = "frozen";
  pugi::xml_node selection = view.insert_child_after((prefix + "selection").c_str(), pane);
  selection.append_attribute("pane") = active;
  selection.append_attribute("activeCell") = cell.c_str();
  selection.append_attribute("sqref") = cell.c_str();
}

std::optional<CellRange> Worksheet::print_area() const {
  if (!print_area_text_) return std::nullopt;
  const std::string& text = *print_area_text_;
  // The first range of the list; a comma inside a quoted sheet name does not count.
  bool quoted = false;
  size_t end = text.size();
  // An apostrophe inside a quoted sheet name is written doubled, so it flips the flag twice and
  // leaves it correct for the next comma.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') quoted = !quoted;
    if (text[i] == ',' && !quoted) {
      end = i;
      break;
    }
  }
  std::string first = text.substr(0, end);
  // The last "!" is the separator, as a sheet name may contain one itself.
  // "'A,B'!$A$1:$C$9,'A,B'!$E$1:$F$2" comes down to A1:C9.
  auto bang = first.rfind('!');
  std::string ref = bang == std::string::npos ? first : first.substr(bang + 1);
  ref.erase(std::remove(ref.begin(), ref.end(), '$'), ref.end());
  return parse_range(ref);
}

void Worksheet::set_print_area(std::optional<CellRange> range) {
  if (!range) {
    print_area_text_.reset();
    return;
  }
  // Both corners are checked before the text is replaced, so an invalid range leaves the earlier
  // print area in place.
  check_cell(range->first_row, range->first_column);
  check_cell(range->last_row, range->last_column);
  print_area_text_ = quote_sheet_name(name_) + "!" + range->absolute_text();
}

std::optional<std::pair<int, int>> Worksheet::print_title_rows() const {
  if (!print_titles_text_) return std::nullopt;
  // Titles may name columns and rows ("'S'!$A:$B,'S'!$1:$2"): the rows are the part whose
  // two ends are row numbers.
  const std::string& text = *print_titles_text_;
  bool quoted = false;
  size_t start = 0;
  // Runs one step past the end so that the last part, which no comma follows, is handled as well.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '\'') quoted = !quoted;
    if (i < text.size() && (text[i] != ',' || quoted)) continue;
    std::string part = text.substr(start, i - start);
    start = i + 1;
    auto bang = part.rfind('!');
    std::string ref = bang == std::string::npos ? part : part.substr(bang + 1);
    ref.erase(std::remove(ref.begin(), ref.end(), '$'), ref.end());
    auto colon = ref.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == ref.size()) continue;
    std::string first = ref.substr(0, colon);
    std::string last = ref.substr(colon + 1);
    auto digits = [](const std::string& value) {
      // Seven digits at most keep std::stoi below within the range of int. Column letters fail the
      // test, so in "'S'!$A:$B,'S'!$1:$2" the first part is skipped and the second gives 1 and 2.
      return value.size() <= 7 && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(first) || !digits(last)) continue;
    int from = std::stoi(first);
    int to = std::stoi(last);
    if (from >= 1 && to >= from) return std::pair<int, int>{from, to};
  }
  return std::nullopt;
}

void Worksheet::set_print_title_rows(std::optional<std::pair<int, int>> rows) {
  if (!rows) {
    print_titles_text_.reset();
    return;
  }
  // The order is tested first, then both ends against the sheet's limits; the stored text changes
  // only when all of it holds.
  if (rows->second < rows->first) throw InvalidInputError("Baris judul cetak tidak valid.");
  check_cell(rows->first, 1);
  check_cell(rows->second, 1);
  print_titles_text_ =
      quote_sheet_name(name_) + "!$" + std::to_string(rows->first) + ":$" + std::to_string(rows->second);
}

PageSetup Worksheet::page_setup() const {
  load();
  PageSetup setup;
  pugi::xml_node root = doc_.document_element();
  pugi::xml_node page = child_named(root, "pageSetup");
  setup.orientation = page.attribute("orientation").value();
  if (setup.orientation == "default") setup.orientation.clear();
  setup.paper_size = attribute_int(page, "paperSize", 0);
  pugi::xml_node properties = child_named(child_named(root, "sheetPr"), "pageSetUpPr");
  // The fit counts apply only while this flag in sheetPr is on; otherwise both stay unset, even if
  // pageSetup carries them. With the flag on, a missing count means 1, the format's default.
  if (detail::attribute_bool(properties, "fitToPage", false)) {
    setup.fit_to_width = attribute_int(page, "fitToWidth", 1);
    setup.fit_to_height = attribute_int(page, "fitToHeight", 1);
  }
  return setup;
}

void Worksheet::set_page_setup(const PageSetup& setup) {
  // All checks come before touch(), so a refused setup changes nothing.
  if (!setup.orientation.empty() && setup.orientation != "portrait" && setup.orientation != "landscape") {
    throw InvalidInputError("Orientasi halaman tidak dikenal: " + setup.orientation);
  }
  if ((setup.fit_to_width && *setup.fit_to_width < 0) || (setup.fit_to_height && *setup.fit_to_height < 0) ||
      setup.paper_size < 0) {
    throw InvalidInputError("Pengaturan halaman tidak valid.");
  }
  touch();
  std::string prefix = detail::prefix_of(doc_.document_element());
  pugi::xml_node page = ensure_section("pageSetup");
  // Removing first means an empty value simply leaves the attribute out, and a repeated call never
  // writes it twice.
  auto set = [&](const char* name, const std::string& value) {
    page.remove_attribute(name);
    if (!value.empty()) page.append_attribute(name) = value.c_str();
  };
  set("orientation", setup.orientation);
  if (setup.paper_size > 0) set("paperSize", std::to_string(setup.paper_size));
  // One count is enough to turn fitting on, and the other is then written as 1. Setting only a
  // width of 2 therefore reads back as width 2 and height 1.
  bool fit = setup.fit_to_width || setup.fit_to_height;
  set("fitToWidth", fit ? std::to_string(setup.fit_to_width.value_or(1)) : "");
  set("fitToHeight", fit ? std::to_string(setup.fit_to_height.value_or(1)) : "");
  pugi::xml_node properties = ensure_section("sheetPr");
  pugi::xml_node fit_node = child_named(properties, "pageSetUpPr");
  if (!fit_node) fit_node = properties.append_child((prefix + "pageSetUpPr").c_str());
  fit_node.remove_attribute("fitToPage");
  fit_node.append_attribute("fitToPage") = fit ? "1" : "0";
}

// Formulas can carry a ref attribute naming the range they cover, which has to follow the moved
// rows. The sign of delta has the meaning it has in shifted_range(); formulas without a readable
// ref are passed over.
void Worksheet::shift_formula_ranges(int from_row, int delta) {
  cells_.for_each_formula([&](detail::Formula& formula) {
    if (formula.attributes.empty()) return;
    auto ref = attribute_in(formula.attributes, "ref");
    if (!ref) return;
    auto range = parse_range(*ref);
    if (!range) return;
    auto shifted = shifted_range(*range, from_row, delta);
    if (shifted) replace_attribute_in(formula.attributes, "ref", shifted->text());
  });
}

void Worksheet::insert_rows(int row, int count, RowShift shift) {
  check_cell(row, 1);
  if (count <= 0) return;
  touch();
  // Row layout counts towards the last row only when it moves too. The empty() test guards
  // rbegin(), which must not be dereferenced on an empty map.
  int last = std::max(last_row(), shift == RowShift::cells_and_layout && !rows_.empty() ? rows_.rbegin()->first : 0);
  // Content that ends above row does not move and cannot overflow. The sum is made in long long
  // because a large count could exceed int. The test precedes every shift, so a refused insertion
  // moves nothing.
  if (last >= row && static_cast<long long>(last) + count > kMaxRow) {
    throw InvalidInputError("Baris tidak bisa disisipkan: isi sheet akan melewati baris terakhir.");
  }
  cells_.shift_rows(row, count);
  shift_formula_ranges(row, count);
  if (shift == RowShift::cells_and_layout) {
    shift_keys(rows_, row, count);
    // Works on a copy and hands the whole list back through assign() at the end.
    std::vector<CellRange> moved_ranges = merges_.ranges();
    for (auto& range : moved_ranges) {
      if (auto moved = shifted_range(range, row, count)) range = *moved;
    }
    merges_.assign(moved_ranges);
  }
  // The calculation chain lists formula cells by address, and those addresses may have just
  // changed.
  book_->calc_chain_stale = true;
}

void Worksheet::delete_rows(int row, int count, RowShift shift) {
  check_cell(row, 1);
  if (count <= 0) return;
  touch();
  // Cuts the deletion at the sheet's last row, with long long keeping a huge count from
  // overflowing. Starting at kMaxRow - 1 with count 10 gives end kMaxRow and count 2.
  int end = static_cast<int>(std::min<long long>(static_cast<long long>(row) + count - 1, kMaxRow));
  count = end - row + 1;
  // The rows are erased before the shift, so that cells moving up land on empty rows.
  cells_.erase_rows(row, end);
  // The deleted rows may have held the rightmost cell. insert_rows() needs no such reset, as
  // moving cells down keeps their columns.
  last_column_cache_ = -1;
  cells_.shift_rows(end + 1, -count);
  // Takes the first deleted row, unlike the cell shift above, which starts at the first surviving
  // one: shifted_range() works out the deleted span itself.
  shift_formula_ranges(row, -count);
  if (shift == RowShift::cells_and_layout) {
    erase_keys(rows_, row, end);
    shift_keys(rows_, end + 1, -count);
    std::vector<CellRange> kept;
    for (const auto& range : merges_.ranges()) {
      auto moved = shifted_range(range, row, -count);
      // A merge can shrink to one cell, which is no longer a merge: A1:A3 without rows 2-3 is just
      // A1, so it is dropped.
      if (moved && !moved->is_single_cell()) kept.push_back(*moved);
    }
    merges_.assign(kept);
  }
  book_->calc_chain_stale = true;
}

}  // namespace kalvoro::xlsx
