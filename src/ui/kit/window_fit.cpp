#include "ui/kit/window_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#include <algorithm>

namespace kalvoro::ui {

std::optional<QRect> available_screen_area(const QWidget* widget) {
  // The screen of a window already made, or of the window it opens from; asking a window
  // not yet made for its screen would make it, and settle its state too early.
  QScreen* screen = nullptr;
  for (const QWidget* w = widget; w && !screen; w = w->parentWidget()) {
    if (const QWindow* handle = w->window()->windowHandle()) screen = handle->screen();
  }
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  return screen->availableGeometry();
}

QSize capped_to_area(QSize size, const std::optional<QRect>& area) {
  if (!area || !area->isValid()) return size;
  return {std::min(size.width(), area->width()), std::min(size.height(), area->height())};
}

void fit_window_to_screen(QWidget* window, QSize preferred, QSize minimum) {
  if (!window) return;
  const std::optional<QRect> area = available_screen_area(window);
  window->setMinimumSize(capped_to_area(minimum, area));
  window->resize(capped_to_area(preferred.expandedTo(minimum), area));
}

}  // namespace kalvoro::ui
