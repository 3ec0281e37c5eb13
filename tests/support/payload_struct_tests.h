#pragma once
// The typed round-trip tests every payload struct passes. A test file specialises
// PayloadCase<P> for its structs (the item type, the fixture of stored payloads, the
// table's keys in the forms' order and the element's default payload) and instantiates
// the suite:
//
//   using Beams = ::testing::Types<engine::BeamPayload, engine::TieBeamPayload>;
//   INSTANTIATE_TYPED_TEST_SUITE_P(Beam, PayloadStructs, Beams);  // in kalvoro::test
//
// A struct P has from_json, to_json, key_values() in table order, KEY_COUNT and `rest`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/engine/payload_values.h"
#include "support/payload_variants.h"
#include "support/test_env.h"

namespace kalvoro::test {

// static constexpr const char* type, fixture; static std::vector<std::string> keys();
// static Json defaults();
template <class P>
struct PayloadCase;

template <class P>
class PayloadStructs : public ::testing::Test {
 protected:
  static std::vector<Json> stored_payloads() {
    std::vector<Json> payloads;
    for (const Json& entry : Json::parse(read_file(fixture_file(PayloadCase<P>::fixture)))) {
      if (entry["type"] == PayloadCase<P>::type) payloads.push_back(entry["payload"]);
    }
    payloads.push_back(PayloadCase<P>::defaults());
    return payloads;
  }

  static std::vector<std::string> table_keys() {
    std::vector<std::string> keys;
    const P payload;
    for (const auto* value : payload.key_values()) keys.emplace_back(value->key());
    return keys;
  }
};

TYPED_TEST_SUITE_P(PayloadStructs);

TYPED_TEST_P(PayloadStructs, EveryStoredPayloadAndItsVariantsRoundTripByteForByte) {
  const std::vector<Json> payloads = this->stored_payloads();
  ASSERT_GE(payloads.size(), 2u);
  std::size_t checked = 0;
  for (const Json& payload : payloads) {
    EXPECT_EQ(TypeParam::from_json(payload).to_json().dump(), payload.dump());
    for (const Json& variant : payload_variants(payload, this->table_keys())) {
      ASSERT_EQ(TypeParam::from_json(variant).to_json().dump(), variant.dump());
      ++checked;
    }
  }
  EXPECT_GT(checked, 100u);
}

// A calculation reads the values alone; each must be the one a full reading finds, under
// the same name, whether the payload holds the key, an older name of it or neither.
TYPED_TEST_P(PayloadStructs, AReadingForACalculationFindsTheValuesOfAFullReading) {
  for (const Json& payload : this->stored_payloads()) {
    for (const Json& variant : payload_variants(payload, this->table_keys())) {
      const TypeParam full = TypeParam::from_json(variant);
      const TypeParam values = engine::payload_map::read_for_calculation<TypeParam>(variant);
      // A borrowed reading refers to the payload's own values: the same values, names and
      // readings, and each present value the payload's own object.
      const TypeParam borrowed = engine::payload_map::borrow_for_calculation<TypeParam>(variant);
      EXPECT_TRUE(values.rest.empty());
      EXPECT_TRUE(borrowed.rest.empty());
      const auto expected = full.key_values();
      for (const auto& found : {values.key_values(), borrowed.key_values()}) {
        for (std::size_t i = 0; i < expected.size(); ++i) {
          ASSERT_EQ(found[i]->present(), expected[i]->present()) << expected[i]->key() << " in " << variant.dump();
          EXPECT_EQ(found[i]->stored().dump(), expected[i]->stored().dump()) << expected[i]->key();
          EXPECT_EQ(found[i]->stored_name(), expected[i]->stored_name()) << expected[i]->key();
          EXPECT_EQ(found[i]->text("?"), expected[i]->text("?")) << expected[i]->key();
        }
      }
      const auto borrowed_values = borrowed.key_values();
      for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!borrowed_values[i]->present()) continue;
        const auto stored = variant.find(borrowed_values[i]->stored_name());
        ASSERT_NE(stored, variant.end()) << expected[i]->key();
        EXPECT_EQ(&borrowed_values[i]->stored(), &*stored) << expected[i]->key();
      }
    }
  }
}

TYPED_TEST_P(PayloadStructs, TheTableHoldsEachKeyOnceInTheFormsOrder) {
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

TYPED_TEST_P(PayloadStructs, AnEditKeepsTheKeysTheTableDoesNotKnow) {
  Json stored = this->stored_payloads().back();
  stored["__element_type__"] = PayloadCase<TypeParam>::type;
  TypeParam payload = TypeParam::from_json(stored);
  const auto values = payload.key_values();
  // The first key is the element's mark; the last is dropped.
  values.front()->set("X-9");
  values.back()->clear();
  const std::string mark(values.front()->key());
  const std::string dropped(values.back()->key());
  const Json written = payload.to_json();
  EXPECT_EQ(written.at("__element_type__"), PayloadCase<TypeParam>::type);
  EXPECT_EQ(written.at(mark), "X-9");
  EXPECT_FALSE(written.contains(dropped));
  EXPECT_EQ(written.size(),
            stored.size() + (stored.contains(mark) ? 0 : 1) - (stored.contains(dropped) ? 1 : 0));
}

REGISTER_TYPED_TEST_SUITE_P(PayloadStructs, EveryStoredPayloadAndItsVariantsRoundTripByteForByte,
                            AReadingForACalculationFindsTheValuesOfAFullReading,
                            TheTableHoldsEachKeyOnceInTheFormsOrder, AnEditKeepsTheKeysTheTableDoesNotKnow);

}  // namespace kalvoro::test
