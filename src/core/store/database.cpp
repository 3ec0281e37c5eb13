#include "core/store/database.h"

#include <sys/stat.h>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <set>
#include <system_error>
#include <utility>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include "core/common/debug_log.h"
#include "core/common/errors.h"
#include "core/store/payload_reader.h"
#include "core/common/runtime_paths.h"
#include "core/common/text.h"
#include "core/store/material_seed.h"
#include "core/store/store_schema.h"
#include "core/store/store_sql.h"

namespace kalvoro {

namespace fs = std::filesystem;

const std::vector<MaterialSource> Database::ARCHITECTURE_MATERIAL_SOURCES = {
    {"Plasteran.txt", {{"wall_finish", "plaster"}}},
    {"Acian.txt", {{"wall_finish", "acian"}}},
    {"Scimcoat.txt", {{"wall_finish", "skimcoat"}}},
    {"perekat bata ringan (aac).txt", {{"masonry_wall", "aac_adhesive"}}},
    {"perekat HT.txt", {{"floor_finish", "ht_adhesive"}, {"wall_finish", "ht_adhesive"}}},
    {"perekat granit.txt", {{"floor_finish", "granite_adhesive"}, {"wall_finish", "granite_adhesive"}}},
    {"perekat batu alam.txt", {{"floor_finish", "stone_adhesive"}, {"wall_finish", "stone_adhesive"}}},
};

namespace {

using store::column_names;

constexpr int kBusyTimeoutMs = 10000;

// Columns added to older stores, in the order they were introduced.
struct AddedColumn {
  const char* name;
  const char* definition;  // the text after ADD COLUMN
};

constexpr AddedColumn kProjectColumns[] = {
    {"is_archived", "is_archived INTEGER DEFAULT 0"},
    {"archived_at", "archived_at TIMESTAMP NULL"},
    {"excel_file_path", "excel_file_path TEXT"},
    {"excel_file_name", "excel_file_name TEXT"},
    {"excel_last_export", "excel_last_export TEXT"},
    {"excel_export_initialized", "excel_export_initialized INTEGER DEFAULT 0"},
    {"project_file_path", "project_file_path TEXT"},
    {"project_file_name", "project_file_name TEXT"},
    {"project_file_last_saved", "project_file_last_saved TEXT"},
    {"scope", "scope TEXT DEFAULT 'structure'"},
};

struct AddedSettingColumn {
  const char* name;
  const char* definition;
  double fallback;
};

constexpr AddedSettingColumn kBexColumns[] = {
    {"splice_overlap_factor", "splice_overlap_factor REAL DEFAULT 1.3", 1.3},
    {"cover_above_ground_cm", "cover_above_ground_cm REAL DEFAULT 2.5", 2.5},
    {"cover_buried_cm", "cover_buried_cm REAL DEFAULT 7.0", 7.0},
};

// Brings an older store's tables up to the current columns; runs inside the caller's
// transaction, so a failure undoes every change.
void add_missing_columns(SQLite::Database& db) {
  std::set<std::string> project_columns = column_names(db, "projects");
  for (const AddedColumn& column : kProjectColumns) {
    if (project_columns.contains(column.name)) continue;
    db.exec(std::string("ALTER TABLE projects ADD COLUMN ") + column.definition);
    if (std::string_view(column.name) == "scope") {
      db.exec("UPDATE projects SET scope = 'structure' WHERE scope IS NULL OR TRIM(scope) = ''");
    }
  }
  std::set<std::string> bex_columns = column_names(db, "bex_settings");
  for (const AddedSettingColumn& column : kBexColumns) {
    if (bex_columns.contains(column.name)) continue;
    db.exec(std::string("ALTER TABLE bex_settings ADD COLUMN ") + column.definition);
    SQLite::Statement fill(db, std::string("UPDATE bex_settings SET ") + column.name + " = ? WHERE " +
                                   column.name + " IS NULL");
    fill.bind(1, column.fallback);
    fill.exec();
  }
}

// The default calculation settings row. An older, empty table gets the columns it has;
// migration adds the rest with their defaults.
void insert_default_bex_settings(SQLite::Database& db) {
  SQLite::Statement any(db, "SELECT 1 FROM bex_settings LIMIT 1");
  if (any.executeStep()) return;
  std::set<std::string> present = column_names(db, "bex_settings");
  struct Default {
    const char* column;
    double value;
  };
  constexpr Default defaults[] = {
      {"loss_concrete", 5.0},        {"loss_steel", 5.0},    {"loss_formwork", 10.0},
      {"steel_grade", 390},          {"reuse_plywood", 8},   {"reuse_wood", 15},
      {"splice_overlap_factor", 1.3}, {"cover_above_ground_cm", 2.5}, {"cover_buried_cm", 7.0},
  };
  std::vector<const Default*> used;
  std::string columns;
  std::string marks;
  for (const Default& entry : defaults) {
    if (!present.contains(entry.column)) continue;
    used.push_back(&entry);
    columns += std::string(columns.empty() ? "" : ", ") + entry.column;
    marks += marks.empty() ? "?" : ", ?";
  }
  if (used.empty()) {
    db.exec("INSERT INTO bex_settings DEFAULT VALUES");
    return;
  }
  // The column names come from the fixed table above, never from input.
  SQLite::Statement insert(db, "INSERT INTO bex_settings (" + columns + ") VALUES (" + marks + ")");
  for (size_t i = 0; i < used.size(); ++i) insert.bind(static_cast<int>(i + 1), used[i]->value);
  insert.exec();
}

fs::path parent_folder(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

std::string _get_default_db_path() {
  const char* appdata = std::getenv("APPDATA");
  if (appdata && *appdata) {
    std::error_code error;
    fs::path folder = fs::path(appdata) / "Kalvoro";
    fs::create_directories(folder, error);
    if (!error) {
      fs::path probe = folder / ".write_test";
      bool written = false;
      {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        written = static_cast<bool>(out);
      }
      std::error_code remove_error;
      bool removed = written && fs::remove(probe, remove_error) && !remove_error;
      if (written && removed) return (folder / "dvk.db").string();
    }
  }
  {
    std::error_code error;
    fs::path folder = home_dir() / "Kalvoro";
    fs::create_directories(folder, error);
    if (!error) return (folder / "dvk.db").string();
  }
  return "dvk.db";
}

Database::Database(std::optional<std::string> db_path, std::optional<fs::path> seed_dir)
    : db_path_(db_path ? *db_path : _get_default_db_path()), seed_dir_(seed_dir ? *seed_dir : program_dir()) {
  debug_log("[DB] Database path: " + db_path_);
  {
    std::error_code error;
    fs::path folder = parent_folder(db_path_);
    fs::create_directories(folder, error);
    if (error) {
      debug_log("[DB ERROR] Failed to create directory " + folder.string() + ": " + error.message());
      db_path_ = "dvk.db";
      debug_log("[DB] Fallback to: " + db_path_);
    }
  }
  const auto refuse = [&](const std::string& reason) {
    return OperationError("Database tidak bisa dibuka (" + db_path_ + "): " + reason);
  };
  // The check's connection goes on to prepare the store: one connection opened, and its
  // schema read, instead of two.
  std::optional<SQLite::Database> checked;
  try {
    checked = store::check_store_is_ours(db_path_, kBusyTimeoutMs);
  } catch (const std::exception& error) {
    debug_log(std::string("[DB ERROR] Failed to initialize: ") + error.what());
    throw refuse(error.what());
  }
  try {
    prepare_store(std::move(checked));
  } catch (const std::exception& error) {
    // The whole preparation was one transaction: the file is as it was.
    debug_log(std::string("[DB ERROR] Migration check failed: ") + error.what());
    throw refuse(std::string("struktur database tidak bisa disiapkan: ") + error.what());
  }
  // The connection the operations share is opened here, on the thread that makes the
  // store (at start-up one of its own), rather than by the first operation.
  try {
    _lease();
  } catch (const std::exception& error) {
    throw refuse(error.what());
  }
  debug_log("[DB] Database initialized");
}

Database::~Database() = default;

SQLite::Database Database::_connection() const {
  return store::guarded([&] {
    SQLite::Database db(db_path_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
    db.exec("PRAGMA foreign_keys = ON");
    try {
      db.exec("PRAGMA journal_mode = WAL");
    } catch (const SQLite::Exception&) {
    }
    try {
      db.exec("PRAGMA synchronous = FULL");
    } catch (const SQLite::Exception&) {
    }
    // The last connection to close checkpoints the write-ahead log, syncs and removes it:
    // with a connection per operation that is every operation. One idle connection held
    // for the store's life leaves that to SQLite's own checkpoints.
    // It joins the log by reading once; a connection that never read holds nothing.
    std::lock_guard lock(keeper_mutex_);
    if (!keeper_) {
      auto keeper = std::make_unique<SQLite::Database>(db_path_, SQLite::OPEN_READWRITE, kBusyTimeoutMs);
      keeper->exec("SELECT count(*) FROM sqlite_master");
      keeper_ = std::move(keeper);
    }
    return db;
  });
}

namespace {

// The file a path names now (device and inode), or nothing when there is none.
std::optional<std::pair<unsigned long, unsigned long>> file_identity(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return std::pair<unsigned long, unsigned long>{status.st_dev, status.st_ino};
}

}  // namespace

Database::Lease::Lease(const Database& owner) : owner_(&owner), lock_(owner.shared_mutex_) {
  // A store file replaced or removed under the held connection is opened afresh, as a
  // connection per operation would: writes never go to a file that is no longer there.
  const auto identity = file_identity(owner.db_path_);
  if (owner.shared_ && identity != owner.shared_identity_ && !inside_transaction()) owner.shared_.reset();
  if (!owner.shared_) {
    owner.shared_ = std::make_unique<SQLite::Database>(owner._connection());
    owner.shared_identity_ = file_identity(owner.db_path_);
    // What the cache holds was read through another connection, perhaps of another file.
    ++owner.connection_number_;
    owner.items_cache_.reset();
    // Its triggers are made by the first read of items, which is the first to need them.
    owner.item_changes_counted_ = false;
    owner.item_changes_tried_ = false;
  }
}

Database::Lease::Lease(Lease&& other) noexcept
    : owner_(other.owner_), lock_(std::move(other.lock_)), discard_(std::exchange(other.discard_, false)) {}

Database::Lease::~Lease() {
  if (discard_ && lock_.owns_lock() && !inside_transaction()) owner_->shared_.reset();
}

bool Database::Lease::inside_transaction() const {
  return owner_->shared_ && sqlite3_get_autocommit(owner_->shared_->getHandle()) == 0;
}

Database::Lease Database::_lease() const {
  return store::guarded([&] { return Lease(*this); });
}

void Database::in_one_transaction(const std::function<void()>& body, WhenBodyFails when_body_fails) {
  Lease lease = _lease();
  if (lease.inside_transaction()) {
    body();
    return;
  }
  SQLite::Database& db = lease.connection();
  store::guarded([&] { db.exec("BEGIN IMMEDIATE"); });
  std::exception_ptr failure;
  try {
    body();
  } catch (...) {
    failure = std::current_exception();
    // What the body's operations left in the cache may not be what the store keeps.
    items_cache_.reset();
    if (when_body_fails == WhenBodyFails::write_nothing) {
      try {
        if (lease.inside_transaction()) db.exec("ROLLBACK");
      } catch (const SQLite::Exception&) {
        // A connection that cannot roll back is closed, which rolls back all the same.
        shared_.reset();
      }
      std::rethrow_exception(failure);
    }
  }
  // After some failures SQLite has rolled the transaction back itself; there is then
  // nothing to commit, and nothing of what the cache took in is kept.
  if (!lease.inside_transaction()) items_cache_.reset();
  try {
    if (lease.inside_transaction()) store::guarded([&] { db.exec("COMMIT"); });
  } catch (...) {
    try {
      if (lease.inside_transaction()) db.exec("ROLLBACK");
    } catch (const SQLite::Exception&) {
    }
    // The cache took in writes that are gone now.
    items_cache_.reset();
    lease.discard();
    if (failure) std::rethrow_exception(failure);
    throw;
  }
  if (failure) std::rethrow_exception(failure);
}

void Database::prepare_store(std::optional<SQLite::Database> checked) {
  store::guarded([&] {
    // A plain connection: the journal mode is switched only once the file is ours and
    // prepared, so that a refused or failed preparation leaves every byte as it was.
    SQLite::Database db = checked ? std::move(*checked)
                                  : SQLite::Database(db_path_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
    {
      SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
      for (const char* sql : store::kSchemaStatements) db.exec(sql);
      add_missing_columns(db);
      insert_default_bex_settings(db);
      store::_seed_architecture_material_library(db, seed_dir_);
      // Setting the same id again would still rewrite the header: every start would then
      // write and sync the store although nothing in it changed.
      if (db.execAndGet("PRAGMA application_id").getInt() != store::kStoreApplicationId) {
        db.exec("PRAGMA application_id = " + std::to_string(store::kStoreApplicationId));
      }
      transaction.commit();
    }
    // A store already in write-ahead mode has been read through its log: this connection
    // stays as the idle one that keeps the log (see _connection), instead of closing as the
    // last one, which checkpoints and removes the log for the next connection to set up again.
    if (db.execAndGet("PRAGMA journal_mode").getString() == "wal") {
      std::lock_guard lock(keeper_mutex_);
      if (!keeper_) keeper_ = std::make_unique<SQLite::Database>(std::move(db));
    }
  });
}

namespace {
std::unique_ptr<Database>& process_database() {
  static std::unique_ptr<Database> instance;
  return instance;
}
// The entry point opens the store on a thread of its own while the window is built: a
// caller meanwhile waits for that store instead of opening a second one.
std::mutex& process_database_mutex() {
  static std::mutex mutex;
  return mutex;
}
}  // namespace

Database& get_database(std::optional<std::string> db_path) {
  std::lock_guard lock(process_database_mutex());
  std::unique_ptr<Database>& instance = process_database();
  if (!instance) instance = std::make_unique<Database>(std::move(db_path));
  return *instance;
}

void reset_database() {
  std::lock_guard lock(process_database_mutex());
  process_database().reset();
}

}  // namespace kalvoro
