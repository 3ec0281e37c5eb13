// The room plan canvas driven as a user would: presses, drags and wheel steps at the screen
// points of plan points, the signals in their order, one rendered image probed at a few
// pixels, and the sketch page drawing a canvas that was never shown.
#include "ui/architecture/room_plan_canvas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/roomplan/room_plan_primitives.h"
#include "support/drawn_texts.h"
#include "support/sketch_canvas_driver.h"
#include "ui/sketches/structure_sketch_pdf.h"

namespace kalvoro::ui {
namespace {

using roomplan::PlanPoint;
using roomplan::RoomPlanDraft;
using test::SketchCanvasDriver;

// The rows come from the room plan's own helper, so whatever it derives from the end points agrees
// with them. The default 150 mm thickness is what the room outline in small_plan is inset for.
roomplan::RoomPlanSegment wall(double sx, double sy, double ex, double ey, const char* type = "outer",
                               double thickness_mm = 150.0, const char* justify = "as") {
  return roomplan::_make_segment_row(type, {sx, sy}, {ex, ey}, thickness_mm, justify);
}

// A 4 x 3 m room with a partition-free outline, one door on the bottom wall and a void.
RoomPlanDraft small_plan() {
  RoomPlanDraft draft = roomplan::build_empty_room_plan_draft();
  // The walls go round from the origin, and the tests rely on their indexes: 0 is the bottom wall,
  // 1 the right, 2 the top and 3 the left.
  draft.outer_segments = {wall(0, 0, 4, 0), wall(4, 0, 4, 3), wall(4, 3, 0, 3), wall(0, 3, 0, 0)};
  roomplan::RoomPlanRoom room;
  room.room_code = "R-01";
  room.room_name = "Dapur";
  room.finish_template_code = "FF-01";
  // The outline lies half a wall thickness inside the wall lines: 150 / 2 = 75 mm, so x runs from
  // 0.075 to 4 - 0.075 = 3.925.
  room.polygon_points = {{0.075, 0.075}, {3.925, 0.075}, {3.925, 2.925}, {0.075, 2.925}};
  // The middle of the room is also where its label is drawn, which the void caption test uses to
  // make the two collide.
  room.centroid_x = 2.0;
  room.centroid_y = 1.5;
  draft.rooms = {room};
  // The door reaches 0.4 m to each side of its centre, from x = 0.6 to 1.4 on the bottom wall.
  draft.openings = {Json{{"opening_type", "door"}, {"center_x", 1.0}, {"center_y", 0.0}, {"width_m", 0.8}}};
  // The void covers x from 2.7 to 3.3 and y from 1.7 to 2.3, clear of the walls and of the room's
  // centre.
  draft.voids = {roomplan::RoomPlanVoid{"rect", 3.0, 2.0, 0.6, 0.6}};
  return draft;
}

// The argument must be an array of two numbers. Signals that can carry null are checked with
// is_null instead, since reading a coordinate from null would throw.
QPointF qpoint(const Json& point) { return {point[0].get<double>(), point[1].get<double>()}; }

// One canvas with its plan, a driver that presses at plan points, and the names of the emitted
// signals in the order they arrive. Tests that need the signals' contents add their own QSignalSpy
// next to it.
struct Fixture {
  explicit Fixture(RoomPlanDraft plan = small_plan()) : draft(std::move(plan)) {
    canvas.set_draft(draft);
    // The first paint gives the canvas its fit, which the driver needs to turn plan points into
    // screen points. It comes before the connections, so the order list starts empty.
    driver.paint();
    record("anchor_selected", &RoomPlanCanvas::anchor_selected);
    record("segment_selected", &RoomPlanCanvas::segment_selected);
    record("segment_context_requested", &RoomPlanCanvas::segment_context_requested);
    record("door_context_requested", &RoomPlanCanvas::door_context_requested);
    record("void_context_requested", &RoomPlanCanvas::void_context_requested);
    record("void_move_requested", &RoomPlanCanvas::void_move_requested);
    record("void_requested", &RoomPlanCanvas::void_requested);
    // This signal carries a text and not a Json, so it cannot go through record.
    QObject::connect(&canvas, &RoomPlanCanvas::room_selected, [this](const QString&) { order.push_back("room_selected"); });
  }
  template <typename Signal>
  void record(const char* name, Signal signal) {
    // The lambda keeps only the pointer to the name, so callers must pass a string that outlives
    // the connection, such as a literal.
    QObject::connect(&canvas, signal, [this, name](const Json&) { order.push_back(name); });
  }

  // The canvas works on this very object: tests change snap_mm here after set_draft and read
  // dragged voids back from it. Declared before the canvas, it is destroyed after it.
  RoomPlanDraft draft;
  RoomPlanCanvas canvas;
  // The mapping asks the canvas at each call, so the same plan point is still hit after a zoom, a
  // pan or a new fit.
  SketchCanvasDriver driver{canvas, [this](const QPointF& w) { return canvas._world_to_screen({w.x(), w.y()}); }};
  std::vector<std::string> order;
};

TEST(RoomPlanCanvasMouse, VoidToolInsideARoomSelectsThenRequests) {
  Fixture f;
  f.canvas.set_selected_tool("void");
  QSignalSpy segment(&f.canvas, &RoomPlanCanvas::segment_selected);
  QSignalSpy anchor(&f.canvas, &RoomPlanCanvas::anchor_selected);
  QSignalSpy room(&f.canvas, &RoomPlanCanvas::room_selected);
  QSignalSpy requested(&f.canvas, &RoomPlanCanvas::void_requested);
  f.driver.press({1.23, 1.17});
  // The selection signals come before the request, so a receiver of void_requested already knows
  // the room and the anchor.
  EXPECT_EQ(f.order, (std::vector<std::string>{"segment_selected", "anchor_selected", "room_selected", "void_requested"}));
  ASSERT_EQ(segment.count(), 1);
  // A null segment tells receivers that no wall is selected any more.
  EXPECT_TRUE(segment[0][0].value<Json>().is_null());
  ASSERT_EQ(room.count(), 1);
  EXPECT_EQ(room[0][0].toString(), "R-01");
  ASSERT_EQ(requested.count(), 1);
  const Json request = requested[0][0].value<Json>();
  EXPECT_EQ(request["room_code"], "R-01");
  // The press point itself, not snapped.
  EXPECT_NEAR(request["anchor_point"][0].get<double>(), 1.23, 1e-9);
  EXPECT_NEAR(request["anchor_point"][1].get<double>(), 1.17, 1e-9);
  // The anchor and the request must name the same point, or the void would be placed away from the
  // mark the user sees.
  EXPECT_EQ(anchor[0][0].value<Json>(), request["anchor_point"]);
  EXPECT_EQ(f.canvas._selected_room_code, "R-01");
}

TEST(RoomPlanCanvasMouse, WallPressMovesTheAnchorOnlyForFootTools) {
  struct Case {
    const char* tool;
    PlanPoint anchor;
  };
  // Door and select move the anchor to the foot of the press on the wall line, while outer and
  // fillet leave it at its starting point of (1, 1).
  for (const Case c : {Case{"door", {2.4, 0.0}}, Case{"outer", {1.0, 1.0}}, Case{"select", {2.4, 0.0}},
                       Case{"fillet", {1.0, 1.0}}}) {
    SCOPED_TRACE(c.tool);
    Fixture f;
    f.canvas.set_selected_tool(c.tool);
    // The anchor starts away from the wall, so a tool that leaves it alone can be told from one
    // that moves it. Passing false keeps the setter silent and the order list empty until the
    // press.
    f.canvas.set_selected_anchor_point(PlanPoint{1.0, 1.0}, false);
    QSignalSpy segment(&f.canvas, &RoomPlanCanvas::segment_selected);
    // The press is 40 mm off the line, inside the wall's 75 mm half thickness. Its foot on the
    // line is (2.4, 0), so y must come back as 0 and not 0.04.
    f.driver.press({2.4, 0.04});
    ASSERT_TRUE(f.canvas.selected_anchor_point());
    EXPECT_NEAR(f.canvas.selected_anchor_point()->x, c.anchor.x, 1e-9);
    EXPECT_NEAR(f.canvas.selected_anchor_point()->y, c.anchor.y, 1e-9);
    ASSERT_EQ(segment.count(), 1);
    const Json hit = segment[0][0].value<Json>();
    EXPECT_EQ(hit["segment_type"], "outer");
    EXPECT_EQ(hit["segment_index"], 0);
    // Only the first and last signals are compared, so the check holds whether or not an anchor
    // signal comes between them.
    EXPECT_EQ(f.order.front(), "room_selected");
    EXPECT_EQ(f.order.back(), "segment_selected");
    EXPECT_EQ(f.canvas._selected_segment_index, 0);
  }
}

TEST(RoomPlanCanvasMouse, EmptySpaceSnapsTheAnchorForDrawingTools) {
  Fixture f;
  f.canvas.set_selected_tool("partition");
  // A step of 10 mm would give 1.03 for the press below. The expected 1.05 shows that the anchor
  // does not snap finer than 50 mm.
  f.draft.snap_mm = 10;
  // The point is 0.6 m to the right of the right wall, outside the room. 1.026 / 0.05 = 20.52
  // rounds to 21 steps, or 1.05, and 4.6 is already on a step.
  f.driver.press({4.6, 1.026});
  EXPECT_EQ(f.order, (std::vector<std::string>{"anchor_selected", "segment_selected", "room_selected"}));
  EXPECT_NEAR(f.canvas.selected_anchor_point()->x, 4.6, 1e-9);
  EXPECT_NEAR(f.canvas.selected_anchor_point()->y, 1.05, 1e-9);
  f.order.clear();
  f.canvas.set_selected_tool("merge");
  f.driver.press({4.7, 2.5});
  // With the merge tool a press on empty space still clears the segment and the room, but it
  // places no anchor.
  EXPECT_EQ(f.order, (std::vector<std::string>{"segment_selected", "room_selected"}));
}

TEST(RoomPlanCanvasMouse, VoidDragMovesInFiftyMillimetreStepsAndReports) {
  Fixture f;
  // The plan asks for 10 mm, yet the void must move in steps of 50 mm, as the two remainder checks
  // below show.
  f.draft.snap_mm = 10;
  QSignalSpy moved(&f.canvas, &RoomPlanCanvas::void_move_requested);
  // The press is slightly off the void's centre. That distance is not kept: the centre follows the
  // pointer itself, so the drag ends at 3.25 and not at 3.0 + 0.18 = 3.18 rounded to 3.20.
  f.driver.press({3.05, 2.02});
  for (const PlanPoint at : {PlanPoint{3.11, 2.04}, PlanPoint{3.18, 1.93}, PlanPoint{3.23, 1.61}}) {
    f.driver.move({at.x, at.y}, Qt::LeftButton);
    const auto& row = f.draft.voids[0];
    // The draft changes during the drag and not only at the release. std::remainder measures to
    // the nearest multiple, so a value a hair below a step gives almost 0, where fmod would give
    // almost 0.05.
    EXPECT_NEAR(std::remainder(row.center_x, 0.05), 0.0, 1e-9);
    EXPECT_NEAR(std::remainder(row.center_y, 0.05), 0.0, 1e-9);
  }
  f.driver.release({3.23, 1.61});
  // Three moves and one release give one request, so a receiver can treat the whole drag as a
  // single change.
  ASSERT_EQ(moved.count(), 1);
  const Json move = moved[0][0].value<Json>();
  EXPECT_EQ(move["void_index"], 0);
  // The original centre is the one from before the press, although the draft has already been
  // moved. A receiver needs it to know where the void came from.
  EXPECT_EQ(qpoint(move["original_center"]), QPointF(3.0, 2.0));
  // 3.23 / 0.05 = 64.6 rounds to 65 steps, or 3.25, and 1.61 / 0.05 = 32.2 rounds to 32 steps, or
  // 1.60.
  EXPECT_NEAR(qpoint(move["new_center"]).x(), 3.25, 1e-9);
  EXPECT_NEAR(qpoint(move["new_center"]).y(), 1.6, 1e-9);
  EXPECT_NEAR(f.draft.voids[0].center_x, 3.25, 1e-9);
  // The release must end the drag state, or later pointer moves would go on pulling the void.
  EXPECT_FALSE(f.canvas._void_drag_active);
  EXPECT_EQ(f.canvas._void_drag_index, -1);

  // Pressed and released without moving: the centre it started from.
  moved.clear();
  f.driver.click({3.25, 1.6});
  ASSERT_EQ(moved.count(), 1);
  EXPECT_EQ(moved[0][0].value<Json>()["new_center"], moved[0][0].value<Json>()["original_center"]);
}

TEST(RoomPlanCanvasMouse, RightPressPicksVoidDoorWallOrNothing) {
  Fixture f;
  QSignalSpy context(&f.canvas, &RoomPlanCanvas::segment_context_requested);
  QSignalSpy door(&f.canvas, &RoomPlanCanvas::door_context_requested);
  QSignalSpy hole(&f.canvas, &RoomPlanCanvas::void_context_requested);
  // A node on two walls picks the earlier wall.
  f.driver.press({4.0, 3.0}, Qt::RightButton);
  // The wall is selected before its context is requested, so whoever answers the request finds the
  // selection already in place.
  EXPECT_EQ(f.order, (std::vector<std::string>{"anchor_selected", "room_selected", "segment_selected",
                                               "segment_context_requested"}));
  ASSERT_EQ(context.count(), 1);
  const Json hit = context[0][0].value<Json>();
  EXPECT_EQ(hit["segment_type"], "outer");
  EXPECT_EQ(hit["segment_index"], 1);
  // Only the kind of value is checked, because the position depends on where the widget lies on
  // the screen.
  EXPECT_TRUE(hit["global_pos"].is_array());
  EXPECT_EQ(f.canvas._selected_segment_index, 1);

  f.order.clear();
  f.driver.press({1.1, 0.0}, Qt::RightButton);  // the door lies on a wall and comes first
  // The press is 0.1 m off the centre in both directions, but the request reports the void's
  // centre (3, 2).
  f.driver.press({3.1, 2.1}, Qt::RightButton);
  // Doors and voids send their context request alone, without the selection signals that a wall
  // sends.
  EXPECT_EQ(f.order, (std::vector<std::string>{"door_context_requested", "void_context_requested"}));
  EXPECT_EQ(door[0][0].value<Json>()["door_index"], 0);
  EXPECT_EQ(qpoint(hole[0][0].value<Json>()["point"]), QPointF(3.0, 2.0));

  f.order.clear();
  // The point is outside the walls and away from the door and the void, so the press must stay
  // without any signal.
  f.driver.press({5.0, 3.8}, Qt::RightButton);
  EXPECT_TRUE(f.order.empty());
}

TEST(RoomPlanCanvasView, WheelAndPickBeforeTheFirstPaintFitFirst) {
  RoomPlanDraft draft = small_plan();
  RoomPlanCanvas canvas;
  canvas.set_draft(draft);
  canvas.resize(1000, 700);
  // This confirms the starting condition: no paint has happened, so the press below has to work
  // out the fit by itself.
  ASSERT_FALSE(canvas.last_fit().valid());
  // The fit is worked out apart from the canvas for the same 1000 x 700 area, with zoom 1 and no
  // pan. The driver needs it because the canvas cannot map points yet.
  const roomplan::ViewFit expected =
      roomplan::_metrics(roomplan::_geometry_points(draft, std::nullopt, false), QRectF(0, 0, 1000, 700), 1.0, false);
  SketchCanvasDriver driver(canvas, [&](const QPointF& w) { return roomplan::_world_to_screen(expected, {}, {w.x(), w.y()}); });
  QSignalSpy segment(&canvas, &RoomPlanCanvas::segment_selected);
  driver.press({2.0, 3.0});
  ASSERT_EQ(segment.count(), 1);
  // The point (2, 3) lies on the top wall, index 2. A press read without a fit, or with another
  // one, would not land there.
  EXPECT_EQ(segment[0][0].value<Json>()["segment_index"], 2);

  RoomPlanCanvas fresh;
  fresh.set_draft(draft);
  fresh.resize(1000, 700);
  SketchCanvasDriver wheel(fresh, [&](const QPointF& w) { return roomplan::_world_to_screen(expected, {}, {w.x(), w.y()}); });
  EXPECT_TRUE(wheel.wheel({1.0, 1.0}, 120));
  // One notch of 120 multiplies the zoom by 1.15.
  EXPECT_DOUBLE_EQ(fresh._view_scale, 1.15);
  wheel.paint();
  // The driver still maps with the fit before the zoom, so this is the pixel the wheel was turned
  // over. The same plan point must still be under it, which means the zoom keeps the pointer's
  // place.
  const PlanPoint after = fresh._screen_to_world(wheel.screen({1.0, 1.0}));
  EXPECT_NEAR(after.x, 1.0, 1e-9);
  EXPECT_NEAR(after.y, 1.0, 1e-9);
  EXPECT_FALSE(wheel.wheel({1.0, 1.0}, 0, 120));  // a horizontal wheel is not a zoom
  // 41 notches in all would give 1.15 to the power of 41, more than 300, so the result shows the
  // upper limit of 18.
  for (int i = 0; i < 40; ++i) wheel.wheel({1.0, 1.0}, 120);
  EXPECT_DOUBLE_EQ(fresh._view_scale, 18.0);
  fresh.reset_view();
  EXPECT_DOUBLE_EQ(fresh._view_scale, 1.0);
  EXPECT_EQ(fresh._view_offset, QPointF(0, 0));
}

TEST(RoomPlanCanvasSetters, OnlyTheAnchorSetterAndRoomClearingSignal) {
  Fixture f;
  QSignalSpy anchor(&f.canvas, &RoomPlanCanvas::anchor_selected);
  QSignalSpy room(&f.canvas, &RoomPlanCanvas::room_selected);
  f.canvas.set_selected_anchor_point(PlanPoint{1.5, 2.0});
  f.canvas.set_selected_anchor_point(PlanPoint{2.5, 2.0}, false);
  f.canvas.set_selected_anchor_point(std::nullopt);
  // The first and third calls count. The second passes false and stays silent, although it moves
  // the anchor as well.
  ASSERT_EQ(anchor.count(), 2);
  EXPECT_EQ(qpoint(anchor[0][0].value<Json>()), QPointF(1.5, 2.0));
  EXPECT_TRUE(anchor[1][0].value<Json>().is_null());
  EXPECT_FALSE(f.canvas.selected_anchor_point());

  f.canvas.set_selected_room_code("R-01");
  f.canvas.set_selected_segment("partition", 3);
  // An empty tool name falls back to "select", so the canvas is not left without a tool.
  f.canvas.set_selected_tool("");
  // A focus has to be an object. An array is taken as no focus at all, and nothing is thrown.
  f.canvas.set_warning_focus(Json::array({1, 2}));
  EXPECT_FALSE(f.canvas._warning_focus);
  EXPECT_EQ(room.count(), 0);
  EXPECT_EQ(f.canvas._selected_tool, "select");
  f.canvas.clear_room_selection();
  ASSERT_EQ(room.count(), 1);
  // Clearing is announced with an empty room code, while setting a code above sent nothing.
  EXPECT_EQ(room[0][0].toString(), "");
  EXPECT_EQ(f.order, (std::vector<std::string>{"anchor_selected", "anchor_selected", "room_selected"}));
}

TEST(RoomPlanCanvasPaint, WarningFocusOnScreenOnly) {
  Fixture f;
  auto red_near_wall = [&](const QImage& shot) {
    // Along the top wall, a little outside its band.
    for (double x = 0.5; x < 3.5; x += 0.01) {
      // The image argument is painted before this runs, so the mapping uses the fit of the image
      // being searched.
      const QPointF at = f.driver.screen({x, 3.0});
      // The mark is looked for within 8 pixels above and below the wall line, so its exact
      // distance from the wall does not matter.
      for (int dy = -8; dy <= 8; ++dy) {
        const QRgb pixel = shot.pixel(int(at.x()), int(at.y()) + dy);
        if (qRed(pixel) > 180 && qGreen(pixel) < 120 && qBlue(pixel) < 130) return true;
      }
    }
    return false;
  };
  // The spaces and the capital letter in the kind must not keep the focus from being recognised.
  f.canvas.set_warning_focus(Json{{"target_kind", " Segment "}, {"segment_type", "outer"}, {"segment_index", 2}});
  EXPECT_TRUE(red_near_wall(f.driver.paint()));
  // The plan has four outer walls, so index 9 points at nothing. The canvas must then draw no mark
  // and still paint.
  f.canvas.set_warning_focus(Json{{"target_kind", "segment"}, {"segment_type", "outer"}, {"segment_index", 9}});
  EXPECT_FALSE(red_near_wall(f.driver.paint()));
  f.canvas.set_warning_focus(Json{{"target_kind", "segment"}, {"segment_index", 2}});
  f.canvas._pdf_export_mode = true;
  const QImage print = f.driver.paint();
  EXPECT_FALSE(red_near_wall(print));
}

// The comparison is exact, so even a faint line over the background counts as something drawn.
bool is_background(QRgb pixel) { return pixel == QColor("#fbfdff").rgb(); }
// Red must exceed blue by more than 15. The background has red 251 and blue 255, so it does not
// count as warm.
bool is_warm(QRgb pixel) { return qRed(pixel) > qBlue(pixel) + 15; }

TEST(RoomPlanCanvasPaint, LeftWallBandGridAndPrint) {
  // One wall justified "left" running +x: its body lies below the line on screen.
  RoomPlanDraft draft = roomplan::build_empty_room_plan_draft();
  // The thickness of 400 mm makes the body wide enough to look at rows near each face separately.
  draft.outer_segments = {wall(0, 0, 8, 0, "outer", 400.0, "left")};
  Fixture f(draft);
  const QImage image = f.driver.paint();
  // The picture is saved only when the variable names a folder. Without it nothing is written, and
  // the checks are the same either way.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    // A second fixture is used for the picture, so its anchor, room selection and templates do not
    // change the canvas that is probed below.
    Fixture plan;
    plan.canvas.set_selected_anchor_point(PlanPoint{1.0, 0.0}, false);
    plan.canvas.set_selected_room_code("R-01");
    std::map<std::string, roomplan::RoomFinishTemplate> templates;
    // The templates are keyed by their code, which is how the room's FF-01 can be found among
    // them.
    for (const auto& row : roomplan::default_room_finish_templates()) templates[row.template_code] = row;
    plan.canvas.set_finish_templates(templates);
    plan.driver.paint().save(QDir(folder).filePath("room_plan_canvas.png"));
  }
  auto pixel = [&](double x, double y) {
    const QPointF at = f.driver.screen({x, y});
    return image.pixel(int(at.x()), int(at.y()));
  };
  // Above the drawn line: no band. The body spans y = 0 to -0.4 m.
  EXPECT_FALSE(is_warm(pixel(4.1, 0.1)));
  EXPECT_TRUE(is_background(pixel(4.1, 0.1)) || !is_warm(pixel(4.1, 0.1)));
  // The hatch runs from face to face: warm pixels in the rows next to each face.
  auto warm_in_row = [&](const QImage& shot, double y) {
    // A hatch leaves gaps between its strokes, so a whole row is searched instead of a single
    // pixel. Starting at 0.3 and ending at 7.7 keeps clear of the wall's ends.
    const QPointF from = f.driver.screen({0.3, y});
    const QPointF to = f.driver.screen({7.7, y});
    for (int x = int(from.x()); x <= int(to.x()); ++x) {
      if (is_warm(shot.pixel(x, int(from.y())))) return true;
    }
    return false;
  };
  // The two rows lie 0.03 m inside the faces at y = 0 and y = -0.4. A body on the other side of
  // the line, or centred on it, would miss the lower row.
  EXPECT_TRUE(warm_in_row(image, -0.03));
  EXPECT_TRUE(warm_in_row(image, -0.37));
  EXPECT_FALSE(warm_in_row(image, 0.06));

  // The grid lines stop one step around the content.
  auto grid_at = [&](const QImage& shot, double x, double y) {
    // A line at a fractional position may be painted in the pixel column to the right, so both
    // columns are accepted.
    const QPointF at = f.driver.screen({x, y});
    return !is_background(shot.pixel(int(at.x()), int(at.y()))) ||
           !is_background(shot.pixel(int(at.x()) + 1, int(at.y())));
  };
  // The wall begins at x = 0, so the outermost line lies one 1 m step before it. At -1.2 there
  // must be nothing left.
  EXPECT_TRUE(grid_at(image, -1.0, 0.5));
  EXPECT_TRUE(grid_at(image, 5.0, 0.5));
  EXPECT_FALSE(grid_at(image, -1.2, 0.5));

  f.canvas._pdf_export_mode = true;
  f.canvas._view_scale = 1.0;
  const QImage print = f.driver.paint();
  // The flag can go back now, because the probes below read the saved image and the mapping stays
  // that of the last paint.
  f.canvas._pdf_export_mode = false;
  // Where the screen showed a grid line, print shows none (mapped with the print fit).
  EXPECT_FALSE(grid_at(print, 5.0, 0.1));
  EXPECT_FALSE(grid_at(print, 1.0, 0.1));
  // The band and its hatch are drawn as on screen.
  EXPECT_TRUE(warm_in_row(print, -0.03));
  EXPECT_TRUE(warm_in_row(print, -0.37));
}

TEST(RoomPlanCanvasPaint, NewPlanGridSpansMinusOneToThirteenByMinusOneToNine) {
  Fixture f(roomplan::build_empty_room_plan_draft());
  const QImage image = f.driver.paint();
  auto line_at = [&](double x, double y) {
    const QPointF at = f.driver.screen({x, y});
    // The pixel is rounded down and the neighbours to the right and below are looked at too, since
    // a line between two pixels may be painted in either.
    const int px = int(std::floor(at.x()));
    const int py = int(std::floor(at.y()));
    return !is_background(image.pixel(px, py)) || !is_background(image.pixel(px + 1, py)) ||
           !is_background(image.pixel(px, py + 1));
  };
  // 4.5 and 5.5 lie halfway between whole metres, so a crossing grid line on a whole metre cannot
  // make a check pass by accident.
  for (const double x : {-1.0, 0.0, 6.0, 13.0}) EXPECT_TRUE(line_at(x, 4.5)) << x;
  for (const double y : {-1.0, 9.0}) EXPECT_TRUE(line_at(5.5, y)) << y;
  // The last three points are 0.3 m beyond the outermost lines, which shows that the grid ends
  // there and does not fill the widget.
  EXPECT_FALSE(line_at(-1.3, 4.5));
  EXPECT_FALSE(line_at(13.3, 4.5));
  EXPECT_FALSE(line_at(5.5, 9.3));
}

TEST(RoomPlanCanvasPaint, AWallReachingFarKeepsTheGridToWhatTheWidgetShows) {
  // With lines at a fixed distance of a metre, walls this long would need billions of them, so the
  // grid has to follow what is visible instead of the size of the plan.
  for (const double far : {1e9, 1e12}) {
    RoomPlanDraft draft = small_plan();
    draft.outer_segments.push_back(wall(0, 0, far, 0));
    Fixture f(draft);
    // The fixture has already painted at its old size, so the next paint must work out the fit for
    // the new one.
    f.canvas.resize(1366, 768);
    const QPointF centre(683, 384);
    // The whole plan, then zoomed in about the middle as far as the wheel goes.
    for (const int wheel_steps : {0, 40}) {
      SCOPED_TRACE(std::to_string(far) + " after " + std::to_string(wheel_steps) + " wheel steps");
      // 40 notches would multiply the zoom by more than 200, so this ends at the upper limit of
      // 18.
      for (int i = 0; i < wheel_steps; ++i) f.driver.wheel_at(centre, 120);
      const QImage image = f.driver.paint();
      if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
        image.save(QDir(folder).filePath(QString("room_plan_far_%1_%2.png").arg(far).arg(wheel_steps)));
      }
      const roomplan::GridLines& grid = f.canvas.last_grid();
      // At least two vertical lines are required, so an empty grid cannot pass the upper bound
      // below.
      ASSERT_GE(grid.xs.size(), 2u);
      // Lines at least 8 px apart number at most width / 8 + 1 and height / 8 + 1. Here that is
      // 171 + 97 = 268, which is where the + 2 comes from.
      EXPECT_LE(grid.xs.size() + grid.ys.size(), std::size_t((1366 + 768) / roomplan::kMinGridSpacingPx) + 2);
      // As a user sees them: inside the widget and at least 8 px apart.
      double previous = -1e9;
      for (const double x : grid.xs) {
        const double at = f.canvas._world_to_screen({x, 0.0}).x();
        EXPECT_GE(at, 0.0);
        EXPECT_LE(at, 1366.0);
        // The small allowance covers rounding in the mapping, which matters with coordinates as
        // large as these.
        EXPECT_GE(at - previous, roomplan::kMinGridSpacingPx - 1e-6);
        previous = at;
      }
    }
  }
}

// Records what the sketch page asked of the canvas while it drew.
class RecordingCanvas : public RoomPlanCanvas {
 public:
  // Once set, this stays true, so a later paint outside print mode does not hide that the print
  // paint took place.
  bool painted_in_print = false;
  QSize painted_size;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The mode and size are noted during the paint, because the exporter has put both back by the
    // time the test can look.
    painted_in_print = painted_in_print || _pdf_export_mode;
    painted_size = size();
    RoomPlanCanvas::paintEvent(event);
  }
};

// What a canvas shows: its plan, view and marks.
struct ShownPlan {
  RoomPlanDraft draft = small_plan();
  QPointF offset;
  double scale = 1.0;
  std::optional<PlanPoint> anchor;
  QString room;
};

// A canvas that painted one state and then another shows what a new canvas shows of the
// second: panned by whole and by part pixels, a void dragged with the anchor, the anchor
// moved alone, a wall moved, a room selected, a zoom.
TEST(RoomPlanCanvasPaint, RepaintAfterAChangeShowsWhatAFreshPaintShows) {
  ShownPlan before;
  // The anchor starts on the void's centre, as it would during a drag, so the drag cases can move
  // the two together.
  before.anchor = PlanPoint{3.0, 2.0};
  // Each case is a copy of the first state with one change, so a failure points at that change.
  auto with = [&](const std::function<void(ShownPlan&)>& change) {
    ShownPlan after = before;
    change(after);
    return after;
  };
  auto void_at = [](double x, double y) {
    return [x, y](ShownPlan& plan) {
      plan.draft.voids[0].center_x = x;
      plan.draft.voids[0].center_y = y;
      // The anchor goes along with the void, so the old places of both have to be repainted.
      plan.anchor = PlanPoint{x, y};
    };
  };
  // A pan of 2.5 px is listed apart from the whole ones because a painted picture cannot be
  // shifted by half a pixel without redrawing. At (3.6, 2.7) the void's upper edge touches the
  // wall line at y = 3.0, and (2.0, 1.5) is the centre of the room's label.
  const struct {
    const char* name;
    ShownPlan after;
  } cases[] = {
      {"pan right and up", with([](ShownPlan& plan) { plan.offset = QPointF(7.0, -5.0); })},
      {"pan left and down", with([](ShownPlan& plan) { plan.offset = QPointF(-30.0, 12.0); })},
      {"pan by part of a pixel", with([](ShownPlan& plan) { plan.offset = QPointF(2.5, 0.0); })},
      {"void dragged", with(void_at(3.25, 1.6))},
      {"void dragged to the plan's edge", with(void_at(3.6, 2.7))},
      {"void dragged onto the room's label", with(void_at(2.0, 1.5))},
      {"anchor moved alone", with([](ShownPlan& plan) { plan.anchor = PlanPoint{1.0, 0.0}; })},
      {"anchor cleared", with([](ShownPlan& plan) { plan.anchor.reset(); })},
      {"wall moved", with([](ShownPlan& plan) { plan.draft.outer_segments[1] = wall(4.2, 0, 4.2, 3); })},
      {"room selected", with([](ShownPlan& plan) { plan.room = "R-01"; })},
      {"zoomed", with([](ShownPlan& plan) { plan.scale = 1.3; })},
  };
  for (const auto& c : cases) {
    // A canvas goes on using the draft it was given, so each one gets its own that outlives it.
    // Entries of a std::map keep their address when others are added, which a vector would not
    // promise.
    std::map<const RoomPlanCanvas*, RoomPlanDraft> drafts;
    const std::function<void(RoomPlanCanvas&, const ShownPlan&)> show = [&](RoomPlanCanvas& canvas,
                                                                            const ShownPlan& plan) {
      RoomPlanDraft& draft = drafts[&canvas];
      // The second state is written into the same object the canvas already holds, so the canvas
      // must notice the change although the address is the same.
      draft = plan.draft;
      canvas.set_draft(draft);
      canvas._view_offset = plan.offset;
      canvas._view_scale = plan.scale;
      canvas.set_selected_anchor_point(plan.anchor, false);
      canvas.set_selected_room_code(plan.room);
    };
    // The callback also compares the fit and the vertical grid lines exactly, so a failure there
    // points at the layout and not at the drawing.
    const bool same = test::repaint_matches_fresh<RoomPlanCanvas, ShownPlan>(
        before, c.after, show, [&](RoomPlanCanvas& repainted, RoomPlanCanvas& fresh) {
          EXPECT_EQ(repainted.last_fit().scale, fresh.last_fit().scale) << c.name;
          EXPECT_EQ(repainted.last_grid().xs, fresh.last_grid().xs) << c.name;
        });
    EXPECT_TRUE(same) << c.name;
  }
}

// On screen a void's caption gives way to the room's label under it and shows where it has
// room, no two texts drawn overlap; print draws every text.
TEST(RoomPlanCanvasPaint, AVoidCaptionGivesWayToARoomLabelOnScreenPrintDrawsBoth) {
  // The first place is the room's centre, where its label is drawn. The second is 1 m to the right
  // and 0.7 m up, where the caption has room.
  const struct {
    const char* name;
    PlanPoint void_at;
    bool caption_on_screen;
  } cases[] = {{"on the room's label", {2.0, 1.5}, false}, {"clear of it", {3.0, 2.2}, true}};
  for (const auto& c : cases) {
    RoomPlanDraft draft = small_plan();
    draft.voids[0].center_x = c.void_at.x;
    draft.voids[0].center_y = c.void_at.y;
    RoomPlanCanvas canvas;
    canvas.resize(800, 500);
    canvas.set_draft(draft);
    test::TextRecordingDevice screen(canvas.width(), canvas.height());
    // Rendering into the recording device collects the drawn texts without the widget being shown.
    canvas.render(&screen);
    // The room and door labels must be there in both cases. Only the void's caption may be left
    // out.
    EXPECT_TRUE(screen.texts().contains("R-01")) << c.name;
    EXPECT_TRUE(screen.texts().contains("D-1")) << c.name;
    EXPECT_EQ(screen.texts().contains("VOID"), c.caption_on_screen) << c.name;
    EXPECT_TRUE(test::overlapping_texts(screen).isEmpty()) << c.name << ": " << test::overlapping_texts(screen).join(", ").toStdString();
    canvas._pdf_export_mode = true;
    const QStringList print = test::drawn_texts(canvas);
    // Print must hold all four texts even in the first case, where the caption and the label share
    // a place.
    for (const char* text : {"R-01", "Dapur", "D-1", "VOID"}) EXPECT_TRUE(print.contains(text)) << c.name << " " << text;
  }
}

TEST(RoomPlanCanvasPrint, SketchPageDrawsAnUnshownCanvasAndRestoresIt) {
  RoomPlanDraft draft = small_plan();
  RecordingCanvas canvas;
  canvas.set_draft(draft);
  canvas.resize(800, 500);
  // A zoom and a pan that differ from the defaults show that the old view is really restored and
  // not merely reset.
  canvas._view_scale = 2.5;
  canvas._view_offset = QPointF(30, -12);
  QTemporaryDir folder;
  const QString path = folder.filePath("plan.pdf");
  // On success the export returns the path it was given.
  EXPECT_EQ(export_structure_sketch_pdf(&canvas, path, "Denah", {{"Element", "Denah Lantai 1"}}), path);
  // The size limit only tells a page with content from an empty or broken file. What was drawn is
  // not checked here.
  EXPECT_GT(QFileInfo(path).size(), 1000);
  EXPECT_TRUE(canvas.painted_in_print);
  // The canvas must be painted at a size of its own for the page, not at the 800 x 500 it has as a
  // widget.
  EXPECT_NE(canvas.painted_size, QSize(800, 500));
  // From here on, each value the export changes for the page must be back, or the next paint on
  // screen would use print settings.
  EXPECT_FALSE(canvas._pdf_export_mode);
  EXPECT_DOUBLE_EQ(canvas._view_scale, 2.5);
  EXPECT_EQ(canvas._view_offset, QPointF(30, -12));
  EXPECT_DOUBLE_EQ(canvas._pdf_drawing_text_scale_multiplier, 1.0);
  EXPECT_EQ(canvas.size(), QSize(800, 500));
}

}  // namespace
}  // namespace kalvoro::ui
