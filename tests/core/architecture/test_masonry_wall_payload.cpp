// The masonry wall payload struct: every masonry payload of the test suite, and variants
// of each, read and written back byte for byte; its table in the form's order; and the
// wall-finish settings the payload writes under two names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/architecture/masonry_wall_payload.h"
#include "core/engine/constants.h"
#include "support/payload_struct_tests.h"

namespace kalvoro {

// Ties the payload struct to the shared typed tests: its element type, its fixture of payloads,
// the element's default values and the expected key order. It has to stand ahead of the suite's
// instantiation below, because a template may not be specialized after a use has already
// instantiated it.
template <>
struct test::PayloadCase<architecture::MasonryWallPayload> {
  static constexpr const char* type = "masonry_wall";
  static constexpr const char* fixture = "payloads/masonry_payloads.json";
  static Json defaults() { return engine::element_defaults(type); }
  // The order counts here, not just the set of names. Finish settings with two names are split
  // across the list: mwCeramicEnabled comes before mwWallFinishEnabled, but mwWallFinishMaterial
  // before mwCeramicMaterial. In the cases tested below, the name that comes first here is also
  // the one the workspace reading tries first.
  static std::vector<std::string> keys() {
    return {
    "mwMark", "mwFloor", "mwZone", "mwQty", "mwTypeName", "mwCoreMaterial", "mwModuleWidth", "mwModuleHeight",
    "mwMortarCoeff", "mwCoverageMode", "mwCoveragePerBag", "mwGeometrySource", "mwLength", "mwHeight",
    "mwThickness", "mwLayerFactor", "mwWaste", "mwPlasterEnabled", "mwPlasterApplySide", "mwPlasterMode",
    "mwPlasterThicknessMm", "mwPlasterMixRatio", "mwPlasterInstantProduct", "mwPlasterInstantProductLabel",
    "mwPlasterCoveragePerBag", "mwPlasterReferenceThicknessMm", "mwAcianEnabled", "mwAcianApplySide",
    "mwAcianHeightMode", "mwAcianCustomHeightM", "mwAcianCoveragePerBag", "mwCeramicEnabled",
    "mwCeramicApplySide", "mwCeramicHeightMode", "mwCeramicCustomHeightM", "mwWallFinishTemplateMark",
    "mwWallFinishTemplateLabel", "mwWallFinishEnabled", "mwWallFinishApplySide", "mwWallFinishHeightMode",
    "mwWallFinishCustomHeightM", "mwWallFinishMaterial", "mwWallFinishSizeLabel", "mwWallFinishWaste",
    "mwWallFinishCoveragePerBag", "mwCeramicMaterial", "mwCeramicSizeLabel", "mwCeramicWaste",
    "mwCeramicCoveragePerBag", "mwWorkspaceMaterialDatabaseRows", "mwFinishScope",
    "mwFinishSelectedSegmentIndex", "mwFinishSelectedSegmentIndexes", "mwAdhesiveProduct", "mwAdhesiveBrand",
    "mwAdhesiveCoverage", "mwAdhesiveThickness", "mwSketchSegmentPrefix", "mwSketchSegments",
    "mwSketchOpenings", "mwSketchPracticalColumns", "mwSketchPracticalBeams", "mwSketchMainColumns",
    "mwSketchFinishAssignments", "mwSketchSelectedSegmentIndex", "mwSketchSelectedSegmentIndices",
    "mwSketchTotalLengthM", "mwSketchGrossAreaM2", "mwSketchOpeningAreaM2", "mwSketchPracticalColumnCount",
    "mwSketchPracticalBeamCount", "mwSketchMainColumnCount", "mwSketchHeightMinM", "mwSketchHeightMaxM",
    "mwPracticalLengthM", "mwPracticalColumnWidthMm", "mwPracticalColumnDepthMm", "mwPracticalConcrete",
    "mwPracticalMainBarCount", "mwPracticalMainDiaMm", "mwPracticalStirrupDiaMm",
    "mwPracticalStirrupSpacingMm", "mwPracticalWiremesh", "mwPracticalBeamLengthM", "mwPracticalBeamWidthMm",
    "mwPracticalBeamDepthMm", "mwPracticalBeamConcrete", "mwPracticalBeamMainBarCount",
    "mwPracticalBeamMainDiaMm", "mwPracticalBeamStirrupDiaMm", "mwPracticalBeamStirrupSpacingMm",
    "mwPracticalBeamWiremesh", "mwMainColumnWidthMm", "mwMainColumnDepthMm", "_edit_item_id"};
  }
};

namespace test {

// The suite's tests are written once against PayloadCase and run here for this one type, reported
// under the prefix Masonry.
INSTANTIATE_TYPED_TEST_SUITE_P(Masonry, PayloadStructs, ::testing::Types<architecture::MasonryWallPayload>);

}  // namespace test

namespace architecture {
namespace {

using Setting = WallFinishSetting;

// Each set_finish call fills two keys, so three calls give six. A setting that was not set stays
// out of the JSON altogether; no default is filled in for it.
TEST(MasonryWallPayload, AWallFinishSettingIsWrittenUnderBothNamesWithOneValue) {
  MasonryWallPayload payload;
  payload.set_finish(Setting::enabled, true);
  payload.set_finish(Setting::material, "Granit");
  payload.set_finish(Setting::waste, 7.5);
  const Json written = payload.to_json();
  // The expected keys keep their relative order from keys(): the mwCeramic name leads for the
  // switch and comes last for material and waste.
  EXPECT_EQ(written, Json::parse(R"({"mwCeramicEnabled": true, "mwWallFinishEnabled": true,
      "mwWallFinishMaterial": "Granit", "mwWallFinishWaste": 7.5, "mwCeramicMaterial": "Granit",
      "mwCeramicWaste": 7.5})"));
}

TEST(MasonryWallPayload, TheWorkspaceReadsTheWrittenNameFirstAndAStoredItemTheWallFinishName) {
  // In these cases the two readings differ only where both names are present with different values
  // and the workspace starts at the mwCeramic one.
  struct Case {
    const char* payload;
    Setting setting;
    Json as_written;
    Json as_stored;
  };
  // Custom height shows the split: 1.2 under mwCeramic and 0.9 under mwWallFinish read as 1.2 in
  // the workspace and 0.9 from a stored item. In the coverage case both readings start at
  // mwWallFinish, find the null and stop there, so neither reaches the 5.
  const Case cases[] = {
      // Both names: the switch is written under mwCeramic, the material under mwWallFinish.
      {R"({"mwCeramicEnabled": false, "mwWallFinishEnabled": true})", Setting::enabled, false, true},
      {R"({"mwCeramicMaterial": "Old", "mwWallFinishMaterial": "New"})", Setting::material, "New", "New"},
      {R"({"mwCeramicCustomHeightM": 1.2, "mwWallFinishCustomHeightM": 0.9})", Setting::custom_height, 1.2, 0.9},
      // One name: both readings take it, whichever it is.
      {R"({"mwWallFinishEnabled": true})", Setting::enabled, true, true},
      {R"({"mwCeramicWaste": 3})", Setting::waste, 3, 3},
      {R"({"mwCeramicApplySide": "both"})", Setting::apply_side, "both", "both"},
      // A present null is present: it hides its twin.
      {R"({"mwCeramicEnabled": null, "mwWallFinishEnabled": true})", Setting::enabled, nullptr, true},
      {R"({"mwWallFinishCoveragePerBag": null, "mwCeramicCoveragePerBag": 5})", Setting::coverage, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const MasonryWallPayload payload = MasonryWallPayload::from_json(Json::parse(c.payload));
    EXPECT_EQ(payload.finish_as_written(c.setting).stored(), c.as_written) << c.payload;
    EXPECT_EQ(payload.finish_as_stored(c.setting).stored(), c.as_stored) << c.payload;
  }
  // With neither name in the payload the setting is absent, and present() reports that. A stored
  // null is a different state, so a change must keep the two apart.
  const MasonryWallPayload empty = MasonryWallPayload::from_json(Json::object());
  EXPECT_FALSE(empty.finish_as_stored(Setting::size_label).present());
}

}  // namespace
}  // namespace architecture
}  // namespace kalvoro
