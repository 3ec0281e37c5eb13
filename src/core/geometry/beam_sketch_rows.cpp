/*
 * Turns loosely typed JSON of beam spans and support nodes into rows with fixed keys, bounded
 * sizes and measured lengths. Spans are first placed as a chain of straight chords, then arcs and
 * circles get their own geometry and replace the chord length. Supports are completed from a
 * fallback record and kept in a table by node key. The clear-length rule joins the two: it looks
 * up the support at each end of a span and takes half of each face off length_m, so spans must be
 * normalised and support sizes resolved before it runs. The last part gives typed views and
 * completes the bar values of a mark.
 */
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
#include "core/geometry/beam_sketch_keys.h"
#include "core/geometry/node_keys.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::beam_sketch {

namespace {

namespace seg = geometry::rows::segment_keys;
namespace row_keys = beam_row_keys;
namespace node_keys = support_node_keys;

// In metres. A rise or run within this counts as none when a span is named by direction, so
// rounding noise does not turn a level span into a diagonal one.
constexpr double kDirectionTolerance = 1e-6;
constexpr double kZeroChord = 1e-9;
constexpr int kMinimumSupportMm = 100;
// Gives a circle whose two ends coincide a real size: radius 0.05 m and a length of about 0.314 m
// instead of zero.
constexpr double kMinimumCircleRadius = 0.05;
constexpr double kMinimumHeight = 0.1;
// A segment runs mainly along x when its run exceeds 1.5 times its rise (and so for y).
constexpr double kMainDirectionRatio = 1.5;

// Truncates toward zero, so 299.9 reads as 299 and -1.5 as -1. A magnitude above 9.0e15 counts as
// unreadable, which makes the caller use its own default rather than cast a number that long long
// may not hold.
std::optional<long long> read_whole(const Json* value) {
  auto number = _read_real(value);
  if (!number || std::fabs(*number) > 9.0e15) return std::nullopt;
  return static_cast<long long>(std::trunc(*number));
}

// The upper bound of one billion keeps the narrowing to int in range. Read_whole can return values
// far larger than an int holds.
int at_least(long long value, int minimum) {
  return static_cast<int>(std::clamp<long long>(value, minimum, 1'000'000'000LL));
}

// The first of the keys whose value is present and not empty.
const Json* first_present(const Json& row, std::initializer_list<std::string_view> keys) {
  for (auto key : keys) {
    const Json* value = _member(row, key);
    if (!value || value->is_null()) continue;
    // Only blank text is passed over. A 0 or an unreadable word still ends the search, so a later
    // key is not tried in its place.
    if (value->is_string() && trim_view(value->get_ref<const std::string&>()).empty()) continue;
    return value;
  }
  return nullptr;
}

std::string lower_trimmed_text(const Json* value) {
  if (!value) return "";
  return ascii_lower(trim(to_text(*value)));
}

// Both alias tests compare exact lower-case words, so callers must trim and lower the text first.
bool is_round_alias(std::string_view text) {
  return text == "round" || text == "kolom_bulat" || text == "column_round" ||
         text == "round_column" || text == "kolom bulat";
}

bool is_rect_alias(std::string_view text) {
  return text == "column" || text == "square" || text == "column_rect" ||
         text == "kolom_persegi" || text == "kolom persegi";
}

// Degrees counter-clockwise from the x axis: a chord of (0, -2) gives -90 and (-1, 0) gives 180. A
// chord without length has no angle and is given 0.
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
    // The position leads back to the source row, whose copy keeps the keys that the placement does
    // not write, such as the mark and the shape with its control point.
    Json row = rows[placed.position];
    const Point start{placed.start.x, placed.start.y};
    const Point end{placed.end.x, placed.end.y};
    geometry::rows::write_placement(row, placed);
    row[seg::direction.key] = _segment_direction_from_points(start.x, start.y, end.x, end.y);
    row[seg::angle_deg.key] = chord_angle_deg(end.x - start.x, end.y - start.y);
    // The default stands in only for a missing height; the floor applies to both, so a stored 0.05
    // becomes 0.1.
    row[seg::height_m.key] = std::max(kMinimumHeight, placed.row.height_m.value_or(default_height_m));
    row[seg::geometry_type.key] = "line";
    row.erase(seg::arc_bulge_m.key);
    out.push_back(std::move(row));
  }
  return out;
}

// The stored shape when it is a text; "" otherwise.
std::string stored_shape(const Json& row) {
  // The match made on this text later is exact: "Arc" or " arc" is not "arc" and ends up as a
  // line.
  const Json* value = _member(row, beam_row_keys::shape.key);
  return (value && value->is_string()) ? value->get<std::string>() : "";
}

constexpr const char* kAnchorKind = "anchor";

bool is_anchor(const Json& row) { return lower_trimmed_text(_member(row, support_node_keys::kind.key)) == kAnchorKind; }

// The span an anchor rests on: its index (-1 when unreadable) and where along it (0 to 1,
// the middle when unreadable).
void write_host(Json& target, const Json& source) {
  namespace keys = support_node_keys;
  target[keys::host_segment_index.key] = read_whole(_member(source, keys::host_segment_index.key))
                                             .value_or(static_cast<long long>(keys::host_segment_index.number_default));
  target[keys::host_ratio.key] =
      std::clamp(_safe_float(_member(source, keys::host_ratio.key), keys::host_ratio.number_default),
                 keys::host_ratio.range.min, keys::host_ratio.range.max);
}

}  // namespace

// ---- tolerant readers -------------------------------------------------------------

const Json* _member(const Json& row, std::string_view key) { return find_key(row, key); }

// Separates "not given" from a number: a missing key, a JSON null and an empty text all give
// nothing, while 0 is returned as a value. Callers that treat 0 as missing have to test for it
// themselves.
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

// The spellings under which a point may be stored, in order of preference: the standard key first,
// then comma forms at two other precisions, then a form with a vertical bar. Spellings that
// coincide are listed once, so a lookup does not repeat itself.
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
      {node_keys::support_type.key, std::string(node_keys::support_type.text_default)},
      {node_keys::width_mm.key, static_cast<int>(node_keys::width_mm.number_default)},
      {node_keys::depth_mm.key, static_cast<int>(node_keys::depth_mm.number_default)},
      {node_keys::diameter_mm.key, static_cast<int>(node_keys::diameter_mm.number_default)},
      {node_keys::axis.key, std::string(node_keys::axis.text_default)},
  };
  return props;
}

// Another name for the function's static, not a copy. Code that runs during static initialisation
// in another source file should call the function, since this reference may not be bound by then.
const Json& _DEFAULT_SUPPORT_NODE_PROPS = default_support_node_props();

// The result is one of "beam", "column" and "column_round", whatever comes in. An unknown word
// defers to the fallback, and an unknown fallback ends as "column": "pile" with fallback "round"
// gives "column_round".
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

// Layers the given props over the fallback record, or over the defaults when there is none, and
// then writes the six known keys in checked form. A round support given only a width of 400 takes
// 400 as its diameter and depth as well; a rectangular one takes its depth from the base record.
Json _normalize_support_props_value(const Json& props, const Json* fallback) {
  const Json& base = (fallback && fallback->is_object()) ? *fallback : default_support_node_props();
  const Json empty = Json::object();
  const Json& source = props.is_object() ? props : empty;

  const Json* base_type = _member(base, node_keys::support_type.key);
  std::string fallback_type = to_text(base_type ? *base_type : Json("column"), "column");
  if (trim(fallback_type).empty()) fallback_type = "column";
  const Json* type_value = _member(source, node_keys::support_type.key);
  std::string support_type =
      _normalize_support_type_value(type_value ? *type_value : Json(), fallback_type);

  // The first key present decides. If its value cannot be read as a number, the base diameter is
  // used and not the next key. A readable 0 or negative number counts as given and is raised to
  // 100.
  auto seed = read_whole(first_present(
      source, {node_keys::diameter_mm.key, node_keys::diameter_mm.older_names[0], node_keys::width_mm.key}));
  long long fallback_diameter = read_whole(_member(base, node_keys::diameter_mm.key)).value_or(300);
  int diameter = at_least(seed.value_or(fallback_diameter), kMinimumSupportMm);

  bool round = _support_uses_round_diameter(support_type);
  long long default_width = round ? diameter : read_whole(_member(base, node_keys::width_mm.key)).value_or(300);
  long long default_depth = round ? diameter : read_whole(_member(base, node_keys::depth_mm.key)).value_or(600);

  // The order matters: base, then source, then the checked values, so raw text or undersized
  // numbers copied from the source are overwritten below. Keys unknown here pass through from both
  // records.
  Json out = base;
  for (auto it = source.begin(); it != source.end(); ++it) out[it.key()] = it.value();
  out[node_keys::support_type.key] = support_type;
  out[node_keys::width_mm.key] =
      at_least(read_whole(_member(source, node_keys::width_mm.key)).value_or(default_width), kMinimumSupportMm);
  out[node_keys::depth_mm.key] =
      at_least(read_whole(_member(source, node_keys::depth_mm.key)).value_or(default_depth), kMinimumSupportMm);
  out[node_keys::diameter_mm.key] = diameter;
  // An axis in the source hides the one in the base even when its text is not usable: whatever is
  // not "y" becomes "x".
  const Json* axis = _member(source, node_keys::axis.key);
  if (!axis) axis = _member(base, node_keys::axis.key);
  out[node_keys::axis.key] = lower_trimmed_text(axis) == "y" ? "y" : "x";
  return out;
}

namespace {

// (W, D) of props that are already normalised.
std::pair<int, int> dimensions_of_normalized(const Json& normalized) {
  const Json* type_value = _member(normalized, node_keys::support_type.key);
  const std::string type = type_value && type_value->is_string() ? type_value->get<std::string>() : "column";
  long long width = read_whole(_member(normalized, node_keys::width_mm.key)).value_or(0);
  long long depth = read_whole(_member(normalized, node_keys::depth_mm.key)).value_or(0);
  // Normalised round props may still hold a width that differs from the diameter. The diameter
  // wins here: width 300 with diameter 450 gives 450 by 450.
  if (_support_uses_round_diameter(type)) {
    long long diameter = read_whole(_member(normalized, node_keys::diameter_mm.key)).value_or(0);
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

// The map key is the trimmed text as stored, not reformatted, which is why lookups by point try
// several spellings. Rows without a key are skipped, and of two rows with the same key the later
// one replaces the earlier.
std::map<std::string, Json> _support_props_table(const Json& support_nodes) {
  std::map<std::string, Json> table;
  if (!support_nodes.is_array()) return table;
  for (const Json& row : support_nodes) {
    if (!row.is_object()) continue;
    const Json* key_value = _member(row, node_keys::node_key.key);
    std::string key = key_value ? trim(to_text(*key_value)) : "";
    if (key.empty()) continue;
    Json props = _normalize_support_props_value(row);
    // The key now lives in the map, so the copy that normalisation carried over from the row is
    // dropped.
    props.erase(node_keys::node_key.key);
    // Anchors carry their own point and host, with the kind written in its standard spelling. In
    // other rows only the kind is removed.
    if (is_anchor(row)) {
      props[node_keys::kind.key] = kAnchorKind;
      props[node_keys::x.key] = _safe_float(_member(row, node_keys::x.key), 0.0);
      props[node_keys::y.key] = _safe_float(_member(row, node_keys::y.key), 0.0);
      write_host(props, row);
    } else {
      props.erase(node_keys::kind.key);
    }
    table[key] = std::move(props);
  }
  return table;
}

Json _support_node_row(const std::string& node_key, const Json& props,
                       std::optional<std::pair<double, double>> anchor_point) {
  Json normalized = _normalize_support_props_value(props);
  auto [width, depth] = dimensions_of_normalized(normalized);
  // Built from an empty object, so extra keys in the props do not reach the row. Width and depth
  // are the resolved sizes, which for a round support are both its diameter.
  Json row = Json::object();
  row[node_keys::node_key.key] = node_key;
  row[node_keys::support_type.key] = normalized[node_keys::support_type.key];
  row[node_keys::width_mm.key] = width;
  row[node_keys::depth_mm.key] = depth;
  row[node_keys::diameter_mm.key] = normalized[node_keys::diameter_mm.key];
  row[node_keys::axis.key] = normalized[node_keys::axis.key];
  // Both conditions are needed: the props must say anchor and the caller must supply its point.
  // The coordinates come from that point and not from the x and y stored in the props.
  if (anchor_point && is_anchor(props)) {
    row[node_keys::kind.key] = kAnchorKind;
    row[node_keys::x.key] = anchor_point->first;
    row[node_keys::y.key] = anchor_point->second;
    write_host(row, props);
  }
  return row;
}

// ---- clear lengths -----------------------------------------------------------------

const Json* _find_support_row(const SupportRowMap& supports, double x, double y) {
  // An empty object under one spelling does not count as a support, and the search goes on. The
  // pointer returned refers to the entry inside the map, so it must not outlive that entry.
  for (const std::string& key : _node_key_candidates(x, y)) {
    auto it = supports.find(key);
    if (it != supports.end() && it->second.is_object() && !it->second.empty()) return &it->second;
  }
  return nullptr;
}

// The support's size along the span, in metres. Width lies along x unless the axis is "y", which
// swaps the two: a 300 by 600 support gives 0.3 to a span along x, and 0.6 once its axis is "y". A
// round support needs its width and depth already set to the diameter, because the diameter is not
// read here.
double _support_face_along_segment_m(const Json& support, const Json& segment_row) {
  double width = std::max(0.0, _safe_float(_member(support, node_keys::width_mm.key)) / 1000.0);
  double depth = std::max(0.0, _safe_float(_member(support, node_keys::depth_mm.key)) / 1000.0);
  const Json* axis_value = _member(support, node_keys::axis.key);
  bool axis_y = axis_value && lower_trimmed_text(axis_value) == "y";
  double size_x = axis_y ? depth : width;
  double size_y = axis_y ? width : depth;

  double dx = std::fabs(_safe_float(_member(segment_row, seg::end_x.key)) -
                        _safe_float(_member(segment_row, seg::start_x.key)));
  double dy = std::fabs(_safe_float(_member(segment_row, seg::end_y.key)) -
                        _safe_float(_member(segment_row, seg::start_y.key)));
  // The comparison is strict: a run of 3 with a rise of 2 is not above 1.5 times the rise, so the
  // span counts as slanted and takes the larger size, giving the shorter clear length.
  if (dx > kMainDirectionRatio * dy) return size_x;
  if (dy > kMainDirectionRatio * dx) return size_y;
  return std::max(size_x, size_y);
}

// Takes half a face off at each end: 6.0 m between faces of 0.3 and 0.6 leaves 6.0 - 0.15 - 0.3 =
// 5.55 m. The result stops at 0 when the supports overlap. For arcs and circles length_m is the
// curve length, while the faces follow from the end points.
double _segment_clear_length_m(const Json& segment_row, const SupportRowMap& supports,
                               const Json* default_support) {
  double axis = std::max(0.0, _safe_float(_member(segment_row, seg::length_m.key)));
  auto face_at = [&](const KeyDescriptor& x_key, const KeyDescriptor& y_key) {
    const Json* support = _find_support_row(supports, _safe_float(_member(segment_row, x_key.key)),
                                            _safe_float(_member(segment_row, y_key.key)));
    // An end without a support of its own uses the default one; with no default either, nothing is
    // taken off there.
    if (!support) support = default_support;
    return support ? _support_face_along_segment_m(*support, segment_row) : 0.0;
  };
  double start_face = face_at(seg::start_x, seg::start_y);
  double end_face = face_at(seg::end_x, seg::end_y);
  return std::max(0.0, axis - start_face / 2.0 - end_face / 2.0);
}

// ---- spans ---------------------------------------------------------------------------

std::string _segment_direction_from_points(double start_x, double start_y, double end_x,
                                           double end_y) {
  double dx = end_x - start_x;
  double dy = end_y - start_y;
  // The rise is tested first, so a span without length is named "right".
  if (std::fabs(dy) <= kDirectionTolerance) return dx >= 0.0 ? "right" : "left";
  if (std::fabs(dx) <= kDirectionTolerance) return dy >= 0.0 ? "up" : "down";
  return "diagonal";
}

Json _normalize_beam_segments(const Json& rows, double default_height_m) {
  // The chain must be placed first: it settles the end points that the shapes below are computed
  // from, and it writes the chord length that arcs and circles then replace.
  Json spans = normalize_chain(rows, default_height_m);
  for (Json& row : spans) {
    double sx = row[seg::start_x.key].get<double>();
    double sy = row[seg::start_y.key].get<double>();
    double ex = row[seg::end_x.key].get<double>();
    double ey = row[seg::end_y.key].get<double>();
    const std::string shape = stored_shape(row);
    if (shape == "arc") {
      auto cx = _read_real(_member(row, row_keys::control_x.key));
      auto cy = _read_real(_member(row, row_keys::control_y.key));
      // A control point needs both coordinates. With only one readable, the pair is replaced by
      // the default for this chord, so no point mixes a stored and a derived value.
      Point control = (cx && cy) ? Point{*cx, *cy} : _default_arc_control(sx, sy, ex, ey);
      row[row_keys::control_x.key] = control.x;
      row[row_keys::control_y.key] = control.y;
      row[row_keys::shape.key] = "arc";
      row[seg::length_m.key] = _quadratic_length(sx, sy, control.x, control.y, ex, ey);
    } else if (shape == "circle") {
      // The chord is the diameter: ends at (0, 0) and (4, 0) give centre (2, 0), radius 2 and
      // length 12.57.
      double radius = std::max(kMinimumCircleRadius, std::hypot(ex - sx, ey - sy) / 2.0);
      row[row_keys::circle_cx.key] = (sx + ex) / 2.0;
      row[row_keys::circle_cy.key] = (sy + ey) / 2.0;
      row[row_keys::circle_r.key] = radius;
      row[row_keys::shape.key] = "circle";
      row[seg::length_m.key] = 2.0 * std::numbers::pi * radius;
    } else {
      // Missing and unknown shapes end here and keep the chord length from the chain pass.
      row[row_keys::shape.key] = "line";
    }
  }
  return spans;
}

// Works on a copy and drops the curve keys, so that no old control point or circle remains. No
// length is computed here; normalising the spans again gives the chord length.
Json _linearize_segment_row(const Json& row) {
  Json out = row.is_object() ? row : Json::object();
  out[row_keys::shape.key] = "line";
  for (const KeyDescriptor* key : row_keys::CURVE_KEYS) out.erase(key->key);
  return out;
}

// ---- typed views ---------------------------------------------------------------------

BeamSegmentRow BeamSegmentRow::from_json(const Json& row) {
  BeamSegmentRow out;
  out.start_x = _safe_float(_member(row, seg::start_x.key));
  out.start_y = _safe_float(_member(row, seg::start_y.key));
  out.end_x = _safe_float(_member(row, seg::end_x.key));
  out.end_y = _safe_float(_member(row, seg::end_y.key));
  // The stored length is taken as it stands and not measured again, so for a curve it is right
  // only if the row has been through _normalize_beam_segments.
  out.length_m = _safe_float(_member(row, seg::length_m.key));
  std::string text = stored_shape(row);
  out.shape = (text == "arc" || text == "circle") ? text : "line";
  const Json* mark = _member(row, row_keys::beam_mark.key);
  out.beam_mark = mark ? trim(to_text(*mark)) : "";
  return out;
}

SupportNodeRow SupportNodeRow::from_json(const Json& row) {
  SupportNodeRow out;
  const Json* key = _member(row, node_keys::node_key.key);
  out.node_key = key ? trim(to_text(*key)) : "";
  // Normalising first ensures that every key read below exists with its type. Width and depth are
  // the normalised values, which for a round support can differ from the diameter;
  // _support_dimensions_mm_value gives the resolved pair.
  Json props = _normalize_support_props_value(row);
  out.support_type = props[node_keys::support_type.key].get<std::string>();
  out.width_mm = props[node_keys::width_mm.key].get<int>();
  out.depth_mm = props[node_keys::depth_mm.key].get<int>();
  out.diameter_mm = props[node_keys::diameter_mm.key].get<int>();
  out.axis = props[node_keys::axis.key].get<std::string>();
  return out;
}

std::string _bar_default_name(const KeyDescriptor& bar) {
  constexpr std::string_view prefix = "beam_";
  return std::string(bar.key.starts_with(prefix) ? bar.key.substr(prefix.size()) : bar.key);
}

Json _normalize_beam_mark_props(const Json& record, const MarkPropsContext& context,
                                const BeamMarkDefaults& defaults) {
  // The general mark props come first, and the beam keys are then written over them.
  Json out = _normalize_mark_props(record, context);
  const KeyDescriptor& support_type = beam_header_keys::beam_support_type;
  const Json* type = _member(record, support_type.key);
  // A missing or blank type falls back to the key's older name, so records stored under that name
  // still keep their type.
  if (!type || (type->is_string() && trim(type->get<std::string>()).empty()))
    type = _member(record, support_type.older_names[0]);
  out[support_type.key] = _normalize_support_type_value(type ? *type : Json(), support_type.text_default);
  const std::optional<double> slab = _read_real(_member(record, beam_header_keys::beam_slab_thick_m.key));
  // A slab thickness of 0 means "not given" and takes the default, while a negative one is raised
  // to 0.
  out[beam_header_keys::beam_slab_thick_m.key] = std::max(0.0, slab && *slab != 0.0 ? *slab : defaults.slab_thick_m);
  for (std::size_t i = 0; i < bar_keys::BY_ZONE.size(); ++i) {
    const KeyDescriptor* bar = bar_keys::BY_ZONE[i];
    const std::string name = _bar_default_name(*bar);
    // The defaults are matched by position, so defaults.bars must follow the same order as
    // BY_ZONE.
    const long long fallback = defaults.bars[i];
    const std::optional<double> value = _read_real(_member(record, bar->key));
    const bool is_count = name.ends_with("_bar");
    long long whole = fallback;
    // A count of 0 is the user's answer; a zero size or spacing means "not given".
    if (value && (is_count || *value != 0.0)) whole = static_cast<long long>(std::trunc(*value));
    // The limits apply to the defaults too. A count of -2 becomes 0, and a spacing of 30 becomes
    // 50, while a spacing of 0 has already been replaced by its default.
    if (is_count) whole = std::max(0LL, whole);
    if (name.ends_with("_space")) whole = std::max(50LL, whole);
    out[bar->key] = whole;
  }
  return out;
}

}  // namespace kalvoro::beam_sketch
