// The main of the benchmarks that build widgets (the sketch canvases, the forms, the
// workspace windows): the headless application lives on main's stack, so it outlives every
// kept scene and is gone before the exit-time statics of Qt's own.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <QApplication>

#include <vector>

#include "kept_scene.h"

namespace kalvoro::bench {

namespace {
std::vector<std::function<void()>>& releases() {
  static std::vector<std::function<void()>> kept;
  return kept;
}
}  // namespace

void release_before_the_application(std::function<void()> release) { releases().push_back(std::move(release)); }

}  // namespace kalvoro::bench

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int app_argc = 1;
  char name[] = "bench";
  char* app_argv[] = {name, nullptr};
  QApplication app(app_argc, app_argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& releases = kalvoro::bench::releases();
  while (!releases.empty()) {
    const auto release = std::move(releases.back());
    releases.pop_back();
    release();
  }
  return 0;
}
