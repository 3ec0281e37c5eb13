#include <gtest/gtest.h>

#include <cmath>

#include "ui/sketches/sketch_crowding.h"

namespace kalvoro::ui {
namespace {

TEST(LabelCrowding, ABoxOverlappingOneTakenBeforeIsLeftOut) {
  const struct {
    const char* name;
    QRectF box;
    bool taken;
  } offers[] = {
      {"first", QRectF(10, 10, 50, 14), true},
      {"over the first", QRectF(40, 15, 50, 14), false},
      {"touching the first's right side", QRectF(60, 10, 30, 14), true},
      {"in the next cell, clear", QRectF(200, 10, 50, 14), true},
      {"across cells, over the fourth", QRectF(120, 20, 90, 10), false},
      {"far away", QRectF(1e7, -1e7, 50, 14), true},
      {"over the far one", QRectF(1e7 + 10, -1e7 + 2, 50, 14), false},
      {"below everything", QRectF(10, 30, 50, 14), true},
  };
  LabelCrowding crowding;
  for (const auto& offer : offers) EXPECT_EQ(crowding.take_if_clear(offer.box), offer.taken) << offer.name;
  crowding.clear();
  EXPECT_FALSE(crowding.overlaps(QRectF(40, 15, 50, 14)));
}

TEST(LabelCrowding, BoxesOfNoSizeOrNotFiniteAreAnswered) {
  LabelCrowding crowding;
  EXPECT_TRUE(crowding.take_if_clear(QRectF(5, 5, 0, 0)));
  EXPECT_TRUE(crowding.take_if_clear(QRectF(std::nan(""), 0, 10, 10)));
}

}  // namespace
}  // namespace kalvoro::ui
