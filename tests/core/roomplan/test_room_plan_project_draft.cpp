/*
 * Checks that a planner project, made up of a plan draft, finish templates and layer stacks, comes
 * back unchanged after export to a JSON document and restore. Missing or empty lists are filled
 * with the defaults. Text in a numeric field of a template or stack makes the restore throw, with
 * no partial project returned.
 */
#include "core/roomplan/room_plan_project_draft.h"

#include <gtest/gtest.h>

#include "core/common/errors.h"

namespace kalvoro::roomplan {
namespace {

TEST(RoomPlanProjectDraft, RoundTripAndDefaultsForEmptyLists) {
  PlannerProjectDraft planner;
  planner.draft.plan_code = "A 1";
  planner.draft.outer_segments.push_back(RoomPlanSegment{.end_x = 4.0, .length_m = 4.0});
  planner.finish_templates.resize(1);
  planner.finish_templates[0].template_code = "FF-09";
  const Json document = export_planner_project_draft(planner);
  // The project document must hold the same JSON as the separate list exporters. The layer stacks
  // were not set above, yet the defaults are written out.
  EXPECT_EQ(document["finish_templates"], export_room_finish_templates_dict(planner.finish_templates));
  EXPECT_EQ(document["layer_stacks"], export_room_layer_stacks_dict(default_room_layer_stacks()));
  const PlannerProjectDraft restored = restore_planner_project_draft(document);
  EXPECT_EQ(restored.draft, planner.draft);
  EXPECT_EQ(restored.finish_templates, planner.finish_templates);
  EXPECT_EQ(restored.layer_stacks, default_room_layer_stacks());

  for (const Json& empty : {Json(), Json::object(), Json{{"finish_templates", Json::array()}, {"layer_stacks", nullptr}}}) {
    const PlannerProjectDraft fresh = restore_planner_project_draft(empty);
    EXPECT_EQ(fresh.draft, build_empty_room_plan_draft());
    EXPECT_EQ(fresh.finish_templates, default_room_finish_templates());
    EXPECT_EQ(fresh.layer_stacks, default_room_layer_stacks());
  }
}

// The lookups at [0] work because exporting an untouched project writes the default templates and
// stacks.
TEST(RoomPlanProjectDraft, TextInATemplateOrStackNumberFailsTheWholeRestore) {
  Json bad_template = export_planner_project_draft(PlannerProjectDraft{});
  bad_template["finish_templates"][0]["waste_percent"] = "abc";
  EXPECT_THROW(restore_planner_project_draft(bad_template), InvalidInputError);
  Json bad_stack = export_planner_project_draft(PlannerProjectDraft{});
  bad_stack["layer_stacks"][0]["items"][0]["thickness_mm"] = "abc";
  EXPECT_THROW(restore_planner_project_draft(bad_stack), InvalidInputError);
}

}  // namespace
}  // namespace kalvoro::roomplan
