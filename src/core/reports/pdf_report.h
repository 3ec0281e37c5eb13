#pragma once
// The structural PDF report: the printable counterpart of the structural workbook, on
// A4 landscape pages in three sections (concrete with its mix-design materials, the bar
// bending schedule, formwork), each opened by the project's details and built from the
// same rows as the workbook and the same project totals.
#include <filesystem>
#include <string>

#include "core/common/json.h"
#include "core/engine/records.h"
#include "core/pdf/flowables.h"
#include "core/reports/structure_rows.h"

namespace kalvoro::reports {

// Writes the report to `file_path` (its folder is created when missing; an existing file
// is replaced) and returns the path. `project` holds `name`, `location`, `date`; `items`
// are the current results, not expanded. An empty result list throws InvalidInputError
// "Tidak ada item untuk diexport." before anything is written; a folder or file that
// cannot be written passes its error on.
std::filesystem::path export_project_pdf(const std::filesystem::path& file_path, const Json& project,
                                         const std::vector<engine::CalculationResult>& items,
                                         const engine::LossFactors& loss, const engine::ReuseFactors& reuse);

// The text a row value shows in a cell: texts unchanged, whole numbers in digits, reals in
// their shortest form with ".0" for whole reals (1.25, 2.0); nothing or blank text shows
// as one non-breaking space so that an empty cell keeps its height.
std::string pdf_text(const RowValue& value);

// The report's paragraph style of that name ("PdfCell", "PdfHead", ...); an unknown name
// throws InvalidInputError.
const pdf::ParagraphStyle& pdf_style(const std::string& name);

// A cell: a paragraph of the value's text in the named style.
pdf::Paragraph pdf_cell(const RowValue& value, const std::string& style_name);

}  // namespace kalvoro::reports
