// The slab payload struct: every slab payload of the test suite, and variants of each, read
// and written back byte for byte; the table in the form's order; the calculation's defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/constants.h"
#include "core/engine/slab_payload.h"
#include "support/payload_struct_tests.h"

namespace kalvoro {

// Supplies what the shared typed suite needs to know about slabs. The specialization has to come
// before the suite is instantiated below, since that is where it is used.
template <>
struct test::PayloadCase<engine::SlabPayload> {
  static constexpr const char* type = "slab";
  static constexpr const char* fixture = "payloads/slab_payloads.json";
  static Json defaults() { return engine::element_defaults(type); }
  // The keys stand in the form's order, so the key of a new field belongs at its matching
  // position, not at the end.
  static std::vector<std::string> keys() {
    return {"slabMark",
            "slabFloor",
            "slabGrid",
            "slabQty",
            "slabConcrete",
            "slabLength",
            "slabWidth",
            "slabThick",
            "slabB0Thick",
            "slabOnGround",
            "slab_d_atas_x",
            "slab_s_atas_x",
            "slab_d_atas_y",
            "slab_s_atas_y",
            "slab_d_bawah_x",
            "slab_s_bawah_x",
            "slab_d_bawah_y",
            "slab_s_bawah_y",
            "slabHostBeamMarks",
            "slabGeometrySource",
            "slabSketchSegments",
            "slabSketchVoids",
            "slabSketchSummary",
            "slabSketchBoundaryClosed",
            "slabSketchGrossAreaM2",
            "slabSketchVoidAreaM2",
            "slabSketchNetAreaM2",
            "slabSketchPerimeterM",
            "slabSketchBoundingLengthM",
            "slabSketchBoundingWidthM"};
  }
};

namespace test {
// The tests themselves come from the support header; this line runs them for the slab struct, and
// the Slab prefix keeps their names apart from other instantiations.
INSTANTIATE_TYPED_TEST_SUITE_P(Slab, PayloadStructs, ::testing::Types<engine::SlabPayload>);
}  // namespace test

namespace engine {
namespace {

// An empty object leaves each field at its default. The mark stays empty here; the "S-XX" code is
// put in later by the calculation.
TEST(SlabPayload, TheDefaultsAreTheCalculationsFallbacks) {
  const SlabPayload empty = SlabPayload::from_json(Json::object());
  EXPECT_EQ(empty.mark.text(), "");
  EXPECT_EQ(empty.floor.text(), "-");
  EXPECT_EQ(empty.grid.text(), "-");
  EXPECT_EQ(empty.qty.number(), 1.0);
  EXPECT_EQ(empty.concrete.text(), "K225");
  EXPECT_FALSE(empty.on_ground.flag());
  EXPECT_EQ(empty.length.number() + empty.width.number() + empty.thick.number() + empty.b0_thick.number(), 0.0);
  std::vector<int> dias;
  std::vector<double> spacings;
  // The mesh table holds member pointers, so one loop reaches all diameters and spacings. The
  // parentheses are needed because a call binds tighter than the .* operator. The table order
  // matters: the two 150 mm top meshes come before the 200 mm bottom ones.
  for (const SlabMesh& mesh : SLAB_MESHES) {
    dias.push_back((empty.*mesh.dia).count());
    spacings.push_back((empty.*mesh.spacing).number());
  }
  EXPECT_EQ(dias, (std::vector<int>{10, 10, 10, 10}));
  EXPECT_EQ(spacings, (std::vector<double>{150, 150, 200, 200}));
  EXPECT_EQ(empty.geometry_source.text(), "");
}

}  // namespace
}  // namespace engine
}  // namespace kalvoro
