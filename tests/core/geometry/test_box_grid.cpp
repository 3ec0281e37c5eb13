// The grid over screen boxes: its answer holds every box that meets the query square, in
// ascending order, whatever the boxes look like.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/geometry/box_grid.h"

namespace kalvoro::geometry {
namespace {

bool meets(const QRectF& box, const QPointF& point, double reach) {
  const double left = std::min(box.left(), box.right()), right = std::max(box.left(), box.right());
  const double top = std::min(box.top(), box.bottom()), bottom = std::max(box.top(), box.bottom());
  return point.x() >= left - reach && point.x() <= right + reach && point.y() >= top - reach &&
         point.y() <= bottom + reach;
}

// Every box the brute force finds is in the answer, and the answer ascends without repeats.
void expect_covers(const BoxGrid& grid, const std::vector<QRectF>& boxes, const QPointF& point, double reach,
                   const char* what) {
  std::vector<int> found;
  grid.candidates(point, reach, found);
  for (size_t k = 1; k < found.size(); ++k) ASSERT_LT(found[k - 1], found[k]) << what;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (!meets(boxes[i], point, reach)) continue;
    EXPECT_TRUE(std::binary_search(found.begin(), found.end(), static_cast<int>(i)))
        << what << ": box " << i << " at (" << point.x() << ", " << point.y() << ")";
  }
}

TEST(BoxGrid, AnswersHoldEveryBoxThatMeetsTheSquare) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> along(-300.0, 1900.0);
  std::uniform_real_distribution<double> extent(0.0, 60.0);
  struct Case {
    const char* what;
    std::vector<QRectF> boxes;
  };
  std::vector<Case> cases;
  {
    Case c{"short segments over a wide screen", {}};
    for (int i = 0; i < 2000; ++i) {
      c.boxes.emplace_back(along(random), along(random) / 2.0, extent(random), extent(random));
    }
    cases.push_back(c);
  }
  {
    Case c{"points, a long segment, a reversed box and one off the number line", {}};
    for (int i = 0; i < 300; ++i) c.boxes.emplace_back(along(random), along(random), 0.0, 0.0);
    c.boxes.emplace_back(-5000.0, 10.0, 12000.0, 2.0);
    c.boxes.emplace_back(QPointF(400.0, 300.0), QPointF(380.0, 250.0));
    c.boxes.emplace_back(nan, 0.0, 1.0, 1.0);
    c.boxes.emplace_back(0.0, 0.0, inf, 1.0);
    cases.push_back(c);
  }
  cases.push_back({"one point", {QRectF(5.0, 5.0, 0.0, 0.0)}});
  cases.push_back({"a stack of equal boxes", std::vector<QRectF>(50, QRectF(10.0, 10.0, 3.0, 3.0))});
  cases.push_back({"nothing", {}});
  for (const Case& c : cases) {
    BoxGrid grid;
    grid.build(c.boxes);
    EXPECT_EQ(grid.size(), c.boxes.size()) << c.what;
    for (int q = 0; q < 500; ++q) {
      expect_covers(grid, c.boxes, QPointF(along(random), along(random) / 2.0), 13.0, c.what);
    }
    for (const QRectF& box : c.boxes) {
      if (!std::isfinite(box.left() + box.top() + box.width() + box.height())) continue;
      // On the edges and corners themselves, and just beyond the reach.
      for (const QPointF& at : {box.topLeft(), box.bottomRight(), box.center(), box.topRight() + QPointF(13.0, -13.0)})
        expect_covers(grid, c.boxes, at, 13.0, c.what);
      expect_covers(grid, c.boxes, box.center(), 0.0, c.what);
    }
    // A query off the number line, or with no bound on its reach, is answered with everything.
    std::vector<int> all;
    grid.candidates(QPointF(nan, 3.0), 12.0, all);
    EXPECT_EQ(all.size(), c.boxes.size()) << c.what;
    grid.candidates(QPointF(3.0, 3.0), inf, all);
    EXPECT_EQ(all.size(), c.boxes.size()) << c.what;
  }
}

}  // namespace
}  // namespace kalvoro::geometry
