/*
 * Reads, writes and copies files through POSIX calls and turns failures into exceptions that
 * separate a lock from other errors. Each operation first looks in a process-wide set of simulated
 * locks, guarded by one mutex, and then goes to the system. Error numbers pass through fail, or
 * through fail_write where a protected target must not be reported as locked. Descriptors held in
 * FileDescriptor are closed when an exception leaves the function.
 */
#include "core/xlsx/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "core/common/atomic_file.h"

namespace kalvoro::xlsx {

namespace fs = std::filesystem;

namespace {

std::mutex& lock_mutex() {
  static std::mutex mutex;
  return mutex;
}

// A multiset, so that two locks on one path count separately and the path stays locked until both
// are gone. Callers hold lock_mutex while they use it.
std::multiset<std::string>& simulated_locks() {
  static std::multiset<std::string> locks;
  return locks;
}

// Normalizes by text alone: "a/../b" and "b" give one key, but a symbolic link and the file it
// points to give two.
std::string lock_key(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = path;
  return absolute.lexically_normal().string();
}

[[noreturn]] void fail(const fs::path& path, int error_number, const std::string& action) {
  std::string detail = std::strerror(error_number);
  if (is_lock_error(error_number)) throw FileLockedError(path, detail);
  throw FileAccessError(action + ": " + path.string() + " (" + detail + ")");
}

// A write the system refused: a file marked as not to be changed is no lock that
// closing another program would lift, so it is not reported as one.
[[noreturn]] void fail_write(const fs::path& path, int error_number, const std::string& action) {
  if (is_lock_error(error_number) && is_write_protected(path)) {
    throw FileAccessError("File tidak bisa ditulis: " + path.string() +
                          " (file dilindungi dari perubahan oleh sistem berkas)");
  }
  fail(path, error_number, action);
}

void check_simulated_lock(const fs::path& path) {
  if (is_simulated_lock(path)) throw FileLockedError(path, "the file is in use by another program");
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor to the caller; the destructor then sees -1 and closes nothing.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

void write_all(int fd, std::string_view bytes, const fs::path& path) {
  size_t written = 0;
  while (written < bytes.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from what has been written so
    // far. A signal that interrupts the call before any byte went out (EINTR) is no failure, and
    // the same piece is tried again.
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(path, errno, "Gagal menulis file");
    }
    written += static_cast<size_t>(n);
  }
}

}  // namespace

FileLockedError::FileLockedError(const fs::path& path, const std::string& detail)
    : OperationError("File sedang terbuka atau terkunci: " + path.string() + " (" + detail + ")"), path_(path) {}

bool is_lock_error(int error_number) {
  return error_number == EACCES || error_number == EPERM || error_number == EBUSY || error_number == ETXTBSY;
}

SimulatedFileLock::SimulatedFileLock(const fs::path& path) : path_(path) {
  std::lock_guard guard(lock_mutex());
  simulated_locks().insert(lock_key(path_));
}

SimulatedFileLock::~SimulatedFileLock() {
  std::lock_guard guard(lock_mutex());
  auto it = simulated_locks().find(lock_key(path_));
  // Erasing by iterator takes out one entry; erasing by key would also drop the locks of other
  // instances on the same path.
  if (it != simulated_locks().end()) simulated_locks().erase(it);
}

bool is_simulated_lock(const fs::path& path) {
  std::lock_guard guard(lock_mutex());
  // With no lock held, the usual case outside tests, the path need not be made absolute.
  if (simulated_locks().empty()) return false;
  return simulated_locks().count(lock_key(path)) > 0;
}

std::string read_file_bytes(const fs::path& path, size_t max_bytes) {
  check_simulated_lock(path);
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) fail(path, errno, "Gagal membuka file");
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) fail(path, errno, "Gagal membaca file");
  // A directory can be opened read-only, so the type is checked after the open. The check uses the
  // descriptor, not the path, and so concerns the very file that is read below.
  if (!S_ISREG(info.st_mode)) throw FileAccessError("Bukan file biasa: " + path.string());
  if (static_cast<unsigned long long>(info.st_size) > max_bytes) {
    throw WorkbookFormatError("File terlalu besar untuk dibaca: " + path.string());
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[1 << 16];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof(buffer));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(path, errno, "Gagal membaca file");
    }
    if (n == 0) break;
    // The size from fstat is only a first check: the file may grow while it is read, so the limit
    // is tested again before each piece is appended.
    if (bytes.size() + static_cast<size_t>(n) > max_bytes) {
      throw WorkbookFormatError("File terlalu besar untuk dibaca: " + path.string());
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

void write_file_atomically(const fs::path& target, std::string_view bytes) {
  check_simulated_lock(target);
  // An existing target that the system will not let us replace is reported as locked
  // before anything is written.
  if (::access(target.c_str(), F_OK) == 0) {
    // Opened without O_TRUNC, so the probe leaves the contents alone. A failure that is not a lock
    // error is passed over here and left for the write itself to report.
    int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) {
      if (is_lock_error(errno)) fail_write(target, errno, "Gagal menulis file");
    } else {
      ::close(probe);
    }
  }
  try {
    atomic_write_file(target, bytes);
  } catch (const AtomicWriteError& error) {
    // Each case ends in a call that never returns, so none falls into the next; the rethrow below
    // is reached only for a step not listed here.
    switch (error.step()) {
      case AtomicWriteStep::create_temporary:
        fail_write(target, error.error_number(), "Gagal membuat file sementara");
      case AtomicWriteStep::write:
        fail_write(target, error.error_number(), "Gagal menulis file");
      case AtomicWriteStep::set_permissions:
        fail_write(target, error.error_number(), "Gagal mengatur izin file");
      case AtomicWriteStep::replace:
        fail_write(target, error.error_number(), "Gagal mengganti file");
    }
    throw;
  }
}

void copy_file_with_times(const fs::path& source, const fs::path& target) {
  check_simulated_lock(source);
  check_simulated_lock(target);
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) fail(source, errno, "Gagal membuka file");
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) fail(source, errno, "Gagal membaca file");
  // O_EXCL makes an existing target fail instead of being overwritten. That failure is thrown
  // before the try block, so the unlink in the handler only ever concerns a file this call
  // created.
  FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777));
  if (out.get() < 0) fail_write(target, errno, "Gagal membuat file");
  try {
    char buffer[1 << 16];
    while (true) {
      ssize_t n = ::read(in.get(), buffer, sizeof(buffer));
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(source, errno, "Gagal membaca file");
      }
      if (n == 0) break;
      write_all(out.get(), std::string_view(buffer, static_cast<size_t>(n)), target);
    }
    if (::fsync(out.get()) != 0) fail(target, errno, "Gagal menulis file");
    // The mode given to open is cut by the process's umask (0666 under 022 becomes 0644), so the
    // source's bits are set again here.
    if (::fchmod(out.get(), info.st_mode & 07777) != 0) fail(target, errno, "Gagal mengatur izin file");
    // Set after the last write, since writing would give the file a new modification time.
    struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(out.get(), times);
    // Closed by hand because close can still report a write error, which the destructor would
    // ignore. The release comes first so that the descriptor is not closed twice.
    if (::close(out.release()) != 0) fail(target, errno, "Gagal menulis file");
  } catch (...) {
    ::unlink(target.c_str());
    throw;
  }
}

}  // namespace kalvoro::xlsx
