#include "ui/shell/family_templates.h"

#include <QMetaObject>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/common/convert.h"
#include "core/common/json_identity.h"
#include "core/common/text.h"
#include "ui/forms/base_form.h"
#include "ui/shell/family_template_manager.h"

namespace kalvoro::ui {

namespace {

// The column form answers its shape through _is_round_column_shape; a form without it,
// or one whose check fails, counts as rectangular.
bool is_round_column_form(BaseForm* form) {
  // Asking a form that lacks the operation would print a warning on every visit.
  if (!form || form->metaObject()->indexOfMethod("_is_round_column_shape()") < 0) return false;
  bool round = false;
  try {
    if (!QMetaObject::invokeMethod(form, "_is_round_column_shape", Qt::DirectConnection, Q_RETURN_ARG(bool, round))) {
      return false;
    }
  } catch (...) {
    return false;
  }
  return round;
}

}  // namespace

void FamilyTemplates::forget_rows_not_met(std::uint64_t learning) {
  std::erase_if(learned_, [&](const auto& entry) { return entry.second.learning != learning; });
}

bool FamilyTemplates::learn_row(const ItemRecord& item, std::uint64_t learning, RowNames& names) {
  // The very row learned last (same revision) needs no comparison.
  if (auto known = learned_.find(item.id);
      item.id != 0 && known != learned_.end() && known->second.element_type == item.element_type &&
      ((item.revision != 0 && known->second.revision == item.revision) ||
       identical_payloads(known->second.data, known->second.shared_values, item.data, item.shared_values))) {
    Learned& kept = known->second;
    kept.revision = item.revision;
    kept.learning = learning;
    names.learned = &kept;
    names.type = kept.type;
    names.family = kept.family;
    names.type_utf8 = kept.type_utf8;
    names.family_utf8 = kept.family_utf8;
    return true;
  }
  names.learned = nullptr;
  names.type = to_qstring(item.element_type).trimmed().toLower();
  if (names.type.isEmpty()) return false;
  names.family = element_family_mark(names.type, item.data);
  names.type_utf8 = to_utf8(names.type);
  names.family_utf8 = to_utf8(names.family);
  if (item.id != 0) {
    Json template_payload =
        names.family.isEmpty() ? Json::object() : extract_family_template_payload(names.type, item.data);
    static std::uint64_t next_serial = 0;
    names.learned = &learned_
                         .insert_or_assign(item.id, Learned{item.element_type, item.data, names.family, names.type,
                                                            names.type_utf8, names.family_utf8,
                                                            std::move(template_payload), item.shared_values,
                                                            item.revision, ++next_serial, learning})
                         .first->second;
  }
  return true;
}

std::optional<FamilyTemplates::RowsLearned> FamilyTemplates::take_rows_learned_for(const std::vector<ItemRecord>& items) {
  std::optional<RowsLearned> last = std::exchange(rows_learned_, std::nullopt);
  if (!last || last->rows.size() != items.size()) return std::nullopt;
  std::vector<std::size_t> read_again;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& [id, revision] = last->rows[i];
    if (items[i].id == 0 || items[i].id != id) return std::nullopt;
    if (items[i].revision == 0 || items[i].revision != revision) read_again.push_back(i);
  }
  // A row read again is learned as any learning learns it, under the last learning, which
  // met every other row; it must name the family it named (or none again).
  RowNames names;
  for (const std::size_t i : read_again) {
    const bool named = learn_row(items[i], last->learning, names);
    const std::size_t at = last->family_of[i];
    if (!named || names.family.isEmpty()) {
      if (at != std::string::npos) return std::nullopt;
    } else if (at == std::string::npos || last->families[at].type_utf8 != names.type_utf8 ||
               last->families[at].family_utf8 != names.family_utf8) {
      return std::nullopt;
    }
    last->learned_of[i] = names.learned;
    last->rows[i].second = items[i].revision;
  }
  return last;
}

void FamilyTemplates::learn_from_items(const std::vector<ItemRecord>& items) {
  std::optional<std::pair<QString, Json>> commit = std::exchange(pending_commit_, std::nullopt);
  saved_commit_.reset();
  if (!store_) {
    rows_learned_.reset();
    return;
  }
  std::optional<RowsLearned> learned_rows = take_rows_learned_for(items);
  // Saving every item in turn would read and rewrite the whole template store once per
  // item, which grows with the square of the project. The same final store (each family
  // holding its last item's template, in first-seen order) is built in memory and written
  // once; each type's last family is recorded once. Only a family's last item gives its
  // template, so only that one is extracted.
  static std::uint64_t learnings = 0;
  if (!learned_rows) {
    // A row met again is learned where it stands; the rows no item holds any more are let
    // go at the end.
    RowsLearned& all = learned_rows.emplace();
    all.learning = ++learnings;
    all.rows.reserve(items.size());
    all.families.reserve(items.size());
    all.family_at.reserve(items.size());
    all.family_of.assign(items.size(), std::string::npos);
    all.learned_of.assign(items.size(), nullptr);
    std::string key;
    RowNames names;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const ItemRecord& item = items[i];
      all.rows.emplace_back(item.id, item.revision);
      if (!learn_row(item, all.learning, names)) continue;
      all.learned_of[i] = names.learned;
      if (names.family.isEmpty()) continue;
      key.assign(names.type_utf8).append(1, '\x1f').append(names.family_utf8);
      const auto [at, added] = all.family_at.try_emplace(key, all.families.size());
      if (added) {
        all.families.push_back({names.type, names.family, i, std::move(names.type_utf8), std::move(names.family_utf8)});
      } else {
        all.families[at->second].last = i;
      }
      all.family_of[i] = at->second;
      auto used = std::find_if(all.last_used.begin(), all.last_used.end(),
                               [&](const auto& entry) { return entry.first == names.type; });
      if (used == all.last_used.end()) all.last_used.emplace_back(names.type, names.family);
      else used->second = names.family;
    }
  }
  const std::uint64_t learning = learned_rows->learning;
  const std::vector<Family>& families = learned_rows->families;
  const std::unordered_map<std::string, std::size_t>& family_at = learned_rows->family_at;
  const std::vector<const Learned*>& learned_of = learned_rows->learned_of;
  std::vector<std::pair<QString, QString>> last_used = learned_rows->last_used;
  // What this learning found is the next one's to take, once it went through.
  const auto keep_rows_learned = [&] { rows_learned_ = std::move(learned_rows); };
  // The commit's own template, saved after the items' (below).
  QString commit_type;
  Json commit_template;
  if (commit) {
    commit_type = commit->first.trimmed().toLower();
    commit_template = extract_family_template_payload(commit_type, commit->second);
    if (commit_type.isEmpty() || commit_template.empty()) commit_template = Json();
  }
  // A family whose last item is as the last learning saw it, its template still stored as
  // that learning gave it (times aside), keeps its stored template: a learning changes only
  // the others, and one without a commit that changes none leaves the store as it is (its
  // times included) and does not write it. After a commit that is one family or two.
  // The templates kept since the last operation, when the store still holds them; else the
  // store's own value, read as it always was.
  std::optional<KeptFamilyTemplates> kept = take_kept_family_templates(store_);
  const std::shared_ptr<const Json> stored = kept ? nullptr : store_->get_setting_shared(FAMILY_TEMPLATES_KEY);
  const auto stored_as_learned = [&](const Family& family) {
    const Learned* known = learned_of[family.last];
    if (!known) return false;
    if (kept) {
      // Kept templates stand under their normal marks, once each, as the store holds them.
      // One proven to be this learning's template is marked so, which spares the next
      // learning of the same row the comparison.
      FamilyTemplateTable::Entry* entry = kept->table.find(family.type_utf8, family.family_utf8);
      if (!entry) return false;
      if (entry->origin != 0 && entry->origin == known->serial) return true;
      if (!identical_json(entry->value, known->template_payload, FAMILY_UPDATED_AT_FIELD)) return false;
      entry->origin = known->serial;
      return true;
    }
    if (!stored || !stored->is_object()) return false;
    const auto type = stored->find(family.type_utf8);
    if (type == stored->end() || !type->is_object()) return false;
    const auto found = type->find(family.family_utf8);
    return found != type->end() && identical_json(*found, known->template_payload, FAMILY_UPDATED_AT_FIELD);
  };
  std::vector<char> stale(families.size(), 0);
  bool any_stale = false;
  for (std::size_t i = 0; i < families.size(); ++i) {
    stale[i] = !stored_as_learned(families[i]);
    any_stale = any_stale || stale[i];
  }
  if (!commit && !any_stale && (kept || (stored && stored->is_object()) || families.empty())) {
    forget_rows_not_met(learning);
    if (kept) keep_family_templates(std::move(*kept));
    if (std::optional<Json> last = last_used_families_with(store_, last_used)) {
      store_->set_setting(LAST_USED_FAMILY_KEY, std::move(*last));
    }
    keep_rows_learned();
    return;
  }
  // The stale families and the commit's get a new template: theirs are not copied, only
  // their places kept. A family stored under two marks that normalise alike is stale too,
  // so that its learned template replaces whichever of them the read keeps (kept templates
  // hold none such).
  const std::string commit_key =
      commit_template.is_null() ? std::string()
                                : to_utf8(commit_type) + '\x1f' + to_text(commit_template[FAMILY_BASE_MARK_FIELD]);
  std::string probe;
  std::vector<int> met(families.size(), 0);
  FamilyTemplateTable templates =
      kept ? std::move(kept->table)
           : FamilyTemplateTable::read(store_, [&](const std::string& type, const std::string& family) {
               probe.assign(type).append(1, '\x1f').append(family);
               if (const auto at = family_at.find(probe); at != family_at.end()) {
                 if (++met[at->second] > 1) stale[at->second] = 1;
                 if (stale[at->second]) return true;
               }
               return probe == commit_key;
             });
  // A template kept from the last learning is stamped with this learning's time, as taking
  // it again would.
  const std::string now = to_utf8(family_template_time());
  bool changed = false;
  for (std::size_t i = 0; i < families.size(); ++i) {
    if (!stale[i]) continue;
    const Family& family = families[i];
    const Learned* known = learned_of[family.last];
    Json template_payload =
        known ? known->template_payload : extract_family_template_payload(family.type, items[family.last].data);
    if (known) template_payload[FAMILY_UPDATED_AT_FIELD] = now;
    templates.set(family.type_utf8, family.family_utf8, std::move(template_payload), known ? known->serial : 0);
    changed = true;
  }
  forget_rows_not_met(learning);
  std::optional<SavedTemplate> saved_commit;
  if (commit) {
    // As the commit's own save after the reload: the payload's template under its family,
    // and the family as the type's last used.
    SavedTemplate& saved = saved_commit.emplace();
    if (!commit_template.is_null()) {
      saved.family = to_qstring(to_text(commit_template[FAMILY_BASE_MARK_FIELD]));
      saved.template_payload = commit_template;
      templates.set(to_utf8(commit_type), to_utf8(saved.family), std::move(commit_template));
      changed = true;
      last_used.emplace_back(commit_type, saved.family);
    }
  }
  // Both stores in one synchronised commit; the templates are kept for the next operation,
  // written from the texts of those that did not change.
  std::vector<std::pair<std::string, Json>> others;
  if (std::optional<Json> last = last_used_families_with(store_, last_used)) {
    others.emplace_back(LAST_USED_FAMILY_KEY, std::move(*last));
  }
  if (kept) {
    kept->table = std::move(templates);
    write_kept_family_templates(store_, std::move(*kept), changed, std::move(others));
  } else if (changed) {
    write_kept_family_templates(store_, KeptFamilyTemplates{{}, std::move(templates)}, true, std::move(others));
  } else if (!others.empty()) {
    store_->set_settings(std::move(others));
  }
  // Told as saved only once written: after a refused write the commit saves it itself, and
  // meets the refusal too.
  saved_commit_ = std::move(saved_commit);
  keep_rows_learned();
}

void FamilyTemplates::save_with_next_learning(const QString& element_type, const Json& payload) {
  pending_commit_.emplace(element_type, payload);
  saved_commit_.reset();
}

std::optional<FamilyTemplates::SavedTemplate> FamilyTemplates::take_commit() {
  pending_commit_.reset();
  return std::exchange(saved_commit_, std::nullopt);
}

bool FamilyTemplates::apply(BaseForm* form, const QString& element_type, const QString& family_mark) {
  return apply_family_template_to_form(store_, form, element_type, family_mark);
}

bool FamilyTemplates::apply_last_used_if_blank(BaseForm* form, const QString& element_type) {
  return apply_last_used_family_if_blank(store_, form, element_type);
}

QString FamilyTemplates::element_type_for(const QString& form_key, BaseForm* form) {
  const QString key = form_key.trimmed().toLower();
  if (key == "column") return is_round_column_form(form) ? QStringLiteral("roundcolumn") : QStringLiteral("column");
  return key;
}

}  // namespace kalvoro::ui
