#pragma once
// What the sheets of a workbook share: the table of looks and the shared strings as the
// file wrote them. Internal to the workbook layer.
#include <memory>
#include <string>
#include <vector>

#include "core/xlsx/style_table.h"
#include "core/xlsx/worksheet.h"

namespace kalvoro::xlsx {

// What one workbook may hold once read: far above the program's own templates and
// reports, and far below what would exhaust a desktop machine. Counted on the raw parts
// before they are parsed, so an oversized file is refused before it costs memory.
inline constexpr size_t kMaxSharedStrings = 1'000'000;
inline constexpr size_t kMaxRows = 500'000;     // all sheets together
inline constexpr size_t kMaxCells = 2'000'000;  // all sheets together

struct WorkbookState {
  struct SharedString {
    std::string text;
    std::string rich_xml;  // the whole <si> item when it carries runs or phonetics, else empty
  };

  detail::StyleTable styles;
  std::vector<SharedString> strings;
  std::vector<std::unique_ptr<Worksheet>> sheets;
  bool read_only = false;
  // Set when cells with formulas moved or went away: the stored calculation order no
  // longer matches the sheets and is dropped on save.
  bool calc_chain_stale = false;

  std::unique_ptr<Worksheet> make_sheet(std::string name) {
    return std::unique_ptr<Worksheet>(new Worksheet(*this, std::move(name)));
  }
};

}  // namespace kalvoro::xlsx
