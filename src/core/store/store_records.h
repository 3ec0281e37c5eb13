#pragma once
// The rows the project store hands out. Each record is one row; `to_json` gives the map
// form (keys in the documented order) that project files and the windows carry.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"

namespace kalvoro {

// One project. Text fields that the store may hold as NULL are optional ("absent").
struct ProjectRecord {
  long long id = 0;
  std::string name;
  std::string location = "-";
  std::string date;                     // YYYY-MM-DD
  std::string scope = "structure";      // "structure" or "architecture"
  bool is_archived = false;
  std::optional<std::string> archived_at;
  std::optional<std::string> excel_file_path;
  std::optional<std::string> excel_file_name;
  std::optional<std::string> excel_last_export;  // local time, YYYY-MM-DD HH:MM:SS
  bool excel_export_initialized = false;
  std::optional<std::string> project_file_path;
  std::optional<std::string> project_file_name;
  std::optional<std::string> project_file_last_saved;  // local time, YYYY-MM-DD HH:MM:SS
  std::string created_at;               // UTC, YYYY-MM-DD HH:MM:SS
  std::string updated_at;
  std::optional<long long> item_count;  // filled by list_projects only

  // Absent fields are written as null; `item_count` only when it was filled.
  Json to_json() const;
};

// A top-level payload value that a read found in the very same text as in another
// payload it read: payloads whose values under `key` have one `number` hold identical
// values there. Numbers are never given twice in one run of the program.
struct SharedPayloadValue {
  std::string key;
  std::size_t number = 0;
};

// One stored element.
struct ItemRecord {
  long long id = 0;
  std::string element_type;
  Json data = Json::object();  // the element payload
  std::string created_at;
  // The values of `data` that the read found shared, while `data` is as it was read.
  std::vector<SharedPayloadValue> shared_values;
  // The number the store gave this row as it read it (0: none). Records with one non-zero
  // number hold the same element type and identical payloads, while `data` is as read: a
  // row read again unchanged keeps its number, a changed one gets a new one. Numbers are
  // never given twice in one run of the program.
  std::size_t revision = 0;

  Json to_json() const;
  // The number of the shared value under `key`, if it is one.
  std::optional<std::size_t> shared_value_number(std::string_view key) const;
};

// Whether two payloads are identical (see identical_json), given the values that their
// reads found shared: a key with one number on both sides holds identical values there,
// which are not compared again.
bool identical_payloads(const Json& a, const std::vector<SharedPayloadValue>& a_shared, const Json& b,
                        const std::vector<SharedPayloadValue>& b_shared);

// One drawing reference of a project.
struct ReferenceRecord {
  long long id = 0;
  long long project_id = 0;
  std::string file_name;
  std::string file_type;
  std::string file_path;
  std::string revision;
  std::string notes;
  bool is_primary = false;
  std::string created_at;
  std::string updated_at;

  Json to_json() const;
};

// One floor finish type of a project's architecture master data.
struct FloorFinishTypeRecord {
  long long id = 0;
  long long project_id = 0;
  std::string type_name;
  std::string material_size;
  std::string thickness;
  std::string category;
  std::string notes;
  long long sort_order = 0;
  std::string created_at;
  std::string updated_at;

  Json to_json() const;
};

// One wall finish type of a project's architecture master data.
struct WallFinishTypeRecord {
  long long id = 0;
  long long project_id = 0;
  std::string type_name;
  std::string finish_category;
  std::string material_size;
  std::string thickness;
  std::string apply_default;
  std::string notes;
  long long sort_order = 0;
  std::string created_at;
  std::string updated_at;

  Json to_json() const;
};

// One product of the shared architecture material library.
struct MaterialLibraryRecord {
  long long id = 0;
  std::string usage_scope;
  std::string material_group;
  std::string brand;
  std::string product_name;
  std::string package;
  std::string coverage;
  std::string thickness;
  std::string notes;
  std::string source_file;
  long long sort_order = 0;
  std::string created_at;
  std::string updated_at;

  Json to_json() const;
};

// One row of the custom column profile library as stored. The geometry module's
// CustomProfileRecord is the working form; `to_json` gives the map it normalises.
struct StoredCustomProfile {
  long long id = 0;
  std::string profile_name;
  std::string shape_type = "polygon";
  Json points = Json::array();  // the stored [x, y] pairs, unchanged
  double width_m = 0.4;
  double depth_m = 0.4;
  long long insert_node_index = 0;
  std::string created_at;
  std::string updated_at;

  Json to_json() const;
};

}  // namespace kalvoro
