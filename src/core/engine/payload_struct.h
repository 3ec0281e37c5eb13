#pragma once
// The frame every payload struct shares: `rest`, the reader and the writer, and the list of
// its KeyValues in table order. A payload struct P derives from PayloadStruct<P, N>,
// declares its N KeyValues and lists them once, in table order (the order a new payload is
// written in):
//
//   template <class Self>
//   static auto members(Self& p) { return std::array{&p.mark, &p.floor, ...}; }
//
// A list that does not hold N values does not compile.
#include <array>
#include <cstddef>

#include "core/common/json.h"
#include "core/engine/payload_keys.h"

namespace kalvoro::engine {

template <class P, std::size_t N>
struct PayloadStruct {
  static constexpr std::size_t KEY_COUNT = N;
  // Every stored key in its stored order; the table's keys hold null placeholders.
  Json rest = Json::object();

  static P from_json(const Json& data) { return payload_map::read_payload<P>(data); }
  Json to_json() const { return payload_map::write_payload(static_cast<const P&>(*this)); }
  std::array<KeyValue*, N> key_values() { return P::members(static_cast<P&>(*this)); }
  std::array<const KeyValue*, N> key_values() const { return P::members(static_cast<const P&>(*this)); }
};

}  // namespace kalvoro::engine
