#pragma once
// What a widget benchmark keeps for the whole run. The process's one headless application
// belongs to the benchmarks' main (canvas_bench_main.cpp): it is made before any benchmark
// runs and goes when main returns, after what `kept_scene` handed out and before the
// exit-time statics of Qt's own (an application torn down after those crashes).
#include <functional>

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

}  // namespace kalvoro::bench
