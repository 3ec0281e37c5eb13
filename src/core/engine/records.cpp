#include "core/engine/records.h"

#include <unordered_set>
#include <utility>

#include "core/common/convert.h"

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

std::vector<StirrupEntry> stirrup_entries(const CalculationResult& result,
                                          const std::function<std::string(const char* zone)>& zone_type) {
  if (!result.stirrup_segments.empty()) return result.stirrup_segments;
  std::vector<StirrupEntry> entries;
  if (!result.stirrup) return entries;
  const StirrupData& data = *result.stirrup;
  using Zone = std::pair<const char*, const std::optional<StirrupZone>*>;
  for (const auto& [zone_key, zone] : {Zone{"support", &data.support}, Zone{"midspan", &data.midspan}}) {
    if (!zone->has_value()) continue;
    StirrupEntry entry;
    entry.type = zone_type(zone_key);
    entry.zone = zone_key;
    entry.dia = (*zone)->dia;
    entry.count = (*zone)->count;
    entry.space = (*zone)->space;
    entry.length = (*zone)->length;
    entry.width = data.width;
    entry.height = data.height;
    entry.cover = data.cover;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace kalvoro::engine
