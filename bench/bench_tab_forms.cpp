// The user's first click on a tab of the structure window, with a project of 2,000 items
// open: the press and release on the tab bar, the form the tab builds on its page, synced
// with the project, every event that leaves and the window's full repaint. The window is
// built, shown and loaded outside the timing, anew for each click, so that no form of the
// tab exists yet. And the opening of the sketch workspace of the beam and of the tie beam
// from their forms' buttons, until the workspace is painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>
#include <stdexcept>

#include "bench_workspace.h"
#include "ui/forms/beam_form.h"
#include "ui/forms/tie_beam_form.h"
#include "ui/shell/main_window.h"
#include "ui/sketches/beam_sketch_dialog.h"
#include "ui/sketches/tie_beam_workspace.h"

namespace {

using kalvoro::ui::MainWindow;

constexpr int kProjectItems = 2000;

struct Tabs : kalvoro::bench::HeadlessWorkspace {
  Tabs() : HeadlessWorkspace("tabs", kProjectItems) {}

  static Tabs& get() { return kalvoro::bench::kept_scene<Tabs>(); }
};

void send_mouse(QWidget* target, QEvent::Type type, const QPoint& at) {
  QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

// A new window, shown at a user's size, with the project loaded and no event left.
MainWindow* window_with_project(long long project_id) {
  auto* window = MainWindow::create<MainWindow>(kalvoro::ui::WindowStart::for_routing);
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->resize(1400, 900);
  window->show();
  window->load_project(project_id);
  QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
  return window;
}

// The user's click on the tab, until no event is left and the window is repainted.
[[gnu::noinline]] void click_tab_until_repainted(MainWindow* window, QTabBar* bar, int index) {
  const QPoint at = bar->tabRect(index).center();
  send_mouse(bar, QEvent::MouseButtonPress, at);
  send_mouse(bar, QEvent::MouseButtonRelease, at);
  QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
  window->repaint();
}

// Argument: the tab's place in the tab bar (the first tab's form is built with the window).
void BM_FirstClickOnATabUntilRepainted(benchmark::State& state) {
  const Tabs& tabs = Tabs::get();
  const int index = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    MainWindow* window = window_with_project(tabs.project_id);
    window->repaint();
    QTabBar* bar = window->element_tabs->tabBar();
    if (index >= bar->count()) throw std::runtime_error("the window has no such tab");
    state.SetLabel(bar->tabText(index).toStdString());
    state.ResumeTiming();
    click_tab_until_repainted(window, bar, index);
    state.PauseTiming();
    if (window->element_tabs->currentIndex() != index) throw std::runtime_error("the click did not open the tab");
    delete window;
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstClickOnATabUntilRepainted)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->Iterations(5);

// The user's click on the form's button that opens its sketch workspace: the workspace built
// over the form's element and shown, every event that leaves and its full paint.
[[gnu::noinline]] void open_workspace_until_painted(QPushButton* button, const std::function<QWidget*()>& opened) {
  const QPoint at = button->rect().center();
  send_mouse(button, QEvent::MouseButtonPress, at);
  send_mouse(button, QEvent::MouseButtonRelease, at);
  QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
  QWidget* workspace = opened();
  if (!workspace || !workspace->isVisible()) throw std::runtime_error("the button opened no workspace");
  workspace->repaint();
}

// Opens the workspace of one form of a window with the project loaded, each round anew: the
// workspace the round opened is closed outside the timing.
template <class Form>
void time_workspace_opening(benchmark::State& state, const char* form_key, QPushButton* Form::*button,
                            QWidget* (*opened)(Form*)) {
  const Tabs& tabs = Tabs::get();
  MainWindow* window = window_with_project(tabs.project_id);
  auto* form = dynamic_cast<Form*>(window->get_form(form_key));
  if (!form || !(form->*button)) throw std::runtime_error("the form has no workspace button");
  window->repaint();
  for (auto _ : state) {
    open_workspace_until_painted(form->*button, [&] { return opened(form); });
    state.PauseTiming();
    opened(form)->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (opened(form)) throw std::runtime_error("the workspace did not close");
    state.ResumeTiming();
  }
  delete window;
  QCoreApplication::processEvents();
}

void BM_OpeningTheBeamWorkspaceUntilPainted(benchmark::State& state) {
  time_workspace_opening<kalvoro::ui::BeamForm>(state, "beam", &kalvoro::ui::BeamForm::beamLayoutOpenBtn,
                                                [](kalvoro::ui::BeamForm* form) -> QWidget* {
                                                  return form->_beam_layout_window.data();
                                                });
}
BENCHMARK(BM_OpeningTheBeamWorkspaceUntilPainted)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpeningTheTieBeamWorkspaceUntilPainted(benchmark::State& state) {
  time_workspace_opening<kalvoro::ui::TieBeamForm>(state, "tiebeam", &kalvoro::ui::TieBeamForm::tieLayoutOpenBtn,
                                                   [](kalvoro::ui::TieBeamForm* form) -> QWidget* {
                                                     return form->_tie_layout_window.data();
                                                   });
}
BENCHMARK(BM_OpeningTheTieBeamWorkspaceUntilPainted)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
