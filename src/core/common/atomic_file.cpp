#include "core/common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/common/errors.h"

namespace kalvoro {

namespace fs = std::filesystem;

void atomic_write_file(const fs::path& target, std::string_view bytes) {
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    throw OperationError("Tidak bisa menulis file: " + target.string() + " (" + std::strerror(errno) + ")");
  }
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(pattern.c_str());
    throw OperationError("Tidak bisa menulis file: " + target.string() + " (" + std::strerror(error) + ")");
  };
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) fail(errno);
  ::fchmod(fd, 0644);
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(pattern.c_str());
    throw OperationError("Tidak bisa menulis file: " + target.string() + " (" + std::strerror(error) + ")");
  }
  if (::rename(pattern.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(pattern.c_str());
    throw OperationError("Tidak bisa menulis file: " + target.string() + " (" + std::strerror(error) + ")");
  }
}

}  // namespace kalvoro
