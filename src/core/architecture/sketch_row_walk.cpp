/*
 * Turns sketch rows into line segments laid end to end. walk_sketch_rows keeps a cursor at the end
 * of the last kept row: a row with coordinates goes where they say, another starts at the cursor
 * and follows its direction and length. The rules decide how unknown directions and rows that are
 * not maps are treated.
 */
#include "core/architecture/sketch_row_walk.h"

#include <fmt/format.h>

#include <cmath>

#include "core/architecture/architecture_values.h"
#include "core/common/convert.h"
#include "core/common/errors.h"

namespace kalvoro::architecture {

namespace {

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

bool has_coordinates(const Json& row) {
  return has_key(row, "start_x") && has_key(row, "start_y") && has_key(row, "end_x") && has_key(row, "end_y");
}

geometry::PointXY direction_vector(const Json& row, const SketchRowWalkRules& rules) {
  const std::string direction = _lower_text(_safe_text(_payload_value(row, "direction"), "right"));
  if (direction == "right") return {1.0, 0.0};
  if (direction == "left") return {-1.0, 0.0};
  if (direction == "up") return {0.0, 1.0};
  if (direction == "down") return {0.0, -1.0};
  if (!rules.unknown_direction_by_angle) return {1.0, 0.0};
  const double angle = _safe_float(_payload_value(row, "angle_deg"), 0.0) * kDegreesToRadians;
  return {std::cos(angle), std::sin(angle)};
}

}  // namespace

const Json& _require_sketch_row(const Json& row, std::size_t position, const char* list_key) {
  if (row.is_object()) return row;
  // position counts from 0, the message from 1.
  throw InvalidInputError(
      fmt::format("Baris ke-{} pada {} tidak valid: harus berupa objek", position + 1, list_key));
}

std::vector<WalkedSketchRow> walk_sketch_rows(const Json& rows, const SketchRowWalkRules& rules) {
  std::vector<WalkedSketchRow> walked;
  if (!rows.is_array()) return walked;
  walked.reserve(rows.size());
  geometry::PointXY cursor;
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const Json& row = rows[position];
    if (!row.is_object()) {
      if (rules.skip_rows_that_are_not_maps) continue;
      _require_sketch_row(row, position, rules.list_key);
    }
    geometry::PointXY start = cursor;
    geometry::PointXY end;
    if (has_coordinates(row)) {
      // A start coordinate that gives no number falls back to the cursor, an end one to the start.
      start = {_safe_float(_payload_value(row, "start_x"), cursor.x), _safe_float(_payload_value(row, "start_y"), cursor.y)};
      end = {_safe_float(_payload_value(row, "end_x"), start.x), _safe_float(_payload_value(row, "end_y"), start.y)};
    } else {
      const geometry::PointXY vector = direction_vector(row, rules);
      const double length = std::max(0.0, _safe_float(_payload_value(row, "length_m"), 0.0));
      // From (1, 2), "right" with 3 m ends at (4, 2).
      end = {start.x + vector.x * length, start.y + vector.y * length};
    }
    const double chord = geometry::point_distance(start, end);
    // Written as a negation so that a NaN chord is dropped too. A dropped row leaves the cursor
    // alone, so a following row without coordinates joins the last kept end.
    if (!(chord > 0.0)) continue;
    cursor = end;
    walked.push_back({row, start, end, chord});
  }
  return walked;
}

}  // namespace kalvoro::architecture
