/*
 * Turns a sketch's columns into the form's entries and the entries into items, working on Json
 * states that the caller passes in. A sketch payload enters through state_from_payload, which
 * fills in defaults and numbers the marks. Edits then go through apply_shared_entry,
 * apply_shared_round_entry or replace_entry, which number the marks again when they change the
 * list. On the way out, storage_payload renames the state's fields to the shape's item keys, and
 * build_items or build_round_items put that payload beside each column's own values.
 * state_from_saved_data reads the renamed fields back. Between calls only constant key tables are
 * kept.
 */
#include "ui/forms/column_form_entries.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/common/convert.h"
#include "core/common/form_values.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/round_column_payload.h"
#include "core/geometry/column_marks.h"
#include "core/geometry/column_round_payload.h"
#include "core/geometry/column_sketch_rows.h"
#include "core/geometry/column_values.h"
#include "core/geometry/grid_sketch.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::ui::column_form {

namespace gk = geometry::rows::grid_sketch_keys;
namespace item_keys = column_sketch::column_item_keys;

namespace column_keys = engine::column_keys;
namespace round_column_keys = engine::round_column_keys;

namespace {

using column_values::first_non_empty;
using column_values::is_empty_value;
using column_values::map_entries;

// The names under which each shape stores the fields both shapes have, so that marks, spreading
// and storage are written once for both. The views and the reference own nothing: the key
// constants they point to must outlive the tables in keys_of.
struct ShapeKeys {
  std::string_view base;
  std::string_view mark;
  std::string_view floor;
  std::string_view grid;
  std::string_view qty;
  std::string_view concrete;
  std::string_view embed;
  const engine::ColumnSketchKeys& sketch;
};

// Both tables are built on the first call and stay for the life of the program, so callers may
// hold the returned reference. Any shape other than round gets the rectangular names.
const ShapeKeys& keys_of(Shape shape) {
  static const ShapeKeys rectangular{column_keys::base_mark.key,   column_keys::mark.key,     column_keys::floor.key,
                                     column_keys::grid.key,        column_keys::qty.key,      column_keys::concrete.key,
                                     column_keys::embed_depth.key, engine::COLUMN_SKETCH_KEYS};
  static const ShapeKeys round{round_column_keys::base_mark.key,   round_column_keys::mark.key,
                               round_column_keys::floor.key,       round_column_keys::grid.key,
                               round_column_keys::qty.key,         round_column_keys::concrete.key,
                               round_column_keys::embed_depth.key, engine::ROUND_COLUMN_SKETCH_KEYS};
  return shape == Shape::round ? round : rectangular;
}

// Null means the key was not found. The pointer is borrowed from the map, so use it before the map
// is changed or destroyed.
const Json* get(const Json& map, std::string_view key) { return find_key(map, key); }

// The value under the key unless it is empty (absent, null, false, 0, "", [] or {}).
const Json* present(const Json& map, std::string_view key) {
  const Json* value = get(map, key);
  return is_empty_value(value) ? nullptr : value;
}

// The fallback also stands in when a value is there but its text comes out empty, so with a
// non-empty fallback the result is non-empty.
std::string text_or(const Json* value, std::string_view fallback) {
  if (is_empty_value(value)) return std::string(fallback);
  const std::string text = column_values::value_as_text(value);
  return text.empty() ? std::string(fallback) : text;
}

// A stored 0 counts as empty and gives the fallback: a width of 0 with fallback 0.4 reads as 0.4,
// while 0.3 stays 0.3. Where 0 is a legal value, as for the embed depth, the callers pass 0.0 as
// the fallback.
double number_or(const Json* value, double fallback) {
  return is_empty_value(value) ? fallback : _safe_float(*value, fallback);
}

// Zero gives the fallback here too, but a negative number passes through. That is why the
// quantities are wrapped in std::max(1LL, ...) by the callers: missing, 0 and -3 all end up as 1.
long long whole_or(const Json* value, long long fallback) {
  return is_empty_value(value) ? fallback : column_values::_safe_int(value, fallback);
}

// A real stays a real and a whole number a whole number, so a copied value reads back
// exactly as it was given.
Json copy_or(const Json* value, const Json& fallback) { return value ? *value : fallback; }

// Pads to at least two digits without cutting longer numbers: 3 gives "03", 12 gives "12" and 100
// gives "100". The buffer has room for the longest long long with its sign.
std::string two_digit(long long number) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld", number);
  return buffer;
}

// Values that do not convert to a number are dropped. If nothing is left, the result is the axis
// pair 0 and 6 of empty_sketch_state, so callers get at least one axis; a single valid axis stays
// alone.
Json axis_values(const Json* values) {
  Json out = Json::array();
  if (values && values->is_array()) {
    for (const Json& value : *values) {
      if (auto number = to_optional_double(value)) out.push_back(*number);
    }
  }
  if (out.empty()) out = Json::array({0.0, 6.0});
  return out;
}

// Anything that is not an object, including a missing value, becomes {}, so the result can be
// indexed by key without a type check.
Json map_or_empty(const Json* value) { return value && value->is_object() ? *value : Json::object(); }

// The segments of an entry: its `segments`, else (round, or an older row) the payload's
// stack list.
Json segments_of(const Json& entry, Shape shape) {
  Json segments = map_entries(get(entry, "segments"));
  if (segments.empty())
    segments =
        map_entries(get(entry, shape == Shape::round ? round_column_keys::segments.key : column_keys::segments.key));
  return segments;
}

// Starting from 0 means that an empty list, a missing key or a negative value gives 0. Widths of
// 0.4, 0.6 and 0.5 give 0.6.
double largest(const Json& segments, std::string_view key) {
  double value = 0.0;
  for (const Json& segment : segments) value = std::max(value, _safe_float(segment.value(std::string(key), Json(0.0))));
  return value;
}

// The first segment's value, else the entry's, else the default.
Json first_segment_or(const Json& segments, const Json& entry, std::string_view key, const Json& fallback,
                      std::string_view entry_key = {}) {
  // The emptiness test must come before front(), which is undefined on an empty array. Callers use
  // that too: passing an empty array as the segments makes the lookup start at the entry.
  // entry_key serves values with two names, such as the spiral pitch, which is "pitch" in a
  // segment and "spiral_pitch" in an entry.
  const Json* from_segment = segments.empty() ? nullptr : present(segments.front(), key);
  if (from_segment) return *from_segment;
  if (const Json* from_entry = present(entry, entry_key.empty() ? key : entry_key)) return *from_entry;
  return fallback;
}

// Gives an array of whole numbers whatever the row held, which grid_text relies on when it reads
// the elements as long long. A row without the list gives [], and [0, null, 3.0] gives [0, 3].
Json node_axes_of(const Json& row) {
  Json out = Json::array();
  const Json* axes = get(row, item_keys::node_axes.key);
  if (!axes || !axes->is_array()) return out;
  for (const Json& axis : *axes) {
    // Null and blank text are skipped before the conversion, so neither can turn into an axis
    // index.
    if (axis.is_null() || (axis.is_string() && trim(axis.get<std::string>()).empty())) continue;
    if (auto number = to_optional_double(axis)) out.push_back(column_values::_safe_int(Json(*number)));
  }
  return out;
}

// The base passed in must already be normalised, because base_mark returns a normalised text and
// the two are compared as they are. The position matters for an entry without any mark.
bool same_base(const Json& entry, long long position, const std::string& base, Shape shape) {
  return base_mark(entry, position, shape) == base;
}

}  // namespace

// What one edit spreads over a rectangular family. The column id, the mark and the grid are left
// out because they belong to a single column. The segments are left out because spread copies them
// by its own rule, and only when the edited entry has some.
const std::vector<std::string>& column_group_shared_keys() {
  static const std::vector<std::string> keys{std::string(column_keys::base_mark.key),
                                             std::string(column_keys::floor.key),
                                             std::string(column_keys::qty.key),
                                             std::string(column_keys::concrete.key),
                                             std::string(column_keys::embed_depth.key),
                                             std::string(column_keys::template_name.key),
                                             "width",
                                             "depth",
                                             "total_height"};
  return keys;
}

// The round family also shares its bars, spiral and hooks, since round entries hold these directly
// as well as in their segments. The pitch is listed as "spiral_pitch", the name
// round_entry_from_row stores; an edit that carries only "pitch" reaches the template props but
// not this copy.
const std::vector<std::string>& round_column_group_shared_keys() {
  static const std::vector<std::string> keys{std::string(round_column_keys::base_mark.key),
                                             std::string(round_column_keys::floor.key),
                                             std::string(round_column_keys::qty.key),
                                             std::string(round_column_keys::concrete.key),
                                             std::string(round_column_keys::embed_depth.key),
                                             std::string(column_keys::template_name.key),
                                             "diameter",
                                             "total_height",
                                             "main_bar",
                                             "main_dia",
                                             "spiral_dia",
                                             "spiral_pitch",
                                             "hook_dia",
                                             "hook_count_x",
                                             "hook_count_y",
                                             "hook_support_space",
                                             "hook_mid_space"};
  return keys;
}

Json empty_sketch_state() {
  // The braces make an object because each element is a pair that begins with a string. Empty
  // lists and maps have to be spelled Json::array() and Json::object(), as empty braces would give
  // null.
  return Json{{gk::axis_segments.key, Json::array()},    {gk::x_axes.key, Json::array({0.0, 6.0})},
              {gk::y_axes.key, Json::array({0.0, 6.0})}, {gk::columns.key, Json::array()},
              {gk::selected_column_id.key, ""},          {gk::template_props.key, Json::object()},
              {gk::summary.key, Json::object()}};
}

// The x and y axes are not consulted, because an empty state has them too. Drawn axis segments or
// a filled summary are enough, so a sketch can count as saved before it has any columns.
bool has_saved_sketch(const Json& state) {
  const Json* columns = get(state, gk::columns.key);
  const Json* axes = get(state, gk::axis_segments.key);
  const Json* summary = get(state, gk::summary.key);
  return (columns && columns->is_array() && !columns->empty()) || (axes && axes->is_array() && !axes->empty()) ||
         (summary && summary->is_object() && !summary->empty());
}

// Returns a copy. A change to an entry takes effect once the list is written back under the
// columns key, as spread and replace_entry do at their end.
Json entries(const Json& state) { return map_entries(get(state, gk::columns.key)); }

std::optional<Json> entry_by_id(const Json& state, const std::string& id) {
  // The ids are compared as text and the first match wins. The result is a copy, so it stays valid
  // when the state is changed afterwards.
  for (const Json& entry : entries(state)) {
    if (column_values::value_as_text(get(entry, column_keys::column_id.key)) == id) return entry;
  }
  return std::nullopt;
}

// Looks at the base mark first, then the shape's mark, then a plain "mark", and normalises the
// first one that is not blank. A changed mark therefore has no effect on the family while the
// entry still carries its old base mark.
std::string base_mark(const Json& entry, long long fallback, Shape shape) {
  const ShapeKeys& keys = keys_of(shape);
  for (std::string_view key : {keys.base, keys.mark, std::string_view("mark")}) {
    const Json* value = get(entry, key);
    if (value && !trim(column_values::value_as_text(value)).empty()) {
      return column_sketch::_normalize_column_base_mark(*value, fallback);
    }
  }
  // Without any mark the result rests on the fallback, which the callers going through a list set
  // to the entry's position. The same entry can get another base at another position until
  // renumber has written its base into it.
  return column_sketch::_normalize_column_base_mark(Json(""), fallback);
}

// Counts each base in list order and overwrites the marks: bases K1, K2, K1 get the ordinals 1, 1
// and 2. The marks thus depend on the order of the list, and removing or moving an entry changes
// those of the later members of its family.
void renumber(Json& list, Shape shape) {
  if (!list.is_array()) return;
  const ShapeKeys& keys = keys_of(shape);
  std::map<std::string, long long> counters;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Json& entry = list[i];
    if (!entry.is_object()) continue;
    // The base is read before it is written, with the position as fallback. Elements that are not
    // objects are skipped but still advance the position, so an unmarked entry keeps the fallback
    // of its place in the list.
    const std::string base = base_mark(entry, static_cast<long long>(i), shape);
    // A base seen for the first time enters the map as 0, so the increment makes its first ordinal
    // 1.
    const long long ordinal = ++counters[base];
    entry[keys.base] = base;
    entry[keys.mark] = column_sketch::_compose_column_mark(Json(base), ordinal);
  }
}

int family_count(const Json& state, const std::string& base, Shape shape) {
  // Normalising the argument lets callers pass a mark as typed; compared raw, it could miss its
  // own family. A base that no entry has gives 0.
  const std::string family = column_sketch::_normalize_column_base_mark(Json(base), 0);
  const Json list = entries(state);
  int count = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (same_base(list[i], static_cast<long long>(i), family, shape)) ++count;
  }
  return count;
}

namespace {

// What the shape-specific callers need after the spread to fill the template props: the normalised
// base the family now has, and the edited entry's segments, which may be empty.
struct SpreadResult {
  std::string target;
  Json template_segments;
};

// Steps common to both shapes: every entry of the source or target family takes the shared
// values and the stack; an unmatched edit replaces its entry (or is appended).
SpreadResult spread(Json& state, const Json& updated, const std::optional<std::string>& source_base, Shape shape,
                    const std::vector<std::string>& shared, const std::vector<std::pair<std::string, double>>& sizes,
                    bool replace_unmatched) {
  const ShapeKeys& keys = keys_of(shape);
  // All work is done on this copy. The state keeps the old list until the end, which the lookup of
  // the old family below depends on.
  Json list = entries(state);
  const std::string id = column_values::value_as_text(get(updated, column_keys::column_id.key));
  std::string source;
  // The source is the family the columns belonged to before the edit. The edited entry may already
  // carry the new mark, so the caller's base is preferred, then that of the stored entry with the
  // same id, and the edited entry itself comes last.
  if (source_base && !trim(*source_base).empty()) {
    source = column_sketch::_normalize_column_base_mark(Json(*source_base), 0);
  } else {
    const std::optional<Json> stored = entry_by_id(state, id);
    source = base_mark(stored ? *stored : updated, 0, shape);
  }
  // The target is the family the columns belong to after the edit. Empty values are passed over
  // here, so a cleared base mark falls back to the mark.
  const Json* target_value = present(updated, keys.base);
  if (!target_value) target_value = present(updated, keys.mark);
  const std::string target = column_sketch::_normalize_column_base_mark(target_value ? *target_value : Json(""), 0);
  const Json template_segments = map_entries(get(updated, "segments"));

  bool matched = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string family = base_mark(list[i], static_cast<long long>(i), shape);
    // Renaming to a base that exists merges the two families. With entries K1, K1, K2 and an edit
    // that turns K1 into K2, the source is K1 and the target K2, so all three match, take the
    // edited values and are later numbered 1, 2 and 3. Without a rename both are K1 and the K2
    // entry is left alone.
    if (family != source && family != target) continue;
    matched = true;
    Json entry = list[i];
    // A key missing from the edit leaves the entry's own value in place. The test is for presence,
    // not for emptiness, so an edited 0 or empty text is spread as well.
    for (const std::string& key : shared) {
      if (const Json* value = get(updated, key)) entry[key] = *value;
    }
    entry[keys.base] = target;
    // An edit without a stack does not clear the stacks of the family.
    if (!template_segments.empty()) entry["segments"] = template_segments;
    // The size keys are in the shared lists too, so a size given by the edit has been copied
    // already. What this loop adds is the default for an entry that has no such size, for example
    // a width of 0.4.
    for (const auto& [key, fallback] : sizes) {
      if (const Json* value = get(updated, key)) {
        entry[key] = *value;
      } else if (!get(entry, key)) {
        entry[key] = fallback;
      }
    }
    list[i] = entry;
  }
  // Reached when no entry belongs to either family, for instance when the given source base is not
  // in the list and the target is a new one. The edited entry then goes in whole, without
  // spreading any value.
  if (!matched) {
    bool replaced = false;
    if (replace_unmatched) {
      for (Json& entry : list) {
        if (column_values::value_as_text(get(entry, column_keys::column_id.key)) == id) {
          entry = updated;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) list.push_back(updated);
  }
  // Must follow the changes above: entries may have joined another family, and a replaced or
  // appended entry brings a mark that could repeat an existing one.
  renumber(list, shape);
  state[gk::columns.key] = list;
  return {target, template_segments};
}

// An edit without an id keeps the earlier selection, so the state does not lose its selected
// column.
void select_updated(Json& state, const Json& updated) {
  const std::string id = column_values::value_as_text(get(updated, column_keys::column_id.key));
  if (!id.empty()) state[gk::selected_column_id.key] = id;
}

}  // namespace

void apply_shared_entry(Json& state, const Json& updated, const std::optional<std::string>& source_base) {
  // Returning here leaves the state as it is, so an edit cannot create the first column of an
  // empty sketch.
  if (entries(state).empty()) return;
  const auto [target, segments] =
      spread(state, updated, source_base, Shape::rectangular, column_group_shared_keys(),
             {{"width", 0.4}, {"depth", 0.4}, {"total_height", 3.0}}, true);

  // Starts from the props already stored, so keys that are not written below survive the edit.
  Json props = map_or_empty(get(state, gk::template_props.key));
  props[column_sketch::column_row_keys::base_mark.key] = target;
  props[column_keys::floor.key] = text_or(present(updated, column_keys::floor.key), "GF");
  // The 1LL gives both arguments of std::max the same type, which its template needs. Quantities
  // of 0, -2 or none at all become 1.
  props[column_keys::qty.key] = std::max(1LL, whole_or(get(updated, column_keys::qty.key), 1));
  props[column_keys::concrete.key] = text_or(present(updated, column_keys::concrete.key), "K250");
  props[column_keys::width.key] = number_or(get(updated, "width"), 0.4);
  props[column_keys::depth.key] = number_or(get(updated, "depth"), 0.4);
  props[column_sketch::column_item_keys::template_total_height.key] = number_or(get(updated, "total_height"), 3.0);
  props[column_keys::embed_depth.key] = number_or(get(updated, column_keys::embed_depth.key), 0.0);
  props[column_keys::template_name.key] = text_or(present(updated, column_keys::template_name.key), "K1");
  // Without a stack the levels and bars in the props keep their earlier values, since for this
  // shape they are taken from the segments.
  if (!segments.empty()) {
    const Json& first = segments.front();
    // The levels span the whole stack: the lower one comes from the first segment and the upper
    // one from the last. With segments GF to LT2 and LT2 to LT3 the props say GF to LT3.
    props["from_level"] =
        text_or(present(first, "from_level"), text_or(present(updated, column_keys::floor.key), "GF"));
    props["to_level"] = text_or(present(segments.back(), "to_level"), "LT1");
    const std::pair<const char*, long long> rebar[] = {
        {"main_bar", 8},      {"main_dia", 16},       {"support_tie_dia", 10},    {"support_tie_space", 100},
        {"mid_tie_dia", 10},  {"mid_tie_space", 150}, {"hook_dia", 10},           {"hook_count_x", 0},
        {"hook_count_y", 0},  {"hook_support_space", 100}, {"hook_mid_space", 150}};
    // The bars follow the first segment. A missing or zero value takes the default, so main_bar 0
    // becomes 8, while a given value is copied with its number type unchanged.
    for (const auto& [key, fallback] : rebar) props[key] = copy_or(present(first, key), Json(fallback));
  }
  state[gk::template_props.key] = props;
  select_updated(state, updated);
}

void apply_shared_round_entry(Json& state, const Json& updated, const std::optional<std::string>& source_base) {
  if (entries(state).empty()) return;
  const auto [target, segments] = spread(state, updated, source_base, Shape::round, round_column_group_shared_keys(),
                                         {{"diameter", 0.5}, {"total_height", 3.0}}, false);

  // An empty object stands in for a missing first segment, so the lookups below find nothing and
  // fall through to their defaults. The bar props are thus written even without a stack, unlike in
  // apply_shared_entry, because a round entry can supply them itself.
  const Json first = segments.empty() ? Json::object() : segments.front();
  Json props = map_or_empty(get(state, gk::template_props.key));
  props[column_sketch::column_row_keys::base_mark.key] = target;
  props[round_column_keys::floor.key] = text_or(present(updated, round_column_keys::floor.key), "GF");
  props[round_column_keys::qty.key] = std::max(1LL, whole_or(get(updated, round_column_keys::qty.key), 1));
  props[round_column_keys::concrete.key] = text_or(present(updated, round_column_keys::concrete.key), "K250");
  props[round_column_keys::embed_depth.key] = number_or(get(updated, round_column_keys::embed_depth.key), 0.0);
  props[round_column_keys::diameter.key] = number_or(get(updated, "diameter"), 0.5);
  props[round_column_sketch::round_item_keys::template_total_height.key] = number_or(get(updated, "total_height"), 3.0);
  props["from_level"] =
      text_or(present(first, "from_level"), text_or(present(updated, round_column_keys::floor.key), "GF"));
  props["to_level"] = segments.empty() ? std::string("LT1") : text_or(present(segments.back(), "to_level"), "LT1");
  const std::pair<const char*, long long> rebar[] = {{"main_bar", 10},       {"main_dia", 16},     {"spiral_dia", 10},
                                                     {"hook_dia", 10},       {"hook_count_x", 0},  {"hook_count_y", 0},
                                                     {"hook_support_space", 100}, {"hook_mid_space", 150}};
  // The entry's own value wins over the first segment here, the reverse of first_segment_or. With
  // main_bar 12 in the edited entry and 10 in its first segment, the template gets 12.
  for (const auto& [key, fallback] : rebar) {
    const Json* value = present(updated, key);
    if (!value) value = present(first, key);
    props[key] = copy_or(value, Json(fallback));
  }
  // Both names are tried because round_stack_seed writes "pitch" and the stored entries hold
  // "spiral_pitch". If the entry has neither, the first segment's pitch is used, then 150.
  const Json* pitch = present(updated, "pitch");
  if (!pitch) pitch = present(updated, "spiral_pitch");
  if (!pitch) pitch = present(first, "pitch");
  props["spiral_pitch"] = copy_or(pitch, Json(150));
  props[column_keys::template_name.key] = text_or(present(updated, column_keys::template_name.key), "CB1");
  state[gk::template_props.key] = props;
  select_updated(state, updated);
}

// Changes one column and leaves the rest of its family's values alone. The first entry with the id
// is replaced whole, so the updated entry has to be complete; if no entry has the id, the state
// stays as it is.
void replace_entry(Json& state, const Json& updated, Shape shape) {
  const std::string id = column_values::value_as_text(get(updated, column_keys::column_id.key));
  Json list = entries(state);
  for (Json& entry : list) {
    if (column_values::value_as_text(get(entry, column_keys::column_id.key)) != id) continue;
    entry = updated;
    // The whole list is numbered again because a new base affects two families: if the second of
    // three K1 columns becomes K2, the ordinals turn from 1, 2, 3 into 1, 1, 2.
    renumber(list, shape);
    state[gk::columns.key] = list;
    if (!id.empty()) state[gk::selected_column_id.key] = id;
    return;
  }
}

// Gives a complete description of one column, every field filled, for build_items to copy from.
// The entry is not changed, so defaults supplied here do not enter the state.
Json stack_seed(const Json& entry, const Json& single_segment) {
  Json segments = map_entries(get(entry, "segments"));
  // Guarantees at least one segment, which the front() and back() calls below need.
  if (segments.empty()) segments = Json::array({single_segment});
  double sum = column_values::positive_height_sum(segments);
  Json seed = Json::object();
  seed["segments"] = segments;
  seed[column_keys::column_id.key] = column_values::value_as_text(get(entry, column_keys::column_id.key));
  seed[column_keys::base_mark.key] = base_mark(entry, 0, Shape::rectangular);
  seed[column_keys::mark.key] = text_or(present(entry, column_keys::mark.key), text_or(present(entry, "mark"), ""));
  seed[column_keys::floor.key] = text_or(present(entry, column_keys::floor.key), "GF");
  seed[column_keys::grid.key] = text_or(present(entry, column_keys::grid.key), "");
  seed[column_keys::qty.key] = std::max(1LL, whole_or(get(entry, column_keys::qty.key), 1));
  seed[column_keys::concrete.key] = text_or(present(entry, column_keys::concrete.key), "K250");
  seed[column_keys::embed_depth.key] = number_or(get(entry, column_keys::embed_depth.key), 0.0);
  seed[column_keys::template_name.key] = text_or(present(entry, column_keys::template_name.key), "K1");
  seed["from_level"] =
      text_or(present(segments.front(), "from_level"), text_or(present(entry, column_keys::floor.key), "GF"));
  seed["to_level"] = text_or(present(segments.back(), "to_level"), "LT1");
  // The entry's own size wins; otherwise the largest segment decides, so a stack of 0.6 and 0.4
  // wide segments reads as 0.6.
  seed["width"] = number_or(get(entry, "width"), largest(segments, "width"));
  seed["depth"] = number_or(get(entry, "depth"), largest(segments, "depth"));
  // An entry without a total height gets the sum taken from its segments: 3.0 and 3.5 give 6.5. If
  // that sum is not above 0, the height is 3.0.
  seed["total_height"] = number_or(get(entry, "total_height"), sum > 0.0 ? sum : 3.0);
  return seed;
}

Json round_stack_seed(const Json& entry, const Json& single_segment) {
  Json segments = segments_of(entry, Shape::round);
  if (segments.empty()) segments = Json::array({single_segment});
  // This reference points into the local segment list, so the list must not be changed for as long
  // as it is used below.
  const Json& first = segments.front();
  const std::string base = base_mark(entry, 0, Shape::round);
  Json seed = Json::object();
  seed["segments"] = segments;
  seed[column_keys::column_id.key] = column_values::value_as_text(get(entry, column_keys::column_id.key));
  seed[round_column_keys::base_mark.key] = base;
  seed[round_column_keys::mark.key] = text_or(present(entry, round_column_keys::mark.key), base + "-1");
  // The floor falls back to the first segment's lower level. In stack_seed the dependence runs the
  // other way, with the lower level falling back to the floor.
  seed[round_column_keys::floor.key] =
      text_or(present(entry, round_column_keys::floor.key), text_or(present(first, "from_level"), "GF"));
  seed[round_column_keys::grid.key] = text_or(present(entry, round_column_keys::grid.key), "");
  seed[round_column_keys::qty.key] = std::max(1LL, whole_or(get(entry, round_column_keys::qty.key), 1));
  seed[round_column_keys::concrete.key] = text_or(present(entry, round_column_keys::concrete.key), "K250");
  seed[round_column_keys::embed_depth.key] = number_or(get(entry, round_column_keys::embed_depth.key), 0.0);
  seed[column_keys::template_name.key] = text_or(present(entry, column_keys::template_name.key), "CB1");
  seed["from_level"] = text_or(present(first, "from_level"), "GF");
  seed["to_level"] = text_or(present(segments.back(), "to_level"), "LT1");
  seed["diameter"] = number_or(get(entry, "diameter"), number_or(get(first, "diameter"), 0.5));
  seed["total_height"] = number_or(get(entry, "total_height"), column_values::positive_height_sum(segments));
  // For the bars, the pitch and the hooks the first segment comes before the entry, so a changed
  // stack shows even when the entry still holds older values.
  seed["main_bar"] = first_segment_or(segments, entry, "main_bar", 10);
  seed["main_dia"] = first_segment_or(segments, entry, "main_dia", 16);
  seed["spiral_dia"] = first_segment_or(segments, entry, "spiral_dia", 10);
  seed["pitch"] = first_segment_or(segments, entry, "pitch", 150, "spiral_pitch");
  const std::pair<const char*, long long> hooks[] = {
      {"hook_dia", 10}, {"hook_count_x", 0}, {"hook_count_y", 0}, {"hook_support_space", 100}, {"hook_mid_space", 150}};
  for (const auto& [key, fallback] : hooks) seed[key] = first_segment_or(segments, entry, key, fallback);
  return seed;
}

// A grid text stored in the entry wins. Without one the name is made from the two axes of the
// column's node, and failing that from the row number, so that row 0 gives "N01".
std::string grid_text(const Json& state, const Json& entry, long long row, Shape shape) {
  const std::string own = trim(column_values::value_as_text(get(entry, keys_of(shape).grid)));
  if (!own.empty()) return own;
  const Json axes = node_axes_of(entry);
  const Json* x_axes = get(state, gk::x_axes.key);
  const long long nx = x_axes && x_axes->is_array() ? static_cast<long long>(x_axes->size()) : 0;
  if (axes.size() >= 2 && nx >= 1) {
    const long long a = axes[0].get<long long>();
    // The second index counts on after the x axes, so their number is subtracted to get the index
    // among the y axes. With three x axes, [1, 4] gives a = 1 and k = 1, hence "AS2/AS2". An index
    // below the number of x axes is held at 0 and so names the first y axis.
    const long long k = std::max(0LL, axes[1].get<long long>() - nx);
    return "AS" + std::to_string(a + 1) + "/AS" + std::to_string(k + 1);
  }
  return "N" + two_digit(row + 1);
}

namespace {

// Builds the entry from nothing, so fields of the row that are not named here are dropped. The
// order of the steps is free except that the segments must be read before the hooks, which look
// there first.
Json rectangular_entry_from_row(const Json& row, long long i) {
  const Json segments = segments_of(row, Shape::rectangular);
  const std::string base = base_mark(row, i, Shape::rectangular);
  Json entry = Json::object();
  // A row without an id gets one from its position in the payload, for example "column-03" for
  // index 2, so that edits and the selection can find it.
  entry[column_keys::column_id.key] = text_or(present(row, column_keys::column_id.key), "column-" + two_digit(i + 1));
  entry[column_keys::base_mark.key] = base;
  // This mark is provisional: state_from_payload numbers the whole list afterwards and writes a
  // new one.
  entry[column_keys::mark.key] = text_or(present(row, column_keys::mark.key), base + "-1");
  entry[column_keys::floor.key] = text_or(present(row, column_keys::floor.key), "GF");
  entry[column_keys::grid.key] = text_or(present(row, column_keys::grid.key), "");
  entry[column_keys::qty.key] = std::max(1LL, whole_or(get(row, column_keys::qty.key), 1));
  entry[column_keys::concrete.key] = text_or(present(row, column_keys::concrete.key), "K250");
  entry[column_keys::embed_depth.key] = number_or(get(row, column_keys::embed_depth.key), 0.0);
  entry["width"] = number_or(get(row, "width"), 0.4);
  entry["depth"] = number_or(get(row, "depth"), 0.4);
  entry["total_height"] = number_or(get(row, "total_height"), 3.0);
  entry[column_keys::template_name.key] = text_or(present(row, column_keys::template_name.key), "K1");
  const std::pair<const char*, long long> hooks[] = {
      {"hook_dia", 10}, {"hook_count_x", 0}, {"hook_count_y", 0}, {"hook_support_space", 100}, {"hook_mid_space", 150}};
  for (const auto& [key, fallback] : hooks) {
    // The hook values are made whole numbers here, while round_entry_from_row keeps them in the
    // type they came in.
    entry[key] = column_values::_safe_int(first_segment_or(segments, row, key, fallback), fallback);
  }
  entry[item_keys::node_axes.key] = node_axes_of(row);
  // Placement and profile fields are copied only if the row has them. No defaults are made up, so
  // a reader can still tell a missing position from one at 0.
  for (std::string_view key :
       {item_keys::node_key.key, item_keys::x_index.key, item_keys::y_index.key, item_keys::center_x.key,
        item_keys::center_y.key, item_keys::direction.key, item_keys::rotation_deg.key,
        column_keys::item_shape.key, column_keys::custom_profile.key}) {
    if (const Json* value = get(row, key)) entry[key] = *value;
  }
  entry["segments"] = segments;
  return entry;
}

Json round_entry_from_row(const Json& row, long long i) {
  const Json segments = segments_of(row, Shape::round);
  const std::string base = base_mark(row, i, Shape::round);
  Json entry = Json::object();
  entry[column_keys::column_id.key] =
      text_or(present(row, column_keys::column_id.key), "round-column-" + two_digit(i + 1));
  entry[round_column_keys::base_mark.key] = base;
  entry[round_column_keys::mark.key] = text_or(present(row, round_column_keys::mark.key), base + "-1");
  entry[round_column_keys::floor.key] = text_or(present(row, round_column_keys::floor.key), "GF");
  entry[round_column_keys::grid.key] = text_or(present(row, round_column_keys::grid.key), "");
  entry[round_column_keys::qty.key] = std::max(1LL, whole_or(get(row, round_column_keys::qty.key), 1));
  entry[round_column_keys::concrete.key] = text_or(present(row, round_column_keys::concrete.key), "K250");
  entry[round_column_keys::embed_depth.key] = number_or(get(row, round_column_keys::embed_depth.key), 0.0);
  // Tries the plain name, then the round item key, then the default, so rows written under either
  // name can be read. The height below follows the same pattern.
  entry["diameter"] = number_or(get(row, "diameter"), number_or(get(row, round_column_keys::diameter.key), 0.5));
  entry["total_height"] = number_or(get(row, "total_height"), number_or(get(row, round_column_keys::height.key), 3.0));
  entry[column_keys::template_name.key] = text_or(present(row, column_keys::template_name.key), "CB1");
  entry["main_bar"] = first_segment_or(segments, row, "main_bar", 10);
  entry["main_dia"] = first_segment_or(segments, row, "main_dia", 16);
  entry["spiral_dia"] = first_segment_or(segments, row, "spiral_dia", 10);
  entry["spiral_pitch"] = first_segment_or(segments, row, "pitch", 150, "spiral_pitch");
  const std::tuple<const char*, std::string_view, long long> hooks[] = {
      {"hook_dia", round_column_keys::hook_dia.key, 10},
      {"hook_count_x", round_column_keys::hook_count_x.key, 0},
      {"hook_count_y", round_column_keys::hook_count_y.key, 0},
      {"hook_support_space", round_column_keys::hook_support_space.key, 100},
      {"hook_mid_space", round_column_keys::hook_mid_space.key, 150}};
  for (const auto& [key, round_key, fallback] : hooks) {
    // The inner call gets an empty segment list and therefore looks only at the row under its
    // round key. In full the order is first segment, the row's plain key, the row's round key,
    // default.
    entry[key] = first_segment_or(segments, row, key, first_segment_or(Json::array(), row, round_key, fallback));
  }
  entry[item_keys::node_axes.key] = node_axes_of(row);
  for (std::string_view key : {item_keys::node_key.key, item_keys::x_index.key, item_keys::y_index.key,
                               item_keys::center_x.key, item_keys::center_y.key,
                               round_column_sketch::round_item_keys::direction.key, column_keys::item_shape.key}) {
    if (const Json* value = get(row, key)) entry[key] = *value;
  }
  entry["segments"] = segments;
  return entry;
}

}  // namespace

// Reads a payload in the sketch's own field names, whose rows may be incomplete, and gives each
// column a full entry. Saved data with item keys goes through state_from_saved_data instead.
Json state_from_payload(const Json& payload, Shape shape) {
  Json columns = Json::array();
  if (const Json* rows = get(payload, gk::columns.key); rows && rows->is_array()) {
    for (std::size_t i = 0; i < rows->size(); ++i) {
      const Json& row = (*rows)[i];
      // Rows that are not objects are left out, but the index goes on counting, so default ids and
      // marks follow the place in the payload and not in the result.
      if (!row.is_object()) continue;
      const auto position = static_cast<long long>(i);
      columns.push_back(shape == Shape::round ? round_entry_from_row(row, position)
                                              : rectangular_entry_from_row(row, position));
    }
  }
  // Needs the complete list, because an ordinal depends on all earlier columns with the same base.
  renumber(columns, shape);
  Json state = empty_sketch_state();
  state[gk::axis_segments.key] = map_entries(get(payload, gk::axis_segments.key));
  state[gk::x_axes.key] = axis_values(get(payload, gk::x_axes.key));
  state[gk::y_axes.key] = axis_values(get(payload, gk::y_axes.key));
  state[gk::columns.key] = columns;
  state[gk::selected_column_id.key] = column_values::value_as_text(get(payload, gk::selected_column_id.key));
  state[gk::template_props.key] = map_or_empty(get(payload, gk::template_props.key));
  state[gk::summary.key] = map_or_empty(get(payload, gk::summary.key));
  return state;
}

// Writes the state under the shape's item keys. The entries go in as they stand, without added
// defaults, so state_from_saved_data gets back the same columns.
Json storage_payload(const Json& state, const std::string& active_id, const Json& composed_template, Shape shape) {
  const engine::ColumnSketchKeys& keys = keys_of(shape).sketch;
  // The state's selection comes first; the column active in the form fills in when the state has
  // none.
  std::string selected = column_values::value_as_text(get(state, gk::selected_column_id.key));
  if (selected.empty()) selected = active_id;
  const Json props = map_or_empty(get(state, gk::template_props.key));
  Json out = Json::object();
  out[keys.axis_segments.key] = map_entries(get(state, gk::axis_segments.key));
  out[keys.x_axes.key] = axis_values(get(state, gk::x_axes.key));
  out[keys.y_axes.key] = axis_values(get(state, gk::y_axes.key));
  out[keys.columns.key] = entries(state);
  out[keys.selected_column_id.key] = selected;
  // The composed template is used only while the state has no props of its own. Once a shared edit
  // has filled them, the stored ones win.
  out[keys.template_props.key] = props.empty() ? map_or_empty(&composed_template) : props;
  out[keys.summary.key] = map_or_empty(get(state, gk::summary.key));
  return out;
}

// The inverse of storage_payload. Unlike state_from_payload it neither fills in defaults nor
// numbers the marks, so the columns come back as they were saved; missing axes still become 0 and
// 6.
Json state_from_saved_data(const Json& data, Shape shape) {
  const engine::ColumnSketchKeys& keys = keys_of(shape).sketch;
  Json state = empty_sketch_state();
  state[gk::axis_segments.key] = map_entries(get(data, keys.axis_segments.key));
  state[gk::x_axes.key] = axis_values(get(data, keys.x_axes.key));
  state[gk::y_axes.key] = axis_values(get(data, keys.y_axes.key));
  state[gk::columns.key] = map_entries(get(data, keys.columns.key));
  state[gk::selected_column_id.key] = column_values::value_as_text(get(data, keys.selected_column_id.key));
  state[gk::template_props.key] = map_or_empty(get(data, keys.template_props.key));
  state[gk::summary.key] = map_or_empty(get(data, keys.summary.key));
  return state;
}

std::string summary_text(const Json& state, Shape shape) {
  const Json list = entries(state);
  // An empty column list decides the text on its own, even when axes or a summary are stored.
  if (list.empty()) return shape == Shape::round ? "Sketch kolom bulat kosong." : "Sketch kolom kosong.";
  const Json summary = map_or_empty(get(state, gk::summary.key));
  namespace summary_keys = column_sketch::column_summary_keys;
  // A count missing from the summary is shown as 0, not worked out from the state. The number of
  // columns is the exception: it falls back to the length of the list.
  auto count = [&](const KeyDescriptor& key) { return std::to_string(whole_or(get(summary, key.key), 0)); };
  const Json* column_count = present(summary, summary_keys::column_count.key);
  const std::string columns =
      column_count ? std::to_string(column_values::_safe_int(column_count)) : std::to_string(list.size());
  std::string custom;
  if (shape == Shape::rectangular) {
    const long long custom_count = whole_or(get(summary, summary_keys::custom_profile_count.key), 0);
    if (custom_count > 0) custom = " | Custom: " + std::to_string(custom_count);
  }
  const std::string head = shape == Shape::round ? "Grid kolom bulat: " : "Grid kolom: ";
  // The span of the axes themselves; the summary's bounding box holds the drawing's margins.
  const Json* x_axes = get(state, gk::x_axes.key);
  const Json* y_axes = get(state, gk::y_axes.key);
  // A missing axis list is passed on as a null Json, since the helper takes a value and not a
  // pointer.
  const Json length(geometry::grid_sketch::axis_span_m(x_axes ? *x_axes : Json()));
  const Json width(geometry::grid_sketch::axis_span_m(y_axes ? *y_axes : Json()));
  return head + "As X " + count(summary_keys::x_axis_count) + " | As Y " + count(summary_keys::y_axis_count) +
         " | Node: " + count(summary_keys::node_count) + " | Column: " + columns + custom + "\nBentang: " +
         form_values::_mm_text_from_m(length) + " x " + form_values::_mm_text_from_m(width) +
         " mm | Luas jejak kolom: " +
         format_fixed(number_or(get(summary, summary_keys::gross_column_area_m2.key), 0.0), 2) + " m2";
}

// Makes one item per column, each with the whole sketch in it, so a single item is enough to
// restore the sketch. The data grows with the square of the count: 20 columns mean 20 items
// holding 20 entries each. A limit of 1 gives just the first item without building the others.
Json build_items(const Json& state, const Json& storage, const Json& single_segment, std::size_t limit) {
  Json items = Json::array();
  const Json list = entries(state);
  for (std::size_t i = 0; i < list.size() && i < limit; ++i) {
    const Json seed = stack_seed(list[i], single_segment);
    Json item = Json::object();
    for (std::string_view key :
         {column_keys::column_id.key, column_keys::base_mark.key, column_keys::mark.key, column_keys::floor.key}) {
      // Reading a missing key from a const Json is undefined, so each key copied here must be one
      // that stack_seed sets. Keep the two in step when adding a field.
      item[key] = seed[key];
    }
    // Taken from the state and not from the seed, whose grid is empty when the entry has none;
    // grid_text can also build the name from the axes.
    item[column_keys::grid.key] = grid_text(state, list[i], static_cast<long long>(i), Shape::rectangular);
    for (std::string_view key : {column_keys::qty.key, column_keys::concrete.key, column_keys::embed_depth.key}) {
      item[key] = seed[key];
    }
    item[column_keys::segments.key] = seed["segments"];
    // The sketch is written last, so if a name occurs in both, its value replaces the column's
    // own.
    for (const auto& [key, value] : storage.items()) item[key] = value;
    items.push_back(std::move(item));
  }
  return items;
}

Json build_round_items(const Json& state, const Json& storage, const Json& single_segment, std::size_t limit) {
  Json items = Json::array();
  const Json list = entries(state);
  for (std::size_t i = 0; i < list.size() && i < limit; ++i) {
    const Json seed = round_stack_seed(list[i], single_segment);
    Json item = Json::object();
    // Marks the item as round. Items from build_items carry no such key.
    item["__element_type__"] = "roundcolumn";
    for (std::string_view key : {round_column_keys::column_id.key, round_column_keys::base_mark.key,
                                 round_column_keys::mark.key, round_column_keys::floor.key}) {
      item[key] = seed[key];
    }
    item[round_column_keys::grid.key] = grid_text(state, list[i], static_cast<long long>(i), Shape::round);
    for (std::string_view key :
         {round_column_keys::qty.key, round_column_keys::concrete.key, round_column_keys::embed_depth.key}) {
      item[key] = seed[key];
    }
    // The seed uses plain names and the item uses the round keys, so every value is assigned by
    // hand. A field added to round_stack_seed does not reach the items until it gets a line here.
    item[round_column_keys::height.key] = seed["total_height"];
    item[round_column_keys::diameter.key] = seed["diameter"];
    item[round_column_keys::main_bar.key] = seed["main_bar"];
    item[round_column_keys::main_dia.key] = seed["main_dia"];
    item[round_column_keys::spiral_dia.key] = seed["spiral_dia"];
    item[round_column_keys::pitch.key] = seed["pitch"];
    item[round_column_keys::hook_dia.key] = seed["hook_dia"];
    item[round_column_keys::hook_count_x.key] = seed["hook_count_x"];
    item[round_column_keys::hook_count_y.key] = seed["hook_count_y"];
    item[round_column_keys::hook_support_space.key] = seed["hook_support_space"];
    item[round_column_keys::hook_mid_space.key] = seed["hook_mid_space"];
    item[round_column_keys::spiral_hook.key] = 6;
    item[round_column_keys::segments.key] = seed["segments"];
    for (const auto& [key, value] : storage.items()) item[key] = value;
    items.push_back(std::move(item));
  }
  return items;
}

// The highest item id counts as the newest, whatever the order of the list: ids 4, 9, 7 give 9.
// Among equal ids the first is kept, and an empty list gives no value.
std::optional<SyncCandidate> newest_sketch_item(const std::vector<SyncCandidate>& candidates) {
  std::optional<SyncCandidate> newest;
  for (const SyncCandidate& candidate : candidates) {
    if (!newest || candidate.item_id > newest->item_id) newest = candidate;
  }
  return newest;
}

}  // namespace kalvoro::ui::column_form
