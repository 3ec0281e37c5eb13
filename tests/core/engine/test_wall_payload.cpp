// The wall, retaining-wall and footing payload structs: every payload of the test suite,
// and variants of each, read and written back byte for byte; the tables in the forms' order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/constants.h"
#include "core/engine/footing_payload.h"
#include "core/engine/retaining_wall_payload.h"
#include "core/engine/wall_payload.h"
#include "support/payload_variants.h"
#include "support/test_env.h"

namespace kalvoro::engine {
namespace {

template <class P>
struct PayloadCase;

template <>
struct PayloadCase<WallPayload> {
  static constexpr const char* type = "wall";
  static constexpr const char* fixture = "payloads/wall_payloads.json";
  static std::vector<std::string> keys() {
    return {"wallMark",          "wallFloor",        "wallGrid",        "wallQty",        "wallConcrete",
            "wallLength",        "wallHeight",       "wallThick",       "wallEmbedDepth", "wall_d_vert_l1",
            "wall_s_vert_l1",    "wall_d_hor_l1",    "wall_s_hor_l1",   "wallLayer2Enabled", "wall_d_vert_l2",
            "wall_s_vert_l2",    "wall_d_hor_l2",    "wall_s_hor_l2",   "wallBaseHostMark", "wallTopHostMark",
            "wallBaseMark",      "wallSketchPayload"};
  }
};

template <>
struct PayloadCase<RetainingWallPayload> {
  static constexpr const char* type = "retwall";
  static constexpr const char* fixture = "payloads/wall_payloads.json";
  static std::vector<std::string> keys() {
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

template <>
struct PayloadCase<FootingPayload> {
  static constexpr const char* type = "footing";
  static constexpr const char* fixture = "payloads/footing_payloads.json";
  static std::vector<std::string> keys() {
    return {"footMark",       "footFloor",      "footGrid",           "footQty",        "footConcrete",
            "footLength",     "footWidth",      "footThick",          "foot_d_atas_x",  "foot_s_atas_x",
            "foot_d_atas_y",  "foot_s_atas_y",  "foot_d_bawah_x",     "foot_s_bawah_x", "foot_d_bawah_y",
            "foot_s_bawah_y", "footB0Thick",    "footFormType",       "footB0Type",     "footGeometrySource",
            "footNodeXIndex", "footNodeYIndex", "footSketchFootingCount"};
  }
};

template <class P>
class PayloadStructs : public ::testing::Test {
 protected:
  static std::vector<Json> stored_payloads() {
    std::vector<Json> payloads;
    for (const Json& entry : Json::parse(test::read_file(test::fixture_file(PayloadCase<P>::fixture)))) {
      if (entry["type"] == PayloadCase<P>::type) payloads.push_back(entry["payload"]);
    }
    payloads.push_back(element_defaults(PayloadCase<P>::type));
    return payloads;
  }

  static std::vector<std::string> table_keys() {
    std::vector<std::string> keys;
    const P payload;
    for (const KeyValue* value : payload.key_values()) keys.emplace_back(value->key());
    return keys;
  }
};

using Payloads = ::testing::Types<WallPayload, RetainingWallPayload, FootingPayload>;
TYPED_TEST_SUITE(PayloadStructs, Payloads);

TYPED_TEST(PayloadStructs, EveryStoredPayloadAndItsVariantsRoundTripByteForByte) {
  const std::vector<Json> payloads = this->stored_payloads();
  ASSERT_GE(payloads.size(), 7u);
  std::size_t checked = 0;
  for (const Json& payload : payloads) {
    EXPECT_EQ(TypeParam::from_json(payload).to_json().dump(), payload.dump());
    for (const Json& variant : test::payload_variants(payload, this->table_keys())) {
      ASSERT_EQ(TypeParam::from_json(variant).to_json().dump(), variant.dump());
      ++checked;
    }
  }
  EXPECT_GT(checked, 2000u);
}

TYPED_TEST(PayloadStructs, TheTableHoldsEachKeyOnceInTheFormsOrder) {
  const std::vector<std::string> expected = PayloadCase<TypeParam>::keys();
  EXPECT_EQ(this->table_keys(), expected);
  EXPECT_EQ(expected.size(), TypeParam::KEY_COUNT);

  // A payload built anew is written in that order, whatever order its values were set in.
  TypeParam fresh;
  const auto values = fresh.key_values();
  for (auto it = values.rbegin(); it != values.rend(); ++it) (*it)->set(1);
  const Json payload = fresh.to_json();
  std::vector<std::string> written;
  for (const auto& item : payload.items()) written.push_back(item.key());
  EXPECT_EQ(written, expected);
}

TYPED_TEST(PayloadStructs, AnEditKeepsTheKeysTheTableDoesNotKnow) {
  Json stored = this->stored_payloads().back();
  stored["__element_type__"] = PayloadCase<TypeParam>::type;
  TypeParam payload = TypeParam::from_json(stored);
  payload.mark.set("X-9");
  payload.length.clear();
  const Json written = payload.to_json();
  EXPECT_EQ(written.at("__element_type__"), PayloadCase<TypeParam>::type);
  EXPECT_EQ(written.at(std::string(payload.mark.key())), "X-9");
  EXPECT_FALSE(written.contains(payload.length.key()));
  EXPECT_EQ(written.size(), stored.size() + (stored.contains(payload.mark.key()) ? 0 : 1) - 1);
}

}  // namespace
}  // namespace kalvoro::engine
