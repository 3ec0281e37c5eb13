#pragma once
// The key tables of the element payloads. Each payload has one struct whose members are
// KeyValues, each bound to one KeyDescriptor of its table: the key, its type, unit,
// default, range and the older names it is also read under. The key is spelled in the
// table and nowhere else; calculations and forms reach it through the member.
//
// A KeyValue keeps the value exactly as the payload held it (absent, null, "", 0, 2 and
// 2.0 all stay apart), so that a payload read and written back keeps its bytes; its
// readings apply the calculations' rules to it. A payload struct keeps the keys its table
// does not know, in their places, so they survive every edit.
#include <span>
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "core/common/key_descriptor.h"

namespace kalvoro::engine {

// The descriptor types are shared with the sketch rows' key tables.
using kalvoro::KeyDescriptor;
using kalvoro::KeyRange;
using kalvoro::KeyReading;
using kalvoro::KeyType;

// A bar diameter or spacing in whole millimetres; the spacings are entered from 50 to 500.
constexpr KeyDescriptor bar_diameter_key(std::string_view key, double fallback) {
  return {.key = key, .type = KeyType::whole, .unit = "mm", .number_default = fallback};
}
constexpr KeyDescriptor bar_spacing_key(std::string_view key, double fallback) {
  return {.key = key, .type = KeyType::whole, .unit = "mm", .number_default = fallback, .range = {50, 500}};
}

// One key of a payload, as stored.
class KeyValue {
 public:
  explicit KeyValue(const KeyDescriptor& descriptor) : descriptor_(&descriptor) {}

  const KeyDescriptor& descriptor() const { return *descriptor_; }
  std::string_view key() const { return descriptor_->key; }
  bool present() const { return present_; }
  // The stored value; null when absent.
  const Json& stored() const { return borrowed_ != nullptr ? *borrowed_ : stored_; }
  // The stored value, nullptr when absent: the form the payload readers take.
  const Json* stored_or_null() const { return present_ ? &stored() : nullptr; }
  // The name it is written under: the key, or the older name it was read under while it
  // keeps the value read.
  std::string_view stored_name() const;
  // Whether the payload it was read from held it under this name.
  bool was_read_under(std::string_view name) const;

  // Sets the value a form or a builder writes; it is written under the key.
  void set(Json value);
  void clear();
  // Takes the value from a payload, under the key or else under an older name; false
  // when the payload holds neither.
  bool read(const Json& data);
  // Takes what a reader of a whole table found for it: the value under its name number
  // `name` (0: the key; n: the n-th older name), nullptr when the payload holds none of its
  // names; a copy, or with `borrow` the payload's own value.
  void take_found(const Json* found, std::size_t name, bool borrow);

  // The calculations' readings (the rules of the payload readers in calculator.h): the
  // default for an absent value (and, for KeyReading::blank_is_unset, a blank one);
  // a value used in arithmetic that is not a number throws InvalidInputError.
  double number() const { return number(descriptor_->number_default); }
  double number(double fallback) const;
  int count() const { return count(static_cast<int>(descriptor_->number_default)); }
  int count(int fallback) const;
  std::string text() const { return text(descriptor_->text_default); }
  std::string text(std::string_view fallback) const;
  bool flag() const { return flag(descriptor_->number_default != 0.0); }
  bool flag(bool fallback) const;

 private:
  const KeyDescriptor* descriptor_;
  bool present_ = false;
  // 0: the key; n: older_names[n - 1].
  std::size_t stored_name_ = 0;
  std::size_t read_name_ = 0;
  bool was_read_ = false;
  Json stored_;
  // The payload's own value when borrowed, else nullptr.
  const Json* borrowed_ = nullptr;
};

inline void KeyValue::take_found(const Json* found, std::size_t name, bool borrow) {
  if (found == nullptr) {
    clear();
    was_read_ = false;
    return;
  }
  if (borrow) {
    clear();
    borrowed_ = found;
    present_ = true;
  } else {
    set(*found);
  }
  stored_name_ = read_name_ = name;
  was_read_ = true;
}

// Reading and writing a payload struct through the list of its KeyValues in table order.
// A struct keeps `rest`: every stored key in its stored order, the keys of the table held
// as null placeholders and the others with their values.
namespace payload_map {

// Reads every KeyValue from the payload and fills `rest`. Anything but an object reads
// as an empty payload.
void read(const Json& data, std::span<KeyValue* const> values, Json& rest);
// The payload: the stored keys in their stored order, each table key with its value
// (dropped when it became absent), then the table keys set since, in table order.
Json write(std::span<const KeyValue* const> values, const Json& rest);

// A payload struct P (members `key_values()` and `rest`) from a payload, and back.
template <class P>
P read_payload(const Json& data) {
  P payload;
  read(data, payload.key_values(), payload.rest);
  return payload;
}
template <class P>
Json write_payload(const P& payload) {
  return write(payload.key_values(), payload.rest);
}

}  // namespace payload_map

}  // namespace kalvoro::engine
