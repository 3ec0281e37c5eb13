// Form drafts of MainWindow: what a user typed or sketched but did not commit is kept
// per project and form key in the store and given back the first time the form is
// created for that project. Draft failures never reach the user: a failed export, write
// or restore of one form is logged and the other forms go on.
#include <QLayout>
#include <QWidget>

#include <exception>
#include <string>

#include "core/common/debug_log.h"
#include "core/common/text.h"
#include "ui/forms/base_form.h"
#include "ui/shell/main_window.h"

namespace kalvoro::ui {

namespace {

// Drafts stored under these keys by older versions belong inside the column and wall
// forms' drafts today.
constexpr const char* kLegacyRoundColumnKey = "roundcolumn";
constexpr const char* kLegacyRetainingWallKey = "retwall";
constexpr const char* kRoundDraftKey = "roundDraft";
constexpr const char* kRetwallDraftKey = "retwallDraft";

const Json* non_empty_draft(const Json& drafts, const char* key) {
  if (!drafts.is_object()) return nullptr;
  const auto found = drafts.find(key);
  if (found == drafts.end() || !found->is_object() || found->empty()) return nullptr;
  return &*found;
}

}  // namespace

void MainWindow::_save_project_drafts(std::optional<long long> project_id) {
  const std::optional<long long> target = project_id ? project_id : current_project_id();
  if (!target || *target <= 0 || !db) return;
  const bool for_current = current_project_id() && *target == *current_project_id();
  // A copy: exporting a draft may create nothing, but a form may be destroyed meanwhile.
  const auto forms = _forms;
  for (const auto& [key, form] : forms) {
    if (!form) continue;
    try {
      Json draft = form->export_draft_data();
      if (!draft.is_object()) draft = Json::object();
      db->save_project_draft(*target, to_utf8(key), draft);
      if (for_current) {
        if (!_current_project_drafts.is_object()) _current_project_drafts = Json::object();
        _current_project_drafts[to_utf8(key)] = std::move(draft);
      }
    } catch (const std::exception& error) {
      debug_log("[UI ERROR] Failed to save draft for " + to_utf8(key) + ": " + error.what());
    }
  }
}

void MainWindow::_load_project_drafts(std::optional<long long> project_id) {
  _applied_project_draft_forms.clear();
  if (!project_id || *project_id <= 0 || !db) {
    _current_project_drafts = Json::object();
    return;
  }
  Json drafts = db->get_project_drafts(*project_id);
  _current_project_drafts = drafts.is_object() ? std::move(drafts) : Json::object();
}

void MainWindow::_apply_project_draft_to_form(const QString& form_key, BaseForm* form) {
  if (!form || _applied_project_draft_forms.contains(form_key)) return;
  const std::string key = to_utf8(form_key);
  Json draft = Json::object();
  if (_current_project_drafts.is_object()) {
    const auto found = _current_project_drafts.find(key);
    if (found != _current_project_drafts.end() && found->is_object()) draft = *found;
  }

  if (key == "column") {
    if (const Json* round = non_empty_draft(_current_project_drafts, kLegacyRoundColumnKey)) {
      if (!draft.contains(kRoundDraftKey)) draft[kRoundDraftKey] = *round;
    }
  } else if (key == "wall") {
    if (const Json* retwall = non_empty_draft(_current_project_drafts, kLegacyRetainingWallKey)) {
      if (draft.empty()) {
        draft = Json{{"wallType", "retwall"}, {kRetwallDraftKey, *retwall}};
      } else if (!draft.contains(kRetwallDraftKey)) {
        draft[kRetwallDraftKey] = *retwall;
      }
    }
  }
  if (draft.empty()) return;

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
  // Forms made but never placed in a tab (a commit's target form) go as well.
  for (auto& [key, form] : _forms) {
    if (form && !form->parent()) form->deleteLater();
  }
  _forms.clear();
  _applied_project_draft_forms.clear();
}

}  // namespace kalvoro::ui
