#include "ui/shell/smart_commit_helpers.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/element_registry.h"

namespace kalvoro::ui {

namespace {

constexpr int kSignatureDecimals = 10;

// Trimmed and lower-cased with Unicode rules, as marks may carry any letter: as QString's
// trimmed().toLower() does it. ASCII text (nearly every type and mark) is trimmed without
// the round trip through QString, which for every stored item cost a commit more than its
// plan: QString's spaces below 0x80 are exactly the ones trim_view takes off.
std::string folded(std::string_view text) {
  if (is_ascii(text)) return ascii_lower(trim_view(text));
  return to_utf8(to_qstring(text).trimmed().toLower());
}

// Whether `text` folds to `folded_text` (itself folded): ASCII text is compared where it
// stands, as folding it would only trim it and lower A to Z.
bool folds_to(std::string_view text, std::string_view folded_text) {
  if (!is_ascii(text)) return folded(text) == folded_text;
  return iequals_ascii(trim_view(text), folded_text);
}

// A stored item of the payload's type as the decision reads it, whatever form the caller
// holds it in.
struct StoredView {
  long long id = 0;
  const Json* data = nullptr;
};

void write_signature(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::null:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      out += std::to_string(value.get<long long>());
      return;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<unsigned long long>());
      return;
    case Json::value_t::number_float: {
      const double number = value.get<double>();
      // Written bare, so a real never reads like a whole number or a text.
      if (std::isnan(number)) out += "NaN";
      else if (std::isinf(number)) out += number > 0 ? "Infinity" : "-Infinity";
      else out += shortest_real(number);
      return;
    }
    case Json::value_t::string:
      out += Json(value.get_ref<const std::string&>()).dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& element : value) {
        if (!first) out += ',';
        first = false;
        write_signature(element, out);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      std::vector<const std::string*> keys;
      keys.reserve(value.size());
      for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(&it.key());
      std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
      out += '{';
      bool first = true;
      for (const std::string* key : keys) {
        if (!first) out += ',';
        first = false;
        out += Json(*key).dump(-1, ' ', false, Json::error_handler_t::replace);
        out += ':';
        write_signature(value.at(*key), out);
      }
      out += '}';
      return;
    }
    default:
      // Binary and discarded values have no place in a payload; their text stands for them.
      out += Json(value.dump(-1, ' ', false, Json::error_handler_t::replace)).dump();
      return;
  }
}

std::string signature_of_sanitized(const Json& sanitized) {
  std::string out;
  write_signature(sanitized, out);
  return out;
}

Json sanitize_payload_value(const Json& value);

std::string key_field_text(const Json* value);

// Whether a stored payload's business key is `key` (the rows' fields of its type), field by
// field, stopping at the first that differs.
bool holds_business_key(const Json& payload, const BusinessKeyRow& row, const std::vector<std::string>& key) {
  for (std::size_t i = 0; i < row.fields.size() && i < key.size(); ++i) {
    const Json* value = find_key(payload, row.fields[i]);
    const bool same = value != nullptr && value->is_string() ? folds_to(value->get_ref<const std::string&>(), key[i])
                                                             : key_field_text(value) == key[i];
    if (!same) return false;
  }
  return row.fields.size() == key.size();
}

// The business key row of a folded element type, or nullptr.
const BusinessKeyRow* business_key_row(std::string_view type) {
  const auto& rows = BUSINESS_KEY_FIELDS();
  auto row = std::find_if(rows.begin(), rows.end(), [&](const BusinessKeyRow& r) { return r.element_type == type; });
  return row == rows.end() ? nullptr : &*row;
}

// The text a business key field gives: empty for absent, null, "", 0 and false.
std::string key_field_text(const Json* value) {
  if (value == nullptr || value->is_null()) return {};
  if (value->is_boolean()) return value->get<bool>() ? "true" : "";
  if (value->is_number()) {
    if (value->get<double>() == 0.0) return {};
    return folded(to_text(*value));
  }
  if (value->is_string()) return folded(value->get_ref<const std::string&>());
  if (value->empty()) return {};
  return folded(value->dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The payload's own texts at its top level, which its sanitised form keeps as they are.
// A stored payload that holds another well-formed text under one of these keys cannot
// have the payload's signature: a signature is read back unambiguously and shows each
// well-formed text as it is. Checking them first spares building the signature of every
// stored payload of the type, which holds the whole sketch when the item came from one.
class OwnTexts {
 public:
  explicit OwnTexts(const Json& payload) {
    if (!payload.is_object()) return;
    for (auto it = payload.begin(); it != payload.end(); ++it) {
      // A key that a malformed one could be shown as (it holds the replacement character)
      // would not tell its own value apart.
      if (!it->is_string() || !is_valid_utf8(it.key()) || it.key().find("\xEF\xBF\xBD") != std::string::npos ||
          _is_transient_payload_key(it.key())) {
        continue;
      }
      const std::string& text = it->get_ref<const std::string&>();
      if (is_valid_utf8(text)) texts_.emplace_back(&it.key(), &text);
    }
  }
  // False only when the stored payload's signature surely differs.
  bool may_match(const Json* stored) const {
    if (stored == nullptr || !stored->is_object()) return true;
    for (const auto& [key, text] : texts_) {
      const Json* other = find_key(*stored, *key);
      if (other == nullptr || !other->is_string()) continue;
      const std::string& other_text = other->get_ref<const std::string&>();
      if (other_text != *text && is_valid_utf8(other_text)) return false;
    }
    return true;
  }

 private:
  std::vector<std::pair<const std::string*, const std::string*>> texts_;
};

// `candidates`: the stored items of the payload's type (folded `type`), in stored order.
CommitPlan decide(const std::vector<StoredView>& candidates, const std::string& type, const Json& payload,
                  std::optional<long long> explicit_item_id) {
  CommitPlan plan;
  plan.signature = payload_signature(payload);
  plan.business_key = business_key_for(type, payload);

  // A stored payload is read where it is: it may hold a whole sketch.
  static const Json kNoData;
  const auto data_of = [](const StoredView& row) -> const Json& { return row.data ? *row.data : kNoData; };
  auto stored_signature = [&](const StoredView& row) { return payload_signature(data_of(row)); };
  auto decide_against = [&](const StoredView& row) {
    plan.action = stored_signature(row) == plan.signature ? "noop" : "update";
    plan.item_id = row.id;
    return plan;
  };

  if (explicit_item_id && *explicit_item_id != 0) {
    for (const StoredView& row : candidates) {
      if (row.id == *explicit_item_id) return decide_against(row);
    }
  }
  if (plan.business_key) {
    // The most recently created holder of the key decides (a type with a key has its row).
    const BusinessKeyRow& key_row = *business_key_row(type);
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
      if (holds_business_key(data_of(*it), key_row, *plan.business_key)) return decide_against(*it);
    }
  }
  const OwnTexts own_texts(payload);
  for (const StoredView& row : candidates) {
    if (!own_texts.may_match(row.data)) continue;
    if (stored_signature(row) == plan.signature) {
      plan.action = "noop";
      plan.item_id = row.id;
      return plan;
    }
  }
  plan.action = "insert";
  plan.item_id.reset();
  return plan;
}

Json sanitize_payload_value(const Json& value) {
  if (value.is_object()) return sanitize_payload(value);
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& element : value) out.push_back(sanitize_payload_value(element));
    return out;
  }
  return _normalize_scalar(value);
}

}  // namespace

const std::vector<BusinessKeyRow>& BUSINESS_KEY_FIELDS() {
  static const std::vector<BusinessKeyRow> rows = [] {
    std::vector<BusinessKeyRow> out;
    for (const engine::ElementType& type : engine::ELEMENT_TYPES) {
      const auto fields = type.business_key_fields();
      out.push_back({type.key, {fields.begin(), fields.end()}});
    }
    return out;
  }();
  return rows;
}

bool _is_transient_payload_key(std::string_view key) {
  // Every key of a payload, nested ones too, is asked on each sanitising; keys are nearly
  // always plain ASCII, which is trimmed and lower-cased as Unicode rules would, without
  // the conversions.
  if (is_ascii(key)) {
    key = trim_view(key);
    if (std::find(TRANSIENT_PAYLOAD_KEYS.begin(), TRANSIENT_PAYLOAD_KEYS.end(), key) != TRANSIENT_PAYLOAD_KEYS.end()) {
      return true;
    }
    const std::string lowered = ascii_lower(key);
    return ends_with(lowered, "committedmarks") || lowered == "committed_marks";
  }
  const std::string trimmed = to_utf8(to_qstring(key).trimmed());
  if (std::find(TRANSIENT_PAYLOAD_KEYS.begin(), TRANSIENT_PAYLOAD_KEYS.end(), trimmed) != TRANSIENT_PAYLOAD_KEYS.end()) {
    return true;
  }
  const std::string lowered = folded(trimmed);
  return ends_with(lowered, "committedmarks") || lowered == "committed_marks";
}

Json _normalize_scalar(const Json& value) {
  if (value.is_number_float()) return round_half_even(value.get<double>(), kSignatureDecimals);
  return value;
}

Json sanitize_payload(const Json& payload) {
  if (payload.is_null()) return Json::object();
  if (payload.is_object()) {
    std::vector<std::pair<const std::string*, const Json*>> entries;
    entries.reserve(payload.size());
    for (auto it = payload.begin(); it != payload.end(); ++it) {
      if (!_is_transient_payload_key(it.key())) entries.emplace_back(&it.key(), &it.value());
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    Json out = Json::object();
    for (const auto& [key, value] : entries) out[*key] = sanitize_payload_value(*value);
    return out;
  }
  return sanitize_payload_value(payload);
}

std::string payload_signature(const Json& payload) { return signature_of_sanitized(sanitize_payload(payload)); }

std::optional<std::vector<std::string>> business_key_for(std::string_view element_type, const Json& payload) {
  const BusinessKeyRow* row = business_key_row(folded(element_type));
  if (row == nullptr) return std::nullopt;
  std::vector<std::string> key;
  key.reserve(row->fields.size());
  for (std::string_view field : row->fields) key.push_back(key_field_text(find_key(payload, field)));
  if (key.front().empty()) return std::nullopt;
  return key;
}

CommitPlan resolve_smart_commit_action(const std::vector<ItemRecord>& stored_items, std::string_view element_type,
                                       const Json& payload, std::optional<long long> explicit_item_id) {
  const std::string type = folded(element_type);
  std::vector<StoredView> candidates;
  for (const ItemRecord& item : stored_items) {
    if (folds_to(item.element_type, type)) candidates.push_back({item.id, &item.data});
  }
  return decide(candidates, type, payload, explicit_item_id);
}

CommitPlan resolve_smart_commit_action(const Json& stored_items, std::string_view element_type, const Json& payload,
                                       std::optional<long long> explicit_item_id) {
  const std::string type = folded(element_type);
  std::vector<StoredView> candidates;
  if (stored_items.is_array()) {
    for (const Json& item : stored_items) {
      if (!item.is_object() || !folds_to(value_text(item, "element_type"), type)) continue;
      candidates.push_back({value_int(item, "id", 0), find_key(item, "data")});
    }
  }
  return decide(candidates, type, payload, explicit_item_id);
}

}  // namespace kalvoro::ui
