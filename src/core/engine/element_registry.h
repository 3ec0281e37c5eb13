#pragma once
// The element types a project stores, one entry per type: the stored key, the names the
// user sees, the prefix of its payload keys, how it is computed and which payload fields
// identify one element of it. Whatever needs to know the types reads them from here.
//
// Only the structural types are listed yet. A type computed outside the structural
// calculator (the architecture types) joins with its own scope and no `calculate`.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "core/engine/calculator.h"
#include "core/engine/records.h"

namespace kalvoro::engine {

enum class ElementScope { structure, architecture };

using ElementCalculation = CalculationResult (Calculator::*)(const Json&) const;

struct ElementType {
  std::string_view key;             // the stored element_type, compared exactly
  std::string_view display_name;    // lists, messages and the summary window's tabs
  std::string_view summary_title;   // the section title of the structure summary
  std::string_view payload_prefix;  // "beam": beamMark, beamFloor, beamQty, ...
  ElementScope scope = ElementScope::structure;
  // The structural calculation; empty for a type computed elsewhere.
  ElementCalculation calculate = nullptr;
  // The payload fields that identify one element (the smart commit's business key),
  // mark first; unused slots stay empty.
  std::array<std::string_view, 3> business_key = {};

  constexpr std::span<const std::string_view> business_key_fields() const {
    std::size_t count = 0;
    while (count < business_key.size() && !business_key[count].empty()) ++count;
    return std::span<const std::string_view>(business_key.data(), count);
  }
};

// In the order the structure summary and the outputs list them.
inline constexpr std::array<ElementType, 9> ELEMENT_TYPES = {{
    {"beam", "Beam", "Balok", "beam", ElementScope::structure, &Calculator::calculate_beam,
     {"beamMark", "beamFloor", "beamGrid"}},
    {"column", "Column", "Kolom", "col", ElementScope::structure, &Calculator::calculate_column, {"colMark"}},
    {"roundcolumn", "Kolom Bulat", "Kolom Bulat", "roundCol", ElementScope::structure,
     &Calculator::calculate_round_column, {"roundColMark"}},
    {"slab", "Slab", "Pelat", "slab", ElementScope::structure, &Calculator::calculate_slab,
     {"slabMark", "slabFloor"}},
    {"wall", "Wall", "Wall", "wall", ElementScope::structure, &Calculator::calculate_wall,
     {"wallMark", "wallFloor"}},
    {"stairs", "Stair", "Tangga", "stairs", ElementScope::structure, &Calculator::calculate_stairs,
     {"stairsMark", "stairsFloor"}},
    {"retwall", "RetWall", "RetWall", "ret", ElementScope::structure, &Calculator::calculate_retwall,
     {"retMark", "retFloor"}},
    {"footing", "Footing", "Footing", "foot", ElementScope::structure, &Calculator::calculate_footing,
     {"footMark", "footFloor", "footGrid"}},
    {"tiebeam", "Tie Beam / Sloof", "Tie Beam / Sloof", "tie", ElementScope::structure,
     &Calculator::calculate_tiebeam, {"tieMark", "tieFloor", "tieGrid"}},
}};

// The entry of a stored key (compared exactly: callers fold case where they accept it);
// nullptr for a key that is not a known type.
constexpr const ElementType* find_element_type(std::string_view key) {
  for (const ElementType& type : ELEMENT_TYPES) {
    if (type.key == key) return &type;
  }
  return nullptr;
}

// "Tipe elemen tidak dikenali: <key>", "-" standing for an empty key.
std::string unknown_element_type_message(std::string_view key);

// The entry of a key; throws InvalidInputError with unknown_element_type_message.
const ElementType& element_type(std::string_view key);

// Computes a stored item by its type, the result carrying the type as its element_key.
// An unknown type, or one the structural calculator does not compute, throws
// InvalidInputError with unknown_element_type_message; the calculation's own errors
// pass through.
CalculationResult calculate_element(const Calculator& calculator, std::string_view type, const Json& payload);

}  // namespace kalvoro::engine
