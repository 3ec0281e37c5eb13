#pragma once
// The store's table definitions and the check that a file is one of our stores before
// anything is created, migrated or seeded in it.
#include <array>
#include <optional>
#include <set>
#include <string>

#include <SQLiteCpp/Database.h>

namespace kalvoro::store {

// Written into every store we create or upgrade ("KLVR"), so that later opens know it.
inline constexpr int kStoreApplicationId = 0x4B4C5652;

// The table definitions, in creation order (CREATE TABLE IF NOT EXISTS).
extern const std::array<const char*, 10> kSchemaStatements;
extern const char* const kCreateMaterialLibrary;
extern const char* const kCreateDrafts;
extern const char* const kCreateCustomProfiles;

// The column names of a table ("" set when there is no such table).
std::set<std::string> column_names(SQLite::Database& db, const std::string& table);

// Refuses a file that is not a healthy store of ours, reading only: a damaged file
// (quick_check fails), one whose application id is another program's, or one without
// our id whose tables and columns are not those of a store we wrote. A missing or empty
// file is a new store. Throws OperationError with the user's reason (without the path).
// Returns the connection the check read through, idle, for the preparation to go on
// with; nothing for a new store.
std::optional<SQLite::Database> check_store_is_ours(const std::string& path, int busy_timeout_ms);

}  // namespace kalvoro::store
