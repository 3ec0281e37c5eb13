#pragma once
// The checks of a room plan: the wall geometry texts, the unassigned rooms, and every
// problem as a structured record the planner can jump to. Nothing here changes the draft.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/roomplan/room_plan_draft.h"
#include "core/roomplan/room_plan_grid_index.h"
#include "core/roomplan/room_plan_network.h"

namespace kalvoro::roomplan {

// A map: severity, category, message, target_kind, then the target's own keys
// (segment_type, segment_index, void_index, door_index, room_code) and anchor_point [x, y].
using RoomPlanIssueDetail = Json;

// A door counts as on a wall within max(tolerance, this) of its line.
inline constexpr double kDoorOnWallToleranceM = 0.12;
// Collinear walls of one list overlapping by more than max(this, 2 × tolerance) are reported.
inline constexpr double kSegmentOverlapMinimumM = 0.1;
// Rooms below this net area, or narrower than this in x or y, are reported as slivers.
inline constexpr double kSliverAreaM2 = 0.5;
inline constexpr double kSliverWidthM = 0.2;

std::vector<std::string> validate_room_plan_draft(const RoomPlanDraft& draft);
// The same on the plan's wall network, already built.
std::vector<std::string> validate_room_plan_draft(const RoomPlanDraft& draft, const WallNetwork& network);
std::vector<std::string> validate_room_assignment_issues(const RoomPlanDraft& draft);
std::vector<RoomPlanIssueDetail> build_room_plan_issue_details(const RoomPlanDraft& draft);

std::vector<RoomPlanIssueDetail> _build_segment_overlap_details(const std::vector<RoomPlanSegment>& rows,
                                                                std::string_view segment_type, double tolerance);
// The same on the rows' ends, as a wall network holds them.
std::vector<RoomPlanIssueDetail> _build_segment_overlap_details(std::span<const std::pair<PlanPoint, PlanPoint>> row_ends,
                                                                std::string_view segment_type, double tolerance);
double _segment_overlap_length_same_line(const PlanPoint& a1, const PlanPoint& a2, const PlanPoint& b1,
                                         const PlanPoint& b2, double tolerance);

// Shared with room detection.
PlanPoint _door_center(const RoomPlanDoorRow& door);
// What the checks and detection read of a door record, read once, so that a pass over
// many doors does not look their keys up again and again.
struct DoorFacts {
  PlanPoint centre;
  double angle_deg = 0.0;
  std::string host_type;  // the host_segment_type as text, "" when absent
  int host_index = -1;
  double width_m = 0.0;
  double position_t = 0.0;
};
DoorFacts _door_facts(const RoomPlanDoorRow& door);
// Whether a door's centre lies on one of the plan's walls (outer, then partition, unsplit)
// within max(tolerance, kDoorOnWallToleranceM). A door is tried on its own host wall
// first; only a door off its host asks the others, on a grid of the walls made at the
// first such door, so that each door tests only the walls near it. The draft's walls must
// stay as they are while the lookup is in use.
class DoorWallLookup {
 public:
  DoorWallLookup(const RoomPlanDraft& draft, double tolerance);
  // The walls' ends given as a wall network holds them (the outer walls, then the
  // partitions), so that the lookup does not read the wall records again.
  DoorWallLookup(const RoomPlanDraft& draft, double tolerance, std::span<const std::pair<PlanPoint, PlanPoint>> ends);
  // Not copied: the ends may be the lookup's own read_ends_.
  DoorWallLookup(const DoorWallLookup&) = delete;
  DoorWallLookup& operator=(const DoorWallLookup&) = delete;
  bool on_any_wall(const RoomPlanDoorRow& door) const;
  bool on_any_wall(const DoorFacts& door) const;

 private:
  void index_walls() const;
  const RoomPlanDraft& draft_;
  double tolerance_;
  // The given ends, or those read into read_ends_ at the first door off its host.
  mutable std::span<const std::pair<PlanPoint, PlanPoint>> ends_;
  mutable std::vector<std::pair<PlanPoint, PlanPoint>> read_ends_;
  mutable std::optional<PlanGridIndex> index_;
};
// Positions in openings of the door records, in list order.
std::vector<int> _door_record_positions(const RoomPlanDraft& draft);
// Pairs (first before second) of numbers among the door records that overlap on one host.
std::vector<std::pair<int, int>> _overlapping_door_pairs(const RoomPlanDraft& draft, double tolerance);
// The same on the facts of the door records, in their order.
std::vector<std::pair<int, int>> _overlapping_door_pairs(const RoomPlanDraft& draft, const std::vector<DoorFacts>& doors,
                                                         double tolerance);
// Pairs (first before second) of void positions whose rectangles overlap.
std::vector<std::pair<int, int>> _overlapping_void_pairs(const RoomPlanDraft& draft, double tolerance);
// The trimmed room code, "-" when blank.
std::string _room_code_label(const RoomPlanRoom& room);
bool _is_sliver_room(const RoomPlanRoom& room);
// The same with the box of the room's outline taken already.
bool _is_sliver_room(const RoomPlanRoom& room, const BoundingBox& outline_box);
std::string _sliver_message(const RoomPlanRoom& room);

}  // namespace kalvoro::roomplan
