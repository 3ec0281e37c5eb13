/*
 * Gives a test process a private temporary root, points its environment there and hands out
 * folders below it. The root path is one global that doubles as the done flag, so the set-up runs
 * once and a repeated call returns at once. Asking for a temporary folder runs the set-up too if
 * nothing did before. The immutable guard clears the flag on destruction only if setting it
 * succeeded.
 */
#include "support/test_env.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kalvoro::test {

namespace fs = std::filesystem;

namespace {
fs::path g_root;

void remove_root() {
  // The error code overload keeps a failed removal from throwing, since an exception leaving an
  // exit handler would terminate the process.
  std::error_code ec;
  if (!g_root.empty()) fs::remove_all(g_root, ec);
}
}  // namespace

void prepare_environment() {
  if (!g_root.empty()) return;
  std::string pattern = (fs::temp_directory_path() / "kalvoro-test-XXXXXX").string();
  // mkdtemp replaces the six X in place, so the pattern must be a writable string; afterwards it
  // holds the real path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  g_root = pattern;
  fs::create_directories(g_root / "appdata");
  fs::create_directories(g_root / "home");
  fs::create_directories(g_root / "runtime");
  fs::permissions(g_root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  ::setenv("APPDATA", (g_root / "appdata").c_str(), 1);
  ::setenv("HOME", (g_root / "home").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (g_root / "runtime").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::unsetenv("DRAVIK_DEBUG");
  std::atexit(remove_root);
}

fs::path temp_root() {
  prepare_environment();
  return g_root;
}

fs::path make_temp_dir(const std::string& name) {
  static std::atomic<int> counter{0};
  fs::path dir = temp_root() / "dirs" / (name + "-" + std::to_string(counter++));
  fs::create_directories(dir);
  return dir;
}

fs::path bin_data_file(const std::string& relative) { return fs::path(KALVORO_BIN_DIR) / relative; }

fs::path fixture_file(const std::string& relative) { return fs::path(KALVORO_FIXTURE_DIR) / relative; }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

double leading_number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '+')) text.remove_prefix(1);
  double value = 0.0;
  // from_chars accepts no leading plus, hence the trimming above. It stops at the first character
  // that does not fit and leaves the 0 when there is no number.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

namespace {

bool set_immutable(const fs::path& path, bool immutable) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // Only the immutable bit changes; the flags just read keep the file's other attributes.
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace

ScopedImmutableFile::ScopedImmutableFile(const fs::path& path) : path_(path), active_(set_immutable(path, true)) {}

ScopedImmutableFile::~ScopedImmutableFile() {
  if (active_) set_immutable(path_, false);
}

}  // namespace kalvoro::test
