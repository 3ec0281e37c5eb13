#include "core/geometry/beam_sketch_rows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/beam_sketch_geometry.h"
#include "core/geometry/node_keys.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::beam_sketch {

namespace {

constexpr double kDirectionTolerance = 1e-6;
constexpr double kZeroChord = 1e-9;
constexpr int kMinimumSupportMm = 100;
constexpr double kMinimumCircleRadius = 0.05;
constexpr double kMinimumHeight = 0.1;
// A segment runs mainly along x when its run exceeds 1.5 times its rise (and so for y).
constexpr double kMainDirectionRatio = 1.5;

std::optional<long long> read_whole(const Json* value) {
  auto number = _read_real(value);
  if (!number || std::fabs(*number) > 9.0e15) return std::nullopt;
  return static_cast<long long>(std::trunc(*number));
}

int at_least(long long value, int minimum) {
  return static_cast<int>(std::clamp<long long>(value, minimum, 1'000'000'000LL));
}

// The first of the keys whose value is present and not empty.
const Json* first_present(const Json& row, std::initializer_list<std::string_view> keys) {
  for (auto key : keys) {
    const Json* value = _member(row, key);
    if (!value || value->is_null()) continue;
    if (value->is_string() && trim_view(value->get_ref<const std::string&>()).empty()) continue;
    return value;
  }
  return nullptr;
}

std::string lower_trimmed_text(const Json* value) {
  if (!value) return "";
  return ascii_lower(trim(to_text(*value)));
}

bool is_round_alias(std::string_view text) {
  return text == "round" || text == "kolom_bulat" || text == "column_round" ||
         text == "round_column" || text == "kolom bulat";
}

bool is_rect_alias(std::string_view text) {
  return text == "column" || text == "square" || text == "column_rect" ||
         text == "kolom_persegi" || text == "kolom persegi";
}

double chord_angle_deg(double dx, double dy) {
  if (std::fabs(dx) <= kZeroChord && std::fabs(dy) <= kZeroChord) return 0.0;
  return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}

// The chain pass of the segment sketch, for beam spans: beam arcs live in "shape", so
// every span is measured here by its chord and carries geometry_type "line".
constexpr geometry::rows::SegmentRowReading kBeamChainReading{
    .other_directions = geometry::rows::OtherDirections::by_angle_or_diagonal,
    .length = geometry::rows::SegmentLength::chord};

Json normalize_chain(const Json& rows, double default_height_m) {
  Json out = Json::array();
  for (const geometry::rows::PlacedSegment& placed : geometry::rows::place_segment_chain(rows, kBeamChainReading)) {
    Json row = rows[placed.position];
    const Point start{placed.start.x, placed.start.y};
    const Point end{placed.end.x, placed.end.y};
    geometry::rows::write_placement(row, placed);
    row["direction"] = _segment_direction_from_points(start.x, start.y, end.x, end.y);
    row["angle_deg"] = chord_angle_deg(end.x - start.x, end.y - start.y);
    row["height_m"] = std::max(kMinimumHeight, placed.row.height_m.value_or(default_height_m));
    row["geometry_type"] = "line";
    row.erase("arc_bulge_m");
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace

// ---- tolerant readers -------------------------------------------------------------

const Json* _member(const Json& row, std::string_view key) { return find_key(row, key); }

std::optional<double> _read_real(const Json* value) {
  if (!value || value->is_null()) return std::nullopt;
  if (value->is_string() && value->get_ref<const std::string&>().empty()) return std::nullopt;
  return to_optional_double(*value);
}

// ---- node keys ---------------------------------------------------------------------

std::string _node_key(double x, double y) { return geometry::format_node_key(x, y); }

std::string _node_key(const Json& x, const Json& y) {
  return _node_key(_safe_float(&x, 0.0), _safe_float(&y, 0.0));
}

std::vector<std::string> _node_key_candidates(double x, double y) {
  std::vector<std::string> keys;
  auto add = [&keys](std::string key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
  };
  add(_node_key(x, y));
  add(geometry::fixed_keep_sign(x, 2) + "," + geometry::fixed_keep_sign(y, 2));
  add(geometry::fixed_keep_sign(x, 4) + "," + geometry::fixed_keep_sign(y, 4));
  add(geometry::fixed_keep_sign(x, 2) + "|" + geometry::fixed_keep_sign(y, 2));
  return keys;
}

std::pair<double, double> _parse_node_key(std::string_view key) {
  const geometry::PointXY point = geometry::parse_node_key_strict(key);
  return {point.x, point.y};
}

// ---- support props -----------------------------------------------------------------

const Json& default_support_node_props() {
  static const Json props = {
      {"support_type", "column"}, {"width_mm", 300}, {"depth_mm", 600},
      {"diameter_mm", 300},       {"axis", "x"},
  };
  return props;
}

const Json& _DEFAULT_SUPPORT_NODE_PROPS = default_support_node_props();

std::string _normalize_support_type_value(const Json& value, std::string_view fallback) {
  std::string text = ascii_lower(trim(to_text(value)));
  if (text == "beam") return "beam";
  if (is_round_alias(text)) return "column_round";
  if (is_rect_alias(text)) return "column";
  std::string fallback_text = ascii_lower(trim(fallback));
  if (fallback_text == "beam") return "beam";
  if (is_round_alias(fallback_text)) return "column_round";
  return "column";
}

bool _support_is_column_like(std::string_view support_type) {
  return support_type == "column" || support_type == "column_round";
}

bool _support_uses_round_diameter(std::string_view support_type) {
  return support_type == "column_round";
}

Json _normalize_support_props_value(const Json& props, const Json* fallback) {
  const Json& base = (fallback && fallback->is_object()) ? *fallback : default_support_node_props();
  const Json empty = Json::object();
  const Json& source = props.is_object() ? props : empty;

  std::string fallback_type = to_text(base.value("support_type", Json("column")), "column");
  if (trim(fallback_type).empty()) fallback_type = "column";
  const Json* type_value = _member(source, "support_type");
  std::string support_type =
      _normalize_support_type_value(type_value ? *type_value : Json(), fallback_type);

  auto seed = read_whole(first_present(source, {"diameter_mm", "diameter", "width_mm"}));
  long long fallback_diameter = read_whole(_member(base, "diameter_mm")).value_or(300);
  int diameter = at_least(seed.value_or(fallback_diameter), kMinimumSupportMm);

  bool round = _support_uses_round_diameter(support_type);
  long long default_width = round ? diameter : read_whole(_member(base, "width_mm")).value_or(300);
  long long default_depth = round ? diameter : read_whole(_member(base, "depth_mm")).value_or(600);

  Json out = base;
  for (auto it = source.begin(); it != source.end(); ++it) out[it.key()] = it.value();
  out["support_type"] = support_type;
  out["width_mm"] = at_least(read_whole(_member(source, "width_mm")).value_or(default_width),
                             kMinimumSupportMm);
  out["depth_mm"] = at_least(read_whole(_member(source, "depth_mm")).value_or(default_depth),
                             kMinimumSupportMm);
  out["diameter_mm"] = diameter;
  const Json* axis = _member(source, "axis");
  if (!axis) axis = _member(base, "axis");
  out["axis"] = lower_trimmed_text(axis) == "y" ? "y" : "x";
  return out;
}

namespace {

// (W, D) of props that are already normalised.
std::pair<int, int> dimensions_of_normalized(const Json& normalized) {
  std::string type = normalized.value("support_type", std::string("column"));
  long long width = read_whole(_member(normalized, "width_mm")).value_or(0);
  long long depth = read_whole(_member(normalized, "depth_mm")).value_or(0);
  if (_support_uses_round_diameter(type)) {
    long long diameter = read_whole(_member(normalized, "diameter_mm")).value_or(0);
    long long size = diameter > 0 ? diameter : (width > 0 ? width : 300);
    int side = at_least(size, kMinimumSupportMm);
    return {side, side};
  }
  return {at_least(width > 0 ? width : 300, kMinimumSupportMm),
          at_least(depth > 0 ? depth : 600, kMinimumSupportMm)};
}

}  // namespace

std::pair<int, int> _support_dimensions_mm_value(const Json& props, const Json* fallback) {
  return dimensions_of_normalized(_normalize_support_props_value(props, fallback));
}

std::map<std::string, Json> _support_props_table(const Json& support_nodes) {
  std::map<std::string, Json> table;
  if (!support_nodes.is_array()) return table;
  for (const Json& row : support_nodes) {
    if (!row.is_object()) continue;
    const Json* key_value = _member(row, "node_key");
    std::string key = key_value ? trim(to_text(*key_value)) : "";
    if (key.empty()) continue;
    Json props = _normalize_support_props_value(row);
    props.erase("node_key");
    if (lower_trimmed_text(_member(row, "kind")) == "anchor") {
      props["kind"] = "anchor";
      props["x"] = _safe_float(_member(row, "x"), 0.0);
      props["y"] = _safe_float(_member(row, "y"), 0.0);
      props["host_segment_index"] = read_whole(_member(row, "host_segment_index")).value_or(-1);
      props["host_ratio"] = std::clamp(_safe_float(_member(row, "host_ratio"), 0.5), 0.0, 1.0);
    } else {
      props.erase("kind");
    }
    table[key] = std::move(props);
  }
  return table;
}

Json _support_node_row(const std::string& node_key, const Json& props,
                       std::optional<std::pair<double, double>> anchor_point) {
  Json normalized = _normalize_support_props_value(props);
  auto [width, depth] = dimensions_of_normalized(normalized);
  Json row = Json::object();
  row["node_key"] = node_key;
  row["support_type"] = normalized["support_type"];
  row["width_mm"] = width;
  row["depth_mm"] = depth;
  row["diameter_mm"] = normalized["diameter_mm"];
  row["axis"] = normalized["axis"];
  if (anchor_point && lower_trimmed_text(_member(props, "kind")) == "anchor") {
    row["kind"] = "anchor";
    row["x"] = anchor_point->first;
    row["y"] = anchor_point->second;
    row["host_segment_index"] = read_whole(_member(props, "host_segment_index")).value_or(-1);
    row["host_ratio"] = std::clamp(_safe_float(_member(props, "host_ratio"), 0.5), 0.0, 1.0);
  }
  return row;
}

// ---- clear lengths -----------------------------------------------------------------

const Json* _find_support_row(const SupportRowMap& supports, double x, double y) {
  for (const std::string& key : _node_key_candidates(x, y)) {
    auto it = supports.find(key);
    if (it != supports.end() && it->second.is_object() && !it->second.empty()) return &it->second;
  }
  return nullptr;
}

double _support_face_along_segment_m(const Json& support, const Json& segment_row) {
  double width = std::max(0.0, _safe_float(_member(support, "width_mm")) / 1000.0);
  double depth = std::max(0.0, _safe_float(_member(support, "depth_mm")) / 1000.0);
  const Json* axis_value = _member(support, "axis");
  bool axis_y = axis_value && lower_trimmed_text(axis_value) == "y";
  double size_x = axis_y ? depth : width;
  double size_y = axis_y ? width : depth;

  double dx = std::fabs(_safe_float(_member(segment_row, "end_x")) -
                        _safe_float(_member(segment_row, "start_x")));
  double dy = std::fabs(_safe_float(_member(segment_row, "end_y")) -
                        _safe_float(_member(segment_row, "start_y")));
  if (dx > kMainDirectionRatio * dy) return size_x;
  if (dy > kMainDirectionRatio * dx) return size_y;
  return std::max(size_x, size_y);
}

double _segment_clear_length_m(const Json& segment_row, const SupportRowMap& supports,
                               const Json* default_support) {
  double axis = std::max(0.0, _safe_float(_member(segment_row, "length_m")));
  auto face_at = [&](const char* x_key, const char* y_key) {
    const Json* support = _find_support_row(supports, _safe_float(_member(segment_row, x_key)),
                                            _safe_float(_member(segment_row, y_key)));
    if (!support) support = default_support;
    return support ? _support_face_along_segment_m(*support, segment_row) : 0.0;
  };
  double start_face = face_at("start_x", "start_y");
  double end_face = face_at("end_x", "end_y");
  return std::max(0.0, axis - start_face / 2.0 - end_face / 2.0);
}

// ---- spans ---------------------------------------------------------------------------

std::string _segment_direction_from_points(double start_x, double start_y, double end_x,
                                           double end_y) {
  double dx = end_x - start_x;
  double dy = end_y - start_y;
  if (std::fabs(dy) <= kDirectionTolerance) return dx >= 0.0 ? "right" : "left";
  if (std::fabs(dx) <= kDirectionTolerance) return dy >= 0.0 ? "up" : "down";
  return "diagonal";
}

Json _normalize_beam_segments(const Json& rows, double default_height_m) {
  Json spans = normalize_chain(rows, default_height_m);
  for (Json& row : spans) {
    double sx = row["start_x"].get<double>();
    double sy = row["start_y"].get<double>();
    double ex = row["end_x"].get<double>();
    double ey = row["end_y"].get<double>();
    const Json* shape_value = _member(row, "shape");
    std::string shape = (shape_value && shape_value->is_string()) ? shape_value->get<std::string>() : "";
    if (shape == "arc") {
      auto cx = _read_real(_member(row, "control_x"));
      auto cy = _read_real(_member(row, "control_y"));
      Point control = (cx && cy) ? Point{*cx, *cy} : _default_arc_control(sx, sy, ex, ey);
      row["control_x"] = control.x;
      row["control_y"] = control.y;
      row["shape"] = "arc";
      row["length_m"] = _quadratic_length(sx, sy, control.x, control.y, ex, ey);
    } else if (shape == "circle") {
      double radius = std::max(kMinimumCircleRadius, std::hypot(ex - sx, ey - sy) / 2.0);
      row["circle_cx"] = (sx + ex) / 2.0;
      row["circle_cy"] = (sy + ey) / 2.0;
      row["circle_r"] = radius;
      row["shape"] = "circle";
      row["length_m"] = 2.0 * std::numbers::pi * radius;
    } else {
      row["shape"] = "line";
    }
  }
  return spans;
}

Json _linearize_segment_row(const Json& row) {
  Json out = row.is_object() ? row : Json::object();
  out["shape"] = "line";
  for (auto key : {"control_x", "control_y", "circle_cx", "circle_cy", "circle_r"}) out.erase(key);
  return out;
}

// ---- typed views ---------------------------------------------------------------------

BeamSegmentRow BeamSegmentRow::from_json(const Json& row) {
  BeamSegmentRow out;
  out.start_x = _safe_float(_member(row, "start_x"));
  out.start_y = _safe_float(_member(row, "start_y"));
  out.end_x = _safe_float(_member(row, "end_x"));
  out.end_y = _safe_float(_member(row, "end_y"));
  out.length_m = _safe_float(_member(row, "length_m"));
  const Json* shape = _member(row, "shape");
  std::string text = (shape && shape->is_string()) ? shape->get<std::string>() : "";
  out.shape = (text == "arc" || text == "circle") ? text : "line";
  const Json* mark = _member(row, "beam_mark");
  out.beam_mark = mark ? trim(to_text(*mark)) : "";
  return out;
}

SupportNodeRow SupportNodeRow::from_json(const Json& row) {
  SupportNodeRow out;
  const Json* key = _member(row, "node_key");
  out.node_key = key ? trim(to_text(*key)) : "";
  Json props = _normalize_support_props_value(row);
  out.support_type = props["support_type"].get<std::string>();
  out.width_mm = props["width_mm"].get<int>();
  out.depth_mm = props["depth_mm"].get<int>();
  out.diameter_mm = props["diameter_mm"].get<int>();
  out.axis = props["axis"].get<std::string>();
  return out;
}

Json _normalize_beam_mark_props(const Json& record, const MarkPropsContext& context,
                                const BeamMarkDefaults& defaults) {
  Json out = _normalize_mark_props(record, context);
  const Json* type = _member(record, "beam_support_type");
  if (!type || (type->is_string() && trim(type->get<std::string>()).empty())) type = _member(record, "support_type");
  out["beam_support_type"] = _normalize_support_type_value(type ? *type : Json(), "column");
  const std::optional<double> slab = _read_real(_member(record, "beam_slab_thick_m"));
  out["beam_slab_thick_m"] = std::max(0.0, slab && *slab != 0.0 ? *slab : defaults.slab_thick_m);
  for (auto it = defaults.bars.begin(); it != defaults.bars.end(); ++it) {
    const std::string& name = it.key();
    const std::string key = "beam_" + name;
    const long long fallback = static_cast<long long>(std::trunc(_safe_float(&it.value(), 0.0)));
    const std::optional<double> value = _read_real(_member(record, key));
    const bool is_count = name.ends_with("_bar");
    long long whole = fallback;
    // A count of 0 is the user's answer; a zero size or spacing means "not given".
    if (value && (is_count || *value != 0.0)) whole = static_cast<long long>(std::trunc(*value));
    if (is_count) whole = std::max(0LL, whole);
    if (name.ends_with("_space")) whole = std::max(50LL, whole);
    out[key] = whole;
  }
  return out;
}

}  // namespace kalvoro::beam_sketch
