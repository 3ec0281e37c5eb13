// Closing the structure window with a project of 2,000 items open: the close handler (the
// forms' drafts written to the store) and the window taken down, as a user closing the
// program waits for it. The window is built and the project loaded outside the timing.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QPointer>
#include <QTabWidget>

#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/store/database.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/shell/main_window.h"

namespace {

namespace fs = std::filesystem;
using kalvoro::Database;
using kalvoro::Json;
using kalvoro::ui::MainWindow;

constexpr int kProjectItems = 2000;

Json payload_of(const std::string& type, int index) {
  const std::string n = std::to_string(index);
  if (type == "beam") {
    return {{"beamMark", "B-" + n}, {"beamFloor", "Lt 2"}, {"beamLength", 6.5}, {"beamWidth", 0.25},
            {"beamHeight", 0.5}, {"beamConcrete", "K250"}};
  }
  if (type == "column") {
    return {{"colMark", "C-" + std::to_string(index / 4) + "-" + std::to_string(index % 4 + 1)},
            {"colWidth", 0.4}, {"colDepth", 0.4}, {"colHeight", 3.5}};
  }
  if (type == "slab") return {{"slabMark", "S-" + n}, {"slabLength", 6.0}, {"slabWidth", 4.0}};
  if (type == "footing") return {{"footMark", "F-" + n}};
  if (type == "tiebeam") return {{"tieMark", "TB-" + n}, {"tieLength", 5.0}};
  return {{"wallMark", "W-" + n}};
}

const char* const kTypes[] = {"beam", "beam", "column", "column", "slab", "footing", "tiebeam", "wall"};

struct Closing {
  Closing() {
    std::string pattern = (fs::temp_directory_path() / "kalvoro-bench-close-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    ::setenv("APPDATA", root.c_str(), 1);
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    dialogs = std::make_unique<kalvoro::ui::ScriptedDialogResponder>();
    db = &kalvoro::get_database((fs::path(root) / "dvk.db").string());
    project_id = db->create_project("Bench 2000");
    for (int i = 0; i < kProjectItems; ++i) {
      const std::string type = kTypes[i % std::size(kTypes)];
      db->add_item(project_id, type, payload_of(type, i));
    }
  }

  static Closing& get() {
    static Closing closing;
    return closing;
  }

  // A window with the project loaded and the forms of the first `visited` tabs made, as
  // after a working session.
  MainWindow* open_window(int visited) const {
    MainWindow* window = MainWindow::create<MainWindow>(kalvoro::ui::WindowStart::for_routing);
    window->load_project(project_id);
    window->show();
    for (int index = 0; index < visited && index < window->element_tabs->count(); ++index) {
      window->element_tabs->setCurrentIndex(index);
      window->load_tab_form(index);
    }
    QCoreApplication::processEvents();
    return window;
  }

  int argc = 1;
  char name[8] = "bench";
  char* argv[2] = {name, nullptr};
  std::string root;
  std::unique_ptr<QApplication> app;
  std::unique_ptr<kalvoro::ui::ScriptedDialogResponder> dialogs;
  Database* db = nullptr;
  long long project_id = 0;
};

// Argument: how many tabs the user visited (1: only the first; 7: every structure tab).
void BM_CloseWindowWith2000ItemProject(benchmark::State& state) {
  Closing& closing = Closing::get();
  for (auto _ : state) {
    state.PauseTiming();
    QPointer<MainWindow> window = closing.open_window(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    window->close();
    // The window deletes itself on close, once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (window) throw std::runtime_error("the window outlived its close");
  }
}
BENCHMARK(BM_CloseWindowWith2000ItemProject)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
