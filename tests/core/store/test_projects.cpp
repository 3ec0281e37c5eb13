// Project rows: creation, reading and listing, edits in the right archive state, links,
// hard delete, clone, and the update time that every change to a project's rows bumps.
#include <functional>
#include <regex>

#include "core/common/errors.h"
#include "core/store/store_sql.h"
#include "store_fixture.h"

namespace kalvoro::test {
namespace {

namespace fs = std::filesystem;

// Checks the shape only: date and time separated by one space, with no fraction or zone, as in
// "2024-05-06 07:08:09".
const std::regex kLocalStamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");

using ProjectsTest = StoreTest;

TEST_F(ProjectsTest, CreateFillsDefaultsAndNormalisesScope) {
  // With only a name given, every other field must come from a default.
  long long plain = db().create_project("Gedung A");
  auto project = db().get_project(plain);
  ASSERT_TRUE(project);
  EXPECT_EQ(project->name, "Gedung A");
  EXPECT_EQ(project->location, "-");
  EXPECT_EQ(project->date, store::local_today_text());
  EXPECT_EQ(project->scope, "structure");
  EXPECT_FALSE(project->is_archived);
  EXPECT_FALSE(project->archived_at || project->excel_file_path || project->project_file_path);

  // An empty date counts as not given.
  EXPECT_EQ(db().get_project(db().create_project("Tanpa tanggal", "-", ""))->date, store::local_today_text());

  // Scope is trimmed and lowercased, and what is then empty becomes "structure": " Architecture "
  // gives "architecture", "   " gives "structure".
  const std::pair<const char*, const char*> scopes[] = {
      {" Architecture ", "architecture"}, {"", "structure"}, {"   ", "structure"}, {"STRUCTURE", "structure"}};
  for (const auto& [given, expected] : scopes) {
    long long id = db().create_project("P", "Bogor", "2024-02-29", given);
    EXPECT_EQ(db().get_project(id)->scope, expected) << given;
    EXPECT_EQ(db().get_project(id)->date, "2024-02-29");
  }
}

TEST_F(ProjectsTest, StoredNullsReadAsDocumented) {
  // Written in plain SQL, because the point is NULL in columns that create_project fills in.
  exec("INSERT INTO projects (name, scope, is_archived, excel_export_initialized) VALUES ('N', NULL, NULL, NULL)");
  auto project = db().get_project(1);
  ASSERT_TRUE(project);
  EXPECT_EQ(project->scope, "structure");
  EXPECT_FALSE(project->is_archived);
  EXPECT_FALSE(project->excel_export_initialized);
  // An unset time stays in the map as null, while a record from get_project has no item count and
  // so leaves that key out.
  Json map = project->to_json();
  EXPECT_TRUE(map["archived_at"].is_null());
  EXPECT_FALSE(map.contains("item_count"));
}

TEST_F(ProjectsTest, ArchivedProjectsAreHiddenUnlessAsked) {
  long long active = db().create_project("Aktif");
  long long archived = db().create_project("Arsip");
  db().archive_project(archived);

  // By default an archived project looks the same as a missing one; the second argument of the
  // next call lifts that.
  EXPECT_FALSE(db().get_project(archived));
  auto record = db().get_project(archived, true);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->is_archived);
  EXPECT_TRUE(record->archived_at.has_value());

  auto names = [](const std::vector<ProjectRecord>& projects) {
    std::vector<std::string> out;
    for (const auto& p : projects) out.push_back(p.name);
    return out;
  };
  // The first flag adds archived projects to the active ones, and the second leaves only the
  // archived ones.
  EXPECT_EQ(names(db().list_projects()), std::vector<std::string>{"Aktif"});
  EXPECT_EQ(names(db().list_projects(false, true)), std::vector<std::string>{"Arsip"});
  // Only the size is checked, because the order of the two depends on their update times.
  EXPECT_EQ(names(db().list_projects(true)).size(), 2u);
  EXPECT_EQ(db().get_active_project()->id, active);

  // Restoring has to clear both the flag and the archive time.
  db().restore_project(archived);
  record = db().get_project(archived);
  ASSERT_TRUE(record);
  EXPECT_FALSE(record->is_archived);
  EXPECT_FALSE(record->archived_at.has_value());
}

TEST_F(ProjectsTest, ListsGoByUpdateTimeThenHighestIdAndCountItems) {
  long long first = db().create_project("Satu");
  long long second = db().create_project("Dua");
  long long third = db().create_project("Tiga");
  db().add_item(first, "beam", Json::object());
  db().add_item(first, "beam", Json::object());
  // Equal update times: the highest id leads.
  exec("UPDATE projects SET updated_at = '2024-01-01 00:00:00'");
  std::vector<ProjectRecord> projects = db().list_projects();
  ASSERT_EQ(projects.size(), 3u);
  // With all times equal the order is third, second, first, the reverse of creation.
  EXPECT_EQ(projects[0].id, third);
  EXPECT_EQ(projects[2].id, first);
  // The count belongs to each project: two for the one given items, zero for one without.
  EXPECT_EQ(projects[2].item_count, 2);
  EXPECT_EQ(projects[0].item_count, 0);

  // Moves these two behind the first project, which keeps 2024-01-01. That works only while
  // kOldTime is earlier than that date.
  backdate(third);
  backdate(second);
  // A real edit stamps the present time, which brings the third project from the bottom to the
  // top.
  db().update_project(third, {.location = "Baru"});
  EXPECT_EQ(db().list_projects().front().id, third);
  backdate(third);
  // With the third one set back again, the first leads by its 2024-01-01. The other two tie at
  // kOldTime, so the lower id, the second, comes last.
  EXPECT_EQ(db().list_projects().front().id, first);
  EXPECT_EQ(db().get_active_project()->id, first);
  EXPECT_EQ(db().list_projects().back().id, second);
}

TEST_F(ProjectsTest, ActiveProjectIsAbsentWhenNoneOrTheStoreFails) {
  EXPECT_FALSE(db().get_active_project());
  db().create_project("P");
  // Renaming the table makes every query on it fail while the store itself stays open.
  exec("ALTER TABLE projects RENAME TO projects_gone");
  // get_active_project turns a store failure into "no project", whereas list_projects lets it
  // through as an exception.
  EXPECT_FALSE(db().get_active_project());
  EXPECT_THROW(db().list_projects(), OperationError);
}

TEST_F(ProjectsTest, UpdateWritesOnlyGivenFieldsOfActiveProjects) {
  long long id = db().create_project("Lama", "Depok", "2024-01-01");
  backdate(id);
  // An update with no fields writes nothing, not even the update time, so the project does not
  // move in the lists.
  db().update_project(id, {});
  EXPECT_EQ(updated_at(id), kOldTime);

  // Fields left out of the braces keep their stored values; the scope gets the same trimming and
  // lowercasing as on creation.
  db().update_project(id, {.name = "Baru", .scope = " Architecture"});
  auto project = db().get_project(id);
  EXPECT_EQ(project->name, "Baru");
  EXPECT_EQ(project->location, "Depok");
  EXPECT_EQ(project->date, "2024-01-01");
  EXPECT_EQ(project->scope, "architecture");
  EXPECT_NE(project->updated_at, kOldTime);

  db().archive_project(id);
  // Edits and links on an archived project are ignored without an error, so the checks below must
  // still find the old values.
  db().update_project(id, {.name = "Diubah", .location = "X"});
  db().set_project_excel_link(id, "/tmp/a.xlsx");
  db().set_project_file_link(id, "/tmp/a.dvk");
  db().archive_project(id);  // already archived: archived_at stays
  auto archived = db().get_project(id, true);
  EXPECT_EQ(archived->name, "Baru");
  EXPECT_EQ(archived->location, "Depok");
  EXPECT_FALSE(archived->excel_file_path || archived->project_file_path);

  db().restore_project(id);
  db().restore_project(id);  // already active: nothing
  EXPECT_FALSE(db().get_project(id)->is_archived);
  db().update_project(987654, {.name = "missing"});  // no such project: no error
}

TEST_F(ProjectsTest, WorkbookLinkKeepsThePathTextAndDefaults) {
  long long id = db().create_project("P");
  // The path is tidied as text only: the doubled slash and the "./" go, but it stays relative. The
  // missing name is taken from the last part of the path, and the missing time is the present.
  db().set_project_excel_link(id, "exports//gedung/./rekap.xlsx", std::nullopt, std::nullopt, false);
  auto project = db().get_project(id);
  EXPECT_EQ(project->excel_file_path, "exports/gedung/rekap.xlsx");
  EXPECT_EQ(project->excel_file_name, "rekap.xlsx");
  ASSERT_TRUE(project->excel_last_export);
  EXPECT_TRUE(std::regex_match(*project->excel_last_export, kLocalStamp));
  EXPECT_FALSE(project->excel_export_initialized);

  db().set_project_excel_link(id, "/x/kosong.xlsx", "", "");  // empty texts count as not given
  project = db().get_project(id);
  EXPECT_EQ(project->excel_file_name, "kosong.xlsx");
  EXPECT_TRUE(std::regex_match(*project->excel_last_export, kLocalStamp));

  db().set_project_excel_link(id, "/x/y.xlsx", "nama.xlsx", "2024-05-06 07:08:09");
  project = db().get_project(id);
  EXPECT_EQ(project->excel_file_name, "nama.xlsx");
  EXPECT_EQ(project->excel_last_export, "2024-05-06 07:08:09");
  // The last argument was left out here, and its default marks the export as initialised; the
  // first call had to pass false to avoid that.
  EXPECT_TRUE(project->excel_export_initialized);

  // Clearing takes back the initialised flag along with the path, name and time.
  db().clear_project_excel_link(id);
  project = db().get_project(id);
  EXPECT_FALSE(project->excel_file_path || project->excel_file_name || project->excel_last_export);
  EXPECT_FALSE(project->excel_export_initialized);
}

TEST_F(ProjectsTest, FileLinkIsResolvedAndFoundWithoutAsciiCase) {
  fs::path real = folder_ / "Proyek" / "Gedung.dvk";
  write_file(real, "{}");
  // A second way to the same file, through a linked folder, to show that stored paths are resolved
  // on disk.
  fs::create_directory_symlink(folder_ / "Proyek", folder_ / "tautan");
  long long id = db().create_project("P");
  // Unlike the workbook link, which is only tidied as text, this path goes through the link and
  // the "." to the real file, so different spellings of one file end up equal.
  db().set_project_file_link(id, (folder_ / "tautan" / "." / "Gedung.dvk").string());
  auto project = db().get_project(id);
  EXPECT_EQ(project->project_file_path, fs::canonical(real).string());
  EXPECT_EQ(project->project_file_name, "Gedung.dvk");
  ASSERT_TRUE(project->project_file_last_saved);
  EXPECT_TRUE(std::regex_match(*project->project_file_last_saved, kLocalStamp));

  // Only folder_ goes through canonical(), which needs an existing path; on a case-sensitive disk
  // PROYEK/gedung.DVK does not exist. The lookup therefore has to match by text, ignoring ASCII
  // case.
  std::string other_case = (fs::canonical(folder_) / "PROYEK" / "gedung.DVK").string();
  ASSERT_TRUE(db().find_project_by_file_path(other_case));
  EXPECT_EQ(db().find_project_by_file_path(other_case)->id, id);
  EXPECT_FALSE(db().find_project_by_file_path((folder_ / "lain.dvk").string()));

  // The most recently touched of two linked projects wins; archived ones only on request.
  long long newer = db().create_project("Q");
  // The date given here is the file's last-saved time, not the update time that decides between
  // the two projects.
  db().set_project_file_link(newer, real.string(), "x.dvk", "2024-01-01 00:00:00");
  // Puts the older project clearly behind, so the result does not hang on two changes made at
  // almost the same moment.
  backdate(id);
  EXPECT_EQ(db().find_project_by_file_path(real.string())->id, newer);
  db().archive_project(newer);
  // With the newer one archived, the lookup falls back to the other project linked to the same
  // file.
  EXPECT_EQ(db().find_project_by_file_path(real.string())->id, id);
  db().archive_project(id);
  EXPECT_FALSE(db().find_project_by_file_path(real.string()));
  EXPECT_TRUE(db().find_project_by_file_path(real.string(), true));

  // Restored first, because get_project below would otherwise return nothing for an archived
  // project.
  db().restore_project(id);
  db().clear_project_file_link(id);
  EXPECT_FALSE(db().get_project(id)->project_file_path);
}

TEST_F(ProjectsTest, DeleteRemovesTheProjectWithEverythingItOwns) {
  long long doomed = db().create_project("Hapus");
  long long kept = db().create_project("Tetap");
  // Both projects get the same rows, one in each dependent table, so each table starts with two.
  for (long long id : {doomed, kept}) {
    db().add_item(id, "beam", {{"beamMark", "B-01"}});
    db().save_project_draft(id, "beam", {{"a", 1}});
    db().add_project_reference(id, "denah.pdf");
    db().save_architecture_floor_finish_types(id, Json::array({{{"type_name", "F"}}}));
    db().save_architecture_wall_finish_types(id, Json::array({{{"type_name", "W"}}}));
  }
  db().delete_project(doomed);
  // Deleting an id that does not exist is no error and must not touch other rows.
  db().delete_project(424242);
  // Asks for archived projects too, to tell a real deletion from archiving.
  EXPECT_FALSE(db().get_project(doomed, true));
  for (const char* table : {"items", "project_drafts", "project_references", "architecture_floor_finish_types",
                            "architecture_wall_finish_types"}) {
    // One row must remain: two would mean the deleted project left something behind, and zero that
    // the other project lost its row as well.
    EXPECT_EQ(count_rows(table), 1) << table;
  }
  EXPECT_EQ(db().get_items(kept).size(), 1u);
}

// A source project with rows of every kind plus a workbook link and a file link, so the tests can
// tell what a clone takes over from what it leaves.
class CloneTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    source_ = db().create_project("Sumber", "Solo", "2024-03-01", "architecture");
    db().add_item(source_, "masonry_wall", {{"mwMark", "W-01"}, {"len", 2.0}});
    db().add_item(source_, "ceiling", {{"ceilMark", "CL-01"}});
    db().save_project_draft(source_, "ceiling", {{"ceilMark", "CL-02"}});
    db().add_project_reference(source_, "/gambar/a.pdf");
    // The primary is the second of three references, so its place at the head of the copy's list
    // cannot come from the order of adding.
    db().add_project_reference(source_, "/gambar/b.dwg", {.revision = "R2", .is_primary = true});
    db().add_project_reference(source_, "/gambar/c.png", {.notes = "foto"});
    db().save_architecture_floor_finish_types(source_, Json::array({{{"type_name", "Granit 60"}, {"category", "lantai"}}}));
    db().save_architecture_wall_finish_types(source_, Json::array({{{"type_name", "Keramik"}}}));
    db().set_project_excel_link(source_, "/x/rekap.xlsx");
    db().set_project_file_link(source_, (folder_ / "sumber.dvk").string());
  }
  // The trigger in the halfway test writes this id as 1, so the source must be the first project
  // created.
  long long source_ = 0;
};

TEST_F(CloneTest, CopiesRowsButNotLinksOrArchiveState) {
  // An archived source can still be cloned, and the copy must come out active: the get_project
  // call below does not ask for archived ones.
  db().archive_project(source_);
  long long copy = db().clone_project(source_, "Salinan", "Klaten");
  auto project = db().get_project(copy);
  ASSERT_TRUE(project);
  EXPECT_EQ(project->name, "Salinan");
  EXPECT_EQ(project->location, "Klaten");
  // The source is dated 2024-03-01. No date was passed, so the copy gets today's, while the scope
  // is taken from the source.
  EXPECT_EQ(project->date, store::local_today_text());
  EXPECT_EQ(project->scope, "architecture");
  EXPECT_FALSE(project->excel_file_path || project->project_file_path || project->excel_last_export);

  std::vector<ItemRecord> items = db().get_items(copy);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].element_type, "masonry_wall");
  EXPECT_EQ(items[0].data, (Json{{"mwMark", "W-01"}, {"len", 2.0}}));
  EXPECT_EQ(items[1].element_type, "ceiling");
  EXPECT_EQ(db().get_project_drafts(copy), db().get_project_drafts(source_));

  std::vector<ReferenceRecord> references = db().list_project_references(copy);
  ASSERT_EQ(references.size(), 3u);
  EXPECT_EQ(references[0].file_name, "b.dwg");
  EXPECT_TRUE(references[0].is_primary);
  EXPECT_EQ(references[0].revision, "R2");
  // Exactly one copied reference is primary, as in the source.
  EXPECT_FALSE(references[1].is_primary || references[2].is_primary);

  ASSERT_EQ(db().list_architecture_floor_finish_types(copy).size(), 1u);
  EXPECT_EQ(db().list_architecture_floor_finish_types(copy)[0].category, "lantai");
  EXPECT_EQ(db().list_architecture_wall_finish_types(copy).size(), 1u);
}

TEST_F(CloneTest, MissingSourceRaises) {
  try {
    db().clone_project(777, "X");
    FAIL();
  } catch (const InvalidInputError& error) {
    // A missing source counts as invalid input, and the message ends with the id that was asked
    // for.
    EXPECT_STREQ(error.what(), "Project source tidak ditemukan: 777");
  }
}

TEST_F(CloneTest, FailureHalfwayLeavesNoNewProject) {
  // The copy's references are refused, after its project and items were written.
  exec("CREATE TRIGGER refuse_copy BEFORE INSERT ON project_references WHEN NEW.project_id <> 1 "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  long long projects_before = count_rows("projects");
  long long items_before = count_rows("items");
  // ABORT undoes only the refused insert, so the copy's project and items can disappear only
  // through the rollback of the whole clone.
  EXPECT_THROW(db().clone_project(source_, "Gagal"), OperationError);
  EXPECT_EQ(count_rows("projects"), projects_before);
  EXPECT_EQ(count_rows("items"), items_before);
  // The one draft left is the source's own.
  EXPECT_EQ(count_rows("project_drafts"), 1);
}

// Every change to a project's rows moves the project to the top of the lists.
TEST_F(StoreTest, EveryChangeToAProjectsRowsBumpsItsUpdateTime) {
  long long project = db().create_project("P");
  long long item = db().add_item(project, "beam", Json::object());
  long long reference = db().add_project_reference(project, "a.pdf");
  // A second reference is needed because the list below makes this one primary and then deletes
  // the other.
  long long second_reference = db().add_project_reference(project, "b.pdf");
  db().save_project_draft(project, "beam", Json::object());

  struct Change {
    const char* name;
    std::function<void()> run;
  };
  // The order matters, since all entries share one project: the item is updated before all items
  // are deleted, the "column" draft is saved before it is removed, and the project is archived
  // before it is restored.
  const Change changes[] = {
      {"add_item", [&] { db().add_item(project, "column", Json::object()); }},
      {"update_item", [&] { db().update_item(item, "beam", {{"a", 1}}); }},
      {"delete_all_items", [&] { db().delete_all_items(project); }},
      {"save_project_draft", [&] { db().save_project_draft(project, "column", Json::object()); }},
      {"delete_project_draft", [&] { db().delete_project_draft(project, "column"); }},
      {"set_primary_project_reference", [&] { db().set_primary_project_reference(project, second_reference); }},
      {"delete_project_reference", [&] { db().delete_project_reference(reference); }},
      {"add_project_reference", [&] { db().add_project_reference(project, "c.pdf"); }},
      {"save floor types", [&] { db().save_architecture_floor_finish_types(project, Json::array()); }},
      {"save wall types", [&] { db().save_architecture_wall_finish_types(project, Json::array()); }},
      {"update_project", [&] { db().update_project(project, {.location = "Medan"}); }},
      {"set_project_excel_link", [&] { db().set_project_excel_link(project, "a.xlsx"); }},
      {"set_project_file_link", [&] { db().set_project_file_link(project, "a.dvk"); }},
      {"clear_project_excel_link", [&] { db().clear_project_excel_link(project); }},
      {"clear_project_file_link", [&] { db().clear_project_file_link(project); }},
      {"archive_project", [&] { db().archive_project(project); }},
      {"restore_project", [&] { db().restore_project(project); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // Set back before each change, so a bump left by the previous entry cannot pass for this
    // one's.
    backdate(project);
    change.run();
    EXPECT_NE(updated_at(project), kOldTime);
  }
  // delete_item last: the item must still exist for the earlier changes.
  long long last = db().add_item(project, "beam", Json::object());
  // Adding the item has itself bumped the time, so it is set back once more before the deletion.
  backdate(project);
  db().delete_item(last);
  EXPECT_NE(updated_at(project), kOldTime);
}

}  // namespace
}  // namespace kalvoro::test
