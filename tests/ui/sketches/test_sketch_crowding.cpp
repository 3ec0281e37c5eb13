#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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
      {"the next of its cell when the nearest is under a kept box",
       {QRectF(0, 0, 50, 14), QRectF(0, 30, 20, 14)}, {QRectF(5, 0, 10, 10)}, {0, 1}},
      {"not finite", {QRectF(std::nan(""), 0, 10, 10), QRectF(0, 0, 10, 10)}, {}, {1, 1}},
      {"under a kept box without end",
       {QRectF(10, 10, 50, 14), QRectF(10, 300, 50, 14)},
       {QRectF(0, 0, std::numeric_limits<double>::infinity(), 30)},
       {0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_of(c.boxes, QPointF(), c.kept), c.shown) << c.name;
}

// A kind that gives way to an earlier one keeps what that one keeps and what of it shows,
// never what it left out, whether it copies the earlier kind's boxes or takes them, into
// a crowding that keeps none or some of its own.
TEST(LabelCrowding, ALaterKindGivesWayToWhatAnEarlierKindShows) {
  for (const bool taken : {false, true}) {
    for (const bool own_kept : {false, true}) {
      LabelCrowding marks;
      marks.keep(QRectF(300, 0, 40, 14));
      for (const QRectF& box : {QRectF(0, 0, 50, 14), QRectF(10, 2, 50, 14), QRectF(100, 0, 50, 14)}) marks.offer(box);
      const std::vector<char> shown_marks = marks.shown();
      ASSERT_EQ(shown_marks, (std::vector<char>{1, 0, 1}));
      LabelCrowding lengths;
      if (own_kept) lengths.keep(QRectF(400, 0, 40, 14));
      if (taken) {
        lengths.keep_shown(std::move(marks), shown_marks);
      } else {
        lengths.keep_shown(marks, shown_marks);
      }
      // Under a shown mark, under the left-out one only, apart, under the kept box, and under
      // the lengths' own kept box.
      for (const QRectF& box : {QRectF(5, 5, 50, 14), QRectF(55, 10, 20, 14), QRectF(200, 0, 50, 14),
                                QRectF(310, 5, 40, 14), QRectF(410, 5, 20, 14)}) {
        lengths.offer(box);
      }
      EXPECT_EQ(lengths.shown(), (std::vector<char>{0, 1, 1, 0, own_kept ? char(0) : char(1)}))
          << "taken " << taken << ", own kept " << own_kept;
    }
  }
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

// A thousand kept boxes (a symbol per node), some small, some spanning many cells, one wider
// than the whole pile, over boxes that lie apart (each alone in its cell): exactly the boxes
// that overlap a kept box are left out, and a pan with the anchor shows the same boxes.
TEST(LabelCrowding, ManyKeptBoxesHideExactlyTheBoxesTheyOverlap) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> jitter(0.0, 20.0);
  std::uniform_real_distribution<double> extent(8.0, 70.0);
  std::uniform_real_distribution<double> place(0.0, 1600.0);
  std::uniform_real_distribution<double> symbol(4.0, 30.0);
  std::vector<QRectF> boxes;
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 11; ++column)
      boxes.emplace_back(column * 150.0 + jitter(random), row * 150.0 + jitter(random), extent(random), 18.0);
  }
  boxes.emplace_back(2.0, 2.0, 70.0, 18.0);  // the largest box sets the cells
  std::vector<QRectF> kept;
  for (int i = 0; i < 1000; ++i) kept.emplace_back(place(random), place(random) / 2.0, symbol(random), symbol(random));
  kept.emplace_back(100.0, 300.0, 600.0, 40.0);     // across many cells
  kept.emplace_back(-5000.0, 760.0, 12000.0, 3.0);  // wider than the pile
  const std::vector<char> shown = shown_of(boxes, QPointF(3.0, 5.0), kept);
  size_t count = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const bool under_kept =
        std::any_of(kept.begin(), kept.end(), [&](const QRectF& k) { return k.intersects(boxes[i]); });
    EXPECT_EQ(shown[i] != 0, !under_kept) << i;
    count += shown[i] ? 1 : 0;
  }
  EXPECT_GT(count, 3u);
  EXPECT_LT(count, boxes.size());
  std::vector<QRectF> panned = boxes;
  for (QRectF& box : panned) box.translate(64.0, -32.0);
  std::vector<QRectF> panned_kept = kept;
  for (QRectF& box : panned_kept) box.translate(64.0, -32.0);
  EXPECT_EQ(shown_of(panned, QPointF(3.0 + 64.0, 5.0 - 32.0), panned_kept), shown);
}

// A symbol kept for the label that lies on it by design (a footing under its own mark)
// hides every other label over it, never that one: small or spread over many cells, kept
// before or after the others, and once handed to a later kind it hides that kind's labels
// whatever their order.
TEST(LabelCrowding, AKeptBoxHidesEveryBoxButItsOwners) {
  const struct {
    const char* name;
    QRectF symbol;
    size_t owner;
    std::vector<QRectF> boxes;
    std::vector<char> shown;
  } cases[] = {
      {"its owner over it", QRectF(20, 12, 10, 10), 0, {QRectF(0, 10, 50, 14), QRectF(200, 10, 50, 14)}, {1, 1}},
      {"another over it", QRectF(220, 12, 10, 10), 0, {QRectF(0, 10, 50, 14), QRectF(200, 10, 50, 14)}, {1, 0}},
      {"both over it", QRectF(45, 12, 10, 10), 2, {QRectF(0, 10, 50, 14), QRectF(200, 40, 50, 14), QRectF(40, 11, 30, 14)},
       {0, 1, 1}},
      {"spread over many cells", QRectF(-100, 0, 4000, 900), 2,
       {QRectF(0, 10, 50, 14), QRectF(3000, 600, 50, 14), QRectF(1500, 300, 50, 14), QRectF(5000, 10, 50, 14)},
       {0, 0, 1, 1}},
      {"wider than many screens", QRectF(-1e9, 0, 2e9, 900), 1,
       {QRectF(0, 10, 50, 14), QRectF(3000, 600, 50, 14), QRectF(0, 2000, 50, 14)}, {0, 1, 1}},
      {"an owner offered none", QRectF(20, 12, 10, 10), 5, {QRectF(0, 10, 50, 14)}, {0}},
  };
  for (const auto& c : cases) {
    for (const bool symbol_first : {true, false}) {
      LabelCrowding crowding(QPointF(3.0, 5.0));
      if (symbol_first) crowding.keep(c.symbol, c.owner);
      for (const QRectF& box : c.boxes) crowding.offer(box);
      if (!symbol_first) crowding.keep(c.symbol, c.owner);
      EXPECT_EQ(crowding.shown(), c.shown) << c.name << (symbol_first ? ", kept first" : ", kept last");
    }
  }
  for (const bool taken : {false, true}) {
    LabelCrowding marks;
    marks.keep(QRectF(20, 12, 10, 30), 0);  // reaching below its mark
    marks.offer(QRectF(0, 10, 50, 14));
    const std::vector<char> shown_marks = marks.shown();
    ASSERT_EQ(shown_marks, (std::vector<char>{1}));
    LabelCrowding lengths;
    lengths.keep(QRectF(400, 12, 10, 10), 1);
    if (taken) {
      lengths.keep_shown(std::move(marks), shown_marks);
    } else {
      lengths.keep_shown(marks, shown_marks);
    }
    // The first over the earlier kind's symbol below its mark, the second over its own
    // symbol, the third clear of both.
    for (const QRectF& box : {QRectF(22, 30, 6, 10), QRectF(390, 10, 50, 14), QRectF(200, 40, 50, 14)}) {
      lengths.offer(box);
    }
    EXPECT_EQ(lengths.shown(), (std::vector<char>{0, 1, 1})) << "taken " << taken;
  }
}

// Seeded symbols from a few pixels to many screens wide, some kept for one label each, over
// labels that lie apart (each alone in its cell): exactly the labels under a symbol not kept
// for them are left out, and a pan with the anchor shows the same labels.
TEST(LabelCrowding, SymbolsOfEverySizeHideExactlyTheLabelsTheyAreNotKeptFor) {
  std::mt19937 random(23);
  std::uniform_real_distribution<double> jitter(0.0, 20.0);
  std::uniform_real_distribution<double> place(-2000.0, 4000.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<QRectF> boxes;
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < 20; ++column)
      boxes.emplace_back(column * 150.0 + jitter(random), row * 150.0 + jitter(random), 70.0, 18.0);
  }
  std::vector<QRectF> kept;
  std::vector<size_t> owners;
  for (int i = 0; i < 300; ++i) {
    // Widths spread over eight orders of ten, the most small, some many screens wide; a kept
    // box with an owner lies on it.
    const double width = 4.0 * std::pow(10.0, 8.0 * std::pow(unit(random), 6.0));
    const double height = 4.0 + 36.0 * unit(random);
    const size_t owner = i % 3 == 0 ? static_cast<size_t>(-1) : static_cast<size_t>(random() % boxes.size());
    const QPointF at = owner == static_cast<size_t>(-1) ? QPointF(place(random), place(random)) : boxes[owner].center();
    kept.emplace_back(at.x() - width / 2.0, at.y() - height / 2.0, width, height);
    owners.push_back(owner);
  }
  const auto shown_of_kept = [&](const QPointF& by) {
    LabelCrowding crowding(QPointF(3.0, 5.0) + by);
    for (size_t k = 0; k < kept.size(); ++k) {
      if (owners[k] == static_cast<size_t>(-1)) {
        crowding.keep(kept[k].translated(by));
      } else {
        crowding.keep(kept[k].translated(by), owners[k]);
      }
    }
    for (const QRectF& box : boxes) crowding.offer(box.translated(by));
    return crowding.shown();
  };
  const std::vector<char> shown = shown_of_kept(QPointF());
  size_t count = 0, spared = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    bool hidden = false, owned = false;
    for (size_t k = 0; k < kept.size(); ++k) {
      if (!kept[k].intersects(boxes[i])) continue;
      (owners[k] == i ? owned : hidden) = true;
    }
    EXPECT_EQ(shown[i] != 0, !hidden) << i;
    count += shown[i] ? 1 : 0;
    spared += owned && !hidden ? 1 : 0;
  }
  EXPECT_GT(count, 20u);
  EXPECT_LT(count, boxes.size());
  EXPECT_GT(spared, 0u);
  EXPECT_EQ(shown_of_kept(QPointF(64.0, -32.0)), shown);
}

}  // namespace
}  // namespace kalvoro::ui
