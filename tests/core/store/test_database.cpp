// Opening the store: location, schema with defaults and constraints, connection pragmas,
// migration of older stores, the process-wide instance and stores that cannot be used.
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <set>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "store_fixture.h"

namespace kalvoro::test {
namespace {

namespace fs = std::filesystem;

// Opens a connection of its own through _connection(). The filter drops SQLite's internal tables,
// such as sqlite_sequence, which AUTOINCREMENT brings along. Ordering by rowid lists the tables as
// sqlite_master recorded them, so comparing with a fixed list checks the order as well as the
// names.
std::vector<std::string> table_names(Database& db) {
  SQLite::Database connection = db._connection();
  SQLite::Statement statement(connection,
                              "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                              "ORDER BY rowid");
  std::vector<std::string> names;
  while (statement.executeStep()) names.push_back(statement.getColumn(0).getString());
  return names;
}

std::vector<std::string> columns_of(Database& db, const std::string& table) {
  SQLite::Database connection = db._connection();
  SQLite::Statement statement(connection, "SELECT name FROM pragma_table_info(?)");
  statement.bind(1, table);
  std::vector<std::string> names;
  while (statement.executeStep()) names.push_back(statement.getColumn(0).getString());
  return names;
}

// The raw calculation settings row 1 as stored.
Json raw_bex_row(Database& db) {
  SQLite::Database connection = db._connection();
  SQLite::Statement statement(connection, "SELECT * FROM bex_settings WHERE id = 1");
  Json row = Json::object();
  // A missing row 1 gives a JSON null, so callers assert is_object() before they look up columns.
  if (!statement.executeStep()) return nullptr;
  for (int i = 0; i < statement.getColumnCount(); ++i) {
    // The stored value's own type picks the JSON type, not the declared column type. A NULL
    // matches none of the branches and leaves its key out, so comparing that column with a number
    // later fails.
    const SQLite::Column column = statement.getColumn(i);
    if (column.isInteger()) {
      row[statement.getColumnName(i)] = column.getInt64();
    } else if (column.isFloat()) {
      row[statement.getColumnName(i)] = column.getDouble();
    } else if (!column.isNull()) {
      row[statement.getColumnName(i)] = column.getString();
    }
  }
  return row;
}

// Runs a fixture script through plain SQLite, so the file holds just what the script makes and
// nothing that Database would add. The connection closes on return, before the caller opens the
// path.
fs::path build_fixture_store(const std::string& script) {
  fs::path path = make_temp_dir("old-store") / "dvk.db";
  SQLite::Database connection(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  connection.exec(read_file(fixture_file("store/" + script)));
  return path;
}

// Checks the shape only: "2023-02-01 10:00:00" matches, but so would a month of 99. Used with
// regex_match, it must cover the whole string, so fractions of a second or a zone suffix fail.
const std::regex kUtcStamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");

using DatabaseTest = StoreTest;

TEST_F(DatabaseTest, FreshStoreHasEveryTableAndOneDefaultSettingsRow) {
  // The comparison is exact, so a new table has to be added here in the place where the schema
  // creates it.
  EXPECT_EQ(table_names(db()),
            (std::vector<std::string>{"projects", "items", "app_settings", "bex_settings", "project_references",
                                      "architecture_floor_finish_types", "architecture_wall_finish_types",
                                      "project_drafts", "architecture_material_library", "column_custom_profiles"}));
  EXPECT_EQ(columns_of(db(), "projects"),
            (std::vector<std::string>{"id", "name", "location", "date", "scope", "is_archived", "archived_at",
                                      "excel_file_path", "excel_file_name", "excel_last_export",
                                      "excel_export_initialized", "project_file_path", "project_file_name",
                                      "project_file_last_saved", "created_at", "updated_at"}));
  // The settings are read as row 1 elsewhere, so a fresh store must hold that row and no second
  // one.
  EXPECT_EQ(count_rows("bex_settings"), 1);
  Json row = raw_bex_row(db());
  ASSERT_TRUE(row.is_object());
  // These numbers are the defaults a fresh store starts with. The migration tests below expect
  // some of them again for columns that an older store lacked.
  EXPECT_EQ(row["loss_concrete"], 5.0);
  EXPECT_EQ(row["loss_steel"], 5.0);
  EXPECT_EQ(row["loss_formwork"], 10.0);
  EXPECT_EQ(row["steel_grade"], 390);
  EXPECT_EQ(row["reuse_plywood"], 8);
  EXPECT_EQ(row["reuse_wood"], 15);
  EXPECT_EQ(row["loss_stirrup"], 0);
  EXPECT_EQ(row["splice_overlap_factor"], 1.3);
  EXPECT_EQ(row["cover_above_ground_cm"], 2.5);
  EXPECT_EQ(row["cover_buried_cm"], 7.0);
}

TEST_F(DatabaseTest, ColumnDefaultsApplyToBareRows) {
  // Plain SQL instead of create_project, so that the values read below come from the column
  // defaults and not from the C++ code.
  exec("INSERT INTO projects (name) VALUES ('Bare')");
  SQLite::Database connection = db()._connection();
  SQLite::Statement project(connection,
                            "SELECT location, scope, is_archived, archived_at, excel_export_initialized, created_at, "
                            "updated_at FROM projects");
  ASSERT_TRUE(project.executeStep());
  EXPECT_EQ(project.getColumn(0).getString(), "-");
  EXPECT_EQ(project.getColumn(1).getString(), "structure");
  EXPECT_EQ(project.getColumn(2).getInt(), 0);
  // archived_at has no default: a project that was not archived holds NULL, not an empty string.
  EXPECT_TRUE(project.getColumn(3).isNull());
  EXPECT_EQ(project.getColumn(4).getInt(), 0);
  EXPECT_TRUE(std::regex_match(project.getColumn(5).getString(), kUtcStamp));
  EXPECT_TRUE(std::regex_match(project.getColumn(6).getString(), kUtcStamp));

  // Project 1 is the row inserted above, the first in a fresh store. The SELECT on projects is
  // still open here, which SQLite allows because the inserts use the same connection.
  connection.exec("INSERT INTO project_references (project_id, file_name, file_type, file_path) "
                  "VALUES (1, 'a', 'PDF', 'a.pdf')");
  connection.exec("INSERT INTO architecture_wall_finish_types (project_id, type_name) VALUES (1, 'W')");
  connection.exec("INSERT INTO column_custom_profiles (profile_name, points_json) VALUES ('L', '[]')");
  // A join without a condition over three tables of one row each gives 1 x 1 x 1 = 1 row, so a
  // single step reads all the defaults.
  SQLite::Statement others(connection,
                           "SELECT r.revision, r.notes, r.is_primary, w.finish_category, w.apply_default, "
                           "w.sort_order, c.shape_type FROM project_references r, "
                           "architecture_wall_finish_types w, column_custom_profiles c");
  ASSERT_TRUE(others.executeStep());
  EXPECT_EQ(others.getColumn(0).getString(), "");
  EXPECT_EQ(others.getColumn(1).getString(), "");
  EXPECT_EQ(others.getColumn(2).getInt(), 0);
  EXPECT_EQ(others.getColumn(3).getString(), "");
  EXPECT_EQ(others.getColumn(4).getString(), "");
  EXPECT_EQ(others.getColumn(5).getInt(), 0);
  EXPECT_EQ(others.getColumn(6).getString(), "polygon");
}

TEST_F(DatabaseTest, ConstraintsHold) {
  // Must come first: the statements below refer to project 1, and without it they would fail on
  // the foreign key instead of on the constraint they are meant to hit.
  long long project = db().create_project("P");
  // The inserts with two value lists test uniqueness within one statement: the second row collides
  // with the first, and SQLite then undoes the whole statement, so no row is left for the later
  // checks.
  const char* refused[] = {
      "INSERT INTO projects (name) VALUES (NULL)",
      "INSERT INTO items (project_id, element_type, data) VALUES (1, NULL, '{}')",
      "INSERT INTO items (project_id, element_type, data) VALUES (999, 'beam', '{}')",  // no such project
      "INSERT INTO project_references (project_id, file_name, file_type, file_path) VALUES (1, 'a', 'PDF', NULL)",
      "INSERT INTO project_drafts (project_id, element_type, data) VALUES (1, 'beam', '{}'), (1, 'beam', '{}')",
      "INSERT INTO column_custom_profiles (profile_name, points_json) VALUES ('L', '[]'), ('L', '[]')",
      "INSERT INTO app_settings (key, value) VALUES ('k', '1'), ('k', '2')",
      "INSERT INTO architecture_material_library (usage_scope, material_group, brand) VALUES ('a', 'b', 'c')",
  };
  for (const char* sql : refused) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(exec(sql), SQLite::Exception);
  }
  // Deleting a project cascades to the rows that hang on it.
  db().add_item(project, "beam", {{"beamMark", "B-01"}});
  // Together with the item above and the two calls below, this puts a row into each of the four
  // tables counted after the delete.
  db().save_project_draft(project, "beam", {{"x", 1}});
  db().add_project_reference(project, "a.pdf");
  db().save_architecture_floor_finish_types(project, Json::array({{{"type_name", "F1"}}}));
  exec("DELETE FROM projects");
  for (const char* table : {"items", "project_drafts", "project_references", "architecture_floor_finish_types"}) {
    EXPECT_EQ(count_rows(table), 0) << table;
  }
}

TEST_F(DatabaseTest, EveryConnectionCarriesThePragmas) {
  // foreign_keys, synchronous and busy_timeout belong to a connection and start at SQLite's
  // defaults each time one is opened, so they have to be set again per connection. WAL mode is
  // recorded in the file itself.
  SQLite::Database connection = db()._connection();
  auto pragma = [&](const char* sql) {
    SQLite::Statement statement(connection, sql);
    statement.executeStep();
    // SQLite converts the integer results to text, which lets one helper serve both the numbers
    // and the journal mode.
    return statement.getColumn(0).getString();
  };
  EXPECT_EQ(pragma("PRAGMA foreign_keys"), "1");
  EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(pragma("PRAGMA synchronous"), "2");  // FULL
  // In milliseconds: a locked database is retried for up to ten seconds before the call fails.
  EXPECT_EQ(pragma("PRAGMA busy_timeout"), "10000");
}

TEST_F(DatabaseTest, SecondConstructionOnTheSameFileAddsNothing) {
  db().create_project("P");
  long long library_rows = count_rows("architecture_material_library");
  // Without this check, an empty library would make the later comparison pass as 0 == 0.
  ASSERT_GT(library_rows, 0);
  // Opens the same file while the fixture's own store still exists, so seeding the defaults a
  // second time would show up as extra rows.
  Database again(db().db_path());
  EXPECT_EQ(count_rows("bex_settings"), 1);
  EXPECT_EQ(count_rows("architecture_material_library"), library_rows);
  EXPECT_EQ(again.list_projects().size(), 1u);
}

TEST(DatabaseOpen, OpeningAPreparedStoreWritesNothing) {
  const fs::path path = make_temp_dir("prepared-store") / "dvk.db";
  {
    // The inner block ends the first store before the file time is changed, so that its closing
    // work cannot move the time afterwards.
    Database first(path.string());
    first.create_project("P");
  }
  // A time long past: any write while opening again would move it.
  const fs::file_time_type past = fs::last_write_time(path) - std::chrono::hours(24);
  // A full day back keeps the check independent of how finely the file system records times.
  fs::last_write_time(path, past);
  {
    Database again(path.string());
    EXPECT_EQ(again.list_projects().size(), 1u);
  }
  // In WAL mode a write may reach the main file only at a checkpoint, which SQLite runs when the
  // last connection closes. The time is therefore read after the second store is gone.
  EXPECT_TRUE(fs::last_write_time(path) == past);
}

TEST(DatabaseMigration, OldestStoreGainsEveryColumnAndTable) {
  fs::path path = build_fixture_store("store_v1.sql");
  Database db(path.string());

  // The same ten tables that a fresh store lists.
  EXPECT_EQ(table_names(db).size(), 10u);
  std::vector<std::string> columns = columns_of(db, "projects");
  for (const char* added : {"is_archived", "archived_at", "excel_file_path", "excel_file_name", "excel_last_export",
                            "excel_export_initialized", "project_file_path", "project_file_name",
                            "project_file_last_saved", "scope"}) {
    EXPECT_NE(std::find(columns.begin(), columns.end(), added), columns.end()) << added;
  }
  // Both old projects must survive, with the added columns reading as their defaults: scope
  // "structure", not archived and no project file path.
  std::vector<ProjectRecord> projects = db.list_projects();
  ASSERT_EQ(projects.size(), 2u);
  for (const ProjectRecord& project : projects) {
    EXPECT_EQ(project.scope, "structure");
    EXPECT_FALSE(project.is_archived);
    EXPECT_FALSE(project.project_file_path.has_value());
  }
  EXPECT_EQ(projects[0].name, "Ruko Dua Lantai");  // the later update time first

  // Rows from before the migration keep their ids and their link to project 1, and their stored
  // JSON still parses.
  std::vector<ItemRecord> items = db.get_items(1);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].data["beamLength"], 4.5);
  EXPECT_EQ(db.get_setting("last_project_id"), 2);

  // The old, empty settings table gets its default row with the added columns.
  Json row = raw_bex_row(db);
  // A null here would mean that the migration added the columns but no row 1.
  ASSERT_TRUE(row.is_object());
  EXPECT_EQ(row["loss_concrete"], 5.0);
  EXPECT_EQ(row["splice_overlap_factor"], 1.3);
  EXPECT_EQ(row["cover_above_ground_cm"], 2.5);
  EXPECT_EQ(row["cover_buried_cm"], 7.0);

  // The tables that came later work.
  EXPECT_FALSE(db.list_architecture_material_library().empty());
  // Writes and reads back through tables the old store lacked, which shows more than that their
  // names exist.
  db.save_project_draft(1, "beam", {{"beamMark", "B-02"}});
  EXPECT_EQ(db.get_project_drafts(1).size(), 1u);
  EXPECT_GT(db.save_column_custom_profile("L", Json::array()), 0);
}

TEST(DatabaseMigration, LaterStoreKeepsItsValuesAndGainsTheRest) {
  fs::path path = build_fixture_store("store_v2.sql");
  Database db(path.string());

  Json row = raw_bex_row(db);
  // The stored values 7.5, 240 and 1.0 differ from the defaults 5.0, 390 and 1.3, so a migration
  // that wrote defaults over existing settings would be caught here.
  EXPECT_EQ(row["loss_concrete"], 7.5);
  EXPECT_EQ(row["steel_grade"], 240);
  EXPECT_EQ(row["splice_overlap_factor"], 1.0);
  EXPECT_EQ(row["cover_above_ground_cm"], 2.5);
  EXPECT_EQ(row["cover_buried_cm"], 7.0);
  Json settings = db.get_bex_settings();
  // get_bex_settings gives this flag as a boolean, while the raw row of a fresh store holds the
  // integer 0.
  EXPECT_EQ(settings["loss_stirrup"], false);
  EXPECT_EQ(settings["cover_buried_cm"], 7.0);

  auto active = db.get_project(1);
  ASSERT_TRUE(active);
  EXPECT_EQ(active->scope, "structure");
  EXPECT_EQ(active->excel_file_path, "/data/gudang.xlsx");
  EXPECT_TRUE(active->excel_export_initialized);
  // Without the second argument an archived project reads as absent; passing true brings it back.
  EXPECT_FALSE(db.get_project(2).has_value());
  auto archived = db.get_project(2, true);
  ASSERT_TRUE(archived);
  EXPECT_TRUE(archived->is_archived);
  EXPECT_EQ(archived->archived_at, "2023-02-01 10:00:00");
  ASSERT_EQ(db.list_project_references(1).size(), 1u);
  EXPECT_TRUE(db.list_project_references(1)[0].is_primary);
  EXPECT_EQ(table_names(db).size(), 10u);
}

// Opening must fail with the store's message and leave every byte of the file as it was.
void expect_refused_untouched(const fs::path& path, const std::string& reason_part) {
  // Compares the full content and not just size or time, so a write that keeps the length is
  // noticed too.
  const std::string before = read_file(path);
  try {
    Database db(path.string());
    // ADD_FAILURE does not leave the function, so the file is still compared below when the open
    // wrongly succeeds.
    ADD_FAILURE() << "opened " << path;
  } catch (const OperationError& error) {
    // The message is the fixed opening, the path in brackets and then the reason. Any other
    // exception type is not caught here and fails the test.
    EXPECT_TRUE(starts_with(error.what(), "Database tidak bisa dibuka (" + path.string() + "): ")) << error.what();
    EXPECT_NE(std::string(error.what()).find(reason_part), std::string::npos) << error.what();
  }
  EXPECT_TRUE(read_file(path) == before) << "the file changed";
  // A write could sit in the WAL file while the main file still looks unchanged, so the byte
  // comparison alone would not be enough.
  EXPECT_FALSE(fs::exists(path.string() + "-wal"));
}

TEST(DatabaseMigration, FailedMigrationFailsTheOpenAndLeavesTheFile) {
  // The oldest shape with a guard that refuses the default settings row, which comes
  // after the added columns.
  fs::path path = build_fixture_store("store_v1.sql");
  {
    SQLite::Database connection(path.string(), SQLite::OPEN_READWRITE);
    // RAISE(ABORT) makes the insert fail with the given text, which gives the test a word to look
    // for in the store's message.
    connection.exec("CREATE TRIGGER guard BEFORE INSERT ON bex_settings BEGIN SELECT RAISE(ABORT, 'dijaga'); END");
  }
  // Unchanged bytes show that the columns added before the trigger fired were undone as well, so
  // the migration takes effect as a whole or not at all.
  expect_refused_untouched(path, "dijaga");
}

TEST(DatabaseOpen, ForeignSqliteFilesAreRefusedAndUnchanged) {
  // The cases range from near matches, such as a projects view with the right column names or a
  // projects table with an extra mandatory column, to files with unrelated tables or another
  // application id.
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"projects_title", "CREATE TABLE projects (id INTEGER PRIMARY KEY, title TEXT);"
                         "INSERT INTO projects (title) VALUES ('lain');"},
      {"projects_view", "CREATE TABLE things (id INTEGER); CREATE VIEW projects AS SELECT id, 'x' AS name FROM things;"},
      {"projects_view_only", "CREATE VIEW projects AS SELECT 1 AS id, 'x' AS name;"},
      {"unknown_not_null", "CREATE TABLE projects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                           "owner TEXT NOT NULL);"},
      {"settings_view", "CREATE TABLE projects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                        "location TEXT DEFAULT '-', date TEXT, created_at TIMESTAMP, updated_at TIMESTAMP);"
                        "CREATE VIEW bex_settings AS SELECT 1 AS id, 6.0 AS loss_concrete;"},
      {"other_tables_only", "CREATE TABLE invoices (id INTEGER PRIMARY KEY, total REAL);"},
      {"other_application", "PRAGMA application_id = 1234; CREATE TABLE invoices (id INTEGER PRIMARY KEY);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = make_temp_dir("foreign") / "other.db";
    {
      // The block closes this connection before the check, so the bytes taken as the starting
      // state are final.
      SQLite::Database connection(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      connection.exec(c.script);
    }
    // All cases must give the same reason, whichever part of the file gave it away.
    expect_refused_untouched(path, "bukan database Kalvoro");
  }
}

TEST(DatabaseOpen, StoresWeWroteCarryOurApplicationId) {
  fs::path path = build_fixture_store("store_v1.sql");
  // Opening the old store is what stamps the id. SQLite keeps it in the file header, so later
  // opens can read it.
  Database db(path.string());
  SQLite::Database connection = db._connection();
  EXPECT_EQ(connection.execAndGet("PRAGMA application_id").getInt(), 0x4B4C5652);
  // Recognised by the id from now on, even with a table added by a later version.
  connection.exec("CREATE TABLE later_feature (id INTEGER)");
  // Opens the file a second time while db and connection are still in use.
  EXPECT_NO_THROW(Database again(path.string()));
}

TEST(DatabaseOpen, DamagedPageIsRefusedBeforeAnythingIsRead) {
  fs::path path = make_temp_dir("damaged-page") / "dvk.db";
  int projects_page = 0;
  {
    Database db(path.string());
    for (int i = 0; i < 3; ++i) db.create_project("P" + std::to_string(i));
    SQLite::Database connection = db._connection();
    // Root page numbers count from 1 and depend on the order of creation, so the page is looked up
    // rather than assumed.
    projects_page = connection.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'projects'").getInt();
    // Moves the WAL content into the main file and empties the WAL. Otherwise the bytes edited
    // below might not be the current pages.
    connection.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  std::string bytes = read_file(path);
  // Page n starts at (n - 1) * 4096, so page 3 would start at byte 8192. This relies on a page
  // size of 4096, SQLite's default.
  const size_t page = static_cast<size_t>(projects_page - 1) * 4096;
  // Makes sure the page header lies within the file before four of its bytes are replaced. The
  // byte at offset 0, the page type, stays as it was, so the page still looks like a table page.
  ASSERT_GT(bytes.size(), page + 8);
  // Four bytes of the projects page header: no free block and a cell count of 255.
  bytes.replace(page + 1, 4, std::string("\x00\x00\x00\xff", 4));
  write_file(path, bytes);
  // The three rows contradict the count of 255. The open itself must report this, since the helper
  // runs no query.
  expect_refused_untouched(path, "rusak");
}

TEST(DatabaseOpen, UnusableFilesFailClearlyAndStayUntouched) {
  fs::path folder = make_temp_dir("bad-store");
  struct Case {
    const char* name;
    std::string bytes;
  };
  // SQLite's file signature is 16 bytes long including a closing zero. A std::string built from
  // the literal stops before that zero, so it is appended separately.
  std::string header_only = "SQLite format 3";
  header_only.push_back('\0');
  // Fills the rest of one 4096-byte page, here 4096 - 16 = 4080 bytes, so the signature is right
  // and every header field after it is not.
  header_only += std::string(4096 - header_only.size(), '\xff');
  const Case cases[] = {
      {"garbage", std::string(8192, 'x')},
      {"text", "{\"project\": {}, \"items\": []}"},
      {"broken_header", header_only},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = folder / (std::string(c.name) + ".db");
    write_file(path, c.bytes);
    try {
      Database db(path.string());
      ADD_FAILURE() << "opened an unusable store";
    } catch (const OperationError& error) {
      // Only the fixed opening and the path are checked, because the reason after them may differ
      // from case to case.
      EXPECT_TRUE(starts_with(error.what(), "Database tidak bisa dibuka (" + path.string() + "): ")) << error.what();
    }
    EXPECT_EQ(read_file(path), c.bytes);
  }
}

TEST(DatabaseOpen, DamagedPagesFailOperationsWithoutCrashing) {
  fs::path path = make_temp_dir("damaged") / "dvk.db";
  long long project = 0;
  {
    Database db(path.string());
    Json items = Json::array();
    // 300 items with 200 bytes of padding each come to at least 60,000 bytes, well past the 12,288
    // that are kept below.
    for (int i = 0; i < 300; ++i) {
      items.push_back({{"element_type", "beam"}, {"data", {{"beamMark", "B-" + std::to_string(i)}, {"pad", std::string(200, 'p')}}}});
    }
    project = db.import_project_from_payload({{"project", {{"name", "Rusak"}}}, {"items", items}});
    SQLite::Database connection = db._connection();
    // Without the checkpoint the items could still be in the WAL file, and wiping the main file
    // would miss them.
    connection.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  std::string bytes = read_file(path);
  // Guards the wipe: the first three pages, 3 * 4096 = 12,288 bytes, stay intact, and there must
  // be enough after them to destroy.
  ASSERT_GT(bytes.size(), 20000u);
  // Wipe everything after the first pages: the item table's pages are gone.
  for (size_t i = 3 * 4096; i < bytes.size(); ++i) bytes[i] = '\x5a';
  write_file(path, bytes);

  bool failed_cleanly = false;
  // Both the open and the read are inside the try, since the damage may be noticed at either
  // point. What matters is an OperationError carrying SQLite's "malformed" text.
  try {
    Database db(path.string());
    db.get_items(project);
  } catch (const OperationError& error) {
    failed_cleanly = true;
    EXPECT_NE(std::string(error.what()).find("malformed"), std::string::npos) << error.what();
  }
  // Catches the case where neither call throws and damaged data passes as a normal result.
  EXPECT_TRUE(failed_cleanly);
}

TEST(DatabaseOpen, EmptyFileBecomesAFreshStore) {
  fs::path path = make_temp_dir("empty") / "dvk.db";
  // SQLite takes a file of zero bytes as an empty database, so it gets the full schema instead of
  // being refused as garbage.
  write_file(path, "");
  Database db(path.string());
  EXPECT_EQ(db.get_bex_settings()["steel_grade"], 390);
}

TEST(DatabaseOpen, FolderThatCannotBeMadeFallsBackToTheWorkingFolder) {
  fs::path work = make_temp_dir("cwd");
  // A regular file stands where a folder is needed, so creating "Kalvoro" beneath it fails
  // whatever the user's permissions are.
  fs::path blocker = work / "not-a-folder";
  write_file(blocker, "x");
  // The working folder belongs to the whole process, so it is kept here and put back before the
  // expectations run.
  fs::path previous = fs::current_path();
  fs::current_path(work);
  std::string used;
  {
    // The fallback path is relative. The store is used and closed inside this block, while the
    // working folder is still the temporary one.
    Database db((blocker / "Kalvoro" / "dvk.db").string());
    used = db.db_path();
    db.create_project("Fallback");
  }
  fs::current_path(previous);
  EXPECT_EQ(used, "dvk.db");
  // Checked by full path after the working folder is back, which proves where the file was made.
  EXPECT_TRUE(fs::exists(work / "dvk.db"));
}

// Puts an environment variable back when the scope ends, also when an ASSERT leaves the test
// early.
class EnvironmentGuard {
 public:
  explicit EnvironmentGuard(const char* name) : name_(name) {
    const char* value = std::getenv(name);
    // Copied at once, because the pointer from getenv may stop being valid after a later setenv or
    // unsetenv.
    if (value) saved_ = value;
  }
  ~EnvironmentGuard() {
    // A variable that was set to an empty string is restored as empty; one that did not exist is
    // removed again.
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Holds the pointer only, so the name must outlive the guard, as a string literal does.
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(DatabaseLocation, DefaultPathPrefersAWritableAppDataFolder) {
  EnvironmentGuard appdata("APPDATA");
  EnvironmentGuard home("HOME");
  fs::path root = make_temp_dir("location");
  fs::create_directories(root / "home");
  write_file(root / "appdata-file", "not a folder");
  ::setenv("HOME", (root / "home").c_str(), 1);

  struct Case {
    const char* name;
    // nullopt removes the variable, while an empty string sets it to nothing. Both must lead to
    // the home folder.
    std::optional<std::string> appdata;
    fs::path expected;
  };
  // The "appdata" folder does not exist yet, so the first case also covers creating it. In the
  // last case the variable is set, but it names a file that can hold no folder.
  const Case cases[] = {
      {"writable appdata", (root / "appdata").string(), root / "appdata" / "Kalvoro" / "dvk.db"},
      {"empty appdata", std::string(), root / "home" / "Kalvoro" / "dvk.db"},
      {"no appdata", std::nullopt, root / "home" / "Kalvoro" / "dvk.db"},
      {"appdata is a file", (root / "appdata-file").string(), root / "home" / "Kalvoro" / "dvk.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.appdata) {
      ::setenv("APPDATA", c.appdata->c_str(), 1);
    } else {
      ::unsetenv("APPDATA");
    }
    EXPECT_EQ(_get_default_db_path(), c.expected.string());
    // Finding out whether a folder is writable must leave no probe file behind.
    EXPECT_FALSE(fs::exists(c.expected.parent_path() / ".write_test"));
  }
}

TEST(DatabaseInstance, OneStorePerProcessUntilReset) {
  // The instance is shared by the process, so one left by an earlier test would make get_database
  // ignore the path given below.
  reset_database();
  fs::path first = make_temp_dir("instance") / "first.db";
  fs::path second = make_temp_dir("instance") / "second.db";
  Database& a = get_database(first.string());
  Database& b = get_database(second.string());
  // The second path is ignored while an instance exists: the same object comes back, and no second
  // file is created.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(b.db_path(), first.string());
  EXPECT_FALSE(fs::exists(second));

  // Ends the store that a and b refer to; neither may be used after this.
  reset_database();
  Database& fresh = get_database();
  // Needs APPDATA to be set for the test run, since building a path from a null pointer is
  // undefined.
  EXPECT_EQ(fresh.db_path(), (fs::path(std::getenv("APPDATA")) / "Kalvoro" / "dvk.db").string());
  reset_database();
}

TEST(DatabaseInstance, AStoreThatFailsToOpenIsNotKept) {
  reset_database();
  fs::path bad = make_temp_dir("instance-bad") / "bad.db";
  write_file(bad, std::string(4096, 'x'));
  EXPECT_THROW(get_database(bad.string()), OperationError);
  fs::path good = make_temp_dir("instance-good") / "good.db";
  // If the failed instance had been kept, this call would return it with the bad path instead of
  // opening the good one.
  EXPECT_EQ(get_database(good.string()).db_path(), good.string());
  reset_database();
}

}  // namespace
}  // namespace kalvoro::test
