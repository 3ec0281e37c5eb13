// Start-up to the first painted window, the whole process: the program's own entry point
// (see startup_probe_exit.cpp) started on an empty store and on a store whose last project
// holds 2,000 structural items. Each start is paired with a start of the floor, a process
// that only shows an empty main window in the program's theme, so that the ratio holds on
// a busy machine whose speed swings; forty pairs keep one disturbed start from moving it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_goal.h"
#include "bench_workspace.h"
#include "core/common/runtime_paths.h"
#include "core/store/database.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kProjectItems = 2000;
constexpr double kGoalOverFloor = 1.5;

// A private data folder for the started processes, with its store already created.
struct DataFolder {
  explicit DataFolder(int items) {
    std::string pattern = (fs::temp_directory_path() / "kalvoro-bench-startup-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    kalvoro::Database store((fs::path(root) / "Kalvoro" / "dvk.db").string());
    if (items > 0) {
      const long long project = store.create_project("Bench " + std::to_string(items));
      for (int i = 0; i < items; ++i) {
        const std::string type = kalvoro::bench::kTypes[i % std::size(kalvoro::bench::kTypes)];
        store.add_item(project, type, kalvoro::bench::payload_of(type, i));
      }
      store.set_setting("last_project_id", project);
    }
  }
  ~DataFolder() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  std::string root;
};

// Seconds from starting the program to its end; it ends when its first window is painted.
double run_to_first_paint(const std::string& program, const DataFolder& folder) {
  std::vector<std::string> environment = {"APPDATA=" + folder.root, "HOME=" + folder.root,
                                          "QT_QPA_PLATFORM=offscreen"};
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (text.rfind("APPDATA=", 0) && text.rfind("HOME=", 0) && text.rfind("QT_QPA_PLATFORM=", 0)) {
      environment.push_back(text);
    }
  }
  std::vector<char*> envp;
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::string name = program;
  char* argv[] = {name.data(), nullptr};

  // Qt's notes on the missing runtime folder would interleave with the table.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int started = posix_spawn(&child, program.c_str(), &quiet, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (started != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  waitpid(child, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(program + " failed");
  return std::chrono::duration<double>(end - start).count();
}

void time_startup(benchmark::State& state, int items) {
  const std::string program = (kalvoro::program_dir() / "startup_probe").string();
  const std::string floor = (kalvoro::program_dir() / "startup_floor_probe").string();
  const DataFolder folder(items);
  try {
    run_to_first_paint(program, folder);  // the first start after creating the store
    double program_seconds = 0.0;
    double floor_seconds = 0.0;
    for (auto _ : state) {
      const double seconds = run_to_first_paint(program, folder);
      state.SetIterationTime(seconds);
      program_seconds += seconds;
      floor_seconds += run_to_first_paint(floor, folder);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floor_seconds / runs * 1e3;
    state.counters["over_floor"] = program_seconds / floor_seconds;
    kalvoro::bench::set_goal(state, "≤ 1.5 × an empty window (" + fmt::format("{:.1f}", kGoalOverFloor * floor_seconds / runs * 1e3) + " ms)",
                             "whole process");
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

void BM_StartupToFirstPaintedWindowOnEmptyStore(benchmark::State& state) { time_startup(state, 0); }
BENCHMARK(BM_StartupToFirstPaintedWindowOnEmptyStore)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstPaintedWindowWithLastProjectOf2000Items(benchmark::State& state) {
  time_startup(state, kProjectItems);
}
BENCHMARK(BM_StartupToFirstPaintedWindowWithLastProjectOf2000Items)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
