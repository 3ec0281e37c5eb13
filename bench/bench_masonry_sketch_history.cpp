// The undo history at scale: the workspace with a 1,000-segment chain (with a marker and a
// finish assignment per segment) takes its full history of 50 snapshots. Counters: the
// process's resident memory growth over the 50 snapshots and their size as JSON text.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

#include "segment_chain_fixture.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace {

using kalvoro::Json;
using kalvoro::ui::MasonrySketchDialog;
using kalvoro::ui::MasonrySketchOptions;

constexpr int kSegments = 1000;
constexpr int kSnapshots = 50;

class HistoryProbe : public MasonrySketchDialog {
 public:
  using MasonrySketchDialog::MasonrySketchDialog;
  using MasonrySketchDialog::_push_history;
};

double resident_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_FiftySnapshotsOfAThousandSegments(benchmark::State& state) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "bench";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  MasonrySketchOptions options;
  options.segments = kalvoro::bench::zigzag_chain_rows(kSegments);
  for (int i = 0; i < kSegments; ++i) {
    options.openings.push_back(Json{{"segment_index", i}, {"position_ratio", 0.5}});
    options.finish_assignments.push_back(Json{{"segment_index", i}, {"acian_enabled", true}});
  }
  std::unique_ptr<HistoryProbe> dialog(MasonrySketchDialog::create<HistoryProbe>(options));
  double growth_mb = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    dialog->_history.clear();
    const double before = resident_mb();
    state.ResumeTiming();
    for (int i = 0; i < kSnapshots; ++i) dialog->_push_history();
    benchmark::DoNotOptimize(dialog->_history.data());
    growth_mb = std::max(growth_mb, resident_mb() - before);
  }
  size_t bytes = 0;
  for (const Json& snapshot : dialog->_history) bytes += snapshot.dump().size();
  state.counters["peak_rss_growth_mb"] = growth_mb;
  state.counters["history_json_mb"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["peak_rss_mb"] = resident_mb();
}
BENCHMARK(BM_FiftySnapshotsOfAThousandSegments)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
