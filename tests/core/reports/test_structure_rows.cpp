/*
 * Tests the builders of the structural schedules: steel rows with the reuse of offcuts, concrete
 * rows with their totals, and formwork rows. Results go in, and rows come back as lists of variant
 * fields that `text` flattens into tagged strings, so type and value are compared together.
 * Helpers for cut lengths, stirrup usage, sizes and spans are checked on their own first. The
 * offcut rule is tested twice, by worked examples and by comparing _assign_offcuts with a plain
 * scan over random rows.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/reports/structure_rows.h"
#include "report_fixtures.h"

namespace kalvoro::reports {
namespace {

using engine::CalculationResult;
using test::bar;
using test::make_steel_item;
using test::stirrup_entry;

std::string text(const RowValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* i = std::get_if<long long>(&value)) return "int:" + std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) return "real:" + std::to_string(*d);
  return "<none>";
}

TEST(StructureRows, CutExpressionsAndMainBarLeftovers) {
  struct Case {
    double length;
    long long pieces;
    long long qty;
    const char* cut;
    const char* leftover;
  };
  // Stock bars are 12000 mm long. A 27.5 m line in three pieces is two full bars and 3500 mm,
  // which leaves 12000 - 3500 = 8500 mm, once for each of the 2 bars in qty. A negative length is
  // cut as 0 and so leaves a whole bar.
  const Case cases[] = {
      {7.35, 1, 4, "7350", "4 x 4650"},
      {15.0, 2, 3, "12000 + 3000", "3 x 9000"},
      {27.5, 3, 2, "2x12000 + 3500", "2 x 8500"},
      {12.0, 1, 2, "12000", "-"},  // a whole stock bar leaves nothing
      {7.35, 0, 1, "7350", "1 x 4650"},  // no pieces counts as one
      {7.35, 1, 0, "7350", "-"},
      {-1.0, 1, 1, "0", "1 x 12000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_cut_expr(c.length, c.pieces), c.cut) << c.length << " / " << c.pieces;
    EXPECT_EQ(_main_leftover(c.length, c.pieces, c.qty), c.leftover) << c.length << " / " << c.pieces;
  }
}

TEST(StructureRows, StirrupUsageAndSize) {
  EXPECT_EQ(_stirrup_usage(1000, 25), (std::pair<long long, std::string>{3, "-"}));
  // A bar gives 10 pieces of 1100 mm and a rest of 1000 mm, so 25 pieces take 3 bars and leave 3 x
  // 1000. At 1000 mm, 12 pieces use a bar up without rest.
  EXPECT_EQ(_stirrup_usage(1100, 25), (std::pair<long long, std::string>{3, "3 x 1000"}));
  EXPECT_EQ(_stirrup_usage(0, 25), (std::pair<long long, std::string>{0, "-"}));
  EXPECT_EQ(_stirrup_usage(1100, 0), (std::pair<long long, std::string>{0, "-"}));
  // A stirrup longer than the stock bar takes one bar per piece and reports no rest.
  EXPECT_EQ(_stirrup_usage(13000, 2), (std::pair<long long, std::string>{2, "-"}));

  auto beam = test::fixture_beam();
  EXPECT_EQ(_stirrup_size(beam), "200 x 350");
  auto entry = stirrup_entry("X", 10, 1, 1.0, 0.2, 0.4, 0.025);
  // The entry's own size wins over the beam's, with the cover taken off both sides: 200 - 2 x 25 =
  // 150 and 400 - 2 x 25 = 350.
  EXPECT_EQ(_stirrup_size(beam, &entry), "150 x 350");
  entry.cover = 0.1;
  // With 100 mm of cover the width is 200 - 200 = 0, so there is no size to print.
  EXPECT_EQ(_stirrup_size(beam, &entry), "-");
  EXPECT_EQ(_stirrup_size(test::fixture_slab()), "-");
}

TEST(StructureRows, DimensionAndSpanTexts) {
  EXPECT_EQ(_dimension_text(test::fixture_beam()), "250 x 400");
  EXPECT_EQ(_dimension_text(test::fixture_footing()), "1500 x 1000 x 400");
  EXPECT_EQ(_dimension_text(test::fixture_column()), "VAR");
  // The literal is split because a hex escape takes in all the hex digits that follow it; joined,
  // the "300" would become part of the escape.
  EXPECT_EQ(_dimension_text(test::fixture_round_column()), "\xC3\x98" "300");
  EXPECT_EQ(_dimension_text(test::fixture_slab()), "-");
  auto custom = test::fixture_column();
  custom.stirrup_segments.resize(1);
  // The shape is recognised despite its padding and case. An empty profile name drops the colon
  // part, and without segments the size itself becomes a dash.
  custom.item_shape = " Custom ";
  custom.custom_profile_name = "L-600";
  EXPECT_EQ(_dimension_text(custom), "250 x 450 | CUSTOM: L-600");
  custom.custom_profile_name = "";
  custom.stirrup_segments.clear();
  EXPECT_EQ(_dimension_text(custom), "- | CUSTOM");

  EXPECT_EQ(_span_mm_text(test::fixture_beam()), "14200");
  EXPECT_EQ(_span_mm_text(test::fixture_slab()), "-");
  auto spiral_only = test::fixture_round_column();
  spiral_only.steel.clear();
  // With the main bars gone, the span falls back to the length of the spiral, 32.5 m.
  EXPECT_EQ(_span_mm_text(spiral_only), "32500");
}

TEST(StructureRows, ScheduleRowsPerResultInOrderWithPlaceholder) {
  auto rows = _build_steel_rows({test::fixture_footing(), test::fixture_round_column(), test::fixture_slab()});
  ASSERT_EQ(rows.size(), 4u);  // the shared footing bar once, column bar and spiral, slab placeholder
  for (const auto& row : rows) ASSERT_EQ(row.size(), 14u);
  EXPECT_EQ(text(rows[0][0]), "int:1");
  EXPECT_EQ(text(rows[0][5]), "TUL. BAWAH X D13-150");
  EXPECT_EQ(text(rows[1][0]), "int:2");
  EXPECT_EQ(text(rows[2][0]), "");  // fields 1 to 5 only on a result's first row
  EXPECT_EQ(text(rows[2][4]), "");
  // Spiral of a round column of quantity 0: one unit, 32.5 m in 3 stock bars, 30 turns.
  EXPECT_EQ(text(rows[2][5]), "SPIRAL");
  EXPECT_EQ(text(rows[2][6]), "D10");
  EXPECT_EQ(text(rows[2][8]), "int:3");
  EXPECT_EQ(text(rows[2][9]), "int:32500");
  EXPECT_EQ(text(rows[2][10]), "PITCH 100 mm");
  EXPECT_EQ(text(rows[2][11]), "int:30");
  // The number counts results and not rows, so the slab is 3 although it stands in the fourth row.
  // A result without steel still gets a row, with whole zeros in its number fields.
  const std::vector<std::string> placeholder = {"int:3", "S-01 & <A>", "-", "-", "-", "-", "-", "int:0",
                                                "int:0", "-", "-", "int:0", "-", "-"};
  std::vector<std::string> got;
  for (const auto& value : rows[3]) got.push_back(text(value));
  EXPECT_EQ(got, placeholder);
}

TEST(StructureRows, OffcutsServeTheOwnElementFirstThenTheLongestPiece) {
  auto x = test::result("X", "Column", "K225", 0.1);
  x.steel = {make_steel_item(bar("MAIN", 10, 8, 7.35, 7.0))};  // eight offcuts of 4650 mm
  // The eight offcuts meet exactly eight stirrups of their diameter: five of 900 mm, two of 1100
  // mm and Y's one of 1200 mm. An offcut serves one piece only, although 4650 mm would hold
  // several, so none is left over.
  x.stirrup_segments = {stirrup_entry("S900", 10, 5, 0.9, 0.3, 0.3, 0.025),
                        stirrup_entry("S1100", 10, 2, 1.1, 0.3, 0.3, 0.025)};
  auto y = test::result("Y", "Column", "K225", 0.1);
  y.stirrup_segments = {stirrup_entry("S1200", 10, 1, 1.2, 0.3, 0.3, 0.025)};
  auto z = test::result("Z", "Column", "K225", 0.1);
  z.stirrup_segments = {stirrup_entry("S500", 13, 3, 0.5, 0.3, 0.3, 0.025)};  // other diameter

  auto rows = _build_schedule_rows({x, y, z});
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4].demand_remaining, 3);  // no D13 offcuts anywhere
  EXPECT_EQ(rows[0].offcut_remaining, 0);
  EXPECT_EQ(rows[1].demand_remaining, 0);  // 900 mm: five served by the bar's offcuts
  EXPECT_EQ(rows[2].demand_remaining, 0);  // 1100 mm: served first
  EXPECT_EQ(rows[3].demand_remaining, 0);  // Y only once X's own rows were served
  EXPECT_EQ(rows[3].element, "Y");
  EXPECT_EQ(text(rows[0].fields[13]), "X, Y");
  EXPECT_EQ(text(rows[0].fields[12]), "8 x 4650");  // leftovers still show every offcut
  EXPECT_EQ(text(rows[2].fields[13]), "-");

  // With fewer offcuts the own 1100 mm zone comes first, then the 900 mm zone.
  x.steel = {make_steel_item(bar("MAIN", 10, 3, 7.35, 7.0))};
  rows = _build_schedule_rows({x, y});
  // The two stirrups come from one bar, which holds 10 pieces of 1100 mm and leaves a rest of 1000
  // mm. That rest is an offcut too, and it lowers the 900 mm demand once more further down.
  EXPECT_EQ(rows[2].demand_remaining, 0);  // 1100 mm, two served
  EXPECT_EQ(rows[3].demand_remaining, 1);  // Y untouched
  EXPECT_EQ(text(rows[0].fields[13]), "X");
  // The 1100 mm stirrups leave 1000 mm offcuts that serve the 900 mm zone once more.
  EXPECT_EQ(rows[1].demand_remaining, 5 - 1 - 1);
}

// The reuse rule written as the plain scan it states: for every offcut, the best of all
// rows. The indexed assignment must give exactly this on every project.
void assign_offcuts_by_scan(std::vector<ScheduleRow>& rows) {
  // Producers are taken in row order, and demand met by an early producer is gone for the later
  // ones, so the order of the rows is part of the result.
  for (size_t p = 0; p < rows.size(); ++p) {
    auto& producer = rows[p];
    if (producer.offcut_remaining <= 0 || producer.offcut_len_mm <= 0 || producer.dia <= 0) continue;
    while (producer.offcut_remaining > 0) {
      long best = -1;
      auto better = [&](const ScheduleRow& a, const ScheduleRow& b) {
        bool a_own = a.element == producer.element;
        bool b_own = b.element == producer.element;
        // Rows of the producer's own element come first, then the longer cut, then the smaller
        // element text.
        if (a_own != b_own) return a_own;
        if (a.demand_cut_mm != b.demand_cut_mm) return a.demand_cut_mm > b.demand_cut_mm;
        return a.element < b.element;
      };
      for (size_t c = 0; c < rows.size(); ++c) {
        const auto& candidate = rows[c];
        if (c == p || candidate.dia != producer.dia || candidate.demand_remaining <= 0 ||
            candidate.demand_cut_mm <= 0 || candidate.demand_cut_mm > producer.offcut_len_mm) {
          continue;
        }
        // On a full tie `better` is false and the earlier row keeps its place, so equal rows are
        // served in row order.
        if (best < 0 || better(candidate, rows[static_cast<size_t>(best)])) best = static_cast<long>(c);
      }
      // Demand only falls, so once no row fits, none will fit later and the remaining offcuts stay
      // unused.
      if (best < 0) break;
      // One piece at a time, as the rule reads.
      auto& served = rows[static_cast<size_t>(best)];
      served.demand_remaining -= 1;
      producer.offcut_remaining -= 1;
      // Rows with an empty or dash element still use up an offcut but are not named as consumers.
      if (!served.element.empty() && served.element != "-") producer.consumers.insert(served.element);
    }
  }
}

TEST(StructureRows, IndexedOffcutReuseMatchesThePlainScanOnRandomProjects) {
  // The fixed seed makes every run produce the same rows, so the project number in a failure's
  // trace leads back to the same case.
  std::mt19937 random(20240611);
  const std::vector<std::string> elements = {"B-01", "B-02", "C-01", "", "-", "b-01", "S-01"};
  const std::vector<int> dias = {0, 10, 13, 16};
  // Few lengths so that ties in length and element are common.
  const std::vector<long long> cuts = {0, 500, 900, 1100, 1100, 4650, 6000, 7350, 12000};
  for (int project = 0; project < 400; ++project) {
    std::vector<ScheduleRow> rows(1 + random() % 40);
    for (auto& row : rows) {
      row.element = elements[random() % elements.size()];
      row.dia = dias[random() % dias.size()];
      row.demand_cut_mm = cuts[random() % cuts.size()];
      // The cast to a signed type comes before the subtraction; without it, 0 - 1 would wrap round
      // to a huge count instead of giving -1.
      row.demand_remaining = static_cast<long long>(random() % 12) - 1;
      row.offcut_len_mm = cuts[random() % cuts.size()];
      row.offcut_remaining = static_cast<long long>(random() % 12) - 1;
    }
    // Both versions change the rows in place, so the copy has to be taken before either of them
    // runs.
    auto expected = rows;
    assign_offcuts_by_scan(expected);
    _assign_offcuts(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE("project " + std::to_string(project) + ", row " + std::to_string(i));
      EXPECT_EQ(rows[i].demand_remaining, expected[i].demand_remaining);
      EXPECT_EQ(rows[i].offcut_remaining, expected[i].offcut_remaining);
      EXPECT_EQ(rows[i].consumers, expected[i].consumers);
    }
  }
}

TEST(StructureRows, ConcreteRowsShowScreedB0AndSumUnroundedValues) {
  auto concrete = _build_concrete_rows(test::fixture_project(), {});
  ASSERT_EQ(concrete.rows.size(), 6u);
  EXPECT_EQ(text(concrete.rows[1][9]), "");          // footing: B0 not shown here
  EXPECT_EQ(text(concrete.rows[2][9]), "real:0.075000");  // tie beam
  EXPECT_EQ(text(concrete.rows[5][9]), "real:0.400000");  // slab on ground
  EXPECT_EQ(text(concrete.rows[0][3]), "K250");
  EXPECT_EQ(text(concrete.rows[0][6]), "real:3.020000");  // 0.378 x 8.0 = 3.024 bags
  // Tie beam: 0.4725 x 7.4 + 0.07875 x 6.0 (K175 for its B0).
  EXPECT_DOUBLE_EQ(std::get<double>(concrete.rows[2][6]), 3.97);
  const std::vector<std::string> head = {"TOTAL", "", "", "-"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(text(concrete.total[i]), head[i]);
  EXPECT_DOUBLE_EQ(std::get<double>(concrete.total[4]), 3.39);
  // This is 0.075 for the tie beam plus 0.4 for the slab; the footing's 0.1 m3 is left out here as
  // in its row.
  EXPECT_DOUBLE_EQ(std::get<double>(concrete.total[9]), 0.475);
  // The materials are summed before rounding; adding up the two-decimal row fields could not reach
  // this value within 1e-9.
  EXPECT_NEAR(concrete.materials.cement, 31.0338, 1e-9);  // 28.0413 for the concrete + 2.9925 for the B0

  auto no_b0 = _build_concrete_rows({test::fixture_beam()}, {0, 0, 0});
  // Without any B0 to show, the total is empty text and not 0.
  EXPECT_EQ(text(no_b0.total[9]), "");
  EXPECT_DOUBLE_EQ(std::get<double>(no_b0.total[5]), 0.36);  // no loss
}

TEST(StructureRows, FormworkRowsNameWallAndHeelTypes) {
  auto wall = test::result("RW-01", "Retaining Wall", "K250", 2.0);
  wall.formwork = 10.0;
  wall.formwork_heel = 2.0;
  wall.heel_formwork_type = "batako";
  auto same = wall;
  same.heel_formwork_type = "PLYWOOD";
  auto rows = _build_formwork_rows({wall, same, test::fixture_tiebeam()}, {});
  // Differing materials are labelled by part; when they match in any case, the name stands alone.
  EXPECT_EQ(text(rows[0][5]), "Wall:plywood | Heel:batako");
  EXPECT_EQ(text(rows[1][5]), "plywood");
  EXPECT_DOUBLE_EQ(std::get<double>(rows[0][3]), 12.0);
  // Wall and heel together are 10 + 2 = 12 m2, and the default loss of 10 % makes that 13.2.
  EXPECT_DOUBLE_EQ(std::get<double>(rows[0][4]), 13.2);
  EXPECT_EQ(text(rows[2][2]), "Tie Beam / Sloof");
  EXPECT_EQ(text(rows[2][5]), "batako");
}

}  // namespace
}  // namespace kalvoro::reports
