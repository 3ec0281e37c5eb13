#pragma once
// The computed record of one architecture item, the links between items that the
// calculations read (openings by host, walls and ceilings by mark) and the project totals.
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/common/json_release.h"

namespace kalvoro::architecture {

// A value of a result's data made only when the data is first read: a wall's segment rows
// are read by the outputs alone, while every reload of the window and every other item's
// calculation reads the results without them.
class DeferredDataValue {
 public:
  virtual ~DeferredDataValue() = default;
  virtual Json make() const = 0;
};

namespace result_detail {

// A result's data with at most one deferred value, made in its place on the first read;
// one result may be read from several threads at once. A copy taken before that read
// shares the value's maker, which makes it once for the result and all its copies; each
// deferred value has a lock of its own, so readers of different results never wait on
// each other.
class ResultData {
 public:
  ResultData() = default;
  ResultData(const ResultData& other);
  ResultData(ResultData&& other) noexcept
      : value_(std::move(other.value_)),
        deferred_(std::move(other.deferred_)),
        pending_(other.pending_.exchange(false, std::memory_order_acq_rel)) {}
  ResultData& operator=(const ResultData& other);
  ResultData& operator=(ResultData&& other) noexcept;
  // Data holds hundreds of keys in a wall's segment rows: freed bottom-up.
  ~ResultData() {
    leave();
    release_json(value_);
  }

  const Json& get() const {
    if (pending_.load(std::memory_order_acquire)) settle();
    return value_;
  }
  Json& get() {
    if (pending_.load(std::memory_order_acquire)) settle();
    return value_;
  }
  // The value under `key` as _payload_value reads it, making the deferred value only when
  // it is the one asked for.
  const Json& value_of(std::string_view key) const;
  // Data must hold `key` already: its value stands until the first read.
  void defer(std::string_view key, std::shared_ptr<const DeferredDataValue> value);

 private:
  // The maker, its key and what it made, shared by a result and the copies taken of it
  // before its first read.
  struct Deferred;

  void settle() const;
  // Gives up this data's wait for its deferred value (it ends or is written over).
  void leave() noexcept;
  void take(ResultData& other) noexcept;

  // Changed by a const read only while pending_, under the deferred value's lock.
  mutable Json value_ = Json::object();
  // Kept after the value is made: a copy taken on another thread may be reading it.
  std::shared_ptr<Deferred> deferred_;
  mutable std::atomic<bool> pending_{false};
};

}  // namespace result_detail

// One computed item: "opening", "masonry_wall", "ceiling" or "paint".
struct ArchitectureItemResult {
  std::string element_type;
  std::string title;         // family name, " / " and the kind; the summary's key
  std::string mark;          // trimmed; a per-type default when blank
  std::string floor;         // "-" when blank
  std::string zone;          // "-" when blank
  long long qty = 1;         // the item's multiplier, at least 1
  std::string unit;          // of primary_qty: "m2" or "liter"
  double primary_qty = 0.0;
  double area_gross = 0.0;   // m2
  double area_net = 0.0;     // m2
  double volume = 0.0;       // m3
  // Remarks of the calculation that the outputs may show ("Drop: 0.1 m", ...).
  std::vector<std::string> notes;

  // A copy of the item's payload with the computed keys of its type added.
  const Json& data() const { return data_.get(); }
  Json& data() { return data_.get(); }
  // One key of data (as _payload_value reads it), without making a deferred value of
  // another key.
  const Json& data_value(std::string_view key) const { return data_.value_of(key); }
  // The value of data's `key` (which data holds) is made by `value` on the first read.
  void defer_data_value(std::string_view key, std::shared_ptr<const DeferredDataValue> value) {
    data_.defer(key, std::move(value));
  }

 private:
  result_detail::ResultData data_;
};

// The record of an item before its calculation: type, title, mark, floor, zone, quantity
// and unit read from the payload by the rules of its type, zero quantities, data a plain
// copy of the payload. The per-type calculations start from it. Fails with
// InvalidInputError for a type that is none of the four. `computed_keys`: room kept in data
// for the keys the calculation adds.
ArchitectureItemResult architecture_result_header(std::string_view element_type,
                                                  const Json& payload, std::size_t computed_keys = 0);

// (host category, host mark), both trimmed texts.
using HostKey = std::pair<std::string, std::string>;

// Openings by the host they name, in the order of the opening results. The entries point
// into the results they were built from, which must outlive the lookup.
using OpeningLookup = std::map<HostKey, std::vector<const ArchitectureItemResult*>>;

// One result per (category, mark); the later of two results with one mark wins.
using HostMap = std::map<HostKey, const ArchitectureItemResult*>;
// Host category ("masonry_wall", "ceiling") to its host map.
using HostMaps = std::map<std::string, HostMap>;

// Each opening under (opHostCategory, opHostMark) of its payload, in the given order; an
// opening whose category or mark is "-" names no host and is left out.
OpeningLookup _build_opening_lookup(const std::vector<const ArchitectureItemResult*>& opening_results);

// Project totals over a list of results.
struct ArchitectureSummary {
  long long item_count = 0;
  // By result title, in the order the titles first appear.
  nlohmann::ordered_map<std::string, double> totals_by_type;
  nlohmann::ordered_map<std::string, std::string> units_by_type;  // the last unit seen
  double total_opening_area = 0.0;  // m2: openings plus the openings drawn in wall sketches
  double masonry_area_net = 0.0;    // m2
  double masonry_volume = 0.0;      // m3
};

ArchitectureSummary summarize_architecture_items(const std::vector<ArchitectureItemResult>& results);

}  // namespace kalvoro::architecture
