// The limits of a workbook read, from the memory of the machine.
#include <unistd.h>

#include <algorithm>

#include "core/xlsx/workbook_state.h"

namespace kalvoro::xlsx {

namespace {

// Written as size_t so that the shift is not done in int, which 2 GiB would overflow.
constexpr size_t kLeastBudget = size_t{2} << 30;

size_t physical_memory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for a value it cannot tell; the 0 returned here makes read_limits_for fall
  // back on kLeastBudget.
  if (pages <= 0 || page <= 0) return 0;
  return static_cast<size_t>(pages) * static_cast<size_t>(page);
}

}  // namespace

ReadLimits read_limits_for(size_t memory_bytes) {
  // 16 GiB of memory gives a budget of 8 GiB, and so 2 GiB for each byte limit; 3 GiB still gets
  // the 2 GiB floor.
  const size_t budget = std::max(kLeastBudget, memory_bytes / 2);
  ReadLimits limits;
  limits.max_rows = budget / kBytesPerReadRow;
  limits.max_cells = budget / kBytesPerReadCell;
  limits.max_part_bytes = budget / 4;
  limits.max_inflated_bytes = budget / 4;
  limits.max_file_bytes = budget / 4;
  return limits;
}

const ReadLimits& read_limits() {
  // Looked at on every call, ahead of the cached machine limits, so an override may be set or
  // cleared later.
  if (const auto& given = testing_hooks::read_limits_override()) return *given;
  static const ReadLimits machine = read_limits_for(physical_memory());
  return machine;
}

namespace testing_hooks {
std::optional<ReadLimits>& read_limits_override() {
  static std::optional<ReadLimits> limits;
  return limits;
}
}  // namespace testing_hooks

}  // namespace kalvoro::xlsx
