// The project's drawing references in the sidebar group "Referensi Gambar": the state of
// the primary file, opening it, and the dialog that manages the list.
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <exception>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/text.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/form_styles.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/shell/project_references_dialog.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

namespace {

// Keeps the sidebar's reference group in step with the session and opens or manages the files it
// lists. _refresh_project_references reads the list into the session, then
// _sync_reference_sidebar_state draws from the session alone, without a database read. Once the
// dialog closes, the list and the project record are both read again. The sidebar's widgets are
// tested for null before use, so a sync can run before they exist.
constexpr const char* kTitle = "Referensi Gambar";
constexpr const char* kAmber = "#9a6f12";
constexpr const char* kGreen = "#1e7b46";
constexpr const char* kRed = "#b64a4a";

// Does nothing without a label. The style sheet goes through set_style_sheet_if_changed, so
// repeated syncs in the same colour need not style the label again.
void set_status(QLabel* label, const QString& text, const char* colour) {
  if (!label) return;
  label->setText(text);
  set_style_sheet_if_changed(label, status_label_style(colour));
}

}  // namespace

std::optional<ReferenceRecord> MainWindow::_get_primary_reference_info() const {
  return session_.primary_reference();
}

void MainWindow::_refresh_project_references() {
  try {
    session_.refresh_references();
  } catch (const std::exception& error) {
    // The sidebar then reads as if there were no references; the project stays usable.
    debug_log(std::string("[UI ERROR] Failed to read project references: ") + error.what());
    if (status_bar) status_bar->showMessage("Gagal membaca referensi project: " + to_qstring(error.what()), 5000);
  }
  // Runs after a failed read as well, so the labels and buttons still match whatever the session
  // holds.
  _sync_reference_sidebar_state();
}

// Shows one of four states: no project (amber, both buttons off), a primary file on disk (green),
// a primary file that is missing (red), and a project without a primary file (amber, only the
// manage button on).
void MainWindow::_sync_reference_sidebar_state() {
  // The count label stands for the whole group: without it nothing else here is updated.
  if (!reference_count_label) return;
  const bool has_project = current_project_id().has_value() && current_project().has_value();
  if (!has_project) {
    reference_count_label->setText("0 file");
    if (reference_primary_label) {
      reference_primary_label->setText("-");
      reference_primary_label->setToolTip({});
    }
    if (reference_primary_type_label) reference_primary_type_label->setText("-");
    set_status(reference_status_label, "Belum ada project aktif", kAmber);
    if (reference_open_btn) reference_open_btn->setEnabled(false);
    if (reference_manage_btn) reference_manage_btn->setEnabled(false);
    return;
  }
  reference_count_label->setText(QString("%1 file").arg(current_references().size()));
  const std::optional<ReferenceRecord> primary = _get_primary_reference_info();
  if (primary) {
    const QString path = to_qstring(primary->file_path);
    if (reference_primary_label) {
      reference_primary_label->setText(to_qstring(primary->file_name));
      reference_primary_label->setToolTip(_format_tooltip_text(path));
    }
    if (reference_primary_type_label) reference_primary_type_label->setText(to_qstring(primary->file_type));
    // An empty stored path is treated as a missing file and shown in red, not as a project without
    // references.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
      set_status(reference_status_label, "File utama tersedia", kGreen);
    } else {
      set_status(reference_status_label, "File utama tidak ditemukan", kRed);
    }
  } else {
    if (reference_primary_label) {
      reference_primary_label->setText("-");
      reference_primary_label->setToolTip({});
    }
    if (reference_primary_type_label) reference_primary_type_label->setText("-");
    set_status(reference_status_label, "Belum ada file referensi", kAmber);
  }
  // Enabled by the record, not by the file: with a missing file the button stays on and
  // open_primary_reference explains what was not found.
  if (reference_open_btn) reference_open_btn->setEnabled(primary.has_value());
  if (reference_manage_btn) reference_manage_btn->setEnabled(true);
}

// Tests the file again instead of relying on the sidebar, which shows how things stood at its last
// sync; the file may have been moved or deleted since. Declining the confirmation ends the command
// without a message.
void MainWindow::open_primary_reference() {
  const std::optional<ReferenceRecord> primary = _get_primary_reference_info();
  if (!primary) {
    themed_information(this, kTitle, "Belum ada file referensi utama.");
    return;
  }
  const QString path = to_qstring(primary->file_path);
  if (path.isEmpty() || !QFileInfo::exists(path)) {
    themed_warning(this, kTitle, "File referensi utama tidak ditemukan:\n" + path);
    return;
  }
  if (!confirm_reference_opening(this, kTitle, path)) return;
  run_user_action(this, [&] {
    open_external_file(path);
    // Reached only if open_external_file did not throw; otherwise the guard shows the error and
    // the status bar keeps its text.
    if (status_bar) status_bar->showMessage("Opened reference file: " + path, 4000);
  }, kTitle, "Gagal membuka file referensi:\n");
}

// The dialog's result is not looked at, so the sidebar is refreshed even after a cancel. The inner
// block destroys the dialog before that refresh starts.
void MainWindow::manage_project_references() {
  if (!current_project_id() || !current_project()) {
    themed_information(this, kTitle, "Belum ada project aktif.");
    return;
  }
  QString name = to_qstring(current_project()->name);
  if (name.isEmpty()) name = "Project";
  {
    ProjectReferencesDialog dialog(*db, *current_project_id(), name, this);
    exec_dialog(dialog);
  }
  // Whatever happened in the dialog is already in the store.
  _refresh_project_references();
  _refresh_current_project_metadata();
}

// Reads the current project's record again and updates the labels without reloading items or
// forms, so unsaved input on screen is not disturbed. Without a current id, the session is cleared
// and the sidebar falls back to its no-project state.
void MainWindow::_refresh_current_project_metadata() {
  if (!current_project_id()) {
    session_.clear();
    _sync_excel_ui_state();
    _sync_reference_sidebar_state();
    return;
  }
  session_.refresh_project();
  // The record may be gone after the refresh; the labels then keep their text, while the syncs
  // below still run.
  if (current_project()) {
    const Json record = current_project()->to_json();
    // An empty field is shown as "-", so a project without a location does not leave a blank
    // label.
    const auto text_or_dash = [&](const char* key) {
      const QString value = to_qstring(value_text(record, key));
      return value.isEmpty() ? QString("-") : value;
    };
    if (project_name_label) project_name_label->setText(text_or_dash("name"));
    if (project_loc_label) project_loc_label->setText(text_or_dash("location"));
    if (project_date_label) project_date_label->setText(text_or_dash("date"));
    if (project_scope_label) project_scope_label->setText(scope_display_name(to_qstring(current_project()->scope)));
  }
  _sync_excel_ui_state();
  _refresh_project_references();
}

}  // namespace kalvoro::ui
