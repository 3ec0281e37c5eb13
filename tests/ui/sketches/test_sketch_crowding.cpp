#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ui/sketches/sketch_crowding.h"

namespace kalvoro::ui {
namespace {

std::vector<char> shown_of(const std::vector<QRectF>& boxes, const QPointF& anchor = QPointF(),
                           const std::vector<QRectF>& kept = {}) {
  LabelCrowding crowding(anchor);
  for (const QRectF& box : kept) crowding.keep(box);
  for (const QRectF& box : boxes) crowding.offer(box);
  return crowding.shown();
}

TEST(LabelCrowding, OverlappingBoxesShowTheFirstAndLoneBoxesAllShow) {
  const struct {
    const char* name;
    std::vector<QRectF> boxes;
    std::vector<QRectF> kept;
    std::vector<char> shown;
  } cases[] = {
      {"one", {QRectF(10, 10, 50, 14)}, {}, {1}},
      {"apart", {QRectF(10, 10, 50, 14), QRectF(200, 10, 50, 14), QRectF(10, 300, 50, 14)}, {}, {1, 1, 1}},
      {"over one another", {QRectF(10, 10, 50, 14), QRectF(20, 12, 50, 14)}, {}, {1, 0}},
      {"touching", {QRectF(10, 10, 50, 14), QRectF(60, 10, 50, 14)}, {}, {1, 1}},
      {"under a kept box", {QRectF(10, 10, 50, 14), QRectF(200, 10, 50, 14)}, {QRectF(30, 5, 20, 20)}, {0, 1}},
      {"not finite", {QRectF(std::nan(""), 0, 10, 10), QRectF(0, 0, 10, 10)}, {}, {1, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_of(c.boxes, QPointF(), c.kept), c.shown) << c.name;
}

// Seeded piles of boxes: no two that show overlap, a pan with the anchor shows the same
// boxes, and moving one box changes what shows for few others.
TEST(LabelCrowding, NoTwoShownOverlapAndAPanOrOneMovedBoxChangesLittle) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> place(0.0, 1200.0);
  std::uniform_real_distribution<double> extent(8.0, 70.0);
  std::vector<QRectF> boxes;
  for (int i = 0; i < 2000; ++i) boxes.emplace_back(place(random), place(random) / 2.0, extent(random), 18.0);
  const std::vector<char> shown = shown_of(boxes, QPointF(3.0, 5.0));
  size_t count = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (!shown[i]) continue;
    ++count;
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      if (shown[j]) {
        EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
      }
    }
  }
  EXPECT_GT(count, 50u);
  std::vector<QRectF> panned = boxes;
  for (QRectF& box : panned) box.translate(64.0, -32.0);
  EXPECT_EQ(shown_of(panned, QPointF(3.0 + 64.0, 5.0 - 32.0)), shown);
  std::vector<QRectF> moved = boxes;
  moved[1000].translate(9.0, 4.0);
  const std::vector<char> after = shown_of(moved, QPointF(3.0, 5.0));
  size_t changed = 0;
  for (size_t i = 0; i < boxes.size(); ++i) changed += after[i] != shown[i] ? 1 : 0;
  EXPECT_LT(changed * 10, count);
}

}  // namespace
}  // namespace kalvoro::ui
