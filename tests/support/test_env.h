#pragma once
// Every test process runs headless with its own temporary APPDATA and HOME, so no test
// ever touches the user's real data folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace kalvoro::test {

// Points APPDATA, HOME and XDG_RUNTIME_DIR at a fresh temporary folder and sets
// QT_QPA_PLATFORM=offscreen. Called by the test mains before anything else.
void prepare_environment();

// The temporary root of this test process (removed when the process ends).
std::filesystem::path temp_root();

// A new, empty folder under the temporary root.
std::filesystem::path make_temp_dir(const std::string& name);

// A shipped data file as laid out beside the built executables.
std::filesystem::path bin_data_file(const std::string& relative);

// A committed test fixture under tests/fixtures.
std::filesystem::path fixture_file(const std::string& relative);

// While an instance lives, the process works in the given folder.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedWorkingFolder() { std::filesystem::current_path(previous_); }
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

std::string read_file(const std::filesystem::path& path);

// The number at the start of a text ("841.89 x 595.28 pts" gives 841.89), read with "."
// whatever the locale, as the tools and files the tests read write it; 0 when none.
double leading_number(std::string_view text);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// While an instance lives, the system marks the file immutable (as `chattr +i` does): no
// program may change, replace or remove it. Not active where the file system or the
// user's rights do not allow it; tests then skip.
class ScopedImmutableFile {
 public:
  explicit ScopedImmutableFile(const std::filesystem::path& path);
  ~ScopedImmutableFile();
  ScopedImmutableFile(const ScopedImmutableFile&) = delete;
  ScopedImmutableFile& operator=(const ScopedImmutableFile&) = delete;
  bool active() const { return active_; }

 private:
  std::filesystem::path path_;
  bool active_ = false;
};

}  // namespace kalvoro::test
