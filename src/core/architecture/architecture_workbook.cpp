/*
 * Builds the architecture workbook in memory and either saves it as a new file or merges it into
 * an existing linked one. Both ways go through _build_architecture_export_workbook, so an export
 * and an update carry the same generated content. An update then opens the linked file and lets
 * rewrite_columns replace just the column ranges listed by generated_sheets. Saving is the last
 * step in both, so a failure while building or merging comes before anything is written.
 */
#include "core/architecture/architecture_workbook.h"

#include <map>
#include <optional>
#include <utility>

#include "core/architecture/architecture_values.h"
#include "core/architecture/architecture_workbook_templates.h"
#include "core/architecture/element_sheets.h"
#include "core/architecture/masonry_sheet.h"
#include "core/architecture/procurement_sheet.h"
#include "core/architecture/summary_sheet.h"
#include "core/common/errors.h"
#include "core/xlsx/file_access.h"

namespace kalvoro::architecture {

namespace fs = std::filesystem;
using xlsx::Workbook;
using xlsx::Worksheet;

namespace {

const char* const kNoItems = "Tidak ada item architecture untuk diexport.";

// The generated sheets in workbook order, with the columns each one writes.
struct GeneratedSheet {
  std::string name;
  int first_column;
  int last_column;
};

// The list order is also the sheet order that an update restores, and each name must match a sheet
// of the freshly built workbook. A range that is too narrow leaves old cells behind, and one that
// is too wide clears cells the user owns.
std::vector<GeneratedSheet> generated_sheets() {
  // Tables start in column 2, so n headers end in column 1 + n: five headers fill columns 2 to 6.
  auto last = [](const ElementSheetSpec& spec) { return 1 + static_cast<int>(spec.headers.size()); };
  return {{"SUMMARY", 1, 7},
          {_MASONRY_WALL_SHEET_TITLE, 2, 33},
          {"PROCUREMENT", 2, 7},
          {ceiling_sheet_spec().name, 2, last(ceiling_sheet_spec())},
          {paint_sheet_spec().name, 2, last(paint_sheet_spec())},
          {opening_sheet_spec().name, 2, last(opening_sheet_spec())}};
}

// Both ranges include their ends, so touching in one column is enough: a merge over columns 6 to 8
// overlaps 1 to 7.
bool overlaps_columns(const xlsx::CellRange& range, int first, int last) {
  return range.first_column <= last && first <= range.last_column;
}

// Writes the generated columns of `fresh` over the same columns of `target`: those columns
// are emptied on every row first, then take the fresh cells, merges, widths, the fresh
// rows' heights, the panes and the print area.
void rewrite_columns(Worksheet& target, const Worksheet& fresh, const Workbook& fresh_book, Workbook& target_book,
                     int first, int last) {
  // Positions are gathered first and removed afterwards, so the cells are not changed while they
  // are being walked.
  std::vector<std::pair<int, int>> stale;
  target.for_each_cell([&](int row, int column, const xlsx::CellValue&) {
    if (column >= first && column <= last) stale.emplace_back(row, column);
  });
  for (const xlsx::CellRange range : target.merged_ranges()) {
    // A merge that only partly reaches into the generated columns is undone as a whole, because it
    // would otherwise cover cells written below.
    if (overlaps_columns(range, first, last)) target.unmerge_cells(range);
  }
  for (const auto& [row, column] : stale) target.remove_cell(row, column);

  // A style number has meaning only within its own workbook, so each fresh look is registered in
  // the target workbook and its new number used. The map does this once per look instead of once
  // per cell.
  std::map<xlsx::StyleId, xlsx::StyleId> looks;  // fresh look to the target's number
  fresh.for_each_cell([&](int row, int column, const xlsx::CellValue& value) {
    if (column < first || column > last) return;
    const xlsx::StyleId id = fresh.style_id(row, column);
    auto look = looks.find(id);
    if (look == looks.end()) look = looks.emplace(id, target_book.style_id(fresh_book.style(id))).first;
    target.set_value(row, column, value);
    target.set_style_id(row, column, look->second);
  });
  for (const xlsx::CellRange& range : fresh.merged_ranges()) {
    if (overlaps_columns(range, first, last)) target.merge_cells(range);
  }
  for (int column = first; column <= last; ++column) target.set_column_width(column, fresh.column_width(column));
  // Heights apply to the whole row, including the user's columns beside the table. Rows that held
  // data before but are not laid out in the fresh sheet keep their old height.
  for (int row : fresh.laid_out_rows()) target.set_row_height(row, fresh.row_height(row));
  target.set_frozen_panes(fresh.frozen_panes());
  target.set_print_area(fresh.print_area());
}

Workbook open_linked(const fs::path& path) {
  try {
    return Workbook::open(path);
  } catch (const xlsx::FileLockedError&) {
    // Handlers are tried in order, so the locked case stands before the general one to keep its
    // own advice to close the file.
    throw OperationError("Workbook Excel sedang terbuka atau terkunci:\n" + path.string() +
                         "\n\nTutup file tersebut lalu coba lagi.");
  } catch (const std::exception& error) {
    throw OperationError("Gagal membaca workbook Excel:\n" + path.string() + "\n\n" + error.what());
  }
}

}  // namespace

Workbook _build_architecture_export_workbook(const Json& project, const std::vector<ArchitectureItemResult>& items) {
  if (items.empty()) throw InvalidInputError(kNoItems);
  Workbook book = _load_architecture_template_workbook();
  // Only read for its looks, and let go when the build ends, whatever happens.
  const Workbook summary_template = _load_architecture_summary_template_workbook();
  _prepare_architecture_workbook(book, _ARCHITECTURE_TEMPLATE_SHEET);
  // This reference points into summary_template, which therefore has to live until the summary
  // sheet is built.
  const Worksheet& summary_look = summary_template.sheet(_ARCHITECTURE_SUMMARY_TEMPLATE_SHEET);

  // The masonry sheet first: once finished it is the look of the simple sheets.
  Worksheet& masonry = _build_masonry_template_sheet(book, book.sheet(_ARCHITECTURE_TEMPLATE_SHEET), project,
                                                     _masonry_rows(_sheet_rows_for_items(items, "masonry_wall")));
  _build_summary_sheet(book, summary_look, project, items);
  _build_procurement_sheet(book, masonry, project, items);
  const Json& name = _payload_value(project, "name");
  // Wall finishes aside, ceiling and paint rows come from items of their own type, while
  // _opening_rows receives the whole list. Types without items still get a sheet, because an
  // update looks up each generated sheet by name.
  const std::pair<const ElementSheetSpec*, std::vector<SheetRow>> element_sheets[] = {
      {&ceiling_sheet_spec(), _ceiling_rows(_sheet_rows_for_items(items, "ceiling"))},
      {&paint_sheet_spec(), _paint_rows(_sheet_rows_for_items(items, "paint"))},
      {&opening_sheet_spec(), _opening_rows(items)},
  };
  for (const auto& [spec, rows] : element_sheets) {
    _build_simple_template_sheet(book, masonry, spec->name, name, spec->headers, rows, spec->widths);
  }
  book.set_active_sheet("SUMMARY");
  return book;
}

fs::path export_architecture_excel(const fs::path& file_path, const Json& project,
                                   const std::vector<ArchitectureItemResult>& items, const Json&, const Json&) {
  Workbook book = _build_architecture_export_workbook(project, items);
  return _save_workbook_safe(book, file_path);
}

fs::path update_architecture_excel(const fs::path& file_path, const Json& project,
                                   const std::vector<ArchitectureItemResult>& items, const Json&, const Json&) {
  // Runs before the results are looked at, so a wrong or unmarked file is reported first even when
  // there are no items.
  validate_architecture_excel_workbook(file_path);
  if (items.empty()) throw InvalidInputError(kNoItems);
  Workbook fresh = _build_architecture_export_workbook(project, items);
  Workbook linked = open_linked(file_path);
  size_t position = 0;
  for (const GeneratedSheet& generated : generated_sheets()) {
    Worksheet* target = linked.find_sheet(generated.name);
    // A generated sheet the user deleted is created again at its place instead of failing the
    // update.
    if (!target) target = &linked.add_sheet(generated.name, position);
    // Positions 0 to 5 are filled in turn, which puts the generated sheets back in front and
    // leaves the user's own sheets behind them.
    linked.move_sheet(generated.name, position++);
    rewrite_columns(*target, fresh.sheet(generated.name), fresh, linked, generated.first_column,
                    generated.last_column);
  }
  linked.set_active_sheet("SUMMARY");
  return _save_workbook_safe(linked, file_path);
}

}  // namespace kalvoro::architecture
