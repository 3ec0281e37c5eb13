/*
 * Keeps one set of records beside a copy of their inputs and compares by value, so a change undone
 * before the next call costs no rebuild.
 */
#include "core/roomplan/room_plan_issue_cache.h"

namespace kalvoro::roomplan {

bool RoomPlanIssueCache::matches(const RoomPlanDraft& draft) const {
  // Without built_, an empty first draft could equal the fresh plan_ and skip its build.
  return built_ && plan_.snap_mm == draft.snap_mm && plan_.tolerance_mm == draft.tolerance_mm &&
         plan_.outer_segments == draft.outer_segments && plan_.partition_segments == draft.partition_segments &&
         plan_.openings == draft.openings && plan_.voids == draft.voids && plan_.rooms == draft.rooms;
}

const std::vector<RoomPlanIssueDetail>& RoomPlanIssueCache::details(const RoomPlanDraft& draft) {
  if (matches(draft)) return details_;
  details_ = build_room_plan_issue_details(draft);
  // Copies just what matches compares; an input added to one must join the other.
  plan_.snap_mm = draft.snap_mm;
  plan_.tolerance_mm = draft.tolerance_mm;
  plan_.outer_segments = draft.outer_segments;
  plan_.partition_segments = draft.partition_segments;
  plan_.openings = draft.openings;
  plan_.voids = draft.voids;
  plan_.rooms = draft.rooms;
  built_ = true;
  ++builds_;
  return details_;
}

}  // namespace kalvoro::roomplan
