// The footing sketch workspace offscreen, with a fake launcher form and scripted prompts:
// opening and placing rows, inserting, deleting axes and footings, the menus and prompts,
// undo and reset, the summary and INPUT, and the properties panel with its families.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

#include "core/common/text.h"
#include "core/geometry/grid_sketch.h"
#include "core/pdf/poppler_probe.h"
#include "support/sketch_canvas_driver.h"
#include "support/fake_sketch_launcher.h"
#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/footing_sketch_canvas.h"
#include "ui/sketches/footing_sketch_dialog.h"
#include "ui/sketches/sketch_launcher.h"
#include "ui/sketches/structure_sketch_pdf.h"

namespace kalvoro::ui {
namespace {

namespace grid = geometry::grid_sketch;

using FakeLauncher = test::FakeSketchLauncher;

// Looks a node up by its key, the coordinates to four decimals as in "6.0000|4.0000", and returns
// it in the JSON form that _handle_node_clicked takes. A missing key records a failure without
// stopping the test, and the caller goes on with an empty object.
Json node_at(FootingSketchDialog& dialog, const std::string& key) {
  for (const auto& node : dialog._collect_nodes()) {
    if (node.key == key) return node.to_json();
  }
  ADD_FAILURE() << "no node " << key;
  return Json::object();
}

// Opens the workspace on a 6 m by 4 m grid unless the options bring axes of their own. The default
// segments are numbered x axes first: 0 and 1 stand at x = 0 and 6, 2 and 3 at y = 0 and 4. The
// indices in node_axes and _axis_segments below rest on that order. An empty axis_segments array
// still counts as given, so it opens a sketch without axes.
std::unique_ptr<FootingSketchDialog> open(FootingSketchOptions options = {}) {
  if (!options.x_axes && !options.axis_segments) options.x_axes = Json::array({0, 6});
  if (!options.y_axes && !options.axis_segments) options.y_axes = Json::array({0, 4});
  return std::unique_ptr<FootingSketchDialog>(FootingSketchDialog::create(options));
}

// The marks come back in row order, so comparing them checks both the numbering and the order of
// the rows.
Json marks_of(const Json& rows) {
  Json marks = Json::array();
  for (const Json& row : rows) marks.push_back(row["mark"]);
  return marks;
}

// Each row gets a type code and then a number counted within that code. The second row's code is
// read from its mark, where the 5 is dropped and counted anew; the empty third row takes F-03 from
// its position; the fourth is the second F-02 and so ends in -2.
TEST(FootingSketchDialogOpen, RowsArePlacedAndNumbered) {
  auto dialog = open({.footings = Json::array({Json{{"x_index", 1}, {"y_index", 0}}, Json{{"mark", "F-02-5"}},
                                               Json::object(), Json{{"base_mark", "F-02"}}}),
                      .selected_footing_index = 9});
  // x_index 1 and y_index 0 pick x = 6 and y = 0. In node_axes the y axes count on after the two x
  // axes, so the pair is 1 and 2 rather than 1 and 0.
  const Json& first = dialog->_footings[0];
  EXPECT_EQ(first["node_key"], "6.0000|0.0000");
  EXPECT_EQ(first["node_axes"], Json::array({1, 2}));
  EXPECT_EQ(first["center_x"], 6.0);
  EXPECT_EQ(dialog->_footings[2]["base_mark"], "F-03");
  EXPECT_EQ(marks_of(dialog->_footings), Json::array({"F-01-1", "F-02-1", "F-03-1", "F-02-2"}));
  // Index 9 lies past the four rows, so it becomes no selection instead of being held to the last
  // row.
  EXPECT_EQ(dialog->_selected_footing_index, -1);
  EXPECT_EQ(dialog->windowTitle(), "Footing Sketch Workspace");
  EXPECT_EQ(dialog->property("canvas").value<QWidget*>(), dialog->canvas);

  // Equal codes need not stand side by side: the third row is numbered 2 within F-01 and keeps its
  // place after F-02.
  auto repeats = open({.footings = Json::array({Json{{"base_mark", "F-01"}}, Json{{"base_mark", "F-02"}},
                                                Json{{"base_mark", "F-01"}}})});
  EXPECT_EQ(marks_of(repeats->_footings), Json::array({"F-01-1", "F-02-1", "F-01-2"}));
}

// With no axes the summary's bounds fall back to 8 m by 8 m while the counts and the area are
// zero. The first axis starts at the origin, and its end becomes the selected node, from which the
// next axis starts.
TEST(FootingSketchDialogOpen, EmptySketchSummaryAndFirstAxis) {
  auto dialog = open({.axis_segments = Json::array()});
  const Json summary = dialog->_summary();
  EXPECT_EQ(summary["x_axis_count"], 0);
  EXPECT_EQ(summary["node_count"], 0);
  EXPECT_EQ(summary["footing_count"], 0);
  EXPECT_EQ(summary["gross_footing_area_m2"], 0.0);
  EXPECT_DOUBLE_EQ(summary["bounding_length_m"].get<double>(), 8.0);
  EXPECT_DOUBLE_EQ(summary["bounding_width_m"].get<double>(), 8.0);
  dialog->segment_direction->setCurrentIndex(2);  // Up
  dialog->segment_length->setValue(3000);
  dialog->add_axis_btn->click();
  ASSERT_EQ(dialog->_axis_segments.size(), 1u);
  EXPECT_EQ(dialog->_axis_segments[0]["start"], Json::array({0.0, 0.0}));
  EXPECT_EQ(dialog->_axis_segments[0]["end"], Json::array({0.0, 3.0}));
  EXPECT_EQ(dialog->_selected_node_key, "0.0000|3.0000");
  dialog->add_axis_btn->click();  // continues from the new end
  EXPECT_EQ(dialog->_axis_segments[1]["end"], Json::array({0.0, 6.0}));
  // The dialog is never shown here, so isVisible would be false in both cases; isVisibleTo tells
  // whether the card would appear once the dialog does.
  EXPECT_FALSE(dialog->segment_angle_card->isVisibleTo(dialog.get()));
  dialog->segment_direction->setCurrentIndex(4);
  EXPECT_TRUE(dialog->segment_angle_card->isVisibleTo(dialog.get()));
}

// In insert mode a click on a free node adds a footing and one undo step, while a click on an
// occupied node only selects the footing there and adds no step.
TEST(FootingSketchDialogInsert, InsertSelectsOccupiedNodesAndTurnsForY) {
  auto dialog = open();
  dialog->insert_footing_btn->setChecked(true);
  ASSERT_TRUE(dialog->_insert_mode);
  dialog->_handle_node_clicked(node_at(*dialog, "6.0000|4.0000"));
  ASSERT_EQ(dialog->_footings.size(), 1u);
  EXPECT_EQ(dialog->_history.size(), 1u);
  EXPECT_EQ(dialog->_footings[0]["mark"], "F-01-1");
  EXPECT_EQ(dialog->_footings[0]["node_axes"], Json::array({1, 3}));
  EXPECT_EQ(dialog->_footings[0]["rotation_deg"], 0.0);

  // The selection is cleared first, so that index 0 afterwards can only come from the click on the
  // occupied node.
  dialog->_select_footing(-1);
  dialog->_handle_node_clicked(node_at(*dialog, "6.0000|4.0000"));
  EXPECT_EQ(dialog->_footings.size(), 1u);
  EXPECT_EQ(dialog->_selected_footing_index, 0);
  EXPECT_EQ(dialog->_history.size(), 1u);

  // With no footing selected, the Y direction is taken up by the next insert, which stores both a
  // 90 degree rotation and footDirection "y".
  dialog->_select_footing(-1);
  dialog->direction_combo->setCurrentIndex(1);  // Y
  dialog->_handle_node_clicked(node_at(*dialog, "0.0000|0.0000"));
  ASSERT_EQ(dialog->_footings.size(), 2u);
  EXPECT_EQ(dialog->_footings[1]["rotation_deg"], 90.0);
  EXPECT_EQ(dialog->_footings[1]["footDirection"], "y");
}

// A footing follows its node through a drag, and the node still counts as occupied under its new
// key, so a click there in insert mode selects the footing instead of adding a second one.
TEST(FootingSketchDialogInsert, DraggedNodeKeepsOneFootingPerNode) {
  auto dialog = open({.footings = Json::array({Json{{"x_index", 1}, {"y_index", 1}}})});
  dialog->resize(1320, 860);
  FootingSketchCanvas& canvas = *dialog->canvas;
  test::SketchCanvasDriver driver(canvas, [&](QPointF w) { return canvas._screen_point(w); });
  // The canvas fills its hit lists while painting, so a paint has to come before the drag or there
  // is nothing to take hold of.
  driver.paint();
  driver.drag({6, 4}, {7, 5}, 2);
  // The new key is read from the footing, so the later click does not depend on the exact point
  // where the drag lands.
  const std::string moved = dialog->_footings[0]["node_key"];
  EXPECT_NE(moved, "6.0000|4.0000");
  EXPECT_EQ(dialog->_history.size(), 1u);  // one drag, one step
  dialog->_set_insert_mode(true);
  Json node = node_at(*dialog, moved);
  dialog->_handle_node_clicked(node);
  EXPECT_EQ(dialog->_footings.size(), 1u);
  EXPECT_EQ(dialog->_selected_footing_index, 0);
}

// Deleting axis 1 takes it out of every row's node_axes and moves higher indices down by one: {2,
// 3} becomes {1, 2} and {0} stays. A pair that held the deleted axis is emptied, not cut to the
// axis left over, and its footing stays where it was at x = 6.
TEST(FootingSketchDialogAxes, DeletingAnAxisRemapsFootings) {
  auto dialog = open({.footings = Json::array({Json{{"node_axes", {1, 3}}}, Json{{"node_axes", {2, 3}}},
                                               Json{{"node_axes", {0}}, {"node_key", "0|3"}}})});
  dialog->_delete_axis_segment(1);
  EXPECT_EQ(dialog->_footings[0]["node_axes"], Json::array());
  EXPECT_EQ(dialog->_footings[0]["center_x"], 6.0);
  EXPECT_EQ(dialog->_footings[1]["node_axes"], Json::array({1, 2}));
  EXPECT_EQ(dialog->_footings[2]["node_axes"], Json::array({0}));
  EXPECT_EQ(dialog->_axis_segments.size(), 3u);
  // The selection lands on the axis that has moved into the deleted one's index.
  EXPECT_EQ(dialog->_selected_axis_index, 1);
  // An index past the end is ignored and leaves no undo step, so the history still holds only the
  // first deletion.
  dialog->_delete_axis_segment(7);
  EXPECT_EQ(dialog->_history.size(), 1u);
}

// The history keeps the latest 60 steps. Sixty-one added axes make 4 + 61 = 65; sixty undos bring
// that back to 5, since the snapshot with 4 axes has been dropped, and one more undo does nothing.
TEST(FootingSketchDialogHistory, UndoHoldsSixtyStepsAndResetIsOneStep) {
  ScriptedDialogResponder dialogs;
  auto dialog = open();
  for (int i = 0; i < 61; ++i) dialog->add_axis_btn->click();
  EXPECT_EQ(dialog->_history.size(), 60u);
  for (int i = 0; i < 60; ++i) dialog->undo_btn->click();
  EXPECT_EQ(dialog->_axis_segments.size(), 5u);  // the first step cannot be undone
  dialog->undo_btn->click();
  EXPECT_EQ(dialog->_axis_segments.size(), 5u);

  // An answer must be queued before the click, because the prompt opens and is answered within it.
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  dialog->reset_btn->click();
  EXPECT_EQ(dialog->_axis_segments.size(), 5u);
  dialog->_set_insert_mode(true);
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  dialog->reset_btn->click();
  ASSERT_EQ(dialogs.records().size(), 2u);
  EXPECT_EQ(dialogs.records()[1].title, "Reset Footing Sketch");
  EXPECT_EQ(dialogs.records()[1].text, "Reset sketch footing?");
  EXPECT_TRUE(dialog->_axis_segments.empty());
  EXPECT_FALSE(dialog->insert_footing_btn->isChecked());
  // The snapshot holds the insert mode as well as the axes, so one undo brings both back, and the
  // button is set to match.
  dialog->undo_btn->click();
  EXPECT_EQ(dialog->_axis_segments.size(), 5u);
  EXPECT_TRUE(dialog->_insert_mode);
  EXPECT_TRUE(dialog->insert_footing_btn->isChecked());
}

// The footing menu offers the rotation reset only while the rotation is not zero, and it shows the
// current angle in the rotate entry. The prompts that follow take millimetres or degrees, while
// the rows store metres and degrees.
TEST(FootingSketchDialogMenus, FootingMenuEntriesAndPrompts) {
  ScriptedDialogResponder dialogs;
  auto dialog = open({.footings = Json::array({Json{{"x_index", 0}, {"y_index", 0}, {"rotation_deg", 12.5}}})});
  dialogs.push(ScriptedAnswer::menu("Reset Rotation (0°)"));
  dialog->_show_footing_context_menu(0, QPoint(10, 10));
  EXPECT_EQ(dialogs.records()[0].options, (QStringList{"Edit Footing", "Ganti Type Code...", "Rotate Footing... (12.5°)",
                                                        "Reset Rotation (0°)", "Hapus Footing"}));
  EXPECT_EQ(dialog->_footings[0]["rotation_deg"], 0.0);
  dialogs.push(ScriptedAnswer::cancel_any());
  dialog->_show_footing_context_menu(0, QPoint(10, 10));
  EXPECT_EQ(dialogs.records()[1].options, (QStringList{"Edit Footing", "Ganti Type Code...", "Rotate Footing... (0°)",
                                                        "Hapus Footing"}));
  // The count is taken after the rotation reset, so that the cancelled edit can be shown to add no
  // step of its own.
  const size_t steps = dialog->_history.size();

  // Edit Footing: three prompts; a cancel at the third changes nothing.
  dialogs.push(ScriptedAnswer::number(1500)).push(ScriptedAnswer::number(1200)).push(ScriptedAnswer::cancel_any());
  // The new sizes are applied only once all three prompts are answered: after a cancel at the
  // third, the length is still the default 2.0 and not the 1.5 already entered.
  dialog->_edit_footing_via_dialog(0);
  EXPECT_EQ(dialog->_footings[0]["footLength"], 2.0);
  EXPECT_EQ(dialog->_history.size(), steps);
  dialogs.push(ScriptedAnswer::number(1500)).push(ScriptedAnswer::number(1200)).push(ScriptedAnswer::number(400));
  dialog->_edit_footing_via_dialog(0);
  EXPECT_DOUBLE_EQ(dialog->_footings[0]["footLength"].get<double>(), 1.5);
  EXPECT_DOUBLE_EQ(dialog->_footings[0]["footThick"].get<double>(), 0.4);
  EXPECT_EQ(dialogs.last()->title, "Edit Footing");
  EXPECT_EQ(dialogs.last()->text, "Tebal (mm):");

  // A negative angle is stored as typed, -30 and not 330.
  dialogs.push(ScriptedAnswer::number(-30));
  dialog->_rotate_footing_via_dialog(0);
  EXPECT_EQ(dialog->_footings[0]["rotation_deg"], -30.0);
  EXPECT_EQ(dialogs.last()->text, "Sudut rotasi (deg):");

  // Segment 2 is the y axis at 0, running from (0, 0) to (6, 0). A length of 5000 mm puts its end
  // at (5, 0), and that end becomes the selected node.
  dialogs.push(ScriptedAnswer::number(5000));
  dialog->_edit_dimension_from_hit(Json{{"kind", "axis_length"}, {"index", 2}});
  EXPECT_EQ(dialog->_axis_segments[2]["end"], Json::array({5.0, 0.0}));
  EXPECT_EQ(dialog->_selected_node_key, "5.0000|0.0000");
  dialogs.push(ScriptedAnswer::number(900));
  // A footing_length hit writes footWidth: 900 mm is stored there as 0.9.
  dialog->_edit_dimension_from_hit(Json{{"kind", "footing_length"}, {"index", 0}});
  EXPECT_DOUBLE_EQ(dialog->_footings[0]["footWidth"].get<double>(), 0.9);
}

// INPUT emits the payload and then calls the launcher form, whatever the form answers. The test
// counts on running under the offscreen platform, where no confirmation box opens.
TEST(FootingSketchDialogInput, PayloadThenFormThenNoBoxOffscreen) {
  ScriptedDialogResponder dialogs;
  FakeLauncher form;
  auto dialog = open({.launcher_form = &form});
  QSignalSpy applied(dialog.get(), &FootingSketchDialog::applied);
  dialog->input_btn->click();
  ASSERT_EQ(applied.count(), 1);
  const Json payload = applied.at(0).at(0).value<Json>();
  // The keys are compared as a sequence, so their order in the payload is held fixed along with
  // their names.
  std::vector<std::string> keys;
  for (auto it = payload.begin(); it != payload.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"axis_segments", "x_axes", "y_axes", "footings", "selected_footing_index",
                                            "template_props", "summary"}));
  EXPECT_EQ(payload["footings"], Json::array());
  EXPECT_EQ(payload["x_axes"], Json::array({0.0, 6.0}));
  EXPECT_EQ(form.calls, 1);
  EXPECT_TRUE(dialogs.records().empty());

  form.answer = false;
  dialog->input_btn->click();
  EXPECT_EQ(applied.count(), 2);
  EXPECT_EQ(form.calls, 2);
  EXPECT_TRUE(dialogs.records().empty());
}

// The confirmation depends on QT_QPA_PLATFORM as it stands at each click, compared without regard
// to case or surrounding blanks. Qt picked its platform when the application started, so changing
// the variable here affects only this check.
TEST(FootingSketchDialogInput, ConfirmationOnlyOutsideOffscreen) {
  ScriptedDialogResponder dialogs;
  FakeLauncher form;
  auto dialog = open({.launcher_form = &form});
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  qputenv("QT_QPA_PLATFORM", " OffScreen ");
  dialog->input_btn->click();
  EXPECT_TRUE(dialogs.records().empty());
  qputenv("QT_QPA_PLATFORM", "minimal");
  dialog->input_btn->click();
  // Put back before the ASSERT below, which leaves the test when it fails and would otherwise pass
  // the changed platform on to later tests.
  qputenv("QT_QPA_PLATFORM", platform);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Simpan ke Form");
  EXPECT_EQ(dialogs.records()[0].text, "Data tersimpan");

  // Without a launcher the payload still goes out and nothing is shown.
  auto alone = open();
  QSignalSpy applied(alone.get(), &FootingSketchDialog::applied);
  alone->input_btn->click();
  EXPECT_EQ(applied.count(), 1);
  EXPECT_EQ(dialogs.records().size(), 1u);
}

// After a deletion the selection moves to a remaining footing, here from 1 to 0, and becomes -1
// when none is left. A further delete with nothing selected adds no step, so the history stays at
// 2.
TEST(FootingSketchDialogInsert, DeletingFootingsMovesTheSelection) {
  auto dialog = open({.footings = Json::array({Json{{"x_index", 0}, {"y_index", 0}}, Json{{"x_index", 1}, {"y_index", 0}}}),
                      .selected_footing_index = 1});
  dialog->delete_footing_btn->click();
  EXPECT_EQ(dialog->_footings.size(), 1u);
  EXPECT_EQ(dialog->_selected_footing_index, 0);
  dialog->delete_footing_btn->click();
  EXPECT_TRUE(dialog->_footings.empty());
  EXPECT_EQ(dialog->_selected_footing_index, -1);
  dialog->delete_footing_btn->click();
  EXPECT_EQ(dialog->_history.size(), 2u);
}

// The selected node is kept as a key made from its coordinates, so dragging an axis end has to
// rewrite that key. Were it left stale, the next added axis would start from the old corner.
TEST(FootingSketchDialogAxes, SelectedNodeFollowsADraggedEnd) {
  auto dialog = open();
  dialog->resize(1320, 860);
  dialog->_handle_node_clicked(node_at(*dialog, "6.0000|4.0000"));
  FootingSketchCanvas& canvas = *dialog->canvas;
  test::SketchCanvasDriver driver(canvas, [&](QPointF w) { return canvas._screen_point(w); });
  driver.paint();
  const QPointF to = driver.screen({6, 4}) + QPointF(40, -25);
  driver.drag_at(driver.screen({6, 4}), to, 2);
  const Json end = dialog->_axis_segments[1]["end"];
  EXPECT_EQ(dialog->_selected_node_key, to_qstring(grid::_node_key(end[0].get<double>(), end[1].get<double>())));
  dialog->segment_direction->setCurrentIndex(0);  // Right
  dialog->add_axis_btn->click();
  // From the selected node's key, four decimals.
  const Json start = dialog->_axis_segments.back()["start"];
  // Rounding to four decimals shifts a coordinate by at most half of 0.0001, hence the tolerance:
  // 6.43217 would be read back as 6.4322, about 0.00003 away.
  EXPECT_NEAR(start[0].get<double>(), end[0].get<double>(), 5e-5);
  EXPECT_NEAR(start[1].get<double>(), end[1].get<double>(), 5e-5);
}

// ---- the panel ------------------------------------------------------------------------

TEST(FootingSketchDialogPanel, TypeCodesFromTheMarkField) {
  // The mark field yields a type code for the template that the next insert uses. An empty field
  // gives the code after the existing F-01 and F-02.
  auto dialog = open({.footings = Json::array({Json{{"x_index", 0}, {"y_index", 0}}, Json{{"x_index", 1}, {"y_index", 0}}})});
  EXPECT_EQ(dialog->_row_base_mark(Json{{"base_mark", ""}}, 2), "F-03");
  dialog->mark_edit->setText("");
  dialog->_prepare_template_for_current_mark();
  EXPECT_EQ(dialog->_template_props["base_mark"], "F-03");

  dialog->_set_insert_mode(true);
  // The trailing number comes off F-01-3, whose code is F-01, but A-B-2 stays whole: a dash and a
  // digit at the end are not enough to make a number within a family.
  for (const auto& [typed, code] : {std::pair{"F-01-3", "F-01"}, std::pair{"P1", "P1"}, std::pair{"A-B-2", "A-B-2"}}) {
    dialog->mark_edit->setText(typed);
    dialog->_prepare_template_for_current_mark();
    EXPECT_EQ(dialog->_template_props["base_mark"], code) << typed;
  }
  // The last pass of the loop left A-B-2 in the field. The number is added to the whole code,
  // which gives A-B-2-1, and the second insert counts on to A-B-2-2.
  dialog->_handle_node_clicked(node_at(*dialog, "0.0000|4.0000"));
  dialog->mark_edit->setText("A-B-2");
  dialog->_handle_node_clicked(node_at(*dialog, "6.0000|4.0000"));
  EXPECT_EQ(dialog->_footings[2]["mark"], "A-B-2-1");
  EXPECT_EQ(dialog->_footings[3]["mark"], "A-B-2-2");
}

// A panel edit changes the selected row and the template but not other rows of the same code:
// footing 1 goes to 0.6 m while footing 0, also F-01, keeps 0.3. Such edits add no undo step.
TEST(FootingSketchDialogPanel, EditsStayWithTheSelectedFootingAndFamiliesLoad) {
  auto dialog = open({.footings = Json::array({Json{{"x_index", 0}, {"y_index", 0}, {"base_mark", "F-01"}},
                                               Json{{"x_index", 1}, {"y_index", 0}, {"base_mark", "F-01"}},
                                               Json{{"x_index", 0}, {"y_index", 1}, {"base_mark", "F-02"},
                                                    {"footThick", 0.45}}})});
  dialog->_select_footing(1);
  dialog->foot_thick->setValue(600);
  EXPECT_DOUBLE_EQ(dialog->_footings[1]["footThick"].get<double>(), 0.6);
  EXPECT_DOUBLE_EQ(dialog->_footings[0]["footThick"].get<double>(), 0.3);
  EXPECT_DOUBLE_EQ(dialog->_template_props["footThick"].get<double>(), 0.6);
  EXPECT_EQ(dialog->_history.size(), 0u);

  dialog->_select_footing(-1);
  dialog->mark_edit->setText("F-02");
  // setText does not emit editingFinished, so the signal is sent by hand. It makes the panel load
  // the F-02 family's values, here 0.45 m shown as 450.
  emit dialog->mark_edit->editingFinished();
  EXPECT_DOUBLE_EQ(dialog->foot_thick->value(), 450.0);
  EXPECT_EQ(dialog->_template_props["base_mark"], "F-02");

  // Filling the panel fires no edits.
  const Json before = dialog->_footings;
  // The two rows differ in thickness, so moving between them changes the boxes; a change signal
  // let through while they are filled could write one row's value into another.
  dialog->_select_footing(0);
  dialog->_select_footing(2);
  EXPECT_EQ(dialog->_footings, before);
}

// While inserting, a typed code that exists loads its family and clears the selection, so later
// panel edits shape the next footing and not the one selected before. A code not yet in use keeps
// whatever the panel holds.
TEST(FootingSketchDialogPanel, NewAndExistingCodesWhileInserting) {
  auto dialog = open({.footings = Json::array({Json{{"x_index", 0}, {"y_index", 0}, {"base_mark", "F-02"},
                                               {"footThick", 0.45}}}),
                      .selected_footing_index = 0});
  dialog->_set_insert_mode(true);
  dialog->mark_edit->setText("F-02");
  emit dialog->mark_edit->editingFinished();
  EXPECT_EQ(dialog->_selected_footing_index, -1);  // the family loaded, the selection cleared
  EXPECT_DOUBLE_EQ(dialog->foot_thick->value(), 450.0);

  dialog->foot_thick->setValue(550);
  dialog->mark_edit->setText("F-09");
  emit dialog->mark_edit->editingFinished();
  EXPECT_DOUBLE_EQ(dialog->foot_thick->value(), 550.0);  // a new code keeps the panel's values
  dialog->_handle_node_clicked(node_at(*dialog, "6.0000|4.0000"));
  ASSERT_EQ(dialog->_footings.size(), 2u);
  EXPECT_EQ(dialog->_footings[1]["mark"], "F-09-1");
  EXPECT_DOUBLE_EQ(dialog->_footings[1]["footThick"].get<double>(), 0.55);
}

// Giving a footing another family's code makes it take that family's sizes while keeping its own
// place and rotation. Its row moves behind the others of the family, so all three are renumbered
// and F-02 is gone.
TEST(FootingSketchDialogPanel, MovingTheOnlyFootingOfAFamily) {
  ScriptedDialogResponder dialogs;
  auto dialog = open({.footings = Json::array({Json{{"x_index", 0}, {"y_index", 0}, {"base_mark", "F-01"}},
                                               Json{{"x_index", 1}, {"y_index", 0}, {"base_mark", "F-02"},
                                                    {"rotation_deg", 30}, {"footLength", 3.0}},
                                               Json{{"x_index", 0}, {"y_index", 1}, {"base_mark", "F-01"},
                                                    {"footLength", 1.2}, {"footThick", 0.7}}})});
  dialogs.push(ScriptedAnswer::type("F-01"));
  dialog->_reassign_footing_base_mark_via_dialog(1);
  EXPECT_EQ(dialogs.last()->title, "Ganti Type Code");
  EXPECT_EQ(dialogs.last()->text, "Type Code baru:");
  EXPECT_EQ(marks_of(dialog->_footings), Json::array({"F-01-1", "F-01-2", "F-01-3"}));
  const Json& moved = dialog->_footings[2];
  // The sizes come from the last F-01 row, 1.2 and 0.7, and not from the first, which has the
  // defaults; the footing's own length of 3.0 is replaced.
  EXPECT_EQ(moved["footLength"], 1.2);
  EXPECT_EQ(moved["footThick"], 0.7);
  EXPECT_EQ(moved["rotation_deg"], 30);
  EXPECT_EQ(moved["node_key"], "6.0000|0.0000");
  // The selection follows the footing from row 1 to row 2.
  EXPECT_EQ(dialog->_selected_footing_index, 2);
  EXPECT_EQ(dialog->_history.size(), 1u);
  // Entering the code the footing already has changes nothing, so no second undo step appears.
  dialogs.push(ScriptedAnswer::type("F-01"));
  dialog->_reassign_footing_base_mark_via_dialog(2);
  EXPECT_EQ(dialog->_history.size(), 1u);
}

// A combo shows the entry for the stored value, falls back to a default entry when that value is
// empty, and gains an extra entry when the value is not listed.
TEST(FootingSketchDialogPanel, CombosSelectByValueAndKeepUnlistedValues) {
  auto dialog = open({.footings = Json::array({Json{{"x_index", 0}, {"y_index", 0}, {"footFormType", "Batako"},
                                               {"footB0Type", ""}, {"footConcrete", "K350"},
                                               {"foot_d_atas_x", 32}}}),
                      .selected_footing_index = 0});
  EXPECT_EQ(dialog->foot_form_type->currentText(), "Batako");
  EXPECT_EQ(dialog->foot_b0_type->currentText(), "Screed (B0)");
  EXPECT_EQ(dialog->concrete_combo->currentText(), "K350");
  EXPECT_EQ(dialog->foot_d_atas_x->currentText(), "D32");
  dialog->foot_thick->setValue(400);  // an unrelated edit
  // An edit elsewhere in the panel must not alter what the combos stand for: K350 survives though
  // it is not a listed entry, and the diameter stays the number 32, not the shown text D32.
  EXPECT_EQ(dialog->_footings[0]["footConcrete"], "K350");
  EXPECT_EQ(dialog->_footings[0]["foot_d_atas_x"], 32);
  dialog->_select_footing(-1);
  // The template is changed directly, past the widgets, so the panel has to be synced by hand
  // before the combo can drop its extra entry.
  dialog->_template_props["footConcrete"] = "K200";
  dialog->_sync_selection_to_widgets();
  EXPECT_EQ(dialog->concrete_combo->findText("K350"), -1);  // the extra entry goes with its value
}

// The boxes hold what they show to their ranges: 25 m is shown as 20000 mm and 0.3 m as 500 mm.
TEST(FootingSketchDialogPanel, SizesHeldToTheBoxes) {
  auto dialog = open({.footings = Json::array({Json{{"x_index", 0}, {"y_index", 0}, {"footLength", 25.0},
                                               {"footWidth", 0.3}}}),
                      .selected_footing_index = 0});
  EXPECT_DOUBLE_EQ(dialog->foot_length->value(), 20000.0);
  EXPECT_DOUBLE_EQ(dialog->foot_width->value(), 500.0);
  // An edit of one box writes the other sizes back too, so changing only the thickness also stores
  // the limited 20.0 and 0.5 in the row.
  dialog->foot_thick->setValue(350);
  EXPECT_DOUBLE_EQ(dialog->_footings[0]["footLength"].get<double>(), 20.0);
  EXPECT_DOUBLE_EQ(dialog->_footings[0]["footWidth"].get<double>(), 0.5);
}

TEST(FootingSketchDialogLooks, SketchPdfFromTheDialog) {
  auto dialog = open({.footings = Json::array({Json{{"x_index", 1}, {"y_index", 1}, {"mark", "F-04-1"}}})});
  const auto path = test::make_temp_dir("footing_dialog_pdf") / "F-04_Sketch.pdf";
  export_structure_sketch_pdf_from_dialog(dialog.get(), QString::fromStdString(path.string()), "Sketch Footing");
  EXPECT_EQ(test::pdf_page_count(path), 1);
  // Finding the mark through text extraction shows that it went into the PDF as text and not as
  // part of a picture.
  EXPECT_NE(test::pdftotext(path).find("F-04-1"), std::string::npos);
  // The export has to switch the canvas back, or later screen paints would follow the print rules,
  // under which crowded lengths are no longer left out.
  EXPECT_FALSE(dialog->canvas->_pdf_export_mode);
}

// Shows the dialog with a straight and a turned footing and lets it paint. A picture is saved only
// when KALVORO_SCREENSHOT_DIR is set; otherwise the test checks that showing works and that the
// insert button has its label.
TEST(FootingSketchDialogLooks, Grab) {
  auto dialog = open({.footings = Json::array({Json{{"x_index", 0}, {"y_index", 0}},
                                               Json{{"x_index", 1}, {"y_index", 1}, {"rotation_deg", 30}}}),
                      .selected_footing_index = 1});
  // The window state is cleared first because a maximized window would not keep the size set on
  // the next line.
  dialog->setWindowState(Qt::WindowNoState);
  dialog->resize(1320, 860);
  dialog->show();
  QCoreApplication::processEvents();
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    dialog->grab().save(folder + "/footing_sketch_dialog.png");
  }
  EXPECT_EQ(dialog->insert_footing_btn->text(), "Insert Footing");
}

}  // namespace
}  // namespace kalvoro::ui

