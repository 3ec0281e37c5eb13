#pragma once
// File access of the workbook layer: bounded reads, atomic writes and copies that tell
// "the file is open or locked in another program" apart from every other failure.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/errors.h"

namespace kalvoro::xlsx {

// The operating system refused access to the file: another program holds it open or
// locked. The message names the path; callers usually put their own text around it.
class FileLockedError : public OperationError {
 public:
  FileLockedError(const std::filesystem::path& path, const std::string& detail);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Any other failure to read, write or copy a file; the message carries the system's text.
class FileAccessError : public OperationError {
 public:
  using OperationError::OperationError;
};

// The file is not a workbook this layer can read (not a zip package, no workbook part,
// broken XML, over the size limits).
class WorkbookFormatError : public InvalidInputError {
 public:
  using InvalidInputError::InvalidInputError;
};

// Reads a whole file of at most max_bytes.
std::string read_file_bytes(const std::filesystem::path& path, size_t max_bytes);

// Writes bytes as atomic_write_file does (a new temporary file beside the real target,
// flushed, synced and renamed over it, with the replaced file's permission bits, then
// the folder synced). On failure the
// temporary file is removed and an existing target is untouched. Throws FileLockedError
// when the system refuses access, FileAccessError otherwise.
void write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// Copies a file with its contents, modification time and permission bits. Throws
// FileLockedError when the system refuses access, FileAccessError otherwise.
void copy_file_with_times(const std::filesystem::path& source, const std::filesystem::path& target);

// True when the system error number means "refused: the file is in use or locked".
bool is_lock_error(int error_number);

// A stand-in for another program holding a file open, for tests: while an instance
// lives, every read, write and copy of that path through this layer fails with
// FileLockedError, as a locked file does on the desktop. (Tests run with rights that
// ignore file permissions, so permissions cannot lock a file.)
class SimulatedFileLock {
 public:
  explicit SimulatedFileLock(const std::filesystem::path& path);
  ~SimulatedFileLock();
  SimulatedFileLock(const SimulatedFileLock&) = delete;
  SimulatedFileLock& operator=(const SimulatedFileLock&) = delete;

 private:
  std::filesystem::path path_;
};

// True while a SimulatedFileLock holds the path.
bool is_simulated_lock(const std::filesystem::path& path);

}  // namespace kalvoro::xlsx
