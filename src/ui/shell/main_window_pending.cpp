// Operations of MainWindow whose real bodies are still being written elsewhere. Each
// stub here is the least that keeps the window usable and the build linking: a no-op,
// an information box, or a short working version where the window's own start-up,
// routing and closing depend on it. Whoever writes the real operation deletes its stub
// from this file and puts the real body in a file of their own.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "ui/forms/base_form.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/shell/workspace_helpers.h"

namespace kalvoro::ui {

namespace {

void not_yet_available(QWidget* parent, const QString& title) {
  themed_information(parent, title, "Fitur ini belum tersedia di versi ini.");
}

}  // namespace

// ---- Store and settings panel ----------------------------------------------------------

void MainWindow::_setup_bex_settings() {}

void MainWindow::_apply_bex_settings_to_calculator() {}

void MainWindow::recalculate_all_existing_items() { load_items(); }

// ---- Item road -------------------------------------------------------------------------

QStringList MainWindow::load_items() {
  current_items.clear();
  QStringList issues;
  if (!current_project_id) {
    _sync_excel_ui_state();
    return issues;
  }
  for (const ItemRecord& item : db->get_items(*current_project_id)) {
    try {
      const std::string& type = item.element_type;
      engine::CalculationResult result;
      if (type == "beam") result = calculator->calculate_beam(item.data);
      else if (type == "column") result = calculator->calculate_column(item.data);
      else if (type == "roundcolumn") result = calculator->calculate_round_column(item.data);
      else if (type == "slab") result = calculator->calculate_slab(item.data);
      else if (type == "wall") result = calculator->calculate_wall(item.data);
      else if (type == "stairs") result = calculator->calculate_stairs(item.data);
      else if (type == "retwall") result = calculator->calculate_retwall(item.data);
      else if (type == "footing") result = calculator->calculate_footing(item.data);
      else if (type == "tiebeam") result = calculator->calculate_tiebeam(item.data);
      else throw InvalidInputError("Tipe elemen tidak dikenali: " + (type.empty() ? std::string("-") : type));
      result.element_key = type;
      result.source_data = item.data.is_object() ? item.data : Json::object();
      result.source_item_id = item.id;
      current_items.push_back(std::move(result));
    } catch (const std::exception& error) {
      issues << element_display_name(to_qstring(item.element_type)) + ": " + to_qstring(error.what());
    }
  }
  for (const auto& [key, form] : _forms) {
    if (form && form->offers_sync_with_project_items()) form->sync_with_project_items(current_items);
  }
  _sync_excel_ui_state();
  return issues;
}

void MainWindow::on_item_added(const Json& payload) {
  if (!current_project_id) {
    themed_warning(this, "Error", "Tidak ada proyek aktif!");
    return;
  }
  try {
    Json data = payload.is_object() ? payload : Json::object();
    QString type;
    if (data.contains("__element_type__")) {
      type = to_qstring(to_text(data["__element_type__"])).trimmed().toLower();
      data.erase("__element_type__");
    }
    if (type.isEmpty() && _item_added_sender) type = _item_added_sender->element_type.trimmed().toLower();
    if (type.isEmpty()) {
      const int index = element_tabs ? element_tabs->currentIndex() : -1;
      if (index < 0 || index >= static_cast<int>(tab_names.size())) {
        themed_warning(this, "Error", "Tab aktif tidak dikenali.");
        return;
      }
      type = tab_names[index].key.toLower();
    }
    db->add_item(*current_project_id, to_utf8(type), data);
    load_items();
    _save_project_drafts();
    show_success_toast(element_display_name(type) + " berhasil ditambahkan", 2000);
  } catch (const std::exception& error) {
    themed_critical(this, "Error", "Failed to add item: " + to_qstring(error.what()));
  }
}

// ---- Drafts ----------------------------------------------------------------------------

void MainWindow::_save_project_drafts(std::optional<long long> project_id) {
  const std::optional<long long> target = project_id ? project_id : current_project_id;
  if (!target || *target <= 0) return;
  for (const auto& [key, form] : _forms) {
    if (!form) continue;
    try {
      Json draft = form->export_draft_data();
      if (!draft.is_object()) draft = Json::object();
      db->save_project_draft(*target, to_utf8(key), draft);
      if (current_project_id && *target == *current_project_id) _current_project_drafts[to_utf8(key)] = draft;
    } catch (const std::exception& error) {
      debug_log("[UI ERROR] Failed to save draft for " + to_utf8(key) + ": " + error.what());
    }
  }
}

void MainWindow::_load_project_drafts(std::optional<long long> project_id) {
  _applied_project_draft_forms.clear();
  if (!project_id || *project_id <= 0) {
    _current_project_drafts = Json::object();
    return;
  }
  _current_project_drafts = db->get_project_drafts(*project_id);
}

void MainWindow::_apply_project_draft_to_form(const QString& form_key, BaseForm* form) {
  if (!form || _applied_project_draft_forms.contains(form_key)) return;
  const std::string key = to_utf8(form_key);
  Json draft = _current_project_drafts.contains(key) ? _current_project_drafts[key] : Json::object();
  if (!draft.is_object() || draft.empty()) return;
  try {
    form->restore_draft_data(draft);
    _applied_project_draft_forms.insert(form_key);
  } catch (const std::exception& error) {
    debug_log("[UI ERROR] Failed to restore draft for " + key + ": " + error.what());
  }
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
  for (auto& [key, form] : _forms) {
    if (form && !form->parent()) form->deleteLater();
  }
  _forms.clear();
  _applied_project_draft_forms.clear();
}

// ---- Family templates ----------------------------------------------------------------

void MainWindow::_wire_family_template_recall(const QString&, BaseForm*) {}

void MainWindow::_apply_predicted_family_to_form(const QString&, BaseForm*) {}

void MainWindow::show_family_template_manager() { not_yet_available(this, "Family Template Manager"); }

// ---- Outputs ---------------------------------------------------------------------------

// Output commands, the linked workbook and the summary: main_window_outputs.cpp.

// ---- Settings, help, update check ----------------------------------------------------

void MainWindow::show_bex_settings_dialog() { not_yet_available(this, "Bex Setting"); }
void MainWindow::show_rules_dialog() { not_yet_available(this, "Rules"); }
void MainWindow::show_beam_multispan_help_dialog() { not_yet_available(this, "Beam Multispan"); }
void MainWindow::check_for_updates_silent() {}
void MainWindow::check_for_updates_manual() { not_yet_available(this, "Cek Update"); }
void MainWindow::_handle_update_check_result(const UpdateCheckResult&, bool) {}

}  // namespace kalvoro::ui
