#pragma once
// The architecture workspace: a MainWindow for projects of scope "architecture" with its
// own tabs and forms. Made like every workspace, through MainWindow::create<T>().
//
// It keeps its own results (the architecture engine's, in stored item order) and answers
// the shell's "has results" tests from them; it commits a form's payload by the smart
// commit rules under the element type of the sending form, shows the results in its
// Calculation Bank, hands the masonry form its material library and lets the masonry and
// ceiling forms reopen a stored item for revision through the saved-sketch pickers.
// architecture_main_window.cpp holds the shell, the workbook sidebar and the Excel state;
// architecture_main_window_items.cpp the item road, the master data and the edit flow;
// architecture_window_outputs.cpp the output commands; architecture_window_master_data.cpp
// the masonry form's wall-finish templates and materials.
#include <QPointer>
#include <QString>

#include <vector>

#include "core/architecture/calculation_road.h"
#include "core/architecture/item_results.h"
#include "core/store/store_records.h"
#include "ui/shell/main_window.h"

namespace kalvoro::ui {

class ArchitectureCalculationBankDialog;

// The value as text, trimmed; "-" when empty or absent.
QString _format_last_export(const std::optional<std::string>& value);

class ArchitectureMainWindow : public MainWindow {
  Q_OBJECT

 public:
  static constexpr const char* WORKSPACE_SCOPE = "architecture";
  static constexpr const char* WORKSPACE_LABEL = "Architecture";
  static constexpr int ARCHITECTURE_WORKBOOK_FILE_FONT_PX = 9;
  static constexpr const char* STRUCTURE_ONLY_TOOLTIP =
      "Menu ini khusus workflow Structure dan belum dipakai di workspace Architecture.";

  ArchitectureMainWindow();

  QString workspace_scope() const override { return WORKSPACE_SCOPE; }
  QString workspace_label() const override { return WORKSPACE_LABEL; }

  // ---- state ---------------------------------------------------------------------------
  std::vector<MaterialLibraryRecord> _masonry_material_rows;
  QPointer<ArchitectureCalculationBankDialog> _calc_bank_dialog;
  QString _architecture_excel_link_full_name = "-";
  // The last load's calculation, whose results the next load reuses where they still hold.
  architecture::RecordedArchitectureCalculation _architecture_calculation;

  const std::vector<architecture::ArchitectureItemResult>& architecture_items() const {
    return _architecture_calculation.calculation.results;
  }
  std::size_t item_result_count() const override { return architecture_items().size(); }

  // ---- overrides -------------------------------------------------------------------------
  std::vector<TabDefinition> get_tab_definitions() const override;
  std::map<QString, FormFactory> get_form_definitions() const override;
  void setup_menu_bar() override;
  void setup_ui() override;
  void _store_taken() override;
  BaseForm* get_form(const QString& form_key) override;
  void load_project(long long project_id) override;
  QStringList load_items() override;
  void on_item_added(const Json& payload) override;
  void show_summary() override;
  void _sync_excel_ui_state() override;

  // ---- outputs: the architecture report, workbook and share text of the last load ----------
  void export_pdf() override;
  void export_excel() override;
  void update_excel() override;
  void open_excel() override;
  void change_linked_excel_file() override;
  void export_whatsapp() override;
  // Drafts saved, items reloaded, the status line; whether results exist.
  bool _refresh_architecture_items_before_output();
  // The base's linked-path check, then (when asked) the architecture marker check.
  std::optional<QString> _get_valid_architecture_linked_excel_path(const QString& action_title,
                                                                   bool validate_marker = true);
  QString _run_architecture_excel_export_to_path(const QString& file_path, const QString& toast_text,
                                                 const QString& extra_details = {});
  QString _run_architecture_excel_update(const QString& file_path, const QString& toast_text);

  // ---- shell and workbook sidebar ----------------------------------------------------------
  void _configure_architecture_shell();
  void _apply_architecture_workbook_sidebar_typography();
  void _refresh_architecture_excel_file_label();
  void _standardize_architecture_form_comboboxes(BaseForm* form);
  void _update_architecture_excel_sidebar_state(bool has_project, const ExcelLinkInfo& link);

  // ---- Calculation Bank --------------------------------------------------------------------
  void show_calculation_bank_dialog();
  void _refresh_calculation_bank_dialog();

  // ---- master data and saved-sketch editing ------------------------------------------------
  void _load_architecture_material_library();
  void _refresh_master_data_forms();
  void _apply_master_data_to_form(const QString& form_key, BaseForm* form);
  // Wall-finish templates merged from the enabled masonry family templates, the legacy
  // "wall_finish" ones and the project's stored items (first source of a mark wins),
  // sorted by mark; the stored items' rows alone; the distinct materials of the templates.
  Json _list_masonry_wall_finish_family_templates() const;
  Json _list_saved_wall_finish_sources() const;
  Json _list_masonry_wall_finish_material_rows() const;
  // The same from templates already listed, so that one listing serves both.
  static Json _wall_finish_material_rows_of(const Json& templates);
  std::vector<ItemRecord> _list_saved_masonry_wall_items() const;
  std::vector<ItemRecord> _list_saved_ceiling_items() const;

 public slots:
  // The saved-sketch edit flow: the picker of the stored items, then the chosen one
  // loaded into its form in edit mode.
  void edit_saved_masonry_wall_item();
  void edit_saved_ceiling_item();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The architecture writers over this window's own results (the session's are unused).
  ProjectOutputs::Writers _architecture_writers();
  std::vector<ItemRecord> _list_saved_items(const std::string& element_type) const;
  // The tab's form key and title the payload of the sending form belongs to, else the
  // current tab's; nothing when neither names a tab.
  std::optional<TabDefinition> _commit_tab() const;
  // The store's side of a commit, inside its transaction: the item written, the reload,
  // the form's hooks, the family template and the drafts. Nothing when the payload
  // changes nothing.
  struct CommittedItem {
    bool updated = false;  // else inserted
    QStringList issues;    // of the reload
  };
  std::optional<CommittedItem> _commit_item(const QString& element_type, const Json& data,
                                            std::optional<long long> edit_item_id);
  // Excel, PDF and WhatsApp follow the current tab's form.
  bool _current_form_exports_custom_excel();
};

}  // namespace kalvoro::ui
