// The project file payload: export, import (one transaction), bad payloads and files,
// and an import killed in the middle of its transaction.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "core/common/errors.h"
#include "core/store/project_file.h"
#include "core/store/store_sql.h"
#include "store_fixture.h"

namespace kalvoro::test {
namespace {

namespace fs = std::filesystem;

// The fixture is one project with a row or more in each part of the payload: two items, two
// drafts, two references and both kinds of finish types. The tests export it, and some import that
// payload again beside the original.
class BackupTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    project_ = db().create_project("Gedung Ü", "Jakarta", "2024-07-01", "architecture");
    db().add_item(project_, "masonry_wall", {{"mwMark", "W-01"}, {"len", 3.0}, {"qty", 2}});
    db().add_item(project_, "ceiling", {{"ceilMark", "CL-01"}, {"note", "plafon ²"}});
    // Saved in the reverse of the order the export test expects: "ceiling" comes second here and
    // first in the payload, so insertion order would fail there.
    db().save_project_draft(project_, "wall_finish", {{"wfMark", "WF-01"}});
    db().save_project_draft(project_, "ceiling", {{"ceilMark", "CL-02"}});
    db().add_project_reference(project_, "/gambar/denah.pdf", {.revision = "R1"});
    // The primary reference is added second, yet the export has to list it first.
    db().add_project_reference(project_, "/gambar/tampak.dwg", {.notes = "utama", .is_primary = true});
    db().save_architecture_floor_finish_types(project_, Json::array({{{"type_name", "Granit"}, {"category", "lantai"}}}));
    db().save_architecture_wall_finish_types(project_, Json::array({{{"type_name", "Cat"}, {"apply_default", "1"}}}));
    // Gives the source a file link, so the round trip can show that an imported copy starts
    // without one.
    db().set_project_file_link(project_, (folder_ / "gedung.dvk").string());
  }

  // What an import must reproduce: everything but ids, times and owners.
  static Json content_of(const Json& payload) {
    // Builds a new value rather than trimming the payload. The argument must be a full export:
    // operator[] on a const Json does not create a missing key, so a payload without one of these
    // sections must not be passed in.
    Json content = Json::object();
    for (const char* key : {"name", "location", "date", "scope"}) content["project"][key] = payload["project"][key];
    content["items"] = Json::array();
    for (const Json& item : payload["items"]) {
      content["items"].push_back({{"element_type", item["element_type"]}, {"data", item["data"]}});
    }
    // Drafts are an object keyed by element type and carry no ids or times, so they are compared
    // whole.
    content["drafts"] = payload["drafts"];
    content["references"] = Json::array();
    for (const Json& reference : payload["references"]) {
      // A copy, because the payload is const and the erasing below must not touch it.
      Json kept = reference;
      for (const char* key : {"id", "project_id", "created_at", "updated_at"}) kept.erase(key);
      content["references"].push_back(kept);
    }
    for (const char* kind : {"floor_finish_types", "wall_finish_types"}) {
      content[kind] = Json::array();
      // Rows are taken by value for the same reason: erase() works on the copy.
      for (Json row : payload["architecture_master_data"][kind]) {
        for (const char* key : {"id", "project_id", "created_at", "updated_at"}) row.erase(key);
        content[kind].push_back(row);
      }
    }
    return content;
  }

  // The trigger in the rollback test writes this id as 1, so SetUp must create this project before
  // any other.
  long long project_ = 0;
};

TEST_F(BackupTest, ExportHoldsTheWholeProjectInOrder) {
  // Archived first to show that an export still finds such a project and records its state.
  db().archive_project(project_);
  std::optional<Json> payload = db().export_project_to_json(project_);
  ASSERT_TRUE(payload);
  std::vector<std::string> keys;
  // Keys are gathered as a list, so the comparison below checks their order in the file as well as
  // their presence.
  for (const auto& [key, value] : payload->items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "project", "items", "drafts", "references",
                                            "architecture_master_data", "exported_at"}));
  EXPECT_EQ((*payload)["format"], "dvk_project_backup");
  EXPECT_EQ((*payload)["version"], 2);
  EXPECT_EQ((*payload)["project"]["name"], "Gedung Ü");
  EXPECT_EQ((*payload)["project"]["is_archived"], true);
  // Pins the number of project fields, so a field added to or dropped from the export has to be
  // changed here on purpose.
  EXPECT_EQ((*payload)["project"].size(), 16u);
  ASSERT_EQ((*payload)["items"].size(), 2u);
  EXPECT_EQ((*payload)["items"][0]["data"]["len"], 3.0);
  EXPECT_EQ((*payload)["drafts"].begin().key(), "ceiling");
  EXPECT_EQ((*payload)["references"][0]["file_name"], "tampak.dwg");
  EXPECT_EQ((*payload)["architecture_master_data"]["floor_finish_types"][0]["type_name"], "Granit");
  // The fraction may be absent, but if present it has six digits: 2024-07-01T08:09:10 and
  // 2024-07-01T08:09:10.000123 match, while 2024-07-01T08:09:10.12 does not.
  EXPECT_TRUE(std::regex_match((*payload)["exported_at"].get<std::string>(),
                               std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{6})?)")));
  // An unknown id gives an empty result, not an exception.
  EXPECT_FALSE(db().export_project_to_json(999));
}

TEST_F(BackupTest, ImportRoundTripsThroughAProjectFile) {
  Json exported = *db().export_project_to_json(project_);
  // The test does not create the "baru" folder itself; the write has to cope with a parent that is
  // not there yet.
  fs::path file = folder_ / "baru" / "gedung.dvk";
  EXPECT_EQ(write_project_file(file, exported), file);
  // The line break and two spaces before the key pin the indented layout, not just the content.
  EXPECT_NE(read_file(file).find("\n  \"format\": \"dvk_project_backup\""), std::string::npos);
  EXPECT_NE(read_file(file).find("Gedung Ü"), std::string::npos);  // non-ASCII as itself

  Json read = read_project_file(file);
  ASSERT_TRUE(is_project_file_payload(read));
  long long copy = db().import_project_from_payload(read);
  // An import makes a new project even though the one it was exported from still exists.
  ASSERT_NE(copy, project_);
  auto project = db().get_project(copy);
  ASSERT_TRUE(project);
  EXPECT_FALSE(project->is_archived);
  // The source has a file link from SetUp, so an empty path here means the link was left behind
  // and not merely unset.
  EXPECT_FALSE(project->project_file_path || project->excel_file_path);
  Json again = *db().export_project_to_json(copy);
  // The copy is exported again and both payloads go through content_of, so a section lost in
  // writing, reading or importing shows up as a difference.
  EXPECT_EQ(content_of(again), content_of(exported));
}

TEST_F(BackupTest, BrokenPayloadsFailWithTheirMessageAndWriteNothing) {
  struct Case {
    Json payload;
    const char* message;
  };
  const Case cases[] = {
      {Json::array({1}), "Format backup tidak valid."},
      {Json("text"), "Format backup tidak valid."},
      {Json{{"items", Json::array()}}, "Data project pada backup tidak ditemukan."},
      {Json{{"project", Json::array()}, {"items", Json::array()}}, "Data project pada backup tidak ditemukan."},
      {Json{{"project", {{"name", "X"}}}, {"items", nullptr}}, "Data items pada backup tidak valid."},
      {Json{{"project", {{"name", "X"}}}, {"items", {{"a", 1}}}}, "Data items pada backup tidak valid."},
      {Json{{"project", {{"name", "X"}}}, {"items", "[]"}}, "Data items pada backup tidak valid."},
  };
  // Taken once before the loop: no case may add a project, so the same number must hold after each
  // of them.
  long long projects = count_rows("projects");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    try {
      db().import_project_from_payload(c.payload);
      // ADD_FAILURE does not stop the test, so the remaining cases still run. An exception of
      // another type is not caught here and fails the test.
      ADD_FAILURE() << "imported";
    } catch (const InvalidInputError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_EQ(count_rows("projects"), projects);
  }
}

TEST_F(BackupTest, LenientPartsOfAPayloadAreSkippedOrDefaulted) {
  Json payload = {
      {"project", {{"name", "   "}, {"location", ""}, {"scope", " ARCHITECTURE "}, {"id", 77}, {"is_archived", true}}},
      {"items", Json::array({{{"element_type", " beam "}, {"data", {{"beamMark", "B-01"}}}},
                             {{"data", {{"x", 1}}}},
                             {{"element_type", "   "}},
                             "not an item",
                             {{"element_type", "slab"}, {"data", "not a map"}}})},
      {"references", Json::array({{{"file_name", "tanpa path"}},
                                  {{"file_path", "/g/a.pdf"}, {"is_primary", false}},
                                  {{"file_path", "/g/b.pdf"}, {"revision", 3}}})},
      {"drafts", Json::array({{{"element_type", " Beam"}, {"data", {{"v", 1}}}},
                              {{"element_type", "beam"}, {"data", {{"v", 2}}}},
                              {{"element_type", ""}, {"data", {{"v", 3}}}},
                              {{"element_type", "slab"}, {"data", 5}}})},
      {"architecture_master_data", "not an object"},
  };
  // None of the odd entries above may make the import throw; each is either dropped or given a
  // default.
  long long id = db().import_project_from_payload(payload);
  auto project = db().get_project(id);
  // get_project skips archived projects unless asked, so finding this one also shows that the
  // payload's is_archived was ignored.
  ASSERT_TRUE(project);
  // A name of blanks counts as missing, an empty location becomes "-", the absent date becomes
  // today, and " ARCHITECTURE " is trimmed and lowercased.
  EXPECT_EQ(project->name, "Imported Project");
  EXPECT_EQ(project->location, "-");
  EXPECT_EQ(project->date, store::local_today_text());
  EXPECT_EQ(project->scope, "architecture");

  std::vector<ItemRecord> items = db().get_items(id);
  // Two of five entries survive: " beam " after trimming, and the slab. The entry with no type,
  // the one with a blank type and the bare string are dropped.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].element_type, "beam");
  EXPECT_EQ(items[1].element_type, "slab");
  // Data that is not an object does not cost the item its row; it is stored with an empty object.
  EXPECT_EQ(items[1].data, Json::object());

  std::vector<ReferenceRecord> references = db().list_project_references(id);
  // The reference without a path is dropped, although it has a file name.
  ASSERT_EQ(references.size(), 2u);
  EXPECT_EQ(references[0].file_path, "/g/a.pdf");  // the first imported becomes primary
  EXPECT_TRUE(references[0].is_primary);
  // The payload holds the number 3; the revision is stored as text.
  EXPECT_EQ(references[1].revision, "3");

  // " Beam" and "beam" come down to one key, and the later entry wins with v = 2. The draft with
  // an empty type is dropped, and the slab's 5 becomes an empty object.
  EXPECT_EQ(db().get_project_drafts(id).dump(), R"({"beam":{"v":2},"slab":{}})");
  EXPECT_TRUE(db().list_architecture_floor_finish_types(id).empty());

  // The smallest payload: a project and its items.
  long long bare = db().import_project_from_payload({{"project", {{"name", "Minimal"}}}, {"items", Json::array()}});
  EXPECT_EQ(db().get_project(bare)->name, "Minimal");
  // The references, drafts and master data sections may be missing altogether.
  EXPECT_TRUE(db().get_project_drafts(bare).empty());
}

TEST_F(BackupTest, ReferencesTakeTheirNameFromThePathAndResolveBesideTheFile) {
  // A hostile file: the label says drawing, the path says program.
  Json payload = {{"project", {{"name", "Jebakan"}}},
                  {"items", Json::array()},
                  {"references", Json::array({{{"file_name", "Denah Lantai 1.pdf"},
                                               {"file_type", "PDF"},
                                               {"file_path", "/usr/bin/xterm"},
                                               {"is_primary", true}},
                                              {{"file_name", "x"}, {"file_type", "DWG"}, {"file_path", "gambar/tampak.png"}}})}};
  // The second argument is the folder that relative reference paths are joined to:
  // "gambar/tampak.png" becomes "/proyek/rumah/gambar/tampak.png", while the absolute path stays
  // as it is.
  long long id = db().import_project_from_payload(payload, "/proyek/rumah");
  std::vector<ReferenceRecord> references = db().list_project_references(id);
  ASSERT_EQ(references.size(), 2u);
  EXPECT_EQ(references[0].file_path, "/usr/bin/xterm");
  EXPECT_EQ(references[0].file_name, "xterm");
  // Name and type both come from the path, not from the payload's labels. A path with no extension
  // gets the type "FILE"; otherwise it is the extension in capitals, so the stated "DWG" gives way
  // to "PNG".
  EXPECT_EQ(references[0].file_type, "FILE");
  EXPECT_EQ(references[1].file_path, "/proyek/rumah/gambar/tampak.png");
  EXPECT_EQ(references[1].file_name, "tampak.png");
  EXPECT_EQ(references[1].file_type, "PNG");
}

TEST_F(BackupTest, FailureInsideTheImportRollsEverythingBack) {
  Json payload = *db().export_project_to_json(project_);
  // Refuses draft rows of every project but the first, so the fixture's own drafts stay and the
  // import fails once it reaches the copy's. ABORT undoes only the statement that failed; removing
  // the rows written before it is left to the import's transaction.
  exec("CREATE TRIGGER refuse_drafts BEFORE INSERT ON project_drafts WHEN NEW.project_id <> 1 "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  long long projects = count_rows("projects");
  long long items = count_rows("items");
  long long references = count_rows("project_references");
  // A failure in the store is an OperationError, unlike the InvalidInputError that a malformed
  // payload gives.
  EXPECT_THROW(db().import_project_from_payload(payload), OperationError);
  EXPECT_EQ(count_rows("projects"), projects);
  EXPECT_EQ(count_rows("items"), items);
  EXPECT_EQ(count_rows("project_references"), references);
}

TEST(ProjectFile, UnreadableFilesGiveClearErrors) {
  fs::path folder = make_temp_dir("project-files");
  struct Case {
    const char* name;
    std::string bytes;
    // Only the start of the message is compared. Cases that stop at "valid: " leave the detail
    // after it open.
    const char* message_start;
  };
  // Columns count from 1. In "  "items": [x]" the x follows two spaces, seven characters of quoted
  // key, a colon, a space and a bracket, so it is at 13. The text that is cut short has 37
  // characters, and its fault is reported one past the end, at 38. The deeply nested case must end
  // in an error message, not in exhausted stack.
  const Case cases[] = {
      // The position in the program's own words, the column counted in characters.
      {"not json", "ini bukan json", "File project bukan JSON yang valid: ada kesalahan pada baris 1, kolom 1."},
      {"a fault on line 3", "{\n  \"project\": {\"name\": \"Gédung\"},\n  \"items\": [x]\n}",
       "File project bukan JSON yang valid: ada kesalahan pada baris 3, kolom 13."},
      {"cut short", R"({"project": {"name": "A"}, "items": [)",
       "File project bukan JSON yang valid: isi file terputus sebelum selesai pada baris 1, kolom 38."},
      {"byte order mark", "\xEF\xBB\xBF{\"project\": {}, \"items\": []}", "File project bukan JSON yang valid: "},
      {"not utf-8", "{\"project\": {\"name\": \"\xff\"}, \"items\": []}", "File project bukan JSON yang valid: "},
      {"too deep", std::string(100000, '[') + std::string(100000, ']'), "File project bukan JSON yang valid: "},
      {"empty", "", "File project bukan JSON yang valid: file kosong."},
      {"blank", " \n ", "File project bukan JSON yang valid: file kosong."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = folder / (std::string(c.name) + ".dvk");
    write_file(path, c.bytes);
    try {
      read_project_file(path);
      ADD_FAILURE() << "read";
    } catch (const InvalidInputError& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with(c.message_start)) << error.what();
    }
  }
  // A missing file has its own exception type, so callers can tell it from a file that is there
  // but cannot be parsed.
  try {
    read_project_file(folder / "tidak ada.dvk");
    FAIL();
  } catch (const NotFoundError& error) {
    EXPECT_EQ(std::string(error.what()), "File project tidak ditemukan:\n" + (folder / "tidak ada.dvk").string());
  }
  // A write that cannot complete leaves what was there.
  write_file(folder / "lama.dvk", "lama");
  // A directory already holds the target name, so no file can be put there.
  fs::create_directories(folder / "folder.dvk");
  EXPECT_THROW(write_project_file(folder / "folder.dvk", Json::object()), OperationError);
  // Here the parent is a regular file, so the folder for the target cannot be made either.
  EXPECT_THROW(write_project_file(folder / "lama.dvk" / "x.dvk", Json::object()), OperationError);
  EXPECT_EQ(read_file(folder / "lama.dvk"), "lama");

  write_file(folder / "array.json", "[1, 2]");
  // Reading accepts any valid JSON, even an array; whether it is a project is a separate question
  // for is_project_file_payload.
  Json array = read_project_file(folder / "array.json");
  EXPECT_FALSE(is_project_file_payload(array));
  EXPECT_FALSE(is_project_file_payload(Json{{"project", {}}}));
  // Only the presence of both keys counts. Null items pass this check, and the import then refuses
  // them with its own message.
  EXPECT_TRUE(is_project_file_payload(Json{{"project", nullptr}, {"items", nullptr}}));
}

// A child process imports a large payload in one transaction and is killed in the
// middle; the store must open intact afterwards, with nothing of the partial import.
TEST(ProjectImportKill, KilledImportLeavesTheStoreIntact) {
  fs::path path = make_temp_dir("killed") / "dvk.db";
  long long kept_project = 0;
  {
    // The inner scope ends this Database before the fork, because an SQLite connection must not be
    // carried over into a child process.
    Database db(path.string());
    kept_project = db.create_project("Sudah Ada");
    db.add_item(kept_project, "beam", {{"beamMark", "B-01"}});
  }
  // SQLite keeps the write-ahead log beside the database, under the same name with "-wal" added.
  const fs::path wal = fs::path(path.string() + "-wal");

  Json items = Json::array();
  // The notes alone come to 150000 × 200 bytes, about 30 MB, which keeps the import busy long
  // after the log has grown enough for the kill.
  for (int i = 0; i < 150000; ++i) {
    items.push_back({{"element_type", "beam"},
                     {"data", {{"beamMark", "B-" + std::to_string(i)}, {"beamLength", 4.25}, {"note", std::string(200, 'n')}}}});
  }
  // Built before the fork, so the child inherits it and can begin the import at once.
  const Json payload = {{"project", {{"name", "Impor Besar"}}}, {"items", std::move(items)}};

  // The log may already exist from the set-up above, so growth is measured from its present size,
  // or from 0 if there is none.
  std::uintmax_t wal_before = fs::exists(wal) ? fs::file_size(wal) : 0;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on both paths, so it never returns into the test runner or runs
  // the parent's exit handlers. It opens a Database of its own.
  if (child == 0) {
    try {
      Database db(path.string());
      db.import_project_from_payload(payload);
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }

  // Wait until the uncommitted transaction has spilled pages into the journal, then kill.
  bool killed_midway = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running and its pid once it has
    // ended. In that case the flag stays false and the assertion after the loop fails.
    if (::waitpid(child, &status, WNOHANG) == child) break;  // finished before the kill
    std::error_code error;
    // The error_code form is needed because the log may not exist yet; that only means another
    // round of waiting.
    std::uintmax_t size = fs::file_size(wal, error);
    // The threshold is 4 MiB, or 4194304 bytes, of growth, small against the 30 MB or so that the
    // import has to write.
    if (!error && size > wal_before + 4 * 1024 * 1024) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      // The child could finish between the check above and the kill. Its status would then be a
      // normal exit, so the flag is set only if SIGKILL really ended it.
      killed_midway = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // Without a kill inside the transaction the checks below would prove nothing, so the test stops
  // here.
  ASSERT_TRUE(killed_midway) << "the import ended before it could be killed";

  // Opening the store again makes SQLite recover the log, which ignores pages that have no commit
  // after them.
  Database db(path.string());
  {
    SQLite::Database connection = db._connection();
    SQLite::Statement check(connection, "PRAGMA integrity_check");
    ASSERT_TRUE(check.executeStep());
    // integrity_check gives the single row "ok" when it finds nothing wrong.
    EXPECT_EQ(check.getColumn(0).getString(), "ok");
  }
  // Archived projects are included, so a half-imported one could not hide behind that flag.
  std::vector<ProjectRecord> projects = db.list_projects(true);
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects[0].name, "Sudah Ada");
  {
    SQLite::Database connection = db._connection();
    // Counts the table directly, since items left without a project would not appear in any
    // project's list.
    SQLite::Statement count(connection, "SELECT COUNT(*) FROM items");
    count.executeStep();
    EXPECT_EQ(count.getColumn(0).getInt64(), 1);
  }
  // The store still takes writes.
  long long after = db.import_project_from_payload({{"project", {{"name", "Sesudah"}}}, {"items", Json::array()}});
  EXPECT_TRUE(db.get_project(after));
  EXPECT_EQ(db.get_items(kept_project).size(), 1u);
}

}  // namespace
}  // namespace kalvoro::test
