#pragma once
// Payloads the tests store again and again: an element's default payload with a few keys
// laid over it, and the "B-01" beam most project tests start from.
#include <initializer_list>
#include <utility>

#include "core/common/json.h"
#include "core/engine/constants.h"

namespace kalvoro::test {

// The element's default payload with the given keys laid over it.
inline Json element_payload(const char* type, std::initializer_list<std::pair<const char*, Json>> own = {}) {
  Json data = engine::ELEMENT_DEFAULTS.at(type);
  for (const auto& [key, value] : own) data[key] = value;
  return data;
}

// The default beam marked "B-01" on floor "Lt 1", with further keys laid over it.
inline Json beam_b01(std::initializer_list<std::pair<const char*, Json>> own = {}) {
  Json data = element_payload("beam", {{"beamMark", "B-01"}, {"beamFloor", "Lt 1"}});
  for (const auto& [key, value] : own) data[key] = value;
  return data;
}

}  // namespace kalvoro::test
