#pragma once
// Slope length of a stair flight: sqrt(run^2 + rise^2) with both set, 1.2 x run with only a
// run, else 0.
namespace kalvoro::engine {

double _resolve_slant(double run, double rise);

}  // namespace kalvoro::engine
