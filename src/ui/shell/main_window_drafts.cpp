// Form drafts of MainWindow: the window hands its forms to its ProjectDrafts, which keeps
// and restores them, and takes its forms down when the project changes.
#include <QLayout>
#include <QWidget>

#include "ui/forms/base_form.h"
#include "ui/shell/main_window.h"

namespace kalvoro::ui {

void MainWindow::_save_project_drafts(std::optional<long long> project_id) {
  const std::optional<long long> target = project_id ? project_id : current_project_id();
  if (!target || *target <= 0 || !db) return;
  const bool for_current = current_project_id() && *target == *current_project_id();
  // A copy: a form may be destroyed while the drafts are exported.
  const auto forms = _forms;
  drafts_.save(*db, *target, forms, for_current);
}

void MainWindow::_load_project_drafts(std::optional<long long> project_id) { drafts_.load(db, project_id); }

void MainWindow::_apply_project_draft_to_form(const QString& form_key, BaseForm* form) {
  drafts_.restore_into(form_key, form);
}

void MainWindow::_reset_loaded_forms() {
  for (auto& [key, holder] : _tab_widgets) {
    if (!holder || !holder->layout()) continue;
    while (QLayoutItem* item = holder->layout()->takeAt(0)) {
      if (QWidget* widget = item->widget()) {
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
      }
      delete item;
    }
  }
  // Forms made but never placed in a tab (a commit's target form) go as well.
  for (auto& [key, form] : _forms) {
    if (form && !form->parent()) form->deleteLater();
  }
  _forms.clear();
  drafts_.forget_restored();
}

}  // namespace kalvoro::ui
