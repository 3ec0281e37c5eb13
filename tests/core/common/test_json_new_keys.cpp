// Keys appended without a search, or merged over the keys an object held, build the object
// the subscripts build.
#include <gtest/gtest.h>

#include "core/common/json_identity.h"
#include "core/common/json_new_keys.h"

namespace kalvoro {
namespace {

TEST(NewKeys, BuildTheObjectTheSubscriptsBuild) {
  const std::pair<const char*, Json> values[] = {
      {"segment_index", 3},       {"length_m", 2.0},  {"label", "-"},      {"count", 0LL},
      {"flag", true},             {"rows", Json::array({1, 2.5})},        {"none", nullptr},
      {"nested", {{"b", 1}, {"a", 2}}}, {"empty", Json::object()}, {"real_whole", 4.0},
  };
  for (const bool start_with_keys : {false, true}) {
    Json by_subscript = start_with_keys ? Json{{"first", 1}, {"second", "x"}} : Json();
    Json appended = by_subscript;
    NewKeys keys(appended, std::size(values));
    for (const auto& [key, value] : values) {
      by_subscript[key] = value;
      keys.add(key, value);
    }
    EXPECT_TRUE(identical_json(appended, by_subscript));
    EXPECT_EQ(appended.dump(), by_subscript.dump());
    // Still an ordinary object afterwards: lookups and replacements behave as usual.
    EXPECT_EQ(appended["length_m"], 2.0);
    appended["count"] = 5;
    by_subscript["count"] = 5;
    EXPECT_EQ(appended.dump(), by_subscript.dump());
  }
}

TEST(MergedKeys, BuildTheObjectTheSubscriptsBuild) {
  // Held keys take their new values in place, in every kind of value; the others follow in
  // the order they are set.
  const std::pair<const char*, Json> values[] = {
      {"mwComputedBlockCount", 12.5}, {"mwMark", "B-2"},      {"mwComputedRows", Json::array({{{"a", 1}}})},
      {"mwQty", 2},                   {"mwComputedLabel", "-"}, {"mwNested", {{"b", 1}}},
      {"mwComputedNone", nullptr},    {"mwFlag", false},
  };
  const Json held_cases[] = {
      Json(),
      Json::object(),
      Json{{"mwMark", "A-1"}, {"mwQty", 1}, {"mwNested", Json::array({1, 2})}, {"mwOther", "kept"}},
      Json{{"mwComputedRows", "stale"}, {"mwFlag", true}, {"mwComputedBlockCount", 1}},
  };
  for (const Json& held : held_cases) {
    Json by_subscript = held;
    Json merged = held;
    MergedKeys keys(merged, std::size(values));
    for (const auto& [key, value] : values) {
      by_subscript[key] = value;
      keys.set(key, value);
    }
    EXPECT_TRUE(identical_json(merged, by_subscript)) << held.dump();
    EXPECT_EQ(merged.dump(), by_subscript.dump());
  }
}

}  // namespace
}  // namespace kalvoro
