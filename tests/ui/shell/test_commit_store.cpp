// What the commit road leaves in the store: the items, the family template and last-used
// stores and the form drafts after a run of commits, held against the content the road
// has always written (times left out), and a commit that fails or dies halfway.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <fstream>
#include <memory>
#include <string>

#include "support/store_rows.h"
#include "test_item_road_window.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/shell/family_template_manager.h"

namespace kalvoro::ui {
namespace {

using test::RecordingForm;
using test::RecordingWindow;

const char* const kGoldenFile = KALVORO_FIXTURE_DIR "/store/commit_road_store.json";

Json beam_payload(const std::string& mark, double width) {
  return Json{{"beamMark", mark}, {"beamFloor", "Lt 1"}, {"beamGrid", "A/1-2"}, {"beamLength", 6.0},
              {"beamWidth", width}, {"beamHeight", 0.5}, {"beamConcrete", "K250"}};
}

// The store's rows of one project and the installation's template stores, without the
// times the store and the templates stamp and with items numbered in stored order.
Json store_content(Database& db, long long project_id) {
  Json content = Json::object();
  Json items = Json::array();
  for (const ItemRecord& item : db.get_items(project_id)) {
    items.push_back({{"element_type", item.element_type}, {"data", item.data}});
  }
  content["items"] = std::move(items);
  Json templates = db.get_setting(FAMILY_TEMPLATES_KEY, Json::object());
  for (auto& [type, families] : templates.items()) {
    for (auto& [family, payload] : families.items()) {
      EXPECT_TRUE(payload.contains(FAMILY_UPDATED_AT_FIELD)) << type << " " << family;
      payload.erase(FAMILY_UPDATED_AT_FIELD);
    }
  }
  content["family_templates"] = std::move(templates);
  content["last_used_family"] = db.get_setting(LAST_USED_FAMILY_KEY, Json::object());
  content["drafts"] = db.get_project_drafts(project_id);
  return content;
}

class CommitStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = &get_database();
    db->set_setting(FAMILY_TEMPLATES_KEY, Json::object());
    db->set_setting(LAST_USED_FAMILY_KEY, Json::object());
    project_id = db->create_project("Gedung Simpan");
    window.reset(test::make_window());
    window->load_project(project_id);
    beam = window->show_tab("beam");
    ASSERT_NE(beam, nullptr);
  }
  void TearDown() override {
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    window.reset();
  }

  // Inserts, a no-change, updates, a column family normalised together, a round column
  // by its override type and a slab from the current tab.
  void commit_a_day_of_work() {
    beam->draft = Json{{"beamMark", "B-01-1"}, {"typed", 1}};
    beam->submit(beam_payload("B-01-1", 0.25));
    beam->submit(beam_payload("B-01-2", 0.3));
    beam->submit(beam_payload("B-01-2", 0.3));
    beam->submit(beam_payload(" b-01-1 ", 0.35));
    RecordingForm* column = window->show_tab("column");
    ASSERT_NE(column, nullptr);
    column->draft = Json{{"colMark", "C-01-1"}};
    for (int member = 1; member <= 3; ++member) {
      column->submit(Json{{"colMark", "C-01-" + std::to_string(member)}, {"colWidth", 0.4 + member * 0.05},
                          {"colDepth", 0.4}, {"colHeight", 3.5}, {"colFloor", "Lt 1"}});
    }
    column->submit(Json{{"__element_type__", "roundcolumn"}, {"roundColMark", "RC-02-1"}, {"roundColDiameter", 0.45},
                        {"committed_marks", Json::array({"RC-02-1"})}});
    window->show_tab("slab");
    window->on_item_added(Json{{"slabMark", "S-01-1"}, {"slabFloor", "Lt 2"}, {"slabLength", 4.0},
                               {"slabWidth", 3.0}, {"slabThick", 0.12}});
    beam->submit(beam_payload("B-02-1", 0.2));
  }

  Database* db = nullptr;
  long long project_id = 0;
  std::unique_ptr<RecordingWindow> window;
  RecordingForm* beam = nullptr;
  ScriptedDialogResponder dialogs;
};

TEST_F(CommitStoreTest, CommitsStoreWhatTheRoadHasAlwaysStored) {
  commit_a_day_of_work();
  EXPECT_TRUE(dialogs.records().empty());
  const Json content = store_content(*db, project_id);
  std::ifstream golden_file(kGoldenFile);
  ASSERT_TRUE(golden_file) << kGoldenFile;
  const Json golden = Json::parse(golden_file);
  EXPECT_EQ(content, golden) << content.dump(2);
  // A reload after the commits stores the same again.
  window->load_items();
  Json reloaded = store_content(*db, project_id);
  EXPECT_EQ(reloaded["items"], golden["items"]);
  EXPECT_EQ(reloaded["drafts"], golden["drafts"]);
}

TEST_F(CommitStoreTest, AFailedCommitLeavesTheStoreAsItWas) {
  commit_a_day_of_work();
  {
    // A row that must name a project by the end of the transaction, added by every item
    // write: the commit's own final commit then fails.
    SQLite::Database connection = db->_connection();
    connection.exec("CREATE TABLE commit_check (project_id INTEGER REFERENCES projects(id) DEFERRABLE INITIALLY DEFERRED)");
    connection.exec("CREATE TRIGGER check_items AFTER UPDATE ON items BEGIN INSERT INTO commit_check VALUES (999999); END");
  }
  const std::string before = ::kalvoro::test::store_rows(*db);
  beam->draft = Json{{"typed", 9}};
  window->success_toast_widget()->hide();
  beam->submit(beam_payload("B-02-1", 0.4));
  EXPECT_TRUE(window->success_toast->isHidden()) << "told as done: " << window->toast_text().toStdString();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Critical);
  EXPECT_TRUE(dialogs.records()[0].text.startsWith("Failed to add item: ")) << dialogs.records()[0].text.toStdString();
  EXPECT_EQ(::kalvoro::test::store_rows(*db), before);
  // The window shows what the store holds, not the write that was undone.
  const auto shown_width = [&] {
    for (const engine::CalculationResult& result : window->current_items()) {
      if (result.source_data.value("beamMark", "") == "B-02-1") return result.source_data["beamWidth"];
    }
    return Json();
  };
  EXPECT_EQ(shown_width(), 0.2);
  {
    SQLite::Database connection = db->_connection();
    connection.exec("DROP TRIGGER check_items");
  }
  // The next commit goes through whole.
  beam->submit(beam_payload("B-02-1", 0.4));
  EXPECT_EQ(db->get_items(project_id).back().data["beamWidth"], 0.4);
  EXPECT_EQ(db->get_project_drafts(project_id)["beam"]["typed"], 9) << "the drafts whose save was not committed are saved again";
}

TEST_F(CommitStoreTest, AProcessThatDiesBetweenTheWritesOfACommitLeavesTheStoreAsItWas) {
  GTEST_FLAG_SET(death_test_style, "fast");
  commit_a_day_of_work();
  const std::string before = ::kalvoro::test::store_rows(*db);
  // The form's after_item_added runs between the item and template writes and the drafts.
  const auto commit_and_die = [&] {
    db->_lease().discard();  // the child writes through a connection of its own
    beam->draft = Json{{"typed", 5}};
    beam->exit_in_after_item_added = 7;
    beam->submit(beam_payload("B-02-1", 0.45));
    std::_Exit(1);
  };
  EXPECT_EXIT(commit_and_die(), ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(::kalvoro::test::store_rows(*db), before);
}

}  // namespace
}  // namespace kalvoro::ui
