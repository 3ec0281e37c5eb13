#pragma once
// Variants of a stored payload for round-trip tests of the payload structs: each key of
// the table absent, null, an empty text, a numeric text, 0 and 0.0, a whole and a real
// number, an unknown key put in among the others, and the keys in a shuffled order. The
// shuffles come from a fixed seed, so every run sees the same variants.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/common/json.h"

namespace kalvoro::test {

inline Json with_key_order(const Json& payload, const std::vector<std::string>& order) {
  Json out = Json::object();
  for (const std::string& key : order) out[key] = payload.at(key);
  return out;
}

inline std::vector<Json> payload_variants(const Json& payload, const std::vector<std::string>& table_keys,
                                          unsigned seed = 20261227u) {
  std::mt19937 random(seed);
  std::vector<Json> variants;
  const Json kinds[] = {nullptr, "", "12", "0.25", " 7 ", 0, 0.0, 2, 2.0, -1, true, "K450", Json::object()};
  for (const std::string& key : table_keys) {
    Json absent = payload;
    absent.erase(key);
    variants.push_back(absent);
    for (const Json& kind : kinds) {
      Json changed = payload;
      changed[key] = kind;
      variants.push_back(changed);
    }
  }
  std::vector<std::string> keys;
  for (const auto& item : payload.items()) keys.push_back(item.key());
  for (int round = 0; round < 8; ++round) {
    std::vector<std::string> order = keys;
    std::shuffle(order.begin(), order.end(), random);
    Json shuffled = with_key_order(payload, order);
    variants.push_back(shuffled);
    // An unknown key in among them, with a value of some kind.
    std::vector<std::string> with_unknown = order;
    const std::size_t at = with_unknown.empty() ? 0 : random() % (with_unknown.size() + 1);
    Json unknown = Json::object();
    for (std::size_t i = 0; i <= with_unknown.size(); ++i) {
      if (i == at) unknown["legacyKey" + std::to_string(round)] = kinds[random() % std::size(kinds)];
      if (i < with_unknown.size()) unknown[with_unknown[i]] = payload.at(with_unknown[i]);
    }
    variants.push_back(unknown);
  }
  return variants;
}

}  // namespace kalvoro::test
