#include "core/geometry/column_round_rows.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/column_marks.h"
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

struct RoundRebarRule {
  const char* segment_key;  // the key in a stack level
  const char* row_key;      // the key in a row, template or payload
  long long fallback;
  long long floor;
};

constexpr RoundRebarRule kRoundRebar[] = {
    {"main_bar", "main_bar", 10, 6},
    {"main_dia", "main_dia", 16, 8},
    {"spiral_dia", "spiral_dia", 10, 8},
    {"pitch", "spiral_pitch", 150, 50},
    {"hook_dia", "hook_dia", 10, 8},
    {"hook_count_x", "hook_count_x", 0, 0},
    {"hook_count_y", "hook_count_y", 0, 0},
    {"hook_support_space", "hook_support_space", 100, 50},
    {"hook_mid_space", "hook_mid_space", 150, 50},
};

std::optional<double> readable(const Json* value) {
  if (value == nullptr) return std::nullopt;
  return to_optional_double(*value);
}

// The first of the keys held with a value that is neither empty nor zero.
const Json* first_given(const Json& map, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const Json* value = find_key(map, key);
    if (!is_empty_value(value)) return value;
  }
  return nullptr;
}

std::string text_of(const Json& map, std::initializer_list<const char*> keys, std::string_view fallback) {
  const Json* value = first_given(map, keys);
  return value ? value_as_text(value) : std::string(fallback);
}

double number_of(const Json& map, std::initializer_list<const char*> keys, double fallback) {
  return readable(first_given(map, keys)).value_or(fallback);
}

// The first key whose value reads as a number, zero included.
double readable_of(const Json& map, std::initializer_list<const char*> keys, double fallback) {
  for (const char* key : keys) {
    if (auto value = readable(find_key(map, key))) return *value;
  }
  return fallback;
}

std::string direction_of(const Json& map, std::initializer_list<const char*> keys) {
  const std::string text = ascii_lower(trim(text_of(map, keys, "x")));
  return text == "y" ? "y" : "x";
}

// The rebar value of a row-like source: the list keys of the template for the hooks,
// the key alone for the others.
long long template_rebar(const Json& props, const RoundRebarRule& rule) {
  const Json* value = nullptr;
  const std::string key = rule.row_key;
  if (key == "hook_dia")
    value = first_given(props, {"hook_dia", "roundColHookDia"});
  else if (key == "hook_count_x")
    value = first_given(props, {"hook_count_x", "roundColHookCountX"});
  else if (key == "hook_count_y")
    value = first_given(props, {"hook_count_y", "roundColHookCountY"});
  else if (key == "hook_support_space")
    value = first_given(props, {"hook_support_space", "roundColHookSupportSpace"});
  else if (key == "hook_mid_space")
    value = first_given(props, {"hook_mid_space", "roundColHookMidSpace"});
  else
    value = find_key(props, rule.row_key);
  return std::max(rule.floor, readable_int(value).value_or(rule.fallback));
}

}  // namespace

const std::vector<std::string> _ROUND_SHARED_KEYS = {
    "base_mark",    "template_name", "footFloor",          "footQty",       "footDirection",
    "footConcrete", "footLength",    "footWidth",          "footThick",     "footB0Thick",
    "main_bar",     "main_dia",      "spiral_dia",         "spiral_pitch",  "hook_dia",
    "hook_count_x", "hook_count_y",  "hook_support_space", "hook_mid_space"};

const std::vector<std::string>& round_rebar_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> list;
    for (const auto& rule : kRoundRebar) list.emplace_back(rule.segment_key);
    return list;
  }();
  return keys;
}

long long round_rebar_value(const Json& source, const std::string& segment_key, bool from_segment) {
  for (const auto& rule : kRoundRebar) {
    if (segment_key != rule.segment_key) continue;
    const Json* value = find_key(source, from_segment ? rule.segment_key : rule.row_key);
    return std::max(rule.floor, readable_int(value).value_or(rule.fallback));
  }
  return 0;
}

Json _default_round_column_template_props() {
  return Json{{"base_mark", "CB-01"},
              {"roundColFloor", "GF"},
              {"roundColQty", 1},
              {"roundColDirection", "x"},
              {"roundColConcrete", "K250"},
              {"roundColDiameter", 0.5},
              {"roundColTotalHeight", 3.0},
              {"roundColEmbedDepth", 0.0},
              {"from_level", "GF"},
              {"to_level", "LT1"},
              {"main_bar", 10},
              {"main_dia", 16},
              {"spiral_dia", 10},
              {"spiral_pitch", 150},
              {"hook_dia", 10},
              {"hook_count_x", 0},
              {"hook_count_y", 0},
              {"hook_support_space", 100},
              {"hook_mid_space", 150},
              {"template_name", "CB1"}};
}

Json _to_internal_template_props(const Json& given) {
  const Json props = given.is_object() ? given : Json::object();
  Json internal = Json::object();
  const Json* base = find_key(props, "base_mark");
  internal["base_mark"] = column_sketch::_normalize_column_base_mark(base ? *base : Json("CB-01"), 0);
  internal["footFloor"] = text_of(props, {"roundColFloor", "colFloor"}, "GF");
  const Json* qty = find_key(props, "roundColQty");
  internal["footQty"] = std::max(1LL, qty ? _safe_int(qty, 1) : 1);
  internal["footDirection"] = direction_of(props, {"roundColDirection", "colDirection", "footDirection"});
  internal["footConcrete"] = text_of(props, {"roundColConcrete", "colConcrete"}, "K250");
  const double diameter = std::max(0.2, number_of(props, {"roundColDiameter", "diameter", "footLength"}, 0.5));
  internal["footLength"] = diameter;
  internal["footWidth"] = diameter;
  internal["footThick"] = std::max(0.5, number_of(props, {"roundColTotalHeight", "total_height", "footThick"}, 3.0));
  internal["footB0Thick"] = std::max(0.0, readable_of(props, {"roundColEmbedDepth", "footB0Thick"}, 0.0));
  internal["itemShape"] = "round";
  internal["from_level"] = text_of(props, {"from_level"}, "GF");
  internal["to_level"] = text_of(props, {"to_level"}, "LT1");
  for (const auto& rule : kRoundRebar) internal[rule.row_key] = template_rebar(props, rule);
  internal["template_name"] = text_of(props, {"template_name"}, "CB1");
  return internal;
}

Json _sync_segments_from_geometry(const Json& segments, const column_sketch::StackGeometry& geometry) {
  double diameter = geometry.width;
  if (!(diameter != 0.0)) diameter = geometry.depth;
  if (!std::isfinite(diameter)) diameter = 0.5;
  diameter = std::max(0.2, diameter);
  const std::string from_level = geometry.from_level.empty() ? "GF" : geometry.from_level;
  const std::string to_level = geometry.to_level.empty() ? "LT1" : geometry.to_level;

  Json result = map_entries(&segments);
  if (result.empty()) {
    Json segment = {
        {"from_level", from_level}, {"to_level", to_level}, {"height", geometry.total_height}, {"diameter", diameter}};
    for (const auto& rule : kRoundRebar) {
      segment[rule.segment_key] = round_rebar_value(geometry.defaults, rule.segment_key, false);
    }
    result.push_back(std::move(segment));
    return result;
  }
  for (Json& segment : result) segment["diameter"] = diameter;
  column_sketch::_fit_stack_levels(result, geometry.total_height, from_level, to_level);
  return result;
}

Json _apply_rebar_props_to_segments(const Json& segments, const Json& source) {
  Json result = map_entries(&segments);
  for (Json& segment : result) {
    for (const auto& rule : kRoundRebar) segment[rule.segment_key] = round_rebar_value(source, rule.segment_key, false);
  }
  return result;
}

bool _segments_have_uniform_rebar(const Json& segments) {
  const Json levels = map_entries(&segments);
  if (levels.size() <= 1) return true;
  for (const Json& level : levels) {
    for (const auto& rule : kRoundRebar) {
      if (round_rebar_value(level, rule.segment_key, true) != round_rebar_value(levels[0], rule.segment_key, true)) {
        return false;
      }
    }
  }
  return true;
}

Json _normalize_column_rows(const Json& rows) {
  Json result = Json::array();
  if (!rows.is_array()) return result;
  long long p = 0;
  for (const Json& given : rows) {
    const Json entry = given.is_object() ? given : Json::object();
    const Json* stack_source = first_given(entry, {"segments", "roundColSegments"});
    const Json stack = map_entries(stack_source);

    double diameter = readable(find_key(entry, "diameter")).value_or(0.0);
    if (!(diameter > 0.0) && !stack.empty()) {
      diameter = 0.0;
      for (const Json& s : stack) diameter = std::max(diameter, _safe_float(find_key(s, "diameter")));
    }
    if (!(diameter > 0.0)) diameter = _safe_float(find_key(entry, "roundColDiameter"), 0.5);
    diameter = std::max(0.2, diameter);
    double total = readable(find_key(entry, "total_height")).value_or(0.0);
    if (!(total > 0.0) && !stack.empty()) total = positive_height_sum(stack);
    if (!(total > 0.0)) total = _safe_float(find_key(entry, "roundColTotalHeight"), 3.0);
    total = std::max(0.5, total);

    Json defaults = _default_round_column_template_props();
    for (const auto& [key, value] : entry.items()) defaults[key] = value;
    column_sketch::StackGeometry geometry;
    geometry.width = diameter;
    geometry.depth = diameter;
    geometry.total_height = total;
    geometry.from_level = trim(text_of(entry, {"from_level", "roundColFloor"}, "GF"));
    geometry.to_level = trim(text_of(entry, {"to_level"}, "LT1"));
    geometry.defaults = defaults;
    const Json segments = round_column_sketch::_sync_segments_from_geometry(stack, geometry);

    Json row = Json::object();
    const Json* id = find_key(entry, "column_id");
    std::string digits = std::to_string(p + 1);
    if (digits.size() < 2) digits.insert(0, "0");
    row["column_id"] = is_empty_value(id) ? "round-column-" + digits : value_as_text(id);
    const Json* mark_source = first_given(entry, {"base_mark", "roundColBaseMark", "roundColMark", "mark"});
    Json mark_value = mark_source ? *mark_source : Json(has_key(entry, "base_mark") ? "" : "CB-01");
    row["base_mark"] = column_sketch::_normalize_column_base_mark(mark_value, p);
    row["mark"] = text_of(entry, {"roundColMark", "mark"}, column_sketch::_compose_column_mark("CB-01", p + 1));
    row["grid"] = text_of(entry, {"roundColGrid", "grid"}, "");
    row["template_name"] = text_of(entry, {"template_name"}, "CB1");
    for (const auto& rule : kRoundRebar) {
      auto own = readable_int(find_key(entry, rule.row_key));
      if (!own) own = readable_int(find_key(segments[0], rule.segment_key));
      row[rule.row_key] = std::max(rule.floor, own.value_or(rule.fallback));
    }
    row["segments"] = segments;
    row["footFloor"] = text_of(entry, {"roundColFloor", "footFloor"}, "GF");
    const Json* qty = find_key(entry, "roundColQty");
    row["footQty"] = std::max(1LL, qty ? _safe_int(qty, 1) : 1);
    row["footDirection"] = direction_of(entry, {"roundColDirection", "colDirection", "footDirection"});
    row["footConcrete"] = text_of(entry, {"roundColConcrete", "footConcrete"}, "K250");
    row["footLength"] = diameter;
    row["footWidth"] = diameter;
    row["footThick"] = total;
    row["footB0Thick"] = std::max(0.0, readable_of(entry, {"roundColEmbedDepth", "footB0Thick"}, 0.0));
    row["itemShape"] = "round";
    geometry::rows::copy_grid_placement(entry, row);
    result.push_back(std::move(row));
    ++p;
  }
  column_sketch::_renumber_column_rows(result);
  return result;
}

}  // namespace kalvoro::round_column_sketch
