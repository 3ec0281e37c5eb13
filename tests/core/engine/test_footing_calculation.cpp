/*
 * Pins the footing calculation to hand-worked pads, then holds the fast preview total to the same
 * figures. The calculation tests change a few keys of one base payload and compare bar counts,
 * lengths and notes as well as volumes. The preview tests take their reference from the full
 * calculation: the same payloads run through the calculator, are aggregated, and must give the
 * sums the preview gives. Payload lengths are in metres but bar diameters and spacings in
 * millimetres, so the expected values convert between the two.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/engine/aggregation.h"
#include "core/engine/calculator.h"
#include "core/engine/footing_calculation.h"

namespace kalvoro::engine {
namespace {

constexpr double kTolerance = 1e-9;

// Leaves out quantity, concrete grade and formwork type, so a test that uses it as it stands also
// covers their defaults.
Json pad_2500() {
  return Json{{"footMark", "F-1"}, {"footLength", 2.5}, {"footWidth", 2.5}, {"footThick", 0.3},
              {"footB0Thick", 0.05}, {"foot_d_atas_x", 13}, {"foot_s_atas_x", 150}, {"foot_d_atas_y", 13},
              {"foot_s_atas_y", 150}, {"foot_d_bawah_x", 16}, {"foot_s_bawah_x", 150},
              {"foot_d_bawah_y", 16}, {"foot_s_bawah_y", 150}};
}

// The expected lap in metres, worked out apart from the calculator. For D13 and fc 25 the third
// term, 390 * 0.013 / 5.5 = 0.922, beats 0.3 and 12 * 0.013 = 0.156, and times 1.3 gives 1.198.
// D16 gives 1.475 the same way.
double overlap(int dia, double fc) {
  const double db = dia / 1000.0;
  return std::max(std::max(0.3, 12 * db), 390.0 * db / (1.1 * std::sqrt(fc))) * 1.3;
}

TEST(FootingCalculation, WorkedPad) {
  Calculator calculator;
  const CalculationResult r = calculator.calculate_footing(pad_2500());
  EXPECT_EQ(r.type, "Footing");
  EXPECT_EQ(r.code, "F-1");
  EXPECT_EQ(r.concrete, "K250");
  EXPECT_NEAR(r.volume, 1.875, kTolerance);
  // The four sides: 2 * (2.5 + 2.5) * 0.3 = 3.0 m2. Top and underside are not counted.
  EXPECT_NEAR(r.formwork, 3.0, kTolerance);
  EXPECT_NEAR(r.b0_volume, 0.3125, kTolerance);
  EXPECT_EQ(r.b0_thickness, 0.05);
  EXPECT_EQ(r.cover_type, "7cm");
  EXPECT_EQ(r.formwork_type, "plywood");
  EXPECT_FALSE(r.use_hook);
  EXPECT_FALSE(r.hook_type.has_value());
  // ASSERT rather than EXPECT, because the loop below indexes four items and must not run on a
  // shorter list.
  ASSERT_EQ(r.steel.size(), 4u);

  struct Expected {
    const char* type;
    const char* position;
    const char* direction;
    double len;
    double hook;
    const char* hook_detail;
    bool hook_mode;
    const char* note;
  };
  // The 7 cm cover on both sides leaves 2.5 - 0.14 = 2.36 m. Top bars add two hooks of 12
  // diameters: 2.36 + 2 * 0.156 = 2.672. Bottom bars add two legs of the thickness less both
  // covers, 0.3 - 0.14 = 0.16, giving 2.68. Those legs count in len only; hook stays 0.
  const Expected lines[] = {
      {"Atas-X (D13-150mm)", "atas", "X", 2.672, 0.312, "12D (156mm/ujung)", true, "2 hook @ 12D | bentang bersih 2360mm"},
      {"Atas-Y (D13-150mm)", "atas", "Y", 2.672, 0.312, "12D (156mm/ujung)", true, "2 hook @ 12D | bentang bersih 2360mm"},
      {"Bawah-X (D16-150mm)", "bawah", "X", 2.68, 0.0, "-", false, "2 leg vertikal @ 160mm | bentang bersih 2360mm"},
      {"Bawah-Y (D16-150mm)", "bawah", "Y", 2.68, 0.0, "-", false, "2 leg vertikal @ 160mm | bentang bersih 2360mm"},
  };
  for (size_t i = 0; i < 4; ++i) {
    const SteelItem& item = *r.steel[i];
    const Expected& e = lines[i];
    EXPECT_EQ(item.type, e.type);
    EXPECT_EQ(item.qty, 17) << e.type;
    EXPECT_EQ(item.position, e.position);
    EXPECT_EQ(item.direction, e.direction);
    EXPECT_NEAR(item.len_net, 2.36, kTolerance) << e.type;
    EXPECT_NEAR(item.len, e.len, kTolerance) << e.type;
    EXPECT_NEAR(item.hook, e.hook, kTolerance) << e.type;
    EXPECT_EQ(item.hook_detail, e.hook_detail);
    EXPECT_EQ(item.is_hook_mode, e.hook_mode);
    // One expected flag serves both checks, since in this pad exactly the top bars are hooked.
    EXPECT_EQ(item.is_top_bar, e.hook_mode);
    EXPECT_EQ(item.detail_note, e.note);
    // Cuts of about 2.7 m are far below the 12 m stock length, so no lap is added.
    EXPECT_EQ(item.lap, 0.0);
  }
  // The lap per splice is filled in even though this bar has none; only lap tells whether it was
  // used.
  EXPECT_NEAR(r.steel[0]->overlap_per_splice, overlap(13, 25), 1e-12);
  ASSERT_EQ(r.steel_layer1.size(), 2u);
  ASSERT_EQ(r.steel_layer2.size(), 2u);
  // The layer lists refer to the same items as steel, not to equal copies. Counting steel and both
  // layers without removing repeats would double the weight, hence the four unique items below.
  EXPECT_EQ(r.steel_layer1[1], r.steel[1]);
  EXPECT_EQ(r.steel_layer2[0], r.steel[2]);
  EXPECT_EQ(unique_steel_items(r).size(), 4u);
}

TEST(FootingCalculation, EdgeCases) {
  Calculator calculator;
  Json batako = pad_2500();
  batako["footFormType"] = "Batako";
  batako["footQty"] = 3;
  const CalculationResult b = calculator.calculate_footing(batako);
  EXPECT_EQ(b.formwork_type, "Batako");  // passed on as stored
  // Quantities cover all pads: 17 bars * 3 footings = 51.
  EXPECT_EQ(b.steel[0]->qty, 51);
  EXPECT_NEAR(b.b0_volume, 0.3125 * 3, kTolerance);

  // A long pad: the top bar's cut length with both hooks passes 12 m and is spliced.
  Json long_pad = pad_2500();
  long_pad["footLength"] = 12.0;
  const CalculationResult l = calculator.calculate_footing(long_pad);
  const SteelItem& top_x = *l.steel[0];
  EXPECT_TRUE(top_x.needs_splicing);
  // The cut is 12 - 0.14 + 0.312 = 12.172 m, just over one 12 m bar, so two bars and a single lap.
  EXPECT_EQ(top_x.num_bars, 2);
  EXPECT_NEAR(top_x.lap, overlap(13, 25), 1e-12);
  EXPECT_NEAR(top_x.len, 11.86 + 0.312 + overlap(13, 25), kTolerance);
  // The bottom X bar, 11.86 + 0.32 = 12.18 m, is spliced too, and the result reports the longer of
  // the two laps, that of D16.
  EXPECT_NEAR(l.lap_length, std::max(overlap(13, 25), overlap(16, 25)), 1e-12);

  // Thin and short pads: legs and spans of 0, top bars of hooks only; spacing 0 gives no bars.
  Json small = pad_2500();
  // Both covers together take 0.14 m, more than the 0.1 m thickness and length, so the leg and the
  // X span would be -0.04 and are held at 0.
  small["footThick"] = 0.1;
  small["footLength"] = 0.1;
  small["foot_s_bawah_y"] = 0;
  const CalculationResult s = calculator.calculate_footing(small);
  EXPECT_NEAR(s.steel[0]->len, 0.312, kTolerance);
  EXPECT_EQ(s.steel[0]->detail_note, "2 hook @ 12D | bentang bersih 0mm");
  EXPECT_NEAR(s.steel[2]->len, 0.0, kTolerance);
  // The Y span is unaffected by the short length, and the line is still listed although its
  // quantity is 0.
  EXPECT_EQ(s.steel[3]->detail_note, "2 leg vertikal @ 0mm | bentang bersih 2360mm");
  EXPECT_EQ(s.steel[3]->qty, 0);

  // An unset buried cover falls back to the footing's table row.
  Calculator unset;
  unset.set_cover_defaults(Json(0), Json(0));
  const CalculationResult u = unset.calculate_footing(pad_2500());
  EXPECT_EQ(u.cover_type, "5cm");
  // The 5 cm cover leaves 2.5 - 0.10 = 2.4 m.
  EXPECT_NEAR(u.steel[0]->len_net, 2.4, kTolerance);

  const CalculationResult empty = calculator.calculate_footing(Json::object());
  EXPECT_EQ(empty.code, "F-XX");
  EXPECT_EQ(empty.b0_volume, 0.0);
  Json bad = pad_2500();
  bad["footThick"] = Json::array();
  EXPECT_THROW(calculator.calculate_footing(bad), InvalidInputError);
}

// ---- The fast preview total -------------------------------------------------------------

Json sketched_pad(double length, double width) {
  Json pad = pad_2500();
  pad["footLength"] = length;
  pad["footWidth"] = width;
  pad["footQty"] = 1;
  pad["footConcrete"] = "K250";
  return pad;
}

// The totals the engine gives for the same payloads, summed as the project totals are.
FootingPreviewTotals engine_totals(const Calculator& calculator, const std::vector<Json>& payloads) {
  std::vector<CalculationResult> results;
  for (const Json& payload : payloads) results.push_back(calculator.calculate_footing(payload));
  const AggregatedTotals totals = aggregate_project_data(results);
  FootingPreviewTotals expected;
  // Steel is summed over all diameters, because the preview gives one weight.
  for (const auto& [dia, entry] : totals.steel_by_dia) expected.rebar_kg += entry.total_weight;
  expected.beton_m3 = totals.volume_nett;
  expected.formwork_m2 = totals.formwork_nett;
  // The b0 volume is added up from the single results here, not taken from the aggregated totals.
  for (const CalculationResult& result : results) expected.b0_m3 += result.b0_volume;
  return expected;
}

TEST(FootingPreviewTotals, WorkedFootings) {
  Calculator calculator;
  // 2.0 x 2.0 x 0.3 m: 14 bars each way, cuts of 2.172 m on top and 2.18 m at the bottom.
  const FootingPreviewTotals one = _fast_aggregate_footing_preview(calculator, {sketched_pad(2.0, 2.0)});
  // 1.042 and 1.578 are the kg/m of D13 and D16. Each mesh has 14 bars in both directions, hence 2
  // * 14 for the top and again for the bottom.
  EXPECT_NEAR(one.rebar_kg, 2 * 14 * 2.172 * 1.042 + 2 * 14 * 2.18 * 1.578, 1e-9);
  EXPECT_EQ(format_fixed(one.rebar_kg, 2), "159.69");
  EXPECT_NEAR(one.beton_m3, 1.2, 1e-12);
  EXPECT_NEAR(one.formwork_m2, 2.4, 1e-12);
  EXPECT_NEAR(one.b0_m3, 0.2, 1e-12);
  // Without footQty and footConcrete in the payload, the preview has to fall back as the engine
  // does.
  const FootingPreviewTotals defaults = _fast_aggregate_footing_preview(calculator, {pad_2500()});
  EXPECT_EQ(format_fixed(defaults.rebar_kg, 2), "238.45");
  EXPECT_NEAR(defaults.beton_m3, 1.875, 1e-12);
  EXPECT_NEAR(defaults.formwork_m2, 3.0, 1e-12);

  // A 14 m pad: the top X cut of 14.172 m takes two stock bars and one lap of about 1.198 m.
  const FootingPad pad{.length = 14.0, .width = 2.0, .thick = 0.3, .qty = 1.0, .cover = 0.07};
  // Mesh 0 is top X, the same place it has in the engine's steel list, so it can be compared with
  // steel[0] below.
  const FootingMeshBars top_x = footing_mesh_bars(FOOTING_MESHES[0], pad, sketched_pad(14.0, 2.0));
  EXPECT_NEAR(top_x.cut_before_laps, 14.172, 1e-12);
  const double lap = calculator.get_overlap_length(13, 25, 390, 1.0, "B", false);
  EXPECT_NEAR(lap, 1.198, 5e-4);
  const SpliceInfo splice = Calculator::get_splice_info(top_x.cut_before_laps, 12.0, lap);
  EXPECT_EQ(splice.num_bars, 2);
  EXPECT_EQ(format_fixed(top_x.cut_before_laps + splice.lap, 3), "15.370");
  const CalculationResult engine = calculator.calculate_footing(sketched_pad(14.0, 2.0));
  EXPECT_NEAR(engine.steel[0]->len, top_x.cut_before_laps + splice.lap, 1e-12);
}

TEST(FootingPreviewTotals, MatchTheEngineOverATableOfPayloads) {
  const auto with = [](Json pad, std::initializer_list<std::pair<const char*, Json>> changes) {
    for (const auto& [key, value] : changes) pad[key] = value;
    return pad;
  };
  // Each payload takes another path: laps at another concrete strength, several footings, mixed
  // diameters and spacings, a grade named K999, and absent keys. Entry 4, the D12 pad, is used
  // again by index at the end of the test, so keep its place.
  const std::vector<Json> payloads = {
      sketched_pad(2.0, 2.0),
      sketched_pad(1.5, 1.5),
      with(sketched_pad(14.0, 2.0), {{"footConcrete", "K450"}}),  // spliced top and bottom bars
      with(pad_2500(), {{"footQty", 3}, {"footFormType", "batako"}}),
      // A sketched D12 weighs with its own 0.888 kg/m.
      with(sketched_pad(2.0, 1.2), {{"foot_d_atas_x", 12}, {"foot_d_bawah_y", 12}, {"foot_s_atas_y", 100}}),
      with(sketched_pad(3.0, 2.5), {{"footConcrete", "K999"}, {"footThick", 0.6}, {"footB0Thick", 0.1}}),
      Json{{"footLength", 2.0}, {"footWidth", 3.0}, {"footThick", 0.4}},  // the engine's defaults
  };
  Calculator calculator;
  Calculator settings;  // the preview follows the calculator it is given
  settings.set_steel_grade(240);
  settings.set_cover_defaults(Json(5), Json(5));
  for (const Calculator* used : {&calculator, &settings}) {
    const FootingPreviewTotals expected = engine_totals(*used, payloads);
    const FootingPreviewTotals fast = _fast_aggregate_footing_preview(*used, payloads);
    // Relative tolerance, as the summed weight is much larger than the other totals.
    EXPECT_NEAR(fast.rebar_kg, expected.rebar_kg, 1e-9 * expected.rebar_kg);
    EXPECT_NEAR(fast.beton_m3, expected.beton_m3, 1e-12);
    EXPECT_NEAR(fast.formwork_m2, expected.formwork_m2, 1e-12);
    EXPECT_NEAR(fast.b0_m3, expected.b0_m3, 1e-12);
    // Each payload is also compared alone, so that opposite errors in two footings cannot cancel
    // out in the sum.
    for (size_t i = 0; i < payloads.size(); ++i) {
      SCOPED_TRACE(i);
      const FootingPreviewTotals single = _fast_aggregate_footing_preview(*used, {payloads[i]});
      EXPECT_NEAR(single.rebar_kg, engine_totals(*used, {payloads[i]}).rebar_kg, 1e-9 * single.rebar_kg);
    }
  }
  const FootingPreviewTotals d12 = _fast_aggregate_footing_preview(calculator, {payloads[4]});
  // Only the top X mesh goes back to D13; the bottom Y mesh stays D12 in both, so the difference
  // comes from one mesh.
  const FootingPreviewTotals d13 =
      _fast_aggregate_footing_preview(calculator, {with(payloads[4], {{"foot_d_atas_x", 13}})});
  EXPECT_GT(d12.rebar_kg, 0.0);
  EXPECT_LT(d12.rebar_kg, d13.rebar_kg) << "a D12 mesh weighs, lighter than D13";
}

TEST(FootingPreviewTotals, SkippedAndUnreadablePayloads) {
  Calculator calculator;
  const auto totals = [&](Json pad) { return _fast_aggregate_footing_preview(calculator, {std::move(pad)}); };
  // A quantity of 0.5 gives nothing, like 0 and negative ones, and one dimension that is not
  // positive drops the whole footing, b0 included.
  for (const auto& [key, value] : std::initializer_list<std::pair<const char*, Json>>{
           {"footQty", 0}, {"footQty", 0.5}, {"footQty", -2}, {"footLength", 0.0}, {"footWidth", -1.0},
           {"footThick", 0}}) {
    Json pad = sketched_pad(2.0, 2.0);
    pad[key] = value;
    const FootingPreviewTotals skipped = totals(pad);
    EXPECT_EQ(skipped.rebar_kg + skipped.beton_m3 + skipped.formwork_m2 + skipped.b0_m3, 0.0) << key << value;
  }
  EXPECT_EQ(_fast_aggregate_footing_preview(calculator, {}).rebar_kg, 0.0);
  Json bad = sketched_pad(2.0, 2.0);
  // An unreadable value in a pad that counts raises an error instead of being skipped, so the
  // preview cannot show a total that is silently too low.
  bad["foot_s_atas_x"] = "rapat";
  EXPECT_THROW(totals(bad), InvalidInputError);
}

}  // namespace
}  // namespace kalvoro::engine
