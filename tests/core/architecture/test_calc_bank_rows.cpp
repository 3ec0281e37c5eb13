/*
 * Turns calculated items into the text rows of the calculation banks and, for masonry, into a
 * banner of totals. Test items first go through computed(), and the row and banner builders then
 * pick the results that belong to a bank key and format them. The expected strings fix column
 * order, decimals and rounding, and the last tests cover the helpers that format single cells and
 * complete the rows of sketched walls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/architecture/calc_bank_rows.h"
#include "output_fixture.h"

namespace kalvoro::architecture {
namespace {
using namespace testing;
using Rows = std::vector<CalcBankRow>;

// The keys are what the builders are called with, and cells match headers by position: cell 7 of a
// masonry row stands under MASONRY (pcs). Moving a header without moving its cell would put
// figures under the wrong title.
TEST(CalcBankRows, SpecsKeepTheirOrderTitlesAndHeaders) {
  std::vector<std::string> keys, titles;
  for (const CalcBankSpec& spec : ARCHITECTURE_CALC_BANK_SPECS) {
    keys.push_back(spec.key);
    titles.push_back(spec.title);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"masonry_wall", "ceiling", "paint", "opening"}));
  EXPECT_EQ(titles, (std::vector<std::string>{"Masonry Wall & Wall Finish", "Ceiling", "Paint", "Opening"}));
  EXPECT_EQ(ARCHITECTURE_CALC_BANK_SPECS[0].headers,
            (std::vector<std::string>{"MARK/GROUP", "FLOOR", "NETT AREA (m2)", "SKIRTING (m)", "ADHESIVE (sak)",
                                      "PASIR (m3)", "SEMEN (sak)", "MASONRY (pcs)", "BATU SPLIT (m3)"}));
  EXPECT_EQ(ARCHITECTURE_CALC_BANK_SPECS[1].headers,
            (std::vector<std::string>{"MARK/GROUP", "FLOOR", "NETT AREA (m2)", "BOARD (lbr)", "MAIN (btg)",
                                      "SECONDARY (btg)", "HANGER (set)"}));
  EXPECT_EQ(ARCHITECTURE_CALC_BANK_SPECS[2].headers,
            (std::vector<std::string>{"MARK/GROUP", "FLOOR", "HOST", "GROSS AREA (m2)", "NETT AREA (m2)", "COATS",
                                      "PAINT (L)"}));
  EXPECT_EQ(ARCHITECTURE_CALC_BANK_SPECS[3].headers,
            (std::vector<std::string>{"MARK/GROUP", "FLOOR", "HOST", "WIDTH (m)", "HEIGHT (m)", "QTY", "AREA (m2)"}));
}

TEST(CalcBankRows, RowsAndBannerOfTheSampleProject) {
  const std::vector<ArchitectureItemResult> items = computed(sample_project_items());
  // The sketched wall lists its three segments (the practical column on the last one
  // deducts 0.1 m2 and brings its concrete) and no row of its own.
  EXPECT_EQ(build_architecture_calc_bank_rows("masonry_wall", items),
            (Rows{{"MW-01", "Lantai 1", "1.31", "0.00", "0.13", "0.000", "0.00", "10", "0.000"},
                  {"MW-02-1", "Lantai 2", "1.30", "0.00", "0.13", "0.000", "0.00", "10", "0.000"},
                  {"MW-02-2", "Lantai 2", "1.30", "0.00", "0.13", "0.000", "0.00", "10", "0.000"},
                  {"MW-02-3", "Lantai 2", "1.90", "0.00", "0.19", "0.008", "0.11", "15", "0.010"}}));
  EXPECT_EQ(build_architecture_calc_bank_rows("ceiling", items),
            (Rows{{"CL-01", "Lantai 1", "20.00", "8", "6", "14", "30"}}));
  EXPECT_EQ(build_architecture_calc_bank_rows("paint", items),
            (Rows{{"PT-01", "Lantai 1", "-", "40.00", "80.00", "2", "12.50"}}));
  // The area includes the quantity: 0.90 * 2.10 * 2 = 3.78.
  EXPECT_EQ(build_architecture_calc_bank_rows("opening", items),
            (Rows{{"D-01", "Lantai 1", "MW-01", "0.90", "2.10", "2", "3.78"}}));

  // 10.5 + 10.4 + 10.4 + 15.2 = 46.5 blocks, rounded once, to the even 46.
  const auto summary = build_architecture_calc_bank_summary("masonry_wall", items);
  // The rows above show 10 + 10 + 10 + 15 = 45 blocks while the banner says 46, because it adds
  // the unrounded counts. A total summed from the shown cells would not match.
  EXPECT_EQ(summary.at("primary"),
            "Total Luas : 5.81 m2    Total Adhesive : 0.58 sak    Total Pasir : 0.008 m3    Total Batu Split : 0.010 m3");
  EXPECT_EQ(summary.at("secondary"), "Total Bata Ringan : 46 Pcs    0.581 m3");
  EXPECT_EQ(summary.size(), 2u);

  // A key without a bank gives no rows and does not throw. Keys match letter case exactly, so
  // "Ceiling" finds nothing.
  for (const char* key : {"floor_finish", "wall_finish", "Ceiling", "", "beam"}) {
    EXPECT_TRUE(build_architecture_calc_bank_rows(key, items).empty()) << key;
  }
  // Only masonry has a banner; the other banks give an empty map, just as unknown keys do.
  for (const char* key : {"ceiling", "paint", "opening", "floor_finish", ""}) {
    EXPECT_TRUE(build_architecture_calc_bank_summary(key, items).empty()) << key;
  }
}

// At 8 blocks per m2 both walls end on a half. Going to the even neighbour gives 10 and 12, where
// rounding halves up would give 11 and 12, so the first wall tells the two rules apart.
TEST(CalcBankRows, BlockCountsRoundHalfToEvenAndTheBannerRoundsLast) {
  const std::vector<ArchitectureItemResult> items = computed(Json::array({
      road_item(1, "masonry_wall", block_wall("A", "1", 1.3125)),  // 10.5 blocks
      road_item(2, "masonry_wall", block_wall("B", "1", 1.4375)),  // 11.5 blocks
  }));
  const Rows rows = build_architecture_calc_bank_rows("masonry_wall", items);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][7], "10");
  EXPECT_EQ(rows[1][7], "12");

  const std::vector<ArchitectureItemResult> sketched =
      computed(Json::array({road_item(1, "masonry_wall", sketched_block_wall("MW", "1", {1.3, 1.3}))}));
  const Rows segment_rows = build_architecture_calc_bank_rows("masonry_wall", sketched);
  ASSERT_EQ(segment_rows.size(), 2u);
  EXPECT_EQ(segment_rows[0][7], "10");
  EXPECT_EQ(segment_rows[1][7], "10");
  for (const CalcBankRow& row : segment_rows) EXPECT_EQ(row[3], "0.00");
  // Each segment has 10.4 blocks and shows 10, but the banner rounds the sum, 20.8, to 21.
  EXPECT_EQ(build_architecture_calc_bank_summary("masonry_wall", sketched).at("secondary"),
            "Total Bata Ringan : 21 Pcs    0.260 m3");
}

// With no items, or only items of other types, both banner lines still appear with zeros, while
// the table itself stays empty.
TEST(CalcBankRows, ABankWithoutMasonryStillShowsTheBanner) {
  const std::vector<ArchitectureItemResult> openings =
      computed(Json::array({road_item(1, "opening", {{"opWidth", 1}, {"opHeight", 2}})}));
  for (const auto& items : {std::vector<ArchitectureItemResult>{}, openings}) {
    const auto summary = build_architecture_calc_bank_summary("masonry_wall", items);
    EXPECT_EQ(summary.at("primary"),
              "Total Luas : 0.00 m2    Total Adhesive : 0.00 sak    Total Pasir : 0.000 m3    Total Batu Split : 0.000 m3");
    EXPECT_EQ(summary.at("secondary"), "Total Bata Ringan : 0 Pcs    0.000 m3");
    EXPECT_TRUE(build_architecture_calc_bank_rows("masonry_wall", items).empty());
  }
}

// Input cells show what was entered: numeric text is formatted like a number, other text passes
// through, and blank shows a dash. Unreadable sizes do not cost an opening its row. A missing
// quantity or number of coats shows 0 and not a dash.
TEST(CalcBankRows, StoredInputsShowAsStored) {
  const std::vector<ArchitectureItemResult> items = computed(Json::array({
      road_item(1, "paint", {{"paintManualArea", 10}}),
      road_item(2, "paint", {{"paintManualArea", 10}, {"paintHostMark", "  "}, {"paintCoats", "2.9"}}),
      road_item(3, "opening", {{"opWidth", "lebar"}, {"opHeight", ""}, {"opHostMark", "MW-01"}}),
      road_item(4, "opening", {{"opWidth", "1.5"}, {"opHeight", 2}, {"opQty", "dua"}}),
  }));
  const Rows paint = build_architecture_calc_bank_rows("paint", items);
  ASSERT_EQ(paint.size(), 2u);
  EXPECT_EQ(paint[0][2], "-");
  EXPECT_EQ(paint[0][5], "0");  // no coats stored
  EXPECT_EQ(paint[1][2], "-");
  EXPECT_EQ(paint[1][5], "2");  // cut toward zero
  const Rows openings = build_architecture_calc_bank_rows("opening", items);
  ASSERT_EQ(openings.size(), 2u);
  EXPECT_EQ(openings[0][3], "lebar");
  EXPECT_EQ(openings[0][4], "-");  // present but empty
  EXPECT_EQ(openings[0][5], "0");
  EXPECT_EQ(openings[1][3], "1.50");
  EXPECT_EQ(openings[1][5], "dua");  // a stored word is shown rather than guessed
}

TEST(CalcBankRows, TextHelpers) {
  struct Case {
    Json value;
    int decimals;
    std::string expected;
  };
  // The double nearest 2.675 lies just below it, hence 2.67. 0.125 and 0.375 are exact in binary,
  // so they are true ties and go to the even digit, 0.12 and 0.38. A negative number of decimals
  // acts as zero, and -0.001 loses its sign when it rounds to nothing.
  const std::vector<Case> cases = {
      {2.675, 2, "2.67"}, {0.125, 2, "0.12"}, {0.375, 2, "0.38"}, {Json(), 2, "-"},   {"", 2, "-"},
      {"1.5", 3, "1.500"}, {"abc", 2, "abc"}, {" x ", 2, "x"},   {1.25, -1, "1"},    {-0.001, 2, "0.00"},
      {true, 1, "1.0"},    {0, 2, "0.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(_fmt(c.value, c.decimals), c.expected) << c.value.dump();
  EXPECT_EQ(_fmt(3), "3.00");
  // Here a zero counts as empty, unlike in _fmt, which prints it as 0.00.
  EXPECT_EQ(_safe_text(0), "-");
  EXPECT_EQ(_safe_text(Json()), "-");
  EXPECT_EQ(_safe_text("  A-1 "), "A-1");
  EXPECT_EQ(_safe_text("", "x"), "x");
}

TEST(CalcBankRows, SegmentRowsTakeTheItemsMarkFloorAndTypeWhereTheyLackThem) {
  std::vector<ArchitectureItemResult> items =
      computed(Json::array({road_item(1, "masonry_wall", sketched_block_wall("MW-07", " L2 ", {1.0, 2.0}))}));
  ArchitectureItemResult& wall = items.front();
  // A reference into the result's own data, so the edits below change the item itself. It must not
  // be used after the key is erased at the end of the test.
  Json& stored = wall.data()["mwComputedSegmentRows"];
  stored[0].erase("segment_mark");
  stored[0].erase("floor");
  stored[0].erase("type_name");
  stored[1]["segment_mark"] = "";
  stored.push_back("not a row");
  // A full copy, compared later to show that the missing values are filled in on the returned rows
  // and not in the stored ones.
  const Json before = wall.data();

  const std::vector<Json> rows = _computed_masonry_segment_rows(wall);
  // Three entries are stored, but the text is no row and is left out.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["segment_mark"], "MW-07");
  EXPECT_EQ(rows[0]["floor"], "L2");
  EXPECT_EQ(rows[0]["type_name"], "AAC 100");
  EXPECT_EQ(rows[1]["segment_mark"], "");  // present, so kept
  EXPECT_EQ(wall.data(), before);
  // The bank falls back to the item's mark for the empty one.
  EXPECT_EQ(build_architecture_calc_bank_rows("masonry_wall", items)[1][0], "MW-07");

  // Without stored segment rows the wall is listed once, with a row of its own.
  wall.data().erase("mwComputedSegmentRows");
  EXPECT_TRUE(_computed_masonry_segment_rows(wall).empty());
  EXPECT_EQ(build_architecture_calc_bank_rows("masonry_wall", items).size(), 1u);
}

}  // namespace
}  // namespace kalvoro::architecture
