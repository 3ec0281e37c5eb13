#include "ui/shell/family_templates.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

#include "core/common/convert.h"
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

void FamilyTemplates::learn_from_items(const std::vector<ItemRecord>& items) {
  if (!store_) return;
  // Saving every item in turn would read and rewrite the whole template store once per
  // item, which grows with the square of the project. The same final store (each family
  // holding its last item's template, in first-seen order) is built in memory and written
  // once; each type's last family is recorded once.
  FamilyTemplateTable templates(get_all_family_templates(store_));
  std::vector<std::pair<QString, QString>> last_used;  // type -> family, first-seen order
  bool changed = false;
  for (const ItemRecord& item : items) {
    const QString type = to_qstring(item.element_type).trimmed().toLower();
    if (type.isEmpty()) continue;
    Json template_payload = extract_family_template_payload(type, item.data);
    const Json* family_field = find_key(template_payload, FAMILY_BASE_MARK_FIELD);
    const QString family = family_field ? to_qstring(to_text(*family_field)) : QString();
    if (family.isEmpty()) continue;
    templates.set(to_utf8(type), to_utf8(family), std::move(template_payload));
    changed = true;
    auto used = std::find_if(last_used.begin(), last_used.end(), [&](const auto& entry) { return entry.first == type; });
    if (used == last_used.end()) last_used.emplace_back(type, family);
    else used->second = family;
  }
  if (changed) store_->set_setting(FAMILY_TEMPLATES_KEY, templates.take());
  for (const auto& [type, family] : last_used) save_last_used_family(store_, type, family);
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
