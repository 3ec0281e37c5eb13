// Closing the structure window with a project of 2,000 items open: the close handler (the
// forms' drafts written to the store) and the window taken down, as a user closing the
// program waits for it. The window is built and the project loaded outside the timing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QTabWidget>

#include <stdexcept>

#include "bench_workspace.h"
#include "ui/shell/main_window.h"

namespace {

using kalvoro::ui::MainWindow;

constexpr int kProjectItems = 2000;

struct Closing : kalvoro::bench::HeadlessWorkspace {
  Closing() : HeadlessWorkspace("close", kProjectItems) { QApplication::setQuitOnLastWindowClosed(false); }

  static Closing& get() { return kalvoro::bench::kept_scene<Closing>(); }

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
