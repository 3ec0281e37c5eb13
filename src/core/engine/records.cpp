#include "core/engine/records.h"

#include <unordered_set>

namespace kalvoro::engine {

SteelList unique_steel_items(const CalculationResult& result) {
  SteelList items;
  std::unordered_set<const SteelItem*> taken;
  for (const SteelList* list : {&result.steel, &result.steel_layer1, &result.steel_layer2,
                                &result.heel_steel, &result.heel_layer2}) {
    for (const SteelItemPtr& item : *list) {
      if (item && taken.insert(item.get()).second) items.push_back(item);
    }
  }
  return items;
}

}  // namespace kalvoro::engine
