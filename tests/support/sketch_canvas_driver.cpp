/*
 * Drives a canvas widget from test code by sending it synthetic Qt events and rendering it into an
 * image. Calls that take a world point convert it through the stored mapping and hand it to their
 * `_at` counterparts, which work in widget coordinates and build presses, moves and releases
 * through `mouse`. Events are delivered synchronously, so the canvas has handled each one when the
 * call returns. The canvas is held by reference and must outlive the driver.
 */
#include "support/sketch_canvas_driver.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace kalvoro::test {

SketchCanvasDriver::SketchCanvasDriver(QWidget& canvas, WorldToScreen to_screen, QSize size)
    : canvas_(canvas), to_screen_(std::move(to_screen)) {
  canvas_.resize(size);
}

QImage SketchCanvasDriver::paint() {
  QImage image(canvas_.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so without this fill, spots the canvas leaves
  // unpainted would show garbage.
  image.fill(Qt::transparent);
  canvas_.render(&image);
  return image;
}

QPointF SketchCanvasDriver::screen(const QPointF& world) const { return to_screen_(world); }

void SketchCanvasDriver::mouse(QEvent::Type type, const QPointF& screen, Qt::MouseButton button,
                               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  const QPointF global = QPointF(canvas_.mapToGlobal(QPoint(0, 0))) + screen;
  QMouseEvent event(type, screen, global, button, buttons, modifiers);
  QCoreApplication::sendEvent(&canvas_, &event);
}

void SketchCanvasDriver::press(const QPointF& world, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  press_at(screen(world), button, modifiers);
}

void SketchCanvasDriver::move(const QPointF& world, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
  move_at(screen(world), held, modifiers);
}

void SketchCanvasDriver::release(const QPointF& world, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  release_at(screen(world), button, modifiers);
}

void SketchCanvasDriver::click(const QPointF& world, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  // Mapped once, so the release lands on the same pixel even if the press changes the view.
  const QPointF at = screen(world);
  press_at(at, button, modifiers);
  release_at(at, button, modifiers);
}

void SketchCanvasDriver::drag(const QPointF& from, const QPointF& to, int steps, Qt::MouseButton button) {
  // Both ends are mapped before the press, so a view that pans during the drag does not bend the
  // path.
  drag_at(screen(from), screen(to), steps, button);
}

void SketchCanvasDriver::double_click(const QPointF& world, Qt::MouseButton button) {
  const QPointF at = screen(world);
  press_at(at, button);
  release_at(at, button);
  // Qt's own order for a double click: the second press arrives as this event, in place of a
  // press.
  mouse(QEvent::MouseButtonDblClick, at, button, button, Qt::NoModifier);
  release_at(at, button);
}

bool SketchCanvasDriver::wheel(const QPointF& world, int delta_y, int delta_x) {
  return wheel_at(screen(world), delta_y, delta_x);
}

void SketchCanvasDriver::press_at(const QPointF& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  mouse(QEvent::MouseButtonPress, at, button, button, modifiers);
}

void SketchCanvasDriver::move_at(const QPointF& at, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
  mouse(QEvent::MouseMove, at, Qt::NoButton, held, modifiers);
}

void SketchCanvasDriver::release_at(const QPointF& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  // The held set no longer includes the button being released, whereas a press already includes
  // its own.
  mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
}

void SketchCanvasDriver::drag_at(const QPointF& from, const QPointF& to, int steps, Qt::MouseButton button) {
  press_at(from, button);
  const int count = std::max(1, steps);
  // From x = 0 to 10 in 4 steps the moves land on 2.5, 5, 7.5 and 10, so the last one reaches `to`
  // before the release. Zero or negative steps still give one move.
  for (int k = 1; k <= count; ++k) move_at(from + (to - from) * (static_cast<double>(k) / count), button);
  release_at(to, button);
}

bool SketchCanvasDriver::wheel_at(const QPointF& at, int delta_y, int delta_x) {
  const QPointF global = QPointF(canvas_.mapToGlobal(QPoint(0, 0))) + at;
  QWheelEvent event(at, global, QPoint(), QPoint(delta_x, delta_y), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  // Events start out accepted; clearing the flag makes the result true only when a handler accepts
  // the event.
  event.setAccepted(false);
  QCoreApplication::sendEvent(&canvas_, &event);
  return event.isAccepted();
}

bool SketchCanvasDriver::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  event.setAccepted(false);
  QCoreApplication::sendEvent(&canvas_, &event);
  return event.isAccepted();
}

}  // namespace kalvoro::test
