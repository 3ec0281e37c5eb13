#include "core/common/json_identity.h"

#include <bit>
#include <cstdint>

namespace kalvoro {

bool identical_json(const Json& a, const Json& b, std::string_view skipped_key) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      const auto skipped = [&](const auto& at) { return !skipped_key.empty() && at.key() == skipped_key; };
      auto left = a.begin();
      auto right = b.begin();
      while (true) {
        while (left != a.end() && skipped(left)) ++left;
        while (right != b.end() && skipped(right)) ++right;
        if (left == a.end() || right == b.end()) return left == a.end() && right == b.end();
        if (left.key() != right.key() || !identical_json(left.value(), right.value())) return false;
        ++left;
        ++right;
      }
    }
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!identical_json(a[i], b[i])) return false;
      }
      return true;
    }
    case Json::value_t::number_float:
      return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
    default:
      return a == b;
  }
}

}  // namespace kalvoro
