#pragma once
// How deeply the JSON texts the program reads may nest.
#include <string_view>

namespace kalvoro {

// Nesting deeper than this is refused wherever the program reads JSON (project files,
// stored payloads, drafts and settings): payloads are a few levels deep, and a value
// nested thousands of levels would exhaust the stack of whatever walks it later.
inline constexpr int kMaxJsonDepth = 256;

// True when the text opens more than max_depth arrays or objects inside one another.
// Brackets inside strings do not count; whether the text is JSON at all is left to the
// parser.
bool json_nesting_exceeds(std::string_view text, int max_depth = kMaxJsonDepth);

}  // namespace kalvoro
