#pragma once
// Reads the stored payloads of one query. Payloads of one project often carry the same
// large value (every column of a grid sketch carries the whole sketch): a large top-level
// value whose text an earlier payload of the same read held is not parsed again but
// copied from that one. The same text parses to the same value, so the copy is exact
// (key order, kinds of number, float bits), and the values so read are numbered: two
// payloads whose values under one key carry one number hold identical values there.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/common/json.h"
#include "core/store/store_records.h"

namespace kalvoro::store {

// A reader kept from one query to the next (the store keeps one) also spares parsing the
// values that the last query read, and gives them the numbers they had then; and a small
// payload whose whole text the last query read is copied from that reading, so reading a
// project again after one item changed parses that item alone.
class PayloadReader {
 public:
  // Top-level values shorter than this are parsed where they stand.
  static constexpr std::size_t kSharedValueMinBytes = 512;

  // The payload of `text` as parse_stored_json reads it, or nothing when it is not JSON;
  // `shared` receives the numbers of its shared values.
  std::optional<Json> read(std::string_view text, std::vector<SharedPayloadValue>& shared);
  // Forgets the values that no read has met since the last call.
  void forget_unused();
  // The same when the rows of a query come from rows read before instead (see
  // Database::get_items): the values those rows hold count as met, every other one and
  // every small payload is forgotten.
  void forget_all_but_values_of(const std::vector<ItemRecord>& rows);
  // How many payloads this reader has read: what it keeps changes only with a read or a
  // forgetting, so a forgetting needs no repeat until the next read.
  std::uint64_t reads() const { return reads_; }

 private:
  // A value is kept parsed from its second reading on: one met only once (a large value
  // that one payload alone holds) keeps only its text and number.
  struct Known {
    std::string text;
    std::optional<Json> value;
    std::size_t number = 0;
    std::size_t hash = 0;  // of text, so that forgetting others need not hash it again
    bool used = true;
  };
  struct Value {
    std::size_t number = 0;
    Json value;
  };
  // The value of exactly this text and its number; nothing when the text is not JSON.
  std::optional<Value> shared_value(std::string_view text);
  // A payload too small to hold a shared value, as it was read (nothing when not JSON).
  struct KnownPayload {
    std::string text;
    std::optional<Json> value;
    std::size_t hash = 0;  // of text
    bool used = true;
  };
  const std::optional<Json>& small_payload(std::string_view text);

  std::unordered_multimap<std::size_t, std::size_t> by_hash_;  // text hash -> known_
  std::vector<Known> known_;
  std::unordered_multimap<std::size_t, std::size_t> payloads_by_hash_;  // text hash -> payloads_
  std::vector<KnownPayload> payloads_;
  std::uint64_t reads_ = 0;
};

}  // namespace kalvoro::store
