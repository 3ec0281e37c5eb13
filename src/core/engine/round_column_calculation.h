#pragma once
// Helpers of Calculator::calculate_round_column: round columns with their spirals,
// alone or as stacks of levels.
#include <vector>

#include "core/common/json.h"
#include "core/engine/records.h"
#include "core/geometry/column_stack_rows.h"

namespace kalvoro::engine {

class Calculator;

// The stack levels of a payload's `roundColSegments` (map entries, tolerant values).
std::vector<RoundStackSegmentRow> _coerce_round_column_stack_segments(const Calculator& calculator,
                                                                      const Json& payload);

// A payload whose `roundColSegments` holds the stack. Fails with "Stack kolom bulat
// tidak memiliki segmen." without levels and with "Fase awal round stack hanya
// mendukung spiral seragam antar segmen." when the levels' spirals differ.
CalculationResult _calculate_round_column_stack(const Calculator& calculator, const Json& payload);

}  // namespace kalvoro::engine
