// A sheet written back as its package part.
#include <charconv>
#include <algorithm>
#include <cmath>

#include "core/common/numbers.h"
#include "core/xlsx/workbook_state.h"
#include "core/xlsx/worksheet.h"
#include "core/xlsx/xml_util.h"

namespace kalvoro::xlsx {

using detail::local_name;
using detail::worksheet_child_rank;

namespace {

// Twenty characters hold the longest 64-bit value with its sign, so the 24-byte buffer always
// suffices and the error code of to_chars needs no look.
void append_int(std::string& out, long long value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  out.append(buffer, result.ptr);
}

// Writes the shortest digits that read back as the same double: 0.1 gives "0.1", 3.0 gives "3" and
// then "3.0", 1e+20 stays as it is because of its exponent. The value must be finite, since "inf"
// or "nan" would get ".0" appended; write_cell tests that first.
void append_real(std::string& out, double value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  out.append(text);
  // A whole real keeps ".0" so that reading the file back tells it from a whole number.
  if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

}  // namespace

std::size_t Worksheet::estimated_part_size() const {
  // Room enough that the part never grows while it is written: growing copies it into a
  // buffer twice its size while the old one still lives, the largest transient of a save.
  // Room reserved and never written costs no memory pages.
  constexpr std::size_t kFixedPart = 4096;
  constexpr std::size_t kPerRow = 48;
  constexpr std::size_t kPerCell = 44;
  std::size_t size = kFixedPart + std::max(rows_.size(), cells_.rows().size()) * kPerRow;
  for (const auto& [row, cell_row] : cells_.rows()) {
    size += cell_row.size() * kPerCell;
    for (const auto& cell : cell_row) {
      // Text without a formula is left out of the sum, because its cell stores an index into the
      // strings and kPerCell covers that.
      if (!cell.has_formula()) continue;
      // A formula's cell writes its text and its last value in full.
      detail::CellStore::View view = cells_.view(cell);
      size += view.formula->text.size() + view.formula->attributes.size();
      if (view.kind == detail::CellRecord::Kind::text) size += view.text->size();
    }
  }
  return size;
}

// Builds the part as one string: the root tag by hand, then the children kept in doc_ in their own
// order, with dimension, cols, sheetData and mergeCells generated from the live cells, columns,
// rows and merges and slipped in at their ranks. string_index is called once for each text cell
// written without a formula, in row and then column order, and its result becomes the cell's
// value.
std::string Worksheet::write(const std::function<uint32_t(const std::string&, int32_t)>& string_index) const {
  // Comes first because doc_, cells_, rows_ and the other members are read from here on.
  load();
  pugi::xml_node root = doc_.document_element();
  std::string prefix = detail::prefix_of(root);
  std::vector<std::string> column_letter_cache;
  // Keeps the letters of each column after their first use, since the same columns recur in row
  // after row. The returned reference holds until a later call resizes the cache, so callers
  // append it at once.
  auto letters = [&](int column) -> const std::string& {
    if (static_cast<size_t>(column) >= column_letter_cache.size()) column_letter_cache.resize(column + 1);
    std::string& text = column_letter_cache[static_cast<size_t>(column)];
    if (text.empty()) text = column_letters(column);
    return text;
  };

  std::string out;
  out.reserve(estimated_part_size());
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<";
  out += root.name();
  for (pugi::xml_attribute attr = root.first_attribute(); attr; attr = attr.next_attribute()) {
    out += ' ';
    out += attr.name();
    out += "=\"";
    // pugixml hands out attribute values with their entities decoded, so they have to be escaped
    // again here.
    detail::append_escaped_attribute(out, attr.value());
    out += '"';
  }
  out += '>';

  auto open = [&](const char* name) {
    out += '<';
    out += prefix;
    out += name;
  };
  auto close = [&](const char* name) {
    out += "</";
    out += prefix;
    out += name;
    out += '>';
  };

  // Finds the box around the stored cells in one pass, relying on rows that ascend and on cells
  // sorted by column within a row, so front and back give a row's extremes. With cells in columns
  // 3 to 5 of row 2 and 1 to 4 of row 7, the box is rows 2 to 7, columns 1 to 5. Zero means "none
  // yet", which works because rows and columns count from 1; a sheet without cells gets "A1".
  auto write_dimension = [&]() {
    int first_row = 0, last_row_number = 0, first_column = 0, last_column_number = 0;
    for (const auto& [row, cell_row] : cells_.rows()) {
      if (cell_row.empty()) continue;
      if (first_row == 0) first_row = row;
      last_row_number = row;
      int low = cell_row.front().column;
      int high = cell_row.back().column;
      first_column = first_column == 0 ? low : std::min(first_column, low);
      last_column_number = std::max(last_column_number, high);
    }
    open("dimension");
    out += " ref=\"";
    if (first_row == 0) {
      out += "A1";
    } else {
      out += make_range(first_row, first_column, last_row_number, last_column_number).text();
    }
    out += "\"/>";
  };

  auto write_cols = [&]() {
    if (columns_.empty()) return;
    double fallback_width = default_column_width();
    open("cols");
    out += '>';
    const auto& runs = columns_.runs();
    auto it = runs.begin();
    while (it != runs.end()) {
      int first = it->first;
      int last = it->second.last;
      const detail::ColumnInfo& info = it->second.info;
      auto next = std::next(it);
      // Joins neighbouring runs whose settings are equal: 1-3 and 4-6 with the same info become
      // one entry with min 1 and max 6. A gap between the numbers or any difference in info ends
      // the entry.
      while (next != runs.end() && next->first == last + 1 && next->second.info == info) {
        last = next->second.last;
        ++next;
      }
      open("col");
      out += " min=\"";
      append_int(out, first);
      out += "\" max=\"";
      append_int(out, last);
      out += "\" width=\"";
      // A column entry without a width would read as zero wide.
      out += detail::xml_number(info.width.value_or(fallback_width));
      out += '"';
      if (info.style != 0) {
        out += " style=\"";
        append_int(out, info.style);
        out += '"';
      }
      if (info.hidden) out += " hidden=\"1\"";
      if (info.best_fit) out += " bestFit=\"1\"";
      if (info.custom_width) out += " customWidth=\"1\"";
      if (info.outline_level != 0) {
        out += " outlineLevel=\"";
        append_int(out, info.outline_level);
        out += '"';
      }
      if (info.collapsed) out += " collapsed=\"1\"";
      out += "/>";
      it = next;
    }
    close("cols");
  };

  // A shared formula whose first cell is gone (overwritten, deleted) leaves its other
  // cells nothing to follow; they are written with their last values only, since a
  // spreadsheet program rejects the reference.
  std::vector<std::string> shared_groups;
  // Reads one value out of a formula's raw attribute text: from ` t="shared" si="3"`, the name
  // "si" gives "3". The space put before the name keeps "t" from matching the end of a longer
  // name, so the stored text must begin with a space. An absent name gives an empty string.
  auto attribute_value = [](const std::string& attributes, const char* name) -> std::string {
    std::string key = std::string(" ") + name + "=\"";
    auto pos = attributes.find(key);
    if (pos == std::string::npos) return {};
    pos += key.size();
    return attributes.substr(pos, attributes.find('"', pos) - pos);
  };
  // Gathers the si of each shared formula that still has its text, before any cell is written, so
  // that orphan can judge a follower wherever its first cell stands.
  cells_.for_each_formula([&](const detail::Formula& formula) {
    if (!formula.text.empty() && attribute_value(formula.attributes, "t") == "shared") {
      shared_groups.push_back(attribute_value(formula.attributes, "si"));
    }
  });
  // True for a formula with no text of its own that is marked shared and whose si is missing from
  // shared_groups. Formulas with text, and those of another type, are never orphans.
  auto orphan = [&](const detail::Formula& formula) {
    if (!formula.text.empty() || formula.attributes.empty()) return false;
    if (attribute_value(formula.attributes, "t") != "shared") return false;
    std::string si = attribute_value(formula.attributes, "si");
    return std::find(shared_groups.begin(), shared_groups.end(), si) == shared_groups.end();
  };

  using Kind = detail::CellRecord::Kind;
  auto write_cell = [&](int row, const detail::CellRecord& cell) {
    const detail::CellStore::View value = cells_.view(cell);
    open("c");
    out += " r=\"";
    out += letters(cell.column);
    append_int(out, row);
    out += '"';
    if (cell.style != 0) {
      out += " s=\"";
      append_int(out, cell.style);
      out += '"';
    }
    // From here on an orphan counts as a cell without a formula, which also changes its type: its
    // text goes through string_index as "s" instead of being written in place as "str".
    const detail::Formula* formula = value.formula && !orphan(*value.formula) ? value.formula : nullptr;
    const bool has_formula = formula != nullptr;
    std::string_view type;
    // Finite numbers get no t attribute, as a number is the format's default type. A real that is
    // infinite or not a number becomes an error cell, matching the "#NUM!" written as its value
    // below.
    if (value.kind == Kind::text) type = has_formula ? "str" : "s";
    else if (value.kind == Kind::boolean) type = "b";
    else if (value.kind == Kind::error) type = "e";
    else if (value.kind == Kind::real && !std::isfinite(value.number.real)) type = "e";
    if (!type.empty()) {
      out += " t=\"";
      out += type;
      out += '"';
    }
    // A cell with neither formula nor value is still written, so that its style survives.
    if (!has_formula && value.kind == Kind::empty) {
      out += "/>";
      return;
    }
    out += '>';
    if (has_formula) {
      open("f");
      // Goes out unescaped, because the attributes are kept as raw XML text with their leading
      // space. A follower of a shared formula has no text and ends as an empty element such as `<f
      // t="shared" si="0"/>`.
      out += formula->attributes;
      if (formula->text.empty()) {
        out += "/>";
      } else {
        out += '>';
        detail::append_escaped_text(out, formula->text);
        close("f");
      }
    }
    if (value.kind != Kind::empty) {
      open("v");
      out += '>';
      switch (value.kind) {
        case Kind::whole:
          append_int(out, value.number.whole);
          break;
        case Kind::real:
          if (std::isfinite(value.number.real)) append_real(out, value.number.real);
          else out += "#NUM!";
          break;
        case Kind::text:
          if (has_formula) detail::append_cell_text(out, *value.text);
          else append_int(out, string_index(*value.text, value.rich));
          break;
        case Kind::boolean:
          out += value.number.flag ? '1' : '0';
          break;
        case Kind::error:
          detail::append_escaped_text(out, *value.text);
          break;
        case Kind::empty:
        case Kind::formula:
          break;
      }
      close("v");
    }
    close("c");
  };

  // Leaves the start tag open: the caller ends it with ">" when cells follow and with "/>" when
  // none do. A null info writes the row number alone.
  auto write_row_open = [&](int row, const RowInfo* info) {
    open("row");
    out += " r=\"";
    append_int(out, row);
    out += '"';
    if (!info) return;
    if (info->style) {
      out += " s=\"";
      append_int(out, *info->style);
      out += "\" customFormat=\"1\"";
    }
    if (info->height) {
      out += " ht=\"";
      out += detail::xml_number(*info->height);
      out += '"';
      if (info->custom_height) out += " customHeight=\"1\"";
    }
    if (info->hidden) out += " hidden=\"1\"";
    if (info->outline_level != 0) {
      out += " outlineLevel=\"";
      append_int(out, info->outline_level);
      out += '"';
    }
    if (info->collapsed) out += " collapsed=\"1\"";
    // Appended as raw XML, so the text must bring its own leading space and escaping.
    out += info->extra_attributes;
  };

  // Walks the cells and the row settings side by side, both sorted by row number, taking the lower
  // number each time. Cells in rows 1 and 3 with settings for rows 2 and 3 give rows 1, 2 and 3,
  // the last one with both. The element is written even when the sheet is empty.
  auto write_sheet_data = [&]() {
    open("sheetData");
    out += '>';
    const auto& all_cells = cells_.rows();
    auto cells = all_cells.begin();
    auto infos = rows_.begin();
    while (cells != all_cells.end() || infos != rows_.end()) {
      int row;
      if (cells == all_cells.end()) row = infos->first;
      else if (infos == rows_.end()) row = cells->first;
      else row = std::min(cells->first, infos->first);
      const RowInfo* info = (infos != rows_.end() && infos->first == row) ? &infos->second : nullptr;
      const detail::CellStore::Row* cell_row =
          (cells != all_cells.end() && cells->first == row) ? &cells->second : nullptr;
      // Settings that say nothing are dropped, and a row that has no cells either is then left out
      // altogether. The step past infos below tests the iterator and not this pointer, so the walk
      // still moves on.
      if (info && info->empty()) info = nullptr;
      if (info || (cell_row && !cell_row->empty())) {
        write_row_open(row, info);
        if (cell_row && !cell_row->empty()) {
          out += '>';
          for (const auto& cell : *cell_row) write_cell(row, cell);
          close("row");
        } else {
          out += "/>";
        }
      }
      if (cell_row) ++cells;
      if (infos != rows_.end() && infos->first == row) ++infos;
    }
    close("sheetData");
  };

  auto write_merges = [&]() {
    if (merges_.empty()) return;
    open("mergeCells");
    out += " count=\"";
    append_int(out, static_cast<long long>(merges_.size()));
    out += "\">";
    for (const auto& range : merges_.ranges()) {
      open("mergeCell");
      out += " ref=\"";
      out += range.text();
      out += "\"/>";
    }
    close("mergeCells");
  };

  // One element made from live data. Its rank is its index in kWorksheetChildOrder, so the numbers
  // in the list below must change with that table, and the list must stay in ascending rank
  // because emit_before writes in list order.
  struct Generated {
    int rank;
    std::function<void()> write;
    bool done = false;
  };
  Generated generated[] = {
      {1, write_dimension}, {4, write_cols}, {5, write_sheet_data}, {14, write_merges}};
  auto emit_before = [&](int rank) {
    for (auto& item : generated) {
      if (!item.done && item.rank < rank) {
        item.write();
        item.done = true;
      }
    }
  };
  // Before each kept child, the generated elements of lower rank are written. With sheetViews (2)
  // and pageMargins (20) kept, dimension goes before the first, and cols, sheetData and mergeCells
  // go between the two. Comments and loose text under the root are not carried over.
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    int rank = worksheet_child_rank(local_name(child));
    // An element the table does not list has rank -1 and is copied where it stands, without
    // pushing out any generated element.
    if (rank >= 0) emit_before(rank);
    out += detail::node_text(child);
  }
  // 1000 lies above all ranks in the table, so whatever is still waiting is written now, even when
  // the root had no children.
  emit_before(1000);
  out += "</";
  out += root.name();
  out += '>';
  return out;
}

}  // namespace kalvoro::xlsx
