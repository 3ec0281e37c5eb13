#pragma once
// FamilyTemplates: the family templates of one store as a workspace uses them, without
// any widget (the storage rules are those of family_template_manager.h). It learns each
// family's template from the stored items, puts a family's template into a form, and
// names the element type a form's templates belong to.
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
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

  // A commit saves its payload's template after the reload that learns from the items; the
  // reload's learning takes it along instead, saving it after the items' own in the same
  // write, where the two saves would write the whole template store twice. `take_commit`
  // then tells what was saved: the family mark (empty when the payload has none) and its
  // template; nothing when no learning ran since (the commit then saves it itself).
  struct SavedTemplate {
    QString family;
    Json template_payload;
  };
  void save_with_next_learning(const QString& element_type, const Json& payload);
  std::optional<SavedTemplate> take_commit();
  // Restores a family's template into a form; true when it did. Failures pass on.
  bool apply(BaseForm* form, const QString& element_type, const QString& family_mark);
  // The type's last-used family, when the form has no mark and no sketch yet.
  bool apply_last_used_if_blank(BaseForm* form, const QString& element_type);

  // The form key itself, or "roundcolumn"/"column" on the column tab by the form's shape.
  static QString element_type_for(const QString& form_key, BaseForm* form);

 private:
  Database* store_ = nullptr;
  std::optional<std::pair<QString, Json>> pending_commit_;  // element type, payload
  std::optional<SavedTemplate> saved_commit_;
  // What the last learning took from each stored item, by id: the reload after a commit
  // meets all items but one as they were, and comparing a payload costs less than taking
  // its template again.
  struct Learned {
    std::string element_type;
    Json data;
    QString family;
    // The item's type and family as the learning names them (trimmed, lower case type), and
    // in UTF-8, so that the next learning meeting the row again need not make them anew.
    QString type;
    std::string type_utf8;
    std::string family_utf8;
    Json template_payload;
    std::vector<SharedPayloadValue> shared_values;  // as the store read `data`
    std::size_t revision = 0;                        // of the row `data` was read from
    // Names this learning of the template among all (see FamilyTemplateTable::Entry::origin).
    std::uint64_t serial = 0;
    std::uint64_t learning = 0;  // the last learning that met the row
  };
  std::unordered_map<long long, Learned> learned_;
  // Lets go of the rows that the given learning did not meet.
  void forget_rows_not_met(std::uint64_t learning);
  // A row's type and family as a learning names them (trimmed, lower case type), and what
  // it learned of the row (nullptr for a row without id); false for a row without type.
  struct RowNames {
    const Learned* learned = nullptr;
    QString type;
    QString family;
    std::string type_utf8;
    std::string family_utf8;
  };
  bool learn_row(const ItemRecord& item, std::uint64_t learning, RowNames& names);
  // A family as a learning finds it in the rows: its type and mark and its last row.
  struct Family {
    QString type;
    QString family;
    std::size_t last = 0;  // the family's last row
    std::string type_utf8;
    std::string family_utf8;
  };
  // What the last learning found in its rows, by position: the next learning over the same
  // rows in the same order, all but a few read again unchanged (same revision), finds the
  // same families in the same order as long as each row read again names the family it
  // named, and takes them from here instead of naming every row anew. Let go of while a
  // learning runs, so that one that fails leaves nothing to take.
  struct RowsLearned {
    std::vector<std::pair<long long, std::size_t>> rows;  // id and revision
    std::uint64_t learning = 0;
    std::vector<Family> families;  // first-seen order
    std::unordered_map<std::string, std::size_t> family_at;  // type \x1f family -> families
    std::vector<std::size_t> family_of;  // by row: its family in families, or npos
    std::vector<const Learned*> learned_of;  // by row
    std::vector<std::pair<QString, QString>> last_used;  // type -> family, first-seen order
  };
  std::optional<RowsLearned> rows_learned_;
  // The last learning's findings when they hold for `items` (see RowsLearned), each row
  // read again learned anew; nothing when the rows must all be named.
  std::optional<RowsLearned> take_rows_learned_for(const std::vector<ItemRecord>& items);
};

}  // namespace kalvoro::ui
