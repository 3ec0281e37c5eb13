/*
 * Saves and restores the whole planner state as one JSON object: the room plan's own document is
 * the base, and the finish templates and layer stacks are added to it under two extra keys.
 * Restoring hands the full document to the plan reader, then reads the two lists from their keys.
 */
#include "core/roomplan/room_plan_project_draft.h"

namespace kalvoro::roomplan {

Json export_planner_project_draft(const PlannerProjectDraft& planner) {
  Json document = export_room_plan_draft_dict(planner.draft);
  document["finish_templates"] = export_room_finish_templates_dict(planner.finish_templates);
  document["layer_stacks"] = export_room_layer_stacks_dict(planner.layer_stacks);
  return document;
}

PlannerProjectDraft restore_planner_project_draft(const Json& document) {
  // Null stands in for a missing key, and the list readers take it as an empty list; being static,
  // it outlives the references that part returns.
  static const Json none;
  const auto part = [&](const char* key) -> const Json& {
    return document.is_object() && document.contains(key) ? document[key] : none;
  };
  PlannerProjectDraft planner;
  planner.draft = restore_room_plan_draft_dict(document);
  const std::vector<RoomFinishTemplate> templates = restore_room_finish_templates_dict(part("finish_templates"));
  const std::vector<RoomLayerStack> stacks = restore_room_layer_stacks_dict(part("layer_stacks"));
  planner.finish_templates = clone_room_finish_templates(templates.empty() ? default_room_finish_templates() : templates);
  planner.layer_stacks = clone_room_layer_stacks(stacks.empty() ? default_room_layer_stacks() : stacks);
  return planner;
}

}  // namespace kalvoro::roomplan
