#pragma once
// The issue records of a plan, built again only when what they are built from has
// changed: the walls, doors, voids and rooms, and the snap and tolerance. The planner
// refreshes its panels after every command, most of which (a selection, a tool, a
// filter, a name) change none of it; each of those reuses the records of the plan as it
// is instead of running every check again.
#include <vector>

#include "core/roomplan/room_plan_draft.h"
#include "core/roomplan/room_plan_validation.h"

namespace kalvoro::roomplan {

class RoomPlanIssueCache {
 public:
  // build_room_plan_issue_details of the draft, valid until the next call.
  const std::vector<RoomPlanIssueDetail>& details(const RoomPlanDraft& draft);
  // How many times the records were built, for the tests.
  int builds() const { return builds_; }

 private:
  bool matches(const RoomPlanDraft& draft) const;

  bool built_ = false;
  int builds_ = 0;
  // What the records were built from.
  RoomPlanDraft plan_;
  std::vector<RoomPlanIssueDetail> details_;
};

}  // namespace kalvoro::roomplan
