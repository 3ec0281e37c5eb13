// MainWindow: family templates (mark recall, predicted family, manager), the update check
// (worker thread, result, update dialog) and the help dialogs.
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>

#include <exception>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/text.h"
#include "ui/forms/base_form.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/headless.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/beam_multispan_help_dialog.h"
#include "ui/shell/external_links.h"
#include "ui/shell/family_template_manager.h"
#include "ui/shell/main_window.h"
#include "ui/shell/rules_dialog.h"
#include "ui/shell/update_checker.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

namespace {

constexpr const char* MANAGER_TITLE = "Family Template Manager";

}  // namespace

// ---- Family templates --------------------------------------------------------------------

QString MainWindow::_family_template_type_for(const QString& form_key, BaseForm* form) const {
  return FamilyTemplates::element_type_for(form_key, form);
}

// Tells the template manager which form is in front and its element type. The tab index is used
// directly in tab_names, so both must keep the same order. With no form, no tabs or an index
// outside the list, the result is empty.
ActiveFamilyForm MainWindow::_family_template_provider() {
  BaseForm* form = _get_current_form();
  if (!form || !element_tabs) return {};
  const int index = element_tabs->currentIndex();
  if (index < 0 || index >= static_cast<int>(tab_names.size())) return {};
  return {_family_template_type_for(tab_names[index].key, form), form};
}

int MainWindow::_find_tab_index_by_form_name(const QString& form_key) const {
  // Both sides are trimmed and lowercased, so " Beam " finds the key "beam". The result is -1 when
  // no key matches, and callers must test for it before indexing.
  const QString wanted = form_key.trimmed().toLower();
  for (int index = 0; index < static_cast<int>(tab_names.size()); ++index) {
    if (tab_names[index].key.trimmed().toLower() == wanted) return index;
  }
  return -1;
}

bool MainWindow::_family_template_apply_callback(const QString& element_type, const QString& family_mark) {
  const QString type = element_type.trimmed().toLower();
  // Round columns share the column tab. For "roundcolumn" the tab is looked up as "column", while
  // type stays "roundcolumn" for the template call below.
  const QString tab_key = type == "roundcolumn" ? QStringLiteral("column") : type;
  const int index = _find_tab_index_by_form_name(tab_key);
  if (index < 0) return false;
  // The tab is brought to the front before its form is filled, so the user sees the values arrive.
  // Skipping the call when it is already current avoids a needless switch.
  if (element_tabs && element_tabs->currentIndex() != index) element_tabs->setCurrentIndex(index);
  BaseForm* form = get_form(tab_names[index].key);
  if (!form) return false;
  const bool applied = family_templates_.apply(form, type, family_mark);
  // A draft is saved only when the template changed the form and a project is open to hold it. The
  // returned flag tells the manager whether the template was applied.
  if (applied && current_project_id()) _save_project_drafts();
  return applied;
}

void MainWindow::show_family_template_manager() {
  if (!db) {
    themed_warning(this, MANAGER_TITLE, "Database belum siap.");
    return;
  }
  // The callbacks hold a QPointer instead of this, which turns null when the window is destroyed.
  // They then answer with an empty form or false.
  QPointer<MainWindow> self(this);
  FamilyTemplateManagerDialog dialog(
      db, [self]() { return self ? self->_family_template_provider() : ActiveFamilyForm{}; },
      [self](const QString& type, const QString& mark) {
        return self ? self->_family_template_apply_callback(type, mark) : false;
      },
      this);
  // The dialog lives on the stack, so this handle is meaningful only while exec_dialog runs and is
  // reset straight after.
  family_template_manager_dialog = &dialog;
  exec_dialog(dialog);
  family_template_manager_dialog = nullptr;
}

void MainWindow::_wire_family_template_recall(const QString& form_key, BaseForm* form) {
  if (!form) return;
  for (const MarkFieldInfo& info : mark_fields_of_form(form_key)) {
    const QString field_name = to_qstring(info.field_name);
    auto* edit = form->field_as<QLineEdit>(field_name);
    // The property marks a field that is already connected. Without it, a second call for the same
    // form would add another connection, and one finished edit would run the recall twice.
    if (!edit || edit->property(FAMILY_TEMPLATE_WIRED_PROPERTY).toBool()) continue;
    // The connection belongs to the window and the field, so the form is held by a guarded
    // pointer. If the form is gone, the handler receives null and returns.
    QPointer<BaseForm> guarded(form);
    const QString type = info.element_type;
    // editingFinished comes on Enter or when the field loses focus, so a template is looked up for
    // the finished mark and not for each typed character.
    connect(edit, &QLineEdit::editingFinished, this, [this, guarded, type, field_name] {
      run_user_action(this, [&] { _handle_family_template_mark_finished(guarded, type, field_name); });
    });
    edit->setProperty(FAMILY_TEMPLATE_WIRED_PROPERTY, true);
  }
}

void MainWindow::_handle_family_template_mark_finished(BaseForm* form, const QString& element_type,
                                                       const QString& field_name) {
  // While a template is being applied to this form, a finished mark field is ignored, so that
  // filling the fields cannot start another recall. An unset flag counts as not applying.
  if (!db || !form || form->_family_template_applying.value_or(false)) return;
  auto* edit = form->field_as<QLineEdit>(field_name);
  if (!edit) return;
  const QString family = normalize_family_mark(edit->text());
  if (family.isEmpty()) return;
  bool applied = false;
  try {
    applied = family_templates_.apply(form, element_type, family);
  } catch (const std::exception& error) {
    debug_log(std::string("[UI ERROR] Family template recall: ") + error.what());
    themed_warning(this, MANAGER_TITLE,
                   QString("Template family %1 tidak bisa dimuat ke form:\n%2").arg(family, to_qstring(error.what())));
    return;
  }
  // A mark without a matching template is normal input and passes without a message. With no
  // project open the form keeps the loaded values, but nothing is saved.
  if (!applied || !current_project_id()) return;
  _save_project_drafts();
  if (status_bar) {
    status_bar->showMessage(
        QString("Template family %1 dimuat ke form %2.").arg(family, element_display_name(element_type)), 2600);
  }
}

void MainWindow::_apply_predicted_family_to_form(const QString& form_key, BaseForm* form) {
  if (!db || !form) return;
  // Input kept in a draft takes precedence over a prediction. A missing draft, or an empty object,
  // counts as no input and lets the prediction go ahead.
  if (const Json* draft = drafts_.find(form_key); draft && draft->is_object() && !draft->empty()) {
    return;
  }
  const QString type = _family_template_type_for(form_key, form);
  // The template call stands first in the condition, so the form is filled even without an open
  // project; only the saving depends on one.
  if (family_templates_.apply_last_used_if_blank(form, type) && current_project_id()) _save_project_drafts();
}

// ---- Update check ------------------------------------------------------------------------

QString MainWindow::_current_app_version() const { return update_check_->current_app_version(); }


QString MainWindow::_build_update_api_url() const { return update_check_->api_url(); }

QString MainWindow::_resolve_update_download_url(const UpdateCheckResult& result) const {
  return update_check_->download_url(result);
}

Json MainWindow::_get_update_checker_state() const { return update_check_->state(); }

Json MainWindow::_save_update_checker_state(const Json& state) { return update_check_->save_state(state); }

void MainWindow::check_for_updates_silent() { _start_update_check(true); }

void MainWindow::check_for_updates_manual() { _start_update_check(false); }

// Shared start for automatic and manual checks. On a headless platform it returns before any
// message or request. While a check is running no second one starts, and only a manual request is
// told why.
void MainWindow::_start_update_check(bool silent) {
  if (is_headless_platform()) return;
  if (update_check_->in_progress()) {
    if (!silent && status_bar) status_bar->showMessage("Pemeriksaan update sedang berjalan.", 3000);
    return;
  }
  if (!silent && status_bar) status_bar->showMessage("Memeriksa update Kalvoro...", 3000);
  update_check_->start(silent);
}

void MainWindow::_handle_update_check_result(const UpdateCheckResult& result, bool silent) {
  // The result is recorded before it is judged, so failed checks reach the saved state too. The
  // returned state is the one used below to decide about prompting.
  const Json state = update_check_->record(result);
  const QString current = to_qstring(result.current_version);
  if (!result.ok) {
    if (!silent) themed_warning(this, "Cek Update", "Gagal memeriksa update:\n" + to_qstring(result.message));
    return;
  }
  if (result.has_update) {
    // The saved state can hold back the dialog only for a silent check. A manual check shows an
    // available update even if that version was postponed or skipped.
    if (silent && !should_prompt_for_update(state, to_qstring(result.latest_version))) return;
    _show_update_available_dialog(result);
    return;
  }
  if (!silent) {
    // A manual check is answered with a dialog because the user is waiting for it; a silent one
    // leaves just a short status text.
    themed_information(this, "Cek Update", "Kalvoro Anda sudah versi terbaru.\n\nVersi aktif: " + current);
  } else if (status_bar) {
    status_bar->showMessage(QString("Kalvoro sudah versi terbaru (%1).").arg(current), 2500);
  }
}

void MainWindow::_show_update_available_dialog(const UpdateCheckResult& result) {
  const QString link = _resolve_update_download_url(result);
  const QString current = to_qstring(result.current_version);
  const QString latest = to_qstring(result.latest_version);

  auto box = themed_message_box(this);
  box->setWindowTitle("Update Kalvoro Tersedia");
  box->setIcon(QMessageBox::Information);
  box->setText(QString("Versi baru Kalvoro tersedia.\n\nVersi saat ini : %1\nVersi terbaru  : %2").arg(current, latest));
  QString informative = "Klik 'Download Update' untuk membuka link installer terbaru.";
  if (!link.isEmpty()) informative += "\n\nLink download:\n" + link;
  box->setInformativeText(informative);
  QPushButton* download = box->addButton("Download Update", QMessageBox::AcceptRole);
  QPushButton* remind = box->addButton("Ingatkan Besok", QMessageBox::ActionRole);
  QPushButton* skip = box->addButton("Lewati Versi Ini", QMessageBox::ActionRole);
  QPushButton* close = box->addButton("Tutup", QMessageBox::RejectRole);
  // Escape acts as "Tutup". That button matches none of the branches below, so the dialog closes
  // without changing the saved state, and a later check may offer the update again.
  box->setEscapeButton(close);
  box->setModal(true);
  QAbstractButton* clicked = run_message_box(*box);

  // Read after the dialog has closed, so the postpone or skip mark is added to the state as it is
  // now and not to a copy taken before the user answered.
  const Json state = _get_update_checker_state();
  if (clicked == download) {
    // Only https links (or the configured service's own address) reach the desktop: a
    // reply must not be able to start a local program or a custom protocol handler.
    if (!is_safe_download_url(link, update_check_->api_base_url())) {
      themed_warning(this, "Update Kalvoro",
                     "Link download tidak dibuka karena bukan alamat https yang aman:\n" + link);
      return;
    }
    if (!open_desktop_url(QUrl(link.trimmed()))) {
      // When the desktop cannot open the link, the message shows it so the user can open it by
      // hand.
      themed_warning(this, "Update Kalvoro",
                     "Link download tidak bisa dibuka otomatis.\n\nSilakan buka manual:\n" + link);
    } else if (status_bar) {
      status_bar->showMessage("Membuka link update: " + link, 5000);
    }
  } else if (clicked == remind) {
    // The state is const, so the mark exists only in the returned copy and takes effect through
    // this save.
    _save_update_checker_state(mark_remind_later(state, latest, 24));
    if (status_bar) status_bar->showMessage(QString("Update %1 akan diingatkan lagi besok.").arg(latest), 4000);
  } else if (clicked == skip) {
    // The mark is tied to this version, so a newer release is judged afresh by the next silent
    // check.
    _save_update_checker_state(mark_skip_version(state, latest));
    if (status_bar) {
      status_bar->showMessage(QString("Versi %1 dilewati untuk notifikasi otomatis.").arg(latest), 4000);
    }
  }
}

// ---- Help dialogs ------------------------------------------------------------------------

void MainWindow::show_rules_dialog() {
  RulesDialog dialog(this);
  exec_dialog(dialog);
}

void MainWindow::show_beam_multispan_help_dialog() {
  BeamMultispanHelpDialog dialog(this);
  exec_dialog(dialog);
}

// The argument is ignored, so each caller gets the same page. The built-in address applies unless
// the store holds a non-blank setting. If reading it throws, the error is logged and the built-in
// address stays.
void MainWindow::show_input_guide_dialog(const QString&) {
  QString address = DEFAULT_TUTORIAL_PAGE_URL;
  if (db) {
    try {
      const QString stored = to_qstring(to_text(db->get_setting(TUTORIAL_PAGE_URL_SETTING, DEFAULT_TUTORIAL_PAGE_URL)));
      if (!stored.trimmed().isEmpty()) address = stored.trimmed();
    } catch (const std::exception& error) {
      debug_log(std::string("[UI ERROR] Tutorial address setting: ") + error.what());
    }
  }
  // The page is a web page: anything but https is not handed to the desktop.
  const bool opened = is_safe_download_url(address, {}) && open_desktop_url(QUrl(address));
  if (!opened) {
    themed_information(this, "Tutorial Kalvoro", "Tutorial sekarang tersedia terpisah di website Kalvoro:\n" + address);
  }
}

}  // namespace kalvoro::ui
