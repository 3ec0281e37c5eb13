#pragma once
// "PROCUREMENT", the purchase list of the architecture workbook: one row per material to
// order, summed over the project (blocks by wall type, adhesive, practical column and beam
// concrete, default plaster and skim coat, wall finishes, wiremesh, practical column and
// beam bars in 12 m stock bars, ceiling boards and profiles, paint per type).
#include <string>
#include <vector>

#include "core/architecture/item_results.h"
#include "core/common/json.h"
#include "core/xlsx/cell_value.h"
#include "core/xlsx/workbook.h"

namespace kalvoro::architecture {

struct ProcurementRow {
  std::string category;
  std::string material;
  std::string material_spec;
  std::string unit;
  // Whole for "btg", "lbr", "pcs" and "set"; else a real of three decimals for "m3" and
  // two for the rest.
  xlsx::CellValue quantity;
  std::string note;  // always empty
};

// The rows in their fixed order; materials whose total is zero are left out.
std::vector<ProcurementRow> _build_architecture_procurement_rows(const std::vector<ArchitectureItemResult>& items);

// The simple template sheet "PROCUREMENT" appended to the workbook.
xlsx::Worksheet& _build_procurement_sheet(xlsx::Workbook& workbook, const xlsx::Worksheet& template_sheet,
                                          const Json& project, const std::vector<ArchitectureItemResult>& items);

}  // namespace kalvoro::architecture
