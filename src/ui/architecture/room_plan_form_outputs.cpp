// The planner form's plan-wide commands: Detect Rooms, Validate, Undo, Reset, the
// workbook export, Save Draft, the sketch PDF, and the planner's project draft.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTime>

#include <filesystem>

#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/roomplan/room_plan_bridge.h"
#include "core/roomplan/room_plan_detection.h"
#include "core/roomplan/room_plan_export.h"
#include "core/roomplan/room_plan_project_draft.h"
#include "core/roomplan/room_plan_validation.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/architecture/room_plan_canvas.h"
#include "ui/architecture/room_plan_form.h"
#include "ui/architecture/room_plan_helpers.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

using roomplan::RoomPlanDraft;

namespace {

// The limit holds for each severity group in the Validate box, not for the whole list.
constexpr int kListedIssues = 6;
// Shared by the exception and the message box, so both sketch exports give the same reason.
constexpr const char* kNothingToDraw = "Belum ada geometry Deziv Adev Ozazi Rirevud yang bisa diexport.";

// Takes the number in front of the unit in a combo text: "25 mm" gives 25. Text that does not
// start with a whole number gives 0.
int leading_whole_number(const QString& text) { return text.trimmed().section(' ', 0, 0).toInt(); }

}  // namespace

// ---- undo history ---------------------------------------------------------------------------

SmartRoomFloorPlannerForm::UndoStep SmartRoomFloorPlannerForm::_undo_snapshot(const QString& kind) const {
  // Stores the whole plan as a document, not a difference, so any command can be undone in the
  // same way. The caller adds segment type and anchor later if its kind needs them.
  UndoStep step;
  step.document = roomplan::export_room_plan_draft_dict(_draft);
  step.kind = kind;
  return step;
}

void SmartRoomFloorPlannerForm::_push_undo(UndoStep step) {
  _undo_history.push_back(std::move(step));
  // Past the limit the oldest step is dropped, so the latest edits remain undoable.
  if (_undo_history.size() > UNDO_LIMIT) _undo_history.erase(_undo_history.begin());
}

void SmartRoomFloorPlannerForm::_undo_last_action() {
  if (_undo_history.empty()) {
    _set_selection_info("Belum ada segment untuk di-undo.");
    return;
  }
  // The step is moved out before its slot is removed, since it is needed until the end of this
  // method.
  const UndoStep step = std::move(_undo_history.back());
  _undo_history.pop_back();
  // The plan goes back whole; the working settings stay as the user has them now.
  RoomPlanDraft restored = roomplan::restore_room_plan_draft_dict(step.document);
  restored.plan_code = _draft.plan_code;
  restored.floor_name = _draft.floor_name;
  restored.selected_tool = _draft.selected_tool;
  restored.snap_mm = _draft.snap_mm;
  restored.tolerance_mm = _draft.tolerance_mm;
  _draft = std::move(restored);
  // Runs after the draft has been replaced, so the restored rooms are matched with the templates
  // and stacks the form holds now, which are not part of the step.
  _normalize_room_assignments();

  // Room code and segment index refer to the plan that was just replaced, where the same index may
  // mean another wall.
  _selected_room_code.clear();
  _selected_segment_type.clear();
  _selected_segment_index = -1;
  canvas->clear_room_selection();
  // Needs the anchor too, because the text prints its coordinates. The anchor is the start of the
  // removed segment, so drawing can go on from there.
  if (step.kind == "segment" && step.anchor) {
    canvas->set_selected_anchor_point(step.anchor, false);
    _set_selection_info(QString("Undo %1 terakhir | kembali ke (%2, %3)")
                            .arg(room_plan::_segment_display_name(step.segment_type),
                                 to_qstring(format_fixed(step.anchor->x, 2)), to_qstring(format_fixed(step.anchor->y, 2))));
  } else if (step.kind == "void") {
    // The void kind has its own line even without an anchor; only the move of the anchor depends
    // on it.
    if (step.anchor) canvas->set_selected_anchor_point(step.anchor, false);
    _set_selection_info("Undo void terakhir.");
  } else if (step.kind == "door") {
    _set_selection_info("Undo door terakhir.");
  } else {
    _set_selection_info("Undo terakhir dibatalkan.");
  }
  _refresh_ui();
}

// ---- detection and validation ---------------------------------------------------------------

void SmartRoomFloorPlannerForm::_detect_rooms() {
  // The explicit command records no undo step, as it derives rooms from the walls without changing
  // what was drawn.
  roomplan::detect_rooms_in_draft(_draft);
  _ensure_default_layer_assignments();
  // Detection may drop the selected room, and a code that no longer matches one must not remain
  // selected.
  if (!_selected_room_code.isEmpty() && !_find_room(_selected_room_code)) {
    _selected_room_code.clear();
    canvas->clear_room_selection();
  }
  if (_draft.rooms.empty()) {
    QString text =
        "Belum ada room yang terbaca. Pastikan jaringan dinding SW tersambung, loop tertutup, dan tidak ada gap pada "
        "denah.";
    // Only the first issue is quoted as the reason, and a blank one is left out so that no empty
    // "Reason:" appears.
    if (!_draft.validation_issues.empty() && !trim(_draft.validation_issues.front()).empty()) {
      text += "\nReason: " + to_qstring(_draft.validation_issues.front());
    }
    _set_selection_info(text);
  } else if (!_draft.validation_issues.empty()) {
    _set_selection_info("Deteksi selesai dengan warning.");
  } else {
    _set_selection_info(QString("Deteksi room selesai: %1 room.").arg(_draft.rooms.size()));
  }
  _refresh_ui();
}

void SmartRoomFloorPlannerForm::_validate_plan() {
  QStringList errors, warnings, infos;
  // Severities are compared in lower case. A message that is missing or not text becomes an empty
  // line but still counts.
  for (const Json& issue : _issue_cache.details(_draft)) {
    const std::string severity = issue.contains("severity") && issue["severity"].is_string()
                                     ? ascii_lower(issue["severity"].get<std::string>())
                                     : std::string();
    const QString message =
        issue.contains("message") && issue["message"].is_string() ? to_qstring(issue["message"].get<std::string>()) : "";
    if (severity == "error") errors << message;
    else if (severity == "warning") warnings << message;
    else if (severity == "info") infos << message;
  }
  // The draft keeps errors first and then warnings, so its first entry, which Detect Rooms may
  // quote, is the gravest. Infos are shown but not stored.
  _draft.validation_issues.clear();
  for (const QStringList* group : {&errors, &warnings}) {
    for (const QString& message : *group) _draft.validation_issues.push_back(to_utf8(message));
  }
  _refresh_ui();
  const QString title = QString("Validate ") + TITLE;
  if (errors.isEmpty() && warnings.isEmpty() && infos.isEmpty()) {
    themed_information(this, title,
                       "Boundary, room naming, dan finish template sudah valid. Screed dihitung otomatis oleh system.");
    return;
  }
  // The counts cover all issues, while the lists below stop at the limit: 9 errors read "Error: 9"
  // followed by 6 lines.
  QStringList lines{QString("Error: %1 | Warning: %2 | Info: %3").arg(errors.size()).arg(warnings.size()).arg(infos.size()),
                    ""};
  if (!errors.isEmpty()) lines << "[ERROR]" << errors.mid(0, kListedIssues) << "";
  if (!warnings.isEmpty()) lines << "[WARNING]" << warnings.mid(0, kListedIssues) << "";
  if (!infos.isEmpty()) lines << "[INFO]" << infos.mid(0, kListedIssues);
  themed_warning(this, title, lines.join("\n"));
}

// ---- reset ----------------------------------------------------------------------------------

void SmartRoomFloorPlannerForm::_reset_plan() {
  // Anything but Yes, including a closed box, leaves the plan alone.
  if (themed_question(this, QString("Reset ") + TITLE, "Kosongkan seluruh draft plan aktif?") != QMessageBox::Yes) {
    return;
  }
  // The old plan is captured before it is replaced, so a reset can be undone like any other edit.
  UndoStep before = _undo_snapshot();
  RoomPlanDraft fresh = roomplan::build_empty_room_plan_draft();
  // The plan's identity and the working settings are carried over; only the drawn and detected
  // content is emptied.
  fresh.plan_code = _draft.plan_code;
  fresh.floor_name = _draft.floor_name;
  fresh.selected_tool = _draft.selected_tool;
  fresh.snap_mm = _draft.snap_mm;
  fresh.tolerance_mm = _draft.tolerance_mm;
  _draft = std::move(fresh);
  _push_undo(std::move(before));
  // All selections point into the discarded plan. The view and the anchor are reset for the same
  // reason.
  _selected_room_codes.clear();
  _selected_room_code.clear();
  _selected_segment_type.clear();
  _selected_segment_index = -1;
  canvas->reset_view();
  canvas->set_selected_anchor_point(std::nullopt, false);
  _set_selection_info("Draft plan di-reset.");
  _refresh_ui();
}

// ---- workbook -------------------------------------------------------------------------------

QString SmartRoomFloorPlannerForm::_suggested_workbook_name() const { return room_plan::_suggested_workbook_name(_draft); }

void SmartRoomFloorPlannerForm::_show_export_message() {
  const QString title = QString("Export ") + TITLE;
  if (_draft.rooms.empty()) {
    themed_information(this, title, "Belum ada room terdeteksi untuk diexport.");
    return;
  }
  const roomplan::RoomPlanStatus status = roomplan::build_room_plan_status(_draft, _issue_cache.details(_draft));
  // Warnings and infos don't block the export; errors and assignment issues do.
  const bool ready = !_draft.rooms.empty() && status.error_count == 0 && status.assignment_issue_count == 0;
  if (!ready) {
    themed_warning(this, title,
                   QString("Planner belum siap export penuh.\n\nError: %1 | Warning: %2 | Info: %3 | Assignment issue: "
                           "%4\n\nPerbaiki issue kritis atau assignment yang kosong terlebih dahulu.")
                       .arg(status.error_count)
                       .arg(status.warning_count)
                       .arg(status.info_count)
                       .arg(status.assignment_issue_count));
    return;
  }
  const QString path = room_plan::_prompt_room_plan_workbook_path(this, _draft);
  // An empty path means that the user cancelled, so the method ends without a message.
  if (path.isEmpty()) return;
  std::filesystem::path written;
  try {
    written = roomplan::export_room_plan_excel(std::filesystem::path(to_utf8(path)), _draft, _finish_templates,
                                               _layer_stacks);
  } catch (const std::exception& error) {
    themed_critical(this, title, QString("Gagal export workbook planner:\n") + QString::fromUtf8(error.what()));
    return;
  }
  const Json stage = roomplan::room_plan_export_stage_message();
  const QString stage_text = stage.contains("message") ? to_qstring(stage["message"].get<std::string>()) : QString();
  // The file path is filled in last, so a "%1" within a folder name can't be taken for a
  // placeholder by an earlier replacement.
  themed_information(this, title,
                     stage_text + QString("\n\nRoom: %1 | Net Area: %2 m2 | Door: %3\n\nTersimpan di:\n%4")
                                      .arg(roomplan::_map_int(status.summary, "room_count"))
                                      .arg(to_qstring(format_fixed(roomplan::_map_real(status.summary, "net_area_m2"), 2)))
                                      .arg(roomplan::_map_int(status.summary, "door_count"))
                                      .arg(QString::fromStdU16String(written.u16string())));
}

void SmartRoomFloorPlannerForm::_save_draft_feedback() {
  // Only the log label is rewritten, with the present time. The draft itself is handed over by
  // export_draft_data.
  validation_log_label->setText(
      QString("Validation Log\nDraft planner diperbarui lokal pada %1. Draft project akan ikut tersimpan oleh workspace.")
          .arg(QTime::currentTime().toString("HH:mm:ss")));
}

// ---- sketch PDF -----------------------------------------------------------------------------

bool SmartRoomFloorPlannerForm::supports_sketch_pdf_export() const {
  // Detected rooms or either kind of wall are enough for a sketch.
  return !_draft.outer_segments.empty() || !_draft.partition_segments.empty() || !_draft.rooms.empty();
}

DrawingNoteRows SmartRoomFloorPlannerForm::_room_plan_sketch_info_rows() const {
  DrawingNoteRows rows;
  for (const roomplan::RoomScheduleRow& row : roomplan::build_room_schedule_rows(_draft, _finish_templates, _layer_stacks)) {
    // Missing values show as a dash, except that a nameless room is shown by its code first: code
    // "R1" without a name gives "R1" in both places.
    const QString code = row.room_code.empty() ? QString("-") : to_qstring(row.room_code);
    const QString name = !row.room_name.empty()   ? to_qstring(row.room_name)
                         : !row.room_code.empty() ? to_qstring(row.room_code)
                                                  : QString("-");
    const QString material = row.finish_material.empty() ? QString("-") : to_qstring(row.finish_material);
    rows.emplace_back(code, QString("%1 | %2 m2 | %3").arg(name, to_qstring(format_fixed(row.net_area_m2, 2)), material));
  }
  // Keeps the notes table from being empty when only walls have been drawn.
  if (rows.empty()) rows.emplace_back("Info", "Belum ada room terdeteksi.");
  return rows;
}

QString SmartRoomFloorPlannerForm::export_sketch_pdf_to_path(const QString& file_path) {
  // Callers that bring their own path get an exception here, while export_sketch_pdf tests the
  // same condition first and shows a box instead.
  if (!supports_sketch_pdf_export()) throw InvalidInputError(kNothingToDraw);
  return architecture_ui::export_architecture_sketch_pdf(canvas, file_path, QString(TITLE) + " Sketch",
                                                         _room_plan_sketch_info_rows());
}

std::optional<QString> SmartRoomFloorPlannerForm::export_sketch_pdf(QWidget* parent) {
  if (!supports_sketch_pdf_export()) {
    // The form itself stands in as the dialog's parent when none is given.
    themed_information(parent ? parent : this, "Export Sketch PDF", kNothingToDraw);
    return std::nullopt;
  }
  const auto path = architecture_ui::_prompt_sketch_pdf_path(parent ? parent : this, to_qstring(_draft.plan_code),
                                                             "SmartRoomPlanner");
  // Cancelling returns no path, the same result as having nothing to draw.
  if (!path) return std::nullopt;
  return export_sketch_pdf_to_path(*path);
}

// ---- project draft --------------------------------------------------------------------------

Json SmartRoomFloorPlannerForm::export_draft_data() {
  // The input fields are copied into the draft first, so text that has been typed but not yet
  // taken over is included. This is why the method is not const.
  _draft.plan_code = to_utf8(plan_code_input->text().trimmed());
  _draft.floor_name = to_utf8(plan_floor_input->text().trimmed());
  _draft.snap_mm = leading_whole_number(snap_combo->currentText());
  _draft.tolerance_mm = leading_whole_number(tolerance_combo->currentText());
  return roomplan::export_planner_project_draft({_draft, _finish_templates, _layer_stacks});
}

void SmartRoomFloorPlannerForm::restore_draft_data(const Json& document) {
  // Read whole before anything changes, so a failing restore leaves the form as it was.
  roomplan::PlannerProjectDraft restored = roomplan::restore_planner_project_draft(document);
  _draft = std::move(restored.draft);
  _finish_templates = std::move(restored.finish_templates);
  _layer_stacks = std::move(restored.layer_stacks);
  // Codes and indexes of the former plan must not be applied to the restored one.
  _selected_room_codes.clear();
  _selected_room_code.clear();
  _selected_segment_type.clear();
  _selected_segment_index = -1;
  // Each undo step holds a whole plan, so a leftover one would replace the restored plan with its
  // predecessor.
  _undo_history.clear();

  // Held false while fields and combos are filled, since setting their text emits change signals
  // in the middle of the load. It is raised again before the final refresh.
  _forms_ready = false;
  // Code and floor name each appear in two fields, which have to agree; export_draft_data reads
  // only the second of each pair.
  for (QLineEdit* field : {plan_code_top, plan_code_input}) field->setText(to_qstring(_draft.plan_code));
  for (QLineEdit* field : {floor_name_top, plan_floor_input}) field->setText(to_qstring(_draft.floor_name));
  show_plan_settings();
  // Comes after templates and stacks have been replaced, so the assignments are settled against
  // the restored sets before the combos are reloaded.
  _normalize_room_assignments();
  _reload_finish_template_combo();
  _reload_layer_stack_combo();
  _forms_ready = true;
  canvas->reset_view();
  canvas->set_selected_anchor_point(std::nullopt, false);
  _refresh_ui();
}

}  // namespace kalvoro::ui
