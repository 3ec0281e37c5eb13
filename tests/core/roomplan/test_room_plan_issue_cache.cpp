// The planner's issue records are built once per change of the plan: asked again of the
// same plan they are the same records without a new build, and every change that can
// change them builds them again, equal to a fresh build.
#include "core/roomplan/room_plan_issue_cache.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/roomplan/room_plan_detection.h"
#include "core/roomplan/room_plan_openings.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

RoomPlanDraft detected_plan() {
  RoomPlanDraft draft;
  test::draw_loop(draft, "outer", test::rectangle(0, 0, 6, 4));
  test::draw_wall(draft, "partition", {3, 0}, {3, 4});
  add_door_to_draft(draft, "partition", 0, 0.9);
  add_void_to_draft(draft, {1.5, 2}, 0.5, 0.5);
  detect_rooms_in_draft(draft);
  return draft;
}

TEST(RoomPlanIssueCache, TheSamePlanIsCheckedOnce) {
  RoomPlanDraft draft = detected_plan();
  RoomPlanIssueCache cache;
  const std::vector<RoomPlanIssueDetail> first = cache.details(draft);
  EXPECT_EQ(first, build_room_plan_issue_details(draft));
  // What the checks do not read: the plan's names, the tool, the memory and the texts.
  draft.plan_code = "DENAH-01";
  draft.floor_name = "Lantai 2";
  draft.selected_tool = "void";
  draft.room_memory.clear();
  draft.validation_issues.push_back("lama");
  EXPECT_EQ(cache.details(draft), first);
  EXPECT_EQ(cache.builds(), 1);
}

TEST(RoomPlanIssueCache, EachChangeOfWhatIsCheckedChecksAgain) {
  struct Change {
    const char* name;
    std::function<void(RoomPlanDraft&)> apply;
  };
  const Change changes[] = {
      {"room name", [](RoomPlanDraft& d) { d.rooms[0].room_name = "Dapur"; }},
      {"finish", [](RoomPlanDraft& d) { d.rooms[1].finish_template_code = "FF-01"; }},
      {"wall moved", [](RoomPlanDraft& d) { d.outer_segments[0].end_x += 0.5; }},
      {"partition deleted", [](RoomPlanDraft& d) { d.partition_segments.clear(); }},
      {"door moved", [](RoomPlanDraft& d) { d.openings[0]["center_x"] = 9.0; }},
      {"void added", [](RoomPlanDraft& d) { d.voids.push_back({"rect", 1.6, 2.1, 0.5, 0.5}); }},
      {"tolerance", [](RoomPlanDraft& d) { d.tolerance_mm = 20; }},
      {"snap", [](RoomPlanDraft& d) { d.snap_mm = 10; }},
      {"rooms cleared", [](RoomPlanDraft& d) { d.rooms.clear(); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    RoomPlanDraft draft = detected_plan();
    RoomPlanIssueCache cache;
    const std::vector<RoomPlanIssueDetail> before = cache.details(draft);
    change.apply(draft);
    EXPECT_EQ(cache.details(draft), build_room_plan_issue_details(draft));
    EXPECT_EQ(cache.builds(), 2);
  }
}

}  // namespace
}  // namespace kalvoro::roomplan
