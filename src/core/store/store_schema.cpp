/*
 * Defines the store's tables and decides whether an existing file may be opened as a store. The
 * definitions serve twice: they are the creation text, and they are run in a scratch in-memory
 * database to learn which tables and columns are known. The check of a file goes from integrity to
 * application id, and only a file without an id has its tables and columns compared with that
 * list. A definition changed here therefore also changes which files are accepted.
 */
#include "core/store/store_schema.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include "core/common/errors.h"

namespace kalvoro::store {

namespace fs = std::filesystem;

// Table definitions, in creation order. Migration creates the later tables with the
// same text when an older store lacks them.
static constexpr const char* kCreateProjects = R"sql(
CREATE TABLE IF NOT EXISTS projects (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  location TEXT DEFAULT '-',
  date TEXT,
  scope TEXT DEFAULT 'structure',
  is_archived INTEGER DEFAULT 0,
  archived_at TIMESTAMP NULL,
  excel_file_path TEXT,
  excel_file_name TEXT,
  excel_last_export TEXT,
  excel_export_initialized INTEGER DEFAULT 0,
  project_file_path TEXT,
  project_file_name TEXT,
  project_file_last_saved TEXT,
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

// `data` holds the payload. SQLite has no JSON storage class: the declared type gives numeric
// affinity, under which the text of an object or array is kept as text. The cascade works only on
// connections that have foreign keys switched on, which SQLite by default does not do.
static constexpr const char* kCreateItems = R"sql(
CREATE TABLE IF NOT EXISTS items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER,
  element_type TEXT NOT NULL,
  data JSON NOT NULL,
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (project_id) REFERENCES projects (id) ON DELETE CASCADE
))sql";

// The text key is the primary key, so a setting has one row, and writing it again must update or
// replace that row.
static constexpr const char* kCreateAppSettings = R"sql(
CREATE TABLE IF NOT EXISTS app_settings (
  key TEXT PRIMARY KEY,
  value TEXT,
  updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

// The defaults fill only columns that an INSERT leaves out; an explicit NULL is stored as NULL.
// The splice factor and both covers are listed in kLaterColumns, so a store may lack them and
// still be accepted.
static constexpr const char* kCreateBexSettings = R"sql(
CREATE TABLE IF NOT EXISTS bex_settings (
  id INTEGER PRIMARY KEY,
  loss_concrete REAL DEFAULT 5.0,
  loss_steel REAL DEFAULT 5.0,
  loss_formwork REAL DEFAULT 10.0,
  steel_grade INTEGER DEFAULT 390,
  reuse_plywood INTEGER DEFAULT 8,
  reuse_wood INTEGER DEFAULT 15,
  loss_stirrup INTEGER DEFAULT 0,
  splice_overlap_factor REAL DEFAULT 1.3,
  cover_above_ground_cm REAL DEFAULT 2.5,
  cover_buried_cm REAL DEFAULT 7.0,
  updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

// Name, type and path must all be supplied on insert. Nothing in the table limits a project to one
// row with is_primary set.
static constexpr const char* kCreateReferences = R"sql(
CREATE TABLE IF NOT EXISTS project_references (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  file_name TEXT NOT NULL,
  file_type TEXT NOT NULL,
  file_path TEXT NOT NULL,
  revision TEXT DEFAULT '',
  notes TEXT DEFAULT '',
  is_primary INTEGER DEFAULT 0,
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (project_id) REFERENCES projects (id) ON DELETE CASCADE
))sql";

// Type names are not unique, so a project can hold two rows of one name. Order comes from
// sort_order, whose default of 0 leaves ties.
static constexpr const char* kCreateFloorFinishTypes = R"sql(
CREATE TABLE IF NOT EXISTS architecture_floor_finish_types (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  type_name TEXT NOT NULL,
  material_size TEXT DEFAULT '',
  thickness TEXT DEFAULT '',
  category TEXT DEFAULT '',
  notes TEXT DEFAULT '',
  sort_order INTEGER DEFAULT 0,
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (project_id) REFERENCES projects (id) ON DELETE CASCADE
))sql";

// `apply_default` is text, unlike the integer flags of the other tables.
static constexpr const char* kCreateWallFinishTypes = R"sql(
CREATE TABLE IF NOT EXISTS architecture_wall_finish_types (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  type_name TEXT NOT NULL,
  finish_category TEXT DEFAULT '',
  material_size TEXT DEFAULT '',
  thickness TEXT DEFAULT '',
  apply_default TEXT DEFAULT '',
  notes TEXT DEFAULT '',
  sort_order INTEGER DEFAULT 0,
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (project_id) REFERENCES projects (id) ON DELETE CASCADE
))sql";

// The UNIQUE pair allows one draft per project and element type, and is the conflict that an
// upsert can rely on.
const char* const kCreateDrafts = R"sql(
CREATE TABLE IF NOT EXISTS project_drafts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL,
  element_type TEXT NOT NULL,
  data JSON NOT NULL,
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  UNIQUE (project_id, element_type),
  FOREIGN KEY (project_id) REFERENCES projects (id) ON DELETE CASCADE
))sql";

// Without a project_id, these rows are untouched when a project is deleted.
const char* const kCreateMaterialLibrary = R"sql(
CREATE TABLE IF NOT EXISTS architecture_material_library (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  usage_scope TEXT NOT NULL,
  material_group TEXT NOT NULL,
  brand TEXT NOT NULL,
  product_name TEXT NOT NULL,
  package TEXT DEFAULT '',
  coverage TEXT DEFAULT '',
  thickness TEXT DEFAULT '',
  notes TEXT DEFAULT '',
  source_file TEXT DEFAULT '',
  sort_order INTEGER DEFAULT 0,
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

// A second profile of the same name is rejected by the UNIQUE constraint. The default collation
// compares bytes, so "A1" and "a1" are two names.
const char* const kCreateCustomProfiles = R"sql(
CREATE TABLE IF NOT EXISTS column_custom_profiles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  profile_name TEXT NOT NULL UNIQUE,
  shape_type TEXT NOT NULL DEFAULT 'polygon',
  points_json TEXT NOT NULL,
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))sql";

// A table added here is also recognised by the ownership check. Raise the count with it: too low a
// count does not compile, and too high a one leaves null pointers at the end, which would then be
// executed as SQL.
const std::array<const char*, 10> kSchemaStatements = {
    kCreateProjects,        kCreateItems,           kCreateAppSettings,     kCreateBexSettings,
    kCreateReferences,      kCreateFloorFinishTypes, kCreateWallFinishTypes, kCreateDrafts,
    kCreateMaterialLibrary, kCreateCustomProfiles,
};

// Returns an empty set for a table that does not exist, because table_info then yields no rows and
// no error.
std::set<std::string> column_names(SQLite::Database& db, const std::string& table) {
  std::set<std::string> names;
  // A table name cannot be bound; table_info is read through the table-valued function.
  SQLite::Statement statement(db, "SELECT name FROM pragma_table_info(?)");
  statement.bind(1, table);
  while (statement.executeStep()) names.insert(statement.getColumn(0).getString());
  return names;
}

namespace {

// Columns that older stores lacked; every other column of a table we know was there
// from the table's first version on.
const std::set<std::string> kLaterColumns = {
    "is_archived",       "archived_at",          "excel_file_path",         "excel_file_name",
    "excel_last_export", "excel_export_initialized", "project_file_path",   "project_file_name",
    "project_file_last_saved", "scope",          "splice_overlap_factor",   "cover_above_ground_cm",
    "cover_buried_cm",
};

// Table name to its columns, read from the definitions themselves.
const std::map<std::string, std::set<std::string>>& known_tables() {
  // Built once, on the first call, by running the definitions in memory; so the list of known
  // columns cannot drift from the creation text.
  static const std::map<std::string, std::set<std::string>> tables = [] {
    SQLite::Database memory(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const char* sql : kSchemaStatements) memory.exec(sql);
    std::map<std::string, std::set<std::string>> found;
    // The name filter leaves out SQLite's own tables, such as sqlite_sequence, which AUTOINCREMENT
    // brings into being.
    SQLite::Statement names(memory, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
    while (names.executeStep()) {
      std::string name = names.getColumn(0).getString();
      found[name] = column_names(memory, name);
    }
    return found;
  }();
  return tables;
}

// The message says that the file was not changed, so call this only before anything has been
// written to it.
[[noreturn]] void refuse_foreign(const std::string& detail) {
  throw OperationError("berkas ini bukan database Kalvoro (" + detail + "); berkas tidak diubah.");
}

// Throws unless every table and view of the file is known and the columns fit. The names are all
// collected and tested first, so one unknown table refuses the file before any column is looked
// at.
void check_shape(SQLite::Database& db) {
  const auto& known = known_tables();
  SQLite::Statement objects(db,
                            "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view') "
                            "AND name NOT LIKE 'sqlite%'");
  std::vector<std::string> tables;
  while (objects.executeStep()) {
    std::string type = objects.getColumn(0).getString();
    std::string name = objects.getColumn(1).getString();
    // The name is tested before the type: an unknown view is reported as an unknown table, and
    // only a view with a known name, such as "items", reaches the second test.
    if (!known.contains(name)) refuse_foreign("tabel tidak dikenal: " + name);
    if (type != "table") refuse_foreign(name + " bukan tabel");
    tables.push_back(name);
  }
  if (tables.empty()) return;  // a SQLite file without tables becomes a new store
  // Only `projects` is required. A store that lacks other tables passes, since migration can
  // create the later ones.
  if (std::find(tables.begin(), tables.end(), "projects") == tables.end()) refuse_foreign("tabel projects tidak ada");
  for (const std::string& table : tables) {
    const std::set<std::string>& ours = known.at(table);
    std::set<std::string> present = column_names(db, table);
    // An extra column always refuses the file, even in a table that is otherwise complete.
    for (const std::string& column : present) {
      if (!ours.contains(column)) refuse_foreign("kolom tidak dikenal: " + table + "." + column);
    }
    for (const std::string& column : ours) {
      // A `projects` table without "scope" passes, while one without "name" is refused. When a
      // column is added to a definition, add it to kLaterColumns as well, or stores made before it
      // will be refused. That list holds bare column names, so an entry counts for every table.
      if (!kLaterColumns.contains(column) && !present.contains(column)) {
        refuse_foreign("kolom tidak ada: " + table + "." + column);
      }
    }
  }
}

}  // namespace

// Returns nothing when there is no store yet, because the file is missing or empty; otherwise
// returns the open connection on which the checks were made. A file that fails them ends in an
// OperationError.
std::optional<SQLite::Database> check_store_is_ours(const std::string& path, int busy_timeout_ms) {
  std::error_code error;
  if (!fs::exists(path, error)) return std::nullopt;
  // SQLite treats a file of zero bytes as an empty database, so it is handled like a missing one.
  if (fs::is_regular_file(path, error) && fs::file_size(path, error) == 0 && !error) return std::nullopt;
  try {
    // Read-write without creation, so that a store left in write-ahead mode can be read;
    // nothing is written here.
    SQLite::Database db(path, SQLite::OPEN_READWRITE, busy_timeout_ms);
    {
      // quick_check yields the single row "ok" or a row for each problem; only the first problem
      // goes into the message. The inner block ends the statement before the connection is used
      // further.
      SQLite::Statement check(db, "PRAGMA quick_check");
      std::string first_problem;
      while (check.executeStep()) {
        std::string line = check.getColumn(0).getString();
        if (line != "ok" && first_problem.empty()) first_problem = line;
      }
      if (!first_problem.empty()) {
        throw OperationError("berkas database rusak (" + first_problem + "); berkas tidak diubah.");
      }
    }
    // SQLite reports 0 for a file on which no id was ever set. Our own id is accepted without a
    // look at the tables, any other non-zero id is refused, and 0 leaves the decision to the table
    // shapes.
    const int application_id = db.execAndGet("PRAGMA application_id").getInt();
    if (application_id != kStoreApplicationId) {
      if (application_id != 0) refuse_foreign("milik aplikasi lain");
      check_shape(db);
    }
    return db;
  } catch (const SQLite::Exception& failure) {
    // Gives callers one error type. A file that is not a SQLite database also ends here: opening
    // does not read it yet, so the failure appears at the first query.
    throw OperationError(failure.what());
  }
}

}  // namespace kalvoro::store
