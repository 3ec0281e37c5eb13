// Which room holds a point when a loop of walls stands inside a room: the loop's room for
// a point inside it, the room around it for its ring, none on the walls; the same whichever
// of the two comes first in the rooms' row order, and after a stored draft is read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/roomplan/room_plan_detection.h"
#include "core/roomplan/room_plan_network.h"
#include "core/roomplan/room_plan_view.h"
#include "room_plan_test_support.h"

namespace kalvoro::roomplan {
namespace {

using test::draw_loop;
using test::rectangle;

// An 8 m room of 150 mm walls with a 3 m loop inside it whose lower left centre-line
// corner stands at (2, loop_y).
RoomPlanDraft loop_in_a_room(double loop_y) {
  RoomPlanDraft draft;
  draw_loop(draft, "outer", rectangle(0, 0, 8, 8));
  draw_loop(draft, "partition", rectangle(2, loop_y, 3, 3));
  return detect_rooms_in_draft(draft);
}

const RoomPlanRoom& inner_room(const RoomPlanDraft& draft) {
  for (const RoomPlanRoom& room : draft.rooms) {
    if (std::abs(room.gross_area_m2 - 2.85 * 2.85) < 1e-9) return room;
  }
  throw std::logic_error("no inner room");
}

const RoomPlanRoom& outer_room(const RoomPlanDraft& draft) {
  for (const RoomPlanRoom& room : draft.rooms) {
    if (&room != &inner_room(draft)) return room;
  }
  throw std::logic_error("no outer room");
}

enum class Holder { inner, outer, none };

struct PointCase {
  const char* name;
  double x;
  double y;  // above the loop's lower centre line when loop_relative
  bool loop_relative;
  Holder holder;
};

const PointCase kPoints[] = {
    {"middle of the inner room", 3.5, 1.5, true, Holder::inner},
    {"inner room by its upper left corner", 2.2, 2.8, true, Holder::inner},
    {"outer ring below the loop", 3.5, -0.5, true, Holder::outer},
    {"outer ring above the loop", 3.5, 3.5, true, Holder::outer},
    {"outer ring right of the loop", 6.5, 4.0, false, Holder::outer},
    {"outer ring by the room's corner", 0.2, 0.2, false, Holder::outer},
    {"in the loop's left wall", 2.0, 1.5, true, Holder::none},
    {"in the loop's top wall", 3.5, 3.0, true, Holder::none},
    {"in the room's left wall", 0.0, 4.0, false, Holder::none},
    {"outside the plan", 9.0, 9.0, false, Holder::none},
};

struct PlanCase {
  const char* name;
  double loop_y;
  bool outer_first;
};

// The loop high up puts the room around it first in row order, low down last.
const PlanCase kPlans[] = {{"loop in the upper half", 4.0, true}, {"loop in the lower half", 1.0, false}};

TEST(RoomPlanPointInRoom, LoopInsideARoomTable) {
  for (const PlanCase& plan : kPlans) {
    SCOPED_TRACE(plan.name);
    const RoomPlanDraft draft = loop_in_a_room(plan.loop_y);
    ASSERT_EQ(draft.rooms.size(), 2u);
    const RoomPlanRoom& inner = inner_room(draft);
    const RoomPlanRoom& outer = outer_room(draft);
    EXPECT_EQ(&draft.rooms.front() == &outer, plan.outer_first);
    for (const PointCase& c : kPoints) {
      SCOPED_TRACE(c.name);
      const PlanPoint point{c.x, c.loop_relative ? plan.loop_y + c.y : c.y};
      EXPECT_EQ(_point_in_room(point, inner), c.holder == Holder::inner);
      EXPECT_EQ(_point_in_room(point, outer), c.holder == Holder::outer);
      const std::string expected =
          c.holder == Holder::inner ? inner.room_code : c.holder == Holder::outer ? outer.room_code : "";
      EXPECT_EQ(_room_code_at_world_point(draft, point), expected);
    }
  }
}

TEST(RoomPlanPointInRoom, LoopsSurviveTheStoredDraft) {
  const RoomPlanDraft draft = loop_in_a_room(4.0);
  const RoomPlanDraftDocument document = export_room_plan_draft_dict(draft);
  const RoomPlanDraft restored = restore_room_plan_draft_dict(document);
  EXPECT_EQ(restored.rooms, draft.rooms);
  ASSERT_EQ(outer_room(restored).hole_polygons.size(), 1u);
  EXPECT_EQ(_room_code_at_world_point(restored, {3.5, 5.5}), inner_room(restored).room_code);
  // A room with no loop inside it keeps the map it always had.
  for (const Json& room : document["rooms"]) {
    EXPECT_EQ(room.contains("hole_polygons"), room["room_code"] == outer_room(draft).room_code);
  }
}

}  // namespace
}  // namespace kalvoro::roomplan
