#pragma once
// Custom column cross-sections: the profile record, its normalisation and the small
// geometry the column calculations and the column sketches share.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/common/convert.h"
#include "core/common/json.h"

namespace kalvoro {

using ProfilePoint = std::array<double, 2>;
using ProfilePoints = std::vector<ProfilePoint>;

// A custom cross-section as the profile editor, the sketches and the store hold it.
// `points` are the vertices in drawing order without a closing copy; the editor writes
// them as fractions of the bounding box, but readers re-normalise them, so only their
// proportions count.
struct CustomProfileRecord {
  long long id = 0;  // library row id, 0 when not linked to one
  std::string profile_name;
  std::string shape_type = "polygon";
  ProfilePoints points;
  double width_m = 0.4;
  double depth_m = 0.4;
  long long insert_node_index = 0;  // the vertex that sits on the column's grid node

  Json to_json() const;
};

// The outline of a profile map mapped into the unit square: every entry of `points`
// that is a list whose first two values read as reals; fewer than three points or a
// span of at most 1e-9 in x or y gives an empty list. Calculations and drawings use it.
ProfilePoints normalized_custom_profile_points(const Json& profile);

struct SectionMetrics {
  double area = 0.0;       // m2
  double perimeter = 0.0;  // m
};

// Area and perimeter of a profile stretched to width x depth (m). A width or depth of 0
// gives 0 and 0; a profile without a usable outline gives the rectangle.
SectionMetrics custom_profile_section_metrics(const Json& profile, double width, double depth);

}  // namespace kalvoro

// The profile editor's module helpers.
namespace kalvoro::custom_profile {

using kalvoro::_safe_float;  // the common reader (core/common/convert.h)
// Metres to millimetres and back, never below 0; unreadable values count as 0.
double _m_to_mm_value(const Json& value);
double _mm_to_m_value(const Json& value);
// Millimetres of a length in metres as whole-number text, rounded half to even ("143").
std::string _mm_text_from_m(double value_m);
std::string _normalize_profile_name(const Json& value);

// The record of a profile map, or nothing when it has fewer than three vertices.
std::optional<CustomProfileRecord> _normalize_custom_profile(const Json& profile);
// The same as a map, or null.
Json normalize_custom_profile_json(const Json& profile);

ProfilePoints _default_l_profile_points();
ProfilePoints _default_t_profile_points();

double _polygon_area(const ProfilePoints& points);
ProfilePoints _normalize_points_to_profile_bounds(const ProfilePoints& points);
bool _is_same_point(const ProfilePoint& a, const ProfilePoint& b, double tolerance = 1e-6);
// Entries that are lists of at least two numbers, without the closing copy.
ProfilePoints _boundary_points(const Json& points);
ProfilePoints _boundary_points(const ProfilePoints& points);
// (min x, min y, max x, max y); all zero for no points.
std::array<double, 4> _bounds_from_points(const ProfilePoints& points);

}  // namespace kalvoro::custom_profile
