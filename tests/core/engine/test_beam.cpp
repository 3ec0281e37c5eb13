/*
 * Runs beam and tie-beam payloads through the Calculator and compares the results with fixed
 * expected quantities. A typical case takes the form defaults from element_defaults, changes a few
 * keys and computes again, so the default 4 m beam is the baseline for the other beam cases. Steel
 * goes through expect_lines, which checks the lines in order, while stirrups, volume, formwork and
 * cover are checked field by field. Payload values that cannot be used must surface as
 * InvalidInputError instead of a computed result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/engine/calculator.h"

namespace kalvoro::engine {
namespace {

// Absorbs the rounding of sums and products. Lengths are in metres, so 1e-9 is far below any
// difference that matters on a bar.
constexpr double kTol = 1e-9;

// One steel line, filled by position, so the field order must match the braces in the tests.
// Lengths are metres, and in the rows used here len is len_net + hook + lap, for example 18.0 +
// 0.384 + 0.832 = 19.216.
struct ExpectedLine {
  std::string type;
  int qty;
  double len_net, hook, lap, len;
  int num_bars;
};

// Line order is part of the expectation, since rows are matched by index. The size check is an
// ASSERT because it must leave the function before steel[i] could run past the end.
void expect_lines(const SteelList& steel, const std::vector<ExpectedLine>& expected) {
  ASSERT_EQ(steel.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const SteelItem& bar = *steel[i];
    const ExpectedLine& want = expected[i];
    SCOPED_TRACE(want.type);
    EXPECT_EQ(bar.type, want.type);
    EXPECT_EQ(bar.qty, want.qty);
    EXPECT_NEAR(bar.len_net, want.len_net, kTol);
    EXPECT_NEAR(bar.hook, want.hook, kTol);
    EXPECT_NEAR(bar.lap, want.lap, kTol);
    EXPECT_NEAR(bar.len, want.len, kTol);
    EXPECT_EQ(bar.num_bars, want.num_bars);
    // Splices and the splicing flag follow from the number of stock bars, so they need no columns
    // of their own. A line may carry a lap and still be one bar, as the support bars of a
    // multi-span beam do.
    EXPECT_EQ(bar.splice_count, want.num_bars - 1);
    EXPECT_EQ(bar.needs_splicing, want.num_bars > 1);
    // Holds for lines with a zero hook too: the flag tells the mode of the calculation, not
    // whether this bar is bent.
    EXPECT_TRUE(bar.is_hook_mode);
  }
}

// Returned by value, so a test can overwrite keys without affecting the next one.
Json default_beam() { return element_defaults("beam"); }

// A 4 m beam of 0.3 x 0.5 m on two supports. The other beam cases vary these figures, so a change
// in the form defaults moves many of them at once.
TEST(BeamCalculation, DefaultBeamWorkedExample) {
  Calculator calc;
  CalculationResult result = calc.calculate_beam(default_beam());

  EXPECT_EQ(result.code, "B-XX");
  EXPECT_EQ(result.mark, "");
  EXPECT_EQ(result.floor, "-");
  EXPECT_EQ(result.grid, "-");
  EXPECT_EQ(result.type, "Beam");
  EXPECT_EQ(result.concrete, "K250");
  EXPECT_EQ(result.qty, 1);
  EXPECT_NEAR(result.volume, 0.6, kTol);
  // Two sides below the 0.12 m slab plus the soffit: 2 * 4 * 0.38 + 4 * 0.3 = 3.04 + 1.2 = 4.24.
  EXPECT_NEAR(result.formwork, 4.24, kTol);
  EXPECT_EQ(result.formwork_type, "plywood");
  EXPECT_DOUBLE_EQ(result.b0_volume, 0.0);
  EXPECT_DOUBLE_EQ(result.mix.cement, 8.0);
  EXPECT_EQ(result.cover_type, "2.5cm");
  EXPECT_TRUE(result.use_hook);
  EXPECT_EQ(result.hook_type, 12);
  EXPECT_DOUBLE_EQ(result.bar_length_std, 12.0);
  // Zero because a 4 m run fits one 12 m stock bar; the overlap a splice would need is still
  // reported on the line as overlap_per_splice.
  EXPECT_DOUBLE_EQ(result.lap_length, 0.0);
  EXPECT_FALSE(result.on_ground);

  // With 4 top bars at the supports and 2 at midspan, 2 run through and the other 2 are added at
  // both ends, giving 4 pieces of a quarter span (1.0 m). At the bottom 2 run through and 2 more
  // cover the middle half (2.0 m). A hook is 12 * 16 = 192 mm, so through bars get 0.384 m and end
  // bars, hooked at one end, 0.192 m.
  expect_lines(result.steel, {{"Tul. Atas Kontinu (2D16)", 2, 4.0, 0.384, 0, 4.384, 1},
                              {"Tul. Bawah Kontinu (2D16)", 2, 4.0, 0.384, 0, 4.384, 1},
                              {"Tul. Atas Tumpuan Ujung (4D16)", 4, 1.0, 0.192, 0, 1.192, 1},
                              {"Tul. Bawah Lapangan Tambahan (2D16)", 2, 2.0, 0, 0, 2.0, 1}});
  EXPECT_EQ(result.steel[0]->hook_detail, "12D (192mm/ujung)");
  EXPECT_EQ(result.steel[2]->hook_detail, "12D (192mm/ujung)");
  EXPECT_EQ(result.steel[3]->hook_detail, "-");
  EXPECT_TRUE(result.steel[0]->is_top_bar);
  EXPECT_FALSE(result.steel[1]->is_top_bar);
  // Development length is 40 * 16 mm = 0.64 m, and the splice factor of 1.3 turns it into an
  // overlap of 0.832 m.
  EXPECT_NEAR(result.steel[0]->ld, 0.64, kTol);
  EXPECT_NEAR(result.steel[0]->overlap_per_splice, 0.832, kTol);

  ASSERT_TRUE(result.stirrup.has_value());
  const StirrupData& stirrup = *result.stirrup;
  // Each end zone is 1.0 m at 0.1 m spacing: 10 gaps plus one, so 11 stirrups, 22 for both ends.
  EXPECT_EQ(stirrup.support->count, 22);
  EXPECT_EQ(stirrup.support->count_left, 11);
  EXPECT_EQ(stirrup.support->count_right, 11);
  EXPECT_EQ(stirrup.support->count_internal_total, 0);
  EXPECT_EQ(stirrup.support->support_count, 2);
  EXPECT_EQ(stirrup.support->zone, "support");
  EXPECT_NEAR(stirrup.support->zone_left_length, 1.0, kTol);
  EXPECT_NEAR(stirrup.support->space, 0.1, kTol);
  // 2.0 / 0.15 = 13.3, rounded down to 13, plus one gives 14.
  EXPECT_EQ(stirrup.midspan->count, 14);
  EXPECT_EQ(stirrup.midspan->count_each_span, 14);
  EXPECT_EQ(stirrup.midspan->span_count, 1);
  EXPECT_EQ(stirrup.midspan->zone, "midspan");
  EXPECT_NEAR(stirrup.midspan->zone_length, 2.0, kTol);
  EXPECT_NEAR(stirrup.support->length, 1.6, kTol);
  EXPECT_NEAR(stirrup.midspan->length, 1.6, kTol);
  EXPECT_EQ(stirrup.total_count, 36);
  // 36 stirrups * 1.6 m = 57.6 m, at 0.617 kg/m for D10.
  EXPECT_NEAR(stirrup.nett_weight, 35.5392, kTol);
  // The stirrup loss allowance is off by default, so both weights must agree.
  EXPECT_DOUBLE_EQ(stirrup.weight_with_loss, stirrup.nett_weight);
  EXPECT_FALSE(stirrup.loss_applied);
  EXPECT_DOUBLE_EQ(stirrup.cover, 0.025);
}

// Four supports make three 6 m spans, which brings in internal supports, stock-length splices and
// zone laps that the default beam lacks.
TEST(BeamCalculation, EighteenMetresOnFourSupports) {
  Json data = default_beam();
  data["beamLength"] = 18;
  data["beamSupportCount"] = 4;
  data["beamMark"] = "B-07";
  CalculationResult result = Calculator().calculate_beam(data);

  EXPECT_EQ(result.code, "B-07");
  // The 18 m run needs two 12 m bars and so one lap of 0.832 m. End bars take half a lap (0.416
  // m); bars over the internal supports and at midspan take a whole one. Counts follow the places:
  // 2 extra bars * 2 internal supports = 4, and 2 extra bars * 3 spans = 6.
  expect_lines(result.steel, {{"Tul. Atas Kontinu (2D16)", 2, 18.0, 0.384, 0.832, 19.216, 2},
                              {"Tul. Bawah Kontinu (2D16)", 2, 18.0, 0.384, 0.832, 19.216, 2},
                              {"Tul. Atas Tumpuan Ujung (4D16)", 4, 1.5, 0.192, 0.416, 2.108, 1},
                              {"Tul. Atas Tumpuan Tengah (4D16)", 4, 3.0, 0, 0.832, 3.832, 1},
                              {"Tul. Bawah Lapangan Tambahan (6D16)", 6, 3.0, 0, 0.832, 3.832, 1}});
  const StirrupData& stirrup = *result.stirrup;
  // End zones are 1.5 m (16 stirrups) and an internal support has a zone on both sides, 3.0 m
  // (31). That makes 2 * 16 + 2 * 31 = 94 at the supports, plus 3 * 21 = 63 at midspan.
  EXPECT_EQ(stirrup.support->count_left, 16);
  EXPECT_EQ(stirrup.support->count_internal_each, 31);
  EXPECT_EQ(stirrup.support->count_internal_total, 62);
  EXPECT_EQ(stirrup.support->count, 94);
  EXPECT_EQ(stirrup.midspan->count_each_span, 21);
  EXPECT_EQ(stirrup.midspan->count, 63);
  EXPECT_EQ(stirrup.total_count, 157);
  EXPECT_NEAR(result.lap_length, 0.832, kTol);
}

TEST(BeamCalculation, QuantityMultipliesBarsStirrupsAndQuantities) {
  Json data = default_beam();
  data["beamQty"] = 3;
  CalculationResult result = Calculator().calculate_beam(data);
  EXPECT_EQ(result.qty, 3);
  EXPECT_NEAR(result.volume, 1.8, kTol);
  EXPECT_NEAR(result.formwork, 12.72, kTol);
  EXPECT_EQ(result.steel[2]->qty, 12);
  EXPECT_EQ(result.steel[2]->type, "Tul. Atas Tumpuan Ujung (4D16)");  // per member
  EXPECT_EQ(result.stirrup->total_count, 108);
}

// Bars of different diameter cannot run through, so the top steel splits into separate support and
// midspan lines. Two 4 m spans give 4 * 2 ends = 8D16, 4 over the one internal support and 2 * 2
// spans = 4D13.
TEST(BeamCalculation, DifferentTopDiametersHaveNoContinuousTopBars) {
  Json data = default_beam();
  data["beamSupportCount"] = 3;
  data["beamLength"] = 8;
  data["beamMidTopDia"] = 13;
  CalculationResult result = Calculator().calculate_beam(data);
  std::vector<std::string> types;
  for (const SteelItemPtr& bar : result.steel) types.push_back(bar->type);
  EXPECT_EQ(types, (std::vector<std::string>{
                       "Tul. Bawah Kontinu (2D16)", "Tul. Atas Tumpuan Ujung (8D16)",
                       "Tul. Atas Tumpuan Tengah (4D16)", "Tul. Atas Lapangan Tambahan (4D13)",
                       "Tul. Bawah Lapangan Tambahan (4D16)"}));
  // Zone laps of a multi-span member: half the overlap at the ends.
  EXPECT_NEAR(result.steel[1]->lap, 0.416, kTol);
  // The lap follows the bar's own diameter: 1.3 * 40 * 13 mm = 0.676 m, not the 0.832 m of D16.
  EXPECT_NEAR(result.steel[3]->lap, 1.3 * 40 * 13 / 1000.0, kTol);
}

TEST(BeamCalculation, EdgeCasesOfLengthGroundAndSlab) {
  Calculator calc;
  {
    Json data = default_beam();
    // A zero length yields no bars, yet the count rule of whole gaps plus one still gives one
    // stirrup in a zone of no length.
    data["beamLength"] = 0;
    CalculationResult result = calc.calculate_beam(data);
    EXPECT_TRUE(result.steel.empty());
    EXPECT_EQ(result.stirrup->total_count, 3);  // one per end zone, one at midspan
  }
  {
    Json data = default_beam();
    data["beamOnGround"] = true;
    data["beamB0Thick"] = 0.05;
    CalculationResult result = calc.calculate_beam(data);
    EXPECT_TRUE(result.on_ground);
    // Cast against the ground, the beam needs no side or soffit forms.
    EXPECT_DOUBLE_EQ(result.formwork, 0.0);
    EXPECT_NEAR(result.b0_volume, 4 * 0.3 * 0.05, kTol);
    EXPECT_DOUBLE_EQ(result.b0_thickness, 0.05);
    EXPECT_EQ(result.cover_type, "7cm");  // buried cover
  }
  {
    Json data = default_beam();
    data["beamB0Thick"] = 0.05;  // only under a beam on the ground
    EXPECT_DOUBLE_EQ(calc.calculate_beam(data).b0_volume, 0.0);
    data["beamSlabThick"] = 0.8;  // deeper than the beam: only the soffit remains
    EXPECT_NEAR(calc.calculate_beam(data).formwork, 4 * 0.3, kTol);
  }
  {
    Json data = default_beam();
    // The concrete length replaces the beam length for volume and formwork, while the bars keep
    // the full 4.0 m.
    data["beamConcreteLength"] = 3.6;
    CalculationResult result = calc.calculate_beam(data);
    EXPECT_NEAR(result.volume, 3.6 * 0.3 * 0.5, kTol);
    EXPECT_NEAR(result.formwork, 2 * 3.6 * 0.38 + 3.6 * 0.3, kTol);
    EXPECT_NEAR(result.steel[0]->len_net, 4.0, kTol);  // bars reach into the supports
    // A formwork length takes precedence over the concrete length for the forms: 2.28 + 0.9 =
    // 3.18.
    data["beamFormworkLength"] = 3.0;
    EXPECT_NEAR(calc.calculate_beam(data).formwork, 2 * 3.0 * 0.38 + 3.0 * 0.3, kTol);
  }
}

// For these two keys 0, an empty string and null all mean "not entered" and give 12 and 2. Other
// numeric keys refuse an empty string or null, see StoredValueThatIsNotANumberFails.
TEST(BeamCalculation, HookTypeAndSupportCountOfZeroOrEmpty) {
  Calculator calc;
  for (const Json& blank : {Json(0), Json(""), Json(nullptr)}) {
    Json data = default_beam();
    data["beamHookType"] = blank;
    data["beamSupportCount"] = blank;
    CalculationResult result = calc.calculate_beam(data);
    EXPECT_EQ(result.hook_type, 12) << blank.dump();
    EXPECT_EQ(result.stirrup->support->support_count, 2);
    EXPECT_NEAR(result.steel[0]->hook, 0.384, kTol);
  }
  Json data = default_beam();
  data["beamSupportCount"] = 1;  // at least two supports
  EXPECT_EQ(calc.calculate_beam(data).stirrup->support->support_count, 2);
}

// Splicing is decided on the net run. With hooks the bar is 12.384 m, longer than the 12 m stock,
// and still counts as one piece.
TEST(BeamCalculation, ExactStockLengthRunHasNoSplice) {
  Json data = default_beam();
  data["beamLength"] = 12;
  CalculationResult result = Calculator().calculate_beam(data);
  EXPECT_EQ(result.steel[0]->num_bars, 1);
  EXPECT_FALSE(result.steel[0]->needs_splicing);
  EXPECT_NEAR(result.steel[0]->len, 12.384, kTol);
}

TEST(BeamCalculation, CalculationFallbacksAndGrades) {
  Calculator calc;
  // Without any keys the dimensions fall back to zero, so nothing is poured or reinforced. A
  // missing grade gives K225, whereas an unknown one gives K175 below.
  CalculationResult empty = calc.calculate_beam(Json::object());
  EXPECT_EQ(empty.concrete, "K225");
  EXPECT_DOUBLE_EQ(empty.volume, 0.0);
  EXPECT_TRUE(empty.steel.empty());

  Json data = default_beam();
  data["beamConcrete"] = "K999";
  CalculationResult result = calc.calculate_beam(data);
  EXPECT_EQ(result.concrete, "K175");
  EXPECT_DOUBLE_EQ(result.mix.fc, 17.5);

  data["beamSupportStirrupSpace"] = 0;  // no stirrups in the support zones
  EXPECT_EQ(calc.calculate_beam(data).stirrup->support->count, 0);
  // The spacing of 0 set above is still in data, so the midspan stirrups are the only ones left
  // and their missing weight makes the total zero.
  data["beamMidStirrupDia"] = 11;  // not in the weight table: 0 kg
  EXPECT_DOUBLE_EQ(calc.calculate_beam(data).stirrup->nett_weight, 0.0);
}

TEST(BeamCalculation, StoredValueThatIsNotANumberFails) {
  Calculator calc;
  for (const char* key : {"beamLength", "beamWidth", "beamQty", "beamSupportTopBar",
                          "beamMidStirrupSpace", "beamSlabThick", "beamBarLength"}) {
    for (const Json& bad : {Json("abc"), Json(""), Json(nullptr)}) {
      Json data = default_beam();
      data[key] = bad;
      EXPECT_THROW(calc.calculate_beam(data), InvalidInputError) << key << " = " << bad.dump();
    }
  }
  Json data = default_beam();
  data["beamHookType"] = "twelve";
  EXPECT_THROW(calc.calculate_beam(data), InvalidInputError);
  // Quantities whose bar counts leave the integer range are refused, not wrapped.
  data = default_beam();
  // The quantity itself fits an int, but 4 bars per member would make 4,000,000,000, beyond
  // 2,147,483,647. The next value, 1e12, is already too large on its own.
  data["beamQty"] = 1000000000;
  EXPECT_THROW(calc.calculate_beam(data), InvalidInputError);
  data["beamQty"] = 1e12;
  EXPECT_THROW(calc.calculate_beam(data), InvalidInputError);
}

TEST(TieBeamCalculation, DefaultsCoverAndQuantities) {
  Calculator calc;
  Json data = element_defaults("tiebeam");
  CalculationResult result = calc.calculate_tiebeam(data);
  EXPECT_EQ(result.code, "TB-XX");
  EXPECT_EQ(result.type, "Tie Beam / Sloof");
  EXPECT_NEAR(result.volume, 3 * 0.3 * 0.5, kTol);
  EXPECT_NEAR(result.formwork, 2 * 3 * 0.5, kTol);  // two sides, no soffit
  EXPECT_EQ(result.formwork_type, "batako");
  EXPECT_NEAR(result.b0_volume, 3 * 0.3 * 0.05, kTol);
  EXPECT_DOUBLE_EQ(result.b0_thickness, 0.05);
  EXPECT_EQ(result.cover_type, "2.5cm");  // above ground, not the buried cover
  EXPECT_DOUBLE_EQ(result.stirrup->cover, 0.025);
  // D13 hooks are 12 * 13 = 156 mm, so 0.312 m for two ends. The end bars are a quarter of the 3 m
  // length, 0.75 m.
  expect_lines(result.steel, {{"Tul. Atas Kontinu (2D13)", 2, 3.0, 0.312, 0, 3.312, 1},
                              {"Tul. Bawah Kontinu (4D13)", 4, 3.0, 0.312, 0, 3.312, 1},
                              {"Tul. Atas Tumpuan Ujung (4D13)", 4, 0.75, 0.156, 0, 0.906, 1}});

  data["tieFormType"] = "Batako";  // kept as stored
  // A stored 0 is a real thickness here and must not be replaced by the 0.05 m fallback for a
  // missing key.
  data["tieB0Thick"] = 0;
  result = calc.calculate_tiebeam(data);
  EXPECT_EQ(result.formwork_type, "Batako");
  EXPECT_DOUBLE_EQ(result.b0_volume, 0.0);

  data["tieHookType"] = 0;
  EXPECT_EQ(calc.calculate_tiebeam(data).hook_type, 12);
}

// Fallbacks for missing keys differ from the form defaults: 4 m of 0.25 x 0.4 m here, against 3 m
// of 0.3 x 0.5 m in element_defaults.
TEST(TieBeamCalculation, OwnFallbacks) {
  CalculationResult result = Calculator().calculate_tiebeam(Json{{"tieMark", "TB-02"}});
  EXPECT_EQ(result.code, "TB-02");
  EXPECT_EQ(result.concrete, "K225");
  EXPECT_EQ(result.formwork_type, "plywood");
  EXPECT_NEAR(result.volume, 4 * 0.25 * 0.4, kTol);
  // 4 top and 2 bottom support bars, 2 top and 4 bottom midspan bars of D13.
  ASSERT_EQ(result.steel.size(), 4u);
  EXPECT_EQ(result.steel[0]->type, "Tul. Atas Kontinu (2D13)");
  EXPECT_EQ(result.steel[3]->type, "Tul. Bawah Lapangan Tambahan (2D13)");
}

TEST(TieBeamCalculation, TakesTheBeamRowWhenNoCoverIsConfigured) {
  Calculator calc;
  // Zero means no cover is configured, which sends the lookup to the table. Once 4 and 9 cm are
  // set, the tie beam takes the above-ground 4 cm.
  calc.set_cover_defaults(0, 0);
  CalculationResult result = calc.calculate_tiebeam(element_defaults("tiebeam"));
  EXPECT_DOUBLE_EQ(result.stirrup->cover, 0.025);
  EXPECT_EQ(result.cover_type, "2.5cm");
  calc.set_cover_defaults(4, 9);
  EXPECT_EQ(calc.calculate_tiebeam(element_defaults("tiebeam")).cover_type, "4cm");
}

TEST(TieBeamCalculation, NonNumericValueFails) {
  Json data = element_defaults("tiebeam");
  // Text is refused even when it spells a number; dimensions must be stored as numbers.
  data["tieHeight"] = "0.5";
  EXPECT_THROW(Calculator().calculate_tiebeam(data), InvalidInputError);
}

}  // namespace
}  // namespace kalvoro::engine
