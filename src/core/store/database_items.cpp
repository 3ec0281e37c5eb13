// Stored elements and form drafts.
#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <tuple>

#include <sqlite3.h>

#include "core/common/text.h"
#include "core/store/database.h"
#include "core/store/payload_reader.h"
#include "core/store/store_sql.h"

namespace kalvoro {

using store::read_op;
using store::write_op;

namespace {

// The project an item belongs to, when the item exists.
std::optional<std::optional<long long>> project_of_item(SQLite::Database& db, long long item_id) {
  // The two optional layers keep two cases apart. The outer one is empty when no row has this id,
  // the inner one when the row exists but its project_id is NULL. update_item_row throws on the
  // first and delete_item returns; on the second both still write the row and only skip
  // touch_project.
  SQLite::Statement statement(db, "SELECT project_id FROM items WHERE id = ?");
  statement.bind(1, static_cast<int64_t>(item_id));
  if (!statement.executeStep()) return std::nullopt;
  const SQLite::Column column = statement.getColumn(0);
  if (column.isNull()) return std::optional<long long>();
  return std::optional<long long>(column.getInt64());
}

// Takes its argument by value so the object can be moved out. An empty optional, an array and a
// scalar such as 5 all come out as {}.
Json object_or_empty(std::optional<Json> parsed) {
  if (parsed && parsed->is_object()) return std::move(*parsed);
  return Json::object();
}

// A row of SELECT id, element_type, data, created_at; the payloads of one query are read
// by one reader.
ItemRecord item_of_row(SQLite::Statement& statement, store::PayloadReader& reader) {
  // Columns are read by position, so a query passed here must begin with the four columns of
  // kItemSelect; write_one_item adds project_id as a fifth. Callers hold payload_reader_mutex_
  // during the call, because they share one reader.
  ItemRecord item;
  item.id = statement.getColumn(0).getInt64();
  item.element_type = store::text_or_empty(statement.getColumn(1));
  // A payload that is not a JSON object reads as an empty one: callers index it by key.
  const SQLite::Column data = statement.getColumn(2);
  // getBlob comes before getBytes so the length belongs to the converted value. The pointer is
  // SQLite's own memory for the current row and ends with the next step of the statement.
  const char* text = data.isNull() ? nullptr : static_cast<const char*>(data.getBlob());
  std::string_view payload = text ? std::string_view(text, static_cast<std::size_t>(data.getBytes())) : "";
  // Bytes that are not UTF-8 are replaced, as in every text the store hands out, so the
  // payload keeps its values instead of reading as no payload at all.
  std::string replaced;
  // The payload is a view, so the repaired text needs an owner that lives until the read below; a
  // string local to this branch would be gone by then.
  if (!is_valid_utf8(payload)) payload = replaced = valid_utf8(std::string(payload));
  std::optional<Json> parsed = reader.read(payload, item.shared_values);
  // Must run before the move on the next line, which leaves a null value in parsed. Values
  // recorded for a payload that is then dropped would not match the {} that data becomes.
  if (!parsed || !parsed->is_object()) item.shared_values.clear();
  item.data = object_or_empty(std::move(parsed));
  item.created_at = store::text_or_empty(statement.getColumn(3));
  // Numbers every row read in this process, so the same stored row read twice gets two revisions,
  // while a row kept in the cached list keeps its own. Atomic, so two threads cannot draw the same
  // number.
  static std::atomic<std::size_t> next_revision{1};
  item.revision = next_revision++;
  return item;
}

// The file's change counter as this connection sees it: it moves when another connection
// commits, not for this connection's own commits.
long long data_version(SQLite::Database& db) { return db.execAndGet("PRAGMA data_version").getInt64(); }

// Called by the held connection's triggers on every row the items table changes.
void count_item_change(sqlite3_context* context, int, sqlite3_value**) {
  // The user data is the address of item_changes_ given at registration, so the Database must stay
  // at that address while the connection can still fire the triggers.
  ++*static_cast<std::uint64_t*>(sqlite3_user_data(context));
  sqlite3_result_null(context);
}

// This order is what item_of_row reads by index. A column added here also moves project_id from
// index 4 in write_one_item.
constexpr const char* kItemSelect = "SELECT id, element_type, data, created_at";

}  // namespace

// Inside an open transaction (autocommit 0) nothing is tried, since a rollback would take the new
// triggers with it; a later call can still install them. Once tried, a failed attempt is not
// repeated while item_changes_tried_ stays set, and the lists are then read from the table each
// time.
void Database::count_item_changes(SQLite::Database& db) const {
  if (item_changes_tried_ || sqlite3_get_autocommit(db.getHandle()) == 0) return;
  item_changes_tried_ = true;
  item_changes_counted_ = false;
  try {
    // The function has to exist before the triggers: a trigger that calls an unknown function
    // would make writes to items fail.
    if (sqlite3_create_function_v2(db.getHandle(), "kalvoro_item_changed", 0, SQLITE_UTF8, &item_changes_,
                                   count_item_change, nullptr, nullptr, nullptr) != SQLITE_OK) {
      return;
    }
    // Temporary triggers belong to this connection alone and fire for its own writes only,
    // those of the store's operations and any other (a cascade of a project's deletion too).
    for (const char* change : {"INSERT", "UPDATE", "DELETE"}) {
      db.exec(std::string("CREATE TEMP TRIGGER IF NOT EXISTS kalvoro_items_") + change + " AFTER " + change +
              " ON main.items BEGIN SELECT kalvoro_item_changed(); END");
    }
    // Set only once all three triggers stand; with one missing, a whole kind of change would go
    // unnoticed.
    item_changes_counted_ = true;
  } catch (const SQLite::Exception&) {
    // A file without the items table (not a store): nothing is ever cached.
  }
}

// The cached list counts as current when it came from the held connection, no items row has
// changed through that connection since, and no other connection has committed. For example, a
// list cached at count 7 is outdated once a cascade removes two rows and the count reads 9.
bool Database::items_cache_current() const {
  if (!items_cache_ || !item_changes_counted_ || !shared_) return false;
  // Both counters have a meaning only within one connection, so the connection number is compared
  // before the data version is queried.
  if (items_cache_->connection != connection_number_ || items_cache_->item_changes != item_changes_) return false;
  try {
    return data_version(*shared_) == items_cache_->data_version;
  } catch (const SQLite::Exception&) {
    return false;
  }
}

// Runs a write that changes at most one item row, then patches the cached list instead of reading
// it all again. Whether the list is current has to be asked before the write, because the write's
// own triggers raise item_changes_ and would make a good list look outdated.
long long Database::write_one_item(const std::function<long long()>& write) {
  const Lease lease = _lease();
  const bool current = items_cache_current();
  const long long item_id = write();
  // A list that was outdated before the write cannot be repaired by one row, so it is dropped. The
  // cache and the connection are tested again because write() ran in between.
  if (!current || !items_cache_ || !shared_) {
    items_cache_.reset();
    return item_id;
  }
  try {
    // The row as get_items would read it; the data version is left as it was checked
    // before the write, so that a commit of another connection in between still shows.
    SQLite::Statement statement(*shared_, std::string(kItemSelect) + ", project_id FROM items WHERE id = ?");
    statement.bind(1, static_cast<int64_t>(item_id));
    // Views returned by get_items_view share this vector. While one is still held, the patch goes
    // to a copy, so its holder does not see the list change.
    if (items_cache_->items.use_count() > 1) {
      items_cache_->items = std::make_shared<std::vector<ItemRecord>>(*items_cache_->items);
    }
    std::vector<ItemRecord>& items = *items_cache_->items;
    // The list changes (a deleted row reads nothing), so the reader forgets again.
    items_cache_->reader_kept_only_these_at.reset();
    // The old entry goes in every case and comes back below only if the row still exists in the
    // cached project. One path thus serves an insert, an update and a delete.
    std::erase_if(items, [&](const ItemRecord& item) { return item.id == item_id; });
    if (statement.executeStep() && !statement.getColumn(4).isNull() &&
        statement.getColumn(4).getInt64() == items_cache_->project_id) {
      const std::lock_guard lock(payload_reader_mutex_);
      if (!payload_reader_) payload_reader_ = std::make_unique<store::PayloadReader>();
      ItemRecord row = item_of_row(statement, *payload_reader_);
      // Finds the first item after the row in the order get_items_view sorts by, created_at and
      // then id. With (10:00, 3) and (10:05, 4) in the list, the row (10:00, 5) goes between them;
      // with no later item it goes to the end.
      const auto later = std::find_if(items.begin(), items.end(), [&](const ItemRecord& item) {
        return std::tie(item.created_at, item.id) > std::tie(row.created_at, row.id);
      });
      items.insert(later, std::move(row));
    }
    // Takes over the count that this write raised, so the patched list passes the next check.
    items_cache_->item_changes = item_changes_;
  } catch (...) {
    // The write itself has succeeded, so a failure while patching must not reach the caller as a
    // failed write. Without a cache the next get_items_view reads the rows again.
    items_cache_.reset();
  }
  return item_id;
}

std::vector<ItemRecord> Database::get_items(long long project_id) const {
  // Copies the shared list, so the caller may change the result freely; get_items_view spares the
  // copy.
  return *get_items_view(project_id);
}

std::shared_ptr<const std::vector<ItemRecord>> Database::get_items_view(long long project_id) const {
  return read_op(*this, [&](SQLite::Database& db) -> std::shared_ptr<const std::vector<ItemRecord>> {
    if (items_cache_current() && items_cache_->project_id == project_id) {
      // The reader keeps what the rows read last hold, as after reading them again.
      forget_read_payloads_beyond_kept_items();
      return items_cache_->items;
    }
    // The order matters: triggers first, then both counters, then the rows. A commit by another
    // connection during the read then leaves an older version beside the list, and the next check
    // reads again.
    count_item_changes(db);
    const long long version = data_version(db);
    const std::uint64_t changes = item_changes_;
    SQLite::Statement statement(db, std::string(kItemSelect) + " FROM items WHERE project_id = ? ORDER BY created_at ASC, id ASC");
    statement.bind(1, static_cast<int64_t>(project_id));
    auto items = std::make_shared<std::vector<ItemRecord>>();
    {
      // The lock covers the whole list, from forget_unused to the last row, so a get_item on
      // another thread cannot use the reader halfway through.
      const std::lock_guard lock(payload_reader_mutex_);
      if (!payload_reader_) payload_reader_ = std::make_unique<store::PayloadReader>();
      payload_reader_->forget_unused();
      while (statement.executeStep()) items->push_back(item_of_row(statement, *payload_reader_));
    }
    // One list is kept at a time, so a read of another project replaces it. Without the triggers
    // this connection's own writes would go unseen, as data_version does not move for them, and
    // nothing is kept.
    if (item_changes_counted_) items_cache_ = ItemsCache{project_id, items, version, changes, connection_number_};
    return items;
  });
}

// Needs items_cache_ to be set; both callers check items_cache_current() first. If reads() has not
// moved since the last trimming, there is nothing new to forget. An empty mark, as write_one_item
// leaves it, equals no count and so forces the trimming.
void Database::forget_read_payloads_beyond_kept_items() const {
  const std::lock_guard lock(payload_reader_mutex_);
  if (!payload_reader_ || items_cache_->reader_kept_only_these_at == payload_reader_->reads()) return;
  payload_reader_->forget_all_but_values_of(*items_cache_->items);
  items_cache_->reader_kept_only_these_at = payload_reader_->reads();
}

void Database::forget_read_payloads_of(long long project_id) const {
  read_op(*this, [&](SQLite::Database&) {
    if (items_cache_current() && items_cache_->project_id == project_id) forget_read_payloads_beyond_kept_items();
  });
}

// Queries the row even when the cached list holds it, so the result carries a fresh revision.
std::optional<ItemRecord> Database::get_item(long long item_id) const {
  return read_op(*this, [&](SQLite::Database& db) -> std::optional<ItemRecord> {
    SQLite::Statement statement(db, std::string(kItemSelect) + " FROM items WHERE id = ?");
    statement.bind(1, static_cast<int64_t>(item_id));
    if (!statement.executeStep()) return std::nullopt;
    const std::lock_guard lock(payload_reader_mutex_);
    if (!payload_reader_) payload_reader_ = std::make_unique<store::PayloadReader>();
    return item_of_row(statement, *payload_reader_);
  });
}

long long Database::get_item_count(long long project_id) const {
  return read_op(*this, [&](SQLite::Database& db) -> long long {
    SQLite::Statement statement(db, "SELECT COUNT(*) FROM items WHERE project_id = ?");
    statement.bind(1, static_cast<int64_t>(project_id));
    return statement.executeStep() ? statement.getColumn(0).getInt64() : 0;
  });
}

bool Database::has_items(long long project_id) const {
  return read_op(*this, [&](SQLite::Database& db) -> bool {
    // EXISTS can stop at the first matching row, where get_item_count has to count them all.
    SQLite::Statement statement(db, "SELECT EXISTS (SELECT 1 FROM items WHERE project_id = ?)");
    statement.bind(1, static_cast<int64_t>(project_id));
    return statement.executeStep() && statement.getColumn(0).getInt() != 0;
  });
}

// The returned id is also what write_one_item uses to read the new row back into the cached list.
long long Database::add_item(long long project_id, std::string_view element_type, const Json& payload) {
  return write_one_item([&] {
    return write_op(*this, [&](SQLite::Database& db) {
      long long id = store::insert_item(db, project_id, element_type, payload);
      store::touch_project(db, project_id);
      return id;
    });
  });
}

void Database::update_item(long long item_id, std::string_view element_type, const Json& payload) {
  write_one_item([&] {
    update_item_row(item_id, element_type, payload);
    return item_id;
  });
}

// Changes the row without patching the cached list; called on its own, it leaves that list
// outdated by the change counters. The row is looked up first because an UPDATE that matches
// nothing would pass silently.
void Database::update_item_row(long long item_id, std::string_view element_type, const Json& payload) {
  write_op(*this, [&](SQLite::Database& db) {
    auto project = project_of_item(db, item_id);
    if (!project) throw InvalidInputError("Item tidak ditemukan: " + std::to_string(item_id));
    SQLite::Statement statement(db, "UPDATE items SET element_type = ?, data = ? WHERE id = ?");
    statement.bind(1, std::string(element_type));
    statement.bind(2, store::payload_text(payload.is_object() ? payload : Json::object()));
    statement.bind(3, static_cast<int64_t>(item_id));
    statement.exec();
    if (*project) store::touch_project(db, **project);
  });
}

// An unknown id is no error here, unlike in update_item. The id is returned all the same, and
// write_one_item then finds no row to put back.
void Database::delete_item(long long item_id) {
  write_one_item([&] {
    write_op(*this, [&](SQLite::Database& db) {
      auto project = project_of_item(db, item_id);
      if (!project) return;
      SQLite::Statement statement(db, "DELETE FROM items WHERE id = ?");
      statement.bind(1, static_cast<int64_t>(item_id));
      statement.exec();
      if (*project) store::touch_project(db, **project);
    });
    return item_id;
  });
}

// Does not go through write_one_item, which can patch a single row only. The DELETE trigger fires
// for each row, so removing five raises the count by five and the cached list is read again.
void Database::delete_all_items(long long project_id) {
  write_op(*this, [&](SQLite::Database& db) {
    SQLite::Statement statement(db, "DELETE FROM items WHERE project_id = ?");
    statement.bind(1, static_cast<int64_t>(project_id));
    statement.exec();
    store::touch_project(db, project_id);
  });
}

void Database::save_project_draft(long long project_id, std::string_view form_key, const Json& draft) {
  std::string key = store::normalize_form_key(form_key);
  if (key.empty()) throw InvalidInputError("Element type draft tidak valid.");
  write_op(*this, [&](SQLite::Database& db) { store::upsert_draft(db, project_id, key, draft); });
}

void Database::save_project_drafts(long long project_id, const std::vector<std::pair<std::string, Json>>& drafts) {
  // Every key is checked before the write starts, so one invalid key among three stores none of
  // them. keys[i] belongs to drafts[i].
  std::vector<std::string> keys;
  keys.reserve(drafts.size());
  for (const auto& [form_key, draft] : drafts) {
    keys.push_back(store::normalize_form_key(form_key));
    if (keys.back().empty()) throw InvalidInputError("Element type draft tidak valid.");
  }
  if (drafts.empty()) return;
  write_op(*this, [&](SQLite::Database& db) {
    for (std::size_t i = 0; i < drafts.size(); ++i) store::upsert_draft(db, project_id, keys[i], drafts[i].second);
  });
}

Json Database::get_project_drafts(long long project_id) const {
  return read_op(*this, [&](SQLite::Database& db) {
    SQLite::Statement statement(db,
                                "SELECT element_type, data FROM project_drafts WHERE project_id = ? "
                                "ORDER BY element_type ASC");
    statement.bind(1, static_cast<int64_t>(project_id));
    // Keys ascending in their normal form, even where an older row was stored otherwise.
    std::map<std::string, Json> by_key;
    while (statement.executeStep()) {
      // Rows whose keys normalize alike fold into one entry, and the later one in stored key order
      // wins.
      std::string key = store::normalize_form_key(store::text_or_empty(statement.getColumn(0)));
      if (key.empty()) continue;
      by_key[key] = object_or_empty(store::parse_stored_json(store::text_or_empty(statement.getColumn(1))));
    }
    Json drafts = Json::object();
    for (auto& [key, draft] : by_key) drafts[key] = std::move(draft);
    return drafts;
  });
}

// An invalid key is ignored here, while saving with one throws. The project is touched even when
// no draft matched.
void Database::delete_project_draft(long long project_id, std::string_view form_key) {
  std::string key = store::normalize_form_key(form_key);
  if (key.empty()) return;
  write_op(*this, [&](SQLite::Database& db) {
    SQLite::Statement statement(db, "DELETE FROM project_drafts WHERE project_id = ? AND element_type = ?");
    statement.bind(1, static_cast<int64_t>(project_id));
    statement.bind(2, key);
    statement.exec();
    store::touch_project(db, project_id);
  });
}

}  // namespace kalvoro
