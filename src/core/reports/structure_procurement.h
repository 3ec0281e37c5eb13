#pragma once
// What the project has to buy: concrete by grade, the working floor (B0), the mix-design
// materials, steel by diameter in kilograms and stock bars, plywood, timber and blocks,
// and the PROCUREMENT sheet of the structural workbook built from these rows.
//
// The rows read the results as computed (not split per span); quantities that come to
// nothing are left out.
#include <optional>
#include <vector>

#include "core/common/json.h"
#include "core/engine/records.h"
#include "core/reports/structure_rows.h"
#include "core/xlsx/workbook.h"

namespace kalvoro::reports {

// CATEGORY, MATERIAL, SPECIFICATION, UNIT, QTY, NOTES. QTY is a whole number for the
// units "btg", "lbr" and "pcs", a real at 3 decimals for "m3" and at 2 otherwise.
using ProcurementRow = ReportRow;

// Missing totals are computed with aggregate_project_data over the results; missing
// material totals from the concrete rows of the expanded results.
std::vector<ProcurementRow> _build_structure_procurement_rows(
    const std::vector<engine::CalculationResult>& items, const engine::LossFactors& loss,
    const engine::ReuseFactors& reuse, const std::optional<engine::AggregatedTotals>& totals = std::nullopt,
    const std::optional<MaterialTotals>& materials = std::nullopt);

// Replaces any "PROCUREMENT" sheet by a new one after all others: title and project name
// over B to H, the header in row 4 and one line per row from row 5 ("Belum ada data
// procurement." when there are none). The title, project line, header and body cells
// take the looks of B1, B2, B6 and B7 of `look_sheet` (the SUMMARY sheet).
void _build_structure_procurement_sheet(xlsx::Workbook& workbook, const Json& project,
                                        const std::vector<ProcurementRow>& rows, const xlsx::Worksheet& look_sheet);

}  // namespace kalvoro::reports
