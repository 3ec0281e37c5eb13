#pragma once
// The one entry of the architecture engine: every item of a project (or the one item a
// form previews) computed into its result, in three passes that follow the dependence
// between items rather than the list order: openings and ceilings first, then the masonry
// walls that deduct their openings, then the paint that takes its area from a wall or a
// ceiling.
//
// Input items are maps with "id" (a whole number, 0 when missing or unreadable),
// "element_type" (trimmed, lower-cased) and "data" (the payload; anything but a map counts
// as empty). Items of the types "wall_finish" and "floor_finish", and items without a
// type, give neither a result nor an issue. The items are never changed.
//
// A window that computes the same project again after each commit keeps the last
// calculation with what each result read (RecordedArchitectureCalculation) and hands it to
// the next one, which reuses every result whose item and inputs are unchanged.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/architecture/item_results.h"
#include "core/common/json.h"

namespace kalvoro::architecture {

// The calculation of each element type. An empty entry gives the item's result record
// without computed keys (architecture_result_header). A calculation fails by throwing;
// its message becomes the item's issue.
struct ArchitectureCalculators {
  std::function<ArchitectureItemResult(const Json& payload)> opening;
  std::function<ArchitectureItemResult(const Json& payload)> ceiling;
  std::function<ArchitectureItemResult(const Json& payload, const OpeningLookup& openings)>
      masonry_wall;
  std::function<ArchitectureItemResult(const Json& payload, const HostMaps& hosts,
                                       const OpeningLookup& openings)>
      paint;
};

// The engine's own calculations.
const ArchitectureCalculators& default_architecture_calculators();

struct ArchitectureCalculation {
  std::vector<ArchitectureItemResult> results;  // in input order
  // "{type} [ID {id}]: {message}" for each failed calculation (pass by pass, each in
  // input order), then "{type} [ID {id}]: tipe elemen tidak dikenali" for each unknown
  // type; each text once.
  std::vector<std::string> issues;
};

// items_data: a list of items; anything else counts as no items.
ArchitectureCalculation calculate_architecture_items(const Json& items_data);
ArchitectureCalculation calculate_architecture_items(const Json& items_data,
                                                     const ArchitectureCalculators& calculators);

// One stored item, read where it lies (it must outlive the calculation).
struct ArchitectureItemSource {
  long long id = 0;
  std::string_view element_type;  // as stored; trimmed and lower-cased like "element_type"
  const Json* data = nullptr;     // nullptr or anything but a map counts as empty
  // The store's number for the row as read (ItemRecord::revision): rows with one non-zero
  // number hold one type and identical payloads. 0: unknown, so never reused.
  std::size_t revision = 0;
};

// A calculation of the engine's own calculations, with what each of its results was
// computed from.
struct RecordedArchitectureCalculation {
  ArchitectureCalculation calculation;

  // Each input item, in input order.
  struct ItemTrace {
    long long id = 0;
    std::string element_type;
    std::size_t revision = 0;
    std::ptrdiff_t result = -1;  // index into calculation.results; -1: none
    HostKey paint_host;          // of a paint: the host and openings entry it read
  };
  std::vector<ItemTrace> items;
  // By openings entry: the revisions of its openings in lookup order. A wall reads the
  // entry of its own mark, a paint that of its host.
  std::map<HostKey, std::vector<std::size_t>> opening_revisions;
  // By host: the revision of the wall or ceiling whose result the hosts map gives (none
  // when no item is a paint, the only reader of hosts).
  std::map<HostKey, std::size_t> host_revisions;
  // How many items this calculation computed rather than reused.
  std::size_t computed_count = 0;
};

// The same results and issues, in the same order, as calculate_architecture_items over
// the same items, reusing each result of `previous` (which it takes apart) whose item has
// the same id, type and non-zero revision and whose inputs are unchanged: for a wall the
// openings that name its mark, for a paint its host's result and the openings that name
// the host. A failed item is always computed again. Besides the items, the calculations
// read only constant tables (the product libraries, the mix designs), so nothing else
// decides whether a result still holds.
RecordedArchitectureCalculation recalculate_architecture_items(const std::vector<ArchitectureItemSource>& items,
                                                               RecordedArchitectureCalculation previous = {});

}  // namespace kalvoro::architecture
