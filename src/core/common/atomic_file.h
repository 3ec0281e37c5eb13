#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "core/common/errors.h"

namespace kalvoro {

// The step of an atomic write that the system refused.
enum class AtomicWriteStep { create_temporary, write, set_permissions, replace };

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

// Writes bytes to a new temporary file beside the real target (a symbolic link is
// followed, and stays a link), named ".kalvoro-" + our process id + "-" + random
// characters + ".tmp" (short, so any name the file system accepts can be the target);
// flushes and syncs it, gives it the permission bits
// of the file it replaces (0644 for a new file), renames it over the target and syncs
// the folder. Temporary files of this form left in the folder by a save that was killed
// (their process is gone) are removed first. On failure the temporary file is removed,
// the old target is left as it was, and AtomicWriteError is thrown.
void atomic_write_file(const std::filesystem::path& target, std::string_view bytes);

// True when the system marks the file, or the folder it lies in, as not to be changed
// (immutable or append-only): no program may replace it, however it is opened, so this
// is no lock that closing another program would lift.
bool is_write_protected(const std::filesystem::path& path);

// The file a write to path lands in: path with its symbolic links followed (a dangling
// link gives the file it names).
std::filesystem::path write_destination(const std::filesystem::path& path);

namespace testing_hooks {
// The permission call of atomic_write_file, replaceable so that tests can make it fail.
using PermissionCall = int (*)(int fd, mode_t mode);
PermissionCall& atomic_write_permission_call();
// The sync of the folder after the rename, replaceable so that tests can watch it.
using FolderSyncCall = int (*)(int fd);
FolderSyncCall& atomic_write_folder_sync_call();
}  // namespace testing_hooks

}  // namespace kalvoro
