// Freeing a tree bottom-up leaves an empty container of its kind, at any depth, and
// touches nothing outside the tree it is given.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/common/json_release.h"

namespace kalvoro {
namespace {

// `levels` containers inside one another, alternating objects and arrays, with scalars
// and long texts beside each level; built from the outside in, each level in its place.
Json nested(int levels, bool object_outside) {
  Json root;
  Json* at = &root;
  for (int level = 0; level < levels; ++level) {
    const bool object = (level % 2 == 0) == object_outside;
    if (object) {
      *at = Json::object();
      (*at)["n"] = level;
      (*at)["label"] = "a text longer than any short-string buffer";
      at = &(*at)["a key longer than sixteen chars"];
    } else {
      *at = Json::array({level, "another text longer than sixteen", nullptr});
      at->push_back(nullptr);
      at = &at->back();
    }
  }
  *at = "the innermost text, longer than sixteen";
  return root;
}

TEST(ReleaseJson, LeavesAnEmptyContainerOfItsKindAtAnyDepth) {
  struct Case {
    const char* name;
    Json value;
    Json expected;
  };
  Case cases[] = {
      {"scalar", 4.5, 4.5},
      {"text", "a text longer than any short-string buffer", "a text longer than any short-string buffer"},
      {"null", nullptr, nullptr},
      {"empty object", Json::object(), Json::object()},
      {"flat object", {{"mwComputedBlockCount", 1.0}, {"mwMark", "MW-1"}}, Json::object()},
      {"flat array", Json::array({1, "two", 3.0}), Json::array()},
      {"shallow object", nested(3, true), Json::object()},
      {"shallow array", nested(3, false), Json::array()},
      // Past the levels emptied here: the rest goes to the library's own destructor.
      {"deep object", nested(40, true), Json::object()},
      {"deep array", nested(41, false), Json::array()},
      // Deeper than any call stack would hold one frame a level.
      {"very deep", nested(100000, true), Json::object()},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Moved, not copied: the library copies a tree one call a level.
    Json value = std::move(c.value);
    release_json(value);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(value.type(), c.expected.type());
    // Still an ordinary container: it can be filled again.
    if (value.is_object()) value["again"] = 1;
    if (value.is_array()) value.push_back(1);
    if (value.is_structured()) {
      EXPECT_EQ(value.size(), 1U);
    }
  }
}

TEST(ReleaseJson, LeavesCopiesAndTheRestOfTheTreeAlone) {
  const Json original = nested(6, true);
  Json copy = original;
  Json outer = {{"kept", original}, {"released", original}};
  release_json(outer["released"]);
  release_json(copy);
  EXPECT_EQ(outer["kept"], original);
  EXPECT_EQ(outer["released"], Json::object());
  EXPECT_EQ(copy, Json::object());
  EXPECT_EQ(original, nested(6, true));
}

}  // namespace
}  // namespace kalvoro
