#include "core/engine/payload_keys.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/json_new_keys.h"
#include "core/engine/calculator.h"
#include "core/engine/slab_bar_lines.h"

namespace kalvoro::engine {

namespace {

std::string_view name_at(const KeyDescriptor& descriptor, std::size_t index) {
  return index == 0 ? descriptor.key : descriptor.older_names[index - 1];
}

}  // namespace

std::string_view KeyValue::stored_name() const { return name_at(*descriptor_, stored_name_); }

bool KeyValue::was_read_under(std::string_view name) const {
  return was_read_ && name_at(*descriptor_, read_name_) == name;
}

void KeyValue::set(Json value) {
  stored_ = std::move(value);
  present_ = true;
  stored_name_ = 0;
}

void KeyValue::clear() {
  stored_ = nullptr;
  present_ = false;
  stored_name_ = 0;
}

bool KeyValue::read(const Json& data) {
  if (!data.is_object()) {
    clear();
    was_read_ = false;
    return false;
  }
  return read_with([&data](std::string_view name) -> const Json* {
    const auto found = data.find(name);
    return found != data.end() ? &*found : nullptr;
  });
}

double KeyValue::number(double fallback) const {
  if (descriptor_->reading == KeyReading::blank_is_unset) {
    return stored_number_or_fallback(stored_or_null(), key(), fallback);
  }
  return stored_number(stored_or_null(), key(), fallback);
}

int KeyValue::count(int fallback) const { return stored_count(stored_or_null(), key(), fallback); }

std::string KeyValue::text(std::string_view fallback) const { return stored_text(stored_or_null(), fallback); }

bool KeyValue::flag(bool fallback) const { return stored_flag(stored_or_null(), fallback); }

namespace payload_map {

namespace {

// One key of a payload: its name, its value and its place among the payload's keys.
struct StoredKey {
  std::string_view name;
  const Json* value = nullptr;
  std::size_t place = 0;
};

// Reads every KeyValue from an object payload. The payload's keys are sorted once and each
// name of the table is found by halving rather than searched one by one for every key of
// the table and its older names; `taken`, when given, marks the places of the keys read.
void read_values(const Json& data, std::span<KeyValue* const> values, std::vector<bool>* taken) {
  std::vector<StoredKey> stored_keys;
  stored_keys.reserve(data.size());
  std::size_t place = 0;
  for (auto entry = data.begin(); entry != data.end(); ++entry) {
    stored_keys.push_back({entry.key(), &entry.value(), place++});
  }
  const auto by_name = [](const StoredKey& a, const StoredKey& b) { return a.name < b.name; };
  std::sort(stored_keys.begin(), stored_keys.end(), by_name);
  for (KeyValue* value : values) {
    value->read_with([&](std::string_view name) -> const Json* {
      const auto found = std::lower_bound(stored_keys.begin(), stored_keys.end(), StoredKey{name}, by_name);
      if (found == stored_keys.end() || found->name != name) return nullptr;
      if (taken) (*taken)[found->place] = true;
      return found->value;
    });
  }
}

}  // namespace

void read(const Json& data, std::span<KeyValue* const> values, Json& rest) {
  rest = Json::object();
  if (!data.is_object()) {
    for (KeyValue* value : values) value->read(data);
    return;
  }
  std::vector<bool> taken(data.size(), false);
  read_values(data, values, &taken);
  // The payload's keys are distinct, so each is new to `rest`.
  NewKeys kept(rest, data.size());
  std::size_t place = 0;
  for (auto entry = data.begin(); entry != data.end(); ++entry) {
    // A key of the table holds its place; its value lives in its KeyValue.
    kept.add(entry.key(), taken[place++] ? Json(nullptr) : entry.value());
  }
}

void read_values(const Json& data, std::span<KeyValue* const> values) {
  if (!data.is_object()) {
    for (KeyValue* value : values) value->read(data);
    return;
  }
  read_values(data, values, nullptr);
}

Json write(std::span<const KeyValue* const> values, const Json& rest) {
  Json out = Json::object();
  if (rest.is_object()) {
    for (const auto& [name, stored] : rest.items()) {
      const KeyValue* owner = nullptr;
      for (const KeyValue* value : values) {
        if (value->was_read_under(name)) owner = value;
      }
      if (!owner) {
        out[name] = stored;
      } else if (owner->present()) {
        // In its stored place, under the older name while it holds the value read.
        out[std::string(owner->stored_name())] = owner->stored();
      }
    }
  }
  for (const KeyValue* value : values) {
    const std::string name(value->stored_name());
    if (value->present() && !out.contains(name)) out[name] = value->stored();
  }
  return out;
}

}  // namespace payload_map

}  // namespace kalvoro::engine
