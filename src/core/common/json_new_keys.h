#pragma once
// Adding keys that an object does not hold yet. `object[key] = value` first searches the
// keys already there, which an ordered object does one by one, so a row of many keys costs
// the square of their count. Where the keys are known to be new (a row built from a fixed
// list of distinct names), they are appended in order without the search; the object is
// the same as the one the subscripts build.
#include <algorithm>
#include <cassert>
#include <string>
#include <utility>

#include "core/common/json.h"

namespace kalvoro {

class NewKeys {
 public:
  // `object` becomes an object if it is null; `expected` reserves room for that many more.
  explicit NewKeys(Json& object, std::size_t expected = 0) {
    if (object.is_null()) object = Json::object();
    entries_ = &static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
    entries_->reserve(entries_->size() + expected);
  }

  void add(std::string key, Json value) {
    assert(std::none_of(entries_->begin(), entries_->end(), [&](const auto& entry) { return entry.first == key; }));
    entries_->emplace_back(std::move(key), std::move(value));
  }

 private:
  Json::object_t::Container* entries_ = nullptr;
};

}  // namespace kalvoro
