/*
 * Runs stair payloads through the calculator and compares concrete, formwork and steel with values
 * worked out from the same inputs. Most tests patch one valid straight stair, so a changed result
 * traces back to the patched fields. Run and rise give the slope, the slope gives the waist and
 * the bars, and the steps are added on top. A landing and a second flight append their steel lines
 * after the first flight's, so checks by index depend on that order. A profile map that is not
 * empty takes precedence over the manual fields.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/common/errors.h"
#include "core/engine/calculator.h"
#include "core/engine/stairs_calculation.h"

namespace kalvoro::engine {
namespace {

constexpr double kTolerance = 1e-9;
// These constants build on each other and are initialised from top to bottom, so each must stay
// below the ones it uses.
const double kRise12 = 0.18 * 12;                                  // 2.16 m
// 3.36 is the run of twelve 0.28 m treads.
const double kSlope1 = std::sqrt(3.36 * 3.36 + kRise12 * kRise12);  // ~3.9944 m
const double kWaist1 = kSlope1 * 1.2 * 0.15;                        // ~0.7190 m3
const double kSteps12 = 12 * 0.5 * 0.18 * 0.28 * 1.2;               // 0.36288 m3
const double kRisers12 = 12 * 0.18 * 1.2;                           // 2.592 m2

// The 3.0 m span deliberately differs from the 12 x 0.28 = 3.36 m run, so a result shows which of
// the two the calculation used.
Json straight_stair() {
  return Json{{"stairsMark", "ST-1"}, {"stairsRiser", 0.18}, {"stairsTread", 0.28}, {"stairsSteps", 12},
              {"stairsWidth", 1.2}, {"stairsThick", 0.15}, {"stairsSpan", 3.0}};
}

std::vector<std::string> types(const CalculationResult& r) {
  std::vector<std::string> out;
  for (const SteelItemPtr& item : r.steel) out.push_back(item->type);
  return out;
}

TEST(StairsSlant, ResolvesFromRunAndRise) {
  struct Case {
    double run, rise, slope;
  };
  // Without a rise the slope is 1.2 times the run, 3 x 1.2 = 3.6, and not the bare run. A run of
  // zero or less gives 0 whatever the rise.
  for (const Case& c : {Case{3, 4, 5}, Case{3, 0, 3.6}, Case{0, 2, 0}, Case{-1, 2, 0}}) {
    EXPECT_NEAR(_resolve_slant(c.run, c.rise), c.slope, kTolerance) << c.run << "," << c.rise;
  }
}

TEST(StairsCalculation, ManualStraightStair) {
  Calculator calculator;
  const CalculationResult r = calculator.calculate_stairs(straight_stair());
  EXPECT_EQ(r.type, "Stair STRAIGHT");
  EXPECT_EQ(r.stair_model, "straight");
  EXPECT_EQ(r.code, "ST-1");
  EXPECT_FALSE(r.has_bordes);
  EXPECT_EQ(r.cover_type, "2.5cm");
  // The waist slab and the twelve step prisms on it; the soffit and the riser boards.
  EXPECT_NEAR(r.volume_flight1, kWaist1, kTolerance);
  EXPECT_NEAR(r.volume_flight1, 0.7190, 1e-4);
  EXPECT_NEAR(r.volume_steps, kSteps12, kTolerance);
  EXPECT_NEAR(r.volume, kWaist1 + kSteps12, kTolerance);
  EXPECT_NEAR(r.volume, 1.0819, 1e-4);
  EXPECT_EQ(r.volume_bordes, 0.0);
  EXPECT_EQ(r.volume_flight2, 0.0);
  // 4.7933 is the soffit, the 3.9944 m slope times the 1.2 m width. It is a rounded figure, hence
  // the wider tolerance.
  EXPECT_NEAR(r.formwork, 4.7933 + kRisers12, 1e-4);
  ASSERT_EQ(r.steel.size(), 4u);
  struct Expected {
    const char* type;
    const char* position;
    int qty;
    double len;
    bool top;
  };
  // Main bars are counted over the width, floor(1.2 / 0.15) + 1 = 9, and distribution bars along
  // the slope, floor(3.9944 / 0.2) + 1 = 20. Each length loses a 0.025 m cover at both ends, so
  // 1.2 becomes 1.15.
  const Expected lines[] = {
      {"F1 Ut-Atas D10-150mm", "ut_atas", 9, kSlope1 - 0.05, true},
      {"F1 Bg-Atas D8-200mm", "bg_atas", 20, 1.15, true},
      {"F1 Ut-Bawah D10-150mm", "ut_bawah", 9, kSlope1 - 0.05, false},
      {"F1 Bg-Bawah D8-200mm", "bg_bawah", 20, 1.15, false},
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.steel[i]->type, lines[i].type);
    EXPECT_EQ(r.steel[i]->position, lines[i].position);
    EXPECT_EQ(r.steel[i]->qty, lines[i].qty) << lines[i].type;
    EXPECT_NEAR(r.steel[i]->len_net, lines[i].len, kTolerance) << lines[i].type;
    EXPECT_EQ(r.steel[i]->is_top_bar, lines[i].top);
    EXPECT_EQ(r.steel[i]->lap, 0.0);
  }
  // Stair lines go into the main steel list alone, unlike slab lines, which are also entered in
  // the layer lists.
  EXPECT_TRUE(r.steel_layer1.empty());
  EXPECT_TRUE(r.heel_steel.empty());
  EXPECT_EQ(r.b0_volume, 0.0);
}

TEST(StairsCalculation, ManualRunFallbacks) {
  Calculator calculator;
  struct Case {
    const char* name;
    Json patch;
    double slope;
  };
  // The 1.2 in the first case is the slope factor for a flight without rise, not the stair width:
  // 3.0 m of span gives 3.6 m of slope.
  const Case cases[] = {
      // No steps: the span is the run and there is no rise.
      {"no steps", Json{{"stairsSteps", ""}}, 1.2 * 3.0},
      // Risers and steps without a tread: the span is the run, the rise still counts.
      {"no tread", Json{{"stairsTread", 0}}, std::sqrt(9.0 + kRise12 * kRise12)},
      {"no run at all", Json{{"stairsSteps", 0}, {"stairsSpan", 0}}, 0.0},
  };
  for (const Case& c : cases) {
    Json payload = straight_stair();
    payload.merge_patch(c.patch);
    const CalculationResult r = calculator.calculate_stairs(payload);
    EXPECT_NEAR(r.volume_flight1, c.slope * 1.2 * 0.15, kTolerance) << c.name;
    // A slope shorter than the two covers gives a bar of length 0, not a negative one.
    EXPECT_NEAR(r.steel[0]->len_net, std::max(0.0, c.slope - 0.05), kTolerance) << c.name;
  }
  // A flight without run: no concrete or formwork, one distribution bar per stair.
  Json flat = straight_stair();
  flat.merge_patch(Json{{"stairsSteps", 0}, {"stairsSpan", 0}, {"stairsQty", 2}});
  const CalculationResult f = calculator.calculate_stairs(flat);
  EXPECT_EQ(f.formwork, 0.0);
  // A zero slope still counts floor(0) + 1 = 1 distribution bar, doubled by the quantity. The nine
  // main bars are doubled to 18 in the same way.
  EXPECT_EQ(f.steel[1]->qty, 2);
  EXPECT_NEAR(f.steel[1]->len_net, 1.15, kTolerance);
  EXPECT_EQ(f.steel[0]->qty, 18);
}

TEST(StairsCalculation, LandingAndSecondFlight) {
  Calculator calculator;
  Json l_stair = straight_stair();
  // Flight 1's upper distribution bars get a size of their own, D10-250, so the lines below show
  // where the landing and flight 2 take theirs from.
  l_stair.merge_patch(Json{{"stair_model", "L"}, {"bordes_enabled", true}, {"stairsLandingLength", 1.5},
                           {"flight2_length", 2.0}, {"f1_d_bg_atas", 10}, {"f1_s_bg_atas", 250}});
  const CalculationResult r = calculator.calculate_stairs(l_stair);
  EXPECT_EQ(r.type, "Stair L");
  EXPECT_TRUE(r.has_bordes);
  const double slope2 = std::sqrt(4.0 + kRise12 * kRise12);  // flight 2 takes flight 1's rise
  // The order is four lines for flight 1, three for the landing and four for flight 2; the indexes
  // used below rely on it. The landing's single distribution line follows flight 1's upper bars
  // (D10-250), not its lower ones (D8-200).
  EXPECT_EQ(types(r), (std::vector<std::string>{
                          "F1 Ut-Atas D10-150mm", "F1 Bg-Atas D10-250mm", "F1 Ut-Bawah D10-150mm",
                          "F1 Bg-Bawah D8-200mm", "Bordes Ut-Atas D10-150mm", "Bordes Ut-Bawah D10-150mm",
                          "Bordes Bg D10-250mm", "F2 Ut-Atas D10-150mm", "F2 Bg-Atas D10-250mm",
                          "F2 Ut-Bawah D10-150mm", "F2 Bg-Bawah D8-200mm"}));
  // The landing width and thickness default to the flight's.
  EXPECT_NEAR(r.volume_bordes, 1.5 * 1.2 * 0.15, kTolerance);
  EXPECT_NEAR(r.volume_flight2, slope2 * 1.2 * 0.15, kTolerance);
  // Flight 2 climbs the same twelve risers over its own 2.0 m run.
  const double steps2 = 12 * 0.5 * 0.18 * (2.0 / 12) * 1.2;
  EXPECT_NEAR(r.volume_steps, kSteps12 + steps2, kTolerance);
  EXPECT_NEAR(r.volume, r.volume_flight1 + r.volume_bordes + r.volume_flight2 + r.volume_steps, kTolerance);
  // The terms are the soffits of flight 1, the landing and flight 2, then twelve riser boards for
  // each flight.
  EXPECT_NEAR(r.formwork, kSlope1 * 1.2 + 1.5 * 1.2 + slope2 * 1.2 + 2 * kRisers12, kTolerance);
  const SteelItem& landing_top = *r.steel[4];
  EXPECT_EQ(landing_top.position, "ut_atas");
  // Landing main bars are counted over the 1.2 m width and run along its 1.5 m length, less two
  // covers.
  EXPECT_EQ(landing_top.qty, 9);
  EXPECT_NEAR(landing_top.len_net, 1.45, kTolerance);
  const SteelItem& landing_dist = *r.steel[6];
  EXPECT_EQ(landing_dist.position, "bg");
  EXPECT_FALSE(landing_dist.is_top_bar);
  EXPECT_EQ(landing_dist.qty, 7);  // over 1.5 m at 250 mm
  EXPECT_NEAR(landing_dist.len_net, 1.15, kTolerance);
  EXPECT_NEAR(r.steel[7]->len_net, slope2 - 0.05, kTolerance);

  // Manual landing and flight 2 bars, a landing of its own size.
  Json manual = l_stair;
  // A manual flag opens the part's own bar fields, and a field left out still takes flight 1's
  // value. Only the diameter is given for bd_d_bg, so that line becomes D8 at the inherited 250
  // mm.
  manual.merge_patch(Json{{"bordes_manual", true}, {"bd_d_ut_atas", 13}, {"bd_s_ut_atas", 100}, {"bd_d_bg", 8},
                          {"flight2_manual", true}, {"f2_d_ut_bawah", 16}, {"stairsLandingWidth", 2.0},
                          {"stairsLandingThick", 0.2}, {"stair_model", "U"}});
  const CalculationResult m = calculator.calculate_stairs(manual);
  EXPECT_EQ(m.type, "Stair U");
  EXPECT_EQ(m.steel[4]->type, "Bordes Ut-Atas D13-100mm");
  // floor(2.0 / 0.1) + 1 = 21 bars over the landing's own width, no longer the flight's 1.2 m.
  EXPECT_EQ(m.steel[4]->qty, 21);
  EXPECT_EQ(m.steel[5]->type, "Bordes Ut-Bawah D10-150mm");
  EXPECT_EQ(m.steel[6]->type, "Bordes Bg D8-250mm");
  EXPECT_EQ(m.steel[9]->type, "F2 Ut-Bawah D16-150mm");
  EXPECT_EQ(m.steel[8]->type, "F2 Bg-Atas D10-250mm");
  EXPECT_NEAR(m.volume_bordes, 1.5 * 2.0 * 0.2, kTolerance);

  struct Off {
    const char* name;
    Json patch;
    size_t lines;
  };
  // Four lines mean flight 1 alone, so switching the landing off removes flight 2 as well. Seven
  // lines are flight 1 and the landing; a lower-case "l" does not count as L and gives no second
  // flight.
  const Off offs[] = {
      {"L without landing", Json{{"bordes_enabled", false}}, 4},
      {"straight never has flight 2", Json{{"stair_model", "straight"}}, 7},
      {"model compared exactly", Json{{"stair_model", "l"}}, 7},
  };
  for (const Off& o : offs) {
    Json payload = l_stair;
    payload.merge_patch(o.patch);
    const CalculationResult x = calculator.calculate_stairs(payload);
    EXPECT_EQ(x.steel.size(), o.lines) << o.name;
    EXPECT_EQ(x.volume_flight2, 0.0) << o.name;
  }
  // Without flight2_length the manual flight 2 runs the span.
  Json no_run = l_stair;
  no_run.erase("flight2_length");
  EXPECT_NEAR(calculator.calculate_stairs(no_run).volume_flight2,
              std::sqrt(9.0 + kRise12 * kRise12) * 1.2 * 0.15, kTolerance);
  // A key that is present but empty reads as a run of 0 and gives no flight, whereas the absent
  // key above falls back to the span.
  Json empty_run = l_stair;
  empty_run["flight2_length"] = "";
  EXPECT_EQ(calculator.calculate_stairs(empty_run).volume_flight2, 0.0);
}

TEST(StairsCalculation, ProfileMode) {
  Calculator calculator;
  Json payload = straight_stair();
  // The manual model contradicts the profile's "U" on purpose, to show that the profile decides.
  payload["stair_model"] = "straight";
  payload["bordes_enabled"] = true;
  // The stored flight 1 slope of 5.0 is not what its run and rise give (about 3.28), so a
  // recomputed slope would show up. Flight 2's slope of 0 counts as absent and is worked out from
  // 2.5 m of run and 8 x 0.17 m of rise.
  payload["stairsProfileData"] = Json{{"stairType", "U"}, {"stairWidth", 1.0}, {"waistThickness", 0.12},
                                      {"rise", 0.17}, {"flight1StepCount", 10}, {"flight1Run", 2.8},
                                      {"flight1Slope", 5.0}, {"landingLength", 1.1}, {"flight2Run", 2.5},
                                      {"flight2StepCount", 8}, {"flight2Slope", 0}};
  const CalculationResult r = calculator.calculate_stairs(payload);
  EXPECT_EQ(r.type, "Stair U");
  EXPECT_EQ(r.stair_model, "U");
  EXPECT_NEAR(r.volume_flight1, 5.0 * 1.0 * 0.12, kTolerance);  // stored slope used unchanged
  EXPECT_NEAR(r.volume_bordes, 1.1 * 1.0 * 0.12, kTolerance);
  const double slope2 = std::sqrt(2.5 * 2.5 + (0.17 * 8) * (0.17 * 8));
  EXPECT_NEAR(r.volume_flight2, slope2 * 1.0 * 0.12, kTolerance);
  EXPECT_EQ(r.steel.size(), 11u);
  EXPECT_EQ(r.steel[0]->qty, 7);  // main bars over the profile's 1.0 m width
  // The profile's rise on each flight's own steps and run.
  EXPECT_NEAR(r.volume_steps, 10 * 0.5 * 0.17 * 0.28 * 1.0 + 8 * 0.5 * 0.17 * (2.5 / 8) * 1.0, kTolerance);
  // At a width of 1.0 m each slope or length is also its area, so the terms need no width factor.
  EXPECT_NEAR(r.formwork, 5.0 + 1.1 + slope2 + (10 + 8) * 0.17, kTolerance);

  // Profile values that are absent, empty or 0 fall back to the manual fields.
  Json fallback = straight_stair();
  // The map has one usable value, which is enough for profile mode. The run then falls back to the
  // 3.0 m span and not to steps times tread, 3.36 m, as it would in manual mode. The zero width
  // gives way to 1.2 m.
  fallback["stairsProfileData"] = Json{{"rise", 0.18}, {"flight1Run", ""}, {"stairWidth", 0}};
  const CalculationResult f = calculator.calculate_stairs(fallback);
  EXPECT_NEAR(f.volume_flight1, std::sqrt(9.0 + kRise12 * kRise12) * 1.2 * 0.15, kTolerance);
  // An empty profile map is manual mode.
  Json empty_profile = straight_stair();
  empty_profile["stairsProfileData"] = Json::object();
  EXPECT_NEAR(calculator.calculate_stairs(empty_profile).volume, kWaist1 + kSteps12, kTolerance);
}

// Each step is a prism of half riser x tread across the width, with a riser board.
TEST(StairsCalculation, StepsOnTheWaist) {
  struct Case {
    const char* name;
    Json patch;
    double steps_m3, risers_m2;
  };
  const double run18 = 18 * 0.28;
  // Missing, negative or flat steps must add exactly nothing; a negative count may not reduce the
  // waist's volume.
  const Case cases[] = {
      // 18 steps of 180/280 at 1.2 m: 0.544 m3 of steps on a 1.078 m3 waist, about 1.62 m3.
      {"eighteen steps", Json{{"stairsSteps", 18}}, 18 * 0.5 * 0.18 * 0.28 * 1.2, 18 * 0.18 * 1.2},
      // Without a tread the span is the run: each tread is the span over the steps.
      {"span for run", Json{{"stairsTread", 0}}, 12 * 0.5 * 0.18 * 0.25 * 1.2, 12 * 0.18 * 1.2},
      {"no steps", Json{{"stairsSteps", 0}}, 0.0, 0.0},
      {"negative steps", Json{{"stairsSteps", -3}}, 0.0, 0.0},
      {"no riser", Json{{"stairsRiser", 0}}, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    Json payload = straight_stair();
    payload.merge_patch(c.patch);
    const CalculationResult r = Calculator().calculate_stairs(payload);
    EXPECT_NEAR(r.volume_steps, c.steps_m3, kTolerance) << c.name;
    EXPECT_NEAR(r.volume, r.volume_flight1 + c.steps_m3, kTolerance) << c.name;
    // Dividing the waist by its 0.15 m thickness gives back the soffit area, so the check holds
    // for whatever slope the patch leads to.
    EXPECT_NEAR(r.formwork, r.volume_flight1 / 0.15 + c.risers_m2, kTolerance) << c.name;
  }
  Json eighteen = straight_stair();
  eighteen["stairsSteps"] = 18;
  const CalculationResult r = Calculator().calculate_stairs(eighteen);
  // 3.24 is the rise of eighteen 0.18 m risers.
  EXPECT_NEAR(r.volume_flight1, std::sqrt(run18 * run18 + 3.24 * 3.24) * 1.2 * 0.15, kTolerance);
  EXPECT_NEAR(r.volume, 1.62, 0.005);
}

TEST(StairsCalculation, QuantityGradeAndInvalidInput) {
  Calculator calculator;
  Json payload = straight_stair();
  payload["stairsQty"] = 2;
  // A grade that is not known becomes K175, which differs from the K225 used when no grade is
  // given.
  payload["stairsConcrete"] = "K1000";
  const CalculationResult r = calculator.calculate_stairs(payload);
  EXPECT_EQ(r.concrete, "K175");
  EXPECT_EQ(r.steel[0]->qty, 18);
  EXPECT_NEAR(r.volume, 2 * (kWaist1 + kSteps12), kTolerance);
  EXPECT_EQ(calculator.calculate_stairs(Json::object()).code, "T-XX");
  Json bad = straight_stair();
  // Text that is not a number raises an error, in manual fields and in the profile alike; only
  // absent, empty or zero profile values fall back.
  bad["stairsWidth"] = "lebar";
  EXPECT_THROW(calculator.calculate_stairs(bad), InvalidInputError);
  Json bad_profile = straight_stair();
  bad_profile["stairsProfileData"] = Json{{"rise", "x"}};
  EXPECT_THROW(calculator.calculate_stairs(bad_profile), InvalidInputError);
}

// Which unreadable value a failing stair names: the calculation reads in a fixed order, so a
// payload with several bad values always reports the same one, and a spacing before its
// diameter.
TEST(StairsCalculation, TheFirstUnreadableValueInReadingOrderIsNamed) {
  const Calculator calculator;
  // A stair that calculates without error returns plain text that contains no field name, so the
  // check below fails with a readable message.
  const auto failure = [&](const Json& patch) {
    Json payload = straight_stair();
    payload.merge_patch(patch);
    try {
      calculator.calculate_stairs(payload);
    } catch (const InvalidInputError& error) {
      return std::string(error.what());
    }
    return std::string("no failure");
  };
  // Each patch holds two unreadable values, and the named one is read first. Landing sizes come
  // before flight 1's bars, and the manual flight 2 length is read even when a profile is present.
  // A bar line is read whole before the next, so bd_d_ut_atas comes before bd_s_bg.
  const struct {
    Json patch;
    const char* named;
  } cases[] = {
      {{{"stairsSpan", "x"}, {"f1_s_ut_atas", "x"}}, "stairsSpan"},
      {{{"f1_d_ut_atas", "x"}, {"f1_s_ut_atas", "y"}}, "f1_s_ut_atas"},
      {{{"stairsLandingWidth", "x"}, {"f1_s_bg_atas", "y"}, {"bordes_enabled", true}}, "stairsLandingWidth"},
      {{{"stairsProfileData", {{"flight2Run", "x"}}}, {"flight2_length", "y"}}, "flight2_length"},
      {{{"bordes_enabled", true}, {"bordes_manual", true}, {"bd_s_bg", "x"}, {"bd_d_ut_atas", "y"}}, "bd_d_ut_atas"},
  };
  for (const auto& entry : cases) {
    const std::string message = failure(entry.patch);
    // The trailing space ends the field name, so a longer key that starts with the same letters
    // does not match.
    EXPECT_NE(message.find(std::string("Nilai ") + entry.named + " "), std::string::npos)
        << entry.patch.dump() << ": " << message;
  }
}

}  // namespace
}  // namespace kalvoro::engine
