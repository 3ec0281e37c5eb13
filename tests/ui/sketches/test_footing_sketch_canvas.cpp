// The axis-grid canvas driven offscreen: what a paint leaves in the hit lists and on the
// image, the signals of every pointer action, the two live edits, zoom, the insert blink
// and print.
#include <gtest/gtest.h>

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>

#include "core/geometry/grid_sketch.h"
#include "core/pdf/poppler_probe.h"
#include "support/sketch_canvas_driver.h"
#include "support/test_env.h"
#include "ui/sketches/footing_sketch_canvas.h"
#include "ui/sketches/structure_sketch_pdf.h"

namespace kalvoro::ui {
namespace {

using test::SketchCanvasDriver;
namespace grid = geometry::grid_sketch;

constexpr double kTolerance = 1e-9;

// A 6 x 4 m grid: x axes 0 (x 0), 1 (x 6), y axes 2 (y 0), 3 (y 4), and axis 4 across at
// y 1 whose ends lie outside the other axes (so it crosses axes 0 and 1 in their middles).
Json grid_axes() {
  Json axes = grid::_segments_from_axes(Json::array({0, 6}), Json::array({0, 4}));
  axes.push_back(Json{{"start", {-1, 1}}, {"end", {7, 1}}, {"direction", "right"}});
  return axes;
}

Json footing(double x, double y, Json extra = Json::object()) {
  Json row{{"mark", "F-01-1"}, {"footLength", 2.0}, {"footWidth", 1.0}, {"center_x", x}, {"center_y", y}};
  row.update(extra);
  return row;
}

struct Fixture {
  explicit Fixture(const Json& items = Json::array(), int selected = -1, bool insert = false)
      : driver(canvas, [this](QPointF w) { return canvas._screen_point(w); }) {
    canvas.set_state(grid_axes(), items, {.selected_footing_index = selected, .insert_mode = insert});
    image = driver.paint();
  }
  FootingSketchCanvas canvas;
  SketchCanvasDriver driver;
  QImage image;
};

std::vector<QString> handle_names(const FootingSketchCanvas& canvas) {
  std::vector<QString> names;
  for (const auto& hit : canvas._handle_hits) names.push_back(hit.name);
  return names;
}

// ---- paint and hit lists --------------------------------------------------------------

TEST(FootingSketchCanvasPaint, HitListsOfOnePaint) {
  Fixture f(Json::array({footing(3, 2), footing(0, 0, {{"itemShape", "round"}})}), 0);
  const FootingSketchCanvas& canvas = f.canvas;
  EXPECT_EQ(canvas._axis_hits.size(), 5u);
  // Ends (10, of which (0,0),(6,0),(0,4),(6,4) are shared) and the crossings of axis 4.
  EXPECT_EQ(canvas._node_hits.size(), 8u);
  EXPECT_EQ(canvas._footing_hits.size(), 2u);
  // Five axis lengths and the selected rectangle's two sizes.
  ASSERT_EQ(canvas._dimension_hits.size(), 7u);
  EXPECT_EQ(canvas._dimension_hits[5].kind, "footing_width");
  EXPECT_EQ(canvas._dimension_hits[6].kind, "footing_length");
  EXPECT_EQ(handle_names(canvas), (std::vector<QString>{"tl", "tr", "br", "bl"}));
  // The rectangle's screen box is its world bounds under the view.
  const QRectF box = canvas._footing_hits[0].rect;
  EXPECT_NEAR(box.left(), f.driver.screen({2, 2.5}).x(), 1e-6);
  EXPECT_NEAR(box.top(), f.driver.screen({2, 2.5}).y(), 1e-6);
  EXPECT_NEAR(box.width(), canvas._screen_point({2, 0}).x() - canvas._screen_point({0, 0}).x(), 1e-6);
}

TEST(FootingSketchCanvasPaint, ImagePixels) {
  Fixture f(Json::array({footing(3, 2)}), -1, true);
  f.canvas.configure_insert_node_highlight(
      {.border_color = QColor("#a51111"), .fill_color = QColor("#f44336"), .blink_enabled = false});
  const QImage image = f.driver.paint();
  EXPECT_EQ(image.pixelColor(2, 2), QColor("#fbfcff"));
  // Inside the footing, clear of its mark and its centre cross.
  EXPECT_EQ(image.pixelColor(f.driver.screen({2.4, 2.3}).toPoint()), QColor("#eef4fb"));
  // A node's centre in insert mode shows the insert fill.
  EXPECT_EQ(image.pixelColor(f.driver.screen({6, 4}).toPoint()), QColor("#f44336"));
  image.save("/tmp/grid-canvas-insert.png");
}

TEST(FootingSketchCanvasPaint, MinimumDrawnSizeLeavesTheRowAlone) {
  const Json small = Json::array({footing(3, 2, {{"footLength", 0.1}, {"footWidth", 0.1}})});
  for (const auto& [minimum, drawn] : {std::pair{0.5, 0.5}, std::pair{0.2, 0.2}}) {
    Fixture f(small, 0);
    f.canvas.set_min_item_dimension(minimum);
    f.driver.paint();
    const double px_per_m = f.canvas._screen_point({1, 0}).x() - f.canvas._screen_point({0, 0}).x();
    EXPECT_NEAR(f.canvas._footing_hits[0].rect.width(), drawn * px_per_m, 1e-6);
    EXPECT_EQ(grid::_mm_text_from_m(f.canvas._display_item_dimension(0.1)), minimum == 0.5 ? "500" : "200");
    EXPECT_EQ(f.canvas._footings[0]["footLength"], 0.1);
  }
  FootingSketchCanvas canvas;
  canvas.set_min_item_dimension(0.001);
  EXPECT_DOUBLE_EQ(canvas._min_item_dimension, 0.01);
  canvas.set_min_item_dimension("x");
  EXPECT_DOUBLE_EQ(canvas._min_item_dimension, 0.5);
}

TEST(FootingSketchCanvasPaint, HandlesByShape) {
  const Json profile{{"points", Json::array({{0, 0}, {1, 0}, {1, 1}, {0, 1}})}};
  struct Case {
    Json extra;
    size_t handles;
  };
  const Case cases[] = {{Json::object(), 4},
                        {Json{{"rotation_deg", 0.5}}, 0},
                        {Json{{"rotationDeg", -30}}, 0},
                        {Json{{"custom_profile", profile}}, 0},
                        {Json{{"colCustomProfile", Json{{"points", Json::array({{0, 0}, {1, 0}, {2, 0}})}}}}, 0},
                        {Json{{"shape", "ROUND"}, {"rotation_deg", 45}}, 4}};
  for (const Case& c : cases) {
    Fixture f(Json::array({footing(3, 2, c.extra)}), 0);
    EXPECT_EQ(f.canvas._handle_hits.size(), c.handles) << c.extra.dump();
  }
  Fixture round(Json::array({footing(3, 2, {{"itemShape", "round"}})}), 0);
  EXPECT_EQ(handle_names(round.canvas), (std::vector<QString>{"top", "right", "bottom", "left"}));
  EXPECT_EQ(round.canvas._dimension_hits.back().kind, "round_diameter");
}

TEST(FootingSketchCanvasPaint, RotationMarkers) {
  const QColor green("#2f8f4f");
  const Json l_profile{{"points", Json::array({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})},
                       {"insert_node_index", 0}};
  // A rotated rectangle always shows the compact marker at its centre; a custom item at 0
  // degrees shows none until selected, then the full indicator with its insert anchor.
  Fixture f(Json::array({footing(1.5, 2.5, {{"rotation_deg", 30}, {"mark", ""}}),
                         footing(4, 2, {{"custom_profile", l_profile}, {"footLength", 1.5}, {"footWidth", 1.5},
                                        {"mark", "C-01-1"}})}));
  EXPECT_EQ(f.image.pixelColor(f.driver.screen({1.5, 2.5}).toPoint()), green);
  EXPECT_NE(f.image.pixelColor(f.driver.screen({4, 2}).toPoint()), green);
  f.canvas.set_state(grid_axes(), f.canvas._footings, {.selected_footing_index = 1});
  const QImage selected = f.driver.paint();
  EXPECT_EQ(selected.pixelColor(f.driver.screen({4, 2}).toPoint()), green);
  EXPECT_TRUE(f.canvas._handle_hits.empty());
  selected.save("/tmp/grid-canvas-rotation.png");
}

TEST(FootingSketchCanvasPaint, SelectedMarkWiderThanItsItemReadsWhole) {
  // At the fitted zoom of a 24 x 12 m grid a 400 mm column (off the axes' middles, where
  // their lengths stand) is far narrower than its mark; selected, its handles, arrow and
  // side size still leave every stroke of the mark showing.
  const Json axes = grid::_segments_from_axes(Json::array({0, 6, 12, 18, 24}), Json::array({0, 6, 12}));
  auto luminance = [](QColor c) { return 0.3 * c.red() + 0.59 * c.green() + 0.11 * c.blue(); };
  for (const Json& extra : {Json::object(), Json{{"rotation_deg", 30}}}) {
    SCOPED_TRACE(extra.dump());
    Json items = Json::array();
    for (double x : {6.0, 18.0}) {
      Json row = footing(x, 0, {{"mark", "C-01-4"}, {"footLength", 0.4}, {"footWidth", 0.4}});
      row.update(extra);
      items.push_back(row);
    }
    FootingSketchCanvas canvas;
    canvas.resize(1300, 680);
    SketchCanvasDriver driver(canvas, [&](QPointF w) { return canvas._screen_point(w); });
    canvas.set_state(axes, items, {.selected_footing_index = 0});
    const QImage selected = driver.paint();
    const QRectF box = canvas._footing_hits[0].rect;
    canvas.set_state(axes, items, {.selected_footing_index = 1});
    const QImage plain = driver.paint();  // the first item's mark alone on its row
    const QRect mark = QFontMetrics(canvas.font()).boundingRect("C-01-4");
    ASSERT_GT(mark.width(), box.width() + 10.0);
    // The mark's ink beside the item (inside it lies the outline, coloured by selection).
    const QRectF item = box.adjusted(-2.0, -2.0, 2.0, 2.0);
    const QRect area(QPoint(int(box.center().x()) - mark.width(), int(box.center().y()) - mark.height()),
                     QSize(2 * mark.width(), 2 * mark.height()));
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (item.contains(QPointF(x + 0.5, y + 0.5)) || luminance(plain.pixelColor(x, y)) > 110.0) continue;
        ++ink;
        EXPECT_LT(luminance(selected.pixelColor(x, y)), 140.0) << x << "," << y;
      }
    }
    EXPECT_GT(ink, 20);
  }
}

// The dark pixels of a mark's text in its box centred on its item, apart from its outline,
// the other items (and the marks on them) and every label: the mark's own ink.
int mark_ink(const FootingSketchCanvas& canvas, const QImage& image, int index, const QString& mark) {
  const QRectF body = canvas._footing_hits[static_cast<size_t>(index)].rect;
  QRectF box = QFontMetricsF(canvas.font()).boundingRect(mark);
  box.moveCenter(body.center());
  const auto on_outline = [&](const QPointF& at) {
    return std::any_of(canvas._footing_hits.begin(), canvas._footing_hits.end(), [&](const auto& hit) {
      return hit.rect.adjusted(-3, -3, 3, 3).contains(at) &&
             (hit.index != index || !hit.rect.adjusted(3, 3, -3, -3).contains(at));
    });
  };
  const auto on_label = [&](const QPointF& at) {
    return std::any_of(canvas._dimension_hits.begin(), canvas._dimension_hits.end(),
                       [&](const auto& hit) { return hit.rect.contains(at); });
  };
  int ink = 0;
  for (int y = static_cast<int>(box.top()); y <= static_cast<int>(box.bottom()); ++y) {
    for (int x = static_cast<int>(box.left()); x <= static_cast<int>(box.right()); ++x) {
      const QPointF at(x + 0.5, y + 0.5);
      if (!image.rect().contains(x, y) || on_outline(at) || on_label(at)) continue;
      const QColor c = image.pixelColor(x, y);
      ink += 0.3 * c.red() + 0.59 * c.green() + 0.11 * c.blue() < 90.0 ? 1 : 0;
    }
  }
  return ink;
}

TEST(FootingSketchCanvasPaint, OnScreenAMarkShowsOnlyOverItsOwnSymbols) {
  // Small footings with long marks: at the fitted view the first's mark would lie over its
  // neighbour's body and the last's over a node beside it, so on screen those give way; the
  // neighbour's, one alone and one over its own node show. Zoomed in every mark has room; the
  // selected mark always shows; print draws every mark.
  const std::vector<QString> marks = {"F-01-1903-LONG", "F-02", "F-01-1904-LONG", "F-01-1905-LONG", "F-01-1906-LONG"};
  const std::vector<std::pair<double, double>> at = {{2.0, 2.5}, {2.7, 2.5}, {4.5, 2.5}, {6.0, 4.0}, {5.4, 1.0}};
  Json items = Json::array();
  for (size_t i = 0; i < marks.size(); ++i) {
    items.push_back(footing(at[i].first, at[i].second,
                            {{"mark", marks[i].toStdString()}, {"footLength", 0.5}, {"footWidth", 0.5}}));
  }
  const struct {
    const char* name;
    double view_scale;
    QPointF offset;
    int selected;
    std::vector<bool> shown;
  } cases[] = {
      {"fitted", 1.0, {}, -1, {false, true, true, true, false}},
      {"fitted, the covering one selected", 1.0, {}, 0, {true, false, true, true, false}},
      {"zoomed in", 2.0, {-120.0, -60.0}, -1, {true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FootingSketchCanvas canvas;
    canvas.resize(1000, 700);
    canvas._view_scale = c.view_scale;
    canvas._view_offset = c.offset;
    SketchCanvasDriver driver(canvas, [&](QPointF w) { return canvas._screen_point(w); });
    canvas.set_state(grid_axes(), items, {.selected_footing_index = c.selected});
    const QImage image = driver.paint();
    image.save(QString("/tmp/grid-canvas-marks-%1-%2.png").arg(c.view_scale).arg(c.selected));
    for (size_t i = 0; i < marks.size(); ++i) {
      ASSERT_TRUE(QRectF(canvas.rect()).contains(canvas._footing_hits[i].rect)) << marks[i].toStdString();
      EXPECT_EQ(mark_ink(canvas, image, static_cast<int>(i), marks[i]) > 10, c.shown[i]) << marks[i].toStdString();
    }
  }
  // Print draws every mark, each in its badge.
  FootingSketchCanvas canvas;
  canvas.resize(1000, 700);
  canvas.set_state(grid_axes(), items);
  const auto path = test::make_temp_dir("grid_canvas_marks_pdf") / "F-01_Sketch.pdf";
  export_structure_sketch_pdf(&canvas, QString::fromStdString(path.string()), "Sketch Footing | F-01");
  const std::string text = test::pdftotext(path);
  for (const QString& mark : marks) EXPECT_NE(text.find(mark.toStdString()), std::string::npos) << mark.toStdString();
}

TEST(FootingSketchCanvasPaint, AxisLengthsStepAsideFromItemsOnTheirMiddles) {
  // Columns on the middles of a 24 x 12 m grid's outer axes, where those axes' lengths stand:
  // each length slides along its axis until neither the item nor its mark lies under it,
  // on screen and in print.
  const Json axes = grid::_segments_from_axes(Json::array({0, 24}), Json::array({0, 12}));
  const Json items = Json::array({footing(12, 0, {{"mark", "C-01-9"}, {"footLength", 0.4}, {"footWidth", 0.4}}),
                                  footing(0, 6, {{"mark", "C-01-2"}, {"footLength", 0.4}, {"footWidth", 0.4}})});
  for (const bool print : {false, true}) {
    SCOPED_TRACE(print ? "print" : "screen");
    FootingSketchCanvas canvas;
    canvas.resize(1300, 680);
    canvas._pdf_export_mode = print;
    SketchCanvasDriver driver(canvas, [&](QPointF w) { return canvas._screen_point(w); });
    canvas.set_state(axes, items, {});
    const QImage image = driver.paint();
    if (!print) image.save("/tmp/grid-canvas-axis-lengths.png");
    std::vector<QRectF> taken;
    for (const auto& hit : canvas._footing_hits) {
      taken.push_back(hit.rect);
      if (print) continue;  // print shows the mark in a badge above the item
      QRectF mark = QFontMetrics(canvas.font()).boundingRect("C-01-9");
      mark.moveCenter(hit.rect.center());
      taken.push_back(mark);
    }
    for (const auto& hit : canvas._dimension_hits) {
      if (hit.kind != "axis_length") taken.push_back(hit.rect);  // the sizes shown in print
    }
    int lengths = 0;
    for (const auto& hit : canvas._dimension_hits) {
      if (hit.kind != "axis_length") continue;
      ++lengths;
      const auto axis = *std::find_if(canvas._axis_hits.begin(), canvas._axis_hits.end(),
                                      [&](const auto& a) { return a.index == hit.index; });
      // Still on its own axis, between its ends.
      const QLineF line(axis.start, axis.end);
      const QPointF c = hit.rect.center();
      const QPointF d = line.p2() - line.p1();
      const double across = std::fabs(d.x() * (c.y() - line.p1().y()) - d.y() * (c.x() - line.p1().x())) / line.length();
      EXPECT_LT(across, 0.5) << hit.index;
      EXPECT_TRUE(QRectF(axis.start, axis.end).normalized().adjusted(-0.5, -0.5, 0.5, 0.5).contains(c)) << hit.index;
      for (const QRectF& box : taken) EXPECT_FALSE(hit.rect.intersects(box)) << hit.index;
    }
    EXPECT_EQ(lengths, print ? 2 : 4);  // print leaves out the axes off the items' extent
  }
}

TEST(FootingSketchCanvasPaint, OnScreenAnAxisLengthGivesWayToTheNodesPrintShowsIt) {
  // The bottom axis's middle lies on a node: with room beside it the length steps aside, with
  // nodes all along it (axes every 0.25 m) it is left out on screen; no length shown lies
  // under a node, and print, which draws no nodes, shows it.
  Json close = Json::array();
  for (int i = 0; i <= 24; ++i) close.push_back(0.25 * i);
  const struct {
    const char* name;
    Json xs;
    bool on_screen;
  } cases[] = {{"room beside the middle node", Json::array({0, 3, 6}), true}, {"nodes all along", close, false}};
  const Json items = Json::array({footing(0, 4, {{"footLength", 0.4}, {"footWidth", 0.4}}),
                                  footing(6, 0, {{"mark", "F-01-2"}, {"footLength", 0.4}, {"footWidth", 0.4}})});
  for (const auto& c : cases) {
    for (const bool print : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (print ? ", print" : ", screen"));
      FootingSketchCanvas canvas;
      canvas.resize(1300, 680);
      canvas._pdf_export_mode = print;
      SketchCanvasDriver driver(canvas, [&](QPointF w) { return canvas._screen_point(w); });
      canvas.set_state(grid::_segments_from_axes(c.xs, Json::array({0, 4})), items, {});
      driver.paint();
      const int bottom = static_cast<int>(c.xs.size());  // the y axes follow the x axes
      bool bottom_shown = false;
      for (const auto& hit : canvas._dimension_hits) {
        if (hit.kind != "axis_length") continue;
        bottom_shown = bottom_shown || hit.index == bottom;
        for (const auto& node : canvas._node_hits) {
          const double reach = node.radius - 3.0 + 0.6;  // the circle and half its border
          EXPECT_FALSE(hit.rect.intersects(QRectF(node.center.x() - reach, node.center.y() - reach, 2 * reach, 2 * reach)))
              << hit.index;
        }
      }
      EXPECT_EQ(bottom_shown, print || c.on_screen);
      if (!print) {
        EXPECT_FALSE(canvas._node_hits.empty());
      }
    }
  }
}

TEST(FootingSketchCanvasPaint, ItemsFollowTheirAxes) {
  Fixture f(Json::array({footing(9, 9, {{"node_axes", {1, 3}}, {"node_key", "6|4"}})}));
  Json moved = grid_axes();
  moved[1]["start"] = Json::array({5, 0});
  moved[1]["end"] = Json::array({5, 4});
  f.canvas.set_state(moved, f.canvas._footings);
  const geometry::PointXY centre = f.canvas._resolve_footing_center(f.canvas._footings[0]);
  EXPECT_NEAR(centre.x, 5.0, kTolerance);
  EXPECT_NEAR(centre.y, 4.0, kTolerance);
}

// ---- presses and drags ----------------------------------------------------------------

TEST(FootingSketchCanvasInput, MiddleCrossingClicksAtOnce) {
  Fixture f;
  QSignalSpy clicked(&f.canvas, &FootingSketchCanvas::node_clicked);
  QSignalSpy started(&f.canvas, &FootingSketchCanvas::drag_started);
  f.driver.press({0, 1});  // axis 0 crossing axis 4
  ASSERT_EQ(clicked.count(), 1);
  const Json node = clicked.at(0).at(0).value<Json>();
  EXPECT_EQ(node["key"], "0.0000|1.0000");
  EXPECT_EQ(node["axes"], Json::array({0, 4}));
  EXPECT_EQ(node["x_index"], 0);
  EXPECT_EQ(node["y_index"], 1);
  EXPECT_EQ(started.count(), 0);
  f.driver.move({1, 3}, Qt::LeftButton);
  f.driver.release({1, 3});
  EXPECT_EQ(clicked.count(), 1);
}

TEST(FootingSketchCanvasInput, AxisEndClicksOnReleaseOrDrags) {
  Fixture f;
  QSignalSpy clicked(&f.canvas, &FootingSketchCanvas::node_clicked);
  QSignalSpy started(&f.canvas, &FootingSketchCanvas::drag_started);
  QSignalSpy changed(&f.canvas, &FootingSketchCanvas::axis_segments_changed);
  f.driver.press({6, 4});
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_EQ(started.count(), 1);
  f.driver.release({6, 4});
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).value<Json>()["key"], "6.0000|4.0000");
  EXPECT_EQ(changed.count(), 0);

  // Dragged: every move reports, the ends of both axes on the node follow the pointer
  // exactly, and the release clicks nothing.
  const QPointF from = f.driver.screen({6, 4});
  const QPointF to = from + QPointF(13.37, -7.21);
  f.driver.drag_at(from, to, 3);
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(clicked.count(), 1);
  const QPointF world = f.canvas._world_point(to);
  const Json axes = changed.last().at(0).value<Json>();
  EXPECT_EQ(axes[1]["end"], Json::array({world.x(), world.y()}));
  EXPECT_EQ(axes[3]["end"], Json::array({world.x(), world.y()}));
  EXPECT_EQ(axes[1]["direction"], "up");
  EXPECT_EQ(f.canvas._axis_segments, axes);

  // Onto the axis's other end and next to it, the end stays where it was.
  f.driver.paint();
  const Json before = f.canvas._axis_segments;
  f.driver.press({world.x(), world.y()});
  f.driver.move({6, 0}, Qt::LeftButton);
  f.driver.release({6, 0});
  const Json after = f.canvas._axis_segments;
  EXPECT_EQ(after[1]["end"], before[1]["end"]);  // axis 1 would shrink to nothing
  EXPECT_GE(grid::_normalize_axis_segments(after).size(), 5u);
}

TEST(FootingSketchCanvasInput, InsertModePressClicksWithoutDrag) {
  Fixture f(Json::array(), -1, true);
  QSignalSpy clicked(&f.canvas, &FootingSketchCanvas::node_clicked);
  QSignalSpy started(&f.canvas, &FootingSketchCanvas::drag_started);
  QSignalSpy changed(&f.canvas, &FootingSketchCanvas::axis_segments_changed);
  f.driver.drag({6, 4}, {5, 3});
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(started.count(), 0);
  EXPECT_EQ(changed.count(), 0);
}

TEST(FootingSketchCanvasInput, HandleDragsResizeAboutTheNode) {
  struct Case {
    Json extra;
    double length;
    double width;
  };
  const Case cases[] = {{Json{{"itemShape", "round"}, {"footLength", 0.5}, {"footWidth", 0.5}}, 0.8, 0.8},
                        {Json::object(), 0.8, 0.5}};
  for (const Case& c : cases) {
    Fixture f(Json::array({footing(3, 2, c.extra)}), 0);
    QSignalSpy started(&f.canvas, &FootingSketchCanvas::drag_started);
    QSignalSpy changed(&f.canvas, &FootingSketchCanvas::footings_changed);
    f.driver.drag_at(f.canvas._handle_hits[1].center, f.driver.screen({3.4, 2.1}), 2);
    EXPECT_EQ(started.count(), 1);
    ASSERT_EQ(changed.count(), 2);
    const Json row = changed.last().at(0).value<Json>()[0];
    EXPECT_NEAR(row["footLength"].get<double>(), c.length, 1e-9) << c.extra.dump();
    EXPECT_NEAR(row["footWidth"].get<double>(), c.width, 1e-9);
    EXPECT_EQ(row["mark"], "F-01-1");
    EXPECT_FALSE(f.canvas._drag_handle);
  }
}

TEST(FootingSketchCanvasInput, SelectionContextLabelsAndEmptySpace) {
  Fixture f(Json::array({footing(3, 2)}), 0);
  QSignalSpy selected(&f.canvas, &FootingSketchCanvas::footing_selected);
  QSignalSpy axis(&f.canvas, &FootingSketchCanvas::axis_selected);
  QSignalSpy item_menu(&f.canvas, &FootingSketchCanvas::footing_context_requested);
  QSignalSpy axis_menu(&f.canvas, &FootingSketchCanvas::axis_context_requested);
  QSignalSpy label(&f.canvas, &FootingSketchCanvas::dimension_requested);

  f.driver.click({3.6, 2.3});
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.at(0).at(0).toInt(), 0);
  f.driver.click({0, 3});  // on axis 0, clear of nodes and labels
  ASSERT_EQ(axis.count(), 1);
  EXPECT_EQ(axis.at(0).at(0).toInt(), 0);

  f.driver.press({3.6, 2.3}, Qt::RightButton);
  ASSERT_EQ(item_menu.count(), 1);
  EXPECT_EQ(item_menu.at(0).at(1).toPoint(), f.canvas.mapToGlobal(f.driver.screen({3.6, 2.3}).toPoint()));
  f.driver.press({6, 3}, Qt::RightButton);
  ASSERT_EQ(axis_menu.count(), 1);
  EXPECT_EQ(axis_menu.at(0).at(0).toInt(), 1);

  const QRectF side = f.canvas._dimension_hits.back().rect;
  f.driver.press_at(side.center());
  ASSERT_EQ(label.count(), 1);
  const Json hit = label.at(0).at(0).value<Json>();
  EXPECT_EQ(hit["kind"], "footing_length");
  EXPECT_EQ(hit["index"], 0);
  EXPECT_DOUBLE_EQ(hit["rect"][2].get<double>(), side.width());

  // Nothing under the press: both selections cleared, then the view pans with the drag.
  selected.clear();
  axis.clear();
  f.driver.drag_at({40, 600}, {70, 580}, 3);
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.at(0).at(0).toInt(), -1);
  EXPECT_EQ(axis.at(0).at(0).toInt(), -1);
  EXPECT_EQ(f.canvas._view_offset, QPointF(30, -20));
  EXPECT_FALSE(f.canvas._pan_active);
}

// ---- zoom and blink -------------------------------------------------------------------

TEST(FootingSketchCanvasView, WheelStepsAboutThePointerWithinRange) {
  Fixture f;
  const QPointF pointer = f.driver.screen({2, 1});
  EXPECT_TRUE(f.driver.wheel_at(pointer, 360));  // three notches, one step
  EXPECT_NEAR(f.canvas._view_scale, 1.15, kTolerance);
  const QPointF world = f.canvas._world_point(pointer);
  EXPECT_NEAR(world.x(), 2.0, 1e-9);
  EXPECT_NEAR(world.y(), 1.0, 1e-9);
  for (int i = 0; i < 40; ++i) f.driver.wheel_at(pointer, 120);
  EXPECT_DOUBLE_EQ(f.canvas._view_scale, 18.0);
  for (int i = 0; i < 80; ++i) f.driver.wheel_at(pointer, -120);
  EXPECT_DOUBLE_EQ(f.canvas._view_scale, 0.2);
  EXPECT_FALSE(f.driver.wheel_at(pointer, 0));
  f.canvas.set_state(grid_axes(), Json::array());
  EXPECT_DOUBLE_EQ(f.canvas._view_scale, 0.2);  // set_state keeps the view

  FootingSketchCanvas empty;
  SketchCanvasDriver empty_driver(empty, [&](QPointF w) { return empty._screen_point(w); });
  empty_driver.paint();
  EXPECT_FALSE(empty_driver.wheel({1, 1}, 120));
  FootingSketchCanvas unpainted;
  unpainted.set_state(grid_axes(), Json::array());
  SketchCanvasDriver unpainted_driver(unpainted, [&](QPointF w) { return unpainted._screen_point(w); });
  EXPECT_FALSE(unpainted_driver.wheel({1, 1}, 120));
}

TEST(FootingSketchCanvasView, BlinkRunsOnlyWhileInserting) {
  Fixture f;
  f.canvas.configure_insert_node_highlight({.blink_enabled = true,
                                            .blink_fill_a = QColor("#ff3b30"),
                                            .blink_fill_b = QColor("#b71c1c")});
  EXPECT_FALSE(f.canvas._insert_blink_timer.isActive());
  f.canvas.set_state(grid_axes(), Json::array(), {.insert_mode = true});
  ASSERT_TRUE(f.canvas._insert_blink_timer.isActive());
  EXPECT_EQ(f.canvas._insert_blink_timer.interval(), 360);
  EXPECT_TRUE(f.canvas._insert_node_blink_phase);
  QSignalSpy ticks(&f.canvas._insert_blink_timer, &QTimer::timeout);
  ASSERT_TRUE(ticks.wait(1000));
  EXPECT_FALSE(f.canvas._insert_node_blink_phase);
  EXPECT_EQ(f.driver.paint().pixelColor(f.driver.screen({6, 4}).toPoint()), QColor("#b71c1c"));
  f.canvas.set_state(grid_axes(), Json::array(), {.insert_mode = false});
  EXPECT_FALSE(f.canvas._insert_blink_timer.isActive());
  EXPECT_TRUE(f.canvas._insert_node_blink_phase);
  f.canvas.set_state(grid_axes(), Json::array(), {.insert_mode = true});
  EXPECT_EQ(f.driver.paint().pixelColor(f.driver.screen({6, 4}).toPoint()), QColor("#ff3b30"));
}

// ---- print ----------------------------------------------------------------------------

TEST(FootingSketchCanvasPrint, PrintModeFramesItemsWithLabelsAndNoNodes) {
  Fixture f(Json::array({footing(3, 2), footing(0, 4, {{"itemShape", "round"}, {"mark", ""}})}), 0);
  f.canvas.setProperty(PDF_EXPORT_MODE_PROPERTY, true);
  f.canvas.setProperty(PDF_TEXT_SCALE_PROPERTY, 1.3);
  const QImage image = f.driver.paint();
  image.save("/tmp/grid-canvas-print.png");
  EXPECT_TRUE(f.canvas._node_hits.empty());
  EXPECT_TRUE(f.canvas._handle_hits.empty());
  // The axis across the middle lies within the framed items; every item has its sizes.
  std::vector<std::pair<QString, int>> sizes;
  for (const auto& hit : f.canvas._dimension_hits) {
    if (hit.kind != "axis_length") sizes.emplace_back(hit.kind, hit.index);
  }
  EXPECT_EQ(sizes, (std::vector<std::pair<QString, int>>{{"footing_width", 0}, {"footing_length", 0},
                                                          {"round_diameter", 1}}));
  EXPECT_EQ(f.canvas._last_bounds, f.canvas._pdf_content_bounds_rect());
  EXPECT_EQ(image.pixelColor(1, 1), QColor("#fbfcff"));
}

TEST(FootingSketchCanvasPrint, PdfPageCarriesMarksAndSizes) {
  FootingSketchCanvas canvas;
  canvas.resize(900, 640);
  canvas.set_state(grid_axes(), Json::array({footing(3, 2), footing(6, 4, {{"mark", "F-02-1"}})}));
  canvas._view_scale = 2.5;
  const auto path = test::make_temp_dir("grid_canvas_pdf") / "F-01_Sketch.pdf";
  export_structure_sketch_pdf(&canvas, QString::fromStdString(path.string()), "Sketch Footing | F-01");
  EXPECT_EQ(test::pdf_page_count(path), 1);
  const std::string text = test::pdftotext(path);
  EXPECT_NE(text.find("F-01-1"), std::string::npos);
  EXPECT_NE(text.find("F-02-1"), std::string::npos);
  EXPECT_NE(text.find("2000 mm"), std::string::npos);
  EXPECT_NE(text.find("1000 mm"), std::string::npos);
  EXPECT_FALSE(canvas._pdf_export_mode);
  EXPECT_EQ(canvas._view_scale, 2.5);
  EXPECT_EQ(canvas.size(), QSize(900, 640));
}

}  // namespace
}  // namespace kalvoro::ui
