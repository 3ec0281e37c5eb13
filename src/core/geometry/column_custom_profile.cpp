/*
 * Turns loosely stored profile maps into outlines that can be measured. Two readers share the
 * unit-square scaling: one takes the bare outline for section area and perimeter, the other builds
 * a whole record with sizes, insert vertex and texts for the editor. Outlines are handled as
 * vertex lists whose last side runs back to the first vertex, so a repeated closing point is
 * stripped before vertices are counted for a record. Sizes in metres travel apart from the points,
 * which matter only by their proportions. The functions hold no state between calls.
 */
#include "core/geometry/column_custom_profile.h"

#include <algorithm>
#include <cmath>

#include "core/common/convert.h"
#include "core/common/custom_profile_keys.h"
#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro {
namespace {

namespace keys = custom_profile_keys;

// Spans at or below this count as flat; it is compared in the units of the incoming points, before
// any scaling.
constexpr double kSpanTolerance = 1e-9;

// Scales x and y separately, so the outline's own aspect ratio is lost here and comes back only
// when a caller multiplies by width and depth. A flat outline is refused because its span would be
// the divisor. An x of 0.35 in an outline running from 0.1 to 0.8 becomes 0.25 / 0.7, about 0.357.
ProfilePoints unit_square(const ProfilePoints& points) {
  if (points.size() < 3) return {};
  double min_x = points[0][0], max_x = points[0][0], min_y = points[0][1], max_y = points[0][1];
  for (const auto& [x, y] : points) {
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }
  const double span_x = max_x - min_x;
  const double span_y = max_y - min_y;
  if (span_x <= kSpanTolerance || span_y <= kSpanTolerance) return {};
  ProfilePoints result;
  result.reserve(points.size());
  for (const auto& [x, y] : points) result.push_back({(x - min_x) / span_x, (y - min_y) / span_y});
  return result;
}

}  // namespace

// Writes the current key names only, so a value read under an older name comes out under its
// present one.
Json CustomProfileRecord::to_json() const {
  Json point_list = Json::array();
  for (const auto& [x, y] : points) point_list.push_back(Json::array({x, y}));
  return Json{{keys::id.key, id},
              {keys::profile_name.key, profile_name},
              {keys::shape_type.key, shape_type},
              {keys::points.key, point_list},
              {keys::width_m.key, width_m},
              {keys::depth_m.key, depth_m},
              {keys::insert_node_index.key, insert_node_index}};
}

ProfilePoints normalized_custom_profile_points(const Json& profile) {
  const Json* points = find_key(profile, keys::points.key);
  if (points == nullptr || !points->is_array()) return {};
  ProfilePoints kept;
  for (const Json& entry : *points) {
    if (!entry.is_array() || entry.size() < 2) continue;
    auto x = to_optional_double(entry[0]);
    auto y = to_optional_double(entry[1]);
    if (x && y) kept.push_back({*x, *y});
  }
  // A closing copy is not stripped here; in the section metrics it only adds a side of zero
  // length.
  return unit_square(kept);
}

SectionMetrics custom_profile_section_metrics(const Json& profile, double width, double depth) {
  // With 0.0 as the first argument, std::max also turns a NaN into 0, which then leads to the
  // empty result.
  width = std::max(0.0, width);
  depth = std::max(0.0, depth);
  if (width == 0.0 || depth == 0.0) return {};
  const ProfilePoints unit = normalized_custom_profile_points(profile);
  if (unit.size() < 3) return {width * depth, 2.0 * (width + depth)};
  // The vertices are stretched before measuring, because a perimeter cannot be scaled afterwards
  // when width and depth differ. The default L at 0.4 x 0.4 m has its inner corner at 0.143 m,
  // giving 0.16 - 0.257 x 0.257, about 0.094 m2, and a perimeter of 1.6 m.
  double twice_area = 0.0;
  double perimeter = 0.0;
  for (std::size_t i = 0; i < unit.size(); ++i) {
    const ProfilePoint& a = unit[i];
    const ProfilePoint& b = unit[(i + 1) % unit.size()];
    const double ax = a[0] * width, ay = a[1] * depth;
    const double bx = b[0] * width, by = b[1] * depth;
    twice_area += ax * by - bx * ay;
    perimeter += std::hypot(bx - ax, by - ay);
  }
  // The shoelace sum is negative for a clockwise outline, so its sign is dropped and the drawing
  // direction does not matter.
  return {std::fabs(twice_area) / 2.0, perimeter};
}

}  // namespace kalvoro

namespace kalvoro::custom_profile {

double _m_to_mm_value(const Json& value) { return std::max(0.0, _safe_float(value) * 1000.0); }

double _mm_to_m_value(const Json& value) { return std::max(0.0, _safe_float(value) / 1000.0); }

std::string _mm_text_from_m(double value_m) { return format_fixed(value_m * 1000.0, 0); }

std::string _normalize_profile_name(const Json& value) {
  if (value.is_null()) return "";
  return trim(to_text(value));
}

// The tolerance applies to each axis on its own, not to the distance between the points.
bool _is_same_point(const ProfilePoint& a, const ProfilePoint& b, double tolerance) {
  return std::fabs(a[0] - b[0]) <= tolerance && std::fabs(a[1] - b[1]) <= tolerance;
}

// Removes at most one closing copy. Two coinciding points therefore shrink to one, while a single
// point stays as it is.
ProfilePoints _boundary_points(const ProfilePoints& points) {
  ProfilePoints result = points;
  if (result.size() >= 2 && _is_same_point(result.front(), result.back())) result.pop_back();
  return result;
}

// Takes JSON numbers only and skips other entries, so positions in the result may differ from
// those in the list.
ProfilePoints _boundary_points(const Json& points) {
  ProfilePoints kept;
  if (!points.is_array()) return kept;
  for (const Json& entry : points) {
    if (!entry.is_array() || entry.size() < 2 || !entry[0].is_number() || !entry[1].is_number()) continue;
    kept.push_back({entry[0].get<double>(), entry[1].get<double>()});
  }
  return _boundary_points(kept);
}

std::array<double, 4> _bounds_from_points(const ProfilePoints& points) {
  const ProfilePoints boundary = _boundary_points(points);
  if (boundary.empty()) return {0.0, 0.0, 0.0, 0.0};
  std::array<double, 4> bounds{boundary[0][0], boundary[0][1], boundary[0][0], boundary[0][1]};
  for (const auto& [x, y] : boundary) {
    bounds[0] = std::min(bounds[0], x);
    bounds[1] = std::min(bounds[1], y);
    bounds[2] = std::max(bounds[2], x);
    bounds[3] = std::max(bounds[3], y);
  }
  return bounds;
}

// The last vertex is joined to the first by the modulo. A closing copy would add a zero term, so
// lists with and without one give the same area.
double _polygon_area(const ProfilePoints& points) {
  if (points.size() < 3) return 0.0;
  double twice_area = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const ProfilePoint& a = points[i];
    const ProfilePoint& b = points[(i + 1) % points.size()];
    twice_area += a[0] * b[1] - b[0] * a[1];
  }
  return std::fabs(twice_area) / 2.0;
}

ProfilePoints _normalize_points_to_profile_bounds(const ProfilePoints& points) {
  return unit_square(_boundary_points(points));
}

// The outline starts 0.1 in from both axes and does not fill the unit square, so it has to go
// through _normalize_points_to_profile_bounds before being multiplied by a size.
ProfilePoints _default_l_profile_points() {
  return {{0.1, 0.1}, {0.8, 0.1}, {0.8, 0.35}, {0.35, 0.35}, {0.35, 0.8}, {0.1, 0.8}};
}

// The wide bar lies at the low y end and the stem, from x 0.38 to 0.62, rises from its middle.
ProfilePoints _default_t_profile_points() {
  return {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.35}, {0.62, 0.35}, {0.62, 0.9}, {0.38, 0.9}, {0.38, 0.35}, {0.1, 0.35}};
}

namespace {

// A size read from the key, else its older name, whichever first converts; else the
// default, never below the key's least.
double profile_size(const Json& profile, const KeyDescriptor& key) {
  std::optional<double> size;
  if (const Json* value = find_key(profile, key.key)) size = to_optional_double(*value);
  if (!size) {
    if (const Json* value = find_key(profile, key.older_names[0])) size = to_optional_double(*value);
  }
  return std::max(key.range.min, size.value_or(key.number_default));
}

}  // namespace

std::optional<CustomProfileRecord> _normalize_custom_profile(const Json& profile) {
  if (!profile.is_object()) return std::nullopt;
  ProfilePoints points;
  if (const Json* entries = find_key(profile, keys::points.key); entries && entries->is_array()) {
    for (const Json& entry : *entries) {
      if (!entry.is_array() || entry.size() < 2) continue;
      // An entry with a coordinate that does not read is still kept as a vertex, unlike in
      // normalized_custom_profile_points, which drops it.
      points.push_back({_safe_float(entry[0]), _safe_float(entry[1])});
    }
  }
  // The closing copy must go before the count, or two vertices and a copy would pass as three; the
  // insert index is also limited by this shorter list.
  points = _boundary_points(points);
  if (points.size() < 3) return std::nullopt;

  CustomProfileRecord record;
  record.points = points;
  record.width_m = profile_size(profile, keys::width_m);
  record.depth_m = profile_size(profile, keys::depth_m);

  std::optional<double> index;
  if (const Json* value = find_key(profile, keys::insert_node_index.key)) index = to_optional_double(*value);
  if (!index) {
    const Json* value = find_key(profile, keys::insert_node_index.older_names[0]);
    if (value) index = to_optional_double(*value);
  }
  // Clamping happens while the value is still a double, so a huge stored number cannot overflow
  // the cast. With six vertices 2.9 gives 2, 9 gives 5 and -1 gives 0. The upper bound is at least
  // 2 because shorter outlines have already returned.
  const double clamped = std::clamp(std::trunc(index.value_or(0.0)), 0.0, static_cast<double>(points.size() - 1));
  record.insert_node_index = static_cast<long long>(clamped);

  if (const Json* id = find_key(profile, keys::id.key)) record.id = to_int(*id, 0);
  if (const Json* name = find_key(profile, keys::profile_name.key)) {
    record.profile_name = _normalize_profile_name(*name);
  }
  // A missing or null shape leaves the record's own default in place; a blank text takes the
  // default of the key.
  if (const Json* shape = find_key(profile, keys::shape_type.key); shape && !shape->is_null()) {
    std::string text = trim(to_text(*shape));
    record.shape_type = text.empty() ? std::string(keys::shape_type.text_default) : text;
  }
  return record;
}

Json normalize_custom_profile_json(const Json& profile) {
  auto record = _normalize_custom_profile(profile);
  return record ? record->to_json() : Json(nullptr);
}

}  // namespace kalvoro::custom_profile
