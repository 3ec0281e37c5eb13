#include "core/common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kalvoro {

namespace fs = std::filesystem;

AtomicWriteError::AtomicWriteError(const fs::path& target, AtomicWriteStep step, int error_number)
    : OperationError("Tidak bisa menulis file: " + target.string() + " (" + std::strerror(error_number) + ")"),
      step_(step),
      error_number_(error_number) {}

void atomic_write_file(const fs::path& target, std::string_view bytes) {
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX.tmp")).string();
  int fd = ::mkstemps(pattern.data(), 4);
  if (fd < 0) throw AtomicWriteError(target, AtomicWriteStep::create_temporary, errno);
  // Every failure after this point closes (if still open) and removes the temporary file.
  auto fail = [&](AtomicWriteStep step, int error_number, bool still_open) {
    if (still_open) ::close(fd);
    ::unlink(pattern.c_str());
    throw AtomicWriteError(target, step, error_number);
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
  ::fchmod(fd, mode);
  if (::close(fd) != 0) fail(AtomicWriteStep::write, errno, false);
  if (::rename(pattern.c_str(), target.c_str()) != 0) fail(AtomicWriteStep::replace, errno, false);
}

}  // namespace kalvoro
