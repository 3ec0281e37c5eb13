// INPUT of the column tab for sketched columns (families of four, three levels each): the
// form alone for 200 columns (validation and the 200 items, each carrying the whole
// sketch), and the whole road through the structure window, where every item is
// committed, the project reloaded and recomputed and the form's draft re-applied before
// the next one goes out. Every stored column item carries the whole sketch, so each
// commit reads all of them again: the road grows with the cube of the column count and
// is measured at 25 and 50 columns.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_workspace.h"
#include "ui/forms/column_form.h"
#include "ui/shell/main_window.h"

namespace {

using kalvoro::Json;
using kalvoro::ui::BaseForm;
using kalvoro::ui::ColumnForm;
using kalvoro::ui::MainWindow;

constexpr int kColumns = 200;

Json level(const char* from, const char* to) {
  return {{"from_level", from},       {"to_level", to},        {"height", 3.0},         {"width", 0.4},
          {"depth", 0.5},             {"main_bar", 8},         {"main_dia", 16},        {"support_tie_dia", 10},
          {"support_tie_space", 100}, {"mid_tie_dia", 10},     {"mid_tie_space", 150},  {"hook_dia", 10},
          {"hook_count_x", 0},        {"hook_count_y", 0},     {"hook_support_space", 100},
          {"hook_mid_space", 150}};
}

Json sketch_of(int columns) {
  Json rows = Json::array();
  for (int i = 0; i < columns; ++i) {
    rows.push_back({{"column_id", "column-" + std::to_string(i + 1)},
                    {"colBaseMark", "C-" + std::to_string(i / 4 + 1)},
                    {"node_axes", {i % 20, 20 + i / 20}},
                    {"width", 0.4},
                    {"depth", 0.5},
                    {"total_height", 9.0},
                    {"segments", Json::array({level("GF", "LT1"), level("LT1", "LT2"), level("LT2", "LT3")})}});
  }
  Json x_axes = Json::array();
  for (int i = 0; i < 20; ++i) x_axes.push_back(i * 6.0);
  return {{"x_axes", x_axes}, {"y_axes", {0.0, 6.0}}, {"columns", rows}, {"summary", {{"column_count", columns}}}};
}

struct Bench : kalvoro::bench::HeadlessWorkspace {
  Bench() : HeadlessWorkspace("column-input", 0) {
    window = MainWindow::create<MainWindow>(kalvoro::ui::WindowStart::for_routing);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  ~Bench() { delete window; }
  static Bench& get() { return kalvoro::bench::kept_scene<Bench>(); }
  MainWindow* window = nullptr;
};

void BM_ColumnFormInputOf200Columns(benchmark::State& state) {
  Bench::get();
  ColumnForm* form = BaseForm::create<ColumnForm>();
  form->_apply_column_sketch_payload(sketch_of(kColumns));
  std::size_t emitted = 0;
  QObject::connect(form, &BaseForm::item_added, form, [&](const Json&) { ++emitted; });
  for (auto _ : state) benchmark::DoNotOptimize(form->on_add_clicked());
  state.counters["items"] = static_cast<double>(emitted) / static_cast<double>(state.iterations());
  delete form;
}
BENCHMARK(BM_ColumnFormInputOf200Columns)->Unit(benchmark::kMillisecond);

void BM_ColumnInputThroughTheWindow(benchmark::State& state) {
  Bench& bench = Bench::get();
  const int columns = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const long long project = bench.db->create_project("Kolom " + std::to_string(state.iterations()));
    bench.window->load_project(project);
    auto* form = dynamic_cast<ColumnForm*>(bench.window->get_form("column"));
    form->_apply_column_sketch_payload(sketch_of(columns));
    state.ResumeTiming();
    benchmark::DoNotOptimize(form->on_add_clicked());
  }
}
BENCHMARK(BM_ColumnInputThroughTheWindow)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
