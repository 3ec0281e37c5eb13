// Placing voids in a plan with a loop of walls inside a room, by a click with the void tool
// and by Add Void at an anchor: a void inside the loop belongs to the loop's room and comes
// off it alone, one in the ring around the loop to the outer room, and one that reaches
// into the loop's walls from either side is refused.
#include "ui/architecture/room_plan_form.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <cmath>

#include "core/common/text.h"
#include "support/room_plan_documents.h"
#include "support/sketch_canvas_driver.h"
#include "ui/architecture/room_plan_canvas.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

using roomplan::PlanPoint;
using roomplan::RoomPlanRoom;
using Form = SmartRoomFloorPlannerForm;
using test::room_plan_wall;

// An 8 m room of 150 mm walls with a 3 m loop inside it from (2, loop_y).
Json loop_in_a_room(double loop_y) {
  const double top = loop_y + 3.0;
  return Json{{"outer_segments",
               Json::array({room_plan_wall("outer", 0, 0, 8, 0), room_plan_wall("outer", 8, 0, 8, 8),
                            room_plan_wall("outer", 8, 8, 0, 8), room_plan_wall("outer", 0, 8, 0, 0)})},
              {"partition_segments",
               Json::array({room_plan_wall("partition", 2, loop_y, 5, loop_y), room_plan_wall("partition", 5, loop_y, 5, top),
                            room_plan_wall("partition", 5, top, 2, top), room_plan_wall("partition", 2, top, 2, loop_y)})}};
}

bool is_inner(const RoomPlanRoom& room) { return std::abs(room.gross_area_m2 - 2.85 * 2.85) < 1e-9; }

enum class Place { click, add_void };
enum class Owner { inner, outer, refused };

struct VoidCase {
  const char* name;
  double loop_y;  // 1 puts the loop's room first in row order, 4 the room around it
  Place place;
  PlanPoint at;
  double size_mm;
  Owner owner;
};

const VoidCase kCases[] = {
    {"click inside the loop, its room first", 1.0, Place::click, {3.5, 2.5}, 1000, Owner::inner},
    {"click inside the loop, the room around it first", 4.0, Place::click, {3.5, 5.5}, 1000, Owner::inner},
    {"Add Void inside the loop, the room around it first", 4.0, Place::add_void, {3.5, 5.5}, 1000, Owner::inner},
    {"Add Void inside the loop, its room first", 1.0, Place::add_void, {3.5, 2.5}, 1000, Owner::inner},
    {"click in the ring around the loop", 1.0, Place::click, {6.5, 4.0}, 600, Owner::outer},
    {"click inside the loop, reaching into its wall", 1.0, Place::click, {2.4, 2.5}, 1000, Owner::refused},
    {"Add Void inside the loop, reaching into its wall", 4.0, Place::add_void, {2.4, 5.5}, 1000, Owner::refused},
    {"click in the ring, reaching into the loop", 1.0, Place::click, {1.6, 2.5}, 1000, Owner::refused},
    {"Add Void in the ring, reaching into the loop", 4.0, Place::add_void, {1.6, 5.5}, 1000, Owner::refused},
};

TEST(RoomPlanFormLoopVoids, EachVoidComesOffTheRoomItWasPlacedIn) {
  for (const VoidCase& c : kCases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    Form& form = *Form::create(&host);
    form.restore_draft_data(loop_in_a_room(c.loop_y));
    form._detect_rooms();
    ASSERT_EQ(form._draft.rooms.size(), 2u);
    const std::vector<RoomPlanRoom> before = form._draft.rooms;
    ScriptedDialogResponder dialogs;
    form._handle_tool_action("void");
    form.void_width_input->setText(QString::number(c.size_mm));
    form.void_length_input->setText(QString::number(c.size_mm));
    if (c.place == Place::click) {
      test::SketchCanvasDriver driver(*form.canvas,
                                      [&](const QPointF& w) { return form.canvas->_world_to_screen({w.x(), w.y()}); });
      driver.paint();
      driver.click({c.at.x, c.at.y});
    } else {
      form._add_void_from_inputs(c.at, "", false);
    }
    EXPECT_TRUE(dialogs.records().empty());

    if (c.owner == Owner::refused) {
      EXPECT_TRUE(form._draft.voids.empty());
      EXPECT_EQ(form.selection_info_label->text(), "Selection Info\nVoid harus berada penuh di dalam room terpilih.");
      EXPECT_EQ(form._draft.rooms, before);
      continue;
    }
    ASSERT_EQ(form._draft.voids.size(), 1u);
    ASSERT_EQ(form._draft.rooms.size(), 2u);
    const double area = c.size_mm * c.size_mm / 1e6;
    for (std::size_t i = 0; i < 2; ++i) {
      const RoomPlanRoom& room = form._draft.rooms[i];
      const bool owner = is_inner(room) == (c.owner == Owner::inner);
      SCOPED_TRACE(room.room_code);
      EXPECT_DOUBLE_EQ(room.gross_area_m2, before[i].gross_area_m2);
      EXPECT_NEAR(room.void_area_m2, owner ? area : 0.0, 1e-12);
      EXPECT_NEAR(room.net_area_m2, room.gross_area_m2 - (owner ? area : 0.0), 1e-12);
      // A click selects the room it was made in.
      if (c.place == Place::click) {
        EXPECT_EQ(form._selected_room_code == to_qstring(room.room_code), owner);
      }
    }
  }
}

}  // namespace
}  // namespace kalvoro::ui
