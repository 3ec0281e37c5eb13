/*
 * Settles the rows, template and panel values of a wall sketch whose type is either "wall" or
 * "retwall"; the type decides which size and bar keys apply. Values are looked up in chains,
 * typically the row, then the template, then a constant, and the caller of a chain applies the
 * limits. _normalize_wall_segments runs stored rows through them and ends in _renumber_wall_marks.
 * _settle_panel_props reads panel input, while _panel_values goes the other way and gives
 * millimetres. _wall_sketch_payload renumbers the rows and then summarises that result.
 */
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

namespace keys = wall_row_keys;
namespace segment_keys = rows::segment_keys;

constexpr double kDefaultHeightM = 3.0;
constexpr double kMinimumHeightM = 0.1;
constexpr long long kMinimumSpacingMm = 50;

// Matches the exact lower-case word, so other spellings count as a plain wall; pass types through
// _normalize_wall_type first.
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

// Tries first, then second, then the fallback. A text such as "0" does not count, so a floor named
// 0 gives way to the template's floor.
std::string text_chain(const Json& first, const Json& second, std::string_view key, std::string_view fallback) {
  for (const Json* value : {value_of(first, key), value_of(second, key)}) {
    if (counts(value)) {
      std::string text = trim(to_text(*value));
      if (!text.empty()) return text;
    }
  }
  return std::string(fallback);
}

// Zero reads as not given: a row height of 0 with a template height of 2.8 gives 2.8. Text that
// counts but is no number, such as "abc", also moves on to the next source. No limit is applied
// here, so callers clamp the result.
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
  for (const Json* value : {value_of(first, keys::b0_thick_m.key), value_of(second, keys::b0_thick_m.key)}) {
    if (readable_number(value)) return _safe_float(*value);
  }
  return fallback;
}

// The zero test is repeated after cutting the fraction, because 0.6 counts as a value but becomes
// 0 and has to move on to the next source.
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

// Presence decides here, not truth: a false in props wins over a true in the template. counts()
// would treat that false as not given.
bool layer2_of(const Json& props, const Json& template_props, std::string_view key) {
  if (const Json* value = value_of(props, key)) return to_bool(*value, false);
  if (const Json* value = value_of(template_props, key)) return to_bool(*value, false);
  return false;
}
}  // namespace

std::span<const BarKey> wall_bar_keys() { return keys::wall_bars; }
std::span<const BarKey> retwall_stem_bar_keys() { return keys::retwall_stem_bars; }
std::span<const BarKey> retwall_heel_bar_keys() { return keys::retwall_heel_bars; }

// Tells a given value from a blank one for the chains. Null, blank text, 0, false and text that
// reads as 0, such as " 0.0 ", do not count; "abc", 12, true and a list or map, even an empty one,
// do.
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

// Anything other than "retwall", ignoring case and outer spaces, becomes "wall", so the result is
// one of two words that is_retwall can compare exactly.
std::string _normalize_wall_type(const Json& value) {
  return ascii_lower(trim(to_text(value))) == "retwall" ? "retwall" : "wall";
}

std::string _wall_type_label(std::string_view wall_type) { return is_retwall(wall_type) ? "RetWall" : "Wall"; }

std::string _default_base_mark(std::string_view wall_type) { return is_retwall(wall_type) ? "RW-01" : "W-01"; }

WallTemplateProps _default_wall_template_props(std::string_view wall_type) {
  if (is_retwall(wall_type)) {
    Json props{{segment_keys::base_mark.key, "RW-01"},   {keys::floor.key, "Basement"},
               {keys::grid.key, ""},                     {keys::qty.key, 1},
               {keys::concrete.key, "K300"},             {segment_keys::height_m.key, kDefaultHeightM},
               {keys::base_width_m.key, 2.0},            {keys::stem_thick_m.key, 0.3},
               {keys::b0_thick_m.key, 0.1},              {keys::ret_form_type.key, "plywood"},
               {keys::ret_b0_type.key, "screed_b0"},     {keys::ret_layer2_enabled.key, false}};
    for (const auto& bar : keys::retwall_stem_bars) props[bar.key] = bar.fallback;
    for (const auto& bar : keys::retwall_heel_bars) props[bar.key] = bar.fallback;
    for (const BarKey& bar : {keys::heel_dist_bottom_dia, keys::heel_dist_bottom_spacing}) {
      props[bar.key] = bar.fallback;
    }
    return props;
  }
  Json props{{segment_keys::base_mark.key, "W-01"}, {keys::floor.key, "GF"},
             {keys::grid.key, ""},                   {keys::qty.key, 1},
             {keys::concrete.key, "K250"},           {segment_keys::height_m.key, kDefaultHeightM},
             {keys::thick_m.key, 0.2},               {keys::embed_depth.key, 0.0},
             {keys::wall_layer2_enabled.key, false}};
  for (const auto& bar : keys::wall_bars) props[bar.key] = bar.fallback;
  return props;
}

// Given keys replace the defaults one by one, even with null or blank values, and keys without a
// default are taken over too. The chains later pass over such blanks and use their constants.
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

// Takes the rows by value, so a caller's list stays as it was unless moved in. Each base has its
// own counter: bases RW-01, W-02, RW-01 give RW-01-1, W-02-1, RW-01-2. Removing or reordering rows
// can therefore change the marks of others, and a mark is not a lasting identity for a row. Rows
// have to be maps, since a key is written to each.
Json _renumber_wall_marks(Json rows, const WallTemplateProps& template_props) {
  if (!rows.is_array()) return Json::array();
  const std::string fallback = text_chain(template_props, Json::object(), segment_keys::base_mark.key, "W-01");
  std::map<std::string, long long> seen;
  for (Json& row : rows) {
    const std::string base = text_chain(row, Json::object(), segment_keys::base_mark.key, fallback);
    row[keys::mark.key] = _compose_wall_mark(base, ++seen[base]);
  }
  return rows;
}

// Runs the shared segment normaliser first, then settles the wall's own keys row by row, adds the
// template keys a row lacks and finally numbers the marks. The list handed in is not changed.
Json _normalize_wall_segments(const Json& rows, const WallTemplateProps& template_props,
                              std::string_view wall_type) {
  const bool ret = is_retwall(wall_type);
  const double default_height = std::max(
      kMinimumHeightM, number_chain(template_props, Json::object(), segment_keys::height_m.key, kDefaultHeightM));
  Json out = segment::_normalize_segments(rows_of(rows), default_height);
  for (Json& settled : out) {
    // Settled from the row's own values and the template, before the template's other
    // keys are added under the row's.
    const Json& row = settled;
    // Collected apart because row refers to the same object as settled. Grid, quantity and the
    // bottom heel bars ask only the row; had the template been merged first, its values would pass
    // for the row's own.
    Json data = Json::object();
    data[segment_keys::base_mark.key] =
        text_chain(row, template_props, segment_keys::base_mark.key, _default_base_mark(wall_type));
    data[keys::floor.key] = text_chain(row, template_props, keys::floor.key, "GF");
    data[keys::grid.key] = text_chain(row, Json::object(), keys::grid.key, "");
    data[keys::qty.key] = qty_of(value_of(row, keys::qty.key));
    data[keys::concrete.key] = text_chain(row, template_props, keys::concrete.key, "K250");
    data[segment_keys::height_m.key] =
        std::max(kMinimumHeightM, number_chain(row, template_props, segment_keys::height_m.key, kDefaultHeightM));
    if (ret) {
      data[keys::base_width_m.key] = std::max(0.2, number_chain(row, template_props, keys::base_width_m.key, 2.0));
      data[keys::stem_thick_m.key] = std::max(0.1, number_chain(row, template_props, keys::stem_thick_m.key, 0.3));
      data[keys::b0_thick_m.key] = std::max(0.0, b0_chain(row, template_props, 0.1));
      for (const auto& bar : keys::retwall_heel_bars) {
        const long long value = whole_chain(row, template_props, bar.key, bar.fallback);
        data[bar.key] = bar.spacing ? std::max(kMinimumSpacingMm, value) : value;
      }
      // Falls back to the top bar already settled in data, so the heel loop has to run first and
      // has to cover the top keys. A row with a top spacing of 150 and no bottom spacing gets 150
      // for both.
      const auto bottom = [&](const BarKey& bottom_bar, const BarKey& top_bar) {
        return whole_chain(row, Json::object(), bottom_bar.key, data[top_bar.key].get<long long>());
      };
      data[keys::heel_dist_bottom_dia.key] = bottom(keys::heel_dist_bottom_dia, keys::heel_dist_top_dia);
      data[keys::heel_dist_bottom_spacing.key] =
          std::max(kMinimumSpacingMm, bottom(keys::heel_dist_bottom_spacing, keys::heel_dist_top_spacing));
    } else {
      data[keys::thick_m.key] = std::max(0.05, number_chain(row, template_props, keys::thick_m.key, 0.2));
    }
    if (template_props.is_object()) {
      Json::object_t& keys = settled.get_ref<Json::object_t&>();
      // `own` views the row's keys, which a growing object would move: room first.
      keys.reserve(keys.size() + template_props.size());
      std::unordered_set<std::string_view> own;
      for (const auto& entry : keys) own.insert(entry.first);
      // emplace_back does not look for an equal key, so the test against own is what keeps a key
      // from appearing twice. Template values added here are copied as they stand, without limits.
      for (const auto& [key, value] : template_props.items()) {
        if (!own.count(key)) keys.emplace_back(key, value);
      }
    }
    // Written last, so settled values replace the row's raw ones and a template value of the same
    // key.
    for (auto& [key, value] : data.items()) settled[key] = std::move(value);
  }
  return _renumber_wall_marks(std::move(out), template_props);
}

// A readable node key is used as it is, without checking that a row has such a node. With no key
// the drawing goes on from the last row's end, and an empty list starts at the origin.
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

// Continues from _current_start_point and puts the geometry over a copy of props, so geometry that
// props carries from another row is replaced. A length of 2500 mm from (1, 2) along a unit vector
// (1, 0) ends at (3.5, 2). The mark is not set here; _renumber_wall_marks gives it.
WallSegmentRow _new_wall_segment_row(const Json& rows, const std::string& selected_node_key,
                                     const DrawParams& draw, const Json& props) {
  const PointXY start = _current_start_point(rows, selected_node_key);
  std::string direction = ascii_lower(trim(draw.direction));
  if (direction != "right" && direction != "left" && direction != "up" && direction != "down" &&
      direction != "by_angle") {
    direction = "right";
  }
  const double length_m = std::max(kMinimumDrawLengthM, draw.length_mm / 1000.0);
  // For a fixed direction the drawn angle is ignored and the preset one stored, so that direction
  // and angle_deg agree in the row.
  const double angle = direction == "by_angle" ? draw.angle_deg : segment::_preset_angle_for_direction(direction);
  const PointXY unit = segment::_segment_vector(direction, angle);
  Json row = props.is_object() ? props : Json::object();
  row[segment_keys::start_x.key] = start.x;
  row[segment_keys::start_y.key] = start.y;
  row[segment_keys::end_x.key] = start.x + unit.x * length_m;
  row[segment_keys::end_y.key] = start.y + unit.y * length_m;
  row[segment_keys::length_m.key] = length_m;
  row[segment_keys::direction.key] = direction;
  row[segment_keys::angle_deg.key] = angle;
  return row;
}

// An index out of range and a stored length of 0 or less both give kMinimumDrawLengthM, the same
// floor that _new_wall_segment_row applies.
double _segment_length_m(const Json& rows, int index) {
  const Json& list = rows_of(rows);
  if (index < 0 || index >= static_cast<int>(list.size())) return kMinimumDrawLengthM;
  const double length = segment::_row_float(list[index], segment_keys::length_m.key, 0.0);
  return length > 0.0 ? length : kMinimumDrawLengthM;
}

// Keeps the start and moves the end along the row's direction. Other rows are not touched, so a
// row that began at the old end keeps its start. The length is written as given, without a limit.
// An index out of range returns the rows unchanged.
Json _with_segment_length(const Json& rows, int index, double length_m) {
  Json out = rows_of(rows);
  if (index < 0 || index >= static_cast<int>(out.size())) return out;
  Json& row = out[index];
  const std::string direction = text_chain(row, Json::object(), segment_keys::direction.key, "right");
  const double angle = segment::_row_float(row, segment_keys::angle_deg.key, 0.0);
  const PointXY unit = segment::_segment_vector(segment::_normalize_direction(direction), angle);
  const double start_x = segment::_row_float(row, segment_keys::start_x.key);
  const double start_y = segment::_row_float(row, segment_keys::start_y.key);
  row[segment_keys::start_x.key] = start_x;
  row[segment_keys::start_y.key] = start_y;
  row[segment_keys::end_x.key] = start_x + unit.x * length_m;
  row[segment_keys::end_y.key] = start_y + unit.y * length_m;
  row[segment_keys::length_m.key] = length_m;
  return out;
}

// Texts other than the grid fall back to the template, but sizes and bars come from the panel
// alone: a height below 0.1 is raised to 0.1, and a bar of 0 takes its table default rather than
// the template's. A cleared grid stays empty.
Json _settle_panel_props(const Json& raw, const WallTemplateProps& template_props, std::string_view wall_type) {
  const bool ret = is_retwall(wall_type);
  Json props = Json::object();
  props[segment_keys::base_mark.key] =
      text_chain(raw, template_props, segment_keys::base_mark.key, _default_base_mark(wall_type));
  props[keys::floor.key] = text_chain(raw, template_props, keys::floor.key, ret ? "Basement" : "GF");
  props[keys::grid.key] = trim(value_text(raw, keys::grid.key));
  props[keys::qty.key] = std::max<long long>(1, value_int(raw, keys::qty.key, 1));
  props[keys::concrete.key] = text_chain(raw, template_props, keys::concrete.key, "K250");
  props[segment_keys::height_m.key] = std::max(kMinimumHeightM, value_double(raw, segment_keys::height_m.key));
  const auto bars = [&](std::span<const BarKey> list) {
    for (const BarKey& bar : list) props[bar.key] = whole_chain(raw, Json::object(), bar.key, bar.fallback);
  };
  if (ret) {
    props[keys::base_width_m.key] = std::max(0.2, value_double(raw, keys::base_width_m.key));
    props[keys::stem_thick_m.key] = std::max(0.1, value_double(raw, keys::stem_thick_m.key));
    props[keys::b0_thick_m.key] = std::max(0.0, value_double(raw, keys::b0_thick_m.key));
    props[keys::ret_form_type.key] = text_chain(raw, template_props, keys::ret_form_type.key, "plywood");
    props[keys::ret_b0_type.key] = text_chain(raw, template_props, keys::ret_b0_type.key, "screed_b0");
    props[keys::ret_layer2_enabled.key] = value_bool(raw, keys::ret_layer2_enabled.key);
    bars(keys::retwall_stem_bars);
    bars(keys::retwall_heel_bars);
    // These copy values that bars() has just written, so they have to follow it; a bottom value in
    // raw is ignored.
    props[keys::heel_dist_bottom_dia.key] = props[keys::heel_dist_top_dia.key];
    props[keys::heel_dist_bottom_spacing.key] = props[keys::heel_dist_top_spacing.key];
  } else {
    props[keys::thick_m.key] = std::max(0.05, value_double(raw, keys::thick_m.key));
    props[keys::embed_depth.key] = std::max(0.0, value_double(raw, keys::embed_depth.key));
    props[keys::wall_layer2_enabled.key] = value_bool(raw, keys::wall_layer2_enabled.key);
    bars(keys::wall_bars);
  }
  return props;
}

// Turns stored metres into whole millimetres. Unlike _settle_panel_props it asks the template for
// sizes and bars that props lacks. The mark shown is the base mark without a row number.
Json _panel_values(const Json& props, const WallTemplateProps& template_props, std::string_view wall_type) {
  const bool ret = is_retwall(wall_type);
  Json shown = Json::object();
  shown["mark"] = text_chain(props, template_props, segment_keys::base_mark.key, "W-01");
  shown[keys::floor.key] = text_chain(props, template_props, keys::floor.key, "GF");
  shown[keys::qty.key] = qty_of(value_of(props, keys::qty.key));
  shown[keys::grid.key] = text_chain(props, Json::object(), keys::grid.key, "");
  shown[keys::concrete.key] = text_chain(props, template_props, keys::concrete.key, "K250");

  const double length_m = value_double(props, segment_keys::length_m.key);
  shown["length_text"] = length_m > 0.0 ? segment::_format_mm_text(Json(length_m)) : "";
  if (length_m > 0.0) shown["draw_length_mm"] = mm_of(length_m, 0);

  const std::string direction = ascii_lower(text_chain(props, Json::object(), segment_keys::direction.key, "right"));
  const bool preset = direction == "up" || direction == "down" || direction == "left" || direction == "right";
  shown["direction"] = preset || direction == "by_angle" ? direction : "by_angle";
  const double angle = value_double(props, segment_keys::angle_deg.key);
  // A stored angle of 0 reads as not given and the direction's preset takes its place, so an "up"
  // row without an angle still shows the angle for up.
  shown["angle_deg"] = angle != 0.0 ? angle : segment::_preset_angle_for_direction(direction);

  shown["height_mm"] = mm_of(number_chain(props, template_props, segment_keys::height_m.key, kDefaultHeightM), 100);
  const auto bars = [&](std::span<const BarKey> list) {
    for (const BarKey& bar : list) {
      const long long value = whole_chain(props, template_props, bar.key, bar.fallback);
      shown[bar.key] = bar.spacing ? std::max(kMinimumSpacingMm, value) : value;
    }
  };
  if (ret) {
    // The last argument is the lower limit in millimetres and matches the metre limit in
    // _normalize_wall_segments: 0.2 m there is 200 here. The two have to be changed together.
    shown["base_width_mm"] = mm_of(number_chain(props, template_props, keys::base_width_m.key, 2.0), 200);
    shown["stem_thick_mm"] = mm_of(number_chain(props, template_props, keys::stem_thick_m.key, 0.3), 100);
    shown["b0_thick_mm"] = mm_of(b0_chain(props, template_props, 0.1), 0);
    shown[keys::ret_form_type.key] = text_chain(props, template_props, keys::ret_form_type.key, "plywood");
    shown[keys::ret_b0_type.key] = text_chain(props, template_props, keys::ret_b0_type.key, "screed_b0");
    shown[keys::ret_layer2_enabled.key] = layer2_of(props, template_props, keys::ret_layer2_enabled.key);
    bars(keys::retwall_stem_bars);
    bars(keys::retwall_heel_bars);
  } else {
    shown["thick_mm"] = mm_of(number_chain(props, template_props, keys::thick_m.key, 0.2), 50);
    shown["embed_mm"] = mm_of(number_chain(props, template_props, keys::embed_depth.key, 0.0), 0);
    shown[keys::wall_layer2_enabled.key] = layer2_of(props, template_props, keys::wall_layer2_enabled.key);
    bars(keys::wall_bars);
  }
  return shown;
}

// Adds up the stored lengths and measures the box around the start and end points. Walls from (0,
// 0) to (4, 0) and on to (4, 3) give a total of 7, a bounding length of 4 and a bounding width of
// 3. Negative lengths count as 0.
Json _wall_sketch_summary(const Json& rows, std::string_view wall_type, const std::string& mark_text,
                          const WallTemplateProps& template_props) {
  const Json& list = rows_of(rows);
  double total = 0.0;
  // Starting at opposite infinities lets the first coordinate replace both ends. With no rows they
  // would remain, which is why the summary tests for an empty list and gives 0.
  double min_x = std::numeric_limits<double>::infinity();
  double max_x = -min_x;
  double min_y = min_x;
  double max_y = -min_x;
  for (const Json& row : list) {
    total += std::max(0.0, segment::_row_float(row, segment_keys::length_m.key, 0.0));
    for (const std::string_view x_key : {segment_keys::start_x.key, segment_keys::end_x.key}) {
      const double x = segment::_row_float(row, x_key);
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
    }
    for (const std::string_view y_key : {segment_keys::start_y.key, segment_keys::end_y.key}) {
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
  // An empty sketch gets no mark key at all. Otherwise mark_text wins unless it is blank, and the
  // template's base mark comes next.
  if (!list.empty()) {
    std::string mark = trim(mark_text);
    if (mark.empty()) mark = text_chain(template_props, Json::object(), segment_keys::base_mark.key, "");
    summary["mark"] = mark;
  }
  return summary;
}

// The rows are renumbered and stored first, since the summary is made from the payload's own copy;
// a rows value that is no list thus counts as an empty list in both. template_props goes in as
// given, without settling.
Json _wall_sketch_payload(std::string_view wall_type, const Json& rows, int selected_segment_index,
                          const std::optional<std::string>& selected_node_key,
                          const WallTemplateProps& template_props, const std::string& mark_text) {
  namespace k = wall_sketch_keys;
  Json payload = Json::object();
  payload[k::wall_type.key] = std::string(wall_type);
  payload[k::segments.key] = _renumber_wall_marks(rows, template_props);
  payload[k::selected_segment_index.key] = selected_segment_index;
  // Null stands for no selection, which stays distinct from an empty key.
  payload[k::selected_node_key.key] = selected_node_key ? Json(*selected_node_key) : Json(nullptr);
  payload[k::template_props.key] = template_props;
  payload[k::summary.key] = _wall_sketch_summary(payload[k::segments.key], wall_type, mark_text, template_props);
  return payload;
}

}  // namespace kalvoro::geometry::wall_sketch
