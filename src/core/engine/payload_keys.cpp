#include "core/engine/payload_keys.h"

#include <string_view>
#include <unordered_map>
#include <utility>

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

void read(const Json& data, std::span<KeyValue* const> values, Json& rest) {
  rest = Json::object();
  if (!data.is_object()) {
    for (KeyValue* value : values) value->read(data);
    return;
  }
  // The payload's keys are looked up once by name rather than searched one by one for
  // every key of the table and its older names.
  struct StoredKey {
    const Json* value = nullptr;
    bool taken = false;
  };
  std::unordered_map<std::string_view, StoredKey> stored_keys;
  stored_keys.reserve(data.size());
  for (auto entry = data.begin(); entry != data.end(); ++entry) {
    stored_keys.emplace(entry.key(), StoredKey{&entry.value()});
  }
  for (KeyValue* value : values) {
    value->read_with([&stored_keys](std::string_view name) -> const Json* {
      const auto found = stored_keys.find(name);
      if (found == stored_keys.end()) return nullptr;
      found->second.taken = true;
      return found->second.value;
    });
  }
  // The payload's keys are distinct, so each is new to `rest`.
  NewKeys kept(rest, data.size());
  for (auto entry = data.begin(); entry != data.end(); ++entry) {
    // A key of the table holds its place; its value lives in its KeyValue.
    kept.add(entry.key(), stored_keys.at(entry.key()).taken ? Json(nullptr) : entry.value());
  }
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
