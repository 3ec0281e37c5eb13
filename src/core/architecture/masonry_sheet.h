#pragma once
// "MASONRY WALL & WALL FINISH", the second sheet of the architecture workbook: one row per
// computed wall segment (one per wall without segment rows) with its masonry quantities,
// its practical columns and the base finish on it, written over the masonry template's own
// sheet so that its looks carry over.
#include <vector>

#include "core/architecture/architecture_workbook_templates.h"
#include "core/architecture/item_results.h"
#include "core/common/json.h"
#include "core/xlsx/workbook.h"

namespace kalvoro::architecture {

// Rows of 32 values for the columns B to AG, from the masonry wall results in order.
std::vector<SheetRow> _masonry_rows(const std::vector<const ArchitectureItemResult*>& items);

// Rewrites the template sheet of the workbook in place as "MASONRY WALL & WALL FINISH"
// and returns it; `project`'s name goes to B2.
xlsx::Worksheet& _build_masonry_template_sheet(xlsx::Workbook& workbook, xlsx::Worksheet& template_sheet,
                                               const Json& project, const std::vector<SheetRow>& rows);

}  // namespace kalvoro::architecture
