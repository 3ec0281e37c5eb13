#pragma once
// Architecture results as one text holding every field, reals in their exact shortest
// form: two lists of results are the same exactly when their texts are.
#include <string>
#include <vector>

#include "core/architecture/item_results.h"

namespace kalvoro::test {

inline std::string serialised_results(const std::vector<architecture::ArchitectureItemResult>& results) {
  Json all = Json::array();
  for (const architecture::ArchitectureItemResult& r : results) {
    all.push_back({{"element_type", r.element_type}, {"title", r.title}, {"mark", r.mark}, {"floor", r.floor},
                   {"zone", r.zone}, {"qty", r.qty}, {"unit", r.unit}, {"primary_qty", r.primary_qty},
                   {"area_gross", r.area_gross}, {"area_net", r.area_net}, {"volume", r.volume},
                   {"notes", r.notes}, {"data", r.data()}});
  }
  return all.dump();
}

}  // namespace kalvoro::test
