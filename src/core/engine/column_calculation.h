#pragma once
// Helpers of Calculator::calculate_column: rectangular and custom-profile columns,
// alone or as stacks of levels.
#include <vector>

#include "core/common/json.h"
#include "core/engine/column_payload.h"
#include "core/engine/records.h"
#include "core/geometry/column_stack_rows.h"

namespace kalvoro::engine {

class Calculator;

// The stack levels of a payload's `colSegments` (map entries, tolerant values).
std::vector<ColumnStackSegmentRow> _coerce_column_stack_segments(const Calculator& calculator, const Json& payload);
std::vector<ColumnStackSegmentRow> _coerce_column_stack_segments(const ColumnPayload& payload);

// A payload whose `colSegments` holds the stack; an empty stack fails with
// "Stack kolom tidak memiliki segmen.".
CalculationResult _calculate_column_stack(const Calculator& calculator, const Json& payload);
// The same with its stack rows already read from the payload.
CalculationResult calculate_column_stack_of(const Calculator& calculator, const ColumnPayload& payload,
                                            const std::vector<ColumnStackSegmentRow>& segments);

}  // namespace kalvoro::engine
