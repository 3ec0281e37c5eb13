#include "core/architecture/calculation_road.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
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
  std::size_t revision = 0;
  // Results are kept by position, so an item only ever shows its own result.
  std::optional<ArchitectureItemResult> result;
  // Whether result was computed by this run rather than reused.
  bool fresh = false;
  HostKey paint_host;
};

const Json& empty_payload() {
  static const Json payload = Json::object();
  return payload;
}

std::string road_type(std::string_view element_type) { return _lower_text(trim(element_type)); }

std::vector<RoadItem> read_items(const Json& items_data) {
  std::vector<RoadItem> items;
  if (!items_data.is_array()) return items;
  items.reserve(items_data.size());
  for (const Json& item : items_data) {
    RoadItem road_item;
    road_item.id = _safe_int(_payload_value(item, "id"), 0);
    road_item.element_type = road_type(to_text(_payload_value(item, "element_type")));
    const Json& data = _payload_value(item, "data");
    road_item.payload = data.is_object() ? &data : &empty_payload();
    items.push_back(std::move(road_item));
  }
  return items;
}

std::vector<RoadItem> read_items(const std::vector<ArchitectureItemSource>& sources) {
  std::vector<RoadItem> items;
  items.reserve(sources.size());
  for (const ArchitectureItemSource& source : sources) {
    RoadItem road_item;
    road_item.id = source.id;
    road_item.element_type = road_type(source.element_type);
    road_item.payload = source.data && source.data->is_object() ? source.data : &empty_payload();
    road_item.revision = source.revision;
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
  item.fresh = true;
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

// What the previous calculation left to reuse, and what this one finds changed since.
class Reuse {
 public:
  Reuse() = default;
  explicit Reuse(RecordedArchitectureCalculation& previous) : previous_(&previous) {}

  // The previous trace of an item that may take its previous result: the same id (once on
  // both sides), type and non-zero revision, and a result then.
  void match(std::vector<RoadItem>& items) {
    matched_.assign(items.size(), nullptr);
    if (!previous_) return;
    const auto take_if_same = [&](std::size_t i, RecordedArchitectureCalculation::ItemTrace& trace) {
      const RoadItem& item = items[i];
      if (item.revision != 0 && trace.revision == item.revision && trace.element_type == item.element_type &&
          trace.result >= 0) {
        matched_[i] = &trace;
      }
    };
    // The items in the previous order (a commit that updated one row): each item's trace is
    // the one at its place, once its ids are known to be each once.
    std::vector<RecordedArchitectureCalculation::ItemTrace>& traces = previous_->items;
    if (traces.size() == items.size() &&
        std::equal(items.begin(), items.end(), traces.begin(),
                   [](const RoadItem& item, const auto& trace) { return item.id == trace.id; })) {
      std::vector<long long> ids;
      ids.reserve(items.size());
      for (const RoadItem& item : items) ids.push_back(item.id);
      std::sort(ids.begin(), ids.end());
      if (std::adjacent_find(ids.begin(), ids.end()) == ids.end()) {
        for (std::size_t i = 0; i < items.size(); ++i) take_if_same(i, traces[i]);
        return;
      }
    }
    std::unordered_map<long long, std::size_t> previous_of;
    for (std::size_t i = 0; i < traces.size(); ++i) {
      auto [at, added] = previous_of.emplace(traces[i].id, i);
      if (!added) at->second = kRepeated;
    }
    std::unordered_map<long long, std::size_t> count;
    for (const RoadItem& item : items) ++count[item.id];
    for (std::size_t i = 0; i < items.size(); ++i) {
      const RoadItem& item = items[i];
      const auto before = previous_of.find(item.id);
      if (count[item.id] != 1 || before == previous_of.end() || before->second == kRepeated) continue;
      take_if_same(i, traces[before->second]);
    }
  }

  // Moves the previous result into the item when `still_valid` holds for its trace.
  template <typename Valid>
  bool take(RoadItem& item, std::size_t index, Valid&& still_valid) {
    const RecordedArchitectureCalculation::ItemTrace* trace = matched_[index];
    if (!trace || !still_valid(*trace)) return false;
    item.result = std::move(previous_->calculation.results[static_cast<std::size_t>(trace->result)]);
    item.paint_host = trace->paint_host;
    return true;
  }

  const ArchitectureItemResult& previous_result(const RecordedArchitectureCalculation::ItemTrace& trace) const {
    return previous_->calculation.results[static_cast<std::size_t>(trace.result)];
  }

  // Entries whose openings differ from the previous calculation's, or hold an opening of
  // unknown revision.
  void compare_openings(const std::map<HostKey, std::vector<std::size_t>>& now) {
    if (!previous_) return;
    const auto& before = previous_->opening_revisions;
    for (const auto& [key, revisions] : now) {
      const auto was = before.find(key);
      if (was == before.end() || was->second != revisions ||
          std::find(revisions.begin(), revisions.end(), 0) != revisions.end()) {
        changed_openings_.insert(key);
      }
    }
    for (const auto& [key, revisions] : before) {
      if (!now.contains(key)) changed_openings_.insert(key);
    }
  }
  bool openings_changed(const HostKey& key) const { return changed_openings_.contains(key); }
  bool any_openings_changed() const { return !changed_openings_.empty(); }

  // Whether the host under key gives the same result as in the previous calculation.
  bool same_host(const HostKey& key, const std::map<HostKey, const RoadItem*>& hosts_now) const {
    const auto& before = previous_->host_revisions;
    const auto was = before.find(key);
    const auto now = hosts_now.find(key);
    if (was == before.end() || now == hosts_now.end()) return was == before.end() && now == hosts_now.end();
    return now->second->revision != 0 && now->second->revision == was->second && !now->second->fresh;
  }

 private:
  static constexpr std::size_t kRepeated = static_cast<std::size_t>(-1);
  RecordedArchitectureCalculation* previous_ = nullptr;
  std::vector<const RecordedArchitectureCalculation::ItemTrace*> matched_;
  std::set<HostKey> changed_openings_;
};

// The three passes over the items; with a record, reusing what `reuse` allows and noting
// what each result read.
ArchitectureCalculation run_road(std::vector<RoadItem>& items, const ArchitectureCalculators& calculators,
                                 Reuse& reuse, RecordedArchitectureCalculation* record) {
  const ArchitectureCalculators calculate = with_headers(calculators);
  std::vector<std::string> issues;
  reuse.match(items);
  const auto unconditionally = [](const RecordedArchitectureCalculation::ItemTrace&) { return true; };

  // Pass 1: items that depend on no other item.
  for (std::size_t i = 0; i < items.size(); ++i) {
    RoadItem& item = items[i];
    if (item.element_type != kOpening && item.element_type != kCeiling) continue;
    if (reuse.take(item, i, unconditionally)) continue;
    if (item.element_type == kOpening) compute(item, issues, calculate.opening);
    if (item.element_type == kCeiling) compute(item, issues, calculate.ceiling);
  }

  std::vector<const ArchitectureItemResult*> opening_results;
  std::unordered_map<const ArchitectureItemResult*, std::size_t> opening_revision;
  for (const RoadItem& item : items) {
    if (item.element_type == kOpening && item.result) {
      opening_results.push_back(&*item.result);
      opening_revision.emplace(&*item.result, item.revision);
    }
  }
  const OpeningLookup openings = _build_opening_lookup(opening_results);
  if (record) {
    for (const auto& [key, entry] : openings) {
      std::vector<std::size_t>& revisions = record->opening_revisions[key];
      for (const ArchitectureItemResult* opening : entry) revisions.push_back(opening_revision.at(opening));
    }
    reuse.compare_openings(record->opening_revisions);
  }

  // Pass 2: walls, which deduct the openings that name them.
  for (std::size_t i = 0; i < items.size(); ++i) {
    RoadItem& item = items[i];
    if (item.element_type != kMasonryWall) continue;
    // A wall reads the openings entry of its own mark.
    const auto same_openings = [&](const RecordedArchitectureCalculation::ItemTrace& trace) {
      return !reuse.any_openings_changed() ||
             !reuse.openings_changed({std::string(kMasonryWall), reuse.previous_result(trace).mark});
    };
    if (reuse.take(item, i, same_openings)) continue;
    compute(item, issues, [&](const Json& payload) { return calculate.masonry_wall(payload, openings); });
  }

  // Only a paint reads the hosts, and only a paint of this calculation can reuse its result
  // in the next one by its host's revision: without one, no host is listed.
  const bool any_paint =
      std::any_of(items.begin(), items.end(), [](const RoadItem& item) { return item.element_type == kPaint; });
  HostMaps hosts{{std::string(kMasonryWall), {}}, {std::string(kCeiling), {}}};
  std::map<HostKey, const RoadItem*> host_items;
  for (std::string_view category : {kMasonryWall, kCeiling}) {
    if (!any_paint) break;
    HostMap& host_map = hosts[std::string(category)];
    for (const RoadItem& item : items) {
      if (item.element_type == category && item.result) {
        HostKey key{std::string(category), item.result->mark};
        host_map[key] = &*item.result;
        if (record) host_items[std::move(key)] = &item;
      }
    }
  }

  // Pass 3: paint, which takes its area from a wall or a ceiling.
  for (std::size_t i = 0; i < items.size(); ++i) {
    RoadItem& item = items[i];
    if (item.element_type != kPaint) continue;
    const auto same_host = [&](const RecordedArchitectureCalculation::ItemTrace& trace) {
      return !reuse.openings_changed(trace.paint_host) && reuse.same_host(trace.paint_host, host_items);
    };
    if (reuse.take(item, i, same_host)) continue;
    compute(item, issues, [&](const Json& payload) { return calculate.paint(payload, hosts, openings); });
    if (record && item.result) item.paint_host = _paint_host_key(*item.payload);
  }

  if (record) {
    // In key order, so each entry goes in at the end.
    for (const auto& [key, item] : host_items) {
      record->host_revisions.emplace_hint(record->host_revisions.end(), key, item->revision);
    }
    record->items.reserve(items.size());
  }
  ArchitectureCalculation calculation;
  calculation.results.reserve(items.size());
  for (RoadItem& item : items) {
    const std::string& type = item.element_type;
    if (record) {
      if (item.fresh) ++record->computed_count;
      record->items.push_back({.id = item.id, .element_type = type, .revision = item.revision,
                               .paint_host = std::move(item.paint_host)});
    }
    if (type.empty() || type == "wall_finish" || type == "floor_finish") continue;
    if (!is_computed_type(type)) {
      issues.push_back(fmt::format("{} [ID {}]: tipe elemen tidak dikenali", type, item.id));
    } else if (item.result) {
      if (record) record->items.back().result = static_cast<std::ptrdiff_t>(calculation.results.size());
      calculation.results.push_back(std::move(*item.result));
    }
  }
  calculation.issues = without_repeats(issues);
  return calculation;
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
  std::vector<RoadItem> items = read_items(items_data);
  Reuse nothing;
  return run_road(items, calculators, nothing, nullptr);
}

RecordedArchitectureCalculation recalculate_architecture_items(const std::vector<ArchitectureItemSource>& items,
                                                               RecordedArchitectureCalculation previous) {
  std::vector<RoadItem> road_items = read_items(items);
  Reuse reuse(previous);
  RecordedArchitectureCalculation record;
  record.calculation = run_road(road_items, default_architecture_calculators(), reuse, &record);
  return record;
}

}  // namespace kalvoro::architecture
