// The project file payload ("dvk_project_backup", version 2): export of one project and
// import of a payload as a new project.
#include <string>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/store/database.h"
#include "core/store/store_sql.h"

namespace kalvoro {

namespace {

// Works for any range whose elements have a `to_json`. The array is made first, so an empty list
// is exported as [] and not as null.
Json array_of(const auto& records) {
  Json out = Json::array();
  for (const auto& record : records) out.push_back(record.to_json());
  return out;
}

// A payload value as trimmed text; null, containers and missing keys are empty.
std::string trimmed_text(const Json& object, std::string_view key) { return trim(value_text(object, key)); }

// The drafts of a payload as (key, draft) pairs in their order: an object's pairs, or
// the "element_type"/"data" of every object in an array.
std::vector<std::pair<std::string, Json>> payload_drafts(const Json& drafts) {
  // Duplicate keys of an array are kept, in their order. Anything that is neither an object nor an
  // array, null included, gives no pairs.
  std::vector<std::pair<std::string, Json>> pairs;
  if (drafts.is_object()) {
    for (const auto& [key, draft] : drafts.items()) pairs.emplace_back(key, draft);
  } else if (drafts.is_array()) {
    for (const Json& entry : drafts) {
      if (!entry.is_object()) continue;
      // An entry without "data" still counts as a draft, with an empty object as its content. One
      // without "element_type" gets an empty key here, and the import drops it later.
      const Json* data = find_key(entry, "data");
      pairs.emplace_back(value_text(entry, "element_type"), data ? *data : Json::object());
    }
  }
  return pairs;
}

}  // namespace

// Builds the map that import_project_from_payload takes apart. It carries more than an import
// reads back: of the project map only name, location, date and scope are used again, so the old
// id, the archive state and the file paths do not pass to the new project.
std::optional<Json> Database::export_project_to_json(long long project_id) const {
  std::optional<ProjectRecord> project = get_project(project_id, true);
  if (!project) return std::nullopt;
  Json payload = Json::object();
  payload["format"] = "dvk_project_backup";
  payload["version"] = 2;
  payload["project"] = project->to_json();
  payload["items"] = array_of(get_items(project_id));
  payload["drafts"] = get_project_drafts(project_id);
  payload["references"] = array_of(list_project_references(project_id));
  Json master = Json::object();
  master["floor_finish_types"] = array_of(list_architecture_floor_finish_types(project_id));
  master["wall_finish_types"] = array_of(list_architecture_wall_finish_types(project_id));
  payload["architecture_master_data"] = std::move(master);
  payload["exported_at"] = store::local_iso_now_text();
  return payload;
}

long long Database::import_project_from_payload(const Json& payload, const std::filesystem::path& file_folder) {
  if (!payload.is_object()) throw InvalidInputError("Format backup tidak valid.");
  // Targets for the pointers of missing parts, so that the code below can dereference each of them
  // without a null test.
  static const Json kNull = nullptr;
  static const Json kEmptyArray = Json::array();
  static const Json kEmptyObject = Json::object();
  const Json* project = find_key(payload, "project");
  const Json* items = find_key(payload, "items");
  const Json* drafts = find_key(payload, "drafts");
  const Json* references = find_key(payload, "references");
  const Json* master = find_key(payload, "architecture_master_data");
  if (!project || !project->is_object()) throw InvalidInputError("Data project pada backup tidak ditemukan.");
  // Missing items mean an empty list, but items of another type refuse the whole payload. The
  // other parts are more lenient: references of a wrong type count as empty, and drafts or master
  // data of a wrong type are passed over.
  if (!items) items = &kEmptyArray;
  if (!items->is_array()) throw InvalidInputError("Data items pada backup tidak valid.");
  if (!drafts) drafts = &kNull;
  if (!references || !references->is_array()) references = &kEmptyArray;
  if (!master) master = &kEmptyObject;

  std::string name = trimmed_text(*project, "name");
  // The fallback is tested after trimming, so a name of blanks alone also becomes "Imported
  // Project". Location and date follow the same rule.
  if (name.empty()) name = "Imported Project";
  std::string location = trimmed_text(*project, "location");
  if (location.empty()) location = "-";
  std::string date = trimmed_text(*project, "date");
  if (date.empty()) date = store::local_today_text();
  std::string scope = value_text(*project, "scope", "structure");

  // The project row goes in first because the items, references, drafts and finish types below all
  // refer to its new id.
  return store::write_op(*this, [&](SQLite::Database& db) {
    long long new_id = store::insert_project(db, name, location, date, scope);
    for (const Json& item : *items) {
      // An entry that is no object or has no element type is skipped alone; the remaining items
      // are still imported.
      if (!item.is_object()) continue;
      std::string element_type = trimmed_text(item, "element_type");
      if (element_type.empty()) continue;
      const Json* data = find_key(item, "data");
      // Data that is missing or no object is stored as an empty object. The id and creation time
      // in the payload are not passed on.
      store::insert_item(db, new_id, element_type, data && data->is_object() ? *data : kEmptyObject);
    }
    for (const Json& reference : *references) {
      if (!reference.is_object()) continue;
      std::string path = trimmed_text(reference, "file_path");
      if (path.empty()) continue;
      // A file may travel with its references beside it: relative paths are its folder's.
      std::filesystem::path reference_path(path);
      // With the folder /jobs/p1, "plan.pdf" becomes the plan.pdf inside /jobs/p1. An absolute
      // path stays as written, and so does a relative one when no folder is given.
      if (reference_path.is_relative() && !file_folder.empty()) path = (file_folder / reference_path).string();
      // The shown name and type come from the path alone, so that a label can never
      // disguise what "Buka Utama" would open.
      store::insert_reference(db, new_id, path,
                              {"", "", value_text(reference, "revision"), value_text(reference, "notes"),
                               value_bool(reference, "is_primary", false)});
    }
    for (const auto& [raw_key, draft] : payload_drafts(*drafts)) {
      // Two raw keys may normalise to the same key, while the table holds one draft per project
      // and element type; hence an upsert and not a plain insert.
      std::string key = store::normalize_form_key(raw_key);
      if (key.empty()) continue;
      store::upsert_draft(db, new_id, key, draft);
    }
    if (master->is_object()) {
      const Json* floor_types = find_key(*master, "floor_finish_types");
      const Json* wall_types = find_key(*master, "wall_finish_types");
      store::replace_floor_finish_types(db, new_id, floor_types ? *floor_types : kEmptyArray);
      store::replace_wall_finish_types(db, new_id, wall_types ? *wall_types : kEmptyArray);
    }
    return new_id;
  });
}

}  // namespace kalvoro
