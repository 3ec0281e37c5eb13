// The ceiling workspace's guards: an outline that would cross itself is not closed, and a
// void is never placed, edited or dragged outside the outline. Each refusal changes
// nothing and records no undo step.
#include <gtest/gtest.h>

#include <memory>

#include "support/sketch_canvas_driver.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/ceiling_sketch_dialog.h"
#include "ui/sketches/floor_finish_sketch_canvas.h"

namespace kalvoro::ui {
namespace {

class ProbeCeiling : public CeilingSketchDialog {
 public:
  using CeilingSketchDialog::CeilingSketchDialog;
  using FloorFinishSketchDialog::_add_void;
  using FloorFinishSketchDialog::_close_boundary;
  using FloorFinishSketchDialog::_edit_selected_void;
  using FloorFinishSketchDialog::_history;
  using FloorFinishSketchDialog::_segments;
  using FloorFinishSketchDialog::_voids;
};

std::unique_ptr<ProbeCeiling> open(const CeilingSketchOptions& options) {
  return std::unique_ptr<ProbeCeiling>(FloorFinishSketchDialog::create<ProbeCeiling>(options));
}

Json edge(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}};
}

const QString kOutside = "Void harus berada di dalam boundary ceiling.";

TEST(CeilingSketchGuards, ACrossingOutlineIsNotClosed) {
  ScriptedDialogResponder dialogs;
  // (0, 0) to (2, 2) to (2, 0) to (0, 1): closing it would cross the first edge.
  CeilingSketchOptions options;
  options.segments = Json::array({edge(0, 0, 2, 2), edge(2, 2, 2, 0), edge(2, 0, 0, 1)});
  auto dialog = open(options);
  dialog->close_boundary_btn->click();
  ASSERT_EQ(dialogs.records_of(DialogKind::Warning).size(), 1u);
  EXPECT_EQ(dialogs.records_of(DialogKind::Warning)[0].text,
            "Boundary ceiling saling berpotongan dan tidak valid. Perbaiki edge sebelum menutup boundary.");
  EXPECT_EQ(dialog->_segments.size(), 3u);
  EXPECT_TRUE(dialog->_history.empty());

  // A plain triangle closes.
  dialog->_segments = Json::array({edge(0, 0, 2, 0), edge(2, 0, 2, 2)});
  dialog->close_boundary_btn->click();
  EXPECT_EQ(dialog->_segments.size(), 3u);
  EXPECT_EQ(dialogs.records_of(DialogKind::Warning).size(), 1u);
}

TEST(CeilingSketchGuards, AVoidStaysInsideTheOutline) {
  ScriptedDialogResponder dialogs;
  // An L whose bounding box has its middle (2, 2) outside the L.
  CeilingSketchOptions l_shape;
  l_shape.segments = Json::array({edge(0, 0, 4, 0), edge(4, 0, 4, 1), edge(4, 1, 1, 1), edge(1, 1, 1, 4),
                                  edge(1, 4, 0, 4), edge(0, 4, 0, 0)});
  auto l_dialog = open(l_shape);
  l_dialog->void_width->setValue(600);
  l_dialog->void_length->setValue(600);
  l_dialog->add_void_btn->click();
  ASSERT_EQ(dialogs.records_of(DialogKind::Warning).size(), 1u);
  EXPECT_EQ(dialogs.records_of(DialogKind::Warning)[0].text, kOutside);
  EXPECT_TRUE(l_dialog->_voids.empty());
  EXPECT_TRUE(l_dialog->_history.empty());

  // A 4 x 3 room with a 0.6 x 0.6 void in its middle.
  dialogs.clear();
  CeilingSketchOptions room;
  room.segments = Json::array({edge(0, 0, 4, 0), edge(4, 0, 4, 3), edge(4, 3, 0, 3), edge(0, 3, 0, 0)});
  room.voids = Json::array({Json{{"center_x", 2.0}, {"center_y", 1.5}, {"width_m", 0.6}, {"length_m", 0.6}}});
  auto dialog = open(room);
  const Json placed = dialog->_voids;

  // Widened past the wall: refused.
  dialogs.push(ScriptedAnswer::number(5000));
  dialogs.push(ScriptedAnswer::number(600));
  dialog->_edit_selected_void(0);
  ASSERT_EQ(dialogs.records_of(DialogKind::Warning).size(), 1u);
  EXPECT_EQ(dialogs.records_of(DialogKind::Warning)[0].text, kOutside);
  EXPECT_EQ(dialog->_voids, placed);
  EXPECT_TRUE(dialog->_history.empty());

  // Dragged off the ceiling: back where it was, with no undo step; dragged within: moved.
  FloorFinishSketchCanvas& canvas = *dialog->canvas;
  test::SketchCanvasDriver driver(canvas, [&](const QPointF& w) { return canvas.screen_of(w); });
  driver.paint();
  driver.drag({2.0, 1.5}, {6.0, 1.5});
  EXPECT_EQ(dialogs.records_of(DialogKind::Warning).size(), 2u);
  EXPECT_EQ(dialog->_voids, placed);
  EXPECT_TRUE(dialog->_history.empty());
  driver.paint();
  driver.drag({2.0, 1.5}, {3.0, 1.5});
  EXPECT_EQ(dialogs.records_of(DialogKind::Warning).size(), 2u);
  EXPECT_NEAR(dialog->_voids[0]["center_x"].get<double>(), 3.0, 1e-6);
  EXPECT_EQ(dialog->_history.size(), 1u);
}

}  // namespace
}  // namespace kalvoro::ui
