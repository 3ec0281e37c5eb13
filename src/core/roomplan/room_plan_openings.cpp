/*
 * Edits the voids and door entries of a plan draft in place and tests placements against those
 * already stored. The void edits check their input, write, then call _reset_detected_state, all on
 * the draft the caller passes in. Door placement runs through one calculation,
 * preview_door_placement_in_draft: it projects the wanted point onto the host wall and fits the
 * door within it. The conflict test compares that entry with the stored doors, and the add
 * operation stores it. Rows are found by position, so a delete shifts the later ones down and
 * indexes held by a caller must be read again.
 */
#include "core/roomplan/room_plan_openings.h"

#include <algorithm>
#include <cmath>

#include "core/common/convert.h"
#include "core/roomplan/room_plan_errors.h"
#include "core/roomplan/room_plan_network.h"
#include "core/roomplan/room_plan_primitives.h"

namespace kalvoro::roomplan {
namespace {

constexpr char kInvalidVoid[] = "Selected void is invalid.";
constexpr char kBadVoidCentre[] = "Titik pusat void harus berupa koordinat dalam batas ±1.000.000 m.";
constexpr char kBadVoidSize[] = "Ukuran void harus berupa angka dalam batas ±1.000.000 m.";

void check_void_size(double width_m, double length_m) {
  _check_plan_value(width_m, kBadVoidSize);
  _check_plan_value(length_m, kBadVoidSize);
}

// The 0.0 has to stay the first argument: std::max returns its first argument when the comparison
// is false, so a NaN also becomes 0.
double non_negative(double value) { return std::max(0.0, value); }

}  // namespace

// The returned reference points into draft.voids, so use it before the next add or delete there.
RoomPlanVoid& add_void_to_draft(RoomPlanDraft& draft, const PlanPoint& center_point, double width_m,
                                double length_m) {
  _check_plan_point(center_point, kBadVoidCentre);
  check_void_size(width_m, length_m);
  const PlanPoint centre = _round_point_to_step(center_point, _snap_step_m(draft));
  draft.voids.push_back({"rect", centre.x, centre.y, non_negative(width_m), non_negative(length_m)});
  _reset_detected_state(draft);
  return draft.voids.back();
}

RoomPlanVoid& update_void_size_in_draft(RoomPlanDraft& draft, int void_index, double width_m, double length_m) {
  check_void_size(width_m, length_m);
  // Both the size check and the row lookup come before the first write, so the two sizes are never
  // changed one without the other.
  RoomPlanVoid& item = _checked_row(draft.voids, void_index, kInvalidVoid);
  item.width_m = non_negative(width_m);
  item.length_m = non_negative(length_m);
  _reset_detected_state(draft);
  return item;
}

RoomPlanVoid& update_void_center_in_draft(RoomPlanDraft& draft, int void_index, const PlanPoint& center_point) {
  _check_plan_point(center_point, kBadVoidCentre);
  RoomPlanVoid& item = _checked_row(draft.voids, void_index, kInvalidVoid);
  const PlanPoint centre = _round_point_to_step(center_point, _snap_step_m(draft));
  item.center_x = centre.x;
  item.center_y = centre.y;
  _reset_detected_state(draft);
  return item;
}

RoomPlanVoid delete_void_from_draft(RoomPlanDraft& draft, int void_index) {
  _check_row_index(draft.voids.size(), void_index, kInvalidVoid);
  // Copied before the erase, which destroys the row and moves each later void down one index.
  RoomPlanVoid removed = draft.voids[void_index];
  draft.voids.erase(draft.voids.begin() + void_index);
  _reset_detected_state(draft);
  return removed;
}

// The centre is tested as given, without the snap rounding that add_void_to_draft applies. With a
// tolerance of 0.1 or less the limit is 0.01 m²: two 2 x 2 m voids with centres 1.99 m apart along
// x share 0.02 m² and conflict, at 1.996 m they share 0.008 m² and do not.
bool void_conflicts_in_draft(const RoomPlanDraft& draft, const PlanPoint& center_point, double width_m,
                             double length_m, std::optional<int> ignore_void_index) {
  const double width = non_negative(width_m);
  const double length = non_negative(length_m);
  const double threshold = _void_overlap_threshold_m2(_tolerance_m(draft));
  for (std::size_t i = 0; i < draft.voids.size(); ++i) {
    // Compared as signed numbers, so a negative ignored index matches no void.
    if (ignore_void_index && static_cast<long long>(i) == *ignore_void_index) continue;
    const RoomPlanVoid& other = draft.voids[i];
    if (_rect_overlap_area(center_point, width, length, {other.center_x, other.center_y}, other.width_m,
                           other.length_m) > threshold) {
      return true;
    }
  }
  return false;
}

RoomPlanDoorRow preview_door_placement_in_draft(const RoomPlanDraft& draft, std::string_view segment_type,
                                                int segment_index, double width_m,
                                                std::optional<PlanPoint> center_point) {
  _check_plan_value(width_m, "Lebar pintu harus berupa angka dalam batas ±1.000.000 m.");
  if (center_point) _check_plan_point(*center_point, "Titik pintu harus berupa koordinat dalam batas ±1.000.000 m.");
  const RoomPlanSegment& host = _checked_row(_segment_rows_for_type(draft, segment_type), segment_index,
                                             "Selected segment for door is invalid.");
  const auto [start, end] = _segment_endpoints(host);
  const double length = _segment_length(start, end);
  // Must come before the divisions by length below.
  if (length <= kZeroLength) throw ValueError("Cannot place a door on zero-length segment.");
  const PlanPoint target = center_point.value_or(PlanPoint{(start.x + end.x) / 2.0, (start.y + end.y) / 2.0});
  const double t = _project_point_to_segment(target, start, end).t;
  // A door wider than its wall is cut to the wall's length. This keeps half_span_t at 0.5 or less,
  // which the clamp of position_t needs, as its lower bound may not exceed its upper one. On a 4 m
  // wall a 1 m door has a half span of 0.125, so a point at t = 0.05 moves to 0.125; a 6 m door
  // becomes 4 m and can only sit at 0.5.
  const double width = std::clamp(width_m, 0.0, length);
  const double half_span_t = std::min(0.5, width / 2.0 / length);
  // Held so that the whole door lies on the host wall.
  const double position_t = std::clamp(t, half_span_t, 1.0 - half_span_t);
  Json preview = Json::object();
  preview["opening_type"] = "door";
  preview["host_segment_type"] = _segment_type_label(segment_type);
  preview["host_segment_index"] = segment_index;
  // Worked out from the held position, so the centre lies on the wall's line even when the wanted
  // point was beside it.
  preview["center_x"] = start.x + (end.x - start.x) * position_t;
  preview["center_y"] = start.y + (end.y - start.y) * position_t;
  preview["width_m"] = width;
  // A stored angle of 0 counts as not set and is taken from the end points instead.
  preview["angle_deg"] = host.angle_deg != 0.0 ? host.angle_deg : _segment_angle_deg(start, end);
  preview["position_t"] = position_t;
  preview["half_span_t"] = half_span_t;
  return preview;
}

DoorConflict door_conflicts_in_draft(const RoomPlanDraft& draft, std::string_view segment_type, int segment_index,
                                     double width_m, std::optional<PlanPoint> center_point,
                                     std::optional<int> ignore_opening_index) {
  DoorConflict result{false, preview_door_placement_in_draft(draft, segment_type, segment_index, width_m, center_point)};
  const Json& preview = result.preview;
  const double tolerance = _tolerance_m(draft);
  // The existing doors' spans use the host's stored length; the preview's its end points.
  const double host_length = std::max(kZeroLength, _segment_rows_for_type(draft, segment_type)[segment_index].length_m);
  const std::string& host_type = preview["host_segment_type"].get_ref<const std::string&>();
  const double preview_position = preview["position_t"].get<double>();
  const double preview_half_span = preview["half_span_t"].get<double>();
  for (std::size_t i = 0; i < draft.openings.size(); ++i) {
    if (ignore_opening_index && static_cast<long long>(i) == *ignore_opening_index) continue;
    const Json& entry = draft.openings[i];
    if (!_is_door_entry(entry)) continue;
    const Json* type = find_key(entry, "host_segment_type");
    if (!type || !type->is_string() || type->get_ref<const std::string&>() != host_type) continue;
    const Json* index = find_key(entry, "host_segment_index");
    // Compared as doubles, so an index stored as 2 or as 2.0 finds the same wall.
    if (!index || !index->is_number() || index->get<double>() != static_cast<double>(segment_index)) continue;
    const double half_span = std::min(0.5, non_negative(_map_real(entry, "width_m")) / 2.0 / host_length);
    const double gap = std::abs(_map_real(entry, "position_t") - preview_position);
    // Both sides are fractions of the host's length. On a 4 m wall two 1 m doors have half spans
    // of 0.125 each: centres at 0.3 and 0.5 are 0.2 apart, less than 0.25, and conflict; at 0.25
    // and 0.5 they only touch and pass, given a tolerance of 1 m or less. The tolerance term still
    // separates doors of zero width.
    if (gap < std::max(tolerance / host_length, half_span + preview_half_span)) {
      result.conflicts = true;
      return result;
    }
  }
  return result;
}

RoomPlanDoorRow& add_door_to_draft(RoomPlanDraft& draft, std::string_view segment_type, int segment_index,
                                   double width_m, std::optional<PlanPoint> center_point) {
  Json entry = preview_door_placement_in_draft(draft, segment_type, segment_index, width_m, center_point);
  // Not needed in the stored entry: door_conflicts_in_draft works the half span out again from
  // width_m and the host's length.
  entry.erase("half_span_t");
  draft.openings.push_back(std::move(entry));
  return draft.openings.back();
}

RoomPlanDoorRow delete_door_from_draft(RoomPlanDraft& draft, int door_index) {
  int door_number = 0;
  for (auto entry = draft.openings.begin(); entry != draft.openings.end(); ++entry) {
    if (!_is_door_entry(*entry)) continue;
    // The number rises only for door entries, since others are skipped above. With a non-door
    // entry followed by two doors, door_index 1 removes the entry at position 2;
    // ignore_opening_index in door_conflicts_in_draft would name that same door as 2.
    if (door_number++ != door_index) continue;
    RoomPlanDoorRow removed = *entry;
    // The erase invalidates the iterator, so the loop must be left here and not continued.
    draft.openings.erase(entry);
    _reset_detected_state(draft);
    return removed;
  }
  // Reached with the draft unchanged when door_index is negative or not below the number of doors.
  throw IndexError("Selected door for delete is invalid.");
}

}  // namespace kalvoro::roomplan
