// The architecture window's shell: its tabs and forms, the restyle of the structure-only
// commands, the workbook sidebar with its elided File label, the Excel control state, the
// form set-up on every get_form and the Calculation Bank it hosts.
#include "ui/architecture/architecture_main_window.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

#include "core/common/text.h"
#include "ui/architecture/architecture_calculation_bank_dialog.h"
#include "ui/architecture/architecture_ui_helpers.h"
#include "ui/architecture/architecture_workspace.h"
#include "ui/architecture/ceiling_form.h"
#include "ui/architecture/custom_excel_export.h"
#include "ui/architecture/masonry_wall_form.h"
#include "ui/architecture/room_plan_launcher_form.h"
#include "ui/forms/base_form.h"
#include "ui/kit/form_styles.h"
#include "ui/shell/workspace_helpers.h"
#include "ui/shell/workspace_registry.h"

namespace kalvoro::ui {

namespace {

constexpr int kFileLabelHeight = 18;
// Subtracted from the label's width before the name is elided. The minimum of 24 takes over when
// little is left: a 120 px label gives 114 px of text, a 20 px one gives 24 rather than 14.
constexpr int kFileLabelPadding = 6;
constexpr int kFileLabelMinimumWidth = 24;
constexpr int kPopupExtraWidth = 28;
// Names of dynamic properties that get_form sets on the form object itself once its edit signal is
// connected. The mark goes with the form, so a newly made form is connected afresh.
constexpr const char* kMasonryEditMarker = "_architecture_edit_signal_connected";
constexpr const char* kCeilingEditMarker = "_architecture_ceiling_edit_signal_connected";

}  // namespace

QString _format_last_export(const std::optional<std::string>& value) {
  // Trimming comes before the empty test, so a value of blanks alone also gives "-".
  const QString text = value ? to_qstring(*value).trimmed() : QString();
  return text.isEmpty() ? QString("-") : text;
}

void register_architecture_workspace() {
  // Only the factory is stored here and no window is built. The scope string is the key it is
  // registered under.
  register_workspace_window(ArchitectureMainWindow::WORKSPACE_SCOPE, [](WindowStart start) -> MainWindow* {
    return MainWindow::create<ArchitectureMainWindow>(start);
  });
}

ArchitectureMainWindow::ArchitectureMainWindow() : MainWindow() { outputs().set_writers(_architecture_writers()); }

// Each key does more than pick a form: on_item_added stores it as the item's element type, and
// get_form, the master data and the saved-item lists compare against the same literals. A renamed
// key would no longer match items already stored.
std::vector<TabDefinition> ArchitectureMainWindow::get_tab_definitions() const {
  return {
      {"masonry_wall", "Masonry Wall Finish"},
      {"smart_room_floor_planner", "Floor Finish"},
      {"ceiling", "Ceiling"},
  };
}

// The keys must be those of get_tab_definitions, since a form is looked up by the key of its tab.
std::map<QString, FormFactory> ArchitectureMainWindow::get_form_definitions() const {
  return {
      {"masonry_wall", form_factory<MasonryWallForm>()},
      {"smart_room_floor_planner", form_factory<SmartRoomFloorPlannerLauncherForm>()},
      {"ceiling", form_factory<CeilingForm>()},
  };
}

// ---- set-up ------------------------------------------------------------------------------------

void ArchitectureMainWindow::setup_ui() {
  MainWindow::setup_ui();
  setWindowTitle("Kalvoro - Architecture Workspace");
  // Called from here and from setup_menu_bar. Each pointer is tested before use, so each call
  // dresses whichever actions and sidebar widgets exist by then, and repeating it only sets the
  // same values again.
  _configure_architecture_shell();
  // Export Excel follows the current tab's form (the planner's rooms), so a tab change
  // re-checks it at once.
  if (element_tabs) connect(element_tabs, &QTabWidget::currentChanged, this, [this] { _sync_excel_ui_state(); });
  _sync_excel_ui_state();
}

// This only fills _masonry_material_rows from the store. The rows reach the masonry form later,
// through get_form or load_project.
void ArchitectureMainWindow::_store_taken() { _load_architecture_material_library(); }

void ArchitectureMainWindow::setup_menu_bar() {
  MainWindow::setup_menu_bar();
  _configure_architecture_shell();
  _sync_excel_ui_state();
}

void ArchitectureMainWindow::_configure_architecture_shell() {
  for (QAction* action : {rules_action, bex_setting_action}) {
    if (!action) continue;
    action->setEnabled(false);
    action->setToolTip(STRUCTURE_ONLY_TOOLTIP);
  }
  if (excel_link_display) excel_link_display->setTitle("Architecture Workbook");
  if (change_excel_link_btn) change_excel_link_btn->setText("Ganti Link Workbook");
  _apply_architecture_workbook_sidebar_typography();
}

void ArchitectureMainWindow::_apply_architecture_workbook_sidebar_typography() {
  if (excel_link_file_title_label) {
    excel_link_file_title_label->setStyleSheet(
        QString("font-size: %1px; font-weight: 700; color: #1f3558;").arg(ARCHITECTURE_WORKBOOK_FILE_FONT_PX));
  }
  if (excel_link_name_label) {
    // One line at a fixed height: a long name is cut with an ellipsis instead of wrapping and
    // pushing the sidebar apart.
    excel_link_name_label->setWordWrap(false);
    excel_link_name_label->setFixedHeight(kFileLabelHeight);
    excel_link_name_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    excel_link_name_label->setStyleSheet(
        QString("font-size: %1px; font-weight: 600; color: #1f3558;").arg(ARCHITECTURE_WORKBOOK_FILE_FONT_PX));
  }
  // Run from the event loop, because the label may not have its laid-out width yet and eliding
  // needs it. With this window as the context object, the call is dropped if the window is
  // destroyed first.
  QTimer::singleShot(0, this, [this] { _refresh_architecture_excel_file_label(); });
}

// Always elides from the stored full name, never from the label's own text. Starting from text
// already cut would keep the ellipsis after the window is widened again.
void ArchitectureMainWindow::_refresh_architecture_excel_file_label() {
  if (!excel_link_name_label) return;
  QString full = _architecture_excel_link_full_name;
  if (full.isEmpty()) full = "-";
  excel_link_name_label->setToolTip(full == "-" ? QString() : _format_tooltip_text(full));
  const int available = std::max(excel_link_name_label->width() - kFileLabelPadding, kFileLabelMinimumWidth);
  excel_link_name_label->setText(excel_link_name_label->fontMetrics().elidedText(full, Qt::ElideRight, available));
}

void ArchitectureMainWindow::resizeEvent(QResizeEvent* event) {
  MainWindow::resizeEvent(event);
  QTimer::singleShot(0, this, [this] { _refresh_architecture_excel_file_label(); });
}

// ---- Excel control state and the workbook sidebar ----------------------------------------------

bool ArchitectureMainWindow::_current_form_exports_custom_excel() {
  // The tab index is used directly in tab_names, so both must keep the same order. Without tabs,
  // or with none current, the index is -1 and the answer is false.
  const int index = element_tabs ? element_tabs->currentIndex() : -1;
  if (index < 0 || index >= static_cast<int>(tab_names.size())) return false;
  // A dynamic_cast of a null pointer is null, so a tab whose form does not exist yet counts as
  // having no custom export.
  auto* form = dynamic_cast<CustomExcelExport*>(created_form(tab_names[index].key));
  return form && form->supports_custom_excel_export();
}

// Derives every Excel, PDF and WhatsApp control from the project, the results, the link and the
// current form. It must run again whenever one of these changes, as load_items does on each of its
// paths.
void ArchitectureMainWindow::_sync_excel_ui_state() {
  const bool has_project = current_project_id().has_value() && current_project().has_value();
  const bool has_items = _has_items();
  const bool custom_export = _current_form_exports_custom_excel();
  const ExcelLinkInfo link = has_project ? _get_excel_link_info() : ExcelLinkInfo{};
  // A form's own export is enough without stored results. With a project, no items and a planner
  // that has rooms, Export Excel, PDF and WhatsApp are enabled while Update Excel stays disabled.
  const bool exportable = has_project && (has_items || custom_export);

  set_command_enabled(export_excel_action, export_excel_btn, exportable);
  set_command_enabled(update_excel_action, update_excel_btn, has_project && has_items && link.valid());
  set_command_enabled(open_excel_action, open_excel_btn, has_project && link.valid());
  // Needs no valid link, so a project whose linked workbook has gone missing can still be pointed
  // at another one.
  set_command_enabled(change_excel_link_action, change_excel_link_btn, has_project);
  set_command_enabled(export_pdf_action, export_pdf_btn, exportable);
  set_command_enabled(export_whatsapp_action, export_whatsapp_btn, exportable);

  const QString link_tooltip = _linked_workbook_tooltip(link);
  set_command_tooltip(update_excel_action, update_excel_btn, link_tooltip);
  set_command_tooltip(open_excel_action, open_excel_btn, link_tooltip);
  const QString change_tooltip =
      link.linked() ? "Ganti linked workbook architecture.\nSaat ini: " + link.path
                    : QString("Pilih workbook Excel architecture existing untuk dijadikan file linked project ini.");
  set_command_tooltip(change_excel_link_action, change_excel_link_btn, _format_tooltip_text(change_tooltip));
  set_command_tooltip(export_pdf_action, export_pdf_btn,
              _format_tooltip_text(exportable ? "Export ringkasan Architecture ke file PDF."
                                              : "Belum ada output architecture untuk diexport ke PDF."));
  set_command_tooltip(export_whatsapp_action, export_whatsapp_btn,
              _format_tooltip_text(exportable ? "Bagikan ringkasan Architecture ke WhatsApp."
                                              : "Belum ada output architecture untuk dibagikan ke WhatsApp."));
  _update_architecture_excel_sidebar_state(has_project, link);
}

void ArchitectureMainWindow::_update_architecture_excel_sidebar_state(bool has_project, const ExcelLinkInfo& link) {
  // The starting values describe a project without a link. Having no project replaces only the
  // status and the location, and a linked workbook replaces them all.
  QString status = "Belum linked";
  QString colour = "#9a6f12";
  QString name = "-";
  QString last_export = "-";
  QString location = "Gunakan Export Excel atau Ganti Link Workbook.";
  QString location_tooltip;
  if (!has_project) {
    status = "-";
    location = "Belum ada project architecture aktif.";
  } else if (link.linked()) {
    // A link whose file is gone still shows its name, last export and path, so the user can see
    // which workbook is missing.
    status = link.exists ? "Linked aktif" : "Linked tidak ditemukan";
    colour = link.exists ? "#1f5f3d" : "#a25018";
    // A blank stored name falls back to the last part of the path: "proyek/denah.xlsx" shows as
    // "denah.xlsx".
    name = link.name.trimmed().isEmpty() ? QFileInfo(link.path).fileName() : link.name;
    last_export = _format_last_export(link.last_export);
    location = _format_excel_path_label(link.path);
    location_tooltip = link.path;
  }
  if (excel_link_status_label) {
    excel_link_status_label->setText(status);
    set_style_sheet_if_changed(excel_link_status_label, status_label_style(colour));
  }
  // Set before the refresh, which reads it. The refreshes queued by a resize or by the typography
  // set-up read it later too.
  _architecture_excel_link_full_name = name;
  _refresh_architecture_excel_file_label();
  if (excel_link_last_export_label) excel_link_last_export_label->setText(last_export);
  if (excel_link_path_label) {
    excel_link_path_label->setText(location);
    excel_link_path_label->setToolTip(_format_tooltip_text(location_tooltip));
  }
}

// ---- forms -------------------------------------------------------------------------------------

void ArchitectureMainWindow::_standardize_architecture_form_comboboxes(BaseForm* form) {
  if (!form) return;
  // findChildren searches recursively, so combo boxes nested in group boxes are reached as well.
  for (QComboBox* combo : form->findChildren<QComboBox*>()) {
    architecture_ui::_apply_architecture_combo_style(combo);
    if (QAbstractItemView* view = combo->view()) {
      // Taking the larger value keeps repeated calls from widening the popup further. A combo with
      // a minimum of 180 px gives its list at least 208 px, and a list already wider keeps its
      // width.
      view->setMinimumWidth(std::max(view->minimumWidth(), combo->minimumWidth() + kPopupExtraWidth));
    }
  }
}

// Runs in full on every request for a form, not only the first. Styling and master data are
// applied again each time, so the form gets the current rows, while the signal connections are
// guarded by properties and made once.
BaseForm* ArchitectureMainWindow::get_form(const QString& form_key) {
  BaseForm* form = MainWindow::get_form(form_key);
  if (!form) return nullptr;
  _standardize_architecture_form_comboboxes(form);
  _apply_master_data_to_form(form_key, form);
  // The signal is not taken from BaseForm but looked up by its text signature in the form's
  // meta-object. The string-based connects below are likewise resolved at run time, so renaming
  // the signal or a slot gives no compile error.
  const bool has_edit_signal = form->metaObject()->indexOfSignal("edit_saved_sketch_requested()") >= 0;
  if (has_edit_signal && form_key == "masonry_wall" && !form->property(kMasonryEditMarker).toBool()) {
    connect(form, SIGNAL(edit_saved_sketch_requested()), this, SLOT(edit_saved_masonry_wall_item()));
    // Without this mark each further get_form would add another connection, and one click would
    // then start the edit flow several times.
    form->setProperty(kMasonryEditMarker, true);
  }
  if (has_edit_signal && form_key == "ceiling" && !form->property(kCeilingEditMarker).toBool()) {
    connect(form, SIGNAL(edit_saved_sketch_requested()), this, SLOT(edit_saved_ceiling_item()));
    form->setProperty(kCeilingEditMarker, true);
  }
  if (form_key == "smart_room_floor_planner" && !form->property("_architecture_excel_state_connected").toBool()) {
    // The planner's workspace hands back rooms that Export Excel writes at once.
    connect(form, &BaseForm::sketch_export_state_changed, this, [this] { _sync_excel_ui_state(); });
    form->setProperty("_architecture_excel_state_connected", true);
  }
  return form;
}

void ArchitectureMainWindow::load_project(long long project_id) {
  MainWindow::load_project(project_id);
  // Comes after the base has loaded the project, because the wall-finish templates also draw on
  // that project's stored items. Only a masonry form that already exists is refreshed; one made
  // later gets its rows in get_form.
  if (current_project_id() && current_project()) _refresh_master_data_forms();
}

// ---- Calculation Bank --------------------------------------------------------------------------

void ArchitectureMainWindow::show_summary() { show_calculation_bank_dialog(); }

void ArchitectureMainWindow::show_calculation_bank_dialog() {
  // The QPointer becomes null by itself if the dialog is deleted, and the next call then makes a
  // new one. Otherwise the same dialog is reused, with this window as its parent and owner.
  if (!_calc_bank_dialog) _calc_bank_dialog = new ArchitectureCalculationBankDialog(this);
  _calc_bank_dialog->set_items(architecture_items());
  _calc_bank_dialog->show();
  // Needed when the dialog is already open behind another window, where show alone changes
  // nothing.
  _calc_bank_dialog->raise();
  _calc_bank_dialog->activateWindow();
}

// Called by load_items once the new results are in place. It never creates the dialog, so loading
// a project does not open the bank.
void ArchitectureMainWindow::_refresh_calculation_bank_dialog() {
  if (_calc_bank_dialog) _calc_bank_dialog->set_items(architecture_items());
}

}  // namespace kalvoro::ui
