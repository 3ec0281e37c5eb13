// The architecture payload structs besides the masonry wall: every payload of the test
// suite, and variants of each, read and written back byte for byte; the tables in the
// forms' order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/architecture/ceiling_payload.h"
#include "core/architecture/floor_finish_payload.h"
#include "core/architecture/opening_payload.h"
#include "core/architecture/paint_payload.h"
#include "core/architecture/wall_finish_payload.h"
#include "core/engine/constants.h"
#include "support/payload_struct_tests.h"

namespace kalvoro {

namespace {

// One fixture path serves the five specialisations below, so moving the file means changing this
// line alone.
constexpr const char* kFixture = "payloads/architecture_finish_payloads.json";

}  // namespace

// Supplies what the shared PayloadStructs suite needs to know about one payload struct. The
// specialisation has to stand before the suite is instantiated for that type further down, since a
// template may not be specialised after it has been implicitly instantiated.
template <>
struct test::PayloadCase<architecture::CeilingPayload> {
  static constexpr const char* type = "ceiling";
  static constexpr const char* fixture = kFixture;
  // The defaults are fetched from the engine by the type name above instead of being copied here,
  // so a changed default reaches the test without an edit.
  static Json defaults() { return engine::element_defaults(type); }
  // The sequence matters, not just the set of names. This is the sketch form's order, with the
  // geometry and sketch keys straight after the quantity and ceilLength before ceilSystemType; the
  // manual form's different order is checked in SecondFormOrders.
  static std::vector<std::string> keys() {
    return {"ceilMark",           "ceilFloor",              "ceilZone",                "ceilQty",
            "ceilGeometrySource", "ceilSketchSegments",     "ceilSketchVoids",         "ceilSketchGrossAreaM2",
            "ceilSketchVoidAreaM2", "ceilSketchNetAreaM2",  "ceilSketchPerimeterM",    "ceilSketchBoundaryClosed",
            "ceilLength",         "ceilWidth",              "ceilSystemType",          "ceilSystemLabel",
            "ceilType",           "ceilBoardType",          "ceilBoardLengthM",        "ceilBoardWidthM",
            "ceilBoardThicknessMm", "ceilMainProfile",      "ceilSecondaryProfile",    "ceilPerimeterProfile",
            "ceilProfileLengthM", "ceilDrop",               "ceilWaste",               "ceilMainSpacingMm",
            "ceilSecondarySpacingMm", "ceilHangerSpacingMm", "ceilFirstHangerOffsetMm", "ceilScrewBoardFactor",
            "ceilScrewFrameFactor", "ceilJointTapeFactor",  "ceilJointCompoundFactor"};
  }
};

// The results the program stores beside the inputs are part of the payload too: the ffComputed
// keys close the list, after the sketch measurements. A new field in the struct needs its key here
// at the position where it is written.
template <>
struct test::PayloadCase<architecture::FloorFinishPayload> {
  static constexpr const char* type = "floor_finish";
  static constexpr const char* fixture = kFixture;
  static Json defaults() { return engine::element_defaults(type); }
  static std::vector<std::string> keys() {
    return {"ffMark",
            "ffFloor",
            "ffZone",
            "ffQty",
            "ffType",
            "ffGeometrySource",
            "ffLength",
            "ffWidth",
            "ffWaste",
            "ffSkirtingLength",
            "ffCoverageMode",
            "ffCoveragePerBag",
            "ffMaterialProduct",
            "ffMaterialBrand",
            "ffMaterialCoverage",
            "ffMaterialThickness",
            "ffScreedMixRatio",
            "ffScreedThicknessMode",
            "ffScreedThicknessCm",
            "ffSketchSegments",
            "ffSketchVoids",
            "ffSketchNoSkirtingSegments",
            "ffSketchGrossAreaM2",
            "ffSketchVoidAreaM2",
            "ffSketchNetAreaBaseM2",
            "ffSketchPerimeterM",
            "ffSketchSkirtingM",
            "ffSketchBoundaryClosed",
            "ffComputedCoveragePerBag",
            "ffComputedAdhesiveBags",
            "ffComputedScreedVolumeM3",
            "ffComputedScreedSandM3",
            "ffComputedScreedCementKg",
            "ffComputedScreedCementBags"};
  }
};

// The list holds two groups of material keys. The plaster, acian and finish keys come first, then
// the sketch keys, and the twelve from wfThicknessMm on form the tail. The host-linked form writes
// that same tail in the same order but leaves out the first group, so a change to the tail touches
// both lists.
template <>
struct test::PayloadCase<architecture::WallFinishPayload> {
  static constexpr const char* type = "wall_finish";
  static constexpr const char* fixture = kFixture;
  static Json defaults() { return engine::element_defaults(type); }
  static std::vector<std::string> keys() {
    return {"wfMark",
            "wfFloor",
            "wfZone",
            "wfQty",
            "wfGeometrySource",
            "wfHostMark",
            "wfApplySide",
            "wfManualArea",
            "wfType",
            "wfWaste",
            "wfPlasterMode",
            "wfPlasterMixRatio",
            "wfPlasterThicknessCm",
            "wfPlasterThicknessMode",
            "wfPlasterInstantProduct",
            "wfPlasterInstantLabel",
            "wfPlasterCoveragePerBag",
            "wfPlasterCoverageMode",
            "wfPlasterReferenceThicknessMm",
            "wfAcianMode",
            "wfAcianProduct",
            "wfAcianBrand",
            "wfAcianCoveragePerBag",
            "wfAcianCoverageMode",
            "wfFinishMode",
            "wfFinishGroup",
            "wfFinishProduct",
            "wfFinishBrand",
            "wfFinishCoveragePerBag",
            "wfFinishCoverageMode",
            "wfSketchSegments",
            "wfSketchVoids",
            "wfSketchGrossAreaM2",
            "wfSketchVoidAreaM2",
            "wfSketchNetAreaBaseM2",
            "wfSketchPerimeterM",
            "wfSketchBoundaryClosed",
            "wfThicknessMm",
            "wfMaterialMode",
            "wfMixRatio",
            "wfInstantProduct",
            "wfInstantProductLabel",
            "wfInstantCoveragePerBag",
            "wfInstantReferenceThicknessMm",
            "wfProductGroup",
            "wfMaterialProduct",
            "wfMaterialBrand",
            "wfMaterialCoverage",
            "wfMaterialThickness"};
  }
};

// No sketch or geometry keys occur here: the area comes in through paintManualArea or is tied to a
// host by paintHostSource and paintHostMark.
template <>
struct test::PayloadCase<architecture::PaintPayload> {
  static constexpr const char* type = "paint";
  static constexpr const char* fixture = kFixture;
  static Json defaults() { return engine::element_defaults(type); }
  static std::vector<std::string> keys() {
    return {"paintMark",
            "paintFloor",
            "paintZone",
            "paintQty",
            "paintHostSource",
            "paintHostMark",
            "paintType",
            "paintCoverage",
            "paintCoats",
            "paintManualArea",
            "paintWaste"};
  }
};

// The order differs from the other four payloads: opType comes before opFloor, and opQty follows
// the dimensions instead of standing fourth.
template <>
struct test::PayloadCase<architecture::OpeningPayload> {
  static constexpr const char* type = "opening";
  static constexpr const char* fixture = kFixture;
  static Json defaults() { return engine::element_defaults(type); }
  static std::vector<std::string> keys() {
    return {"opMark",
            "opType",
            "opFloor",
            "opZone",
            "opHostCategory",
            "opHostMark",
            "opWidth",
            "opHeight",
            "opQty",
            "opSillHeight",
            "opDeductWall",
            "opDeductFinish",
            "opDeductPaint",
            "opNotes"};
  }
};

namespace test {

// The first argument prefixes the generated test names and must differ between the instantiations
// of the same suite.
INSTANTIATE_TYPED_TEST_SUITE_P(Ceiling, PayloadStructs, ::testing::Types<architecture::CeilingPayload>);
using FinishPayloads = ::testing::Types<architecture::FloorFinishPayload, architecture::WallFinishPayload>;
// The type list goes through an alias because the comma between two types would otherwise split it
// into separate macro arguments.
INSTANTIATE_TYPED_TEST_SUITE_P(Finishes, PayloadStructs, FinishPayloads);
using PaintAndOpeningPayloads = ::testing::Types<architecture::PaintPayload, architecture::OpeningPayload>;
INSTANTIATE_TYPED_TEST_SUITE_P(PaintAndOpening, PayloadStructs, PaintAndOpeningPayloads);

// The keys a payload built anew from the given values is written with, in order; the
// values are set last to first, so the order is the writer's, not the setter's.
template <class Values, class Write>
std::vector<std::string> written_order(const Values& values, Write write) {
  // Setting a key marks it as present so that the writer emits it; the value 1 is arbitrary, as
  // just the names are read back. The table hands out pointers to const, and casting that away is
  // valid because the callers pass tables of payload objects that are not const themselves. The
  // callback must write the same object whose keys were set, which is why the callers capture it
  // by reference.
  for (auto it = values.rbegin(); it != values.rend(); ++it) const_cast<engine::KeyValue*>(*it)->set(1);
  const Json payload = write();
  std::vector<std::string> written;
  for (const auto& item : payload.items()) written.push_back(item.key());
  return written;
}

// The manual ceiling form omits ceilGeometrySource and the seven ceilSketch keys, so 27 of the 35
// keys remain, and it moves ceilLength and ceilWidth behind ceilProfileLengthM. Both orders come
// from the same struct, so adding a field means placing it in each table that should write it.
TEST(SecondFormOrders, TheManualCeilingAndTheHostLinkedWallFinishWriteTheirKeysInTheirOwnOrder) {
  architecture::CeilingPayload ceiling;
  EXPECT_EQ(written_order(ceiling.manual_key_values(), [&] { return ceiling.to_manual_json(); }),
            (std::vector<std::string>{
                "ceilMark",           "ceilFloor",         "ceilZone",          "ceilQty",           "ceilSystemType",
                "ceilSystemLabel",    "ceilType",          "ceilBoardType",     "ceilBoardLengthM",  "ceilBoardWidthM",
                "ceilBoardThicknessMm", "ceilMainProfile", "ceilSecondaryProfile", "ceilPerimeterProfile",
                "ceilProfileLengthM", "ceilLength",        "ceilWidth",         "ceilDrop",          "ceilWaste",
                "ceilMainSpacingMm",  "ceilSecondarySpacingMm", "ceilHangerSpacingMm", "ceilFirstHangerOffsetMm",
                "ceilScrewBoardFactor", "ceilScrewFrameFactor", "ceilJointTapeFactor", "ceilJointCompoundFactor"}));

  // In this form wfHostMark takes the place that wfGeometrySource has in the other order, and
  // wfType comes before wfApplySide and wfManualArea.
  architecture::WallFinishPayload finish;
  EXPECT_EQ(written_order(finish.host_linked_key_values(), [&] { return finish.to_host_linked_json(); }),
            (std::vector<std::string>{"wfMark",          "wfFloor",         "wfZone",
                                      "wfQty",           "wfHostMark",      "wfType",
                                      "wfApplySide",     "wfManualArea",    "wfWaste",
                                      "wfThicknessMm",   "wfMaterialMode",  "wfMixRatio",
                                      "wfInstantProduct", "wfInstantProductLabel", "wfInstantCoveragePerBag",
                                      "wfInstantReferenceThicknessMm", "wfProductGroup", "wfMaterialProduct",
                                      "wfMaterialBrand", "wfMaterialCoverage", "wfMaterialThickness"}));
}

// A payload that was read keeps the order it was stored in, whichever form writes it; the form's
// own order applies to keys set on a new object. Keys outside the form's table survive as well,
// such as ceilSketchSegments in the manual form and the unknown "x".
TEST(SecondFormOrders, AStoredPayloadWrittenTheOtherFormsWayKeepsEveryKeyInItsPlace) {
  const Json ceiling = Json::parse(
      R"({"ceilMark":"CL-1","ceilSketchSegments":[{"direction":"right","length_m":4.0}],"ceilGeometrySource":"interactive_sketch","ceilWaste":5,"x":1})");
  // Comparing the dumped text instead of the Json values makes a changed key order or number
  // format fail.
  EXPECT_EQ(architecture::CeilingPayload::from_json(ceiling).to_manual_json().dump(), ceiling.dump());
  // Covers values that are easily lost on the way: an empty array, an explicit null, and 2.0,
  // which must not come back as 2.
  const Json finish = Json::parse(
      R"({"wfSketchSegments":[],"wfMark":"WF-1","wfPlasterMode":"none","x":null,"wfHostMark":"MW-01","wfQty":2.0})");
  EXPECT_EQ(architecture::WallFinishPayload::from_json(finish).to_host_linked_json().dump(), finish.dump());
}

}  // namespace test
}  // namespace kalvoro
