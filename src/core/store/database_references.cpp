// Drawing references of a project; one of them is the primary reference.
#include <string>

#include "core/store/database.h"
#include "core/store/store_sql.h"

namespace kalvoro {

using store::read_op;
using store::write_op;

namespace {

// The column order is a contract with reference_from_row, which reads by position from 0 to 9, so
// a column added or moved here has to change there too. The trailing space lets each query append
// its WHERE clause directly.
constexpr const char* kReferenceSelect =
    "SELECT id, project_id, file_name, file_type, file_path, revision, notes, is_primary, created_at, updated_at "
    "FROM project_references ";

ReferenceRecord reference_from_row(SQLite::Statement& row) {
  ReferenceRecord record;
  record.id = row.getColumn(0).getInt64();
  record.project_id = store::integer_or(row.getColumn(1), 0);
  record.file_name = store::text_or_empty(row.getColumn(2));
  record.file_type = store::text_or_empty(row.getColumn(3));
  record.file_path = store::text_or_empty(row.getColumn(4));
  record.revision = store::text_or_empty(row.getColumn(5));
  record.notes = store::text_or_empty(row.getColumn(6));
  record.is_primary = store::flag(row.getColumn(7));
  record.created_at = store::text_or_empty(row.getColumn(8));
  record.updated_at = store::text_or_empty(row.getColumn(9));
  return record;
}

}  // namespace

// The primary comes first because is_primary DESC sorts 1 before 0, then the latest update.
// CURRENT_TIMESTAMP counts whole seconds, so two rows can share an updated_at; id DESC then keeps
// their order stable.
std::vector<ReferenceRecord> Database::list_project_references(long long project_id) const {
  return read_op(*this, [&](SQLite::Database& db) {
    SQLite::Statement statement(db, std::string(kReferenceSelect) +
                                        "WHERE project_id = ? ORDER BY is_primary DESC, updated_at DESC, id DESC");
    statement.bind(1, static_cast<int64_t>(project_id));
    std::vector<ReferenceRecord> references;
    while (statement.executeStep()) references.push_back(reference_from_row(statement));
    return references;
  });
}

// Gives nothing when no row of the project carries the flag, even if it has other references.
// Should several rows carry it, the ordering picks the same one that heads
// list_project_references.
std::optional<ReferenceRecord> Database::get_primary_project_reference(long long project_id) const {
  return read_op(*this, [&](SQLite::Database& db) -> std::optional<ReferenceRecord> {
    SQLite::Statement statement(db, std::string(kReferenceSelect) +
                                        "WHERE project_id = ? AND is_primary = 1 "
                                        "ORDER BY updated_at DESC, id DESC LIMIT 1");
    statement.bind(1, static_cast<int64_t>(project_id));
    if (!statement.executeStep()) return std::nullopt;
    return reference_from_row(statement);
  });
}

long long Database::add_project_reference(long long project_id, std::string_view path,
                                          const ReferenceDetails& details) {
  return write_op(*this,
                  [&](SQLite::Database& db) { return store::insert_reference(db, project_id, path, details); });
}

void Database::set_primary_project_reference(long long project_id, long long reference_id) {
  write_op(*this, [&](SQLite::Database& db) {
    // Clearing goes first; run after the update, it would take the flag off the new primary as
    // well.
    store::clear_primary_references(db, project_id);
    // Matching on both ids keeps a reference that belongs to another project from being flagged
    // through this one.
    SQLite::Statement set(db,
                          "UPDATE project_references SET is_primary = 1, updated_at = CURRENT_TIMESTAMP "
                          "WHERE id = ? AND project_id = ?");
    set.bind(1, static_cast<int64_t>(reference_id));
    set.bind(2, static_cast<int64_t>(project_id));
    set.exec();
    store::touch_project(db, project_id);
  });
}

// The caller passes only the reference id, so the project and the primary flag are read from the
// row before it is deleted. An unknown id returns before anything is written.
void Database::delete_project_reference(long long reference_id) {
  write_op(*this, [&](SQLite::Database& db) {
    SQLite::Statement find(db, "SELECT project_id, is_primary FROM project_references WHERE id = ?");
    find.bind(1, static_cast<int64_t>(reference_id));
    if (!find.executeStep()) return;
    long long project_id = store::integer_or(find.getColumn(0), 0);
    bool was_primary = store::flag(find.getColumn(1));
    // Both values are already copied out, so the SELECT can be ended before its table is changed.
    find.reset();

    SQLite::Statement remove(db, "DELETE FROM project_references WHERE id = ?");
    remove.bind(1, static_cast<int64_t>(reference_id));
    remove.exec();
    // Promotion runs after the delete, so the subquery cannot pick the removed row. For example,
    // if primary 5 goes and 3 and 4 remain with equal updated_at, 4 takes over by its higher id.
    // With no reference left the subquery yields NULL, which matches no id, and nothing is
    // updated.
    if (was_primary) {
      SQLite::Statement promote(db,
                                "UPDATE project_references SET is_primary = 1, updated_at = CURRENT_TIMESTAMP "
                                "WHERE id = (SELECT id FROM project_references WHERE project_id = ? "
                                "ORDER BY updated_at DESC, id DESC LIMIT 1)");
      promote.bind(1, static_cast<int64_t>(project_id));
      promote.exec();
    }
    store::touch_project(db, project_id);
  });
}

}  // namespace kalvoro
