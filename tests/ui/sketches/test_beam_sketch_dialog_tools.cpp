// The beam workspace's Tools group offscreen: its buttons, the mode transitions driven by
// button clicks against a table, the Extend pick and the Trim double click, refusals
// through the scripted responder, one undo step per tool, and the committed marks each
// changing tool withdraws.
#include <gtest/gtest.h>

#include <QLayout>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

#include "core/geometry/beam_sketch_rows.h"
#include "support/form_grab.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/beam_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace bs = kalvoro::beam_sketch;

// Clicks the tool buttons of a beam sketch dialog and checks the armed modes, span rows, undo
// history, messages and committed marks that result. Extend and Trim work in two steps: a click
// arms the tool for the selected span, then a canvas selection completes Extend and a double click
// completes Trim. The tests call those canvas handlers directly through the probe class. A span
// must be selected before a tool is armed, and a scripted responder must be alive before any call
// that can be refused with a message.
class ProbeBeam : public BeamSketchDialog {
 public:
  using BeamSketchDialog::BeamSketchDialog;
  using BeamSketchDialog::_arm_trim_for_segment;
  using BeamSketchDialog::_edit_segment;
  using BeamSketchDialog::_handle_canvas_selection;
  using BeamSketchDialog::_handle_endpoint_stretch_request;
  using BeamSketchDialog::_handle_segment_double_clicked;
  using BeamSketchDialog::_handle_segment_move_request;
  using BeamSketchDialog::_toggle_endpoint_joint;
};

// Rows carry no length here, and an "arc" row has no control point. Spans share the mark "B"
// unless a test names another.
Json span(double x1, double y1, double x2, double y2, const char* shape = "line", const char* mark = "B") {
  return Json{{"start_x", x1}, {"start_y", y1}, {"end_x", x2}, {"end_y", y2}, {"shape", shape}, {"beam_mark", mark}};
}

// The default of -1 starts the dialog with no span selected, the state in which Trim and Extend
// are refused.
std::unique_ptr<ProbeBeam> make(Json rows, int selected = -1) {
  BeamSketchOptions options;
  options.segments = std::move(rows);
  options.selected_segment_index = selected;
  return std::unique_ptr<ProbeBeam>(MasonrySketchDialog::create<ProbeBeam>(options));
}

// Writes both halves of the selection and then refreshes, which brings the buttons' enabled state
// up to date. It bypasses _handle_canvas_selection, so it does not count as the pick that
// completes an armed Extend.
void select(ProbeBeam& dialog, int index) {
  dialog._selected_segment_index = index;
  dialog._selected_segment_indices = {index};
  dialog._refresh_view();
}

// Returns every message since the responder was created, in order, and checks each title on the
// way. Compare the whole list, so that an extra message fails the test too.
QStringList warnings(const ScriptedDialogResponder& dialogs) {
  QStringList texts;
  for (const auto& record : dialogs.records()) {
    EXPECT_EQ(record.title, "Sketch Beam");
    texts << record.text;
  }
  return texts;
}

TEST(BeamSketchTools, TheGroupHoldsSevenButtonsAndBothOrthoButtonsFollowEachOther) {
  auto dialog = make(Json::array({span(0, 0, 4, 0)}));
  ASSERT_NE(dialog->beam_canvas_tool_group, nullptr);
  EXPECT_EQ(dialog->beam_canvas_tool_group->title(), "Tools");
  const QStringList captions = {"Ortho", "Extend", "Trim", "Explode", "Arc", "Circle", "Move"};
  // True marks a button that stays pressed while its mode is on. Explode, Arc and Circle act once
  // per click and have no state to show.
  const bool toggles[] = {true, true, true, false, false, false, true};
  auto* layout = dialog->beam_canvas_tool_group->layout();
  ASSERT_EQ(layout->count(), 7);
  for (int i = 0; i < 7; ++i) {
    auto* button = qobject_cast<QPushButton*>(layout->itemAt(i)->widget());
    ASSERT_NE(button, nullptr) << i;
    EXPECT_EQ(button->text(), captions[i]);
    EXPECT_EQ(button->isCheckable(), toggles[i]) << captions[i].toStdString();
    EXPECT_FALSE(button->toolTip().isEmpty());
  }
  EXPECT_EQ(dialog->beam_ortho_toggle_btn->text(), "Ortho On");
  EXPECT_TRUE(dialog->beam_left_ortho_btn->isChecked());
  // Both buttons and the canvas follow one Ortho state, which starts on. A click on either button
  // must reach the other: this one switches it off, the next one, on the other button, switches it
  // back on. Only beam_ortho_toggle_btn changes its caption.
  QTest::mouseClick(dialog->beam_left_ortho_btn, Qt::LeftButton);
  EXPECT_FALSE(dialog->_ortho_enabled);
  EXPECT_FALSE(dialog->beam_ortho_toggle_btn->isChecked());
  EXPECT_EQ(dialog->beam_ortho_toggle_btn->text(), "Ortho Off");
  EXPECT_FALSE(dialog->beam_canvas()->_ortho_enabled);
  QTest::mouseClick(dialog->beam_ortho_toggle_btn, Qt::LeftButton);
  EXPECT_TRUE(dialog->beam_left_ortho_btn->isChecked());
  EXPECT_EQ(dialog->beam_left_ortho_btn->text(), "Ortho");
  // Arc, Circle and Explode need a selected span.
  EXPECT_FALSE(dialog->beam_left_arc_btn->isEnabled());
  // The selection alone makes the difference: the same button was disabled just above.
  select(*dialog, 0);
  EXPECT_TRUE(dialog->beam_left_arc_btn->isEnabled());
}

TEST(BeamSketchTools, ModeTransitionsByButtonClicks) {
  // B-1 and B-2 joined at (4, 0); B-3 free on its own.
  auto dialog = make(Json::array({span(0, 0, 4, 0), span(4, 0, 4, 3), span(8, 0, 8, 3)}));
  ScriptedDialogResponder dialogs;
  // One action and the full state expected after it. The steps run in sequence on one dialog, so
  // each starts where the last one ended; adding or moving a row changes what the later rows begin
  // with.
  struct Step {
    const char* what;
    std::function<void()> act;
    int extend;  // the armed target, -1 off
    bool trim;
    bool move;
    QString warning;  // "" for none
  };
  // The returned closures run later, in the loop below. They copy the button pointer and the
  // index, because the parameters of these helpers are gone by then.
  auto click = [&](QPushButton* button) { return [button] { QTest::mouseClick(button, Qt::LeftButton); }; };
  auto pick = [&](int index) { return [&, index] { select(*dialog, index); }; };
  // B-1 stays selected after the third step. Move can still be switched on, since the free B-3 is
  // there to be moved. Arc then turns B-1 itself into an arc, and that is why the last two steps
  // are refused.
  const Step steps[] = {
      {"Trim without a selection", click(dialog->beam_left_trim_btn), -1, false, false,
       "Pilih dulu beam yang akan di-trim."},
      {"Extend without a selection", click(dialog->beam_left_extend_btn), -1, false, false,
       "Pilih dulu beam target yang akan dituju untuk Extend."},
      {"select B-1", pick(0), -1, false, false, ""},
      {"Extend on B-1", click(dialog->beam_left_extend_btn), 0, false, false, ""},
      {"Trim clears Extend", click(dialog->beam_left_trim_btn), -1, true, false, ""},
      {"Extend clears Trim", click(dialog->beam_left_extend_btn), 0, false, false, ""},
      {"Move on a free B-3 clears Extend", click(dialog->beam_left_move_btn), -1, false, true, ""},
      {"Trim clears Move", click(dialog->beam_left_trim_btn), -1, true, false, ""},
      {"Explode clears Trim", click(dialog->beam_left_explode_btn), -1, false, false, ""},
      {"Move again", click(dialog->beam_left_move_btn), -1, false, true, ""},
      {"Explode keeps Move", click(dialog->beam_left_explode_btn), -1, false, true, ""},
      {"Arc clears Move", click(dialog->beam_left_arc_btn), -1, false, false, ""},
      {"Trim on an arc is refused", click(dialog->beam_left_trim_btn), -1, false, false,
       "Trim saat ini hanya berlaku untuk beam lurus atau circle."},
      {"Extend on an arc is refused", click(dialog->beam_left_extend_btn), -1, false, false,
       "Extend saat ini hanya berlaku untuk beam lurus."},
  };
  for (const Step& step : steps) {
    // Remembers how many messages there were, so that an earlier step's warning is not taken for
    // this one's.
    const size_t before = dialogs.records().size();
    step.act();
    EXPECT_EQ(dialog->_armed_extend_target_index, step.extend) << step.what;
    EXPECT_EQ(dialog->_armed_trim_source.has_value(), step.trim) << step.what;
    EXPECT_EQ(dialog->_move_enabled, step.move) << step.what;
    // A checkable button flips by itself when clicked, so after a refusal the dialog has to set it
    // back. These checks catch a button that stays pressed without its mode.
    EXPECT_EQ(dialog->beam_left_extend_btn->isChecked(), step.extend >= 0) << step.what;
    EXPECT_EQ(dialog->beam_left_trim_btn->isChecked(), step.trim) << step.what;
    EXPECT_EQ(dialog->beam_left_move_btn->isChecked(), step.move) << step.what;
    // No new record gives a null QString, which compares equal to the "" in the table.
    const QString shown = dialogs.records().size() > before ? dialogs.records().back().text : QString();
    EXPECT_EQ(shown, step.warning) << step.what;
  }
}

TEST(BeamSketchTools, MoveWithEveryBeamJoinedIsRefusedAndExtendStaysArmed) {
  auto dialog = make(Json::array({span(0, 0, 4, 0), span(4, 0, 4, 3)}), 0);
  ScriptedDialogResponder dialogs;
  QTest::mouseClick(dialog->beam_left_extend_btn, Qt::LeftButton);
  ASSERT_EQ(dialog->_armed_extend_target_index, 0);
  // Both spans share (4, 0), so neither is free to move. A Move that succeeds clears Extend, as in
  // the table above, but a refused one must leave the armed target alone.
  QTest::mouseClick(dialog->beam_left_move_btn, Qt::LeftButton);
  EXPECT_EQ(warnings(dialogs), QStringList{"Belum ada beam yang terlepas dan bisa dipindah."});
  EXPECT_FALSE(dialog->beam_left_move_btn->isChecked());
  EXPECT_EQ(dialog->_armed_extend_target_index, 0);
}

TEST(BeamSketchTools, ExtendPickAndTrimDoubleClickEachTakeOneUndoStep) {
  // B-1 along y = 3 is the target; B-2 rises towards it; B-3 crosses B-2.
  auto dialog = make(Json::array({span(0, 3, 10, 3), span(2, 0, 2, 1), span(0, 0.5, 4, 0.5)}), 0);
  ScriptedDialogResponder dialogs;
  QTest::mouseClick(dialog->beam_left_extend_btn, Qt::LeftButton);
  // Taken after arming, so that the counts below cover only the changes to spans.
  const size_t history = dialog->_history.size();
  dialog->_handle_canvas_selection(0);  // the target itself only selects
  EXPECT_EQ(dialog->_armed_extend_target_index, 0);
  // B-2 runs up x = 2 from y = 0 to 1. Carried on, it meets the target at (2, 3), so its end_y
  // goes from 1 to 3 in one undo step, and the mode is used up.
  dialog->_handle_canvas_selection(1);
  EXPECT_EQ(dialog->_history.size(), history + 1);
  EXPECT_DOUBLE_EQ(dialog->_segments[1]["end_y"].get<double>(), 3.0);
  EXPECT_EQ(dialog->_armed_extend_target_index, -1);
  // The new end becomes the selected node and is stored as an anchor on the target span.
  EXPECT_EQ(dialog->_selected_node_key.value_or(""), "2.0000|3.0000");
  EXPECT_EQ(dialog->_support_node_props.at("2.0000|3.0000")["kind"], "anchor");

  // Trim B-3 at B-2 from the toolbar (ratio 0.5: the end side goes).
  select(*dialog, 2);
  QTest::mouseClick(dialog->beam_left_trim_btn, Qt::LeftButton);
  ASSERT_TRUE(dialog->_armed_trim_source.has_value());
  dialog->_handle_segment_double_clicked(2);  // the source itself: nothing
  EXPECT_EQ(dialog->_history.size(), history + 1);
  // B-3 runs from x = 0 to 4 at y = 0.5 and crosses B-2 at (2, 0.5). The part beyond the crossing
  // goes, which leaves it ending at x = 2.
  dialog->_handle_segment_double_clicked(1);
  EXPECT_EQ(dialog->_history.size(), history + 2);
  EXPECT_DOUBLE_EQ(dialog->_segments[2]["end_x"].get<double>(), 2.0);
  EXPECT_FALSE(dialog->_armed_trim_source.has_value());
  // Index 1 is B-2, the beam that B-3 now rests on.
  EXPECT_EQ(dialog->_support_node_props.at("2.0000|0.5000")["host_segment_index"], 1);
  EXPECT_TRUE(dialogs.records().empty());
}

TEST(BeamSketchTools, RefusedExtendAndTrimStayArmedAndChangeNothing) {
  // The two spans are parallel, at y = 0 and y = 2, so there is no meeting point for Extend and no
  // crossing for Trim.
  auto dialog = make(Json::array({span(0, 0, 10, 0), span(0, 2, 10, 2)}), 0);
  ScriptedDialogResponder dialogs;
  QTest::mouseClick(dialog->beam_left_extend_btn, Qt::LeftButton);
  // A copy, not a reference: comparing it later with the live rows shows any change to any span.
  const Json rows = dialog->_segments;
  const size_t history = dialog->_history.size();
  dialog->_handle_canvas_selection(1);
  EXPECT_EQ(dialog->_armed_extend_target_index, 0);
  // Arms Trim on the other span by a direct call, without changing the selection first.
  dialog->_arm_trim_for_segment(1, 0.5, std::nullopt);
  dialog->_handle_segment_double_clicked(0);
  EXPECT_TRUE(dialog->_armed_trim_source.has_value());
  EXPECT_EQ(dialog->_segments, rows);
  EXPECT_EQ(dialog->_history.size(), history);
  EXPECT_EQ(warnings(dialogs), (QStringList{"Beam target tidak berpotongan dengan garis Extend beam sumber.",
                                            "Trim hanya bisa dipakai jika beam benar-benar bersilangan dengan beam lain."}));
}

TEST(BeamSketchTools, ArcAndCircleConversions) {
  auto dialog = make(Json::array({span(0, 0, 4, 0), span(0, 5, 4, 5)}), 0);
  const size_t history = dialog->_history.size();
  QTest::mouseClick(dialog->beam_left_arc_btn, Qt::LeftButton);
  EXPECT_EQ(dialog->_segments[0]["shape"], "arc");
  // The straight span lay on y = 0, so this is how far the new control point stands off the chord.
  EXPECT_NEAR(dialog->_segments[0]["control_y"].get<double>(), 0.72, 1e-9);
  EXPECT_EQ(dialog->_history.size(), history + 1);
  QTest::mouseClick(dialog->beam_left_arc_btn, Qt::LeftButton);  // an arc again: no step
  EXPECT_EQ(dialog->_history.size(), history + 1);
  QTest::mouseClick(dialog->beam_left_circle_btn, Qt::LeftButton);
  // Refers into the live row, so it is read before the next click that may change the rows.
  const Json& circle = dialog->_segments[0];
  EXPECT_EQ(circle["shape"], "circle");
  // The chord runs from x = 0 to 4, so the centre is at 2 and the radius is half the chord, 2. The
  // arc's control point must be gone from the row.
  EXPECT_NEAR(circle["circle_cx"].get<double>(), 2.0, 1e-9);  // over the arc's chord
  EXPECT_NEAR(circle["circle_r"].get<double>(), 2.0, 1e-9);
  EXPECT_FALSE(circle.contains("control_x"));
  EXPECT_EQ(dialog->_history.size(), history + 2);
  // Already a circle, so the click adds no undo step, just like the repeated Arc above.
  QTest::mouseClick(dialog->beam_left_circle_btn, Qt::LeftButton);
  EXPECT_EQ(dialog->_history.size(), history + 2);
  // Explode: one step, and none when both ends are already released.
  QTest::mouseClick(dialog->beam_left_explode_btn, Qt::LeftButton);
  EXPECT_EQ(dialog->_history.size(), history + 3);
  EXPECT_EQ(dialog->_segments[0]["start_detached"], true);
  QTest::mouseClick(dialog->beam_left_explode_btn, Qt::LeftButton);
  EXPECT_EQ(dialog->_history.size(), history + 3);
}

TEST(BeamSketchTools, EveryEditOfASpanWithdrawsItsMark) {
  // Each case names an edit, performs it on a fresh dialog, and lists the marks that must survive
  // it.
  struct Case {
    const char* edit;
    std::function<void(ProbeBeam&)> act;
    std::set<QString> left;  // the committed marks afterwards
  };
  // Builds the request that the stretch and move handlers take. The cases capture this helper by
  // reference, so it has to stay in scope until the loop has run.
  auto request = [](const char* mode, double x, double y) { return Json{{"mode", mode}, {"x", x}, {"y", y}}; };
  const Case cases[] = {
      {"Arc", [](ProbeBeam& d) { QTest::mouseClick(d.beam_left_arc_btn, Qt::LeftButton); }, {"C"}},
      {"Circle", [](ProbeBeam& d) { QTest::mouseClick(d.beam_left_circle_btn, Qt::LeftButton); }, {"C"}},
      {"Explode", [](ProbeBeam& d) { QTest::mouseClick(d.beam_left_explode_btn, Qt::LeftButton); }, {"C"}},
      {"stretch", [&](ProbeBeam& d) { d._handle_endpoint_stretch_request(0, "end", request("commit", 2, 2)); }, {"C"}},
      {"joint", [](ProbeBeam& d) { d._toggle_endpoint_joint(0, "end", false); }, {"C"}},
      {"move",
       [&](ProbeBeam& d) {
         // The drag begins at (2, 0.5), the middle of the first span, and ends 1 m further along
         // x. The mark is checked only after both calls.
         d._handle_segment_move_request(0, request("begin", 2, 0.5));
         d._handle_segment_move_request(0, request("end", 3, 0.5));
       },
       {"C"}},
      {"edit",
       [](ProbeBeam& d) {
         // The answers are queued before the call, because the edit asks its questions while it
         // runs: a direction first, then a length. The responder lives only for this case.
         ScriptedDialogResponder dialogs;
         dialogs.push(ScriptedAnswer::choose("Up"));
         dialogs.push(ScriptedAnswer::number(2000));
         d._edit_segment(0);
       },
       {"C"}},
      // The extended and the trimmed beam rest on C's span as child beams: C is entered again too.
      {"Extend",
       [](ProbeBeam& d) {
         // Index 1 is C, armed directly as the target. Picking span 0 carries it up from (2, 1) to
         // C at (2, 3).
         d._armed_extend_target_index = 1;
         d._handle_canvas_selection(0);
       },
       {}},
      {"Trim",
       [](ProbeBeam& d) {
         // Span 2 runs from y = -1 to 4, so ratio 0.8 is y = -1 + 0.8 * 5 = 3, exactly where it
         // crosses C.
         d._arm_trim_for_segment(2, 0.8, std::nullopt);
         d._handle_segment_double_clicked(1);
       },
       {}},
  };
  for (const Case& c : cases) {
    // B-1 below C, B-2 crossing C.
    auto dialog = make(Json::array({span(2, 0, 2, 1, "line", "B"), span(0, 3, 10, 3, "line", "C"),
                                    span(5, -1, 5, 4, "line", "B")}),
                       0);
    // Two spans carry B, yet editing one of them withdraws the mark for both. Committing C as well
    // shows that the other edits leave an untouched beam's mark in place.
    dialog->_committed_marks = {"B", "C"};
    c.act(*dialog);
    EXPECT_EQ(dialog->_committed_marks, c.left) << c.edit;
  }
}

TEST(BeamSketchTools, TheToolsColumnOnScreen) {
  // A selected arc with Move on: Arc, Circle and Explode enabled, Move shown on.
  auto dialog = make(Json::array({span(0, 0, 4, 0, "arc"), span(6, 0, 6, 3)}), 0);
  QTest::mouseClick(dialog->beam_left_move_btn, Qt::LeftButton);
  // A maximized state or a minimum size could keep the dialog from taking the 1366 x 728 asked for
  // in the grab, so both are cleared first.
  dialog->setWindowState(Qt::WindowNoState);
  dialog->setMinimumSize(0, 0);
  const QImage image = test::save_grab(*dialog, "beam_sketch_tools", 1366, 728);
  ASSERT_FALSE(image.isNull());
  // Maps the group's top-left corner into dialog coordinates, so that the next check can tell
  // whether the whole group lies inside the window. It is measured after the grab, at the size
  // that was grabbed.
  const QRect tools(dialog->beam_canvas_tool_group->mapTo(dialog.get(), QPoint()),
                    dialog->beam_canvas_tool_group->size());
  EXPECT_TRUE(QRect(QPoint(), dialog->size()).contains(tools));
  for (QPushButton* button : dialog->beam_canvas_tool_group->findChildren<QPushButton*>()) {
    EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
    // A caption wider than its button would be cut off on screen.
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << button->text().toStdString();
  }
  EXPECT_TRUE(dialog->beam_left_move_btn->isChecked());
}

}  // namespace
}  // namespace kalvoro::ui
