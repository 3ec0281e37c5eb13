/*
 * Turns column entries and template values into sketch rows, keeps each row's vertical stack in
 * step with its size, and builds from a row the item that goes back to the form. Entries are laid
 * over the template defaults, a width, depth and height are settled, the stack is fitted to them,
 * and renumbering runs last because its counts need the finished list. The single rebar table
 * drives the defaults, the reading, the comparison and the output of bar values. Most functions
 * build new values, while _renumber_column_rows and _fit_stack_levels change their argument in
 * place.
 */
#include "core/geometry/column_sketch_rows.h"

#include <algorithm>
#include <cmath>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/column_custom_profile.h"
#include "core/geometry/column_marks.h"
#include "core/geometry/column_stack_rows.h"
#include "core/geometry/column_values.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::column_sketch {
namespace {

namespace row_keys = column_row_keys;
namespace item_keys = column_item_keys;
namespace stack_keys = column_stack_keys;

std::string name(std::string_view key) { return std::string(key); }

using column_values::_safe_float;
using column_values::_safe_int;
using column_values::first_non_empty;
using column_values::is_empty_value;
using column_values::map_entries;
using column_values::positive_height_sum;
using column_values::readable_int;
using column_values::value_as_text;

// The fallback replaces a value that is absent or unreadable, and the floor is applied afterwards
// to whatever was chosen. The two are separate on purpose: a readable value that is too small
// becomes the floor, not the fallback.
struct RebarRule {
  std::string_view key;
  long long fallback;
  long long floor;
};

// The order here is the order rebar_keys() reports and the order in which the loops below visit
// the keys. A new entry reaches the defaults, the templates, the rows, the generated levels and
// the items without further edits.
constexpr RebarRule kRebarRules[] = {
    {stack_keys::main_bar, 8, 4},          {stack_keys::main_dia, 16, 8},
    {stack_keys::support_tie_dia, 10, 8},  {stack_keys::support_tie_space, 100, 50},
    {stack_keys::mid_tie_dia, 10, 8},      {stack_keys::mid_tie_space, 150, 50},
    {stack_keys::hook_dia, 10, 8},         {stack_keys::hook_count_x, 0, 0},
    {stack_keys::hook_count_y, 0, 0},      {stack_keys::hook_support_space, 100, 50},
    {stack_keys::hook_mid_space, 150, 50},
};

const RebarRule& rule_of(const std::string& key) {
  for (const auto& rule : kRebarRules) {
    if (key == rule.key) return rule;
  }
  return kRebarRules[0];
}

// The rebar value of a source when it can be read, before the floor.
std::optional<long long> readable_rebar(const Json& source, std::string_view key) {
  return readable_int(find_key(source, key));
}

// Grid direction rules of the axis-grid sketches, used here for a column's direction.
std::string normalize_xy_direction(const Json* value, std::string_view default_direction) {
  // Anything other than x or y, compared without case or outer blanks, gives way to the default.
  // The default passes the same test, so the result is x or y whatever the caller hands in.
  std::string text = value ? ascii_lower(trim(value_as_text(value))) : std::string();
  if (text == "x" || text == "y") return text;
  return ascii_lower(trim(default_direction)) == "y" ? "y" : "x";
}

// A half turn leaves the direction unchanged, so angles are compared modulo 180: 90 gives 450 mod
// 180 = 90 and -90 gives 270 mod 180 = 90, both y. Only a right angle within 1e-6 counts as y; 45
// stays x.
std::string xy_direction_from_rotation(double rotation) {
  double a = std::fmod(rotation + 360.0, 180.0);
  // std::fmod keeps the sign of its first argument, so a rotation below -360 would otherwise stay
  // negative and miss the comparison with 90.
  if (a < 0) a += 180.0;
  return std::fabs(a - 90.0) <= 1e-6 ? "y" : "x";
}

// Trimmed text of the first value that is not blank, else the fallback.
std::string first_text(std::initializer_list<const Json*> values, std::string_view fallback) {
  // A value that passes is_empty_value but trims to nothing is skipped as well, so a text of
  // blanks does not hide a later candidate.
  for (const Json* value : values) {
    if (is_empty_value(value)) continue;
    std::string text = trim(value_as_text(value));
    if (!text.empty()) return text;
  }
  return std::string(fallback);
}

bool blank_level(const Json& segment, std::string_view key) { return trim(value_as_text(find_key(segment, key))).empty(); }

// Pads to at least two digits and cuts nothing: 7 becomes 07, while 123 stays 123.
std::string two_digits(long long number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 2) digits.insert(0, "0");
  return digits;
}

// Presence decides, not content: a key the entry holds is used even when its value is null, and
// only an absent key is looked up in merged.
const Json* entry_or_merged(const Json& entry, const Json& merged, std::string_view key) {
  const Json* value = find_key(entry, key);
  return value ? value : find_key(merged, key);
}

}  // namespace

// The list is built once, on the first call, and lives until the program ends, so callers may keep
// the reference.
const std::vector<std::string>& rebar_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> list;
    for (const auto& rule : kRebarRules) list.emplace_back(rule.key);
    return list;
  }();
  return keys;
}

// For main_bar, an absent value gives 8, a stored 2 is raised to 4 and a stored 12 stays 12.
long long _rebar_value(const Json& source, const std::string& key) {
  const RebarRule& rule = rule_of(key);
  return std::max(rule.floor, readable_rebar(source, rule.key).value_or(rule.fallback));
}

double _normalize_rotation_deg(const Json& value, double default_value) {
  const double angle = _safe_float(&value, default_value);
  // An infinite or NaN angle has no remainder to reduce. The default is returned exactly as given,
  // without being brought into the range.
  if (!std::isfinite(angle)) return default_value;
  double reduced = std::fmod(angle + 180.0, 360.0);
  // Needed for angles below -180, where std::fmod returns a negative remainder: -270 gives -90
  // here, becomes 270, and ends as 90 after the subtraction.
  if (reduced < 0) reduced += 360.0;
  reduced -= 180.0;
  // The subtraction leaves values from -180 up to just under 180. Moving the lower end to 180
  // gives a half turn one form, and the tolerance also catches results that rounding left a hair
  // above -180.
  if (std::fabs(reduced + 180.0) <= 1e-9) reduced = 180.0;
  return reduced;
}

// The angle is reduced before it is printed, so 270 is labelled -90. Within 1e-9 of a whole number
// it is shown without decimals, which hides rounding noise from the reduction.
std::string _format_rotation_label(const Json& value) {
  const double angle = _normalize_rotation_deg(value);
  const double nearest = std::nearbyint(angle);
  if (std::fabs(angle - nearest) <= 1e-9) {
    return std::to_string(static_cast<long long>(nearest == 0.0 ? 0.0 : nearest)) + "\u00b0";
  }
  return format_fixed(angle, 1) + "\u00b0";
}

double _m_to_mm_value(const Json& value) { return _safe_float(&value, 0.0) * 1000.0; }

double _mm_to_m_value(const Json& value) { return _safe_float(&value, 0.0) / 1000.0; }

// The sizes are stored under the form's template keys, not under the row's footing keys. Code that
// lays an entry over these defaults can no longer tell a given value from a default one, so
// callers that need to know must look at the entry itself.
Json _default_column_template_props() {
  Json props = {{name(row_keys::base_mark.key), "C-01"},   {name(item_keys::floor.key), "GF"},   {name(item_keys::qty.key), 1},      {name(item_keys::direction.key), "x"},
                {name(item_keys::concrete.key), "K250"}, {name(item_keys::template_width.key), 0.4},    {name(item_keys::template_depth.key), 0.4},  {name(item_keys::template_total_height.key), 3.0},
                {name(item_keys::embed_depth.key), 0.0},  {name(stack_keys::from_level), "GF"}, {name(stack_keys::to_level), "LT1"}};
  for (const auto& rule : kRebarRules) props[name(rule.key)] = rule.fallback;
  props[name(row_keys::template_name.key)] = "K1";
  props[name(row_keys::custom_profile.key)] = nullptr;
  return props;
}

// Works in two steps: props are laid over the defaults in merged, then each internal key is read
// from merged with its fallback and minimum. Props that are not an object yield the plain default
// template.
Json _to_internal_template_props(const Json& props) {
  Json merged = _default_column_template_props();
  if (props.is_object()) {
    for (const auto& [key, value] : props.items()) merged[key] = value;
    // A template the sketch handed out earlier speaks the internal vocabulary; its values
    // stand in for the form keys it lacks, so sizes, floor and grade survive the round trip.
    const std::pair<std::string_view, std::string_view> internal_keys[] = {
        {item_keys::floor.key, row_keys::floor.key},
        {item_keys::template_width.key, row_keys::length.key},
        {item_keys::template_depth.key, row_keys::width.key},
        {item_keys::template_total_height.key, row_keys::thick.key},
        {item_keys::concrete.key, row_keys::concrete.key},
        {item_keys::embed_depth.key, row_keys::b0_thick.key}};
    for (const auto& [form_key, internal_key] : internal_keys) {
      const Json* stored = find_key(props, internal_key);
      // The test asks props and not merged, because merged already holds a default for each of
      // these form keys. With footLength 0.6 and no colWidth, merged takes 0.6 in place of 0.4;
      // with both present, colWidth wins.
      if (!has_key(props, form_key) && stored && !stored->is_null()) merged[form_key] = *stored;
    }
  }
  Json internal = Json::object();
  internal[name(row_keys::base_mark.key)] = _normalize_column_base_mark(merged[name(row_keys::base_mark.key)], 0);
  internal[name(row_keys::floor.key)] = first_text({find_key(merged, item_keys::floor.key)}, "GF");
  internal[name(row_keys::qty.key)] = std::max(1LL, _safe_int(find_key(merged, item_keys::qty.key), 1));
  const Json* direction = find_key(merged, item_keys::direction.key);
  if (trim(value_as_text(direction)).empty()) direction = find_key(merged, row_keys::direction.key);
  internal[name(row_keys::direction.key)] = normalize_xy_direction(direction, "x");
  internal[name(row_keys::concrete.key)] = first_text({find_key(merged, item_keys::concrete.key)}, "K250");
  // The fallback serves an unreadable size and the minimum a readable one that is too small: a
  // width of 0.1 becomes 0.2, not 0.4. Height has its own minimum of 0.5, and embedment may be
  // zero but not negative.
  internal[name(row_keys::length.key)] = std::max(0.2, _safe_float(find_key(merged, item_keys::template_width.key), 0.4));
  internal[name(row_keys::width.key)] = std::max(0.2, _safe_float(find_key(merged, item_keys::template_depth.key), 0.4));
  internal[name(row_keys::thick.key)] = std::max(0.5, _safe_float(find_key(merged, item_keys::template_total_height.key), 3.0));
  internal[name(row_keys::b0_thick.key)] = std::max(0.0, _safe_float(find_key(merged, item_keys::embed_depth.key), 0.0));
  internal[name(stack_keys::from_level)] = first_text({find_key(merged, stack_keys::from_level)}, "GF");
  internal[name(stack_keys::to_level)] = first_text({find_key(merged, stack_keys::to_level)}, "LT1");
  for (const auto& rule : kRebarRules) internal[name(rule.key)] = _rebar_value(merged, name(rule.key));
  internal[name(row_keys::template_name.key)] = first_text({find_key(merged, row_keys::template_name.key)}, "K1");
  const Json* profile = first_non_empty(
      {find_key(merged, row_keys::custom_profile.key), find_key(merged, row_keys::custom_profile.older_names[0]), find_key(merged, item_keys::custom_profile.key)});
  Json normalised = profile ? custom_profile::normalize_custom_profile_json(*profile) : Json(nullptr);
  internal[name(row_keys::custom_profile.key)] = normalised;
  // The shape follows the normalised profile, not the raw input or an incoming itemShape. A
  // profile the normaliser turns into null therefore gives rect, and the two keys cannot disagree.
  internal[name(row_keys::item_shape.key)] = normalised.is_null() ? "rect" : "custom";
  return internal;
}

Json _clone_segments(const Json& segments) { return map_entries(&segments); }

// The result has at least one level, which is why callers read element 0 without a check. Existing
// levels keep their rebar values; only their width and depth, the fitted height and blank end
// names are touched.
Json _sync_segments_from_geometry(const Json& segments, const StackGeometry& geometry) {
  Json result = map_entries(&segments);
  // The names may arrive empty, since row_geometry copies them from the stack's own ends, where
  // they can be blank.
  const std::string from_level = geometry.from_level.empty() ? "GF" : geometry.from_level;
  const std::string to_level = geometry.to_level.empty() ? "LT1" : geometry.to_level;
  // With no levels to fit, one level spans the whole height and takes its bars from
  // geometry.defaults. Returning here also keeps an empty list away from _fit_stack_levels, which
  // reads the front and back elements.
  if (result.empty()) {
    Json segment = {{name(stack_keys::from_level), from_level},
                    {name(stack_keys::to_level), to_level},
                    {name(stack_keys::height), geometry.total_height},
                    {name(stack_keys::width), geometry.width},
                    {name(stack_keys::depth), geometry.depth}};
    for (const auto& rule : kRebarRules) segment[name(rule.key)] = _rebar_value(geometry.defaults, name(rule.key));
    result.push_back(std::move(segment));
    return result;
  }
  for (Json& segment : result) {
    segment[name(stack_keys::width)] = geometry.width;
    segment[name(stack_keys::depth)] = geometry.depth;
  }
  _fit_stack_levels(result, geometry.total_height, from_level, to_level);
  return result;
}

void _fit_stack_levels(Json& levels, double total_height, const std::string& from_level, const std::string& to_level) {
  if (levels.size() == 1) {
    levels[0][name(stack_keys::height)] = total_height;
  } else {
    const double sum = positive_height_sum(levels);
    Json& top = levels.back();
    // Only the top level moves. With levels of 3.0 and 3.0, a total of 7.0 gives 3.0 + 7.0 - 6.0 =
    // 4.0 on top. A total of 2.5 would give -0.5, so the top stays at 0.1 and the stack ends up
    // taller than the total, because lower levels are not shortened.
    top[name(stack_keys::height)] = std::max(0.1, _safe_float(find_key(top, stack_keys::height)) + total_height - sum);
  }
  // Names already present are kept, so from_level and to_level act as defaults and do not rename a
  // stack. Blank names between the two ends are left as they are.
  if (blank_level(levels.front(), stack_keys::from_level)) levels.front()[name(stack_keys::from_level)] = from_level;
  if (blank_level(levels.back(), stack_keys::to_level)) levels.back()[name(stack_keys::to_level)] = to_level;
}

// Every level is overwritten with the same eleven values, so differences between levels are lost.
// A key the source lacks writes the rule's fallback, not the level's earlier value.
Json _apply_rebar_props_to_segments(const Json& segments, const Json& source) {
  Json result = map_entries(&segments);
  for (Json& segment : result) {
    for (const auto& rule : kRebarRules) segment[name(rule.key)] = _rebar_value(source, name(rule.key));
  }
  return result;
}

// Levels are compared by their effective values, after fallback and floor. A level without
// main_bar matches one that stores 8, and stored values of 2 and 4 match because both read as 4.
// An empty or single-level stack counts as uniform.
bool _segments_have_uniform_rebar(const Json& segments) {
  const Json levels = map_entries(&segments);
  if (levels.size() <= 1) return true;
  for (const Json& level : levels) {
    for (const auto& rule : kRebarRules) {
      if (_rebar_value(level, name(rule.key)) != _rebar_value(levels[0], name(rule.key))) return false;
    }
  }
  return true;
}

namespace {

// Zero, negative, infinite and NaN sizes all give the fallback. No minimum is applied, so a
// positive 0.1 passes unchanged.
double size_or(const Json& row, std::string_view key, double fallback) {
  const double value = _safe_float(find_key(row, key), 0.0);
  return value > 0.0 && std::isfinite(value) ? value : fallback;
}

// Expects the stack already passed through map_entries, since it reads the first and last elements
// directly. End names come from the stack when there is one, so the row's floor names the bottom
// only of a newly generated level.
StackGeometry row_geometry(const Json& row, const Json& stack) {
  StackGeometry geometry;
  geometry.width = size_or(row, row_keys::length.key, 0.4);
  geometry.depth = size_or(row, row_keys::width.key, 0.4);
  geometry.total_height = size_or(row, row_keys::thick.key, 3.0);
  if (!stack.empty()) {
    geometry.from_level = trim(value_as_text(find_key(stack.front(), stack_keys::from_level)));
    geometry.to_level = trim(value_as_text(find_key(stack.back(), stack_keys::to_level)));
  } else {
    geometry.from_level = first_text({find_key(row, row_keys::floor.key)}, "GF");
    geometry.to_level = "LT1";
  }
  geometry.defaults = row;
  return geometry;
}

}  // namespace

Json _sync_row_segments(const Json& row, const Json& previous_segments, bool force_rebar_sync) {
  const Json previous = map_entries(&previous_segments);
  Json synced = _sync_segments_from_geometry(previous, row_geometry(row, previous));
  // A stack whose levels differ is taken as set level by level and keeps its bars unless the
  // caller forces the sync. A uniform stack, including an empty or single-level one, follows the
  // row.
  if (force_rebar_sync || _segments_have_uniform_rebar(previous)) synced = _apply_rebar_props_to_segments(synced, row);
  return synced;
}

// Existing marks are replaced, and the number counts rows of the same code, not positions: rows
// with codes A, B, A get the numbers 1, 1, 2. Codes are compared after normalising, so different
// spellings that normalise alike share a counter.
void _renumber_column_rows(Json& rows) {
  if (!rows.is_array()) return;
  std::vector<std::pair<std::string, long long>> counters;
  long long index = 0;
  for (Json& row : rows) {
    if (!row.is_object()) {
      // A skipped element still advances the index, so the value passed to the normaliser remains
      // the row's position in the array.
      ++index;
      continue;
    }
    const Json* source = find_key(row, row_keys::base_mark.key);
    if (is_empty_value(source)) source = find_key(row, row_keys::mark.key);
    const std::string code = _normalize_column_base_mark(source ? *source : Json(""), index);
    auto it = std::find_if(counters.begin(), counters.end(), [&](const auto& c) { return c.first == code; });
    // The insertion may reallocate the vector, so the iterator has to be taken from the insert
    // call before the count is raised.
    if (it == counters.end()) it = counters.insert(counters.end(), {code, 0});
    ++it->second;
    row[name(row_keys::base_mark.key)] = code;
    row[name(row_keys::mark.key)] = _compose_column_mark(Json(code), it->second);
    ++index;
  }
}

// Two views of each input are used: merged, where defaults fill the gaps, and entry, which shows
// what was really given. Reading a value from the wrong one lets a default hide data found
// elsewhere, for example in the stack.
Json _normalize_column_rows(const Json& rows) {
  Json result = Json::array();
  if (!rows.is_array()) return result;
  long long i = 0;
  for (const Json& given : rows) {
    // An element that is not an object becomes an empty entry and so a default row. Output and
    // input keep the same length and order.
    const Json entry = given.is_object() ? given : Json::object();
    Json merged = _default_column_template_props();
    for (const auto& [key, value] : entry.items()) merged[key] = value;

    const Json* stack_source = first_non_empty({find_key(merged, row_keys::segments.key), find_key(merged, item_keys::segments.older_names[0])});
    const Json stack = map_entries(stack_source);

    // The width comes from the entry's own value, else the widest level, else the template width,
    // and is then raised to 0.2. Levels of 0.5 and 0.4 with no own width give 0.5, which the sync
    // below writes into both. Depth follows the same steps.
    double b = _safe_float(find_key(merged, stack_keys::width), 0.0);
    if (b <= 0.0 && !stack.empty()) {
      b = 0.0;
      for (const Json& s : stack) b = std::max(b, _safe_float(find_key(s, stack_keys::width)));
    }
    if (b <= 0.0) b = _safe_float(find_key(merged, item_keys::template_width.key), 0.4);
    b = std::max(0.2, b);
    double h = _safe_float(find_key(merged, stack_keys::depth), 0.0);
    if (h <= 0.0 && !stack.empty()) {
      h = 0.0;
      for (const Json& s : stack) h = std::max(h, _safe_float(find_key(s, stack_keys::depth)));
    }
    if (h <= 0.0) h = _safe_float(find_key(merged, item_keys::template_depth.key), 0.4);
    h = std::max(0.2, h);
    // The defaults hold the height under colTotalHeight, not total_height, so this lookup finds
    // only what the entry supplied. Without it, levels of 3.0 and 3.2 give 6.2, and the 3.0
    // default is reached only when the stack offers no height.
    double total = _safe_float(find_key(merged, item_keys::total_height.key), 0.0);
    if (total <= 0.0 && !stack.empty()) total = positive_height_sum(stack);
    if (total <= 0.0) total = _safe_float(find_key(merged, item_keys::template_total_height.key), 3.0);
    total = std::max(0.5, total);

    StackGeometry geometry;
    geometry.width = b;
    geometry.depth = h;
    geometry.total_height = total;
    geometry.from_level = first_text({find_key(merged, stack_keys::from_level), find_key(merged, item_keys::floor.key)}, "GF");
    geometry.to_level = first_text({find_key(merged, stack_keys::to_level)}, "LT1");
    // A generated first level takes its bars from here, so it gets the entry's values where
    // present and the defaults elsewhere.
    geometry.defaults = merged;
    const Json segments = _sync_segments_from_geometry(stack, geometry);

    const Json* profile_source = first_non_empty(
        {find_key(entry, row_keys::custom_profile.key), find_key(entry, row_keys::custom_profile.older_names[0]), find_key(entry, item_keys::custom_profile.key),
         find_key(merged, row_keys::custom_profile.key), find_key(merged, row_keys::custom_profile.older_names[0]), find_key(merged, item_keys::custom_profile.key)});
    const Json profile =
        profile_source ? custom_profile::normalize_custom_profile_json(*profile_source) : Json(nullptr);

    // The row starts empty, so an entry key reaches the result only if it is written below or by
    // copy_grid_placement.
    Json row = Json::object();
    const Json* id = find_key(entry, row_keys::column_id.key);
    // An id already present is kept. Otherwise the position supplies it, so the first entry
    // becomes column-01.
    row[name(row_keys::column_id.key)] = is_empty_value(id) ? "column-" + two_digits(i + 1) : value_as_text(id);
    // All names in the entry are tried before merged, because merged always has a base mark, C-01
    // by default. Searching merged first would let that default beat an entry that carries only
    // colMark.
    const Json* mark_source =
        first_non_empty({find_key(entry, row_keys::base_mark.key), find_key(entry, item_keys::base_mark.key), find_key(entry, item_keys::mark.key),
                         find_key(entry, row_keys::mark.key), find_key(merged, row_keys::base_mark.key), find_key(merged, item_keys::base_mark.key),
                         find_key(merged, item_keys::mark.key), find_key(merged, row_keys::mark.key)});
    row[name(row_keys::base_mark.key)] = _normalize_column_base_mark(mark_source ? *mark_source : Json(""), i);
    // This mark is provisional: _renumber_column_rows replaces it at the end with one composed
    // from the row's code.
    row[name(row_keys::mark.key)] = first_text({find_key(entry, item_keys::mark.key), find_key(entry, row_keys::mark.key)}, _format_column_mark(i));
    row[name(row_keys::grid.key)] = first_text({find_key(entry, item_keys::grid.key), find_key(entry, row_keys::grid.key)}, "");
    row[name(row_keys::template_name.key)] = first_text({find_key(entry, row_keys::template_name.key), find_key(entry, item_keys::template_name.older_names[0])}, "K1");
    for (const auto& rule : kRebarRules) {
      // The entry is read here and not merged, whose defaults would always be readable. With no
      // main_bar in the entry and 12 in the first level, the row gets 12, where merged would have
      // given 8.
      auto own = readable_rebar(entry, rule.key);
      if (!own) own = readable_rebar(segments[0], rule.key);
      row[name(rule.key)] = std::max(rule.floor, own.value_or(rule.fallback));
    }
    row[name(row_keys::segments.key)] = segments;
    row[name(row_keys::floor.key)] = first_text({find_key(entry, item_keys::floor.key), find_key(entry, row_keys::floor.key)}, "GF");
    row[name(row_keys::qty.key)] = std::max(1LL, _safe_int(find_key(entry, item_keys::qty.key), 1));
    const Json* rotation_source = first_non_empty({find_key(entry, row_keys::rotation_deg.key), find_key(entry, row_keys::rotation_deg.older_names[0]),
                                                   find_key(merged, row_keys::rotation_deg.key), find_key(merged, row_keys::rotation_deg.older_names[0])});
    const double rotation = rotation_source ? _normalize_rotation_deg(*rotation_source) : 0.0;
    const Json* direction = find_key(entry, item_keys::direction.key);
    if (trim(value_as_text(direction)).empty()) direction = find_key(entry, row_keys::direction.key);
    // The rotation decides only when neither direction key holds x or y, so a stored x stays x
    // even at 90 degrees.
    row[name(row_keys::direction.key)] = normalize_xy_direction(direction, xy_direction_from_rotation(rotation));
    row[name(row_keys::concrete.key)] = first_text({find_key(entry, item_keys::concrete.key), find_key(entry, row_keys::concrete.key)}, "K250");
    row[name(row_keys::length.key)] = b;
    row[name(row_keys::width.key)] = h;
    row[name(row_keys::thick.key)] = total;
    row[name(row_keys::b0_thick.key)] = std::max(0.0, _safe_float(entry_or_merged(entry, merged, item_keys::embed_depth.key), 0.0));
    row[name(row_keys::item_shape.key)] = profile.is_null() ? "rect" : "custom";
    row[name(row_keys::custom_profile.key)] = profile;
    row[name(row_keys::rotation_deg.key)] = rotation;
    geometry::rows::copy_grid_placement(entry, row);
    result.push_back(std::move(row));
    ++i;
  }
  _renumber_column_rows(result);
  return result;
}

Json ColumnSketchItem::to_json() const {
  Json item = {{name(item_keys::column_id.key), column_id},
               {name(item_keys::base_mark.key), colBaseMark},
               {name(item_keys::mark.key), colMark},
               {name(item_keys::floor.key), colFloor},
               {name(item_keys::grid.key), colGrid},
               {name(item_keys::qty.key), colQty},
               {name(item_keys::direction.key), colDirection},
               {name(item_keys::concrete.key), colConcrete},
               {name(item_keys::embed_depth.key), colEmbedDepth},
               {name(item_keys::width.key), width},
               {name(item_keys::depth.key), depth},
               {name(item_keys::total_height.key), total_height}};
  // An unknown index is written as null, so the key is present in the output either way.
  item[name(item_keys::x_index.key)] = x_index ? Json(*x_index) : Json(nullptr);
  item[name(item_keys::y_index.key)] = y_index ? Json(*y_index) : Json(nullptr);
  item[name(item_keys::node_key.key)] = node_key;
  item[name(item_keys::node_axes.key)] = node_axes;
  item[name(item_keys::center_x.key)] = center_x;
  item[name(item_keys::center_y.key)] = center_y;
  item[name(item_keys::rotation_deg.key)] = rotation_deg;
  item[name(item_keys::template_name.key)] = template_name;
  item[name(item_keys::item_shape.key)] = itemShape;
  item[name(item_keys::custom_profile.key)] = colCustomProfile;
  for (const auto& rule : kRebarRules) {
    const Json* value = find_key(rebar, rule.key);
    // Covers an item whose rebar map was not filled, such as a default-constructed one. Floors are
    // not applied here, since build_column_sketch_item has already raised the values it stores.
    item[name(rule.key)] = value ? *value : Json(rule.fallback);
  }
  item[name(item_keys::segments.key)] = segments;
  return item;
}

namespace {

// The position is matched first, so a stored index that no longer agrees with the axes is
// overruled. With axes 0, 4 and 8, a position of 4.00005 gives 1. The stored number is used only
// when no axis matches, and its fraction is dropped.
std::optional<long long> axis_index(const std::vector<double>& axes, double position, const Json* stored) {
  for (std::size_t k = 0; k < axes.size(); ++k) {
    if (std::fabs(axes[k] - position) <= 0.0001) return static_cast<long long>(k);
  }
  if (stored == nullptr || stored->is_null()) return std::nullopt;
  auto value = to_optional_double(*stored);
  if (!value) return std::nullopt;
  return static_cast<long long>(std::trunc(*value));
}

}  // namespace

// The index serves only the fallback id and the normalising of the base mark; the centre is taken
// from the caller, not from the row.
ColumnSketchItem build_column_sketch_item(const Json& row, long long index, double center_x, double center_y,
                                          const std::vector<double>& x_axes, const std::vector<double>& y_axes) {
  ColumnSketchItem item;
  const Json* id = find_key(row, row_keys::column_id.key);
  item.column_id = is_empty_value(id) ? "column-" + two_digits(index + 1) : value_as_text(id);
  const Json* base = find_key(row, row_keys::base_mark.key);
  // The same order as in _renumber_column_rows, so an item and its row derive their code from the
  // same source.
  if (is_empty_value(base)) base = find_key(row, row_keys::mark.key);
  item.colBaseMark = _normalize_column_base_mark(base ? *base : Json(""), index);
  item.colMark = first_text({find_key(row, row_keys::mark.key)}, "");
  // A row without a mark is numbered 1 within its code, since the other rows cannot be counted
  // from here.
  if (item.colMark.empty()) item.colMark = _compose_column_mark(Json(item.colBaseMark), 1);
  item.colFloor = first_text({find_key(row, row_keys::floor.key)}, "GF");
  item.colGrid = first_text({find_key(row, row_keys::grid.key)}, "");
  item.colQty = std::max(1LL, _safe_int(find_key(row, row_keys::qty.key), 1));
  const Json* rotation = find_key(row, row_keys::rotation_deg.key);
  item.rotation_deg = rotation ? _normalize_rotation_deg(*rotation) : 0.0;
  item.colDirection =
      normalize_xy_direction(find_key(row, row_keys::direction.key), xy_direction_from_rotation(item.rotation_deg));
  item.colConcrete = first_text({find_key(row, row_keys::concrete.key)}, "K250");
  item.colEmbedDepth = std::max(0.0, _safe_float(find_key(row, row_keys::b0_thick.key), 0.0));
  item.width = size_or(row, row_keys::length.key, 0.4);
  item.depth = size_or(row, row_keys::width.key, 0.4);
  item.total_height = size_or(row, row_keys::thick.key, 3.0);
  item.x_index = axis_index(x_axes, center_x, find_key(row, row_keys::x_index.key));
  item.y_index = axis_index(y_axes, center_y, find_key(row, row_keys::y_index.key));
  if (const Json* key = find_key(row, row_keys::node_key.key)) item.node_key = *key;
  // A value that is not an array is ignored, leaving the empty array the item starts with.
  if (const Json* axes = find_key(row, row_keys::node_axes.key); axes && axes->is_array()) item.node_axes = *axes;
  item.center_x = center_x;
  item.center_y = center_y;
  item.template_name = first_text({find_key(row, row_keys::template_name.key)}, "K1");
  const Json* profile = find_key(row, row_keys::custom_profile.key);
  item.colCustomProfile = profile ? custom_profile::normalize_custom_profile_json(*profile) : Json(nullptr);
  item.itemShape = item.colCustomProfile.is_null() ? "rect" : "custom";
  const Json stack = map_entries(find_key(row, row_keys::segments.key));
  // The stack is fitted again to the row's current size, so the item's levels agree with its width
  // and depth even when the row's segments were stored earlier.
  item.segments = _sync_segments_from_geometry(stack, row_geometry(row, stack));
  for (const auto& rule : kRebarRules) {
    // The first level comes before the row here, the reverse of _normalize_column_rows. When the
    // two differ, the item reports what the stack holds, and the row only fills keys the level
    // lacks.
    auto value = readable_rebar(item.segments[0], rule.key);
    if (!value) value = readable_rebar(row, rule.key);
    item.rebar[name(rule.key)] = std::max(rule.floor, value.value_or(rule.fallback));
  }
  return item;
}

}  // namespace kalvoro::column_sketch
