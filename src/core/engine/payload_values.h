#pragma once
// Reading a payload struct for computing it. A calculation reads a payload and never writes
// it back, so it needs the KeyValues alone and not `rest`, whose copy of every stored key
// would cost more than the reading itself.
#include <span>
#include <string_view>

#include "core/common/json.h"
#include "core/engine/payload_keys.h"

namespace kalvoro::engine::payload_map {

// Reads every KeyValue from the payload, as `read` does, and fills no `rest`.
void read_values(const Json& data, std::span<KeyValue* const> values);

// A payload struct P (member `key_values()`) with its KeyValues read and `rest` left empty:
// it must not be written back.
template <class P>
P read_for_calculation(const Json& data) {
  P payload;
  read_values(data, payload.key_values());
  return payload;
}

// The same, each KeyValue referring to the payload's own value instead of a copy of it.
// The payload's keys named in `left_out` are passed over, as if the payload did not hold
// them.
void borrow_values(const Json& data, std::span<KeyValue* const> values,
                   std::span<const std::string_view> left_out = {});

// A payload struct P read as read_for_calculation reads it, whose KeyValues refer to the
// payload's values instead of copying them: it must not outlive `data`, nor be changed.
template <class P>
P borrow_for_calculation(const Json& data, std::span<const std::string_view> left_out = {}) {
  P payload;
  borrow_values(data, payload.key_values(), left_out);
  return payload;
}

}  // namespace kalvoro::engine::payload_map
