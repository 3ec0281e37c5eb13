#pragma once
#include "core/engine/calculator.h"
#include "core/engine/records.h"
#include "core/engine/stairs_payload.h"

namespace kalvoro::engine {

// Slope length of a stair flight: sqrt(run^2 + rise^2) with both set, 1.2 x run with only a
// run, else 0.
double _resolve_slant(double run, double rise);

// The stairs calculation on the payload struct (Calculator::calculate_stairs reads the
// payload into one and calls this).
CalculationResult calculate_stairs_payload(const Calculator& calculator, const StairsPayload& data);

}  // namespace kalvoro::engine
