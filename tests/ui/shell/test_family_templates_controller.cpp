// The workspace's family templates without a window: learning from stored items keeps
// each family's last template and each type's last family, written once for the list.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/store/database.h"
#include "support/element_payloads.h"
#include "support/test_env.h"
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

// A learner keeps what it took from each row for the next learning: rows removed, changed,
// given another type or none, and met again, give what a new learner gives from the same
// store, step after step.
TEST(FamilyTemplatesController, ALearnerThatMeetsRowsAgainLearnsAsANewOne) {
  Database& store = get_database();
  store.set_setting(FAMILY_TEMPLATES_KEY, Json::object());
  store.set_setting(LAST_USED_FAMILY_KEY, Json::object());
  const auto row = [](long long id, const char* type, Json data) {
    ItemRecord item = stored(type, std::move(data));
    item.id = id;
    return item;
  };
  const auto beam = [&](long long id, const char* mark, double width) {
    return row(id, "beam", test::beam_b01({{"beamMark", mark}, {"beamWidth", width}}));
  };
  const auto slab = [&](long long id, const char* mark) {
    return row(id, "slab", test::element_payload("slab", {{"slabMark", mark}}));
  };
  const auto without_times = [](Json templates) {
    for (auto& [type, families] : templates.items()) {
      for (auto& [family, value] : families.items()) value.erase(FAMILY_UPDATED_AT_FIELD);
    }
    return templates;
  };
  const std::vector<ItemRecord> first = {beam(1, "B-01-1", 0.25), beam(2, "B-01-2", 0.3), slab(3, "S-01-1"),
                                         beam(4, "B-02", 0.4)};
  struct Step {
    const char* name;
    std::vector<ItemRecord> items;
  };
  const std::vector<Step> steps = {
      {"the first list", first},
      {"a row removed", {first[0], first[2], first[3]}},
      {"its id again, another type", {first[0], slab(2, "S-02-1"), first[2], first[3]}},
      {"a row changed", {beam(1, "B-01-1", 0.45), slab(2, "S-02-1"), first[2], first[3]}},
      {"a row without a type", {beam(1, "B-01-1", 0.45), slab(2, "S-02-1"), first[2], row(4, " ", Json::object())}},
      {"the first list again", first},
  };
  FamilyTemplates learner(&store);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::optional<std::string> templates_before = store.get_setting_text(FAMILY_TEMPLATES_KEY);
    const std::optional<std::string> last_used_before = store.get_setting_text(LAST_USED_FAMILY_KEY);
    learner.learn_from_items(step.items);
    const Json learned = without_times(store.get_setting(FAMILY_TEMPLATES_KEY));
    const Json last_used = store.get_setting(LAST_USED_FAMILY_KEY);
    store.set_setting_texts({{FAMILY_TEMPLATES_KEY, templates_before.value_or("{}")},
                             {LAST_USED_FAMILY_KEY, last_used_before.value_or("{}")}});
    FamilyTemplates(&store).learn_from_items(step.items);
    EXPECT_EQ(learned, without_times(store.get_setting(FAMILY_TEMPLATES_KEY)));
    EXPECT_EQ(last_used, store.get_setting(LAST_USED_FAMILY_KEY));
  }
  EXPECT_EQ(get_family_template(&store, "beam", "B-01").value("beamWidth", 0.0), 0.3) << "the first list's";
}

// A learning over the rows of the last one takes what that one found for every row read
// again unchanged (same revision): rows changed in or out of their family, given no type or
// one again, moved, read with unknown revisions, and a commit's template beside, give what
// a new learner gives from the same store, step after step.
TEST(FamilyTemplatesController, ALearningOverTheLastOnesRowsLearnsAsANewOne) {
  Database& store = get_database();
  store.set_setting(FAMILY_TEMPLATES_KEY, Json::object());
  store.set_setting(LAST_USED_FAMILY_KEY, Json::object());
  std::size_t next_revision = 1;
  const auto row = [&](long long id, const char* type, Json data) {
    ItemRecord item = stored(type, std::move(data));
    item.id = id;
    item.revision = next_revision++;
    return item;
  };
  const auto beam = [&](long long id, const char* mark, double width) {
    return row(id, "beam", test::beam_b01({{"beamMark", mark}, {"beamWidth", width}}));
  };
  const auto without_times = [](Json templates) {
    for (auto& [type, families] : templates.items()) {
      for (auto& [family, value] : families.items()) value.erase(FAMILY_UPDATED_AT_FIELD);
    }
    return templates;
  };
  std::vector<ItemRecord> rows = {beam(1, "B-01-1", 0.25), beam(2, "B-01-2", 0.3),
                                  row(3, "slab", test::element_payload("slab", {{"slabMark", "S-01-1"}})),
                                  beam(4, "B-02", 0.4), beam(5, "B-03", 0.5)};
  struct Step {
    const char* name;
    std::function<void()> change;
    std::optional<Json> commit;  // a beam committed with the learning
  };
  const std::vector<Step> steps = {
      {"the first list", [] {}, {}},
      {"nothing read again", [] {}, {}},
      {"a member changed", [&] { rows[1] = beam(2, "B-01-2", 0.35); }, {}},
      {"a member changed, with its commit", [&] { rows[1] = beam(2, "B-01-2", 0.4); },
       test::beam_b01({{"beamMark", "B-01-2"}, {"beamWidth", 0.4}})},
      {"the last member moved to another family", [&] { rows[1] = beam(2, "B-02-1", 0.4); }, {}},
      {"a family's only row joins another", [&] { rows[4] = beam(5, "B-01-3", 0.5); }, {}},
      {"a row given no type", [&] { rows[2] = row(3, " ", Json::object()); }, {}},
      {"its type again", [&] { rows[2] = row(3, "slab", test::element_payload("slab", {{"slabMark", "S-01-1"}})); }, {}},
      {"read again unchanged", [&] { for (ItemRecord& item : rows) item.revision = next_revision++; }, {}},
      {"two rows swapped", [&] { std::swap(rows[0], rows[3]); }, {}},
      {"unknown revisions, one changed", [&] {
         for (ItemRecord& item : rows) item.revision = 0;
         rows[0].data["beamWidth"] = 0.6;
       }, {}},
      {"a row removed", [&] { rows.pop_back(); }, {}},
  };
  FamilyTemplates learner(&store);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const std::optional<std::string> templates_before = store.get_setting_text(FAMILY_TEMPLATES_KEY);
    const std::optional<std::string> last_used_before = store.get_setting_text(LAST_USED_FAMILY_KEY);
    if (step.commit) learner.save_with_next_learning("beam", *step.commit);
    learner.learn_from_items(rows);
    EXPECT_EQ(learner.take_commit().has_value(), step.commit.has_value());
    const Json learned = without_times(store.get_setting(FAMILY_TEMPLATES_KEY));
    const Json last_used = store.get_setting(LAST_USED_FAMILY_KEY);
    store.set_setting_texts({{FAMILY_TEMPLATES_KEY, templates_before.value_or("{}")},
                             {LAST_USED_FAMILY_KEY, last_used_before.value_or("{}")}});
    FamilyTemplates fresh(&store);
    if (step.commit) fresh.save_with_next_learning("beam", *step.commit);
    fresh.learn_from_items(rows);
    EXPECT_EQ(learned, without_times(store.get_setting(FAMILY_TEMPLATES_KEY)));
    EXPECT_EQ(last_used, store.get_setting(LAST_USED_FAMILY_KEY));
  }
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

TEST(FamilyTemplatesController, ALearningOverUnchangedItemsLeavesTheStoredTemplatesAsTheyAre) {
  Database& store = get_database();
  store.set_setting(FAMILY_TEMPLATES_KEY, Json::object());
  store.set_setting(LAST_USED_FAMILY_KEY, Json::object());
  FamilyTemplates templates(&store);
  std::vector<ItemRecord> items = {stored("beam", test::beam_b01({{"beamMark", "B-01"}})),
                                   stored("beam", test::beam_b01({{"beamMark", "B-02"}})),
                                   stored("beam", test::beam_b01({{"beamMark", "B-03"}}))};
  for (std::size_t i = 0; i < items.size(); ++i) items[i].id = static_cast<long long>(i) + 1;
  templates.learn_from_items(items);
  // Times no learning would write show which templates a learning wrote again.
  Json marked = store.get_setting(FAMILY_TEMPLATES_KEY);
  for (const char* family : {"B-01", "B-02", "B-03"}) marked["beam"][family][FAMILY_UPDATED_AT_FIELD] = "lama";
  store.set_setting(FAMILY_TEMPLATES_KEY, marked);

  templates.learn_from_items(items);
  EXPECT_EQ(store.get_setting(FAMILY_TEMPLATES_KEY), marked) << "nothing changed, nothing written";

  // A changed item, a template deleted from the store and one changed there are written
  // again; the others keep what the store holds.
  items[0].data["beamWidth"] = 0.35;
  Json edited = marked;
  edited["beam"].erase("B-02");
  edited["beam"]["B-03"]["beamWidth"] = 0.45;
  store.set_setting(FAMILY_TEMPLATES_KEY, edited);
  templates.learn_from_items(items);
  const Json all = store.get_setting(FAMILY_TEMPLATES_KEY);
  EXPECT_EQ(all["beam"]["B-01"].value("beamWidth", 0.0), 0.35);
  EXPECT_NE(all["beam"]["B-01"][FAMILY_UPDATED_AT_FIELD], "lama");
  ASSERT_TRUE(all["beam"].contains("B-02"));
  EXPECT_NE(all["beam"]["B-02"][FAMILY_UPDATED_AT_FIELD], "lama");
  EXPECT_EQ(all["beam"]["B-03"].value("beamWidth", 0.0), 0.3);
  EXPECT_NE(all["beam"]["B-03"][FAMILY_UPDATED_AT_FIELD], "lama");
  EXPECT_EQ(get_last_used_family(&store, "beam"), "B-03");
}

TEST(FamilyTemplatesController, ACommitsTemplateWhoseWriteIsRefusedIsNotToldAsSaved) {
  Database& store = get_database();
  store.set_setting(FAMILY_TEMPLATES_KEY, Json::object());
  store.set_setting(LAST_USED_FAMILY_KEY, Json::object());
  const auto exec = [&](const std::string& sql) { store._connection().exec(sql); };
  exec("CREATE TRIGGER refuse_templates BEFORE UPDATE ON app_settings WHEN NEW.key = 'family_templates_v1' "
       "BEGIN SELECT RAISE(ABORT, 'disk penuh'); END");
  const std::shared_ptr<void> mend(nullptr, [&](void*) { exec("DROP TRIGGER IF EXISTS refuse_templates"); });
  FamilyTemplates templates(&store);
  templates.save_with_next_learning("slab", test::element_payload("slab", {{"slabMark", "S-02"}}));
  EXPECT_ANY_THROW(templates.learn_from_items({stored("beam", test::beam_b01())}));
  // The commit then saves its template itself, and meets the refusal too.
  EXPECT_FALSE(templates.take_commit().has_value());
  EXPECT_TRUE(get_all_family_templates(&store).empty());
}

// The templates a learning keeps for the next one answer only while the store holds the
// very text they were written as: whatever else changed the store since (another path of
// this program, another connection, a transaction undone, another store file) is read, and
// the next learning compares the items with that.
TEST(FamilyTemplatesController, KeptTemplatesGiveWayToEveryOtherChangeOfTheStore) {
  Database& store = get_database();
  std::vector<ItemRecord> items = {stored("beam", test::beam_b01({{"beamMark", "B-01"}, {"beamWidth", 0.25}})),
                                   stored("beam", test::beam_b01({{"beamMark", "B-02"}, {"beamWidth", 0.25}}))};
  for (std::size_t i = 0; i < items.size(); ++i) items[i].id = static_cast<long long>(i) + 1;
  const auto width = [](Database& from, const char* family) {
    return get_family_template(&from, "beam", family).value("beamWidth", 0.0);
  };
  // Another writer's store: B-02 made wider, a slab template added.
  const auto others = [&](Database& from) {
    Json all = from.get_setting(FAMILY_TEMPLATES_KEY);
    all["beam"]["B-02"]["beamWidth"] = 0.9;
    all["slab"]["S-09"] = {{"slabThick", 0.15}};
    return all;
  };
  struct Case {
    const char* name;
    std::function<void(FamilyTemplates&)> change;
  };
  const std::vector<Case> cases = {
      {"written by another path", [&](FamilyTemplates&) { store.set_setting(FAMILY_TEMPLATES_KEY, others(store)); }},
      {"written by another connection",
       [&](FamilyTemplates&) {
         SQLite::Database other = store._connection();
         SQLite::Statement update(other, "UPDATE app_settings SET value = ? WHERE key = ?");
         update.bind(1, others(store).dump(-1, ' ', true));
         update.bind(2, FAMILY_TEMPLATES_KEY);
         update.exec();
       }},
      {"saved by the template store's own save",
       [&](FamilyTemplates&) {
         save_family_template(&store, "beam", test::beam_b01({{"beamMark", "B-02"}, {"beamWidth", 0.9}}));
         save_family_template(&store, "slab", test::element_payload("slab", {{"slabMark", "S-09"}}));
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    store.set_setting(FAMILY_TEMPLATES_KEY, Json::object());
    store.set_setting(LAST_USED_FAMILY_KEY, Json::object());
    FamilyTemplates templates(&store);
    templates.learn_from_items(items);
    items[0].data["beamWidth"] = 0.3;
    templates.learn_from_items(items);  // written from the kept templates, and kept again
    test.change(templates);
    const Json now = store.get_setting(FAMILY_TEMPLATES_KEY);
    EXPECT_EQ(get_all_family_templates(&store), now) << "read as the store holds it";
    EXPECT_EQ(width(store, "B-02"), 0.9);
    // The learning meets B-02 changed in the store and takes it again; the rest stays.
    templates.learn_from_items(items);
    EXPECT_EQ(width(store, "B-01"), 0.3);
    EXPECT_EQ(width(store, "B-02"), 0.25);
    EXPECT_TRUE(get_all_family_templates(&store).contains("slab"));
    items[0].data["beamWidth"] = 0.25;
  }
}

TEST(FamilyTemplatesController, KeptTemplatesOfAnUndoneTransactionOrAnotherStoreAreNotUsed) {
  Database& store = get_database();
  store.set_setting(FAMILY_TEMPLATES_KEY, Json::object());
  store.set_setting(LAST_USED_FAMILY_KEY, Json::object());
  std::vector<ItemRecord> items = {stored("beam", test::beam_b01({{"beamMark", "B-01"}, {"beamWidth", 0.25}}))};
  items[0].id = 1;
  FamilyTemplates templates(&store);
  templates.learn_from_items(items);
  const std::optional<std::string> before = store.get_setting_text(FAMILY_TEMPLATES_KEY);

  // A learning inside a transaction undone afterwards: its templates were kept as written.
  items[0].data["beamWidth"] = 0.5;
  EXPECT_THROW(store.in_one_transaction([&] {
    templates.learn_from_items(items);
    throw std::runtime_error("form rusak");
  }, Database::WhenBodyFails::write_nothing), std::runtime_error);
  EXPECT_EQ(store.get_setting_text(FAMILY_TEMPLATES_KEY), before);
  EXPECT_EQ(get_family_template(&store, "beam", "B-01").value("beamWidth", 0.0), 0.25);
  EXPECT_EQ(get_all_family_templates(&store)["beam"]["B-01"].value("beamWidth", 0.0), 0.25);
  // The same learning again finds the store without it and writes it.
  templates.learn_from_items(items);
  EXPECT_EQ(get_family_template(&store, "beam", "B-01").value("beamWidth", 0.0), 0.5);

  // Another store file, with templates of its own.
  const auto folder = test::make_temp_dir("kept_templates");
  Database other((folder / "dvk.db").string());
  other.set_setting(FAMILY_TEMPLATES_KEY, Json{{"beam", {{"B-01", {{"beamWidth", 0.7}}}}}});
  EXPECT_EQ(get_family_template(&other, "beam", "B-01").value("beamWidth", 0.0), 0.7);
  FamilyTemplates in_other(&other);
  in_other.learn_from_items(items);
  EXPECT_EQ(get_family_template(&other, "beam", "B-01").value("beamWidth", 0.0), 0.5);
  EXPECT_EQ(get_family_template(&store, "beam", "B-01").value("beamWidth", 0.0), 0.5);
  store.set_setting(FAMILY_TEMPLATES_KEY, Json{{"beam", {{"B-01", {{"beamWidth", 0.8}}}}}});
  EXPECT_EQ(get_family_template(&store, "beam", "B-01").value("beamWidth", 0.0), 0.8);
  EXPECT_EQ(get_family_template(&other, "beam", "B-01").value("beamWidth", 0.0), 0.5);
}

// Templates read from a store text that another writer wrote otherwise than a compact dump
// (indented, non-ASCII as itself) are kept as read; their texts, made ahead of the next write
// (after an open) or by the write itself, are their dumps, so the commit after writes the
// store as a compact dump of all of them, byte for byte.
TEST(FamilyTemplatesController, TemplatesReadFromTheStoreAreWrittenAsTheirDumpWhetherTheirTextsAreMadeAheadOrNot) {
  Database& store = get_database();
  const auto write_from_another_connection = [&](const std::string& text) {
    SQLite::Database other = store._connection();
    SQLite::Statement update(other, "UPDATE app_settings SET value = ? WHERE key = ?");
    update.bind(1, text);
    update.bind(2, FAMILY_TEMPLATES_KEY);
    update.exec();
  };
  for (const bool made_ahead : {true, false}) {
    SCOPED_TRACE(made_ahead ? "texts made ahead" : "texts made by the write");
    store.set_setting(FAMILY_TEMPLATES_KEY, Json::object());
    store.set_setting(LAST_USED_FAMILY_KEY, Json::object());
    std::vector<ItemRecord> items = {stored("beam", test::beam_b01({{"beamMark", "B-01"}, {"beamWidth", 0.25}})),
                                     stored("beam", test::beam_b01({{"beamMark", "B-02"}, {"beamWidth", 0.25}}))};
    for (std::size_t i = 0; i < items.size(); ++i) items[i].id = static_cast<long long>(i) + 1;
    FamilyTemplates(&store).learn_from_items(items);
    Json others = store.get_setting(FAMILY_TEMPLATES_KEY);
    others["slab"]["S-09"] = {{"slabNote", "Lantai dasar \u00e9"}, {"slabThick", 0.15}, {"slabCount", 3}};
    const std::string written_otherwise = others.dump(1);
    write_from_another_connection(written_otherwise);

    FamilyTemplates opened(&store);  // a new window's, opening the project
    opened.learn_from_items(items);
    ASSERT_EQ(store.get_setting_text(FAMILY_TEMPLATES_KEY), written_otherwise) << "the open writes nothing";
    if (made_ahead) make_kept_family_template_texts();

    items[0].data["beamWidth"] = 0.3;
    opened.learn_from_items(items);  // the first commit
    const Json now = store.get_setting(FAMILY_TEMPLATES_KEY);
    EXPECT_EQ(store.get_setting_text(FAMILY_TEMPLATES_KEY), now.dump(-1, ' ', true));
    EXPECT_EQ(now["beam"]["B-01"].value("beamWidth", 0.0), 0.3);
    EXPECT_EQ(now["beam"]["B-02"], others["beam"]["B-02"]);
    EXPECT_EQ(now["slab"]["S-09"], others["slab"]["S-09"]);
    EXPECT_EQ(get_all_family_templates(&store), now) << "read as the store holds it";
  }
}

}  // namespace
}  // namespace kalvoro::ui
