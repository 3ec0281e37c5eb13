#pragma once
// Drives a sketch canvas offscreen as a user would: paints it once so its hit caches
// exist, then presses, moves, drags, releases, double-clicks, wheels and keys at the screen
// point of a world point. How a world point maps to the screen is the canvas's own affair,
// so the mapping is given as a callable (usually the canvas's transform under its last
// paint); every canvas with a world-to-screen view can be driven the same way.
//
//   SketchCanvasDriver driver(canvas, [&](QPointF w) { return canvas.screen_of(w); });
//   driver.paint();
//   QSignalSpy selected(&canvas, &MasonrySketchCanvas::segment_selected);
//   driver.click({1.0, 0.0});
//
// The canvas stays hidden, so nothing repaints it behind the test's back: the hit caches
// are those of the last paint() until the test paints again.
#include <QEvent>
#include <QImage>
#include <QPointF>
#include <QSize>

#include <algorithm>
#include <functional>
#include <string>

class QWidget;

namespace kalvoro::test {

using WorldToScreen = std::function<QPointF(const QPointF& world)>;

class SketchCanvasDriver {
 public:
  // Resizes the canvas to the given size.
  SketchCanvasDriver(QWidget& canvas, WorldToScreen to_screen, QSize size = QSize(1000, 700));

  // Renders the canvas into an image of its size (running its paint) and returns it.
  QImage paint();
  // The screen point of a world point under the mapping.
  QPointF screen(const QPointF& world) const;

  // At the screen point of a world point.
  void press(const QPointF& world, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void move(const QPointF& world, Qt::MouseButtons held = Qt::NoButton,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void release(const QPointF& world, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Press and release at one point.
  void click(const QPointF& world, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Press at from, the moves in equal steps to to, release at to.
  void drag(const QPointF& from, const QPointF& to, int steps = 4, Qt::MouseButton button = Qt::LeftButton);
  // As the window system delivers it: press, release, double click, release.
  void double_click(const QPointF& world, Qt::MouseButton button = Qt::LeftButton);
  // One wheel event; true when the canvas accepted it.
  bool wheel(const QPointF& world, int delta_y, int delta_x = 0);

  // The same at a screen point.
  void press_at(const QPointF& screen, Qt::MouseButton button = Qt::LeftButton,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void move_at(const QPointF& screen, Qt::MouseButtons held = Qt::NoButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void release_at(const QPointF& screen, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void drag_at(const QPointF& from, const QPointF& to, int steps = 4, Qt::MouseButton button = Qt::LeftButton);
  bool wheel_at(const QPointF& screen, int delta_y, int delta_x = 0);

  // One key press; true when the canvas accepted it.
  bool key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

 private:
  void mouse(QEvent::Type type, const QPointF& screen, Qt::MouseButton button, Qt::MouseButtons buttons,
             Qt::KeyboardModifiers modifiers);

  QWidget& canvas_;
  WorldToScreen to_screen_;
};

// For canvases that keep what a paint drew for the next one: paints a canvas showing
// `before` twice, then showing `after`, and a new canvas showing `after` once; true when
// both images are the same. `check(repainted, fresh)` then compares the two canvases.
template <class Canvas, class State>
bool repaint_matches_fresh(const State& before, const State& after,
                           const std::function<void(Canvas&, const State&)>& show,
                           const std::function<void(Canvas& repainted, Canvas& fresh)>& check) {
  const WorldToScreen unused = [](const QPointF& world) { return world; };
  Canvas warm;
  SketchCanvasDriver warm_driver(warm, unused);
  show(warm, before);
  warm_driver.paint();
  warm_driver.paint();
  show(warm, after);
  const QImage repainted = warm_driver.paint();
  Canvas fresh;
  SketchCanvasDriver fresh_driver(fresh, unused);
  show(fresh, after);
  const bool same = repainted == fresh_driver.paint();
  check(warm, fresh);
  return same;
}

// For the same canvases: where the screen paths or nodes of the canvas that painted before
// differ from the new canvas's, to the last bit ("" when nowhere).
template <class Canvas>
std::string first_cache_difference(const Canvas& kept, const Canvas& fresh) {
  const auto same = [](const QPointF& a, const QPointF& b) { return a.x() == b.x() && a.y() == b.y(); };
  if (kept._screen_segment_paths.size() != fresh._screen_segment_paths.size()) return "the count of paths";
  for (size_t i = 0; i < kept._screen_segment_paths.size(); ++i) {
    const auto& a = kept._screen_segment_paths[i];
    const auto& b = fresh._screen_segment_paths[i];
    if (!std::equal(a.begin(), a.end(), b.begin(), b.end(), same)) return "path " + std::to_string(i);
  }
  if (kept._screen_nodes.size() != fresh._screen_nodes.size()) return "the count of nodes";
  for (size_t i = 0; i < kept._screen_nodes.size(); ++i) {
    if (kept._screen_nodes[i].key != fresh._screen_nodes[i].key ||
        !same(kept._screen_nodes[i].point, fresh._screen_nodes[i].point)) {
      return "node " + std::to_string(i);
    }
  }
  return {};
}

// Where `test(canvas, point)` answers differently on the two canvases, over the widget in
// steps of 7 px ("" when nowhere); adds to `found` the points where the new canvas's answer
// is not negative.
template <class Canvas, class Test>
std::string first_hit_difference(const Canvas& kept, const Canvas& fresh, const Test& test, int& found) {
  for (int x = 0; x < fresh.width(); x += 7) {
    for (int y = 0; y < fresh.height(); y += 7) {
      const QPointF at(x, y);
      const int answer = test(fresh, at);
      if (test(kept, at) != answer) return "at " + std::to_string(x) + ", " + std::to_string(y);
      found += answer >= 0 ? 1 : 0;
    }
  }
  return {};
}

}  // namespace kalvoro::test
