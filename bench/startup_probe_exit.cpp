// Linked into the program's own entry point to make the start-up probe: as soon as the
// first workspace window has been painted the process ends, so that the time from the
// process start to its end is the start-up a user waits for.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "first_paint_watch.h"

namespace {

void install_first_paint_exit() {
  qApp->installEventFilter(new kalvoro::bench::FirstPaintWatch(qApp, [](QWidget*) {
    // End right after the pass that paints the window, without the teardown, which is no
    // part of the start-up.
    QTimer::singleShot(0, [] {
      std::fflush(nullptr);
      std::_Exit(0);
    });
  }));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_first_paint_exit)
