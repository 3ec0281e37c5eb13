// The beam and tie-beam payload structs: every payload of the test suite, and variants of
// each, read and written back byte for byte; the tables in the forms' order; the defaults
// are the calculations' fallbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/engine/beam_payload.h"
#include "core/engine/calculator.h"
#include "core/engine/constants.h"
#include "core/geometry/beam_sketch_payload.h"
#include "support/payload_struct_tests.h"
#include "support/test_env.h"

namespace kalvoro {

// Feeds the shared PayloadStructs tests for beams. The specialisation has to be declared before
// the suite is instantiated for this type, and type serves both as the payload's name and as the
// key for its form defaults.
template <>
struct test::PayloadCase<engine::BeamPayload> {
  static constexpr const char* type = "beam";
  static constexpr const char* fixture = "payloads/beam_payloads.json";
  static Json defaults() { return engine::element_defaults(type); }
  // The expected key table, in the order of the form. A key added to, removed from or moved within
  // the payload struct has to be changed here as well.
  static std::vector<std::string> keys() {
    return {"beamMark",           "beamFloor",          "beamGrid",
            "beamQty",            "beamInputMode",      "beamConcrete",
            "beamLength",         "beamConcreteLength", "beamFormworkLength",
            "beamWidth",          "beamHeight",         "beamSlabThick",
            "beamSupportCount",   "beamHookOverlap",    "beamBarLength",
            "beamHookType",       "beamSupportTopBar",  "beamSupportTopDia",
            "beamSupportBotBar",  "beamSupportBotDia",  "beamSupportStirrupDia",
            "beamSupportStirrupSpace", "beamMidTopBar", "beamMidTopDia",
            "beamMidBotBar",      "beamMidBotDia",      "beamMidStirrupDia",
            "beamMidStirrupSpace", "beamLeftHostMark",  "beamRightHostMark",
            "beamInternalHostMarks", "beamOnGround",    "beamB0Thick",
            "beamSketchSegments", "beamSketchWorkspaceSegments", "beamSketchSupportNodes",
            "beamSketchSummary",  "beamSketchCommittedMarks", "beamSketchMarkProps"};
  }
};

// The tie-beam counterpart. It names the same fixture file as the beam, whose entries carry a type
// that tells the two apart.
template <>
struct test::PayloadCase<engine::TieBeamPayload> {
  static constexpr const char* type = "tiebeam";
  static constexpr const char* fixture = "payloads/beam_payloads.json";
  static Json defaults() { return engine::element_defaults(type); }
  // Not the beam list with another prefix: there are keys for formwork type, blinding type and
  // main columns, and none for slab thickness or the on-ground flag.
  static std::vector<std::string> keys() {
    return {"tieMark",           "tieFloor",           "tieGrid",
            "tieQty",            "tieInputMode",       "tieLength",
            "tieWidth",          "tieHeight",          "tieSupportCount",
            "tieConcrete",       "tieHookOverlap",     "tieBarLength",
            "tieHookType",       "tieFormType",        "tieB0Thick",
            "tieB0Type",         "tieSupportTopBar",   "tieSupportTopDia",
            "tieSupportBotBar",  "tieSupportBotDia",   "tieSupportStirrupDia",
            "tieSupportStirrupSpace", "tieMidTopBar",  "tieMidTopDia",
            "tieMidBotBar",      "tieMidBotDia",       "tieMidStirrupDia",
            "tieMidStirrupSpace", "tieStartHostMark",  "tieEndHostMark",
            "tieInternalHostMarks", "tieSketchSegments", "tieSketchWorkspaceSegments",
            "tieSketchSupportNodes", "tieSketchMainColumns", "tieSketchSummary",
            "tieSketchCommittedMarks", "tieSketchMarkProps"};
  }
};

namespace test {

using BeamPayloads = ::testing::Types<engine::BeamPayload, engine::TieBeamPayload>;
// Runs the tests registered for PayloadStructs once per type in the list. A new payload struct
// joins by adding a PayloadCase and an entry to that list.
INSTANTIATE_TYPED_TEST_SUITE_P(Beams, PayloadStructs, BeamPayloads);

}  // namespace test

namespace engine {
namespace {

// Flattens the bar fields in the order of values(): for the supports top count and diameter,
// bottom count and diameter, stirrup diameter and spacing in mm, then the same six for midspan.
// The expected vectors below depend on that order.
std::vector<double> bar_defaults(const BeamLikeBars& bars) {
  std::vector<double> values;
  for (const KeyValue* value : bars.values()) values.push_back(value->number());
  return values;
}

// Reading an empty object leaves every field at its fallback. These are the values used for a key
// missing from a stored payload, and they differ from the form defaults: the concrete is K225 here
// and K250 in a new beam form.
TEST(BeamPayload, TheDefaultsAreTheCalculationsFallbacks) {
  const BeamPayload beam = BeamPayload::from_json(Json::object());
  EXPECT_EQ(beam.mark.text(), "");
  EXPECT_EQ(beam.floor.text(), "-");
  EXPECT_EQ(beam.grid.text(), "-");
  EXPECT_EQ(beam.concrete.text(), "K225");
  EXPECT_EQ(beam.qty.count(), 1);
  // Zero dimensions make an empty beam payload compute to nothing instead of to an invented size.
  EXPECT_EQ(beam.length.number() + beam.width.number() + beam.height.number(), 0.0);
  EXPECT_EQ(beam.slab_thick.number() + beam.b0_thick.number(), 0.0);
  EXPECT_FALSE(beam.on_ground.flag());
  EXPECT_EQ(beam.bar_length.number(), 12.0);
  EXPECT_EQ(beam.hook_type.count(), 12);
  EXPECT_EQ(beam.support_count.count(), 2);
  // Bar counts fall back to 0 while diameters and spacings keep usable values, so a payload that
  // gives just a count still describes a bar.
  EXPECT_EQ(bar_defaults(beam.bars), (std::vector<double>{0, 16, 0, 16, 10, 100, 0, 16, 0, 16, 10, 150}));

  // A tie beam, unlike a beam, falls back to a complete member: 4 m of 0.25 x 0.4 m, or 0.4 m3,
  // with bars in both zones.
  const TieBeamPayload tie = TieBeamPayload::from_json(Json::object());
  EXPECT_EQ(tie.concrete.text(), "K225");
  EXPECT_EQ(tie.floor.text(), "-");
  EXPECT_EQ(tie.length.number(), 4.0);
  EXPECT_EQ(tie.width.number(), 0.25);
  EXPECT_EQ(tie.height.number(), 0.4);
  EXPECT_EQ(tie.b0_thick.number(), 0.05);
  EXPECT_EQ(tie.form_type.text(), "plywood");
  EXPECT_EQ(tie.bar_length.number(), 12.0);
  EXPECT_EQ(bar_defaults(tie.bars), (std::vector<double>{4, 13, 2, 13, 10, 100, 2, 13, 4, 13, 10, 150}));
}

// What a result is made of, to tell two results apart.
Json result_figures(const CalculationResult& result) {
  // One row per steel line in result order, so a line that is missing, added or moved changes the
  // dump as much as a different length does.
  Json steel = Json::array();
  for (const SteelItemPtr& item : result.steel) steel.push_back({item->type, item->qty, item->len, item->lap});
  Json figures = {result.code,    result.floor,     result.concrete,     result.qty,      result.volume,
                  result.formwork, result.b0_volume, result.formwork_type, result.cover_type, steel};
  // The stirrup row is left out when there are no stirrups, so a result with them cannot look
  // equal to one without.
  if (result.stirrup) {
    figures.push_back({result.stirrup->total_count, result.stirrup->nett_weight, result.stirrup->support->count_left,
                       result.stirrup->support->span_counts, result.stirrup->midspan->count_each_span});
  }
  return figures;
}

// Computes a stored payload twice, once straight from the JSON and once through the payload
// struct, and compares the printed figures without a tolerance. Both ways should feed the same
// numbers into the same arithmetic.
TEST(BeamPayload, TheCalculationsReadingComputesAsTheWholePayload) {
  // The calculation reads only its own keys of a stored payload; any key it misses would
  // compute differently from the payload read whole.
  const Calculator calculator;
  // Counts the payloads that were really compared; refused ones do not reach the increment.
  std::size_t computed = 0;
  for (const Json& entry : Json::parse(test::read_file(test::fixture_file("payloads/beam_payloads.json")))) {
    const Json& payload = entry.at("payload");
    // Everything that is not a beam is computed as a tie beam, so the fixture file has to hold
    // just these two types.
    const bool beam = entry.at("type") == "beam";
    // A payload refused by the calculation skips the comparison and lands in the catch, where
    // reading it whole has to throw as well.
    try {
      const CalculationResult read = beam ? calculator.calculate_beam(payload) : calculator.calculate_tiebeam(payload);
      const CalculationResult whole = beam ? calculator.calculate_beam(BeamPayload::from_json(payload))
                                           : calculator.calculate_tiebeam(TieBeamPayload::from_json(payload));
      EXPECT_EQ(result_figures(read).dump(), result_figures(whole).dump()) << payload.dump();
      ++computed;
    } catch (const std::exception&) {
      // A payload the calculation refuses is refused whichever way it is read.
      EXPECT_ANY_THROW(beam ? calculator.calculate_beam(BeamPayload::from_json(payload))
                            : calculator.calculate_tiebeam(TieBeamPayload::from_json(payload)));
    }
  }
  // Guards against an empty run: if the fixture shrank or nearly every payload were refused, the
  // loop alone would still pass.
  EXPECT_GT(computed, 20u);
}

// Collects the keys of a default-constructed BeamPayload, lets the sketch build the properties of
// one 4 m span, and looks up each key it wrote. The check goes one way: the sketch may leave beam
// keys out, but may not write one the table lacks.
TEST(BeamPayload, TheSketchsSpanPropertiesAreWrittenUnderTheBeamKeys) {
  // The sketch builds this payload below the engine: a key outside the beam table would
  // leave the span's own value unread by the calculation.
  const BeamPayload table;
  std::vector<std::string> known;
  for (const KeyValue* value : table.key_values()) known.emplace_back(value->key());
  const Json span = {{"start_x", 0.0}, {"start_y", 0.0}, {"end_x", 4.0}, {"end_y", 0.0}, {"length_m", 4.0}};
  const Json data = beam_sketch::_beam_properties_payload("B-1", span, Json::object(), 3.7);
  // An empty payload would pass the loop below without checking a key.
  ASSERT_FALSE(data.empty());
  for (auto it = data.begin(); it != data.end(); ++it)
    EXPECT_NE(std::find(known.begin(), known.end(), it.key()), known.end()) << it.key();
}

}  // namespace
}  // namespace engine
}  // namespace kalvoro
