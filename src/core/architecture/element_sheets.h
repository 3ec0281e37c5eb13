#pragma once
// The rows of the CEILING, PAINT and OPENING sheets of the architecture workbook, with
// their headers and widths; OPENING also lists the openings drawn in the walls' sketches.
#include <string>
#include <vector>

#include "core/architecture/architecture_workbook_templates.h"
#include "core/architecture/item_results.h"

namespace kalvoro::architecture {

struct ElementSheetSpec {
  std::string name;
  std::vector<std::string> headers;
  std::vector<double> widths;
};

const ElementSheetSpec& ceiling_sheet_spec();
const ElementSheetSpec& paint_sheet_spec();
const ElementSheetSpec& opening_sheet_spec();

// One row per result of the type, in order. Stored inputs that read as no number are shown
// as stored and count 0 in the areas.
std::vector<SheetRow> _ceiling_rows(const std::vector<const ArchitectureItemResult*>& items);
std::vector<SheetRow> _paint_rows(const std::vector<const ArchitectureItemResult*>& items);
// The opening results, then the sketch openings of every masonry wall, each under its
// segment mark, "-OP" and its number within the wall.
std::vector<SheetRow> _opening_rows(const std::vector<ArchitectureItemResult>& items);

}  // namespace kalvoro::architecture
