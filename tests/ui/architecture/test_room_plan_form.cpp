// The planner form's layout, tools, settings, selection and inspectors: a fresh form, the
// settings a taken draft shows, the selection and button-state table driven through the
// public commands, the warning table, the template manager and panels, every connection
// reaching its operation, and one rendered image of the compact layout.
#include "ui/architecture/room_plan_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/text.h"
#include "ui/architecture/room_plan_canvas.h"
#include "ui/architecture/room_plan_helpers.h"
#include "ui/kit/qt_printers.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

using roomplan::RoomPlanRoom;

// A 4 x 4 m room at (x, y) with every area 16 and the given links.
Json room_document(const std::string& code, double x, double y, const std::string& finish = "",
                   const std::vector<std::string>& connected = {}, const std::string& name = "") {
  // An empty name falls back to the code, so a room stays named unless a test blanks it. The
  // corners run in order around the square; with 4 m sides both the area and the perimeter come to
  // 16, one in square metres and the other in metres.
  return Json{{"room_code", code},
              {"room_name", name.empty() ? code : name},
              {"polygon_points", Json::array({Json::array({x, y}), Json::array({x + 4, y}), Json::array({x + 4, y + 4}),
                                              Json::array({x, y + 4})})},
              {"centroid_x", x + 2},
              {"centroid_y", y + 2},
              {"gross_area_m2", 16.0},
              {"void_area_m2", 0.0},
              {"net_area_m2", 16.0},
              {"perimeter_m", 16.0},
              {"skirting_m", 16.0},
              {"finish_template_code", finish},
              {"layer_stack_code", ""},
              {"connected_room_codes", connected}};
}

// Length and angle are derived from the end points, so they cannot disagree with them. From (4, 0)
// to (4, 4) the length is 4 m and the angle atan2(4, 0) = 90 degrees; from (24, 4) back to (0, 4)
// it is 24 m at 180 degrees.
Json segment_document(const char* type, double sx, double sy, double ex, double ey) {
  return Json{{"segment_type", type}, {"start_x", sx},
              {"start_y", sy},     {"end_x", ex},
              {"end_y", ey},       {"length_m", std::hypot(ex - sx, ey - sy)},
              {"angle_deg", std::atan2(ey - sy, ex - sx) * 180.0 / M_PI}};
}

// Six rooms in a row: R-01 links links R-03; stand alone. One
// partition and three walls, so segments can be selected.
Json six_rooms() {
  // Each link is written at both of its ends: R-01 with R-02, and R-02 with R-03. R-04 and R-05
  // have neither link nor finish, while R-06 has FF-01 but no link. The selection cases count on
  // exactly this mix, so a change here shifts their expected lists.
  Json rooms = Json::array({room_document("R-01", 0, 0, "FF-01", {"R-02"}), room_document("R-02", 4, 0, "FF-02", {"R-01", "R-03"}),
                            room_document("R-03", 8, 0, "FF-02", {"R-02"}), room_document("R-04", 12, 0),
                            room_document("R-05", 16, 0), room_document("R-06", 20, 0, "FF-01")});
  // The outer walls cover the bottom, right and top, which leaves the left side at x = 0 open. The
  // partition at x = 4 lies between R-01 and R-02. R-09 exists only in the room memory, so it
  // shows whether an operation also reaches remembered rooms.
  return Json{{"outer_segments", Json::array({segment_document("outer", 0, 0, 24, 0), segment_document("outer", 24, 0, 24, 4),
                                              segment_document("outer", 24, 4, 0, 4)})},
              {"partition_segments", Json::array({segment_document("partition", 4, 0, 4, 4)})},
              {"rooms", rooms},
              {"room_memory", Json::array({room_document("R-09", 30, 0, "FF-02")})}};
}

// Members are initialised in declaration order, so host has to stay above form: create needs a
// finished widget to use as the parent. The form is held as a plain pointer and nothing here
// deletes it.
struct Planner {
  Planner() : form(SmartRoomFloorPlannerForm::create(&host)) {}
  // Delegates first, so the form is completely built before the draft is loaded into it.
  explicit Planner(const Json& document) : Planner() { form->restore_draft_data(document); }
  RoomPlanRoom& room(const char* code) { return *form->_find_room(code); }

  QWidget host;
  SmartRoomFloorPlannerForm* form;
};

// Recognises the highlight by its background colour in the style sheet, so a new highlight colour
// in the form has to be repeated here.
bool highlighted(const QPushButton* button) { return button->styleSheet().contains("background: #31588b"); }

// Joins the keys of all groups that are not hidden, so a comparison with a single key also proves
// that no second group is showing. It asks isHidden because most tests never show the host, and
// isVisible would then be false for every group.
QString shown_group(const SmartRoomFloorPlannerForm& form) {
  QString shown;
  for (const auto& [key, group] : form._context_groups) {
    if (!group->isHidden()) shown += key;
  }
  return shown;
}

TEST(RoomPlanForm, NewFormShowsSelectTheDefaultsAndThePanels) {
  Planner planner;
  SmartRoomFloorPlannerForm& form = *planner.form;
  EXPECT_TRUE(form._forms_ready);
  EXPECT_EQ(form._tool_buttons.size(), 18u);
  EXPECT_TRUE(highlighted(form._tool_buttons.at("select")));
  EXPECT_FALSE(highlighted(form._tool_buttons.at("pan")));
  EXPECT_EQ(shown_group(form), "segment");
  EXPECT_EQ(form.snap_combo->currentText(), "50 mm");
  EXPECT_EQ(form.tolerance_combo->currentText(), "10 mm");
  EXPECT_EQ(form.finish_template_combo->currentText(), "- Belum dipilih -");
  // Five entries are the placeholder at index 0 and four templates, which is why FF-01 is expected
  // at index 1.
  EXPECT_EQ(form.finish_template_combo->count(), 5);
  EXPECT_EQ(form.finish_template_combo->itemText(1).left(8), "FF-01 - ");
  EXPECT_EQ(form.layer_preview_label->text(), "Screed 50 mm");
  EXPECT_TRUE(form.layer_group->isHidden());
  EXPECT_EQ(form.selection_info_label->text(),
            "Selection Info\nKlik node untuk anchor atau klik area room untuk memilih room. Setelah jaringan dinding "
            "SW tertutup, klik Detect Rooms.");
  EXPECT_EQ(form.anchor_value_label->text(), "Auto / follow last endpoint");
  EXPECT_FALSE(form.add_segment_btn->isEnabled());
  // Plan, finish and warnings live in their own hidden panels under the host window.
  ASSERT_EQ(form._planner_panel_dialogs.size(), 3u);
  EXPECT_EQ(form._planner_panel_dialogs.at("plan")->parent(), &planner.host);
  // window() climbs to the nearest enclosing window, so this proves that the plan fields sit
  // inside the panel dialog and not in the form itself.
  EXPECT_EQ(form.plan_group->window(), form._planner_panel_dialogs.at("plan").data());
  EXPECT_TRUE(form._planner_panel_dialogs.at("plan")->isHidden());

  // Detect, Undo and Reset are commands: the tool and its highlight stay.
  ScriptedDialogResponder dialogs;
  // Door is chosen first because it differs from the default tool; a command that fell back to
  // select would otherwise go unnoticed.
  form._tool_buttons.at("door")->click();
  EXPECT_EQ(form._draft.selected_tool, "door");
  for (const char* command : {"detect", "undo", "reset"}) {
    form._tool_buttons.at(command)->click();
    EXPECT_EQ(form._draft.selected_tool, "door") << command;
    EXPECT_TRUE(highlighted(form._tool_buttons.at("door"))) << command;
    EXPECT_FALSE(highlighted(form._tool_buttons.at(command))) << command;
  }
  EXPECT_EQ(shown_group(form), "door");
  // An empty tool name is taken as select, even though door was active just before.
  form._handle_tool_action("");
  EXPECT_EQ(form._draft.selected_tool, "select");
}

TEST(RoomPlanForm, ATakenDraftShowsItsSettingsAndKeepsThem) {
  // Only settings are given, with no rooms or segments, so restoring also has to cope with a draft
  // that lacks those keys.
  Planner planner(Json{{"snap_mm", 25}, {"tolerance_mm", 20}, {"plan_code", "A-1"}, {"floor_name", "Lantai 2"}});
  SmartRoomFloorPlannerForm& form = *planner.form;
  EXPECT_EQ(form.snap_combo->currentText(), "25 mm");
  EXPECT_EQ(form.tolerance_combo->currentText(), "20 mm");
  // Checked after the combos have been filled, because changing a combo writes to the draft as
  // well; showing the values must not alter them.
  EXPECT_EQ(form._draft.snap_mm, 25);
  EXPECT_EQ(form._draft.tolerance_mm, 20);
  EXPECT_EQ(form.plan_code_top->text(), "A-1");
  EXPECT_EQ(form.plan_floor_input->text(), "Lantai 2");

  // A snap without an entry stays in the draft; the combo keeps what it showed.
  form.restore_draft_data(Json{{"snap_mm", 30}});
  EXPECT_EQ(form.snap_combo->currentText(), "25 mm");
  EXPECT_EQ(form._draft.snap_mm, 30);
  // The export carries the 25 shown by the combo, not the 30 held in the draft.
  EXPECT_EQ(form.export_draft_data()["snap_mm"], 25);
  // The way back from widget to draft: the entry "5 mm" arrives as the number 5.
  form.tolerance_combo->setCurrentText("5 mm");
  EXPECT_EQ(form._draft.tolerance_mm, 5);

  // A plan code typed into the top bar reaches the Plan Setup field and the draft trimmed.
  form.plan_code_top->clear();
  // Typed key by key, so the two fields are synchronised after each character and not just once
  // with the finished text. The trailing space must be gone from both the other field and the
  // draft.
  QTest::keyClicks(form.plan_code_top, "B-2 ");
  EXPECT_EQ(form.plan_code_input->text(), "B-2");
  EXPECT_EQ(form._draft.plan_code, "B-2");
  // The same link in the other direction, from the panel field to the top bar, this time with a
  // leading space to trim.
  form.plan_floor_input->setText(" Dasar");
  EXPECT_EQ(form.floor_name_top->text(), "Dasar");
  EXPECT_EQ(form._draft.floor_name, "Dasar");
}

// One row of the table: act brings a fresh form into a state and check inspects it. A check may go
// on to further commands, since no later case sees the same form.
struct SelectionCase {
  const char* name;
  std::function<void(SmartRoomFloorPlannerForm&)> act;
  std::function<void(SmartRoomFloorPlannerForm&)> check;
};

// Names come back in the order of this list, not in the order of the layout, so expected lists
// must follow it. isEnabled is also false for a button inside a disabled group, so the result
// shows what a user could really click.
QStringList enabled_buttons(const SmartRoomFloorPlannerForm& form) {
  const std::vector<std::pair<const char*, QPushButton*>> buttons = {
      {"segment", form.add_segment_btn},     {"arc", form.apply_arc_btn},           {"fillet", form.apply_fillet_btn},
      {"door", form.add_door_btn},           {"void", form.add_void_btn},           {"offset", form.apply_offset_btn},
      {"trim", form.apply_trim_btn},         {"extend", form.apply_extend_btn},     {"split", form.split_segment_btn},
      {"merge", form.merge_segment_btn},     {"all", form.select_all_rooms_btn},    {"unassigned", form.select_unassigned_btn},
      {"clear", form.clear_room_selection_btn}, {"connected", form.select_connected_btn},
      {"same", form.select_same_finish_btn}, {"apply", form.apply_finish_connected_btn}};
  QStringList names;
  for (const auto& [name, button] : buttons) {
    if (button->isEnabled()) names << name;
  }
  return names;
}

TEST(RoomPlanForm, SelectionCommandsInspectorsAndButtonStates) {
  // Every case starts from the six_rooms plan with nothing selected.
  const std::vector<SelectionCase> cases = {
      {"nothing selected",
       [](SmartRoomFloorPlannerForm&) {},
       [](SmartRoomFloorPlannerForm& form) {
         // Without a selection only the two commands that build one from the whole plan are
         // available.
         EXPECT_EQ(enabled_buttons(form), QStringList({"all", "unassigned"}));
         EXPECT_EQ(form.finish_target_label->text(), "Selected Rooms: -");
         EXPECT_FALSE(form.finish_group->isEnabled());
       }},
      {"door tool with a room selected shows the room",
       [](SmartRoomFloorPlannerForm& form) {
         // The tool is set before the room is picked, so the room group has to win over the door
         // group that was already showing. Clearing the selection must then bring the door group
         // back, because the tool itself was not changed.
         form._handle_tool_action("door");
         form._on_room_selected("R-04");
       },
       [](SmartRoomFloorPlannerForm& form) {
         EXPECT_EQ(shown_group(form), "room");
         // R-04 has no links, so "connected" and "apply" are missing. "same" is on although the
         // room has no finish, since an empty finish can be matched like any other.
         EXPECT_EQ(enabled_buttons(form), QStringList({"void", "all", "unassigned", "clear", "same"}));
         form._clear_room_selection();
         EXPECT_EQ(shown_group(form), "door");
       }},
      {"select connected walks the door links in order",
       [](SmartRoomFloorPlannerForm& form) {
         // R-01 itself names only R-02; R-03 is found through R-02, so the walk must follow links
         // of links. The starting room comes first and remains the primary room.
         form._on_room_selected("R-01");
         form._select_connected_rooms();
       },
       [](SmartRoomFloorPlannerForm& form) {
         EXPECT_EQ(form._selected_room_codes, QStringList({"R-01", "R-02", "R-03"}));
         EXPECT_EQ(form._selected_room_code, "R-01");
         EXPECT_TRUE(form.apply_finish_connected_btn->isEnabled());
         // The schedule has to mirror a selection made by command: three codes, three selected
         // rows.
         EXPECT_EQ(form.room_schedule_table->selectionModel()->selectedRows().size(), 3);
       }},
      {"a room without links keeps select connected and apply to connected off",
       [](SmartRoomFloorPlannerForm& form) { form._on_room_selected("R-05"); },
       [](SmartRoomFloorPlannerForm& form) {
         EXPECT_FALSE(form.select_connected_btn->isEnabled());
         EXPECT_FALSE(form.apply_finish_connected_btn->isEnabled());
         // The perimeter is stored in metres and shown in millimetres, so 16.0 becomes 16000. The
         // dash stands for an empty link list.
         EXPECT_EQ(form.selection_info_label->text(), "Selection Info\nR-05 | 16.00 m2 | Perimeter 16000 mm | Connected: -");
       }},
      {"six rooms show four codes and the sums",
       [](SmartRoomFloorPlannerForm& form) { form._select_all_rooms(); },
       [](SmartRoomFloorPlannerForm& form) {
         // Only the first four codes are spelled out; the dots replace R-05 and R-06.
         EXPECT_EQ(form.finish_target_label->text(), "Selected Rooms: R-01, R-02, R-03, R-04, ...");
         EXPECT_EQ(form.room_code_input->text(), "MULTI (6)");
         // Sums over the selection: 6 x 16 m2 = 96 m2 for gross and net, and 6 x 16 m = 96 m =
         // 96000 mm for the skirting.
         EXPECT_EQ(form.room_gross_label->text(), "96.00 m2");
         EXPECT_EQ(form.room_net_label->text(), "96.00 m2");
         EXPECT_EQ(form.room_skirting_label->text(), "96000 mm");
         EXPECT_FALSE(form.room_name_input->isEnabled());
         // The rooms hold FF-01, FF-02 and no finish at all, so there is no common template to
         // show and the combo falls back to its placeholder.
         EXPECT_EQ(form.finish_template_combo->currentText(), "- Belum dipilih -");
       }},
      {"a template chosen for several rooms goes to all",
       [](SmartRoomFloorPlannerForm& form) {
         form._set_room_selection({"R-02", "R-04", "R-05"});
         // Changing the index fires the combo's own handler, which does the assigning; no further
         // call is needed. The entry is looked up by its code, so its position does not matter.
         form.finish_template_combo->setCurrentIndex(form.finish_template_combo->findData("FF-03"));
       },
       [](SmartRoomFloorPlannerForm& form) {
         for (const char* code : {"R-02", "R-04", "R-05"}) EXPECT_EQ(form._find_room(code)->finish_template_code, "FF-03");
         // R-03 is linked to R-02 but was not selected, so it must keep its finish: choosing a
         // template follows the selection, not the links.
         EXPECT_EQ(form._find_room("R-03")->finish_template_code, "FF-02");
         EXPECT_EQ(form.finish_template_combo->currentData().toString(), "FF-03");
       }},
      {"a cleared name of the single room becomes its code",
       [](SmartRoomFloorPlannerForm& form) {
         form._on_room_selected("R-02");
         // setText does not emit editingFinished, so the handler is called by hand after each
         // change. The first name makes sure that the later fallback is the code and not the
         // previous name.
         form.room_name_input->setText("Dapur");
         form._apply_room_name();
         form.room_name_input->clear();
         form._apply_room_name();
       },
       [](SmartRoomFloorPlannerForm& form) {
         EXPECT_EQ(form._find_room("R-02")->room_name, "R-02");
         // R-02 appears twice because the name now equals the code. The list of links leaves out
         // the room itself.
         EXPECT_EQ(form.selection_info_label->text(), "Selection Info\nR-02 | R-02 | 16.00 m2 | Connected: R-01, R-03");
       }},
      {"same finish and unassigned",
       [](SmartRoomFloorPlannerForm& form) {
         // R-04 has no finish, so the rooms with the same finish are those without one: R-04 and
         // R-05. Selecting the unassigned rooms must therefore give the same pair.
         form._on_room_selected("R-04");
         form._select_same_finish_rooms();
       },
       [](SmartRoomFloorPlannerForm& form) {
         EXPECT_EQ(form._selected_room_codes, QStringList({"R-04", "R-05"}));
         form._select_unassigned_rooms();
         EXPECT_EQ(form._selected_room_codes, QStringList({"R-04", "R-05"}));
       }},
      {"apply to connected counts the whole set",
       [](SmartRoomFloorPlannerForm& form) {
         form._on_room_selected("R-03");
         // With signals on, the new index would already assign FF-04 to the selected R-03.
         // Blocking them leaves all three assignments to the command under test, which takes the
         // template from the combo.
         form.finish_template_combo->blockSignals(true);
         form.finish_template_combo->setCurrentIndex(form.finish_template_combo->findData("FF-04"));
         form.finish_template_combo->blockSignals(false);
         form._apply_finish_to_connected_set();
       },
       [](SmartRoomFloorPlannerForm& form) {
         // Starting at the far end of the chain, the command still reaches R-01 by way of R-02.
         // The count of 3 in the message includes the starting room.
         for (const char* code : {"R-01", "R-02", "R-03"}) EXPECT_EQ(form._find_room(code)->finish_template_code, "FF-04");
         EXPECT_EQ(form.selection_info_label->text(), "Selection Info\nFinish FF-04 diterapkan ke connected set 3 room.");
       }},
      {"a partition enables merge; an SW with an anchor enables trim but not merge",
       [](SmartRoomFloorPlannerForm& form) {
         // The point (4, 2) lies on the partition and becomes the anchor, which later reads "4000,
         // 2000 mm".
         form._on_segment_selected(Json{{"segment_type", "partition"}, {"segment_index", 0}, {"point", {4.0, 2.0}}});
       },
       [](SmartRoomFloorPlannerForm& form) {
         // Everything that works on a segment or an anchor is on. The commands that need a
         // selected room, such as "clear" and "same", are missing.
         EXPECT_EQ(enabled_buttons(form),
                   QStringList({"arc", "fillet", "door", "void", "offset", "trim", "extend", "split", "merge", "all",
                                "unassigned"}));
         // The coordinates and the length are converted from metres. The last two parts are not in
         // the test document, so they come from defaults applied when it is loaded.
         EXPECT_EQ(form.selected_segment_label->text(),
                   "Partition | (4000 mm, 0 mm) -> (4000 mm, 4000 mm) | 4000 mm | 150 mm | AS");
         EXPECT_EQ(form.selection_info_label->text(), "Selection Info\nPartition segment | 4000 mm | Angle 90.0 deg");
         // This selection brings no point of its own, so the anchor from the partition has to
         // survive it. Trim remains possible, while merge goes off because it accepts partitions
         // only.
         form._on_segment_selected(Json{{"segment_type", "outer"}, {"segment_index", 1}});
         EXPECT_FALSE(form.merge_segment_btn->isEnabled());
         EXPECT_TRUE(form.apply_trim_btn->isEnabled());
         EXPECT_EQ(form.anchor_value_label->text(), "4000, 2000 mm");
       }},
      {"the schedule selection becomes the room selection",
       [](SmartRoomFloorPlannerForm& form) {
         // Rows count from 0 in document order, so row 4 is R-05.
         form.room_schedule_table->selectRow(4);
       },
       [](SmartRoomFloorPlannerForm& form) {
         EXPECT_EQ(form._selected_room_codes, QStringList({"R-05"}));
         // The canvas keeps its own copy of the selected code, which must follow a change made in
         // the table.
         EXPECT_EQ(form.canvas->_selected_room_code, "R-05");
         EXPECT_EQ(form.selection_info_label->text(), "Selection Info\nSelected Rooms: R-05");
         // A row added to the selection joins it; the refresh keeps the table's own cells.
         QTableWidgetItem* cell = form.room_schedule_table->item(1, 0);
         // Select without Clear keeps the row already chosen, and Rows widens the single index to
         // its whole row.
         form.room_schedule_table->selectionModel()->select(form.room_schedule_table->model()->index(1, 0),
                                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
         // A sorted copy is compared because the order in which the rows were picked is not part
         // of this check.
         QStringList codes = form._selected_room_codes;
         codes.sort();
         EXPECT_EQ(codes, QStringList({"R-02", "R-05"}));
         // Comparing the pointer and not the text is what exposes a rebuilt row: a new cell could
         // carry the same text.
         EXPECT_EQ(form.room_schedule_table->item(1, 0), cell);
         EXPECT_EQ(form.room_schedule_table->selectionModel()->selectedRows().size(), 2);
       }},
  };
  // A new planner for each case keeps selection, anchor and finishes from leaking into the next
  // one, and the trace puts the case name into any failure message.
  for (const SelectionCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    Planner planner(six_rooms());
    test_case.act(*planner.form);
    test_case.check(*planner.form);
  }
}

TEST(RoomPlanForm, WarningTableShowsTwelveAndJumpsToItsTarget) {
  Json document = six_rooms();
  // Taken by reference so the document itself changes. Without name and finish each room gives two
  // notices, and 6 x 2 = 12 fills the table by itself.
  for (Json& room : document["rooms"]) {
    room["room_name"] = "";
    room["finish_template_code"] = "";
  }
  Planner planner(document);
  SmartRoomFloorPlannerForm& form = *planner.form;
  // Twelve room infos and the plan's geometry findings: the table stops at 12, the counts do not.
  EXPECT_EQ(form.warning_table->rowCount(), 12);
  const QString log = form.validation_log_label->text();
  EXPECT_TRUE(log.contains("| Finish: 0 | Screed Auto: 6 | E/W/I: ")) << log.toStdString();
  EXPECT_TRUE(log.contains("/12 | View: All Issues")) << log.toStdString();
  EXPECT_TRUE(form.warning_label->text().startsWith("Warnings\nError ")) << form.warning_label->text().toStdString();
  // Errors have to be listed before notices; otherwise the twelve room notices would push them out
  // of the limited table.
  EXPECT_EQ(form.warning_table->item(0, 0)->text(), "ERROR");

  form.warning_filter_combo->setCurrentText("Info Only");
  // With the filter on, the twelve rows are all notices, so the limit is reached without any
  // errors.
  ASSERT_EQ(form.warning_table->rowCount(), 12);
  EXPECT_EQ(form.warning_table->item(0, 0)->text(), "INFO");
  EXPECT_EQ(form.warning_table->item(0, 1)->text(), "Assignment");

  // A room warning leaves exactly its room selected and moves no anchor (it has none).
  form._select_all_rooms();
  // Sets up both things the jump could disturb: all rooms are selected, so it must narrow the
  // selection, and an anchor is in place, so a wrongly moved one would show.
  form.canvas->set_selected_anchor_point(roomplan::PlanPoint{1.0, 1.0}, false);
  // The row is found by the target text in column 2, which starts with the room code, so the check
  // does not depend on how the notices are ordered.
  int row = 0;
  while (!form.warning_table->item(row, 2)->text().startsWith("R-03")) ++row;
  form._jump_to_warning(row, 0);
  EXPECT_EQ(form._selected_room_codes, QStringList({"R-03"}));
  EXPECT_EQ(form._selected_room_code, "R-03");
  EXPECT_EQ(form.canvas->selected_anchor_point(), (roomplan::PlanPoint{1.0, 1.0}));
  EXPECT_TRUE(form.canvas->_warning_focus.has_value());
  EXPECT_TRUE(form.selection_info_label->text().startsWith("Selection Info\nJump ke warning room: R-03 belum"));
  form._jump_to_warning(40, 2);  // no such row: nothing happens
  EXPECT_EQ(form._selected_room_code, "R-03");
}

TEST(RoomPlanForm, TemplateManagerAndPanels) {
  Planner planner(six_rooms());
  SmartRoomFloorPlannerForm& form = *planner.form;
  // R-02 uses the template about to be removed, so the combo is showing FF-02 and must give it up
  // afterwards.
  form._on_room_selected("R-02");
  ASSERT_EQ(form.finish_template_combo->currentData().toString(), "FF-02");
  ScriptedDialogResponder dialogs;
  // The answer is queued before the click because the dialog runs inside it. The cast to a
  // reference throws if any other kind of dialog opens, so a wrong dialog cannot pass unnoticed.
  dialogs.push(ScriptedAnswer::dialog([](QDialog& dialog) {
    auto& manager = dynamic_cast<room_plan::FinishTemplateManagerDialog&>(dialog);
    // Row 1 is the second template, FF-02. Returning Accepted makes the form take over the
    // shortened list.
    manager.table()->selectRow(1);
    manager.remove_row();
    return static_cast<int>(QDialog::Accepted);
  }));
  form.manage_finish_templates_btn->click();
  ASSERT_EQ(form._finish_templates.size(), 3u);
  // R-02 and R-03 used the removed template and must lose it, while R-01 keeps FF-01.
  for (const RoomPlanRoom& room : form._draft.rooms) EXPECT_NE(room.finish_template_code, "FF-02") << room.room_code;
  // R-09 is only remembered, but its finish must be cleared too, or a template that no longer
  // exists would remain in the draft.
  EXPECT_EQ(form._draft.room_memory.at(0).finish_template_code, "");
  EXPECT_EQ(form._find_room("R-01")->finish_template_code, "FF-01");
  EXPECT_EQ(form.finish_template_combo->currentText(), "- Belum dipilih -");
  // Three remaining templates plus the placeholder, one entry less than before.
  EXPECT_EQ(form.finish_template_combo->count(), 4);

  // A cancelled manager changes nothing.
  dialogs.push(ScriptedAnswer::cancel_any());
  form._open_finish_template_manager();
  EXPECT_EQ(form._finish_templates.size(), 3u);

  // The key is trimmed and compared without regard to case, so " Plan " opens the panel stored
  // under "plan".
  form.open_workspace_panel(" Plan ");
  // Kept as a plain pointer to show later that opening again reuses this dialog. The text typed
  // below lives in its fields and would be lost with a new one.
  room_plan::PlannerPanelDialog* panel = form._planner_panel_dialogs.at("plan");
  EXPECT_FALSE(panel->isHidden());
  form.plan_code_input->setText("L-1");
  panel->hide();
  form.open_workspace_panel("plan");
  EXPECT_EQ(form._planner_panel_dialogs.at("plan").data(), panel);
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(form.plan_code_input->text(), "L-1");
  EXPECT_EQ(form.plan_code_input->window(), panel);
  form.open_workspace_panel("layers");  // no such panel

  // The host's menu buttons follow the two plan fields; its actions close the top bar.
  auto* panels = new QPushButton("Panels");
  auto* managers = new QPushButton("Managers");
  auto* keep = new QPushButton("Simpan ke Form");
  // The null entry must not take a place in the bar, so the two buttons end up side by side at 2
  // and 3. The stored list still keeps all three entries.
  form.attach_workspace_menu_buttons({panels, nullptr, managers});
  form.attach_workspace_dialog_actions({keep});
  EXPECT_EQ(form.top_bar_layout->indexOf(panels), 2);
  EXPECT_EQ(form.top_bar_layout->indexOf(managers), 3);
  // The action has to come directly after Save and also be the last item of the bar.
  EXPECT_EQ(form.top_bar_layout->indexOf(form.save_btn) + 1, form.top_bar_layout->indexOf(keep));
  EXPECT_EQ(form.top_bar_layout->indexOf(keep), form.top_bar_layout->count() - 1);
  EXPECT_EQ(form._workspace_menu_buttons.size(), 3u);
}

// Records every operation a connection reaches instead of running it.
class RecordingPlanner : public SmartRoomFloorPlannerForm {
 public:
  explicit RecordingPlanner(QWidget* parent) : SmartRoomFloorPlannerForm(parent) {}
  // Names in the order of the calls. During the base constructor virtual calls would not yet reach
  // the overrides below, so whatever is recorded here was called after construction.
  std::vector<std::string> calls;

// #name turns the method name into the recorded text, so RECORD(_apply_trim) both overrides
// _apply_trim and stores "_apply_trim". override makes the build fail if the form renames the
// method. The macro fits only void methods without parameters.
#define RECORD(name) \
  void name() override { calls.push_back(#name); }
  RECORD(_open_finish_template_manager)
  RECORD(_select_all_rooms)
  RECORD(_select_unassigned_rooms)
  RECORD(_clear_room_selection)
  RECORD(_select_connected_rooms)
  RECORD(_select_same_finish_rooms)
  RECORD(_apply_finish_to_connected_set)
  RECORD(_apply_finish_template)
  RECORD(_apply_room_name)
  RECORD(_on_schedule_selection_changed)
  RECORD(_add_segment_from_inputs)
  RECORD(_add_door_from_inputs)
  RECORD(_apply_arc_to_selected_segment)
  RECORD(_apply_fillet_to_selected_node)
  RECORD(_apply_offset)
  RECORD(_apply_trim)
  RECORD(_apply_extend)
  RECORD(_split_selected_segment)
  RECORD(_merge_selected_partition)
  RECORD(_detect_rooms)
  RECORD(_validate_plan)
  RECORD(_undo_last_action)
  RECORD(_reset_plan)
  RECORD(_show_export_message)
  RECORD(_save_draft_feedback)
#undef RECORD
  void _refresh_ui() override {
    // Refreshes before the form is ready are left out of the record. Unlike the other overrides
    // this one still runs the real method, so the widgets stay up to date.
    if (_forms_ready) calls.push_back("_refresh_ui");
    SmartRoomFloorPlannerForm::_refresh_ui();
  }
  // Overrides with parameters record only their name, so the tests below may send empty values.
  void _jump_to_warning(int, int) override { calls.push_back("_jump_to_warning"); }
  void _on_anchor_selected(const Json&) override { calls.push_back("_on_anchor_selected"); }
  void _on_segment_selected(const Json&) override { calls.push_back("_on_segment_selected"); }
  void _on_room_selected(const QString&) override { calls.push_back("_on_room_selected"); }
  void _show_segment_context_menu(const Json&) override { calls.push_back("_show_segment_context_menu"); }
  void _show_door_context_menu(const Json&) override { calls.push_back("_show_door_context_menu"); }
  void _show_void_context_menu(const Json&) override { calls.push_back("_show_void_context_menu"); }
  void _handle_canvas_void_request(const Json&) override { calls.push_back("_handle_canvas_void_request"); }
  void _move_void_from_canvas(const Json&) override { calls.push_back("_move_void_from_canvas"); }
  // Returns true so that a caller sees the void as added.
  bool _add_void_from_inputs(const std::optional<roomplan::PlanPoint>&, const QString&, bool) override {
    calls.push_back("_add_void_from_inputs");
    return true;
  }
};

TEST(RoomPlanForm, EveryConnectionReachesItsOperation) {
  QWidget host;
  // The template argument makes create build the recording subclass with the same steps as the
  // real form.
  RecordingPlanner* form = SmartRoomFloorPlannerForm::create<RecordingPlanner>(&host);
  // Construction runs no handler: only the closing refresh.
  EXPECT_EQ(form->calls, std::vector<std::string>({"_refresh_ui"}));
  // Clears the record first so an earlier call cannot satisfy the check. The operation may stand
  // anywhere in the list, since one trigger can also cause a refresh; number and order of calls
  // are not tested.
  const auto reaches = [&](const std::function<void()>& trigger, const std::string& operation) {
    form->calls.clear();
    trigger();
    EXPECT_NE(std::find(form->calls.begin(), form->calls.end(), operation), form->calls.end()) << operation;
  };
  // Detect, undo and reset on the tool rail lead to operations, while a tool such as trim only
  // changes the state and is therefore seen as a refresh.
  const std::vector<std::pair<QPushButton*, std::string>> buttons = {
      {form->detect_btn, "_detect_rooms"},
      {form->validate_btn, "_validate_plan"},
      {form->export_btn, "_show_export_message"},
      {form->save_btn, "_save_draft_feedback"},
      {form->add_segment_btn, "_add_segment_from_inputs"},
      {form->apply_arc_btn, "_apply_arc_to_selected_segment"},
      {form->apply_fillet_btn, "_apply_fillet_to_selected_node"},
      {form->add_door_btn, "_add_door_from_inputs"},
      {form->add_void_btn, "_add_void_from_inputs"},
      {form->apply_offset_btn, "_apply_offset"},
      {form->apply_trim_btn, "_apply_trim"},
      {form->apply_extend_btn, "_apply_extend"},
      {form->split_segment_btn, "_split_selected_segment"},
      {form->merge_segment_btn, "_merge_selected_partition"},
      {form->manage_finish_templates_btn, "_open_finish_template_manager"},
      {form->apply_finish_connected_btn, "_apply_finish_to_connected_set"},
      {form->select_all_rooms_btn, "_select_all_rooms"},
      {form->select_unassigned_btn, "_select_unassigned_rooms"},
      {form->clear_room_selection_btn, "_clear_room_selection"},
      {form->select_connected_btn, "_select_connected_rooms"},
      {form->select_same_finish_btn, "_select_same_finish_rooms"},
      {form->clear_anchor_btn, "_on_anchor_selected"},
      {form->_tool_buttons.at("detect"), "_detect_rooms"},
      {form->_tool_buttons.at("undo"), "_undo_last_action"},
      {form->_tool_buttons.at("reset"), "_reset_plan"},
      {form->_tool_buttons.at("trim"), "_refresh_ui"},
  };
  // A button in a disabled group stays disabled whatever is set on the button itself, and click()
  // does nothing on a disabled button. So the group is enabled before its buttons.
  form->finish_group->setEnabled(true);
  for (const auto& [button, operation] : buttons) {
    button->setEnabled(true);
    reaches([button] { button->click(); }, operation);
  }
  reaches([&] { form->plan_code_top->setText("P"); }, "_refresh_ui");
  // A combo reports only a real change, so the test picks an entry other than the 50 mm shown at
  // the start.
  reaches([&] { form->snap_combo->setCurrentText("25 mm"); }, "_refresh_ui");
  reaches([&] { form->warning_filter_combo->setCurrentIndex(1); }, "_refresh_ui");
  reaches([&] { form->finish_template_combo->setCurrentIndex(2); }, "_apply_finish_template");
  // Signals are emitted directly where the real trigger would need focus, a key press or a double
  // click on a filled row. This tests the connection, not the widget's own behaviour.
  reaches([&] { emit form->room_name_input->editingFinished(); }, "_apply_room_name");
  reaches([&] { emit form->room_schedule_table->itemSelectionChanged(); }, "_on_schedule_selection_changed");
  reaches([&] { emit form->warning_table->cellDoubleClicked(0, 2); }, "_jump_to_warning");
  reaches([&] { emit form->undo_shortcut->activated(); }, "_undo_last_action");
  RoomPlanCanvas* canvas = form->canvas;
  // An empty document is enough as payload, because the recording overrides ignore it.
  reaches([&] { emit canvas->anchor_selected(Json()); }, "_on_anchor_selected");
  reaches([&] { emit canvas->segment_selected(Json()); }, "_on_segment_selected");
  reaches([&] { emit canvas->room_selected("R-01"); }, "_on_room_selected");
  reaches([&] { emit canvas->segment_context_requested(Json()); }, "_show_segment_context_menu");
  reaches([&] { emit canvas->door_context_requested(Json()); }, "_show_door_context_menu");
  reaches([&] { emit canvas->void_context_requested(Json()); }, "_show_void_context_menu");
  reaches([&] { emit canvas->void_move_requested(Json()); }, "_move_void_from_canvas");
  reaches([&] { emit canvas->void_requested(Json()); }, "_handle_canvas_void_request");
  // The layer stack combo only refreshes its hidden preview.
  form->calls.clear();
  // The record must stay completely empty, so not even a refresh may follow from this combo.
  emit form->layer_stack_combo->currentIndexChanged(0);
  EXPECT_TRUE(form->calls.empty());
}

TEST(RoomPlanForm, CompactLayoutLooksWhole) {
  QWidget host;
  host.resize(1580, 920);
  auto* layout = new QVBoxLayout(&host);
  // The margins leave 1580 - 24 = 1556 by 920 - 24 = 896 pixels for the form.
  layout->setContentsMargins(12, 12, 12, 12);
  SmartRoomFloorPlannerForm* form = SmartRoomFloorPlannerForm::create(&host);
  layout->addWidget(form);
  form->restore_draft_data(six_rooms());
  form->_on_room_selected("R-05");  // no links: Select Connected shows disabled
  host.show();
  // Lets the pending show and layout events run; before that the widths and heights read below
  // would not be settled.
  QCoreApplication::processEvents();
  const QImage image = host.grab().toImage();
  // grab() works in device pixels, so this equality assumes a device pixel ratio of 1.
  EXPECT_EQ(image.size(), QSize(1580, 920));
  // The inspector shows the Room group only; the canvas takes what the rail and inspector leave.
  EXPECT_EQ(shown_group(*form), "room");
  EXPECT_FALSE(form->select_connected_btn->isEnabled());
  // With fixed side columns of 160 and 104 pixels, 1556 - 264 = 1292 remain for the canvas and the
  // spacing, which leaves some slack above the 1100 required below.
  EXPECT_EQ(form->inspector_panel->width(), 160);
  EXPECT_EQ(form->tool_rail->width(), 104);
  EXPECT_GE(form->canvas->width(), 1100);
  const QRect tray = form->bottom_tray->geometry();
  EXPECT_GE(tray.height(), 170);
  EXPECT_LE(tray.height(), 210);
  // Images are written only when the variable names a folder; a normal run checks the sizes and
  // leaves no files behind.
  if (const QString folder = qEnvironmentVariable("KALVORO_SCREENSHOT_DIR"); !folder.isEmpty()) {
    image.save(folder + "/room_plan_form_compact.png");
    for (const char* key : {"plan", "finish", "warnings"}) {
      // Each panel starts hidden, so it is opened and its events are processed before it is
      // grabbed. The key becomes part of the file name, as in room_plan_form_panel_plan.png.
      form->open_workspace_panel(key);
      QCoreApplication::processEvents();
      form->_planner_panel_dialogs.at(key)->grab().save(folder + "/room_plan_form_panel_" + key + ".png");
    }
  }
}

}  // namespace
}  // namespace kalvoro::ui
