// The item road of the structure window on a project of 2,000 items of every structural
// type: the commit plan against the stored items, one commit (plan, write, reload of the
// whole project, templates and drafts) and the reload alone, reported per item; one
// commit of the architecture window into a project of 2,000 architecture items; and, in
// both windows, the user's first commit after opening the project. The structure window's
// commits are the press of INPUT in the beam sketch workspace, where a user commits a beam.
#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QPushButton>

#include "architecture_bench_project.h"
#include "bench_goal.h"
#include "bench_workspace.h"
#include "canvas_bench_app.h"
#include "core/geometry/beam_sketch_rows.h"
#include "core/store/database.h"
#include "ui/architecture/architecture_main_window.h"
#include "ui/forms/base_form.h"
#include "ui/forms/beam_form.h"
#include "ui/shell/family_template_manager.h"
#include "ui/shell/main_window.h"
#include "ui/shell/smart_commit_helpers.h"
#include "ui/sketches/beam_sketch_dialog.h"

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
    window->get_form("beam");  // the committing form exists, as after a user's INPUT
    // Shown, as a user's window is, so that a commit's repaint paints it.
    window->resize(1400, 900);
    window->show();
    QCoreApplication::processEvents();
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

// The form that commits in a window's road, holding the payload of the next round as a
// user's entry leaves it, and painted so, before the press is timed.
template <class Window>
kalvoro::ui::BaseForm* form_holding(Window* window, const char* form_key, const Json& payload) {
  kalvoro::ui::BaseForm* form = window->get_form(form_key);
  if (!form || !form->btn_add) throw std::runtime_error("the committing form has no INPUT button");
  form->restore_draft_data(payload);
  QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
  return form;
}

// The timed part of a commit, on its own so that a profile can be taken of it alone
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*press_input_until_repainted*'):
// the user's press of the form's INPUT button (the slot its click runs: the form's checks,
// its payload and the commit), every event it leaves (events posted while one pass
// delivers wait for the next pass) and the window's full repaint.
template <class Window>
[[gnu::noinline]] void press_input_until_repainted(Window* window, kalvoro::ui::BaseForm* form) {
  form->btn_add->click();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
  window->repaint();
}

// The same for the beam, which a user commits from its sketch workspace: the press of the
// workspace's INPUT (its payload, the form taking it, the commit, the workspace's own
// bookkeeping and its box "Data tersimpan", answered by the responder), every event it
// leaves, and the full repaint of both windows it changed: the workspace the user pressed
// in and the main window beside it.
[[gnu::noinline]] void press_input_until_repainted(MainWindow* window, kalvoro::ui::BeamSketchDialog* workspace) {
  workspace->save_top_btn->click();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
  workspace->repaint();
  window->repaint();
}

// Whether the round's press stored the payload's value: a press that met a check or a
// failure commits nothing, and a benchmark of it would time no commit. Returns the stored
// item's data.
Json expect_stored(kalvoro::Database& store, long long project_id, const char* type, const char* mark_key,
                   const Json& payload, const char* changed_key) {
  for (const ItemRecord& item : *store.get_items_view(project_id)) {
    if (item.element_type != type || item.data.value(mark_key, Json()) != payload.at(mark_key)) continue;
    if (item.data.value(changed_key, Json()) == payload.at(changed_key)) return item.data;
  }
  throw std::runtime_error(std::string("the press of INPUT did not store the ") + type);
}

// One round's press, with the timing paused before and after: the form holding the round's
// payload, the timed press until repainted, and the check that it stored the payload.
template <class Window>
void timed_press(benchmark::State& state, Window* window, long long project_id, const char* form_key,
                 const char* mark_key, const char* changed_key, const Json& payload) {
  kalvoro::ui::BaseForm* form = form_holding(window, form_key, payload);
  state.ResumeTiming();
  press_input_until_repainted(window, form);
  state.PauseTiming();
  expect_stored(*Road::get().db, project_id, form_key, mark_key, payload, changed_key);
}

// The stored beam of a round as its workspace hands it to the form: one span drawn on two
// columns, alternating widths. The workspace is opened over it, and its width is the one
// typed for the round.
Json beam_round_payload(int round) {
  Json payload = payload_of("beam", 0);
  payload["beamWidth"] = (round % 2) ? 0.3 : 0.25;
  const double length = payload["beamLength"];
  Json nodes = Json::array();
  for (double at : {0.0, length}) {
    nodes.push_back({{"node_key", kalvoro::beam_sketch::_node_key(at, 0.0)}, {"support_type", "column"},
                     {"width_mm", 400}, {"depth_mm", 400}, {"axis", "x"}});
  }
  payload["beamSketchSegments"] = Json::array({{{"start_x", 0.0}, {"start_y", 0.0}, {"end_x", length},
                                                {"end_y", 0.0}, {"length_m", length}, {"beam_mark", "B-0"}}});
  payload["beamSketchSupportNodes"] = std::move(nodes);
  payload["beamSketchSummary"] = {{"beamMark", "B-0"}, {"segmentCount", 1}, {"totalLength", length},
                                  {"concreteClearLength", length - 0.4}, {"formworkLength", length - 0.4},
                                  {"missingSupportNodeProps", 0}};
  return payload;
}

// The beam workspace of the window's beam form, holding the round's beam as the user leaves
// it before pressing INPUT, painted so. A window whose form has no workspace open has it
// opened as a user does, by the form's button, over the drawn beam the form keeps (seeded
// from the round's payload: one span on two columns); an open one is kept as it stands.
// The round's width is then typed into the workspace's field. The workspace stands at the
// size of the window beside it, as on a user's screen: the headless screen it would be
// maximised to is smaller.
kalvoro::ui::BeamSketchDialog* workspace_holding(MainWindow* window, const Json& payload) {
  auto* form = dynamic_cast<kalvoro::ui::BeamForm*>(window->get_form("beam"));
  if (!form || !form->beamLayoutOpenBtn) throw std::runtime_error("the beam tab has no sketch workspace");
  if (!form->_beam_layout_window) {
    form_holding(window, "beam", payload);
    form->beamLayoutOpenBtn->click();
    if (!form->_beam_layout_window) throw std::runtime_error("the beam form opened no workspace");
    form->_beam_layout_window->setWindowState(Qt::WindowNoState);
    form->_beam_layout_window->resize(1400, 900);
  }
  kalvoro::ui::BeamSketchDialog* workspace = form->_beam_layout_window;
  workspace->tie_width_input->setValue(payload.at("beamWidth").get<double>() * 1000.0);
  QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
  workspace->repaint();
  window->repaint();
  return workspace;
}

// One round's press of the workspace's INPUT, with the timing paused before and after: the
// workspace holding the round's beam and the responder ready to answer its box with OK, the
// timed press until repainted, then the checks that the box said the beam was stored and
// that the store holds the round's width.
void timed_workspace_press(benchmark::State& state, MainWindow* window, long long project_id, const Json& payload) {
  Road& road = Road::get();
  kalvoro::ui::BeamSketchDialog* workspace = workspace_holding(window, payload);
  road.dialogs->clear();
  road.dialogs->push(kalvoro::ui::ScriptedAnswer::press(QMessageBox::Ok));
  state.ResumeTiming();
  press_input_until_repainted(window, workspace);
  state.PauseTiming();
  const kalvoro::ui::DialogRecord* box = road.dialogs->last();
  if (!box || box->text != "Data tersimpan" || !road.dialogs->script_errors().isEmpty()) {
    throw std::runtime_error("the workspace's INPUT did not end with its box \"Data tersimpan\"");
  }
  const Json stored = expect_stored(*road.db, project_id, "beam", "beamMark", payload, "beamWidth");
  if (stored.value("beamSketchSegments", Json::array()).size() != 1 ||
      stored.value("beamSketchSupportNodes", Json::array()).size() != 2) {
    throw std::runtime_error("the stored beam is not the workspace's span on two columns");
  }
}

// Closes the workspace a benchmark opened, so that the benchmarks after it run without it.
void close_workspace(MainWindow* window) {
  auto* form = dynamic_cast<kalvoro::ui::BeamForm*>(window->get_form("beam"));
  if (!form || !form->_beam_layout_window) return;
  form->_beam_layout_window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (form->_beam_layout_window) throw std::runtime_error("the beam workspace did not close");
}

// One user commit, from the press of INPUT in the beam workspace: the workspace's payload
// and bookkeeping, the plan, the write, the reload of the whole project and the repaint.
// Alternating widths keep every commit an update of the same stored beam.
void BM_CommitOneItemInto2000UntilRepainted(benchmark::State& state) {
  Road& road = Road::get();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    timed_workspace_press(state, road.window, road.project_id, beam_round_payload(++round));
    state.ResumeTiming();
  }
  close_workspace(road.window);
  per_item_counters(state, road.window->current_items().size());
  // The press repaints the workspace's sketch, on the threads a sketch paints on.
  kalvoro::bench::set_goal(state, "≤ 30 ms", kalvoro::bench::paint_threads_note());
}
BENCHMARK(BM_CommitOneItemInto2000UntilRepainted)->Unit(benchmark::kMillisecond);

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

// The stored wall as its workspace hands it to the form for INPUT (each segment with its
// length, as the workspace writes it), alternating waste.
Json wall_round_payload(int round) {
  Json payload = kalvoro::bench::architecture_wall_payload(0);
  for (Json& segment : payload["mwSketchSegments"]) {
    segment["length_m"] = std::hypot(segment["end_x"].get<double>() - segment["start_x"].get<double>(),
                                     segment["end_y"].get<double>() - segment["start_y"].get<double>());
  }
  payload["mwWaste"] = (round % 2) ? 6 : 5;
  return payload;
}

// The user's whole action: the press of INPUT that commits one wall into the project (an
// update of the stored wall: alternating waste) until the window has painted itself again.
void BM_ArchitectureCommitOneItemInto2000UntilRepainted(benchmark::State& state) {
  ArchitectureRoad& road = ArchitectureRoad::get();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    timed_press(state, road.window, road.project_id, "masonry_wall", "mwMark", "mwWaste", wall_round_payload(++round));
    state.ResumeTiming();
  }
  per_item_counters(state, road.window->architecture_items().size());
}
BENCHMARK(BM_ArchitectureCommitOneItemInto2000UntilRepainted)->Unit(benchmark::kMillisecond);

// The user's first commit after opening the project, from the press of INPUT until the
// windows are repainted. Each round starts as a new program does: another writer has
// changed the family template store since (one template's time), so that neither the
// templates nor the items this process read before are kept; then it opens the project anew
// in a new window, shown and painted with the committing form made, as the user's open
// leaves it (the open is its own action, outside the timing), the user's entry made (in
// the structure window, the beam workspace opened from its form and holding the drawn beam;
// in the architecture window, the form holding the wall), and times the press of INPUT
// that commits it (an update of the stored item: alternating values), its events and the
// repaint.
void change_templates_from_another_connection(kalvoro::Database& store, int round) {
  std::string text = store.get_setting_text(kalvoro::ui::FAMILY_TEMPLATES_KEY).value_or("");
  const std::string field = std::string("\"") + kalvoro::ui::FAMILY_UPDATED_AT_FIELD + "\":\"";
  const std::size_t at = text.rfind(field);
  if (at == std::string::npos) throw std::runtime_error("the template store holds no template");
  text.replace(at + field.size(), 19, round % 2 ? "2000-01-01T00:00:01" : "2000-01-01T00:00:02");
  SQLite::Database other = store._connection();
  SQLite::Statement write(other, "UPDATE app_settings SET value = ? WHERE key = ?");
  write.bind(1, text);
  write.bind(2, kalvoro::ui::FAMILY_TEMPLATES_KEY);
  write.exec();
}

// `press(window, round)` makes the round's entry and times its press, as timed_press does;
// `note` says how it ran.
template <class Window, class Press>
void time_first_commit_after_opening(benchmark::State& state, long long project_id, const char* form_key,
                                     const Press& press, const std::string& note = {}) {
  int round = 0;
  std::size_t results = 0;
  for (auto _ : state) {
    state.PauseTiming();
    change_templates_from_another_connection(*Road::get().db, round);
    auto* window = MainWindow::create<Window>(kalvoro::ui::WindowStart::for_routing);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1400, 900);
    window->show();
    window->load_project(project_id);
    window->get_form(form_key);
    QCoreApplication::processEvents();
    window->repaint();
    // What the open leaves for after its paint, until no event is left: a user's commit
    // comes long after. Events posted while one pass delivers wait for the next pass, so a
    // single pass would leave some of the open (another window's repaint too) in the
    // timing.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
    press(window, ++round);
    results = window->item_result_count();
    delete window;  // its forms close their workspaces
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  per_item_counters(state, results);
  kalvoro::bench::set_goal(state, "≤ 30 ms", note);
}

void BM_FirstCommitAfterOpeningInto2000UntilRepainted(benchmark::State& state) {
  const long long project_id = Road::get().project_id;
  time_first_commit_after_opening<MainWindow>(state, project_id, "beam", [&](MainWindow* window, int round) {
    timed_workspace_press(state, window, project_id, beam_round_payload(round));
  }, kalvoro::bench::paint_threads_note());
}
BENCHMARK(BM_FirstCommitAfterOpeningInto2000UntilRepainted)->Unit(benchmark::kMillisecond)->Iterations(10);


void BM_ArchitectureFirstCommitAfterOpeningInto2000UntilRepainted(benchmark::State& state) {
  const long long project_id = ArchitectureRoad::get().project_id;
  time_first_commit_after_opening<kalvoro::ui::ArchitectureMainWindow>(
      state, project_id, "masonry_wall", [&](kalvoro::ui::ArchitectureMainWindow* window, int round) {
        timed_press(state, window, project_id, "masonry_wall", "mwMark", "mwWaste", wall_round_payload(round));
      });
}
BENCHMARK(BM_ArchitectureFirstCommitAfterOpeningInto2000UntilRepainted)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
