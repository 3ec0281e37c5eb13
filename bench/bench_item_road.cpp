// The item road of the structure window on a project of 2,000 items of every structural
// type: the commit plan against the stored items, one commit (plan, write, reload of the
// whole project, templates and drafts) and the reload alone, reported per item.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>

#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/store/database.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/shell/main_window.h"
#include "ui/shell/smart_commit_helpers.h"

namespace {

namespace fs = std::filesystem;
using kalvoro::Database;
using kalvoro::ItemRecord;
using kalvoro::Json;
using kalvoro::ui::MainWindow;

constexpr int kProjectItems = 2000;

Json payload_of(const std::string& type, int index) {
  const std::string n = std::to_string(index);
  if (type == "beam") {
    return {{"beamMark", "B-" + n}, {"beamFloor", "Lt 2"}, {"beamGrid", "A/" + n}, {"beamLength", 6.5},
            {"beamWidth", 0.25}, {"beamHeight", 0.5}, {"beamSupportTopBar", 3}, {"beamSupportTopDia", 16},
            {"beamMidBotBar", 3}, {"beamMidBotDia", 16}, {"beamMidTopBar", 2}, {"beamMidTopDia", 13},
            {"beamSupportBotBar", 2}, {"beamSupportBotDia", 13}, {"beamConcrete", "K250"}};
  }
  if (type == "tiebeam") return {{"tieMark", "TB-" + n}, {"tieFloor", "Lt 1"}, {"tieLength", 5.0}};
  if (type == "slab") {
    return {{"slabMark", "S-" + n}, {"slabFloor", "Lt 2"}, {"slabLength", 6.0}, {"slabWidth", 4.0},
            {"slabThick", 0.12}};
  }
  if (type == "column") {
    // Families of four members, normalised together on every reload.
    return {{"colMark", "C-" + std::to_string(index / 4) + "-" + std::to_string(index % 4 + 1)},
            {"colWidth", 0.4}, {"colDepth", 0.4}, {"colHeight", 3.5}, {"colFloor", "Lt 1"}};
  }
  if (type == "roundcolumn") return {{"roundColMark", "RC-" + n}, {"roundColDiameter", 0.4}};
  if (type == "footing") return {{"footMark", "F-" + n}, {"footFloor", "Dasar"}, {"footGrid", "B/" + n}};
  if (type == "wall") return {{"wallMark", "W-" + n}, {"wallFloor", "Lt 1"}};
  if (type == "retwall") return {{"retMark", "RW-" + n}, {"retFloor", "Dasar"}};
  return {{"stairsMark", "ST-" + n}, {"stairsFloor", "Lt 1"}};
}

const char* const kTypes[] = {"beam", "beam", "beam", "column", "column", "slab", "slab", "footing",
                              "tiebeam", "wall", "roundcolumn", "retwall", "stairs"};

// One headless application, store and window for the whole run, in a private folder.
struct Road {
  Road() {
    std::string pattern = (fs::temp_directory_path() / "kalvoro-bench-road-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    ::setenv("APPDATA", root.c_str(), 1);
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = std::make_unique<QApplication>(argc, argv);
    dialogs = std::make_unique<kalvoro::ui::ScriptedDialogResponder>();
    db = &kalvoro::get_database((fs::path(root) / "dvk.db").string());
    project_id = db->create_project("Bench 2000");
    for (int i = 0; i < kProjectItems; ++i) {
      const std::string type = kTypes[i % std::size(kTypes)];
      db->add_item(project_id, type, payload_of(type, i));
    }
    window = MainWindow::create<MainWindow>(kalvoro::ui::WindowStart::for_routing);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->load_project(project_id);
  }

  static Road& get() {
    static Road road;
    return road;
  }

  int argc = 1;
  char name[8] = "bench";
  char* argv[2] = {name, nullptr};
  std::string root;
  std::unique_ptr<QApplication> app;
  std::unique_ptr<kalvoro::ui::ScriptedDialogResponder> dialogs;
  Database* db = nullptr;
  long long project_id = 0;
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
}
BENCHMARK(BM_CommitOneItemInto2000)->Unit(benchmark::kMillisecond);

}  // namespace
