// The column and round column payload structs: every column payload of the test suite, and
// variants of each, read and written back byte for byte; the tables in the forms' order;
// the defaults the calculations read for absent keys and the older embedment key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/engine/column_payload.h"
#include "core/engine/constants.h"
#include "core/engine/round_column_payload.h"
#include "support/payload_struct_tests.h"

namespace kalvoro {

// The typed suite reaches its subject through this trait, so the specialization supplies what one
// payload struct needs: the element name, the fixture to read, the default values and the key
// list. The element name doubles as the lookup key into the default table.
template <>
struct test::PayloadCase<engine::ColumnPayload> {
  static constexpr const char* type = "column";
  static constexpr const char* fixture = "payloads/column_payloads.json";
  static Json defaults() { return engine::element_defaults(type); }
  // The list runs to 42 keys while the default table of a column holds 20, because it also names
  // several spellings side by side, such as column_id and columnId or itemShape, colItemShape and
  // shape, together with the sketch keys. Order matters, so a new key cannot simply be appended.
  static std::vector<std::string> keys() {
    return {"colMark",          "colFloor",          "colGrid",
            "colQty",           "colConcrete",       "colEmbedDepth",
            "colSegments",      "colHeight",         "colWidth",
            "colDepth",         "colMainBar",        "colMainDia",
            "colSupportTieDia", "colSupportTieSpace", "colMidTieDia",
            "colMidTieSpace",   "colHookDia",        "colHookCountX",
            "colHookCountY",    "colHookSupportSpace", "colHookMidSpace",
            "colTieDia",        "colTieSpace",       "column_id",
            "columnId",         "colBaseMark",       "template_name",
            "itemShape",        "colItemShape",      "shape",
            "colCustomProfile", "custom_profile",    "width",
            "depth",            "total_height",      "colSketchAxisSegments",
            "colSketchXAxes",   "colSketchYAxes",    "colSketchColumns",
            "colSketchSelectedColumnId", "colSketchTemplateProps", "colSketchSummary"};
  }
};

template <>
struct test::PayloadCase<engine::RoundColumnPayload> {
  static constexpr const char* type = "roundcolumn";
  static constexpr const char* fixture = "payloads/column_payloads.json";
  static Json defaults() { return engine::element_defaults(type); }
  // colEmbedDepth does not appear here although the struct also reads an embedment stored under
  // that name; the embedment test below covers that older key.
  static std::vector<std::string> keys() {
    return {"roundColMark",        "roundColFloor",        "roundColGrid",
            "roundColQty",         "roundColConcrete",     "roundColHeight",
            "roundColDiameter",    "roundColEmbedDepth",   "roundColMainBar",
            "roundColMainDia",     "roundColSpiralDia",    "roundColHookDia",
            "roundColPitch",       "roundColHookSupportSpace", "roundColHookMidSpace",
            "roundColHookCountX",  "roundColHookCountY",   "roundColSpiralHook",
            "roundColSegments",    "column_id",            "roundColBaseMark",
            "roundColSketchAxisSegments", "roundColSketchXAxes", "roundColSketchYAxes",
            "roundColSketchColumns", "roundColSketchSelectedColumnId", "roundColSketchTemplateProps",
            "roundColSketchSummary"};
  }
};

namespace test {

using ColumnPayloads = ::testing::Types<engine::ColumnPayload, engine::RoundColumnPayload>;
// Runs the shared suite once for each type in the list. Both PayloadCase specializations have to
// be declared above this line, since instantiating the suite is what uses them.
INSTANTIATE_TYPED_TEST_SUITE_P(Columns, PayloadStructs, ColumnPayloads);

}  // namespace test

namespace engine {
namespace {

TEST(ColumnPayload, TheDefaultsAreTheSingleLevelCalculationsFallbacks) {
  // An empty object leaves no key to read, so the values below come from the struct's own
  // fallbacks and not from the form defaults.
  const ColumnPayload empty = ColumnPayload::from_json(Json::object());
  EXPECT_EQ(empty.mark.text(), "");
  EXPECT_EQ(empty.floor.text(), "-");
  EXPECT_EQ(empty.grid.text(), "-");
  EXPECT_EQ(empty.concrete.text(), "K250");
  EXPECT_EQ(empty.qty.count(), 1);
  EXPECT_EQ(empty.height.number(), 3.0);
  EXPECT_EQ(empty.width.number(), 0.3);
  EXPECT_EQ(empty.depth.number(), 0.3);
  EXPECT_EQ(empty.embed_depth.number(), 0.0);
  EXPECT_EQ(empty.main_bar.count(), 8);
  // Comparing whole lists makes a failure print every count at once. In order: main bar, support
  // tie, middle tie and hook diameters, then the hook counts in X and Y.
  const std::vector<int> counts = {empty.main_dia.count(),   empty.support_tie_dia.count(), empty.mid_tie_dia.count(),
                                   empty.hook_dia.count(),   empty.hook_count_x.count(),    empty.hook_count_y.count()};
  EXPECT_EQ(counts, (std::vector<int>{16, 10, 10, 10, 0, 0}));
  // Support spacings fall back to 100 and middle ones to 150, so a swapped pair of fields would
  // show up here.
  const std::vector<double> spacings = {empty.support_tie_space.number(), empty.mid_tie_space.number(),
                                        empty.hook_support_space.number(), empty.hook_mid_space.number()};
  EXPECT_EQ(spacings, (std::vector<double>{100, 150, 100, 150}));
}

TEST(RoundColumnPayload, TheDefaultsAreTheSingleLevelCalculationsFallbacks) {
  const RoundColumnPayload empty = RoundColumnPayload::from_json(Json::object());
  EXPECT_EQ(empty.mark.text(), "");
  EXPECT_EQ(empty.floor.text(), "-");
  EXPECT_EQ(empty.concrete.text(), "K250");
  // The round column has no fallback size, whereas the rectangular one assumes a height of 3.0 and
  // sides of 0.3.
  EXPECT_EQ(empty.height.number() + empty.diameter.number() + empty.embed_depth.number(), 0.0);
  const std::vector<int> counts = {empty.main_bar.count(), empty.main_dia.count(), empty.spiral_dia.count()};
  // The main bar count falls back to 0 here, not to the 8 of the rectangular column.
  EXPECT_EQ(counts, (std::vector<int>{0, 16, 10}));
  EXPECT_EQ(empty.pitch.number(), 100.0);
  EXPECT_EQ(empty.spiral_hook.number(), 6.0);
}

// A round column's embedment: its own key, else the rectangular column's; an empty value
// counts as 0, and the value keeps the name it was stored under.
TEST(RoundColumnPayload, TheEmbedmentFallsBackToTheColumnKeyAndAnEmptyValueIsZero) {
  struct Case {
    Json payload;
    double embedment;
  };
  // Presence of the own key decides, not its value: with "" stored under roundColEmbedDepth and
  // 0.9 under colEmbedDepth the result is 0.0, not 0.9.
  const Case cases[] = {
      {{{"roundColEmbedDepth", 0.4}, {"colEmbedDepth", 0.9}}, 0.4},
      {{{"colEmbedDepth", 0.9}}, 0.9},
      {{{"roundColEmbedDepth", ""}, {"colEmbedDepth", 0.9}}, 0.0},
      {{{"roundColEmbedDepth", nullptr}}, 0.0},
      {{{"colEmbedDepth", " "}}, 0.0},
      {Json::object(), 0.0},
  };
  for (const Case& c : cases) {
    const RoundColumnPayload payload = RoundColumnPayload::from_json(c.payload);
    EXPECT_EQ(payload.embed_depth.number(), c.embedment) << c.payload.dump();
    // Written back after number() has been called, so reading must not normalise what is stored: "
    // " counts as 0 but is still written as " ".
    EXPECT_EQ(payload.to_json().dump(), c.payload.dump());
  }
  // Setting the value moves it to the round column's own key and drops the older one. Otherwise
  // the payload would carry two embedments, 0.5 and a stale 0.9.
  RoundColumnPayload edited = RoundColumnPayload::from_json({{"roundColMark", "CB-1"}, {"colEmbedDepth", 0.9}});
  edited.embed_depth.set(0.5);
  EXPECT_EQ(edited.to_json().dump(), R"({"roundColMark":"CB-1","roundColEmbedDepth":0.5})");
  // Text that is neither blank nor a number raises an error instead of counting as 0.
  EXPECT_THROW(RoundColumnPayload::from_json({{"roundColEmbedDepth", "abc"}}).embed_depth.number(),
               InvalidInputError);
}

}  // namespace
}  // namespace engine
}  // namespace kalvoro
