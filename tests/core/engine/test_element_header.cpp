/*
 * Checks how a JSON payload becomes an element header: which fields are found under a prefix, what
 * stands in for missing ones, and how the quantity is read. Three key sets drive the tests, one
 * for each quantity reading, and error_of turns a refusal into its message. Some quantity errors
 * surface while the header is read and others only when qty() is called, so the tests pin down the
 * moment as well as the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/common/errors.h"
#include "core/engine/constants.h"
#include "core/engine/element_header.h"

namespace kalvoro::engine {
namespace {

constexpr ElementHeaderKeys kWhole{"beam", "K225", "B-XX"};
// The fourth member picks the quantity reading. kWhole leaves it at its default, which the tests
// below show to be the whole count.
constexpr ElementHeaderKeys kAmount{"slab", "K225", "S-XX", QtyReading::amount};
constexpr ElementHeaderKeys kTolerant{"col", "K250", "C-STACK", QtyReading::tolerant};

// Catches InvalidInputError alone; another exception type leaves this function and fails the test.
std::string error_of(const auto& action) {
  try {
    action();
  } catch (const InvalidInputError& error) {
    return error.what();
  }
  return "";
}

TEST(ElementHeader, ReadsThePrefixedFieldsWithTheirFallbacks) {
  // slabMark is in the payload to show that a key with another prefix is not picked up.
  const ElementHeader stored = read_element_header(
      Json{{"beamMark", "B-07"}, {"beamFloor", "Lantai 2"}, {"beamGrid", "A-1"}, {"beamQty", 3},
           {"beamConcrete", "K300"}, {"slabMark", "ignored"}},
      kWhole);
  EXPECT_EQ(stored.mark, "B-07");
  // The code follows the stored mark; without one it takes the key set's B-XX, as the absent case
  // shows.
  EXPECT_EQ(stored.code, "B-07");
  EXPECT_EQ(stored.floor, "Lantai 2");
  EXPECT_EQ(stored.grid, "A-1");
  EXPECT_EQ(stored.qty(), 3);
  EXPECT_EQ(stored.concrete, "K300");
  EXPECT_DOUBLE_EQ(stored.mix.fc, mix_row("K300").fc);

  const ElementHeader absent = read_element_header(Json::object(), kWhole);
  EXPECT_EQ(absent.mark, "");
  EXPECT_EQ(absent.code, "B-XX");
  EXPECT_EQ(absent.floor, "-");
  EXPECT_EQ(absent.grid, "-");
  EXPECT_EQ(absent.qty(), 1);
  EXPECT_EQ(absent.concrete, "K225");

  // An unknown grade falls back to the first grade of the table.
  EXPECT_EQ(read_element_header(Json{{"beamConcrete", "K999"}}, kWhole).concrete, "K175");

  CalculationResult result;
  stored.apply_to(result);
  EXPECT_EQ(result.code, "B-07");
  EXPECT_EQ(result.mark, "B-07");
  EXPECT_EQ(result.floor, "Lantai 2");
  EXPECT_EQ(result.grid, "A-1");
  EXPECT_EQ(result.qty, 3);
  EXPECT_EQ(result.concrete, "K300");
  EXPECT_DOUBLE_EQ(result.mix.fc, stored.mix.fc);
}

TEST(ElementHeader, EachQuantityReadingKeepsItsOwnRule) {
  // A whole count: cut toward zero, a text is refused at once.
  EXPECT_EQ(read_element_header(Json{{"beamQty", 2.7}}, kWhole).qty(), 2);
  EXPECT_EQ(error_of([] { read_element_header(Json{{"beamQty", "dua"}}, kWhole); }),
            "Nilai beamQty bukan angka: \"dua\"");

  // An amount scales as stored; its count is cut, and its range is checked only when
  // the count is taken.
  const ElementHeader amount = read_element_header(Json{{"slabQty", 1.5}}, kAmount);
  EXPECT_DOUBLE_EQ(amount.qty_amount, 1.5);
  EXPECT_EQ(amount.qty(), 1);
  EXPECT_EQ(error_of([] { read_element_header(Json{{"slabQty", "x"}}, kAmount); }), "Nilai slabQty bukan angka: \"x\"");
  const ElementHeader huge = read_element_header(Json{{"slabQty", 1e20}}, kAmount);
  EXPECT_DOUBLE_EQ(huge.qty_amount, 1e20);
  // The header was read outside the lambda, which proves that reading 1e20 succeeds and that qty()
  // is the call that throws.
  EXPECT_EQ(error_of([&] { (void)huge.qty(); }), "Nilai slabQty di luar batas: 1e+20");

  // Tolerant: unreadable counts as 1, the count stays within [1, 1e9].
  const struct {
    // Numeric text is read, so "3" gives 3, while 5e12 is held at 1000000000.
    Json stored;
    int qty;
  } tolerant[] = {{"abc", 1}, {0, 1}, {-4, 1}, {"3", 3}, {5e12, 1000000000}};
  for (const auto& c : tolerant) {
    EXPECT_EQ(read_element_header(Json{{"colQty", c.stored}}, kTolerant).qty(), c.qty) << c.stored.dump();
  }
}

}  // namespace
}  // namespace kalvoro::engine
