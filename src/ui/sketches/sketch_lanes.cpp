#include "ui/sketches/sketch_lanes.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <latch>
#include <memory>
#include <mutex>

namespace kalvoro::ui {

namespace {
std::atomic<int> lane_limit{-1};

// Read once: a paint must not look the environment up each frame.
int environment_limit() {
  static const int limit = paint_thread_limit_from(std::getenv("KALVORO_PAINT_THREADS"));
  return limit;
}
}  // namespace

int paint_thread_limit_from(const char* text) {
  if (!text) return -1;
  const char* end = text + std::strlen(text);
  while (text < end && *text == ' ') ++text;
  while (end > text && end[-1] == ' ') --end;
  int threads = 0;
  const auto [stop, error] = std::from_chars(text, end, threads);
  if (error != std::errc() || stop != end || threads < 1) return -1;
  return threads;
}

int paint_lane_count() {
  constexpr int kMostLanes = 16;  // past this the lanes wait on the paint's shared lookups
  int lanes = std::min(QThreadPool::globalInstance()->maxThreadCount(), kMostLanes);
  int limit = lane_limit.load();
  if (limit < 0) limit = environment_limit();
  if (limit >= 0) lanes = std::min(lanes, limit);
  return lanes < 2 ? 0 : lanes;
}

int paint_thread_count() { return std::max(1, paint_lane_count()); }

void limit_paint_lanes(int most) { lane_limit.store(most); }

void run_lanes(int lanes, const std::function<void(int lane)>& work) {
  if (lanes <= 0) return;
  // The calling thread takes the first lane itself: it would only wait, and it starts at once
  // while the pool's threads wake one after another.
  // Shared with the lanes: a lane may still be inside count_down() when wait() returns here.
  const auto done = std::make_shared<std::latch>(lanes - 1);
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const auto run = [&](int lane) {
    try {
      work(lane);
    } catch (...) {
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  QThreadPool* pool = QThreadPool::globalInstance();
  for (int lane = 1; lane < lanes; ++lane) {
    pool->start([&run, done, lane] {
      run(lane);
      done->count_down();
    });
  }
  run(0);
  done->wait();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kalvoro::ui
