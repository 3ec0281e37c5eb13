#pragma once
// "SUMMARY", the first sheet of the architecture workbook: the marker in A1 and three
// blocks of project totals side by side (masonry walls with their finishes and practical
// columns, ceilings, paint), made new on every build in the summary template's look.
#include <string>
#include <vector>

#include "core/architecture/item_results.h"
#include "core/common/json.h"
#include "core/xlsx/cell_value.h"
#include "core/xlsx/workbook.h"

namespace kalvoro::architecture {

struct SummaryBlockRow {
  std::string label;
  xlsx::CellValue value;  // a rounded real or a whole number
};

struct SummaryBlock {
  std::string header;
  int label_column = 2;
  int value_column = 3;
  std::vector<SummaryBlockRow> rows;
};

// The value rounded half to even on its exact value to `decimals` decimals (0.125 gives
// 0.12); 0 for a value that is empty or no number.
double _summary_numeric(const Json& value, int decimals = 2);
// The value rounded to a whole number, halves to the even neighbour (2.5 gives 2); 0 for a
// value that is empty or no number.
long long _summary_int(const Json& value);
// The number of 12 m stock bars that reach the total length; 0 for 0 m or less.
long long _steel_bar_count_from_length(double total_length_m);
// The sum of primary_qty per result title ("-" for a blank one) over the items of the
// type, titles in the order they first occur.
nlohmann::ordered_map<std::string, double> _summary_title_totals(const std::vector<ArchitectureItemResult>& items,
                                                                 const std::string& element_type);

// The 19 fixed masonry rows, then the other wall types, the other main bar diameters and
// the other stirrup diameters of the practical columns.
std::vector<SummaryBlockRow> _masonry_summary_rows(const std::vector<ArchitectureItemResult>& items);
std::vector<SummaryBlockRow> _ceiling_summary_rows(const std::vector<ArchitectureItemResult>& items);
std::vector<SummaryBlockRow> _paint_summary_rows(const std::vector<ArchitectureItemResult>& items);
// Masonry in B/C, ceiling in D/E, paint in F/G.
std::vector<SummaryBlock> _summary_blocks(const std::vector<ArchitectureItemResult>& items);

// Inserts "SUMMARY" as the first sheet, styled from the summary template's "SUMMARY" sheet;
// `project`'s name goes to B2.
xlsx::Worksheet& _build_summary_sheet(xlsx::Workbook& workbook, const xlsx::Worksheet& template_sheet,
                                      const Json& project, const std::vector<ArchitectureItemResult>& items);

}  // namespace kalvoro::architecture
