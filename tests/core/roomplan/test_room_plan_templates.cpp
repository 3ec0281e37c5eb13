/*
 * Checks the default finish templates and layer stacks, their export to JSON documents and the
 * restore back to records. The round trips export the defaults, restore them and compare with the
 * starting records. Hand-built documents then probe the restore alone: a value readable as the
 * field's type is coerced, a null or absent one gives the field's default, and an unreadable one
 * throws InvalidInputError. The tests share no state, as each builds its own lists and documents.
 */
#include "core/roomplan/room_plan_templates.h"

#include <gtest/gtest.h>

#include "core/common/errors.h"

namespace kalvoro::roomplan {
namespace {

TEST(RoomPlanTemplates, DefaultsExportAsRealsAndRestoreToEqualRecords) {
  const std::vector<RoomFinishTemplate> defaults = default_room_finish_templates();
  const Json exported = export_room_finish_templates_dict(defaults);
  // Fatal, because the loop below indexes the expected lists by exported position, and a fifth
  // document would read past their ends.
  ASSERT_EQ(exported.size(), 4u);
  const std::vector<std::pair<const char*, double>> codes{{"FF-01", 5.0}, {"FF-02", 7.0}, {"FF-03", 4.0}, {"FF-04", 3.0}};
  const std::vector<bool> skirting{true, true, false, false};
  const std::vector<const char*> materials{"Homogeneous Tile", "Granite", "Vinyl", "Epoxy"};
  const std::vector<const char*> sizes{"600x600", "800x800", "Sheet", "Coating"};
  for (std::size_t i = 0; i < exported.size(); ++i) {
    SCOPED_TRACE(i);
    const Json& document = exported[i];
    EXPECT_EQ(document.size(), 17u);
    // With sorted keys has_skirting would come before template_code, so this holds only while the
    // document keeps insertion order and the code is written first.
    EXPECT_EQ(document.begin().key(), "template_code");
    EXPECT_EQ(document["template_code"], codes[i].first);
    EXPECT_EQ(document["material_name"], materials[i]);
    EXPECT_EQ(document["size_label"], sizes[i]);
    // The type is tested apart from the value, since reading as double would also accept an
    // integer 5. Only a real is dumped with its decimal point, which the "5.0" text check after
    // the loop needs.
    ASSERT_TRUE(document["waste_percent"].is_number_float());
    EXPECT_EQ(document["waste_percent"].get<double>(), codes[i].second);
    EXPECT_TRUE(document["purchase_coverage"].is_number_float());
    EXPECT_TRUE(document["grout_rate_per_m2"].is_number_float());
    ASSERT_TRUE(document["has_skirting"].is_boolean());
    EXPECT_EQ(document["has_skirting"].get<bool>(), skirting[i]);
  }
  EXPECT_NE(exported[0].dump().find("\"waste_percent\":5.0,"), std::string::npos);
  EXPECT_EQ(restore_room_finish_templates_dict(exported), defaults);

  const std::vector<RoomLayerStack> stacks = default_room_layer_stacks();
  const Json stack_documents = export_room_layer_stacks_dict(stacks);
  ASSERT_EQ(stack_documents.size(), 1u);
  EXPECT_EQ(stack_documents[0]["stack_code"], "LS-01");
  EXPECT_EQ(stack_documents[0]["stack_name"], "Auto Screed 50 mm");
  ASSERT_EQ(stack_documents[0]["items"].size(), 2u);
  EXPECT_TRUE(stack_documents[0]["items"][0]["layer_order"].is_number_integer());
  EXPECT_TRUE(stack_documents[0]["items"][0]["thickness_mm"].is_number_float());
  EXPECT_EQ(stack_documents[0]["items"][1]["material_name"], "Screed Sand");
  EXPECT_EQ(restore_room_layer_stacks_dict(stack_documents), stacks);
  EXPECT_EQ(restore_room_layer_stacks_dict(Json::parse(stack_documents.dump())), stacks);
}

TEST(RoomPlanTemplates, DefaultListsShareNoRecord) {
  std::vector<RoomFinishTemplate> first = default_room_finish_templates();
  const std::vector<RoomFinishTemplate> second = default_room_finish_templates();
  // One edit changes a field and the other replaces a whole record. The last default list is
  // requested after both, so a shared list would show "Marmer" there.
  first[1].material_name = "Marmer";
  first[0] = RoomFinishTemplate{};
  EXPECT_EQ(second[1].material_name, "Granite");
  EXPECT_EQ(second[0].template_code, "FF-01");
  EXPECT_EQ(default_room_finish_templates(), second);

  std::vector<RoomLayerStack> stacks = default_room_layer_stacks();
  // Cloned before the edit, so a copy sharing its items with the source would read 9.0 instead of
  // 0.38304.
  std::vector<RoomLayerStack> copy = clone_room_layer_stacks(stacks);
  stacks[0].items[0].qty_per_m2 = 9.0;
  EXPECT_EQ(copy[0].items[0].qty_per_m2, 0.38304);
  EXPECT_EQ(default_room_layer_stacks()[0].items[0].qty_per_m2, 0.38304);
}

TEST(RoomPlanTemplates, DefaultStackCodeIsTheFirstStacksCode) {
  EXPECT_EQ(default_room_layer_stack_code({}), "LS-01");
  EXPECT_EQ(default_room_layer_stack_code(), "LS-01");
  EXPECT_EQ(default_room_layer_stack_code({{"LS-02", "B", "", {}}, {"LS-03", "C", "", {}}}), "LS-02");
  // The first stack's code is returned even when it is empty: there is no search on to LS-03, and
  // the LS-01 fallback is for an empty list.
  EXPECT_EQ(default_room_layer_stack_code({{"", "A", "", {}}, {"LS-03", "C", "", {}}}), "");
}

// One stored value under one key, with the outcome expected for three fields. The defaults equal
// what a template holds when the key is absent, so a row can stop at the field it is about.
struct FieldCase {
  const char* key;
  Json stored;
  double waste = 0.0;
  std::string code;
  bool skirting = false;
};

TEST(RoomPlanTemplates, TemplateFieldsFollowTheDocumentCoercion) {
  // Text is trimmed before it is read as a number, and true counts as 1. For a code, 0 and false
  // become empty text while 12 becomes "12". For a flag, text is true when it is not empty, so
  // even "false" turns skirting on.
  const std::vector<FieldCase> cases{
      {"waste_percent", "7.5", 7.5},
      {"waste_percent", " 7.5 ", 7.5},
      {"waste_percent", 5, 5.0},
      {"waste_percent", "", 0.0},
      {"waste_percent", nullptr, 0.0},
      {"waste_percent", false, 0.0},
      {"waste_percent", true, 1.0},
      {"template_code", "FF-09", 0.0, "FF-09"},
      {"template_code", 0, 0.0, ""},
      {"template_code", false, 0.0, ""},
      {"template_code", 12, 0.0, "12"},
      {"template_code", 1.5, 0.0, "1.5"},
      {"has_skirting", "false", 0.0, "", true},
      {"has_skirting", "x", 0.0, "", true},
      {"has_skirting", 0, 0.0, "", false},
      {"has_skirting", 0.0, 0.0, "", false},
      {"has_skirting", 2, 0.0, "", true},
      {"has_skirting", "", 0.0, "", false},
      {"has_skirting", nullptr, 0.0, "", false},
      {"has_skirting", true, 0.0, "", true},
      {"unknown_key", "ignored", 0.0, ""},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored.dump());
    Json document = Json::object();
    document[c.key] = c.stored;
    const std::vector<RoomFinishTemplate> restored = restore_room_finish_templates_dict(Json::array({document}));
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].waste_percent, c.waste);
    EXPECT_EQ(restored[0].template_code, c.code);
    EXPECT_EQ(restored[0].has_skirting, c.skirting);
    EXPECT_EQ(restored[0].material_name, "");
    EXPECT_EQ(restored[0].purchase_coverage, 0.0);
  }
}

TEST(RoomPlanTemplates, LayerFieldsFollowTheDocumentCoercion) {
  // Fractions are cut toward zero: -2.9 gives -2, where rounding down would give -3.
  const std::vector<std::pair<Json, int>> orders{{2.9, 2}, {-2.9, -2}, {3, 3}, {"4", 4}, {" 5 ", 5},
                                                 {"", 0},  {nullptr, 0}, {false, 0}, {0, 0}};
  for (const auto& [stored, expected] : orders) {
    SCOPED_TRACE(stored.dump());
    const Json documents = Json::array({{{"stack_code", "LS-09"}, {"items", Json::array({{{"layer_order", stored}}})}}});
    const std::vector<RoomLayerStack> restored = restore_room_layer_stacks_dict(documents);
    ASSERT_EQ(restored.size(), 1u);
    ASSERT_EQ(restored[0].items.size(), 1u);
    EXPECT_EQ(restored[0].items[0].layer_order, expected);
  }
  const std::vector<RoomLayerStack> bare =
      restore_room_layer_stacks_dict(Json::array({{{"stack_code", "LS-02"}, {"items", Json::array({nullptr, Json::object()})}},
                                                  {{"stack_code", "LS-03"}},
                                                  nullptr}));
  // Null entries are not dropped: each becomes a default record, so restored positions match
  // document positions.
  ASSERT_EQ(bare.size(), 3u);
  ASSERT_EQ(bare[0].items.size(), 2u);
  EXPECT_EQ(bare[0].items[1], RoomLayerItem{});
  EXPECT_TRUE(bare[1].items.empty());
  EXPECT_EQ(bare[2], RoomLayerStack{});
}

TEST(RoomPlanTemplates, RestoreOfEmptyInputsGivesEmptyLists) {
  for (const Json& input : {Json(), Json(nullptr), Json::array()}) {
    EXPECT_TRUE(restore_room_finish_templates_dict(input).empty());
    EXPECT_TRUE(restore_room_layer_stacks_dict(input).empty());
  }
  const std::vector<RoomFinishTemplate> with_null = restore_room_finish_templates_dict(Json::array({nullptr}));
  ASSERT_EQ(with_null.size(), 1u);
  EXPECT_EQ(with_null[0], RoomFinishTemplate{});
}

TEST(RoomPlanTemplates, TextThatIsNoNumberFailsTheWholeRestore) {
  // The first input puts a good record ahead of the bad one, and the call still throws instead of
  // returning the part already read. The last is an object where a list is expected.
  const std::vector<Json> template_inputs{
      Json::array({{{"template_code", "FF-01"}}, {{"waste_percent", "abc"}}}),
      Json::array({{{"purchase_coverage", "1,5"}}}),
      Json::array({{{"grout_rate_per_m2", Json::array({1})}}}),
      Json::array({"FF-01"}),
      Json::array({42}),
      Json::object({{"template_code", "FF-01"}}),
  };
  for (const Json& input : template_inputs) {
    SCOPED_TRACE(input.dump());
    EXPECT_THROW(restore_room_finish_templates_dict(input), InvalidInputError);
  }
  // "2.5" fails as text although the number 2.9 is accepted and truncated for the same field: text
  // for an integer field must itself be an integer.
  const std::vector<Json> stack_inputs{
      Json::array({{{"items", Json::array({{{"layer_order", "2.5"}}})}}}),
      Json::array({{{"items", Json::array({{{"layer_order", "two"}}})}}}),
      Json::array({{{"items", Json::array({{{"qty_per_m2", "abc"}}})}}}),
      Json::array({{{"items", Json::array({"layer"})}}}),
      Json::array({{{"items", "Screed"}}}),
  };
  for (const Json& input : stack_inputs) {
    SCOPED_TRACE(input.dump());
    EXPECT_THROW(restore_room_layer_stacks_dict(input), InvalidInputError);
  }
  try {
    restore_room_finish_templates_dict(Json::array({{{"waste_percent", "abc"}}}));
  } catch (const InvalidInputError& error) {
    EXPECT_STREQ(error.what(), "Nilai angka tidak valid pada 'waste_percent': abc");
  }
}

}  // namespace
}  // namespace kalvoro::roomplan
