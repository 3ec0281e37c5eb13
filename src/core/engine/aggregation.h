#pragma once
// Project totals: a pure function of a list of results and the loss and reuse factors.
#include <optional>
#include <vector>

#include "core/engine/records.h"

namespace kalvoro::engine {

// Sums the results into one AggregatedTotals; absent factors take their defaults.
// The results are not changed.
AggregatedTotals aggregate_project_data(const std::vector<CalculationResult>& items,
                                        const std::optional<LossFactors>& loss = std::nullopt,
                                        const std::optional<ReuseFactors>& reuse = std::nullopt);

// Plywood sheets and timber pieces for a plywood formwork area (m²).
FormworkMaterials calculate_formwork_materials(double formwork_area, const ReuseFactors& reuse);

// The stirrup entries of one result: its stirrup_segments when not empty, else one
// entry per present, non-empty zone map of its StirrupData (support, then midspan).
std::vector<StirrupEntry> _iter_stirrup_segment_entries(const CalculationResult& item);

}  // namespace kalvoro::engine
