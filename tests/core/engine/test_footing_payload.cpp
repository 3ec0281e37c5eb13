// The footing payload struct: every footing payload of the test suite, and variants of
// each, read and written back byte for byte; the table in the form's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/constants.h"
#include "core/engine/footing_payload.h"
#include "support/payload_variants.h"
#include "support/test_env.h"

namespace kalvoro::engine {
namespace {

std::vector<Json> stored_payloads() {
  std::vector<Json> payloads;
  for (const Json& entry : Json::parse(test::read_file(test::fixture_file("payloads/footing_payloads.json")))) {
    payloads.push_back(entry.at("payload"));
  }
  payloads.push_back(element_defaults("footing"));
  return payloads;
}

std::vector<std::string> table_keys() {
  std::vector<std::string> keys;
  const FootingPayload payload;
  for (const KeyValue* value : payload.key_values()) keys.emplace_back(value->key());
  return keys;
}

TEST(FootingPayload, EveryStoredPayloadAndItsVariantsRoundTripByteForByte) {
  const std::vector<Json> payloads = stored_payloads();
  ASSERT_GE(payloads.size(), 12u);
  std::size_t checked = 0;
  for (const Json& payload : payloads) {
    EXPECT_EQ(FootingPayload::from_json(payload).to_json().dump(), payload.dump());
    for (const Json& variant : test::payload_variants(payload, table_keys())) {
      ASSERT_EQ(FootingPayload::from_json(variant).to_json().dump(), variant.dump());
      ++checked;
    }
  }
  EXPECT_GT(checked, 3000u);
}

TEST(FootingPayload, TheTableHoldsEachKeyOnceInTheFormsOrder) {
  const std::vector<std::string> expected = {
      "footMark",       "footFloor",      "footGrid",           "footQty",        "footConcrete",
      "footLength",     "footWidth",      "footThick",          "foot_d_atas_x",  "foot_s_atas_x",
      "foot_d_atas_y",  "foot_s_atas_y",  "foot_d_bawah_x",     "foot_s_bawah_x", "foot_d_bawah_y",
      "foot_s_bawah_y", "footB0Thick",    "footFormType",       "footB0Type",     "footGeometrySource",
      "footNodeXIndex", "footNodeYIndex", "footSketchFootingCount"};
  EXPECT_EQ(table_keys(), expected);
  EXPECT_EQ(expected.size(), FootingPayload::KEY_COUNT);

  FootingPayload fresh;
  const auto values = fresh.key_values();
  for (auto it = values.rbegin(); it != values.rend(); ++it) (*it)->set(1);
  const Json payload = fresh.to_json();
  std::vector<std::string> written;
  for (const auto& item : payload.items()) written.push_back(item.key());
  EXPECT_EQ(written, expected);
}

TEST(FootingPayload, TheDefaultsAreTheCalculationsFallbacks) {
  const FootingPayload empty = FootingPayload::from_json(Json::object());
  EXPECT_EQ(empty.mark.text(), "");
  EXPECT_EQ(empty.floor.text(), "-");
  EXPECT_EQ(empty.grid.text(), "-");
  EXPECT_EQ(empty.concrete.text(), "K250");
  EXPECT_EQ(empty.form_type.text(), "plywood");
  EXPECT_EQ(empty.length.number() + empty.width.number() + empty.thick.number() + empty.b0_thick.number(), 0.0);
  const int dias[] = {empty.top_x_dia.count(), empty.top_y_dia.count(), empty.bottom_x_dia.count(),
                      empty.bottom_y_dia.count()};
  EXPECT_EQ(std::vector<int>(std::begin(dias), std::end(dias)), (std::vector<int>{13, 13, 16, 16}));
  for (const KeyValue* spacing :
       {&empty.top_x_spacing, &empty.top_y_spacing, &empty.bottom_x_spacing, &empty.bottom_y_spacing}) {
    EXPECT_EQ(spacing->number(), 150.0) << spacing->key();
  }
}

TEST(FootingPayload, AnEditKeepsTheKeysTheTableDoesNotKnow) {
  Json stored = stored_payloads().back();
  stored["__element_type__"] = "footing";
  FootingPayload payload = FootingPayload::from_json(stored);
  payload.mark.set("F-9");
  payload.length.clear();
  const Json written = payload.to_json();
  EXPECT_EQ(written.at("__element_type__"), "footing");
  EXPECT_EQ(written.at("footMark"), "F-9");
  EXPECT_FALSE(written.contains("footLength"));
  EXPECT_EQ(written.size(), stored.size());  // footMark added, footLength dropped
}

}  // namespace
}  // namespace kalvoro::engine
