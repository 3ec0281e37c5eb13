// The column sketch workspace offscreen, with a fake launcher form and scripted prompts:
// the re-shaped window, custom profiles, type families and the panel, the column menu and
// prompts, inserting, the summary, INPUT and reset.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>

#include <memory>

#include "core/common/text.h"
#include "core/pdf/poppler_probe.h"
#include "support/fake_sketch_launcher.h"
#include "support/sketch_canvas_driver.h"
#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/column_custom_profile_dialog.h"
#include "ui/sketches/column_sketch_dialog.h"
#include "ui/sketches/footing_sketch_canvas.h"
#include "ui/sketches/sketch_launcher.h"
#include "ui/sketches/structure_sketch_pdf.h"

namespace kalvoro::ui {
namespace {

using FakeLauncher = test::FakeSketchLauncher;

// Wraps the dialog that create() returns, so the test owns and destroys it. Each axis is defaulted
// on its own, and neither is when axis_segments are given, since those describe the grid instead.
// With {0, 6} an x_index of 1 means x = 6 m. The options come by value, so the defaults never
// reach the caller's copy.
std::unique_ptr<ColumnSketchDialog> open(ColumnSketchOptions options = {}) {
  if (!options.x_axes && !options.axis_segments) options.x_axes = std::vector<double>{0, 6};
  if (!options.y_axes && !options.axis_segments) options.y_axes = std::vector<double>{0, 6};
  return std::unique_ptr<ColumnSketchDialog>(ColumnSketchDialog::create(options));
}

// Three columns of one family at three corners of the 6 m grid.
Json family_of_three(const Json& extra = Json::object()) {
  Json columns = Json::array();
  // The index pairs stand for the points (0, 0), (6, 0) and (6, 6) on the default grid. The rows
  // become column-01 to column-03 in this order, and tests pick columns by those ids and by row
  // index.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}}) {
    Json column{{"colBaseMark", "C-01"}, {"x_index", x}, {"y_index", y}, {"width", 0.3}, {"depth", 0.5}};
    // Merged last, so a key in extra replaces the default of the same name; the empty default
    // leaves the row as it is.
    column.update(extra);
    columns.push_back(column);
  }
  return columns;
}

// Reads the group titles in layout order. Spacers and nested layouts have no widget, so the cast
// gives null and they are skipped; a missing row gives an empty list rather than a crash.
QStringList bottom_row_titles(ColumnSketchDialog& dialog) {
  QStringList titles;
  QBoxLayout* row = dialog._bottom_layout();
  for (int i = 0; row && i < row->count(); ++i) {
    if (auto* group = qobject_cast<QGroupBox*>(row->itemAt(i)->widget())) titles << group->title();
  }
  return titles;
}

// Answers the profile editor: an L outline through "Gunakan Profile", or "Kembali Persegi".
ScriptedAnswer profile_editor(bool use_profile) {
  // The flag is captured by value because the answer runs later, when the dialog opens and this
  // function has long returned. Casting to a reference makes a wrong dialog type throw instead of
  // being read as null.
  return ScriptedAnswer::dialog([use_profile](QDialog& dialog) {
    auto& editor = dynamic_cast<ColumnCustomProfileDialog&>(dialog);
    if (use_profile) {
      // The template has to be in the editor before the current profile is applied, as applying
      // takes over the outline that is there at that moment.
      editor._apply_template('L');
      editor._apply_current_profile();
    } else {
      editor._reset_to_rectangular();
    }
    return editor.result();
  });
}

// Checks a fresh column sketch against the footing workspace it is derived from: changed texts,
// changed groups, and new ranges and start values for the inherited size fields.
TEST(ColumnSketchDialogWindow, NewSketchIsReshapedForColumns) {
  auto dialog = open();
  EXPECT_EQ(dialog->windowTitle(), "Column Sketch Workspace");
  EXPECT_EQ(dialog->insert_footing_btn->text(), "Insert Column");
  EXPECT_EQ(dialog->delete_footing_btn->text(), "Hapus Column");
  EXPECT_EQ(dialog->segment_length->value(), 1000.0);
  // Metres, while the spin boxes work in millimetres: 0.2 is the same size as the 200 mm minimum
  // of "Lebar b" and "Panjang h" below.
  EXPECT_EQ(dialog->canvas->_min_item_dimension, 0.2);
  EXPECT_EQ(bottom_row_titles(*dialog),
            QStringList({"Action", "Column", "Tulangan Utama", "Stirrup", "Kait", "Data Umum"}));
  // The bottom row alone would not show a footing group left elsewhere in the window, so these two
  // titles are looked up in the dialog as well.
  EXPECT_EQ(dialog->find_group("Footing"), nullptr);
  EXPECT_EQ(dialog->find_group("Rebar Atas"), nullptr);

  // One row per size field. The fields keep their footing member names, and the caption tells what
  // they hold for a column.
  struct Range {
    QDoubleSpinBox* box;
    QString caption;
    double minimum, maximum, shown;
  };
  for (const Range& range : {Range{dialog->foot_length, "Lebar b", 200, 5000, 400},
                             Range{dialog->foot_width, "Panjang h", 200, 5000, 400},
                             Range{dialog->foot_thick, "Tinggi Total", 500, 100000, 3000},
                             Range{dialog->foot_b0_thick, "Tanam", 0, 10000, 0}}) {
    SCOPED_TRACE(range.caption.toStdString());
    EXPECT_EQ(range.box->minimum(), range.minimum);
    EXPECT_EQ(range.box->maximum(), range.maximum);
    EXPECT_EQ(range.box->value(), range.shown);
    EXPECT_EQ(range.box->suffix(), " mm");
    // The card's caption sits above its field in the Column group.
    auto* caption = range.box->parentWidget()->findChild<QLabel*>();
    // Stops here if the card has no label, before the pointer is used on the next line.
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), range.caption);
    EXPECT_TRUE(dialog->find_group("Column")->isAncestorOf(range.box));
  }
  // The dialog is never shown in this test, so isVisible() would be false for any child.
  // isVisibleTo() tells whether the field would appear once the dialog does.
  EXPECT_FALSE(dialog->foot_form_type->parentWidget()->isVisibleTo(dialog.get()));

  // The widget is kept as a plain QWidget and cast in the loop, which also proves that the field
  // is an integer spin box.
  struct Rebar {
    QGroupBox* group;
    QWidget* widget;
    int minimum, maximum, shown;
  };
  for (const Rebar& rebar : {Rebar{dialog->_main_rebar_group, dialog->col_main_bar, 4, 128, 8},
                             Rebar{dialog->_tie_rebar_group, dialog->col_tie_sup_space, 50, 500, 100},
                             Rebar{dialog->_tie_rebar_group, dialog->col_tie_mid_space, 50, 500, 150},
                             Rebar{dialog->_hook_rebar_group, dialog->col_hook_count_x, 0, 12, 0},
                             Rebar{dialog->_hook_rebar_group, dialog->col_hook_mid_space, 50, 500, 150}}) {
    auto* box = qobject_cast<QSpinBox*>(rebar.widget);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(rebar.group->isAncestorOf(box));
    EXPECT_EQ(box->minimum(), rebar.minimum);
    EXPECT_EQ(box->maximum(), rebar.maximum);
    EXPECT_EQ(box->value(), rebar.shown);
  }
  EXPECT_EQ(dialog->col_main_dia->currentText(), "D16");
  EXPECT_EQ(dialog->col_tie_sup_dia->currentText(), "D10");
  EXPECT_EQ(dialog->mark_edit->text(), "C-01");
  EXPECT_EQ(dialog->floor_edit->text(), "GF");
  EXPECT_TRUE(dialog->_tools_group->isAncestorOf(dialog->custom_profile_btn));
  EXPECT_EQ(dialog->custom_profile_btn->toolTip(), "Buka editor profil kolom custom.");
}

// One edit of the profile has to reach all three columns of the family but count as a single undo
// step, and a cancelled editor must leave neither a step nor a changed row.
TEST(ColumnSketchDialogProfiles, EditorSpreadsOverTheFamilyAndCancelKeepsHistory) {
  // Declared before the dialog, so it outlives it and can answer prompts for as long as the dialog
  // exists.
  ScriptedDialogResponder dialogs;
  auto dialog = open({.columns = family_of_three(), .selected_column_id = "column-02"});
  // Ids count from 1 and rows from 0, so column-02 is row 1.
  ASSERT_EQ(dialog->_selected_footing_index, 1);
  const size_t steps = dialog->_history.size();

  dialogs.push(ScriptedAnswer::cancel_any());
  dialog->_open_custom_profile_dialog();
  EXPECT_EQ(dialog->_history.size(), steps);
  EXPECT_EQ(dialog->_footings[0]["itemShape"], "rect");

  dialogs.push(profile_editor(true));
  dialog->_open_custom_profile_dialog();
  // One step for three changed rows: undo takes the profile back from the whole family at once.
  EXPECT_EQ(dialog->_history.size(), steps + 1);
  for (const Json& row : dialog->_footings) {
    EXPECT_EQ(row["itemShape"], "custom");
    // The editor was opened on 300 x 500 mm, so its outline has that bounding size.
    EXPECT_NEAR(row["footLength"].get<double>(), 0.3, 1e-9);
    EXPECT_NEAR(row["footWidth"].get<double>(), 0.5, 1e-9);
    // The level inside the stack must follow the row's own size, or the two would describe
    // different columns.
    EXPECT_NEAR(row["segments"][0]["width"].get<double>(), 0.3, 1e-9);
  }
  EXPECT_TRUE(dialog->custom_profile_btn->toolTip().startsWith("Profil aktif: "));

  dialogs.push(profile_editor(false));
  dialog->_open_custom_profile_dialog();
  for (const Json& row : dialog->_footings) {
    EXPECT_EQ(row["itemShape"], "rect");
    // Going back to a rectangle has to clear the stored outline too, not just switch the shape
    // name.
    EXPECT_TRUE(row["custom_profile"].is_null());
  }
  EXPECT_EQ(dialog->custom_profile_btn->toolTip(), "Buka editor profil kolom custom.");
  EXPECT_TRUE(dialogs.script_errors().isEmpty()) << dialogs.script_errors().join("; ").toStdString();
}

// Covers two ways of editing a family from the panel: changing a value, which spreads to all
// members, and retyping the code, which merges two families.
TEST(ColumnSketchDialogFamilies, PanelEditsSpreadOverTheFamily) {
  // Stored 8 mm stirrups and a quantity of 2, which the panel does not offer.
  auto dialog = open({.columns = family_of_three({{"support_tie_dia", 8}, {"colQty", 2}}),
                      .selected_column_id = "column-01"});
  EXPECT_EQ(dialog->col_tie_sup_dia->currentText(), "D8");
  // setValue() signals the change at once, so the rows can be read right after it without running
  // the event loop.
  dialog->col_main_bar->setValue(12);
  for (const Json& row : dialog->_footings) {
    EXPECT_EQ(row["main_bar"], 12);
    EXPECT_EQ(row["segments"][0]["main_bar"], 12);
    // The stored 8 and 2 must survive an edit of another field. If the panel wrote back
    // replacement values for what it cannot offer, changing the bar count would silently alter the
    // stirrups and the quantity.
    EXPECT_EQ(row["support_tie_dia"], 8);
    EXPECT_EQ(row["footQty"], 2);
  }
  // A panel edit changes the rows without adding an undo step, unlike the code change below.
  EXPECT_EQ(dialog->_history.size(), 0u);

  // Typing an existing code on a selected column merges the families, as one undo step.
  auto merged = open({.columns = Json::array({Json{{"colBaseMark", "C-01"}, {"width", 0.3}},
                                              Json{{"colBaseMark", "C-02"}, {"width", 0.6}},
                                              Json{{"colBaseMark", "C-02"}, {"width", 0.6}}}),
                      .selected_column_id = "column-01"});
  // setText() does not emit editingFinished, which a user causes by pressing Enter or leaving the
  // field, so the signal is emitted by hand.
  merged->mark_edit->setText("C-02");
  emit merged->mark_edit->editingFinished();
  EXPECT_EQ(merged->_history.size(), 1u);
  for (const Json& row : merged->_footings) {
    EXPECT_EQ(row["base_mark"], "C-02");
    // The selected column's size wins: the two C-02 columns go from 0.6 to 0.3. Reassigning a
    // single column works the other way round and takes over the values of the target family.
    EXPECT_NEAR(row["footLength"].get<double>(), 0.3, 1e-9);
  }
  // A mark is the family code plus the member's place in the family, so the third C-02 column is
  // C-02-3.
  EXPECT_EQ(merged->_footings[2]["mark"], "C-02-3");
}

// The panel has one value per rebar field and cannot show a stack whose levels differ. Its rebar
// fields are therefore disabled with an explanation, while the size fields stay in use.
TEST(ColumnSketchDialogFamilies, StackWithDifferentRebarLocksTheRebarFields) {
  // Two levels of 1.5 m that differ in main_bar alone, 8 against 12, which is enough to lock all
  // the rebar fields.
  const Json stack = Json::array({Json{{"height", 1.5}, {"main_bar", 8}}, Json{{"height", 1.5}, {"main_bar", 12}}});
  auto dialog = open({.columns = Json::array({Json{{"segments", stack}}}), .selected_column_id = "column-01"});
  const QString tooltip =
      "Kolom ini memiliki pembesian berbeda per segmen. Ubah detailnya dari editor Vertical Stack agar pembesian "
      "tiap segmen tidak tertimpa.";
  const std::vector<QWidget*> widgets = dialog->_rebar_widgets();
  // The count guards the loop below, which would pass without checking anything if the list were
  // empty.
  ASSERT_EQ(widgets.size(), 11u);
  for (QWidget* widget : widgets) {
    EXPECT_FALSE(widget->isEnabled());
    EXPECT_EQ(widget->toolTip(), tooltip);
  }
  EXPECT_EQ(dialog->_hook_rebar_group->toolTip(), tooltip);
  // Saves a picture when the variable names a folder. Without it the dialog stays hidden, and the
  // checks that follow do not depend on it.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    dialog->setWindowState(Qt::WindowNoState);
    dialog->resize(1600, 900);
    dialog->show();
    // Runs twice so that layout and paint work caused by the first round is handled before the
    // picture is taken.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    dialog->grab().save(folder + "/column_sketch_dialog_locked.png");
  }
  // A size edit re-fits the levels and keeps each level's bars.
  dialog->foot_length->setValue(600);
  // Bound after the size edit, so it refers to the re-fitted levels and not to a stack the edit
  // may have replaced.
  const Json& levels = dialog->_footings[0]["segments"];
  EXPECT_EQ(levels[0]["main_bar"], 8);
  EXPECT_EQ(levels[1]["main_bar"], 12);
  EXPECT_NEAR(levels[1]["width"].get<double>(), 0.6, 1e-9);
}

// Follows one column through its context menu, with each prompt answered from the script in the
// order the answers were pushed.
TEST(ColumnSketchDialogMenu, EntriesRotationAndPrompts) {
  ScriptedDialogResponder dialogs;
  auto dialog = open({.columns = Json::array({Json{{"x_index", 0}, {"y_index", 0}}})});
  dialogs.push(ScriptedAnswer::cancel_any());
  dialog->_show_footing_context_menu(0, QPoint());
  // The responder records what was offered even when the menu is cancelled, so the entries can be
  // checked without choosing one.
  EXPECT_EQ(dialogs.last()->options,
            QStringList({"Edit Column", "Ganti Type Code...", "Rotate Column... (0°)", "Hapus Column"}));
  EXPECT_EQ(dialog->_history.size(), 0u);

  // Two answers, because the chosen entry opens a number prompt of its own. The entry has to be
  // named with its current angle, which is part of its text.
  dialogs.push(ScriptedAnswer::menu("Rotate Column... (0°)")).push(ScriptedAnswer::number(90));
  dialog->_show_footing_context_menu(0, QPoint());
  EXPECT_EQ(dialog->_footings[0]["rotation_deg"], 90.0);
  dialog->_footings[0]["rotation_deg"] = 270;  // as a stored row may hold it
  dialogs.push(ScriptedAnswer::cancel_any());
  dialog->_show_footing_context_menu(0, QPoint());
  // The menu shows 270 as 270 - 360 = -90, and the reset entry appears now that the angle is not
  // 0.
  EXPECT_EQ(dialogs.last()->options, QStringList({"Edit Column", "Ganti Type Code...", "Rotate Column... (-90°)",
                                                  "Reset Rotation (0°)", "Hapus Column"}));
  dialogs.push(ScriptedAnswer::number(-180));
  dialog->_rotate_column_via_dialog(0);
  // -180 and 180 are the same position, and it is stored as 180, so one direction does not end up
  // with two values.
  EXPECT_EQ(dialog->_footings[0]["rotation_deg"], 180.0);

  // Edit Column cancelled at the third prompt changes nothing.
  const size_t steps = dialog->_history.size();
  // 500 and 600 are accepted before the cancel. They must not be written as they come in, or the
  // column would be left half edited.
  dialogs.push(ScriptedAnswer::number(500)).push(ScriptedAnswer::number(600)).push(ScriptedAnswer::cancel_any());
  dialog->_edit_footing_via_dialog(0);
  EXPECT_EQ(dialog->_history.size(), steps);
  EXPECT_EQ(dialogs.last()->title, "Edit Column");
  EXPECT_EQ(dialogs.last()->text, "Tinggi Total (mm):");
  // Still the default 400 mm, stored in metres, and not the 500 already typed.
  EXPECT_NEAR(dialog->_footings[0]["footLength"].get<double>(), 0.4, 1e-9);

  // The same code adds no step; a new one moves the column.
  dialog->_reassign_column_base_mark(0, Json("C-01"));
  EXPECT_EQ(dialog->_history.size(), steps);
  dialogs.push(ScriptedAnswer::type("K-7"));
  dialog->_reassign_column_base_mark_via_dialog(0);
  // The first column of a new family, hence the suffix 1.
  EXPECT_EQ(dialog->_footings[0]["mark"], "K-7-1");
  EXPECT_EQ(dialog->_history.size(), steps + 1);
}

// Reaches the family without the panel: first through the edit prompts, then by moving a column to
// another code, and last by typing a code with nothing selected.
TEST(ColumnSketchDialogFamilies, EditPromptsAndCodeChangesReachTheFamily) {
  ScriptedDialogResponder dialogs;
  auto dialog = open({.columns = family_of_three()});
  // Width, depth and total height in millimetres, in the order the prompts ask for them. The depth
  // equals the stored 0.5 m, so it does not change.
  dialogs.push(ScriptedAnswer::number(450)).push(ScriptedAnswer::number(500)).push(ScriptedAnswer::number(4000));
  // Started on the last row on purpose: the first two rows can get the new values only by the edit
  // spreading through the family.
  dialog->_edit_footing_via_dialog(2);
  for (const Json& row : dialog->_footings) {
    EXPECT_NEAR(row["footLength"].get<double>(), 0.45, 1e-9);
    EXPECT_NEAR(row["segments"][0]["width"].get<double>(), 0.45, 1e-9);
    // 4000 mm becomes 4.0 m in the single level, so the stack still adds up to the total height.
    EXPECT_NEAR(row["segments"][0]["height"].get<double>(), 4.0, 1e-9);
  }
  EXPECT_EQ(dialog->_selected_footing_index, 2);

  // Moving one column into an existing family puts it behind that family's last member
  // with the family's values and stack.
  auto moved = open({.columns = Json::array({Json{{"colBaseMark", "C-01"}, {"width", 0.3}},
                                             Json{{"colBaseMark", "C-02"}, {"width", 0.6}, {"main_bar", 12}},
                                             Json{{"colBaseMark", "C-01"}, {"width", 0.3}}})});
  // The rows start as column-01, column-02, column-03. Moving the first behind the C-02 column
  // gives column-02, column-01, column-03, so the moved column is now row 1.
  moved->_reassign_column_base_mark(0, Json("C-02"));
  EXPECT_EQ(moved->_footings[1]["column_id"], "column-01");
  EXPECT_EQ(moved->_footings[1]["mark"], "C-02-2");
  EXPECT_NEAR(moved->_footings[1]["footLength"].get<double>(), 0.6, 1e-9);
  EXPECT_EQ(moved->_footings[1]["segments"][0]["main_bar"], 12);
  // The selection is an index, so it has to be moved along with the row or it would point at a
  // different column.
  EXPECT_EQ(moved->_selected_footing_index, 1);

  // With nothing selected, an existing code loads its family into the panel; a new code
  // only changes the template.
  moved->_selected_footing_index = -1;
  moved->mark_edit->setText("C-02");
  emit moved->mark_edit->editingFinished();
  // The family's 0.6 m appears as 600 mm in the panel.
  EXPECT_EQ(moved->foot_length->value(), 600.0);
  EXPECT_EQ(moved->col_main_bar->value(), 12);
  moved->mark_edit->setText("K-5");
  emit moved->mark_edit->editingFinished();
  EXPECT_EQ(moved->_template_props["base_mark"], "K-5");
  // Typing a new code with nothing selected must not create a column; the code waits in the
  // template for the next insert.
  EXPECT_EQ(moved->_footings.size(), 3u);
}

// Looks at what a new column gets when the panel does not say: its code when the mark is empty,
// its id after a deletion, and its rotation from the direction.
TEST(ColumnSketchDialogInsert, ClearedMarkAndUniqueIds) {
  auto dialog = open({.columns = Json::array({Json{{"x_index", 0}, {"y_index", 0}, {"colBaseMark", "C-01"}},
                                              Json{{"x_index", 1}, {"y_index", 0}, {"colBaseMark", "C-02"}},
                                              Json{{"x_index", 0}, {"y_index", 1}, {"colBaseMark", "C-03"}}})});
  // After a deletion the positions no longer match the ids.
  dialog->_selected_footing_index = 0;
  // Removes column-01 and leaves column-02 and column-03. An id made from the row count would now
  // be column-03 again.
  dialog->_delete_selected_footing();
  dialog->_set_insert_mode(true);
  dialog->mark_edit->clear();
  Json node;
  for (const auto& candidate : dialog->_collect_nodes()) {
    // Node keys are the two coordinates with four decimals, so this picks the free corner at (6,
    // 6). The node is used again for the later dialogs, which have the same grid.
    if (candidate.key == "6.0000|6.0000") node = candidate.to_json();
  }
  dialog->_insert_footing_at_node(node);
  const Json& added = dialog->_footings.back();
  // With an empty mark the code comes from the row count: two rows are left, so the next number is
  // 3.
  EXPECT_EQ(added["base_mark"], "C-03");
  // The id goes past the highest one in use, not past the number of rows, and so stays unique.
  EXPECT_EQ(added["column_id"], "column-04");
  EXPECT_EQ(added["rotation_deg"], 0.0);

  // While the direction shows Y a new column stands turned by 90 degrees.
  auto turned = open();
  // Found by its data value, so neither the order nor the wording of the entries matters.
  turned->direction_combo->setCurrentIndex(turned->direction_combo->findData("y"));
  turned->_set_insert_mode(true);
  turned->_insert_footing_at_node(node);
  EXPECT_EQ(turned->_footings[0]["rotation_deg"], 90.0);
  EXPECT_EQ(turned->_footings[0]["footDirection"], "y");

  auto three = open({.columns = Json::array({Json{{"x_index", 0}, {"y_index", 0}}, Json{{"x_index", 1}, {"y_index", 0}},
                                             Json{{"x_index", 0}, {"y_index", 1}}})});
  three->_set_insert_mode(true);
  three->mark_edit->clear();
  three->_insert_footing_at_node(node);
  // The same rule with three rows gives 3 + 1 = 4. No other column has that code, so the mark ends
  // in 1.
  EXPECT_EQ(three->_footings.back()["base_mark"], "C-04");
  EXPECT_EQ(three->_footings.back()["mark"], "C-04-1");
  // A node that holds a column selects it.
  three->_insert_footing_at_node(node);
  // The second insert at the same node adds nothing: still four rows, with the one just added, row
  // 3, selected.
  EXPECT_EQ(three->_footings.size(), 4u);
  EXPECT_EQ(three->_selected_footing_index, 3);
}

TEST(ColumnSketchDialogSummary, AreasAndBounds) {
  auto dialog = open({.columns = Json::array({Json{{"x_index", 0}, {"y_index", 0}, {"width", 0.4}, {"depth", 0.4}},
                                              Json{{"x_index", 1}, {"y_index", 1}, {"width", 0.4}, {"depth", 0.4}}})});
  const Json summary = dialog->_summary();
  // Two columns of 0.4 x 0.4 m: 2 x 0.16 = 0.32.
  EXPECT_NEAR(summary["gross_column_area_m2"].get<double>(), 0.32, 1e-9);
  EXPECT_NEAR(summary["bounding_length_m"].get<double>(), 8.4, 1e-9);
  EXPECT_NEAR(summary["bounding_width_m"].get<double>(), 8.4, 1e-9);
  EXPECT_EQ(summary["column_count"], 2);
  EXPECT_EQ(summary["custom_profile_count"], 0);

  // An L on a unit square with one quarter cut out. The points are relative, and width_m and
  // depth_m give the real size of the box around them.
  const Json l_profile{{"points", Json::array({Json::array({0, 0}), Json::array({1, 0}), Json::array({1, 0.5}),
                                               Json::array({0.5, 0.5}), Json::array({0.5, 1}), Json::array({0, 1})})},
                       {"width_m", 0.6},
                       {"depth_m", 0.6}};
  auto custom = open({.columns = Json::array({Json{{"x_index", 0}, {"y_index", 0}, {"width", 0.6}, {"depth", 0.6},
                                                   {"custom_profile", l_profile}}})});
  const Json counted = custom->_summary();
  // The gross area is that of the enclosing box, 0.6 x 0.6 = 0.36. The L outline itself would
  // cover three quarters of it, 0.27.
  EXPECT_NEAR(counted["gross_column_area_m2"].get<double>(), 0.36, 1e-9);
  EXPECT_EQ(counted["custom_profile_count"], 1);
}

// Checks the handover to the form: what INPUT sends, how often the launcher is called, what
// happens when the form is absent or destroyed, and what a reset leaves behind.
TEST(ColumnSketchDialogInput, PayloadLauncherAndReset) {
  ScriptedDialogResponder dialogs;
  FakeLauncher launcher;
  auto dialog = open({.columns = Json::array({Json{{"x_index", 1}, {"y_index", 1}}}),
                      .template_props = Json{{"footLength", 0.7}, {"footFloor", "LT2"}, {"footConcrete", "K450"}},
                      .launcher_form = &launcher});
  // A template handed back from an earlier payload keeps its values.
  EXPECT_NEAR(dialog->_template_props["footLength"].get<double>(), 0.7, 1e-9);
  EXPECT_EQ(dialog->_template_props["footFloor"], "LT2");
  EXPECT_EQ(dialog->concrete_combo->currentText(), "K450");

  dialog->_footings[0]["footThick"] = 4.5;  // as a corner drag or an edit leaves a row
  // The spy has to exist before INPUT is pressed, since it records only what is emitted after it
  // connects.
  QSignalSpy applied(dialog.get(), &FootingSketchDialog::applied);
  dialog->_apply_to_form();
  ASSERT_EQ(applied.count(), 1);
  const Json payload = applied[0][0].value<Json>();
  std::vector<std::string> keys;
  for (const auto& [key, value] : payload.items()) keys.push_back(key);
  // Compared as a list, so a key in a different place fails just as a missing one does.
  EXPECT_EQ(keys, (std::vector<std::string>{"axis_segments", "x_axes", "y_axes", "columns", "selected_column_id",
                                            "template_props", "summary"}));
  const Json& item = payload["columns"][0];
  EXPECT_EQ(item["column_id"], "column-01");
  EXPECT_EQ(item["colMark"], "C-01-1");
  EXPECT_EQ(item["x_index"], 1);
  EXPECT_NEAR(item["center_x"].get<double>(), 6.0, 1e-9);
  // Only footThick was changed above, not the stack, so the height of 4.5 shows that the level is
  // fitted to the row when the payload is built.
  EXPECT_NEAR(item["segments"][0]["height"].get<double>(), 4.5, 1e-9);
  EXPECT_NEAR(item["segments"][0]["width"].get<double>(), item["width"].get<double>(), 1e-12);
  EXPECT_EQ(launcher.calls, 1);
  // Nothing was scripted up to here: a successful INPUT must not open a message or a question.
  EXPECT_TRUE(dialogs.records().empty());

  // Without a launcher INPUT only emits.
  auto alone = open();
  QSignalSpy alone_applied(alone.get(), &FootingSketchDialog::applied);
  alone->_apply_to_form();
  EXPECT_EQ(alone_applied.count(), 1);
  EXPECT_TRUE(dialogs.records().empty());

  // A sketch whose form is destroyed closes without handing anything over.
  {
    auto gone = std::make_unique<FakeLauncher>();
    auto orphan = open({.launcher_form = gone.get()});
    QSignalSpy rejected(orphan.get(), &QDialog::rejected);
    QSignalSpy orphan_applied(orphan.get(), &FootingSketchDialog::applied);
    // Destroying the form is what closes the sketch. Both spies are connected before this, so they
    // catch a signal emitted during the destruction.
    gone.reset();
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(orphan_applied.count(), 0);
  }

  // The reset asks first, and No must leave the column in place.
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  dialog->_reset_layout();
  EXPECT_EQ(dialog->_footings.size(), 1u);
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  dialog->_reset_layout();
  EXPECT_EQ(dialogs.last()->title, "Reset Column Sketch");
  EXPECT_EQ(dialogs.last()->text, "Reset sketch column?");
  EXPECT_TRUE(dialog->_footings.empty());
  EXPECT_TRUE(dialog->_axis_segments.empty());
  // The template came in with its own values at the start; after the reset both it and the mark
  // field are back at the first code.
  EXPECT_EQ(dialog->_template_props["base_mark"], "C-01");
  EXPECT_EQ(dialog->mark_edit->text(), "C-01");
}

// A user's pass through the sketch: a column picked and a node dragged on the canvas, the
// panel's rebar and grade changed for the family, INPUT pressed. What the form receives is
// kept as a golden file, key order included, so the keys the dialog writes cannot drift.
TEST(ColumnSketchDialogInput, UserFlowPayloadMatchesTheGoldenFile) {
  ScriptedDialogResponder dialogs;
  FakeLauncher launcher;
  auto dialog = open({.columns = family_of_three(), .selected_column_id = "column-01", .launcher_form = &launcher});
  // A fixed size set before the first paint, so the world points below fall on the same pixels in
  // each run.
  dialog->resize(1320, 860);
  FootingSketchCanvas& canvas = *dialog->canvas;
  // The mapping is asked for at each call and not stored, so it follows the view if the canvas
  // changes it in between.
  test::SketchCanvasDriver driver(canvas, [&](QPointF w) { return canvas._screen_point(w); });
  driver.paint();
  // column-02 is centred at (6, 0) and measures 0.3 x 0.5 m, so it reaches 0.15 m in x and 0.25 m
  // in y. The press at 0.12 and 0.2 from the centre is just inside.
  driver.click({6.12, 0.2});  // inside the column, off its node
  ASSERT_EQ(dialog->_selected_footing_index, 1);
  driver.drag({6, 6}, {7, 5}, 2);
  // Changed after the click, so the values go to the family of the column picked on the canvas.
  dialog->col_main_bar->setValue(12);
  dialog->col_hook_count_x->setValue(2);
  dialog->concrete_combo->setCurrentText("K300");
  QSignalSpy applied(dialog.get(), &FootingSketchDialog::applied);
  // Presses the real button, so its connection to the handover is covered as well.
  dialog->input_btn->click();
  ASSERT_EQ(applied.count(), 1);
  const Json payload = applied[0][0].value<Json>();
  // Compared as text: indentation, key order and number format all count, and the added newline
  // matches the one at the end of the file.
  EXPECT_EQ(payload.dump(2) + "\n", test::read_file(test::fixture_file("sketches/column_sketch_input_payload.json")));
  EXPECT_EQ(launcher.calls, 1);
}

TEST(ColumnSketchDialogLooks, SketchPdfFromTheDialog) {
  auto dialog = open({.columns = Json::array({Json{{"x_index", 1}, {"y_index", 1}, {"colBaseMark", "K-2"}}})});
  const auto path = test::make_temp_dir("column_dialog_pdf") / "K-2_Sketch.pdf";
  export_structure_sketch_pdf_from_dialog(dialog.get(), QString::fromStdString(path.string()), "Sketch Column");
  EXPECT_EQ(test::pdf_page_count(path), 1);
  EXPECT_NE(test::pdftotext(path).find("K-2-1"), std::string::npos);
  // The export switches the canvas to its print mode and must switch it back, or the sketch on
  // screen would go on being drawn as for print.
  EXPECT_FALSE(dialog->canvas->_pdf_export_mode);
}

TEST(ColumnSketchDialogLooks, Grab) {
  auto dialog = open({.columns = Json::array({Json{{"x_index", 0}, {"y_index", 0}},
                                              Json{{"x_index", 1}, {"y_index", 1}, {"rotation_deg", 30}}}),
                      .selected_column_id = "column-02"});
  // A maximised or full-screen window would not keep the size asked for on the next line, so the
  // state is cleared first.
  dialog->setWindowState(Qt::WindowNoState);
  dialog->resize(1320, 860);
  // The check at the end compares laid-out positions, which are settled only once the dialog is
  // shown and its events have run.
  dialog->show();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    dialog->grab().save(folder + "/column_sketch_dialog.png");
  }
  // The first group of the cluster starts under the canvas's left edge.
  EXPECT_EQ(dialog->_column_group->mapTo(dialog.get(), QPoint()).x() - dialog->canvas->mapTo(dialog.get(), QPoint()).x(),
            0);
}

}  // namespace
}  // namespace kalvoro::ui

