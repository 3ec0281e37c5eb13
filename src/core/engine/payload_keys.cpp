#include "core/engine/payload_keys.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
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
  borrowed_ = nullptr;
  present_ = true;
  stored_name_ = 0;
}

void KeyValue::clear() {
  if (!stored_.is_null()) stored_ = nullptr;
  borrowed_ = nullptr;
  present_ = false;
  stored_name_ = 0;
}

bool KeyValue::read(const Json& data) {
  if (!data.is_object()) {
    clear();
    was_read_ = false;
    return false;
  }
  for (std::size_t i = 0; i <= descriptor_->older_names.size(); ++i) {
    const std::string_view name = i == 0 ? descriptor_->key : descriptor_->older_names[i - 1];
    if (name.empty()) continue;
    if (const auto found = data.find(name); found != data.end()) {
      take_found(&*found, i, false);
      return true;
    }
  }
  take_found(nullptr, 0, false);
  return false;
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

// The keys share their type's prefix and differ after it: the length, eight bytes past the
// shortest prefix and the last eight bytes tell them apart well enough, at a fraction of
// hashing every byte. A collision costs only a step further along a table.
std::size_t name_hash(std::string_view name) {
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

// Every name a list of KeyValues is read under (each key and its older names) in an
// open-addressed table. It depends on the list's descriptors alone, so it is built once per
// list and kept: reading a payload then looks each of the payload's keys up once, and
// nothing is hashed or allocated per payload but that.
class NameTable {
 public:
  explicit NameTable(std::span<KeyValue* const> values) {
    descriptors_.reserve(values.size());
    std::size_t names = 0;
    for (const KeyValue* value : values) {
      descriptors_.push_back(&value->descriptor());
      names += 1 + value->descriptor().older_names.size();
    }
    std::size_t slots = 16;
    while (slots < 2 * names) slots *= 2;
    mask_ = slots - 1;
    slots_.assign(slots, Slot{});
    for (std::size_t v = 0; v < descriptors_.size(); ++v) {
      const KeyDescriptor& descriptor = *descriptors_[v];
      for (std::size_t n = 0; n <= descriptor.older_names.size(); ++n) {
        const std::string_view name = n == 0 ? descriptor.key : descriptor.older_names[n - 1];
        if (name.empty()) continue;
        std::size_t slot = name_hash(name) & mask_;
        while (slots_[slot].used) slot = (slot + 1) & mask_;
        slots_[slot] = {name, v, n, true};
      }
    }
  }

  // Whether it is the table of this list: the same descriptors in the same order.
  bool is_table_of(std::span<KeyValue* const> values) const {
    if (values.size() != descriptors_.size()) return false;
    for (std::size_t v = 0; v < values.size(); ++v) {
      if (&values[v]->descriptor() != descriptors_[v]) return false;
    }
    return true;
  }

  // Calls found(value index, name index) for every name of the list equal to `name` (two
  // KeyValues may share a name).
  template <class Found>
  void find(std::string_view name, Found&& found) const {
    for (std::size_t slot = name_hash(name) & mask_; slots_[slot].used; slot = (slot + 1) & mask_) {
      if (slots_[slot].name == name) found(slots_[slot].value, slots_[slot].name_index);
    }
  }

 private:
  struct Slot {
    std::string_view name;
    std::size_t value = 0;
    std::size_t name_index = 0;
    bool used = false;
  };
  std::vector<const KeyDescriptor*> descriptors_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// The table of a list, kept per thread. The lists are the payload structs' tables and a few
// subsets of them, so few are ever kept; past a bound the oldest goes.
const NameTable& name_table(std::span<KeyValue* const> values) {
  constexpr std::size_t kKeptTables = 64;
  thread_local std::vector<std::unique_ptr<NameTable>> tables;
  for (const auto& table : tables) {
    if (table->is_table_of(values)) return *table;
  }
  if (tables.size() >= kKeptTables) tables.erase(tables.begin());
  tables.push_back(std::make_unique<NameTable>(values));
  return *tables.back();
}

// Reads every KeyValue from an object payload; `taken`, when given, marks the places of
// the keys read. A KeyValue takes the first of its names (the key, then its older names)
// that the payload holds.
void read_values(const Json& data, std::span<KeyValue* const> values, std::vector<bool>* taken, bool borrow = false,
                 std::span<const std::string_view> left_out = {}) {
  struct Found {
    const Json* value = nullptr;
    std::size_t name = 0;
    std::size_t place = 0;
  };
  const NameTable& table = name_table(values);
  // Kept per thread, as nothing read here reads another payload meanwhile.
  thread_local std::vector<Found> found;
  found.assign(values.size(), Found{});
  std::size_t place = 0;
  // The object's entries walked as the vector they are, in their stored order.
  for (const auto& [key, stored] : data.get_ref<const Json::object_t&>()) {
    if (!left_out.empty() && std::find(left_out.begin(), left_out.end(), key) != left_out.end()) {
      ++place;
      continue;
    }
    table.find(key, [&](std::size_t value, std::size_t name) {
      Found& first = found[value];
      if (first.value == nullptr || name < first.name) first = {&stored, name, place};
    });
    ++place;
  }
  for (std::size_t v = 0; v < values.size(); ++v) {
    const Found& first = found[v];
    values[v]->take_found(first.value, first.name, borrow);
    if (taken && first.value) (*taken)[first.place] = true;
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

void borrow_values(const Json& data, std::span<KeyValue* const> values, std::span<const std::string_view> left_out) {
  if (!data.is_object()) {
    for (KeyValue* value : values) value->read(data);
    return;
  }
  read_values(data, values, nullptr, true, left_out);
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
