#pragma once
// The payload type: keeps insertion order, which project files and signatures rely on.
#include <nlohmann/json.hpp>

namespace kalvoro {
using Json = nlohmann::ordered_json;
}  // namespace kalvoro
