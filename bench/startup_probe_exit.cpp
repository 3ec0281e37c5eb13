// Linked into the program's own entry point to make the start-up probe: as soon as the
// first workspace window has been painted the process ends, so that the time from the
// process start to its end is the start-up a user waits for.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaintExit : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!armed_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
      QWidget* top = static_cast<QWidget*>(watched)->window();
      if (qobject_cast<QMainWindow*>(top) && top->isVisible()) {
        armed_ = true;
        // The rest of the window is painted in the same pass; end right after it,
        // without the teardown, which is no part of the start-up.
        QTimer::singleShot(0, [] {
          std::fflush(nullptr);
          std::_Exit(0);
        });
      }
    }
    return false;
  }

 private:
  bool armed_ = false;
};

void install_first_paint_exit() { qApp->installEventFilter(new FirstPaintExit(qApp)); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_first_paint_exit)
