#pragma once
// Internal helpers of the project store: connection scopes, column readers, stored JSON
// text, times, paths, and the row writers that run inside a caller's transaction.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "core/common/errors.h"
#include "core/common/json.h"
#include "core/common/json_depth.h"
#include "core/store/database.h"

namespace kalvoro::store {

// Runs fn; SQLite's failures become OperationError with SQLite's text.
template <class Fn>
auto guarded(Fn&& fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const SQLite::Exception& error) {
    throw OperationError(error.what());
  }
}

// Runs fn on the store's connection; a SQLite failure outside a transaction of several
// operations closes the connection, so that the next operation starts afresh.
template <class Fn>
auto on_connection(const Database& database, Fn&& fn) {
  Database::Lease lease = database._lease();
  try {
    return fn(lease.connection(), lease.inside_transaction());
  } catch (const SQLite::Exception&) {
    if (!lease.inside_transaction()) lease.discard();
    throw;
  }
}

// A read.
template <class Fn>
auto read_op(const Database& database, Fn&& fn) {
  return guarded([&] { return on_connection(database, [&](SQLite::Database& db, bool) { return fn(db); }); });
}

// A change inside one transaction, committed at the end; any throw rolls every change of
// the operation back. Inside in_one_transaction it is a savepoint of that transaction.
template <class Fn>
auto write_op(const Database& database, Fn&& fn) {
  return guarded([&] {
    return on_connection(database, [&](SQLite::Database& db, bool joined) {
      if (joined) {
        db.exec("SAVEPOINT store_operation");
        try {
          if constexpr (std::is_void_v<decltype(fn(db))>) {
            fn(db);
            db.exec("RELEASE store_operation");
          } else {
            auto result = fn(db);
            db.exec("RELEASE store_operation");
            return result;
          }
        } catch (...) {
          try {
            db.exec("ROLLBACK TO store_operation");
            db.exec("RELEASE store_operation");
          } catch (const SQLite::Exception&) {
            // The transaction is gone already; its commit fails and writes nothing.
          }
          throw;
        }
      } else {
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        if constexpr (std::is_void_v<decltype(fn(db))>) {
          fn(db);
          transaction.commit();
        } else {
          auto result = fn(db);
          transaction.commit();
          return result;
        }
      }
    });
  });
}

// Column readers.
std::string text_or_empty(const SQLite::Column& column);
std::optional<std::string> optional_text(const SQLite::Column& column);
long long integer_or(const SQLite::Column& column, long long fallback);
bool flag(const SQLite::Column& column);
// The column as stored: integer, real, text or null.
Json column_value(const SQLite::Column& column);
void bind_optional(SQLite::Statement& statement, int index, const std::optional<std::string>& value);

// Item payloads and drafts: compact, non-ASCII escaped, never failing (bytes that are
// not UTF-8 are replaced).
std::string payload_text(const Json& value);
// Parsed stored JSON, or nothing when the text is not JSON or nests deeper than
// max_depth (a value read out of a larger stored one is allowed what is left of it).
std::optional<Json> parse_stored_json(std::string_view text, int max_depth = kMaxJsonDepth);

// Local times as the program writes them.
std::string local_now_text();    // YYYY-MM-DD HH:MM:SS
std::string local_today_text();  // YYYY-MM-DD
std::string local_iso_now_text();  // YYYY-MM-DDTHH:MM:SS[.ffffff]

// A path in its normal textual form: repeated separators and "." parts dropped, not
// made absolute ("" gives ".").
std::string normal_path_text(std::string_view path);
// The path made absolute with links resolved as far as they exist.
std::string resolved_path_text(std::string_view path);
// The last part of a path ("" when none).
std::string path_last_part(std::string_view path);
// The suffix of the last part without its dot ("" when none).
std::string path_suffix(std::string_view path);

// Scope trimmed and lower-cased; empty gives "structure".
std::string normalize_scope(std::string_view scope);
// Form key trimmed and lower-cased.
std::string normalize_form_key(std::string_view key);

// Sets a project's updated_at to now.
void touch_project(SQLite::Database& db, long long project_id);

// Row writers inside the caller's transaction.
long long insert_project(SQLite::Database& db, std::string_view name, std::string_view location,
                         const std::optional<std::string>& date, std::string_view scope);
long long insert_item(SQLite::Database& db, long long project_id, std::string_view element_type,
                      const Json& payload);
// No reference of the project is its primary one any more.
void clear_primary_references(SQLite::Database& db, long long project_id);

long long insert_reference(SQLite::Database& db, long long project_id, std::string_view path,
                           const ReferenceDetails& details);
void upsert_draft(SQLite::Database& db, long long project_id, const std::string& key, const Json& draft);
void replace_floor_finish_types(SQLite::Database& db, long long project_id, const Json& entries);
void replace_wall_finish_types(SQLite::Database& db, long long project_id, const Json& entries);

}  // namespace kalvoro::store
