// The item road of the structure window on a project of 2,000 items of every structural
// type: the commit plan against the stored items, one commit (plan, write, reload of the
// whole project, templates and drafts) and the reload alone, reported per item; and one
// commit of the architecture window into a project of 2,000 architecture items.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <QCoreApplication>

#include "architecture_bench_project.h"
#include "bench_goal.h"
#include "bench_workspace.h"
#include "core/store/database.h"
#include "ui/architecture/architecture_main_window.h"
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
  ~Road() { delete window; }

  static Road& get() { return kalvoro::bench::kept_scene<Road>(); }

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

// The architecture window on its own project of 2,000 items in the same store: sketched
// masonry walls and ceilings, each its own family, so the family template store holds
// 2,000 templates.
struct ArchitectureRoad {
  ArchitectureRoad() {
    Road& road = Road::get();
    project_id = road.db->create_project("Bench architecture", "-", std::nullopt, "architecture");
    for (int i = 0; i < kProjectItems; ++i) {
      if (i % 2 == 0) {
        road.db->add_item(project_id, "masonry_wall", kalvoro::bench::architecture_wall_payload(i / 2));
      } else {
        const std::string n = std::to_string(i / 2);
        road.db->add_item(project_id, "ceiling",
                          {{"ceilMark", "CL-" + n}, {"ceilFloor", "Lantai 1"}, {"ceilType", "Gypsum Board"},
                           {"ceilLength", 4.0}, {"ceilWidth", 5.0}, {"ceilWaste", 5}});
      }
    }
    window = MainWindow::create<kalvoro::ui::ArchitectureMainWindow>(kalvoro::ui::WindowStart::for_routing);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1400, 900);
    window->show();
    window->load_project(project_id);
    window->get_form("masonry_wall");  // the committing form exists, as after a user's INPUT
    QCoreApplication::processEvents();
  }

  ~ArchitectureRoad() { delete window; }

  // Kept after the structure road it is made in, so released before it.
  static ArchitectureRoad& get() { return kalvoro::bench::kept_scene<ArchitectureRoad>(); }

  long long project_id = 0;
  kalvoro::ui::ArchitectureMainWindow* window = nullptr;
};

// The user's whole action: one commit of a wall into the project (an update of the stored
// wall: alternating waste) until the window has painted itself again.
void BM_ArchitectureCommitOneItemInto2000UntilRepainted(benchmark::State& state) {
  ArchitectureRoad& road = ArchitectureRoad::get();
  int round = 0;
  for (auto _ : state) {
    Json payload = kalvoro::bench::architecture_wall_payload(0);
    payload["mwWaste"] = (++round % 2) ? 6 : 5;
    road.window->on_item_added(payload);
    QCoreApplication::processEvents();
    road.window->repaint();
  }
  per_item_counters(state, road.window->architecture_items().size());
}
BENCHMARK(BM_ArchitectureCommitOneItemInto2000UntilRepainted)->Unit(benchmark::kMillisecond);

}  // namespace
