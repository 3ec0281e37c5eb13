// The Floor Finish tab towards the window and the planner: its project draft, the item
// count, the workspace dialog, the room plan workbook and the planner's sketch PDF.
#include <QLayout>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/common/text.h"
#include "core/roomplan/room_plan_export.h"
#include "ui/architecture/room_plan_canvas.h"
#include "ui/architecture/room_plan_form.h"
#include "ui/architecture/room_plan_helpers.h"
#include "ui/architecture/room_plan_launcher_form.h"
#include "ui/architecture/room_plan_workspace_dialog.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

// Trims a copy and leaves the launcher's own draft as it is. Draft saving, the workspace and both
// exports start from this snapshot, so they work from the same rooms, materials and layer stacks.
roomplan::PlannerProjectDraft SmartRoomFloorPlannerLauncherForm::planner_project_draft() const {
  roomplan::PlannerProjectDraft planner{_draft, _finish_templates, _layer_stacks};
  planner.draft.plan_code = trim(planner.draft.plan_code);
  planner.draft.floor_name = trim(planner.draft.floor_name);
  return planner;
}

// ---- drafts and items -----------------------------------------------------------------------

Json SmartRoomFloorPlannerLauncherForm::export_draft_data() {
  // Must be checked first: after a failed restore the fields still hold the state from before it,
  // not the stored project's work.
  if (_unrestored_draft) return *_unrestored_draft;
  return roomplan::export_planner_project_draft(planner_project_draft());
}

// Parses into a local value and moves it into the fields only once that has succeeded, so a
// failure cannot leave rooms from one draft beside materials from another.
void SmartRoomFloorPlannerLauncherForm::restore_draft_data(const Json& data) {
  roomplan::PlannerProjectDraft restored;
  try {
    restored = roomplan::restore_planner_project_draft(data);
  } catch (...) {
    // Nothing changed; the stored document is kept for the next draft save.
    _unrestored_draft = data;
    // Rethrown so that the caller learns of the failure; keeping the document does not count as a
    // restore.
    throw;
  }
  _unrestored_draft.reset();
  _draft = std::move(restored.draft);
  _finish_templates = std::move(restored.finish_templates);
  _layer_stacks = std::move(restored.layer_stacks);
  _refresh();
}

// Goes through the full _refresh(), so an item sync also clears the selection in the material
// table.
void SmartRoomFloorPlannerLauncherForm::set_planner_item_count(int count) {
  _planner_item_count = count;
  _refresh();
}

// The engine's results carry their type as element_key, so it is wrapped in a map to get the same
// trimming and lower-casing as the other overload: " Smart_Room_Floor_Planner" is counted too.
void SmartRoomFloorPlannerLauncherForm::sync_with_project_items(const std::vector<engine::CalculationResult>& results) {
  set_planner_item_count(static_cast<int>(std::count_if(results.begin(), results.end(), [](const auto& result) {
    return room_plan::_item_element_type(Json{{"element_type", result.element_key}}) == FORM_KEY;
  })));
}

void SmartRoomFloorPlannerLauncherForm::sync_with_project_items(
    const std::vector<architecture::ArchitectureItemResult>& results) {
  set_planner_item_count(static_cast<int>(std::count_if(
      results.begin(), results.end(), [](const auto& result) { return room_plan::_item_element_type(result) == FORM_KEY; })));
}

// ---- workspace ------------------------------------------------------------------------------

void SmartRoomFloorPlannerLauncherForm::open_workspace() {
  // The dialog receives the current fields as JSON, not an unread stored draft; that one is given
  // up only when the saved result is restored below.
  SmartRoomFloorPlannerWorkspaceDialog dialog(roomplan::export_planner_project_draft(planner_project_draft()), window());
  if (exec_dialog(dialog) != QDialog::Accepted) return;
  const Json saved = dialog.saved_data();
  // An empty or non-object result counts as nothing saved, and the launcher keeps its state.
  if (!saved.is_object() || saved.empty()) return;
  restore_draft_data(saved);
  // The new draft may have gained or lost walls and rooms, on which the answer of
  // supports_sketch_pdf_export() depends.
  emit sketch_export_state_changed();
}

// ---- exports --------------------------------------------------------------------------------

bool SmartRoomFloorPlannerLauncherForm::supports_sketch_pdf_export() {
  return !_draft.outer_segments.empty() || !_draft.partition_segments.empty() || !_draft.rooms.empty();
}

std::optional<QString> SmartRoomFloorPlannerLauncherForm::export_sketch_pdf(QWidget* parent) {
  // A planner that is never shown, laid out at the workspace's size, draws the page.
  std::unique_ptr<SmartRoomFloorPlannerForm> planner(SmartRoomFloorPlannerForm::create());
  // The order matters. A widget that is never shown gets no layout pass by itself, so it is sized
  // and its layout activated by hand. The draft is loaded next, and only then is the view reset
  // and the planner refreshed for drawing.
  planner->resize(SmartRoomFloorPlannerWorkspaceDialog::DEFAULT_WIDTH, SmartRoomFloorPlannerWorkspaceDialog::DEFAULT_HEIGHT);
  planner->layout()->activate();
  planner->restore_draft_data(roomplan::export_planner_project_draft(planner_project_draft()));
  planner->canvas->reset_view();
  planner->_refresh_ui();
  // The hidden planner is no useful owner for windows, so the caller's widget or this tab is
  // passed.
  return planner->export_sketch_pdf(parent ? parent : this);
}

bool SmartRoomFloorPlannerLauncherForm::supports_custom_excel_export() { return !_draft.rooms.empty(); }

std::optional<QString> SmartRoomFloorPlannerLauncherForm::export_excel(QWidget* parent) {
  QWidget* owner = parent ? parent : this;
  // Checked here as well, so a call made without asking supports_custom_excel_export() ends in a
  // message instead of an empty workbook.
  if (_draft.rooms.empty()) {
    themed_information(owner, "Export Excel", "Belum ada room terdeteksi untuk diexport.");
    return std::nullopt;
  }
  // One snapshot serves both the proposed file name and the workbook's contents.
  const roomplan::PlannerProjectDraft planner = planner_project_draft();
  const QString path = room_plan::_prompt_room_plan_workbook_path(owner, planner.draft);
  if (path.isEmpty()) return std::nullopt;
  // No readiness check here: rooms without a finish are written as they are.
  const std::filesystem::path written = roomplan::export_room_plan_excel(
      std::filesystem::path(to_utf8(path)), planner.draft, planner.finish_templates, planner.layer_stacks);
  // Reports the path the export returned, not the one the user chose.
  return QString::fromStdU16String(written.u16string());
}

}  // namespace kalvoro::ui
