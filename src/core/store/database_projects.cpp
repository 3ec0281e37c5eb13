// Project rows: create, read, list, edit, archive, links, delete and clone.
#include <string>

#include "core/common/debug_log.h"
#include "core/common/text.h"
#include "core/store/database.h"
#include "core/store/store_sql.h"

namespace kalvoro {

using store::read_op;
using store::write_op;

namespace {

// project_from_row reads these sixteen columns as indexes 0 to 15, and list_projects puts its item
// count after them at 16. A new column has to go to the end, or the indexes in both must move with
// it. The prefix requires the query to name the table p.
constexpr const char* kProjectColumns =
    "p.id, p.name, p.location, p.date, p.scope, p.is_archived, p.archived_at, p.excel_file_path, "
    "p.excel_file_name, p.excel_last_export, p.excel_export_initialized, p.project_file_path, "
    "p.project_file_name, p.project_file_last_saved, p.created_at, p.updated_at";

// Archive and link columns stay optional, so NULL remains distinct from a text, while the others
// read NULL as an empty string. item_count is not set here; list_projects fills it.
ProjectRecord project_from_row(SQLite::Statement& row) {
  ProjectRecord record;
  record.id = row.getColumn(0).getInt64();
  record.name = store::text_or_empty(row.getColumn(1));
  record.location = store::text_or_empty(row.getColumn(2));
  record.date = store::text_or_empty(row.getColumn(3));
  std::string scope = store::text_or_empty(row.getColumn(4));
  // A row without a scope reads as a structure project.
  record.scope = scope.empty() ? std::string("structure") : scope;
  record.is_archived = store::flag(row.getColumn(5));
  record.archived_at = store::optional_text(row.getColumn(6));
  record.excel_file_path = store::optional_text(row.getColumn(7));
  record.excel_file_name = store::optional_text(row.getColumn(8));
  record.excel_last_export = store::optional_text(row.getColumn(9));
  record.excel_export_initialized = store::flag(row.getColumn(10));
  record.project_file_path = store::optional_text(row.getColumn(11));
  record.project_file_name = store::optional_text(row.getColumn(12));
  record.project_file_last_saved = store::optional_text(row.getColumn(13));
  record.created_at = store::text_or_empty(row.getColumn(14));
  record.updated_at = store::text_or_empty(row.getColumn(15));
  return record;
}

// The tail is joined as plain text, so values belong in its placeholders; it refers to the table
// by the alias p.
std::string select_projects(const char* tail) {
  return std::string("SELECT ") + kProjectColumns + " FROM projects p " + tail;
}

// Runs an UPDATE on one project row in the given archive state; `values` are bound to
// the placeholders of `sql_set` in order (text, integer or null).
void update_project_in_state(SQLite::Database& db, const std::string& sql_set, long long project_id,
                             bool archived, const std::vector<Json>& values) {
  // The state is part of the match, so a call for an active project does not change an archived
  // one, and archiving twice keeps the first archived_at. A NULL is_archived counts as active.
  // When no row matches, nothing changes and the caller is not told.
  SQLite::Statement statement(db, "UPDATE projects SET " + sql_set +
                                      " WHERE id = ? AND COALESCE(is_archived, 0) = ?");
  // SQLite numbers placeholders from 1. With three values, the id takes 4 and the archive state 5.
  int index = 1;
  for (const Json& value : values) {
    if (value.is_string()) {
      statement.bind(index++, value.get<std::string>());
    } else if (value.is_number_integer()) {
      statement.bind(index++, static_cast<int64_t>(value.get<long long>()));
    } else {
      // Any JSON type other than string or integer ends up here as NULL, booleans included, which
      // is why set_project_excel_link passes its flag as 1 or 0.
      statement.bind(index++);
    }
  }
  statement.bind(index++, static_cast<int64_t>(project_id));
  statement.bind(index, archived ? 1 : 0);
  statement.exec();
}

// A given, non-empty text, else the fallback.
std::string given_or(const std::optional<std::string>& value, const std::string& fallback) {
  // An empty string counts as not given, so a link is not stored with a blank file name or time
  // when the fallback has one.
  return value && !value->empty() ? *value : fallback;
}

}  // namespace

long long Database::create_project(std::string_view name, std::string_view location,
                                   std::optional<std::string> date, std::string_view scope) {
  return write_op(*this, [&](SQLite::Database& db) { return store::insert_project(db, name, location, date, scope); });
}

// With include_archived false, an archived project gives the same empty result as an id that does
// not exist.
std::optional<ProjectRecord> Database::get_project(long long project_id, bool include_archived) const {
  return read_op(*this, [&](SQLite::Database& db) -> std::optional<ProjectRecord> {
    SQLite::Statement statement(
        db, select_projects("WHERE p.id = ? AND (? = 1 OR COALESCE(p.is_archived, 0) = 0)"));
    statement.bind(1, static_cast<int64_t>(project_id));
    statement.bind(2, include_archived ? 1 : 0);
    if (!statement.executeStep()) return std::nullopt;
    return project_from_row(statement);
  });
}

// There is no stored choice of active project: it is the unarchived one with the latest
// updated_at, so a change to another project can move the answer. CURRENT_TIMESTAMP counts whole
// seconds, so ties are real and the higher id wins them.
std::optional<ProjectRecord> Database::get_active_project() const {
  try {
    return read_op(*this, [&](SQLite::Database& db) -> std::optional<ProjectRecord> {
      SQLite::Statement statement(
          db, select_projects("WHERE COALESCE(p.is_archived, 0) = 0 ORDER BY p.updated_at DESC, p.id DESC LIMIT 1"));
      if (!statement.executeStep()) return std::nullopt;
      return project_from_row(statement);
    });
  } catch (const std::exception& error) {
    // The error is logged and the caller gets the same empty result as with no active project.
    // get_project and list_projects let their exceptions through.
    debug_log(std::string("[DB ERROR] get_active_project: ") + error.what());
    return std::nullopt;
  }
}

std::vector<ProjectRecord> Database::list_projects(bool include_archived, bool only_archived) const {
  return read_op(*this, [&](SQLite::Database& db) {
    // 0: active only, 1: all, 2: archived only.
    int filter = only_archived ? 2 : (include_archived ? 1 : 0);
    // only_archived wins when both flags are set. The one filter number is bound to all three
    // placeholders, so just the branch for that number can be true. The count is a subquery and
    // not a join, so a project without items is still listed, with 0.
    SQLite::Statement statement(
        db, std::string("SELECT ") + kProjectColumns +
                ", (SELECT COUNT(*) FROM items i WHERE i.project_id = p.id) FROM projects p "
                "WHERE (? = 1) OR (? = 0 AND COALESCE(p.is_archived, 0) = 0) "
                "OR (? = 2 AND COALESCE(p.is_archived, 0) = 1) "
                "ORDER BY p.updated_at DESC, p.id DESC");
    statement.bind(1, filter);
    statement.bind(2, filter);
    statement.bind(3, filter);
    std::vector<ProjectRecord> projects;
    while (statement.executeStep()) {
      ProjectRecord record = project_from_row(statement);
      record.item_count = statement.getColumn(16).getInt64();
      projects.push_back(std::move(record));
    }
    return projects;
  });
}

void Database::update_project(long long project_id, const ProjectChanges& changes) {
  // The column list is fixed; only the given fields are set.
  std::string sql_set;
  std::vector<Json> values;
  auto add = [&](const char* column, const std::optional<std::string>& value) {
    // An absent field leaves its column alone, while an empty string is a given value and is
    // stored.
    if (!value) return;
    sql_set += std::string(column) + " = ?, ";
    values.push_back(*value);
  };
  add("name", changes.name);
  add("location", changes.location);
  add("date", changes.date);
  // Normalized only when given; otherwise a missing scope could overwrite the stored one.
  add("scope", changes.scope ? std::optional<std::string>(store::normalize_scope(*changes.scope)) : std::nullopt);
  // Returns before updated_at is added, so a call without changes does not move the project to the
  // top of the list.
  if (values.empty()) return;
  // Each added field ends in a comma, and this last assignment closes the list. A new name and
  // date give "name = ?, date = ?, updated_at = CURRENT_TIMESTAMP" with two values to bind.
  sql_set += "updated_at = CURRENT_TIMESTAMP";
  write_op(*this, [&](SQLite::Database& db) { update_project_in_state(db, sql_set, project_id, false, values); });
}

// Only the project row changes; its items, drafts and links stay for restore_project.
void Database::archive_project(long long project_id) {
  write_op(*this, [&](SQLite::Database& db) {
    update_project_in_state(db, "is_archived = 1, archived_at = CURRENT_TIMESTAMP, updated_at = CURRENT_TIMESTAMP",
                            project_id, false, {});
  });
}

// Matches archived rows only, so an active project keeps its updated_at and its place in the list.
void Database::restore_project(long long project_id) {
  write_op(*this, [&](SQLite::Database& db) {
    update_project_in_state(db, "is_archived = 0, archived_at = NULL, updated_at = CURRENT_TIMESTAMP", project_id,
                            true, {});
  });
}

void Database::set_project_excel_link(long long project_id, std::string_view path,
                                      std::optional<std::string> file_name, std::optional<std::string> last_export,
                                      bool initialized) {
  std::string stored_path = store::normal_path_text(path);
  // The default name comes from the path as given, not from the stored form. The default export
  // time is local time, while updated_at is set by SQLite in UTC.
  std::string name = given_or(file_name, store::path_last_part(path));
  std::string exported = given_or(last_export, store::local_now_text());
  write_op(*this, [&](SQLite::Database& db) {
    update_project_in_state(db,
                            "excel_file_path = ?, excel_file_name = ?, excel_last_export = ?, "
                            "excel_export_initialized = ?, updated_at = CURRENT_TIMESTAMP",
                            project_id, false, {stored_path, name, exported, initialized ? 1 : 0});
  });
}

void Database::set_project_file_link(long long project_id, std::string_view path,
                                     std::optional<std::string> file_name, std::optional<std::string> last_saved) {
  // find_project_by_file_path resolves its argument with the same function, and the two must stay
  // alike for a lookup to find the link saved here.
  std::string stored_path = store::resolved_path_text(path);
  std::string name = given_or(file_name, store::path_last_part(stored_path));
  std::string saved = given_or(last_saved, store::local_now_text());
  write_op(*this, [&](SQLite::Database& db) {
    update_project_in_state(db,
                            "project_file_path = ?, project_file_name = ?, project_file_last_saved = ?, "
                            "updated_at = CURRENT_TIMESTAMP",
                            project_id, false, {stored_path, name, saved});
  });
}

// Clears the columns only and leaves the file itself alone. With the path NULL,
// find_project_by_file_path no longer returns this project.
void Database::clear_project_file_link(long long project_id) {
  write_op(*this, [&](SQLite::Database& db) {
    update_project_in_state(db,
                            "project_file_path = NULL, project_file_name = NULL, project_file_last_saved = NULL, "
                            "updated_at = CURRENT_TIMESTAMP",
                            project_id, false, {});
  });
}

// The initialized flag goes back to 0 together with the path, so it does not outlive the link it
// describes.
void Database::clear_project_excel_link(long long project_id) {
  write_op(*this, [&](SQLite::Database& db) {
    update_project_in_state(db,
                            "excel_file_path = NULL, excel_file_name = NULL, excel_last_export = NULL, "
                            "excel_export_initialized = 0, updated_at = CURRENT_TIMESTAMP",
                            project_id, false, {});
  });
}

std::optional<ProjectRecord> Database::find_project_by_file_path(std::string_view path,
                                                                 bool include_archived) const {
  // Resolved as in set_project_file_link, so both sides of the comparison have the same form.
  // Several projects may hold the same path; the one updated last is returned.
  std::string resolved = store::resolved_path_text(path);
  return read_op(*this, [&](SQLite::Database& db) -> std::optional<ProjectRecord> {
    // lower() folds ASCII letters only, which is the comparison wanted here.
    SQLite::Statement statement(
        db, select_projects("WHERE p.project_file_path IS NOT NULL AND lower(p.project_file_path) = lower(?) "
                            "AND (? = 1 OR COALESCE(p.is_archived, 0) = 0) "
                            "ORDER BY p.updated_at DESC, p.id DESC LIMIT 1"));
    statement.bind(1, resolved);
    statement.bind(2, include_archived ? 1 : 0);
    if (!statement.executeStep()) return std::nullopt;
    return project_from_row(statement);
  });
}

void Database::delete_project(long long project_id) {
  write_op(*this, [&](SQLite::Database& db) {
    // The projects row goes last, after the rows of these tables that refer to it. All statements
    // bind the same single id, so one added here must have exactly one placeholder. Archived
    // projects are deleted as well, and an unknown id deletes nothing.
    for (const char* sql : {"DELETE FROM items WHERE project_id = ?", "DELETE FROM project_references WHERE project_id = ?",
                            "DELETE FROM architecture_floor_finish_types WHERE project_id = ?",
                            "DELETE FROM architecture_wall_finish_types WHERE project_id = ?",
                            "DELETE FROM projects WHERE id = ?"}) {
      SQLite::Statement statement(db, sql);
      statement.bind(1, static_cast<int64_t>(project_id));
      statement.exec();
    }
  });
}

long long Database::clone_project(long long source_project_id, std::string_view name, std::string_view location,
                                  std::optional<std::string> date) {
  // The source is read completely before the write begins, and a missing one throws before
  // anything is stored. Passing true lets an archived project be cloned too.
  std::optional<ProjectRecord> source = get_project(source_project_id, true);
  if (!source) throw InvalidInputError("Project source tidak ditemukan: " + std::to_string(source_project_id));
  std::vector<ItemRecord> items = get_items(source_project_id);
  Json drafts = get_project_drafts(source_project_id);
  std::vector<ReferenceRecord> references = list_project_references(source_project_id);
  // The finish types go through JSON because the replace helpers take the same form of entries as
  // the save methods.
  Json floor_types = Json::array();
  for (const auto& row : list_architecture_floor_finish_types(source_project_id)) floor_types.push_back(row.to_json());
  Json wall_types = Json::array();
  for (const auto& row : list_architecture_wall_finish_types(source_project_id)) wall_types.push_back(row.to_json());

  return write_op(*this, [&](SQLite::Database& db) {
    // Comes first because every insert below needs the new id. Name, location and date come from
    // the arguments and only the scope from the source, so the archive state and the file links
    // are not passed on.
    long long new_id = store::insert_project(db, name, location, date, source->scope);
    // Items are inserted in the order of the source list. Only type and data are handed over, not
    // the source's id or created_at.
    for (const ItemRecord& item : items) store::insert_item(db, new_id, item.element_type, item.data);
    for (const ReferenceRecord& reference : references) {
      store::insert_reference(db, new_id, reference.file_path,
                              {reference.file_name, reference.file_type, reference.revision, reference.notes,
                               reference.is_primary});
    }
    for (const auto& [key, draft] : drafts.items()) store::upsert_draft(db, new_id, key, draft);
    store::replace_floor_finish_types(db, new_id, floor_types);
    store::replace_wall_finish_types(db, new_id, wall_types);
    return new_id;
  });
}

}  // namespace kalvoro
