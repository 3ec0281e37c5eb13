// Linked into the program's own entry point to make the start-up grab: once the first
// workspace window has been painted, and again when the steps left for after that paint
// have run, the window is grabbed at its own size into two PNG files whose stem the
// environment's KALVORO_STARTUP_GRAB names ("<stem>-first-paint.png", "<stem>-settled.png");
// then the process ends.
// Comparing the grabs of two builds shows that a change to the start-up left its looks alone.
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "first_paint_watch.h"

namespace {

void install_first_paint_grab() {
  qApp->installEventFilter(new kalvoro::bench::FirstPaintWatch(qApp, [](QWidget* top) {
    const QString stem = qEnvironmentVariable("KALVORO_STARTUP_GRAB");
    QPointer<QWidget> window(top);
    QTimer::singleShot(0, [window, stem] {
      if (window) window->grab().save(stem + "-first-paint.png");
    });
    // After the deferred reload, the settings panel and the first tab's form.
    QTimer::singleShot(1500, [window, stem] {
      if (window) window->grab().save(stem + "-settled.png");
      std::fflush(nullptr);
      std::_Exit(0);
    });
  }));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_first_paint_grab)
