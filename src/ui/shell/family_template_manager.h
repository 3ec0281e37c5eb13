#pragma once
// Family templates: the input of the latest element of a family (the mark without its
// member number, "B-01" for "B-01-2"), without its place in the building, kept in the
// app settings so the next element of that family starts pre-filled in any project.
//
// Two stores, each read whole and written whole by every operation (the template store
// kept between operations only while the store holds its very text, see
// KeptFamilyTemplates):
//   "family_templates_v1":  element type -> family mark -> template object
//   "last_used_family_v1":  element type -> the family mark last committed
// Every operation takes the store as a pointer; without one, reads are empty and writes
// do nothing. Operations report "nothing done" through their results and show nothing;
// only FamilyTemplateManagerDialog talks to the user.
#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <string_view>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/common/json.h"

class QLabel;
class QTableWidget;

namespace kalvoro {
class Database;
}

namespace kalvoro::ui {

class BaseForm;

inline constexpr const char* FAMILY_TEMPLATES_KEY = "family_templates_v1";
inline constexpr const char* LAST_USED_FAMILY_KEY = "last_used_family_v1";
inline constexpr const char* FAMILY_BASE_MARK_FIELD = "__family_base_mark__";
inline constexpr const char* FAMILY_ELEMENT_TYPE_FIELD = "__element_type__";
inline constexpr const char* FAMILY_UPDATED_AT_FIELD = "__updated_at__";
// Dynamic property set on a mark field once it is connected to the recall.
inline constexpr const char* FAMILY_TEMPLATE_WIRED_PROPERTY = "family_template_wired";

// One row of the element table: ELEMENT_LABELS, MARK_KEY_BY_ELEMENT and BASE_MARK_KEYS.
// The structural types' mark keys come from the element registry.
struct FamilyElementInfo {
  const char* element_type;
  const char* label;
  std::string_view mark_key;
  std::string_view base_mark_key;  // empty for types without one
};
extern const std::array<FamilyElementInfo, 15> FAMILY_ELEMENTS;

// A form's mark field and the element type whose templates it recalls (MARK_WIDGET_MAP).
struct MarkFieldInfo {
  const char* form_key;
  std::string_view field_name;
  const char* element_type;
};
extern const std::array<MarkFieldInfo, 16> MARK_WIDGET_MAP;

// Lookups by element type (trimmed, lower case); empty text for an unknown type.
QString family_element_label(const QString& element_type);
QString family_mark_key(const QString& element_type);
QString family_base_mark_key(const QString& element_type);
// The mark fields of a form key (trimmed, any case), in table order.
std::vector<MarkFieldInfo> mark_fields_of_form(const QString& form_key);

// "B-01-2" gives "B-01"; "C-01", "TB-01-A", "B-01-" stay; "--1" gives "". A value that is
// not a text is read as its text; null gives "".
QString normalize_family_mark(const QString& mark);
QString normalize_family_mark(const Json& mark);
// The first non-empty family mark of: the base mark key (column, round column, wall,
// retaining wall), the mark key, then base_mark, mark, beam_mark, segment_prefix.
QString element_family_mark(const QString& element_type, const Json& payload);
// The payload without its place (floor, grid, zone, host, qty), transient keys and its own
// mark keys, plus the three "__" fields; empty when the payload has no family mark.
Json extract_family_template_payload(const QString& element_type, const Json& payload);
// The time a template is stamped with when it is taken: local time, "yyyy-MM-ddTHH:mm:ss".
QString family_template_time();

// The family mark the template was saved under, or empty text when nothing was saved.
QString save_family_template(Database* store, const QString& element_type, const Json& payload);
// A copy of the stored template, or an empty object.
Json get_family_template(Database* store, const QString& element_type, const QString& family_mark);
bool delete_family_template(Database* store, const QString& element_type, const QString& family_mark);
// The whole template store, normalised (types trimmed and lowered, marks normalised).
Json get_all_family_templates(Database* store);

// Templates by element type and family, filled entry by entry as `all[type][family] =
// value` fills a map (a repeated type or family keeps its first place and takes the last
// value) but found through hash indexes: the map's own lookup walks every key, which made
// filling the templates of a large project quadratic.
class FamilyTemplateTable {
 public:
  struct Entry {
    std::string family;
    Json value;
    // The value's JSON text as the store holds it, once made; changed values drop it.
    std::optional<std::string> text;
    // The learning whose template the value is (times aside); 0 when not known.
    std::uint64_t origin = 0;
    bool read_back = false;  // the value is exactly what a read of its text gives
  };

  FamilyTemplateTable() = default;
  // Starts from a normalised template store (get_all_family_templates).
  explicit FamilyTemplateTable(Json all);
  // Whether the caller sets the template of a (type, family) pair itself.
  using Replaced = std::function<bool(const std::string& type, const std::string& family)>;
  // The store's templates normalised as get_all_family_templates gives them; those the
  // caller replaces keep their place with a null template, which it must then set.
  static FamilyTemplateTable read(Database* store, const Replaced& replaced = {});
  Entry& set(const std::string& type, const std::string& family, Json value, std::uint64_t origin = 0);
  const Entry* find(const std::string& type, const std::string& family) const;
  Entry* find(const std::string& type, const std::string& family) {
    return const_cast<Entry*>(std::as_const(*this).find(type, family));
  }
  // Removes a template, and its type once it holds none; false when there was none.
  bool erase(const std::string& type, const std::string& family);
  // The templates as one map, in first-seen order.
  Json take();
  // The JSON text of that map, byte for byte its dump as the store writes it, made of each
  // template's kept text: after a change only the changed templates are written out again.
  std::string text();
  // Makes the kept text of every template that has none yet, so that the next text() makes
  // only those of the templates changed since.
  void make_texts();
  // Whether reading text() back, as the template store is read, gives this very table:
  // every type and mark is in its normal form and every template is as its text reads
  // (made so here, where it can be). A table that does not cannot be kept for its text.
  bool reads_back_from_text();

 private:
  struct Families {
    std::string type;
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> index;
  };
  std::vector<Families> types_;
  std::unordered_map<std::string, std::size_t> type_index_;
};

// The template store of the store as a table kept with the text it is stored as, from one
// operation to the next: reading and writing 2,000 templates whole on every commit cost
// more than the rest of it. It is used only while the store holds exactly that text
// (compared inside the store), so a write by any other path, a transaction undone or
// another store file simply makes it read afresh.
struct KeptFamilyTemplates {
  std::string text;
  FamilyTemplateTable table;
};
// The store's templates, taken out of the keeper (or read from the store's text); nothing
// when the store holds none, or holds them otherwise than in their normal form (a read
// then normalises them, which only the whole uncached road does as it always has).
std::optional<KeptFamilyTemplates> take_kept_family_templates(Database* store);
// Gives back templates taken and not changed.
void keep_family_templates(KeptFamilyTemplates kept);
// Makes the texts of the kept templates ahead of their next write: templates read from the
// store have none, and making those of 2,000 templates cost a first commit more than the
// rest of it. For idle time after an open.
void make_kept_family_template_texts();
// Writes the table (when `changed`) with the other settings in one transaction and
// keeps it for the next operation. Throws as set_settings does; nothing is kept then.
void write_kept_family_templates(Database* store, KeptFamilyTemplates kept, bool changed,
                                 std::vector<std::pair<std::string, Json>> other_values);
void save_last_used_family(Database* store, const QString& element_type, const QString& family_mark);
// The same for several (element type, family mark) pairs in turn, in one read and one write.
void save_last_used_families(Database* store, const std::vector<std::pair<QString, QString>>& families);
// The last-used store as save_last_used_families would write it; nothing when it would not
// write (no store, no pair with both a type and a family, or the store holds just that).
std::optional<Json> last_used_families_with(Database* store, const std::vector<std::pair<QString, QString>>& families);
QString get_last_used_family(Database* store, const QString& element_type);

// Restores the template into the form over its current state; the form's mark (and base
// mark) show the family mark afterwards. The form's _family_template_applying flag is set
// for the restore only. A failure of the restore passes on to the caller.
bool apply_family_template_to_form(Database* store, BaseForm* form, const QString& element_type,
                                   const QString& family_mark);
// The same with the family's template as the store holds it, already at hand.
bool apply_family_template_payload_to_form(BaseForm* form, const QString& element_type, const QString& family_mark,
                                           const Json& template_payload);
// Applies the type's last-used family when the form has no mark and no sketch yet.
bool apply_last_used_family_if_blank(Database* store, BaseForm* form, const QString& element_type);

// One-line summary of a template for the manager's table ("300x500 | K250").
QString _template_preview(const QString& element_type, const Json& template_payload);

// What the manager asks the window: the active tab's element type (absent without a
// form) and its form.
struct ActiveFamilyForm {
  std::optional<QString> element_type;
  QPointer<BaseForm> form;
};
using ActiveFormProvider = std::function<ActiveFamilyForm()>;
// Applies (element type, family mark) to the right form; true when it did.
using FamilyApplyCallback = std::function<bool(const QString&, const QString&)>;

class FamilyTemplateManagerDialog : public QDialog {
  Q_OBJECT

 public:
  FamilyTemplateManagerDialog(Database* store, ActiveFormProvider provider, FamilyApplyCallback apply_callback,
                              QWidget* parent = nullptr);

  void reload();
  void apply_selected();
  void delete_selected();

  QTableWidget* table() const { return table_; }
  QLabel* active_form_label() const { return active_form_label_; }

 private:
  // (element type, family mark) of the selected row; empty texts without a selection.
  std::pair<QString, QString> selected_template() const;

  Database* store_ = nullptr;
  ActiveFormProvider provider_;
  FamilyApplyCallback apply_callback_;
  QTableWidget* table_ = nullptr;
  QLabel* active_form_label_ = nullptr;
};

}  // namespace kalvoro::ui
