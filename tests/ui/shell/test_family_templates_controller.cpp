// The workspace's family templates without a window: learning from stored items keeps
// each family's last template and each type's last family, written once for the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/database.h"
#include "support/element_payloads.h"
#include "ui/shell/family_template_manager.h"
#include "ui/shell/family_templates.h"

namespace kalvoro::ui {
namespace {

ItemRecord stored(const char* type, Json data) {
  ItemRecord item;
  item.element_type = type;
  item.data = std::move(data);
  return item;
}

TEST(FamilyTemplatesController, LearnsEachFamilysLastItemAndEachTypesLastFamily) {
  Database& store = get_database();
  store.set_setting(FAMILY_TEMPLATES_KEY, Json::object());
  store.set_setting(LAST_USED_FAMILY_KEY, Json::object());
  FamilyTemplates templates(&store);

  templates.learn_from_items({
      stored("beam", test::beam_b01({{"beamMark", "B-01-1"}, {"beamWidth", 0.25}})),
      stored("beam", test::beam_b01({{"beamMark", "B-02"}, {"beamWidth", 0.3}})),
      stored("beam", test::beam_b01({{"beamMark", "B-01-2"}, {"beamWidth", 0.35}})),
      stored("slab", test::element_payload("slab", {{"slabMark", ""}})),  // no family
      stored(" ", Json::object()),
  });
  EXPECT_EQ(get_family_template(&store, "beam", "B-01").value("beamWidth", 0.0), 0.35) << "the last member wins";
  EXPECT_EQ(get_family_template(&store, "beam", "B-02").value("beamWidth", 0.0), 0.3);
  EXPECT_EQ(get_last_used_family(&store, "beam"), "B-01");
  EXPECT_TRUE(get_family_template(&store, "slab", "").empty());
  EXPECT_TRUE(get_last_used_family(&store, "slab").isEmpty());

  EXPECT_EQ(FamilyTemplates::element_type_for(" Beam ", nullptr), "beam");
  EXPECT_EQ(FamilyTemplates::element_type_for("column", nullptr), "column") << "a form without a shape is rectangular";

  FamilyTemplates without_store;
  without_store.learn_from_items({stored("beam", test::beam_b01())});  // nothing to write to, nothing thrown
}

TEST(FamilyTemplatesController, ALearningReplacesItsFamiliesInPlaceAndKeepsTheOthers) {
  Database& store = get_database();
  const Json other = {{"beamWidth", 0.5}, {"__family_base_mark__", "B-09"}};
  store.set_setting(FAMILY_TEMPLATES_KEY, Json{{"beam", {{"B-09", other}, {"B-01", {{"beamWidth", 0.1}}}}},
                                               {"slab", {{"S-01", {{"slabThick", 0.12}}}}}});
  store.set_setting(LAST_USED_FAMILY_KEY, Json::object());
  FamilyTemplates templates(&store);
  // A commit's template is saved with the learning, after the items' own.
  templates.save_with_next_learning("slab", test::element_payload("slab", {{"slabMark", "S-02"}}));
  templates.learn_from_items({stored("beam", test::beam_b01({{"beamMark", "B-01-1"}, {"beamWidth", 0.25}}))});

  const Json all = get_all_family_templates(&store);
  std::vector<std::string> places;
  for (const auto& [type, families] : all.items()) {
    for (const auto& [family, value] : families.items()) places.push_back(type + "/" + family);
  }
  EXPECT_EQ(places, (std::vector<std::string>{"beam/B-09", "beam/B-01", "slab/S-01", "slab/S-02"}));
  EXPECT_EQ(all["beam"]["B-09"], other);
  EXPECT_EQ(all["beam"]["B-01"].value("beamWidth", 0.0), 0.25);
  EXPECT_EQ(all["slab"]["S-01"], (Json{{"slabThick", 0.12}}));
  EXPECT_EQ(get_last_used_family(&store, "slab"), "S-02");
  ASSERT_TRUE(templates.take_commit().has_value());
}

}  // namespace
}  // namespace kalvoro::ui
