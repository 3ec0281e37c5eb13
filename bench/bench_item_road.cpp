// The item road of the structure window on a project of 2,000 items of every structural
// type: the commit plan against the stored items, one commit (plan, write, reload of the
// whole project, templates and drafts) and the reload alone, reported per item.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_goal.h"
#include "bench_workspace.h"
#include "core/store/database.h"
#include "ui/shell/main_window.h"
#include "ui/shell/smart_commit_helpers.h"

namespace {

using kalvoro::ItemRecord;
using kalvoro::Json;
using kalvoro::ui::MainWindow;

constexpr int kProjectItems = 2000;

using kalvoro::bench::payload_of;

// One headless application, store and window for the whole run, in a private folder.
struct Road : kalvoro::bench::HeadlessWorkspace {
  Road() : HeadlessWorkspace("road", kProjectItems) {
    window = MainWindow::create<MainWindow>(kalvoro::ui::WindowStart::for_routing);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->load_project(project_id);
  }

  static Road& get() {
    static Road road;
    return road;
  }

  MainWindow* window = nullptr;
};

void per_item_counters(benchmark::State& state, std::size_t items) {
  state.counters["items"] = static_cast<double>(items);
  state.counters["time_per_item"] = benchmark::Counter(
      static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CommitPlanAgainst2000Items(benchmark::State& state) {
  Road& road = Road::get();
  const std::vector<ItemRecord> items = road.db->get_items(road.project_id);
  Json changed = payload_of("beam", 999);
  changed["beamWidth"] = 0.3;
  for (auto _ : state) {
    auto plan = kalvoro::ui::resolve_smart_commit_action(items, "beam", changed);
    benchmark::DoNotOptimize(plan);
  }
  per_item_counters(state, items.size());
}
BENCHMARK(BM_CommitPlanAgainst2000Items)->Unit(benchmark::kMillisecond);

// The family template pass that opens every reload, on its own.
void BM_SyncFamilyTemplatesOf2000Items(benchmark::State& state) {
  Road& road = Road::get();
  const std::vector<ItemRecord> items = road.db->get_items(road.project_id);
  for (auto _ : state) road.window->_sync_family_templates_from_items(items);
  per_item_counters(state, items.size());
}
BENCHMARK(BM_SyncFamilyTemplatesOf2000Items)->Unit(benchmark::kMillisecond);

void BM_ReloadProjectOf2000Items(benchmark::State& state) {
  Road& road = Road::get();
  std::size_t results = 0;
  qsizetype issues = 0;
  for (auto _ : state) {
    issues = road.window->load_items().size();
    results = road.window->current_items().size();
  }
  per_item_counters(state, results + static_cast<std::size_t>(issues));
  state.counters["load_issues"] = static_cast<double>(issues);
}
BENCHMARK(BM_ReloadProjectOf2000Items)->Unit(benchmark::kMillisecond);

// One user commit: the plan, the write and the reload of the whole project. Alternating
// widths keep every commit an update of the same stored beam.
void BM_CommitOneItemInto2000(benchmark::State& state) {
  Road& road = Road::get();
  int round = 0;
  for (auto _ : state) {
    Json payload = payload_of("beam", 0);
    payload["beamWidth"] = (++round % 2) ? 0.3 : 0.25;
    road.window->on_item_added(payload);
  }
  per_item_counters(state, road.window->current_items().size());
  kalvoro::bench::set_goal(state, "≤ 30 ms");
}
BENCHMARK(BM_CommitOneItemInto2000)->Unit(benchmark::kMillisecond);

}  // namespace
