#pragma once
// The smart commit rules: whether a payload a form submits becomes a new stored item,
// replaces a stored item, or changes nothing, and the form in which a payload is stored.
//
// Pure functions: they read the stored items the caller hands in and touch neither the
// store nor any window. Both workspace windows commit through them.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/store/store_records.h"

namespace kalvoro::ui {

// The decision for one payload.
struct CommitPlan {
  std::string action = "insert";  // "insert", "update" or "noop"
  // The stored item that is updated or already holds the payload; absent for "insert".
  std::optional<long long> item_id;
  // The submitted payload's business key; absent when it has none.
  std::optional<std::vector<std::string>> business_key;
  // The submitted payload's signature.
  std::string signature;
};

// Working state of a form or a sketch: never stored, never compared. Keys ending in
// "committedmarks" (any case) are transient as well.
inline constexpr std::array<std::string_view, 5> TRANSIENT_PAYLOAD_KEYS = {
    "_edit_item_id", "committed_marks", "__element_type__", "tieSketchCommittedMarks",
    "beamSketchCommittedMarks"};

// Element type to the payload fields that identify an element of that type; the first
// field is the mark. Columns and round columns are identified by their mark alone.
// The structural rows come from the element registry.
struct BusinessKeyRow {
  std::string_view element_type;
  std::vector<std::string_view> fields;
};
const std::vector<BusinessKeyRow>& BUSINESS_KEY_FIELDS();

bool _is_transient_payload_key(std::string_view key);

// Floating-point numbers rounded (half to even, on the exact value) to 10 decimals;
// every other value unchanged.
Json _normalize_scalar(const Json& value);

// The payload in its stored form: keys sorted, transient keys dropped at every depth,
// reals rounded to 10 decimals. Null gives an empty map; the input is not changed.
Json sanitize_payload(const Json& payload);

// Canonical compact text of the sanitised payload: sorted keys, non-ASCII as itself.
// Equal signatures mean equal sanitised payloads; 1 and 1.0 differ, true and 1 differ.
std::string payload_signature(const Json& payload);

// The lower-cased identifying texts of a payload, or absent when the type has no row
// or the mark is empty.
std::optional<std::vector<std::string>> business_key_for(std::string_view element_type, const Json& payload);

// The plan for a payload against the stored items (in the store's order, creation
// order). An explicit item id (not 0) of a stored item of the same type decides first.
CommitPlan resolve_smart_commit_action(const std::vector<ItemRecord>& stored_items, std::string_view element_type,
                                       const Json& payload, std::optional<long long> explicit_item_id = std::nullopt);
// The same for stored items as maps ({"id", "element_type", "data"}), as the
// architecture window hands them in; entries that are not maps are skipped.
CommitPlan resolve_smart_commit_action(const Json& stored_items, std::string_view element_type, const Json& payload,
                                       std::optional<long long> explicit_item_id = std::nullopt);

}  // namespace kalvoro::ui
