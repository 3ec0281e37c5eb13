/*
 * Reads loosely typed sketch rows into definite numbers, texts, node keys and segment codes.
 * Unreadable input mostly turns into a default, while the strict node key parser throws. The
 * readers build on each other: an absent key becomes null, the converters turn null into a
 * default, and the main-column and finish readers apply their own rules on top. Node keys made
 * from coordinates are matched as text against the keys stored on columns, so both sides need the
 * same format. Nothing is kept between calls, and only the single-row base mark backfill changes
 * its argument.
 */
#include "core/geometry/segment_rows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/node_keys.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::segment {

namespace mk = rows::marker_keys;
namespace fk = rows::finish_assignment_keys;

namespace {

// Whole millimetres beyond this are no real length; it keeps the cast defined.
constexpr double kLargestMillimetres = 9.0e15;

// The units a numeric text may carry, removed in this order.
constexpr std::string_view kNumericTextUnits[] = {"m2/sak", "m2", "sak", "kg", "mm"};

// Lets hand-typed words match the fixed lower-case ones below: " Left " compares as "left".
std::string trimmed_lower_text(const Json& value) { return ascii_lower(trim(to_text(value))); }

long long whole_millimetres(double metres) {
  // Under the default rounding mode halves go to the even number: 0.0125 m is 12.5 mm and gives
  // 12, 0.0135 m gives 14.
  const double mm = std::nearbyint(std::max(0.0, metres) * 1000.0);
  return static_cast<long long>(std::min(mm, kLargestMillimetres));
}

}  // namespace

// ---- tolerant converters ----------------------------------------------------------

std::optional<double> _safe_float(const Json& value, std::optional<double> default_value) {
  const std::optional<double> number = to_optional_double(value);
  return number ? number : default_value;
}

long long _safe_index(const Json& value, long long default_value) {
  if (value.is_string()) {
    std::string_view text = trim_view(value.get_ref<const std::string&>());
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be consumed, which turns away "3a" and "2.0"; a number too large for
    // long long fails through the error code. Each gives the default instead of a partial value.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
      return default_value;
    }
    return parsed;
  }
  // Null, arrays and maps stop here, so only numbers and booleans reach the truncating conversion.
  if (!value.is_number() && !value.is_boolean()) return default_value;
  return to_int(value, default_value);
}

double _clamp_ratio(const Json& value, double default_value) {
  // The default passes through the clamp as well, so the result is within 0..1 whatever the caller
  // supplies.
  return std::clamp(_safe_float(value, default_value), 0.0, 1.0);
}

double _parse_numeric_text(const Json& value, double default_value) {
  // A number is its own text; a zero number counts as empty, as false does.
  if (value.is_number()) {
    const double number = _safe_float(value, 0.0);
    return number == 0.0 ? default_value : number;
  }
  if (!value.is_string()) return default_value;
  std::string text = ascii_lower(trim(value.get_ref<const std::string&>()));
  if (text.empty()) return default_value;
  text = replace_all(std::move(text), ",", ".");
  // The compound unit has to go first. Removing "m2" and "sak" on their own from "2.5 m2/sak"
  // would leave a stray "/" and the text would no longer be a plain number.
  for (std::string_view unit : kNumericTextUnits) text = replace_all(std::move(text), unit, "");
  // A zero that was parsed is kept, so the text "0" gives 0 while the number 0 gives the default.
  return parse_number(text).value_or(default_value);
}

Json _copy_rows(const Json& rows) { return rows.is_array() ? rows : Json::array(); }

const Json& _row_value(const Json& row, std::string_view key) {
  // One constant null shared by all calls, so a reference can be returned for a missing key too. A
  // reference to a present value points into the row and lasts only as long as that value stays in
  // place.
  static const Json absent;
  const Json* value = find_key(row, key);
  return value ? *value : absent;
}

double _row_float(const Json& row, std::string_view key, double default_value) {
  return _safe_float(_row_value(row, key), default_value);
}

std::string _first_text(const Json& row, std::string_view key, std::string_view alternate_key) {
  for (std::string_view name : {key, alternate_key}) {
    std::string text = to_text(_row_value(row, name));
    // Only an empty text moves on to the alternate key. A text of blanks is returned as it is, so
    // callers that care must trim it.
    if (!text.empty()) return text;
  }
  return {};
}

bool _has_value(const Json& row, std::string_view key) {
  const Json* value = find_key(row, key);
  if (value == nullptr || value->is_null()) return false;
  // The number 0 and false count as values; only null and blank texts do not.
  return !value->is_string() || !trim_view(value->get_ref<const std::string&>()).empty();
}

// ---- length units -----------------------------------------------------------------

long long _mm_value_from_m(const Json& value_m, long long minimum_mm) {
  // The minimum is applied after rounding: 0.0004 m rounds to 0 and a minimum of 1 raises it to 1.
  return std::max(whole_millimetres(_safe_float(value_m, 0.0)), minimum_mm);
}

double _length_input_to_m(const Json& value_mm) {
  // Nothing is rounded in this direction: 12.5 mm gives 0.0125 m.
  return std::max(0.0, _safe_float(value_mm, 0.0)) / 1000.0;
}

std::string _format_mm_text(const Json& value_m) {
  return std::to_string(whole_millimetres(_safe_float(value_m, 0.0))) + " mm";
}

// ---- node keys --------------------------------------------------------------------

std::string _node_key(double x, double y) { return format_node_key(x, y); }

PointXY _parse_node_key(std::string_view key) { return parse_node_key_strict(key); }

std::pair<std::string, std::string> _segment_node_keys(const Json& row) {
  namespace k = rows::segment_keys;
  // Both ends go through the same formatter as every other key, since segments are joined by
  // comparing these texts and not by measuring distance.
  return {_node_key(rows::read_number(row, k::start_x, 0.0), rows::read_number(row, k::start_y, 0.0)),
          _node_key(rows::read_number(row, k::end_x, 0.0), rows::read_number(row, k::end_y, 0.0))};
}

// ---- families and codes -----------------------------------------------------------

std::string _segment_base_mark(const Json& row, std::string_view default_mark, BlankBaseMark blank) {
  return rows::segment_base_mark(row, default_mark, blank);
}

Json _backfill_segment_base_marks(const Json& rows, std::string_view fallback_mark) {
  Json result = _copy_rows(rows);
  // The backfill writes in place, so it runs on the copy and the caller's rows stay as they were.
  for (Json& row : result) _backfill_segment_base_mark(row, fallback_mark);
  return result;
}

void _backfill_segment_base_mark(Json& row, std::string_view fallback_mark) {
  if (!row.is_object()) return;
  std::string fallback = trim(fallback_mark);
  if (fallback.empty()) fallback = kDefaultSegmentMark;
  // The mark is written even where one exists, which replaces it with its resolved form. Entries
  // that are not maps were turned away above, as they cannot hold a key.
  row[rows::segment_keys::base_mark.key] = _segment_base_mark(row, fallback);
}

long long _segment_family_ordinal(const Json& rows, long long segment_index,
                                  std::string_view default_mark, BlankBaseMark blank) {
  const long long count = rows.is_array() ? static_cast<long long>(rows.size()) : 0;
  // Outside the list there is no family to count, so the position stands in: index 7 gives 8, and
  // a negative index gives 1.
  if (segment_index < 0 || segment_index >= count) return std::max(1LL, segment_index + 1);
  const std::string mark = _segment_base_mark(rows[static_cast<size_t>(segment_index)], default_mark, blank);
  long long ordinal = 0;
  // The row itself is included, so the count starts at 1. For marks MW, B, MW, index 2 gives 2.
  // Every call scans from the start; _segment_codes avoids that when all codes are wanted.
  for (long long i = 0; i <= segment_index; ++i) {
    if (_segment_base_mark(rows[static_cast<size_t>(i)], default_mark, blank) == mark) ++ordinal;
  }
  return ordinal;
}

std::string _segment_code_from_rows(const Json& rows, long long segment_index,
                                    std::string_view default_mark, BlankBaseMark blank) {
  const long long count = rows.is_array() ? static_cast<long long>(rows.size()) : 0;
  if (segment_index >= 0 && segment_index < count) {
    return _segment_base_mark(rows[static_cast<size_t>(segment_index)], default_mark, blank) + "-" +
           std::to_string(_segment_family_ordinal(rows, segment_index, default_mark, blank));
  }
  std::string fallback = trim(default_mark);
  if (fallback.empty()) fallback = kDefaultSegmentMark;
  return fallback + "-" + std::to_string(segment_index + 1);
}

std::vector<std::string> _segment_codes(const Json& rows, std::string_view default_mark, BlankBaseMark blank) {
  std::vector<std::string> codes;
  if (!rows.is_array()) return codes;
  codes.reserve(rows.size());
  // Keeps a running count per mark, so MW, B, MW gives MW-1, B-1, MW-2 in a single pass.
  std::map<std::string, long long> ordinals;
  for (const Json& row : rows) {
    std::string mark = _segment_base_mark(row, default_mark, blank);
    // The count must be taken before the next line moves the mark's text away.
    const long long ordinal = ++ordinals[mark];
    codes.push_back(std::move(mark) + "-" + std::to_string(ordinal));
  }
  return codes;
}

// ---- markers ----------------------------------------------------------------------

long long _marker_host_index(const Json& row) { return _safe_index(_row_value(row, mk::segment_index.key), -1); }

// ---- main columns -----------------------------------------------------------------

std::string _main_column_node_key(const Json& row) {
  return _first_text(row, mk::node_key.key, mk::node_key.older_names[0]);
}

std::string _main_column_host_mode(const Json& row) {
  const std::string mode = ascii_lower(trim(_first_text(row, mk::host_mode.key, mk::host_mode.older_names[0])));
  // Any other word counts as not given, and the presence of a node key decides instead. A
  // recognised "segment" stands even when the row has a node key.
  if (mode == "node" || mode == "segment") return mode;
  return trim(_main_column_node_key(row)).empty() ? "segment" : "node";
}

std::string _main_column_effective_node_key(const Json& row, const Json& segments,
                                            double endpoint_tolerance) {
  std::string key = trim(_main_column_node_key(row));
  // A stored key wins whatever the host mode says, and it is not checked against the segments.
  if (!key.empty()) return key;
  // A column in node mode without a key has no node; its ratio is not used to find one.
  if (_main_column_host_mode(row) == "node") return {};
  const long long index = _marker_host_index(row);
  if (!segments.is_array() || index < 0 || index >= static_cast<long long>(segments.size())) return {};
  // A missing ratio reads as 0.5, the middle of the host, and so gives no end node at the default
  // tolerance.
  const double ratio = _clamp_ratio(_row_value(row, mk::position_ratio.key), 0.5);
  const Json& host = segments[static_cast<size_t>(index)];
  // The tolerance is a share of the host's length, not a distance: 0.001 on a 10 m segment is 1
  // cm. Ratio 0.0005 gives the start node and 0.9995 the end node.
  if (ratio <= endpoint_tolerance) return _segment_node_keys(host).first;
  if (ratio >= 1.0 - endpoint_tolerance) return _segment_node_keys(host).second;
  return {};
}

double _normalize_rotation_deg(const Json& value, double default_value) {
  const double angle = _safe_float(value, default_value);
  // The shift by 180 moves the wanted range to 0..360 for the remainder. 270 becomes 450, leaves
  // 90 and ends at -90.
  double wrapped = std::fmod(angle + 180.0, 360.0);
  // std::fmod keeps the sign of its first argument, so angles below -180 leave a negative
  // remainder. -270 leaves -90, is lifted to 270 and ends at 90.
  if (wrapped < 0.0) wrapped += 360.0;
  wrapped -= 180.0;
  // A half turn comes out as -180 from either direction. Writing it as 180 gives it one form, and
  // the tolerance catches values that rounding left just beside it.
  return std::fabs(wrapped + 180.0) <= kRotationWrapTolerance ? 180.0 : wrapped;
}

double _main_column_rotation_deg(const Json& row) {
  // A null or blank rotation counts as not given, so the camel-case key and then the axis
  // decide; a rotation of 0 is given.
  for (std::string_view key : {mk::rotation_deg.key, mk::rotation_deg.older_names[0]}) {
    // The first key with a value is final. Unreadable text there gives 0, and neither the older
    // key nor the axis is consulted.
    if (_has_value(row, key)) return _normalize_rotation_deg(_row_value(row, key), 0.0);
  }
  return trimmed_lower_text(_row_value(row, mk::axis.key)) == "y" ? 90.0 : 0.0;
}

MainColumnSize _main_column_size_mm(const Json& row, double default_width_mm,
                                    double default_depth_mm) {
  // No limit is applied, so a stored negative size comes through and the caller has to handle it.
  return {_row_float(row, mk::width_mm.key, default_width_mm), _row_float(row, mk::depth_mm.key, default_depth_mm)};
}

// ---- finish assignments -----------------------------------------------------------

std::string _normalize_finish_side_label(const Json& value) {
  const std::string side = trimmed_lower_text(value);
  if (side == "a" || side == "left" || side == "side_a") return "side_a";
  if (side == "b" || side == "right" || side == "side_b") return "side_b";
  return "both";
}

std::string _finish_side_text(std::string_view side) {
  // Going through the normaliser lets short forms work as well: "left" gives "Side A".
  const std::string label = _normalize_finish_side_label(Json(side));
  if (label == "side_a") return "Side A";
  if (label == "side_b") return "Side B";
  return "2 Sides";
}

Json _normalize_finish_assignments(const Json& rows) {
  std::vector<std::pair<long long, Json>> kept;
  if (rows.is_array()) {
    for (const Json& source : rows) {
      if (!source.is_object()) continue;
      const long long index = _safe_index(_row_value(source, fk::segment_index.key.data()), -1);
      // Without a usable index the row belongs to no segment and is dropped, not moved to segment
      // 0.
      if (index < 0) continue;
      // Working on a full copy carries keys not handled here into the result.
      Json row = source;
      // Both lambdas read the row through a reference, so they must not be called after it is
      // moved into the kept list. A mode is only trimmed and lower-cased; an unknown word passes
      // through.
      const auto height_mode = [&row](std::string_view key, const char* blank_mode) {
        const std::string mode = trimmed_lower_text(_row_value(row, key));
        return mode.empty() ? std::string(blank_mode) : mode;
      };
      const auto at_least_zero = [&row](std::string_view key, double default_value) {
        // The default replaces only a missing or unreadable number. A stored 0 stays 0 and a
        // negative one becomes 0.
        return std::max(0.0, _row_float(row, key, default_value));
      };
      row[fk::segment_index.key.data()] = index;
      row[fk::acian_enabled.key.data()] = to_bool(_row_value(row, fk::acian_enabled.key.data()), false);
      row[fk::acian_side.key.data()] = _normalize_finish_side_label(_row_value(row, fk::acian_side.key.data()));
      row[fk::acian_height_mode.key.data()] = height_mode(fk::acian_height_mode.key.data(), "full_wall");
      row[fk::acian_custom_height_m.key.data()] = at_least_zero(fk::acian_custom_height_m.key.data(), 0.0);
      // A stored coverage of 0 is not replaced by 20, so code that divides by it has to allow for
      // 0.
      row[fk::acian_coverage_per_bag.key.data()] = at_least_zero(fk::acian_coverage_per_bag.key.data(), 20.0);
      row[fk::wall_finish_enabled.key.data()] = to_bool(_row_value(row, fk::wall_finish_enabled.key.data()), false);
      // Only a missing side takes side A; a side that is there but blank means both.
      row[fk::wall_finish_side.key.data()] =
          has_key(row, fk::wall_finish_side.key.data())
              ? _normalize_finish_side_label(_row_value(row, fk::wall_finish_side.key.data()))
              : std::string("side_a");
      // The blank mode differs between the two finishes: this one falls back to a custom height,
      // the other to the full wall.
      row[fk::wall_finish_height_mode.key.data()] =
          height_mode(fk::wall_finish_height_mode.key.data(), "custom_height");
      row[fk::wall_finish_custom_height_m.key.data()] = at_least_zero(fk::wall_finish_custom_height_m.key.data(), 0.0);
      for (const char* key : {fk::wall_finish_template_mark.key.data(), fk::wall_finish_material.key.data(),
                              fk::wall_finish_size_label.key.data()}) {
        // Each of these keys is present as trimmed text afterwards, even if the source row lacked
        // it.
        row[key] = trim(to_text(_row_value(row, key)));
      }
      row[fk::wall_finish_waste.key.data()] = at_least_zero(fk::wall_finish_waste.key.data(), 0.0);
      row[fk::wall_finish_coverage_per_bag.key.data()] =
          at_least_zero(fk::wall_finish_coverage_per_bag.key.data(), 4.0);
      kept.emplace_back(index, std::move(row));
    }
  }
  // Stability matters: rows sharing a segment index keep their input order, and
  // _finish_assignment_map relies on that to let the last one win.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Json result = Json::array();
  for (auto& entry : kept) result.push_back(std::move(entry.second));
  return result;
}

std::map<long long, Json> _finish_assignment_map(const Json& rows) {
  std::map<long long, Json> by_segment;
  for (const Json& row : _normalize_finish_assignments(rows)) {
    // Normalising has written the index as an integer on every row, so the lookup and the typed
    // read cannot fail. Assigning through the key overwrites an earlier row for the same segment.
    by_segment[row[fk::segment_index.key.data()].get<long long>()] = row;
  }
  return by_segment;
}

}  // namespace kalvoro::geometry::segment
