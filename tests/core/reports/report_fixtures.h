#pragma once
// Hand-made results for the report tests: a small project with one element of most
// families, every number chosen so the expected figures can be worked out by hand.
#include <string>
#include <vector>

#include "core/engine/records.h"

namespace kalvoro::test {

using engine::CalculationResult;
using engine::make_steel_item;
using engine::SteelItem;

inline SteelItem bar(std::string type, int dia, int qty, double len, double len_net, int num_bars = 1) {
  SteelItem item;
  item.type = std::move(type);
  item.dia = dia;
  item.qty = qty;
  item.len = len;
  item.len_net = len_net;
  item.num_bars = num_bars;
  return item;
}

inline CalculationResult result(std::string code, std::string type, std::string concrete, double volume, int qty = 1) {
  CalculationResult item;
  item.code = code;
  item.mark = code;
  item.floor = "-";
  item.grid = "-";
  item.qty = qty;
  item.type = std::move(type);
  item.concrete = std::move(concrete);
  item.volume = volume;
  return item;
}

inline engine::StirrupEntry stirrup_entry(std::string type, int dia, int count, double length, double width,
                                          double height, double cover) {
  engine::StirrupEntry entry;
  entry.type = std::move(type);
  entry.zone = "support";
  entry.dia = dia;
  entry.count = count;
  entry.length = length;
  entry.width = width;
  entry.height = height;
  entry.cover = cover;
  return entry;
}

inline CalculationResult fixture_beam() {
  auto item = result("B-01", "Beam", "K250", 0.36);
  item.grid = "A/1-2";
  item.steel = {make_steel_item(bar("Tul. Atas Kontinu 2D13", 13, 2, 7.35, 6.9)),
                make_steel_item(bar("Tul. Bawah Kontinu 3D16", 16, 3, 15.0, 14.2, 2))};
  engine::StirrupData stirrup;
  stirrup.support = engine::StirrupZone{.dia = 10, .count = 20, .space = 0.1, .length = 1.1, .zone = "support"};
  stirrup.midspan = engine::StirrupZone{.dia = 10, .count = 15, .space = 0.15, .length = 1.1, .zone = "midspan"};
  stirrup.width = 0.25;
  stirrup.height = 0.4;
  stirrup.cover = 0.025;
  stirrup.total_count = 35;
  item.stirrup = stirrup;
  item.formwork = 3.6;
  return item;
}

// Footing whose working floor is plastic sheeting ("Plastik" as typed, 5 cm).
inline CalculationResult fixture_footing() {
  auto item = result("F-01", "Footing", "K225", 0.6);
  auto bottom = make_steel_item(bar("Tul. Bawah X D13-150", 13, 14, 1.7, 1.4));
  item.steel = {bottom};
  item.steel_layer2 = {bottom};  // the same record: counted once
  item.b0_volume = 0.1;
  item.formwork = 1.2;
  item.formwork_type = "batako";
  item.source_data = Json{{"footB0Type", "Plastik"}, {"footB0Thick", 0.05}, {"footLength", 1.5},
                          {"footWidth", 1.0}, {"footThick", 0.4}};
  return item;
}

// Tie beam without a B0 kind: its B0 is screed.
inline CalculationResult fixture_tiebeam() {
  auto item = result("TB-01", "Tie Beam / Sloof", "K225", 0.45);
  item.steel = {make_steel_item(bar("Tul. Atas Kontinu 2D10", 10, 4, 6.4, 6.0))};
  engine::StirrupData stirrup;
  stirrup.support = engine::StirrupZone{.dia = 8, .count = 24, .space = 0.15, .length = 0.8, .zone = "support"};
  stirrup.width = 0.2;
  stirrup.height = 0.3;
  stirrup.cover = 0.05;
  item.stirrup = stirrup;
  item.b0_volume = 0.075;
  item.formwork = 2.4;
  item.formwork_type = "batako";
  item.source_data = Json{{"tieB0Thick", 0.05}};
  return item;
}

// Column with three tie zones of one diameter: two sizes and one without a size.
inline CalculationResult fixture_column() {
  auto item = result("C-01", "Column", "K300", 0.5);
  item.steel = {make_steel_item(bar("Tul. Utama 8D16", 16, 8, 4.2, 3.6))};
  item.stirrup_segments = {stirrup_entry("BEGEL TUMPUAN", 10, 30, 1.5, 0.25, 0.45, 0.025),
                           stirrup_entry("BEGEL LAPANGAN", 10, 20, 1.3, 0.2, 0.4, 0.025),
                           stirrup_entry("CROSS TIE", 10, 5, 0.8, 0.0, 0.0, 0.0)};
  item.formwork = 4.0;
  return item;
}

// Round column of quantity 0 with a spiral: counts as one unit.
inline CalculationResult fixture_round_column() {
  auto item = result("CB-01", "Kolom Bulat", "K300", 0.28, 0);
  item.steel = {make_steel_item(bar("Tul. Utama 6D16", 16, 6, 3.6, 3.0))};
  engine::SpiralData spiral;
  spiral.dia = 10;
  spiral.turns = 30;
  spiral.pitch = 0.1;
  spiral.core_diameter = 0.3;
  spiral.total_length = 32.5;
  spiral.nett_weight = 20.05;
  item.spiral = spiral;
  item.formwork = 2.8;
  return item;
}

// Slab on ground with a code that holds mark-up characters and no bars at all.
inline CalculationResult fixture_slab() {
  auto item = result("S-01 & <A>", "Slab on Ground", "K225", 1.2);
  item.on_ground = true;
  item.b0_volume = 0.4;
  item.unit = "area";
  item.source_data = Json{{"slabOnGround", true}, {"slabB0Thick", 0.05}};
  return item;
}

inline std::vector<CalculationResult> fixture_project() {
  return {fixture_beam(), fixture_footing(), fixture_tiebeam(), fixture_column(), fixture_round_column(),
          fixture_slab()};
}

}  // namespace kalvoro::test
