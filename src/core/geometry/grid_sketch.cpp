/*
 * Turns loosely typed JSON into the marks, directions, points and axis rows that a grid sketch
 * works with. Values go through tolerant readers that put a default in place of bad input;
 * _parse_node_key is the one function here that throws an error itself. Position lists pass
 * through axis_positions into _segments_from_axes, while existing rows pass through
 * _normalize_axis_segments, and both build their output with axis_row so the key set stays the
 * same. The functions share constants but no mutable state, so they need no particular call order.
 */
#include "core/geometry/grid_sketch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/common/convert.h"
#include "core/common/custom_profile_keys.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/column_marks.h"
#include "core/geometry/column_values.h"
#include "core/geometry/footing_sketch_rows.h"
#include "core/geometry/node_keys.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::grid_sketch {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// In degrees: 29.9999999999 still counts as the whole angle 30.
constexpr double kWholeAngleTolerance = 1e-9;
constexpr double kRightAngleTolerance = 1e-6;
// In metres, tested on dx and dy separately rather than on the length.
constexpr double kDegenerateSegment = 1e-9;

std::string text_of(const Json& value) { return column_values::value_as_text(&value); }

Json pair_json(const PointXY& point) { return Json::array({point.x, point.y}); }

// Positions read as reals, first of each value kept, ascending; [0, 6] when none.
std::vector<double> axis_positions(const Json& values) {
  std::vector<double> positions;
  if (values.is_array()) {
    for (const Json& value : values) {
      // An unreadable entry is skipped instead of read as 0, so it cannot add an axis at the
      // origin.
      const auto number = to_optional_double(value);
      if (!number) continue;
      // Equality is exact, so positions that differ by a rounding error remain separate axes. [6,
      // 0, 6, 3] ends as [0, 3, 6].
      if (std::find(positions.begin(), positions.end(), *number) == positions.end()) positions.push_back(*number);
    }
  }
  // Callers use front() and back() unchecked, so the result must never be empty.
  if (positions.empty()) positions = {0.0, 6.0};
  std::sort(positions.begin(), positions.end());
  return positions;
}

// Length and angle are stored as passed, without a check against the two points; the caller keeps
// them consistent.
Json axis_row(const PointXY& start, const PointXY& end, std::string_view direction, double length_m,
              double angle_deg) {
  namespace k = rows::axis_keys;
  Json row = Json::object();
  row[std::string(k::start.key)] = pair_json(start);
  row[std::string(k::end.key)] = pair_json(end);
  row[std::string(k::direction.key)] = direction;
  row[std::string(k::length_m.key)] = length_m;
  row[std::string(k::angle_deg.key)] = angle_deg;
  return row;
}

}  // namespace

// ---- value converters ------------------------------------------------------------------

Json _copy_rows(const Json& rows) {
  Json copies = Json::array();
  if (!rows.is_array()) return copies;
  for (const Json& row : rows) {
    // Dropped entries close up, so a row's index in the copy can be lower than in the input.
    if (row.is_object()) copies.push_back(row);
  }
  return copies;
}

long long _safe_int(const Json& value, long long default_value) { return to_int(value, default_value); }

std::string _mm_text_from_m(const Json& value_m) { return format_fixed(_m_to_mm_value(value_m), 0); }

std::string _format_rotation_deg(double value) {
  const double whole = std::nearbyint(value);
  // For NaN and the infinities the difference is NaN and the test fails, so they never reach the
  // integer cast.
  if (std::fabs(value - whole) <= kWholeAngleTolerance) {
    // The cast also removes the sign of a negative zero: -1e-12 prints as 0°, not -0°.
    return std::to_string(static_cast<long long>(whole)) + "°";
  }
  return format_fixed(value, 1) + "°";
}

// ---- footing marks ---------------------------------------------------------------------

std::string _format_footing_base_mark(long long index) {
  std::string digits = std::to_string(std::max(0LL, index) + 1);
  // Pads one-digit numbers only: index 8 gives F-09 and index 9 gives F-10.
  if (digits.size() < 2) digits.insert(0, "0");
  return "F-" + digits;
}

std::string _normalize_footing_base_mark(const Json& value, long long fallback_index) {
  return column_family_mark(text_of(value), _format_footing_base_mark(fallback_index));
}

std::string _compose_footing_mark(const Json& base_mark, long long ordinal) {
  std::string base = trim(text_of(base_mark));
  if (base.empty()) base = "F";
  return base + "-" + std::to_string(std::max(1LL, ordinal));
}

std::string _format_footing_mark(long long index) {
  // The index picks the family, not the member: 2 gives F-03 and then F-03-1.
  return _compose_footing_mark(Json(_format_footing_base_mark(index)), 1);
}

// ---- X/Y direction and rotation --------------------------------------------------------

std::string _normalize_xy_direction(const Json& value, std::string_view default_value) {
  const std::string text = ascii_lower(trim(text_of(value)));
  if (text == "x" || text == "y") return text;
  // The default is normalised as well, so the result is x or y even when the caller passes
  // something else.
  return ascii_lower(trim(default_value)) == "y" ? "y" : "x";
}

double _rotation_from_xy_direction(const Json& value) { return _normalize_xy_direction(value) == "y" ? 90.0 : 0.0; }

std::string _xy_direction_from_rotation(double rotation_deg) {
  const double shifted = rotation_deg + 360.0;
  // Subtracting the floored multiple keeps the remainder in one half turn for negative angles too:
  // -90 becomes 270, then 90, which reads as y. 180 becomes 540, then 0, which reads as x.
  const double a = shifted - 180.0 * std::floor(shifted / 180.0);
  return std::fabs(a - 90.0) <= kRightAngleTolerance ? "y" : "x";
}

PointXY _rotate_point(const PointXY& point, double angle_deg) {
  // A non-finite angle counts as 0 and leaves the point where it is, instead of spreading NaN into
  // both coordinates.
  const double a = (std::isfinite(angle_deg) ? angle_deg : 0.0) * kRadiansPerDegree;
  const double c = std::cos(a);
  const double s = std::sin(a);
  // Cosine of 90 degrees is not exactly 0 in floating point, so (1, 0) turned by 90 lands very
  // close to (0, 1); compare results with a tolerance.
  return {point.x * c - point.y * s, point.x * s + point.y * c};
}

// ---- custom-profile outlines -----------------------------------------------------------

long long _custom_profile_insert_node_index(const Json& profile, long long point_count) {
  // With no points the upper bound of the clamp below would be -1, under its lower bound, which
  // std::clamp does not allow. The 0 returned then is not a usable index into an empty outline.
  if (point_count <= 0 || !profile.is_object()) return 0;
  const Json* value = find_key(profile, custom_profile_keys::insert_node_index.key);
  if (value == nullptr || (value->is_string() && value->get_ref<const std::string&>().empty())) {
    // This replaces the pointer even when the older key is missing, so an empty text with no older
    // key ends up as index 0.
    value = find_key(profile, custom_profile_keys::insert_node_index.older_names[0]);
  }
  const long long index = value ? _safe_int(*value, 0) : 0;
  // With 4 points, 7 becomes 3 and -1 becomes 0.
  return std::clamp(index, 0LL, point_count - 1);
}

// ---- footing template ------------------------------------------------------------------

// The template holds texts and numbers only, which the loop below writes.
static_assert(std::ranges::all_of(footing_row_keys::TEMPLATE, [](const KeyDescriptor* key) {
  // The last branch of the loop takes whatever is neither text nor whole, so without this check a
  // map key added to TEMPLATE would be written as a number.
  return key->type == KeyType::text || key->type == KeyType::whole || key->type == KeyType::real;
}));

Json _default_template_props() {
  Json props = Json::object();
  for (const KeyDescriptor* key : footing_row_keys::TEMPLATE) {
    // Indexing creates the entry and the reference fills it; nothing else is inserted before the
    // assignment, so the reference stays valid.
    Json& value = props[std::string(key->key)];
    if (key->type == KeyType::text) {
      value = std::string(key->text_default);
    } else if (key->type == KeyType::whole) {
      // The cast stores a JSON integer, so a default quantity is 1 and not 1.0.
      value = static_cast<long long>(key->number_default);
    } else {
      value = key->number_default;
    }
  }
  return props;
}

// ---- node keys -------------------------------------------------------------------------

std::string _node_key(double x, double y) { return format_node_key(x, y); }

PointXY _parse_node_key(std::string_view key) {
  const std::string_view text = trim_view(key);
  size_t separator = text.find('|');
  if (separator == std::string_view::npos) separator = text.find(',');
  if (separator != std::string_view::npos) {
    const auto x = parse_number(text.substr(0, separator));
    const auto y = parse_number(text.substr(separator + 1));
    if (x && y) return {*x, *y};
  }
  // No default point stands in for a bad key, and the message quotes the key untrimmed.
  throw InvalidInputError("Invalid node key: " + std::string(key));
}

// ---- axis geometry ---------------------------------------------------------------------

std::string _normalize_direction(std::string_view value) {
  std::string text = ascii_lower(trim(value));
  for (char& c : text) {
    // Lets "by-angle" and "By angle" match by_angle below.
    if (c == '-' || c == ' ' || c == '\t') c = '_';
  }
  if (text == "up" || text == "down" || text == "left" || text == "right" || text == "by_angle") return text;
  return "right";
}

PointXY _segment_vector(std::string_view direction, double length_m, double angle_deg) {
  // Written so that NaN fails the comparison and takes the minimum. A negative length does too, so
  // it never reverses the direction.
  const double length = (length_m >= kMinimumTypedAxisLength) ? length_m : kMinimumTypedAxisLength;
  const std::string kind = _normalize_direction(direction);
  if (kind == "left") return {-length, 0.0};
  if (kind == "up") return {0.0, length};
  if (kind == "down") return {0.0, -length};
  if (kind == "by_angle") {
    const double a = (std::isfinite(angle_deg) ? angle_deg : 0.0) * kRadiansPerDegree;
    return {length * std::cos(a), length * std::sin(a)};
  }
  return {length, 0.0};
}

std::string _segment_direction_from_points(const PointXY& start, const PointXY& end) {
  const double dx = end.x - start.x;
  const double dy = end.y - start.y;
  // Ties go to the horizontal: an offset of (2, 2) is right, and so is a zero offset.
  if (std::fabs(dx) >= std::fabs(dy)) return dx >= 0.0 ? "right" : "left";
  return dy >= 0.0 ? "up" : "down";
}

double _segment_angle_deg_from_points(const PointXY& start, const PointXY& end) {
  const double angle = std::atan2(end.y - start.y, end.x - start.x) / kRadiansPerDegree;
  // atan2 gives -180 for a leftward segment whose dy is negative zero; folding it to 180 leaves
  // one angle for that direction.
  return angle <= -180.0 ? 180.0 : angle;
}

double _distance_point_to_segment(const PointXY& point, const PointXY& start, const PointXY& end) {
  const double dx = end.x - start.x;
  const double dy = end.y - start.y;
  // Keeps the division below from dividing by a zero squared length.
  if (std::fabs(dx) < kDegenerateSegment && std::fabs(dy) < kDegenerateSegment) {
    return std::hypot(point.x - start.x, point.y - start.y);
  }
  // t is the projection onto the segment, held between its ends. For (0, 0) to (4, 0) and the
  // point (6, 3), 24 / 16 = 1.5 becomes 1, so the distance is measured to (4, 0), about 3.61.
  const double t = std::clamp(((point.x - start.x) * dx + (point.y - start.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(point.x - (start.x + t * dx), point.y - (start.y + t * dy));
}

std::optional<PointXY> _line_intersection(const PointXY& start_a, const PointXY& end_a, const PointXY& start_b,
                                          const PointXY& end_b, bool segment_only) {
  const double x1 = start_a.x, y1 = start_a.y, x2 = end_a.x, y2 = end_a.y;
  const double x3 = start_b.x, y3 = start_b.y, x4 = end_b.x, y4 = end_b.y;
  // The product scales with both segment lengths, so the tolerance is not an angle. For (0, 2)-(4,
  // 2) and (1, 0)-(1, 5), d is 20, a is -8 and b is 5, which gives the crossing (1, 2).
  const double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
  if (std::fabs(d) < kParallelTolerance) return std::nullopt;
  const double a = x1 * y2 - y1 * x2;
  const double b = x3 * y4 - y3 * x4;
  // The formula gives -0 for crossings on the zero lines; + 0.0 makes them +0, so a
  // crossing at an axis end keys the same node as the end.
  const PointXY crossing{(a * (x3 - x4) - (x1 - x2) * b) / d + 0.0, (a * (y3 - y4) - (y1 - y2) * b) / d + 0.0};
  if (!segment_only) return crossing;
  // The crossing already lies on both lines, so a box test is enough to place it within the
  // segments. An upright or level axis has a box of zero width or height, which rounding could
  // miss without the widening.
  const auto inside = [&](const PointXY& s, const PointXY& e) {
    return crossing.x >= std::min(s.x, e.x) - kCrossingBoxTolerance &&
           crossing.x <= std::max(s.x, e.x) + kCrossingBoxTolerance &&
           crossing.y >= std::min(s.y, e.y) - kCrossingBoxTolerance &&
           crossing.y <= std::max(s.y, e.y) + kCrossingBoxTolerance;
  };
  if (!inside(start_a, end_a) || !inside(start_b, end_b)) return std::nullopt;
  return crossing;
}

std::optional<std::string> _segment_axis_kind(const Json& segment) {
  // Uses the end points, not the stored angle_deg. Adding 360 makes the angle positive, so fmod
  // cannot return a negative remainder and an axis drawn downwards (-90) reads like one drawn
  // upwards.
  const double angle = _segment_angle_deg_from_points(axis_start(segment), axis_end(segment)) + 360.0;
  const double a = std::fmod(angle, 180.0);
  if (std::fabs(a - 90.0) <= kAxisKindToleranceDeg) return "x";
  // Level axes sit at both ends of the half-turn range: 2 stays 2, while -2 becomes 178, so both
  // ends are tested.
  if (a <= kAxisKindToleranceDeg || std::fabs(a - 180.0) <= kAxisKindToleranceDeg) return "y";
  return std::nullopt;
}

// ---- axis rows -------------------------------------------------------------------------

PointXY axis_start(const Json& row) { return rows::read_axis_row(row).start; }

PointXY axis_end(const Json& row) { return rows::read_axis_row(row).end; }

Json _segments_from_axes(const Json& x_axes, const Json& y_axes) {
  const std::vector<double> xs = axis_positions(x_axes);
  const std::vector<double> ys = axis_positions(y_axes);
  const double min_x = xs.front(), max_x = xs.back();
  const double min_y = ys.front(), max_y = ys.back();
  // For x [0, 4] and y [0, 3] the rows are (0, 0)-(0, 3), (4, 0)-(4, 3), (0, 0)-(4, 0) and (0,
  // 3)-(4, 3).
  Json rows = Json::array();
  for (double x : xs) {
    rows.push_back(axis_row({x, min_y}, {x, max_y}, "up", std::max(kMinimumTypedAxisLength, max_y - min_y), 90.0));
  }
  for (double y : ys) {
    rows.push_back(axis_row({min_x, y}, {max_x, y}, "right", std::max(kMinimumTypedAxisLength, max_x - min_x), 0.0));
  }
  return rows;
}

double axis_span_m(const Json& positions) {
  const std::vector<double> xs = axis_positions(positions);
  // An empty list spans 6, from the default positions, and a single position spans 0.
  return xs.back() - xs.front();
}

Json _normalize_axis_segments(const Json& rows) {
  Json normalised = Json::array();
  if (!rows.is_array()) return normalised;
  for (const Json& row : rows) {
    const rows::AxisRow axis = rows::read_axis_row(row);
    const double length = std::hypot(axis.end.x - axis.start.x, axis.end.y - axis.start.y);
    // The negated test also drops a NaN length. Later rows move up when one is dropped, so an
    // index into the input may not fit the result.
    if (!(length >= kMinimumAxisLength)) continue;
    // A stored direction wins over the one derived from the points, and so does a stored angle;
    // only the length is always measured afresh.
    const std::string kind =
        _normalize_direction(axis.direction.value_or(_segment_direction_from_points(axis.start, axis.end)));
    normalised.push_back(axis_row(axis.start, axis.end, kind, length,
                                  axis.angle_deg.value_or(_segment_angle_deg_from_points(axis.start, axis.end))));
  }
  return normalised;
}

std::vector<long long> _normalize_node_axes(const Json& values) {
  std::vector<long long> indices;
  if (!values.is_array()) return indices;
  for (const Json& value : values) {
    if (value.is_string() && trim(value.get_ref<const std::string&>()).empty()) continue;
    // The default -1 makes unreadable entries fail the same test as negative ones, so they are not
    // mistaken for axis 0. [2, -1, 2.7] gives [2, 2].
    const long long index = _safe_int(value, -1);
    if (index >= 0) indices.push_back(index);
  }
  return indices;
}

}  // namespace kalvoro::geometry::grid_sketch
