#pragma once
// The structural workbook: a project's quantities written into the template's own sheets.
// A new export loads the template workbook and saves it under the chosen path; an update
// loads the linked workbook, fills it again and puts it back in place. SUMMARY, BETON,
// BESI BETON and FORMWORK are filled where their anchors ("NO", "TOTAL", "RINGKASAN
// FORMWORK" in column B) stand, their data blocks grown or shrunk row by row; PROCUREMENT
// is built anew at the end. Every other sheet is left as it was.
//
// A workbook is only ever written whole: everything is filled in memory first, and the
// file is written to a temporary file beside the target and renamed over it once
// complete, so a failed export or update never leaves a half-written or lost workbook.
#include <filesystem>
#include <optional>
#include <vector>

#include "core/common/json.h"
#include "core/engine/records.h"
#include "core/reports/structure_procurement.h"
#include "core/reports/structure_rows.h"
#include "core/xlsx/workbook.h"

namespace kalvoro::reports {

// Makes a new workbook from `template_path` (else the first template found) filled with
// the results and saves it to `file_path` (folders are created, a file there is
// replaced). `project` holds `name`, `location` and `date`; `items` are the current
// results, not split per span. Returns the saved path.
// Throws InvalidInputError "Tidak ada item untuk diexport." for no results and for a
// template that lacks a sheet or an anchor; the template search and load failures pass
// on unchanged; OperationError when the file cannot be written (locked or otherwise).
std::filesystem::path export_project_excel(const std::filesystem::path& file_path, const Json& project,
                                           const std::vector<engine::CalculationResult>& items,
                                           const engine::LossFactors& loss, const engine::ReuseFactors& reuse,
                                           const std::optional<std::filesystem::path>& template_path = std::nullopt);

// Fills the linked workbook at `file_path` again and saves it over itself; returns the
// path. Throws InvalidInputError "Tidak ada item untuk diupdate ke Excel." for no
// results, NotFoundError "Workbook linked tidak ditemukan:\n{path}" when the file is
// gone, OperationError when it is locked or cannot be read or written; InvalidInputError
// when it lacks a sheet or an anchor. On any failure the file on disk is left as it was.
std::filesystem::path update_project_excel(const std::filesystem::path& file_path, const Json& project,
                                           const std::vector<engine::CalculationResult>& items,
                                           const engine::LossFactors& loss, const engine::ReuseFactors& reuse);

// Where the workbook being filled came from: widths taken afresh from a template or a
// reference are widened for the summary once; a linked workbook's own widths already were.
enum class RenderSource { template_copy, linked_workbook };

// Fills an open workbook in memory (see export_project_excel for the failures).
void _render_project_excel_workbook(xlsx::Workbook& workbook, const Json& project,
                                    const std::vector<engine::CalculationResult>& items,
                                    const engine::LossFactors& loss, const engine::ReuseFactors& reuse,
                                    RenderSource source = RenderSource::template_copy);

// Creates the target's folders and writes the workbook atomically; returns the path.
// OperationError "File Excel sedang terbuka atau terkunci:..." when the system refuses the
// write, "Gagal menyimpan file Excel ke path berikut:..." for any other failure.
std::filesystem::path _save_workbook_safe(xlsx::Workbook& workbook, const std::filesystem::path& path);

// Everything the sheets show, computed once per rendering.
struct StructureWorkbookData {
  engine::AggregatedTotals totals;         // of the results as computed
  ConcreteRows concrete;                   // of the expanded results
  std::vector<ReportRow> schedule;         // bar bending schedule, 14 fields
  std::vector<ReportRow> formwork;
  std::vector<ProcurementRow> procurement;
  double steel_nett_weight = 0.0;          // sum of the schedule's WEIGHT fields
  double steel_weight_with_loss = 0.0;     // sum over the project's diameters
};
StructureWorkbookData _build_structure_workbook_data(const std::vector<engine::CalculationResult>& items,
                                                     const engine::LossFactors& loss,
                                                     const engine::ReuseFactors& reuse);

// The SUMMARY sheet replaced by a copy of the reference workbook's SUMMARY (widths,
// heights, hidden flags, merges, cells with looks and values), put first.
void _rebuild_summary_sheet_from_reference(xlsx::Workbook& workbook, const std::filesystem::path& reference_path);

// The sheet fillers, in the order the rendering runs them.
void _fill_summary_sheet(xlsx::Worksheet& sheet, const Json& project, const StructureWorkbookData& data,
                         const std::optional<std::filesystem::path>& look_path, bool widen_all_columns);
void _fill_beton_sheet(xlsx::Worksheet& sheet, const StructureWorkbookData& data);
// Returns the first data row.
int _fill_besi_beton_sheet(xlsx::Worksheet& sheet, const StructureWorkbookData& data);
void _fill_formwork_sheet(xlsx::Worksheet& sheet, const StructureWorkbookData& data);

}  // namespace kalvoro::reports
