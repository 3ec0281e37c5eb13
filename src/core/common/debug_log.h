#pragma once
#include <string_view>

namespace kalvoro {

// True when DRAVIK_DEBUG, trimmed and lower-cased, is "1", "on", "yes" or "true".
// The environment is read afresh at every call.
bool is_debug_enabled();

// Writes one line to standard error when the debug switch is on; never throws.
// Callers start with a tag: "[UI]", "[UI ERROR]", "[DB]", "[DB ERROR]".
void debug_log(std::string_view message);

}  // namespace kalvoro
