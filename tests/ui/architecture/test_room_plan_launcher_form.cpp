// The Floor Finish tab: its defaults, the material table, the workspace hand-back and
// cancel, the atomic restore, the workbook and the road through the real architecture
// window with its stored draft and sketch PDF.
#include "ui/architecture/room_plan_launcher_form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/pdf/poppler_probe.h"
#include "core/xlsx/workbook.h"
#include "support/room_plan_documents.h"
#include "support/test_env.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/architecture/room_plan_canvas.h"
#include "ui/architecture/room_plan_workspace_dialog.h"
#include "ui/kit/qt_printers.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/shell/main_window_test_support.h"

namespace kalvoro::ui {
namespace {

using Launcher = SmartRoomFloorPlannerLauncherForm;
using roomplan::PlanPoint;
using roomplan::RoomFinishTemplate;

// Exercises the Floor Finish tab, from single table edits to the full road through the
// architecture window, the database and the exported files. The state under test is the launcher's
// draft and its template list: restore_draft_data fills them, table edits and the planner
// workspace change them, and export_draft_data gives them back as Json. The workspace opens as a
// dialog, so its steps are queued as a callback before the button is clicked. Tests without a
// parent widget own the form through make_launcher; the others leave it to the widget or window
// that holds it.
std::unique_ptr<Launcher> make_launcher() { return std::unique_ptr<Launcher>(BaseForm::create<Launcher>()); }

// Needs an item in each cell of the row, as item() gives null for a cell without one.
QStringList table_row(const Launcher& launcher, int row) {
  QStringList texts;
  for (int column = 0; column < launcher.material_table->columnCount(); ++column) {
    texts << launcher.material_table->item(row, column)->text();
  }
  return texts;
}

// Codes are returned as stored, blanks and case included, so a test can see that an odd code was
// left as typed.
QStringList codes(const Launcher& launcher) {
  QStringList result;
  for (const RoomFinishTemplate& row : launcher._finish_templates) result << to_qstring(row.template_code);
  return result;
}

// The planner document of a launcher with the two rooms of the 6 x 4 plan detected.
Json two_detected_rooms() {
  // The launcher has no detection of its own here, so a short-lived planner form runs it and its
  // export supplies the rooms.
  Json document = ::kalvoro::test::two_room_plan();
  std::unique_ptr<SmartRoomFloorPlannerForm> planner(SmartRoomFloorPlannerForm::create());
  planner->restore_draft_data(document);
  planner->_detect_rooms();
  return planner->export_draft_data();
}

// Draws a closed 4 x 3 m plan with a partition at x = 2 and a door in it, then detects.
void draw_plan_with_partition_and_door(SmartRoomFloorPlannerForm& form) {
  // Adds one wall through the input fields. No start point is passed, because each wall continues
  // from the anchor where the previous one ended.
  const auto wall = [&form](const char* direction, const char* length) {
    form.segment_direction->setCurrentText(direction);
    form.segment_length->setText(length);
    form._add_segment_from_inputs();
  };
  form._handle_tool_action("outer");
  // Starting at the origin, the four walls run to (4,0), (4,3), (0,3) and back to (0,0), which
  // closes the loop. Lengths this small are read as metres.
  form.canvas->set_selected_anchor_point(PlanPoint{0, 0}, false);
  wall("Right", "4");
  wall("Up", "3");
  wall("Left", "4");
  wall("Down", "3");
  form._handle_tool_action("partition");
  // The partition needs its own start on the bottom wall; going up 3 m it meets the top wall at
  // (2,3) and splits the plan into two rooms.
  form.canvas->set_selected_anchor_point(PlanPoint{2, 0}, false);
  wall("Up", "3");
  form._handle_tool_action("detect");
  form._handle_tool_action("door");
  // Selects the partition as the door's wall; the anchor set next lies halfway along its 3 m.
  form._on_segment_selected(Json{{"segment_type", "partition"}, {"segment_index", 0}});
  form.canvas->set_selected_anchor_point(PlanPoint{2, 1.5}, false);
  form._add_door_from_inputs();
}

TEST(RoomPlanLauncherForm, NewTabShowsTheDefaultMaterialsAndNoInputButton) {
  auto launcher = make_launcher();
  EXPECT_EQ(launcher->element_type, "smart_room_floor_planner");
  // The tab has no input button, so code that handles forms in general must allow for a null
  // btn_add here.
  EXPECT_EQ(launcher->btn_add, nullptr);
  EXPECT_FALSE(launcher->prefers_local_add_button());
  EXPECT_EQ(launcher->materials_group->title(), "Workspace_Materials");
  EXPECT_EQ(launcher->summary_label->text(), "Room terdeteksi: 0 | Material lokal: 4 | Planner item di project: 0");
  ASSERT_EQ(launcher->material_table->rowCount(), 4);
  EXPECT_EQ(table_row(*launcher, 0), QStringList({"Homogeneous Tile", "600x600", "5.0"}));
  EXPECT_EQ(table_row(*launcher, 1), QStringList({"Granite", "800x800", "7.0"}));
  EXPECT_EQ(table_row(*launcher, 2), QStringList({"Vinyl", "Sheet", "4.0"}));
  EXPECT_EQ(table_row(*launcher, 3), QStringList({"Epoxy", "Coating", "3.0"}));
  // Removal depends on a selected row, so the button starts disabled and wakes up with the
  // selection.
  EXPECT_FALSE(launcher->remove_material_btn->isEnabled());
  launcher->material_table->selectRow(1);
  EXPECT_TRUE(launcher->remove_material_btn->isEnabled());
  EXPECT_FALSE(launcher->supports_sketch_pdf_export());
  EXPECT_FALSE(launcher->supports_custom_excel_export());

  // The draft is the planner's project draft and nothing more; no family mark in it.
  const Json draft = launcher->export_draft_data();
  EXPECT_EQ(draft, roomplan::export_planner_project_draft(roomplan::PlannerProjectDraft{}));

  // Walls alone are enough for the sketch PDF; the workbook needs a detected room.
  launcher->restore_draft_data(Json{{"outer_segments", ::kalvoro::test::two_room_plan()["outer_segments"]}});
  EXPECT_TRUE(launcher->supports_sketch_pdf_export());
  EXPECT_FALSE(launcher->supports_custom_excel_export());

  // Only items of the planner's own type count, matched trimmed and in any case.
  std::vector<architecture::ArchitectureItemResult> results(3);
  // Blanks and capitals on purpose: this row and the third count, the masonry wall does not, which
  // gives 2.
  results[0].element_type = " Smart_Room_Floor_Planner ";
  results[1].element_type = "masonry_wall";
  results[2].element_type = "smart_room_floor_planner";
  launcher->sync_with_project_items(results);
  EXPECT_EQ(launcher->summary_label->text(), "Room terdeteksi: 0 | Material lokal: 4 | Planner item di project: 2");
}

// One row of the table test: act changes a fresh launcher and check looks at the outcome, with
// name shown when a check fails.
struct MaterialCase {
  const char* name;
  std::function<void(Launcher&)> act;
  std::function<void(Launcher&)> check;
};

// Changing the item text fires the table's change signal, so the launcher handles it like an edit
// typed by the user.
void edit_cell(Launcher& launcher, int row, int column, const QString& text) {
  launcher.material_table->item(row, column)->setText(text);
}

TEST(RoomPlanLauncherForm, MaterialTable) {
  const std::vector<MaterialCase> cases = {
      {"Tambah Material clones FF-01 as FF-05 and selects it",
       [](Launcher& l) { l.add_material_btn->click(); },
       [](Launcher& l) {
         ASSERT_EQ(l._finish_templates.size(), 5u);
         // Only the code and two names are replaced before the whole struct is compared, so every
         // other field must have been cloned from FF-01.
         RoomFinishTemplate expected = roomplan::default_room_finish_templates().front();
         expected.template_code = "FF-05";
         expected.template_name = "Material FF-05";
         expected.material_name = "Material FF-05";
         EXPECT_EQ(l._finish_templates.back(), expected);
         EXPECT_EQ(l._finish_templates.back().purchase_coverage, 1.44);
         EXPECT_EQ(l._finish_templates.back().adhesive_rate_per_m2, 0.2);
         EXPECT_EQ(l._finish_templates.back().grout_rate_per_m2, 0.25);
         EXPECT_TRUE(l._finish_templates.back().has_skirting);
         EXPECT_EQ(table_row(l, 4), QStringList({"Material FF-05", "600x600", "5.0"}));
         EXPECT_EQ(l.material_table->currentRow(), 4);
         EXPECT_TRUE(l.remove_material_btn->isEnabled());
         EXPECT_EQ(l.summary_label->text(), "Room terdeteksi: 0 | Material lokal: 5 | Planner item di project: 0");
       }},
      {"after removing FF-02 the next code is FF-02",
       [](Launcher& l) {
         // Row 1 is FF-02. New codes take the lowest free number, so the gap is filled again, but
         // the new row still goes to the end.
         l.material_table->selectRow(1);
         l.remove_material_btn->click();
         l._add_material();
       },
       [](Launcher& l) {
         EXPECT_EQ(codes(l), QStringList({"FF-01", "FF-03", "FF-04", "FF-02"}));
         EXPECT_EQ(l._finish_templates.back().template_name, "Material FF-02");
       }},
      {"a lower-case ff-06 makes the next code skip FF-06",
       [](Launcher& l) {
         l._add_material();
         // Renaming FF-02 frees that number, so the next material takes FF-02. After it FF-06
         // would be due, but " ff-06 " holds it once trimmed and compared without case, so the
         // last one becomes FF-07.
         l._finish_templates[1].template_code = " ff-06 ";
         l._add_material();
         l._add_material();
       },
       [](Launcher& l) { EXPECT_EQ(codes(l), QStringList({"FF-01", " ff-06 ", "FF-03", "FF-04", "FF-05", "FF-02", "FF-07"})); }},
      {"an empty list seeds from the default FF-01",
       [](Launcher& l) {
         for (int i = 0; i < 4; ++i) {
           l.material_table->selectRow(0);
           // Removes row 0 four times, as the remaining rows move up, until there is no material
           // left to clone.
           l._remove_selected_materials();
         }
         EXPECT_EQ(l.material_table->rowCount(), 0);
         l._add_material();
       },
       [](Launcher& l) {
         ASSERT_EQ(l._finish_templates.size(), 1u);
         EXPECT_EQ(l._finish_templates[0].template_code, "FF-01");
         EXPECT_EQ(l._finish_templates[0].size_label, "600x600");
       }},
      {"a seed with zero waste and coverage and no units gives 5.0, 1.0, box and tile",
       [](Launcher& l) {
         // The new material is cloned from the list's own row, not from the defaults. Empty or
         // zero fields of that row are replaced by usable values, and FF-01 is free because X-1
         // takes no number.
         l._finish_templates = {RoomFinishTemplate{.template_code = "X-1", .material_name = "Batu"}};
         l._add_material();
       },
       [](Launcher& l) {
         const RoomFinishTemplate& added = l._finish_templates.back();
         EXPECT_EQ(added.template_code, "FF-01");
         EXPECT_EQ(added.waste_percent, 5.0);
         EXPECT_EQ(added.purchase_coverage, 1.0);
         EXPECT_EQ(added.purchase_unit, "box");
         EXPECT_EQ(added.finish_category, "tile");
       }},
      {"\"7,5\" in Waste % stores and shows 7.5", [](Launcher& l) { edit_cell(l, 1, 2, "7,5"); },
       [](Launcher& l) {
         EXPECT_EQ(l._finish_templates[1].waste_percent, 7.5);
         // The cell is rewritten from the stored number, so the typed comma turns into a point.
         EXPECT_EQ(table_row(l, 1), QStringList({"Granite", "800x800", "7.5"}));
         EXPECT_EQ(l.material_table->currentRow(), 1);
       }},
      {"\"abc\" in Waste % keeps the old value", [](Launcher& l) { edit_cell(l, 2, 2, "abc"); },
       [](Launcher& l) {
         EXPECT_EQ(l._finish_templates[2].waste_percent, 4.0);
         // A refused text must vanish from the cell as well; otherwise the table would show
         // something the list does not hold.
         EXPECT_EQ(table_row(l, 2), QStringList({"Vinyl", "Sheet", "4.0"}));
       }},
      {"a cleared name keeps the old one", [](Launcher& l) { edit_cell(l, 3, 0, "  "); },
       [](Launcher& l) {
         EXPECT_EQ(l._finish_templates[3].material_name, "Epoxy");
         EXPECT_EQ(table_row(l, 3)[0], "Epoxy");
       }},
      {"a new size renames the template", [](Launcher& l) { edit_cell(l, 0, 1, " 60x60 "); },
       [](Launcher& l) {
         EXPECT_EQ(l._finish_templates[0].size_label, "60x60");
         EXPECT_EQ(l._finish_templates[0].template_name, "Homogeneous Tile 60x60");
         // The template name follows material and size, but the code stays, so rooms that refer to
         // FF-01 keep their finish.
         EXPECT_EQ(l._finish_templates[0].template_code, "FF-01");
       }},
      {"a waste finer than the cell shows survives an edit of the name",
       [](Launcher& l) {
         // The cell has one decimal and shows 7.25 as 7.2. Editing the name must not read the
         // waste back from that text, or the stored value would drop to 7.2.
         l._finish_templates[1].waste_percent = 7.25;
         l._refresh();
         edit_cell(l, 1, 0, "Granit Lokal");
       },
       [](Launcher& l) {
         EXPECT_EQ(l._finish_templates[1].waste_percent, 7.25);
         EXPECT_EQ(table_row(l, 1), QStringList({"Granit Lokal", "800x800", "7.2"}));
         EXPECT_EQ(l._finish_templates[1].template_name, "Granit Lokal 800x800");
       }},
      {"a cleared size leaves the name alone in the template name", [](Launcher& l) { edit_cell(l, 2, 1, ""); },
       [](Launcher& l) { EXPECT_EQ(l._finish_templates[2].template_name, "Vinyl"); }},
  };
  for (const MaterialCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // A new launcher for each case keeps edits from leaking into the next one.
    auto launcher = make_launcher();
    test_case.act(*launcher);
    test_case.check(*launcher);
  }
}

TEST(RoomPlanLauncherForm, RemovingAMaterialClearsItFromRoomsAndRememberedRooms) {
  auto launcher = make_launcher();
  launcher->restore_draft_data(two_detected_rooms());
  ASSERT_EQ(launcher->_draft.rooms.size(), 2u);
  launcher->_draft.rooms[0].finish_template_code = "FF-02";
  launcher->_draft.rooms[1].finish_template_code = "FF-01";
  // The memory is copied after both rooms have their codes, then its second entry gets FF-02 with
  // blanks around it, so removal must also match trimmed codes there.
  launcher->_draft.room_memory = launcher->_draft.rooms;
  launcher->_draft.room_memory[1].finish_template_code = " FF-02 ";
  launcher->material_table->selectRow(1);
  launcher->remove_material_btn->click();
  EXPECT_EQ(codes(*launcher), QStringList({"FF-01", "FF-03", "FF-04"}));
  EXPECT_EQ(launcher->_draft.rooms[0].finish_template_code, "");
  EXPECT_EQ(launcher->_draft.rooms[1].finish_template_code, "FF-01");
  EXPECT_EQ(launcher->_draft.room_memory[0].finish_template_code, "");
  EXPECT_EQ(launcher->_draft.room_memory[1].finish_template_code, "");
  // Just the finish reference is cleared; the room keeps its layer stack.
  EXPECT_EQ(launcher->_draft.rooms[0].layer_stack_code, "LS-01");
  // The removed row took the selection with it, so a second click cannot remove a neighbour by
  // accident.
  EXPECT_FALSE(launcher->remove_material_btn->isEnabled());
  EXPECT_EQ(launcher->summary_label->text(), "Room terdeteksi: 2 | Material lokal: 3 | Planner item di project: 0");

  // Every material gone: after the next restore the four defaults are back.
  while (launcher->material_table->rowCount() > 0) {
    launcher->material_table->selectRow(0);
    launcher->_remove_selected_materials();
  }
  // An emptied list is exported as such, but a restore treats it like no list and falls back to
  // the defaults.
  launcher->restore_draft_data(launcher->export_draft_data());
  EXPECT_EQ(codes(*launcher), QStringList({"FF-01", "FF-02", "FF-03", "FF-04"}));
}

// A stored draft whose template waste is "abc" cannot be read: nothing changes, the error
// reaches the caller, and the stored document is handed back until the user changes
// something.
TEST(RoomPlanLauncherForm, FailedRestoreChangesNothingAndKeepsTheStoredDraft) {
  auto launcher = make_launcher();
  launcher->restore_draft_data(two_detected_rooms());
  // A fifth material sets this state apart from the defaults, so a fallback during the failed
  // restore would show.
  launcher->_add_material();
  const Json before = launcher->export_draft_data();

  Json stored = two_detected_rooms();
  // The plan code itself is readable. If restore applied fields one by one, P-9 would already be
  // in the draft when the bad waste is reached.
  stored["plan_code"] = "P-9";
  stored["finish_templates"][0]["waste_percent"] = "abc";
  EXPECT_THROW(launcher->restore_draft_data(stored), InvalidInputError);
  EXPECT_EQ(launcher->_draft.plan_code, "");
  EXPECT_EQ(launcher->_finish_templates.size(), 5u);
  // The form still holds its earlier state, but export returns the stored document untouched, so a
  // save at this point does not replace it with other data.
  EXPECT_EQ(launcher->export_draft_data(), stored);
  EXPECT_EQ(launcher->export_draft_data(), stored) << "handed back again, unchanged";

  // The first real edit ends the hand-back: from here export describes the form's own state again,
  // which is the earlier document plus this edit.
  edit_cell(*launcher, 0, 2, "6");
  Json expected = before;
  expected["finish_templates"][0]["waste_percent"] = 6.0;
  // An accepted edit rebuilds the template name from material and size, even when just the waste
  // was changed.
  expected["finish_templates"][0]["template_name"] = "Homogeneous Tile 600x600";
  EXPECT_EQ(launcher->export_draft_data(), expected);

  // The same for a stack field; the next good restore ends the hand-back as well.
  Json bad_stack = roomplan::export_planner_project_draft(roomplan::PlannerProjectDraft{});
  // The bad value sits one level deeper, inside an item of a layer stack, so this covers the other
  // part of the document that can refuse to be read.
  bad_stack["layer_stacks"][0]["items"][0]["qty_per_m2"] = "abc";
  EXPECT_THROW(launcher->restore_draft_data(bad_stack), InvalidInputError);
  EXPECT_EQ(launcher->export_draft_data(), bad_stack);
  launcher->restore_draft_data(before);
  EXPECT_EQ(launcher->export_draft_data(), before);
}

// The workspace gets a copy; only "Simpan ke Form" hands the work back. Leaving with a
// changed plan asks first (answered "Buang" here); Escape leaves nothing, as it closes nothing.
TEST(RoomPlanLauncherForm, WorkspaceHandsBackOnlyOnSimpanKeForm) {
  QWidget window;
  auto* launcher = BaseForm::create<Launcher>();
  // setParent passes ownership to the window, so the launcher is a plain pointer and must not be
  // deleted here.
  launcher->setParent(&window);
  launcher->_add_material();
  const Json before = launcher->export_draft_data();
  // Counts how often the tab reports a change in what it can export; leaving without saving must
  // not add to it.
  QSignalSpy state_changes(launcher, &BaseForm::sketch_export_state_changed);

  // One way of leaving the workspace without handing back; asks tells whether a question about the
  // changes is expected on the way.
  struct WayOut {
    const char* name;
    std::function<void(SmartRoomFloorPlannerWorkspaceDialog&)> leave;
    bool asks;
  };
  const std::vector<WayOut> ways_out = {
      {"Cancel after Save Draft",
       [](SmartRoomFloorPlannerWorkspaceDialog& d) {
         // Save Draft inside the planner touches the planner's own draft alone, so Cancel after it
         // must still leave the tab unchanged.
         d.planner_form->save_btn->click();
         d.cancel_btn->click();
       },
       true},
      {"Escape", [](SmartRoomFloorPlannerWorkspaceDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
      {"the close button",
       [](SmartRoomFloorPlannerWorkspaceDialog& d) {
         d.show();
         d.close();
       },
       true},
  };
  for (const auto& [name, leave, asks] : ways_out) {
    SCOPED_TRACE(name);
    // A responder per round, so the count of records starts at zero each time.
    ScriptedDialogResponder dialogs;
    dialogs.push(ScriptedAnswer::dialog([&](QDialog& dialog) {
      auto& workspace = dynamic_cast<SmartRoomFloorPlannerWorkspaceDialog&>(dialog);
      EXPECT_EQ(workspace.parentWidget(), &window);
      // Compared before anything is drawn, which proves that the tab's draft arrived complete.
      EXPECT_EQ(workspace.planner_form->export_draft_data(), before) << "the planner starts from the tab's draft";
      draw_plan_with_partition_and_door(*workspace.planner_form);
      EXPECT_EQ(workspace.planner_form->_draft.rooms.size(), 2u);
      leave(workspace);
      EXPECT_TRUE(workspace.saved_data().empty());
      return workspace.result();
    }));
    // Queued before the click because the question comes up while the workspace callback above is
    // still running; it takes the second answer.
    if (asks) dialogs.push(ScriptedAnswer::click("Buang"));
    launcher->open_workspace_btn->click();
    EXPECT_TRUE(dialogs.script_errors().empty()) << dialogs.script_errors().join("; ").toStdString();
    // The workspace is one record and the question, if there is one, the second.
    ASSERT_EQ(dialogs.records().size(), asks ? 2u : 1u);
    EXPECT_EQ(dialogs.records()[0].title, "Deziv Adev Ozazi Rirevud Workspace");
    EXPECT_EQ(launcher->export_draft_data(), before);
    EXPECT_EQ(launcher->summary_label->text(), "Room terdeteksi: 0 | Material lokal: 5 | Planner item di project: 0");
  }
  EXPECT_EQ(state_changes.count(), 0);

  ScriptedDialogResponder dialogs;
  // Kept outside the callback so that the saved document can be compared after the workspace has
  // closed.
  Json handed;
  dialogs.push(ScriptedAnswer::dialog([&](QDialog& dialog) {
    auto& workspace = dynamic_cast<SmartRoomFloorPlannerWorkspaceDialog&>(dialog);
    draw_plan_with_partition_and_door(*workspace.planner_form);
    workspace.planner_form->plan_code_top->setText("A 1 ");
    workspace.save_to_form_btn->click();
    handed = workspace.saved_data();
    return workspace.result();
  }));
  launcher->open_workspace_btn->click();
  ASSERT_FALSE(handed.empty());
  EXPECT_EQ(handed["plan_code"], "A 1");
  // The tab must take over the handed document as it is, with the trimmed plan code and the five
  // materials.
  EXPECT_EQ(launcher->export_draft_data(), handed);
  EXPECT_EQ(launcher->_finish_templates.size(), 5u);
  EXPECT_EQ(launcher->summary_label->text(), "Room terdeteksi: 2 | Material lokal: 5 | Planner item di project: 0");
  // One hand-back gives one signal, on top of the zero from the three ways out above.
  EXPECT_EQ(state_changes.count(), 1);
}

TEST(RoomPlanLauncherForm, WorkbookExport) {
  ScriptedDialogResponder dialogs;
  auto launcher = make_launcher();
  // Without rooms the export explains itself and returns nullopt, with no file dialog.
  EXPECT_EQ(launcher->export_excel(), std::nullopt);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Information);
  EXPECT_EQ(dialogs.records()[0].title, "Export Excel");
  EXPECT_EQ(dialogs.records()[0].text, "Belum ada room terdeteksi untuk diexport.");

  // Rooms without a finish are written; both names empty give the fallback name.
  launcher->restore_draft_data(two_detected_rooms());
  ASSERT_TRUE(launcher->supports_custom_excel_export());
  dialogs.clear();
  // Cancelling is enough to see the proposed name, and the result must be nullopt as for a refused
  // export.
  dialogs.push(ScriptedAnswer::cancel_any());
  EXPECT_EQ(launcher->export_excel(), std::nullopt);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::SaveFile);
  EXPECT_EQ(dialogs.records()[0].title, "Export Excel - Deziv Adev Ozazi Rirevud");
  EXPECT_EQ(dialogs.records()[0].filter, "Excel Files (*.xlsx)");
  EXPECT_EQ(QFileInfo(dialogs.records()[0].directory).fileName(), "smart_room_plan_floor.xlsx");
  EXPECT_EQ(QFileInfo(dialogs.records()[0].directory).dir().dirName(), "Documents");

  const std::filesystem::path target = ::kalvoro::test::make_temp_dir("launcher_xlsx") / "plan.xlsx";
  dialogs.push(ScriptedAnswer::path(to_qstring(target.string())));
  const auto written = launcher->export_excel();
  ASSERT_TRUE(written.has_value());
  // The returned path is the one the user chose, not the proposal.
  EXPECT_EQ(*written, to_qstring(target.string()));
  EXPECT_EQ(xlsx::Workbook::open(target, xlsx::OpenMode::read_only).sheet_names().size(), 5u);
}

TEST(RoomPlanLauncherForm, TabLooksWholeAtItsSize) {
  QWidget host;
  host.resize(1180, 640);
  auto* launcher = BaseForm::create<Launcher>();
  launcher->setParent(&host);
  launcher->resize(host.size());
  launcher->show();
  // The layout is worked out in the event loop; measured before this, the buttons would not have
  // their final widths.
  QApplication::processEvents();
  for (QPushButton* button : {launcher->open_workspace_btn, launcher->add_material_btn, launcher->remove_material_btn}) {
    // A button narrower than its size hint would cut off its caption.
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
  }
  EXPECT_GE(launcher->material_table->height(), 210);
  const QImage image = launcher->grab().toImage();
  // Image pixels match widget units at a device pixel ratio of 1, which this comparison relies on.
  EXPECT_EQ(image.size(), launcher->size());
  // Saves the picture for a look by eye when the variable names a folder; a normal run writes
  // nothing.
  if (const char* keep = std::getenv("KALVORO_KEEP_GRABS")) image.save(QString(keep) + "/floor_finish_tab.png");
}

// ---- the real architecture window ---------------------------------------------------------

using test::WorkspaceTest;

// Opens tab 1 and builds its form. The result is nullptr when no launcher was created, so callers
// assert on it, and they call this again after switching projects instead of keeping the old
// pointer.
Launcher* show_floor_finish_tab(ArchitectureMainWindow& window) {
  window.element_tabs->setCurrentIndex(1);
  window.load_tab_form(1);
  ::kalvoro::test::settle();
  return dynamic_cast<Launcher*>(window.created_form(Launcher::FORM_KEY));
}

TEST_F(WorkspaceTest, FloorFinishRoadThroughTheArchitectureWindow) {
  const long long first = make_project("Rumah Lantai", "architecture");
  // The second project exists so that the first can be left and loaded again, which sends the
  // draft through the database.
  const long long second = make_project("Rumah Lain", "architecture");
  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(first);
  Launcher* launcher = show_floor_finish_tab(*window);
  ASSERT_NE(launcher, nullptr);
  EXPECT_EQ(window->element_tabs->tabText(1), "Floor Finish");
  EXPECT_EQ(launcher->summary_label->text(), "Room terdeteksi: 0 | Material lokal: 4 | Planner item di project: 0");
  // An empty draft has no geometry, so the window's action is off; it comes on after the hand-back
  // below.
  EXPECT_FALSE(window->export_sketch_pdf_action->isEnabled());

  dialogs.push(ScriptedAnswer::dialog([](QDialog& dialog) {
    auto& workspace = dynamic_cast<SmartRoomFloorPlannerWorkspaceDialog&>(dialog);
    SmartRoomFloorPlannerForm& form = *workspace.planner_form;
    form.plan_code_top->setText("A 1");
    form.floor_name_top->setText("Lantai 2");
    draw_plan_with_partition_and_door(form);
    const QStringList names{"Ruang Tamu", "Kamar"};
    for (int i = 0; i < 2; ++i) {
      // The name field and the finish combo act on the selected room, so each room is selected
      // before it is filled in.
      form._on_room_selected(to_qstring(form._draft.rooms[i].room_code));
      form.room_name_input->setText(names[i]);
      form._apply_room_name();
      // Choosing the entry by its stored code applies the finish at once; unlike the name, it
      // needs no separate apply call.
      form.finish_template_combo->setCurrentIndex(form.finish_template_combo->findData("FF-01"));
    }
    workspace.save_to_form_btn->click();
    return workspace.result();
  }));
  launcher->open_workspace_btn->click();
  ASSERT_TRUE(dialogs.script_errors().empty()) << dialogs.script_errors().join("; ").toStdString();
  EXPECT_EQ(launcher->summary_label->text(), "Room terdeteksi: 2 | Material lokal: 4 | Planner item di project: 0");
  EXPECT_TRUE(window->export_sketch_pdf_action->isEnabled());
  if (const char* keep = std::getenv("KALVORO_KEEP_GRABS")) {
    window->resize(1440, 900);
    window->show();
    ::kalvoro::test::settle();
    window->grab().save(QString(keep) + "/floor_finish_window.png");
  }

  // Leaving the project saves its drafts and coming back restores them, so what follows tests the
  // stored document and not the form that was just edited.
  window->load_project(second);
  ::kalvoro::test::settle();
  window->load_project(first);
  ::kalvoro::test::settle();
  launcher = show_floor_finish_tab(*window);
  ASSERT_NE(launcher, nullptr);
  const roomplan::RoomPlanDraft& draft = launcher->_draft;
  EXPECT_EQ(draft.plan_code, "A 1");
  EXPECT_EQ(draft.floor_name, "Lantai 2");
  EXPECT_EQ(draft.outer_segments.size(), 4u);
  // The partition, the door and both rooms come back from storage; no detection is run after the
  // reload.
  EXPECT_EQ(draft.partition_segments.size(), 1u);
  EXPECT_EQ(draft.openings.size(), 1u);
  ASSERT_EQ(draft.rooms.size(), 2u);
  EXPECT_EQ(draft.rooms[0].room_name, "Ruang Tamu");
  EXPECT_EQ(draft.rooms[1].room_name, "Kamar");
  for (const roomplan::RoomPlanRoom& room : draft.rooms) EXPECT_EQ(room.finish_template_code, "FF-01");
  EXPECT_EQ(launcher->_finish_templates, roomplan::default_room_finish_templates());
  EXPECT_TRUE(get_database().get_project_drafts(first).contains("smart_room_floor_planner"));

  // The window's Sketch PDF writes the planner page.
  EXPECT_TRUE(window->export_sketch_pdf_action->isEnabled());
  const std::filesystem::path folder = ::kalvoro::test::make_temp_dir("floor_finish_road");
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(to_qstring((folder / "plan.pdf").string())));
  window->export_sketch_pdf();
  ASSERT_TRUE(std::filesystem::exists(folder / "plan.pdf"));
  EXPECT_EQ(::kalvoro::test::pdf_page_count(folder / "plan.pdf"), 1);
  const std::string text = ::kalvoro::test::pdftotext(folder / "plan.pdf");
  EXPECT_NE(text.find("DRAWING NOTES"), std::string::npos) << text;
  // Each half of the 4 x 3 m plan is 2 x 3 m and loses 0.15 m each way: 1.85 x 2.85 = 5.2725,
  // printed as 5.27.
  EXPECT_NE(text.find("Ruang Tamu | 5.27"), std::string::npos) << text;
  EXPECT_NE(text.find("Kamar"), std::string::npos) << text;

  // The window reaches the workbook through the form's own export.
  auto* exporter = dynamic_cast<CustomExcelExport*>(window->_get_current_form());
  // The cast to the export interface gives null when the current form does not implement it.
  ASSERT_NE(exporter, nullptr);
  EXPECT_TRUE(exporter->supports_custom_excel_export());
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(to_qstring((folder / "A_1_Lantai_2.xlsx").string())));
  const auto written = exporter->export_excel(window);
  ASSERT_TRUE(written.has_value());
  // Proposed from plan code "A 1" and floor "Lantai 2", with blanks turned into "_".
  EXPECT_EQ(QFileInfo(dialogs.records()[0].directory).fileName(), "A_1_Lantai_2.xlsx");
  EXPECT_EQ(QFileInfo(dialogs.records()[0].directory).dir().dirName(), "Documents");
  EXPECT_EQ(xlsx::Workbook::open(folder / "A_1_Lantai_2.xlsx", xlsx::OpenMode::read_only).sheet_names().size(), 5u);
  EXPECT_TRUE(get_database().get_items(first).empty()) << "the planner commits no items";
}

TEST_F(WorkspaceTest, UnreadableStoredDraftIsLoggedAndNotOverwritten) {
  const long long project = make_project("Rumah Rusak", "architecture");
  const long long other = make_project("Rumah Lain", "architecture");
  Json stored = two_detected_rooms();
  // Writes the four default templates explicitly, so the entry spoiled on the next line is sure to
  // be the second of a full list.
  stored["finish_templates"] = roomplan::export_room_finish_templates_dict(roomplan::default_room_finish_templates());
  stored["finish_templates"][1]["waste_percent"] = "abc";
  // Stored directly in the database, past the form, before the window loads the project.
  get_database().save_project_draft(project, "smart_room_floor_planner", stored);

  auto* window = open_window<ArchitectureMainWindow>(WindowStart::for_routing);
  window->load_project(project);
  // Set before the tab is built, because the restore and its log line happen during that step, and
  // removed afterwards so that later tests do not inherit it.
  qputenv("DRAVIK_DEBUG", "1");
  testing::internal::CaptureStderr();
  Launcher* launcher = show_floor_finish_tab(*window);
  // Ends the capture before any assertion, so an early return cannot leave stderr redirected.
  const std::string log = testing::internal::GetCapturedStderr();
  qunsetenv("DRAVIK_DEBUG");
  ASSERT_NE(launcher, nullptr);
  EXPECT_NE(log.find("[UI ERROR] Failed to restore draft for smart_room_floor_planner: "), std::string::npos) << log;
  // The tab stays usable with its defaults although the stored draft was refused.
  EXPECT_EQ(launcher->summary_label->text(), "Room terdeteksi: 0 | Material lokal: 4 | Planner item di project: 0");

  // Switching projects saves every draft: the stored one stays as it was.
  window->load_project(other);
  ::kalvoro::test::settle();
  // The tab shows defaults, yet the save on switching writes the refused document back unchanged.
  EXPECT_EQ(get_database().get_project_drafts(project)["smart_room_floor_planner"], stored);

  // The user's own change is saved in its place.
  window->load_project(project);
  launcher = show_floor_finish_tab(*window);
  ASSERT_NE(launcher, nullptr);
  // The restore fails again on this visit, so the tab holds the defaults; this change makes that
  // state the one to save.
  launcher->_add_material();
  window->load_project(other);
  ::kalvoro::test::settle();
  const Json saved = get_database().get_project_drafts(project)["smart_room_floor_planner"];
  // Four defaults plus the added material. The rooms of the refused draft are gone, since the tab
  // never took them over.
  EXPECT_EQ(saved["finish_templates"].size(), 5u);
  EXPECT_TRUE(saved["rooms"].empty());
}

}  // namespace
}  // namespace kalvoro::ui
