#pragma once
// The architecture items besides the masonry wall: openings (an area a wall and its paint
// may deduct), board ceilings on a hanging frame (entered by size or drawn as a boundary
// with voids), and paint, which takes its area from a linked wall or ceiling or from a
// manual area.
#include <string>
#include <string_view>

#include "core/architecture/architecture_payload_keys.h"
#include "core/architecture/item_results.h"
#include "core/common/json.h"

namespace kalvoro::architecture {

ArchitectureItemResult _calculate_opening(const Json& payload);

// The area_net of the openings listed under (category, mark) whose flag_key is on.
double _sum_opening_area(const OpeningLookup& openings, std::string_view host_category, std::string_view host_mark,
                         std::string_view flag_key);

ArchitectureItemResult _calculate_ceiling(const Json& payload);

// Where a linked item's base area came from.
struct ResolvedHostArea {
  double base_area_m2 = 0.0;
  enum class Source { host, manual, missing_host } source = Source::manual;
  std::string host_mark;
};

// The area a linked item covers on its host: a ceiling's area with waste
// (ceilComputedOrderAreaM2), any other host's net area.
double _host_area(const ArchitectureItemResult& host);

// The named host's area (_host_area) less its openings flagged deduct_flag_key (none when empty);
// without a host mark, or with one that is not in the map, the manual area (at least 0).
// The source says which, so a broken link is reported even where a manual area covers it.
ResolvedHostArea _resolve_host_area(const KeyValue& host_mark, const KeyValue& manual_area, const HostMap& host_map,
                                    const OpeningLookup& openings, std::string_view host_category,
                                    std::string_view deduct_flag_key);

ArchitectureItemResult _calculate_paint(const Json& payload, const HostMaps& hosts, const OpeningLookup& openings);

// What _calculate_paint looks up: its host category (lower-cased) and host mark (trimmed),
// the key of both the host map entry and the openings entry it reads.
HostKey _paint_host_key(const Json& payload);

}  // namespace kalvoro::architecture
