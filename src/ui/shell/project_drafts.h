#pragma once
// ProjectDrafts: what a user typed or sketched in a form but did not commit, kept per
// project and form key in the store and given back the first time the form is made for
// that project. No widget of its own; draft failures never reach the user: a failed
// export, write or restore of one form is logged and the other forms go on.
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "core/common/json.h"

namespace kalvoro {
class Database;
}

namespace kalvoro::ui {

class BaseForm;

class ProjectDrafts {
 public:
  // The drafts of the open project by form key (a map; empty when none are held).
  const Json& all() const { return drafts_; }
  // One form's draft, or nullptr.
  const Json* find(const QString& form_key) const;
  void set(const QString& form_key, Json draft);
  void erase(const QString& form_key);

  // Reads the drafts of a project (none without one); every form may restore again.
  void load(const Database* store, std::optional<long long> project_id);
  // Forgets the held drafts (the store keeps them).
  void clear() { drafts_ = Json::object(); }
  // Reads the held drafts again from the store, the forms' restores untouched: after a
  // transaction that saved drafts failed to commit, the copy holds what is not stored.
  // A failed read leaves the copy as it was (logged).
  void reread(const Database& store, long long project_id);

  // Writes each form's draft for a project in one transaction; `keep_copy` holds them as
  // this project's too, and a draft equal to the held copy is not written again.
  void save(Database& store, long long project_id, const std::vector<std::pair<QString, QPointer<BaseForm>>>& forms,
            bool keep_copy);

  // The draft a form gets when it is made: its own, with the drafts that older versions
  // stored under their own keys folded in. Empty when there is nothing to restore.
  Json draft_for(const QString& form_key) const;
  // Restores a form's draft once per project; false when nothing was restored.
  bool restore_into(const QString& form_key, BaseForm* form);
  bool was_restored(const QString& form_key) const { return restored_.contains(form_key); }
  // The forms went: each may restore again.
  void forget_restored() { restored_.clear(); }

 private:
  Json drafts_ = Json::object();
  QSet<QString> restored_;
};

}  // namespace kalvoro::ui
