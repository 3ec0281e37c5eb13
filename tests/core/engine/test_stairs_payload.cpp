// The stairs payload struct and its profile record: every stairs payload of the test suite,
// and variants of each, read and written back byte for byte; the tables in the form's order;
// the calculation's defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/engine/constants.h"
#include "core/engine/stairs_payload.h"
#include "support/payload_struct_tests.h"

namespace kalvoro {

// Supplies the PayloadStructs suite with what it needs for StairsPayload: the defaults come from
// element_defaults under the key "stairs", and the fixture holds the payloads to read and write
// back. The specialization has to stand before the suite is instantiated further down, because by
// then the compiler must already know it.
template <>
struct test::PayloadCase<engine::StairsPayload> {
  static constexpr const char* type = "stairs";
  static constexpr const char* fixture = "payloads/stairs_payloads.json";
  static Json defaults() { return engine::element_defaults(type); }
  // The sequence is part of the expectation, not just the set of names. The f1_, land_, bd_ and
  // f2_ groups are not contiguous: the four f1_ keys ending in bg_atas or bg_bawah come after the
  // land_ block, so sorting or regrouping the list would change what is tested.
  static std::vector<std::string> keys() {
    return {"stairsMark",         "stair_model",        "stairsFloor",    "stairsGrid",     "stairsQty",
            "stairsInputMode",    "stairsConcrete",     "stairsWidth",    "stairsRiser",    "stairsTread",
            "stairsSpan",         "stairsThick",        "stairsSteps",    "f1_d_ut_atas",   "f1_s_ut_atas",
            "f1_d_ut_bawah",      "f1_s_ut_bawah",      "f1_d_bg",        "f1_s_bg",        "stairsLandingLength",
            "stairsLandingWidth", "stairsLandingThick", "land_d_ut_atas", "land_s_ut_atas", "land_d_ut_bawah",
            "land_s_ut_bawah",    "land_d_bg",          "land_s_bg",      "f1_d_bg_atas",   "f1_d_bg_bawah",
            "f1_s_bg_atas",       "f1_s_bg_bawah",      "bordes_enabled", "bordes_manual",  "bd_d_ut_atas",
            "bd_s_ut_atas",       "bd_d_ut_bawah",      "bd_s_ut_bawah",  "bd_d_bg",        "bd_s_bg",
            "flight2_length",     "flight2_manual",     "f2_d_ut_atas",   "f2_s_ut_atas",   "f2_d_ut_bawah",
            "f2_s_ut_bawah",      "f2_d_bg_atas",       "f2_d_bg_bawah",  "f2_s_bg_atas",   "f2_s_bg_bawah",
            "stairsProfileData",  "stairsProfileReview"};
  }
};

// The profile shares the payload fixture but has a type name of its own, and its defaults are
// written out here instead of being fetched from element_defaults.
template <>
struct test::PayloadCase<engine::StairsProfileRecord> {
  static constexpr const char* type = "stairs_profile";
  static constexpr const char* fixture = "payloads/stairs_payloads.json";
  // The profile the form starts with.
  static Json defaults() {
    // The numbers belong together: 18 steps of 0.18 rise give 3.24, equal to the floor height, so
    // heightGap is 0. 18 treads of 0.28 give a run of 5.04, and the angle whose tangent is 3.24 /
    // 5.04 is 32.735 degrees. All steps sit in flight 1, so the flight 2 values are 0.
    return Json{{"stairType", "straight"}, {"concrete", "K250"},   {"floorHeight", 3.24},    {"rise", 0.18},
                {"tread", 0.28},           {"stepCount", 18},      {"flight1StepCount", 18}, {"flight2StepCount", 0},
                {"totalStepCount", 18},    {"landingLength", 0.0}, {"stairWidth", 1.2},      {"waistThickness", 0.15},
                {"totalRise", 3.24},       {"totalRun", 5.04},     {"flight1Run", 5.04},     {"flight2Run", 0.0},
                {"flight1Slope", 5.9924},  {"flight2Slope", 0.0},  {"slopeLength", 5.9924},  {"angleDeg", 32.735},
                {"heightGap", 0.0}};
  }
  // Same 21 names and same sequence as in defaults(); a field added to one belongs in the other at
  // the same place.
  static std::vector<std::string> keys() {
    return {"stairType",        "concrete",         "floorHeight",    "rise",          "tread",        "stepCount",
            "flight1StepCount", "flight2StepCount", "totalStepCount", "landingLength", "stairWidth",   "waistThickness",
            "totalRise",        "totalRun",         "flight1Run",     "flight2Run",    "flight1Slope", "flight2Slope",
            "slopeLength",      "angleDeg",         "heightGap"};
  }
};

namespace test {
using StairsPayloads = ::testing::Types<engine::StairsPayload, engine::StairsProfileRecord>;
// Runs each test registered for PayloadStructs once per type in the list. It sits in namespace
// test because the macro refers to helper names generated where the suite was defined.
INSTANTIATE_TYPED_TEST_SUITE_P(Stairs, PayloadStructs, StairsPayloads);
}  // namespace test

namespace engine {
namespace {

// An empty object leaves each field without a value, so the accessors called with no argument show
// the built-in fallbacks.
TEST(StairsPayload, TheDefaultsAreTheCalculationsFallbacks) {
  const StairsPayload empty = StairsPayload::from_json(Json::object());
  EXPECT_EQ(empty.mark.text(), "");
  EXPECT_EQ(empty.model.text(), "straight");
  EXPECT_EQ(empty.floor.text(), "-");
  EXPECT_EQ(empty.grid.text(), "-");
  EXPECT_EQ(empty.concrete.text(), "K225");
  EXPECT_EQ(empty.qty.count(), 1);
  // Read as main top, distribution top, main bottom, distribution bottom; the spacings below use
  // the same sequence, pairing 10 with 150 and 8 with 200.
  const std::vector<int> flight1_dias{empty.f1_main_top_dia.count(), empty.f1_dist_top_dia.count(),
                                      empty.f1_main_bottom_dia.count(), empty.f1_dist_bottom_dia.count()};
  EXPECT_EQ(flight1_dias, (std::vector<int>{10, 8, 10, 8}));
  const std::vector<double> flight1_spacings{empty.f1_main_top_spacing.number(), empty.f1_dist_top_spacing.number(),
                                             empty.f1_main_bottom_spacing.number(),
                                             empty.f1_dist_bottom_spacing.number()};
  EXPECT_EQ(flight1_spacings, (std::vector<double>{150, 200, 150, 200}));
  // The flags are joined with OR, so one true default is enough to fail, though the message will
  // not tell which.
  EXPECT_FALSE(empty.bordes_enabled.flag() || empty.bordes_manual.flag() || empty.flight2_manual.flag());
}

TEST(StairsPayload, BlankRisersTreadsStepsAndLandingsReadAsUnset) {
  // The manual geometry's counts and lengths read an empty or zero value as not set; the
  // width does not, and a text there still fails.
  const StairsPayload blank = StairsPayload::from_json(
      Json{{"stairsRiser", ""}, {"stairsTread", nullptr}, {"stairsSteps", 0}, {"stairsLandingLength", " "}});
  // Each of the four reads must return its fallback of 0.5, which sums to exactly 2.0 in binary,
  // so an exact comparison works. If the zero step count were taken as a real value, the sum would
  // be 1.5.
  EXPECT_EQ(
      blank.riser.number(0.5) + blank.tread.number(0.5) + blank.steps.number(0.5) + blank.landing_length.number(0.5),
      2.0);
  // The macro covers parsing and reading together, so the test does not fix which of the two
  // throws.
  EXPECT_THROW(StairsPayload::from_json(Json{{"stairsWidth", ""}}).width.number(), InvalidInputError);
}

}  // namespace
}  // namespace engine
}  // namespace kalvoro
