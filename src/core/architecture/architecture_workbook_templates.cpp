/*
 * Finds and loads the two template workbooks and supplies the building blocks for sheets that copy
 * their look. A loader tries its candidate paths in order, _prepare_architecture_workbook then
 * strips the masonry template to one sheet, and _build_simple_template_sheet puts a titled table
 * together from the geometry, title and style helpers. Styles are registered with the workbook
 * once and applied by number to many cells. The marker check at the end decides whether an
 * existing file may be updated as a linked workbook.
 */
#include "core/architecture/architecture_workbook_templates.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "core/architecture/calc_bank_rows.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/reports/report_files.h"

namespace kalvoro::architecture {

namespace fs = std::filesystem;
using xlsx::CellStyle;
using xlsx::Workbook;
using xlsx::Worksheet;

namespace {

const std::string kMasonryTemplateName = "Format export excel.xlsx";
const std::string kMasonryFallbackTemplateName = "contoh form summary masonry walls.xlsx";

// The error-code overload keeps a vanished or unreadable working folder from throwing; "." then
// stands in for it.
fs::path working_folder() {
  std::error_code ec;
  fs::path folder = fs::current_path(ec);
  return ec ? fs::path(".") : folder;
}

fs::path resolved_parent(const fs::path& folder) {
  std::error_code ec;
  // The folder is resolved before its parent is taken because parent_path works on the text alone:
  // for "app/.." it would give "app". If resolving fails, the path is used as it stands.
  fs::path resolved = fs::weakly_canonical(folder, ec);
  return (ec ? folder : resolved).parent_path();
}

Workbook load_first_existing(const std::vector<fs::path>& candidates, const std::string& kind) {
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    // With the error code, a candidate whose existence cannot be determined counts as absent and
    // the search moves on.
    if (fs::exists(candidate, ec)) return Workbook::open(candidate);
  }
  std::string message = "Template " + kind + " architecture tidak ditemukan. Path yang dicek:";
  for (const fs::path& candidate : candidates) message += "\n" + candidate.string();
  throw NotFoundError(message);
}

// The template's look of a cell with the table's edge, and where asked centred.
CellStyle table_style(const Worksheet& source, int row, int column) {
  // This is a copy, so the template cell keeps its own edge. Only the border is replaced here;
  // centring is left to _centred_style.
  CellStyle style = source.style(row, column);
  style.border = _TABLE_BORDER;
  return style;
}

}  // namespace

CellStyle _centred_style(CellStyle style, bool wrap) {
  style.alignment.horizontal = "center";
  style.alignment.vertical = "center";
  style.alignment.wrap_text = wrap;
  return style;
}

xlsx::CellValue _as_stored_cell(const Json& stored) {
  // Whole numbers are tested first because is_number is true of them as well and would turn a
  // stored 3 into 3.0.
  if (stored.is_number_integer()) return stored.get<long long>();
  if (stored.is_number()) return stored.get<double>();
  if (stored.is_string()) return stored.get<std::string>();
  if (stored.is_boolean()) return stored.get<bool>();
  // Besides a missing value, lists and maps also end up here as 0.0.
  return 0.0;
}

// Differs from _safe_int in two ways: the text "2.5" gives 2 instead of a default, and a number
// too large is limited instead of refused, so 1e30 gives 9200000000000000000.
long long _truncated_whole(const Json& value) {
  const double number = _safe_float(value, 0.0);
  if (!std::isfinite(number)) return 0;
  constexpr double kLimit = 9.2e18;  // inside the range of a long long
  // Clamping comes before the cast, since converting a real outside the range of a long long is
  // undefined. Cutting goes toward zero, so -2.7 gives -2.
  return static_cast<long long>(std::trunc(std::clamp(number, -kLimit, kLimit)));
}

std::vector<fs::path> ARCHITECTURE_TEMPLATE_PATHS() {
  // The paths are worked out on each call, so a changed working folder is taken into account.
  const fs::path program = reports::template_program_dir();
  return {program / kMasonryTemplateName, program / kMasonryFallbackTemplateName,
          resolved_parent(program) / kMasonryTemplateName, working_folder() / kMasonryTemplateName};
}

std::vector<fs::path> ARCHITECTURE_SUMMARY_TEMPLATE_PATHS() {
  const fs::path program = reports::template_program_dir();
  const std::string& name = reports::ARCHITECTURE_SUMMARY_STYLE_TEMPLATE_NAME;
  return {program / name, resolved_parent(program) / name, working_folder() / name};
}

Workbook _load_architecture_template_workbook() {
  return load_first_existing(ARCHITECTURE_TEMPLATE_PATHS(), "export");
}

Workbook _load_architecture_summary_template_workbook() {
  return load_first_existing(ARCHITECTURE_SUMMARY_TEMPLATE_PATHS(), "summary");
}

Workbook& _prepare_architecture_workbook(Workbook& workbook, const std::string& template_sheet_name) {
  // Checked before any sheet is removed, so a workbook without the template sheet is left whole
  // when this throws.
  if (!workbook.has_sheet(template_sheet_name)) {
    throw InvalidInputError("Sheet template architecture tidak ditemukan: " + template_sheet_name);
  }
  for (const std::string& name : workbook.sheet_names()) {
    if (name != template_sheet_name) workbook.remove_sheet(name);
  }
  // The sheet that was active may be among those just removed, so the active one is set
  // afterwards.
  workbook.set_active_sheet(template_sheet_name);
  return workbook;
}

void _copy_cell_style(const Worksheet& source, int source_row, int source_column, Worksheet& target, int target_row,
                      int target_column) {
  target.copy_style_from(source, source_row, source_column, target_row, target_column);
}

void _clear_sheet_values(Worksheet& sheet, int first_row, int first_column, int last_row, int last_column) {
  if (last_row <= 0) last_row = sheet.last_row();
  if (last_column <= 0) last_column = sheet.last_column();
  // The cells are collected first and emptied after the walk, so the visitor does not alter what
  // it is walking over. Cells that hold only a look are skipped, as there is nothing to empty.
  std::vector<std::pair<int, int>> filled;
  sheet.for_each_cell([&](int row, int column, const xlsx::CellValue& value) {
    if (row >= first_row && row <= last_row && column >= first_column && column <= last_column &&
        !xlsx::is_empty(value)) {
      filled.emplace_back(row, column);
    }
  });
  for (const auto& [row, column] : filled) sheet.clear_value(row, column);
}

void _copy_base_geometry(const Worksheet& template_sheet, Worksheet& target, int data_columns,
                         const std::vector<double>& custom_widths) {
  target.set_column_width(1, template_sheet.column_width(1));
  for (int k = 0; k < data_columns; ++k) {
    double width = 13.0;
    // Custom widths may be fewer than the columns. With three columns and one custom width of 20,
    // B gets 20 while C and D take the template's width, or 13.0 where that is unset or zero. A
    // custom width of zero is used as given.
    if (static_cast<size_t>(k) < custom_widths.size()) {
      width = custom_widths[static_cast<size_t>(k)];
    } else if (std::optional<double> own = template_sheet.column_width(2 + k); own && *own != 0.0) {
      width = *own;
    }
    target.set_column_width(2 + k, width);
  }
  for (int row : {1, 4, 5, 6}) {
    // A row without a height of its own in the template is left at the target's default.
    if (std::optional<double> height = template_sheet.row_height(row)) target.set_row_height(row, height);
  }
  // Freezes rows 1 to 5 and column A. A sheet whose data start higher has to set its own panes
  // after this call, as _build_simple_template_sheet does.
  target.set_frozen_panes(xlsx::CellRef{6, 2});
}

void _apply_title_block(Worksheet& target, const Worksheet& template_sheet, const std::string& title,
                        const Json& project_name) {
  target.set_value(1, 2, title);
  _copy_cell_style(template_sheet, 1, 2, target, 1, 2);
  target.set_value(2, 2, _safe_text(project_name));
  _copy_cell_style(template_sheet, 2, 2, target, 2, 2);
}

Worksheet& _build_simple_template_sheet(Workbook& workbook, const Worksheet& template_sheet,
                                        const std::string& sheet_name, const Json& project_name,
                                        const std::vector<std::string>& headers, const std::vector<SheetRow>& rows,
                                        const std::vector<double>& widths) {
  Worksheet& sheet = workbook.add_sheet(sheet_name);
  const int header_count = static_cast<int>(headers.size());
  // Has to come before the pane and row height settings below, which replace what it copies for
  // rows 4 and 5.
  _copy_base_geometry(template_sheet, sheet, header_count, widths);
  _apply_title_block(sheet, template_sheet, sheet_name, project_name);
  // These tables have a single header row, so data start in row 5, although their look and height
  // are taken from row 6 of the template.
  sheet.set_frozen_panes(xlsx::CellRef{5, 2});
  sheet.set_row_height(4, 35.0);
  const double data_height = template_sheet.row_height(6).value_or(20.1);
  sheet.set_row_height(5, data_height);

  // Each header uses the look of the template's B4, whatever its column, so one style number
  // serves the whole row.
  const xlsx::StyleId header_style = workbook.style_id(_centred_style(table_style(template_sheet, 4, 2), true));
  for (int k = 0; k < header_count; ++k) {
    sheet.set_value(4, 2 + k, headers[static_cast<size_t>(k)]);
    sheet.set_style_id(4, 2 + k, header_style);
  }
  if (rows.empty()) {
    // The placeholder keeps an empty table recognisable; the return below skips the print area.
    sheet.set_value(5, 2, std::string("Belum ada data."));
    sheet.set_style(5, 2, table_style(template_sheet, 6, 2));
    return sheet;
  }

  // One look per column, resolved once: the template's row-6 cell of the same column (its
  // last column where it is narrower), B6 beyond the headers.
  const int template_last = std::max(2, template_sheet.last_column());
  std::vector<xlsx::StyleId> column_styles;
  const xlsx::StyleId beyond_style = workbook.style_id(table_style(template_sheet, 6, 2));
  for (int k = 0; k < header_count; ++k) {
    column_styles.push_back(workbook.style_id(table_style(template_sheet, 6, std::min(2 + k, template_last))));
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    const int row = 5 + static_cast<int>(r);
    sheet.set_row_height(row, data_height);
    for (size_t k = 0; k < rows[r].size(); ++k) {
      const int column = 2 + static_cast<int>(k);
      sheet.set_value(row, column, rows[r][k]);
      // A row may hold more cells than there are headers; the extra ones take the B6 look instead
      // of reading past the end of column_styles.
      sheet.set_style_id(row, column, k < column_styles.size() ? column_styles[k] : beyond_style);
    }
  }
  // The last data row is 4 plus the number of rows: three rows under five headers give B1:F7.
  // Counting at least one header keeps the range from ending to the left of column B, where it
  // starts.
  sheet.set_print_area(xlsx::make_range(1, 2, 4 + static_cast<int>(rows.size()), 1 + std::max(header_count, 1)));
  return sheet;
}

// The result points into the caller's list, so that list must outlive it and must not be changed
// meanwhile. Types are compared exactly, including case.
std::vector<const ArchitectureItemResult*> _sheet_rows_for_items(const std::vector<ArchitectureItemResult>& items,
                                                                 std::string_view element_type) {
  std::vector<const ArchitectureItemResult*> kept;
  for (const ArchitectureItemResult& item : items) {
    if (item.element_type == element_type) kept.push_back(&item);
  }
  return kept;
}

fs::path validate_architecture_excel_workbook(const fs::path& path) {
  // Read whole and let go when this scope ends, whether the checks pass or not.
  const Workbook workbook = reports::_open_workbook_to_check(path);
  // The sheet is looked up without throwing so that a missing SUMMARY gets its own message,
  // separate from the one for a missing marker.
  const Worksheet* summary = workbook.find_sheet(_ARCHITECTURE_SUMMARY_TEMPLATE_SHEET);
  if (!summary) throw InvalidInputError("Sheet SUMMARY tidak ditemukan.");
  if (trim(xlsx::text_of(summary->value(1, 1))) != ARCHITECTURE_WORKBOOK_MARKER) {
    throw InvalidInputError("Workbook ini bukan file linked Architecture dari Kalvoro.");
  }
  return path;
}

}  // namespace kalvoro::architecture
