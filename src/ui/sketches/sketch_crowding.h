#pragma once
// Level of detail for labels on a busy sketch: where labels would lie over one another,
// only some show, since a pile of texts reads as nothing and costs a frame to draw.
//
// The boxes are offered in order and sorted into square cells as large as the largest box,
// laid from an anchor that moves with the drawing. In each cell only the box nearest its
// middle may show, of those no kept box overlaps but one kept for the symbol the box lies on
// (a box under a kept one leaves its cell to the next); taken in the order offered, each
// shows unless it overlaps one shown in a neighbouring cell. So no two boxes that show
// overlap, a pan changes nothing, a drag changes what shows near the dragged labels
// (neighbours overlap about half the time, so a change seldom reaches far), and a repaint of
// one state shows what a first paint of it shows. Print draws every label and never asks.
#include <QPointF>
#include <QRectF>

#include <cstddef>
#include <vector>

namespace kalvoro::ui {

// Whether two label boxes overlap; boxes that only touch do not.
bool labels_overlap(const QRectF& a, const QRectF& b);

class LabelCrowding {
 public:
  // `anchor`: where a fixed point of the drawing lies on screen.
  explicit LabelCrowding(const QPointF& anchor = QPointF()) : anchor_(anchor) {}

  // A box that shows whatever else lies there (the selection's, or a symbol drawn over the
  // labels); offered boxes that overlap it do not.
  void keep(const QRectF& box) { keep(box, kNoOwner); }
  // The same for a symbol that one label lies over by design (a footing's mark on its
  // footing): it hides every offered box but the `owner`-th offered.
  void keep(const QRectF& box, size_t owner) {
    kept_.push_back(box);
    kept_owners_.push_back(owner);
  }
  // Keeps what `earlier` keeps and its boxes that show (`shown` is its shown()): a kind of
  // label that gives way to a more important kind crowds after it this way. What `earlier`
  // keeps for one of its own labels hides every label of this kind.
  void keep_shown(const LabelCrowding& earlier, const std::vector<char>& shown);
  // The same, taking the boxes of an `earlier` that is not needed after: a chain of kinds
  // crowds without copying what each kind before it keeps.
  void keep_shown(LabelCrowding&& earlier, const std::vector<char>& shown);
  // Offers the next box.
  void offer(const QRectF& box) { offered_.push_back(box); }
  // Per box offered, in order, whether it shows.
  std::vector<char> shown() const;

 private:
  static constexpr size_t kNoOwner = static_cast<size_t>(-1);

  QPointF anchor_;
  std::vector<QRectF> kept_;
  std::vector<size_t> kept_owners_;  // per kept box, the offered box it does not hide
  std::vector<QRectF> offered_;
};

}  // namespace kalvoro::ui
