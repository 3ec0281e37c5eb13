#pragma once
// The project store: one SQLite file holding projects, items, drafts, references,
// finish master data, the material library, custom column profiles and settings.
//
// Every operation runs inside one transaction and commits at its end, so a failing
// operation leaves nothing behind; operations share one connection that the store opens
// on first use (opening one per operation parsed the schema and synced the folder on
// every write). A user action that makes several changes runs them in one transaction
// (in_one_transaction), so that it costs one synchronised commit and a crash keeps all
// of them or none. SQLite failures surface as OperationError carrying SQLite's text;
// refused values as InvalidInputError with the user message.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "core/common/json.h"
#include "core/store/store_records.h"

namespace kalvoro {

namespace store {
class PayloadReader;
}

// One seed file of the material library and the (usage scope, material group) pairs
// its rows are filed under.
struct MaterialSource {
  std::string_view file_name;
  std::vector<std::pair<std::string_view, std::string_view>> targets;
};

// Fields of update_project; only the given ones are written.
struct ProjectChanges {
  std::optional<std::string> name{};
  std::optional<std::string> location{};
  std::optional<std::string> date{};
  std::optional<std::string> scope{};
};

// The optional parts of a new drawing reference. Empty name and type are derived
// from the path.
struct ReferenceDetails {
  std::string file_name{};
  std::string file_type{};
  std::string revision{};
  std::string notes{};
  bool is_primary = false;
};

// The shape values saved with a custom column profile.
struct CustomProfileShape {
  std::string shape_type = "polygon";
  double width_m = 0.4;
  double depth_m = 0.4;
  long long insert_node_index = 0;
};

class Database {
 public:
  // The seed files, in seeding order.
  static const std::vector<MaterialSource> ARCHITECTURE_MATERIAL_SOURCES;

  // Opens (creating, migrating and seeding) the store at db_path, else at the default
  // location. seed_dir is where the seed files are looked for (default: beside the
  // program). Throws OperationError "Database tidak bisa dibuka ({path}): {reason}" when
  // the file is damaged, is not one of our stores, or cannot be brought up to the
  // current schema; the file is then left as it was.
  explicit Database(std::optional<std::string> db_path = std::nullopt,
                    std::optional<std::filesystem::path> seed_dir = std::nullopt);
  ~Database();

  const std::string& db_path() const { return db_path_; }
  const std::filesystem::path& seed_dir() const { return seed_dir_; }
  void close() {}

  // A new connection with the store's pragmas (busy time-out 10 s, foreign keys on,
  // write-ahead journal, full synchronous writes). Closed when it goes out of scope.
  SQLite::Database _connection() const;

  // The store's own connection, held by one thread for one operation (or one transaction)
  // while the lease lives; other threads wait for it.
  class Lease {
   public:
    SQLite::Database& connection() const { return *owner_->shared_; }
    // True inside in_one_transaction: changes are then part of that transaction.
    bool inside_transaction() const;
    // Closes the connection once the lease ends, so that the next operation opens the file
    // afresh (after a failure that may have left the connection unusable).
    void discard() { discard_ = true; }
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    ~Lease();

   private:
    friend class Database;
    explicit Lease(const Database& owner);
    const Database* owner_;
    std::unique_lock<std::recursive_mutex> lock_;
    bool discard_ = false;
  };
  Lease _lease() const;

  // What a transaction whose body throws leaves in the store.
  enum class WhenBodyFails {
    keep_completed,  // what its completed operations wrote, as one by one they would have
    write_nothing,   // nothing: the store stays as it was before the body
  };
  // Runs `body` as one transaction of the store: every operation it makes on this thread
  // joins it, each still all or nothing on its own (a failing one leaves no trace), and
  // one synchronised commit at the end writes them together. When `body` throws, the
  // store keeps what `when_body_fails` says and the error passes on; when the commit
  // itself fails, nothing of it is written. Called inside another, it simply joins that
  // one (and that one's rule).
  void in_one_transaction(const std::function<void()>& body,
                          WhenBodyFails when_body_fails = WhenBodyFails::keep_completed);

  // --- projects -------------------------------------------------------------------
  long long create_project(std::string_view name, std::string_view location = "-",
                           std::optional<std::string> date = std::nullopt,
                           std::string_view scope = "structure");
  std::optional<ProjectRecord> get_project(long long project_id, bool include_archived = false) const;
  // Never throws: a failure is logged and gives nothing.
  std::optional<ProjectRecord> get_active_project() const;
  std::vector<ProjectRecord> list_projects(bool include_archived = false, bool only_archived = false) const;
  void update_project(long long project_id, const ProjectChanges& changes);
  void archive_project(long long project_id);
  void restore_project(long long project_id);
  void set_project_excel_link(long long project_id, std::string_view path,
                              std::optional<std::string> file_name = std::nullopt,
                              std::optional<std::string> last_export = std::nullopt,
                              bool initialized = true);
  void set_project_file_link(long long project_id, std::string_view path,
                             std::optional<std::string> file_name = std::nullopt,
                             std::optional<std::string> last_saved = std::nullopt);
  void clear_project_file_link(long long project_id);
  void clear_project_excel_link(long long project_id);
  std::optional<ProjectRecord> find_project_by_file_path(std::string_view path,
                                                         bool include_archived = false) const;
  void delete_project(long long project_id);
  long long clone_project(long long source_project_id, std::string_view name,
                          std::string_view location = "-",
                          std::optional<std::string> date = std::nullopt);

  // --- items ----------------------------------------------------------------------
  // The items of the project read last are kept while the file holds them unchanged (no
  // other connection committed, no write of this one touched the items table), so reading
  // them again after a commit reads only what the commit wrote.
  std::vector<ItemRecord> get_items(long long project_id) const;
  // The same items without a copy: the store's own list, shared and never changed (a later
  // write of an item makes the store a new list and leaves this one as it was). For a
  // reader of the whole project, where copying every payload would cost more than reading.
  std::shared_ptr<const std::vector<ItemRecord>> get_items_view(long long project_id) const;
  // What the next get_items_view of the project lets go of in its reader when the store's list
  // is still current, let go of now; nothing is read. For idle time, so that the next reader
  // of the list finds it done.
  void forget_read_payloads_of(long long project_id) const;
  // One item as get_items reads it; nothing when there is no such item.
  std::optional<ItemRecord> get_item(long long item_id) const;
  long long get_item_count(long long project_id) const;
  // Whether the project holds any item: stops at the first, where a count reads them all.
  bool has_items(long long project_id) const;
  long long add_item(long long project_id, std::string_view element_type, const Json& payload);
  // Throws InvalidInputError "Item tidak ditemukan: {id}" for a missing item.
  void update_item(long long item_id, std::string_view element_type, const Json& payload);
  void delete_item(long long item_id);
  void delete_all_items(long long project_id);

  // --- drafts ---------------------------------------------------------------------
  // Throws InvalidInputError "Element type draft tidak valid." for an empty key.
  void save_project_draft(long long project_id, std::string_view form_key, const Json& draft);
  // Several drafts in one transaction (one write to disk): all or none. The same error as
  // above for an empty key, before anything is written.
  void save_project_drafts(long long project_id, const std::vector<std::pair<std::string, Json>>& drafts);
  // Form key to draft object, keys ascending.
  Json get_project_drafts(long long project_id) const;
  void delete_project_draft(long long project_id, std::string_view form_key);

  // --- architecture finish master data ----------------------------------------------
  std::vector<FloorFinishTypeRecord> list_architecture_floor_finish_types(long long project_id) const;
  std::vector<WallFinishTypeRecord> list_architecture_wall_finish_types(long long project_id) const;
  void save_architecture_floor_finish_types(long long project_id, const Json& entries);
  void save_architecture_wall_finish_types(long long project_id, const Json& entries);

  // --- material library -----------------------------------------------------------
  std::vector<MaterialLibraryRecord> list_architecture_material_library(
      std::optional<std::string> usage_scope = std::nullopt,
      std::optional<std::string> material_group = std::nullopt) const;

  // --- custom column profiles -----------------------------------------------------
  std::vector<StoredCustomProfile> list_column_custom_profiles() const;
  // Throws InvalidInputError "Column custom profile name is required" for a blank name.
  long long save_column_custom_profile(std::string_view profile_name, const Json& points,
                                       const CustomProfileShape& shape = {});
  void delete_column_custom_profile(long long profile_id);

  // --- references -----------------------------------------------------------------
  std::vector<ReferenceRecord> list_project_references(long long project_id) const;
  std::optional<ReferenceRecord> get_primary_project_reference(long long project_id) const;
  long long add_project_reference(long long project_id, std::string_view path,
                                  const ReferenceDetails& details = {});
  void set_primary_project_reference(long long project_id, long long reference_id);
  void delete_project_reference(long long reference_id);

  // --- settings -------------------------------------------------------------------
  // The calculation settings map (loss_*, steel_grade, reuse_*, loss_stirrup,
  // splice_overlap_factor, cover_above_ground_cm, cover_buried_cm).
  Json get_bex_settings() const;
  void save_bex_settings(const Json& settings);
  // Stores the value's JSON text; throws InvalidInputError when it has no JSON form. A
  // text equal to the stored one is not written again. A value handed over (moved) is kept
  // for the next read without a copy.
  void set_setting(std::string_view key, Json value);
  // Several settings stored as set_setting stores each, in one transaction.
  void set_settings(std::vector<std::pair<std::string, Json>> values);
  // The stored value parsed (raw text when it is not JSON), else the fallback.
  Json get_setting(std::string_view key, const Json& fallback = nullptr) const;
  // The same value without a copy: the store's own parse, shared and never changed (a null
  // value for a NULL one); nothing when the key is absent. For a large setting that is only
  // read, where copying it would cost more than reading it.
  std::shared_ptr<const Json> get_setting_shared(std::string_view key) const;
  Json get_all_settings() const;
  // The text a setting is stored as; nothing when the key is absent or its value NULL.
  std::optional<std::string> get_setting_text(std::string_view key) const;
  // Whether the store holds exactly `text` under `key` (compared inside the store, whoever
  // wrote it: this connection, another one, or a transaction undone since).
  bool setting_text_is(std::string_view key, const std::string& text) const;
  // Stores JSON texts as set_settings stores values, in one transaction: each text must be
  // what set_setting writes for its value (compact, non-ASCII escaped). For a large setting
  // whose text the caller keeps in parts, where writing it whole again would cost more.
  void set_setting_texts(const std::vector<std::pair<std::string, std::string>>& texts);

  // --- project file payload ---------------------------------------------------------
  // The "dvk_project_backup" document of a project (archived ones too), or nothing.
  std::optional<Json> export_project_to_json(long long project_id) const;
  // Imports a payload as a new active project in one transaction and returns its id.
  // A reference's name and type are taken from its path; a relative path is taken
  // inside file_folder (the project file's folder) when one is given. Throws
  // InvalidInputError with the user message on a bad structure; nothing is written then.
  long long import_project_from_payload(const Json& payload, const std::filesystem::path& file_folder = {});

 private:
  // Creates the missing tables and columns, the default settings row, the library seed
  // and our application id, all in one transaction; on the connection given, else on one
  // of its own.
  void prepare_store(std::optional<SQLite::Database> checked);
  // Writes setting texts in one transaction; an unchanged text costs no write.
  void write_setting_texts(const std::vector<std::pair<std::string, std::string>>& texts);

  std::string db_path_;
  std::filesystem::path seed_dir_;
  // Settings parsed before, by key, with the text each was parsed from. A large setting
  // (the family templates) is read several times per commit; fetching its text and
  // comparing it with the text parsed last costs far less than parsing it again, and the
  // comparison keeps every read exact whoever wrote the store since.
  mutable std::mutex parsed_settings_mutex_;
  mutable std::map<std::string, std::pair<std::string, std::shared_ptr<const Json>>, std::less<>> parsed_settings_;
  // The reader of stored payloads, kept between reads: the large values that every column
  // of a sketch carries are parsed once and then only compared with what the store holds.
  mutable std::mutex payload_reader_mutex_;
  mutable std::unique_ptr<store::PayloadReader> payload_reader_;
  // An idle connection held open from the first operation on (see _connection).
  mutable std::mutex keeper_mutex_;
  mutable std::unique_ptr<SQLite::Database> keeper_;
  // The items of one project as the held connection last read them (see get_items). Valid
  // while that connection is the same, PRAGMA data_version tells that no other connection
  // committed, and the connection's own triggers counted no change of the items table that
  // the cache did not take in. Guarded by shared_mutex_.
  struct ItemsCache {
    long long project_id = 0;
    // Shared with the views handed out; a write changes it in place only when no view holds it.
    std::shared_ptr<std::vector<ItemRecord>> items;
    long long data_version = 0;
    std::uint64_t item_changes = 0;
    std::uint64_t connection = 0;
    // The reader's count of reads when it last forgot all but the values these items hold:
    // until it reads again, forgetting so again would change nothing.
    std::optional<std::uint64_t> reader_kept_only_these_at;
  };
  mutable std::optional<ItemsCache> items_cache_;
  // The reader forgets all but the values the kept items hold, as after reading them
  // again; nothing when it has not read since it last did. Called holding shared_mutex_,
  // with a current cache.
  void forget_read_payloads_beyond_kept_items() const;
  // Changes of the items table made through the held connection, counted by its triggers
  // (nothing is counted when they could not be made: the cache is then never used).
  mutable std::uint64_t item_changes_ = 0;
  mutable bool item_changes_counted_ = false;
  mutable bool item_changes_tried_ = false;  // on the held connection
  mutable std::uint64_t connection_number_ = 0;  // of the held connection, new on every opening
  // Whether the cache holds exactly what its project's items are now (never throws: a
  // connection that cannot tell holds nothing). Called holding shared_mutex_.
  bool items_cache_current() const;
  // Runs `write`, a write of the one item it answers, through the held connection; when
  // the cache was current before it, it takes in that row as it is afterwards (the row
  // read again, or dropped when it is gone). A failure to do so drops the cache and never
  // fails the write.
  long long write_one_item(const std::function<long long()>& write);
  void update_item_row(long long item_id, std::string_view element_type, const Json& payload);
  // Counts the item changes of the held connection from now on, once per connection and
  // outside a transaction only: a rolled-back transaction would take the triggers with it.
  void count_item_changes(SQLite::Database& db) const;
  // The connection the operations share (see Lease).
  mutable std::recursive_mutex shared_mutex_;
  mutable std::unique_ptr<SQLite::Database> shared_;
  mutable std::optional<std::pair<unsigned long, unsigned long>> shared_identity_;  // its file's device and inode
};

// The default file: APPDATA/Kalvoro/dvk.db when that folder is writable, else
// home/Kalvoro/dvk.db, else dvk.db in the working folder.
std::string _get_default_db_path();

// The one store of the process, created on the first call with the given path (the
// path of every later call is ignored).
Database& get_database(std::optional<std::string> db_path = std::nullopt);
// Forgets the process-wide store; the next get_database creates a new one.
void reset_database();

}  // namespace kalvoro
