#pragma once
// The set-up of a sketch canvas benchmark. The process's one headless application belongs to
// the canvas benchmarks' main (canvas_bench_main.cpp): it is made before any benchmark runs
// and goes when main returns, after the scenes that `kept_scene` handed out and before the
// exit-time statics of Qt's own (an application torn down after those crashes). Each scene
// holds an image of its canvas's size that each paint renders into.
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

#include "bench_goal.h"
#include "ui/sketches/sketch_lanes.h"

namespace kalvoro::bench {

// Runs `release` when the benchmarks are done, while the application still stands; the last
// kept is released first.
void release_before_the_application(std::function<void()> release);

// The scene of type T for the whole run, made on first use.
template <class T>
T& kept_scene() {
  static T* scene = [] {
    T* made = new T;
    release_before_the_application([made] { delete made; });
    return made;
  }();
  return *scene;
}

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

// A frame's goal, with the threads the paint ran on (KALVORO_PAINT_THREADS=1 for one).
inline void set_frame_goal(benchmark::State& state) {
  const int threads = ui::paint_thread_count();
  set_goal(state, kFrameGoal, std::to_string(threads) + (threads == 1 ? " paint thread" : " paint threads"));
}

}  // namespace kalvoro::bench
