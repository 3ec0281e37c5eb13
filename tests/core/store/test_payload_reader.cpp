// Payloads read value by value, with large values shared between the payloads of one read:
// the same answer as parsing each text whole, down to the stored form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/json_identity.h"
#include "core/store/payload_reader.h"
#include "core/store/store_sql.h"

namespace kalvoro::store {
namespace {

// A value whose text is long enough to be shared, holding what a parser must not be
// fooled by: brackets and quotes inside strings, escapes, integers beside equal reals.
std::string large_value(const std::string& tag) {
  std::string rows = "[";
  for (int i = 0; i < 40; ++i) {
    if (i > 0) rows += ",";
    rows += R"({"column_id":"c-)" + std::to_string(i) + R"(","note":"a ] } \" \\ [ {","qty":)" +
            std::to_string(i % 3) + R"(,"width":)" + (i % 2 ? "1.0" : "1") + R"(,"tag":")" + tag + R"("})";
  }
  return rows + "]";
}

TEST(PayloadReader, ReadsEveryTextAsTheWholeParseDoes) {
  const std::string big = large_value("x");
  const std::string texts[] = {
      R"({"a":1,"rows":)" + big + "}",
      " \n{ \"rows\" : " + big + " ,\t\"b\" : [ 1 , 2.50 , -0 , 1e3 ] , \"c\":null,\"d\":true }\r\n",
      R"({"rows":)" + big + R"(,"rows":2,"k":"v"})",         // a repeated key keeps its place, takes the last value
      R"({"x":1,"rows":)" + big + R"(,"x":)" + big + "}",    // ... also when the last one is large
      R"({"esc\"aped":1,"\u00e9":2,"caf)" "\xc3\xa9" R"(":)" + big + "}",
      R"({"empty":{},"list":[],"s":"","rows":)" + big + "}",
      // Not JSON, or not a plain object: the whole parse decides.
      R"({"rows":)" + big + R"(} trailing)",
      R"({"rows":)" + big + R"( "b":1})",                    // a missing comma
      R"({"rows":)" + big + R"(,"b":tru})",
      R"({"rows":)" + big + R"(,"b":[1}})",                  // a bracket that does not match
      R"({"rows":)" + big + R"(,"b":"open})",
      R"({"rows":)" + big + ",}",
      "[" + big + "," + big + "]",
      "\xef\xbb\xbf{\"rows\":" + big + "}",                 // a byte order mark
      R"({"rows":)" + big + ",\"bad\":\"\x01\"}",         // a control character inside a string
      R"({"rows":)" + big + ",\"bad\":\"\xff\"}",         // not UTF-8
      R"({"small":1})",
      "  { }  ",
      "",
  };
  PayloadReader reader;
  for (const std::string& text : texts) {
    std::vector<SharedPayloadValue> shared;
    const std::optional<Json> read = reader.read(text, shared);
    const std::optional<Json> whole = parse_stored_json(text);
    ASSERT_EQ(read.has_value(), whole.has_value()) << text.substr(0, 60);
    if (read) {
      EXPECT_TRUE(identical_json(*read, *whole)) << text.substr(0, 60);
    }
  }
}

TEST(PayloadReader, NumbersValuesReadFromTheSameText) {
  const std::string one = large_value("one");
  const std::string other = large_value("other");
  PayloadReader reader;
  auto read = [&](const std::string& text) {
    std::vector<SharedPayloadValue> shared;
    EXPECT_TRUE(reader.read(text, shared).has_value()) << text.substr(0, 60);
    return shared;
  };
  const auto first = read(R"({"id":1,"rows":)" + one + R"(,"axes":)" + other + "}");
  const auto second = read(R"({"rows":)" + one + R"(,"id":2})");
  const auto third = read(R"({"id":3,"rows":)" + other + "}");
  const auto repeated = read(R"({"rows":)" + one + R"(,"rows":[1]})");
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(first[0].key, "rows");
  EXPECT_EQ(first[1].key, "axes");
  EXPECT_EQ(second[0].number, first[0].number);
  EXPECT_EQ(third[0].number, first[1].number) << "the same text under another key";
  EXPECT_NE(third[0].number, first[0].number);
  EXPECT_TRUE(repeated.empty()) << "the shared value was replaced by a small one";

  // Another read never gives a number that this one gave.
  PayloadReader later;
  std::vector<SharedPayloadValue> shared;
  ASSERT_TRUE(later.read(R"({"rows":)" + one + "}", shared).has_value());
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_NE(shared[0].number, first[0].number);
  EXPECT_NE(shared[0].number, first[1].number);
}

// Forgetting keeps every value some read met since the last time, found by its text as
// before, whether others went (the index made again) or none did (the index kept).
TEST(PayloadReader, ValuesMetSinceTheLastForgettingKeepTheirNumbers) {
  const std::string texts[] = {R"({"rows":)" + large_value("a") + "}", R"({"rows":)" + large_value("b") + "}",
                               R"({"rows":)" + large_value("c") + "}"};
  PayloadReader reader;
  auto number_of = [&](const std::string& text) {
    std::vector<SharedPayloadValue> shared;
    EXPECT_TRUE(reader.read(text, shared).has_value());
    EXPECT_EQ(shared.size(), 1u);
    return shared.empty() ? std::size_t(-1) : shared[0].number;
  };
  std::vector<std::size_t> numbers;
  for (const std::string& text : texts) numbers.push_back(number_of(text));
  struct Step {
    const char* name;
    std::vector<int> met;  // the texts read before the forgetting
  };
  const std::vector<Step> steps = {{"every value met", {0, 1, 2}},
                                   {"every value met again", {2, 0, 1}},
                                   {"one not met", {0, 2}},
                                   {"those left met", {2, 0}},
                                   {"one of those left met", {2}}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    reader.forget_unused();
    for (const int at : step.met) EXPECT_EQ(number_of(texts[at]), numbers[static_cast<std::size_t>(at)]);
  }
  reader.forget_unused();
  EXPECT_EQ(number_of(texts[2]), numbers[2]) << "the one met last is kept";
  EXPECT_NE(number_of(texts[0]), numbers[0]) << "one not met before the forgetting is read anew";
  EXPECT_NE(number_of(texts[1]), numbers[1]);
}

}  // namespace
}  // namespace kalvoro::store
