#pragma once
// The blocking checks of a column's vertical stack, rectangular and round, in the order
// the user is told about them: the first fault found, behind the caller's prefix
// ("C-01-1 - "), or nothing when the stack passes. Levels are compared trimmed and
// without regard to case; missing hook values count as 0.
#include <optional>
#include <string>

#include "core/common/json.h"

namespace kalvoro::ui::column_form {

// The largest spiral pitch a round stack accepts, mm.
inline constexpr int MAX_ROUND_PITCH_MM = 200;

std::optional<std::string> column_segments_fault(const Json& segments, const std::string& prefix = {});
std::optional<std::string> round_column_segments_fault(const Json& segments, const std::string& prefix = {});

// "{mark} - " for a mark that is not blank, else nothing.
std::string fault_prefix(const std::string& mark);

}  // namespace kalvoro::ui::column_form
