// The beam canvas offscreen: what one paint leaves in its hit caches and node looks, and
// the pointer rules driven at the screen points of world points, with signal spies.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include <QImage>
#include <QSignalSpy>

#include "support/sketch_canvas_driver.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/sketch_lanes.h"

namespace kalvoro::ui {
namespace {

using test::SketchCanvasDriver;

class ProbeCanvas : public BeamSketchCanvas {
 public:
  using BeamSketchCanvas::_armed_stretch_handle;
  using BeamSketchCanvas::_node_hits;
  using BeamSketchCanvas::_screen_nodes;
  using BeamSketchCanvas::_screen_segment_paths;
  using BeamSketchCanvas::_screen_segments;
  using BeamSketchCanvas::_segment_handle_hits;
};

Json line(double x1, double y1, double x2, double y2) {
  return Json{{"start_x", x1}, {"start_y", y1}, {"end_x", x2}, {"end_y", y2},
              {"length_m", std::hypot(x2 - x1, y2 - y1)}, {"shape", "line"}};
}

struct Fixture {
  explicit Fixture(const Json& rows, int selected = -1, QSize size = QSize(1000, 700))
      : driver(canvas, [this](const QPointF& w) { return canvas._screen_point_of_last_paint(w); }, size) {
    canvas.set_sketch_data(rows, Json::array(), Json::array(), Json::array(), Json::array(), Json::array(), selected);
    driver.paint();
  }
  QPointF screen(double x, double y) { return canvas._screen_point_of_last_paint({x, y}); }
  ProbeCanvas canvas;
  SketchCanvasDriver driver;
};

TEST(BeamSketchCanvasPaint, AnEmptyCanvasShowsItsHintAndKeepsNoHits) {
  ProbeCanvas canvas;
  EXPECT_EQ(canvas._empty_hint_text, "Tambah Beam pertama.");
  SketchCanvasDriver driver(canvas, [](const QPointF& w) { return w; });
  const QImage image = driver.paint();
  EXPECT_TRUE(canvas._screen_segments.empty());
  EXPECT_TRUE(canvas._node_hits.empty());
  EXPECT_TRUE(canvas._dimension_hits.empty());
  // The hint's white box sits on the grid-lined canvas at the drawing rectangle's centre.
  EXPECT_GE(image.pixelColor(500 - 100, 350).red(), 254);
  EXPECT_EQ(image.pixelColor(500 - 100, 350 - 40).name(), "#fbfdff");
}

TEST(BeamSketchCanvasPaint, CachesFollowTheShapes) {
  Json arc = line(0, 3, 4, 3);
  arc["shape"] = "arc";
  Json circle = line(6, 0, 6.06, 0);
  circle["shape"] = "circle";
  Fixture f(Json::array({line(0, 0, 4, 0), arc, circle}), 1);
  ASSERT_EQ(f.canvas._screen_segment_paths.size(), 3u);
  EXPECT_EQ(f.canvas._screen_segment_paths[0].size(), 2u);
  EXPECT_EQ(f.canvas._screen_segment_paths[1].size(), 31u);
  EXPECT_EQ(f.canvas._screen_segment_paths[2].size(), 61u);
  ASSERT_EQ(f.canvas._segment_mid_hits.size(), 1u);  // the selected arc's control handle
  const QPointF control = f.screen(2.0, 3.72);        // the default control point
  EXPECT_NEAR(f.canvas._segment_mid_hits[0].center.x(), control.x(), 1e-6);
  EXPECT_NEAR(f.canvas._segment_mid_hits[0].center.y(), control.y(), 1e-6);
  EXPECT_EQ(f.canvas._segment_handle_hits.size(), 2u);
  ASSERT_EQ(f.canvas._dimension_hits.size(), 2u);
  EXPECT_EQ(f.canvas._dimension_hits[0].kind, "length");
  EXPECT_EQ(f.canvas._dimension_hits[1].kind, "radius");
  const auto [centre, radius] = BeamSketchCanvas::_circle_world_geometry(circle);
  EXPECT_DOUBLE_EQ(radius, 0.05);
  EXPECT_DOUBLE_EQ(centre.x(), 6.03);
  EXPECT_EQ(BeamSketchCanvas::_segment_shape(Json{{"shape", " Arc "}}), "arc");
  EXPECT_EQ(BeamSketchCanvas::_segment_shape(Json{{"shape", "spline"}}), "line");
  if (const char* keep = std::getenv("KALVORO_KEEP_GRABS")) {
    f.canvas._node_status_map["4.0000|0.0000"] = "missing";
    f.canvas._node_status_map["0.0000|0.0000"] = "applied";
    f.canvas._node_support_props_map["0.0000|3.0000"] = Json{{"support_type", "round"}, {"diameter_mm", 400}};
    f.driver.paint().save(QString(keep) + "/beam_sketch_canvas.png");
  }
}

TEST(BeamSketchCanvasPaint, ClampedColumnsKeepTheirProportionAndMissingNodesBlink) {
  // A 10 cm span on a large canvas: a 300 x 600 column clamps to 54 px both ways.
  Fixture f(Json::array({line(0, 0, 0.1, 0)}), -1, QSize(1200, 800));
  const QString key = "0.0000|0.0000";
  BeamSketchCanvas::NodeVisualSpec spec = f.canvas._node_visual_spec(key, 5.0);
  EXPECT_EQ(spec.kind, "column");
  EXPECT_DOUBLE_EQ(spec.width, 27.0);
  EXPECT_DOUBLE_EQ(spec.height, 54.0);
  f.canvas._node_support_props_map[key] = Json{{"support_type", "column"}, {"width_mm", 300}, {"depth_mm", 600},
                                               {"axis", "Y"}};
  spec = f.canvas._node_visual_spec(key, 5.0);
  EXPECT_DOUBLE_EQ(spec.width, 54.0);
  EXPECT_DOUBLE_EQ(spec.height, 27.0);
  EXPECT_EQ(spec.axis, "y");
  f.canvas._node_support_props_map[key] = Json{{"support_type", "round"}, {"diameter_mm", 400}};
  EXPECT_EQ(f.canvas._node_visual_spec(key, 5.0).kind, "column_round");

  f.canvas._node_support_props_map.clear();
  f.canvas._node_status_map[key] = "missing";
  const QPoint at = f.screen(0, 0).toPoint();
  EXPECT_EQ(f.driver.paint().pixelColor(at).name(), "#ffd6d6");
  f.canvas._missing_node_blink_on = false;
  EXPECT_EQ(f.driver.paint().pixelColor(at).name(), "#fff8f8");
  f.canvas._node_status_map[key] = "applied";
  EXPECT_EQ(f.driver.paint().pixelColor(at).name(), "#dff6e6");
}

QString node_key(double x, double y) { return QString::asprintf("%.4f|%.4f", x, y); }

// Nodes look alike by their status: each node shows its own status's fill, whichever node of
// a status is drawn first in a paint and wherever it lies, on the widget or off it.
TEST(BeamSketchCanvasPaint, EveryNodeShowsTheFillOfItsOwnStatus) {
  Json rows = Json::array();
  for (int k = 0; k < 8; ++k) rows.push_back(line(2.0 * k, 0, 2.0 * k + 2.0, 0));
  Fixture f(rows, -1, QSize(1400, 600));
  const struct {
    double x;
    const char* status;
    const char* fill;
  } nodes[] = {{0, "applied", "#dff6e6"}, {2, "missing", "#ffd6d6"}, {4, "", "#ffffff"},
               {6, "applied", "#dff6e6"}, {8, "missing", "#ffd6d6"}, {10, "", "#ffffff"},
               {12, " Applied ", "#dff6e6"}, {14, "missing", "#ffd6d6"}, {16, "applied", "#dff6e6"}};
  for (const auto& node : nodes) {
    if (*node.status) f.canvas._node_status_map[node_key(node.x, 0)] = node.status;
  }
  // First as the view fits, then panned so that the first nodes of each status lie off the
  // widget and a later one of the same status is the first drawn.
  const double step = f.screen(2, 0).x() - f.screen(0, 0).x();
  for (const double pan : {0.0, -f.screen(0, 0).x() - 3.5 * step}) {
    f.canvas._view_offset = QPointF(pan, 0.0);
    const QImage image = f.driver.paint();
    for (const auto& node : nodes) {
      const QPoint at = f.screen(node.x, 0).toPoint();
      if (!image.rect().contains(at)) continue;
      EXPECT_EQ(image.pixelColor(at).name(), node.fill) << node.x << " panned by " << pan;
    }
  }
}

// Only what reaches the widget is drawn: a span's stroke and a node's symbol show wherever
// they reach it, also when the span or the node itself lies just past the widget's edge.
TEST(BeamSketchCanvasPaint, StrokesAndNodesThatReachTheWidgetAreDrawn) {
  Fixture f(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)}));
  const int bottom = f.canvas.height() - 1;
  QImage image = f.driver.paint();
  EXPECT_EQ(image.pixelColor(f.screen(1, 0).toPoint()).name(), "#284c7a");     // along x
  EXPECT_EQ(image.pixelColor(f.screen(4, 0.75).toPoint()).name(), "#284c7a");  // along y
  const struct {
    const char* what;
    double past;  // how far the span along x lies below the widget's bottom edge
    double probe_x;   // along the span
    double probe_px;  // and then along the screen, clear of the length's extension lines
    const char* status;
    int most_red;  // the bottom row's red at the probe, the canvas's own being 0xee or more
  } cases[] = {
      {"a span whose stroke's edge reaches the widget", 1.5, 1.0, 0.0, "", 200},
      {"a node whose symbol's top reaches the widget", 12.0, 0.0, 12.0, "applied", 0xe8},
  };
  for (const auto& c : cases) {
    f.canvas._node_status_map.clear();
    if (*c.status) f.canvas._node_status_map[node_key(0, 0)] = c.status;
    f.canvas._view_offset = QPointF();
    f.driver.paint();
    f.canvas._view_offset = QPointF(0.0, bottom + 1.0 + c.past - f.screen(2, 0).y());
    image = f.driver.paint();
    ASSERT_GT(f.screen(2, 0).y(), bottom + 1.0) << c.what;
    EXPECT_LT(image.pixelColor(qRound(f.screen(c.probe_x, 0).x() + c.probe_px), bottom).red(), c.most_red) << c.what;
  }
}

// Spans of one shape on screen put one prepared stroke, but a selected span keeps its own
// pen: whichever of two alike spans is selected, and so drawn first or after, shows orange
// and the other blue.
TEST(BeamSketchCanvasPaint, ASelectedSpanKeepsItsPenAmongSpansOfItsShape) {
  for (const int selected : {0, 1}) {
    // A span far away keeps the two short on screen, as the figures prepared are.
    Fixture f(Json::array({line(0, 0, 6, 0), line(10, 0, 16, 0), line(100, 60, 101, 60)}), selected);
    // On whole pixels per metre, the two spans lie whole pixels apart and share a shape.
    const double per_metre = f.screen(1, 0).x() - f.screen(0, 0).x();
    f.canvas._view_scale *= std::nearbyint(per_metre) / per_metre;
    f.driver.paint();
    const QImage image = f.driver.paint();
    ASSERT_LT(f.screen(6, 0).x() - f.screen(0, 0).x(), 90.0);
    for (const int span : {0, 1}) {
      const QPoint at = f.screen(10.0 * span + 1.5, 0).toPoint();
      EXPECT_EQ(image.pixelColor(at).name(), span == selected ? "#d97b00" : "#284c7a") << selected << span;
    }
  }
}

// What a paint keeps for the next (rows read once, span and node looks, their hit entries)
// follows every change: after each change a canvas that painted before paints what a new
// canvas given the same state paints.
TEST(BeamSketchCanvasPaint, ARepaintAfterAChangeMatchesAFreshPaint) {
  struct State {
    Json rows;
    int selected = 0;
    std::map<QString, QString> status;
    std::map<QString, Json> props;
    bool blink = true;
    double view_scale = 1.0;
    QPointF offset;
    bool resolver = false;
    QSize size{1000, 700};
    bool armed = false;
  };
  Json arc = line(0, 3, 4, 3);
  arc["shape"] = "arc";
  Json circle = line(6, 0, 6.6, 0);
  circle["shape"] = "circle";
  State base{Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3), arc, circle}), 0, {{"0.0000|0.0000", "missing"}}};
  // Enough spans that a change redraws only the area it touches.
  for (int k = 0; k < 12; ++k) base.rows.push_back(line(2.0 * k, -3, 2.0 * k + 2.0, -3));
  const auto show = [](ProbeCanvas& canvas, const State& state) {
    canvas.resize(state.size);
    canvas.set_sketch_data(state.rows, Json::array(), Json::array(), Json::array(), Json::array(), Json::array(),
                           state.selected);
    canvas._node_status_map = state.status;
    canvas._node_support_props_map = state.props;
    canvas._missing_node_blink_on = state.blink;
    canvas._view_scale = state.view_scale;
    canvas._view_offset = state.offset;
    canvas._segment_label_resolver = nullptr;
    if (state.resolver) canvas._segment_label_resolver = [](int index, const Json&) { return QString("BX-%1").arg(index); };
    if (state.armed) canvas._activate_endpoint_stretch_handle(0, "end");
    else canvas.clear_stretch_handle();
  };
  const std::pair<const char*, std::function<void(State&)>> changes[] = {
      {"a span's end moves", [](State& s) { s.rows[1] = line(4, 0, 4, 5); }},
      {"a span is removed", [](State& s) { s.rows.erase(s.rows.size() - 1); }},
      {"the last span is selected", [](State& s) { s.selected = 15; }},
      {"another span is selected", [](State& s) { s.selected = 2; }},
      {"nothing is selected", [](State& s) { s.selected = -1; }},
      {"an end is armed", [](State& s) { s.armed = true; }},
      {"a node goes missing", [](State& s) { s.status["4.0000|0.0000"] = "missing"; }},
      {"the missing node blinks", [](State& s) { s.blink = false; }},
      {"a node gets a round support", [](State& s) { s.props["4.0000|3.0000"] = Json{{"support_type", "round"}}; }},
      {"the view zooms", [](State& s) { s.view_scale = 2.5; }},
      {"the view pans", [](State& s) { s.offset = QPointF(37.0, -12.0); }},
      {"the view pans far", [](State& s) { s.offset = QPointF(-420.0, 260.0); }},
      {"the view pans by half a pixel", [](State& s) { s.offset = QPointF(0.5, 0.0); }},
      {"the view pans up and left", [](State& s) { s.offset = QPointF(-6.0, -9.0); }},
      {"the view pans down only", [](State& s) { s.offset = QPointF(0.0, 23.0); }},
      {"the view pans past the widget", [](State& s) { s.offset = QPointF(1200.0, 0.0); }},
      {"the view pans as a span's end moves", [](State& s) {
         s.offset = QPointF(37.0, -12.0);
         s.rows[1] = line(4, 0, 4, 5);
       }},
      {"the workspace names the spans", [](State& s) { s.resolver = true; }},
      {"the canvas is resized", [](State& s) { s.size = QSize(900, 640); }},
      // Edits of rows whose effects reach past the row itself: the codes of its family, the
      // order of the nodes, the view's fit.
      {"a span joins another family", [](State& s) { s.rows[5]["base_mark"] = "BX"; }},
      {"a span is put in between", [](State& s) { s.rows.insert(s.rows.begin() + 1, line(4, 0, 8, 2)); }},
      {"the first span is removed", [](State& s) { s.rows.erase(0); }},
      {"two spans swap places", [](State& s) { std::swap(s.rows[0], s.rows[6]); }},
      {"the arc bows out and widens the fit", [](State& s) {
         s.rows[2]["control_x"] = 2.0;
         s.rows[2]["control_y"] = 9.0;
       }},
      {"the circle grows", [](State& s) { s.rows[3]["end_x"] = 9.0; }},
  };
  int answers = 0;
  for (const auto& [what, change] : changes) {
    State changed = base;
    change(changed);
    const bool same = test::repaint_matches_fresh<ProbeCanvas, State>(base, changed, show, [&](ProbeCanvas& warm,
                                                                                               ProbeCanvas& fresh) {
      EXPECT_EQ(warm._dimension_hits.size(), fresh._dimension_hits.size()) << what;
      EXPECT_EQ(warm._segment_handle_hits.size(), fresh._segment_handle_hits.size()) << what;
      EXPECT_EQ(warm._segment_mid_hits.size(), fresh._segment_mid_hits.size()) << what;
      ASSERT_EQ(warm._node_hits.size(), fresh._node_hits.size()) << what;
      for (size_t i = 0; i < warm._node_hits.size(); ++i)
        EXPECT_EQ(warm._node_hits[i].radius, fresh._node_hits[i].radius) << what;
      // The caches kept for what did not change hold what a fresh paint takes, to the last
      // bit, and the hit tests through them answer alike everywhere.
      EXPECT_EQ(test::first_cache_difference(warm, fresh), "") << what;
      const auto hit = [](const ProbeCanvas& canvas, const QPointF& at) { return canvas._segment_hit_index(at); };
      EXPECT_EQ(test::first_hit_difference(warm, fresh, hit, answers), "") << what;
    });
    EXPECT_TRUE(same) << what;
  }
  EXPECT_GT(answers, 0) << "the hit tests compared found segments";
}

// A span off the widget is not stroked; a pan that brings it in strokes it, as a new canvas
// painted at the new view does, wherever the kept layer scrolled from.
TEST(BeamSketchCanvasPaint, APanBringsInTheStrokesOfSpansThatLayOffTheWidget) {
  struct State {
    QPointF offset;
  };
  Json rows = Json::array();
  for (int k = 0; k < 24; ++k) {
    const double x = 2.0 * (k % 12), y = 3.0 * (k / 12);
    rows.push_back(line(x, y, x + 2.0, y));
  }
  const auto show = [&rows](ProbeCanvas& canvas, const State& state) {
    canvas.resize(1000, 700);
    canvas.set_sketch_data(rows, Json::array(), Json::array(), Json::array(), Json::array(), Json::array(), -1);
    canvas._view_offset = state.offset;
  };
  const std::function<void(ProbeCanvas&, ProbeCanvas&)> no_check = [](ProbeCanvas&, ProbeCanvas&) {};
  for (const QPointF& from : {QPointF(-700.0, 0.0), QPointF(640.0, 0.0), QPointF(0.0, 450.0), QPointF(-35.0, -20.0)}) {
    const bool same = test::repaint_matches_fresh<ProbeCanvas, State>(State{from}, State{}, show, no_check);
    EXPECT_TRUE(same) << from.x() << ", " << from.y();
  }
}

// A long run of lines, arcs and circles after a zoom step is drawn on several threads at once;
// each paint matches the same paint on one thread, to the pixel and in every hit entry.
TEST(BeamSketchCanvasPaint, PaintsRecordedOnLanesMatchOneThread) {
  if (paint_lane_count() == 0) GTEST_SKIP() << "one processor: every paint runs on one thread";
  Json rows = Json::array();
  for (int i = 0; i < 300; ++i) {
    const double x = 0.8 * i;
    Json row = line(x, (i % 2) * 0.7, x + 0.8, ((i + 1) % 2) * 0.7);
    if (i % 5 == 1) row["shape"] = "arc";
    if (i % 10 == 3) {
      row = line(x + 0.4, 2.0, x + 0.45, 2.0);
      row["shape"] = "circle";
    }
    rows.push_back(std::move(row));
  }
  ProbeCanvas lanes, one;
  for (ProbeCanvas* canvas : {&lanes, &one}) {
    canvas->resize(1400, 900);
    canvas->set_sketch_data(rows, Json::array(), Json::array(), Json::array(), Json::array(), Json::array(), 41);
  }
  const auto paint = [](ProbeCanvas& canvas) {
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.render(&image);
    return image;
  };
  for (const double scale : {1.0, 1.17, 1.41, 0.83}) {
    lanes._view_scale = one._view_scale = scale;
    const QImage on_lanes = paint(lanes);
    limit_paint_lanes(0);
    const QImage on_one = paint(one);
    limit_paint_lanes(-1);
    EXPECT_TRUE(on_lanes == on_one) << scale;
    EXPECT_EQ(test::first_cache_difference(lanes, one), "") << scale;
    ASSERT_EQ(lanes._dimension_hits.size(), one._dimension_hits.size()) << scale;
    for (size_t i = 0; i < one._dimension_hits.size(); ++i) {
      EXPECT_EQ(lanes._dimension_hits[i].rect, one._dimension_hits[i].rect) << scale;
    }
    EXPECT_EQ(lanes._segment_mid_hits.size(), one._segment_mid_hits.size()) << scale;
    EXPECT_EQ(lanes._segment_handle_hits.size(), one._segment_handle_hits.size()) << scale;
  }
}

TEST(BeamSketchCanvasInput, AnArmedEndStretchesOnlyPastTheThreshold) {
  Fixture f(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)}), 0);
  QSignalSpy stretch(&f.canvas, &BeamSketchCanvas::endpoint_stretch_requested);
  f.canvas._activate_endpoint_stretch_handle(0, "end");
  f.driver.paint();
  const QPointF end = f.screen(4, 0);
  f.driver.press_at(end);
  f.driver.move_at(end + QPointF(6.9, 0), Qt::LeftButton);
  EXPECT_EQ(stretch.count(), 0);
  f.driver.release_at(end + QPointF(6.9, 0));
  EXPECT_EQ(stretch.count(), 0);
  ASSERT_TRUE(f.canvas._armed_stretch_handle.has_value());  // a click keeps the arm

  f.driver.press_at(end);
  f.driver.move_at(end + QPointF(7.0, 0), Qt::LeftButton);
  ASSERT_EQ(stretch.count(), 1);
  const Json request = stretch[0][2].value<Json>();
  EXPECT_EQ(request["mode"], "begin");
  EXPECT_NEAR(f.screen(request["x"].get<double>(), request["y"].get<double>()).x(), end.x() + 7.0, 1e-6);
  EXPECT_DOUBLE_EQ(request["y"].get<double>(), 0.0);
  f.driver.release_at(end + QPointF(9.0, 0));
  ASSERT_EQ(stretch.count(), 2);
  EXPECT_EQ(stretch[1][2].value<Json>()["mode"], "end");
  EXPECT_FALSE(f.canvas._armed_stretch_handle.has_value());
}

TEST(BeamSketchCanvasInput, PressesWhileArmed) {
  Fixture f(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)}), 0);
  QSignalSpy context(&f.canvas, &BeamSketchCanvas::node_context_requested);
  QSignalSpy selected(&f.canvas, &MasonrySketchCanvas::segment_selected);
  f.canvas._activate_endpoint_stretch_handle(0, "end");
  f.driver.paint();
  // A right press on a node opens its menu and keeps the arm.
  f.driver.press_at(f.screen(4, 3), Qt::RightButton);
  ASSERT_EQ(context.count(), 1);
  EXPECT_EQ(context[0][0].toString(), "4.0000|3.0000");
  EXPECT_TRUE(f.canvas._armed_stretch_handle.has_value());
  // A left press elsewhere disarms and acts as an ordinary press: here it selects span 1.
  selected.clear();
  f.driver.press_at(f.screen(4, 1.5));
  EXPECT_FALSE(f.canvas._armed_stretch_handle.has_value());
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected[0][0].toInt(), 1);
}

TEST(BeamSketchCanvasInput, OrthoLockAndSnapTargets) {
  // Span 0 from (0,0) to (4,0); a free node at (6, 0.05) just off the locked line y = 0.
  Fixture f(Json::array({line(0, 0, 4, 0), line(6, 0.05, 6, 3)}), 0);
  f.canvas._activate_endpoint_stretch_handle(0, "end");
  const QPointF fixed = f.screen(0, 0);
  // |dx| = |dy| on screen and in the world: horizontal, so the fixed end's y is kept.
  const Json tie = f.canvas._stretch_payload_for_point(fixed + QPointF(100, -100), 0);
  EXPECT_DOUBLE_EQ(tie["y"].get<double>(), 0.0);
  const QPointF node = f.screen(6, 0.05);
  const double pixels = node.y() - f.screen(6, 0).y();
  ASSERT_LT(std::abs(pixels), 14.0);
  const QPointF near_node = node;
  const Json locked = f.canvas._stretch_payload_for_point(near_node + QPointF(3, 4), 0);
  EXPECT_FALSE(locked.contains("snap_key"));
  f.canvas.set_ortho_enabled(false);
  const Json free = f.canvas._stretch_payload_for_point(near_node + QPointF(3, 4), 0);
  EXPECT_EQ(free.value("snap_key", ""), "6.0000|0.0500");
  // A snap on the locked line still carries the ortho-constrained point.
  f.canvas.set_ortho_enabled(true);
  Fixture g(Json::array({line(0, 0, 4, 0), line(6, 0, 6, 3)}), 0);
  g.canvas._activate_endpoint_stretch_handle(0, "end");
  const Json snapped = g.canvas._stretch_payload_for_point(g.screen(6, 0) + QPointF(3, 4), 0);
  EXPECT_EQ(snapped.value("snap_key", ""), "6.0000|0.0000");
  EXPECT_DOUBLE_EQ(snapped["y"].get<double>(), 0.0);
  EXPECT_NE(snapped["x"].get<double>(), 6.0);
  // The span's own ends are never targets.
  EXPECT_FALSE(g.canvas._stretch_payload_for_point(g.screen(0, 0) + QPointF(2, 0), 0).contains("snap_key"));
}

TEST(BeamSketchCanvasInput, NodeFirstSelectionTiesAndAnchors) {
  Fixture f(Json::array({line(0, 0, 4, 0), line(0, 1, 4, 1)}), 1);
  f.canvas._prefer_node_core_selection = true;
  f.canvas._node_selection_priority_radius = 9.0;
  QSignalSpy nodes(&f.canvas, &MasonrySketchCanvas::node_selected);
  QSignalSpy segments(&f.canvas, &MasonrySketchCanvas::segment_selected);
  f.driver.press_at(f.screen(4, 0) + QPointF(-8.0, 0));
  ASSERT_EQ(nodes.count(), 1);
  EXPECT_EQ(nodes[0][0].toString(), "4.0000|0.0000");
  EXPECT_EQ(segments.count(), 0);
  EXPECT_EQ(f.canvas._selected_segment_index, 1);
  f.driver.release_at(f.screen(4, 0) + QPointF(-8.0, 0));

  // Two spans equally near the pointer: the later one is hit.
  const QPointF between = (f.screen(2, 0) + f.screen(2, 1)) / 2.0;
  const double gap = f.screen(2, 0).y() - f.screen(2, 1).y();
  EXPECT_EQ(f.canvas._segment_hit_index(between, gap / 2.0 + 0.5), 1);

  f.canvas._prefer_node_core_selection = false;
  f.canvas.set_line_anchor_capture_enabled(true);
  QSignalSpy anchors(&f.canvas, &BeamSketchCanvas::line_anchor_selected);
  f.driver.press_at(f.screen(2.003, 0));
  ASSERT_EQ(anchors.count(), 1);
  const Json anchor = anchors[0][0].value<Json>();
  EXPECT_EQ(anchor["segment_index"], 0);
  EXPECT_DOUBLE_EQ(anchor["x"].get<double>(), 2.0);
  EXPECT_DOUBLE_EQ(anchor["y"].get<double>(), 0.0);
  f.driver.release_at(f.screen(2.003, 0));
  f.driver.press_at(f.screen(0.2, 0));  // chord ratio 0.05: no anchor
  EXPECT_EQ(anchors.count(), 1);
  EXPECT_EQ(f.canvas._selected_segment_index, 0);
}

TEST(BeamSketchCanvasInput, DoubleClicksArmEndsOrReportTheSpan) {
  Fixture f(Json::array({line(0, 0, 4, 0), line(0, 2, 4, 2)}), 0);
  QSignalSpy doubled(&f.canvas, &BeamSketchCanvas::segment_double_clicked);
  // On an endpoint handle of the selected span: that end is armed.
  f.driver.double_click(QPointF(4, 0));
  ASSERT_TRUE(f.canvas._armed_stretch_handle.has_value());
  EXPECT_EQ(f.canvas._armed_stretch_handle->endpoint, "end");
  EXPECT_EQ(doubled.count(), 0);
  f.canvas.clear_stretch_handle();
  // On another span: it becomes selected and is reported.
  f.driver.paint();
  f.driver.double_click(QPointF(2, 2));
  ASSERT_EQ(doubled.count(), 1);
  EXPECT_EQ(doubled[0][0].toInt(), 1);
  EXPECT_EQ(f.canvas._selected_segment_index, 1);
  EXPECT_FALSE(f.canvas._armed_stretch_handle.has_value());
}

TEST(BeamSketchCanvasInput, HandleAndMoveDragsSendBeginUpdateEnd) {
  Json arc = line(0, 0, 4, 0);
  arc["shape"] = "arc";
  Json circle = line(6, 0, 8, 0);
  circle["shape"] = "circle";
  Fixture f(Json::array({arc, circle}), 0);
  QSignalSpy control(&f.canvas, &BeamSketchCanvas::segment_midpoint_drag_requested);
  ASSERT_EQ(f.canvas._segment_mid_hits.size(), 1u);
  const QPointF handle = f.canvas._segment_mid_hits[0].center;
  f.driver.drag_at(handle, handle + QPointF(0, -30), 3);
  // Three 10 px steps: begin past the threshold, update, update, end at the release.
  ASSERT_EQ(control.count(), 4);
  EXPECT_EQ(control[0][1].value<Json>()["mode"], "begin");
  EXPECT_EQ(control[1][1].value<Json>()["mode"], "update");
  EXPECT_EQ(control[3][1].value<Json>()["mode"], "end");

  // The radius handle shows only on a movable selected circle.
  f.canvas._selected_segment_index = 1;
  f.driver.paint();
  EXPECT_TRUE(f.canvas._circle_radius_hits.empty());
  f.canvas._movable_segment_indexes = {1};
  f.driver.paint();
  ASSERT_EQ(f.canvas._circle_radius_hits.size(), 1u);
  QSignalSpy radius(&f.canvas, &BeamSketchCanvas::segment_radius_drag_requested);
  const QPointF grip = f.canvas._circle_radius_hits[0].center;
  f.driver.drag_at(grip, grip + QPointF(20, 0), 2);
  ASSERT_EQ(radius.count(), 3);
  EXPECT_EQ(radius[0][1].value<Json>()["mode"], "begin");
  EXPECT_EQ(radius[2][1].value<Json>()["mode"], "end");

  // Move mode drags only movable spans.
  QSignalSpy moved(&f.canvas, &BeamSketchCanvas::segment_move_requested);
  f.canvas.set_move_enabled(true);
  f.driver.paint();
  f.driver.drag(QPointF(2, 0.36), QPointF(2, 1.36), 3);  // on the arc's curve
  EXPECT_EQ(moved.count(), 0);
  f.canvas._movable_segment_indexes = {0, 1};
  f.driver.paint();
  f.driver.drag(QPointF(2, 0.36), QPointF(2, 1.36), 3);  // on the arc's curve
  ASSERT_GE(moved.count(), 2);
  EXPECT_EQ(moved[0][0].toInt(), 0);
  EXPECT_EQ(moved.back()[1].value<Json>()["mode"], "end");
}

}  // namespace
}  // namespace kalvoro::ui
