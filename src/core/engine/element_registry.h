#pragma once
// The element types a project stores, one entry per type: the stored key, the names the
// user sees, the prefix of its payload keys, how it is computed and which payload fields
// identify one element of it. Whatever needs to know the types reads them from here.
//
// The architecture types are computed outside the structural calculator: they have their
// own scope and no `calculate`.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/architecture/ceiling_payload.h"
#include "core/architecture/floor_finish_payload.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/opening_payload.h"
#include "core/architecture/paint_payload.h"
#include "core/architecture/wall_finish_payload.h"
#include "core/common/json.h"
#include "core/engine/beam_payload.h"
#include "core/engine/calculator.h"
#include "core/engine/column_payload.h"
#include "core/engine/footing_payload.h"
#include "core/engine/payload_keys.h"
#include "core/engine/records.h"
#include "core/engine/retaining_wall_payload.h"
#include "core/engine/round_column_payload.h"
#include "core/engine/slab_payload.h"
#include "core/engine/stairs_payload.h"
#include "core/engine/wall_payload.h"

namespace kalvoro::engine {

enum class ElementScope { structure, architecture };

using ElementCalculation = CalculationResult (Calculator::*)(const Json&) const;

// The keys every element payload carries, from the element's key table: the identifying
// header and, for the types whose sketches number families, the family's base mark. A
// structural element stands on a grid and names its concrete, an architecture element
// names its zone; nullptr for a key the type has none of.
struct ElementKeys {
  const KeyDescriptor* mark = nullptr;
  const KeyDescriptor* floor = nullptr;
  const KeyDescriptor* grid = nullptr;
  const KeyDescriptor* qty = nullptr;
  const KeyDescriptor* concrete = nullptr;
  const KeyDescriptor* base_mark = nullptr;
  const KeyDescriptor* zone = nullptr;
};

// The header keys of a table namespace (footing_keys, slab_keys, ...).
#define KALVORO_ELEMENT_KEYS(table) {&table::mark, &table::floor, &table::grid, &table::qty, &table::concrete}
#define KALVORO_ELEMENT_KEYS_WITH_BASE(table) \
  {&table::mark, &table::floor, &table::grid, &table::qty, &table::concrete, &table::base_mark}
#define KALVORO_ARCHITECTURE_KEYS(table) \
  {&table::mark, &table::floor, nullptr, &table::qty, nullptr, nullptr, &table::zone}
// An architecture type: identified by its mark and floor, listed under its own scope.
#define KALVORO_ARCHITECTURE_TYPE(type_key, shown_name, key_prefix, table)                                         \
  {type_key, shown_name, "", key_prefix, ElementScope::architecture, nullptr, {table::mark.key, table::floor.key}, \
   KALVORO_ARCHITECTURE_KEYS(table)}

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
  ElementKeys keys = {};

  constexpr std::span<const std::string_view> business_key_fields() const {
    std::size_t count = 0;
    while (count < business_key.size() && !business_key[count].empty()) ++count;
    return std::span<const std::string_view>(business_key.data(), count);
  }
};

// The structural types in the order the structure summary and the outputs list them, then
// the architecture types. Floor finish and wall finish have no display name of their own:
// they are shown as their key.
inline constexpr std::array<ElementType, 15> ELEMENT_TYPES = {{
    {"beam", "Beam", "Balok", "beam", ElementScope::structure, &Calculator::calculate_beam,
     {beam_keys::mark.key, beam_keys::floor.key, beam_keys::grid.key}, KALVORO_ELEMENT_KEYS(beam_keys)},
    {"column", "Column", "Kolom", "col", ElementScope::structure, &Calculator::calculate_column,
     {column_keys::mark.key}, KALVORO_ELEMENT_KEYS_WITH_BASE(column_keys)},
    {"roundcolumn", "Kolom Bulat", "Kolom Bulat", "roundCol", ElementScope::structure,
     &Calculator::calculate_round_column, {round_column_keys::mark.key},
     KALVORO_ELEMENT_KEYS_WITH_BASE(round_column_keys)},
    {"slab", "Slab", "Pelat", "slab", ElementScope::structure, &Calculator::calculate_slab,
     {slab_keys::mark.key, slab_keys::floor.key}, KALVORO_ELEMENT_KEYS(slab_keys)},
    {"wall", "Wall", "Wall", "wall", ElementScope::structure, &Calculator::calculate_wall,
     {wall_keys::mark.key, wall_keys::floor.key}, KALVORO_ELEMENT_KEYS_WITH_BASE(wall_keys)},
    {"stairs", "Stair", "Tangga", "stairs", ElementScope::structure, &Calculator::calculate_stairs,
     {stairs_keys::mark.key, stairs_keys::floor.key}, KALVORO_ELEMENT_KEYS(stairs_keys)},
    {"retwall", "RetWall", "RetWall", "ret", ElementScope::structure, &Calculator::calculate_retwall,
     {retaining_wall_keys::mark.key, retaining_wall_keys::floor.key},
     KALVORO_ELEMENT_KEYS_WITH_BASE(retaining_wall_keys)},
    {"footing", "Footing", "Footing", "foot", ElementScope::structure, &Calculator::calculate_footing,
     {footing_keys::mark.key, footing_keys::floor.key, footing_keys::grid.key}, KALVORO_ELEMENT_KEYS(footing_keys)},
    {"tiebeam", "Tie Beam / Sloof", "Tie Beam / Sloof", "tie", ElementScope::structure,
     &Calculator::calculate_tiebeam,
     {tie_beam_keys::mark.key, tie_beam_keys::floor.key, tie_beam_keys::grid.key}, KALVORO_ELEMENT_KEYS(tie_beam_keys)},
    KALVORO_ARCHITECTURE_TYPE("masonry_wall", "Masonry Wall & Wall Finish", "mw", architecture::masonry_keys),
    KALVORO_ARCHITECTURE_TYPE("floor_finish", "", "ff", architecture::floor_finish_keys),
    KALVORO_ARCHITECTURE_TYPE("wall_finish", "", "wf", architecture::wall_finish_keys),
    KALVORO_ARCHITECTURE_TYPE("ceiling", "Ceiling", "ceil", architecture::ceiling_keys),
    KALVORO_ARCHITECTURE_TYPE("paint", "Paint", "paint", architecture::paint_keys),
    KALVORO_ARCHITECTURE_TYPE("opening", "Opening", "op", architecture::opening_keys),
}};

#undef KALVORO_ELEMENT_KEYS
#undef KALVORO_ELEMENT_KEYS_WITH_BASE
#undef KALVORO_ARCHITECTURE_KEYS
#undef KALVORO_ARCHITECTURE_TYPE

// The entry of a stored key (compared exactly: callers fold case where they accept it);
// nullptr for a key that is not a known type.
constexpr const ElementType* find_element_type(std::string_view key) {
  for (const ElementType& type : ELEMENT_TYPES) {
    if (type.key == key) return &type;
  }
  return nullptr;
}

// The mark key and the base mark key of a type, "" for an unknown type or one without a
// base mark: the key tables' spellings, for the lists that name every type's marks.
constexpr std::string_view element_mark_key(std::string_view type_key) {
  const ElementType* type = find_element_type(type_key);
  return type ? type->keys.mark->key : std::string_view();
}
constexpr std::string_view element_base_mark_key(std::string_view type_key) {
  const ElementType* type = find_element_type(type_key);
  return type && type->keys.base_mark ? type->keys.base_mark->key : std::string_view();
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
