#pragma once
// Family marks of columns and footings. Element marks are composed as the family mark,
// a dash and a running number (C-01-1, C-01-2), so a mark whose last two dash-separated
// parts are both all digits loses its last part; any other mark is its own family:
// C-01-2 gives C-01, K1-2-3 gives K1-2, while C-01, K1-3, C-A-2 and C-01-A stay whole.
#include <string>
#include <string_view>

#include "core/common/json.h"

namespace kalvoro {

// The family mark of a mark text; a blank text, or one whose family part trims to
// blank, gives the trimmed fallback.
std::string column_family_mark(std::string_view mark, std::string_view fallback = "");

}  // namespace kalvoro

namespace kalvoro::column_sketch {

// "C-" and max(1, index + 1) in at least two digits: 0 -> C-01, 9 -> C-10, -3 -> C-01.
std::string _format_column_mark(long long index);

// The family rule with the positional mark of fallback_index as fallback.
std::string _normalize_column_base_mark(const Json& value, long long fallback_index = 0);

// base (trimmed, "C" when empty), "-" and max(1, ordinal): ("C-01", 1) -> C-01-1.
std::string _compose_column_mark(const Json& base_mark, long long ordinal);

}  // namespace kalvoro::column_sketch
