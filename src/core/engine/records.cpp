/*
 * Flattens a result's bars and stirrups into lists; the header's for_each templates decide the
 * order and what is skipped.
 */
#include "core/engine/records.h"

#include <utility>

#include "core/common/convert.h"

namespace kalvoro::engine {

SteelList unique_steel_items(const CalculationResult& result) {
  SteelList items;
  TakenBars taken;
  // Duplicates are judged by pointer: a line in both steel and steel_layer1 is kept once, but
  // separate records with equal values both stay.
  for_each_bar_once({&result.steel, &result.steel_layer1, &result.steel_layer2, &result.heel_steel,
                     &result.heel_layer2},
                    taken, [&items](const SteelItemPtr& bar) { items.push_back(bar); });
  return items;
}

std::vector<StirrupEntry> stirrup_entries(const CalculationResult& result,
                                          const std::function<std::string(const char* zone)>& zone_type) {
  std::vector<StirrupEntry> entries;
  for_each_stirrup_line(
      result, [&entries](const StirrupEntry& line) { entries.push_back(line); },
      [&](const char* zone_key, const StirrupZone& zone) {
        // Reached only with stirrup set and stirrup_segments empty, so the dereference has a value
        // and segments never mix with zones.
        const StirrupData& data = *result.stirrup;
        StirrupEntry entry;
        entry.type = zone_type(zone_key);
        entry.zone = zone_key;
        entry.dia = zone.dia;
        entry.count = zone.count;
        entry.space = zone.space;
        entry.length = zone.length;
        entry.width = data.width;
        entry.height = data.height;
        entry.cover = data.cover;
        entries.push_back(std::move(entry));
      });
  return entries;
}

}  // namespace kalvoro::engine
