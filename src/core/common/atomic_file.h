#pragma once
#include <filesystem>
#include <string_view>

#include "core/common/errors.h"

namespace kalvoro {

// The step of an atomic write that the system refused.
enum class AtomicWriteStep { create_temporary, write, replace };

// An atomic write failed. The message names the target and carries the system's text;
// step and error number let a caller with its own error kinds (the workbook layer) tell
// the failures apart.
class AtomicWriteError : public OperationError {
 public:
  AtomicWriteError(const std::filesystem::path& target, AtomicWriteStep step, int error_number);
  AtomicWriteStep step() const { return step_; }
  int error_number() const { return error_number_; }

 private:
  AtomicWriteStep step_;
  int error_number_;
};

// Writes bytes to a new temporary file in the target's folder (named "." + the target's
// name + "." + random characters + ".tmp"), flushes and syncs it, gives it the permission
// bits of the file it replaces (0644 for a new file), then renames it over the target.
// On failure the temporary file is removed, the old target is left as it was, and
// AtomicWriteError is thrown.
void atomic_write_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace kalvoro
