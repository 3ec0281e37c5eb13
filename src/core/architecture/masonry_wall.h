#pragma once
// One masonry wall item: its gross and net wall area after openings and the concrete
// members set into it, volume, blocks and mortar or block adhesive, the finishes of its
// faces, its practical columns and beams, its main-column deductions and, for a wall drawn
// in the sketch, one row per segment. Everything computed is written into the result's
// data under the mwComputed... keys the outputs and the masonry form read.
#include "core/architecture/item_results.h"
#include "core/common/json.h"

namespace kalvoro::architecture {

// openings: the opening results by host; the wall deducts those under ("masonry_wall",
// its mark) flagged opDeductWall. Fails with InvalidInputError on a sketch row that is not
// a map.
ArchitectureItemResult _calculate_masonry_wall(const Json& payload, const OpeningLookup& openings);

}  // namespace kalvoro::architecture
