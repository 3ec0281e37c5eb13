// The architecture payload structs besides the masonry wall: every payload of the test
// suite, and variants of each, read and written back byte for byte; the tables in the
// forms' order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/architecture/ceiling_payload.h"
#include "core/engine/constants.h"
#include "support/payload_struct_tests.h"

namespace kalvoro {

namespace {

constexpr const char* kFixture = "payloads/architecture_finish_payloads.json";

}  // namespace

template <>
struct test::PayloadCase<architecture::CeilingPayload> {
  static constexpr const char* type = "ceiling";
  static constexpr const char* fixture = kFixture;
  static Json defaults() { return engine::element_defaults(type); }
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

namespace test {

INSTANTIATE_TYPED_TEST_SUITE_P(Ceiling, PayloadStructs, ::testing::Types<architecture::CeilingPayload>);

TEST(CeilingPayload, TheManualFormsKeysAreWrittenInItsOrderAndTheSketchKeysStayWhereTheyWere) {
  architecture::CeilingPayload fresh;
  const auto manual = fresh.manual_key_values();
  for (auto it = manual.rbegin(); it != manual.rend(); ++it) const_cast<engine::KeyValue*>(*it)->set(1);
  const Json payload = fresh.to_manual_json();
  std::vector<std::string> written;
  for (const auto& item : payload.items()) written.push_back(item.key());
  const std::vector<std::string> expected{
      "ceilMark",           "ceilFloor",         "ceilZone",          "ceilQty",           "ceilSystemType",
      "ceilSystemLabel",    "ceilType",          "ceilBoardType",     "ceilBoardLengthM",  "ceilBoardWidthM",
      "ceilBoardThicknessMm", "ceilMainProfile", "ceilSecondaryProfile", "ceilPerimeterProfile",
      "ceilProfileLengthM", "ceilLength",        "ceilWidth",         "ceilDrop",          "ceilWaste",
      "ceilMainSpacingMm",  "ceilSecondarySpacingMm", "ceilHangerSpacingMm", "ceilFirstHangerOffsetMm",
      "ceilScrewBoardFactor", "ceilScrewFrameFactor", "ceilJointTapeFactor", "ceilJointCompoundFactor"};
  EXPECT_EQ(written, expected);

  // A stored sketch ceiling written the manual way keeps every key in its place.
  const Json stored = Json::parse(
      R"({"ceilMark":"CL-1","ceilSketchSegments":[{"direction":"right","length_m":4.0}],"ceilGeometrySource":"interactive_sketch","ceilWaste":5,"x":1})");
  EXPECT_EQ(architecture::CeilingPayload::from_json(stored).to_manual_json().dump(), stored.dump());
}

}  // namespace test
}  // namespace kalvoro
