#pragma once
// The widgets of a workspace window's frame (menu actions, toolbar, sidebar, tabs and
// status bar, created forms, settings and manager dialogs, toast), as the window builds
// them in setup_ui and its frame steps. The window owns them through Qt's parent chain;
// these are plain handles, null until built.
#include <QPointer>
#include <QString>

#include <map>
#include <utility>
#include <vector>

class QAbstractButton;
class QAction;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QShortcut;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace kalvoro::ui {

class BaseForm;
class BexSettingsPanel;
class SuccessToast;

// One element tab: the form key and the tab title.
struct TabDefinition {
  QString key;
  QString title;
};

struct MainWindowWidgets {
  // Menu actions.
  QAction* summary_action = nullptr;
  QAction* export_pdf_action = nullptr;
  QAction* export_sketch_pdf_action = nullptr;
  QAction* export_excel_action = nullptr;
  QAction* export_whatsapp_action = nullptr;
  QAction* update_excel_action = nullptr;
  QAction* open_excel_action = nullptr;
  QAction* change_excel_link_action = nullptr;
  QAction* rules_action = nullptr;
  QAction* bex_setting_action = nullptr;
  QAction* recalculate_existing_action = nullptr;
  QAction* check_update_action = nullptr;
  QAction* beam_multispan_help_action = nullptr;

  // Toolbar.
  QWidget* toolbar = nullptr;
  QHBoxLayout* toolbar_layout = nullptr;
  QPushButton* summary_btn = nullptr;
  QPushButton* new_project_btn = nullptr;
  QPushButton* export_pdf_btn = nullptr;
  QPushButton* export_sketch_pdf_btn = nullptr;
  QPushButton* export_excel_btn = nullptr;
  QPushButton* export_whatsapp_btn = nullptr;
  QPushButton* update_excel_btn = nullptr;
  QPushButton* open_excel_btn = nullptr;
  QPushButton* clear_top_btn = nullptr;
  QPushButton* logout_btn = nullptr;

  // Sidebar.
  QWidget* sidebar = nullptr;
  QSplitter* main_splitter = nullptr;
  QGroupBox* project_display = nullptr;
  QLabel* project_name_label = nullptr;
  QLabel* project_loc_label = nullptr;
  QLabel* project_date_label = nullptr;
  QLabel* project_scope_label = nullptr;
  QGroupBox* excel_link_display = nullptr;
  QLabel* excel_link_status_title_label = nullptr;
  QLabel* excel_link_file_title_label = nullptr;
  QLabel* excel_link_last_export_title_label = nullptr;
  QLabel* excel_link_path_title_label = nullptr;
  QLabel* excel_link_status_label = nullptr;
  QLabel* excel_link_name_label = nullptr;
  QLabel* excel_link_path_label = nullptr;
  QLabel* excel_link_last_export_label = nullptr;
  QPushButton* change_excel_link_btn = nullptr;
  QGroupBox* reference_display = nullptr;
  QLabel* reference_count_label = nullptr;
  QLabel* reference_primary_label = nullptr;
  QLabel* reference_primary_type_label = nullptr;
  QLabel* reference_status_label = nullptr;
  QPushButton* reference_open_btn = nullptr;
  QPushButton* reference_manage_btn = nullptr;

  // Content and status.
  QWidget* content_area = nullptr;
  QTabWidget* element_tabs = nullptr;
  std::vector<TabDefinition> tab_names;
  std::map<QString, QWidget*> _tab_widgets;  // form key to the tab's placeholder page
  QStatusBar* status_bar = nullptr;
  QShortcut* _tab_prev_shortcut = nullptr;
  QShortcut* _tab_next_shortcut = nullptr;
  std::vector<std::pair<QString, QPointer<BaseForm>>> _forms;  // created forms, in creation order
  QWidget* _form_page = nullptr;  // while a tab opens: the page its form is built in
  std::vector<QPointer<QAbstractButton>> _toolbar_nav_buttons;

  // Settings and manager dialogs, toast.
  QPointer<BexSettingsPanel> bex_settings;  // read through bex_settings_panel()
  bool bex_settings_built_ = false;
  QPointer<QDialog> bex_settings_dialog;
  QPointer<QDialog> family_template_manager_dialog;
  SuccessToast* success_toast = nullptr;  // made by success_toast_widget()
};

}  // namespace kalvoro::ui
