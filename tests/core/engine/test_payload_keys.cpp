/*
 * Holds the rules by which a payload map becomes typed values and is written back. Small payload
 * structs list their values through key_values(); the map functions fill those values from JSON,
 * and the accessors then apply defaults and conversions when a value is read. Reading never
 * rewrites what is stored, which lets an untouched payload come back with the same keys, order and
 * values. The tests cover that round trip, the reading rules, older key names, borrowed values and
 * the placing of edits.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/common/errors.h"
#include "core/engine/payload_keys.h"
#include "core/engine/payload_values.h"

namespace kalvoro::engine {
namespace {

// A small payload of its own, with an older name, to hold the map rules apart from any
// element's table.
constexpr KeyDescriptor kName{.key = "xName", .type = KeyType::text, .text_default = "-"};
constexpr KeyDescriptor kSpan{.key = "xSpan", .type = KeyType::real, .unit = "m", .number_default = 2.5,
                              .older_names = {"xLength"}};
// With this reading a blank text or 0 counts as unset and gives 0.4. The other keys keep a stored
// 0.
constexpr KeyDescriptor kDepth{.key = "xDepth", .type = KeyType::real, .unit = "m", .number_default = 0.4,
                               .reading = KeyReading::blank_is_unset};
// Absent, it reads as 13, unless the caller passes a fallback of its own to count().
constexpr KeyDescriptor kBars = bar_diameter_key("x_d", 13);
constexpr KeyDescriptor kOn{.key = "xOn", .type = KeyType::flag, .number_default = 1};

// The order in key_values() is the order in which a new payload is written. The pointers are made
// on each call, so those of a copied struct point into the copy and not into the original.
struct SamplePayload {
  KeyValue name{kName};
  KeyValue span{kSpan};
  KeyValue depth{kDepth};
  KeyValue bars{kBars};
  KeyValue on{kOn};
  Json rest = Json::object();

  std::array<KeyValue*, 5> key_values() { return {&name, &span, &depth, &bars, &on}; }
  std::array<const KeyValue*, 5> key_values() const { return {&name, &span, &depth, &bars, &on}; }
};

SamplePayload read(const std::string& text) { return payload_map::read_payload<SamplePayload>(Json::parse(text)); }
std::string round_trip(const std::string& text) { return payload_map::write_payload(read(text)).dump(); }

TEST(PayloadKeys, AStoredPayloadIsWrittenBackByteForByte) {
  // Covers what a rewrite could lose: key order, nested unknown values, null against absent, 0
  // against 0.0, and x_d2, which only resembles a known key.
  const char* const cases[] = {
      R"({})",
      R"({"xName":"A","xSpan":3,"xDepth":0.5,"x_d":16,"xOn":false})",
      // Another order, unknown keys between, the older name, values of every kind.
      R"({"xOn":"ya","other":[1,{"a":null}],"xLength":2.0,"xName":null,"x_d":"D16","zz":0})",
      R"({"xDepth":"","xSpan":null,"xName":"","x_d":0,"x_d2":0.0})",
      R"({"xSpan":1e300,"xDepth":-0.0,"xName":12,"xOn":1})",
  };
  // Compared with the parsed text dumped again, not with the literal, so number formatting is the
  // same on both sides.
  for (const char* text : cases) EXPECT_EQ(round_trip(text), Json::parse(text).dump()) << text;
}

TEST(PayloadKeys, ReadingsFollowTheCalculationRules) {
  const SamplePayload absent = read("{}");
  EXPECT_FALSE(absent.span.present());
  EXPECT_EQ(absent.name.text(), "-");
  EXPECT_DOUBLE_EQ(absent.span.number(), 2.5);
  EXPECT_DOUBLE_EQ(absent.depth.number(), 0.4);
  EXPECT_EQ(absent.bars.count(), 13);
  // The caller's fallback goes before the key's default of 13.
  EXPECT_EQ(absent.bars.count(10), 10);
  EXPECT_TRUE(absent.on.flag());

  const SamplePayload stored = read(R"({"xName":null,"xSpan":true,"xDepth":0,"x_d":16.9,"xOn":"off"})");
  EXPECT_EQ(stored.name.text(), "-");  // null reads as absent
  // A stored true counts as 1 in arithmetic.
  EXPECT_DOUBLE_EQ(stored.span.number(), 1.0);
  EXPECT_DOUBLE_EQ(stored.depth.number(), 0.4);  // 0 is unset for this key only
  // The fraction is dropped, not rounded: 16.9 gives 16.
  EXPECT_EQ(stored.bars.count(), 16);
  EXPECT_FALSE(stored.on.flag());
  EXPECT_DOUBLE_EQ(read(R"({"xDepth":"  "})").depth.number(), 0.4);
  EXPECT_EQ(read(R"({"xName":2.5})").name.text(), "2.5");

  // A value used in arithmetic that is not a number fails with the key in its message.
  const auto message = [](const std::string& text, auto reading) {
    try {
      reading(read(text));
    } catch (const InvalidInputError& error) {
      return std::string(error.what());
    }
    // Reached when the reading does not fail; the empty text then matches none of the expected
    // messages, so the check fails.
    return std::string();
  };
  // A number written as text is not converted, even when it looks like one.
  EXPECT_EQ(message(R"({"xSpan":"3"})", [](const SamplePayload& p) { p.span.number(); }), "Nilai xSpan bukan angka: \"3\"");
  // For a number, null is an error and not the default, unlike the null name above.
  EXPECT_EQ(message(R"({"xSpan":null})", [](const SamplePayload& p) { p.span.number(); }), "Nilai xSpan bukan angka: null");
  // The blank-is-unset reading forgives blanks only; other text still fails.
  EXPECT_EQ(message(R"({"xDepth":"a"})", [](const SamplePayload& p) { p.depth.number(); }),
            "Nilai xDepth bukan angka: \"a\"");
  // 1e20 is a number but does not fit an int, so it has a message of its own instead of an
  // overflowing conversion.
  EXPECT_EQ(message(R"({"x_d":1e20})", [](const SamplePayload& p) { p.bars.count(); }), "Nilai x_d di luar batas: 1e+20");
}

TEST(PayloadKeys, AnOlderNameIsReadAsItsKeyAndKeptUntilTheValueChanges) {
  SamplePayload legacy = read(R"({"a":1,"xLength":4.0,"b":2})");
  EXPECT_TRUE(legacy.span.present());
  // The value remembers the name it was found under, which is what lets writing keep it.
  EXPECT_EQ(legacy.span.stored_name(), "xLength");
  EXPECT_DOUBLE_EQ(legacy.span.number(), 4.0);
  EXPECT_EQ(payload_map::write_payload(legacy).dump(), R"({"a":1,"xLength":4.0,"b":2})");
  // Set anew, it is written under its key in the older name's place.
  legacy.span.set(4.5);
  EXPECT_EQ(payload_map::write_payload(legacy).dump(), R"({"a":1,"xSpan":4.5,"b":2})");
  // Clearing removes the entry altogether; neither the key nor the older name comes back.
  legacy.span.clear();
  EXPECT_EQ(payload_map::write_payload(legacy).dump(), R"({"a":1,"b":2})");

  // The key wins over an older name, which then stays as an unknown key.
  const SamplePayload both = read(R"({"xLength":1.0,"xSpan":2.0})");
  EXPECT_DOUBLE_EQ(both.span.number(), 2.0);
  EXPECT_EQ(payload_map::write_payload(both).dump(), R"({"xLength":1.0,"xSpan":2.0})");
}

// Two values sharing a name, and a value of two older names: every reading (a full one, one
// for a calculation, a borrowed one, and lists of the same values in other orders, whose
// name tables are kept apart) takes for each value the first of its names that the payload
// holds, whatever the payload's order.
constexpr KeyDescriptor kWidth{.key = "yWidth", .type = KeyType::real, .number_default = 1.0,
                               .older_names = {"yBreadth", "yWide"}};
// Its key is also the first older name of kWidth, so one stored entry can supply both values.
constexpr KeyDescriptor kBreadth{.key = "yBreadth", .type = KeyType::real, .number_default = 2.0};

struct SharedNamePayload {
  KeyValue width{kWidth};
  KeyValue breadth{kBreadth};
  KeyValue span{kSpan};
  Json rest = Json::object();

  std::array<KeyValue*, 3> key_values() { return {&width, &breadth, &span}; }
  std::array<const KeyValue*, 3> key_values() const { return {&width, &breadth, &span}; }
};

TEST(PayloadKeys, EveryReadingTakesTheFirstNameThePayloadHolds) {
  struct Case {
    const char* payload;
    const char* width_name;  // "" for absent
    const char* breadth_name;
    const char* span_name;
  };
  // In the second case yBreadth serves both values and beats yWide for the width, because it
  // stands first among the older names, although yWide comes first in the payload. In the fourth,
  // the text "4" is stored as it is, since finding a value does not convert it.
  const Case cases[] = {
      {R"({"yWide":3,"yBreadth":4,"yWidth":5,"xLength":6,"xSpan":7})", "yWidth", "yBreadth", "xSpan"},
      {R"({"yWide":3,"yBreadth":4,"xLength":6})", "yBreadth", "yBreadth", "xLength"},
      {R"({"xLength":6,"yWide":3})", "yWide", "", "xLength"},
      {R"({"other":1,"yBreadth":"4"})", "yBreadth", "yBreadth", ""},
      {R"({})", "", "", ""},
  };
  for (const Case& c : cases) {
    const Json payload = Json::parse(c.payload);
    const SharedNamePayload full = payload_map::read_payload<SharedNamePayload>(payload);
    SharedNamePayload values;
    payload_map::read_values(payload, values.key_values());
    SharedNamePayload borrowed;
    payload_map::borrow_values(payload, borrowed.key_values());
    SharedNamePayload reversed;
    // The same values in another order: a name table shared with the list above would put entries
    // into the wrong values.
    payload_map::borrow_values(payload, std::array<KeyValue*, 3>{&reversed.span, &reversed.breadth, &reversed.width});
    SharedNamePayload alone;
    // Without the width in the list, the breadth must still find its own entry.
    payload_map::read_values(payload, std::array<KeyValue*, 1>{&alone.breadth});
    for (const SharedNamePayload* read : std::array<const SharedNamePayload*, 4>{&full, &values, &borrowed, &reversed}) {
      const std::pair<const KeyValue*, const char*> expected[] = {
          {&read->width, c.width_name}, {&read->breadth, c.breadth_name}, {&read->span, c.span_name}};
      for (const auto& [value, name] : expected) {
        EXPECT_EQ(value->present(), *name != '\0') << value->key() << " in " << c.payload;
        if (!value->present()) continue;
        EXPECT_EQ(value->stored_name(), name) << c.payload;
        EXPECT_EQ(value->stored(), payload.at(name)) << c.payload;
      }
    }
    EXPECT_EQ(alone.breadth.present(), *c.breadth_name != '\0') << c.payload;
    // An entry that supplied two values is still written once.
    EXPECT_EQ(payload_map::write_payload(full).dump(), payload.dump());
  }
}

TEST(PayloadKeys, ABorrowedValueIsThePayloadsOwnUntilItIsSet) {
  const Json payload = Json::parse(R"({"xName":"B1","xSpan":4.0})");
  SamplePayload borrowed;
  payload_map::borrow_values(payload, borrowed.key_values());
  // Compares addresses: borrowing makes no copy. The payload must therefore outlive the borrowing
  // struct, and its entries must stay where they are.
  EXPECT_EQ(&borrowed.name.stored(), &payload.at("xName"));
  EXPECT_EQ(borrowed.name.text(), "B1");
  EXPECT_DOUBLE_EQ(borrowed.span.number(), 4.0);
  // Setting gives the value storage of its own, so the borrowed payload is left as it was.
  borrowed.name.set("B2");
  EXPECT_EQ(borrowed.name.text(), "B2");
  EXPECT_EQ(payload.at("xName"), "B1");
  borrowed.span.clear();
  EXPECT_FALSE(borrowed.span.present());
  // Once cleared, stored() gives null and no longer the payload's 4.0, and readings go back to the
  // default.
  EXPECT_TRUE(borrowed.span.stored().is_null());
  EXPECT_DOUBLE_EQ(borrowed.span.number(), 2.5);
}

TEST(PayloadKeys, ANewPayloadIsWrittenInTableOrderAndAnEditKeepsThePlaces) {
  SamplePayload fresh;
  // Set out of table order on purpose; the output still follows the table, and the depth, never
  // set, is left out.
  fresh.on.set(true);
  fresh.name.set("B-1");
  fresh.bars.set(10);
  fresh.span.set(2.0);
  EXPECT_EQ(payload_map::write_payload(fresh).dump(), R"({"xName":"B-1","xSpan":2.0,"x_d":10,"xOn":true})");

  SamplePayload edited = read(R"({"x_d":12,"keep":"me","xName":"A"})");
  edited.name.set("B");
  // A key the stored payload did not have goes to the end, while the changed name keeps its place.
  edited.depth.set(0.2);
  edited.bars.clear();
  EXPECT_EQ(payload_map::write_payload(edited).dump(), R"({"keep":"me","xName":"B","xDepth":0.2})");

  // Anything but a map reads as an empty payload.
  EXPECT_EQ(round_trip("[1,2]"), "{}");
}

}  // namespace
}  // namespace kalvoro::engine
