// Recomputing 500 stacked columns as the item road does: one grid sketch holds them
// all (every payload carries the whole sketch), the families are normalised together
// and every column is computed from its normalised payload. The payloads are read as the
// store reads them; the same payloads built in memory have to have their sketches compared.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/engine/calculator.h"
#include "core/engine/column_sources.h"
#include "core/store/payload_reader.h"

namespace {

using kalvoro::Json;
using namespace kalvoro::engine;

Json stack_level(const std::string& from, const std::string& to, int bars, int dia) {
  return Json{{"from_level", from}, {"to_level", to},        {"height", 3.5},
              {"width", 0.4},       {"depth", 0.5},          {"main_bar", bars},
              {"main_dia", dia},    {"support_tie_dia", 10}, {"support_tie_space", 100},
              {"mid_tie_dia", 10},  {"mid_tie_space", 150},  {"hook_dia", 10},
              {"hook_count_x", 1},  {"hook_count_y", 1}};
}

// 25 families of 20 columns, each a three-level stack that drops bars and changes
// diameter on the way up.
std::vector<Json> make_project(int count, bool with_sketch) {
  Json rows = Json::array();
  for (int i = 0; i < count; ++i) {
    const std::string family = "C-" + std::to_string(1 + i % 25);
    rows.push_back(Json{{"column_id", "column-" + std::to_string(i + 1)},
                        {"colBaseMark", family},
                        {"colMark", family + "-" + std::to_string(1 + i / 25)},
                        {"colGrid", "G" + std::to_string(i)},
                        {"colQty", 1},
                        {"width", 0.4},
                        {"depth", 0.5},
                        {"total_height", 10.5},
                        {"segments", Json::array({stack_level("GF", "LT1", 12, 19), stack_level("LT1", "LT2", 8, 19),
                                                  stack_level("LT2", "LT3", 8, 16)})}});
  }
  std::vector<Json> payloads;
  payloads.reserve(count);
  for (const Json& row : rows) {
    Json payload = row;
    payload["colSegments"] = row["segments"];
    payload.erase("segments");
    if (with_sketch) payload["colSketchColumns"] = rows;
    payloads.push_back(std::move(payload));
  }
  return payloads;
}

enum class Sketch { none, read_by_the_store, built_in_memory };

void run(benchmark::State& state, Sketch sketch) {
  std::vector<Json> project = make_project(static_cast<int>(state.range(0)), sketch != Sketch::none);
  // The item road's payloads come from the store, whose read numbers the sketch rows it
  // read from one text; payloads built in memory carry no such proof and are compared.
  std::vector<std::size_t> proven;
  if (sketch == Sketch::read_by_the_store) {
    kalvoro::store::PayloadReader reader;
    for (Json& payload : project) {
      std::vector<kalvoro::SharedPayloadValue> shared;
      payload = *reader.read(payload.dump(), shared);
      proven.push_back(shared.empty() ? kUnprovenSketch : shared.front().number);
    }
  }
  Calculator calculator;
  for (auto _ : state) {
    // The item road owns the payloads it has just read and moves them in.
    state.PauseTiming();
    std::vector<Json> payloads = project;
    state.ResumeTiming();
    // Each column is computed at the row its normalisation found, as the item road does.
    std::vector<std::size_t> rows;
    std::vector<Json> sources = normalize_column_group_sources(calculator, std::move(payloads), proven, nullptr, &rows);
    std::vector<CalculationResult> results;
    results.reserve(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) results.push_back(calculator.calculate_column(sources[i], rows[i]));
    benchmark::DoNotOptimize(results);
    // Freeing what was built is not part of resolving it: with the sketch, every payload
    // still holds the whole sketch, as the item road keeps it.
    state.PauseTiming();
    results.clear();
    sources.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StackedColumnsFromOneSketch(benchmark::State& state) { run(state, Sketch::read_by_the_store); }
void BM_StackedColumnsFromOneSketchBuiltInMemory(benchmark::State& state) { run(state, Sketch::built_in_memory); }
void BM_StackedColumnsWithoutSketch(benchmark::State& state) { run(state, Sketch::none); }

// One very tall stack, in three shapes: bar counts that rise one bar per level, that fall
// one bar per level, and that rise and fall with a diameter change every tenth level. Its
// cost should grow in step with the levels.
enum class StackShape { rising, falling, mixed };

void tall_stack(benchmark::State& state, StackShape shape) {
  const int count = static_cast<int>(state.range(0));
  Json levels = Json::array();
  for (int i = 0; i < count; ++i) {
    int bars = 8 + 4 * (i % 4 == 3 ? 1 : i % 4);
    int dia = (i / 10) % 2 == 0 ? 19 : 16;
    if (shape == StackShape::rising) bars = 4 + i, dia = 19;
    if (shape == StackShape::falling) bars = 4 + count - i, dia = 19;
    levels.push_back(stack_level("L" + std::to_string(i), "L" + std::to_string(i + 1), bars, dia));
  }
  const Json payload = {{"colMark", "C-TINGGI"}, {"colQty", 1}, {"colSegments", levels}};
  Calculator calculator;
  for (auto _ : state) benchmark::DoNotOptimize(calculator.calculate_column(payload));
  state.SetComplexityN(count);
}

void BM_TallColumnStackRising(benchmark::State& state) { tall_stack(state, StackShape::rising); }
void BM_TallColumnStackFalling(benchmark::State& state) { tall_stack(state, StackShape::falling); }
void BM_TallColumnStackMixed(benchmark::State& state) { tall_stack(state, StackShape::mixed); }

BENCHMARK(BM_StackedColumnsFromOneSketch)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StackedColumnsFromOneSketchBuiltInMemory)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StackedColumnsWithoutSketch)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TallColumnStackRising)->RangeMultiplier(4)->Range(250, 4000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TallColumnStackFalling)->RangeMultiplier(4)->Range(250, 4000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TallColumnStackMixed)->RangeMultiplier(4)->Range(250, 16000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
