/*
 * Turns the store's rows into JSON maps and compares item payloads. The maps are what the project
 * export gathers into its arrays, so a key renamed here changes the project file too, and keys are
 * assigned in the order in which they should appear. The comparison relies on the numbers that a
 * read gave to shared values: equal numbers spare a deep comparison, and everything else goes
 * through identical_json.
 */
#include "core/store/store_records.h"

#include <algorithm>

#include "core/common/custom_profile_keys.h"
#include "core/common/json_identity.h"

namespace kalvoro {

namespace {
// An absent value keeps its key, with null, and so stays distinct from an empty string.
Json optional_text(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}
}  // namespace

Json ProjectRecord::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["name"] = name;
  out["location"] = location;
  out["date"] = date;
  out["scope"] = scope;
  out["is_archived"] = is_archived;
  out["archived_at"] = optional_text(archived_at);
  out["excel_file_path"] = optional_text(excel_file_path);
  out["excel_file_name"] = optional_text(excel_file_name);
  out["excel_last_export"] = optional_text(excel_last_export);
  out["excel_export_initialized"] = excel_export_initialized;
  out["project_file_path"] = optional_text(project_file_path);
  out["project_file_name"] = optional_text(project_file_name);
  out["project_file_last_saved"] = optional_text(project_file_last_saved);
  out["created_at"] = created_at;
  out["updated_at"] = updated_at;
  if (item_count) out["item_count"] = *item_count;
  return out;
}

// `shared_values` and `revision` are left out on purpose: their numbers have meaning only within
// one run of the program.
Json ItemRecord::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["element_type"] = element_type;
  out["data"] = data;
  out["created_at"] = created_at;
  return out;
}

// A linear scan that returns the first match. The answer holds only while `data` is as it was
// read, because nothing here checks the number against the value.
std::optional<std::size_t> ItemRecord::shared_value_number(std::string_view key) const {
  for (const SharedPayloadValue& value : shared_values) {
    if (value.key == key) return value.number;
  }
  return std::nullopt;
}

// Equal numbers prove equality, but different numbers prove nothing. If "sketch" has number 7 on
// both sides it is skipped; with 7 and 9, or with a number on one side only, the values themselves
// are compared.
bool identical_payloads(const Json& a, const std::vector<SharedPayloadValue>& a_shared, const Json& b,
                        const std::vector<SharedPayloadValue>& b_shared) {
  const auto number_in = [](const std::vector<SharedPayloadValue>& shared, std::string_view key) {
    const auto found = std::find_if(shared.begin(), shared.end(), [&](const SharedPayloadValue& v) { return v.key == key; });
    return found == shared.end() ? std::optional<std::size_t>() : std::optional<std::size_t>(found->number);
  };
  // With either list empty no key can match, so the plain comparison gives the same answer without
  // the lookups.
  if (a_shared.empty() || b_shared.empty()) return identical_json(a, b);
  return identical_json(a, b, [&](std::string_view key) {
    const std::optional<std::size_t> left = number_in(a_shared, key);
    // The test of `left` is needed because two empty optionals compare equal: without it, a key
    // that is shared on neither side would pass as identical without being compared.
    return left && left == number_in(b_shared, key);
  });
}

// An import reads back only file_path, revision, notes and is_primary from this map.
Json ReferenceRecord::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["project_id"] = project_id;
  out["file_name"] = file_name;
  out["file_type"] = file_type;
  out["file_path"] = file_path;
  out["revision"] = revision;
  out["notes"] = notes;
  out["is_primary"] = is_primary;
  out["created_at"] = created_at;
  out["updated_at"] = updated_at;
  return out;
}

// The category key is "category" here but "finish_category" in the wall map, so the two maps are
// not interchangeable.
Json FloorFinishTypeRecord::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["project_id"] = project_id;
  out["type_name"] = type_name;
  out["material_size"] = material_size;
  out["thickness"] = thickness;
  out["category"] = category;
  out["notes"] = notes;
  out["sort_order"] = sort_order;
  out["created_at"] = created_at;
  out["updated_at"] = updated_at;
  return out;
}

Json WallFinishTypeRecord::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["project_id"] = project_id;
  out["type_name"] = type_name;
  out["finish_category"] = finish_category;
  out["material_size"] = material_size;
  out["thickness"] = thickness;
  out["apply_default"] = apply_default;
  out["notes"] = notes;
  out["sort_order"] = sort_order;
  out["created_at"] = created_at;
  out["updated_at"] = updated_at;
  return out;
}

// There is no project_id, as the library belongs to no project, and the project export does not
// include it.
Json MaterialLibraryRecord::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["usage_scope"] = usage_scope;
  out["material_group"] = material_group;
  out["brand"] = brand;
  out["product_name"] = product_name;
  out["package"] = package;
  out["coverage"] = coverage;
  out["thickness"] = thickness;
  out["notes"] = notes;
  out["source_file"] = source_file;
  out["sort_order"] = sort_order;
  out["created_at"] = created_at;
  out["updated_at"] = updated_at;
  return out;
}

// The working form's keys come from shared constants. Width, depth and insert node have no columns
// of their own in the table definition, unlike the name, shape and points.
Json StoredCustomProfile::to_json() const {
  Json out = Json::object();
  namespace keys = custom_profile_keys;
  out[std::string(keys::id.key)] = id;
  out[std::string(keys::profile_name.key)] = profile_name;
  out[std::string(keys::shape_type.key)] = shape_type;
  out[std::string(keys::points.key)] = points;
  out[std::string(keys::width_m.key)] = width_m;
  out[std::string(keys::depth_m.key)] = depth_m;
  out[std::string(keys::insert_node_index.key)] = insert_node_index;
  out["created_at"] = created_at;
  out["updated_at"] = updated_at;
  return out;
}

}  // namespace kalvoro
