// Form drafts in the structure window: kept per project and form key, surviving a
// project switch and a restart, restored once per form creation, with the legacy round
// column and retaining-wall drafts folded into the column and wall forms' drafts.
#include <gtest/gtest.h>

#include <memory>

#include "test_item_road_window.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

using test::RecordingForm;
using test::RecordingWindow;

class DraftsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = &get_database();
    const int n = ++counter;
    project_a = db->create_project("Draft A " + std::to_string(n));
    project_b = db->create_project("Draft B " + std::to_string(n));
    test::forms_failing_restore().clear();
  }
  void TearDown() override {
    close_window();
    test::forms_failing_restore().clear();
  }

  RecordingWindow* open_window(long long project_id) {
    window.reset(test::make_window());
    window->load_project(project_id);
    return window.get();
  }
  // Closes the window as the user does (drafts are saved on close) and destroys it.
  void close_window() {
    if (!window) return;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    window.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static inline int counter = 0;
  Database* db = nullptr;
  long long project_a = 0;
  long long project_b = 0;
  std::unique_ptr<RecordingWindow> window;
  ScriptedDialogResponder dialogs;
};

TEST_F(DraftsTest, SurviveAProjectSwitchAndARestart) {
  db->save_project_draft(project_b, "beam", Json{{"beamMark", "B-B"}});
  open_window(project_a);
  RecordingForm* beam = window->show_tab("beam");
  ASSERT_NE(beam, nullptr);
  EXPECT_TRUE(beam->restored.empty()) << "project A has no draft";
  beam->draft = Json{{"beamMark", "B-A"}, {"beamWidth", 0.3}};
  RecordingForm* slab = window->show_tab("slab");
  slab->draft = Json{{"slabMark", "S-A"}};
  const QPointer<RecordingForm> old_beam = beam;

  window->load_project(project_b);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old_beam.isNull()) << "the forms of project A are destroyed";
  const Json drafts_a = db->get_project_drafts(project_a);
  EXPECT_EQ(drafts_a["beam"], Json({{"beamMark", "B-A"}, {"beamWidth", 0.3}}));
  EXPECT_EQ(drafts_a["slab"], Json({{"slabMark", "S-A"}}));
  EXPECT_EQ(window->form("beam"), nullptr) << "a form is made when its tab is shown";
  RecordingForm* beam_b = window->show_tab("beam");
  ASSERT_NE(beam_b, nullptr);
  ASSERT_EQ(beam_b->restored.size(), 1u);
  EXPECT_EQ(beam_b->restored[0], Json({{"beamMark", "B-B"}}));

  // Back to A, then a restart: the draft typed in A comes back once.
  window->load_project(project_a);
  close_window();
  open_window(project_a);
  RecordingForm* again = window->show_tab("beam");
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->restored.size(), 1u);
  EXPECT_EQ(again->restored[0]["beamMark"], "B-A");
  window->show_tab("slab");
  window->show_tab("beam");
  window->_apply_project_draft_to_form("beam", again);
  EXPECT_EQ(again->restored.size(), 1u) << "restored once per creation";
  EXPECT_TRUE(dialogs.records().empty()) << "draft handling never asks the user";
}

TEST_F(DraftsTest, LegacyDraftsFoldIntoTheColumnAndWallForms) {
  const Json round = Json{{"roundColMark", "RC-1"}, {"roundColDiameter", 0.5}};
  const Json retwall = Json{{"retMark", "RW-1"}, {"retStemThickness", 0.3}};
  const struct {
    const char* name;
    const char* form_key;
    Json own;     // the form's own stored draft (null: none)
    Json legacy;  // the legacy draft stored under roundcolumn or retwall
    Json expected;
  } cases[] = {
      {"round draft into a column draft", "column", Json{{"colMark", "C-1"}}, round,
       Json{{"colMark", "C-1"}, {"roundDraft", round}}},
      {"round draft alone", "column", nullptr, round, Json{{"roundDraft", round}}},
      {"the column draft's own round draft wins", "column", Json{{"roundDraft", {{"roundColMark", "RC-OWN"}}}}, round,
       Json{{"roundDraft", {{"roundColMark", "RC-OWN"}}}}},
      {"retaining wall alone shows the retaining-wall type", "wall", nullptr, retwall,
       Json{{"wallType", "retwall"}, {"retwallDraft", retwall}}},
      {"retaining wall into a wall draft", "wall", Json{{"wallMark", "W-1"}}, retwall,
       Json{{"wallMark", "W-1"}, {"retwallDraft", retwall}}},
      {"the wall draft's own retaining-wall draft wins", "wall",
       Json{{"wallMark", "W-1"}, {"retwallDraft", {{"retMark", "OWN"}}}}, retwall,
       Json{{"wallMark", "W-1"}, {"retwallDraft", {{"retMark", "OWN"}}}}},
      {"an empty legacy draft adds nothing", "wall", Json{{"wallMark", "W-2"}}, Json::object(),
       Json{{"wallMark", "W-2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const long long project = db->create_project(std::string("Legacy ") + c.name);
    const std::string form_key = c.form_key;
    if (!c.own.is_null()) db->save_project_draft(project, form_key, c.own);
    db->save_project_draft(project, form_key == "column" ? "roundcolumn" : "retwall", c.legacy);
    open_window(project);
    RecordingForm* form = window->show_tab(QString::fromStdString(form_key));
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->restored.size(), 1u);
    EXPECT_EQ(form->restored[0], c.expected);
    close_window();
  }
}

TEST_F(DraftsTest, NothingToRestoreLeavesTheFormUnmarked) {
  open_window(project_a);
  RecordingForm* slab = window->show_tab("slab");
  ASSERT_NE(slab, nullptr);
  EXPECT_TRUE(slab->restored.empty());
  EXPECT_FALSE(window->drafts().was_restored("slab"));
  // A draft that turns up later in memory is still offered to the form.
  window->drafts().set("slab", Json{{"slabMark", "S-9"}});
  window->_apply_project_draft_to_form("slab", slab);
  ASSERT_EQ(slab->restored.size(), 1u);
  EXPECT_TRUE(window->drafts().was_restored("slab"));
}

TEST_F(DraftsTest, FailuresStayWithTheFormThatFailed) {
  db->save_project_draft(project_a, "beam", Json{{"beamMark", "B-OLD"}});
  db->save_project_draft(project_a, "slab", Json{{"slabMark", "S-OLD"}});
  test::forms_failing_restore() = {"slab"};
  open_window(project_a);
  RecordingForm* beam = window->show_tab("beam");
  RecordingForm* slab = window->show_tab("slab");
  ASSERT_NE(beam, nullptr);
  ASSERT_NE(slab, nullptr);
  EXPECT_TRUE(slab->restored.empty());
  EXPECT_FALSE(window->drafts().was_restored("slab")) << "a failed restore is offered again";

  // An export that fails keeps that form's stored draft; the others are saved.
  beam->fail_export = true;
  slab->draft = Json{{"slabMark", "S-NEW"}};
  window->_save_project_drafts();
  const Json stored = db->get_project_drafts(project_a);
  EXPECT_EQ(stored["beam"]["beamMark"], "B-OLD");
  EXPECT_EQ(stored["slab"]["slabMark"], "S-NEW");
  EXPECT_EQ(window->drafts().all().at("slab")["slabMark"], "S-NEW");

  // The next creation of the slab form (after a switch) is offered the draft again.
  test::forms_failing_restore().clear();
  beam->fail_export = false;
  window->load_project(project_b);
  window->load_project(project_a);
  RecordingForm* slab_again = window->show_tab("slab");
  ASSERT_NE(slab_again, nullptr);
  ASSERT_EQ(slab_again->restored.size(), 1u);
  EXPECT_EQ(slab_again->restored[0]["slabMark"], "S-NEW");
  EXPECT_TRUE(dialogs.records().empty());
}

TEST_F(DraftsTest, SavingTargetsAndEmptyDrafts) {
  open_window(project_a);
  RecordingForm* beam = window->show_tab("beam");
  ASSERT_NE(beam, nullptr);

  // For another project: stored there, the in-memory drafts of the current one untouched.
  beam->draft = Json{{"beamMark", "FOR-B"}};
  window->_save_project_drafts(project_b);
  EXPECT_EQ(db->get_project_drafts(project_b)["beam"]["beamMark"], "FOR-B");
  EXPECT_FALSE(window->drafts().all().contains("beam"));
  EXPECT_FALSE(db->get_project_drafts(project_a).contains("beam"));

  // An empty draft replaces the earlier one like any other.
  beam->draft = Json::object();
  window->_save_project_drafts();
  EXPECT_EQ(db->get_project_drafts(project_a)["beam"], Json::object());
  EXPECT_EQ(window->drafts().all().at("beam"), Json::object());

  // Ids that name no project save nothing.
  beam->draft = Json{{"beamMark", "NOWHERE"}};
  window->_save_project_drafts(0);
  window->_save_project_drafts(-3);
  EXPECT_EQ(db->get_project_drafts(project_a)["beam"], Json::object());

  // Without a current project and without an id, nothing happens.
  window->_clear_active_project_context();
  window->_save_project_drafts();
  EXPECT_EQ(db->get_project_drafts(project_a)["beam"], Json::object());
  window->_load_project_drafts(std::nullopt);
  EXPECT_EQ(window->drafts().all(), Json::object());
}

// Each write of the store is a synced commit: closing writes only the drafts that changed
// since they were stored or restored, together.
TEST_F(DraftsTest, OnlyChangedDraftsAreWrittenAgain) {
  db->save_project_draft(project_a, "beam", Json{{"beamMark", "B-OLD"}});
  open_window(project_a);
  RecordingForm* beam = window->show_tab("beam");
  RecordingForm* slab = window->show_tab("slab");
  ASSERT_NE(beam, nullptr);
  ASSERT_NE(slab, nullptr);
  ASSERT_EQ(beam->draft["beamMark"], "B-OLD");

  // Behind the window's back: an unchanged form does not write its draft over this.
  db->save_project_draft(project_a, "beam", Json{{"beamMark", "ELSEWHERE"}});
  window->_save_project_drafts();
  EXPECT_EQ(db->get_project_drafts(project_a)["beam"]["beamMark"], "ELSEWHERE");
  EXPECT_EQ(db->get_project_drafts(project_a)["slab"], Json::object()) << "a new draft is written";

  beam->draft = Json{{"beamMark", "B-NEW"}};
  slab->draft = Json{{"slabMark", "S-NEW"}};
  close_window();
  const Json stored = db->get_project_drafts(project_a);
  EXPECT_EQ(stored["beam"]["beamMark"], "B-NEW");
  EXPECT_EQ(stored["slab"]["slabMark"], "S-NEW");
}

}  // namespace
}  // namespace kalvoro::ui
