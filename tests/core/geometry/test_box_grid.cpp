// The grid over screen boxes: its answer holds every box that meets the query square, in
// ascending order, and what it asks of every box that meets a query box, whatever the boxes
// look like.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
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

// Whether two boxes meet, edges included, either way round.
bool meets(const QRectF& box, const QRectF& query) {
  const auto across = [](double a0, double a1, double b0, double b1) {
    return std::max(std::min(a0, a1), std::min(b0, b1)) <= std::min(std::max(a0, a1), std::max(b0, b1));
  };
  return across(box.left(), box.right(), query.left(), query.right()) &&
         across(box.top(), box.bottom(), query.top(), query.bottom());
}

// Every box the brute force finds is in the answer, and the answer ascends without repeats.
void expect_holds(const std::vector<int>& found, const std::vector<QRectF>& boxes,
                  const std::function<bool(const QRectF&)>& met, const std::string& what) {
  for (size_t k = 1; k < found.size(); ++k) ASSERT_LT(found[k - 1], found[k]) << what;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (!met(boxes[i])) continue;
    EXPECT_TRUE(std::binary_search(found.begin(), found.end(), static_cast<int>(i))) << what << ": box " << i;
  }
}

void expect_covers(const BoxGrid& grid, const std::vector<QRectF>& boxes, const QPointF& point, double reach,
                   const char* what) {
  std::vector<int> found;
  grid.candidates(point, reach, found);
  expect_holds(
      found, boxes, [&](const QRectF& box) { return meets(box, point, reach); },
      std::string(what) + " at (" + std::to_string(point.x()) + ", " + std::to_string(point.y()) + ")");
}

// The same for the boxes asked of near a query box, each taken once however often asked.
void expect_covers(const BoxGrid& grid, const std::vector<QRectF>& boxes, const QRectF& query, const char* what) {
  std::vector<int> found;
  EXPECT_FALSE(grid.any_near(query, [&](int i) {
    found.push_back(i);
    return false;
  })) << what;
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  expect_holds(
      found, boxes, [&](const QRectF& box) { return meets(box, query); },
      std::string(what) + " over (" + std::to_string(query.left()) + ", " + std::to_string(query.top()) + ")");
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
      expect_covers(grid, c.boxes, box, c.what);
      expect_covers(grid, c.boxes, QRectF(box.bottomRight(), box.topLeft() - QPointF(13.0, 0.0)), c.what);
    }
    for (int q = 0; q < 500; ++q) {
      expect_covers(grid, c.boxes, QRectF(along(random), along(random) / 2.0, extent(random), extent(random) / 4.0),
                    c.what);
    }
    // A query off the number line, or with no bound on its reach, is answered with everything.
    std::vector<int> all;
    grid.candidates(QPointF(nan, 3.0), 12.0, all);
    EXPECT_EQ(all.size(), c.boxes.size()) << c.what;
    grid.candidates(QPointF(3.0, 3.0), inf, all);
    EXPECT_EQ(all.size(), c.boxes.size()) << c.what;
    for (const QRectF& query : {QRectF(3.0, 3.0, inf, 1.0), QRectF(3.0, 3.0, nan, 1.0)}) {
      size_t asked = 0;
      grid.any_near(query, [&](int) { return ++asked, false; });
      EXPECT_EQ(asked, c.boxes.size()) << c.what;
    }
  }
}

// Laid for a list of query boxes, the grid still answers each of them and every square
// within their reach, on its very edges too, with boxes from a few pixels to far wider than
// that reach, boxes that come into it from far off, and none that come into it at all.
TEST(BoxGrid, LaidForItsQueriesAnswersEachOfThem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 random(13);
  std::uniform_real_distribution<double> across(-896.0, 1440.0);
  std::uniform_real_distribution<double> down(-24.0, 704.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Labels within (-896, -24) to (1440, 704), the corners themselves, and one off the number
  // line, which every box answers.
  std::vector<QRectF> queries;
  for (int q = 0; q < 1000; ++q) {
    queries.emplace_back(-896.0 + 2256.0 * unit(random), -24.0 + 710.0 * unit(random), 80.0, 18.0);
  }
  for (const QPointF& corner : {QPointF(-896.0, -24.0), QPointF(1440.0, 704.0)}) {
    queries.emplace_back(corner, QSizeF(0.0, 0.0));
  }
  queries.emplace_back(nan, 0.0, 1.0, 1.0);
  std::vector<QRectF> sized;
  for (int i = 0; i < 1500; ++i) {
    const double width = 4.0 * std::pow(10.0, 8.0 * std::pow(unit(random), 6.0));
    sized.emplace_back(across(random) - width / 2.0, down(random), width, 4.0 + 30.0 * unit(random));
  }
  sized.emplace_back(1440.0, 704.0, 5000.0, 10.0);             // from the bottom right corner outwards
  sized.emplace_back(-1024.0, -128.0, 128.0, 104.0);            // up to the top left corner
  sized.emplace_back(-1e7, 300.0, 1e7, 8.0);                    // from far off into the reach
  sized.emplace_back(QPointF(1e9, 5.0), QPointF(1400.0, 8.0));  // reversed, far off into the reach
  sized.emplace_back(nan, 0.0, 1.0, 1.0);
  const std::vector<QRectF> away{QRectF(5000.0, 0.0, 10.0, 10.0), QRectF(0.0, 9000.0, 1e6, 10.0),
                                 QRectF(nan, 0.0, 1.0, 1.0)};
  for (const auto& [what, boxes] : {std::pair{"boxes of every size", sized}, std::pair{"none coming in", away}}) {
    BoxGrid grid;
    grid.build(boxes, queries);
    EXPECT_EQ(grid.size(), boxes.size()) << what;
    for (const QRectF& query : queries) {
      expect_covers(grid, boxes, query, what);
      if (std::isfinite(query.left())) expect_covers(grid, boxes, query.topLeft(), 0.0, what);
    }
  }
}

}  // namespace
}  // namespace kalvoro::geometry
