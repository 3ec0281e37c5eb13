/*
 * Builds the head of an item's result from its payload, groups opening results by their host, and
 * sums results into project totals. ResultData holds the data of one result, in which the value of
 * one key may be made late: defer notes a maker for a key already in the data, and the first
 * value_of for that key runs it. Copies taken before that share one Deferred record, so the value
 * is made once for all of them. The record's mutex guards the making, while the pending_ flag lets
 * settled results be read without a lock.
 */
#include "core/architecture/item_results.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/architecture_values.h"
#include "core/architecture/ceiling_payload.h"
#include "core/architecture/masonry_computed_keys.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/architecture/opening_payload.h"
#include "core/architecture/paint_payload.h"
#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/json_new_keys.h"
#include "core/common/text.h"

namespace kalvoro::architecture {
namespace ck = masonry_computed_keys;

namespace {

// Where each type keeps the fields every result carries.
struct HeaderKeys {
  std::string_view element_type;
  std::string_view family;
  std::string_view mark_key;
  std::string_view mark_default;
  std::string_view floor_key;
  std::string_view zone_key;
  std::string_view qty_key;
  std::string_view unit;
};

// The rows hold views, so each text must have static storage, as the literals and the constexpr
// key tables do.
constexpr HeaderKeys kHeaderKeys[] = {
    {"opening", "Opening", opening_keys::mark.key, opening_keys::mark.text_default, opening_keys::floor.key,
     opening_keys::zone.key, opening_keys::qty.key, "m2"},
    {"masonry_wall", "Masonry Wall & Wall Finish", masonry_keys::mark.key, "MW", masonry_keys::floor.key,
     masonry_keys::zone.key, masonry_keys::qty.key, "m2"},
    {"ceiling", "Ceiling", ceiling_keys::mark.key, ceiling_keys::mark.text_default, ceiling_keys::floor.key,
     ceiling_keys::zone.key, ceiling_keys::qty.key, "m2"},
    {"paint", "Paint", paint_keys::mark.key, paint_keys::mark.text_default, paint_keys::floor.key, paint_keys::zone.key,
     paint_keys::qty.key, "liter"},
};

// One key of a payload, read as its payload struct reads it: the title needs a key or
// three, not the whole table.
KeyValue read_key(const KeyDescriptor& descriptor, const Json& payload) {
  KeyValue value(descriptor);
  value.read(payload);
  return value;
}

// The kind after the family name in the title.
std::string title_kind(std::string_view element_type, const Json& payload) {
  if (element_type == "opening") return key_text(read_key(opening_keys::type, payload));
  if (element_type == "paint") return key_text(read_key(paint_keys::type, payload));
  if (element_type == "masonry_wall") {
    return masonry_wall_type_defaults(_payload_value(payload, masonry_keys::type_name.key)).type_name;
  }
  // Ceiling is the branch left over, so a type added to kHeaderKeys needs its own branch above or
  // its title is read from the ceiling keys. The payload's own ceiling type goes before the one
  // derived from system and board thickness.
  const CeilingSystem system =
      ceiling_system_defaults(key_text(read_key(ceiling_keys::system_type, payload)),
                              std::max(0.0, key_number(read_key(ceiling_keys::board_thickness, payload))));
  return key_text(read_key(ceiling_keys::type, payload), system.ceiling_type);
}

std::string host_text(const Json& payload, std::string_view key) {
  return trim(to_text(_payload_value(payload, key)));
}

}  // namespace

namespace result_detail {

// Shared by a result and the copies made while it was pending. The waiting count equals the number
// of results whose pending_ is set, and whoever clears that flag must lower the count.
struct ResultData::Deferred {
  Deferred(std::string_view key, std::shared_ptr<const DeferredDataValue> value)
      : key(key), maker(std::move(value)) {}
  ~Deferred() {
    if (made) release_json(*made);
  }

  const std::string key;
  std::mutex mutex;  // guards what follows and the values of the results that wait
  std::shared_ptr<const DeferredDataValue> maker;  // until it has made the value
  std::optional<Json> made;  // until the last result that waits takes it
  std::size_t waiting = 1;   // results whose place still holds the placeholder
};

ResultData::ResultData(const ResultData& other) : value_(nullptr) {
  if (other.pending_.load(std::memory_order_acquire)) {
    // A reader may be settling the other result at this moment, so its value is copied under the
    // lock and the flag is checked again. The copy takes over the placeholder and counts as one
    // more waiting result.
    const std::lock_guard<std::mutex> lock(other.deferred_->mutex);
    if (other.pending_.load(std::memory_order_relaxed)) {
      value_ = other.value_;
      deferred_ = other.deferred_;
      ++deferred_->waiting;
      pending_.store(true, std::memory_order_release);
      return;
    }
  }
  // Made already: no read changes it any more.
  value_ = other.value_;
}

ResultData& ResultData::operator=(const ResultData& other) {
  if (this != &other) {
    // The copy is complete before this object changes, so a copy that throws leaves the old value
    // in place.
    ResultData copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ResultData& ResultData::operator=(ResultData&& other) noexcept {
  if (this != &other) {
    leave();
    release_json(value_);
    take(other);
  }
  return *this;
}

// The waiting count stays as it is, because the pending place only changes its owner. No lock is
// taken, so no other thread may be using either object.
void ResultData::take(ResultData& other) noexcept {
  value_ = std::move(other.value_);
  deferred_ = std::move(other.deferred_);
  pending_.store(other.pending_.exchange(false, std::memory_order_acq_rel), std::memory_order_release);
}

void ResultData::leave() noexcept {
  if (pending_.exchange(false, std::memory_order_acq_rel)) {
    const std::lock_guard<std::mutex> lock(deferred_->mutex);
    // With two results waiting, one read makes the value and copies it (2 to 1); if the other is
    // then dropped, the count reaches 0 and the kept value is freed here, even though the settled
    // result still holds the record.
    if (--deferred_->waiting == 0 && deferred_->made) {
      release_json(*deferred_->made);
      deferred_->made.reset();
    }
  }
  // Must come after the lock's scope has ended, since this may destroy the record together with
  // its mutex.
  deferred_.reset();
}

const Json& ResultData::value_of(std::string_view key) const {
  // Other keys are read without making the value, so the placeholder stays until its own key is
  // asked for.
  if (pending_.load(std::memory_order_acquire) && key == deferred_->key) settle();
  return _payload_value(value_, key);
}

void ResultData::defer(std::string_view key, std::shared_ptr<const DeferredDataValue> value) {
  // There is room for one deferred key only, so an earlier one is settled first. The key must
  // already be present because settle replaces the value in its place and does not insert.
  if (pending_.load(std::memory_order_acquire)) settle();
  if (!value_.is_object() || !value_.contains(key)) throw std::logic_error("a deferred key must be in the data");
  deferred_ = std::make_shared<Deferred>(key, std::move(value));
  pending_.store(true, std::memory_order_release);
}

void ResultData::settle() const {
  Deferred& deferred = *deferred_;
  const std::lock_guard<std::mutex> lock(deferred.mutex);
  // Another thread reading the same result may have settled it while this one waited for the lock.
  if (!pending_.load(std::memory_order_relaxed)) return;
  if (!deferred.made) {
    // If the maker throws, made stays empty and the flag stays set, so the next read tries again.
    deferred.made = deferred.maker->make();
    deferred.maker.reset();
  }
  Json& place = value_.find(deferred.key).value();
  // The last waiting result takes the value without a copy. With three results, the first two
  // reads copy it (3 to 2, 2 to 1) and the third moves it out.
  if (deferred.waiting == 1) {
    place = std::move(*deferred.made);
    deferred.made.reset();
  } else {
    place = *deferred.made;
  }
  --deferred.waiting;
  // Cleared last, so that a reader who sees the flag down without locking also sees the finished
  // value.
  pending_.store(false, std::memory_order_release);
}

}  // namespace result_detail

ArchitectureItemResult architecture_result_header(std::string_view element_type,
                                                  const Json& payload, std::size_t computed_keys) {
  auto keys = std::find_if(std::begin(kHeaderKeys), std::end(kHeaderKeys),
                           [element_type](const HeaderKeys& k) { return k.element_type == element_type; });
  if (keys == std::end(kHeaderKeys)) {
    throw InvalidInputError("tipe elemen tidak dikenali: " + std::string(element_type));
  }
  ArchitectureItemResult result;
  result.element_type = std::string(element_type);
  result.title = std::string(keys->family) + " / " + title_kind(element_type, payload);
  result.mark = _safe_text(_payload_value(payload, keys->mark_key), keys->mark_default);
  result.floor = _safe_text(_payload_value(payload, keys->floor_key), "-");
  result.zone = _safe_text(_payload_value(payload, keys->zone_key), "-");
  // A quantity of 0 or below counts as 1.
  result.qty = std::max(1LL, _safe_int(_payload_value(payload, keys->qty_key), 1));
  result.unit = std::string(keys->unit);
  // The payload becomes the base of the result's data, with room for the computed keys added
  // later; a payload that is no object gives an empty one.
  result.data() = payload.is_object() ? copy_with_room(payload, computed_keys) : Json::object();
  return result;
}

// The lookup keeps pointers to the results, not copies, so they must outlive it and stay where
// they are. Openings with the same host keep their input order; one whose category or mark reads
// "-" has no host and is left out.
OpeningLookup _build_opening_lookup(const std::vector<const ArchitectureItemResult*>& opening_results) {
  OpeningLookup lookup;
  for (const ArchitectureItemResult* opening : opening_results) {
    std::string category = host_text(opening->data(), opening_keys::host_category.key);
    std::string mark = host_text(opening->data(), opening_keys::host_mark.key);
    if (category == "-" || mark == "-") continue;
    lookup[{std::move(category), std::move(mark)}].push_back(opening);
  }
  return lookup;
}

ArchitectureSummary summarize_architecture_items(const std::vector<ArchitectureItemResult>& results) {
  ArchitectureSummary summary;
  for (const ArchitectureItemResult& result : results) {
    ++summary.item_count;
    // Totals are grouped by the full title, so two kinds of one family are summed apart.
    summary.totals_by_type[result.title] += result.primary_qty;
    summary.units_by_type[result.title] = result.unit;
    if (result.element_type == "opening") {
      summary.total_opening_area += result.area_net;
    } else if (result.element_type == "masonry_wall") {
      // Openings drawn in a wall's sketch add to those entered as items: an opening of 2.0 m2 and
      // a wall with 1.5 m2 of sketched openings give 3.5 m2.
      summary.total_opening_area +=
          _safe_float(result.data_value(ck::sketch_opening_area_m2), 0.0);
      summary.masonry_area_net += result.area_net;
      summary.masonry_volume += result.volume;
    }
  }
  return summary;
}

}  // namespace kalvoro::architecture
