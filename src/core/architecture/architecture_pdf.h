#pragma once
// The architecture report as a PDF: the six sheets of the architecture workbook, built in
// memory from the templates and the current results and never saved, printed as tables on
// A3 landscape pages with the sheets' texts, fills, borders, spans, fonts, alignments,
// row heights and column proportions.
#include <filesystem>
#include <string>
#include <vector>

#include "core/architecture/item_results.h"
#include "core/common/json.h"
#include "core/pdf/flowables.h"
#include "core/xlsx/worksheet.h"

namespace kalvoro::architecture {

// The regular and the bold face the report is set in.
struct ArchitectureFonts {
  std::string regular;
  std::string bold;
};

// Registers Calibri and Calibri Bold from the Windows font folder when their files are
// there and the names are not registered yet (registrations last for the process), then
// names each face: the Calibri face when registered, else Helvetica or Helvetica-Bold,
// each on its own. A Calibri file that is not a usable TrueType font throws OperationError.
ArchitectureFonts register_architecture_fonts();

// The value of a cell as a paragraph styled from the cell's look: its font size and
// weight, its colour (white on a dark solid fill when the text has no colour of its own
// or a near-black one) and its horizontal alignment. Nothing prints as a non-breaking
// space; numbers print in their shortest form ("123.0", "1e-05"), texts as stored.
pdf::Paragraph paragraph_for_cell(const xlsx::CellValue& value, const xlsx::CellStyle& style,
                                  const ArchitectureFonts& fonts);

// The sheet from row 4 and column B to its last row and column holding a value, as a
// table across the full frame width: merged ranges as spans,
// solid fills as backgrounds, borders as lines, fixed row heights, and its first
// `repeat_rows` rows repeated on every page.
pdf::Table worksheet_table(const xlsx::Worksheet& sheet, const ArchitectureFonts& fonts, int repeat_rows);

// Builds the architecture workbook in memory and writes its six sheets as a PDF at the
// path (missing folders created; an existing file replaced only once the new one is
// complete); returns the path as given. Throws InvalidInputError "Tidak ada item
// architecture untuk diexport." for no results, the template failures of the workbook
// build, and the failures of the font files and of writing; nothing is written then.
std::filesystem::path export_architecture_pdf(const std::filesystem::path& file_path, const Json& project,
                                              const std::vector<ArchitectureItemResult>& items);

}  // namespace kalvoro::architecture
