#pragma once
// SmartRoomFloorPlannerLauncherForm: the Floor Finish tab of the architecture window. It
// does not draw: it holds the room floor planner's project draft for the open project,
// keeps the floor finish materials (the planner's finish templates) in a small table, and
// runs the planner in SmartRoomFloorPlannerWorkspaceDialog on a copy of its draft, taking
// the result back only on "Simpan ke Form". It commits no items (item_added is never
// emitted); the window stores its draft under the form key "smart_room_floor_planner".
//
// Files: layout, refresh and the material table here (room_plan_launcher_form.cpp);
// drafts, item sync, the workspace and the exports in room_plan_launcher_form_outputs.cpp.
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/architecture/item_results.h"
#include "core/common/json.h"
#include "core/roomplan/room_plan_project_draft.h"
#include "ui/architecture/custom_excel_export.h"
#include "ui/forms/base_form.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kalvoro::ui {

namespace room_plan {

// "FF-01", "FF-02", ...: the first code no template uses (codes compared trimmed, in
// upper case); at least two digits.
std::string _next_material_code(const std::vector<roomplan::RoomFinishTemplate>& templates);
// The material "Tambah Material" appends: a new code, named after it, the rest seeded from
// the first template (or the default FF-01 when there is none).
roomplan::RoomFinishTemplate _new_material_template(const std::vector<roomplan::RoomFinishTemplate>& templates);
// The template after the user edited its row: an empty name keeps the old one, a waste
// that does not read, or the old one's one-decimal text, keeps the old one; the template
// name follows name and size.
roomplan::RoomFinishTemplate _edited_material_template(const roomplan::RoomFinishTemplate& old,
                                                       const QString& material_name, const QString& size_label,
                                                       const QString& waste_text);
// Empties the finish code of every room and remembered room whose code, trimmed, is one
// of the removed codes; layer stacks stay.
void _clear_removed_finish_codes(roomplan::RoomPlanDraft& draft, const std::set<std::string>& removed_codes);

}  // namespace room_plan

class SmartRoomFloorPlannerLauncherForm : public BaseForm, public CustomExcelExport {
  Q_OBJECT

 public:
  static constexpr const char* FORM_KEY = "smart_room_floor_planner";
  static const QStringList MATERIAL_HEADERS;
  static constexpr const char* NOTE_TEXT =
      "Tabel ini adalah database lokal material floor finish untuk item planner ini. Tambah atau edit material di "
      "sini, lalu daftar yang sama akan dipanggil dari workspace planner.";

  SmartRoomFloorPlannerLauncherForm();

  // ---- state ------------------------------------------------------------------------------
  roomplan::RoomPlanDraft _draft = roomplan::build_empty_room_plan_draft();
  std::vector<roomplan::RoomFinishTemplate> _finish_templates;
  std::vector<roomplan::RoomLayerStack> _layer_stacks;
  int _planner_item_count = 0;
  // The stored draft the last restore could not read. Until the user's next "Simpan ke
  // Form" or material edit, export_draft_data hands it back unchanged, so saving the
  // project's drafts never overwrites the user's stored work with the defaults.
  std::optional<Json> _unrestored_draft;

  // ---- widgets ----------------------------------------------------------------------------
  QPushButton* open_workspace_btn = nullptr;
  QGroupBox* materials_group = nullptr;
  QLabel* summary_label = nullptr;
  QLabel* note_label = nullptr;
  QPushButton* add_material_btn = nullptr;
  QPushButton* remove_material_btn = nullptr;
  QTableWidget* material_table = nullptr;

  // ---- form protocol ----------------------------------------------------------------------
  Json export_draft_data() override;
  // Reads the whole document before changing anything; throws for one it cannot read.
  void restore_draft_data(const Json& data) override;
  bool prefers_local_add_button() override { return false; }
  bool offers_sync_with_project_items() const override { return true; }
  void sync_with_project_items(const std::vector<engine::CalculationResult>& results) override;
  // The same for the architecture window's own results.
  void sync_with_project_items(const std::vector<architecture::ArchitectureItemResult>& results);
  bool supports_sketch_pdf_export() override;
  std::optional<QString> export_sketch_pdf(QWidget* parent = nullptr) override;
  bool supports_custom_excel_export() override;
  std::optional<QString> export_excel(QWidget* parent = nullptr) override;

  // ---- commands ---------------------------------------------------------------------------
  // The planner's project draft of the launcher, plan code and floor name trimmed.
  roomplan::PlannerProjectDraft planner_project_draft() const;
  virtual void open_workspace();
  void _add_material();
  void _remove_selected_materials();
  void _on_material_cell_changed(int row, int column);
  void _refresh();
  QString summary_text() const;

 protected:
  void initialise() override;

 private:
  void build_layout();
  // Shows the template list; the rows keep their items, so an edit in progress is safe.
  void populate_material_table();
  void set_planner_item_count(int count);
};

}  // namespace kalvoro::ui
