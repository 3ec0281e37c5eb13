// Linked into the program's own entry point to make the start-up grab: once the first
// workspace window has been painted, and again when the steps left for after that paint
// have run, the window is grabbed at its own size into two PNG files whose stem the
// environment's KALVORO_STARTUP_GRAB names ("<stem>-first-paint.png", "<stem>-settled.png");
// then the process ends.
// Comparing the grabs of two builds shows that a change to the start-up left its looks alone.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaintGrab : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!armed_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
      QWidget* top = static_cast<QWidget*>(watched)->window();
      if (qobject_cast<QMainWindow*>(top) && top->isVisible()) {
        armed_ = true;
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
      }
    }
    return false;
  }

 private:
  bool armed_ = false;
};

void install_first_paint_grab() { qApp->installEventFilter(new FirstPaintGrab(qApp)); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_first_paint_grab)
