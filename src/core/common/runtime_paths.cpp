/*
 * Builds the program's folders from environment variables and the executable's link, falling back
 * to the working folder; nothing here creates a folder or checks that one exists.
 */
#include "core/common/runtime_paths.h"

#include <cstdlib>
#include <system_error>

namespace kalvoro {

namespace fs = std::filesystem;

fs::path home_dir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home);
  // With an error_code a failure gives an empty path instead of an exception.
  std::error_code ec;
  return fs::current_path(ec);
}

fs::path documents_dir() { return home_dir() / "Documents"; }

fs::path runtime_data_dir() {
  const char* appdata = std::getenv("APPDATA");
  if (appdata && *appdata) return fs::path(appdata) / "Kalvoro";
  return home_dir() / "Kalvoro";
}

fs::path program_dir() {
  std::error_code ec;
  // This link exists on Linux; where it can't be read, the working folder stands in.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !exe.empty()) return exe.parent_path();
  return fs::current_path(ec);
}

fs::path data_file(std::string_view relative) { return program_dir() / fs::path(std::string(relative)); }

}  // namespace kalvoro
