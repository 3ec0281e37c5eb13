// The wall sketch workspace driven offscreen as a user would: its buttons, the panel's fields
// through QTest, the canvas through the driver and prompts through the scripted responder.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGroupBox>
#include <QLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "support/fake_sketch_launcher.h"
#include "support/sketch_canvas_driver.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/structure_sketch_pdf.h"
#include "ui/sketches/wall_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

using test::FakeSketchLauncher;

// The options are taken by value, so the type can be set without touching the caller's copy.
// Activating the layout gives the widgets their geometry although the dialog is never shown; the
// position checks depend on that.
std::unique_ptr<WallSketchDialog> open(const std::string& type, WallSketchOptions options = {}) {
  options.wall_type = type;
  auto dialog = std::unique_ptr<WallSketchDialog>(WallSketchDialog::create(options));
  dialog->resize(1320, 860);
  dialog->layout()->activate();
  return dialog;
}

// Only fills the panel fields and adds nothing, so a test can also use it to see how the panel
// reacts to a direction. Lengths are in millimetres here, while the stored rows are in metres.
void choose_direction(WallSketchDialog& dialog, const QString& value, double length_mm, double angle = 0.0) {
  dialog.segment_direction->setCurrentIndex(dialog.segment_direction->findData(value));
  dialog.segment_length->setValue(length_mm);
  dialog.segment_angle->setValue(angle);
}

// Goes through a real click on the button, so its connection is covered as well. The new segment
// becomes the selected one, and the next call continues from its end.
void add(WallSketchDialog& dialog, const QString& direction = "right", double length_mm = 1000.0, double angle = 0.0) {
  choose_direction(dialog, direction, length_mm, angle);
  QTest::mouseClick(dialog.add_segment_btn, Qt::LeftButton);
}

double at(const Json& row, const char* key) { return row[key].get<double>(); }

// Widgets sit in different parents, so their positions are compared in the dialog's coordinates.
// The dialog must be an ancestor of the widget for mapTo to work.
QPoint position_in(const QWidget& dialog, const QWidget* widget) { return widget->mapTo(&dialog, QPoint(0, 0)); }

// World points are turned into screen points with the mapping of the last paint, so paint() has to
// come before a click and again after the view may have changed. The driver holds on to the
// dialog's canvas, so the dialog must outlive it.
test::SketchCanvasDriver driver_of(WallSketchDialog& dialog) {
  MasonrySketchCanvas* canvas = dialog.canvas;
  return test::SketchCanvasDriver(*canvas, [canvas](const QPointF& w) { return canvas->_screen_point_of_last_paint(w); });
}

TEST(WallSketchDialog, OpensByTypeWithoutShowingItself) {
  const auto wall = open("wall");
  EXPECT_EQ(wall->windowTitle(), "Wall Sketch Workspace");
  EXPECT_FALSE(wall->isVisible());  // built whole, shown only by whoever runs it
  // Maximised for whoever shows it (the helper's resize to a layout size drops that).
  WallSketchOptions plain;
  plain.wall_type = "wall";
  // Built through create directly, because open() resizes the dialog. The temporary owner lives
  // until the end of the statement, long enough to read the state.
  EXPECT_TRUE(std::unique_ptr<WallSketchDialog>(WallSketchDialog::create(plain))->windowState() & Qt::WindowMaximized);
  // The plain wall has no B0 group at all, so code shared by both types must check this pointer
  // before using it.
  EXPECT_EQ(wall->b0_group, nullptr);
  const int layer2_x = position_in(*wall, wall->wall_layer2_group).x();
  const int data_x = position_in(*wall, wall->data_group).x();
  EXPECT_LT(layer2_x, data_x);
  EXPECT_LT(data_x, position_in(*wall, wall->wall_embed_group).x());
  // Compares vertical centres rather than tops, since the groups may differ in height. The halves
  // are whole pixels, hence the tolerance of 1.
  const auto middle = [&](QWidget* group) { return position_in(*wall, group).y() + group->height() / 2; };
  EXPECT_NEAR(middle(wall->data_group), middle(wall->wall_layer2_group), 1);
  EXPECT_EQ(wall->insert_btn->text(), "Insert Wall");
  EXPECT_EQ(wall->canvas->_segment_prefix, "W");

  // The spaces and mixed case are deliberate input: the type must still be recognised as the
  // retaining variant with its own title, mark and concrete grade.
  const auto ret = open(" RetWall ");
  EXPECT_EQ(ret->windowTitle(), "RetWall Sketch Workspace");
  EXPECT_EQ(ret->add_segment_btn->text(), "Tambah RetWall");
  EXPECT_LT(position_in(*ret, ret->data_group).x(), position_in(*ret, ret->canvas).x());
  EXPECT_GT(position_in(*ret, ret->data_group).y(), position_in(*ret, ret->draw_group).y());
  for (QGroupBox* group : {ret->geometry_group, ret->ret_layer1_group, ret->ret_layer2_group, ret->ret_heel_group}) {
    EXPECT_LT(position_in(*ret, group).x(), position_in(*ret, ret->b0_group).x()) << group->title().toStdString();
  }
  EXPECT_EQ(ret->mark_edit->text(), "RW-01");
  EXPECT_EQ(ret->concrete_combo->currentText(), "K300");

  // isHidden is used because the dialog was never shown, so isVisible would be false for every
  // child. Here it tells whether the card itself was hidden.
  EXPECT_TRUE(wall->segment_angle_card->isHidden());
  choose_direction(*wall, "by_angle", 1000);
  EXPECT_FALSE(wall->segment_angle_card->isHidden());
}

TEST(WallSketchDialog, TambahChainsSegmentsAndNumbersThem) {
  const auto dialog = open("wall");
  add(*dialog);
  add(*dialog);
  const Json& rows = dialog->_segments;
  ASSERT_EQ(rows.size(), 2u);
  // A length of 1000 mm is stored as 1.0 m, and the second segment starts where the first one
  // ends.
  EXPECT_DOUBLE_EQ(at(rows[0], "start_x"), 0.0);
  EXPECT_DOUBLE_EQ(at(rows[0], "end_x"), 1.0);
  EXPECT_DOUBLE_EQ(at(rows[0], "length_m"), 1.0);
  EXPECT_EQ(rows[0]["direction"], "right");
  EXPECT_EQ(rows[0]["mark"], "W-01-1");
  EXPECT_DOUBLE_EQ(at(rows[1], "start_x"), 1.0);
  EXPECT_DOUBLE_EQ(at(rows[1], "end_x"), 2.0);
  EXPECT_EQ(rows[1]["mark"], "W-01-2");

  // A click on the first segment makes the next one start at its end; it is appended.
  add(*dialog, "up");
  auto driver = driver_of(*dialog);
  driver.paint();
  // The middle of the first segment, which runs from (0, 0) to (1, 0).
  driver.click({0.5, 0.0});
  ASSERT_EQ(dialog->_selected_segment_index, 0);
  add(*dialog, "up");
  ASSERT_EQ(dialog->_segments.size(), 4u);
  // The third segment went up from (2, 0). With the first one selected, the fourth goes from (1,
  // 0) to (1, 1) and still takes index 3, because new rows go to the end and not after the
  // selection.
  EXPECT_DOUBLE_EQ(at(dialog->_segments[3], "start_x"), 1.0);
  EXPECT_DOUBLE_EQ(at(dialog->_segments[3], "start_y"), 0.0);
  EXPECT_DOUBLE_EQ(at(dialog->_segments[3], "end_y"), 1.0);
  EXPECT_EQ(dialog->_selected_segment_index, 3);

  const auto angled = open("wall");
  add(*angled, "by_angle", 1000, 90);
  add(*angled, "by_angle", 1000, 45);
  // An angle that matches a plain direction is stored under that name, so 90 degrees becomes "up",
  // while 45 stays "diagonal". The angle is kept in both cases.
  EXPECT_EQ(angled->_segments[0]["direction"], "up");
  EXPECT_NEAR(at(angled->_segments[0], "angle_deg"), 90.0, 1e-9);
  EXPECT_EQ(angled->_segments[1]["direction"], "diagonal");
  EXPECT_NEAR(at(angled->_segments[1], "angle_deg"), 45.0, 1e-9);
  // Selecting the 45-degree segment shows By Angle 45 and its length.
  angled->_select_segment(-1);
  // Moves the fields away from the segment's values, so the checks below pass only if selecting it
  // really loads them.
  choose_direction(*angled, "right", 300);
  angled->_select_segment(1);
  EXPECT_EQ(angled->segment_direction->currentData().toString(), "by_angle");
  EXPECT_DOUBLE_EQ(angled->segment_angle->value(), 45.0);
  EXPECT_EQ(angled->length_display->text(), "1000 mm");
  EXPECT_DOUBLE_EQ(angled->segment_length->value(), 1000.0);
  EXPECT_FALSE(angled->segment_angle_card->isHidden());
}

TEST(WallSketchDialog, PanelEditsReachTheSelectionOrOnlyTheTemplate) {
  const auto dialog = open("wall");
  add(*dialog);
  add(*dialog);
  add(*dialog);
  // Nothing selected: only the template props change.
  dialog->_select_segment(-1);
  EXPECT_EQ(dialog->length_display->text(), "");
  dialog->thick_input->setValue(250);
  // The field is in millimetres and the template in metres, so 250 becomes 0.25. The three
  // existing rows keep the 0.2 they were created with.
  EXPECT_DOUBLE_EQ(at(dialog->_wall_template_defaults, "thick_m"), 0.25);
  for (const Json& row : dialog->_segments) EXPECT_DOUBLE_EQ(at(row, "thick_m"), 0.2);

  // Renaming the second segment counts once the editing is finished.
  dialog->_select_segment(1);
  dialog->mark_edit->setFocus();
  dialog->mark_edit->selectAll();
  QTest::keyClicks(dialog->mark_edit, "W-02");
  // Typing alone must not rename anything, otherwise each keystroke would renumber the segments.
  // The Return key below finishes the edit.
  EXPECT_EQ(dialog->_segments[1]["base_mark"], "W-01");
  QTest::keyClick(dialog->mark_edit, Qt::Key_Return);
  // Numbers run separately for each base mark in row order. With the second row moved to W-02, the
  // first and third become W-01-1 and W-01-2.
  EXPECT_EQ(dialog->_segments[0]["mark"], "W-01-1");
  EXPECT_EQ(dialog->_segments[1]["mark"], "W-02-1");
  EXPECT_EQ(dialog->_segments[2]["mark"], "W-01-2");
  EXPECT_DOUBLE_EQ(at(dialog->_segments[0], "thick_m"), 0.2);  // the others keep their values
  add(*dialog);
  // The new segment takes the renamed base mark and is the second of that series.
  EXPECT_EQ(dialog->_segments[3]["mark"], "W-02-2");

  // The layer-2 switch enables its fields and reaches the segment and the template.
  dialog->wallLayer2Enabled->click();
  EXPECT_TRUE(dialog->bar_combo("wall_d_vert_l2")->isEnabled());
  EXPECT_TRUE(dialog->_segments[3]["wallLayer2Enabled"].get<bool>());
  dialog->wallLayer2Enabled->click();
  for (const char* key : {"wall_d_vert_l2", "wall_d_hor_l2"}) EXPECT_FALSE(dialog->bar_combo(key)->isEnabled());
  for (const char* key : {"wall_s_vert_l2", "wall_s_hor_l2"}) EXPECT_FALSE(dialog->bar_spin(key)->isEnabled());
  EXPECT_FALSE(dialog->_segments[3]["wallLayer2Enabled"].get<bool>());
  EXPECT_FALSE(dialog->_wall_template_defaults["wallLayer2Enabled"].get<bool>());

  const auto ret = open("retwall");
  add(*ret);
  QComboBox* pembagi = ret->bar_combo("ret_h_d_bg_atas");
  // Setting the upper bar also sets the lower one, in the segment and in the template alike.
  pembagi->setCurrentIndex(pembagi->findData(13));
  EXPECT_EQ(ret->_segments[0]["ret_h_d_bg_atas"], 13);
  EXPECT_EQ(ret->_segments[0]["ret_h_d_bg_bawah"], 13);
  EXPECT_EQ(ret->_wall_template_defaults["ret_h_d_bg_bawah"], 13);
  // A B0 of 0 mm stays 0 through the segment's next normalisation and panel load.
  ret->b0_input->setValue(0);
  add(*ret);
  ret->_select_segment(0);
  // Deleting the first row makes the second one index 0, and that row was created while B0 was
  // already 0.
  ret->_delete_selected_segment();
  ret->_select_segment(0);
  EXPECT_DOUBLE_EQ(at(ret->_segments[0], "b0_thick_m"), 0.0);
  EXPECT_DOUBLE_EQ(ret->b0_input->value(), 0.0);
}

TEST(WallSketchDialog, DeleteLengthEditUndoAndReset) {
  ScriptedDialogResponder dialogs;
  const auto dialog = open("wall");
  add(*dialog);
  add(*dialog);
  add(*dialog);
  dialog->_select_segment(1);
  QTest::mouseClick(dialog->delete_btn, Qt::LeftButton);
  ASSERT_EQ(dialog->_segments.size(), 2u);
  EXPECT_DOUBLE_EQ(at(dialog->_segments[0], "end_x"), 1.0);
  // The later segment keeps its place from 2 to 3 m and is not pulled back to close the gap. Only
  // its number changes, from 3 to 2, and the selection stays at index 1.
  EXPECT_DOUBLE_EQ(at(dialog->_segments[1], "start_x"), 2.0);  // the gap stays
  EXPECT_EQ(dialog->_selected_segment_index, 1);
  EXPECT_EQ(dialog->_segments[1]["mark"], "W-01-2");

  // "Edit Panjang" from the segment's menu moves only its end.
  dialog->_select_segment(-1);
  // With neither a segment nor a node selected, the right click alone has to decide which segment
  // is edited.
  dialog->_selected_node_key.reset();
  auto driver = driver_of(*dialog);
  driver.paint();
  // The menu choice and the length are queued before the click, because the click opens both
  // prompts in turn.
  dialogs.push(ScriptedAnswer::menu("Edit Panjang")).push(ScriptedAnswer::number(1500));
  driver.click({0.5, 0.0}, Qt::RightButton);
  ASSERT_EQ(dialogs.records().size(), 2u);
  EXPECT_EQ(dialogs.records()[1].title, "Edit Panjang");
  EXPECT_EQ(dialogs.records()[1].text, "Panjang Wall (mm):");
  // The end moves from 1.0 to 1.5 m and the neighbour stays at 2.0, so the gap shrinks to 0.5 m.
  EXPECT_DOUBLE_EQ(at(dialog->_segments[0], "end_x"), 1.5);
  EXPECT_DOUBLE_EQ(at(dialog->_segments[1], "start_x"), 2.0);
  // A cancelled prompt changes nothing and records nothing.
  const size_t steps = dialog->_history.size();
  dialogs.push(ScriptedAnswer::cancel_any());
  dialog->_edit_selected_segment_length(0);
  EXPECT_EQ(dialog->_history.size(), steps);

  // 61 edits, 60 undo steps.
  const auto undo = open("wall");
  // The history keeps 60 steps, so the 61st add drops the oldest one, the empty sketch. Undoing
  // everything therefore ends at one segment and not at none.
  for (int i = 0; i < 61; ++i) add(*undo);
  int undone = 0;
  while (!undo->_history.empty()) {
    QTest::mouseClick(undo->undo_btn, Qt::LeftButton);
    ++undone;
  }
  EXPECT_EQ(undone, 60);
  EXPECT_EQ(undo->_segments.size(), 1u);
  // One more click with an empty history must change nothing.
  QTest::mouseClick(undo->undo_btn, Qt::LeftButton);
  EXPECT_EQ(undo->_segments.size(), 1u);

  // Starts the records afresh, so the two counted below are the refused and the accepted reset.
  dialogs.clear();
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  QTest::mouseClick(undo->reset_btn, Qt::LeftButton);
  EXPECT_EQ(undo->_segments.size(), 1u);
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  // Moves the template off its default, so the check after the reset shows that it returns to 0.2
  // as well as the segments being removed.
  undo->thick_input->setValue(300);
  QTest::mouseClick(undo->reset_btn, Qt::LeftButton);
  ASSERT_EQ(dialogs.records().size(), 2u);
  EXPECT_EQ(dialogs.records()[1].title, "Reset Wall Sketch");
  EXPECT_EQ(dialogs.records()[1].text, "Reset sketch workspace?");
  EXPECT_TRUE(undo->_segments.empty());
  EXPECT_DOUBLE_EQ(at(undo->_wall_template_defaults, "thick_m"), 0.2);
}

TEST(WallSketchDialog, StretchTitikMovesAnEndpointWithOneUndoStep) {
  ScriptedDialogResponder dialogs;
  const auto dialog = open("wall");
  add(*dialog);
  add(*dialog, "up");
  dialog->_select_segment(0);
  auto driver = driver_of(*dialog);
  driver.paint();
  // The menu entry only arms the stretch; the left click further down says where the point goes.
  dialogs.push(ScriptedAnswer::menu("Stretch Titik"));
  driver.click({0.0, 0.0}, Qt::RightButton);
  // The canvas reported the start node and then the segment, which selects its end node.
  EXPECT_EQ(dialog->_selected_node_key.value_or(""), "1.0000|0.0000");
  const size_t steps = dialog->_history.size();
  // Painted again so the click uses the current mapping from world to screen.
  driver.paint();
  driver.click({0.0, -1.0});
  // The count was taken after the menu choice, so exactly one step belongs to the move itself.
  EXPECT_EQ(dialog->_history.size(), steps + 1);
  // The point travels from world to screen and back, so it is compared within 5 cm.
  EXPECT_NEAR(at(dialog->_segments[0], "start_y"), -1.0, 0.05);
  EXPECT_EQ(dialog->_selected_segment_index, 0);
}

TEST(WallSketchDialog, InputHandsTheSketchToTheLauncher) {
  ScriptedDialogResponder dialogs;
  FakeSketchLauncher form;
  WallSketchOptions options;
  options.launcher_form = &form;
  const auto dialog = open("retwall", options);
  QSignalSpy applied(dialog.get(), &WallSketchDialog::applied);
  // The form also records each emitted payload, which lets it note how many had arrived when its
  // own add was called.
  QObject::connect(dialog.get(), &WallSketchDialog::applied, &form, &FakeSketchLauncher::record);

  QTest::mouseClick(dialog->input_btn, Qt::LeftButton);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Sketch Workspace");
  EXPECT_EQ(dialogs.records()[0].text, "Sketch retwall belum dibuat atau masih kosong.");
  // An empty sketch stops at the warning: nothing is emitted and the form is not called.
  EXPECT_EQ(applied.count(), 0);
  EXPECT_EQ(form.calls, 0);

  add(*dialog);
  add(*dialog);
  dialogs.clear();
  QTest::mouseClick(dialog->input_btn, Qt::LeftButton);
  ASSERT_EQ(applied.count(), 1);
  EXPECT_EQ(form.calls, 1);
  EXPECT_EQ(form.payloads_at_call, std::vector<size_t>{1}) << "applied comes before the form's add";
  EXPECT_TRUE(dialogs.records().empty());  // no "Data tersimpan" under "offscreen"
  const Json payload = applied.at(0).at(0).value<Json>();
  EXPECT_EQ(payload.size(), 6u);
  EXPECT_EQ(payload["wall_type"], "retwall");
  EXPECT_EQ(payload["segments"].size(), 2u);
  EXPECT_EQ(payload["segments"][1]["mark"], "RW-01-2");
  EXPECT_EQ(payload["selected_segment_index"], 1);
  // The last segment added is selected along with its end node: two segments of 1 m end at x = 2.
  EXPECT_EQ(payload["selected_node_key"], "2.0000|0.0000");
  EXPECT_EQ(payload["summary"]["mark"], "RW-01");

  // Another platform, headless or not, gets the confirmation; a refusal stays silent.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  qputenv("QT_QPA_PLATFORM", "minimal");
  QTest::mouseClick(dialog->input_btn, Qt::LeftButton);
  // The form now refuses the data. The payload is still emitted, which makes three in all, but no
  // second confirmation appears.
  form.answer = false;
  QTest::mouseClick(dialog->input_btn, Qt::LeftButton);
  qputenv("QT_QPA_PLATFORM", platform);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Simpan ke Form");
  EXPECT_EQ(dialogs.records()[0].text, "Data tersimpan");
  EXPECT_EQ(applied.count(), 3);
  EXPECT_EQ(dialog->_segments.size(), 2u);  // the workspace keeps its model

  // The payload reopens unchanged: rows and template props survive a new dialog.
  WallSketchOptions again;
  // Feeding the rows back in must leave them exactly equal, so normalising a row that is already
  // normalised may not alter it.
  again.segments = payload["segments"];
  again.selected_segment_index = payload["selected_segment_index"];
  again.template_props = payload["template_props"];
  const auto reopened = open("retwall", again);
  EXPECT_EQ(reopened->_segments, payload["segments"]);
  EXPECT_EQ(reopened->_wall_template_defaults, payload["template_props"]);
  // The node key was not passed on, and restoring the selected segment does not select a node by
  // itself.
  EXPECT_FALSE(reopened->_selected_node_key.has_value());
}

TEST(WallSketchDialog, ClosesWithoutCommittingWhenItsFormIsGone) {
  // Allocated on the heap so that it can be destroyed while the dialog is still alive.
  auto* form = new FakeSketchLauncher;
  WallSketchOptions options;
  options.launcher_form = form;
  const auto dialog = open("wall", options);
  add(*dialog);
  // Rejected is a dialog's initial result, so it is set to Accepted first; otherwise the check
  // below would pass even if nothing happened.
  dialog->setResult(QDialog::Accepted);
  delete form;
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  QSignalSpy applied(dialog.get(), &WallSketchDialog::applied);
  QTest::mouseClick(dialog->input_btn, Qt::LeftButton);  // hands over, commits nowhere
  EXPECT_EQ(applied.count(), 1);
}

TEST(WallSketchDialog, TheCanvasRendersForThePdfWithoutAWindow) {
  WallSketchOptions options;
  // The rows carry only a direction and a length; the rest is filled in when the dialog loads
  // them.
  options.segments = Json::array({Json{{"direction", "right"}, {"length_m", 4.0}},
                                  Json{{"direction", "up"}, {"length_m", 3.0}}});
  const auto dialog = open("wall", options);
  auto driver = driver_of(*dialog);
  const QImage image = driver.paint();
  EXPECT_FALSE(image.isNull());
  // The folder and the PDF in it are removed when the test ends.
  const QTemporaryDir folder;
  const QString path = export_structure_sketch_pdf_from_dialog(dialog.get(), folder.filePath("wall.pdf"), "Sketch Wall | W-01");
  // The size check rules out a missing or nearly empty file; it says nothing about the drawing
  // itself.
  EXPECT_GT(QFileInfo(path).size(), 1000);
  EXPECT_FALSE(dialog->isVisible());
  if (const QString shots = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !shots.isEmpty()) {
    dialog->_select_segment(1);
    dialog->grab().save(shots + "/wall_sketch_dialog.png");
    // The same options serve the other type, because open() replaces the wall type in its own
    // copy.
    auto ret = open("retwall", options);
    ret->_select_segment(0);
    ret->retLayer2Enabled->setChecked(true);
    ret->grab().save(shots + "/retwall_sketch_dialog.png");
  }
}

}  // namespace
}  // namespace kalvoro::ui
