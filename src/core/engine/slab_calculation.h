#pragma once
// The bar lines of one slab bar set; the slab calculation builds its four meshes with it.
#include <string>
#include <vector>

#include "core/engine/calculator.h"
#include "core/engine/records.h"
#include "core/engine/slab_payload.h"

namespace kalvoro::engine {

struct SlabBarSet {
  std::string label;     // "Atas-X", "Atas-Y", "Bawah-X", "Bawah-Y"
  std::string position;  // "atas" or "bawah"
  std::string direction; // "X" or "Y"
  int dia = 10;          // mm
  double spacing_mm = 150.0;
  bool is_top_bar = false;
  int default_count = 0;       // rectangular count for all slabs, before truncation
  double default_length = 0.0; // rectangular net length, m
};

// Clipped pieces of equal length (to 6 decimals) make one line, longest first, marked
// "geometry-clipped"; without pieces the rectangular count and length make one line.
SteelList build_slab_rebar_items(const Calculator& calculator, const SlabBarSet& set,
                                 const std::vector<double>& pieces, double slab_qty, double fc,
                                 double fy);

// The slab calculation on the payload struct (Calculator::calculate_slab reads the payload
// into one and calls this).
CalculationResult calculate_slab_payload(const Calculator& calculator, const SlabPayload& data);

}  // namespace kalvoro::engine
