// The item road of MainWindow: a form's payload goes through the smart commit rules into
// the store, every stored item is recomputed by the calculator with the calculation
// settings applied, and items that cannot be computed are reported once as load
// warnings. Stored items are the only truth; results are rebuilt on every reload (an
// item unchanged since the last one keeps its result).
#include <QComboBox>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>
#include <exception>
#include <map>
#include <string>
#include <utility>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/engine/column_sources.h"
#include "ui/forms/base_form.h"
#include "ui/kit/action_guard.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/bex_settings_panel.h"
#include "ui/shell/family_template_manager.h"
#include "ui/shell/main_window.h"
#include "ui/shell/smart_commit_helpers.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

namespace {

constexpr int kWarningStatusMs = 8000;
constexpr int kNoChangeStatusMs = 3500;
constexpr int kPreviewIssueCount = 5;

QString project_status_text(const std::optional<ProjectRecord>& project, std::size_t results, qsizetype issues) {
  QString text = QString("Project: %1 | Items: %2").arg(project ? to_qstring(project->name) : QString("-")).arg(results);
  if (issues > 0) text += QString(" | Warning: %1 item gagal dimuat").arg(issues);
  return text;
}

}  // namespace

// ---- Settings panel and calculator ------------------------------------------------------

BexSettingsPanel* MainWindow::bex_settings_panel() {
  // Built once, on first need: right after the first paint, or earlier when something
  // reads the settings first. A panel that was built and is gone is not built again.
  if (!bex_settings && !bex_settings_built_ && db) {
    bex_settings_built_ = true;
    // The panel lives with the window but is only ever seen inside the settings dialog.
    auto* panel = new BexSettingsPanel(db, this);
    panel->hide();
    bex_settings = panel;
    connect(panel, &BexSettingsPanel::settings_changed, this, [this](const Json&) { _apply_bex_settings_to_calculator(); });
    _apply_bex_settings_to_calculator();
  }
  return bex_settings;
}

void MainWindow::_apply_bex_settings_to_calculator() {
  if (!calculator) return;
  BexSettingsPanel* panel = bex_settings_panel();
  if (!panel) return;
  try {
    calculator->set_steel_grade(panel->steel_grade_value());
    calculator->loss_stirrup_enabled = false;
    calculator->set_splice_overlap_factor(Json(panel->get_splice_overlap_factor()));
    const auto [above_ground_cm, buried_cm] = panel->get_cover_defaults_cm();
    calculator->set_cover_defaults(Json(above_ground_cm), Json(buried_cm));
  } catch (const std::exception& error) {
    debug_log(std::string("[UI ERROR] Failed to apply Bex settings to calculator: ") + error.what());
  }
}

void MainWindow::show_bex_settings_dialog() {
  BexSettingsPanel* panel = bex_settings_panel();
  if (!panel) {
    themed_warning(this, "Bex Setting", "Panel Bex Setting belum siap.");
    return;
  }
  if (!bex_settings_dialog) bex_settings_dialog = new BexSettingsDialog(panel, this);
  panel->load_settings();
  try {
    exec_dialog(*bex_settings_dialog);
  } catch (...) {
    _apply_bex_settings_to_calculator();
    throw;
  }
  _apply_bex_settings_to_calculator();
}

// ---- Reload -------------------------------------------------------------------------------

void MainWindow::_sync_family_templates_from_items(const std::vector<ItemRecord>& items) {
  family_templates_.learn_from_items(items);
}

QString MainWindow::_describe_item_load_issue(const ItemRecord& item, const QString& error) const {
  return ProjectSession::describe_item_load_issue(item, error);
}

void MainWindow::_warn_item_load_failures(const QStringList& issues) {
  const qsizetype count = issues.size();
  if (status_bar) {
    status_bar->showMessage(QString("Peringatan: %1 item gagal dimuat dan tidak masuk output saat ini.").arg(count),
                            kWarningStatusMs);
  }
  QStringList preview;
  for (qsizetype i = 0; i < std::min<qsizetype>(count, kPreviewIssueCount); ++i) preview << "- " + issues[i];
  if (count > kPreviewIssueCount) {
    preview << QString("- ... %1 item lainnya juga gagal dimuat.").arg(count - kPreviewIssueCount);
  }
  themed_warning(this, "Peringatan Project",
                 QString("%1 item gagal dimuat dan tidak dimasukkan ke output saat ini.\n\n%2\n\n"
                         "Periksa data item terkait lalu simpan ulang jika perlu.")
                     .arg(count)
                     .arg(preview.join("\n")));
}

QStringList MainWindow::load_items() {
  const std::shared_ptr<const std::vector<ItemRecord>> stored = std::exchange(stored_items_of_commit_, nullptr);
  try {
    session_.set_aside_items();
    _apply_bex_settings_to_calculator();
    if (!current_project_id()) {
      _sync_excel_ui_state();
      session_.forget_reported_issues();
      return {};
    }
    if (!calculator) throw OperationError("Kalkulator belum siap.");
    const auto learn = [this](const std::vector<ItemRecord>& items) { _sync_family_templates_from_items(items); };
    const QStringList issues = stored ? session_.recompute_items(*calculator, *stored, learn)
                                      : session_.recompute_items(*calculator, learn);

    if (session_.issues_are_new(issues)) {
      _warn_item_load_failures(issues);
    } else if (!issues.isEmpty() && status_bar) {
      status_bar->showMessage(
          QString("Peringatan: %1 item gagal dimuat dan tidak masuk output saat ini.").arg(issues.size()),
          kWarningStatusMs);
    }

    for (const auto& [key, form] : _forms) {
      if (form && form->offers_sync_with_project_items()) form->sync_with_project_items(current_items());
    }
    _sync_excel_ui_state();
    return issues;
  } catch (const std::exception& error) {
    debug_log(std::string("[UI ERROR] load_items: ") + error.what());
    try {
      _sync_excel_ui_state();
    } catch (const std::exception& sync_error) {
      debug_log(std::string("[UI ERROR] load_items: ") + sync_error.what());
    }
    return {to_qstring(error.what())};
  }
}

void MainWindow::recalculate_all_existing_items() {
  if (!current_project_id() || !current_project()) {
    themed_information(this, "Recalculate Existing Items", "Belum ada proyek aktif.");
    return;
  }
  run_user_action(this, [&] {
    const QStringList issues = load_items();
    if (status_bar) status_bar->showMessage(project_status_text(current_project(), item_result_count(), issues.size()));
    show_success_toast("Semua item existing berhasil dihitung ulang", 2200);
  }, "Recalculate Existing Items", "Gagal menghitung ulang item existing:\n");
}

// ---- Commit -------------------------------------------------------------------------------

void MainWindow::on_item_added(const Json& payload) {
  if (!current_project_id()) {
    themed_warning(this, "Error", "Tidak ada proyek aktif!");
    return;
  }
  const QPointer<BaseForm> sender_form = _item_added_sender;
  Json data = payload.is_object() ? payload : Json::object();

  QString override_type;
  if (const auto found = data.find("__element_type__"); found != data.end()) {
    override_type = payload_identity_text(&*found).toLower();
    data.erase("__element_type__");
  }
  QString element_type = override_type;
  if (element_type.isEmpty() && sender_form) element_type = sender_form->element_type.trimmed().toLower();
  if (element_type.isEmpty()) {
    const int index = element_tabs ? element_tabs->currentIndex() : -1;
    if (index < 0 || index >= static_cast<int>(tab_names.size())) {
      themed_warning(this, "Error", "Tab aktif tidak dikenali.");
      return;
    }
    element_type = tab_names[index].key.toLower();
  }
  const std::string type = to_utf8(element_type);

  run_user_action(this, [&] {
    // Every write of the commit (the item, the family templates, the drafts) in one
    // synchronised transaction.
    std::optional<CommitReport> report;
    try {
      db->in_one_transaction([&] { report = commit_item(sender_form, type, element_type, data); });
    } catch (...) {
      // The held copy of the drafts may name drafts whose save was not committed, and the
      // results may have been computed from writes that were not: both are read again from
      // the store. The commit's template was not saved either.
      drafts_.reread(*db, *current_project_id());
      family_templates_.take_commit();
      stored_items_of_commit_.reset();
      load_items();
      throw;
    }
    // Only a commit that went through is told as done.
    const QString name = element_display_name(element_type);
    if (!report) {
      if (status_bar) status_bar->showMessage(QString("Tidak ada perubahan pada %1. Input tidak diulang.").arg(name),
                                              kNoChangeStatusMs);
      show_success_toast(name + " tidak berubah, sistem tidak input ulang", 2200);
      return;
    }
    if (status_bar) status_bar->showMessage(project_status_text(current_project(), item_result_count(), report->issues));
    if (report->updated) {
      show_success_toast(name + " berhasil diupdate", 2200);
    } else {
      show_success_toast(name + " berhasil ditambahkan", 2000);
    }
  }, "Error", "Failed to add item: ");
}

std::optional<MainWindow::CommitReport> MainWindow::commit_item(const QPointer<BaseForm>& sender_form,
                                                                const std::string& type, const QString& element_type,
                                                                const Json& data) {
  {
    // The plan reads the store's own list, let go before the write, which may then change that
    // list in place instead of copying it.
    const CommitPlan plan = resolve_smart_commit_action(*db->get_items_view(*current_project_id()), type, data);
    const Json clean = sanitize_payload(data);
    BaseForm* target = sender_form && !sender_form->element_type.trimmed().isEmpty() ? sender_form.data()
                                                                                     : get_form(element_type);
    const QPointer<BaseForm> target_form = target;
    QString action = to_qstring(plan.action).trimmed().toLower();
    if (action.isEmpty()) action = "insert";

    if (action == "noop") return std::nullopt;
    const bool updated = action == "update" && plan.item_id.has_value();
    if (updated) {
      db->update_item(*plan.item_id, type, clean);
    } else {
      db->add_item(*current_project_id(), type, clean);
    }
    // The reload starts from the store's list, which took in the written row, rather than
    // reading every item again.
    stored_items_of_commit_ = db->get_items_view(*current_project_id());

    family_templates_.save_with_next_learning(element_type, clean);
    const QStringList issues = load_items();
    if (target_form) target_form->after_item_added(clean);
    // The reload's learning saved the payload's template and its family as the last used,
    // in its own write; a reload that did not get as far leaves that to this commit.
    if (const std::optional<FamilyTemplates::SavedTemplate> saved = family_templates_.take_commit()) {
      if (!saved->family.isEmpty() && target_form) {
        apply_family_template_payload_to_form(target_form, element_type, saved->family, saved->template_payload);
      }
    } else if (const QString family = save_family_template(db, element_type, clean); !family.isEmpty()) {
      save_last_used_family(db, element_type, family);
      if (target_form) apply_family_template_to_form(db, target_form, element_type, family);
    }
    _save_project_drafts();
    return CommitReport{updated, issues.size()};
  }
}

}  // namespace kalvoro::ui
