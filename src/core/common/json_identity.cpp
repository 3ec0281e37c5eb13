/*
 * Compares two JSON trees for identity instead of numeric equality. Both public overloads settle
 * the same-object case at once and hand the rest to one recursive walk, which stops at the first
 * difference. The skipped key and the keys named by the callback matter at the top level alone,
 * since nested calls are given an empty skipped key.
 */
#include "core/common/json_identity.h"

#include <bit>
#include <cstdint>

namespace kalvoro {

namespace {

// The containers are walked directly: a payload holding a whole sketch is compared often.
bool identical_values(const Json& a, const Json& b, std::string_view skipped_key) {
  // The typed pointers below rest on this check, as get_ptr yields null for another type. It also
  // keeps a signed 1 apart from an unsigned 1, which == calls equal.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      const Json::object_t& left = *a.get_ptr<const Json::object_t*>();
      const Json::object_t& right = *b.get_ptr<const Json::object_t*>();
      // With a skipped key the sizes may differ rightly: {"a":1,"id":7} and {"a":1} are identical
      // when "id" is skipped.
      if (skipped_key.empty() && left.size() != right.size()) return false;
      const auto skipped = [&](const auto& entry) { return !skipped_key.empty() && entry.first == skipped_key; };
      auto l = left.begin();
      auto r = right.begin();
      while (true) {
        while (l != left.end() && skipped(*l)) ++l;
        while (r != right.end() && skipped(*r)) ++r;
        // Identical only if both sides run out together; a leftover entry on either side is a
        // difference.
        if (l == left.end() || r == right.end()) return l == left.end() && r == right.end();
        if (l->first != r->first || !identical_values(l->second, r->second, {})) return false;
        ++l;
        ++r;
      }
    }
    case Json::value_t::array: {
      const Json::array_t& left = *a.get_ptr<const Json::array_t*>();
      const Json::array_t& right = *b.get_ptr<const Json::array_t*>();
      if (left.size() != right.size()) return false;
      for (std::size_t i = 0; i < left.size(); ++i) {
        if (!identical_values(left[i], right[i], {})) return false;
      }
      return true;
    }
    case Json::value_t::string:
      return *a.get_ptr<const Json::string_t*>() == *b.get_ptr<const Json::string_t*>();
    case Json::value_t::number_float:
      // Comparing bits also lets a NaN match a NaN with the same bits, which == would deny.
      return std::bit_cast<std::uint64_t>(*a.get_ptr<const Json::number_float_t*>()) ==
             std::bit_cast<std::uint64_t>(*b.get_ptr<const Json::number_float_t*>());
    case Json::value_t::number_integer:
      return *a.get_ptr<const Json::number_integer_t*>() == *b.get_ptr<const Json::number_integer_t*>();
    case Json::value_t::number_unsigned:
      return *a.get_ptr<const Json::number_unsigned_t*>() == *b.get_ptr<const Json::number_unsigned_t*>();
    case Json::value_t::boolean:
      return *a.get_ptr<const Json::boolean_t*>() == *b.get_ptr<const Json::boolean_t*>();
    default:
      return a == b;
  }
}

}  // namespace

bool identical_json(const Json& a, const Json& b, std::string_view skipped_key) {
  return &a == &b || identical_values(a, b, skipped_key);
}

bool identical_json(const Json& a, const Json& b, const std::function<bool(std::string_view key)>& known_identical) {
  if (&a == &b) return true;
  if (!a.is_object() || !b.is_object()) return identical_values(a, b, {});
  const Json::object_t& left = *a.get_ptr<const Json::object_t*>();
  const Json::object_t& right = *b.get_ptr<const Json::object_t*>();
  if (left.size() != right.size()) return false;
  // Only `l` is tested against its end, because the sizes were found equal above.
  for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r) {
    if (l->first != r->first) return false;
    if (!known_identical(l->first) && !identical_values(l->second, r->second, {})) return false;
  }
  return true;
}

}  // namespace kalvoro
