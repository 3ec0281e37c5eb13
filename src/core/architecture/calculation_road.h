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
// type, give neither a result nor an issue. Nothing is kept between calls and the items
// are never changed.
#include <functional>
#include <string>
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

}  // namespace kalvoro::architecture
