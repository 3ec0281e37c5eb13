// The wall, retaining-wall and footing payload structs: every payload of the test suite,
// and variants of each, read and written back byte for byte; the tables in the forms' order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/constants.h"
#include "core/engine/footing_payload.h"
#include "core/engine/retaining_wall_payload.h"
#include "core/engine/wall_payload.h"
#include "support/payload_struct_tests.h"

namespace kalvoro {

// Ties WallPayload to its test data: the type tag, the sample file, the defaults and the keys. The
// keys stand in the form's order, so a new key needs its right place in the list and not just a
// line at the end.
template <>
struct test::PayloadCase<engine::WallPayload> {
  static constexpr const char* type = "wall";
  static constexpr const char* fixture = "payloads/wall_payloads.json";
  // Looked up through the type constant above, so the tag and the defaults cannot drift apart.
  static Json defaults() { return engine::element_defaults(type); }
  static std::vector<std::string> keys() {
    return {"wallMark",          "wallFloor",        "wallGrid",        "wallQty",        "wallConcrete",
            "wallLength",        "wallHeight",       "wallThick",       "wallEmbedDepth", "wall_d_vert_l1",
            "wall_s_vert_l1",    "wall_d_hor_l1",    "wall_s_hor_l1",   "wallLayer2Enabled", "wall_d_vert_l2",
            "wall_s_vert_l2",    "wall_d_hor_l2",    "wall_s_hor_l2",   "wallBaseHostMark", "wallTopHostMark",
            "wallBaseMark",      "wallSketchPayload"};
  }
};

// Reads the same sample file as the plain wall; the "retwall" tag is what picks the other set of
// defaults.
template <>
struct test::PayloadCase<engine::RetainingWallPayload> {
  static constexpr const char* type = "retwall";
  static constexpr const char* fixture = "payloads/wall_payloads.json";
  static Json defaults() { return engine::element_defaults(type); }
  static std::vector<std::string> keys() {
    // ret_h_d_bg_bawah and ret_h_s_bg_bawah come after retHeelFormType, not beside the matching
    // atas pair. Grouping them would change the order under test.
    return {"retMark",          "retFloor",         "retGrid",          "retQty",          "retConcrete",
            "retLength",        "retHeight",        "retBaseWidth",     "retStemThick",    "ret_d_vert_l1",
            "ret_s_vert_l1",    "ret_d_hor_l1",     "ret_s_hor_l1",     "retLayer2Enabled", "ret_d_vert_l2",
            "ret_s_vert_l2",    "ret_d_hor_l2",     "ret_s_hor_l2",     "ret_h_d_ut_atas", "ret_h_s_ut_atas",
            "ret_h_d_ut_bawah", "ret_h_s_ut_bawah", "ret_h_d_bg_atas",  "ret_h_s_bg_atas", "retB0Thick",
            "retFormType",      "retB0Type",        "retThick",         "retHeelLen",      "retHeelThick",
            "retHeelB0Thick",   "retHeelFormType",  "ret_h_d_bg_bawah", "ret_h_s_bg_bawah", "retBaseMark",
            "retwallSketchPayload"};
  }
};

// Footings have a sample file of their own. Their bar keys run in diameter and spacing pairs, atas
// before bawah and x before y.
template <>
struct test::PayloadCase<engine::FootingPayload> {
  static constexpr const char* type = "footing";
  static constexpr const char* fixture = "payloads/footing_payloads.json";
  static Json defaults() { return engine::element_defaults(type); }
  static std::vector<std::string> keys() {
    return {"footMark",       "footFloor",      "footGrid",           "footQty",        "footConcrete",
            "footLength",     "footWidth",      "footThick",          "foot_d_atas_x",  "foot_s_atas_x",
            "foot_d_atas_y",  "foot_s_atas_y",  "foot_d_bawah_x",     "foot_s_bawah_x", "foot_d_bawah_y",
            "foot_s_bawah_y", "footB0Thick",    "footFormType",       "footB0Type",     "footGeometrySource",
            "footNodeXIndex", "footNodeYIndex", "footSketchFootingCount"};
  }
};

namespace test {

using WallPayloads = ::testing::Types<engine::WallPayload, engine::RetainingWallPayload>;
// The alias keeps the comma between the two types out of the macro, which would read it as an
// argument separator. The PayloadCase specializations have to stand above this point, since
// instantiating the suite uses them.
INSTANTIATE_TYPED_TEST_SUITE_P(Walls, PayloadStructs, WallPayloads);
// A single type has no such comma and can be written in place.
INSTANTIATE_TYPED_TEST_SUITE_P(Footing, PayloadStructs, ::testing::Types<engine::FootingPayload>);

}  // namespace test
}  // namespace kalvoro
