#pragma once
// The planner's project draft: the stored room plan document with the planner's finish
// templates and layer stacks under "finish_templates" and "layer_stacks". The planner form
// and the Floor Finish tab both keep their whole state in it.
#include <vector>

#include "core/common/json.h"
#include "core/roomplan/room_plan_draft.h"
#include "core/roomplan/room_plan_templates.h"

namespace kalvoro::roomplan {

struct PlannerProjectDraft {
  RoomPlanDraft draft = build_empty_room_plan_draft();
  std::vector<RoomFinishTemplate> finish_templates = clone_room_finish_templates(default_room_finish_templates());
  std::vector<RoomLayerStack> layer_stacks = clone_room_layer_stacks(default_room_layer_stacks());
};

Json export_planner_project_draft(const PlannerProjectDraft& planner);

// Reads the plan, the templates and the stacks before handing anything back, so a
// document that fails (a number field holding text) throws InvalidInputError and leaves
// the caller's state untouched. Empty template or stack lists give the defaults.
PlannerProjectDraft restore_planner_project_draft(const Json& document);

}  // namespace kalvoro::roomplan
