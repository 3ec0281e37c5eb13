#include "core/geometry/wall_sketch_rows.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <unordered_set>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::wall_sketch {
namespace {

constexpr double kDefaultHeightM = 3.0;
constexpr double kMinimumHeightM = 0.1;
constexpr long long kMinimumSpacingMm = 50;

bool is_retwall(std::string_view wall_type) { return wall_type == "retwall"; }

const Json& rows_of(const Json& list) {
  static const Json empty = Json::array();
  return list.is_array() ? list : empty;
}

const Json* value_of(const Json& map, std::string_view key) {
  return map.is_object() ? find_key(map, key) : nullptr;
}

bool counts(const Json* value) { return _value_counts(value); }

// Present and readable as a number, zero included.
bool readable_number(const Json* value) { return value != nullptr && to_optional_double(*value).has_value(); }

std::string text_chain(const Json& first, const Json& second, std::string_view key, std::string_view fallback) {
  for (const Json* value : {value_of(first, key), value_of(second, key)}) {
    if (counts(value)) {
      std::string text = trim(to_text(*value));
      if (!text.empty()) return text;
    }
  }
  return std::string(fallback);
}

double number_chain(const Json& first, const Json& second, std::string_view key, double fallback) {
  for (const Json* value : {value_of(first, key), value_of(second, key)}) {
    if (counts(value)) {
      if (const auto number = to_optional_double(*value)) return *number;
    }
  }
  return fallback;
}

// The B0 thickness: a readable number, 0 included, else the next source.
double b0_chain(const Json& first, const Json& second, double fallback) {
  for (const Json* value : {value_of(first, "b0_thick_m"), value_of(second, "b0_thick_m")}) {
    if (readable_number(value)) return to_double(*value);
  }
  return fallback;
}

long long whole_chain(const Json& first, const Json& second, std::string_view key, long long fallback) {
  for (const Json* value : {value_of(first, key), value_of(second, key)}) {
    if (counts(value)) {
      if (const auto number = to_optional_double(*value)) {
        const long long whole = static_cast<long long>(std::trunc(*number));
        if (whole != 0) return whole;
      }
    }
  }
  return fallback;
}

long long qty_of(const Json* value) {
  if (!counts(value)) return 1;
  return std::max<long long>(1, to_int(*value, 1));
}

// Whole millimetres of metres, rounded half to even, at least the minimum.
long long mm_of(double metres, long long minimum_mm) { return segment::_mm_value_from_m(Json(metres), minimum_mm); }

bool layer2_of(const Json& props, const Json& template_props, std::string_view key) {
  if (const Json* value = value_of(props, key)) return to_bool(*value, false);
  if (const Json* value = value_of(template_props, key)) return to_bool(*value, false);
  return false;
}

const BarKey kWallBars[] = {
    {"wall_d_vert_l1", 10, false}, {"wall_s_vert_l1", 200, true}, {"wall_d_hor_l1", 10, false},
    {"wall_s_hor_l1", 200, true},  {"wall_d_vert_l2", 10, false}, {"wall_s_vert_l2", 200, true},
    {"wall_d_hor_l2", 10, false},  {"wall_s_hor_l2", 200, true},
};
const BarKey kRetStemBars[] = {
    {"ret_d_vert_l1", 13, false}, {"ret_s_vert_l1", 150, true}, {"ret_d_hor_l1", 13, false},
    {"ret_s_hor_l1", 200, true},  {"ret_d_vert_l2", 13, false}, {"ret_s_vert_l2", 150, true},
    {"ret_d_hor_l2", 10, false},  {"ret_s_hor_l2", 200, true},
};
const BarKey kRetHeelBars[] = {
    {"ret_h_d_ut_atas", 16, false}, {"ret_h_s_ut_atas", 150, true}, {"ret_h_d_ut_bawah", 13, false},
    {"ret_h_s_ut_bawah", 150, true}, {"ret_h_d_bg_atas", 10, false}, {"ret_h_s_bg_atas", 200, true},
};

}  // namespace

std::span<const BarKey> wall_bar_keys() { return kWallBars; }
std::span<const BarKey> retwall_stem_bar_keys() { return kRetStemBars; }
std::span<const BarKey> retwall_heel_bar_keys() { return kRetHeelBars; }

bool _value_counts(const Json* value) {
  if (value == nullptr || value->is_null()) return false;
  if (value->is_string()) {
    const std::string text = trim(value->get_ref<const std::string&>());
    if (text.empty()) return false;
    const auto number = to_optional_double(Json(text));
    return !(number && *number == 0.0);
  }
  if (value->is_number()) return value->get<double>() != 0.0;
  if (value->is_boolean()) return value->get<bool>();
  return true;
}

std::string _normalize_wall_type(const Json& value) {
  return ascii_lower(trim(to_text(value))) == "retwall" ? "retwall" : "wall";
}

std::string _wall_type_label(std::string_view wall_type) { return is_retwall(wall_type) ? "RetWall" : "Wall"; }

std::string _default_base_mark(std::string_view wall_type) { return is_retwall(wall_type) ? "RW-01" : "W-01"; }

WallTemplateProps _default_wall_template_props(std::string_view wall_type) {
  if (is_retwall(wall_type)) {
    Json props{{"base_mark", "RW-01"}, {"floor", "Basement"}, {"grid", ""},
               {"qty", 1},            {"concrete", "K300"},  {"height_m", kDefaultHeightM},
               {"base_width_m", 2.0}, {"stem_thick_m", 0.3}, {"b0_thick_m", 0.1},
               {"retFormType", "plywood"}, {"retB0Type", "screed_b0"}, {"retLayer2Enabled", false}};
    for (const auto& bar : kRetStemBars) props[bar.key] = bar.fallback;
    for (const auto& bar : kRetHeelBars) props[bar.key] = bar.fallback;
    props["ret_h_d_bg_bawah"] = 10;
    props["ret_h_s_bg_bawah"] = 200;
    return props;
  }
  Json props{{"base_mark", "W-01"}, {"floor", "GF"},        {"grid", ""},
             {"qty", 1},            {"concrete", "K250"},  {"height_m", kDefaultHeightM},
             {"thick_m", 0.2},      {"wallEmbedDepth", 0.0}, {"wallLayer2Enabled", false}};
  for (const auto& bar : kWallBars) props[bar.key] = bar.fallback;
  return props;
}

WallTemplateProps _initial_template_props(std::string_view wall_type, const Json& given) {
  Json props = _default_wall_template_props(wall_type);
  if (given.is_object()) {
    for (const auto& [key, value] : given.items()) props[key] = value;
  }
  return props;
}

std::string _compose_wall_mark(std::string_view base_mark, long long sequence) {
  std::string base = trim(base_mark);
  if (base.empty()) base = "W-01";
  return base + "-" + std::to_string(std::max<long long>(1, sequence));
}

Json _renumber_wall_marks(Json rows, const WallTemplateProps& template_props) {
  if (!rows.is_array()) return Json::array();
  const std::string fallback = text_chain(template_props, Json::object(), "base_mark", "W-01");
  std::map<std::string, long long> seen;
  for (Json& row : rows) {
    const std::string base = text_chain(row, Json::object(), "base_mark", fallback);
    row["mark"] = _compose_wall_mark(base, ++seen[base]);
  }
  return rows;
}

Json _normalize_wall_segments(const Json& rows, const WallTemplateProps& template_props,
                              std::string_view wall_type) {
  const bool ret = is_retwall(wall_type);
  const double default_height =
      std::max(kMinimumHeightM, number_chain(template_props, Json::object(), "height_m", kDefaultHeightM));
  Json out = segment::_normalize_segments(rows_of(rows), default_height);
  for (Json& settled : out) {
    // Settled from the row's own values and the template, before the template's other
    // keys are added under the row's.
    const Json& row = settled;
    Json data = Json::object();
    data["base_mark"] = text_chain(row, template_props, "base_mark", _default_base_mark(wall_type));
    data["floor"] = text_chain(row, template_props, "floor", "GF");
    data["grid"] = text_chain(row, Json::object(), "grid", "");
    data["qty"] = qty_of(value_of(row, "qty"));
    data["concrete"] = text_chain(row, template_props, "concrete", "K250");
    data["height_m"] = std::max(kMinimumHeightM, number_chain(row, template_props, "height_m", kDefaultHeightM));
    if (ret) {
      data["base_width_m"] = std::max(0.2, number_chain(row, template_props, "base_width_m", 2.0));
      data["stem_thick_m"] = std::max(0.1, number_chain(row, template_props, "stem_thick_m", 0.3));
      data["b0_thick_m"] = std::max(0.0, b0_chain(row, template_props, 0.1));
      for (const auto& bar : kRetHeelBars) {
        const long long value = whole_chain(row, template_props, bar.key, bar.fallback);
        data[bar.key] = bar.spacing ? std::max(kMinimumSpacingMm, value) : value;
      }
      data["ret_h_d_bg_bawah"] =
          whole_chain(row, Json::object(), "ret_h_d_bg_bawah", data["ret_h_d_bg_atas"].get<long long>());
      data["ret_h_s_bg_bawah"] = std::max(
          kMinimumSpacingMm,
          whole_chain(row, Json::object(), "ret_h_s_bg_bawah", data["ret_h_s_bg_atas"].get<long long>()));
    } else {
      data["thick_m"] = std::max(0.05, number_chain(row, template_props, "thick_m", 0.2));
    }
    if (template_props.is_object()) {
      std::unordered_set<std::string_view> own;
      for (const auto& entry : settled.get_ref<const Json::object_t&>()) own.insert(entry.first);
      Json::object_t& keys = settled.get_ref<Json::object_t&>();
      for (const auto& [key, value] : template_props.items()) {
        if (!own.count(key)) keys.emplace_back(key, value);
      }
    }
    for (auto& [key, value] : data.items()) settled[key] = std::move(value);
  }
  return _renumber_wall_marks(std::move(out), template_props);
}

PointXY _current_start_point(const Json& rows, const std::string& selected_node_key) {
  if (!trim(selected_node_key).empty()) {
    try {
      return segment::_parse_node_key(selected_node_key);
    } catch (const std::exception&) {
      // An unreadable key starts at the last end, as if none were selected.
    }
  }
  const Json& list = rows_of(rows);
  if (!list.empty()) {
    const Json& last = list.back();
    return rows::stored_end(last);
  }
  return {0.0, 0.0};
}

WallSegmentRow _new_wall_segment_row(const Json& rows, const std::string& selected_node_key,
                                     const DrawParams& draw, const Json& props) {
  const PointXY start = _current_start_point(rows, selected_node_key);
  std::string direction = ascii_lower(trim(draw.direction));
  if (direction != "right" && direction != "left" && direction != "up" && direction != "down" &&
      direction != "by_angle") {
    direction = "right";
  }
  const double length_m = std::max(kMinimumDrawLengthM, draw.length_mm / 1000.0);
  const double angle = direction == "by_angle" ? draw.angle_deg : segment::_preset_angle_for_direction(direction);
  const PointXY unit = segment::_segment_vector(direction, angle);
  Json row = props.is_object() ? props : Json::object();
  row["start_x"] = start.x;
  row["start_y"] = start.y;
  row["end_x"] = start.x + unit.x * length_m;
  row["end_y"] = start.y + unit.y * length_m;
  row["length_m"] = length_m;
  row["direction"] = direction;
  row["angle_deg"] = angle;
  return row;
}

double _segment_length_m(const Json& rows, int index) {
  const Json& list = rows_of(rows);
  if (index < 0 || index >= static_cast<int>(list.size())) return kMinimumDrawLengthM;
  const double length = segment::_row_float(list[index], "length_m", 0.0);
  return length > 0.0 ? length : kMinimumDrawLengthM;
}

Json _with_segment_length(const Json& rows, int index, double length_m) {
  Json out = rows_of(rows);
  if (index < 0 || index >= static_cast<int>(out.size())) return out;
  Json& row = out[index];
  const std::string direction = text_chain(row, Json::object(), "direction", "right");
  const double angle = segment::_row_float(row, "angle_deg", 0.0);
  const PointXY unit = segment::_segment_vector(segment::_normalize_direction(direction), angle);
  const double start_x = segment::_row_float(row, "start_x");
  const double start_y = segment::_row_float(row, "start_y");
  row["start_x"] = start_x;
  row["start_y"] = start_y;
  row["end_x"] = start_x + unit.x * length_m;
  row["end_y"] = start_y + unit.y * length_m;
  row["length_m"] = length_m;
  return out;
}

Json _settle_panel_props(const Json& raw, const WallTemplateProps& template_props, std::string_view wall_type) {
  const bool ret = is_retwall(wall_type);
  Json props = Json::object();
  props["base_mark"] = text_chain(raw, template_props, "base_mark", _default_base_mark(wall_type));
  props["floor"] = text_chain(raw, template_props, "floor", ret ? "Basement" : "GF");
  props["grid"] = trim(value_text(raw, "grid"));
  props["qty"] = std::max<long long>(1, value_int(raw, "qty", 1));
  props["concrete"] = text_chain(raw, template_props, "concrete", "K250");
  props["height_m"] = std::max(kMinimumHeightM, value_double(raw, "height_m"));
  const auto bars = [&](const BarKey* begin, const BarKey* end) {
    for (const BarKey* bar = begin; bar != end; ++bar) props[bar->key] = whole_chain(raw, Json::object(), bar->key, bar->fallback);
  };
  if (ret) {
    props["base_width_m"] = std::max(0.2, value_double(raw, "base_width_m"));
    props["stem_thick_m"] = std::max(0.1, value_double(raw, "stem_thick_m"));
    props["b0_thick_m"] = std::max(0.0, value_double(raw, "b0_thick_m"));
    props["retFormType"] = text_chain(raw, template_props, "retFormType", "plywood");
    props["retB0Type"] = text_chain(raw, template_props, "retB0Type", "screed_b0");
    props["retLayer2Enabled"] = value_bool(raw, "retLayer2Enabled");
    bars(std::begin(kRetStemBars), std::end(kRetStemBars));
    bars(std::begin(kRetHeelBars), std::end(kRetHeelBars));
    props["ret_h_d_bg_bawah"] = props["ret_h_d_bg_atas"];
    props["ret_h_s_bg_bawah"] = props["ret_h_s_bg_atas"];
  } else {
    props["thick_m"] = std::max(0.05, value_double(raw, "thick_m"));
    props["wallEmbedDepth"] = std::max(0.0, value_double(raw, "wallEmbedDepth"));
    props["wallLayer2Enabled"] = value_bool(raw, "wallLayer2Enabled");
    bars(std::begin(kWallBars), std::end(kWallBars));
  }
  return props;
}

Json _panel_values(const Json& props, const WallTemplateProps& template_props, std::string_view wall_type) {
  const bool ret = is_retwall(wall_type);
  Json shown = Json::object();
  shown["mark"] = text_chain(props, template_props, "base_mark", "W-01");
  shown["floor"] = text_chain(props, template_props, "floor", "GF");
  shown["qty"] = qty_of(value_of(props, "qty"));
  shown["grid"] = text_chain(props, Json::object(), "grid", "");
  shown["concrete"] = text_chain(props, template_props, "concrete", "K250");

  const double length_m = value_double(props, "length_m");
  shown["length_text"] = length_m > 0.0 ? segment::_format_mm_text(Json(length_m)) : "";
  if (length_m > 0.0) shown["draw_length_mm"] = mm_of(length_m, 0);

  const std::string direction = ascii_lower(text_chain(props, Json::object(), "direction", "right"));
  const bool preset = direction == "up" || direction == "down" || direction == "left" || direction == "right";
  shown["direction"] = preset || direction == "by_angle" ? direction : "by_angle";
  const double angle = value_double(props, "angle_deg");
  shown["angle_deg"] = angle != 0.0 ? angle : segment::_preset_angle_for_direction(direction);

  shown["height_mm"] = mm_of(number_chain(props, template_props, "height_m", kDefaultHeightM), 100);
  const auto bars = [&](const BarKey* begin, const BarKey* end) {
    for (const BarKey* bar = begin; bar != end; ++bar) {
      const long long value = whole_chain(props, template_props, bar->key, bar->fallback);
      shown[bar->key] = bar->spacing ? std::max(kMinimumSpacingMm, value) : value;
    }
  };
  if (ret) {
    shown["base_width_mm"] = mm_of(number_chain(props, template_props, "base_width_m", 2.0), 200);
    shown["stem_thick_mm"] = mm_of(number_chain(props, template_props, "stem_thick_m", 0.3), 100);
    shown["b0_thick_mm"] = mm_of(b0_chain(props, template_props, 0.1), 0);
    shown["retFormType"] = text_chain(props, template_props, "retFormType", "plywood");
    shown["retB0Type"] = text_chain(props, template_props, "retB0Type", "screed_b0");
    shown["retLayer2Enabled"] = layer2_of(props, template_props, "retLayer2Enabled");
    bars(std::begin(kRetStemBars), std::end(kRetStemBars));
    bars(std::begin(kRetHeelBars), std::end(kRetHeelBars));
  } else {
    shown["thick_mm"] = mm_of(number_chain(props, template_props, "thick_m", 0.2), 50);
    shown["embed_mm"] = mm_of(number_chain(props, template_props, "wallEmbedDepth", 0.0), 0);
    shown["wallLayer2Enabled"] = layer2_of(props, template_props, "wallLayer2Enabled");
    bars(std::begin(kWallBars), std::end(kWallBars));
  }
  return shown;
}

Json _wall_sketch_summary(const Json& rows, std::string_view wall_type, const std::string& mark_text,
                          const WallTemplateProps& template_props) {
  const Json& list = rows_of(rows);
  double total = 0.0;
  double min_x = std::numeric_limits<double>::infinity();
  double max_x = -min_x;
  double min_y = min_x;
  double max_y = -min_x;
  for (const Json& row : list) {
    total += std::max(0.0, segment::_row_float(row, "length_m", 0.0));
    for (const char* x_key : {"start_x", "end_x"}) {
      const double x = segment::_row_float(row, x_key);
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
    }
    for (const char* y_key : {"start_y", "end_y"}) {
      const double y = segment::_row_float(row, y_key);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  Json summary{{"wall_type", std::string(wall_type)},
               {"segment_count", static_cast<long long>(list.size())},
               {"total_length", total},
               {"bounding_length_m", list.empty() ? 0.0 : max_x - min_x},
               {"bounding_width_m", list.empty() ? 0.0 : max_y - min_y}};
  if (!list.empty()) {
    std::string mark = trim(mark_text);
    if (mark.empty()) mark = text_chain(template_props, Json::object(), "base_mark", "");
    summary["mark"] = mark;
  }
  return summary;
}

Json _wall_sketch_payload(std::string_view wall_type, const Json& rows, int selected_segment_index,
                          const std::optional<std::string>& selected_node_key,
                          const WallTemplateProps& template_props, const std::string& mark_text) {
  Json payload = Json::object();
  payload["wall_type"] = std::string(wall_type);
  payload["segments"] = _renumber_wall_marks(rows, template_props);
  payload["selected_segment_index"] = selected_segment_index;
  payload["selected_node_key"] = selected_node_key ? Json(*selected_node_key) : Json(nullptr);
  payload["template_props"] = template_props;
  payload["summary"] = _wall_sketch_summary(payload["segments"], wall_type, mark_text, template_props);
  return payload;
}

}  // namespace kalvoro::geometry::wall_sketch
