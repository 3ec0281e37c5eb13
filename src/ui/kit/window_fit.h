#pragma once
// Window sizes that fit the user's screen: a window asks for the size it would like and
// the least it can work in, and gets both capped at the screen's available area, so that
// no part of it (its commands least of all) lies beyond a small laptop screen.
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace kalvoro::ui {

// The available area of the widget's screen, else of the primary screen; nothing without one.
std::optional<QRect> available_screen_area(const QWidget* widget = nullptr);

// The size capped at the area's size in each direction; the size itself without an area.
QSize capped_to_area(QSize size, const std::optional<QRect>& area);

// Sets the window's minimum and resizes it to the preferred size, both capped at the
// available area of its screen.
void fit_window_to_screen(QWidget* window, QSize preferred, QSize minimum);

}  // namespace kalvoro::ui
