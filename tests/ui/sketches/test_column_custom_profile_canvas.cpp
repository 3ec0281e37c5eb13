// The custom profile preview driven offscreen: labels, node hits and pick mode, drags and
// their undo steps, the wheel zoom, and what a paint puts on the image.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSignalSpy>

#include "core/geometry/column_custom_profile_editor.h"
#include "support/sketch_canvas_driver.h"
#include "ui/sketches/column_custom_profile_canvas.h"

namespace kalvoro::ui {
namespace {

using test::SketchCanvasDriver;

// Each test gets a fresh canvas and drives it with synthetic paint, mouse and wheel events, then
// reads its points, signals and undo state back. World positions are in metres.
class ProfileCanvasTest : public ::testing::Test {
 protected:
  // Declared before the driver, which takes a reference to it when it is built.
  ColumnCustomProfileCanvas canvas;
  // The mapping is a callback, so each world position is converted with the canvas's current zoom
  // and outline rather than one captured at the start.
  SketchCanvasDriver driver{canvas, [this](const QPointF& world) { return canvas.screen_of(world); }, QSize(600, 500)};
};

TEST_F(ProfileCanvasTest, LabelsOfTheLTemplate) {
  canvas.set_points(custom_profile::template_outline('L', 0.3, 0.5), false);
  QStringList texts;
  for (const auto& label : canvas.segment_labels()) texts << label.text;
  // Both legs are 5/14 of the size: 500 * 5/14 = 179 and 300 * 5/14 = 107. The inner sides are the
  // rest, 300 - 107 = 193 and 500 - 179 = 321.
  EXPECT_EQ(texts, (QStringList{"300 mm", "179 mm", "193 mm", "321 mm", "107 mm", "500 mm"}));
  EXPECT_FALSE(canvas.can_undo());
  // Each axis on its own: the shape's padded box fills the frame's 548 x 448 px.
  const QPointF lower_left = canvas.screen_of({0.0, 0.0});
  const QPointF upper_right = canvas.screen_of({0.3, 0.5});
  // The padded box spans 1.5 m on both axes here, so 0.3 m covers 109.6 px across and 0.5 m covers
  // 149.3 px up. Screen y grows downwards, hence the swapped operands below.
  EXPECT_NEAR(upper_right.x() - lower_left.x(), 548.0 * 0.3 / 1.5, 1e-9);
  EXPECT_NEAR(lower_left.y() - upper_right.y(), 448.0 * 0.5 / 1.5, 1e-9);
}

TEST_F(ProfileCanvasTest, PaintFillsAClosedOutlineAndMarksTheInsertVertex) {
  canvas.set_points(custom_profile::template_outline('L', 0.4, 0.4), false);
  canvas.set_insert_node_index(2);
  const QImage image = driver.paint();
  EXPECT_EQ(image.pixelColor(driver.screen({0.05, 0.05}).toPoint()), QColor("#dbe9fb"));
  // The far corner of the bounding box lies in the notch of the L, so it must keep the background
  // colour.
  EXPECT_EQ(image.pixelColor(driver.screen({0.4, 0.4}).toPoint()), QColor("#fbfcff"));
  // Vertex 2 is the top of the foot, at 5/14 of the depth, and carries the insert marker.
  EXPECT_EQ(image.pixelColor(driver.screen({0.4, 0.4 * 5.0 / 14.0}).toPoint()), QColor("#2f8f4f"));
  EXPECT_EQ(canvas.insert_node_index(), 2);
  canvas.set_insert_node_index(40);
  // An index past the end is clamped to the last distinct vertex. The L has vertices 0 to 5, and
  // the repeated closing point does not count.
  EXPECT_EQ(canvas.insert_node_index(), 5);
}

TEST_F(ProfileCanvasTest, LowerIndexWinsAndPickModeReportsNodes) {
  // Vertices 0 and 1 lie about 7 px apart on the screen.
  canvas.set_points(ProfilePoints{{0.0, 0.0}, {0.02, 0.0}, {0.5, 0.5}, {0.0, 0.5}, {0.0, 0.0}}, false);
  canvas.set_insert_pick_mode(true);
  QSignalSpy nodes(&canvas, &ColumnCustomProfileCanvas::nodeClicked);
  QSignalSpy labels(&canvas, &ColumnCustomProfileCanvas::segmentLabelClicked);
  // The press lands exactly on vertex 1, yet vertex 0 is also within reach and is the one
  // reported.
  driver.click({0.02, 0.0});
  driver.click({0.5, 0.5});
  ASSERT_EQ(nodes.count(), 2);
  EXPECT_EQ(nodes[0][0].toInt(), 0);
  EXPECT_EQ(nodes[1][0].toInt(), 2);
  // In pick mode a press on a vertex neither selects it nor records an undo step.
  EXPECT_EQ(canvas.selected_index(), -1);
  EXPECT_FALSE(canvas.can_undo());
  // A label press in pick mode still reports the side.
  const auto side_labels = canvas.segment_labels();
  driver.press_at(side_labels[2].rect.center());
  ASSERT_EQ(labels.count(), 1);
  EXPECT_EQ(labels[0][0].toInt(), side_labels[2].segment);
}

TEST_F(ProfileCanvasTest, OneUndoStepPerDragThatMoved) {
  canvas.set_points(custom_profile::template_outline('L', 0.4, 0.4), false);
  const ProfilePoints start = canvas.points();
  QSignalSpy history(&canvas, &ColumnCustomProfileCanvas::historyChanged);
  QSignalSpy changes(&canvas, &ColumnCustomProfileCanvas::pointsChanged);

  driver.click({0.4, 0.0});  // press and release in place
  EXPECT_FALSE(canvas.can_undo());
  EXPECT_EQ(history.count(), 0);

  driver.drag({0.0, 0.0}, {-0.1, -0.05});
  // pointsChanged follows the moves of the drag, while historyChanged comes once for the whole of
  // it.
  EXPECT_GE(changes.count(), 4);
  ASSERT_TRUE(canvas.can_undo());
  ASSERT_EQ(history.count(), 1);
  const ProfilePoints moved = canvas.points();
  ASSERT_EQ(moved.size(), start.size());
  EXPECT_TRUE(custom_profile::is_closed_outline(moved));
  // Vertex 0 is stored twice in a closed outline. Both copies must move together, or the drag
  // would open the ring.
  EXPECT_EQ(moved.front(), moved.back());
  EXPECT_NE(moved.front(), start.front());
  EXPECT_EQ(moved[1], start[1]);

  // A drag that wanders and comes back to where it began adds nothing.
  const QPointF press = canvas.screen_of({0.4, 0.0});
  driver.press_at(press);
  driver.move_at(press + QPointF(30.0, -20.0), Qt::LeftButton);
  // The outline follows the pointer before the release, so the check for a real change has to
  // compare with the state at the press.
  EXPECT_NE(canvas.points(), moved);
  driver.move_at(press, Qt::LeftButton);
  driver.release_at(press);
  EXPECT_EQ(history.count(), 1);
  canvas.undo();
  // One undo reaches the outline from before the first drag, so the wandering drag left no empty
  // step on top.
  EXPECT_EQ(canvas.points(), start);
  EXPECT_FALSE(canvas.can_undo());
}

TEST_F(ProfileCanvasTest, UndoHasNoLimitAndRestoresPointsOnly) {
  ProfilePoints points;
  for (int step = 0; step < 80; ++step) {
    // Each pass appends one 50 mm side and hands the canvas a different outline, which gives 80
    // separate steps.
    points = custom_profile::_add_boundary_segment(points, custom_profile::SideDirection::Right, 50, 0, false);
    canvas.set_points(points);
  }
  canvas.set_insert_node_index(3);
  int undone = 0;
  while (canvas.can_undo()) {
    canvas.undo();
    ++undone;
  }
  EXPECT_EQ(undone, 80);
  EXPECT_TRUE(canvas.points().empty());
  // The insert vertex is not part of an undo step, and it stays 3 even when the outline is empty.
  EXPECT_EQ(canvas.insert_node_index(), 3);
  // Unchanged points record nothing; junk entries are dropped.
  canvas.set_points(Json::array({Json::array({0, 0}), "x", Json::array({1}), Json::array({1, 2})}));
  canvas.set_points(Json::array({Json::array({0, 0}), Json::array({1, 2})}));
  EXPECT_EQ(canvas.points().size(), 2u);
  // One undo empties the history, which shows that the second, equal call recorded nothing.
  canvas.undo();
  EXPECT_FALSE(canvas.can_undo());
}

TEST_F(ProfileCanvasTest, WheelZoomsWithinItsRange) {
  canvas.set_points(custom_profile::template_outline('L', 0.4, 0.4), false);
  for (int step = 1; step <= 15; ++step) EXPECT_TRUE(driver.wheel({0.0, 0.0}, 120));
  // Each notch multiplies the zoom by 1.12, and 1.12^15 = 5.4736. The sixteenth would give 6.13,
  // so it stops at the limit of 6.
  EXPECT_NEAR(canvas.zoom(), 5.4735, 1e-4);
  driver.wheel({0.0, 0.0}, 120);
  EXPECT_DOUBLE_EQ(canvas.zoom(), 6.0);
  driver.wheel({0.0, 0.0}, 120);
  EXPECT_DOUBLE_EQ(canvas.zoom(), 6.0);
  // Centred on the shape, not on the pointer.
  const QPointF centre = canvas.screen_of({0.2, 0.2});
  EXPECT_NEAR(centre.x(), 300.0, 1e-9);
  EXPECT_NEAR(centre.y(), 250.0, 1e-9);

  ColumnCustomProfileCanvas other;
  SketchCanvasDriver small(other, [&](const QPointF& world) { return other.screen_of(world); }, QSize(400, 400));
  // Six notches out leave 1 / 1.12^6 = 0.507, just above the lower limit; the seventh would pass
  // it and is held at 0.5.
  for (int step = 1; step <= 6; ++step) small.wheel({0.0, 0.0}, -120);
  EXPECT_GT(other.zoom(), 0.5);
  small.wheel({0.0, 0.0}, -120);
  EXPECT_DOUBLE_EQ(other.zoom(), 0.5);
  // A wheel event without vertical movement is not handled.
  EXPECT_FALSE(small.wheel({0.0, 0.0}, 0));
}

}  // namespace
}  // namespace kalvoro::ui
