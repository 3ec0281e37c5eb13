/*
 * Reads store columns leniently, writes and parses stored JSON, formats local times and paths, and
 * inserts or replaces rows for projects, items, references, drafts and finish types. The column
 * readers go by the type SQLite actually holds in the row, so unexpected content becomes a
 * fallback or repaired text. Item payloads and drafts are written through payload_text, and
 * parse_stored_json is the reading side. The row writers open no transaction, and several run more
 * than one statement, so their changes are whole only inside the caller's. The reference, draft
 * and finish-type writers finish with touch_project.
 */
#include "core/store/store_sql.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "core/common/convert.h"
#include "core/common/text.h"

namespace kalvoro::store {

namespace fs = std::filesystem;

// Texts leave the store as UTF-8: bytes that are not (written by another program, or a
// damaged file) are replaced, so that no later step fails on them or shows them raw.
std::string text_or_empty(const SQLite::Column& column) {
  return column.isNull() ? std::string() : valid_utf8(column.getString());
}

// Keeps null apart from an empty text, which text_or_empty merges.
std::optional<std::string> optional_text(const SQLite::Column& column) {
  if (column.isNull()) return std::nullopt;
  return valid_utf8(column.getString());
}

// A real is cut toward zero (2.9 gives 2); text goes through to_int, with the same fallback as
// null.
long long integer_or(const SQLite::Column& column, long long fallback) {
  if (column.isNull()) return fallback;
  if (column.isInteger()) return column.getInt64();
  if (column.isFloat()) return static_cast<long long>(column.getDouble());
  return to_int(Json(column.getString()), fallback);
}

bool flag(const SQLite::Column& column) {
  if (column.isNull()) return false;
  if (column.isInteger()) return column.getInt64() != 0;
  // Compared as a real, because a cast to integer first would turn 0.5 into false.
  if (column.isFloat()) return column.getDouble() != 0.0;
  return to_bool(Json(column.getString()), false);
}

Json column_value(const SQLite::Column& column) {
  if (column.isNull()) return nullptr;
  if (column.isInteger()) return column.getInt64();
  if (column.isFloat()) return column.getDouble();
  // Only null, integer and real are tested above, so a blob also ends up here and is returned as
  // text.
  return valid_utf8(column.getString());
}

void bind_optional(SQLite::Statement& statement, int index, const std::optional<std::string>& value) {
  if (value) {
    statement.bind(index, *value);
  } else {
    // Binding without a value sets SQL NULL, while an empty string takes the branch above and
    // stays an empty text.
    statement.bind(index);
  }
}

std::string payload_text(const Json& value) {
  return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

std::optional<Json> parse_stored_json(std::string_view text, int max_depth) {
  // Tested on the raw text, so input that nests too deeply is refused before a tree is built from
  // it.
  if (json_nesting_exceeds(text, max_depth)) return std::nullopt;
  // With exceptions off, bad text gives a discarded value. A stored "null" is valid JSON and comes
  // back as a null Json, not as nullopt.
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

namespace {

std::tm local_time(std::time_t seconds) {
  std::tm parts{};
  // Fills the caller's struct, where localtime would return a static buffer shared between
  // threads.
  localtime_r(&seconds, &parts);
  return parts;
}

std::string format_tm(const std::tm& parts, const char* format) {
  char buffer[64];
  // strftime returns 0 when the result does not fit, which would give an empty text; the formats
  // used here need 19 characters for a four-digit year.
  size_t size = std::strftime(buffer, sizeof buffer, format, &parts);
  return std::string(buffer, size);
}

}  // namespace

std::string local_now_text() { return format_tm(local_time(std::time(nullptr)), "%Y-%m-%d %H:%M:%S"); }

std::string local_today_text() { return format_tm(local_time(std::time(nullptr)), "%Y-%m-%d"); }

std::string local_iso_now_text() {
  auto now = std::chrono::system_clock::now();
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
  long long fraction = micros % 1000000;
  // Division and remainder round toward zero, so a clock before 1970 gives a negative fraction: -1
  // microsecond is second 0, fraction -1, corrected to second -1, fraction 999999.
  if (fraction < 0) {
    fraction += 1000000;
    --seconds;
  }
  std::string text = format_tm(local_time(seconds), "%Y-%m-%dT%H:%M:%S");
  // The fraction is left out when it is exactly zero, so the text has 19 or 26 characters and a
  // reader must accept both.
  if (fraction != 0) text += fmt::format(".{:06d}", fraction);
  return text;
}

std::string normal_path_text(std::string_view path) {
  bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string> parts;
  for (const std::string& part : split(path, '/')) {
    // ".." parts are kept, since removing one together with its parent could name another file
    // when that parent is a link. "/a//b/./c/" becomes "/a/b/c".
    if (part.empty() || part == ".") continue;
    parts.push_back(part);
  }
  std::string body = join(parts, "/");
  if (absolute) return "/" + body;
  return body.empty() ? std::string(".") : body;
}

// Falls back instead of failing: without an absolute path the text is only normalised, and when
// links cannot be resolved the absolute path is normalised by its text alone.
std::string resolved_path_text(std::string_view path) {
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(std::string(path)), error);
  if (error) return normal_path_text(path);
  fs::path resolved = fs::weakly_canonical(absolute, error);
  if (error) resolved = absolute.lexically_normal();
  std::string text = resolved.string();
  // weakly_canonical keeps a trailing separator of a folder path; the stored form has none.
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string path_last_part(std::string_view path) {
  std::string normal = normal_path_text(path);
  // These two forms have no last part; "a/b/" does, since normalising has already dropped the
  // trailing separator, and gives "b".
  if (normal == "." || normal == "/") return "";
  size_t slash = normal.rfind('/');
  return slash == std::string::npos ? normal : normal.substr(slash + 1);
}

std::string path_suffix(std::string_view path) {
  std::string name = path_last_part(path);
  size_t dot = name.rfind('.');
  // A leading dot marks a hidden name, not a suffix, and a trailing dot has nothing after it:
  // ".config" and "plan." give "", "a.tar.gz" gives "gz".
  if (dot == std::string::npos || dot == 0 || dot + 1 >= name.size()) return "";
  return name.substr(dot + 1);
}

std::string normalize_scope(std::string_view scope) {
  std::string value = ascii_lower(trim(scope));
  return value.empty() ? std::string("structure") : value;
}

std::string normalize_form_key(std::string_view key) { return ascii_lower(trim(key)); }

// An id without a project matches no row and raises no error.
void touch_project(SQLite::Database& db, long long project_id) {
  SQLite::Statement statement(db, "UPDATE projects SET updated_at = CURRENT_TIMESTAMP WHERE id = ?");
  statement.bind(1, static_cast<int64_t>(project_id));
  statement.exec();
}

long long insert_project(SQLite::Database& db, std::string_view name, std::string_view location,
                         const std::optional<std::string>& date, std::string_view scope) {
  SQLite::Statement statement(db,
                              "INSERT INTO projects (name, location, date, scope, created_at, updated_at) "
                              "VALUES (?, ?, ?, ?, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)");
  statement.bind(1, std::string(name));
  statement.bind(2, std::string(location));
  // A missing or blank date becomes today in local time, while CURRENT_TIMESTAMP is UTC, so near
  // midnight date and created_at can name different days. A given date is stored untrimmed.
  statement.bind(3, date && !trim(*date).empty() ? *date : local_today_text());
  statement.bind(4, normalize_scope(scope));
  statement.exec();
  // The row id belongs to the connection's latest insert, so it must be read before another insert
  // runs.
  return db.getLastInsertRowid();
}

long long insert_item(SQLite::Database& db, long long project_id, std::string_view element_type,
                      const Json& payload) {
  SQLite::Statement statement(
      db, "INSERT INTO items (project_id, element_type, data, created_at) VALUES (?, ?, ?, CURRENT_TIMESTAMP)");
  statement.bind(1, static_cast<int64_t>(project_id));
  statement.bind(2, std::string(element_type));
  // Anything but an object is stored as {}. Unlike the reference and draft writers, this one
  // leaves the project's updated_at alone.
  statement.bind(3, payload_text(payload.is_object() ? payload : Json::object()));
  statement.exec();
  return db.getLastInsertRowid();
}

// There is no filter on is_primary, so each reference of the project gets a new updated_at,
// including those that were not primary.
void clear_primary_references(SQLite::Database& db, long long project_id) {
  SQLite::Statement clear(db,
                          "UPDATE project_references SET is_primary = 0, updated_at = CURRENT_TIMESTAMP "
                          "WHERE project_id = ?");
  clear.bind(1, static_cast<int64_t>(project_id));
  clear.exec();
}

long long insert_reference(SQLite::Database& db, long long project_id, std::string_view path,
                           const ReferenceDetails& details) {
  std::string stored_path = normal_path_text(path);
  // The details win when not blank; otherwise the path supplies them: "plans/A1.pdf" gives
  // "A1.pdf" and "PDF", a name without a suffix gives "FILE", and "/" gives the name "reference".
  std::string file_name = trim(details.file_name);
  if (file_name.empty()) file_name = path_last_part(path);
  if (file_name.empty()) file_name = "reference";
  std::string file_type = trim(details.file_type);
  if (file_type.empty()) file_type = ascii_upper(path_suffix(path));
  if (file_type.empty()) file_type = "FILE";

  bool is_primary = details.is_primary;
  // Clearing has to come before the insert, or it would reset the new row as well.
  if (is_primary) {
    clear_primary_references(db, project_id);
  } else {
    SQLite::Statement count(db, "SELECT COUNT(*) FROM project_references WHERE project_id = ?");
    count.bind(1, static_cast<int64_t>(project_id));
    // The first reference of a project becomes primary even when the caller did not ask for it.
    if (count.executeStep() && count.getColumn(0).getInt64() == 0) is_primary = true;
  }

  SQLite::Statement insert(db,
                           "INSERT INTO project_references (project_id, file_name, file_type, file_path, "
                           "revision, notes, is_primary, created_at, updated_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)");
  insert.bind(1, static_cast<int64_t>(project_id));
  insert.bind(2, file_name);
  insert.bind(3, file_type);
  insert.bind(4, stored_path);
  insert.bind(5, details.revision);
  insert.bind(6, details.notes);
  insert.bind(7, is_primary ? 1 : 0);
  insert.exec();
  long long id = db.getLastInsertRowid();
  touch_project(db, project_id);
  return id;
}

// The key is bound as given; normalize_form_key is not applied here.
void upsert_draft(SQLite::Database& db, long long project_id, const std::string& key, const Json& draft) {
  std::string text = payload_text(draft.is_object() ? draft : Json::object());
  // Update first: stores of every age take this, whatever constraints their table has.
  SQLite::Statement update(db,
                           "UPDATE project_drafts SET data = ?, updated_at = CURRENT_TIMESTAMP "
                           "WHERE project_id = ? AND element_type = ?");
  update.bind(1, text);
  update.bind(2, static_cast<int64_t>(project_id));
  update.bind(3, key);
  // exec returns the number of rows matched, and SQLite counts a row even when its data stays the
  // same, so saving an identical draft does not insert a second one.
  if (update.exec() == 0) {
    SQLite::Statement insert(db,
                             "INSERT INTO project_drafts (project_id, element_type, data, created_at, updated_at) "
                             "VALUES (?, ?, ?, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)");
    insert.bind(1, static_cast<int64_t>(project_id));
    insert.bind(2, key);
    insert.bind(3, text);
    insert.exec();
  }
  touch_project(db, project_id);
}

namespace {

// A text field of a master-data entry, trimmed; missing or null is empty.
std::string entry_text(const Json& entry, std::string_view key) { return trim(value_text(entry, key)); }

// Replaces a project's master-data entries in one table: the old rows go, then every map
// entry with a type name is inserted in list order. The insert binds the project, the
// type name, the entry's text fields (trimmed, in the given order) and the position.
void replace_named_entries(SQLite::Database& db, long long project_id, const Json& entries, const char* delete_sql,
                           const char* insert_sql, std::initializer_list<const char*> text_fields) {
  // Runs whatever entries holds, so a null or other non-array value simply empties the project's
  // list.
  SQLite::Statement remove(db, delete_sql);
  remove.bind(1, static_cast<int64_t>(project_id));
  remove.exec();
  if (entries.is_array()) {
    SQLite::Statement insert(db, insert_sql);
    for (size_t position = 0; position < entries.size(); ++position) {
      const Json& entry = entries[position];
      if (!entry.is_object()) continue;
      std::string type_name = entry_text(entry, "type_name");
      if (type_name.empty()) continue;
      // SQLite refuses new bindings on a statement that has been stepped, so each round resets it
      // first.
      insert.reset();
      int index = 1;
      insert.bind(index++, static_cast<int64_t>(project_id));
      insert.bind(index++, type_name);
      for (const char* field : text_fields) insert.bind(index++, entry_text(entry, field));
      // The position is the index in the incoming list, so skipped entries leave gaps: with the
      // second of three unnamed, 0 and 2 are stored, and the order still holds.
      insert.bind(index, static_cast<int64_t>(position));
      insert.exec();
    }
  }
  touch_project(db, project_id);
}

}  // namespace

// The field list must follow the column order of the insert: project, type name, four texts and
// the position fill its seven placeholders.
void replace_floor_finish_types(SQLite::Database& db, long long project_id, const Json& entries) {
  replace_named_entries(db, project_id, entries, "DELETE FROM architecture_floor_finish_types WHERE project_id = ?",
                        "INSERT INTO architecture_floor_finish_types (project_id, type_name, material_size, "
                        "thickness, category, notes, sort_order, created_at, updated_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)",
                        {"material_size", "thickness", "category", "notes"});
}

// Five text fields make eight placeholders here. apply_default is bound as text like the others,
// not converted to a flag.
void replace_wall_finish_types(SQLite::Database& db, long long project_id, const Json& entries) {
  replace_named_entries(db, project_id, entries, "DELETE FROM architecture_wall_finish_types WHERE project_id = ?",
                        "INSERT INTO architecture_wall_finish_types (project_id, type_name, finish_category, "
                        "material_size, thickness, apply_default, notes, sort_order, created_at, updated_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)",
                        {"finish_category", "material_size", "thickness", "apply_default", "notes"});
}

}  // namespace kalvoro::store
