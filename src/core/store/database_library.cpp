// Finish master data of a project, the shared material library and the custom column
// profile library.
#include <cmath>
#include <string>

#include "core/common/convert.h"
#include "core/common/custom_profile_keys.h"
#include "core/common/text.h"
#include "core/store/database.h"
#include "core/store/store_sql.h"

namespace kalvoro {

using store::read_op;
using store::write_op;

// Columns are read by position, so the SELECT list and the indexes below have to change together.
// Rows with equal sort_order fall back to id, which keeps the order stable between calls. A
// project without rows gives an empty vector. clone_project passes these rows on as JSON to fill
// the new project.
std::vector<FloorFinishTypeRecord> Database::list_architecture_floor_finish_types(long long project_id) const {
  return read_op(*this, [&](SQLite::Database& db) {
    SQLite::Statement statement(db,
                                "SELECT id, project_id, type_name, material_size, thickness, category, notes, "
                                "sort_order, created_at, updated_at FROM architecture_floor_finish_types "
                                "WHERE project_id = ? ORDER BY sort_order ASC, id ASC");
    statement.bind(1, static_cast<int64_t>(project_id));
    std::vector<FloorFinishTypeRecord> rows;
    while (statement.executeStep()) {
      FloorFinishTypeRecord row;
      row.id = statement.getColumn(0).getInt64();
      row.project_id = store::integer_or(statement.getColumn(1), 0);
      row.type_name = store::text_or_empty(statement.getColumn(2));
      row.material_size = store::text_or_empty(statement.getColumn(3));
      row.thickness = store::text_or_empty(statement.getColumn(4));
      row.category = store::text_or_empty(statement.getColumn(5));
      row.notes = store::text_or_empty(statement.getColumn(6));
      row.sort_order = store::integer_or(statement.getColumn(7), 0);
      row.created_at = store::text_or_empty(statement.getColumn(8));
      row.updated_at = store::text_or_empty(statement.getColumn(9));
      rows.push_back(std::move(row));
    }
    return rows;
  });
}

// Works like the floor list, but with other positions: finish_category sits at index 3, before
// material_size, and apply_default at 6, so indexes cannot be carried over from the floor reader.
std::vector<WallFinishTypeRecord> Database::list_architecture_wall_finish_types(long long project_id) const {
  return read_op(*this, [&](SQLite::Database& db) {
    SQLite::Statement statement(db,
                                "SELECT id, project_id, type_name, finish_category, material_size, thickness, "
                                "apply_default, notes, sort_order, created_at, updated_at "
                                "FROM architecture_wall_finish_types "
                                "WHERE project_id = ? ORDER BY sort_order ASC, id ASC");
    statement.bind(1, static_cast<int64_t>(project_id));
    std::vector<WallFinishTypeRecord> rows;
    while (statement.executeStep()) {
      WallFinishTypeRecord row;
      row.id = statement.getColumn(0).getInt64();
      row.project_id = store::integer_or(statement.getColumn(1), 0);
      row.type_name = store::text_or_empty(statement.getColumn(2));
      row.finish_category = store::text_or_empty(statement.getColumn(3));
      row.material_size = store::text_or_empty(statement.getColumn(4));
      row.thickness = store::text_or_empty(statement.getColumn(5));
      // Kept as its stored text, not turned into a bool as store::flag does for project columns.
      row.apply_default = store::text_or_empty(statement.getColumn(6));
      row.notes = store::text_or_empty(statement.getColumn(7));
      row.sort_order = store::integer_or(statement.getColumn(8), 0);
      row.created_at = store::text_or_empty(statement.getColumn(9));
      row.updated_at = store::text_or_empty(statement.getColumn(10));
      rows.push_back(std::move(row));
    }
    return rows;
  });
}

// clone_project calls the same store helper inside its own write_op instead of this method, so
// that the new project row and its finish types are written in one operation.
void Database::save_architecture_floor_finish_types(long long project_id, const Json& entries) {
  write_op(*this, [&](SQLite::Database& db) { store::replace_floor_finish_types(db, project_id, entries); });
}

void Database::save_architecture_wall_finish_types(long long project_id, const Json& entries) {
  write_op(*this, [&](SQLite::Database& db) { store::replace_wall_finish_types(db, project_id, entries); });
}

std::vector<MaterialLibraryRecord> Database::list_architecture_material_library(
    std::optional<std::string> usage_scope, std::optional<std::string> material_group) const {
  // A filter that is absent, empty or only blanks becomes the empty string, which the query below
  // takes as no filter.
  std::string scope_filter = usage_scope ? trim(*usage_scope) : std::string();
  std::string group_filter = material_group ? trim(*material_group) : std::string();
  return read_op(*this, [&](SQLite::Database& db) {
    // Each filter is bound twice, once for the test against '' and once for the comparison. With
    // scope "wall" and no group, the first pair keeps the rows of that scope and the second pair
    // is true for every row, so all groups of the scope are listed. Only the filters are trimmed,
    // not the stored values. Sorting by material_group first keeps each group together, with
    // sort_order deciding within it.
    SQLite::Statement statement(db,
                                "SELECT id, usage_scope, material_group, brand, product_name, package, coverage, "
                                "thickness, notes, source_file, sort_order, created_at, updated_at "
                                "FROM architecture_material_library "
                                "WHERE (? = '' OR usage_scope = ?) AND (? = '' OR material_group = ?) "
                                "ORDER BY material_group ASC, sort_order ASC, brand ASC, product_name ASC");
    statement.bind(1, scope_filter);
    statement.bind(2, scope_filter);
    statement.bind(3, group_filter);
    statement.bind(4, group_filter);
    std::vector<MaterialLibraryRecord> rows;
    while (statement.executeStep()) {
      MaterialLibraryRecord row;
      row.id = statement.getColumn(0).getInt64();
      row.usage_scope = store::text_or_empty(statement.getColumn(1));
      row.material_group = store::text_or_empty(statement.getColumn(2));
      row.brand = store::text_or_empty(statement.getColumn(3));
      row.product_name = store::text_or_empty(statement.getColumn(4));
      row.package = store::text_or_empty(statement.getColumn(5));
      row.coverage = store::text_or_empty(statement.getColumn(6));
      row.thickness = store::text_or_empty(statement.getColumn(7));
      row.notes = store::text_or_empty(statement.getColumn(8));
      row.source_file = store::text_or_empty(statement.getColumn(9));
      row.sort_order = store::integer_or(statement.getColumn(10), 0);
      row.created_at = store::text_or_empty(statement.getColumn(11));
      row.updated_at = store::text_or_empty(statement.getColumn(12));
      rows.push_back(std::move(row));
    }
    return rows;
  });
}

namespace {

namespace keys = custom_profile_keys;

// Width or depth of a profile: a missing, unreadable or zero value is the 0.4 m default.
double profile_size(const Json& document, std::string_view key) {
  // 0.0 is also the fallback of value_double, so a missing key and a stored zero meet in the one
  // test below. A stored 0.3 comes back as 0.3, and a negative size is not replaced.
  double size = value_double(document, key, 0.0);
  return size == 0.0 ? 0.4 : size;
}

// Accepts two stored forms, an object or a bare array. Text that gives neither leaves the
// profile's points, sizes and node index as they were constructed, so one unreadable row does not
// stop list_column_custom_profiles.
void read_points_json(StoredCustomProfile& profile, std::string_view text) {
  std::optional<Json> parsed = store::parse_stored_json(text);
  if (parsed && parsed->is_object()) {
    const Json* points = find_key(*parsed, keys::points.key);
    // Points that are missing or not an array become [], so the field is an array whenever the
    // object form was read.
    profile.points = points && points->is_array() ? *points : Json::array();
    profile.width_m = profile_size(*parsed, keys::width_m.key);
    profile.depth_m = profile_size(*parsed, keys::depth_m.key);
    // A negative index such as -3 becomes 0. There is no upper limit here, so the index is not
    // checked against the number of points.
    profile.insert_node_index = std::max<long long>(0, value_int(*parsed, keys::insert_node_index.key, 0));
  } else if (parsed && parsed->is_array()) {
    // The older form: a bare list of points.
    profile.points = *parsed;
  }
}

}  // namespace

std::vector<StoredCustomProfile> Database::list_column_custom_profiles() const {
  return read_op(*this, [&](SQLite::Database& db) {
    // Names that differ only in ASCII case sort as equals, since lower() folds them: "K1" and "k1"
    // stand together and id decides between them.
    SQLite::Statement statement(db,
                                "SELECT id, profile_name, shape_type, points_json, created_at, updated_at "
                                "FROM column_custom_profiles ORDER BY lower(profile_name) ASC, id ASC");
    std::vector<StoredCustomProfile> profiles;
    while (statement.executeStep()) {
      StoredCustomProfile profile;
      profile.id = statement.getColumn(0).getInt64();
      profile.profile_name = store::text_or_empty(statement.getColumn(1));
      std::string shape = store::text_or_empty(statement.getColumn(2));
      // The same default that save_column_custom_profile writes for a blank shape type.
      profile.shape_type = shape.empty() ? std::string("polygon") : shape;
      read_points_json(profile, store::text_or_empty(statement.getColumn(3)));
      profile.created_at = store::text_or_empty(statement.getColumn(4));
      profile.updated_at = store::text_or_empty(statement.getColumn(5));
      profiles.push_back(std::move(profile));
    }
    return profiles;
  });
}

// The trimmed name is the key: saving "K1" or " K1 " changes the same profile, which keeps its id
// and created_at, and an unknown name adds a row. A blank name throws before anything is written.
// Returns the id of the row that holds the profile.
long long Database::save_column_custom_profile(std::string_view profile_name, const Json& points,
                                               const CustomProfileShape& shape) {
  std::string name = trim(profile_name);
  if (name.empty()) throw InvalidInputError("Column custom profile name is required");
  // JSON has no notation for NaN or infinity and the dump would write null, so they take the
  // default together with zero. Zero becomes 0.4 just as profile_size turns it on reading.
  auto size = [](double value) { return value == 0.0 || !std::isfinite(value) ? 0.4 : value; };
  Json document = Json::object();
  // Saving always writes the object form. Input that is not an array is stored as an empty list,
  // not refused.
  document[std::string(keys::points.key)] = points.is_array() ? points : Json::array();
  document[std::string(keys::width_m.key)] = size(shape.width_m);
  document[std::string(keys::depth_m.key)] = size(shape.depth_m);
  document[std::string(keys::insert_node_index.key)] = std::max<long long>(0, shape.insert_node_index);
  // Without the replace handler, dump throws on a string that is not valid UTF-8; with it, the bad
  // bytes are replaced and the profile is still saved. Indent -1 keeps the text on one line.
  std::string points_json = document.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string shape_type = trim(shape.shape_type);
  if (shape_type.empty()) shape_type = "polygon";

  return write_op(*this, [&](SQLite::Database& db) -> long long {
    SQLite::Statement update(db,
                             "UPDATE column_custom_profiles SET shape_type = ?, points_json = ?, "
                             "updated_at = CURRENT_TIMESTAMP WHERE profile_name = ?");
    update.bind(1, shape_type);
    update.bind(2, points_json);
    update.bind(3, name);
    // exec returns the number of rows the UPDATE matched, and SQLite counts a row even when its
    // values stay the same. Zero therefore means that no profile has this name, and saving
    // unchanged data does not insert a second one.
    if (update.exec() == 0) {
      SQLite::Statement insert(db,
                               "INSERT INTO column_custom_profiles (profile_name, shape_type, points_json, "
                               "created_at, updated_at) VALUES (?, ?, ?, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)");
      insert.bind(1, name);
      insert.bind(2, shape_type);
      insert.bind(3, points_json);
      insert.exec();
    }
    // The id is looked up by name because the last inserted rowid would say nothing after an
    // UPDATE. Running inside the same write_op, the query already sees the row just written.
    SQLite::Statement find(db, "SELECT id FROM column_custom_profiles WHERE profile_name = ? LIMIT 1");
    find.bind(1, name);
    return find.executeStep() ? find.getColumn(0).getInt64() : 0;
  });
}

// An id that matches no row deletes nothing and raises no error.
void Database::delete_column_custom_profile(long long profile_id) {
  write_op(*this, [&](SQLite::Database& db) {
    SQLite::Statement statement(db, "DELETE FROM column_custom_profiles WHERE id = ?");
    statement.bind(1, static_cast<int64_t>(profile_id));
    statement.exec();
  });
}

}  // namespace kalvoro
