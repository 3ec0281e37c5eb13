#pragma once
// Equality of payloads down to their stored form: the same keys in the same order, the same
// kinds of number and the same bits of every float. Values that compare equal as numbers
// (1 and 1.0, 0 and -0) need not read the same once shown or written, so a result or a
// stored copy kept for an equal payload would not be the one it gives.
#include <functional>
#include <string_view>

#include "core/common/json.h"

namespace kalvoro {

// `skipped_key`, when given, is left out of the comparison of two top-level objects.
bool identical_json(const Json& a, const Json& b, std::string_view skipped_key = {});

// The same for two top-level objects whose values under the keys that `known_identical`
// names the caller already knows to be identical (read from one stored text): those keys
// must stand in the same places, their values are not compared again.
bool identical_json(const Json& a, const Json& b, const std::function<bool(std::string_view key)>& known_identical);

}  // namespace kalvoro
