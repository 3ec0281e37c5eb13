#pragma once
// Level of detail for labels on a busy sketch: labels are offered in turn, and one whose box
// would overlap a box taken before it is left out, since a pile of texts over one another
// reads as nothing and costs a frame to draw. What is taken depends only on the boxes and
// their order, so a repaint of one state leaves out what a first paint of it leaves out.
// Print draws every label and never asks.
#include <QRectF>

#include <unordered_map>
#include <vector>

namespace kalvoro::ui {

class LabelCrowding {
 public:
  // Boxes are looked up in square cells of `cell` pixels.
  explicit LabelCrowding(double cell = 64.0) : cell_(cell) {}

  // Whether `box` overlaps a box taken before (boxes that only touch do not).
  bool overlaps(const QRectF& box) const;
  void take(const QRectF& box);
  // Takes `box` unless it overlaps one taken before; true when it was taken.
  bool take_if_clear(const QRectF& box);
  void clear() { cells_.clear(); }

 private:
  template <class Visit>
  void each_cell(const QRectF& box, Visit&& visit) const;

  double cell_;
  std::unordered_map<long long, std::vector<QRectF>> cells_;
};

}  // namespace kalvoro::ui
