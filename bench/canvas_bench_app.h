#pragma once
// The set-up of a sketch canvas benchmark; its scene is kept for the run (kept_scene.h) under
// the application of the benchmarks' main. Each scene holds an image of its canvas's size
// that each paint renders into.
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointF>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <string>

#include "bench_goal.h"
#include "kept_scene.h"
#include "ui/sketches/sketch_lanes.h"

namespace kalvoro::bench {

class CanvasBenchApp {
 public:
  // Sizes the canvas and the image it paints into.
  void attach(QWidget& canvas, int width, int height) {
    canvas.resize(width, height);
    image = QImage(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    canvas_ = &canvas;
  }
  // One full paint of the attached canvas, hit caches included.
  void paint() { canvas_->render(&image); }

  QImage image;

 private:
  QWidget* canvas_ = nullptr;
};

// The threads a sketch paints on (KALVORO_PAINT_THREADS=1 for one), as a goal's note.
inline std::string paint_threads_note() {
  const int threads = ui::paint_thread_count();
  return std::to_string(threads) + (threads == 1 ? " paint thread" : " paint threads");
}

// A frame's goal, with the threads the paint ran on.
inline void set_frame_goal(benchmark::State& state) { set_goal(state, kFrameGoal, paint_threads_note()); }

inline void send_mouse(QWidget& canvas, QEvent::Type type, const QPointF& at, Qt::MouseButton button,
                       Qt::MouseButtons held) {
  QMouseEvent event(type, at, canvas.mapToGlobal(at), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&canvas, &event);
}

inline void send_wheel(QWidget& canvas, const QPointF& at, int delta) {
  QWheelEvent event(at, canvas.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&canvas, &event);
}

// With KALVORO_BENCH_GRAB naming a folder, a wheel step's benchmark also saves one frame
// there, named after the canvas's class: the frame of a notch from 1.1 times the first scale, the same in
// every build, so that two builds' frames can be set side by side.
inline void grab_wheel_frame(CanvasBenchApp& bench, QWidget& canvas, const QPointF& at,
                             const QVariant& scale, const QVariant& offset) {
  const char* folder = std::getenv("KALVORO_BENCH_GRAB");
  if (!folder || !*folder) return;
  canvas.setProperty("_view_scale", scale.toDouble() * 1.1);
  canvas.setProperty("_view_offset", offset);
  bench.paint();
  send_wheel(canvas, at, 120);
  bench.paint();
  QString name = QString::fromLatin1(canvas.metaObject()->className());
  name.replace("::", "_");
  bench.image.save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

// One wheel notch in at `at`, then the paint, from a view just painted at a scale of its
// own: before each step (untimed) the canvas paints at a scale spread over 0.6 to 1.8 times
// the one it had, never the same twice (golden-ratio steps), so the step lands on a scale
// no paint drew before, as a user's next notch does.
inline void time_wheel_steps_to_new_scales(benchmark::State& state, CanvasBenchApp& bench, QWidget& canvas,
                                           const QPointF& at) {
  const QVariant scale = canvas.property("_view_scale");
  const QVariant offset = canvas.property("_view_offset");
  long long step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double spread = std::fmod(static_cast<double>(++step) * 0.6180339887498949, 1.0);
    canvas.setProperty("_view_scale", scale.toDouble() * (0.6 + 1.2 * spread));
    canvas.setProperty("_view_offset", offset);
    bench.paint();
    state.ResumeTiming();
    send_wheel(canvas, at, 120);
    bench.paint();
    benchmark::DoNotOptimize(bench.image.constBits());
  }
  grab_wheel_frame(bench, canvas, at, scale, offset);
  canvas.setProperty("_view_scale", scale);
  canvas.setProperty("_view_offset", offset);
  bench.paint();
  set_frame_goal(state);
}

// A pan with the middle button held from `at`: each pointer move goes 4 px right and 3 px
// up, turning back every hundred moves so the drawing stays in view, and each is painted.
inline void time_pan_moves(benchmark::State& state, CanvasBenchApp& bench, QWidget& canvas, const QPointF& at) {
  const QVariant offset = canvas.property("_view_offset");
  bench.paint();
  send_mouse(canvas, QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
  QPointF pointer = at;
  long long step = 0;
  for (auto _ : state) {
    const double way = (step++ / 100) % 2 == 0 ? 1.0 : -1.0;
    pointer += QPointF(4.0 * way, -3.0 * way);
    send_mouse(canvas, QEvent::MouseMove, pointer, Qt::NoButton, Qt::MiddleButton);
    bench.paint();
    benchmark::DoNotOptimize(bench.image.constBits());
  }
  send_mouse(canvas, QEvent::MouseButtonRelease, pointer, Qt::MiddleButton, Qt::NoButton);
  canvas.setProperty("_view_offset", offset);
  bench.paint();
  set_frame_goal(state);
}

}  // namespace kalvoro::bench
