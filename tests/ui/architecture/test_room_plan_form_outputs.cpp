// The planner form's plan-wide commands: detection texts, the validation box, Reset, the
// workbook export with its readiness and suggested name, Save Draft, the sketch PDF and the
// planner's project draft.
#include "ui/architecture/room_plan_form.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>

#include <filesystem>
#include <string>

#include "core/common/text.h"
#include "core/roomplan/room_plan_export.h"
#include "core/roomplan/room_plan_primitives.h"
#include "core/roomplan/room_plan_validation.h"
#include "core/xlsx/file_access.h"
#include "support/room_plan_documents.h"
#include "support/test_env.h"
#include "ui/architecture/room_plan_canvas.h"
#include "ui/kit/qt_printers.h"
#include "ui/kit/scripted_dialog_responder.h"

namespace kalvoro::ui {
namespace {

using Form = SmartRoomFloorPlannerForm;

using test::room_plan_wall;
using test::two_room_plan;

// Drives the planner form as a user would and checks what comes back: the info label, recorded
// dialogs, files on disk and the exported draft. Planner creates the form for a host widget and
// loads a document through restore_draft_data; the default two-room plan brings walls but no
// detected rooms, so tests that need rooms run detection first. Commands that open dialogs are
// answered by a ScriptedDialogResponder, whose answers are queued before the command that consumes
// them. The tests also write straight into the form's draft and templates to reach a state without
// the clicks for it.
struct Planner {
  explicit Planner(const Json& document = two_room_plan()) : form(Form::create(&host)) { form->restore_draft_data(document); }
  QString info() const { return form->selection_info_label->text(); }
  // Must stay declared before form: members initialise in declaration order, and the constructor
  // hands &host to create.
  QWidget host;
  Form* form;
};

// Fixed part of the text for a detection without rooms; the form adds a Reason line holding the
// first validation issue.
const QString kNoRoom =
    "Selection Info\nBelum ada room yang terbaca. Pastikan jaringan dinding SW tersambung, loop tertutup, dan tidak ada "
    "gap pada denah.";

TEST(RoomPlanFormOutputs, DetectionAndValidationTexts) {
  // No two of these walls share an end point, so no loop can close and detection has to take its
  // no-room path.
  Planner loose(Json{{"outer_segments", Json::array({room_plan_wall("outer", 0, 0, 2, 0), room_plan_wall("outer", 5, 0, 5, 2),
                                                     room_plan_wall("outer", 0, 5, 2, 7)})}});
  loose.form->_tool_buttons.at("detect")->click();
  // Guards the front() call below, which is undefined on an empty list.
  ASSERT_FALSE(loose.form->_draft.validation_issues.empty());
  EXPECT_EQ(loose.info(), kNoRoom + "\nReason: " + to_qstring(loose.form->_draft.validation_issues.front()));

  Planner planner;
  planner.form->_detect_rooms();
  ASSERT_EQ(planner.form->_draft.rooms.size(), 2u);
  // The expected text follows the draft's own issue list, so the test holds whether or not the
  // two-room plan draws a warning at this stage.
  EXPECT_EQ(planner.info(), planner.form->_draft.validation_issues.empty()
                                ? QString("Selection Info\nDeteksi room selesai: 2 room.")
                                : QString("Selection Info\nDeteksi selesai dengan warning."));
  // Detection itself assigns the layer stack; the test sets no stack code.
  EXPECT_EQ(planner.form->_draft.rooms[0].layer_stack_code, "LS-01");

  // Eight voids outside every room: eight errors, six of them listed, all counted.
  for (int i = 0; i < 8; ++i) planner.form->_draft.voids.push_back({"rect", 20.0 + 3 * i, 20.0, 1.0, 1.0});
  // The voids start at x = 20, 23 and so on to 41 and are 1 x 1, so they neither overlap one
  // another nor reach the plan, and each adds exactly one error.
  int errors = 0, warnings = 0, infos = 0;
  for (const Json& issue : roomplan::build_room_plan_issue_details(planner.form->_draft)) {
    // Each comparison counts as 0 or 1, so the sums are issues per severity. The warning and info
    // totals feed the expected header line further down.
    errors += issue["severity"] == "error";
    warnings += issue["severity"] == "warning";
    infos += issue["severity"] == "info";
  }
  ASSERT_EQ(errors, 8);
  // Without an info issue the check for an [INFO] section below would have nothing to find.
  ASSERT_GT(infos, 0);
  ScriptedDialogResponder dialogs;
  planner.form->validate_btn->click();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_EQ(dialogs.records()[0].title, "Validate Deziv Adev Ozazi Rirevud");
  const QStringList lines = dialogs.records()[0].text.split('\n');
  EXPECT_EQ(lines[0], QString("Error: 8 | Warning: %1 | Info: %2").arg(warnings).arg(infos));
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "[ERROR]");
  EXPECT_EQ(lines[3], "Void #1 berada di luar room valid.");
  EXPECT_EQ(lines[8], "Void #6 berada di luar room valid.");
  EXPECT_EQ(lines[9], "");
  EXPECT_TRUE(lines.contains("[INFO]"));
  // The draft keeps the messages of errors and warnings but not of infos, hence 8 + warnings; the
  // loop below checks that no "belum memiliki" text slipped in.
  EXPECT_EQ(planner.form->_draft.validation_issues.size(), static_cast<std::size_t>(8 + warnings));
  for (const std::string& message : planner.form->_draft.validation_issues) {
    EXPECT_EQ(message.find("belum memiliki"), std::string::npos) << message;
  }

  // Named and finished rooms with no findings pass with the information box.
  Planner clean;
  clean.form->_detect_rooms();
  // The finish is all that has to be filled in by hand; the assertion after it confirms that
  // detection leaves nothing else to report.
  for (roomplan::RoomPlanRoom& room : clean.form->_draft.rooms) room.finish_template_code = "FF-01";
  ASSERT_TRUE(roomplan::build_room_plan_issue_details(clean.form->_draft).empty());
  // The responder still holds the record of the first box, so it is emptied before counting again.
  dialogs.clear();
  clean.form->_validate_plan();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Information);
  EXPECT_EQ(dialogs.records()[0].text,
            "Boundary, room naming, dan finish template sudah valid. Screed dihitung otomatis oleh system.");
}

TEST(RoomPlanFormOutputs, ResetAsksAndKeepsTheWorkingSettings) {
  // Gives a value to each setting that Reset must keep, together with the four outer walls that it
  // must drop.
  Planner planner(Json{{"plan_code", "P-1"}, {"floor_name", "Lantai 1"}, {"snap_mm", 25}, {"tolerance_mm", 5},
                       {"selected_tool", "door"}, {"outer_segments", two_room_plan()["outer_segments"]}});
  Form& form = *planner.form;
  // Leaves three templates instead of four, so the size check after Reset would notice the default
  // list coming back.
  form._finish_templates.pop_back();
  // Zoom and anchor are view state outside the draft; Reset has to put them back as well.
  form.canvas->_view_scale = 2.5;
  form.canvas->set_selected_anchor_point(roomplan::PlanPoint{1, 1}, false);
  ScriptedDialogResponder dialogs;
  // The first round answers No, which must leave the four walls alone; No is also the preselected
  // button, so a stray Enter clears nothing.
  dialogs.push(ScriptedAnswer::press(QMessageBox::No));
  form._reset_plan();
  EXPECT_EQ(dialogs.records()[0].title, "Reset Deziv Adev Ozazi Rirevud");
  EXPECT_EQ(dialogs.records()[0].text, "Kosongkan seluruh draft plan aktif?");
  EXPECT_EQ(dialogs.records()[0].default_button, QMessageBox::No);
  EXPECT_EQ(form._draft.outer_segments.size(), 4u);

  // The second round goes through the toolbar button instead of the method, so both routes are
  // covered.
  dialogs.push(ScriptedAnswer::press(QMessageBox::Yes));
  form._tool_buttons.at("reset")->click();
  EXPECT_TRUE(form._draft.outer_segments.empty());
  EXPECT_EQ(form._draft.plan_code, "P-1");
  EXPECT_EQ(form._draft.floor_name, "Lantai 1");
  EXPECT_EQ(form._draft.selected_tool, "door");
  EXPECT_EQ(form._draft.snap_mm, 25);
  EXPECT_EQ(form._draft.tolerance_mm, 5);
  EXPECT_EQ(form._finish_templates.size(), 3u);
  EXPECT_DOUBLE_EQ(form.canvas->_view_scale, 1.0);
  EXPECT_FALSE(form.canvas->selected_anchor_point().has_value());
  EXPECT_EQ(planner.info(), "Selection Info\nDraft plan di-reset.");
  // Reset is one undo step.
  form._undo_last_action();
  EXPECT_EQ(form._draft.outer_segments.size(), 4u);
}

TEST(RoomPlanFormOutputs, WorkbookExportChecksReadinessAndProposesASafeName) {
  const QString title = "Export Deziv Adev Ozazi Rirevud";
  ScriptedDialogResponder dialogs;
  Planner planner;
  // Nothing has been detected yet, so the export stops at an information box and opens no file
  // dialog.
  planner.form->export_btn->click();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Information);
  EXPECT_EQ(dialogs.records()[0].title, title);
  EXPECT_EQ(dialogs.records()[0].text, "Belum ada room terdeteksi untuk diexport.");

  planner.form->_detect_rooms();
  // One of the two rooms gets a finish, which leaves exactly one assignment issue.
  planner.form->_draft.rooms[0].finish_template_code = "FF-01";
  dialogs.clear();
  planner.form->_show_export_message();
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Warning);
  // With zero errors the export is still refused: a room without a finish is enough to block it.
  EXPECT_TRUE(dialogs.records()[0].text.startsWith("Planner belum siap export penuh.\n\nError: 0 | Warning: "));
  EXPECT_TRUE(dialogs.records()[0].text.contains("| Assignment issue: 1\n\nPerbaiki issue kritis"));

  planner.form->_draft.rooms[1].finish_template_code = "FF-02";
  planner.form->plan_code_input->setText("A 1");
  const std::filesystem::path folder = test::make_temp_dir("planner_export");
  const QString chosen = to_qstring((folder / "plan.xlsx").string());
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(chosen));
  planner.form->_show_export_message();
  // A successful export shows two dialogs in this order: the file dialog, then the box naming the
  // saved path.
  ASSERT_EQ(dialogs.records().size(), 2u);
  EXPECT_EQ(dialogs.records()[0].title, "Export Excel - Deziv Adev Ozazi Rirevud");
  EXPECT_EQ(dialogs.records()[0].filter, "Excel Files (*.xlsx)");
  // The blank in "A 1" becomes "_" and the empty floor name falls back to "floor". This is just
  // the proposal; the file goes to the path the user chose.
  EXPECT_EQ(dialogs.records()[0].directory, QDir(QDir::home().filePath("Documents")).filePath("A_1_floor.xlsx"));
  EXPECT_TRUE(std::filesystem::exists(folder / "plan.xlsx"));
  const QString stage = to_qstring(roomplan::room_plan_export_stage_message()["message"].get<std::string>());
  EXPECT_EQ(dialogs.records()[1].kind, DialogKind::Information);
  // The net areas are added first and then shown with two decimals, so the total is not a sum of
  // rounded figures.
  EXPECT_EQ(dialogs.records()[1].text,
            stage + "\n\nRoom: 2 | Net Area: " + QString::number(planner.form->_draft.rooms[0].net_area_m2 +
                                                                      planner.form->_draft.rooms[1].net_area_m2, 'f', 2) +
                " m2 | Door: 0\n\nTersimpan di:\n" + chosen);

  // Characters no file name may hold become "_" like blanks; a cancelled dialog writes nothing.
  planner.form->plan_code_input->setText("B/2:C");
  planner.form->plan_floor_input->setText("Lt *1");
  // Each bad character gives its own "_", with no merging: "B/2:C" becomes "B_2_C", and the blank
  // and star in "Lt *1" become two. Code and floor are joined by one more "_".
  EXPECT_EQ(planner.form->_suggested_workbook_name(), "B_2_C_Lt__1");
  dialogs.clear();
  planner.form->_show_export_message();
  // No answer is queued, so the file dialog ends without a path and no box about a saved file
  // follows it.
  EXPECT_EQ(dialogs.records().size(), 1u);
}

// Two 2.85 x 3.85 m rooms (perimeter 13.4 m each) and a 900 mm door between them, added
// through Add Door: the skirting of each stops at the door, in the room inspector and in
// the workbook's schedule, finish and procurement sheets.
TEST(RoomPlanFormOutputs, SkirtingStopsAtTheDoorInTheInspectorAndTheWorkbook) {
  ScriptedDialogResponder dialogs;
  Planner planner;
  Form& form = *planner.form;
  form._detect_rooms();
  // The door goes into the selected segment, so the partition must be selected before the door is
  // added.
  form._on_segment_selected(Json{{"segment_type", "partition"}, {"segment_index", 0}});
  form.door_width_input->setText("900");
  form._add_door_from_inputs();
  ASSERT_EQ(form._draft.rooms.size(), 2u);
  form._on_room_selected("R-01");
  // 13.4 m of perimeter less the 0.9 m door is 12.5 m. The door lies in the shared partition, so
  // it shortens both rooms, and all rooms together give 25000 mm.
  EXPECT_EQ(form.room_skirting_label->text(), "12500 mm");
  form._select_all_rooms();
  EXPECT_EQ(form.room_skirting_label->text(), "25000 mm");

  // Both rooms need a finish, or the export would stop at the readiness warning.
  for (roomplan::RoomPlanRoom& room : form._draft.rooms) room.finish_template_code = "FF-01";
  const std::filesystem::path path = test::make_temp_dir("planner_skirting") / "plan.xlsx";
  dialogs.push(ScriptedAnswer::path(to_qstring(path.string())));
  form._show_export_message();
  ASSERT_TRUE(std::filesystem::exists(path));
  const xlsx::Workbook book = xlsx::Workbook::open(path, xlsx::OpenMode::read_only);
  const xlsx::Worksheet& schedule = book.sheet("ROOM SCHEDULE");
  // Rows 5 and 6 hold the two rooms. Column L keeps the full perimeter, while M and the finish
  // sheet's O carry the length after the door.
  for (const char* row : {"5", "6"}) {
    EXPECT_EQ(xlsx::number_of(schedule.value(std::string("L") + row)), 13.4) << row;
    EXPECT_EQ(xlsx::number_of(schedule.value(std::string("M") + row)), 12.5) << row;
    EXPECT_EQ(xlsx::number_of(book.sheet("ROOM FINISH").value(std::string("O") + row)), 12.5) << row;
  }
  const xlsx::Worksheet& procurement = book.sheet("PROCUREMENT SUMMARY");
  // Keeps the loop from passing silently when no skirting row exists.
  bool found = false;
  for (int row = 5; row <= procurement.last_row(); ++row) {
    if (xlsx::text_of(procurement.value("D" + std::to_string(row))) != "Tile Skirting") continue;
    found = true;
    // 12.5 m from each room. The 5 percent waste of FF-01 is not part of this figure.
    EXPECT_EQ(xlsx::number_of(procurement.value("F" + std::to_string(row))), 25.0);
  }
  EXPECT_TRUE(found);
}

TEST(RoomPlanFormOutputs, DraftRoundTripAndDefaults) {
  Planner planner;
  Form& form = *planner.form;
  form._detect_rooms();
  form._draft.rooms[0].finish_template_code = "FF-03";
  form._draft.rooms[0].room_name = "Dapur";
  // Drops FF-02, so the document carries a list that differs from the defaults, while the FF-03
  // used by the first room stays in it.
  form._finish_templates.erase(form._finish_templates.begin() + 1);
  // The trailing blank is trimmed on export, and the code reaches the second plan code field after
  // a restore.
  form.plan_code_top->setText("L-2 ");
  form.snap_combo->setCurrentText("100 mm");
  form._handle_tool_action("void");
  form.segment_length->setText("2000");
  const Json document = form.export_draft_data();
  EXPECT_EQ(document["plan_code"], "L-2");
  EXPECT_EQ(document["snap_mm"], 100);
  EXPECT_EQ(document["finish_templates"].size(), 3u);
  EXPECT_EQ(document["layer_stacks"].size(), 1u);

  Planner copy(document);
  // The core of the round trip: restoring a document and exporting again must give the same Json,
  // field for field.
  EXPECT_EQ(copy.form->export_draft_data(), document);
  EXPECT_EQ(copy.form->_draft.selected_tool, "void");
  EXPECT_EQ(copy.form->plan_code_input->text(), "L-2");
  EXPECT_EQ(copy.form->snap_combo->currentText(), "100 mm");
  // Loading a draft is not a user action, so Undo has nothing to take back.
  EXPECT_TRUE(copy.form->_undo_history.empty());

  // Without finish_templates the four defaults return and unknown codes go.
  Json bare = document;
  bare.erase("finish_templates");
  bare["rooms"][0]["finish_template_code"] = "FF-99";
  bare["rooms"][1]["finish_template_code"] = "FF-04";
  // The remembered room is copied after its code became FF-99, so the clean-up has to reach
  // room_memory too.
  bare["room_memory"] = Json::array({bare["rooms"][0]});
  Planner defaults(bare);
  EXPECT_EQ(defaults.form->_finish_templates, roomplan::default_room_finish_templates());
  EXPECT_EQ(defaults.form->_draft.rooms[0].finish_template_code, "");
  EXPECT_EQ(defaults.form->_draft.rooms[1].finish_template_code, "FF-04");
  EXPECT_EQ(defaults.form->_draft.room_memory[0].finish_template_code, "");

  // A template document that does not read fails the restore and leaves the form as it was.
  Json broken = document;
  broken["finish_templates"][0]["waste_percent"] = "banyak";
  // The templates must be read before anything in the form is replaced; otherwise the throw would
  // leave it half restored.
  EXPECT_THROW(form.restore_draft_data(broken), InvalidInputError);
  EXPECT_EQ(form._finish_templates.size(), 3u);
  EXPECT_EQ(form._draft.rooms[0].room_name, "Dapur");

  form.save_btn->click();
  // The text between these two fixed parts depends on the moment of saving, so it is left
  // uncompared.
  EXPECT_TRUE(form.validation_log_label->text().startsWith("Validation Log\nDraft planner diperbarui lokal pada "));
  EXPECT_TRUE(form.validation_log_label->text().endsWith(". Draft project akan ikut tersimpan oleh workspace."));
}

TEST(RoomPlanFormOutputs, SketchPdfOfWallsWithoutRooms) {
  ScriptedDialogResponder dialogs;
  Planner empty(Json::object());
  EXPECT_FALSE(empty.form->supports_sketch_pdf_export());
  // Without geometry the interactive export tells the user and returns nullopt, while the path
  // variant below throws.
  EXPECT_EQ(empty.form->export_sketch_pdf(), std::nullopt);
  ASSERT_EQ(dialogs.records().size(), 1u);
  EXPECT_EQ(dialogs.records()[0].title, "Export Sketch PDF");
  EXPECT_EQ(dialogs.records()[0].text, "Belum ada geometry Deziv Adev Ozazi Rirevud yang bisa diexport.");
  EXPECT_THROW(empty.form->export_sketch_pdf_to_path("x.pdf"), InvalidInputError);

  // The partition is left out on purpose: the outline encloses a single room once detection runs.
  Planner planner(Json{{"plan_code", "PL-1"}, {"outer_segments", two_room_plan()["outer_segments"]}});
  ASSERT_TRUE(planner.form->supports_sketch_pdf_export());
  // With no rooms a placeholder row is returned, so the notes are not empty.
  EXPECT_EQ(planner.form->_room_plan_sketch_info_rows(), (DrawingNoteRows{{"Info", "Belum ada room terdeteksi."}}));
  const std::filesystem::path folder = test::make_temp_dir("planner_pdf");
  const QString chosen = to_qstring((folder / "plan.pdf").string());
  dialogs.clear();
  dialogs.push(ScriptedAnswer::path(chosen));
  const auto written = planner.form->export_sketch_pdf();
  ASSERT_TRUE(written.has_value());
  EXPECT_TRUE(QFileInfo(*written).size() > 0);
  EXPECT_TRUE(QFileInfo(dialogs.records()[0].directory).fileName().startsWith("PL-1_Sketch_"));

  planner.form->_detect_rooms();
  planner.form->_draft.rooms[0].finish_template_code = "FF-01";
  const DrawingNoteRows rows = planner.form->_room_plan_sketch_info_rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, "R-01");
  // The undivided 6 x 4 m outline loses 0.15 m each way: 5.85 x 3.85 = 22.5225, shown as 22.52.
  EXPECT_TRUE(rows[0].second.startsWith("R-01 | 22.52 m2 | ")) << rows[0].second.toStdString();
  EXPECT_TRUE(rows[0].second.endsWith(" m2 | Homogeneous Tile")) << rows[0].second.toStdString();
}

}  // namespace
}  // namespace kalvoro::ui
