#include "core/common/debug_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/common/text.h"

namespace kalvoro {

bool is_debug_enabled() {
  const char* raw = std::getenv("DRAVIK_DEBUG");
  if (!raw) return false;
  std::string value = ascii_lower(trim(raw));
  return value == "1" || value == "on" || value == "yes" || value == "true";
}

void debug_log(std::string_view message) {
  try {
    if (!is_debug_enabled()) return;
    // The store may open on a thread of its own while the window logs: a line stays whole.
    flockfile(stderr);
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    funlockfile(stderr);
  } catch (...) {
    // The log must never fail its caller.
  }
}

}  // namespace kalvoro
