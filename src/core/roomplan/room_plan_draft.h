#pragma once
// One floor's room plan as plain records, its stored document and its summary counts.
// Plan coordinates are metres with x to the right and y up, directions degrees
// counter-clockwise from +x, wall thickness millimetres, snap and tolerance whole
// millimetres. The records carry no behaviour; the engine's operations edit them in place.
#include <string>
#include <vector>

#include "core/common/convert.h"
#include "core/common/json.h"

namespace kalvoro::roomplan {

inline constexpr int kDefaultSnapMm = 50;
inline constexpr int kDefaultToleranceMm = 10;
inline constexpr double kDefaultWallThicknessMm = 150.0;

struct PlanPoint {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const PlanPoint&) const = default;
};

// One straight wall.
struct RoomPlanSegment {
  std::string segment_type = "outer";  // "outer" or "partition"
  double start_x = 0.0;
  double start_y = 0.0;
  double end_x = 0.0;
  double end_y = 0.0;
  double length_m = 0.0;
  double angle_deg = 0.0;
  double radius_m = 0.0;  // copied along by split, trim and extend; never read
  double wall_thickness_mm = kDefaultWallThicknessMm;
  std::string wall_justify = "as";  // "as", "centre", "left" or "right"
  bool operator==(const RoomPlanSegment&) const = default;
};

// An axis-aligned rectangular opening in the floor.
struct RoomPlanVoid {
  std::string shape_type = "rect";
  double center_x = 0.0;
  double center_y = 0.0;
  double width_m = 0.0;   // along x
  double length_m = 0.0;  // along y
  bool operator==(const RoomPlanVoid&) const = default;
};

// One room found by detection.
struct RoomPlanRoom {
  std::string room_code;
  std::string room_name;
  std::vector<PlanPoint> polygon_points;
  // The outer faces of the closed wall loops standing free inside the room: holes in it.
  std::vector<std::vector<PlanPoint>> hole_polygons;
  double centroid_x = 0.0;
  double centroid_y = 0.0;
  double gross_area_m2 = 0.0;
  double void_area_m2 = 0.0;
  double net_area_m2 = 0.0;
  double perimeter_m = 0.0;  // the outline and the outer faces of the loops inside it
  double skirting_m = 0.0;   // the perimeter less the width of each door the room opens into
  std::string finish_template_code;
  std::string layer_stack_code;
  std::vector<std::string> connected_room_codes;
  bool operator==(const RoomPlanRoom&) const = default;
};

// A door entry is an open map: entries read from a document keep every key they hold.
using RoomPlanDoorRow = Json;
// The stored form of a draft, and its counts, are maps with their keys in a fixed order.
using RoomPlanDraftDocument = Json;
using RoomPlanSummary = Json;

struct RoomPlanDraft {
  std::string plan_code;
  std::string floor_name;
  std::string selected_tool = "select";
  int snap_mm = kDefaultSnapMm;
  int tolerance_mm = kDefaultToleranceMm;
  std::vector<RoomPlanSegment> outer_segments;
  std::vector<RoomPlanSegment> partition_segments;
  std::vector<RoomPlanDoorRow> openings;
  std::vector<RoomPlanVoid> voids;
  std::vector<RoomPlanRoom> rooms;        // valid from one detection to the next edit
  std::vector<RoomPlanRoom> room_memory;  // the rooms of before the last edits
  std::vector<std::string> validation_issues;
  bool operator==(const RoomPlanDraft&) const = default;
};

// The room plan's own tolerant readers (not the general ones of common/convert.h):
// numbers as reals, texts that spell a number in full (blanks around allowed);
// booleans, null, containers and non-finite values give the fallback.
inline double _safe_float(const Json& value, double fallback = 0.0) {
  return kalvoro::_safe_float(value, fallback, BooleanReading::unreadable);
}
// Whole numbers stay, reals are truncated toward zero, texts must spell a whole number
// (an optional sign, digits, blanks around); anything else, or a value out of range,
// gives the fallback.
int _safe_int(const Json& value, int fallback = 0);

// The value under key read as above; an absent key or a non-map gives the fallback.
double _map_real(const Json& map, const char* key, double fallback = 0.0);
int _map_int(const Json& map, const char* key, int fallback = 0);

RoomPlanDraft build_empty_room_plan_draft();
RoomPlanDraftDocument export_room_plan_draft_dict(const RoomPlanDraft& draft);
// Never fails on content; a null or non-map document gives the empty draft.
RoomPlanDraft restore_room_plan_draft_dict(const Json& document = Json());
RoomPlanSummary summarize_room_plan_draft(const RoomPlanDraft& draft);

// A detached copy for the room memory: blank connected codes are left out.
RoomPlanRoom _clone_room_row(const RoomPlanRoom& room);
// The same written over a row that stands already, its lists reused.
void _copy_room_row(const RoomPlanRoom& room, RoomPlanRoom& into);

// True when the entry's opening_type, trimmed and lower-cased, is "door".
bool _is_door_entry(const RoomPlanDoorRow& entry);

}  // namespace kalvoro::roomplan
