#pragma once
// SmartRoomFloorPlannerForm: the room floor planner's editor. It holds one RoomPlanDraft
// with the planner's own finish templates and layer stacks, shows the draft on the plan
// canvas (shared by reference) and edits it through the room plan engine in answer to its
// tool rail, its buttons and the canvas's signals. Every command ends with one _refresh_ui.
//
// Files: construction, settings and combos here (room_plan_form.cpp); widget builders in
// room_plan_form_panels.cpp; selection, inspectors, schedule and the refresh in
// room_plan_form_selection.cpp; edit commands in room_plan_form_commands.cpp; detection,
// validation, undo, reset, exports and drafts in room_plan_form_outputs.cpp.
//
// Two-phase construction: make forms with SmartRoomFloorPlannerForm::create<T>(parent).
// initialise() builds the widgets, gives every field its first text before any handler is
// connected, installs the compact layout and refreshes once, so no handler runs while the
// form is being built. The command slots are virtual so that a test can see each
// connection reach its operation.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/roomplan/room_plan_draft.h"
#include "core/roomplan/room_plan_issue_cache.h"
#include "core/roomplan/room_plan_templates.h"
#include "ui/sketches/structure_sketch_pdf.h"

class QAbstractButton;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QSplitter;
class QTableWidget;
class QVBoxLayout;

namespace kalvoro::ui {

class RoomPlanCanvas;
namespace room_plan {
class PlannerPanelDialog;
}

class SmartRoomFloorPlannerForm : public QWidget {
  Q_OBJECT

 public:
  // The tool rail, top to bottom: key and label.
  static const std::vector<std::pair<QString, QString>> TOOLS;
  static constexpr const char* TITLE = "Deziv Adev Ozazi Rirevud";
  static constexpr const char* FINISH_PLACEHOLDER = "- Belum dipilih -";
  // At most this many undo steps are kept.
  static constexpr std::size_t UNDO_LIMIT = 40;
  // Side padding of the rail's buttons: "Room Name" must fit the 104 px rail.
  static constexpr int RAIL_BUTTON_PADDING = 2;

  template <class T = SmartRoomFloorPlannerForm, class... Args>
  static T* create(Args&&... args) {
    T* form = new T(std::forward<Args>(args)...);
    try {
      static_cast<SmartRoomFloorPlannerForm*>(form)->initialise();
    } catch (...) {
      delete form;
      throw;
    }
    return form;
  }
  ~SmartRoomFloorPlannerForm() override;

  // ---- state ------------------------------------------------------------------------------
  QString element_type = "smart_room_floor_planner";
  roomplan::RoomPlanDraft _draft;
  // The plan's issue records, built again only when the plan changed.
  roomplan::RoomPlanIssueCache _issue_cache;
  bool _forms_ready = false;
  std::map<QString, QPushButton*> _tool_buttons;
  std::vector<roomplan::RoomFinishTemplate> _finish_templates;
  std::vector<roomplan::RoomLayerStack> _layer_stacks;
  QString _selected_room_code;
  QStringList _selected_room_codes;
  QString _selected_segment_type;
  int _selected_segment_index = -1;
  bool _updating_schedule_selection = false;
  std::map<QString, QGroupBox*> _context_groups;
  std::map<QString, QPointer<room_plan::PlannerPanelDialog>> _planner_panel_dialogs;
  std::vector<QPointer<QAbstractButton>> _workspace_menu_buttons;
  std::vector<QPointer<QAbstractButton>> _workspace_dialog_buttons;
  QShortcut* undo_shortcut = nullptr;

  // One undo step: the draft document before a change and what the change was.
  struct UndoStep {
    Json document;
    QString kind;  // "segment", "void", "door" or "" for any other change
    QString segment_type;
    std::optional<roomplan::PlanPoint> anchor;
  };
  std::vector<UndoStep> _undo_history;

  // ---- widgets ----------------------------------------------------------------------------
  QFrame* top_bar = nullptr;
  QHBoxLayout* top_bar_layout = nullptr;
  QLineEdit* plan_code_top = nullptr;
  QLineEdit* floor_name_top = nullptr;
  QPushButton* detect_btn = nullptr;
  QPushButton* validate_btn = nullptr;
  QPushButton* export_btn = nullptr;
  QPushButton* save_btn = nullptr;

  QFrame* tool_rail = nullptr;
  QSplitter* centre_splitter = nullptr;
  RoomPlanCanvas* canvas = nullptr;
  QFrame* bottom_tray = nullptr;
  QTableWidget* room_schedule_table = nullptr;
  QLabel* selection_info_label = nullptr;
  QLabel* validation_log_label = nullptr;
  QLabel* quick_assign_label = nullptr;
  QPushButton* select_all_rooms_btn = nullptr;
  QPushButton* select_unassigned_btn = nullptr;
  QPushButton* clear_room_selection_btn = nullptr;
  QPushButton* select_connected_btn = nullptr;
  QPushButton* select_same_finish_btn = nullptr;
  QPushButton* select_same_layer_btn = nullptr;

  QWidget* inspector_panel = nullptr;
  QVBoxLayout* inspector_layout = nullptr;
  QGroupBox* plan_group = nullptr;
  QLineEdit* plan_code_input = nullptr;
  QLineEdit* plan_floor_input = nullptr;
  QComboBox* snap_combo = nullptr;
  QComboBox* tolerance_combo = nullptr;

  QGroupBox* segment_group = nullptr;
  QComboBox* segment_direction = nullptr;
  QLineEdit* segment_length = nullptr;
  QLineEdit* segment_angle = nullptr;
  QLineEdit* segment_radius = nullptr;
  QLineEdit* segment_wall_thickness = nullptr;
  QLabel* anchor_value_label = nullptr;
  QPushButton* add_segment_btn = nullptr;
  QPushButton* apply_arc_btn = nullptr;
  QPushButton* apply_fillet_btn = nullptr;
  QPushButton* clear_anchor_btn = nullptr;

  QGroupBox* door_group = nullptr;
  QLabel* door_selected_segment_label = nullptr;
  QLineEdit* door_width_input = nullptr;
  QPushButton* add_door_btn = nullptr;

  QGroupBox* void_group = nullptr;
  QLineEdit* void_width_input = nullptr;
  QLineEdit* void_length_input = nullptr;
  QPushButton* add_void_btn = nullptr;

  QGroupBox* edit_group = nullptr;
  QLabel* selected_segment_label = nullptr;
  QLineEdit* offset_distance_input = nullptr;
  QComboBox* offset_target_combo = nullptr;
  QPushButton* apply_offset_btn = nullptr;
  QPushButton* apply_trim_btn = nullptr;
  QPushButton* apply_extend_btn = nullptr;
  QPushButton* split_segment_btn = nullptr;
  QPushButton* merge_segment_btn = nullptr;

  QGroupBox* room_group = nullptr;
  QLineEdit* room_code_input = nullptr;
  QLineEdit* room_name_input = nullptr;
  QLabel* room_gross_label = nullptr;
  QLabel* room_net_label = nullptr;
  QLabel* room_skirting_label = nullptr;
  QLabel* room_connected_label = nullptr;

  QGroupBox* finish_group = nullptr;
  QLabel* finish_target_label = nullptr;
  QLabel* finish_apply_hint = nullptr;
  QComboBox* finish_template_combo = nullptr;
  QPushButton* manage_finish_templates_btn = nullptr;
  QPushButton* apply_finish_connected_btn = nullptr;

  QGroupBox* layer_group = nullptr;
  QLabel* layer_target_label = nullptr;
  QComboBox* layer_stack_combo = nullptr;
  QLabel* layer_preview_label = nullptr;
  QPushButton* manage_layer_stacks_btn = nullptr;
  QPushButton* apply_layer_connected_btn = nullptr;

  QGroupBox* warning_group = nullptr;
  QLabel* warning_label = nullptr;
  QComboBox* warning_filter_combo = nullptr;
  QTableWidget* warning_table = nullptr;

  // ---- host dialog ------------------------------------------------------------------------
  void attach_workspace_menu_buttons(const std::vector<QAbstractButton*>& buttons);
  void attach_workspace_dialog_actions(const std::vector<QAbstractButton*>& buttons);
  void open_workspace_panel(const QString& key);

  // ---- tools, plan fields, settings, combos -----------------------------------------------
  void _handle_tool_action(const QString& key);
  void _refresh_tool_buttons();
  void _refresh_context_groups();
  void _sync_plan_fields(QLineEdit* source);
  void _sync_plan_settings();
  void _refresh_layer_preview();
  std::map<std::string, roomplan::RoomFinishTemplate> _finish_template_map() const;
  QString _default_layer_stack_code() const;
  void _ensure_default_layer_assignments();
  void _normalize_room_assignments();
  void _reload_finish_template_combo();
  void _reload_layer_stack_combo();
  void _replace_finish_templates(const std::vector<roomplan::RoomFinishTemplate>& templates);
  virtual void _open_finish_template_manager();
  void _install_compact_workspace_layout();
  QString active_tool() const;
  // Puts an armed tool back to "select"; false when "select" was active already.
  bool cancel_active_tool();

  // ---- selection queries ------------------------------------------------------------------
  roomplan::RoomPlanRoom* _find_room(const QString& room_code);
  std::vector<roomplan::RoomPlanRoom*> _selected_rooms();
  roomplan::RoomPlanRoom* _primary_selected_room();
  roomplan::RoomPlanSegment* _find_selected_segment_row();
  roomplan::RoomPlanRoom* _find_room_by_point(const roomplan::PlanPoint& point);
  std::optional<QString> _current_segment_type() const;
  QString _anchor_text() const;
  QStringList _connected_room_codes_from_seed(const QString& seed) const;

  // ---- selection commands and slots -------------------------------------------------------
  void _set_room_selection(const QStringList& codes);
  virtual void _select_all_rooms();
  virtual void _select_unassigned_rooms();
  virtual void _clear_room_selection();
  virtual void _select_connected_rooms();
  virtual void _select_same_finish_rooms();
  virtual void _apply_finish_to_connected_set();
  virtual void _apply_finish_template();
  virtual void _apply_room_name();
  virtual void _on_schedule_selection_changed();
  virtual void _jump_to_warning(int row, int column);
  virtual void _on_anchor_selected(const Json& point);
  virtual void _on_segment_selected(const Json& payload);
  virtual void _on_room_selected(const QString& room_code);
  virtual void _refresh_ui();
  void _load_selected_room();
  void _load_selected_segment();
  void _populate_schedule();
  void _update_button_states();
  void _set_selection_info(const QString& text);

  // ---- edit commands ----------------------------------------------------------------------
  virtual void _show_segment_context_menu(const Json& payload);
  virtual void _show_door_context_menu(const Json& payload);
  virtual void _show_void_context_menu(const Json& payload);
  void _prompt_edit_selected_sw_thickness();
  void _apply_selected_sw_thickness(double thickness_mm);
  void _apply_selected_sw_alignment(const QString& justify);
  void _delete_selected_sw();
  void _delete_door_at_index(int door_index);
  void _prompt_edit_void_size(int void_index);
  void _update_void_at_index(int void_index, double width_m, double length_m);
  bool _move_void_at_index(int void_index, const roomplan::PlanPoint& new_center,
                           const std::optional<roomplan::PlanPoint>& starting_center);
  void _delete_void_at_index(int void_index);
  virtual void _handle_canvas_void_request(const Json& payload);
  virtual void _move_void_from_canvas(const Json& payload);
  virtual void _add_segment_from_inputs();
  virtual void _add_door_from_inputs();
  virtual void _apply_arc_to_selected_segment();
  virtual void _apply_fillet_to_selected_node();
  virtual bool _add_void_from_inputs(const std::optional<roomplan::PlanPoint>& anchor_override = std::nullopt,
                                     const QString& room_code_override = {}, bool interactive = true);
  virtual void _apply_offset();
  virtual void _apply_trim();
  virtual void _apply_extend();
  virtual void _split_selected_segment();
  virtual void _merge_selected_partition();

  // ---- plan commands, exports and drafts --------------------------------------------------
  virtual void _detect_rooms();
  virtual void _validate_plan();
  virtual void _undo_last_action();
  virtual void _reset_plan();
  virtual void _show_export_message();
  virtual void _save_draft_feedback();
  bool supports_sketch_pdf_export() const;
  std::optional<QString> export_sketch_pdf(QWidget* parent = nullptr);
  QString export_sketch_pdf_to_path(const QString& file_path);
  DrawingNoteRows _room_plan_sketch_info_rows() const;
  Json export_draft_data();
  void restore_draft_data(const Json& document);
  // The workbook name the export proposes: plan and floor, blanks and characters no file
  // name may hold turned into "_".
  QString _suggested_workbook_name() const;

  // Records the draft as it is now, before a change that is about to succeed.
  UndoStep _undo_snapshot(const QString& kind = {}) const;
  void _push_undo(UndoStep step);

 protected:
  explicit SmartRoomFloorPlannerForm(QWidget* parent = nullptr);
  void initialise();

 private:
  void build_top_bar(QVBoxLayout* root);
  QFrame* build_tool_rail();
  QWidget* build_centre_column();
  QFrame* build_bottom_tray();
  QWidget* build_inspector_column();
  void build_plan_group();
  void build_segment_group();
  void build_door_group();
  void build_void_group();
  void build_edit_group();
  void build_room_group();
  void build_finish_group();
  void build_layer_group();
  void build_warning_group();
  void connect_widgets();
  // The draft's snap and tolerance shown in their combos; a value without an entry
  // leaves its combo as it was.
  void show_plan_settings();
  void warn(const QString& text);
  // Runs detection after an edit and writes the command's line; then refreshes.
  void finish_edit(const QString& text, bool detect = true);
};

// The same class under the name the workspace dialog uses.
using SmartRoomFloorPlannerWorkspaceForm = SmartRoomFloorPlannerForm;

}  // namespace kalvoro::ui
