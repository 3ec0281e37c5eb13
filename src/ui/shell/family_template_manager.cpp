// Family template store: mark rules, extraction, the two app-setting stores and applying
// a template to a form. The manager dialog lives in family_template_manager_dialog.cpp.
#include "ui/shell/family_template_manager.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "core/architecture/ceiling_payload.h"
#include "core/architecture/floor_finish_payload.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/opening_payload.h"
#include "core/architecture/paint_payload.h"
#include "core/architecture/wall_finish_payload.h"
#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/json_depth.h"
#include "core/common/json_identity.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/beam_payload.h"
#include "core/engine/column_payload.h"
#include "core/engine/element_registry.h"
#include "core/engine/footing_payload.h"
#include "core/engine/retaining_wall_payload.h"
#include "core/engine/round_column_payload.h"
#include "core/engine/slab_payload.h"
#include "core/engine/stairs_payload.h"
#include "core/engine/wall_payload.h"
#include "core/store/database.h"
#include "ui/forms/base_form.h"

namespace kalvoro::ui {

namespace {

// A type's row: its mark keys as the element registry holds them.
constexpr FamilyElementInfo registered(const char* element_type, const char* label) {
  return {element_type, label, engine::element_mark_key(element_type), engine::element_base_mark_key(element_type)};
}

// A form's mark field of a type, named after the type's mark key.
constexpr MarkFieldInfo registered_mark_field(const char* form_key, const char* element_type) {
  return {form_key, engine::element_mark_key(element_type), element_type};
}

}  // namespace

// A type without a row here has no label and empty mark keys, so element_family_mark can find its
// mark only through FALLBACK_MARK_KEYS. The array size must match the number of rows: a spare slot
// would hold an empty entry that the lookups still visit.
const std::array<FamilyElementInfo, 15> FAMILY_ELEMENTS{{
    registered("beam", "Beam"),
    registered("tiebeam", "TieBeam"),
    registered("column", "Column"),
    registered("roundcolumn", "Round Column"),
    registered("slab", "Slab"),
    registered("wall", "Wall"),
    registered("retwall", "RetWall"),
    registered("stairs", "Stair"),
    registered("footing", "Footing"),
    registered("masonry_wall", "Masonry Wall"),
    registered("floor_finish", "Floor Finish"),
    registered("wall_finish", "Wall Finish"),
    registered("ceiling", "Ceiling"),
    registered("paint", "Paint"),
    registered("opening", "Opening"),
}};

// The column form holds the round column's mark field beside its own.
const std::array<MarkFieldInfo, 16> MARK_WIDGET_MAP{{
    registered_mark_field("beam", "beam"),
    registered_mark_field("tiebeam", "tiebeam"),
    registered_mark_field("column", "column"),
    registered_mark_field("column", "roundcolumn"),
    registered_mark_field("roundcolumn", "roundcolumn"),
    registered_mark_field("slab", "slab"),
    registered_mark_field("wall", "wall"),
    registered_mark_field("retwall", "retwall"),
    registered_mark_field("stairs", "stairs"),
    registered_mark_field("footing", "footing"),
    registered_mark_field("masonry_wall", "masonry_wall"),
    registered_mark_field("floor_finish", "floor_finish"),
    registered_mark_field("wall_finish", "wall_finish"),
    registered_mark_field("ceiling", "ceiling"),
    registered_mark_field("paint", "paint"),
    registered_mark_field("opening", "opening"),
}};

namespace {

// These fragments and the ones below are matched anywhere in a trimmed, lowercased key, so they
// must be written in lowercase themselves.
constexpr const char* SKIP_FRAGMENTS[] = {"computed", "sketch", "draft", "summary", "output"};
constexpr const char* CONTEXT_FRAGMENTS[] = {"floor", "grid", "zone", "host"};
constexpr const char* FALLBACK_MARK_KEYS[] = {"base_mark", "mark", "beam_mark", "segment_prefix"};

// The normal form of type names and form keys: " Beam " becomes "beam". The table rows are
// compared with it directly, so their names must already be in this form.
QString clean_type(const QString& element_type) { return element_type.trimmed().toLower(); }

const FamilyElementInfo* element_info(const QString& element_type) {
  const QString type = clean_type(element_type);
  for (const FamilyElementInfo& info : FAMILY_ELEMENTS) {
    if (type == info.element_type) return &info;
  }
  return nullptr;
}

bool contains_any(const QString& text, const auto& fragments) {
  for (const char* fragment : fragments) {
    if (text.contains(fragment)) return true;
  }
  return false;
}

bool is_skipped_key(const QString& key) {
  // A leading underscore or a blank key rules a key out before the fragments are tried. The suffix
  // test catches keys such as "beamSegmentPrefix" after lowercasing.
  const QString lowered = key.trimmed().toLower();
  return lowered.isEmpty() || lowered.startsWith('_') || contains_any(lowered, SKIP_FRAGMENTS) ||
         lowered.endsWith("segmentprefix");
}

bool is_context_key(const QString& key) {
  const QString lowered = key.trimmed().toLower();
  // "qty" must be the whole key, while the fragments match inside one: "gridLine" counts as
  // context and "qtyNote" does not.
  return lowered == "qty" || contains_any(lowered, CONTEXT_FRAGMENTS);
}

// A value that counts as filled in: non-empty text, list or map, non-zero number, true.
bool has_content(const Json& value) {
  // Zero, false and empty text count as not filled in, which lets first_filled move on to the next
  // key. Text is not trimmed here, so a single blank does count as content.
  if (value.is_null()) return false;
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0.0;
  if (value.is_string()) return !value.get<std::string>().empty();
  return !value.empty();
}

Json read_object_setting(Database* store, const char* key) {
  // A null store and a stored value that is not a map both read as an empty map, so callers can
  // iterate over the result without a test.
  if (!store) return Json::object();
  Json value = store->get_setting(key, Json::object());
  return value.is_object() ? value : Json::object();
}

}  // namespace

// Local time to the second, with no zone in the text, so two stamps compare in order only when
// both were made at the same offset from UTC.
QString family_template_time() { return QDateTime::currentDateTime().toString("yyyy-MM-ddTHH:mm:ss"); }

QString family_element_label(const QString& element_type) {
  const FamilyElementInfo* info = element_info(element_type);
  return info ? QString(info->label) : QString();
}

QString family_mark_key(const QString& element_type) {
  const FamilyElementInfo* info = element_info(element_type);
  return info ? to_qstring(info->mark_key) : QString();
}

QString family_base_mark_key(const QString& element_type) {
  const FamilyElementInfo* info = element_info(element_type);
  return info ? to_qstring(info->base_mark_key) : QString();
}

std::vector<MarkFieldInfo> mark_fields_of_form(const QString& form_key) {
  // A form can have several fields: "column" gives the column's and the round column's, in table
  // order. An unknown form gives an empty list.
  const QString key = clean_type(form_key);
  std::vector<MarkFieldInfo> fields;
  for (const MarkFieldInfo& info : MARK_WIDGET_MAP) {
    if (key == info.form_key) fields.push_back(info);
  }
  return fields;
}

// ---- Mark rules --------------------------------------------------------------------------

QString normalize_family_mark(const QString& mark) {
  const QString text = mark.trimmed();
  if (text.isEmpty()) return {};
  QStringList parts = text.split('-');
  // Only a mark of three or more parts loses its trailing number: "K1-A-003" gives "K1-A", while
  // "K1-3" has two parts and "K1-A-3b" ends in a letter, so both stay whole.
  if (parts.size() >= 3) {
    const QString& last = parts.back();
    const bool digits = !last.isEmpty() && std::all_of(last.begin(), last.end(), [](QChar c) { return c.isDigit(); });
    if (digits) {
      parts.removeLast();
      QString family = parts.join('-');
      while (family.startsWith('-')) family.remove(0, 1);
      while (family.endsWith('-')) family.chop(1);
      // This can be empty: "--3" splits into two empty parts and "3", the join gives "-", and the
      // loops above strip that. Callers take an empty result as no family.
      return family;
    }
  }
  return text;
}

QString normalize_family_mark(const Json& mark) {
  if (mark.is_null()) return {};
  if (mark.is_string()) return normalize_family_mark(to_qstring(mark.get<std::string>()));
  return normalize_family_mark(to_qstring(mark.is_structured() ? mark.dump() : to_text(mark)));
}

QString element_family_mark(const QString& element_type, const Json& payload) {
  if (!payload.is_object()) return {};
  // The type's own mark keys first (base mark, then mark), then the fallbacks.
  const auto family_at = [&](std::string_view key) -> QString {
    // A candidate counts only by its normalised mark, so a key that is present but null or blank
    // does not end the search.
    const Json* value = find_key(payload, key);
    return value ? normalize_family_mark(*value) : QString();
  };
  if (const FamilyElementInfo* info = element_info(element_type)) {
    if (!info->base_mark_key.empty()) {
      if (QString family = family_at(info->base_mark_key); !family.isEmpty()) return family;
    }
    if (QString family = family_at(info->mark_key); !family.isEmpty()) return family;
  }
  // Reached also for a known type whose own keys are blank. The order matters: the first key with
  // a usable mark decides the family.
  for (const char* key : FALLBACK_MARK_KEYS) {
    if (QString family = family_at(key); !family.isEmpty()) return family;
  }
  return {};
}

Json extract_family_template_payload(const QString& element_type, const Json& payload) {
  const QString family = element_family_mark(element_type, payload);
  // This also guards the loop below: a payload that is not a map has no family mark, so it leaves
  // here with an empty map.
  if (family.isEmpty()) return Json::object();
  const QString mark_key = family_mark_key(element_type);
  const QString base_mark_key = family_base_mark_key(element_type);
  const std::string mark_key_utf8 = to_utf8(mark_key);
  const std::string base_mark_key_utf8 = to_utf8(base_mark_key);
  // Whether a key belongs in a template depends on the key alone; a project repeats the
  // same few keys in every item, so each is judged once.
  thread_local std::unordered_map<std::string, bool> template_keys;
  Json template_payload = Json::object();
  for (const auto& [key_utf8, value] : payload.items()) {
    // The cache belongs to the thread and needs no lock. It gains one entry for each distinct key
    // and is never cleared.
    auto judged = template_keys.find(key_utf8);
    if (judged == template_keys.end()) {
      const QString key = to_qstring(key_utf8);
      judged = template_keys.emplace(key_utf8, !is_skipped_key(key) && !is_context_key(key)).first;
    }
    if (!judged->second) continue;
    // The type's own mark keys are tested on every call and kept out of the cached verdict,
    // because the cache is shared by all types while these keys differ from type to type.
    if ((!mark_key_utf8.empty() && key_utf8 == mark_key_utf8) ||
        (!base_mark_key_utf8.empty() && key_utf8 == base_mark_key_utf8)) {
      continue;
    }
    template_payload[key_utf8] = value;
  }
  // Written after the copy so that these three fields win over payload keys of the same name. The
  // family replaces the mark keys left out above, and save_family_template reads it back from
  // here.
  template_payload[FAMILY_BASE_MARK_FIELD] = to_utf8(family);
  template_payload[FAMILY_ELEMENT_TYPE_FIELD] = to_utf8(clean_type(element_type));
  template_payload[FAMILY_UPDATED_AT_FIELD] = to_utf8(family_template_time());
  return template_payload;
}

// ---- Stores ------------------------------------------------------------------------------

Json get_all_family_templates(Database* store) { return FamilyTemplateTable::read(store).take(); }

namespace {

// The store's template store keeps the same marks from one read to the next, so each is
// normalised once.
const std::string& normalized_mark(const std::string& mark) {
  thread_local std::unordered_map<std::string, std::string> normalized_marks;
  // The returned reference stays good across later calls on the same thread: an unordered_map does
  // not move its elements when it grows, and nothing is erased from this one.
  auto known = normalized_marks.find(mark);
  if (known == normalized_marks.end()) {
    known = normalized_marks.emplace(mark, to_utf8(normalize_family_mark(to_qstring(mark)))).first;
  }
  return known->second;
}

std::string json_text(const Json& value) { return value.dump(-1, ' ', true); }

// An entry's `"family":value` as a compact dump of the store writes it, made once.
const std::string& entry_text(FamilyTemplateTable::Entry& entry) {
  // The cached text must go when the value changes. FamilyTemplateTable::set sees to that by
  // replacing the whole entry; code that assigns the value alone has to keep the two in step.
  if (!entry.text) entry.text = json_text(Json(entry.family)) + ':' + json_text(entry.value);
  return *entry.text;
}

// The templates kept between operations (see KeptFamilyTemplates), for whichever store holds
// their text.
std::mutex kept_mutex;
// There is one slot for the process, guarded by kept_mutex. It is tied to a store by the setting's
// text, not by a pointer, so a write made by another route shows up as a different text.
std::optional<KeptFamilyTemplates> kept_templates;

// Whether the kept templates are the store's; they are dropped when not. Called holding
// kept_mutex.
bool kept_templates_current(Database* store) {
  if (!kept_templates) return false;
  // The store is used without a test, so callers rule out a null one before they come here.
  if (store->setting_text_is(FAMILY_TEMPLATES_KEY, kept_templates->text)) return true;
  kept_templates.reset();
  return false;
}

// The store's templates read from their text as the store reads it (an unreadable or too
// deep text reads as no map), when every type and mark there is in its normal form, so that
// normalising them would give them back as they stand.
std::optional<KeptFamilyTemplates> read_normal_family_templates(Database* store) {
  std::optional<std::string> text = store->get_setting_text(FAMILY_TEMPLATES_KEY);
  if (!text || json_nesting_exceeds(*text)) return std::nullopt;
  // With exceptions turned off a bad text parses to a discarded value, which is not an object, so
  // the next test covers broken text as well.
  Json parsed = Json::parse(text->begin(), text->end(), nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  KeptFamilyTemplates kept;
  for (auto& [type, families] : parsed.get_ref<Json::object_t&>()) {
    // One name out of its normal form, or one empty family map, gives up the whole result.
    // Repairing it here would leave a table that no longer matches kept.text, and that match is
    // what marks kept templates as current.
    if (type.empty() || !families.is_object() || families.empty() || to_utf8(clean_type(to_qstring(type))) != type) {
      return std::nullopt;
    }
    for (auto& [family, value] : families.get_ref<Json::object_t&>()) {
      if (family.empty() || !value.is_object() || normalized_mark(family) != family) return std::nullopt;
      // The mark can be set at once because the value was just parsed from the store's text, so
      // reads_back_from_text need not parse it again.
      kept.table.set(type, family, std::move(value)).read_back = true;
    }
  }
  kept.text = std::move(*text);
  return kept;
}

}  // namespace

std::optional<KeptFamilyTemplates> take_kept_family_templates(Database* store) {
  if (!store) return std::nullopt;
  {
    std::lock_guard lock(kept_mutex);
    // Taking empties the slot, so the caller alone owns the table and can change it without the
    // lock. Until something is kept again, other readers go to the store.
    if (kept_templates_current(store)) return std::exchange(kept_templates, std::nullopt);
  }
  return read_normal_family_templates(store);
}

void keep_family_templates(KeptFamilyTemplates kept) {
  std::lock_guard lock(kept_mutex);
  kept_templates = std::move(kept);
}

void make_kept_family_template_texts() {
  // Fills in the missing entry texts ahead of time, so that a later write only has to join them.
  // The lock is held throughout, so anyone who needs the kept templates waits.
  std::lock_guard lock(kept_mutex);
  if (!kept_templates) return;
  try {
    kept_templates->table.make_texts();
  } catch (const Json::exception&) {
    // A template without a JSON text: its write refuses it, as it always has.
  }
}

void write_kept_family_templates(Database* store, KeptFamilyTemplates kept, bool changed,
                                 std::vector<std::pair<std::string, Json>> other_values) {
  if (!store) return;
  std::vector<std::pair<std::string, std::string>> texts;
  // Every text made before anything is written, failing as set_settings fails.
  const auto refused = [](const std::string& key) {
    return InvalidInputError("Setting " + key + " tidak bisa disimpan: nilainya bukan JSON yang valid.");
  };
  if (changed) {
    try {
      texts.emplace_back(FAMILY_TEMPLATES_KEY, kept.table.text());
    } catch (const Json::exception&) {
      throw refused(FAMILY_TEMPLATES_KEY);
    }
  }
  for (const auto& [key, value] : other_values) {
    try {
      texts.emplace_back(key, json_text(value));
    } catch (const Json::exception&) {
      throw refused(key);
    }
  }
  // If this throws, the table is not kept, so templates that were never stored cannot pass for the
  // store's own.
  if (!texts.empty()) store->set_setting_texts(texts);
  // The templates' text went in first, so front() is that text and not one of the other values. It
  // is moved only now because the store call above still needed it.
  if (changed) kept.text = std::move(texts.front().second);
  // With changed false, kept.text is still the text the table came with. A table that would not
  // read back the same is dropped, and the next read goes to the store.
  if (kept.table.reads_back_from_text()) keep_family_templates(std::move(kept));
}

FamilyTemplateTable FamilyTemplateTable::read(Database* store, const Replaced& replaced) {
  if (store) {
    // Kept templates are in their normal form: the read below would give them as they are.
    std::lock_guard lock(kept_mutex);
    if (kept_templates_current(store)) {
      // A full copy made under the lock, so the caller's changes do not reach the kept table.
      FamilyTemplateTable table = kept_templates->table;
      if (replaced) {
        for (Families& families : table.types_) {
          for (Entry& entry : families.entries) {
            // Leaves a null value and no text but keeps the position, as the slower path below
            // does. The caller has to set a template here before the table is written: a null
            // would be dumped as it is, and reads_back_from_text turns it down.
            if (replaced(families.type, entry.family)) entry = Entry{entry.family, Json(), {}, 0, false};
          }
        }
      }
      return table;
    }
  }
  FamilyTemplateTable table;
  // Read without a copy of the store's value: each template is copied once, into the table.
  const std::shared_ptr<const Json> stored = store ? store->get_setting_shared(FAMILY_TEMPLATES_KEY) : nullptr;
  // The shared pointer keeps the stored value alive for the whole loop, which reads keys and
  // templates straight from it.
  if (!stored || !stored->is_object()) return table;
  for (const auto& [type_key, families] : stored->items()) {
    // Different stored keys can meet in one normal form: with " Beam" and "beam" both present,
    // their families join under "beam", and for a family found in both the later template takes
    // the earlier one's place.
    const std::string type = to_utf8(clean_type(to_qstring(type_key)));
    if (type.empty() || !families.is_object()) continue;
    for (const auto& [mark_key, template_payload] : families.items()) {
      const std::string& family = normalized_mark(mark_key);
      if (family.empty() || !template_payload.is_object()) continue;
      // A template about to be replaced only keeps its place.
      table.set(type, family, replaced && replaced(type, family) ? Json() : template_payload);
    }
  }
  return table;
}

FamilyTemplateTable::FamilyTemplateTable(Json all) {
  // The names are taken as they stand, without normalising. A type whose map is empty adds
  // nothing, since set() creates a type only together with an entry.
  if (!all.is_object()) return;
  for (auto& [type, families] : all.get_ref<Json::object_t&>()) {
    if (!families.is_object()) continue;
    for (auto& [family, template_payload] : families.get_ref<Json::object_t&>()) {
      set(type, family, std::move(template_payload));
    }
  }
}

FamilyTemplateTable::Entry& FamilyTemplateTable::set(const std::string& type, const std::string& family, Json value,
                                                     std::uint64_t origin) {
  // The index holds positions in types_, and a new type gets the current size because it is pushed
  // right after: with three types held, the fourth gets place 3. Entries within a type work the
  // same way, so both vectors keep the order of first insertion.
  auto [type_at, new_type] = type_index_.try_emplace(type, types_.size());
  if (new_type) types_.push_back(Families{type, {}, {}});
  Families& families = types_[type_at->second];
  auto [family_at, new_family] = families.index.try_emplace(family, families.entries.size());
  // The reference returned here or below lasts only until the table next changes, since growing or
  // erasing can move the entries.
  if (new_family) return families.entries.emplace_back(Entry{family, std::move(value), {}, origin, false});
  Entry& entry = families.entries[family_at->second];
  // Replacing the whole entry drops the cached text and the read_back mark along with the old
  // value, while the position stays.
  entry = Entry{family, std::move(value), {}, origin, false};
  return entry;
}

const FamilyTemplateTable::Entry* FamilyTemplateTable::find(const std::string& type, const std::string& family) const {
  const auto type_at = type_index_.find(type);
  if (type_at == type_index_.end()) return nullptr;
  const Families& families = types_[type_at->second];
  const auto family_at = families.index.find(family);
  return family_at == families.index.end() ? nullptr : &families.entries[family_at->second];
}

bool FamilyTemplateTable::erase(const std::string& type, const std::string& family) {
  const auto type_at = type_index_.find(type);
  if (type_at == type_index_.end()) return false;
  const std::size_t type_place = type_at->second;
  Families& families = types_[type_place];
  const auto family_at = families.index.find(family);
  if (family_at == families.index.end()) return false;
  families.entries.erase(families.entries.begin() + static_cast<std::ptrdiff_t>(family_at->second));
  // Later entries have moved down, so the positions are built anew: erasing place 1 of A, B, C
  // leaves C at 1 where the old index said 2.
  families.index.clear();
  for (std::size_t i = 0; i < families.entries.size(); ++i) families.index.emplace(families.entries[i].family, i);
  if (families.entries.empty()) {
    // A type goes with its last family, so text() does not write an empty map for it. From here on
    // families no longer refers to the erased type and must not be used.
    types_.erase(types_.begin() + static_cast<std::ptrdiff_t>(type_place));
    type_index_.clear();
    for (std::size_t i = 0; i < types_.size(); ++i) type_index_.emplace(types_[i].type, i);
  }
  return true;
}

Json FamilyTemplateTable::take() {
  // Entries go straight into the maps' storage: their keys are known to be unique.
  Json all = Json::object();
  // The cast reaches the vector under the ordered map. Inserting through the map would search the
  // keys already there for each new one; the table's indexes keep names unique, so that search can
  // be left out.
  auto& types = static_cast<Json::object_t::Container&>(all.get_ref<Json::object_t&>());
  types.reserve(types_.size());
  for (Families& families : types_) {
    Json map = Json::object();
    auto& entries = static_cast<Json::object_t::Container&>(map.get_ref<Json::object_t&>());
    entries.reserve(families.entries.size());
    for (Entry& entry : families.entries) entries.emplace_back(entry.family, std::move(entry.value));
    types.emplace_back(families.type, std::move(map));
  }
  // The values have been moved out, so the table is emptied instead of being left with hollow
  // entries. Anything still needed from it must be read before take().
  types_.clear();
  type_index_.clear();
  return all;
}

std::string FamilyTemplateTable::text() {
  // A compact dump writes a map as {"key":value,...}: the same text from its parts.
  std::size_t size = 2;
  for (Families& families : types_) {
    // The 6 covers the type's two quotes, colon, two braces and a comma; each entry adds 1 for its
    // comma. One type "beam" with "B1":{} reserves 2 + 10 + 8 = 20 for a text of 18. Escapes in a
    // type name can make the text longer, and the string then simply grows.
    size += families.type.size() + 6;
    for (Entry& entry : families.entries) size += entry_text(entry).size() + 1;
  }
  std::string text;
  text.reserve(size);
  text += '{';
  for (std::size_t t = 0; t < types_.size(); ++t) {
    if (t != 0) text += ',';
    text += json_text(Json(types_[t].type));
    text += ":{";
    const std::vector<Entry>& entries = types_[t].entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i != 0) text += ',';
      // The sizing loop above has made the text of every entry, so it can be read here without a
      // test.
      text += *entries[i].text;
    }
    text += '}';
  }
  text += '}';
  return text;
}

void FamilyTemplateTable::make_texts() {
  for (Families& families : types_) {
    for (Entry& entry : families.entries) entry_text(entry);
  }
}

bool FamilyTemplateTable::reads_back_from_text() {
  for (Families& families : types_) {
    // A type outside its normal form would come back under another name, and a type without
    // entries would not come back at all, so neither may be kept.
    if (families.type.empty() || families.entries.empty() ||
        to_utf8(clean_type(to_qstring(families.type))) != families.type) {
      return false;
    }
    for (Entry& entry : families.entries) {
      // These values already came from their text, so only entries set since then are dumped and
      // parsed, and the cost follows the number of changes.
      if (entry.read_back) continue;
      // Normalising once more can still change a mark: "A-1-2-3" gives the family "A-1-2", which
      // would itself read as "A-1". Such a table cannot stand in for a fresh read, and this test
      // keeps it out.
      if (entry.family.empty() || !entry.value.is_object() || normalized_mark(entry.family) != entry.family) {
        return false;
      }
      // The template's text, after `"family":`, stands two levels down in the store's text.
      const std::string_view value_text =
          std::string_view(entry_text(entry)).substr(json_text(Json(entry.family)).size() + 1);
      // The part cut off above is the quoted name and its colon, 4 + 1 characters for B1. The view
      // points into the entry's cached text, so that text must not change before the parse below
      // is done.
      if (json_nesting_exceeds(value_text, kMaxJsonDepth - 2)) return false;
      Json read = Json::parse(value_text.begin(), value_text.end(), nullptr, false);
      if (!read.is_object()) return false;
      // When the round trip changes the value, it is no longer the one set() was given with this
      // origin, so the origin is cleared.
      if (!identical_json(read, entry.value)) entry.origin = 0;
      // The cached text stays as it is, since the new value was parsed from it. A false return for
      // a later entry leaves this replacement in place.
      entry.value = std::move(read);
      entry.read_back = true;
    }
  }
  return true;
}

QString save_family_template(Database* store, const QString& element_type, const Json& payload) {
  if (!store) return {};
  const QString type = clean_type(element_type);
  const Json template_payload = extract_family_template_payload(type, payload);
  // Indexing a const map needs the key to exist. A template that is not empty has this field,
  // because extract_family_template_payload adds it last.
  const QString family = template_payload.empty() ? QString() : to_qstring(template_payload[FAMILY_BASE_MARK_FIELD].get<std::string>());
  if (type.isEmpty() || family.isEmpty()) return {};
  Json all = get_all_family_templates(store);
  // The stored template is replaced whole: a key it had and the new payload lacks is gone. The
  // type's map is created here if it was missing.
  all[to_utf8(type)][to_utf8(family)] = template_payload;
  store->set_setting(FAMILY_TEMPLATES_KEY, all);
  return family;
}

Json get_family_template(Database* store, const QString& element_type, const QString& family_mark) {
  const std::string type = to_utf8(clean_type(element_type));
  const std::string family = to_utf8(normalize_family_mark(family_mark));
  if (!store || type.empty() || family.empty()) return Json::object();
  {
    // One template of the kept ones, without a copy of them all.
    std::lock_guard lock(kept_mutex);
    if (kept_templates_current(store)) {
      // The entry belongs to the shared table, so its value is copied out while the lock is still
      // held.
      const FamilyTemplateTable::Entry* found = kept_templates->table.find(type, family);
      return found && found->value.is_object() ? found->value : Json::object();
    }
  }
  // This call takes kept_mutex itself, and a std::mutex cannot be locked twice by one thread, so
  // the block above has to end first.
  const Json all = get_all_family_templates(store);
  const Json* families = find_key(all, type);
  const Json* found = families ? find_key(*families, family) : nullptr;
  return found && found->is_object() ? *found : Json::object();
}

bool delete_family_template(Database* store, const QString& element_type, const QString& family_mark) {
  const std::string type = to_utf8(clean_type(element_type));
  const std::string family = to_utf8(normalize_family_mark(family_mark));
  if (!store || type.empty() || family.empty()) return false;
  Json all = get_all_family_templates(store);
  // Testing with contains first matters, because operator[] on a map that can be changed would add
  // a null for a missing name.
  if (!all.contains(type) || !all[type].contains(family)) return false;
  all[type].erase(family);
  // An empty type is removed as well; left behind, it would make read_normal_family_templates give
  // up on the whole text.
  if (all[type].empty()) all.erase(type);
  store->set_setting(FAMILY_TEMPLATES_KEY, all);
  return true;
}

void save_last_used_family(Database* store, const QString& element_type, const QString& family_mark) {
  save_last_used_families(store, {{element_type, family_mark}});
}

void save_last_used_families(Database* store, const std::vector<std::pair<QString, QString>>& families) {
  // No value means there is nothing to write: no store, no usable pair, or a stored map that
  // already says the same.
  if (std::optional<Json> value = last_used_families_with(store, families)) {
    store->set_setting(LAST_USED_FAMILY_KEY, std::move(*value));
  }
}

std::optional<Json> last_used_families_with(Database* store, const std::vector<std::pair<QString, QString>>& families) {
  if (!store) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> updates;
  for (const auto& [element_type, family_mark] : families) {
    std::string type = to_utf8(clean_type(element_type));
    std::string family = to_utf8(normalize_family_mark(family_mark));
    if (!type.empty() && !family.empty()) updates.emplace_back(std::move(type), std::move(family));
  }
  if (updates.empty()) return std::nullopt;
  const Json stored = read_object_setting(store, LAST_USED_FAMILY_KEY);
  Json normalized = Json::object();
  for (const auto& [type_key, mark] : stored.items()) {
    const std::string clean = to_utf8(clean_type(to_qstring(type_key)));
    const std::string clean_mark = to_utf8(normalize_family_mark(mark));
    // Stored entries are normalised on the way through, so updating one type also tidies the
    // others and drops those with a blank type or mark.
    if (!clean.empty() && !clean_mark.empty()) normalized[clean] = clean_mark;
  }
  // The updates come after the stored entries and therefore win. Among themselves the last one
  // wins: beam with B1 and then beam with B2 leaves B2.
  for (auto& [type, family] : updates) normalized[type] = std::move(family);
  // The comparison is with the map as stored, before normalising, so a key such as " Beam" yields
  // a new value even when the marks are the same.
  if (identical_json(normalized, stored)) return std::nullopt;
  return normalized;
}

QString get_last_used_family(Database* store, const QString& element_type) {
  const QString type = clean_type(element_type);
  if (!store || type.isEmpty()) return {};
  const Json stored = read_object_setting(store, LAST_USED_FAMILY_KEY);
  QString found;
  for (const auto& [type_key, mark] : stored.items()) {
    if (clean_type(to_qstring(type_key)) != type) continue;
    const QString family = normalize_family_mark(mark);
    // There is no early exit: when several stored keys share one normal form, the last usable mark
    // wins, which is also the one that last_used_families_with would keep.
    if (!family.isEmpty()) found = family;
  }
  return found;
}

// ---- Applying to a form ------------------------------------------------------------------

bool apply_family_template_to_form(Database* store, BaseForm* form, const QString& element_type,
                                   const QString& family_mark) {
  if (!form) return false;
  // A null store or an unknown family gives an empty map here, and the call then answers false
  // without touching the form.
  return apply_family_template_payload_to_form(form, element_type, family_mark,
                                               get_family_template(store, element_type, family_mark));
}

bool apply_family_template_payload_to_form(BaseForm* form, const QString& element_type, const QString& family_mark,
                                           const Json& template_payload) {
  if (!form || !template_payload.is_object() || template_payload.empty()) return false;
  // Starting from the form's present data keeps the fields a template leaves out, such as the
  // quantity and the floor, as the user set them.
  Json merged = form->export_draft_data();
  if (!merged.is_object()) merged = Json::object();
  for (const auto& [key, value] : template_payload.items()) {
    if (starts_with(key, "__")) continue;
    merged[key] = value;
  }
  const std::string family = to_utf8(normalize_family_mark(family_mark));
  const QString mark_key = family_mark_key(element_type);
  const QString base_mark_key = family_base_mark_key(element_type);
  // Both mark keys get the bare family, so a form that held "K1-A-003" shows "K1-A" once that
  // family is applied.
  if (!mark_key.isEmpty()) merged[to_utf8(mark_key)] = family;
  if (!base_mark_key.isEmpty()) merged[to_utf8(base_mark_key)] = family;

  // The flag keeps the mark recall from firing on the restore's own edits.
  form->_family_template_applying = true;
  try {
    form->restore_draft_data(merged);
  } catch (...) {
    // The flag is cleared on failure too; otherwise the mark recall would stay off for this form
    // after one restore that threw.
    form->_family_template_applying = false;
    throw;
  }
  form->_family_template_applying = false;
  return true;
}

bool apply_last_used_family_if_blank(Database* store, BaseForm* form, const QString& element_type) {
  if (!form) return false;
  const Json state = form->export_draft_data();
  if (state.is_object()) {
    const QString mark_key = family_mark_key(element_type);
    if (!mark_key.isEmpty()) {
      // The mark counts only after normalising, so a null or blank one still leaves the form open
      // to the last used family.
      if (const Json* mark = find_key(state, to_utf8(mark_key)); mark && !normalize_family_mark(*mark).isEmpty()) {
        return false;
      }
    }
    for (const auto& [key, value] : state.items()) {
      // A form with a sketch but no mark is not blank either: the work begun in it is left alone.
      if (to_qstring(key).toLower().contains("sketch") && has_content(value)) return false;
    }
  }
  const QString family = get_last_used_family(store, element_type);
  if (family.isEmpty()) return false;
  return apply_family_template_to_form(store, form, element_type, family);
}

// ---- Preview -----------------------------------------------------------------------------

namespace {

// The first of the keys whose value is filled in, else null.
Json first_filled(const Json& payload, std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    // A zero size does not count as filled in, so the search goes on to the next key and the order
    // of the keys sets their priority.
    if (const Json* value = find_key(payload, key); value && has_content(*value)) return *value;
  }
  return nullptr;
}

// Metres as whole millimetres (half to even); missing, zero or unreadable sizes give 0.
QString size_mm(const Json& payload, std::initializer_list<std::string_view> keys) {
  // The stored sizes are metres: 0.25 is shown as "250".
  const double metres = _safe_float(first_filled(payload, keys), 0.0);
  return to_qstring(format_fixed(metres * 1000.0, 0));
}

QString text_of(const Json& payload, std::initializer_list<std::string_view> keys) {
  const QString text = to_qstring(to_text(first_filled(payload, keys))).trimmed();
  return text.isEmpty() ? QStringLiteral("-") : text;
}

}  // namespace

QString _template_preview(const QString& element_type, const Json& payload) {
  const QString type = clean_type(element_type);
  if (type == "beam" || type == "tiebeam") {
    namespace beam = engine::beam_keys;
    namespace tie = engine::tie_beam_keys;
    // The beam's keys are asked before the tie beam's, so one branch serves both types. Width 0.3,
    // height 0.5 and concrete "K300" give "300x500 | K300".
    return size_mm(payload, {beam::width.key, tie::width.key}) + "x" +
           size_mm(payload, {beam::height.key, tie::height.key}) + " | " +
           text_of(payload, {beam::concrete.key, tie::concrete.key});
  }
  if (type == "column" || type == "roundcolumn") {
    namespace col = engine::column_keys;
    namespace round = engine::round_column_keys;
    // The diameter stands in for both sides when a template has no width and depth, so a round
    // column of 0.4 shows "400x400".
    return size_mm(payload, {col::width.key, round::diameter.key}) + "x" +
           size_mm(payload, {col::depth.key, round::diameter.key}) + " | " +
           text_of(payload, {col::concrete.key, round::concrete.key});
  }
  if (type == "footing") {
    namespace keys = engine::footing_keys;
    return size_mm(payload, {keys::length.key}) + "x" + size_mm(payload, {keys::width.key}) + "x" +
           size_mm(payload, {keys::thick.key}) + " | " + text_of(payload, {keys::concrete.key});
  }
  if (type == "wall" || type == "retwall") {
    // The stored thicknesses first: templates are saved from the payloads, which hold no other.
    return size_mm(payload, {engine::wall_keys::thick.key, engine::retaining_wall_keys::stem_thick.key,
                             "wallThickness", "retStemThickness", "thick_m"}) +
           " mm | " + text_of(payload, {engine::wall_keys::concrete.key, engine::retaining_wall_keys::concrete.key});
  }
  if (type == "slab") {
    return size_mm(payload, {engine::slab_keys::thick.key}) + " mm | " +
           text_of(payload, {engine::slab_keys::concrete.key});
  }
  if (type == "stairs") return text_of(payload, {engine::stairs_keys::concrete.key});
  namespace arch = architecture;
  if (type == "masonry_wall") {
    return text_of(payload, {arch::masonry_keys::type_name.key}) + " | " +
           text_of(payload, {arch::masonry_keys::core_material.key});
  }
  if (type == "floor_finish") return text_of(payload, {arch::floor_finish_keys::type.key});
  if (type == "wall_finish") return text_of(payload, {arch::wall_finish_keys::type.key});
  // "ceilSystem" is a name no form writes today; a template that carries it shows it first.
  if (type == "ceiling") return text_of(payload, {"ceilSystem", arch::ceiling_keys::type.key});
  if (type == "paint") return text_of(payload, {arch::paint_keys::type.key});
  if (type == "opening") return text_of(payload, {arch::opening_keys::type.key});
  // Reached by a type that has no branch above. A row added to FAMILY_ELEMENTS needs a branch here
  // as well, or its templates show only this dash.
  return "-";
}

}  // namespace kalvoro::ui
