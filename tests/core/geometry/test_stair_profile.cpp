// The stair profile: its record, the comfort review with its boundaries, the sync into
// the manual fields, the seed from a manual snapshot, the manual run check and the texts.
#include <gtest/gtest.h>

#include "core/common/form_values.h"
#include "core/geometry/stair_profile.h"

namespace kalvoro::stair_profile {
namespace {

// Compares lengths as rounded millimetre text, so the residue of metre arithmetic can't fail a
// check: 0.18 reads as "180". JSON elements can be passed too, since they convert to double.
std::string mm(double metres) { return form_values::_mm_text_from_m(Json(metres)); }

// The floor height follows the step counts at 180 mm each, so the total rise matches it and no gap
// warning mixes into the case. For 9 + 9 steps that is 18 x 180 = 3240 mm.
StairProfileInputs l_shape(int flight1 = 9, int flight2 = 9) {
  StairProfileInputs inputs;
  inputs.stair_type = "L";
  inputs.flight1_steps = flight1;
  inputs.flight2_steps = flight2;
  inputs.floor_height_mm = 180.0 * (flight1 + flight2);
  return inputs;
}

// Empty inputs give 18 steps of 180 x 280 mm: the rise is 3240 mm and the run 5040 mm. The slope
// length is the hypotenuse, about 5991.6 mm and shown as 5992, and the angle is atan(3240 / 5040),
// about 32.7 degrees.
TEST(StairProfile, StartProfileIsConsistentAndFillsTheManualFields) {
  const StairProfile profile = _collect_stair_profile_payload({});
  const StairProfileReview review = _build_stair_profile_review(profile);
  const StairProfileOutputTexts out = _stair_profile_output_texts(profile);
  EXPECT_EQ(out.total_rise, "3240 mm");
  EXPECT_EQ(out.total_run, "5040 mm");
  EXPECT_EQ(out.slope_length, "5992 mm");
  EXPECT_EQ(out.angle, "32.7 deg");
  EXPECT_EQ(out.height_gap, "+0 mm");
  EXPECT_EQ(review.status, "OK");
  EXPECT_EQ(review.color, "#2f6b3f");
  EXPECT_FALSE(review.blocking);
  EXPECT_EQ(_stair_profile_warnings_html(review), "- Tidak ada warning geometry.");
  EXPECT_EQ(_stair_profile_summary_text(profile, review),
            "Type: STRAIGHT | Flights: 18 | Total Steps: 18 | Total Run: 5040 mm | Warnings: 0 | Status: OK");

  const ManualSync sync = _sync_profile_to_manual_fields(profile);
  EXPECT_EQ(sync.stair_model, "straight");
  EXPECT_EQ(sync.concrete, "K250");
  EXPECT_EQ(mm(sync.riser), "180");
  EXPECT_EQ(mm(sync.tread), "280");
  EXPECT_EQ(mm(sync.span), "5040");
  EXPECT_EQ(sync.steps, 18);
  EXPECT_EQ(mm(sync.width), "1200");
  EXPECT_EQ(mm(sync.thick), "150");
  // A straight profile has a landing length of 0 in its record, yet the manual field receives 1000
  // mm. The landing width and thickness repeat the stair's own 1200 and 150 mm.
  EXPECT_EQ(mm(sync.landing_length), "1000");
  EXPECT_EQ(mm(sync.landing_width), "1200");
  EXPECT_EQ(mm(sync.landing_thick), "150");
  EXPECT_DOUBLE_EQ(sync.legacy.flight2_length, 0.28 * 18);
  EXPECT_FALSE(sync.legacy.bordes_enabled);
  // JSON numbers are compared exactly here, with no tolerance. The length is therefore written as
  // the product 0.28 * 18 and not as a rounded 5.04.
  EXPECT_EQ(sync.legacy.to_json(), Json({{"flight2_length", 0.28 * 18},
                                         {"bordes_enabled", false},
                                         {"flight2_manual", false},
                                         {"bordes_manual", true}}));

  // The record carries every key in its order, lengths in metres.
  const Json record = profile.to_json();
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  // Comparing the keys as a list also pins their order, so inserting or moving a field in the
  // record fails here even when its values are right.
  EXPECT_EQ(keys, (std::vector<std::string>{"stairType", "concrete", "floorHeight", "rise", "tread", "stepCount",
                                            "flight1StepCount", "flight2StepCount", "totalStepCount", "landingLength",
                                            "stairWidth", "waistThickness", "totalRise", "totalRun", "flight1Run",
                                            "flight2Run", "flight1Slope", "flight2Slope", "slopeLength", "angleDeg",
                                            "heightGap"}));
  EXPECT_DOUBLE_EQ(record["floorHeight"].get<double>(), 3.24);
  // The second flight and the landing are zeroed for a straight stair, so readers of the record
  // can't pick up values that apply to L or U stairs.
  EXPECT_EQ(record["flight2StepCount"], 0);
  EXPECT_DOUBLE_EQ(record["landingLength"].get<double>(), 0.0);
}

// The run is 2520 + 1500 + 2520 = 6540 mm, landing included. The slope length leaves the landing
// out: two flights of about 2995.8 mm give 5992, the same as one straight flight of 18 steps.
TEST(StairProfile, LShapeAddsTheLandingToTheRunAndSyncsFlightOne) {
  const StairProfile profile = _collect_stair_profile_payload(l_shape());
  const StairProfileReview review = _build_stair_profile_review(profile);
  EXPECT_EQ(_stair_profile_output_texts(profile).total_run, "6540 mm");
  EXPECT_EQ(_stair_profile_output_texts(profile).slope_length, "5992 mm");
  EXPECT_EQ(_stair_profile_summary_text(profile, review),
            "Type: L | Flights: 9 + 9 | Total Steps: 18 | Total Run: 6540 mm | Warnings: 0 | Status: OK");
  const ManualSync sync = _sync_profile_to_manual_fields(profile);
  EXPECT_EQ(sync.stair_model, "L");
  // The manual span and step count describe the first flight alone, 9 x 280 = 2520 mm, and not the
  // whole stair. The second flight's length travels in the legacy part.
  EXPECT_EQ(mm(sync.span), "2520");
  EXPECT_EQ(sync.steps, 9);
  EXPECT_EQ(mm(sync.landing_length), "1500");
  EXPECT_TRUE(sync.legacy.bordes_enabled);
  EXPECT_EQ(mm(sync.legacy.flight2_length), "2520");

  const std::string html = _stair_profile_preview_html(profile, review);
  EXPECT_NE(html.find(">L Stair Profile<"), std::string::npos);
  EXPECT_NE(html.find("Flight-1 Run: <b>2520 mm</b> | Flight-2 Run: <b>2520 mm</b> | Landing: <b>1500 mm</b>"),
            std::string::npos);
  EXPECT_NE(html.find("Flight-2 Slope: <b>2996 mm</b> | Angle: <b>32.7 deg</b>"), std::string::npos);
  EXPECT_NE(html.find("Rise x Total Steps: <b>180 mm x 18</b> = <b>3240 mm</b>"), std::string::npos);
}

TEST(StairProfile, ReviewRulesAtTheirBoundaries) {
  // Inputs start from the default profile, or from l_shape, and change only what the case needs.
  // Where the rise or the total step count changes, the floor height is set to match, as in 18 x
  // 150 = 2700 mm, so that the gap stays at zero and the expected warnings belong to the rule
  // under test.
  struct Case {
    const char* name;
    StairProfileInputs inputs;
    std::vector<std::string> warnings;
    const char* status;
    const char* gap;
  };
  // The gap is floor height minus total rise, 3240 mm by default. A floor of 3260 leaves +20 and
  // passes, 3270 leaves +30 and warns, and 3200 warns at -40, so the sign doesn't matter to the
  // rule. At +260 the status also changes to BELUM SELARAS.
  const std::string gap_warning = "Total rise belum sama dengan floor height.";
  const std::string rise_warning = "Rise di luar kisaran nyaman 15-19 cm.";
  // Both ends of the range count as comfortable: 2 x 150 + 270 = 570 passes, and the "rise 200"
  // case gives 2 x 200 + 250 = 650 without this warning. With a tread of 260 the sum is 560 and
  // warns.
  const std::string stride_warning = "Rumus kenyamanan 2R + T berada di luar kisaran 57-65 cm.";
  // A rise of 130 on the default tread of 280 gives atan(130 / 280), about 24.9 degrees, just
  // under the limit. The same case has 2R + T = 540, so it collects three warnings at once.
  const std::string angle_warning = "Sudut tangga di luar kisaran nyaman 25-40 derajat.";
  const std::string width_warning = "Lebar tangga kurang dari 1.00 m.";
  const std::string waist_warning = "Waist thickness kurang dari 12 cm.";
  // A difference of 4 steps, 11 + 7, passes, while 5 warns, whichever flight is the longer: 12 + 7
  // and 3 + 8 both trigger it.
  const std::string flights_warning = "Selisih step Flight-1 dan Flight-2 cukup besar, sebaiknya dicek.";
  auto with = [](auto change) {
    StairProfileInputs inputs;
    change(inputs);
    return inputs;
  };
  const Case cases[] = {
      {"floor 3300", with([](auto& i) { i.floor_height_mm = 3300; }), {gap_warning}, "PERLU CEK", "+60 mm"},
      {"floor 3500", with([](auto& i) { i.floor_height_mm = 3500; }), {gap_warning}, "BELUM SELARAS", "+260 mm"},
      {"floor 3200", with([](auto& i) { i.floor_height_mm = 3200; }), {gap_warning}, "PERLU CEK", "-40 mm"},
      {"floor 3270", with([](auto& i) { i.floor_height_mm = 3270; }), {gap_warning}, "PERLU CEK", "+30 mm"},
      {"floor 3260", with([](auto& i) { i.floor_height_mm = 3260; }), {}, "OK", "+20 mm"},
      {"2R+T 570", with([](auto& i) { i.rise_mm = 150, i.tread_mm = 270, i.floor_height_mm = 2700; }), {}, "OK", "+0 mm"},
      {"2R+T 560", with([](auto& i) { i.rise_mm = 150, i.tread_mm = 260, i.floor_height_mm = 2700; }),
       {stride_warning}, "PERLU CEK", "+0 mm"},
      {"rise 200", with([](auto& i) { i.rise_mm = 200, i.tread_mm = 250, i.floor_height_mm = 3600; }),
       {rise_warning}, "PERLU CEK", "+0 mm"},
      {"width 900", with([](auto& i) { i.width_mm = 900; }), {width_warning}, "PERLU CEK", "+0 mm"},
      {"width 1000", with([](auto& i) { i.width_mm = 1000; }), {}, "OK", "+0 mm"},
      {"waist 110", with([](auto& i) { i.waist_mm = 110; }), {waist_warning}, "PERLU CEK", "+0 mm"},
      {"waist 120", with([](auto& i) { i.waist_mm = 120; }), {}, "OK", "+0 mm"},
      {"L 12 + 7", l_shape(12, 7), {flights_warning}, "PERLU CEK", "+0 mm"},
      {"L 11 + 7", l_shape(11, 7), {}, "OK", "+0 mm"},
      {"U 3 + 8", with([](auto& i) { i.stair_type = "U", i.flight1_steps = 3, i.flight2_steps = 8, i.floor_height_mm = 1980; }),
       {flights_warning}, "PERLU CEK", "+0 mm"},
      // 130 mm x 11 reaches 1430 mm a hair above it in metres: still no gap to show.
      {"rise 130 x 11", with([](auto& i) { i.rise_mm = 130, i.step_count = 11, i.floor_height_mm = 1430; }),
       {rise_warning, stride_warning, angle_warning}, "PERLU CEK", "+0 mm"},
      // A straight stair never compares its hidden flight counts.
      {"straight 3 + 30", with([](auto& i) { i.flight1_steps = 3, i.flight2_steps = 30; }), {}, "OK", "+0 mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StairProfile profile = _collect_stair_profile_payload(c.inputs);
    const StairProfileReview review = _build_stair_profile_review(profile);
    // The whole vector is compared, so an additional warning or a changed order fails as well as a
    // lost one.
    EXPECT_EQ(review.warnings, c.warnings);
    EXPECT_EQ(review.status, c.status);
    // Warnings alone don't block: even the case with three of them stays at PERLU CEK. Blocking
    // goes together with BELUM SELARAS.
    EXPECT_EQ(review.blocking, std::string(c.status) == "BELUM SELARAS");
    EXPECT_EQ(_stair_profile_output_texts(profile).height_gap, c.gap);
  }
}

TEST(StairProfile, ReviewRecordAndTextsFollowTheStatus) {
  StairProfileInputs blocked;
  blocked.floor_height_mm = 3500;
  const StairProfile profile = _collect_stair_profile_payload(blocked);
  const StairProfileReview review = _build_stair_profile_review(profile);
  EXPECT_EQ(review.to_json(), Json({{"status", "BELUM SELARAS"},
                                    {"color", "#a33c32"},
                                    {"warnings", {"Total rise belum sama dengan floor height."}},
                                    {"blocking", true}}));
  EXPECT_EQ(_stair_profile_status_text("BELUM SELARAS"), "Profile belum selaras dan perlu diperbaiki sebelum disimpan.");
  EXPECT_EQ(_stair_profile_status_text("PERLU CEK"),
            "Profile dapat dipakai, tetapi ada beberapa hal yang sebaiknya dicek.");
  const std::string html = _stair_profile_preview_html(profile, review);
  // The preview shows a positive gap without the plus sign that the output texts carry, "260 mm"
  // against "+260 mm". A negative gap keeps its minus, as the -40 mm check at the end of this test
  // shows.
  EXPECT_NE(html.find("2R + T: <b>640 mm</b> | Height Gap: <b>260 mm</b>"), std::string::npos);
  EXPECT_NE(html.find("color:#a33c32;\">Profile belum selaras"), std::string::npos);

  StairProfileInputs two;
  two.floor_height_mm = 3200;
  two.width_mm = 900;
  const StairProfile below = _collect_stair_profile_payload(two);
  const StairProfileReview check = _build_stair_profile_review(below);
  EXPECT_EQ(check.color, "#9a6b15");
  // Warnings are joined by line-break tags with none after the last, and the gap warning comes
  // before the width warning.
  EXPECT_EQ(_stair_profile_warnings_html(check),
            "- Total rise belum sama dengan floor height.<br>- Lebar tangga kurang dari 1.00 m.");
  EXPECT_NE(_stair_profile_preview_html(below, check).find("Height Gap: <b>-40 mm</b>"), std::string::npos);
}

// Flight-2 steps are derived from the length passed in, divided by the tread: 5.04 / 0.28 = 18.
// The floor height is then built from both flights, (12 + 18) x 0.18 = 5.4 m, so a seeded profile
// starts without a height gap.
TEST(StairProfile, SeedFromManualFields) {
  ManualFields manual;
  manual.stair_model = "L";
  manual.concrete = "K300";
  manual.width = 1.2;
  manual.riser = 0.18;
  manual.tread = 0.28;
  manual.span = 3.5;
  manual.thick = 0.15;
  manual.steps = 12;
  manual.landing_length = 1.5;
  // The flight-2 length of the start profile on screen: its flight-1 run.
  const Json seeded = _seed_stair_profile_from_manual(manual, 0.28 * 18);
  EXPECT_EQ(seeded["stairType"], "L");
  EXPECT_EQ(seeded["concrete"], "K300");
  EXPECT_EQ(seeded["flight1StepCount"], 12);
  EXPECT_EQ(seeded["flight2StepCount"], 18);
  EXPECT_EQ(mm(seeded["floorHeight"]), "5400");
  EXPECT_FALSE(seeded.contains("stepCount"));

  StairProfileInputs inputs = l_shape(12, 18);
  inputs.floor_height_mm = 5400;
  // Flights of 12 and 18 steps differ by 6, which is enough for the flight warning. A seeded
  // profile can therefore need checking even though its heights agree.
  const StairProfileReview review = _build_stair_profile_review(_collect_stair_profile_payload(inputs));
  EXPECT_EQ(review.status, "PERLU CEK");

  // A short flight-2 length still gives three steps.
  EXPECT_EQ(_seed_stair_profile_from_manual(manual, 0.3)["flight2StepCount"], 3);

  // The same snapshot as a straight stair ignores the flight-2 length: the floor height is 12 x
  // 0.18 = 2.16 m. The keys for flights and landing are left out rather than set to zero, unlike
  // in the profile record.
  manual.stair_model = "straight";
  const Json straight = _seed_stair_profile_from_manual(manual, 5.04);
  EXPECT_EQ(straight["stairType"], "straight");
  EXPECT_EQ(straight["stepCount"], 12);
  EXPECT_EQ(mm(straight["floorHeight"]), "2160");
  EXPECT_FALSE(straight.contains("flight1StepCount"));
  EXPECT_FALSE(straight.contains("landingLength"));
}

// These are inputs in metres, not a computed record, so the flight counts and the landing keep
// usable values while the type is straight. Both step layouts add up to 18 and fit the floor
// height of 18 x 0.18 = 3.24 m.
TEST(StairProfile, StartValuesAreTheResetInputs) {
  EXPECT_EQ(_stair_profile_start_values(), Json({{"stairType", "straight"},
                                                 {"concrete", "K250"},
                                                 {"floorHeight", 3.24},
                                                 {"stairWidth", 1.2},
                                                 {"rise", 0.18},
                                                 {"tread", 0.28},
                                                 {"stepCount", 18},
                                                 {"flight1StepCount", 9},
                                                 {"flight2StepCount", 9},
                                                 {"landingLength", 1.5},
                                                 {"waistThickness", 0.15}}));
}

// The limits are tested at equality. 5 x 280 = 1400 mm is 40% of the 3500 mm span and 21 x 300 =
// 6300 mm is 180% of it; both are accepted. One step fewer at the low end, 1120 mm, or one more at
// the high end, 6600 mm, is not.
TEST(StairProfile, ManualRunStaysWithinItsShareOfTheSpan) {
  const struct {
    int steps;
    double tread_mm;
    double span_mm;
    bool consistent;
  } cases[] = {
      {5, 280, 3500, true}, {4, 280, 3500, false}, {21, 300, 3500, true}, {22, 300, 3500, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.steps) + " x " + std::to_string(c.tread_mm));
    EXPECT_EQ(_manual_run_is_consistent(c.steps, c.tread_mm, c.span_mm), c.consistent);
  }
}

}  // namespace
}  // namespace kalvoro::stair_profile
