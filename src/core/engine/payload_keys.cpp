#include "core/engine/payload_keys.h"

#include <utility>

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
  clear();
  was_read_ = false;
  if (!data.is_object()) return false;
  for (std::size_t i = 0; i <= descriptor_->older_names.size(); ++i) {
    const std::string_view name = name_at(*descriptor_, i);
    if (name.empty()) continue;
    if (auto found = data.find(name); found != data.end()) {
      set(*found);
      stored_name_ = read_name_ = i;
      was_read_ = true;
      return true;
    }
  }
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

void read(const Json& data, std::span<KeyValue* const> values, Json& rest) {
  rest = Json::object();
  for (KeyValue* value : values) value->read(data);
  if (!data.is_object()) return;
  for (const auto& [name, stored] : data.items()) {
    bool taken = false;
    for (const KeyValue* value : values) taken = taken || value->was_read_under(name);
    // A key of the table holds its place; its value lives in its KeyValue.
    rest[name] = taken ? Json(nullptr) : stored;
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
