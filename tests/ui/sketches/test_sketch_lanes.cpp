/*
 * Checks how a paint thread limit is read from text and applied, and that work split into lanes
 * runs in full and passes a lane's exception to the caller.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "ui/sketches/sketch_lanes.h"

namespace kalvoro::ui {
namespace {

struct LimitCase {
  const char* text;
  int limit;
};

TEST(SketchLanes, PaintThreadLimitReadsAWholeNumberOfAtLeastOne) {
  const LimitCase cases[] = {
      {nullptr, -1}, {"", -1}, {"1", 1}, {"4", 4}, {" 2 ", 2}, {"0", -1},
      {"-3", -1},    {"two", -1}, {"2.5", -1}, {"3x", -1},
  };
  for (const LimitCase& c : cases)
    EXPECT_EQ(paint_thread_limit_from(c.text), c.limit) << (c.text ? c.text : "(absent)");
}

TEST(SketchLanes, OnePaintThreadRunsNoLanes) {
  limit_paint_lanes(1);
  EXPECT_EQ(paint_lane_count(), 0);
  EXPECT_EQ(paint_thread_count(), 1);
  // The limit outlasts this test, so it is put back to -1, the value that unusable text gives.
  limit_paint_lanes(-1);
}

TEST(SketchLanes, EveryLaneRunsOnceAndAFailureReachesTheCaller) {
  std::atomic<int> ran{0};
  // Lane n adds its own bit, 1 + 2 + 4 = 7, so a skipped lane leaves the sum short. The counter is
  // atomic because lanes may run at the same time.
  run_lanes(3, [&](int lane) { ran += 1 << lane; });
  EXPECT_EQ(ran.load(), 0b111);
  EXPECT_THROW(run_lanes(2, [](int lane) {
                 if (lane == 1) throw std::runtime_error("lane");
               }),
               std::runtime_error);
}

}  // namespace
}  // namespace kalvoro::ui
