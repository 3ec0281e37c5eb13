// The custom profile editor offscreen, with its library in a store of a temporary folder:
// opening, drawing, templates, side edits, the insert pick, the library's list, save, load
// and delete, the outcomes, store failures, and a picture of the window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry/column_custom_profile_editor.h"
#include "core/store/database.h"
#include "support/sketch_canvas_driver.h"
#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/column_custom_profile_canvas.h"
#include "ui/sketches/column_custom_profile_dialog.h"

namespace kalvoro::ui {
namespace {



// Each test has its own store file and a responder that answers and records the message boxes, so
// nothing waits for a user. Tests press the dialog's real buttons, then check the canvas, the
// labels, the recorded boxes and the rows in the store.
class ProfileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::make_temp_dir("profile_library");
    store = std::make_unique<Database>((folder / "store.db").string());
  }

  // The caller owns the dialog, but the dialog only borrows the store, so it must be gone before
  // the fixture is. A null initial record opens it on its default template.
  std::unique_ptr<ColumnCustomProfileDialog> open(const Json& initial = nullptr) {
    return std::unique_ptr<ColumnCustomProfileDialog>(
        ColumnCustomProfileDialog::create(ColumnCustomProfileDialogOptions{store.get(), initial, nullptr}));
  }

  // Direction key and length (mm) per side, from the dialog's own fields.
  static void draw(ColumnCustomProfileDialog& dialog, const std::vector<std::pair<const char*, double>>& sides) {
    for (const auto& [direction, length] : sides) {
      // The entry is found by its key, so the order of the list does not matter. An unknown key
      // gives -1 and would clear the selection.
      dialog.segment_direction->setCurrentIndex(dialog.segment_direction->findData(QString(direction)));
      dialog.segment_length->setValue(length);
      // A real click goes through the button's enabled state and its handler, as a user's would.
      QTest::mouseClick(dialog.add_segment_btn, Qt::LeftButton);
    }
  }

  // The dialog opens with a template already drawn, so a test that draws its own outline has to
  // clear it first. The reset itself is an undo step.
  static void start_empty(ColumnCustomProfileDialog& dialog) { QTest::mouseClick(dialog.reset_btn, Qt::LeftButton); }

  // Makes every later store call fail: the file is no longer a store.
  void break_store() {
    // The -wal and -shm files go too, so that no pages left in the write-ahead log can stand in
    // for the replaced file. Removing a file that does not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(folder / (std::string("store.db") + suffix));
    std::ofstream(folder / "store.db") << "not a database, just text that fills the header page of the file";
  }

  std::filesystem::path folder;
  std::unique_ptr<Database> store;
  ScriptedDialogResponder dialogs;
};

TEST_F(ProfileDialogTest, OpensOnTheLTemplateAtTheColumnSize) {
  auto dialog = open(Json{{"width_m", 0.3}, {"depth_m", 0.5}});
  QStringList labels;
  for (const auto& label : dialog->canvas->segment_labels()) labels << label.text;
  EXPECT_EQ(labels, (QStringList{"300 mm", "179 mm", "193 mm", "321 mm", "107 mm", "500 mm"}));
  EXPECT_EQ(dialog->name_edit->text(), "L-Profile");
  // The label counts nodes from 1, while the canvas's insert index counts from 0.
  EXPECT_EQ(dialog->insert_node_label->text(), "Titik insert: node 1");
  // The opening template is the starting state and not a step that can be undone.
  EXPECT_FALSE(dialog->undo_btn->isEnabled());
  EXPECT_FALSE(dialog->close_shape_btn->isEnabled());
  // The dialog is never shown here, so isVisible() would be false for each of its fields.
  // isHidden() tells whether the field itself was hidden.
  EXPECT_TRUE(dialog->segment_angle->isHidden());
  // An L has the perimeter of its box, 2 * (300 + 500) = 1600. Its area is the box less the notch:
  // 0.3 * 0.5 * (1 - 81/196) = 0.088 m2. The closing point is not counted as a vertex.
  EXPECT_EQ(dialog->stats_label->text(),
            "Vertex: 6 | Sisi: 6 | Ukuran: 300 x 500 mm | Perimeter: 1600 mm | Sumbu: Global | Boundary: Tertutup | "
            "Insert: node 1 | Luas aktual: 0.088 m2");
  EXPECT_EQ(dialog->windowTitle(), "Custom Column Profile");
  // An empty library: only the placeholder, Load and Hapus disabled.
  EXPECT_EQ(dialog->profile_combo->count(), 1);
  EXPECT_EQ(dialog->profile_combo->itemText(0), "Pilih profile tersimpan...");
  EXPECT_FALSE(dialog->load_btn->isEnabled());
  EXPECT_FALSE(dialog->delete_btn->isEnabled());
  // The canvas can also be reached through a Qt property, and it must be the same widget as the
  // field.
  EXPECT_EQ(dialog->property("canvas").value<QWidget*>(), dialog->canvas);
}

TEST_F(ProfileDialogTest, DrawnOutlines) {
  // One drawing and the start of the statistics line it must give. The expected text also says
  // whether the outline ends open or closed, so the state of the close button is derived from it.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, double>> sides;
    bool local;
    bool press_close;
    QString stats_start;
  };
  // Closing by the button adds the missing 300 mm side, which gives 1400 mm in all. On local axes
  // a direction is taken from the previous side: "up" turns left and the second "right" carries
  // straight on, so 200 and 300 stack to 500 mm. In the narrow case the size is reported as at
  // least 200 mm, while the perimeter, 2 * (150 + 400), and the area, 0.15 * 0.4, keep the drawn
  // 150 mm.
  const std::vector<Case> cases = {
      {"closed by the button", {{"right", 400}, {"up", 300}, {"left", 400}}, false, true,
       "Vertex: 4 | Sisi: 4 | Ukuran: 400 x 300 mm | Perimeter: 1400 mm | Sumbu: Global | Boundary: Tertutup | "
       "Insert: node 1 | Luas aktual: 0.120 m2"},
      {"closed by its last side", {{"right", 400}, {"up", 300}, {"left", 400}, {"down", 300}}, false, false,
       "Vertex: 4 | Sisi: 4 | Ukuran: 400 x 300 mm | Perimeter: 1400 mm | Sumbu: Global | Boundary: Tertutup"},
      {"local axes", {{"right", 400}, {"up", 200}, {"right", 300}}, true, false,
       "Vertex: 4 | Sisi: 3 | Ukuran: 400 x 500 mm | Perimeter: 900 mm | Sumbu: Lokal | Boundary: Terbuka"},
      {"narrow", {{"right", 150}, {"up", 400}, {"left", 150}, {"down", 400}}, false, false,
       "Vertex: 4 | Sisi: 4 | Ukuran: 200 x 400 mm | Perimeter: 1100 mm | Sumbu: Global | Boundary: Tertutup | "
       "Insert: node 1 | Luas aktual: 0.060 m2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = open();
    start_empty(*dialog);
    EXPECT_EQ(dialog->stats_label->text(), "Vertex: 0 | Sisi: 0 | Tambahkan sisi dengan Direction dan Length.");
    // The axis mode is set before the sides are drawn, since it decides how their directions are
    // read.
    if (c.local) dialog->axis_mode->setCurrentIndex(1);
    draw(*dialog, c.sides);
    if (c.press_close) {
      // A click on a disabled button does nothing, so the state is asserted first to make a
      // failure show here and not in the statistics.
      ASSERT_TRUE(dialog->close_shape_btn->isEnabled());
      QTest::mouseClick(dialog->close_shape_btn, Qt::LeftButton);
    }
    EXPECT_TRUE(dialog->stats_label->text().startsWith(c.stats_start)) << dialog->stats_label->text().toStdString();
    // Only an open outline can be closed. A closed one, however it came to be closed, leaves the
    // button disabled.
    EXPECT_EQ(dialog->close_shape_btn->isEnabled(), c.stats_start.contains("Terbuka"));
  }
  auto dialog = open();
  start_empty(*dialog);
  dialog->axis_mode->setCurrentIndex(1);
  draw(*dialog, {{"right", 400}, {"up", 200}, {"right", 300}});
  // The end of the last side on local axes: 0.4 m across, then 0.2 + 0.3 m up. On global axes the
  // same three sides would end at (0.7, 0.2).
  EXPECT_NEAR(dialog->canvas->points().back()[0], 0.4, 1e-9);
  EXPECT_NEAR(dialog->canvas->points().back()[1], 0.5, 1e-9);
  EXPECT_EQ(dialog->node_label->text(), "Titik awal sisi berikutnya: (0.40, 0.50)");
}

TEST_F(ProfileDialogTest, RefusalsOfDrawingAndFinishing) {
  auto dialog = open();
  start_empty(*dialog);
  // The fourth side ends on the starting point, which closes the ring without the button.
  draw(*dialog, {{"right", 400}, {"up", 300}, {"left", 400}, {"down", 300}});
  const ProfilePoints ring = dialog->canvas->points();
  draw(*dialog, {{"right", 400}});
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Information);
  EXPECT_EQ(dialogs.records()[0].title, "Boundary Tertutup");
  EXPECT_EQ(dialogs.records()[0].text, "Shape sudah tertutup. Gunakan Undo atau Reset untuk mengubah boundary.");
  // The refused side leaves the ring as it was; nothing is appended after the closing point.
  EXPECT_EQ(dialog->canvas->points(), ring);

  // A ring without depth is refused by both, and nothing changes.
  start_empty(*dialog);
  // The third side runs back over the first two to the start, so the outline is closed but
  // encloses no area.
  draw(*dialog, {{"right", 400}, {"right", 400}, {"left", 800}});
  // A name is filled in so that the save is refused for the shape and not for a blank name.
  dialog->name_edit->setText("Flat");
  QTest::mouseClick(dialog->use_profile_btn, Qt::LeftButton);
  QTest::mouseClick(dialog->save_library_btn, Qt::LeftButton);
  ASSERT_EQ(dialogs.records().size(), 3u);
  // Record 0 is the refused fifth side from above; 1 and 2 come from the use and save buttons.
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(dialogs.records()[i].kind, DialogKind::Warning);
    EXPECT_EQ(dialogs.records()[i].title, "Profile Tidak Valid");
    EXPECT_EQ(dialogs.records()[i].text, "Profil custom harus membentuk boundary tertutup dengan minimal 3 titik.");
  }
  // A refused use must not accept the dialog, or the caller would take a result that was never
  // made.
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(store->list_column_custom_profiles().empty());

  // A blank name cannot be saved, but can be used.
  QTest::mouseClick(dialog->template_t_btn, Qt::LeftButton);
  // Spaces alone count as blank. The T template before it gives a valid shape, so only the name
  // can be at fault.
  dialog->name_edit->setText("  ");
  QTest::mouseClick(dialog->save_library_btn, Qt::LeftButton);
  EXPECT_EQ(dialogs.last()->title, "Nama Profile Kosong");
  EXPECT_EQ(dialogs.last()->text, "Isi nama profile terlebih dahulu sebelum menyimpan ke library.");
  QTest::mouseClick(dialog->use_profile_btn, Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  ASSERT_TRUE(dialog->result_profile());
  // The name is handed over trimmed, so two spaces become an empty string.
  EXPECT_EQ(dialog->result_profile()->profile_name, "");
  // The result holds the 8 vertices of the T without the repeated closing point that the canvas
  // keeps.
  EXPECT_EQ(dialog->result_profile()->points.size(), 8u);
}

TEST_F(ProfileDialogTest, TemplatesUndoResetAndSideEdits) {
  auto dialog = open(Json{{"width_m", 0.3}, {"depth_m", 0.5}});
  // A typed name must survive a change of template, so it is set before the first one is pressed.
  dialog->name_edit->setText("Mine");
  start_empty(*dialog);
  // Reset and template are one undo step each. The two undos below go back through the empty
  // outline to the L the dialog opened with.
  EXPECT_TRUE(dialog->undo_btn->isEnabled());
  QTest::mouseClick(dialog->template_t_btn, Qt::LeftButton);
  EXPECT_EQ(dialog->name_edit->text(), "Mine");
  EXPECT_TRUE(dialog->stats_label->text().startsWith("Vertex: 8 | Sisi: 8 | Ukuran: 300 x 500 mm"));
  QTest::mouseClick(dialog->undo_btn, Qt::LeftButton);
  EXPECT_TRUE(dialog->canvas->points().empty());
  QTest::mouseClick(dialog->undo_btn, Qt::LeftButton);
  // 6 vertices plus the repeated closing point.
  EXPECT_EQ(dialog->canvas->points().size(), 7u);
  EXPECT_FALSE(dialog->undo_btn->isEnabled());

  // The last side of the closed L ends on node 1: the box starts at the label's millimetres.
  dialogs.push(ScriptedAnswer::number(400));
  // The signal is emitted directly in place of a press on the label. The length box is answered
  // while the handler runs, so the answer has to be queued before this line.
  dialog->canvas->segmentLabelClicked(5);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::RealInput);
  EXPECT_EQ(dialogs.records()[0].title, "Edit Panjang Batang");
  EXPECT_EQ(dialogs.records()[0].text, "Panjang batang (mm):");
  const ProfilePoints edited = dialog->canvas->points();
  // Side 5 runs down from (0, 0.5) to node 1. Its start stays fixed and its end moves, so a length
  // of 400 mm puts node 1 at 0.5 - 0.4 = 0.1.
  EXPECT_NEAR(edited.front()[1], 0.1, 1e-9);
  // Node 1 is both the first and the last point, and an edit of the closing side has to change
  // both.
  EXPECT_EQ(edited.front(), edited.back());
  // Cancel changes nothing.
  dialogs.push(ScriptedAnswer::cancel_any());
  dialog->canvas->segmentLabelClicked(0);
  EXPECT_EQ(dialog->canvas->points(), edited);
}

TEST_F(ProfileDialogTest, FieldsFollowDirectionModeAndTheUndoKey) {
  auto dialog = open();
  // isVisible() is true only in a window that is shown, and the undo key below needs one as well.
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  // The angle field and its label appear only for the direction given by an angle.
  dialog->segment_direction->setCurrentIndex(dialog->segment_direction->findData(QString("by_angle")));
  EXPECT_TRUE(dialog->segment_angle->isVisible());
  EXPECT_TRUE(dialog->segment_angle_label->isVisible());
  dialog->segment_direction->setCurrentIndex(0);
  EXPECT_FALSE(dialog->segment_angle->isVisible());
  dialog->axis_mode->setCurrentIndex(1);
  // The statistics line follows the axis mode at once, with no side drawn in between.
  EXPECT_TRUE(dialog->stats_label->text().contains("Sumbu: Lokal"));
  dialog->axis_mode->setCurrentIndex(0);
  EXPECT_TRUE(dialog->stats_label->text().contains("Sumbu: Global"));

  const ProfilePoints template_outline = dialog->canvas->points();
  start_empty(*dialog);
  // The key is tried with the canvas focused, because a text field with focus has an undo of its
  // own.
  dialog->canvas->setFocus();
  QTest::keySequence(dialog.get(), QKeySequence::Undo);
  EXPECT_EQ(dialog->canvas->points(), template_outline);
  // The reset was the only step, so one press of the key uses up the history.
  EXPECT_FALSE(dialog->undo_btn->isEnabled());
}

TEST_F(ProfileDialogTest, PickingTheInsertVertex) {
  auto dialog = open(Json{{"width_m", 0.4}, {"depth_m", 0.4}});
  test::SketchCanvasDriver driver(*dialog->canvas,
                                  [&](const QPointF& world) { return dialog->canvas->screen_of(world); });
  // The button is a toggle: while it is checked, a click on the canvas picks a vertex instead of
  // dragging it.
  QTest::mouseClick(dialog->set_insert_btn, Qt::LeftButton);
  EXPECT_TRUE(dialog->canvas->insert_pick_mode());
  EXPECT_EQ(dialog->insert_node_label->text(), "Titik insert: node 1 | mode pilih aktif");
  // The position of vertex 1, the right end of the bottom side.
  driver.click({0.4, 0.0});
  // One pick ends the mode and releases the button, so the next press on a vertex can drag it
  // again.
  EXPECT_FALSE(dialog->set_insert_btn->isChecked());
  EXPECT_FALSE(dialog->canvas->insert_pick_mode());
  EXPECT_EQ(dialog->insert_node_label->text(), "Titik insert: node 2");
  EXPECT_TRUE(dialog->stats_label->text().contains("Insert: node 2"));
  // The insert vertex is changed outside the undo history.
  EXPECT_FALSE(dialog->canvas->can_undo());
  QTest::mouseClick(dialog->use_profile_btn, Qt::LeftButton);
  ASSERT_TRUE(dialog->result_profile());
  // The result keeps the index from 0, so the label's node 2 is returned as 1.
  EXPECT_EQ(dialog->result_profile()->insert_node_index, 1);
}

TEST_F(ProfileDialogTest, LibrarySaveReplaceLoadAndUse) {
  auto dialog = open();
  start_empty(*dialog);
  draw(*dialog, {{"right", 150}, {"up", 400}, {"left", 150}, {"down", 400}});
  dialog->name_edit->setText("A");
  QTest::mouseClick(dialog->save_library_btn, Qt::LeftButton);
  EXPECT_EQ(dialogs.last()->title, "Profile Tersimpan");
  EXPECT_EQ(dialogs.last()->text, "Custom profile berhasil disimpan ke library.");
  auto rows = store->list_column_custom_profiles();
  ASSERT_EQ(rows.size(), 1u);
  const long long id = rows[0].id;
  // After a save the list is filled again and the saved entry is selected, which is also what adds
  // the library name to the statistics.
  EXPECT_EQ(dialog->profile_combo->currentText(), "A");
  EXPECT_TRUE(dialog->stats_label->text().endsWith(" | Library: A"));
  EXPECT_TRUE(dialog->load_btn->isEnabled());

  // Saved again under the same name: replaced, same id, one entry.
  QTest::mouseClick(dialog->template_l_btn, Qt::LeftButton);
  QTest::mouseClick(dialog->save_library_btn, Qt::LeftButton);
  rows = store->list_column_custom_profiles();
  ASSERT_EQ(rows.size(), 1u);
  // Saving replaces by name and keeps the row's id, so a reference to the profile by id stays
  // valid.
  EXPECT_EQ(rows[0].id, id);
  EXPECT_EQ(rows[0].points.size(), 6u);
  // The placeholder and the single entry.
  EXPECT_EQ(dialog->profile_combo->count(), 2);

  struct Use {
    const char* name;
    bool row_selected;
    long long id;
  };
  // The result carries the library id only if a row is selected and the name still equals that
  // row's name, case included. The same name without a selected row gives 0, meaning not tied to
  // the library.
  for (const Use& use : {Use{"A", true, id}, Use{"a", true, 0}, Use{"A", false, 0}}) {
    SCOPED_TRACE(use.name);
    auto again = open();
    // Selecting a row loads nothing by itself. Index 0 is the placeholder, so 1 is the first
    // profile.
    again->profile_combo->setCurrentIndex(use.row_selected ? 1 : 0);
    again->name_edit->setText(use.name);
    QTest::mouseClick(again->use_profile_btn, Qt::LeftButton);
    ASSERT_TRUE(again->result_profile());
    EXPECT_EQ(again->result_profile()->id, use.id);
  }

  // Loading: the row's name, outline and insert vertex; Undo brings the outline back only.
  store->save_column_custom_profile("Narrow", Json::array({{0, 0}, {1, 0}, {1, 1}, {0, 1}}),
                                    CustomProfileShape{"polygon", 0.2, 0.4, 2});
  auto loader = open();
  ASSERT_EQ(loader->profile_combo->count(), 3);
  loader->profile_combo->setCurrentIndex(2);
  EXPECT_EQ(loader->profile_combo->currentText(), "Narrow");
  QTest::mouseClick(loader->load_btn, Qt::LeftButton);
  EXPECT_EQ(loader->name_edit->text(), "Narrow");
  // The saved points form a unit square. Loading scales them to the size stored with the row, 0.2
  // by 0.4 m.
  EXPECT_TRUE(loader->stats_label->text().startsWith("Vertex: 4 | Sisi: 4 | Ukuran: 200 x 400 mm"));
  EXPECT_EQ(loader->canvas->insert_node_index(), 2);
  QTest::mouseClick(loader->undo_btn, Qt::LeftButton);
  EXPECT_EQ(loader->canvas->points().size(), 7u);
  EXPECT_EQ(loader->name_edit->text(), "Narrow");
  EXPECT_EQ(loader->canvas->insert_node_index(), 2);

  // A row whose points lie on one line loads nothing and keeps the outline and the name.
  store->save_column_custom_profile("Line", Json::array({{0, 0}, {1, 0}, {2, 0}}));
  auto keeper = open();
  // Found by its text, so the test does not depend on where the list puts the new row.
  keeper->profile_combo->setCurrentIndex(keeper->profile_combo->findText("Line"));
  const ProfilePoints before = keeper->canvas->points();
  QTest::mouseClick(keeper->load_btn, Qt::LeftButton);
  EXPECT_EQ(keeper->canvas->points(), before);
  EXPECT_EQ(keeper->name_edit->text(), "L-Profile");
  // The load is refused before the outline is touched, so it leaves no undo step either.
  EXPECT_FALSE(keeper->canvas->can_undo());
}

TEST_F(ProfileDialogTest, DeleteAsksWithNoPreset) {
  store->save_column_custom_profile("Keep", Json::array({{0, 0}, {1, 0}, {1, 1}}));
  auto dialog = open();
  dialog->profile_combo->setCurrentIndex(1);
  const ProfilePoints outline = dialog->canvas->points();
  // No answer is queued, so the question falls to its default button and the row has to survive.
  QTest::mouseClick(dialog->delete_btn, Qt::LeftButton);  // unanswered: No
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Question);
  EXPECT_EQ(dialogs.records()[0].title, "Hapus Profile");
  EXPECT_EQ(dialogs.records()[0].text, "Hapus custom profile 'Keep' dari library?");
  EXPECT_EQ(dialogs.records()[0].default_button, QMessageBox::No);
  // Checked in the store itself, since the list in the dialog could differ from what is saved.
  EXPECT_EQ(store->list_column_custom_profiles().size(), 1u);
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  QTest::mouseClick(dialog->delete_btn, Qt::LeftButton);
  EXPECT_TRUE(store->list_column_custom_profiles().empty());
  EXPECT_EQ(dialog->profile_combo->count(), 1);
  EXPECT_FALSE(dialog->delete_btn->isEnabled());
  // Deleting acts on the library only; the outline and the name being edited stay.
  EXPECT_EQ(dialog->canvas->points(), outline);
  EXPECT_EQ(dialog->name_edit->text(), "L-Profile");
}

TEST_F(ProfileDialogTest, OutcomesAndInitialRecords) {
  store->save_column_custom_profile("Earlier", Json::array({{0, 0}, {1, 0}, {1, 1}}));
  // The points are a unit triangle, fitted to the record's own width and depth: 500 by 250 mm.
  auto dialog = open(Json{{"id", 5}, {"profile_name", "Earlier"}, {"points", {{0, 0}, {1, 0}, {1, 1}}},
                          {"width_m", 0.5}, {"depth_m", 0.25}, {"insert_node_index", 2}});
  // Reopened on a library profile: the placeholder is selected, so it is used with id 0.
  EXPECT_EQ(dialog->profile_combo->currentIndex(), 0);
  EXPECT_EQ(dialog->name_edit->text(), "Earlier");
  EXPECT_EQ(dialog->canvas->insert_node_index(), 2);
  EXPECT_TRUE(dialog->stats_label->text().startsWith("Vertex: 3 | Sisi: 3 | Ukuran: 500 x 250 mm"));
  QTest::mouseClick(dialog->use_profile_btn, Qt::LeftButton);
  ASSERT_TRUE(dialog->result_profile());
  // Neither the id 5 of the opening record nor the matching name in the library is enough; without
  // a selected row the result's id is 0.
  EXPECT_EQ(dialog->result_profile()->id, 0);
  EXPECT_DOUBLE_EQ(dialog->result_profile()->width_m, 0.5);

  auto back = open();
  // Answers the message that confirms the save.
  dialogs.push(ScriptedAnswer::press(QMessageBox::Ok));
  back->name_edit->setText("Saved first");
  QTest::mouseClick(back->save_library_btn, Qt::LeftButton);
  QTest::mouseClick(back->back_to_rectangle_btn, Qt::LeftButton);
  EXPECT_EQ(back->result(), QDialog::Accepted);
  // Accepted without a profile is the outcome for a plain rectangle, so a caller has to test
  // result_profile() as well as the dialog's result. The earlier save does not change that.
  EXPECT_FALSE(back->result_profile());

  auto flat = open(Json{{"profile_name", "Flat"}, {"points", {{0, 0}, {1, 0}, {2, 0}}}});
  // Points on one line make no usable outline, so the dialog opens empty instead of on a template,
  // but keeps the record's name.
  EXPECT_TRUE(flat->canvas->points().empty());
  EXPECT_EQ(flat->name_edit->text(), "Flat");

  auto cancelled = open();
  QTest::mouseClick(cancelled->cancel_btn, Qt::LeftButton);
  EXPECT_EQ(cancelled->result(), QDialog::Rejected);
}

TEST_F(ProfileDialogTest, StoreFailuresAreShownAndLoseNothing) {
  store->save_column_custom_profile("Row", Json::array({{0, 0}, {1, 0}, {1, 1}}));
  auto dialog = open();
  // The row is selected while the store still works, so there is an entry to delete once it fails.
  dialog->profile_combo->setCurrentIndex(1);
  dialog->name_edit->setText("Mine");
  const ProfilePoints outline = dialog->canvas->points();
  break_store();

  QTest::mouseClick(dialog->save_library_btn, Qt::LeftButton);
  // Deleting asks first; without a Yes the store would not be called and there would be no failure
  // to show.
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  QTest::mouseClick(dialog->delete_btn, Qt::LeftButton);
  // Called directly, because a failed save or delete does not by itself show how reading the list
  // fails.
  dialog->_reload_library();
  // Filtered by kind, since the delete question is recorded as well. The order is that of the
  // calls: save, delete, reload.
  const auto critical = dialogs.records_of(DialogKind::Critical);
  ASSERT_EQ(critical.size(), 3u);
  for (const DialogRecord& record : critical) EXPECT_EQ(record.title, "Custom Column Profile");
  // Only the start is compared; what follows the colon is the detail of the failure.
  EXPECT_TRUE(critical[0].text.startsWith("Profile gagal disimpan ke library:"));
  EXPECT_TRUE(critical[1].text.startsWith("Profile gagal dihapus dari library:"));
  EXPECT_TRUE(critical[2].text.startsWith("Library profile tidak dapat dibaca:"));
  // A failed save must not also report success.
  EXPECT_TRUE(dialogs.records_of(DialogKind::Information).empty());
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->canvas->points(), outline);
  EXPECT_EQ(dialog->name_edit->text(), "Mine");
  // A failed reload keeps the old entries and the selection instead of leaving an empty list.
  EXPECT_EQ(dialog->profile_combo->count(), 2);
  EXPECT_EQ(dialog->profile_combo->currentIndex(), 1);
}

TEST_F(ProfileDialogTest, PictureAtItsRealSize) {
  store->save_column_custom_profile("L-60x60", Json::array({{0, 0}, {1, 0}, {1, 0.3}, {0.3, 0.3}, {0.3, 1}, {0, 1}}));
  auto dialog = open(Json{{"width_m", 0.6}, {"depth_m", 0.6}});
  dialog->segment_direction->setCurrentIndex(4);
  // Shown and exposed before the grab, so that the layout has its final size.
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  const QImage image = dialog->grab().toImage();
  EXPECT_GE(image.width(), 760);
  // grab() gives device pixels, so the exact height holds at a display scale of 1.
  EXPECT_EQ(image.height(), 520);
  const std::filesystem::path out = test::temp_root() / "column_custom_profile_dialog.png";
  EXPECT_TRUE(image.save(QString::fromStdString(out.string())));
  // Set to a folder, this variable keeps a copy of the picture there to look at. The folder has to
  // exist, as QImage::save() does not create it.
  if (const char* keep = std::getenv("KALVORO_KEEP_GRABS")) {
    image.save(QString(keep) + "/column_custom_profile_dialog.png");
  }
}

}  // namespace
}  // namespace kalvoro::ui
