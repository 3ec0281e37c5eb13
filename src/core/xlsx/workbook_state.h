#pragma once
// What the sheets of a workbook share: the table of looks and the shared strings as the
// file wrote them. Internal to the workbook layer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/xlsx/style_table.h"
#include "core/xlsx/worksheet.h"

namespace kalvoro::xlsx {

namespace detail {
class ZipPackage;
}  // namespace detail

// What one workbook may hold once read. Counted on the raw parts before they are parsed,
// so an oversized file is refused before it costs memory.
struct ReadLimits {
  size_t max_shared_strings = 1'000'000;
  size_t max_rows = 0;   // all sheets together
  size_t max_cells = 0;  // all sheets together
  size_t max_file_bytes = 0;  // the file as it lies on disk
  size_t max_part_bytes = 0;  // one part, inflated
  size_t max_inflated_bytes = 0;  // all parts, inflated
};

// What reading a row and a cell costs at most while its sheet is parsed and then held
// (the parsed XML, the cell and its row in the sheet), measured on the structural workbook
// when a sheet was parsed as one tree. Read a slice of rows at a time it costs less; the
// limits stay where they were.
inline constexpr size_t kBytesPerReadRow = 256;
inline constexpr size_t kBytesPerReadCell = 320;

// The limits for a machine whose memory a workbook may fill this far: rows and cells at
// their cost, parts at a quarter. A structural workbook of 20,000 elements (2.3 million
// cells, 150,000 rows) needs some 750 MB; the machine's own limits give a workbook half
// of the physical memory, and never less than 2 GB, so that the program's own workbooks
// open on any desktop and a file that would exhaust it is refused.
ReadLimits read_limits_for(size_t memory_bytes);
// The limits of this machine, or those a test put in place.
const ReadLimits& read_limits();

namespace testing_hooks {
// Limits that replace the machine's while set, so that tests can reach them with small files.
std::optional<ReadLimits>& read_limits_override();
}  // namespace testing_hooks

struct WorkbookState {
  struct SharedString {
    std::string text;
    std::string rich_xml;  // the whole <si> item when it carries runs or phonetics, else empty
  };

  detail::StyleTable styles;
  std::vector<SharedString> strings;
  std::vector<std::unique_ptr<Worksheet>> sheets;
  // The package the sheets were read from, where each sheet finds its part when it is
  // first used.
  detail::ZipPackage* package = nullptr;
  bool read_only = false;
  // Set when cells with formulas moved or went away: the stored calculation order no
  // longer matches the sheets and is dropped on save.
  bool calc_chain_stale = false;

  std::unique_ptr<Worksheet> make_sheet(std::string name) {
    return std::unique_ptr<Worksheet>(new Worksheet(*this, std::move(name)));
  }
};

}  // namespace kalvoro::xlsx
