// Project commands: loading a project, new, save, save as, open, restore from the archive,
// and "Delete Project", which archives.
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

#include <exception>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/family_template_manager.h"
#include "ui/shell/main_window.h"
#include "ui/shell/open_project_dialog.h"
#include "ui/shell/project_setup_dialog.h"
#include "ui/shell/success_toast.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

namespace {


// Runs the project commands and the loading they lead to. A command collects its input in dialogs,
// changes the database, then gives a project id to load_project, which saves the outgoing drafts
// and either routes the project to the other workspace or fills this window. Because of that
// routing, file writes and messages after a load go to the window found by
// _window_showing_project. The last part of a load, with items, drafts and tab form, can be held
// in pending_project_reload_ until _run_pending_project_reload runs it.
QString data_text(const Json& data, const char* key) { return to_qstring(value_text(data, key)); }

bool has_active_project(const MainWindow& window) { return window.session().has_project(); }

}  // namespace

// Checks this window first, then the active one. Null means neither shows the project, so callers
// either fall back to this window or stay silent.
MainWindow* MainWindow::_window_showing_project(long long project_id) {
  if (session_.shows(project_id)) return this;
  MainWindow* active = _dravik_active_window();
  if (active && active != this && active->session().shows(project_id)) return active;
  return nullptr;
}

void MainWindow::load_project(long long project_id) {
  // A load still waiting from start-up is overtaken by this one.
  pending_project_reload_ = nullptr;
  run_user_action(this, [&] {
    // Saved while the forms still hold the outgoing project, since the reset further down empties
    // them. This also covers loading the same project again: its drafts go to the store here and
    // are read back at the end.
    if (current_project_id() && *current_project_id() > 0) _save_project_drafts(*current_project_id());
    const std::optional<ProjectRecord> project = db->get_project(project_id);
    // When the other workspace takes the project, this window stops before the reset and keeps its
    // own session and forms.
    if (project && _route_project_to_workspace(to_qstring(project->scope), project_id)) return;
    _reset_loaded_forms();
    session_.open(project_id, project);
    if (!project) return;
    const QString scope_name = scope_display_name(to_qstring(project->scope));
    if (project_name_label) project_name_label->setText(to_qstring(project->name));
    if (project_loc_label) project_loc_label->setText(to_qstring(project->location));
    if (project_date_label) project_date_label->setText(to_qstring(project->date));
    if (project_scope_label) project_scope_label->setText(scope_name);
    _refresh_project_references();
    // While the window is not shown yet (at start-up), the tab's form waits until its tab
    // is first shown rather than delaying the first painted window.
    auto finish = [this, project_id, name = to_qstring(project->name), scope_name, shown = isVisible()] {
      // Items are loaded before the drafts and the live column overlay are applied. Everything the
      // lambda needs from the record is captured by value, because in the deferred case it runs
      // after load_project has returned.
      const QStringList issues = load_items();
      _load_project_drafts(project_id);
      _apply_live_column_draft_overlay();
      // Remembered only once the items and drafts have been loaded, so a load that throws before
      // this point leaves the earlier id in the setting.
      db->set_setting("last_project_id", project_id);
      _sync_excel_ui_state();
      if (element_tabs && shown) load_tab_form(element_tabs->currentIndex());
      // With 12 items and 2 failures the text ends "Items: 12 | Warning: 2 item gagal dimuat"; the
      // warning part is left out when all items load.
      QString status = QString("Project: %1 | Scope: %2 | Items: %3").arg(name, scope_name).arg(item_result_count());
      if (!issues.isEmpty()) status += QString(" | Warning: %1 item gagal dimuat").arg(issues.size());
      if (status_bar) status_bar->showMessage(status);
      _settle_open_after_paint();
    };
    // In the deferred case the session, labels and references are already set, and only the
    // finishing part waits. items_await_load_ is set before the sync so that _sync_excel_ui_state
    // runs with its new value.
    if (defer_project_reload_) {
      pending_project_reload_ = std::move(finish);
      items_await_load_ = db->has_items(project_id);
      _sync_excel_ui_state();
      return;
    }
    finish();
  }, "Error", "Failed to load project: ");
}

// Puts the leftover work of an open after the first paint. Several loads before that paint share
// one step, because the flag turns later calls away.
void MainWindow::_settle_open_after_paint() {
  if (open_settling_waiting_) return;
  // Waiting only while a step is in fact set for after the paint.
  open_settling_waiting_ = _after_first_paint([this] {
    // Cleared first, so an open that follows can set a step of its own.
    open_settling_waiting_ = false;
    make_kept_family_template_texts();
    // The next read of the project's list lets the store's reader forget the payloads the
    // open's read kept; done now, the first commit finds it done. Nothing is read here: a
    // list another window's read replaced is left to the commit to read, as before.
    if (db && current_project_id()) {
      try {
        db->forget_read_payloads_of(*current_project_id());
      } catch (const std::exception& error) {
        debug_log(std::string("[UI ERROR] Letting go of the open's read payloads: ") + error.what());
      }
    }
    // The toast the commit shows, made and styled while nothing waits for it.
    success_toast_widget()->ensurePolished();
  });
}

// Takes the function out of the member before running it, so a second call finds nothing to do and
// a failed finish is not tried again. load_project empties the same member, which is how a newer
// load cancels the waiting one.
void MainWindow::_run_pending_project_reload() {
  if (!pending_project_reload_) return;
  const std::function<void()> finish = std::exchange(pending_project_reload_, nullptr);
  run_user_action(this, finish, "Error", "Failed to load project: ");
}

// Nothing is saved here; the save the question speaks of happens in load_project, which stores the
// current drafts before it opens the new project.
void MainWindow::new_project() {
  if (themed_question(this, "Proyek Baru", "Buat proyek baru? Data akan disimpan.") == QMessageBox::Yes) {
    show_project_setup();
  }
}

// Returns true only when the creation ran through without an error; cancelling either dialog gives
// false. A window with no project is then put into its empty state, while one with a project keeps
// it.
bool MainWindow::show_project_setup() {
  // At start-up the window is not shown yet, so the dialog stands alone.
  ProjectSetupDialog dialog(isVisible() ? this : nullptr);
  dialog.setWindowModality(Qt::ApplicationModal);
  if (exec_dialog(dialog) != QDialog::Accepted) {
    if (!has_active_project(*this)) {
      _clear_active_project_context("Belum ada project aktif. Gunakan menu Baru atau Open Project untuk memulai.");
    }
    return false;
  }
  const Json data = dialog.get_data();
  const QString name = data_text(data, "name");
  // Asked before create_project, so cancelling the file choice leaves no project behind in the
  // database.
  const std::optional<QString> path = _prompt_project_file_save_path(name, "Save Project Baru - Kalvoro");
  if (!path) {
    if (!has_active_project(*this)) {
      _clear_active_project_context("Pembuatan project dibatalkan karena file project belum dipilih.");
    }
    return false;
  }
  return run_user_action(this, [&] {
    QString scope = data_text(data, "scope");
    // Without a scope from the dialog, the project takes this window's own workspace scope, and so
    // is meant to stay here.
    if (scope.isEmpty()) scope = workspace_scope();
    const long long project_id =
        db->create_project(to_utf8(name), value_text(data, "location", "-"), value_text(data, "date"), to_utf8(scope));
    load_project(project_id);
    // A project of the other scope now lives in the other workspace, which writes and reports.
    MainWindow* shown = _window_showing_project(project_id);
    MainWindow* owner = shown ? shown : this;
    // Called on the window that shows the project, because _write_project_file saves drafts and
    // refreshes the session only where the project is current.
    const QString written = owner->_write_project_file(project_id, *path);
    // Both values go in through one arg call, so a project name that contains "%2" is shown as
    // typed and not replaced by the file path.
    owner->_show_operation_success("Project baru siap digunakan",
                                   QString("Project baru dibuat: %1 | File: %2").arg(name, written));
  }, "Error", "Failed to create project: ");
}

// Needs no guard around the load, as load_project brings its own. Accepting the dialog without a
// selection counts as a cancel.
void MainWindow::open_project() {
  OpenProjectDialogOptions options;
  options.title_text = "Open Project";
  options.subtitle_text = "Pilih project aktif yang sudah tersimpan di database aplikasi.";
  options.action_text = "Open";
  options.allow_delete = true;
  options.current_project_id = current_project_id();
  OpenProjectDialog dialog(*db, this, options);
  dialog.setWindowModality(Qt::ApplicationModal);
  if (exec_dialog(dialog) != QDialog::Accepted || !dialog.selected_project_id) return;
  load_project(*dialog.selected_project_id);
}

// With no project active this becomes the creation of a new one. Otherwise it updates the record,
// loads the project again and writes its file, in that order, so that session, labels and file all
// carry the edited details.
void MainWindow::save_project() {
  if (!has_active_project(*this)) {
    show_project_setup();
    return;
  }
  ProjectSetupDialog dialog(this, current_project()->to_json(), "Save Project - Kalvoro", "Simpan Project", false);
  dialog.setWindowModality(Qt::ApplicationModal);
  if (exec_dialog(dialog) != QDialog::Accepted) return;
  const Json data = dialog.get_data();
  const QString name = data_text(data, "name");
  run_user_action(this, [&] {
    // A linked file is written again where it was, even when it has gone missing.
    const Json link = _get_project_file_link_info();
    std::optional<QString> path;
    if (link["path"].is_string()) path = to_qstring(link["path"].get<std::string>());
    // Reached without a path only when no link is stored. The return below comes before
    // update_project, so cancelling here leaves the record unchanged too.
    if (!path) path = _prompt_project_file_save_path(name, "Save Project - Pilih Lokasi File");
    if (!path) return;
    const long long project_id = *current_project_id();
    ProjectChanges changes;
    changes.name = to_utf8(name);
    changes.location = value_text(data, "location", "-");
    changes.date = value_text(data, "date");
    changes.scope = value_text(data, "scope", "structure");
    db->update_project(project_id, changes);
    _save_project_drafts(project_id);
    // Loading again brings the new details into the session and lets a changed scope move the
    // project to the other workspace, which then does the writing.
    load_project(project_id);
    MainWindow* shown = _window_showing_project(project_id);
    MainWindow* owner = shown ? shown : this;
    const QString written = owner->_write_project_file(project_id, *path);
    owner->_show_operation_success("Project berhasil disimpan",
                                   QString("Project tersimpan: %1 | File: %2").arg(name, written));
  }, "Save Project Gagal", "Gagal menyimpan project:\n");
}

// Works on the copy from the load onwards: the file is written and linked under copy_id, so the
// source project keeps its own file link.
void MainWindow::save_project_as() {
  if (!has_active_project(*this)) {
    themed_information(this, "Save Project As", "Belum ada project aktif untuk diduplikasi.");
    return;
  }
  Json initial = current_project()->to_json();
  // The suggested name is built from the trimmed one: "Gudang" gives "Gudang Copy", and a blank
  // name gives "Project Copy".
  QString source_name = to_qstring(current_project()->name).trimmed();
  if (source_name.isEmpty()) source_name = "Project";
  initial["name"] = to_utf8(source_name + " Copy");
  ProjectSetupDialog dialog(this, initial, "Save Project As - Kalvoro", "Save As", false);
  dialog.setWindowModality(Qt::ApplicationModal);
  if (exec_dialog(dialog) != QDialog::Accepted) return;
  const Json data = dialog.get_data();
  const QString name = data_text(data, "name");
  const std::optional<QString> path = _prompt_project_file_save_path(name, "Save Project As - Pilih Lokasi File");
  if (!path) return;
  run_user_action(this, [&] {
    const long long copy_id = db->clone_project(*current_project_id(), to_utf8(name), value_text(data, "location", "-"),
                                                value_text(data, "date"));
    load_project(copy_id);
    MainWindow* shown = _window_showing_project(copy_id);
    MainWindow* owner = shown ? shown : this;
    const QString written = owner->_write_project_file(copy_id, *path);
    owner->_show_operation_success("Project copy berhasil dibuat",
                                   QString("Project baru dibuat: %1 | File: %2").arg(name, written));
  }, "Save Project As Gagal", "Gagal menduplikasi project:\n");
}

// Restores in the database first and then loads like any other open. No project file is written on
// this path.
void MainWindow::restore_archived_project() {
  OpenProjectDialogOptions options;
  options.show_archived = true;
  options.title_text = "Restore Archived Project";
  options.subtitle_text = "Pilih project yang pernah diarsipkan untuk dikembalikan menjadi aktif.";
  options.action_text = "Restore";
  OpenProjectDialog dialog(*db, this, options);
  dialog.setWindowModality(Qt::ApplicationModal);
  if (exec_dialog(dialog) != QDialog::Accepted || !dialog.selected_project_id) return;
  const long long project_id = *dialog.selected_project_id;
  run_user_action(this, [&] {
    db->restore_project(project_id);
    load_project(project_id);
    MainWindow* shown = _window_showing_project(project_id);
    MainWindow* owner = shown ? shown : this;
    // The dialog supplies only an id, so the name is read from the window's session after the
    // load, with "-" when that window has no project.
    const QString name = owner->current_project() ? to_qstring(owner->current_project()->name) : QString("-");
    owner->_show_operation_success("Project berhasil dipulihkan", "Project dipulihkan dari arsip: " + name);
  }, "Restore Project Gagal", "Gagal memulihkan project:\n");
}

// Archives the project, then moves the window to the first one left in the list, or to its empty
// state and the setup dialog when none is left.
void MainWindow::delete_project() {
  if (!has_active_project(*this)) {
    themed_information(this, "Delete Project", "Belum ada project aktif untuk dihapus.");
    return;
  }
  const long long project_id = *current_project_id();
  // Copied now, because the session holds another project or none by the time the closing message
  // uses the name.
  const QString name = to_qstring(current_project()->name);
  const QString question = QString(
                               "Arsipkan project '%1'?\n\nProject tidak akan dihapus permanen. Semua %2 item tetap "
                               "aman dan bisa dipulihkan dari menu arsip.")
                               .arg(name)
                               .arg(item_result_count());
  if (themed_warning(this, "Delete Project", question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  run_user_action(this, [&] {
    // The forms' unsaved state goes with the project into the archive, to come back on restore.
    _save_project_drafts(project_id);
    db->archive_project(project_id);
    const std::vector<ProjectRecord> remaining = db->list_projects();
    if (!remaining.empty()) {
      const long long next_id = remaining.front().id;
      load_project(next_id);
      MainWindow* shown = _window_showing_project(next_id);
      (shown ? shown : this)->_show_operation_success("Project berhasil diarsipkan", "Project diarsipkan: " + name);
      return;
    }
    // With another project left, load_project would overwrite this setting. Here nothing is
    // loaded, so it is cleared by hand or it would still name an earlier project.
    db->set_setting("last_project_id", nullptr);
    _clear_active_project_context("Project dipindahkan ke arsip. Belum ada project aktif.");
    show_project_setup();
  }, "Delete Project Gagal", "Gagal menghapus project:\n");
}

}  // namespace kalvoro::ui
