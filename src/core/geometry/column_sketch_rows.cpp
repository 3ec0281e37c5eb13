#include "core/geometry/column_sketch_rows.h"

#include <algorithm>
#include <cmath>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/column_custom_profile.h"
#include "core/geometry/column_marks.h"
#include "core/geometry/column_values.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::column_sketch {
namespace {

using column_values::_safe_float;
using column_values::_safe_int;
using column_values::first_non_empty;
using column_values::is_empty_value;
using column_values::map_entries;
using column_values::positive_height_sum;
using column_values::readable_int;
using column_values::value_as_text;

struct RebarRule {
  const char* key;
  long long fallback;
  long long floor;
};

constexpr RebarRule kRebarRules[] = {
    {"main_bar", 8, 4},          {"main_dia", 16, 8},
    {"support_tie_dia", 10, 8},  {"support_tie_space", 100, 50},
    {"mid_tie_dia", 10, 8},      {"mid_tie_space", 150, 50},
    {"hook_dia", 10, 8},         {"hook_count_x", 0, 0},
    {"hook_count_y", 0, 0},      {"hook_support_space", 100, 50},
    {"hook_mid_space", 150, 50},
};

const RebarRule& rule_of(const std::string& key) {
  for (const auto& rule : kRebarRules) {
    if (key == rule.key) return rule;
  }
  return kRebarRules[0];
}

// The rebar value of a source when it can be read, before the floor.
std::optional<long long> readable_rebar(const Json& source, const char* key) {
  return readable_int(find_key(source, key));
}

// Grid direction rules of the axis-grid sketches, used here for a column's direction.
std::string normalize_xy_direction(const Json* value, std::string_view default_direction) {
  std::string text = value ? ascii_lower(trim(value_as_text(value))) : std::string();
  if (text == "x" || text == "y") return text;
  return ascii_lower(trim(default_direction)) == "y" ? "y" : "x";
}

std::string xy_direction_from_rotation(double rotation) {
  double a = std::fmod(rotation + 360.0, 180.0);
  if (a < 0) a += 180.0;
  return std::fabs(a - 90.0) <= 1e-6 ? "y" : "x";
}

// Trimmed text of the first value that is not blank, else the fallback.
std::string first_text(std::initializer_list<const Json*> values, std::string_view fallback) {
  for (const Json* value : values) {
    if (is_empty_value(value)) continue;
    std::string text = trim(value_as_text(value));
    if (!text.empty()) return text;
  }
  return std::string(fallback);
}

bool blank_level(const Json& segment, const char* key) { return trim(value_as_text(find_key(segment, key))).empty(); }

std::string two_digits(long long number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 2) digits.insert(0, "0");
  return digits;
}

const Json* entry_or_merged(const Json& entry, const Json& merged, const char* key) {
  const Json* value = find_key(entry, key);
  return value ? value : find_key(merged, key);
}

}  // namespace

const std::vector<std::string>& rebar_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> list;
    for (const auto& rule : kRebarRules) list.emplace_back(rule.key);
    return list;
  }();
  return keys;
}

long long _rebar_value(const Json& source, const std::string& key) {
  const RebarRule& rule = rule_of(key);
  return std::max(rule.floor, readable_rebar(source, rule.key).value_or(rule.fallback));
}

double _normalize_rotation_deg(const Json& value, double default_value) {
  const double angle = _safe_float(&value, default_value);
  if (!std::isfinite(angle)) return default_value;
  double reduced = std::fmod(angle + 180.0, 360.0);
  if (reduced < 0) reduced += 360.0;
  reduced -= 180.0;
  if (std::fabs(reduced + 180.0) <= 1e-9) reduced = 180.0;
  return reduced;
}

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

Json _default_column_template_props() {
  Json props = {{"base_mark", "C-01"},   {"colFloor", "GF"},   {"colQty", 1},      {"colDirection", "x"},
                {"colConcrete", "K250"}, {"colWidth", 0.4},    {"colDepth", 0.4},  {"colTotalHeight", 3.0},
                {"colEmbedDepth", 0.0},  {"from_level", "GF"}, {"to_level", "LT1"}};
  for (const auto& rule : kRebarRules) props[rule.key] = rule.fallback;
  props["template_name"] = "K1";
  props["custom_profile"] = nullptr;
  return props;
}

Json _to_internal_template_props(const Json& props) {
  Json merged = _default_column_template_props();
  if (props.is_object()) {
    for (const auto& [key, value] : props.items()) merged[key] = value;
    // A template the sketch handed out earlier speaks the internal vocabulary; its values
    // stand in for the form keys it lacks, so sizes, floor and grade survive the round trip.
    const std::pair<const char*, const char*> internal_keys[] = {
        {"colFloor", "footFloor"},       {"colWidth", "footLength"},      {"colDepth", "footWidth"},
        {"colTotalHeight", "footThick"}, {"colConcrete", "footConcrete"}, {"colEmbedDepth", "footB0Thick"}};
    for (const auto& [form_key, internal_key] : internal_keys) {
      const Json* stored = find_key(props, internal_key);
      if (!has_key(props, form_key) && stored && !stored->is_null()) merged[form_key] = *stored;
    }
  }
  Json internal = Json::object();
  internal["base_mark"] = _normalize_column_base_mark(merged["base_mark"], 0);
  internal["footFloor"] = first_text({find_key(merged, "colFloor")}, "GF");
  internal["footQty"] = std::max(1LL, _safe_int(find_key(merged, "colQty"), 1));
  const Json* direction = find_key(merged, "colDirection");
  if (trim(value_as_text(direction)).empty()) direction = find_key(merged, "footDirection");
  internal["footDirection"] = normalize_xy_direction(direction, "x");
  internal["footConcrete"] = first_text({find_key(merged, "colConcrete")}, "K250");
  internal["footLength"] = std::max(0.2, _safe_float(find_key(merged, "colWidth"), 0.4));
  internal["footWidth"] = std::max(0.2, _safe_float(find_key(merged, "colDepth"), 0.4));
  internal["footThick"] = std::max(0.5, _safe_float(find_key(merged, "colTotalHeight"), 3.0));
  internal["footB0Thick"] = std::max(0.0, _safe_float(find_key(merged, "colEmbedDepth"), 0.0));
  internal["from_level"] = first_text({find_key(merged, "from_level")}, "GF");
  internal["to_level"] = first_text({find_key(merged, "to_level")}, "LT1");
  for (const auto& rule : kRebarRules) internal[rule.key] = _rebar_value(merged, rule.key);
  internal["template_name"] = first_text({find_key(merged, "template_name")}, "K1");
  const Json* profile = first_non_empty(
      {find_key(merged, "custom_profile"), find_key(merged, "customProfile"), find_key(merged, "colCustomProfile")});
  Json normalised = profile ? custom_profile::normalize_custom_profile_json(*profile) : Json(nullptr);
  internal["custom_profile"] = normalised;
  internal["itemShape"] = normalised.is_null() ? "rect" : "custom";
  return internal;
}

Json _clone_segments(const Json& segments) { return map_entries(&segments); }

Json _sync_segments_from_geometry(const Json& segments, const StackGeometry& geometry) {
  Json result = map_entries(&segments);
  const std::string from_level = geometry.from_level.empty() ? "GF" : geometry.from_level;
  const std::string to_level = geometry.to_level.empty() ? "LT1" : geometry.to_level;
  if (result.empty()) {
    Json segment = {{"from_level", from_level},
                    {"to_level", to_level},
                    {"height", geometry.total_height},
                    {"width", geometry.width},
                    {"depth", geometry.depth}};
    for (const auto& rule : kRebarRules) segment[rule.key] = _rebar_value(geometry.defaults, rule.key);
    result.push_back(std::move(segment));
    return result;
  }
  for (Json& segment : result) {
    segment["width"] = geometry.width;
    segment["depth"] = geometry.depth;
  }
  _fit_stack_levels(result, geometry.total_height, from_level, to_level);
  return result;
}

void _fit_stack_levels(Json& levels, double total_height, const std::string& from_level, const std::string& to_level) {
  if (levels.size() == 1) {
    levels[0]["height"] = total_height;
  } else {
    const double sum = positive_height_sum(levels);
    Json& top = levels.back();
    top["height"] = std::max(0.1, _safe_float(find_key(top, "height")) + total_height - sum);
  }
  if (blank_level(levels.front(), "from_level")) levels.front()["from_level"] = from_level;
  if (blank_level(levels.back(), "to_level")) levels.back()["to_level"] = to_level;
}

Json _apply_rebar_props_to_segments(const Json& segments, const Json& source) {
  Json result = map_entries(&segments);
  for (Json& segment : result) {
    for (const auto& rule : kRebarRules) segment[rule.key] = _rebar_value(source, rule.key);
  }
  return result;
}

bool _segments_have_uniform_rebar(const Json& segments) {
  const Json levels = map_entries(&segments);
  if (levels.size() <= 1) return true;
  for (const Json& level : levels) {
    for (const auto& rule : kRebarRules) {
      if (_rebar_value(level, rule.key) != _rebar_value(levels[0], rule.key)) return false;
    }
  }
  return true;
}

namespace {

double size_or(const Json& row, const char* key, double fallback) {
  const double value = _safe_float(find_key(row, key), 0.0);
  return value > 0.0 && std::isfinite(value) ? value : fallback;
}

StackGeometry row_geometry(const Json& row, const Json& stack) {
  StackGeometry geometry;
  geometry.width = size_or(row, "footLength", 0.4);
  geometry.depth = size_or(row, "footWidth", 0.4);
  geometry.total_height = size_or(row, "footThick", 3.0);
  if (!stack.empty()) {
    geometry.from_level = trim(value_as_text(find_key(stack.front(), "from_level")));
    geometry.to_level = trim(value_as_text(find_key(stack.back(), "to_level")));
  } else {
    geometry.from_level = first_text({find_key(row, "footFloor")}, "GF");
    geometry.to_level = "LT1";
  }
  geometry.defaults = row;
  return geometry;
}

}  // namespace

Json _sync_row_segments(const Json& row, const Json& previous_segments, bool force_rebar_sync) {
  const Json previous = map_entries(&previous_segments);
  Json synced = _sync_segments_from_geometry(previous, row_geometry(row, previous));
  if (force_rebar_sync || _segments_have_uniform_rebar(previous)) synced = _apply_rebar_props_to_segments(synced, row);
  return synced;
}

void _renumber_column_rows(Json& rows) {
  if (!rows.is_array()) return;
  std::vector<std::pair<std::string, long long>> counters;
  long long index = 0;
  for (Json& row : rows) {
    if (!row.is_object()) {
      ++index;
      continue;
    }
    const Json* source = find_key(row, "base_mark");
    if (is_empty_value(source)) source = find_key(row, "mark");
    const std::string code = _normalize_column_base_mark(source ? *source : Json(""), index);
    auto it = std::find_if(counters.begin(), counters.end(), [&](const auto& c) { return c.first == code; });
    if (it == counters.end()) it = counters.insert(counters.end(), {code, 0});
    ++it->second;
    row["base_mark"] = code;
    row["mark"] = _compose_column_mark(Json(code), it->second);
    ++index;
  }
}

Json _normalize_column_rows(const Json& rows) {
  Json result = Json::array();
  if (!rows.is_array()) return result;
  long long i = 0;
  for (const Json& given : rows) {
    const Json entry = given.is_object() ? given : Json::object();
    Json merged = _default_column_template_props();
    for (const auto& [key, value] : entry.items()) merged[key] = value;

    const Json* stack_source = first_non_empty({find_key(merged, "segments"), find_key(merged, "colSegments")});
    const Json stack = map_entries(stack_source);

    double b = _safe_float(find_key(merged, "width"), 0.0);
    if (b <= 0.0 && !stack.empty()) {
      b = 0.0;
      for (const Json& s : stack) b = std::max(b, _safe_float(find_key(s, "width")));
    }
    if (b <= 0.0) b = _safe_float(find_key(merged, "colWidth"), 0.4);
    b = std::max(0.2, b);
    double h = _safe_float(find_key(merged, "depth"), 0.0);
    if (h <= 0.0 && !stack.empty()) {
      h = 0.0;
      for (const Json& s : stack) h = std::max(h, _safe_float(find_key(s, "depth")));
    }
    if (h <= 0.0) h = _safe_float(find_key(merged, "colDepth"), 0.4);
    h = std::max(0.2, h);
    double total = _safe_float(find_key(merged, "total_height"), 0.0);
    if (total <= 0.0 && !stack.empty()) total = positive_height_sum(stack);
    if (total <= 0.0) total = _safe_float(find_key(merged, "colTotalHeight"), 3.0);
    total = std::max(0.5, total);

    StackGeometry geometry;
    geometry.width = b;
    geometry.depth = h;
    geometry.total_height = total;
    geometry.from_level = first_text({find_key(merged, "from_level"), find_key(merged, "colFloor")}, "GF");
    geometry.to_level = first_text({find_key(merged, "to_level")}, "LT1");
    geometry.defaults = merged;
    const Json segments = _sync_segments_from_geometry(stack, geometry);

    const Json* profile_source = first_non_empty(
        {find_key(entry, "custom_profile"), find_key(entry, "customProfile"), find_key(entry, "colCustomProfile"),
         find_key(merged, "custom_profile"), find_key(merged, "customProfile"), find_key(merged, "colCustomProfile")});
    const Json profile =
        profile_source ? custom_profile::normalize_custom_profile_json(*profile_source) : Json(nullptr);

    Json row = Json::object();
    const Json* id = find_key(entry, "column_id");
    row["column_id"] = is_empty_value(id) ? "column-" + two_digits(i + 1) : value_as_text(id);
    const Json* mark_source =
        first_non_empty({find_key(entry, "base_mark"), find_key(entry, "colBaseMark"), find_key(entry, "colMark"),
                         find_key(entry, "mark"), find_key(merged, "base_mark"), find_key(merged, "colBaseMark"),
                         find_key(merged, "colMark"), find_key(merged, "mark")});
    row["base_mark"] = _normalize_column_base_mark(mark_source ? *mark_source : Json(""), i);
    row["mark"] = first_text({find_key(entry, "colMark"), find_key(entry, "mark")}, _format_column_mark(i));
    row["grid"] = first_text({find_key(entry, "colGrid"), find_key(entry, "grid")}, "");
    row["template_name"] = first_text({find_key(entry, "template_name"), find_key(entry, "colType")}, "K1");
    for (const auto& rule : kRebarRules) {
      auto own = readable_rebar(entry, rule.key);
      if (!own) own = readable_rebar(segments[0], rule.key);
      row[rule.key] = std::max(rule.floor, own.value_or(rule.fallback));
    }
    row["segments"] = segments;
    row["footFloor"] = first_text({find_key(entry, "colFloor"), find_key(entry, "footFloor")}, "GF");
    row["footQty"] = std::max(1LL, _safe_int(find_key(entry, "colQty"), 1));
    const Json* rotation_source = first_non_empty({find_key(entry, "rotation_deg"), find_key(entry, "rotationDeg"),
                                                   find_key(merged, "rotation_deg"), find_key(merged, "rotationDeg")});
    const double rotation = rotation_source ? _normalize_rotation_deg(*rotation_source) : 0.0;
    const Json* direction = find_key(entry, "colDirection");
    if (trim(value_as_text(direction)).empty()) direction = find_key(entry, "footDirection");
    row["footDirection"] = normalize_xy_direction(direction, xy_direction_from_rotation(rotation));
    row["footConcrete"] = first_text({find_key(entry, "colConcrete"), find_key(entry, "footConcrete")}, "K250");
    row["footLength"] = b;
    row["footWidth"] = h;
    row["footThick"] = total;
    row["footB0Thick"] = std::max(0.0, _safe_float(entry_or_merged(entry, merged, "colEmbedDepth"), 0.0));
    row["itemShape"] = profile.is_null() ? "rect" : "custom";
    row["custom_profile"] = profile;
    row["rotation_deg"] = rotation;
    geometry::rows::copy_grid_placement(entry, row);
    result.push_back(std::move(row));
    ++i;
  }
  _renumber_column_rows(result);
  return result;
}

Json ColumnSketchItem::to_json() const {
  Json item = {{"column_id", column_id},
               {"colBaseMark", colBaseMark},
               {"colMark", colMark},
               {"colFloor", colFloor},
               {"colGrid", colGrid},
               {"colQty", colQty},
               {"colDirection", colDirection},
               {"colConcrete", colConcrete},
               {"colEmbedDepth", colEmbedDepth},
               {"width", width},
               {"depth", depth},
               {"total_height", total_height}};
  item["x_index"] = x_index ? Json(*x_index) : Json(nullptr);
  item["y_index"] = y_index ? Json(*y_index) : Json(nullptr);
  item["node_key"] = node_key;
  item["node_axes"] = node_axes;
  item["center_x"] = center_x;
  item["center_y"] = center_y;
  item["rotation_deg"] = rotation_deg;
  item["template_name"] = template_name;
  item["itemShape"] = itemShape;
  item["colCustomProfile"] = colCustomProfile;
  for (const auto& rule : kRebarRules) {
    const Json* value = find_key(rebar, rule.key);
    item[rule.key] = value ? *value : Json(rule.fallback);
  }
  item["segments"] = segments;
  return item;
}

namespace {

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

ColumnSketchItem build_column_sketch_item(const Json& row, long long index, double center_x, double center_y,
                                          const std::vector<double>& x_axes, const std::vector<double>& y_axes) {
  ColumnSketchItem item;
  const Json* id = find_key(row, "column_id");
  item.column_id = is_empty_value(id) ? "column-" + two_digits(index + 1) : value_as_text(id);
  const Json* base = find_key(row, "base_mark");
  if (is_empty_value(base)) base = find_key(row, "mark");
  item.colBaseMark = _normalize_column_base_mark(base ? *base : Json(""), index);
  item.colMark = first_text({find_key(row, "mark")}, "");
  if (item.colMark.empty()) item.colMark = _compose_column_mark(Json(item.colBaseMark), 1);
  item.colFloor = first_text({find_key(row, "footFloor")}, "GF");
  item.colGrid = first_text({find_key(row, "grid")}, "");
  item.colQty = std::max(1LL, _safe_int(find_key(row, "footQty"), 1));
  const Json* rotation = find_key(row, "rotation_deg");
  item.rotation_deg = rotation ? _normalize_rotation_deg(*rotation) : 0.0;
  item.colDirection =
      normalize_xy_direction(find_key(row, "footDirection"), xy_direction_from_rotation(item.rotation_deg));
  item.colConcrete = first_text({find_key(row, "footConcrete")}, "K250");
  item.colEmbedDepth = std::max(0.0, _safe_float(find_key(row, "footB0Thick"), 0.0));
  item.width = size_or(row, "footLength", 0.4);
  item.depth = size_or(row, "footWidth", 0.4);
  item.total_height = size_or(row, "footThick", 3.0);
  item.x_index = axis_index(x_axes, center_x, find_key(row, "x_index"));
  item.y_index = axis_index(y_axes, center_y, find_key(row, "y_index"));
  if (const Json* key = find_key(row, "node_key")) item.node_key = *key;
  if (const Json* axes = find_key(row, "node_axes"); axes && axes->is_array()) item.node_axes = *axes;
  item.center_x = center_x;
  item.center_y = center_y;
  item.template_name = first_text({find_key(row, "template_name")}, "K1");
  const Json* profile = find_key(row, "custom_profile");
  item.colCustomProfile = profile ? custom_profile::normalize_custom_profile_json(*profile) : Json(nullptr);
  item.itemShape = item.colCustomProfile.is_null() ? "rect" : "custom";
  const Json stack = map_entries(find_key(row, "segments"));
  item.segments = _sync_segments_from_geometry(stack, row_geometry(row, stack));
  for (const auto& rule : kRebarRules) {
    auto value = readable_rebar(item.segments[0], rule.key);
    if (!value) value = readable_rebar(row, rule.key);
    item.rebar[rule.key] = std::max(rule.floor, value.value_or(rule.fallback));
  }
  return item;
}

}  // namespace kalvoro::column_sketch
