#include "core/engine/payload_keys.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/json_new_keys.h"
#include "core/engine/calculator.h"
#include "core/engine/payload_values.h"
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

// The payload's keys in an open-addressed table, so that each name of the key table and
// its older names is found at once rather than searched one by one among the payload's
// keys; the table is filled once per payload and nothing is allocated per key.
class StoredKeys {
 public:
  explicit StoredKeys(const Json& data) {
    std::size_t slots = 16;
    while (slots < 2 * data.size()) slots *= 2;
    mask_ = slots - 1;
    slots_.assign(slots, kEmpty);
    keys_.reserve(data.size());
    for (auto entry = data.begin(); entry != data.end(); ++entry) {
      std::size_t slot = hash(entry.key()) & mask_;
      while (slots_[slot] != kEmpty) slot = (slot + 1) & mask_;
      slots_[slot] = keys_.size();
      keys_.push_back({entry.key(), &entry.value(), keys_.size()});
    }
  }

  const StoredKey* find(std::string_view name) const {
    for (std::size_t slot = hash(name) & mask_; slots_[slot] != kEmpty; slot = (slot + 1) & mask_) {
      const StoredKey& key = keys_[slots_[slot]];
      if (key.name == name) return &key;
    }
    return nullptr;
  }

 private:
  static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);

  // The keys share their type's prefix and differ after it: the length, eight bytes past
  // the shortest prefix and the last eight bytes tell them apart well enough, at a fraction
  // of hashing every byte. A collision costs only a step further along the table.
  static std::size_t hash(std::string_view name) {
    std::uint64_t h = name.size() * 0x9E3779B97F4A7C15ull;
    if (name.size() < 8) {
      for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    } else {
      std::uint64_t middle = 0;
      std::uint64_t last = 0;
      std::memcpy(&middle, name.data() + std::min<std::size_t>(3, name.size() - 8), 8);
      std::memcpy(&last, name.data() + name.size() - 8, 8);
      h = (h ^ middle) * 0xFF51AFD7ED558CCDull;
      h = (h ^ last) * 0xC4CEB9FE1A85EC53ull;
    }
    return static_cast<std::size_t>(h ^ (h >> 32));
  }

  std::vector<StoredKey> keys_;
  std::vector<std::size_t> slots_;
  std::size_t mask_ = 0;
};

// Reads every KeyValue from an object payload; `taken`, when given, marks the places of
// the keys read.
void read_values(const Json& data, std::span<KeyValue* const> values, std::vector<bool>* taken) {
  const StoredKeys stored_keys(data);
  for (KeyValue* value : values) {
    value->read_with([&](std::string_view name) -> const Json* {
      const StoredKey* found = stored_keys.find(name);
      if (!found) return nullptr;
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
