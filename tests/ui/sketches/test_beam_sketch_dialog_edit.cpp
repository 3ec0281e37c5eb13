// The beam workspace's selection menus and span edits offscreen: the node and handle menus
// built without running them, node edits through the scripted responder, the edit slots
// called with request maps and driven by canvas drags, one undo step per edit, and the
// committed marks each edit withdraws.
#include <gtest/gtest.h>

#include <QMenu>

#include <functional>
#include <memory>

#include "core/geometry/beam_sketch_rows.h"
#include "support/sketch_canvas_driver.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/beam_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace bs = kalvoro::beam_sketch;

// The using lines lift the dialog's slots and menu builders into public scope, so a test can call
// one directly and inspect the result without a mouse event or a running menu. A member that a
// test starts calling may need its own using line here.
class ProbeBeam : public BeamSketchDialog {
 public:
  using BeamSketchDialog::BeamSketchDialog;
  using BeamSketchDialog::_build_node_context_menu;
  using BeamSketchDialog::_begin_stretch_for_endpoint;
  using BeamSketchDialog::_build_segment_handle_context_menu;
  using BeamSketchDialog::_edit_support_node;
  using BeamSketchDialog::_edit_segment;
  using BeamSketchDialog::_handle_endpoint_stretch_request;
  using BeamSketchDialog::_handle_segment_midpoint_drag_request;
  using BeamSketchDialog::_handle_segment_move_request;
  using BeamSketchDialog::_handle_segment_radius_drag_request;
  using BeamSketchDialog::_rotate_support_node;
  using BeamSketchDialog::_show_node_context_menu;
  using BeamSketchDialog::_toggle_endpoint_joint;
  using BeamSketchDialog::ContextMenuPlan;
};

// The rows carry no length_m, so a length read back later was worked out by the dialog. The
// default mark "B" is the one a dialog opened without a mark takes, so these spans belong to the
// current mark and editing them touches its committed state.
Json span(double x1, double y1, double x2, double y2, const char* shape = "line", const char* mark = "B") {
  return Json{{"start_x", x1}, {"start_y", y1}, {"end_x", x2}, {"end_y", y2}, {"shape", shape}, {"beam_mark", mark}};
}

// Width and depth differ, so the axis matters: turning the column from x to y changes which face a
// span meets.
const Json kColumn{{"support_type", "column"}, {"width_mm", 300}, {"depth_mm", 600}, {"axis", "x"}};

// props is taken by value, so adding the key leaves the shared kColumn untouched. The key is the
// position with four decimals, such as "4.0000|0.0000", and the tests use that text to look the
// support up.
Json node(double x, double y, Json props) {
  props["node_key"] = bs::_node_key(x, y);
  return props;
}

// No mark, launcher or committed marks are passed; tests that need committed marks set them on the
// dialog afterwards. A selection of -1 matches no row.
std::unique_ptr<ProbeBeam> make(Json rows, Json supports = Json::array(), int selected = -1) {
  BeamSketchOptions options;
  options.segments = std::move(rows);
  options.support_nodes = std::move(supports);
  options.selected_segment_index = selected;
  return std::unique_ptr<ProbeBeam>(MasonrySketchDialog::create<ProbeBeam>(options));
}

// The map the canvas sends to an edit slot: a drag is "begin", some "update" and then "end", while
// "commit" is an edit in one call. x and y are in metres in the sketch, not in pixels.
Json request(const char* mode, double x, double y) { return Json{{"mode", mode}, {"x", x}, {"y", y}}; }

// Separators become "-", so a comparison checks the grouping as well as the order. A submenu
// contributes just its title; its own entries need a second call through submenu().
QStringList entries(const QMenu& menu) {
  QStringList texts;
  for (QAction* action : menu.actions()) texts << (action->isSeparator() ? "-" : action->text());
  return texts;
}

// Gives nullptr when no entry with that title opens a submenu, so a caller must be sure of the
// entry or assert the result before using it.
QMenu* submenu(const QMenu& menu, const QString& title) {
  for (QAction* action : menu.actions())
    if (action->menu() && action->text() == title) return action->menu();
  return nullptr;
}

// The row must exist and hold the key: the dialog is const here, and a const Json does not create
// a missing key.
double at(const ProbeBeam& dialog, int index, const char* key) {
  return dialog._segments[static_cast<size_t>(index)][key].get<double>();
}

// The menus are built but not run, so the entries can be read straight from the plan. A plan
// describes the state at the moment it was built, which is why the test builds a new one after
// each change of selection or joint.
TEST(BeamSketchNodeMenu, EntriesFollowTheNodeAndTheSelection) {
  // B-1 ends and B-2 starts at (4, 0), both attached; (8, 0) is a round column.
  auto dialog = make(Json::array({span(0, 0, 4, 0), span(4, 0, 8, 0)}),
                     Json::array({node(4, 0, kColumn), node(8, 0, Json{{"support_type", "column_round"}})}));
  EXPECT_EQ(dialog->_build_node_context_menu("0.0000|0.0000").menu, nullptr);  // no support entry
  EXPECT_EQ(dialog->_build_node_context_menu("").menu, nullptr);

  auto joint = dialog->_build_node_context_menu("4.0000|0.0000");
  ASSERT_NE(joint.menu, nullptr);
  EXPECT_EQ(entries(*joint.menu), (QStringList{"Beam Pada Node Ini", "-", "Edit Node", "Rotate Node", "-", "Hapus Node"}));
  QMenu* spans = submenu(*joint.menu, "Beam Pada Node Ini");
  ASSERT_NE(spans, nullptr);
  // One entry for each span end attached at the node. The label is the mark and the row number
  // counted from 1, so row 0 ends here as B-1 and row 1 starts here as B-2.
  EXPECT_EQ(entries(*spans), (QStringList{"Lepas B-1 - Ujung Akhir", "Lepas B-2 - Ujung Awal"}));

  auto round = dialog->_build_node_context_menu("8.0000|0.0000");
  ASSERT_NE(round.menu, nullptr);
  for (QAction* action : round.menu->actions()) {
    if (action->text() == "Rotate Node") {
      // A round column looks the same from both axes, so the entry stays in its place but is
      // disabled.
      EXPECT_FALSE(action->isEnabled());
    }
  }

  // With B-2 selected its start leads the menu; a released end offers stretch and reconnect.
  dialog->_selected_segment_index = 1;
  auto selected = dialog->_build_node_context_menu("4.0000|0.0000");
  EXPECT_EQ(entries(*selected.menu).front(), "Lepas Joint Beam Terpilih");
  // The last argument false releases the end: it sets the start_detached flag of row 1 and leaves
  // its coordinates at (4, 0), so the node still finds that end and can offer to reconnect it.
  dialog->_toggle_endpoint_joint(1, "start", false);
  auto released = dialog->_build_node_context_menu("4.0000|0.0000");
  EXPECT_EQ(entries(*released.menu).mid(0, 3),
            (QStringList{"Stretch Beam Terpilih", "Sambungkan Joint Beam Terpilih", "-"}));
  // Release is per end: B-1 is still attached and keeps its single entry, while the released start
  // of B-2 now has two.
  EXPECT_EQ(entries(*submenu(*released.menu, "Beam Pada Node Ini")),
            (QStringList{"Lepas B-1 - Ujung Akhir", "Stretch B-2 - Ujung Awal", "Sambungkan B-2 - Ujung Awal"}));

  // This menu is addressed by row and end instead of by node key, so it needs no support entry. A
  // row that does not exist, here 7, gives a plan without a menu.
  auto handle = dialog->_build_segment_handle_context_menu(0, "end");
  EXPECT_EQ(entries(*handle.menu), (QStringList{"Stretch Beam", "Lepas Joint Beam"}));
  EXPECT_EQ(dialog->_build_segment_handle_context_menu(7, "end").menu, nullptr);
}

TEST(BeamSketchNodeMenu, RotateAndEditNodeEachTakeOneStepAndUncommit) {
  auto dialog = make(Json::array({span(0, 0, 4, 0)}), Json::array({node(4, 0, kColumn)}));
  dialog->_committed_marks = {"B"};
  // Steps are counted from here, so the result does not depend on what the history held once the
  // dialog was open.
  const size_t history = dialog->_history.size();
  dialog->_rotate_support_node("4.0000|0.0000");
  EXPECT_EQ(dialog->_support_node_props.at("4.0000|0.0000")["axis"], "y");
  dialog->_rotate_support_node("4.0000|0.0000");
  EXPECT_EQ(dialog->_support_node_props.at("4.0000|0.0000")["axis"], "x");
  // The second turn brings the axis back to x, yet it still counts as an edit: two turns, two undo
  // steps.
  EXPECT_EQ(dialog->_history.size(), history + 2);
  EXPECT_TRUE(dialog->_committed_marks.empty());

  ScriptedDialogResponder dialogs;
  // Answers are used in the order they are pushed, and the prompts open inside the call below, so
  // the script must be complete first: menu entry, type, width, depth, axis. That makes the five
  // records checked further down.
  dialogs.push(ScriptedAnswer::menu("Edit Node"));
  dialogs.push(ScriptedAnswer::choose("Kolom Persegi"));
  dialogs.push(ScriptedAnswer::number(300));
  dialogs.push(ScriptedAnswer::number(500));
  dialogs.push(ScriptedAnswer::choose("Y"));
  dialog->_show_node_context_menu("4.0000|0.0000", QPoint());
  const Json& edited = dialog->_support_node_props.at("4.0000|0.0000");
  EXPECT_EQ(edited["width_mm"], 300);
  EXPECT_EQ(edited["depth_mm"], 500);
  // A rectangular column stores a diameter too. It follows the width of 300 here, not the depth of
  // 500.
  EXPECT_EQ(edited["diameter_mm"], 300);
  EXPECT_EQ(edited["axis"], "y");
  ASSERT_EQ(dialogs.records().size(), 5u);
  EXPECT_EQ(dialogs.records()[1].title, "Edit Node");
  EXPECT_TRUE(dialogs.script_errors().isEmpty());
}

TEST(BeamSketchNodeMenu, EditNodeToARoundColumnAndAnAnchorToAColumn) {
  // The anchor sits halfway along row 0: ratio 0.5 of the span from x = 0 to x = 4 is x = 2, which
  // matches its own x and its node key.
  const Json anchor{{"support_type", "beam"}, {"kind", "anchor"}, {"x", 2.0}, {"y", 0.0},
                    {"host_segment_index", 0}, {"host_ratio", 0.5}};
  auto dialog = make(Json::array({span(0, 0, 4, 0)}), Json::array({node(4, 0, kColumn), node(2, 0, anchor)}));
  ScriptedDialogResponder dialogs;
  dialogs.push(ScriptedAnswer::choose("Kolom Bulat"));
  // A round column asks for one size and no axis, so two answers are enough. The 400 replaces the
  // old 300 by 600 in width, depth and diameter, and the axis keeps its earlier x.
  dialogs.push(ScriptedAnswer::number(400));
  dialog->_edit_support_node("4.0000|0.0000");
  const Json& round = dialog->_support_node_props.at("4.0000|0.0000");
  EXPECT_EQ(round["support_type"], "column_round");
  EXPECT_EQ(round["width_mm"], 400);
  EXPECT_EQ(round["depth_mm"], 400);
  EXPECT_EQ(round["diameter_mm"], 400);
  EXPECT_EQ(round["axis"], "x");
  // A column under the child-beam node splits its host there.
  dialogs.push(ScriptedAnswer::choose("Kolom Persegi"));
  dialogs.push(ScriptedAnswer::number(300));
  dialogs.push(ScriptedAnswer::number(300));
  dialogs.push(ScriptedAnswer::choose("X"));
  const size_t history = dialog->_history.size();
  dialog->_edit_support_node("2.0000|0.0000");
  // Splitting the host and changing the support are one step, so a single undo takes back both.
  EXPECT_EQ(dialog->_history.size(), history + 1);
  ASSERT_EQ(dialog->_segments.size(), 2u);
  EXPECT_DOUBLE_EQ(at(*dialog, 0, "end_x"), 2.0);
  const Json& column = dialog->_support_node_props.at("2.0000|0.0000");
  EXPECT_EQ(column["support_type"], "column");
  // The node is now a real joint between the two halves, so the anchor's kind must not survive the
  // change of type.
  EXPECT_FALSE(column.contains("kind"));
  EXPECT_EQ(dialog->_selected_node_key.value_or(""), "2.0000|0.0000");
}

TEST(BeamSketchEdits, AStretchDragIsOneUndoStep) {
  auto dialog = make(Json::array({span(0, 0, 4, 0), span(4, 0, 4, 3)}));
  dialog->_committed_marks = {"B"};
  const size_t history = dialog->_history.size();
  dialog->_handle_endpoint_stretch_request(0, "end", request("begin", 4, 0));
  dialog->_handle_endpoint_stretch_request(0, "end", request("update", 5, 0));
  // The last request's own point counts: the end lands on (6, 1), not on the (5, 0) of the update
  // before it. The three calls together add one history step.
  dialog->_handle_endpoint_stretch_request(0, "end", request("end", 6, 1));
  EXPECT_EQ(dialog->_history.size(), history + 1);
  EXPECT_DOUBLE_EQ(at(*dialog, 0, "end_x"), 6.0);
  EXPECT_EQ(dialog->_segments[0]["end_detached"], true);  // it left the joint
  EXPECT_EQ(dialog->_selected_node_key.value_or(""), "6.0000|1.0000");
  EXPECT_TRUE(dialog->_committed_marks.empty());
  // Snapped onto a node it is attached there; a one-shot commit is its own step.
  dialog->_handle_endpoint_stretch_request(0, "end", Json{{"snap_key", "4.0000|3.0000"}});
  EXPECT_EQ(dialog->_history.size(), history + 2);
  // The request has no x or y, so the position comes from the node key alone: (4, 3) is the far
  // end of the second span.
  EXPECT_DOUBLE_EQ(at(*dialog, 0, "end_y"), 3.0);
  EXPECT_EQ(dialog->_segments[0]["end_detached"], false);
}

TEST(BeamSketchEdits, AStretchDraggedOnTheCanvasFollowsOrthoInOneStep) {
  auto dialog = make(Json::array({span(0, 0, 4, 0), span(8, 0, 8, 3)}));
  ScriptedDialogResponder dialogs;
  // This arms the stretch and shows a notice, so the responder above has to exist already to take
  // it.
  dialog->_begin_stretch_for_endpoint(0, "end");
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Stretch Beam");
  BeamSketchCanvas* canvas = dialog->beam_canvas();
  test::SketchCanvasDriver driver(*canvas, [canvas](const QPointF& w) { return canvas->_screen_point_of_last_paint(w); });
  // The driver turns sketch points into pixels with the mapping of the last paint, so it must
  // paint before the first drag.
  driver.paint();
  const size_t history = dialog->_history.size();
  driver.drag(QPointF(4, 0), QPointF(6, 0.5), 4);
  EXPECT_EQ(dialog->_history.size(), history + 1);
  // Ortho holds the end on the horizontal through the fixed start.
  EXPECT_NEAR(at(*dialog, 0, "end_y"), 0.0, 1e-9);
  EXPECT_GT(at(*dialog, 0, "end_x"), 5.0);
}

TEST(BeamSketchEdits, EditingASpanUpMovesTheEndAwayFromTheSelectedNode) {
  struct Case {
    const char* selected_node;
    double start_x, start_y, end_x, end_y;
  };
  // Up by 3000 mm is 3 m. With the start selected, the span runs from (0, 0) to (0, 3). With the
  // end selected, (4, 0) stays and the start drops to (4, -3), so the span still points up from
  // start to end.
  const Case cases[] = {{"0.0000|0.0000", 0, 0, 0, 3}, {"4.0000|0.0000", 4, -3, 4, 0}};
  for (const Case& c : cases) {
    auto dialog = make(Json::array({span(0, 0, 4, 0), span(4, 0, 8, 0), span(-3, 0, 0, 0)}), Json::array(), 0);
    dialog->_selected_node_key = QString(c.selected_node);
    ScriptedDialogResponder dialogs;
    dialogs.push(ScriptedAnswer::choose("Up"));
    dialogs.push(ScriptedAnswer::number(3000));
    const size_t history = dialog->_history.size();
    dialog->_edit_segment(0);
    EXPECT_EQ(dialog->_history.size(), history + 1) << c.selected_node;
    EXPECT_NEAR(at(*dialog, 0, "start_x"), c.start_x, 1e-9) << c.selected_node;
    EXPECT_NEAR(at(*dialog, 0, "start_y"), c.start_y, 1e-9) << c.selected_node;
    EXPECT_NEAR(at(*dialog, 0, "end_x"), c.end_x, 1e-9) << c.selected_node;
    EXPECT_NEAR(at(*dialog, 0, "end_y"), c.end_y, 1e-9) << c.selected_node;
    // Only that span moved; its moved end left the joint.
    EXPECT_DOUBLE_EQ(at(*dialog, 1, "start_x"), 4.0);
    EXPECT_DOUBLE_EQ(at(*dialog, 2, "end_x"), 0.0);
    // An end_y of 3 marks the first case, where the end moved; in the second the start did. The
    // moved end must carry the detached flag because its neighbour stayed behind.
    const char* moved = c.end_y == 3 ? "end_detached" : "start_detached";
    EXPECT_EQ(dialog->_segments[0][moved], true) << c.selected_node;
  }
}

TEST(BeamSketchEdits, EditingAnArcMovesOnlyThatArcWithItsSupport) {
  auto dialog = make(Json::array({span(-2, 0, 0, 0), span(0, 0, 4, 0, "arc"), span(8, 0, 10, 0)}),
                     Json::array({node(4, 0, kColumn)}), 1);
  dialog->_selected_node_key = QString("0.0000|0.0000");
  const Json before = dialog->_segments;
  // For an arc this is the length along the curve, longer than the 4 m between its ends.
  const double length = at(*dialog, 1, "length_m");
  ScriptedDialogResponder dialogs;
  dialogs.push(ScriptedAnswer::choose("Up"));
  // Typing the present length back, rounded to whole millimetres, turns the arc without resizing
  // it: the ends stay about 4 m apart, so the end goes from (4, 0) to (0, 4). The rounding is why
  // end_y gets a wider tolerance.
  dialogs.push(ScriptedAnswer::number(std::round(length * 1000)));
  dialog->_edit_segment(1);
  EXPECT_EQ(dialog->_segments[1]["shape"], "arc");
  EXPECT_NEAR(at(*dialog, 1, "end_x"), 0.0, 1e-6);
  EXPECT_NEAR(at(*dialog, 1, "end_y"), 4.0, 1e-3);
  EXPECT_EQ(dialog->_segments[0], before[0]);
  EXPECT_EQ(dialog->_segments[2], before[2]);
  // The key is computed from the moved row, since the rounded length may leave the end slightly
  // off 4.0000. Finding it shows that the column travelled with the arc.
  EXPECT_EQ(dialog->_support_node_props.count(bs::_endpoint_node_key(dialog->_segments[1], "end")), 1u);
}

TEST(BeamSketchEdits, RadiusControlPointAndJointRequests) {
  auto dialog = make(Json::array({span(0, 0, 2, 0, "circle"), span(5, 0, 9, 0, "arc"), span(9, 0, 9, 4)}));
  dialog->_committed_marks = {"B"};
  const size_t history = dialog->_history.size();
  dialog->_handle_segment_radius_drag_request(0, request("begin", 1, 0));
  dialog->_handle_segment_radius_drag_request(0, request("update", 1.01, 0));
  dialog->_handle_segment_radius_drag_request(0, request("end", 1.01, 0));
  // The pointer stops 0.01 m from (1, 0), the middle of the row's ends, but the radius comes out
  // as 0.05: that is the smallest one a drag can set.
  EXPECT_NEAR(dialog->_segments[0]["circle_r"].get<double>(), 0.05, 1e-12);
  EXPECT_EQ(dialog->_history.size(), history + 1);
  EXPECT_TRUE(dialog->_committed_marks.empty());

  // The radius drag withdrew the mark, so it is put back to show that the control point drag
  // withdraws it by itself.
  dialog->_committed_marks = {"B"};
  dialog->_handle_segment_midpoint_drag_request(1, request("begin", 7, 1));
  dialog->_handle_segment_midpoint_drag_request(1, request("end", 7, 2));
  EXPECT_DOUBLE_EQ(at(*dialog, 1, "control_y"), 2.0);
  EXPECT_TRUE(dialog->_committed_marks.empty());
  EXPECT_EQ(dialog->_history.size(), history + 2);
  dialog->_handle_segment_midpoint_drag_request(0, request("commit", 7, 2));  // not an arc
  EXPECT_EQ(dialog->_history.size(), history + 2);

  const Json before = dialog->_segments;
  dialog->_toggle_endpoint_joint(1, "end", false);
  EXPECT_EQ(dialog->_history.size(), history + 3);
  // Comparing whole rows also proves that the span sharing (9, 0) gets no flag of its own.
  Json expected = before;
  expected[1]["end_detached"] = true;
  EXPECT_EQ(dialog->_segments, expected);  // one flag, nothing moved
}

TEST(BeamSketchEdits, MoveCarriesTheEndColumnAndTheAnchorByRequestsAndByADrag) {
  // B-1 free, with a column at its end and a child-beam anchor at its middle.
  const Json anchor{{"support_type", "beam"}, {"kind", "anchor"}, {"x", 2.0}, {"y", 0.0},
                    {"host_segment_index", 0}, {"host_ratio", 0.5}};
  for (bool by_drag : {false, true}) {
    auto dialog = make(Json::array({span(0, 0, 4, 0), span(10, 0, 12, 0)}),
                       Json::array({node(4, 0, kColumn), node(2, 0, anchor)}));
    const size_t history = dialog->_history.size();
    if (by_drag) {
      BeamSketchCanvas* canvas = dialog->beam_canvas();
      // A drag on the canvas moves a span only in move mode, and the refresh hands the new setting
      // to the canvas. The direct requests below do without it.
      dialog->_move_enabled = true;
      dialog->_refresh_view();
      test::SketchCanvasDriver driver(*canvas, [canvas](const QPointF& w) { return canvas->_screen_point_of_last_paint(w); });
      driver.paint();
      // The span travels as far as the pointer did from the press.
      driver.press(QPointF(1, 0));
      driver.move(QPointF(1.5, 0), Qt::LeftButton);
      driver.move(QPointF(2, 1), Qt::LeftButton);
      driver.move(QPointF(2, 2), Qt::LeftButton);
      driver.release(QPointF(2, 2));
    } else {
      dialog->_handle_segment_move_request(0, request("begin", 1, 0));
      // Offsets are measured from the begin point and do not add up, so this detour to (5, 5)
      // leaves no trace. From (1, 0) to (2, 2) is (1, 2): the column goes from (4, 0) to (5, 2)
      // and the anchor from (2, 0) to (3, 2).
      dialog->_handle_segment_move_request(0, request("update", 5, 5));
      dialog->_handle_segment_move_request(0, request("end", 2, 2));
    }
    EXPECT_EQ(dialog->_history.size(), history + 1) << by_drag;
    EXPECT_NEAR(at(*dialog, 0, "end_x"), 5.0, 1e-6) << by_drag;
    EXPECT_NEAR(at(*dialog, 0, "end_y"), 2.0, 1e-6) << by_drag;
    EXPECT_EQ(dialog->_support_node_props.count("5.0000|2.0000"), 1u) << by_drag;
    EXPECT_EQ(dialog->_support_node_props.count("3.0000|2.0000"), 1u) << by_drag;
  }
}

TEST(BeamSketchEdits, AMoveBeginOnAHeldSpanTurnsMoveOff) {
  auto dialog = make(Json::array({span(0, 0, 4, 0), span(4, 0, 4, 3), span(8, 0, 9, 0)}));
  dialog->_move_enabled = true;
  const size_t history = dialog->_history.size();
  // Row 0 is attached to row 1 at (4, 0), so it cannot move freely. The request is refused at
  // "begin", before a history step is taken, and move mode is switched off.
  dialog->_handle_segment_move_request(0, request("begin", 1, 0));
  EXPECT_FALSE(dialog->_move_enabled);
  EXPECT_EQ(dialog->_history.size(), history);
}

}  // namespace
}  // namespace kalvoro::ui
