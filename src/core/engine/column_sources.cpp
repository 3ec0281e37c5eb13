#include "core/engine/column_sources.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "core/common/convert.h"
#include "core/common/custom_profile_keys.h"
#include "core/common/json_identity.h"
#include "core/common/json_new_keys.h"
#include "core/common/text.h"
#include "core/engine/column_payload.h"
#include "core/geometry/column_marks.h"
#include "core/geometry/column_values.h"

namespace kalvoro::engine {
namespace {

using column_values::first_non_empty;
using column_values::is_empty_value;
using column_values::map_entries;
using column_values::positive_height_sum;
using column_values::value_as_text;

// The seven keys of the grid sketch a sketched column carries whole.
constexpr std::string_view kSketchKeys[] = {column_keys::sketch_axis_segments.key,
                                            column_keys::sketch_x_axes.key,
                                            column_keys::sketch_y_axes.key,
                                            column_keys::sketch_columns.key,
                                            column_keys::sketch_selected_column_id.key,
                                            column_keys::sketch_template_props.key,
                                            column_keys::sketch_summary.key};

// How many keys resolving a payload against its sketch row writes.
constexpr std::size_t kResolvedKeyCount = 19;

constexpr std::string_view kFamilySharedKeys[] = {
    column_keys::base_mark.key,  column_keys::floor.key,          column_keys::qty.key,
    column_keys::concrete.key,   column_keys::embed_depth.key,    column_keys::template_name.key,
    column_keys::item_shape.key, column_keys::col_item_shape.key, column_keys::custom_profile.key,
    column_keys::profile.key};

std::string trimmed_text(const Json* value) { return trim(value_as_text(value)); }

// The first of the keys that the map holds, whatever its value, else nullptr.
const Json* present(const Json& map, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    if (const Json* value = find_key(map, key)) return value;
  }
  return nullptr;
}

std::string family_of(const Json* primary, const Json* secondary, std::string_view fallback) {
  const Json* source = first_non_empty({primary, secondary});
  return column_family_mark(value_as_text(source), fallback);
}

// The identities a member is matched by, as a sketch row holds them.
std::string row_id(const Json& row) { return trimmed_text(find_key(row, column_keys::column_id.key)); }
std::string row_mark(const Json& row) {
  return trimmed_text(first_non_empty({find_key(row, column_keys::mark.key), find_key(row, "mark")}));
}
std::string row_family(const Json& row) {
  return family_of(find_key(row, column_keys::base_mark.key), find_key(row, column_keys::mark.key), "");
}
std::string row_grid(const Json& row) { return trimmed_text(find_key(row, column_keys::grid.key)); }

// Whether trimmed_text(value) is `wanted`; a text is compared where it stands, since every
// member of a sketch asks this of every row.
bool trimmed_text_is(const Json* value, const std::string& wanted) {
  if (value != nullptr && value->is_string()) return trim_view(value->get_ref<const std::string&>()) == wanted;
  return trimmed_text(value) == wanted;
}

// A member's row among a sketch's rows: the first with its column id, else the first with
// its mark, else the first with its family and grid, else the only row on its grid.
const Json* find_target_row(const Json& rows, const std::string& id, const std::string& mark, const std::string& family,
                            const std::string& grid) {
  auto first = [&](auto&& matches) -> const Json* {
    for (const Json& row : rows) {
      if (row.is_object() && matches(row)) return &row;
    }
    return nullptr;
  };
  if (!id.empty()) {
    if (const Json* row =
            first([&](const Json& r) { return trimmed_text_is(find_key(r, column_keys::column_id.key), id); })) {
      return row;
    }
  }
  if (!mark.empty()) {
    if (const Json* row = first([&](const Json& r) {
          return trimmed_text_is(first_non_empty({find_key(r, column_keys::mark.key), find_key(r, "mark")}), mark);
        })) {
      return row;
    }
  }
  if (!family.empty() && !grid.empty()) {
    if (const Json* row = first([&](const Json& r) { return row_family(r) == family && row_grid(r) == grid; })) {
      return row;
    }
  }
  if (!grid.empty()) {
    const Json* only = nullptr;
    int matches = 0;
    for (const Json& row : rows) {
      if (row.is_object() && row_grid(row) == grid) {
        only = &row;
        ++matches;
      }
    }
    if (matches == 1) return only;
  }
  return nullptr;
}

// The same choice for many members of one sketch: where each identity first stands,
// indexed once, so that no member searches the rows again. It gives the position of the
// row, which is the same in every identical copy of the rows.
class SketchRowIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  explicit SketchRowIndex(const Json& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Json& row = rows[i];
      if (!row.is_object()) continue;
      by_id_.try_emplace(row_id(row), i);
      by_mark_.try_emplace(row_mark(row), i);
      std::string grid = row_grid(row);
      by_family_grid_.try_emplace({row_family(row), grid}, i);
      auto& on_grid = by_grid_[grid];
      on_grid.first = i;
      ++on_grid.second;
      ++map_count_;
    }
  }

  // How many of the rows are maps.
  std::size_t map_count() const { return map_count_; }

  std::size_t find(const std::string& id, const std::string& mark, const std::string& family,
                   const std::string& grid) const {
    if (!id.empty()) {
      if (auto it = by_id_.find(id); it != by_id_.end()) return it->second;
    }
    if (!mark.empty()) {
      if (auto it = by_mark_.find(mark); it != by_mark_.end()) return it->second;
    }
    if (!family.empty() && !grid.empty()) {
      if (auto it = by_family_grid_.find({family, grid}); it != by_family_grid_.end()) return it->second;
    }
    if (!grid.empty()) {
      if (auto it = by_grid_.find(grid); it != by_grid_.end() && it->second.second == 1) return it->second.first;
    }
    return npos;
  }

 private:
  std::unordered_map<std::string, std::size_t> by_id_;
  std::unordered_map<std::string, std::size_t> by_mark_;
  std::map<std::pair<std::string, std::string>, std::size_t> by_family_grid_;
  std::unordered_map<std::string, std::pair<std::size_t, int>> by_grid_;  // last row and count
  std::size_t map_count_ = 0;
};

// A payload's sketch values held aside while its other keys are written. The payload's map
// is a vector whose entries are copied, not moved, when it grows (their keys are const), and
// a sketch holds every column of the sketch: without this, each added key could copy it.
class SketchSetAside {
 public:
  explicit SketchSetAside(Json& payload) : payload_(payload) {
    if (!payload.is_object()) return;
    for (std::string_view key : kSketchKeys) {
      auto it = payload.find(key);
      if (it != payload.end() && !it->is_primitive()) held_.emplace_back(key, std::move(*it));
    }
  }
  ~SketchSetAside() { restore(); }
  void restore() {
    for (auto& [key, value] : held_) payload_[key] = std::move(value);
    held_.clear();
  }
  SketchSetAside(const SketchSetAside&) = delete;
  SketchSetAside& operator=(const SketchSetAside&) = delete;
  // The held value of a sketch key, or nullptr when it is not held.
  Json* held(std::string_view key) {
    for (auto& [name, value] : held_) {
      if (key == name) return &value;
    }
    return nullptr;
  }

 private:
  Json& payload_;
  std::vector<std::pair<std::string_view, Json>> held_;
};

Json value_or_text(const Json* value, const std::string& fallback) {
  return is_empty_value(value) ? Json(fallback) : *value;
}

// The total height of a payload for ranking and for the family sizes; `segments` is its
// stack as stored, of which the maps count.
double payload_total_height(const Json& payload, const Json* segments, std::size_t segment_maps) {
  double height = _safe_float(present(payload, {column_keys::height.key, column_keys::total_height.key}), 0.0);
  if (height <= 0.0 && segment_maps > 0) height = positive_height_sum(*segments);
  return height;
}

}  // namespace

std::string _safe_level_label(const Json* value, std::string_view fallback) {
  return column_values::_safe_level_label(value, fallback);
}


long long _safe_int(const Json* value, long long default_value) {
  return column_values::_safe_int(value, default_value);
}

int _parse_dia_value(const Json* value) { return column_values::_parse_dia_value(value); }

std::string _normalize_column_base_mark(const Json* value, std::string_view fallback) {
  return column_family_mark(value_as_text(value), fallback);
}

namespace {

std::size_t count_maps(const Json* list) {
  if (list == nullptr || !list->is_array()) return 0;
  return static_cast<std::size_t>(
      std::count_if(list->begin(), list->end(), [](const Json& e) { return e.is_object(); }));
}

}  // namespace

namespace {

// The identities by which a payload looks its row up among its sketch's rows.
struct MemberIdentity {
  std::string id, mark, family, grid;
  bool operator==(const MemberIdentity&) const = default;
};

MemberIdentity identity_of(const Json& payload) {
  MemberIdentity identity;
  identity.id = trimmed_text(first_non_empty(
      {find_key(payload, column_keys::column_id.key), find_key(payload, column_keys::legacy_column_id.key)}));
  identity.mark = trimmed_text(find_key(payload, column_keys::mark.key));
  identity.grid = trimmed_text(find_key(payload, column_keys::grid.key));
  const Json mark_json(identity.mark);
  identity.family = family_of(find_key(payload, column_keys::base_mark.key), &mark_json, identity.mark);
  return identity;
}

}  // namespace

// Resolves `out` against its row of a sketch, chosen by `find_row(identity)`.
// The row may be one of `out`'s own sketch rows: those are set aside whole while `out` is
// written, and an array moved keeps its elements where they are.
template <typename FindRow>
static void resolve_column_source(Json& out, const FindRow& find_row) {
  const MemberIdentity identity = identity_of(out);
  const std::string& id = identity.id;
  const std::string& mark = identity.mark;
  const std::string& grid = identity.grid;
  const std::string& family = identity.family;

  const Json* target = find_row(identity);
  if (target == nullptr) return;
  const Json& row = *target;
  SketchSetAside aside(out);
  // The keys written below are mostly new: room for them is made at once, while the large
  // values are out of the way (the map's entries are copied when it grows). The payload's
  // own stack is replaced by its row's anyway.
  if (auto own_segments = out.find(column_keys::segments.key); own_segments != out.end()) *own_segments = nullptr;
  out.get_ref<Json::object_t&>().reserve(out.size() + kResolvedKeyCount);

  Json segments = map_entries(first_non_empty({find_key(row, "segments"), find_key(row, column_keys::segments.key)}));
  const double width = _safe_float(present(row, {column_keys::row_width.key})
                                       ? find_key(row, column_keys::row_width.key)
                                       : present(out, {column_keys::width.key, column_keys::row_width.key}));
  const double depth = _safe_float(present(row, {column_keys::row_depth.key})
                                       ? find_key(row, column_keys::row_depth.key)
                                       : present(out, {column_keys::depth.key, column_keys::row_depth.key}));
  double total_height = _safe_float(present(row, {column_keys::total_height.key})
                                        ? find_key(row, column_keys::total_height.key)
                                        : present(out, {column_keys::height.key, column_keys::total_height.key}));
  if (total_height <= 0.0 && !segments.empty()) total_height = positive_height_sum(segments);

  const Json* profile_source =
      first_non_empty({find_key(row, column_keys::profile.key), find_key(row, column_keys::custom_profile.key),
                       find_key(out, column_keys::custom_profile.key), find_key(out, column_keys::profile.key)});
  const Json profile = profile_source && profile_source->is_object() ? *profile_source : Json(nullptr);

  const Json* shape_source =
      first_non_empty({find_key(row, column_keys::item_shape.key), find_key(row, column_keys::shape.key),
                       find_key(out, column_keys::item_shape.key), find_key(out, column_keys::col_item_shape.key),
                       find_key(out, column_keys::shape.key)});
  std::string shape = shape_source ? ascii_lower(trimmed_text(shape_source)) : "rect";
  if (!profile.is_null()) {
    shape = "custom";
  } else if (shape != "rect" && shape != "custom") {
    shape = "rect";
  }

  const Json* row_id = find_key(row, column_keys::column_id.key);
  out[column_keys::column_id.key] = is_empty_value(row_id) ? id : value_as_text(row_id);
  out[column_keys::base_mark.key] =
      family_of(find_key(row, column_keys::base_mark.key), find_key(row, column_keys::mark.key), family);
  out[column_keys::mark.key] = value_or_text(find_key(row, column_keys::mark.key), mark);
  const Json* floor = first_non_empty({find_key(row, column_keys::floor.key), find_key(out, column_keys::floor.key)});
  out[column_keys::floor.key] = floor ? *floor : Json("GF");
  out[column_keys::grid.key] = value_or_text(find_key(row, column_keys::grid.key), grid);

  long long qty_default = _safe_int(find_key(out, column_keys::qty.key), 0);
  if (qty_default == 0) qty_default = 1;
  out[column_keys::qty.key] = _safe_int(
      present(row, {column_keys::qty.key}) ? find_key(row, column_keys::qty.key) : find_key(out, column_keys::qty.key),
      qty_default);
  const Json* concrete =
      first_non_empty({find_key(row, column_keys::concrete.key), find_key(out, column_keys::concrete.key)});
  out[column_keys::concrete.key] = concrete ? *concrete : Json("K250");
  const double embed_default = _safe_float(find_key(out, column_keys::embed_depth.key), 0.0);
  out[column_keys::embed_depth.key] =
      _safe_float(present(row, {column_keys::embed_depth.key}) ? find_key(row, column_keys::embed_depth.key)
                                                               : find_key(out, column_keys::embed_depth.key),
                  embed_default);

  out[column_keys::width.key] = width;
  out[column_keys::row_width.key] = width;
  out[column_keys::depth.key] = depth;
  out[column_keys::row_depth.key] = depth;
  out[column_keys::height.key] = total_height;
  out[column_keys::total_height.key] = total_height;
  out[column_keys::segments.key] = std::move(segments);
  out[column_keys::item_shape.key] = shape;
  out[column_keys::col_item_shape.key] = shape;
  out[column_keys::custom_profile.key] = profile;
  out[column_keys::profile.key] = profile;
}

// Resolves `out` against the sketch rows `rows_list` (not inside `out`), when there are any.
static void resolve_column_source(Json& out, const Json* rows_list) {
  if (count_maps(rows_list) == 0) return;
  resolve_column_source(out, [&](const MemberIdentity& identity) {
    return find_target_row(*rows_list, identity.id, identity.mark, identity.family, identity.grid);
  });
}

// A copy of the payload without its sketch keys; with `stack_replaced`, its stack is left
// empty where it stands, as resolving the copy against a row replaces it.
static Json without_sketch_keys(const Json& payload, bool stack_replaced = false) {
  Json out = Json::object();
  if (payload.is_object()) {
    // The payload's keys are distinct, so each is new to the copy.
    NewKeys keys(out, payload.size());
    for (const auto& [key, value] : payload.items()) {
      if (std::find(std::begin(kSketchKeys), std::end(kSketchKeys), key) != std::end(kSketchKeys)) continue;
      keys.add(key, stack_replaced && key == column_keys::segments.key ? Json(nullptr) : value);
    }
  }
  return out;
}

Json normalize_column_source_data(const Calculator& /*calculator*/, const Json& payload) {
  Json out = payload.is_object() ? payload : Json::object();
  resolve_column_source(out, find_key(payload, column_keys::sketch_columns.key));
  return out;
}

Json resolve_column_calculation_source(const Json& payload) {
  Json out = without_sketch_keys(payload);
  resolve_column_source(out, find_key(payload, column_keys::sketch_columns.key));
  return out;
}

Json resolve_column_calculation_source(const Json& payload, std::size_t sketch_row) {
  const Json* rows = find_key(payload, column_keys::sketch_columns.key);
  if (sketch_row != kNoSketchRow &&
      (rows == nullptr || !rows->is_array() || sketch_row >= rows->size() || !(*rows)[sketch_row].is_object())) {
    return resolve_column_calculation_source(payload);  // not a row of these rows: search it
  }
  Json out = without_sketch_keys(payload, sketch_row != kNoSketchRow);
  if (sketch_row != kNoSketchRow) {
    resolve_column_source(out, [&](const MemberIdentity&) { return &(*rows)[sketch_row]; });
  }
  return out;
}

std::size_t column_calculation_row(const Json& payload) {
  const Json* rows = find_key(payload, column_keys::sketch_columns.key);
  if (count_maps(rows) == 0) return kNoSketchRow;
  // Its identity is the same without the sketch keys, which hold none of it.
  const MemberIdentity identity = identity_of(payload);
  const Json* row = find_target_row(*rows, identity.id, identity.mark, identity.family, identity.grid);
  return row == nullptr ? kNoSketchRow : static_cast<std::size_t>(row - &(*rows)[0]);
}

std::span<const std::string_view> column_sketch_keys() { return kSketchKeys; }

std::vector<Json> normalize_column_group_sources(const Calculator& /*calculator*/, std::vector<Json> payloads,
                                                 const std::vector<std::size_t>& proven_sketches,
                                                 std::vector<std::size_t>* held_sketches,
                                                 std::vector<std::size_t>* sketch_rows) {
  // The payloads are ours (a copy, or moved in by the caller), so they are resolved in
  // place: a sketched payload carries every column of its sketch, and copying it once
  // more per column dominates the cost of a large sketch. Members with identical rows
  // share one index of them, and each looks its row up by key in its own rows.
  std::vector<Json>& resolved = payloads;
  // One index per set of identical rows; payloads of one number hold identical rows (-1 for none).
  std::vector<SketchRowIndex> indexes;
  std::vector<int> sketch_number(resolved.size(), -1);
  std::unordered_map<std::size_t, int> number_of_proof;
  std::optional<std::size_t> compared_with;  // the first payload of the last rows compared
  // Each member's lookup among its rows: the identity it looked up by and the row found.
  struct Lookup {
    MemberIdentity identity;
    std::size_t position = SketchRowIndex::npos;
  };
  std::vector<std::optional<Lookup>> lookups(resolved.size());
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    Json& payload = resolved[i];
    if (!payload.is_object()) payload = Json::object();
    const Json* rows = find_key(payload, column_keys::sketch_columns.key);
    if (rows == nullptr || !rows->is_array()) continue;
    int& number = sketch_number[i];
    const std::size_t proof = i < proven_sketches.size() ? proven_sketches[i] : kUnprovenSketch;
    if (proof != kUnprovenSketch) {
      // Rows of one number are counted and indexed once (-1: they hold no map).
      const auto [known, added] = number_of_proof.try_emplace(proof, -1);
      if (added && count_maps(rows) > 0) {
        known->second = static_cast<int>(indexes.size());
        indexes.emplace_back(*rows);
      }
      if (known->second < 0) continue;
      number = known->second;
    } else {
      if (count_maps(rows) == 0) continue;
      // Without a proof, the rows are compared with the first of the last rows compared, as
      // members of one sketch follow each other (and those rows stay at hand); identical down
      // to their stored form, so that each member's own row is the one its index gives.
      const Json* previous =
          compared_with ? find_key(resolved[*compared_with], column_keys::sketch_columns.key) : nullptr;
      if (previous != nullptr && identical_json(*previous, *rows)) {
        number = sketch_number[*compared_with];
      } else {
        number = static_cast<int>(indexes.size());
        indexes.emplace_back(*rows);
        compared_with = i;
      }
    }
    const SketchRowIndex& index = indexes[static_cast<std::size_t>(number)];
    resolve_column_source(payload, [&](const MemberIdentity& identity) -> const Json* {
      const std::size_t position = index.find(identity.id, identity.mark, identity.family, identity.grid);
      lookups[i] = Lookup{identity, position};
      return position == SketchRowIndex::npos ? nullptr : &(*rows)[position];
    });
  }
  // The number of the rows each result holds: its own, or its template member's.
  std::vector<int> rows_held = sketch_number;

  struct Member {
    std::string family;
    std::tuple<std::size_t, double, std::size_t> rank;
    std::size_t template_index = 0;
    std::size_t family_size = 0;
  };
  std::vector<Member> members(resolved.size());
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    const Json& payload = resolved[i];
    Member& member = members[i];
    const std::string mark = value_as_text(find_key(payload, column_keys::mark.key));
    member.family =
        trim(family_of(find_key(payload, column_keys::base_mark.key), find_key(payload, column_keys::mark.key), mark));
    const Json* segments = find_key(payload, column_keys::segments.key);
    const std::size_t segment_maps = count_maps(segments);
    // Rows that hold no map have no number.
    const int number = sketch_number[i];
    member.rank = {segment_maps, payload_total_height(payload, segments, segment_maps),
                   number < 0 ? 0 : indexes[static_cast<std::size_t>(number)].map_count()};
  }
  // The template member of each family: the greatest rank, the earliest on a tie.
  std::unordered_map<std::string, std::size_t> families;  // family -> first member
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].family.empty()) continue;
    auto [it, added] = families.try_emplace(members[i].family, i);
    if (added) {
      members[i].template_index = i;
      members[i].family_size = 1;
      continue;
    }
    Member& first = members[it->second];
    ++first.family_size;
    if (members[i].rank > members[first.template_index].rank) first.template_index = i;
  }
  std::vector<bool> is_template(resolved.size(), false);
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].family.empty()) continue;
    const auto it = families.find(members[i].family);
    members[i].template_index = members[it->second].template_index;
    members[i].family_size = members[it->second].family_size;
    if (members[i].family_size > 1) is_template[members[i].template_index] = true;
  }

  // Templates are read from their own copies, so every payload can be moved into its
  // result; their sketch values, which hold the whole sketch, are not copied but read from
  // the template itself, which keeps them as they were wherever it stands by then.
  std::vector<Json> template_copies(resolved.size());
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    if (is_template[i]) template_copies[i] = without_sketch_keys(resolved[i]);
  }
  std::vector<Json> result(resolved.size());
  const auto proof_of = [&](std::size_t i) { return i < proven_sketches.size() ? proven_sketches[i] : kUnprovenSketch; };
  if (held_sketches) {
    held_sketches->resize(resolved.size());
    for (std::size_t i = 0; i < resolved.size(); ++i) (*held_sketches)[i] = proof_of(i);
  }
  const auto hold_template_rows = [&](std::size_t i, std::size_t t) {
    rows_held[i] = sketch_number[t];
    if (held_sketches) (*held_sketches)[i] = proof_of(t);
  };
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    const Member& member = members[i];
    if (member.family.empty() || member.family_size <= 1) {
      result[i] = std::move(resolved[i]);
      continue;
    }
    Json out = std::move(resolved[i]);
    const Json& source = template_copies[member.template_index];
    // The template's own sketch values are its own already.
    const std::size_t t = member.template_index;
    const Json* template_sketch = t == i ? nullptr : t < i ? &result[t] : &resolved[t];
    SketchSetAside aside(out);
    for (std::string_view key : kFamilySharedKeys) {
      if (const Json* value = find_key(source, key)) out[key] = *value;
    }
    for (std::string_view key : kSketchKeys) {
      if (template_sketch == nullptr) break;
      const Json* value = find_key(*template_sketch, key);
      if (value == nullptr) continue;
      // Members of one sketch already hold the same sketch; comparing spares a copy, and
      // the rows, known equal from the first pass, need not be compared again.
      if (Json* held = aside.held(key)) {
        bool same_rows = key == column_keys::sketch_columns.key && sketch_number[i] >= 0 &&
                         sketch_number[i] == sketch_number[member.template_index];
        if (!same_rows && *held != *value) {
          *held = *value;
          if (key == column_keys::sketch_columns.key) hold_template_rows(i, t);
        }
        continue;
      }
      const Json* own = find_key(out, key);
      if (own == nullptr || *own != *value) {
        out[key] = *value;
        if (key == column_keys::sketch_columns.key) hold_template_rows(i, t);
      }
    }
    // The template's stack (its maps) replaces the member's; the sizes below read the
    // template and the member's own width and depth, which that does not touch, so they are
    // read first and the stack is moved in.
    Json source_segments = map_entries(find_key(source, column_keys::segments.key));
    const double own_width = _safe_float(present(out, {column_keys::width.key, column_keys::row_width.key}), 0.0);
    const double own_depth = _safe_float(present(out, {column_keys::depth.key, column_keys::row_depth.key}), 0.0);
    const double width = _safe_float(present(source, {column_keys::width.key, column_keys::row_width.key}), own_width);
    const double depth = _safe_float(present(source, {column_keys::depth.key, column_keys::row_depth.key}), own_depth);
    double height = _safe_float(present(source, {column_keys::height.key, column_keys::total_height.key}), 0.0);
    if (height <= 0.0) height = positive_height_sum(source_segments);
    if (!source_segments.empty()) out[column_keys::segments.key] = std::move(source_segments);
    out[column_keys::width.key] = width;
    out[column_keys::depth.key] = depth;
    out[column_keys::height.key] = height;
    out[column_keys::row_width.key] = width;
    out[column_keys::row_depth.key] = depth;
    out[column_keys::total_height.key] = height;
    aside.restore();
    result[i] = std::move(out);
  }
  // Computing a result resolves it once more against the rows it holds, by the identity it
  // has now; their index gives that row without a search (the rows not being maps, or
  // none, resolve against none).
  // A member that holds the rows it was resolved against, under the identity it looked its
  // row up by, finds the same row again: its first lookup is taken.
  if (sketch_rows) {
    sketch_rows->assign(result.size(), kNoSketchRow);
    for (std::size_t i = 0; i < result.size(); ++i) {
      if (rows_held[i] < 0) continue;
      const MemberIdentity identity = identity_of(result[i]);
      const std::optional<Lookup>& lookup = lookups[i];
      const std::size_t position =
          lookup && rows_held[i] == sketch_number[i] && lookup->identity == identity
              ? lookup->position
              : indexes[static_cast<std::size_t>(rows_held[i])].find(identity.id, identity.mark, identity.family,
                                                                     identity.grid);
      (*sketch_rows)[i] = position == SketchRowIndex::npos ? kNoSketchRow : position;
    }
  }
  return result;
}

namespace {

// The profile: the first non-empty of its two names, a map only; the shape: the first
// non-empty of its three names, "custom" with a profile and "rect" for anything else.
ColumnShapeMetadata shape_metadata(const Json* custom_profile, const Json* profile_mirror, const Json* item_shape,
                                   const Json* col_item_shape, const Json* legacy_shape) {
  ColumnShapeMetadata metadata;
  const Json* profile = first_non_empty({custom_profile, profile_mirror});
  if (profile && profile->is_object()) metadata.profile = *profile;
  const Json* shape = first_non_empty({item_shape, col_item_shape, legacy_shape});
  metadata.shape = shape ? ascii_lower(trimmed_text(shape)) : "rect";
  if (!metadata.profile.is_null()) {
    metadata.shape = "custom";
  } else if (metadata.shape != "custom") {
    metadata.shape = "rect";
  }
  if (!metadata.profile.is_null()) {
    metadata.profile_name = trimmed_text(find_key(metadata.profile, custom_profile_keys::profile_name.key));
  }
  return metadata;
}

}  // namespace

ColumnShapeMetadata _column_shape_metadata(const Json& payload) {
  namespace keys = column_keys;
  return shape_metadata(find_key(payload, keys::custom_profile.key), find_key(payload, keys::profile.key),
                        find_key(payload, keys::item_shape.key), find_key(payload, keys::col_item_shape.key),
                        find_key(payload, keys::shape.key));
}

ColumnShapeMetadata _column_shape_metadata(const ColumnPayload& payload) {
  return shape_metadata(payload.custom_profile.stored_or_null(), payload.profile.stored_or_null(),
                        payload.item_shape.stored_or_null(), payload.col_item_shape.stored_or_null(),
                        payload.shape.stored_or_null());
}

ProfilePoints _normalized_custom_profile_points(const Json& profile) {
  return normalized_custom_profile_points(profile);
}

SectionMetrics _column_custom_section_metrics(const Json& profile, double width, double depth) {
  return custom_profile_section_metrics(profile, width, depth);
}

std::string _column_continue_mapping_text(long long count) {
  count = std::max(0LL, count);
  if (count == 0) return "-";
  if (count <= 4) return std::to_string(count) + " batang sudut lanjut";
  const long long side_count = count - 4;
  return "4 batang sudut lanjut + " + std::to_string(side_count) + " batang sisi lanjut " +
         (side_count % 2 == 0 ? "simetris" : "cek layout");
}

std::string _column_dead_mapping_text(long long count) {
  count = std::max(0LL, count);
  if (count == 0) return "";
  return std::to_string(count) + " batang sisi mati " + (count % 2 == 0 ? "simetris" : "cek layout");
}

}  // namespace kalvoro::engine
