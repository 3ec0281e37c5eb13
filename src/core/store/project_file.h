#pragma once
// Project files on disk: the reading and the text of a "dvk_project_backup" document.
// The store's export and import work on the parsed payload (Database).
#include <filesystem>
#include <string>

#include "core/common/json.h"
#include "core/common/json_depth.h"

namespace kalvoro {

// Nesting deeper than this is refused when a project file is read, as everywhere the
// program reads JSON.
inline constexpr int kProjectFileMaxDepth = kMaxJsonDepth;

// Reads a file as UTF-8 JSON; a byte-order mark is refused. Throws NotFoundError
// "File project tidak ditemukan:\n{path}" when there is no file, OperationError when it
// cannot be read, and InvalidInputError "File project bukan JSON yang valid: {detail}"
// when its text is not JSON, the detail naming the line and column of the fault in the
// program's words. The top level may be any JSON value.
Json read_project_file(const std::filesystem::path& path);

// True for an object holding both "project" and "items", the only keys reading needs.
bool is_project_file_payload(const Json& payload);

// The file text of a payload: indented by two spaces, non-ASCII characters as
// themselves.
std::string project_file_text(const Json& payload);

// Writes a payload as a project file atomically (its folder is created when missing):
// the target is either the old file or the complete new one. Throws OperationError.
// Returns the target path.
std::filesystem::path write_project_file(const std::filesystem::path& path, const Json& payload);

}  // namespace kalvoro
