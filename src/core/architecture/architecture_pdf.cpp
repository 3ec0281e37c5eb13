/*
 * Turns the workbook built for the architecture export into one PDF, sheet by sheet. The export
 * builds the workbook in memory, settles the fonts, then adds for each sheet a title block and one
 * table, and saves last. A table is made in two passes: the first reads sheet cells and merges and
 * collects fills, alignments and lines as commands, the second hands them to the finished table.
 * Sheet positions count from 1 and table positions from 0, so kFirstRow and kFirstColumn are the
 * offsets between them. Table ranges name the column before the row.
 */
#include "core/architecture/architecture_pdf.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <unordered_map>

#include "core/architecture/architecture_values.h"
#include "core/architecture/architecture_workbook.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/pdf/document.h"
#include "core/pdf/fonts.h"
#include "core/xlsx/workbook.h"

namespace kalvoro::architecture {

namespace {

namespace fs = std::filesystem;
using pdf::Colour;
using pdf::LineStyle;
using pdf::Paragraph;
using pdf::Table;
using pdf::VerticalAlignment;

// U+00A0 in UTF-8. It stands in for blank cells and for the covered cells of a merge.
const std::string kNbsp = "\xC2\xA0";
constexpr int kFirstRow = 4;     // rows 1 to 3 hold the title block
constexpr int kFirstColumn = 2;  // column A (the workbook marker) never prints
constexpr double kDefaultRowHeight = 20.1;
constexpr double kDefaultColumnWidth = 13.0;
// Used for a column whose stored width is 0, which would otherwise have no share of the frame
// width.
constexpr double kZeroColumnWidth = 10.0;
constexpr double kDefaultFontSize = 11.0;
constexpr double kSmallestFontSize = 5.0;
const char* const kMasonrySheet = "MASONRY WALL & WALL FINISH";

// Only an RGB colour counts; theme and indexed colours and texts that are not hex do not.
std::optional<Colour> pdf_colour(const xlsx::Color& colour) {
  // Six digits are the least that from_hex is given below; the kind is tested first because the
  // other kinds carry no usable hex text.
  if (colour.kind != xlsx::Color::Kind::rgb || colour.rgb.size() < 6) return std::nullopt;
  // The whole text is checked, not just the last six characters, so a bad leading pair rejects the
  // colour as well.
  for (char c : colour.rgb) {
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
  }
  // The last six digits are the colour; a leading alpha pair is dropped, so "FF1F4E78" reads as
  // 1F4E78.
  return Colour::from_hex(std::string_view(colour.rgb).substr(colour.rgb.size() - 6));
}

// Weighted brightness with channels from 0 to 1. Pure green gives 0.587 and is not dark; pure red
// gives 0.299 and pure blue 0.114, and both are.
bool is_dark_color(const Colour& colour) {
  return 0.299 * colour.red + 0.587 * colour.green + 0.114 * colour.blue < 0.45;
}

// All three channels must be low: 0.12 is about 30 on a scale of 255. A dark blue therefore keeps
// its own colour as text.
bool is_black_like(const Colour& colour) {
  return colour.red <= 0.12 && colour.green <= 0.12 && colour.blue <= 0.12;
}

// Only a width comes out, so a dashed side gets the same line as a thin one and a double side one
// thick line. A style not named here, the empty one included, gives no width and the side stays
// without a line.
std::optional<double> border_width(const std::string& style) {
  if (style == "hair") return 0.2;
  if (style == "thin" || style == "dashed") return 0.45;
  if (style == "medium") return 0.8;
  if (style == "thick" || style == "double") return 1.1;
  if (style == "dotted") return 0.35;
  return std::nullopt;
}

// Any other value, the empty one included, goes left; the cell's value plays no part, so numbers
// follow the same rule.
pdf::Alignment horizontal_alignment(const std::string& horizontal) {
  if (horizontal == "center" || horizontal == "centerContinuous") return pdf::Alignment::centre;
  if (horizontal == "right") return pdf::Alignment::right;
  if (horizontal == "justify" || horizontal == "distributed") return pdf::Alignment::justify;
  return pdf::Alignment::left;
}

// Top is the fallback, and worksheet_table issues no command for it.
VerticalAlignment vertical_alignment(const std::string& vertical) {
  if (vertical == "center" || vertical == "justify" || vertical == "distributed") return VerticalAlignment::middle;
  if (vertical == "bottom") return VerticalAlignment::bottom;
  return VerticalAlignment::top;
}

std::string font_name_for_cell(const xlsx::CellStyle& style, const ArchitectureFonts& fonts) {
  return style.font.bold ? fonts.bold : fonts.regular;
}

// The layout layer sets text literally and breaks lines on a line feed, so the text goes
// in as stored: "&" or "<" print as themselves.
std::string pdf_text(const xlsx::CellValue& value) {
  if (xlsx::is_empty(value)) return kNbsp;
  std::string text;
  if (const auto* real = std::get_if<double>(&value)) text = shortest_real(*real);
  else text = xlsx::text_of(value);
  // Trimming serves only the blank test: a text of spaces becomes the non-breaking space, while
  // any other text keeps its outer spaces.
  return trim_view(text).empty() ? kNbsp : text;
}

std::optional<Colour> solid_fill_colour(const xlsx::CellStyle& style) {
  // In a solid pattern the foreground is the colour that shows, so the fill's background colour is
  // not consulted.
  return style.fill.is_solid() ? pdf_colour(style.fill.foreground) : std::nullopt;
}

pdf::ParagraphStyle paragraph_style(const xlsx::CellStyle& style, const ArchitectureFonts& fonts) {
  pdf::ParagraphStyle out;
  const auto fill = solid_fill_colour(style);
  auto text_colour = pdf_colour(style.font.color);
  // A theme or indexed text colour counts as absent here, because pdf_colour yields nothing for
  // it. On a dark fill such text turns white, elsewhere it prints black; a red text on a dark fill
  // stays red.
  if (fill && is_dark_color(*fill) && (!text_colour || is_black_like(*text_colour))) text_colour = Colour::white();
  out.colour = text_colour.value_or(Colour::black());
  out.size = style.font.size.value_or(kDefaultFontSize);
  // The fixed extra point wins for small type, the factor above about 5.6: size 5 gives 6.0 rather
  // than 5.9, size 11 gives 12.98 rather than 12.
  out.leading = std::max(out.size + 1.0, out.size * 1.18);
  out.font = font_name_for_cell(style, fonts);
  out.alignment = horizontal_alignment(style.alignment.horizontal);
  return out;
}

// What one look of the workbook gives a table cell, worked out once per look.
struct CellLook {
  pdf::ParagraphStyle paragraph;
  std::optional<Colour> background;
  VerticalAlignment alignment = VerticalAlignment::top;
  std::array<std::optional<LineStyle>, 4> sides;  // left, right, top, bottom
};

CellLook cell_look(const xlsx::CellStyle& style, const ArchitectureFonts& fonts) {
  CellLook look;
  look.paragraph = paragraph_style(style, fonts);
  look.background = solid_fill_colour(style);
  look.alignment = vertical_alignment(style.alignment.vertical);
  // The order must match both the comment on CellLook::sides and the cases of add_line, since only
  // the index travels between them.
  const xlsx::BorderSide* sides[] = {&style.border.left, &style.border.right, &style.border.top, &style.border.bottom};
  for (size_t i = 0; i < 4; ++i) {
    if (auto width = border_width(sides[i]->style)) {
      // A side that has a style but no RGB colour is drawn black.
      look.sides[i] = LineStyle{*width, pdf_colour(sides[i]->color).value_or(Colour::black())};
    }
  }
  return look;
}

// Maps an index of CellLook::sides to the table's line command; the default case is the bottom
// side.
void add_line(Table& table, size_t side, const pdf::CellRange& range, const LineStyle& style) {
  switch (side) {
    case 0: table.line_before(range, style); break;
    case 1: table.line_after(range, style); break;
    case 2: table.line_above(range, style); break;
    default: table.line_below(range, style); break;
  }
}

// Commands over the runs of side-by-side plain cells (those with a look) of table row
// `row` that share a value of `value_of`; cells without the value get none.
template <typename ValueOf, typename Value>
void add_runs(const std::vector<const CellLook*>& looks, int row, ValueOf value_of,
              std::vector<std::pair<pdf::CellRange, Value>>& out) {
  const int columns = static_cast<int>(looks.size());
  int c = 0;
  while (c < columns) {
    const CellLook* look = looks[static_cast<size_t>(c)];
    // A null look marks a cell of a merge. It counts as having no value, so a run neither starts
    // on it nor passes over it.
    const std::optional<Value> value = look != nullptr ? value_of(*look) : std::nullopt;
    if (!value) {
      ++c;
      continue;
    }
    int end = c;
    // The run grows while the next cell is plain and holds an equal value. Fills A, A, none, A in
    // columns 0 to 3 give the ranges 0 to 1 and 3 to 3.
    while (end + 1 < columns && looks[static_cast<size_t>(end) + 1] != nullptr &&
           std::optional<Value>(value_of(*looks[static_cast<size_t>(end) + 1])) == value) {
      ++end;
    }
    out.emplace_back(pdf::CellRange{c, row, end, row}, *value);
    c = end + 1;
  }
}

// The last row and column from row 4 and column B on that hold a value; at least row 4
// and column B.
std::pair<int, int> used_range(const xlsx::Worksheet& sheet) {
  // Starting at the first cell keeps the table at one row and one column at least, even for a
  // sheet with no values.
  int last_row = kFirstRow;
  int last_column = kFirstColumn;
  sheet.for_each_cell([&](int row, int column, const xlsx::CellValue& value) {
    // Cells that carry only a style do not widen the range, so formatted but empty rows at the end
    // are not printed.
    if (row < kFirstRow || column < kFirstColumn || xlsx::is_empty(value)) return;
    if (const auto* text = std::get_if<std::string>(&value); text != nullptr && text->empty()) return;
    last_row = std::max(last_row, row);
    last_column = std::max(last_column, column);
  });
  return {last_row, last_column};
}

void worksheet_title_block(pdf::Document& document, const xlsx::Worksheet& sheet, const ArchitectureFonts& fonts) {
  // Only column B of rows 1 and 2 is read. Blank rows are skipped, but the spacer below is added
  // in either case.
  for (int row : {1, 2}) {
    const auto value = sheet.value(row, kFirstColumn);
    if (xlsx::is_empty(value) || xlsx::text_of(value).empty()) continue;
    document.add(paragraph_for_cell(value, sheet.style(row, kFirstColumn), fonts));
  }
  document.add(pdf::Spacer{6.0});
}

}  // namespace

ArchitectureFonts register_architecture_fonts() {
  struct Face {
    const char* name;
    std::array<const char*, 2> files;
    std::string_view fallback;
  };
  const Face faces[] = {
      {"Calibri", {"C:/Windows/Fonts/calibri.ttf", "C:/Windows/Fonts/CALIBRI.TTF"}, pdf::kHelvetica},
      {"Calibri-Bold", {"C:/Windows/Fonts/calibrib.ttf", "C:/Windows/Fonts/CALIBRIB.TTF"}, pdf::kHelveticaBold},
  };
  std::array<std::string, 2> chosen;
  for (size_t i = 0; i < 2; ++i) {
    const Face& face = faces[i];
    // Registrations outlive one export, so a later export in the same process skips the file
    // search.
    if (!pdf::is_font_registered(face.name)) {
      for (const char* file : face.files) {
        std::error_code error;
        // The error_code form reports an unreachable path as false instead of throwing, and the
        // search moves on to the next spelling.
        if (fs::is_regular_file(file, error)) {
          // Held as an absolute path: the file is read again for every document, and
          // where these paths are relative the working folder may have changed by then.
          pdf::register_truetype_font(face.name, fs::absolute(file));
          break;
        }
      }
    }
    // The registry is asked again because the search may have found no file; the fallback is
    // chosen per face.
    chosen[i] = pdf::is_font_registered(face.name) ? std::string(face.name) : std::string(face.fallback);
  }
  return {chosen[0], chosen[1]};
}

Paragraph paragraph_for_cell(const xlsx::CellValue& value, const xlsx::CellStyle& style, const ArchitectureFonts& fonts) {
  return Paragraph{pdf_text(value), paragraph_style(style, fonts)};
}

Table worksheet_table(const xlsx::Worksheet& sheet, const ArchitectureFonts& fonts, int repeat_rows) {
  const auto [last_row, last_column] = used_range(sheet);
  const int rows = last_row - kFirstRow + 1;
  const int columns = last_column - kFirstColumn + 1;

  // Merged ranges reaching into the table, clipped to it; a cell belongs to one span.
  std::vector<pdf::CellRange> spans;
  // One entry per table cell, row by row: -1 for a plain cell, otherwise the index of its merge in
  // `spans`.
  std::vector<int> span_of(static_cast<size_t>(rows) * static_cast<size_t>(columns), -1);
  auto at = [&](int r, int c) -> int& { return span_of[static_cast<size_t>(r) * columns + c]; };
  for (const auto& merge : sheet.merged_ranges()) {
    if (merge.last_row < kFirstRow || merge.first_row > last_row || merge.last_column < kFirstColumn ||
        merge.first_column > last_column) {
      continue;
    }
    // Clips the merge and shifts it to table positions. With enough used cells, B3:D5 becomes
    // columns 0 to 2 and rows 0 to 1, as row 3 lies above the table.
    pdf::CellRange span{std::max(merge.first_column, kFirstColumn) - kFirstColumn,
                        std::max(merge.first_row, kFirstRow) - kFirstRow,
                        std::min(merge.last_column, last_column) - kFirstColumn,
                        std::min(merge.last_row, last_row) - kFirstRow};
    // A merge clipped down to one cell is treated as a plain cell.
    if (span.first_row == span.last_row && span.first_column == span.last_column) continue;
    // Where merges overlap, the one listed first keeps its cells and the later one is dropped
    // whole.
    bool free = true;
    for (int r = span.first_row; r <= span.last_row && free; ++r) {
      for (int c = span.first_column; c <= span.last_column && free; ++c) free = at(r, c) < 0;
    }
    if (!free) continue;
    for (int r = span.first_row; r <= span.last_row; ++r) {
      // The index written is the place the span takes in the push_back that follows, so the cells
      // must be marked before it.
      for (int c = span.first_column; c <= span.last_column; ++c) at(r, c) = static_cast<int>(spans.size());
    }
    spans.push_back(span);
  }

  // Keyed by style id, so cells sharing a style share one look. Pointers to the values of an
  // unordered_map survive later insertions, which row_looks relies on.
  std::unordered_map<xlsx::StyleId, CellLook> looks;
  auto look_of = [&](int row, int column) -> const CellLook& {
    const auto id = sheet.style_id(row, column);
    auto found = looks.find(id);
    if (found == looks.end()) found = looks.emplace(id, cell_look(sheet.style(row, column), fonts)).first;
    return found->second;
  };

  std::vector<Table::Row> cells(static_cast<size_t>(rows));
  // Reused for every row; each entry is set anew before add_runs reads it.
  std::vector<const CellLook*> row_looks(static_cast<size_t>(columns));
  struct Commands {
    std::vector<std::pair<pdf::CellRange, Colour>> backgrounds;
    std::vector<std::pair<pdf::CellRange, VerticalAlignment>> alignments;
    std::vector<std::tuple<size_t, pdf::CellRange, LineStyle>> lines;
  } commands;
  for (int r = 0; r < rows; ++r) {
    auto& row = cells[static_cast<size_t>(r)];
    row.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      const int span = at(r, c);
      row_looks[static_cast<size_t>(c)] = nullptr;
      if (span < 0) {
        const CellLook& look = look_of(kFirstRow + r, kFirstColumn + c);
        row.push_back(Paragraph{pdf_text(sheet.value(kFirstRow + r, kFirstColumn + c)), look.paragraph});
        row_looks[static_cast<size_t>(c)] = &look;
        continue;
      }
      const auto& range = spans[static_cast<size_t>(span)];
      const int top = kFirstRow + range.first_row;
      const int left = kFirstColumn + range.first_column;
      const CellLook& look = look_of(top, left);
      const bool first = r == range.first_row && c == range.first_column;
      // Covered cells still need an entry to keep the row at full width; they get the corner's
      // style but no text.
      row.push_back(Paragraph{first ? pdf_text(sheet.value(top, left)) : kNbsp, look.paragraph});
      // Fill, alignment and lines of a merge are issued once, from its corner and over the whole
      // range. Its row_looks entries stay null, so add_runs does not issue them again.
      if (!first) continue;
      if (look.background) commands.backgrounds.emplace_back(range, *look.background);
      if (look.alignment != VerticalAlignment::top) commands.alignments.emplace_back(range, look.alignment);
      for (size_t side = 0; side < 4; ++side) {
        if (look.sides[side]) commands.lines.emplace_back(side, range, *look.sides[side]);
      }
    }
    // Plain cells side by side with the same fill, alignment or line share one command,
    // which draws exactly what one command per cell would.
    add_runs(row_looks, r, [](const CellLook& look) { return look.background; }, commands.backgrounds);
    add_runs(
        row_looks, r,
        [](const CellLook& look) {
          return look.alignment == VerticalAlignment::top ? std::nullopt : std::optional(look.alignment);
        },
        commands.alignments);
    for (size_t side = 0; side < 4; ++side) {
      // Width and colour are the two values cell_look sets on a line, so comparing them as a pair
      // is enough to join equal neighbours.
      std::vector<std::pair<pdf::CellRange, std::pair<double, Colour>>> lines;
      add_runs(
          row_looks, r,
          [side](const CellLook& look) {
            const auto& line = look.sides[side];
            return line ? std::optional(std::pair(line->width, line->colour)) : std::nullopt;
          },
          lines);
      for (const auto& [range, line] : lines) commands.lines.emplace_back(side, range, LineStyle{line.first, line.second});
    }
  }

  std::vector<double> widths;
  widths.reserve(static_cast<size_t>(columns));
  for (int c = kFirstColumn; c <= last_column; ++c) {
    // Widths are kept in the sheet's own units, as only their proportions matter to the table.
    const double width = sheet.column_width(c).value_or(kDefaultColumnWidth);
    widths.push_back(width == 0.0 ? kZeroColumnWidth : width);
  }

  Table table(std::move(cells), std::move(widths));
  // Rows keep the sheet's heights, so a text too long for its narrow column is set smaller.
  table.padding({3.0, 3.0, 2.0, 2.0}).repeat_rows(repeat_rows).fit_text(kSmallestFontSize);
  for (int r = 0; r < rows; ++r) table.row_height(r, sheet.row_height(kFirstRow + r).value_or(kDefaultRowHeight));
  for (const auto& span : spans) table.span(span);
  for (const auto& [range, colour] : commands.backgrounds) table.background(range, colour);
  for (const auto& [range, alignment] : commands.alignments) table.vertical_alignment(range, alignment);
  for (const auto& [side, range, line] : commands.lines) add_line(table, side, range, line);
  return table;
}

fs::path export_architecture_pdf(const fs::path& file_path, const Json& project,
                                 const std::vector<ArchitectureItemResult>& items) {
  // Tested before any folder is created, so an empty result list leaves the disk untouched.
  if (items.empty()) throw InvalidInputError("Tidak ada item architecture untuk diexport.");
  // A bare file name has no parent path, and there is then no folder to create.
  if (file_path.has_parent_path()) fs::create_directories(file_path.parent_path());
  xlsx::Workbook book = _build_architecture_export_workbook(project, items);
  const ArchitectureFonts fonts = register_architecture_fonts();

  pdf::DocumentSettings settings;
  settings.page_size = pdf::PageSize::a3().landscape();
  settings.margins = {18.0, 18.0, 18.0, 18.0};
  settings.title = "Kalvoro - Architecture - " + _safe_text(_payload_value(project, "name"), "Project");
  settings.author = "Kalvoro";
  settings.compress = false;
  pdf::Document document(settings);
  for (size_t i = 0; i < book.sheet_count(); ++i) {
    const xlsx::Worksheet& sheet = book.sheet_at(i);
    // The break goes before each sheet but the first, so the document neither opens nor ends with
    // an empty page.
    if (i > 0) document.add(pdf::PageBreak{});
    worksheet_title_block(document, sheet, fonts);
    // The masonry sheet repeats rows 4 and 5 on each page, the others row 4 alone. The match is by
    // exact sheet name, so kMasonrySheet must follow any renaming in the workbook.
    document.add(worksheet_table(sheet, fonts, sheet.name() == kMasonrySheet ? 2 : 1));
  }
  document.save(file_path);
  return file_path;
}

}  // namespace kalvoro::architecture
