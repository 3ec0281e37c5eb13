// The project session without a window: what it holds after open, recompute, reference
// and workbook reads, and that clearing leaves nothing behind.
#include <gtest/gtest.h>

#include <QDir>

#include <SQLiteCpp/Database.h>

#include <functional>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/engine/calculator.h"
#include "core/engine/constants.h"
#include "core/store/database.h"
#include "support/element_payloads.h"
#include "support/test_env.h"
#include "ui/shell/project_session.h"

namespace kalvoro::ui {
namespace {

using ::kalvoro::test::beam_b01;

// Each test works on a project of its own in the store that get_database() hands out, with a
// session already opened on it. Tests write rows through db, let the session recompute them with
// calculator, and compare what it holds with expected values or with a second session that starts
// from nothing.
class ProjectSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = &get_database();
    project_id = db->create_project("Sesi Uji " + std::to_string(++counter), "Bandung", std::string("2026-01-02"));
    session.set_store(db);
    session.open(project_id, db->get_project(project_id));
  }

  // Static, because the test framework builds a new fixture object for each test: a plain member
  // would start at 0 every time and each project would be named "Sesi Uji 1".
  static inline int counter = 0;
  Database* db = nullptr;
  long long project_id = 0;
  ProjectSession session;
  engine::Calculator calculator;
};

// Four rows go in, two of which cannot be calculated. The failing rows must not stop the ones
// after them: the slab, stored last, still ends up at index 1 of the results, right behind the
// first beam, while the two failures come back as text in the order of their rows.
TEST_F(ProjectSessionTest, RecomputeRebuildsEveryStoredItemInOrderAndDescribesTheRest) {
  const long long first = db->add_item(project_id, "beam", beam_b01());
  const long long unknown = db->add_item(project_id, "floor_finish", Json{{"ffMark", "F-1"}});
  Json broken = beam_b01({{"beamMark", "B-02"}});
  // Text where a number belongs. The store takes the row as it is, so the failure shows up only in
  // the recompute, and the message has to quote the offending value.
  broken["beamWidth"] = "lebar";
  const long long broken_id = db->add_item(project_id, "beam", broken);
  const long long last = db->add_item(project_id, "slab", ::kalvoro::test::element_payload("slab"));

  std::size_t seen = 0;
  // The hook's count includes the two rows that later fail, which is why it is 4 while only 2
  // results remain.
  const QStringList issues =
      session.recompute_items(calculator, [&](const std::vector<ItemRecord>& stored) { seen = stored.size(); });
  EXPECT_EQ(seen, 4u) << "the hook sees every stored item before any calculation";
  ASSERT_EQ(session.items().size(), 2u);
  EXPECT_EQ(session.items()[0].element_key, "beam");
  EXPECT_EQ(session.items()[0].source_item_id, first);
  EXPECT_EQ(session.items()[0].source_data["beamMark"], "B-01");
  EXPECT_EQ(session.items()[1].source_item_id, last);
  ASSERT_EQ(issues.size(), 2);
  EXPECT_EQ(issues[0], QString("floor_finish [ID %1]: Tipe elemen tidak dikenali: floor_finish").arg(unknown));
  EXPECT_EQ(issues[1], QString("Beam [ID %1]: Nilai beamWidth bukan angka: \"lebar\"").arg(broken_id));

  // Reported once per distinct list; an empty list forgets.
  EXPECT_TRUE(session.issues_are_new(issues));
  EXPECT_FALSE(session.issues_are_new(issues));
  // The whole list is compared, not its single messages: a list that only lost an entry, and so
  // says nothing unseen, still counts as new.
  EXPECT_TRUE(session.issues_are_new({issues[0]}));
  EXPECT_FALSE(session.issues_are_new({}));
  EXPECT_FALSE(session.reported_issues().has_value());

  // The store is the only truth: a second recompute starts afresh.
  db->delete_all_items(project_id);
  // The session still held two results before this call, so results that were merely added to or
  // left standing would show here.
  EXPECT_TRUE(session.recompute_items(calculator).isEmpty());
  EXPECT_TRUE(session.items().empty());
}

// What a result shows, as text, to compare a recompute that kept results with a full one.
std::vector<std::string> fingerprint(const std::vector<engine::CalculationResult>& results) {
  std::vector<std::string> lines;
  for (const engine::CalculationResult& result : results) {
    // dump() is part of the line because it tells 5 from 5.0, which the JSON type's own comparison
    // calls equal. std::to_string writes six decimals, so smaller differences in volume, formwork
    // or length go unnoticed.
    std::string line = result.element_key + '|' + std::to_string(result.source_item_id.value_or(0)) + '|' +
                       result.source_data.dump() + '|' + result.code + '|' + result.mark + '|' +
                       std::to_string(result.qty) + '|' + std::to_string(result.volume) + '|' +
                       std::to_string(result.formwork);
    // The steel items are read through their pointers, so two sessions holding separate objects
    // with the same values give the same text. Whether an object was reused has to be tested on
    // the pointer itself.
    for (const engine::SteelItemPtr& steel : result.steel) {
      line += '|' + steel->type + ':' + std::to_string(steel->dia) + 'x' + std::to_string(steel->qty) + '@' +
              std::to_string(steel->len);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The results of a fresh session's recompute of the stored project.
std::vector<std::string> full_recompute(Database* db, long long project_id, const engine::Calculator& calculator) {
  // A session just made has no earlier results to fall back on, so this is the yardstick for the
  // sessions that do. It must get the same calculator as the session under test, or a changed
  // cover default would make the two differ for no fault of the reuse.
  ProjectSession fresh(db);
  fresh.open(project_id, db->get_project(project_id));
  fresh.recompute_items(calculator);
  return fingerprint(fresh.items());
}

TEST_F(ProjectSessionTest, RecomputeThatKeepsUnchangedResultsEqualsAFullOne) {
  const long long beam = db->add_item(project_id, "beam", beam_b01());
  db->add_item(project_id, "column", ::kalvoro::test::element_payload("column"));
  const long long slab = db->add_item(project_id, "slab", ::kalvoro::test::element_payload("slab"));
  const auto full = [&] { return full_recompute(db, project_id, calculator); };
  const auto again = [&] {
    // Setting aside empties items(), yet the next recompute may still draw on those results. Each
    // call of this lambda therefore runs the reuse path, while full() never does.
    session.set_aside_items();
    EXPECT_TRUE(session.items().empty()) << "set aside until the recompute";
    EXPECT_TRUE(session.recompute_items(calculator).isEmpty());
    return fingerprint(session.items());
  };
  session.recompute_items(calculator);
  // The pointer is remembered, not its values. Equal text cannot tell a kept result from one
  // calculated again to the same numbers; an equal pointer can.
  const auto first = session.items().front().steel.front();

  // Unchanged: the very results are kept.
  EXPECT_EQ(again(), full());
  EXPECT_EQ(session.items().front().steel.front(), first);

  // Add, update (to a value that compares equal as a number but is stored as another
  // kind), delete, a changed setting, and results replaced from outside.
  db->add_item(project_id, "beam", beam_b01({{"beamMark", "B-07"}}));
  EXPECT_EQ(again(), full());
  Json wider = beam_b01();
  wider["beamWidth"] = 0.35;
  db->update_item(beam, "beam", wider);
  EXPECT_EQ(again(), full());
  // The beam is still the first row but its width changed, so its steel must be new objects. The
  // same pointer here would mean an outdated result was kept.
  EXPECT_NE(session.items().front().steel.front(), first);
  Json slab_payload = ::kalvoro::test::element_payload("slab");
  slab_payload["slabLength"] = 5.0;
  db->update_item(slab, "slab", slab_payload);
  EXPECT_EQ(again(), full());
  // The rows now stand as beam, column, slab, B-07, so index 2 is the slab. A reuse test based on
  // plain JSON equality would keep the old result, with the length still held as an integer, and
  // fail here.
  EXPECT_TRUE(session.items()[2].source_data["slabLength"].is_number_float());
  db->delete_item(beam);
  EXPECT_EQ(again(), full());
  ASSERT_EQ(session.items().size(), 3u);

  const auto covered = fingerprint(session.items());
  // No row changes in this step, only the calculator. Looking at rows alone would keep every
  // result, so the settings have to count in the decision as well.
  calculator.set_cover_defaults(Json(4.0), Json(9.0));
  // Makes sure the new covers do alter some result; without that, the comparison on the next line
  // would pass even if the setting were ignored.
  EXPECT_NE(again(), covered);
  EXPECT_EQ(fingerprint(session.items()), full());
  calculator.set_cover_defaults(Json(2.5), Json(7.0));
  // The results leave the session, one gets a mark that no stored row has, and they are handed
  // back. The recompute must not take such results for its own, or "dari luar" would survive.
  std::vector<engine::CalculationResult> replaced = session.take_items();
  replaced.front().mark = "dari luar";
  session.set_items(std::move(replaced));
  EXPECT_EQ(again(), full());
}

// Results kept where they stand while the items stand as the results do: an item that
// starts failing in the middle of the list and is mended, two at once, an item added and
// deleted, and rows of unknown revision (a list read elsewhere), each step against a full
// recompute, issues alike, and a step unchanged after each.
TEST_F(ProjectSessionTest, ResultsKeptInPlaceFollowItemsThatFailAndMend) {
  std::vector<long long> ids;
  for (const char* mark : {"B-01", "B-02", "B-03", "B-04"}) ids.push_back(db->add_item(project_id, "beam", beam_b01({{"beamMark", mark}})));
  const long long slab = db->add_item(project_id, "slab", ::kalvoro::test::element_payload("slab"));
  Json broken = beam_b01({{"beamMark", "B-02"}});
  broken["beamWidth"] = "lebar";
  const auto full_issues = [&] {
    ProjectSession fresh(db);
    fresh.open(project_id, db->get_project(project_id));
    return fresh.recompute_items(calculator);
  };
  const auto check = [&](const char* step, bool unknown_revisions = false) {
    SCOPED_TRACE(step);
    // The first pass has to take in the change just made; the second finds nothing changed and
    // must arrive at the same results and issues from what the first one left.
    for (int pass = 0; pass < 2; ++pass) {
      session.set_aside_items();
      std::vector<ItemRecord> items = db->get_items(project_id);
      if (unknown_revisions) {
        // With every revision at 0 a row's revision says nothing about whether it changed. The
        // step that uses this comes right after ids[3] got a new width, so keeping results on the
        // strength of equal revisions would be caught.
        for (ItemRecord& item : items) item.revision = 0;
      }
      EXPECT_EQ(session.recompute_items(calculator, items), full_issues());
      EXPECT_EQ(fingerprint(session.items()), full_recompute(db, project_id, calculator));
    }
  };
  session.recompute_items(calculator);
  check("first");
  db->update_item(ids[1], "beam", broken);
  check("one fails");
  // This row changes its type as well as its data, and ids[1] is still broken, so two neighbouring
  // rows are now without a result and the slab's result stands two places ahead of its row.
  db->update_item(ids[2], "floor_finish", Json{{"ffMark", "F-1"}});
  check("another fails");
  db->update_item(ids[1], "beam", beam_b01({{"beamMark", "B-02"}, {"beamWidth", 0.35}}));
  check("one mended");
  db->update_item(ids[2], "beam", beam_b01({{"beamMark", "B-03"}}));
  check("all mended");
  db->update_item(ids[0], "beam", broken);
  db->update_item(slab, "slab", broken);
  check("the first and the last fail");
  db->update_item(ids[0], "beam", beam_b01());
  db->update_item(slab, "slab", ::kalvoro::test::element_payload("slab"));
  check("both mended");
  const long long added = db->add_item(project_id, "beam", beam_b01({{"beamMark", "B-05"}}));
  check("one added");
  db->delete_item(added);
  check("it deleted");
  db->update_item(ids[3], "beam", beam_b01({{"beamMark", "B-04"}, {"beamWidth", 0.4}}));
  check("rows of unknown revision", true);
  check("read again by revision");
}

// The stored items hold just a column_id and the whole sketch, so sizes and bars have to come from
// the sketch row with that id. The test checks that a change inside the sketch is noticed for each
// item that carries it.
TEST_F(ProjectSessionTest, SketchedColumnsKeepOnlyResultsOfUnchangedSketches) {
  // Three columns of a grid sketch of six, each carrying the whole sketch; two of one family.
  Json rows = Json::array();
  // Rows 0 and 1 share the base mark K-01 and are marked K-01-1 and K-01-2; row 2 is K-03 with the
  // mark K-03-1. The bar count is 8 + 2 * i, so 8, 10 and 12 for the three columns that are
  // stored.
  for (int i = 0; i < 6; ++i) {
    rows.push_back({{"column_id", "k-" + std::to_string(i)},
                    {"colBaseMark", i < 2 ? "K-01" : "K-0" + std::to_string(i + 1)},
                    {"colMark", i < 2 ? "K-01-" + std::to_string(i + 1) : "K-0" + std::to_string(i + 1) + "-1"},
                    {"colGrid", "A" + std::to_string(i)},
                    {"width", 0.4},
                    {"depth", 0.4},
                    {"total_height", 3.5},
                    {"segments", Json::array({{{"from_level", "GF"}, {"to_level", "LT1"}, {"height", 3.5},
                                               {"main_bar", 8 + 2 * i}, {"main_dia", 16}}})}});
  }
  const auto column = [](int i, const Json& sketch) {
    return Json{{"column_id", "k-" + std::to_string(i)}, {"colSketchColumns", sketch}};
  };
  std::vector<long long> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(db->add_item(project_id, "column", column(i, rows)));
  // Stops the test if the equal sketches are not read as one shared value, since the steps below
  // would then pass without touching the case they are for.
  ASSERT_TRUE(db->get_items(project_id)[0].shared_value_number("colSketchColumns")) << "read as one shared text";
  const auto full = [&] { return full_recompute(db, project_id, calculator); };
  const auto again = [&] {
    session.set_aside_items();
    EXPECT_TRUE(session.recompute_items(calculator).isEmpty());
    return fingerprint(session.items());
  };
  session.recompute_items(calculator);
  EXPECT_EQ(again(), full());

  // A sketch edited for one member, then for the template member, a row written as a real
  // where it was an integer, and all members alike again.
  Json wider = rows;
  wider[0]["width"] = 0.6;
  db->update_item(ids[0], "column", column(0, wider));
  EXPECT_EQ(again(), full());
  // Items 0 and 1 now carry the same edited sketch and item 2 the old one, so the three copies
  // disagree about row 0 although each item names a different column.
  db->update_item(ids[1], "column", column(1, wider));
  EXPECT_EQ(again(), full());
  Json real_bars = wider;
  // Row 1 had 8 + 2 * 1 = 10 bars as an integer. 10.0 equals it as a number but is written
  // differently, so the result must carry the new form.
  real_bars[1]["segments"][0]["main_bar"] = 10.0;
  db->update_item(ids[1], "column", column(1, real_bars));
  EXPECT_EQ(again(), full());
  for (int i = 0; i < 3; ++i) db->update_item(ids[i], "column", column(i, rows));
  EXPECT_EQ(again(), full());
  EXPECT_EQ(again(), full());
}

TEST_F(ProjectSessionTest, ResultsKeptByRevisionFollowEveryChangeOfTheFile) {
  const Json column_payload = ::kalvoro::test::element_payload("column");
  const long long beam = db->add_item(project_id, "beam", beam_b01());
  std::vector<long long> columns;
  for (int member = 1; member <= 3; ++member) {
    Json column = column_payload;
    column["colMark"] = "KF-01-" + std::to_string(member);
    columns.push_back(db->add_item(project_id, "column", column));
  }
  const long long slab = db->add_item(project_id, "slab", ::kalvoro::test::element_payload("slab"));
  const auto full = [&] { return full_recompute(db, project_id, calculator); };
  const auto again = [&] {
    session.set_aside_items();
    EXPECT_TRUE(session.recompute_items(calculator).isEmpty());
    return fingerprint(session.items());
  };
  // Another connection's write, as another program (or a copy of this one) would make it.
  const auto elsewhere = [&](const std::string& sql) {
    // The write goes past the store object, on a connection that is closed again when the lambda
    // ends. Nothing done through db announces it; the session can learn of it only from what it
    // reads next.
    SQLite::Database other(db->db_path(), SQLite::OPEN_READWRITE);
    other.exec(sql);
  };
  // The JSON is put between single quotes as it is, so the payloads used here must not contain an
  // apostrophe.
  const auto set_data = [&](long long item, const Json& data) {
    return "UPDATE items SET data = '" + data.dump() + "' WHERE id = " + std::to_string(item);
  };
  Json wider = beam_b01();
  wider["beamWidth"] = 0.4;
  Json taller = column_payload;
  taller["colMark"] = "KF-01-1";
  taller["colHeight"] = 4.5;
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // The cases run in this order on one project, and each starts from what the one before left:
  // once the third has run, columns[2] is gone for the rest.
  const std::vector<Case> cases = {
      {"a beam written by another connection", [&] { elsewhere(set_data(beam, wider)); }},
      {"the family's template column written by another connection", [&] { elsewhere(set_data(columns[0], taller)); }},
      {"a column deleted by another connection", [&] { elsewhere("DELETE FROM items WHERE id = " + std::to_string(columns[2])); }},
      {"a commit whose COMMIT failed", [&] {
         // A deferred foreign key is checked at COMMIT, not at the insert. The row for project
         // 999999 is therefore accepted inside the transaction and makes the commit itself fail.
         elsewhere("CREATE TABLE IF NOT EXISTS commit_check "
                   "(project_id INTEGER REFERENCES projects(id) DEFERRABLE INITIALLY DEFERRED)");
         Json longer = ::kalvoro::test::element_payload("slab");
         longer["slabLength"] = 9.0;
         EXPECT_THROW(db->in_one_transaction([&] {
           db->update_item(slab, "slab", longer);
           db->update_item(columns[1], "column", taller);
           // The session now holds results of rows that will never be committed. After the
           // rollback the loop's next recompute has to drop them, even though they were correct
           // when they were made.
           EXPECT_EQ(again(), full()) << "inside the transaction, as it reads the store";
           db->_lease().connection().exec("INSERT INTO commit_check VALUES (999999)");
         }), OperationError);
       }},
      {"a column written under the store on its own connection",
       [&] { db->_lease().connection().exec(set_data(columns[1], column_payload)); }},
  };
  session.recompute_items(calculator);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Gives the session current results before the change, so that there is something outdated it
    // could wrongly keep afterwards.
    EXPECT_EQ(again(), full());
    test.change();
    EXPECT_EQ(again(), full());
    EXPECT_EQ(again(), full()) << "once more, unchanged";
  }
}

TEST_F(ProjectSessionTest, ReferencesAndLinkedWorkbookAreReadFromTheStore) {
  EXPECT_FALSE(session.primary_reference().has_value());
  EXPECT_FALSE(session.linked_workbook().linked());
  db->add_project_reference(project_id, "/gambar/denah.pdf");
  const long long second = db->add_project_reference(project_id, "/gambar/potongan.pdf");
  session.refresh_references();
  ASSERT_EQ(session.references().size(), 2u);
  ASSERT_TRUE(session.primary_reference().has_value());
  db->set_primary_project_reference(project_id, second);
  // The promotion was written through db and not through the session, so the session is told to
  // read again before its primary is checked.
  session.refresh_references();
  EXPECT_EQ(session.primary_reference()->id, second);

  const QString workbook = QDir(to_qstring(::kalvoro::test::make_temp_dir("session").string())).filePath("uji.xlsx");
  // Linked and existing are separate: a stored path is enough for linked(), while exists looks for
  // the file, which this test never creates.
  session.store_linked_workbook(workbook, QString("2026-01-03 10:00:00"));
  const ExcelLinkInfo link = session.linked_workbook();
  EXPECT_TRUE(link.linked());
  EXPECT_FALSE(link.exists) << "nothing was written at the path";
  EXPECT_EQ(link.path, workbook);
  EXPECT_EQ(link.last_export, std::optional<std::string>("2026-01-03 10:00:00"));

  session.clear();
  EXPECT_FALSE(session.has_project());
  EXPECT_TRUE(session.references().empty());
  EXPECT_FALSE(session.linked_workbook().linked());
  session.refresh_references();  // nothing to read without a project
  EXPECT_TRUE(session.references().empty());
}

}  // namespace
}  // namespace kalvoro::ui
