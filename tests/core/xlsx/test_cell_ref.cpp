// Cell addresses: letters and row numbers within the sheet's bounds, and nothing past them.
#include <gtest/gtest.h>

#include "core/xlsx/cell_ref.h"

namespace kalvoro::xlsx {
namespace {

// Parses a table of addresses and compares row and column, or the refusal, at and just past the
// sheet's last row and column.
TEST(CellRef, AddressesWithinTheSheetParseAndThosePastItAreRefused) {
  // Letters count in base 26 without a zero: AG is 26 + 7 = 33, and XFD is 24*676 + 6*26 + 4 =
  // 16384, so XFE is one too far.
  const struct {
    const char* text;
    std::optional<CellRef> expected;
  } cases[] = {
      {"A1", CellRef{1, 1}},
      {"XFD1048576", CellRef{1048576, 16384}},
      {"AG33", CellRef{33, 33}},
      {"A1048577", std::nullopt},
      {"A99999999999999999999", std::nullopt},
      {"XFE1", std::nullopt},
      {"A0", std::nullopt},
      {"1A", std::nullopt},
      {"A", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<CellRef> parsed = parse_cell_ref(c.text);
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->row, c.expected->row) << c.text;
      EXPECT_EQ(parsed->column, c.expected->column) << c.text;
    }
  }
  // One corner out of bounds refuses the whole range.
  EXPECT_FALSE(parse_range("A1:B1048577").has_value());
}

}  // namespace
}  // namespace kalvoro::xlsx
