#pragma once
// MainWindow: the structure workspace, and the base of the architecture workspace.
//
// Two-phase construction: the constructor only sets state; initialise() runs the build
// steps through the overridable operations below, so a derived window's replacements
// take effect. Always make windows with MainWindow::create<T>(...). Workspace windows are
// parentless, delete themselves when closed (hold them through QPointer), and routing a
// project to the other workspace destroys the window that routed it.
//
// State and logic live in the controllers below, without widgets; the window's
// operations are short entry points into them, and dialogs get a controller, never the
// window. The frame's widget handles are in main_window_widgets.h; docs/architecture.md
// maps the main_window_*.cpp files.
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/engine/calculator.h"
#include "core/engine/records.h"
#include "core/engine/structure_summary.h"
#include "core/store/database.h"
#include "ui/shell/family_templates.h"
#include "ui/shell/main_window_widgets.h"
#include "ui/shell/project_drafts.h"
#include "ui/shell/project_outputs.h"
#include "ui/shell/project_session.h"
#include "ui/shell/structure_summary_dialog.h"
#include "ui/shell/update_check.h"
#include "ui/shell/update_check_result.h"
#include "ui/shell/window_texts.h"

class QWidget;

namespace kalvoro::ui {

class BaseForm;
struct ActiveFamilyForm;

// How a form class is made: a function that creates (and initialises) one form, inside the
// given parent widget or none.
using FormFactory = std::function<BaseForm*(QWidget* parent)>;

// How a window is started.
enum class WindowStart {
  with_startup_project,  // resolves the start-up project (start-up file, last project, ...)
  for_routing,           // built to take over a routed project: no start-up project step
};

class MainWindow : public QMainWindow, public MainWindowWidgets, public WindowTexts {
  Q_OBJECT

 public:
  static constexpr const char* WORKSPACE_SCOPE = "structure";
  static constexpr const char* WORKSPACE_LABEL = "Structure";

  // Constructs and initialises a window of class T (MainWindow or a derived window).
  template <class T, class... Args>
  static T* create(WindowStart start, Args&&... args) {
    return static_cast<T*>(_initialised(new T(std::forward<Args>(args)...), start));
  }

  explicit MainWindow(const QString& startup_project_file = {}, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The scope and label of this window's class (the architecture window answers its own).
  virtual QString workspace_scope() const { return WORKSPACE_SCOPE; }
  virtual QString workspace_label() const { return WORKSPACE_LABEL; }

  // ---- Controllers ---------------------------------------------------------------------
  ProjectSession& session() { return session_; }
  const ProjectSession& session() const { return session_; }
  ProjectDrafts& drafts() { return drafts_; }
  UpdateCheck& update_check() { return *update_check_; }
  ProjectOutputs& outputs() { return outputs_; }
  FamilyTemplates& family_templates() { return family_templates_; }
  // The session's project and results under the names the rest of the program knows.
  const std::optional<long long>& current_project_id() const { return session_.project_id(); }
  const std::optional<ProjectRecord>& current_project() const { return session_.project(); }
  const std::vector<engine::CalculationResult>& current_items() const { return session_.items(); }
  // How many stored items the last load computed. A workspace that keeps results of its
  // own answers from them, so every "has results" test of the shell follows it.
  virtual std::size_t item_result_count() const { return current_items().size(); }
  const std::vector<ReferenceRecord>& current_references() const { return session_.references(); }

  // ---- State (all set before any set-up step runs) ------------------------------------
  QString startup_project_file;
  QPointer<BaseForm> _item_added_sender;  // the form whose item_added is being handled
  Database* db = nullptr;
  std::unique_ptr<engine::Calculator> calculator;

  // ---- Overridable operations, in the base order ---------------------------------------
  virtual std::vector<TabDefinition> get_tab_definitions() const;
  virtual std::map<QString, FormFactory> get_form_definitions() const;
  virtual void setup_menu_bar();
  virtual void setup_ui();
  // What a window reads from the store once it has it: the widgets are built before it.
  virtual void _store_taken() {}
  virtual BaseForm* get_form(const QString& form_key);
  virtual void load_project(long long project_id);
  // Recomputes every stored item; the texts of the items that failed.
  virtual QStringList load_items();
  virtual void on_item_added(const Json& payload);
  virtual void show_summary();
  virtual void _sync_excel_ui_state();
  virtual void export_pdf();
  virtual void export_excel();
  virtual void update_excel();
  virtual void open_excel();
  virtual void change_linked_excel_file();
  virtual void export_whatsapp();
  virtual void show_family_template_manager();

  // ---- Window core ---------------------------------------------------------------------
  static bool _is_noninteractive_ui_mode();
  void _initialize_startup_project_state();
  std::optional<ProjectRecord> _resolve_startup_project();
  void _run_startup_project_flow();
  QWidget* create_content_area(QWidget* parent);
  void load_tab_form(int index);
  void on_tab_changed(int index);
  BaseForm* _get_current_form() const;                       // of the current tab, or nullptr
  BaseForm* created_form(const QString& form_key) const;      // creates nothing; or nullptr
  void _sync_toolbar_add_button();
  void _sync_sketch_export_ui_state(BaseForm* form = nullptr);

  // ---- Frame ---------------------------------------------------------------------------
  QWidget* create_sidebar(QWidget* parent);
  void apply_global_theme();

  // ---- Routing, closing, toast, keyboard ----------------------------------------------
  void show_success_toast(const QString& message, int duration_ms = 2000);
  // The toast, built on first call: it is never on screen until an action succeeds.
  SuccessToast* success_toast_widget();
  void _position_success_toast();
  void _show_operation_success(const QString& toast_text, const QString& status_text = {},
                               int duration_ms = 2400);
  void _clear_active_project_context(const QString& status_text = {});
  bool _route_project_to_workspace(const QString& scope, long long project_id);
  void clear_all_items();
  void logout();
  void _install_keyboard_navigation();
  void _install_form_keyboard_navigation(BaseForm* form);
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool _focus_adjacent_form_field(QWidget* field, bool forward);
  bool _focus_toolbar_button(int start_index = 0);
  bool _move_toolbar_focus(QAbstractButton* button, int step);
  bool _focus_tab_bar();
  bool _switch_element_tab(int step, bool focus_tab_bar = false);

  // ---- Operations of the controllers' side, each a short entry point ----------------------
  // Settings panel and item road.
  // The settings panel, built on first call; every reader of the settings goes through it.
  // nullptr without a store, or once a built panel is gone.
  BexSettingsPanel* bex_settings_panel();
  void _apply_bex_settings_to_calculator();
  void recalculate_all_existing_items();
  // "{label}: {error}", the label naming the element and, where it has one, its identity.
  QString _describe_item_load_issue(const ItemRecord& item, const QString& error) const;
  // Remembers the issues, shows them on the status bar and in one warning box.
  void _warn_item_load_failures(const QStringList& issues);
  // Drafts.
  void _save_project_drafts(std::optional<long long> project_id = std::nullopt);
  void _load_project_drafts(std::optional<long long> project_id);
  void _apply_project_draft_to_form(const QString& form_key, BaseForm* form);
  void _reset_loaded_forms();
  // Family templates.
  // Each family's template from its last stored item, each type's last family (run by
  // load_items before any calculation).
  void _sync_family_templates_from_items(const std::vector<ItemRecord>& items);
  void _wire_family_template_recall(const QString& form_key, BaseForm* form);
  void _apply_predicted_family_to_form(const QString& form_key, BaseForm* form);
  // (element type, form) of the current tab; empty when the tab has no created form.
  ActiveFamilyForm _family_template_provider();
  int _find_tab_index_by_form_name(const QString& form_key) const;
  bool _family_template_apply_callback(const QString& element_type, const QString& family_mark);
  void _handle_family_template_mark_finished(BaseForm* form, const QString& element_type,
                                             const QString& field_name);
  // The form key itself, or "roundcolumn"/"column" on the column tab by the form's shape.
  QString _family_template_type_for(const QString& form_key, BaseForm* form) const;
  // Project commands and files.
  void new_project();
  bool show_project_setup();
  void open_project();
  void save_project();
  void save_project_as();
  void restore_archived_project();
  void delete_project();
  void open_project_file_dialog();
  long long open_project_file_from_path(const QString& path, bool prefer_existing = true,
                                        bool show_success = true);
  void backup_project_to_file();
  void import_project_from_file();
  // path (absent when none is stored), name, last_saved, exists; the current project by default.
  Json _get_project_file_link_info(const std::optional<ProjectRecord>& project = std::nullopt) const;
  std::optional<QString> _prompt_project_file_save_path(const QString& project_name,
                                                        const QString& title = "Save Project File - Kalvoro");
  Json _build_project_file_payload(long long project_id);
  void _store_project_file_link(long long project_id, const QString& path, const QString& last_saved);
  QString _write_project_file(long long project_id, const QString& path);
  // References.
  void _refresh_project_references();
  void _sync_reference_sidebar_state();
  void open_primary_reference();
  void manage_project_references();
  std::optional<ReferenceRecord> _get_primary_reference_info() const;
  void _refresh_current_project_metadata();
  // Outputs.
  void export_sketch_pdf();
  ExcelLinkInfo _get_excel_link_info() const;
  // The Update and Open Excel tooltip: the linked path and a note when its file is gone;
  // empty without a link.
  static QString _linked_workbook_tooltip(const ExcelLinkInfo& info);
  void _update_excel_sidebar_state(bool has_project, const ExcelLinkInfo& info);
  QString _build_default_excel_path() const;
  std::optional<QString> _prompt_excel_save_path(const QString& title, const QString& default_path = {});
  void _store_excel_link(const QString& workbook_path, const std::optional<QString>& last_export = std::nullopt);
  std::optional<QString> _get_valid_linked_excel_path(const QString& action_title, bool validate_structure = false);
  std::optional<QString> _backup_linked_excel_before_relink(const QString& linked_path);
  // Before a new workbook replaces the project's link: the three-button question when the
  // linked file is present, Yes/No when it is missing, nothing asked when not linked.
  enum class LinkedExportChoice { new_export, update_linked, cancel };
  LinkedExportChoice _ask_export_over_link(const ExcelLinkInfo& info, const QString& title,
                                           const QString& linked_question);
  // Whether the chosen workbook may replace the link: asks only when the resolved paths differ.
  bool _confirm_relink(const ExcelLinkInfo& info, const QString& chosen, const QString& title, const QString& question);
  std::optional<QString> _run_excel_export_to_path(const QString& file_path, const QString& toast_text,
                                                   const QString& extra_details = {});
  std::optional<QString> _run_excel_update(const QString& file_path, const QString& toast_text);
  Json live_column_draft();
  std::vector<Json> _build_live_column_draft_items_for_output();
  // The round columns of the column form's unsaved round sketch, one payload each.
  std::vector<Json> _build_live_round_column_draft_items_for_output();
  void _apply_live_column_draft_overlay();
  bool _refresh_items_before_output();
  Json _build_raw_items_for_output();
  // The summary's actions: its rows lead to this window's forms and store.
  StructureSummaryActions _structure_summary_actions();
  void focus_structure_summary_row(const QString& element_key, const engine::StructureSummaryRow& row);
  bool delete_structure_summary_item(const engine::StructureSummaryRow& row);
  // Settings, help, update check.
  void show_bex_settings_dialog();
  void show_rules_dialog();
  void show_beam_multispan_help_dialog();
  void check_for_updates_silent();
  void check_for_updates_manual();
  void _handle_update_check_result(const UpdateCheckResult& result, bool silent);
  void _start_update_check(bool silent);
  void _show_update_available_dialog(const UpdateCheckResult& result);
  QString _current_app_version() const;
  QString _build_update_api_url() const;
  QString _resolve_update_download_url(const UpdateCheckResult& result) const;
  Json _get_update_checker_state() const;
  Json _save_update_checker_state(const Json& state);
  // Opens the tutorial web page (app setting "tutorial_page_url"); the guide key is unused.
  void show_input_guide_dialog(const QString& guide_key = {});

 signals:
  void update_check_finished(const kalvoro::ui::UpdateCheckResult& result, bool silent);

 protected:
  // Runs the build steps; called once by create().
  virtual void initialise(WindowStart start);
  // Whether the project has items for the commands that need them: its results, or, while
  // its load waits for the first paint, its stored items, so that the paint shows the
  // commands as the load will leave them.
  bool _has_items() const { return item_result_count() > 0 || (pending_project_reload_ && items_await_load_); }
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  friend MainWindow* create_main_window(const QString& startup_project_file, std::function<void()> await_store);
  // Runs initialise on a new window; deletes it and passes the failure on when it fails.
  static MainWindow* _initialised(MainWindow* window, WindowStart start);
  // Called once by initialise before it takes the store (see create_main_window).
  std::function<void()> await_store_;
  // Runs the step once the status bar, painted with the window's first paint, has been
  // painted, from the event loop; never when the window goes first.
  bool _after_first_paint(std::function<void()> step);
  // The window that shows the project after a load: this one, else the workspace the
  // project was handed to; nullptr when neither shows it.
  MainWindow* _window_showing_project(long long project_id);
  // The settings panel's factors (the defaults without a panel).
  OutputFactors _output_factors();

  ProjectSession session_;
  // Set when a project of another scope went to its own workspace window and this one
  // closed: the session is that window's now.
  bool session_handed_over_ = false;
  // The project's stored items as the store holds them once a commit has written them (the
  // store's own list, read only), so that the reload after it starts from them; taken by
  // the next load_items.
  std::shared_ptr<const std::vector<ItemRecord>> stored_items_of_commit_;
  // At start-up the remembered project is shown before its items are recomputed: the
  // window is painted first, and the rest of the load runs right after that paint (or
  // before anything that needs it: a tab's form, another load).
  bool defer_project_reload_ = false;
  std::function<void()> pending_project_reload_;
  void _run_pending_project_reload();
  // Whether the project whose load waits for the first paint holds stored items.
  bool items_await_load_ = false;
  // What a loaded project's first commit would otherwise do, done once the project has
  // been painted: the kept family templates' texts (see make_kept_family_template_texts),
  // the store reader's letting go of the open's payloads and the commit toast's styling.
  // One such step waits at a time.
  bool open_settling_waiting_ = false;
  void _settle_open_after_paint();
  // load_project of the start-up project, with its recomputation put off until the window
  // has been painted.
  void load_startup_project(long long project_id);
  // The commit of one payload of an element type (on_item_added's steps after the type is
  // known), inside the commit's transaction: whether it updated and the reload's issue
  // count, told once the transaction is written; nothing when the payload changed nothing.
  struct CommitReport {
    bool updated = false;
    qsizetype issues = 0;
  };
  std::optional<CommitReport> commit_item(const QPointer<BaseForm>& sender_form, const std::string& type,
                                          const QString& element_type, const Json& data);
  ProjectDrafts drafts_;
  FamilyTemplates family_templates_;
  ProjectOutputs outputs_;
  UpdateCheck* update_check_ = nullptr;  // a child of the window
};

// The window routing created last (the application's active workspace), or nullptr.
MainWindow* _dravik_active_window();
void _set_dravik_active_window(MainWindow* window);

// How the entry point makes its window: a structure window that resolves the start-up
// project. `await_store`, when given, is called once the widgets are built and before the
// window takes the process's store, so that the store can be opened aside meanwhile; what
// it throws ends the window's making. The window deletes itself when closed.
MainWindow* create_main_window(const QString& startup_project_file = {}, std::function<void()> await_store = {});

}  // namespace kalvoro::ui
