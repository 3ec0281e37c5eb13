#include "core/common/atomic_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

namespace kalvoro {

namespace fs = std::filesystem;

namespace {

bool has_protection_flags(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  int flags = 0;
  const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

std::string write_failure_reason(const fs::path& target, int error_number) {
  if ((error_number == EPERM || error_number == EACCES) && is_write_protected(target)) {
    return "file dilindungi dari perubahan oleh sistem berkas";
  }
  return std::strerror(error_number);
}

}  // namespace

bool is_write_protected(const fs::path& path) {
  const fs::path destination = write_destination(path);
  fs::path folder = destination.parent_path();
  if (folder.empty()) folder = ".";
  return has_protection_flags(destination) || has_protection_flags(folder);
}

AtomicWriteError::AtomicWriteError(const fs::path& target, AtomicWriteStep step, int error_number)
    : OperationError("Tidak bisa menulis file: " + target.string() + " (" + write_failure_reason(target, error_number) +
                     ")"),
      step_(step),
      error_number_(error_number) {}

namespace testing_hooks {
PermissionCall& atomic_write_permission_call() {
  static PermissionCall call = ::fchmod;
  return call;
}
FolderSyncCall& atomic_write_folder_sync_call() {
  static FolderSyncCall call = ::fsync;
  return call;
}
}  // namespace testing_hooks

fs::path write_destination(const fs::path& path) {
  fs::path current = path;
  // The system's own limit on links in a row; a loop ends here and fails later.
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error))) break;
    fs::path link = fs::read_symlink(current, error);
    if (error) break;
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  return current;
}

namespace {

constexpr std::string_view kTemporaryPrefix = ".kalvoro-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// The process id in digits that make up all of text, or -1.
pid_t pid_of(std::string_view digits) {
  pid_t pid = -1;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return -1;
  return pid;
}

// The process id inside one of our temporary names, or -1 when the name is not ours.
// Ours are ".kalvoro-" pid "-" six characters ".tmp": short whatever the target's name,
// so that a target name as long as the file system allows can still be written. Saves
// of earlier versions named them "." name "." pid "." six characters ".tmp"; those left
// behind are still recognised.
pid_t temporary_owner(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(kTemporarySuffix)) return -1;
  std::string_view rest = name.substr(0, name.size() - kTemporarySuffix.size());
  if (rest.size() < 8) return -1;
  const char separator = rest[rest.size() - 7];
  rest = rest.substr(0, rest.size() - 7);
  if (separator == '-' && rest.starts_with(kTemporaryPrefix)) return pid_of(rest.substr(kTemporaryPrefix.size()));
  if (separator != '.') return -1;
  size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return -1;
  return pid_of(rest.substr(dot + 1));
}

// Removes the temporary files that saves of processes no longer running left behind.
void remove_stale_temporaries(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    pid_t owner = temporary_owner(name);
    if (owner < 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    std::error_code kind_error;
    if (!it->is_regular_file(kind_error)) continue;
    std::error_code remove_error;
    fs::remove(it->path(), remove_error);
  }
}

void sync_folder(const fs::path& folder, const fs::path& target) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw AtomicWriteError(target, AtomicWriteStep::replace, errno);
  int result = testing_hooks::atomic_write_folder_sync_call()(fd);
  int error_number = errno;
  ::close(fd);
  // Some file systems cannot sync a folder at all; there is nothing more to do there.
  if (result != 0 && error_number != EINVAL) throw AtomicWriteError(target, AtomicWriteStep::replace, error_number);
}

}  // namespace

void atomic_write_file(const fs::path& requested, std::string_view bytes) {
  const fs::path target = write_destination(requested);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  remove_stale_temporaries(folder);
  std::string pattern =
      (folder / (std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-XXXXXX" + std::string(kTemporarySuffix)))
          .string();
  int fd = ::mkstemps(pattern.data(), static_cast<int>(kTemporarySuffix.size()));
  if (fd < 0) throw AtomicWriteError(requested, AtomicWriteStep::create_temporary, errno);
  // Every failure after this point closes (if still open) and removes the temporary file.
  auto fail = [&](AtomicWriteStep step, int error_number, bool still_open) {
    if (still_open) ::close(fd);
    ::unlink(pattern.c_str());
    throw AtomicWriteError(requested, step, error_number);
  };
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(AtomicWriteStep::write, errno, true);
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) fail(AtomicWriteStep::write, errno, true);
  // Keep the permission bits of the file being replaced, else the usual ones.
  struct stat info {};
  mode_t mode = 0644;
  if (::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;
  if (testing_hooks::atomic_write_permission_call()(fd, mode) != 0) fail(AtomicWriteStep::set_permissions, errno, true);
  if (::close(fd) != 0) fail(AtomicWriteStep::write, errno, false);
  if (::rename(pattern.c_str(), target.c_str()) != 0) fail(AtomicWriteStep::replace, errno, false);
  // The rename itself is durable only once the folder is on disk.
  sync_folder(folder, requested);
}

}  // namespace kalvoro
