#pragma once
// The engine's name for the row reader's rule on a sketch row that is not a map: the
// engine lays its chains out with the reader (core/geometry/sketch_rows.h), and fails a
// calculation on such a row, naming the list.
#include <cstddef>

#include "core/common/json.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::architecture {

// The row itself when it is a map; else fails with InvalidInputError naming its place
// (position from 0) in the list under list_key.
inline const Json& _require_sketch_row(const Json& row, std::size_t position, const char* list_key) {
  return geometry::rows::require_row_map(row, position, list_key);
}

}  // namespace kalvoro::architecture
