#pragma once
// Adding keys that an object does not hold yet. `object[key] = value` first searches the
// keys already there, which an ordered object does one by one, so a row of many keys costs
// the square of their count. Where the keys are known to be new (a row built from a fixed
// list of distinct names), they are appended in order without the search; the object is
// the same as the one the subscripts build. Where some of the keys may be there already
// (computed keys written over a copy of a stored payload), MergedKeys searches only the
// keys the object held before it, not the ones it appended.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common/json.h"

namespace kalvoro {

namespace json_keys_detail {

// Room for `more` entries. A vector of (const key, value) pairs copies the values it moves
// when it grows, since the pair's move may throw; here the values are moved, only the
// keys copied.
inline void make_room(Json::object_t::Container& entries, std::size_t more) {
  if (entries.capacity() >= entries.size() + more) return;
  Json::object_t::Container grown;
  grown.reserve(entries.size() + more);
  for (auto& entry : entries) grown.emplace_back(entry.first, std::move(entry.second));
  entries.swap(grown);
}

}  // namespace json_keys_detail

// A copy of an object with room for `more` entries, so that adding them to it later moves
// none of the ones copied.
inline Json copy_with_room(const Json& object, std::size_t more) {
  Json copy = Json::object();
  auto& entries = static_cast<Json::object_t::Container&>(copy.get_ref<Json::object_t&>());
  const auto& source = static_cast<const Json::object_t::Container&>(object.get_ref<const Json::object_t&>());
  entries.reserve(source.size() + more);
  for (const auto& entry : source) entries.emplace_back(entry.first, entry.second);
  return copy;
}

class NewKeys {
 public:
  // `object` becomes an object if it is null; `expected` reserves room for that many more.
  explicit NewKeys(Json& object, std::size_t expected = 0) {
    if (object.is_null()) object = Json::object();
    entries_ = &static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
    json_keys_detail::make_room(*entries_, expected);
  }

  // The value is made in its place, not moved there from a temporary.
  template <class Value>
  void add(std::string_view key, Value&& value) {
    assert(std::none_of(entries_->begin(), entries_->end(), [&](const auto& entry) { return entry.first == key; }));
    entries_->emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                           std::forward_as_tuple(std::forward<Value>(value)));
  }

 private:
  Json::object_t::Container* entries_ = nullptr;
};

class MergedKeys {
 public:
  // `object` becomes an object if it is null; `expected` reserves room for that many more.
  explicit MergedKeys(Json& object, std::size_t expected = 0) {
    if (object.is_null()) object = Json::object();
    entries_ = &static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
    held_ = entries_->size();
    json_keys_detail::make_room(*entries_, expected);
  }

  // As `object[key] = value`, for keys distinct from every other key set through it.
  template <class Value>
  void set(std::string_view key, Value&& value) {
    const auto held_end = entries_->begin() + static_cast<std::ptrdiff_t>(held_);
    const auto held = std::find_if(entries_->begin(), held_end, [&](const auto& entry) { return entry.first == key; });
    if (held != held_end) {
      held->second = Json(std::forward<Value>(value));
      return;
    }
    assert(std::none_of(held_end, entries_->end(), [&](const auto& entry) { return entry.first == key; }));
    entries_->emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                           std::forward_as_tuple(std::forward<Value>(value)));
  }

 private:
  Json::object_t::Container* entries_ = nullptr;
  std::size_t held_ = 0;
};

}  // namespace kalvoro
