#pragma once
// FamilyTemplates: the family templates of one store as a workspace uses them, without
// any widget (the storage rules are those of family_template_manager.h). It learns each
// family's template from the stored items, puts a family's template into a form, and
// names the element type a form's templates belong to.
#include <QString>

#include <vector>

#include "core/engine/records.h"
#include "core/store/database.h"

namespace kalvoro::ui {

class BaseForm;

class FamilyTemplates {
 public:
  explicit FamilyTemplates(Database* store = nullptr) : store_(store) {}

  void set_store(Database* store) { store_ = store; }
  Database* store() const { return store_; }

  // Each family's template from its last stored item, each type's last family, written
  // once for the whole list (in first-seen order).
  void learn_from_items(const std::vector<ItemRecord>& items);
  // Restores a family's template into a form; true when it did. Failures pass on.
  bool apply(BaseForm* form, const QString& element_type, const QString& family_mark);
  // The type's last-used family, when the form has no mark and no sketch yet.
  bool apply_last_used_if_blank(BaseForm* form, const QString& element_type);

  // The form key itself, or "roundcolumn"/"column" on the column tab by the form's shape.
  static QString element_type_for(const QString& form_key, BaseForm* form);

 private:
  Database* store_ = nullptr;
};

}  // namespace kalvoro::ui
