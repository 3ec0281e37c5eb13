#pragma once
// Moving and dropping the rows of a map keyed by row number, for the cells and the row
// layout of a sheet. Internal to the workbook layer.
#include <algorithm>
#include <map>
#include <vector>

namespace kalvoro::xlsx::detail {

// Moves every key at or after from by delta (keys from + delta .. from - 1 must be gone
// when delta is negative).
template <typename T>
void shift_keys(std::map<int, T>& map, int from, int delta) {
  std::vector<int> keys;
  for (auto it = map.lower_bound(from); it != map.end(); ++it) keys.push_back(it->first);
  if (delta > 0) std::reverse(keys.begin(), keys.end());
  for (int key : keys) {
    auto node = map.extract(key);
    node.key() = key + delta;
    map.insert(std::move(node));
  }
}

template <typename T>
void erase_keys(std::map<int, T>& map, int first, int last) {
  map.erase(map.lower_bound(first), map.upper_bound(last));
}

}  // namespace kalvoro::xlsx::detail
