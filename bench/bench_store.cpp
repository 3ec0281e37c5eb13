// Project store throughput: items written one operation at a time (each its own
// connection and commit, as the workspace does) and read back in one call.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/store/database.h"

namespace {

namespace fs = std::filesystem;
using kalvoro::Database;
using kalvoro::Json;

// Times the project store on a database in a fresh temporary folder. One benchmark adds 10,000
// beams and lists them; the other imports 2,000 beams once and times only the listing. Both get
// their folder from temp_store, where mkdtemp rewrites the X's of the pattern in place, and both
// remove the database's parent folder at the end.
fs::path temp_store(const char* name) {
  std::string pattern = (fs::temp_directory_path() / "kalvoro-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return fs::path(pattern) / name;
}

Json beam_payload(int index) {
  return {{"beamMark", "B-" + std::to_string(index)}, {"beamFloor", "Lt. 2"}, {"beamWidth", 0.25},
          {"beamHeight", 0.5}, {"beamLength", 4.5}, {"beamQty", 1}, {"beamMainTop", 3}, {"beamMainBottom", 3},
          {"beamMainDia", 16}, {"beamStirrupDia", 10}, {"beamConcrete", "K250"}};
}

void BM_AddAndList10000Items(benchmark::State& state) {
  fs::path path = temp_store("add.db");
  Database db(path.string());
  for (auto _ : state) {
    // Creating the project is part of the timing. A new project for each iteration keeps the list
    // at exactly 10,000 items, which the size check below relies on.
    long long project = db.create_project("Bench");
    for (int i = 0; i < 10000; ++i) db.add_item(project, "beam", beam_payload(i));
    auto items = db.get_items(project);
    benchmark::DoNotOptimize(items.data());
    if (items.size() != 10000) state.SkipWithError("wrong item count");
  }
  fs::remove_all(path.parent_path());
}
BENCHMARK(BM_AddAndList10000Items)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GetItemsOf2000(benchmark::State& state) {
  fs::path path = temp_store("load.db");
  Database db(path.string());
  Json items = Json::array();
  for (int i = 0; i < 2000; ++i) items.push_back({{"element_type", "beam"}, {"data", beam_payload(i)}});
  // One import fills the project before the loop starts, so the loop measures reading alone.
  long long project = db.import_project_from_payload({{"project", {{"name", "Bench"}}}, {"items", items}});
  for (auto _ : state) {
    auto loaded = db.get_items(project);
    benchmark::DoNotOptimize(loaded.data());
  }
  fs::remove_all(path.parent_path());
}
BENCHMARK(BM_GetItemsOf2000)->Unit(benchmark::kMillisecond);

}  // namespace
