#include "core/architecture/calculation_road.h"

#include <fmt/format.h>

#include <exception>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "core/architecture/architecture_values.h"
#include "core/architecture/ceiling_paint_opening.h"
#include "core/architecture/masonry_wall.h"
#include "core/common/convert.h"
#include "core/common/text.h"

namespace kalvoro::architecture {

namespace {

constexpr std::string_view kOpening = "opening";
constexpr std::string_view kMasonryWall = "masonry_wall";
constexpr std::string_view kCeiling = "ceiling";
constexpr std::string_view kPaint = "paint";

struct RoadItem {
  long long id = 0;
  std::string element_type;
  const Json* payload = nullptr;
  // Results are kept by position, so an item only ever shows its own result.
  std::optional<ArchitectureItemResult> result;
};

const Json& empty_payload() {
  static const Json payload = Json::object();
  return payload;
}

std::vector<RoadItem> read_items(const Json& items_data) {
  std::vector<RoadItem> items;
  if (!items_data.is_array()) return items;
  items.reserve(items_data.size());
  for (const Json& item : items_data) {
    RoadItem road_item;
    road_item.id = _safe_int(_payload_value(item, "id"), 0);
    road_item.element_type = _lower_text(trim(to_text(_payload_value(item, "element_type"))));
    const Json& data = _payload_value(item, "data");
    road_item.payload = data.is_object() ? &data : &empty_payload();
    items.push_back(std::move(road_item));
  }
  return items;
}

bool is_computed_type(std::string_view type) {
  return type == kOpening || type == kMasonryWall || type == kCeiling || type == kPaint;
}

// Runs one item's calculation; a failure becomes its issue and leaves it without a result.
template <typename Calculate>
void compute(RoadItem& item, std::vector<std::string>& issues, Calculate&& calculate) {
  try {
    item.result = calculate(*item.payload);
  } catch (const std::exception& error) {
    issues.push_back(fmt::format("{} [ID {}]: {}", item.element_type, item.id, error.what()));
  } catch (...) {
    issues.push_back(fmt::format("{} [ID {}]: perhitungan gagal", item.element_type, item.id));
  }
}

std::vector<std::string> without_repeats(const std::vector<std::string>& issues) {
  std::vector<std::string> unique;
  std::unordered_set<std::string> seen;
  for (const std::string& issue : issues) {
    if (seen.insert(issue).second) unique.push_back(issue);
  }
  return unique;
}

// The given calculations, with the plain result record for every type that has none.
ArchitectureCalculators with_headers(const ArchitectureCalculators& given) {
  ArchitectureCalculators calculators = given;
  if (!calculators.opening) {
    calculators.opening = [](const Json& payload) { return architecture_result_header(kOpening, payload); };
  }
  if (!calculators.ceiling) {
    calculators.ceiling = [](const Json& payload) { return architecture_result_header(kCeiling, payload); };
  }
  if (!calculators.masonry_wall) {
    calculators.masonry_wall = [](const Json& payload, const OpeningLookup&) {
      return architecture_result_header(kMasonryWall, payload);
    };
  }
  if (!calculators.paint) {
    calculators.paint = [](const Json& payload, const HostMaps&, const OpeningLookup&) {
      return architecture_result_header(kPaint, payload);
    };
  }
  return calculators;
}

}  // namespace

const ArchitectureCalculators& default_architecture_calculators() {
  static const ArchitectureCalculators calculators{
      .opening = _calculate_opening,
      .ceiling = _calculate_ceiling,
      .masonry_wall = _calculate_masonry_wall,
      .paint = _calculate_paint,
  };
  return calculators;
}

ArchitectureCalculation calculate_architecture_items(const Json& items_data) {
  return calculate_architecture_items(items_data, default_architecture_calculators());
}

ArchitectureCalculation calculate_architecture_items(const Json& items_data,
                                                     const ArchitectureCalculators& calculators) {
  const ArchitectureCalculators calculate = with_headers(calculators);
  std::vector<RoadItem> items = read_items(items_data);
  std::vector<std::string> issues;

  // Pass 1: items that depend on no other item.
  for (RoadItem& item : items) {
    if (item.element_type == kOpening) compute(item, issues, calculate.opening);
    if (item.element_type == kCeiling) compute(item, issues, calculate.ceiling);
  }

  std::vector<const ArchitectureItemResult*> opening_results;
  for (const RoadItem& item : items) {
    if (item.element_type == kOpening && item.result) opening_results.push_back(&*item.result);
  }
  const OpeningLookup openings = _build_opening_lookup(opening_results);

  // Pass 2: walls, which deduct the openings that name them.
  for (RoadItem& item : items) {
    if (item.element_type != kMasonryWall) continue;
    compute(item, issues, [&](const Json& payload) { return calculate.masonry_wall(payload, openings); });
  }

  HostMaps hosts{{std::string(kMasonryWall), {}}, {std::string(kCeiling), {}}};
  for (std::string_view category : {kMasonryWall, kCeiling}) {
    HostMap& host_map = hosts[std::string(category)];
    for (const RoadItem& item : items) {
      if (item.element_type == category && item.result) {
        host_map[{std::string(category), item.result->mark}] = &*item.result;
      }
    }
  }

  // Pass 3: paint, which takes its area from a wall or a ceiling.
  for (RoadItem& item : items) {
    if (item.element_type != kPaint) continue;
    compute(item, issues, [&](const Json& payload) { return calculate.paint(payload, hosts, openings); });
  }

  ArchitectureCalculation calculation;
  calculation.results.reserve(items.size());
  for (RoadItem& item : items) {
    const std::string& type = item.element_type;
    if (type.empty() || type == "wall_finish" || type == "floor_finish") continue;
    if (!is_computed_type(type)) {
      issues.push_back(fmt::format("{} [ID {}]: tipe elemen tidak dikenali", type, item.id));
    } else if (item.result) {
      calculation.results.push_back(std::move(*item.result));
    }
  }
  calculation.issues = without_repeats(issues);
  return calculation;
}

}  // namespace kalvoro::architecture
