#include "core/store/payload_reader.h"

#include <atomic>
#include <functional>
#include <unordered_set>

#include "core/store/store_sql.h"

namespace kalvoro::store {

namespace {

// JSON's own white space.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view text, std::size_t at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

// The end of the string that opens at `at` (just past its closing quote), or npos.
std::size_t string_end(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// The end of the value that starts at `at`, or npos. Only its extent is found here; the
// value itself is checked when it is parsed.
std::size_t value_end(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::string_view::npos;
  const char first = text[at];
  if (first == '"') return string_end(text, at);
  if (first == '{' || first == '[') {
    std::size_t depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') {
        i = string_end(text, i);
        if (i == std::string_view::npos) return i;
        --i;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (--depth == 0) return i + 1;
      }
    }
    return std::string_view::npos;
  }
  std::size_t i = at;
  while (i < text.size() && !is_space(text[i]) && text[i] != ',' && text[i] != '}' && text[i] != ']') ++i;
  return i == at ? std::string_view::npos : i;
}

// A quoted key as the parser reads it; nothing when it is not a valid string.
std::optional<std::string> key_text(std::string_view quoted) {
  const std::string_view inner = quoted.substr(1, quoted.size() - 2);
  bool plain = true;
  for (const char c : inner) plain = plain && c >= 0x20 && c < 0x7f && c != '\\';
  if (plain) return std::string(inner);
  std::optional<Json> parsed = parse_stored_json(quoted);
  if (!parsed || !parsed->is_string()) return std::nullopt;
  return parsed->get<std::string>();
}

// A value of the top-level object, one level inside the payload.
std::optional<Json> parsed_value(std::string_view text) {
  std::optional<Json> parsed = parse_stored_json(text, kMaxJsonDepth - 1);
  if (!parsed || parsed->is_discarded()) return std::nullopt;
  return parsed;
}

std::size_t next_shared_number() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

}  // namespace

std::optional<PayloadReader::Value> PayloadReader::shared_value(std::string_view text) {
  const std::size_t hash = std::hash<std::string_view>{}(text);
  const auto [first, last] = by_hash_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    Known& known = known_[it->second];
    if (known.text != text) continue;
    known.used = true;
    if (!known.value) {
      known.value = parsed_value(text);
      if (!known.value) return std::nullopt;
    }
    return Value{known.number, *known.value};
  }
  std::optional<Json> value = parsed_value(text);
  if (!value) return std::nullopt;
  by_hash_.emplace(hash, known_.size());
  known_.push_back({std::string(text), std::nullopt, next_shared_number(), hash});
  return Value{known_.back().number, std::move(*value)};
}

const std::optional<Json>& PayloadReader::small_payload(std::string_view text) {
  const std::size_t hash = std::hash<std::string_view>{}(text);
  const auto [first, last] = payloads_by_hash_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    KnownPayload& known = payloads_[it->second];
    if (known.text != text) continue;
    known.used = true;
    return known.value;
  }
  payloads_by_hash_.emplace(hash, payloads_.size());
  payloads_.push_back({std::string(text), parse_stored_json(text), hash});
  return payloads_.back().value;
}

namespace {

// Drops the entries no read met and indexes the others by their kept hashes; when every
// entry was met the index stands as it is. Every entry is then unmet until read again.
template <class Entry>
void keep_used(std::vector<Entry>& entries, std::unordered_multimap<std::size_t, std::size_t>& by_hash) {
  if (std::erase_if(entries, [](const Entry& entry) { return !entry.used; }) > 0) {
    by_hash.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) by_hash.emplace(entries[i].hash, i);
  }
  for (Entry& entry : entries) entry.used = false;
}

}  // namespace

void PayloadReader::forget_unused() {
  keep_used(known_, by_hash_);
  keep_used(payloads_, payloads_by_hash_);
}

void PayloadReader::forget_all_but_values_of(const std::vector<ItemRecord>& rows) {
  std::unordered_set<std::size_t> held;
  for (const ItemRecord& row : rows) {
    for (const SharedPayloadValue& value : row.shared_values) held.insert(value.number);
  }
  for (Known& known : known_) known.used = held.contains(known.number);
  for (KnownPayload& payload : payloads_) payload.used = false;
  forget_unused();
}

std::optional<Json> PayloadReader::read(std::string_view text, std::vector<SharedPayloadValue>& shared) {
  ++reads_;
  shared.clear();
  // The same text parses to the same value, so the copy is exact.
  if (text.size() < 2 * kSharedValueMinBytes) return small_payload(text);
  // The object is read value by value, as the parser would assemble it: a repeated key
  // keeps its first place and its last value. Anything that is not a plain object of
  // valid values is left to the whole parse, which gives the same answer as before.
  const auto whole = [&] {
    shared.clear();
    return parse_stored_json(text);
  };
  std::size_t at = skip_space(text, 0);
  if (at >= text.size() || text[at] != '{') return whole();
  Json out = Json::object();
  at = skip_space(text, at + 1);
  if (at < text.size() && text[at] == '}') {
    at = skip_space(text, at + 1);
    return at == text.size() ? std::optional<Json>(std::move(out)) : whole();
  }
  while (true) {
    if (at >= text.size() || text[at] != '"') return whole();
    const std::size_t key_end = string_end(text, at);
    if (key_end == std::string_view::npos) return whole();
    std::optional<std::string> key = key_text(text.substr(at, key_end - at));
    if (!key) return whole();
    at = skip_space(text, key_end);
    if (at >= text.size() || text[at] != ':') return whole();
    at = skip_space(text, at + 1);
    const std::size_t end = value_end(text, at);
    if (end == std::string_view::npos) return whole();
    const std::string_view value_text = text.substr(at, end - at);
    std::erase_if(shared, [&](const SharedPayloadValue& value) { return value.key == *key; });
    if (value_text.size() >= kSharedValueMinBytes) {
      std::optional<Value> value = shared_value(value_text);
      if (!value) return whole();
      shared.push_back({*key, value->number});
      out[*key] = std::move(value->value);
    } else {
      std::optional<Json> value = parsed_value(value_text);
      if (!value) return whole();
      out[*key] = std::move(*value);
    }
    at = skip_space(text, end);
    if (at < text.size() && text[at] == ',') {
      at = skip_space(text, at + 1);
      continue;
    }
    if (at < text.size() && text[at] == '}') break;
    return whole();
  }
  at = skip_space(text, at + 1);
  if (at != text.size()) return whole();
  return out;
}

}  // namespace kalvoro::store
