// The item road of the structure window: committing a payload through the smart commit
// rules, reloading every stored item with the calculation settings applied, and items
// that cannot be computed reported once as load warnings.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPointer>

#include <SQLiteCpp/Database.h>

#include <memory>

#include "core/common/text.h"
#include "core/engine/column_sources.h"
#include "test_item_road_window.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/shell/bex_settings_panel.h"
#include "ui/shell/family_template_manager.h"

namespace kalvoro::ui {
namespace {

using test::RecordingForm;
using test::RecordingWindow;

// Gives a beam whose key fields depend on the mark alone. Tests pass the same mark with another
// width to get the same beam with changed data.
Json beam_payload(const std::string& mark, double width = 0.25) {
  return Json{{"beamMark", mark}, {"beamFloor", "Lt 1"}, {"beamGrid", "A/1-2"}, {"beamLength", 14.0},
              {"beamWidth", width}, {"beamHeight", 0.5}, {"beamConcrete", "K250"}};
}

// The length of 14.0 is above the 12 m standard bar that the rules dialog states. The settings
// test needs bar lengths that react to the steel grade and the splice factor, so shortening this
// slab could make it lose its meaning.
Json slab_payload(const std::string& mark) {
  return Json{{"slabMark", mark}, {"slabFloor", "Lt 2"}, {"slabLength", 14.0}, {"slabWidth", 3.0}, {"slabThick", 0.12}};
}

// Cut length of every bar of a result: laps follow the steel grade and the splice factor,
// lengths the cover.
double total_bar_length(const engine::CalculationResult& result) {
  // Adds length times count over the bars, so 4 bars of 3.0 and 2 of 5.0 give 22.0. One number per
  // result is enough to tell whether a recalculation took place with other settings.
  double total = 0.0;
  for (const auto& bar : engine::unique_steel_items(result)) total += bar->len * bar->qty;
  return total;
}

// Gives each test its own project in the shared database, a window with that project loaded, and
// the beam form as the current tab. The window belongs to the fixture; db and beam are borrowed
// pointers. Project rows are kept apart by project_id, but settings and family templates are
// shared by the whole store, so tests that depend on those must set them first.
class ItemRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = &get_database();
    db->save_bex_settings(Json::object());  // the defaults, whatever an earlier test left
    // The counter gives every project a name of its own, and the status line tests use the same
    // number to build the text they expect.
    project_id = db->create_project("Gedung Uji " + std::to_string(++counter));
    window.reset(test::make_window());
    window->load_project(project_id);
    ASSERT_EQ(window->current_project_id(), project_id);
    beam = window->show_tab("beam");
    ASSERT_NE(beam, nullptr);
  }
  void TearDown() override {
    // The unique_ptr owns the window. If closing also deleted it, the reset two lines down would
    // delete it a second time. Closing first lets the window's close handling run while the object
    // is still whole.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    window.reset();
  }

  // Reads the store, while window->current_items() holds the computed results. Tests compare the
  // two to tell what was written from what is shown.
  std::vector<ItemRecord> items() const { return db->get_items(project_id); }

  // Static because the test framework builds a new fixture object for each test; an ordinary
  // member would start from 0 every time and repeat the project names.
  static inline int counter = 0;
  Database* db = nullptr;
  long long project_id = 0;
  std::unique_ptr<RecordingWindow> window;
  RecordingForm* beam = nullptr;
  ScriptedDialogResponder dialogs;
};

TEST_F(ItemRoadTest, InsertThenNoChangeThenUpdate) {
  // The "typed" field marks which draft was saved: 1 goes with the first commit, and the later 2
  // must not reach the store.
  beam->draft = Json{{"beamMark", "B-1"}, {"typed", 1}};
  beam->submit(beam_payload("B-1"));
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0].element_type, "beam");
  EXPECT_EQ(window->toast_text(), "Beam berhasil ditambahkan");
  EXPECT_EQ(window->status_text(), QString("Project: Gedung Uji %1 | Items: 1").arg(counter));
  ASSERT_EQ(window->current_items().size(), 1u);
  EXPECT_EQ(window->current_items()[0].element_key, "beam");
  // Each result carries the id and the data of the row it came from, which is how a shown result
  // is traced back to its stored item.
  EXPECT_EQ(window->current_items()[0].source_item_id, items()[0].id);
  EXPECT_EQ(window->current_items()[0].source_data, items()[0].data);
  ASSERT_EQ(beam->committed.size(), 1u);
  EXPECT_EQ(db->get_project_drafts(project_id)["beam"]["typed"], 1) << "drafts are saved after a commit";

  // The same payload again: nothing is written, the drafts are not saved.
  beam->draft = Json{{"typed", 2}};
  // Taken before the second submit, because an unchanged number of syncs is the sign that no
  // reload took place.
  const std::size_t synced = beam->synced_counts.size();
  beam->submit(beam_payload("B-1"));
  EXPECT_EQ(items().size(), 1u);
  EXPECT_EQ(window->status_text(), "Tidak ada perubahan pada Beam. Input tidak diulang.");
  EXPECT_EQ(window->toast_text(), "Beam tidak berubah, sistem tidak input ulang");
  EXPECT_EQ(db->get_project_drafts(project_id)["beam"]["typed"], 1);
  EXPECT_EQ(beam->synced_counts.size(), synced) << "no reload";
  EXPECT_EQ(beam->committed.size(), 1u);

  // The same key with a changed size updates the stored beam.
  beam->submit(beam_payload(" b-1 ", 0.3));
  // The mark was sent as " b-1 " and still found B-1: outer blanks and letter case do not make a
  // new key. Were they compared exactly, a second beam would be stored here.
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0].data["beamWidth"], 0.3);
  EXPECT_EQ(window->toast_text(), "Beam berhasil diupdate");
  // Covers all three submits: insert, no change and update speak through the toast and the status
  // line only, without a box to close.
  EXPECT_TRUE(dialogs.records().empty());
}

TEST_F(ItemRoadTest, StoredWholeNumberAgainstSentRealIsAnUpdate) {
  Json whole = beam_payload("B-2");
  whole["beamQty"] = 2;
  // Written straight to the store so that the row really holds the whole number 2.
  const long long id = db->add_item(project_id, "beam", whole);
  Json real = whole;
  // The JSON library treats 2 and 2.0 as equal, so a plain comparison of the payloads would report
  // no change. The commit has to look at the number type as well.
  real["beamQty"] = 2.0;
  beam->submit(real);
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0].id, id);
  // Checks the type and not the value, since a comparison with 2 would also pass if the old whole
  // number were still stored.
  EXPECT_TRUE(items()[0].data["beamQty"].is_number_float());
  EXPECT_EQ(window->toast_text(), "Beam berhasil diupdate");
}

TEST_F(ItemRoadTest, TwoHoldersOfAKeyUpdateTheNewer) {
  // Both rows are added directly, past the commit rules. Submitting the second payload would have
  // matched the first row and written nothing.
  const long long older = db->add_item(project_id, "beam", beam_payload("B-3"));
  const long long newer = db->add_item(project_id, "beam", beam_payload("B-3"));
  beam->submit(beam_payload("B-3", 0.35));
  ASSERT_EQ(items().size(), 2u);
  EXPECT_EQ(items()[0].id, older);
  // The older holder keeps its width of 0.25. Only the row added last takes the 0.35.
  EXPECT_EQ(items()[0].data["beamWidth"], 0.25);
  EXPECT_EQ(items()[1].id, newer);
  EXPECT_EQ(items()[1].data["beamWidth"], 0.35);
}

TEST_F(ItemRoadTest, OverrideTypeAndTransientKeysNeverReachTheStore) {
  RecordingForm* column = window->show_tab("column");
  ASSERT_NE(column, nullptr);
  Json payload = Json::parse(R"({
    "__element_type__": " RoundColumn ", "roundColMark": "RC-1", "roundColDiameter": 0.4,
    "roundColHeight": 3.0, "_edit_item_id": 12,
    "sketch": {"rows": [{"n": 1, "committed_marks": ["x"]}], "tieSketchCommittedMarks": ["T-1"]}
  })");
  column->submit(payload);
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0].element_type, "roundcolumn");
  // The comparison of the dumped text shows that the transient keys are gone at every depth,
  // inside the sketch and inside its rows, while the row itself stays as {"n":1}. It also fixes
  // the number type, since 3.0 must not turn into 3.
  EXPECT_EQ(items()[0].data.dump(),
            R"({"roundColDiameter":0.4,"roundColHeight":3.0,"roundColMark":"RC-1","sketch":{"rows":[{"n":1}]}})");
  EXPECT_EQ(window->toast_text(), "Kolom Bulat berhasil ditambahkan");
  ASSERT_EQ(column->committed.size(), 1u) << "the sender receives after_item_added";
  EXPECT_EQ(column->committed[0], items()[0].data);
  EXPECT_EQ(window->form("roundcolumn"), nullptr) << "the sender is the target; no other form is made";
}

TEST_F(ItemRoadTest, TypeFromTheCurrentTabWhenNeitherPayloadNorSenderNamesOne) {
  // A payload that reaches the window without a sending form.
  window->show_tab("slab");
  // Called directly on the window, so there is no sending form to name a type, and the payload has
  // no type field either. The slab tab opened just before is the only source left.
  window->on_item_added(Json{{"slabMark", "S-1"}, {"slabLength", 4.0}, {"slabWidth", 3.0}, {"slabThick", 0.12}});
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0].element_type, "slab");
  ASSERT_NE(window->form("slab"), nullptr);
  // The form of the resolved type takes the place of the missing sender and is told of the commit.
  EXPECT_EQ(window->form("slab")->committed.size(), 1u);
}

TEST_F(ItemRoadTest, WithoutAProjectNothingIsCommitted) {
  window->_clear_active_project_context();
  // The two calls produce two different boxes, a warning for the commit and a plain information
  // for the recalculation, and the records keep them in that order.
  window->on_item_added(beam_payload("B-1"));
  window->recalculate_all_existing_items();
  ASSERT_EQ(dialogs.records().size(), 2u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.records()[0].title, "Error");
  EXPECT_EQ(dialogs.records()[0].text, "Tidak ada proyek aktif!");
  EXPECT_EQ(dialogs.records()[1].kind, DialogKind::Information);
  EXPECT_EQ(dialogs.records()[1].title, "Recalculate Existing Items");
  EXPECT_EQ(dialogs.records()[1].text, "Belum ada proyek aktif.");
  // Still asks with the project id of the fixture, so it shows that nothing was written to the
  // project that was open before.
  EXPECT_TRUE(items().empty());
  EXPECT_TRUE(window->load_items().isEmpty());
}

TEST_F(ItemRoadTest, FailedWriteIsShownAndKeepsTheResults) {
  db->add_item(project_id, "beam", beam_payload("B-1"));
  window->load_items();
  ASSERT_EQ(window->current_items().size(), 1u);
  {
    // The connection lives in its own block so that it is closed before the submit. The trigger is
    // part of the database schema, so it stays in force and also stops the insert made by the
    // window's commit.
    SQLite::Database connection = db->_connection();
    connection.exec("CREATE TRIGGER refuse_items BEFORE INSERT ON items BEGIN SELECT RAISE(ABORT, 'disk penuh'); END");
  }
  beam->submit(beam_payload("B-9"));
  {
    SQLite::Database connection = db->_connection();
    // Removed before the first check: a failing ASSERT leaves the test at once, and the trigger
    // would then go on refusing inserts in later tests on the same database.
    connection.exec("DROP TRIGGER refuse_items");
  }
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Critical);
  EXPECT_EQ(dialogs.records()[0].title, "Error");
  EXPECT_TRUE(dialogs.records()[0].text.startsWith("Failed to add item: ")) << dialogs.records()[0].text.toStdString();
  EXPECT_TRUE(dialogs.records()[0].text.contains("disk penuh"));
  // The beam loaded before the failed commit is still shown; a failure does not empty the results.
  EXPECT_EQ(window->current_items().size(), 1u);
  EXPECT_EQ(items().size(), 1u);
}

TEST_F(ItemRoadTest, LoadWarningsAreReportedOncePerDistinctList) {
  db->add_item(project_id, "beam", beam_payload("B-OK"));
  std::vector<long long> broken;
  for (int i = 0; i < 6; ++i) {
    Json payload = beam_payload("B-X" + std::to_string(i));
    // A text where the calculation needs a number. The store accepts it as it is, so the fault
    // comes up only when the item is computed on loading.
    payload["beamWidth"] = "lebar";
    broken.push_back(db->add_item(project_id, "beam", payload));
  }
  const QStringList issues = window->load_items();
  ASSERT_EQ(issues.size(), 6);
  // The issue names the id and not the mark, because these payloads keep their mark under
  // beamMark, which is not one of the fields the description reads. The IssueTexts test shows
  // fields that are.
  EXPECT_TRUE(issues[0].startsWith(QString("Beam [ID %1]: ").arg(broken[0]))) << issues[0].toStdString();
  ASSERT_EQ(window->current_items().size(), 1u);
  // One failing item does not stop the others: the sound beam is still computed although six items
  // after it fail.
  EXPECT_EQ(window->current_items()[0].source_data["beamMark"], "B-OK");

  ASSERT_EQ(dialogs.records().size(), 1u);
  // A copy, because more boxes are recorded further down and a reference into the list might not
  // survive its growth.
  const DialogRecord box = dialogs.records()[0];
  EXPECT_EQ(box.kind, DialogKind::Warning);
  EXPECT_EQ(box.title, "Peringatan Project");
  QStringList lines;
  // The box lists at most five issues and counts the rest: with 6 failures, 6 - 5 = 1 goes into
  // the closing line. The status line gives the full number.
  for (int i = 0; i < 5; ++i) lines << "- " + issues[i];
  lines << "- ... 1 item lainnya juga gagal dimuat.";
  EXPECT_EQ(box.text, "6 item gagal dimuat dan tidak dimasukkan ke output saat ini.\n\n" + lines.join("\n") +
                          "\n\nPeriksa data item terkait lalu simpan ulang jika perlu.");
  EXPECT_EQ(window->status_text(), "Peringatan: 6 item gagal dimuat dan tidak masuk output saat ini.");

  // The same failures again: the status line only.
  window->status_bar->clearMessage();
  // The status line was cleared just before, so finding the message again proves that this load
  // wrote it and that it is not left over from the first.
  EXPECT_EQ(window->load_items().size(), 6);
  EXPECT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(window->status_text(), "Peringatan: 6 item gagal dimuat dan tidak masuk output saat ini.");

  // One mended: a different list, so the box again.
  db->update_item(broken[0], "beam", beam_payload("B-X0"));
  EXPECT_EQ(window->load_items().size(), 5);
  ASSERT_EQ(dialogs.records().size(), 2u);
  // Five issues fit the limit exactly, so the line that counts the remaining ones must be absent.
  EXPECT_FALSE(dialogs.records()[1].text.contains("lainnya"));

  // All mended: forgotten, so the same failures coming back are reported again.
  for (long long id : broken) db->update_item(id, "beam", beam_payload("B-M" + std::to_string(id)));
  EXPECT_TRUE(window->load_items().isEmpty());
  // A load without failures clears the remembered list. If it stayed, a failure that returned
  // later in the same form would be taken as already reported.
  EXPECT_FALSE(window->session().reported_issues().has_value());
  Json bad = beam_payload("B-M" + std::to_string(broken[1]));
  bad["beamWidth"] = "lebar";
  db->update_item(broken[1], "beam", bad);
  window->load_items();
  window->load_items();
  // Two boxes from before plus one for the returned failure make three. The second of the two
  // loads meets the same list and adds none.
  EXPECT_EQ(dialogs.records().size(), 3u);
}

TEST_F(ItemRoadTest, IssueTexts) {
  // Each case feeds one payload to the description. Values that are blank after trimming, zero or
  // false count as empty, and the next field is tried: a mark of two blanks falls through to "Lt
  // 3". With no usable field the id is named, and with neither id nor type only a dash is left. A
  // type without a display name, such as floor_finish, is shown as it is.
  const struct {
    const char* name;
    long long id;
    const char* type;
    const char* payload;
    const char* text;
  } cases[] = {
      {"unknown type by id", 7, "floor_finish", R"({"ffMark":"F-1"})", "floor_finish [ID 7]: boom"},
      {"mark first", 3, "beam", R"({"floor":"Lt 2","mark":" B-7 "})", "Beam [B-7]: boom"},
      {"zero and false are empty", 3, "slab", R"({"mark":0,"name":false,"gridAxis":"A"})", "Slab [A]: boom"},
      {"numbers as text", 3, "wall", R"({"grid":2.5})", "Wall [2.5]: boom"},
      {"blank values", 4, "column", R"({"mark":"  ","to":"Lt 3"})", "Column [Lt 3]: boom"},
      {"not a map", 9, "stairs", R"([1,2])", "Stair [ID 9]: boom"},
      {"no id, no identity", 0, "", R"({})", "-: boom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ItemRecord item;
    item.id = c.id;
    item.element_type = c.type;
    item.data = Json::parse(c.payload);
    EXPECT_EQ(window->_describe_item_load_issue(item, "boom"), c.text);
  }

  // A stored item of a type the window does not compute.
  const long long id = db->add_item(project_id, "floor_finish", Json{{"ffMark", "F-1"}});
  // Goes the whole way through a load, where the type is refused before any calculation. The line
  // has the same form as the ones above, with the real reason in place of "boom".
  const QStringList issues = window->load_items();
  ASSERT_EQ(issues.size(), 1);
  EXPECT_EQ(issues[0], QString("floor_finish [ID %1]: Tipe elemen tidak dikenali: floor_finish").arg(id));
}

TEST_F(ItemRoadTest, SettingsReachTheNextRecalculation) {
  db->add_item(project_id, "slab", slab_payload("S-1"));
  window->load_items();
  ASSERT_EQ(window->current_items().size(), 1u);
  // The reference length for the default grade of 390, taken before any setting is touched. The
  // last check of this test has to come back to exactly this value.
  const double length_390 = total_bar_length(window->current_items()[0]);
  ASSERT_GT(length_390, 0.0);

  BexSettingsPanel* panel = window->bex_settings;
  ASSERT_NE(panel, nullptr);
  panel->steel_grade->setCurrentIndex(0);  // 240
  EXPECT_EQ(window->calculator->steel_grade, 240) << "pushed into the calculator at once";
  EXPECT_EQ(db->get_bex_settings()["steel_grade"], 240);
  // Exact equality is right here: the result has not been computed again, so the very same numbers
  // are added up.
  EXPECT_EQ(total_bar_length(window->current_items()[0]), length_390) << "the results wait for the next recalculation";

  window->recalculate_all_existing_items();
  EXPECT_EQ(window->toast_text(), "Semua item existing berhasil dihitung ulang");
  EXPECT_EQ(window->status_text(), QString("Project: Gedung Uji %1 | Items: 1").arg(counter));
  const double length_240 = total_bar_length(window->current_items()[0]);
  EXPECT_NE(length_240, length_390);

  panel->splice_overlap_combo->setCurrentIndex(0);
  panel->cover_above_ground->setValue(4.0);
  EXPECT_EQ(window->calculator->splice_overlap_factor, 1.0);
  // The panel takes centimetres and the calculator holds metres: 4.0 cm becomes 0.04.
  EXPECT_DOUBLE_EQ(window->calculator->cover_above_ground_m, 0.04);
  window->load_items();
  // Here load_items alone brings the new settings into the results, without the explicit
  // recalculation used above.
  EXPECT_NE(total_bar_length(window->current_items()[0]), length_240);

  // A stored grade of 400 is read as 390 by the panel and so by the calculator.
  db->save_bex_settings(Json{{"steel_grade", 400}});
  // The settings were saved behind the panel's back, so it has to read them again before the load
  // can hand them on.
  panel->load_settings();
  window->load_items();
  EXPECT_EQ(window->calculator->steel_grade, 390);
  // The saved settings named only the grade. The splice factor and the cover set above must
  // therefore have gone back to their defaults, or the length could not match the first one.
  EXPECT_EQ(total_bar_length(window->current_items()[0]), length_390);
}

TEST_F(ItemRoadTest, ColumnGroupsAreNormalisedTogether) {
  // The two columns share the base mark C-01 but differ in size, height and floor, which makes
  // them one group for the normalisation.
  const Json first = Json{{"colMark", "C-01-1"}, {"colBaseMark", "C-01"}, {"colWidth", 0.4}, {"colDepth", 0.4},
                          {"colHeight", 3.5}, {"colFloor", "Lt 1"}};
  const Json second = Json{{"colMark", "C-01-2"}, {"colBaseMark", "C-01"}, {"colWidth", 0.3}, {"colDepth", 0.3},
                           {"colHeight", 3.0}, {"colFloor", "Lt 2"}};
  const Json round = Json{{"roundColMark", "RC-1"}, {"roundColDiameter", 0.4}};
  const long long first_id = db->add_item(project_id, "column", first);
  // Stored between the two columns on purpose: the group must be found across a row of another
  // type, and the results must still come out in stored order.
  db->add_item(project_id, "roundcolumn", round);
  const long long second_id = db->add_item(project_id, "column", second);
  window->load_items();
  ASSERT_EQ(window->current_items().size(), 3u);
  // The expected sources come from the engine function itself, called with the window's own
  // calculator and the two columns alone. Their positions 0 and 1 correspond to the results 0 and
  // 2.
  const std::vector<Json> expected = engine::normalize_column_group_sources(*window->calculator, {first, second});
  EXPECT_EQ(window->current_items()[0].source_data, expected[0]);
  EXPECT_EQ(window->current_items()[1].source_data, round) << "round columns take no part";
  EXPECT_EQ(window->current_items()[2].source_data, expected[1]);
  EXPECT_EQ(window->current_items()[0].source_item_id, first_id);
  EXPECT_EQ(window->current_items()[2].source_item_id, second_id);
  EXPECT_EQ(db->get_items(project_id)[2].data, second) << "the store is not touched";
}

// The window recomputes from the store's own list, shared and only read: a commit (with its
// column normalisation or without) leaves a list held across it as it was, the store's rows
// as they were written, and the results those of a full recompute of the rows.
TEST_F(ItemRoadTest, ACommitRecomputesFromTheStoresListAndLeavesItAsItWas) {
  const Json first = Json{{"colMark", "C-01-1"}, {"colBaseMark", "C-01"}, {"colWidth", 0.4}, {"colDepth", 0.4},
                          {"colHeight", 3.5}, {"colFloor", "Lt 1"}};
  Json second = Json{{"colMark", "C-01-2"}, {"colBaseMark", "C-01"}, {"colWidth", 0.3}, {"colDepth", 0.3},
                     {"colHeight", 3.0}, {"colFloor", "Lt 2"}};
  db->add_item(project_id, "column", first);
  db->add_item(project_id, "beam", beam_payload("B-1"));
  db->add_item(project_id, "column", second);
  window->load_items();
  // Turns a list into a JSON value with its own copies of id, type and data, so a later comparison
  // can show a change made inside the list itself.
  const auto rows = [](const std::vector<ItemRecord>& items) {
    Json all = Json::array();
    for (const ItemRecord& item : items) all.push_back({item.id, item.element_type, item.data});
    return all;
  };
  struct Case {
    const char* name;
    Json payload;
  };
  // Changed only after the earlier version was stored, so this payload meets an existing row and
  // counts as an update.
  second["colHeight"] = 3.2;
  // The payload goes to the window without a sender while the beam tab is current, so it has to
  // name its own type or it would be taken for a beam.
  second["__element_type__"] = "column";
  const std::vector<Case> cases = {{"a beam", beam_payload("B-1", 0.3)}, {"a column of a family", second}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The shared pointer keeps this list alive through the commit. Its content is copied before
    // the commit, because comparing the list with itself afterwards would prove nothing.
    const std::shared_ptr<const std::vector<ItemRecord>> held = db->get_items_view(project_id);
    const Json held_rows = rows(*held);
    window->on_item_added(test.payload);
    EXPECT_EQ(rows(*held), held_rows) << "the list held across the commit";
    // Guards against an empty success: if the commit wrote nothing, the unchanged list would say
    // little.
    EXPECT_NE(rows(items()), held_rows) << "the commit was written";
    EXPECT_EQ(items()[2].data.value("colMark", ""), "C-01-2") << "the store keeps the rows as written";
    // A new window has no earlier results to build on, so its load computes every row and serves
    // as the measure for the window that only took a commit.
    std::unique_ptr<RecordingWindow> fresh(test::make_window());
    fresh->load_project(project_id);
    ASSERT_EQ(window->current_items().size(), fresh->current_items().size());
    for (std::size_t i = 0; i < fresh->current_items().size(); ++i) {
      EXPECT_EQ(window->current_items()[i].source_data, fresh->current_items()[i].source_data) << i;
      EXPECT_EQ(total_bar_length(window->current_items()[i]), total_bar_length(fresh->current_items()[i])) << i;
    }
    fresh->setAttribute(Qt::WA_DeleteOnClose, false);
    fresh->close();
  }
}

// An open leaves some work for after its paint (the kept templates' texts, the store
// reader's clean-up, the toast). The user's first commit may come before that work ran or
// after it, and another connection may change the items and the templates in between: the
// store then holds the same rows and templates either way, the window shows what a fresh
// window computes from it, and the work that runs after such a commit changes nothing.
TEST_F(ItemRoadTest, TheFirstCommitAfterAnOpenIsTheSameBeforeAndAfterTheWorkLeftForAfterItsPaint) {
  // Takes its argument by value and strips the save time from the copy. Two runs save at different
  // moments, so the times would make equal templates look different.
  const auto without_times = [](Json templates) {
    for (auto& [type, families] : templates.items()) {
      for (auto& [family, value] : families.items()) value.erase(FAMILY_UPDATED_AT_FIELD);
    }
    return templates;
  };
  struct Outcome {
    Json rows = Json::array();
    Json templates;
    Json last_used;
    Json results = Json::array();
  };
  // Collects what the store holds and what the given window shows. Each row is a pair of type and
  // data, so index 1 in the checks below is the payload. Ids are left out, because every case has
  // its own project and so its own ids.
  const auto outcome_of = [&](long long project, const MainWindow& shown) {
    Outcome outcome;
    for (const ItemRecord& item : db->get_items(project)) outcome.rows.push_back({item.element_type, item.data});
    outcome.templates = without_times(db->get_setting(FAMILY_TEMPLATES_KEY));
    outcome.last_used = db->get_setting(LAST_USED_FAMILY_KEY);
    for (const engine::CalculationResult& result : shown.current_items()) {
      outcome.results.push_back({result.source_data, total_bar_length(result)});
    }
    return outcome;
  };
  const auto close = [](RecordingWindow* closing) {
    closing->setAttribute(Qt::WA_DeleteOnClose, false);
    closing->close();
    delete closing;
  };
  struct Case {
    const char* name;
    bool work_ran;
    bool other_connection_writes;
  };
  const std::vector<Case> cases = {{"before the work, store unchanged", false, false},
                                   {"after the work, store unchanged", true, false},
                                   {"before the work, another connection wrote", false, true},
                                   {"after the work, another connection wrote", true, true}};
  // Keeps the first outcome for each value of the flag. The second case with the same flag is
  // compared with it, which sets before and after the work side by side for the same store
  // content.
  std::map<bool, Outcome> first_of;  // by other_connection_writes
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Templates belong to the store and not to a project, so what the case before learned has to
    // be cleared.
    db->set_setting(FAMILY_TEMPLATES_KEY, Json::object());
    db->set_setting(LAST_USED_FAMILY_KEY, Json::object());
    const long long project = db->create_project(std::string("Buka Pertama ") + test.name);
    db->add_item(project, "beam", beam_payload("FA-01-1"));
    db->add_item(project, "beam", beam_payload("FA-01-2", 0.3));
    const long long other_beam = db->add_item(project, "beam", beam_payload("FB-01-1"));
    db->add_item(project, "slab", slab_payload("FS-01-1"));
    // The earlier window is opened and closed before the tested one, so the templates are already
    // stored when that one opens.
    close([&] {
      RecordingWindow* earlier = test::make_window();  // an earlier session's open stored the templates
      earlier->load_project(project);
      return earlier;
    }());

    RecordingWindow* opened = test::make_window();
    opened->load_project(project);
    // load_project has returned, but no events have been processed since, so the work put off
    // until after the paint must still be waiting.
    ASSERT_FALSE(opened->toast_made()) << "nothing ran after a paint yet";
    if (test.work_ran) {
      opened->repaint();
      // The 1000 is an upper limit in milliseconds, not a wait: the call returns as soon as no
      // events are pending.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
      ASSERT_TRUE(opened->toast_made()) << "the work left for after the paint ran";
    }
    if (test.other_connection_writes) {
      // Writes with plain SQL on a second connection, past the window and the store's own item and
      // setting methods. Anything kept in memory since the open is now out of date.
      SQLite::Database other = db->_connection();
      SQLite::Statement item(other, "UPDATE items SET data = ? WHERE id = ?");
      item.bind(1, beam_payload("FB-01-1", 0.4).dump());
      item.bind(2, static_cast<int64_t>(other_beam));
      item.exec();
      Json templates = db->get_setting(FAMILY_TEMPLATES_KEY);
      // Needed before the write below, because indexing a missing key would quietly create it and
      // hide that the open had stored no template.
      ASSERT_TRUE(templates["beam"].contains("FB-01"));
      templates["beam"]["FB-01"]["beamHeight"] = 0.7;
      SQLite::Statement written(other, "UPDATE app_settings SET value = ? WHERE key = ?");
      written.bind(1, templates.dump(1));
      written.bind(2, FAMILY_TEMPLATES_KEY);
      written.exec();
    }
    opened->on_item_added(beam_payload("FA-01-1", 0.35));
    const Outcome committed = outcome_of(project, *opened);
    ASSERT_EQ(committed.rows.size(), 4u) << "an update";
    EXPECT_EQ(committed.rows[0][1].value("beamWidth", 0.0), 0.35);
    EXPECT_EQ(committed.rows[2][1].value("beamWidth", 0.0), test.other_connection_writes ? 0.4 : 0.25);
    // The other connection set the template's height to 0.7, but the stored beam FB-01-1 still has
    // 0.5. The reload inside the commit learns from the items, so 0.5 comes back.
    EXPECT_EQ(committed.templates["beam"]["FB-01"].value("beamHeight", 0.0), 0.5) << "learned from the stored item";
    // The family's last stored member, FA-01-2, has a width of 0.3. The 0.35 of the committed
    // member wins because its template is saved after the reload.
    EXPECT_EQ(committed.templates["beam"]["FA-01"].value("beamWidth", 0.0), 0.35) << "the commit's own template";

    // In the cases that committed early, the waiting work runs only now. It must not put back
    // anything it picked up before the commit.
    opened->repaint();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
    const Outcome later = outcome_of(project, *opened);
    EXPECT_EQ(later.rows, committed.rows) << "the work after the commit writes no item";
    EXPECT_EQ(later.templates, committed.templates) << "nor any template";
    EXPECT_EQ(later.results, committed.results);

    // A fresh window's open is a reload of its own, which gives each family its last
    // stored item's template again: it comes last.
    RecordingWindow* fresh = test::make_window();
    fresh->load_project(project);
    EXPECT_EQ(committed.results, outcome_of(project, *fresh).results) << "as a fresh window computes them";
    close(fresh);
    close(opened);

    // try_emplace leaves an existing entry alone and reports added as false, so the first case of
    // each pair only stores its outcome and the second is measured against it.
    const auto [first, added] = first_of.try_emplace(test.other_connection_writes, committed);
    if (!added) {
      EXPECT_EQ(committed.rows, first->second.rows);
      EXPECT_EQ(committed.templates, first->second.templates);
      EXPECT_EQ(committed.last_used, first->second.last_used);
      EXPECT_EQ(committed.results, first->second.results);
    }
  }
}

TEST_F(ItemRoadTest, FormsReceiveTheResultsOfEveryReload) {
  db->add_item(project_id, "beam", beam_payload("B-1"));
  db->add_item(project_id, "beam", beam_payload("B-2"));
  window->load_items();
  ASSERT_FALSE(beam->synced_counts.empty());
  // The last recorded count equals the two stored beams, so the form was handed the results of
  // this load.
  EXPECT_EQ(beam->synced_counts.back(), 2u);
}

TEST_F(ItemRoadTest, FamilyTemplatesFollowCommitsAndReloads) {
  beam->submit(beam_payload("FT-01-2", 0.3));
  // The family of FT-01-2 is FT-01: the member number after the last dash is dropped.
  EXPECT_EQ(get_family_template(db, "beam", "FT-01")["beamWidth"], 0.3);
  EXPECT_EQ(get_last_used_family(db, "beam"), "FT-01");
  ASSERT_FALSE(beam->restored.empty()) << "the family template is applied to the sender";
  // The restored payload carries the family's mark, not the member mark FT-01-2 that was just
  // submitted.
  EXPECT_EQ(beam->restored.back()["beamMark"], "FT-01");

  // A reload gives each family the template of its last stored item.
  db->add_item(project_id, "beam", beam_payload("FT-01-3", 0.45));
  db->add_item(project_id, "beam", beam_payload("FU-01-1", 0.2));
  db->add_item(project_id, "slab", slab_payload("FS-01-1"));
  // The three items above were added past the commit, so any change in the templates comes from
  // this load alone.
  window->load_items();
  EXPECT_EQ(get_family_template(db, "beam", "FT-01")["beamWidth"], 0.45);
  EXPECT_EQ(get_family_template(db, "beam", "FU-01")["beamWidth"], 0.2);
  // FU-01-1 was stored after the FT-01 beams, so it decides the last used beam family. The slab
  // stored later does not disturb it, because the last used family is kept per type.
  EXPECT_EQ(get_last_used_family(db, "beam"), "FU-01");
  EXPECT_EQ(get_last_used_family(db, "slab"), "FS-01");

  // A commit saves its payload's template after the reload's: the committed member wins
  // over the family's last stored one, until the next reload.
  beam->submit(beam_payload("FT-01-2", 0.35));
  EXPECT_EQ(items().size(), 4u) << "an update";
  EXPECT_EQ(get_family_template(db, "beam", "FT-01")["beamWidth"], 0.35);
  EXPECT_EQ(get_family_template(db, "beam", "FU-01")["beamWidth"], 0.2);
  EXPECT_EQ(get_last_used_family(db, "beam"), "FT-01");
  EXPECT_EQ(beam->restored.back()["beamWidth"], 0.35);
  window->load_items();
  // Back to 0.45: FT-01-3 is still the last stored member of the family, and the commit in between
  // changed FT-01-2 in place without moving it to the end.
  EXPECT_EQ(get_family_template(db, "beam", "FT-01")["beamWidth"], 0.45);
  EXPECT_EQ(get_last_used_family(db, "beam"), "FU-01");
}

TEST_F(ItemRoadTest, SettingsDialogOfTheWindow) {
  window->calculator->set_steel_grade(1);  // whatever the calculator holds is replaced on close
  // A QPointer empties itself when the dialog is destroyed, so a second dialog that happened to
  // get the same address could not pass as the first one.
  QPointer<QDialog> first;
  // The answer is queued before the call, since show_bex_settings_dialog returns only after the
  // dialog has been answered. The function runs while the dialog is open and can work its panel as
  // a user would.
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    first = &shown;
    auto* panel = shown.findChild<BexSettingsPanel*>();
    EXPECT_EQ(panel, window->bex_settings.data());
    if (panel) panel->loss_concrete->setValue(7.0);
    return int(QDialog::Accepted);
  }));
  window->show_bex_settings_dialog();
  // The calculator was set to 1 beforehand, so finding 390 shows that closing the dialog pushed
  // the panel's grade into it.
  EXPECT_EQ(window->calculator->steel_grade, 390);
  EXPECT_EQ(db->get_bex_settings()["loss_concrete"], 7.0);
  EXPECT_EQ(window->bex_settings->get_loss_factors().concrete, 7.0);

  dialogs.push(ScriptedAnswer::dialog([&](QDialog& shown) {
    EXPECT_EQ(&shown, first.data()) << "one dialog for the window's life";
    return int(QDialog::Rejected);
  }));
  // Saved straight to the store while the panel still shows 7.0. Only a panel that reads the store
  // again on opening can give 3.0.
  db->save_bex_settings(Json{{"loss_concrete", 3.0}});
  window->show_bex_settings_dialog();
  EXPECT_EQ(window->bex_settings->get_loss_factors().concrete, 3.0) << "reloaded from the store on opening";
  EXPECT_EQ(dialogs.records_of(DialogKind::ModalDialog).size(), 2u);

  // Without a panel the window must answer with a warning instead of opening a dialog. The count
  // of warnings is exact because this test raises no other.
  window->bex_settings = nullptr;
  window->show_bex_settings_dialog();
  ASSERT_EQ(dialogs.records_of(DialogKind::Warning).size(), 1u);
  EXPECT_EQ(dialogs.records_of(DialogKind::Warning)[0].title, "Bex Setting");
  EXPECT_EQ(dialogs.records_of(DialogKind::Warning)[0].text, "Panel Bex Setting belum siap.");
}

TEST_F(ItemRoadTest, FamilySyncEqualsSavingEveryItemInTurn) {
  // A local list that hides the fixture's items(). These records are handed directly to the sync
  // and are not written to the store.
  std::vector<ItemRecord> items;
  auto item = [&](const std::string& type, Json data) {
    ItemRecord record;
    record.id = static_cast<long long>(items.size()) + 1;
    record.element_type = type;
    record.data = std::move(data);
    items.push_back(std::move(record));
  };
  item("beam", beam_payload("SQ-01-1", 0.25));
  item("slab", slab_payload("SQ-S-1"));
  item(" Beam ", beam_payload("SQ-02-1", 0.3));
  // SQ-01 appears again after SQ-02. Its template must come from this later item, and it must also
  // become the last used beam family, so a sync that grouped by first appearance would fail.
  item("beam", beam_payload("SQ-01-2", 0.4));
  // An empty mark gives no family and an empty type gives no place to store one; the two records
  // test that both ways of saving pass over the same items.
  item("slab", Json{{"slabMark", ""}});
  item("", beam_payload("SQ-09-1"));
  item("column", Json{{"colMark", "SQ-C-1"}, {"colWidth", 0.5}});
  auto stored_state = [&] {
    Json templates = db->get_setting(FAMILY_TEMPLATES_KEY, Json::object());
    for (auto& [type, families] : templates.items()) {
      for (auto& [family, payload] : families.items()) payload.erase(FAMILY_UPDATED_AT_FIELD);
    }
    return templates.dump() + db->get_setting(LAST_USED_FAMILY_KEY, Json::object()).dump();
  };
  // A family that none of the items belongs to. It is there before both runs, so a sync that
  // replaced the stored templates instead of adding to them would lose it and differ.
  const Json earlier = Json{{"beam", {{"SQ-OLD", {{"beamWidth", 0.1}}}}}};

  // Saves the items one by one, then puts the same starting state back and lets the window save
  // them in one go. Without the second reset the sync would find its work already done, and the
  // comparison would hold even if it did nothing.
  const auto sync_both_ways = [&] {
    db->set_setting(FAMILY_TEMPLATES_KEY, earlier);
    db->set_setting(LAST_USED_FAMILY_KEY, Json::object());
    for (const ItemRecord& record : items) {
      // The single saves get the type trimmed and in lower case, so " Beam " counts as beam; the
      // sync has to arrive at the same on its own from the raw record.
      const QString type = to_qstring(record.element_type).trimmed().toLower();
      const QString family = save_family_template(db, type, record.data);
      // An item without a family must not change which family was used last.
      if (!family.isEmpty()) save_last_used_family(db, type, family);
    }
    const std::string one_by_one = stored_state();
    db->set_setting(FAMILY_TEMPLATES_KEY, earlier);
    db->set_setting(LAST_USED_FAMILY_KEY, Json::object());
    window->_sync_family_templates_from_items(items);
    EXPECT_EQ(stored_state(), one_by_one);
  };
  sync_both_ways();
  // Again with items changed in place, their marks and types too, as a later reload meets them.
  items[3].data["beamWidth"] = 0.45;
  // The ids stay the same while the content changes, so a sync that recognised items by id alone
  // would keep the old families. The last record also becomes a slab of family SQ-01, a name the
  // beams use too, which checks that the types are kept apart.
  items[1].data["slabMark"] = "SQ-T-1";
  items[6].element_type = "slab";
  items[6].data = slab_payload("SQ-01-1");
  sync_both_ways();
}

}  // namespace
}  // namespace kalvoro::ui
