#pragma once
#include <filesystem>
#include <string_view>

namespace kalvoro {

// Writes bytes to a temporary file in the target's folder, flushes and syncs it, then
// renames it over the target. On failure the temporary file is removed, the old target
// is left as it was, and OperationError is thrown.
void atomic_write_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace kalvoro
