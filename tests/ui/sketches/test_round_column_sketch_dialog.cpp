// The round column sketch workspace offscreen, with a fake launcher form: the round panel
// and its defaults, the round family edits, a handle drag, the rebar lock, inserting, the
// round summary and the round payload.
#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QGroupBox>
#include <QSignalSpy>

#include <memory>

#include "support/sketch_canvas_driver.h"
#include "support/fake_sketch_launcher.h"
#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/footing_sketch_canvas.h"
#include "ui/sketches/round_column_sketch_dialog.h"
#include "ui/sketches/sketch_launcher.h"

namespace kalvoro::ui {
namespace {

using FakeLauncher = test::FakeSketchLauncher;

// Builds a dialog owned by the caller. The default grid puts axes at 0 and 6 m both ways, so
// x_index and y_index 0 and 1 are valid. An axis direction the test sets itself is kept, and with
// axis_segments given neither default is filled in.
std::unique_ptr<RoundColumnSketchDialog> open(RoundColumnSketchOptions options = {}) {
  if (!options.x_axes && !options.axis_segments) options.x_axes = std::vector<double>{0, 6};
  if (!options.y_axes && !options.axis_segments) options.y_axes = std::vector<double>{0, 6};
  return std::unique_ptr<RoundColumnSketchDialog>(RoundColumnSketchDialog::create(options));
}

// The key is two coordinates with four decimals, such as "0.0000|6.0000". A missing key records a
// failure without stopping the test and returns an empty object, so the checks that follow still
// run.
Json node_at(RoundColumnSketchDialog& dialog, const std::string& key) {
  for (const auto& node : dialog._collect_nodes()) {
    if (node.key == key) return node.to_json();
  }
  ADD_FAILURE() << "no node " << key;
  return Json::object();
}

// Two levels of 1.5 m make 3.0 m, the same as the panel's default height of 3000 mm. Neither level
// holds a diameter or bars, so what a test later reads there was filled in by the dialog.
Json two_level_stack() {
  return Json::array({Json{{"from_level", "GF"}, {"to_level", "LT1"}, {"height", 1.5}},
                      Json{{"from_level", "LT1"}, {"to_level", "LT2"}, {"height", 1.5}}});
}

// The shared base mark makes the three columns one family, so an edit of one can be checked on the
// others. They take three of the four grid nodes and carry no column_id.
Json family_of_three() {
  Json columns = Json::array();
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}}) {
    columns.push_back(Json{{"base_mark", "CB-01"}, {"x_index", x}, {"y_index", y}, {"segments", two_level_stack()}});
  }
  return columns;
}

// What the panel shows, field by field.
struct Shown {
  QString mark;
  // In millimetres, as the panel shows them, while the stored columns hold metres.
  double diameter, height, embedment;
  int main_bar;
  QString main_dia, spiral_dia;
  int pitch;
  QString hook_dia;
  int hook_x, hook_y, hook_support, hook_mid;
};

// The values fill Shown by position, so their order must follow its fields: neighbours share a
// type and a swap would still compile. The widget names come from the footing dialog: here
// foot_length is the diameter, foot_thick the total height and foot_b0_thick the embedment.
Shown shown(RoundColumnSketchDialog& dialog) {
  return {dialog.mark_edit->text(),
          dialog.foot_length->value(),
          dialog.foot_thick->value(),
          dialog.foot_b0_thick->value(),
          dialog.col_main_bar->value(),
          dialog.col_main_dia->currentText(),
          dialog.round_spiral_dia->currentText(),
          dialog.round_pitch->value(),
          dialog.col_hook_dia->currentText(),
          dialog.col_hook_count_x->value(),
          dialog.col_hook_count_y->value(),
          dialog.col_hook_sup_space->value(),
          dialog.col_hook_mid_space->value()};
}

// Run on a new dialog and again after a reset, so both must lead to the same panel.
void expect_defaults(RoundColumnSketchDialog& dialog) {
  const Shown panel = shown(dialog);
  EXPECT_EQ(panel.mark, "CB-01");
  EXPECT_EQ(panel.diameter, 500.0);
  EXPECT_EQ(panel.height, 3000.0);
  EXPECT_EQ(panel.embedment, 0.0);
  EXPECT_EQ(panel.main_bar, 10);
  EXPECT_EQ(panel.main_dia, "D16");
  EXPECT_EQ(panel.spiral_dia, "D10");
  EXPECT_EQ(panel.pitch, 150);
  EXPECT_EQ(panel.hook_dia, "D10");
  EXPECT_EQ(panel.hook_x, 0);
  EXPECT_EQ(panel.hook_y, 0);
  EXPECT_EQ(panel.hook_support, 100);
  EXPECT_EQ(panel.hook_mid, 150);
}

TEST(RoundColumnSketchDialogWindow, RoundPanelAndDefaults) {
  ScriptedDialogResponder dialogs;
  auto dialog = open();
  EXPECT_EQ(dialog->windowTitle(), "Round Column Sketch Workspace");
  QStringList titles;
  QBoxLayout* row = dialog->_bottom_layout();
  for (int i = 0; i < row->count(); ++i) {
    // Items of the row that are no group box give null here and are passed over, so only the group
    // titles and their order are compared.
    if (auto* group = qobject_cast<QGroupBox*>(row->itemAt(i)->widget())) titles << group->title();
  }
  EXPECT_EQ(titles, QStringList({"Action", "Round Column", "Tulangan Utama", "Spiral", "Data Umum",
                                 "Tertanam ke Footing", "Kait"}));
  QStringList tools;
  for (QPushButton* button : dialog->_tools_group->findChildren<QPushButton*>()) {
    // The dialog is never shown in this test, so isVisible() would be false for each button.
    // isVisibleTo() tells whether a button would appear once the dialog is shown.
    if (button->isVisibleTo(dialog.get())) tools << button->text();
  }
  EXPECT_EQ(tools, QStringList({"Insert Column", "Hapus Column"}));
  EXPECT_EQ(dialog->col_main_bar->minimum(), 6);
  EXPECT_EQ(dialog->col_main_bar->maximum(), 128);
  EXPECT_EQ(dialog->round_spiral_dia->count(), 3);
  EXPECT_EQ(dialog->round_pitch->maximum(), 300);
  EXPECT_TRUE(dialog->_round_embed_group->isAncestorOf(dialog->foot_b0_thick));
  EXPECT_FALSE(dialog->foot_width->isVisibleTo(dialog.get()));
  EXPECT_EQ(dialog->_rebar_widgets().size(), 9u);
  expect_defaults(*dialog);

  // Columns are put straight into the dialog's state, which gives the reset something to remove
  // without going through insertion.
  dialog->_footings = family_of_three();
  // The answer is queued before the reset, because the question is asked and answered inside that
  // call.
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  dialog->_reset_layout();
  EXPECT_TRUE(dialog->_footings.empty());
  expect_defaults(*dialog);
}

TEST(RoundColumnSketchDialogInsert, MarksIdsAndFirstLevel) {
  // The form's composed template holds no base mark.
  auto dialog = open({.template_props = Json{{"roundColDiameter", 0.6}, {"roundColFloor", "LT2"}, {"main_bar", 12}}});
  // With no mark in the template the panel keeps its own default, while the diameter and bar count
  // of the same template do reach the inserted column below.
  EXPECT_EQ(dialog->mark_edit->text(), "CB-01");
  dialog->_set_insert_mode(true);
  dialog->_insert_footing_at_node(node_at(*dialog, "0.0000|0.0000"));
  ASSERT_EQ(dialog->_footings.size(), 1u);
  const Json& first = dialog->_footings[0];
  // The column's mark is the base mark with a running number: CB-01 gives CB-01-1.
  EXPECT_EQ(first["mark"], "CB-01-1");
  EXPECT_EQ(first["column_id"], "round-column-01");
  EXPECT_EQ(first["itemShape"], "round");
  ASSERT_EQ(first["segments"].size(), 1u);
  EXPECT_EQ(first["segments"][0]["from_level"], "LT2");
  EXPECT_EQ(first["segments"][0]["to_level"], "LT1");
  // The template's bar count lands on the level itself and not just on the column.
  EXPECT_EQ(first["segments"][0]["main_bar"], 12);
  EXPECT_DOUBLE_EQ(first["segments"][0]["diameter"].get<double>(), 0.6);

  // An empty Mark with two columns gives the column rule's code; ids stay unique after a
  // deletion.
  auto two = open({.columns = Json::array({Json{{"x_index", 0}, {"y_index", 0}, {"column_id", "round-column-07"}},
                                           Json{{"x_index", 1}, {"y_index", 0}}})});
  // This dialog starts with two columns, one of them with the stored id 07, so a number taken from
  // the count and one taken from the ids come out different.
  two->_set_insert_mode(true);
  two->mark_edit->clear();
  two->_insert_footing_at_node(node_at(*two, "0.0000|6.0000"));
  // Two columns are there, so the new one is number 3. The prefix is C and not the panel's default
  // CB, because the Mark was cleared after opening.
  EXPECT_EQ(two->_footings.back()["base_mark"], "C-03");
  EXPECT_EQ(two->_footings.back()["mark"], "C-03-1");
  // The id follows the highest stored number, 7 + 1 = 8. Counting columns would give 03 and could
  // meet an id still in use after a deletion.
  EXPECT_EQ(two->_footings.back()["column_id"], "round-column-08");
}

TEST(RoundColumnSketchDialogFamilies, DiameterAndHeightReachTheFamilyAndItsStacks) {
  auto dialog = open({.columns = family_of_three(), .selected_column_id = "round-column-02"});
  // No column in the list stores an id, so the dialog gives ids by position and round-column-02 is
  // index 1. The panel edits below need this selection, hence the assertion.
  ASSERT_EQ(dialog->_selected_footing_index, 1);
  dialog->foot_length->setValue(650);
  dialog->foot_thick->setValue(4000);
  for (const Json& row : dialog->_footings) {
    EXPECT_DOUBLE_EQ(row["footLength"].get<double>(), 0.65);
    // A round column keeps its width equal to its length, so one diameter edit has to write both.
    EXPECT_DOUBLE_EQ(row["footWidth"].get<double>(), 0.65);
    ASSERT_EQ(row["segments"].size(), 2u);
    for (const Json& level : row["segments"]) EXPECT_DOUBLE_EQ(level["diameter"].get<double>(), 0.65);
    // The new total of 4000 mm is taken up by the last level alone: the first stays 1.5 m and the
    // second becomes 4.0 - 1.5 = 2.5 m.
    EXPECT_DOUBLE_EQ(row["segments"][0]["height"].get<double>(), 1.5);
    EXPECT_DOUBLE_EQ(row["segments"][1]["height"].get<double>(), 2.5);
  }
}

TEST(RoundColumnSketchDialogFamilies, EditPromptsAndMenu) {
  ScriptedDialogResponder dialogs;
  auto dialog = open({.columns = family_of_three()});
  // The diameter is answered and the height prompt cancelled. The edit counts only when both are
  // answered, so the 800 must not be stored and no history step may appear.
  dialogs.push(ScriptedAnswer::number(800)).push(ScriptedAnswer::cancel_any());
  dialog->_edit_footing_via_dialog(0);
  EXPECT_EQ(dialogs.last()->title, "Edit Round Column");
  EXPECT_EQ(dialogs.last()->text, "Tinggi Total (mm):");
  EXPECT_EQ(dialog->_history.size(), 0u);
  // Still the default diameter of 500 mm.
  EXPECT_DOUBLE_EQ(dialog->_footings[0]["footLength"].get<double>(), 0.5);

  // Both prompts answered make one history step, although two values change on three columns.
  dialogs.push(ScriptedAnswer::number(800)).push(ScriptedAnswer::number(3500));
  dialog->_edit_footing_via_dialog(0);
  dialogs.push(ScriptedAnswer::number(900));
  // A hit on the diameter label asks for that value alone. It names column 1 where the edit before
  // named column 0, yet both reach the whole family.
  dialog->_edit_dimension_from_hit(Json{{"kind", "round_diameter"}, {"index", 1}});
  EXPECT_EQ(dialogs.last()->title, "Edit Diameter Column");
  EXPECT_EQ(dialog->_history.size(), 2u);
  for (const Json& row : dialog->_footings) {
    // The later 900 mm replaces the 800 mm of the first edit, while the height of 3500 mm stays:
    // 1.5 m in the first level and 3.5 - 1.5 = 2.0 m in the second.
    EXPECT_DOUBLE_EQ(row["footLength"].get<double>(), 0.9);
    EXPECT_DOUBLE_EQ(row["footThick"].get<double>(), 3.5);
    EXPECT_DOUBLE_EQ(row["segments"][1]["height"].get<double>(), 2.0);
  }

  // A round column cannot be turned: the rotate entry is offered disabled.
  dialogs.push(ScriptedAnswer::menu("Rotate Column... (0°)"));
  dialog->_show_footing_context_menu(0, QPoint());
  // Choosing a disabled entry is noted by the responder as a script error, which is how the test
  // sees that the entry is there but cannot be used.
  EXPECT_FALSE(dialogs.script_errors().isEmpty());
  EXPECT_EQ(dialog->_history.size(), 2u);
}

TEST(RoundColumnSketchDialogFamilies, StoredSpiralAndDifferingBarsStay) {
  Json stack = two_level_stack();
  // Bar counts that differ between the levels cannot be shown in one panel field. That difference
  // is what locks the rebar widgets below.
  stack[0]["main_bar"] = 12;
  stack[1]["main_bar"] = 8;
  auto dialog = open({.columns = Json::array({Json{{"segments", stack}, {"spiral_dia", 12}}}),
                      .selected_column_id = "round-column-01"});
  // The stored value is the number 12, and the panel shows it as the text D12.
  EXPECT_EQ(dialog->round_spiral_dia->currentText(), "D12");
  const QString tooltip =
      "Kolom bulat ini memiliki pembesian berbeda per segmen. Ubah detailnya dari editor Vertical Stack agar "
      "pembesian tiap segmen tidak tertimpa.";
  for (QWidget* widget : dialog->_rebar_widgets()) {
    EXPECT_FALSE(widget->isEnabled());
    EXPECT_EQ(widget->toolTip(), tooltip);
  }
  EXPECT_EQ(dialog->_tie_rebar_group->toolTip(), tooltip);
  // The diameter can still be edited while the rebar is locked. That edit must reach the levels
  // without writing the panel's single bar count over their 12 and 8.
  dialog->foot_length->setValue(700);
  const Json& row = dialog->_footings[0];
  EXPECT_EQ(row["spiral_dia"], 12);
  EXPECT_EQ(row["segments"][0]["main_bar"], 12);
  EXPECT_EQ(row["segments"][1]["main_bar"], 8);
  EXPECT_DOUBLE_EQ(row["segments"][1]["diameter"].get<double>(), 0.7);
}

TEST(RoundColumnSketchDialogCanvas, HandleDragChangesOnlyTheDraggedColumn) {
  FakeLauncher launcher;
  auto dialog = open({.columns = family_of_three(), .selected_column_id = "round-column-01",
                      .launcher_form = &launcher});
  FootingSketchCanvas& canvas = *dialog->canvas;
  // The driver works in widget positions, so it is given the canvas's own mapping from drawing
  // coordinates in metres.
  test::SketchCanvasDriver driver(canvas, [&](QPointF w) { return canvas._screen_point(w); });
  // The handle positions are read after a paint, so they match the scene as drawn.
  driver.paint();
  // Points into the canvas's own list, so it is used only to start the drag and not after it.
  const FootingSketchCanvas::HandleHit* right = nullptr;
  for (const auto& hit : canvas._handle_hits) {
    if (hit.name == "right") right = &hit;
  }
  ASSERT_NE(right, nullptr);
  // The column stands at 0,0, so a right edge pulled to x = 0.4 m is a radius of 0.4 and a
  // diameter of 0.8. The tolerance below allows for whole pixels.
  driver.drag_at(right->center, driver.screen({0.4, 0.0}), 3);
  EXPECT_NEAR(dialog->_footings[0]["footLength"].get<double>(), 0.8, 0.02);
  // The same base mark, yet unchanged: a drag edits one column where the panel edits the family.
  EXPECT_DOUBLE_EQ(dialog->_footings[1]["footLength"].get<double>(), 0.5);

  QSignalSpy applied(dialog.get(), &FootingSketchDialog::applied);
  dialog->_apply_to_form();
  ASSERT_EQ(applied.count(), 1);
  const Json payload = applied[0][0].value<Json>();
  const Json& dragged = payload["columns"][0];
  // The dragged value is only near 0.8, so the payload is compared with what the dialog really
  // stored.
  const double diameter = dialog->_footings[0]["footLength"].get<double>();
  EXPECT_EQ(dragged.size(), 36u);
  EXPECT_DOUBLE_EQ(dragged["diameter"].get<double>(), diameter);
  EXPECT_DOUBLE_EQ(dragged["roundColDiameter"].get<double>(), diameter);
  for (const Json& level : dragged["segments"]) EXPECT_DOUBLE_EQ(level["diameter"].get<double>(), diameter);
  EXPECT_DOUBLE_EQ(payload["columns"][1]["diameter"].get<double>(), 0.5);
  EXPECT_EQ(launcher.calls, 1);
}

TEST(RoundColumnSketchDialogPayload, SummaryAndItems) {
  // The level says 8 bars and the column around it 12, and the level names no floors. The payload
  // checks below show which count wins and what is filled in.
  Json lower_first = Json::array({Json{{"height", 3.0}, {"main_bar", 8}}});
  auto dialog = open({.columns = Json::array({Json{{"x_index", 0}, {"y_index", 0}, {"total_height", 3.0},
                                                   {"main_bar", 12}, {"segments", lower_first}},
                                              Json{{"x_index", 1}, {"y_index", 1}, {"total_height", 4.0}}})});
  const Json summary = dialog->_summary();
  EXPECT_EQ(summary["column_count"], 2);
  // Neither column gives a diameter, so both count with 0.5 m: 2 x 3.1416 / 4 x 0.5 x 0.5 = 0.3927
  // m2.
  EXPECT_NEAR(summary["gross_column_area_m2"].get<double>(), 0.3927, 5e-5);
  EXPECT_NEAR(summary["total_height_m"].get<double>(), 7.0, 1e-12);
  EXPECT_FALSE(summary.contains("custom_profile_count"));

  const Json columns = dialog->_build_payload_columns();
  // The level's 8 bars win over the column's 12.
  EXPECT_EQ(columns[0]["main_bar"], 8);
  EXPECT_EQ(columns[0]["segments"][0]["from_level"], "GF");
  EXPECT_EQ(columns[0]["itemShape"], "round");
  EXPECT_EQ(columns[1]["x_index"], 1);
  // The order of the keys is part of the payload. It is not alphabetical, since itemShape comes
  // after roundColBaseMark, so it is read by iterating.
  std::vector<std::string> keys;
  for (const auto& [key, value] : columns[1].items()) keys.push_back(key);
  EXPECT_EQ(keys.front(), "column_id");
  EXPECT_EQ(keys[1], "roundColBaseMark");
  EXPECT_EQ(keys.back(), "itemShape");
}

TEST(RoundColumnSketchDialogLooks, Grab) {
  auto dialog = open({.columns = family_of_three(), .selected_column_id = "round-column-02"});
  // The window state is reset first so that the fixed size below takes effect and the picture has
  // the same size on each run.
  dialog->setWindowState(Qt::WindowNoState);
  dialog->resize(1320, 860);
  dialog->show();
  QCoreApplication::processEvents();
  // The second pass handles layout events that the first one posted, so positions are settled
  // before they are read.
  QCoreApplication::processEvents();
  // The picture is written only when the variable names a folder; the alignment check below runs
  // either way.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    dialog->grab().save(folder + "/round_column_sketch_dialog.png");
  }
  // The two widgets may have different parents, so both left edges are mapped to the dialog before
  // they are compared.
  EXPECT_EQ(dialog->find_group("Round Column")->mapTo(dialog.get(), QPoint()).x(),
            dialog->canvas->mapTo(dialog.get(), QPoint()).x());
}

}  // namespace
}  // namespace kalvoro::ui

