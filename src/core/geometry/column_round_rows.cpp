/*
 * Turns round column entries and template props into the row maps of the column sketch, and keeps
 * their stacks of levels in step with them. _normalize_column_rows settles one diameter and one
 * total height first, then has _sync_segments_from_geometry fit or generate the stack, and only
 * then fills rebar values the entry lacks from the first level. A round section is stored as equal
 * length and width, so code that reads rectangular rows can read these too. The table kRoundRebar
 * ties together the names, fallbacks and floors of the rebar values, and the template, row and
 * segment functions walk it instead of naming the keys themselves.
 */
#include "core/geometry/column_round_rows.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/column_marks.h"
#include "core/geometry/column_round_payload.h"
#include "core/geometry/column_stack_rows.h"
#include "core/geometry/column_values.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::round_column_sketch {
namespace {

using column_values::_safe_float;
using column_values::_safe_int;
using column_values::is_empty_value;
using column_values::map_entries;
using column_values::positive_height_sum;
using column_values::readable_int;
using column_values::value_as_text;
namespace row_keys = column_sketch::column_row_keys;
namespace column_item_keys = column_sketch::column_item_keys;
namespace item_keys = round_item_keys;
namespace stack_keys = column_stack_keys;

std::string name(std::string_view key) { return std::string(key); }

struct RoundRebarRule {
  std::string_view segment_key;  // the key in a stack level
  std::string_view row_key;      // the key in a row, template or payload
  std::string_view template_key; // a hook's key in the round form's template, read after row_key
  // Used when the value is missing or unreadable; the floor is applied afterwards in both cases.
  // With fallback 10 and floor 6, a stored 4 gives 6, while no value at all gives 10.
  long long fallback;
  long long floor;
};

// The pitch is the one value whose segment name and row name differ, which is why readers must say
// which kind of source they hold. The fallbacks repeat the numbers in
// _default_round_column_template_props, so change both together or a missing value and a fresh
// template will disagree.
constexpr RoundRebarRule kRoundRebar[] = {
    {stack_keys::main_bar, stack_keys::main_bar, {}, 10, 6},
    {stack_keys::main_dia, stack_keys::main_dia, {}, 16, 8},
    {stack_keys::spiral_dia, stack_keys::spiral_dia, {}, 10, 8},
    {stack_keys::pitch, item_keys::spiral_pitch.key, {}, 150, 50},
    {stack_keys::hook_dia, stack_keys::hook_dia, item_keys::hook_dia.key, 10, 8},
    {stack_keys::hook_count_x, stack_keys::hook_count_x, item_keys::hook_count_x.key, 0, 0},
    {stack_keys::hook_count_y, stack_keys::hook_count_y, item_keys::hook_count_y.key, 0, 0},
    {stack_keys::hook_support_space, stack_keys::hook_support_space, item_keys::hook_support_space.key, 100, 50},
    {stack_keys::hook_mid_space, stack_keys::hook_mid_space, item_keys::hook_mid_space.key, 150, 50},
};

// Keeps "no readable number" apart from a real zero, so callers can move on to another source
// instead of taking a default too early.
std::optional<double> readable(const Json* value) {
  if (value == nullptr) return std::nullopt;
  return to_optional_double(*value);
}

// The first of the keys held with a value that is neither empty nor zero.
const Json* first_given(const Json& map, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    const Json* value = find_key(map, key);
    if (!is_empty_value(value)) return value;
  }
  return nullptr;
}

std::string text_of(const Json& map, std::initializer_list<std::string_view> keys, std::string_view fallback) {
  const Json* value = first_given(map, keys);
  return value ? value_as_text(value) : std::string(fallback);
}

// Only the first given value is tried: if it is not readable as a number the fallback is returned,
// and later keys are not consulted. A zero counts as not given, so it does pass on to the next
// key.
double number_of(const Json& map, std::initializer_list<std::string_view> keys, double fallback) {
  return readable(first_given(map, keys)).value_or(fallback);
}

// The first key whose value reads as a number, zero included.
double readable_of(const Json& map, std::initializer_list<std::string_view> keys, double fallback) {
  // Differs from number_of in that a zero ends the search. With 0 under the first key and 0.4
  // under the second this returns 0, where number_of would return 0.4.
  for (std::string_view key : keys) {
    if (auto value = readable(find_key(map, key))) return *value;
  }
  return fallback;
}

// Case and surrounding blanks are ignored, so " Y " gives "y"; any other text, and a missing
// value, gives "x".
std::string direction_of(const Json& map, std::initializer_list<std::string_view> keys) {
  const std::string text = ascii_lower(trim(text_of(map, keys, "x")));
  return text == "y" ? "y" : "x";
}

// The rebar value of a row-like source: the list keys of the template for the hooks,
// the key alone for the others.
long long template_rebar(const Json& props, const RoundRebarRule& rule) {
  // For hooks a zero under row_key counts as not given, so a count of 0 there still lets a 3 under
  // template_key through. The other values have one key, and a zero under it is read as a number
  // and raised to the floor.
  const Json* value = rule.template_key.empty() ? find_key(props, rule.row_key)
                                                : first_given(props, {rule.row_key, rule.template_key});
  return std::max(rule.floor, readable_int(value).value_or(rule.fallback));
}

}  // namespace

// Holds row names, so the pitch appears under its row key and not its segment key. The stack and
// the item shape are not listed, because _apply_template_to_group copies the stack itself and
// takes constant values through fixed_values.
const std::vector<std::string> _ROUND_SHARED_KEYS = [] {
  const std::string_view keys[] = {
      row_keys::base_mark.key, row_keys::template_name.key, row_keys::floor.key,  row_keys::qty.key,
      row_keys::direction.key, row_keys::concrete.key,      row_keys::length.key, row_keys::width.key,
      row_keys::thick.key,     row_keys::b0_thick.key,      stack_keys::main_bar, stack_keys::main_dia,
      stack_keys::spiral_dia,  item_keys::spiral_pitch.key, stack_keys::hook_dia, stack_keys::hook_count_x,
      stack_keys::hook_count_y, stack_keys::hook_support_space, stack_keys::hook_mid_space};
  return std::vector<std::string>(std::begin(keys), std::end(keys));
}();

const std::vector<std::string>& round_rebar_keys() {
  // Built from the table on the first call and kept for the life of the program, so the returned
  // reference stays valid.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> list;
    for (const auto& rule : kRoundRebar) list.emplace_back(rule.segment_key);
    return list;
  }();
  return keys;
}

// Pass from_segment as true for a stack level and false for a row or internal template; the wrong
// flag misses the pitch and yields its fallback of 150. The template_key names are not looked at
// here, so form props have to pass through _to_internal_template_props first. An unknown key gives
// 0.
long long round_rebar_value(const Json& source, const std::string& segment_key, bool from_segment) {
  for (const auto& rule : kRoundRebar) {
    if (segment_key != rule.segment_key) continue;
    const Json* value = find_key(source, from_segment ? rule.segment_key : rule.row_key);
    return std::max(rule.floor, readable_int(value).value_or(rule.fallback));
  }
  return 0;
}

// These props use the form's item keys for dimensions and placement, so they need
// _to_internal_template_props before they can serve as a row. _normalize_column_rows also lays an
// entry over them to get the rebar defaults for a generated level.
Json _default_round_column_template_props() {
  return Json{{name(row_keys::base_mark.key), "CB-01"},
              {name(item_keys::floor.key), "GF"},
              {name(item_keys::qty.key), 1},
              {name(item_keys::direction.key), "x"},
              {name(item_keys::concrete.key), "K250"},
              {name(item_keys::diameter.key), 0.5},
              {name(item_keys::template_total_height.key), 3.0},
              {name(item_keys::embed_depth.key), 0.0},
              {name(stack_keys::from_level), "GF"},
              {name(stack_keys::to_level), "LT1"},
              {name(stack_keys::main_bar), 10},
              {name(stack_keys::main_dia), 16},
              {name(stack_keys::spiral_dia), 10},
              {name(item_keys::spiral_pitch.key), 150},
              {name(stack_keys::hook_dia), 10},
              {name(stack_keys::hook_count_x), 0},
              {name(stack_keys::hook_count_y), 0},
              {name(stack_keys::hook_support_space), 100},
              {name(stack_keys::hook_mid_space), 150},
              {name(row_keys::template_name.key), "CB1"}};
}

// Maps the form's props to row keys, accepting several names for the same value and taking the
// earliest given one. Props that are not an object are treated as empty, which yields a complete
// default template.
Json _to_internal_template_props(const Json& given) {
  const Json props = given.is_object() ? given : Json::object();
  Json internal = Json::object();
  const Json* base = find_key(props, row_keys::base_mark.key);
  internal[name(row_keys::base_mark.key)] = column_sketch::_normalize_column_base_mark(base ? *base : Json("CB-01"), 0);
  internal[name(row_keys::floor.key)] = text_of(props, {item_keys::floor.key, column_item_keys::floor.key}, "GF");
  const Json* qty = find_key(props, item_keys::qty.key);
  internal[name(row_keys::qty.key)] = std::max(1LL, qty ? _safe_int(qty, 1) : 1);
  internal[name(row_keys::direction.key)] = direction_of(props, {item_keys::direction.key, column_item_keys::direction.key, row_keys::direction.key});
  internal[name(row_keys::concrete.key)] = text_of(props, {item_keys::concrete.key, column_item_keys::concrete.key}, "K250");
  // A zero diameter falls through to the next key and finally to 0.5, while a small or negative
  // one is raised to 0.2. Length and width must both receive the result, or the section would no
  // longer be round.
  const double diameter = std::max(0.2, number_of(props, {item_keys::diameter.key, stack_keys::diameter, row_keys::length.key}, 0.5));
  internal[name(row_keys::length.key)] = diameter;
  internal[name(row_keys::width.key)] = diameter;
  internal[name(row_keys::thick.key)] = std::max(0.5, number_of(props, {item_keys::template_total_height.key, item_keys::total_height.key, row_keys::thick.key}, 3.0));
  // An embed depth of zero is a valid answer, so readable_of is used here; number_of would skip it
  // and pick up an older b0_thick value.
  internal[name(row_keys::b0_thick.key)] = std::max(0.0, readable_of(props, {item_keys::embed_depth.key, row_keys::b0_thick.key}, 0.0));
  internal[name(row_keys::item_shape.key)] = "round";
  internal[name(stack_keys::from_level)] = text_of(props, {stack_keys::from_level}, "GF");
  internal[name(stack_keys::to_level)] = text_of(props, {stack_keys::to_level}, "LT1");
  for (const auto& rule : kRoundRebar) internal[name(rule.row_key)] = template_rebar(props, rule);
  internal[name(row_keys::template_name.key)] = text_of(props, {row_keys::template_name.key}, "CB1");
  return internal;
}

// Returns a new stack and leaves the given one untouched. With no levels it generates a single one
// spanning the full height; otherwise the given levels keep their rebar, take the common diameter
// and are passed to _fit_stack_levels.
Json _sync_segments_from_geometry(const Json& segments, const column_sketch::StackGeometry& geometry) {
  double diameter = geometry.width;
  // Only an exact zero width falls back to the depth. A NaN compares unequal to zero, so it stays
  // here and is replaced by 0.5 on the next line, before std::max could see it.
  if (!(diameter != 0.0)) diameter = geometry.depth;
  if (!std::isfinite(diameter)) diameter = 0.5;
  diameter = std::max(0.2, diameter);
  const std::string from_level = geometry.from_level.empty() ? "GF" : geometry.from_level;
  const std::string to_level = geometry.to_level.empty() ? "LT1" : geometry.to_level;

  Json result = map_entries(&segments);
  if (result.empty()) {
    Json segment = {
        {name(stack_keys::from_level), from_level}, {name(stack_keys::to_level), to_level}, {name(stack_keys::height), geometry.total_height}, {name(stack_keys::diameter), diameter}};
    for (const auto& rule : kRoundRebar) {
      // The defaults are row-like, so they are read by row key and written by segment key; this is
      // where the pitch changes its name.
      segment[name(rule.segment_key)] = round_rebar_value(geometry.defaults, name(rule.segment_key), false);
    }
    result.push_back(std::move(segment));
    return result;
  }
  for (Json& segment : result) segment[name(stack_keys::diameter)] = diameter;
  column_sketch::_fit_stack_levels(result, geometry.total_height, from_level, to_level);
  return result;
}

// Overwrites every rebar value on every level, including those the source lacks: a source without
// main_bar sets 10 throughout. Pass a source that holds the full set when existing values should
// survive.
Json _apply_rebar_props_to_segments(const Json& segments, const Json& source) {
  Json result = map_entries(&segments);
  for (Json& segment : result) {
    for (const auto& rule : kRoundRebar) segment[name(rule.segment_key)] = round_rebar_value(source, name(rule.segment_key), false);
  }
  return result;
}

// Compares the effective values, after fallback and floor, not the stored ones. A level without
// main_dia therefore equals one that stores 16, and main_bar 4 equals 6. A stack of one level or
// none counts as uniform.
bool _segments_have_uniform_rebar(const Json& segments) {
  const Json levels = map_entries(&segments);
  if (levels.size() <= 1) return true;
  for (const Json& level : levels) {
    for (const auto& rule : kRoundRebar) {
      if (round_rebar_value(level, name(rule.segment_key), true) != round_rebar_value(levels[0], name(rule.segment_key), true)) {
        return false;
      }
    }
  }
  return true;
}

// Gives one row per entry in the same order. An entry that is not an object becomes a default
// column rather than being dropped, and rows that are not an array give an empty result.
Json _normalize_column_rows(const Json& rows) {
  Json result = Json::array();
  if (!rows.is_array()) return result;
  long long p = 0;
  for (const Json& given : rows) {
    const Json entry = given.is_object() ? given : Json::object();
    const Json* stack_source = first_given(entry, {row_keys::segments.key, item_keys::stack_segments.key});
    const Json stack = map_entries(stack_source);

    double diameter = readable(find_key(entry, stack_keys::diameter)).value_or(0.0);
    // Without a usable diameter of its own the column takes its widest level: levels of 0.4 and
    // 0.6 give 0.6, which the sync then writes to both. The negated comparison also catches NaN.
    if (!(diameter > 0.0) && !stack.empty()) {
      diameter = 0.0;
      for (const Json& s : stack) diameter = std::max(diameter, _safe_float(find_key(s, stack_keys::diameter)));
    }
    if (!(diameter > 0.0)) diameter = _safe_float(find_key(entry, item_keys::diameter.key), 0.5);
    diameter = std::max(0.2, diameter);
    double total = readable(find_key(entry, item_keys::total_height.key)).value_or(0.0);
    // The height follows the same order: the entry's own total, the sum of the positive level
    // heights, the template height, then 3.0, with 0.5 as the minimum.
    if (!(total > 0.0) && !stack.empty()) total = positive_height_sum(stack);
    if (!(total > 0.0)) total = _safe_float(find_key(entry, item_keys::template_total_height.key), 3.0);
    total = std::max(0.5, total);

    Json defaults = _default_round_column_template_props();
    // The entry's values are written last so they win over the defaults.
    for (const auto& [key, value] : entry.items()) defaults[key] = value;
    column_sketch::StackGeometry geometry;
    geometry.width = diameter;
    geometry.depth = diameter;
    geometry.total_height = total;
    geometry.from_level = trim(text_of(entry, {stack_keys::from_level, item_keys::floor.key}, "GF"));
    geometry.to_level = trim(text_of(entry, {stack_keys::to_level}, "LT1"));
    geometry.defaults = defaults;
    // The namespace is spelled out because StackGeometry belongs to column_sketch, so
    // argument-dependent lookup would search that namespace as well. An empty stack comes back
    // with one generated level, which the read of segments[0] below relies on.
    const Json segments = round_column_sketch::_sync_segments_from_geometry(stack, geometry);

    Json row = Json::object();
    const Json* id = find_key(entry, row_keys::column_id.key);
    // Numbers start at 1 and are padded to two digits, so the first row gets round-column-01 and
    // the hundredth round-column-100.
    std::string digits = std::to_string(p + 1);
    if (digits.size() < 2) digits.insert(0, "0");
    row[name(row_keys::column_id.key)] = is_empty_value(id) ? "round-column-" + digits : value_as_text(id);
    const Json* mark_source = first_given(entry, {row_keys::base_mark.key, item_keys::base_mark.key, item_keys::mark.key, row_keys::mark.key});
    // A base mark key that is present but has no usable value is passed on as empty text with the
    // row's index, whereas an absent key means the fixed CB-01.
    Json mark_value = mark_source ? *mark_source : Json(has_key(entry, row_keys::base_mark.key) ? "" : "CB-01");
    row[name(row_keys::base_mark.key)] = column_sketch::_normalize_column_base_mark(mark_value, p);
    row[name(row_keys::mark.key)] = text_of(entry, {item_keys::mark.key, row_keys::mark.key}, column_sketch::_compose_column_mark("CB-01", p + 1));
    row[name(row_keys::grid.key)] = text_of(entry, {item_keys::grid.key, row_keys::grid.key}, "");
    row[name(row_keys::template_name.key)] = text_of(entry, {row_keys::template_name.key}, "CB1");
    for (const auto& rule : kRoundRebar) {
      // The row's own value wins, then the first level's, then the fallback. A row without
      // main_bar over a first level of 12 shows 12; the levels themselves are not changed here.
      auto own = readable_int(find_key(entry, rule.row_key));
      if (!own) own = readable_int(find_key(segments[0], rule.segment_key));
      row[name(rule.row_key)] = std::max(rule.floor, own.value_or(rule.fallback));
    }
    row[name(row_keys::segments.key)] = segments;
    row[name(row_keys::floor.key)] = text_of(entry, {item_keys::floor.key, row_keys::floor.key}, "GF");
    const Json* qty = find_key(entry, item_keys::qty.key);
    row[name(row_keys::qty.key)] = std::max(1LL, qty ? _safe_int(qty, 1) : 1);
    row[name(row_keys::direction.key)] = direction_of(entry, {item_keys::direction.key, column_item_keys::direction.key, row_keys::direction.key});
    row[name(row_keys::concrete.key)] = text_of(entry, {item_keys::concrete.key, row_keys::concrete.key}, "K250");
    row[name(row_keys::length.key)] = diameter;
    row[name(row_keys::width.key)] = diameter;
    row[name(row_keys::thick.key)] = total;
    row[name(row_keys::b0_thick.key)] = std::max(0.0, readable_of(entry, {item_keys::embed_depth.key, row_keys::b0_thick.key}, 0.0));
    row[name(row_keys::item_shape.key)] = "round";
    geometry::rows::copy_grid_placement(entry, row);
    result.push_back(std::move(row));
    ++p;
  }
  // Runs once after the loop, because it works on the finished list and not on a single row.
  column_sketch::_renumber_column_rows(result);
  return result;
}

}  // namespace kalvoro::round_column_sketch
