#pragma once
// The start-up probes' watch for the first paint of the first visible workspace window:
// `on_first_paint` runs once, with that window, as the paint event arrives; the rest of the
// window is painted in the same pass.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWidget>

#include <functional>
#include <utility>

namespace kalvoro::bench {

class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QObject* parent, std::function<void(QWidget* window)> on_first_paint)
      : QObject(parent), on_first_paint_(std::move(on_first_paint)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!armed_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
      QWidget* top = static_cast<QWidget*>(watched)->window();
      if (qobject_cast<QMainWindow*>(top) && top->isVisible()) {
        armed_ = true;
        on_first_paint_(top);
      }
    }
    return false;
  }

 private:
  std::function<void(QWidget* window)> on_first_paint_;
  bool armed_ = false;
};

}  // namespace kalvoro::bench
