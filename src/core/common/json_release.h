#pragma once
// Freeing a JSON tree from its leaves up. The library's destructor first moves every
// value of an array or object, leaves included, onto a heap stack of its own, so that no
// nesting depth can exhaust the call stack; for the wide, shallow records of a calculation
// (a hundred keys a map, a few levels deep) that stack and those moves cost more than the
// freeing itself. Emptying the containers bottom-up frees the same values without them,
// down to a bounded depth; whatever lies deeper is left to the destructor's own walk.
#include "core/common/json.h"

namespace kalvoro {

namespace json_release_detail {

// Levels emptied here before the rest is left to the destructor: well past any record's
// nesting, far below what the call stack holds.
inline constexpr int kReleasedLevels = 32;

inline void empty_containers(Json& value, int level) noexcept {
  if (value.is_object()) {
    auto& entries = value.get_ref<Json::object_t&>();
    if (level < kReleasedLevels) {
      for (auto& entry : entries) {
        if (entry.second.is_structured()) empty_containers(entry.second, level + 1);
      }
    }
    entries.clear();
  } else if (value.is_array()) {
    auto& values = value.get_ref<Json::array_t&>();
    if (level < kReleasedLevels) {
      for (Json& element : values) {
        if (element.is_structured()) empty_containers(element, level + 1);
      }
    }
    values.clear();
  }
}

}  // namespace json_release_detail

// Frees what `value` holds; an array or object stays as an empty one of its kind.
inline void release_json(Json& value) noexcept { json_release_detail::empty_containers(value, 0); }

}  // namespace kalvoro
