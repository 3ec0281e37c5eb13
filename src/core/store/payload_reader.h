#pragma once
// Reads the stored payloads of one query. Payloads of one project often carry the same
// large value (every column of a grid sketch carries the whole sketch): a large top-level
// value whose text an earlier payload of the same read held is not parsed again but
// copied from that one. The same text parses to the same value, so the copy is exact
// (key order, kinds of number, float bits), and the values so read are numbered: two
// payloads whose values under one key carry one number hold identical values there.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/common/json.h"
#include "core/store/store_records.h"

namespace kalvoro::store {

class PayloadReader {
 public:
  // Top-level values shorter than this are parsed where they stand.
  static constexpr std::size_t kSharedValueMinBytes = 512;

  // The payload of `text` as parse_stored_json reads it, or nothing when it is not JSON;
  // `shared` receives the numbers of its shared values.
  std::optional<Json> read(std::string_view text, std::vector<SharedPayloadValue>& shared);

 private:
  struct Known {
    std::string text;
    Json value;
    std::size_t number = 0;
  };
  // The known value of exactly this text, parsed and kept when it is new; nullptr when
  // the text is not JSON.
  const Known* known_value(std::string_view text);

  std::unordered_multimap<std::size_t, std::size_t> by_hash_;  // text hash -> known_
  std::vector<Known> known_;
};

}  // namespace kalvoro::store
