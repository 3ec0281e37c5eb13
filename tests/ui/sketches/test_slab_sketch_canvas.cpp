// The slab canvas driven offscreen: arc control and void corner drags with their snaps
// and refusals, dimension-label clicks, endpoint snaps onto exact node points, the curve
// length in arc labels and the print layout.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSignalSpy>

#include "core/geometry/boundary_slab.h"
#include "support/sketch_canvas_driver.h"
#include "ui/sketches/slab_sketch_canvas.h"

namespace kalvoro::ui {
namespace {

namespace boundary = kalvoro::geometry::boundary;
using test::SketchCanvasDriver;

// For values that come from plain arithmetic. Those that pass through a cursor position are
// compared within 1e-6, and snapped ones exactly.
constexpr double kTolerance = 1e-9;

// Opens the canvas's inner state to the tests through using-declarations and notes the dimension
// texts as they are drawn. The drawing itself stays that of the base class.
class ProbeCanvas : public SlabSketchCanvas {
 public:
  using SlabSketchCanvas::_active_snap_screen;
  using SlabSketchCanvas::_arc_handle_hits;
  using SlabSketchCanvas::_dimension_hits;
  using SlabSketchCanvas::_last_rect;
  using SlabSketchCanvas::_segments;
  using SlabSketchCanvas::_void_handle_hits;
  using SlabSketchCanvas::_voids;

  // Grows with each paint and is never cleared, so a test that counts the texts must do so after
  // the fixture's single paint.
  std::vector<QString> dimension_texts;

 protected:
  void _draw_segment_dimension(QPainter& painter, const QPointF& start, const QPointF& end,
                               const QString& text) override {
    dimension_texts.push_back(text);
    SlabSketchCanvas::_draw_segment_dimension(painter, start, end, text);
  }
};

Json edge(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}, {"shape", "line"}};
}

// Edges run head to tail around a 4 by 3 m slab, so it is closed. The arc variant names no control
// point, which leaves its place to be filled in from the chord.
Json rectangle(bool first_is_arc = false) {
  Json first = edge(0, 0, 4, 0);
  if (first_is_arc) first["shape"] = "arc";
  return boundary::_normalize_slab_segments(
      Json::array({first, edge(4, 0, 4, 3), edge(4, 3, 0, 3), edge(0, 3, 0, 0)}));
}

// The canvas is declared before the driver because members are built in that order and the driver
// is given the canvas. The driver's lambda captures this, so a fixture must stay where it was
// built. The constructor paints once after setting the rows, so hit areas and dimension texts are
// there when a test body starts.
struct Fixture {
  ProbeCanvas canvas;
  SketchCanvasDriver driver{canvas, [this](const QPointF& w) { return canvas.screen_of(w); }};
  Fixture(const Json& segments, const Json& voids, int selected_segment, int selected_void = -1) {
    canvas.set_sketch_data(segments, voids, Json::array(), selected_segment, selected_void);
    driver.paint();
  }
};

TEST(SlabSketchCanvas, ControlPointSnapsToAnotherChordMiddle) {
  Fixture f(rectangle(true), Json::array(), 0);
  ASSERT_EQ(f.canvas._arc_handle_hits.size(), 1u);
  EXPECT_NEAR(f.canvas._segments[0]["control_y"].get<double>(), 0.88, kTolerance);
  QSignalSpy started(&f.canvas, &FloorFinishSketchCanvas::drag_started);
  QSignalSpy changed(&f.canvas, &FloorFinishSketchCanvas::segments_changed);
  const QPointF handle = f.canvas._arc_handle_hits[0].center;
  f.driver.press_at(handle);
  f.driver.move({1.0, 1.2}, Qt::LeftButton);  // free: follows the cursor
  EXPECT_NEAR(f.canvas._segments[0]["control_x"].get<double>(), 1.0, 1e-6);
  EXPECT_FALSE(f.canvas._active_snap_screen.has_value());
  // The offset is a 6-8-10 triangle, so the cursor is clearly off the middle and a result of
  // exactly (2, 3) can only come from the snap.
  const QPointF near_middle = f.driver.screen({2.0, 3.0}) + QPointF(6.0, 8.0);  // 10 px from E-3's middle
  f.driver.move_at(near_middle, Qt::LeftButton);
  EXPECT_TRUE(f.canvas._active_snap_screen.has_value());
  f.driver.release_at(near_middle);
  EXPECT_EQ(started.count(), 1);
  // Two moves and a release give one change signal, and its rows hold the snapped point, not the
  // free position passed on the way.
  ASSERT_EQ(changed.count(), 1);
  const Json rows = changed.at(0).at(0).value<Json>();
  EXPECT_EQ(rows[0]["control_x"].get<double>(), 2.0);
  EXPECT_EQ(rows[0]["control_y"].get<double>(), 3.0);
  EXPECT_EQ(f.canvas._selected_segment_index, 0);
  EXPECT_FALSE(f.canvas._active_snap_screen.has_value());
}

TEST(SlabSketchCanvas, CornerDragHoldsTheSmallestSizeAndStaysInside) {
  const Json voids =
      Json::array({Json{{"shape", "rect"}, {"center_x", 2.0}, {"center_y", 1.5}, {"width_m", 1.0}, {"length_m", 1.0}}});
  Fixture f(rectangle(), voids, -1, 0);
  ASSERT_EQ(f.canvas._void_handle_hits.size(), 4u);
  EXPECT_EQ(f.canvas._void_handle_hits[1].corner, "top_right");  // (2.5, 1.0): drawn lower right
  QSignalSpy changed(&f.canvas, &FloorFinishSketchCanvas::voids_changed);
  f.driver.press_at(f.canvas._void_handle_hits[1].center);
  // The cursor is 0.05 m across and 0.02 m up from the fixed corner, so both sides are raised to
  // 0.1 m. The centre is midway between that corner and the cursor: (1.5 + 1.55) / 2 = 1.525 and
  // (2.0 + 1.98) / 2 = 1.99.
  f.driver.move({1.55, 1.98}, Qt::LeftButton);  // beside the fixed corner (1.5, 2.0)
  const Json& held = f.canvas._voids[0];
  EXPECT_NEAR(held["width_m"].get<double>(), 0.1, kTolerance);
  EXPECT_NEAR(held["length_m"].get<double>(), 0.1, kTolerance);
  EXPECT_NEAR(held["center_x"].get<double>(), 1.525, 1e-6);
  EXPECT_NEAR(held["center_y"].get<double>(), 1.99, 1e-6);
  // A copy, since held refers to the live row and would follow a later change.
  const Json accepted = f.canvas._voids;
  f.driver.move({4.6, -0.4}, Qt::LeftButton);  // a corner outside the slab: refused
  EXPECT_EQ(f.canvas._voids, accepted);
  // Releasing at the refused position still reports the drag, with the last accepted rows in place
  // of the cursor's corner.
  f.driver.release({4.6, -0.4});
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).value<Json>(), accepted);
}

// Edge 0 is selected and the label of edge 1 is clicked, so a click that fell through to the edge
// would show as a selection signal or a changed index.
TEST(SlabSketchCanvas, DimensionLabelClickKeepsTheSelection) {
  Fixture f(rectangle(), Json::array(), 0);
  ASSERT_EQ(f.canvas._dimension_hits.size(), 4u);
  QSignalSpy requested(&f.canvas, &SlabSketchCanvas::segment_dimension_requested);
  QSignalSpy selected(&f.canvas, &FloorFinishSketchCanvas::segment_selected);
  f.driver.press_at(f.canvas._dimension_hits[1].rect.center());
  f.driver.release_at(f.canvas._dimension_hits[1].rect.center());
  ASSERT_EQ(requested.count(), 1);
  EXPECT_EQ(requested.at(0).at(0).toInt(), 1);
  EXPECT_EQ(selected.count(), 0);
  EXPECT_EQ(f.canvas._selected_segment_index, 0);
}

// A node's key rounds to four decimals; the snapped end must land on the node itself, or
// the slab, which closes within 1e-6 m, stays open.
TEST(SlabSketchCanvas, EndSnapsOntoTheExactNodePoint) {
  // The start at 1.23456 rounds to 1.2346 in a key, 0.00004 m away and forty times the closing
  // distance. An end placed from the key would therefore leave the slab open.
  const Json chain = boundary::_normalize_slab_segments(
      Json::array({edge(1.23456, 0, 3, 0), edge(3, 0, 3, 2), edge(3, 2, 1.0, 1.0)}));
  Fixture f(chain, Json::array(), 2);
  QSignalSpy changed(&f.canvas, &FloorFinishSketchCanvas::segments_changed);
  f.driver.drag({1.0, 1.0}, {1.24, 0.02});
  ASSERT_EQ(changed.count(), 1);
  const Json rows = changed.at(0).at(0).value<Json>();
  // Compared exactly: the drop at (1.24, 0.02) is near the node but not on it, so the cursor's own
  // position would fail here.
  EXPECT_EQ(rows[2]["end_x"].get<double>(), 1.23456);
  EXPECT_TRUE(boundary::_slab_sketch_summary(rows, Json::array())["boundary_closed"].get<bool>());
}

TEST(SlabSketchCanvas, ArcLabelsShowTheCurveLength) {
  Fixture f(rectangle(true), Json::array(), -1);
  ASSERT_EQ(f.canvas.dimension_texts.size(), 4u);
  const Json rows = rectangle(true);
  // Makes sure that the curve is clearly longer than its 4 m chord; otherwise the label check
  // below could not tell the two lengths apart.
  EXPECT_GT(rows[0]["length_m"].get<double>(), 4.1);
  // The curve, not the 4000 mm chord.
  EXPECT_EQ(f.canvas.dimension_texts[0],
            QString::fromStdString(boundary::_mm_text_from_m(rows[0]["length_m"])) + " mm");
  EXPECT_EQ(f.canvas.dimension_texts[1], "3000 mm");
}

TEST(SlabSketchCanvas, PrintLayoutHasSmallMarginsAndNoGrid) {
  Fixture f(rectangle(), Json::array(), -1);
  const QImage screen = f.driver.paint();
  // The same pixel is read again in print mode, so the grid's absence there is judged against a
  // place where it is known to be drawn.
  EXPECT_EQ(QColor(screen.pixel(24, 350)), QColor("#eef2f9"));  // a grid line at the rectangle's left
  f.canvas._pdf_export_mode = true;
  const QImage print = f.driver.paint();
  // Six pixels are left on each side of a 1000 by 700 surface: 988 + 12 and 688 + 12.
  EXPECT_EQ(f.canvas._last_rect, QRectF(6.0, 6.0, 988.0, 688.0));
  EXPECT_EQ(QColor(print.pixel(24, 350)), QColor("#fbfdff"));
  // With no edges nothing but the message shows, voids and draft included.
  ProbeCanvas empty;
  // This driver only paints, so its mapping from world to screen is never needed and may return
  // the point unchanged.
  SketchCanvasDriver driver(empty, [](const QPointF& w) { return w; });
  empty.set_slab_aux_state(Json::array({edge(0, 0, 1, 0), edge(1, 0, 1, 1)}), true);
  empty.set_sketch_data(Json::array(), Json::array({Json{{"shape", "circle"}, {"radius_m", 0.5}}}), Json::array());
  driver.paint();
  EXPECT_TRUE(empty._void_handle_hits.empty());
  EXPECT_TRUE(empty._dimension_hits.empty());
}

// The canvas reads its rows into figures once per change: mid-drag it must paint what a
// canvas given the dragged rows paints at once.
TEST(SlabSketchCanvas, MidDragPaintMatchesAFirstPaintOfTheDraggedRows) {
  const Json voids =
      Json::array({Json{{"shape", "rect"}, {"center_x", 2.0}, {"center_y", 1.5}, {"width_m", 1.0}, {"length_m", 1.0}}});
  // Both targets are meant to lie clear of any snap, which the loop asserts before it compares the
  // images.
  const struct {
    const char* name;
    int selected_segment;
    int selected_void;
    QPointF to;
  } cases[] = {{"arc control", 0, -1, {1.0, 1.2}}, {"void corner", -1, 0, {3.1, 0.7}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(rectangle(true), voids, c.selected_segment, c.selected_void);
    const QPointF handle =
        c.selected_segment >= 0 ? f.canvas._arc_handle_hits.at(0).center : f.canvas._void_handle_hits.at(1).center;
    f.driver.press_at(handle);
    f.driver.move(c.to, Qt::LeftButton);
    // A snap in progress belongs to the drag and not to the rows, so a fresh canvas could not show
    // its marker and the images would differ for that reason alone.
    ASSERT_FALSE(f.canvas._active_snap_screen.has_value());
    const QImage dragged = f.driver.paint();
    // Takes the rows as the unfinished drag left them, with the same selection, so that both
    // canvases have the same handles and highlights to draw.
    Fixture fresh(f.canvas._segments, f.canvas._voids, c.selected_segment, c.selected_void);
    EXPECT_TRUE(dragged == fresh.driver.paint());
  }
}

}  // namespace
}  // namespace kalvoro::ui
