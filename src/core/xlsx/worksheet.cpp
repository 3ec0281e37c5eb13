/*
 * Keeps one sheet's cells, row and column layout and merged ranges, read from its part on first
 * use and changed through setters that check their input. load parses the part into these stores
 * and leaves the rest of the XML in doc_. Methods that read call load first; those that change
 * cells, layout or merges go through touch, which also refuses sheets without cells and marks the
 * sheet as modified. Looks, shared strings and the flag for a stale calculation order belong to
 * the workbook and are reached through book_, so the workbook's state must outlive the sheet.
 */
#include "core/xlsx/worksheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/xlsx/file_access.h"
#include "core/xlsx/sheet_data_slices.h"
#include "core/xlsx/workbook_state.h"
#include "core/xlsx/xml_util.h"
#include "core/xlsx/zip_package.h"

namespace kalvoro::xlsx {

using detail::attribute_bool;
using detail::attribute_double;
using detail::attribute_int;
using detail::child_named;
using detail::local_name;

namespace {

constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Writes the space in front, so that pieces can be strung together right behind a tag name: "ref"
// with A1:A9 becomes ` ref="A1:A9"`.
void append_attr(std::string& out, const char* name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  detail::append_escaped_attribute(out, value);
  out += '"';
}

// Accepts an optional minus and digits, nothing else: "-12" gives -12, while "1.0", "+5" and "-"
// give nothing. At most 18 characters are taken, since 18 digits fit a long long in any case and
// from_chars cannot overflow.
std::optional<long long> parse_whole(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  size_t start = text[0] == '-' ? 1 : 0;
  if (start == text.size()) return std::nullopt;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  long long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Tries a whole number first, so "42" stays an integer and "2.5" becomes a double. Text that is no
// number at all is kept as text instead of failing the sheet.
CellValue parse_number_value(std::string_view text) {
  if (auto whole = parse_whole(text)) return *whole;
  if (auto real = parse_number(text)) return *real;
  return std::string(text);
}

// Names the part in the message, as a workbook has many and this one may be read long after the
// file was opened.
[[noreturn]] void bad_sheet(const std::string& part, const std::string& detail) {
  throw WorkbookFormatError("File bukan workbook Excel (.xlsx) yang valid: " + part + " (" + detail + ")");
}

void check_row_number(int row) {
  if (row < 1 || row > kMaxRow) throw InvalidInputError("Nomor baris di luar batas sheet: " + std::to_string(row));
}

}  // namespace

// Reads nothing. The address of the workbook state is kept, so that state must not move while the
// sheet exists.
Worksheet::Worksheet(WorkbookState& workbook, std::string name) : book_(&workbook), name_(std::move(name)) {}

Worksheet::~Worksheet() = default;

// Const because plain reading triggers it; what it fills is the sheet's own content, which looks
// the same to the caller before and after. Calls after the first return at once.
void Worksheet::load() const {
  if (loaded_) return;
  auto* self = const_cast<Worksheet*>(this);
  self->loaded_ = true;
  const std::string* original = in_package_ ? &book_->package->get(part_) : nullptr;
  // A sheet made in memory has no part, and an empty part is treated the same way: both start from
  // this minimal worksheet with the usual margins and row height.
  if (!original || original->empty()) {
    std::string xml = std::string("<worksheet xmlns=\"") + kMainNamespace + "\" xmlns:r=\"" + kRelNamespace +
                      "\"><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                      "<sheetFormatPr defaultRowHeight=\"15\"/>"
                      "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
                      "</worksheet>";
    detail::parse_part(doc_, xml, part_);
    return;
  }
  try {
    self->parse(*original);
  } catch (...) {
    // The mark is taken back when parsing fails, so the next use tries again and does not take a
    // half-read sheet for a complete one.
    self->loaded_ = false;
    throw;
  }
  // The cells hold the part now: its text only costs. Unchanged, the sheet is copied from
  // the file as it came; changed, it is written afresh.
  book_->package->release(part_);
}

// Loading comes first, since a change made to an unread sheet would be mixed up with the file's
// cells later. The sheet is marked only after the check, so a refused change leaves a chart sheet
// unmodified.
void Worksheet::touch() {
  load();
  if (!is_worksheet()) {
    throw InvalidInputError("Sheet '" + name_ + "' bukan lembar kerja sel dan tidak bisa diubah.");
  }
  modified_ = true;
}

bool Worksheet::is_worksheet() const {
  load();
  return local_name(doc_.document_element()) == "worksheet";
}

// next_row carries the numbering from row to row: a row without "r" takes the number after the one
// before it. After r="5" it becomes 6.
void Worksheet::parse_row(const pugi::xml_node& row, int& next_row) {
  if (local_name(row) != "row") return;
  int r = attribute_int(row, "r", next_row);
  if (r < 1 || r > kMaxRow) bad_sheet(part_, "nomor baris tidak valid");
  next_row = r + 1;
  RowInfo info;
  for (pugi::xml_attribute attr = row.first_attribute(); attr; attr = attr.next_attribute()) {
    std::string_view key = attr.name();
    // The number is already in r, and spans is merely a hint about the columns used, which would
    // go stale once cells change.
    if (key == "r" || key == "spans") continue;
    if (key == "ht") info.height = attribute_double(row, "ht", 15.0);
    else if (key == "customHeight") info.custom_height = attribute_bool(row, "customHeight", false);
    else if (key == "hidden") info.hidden = attribute_bool(row, "hidden", false);
    else if (key == "customFormat" || key == "s") continue;
    else if (key == "outlineLevel") info.outline_level = attribute_int(row, "outlineLevel", 0);
    else if (key == "collapsed") info.collapsed = attribute_bool(row, "collapsed", false);
    else append_attr(info.extra_attributes, attr.name(), attr.value());
  }
  // The style of a row only applies when customFormat is set; without it, "s" is ignored and the
  // row gives its empty cells no look.
  if (attribute_bool(row, "customFormat", false)) {
    info.style = static_cast<StyleId>(std::max(0, attribute_int(row, "s", 0)));
  }
  // Rows with nothing but cells get no entry here; they exist through cells_ alone.
  if (!info.empty()) rows_[r] = info;

  int next_column = 1;
  detail::CellStore::Row* cell_row = nullptr;
  for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
    if (local_name(c) != "c") continue;
    // A cell without a reference stands right of the one before it: after C5, column 3, it lands
    // in column 4.
    int column = next_column;
    if (pugi::xml_attribute ref = c.attribute("r")) {
      auto parsed = parse_cell_ref(ref.value());
      if (!parsed) bad_sheet(part_, std::string("alamat sel tidak valid ") + ref.value());
      // Only the column of the reference is used; the row is the one the cell is nested in.
      column = parsed->column;
    }
    if (column < 1 || column > kMaxColumn) bad_sheet(part_, "kolom di luar batas");
    next_column = column + 1;
    CellValue value;
    // -1 means no rich text; otherwise the index of the shared string that carries it.
    int32_t rich = -1;
    detail::Formula formula;
    std::string_view type = c.attribute("t").value();
    pugi::xml_node v = child_named(c, "v");
    if (pugi::xml_node f = child_named(c, "f")) {
      formula.text = f.child_value();
      // Kept as written. They hold what the text alone does not say, such as the range of an array
      // formula or the group of a shared one.
      for (pugi::xml_attribute attr = f.first_attribute(); attr; attr = attr.next_attribute()) {
        append_attr(formula.attributes, attr.name(), attr.value());
      }
    }
    if (type == "s") {
      // A missing or unreadable index becomes -1 and is refused together with one past the end:
      // with three shared strings, 0 to 2 are valid.
      long long index = v ? parse_whole(v.child_value()).value_or(-1) : -1;
      if (index < 0 || static_cast<size_t>(index) >= book_->strings.size()) {
        bad_sheet(part_, "teks bersama tidak ditemukan");
      }
      const auto& item = book_->strings[static_cast<size_t>(index)];
      value = item.text;
      // The cell holds the plain text, and the index leads back to the item with its runs.
      if (!item.rich_xml.empty()) rich = static_cast<int32_t>(index);
    } else if (type == "inlineStr") {
      if (pugi::xml_node is = child_named(c, "is")) value = detail::rich_plain_text(is);
      else value = std::string();
    } else if (type == "str") {
      value = detail::decode_cell_text(v ? v.child_value() : "");
    } else if (type == "d") {
      // Dates in ISO form stay text exactly as written; they are not turned into a day number.
      value = std::string(v ? v.child_value() : "");
    } else if (type == "b") {
      // Without a <v> the cell keeps the empty value, here as well as for errors and numbers.
      if (v) value = std::string_view(v.child_value()) == "1" || std::string_view(v.child_value()) == "true";
    } else if (type == "e") {
      if (v) value = CellError{v.child_value()};
    } else if (v) {
      value = parse_number_value(trim_view(v.child_value()));
    }
    // The row is created at its first cell, so a row that holds only layout leaves no empty row in
    // cells_.
    if (!cell_row) {
      cell_row = &cells_.row_for_reading(r);
      size_t count = 0;
      // Counts this cell and those after it, to reserve the space once instead of growing it cell
      // by cell.
      for (pugi::xml_node n = c; n; n = n.next_sibling()) count += local_name(n) == "c" ? 1 : 0;
      cell_row->reserve(cell_row->size() + count);
    }
    detail::CellRecord& cell = cells_.append_read(*cell_row, column);
    cell.style = static_cast<StyleId>(std::max(0, attribute_int(c, "s", 0)));
    // An empty <f/> is no formula: the cell writes back as its value alone.
    if (!formula.text.empty() || !formula.attributes.empty()) {
      // Attributes alone are enough for a formula: the follower cells of a shared formula carry
      // only their group and no text.
      cells_.set_formula(cell, std::move(formula), std::move(value), rich);
    } else {
      cells_.set_value(cell, std::move(value), rich);
    }
  }
  if (cell_row) cells_.finish_read(r);
}

void Worksheet::parse(std::string_view xml) {
  // The rows are read a slice at a time, and the tree keeps the rest of the part.
  constexpr size_t kSliceBytes = size_t{1} << 20;
  // Splits the rows into pieces of about 1 MiB (2 to the 20th bytes), so that the tree of a large
  // sheet never stands in memory as a whole. Without a result the part is parsed in one go.
  std::optional<detail::SheetDataSlices> slices = detail::find_sheet_data_slices(xml, kSliceBytes);
  if (slices) {
    std::string rest;
    // The part without its rows: of 100 bytes with the rows at 20 to 80, bytes 0 to 19 and 80 to
    // 99 remain, 40 in all.
    rest.reserve(xml.size() - (slices->content_end - slices->content_begin));
    rest.append(xml.substr(0, slices->content_begin));
    rest.append(xml.substr(slices->content_end));
    detail::parse_part(doc_, rest, part_);
  } else {
    detail::parse_part(doc_, xml, part_);
  }
  pugi::xml_node root = doc_.document_element();
  if (local_name(root) != "worksheet") return;  // chart and dialog sheets hold no cells

  // Sections now held in the sheet's own stores. They are removed after the loop, since removing
  // one inside it would cut the way to its next sibling.
  std::vector<pugi::xml_node> handled;
  for (pugi::xml_node section = root.first_child(); section; section = section.next_sibling()) {
    if (section.type() != pugi::node_element) continue;
    std::string_view name = local_name(section);
    if (name == "dimension") {
      // Dropped without being read: the extent follows from the cells.
      handled.push_back(section);
    } else if (name == "cols") {
      handled.push_back(section);
      for (pugi::xml_node col = section.first_child(); col; col = col.next_sibling()) {
        if (local_name(col) != "col") continue;
        int first = std::clamp(attribute_int(col, "min", 0), 0, kMaxColumn);
        int last = std::clamp(attribute_int(col, "max", first), 0, kMaxColumn);
        // A missing "min" arrives here as 0 and the entry is skipped; a "max" beyond the sheet was
        // already cut to kMaxColumn.
        if (first < 1 || last < first) continue;
        detail::ColumnInfo info;
        // Set only when present, so that no width of its own remains distinct from a width of 0.
        if (col.attribute("width")) info.width = attribute_double(col, "width", 0.0);
        info.custom_width = attribute_bool(col, "customWidth", false);
        info.hidden = attribute_bool(col, "hidden", false);
        info.style = static_cast<StyleId>(std::max(0, attribute_int(col, "style", 0)));
        info.best_fit = attribute_bool(col, "bestFit", false);
        info.outline_level = attribute_int(col, "outlineLevel", 0);
        info.collapsed = attribute_bool(col, "collapsed", false);
        // One entry covers all columns from first to last, which is how files give a look to
        // thousands of columns at once.
        columns_.assign(first, last, info);
      }
    } else if (name == "mergeCells") {
      handled.push_back(section);
      for (pugi::xml_node merge = section.first_child(); merge; merge = merge.next_sibling()) {
        if (local_name(merge) != "mergeCell") continue;
        // A range that cannot be read is left out and does not fail the sheet.
        if (auto range = parse_range(merge.attribute("ref").value())) merges_.add(*range);
      }
    } else if (name == "sheetData") {
      handled.push_back(section);
      // Lives outside the slice loop, so rows without a number go on counting across a cut.
      int next_row = 1;
      if (slices) {
        // The first sheetData stands empty in the tree; its rows lie in the slices.
        pugi::xml_document piece;
        size_t from = slices->content_begin;
        // Each cut ends one piece and starts the next: from 100 with cuts at 1100 and 1900, the
        // pieces are 100 to 1100 and 1100 to 1900. The same document is reused, so one piece's
        // tree is held at a time.
        for (size_t cut : slices->cuts) {
          detail::parse_part_slice(piece, xml.substr(from, cut - from), part_);
          for (pugi::xml_node row = piece.first_child(); row; row = row.next_sibling()) parse_row(row, next_row);
          from = cut;
        }
        // The slices belong to the first sheetData only; a further one is read from the tree.
        slices.reset();
      } else {
        for (pugi::xml_node row = section.first_child(); row; row = row.next_sibling()) parse_row(row, next_row);
      }
    }
  }
  for (auto& node : handled) root.remove_child(node);
}

// --- cells ---

void Worksheet::check_cell(int row, int column) const {
  check_row_number(row);
  if (column < 1 || column > kMaxColumn) {
    throw InvalidInputError("Nomor kolom di luar batas sheet: " + std::to_string(column));
  }
}

// Returns null when there is no cell. The position is not checked here, unlike in cell_at, so
// reading outside the sheet does not throw by itself.
const detail::CellRecord* Worksheet::find_cell(int row, int column) const {
  load();
  return cells_.find(row, column);
}

// Finds or creates the cell behind the setters that change one. The position is checked before
// touch, so a bad one does not mark the sheet as modified.
detail::CellRecord& Worksheet::cell_at(int row, int column) {
  check_cell(row, column);
  touch();
  auto [cell, made] = cells_.emplace(row, column);
  if (!made) return cell;
  // A new cell takes the look its row or column gives to empty cells.
  auto row_info = rows_.find(row);
  // The row wins over the column, the same order as in style_id. A cell that comes into being
  // therefore looks as its empty place did.
  if (row_info != rows_.end() && row_info->second.style) {
    cell.style = *row_info->second.style;
  } else if (const detail::ColumnInfo* col_info = columns_.find(column)) {
    cell.style = col_info->style;
  }
  // A new cell can only widen the sheet: a cached 4 becomes 7 for a cell in column 7. While the
  // cache is -1, unknown, it stays so and last_column counts.
  if (last_column_cache_ >= 0) last_column_cache_ = std::max(last_column_cache_, column);
  return cell;
}

static CellRef ref_or_throw(std::string_view ref) {
  auto parsed = parse_cell_ref(ref);
  if (!parsed) throw InvalidInputError("Alamat sel tidak valid: " + std::string(ref));
  return *parsed;
}

// A missing cell and a cell that has only a look both read as the empty value; has_cell tells them
// apart.
CellValue Worksheet::value(int row, int column) const {
  const detail::CellRecord* cell = find_cell(row, column);
  return cell ? cells_.value(*cell) : CellValue{};
}

CellValue Worksheet::value(std::string_view ref) const {
  CellRef parsed = ref_or_throw(ref);
  return value(parsed.row, parsed.column);
}

// Values that would make the file unreadable are refused before anything changes.
static void check_value(const CellValue& value, int row, int column) {
  // XML numbers in a sheet have no form for NaN or infinity.
  if (const auto* real = std::get_if<double>(&value); real && !std::isfinite(*real)) {
    throw InvalidInputError("Nilai angka tidak valid untuk sel " + cell_ref_text(row, column));
  }
  if (const auto* text = std::get_if<std::string>(&value); text && !is_valid_utf8(*text)) {
    throw InvalidInputError("Teks untuk sel " + cell_ref_text(row, column) + " bukan UTF-8 yang valid.");
  }
  if (const auto* error = std::get_if<CellError>(&value); error && !is_valid_utf8(error->code)) {
    throw InvalidInputError("Kode galat untuk sel " + cell_ref_text(row, column) + " bukan UTF-8 yang valid.");
  }
}

// The value is checked before cell_at, which would otherwise leave a new empty cell behind for a
// refused value.
void Worksheet::set_value(int row, int column, CellValue value) {
  check_value(value, row, column);
  detail::CellRecord& cell = cell_at(row, column);
  // Asked before the value is stored, as storing it replaces the formula.
  if (cell.has_formula()) book_->calc_chain_stale = true;
  cells_.set_value(cell, std::move(value));
}

void Worksheet::set_value(std::string_view ref, CellValue value) {
  CellRef parsed = ref_or_throw(ref);
  set_value(parsed.row, parsed.column, std::move(value));
}

// Gives the text without a leading "=". It can be empty for a cell whose formula consists of
// attributes only, as in the followers of a shared formula.
std::optional<std::string> Worksheet::formula(int row, int column) const {
  const detail::CellRecord* cell = find_cell(row, column);
  if (!cell || !cell->has_formula()) return std::nullopt;
  return cells_.view(*cell).formula->text;
}

void Worksheet::set_formula(int row, int column, std::string formula, CellValue cached) {
  // One leading "=" is dropped: "=A1+B1" is stored as A1+B1, and "=" alone is refused as empty.
  if (!formula.empty() && formula.front() == '=') formula.erase(0, 1);
  if (formula.empty()) throw InvalidInputError("Rumus kosong untuk sel " + cell_ref_text(row, column));
  if (!is_valid_utf8(formula)) {
    throw InvalidInputError("Rumus untuk sel " + cell_ref_text(row, column) + " bukan UTF-8 yang valid.");
  }
  check_value(cached, row, column);
  detail::CellRecord& cell = cell_at(row, column);
  // Starts with no attributes, so those of a formula that stood here before do not carry over. The
  // cached value is stored as given; nothing is calculated.
  cells_.set_formula(cell, detail::Formula{std::move(formula), {}}, std::move(cached));
  book_->calc_chain_stale = true;
}

// Empties the cell but keeps it and its look. The check for a missing cell matters, because
// set_value would create one.
void Worksheet::clear_value(int row, int column) {
  if (!find_cell(row, column)) return;
  set_value(row, column, CellValue{});
}

void Worksheet::remove_cell(int row, int column) {
  const detail::CellRecord* cell = find_cell(row, column);
  if (!cell) return;
  // find_cell has already loaded the sheet, so touch does not read cells again and the pointer
  // stays good until the removal.
  touch();
  if (cell->has_formula()) book_->calc_chain_stale = true;
  cells_.remove(row, column);
  // The cell may have been the last one in the outermost column, so the extent has to be counted
  // again.
  last_column_cache_ = -1;
}

bool Worksheet::has_cell(int row, int column) const { return find_cell(row, column) != nullptr; }

// Also visits cells that carry only a look, with an empty value. The visitor runs inside the loop
// over the cells and must not add or remove any in this sheet.
void Worksheet::for_each_cell(const std::function<void(int, int, const CellValue&)>& visit) const {
  load();
  for (const auto& [row, cell_row] : cells_.rows()) {
    for (const auto& cell : cell_row) visit(row, cell.column, cells_.value(cell));
  }
}

// --- looks ---

StyleId Worksheet::style_id(int row, int column) const {
  // The look a place shows even without a cell: the cell's own, else the row's, else the column's,
  // else look 0.
  if (const detail::CellRecord* cell = find_cell(row, column)) return cell->style;
  auto row_info = rows_.find(row);
  if (row_info != rows_.end() && row_info->second.style) return *row_info->second.style;
  const detail::ColumnInfo* col_info = columns_.find(column);
  return col_info ? col_info->style : 0;
}

CellStyle Worksheet::style(int row, int column) const { return book_->styles.style(style_id(row, column)); }

Font Worksheet::default_font() const { return book_->styles.style(0).font; }

// The look is entered in the workbook's table first; the cell holds just its number.
void Worksheet::set_style(int row, int column, const CellStyle& style) {
  StyleId id = book_->styles.intern(style);
  cell_at(row, column).style = id;
}

void Worksheet::set_style_id(int row, int column, StyleId id) {
  // Numbers start at 0, so size() itself is already outside: with 12 looks, 11 is the last. A
  // number from another workbook means a different look here.
  if (id >= book_->styles.size()) throw InvalidInputError("Nomor tampilan sel tidak dikenal: " + std::to_string(id));
  cell_at(row, column).style = id;
}

// Reads the whole look, changes one side of it and stores the result, so font, fill and the rest
// stay. The setters below work the same way, and all of them start from the row's or column's look
// when the cell does not exist yet.
void Worksheet::set_number_format(int row, int column, const std::string& code) {
  CellStyle look = style(row, column);
  look.number_format = code.empty() ? "General" : code;
  set_style(row, column, look);
}

void Worksheet::set_font(int row, int column, const Font& font) {
  CellStyle look = style(row, column);
  look.font = font;
  set_style(row, column, look);
}

void Worksheet::set_fill(int row, int column, const Fill& fill) {
  CellStyle look = style(row, column);
  look.fill = fill;
  set_style(row, column, look);
}

void Worksheet::set_border(int row, int column, const Border& border) {
  CellStyle look = style(row, column);
  look.border = border;
  set_style(row, column, look);
}

void Worksheet::set_alignment(int row, int column, const Alignment& alignment) {
  CellStyle look = style(row, column);
  look.alignment = alignment;
  set_style(row, column, look);
}

void Worksheet::set_protection(int row, int column, const Protection& protection) {
  CellStyle look = style(row, column);
  look.protection = protection;
  set_style(row, column, look);
}

void Worksheet::copy_style(int from_row, int from_column, int to_row, int to_column) {
  // Works for a source without a cell too: it yields the look its row or column gives.
  StyleId id = style_id(from_row, from_column);
  cell_at(to_row, to_column).style = id;
}

void Worksheet::copy_style_from(const Worksheet& source, int from_row, int from_column, int to_row, int to_column) {
  if (source.book_ == book_) {
    // One table of looks: the source cell's number serves here as it is.
    cell_at(to_row, to_column).style = source.style_id(from_row, from_column);
    return;
  }
  // Another workbook numbers its looks differently, so the full description is carried over and
  // entered in this one's table.
  set_style(to_row, to_column, source.style(from_row, from_column));
}

// Lays the source over what is already here: cells, rows and columns the source does not mention
// stay as they are.
void Worksheet::copy_cells_and_layout_from(const Worksheet& source) {
  source.load();
  touch();
  bool same_book = source.book_ == book_;
  // Within one workbook a look keeps its number; between two, it is entered in this table and gets
  // a new one.
  auto look = [&](StyleId id) { return same_book ? id : book_->styles.intern(source.book_->styles.style(id)); };
  for (const auto& [first, run] : source.columns_.runs()) {
    detail::ColumnInfo copy = run.info;
    copy.style = look(run.info.style);
    columns_.assign(first, run.last, copy);
  }
  for (const auto& [row, info] : source.rows_) {
    RowInfo copy = info;
    if (copy.style) copy.style = look(*copy.style);
    rows_[row] = copy;
  }
  for (const auto& [row, cell_row] : source.cells_.rows()) {
    for (const auto& cell : cell_row) {
      detail::CellRecord& target = cell_at(row, cell.column);
      if (const detail::Formula* formula = source.cells_.view(cell).formula) {
        // The formula goes across unchanged, with its attributes and last value; its references
        // are not shifted or renamed.
        cells_.set_formula(target, *formula, source.cells_.value(cell));
      } else {
        cells_.set_value(target, source.cells_.value(cell));
      }
      // Replaces the look cell_at gave a new cell from the row and column layout copied above.
      target.style = look(cell.style);
    }
  }
  for (const auto& range : source.merges_.ranges()) merge_cells(range);
  // Set without looking whether any formula was copied or overwritten.
  book_->calc_chain_stale = true;
}

// --- merged ranges ---

const std::vector<CellRange>& Worksheet::merged_ranges() const {
  load();
  return merges_.ranges();
}

// Both corners are checked for the sheet's bounds, then for their order. The cells inside keep
// their values here; only the range is recorded.
void Worksheet::merge_cells(const CellRange& range) {
  check_cell(range.first_row, range.first_column);
  check_cell(range.last_row, range.last_column);
  if (range.first_row > range.last_row || range.first_column > range.last_column) {
    throw InvalidInputError("Rentang sel tidak valid: " + range.text());
  }
  touch();
  // A single cell needs no merging and is accepted without an entry.
  if (range.is_single_cell()) return;
  merges_.merge(range);
}

bool Worksheet::unmerge_cells(const CellRange& range) {
  load();
  // Asked before touch, so a range that is not merged does not mark the sheet as modified.
  if (!merges_.contains(range)) return false;
  touch();
  return merges_.remove(range);
}

std::optional<CellRange> Worksheet::merged_range_at(int row, int column) const {
  load();
  return merges_.containing(row, column);
}

// --- columns and rows ---

std::optional<double> Worksheet::column_width(int column) const {
  load();
  const detail::ColumnInfo* info = columns_.find(column);
  // Nothing comes back both for a column without layout and for one whose layout sets no width;
  // the default then applies.
  return info ? info->width : std::nullopt;
}

void Worksheet::set_column_width(int column, std::optional<double> width) {
  // Row 1 is only there to satisfy check_cell; the column is what gets checked.
  check_cell(1, column);
  if (width && (!std::isfinite(*width) || *width < 0 || *width > 255)) {
    throw InvalidInputError("Lebar kolom tidak valid: " + std::to_string(*width));
  }
  touch();
  columns_.edit(column, [&](detail::ColumnInfo& info) {
    info.width = width;
    // The flag follows the width: passing nothing clears both and returns the column to the
    // default width.
    info.custom_width = width.has_value();
  });
}

double Worksheet::default_column_width() const {
  load();
  // Read straight from doc_, where parse left this section, so there is no second copy to keep in
  // step.
  pugi::xml_node format = child_named(doc_.document_element(), "sheetFormatPr");
  if (format && format.attribute("defaultColWidth")) return attribute_double(format, "defaultColWidth", 8.43);
  return 8.43;
}

bool Worksheet::column_hidden(int column) const {
  load();
  const detail::ColumnInfo* info = columns_.find(column);
  return info && info->hidden;
}

void Worksheet::set_column_hidden(int column, bool hidden) {
  check_cell(1, column);
  touch();
  columns_.edit(column, [&](detail::ColumnInfo& info) { info.hidden = hidden; });
}

std::optional<double> Worksheet::row_height(int row) const {
  load();
  auto it = rows_.find(row);
  if (it == rows_.end()) return std::nullopt;
  return it->second.height;
}

void Worksheet::set_row_height(int row, std::optional<double> height) {
  check_row_number(row);
  // NaN has to be caught by isfinite, as it would slip through both comparisons. 409.5 points is
  // the greatest height a spreadsheet row can have.
  if (height && (!std::isfinite(*height) || *height < 0 || *height > 409.5)) {
    throw InvalidInputError("Tinggi baris tidak valid: " + std::to_string(*height));
  }
  touch();
  // Creates the entry when the row has none.
  RowInfo& info = rows_[row];
  info.height = height;
  info.custom_height = height.has_value();
  // An entry that no longer says anything is dropped, so rows_with_layout does not list the row.
  // The reference info is dead after this.
  if (info.empty()) rows_.erase(row);
}

double Worksheet::default_row_height() const {
  load();
  pugi::xml_node format = child_named(doc_.document_element(), "sheetFormatPr");
  return format ? attribute_double(format, "defaultRowHeight", 15.0) : 15.0;
}

std::vector<int> Worksheet::columns_with_layout() const {
  load();
  return columns_.columns();
}

std::vector<int> Worksheet::rows_with_layout() const {
  load();
  std::vector<int> rows;
  // Lists rows with an entry of their own; a row that only holds cells is not among them.
  for (const auto& [row, info] : rows_) rows.push_back(row);
  return rows;
}

bool Worksheet::row_hidden(int row) const {
  load();
  auto it = rows_.find(row);
  return it != rows_.end() && it->second.hidden;
}

void Worksheet::set_row_hidden(int row, bool hidden) {
  check_row_number(row);
  touch();
  RowInfo& info = rows_[row];
  info.hidden = hidden;
  // Showing a row whose only layout was being hidden leaves an empty entry, which goes.
  if (info.empty()) rows_.erase(row);
}

std::vector<int> Worksheet::laid_out_columns() const {
  load();
  return columns_.columns();
}

std::vector<int> Worksheet::laid_out_rows() const {
  load();
  std::vector<int> out;
  for (const auto& [row, info] : rows_) out.push_back(row);
  return out;
}

// --- extent ---

int Worksheet::last_row() const {
  load();
  // The rows are kept in order, so the last key is the highest. 0 means no cells; a cell with only
  // a look counts.
  return cells_.empty() ? 0 : cells_.rows().rbegin()->first;
}

int Worksheet::last_column() const {
  load();
  if (last_column_cache_ >= 0) return last_column_cache_;
  int last = 0;
  // Cells in a row are ordered by column, so its last cell is enough: rows ending in columns 3 and
  // 7 give 7. The result is cached until remove_cell resets it to -1.
  for (const auto& [row, cell_row] : cells_.rows()) last = std::max(last, static_cast<int>(cell_row.back().column));
  last_column_cache_ = last;
  return last;
}

void Worksheet::set_visibility(const std::string& state) {
  if (state != "visible" && state != "hidden" && state != "veryHidden") {
    throw InvalidInputError("Status tampil sheet tidak dikenal: " + state);
  }
  // Does not go through touch, because visibility stands in the workbook's sheet list and not in
  // the sheet's part; the part need not be loaded or rewritten for it.
  state_ = state;
}

}  // namespace kalvoro::xlsx
