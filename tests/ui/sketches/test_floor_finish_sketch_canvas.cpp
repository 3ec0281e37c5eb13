// The boundary canvas driven offscreen: the signals of clicks, double clicks, drags,
// right presses and the wheel, the snapping of a dragged endpoint, and one rendered image.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/geometry/boundary_chain.h"
#include "support/sketch_canvas_driver.h"
#include "ui/sketches/floor_finish_sketch_canvas.h"

namespace kalvoro::ui {
namespace {

namespace boundary = kalvoro::geometry::boundary;
using test::SketchCanvasDriver;

// For values that went through arithmetic. Coordinates that are taken over unchanged are compared
// exactly instead.
constexpr double kTolerance = 1e-9;

// Makes protected members readable by the tests through using-declarations. It adds no behaviour,
// so what is tested is the real canvas.
class ProbeCanvas : public FloorFinishSketchCanvas {
 public:
  using FloorFinishSketchCanvas::_annotation_scale;
  using FloorFinishSketchCanvas::_dimension_box;
  using FloorFinishSketchCanvas::_edge_label_box;
  using FloorFinishSketchCanvas::_pdf_export_mode;
  using FloorFinishSketchCanvas::_shown_annotations;
  using FloorFinishSketchCanvas::_node_hits;
  using FloorFinishSketchCanvas::_screen_segments;
  using FloorFinishSketchCanvas::_segment_handle_hits;
  using FloorFinishSketchCanvas::_segments;
  using FloorFinishSketchCanvas::_snap_target_key;
  using FloorFinishSketchCanvas::_text_scale;
  using FloorFinishSketchCanvas::_void_hits;
};

Json edge(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey}};
}

// A closed 4 x 3 m outline: E-1 along the bottom, then E-2 on the right, E-3 on top and E-4 on the
// left, at indexes 0 to 3. It is normalised up front so that rows the canvas sends back unchanged
// compare equal to it.
Json rectangle() {
  return boundary::_normalize_segments(
      Json::array({edge(0, 0, 4, 0), edge(4, 0, 4, 3), edge(4, 3, 0, 3), edge(0, 3, 0, 0)}));
}

struct Fixture {
  ProbeCanvas canvas;
  // Declared after the canvas, which it refers to. The lambda asks for the mapping at each call,
  // so points stay right after the view is refitted.
  SketchCanvasDriver driver{canvas, [this](const QPointF& w) { return canvas.screen_of(w); }};
  explicit Fixture(const Json& segments, const Json& voids = Json::array(), int selected = -1) {
    canvas.set_sketch_data(segments, voids, Json::array(), selected);
    // The hit areas for handles, nodes and voids come from painting, so a press before the first
    // paint would find nothing.
    driver.paint();
  }
};

// A missing key counts as false, since a row need not carry its detach flags.
bool flag(const Json& row, const char* key) { return row.value(key, false); }

TEST(FloorFinishSketchCanvas, ClickAndDoubleClickOnAnEndHandle) {
  Fixture f(rectangle(), Json::array(), 0);
  // The two ends of the selected edge; the other three edges offer no handles.
  ASSERT_EQ(f.canvas._segment_handle_hits.size(), 2u);
  QSignalSpy started(&f.canvas, &FloorFinishSketchCanvas::drag_started);
  QSignalSpy changed(&f.canvas, &FloorFinishSketchCanvas::segments_changed);

  f.driver.click({4.0, 0.0});
  EXPECT_EQ(started.count(), 1);
  // A press and release without movement still reports the segments, but with the same rows, so a
  // listener has to cope with a change that changes nothing.
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).value<Json>(), rectangle());

  // Press and release as a click, then the toggle: the end of E-1 and its partner, the
  // start of E-2, are detached together.
  started.clear();
  changed.clear();
  f.driver.double_click({4.0, 0.0});
  // One start from the click that opens the double click and one from the toggle itself, which
  // matches the two reports checked below.
  EXPECT_EQ(started.count(), 2);
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.at(0).at(0).value<Json>(), rectangle());
  const Json toggled = changed.at(1).at(0).value<Json>();
  EXPECT_TRUE(flag(toggled[0], "end_detached"));
  EXPECT_TRUE(flag(toggled[1], "start_detached"));
  // The toggle also selects the node shared by both edges, named by its coordinates with four
  // decimals.
  EXPECT_EQ(f.canvas._selected_node_key, QString("4.0000|0.0000"));
}

TEST(FloorFinishSketchCanvas, ClickOnAVoidReportsUnchangedVoids) {
  const Json voids = Json::array({Json{{"center_x", 2.0}, {"center_y", 1.5}, {"width_m", 1.0}, {"length_m", 1.0}}});
  Fixture f(rectangle(), voids, 1);
  QSignalSpy started(&f.canvas, &FloorFinishSketchCanvas::drag_started);
  QSignalSpy selected(&f.canvas, &FloorFinishSketchCanvas::void_selected);
  QSignalSpy changed(&f.canvas, &FloorFinishSketchCanvas::voids_changed);
  // The void reaches from 1.5 to 2.5 in x and from 1.0 to 2.0 in y, so this point is inside it but
  // off its centre.
  f.driver.click({2.2, 1.4});
  EXPECT_EQ(started.count(), 1);
  ASSERT_EQ(selected.count(), 1);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).value<Json>(), voids);
  EXPECT_EQ(f.canvas._selected_segment_index, 1);  // a void press keeps the edge
  f.driver.drag({2.2, 1.4}, {3.2, 1.4});
  // The void moves by the length of the drag, 2.0 + 1.0 = 3.0, and its centre does not jump to the
  // pointer at 3.2. The wider tolerance allows for the way through screen coordinates.
  EXPECT_NEAR(changed.at(1).at(0).value<Json>()[0]["center_x"].get<double>(), 3.0, 1e-6);
}

TEST(FloorFinishSketchCanvas, WheelStopsAtTheZoomLimits) {
  struct Case {
    int delta;
    double scale;
    double annotation;
  };
  // Thirty notches are more than enough to reach either limit. The annotations scale against the
  // zoom: small at 18.0, so they do not cover the drawing, and slightly enlarged at 0.2.
  for (const Case& c : {Case{120, 18.0, 0.58}, Case{-120, 0.2, 1.08}}) {
    // A new canvas per direction, so both start from the same zoom.
    Fixture f(rectangle());
    for (int step = 0; step < 30; ++step) {
      EXPECT_TRUE(f.driver.wheel({2.0, 1.5}, c.delta));
      // Painted after each notch, so the next wheel point is worked out in the view as it is by
      // then.
      f.driver.paint();
    }
    EXPECT_NEAR(f.canvas._view_scale, c.scale, kTolerance);
    EXPECT_NEAR(f.canvas._annotation_scale(), c.annotation, kTolerance);
  }
}

TEST(FloorFinishSketchCanvas, EmptyCanvasShowsTheMessageOnly) {
  ProbeCanvas canvas;
  // Without edges there is no drawing to fit a view to, so the points are given in pixels and
  // passed on as they are.
  SketchCanvasDriver driver(canvas, [](const QPointF& w) { return w; });
  // A void alone does not count as a sketch: it is neither drawn nor clickable until there is a
  // boundary.
  canvas.set_sketch_data(Json::array(), Json::array({Json{{"center_x", 0}, {"center_y", 0}, {"width_m", 1}, {"length_m", 1}}}),
                         Json::array());
  EXPECT_EQ(canvas._empty_message, "Tambah boundary pertama.");
  driver.paint();
  EXPECT_TRUE(canvas._void_hits.empty());
  EXPECT_TRUE(canvas._node_hits.empty());
  // The wheel event is left unaccepted, so the zoom stays at 1.0 and does not surprise the user
  // once the first edge is added.
  EXPECT_FALSE(driver.wheel({500, 350}, 120));
  EXPECT_EQ(canvas._view_scale, 1.0);
}

TEST(FloorFinishSketchCanvas, RightPressesRequestTheirMenus) {
  // A void lying over E-1 takes the right press; elsewhere the edge does; on empty space
  // both selections clear.
  const Json voids = Json::array({Json{{"center_x", 2.0}, {"center_y", 0.0}, {"width_m", 1.0}, {"length_m", 0.6}}});
  Fixture f(rectangle(), voids, 2);
  QSignalSpy void_menu(&f.canvas, &FloorFinishSketchCanvas::void_context_requested);
  QSignalSpy edge_menu(&f.canvas, &FloorFinishSketchCanvas::segment_context_requested);
  // The void covers y from -0.3 to 0.3 and so lies over E-1 at y = 0. The void wins, and the edge
  // selected before is dropped.
  f.driver.press({2.0, 0.0}, Qt::RightButton);
  ASSERT_EQ(void_menu.count(), 1);
  EXPECT_EQ(void_menu.at(0).at(0).toInt(), 0);
  EXPECT_EQ(edge_menu.count(), 0);
  EXPECT_EQ(f.canvas._selected_segment_index, -1);

  f.driver.release({2.0, 0.0}, Qt::RightButton);
  // The middle of E-2, index 1, well away from the void and from both nodes.
  f.driver.press({4.0, 1.5}, Qt::RightButton);
  ASSERT_EQ(edge_menu.count(), 1);
  EXPECT_EQ(edge_menu.at(0).at(0).toInt(), 1);
  EXPECT_EQ(f.canvas._selected_void_index, -1);

  // A left press on a node keeps the edge selected.
  f.driver.release({4.0, 1.5}, Qt::RightButton);
  QSignalSpy node(&f.canvas, &FloorFinishSketchCanvas::node_selected);
  // The corner at the origin belongs to E-1 and E-4, yet E-2 from the right press stays selected.
  f.driver.click({0.0, 0.0});
  ASSERT_EQ(node.count(), 1);
  EXPECT_EQ(node.at(0).at(0).toString(), "0.0000|0.0000");
  EXPECT_EQ(f.canvas._selected_segment_index, 1);
}

TEST(FloorFinishSketchCanvas, DraggedEndpointSnapsOntoOtherNodesOnly) {
  // An open chain; the end of E-2 goes near the start of E-1 and lands on it exactly.
  const Json chain = boundary::_normalize_segments(Json::array({edge(0, 0, 4, 0), edge(4, 0, 4, 3)}));
  Fixture f(chain, Json::array(), 1);
  QSignalSpy changed(&f.canvas, &FloorFinishSketchCanvas::segments_changed);
  // The drop point is about 0.036 m from the origin, near enough to snap there.
  f.driver.drag({4.0, 3.0}, {0.03, 0.02});
  ASSERT_EQ(changed.count(), 1);
  const Json snapped = changed.at(0).at(0).value<Json>();
  // Compared without tolerance: a snap takes over the node's own coordinates, so the chain closes
  // with no gap.
  EXPECT_EQ(snapped[1]["end_x"].get<double>(), 0.0);
  EXPECT_EQ(snapped[1]["end_y"].get<double>(), 0.0);
  // The target is kept only while dragging; left behind, it would still be marked after the
  // release.
  EXPECT_FALSE(f.canvas._snap_target_key.has_value());
}

// The last paint shows the dragged endpoint where it lay; it must not snap onto that spot,
// or it sticks there and the snap clears its detach flags.
TEST(FloorFinishSketchCanvas, DraggedEndpointNeverSnapsOntoItsOwnPosition) {
  Json chain = boundary::_normalize_segments(Json::array({edge(0, 0, 4, 0), edge(4, 0, 4, 3)}));
  // Detaching the end of E-1 also marks the start of E-2, so the drag moves E-1 alone.
  chain = boundary::_set_endpoint_detached(chain, 0, "end", true);
  Fixture f(chain, Json::array(), 0);
  QSignalSpy changed(&f.canvas, &FloorFinishSketchCanvas::segments_changed);
  // Done in single steps and not with drag(), because the paint has to come in the middle of the
  // drag.
  f.driver.press({4.0, 0.0});
  f.driver.move({3.0, -1.0}, Qt::LeftButton);
  f.driver.paint();  // the view is refitted: screen points come from this paint on
  const QPointF from = f.canvas.screen_of({3.0, -1.0});
  // Six pixels from where the endpoint was just painted: near enough to be caught if its own old
  // position were a snap target.
  f.driver.move_at(from + QPointF(6.0, 0.0), Qt::LeftButton);
  f.driver.release_at(from + QPointF(6.0, 0.0));
  ASSERT_EQ(changed.count(), 1);
  const Json moved = changed.at(0).at(0).value<Json>();
  // Had it snapped, the end would be back at exactly 3.0.
  EXPECT_GT(moved[0]["end_x"].get<double>(), 3.0 + kTolerance);
  EXPECT_TRUE(flag(moved[0], "end_detached"));
  EXPECT_TRUE(flag(moved[1], "start_detached"));
  // The detached partner stayed.
  EXPECT_EQ(moved[1]["start_x"].get<double>(), 4.0);
}

TEST(FloorFinishSketchCanvas, PaintsEdgesAreaAndSelection) {
  Fixture f(rectangle(), Json::array(), 0);
  f.canvas.resize(1000, 700);
  const QImage image = f.driver.paint();
  ASSERT_EQ(f.canvas._screen_segments.size(), 4u);
  // Neighbouring edges share their corners, so four edges give four nodes and not eight.
  EXPECT_EQ(f.canvas._node_hits.size(), 4u);
  // Reads the pixel at a world point, using the view of the paint just made after the resize.
  auto colour_at = [&](const QPointF& world) { return QColor(image.pixel(f.canvas.screen_of(world).toPoint())); };
  EXPECT_EQ(colour_at({2.0, 0.0}), QColor("#d97b00"));  // the selected E-1
  EXPECT_EQ(colour_at({4.0, 1.0}), QColor("#284c7a"));  // E-2
  // Inside, the light area fill over the background.
  const QColor inside = colour_at({1.0, 2.2});
  EXPECT_NE(inside, QColor("#fbfdff"));
  // The background's red is 0xfb, and the fill darkens it. The exact shade is left open, as it
  // depends on blending.
  EXPECT_LT(inside.red(), 0xfb);
}

// A repaint reuses what the last paint drew for unchanged edges, dimensions and labels; after
// any change it must show what a canvas painting the new state for the first time shows.
TEST(FloorFinishSketchCanvas, RepaintAfterAChangeMatchesAFirstPaint) {
  Json ring = Json::array();
  for (int i = 0; i < 40; ++i) {
    const double a = 2.0 * std::numbers::pi * i / 40.0;
    const double b = 2.0 * std::numbers::pi * (i + 1) / 40.0;
    ring.push_back(edge(6.0 * std::cos(a), 6.0 * std::sin(a), 6.0 * std::cos(b), 6.0 * std::sin(b)));
  }
  ring = boundary::_normalize_segments(ring);
  Json moved = ring;
  // The end of one edge and the start of the next move together, so the ring stays closed and just
  // these two edges change.
  moved[5]["end_x"] = moved[5]["end_x"].get<double>() + 0.3;
  moved[6]["start_x"] = moved[5]["end_x"];
  moved = boundary::_normalize_segments(moved);
  const Json voids = Json::array({Json{{"center_x", 0.0}, {"center_y", 0.0}, {"width_m", 1.0}, {"length_m", 0.8}}});
  // The defaults are the starting view, so a case lists fields only up to the last one it changes.
  // A null holes value stands for the common void.
  struct State {
    Json rows;
    Json no_skirting = Json::array();
    int selected = 3;
    double view_scale = 1.0;
    QSize size{900, 700};
    QPointF offset{0.0, 0.0};
    Json holes = Json();
  };
  Json moved_void = voids;
  moved_void[0]["center_x"] = 0.35;
  const struct {
    const char* name;
    State after;
  } cases[] = {
      {"an endpoint moved", {moved}},
      {"another edge selected", {ring, Json::array(), 7}},
      {"edges without skirting", {ring, Json::array({1, 2, 9})}},
      {"zoomed in", {ring, Json::array(), 3, 1.6}},
      {"resized", {ring, Json::array(), 3, 1.0, QSize(1000, 640)}},
      {"zoomed out", {ring, Json::array(), 3, 0.7}},
      // Edges short enough on screen to be drawn a few together.
      {"zoomed far out", {ring, Json::array(), 3, 0.3}},
      {"zoomed far out, edges without skirting", {ring, Json::array({1, 2, 9}), 3, 0.3}},
      {"zoomed far out, an endpoint moved", {moved, Json::array(), 3, 0.3}},
      {"panned by whole pixels", {ring, Json::array(), 3, 1.0, QSize(900, 700), QPointF(7.0, -4.0)}},
      {"panned by a fraction", {ring, Json::array(), 3, 1.0, QSize(900, 700), QPointF(3.4, 1.7)}},
      {"a void moved", {ring, Json::array(), 3, 1.0, QSize(900, 700), QPointF(), moved_void}},
      {"every edge gone", {Json::array()}},
  };
  // Sets the whole state, view included, before rendering. Reused and new canvases are thus given
  // the same input and can differ only by what was kept from an earlier paint.
  auto paint = [&](ProbeCanvas& canvas, const State& state) {
    canvas.resize(state.size);
    canvas._view_scale = state.view_scale;
    canvas._view_offset = state.offset;
    canvas.set_sketch_data(state.rows, state.holes.is_null() ? voids : state.holes, state.no_skirting, state.selected, 0);
    // The image starts uninitialised, so the render has to cover every pixel for two images to
    // compare equal.
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.render(&image);
    return image;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeCanvas reused;
    // Fills the canvas with what it will reuse; its picture is not needed.
    paint(reused, State{ring});
    const QImage repainted = paint(reused, c.after);
    ProbeCanvas fresh;
    // Compared pixel by pixel: one label or line left over from the first state is enough to fail.
    EXPECT_TRUE(repainted == paint(fresh, c.after));
    // And back again.
    const QImage restored = paint(reused, State{ring});
    // A second new canvas, as the other one has already painted the changed state and could reuse
    // parts of it.
    ProbeCanvas first;
    EXPECT_TRUE(restored == paint(first, State{ring}));
  }
}

// A ring of 400 short edges: at the fitted view their dimensions and labels would lie over
// one another, so only some show, never two over one another, the selected edge's always;
// in print all show.
TEST(FloorFinishSketchCanvas, CrowdedDimensionsAndLabelsAreLeftOutOnScreenOnly) {
  Json ring = Json::array();
  // An edge is 2 x 20 x sin(pi / 400), about 0.31 m. The ring is 40 m across, so 700 pixels of
  // height allow at most 17.5 pixels per metre and leave an edge under 6 pixels, too short for a
  // readable label.
  for (int i = 0; i < 400; ++i) {
    const double a = 2.0 * std::numbers::pi * i / 400.0;
    const double b = 2.0 * std::numbers::pi * (i + 1) / 400.0;
    ring.push_back(edge(20.0 * std::cos(a), 20.0 * std::sin(a), 20.0 * std::cos(b), 20.0 * std::sin(b)));
  }
  ProbeCanvas canvas;
  canvas.resize(900, 700);
  canvas.set_sketch_data(boundary::_normalize_segments(ring), Json::array(), Json::array(), 137, 0);
  QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  canvas.render(&image);
  const auto shown = canvas._shown_annotations();
  ASSERT_EQ(shown.dimension.size(), 400u);
  const auto& edges = canvas._screen_segments;
  // Dimensions and labels are checked apart: the boxes are compared within one kind, not between
  // the two.
  for (const bool dimensions : {true, false}) {
    SCOPED_TRACE(dimensions ? "dimensions" : "labels");
    const std::vector<char>& list = dimensions ? shown.dimension : shown.label;
    std::vector<QRectF> boxes;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]) {
        boxes.push_back(dimensions ? canvas._dimension_box(edges[i].start, edges[i].end)
                                   : canvas._edge_label_box(edges[i].start, edges[i].end));
      }
    }
    EXPECT_TRUE(list[137]);
    // Both limits are loose on purpose. They catch hiding nearly everything and hiding hardly
    // anything, without fixing a number that depends on font sizes.
    EXPECT_GT(boxes.size(), 10u);
    EXPECT_LT(boxes.size(), 200u);
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
      }
    }
  }
  // Set directly on the same canvas, so the print result differs from the one above by this flag
  // alone.
  canvas._pdf_export_mode = true;
  const auto printed = canvas._shown_annotations();
  EXPECT_EQ(std::count(printed.dimension.begin(), printed.dimension.end(), 1), 400);
  EXPECT_EQ(std::count(printed.label.begin(), printed.label.end(), 1), 400);
}

}  // namespace
}  // namespace kalvoro::ui
