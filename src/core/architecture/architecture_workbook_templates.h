#pragma once
// The architecture workbook's templates and the helpers its sheet builders share: where
// the two template workbooks are looked for, cutting the masonry template down to its one
// sheet, copying looks and geometry from a template sheet, the titled table sheet on the
// template's look, the marker check of a linked workbook and the save.
//
// Neither template is ever written: the masonry template is loaded into memory, changed
// there and saved under the target path; the summary template is only read.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/architecture/item_results.h"
#include "core/reports/structure_workbook.h"
#include "core/xlsx/cell_value.h"
#include "core/xlsx/style.h"
#include "core/xlsx/workbook.h"

namespace kalvoro::architecture {

// A1 of "SUMMARY" in every workbook this program writes for an architecture project.
inline const std::string ARCHITECTURE_WORKBOOK_MARKER = "DRAVIK_ARCHITECTURE_WORKBOOK_V1";
inline const std::string _ARCHITECTURE_TEMPLATE_SHEET = "MASONRY WALL";
inline const std::string _ARCHITECTURE_SUMMARY_TEMPLATE_SHEET = "SUMMARY";
inline const std::string _MASONRY_WALL_SHEET_TITLE = "MASONRY WALL & WALL FINISH";

// The edge of every generated header and data cell.
inline const xlsx::BorderSide _THIN_SIDE{"thin", xlsx::Color::from_rgb("D6DFEC")};
inline const xlsx::Border _TABLE_BORDER = xlsx::Border::all(_THIN_SIDE);

// The candidates of the masonry template, in the order tried: "Format export excel.xlsx"
// and "contoh form summary masonry walls.xlsx" in the program folder, "Format export
// excel.xlsx" in the program folder's parent and in the working folder.
std::vector<std::filesystem::path> ARCHITECTURE_TEMPLATE_PATHS();
// "CONTOH FINAL SUMMARY EXCEL ARSITEK.xlsx" in the program folder, its parent and the
// working folder.
std::vector<std::filesystem::path> ARCHITECTURE_SUMMARY_TEMPLATE_PATHS();

// The first candidate that exists, loaded editable. A candidate that exists but cannot be
// read stops here with the workbook layer's error (the next is not tried); none existing
// throws NotFoundError "Template export architecture tidak ditemukan. Path yang dicek:"
// (or "Template summary architecture ...") and every candidate, one per line.
xlsx::Workbook _load_architecture_template_workbook();
xlsx::Workbook _load_architecture_summary_template_workbook();

// Keeps only the named sheet and makes it the active one. Throws InvalidInputError
// "Sheet template architecture tidak ditemukan: {name}" when the workbook lacks it.
xlsx::Workbook& _prepare_architecture_workbook(xlsx::Workbook& workbook, const std::string& template_sheet_name);

// The target cell takes the source cell's complete look; values are not touched.
void _copy_cell_style(const xlsx::Worksheet& source, int source_row, int source_column, xlsx::Worksheet& target,
                      int target_row, int target_column);

// The look centred horizontally and vertically, wrapping or not.
xlsx::CellStyle _centred_style(xlsx::CellStyle style, bool wrap);

// Empties every value in the rectangle (a last row or column of 0: the sheet's last used
// one); looks stay.
void _clear_sheet_values(xlsx::Worksheet& sheet, int first_row = 1, int first_column = 1, int last_row = 0,
                         int last_column = 0);

// Column A and the data columns from B (the k-th custom width, else the template's
// non-zero width of that column, else 13.0), the heights of rows 1, 4, 5 and 6 where the
// template sets them, panes frozen at B6.
void _copy_base_geometry(const xlsx::Worksheet& template_sheet, xlsx::Worksheet& target, int data_columns,
                         const std::vector<double>& custom_widths = {});

// B1 the title and B2 the project name ("-" when blank), in the template's B1 and B2 looks.
void _apply_title_block(xlsx::Worksheet& target, const xlsx::Worksheet& template_sheet, const std::string& title,
                        const Json& project_name);

using SheetRow = std::vector<xlsx::CellValue>;

// A stored payload value written unchanged (numbers keep being whole or real); a missing
// one as 0.0.
xlsx::CellValue _as_stored_cell(const Json& stored);
// The value read as a number (else 0) and cut toward zero.
long long _truncated_whole(const Json& value);

// A titled table appended to the workbook: headers in row 4 from column B, rows from row
// 5 in the template's row-6 looks, panes at B5, the print area over the table; without
// rows "Belum ada data." in B5 and no print area.
xlsx::Worksheet& _build_simple_template_sheet(xlsx::Workbook& workbook, const xlsx::Worksheet& template_sheet,
                                              const std::string& sheet_name, const Json& project_name,
                                              const std::vector<std::string>& headers,
                                              const std::vector<SheetRow>& rows,
                                              const std::vector<double>& widths = {});

// The items of exactly that element type, in their order.
std::vector<const ArchitectureItemResult*> _sheet_rows_for_items(const std::vector<ArchitectureItemResult>& items,
                                                                 std::string_view element_type);

// The same path when it names a linked architecture workbook: an .xlsx file (any case)
// that exists, can be read, has a "SUMMARY" sheet and the marker in its A1 (blanks around
// it allowed, case not). Otherwise throws, checking in that order: InvalidInputError for
// the suffix, NotFoundError, OperationError for a locked or unreadable file,
// InvalidInputError "Sheet SUMMARY tidak ditemukan." or "Workbook ini bukan file linked
// Architecture dari Kalvoro.". The path in the messages is the one given.
std::filesystem::path validate_architecture_excel_workbook(const std::filesystem::path& path);

// The save of the structural workbook, with its messages: folders created, written
// atomically, a locked file reported as such and left as it was.
using reports::_save_workbook_safe;

}  // namespace kalvoro::architecture
