/*
 * Edits the outer and partition wall lists of a draft by appending, copying sideways, splitting,
 * removing and restyling rows. An operation first checks its numbers and row index, computes the
 * new geometry in locals, then changes the list and finally calls _reset_detected_state, since
 * rooms found with the old walls may no longer fit. A throw from a check therefore leaves the
 * draft as it was. References handed back point into the draft's vectors, so they last only until
 * that list next grows or shrinks.
 */
#include "core/roomplan/room_plan_walls.h"

#include <algorithm>
#include <cmath>

#include "core/roomplan/room_plan_errors.h"
#include "core/roomplan/room_plan_primitives.h"

namespace kalvoro::roomplan {
namespace {

// The limits are spelled out as text here, so a change to a limit that the checks enforce must be
// repeated in these messages.
constexpr char kBadLength[] = "Panjang segment harus berupa angka dalam batas ±1.000.000 m.";
constexpr char kBadAngle[] = "Sudut segment harus berupa angka yang valid.";
constexpr char kBadStart[] = "Titik awal segment harus berupa koordinat dalam batas ±1.000.000 m.";
constexpr char kBadEnd[] = "Ujung segment akan berada di luar batas ±1.000.000 m.";
constexpr char kBadThickness[] = "Tebal dinding harus berupa angka dalam batas 1.000.000.000 mm.";
constexpr char kBadOffset[] = "Jarak offset harus berupa angka dalam batas ±1.000.000 m.";
constexpr char kBadOffsetResult[] = "Segment hasil offset akan berada di luar batas ±1.000.000 m.";
constexpr char kBadSplitPoint[] = "Titik split harus berupa koordinat dalam batas ±1.000.000 m.";

// A typed thickness: at least 1 mm, 0 standing for 150 mm.
double entered_wall_thickness(double wall_thickness_mm) {
  // Zero is tested before the clamp, which would otherwise turn it into 1 mm: 0 gives the default,
  // 0.4 and -20 both give 1.
  return wall_thickness_mm == 0.0 ? kDefaultWallThicknessMm : std::max(1.0, wall_thickness_mm);
}

// The last row by position counts, not the last one touched: after an offset copy is appended to a
// list, the next wall of that type continues from the end of the copy, and after the last row is
// deleted, from the end of the row before it.
PlanPoint chain_start(const RoomPlanDraft& draft, std::string_view segment_type) {
  const std::vector<RoomPlanSegment>& rows = _segment_rows_for_type(draft, segment_type);
  if (!rows.empty()) return {rows.back().end_x, rows.back().end_y};
  if (_is_partition_type(segment_type) && !draft.outer_segments.empty()) {
    return {draft.outer_segments.front().start_x, draft.outer_segments.front().start_y};
  }
  return {0.0, 0.0};
}

// Shared by merge and delete; rows must be one of the lists of this same draft. The row is moved
// out before erase closes the gap, and later rows drop by one index, so indices a caller holds
// beyond this one go stale.
RoomPlanSegment remove_segment_row(RoomPlanDraft& draft, std::vector<RoomPlanSegment>& rows, int index,
                                   const char* message) {
  _check_row_index(rows.size(), index, message);
  RoomPlanSegment removed = std::move(rows[index]);
  rows.erase(rows.begin() + index);
  _reset_detected_state(draft);
  return removed;
}

}  // namespace

RoomPlanSegment& add_segment_to_draft(RoomPlanDraft& draft, std::string_view segment_type,
                                      std::string_view direction, double length_m, double angle_deg,
                                      std::optional<PlanPoint> start_point, double wall_thickness_mm,
                                      std::string_view wall_justify) {
  _check_plan_value(length_m, kBadLength);
  if (start_point) _check_plan_point(*start_point, kBadStart);
  _check_plan_value(wall_thickness_mm, kBadThickness, kWallThicknessLimitMm);
  const double step = _snap_step_m(draft);
  // chain_start is evaluated even when a start point is given; it only reads the draft, so its
  // result is simply dropped.
  const PlanPoint start = start_point.value_or(chain_start(draft, segment_type));
  const PlanPoint unit = _segment_vector(direction, angle_deg);
  // The angle counts only for a direction by angle.
  if (!std::isfinite(unit.x) || !std::isfinite(unit.y)) throw ValueError(kBadAngle);
  // A negative length counts as 0 and does not reverse the direction.
  const double length = std::max(0.0, length_m);
  // The end comes from the unrounded start; each end is rounded on its own.
  const PlanPoint end{start.x + unit.x * length, start.y + unit.y * length};
  // Start and length can each be within bounds while their sum is not, as with 999,999 m plus 5 m.
  _check_plan_point(end, kBadEnd);
  // With a 0.05 m step, a start at x = 0.02 and a length of 1.01 along x, the end 1.03 is stored
  // as 1.05 and the start as 0.00; working from the rounded start would have stored 1.00.
  RoomPlanSegment row = _make_segment_row(_segment_type_label(segment_type), _round_point_to_step(start, step),
                                          _round_point_to_step(end, step), entered_wall_thickness(wall_thickness_mm),
                                          _normalize_wall_justify(wall_justify));
  std::vector<RoomPlanSegment>& rows = _segment_rows_for_type(draft, segment_type);
  rows.push_back(std::move(row));
  _reset_detected_state(draft);
  return rows.back();
}

RoomPlanSegment& offset_segment_in_draft(RoomPlanDraft& draft, std::string_view segment_type, int segment_index,
                                         double offset_m, std::string_view result_segment_type) {
  _check_plan_value(offset_m, kBadOffset);
  const RoomPlanSegment& source = _checked_row(_segment_rows_for_type(draft, segment_type), segment_index,
                                               "Selected segment for offset is invalid.");
  const auto [start, end] = _segment_endpoints(source);
  const double length = _segment_length(start, end);
  // The length divides the normal below, so a wall without a direction has to stop here.
  if (length <= kZeroLength) throw ValueError("Cannot offset a zero-length segment.");
  const double step = _snap_step_m(draft);
  // The left normal of the drawn direction.
  const PlanPoint normal{-(end.y - start.y) / length, (end.x - start.x) / length};
  // A wall from (0, 0) to (4, 0) has the normal (0, 1): an offset of 0.5 gives (0, 0.5) to (4,
  // 0.5), and -0.5 puts the copy on the other side.
  const PlanPoint new_start{start.x + normal.x * offset_m, start.y + normal.y * offset_m};
  const PlanPoint new_end{end.x + normal.x * offset_m, end.y + normal.y * offset_m};
  _check_plan_point(new_start, kBadOffsetResult);
  _check_plan_point(new_end, kBadOffsetResult);
  // The row is finished before push_back because source refers into a list: when both types name
  // the same one, growing it can move the rows and leave source dangling.
  RoomPlanSegment row = _make_segment_row(_segment_type_label(result_segment_type),
                                          _round_point_to_step(new_start, step), _round_point_to_step(new_end, step),
                                          _stored_wall_thickness(source.wall_thickness_mm),
                                          _normalize_wall_justify(source.wall_justify));
  std::vector<RoomPlanSegment>& target_rows = _segment_rows_for_type(draft, result_segment_type);
  target_rows.push_back(std::move(row));
  _reset_detected_state(draft);
  return target_rows.back();
}

std::pair<RoomPlanSegment, RoomPlanSegment> split_segment_in_draft(RoomPlanDraft& draft,
                                                                   std::string_view segment_type,
                                                                   int segment_index,
                                                                   std::optional<PlanPoint> split_point) {
  if (split_point) _check_plan_point(*split_point, kBadSplitPoint);
  std::vector<RoomPlanSegment>& rows = _segment_rows_for_type(draft, segment_type);
  const RoomPlanSegment& source = _checked_row(rows, segment_index, "Selected segment for split is invalid.");
  const double step = _snap_step_m(draft);
  const double tolerance = _tolerance_m(draft);
  const auto [start, end] = _segment_endpoints(source);
  if (_segment_length(start, end) <= tolerance) throw ValueError("Cannot split a zero-length segment.");
  const PlanPoint target = split_point.value_or(PlanPoint{(start.x + end.x) / 2.0, (start.y + end.y) / 2.0});
  // The foot lies on the wall even when the point is beside it, and t is its position as a
  // fraction from start to end. With a tolerance of 0.02, a 10 m wall can be split only more than
  // 0.2 m from either end.
  const PointProjection projection = _project_point_to_segment(target, start, end);
  // The tolerance in metres doubles as a bare fraction of the length here.
  if (projection.t <= tolerance || projection.t >= 1.0 - tolerance) {
    throw ValueError("Split point must be inside the segment, not at its endpoint.");
  }
  // On a slanted wall the rounded pivot can lie slightly beside the old line; both halves get the
  // same pivot, so they still share that point.
  const PlanPoint pivot = _round_point_to_step(projection.foot, step);
  // Both halves are built before the list changes, because source is the very row that the next
  // assignment overwrites.
  std::pair<RoomPlanSegment, RoomPlanSegment> halves{_reshaped_segment_row(source, start, pivot),
                                                     _reshaped_segment_row(source, pivot, end)};
  rows[segment_index] = halves.first;
  // Splitting row 2 leaves the halves at 2 and 3, and the old row 3 becomes row 4.
  rows.insert(rows.begin() + segment_index + 1, halves.second);
  _reset_detected_state(draft);
  return halves;
}

// No walls are joined: taking out the partition between two spaces is the whole operation.
RoomPlanSegment merge_partition_segment_in_draft(RoomPlanDraft& draft, int segment_index) {
  return remove_segment_row(draft, draft.partition_segments, segment_index,
                            "Selected partition segment for merge is invalid.");
}

RoomPlanSegment delete_segment_from_draft(RoomPlanDraft& draft, std::string_view segment_type, int segment_index) {
  return remove_segment_row(draft, _segment_rows_for_type(draft, segment_type), segment_index,
                            "Selected segment for delete is invalid.");
}

RoomPlanSegment& update_segment_wall_thickness_in_draft(RoomPlanDraft& draft, std::string_view segment_type,
                                                        int segment_index, double wall_thickness_mm) {
  _check_plan_value(wall_thickness_mm, kBadThickness, kWallThicknessLimitMm);
  RoomPlanSegment& row = _checked_row(_segment_rows_for_type(draft, segment_type), segment_index,
                                      "Selected segment for thickness update is invalid.");
  // Typing 0 stores the default thickness instead of keeping the old one, just as when a wall is
  // added.
  row.wall_thickness_mm = entered_wall_thickness(wall_thickness_mm);
  _reset_detected_state(draft);
  return row;
}

RoomPlanSegment& update_segment_wall_justify_in_draft(RoomPlanDraft& draft, std::string_view segment_type,
                                                      int segment_index, std::string_view wall_justify) {
  RoomPlanSegment& row = _checked_row(_segment_rows_for_type(draft, segment_type), segment_index,
                                      "Selected segment for alignment update is invalid.");
  // The same normaliser as in add_segment_to_draft, so a later change stores the same spellings as
  // a new wall; the endpoints stay untouched.
  row.wall_justify = _normalize_wall_justify(wall_justify);
  _reset_detected_state(draft);
  return row;
}

}  // namespace kalvoro::roomplan
