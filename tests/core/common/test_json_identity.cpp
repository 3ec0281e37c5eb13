// Payload identity down to the stored form.
#include <gtest/gtest.h>

#include "core/common/json_identity.h"

namespace kalvoro {
namespace {

// Identity is stricter than equal values: the number type, the sign of zero and the order of keys
// all count.
TEST(JsonIdentity, TellsApartWhatCompareEqualButReadsOtherwise) {
  struct Case {
    Json a;
    Json b;
    bool identical;
  };
  // Each unequal pair differs in one respect, so a failure points to the rule that broke. The
  // first pair shows that nested values are compared through.
  const Case cases[] = {
      {Json{{"a", 1}, {"b", {1.5, "x", nullptr}}}, Json{{"a", 1}, {"b", {1.5, "x", nullptr}}}, true},
      {Json{{"a", 1}}, Json{{"a", 1.0}}, false},
      {Json{{"a", 0.0}}, Json{{"a", -0.0}}, false},
      {Json{{"a", 1}}, Json{{"a", 1u}}, false},
      {Json{{"a", 1}, {"b", 2}}, Json{{"b", 2}, {"a", 1}}, false},
      {Json{{"a", {1, 2}}}, Json{{"a", {1, 2, 3}}}, false},
      {Json{{"a", 1}}, Json{{"a", 1}, {"b", 2}}, false},
      {Json::object(), Json::array(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(identical_json(c.a, c.b), c.identical) << c.a.dump() << " / " << c.b.dump();

  // A skipped key counts at the top level only, wherever it stands.
  EXPECT_TRUE(identical_json(Json{{"t", "1"}, {"a", 1}}, Json{{"a", 1}, {"t", "2"}}, "t"));
  // The skipped key may also be absent on one side.
  EXPECT_TRUE(identical_json(Json{{"a", 1}, {"t", "1"}}, Json{{"a", 1}}, "t"));
  // Here "t" sits one level down, so its values 1 and 2 are compared and differ.
  EXPECT_FALSE(identical_json(Json{{"a", {{"t", 1}}}}, Json{{"a", {{"t", 2}}}}, "t"));
}

}  // namespace
}  // namespace kalvoro
