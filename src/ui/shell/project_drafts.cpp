/*
 * Keeps one project's form drafts in memory as a JSON object keyed by form, and moves them between
 * the store and the live forms. load fills this copy and forgets which forms were restored; save
 * exports the forms and writes the drafts to the store; restore_into gives a form its draft once,
 * after draft_for has merged in anything held under the older keys. save, reread and restore_into
 * log exceptions and go on, while load lets a failed read reach its caller.
 */
#include "ui/shell/project_drafts.h"

#include <exception>
#include <string>

#include "core/common/debug_log.h"
#include "core/common/text.h"
#include "core/store/database.h"
#include "ui/forms/base_form.h"
#include "ui/forms/column_form.h"
#include "ui/forms/wall_form.h"

namespace kalvoro::ui {

namespace {

// Drafts stored under these keys by older versions belong inside the column and wall
// forms' drafts today.
constexpr const char* kLegacyRoundColumnKey = "roundcolumn";
constexpr const char* kLegacyRetainingWallKey = "retwall";
constexpr const char* kRoundDraftKey = column_draft_keys::round_draft;
constexpr const char* kRetwallDraftKey = wall_draft_keys::retwall_draft;

// A missing key, a value that is not an object and an empty object all count as no draft. The
// result points into `drafts`, so use it before that map changes.
const Json* non_empty_draft(const Json& drafts, const char* key) {
  if (!drafts.is_object()) return nullptr;
  const auto found = drafts.find(key);
  if (found == drafts.end() || !found->is_object() || found->empty()) return nullptr;
  return &*found;
}

}  // namespace

// The pointer leads into drafts_ and goes stale once the map is replaced or the entry erased.
const Json* ProjectDrafts::find(const QString& form_key) const {
  const auto found = drafts_.find(to_utf8(form_key));
  return found == drafts_.end() ? nullptr : &*found;
}

void ProjectDrafts::set(const QString& form_key, Json draft) { drafts_[to_utf8(form_key)] = std::move(draft); }

void ProjectDrafts::erase(const QString& form_key) { drafts_.erase(to_utf8(form_key)); }

// restored_ is cleared before the checks, so forms may restore again even when no project is open.
// An id of zero or below counts as no project. If the read throws, the earlier drafts are still
// held.
void ProjectDrafts::load(const Database* store, std::optional<long long> project_id) {
  restored_.clear();
  if (!project_id || *project_id <= 0 || !store) {
    drafts_ = Json::object();
    return;
  }
  Json drafts = store->get_project_drafts(*project_id);
  drafts_ = drafts.is_object() ? std::move(drafts) : Json::object();
}

void ProjectDrafts::reread(const Database& store, long long project_id) {
  try {
    Json drafts = store.get_project_drafts(project_id);
    drafts_ = drafts.is_object() ? std::move(drafts) : Json::object();
  } catch (const std::exception& error) {
    debug_log(std::string("[UI ERROR] Failed to read drafts again: ") + error.what());
  }
}

void ProjectDrafts::save(Database& store, long long project_id,
                         const std::vector<std::pair<QString, QPointer<BaseForm>>>& forms, bool keep_copy) {
  // Every write to the store is a synced commit, which costs far more than exporting a
  // form: drafts that equal the held copy of what is stored are not written again, and
  // the rest go in one transaction.
  std::vector<std::pair<QString, Json>> exported;
  for (const auto& [key, form] : forms) {
    // A QPointer turns null when its form is destroyed; such a form is skipped and its stored
    // draft stays as it is.
    if (!form) continue;
    try {
      Json draft = form->export_draft_data();
      // An export that is not an object becomes an empty one, so it still replaces an earlier
      // draft.
      if (!draft.is_object()) draft = Json::object();
      // The held copy is compared only with keep_copy, since otherwise it may belong to another
      // project than project_id.
      if (keep_copy) {
        if (const Json* held = find(key); held && *held == draft) continue;
      }
      exported.emplace_back(key, std::move(draft));
    } catch (const std::exception& error) {
      debug_log("[UI ERROR] Failed to save draft for " + to_utf8(key) + ": " + error.what());
    }
  }
  if (exported.empty()) return;
  std::vector<std::pair<std::string, Json>> rows;
  rows.reserve(exported.size());
  for (const auto& [key, draft] : exported) rows.emplace_back(to_utf8(key), draft);
  try {
    store.save_project_drafts(project_id, rows);
  } catch (const std::exception& error) {
    std::string keys;
    for (const auto& [key, draft] : rows) keys += (keys.empty() ? "" : ", ") + key;
    debug_log("[UI ERROR] Failed to save draft for " + keys + ": " + error.what());
    // Leaving before the copy is updated means the next save still sees these drafts as different
    // and tries them again.
    return;
  }
  if (keep_copy) {
    for (auto& [key, draft] : exported) set(key, std::move(draft));
  }
}

// Works on a copy, so neither the held drafts nor the store change. For "column", a held round
// draft R and no column draft give an object whose only entry is R under kRoundDraftKey.
Json ProjectDrafts::draft_for(const QString& form_key) const {
  const std::string key = to_utf8(form_key);
  Json draft = Json::object();
  if (const Json* own = find(form_key); own && own->is_object()) draft = *own;
  if (key == "column") {
    if (const Json* round = non_empty_draft(drafts_, kLegacyRoundColumnKey)) {
      if (!draft.contains(kRoundDraftKey)) draft[kRoundDraftKey] = *round;
    }
  } else if (key == "wall") {
    if (const Json* retwall = non_empty_draft(drafts_, kLegacyRetainingWallKey)) {
      if (draft.empty()) {
        // With no wall draft there is no wall type either, so it is set together with the sketch.
        // A draft that already has content keeps its own type and only gains the sketch if it
        // lacks one.
        draft = Json{{wall_draft_keys::wall_type, "retwall"}, {kRetwallDraftKey, *retwall}};
      } else if (!draft.contains(kRetwallDraftKey)) {
        draft[kRetwallDraftKey] = *retwall;
      }
    }
  }
  return draft;
}

bool ProjectDrafts::restore_into(const QString& form_key, BaseForm* form) {
  if (!form || restored_.contains(form_key)) return false;
  const Json draft = draft_for(form_key);
  if (draft.empty()) return false;
  try {
    form->restore_draft_data(draft);
    // Marked only after the form took the draft, so a throw or an empty draft leaves the form free
    // to be restored later.
    restored_.insert(form_key);
    return true;
  } catch (const std::exception& error) {
    debug_log("[UI ERROR] Failed to restore draft for " + to_utf8(form_key) + ": " + error.what());
    return false;
  }
}

}  // namespace kalvoro::ui
