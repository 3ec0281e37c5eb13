#pragma once
// The architecture engine's readings of a payload key. The architecture payloads keep
// their values in the engine's KeyValues (payload_keys.h), but the architecture
// calculations read them by their own tolerant rules (architecture_values.h): nothing
// throws, a boolean reads as a number, a blank text takes the default. These are those
// rules applied to a KeyValue, the one place the architecture tables are read through.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/architecture/architecture_values.h"
#include "core/engine/payload_keys.h"

namespace kalvoro::architecture {

using engine::KeyDescriptor;
using engine::KeyRange;
using engine::KeyType;
using engine::KeyValue;
namespace payload_map = engine::payload_map;

// The value read as a real (_safe_float); the descriptor's default when none is given.
inline double key_number(const KeyValue& value, double fallback) { return _safe_float(value.stored(), fallback); }
inline double key_number(const KeyValue& value) { return key_number(value, value.descriptor().number_default); }

// The value read as a whole number (_safe_int).
inline long long key_whole(const KeyValue& value, long long fallback) { return _safe_int(value.stored(), fallback); }
inline long long key_whole(const KeyValue& value) {
  return key_whole(value, static_cast<long long>(value.descriptor().number_default));
}

// The value as trimmed text (_safe_text): blank, zero and false take the default.
inline std::string key_text(const KeyValue& value, std::string_view fallback) {
  return _safe_text(value.stored(), fallback);
}
inline std::string key_text(const KeyValue& value) { return key_text(value, value.descriptor().text_default); }

// Whether the switch is on (_truth_value); an absent one is off.
inline bool key_flag(const KeyValue& value) { return _truth_value(value.stored()); }

// A payload written as payload_map::write does, with the keys set since it was read in
// the order of `first` (a second form's own order) and then in the table's.
template <std::size_t N, std::size_t K>
Json write_payload_in_order(const std::array<const KeyValue*, N>& first, const std::array<const KeyValue*, K>& table,
                            const Json& rest) {
  std::array<const KeyValue*, K> order{};
  auto next = std::copy(first.begin(), first.end(), order.begin());
  for (const KeyValue* value : table) {
    if (std::find(first.begin(), first.end(), value) == first.end()) *next++ = value;
  }
  return payload_map::write(order, rest);
}

}  // namespace kalvoro::architecture
