/*
 * Pins the element type table against hand-written copies of its contents, then checks the lookup
 * and calculation functions built on it. The copies are compared by position, so reordering,
 * adding or removing a type means changing both expected tables here. Structural types carry a
 * Calculator member function and are run through calculate_element; architecture types carry
 * nullptr and must be refused there. The refusal texts are compared word for word, as are errors
 * thrown inside a calculation.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/engine/constants.h"
#include "core/engine/element_registry.h"

namespace kalvoro::engine {
namespace {

// One expected table row. The string views point at literals, so they stay valid for the whole run
// without owning anything.
struct Expected {
  std::string_view key;
  std::string_view display_name;
  std::string_view summary_title;
  std::string_view prefix;
  // Pointer to a Calculator member function, or nullptr for a type that calculate_element must
  // refuse.
  ElementCalculation calculate;
  std::vector<std::string_view> business_key;
  // Defaults to structure, so the structural rows leave it out and the architecture rows name
  // theirs.
  ElementScope scope = ElementScope::structure;
};

constexpr ElementScope kArchitecture = ElementScope::architecture;

// The function-local static is built on first use and shared by the tests that loop over it. Row
// order matters, because row i is compared with ELEMENT_TYPES[i].
const std::vector<Expected>& expected_types() {
  static const std::vector<Expected> types = {
      {"beam", "Beam", "Balok", "beam", &Calculator::calculate_beam, {"beamMark", "beamFloor", "beamGrid"}},
      {"column", "Column", "Kolom", "col", &Calculator::calculate_column, {"colMark"}},
      {"roundcolumn", "Kolom Bulat", "Kolom Bulat", "roundCol", &Calculator::calculate_round_column, {"roundColMark"}},
      {"slab", "Slab", "Pelat", "slab", &Calculator::calculate_slab, {"slabMark", "slabFloor"}},
      {"wall", "Wall", "Wall", "wall", &Calculator::calculate_wall, {"wallMark", "wallFloor"}},
      {"stairs", "Stair", "Tangga", "stairs", &Calculator::calculate_stairs, {"stairsMark", "stairsFloor"}},
      {"retwall", "RetWall", "RetWall", "ret", &Calculator::calculate_retwall, {"retMark", "retFloor"}},
      {"footing", "Footing", "Footing", "foot", &Calculator::calculate_footing, {"footMark", "footFloor", "footGrid"}},
      {"tiebeam", "Tie Beam / Sloof", "Tie Beam / Sloof", "tie", &Calculator::calculate_tiebeam,
       {"tieMark", "tieFloor", "tieGrid"}},
      {"masonry_wall", "Masonry Wall & Wall Finish", "", "mw", nullptr, {"mwMark", "mwFloor"}, kArchitecture},
      {"floor_finish", "", "", "ff", nullptr, {"ffMark", "ffFloor"}, kArchitecture},
      {"wall_finish", "", "", "wf", nullptr, {"wfMark", "wfFloor"}, kArchitecture},
      {"ceiling", "Ceiling", "", "ceil", nullptr, {"ceilMark", "ceilFloor"}, kArchitecture},
      {"paint", "Paint", "", "paint", nullptr, {"paintMark", "paintFloor"}, kArchitecture},
      {"opening", "Opening", "", "op", nullptr, {"opMark", "opFloor"}, kArchitecture},
  };
  return types;
}

TEST(ElementRegistry, EveryTypeHasItsEntryInOrder) {
  const auto& expected = expected_types();
  // Fatal on purpose: the loop indexes both tables with the same i, so a length mismatch has to
  // stop the test before an out-of-range read.
  ASSERT_EQ(ELEMENT_TYPES.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    const ElementType& type = ELEMENT_TYPES[i];
    EXPECT_EQ(type.key, e.key);
    // Compares addresses, not contents: a lookup must hand back the table's own entry, and a copy
    // with equal fields would fail.
    ASSERT_EQ(find_element_type(e.key), &type) << e.key;
    EXPECT_EQ(&element_type(e.key), &type) << e.key;
    EXPECT_EQ(type.display_name, e.display_name) << e.key;
    EXPECT_EQ(type.summary_title, e.summary_title) << e.key;
    EXPECT_EQ(type.payload_prefix, e.prefix) << e.key;
    EXPECT_EQ(type.scope, e.scope) << e.key;
    // Member function pointers compare with ==, and two null ones are equal, so this line also
    // covers the architecture rows.
    EXPECT_TRUE(type.calculate == e.calculate) << e.key;
    const auto fields = type.business_key_fields();
    // Copied into a vector so that the comparison covers length and order as well as the names.
    EXPECT_EQ(std::vector<std::string_view>(fields.begin(), fields.end()), e.business_key) << e.key;
    // Every payload key the type names starts with its prefix.
    for (std::string_view field : fields) EXPECT_TRUE(field.starts_with(type.payload_prefix)) << field;
  }
}

// The header keys of every type, written out once as stored payloads hold them.
TEST(ElementRegistry, NamesEachTypesHeaderKeysAsStored) {
  const struct {
    std::string_view type;
    // The structural rows stop at base_mark and leave zone value-initialised to an empty view. The
    // architecture rows fill zone and have no grid, concrete or base mark key.
    std::string_view mark, floor, grid, qty, concrete, base_mark, zone;
  } expected[] = {
      {"beam", "beamMark", "beamFloor", "beamGrid", "beamQty", "beamConcrete", ""},
      {"column", "colMark", "colFloor", "colGrid", "colQty", "colConcrete", "colBaseMark"},
      {"roundcolumn", "roundColMark", "roundColFloor", "roundColGrid", "roundColQty", "roundColConcrete",
       "roundColBaseMark"},
      {"slab", "slabMark", "slabFloor", "slabGrid", "slabQty", "slabConcrete", ""},
      {"wall", "wallMark", "wallFloor", "wallGrid", "wallQty", "wallConcrete", "wallBaseMark"},
      {"stairs", "stairsMark", "stairsFloor", "stairsGrid", "stairsQty", "stairsConcrete", ""},
      {"retwall", "retMark", "retFloor", "retGrid", "retQty", "retConcrete", "retBaseMark"},
      {"footing", "footMark", "footFloor", "footGrid", "footQty", "footConcrete", ""},
      {"tiebeam", "tieMark", "tieFloor", "tieGrid", "tieQty", "tieConcrete", ""},
      {"masonry_wall", "mwMark", "mwFloor", "", "mwQty", "", "", "mwZone"},
      {"floor_finish", "ffMark", "ffFloor", "", "ffQty", "", "", "ffZone"},
      {"wall_finish", "wfMark", "wfFloor", "", "wfQty", "", "", "wfZone"},
      {"ceiling", "ceilMark", "ceilFloor", "", "ceilQty", "", "", "ceilZone"},
      {"paint", "paintMark", "paintFloor", "", "paintQty", "", "", "paintZone"},
      {"opening", "opMark", "opFloor", "", "opQty", "", "", "opZone"},
  };
  // Grid, concrete, base_mark and zone may be null in the table. A null descriptor becomes an
  // empty view here, so it can be compared with the expected row without being dereferenced.
  const auto key_of = [](const KeyDescriptor* key) { return key ? key->key : std::string_view(); };
  ASSERT_EQ(ELEMENT_TYPES.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    const ElementKeys& keys = ELEMENT_TYPES[i].keys;
    // Rows are paired by position, so a different key here would make the remaining comparisons
    // meaningless; the assertion ends the test.
    ASSERT_EQ(ELEMENT_TYPES[i].key, e.type);
    // Mark, floor and qty are required for each type, and the lines below dereference them
    // directly, so a null must stop the test first.
    ASSERT_TRUE(keys.mark && keys.floor && keys.qty) << e.type;
    EXPECT_EQ(keys.mark->key, e.mark) << e.type;
    EXPECT_EQ(keys.floor->key, e.floor) << e.type;
    EXPECT_EQ(key_of(keys.grid), e.grid) << e.type;
    EXPECT_EQ(keys.qty->key, e.qty) << e.type;
    EXPECT_EQ(key_of(keys.concrete), e.concrete) << e.type;
    EXPECT_EQ(key_of(keys.base_mark), e.base_mark) << e.type;
    EXPECT_EQ(key_of(keys.zone), e.zone) << e.type;
    // The lookups by type key must agree with the descriptors in the table.
    EXPECT_EQ(element_mark_key(e.type), e.mark);
    EXPECT_EQ(element_base_mark_key(e.type), e.base_mark);
    // The smart commit's business key starts with the mark.
    EXPECT_EQ(ELEMENT_TYPES[i].business_key_fields().front(), e.mark) << e.type;
  }
  // An unknown type gives an empty key instead of an exception, unlike element_type. Masonry_Wall
  // and Footing differ from known keys in case alone.
  for (std::string_view unknown : {"Masonry_Wall", "Footing", ""}) {
    EXPECT_EQ(element_mark_key(unknown), "") << unknown;
    EXPECT_EQ(element_base_mark_key(unknown), "") << unknown;
  }
}

// Runs each structural type twice on its default payload, once through the member pointer and once
// through calculate_element, so a type wired to the wrong calculation shows up as a difference.
TEST(ElementRegistry, CalculatesEachTypeWithItsOwnCalculation) {
  const Calculator calculator;
  for (const Expected& e : expected_types()) {
    // Architecture rows have no member function to call; the refusal test below covers them.
    if (e.calculate == nullptr) continue;
    const Json& payload = element_defaults(e.key);
    const CalculationResult direct = (calculator.*e.calculate)(payload);
    const CalculationResult result = calculate_element(calculator, e.key, payload);
    // Checked against the key and not against the direct result, because the key is what
    // calculate_element is given to choose the calculation.
    EXPECT_EQ(result.element_key, e.key);
    EXPECT_EQ(result.type, direct.type) << e.key;
    EXPECT_EQ(result.code, direct.code) << e.key;
    EXPECT_DOUBLE_EQ(result.volume, direct.volume) << e.key;
    EXPECT_EQ(result.steel.size(), direct.steel.size()) << e.key;
  }
}

TEST(ElementRegistry, RefusesUnknownTypesWithTheLoadWarningText) {
  const Calculator calculator;
  // Keys are compared as stored: another case is another type.
  const struct {
    std::string_view key;
    std::string message;
  } cases[] = {
      {"Masonry_Wall", "Tipe elemen tidak dikenali: Masonry_Wall"},
      {"Beam", "Tipe elemen tidak dikenali: Beam"},
      {"", "Tipe elemen tidak dikenali: -"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_element_type(c.key), nullptr) << c.key;
    EXPECT_EQ(unknown_element_type_message(c.key), c.message);
    // A plain try block instead of EXPECT_THROW, since the message has to be compared too.
    // ADD_FAILURE records a missing exception without ending the loop, so the remaining cases
    // still run.
    try {
      calculate_element(calculator, c.key, Json::object());
      ADD_FAILURE() << "accepted " << c.key;
    } catch (const InvalidInputError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    // element_type throws where find_element_type returns nullptr, so callers choose between the
    // two ways of handling an unknown key.
    EXPECT_THROW(element_type(c.key), InvalidInputError) << c.key;
  }
  // The architecture types are known but computed elsewhere: the structural road refuses
  // them with the same text.
  for (const Expected& e : expected_types()) {
    if (e.calculate != nullptr) continue;
    try {
      calculate_element(calculator, e.key, element_defaults(e.key));
      ADD_FAILURE() << "computed " << e.key;
    } catch (const InvalidInputError& error) {
      // The expected text comes from the message function itself, whose exact wording the cases
      // above have already fixed.
      EXPECT_EQ(std::string(error.what()), unknown_element_type_message(e.key));
    }
  }
}

// A bad field value must reach the caller with the calculation's own message, naming the field and
// quoting the value, and not be reworded by calculate_element.
TEST(ElementRegistry, CalculationErrorsPassThrough) {
  const Calculator calculator;
  try {
    calculate_element(calculator, "beam", Json{{"beamLength", "abc"}});
    ADD_FAILURE() << "accepted a text length";
  } catch (const InvalidInputError& error) {
    EXPECT_EQ(std::string(error.what()), "Nilai beamLength bukan angka: \"abc\"");
  }
}

}  // namespace
}  // namespace kalvoro::engine
