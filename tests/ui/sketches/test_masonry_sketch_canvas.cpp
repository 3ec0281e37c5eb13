// The segment-chain canvas driven offscreen: what a paint leaves in the hit caches and on
// the image, and the signals of every pointer and key action, in their order.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "core/pdf/poppler_probe.h"
#include "support/sketch_canvas_driver.h"
#include "support/test_env.h"
#include "ui/kit/scripted_dialog_responder.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/sketch_lanes.h"
#include "ui/sketches/structure_sketch_pdf.h"

namespace kalvoro::ui {
namespace {

using test::SketchCanvasDriver;

// Paints the segment-chain canvas offscreen and sends it pointer, wheel and key events, then
// checks its hit caches, its pixels and the signals it emits. A probe subclass opens the canvas's
// protected state, and a driver turns world points in metres into widget positions through the
// bounds and rectangle of the last paint. Input therefore needs a paint after each change of data,
// since handles, nodes and markers are hit through what that paint stored. The repaint tests hold
// a canvas that has already painted against a new one, or a threaded paint against one on a single
// thread. The last test exports a PDF and checks that the view is put back.
constexpr double kTolerance = 1e-9;
// Half a unit in the third decimal, for expected values written to three places such as 1.889.
constexpr double kQuotedTolerance = 0.0005;

// The canvas with its caches and helpers in reach of the tests.
class ProbeCanvas : public MasonrySketchCanvas {
 public:
  using MasonrySketchCanvas::MasonrySketchCanvas;
  using MasonrySketchCanvas::_annotation_scale;
  using MasonrySketchCanvas::_armed_stretch_handle;
  using MasonrySketchCanvas::_blocked_main_column_node_key;
  using MasonrySketchCanvas::_column_screen_size;
  using MasonrySketchCanvas::_k;
  using MasonrySketchCanvas::_kp;
  using MasonrySketchCanvas::_last_bounds;
  using MasonrySketchCanvas::_last_rect;
  using MasonrySketchCanvas::_last_scale;
  using MasonrySketchCanvas::_marker_hits;
  using MasonrySketchCanvas::_node_hits;
  using MasonrySketchCanvas::_point_hits_empty_space;
  using MasonrySketchCanvas::_screen_nodes;
  using MasonrySketchCanvas::_screen_segment_paths;
  using MasonrySketchCanvas::_screen_segments;
  using MasonrySketchCanvas::_segment_hit_index;
  using MasonrySketchCanvas::_segment_handle_hits;
  using MasonrySketchCanvas::_segment_label_text;
  using MasonrySketchCanvas::_segments;
  using MasonrySketchCanvas::_snap_target_key;
  using MasonrySketchCanvas::_text_scale;

  // Both mappings use the bounds and rectangle stored by the last paint, so they give no useful
  // point before the first one, and after new rows they stay on the old fit until the canvas
  // paints again.
  QPointF screen_of(const QPointF& world) const { return _screen_point(world, _last_bounds, _last_rect); }
  QPointF world_of(const QPointF& screen) const { return _world_point(screen, _last_bounds, _last_rect); }

  // What the last paint saw of the print contract.
  bool painted_in_print_mode = false;
  // Copied at the start of paintEvent, because the PDF export puts the print settings back before
  // it returns and the values could not be read afterwards.
  double painted_text_scale = 0.0;

  // The dimensions and labels the painting asked for, through the object.
  struct Annotation {
    QString text;
    bool has_tangent = false;
    bool selected = false;
  };
  // Off by default. Once on, the two lists below grow with every paint and are not cleared here,
  // so a test that counts entries should paint once.
  bool record_annotations = false;
  std::vector<Annotation> dimensions;
  std::vector<Annotation> labels;

 protected:
  // The base class paints through this virtual call, so the override sees the text exactly as
  // painting asked for it. It then forwards the call, which keeps the image the same whether
  // recording is on or off.
  void _draw_segment_dimension(QPainter& painter, const QPointF& start, const QPointF& end, const QString& text,
                               const std::optional<QPointF>& mid, const std::optional<QPointF>& tangent) override {
    if (record_annotations) dimensions.push_back({text, tangent.has_value(), false});
    MasonrySketchCanvas::_draw_segment_dimension(painter, start, end, text, mid, tangent);
  }
  void _draw_segment_label(QPainter& painter, const QPointF& start, const QPointF& end, const QString& text,
                           bool selected, const std::optional<QPointF>& mid,
                           const std::optional<QPointF>& tangent) override {
    // Keeps whether a tangent came with the label, which tells an arc from a straight segment, and
    // whether the segment counted as selected.
    if (record_annotations) labels.push_back({text, tangent.has_value(), selected});
    MasonrySketchCanvas::_draw_segment_label(painter, start, end, text, selected, mid, tangent);
  }

  // The print flag and text scale are read before the base class paints, so they are the values
  // this paint starts with.
  void paintEvent(QPaintEvent* event) override {
    painted_in_print_mode = _pdf_export_mode;
    painted_text_scale = _text_scale();
    MasonrySketchCanvas::paintEvent(event);
  }
};

// Builds a straight segment row whose length_m is the distance between its ends, so (0, 0) to (3,
// 4) gets 5. A test that turns the row into an arc has to overwrite length_m, because the distance
// is then just the chord.
Json line(double sx, double sy, double ex, double ey) {
  return Json{{"start_x", sx}, {"start_y", sy}, {"end_x", ex}, {"end_y", ey},
              {"length_m", std::hypot(ex - sx, ey - sy)}, {"height_m", 3.0}, {"geometry_type", "line"}};
}

// A closed 4 x 3 m room: S0 along y = 0, S1 up x = 4, S2 back along y = 3, S3 down x = 0.
Json room_rows() {
  // Each segment starts where the one before it ends, and their direction matters for ratios: S2
  // runs from x = 4 to x = 0, so ratio 0.25 on it is x = 3, not x = 1.
  return Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3), line(4, 3, 0, 3), line(0, 3, 0, 0)});
}

// The names of the canvas's signals in the order they came.
class SignalLog {
 public:
  // The lambdas capture this object's address, so the log must stay in place for as long as the
  // canvas emits. Arguments are dropped; tests that need them add a QSignalSpy beside the log.
  explicit SignalLog(MasonrySketchCanvas& canvas) {
    QObject::connect(&canvas, &MasonrySketchCanvas::segment_selected, [this](int) { names << "segment_selected"; });
    QObject::connect(&canvas, &MasonrySketchCanvas::segment_context_requested,
                     [this](int, const QPoint&) { names << "segment_context_requested"; });
    QObject::connect(&canvas, &MasonrySketchCanvas::segment_handle_context_requested,
                     [this](int, const QString&, const QPoint&) { names << "segment_handle_context_requested"; });
    QObject::connect(&canvas, &MasonrySketchCanvas::marker_context_requested,
                     [this](const QString&, int, const QPoint&) { names << "marker_context_requested"; });
    QObject::connect(&canvas, &MasonrySketchCanvas::node_selected, [this](const QString&) { names << "node_selected"; });
    QObject::connect(&canvas, &MasonrySketchCanvas::drag_started, [this] { names << "drag_started"; });
    QObject::connect(&canvas, &MasonrySketchCanvas::marker_moved,
                     [this](const Json&, const Json&, const Json&, const Json&) { names << "marker_moved"; });
    QObject::connect(&canvas, &MasonrySketchCanvas::segments_changed, [this](const Json&) { names << "segments_changed"; });
    QObject::connect(&canvas, &MasonrySketchCanvas::delete_segments_requested,
                     [this](const QList<int>&) { names << "delete_segments_requested"; });
  }
  // Returns the names and empties the list, so each expectation covers just what was emitted since
  // the previous take. Leaving out a take lets the names of one action run into the next check.
  QStringList take() {
    QStringList taken = names;
    names.clear();
    return taken;
  }
  QStringList names;
};

// A painted room with a KP on S0, an OP on S2 and a K on the node (4, 3).
struct Room {
  // Puts the OP at (2, 3), the KP at (2, 0) and the K on the node (4, 3), with no segment
  // selected, so the room starts without endpoint handles. The paint fills the caches that the
  // world to screen mapping and the hit tests need; a test that sets other rows has to paint
  // again.
  Room() : driver(canvas, [this](const QPointF& world) { return canvas.screen_of(world); }) {
    canvas.set_sketch_data(room_rows(), Json::array({Json{{"segment_index", 2}, {"position_ratio", 0.5}}}),
                           Json::array({Json{{"segment_index", 0}, {"position_ratio", 0.5}}}),
                           Json::array({Json{{"segment_index", 1}, {"host_mode", "node"}, {"node_key", "4.0000|3.0000"}}}));
    driver.paint();
  }
  // Declared before the canvas, so it is built first and destroyed last, and a message box opened
  // by the canvas finds it in place.
  ScriptedDialogResponder dialogs;
  ProbeCanvas canvas;
  SketchCanvasDriver driver;
  SignalLog log{canvas};
};

const QPointF kEmpty(2.0, 1.5);  // the middle of the room: no segment, node or marker

// Counts the pixels whose red, green and blue each lie within the tolerance of the colour. With
// tolerance 4, the red 40 of #284c7a accepts 36 to 44. The edges are inclusive, as QRect defines
// them, and the area is not clipped, so it must lie inside the image.
int count_near(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 12) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) <= tolerance && std::abs(pixel.green() - colour.green()) <= tolerance &&
          std::abs(pixel.blue() - colour.blue()) <= tolerance) {
        ++count;
      }
    }
  }
  return count;
}

// ---- painting -------------------------------------------------------------------------

TEST(MasonrySketchCanvasPaint, OneSegmentFitsItsBoundsAndFillsTheCaches) {
  ProbeCanvas canvas;
  SketchCanvasDriver driver(canvas, [&](const QPointF& w) { return canvas.screen_of(w); });
  EXPECT_TRUE(canvas._last_bounds.isEmpty());
  canvas.set_sketch_data(Json::array({line(0, 0, 2, 0)}), Json::array(), Json::array(), Json::array(), Json::array(),
                         Json::array(), 0);
  driver.paint();
  // The bounds are the segment's extent with 0.8 m added on each side. A level segment has no
  // height, so 0.1 m stands in for it: y runs from -0.8 to 0 + 0.1 + 0.8 = 0.9, which gives 3.6 by
  // 1.7 m.
  EXPECT_NEAR(canvas._last_bounds.left(), -0.8, kTolerance);
  EXPECT_NEAR(canvas._last_bounds.top(), -0.8, kTolerance);
  EXPECT_NEAR(canvas._last_bounds.right(), 2.8, kTolerance);
  EXPECT_NEAR(canvas._last_bounds.bottom(), 0.9, kTolerance);
  EXPECT_EQ(canvas._last_rect, QRectF(24, 20, 952, 660));
  // The tighter direction decides the fit: 952 / 3.6 is about 264.4 pixels per metre and 660 / 1.7
  // about 388.2, so the width wins.
  const double scale = std::min(952 / 3.6, 660 / 1.7);
  EXPECT_NEAR(canvas._last_scale, scale, kTolerance);
  ASSERT_EQ(canvas._screen_segments.size(), 1u);
  // World y points up and screen y down. The bounds are centred on y = 0.05, so the segment at y =
  // 0 is drawn 0.05 m, about 13 pixels, below the middle.
  EXPECT_NEAR(canvas._screen_segments[0].start.y(), canvas._last_rect.center().y() + 0.05 * scale, kTolerance);
  ASSERT_EQ(canvas._screen_nodes.size(), 2u);
  EXPECT_EQ(canvas._screen_nodes[1].key, "2.0000|0.0000");
  // Two handles, one per end, because segment 0 is the primary selection. Their radius of 12 is
  // larger than the 10 of a node, so a handle covers the node beneath it.
  ASSERT_EQ(canvas._segment_handle_hits.size(), 2u);
  EXPECT_EQ(canvas._segment_handle_hits[0].endpoint, "start");
  EXPECT_NEAR(canvas._segment_handle_hits[0].radius, 12.0, kTolerance);
  EXPECT_NEAR(canvas._node_hits[0].radius, 10.0, kTolerance);
  EXPECT_EQ(canvas._segments[0]["base_mark"], "MW") << "rows without a mark join the prefix's family";
}

TEST(MasonrySketchCanvasPaint, EmptyCanvasShowsTheHintAndNoMarkers) {
  ProbeCanvas canvas;
  SketchCanvasDriver driver(canvas, [&](const QPointF& w) { return canvas.screen_of(w); });
  // Markers are given without a segment or node to stand on; they must leave no hit entry and
  // cause no failure.
  canvas.set_sketch_data(Json::array(), Json::array({Json{{"segment_index", 0}}}), Json::array(),
                         Json::array({Json{{"node_key", "0.0000|0.0000"}}}));
  const QImage image = driver.paint();
  EXPECT_TRUE(canvas._marker_hits.empty());
  EXPECT_TRUE(canvas._node_hits.empty());
  EXPECT_TRUE(canvas._last_bounds.isEmpty());
  const QRect middle(350, 320, 300, 60);
  EXPECT_GT(count_near(image, middle, QColor("#7a8ea8"), 40), 20) << "the hint is written in the middle";
  // This point lies inside the hint's box but clear of its letters. The comparison is exact
  // because the background #fbfdff and the white of the box differ by no more than 4 in a channel.
  EXPECT_EQ(image.pixelColor(386, 338), QColor("#fbfdff")) << "no box behind the hint";
  canvas._empty_hint_bg_alpha = 255;
  EXPECT_EQ(driver.paint().pixelColor(386, 338), QColor("#ffffff"));
  EXPECT_EQ(canvas._empty_hint_text, "Tambah MW pertama.");

  // An empty prefix and an empty hint mean the defaults, not blank texts.
  MasonrySketchCanvas named(nullptr, "", "");
  EXPECT_EQ(named._segment_prefix, "MW");
  EXPECT_EQ(named._empty_hint_text, "Tambah MW pertama.");
  EXPECT_EQ(named.minimumSize(), QSize(760, 600));
}

TEST(MasonrySketchCanvasPaint, ScalesFollowZoomAndPrint) {
  ProbeCanvas canvas;
  // 18 is also where the wheel stops zooming in, so these two values are the annotation and text
  // scales at the closest view.
  canvas._view_scale = 18.0;
  EXPECT_NEAR(canvas._annotation_scale(), 0.58, kQuotedTolerance);
  EXPECT_NEAR(canvas._text_scale(), 1.889, kQuotedTolerance);
  canvas._view_scale = 1.0;
  // The print settings are set by property name here and as plain members below; the 1.3 that
  // follows shows that the names reach the same values _text_scale reads.
  canvas.setProperty("_pdf_export_mode", true);
  canvas.setProperty("_pdf_drawing_text_scale_multiplier", 1.3);
  EXPECT_NEAR(canvas._text_scale(), 1.3, kTolerance);
  canvas._pdf_drawing_text_scale_multiplier = 0.8;
  // At view scale 1 the print multiplier can enlarge the text but not shrink it: 0.8 still gives
  // 1.0.
  EXPECT_NEAR(canvas._text_scale(), 1.0, kTolerance);
  canvas._pdf_export_mode = false;
  canvas._pdf_drawing_text_scale_multiplier = 1.3;
  EXPECT_NEAR(canvas._text_scale(), 1.0, kTolerance) << "the multiplier counts only in print";

  // Markers grow more slowly than the drawing when zoomed in.
  canvas._last_scale = 100.0;
  canvas._view_scale = 18.0;
  // The depth "x" is not a number, so the default of 600 mm is used. Both sides then share one
  // factor of 0.048 pixels per millimetre: 500 gives 24.0 and 600 gives 28.8.
  const auto [width, depth] = canvas._column_screen_size(Json{{"width_mm", 500}, {"depth_mm", "x"}}, 300, 600);
  EXPECT_NEAR(width, 24.0, kTolerance);
  EXPECT_NEAR(depth, 28.8, kTolerance);
}

TEST(MasonrySketchCanvasPaint, LabelsComeFromTheResolverElseTheSegmentCode) {
  ProbeCanvas canvas;
  Json rows = Json::array({line(0, 0, 1, 0), line(1, 0, 2, 0), line(2, 0, 3, 0), line(3, 0, 4, 0)});
  rows[1]["base_mark"] = "W-02";
  canvas.set_sketch_data(rows, Json::array(), Json::array());
  // Codes count within a family, not along the list. Row 1 belongs to W-02, so the MW rows 0, 2
  // and 3 are MW-1, MW-2 and MW-3.
  EXPECT_EQ(canvas._segment_label_text(2), "MW-2");
  EXPECT_EQ(canvas._segment_label_text(3), "MW-3");
  int calls = 0;
  // One resolver covers three outcomes: row 0 throws, row 3 gives blanks, and row 1 gives a text
  // with spaces around it that the label must lose.
  canvas._segment_label_resolver = [&](int index, const Json& row) {
    ++calls;
    if (index == 0) throw std::runtime_error("no label");
    if (index == 3) return QString("   ");
    return QString(" B%1-%2 ").arg(index).arg(QString::fromStdString(row["base_mark"].get<std::string>()));
  };
  EXPECT_EQ(canvas._segment_label_text(0), "MW-1") << "a failing resolver gives the code";
  EXPECT_EQ(canvas._segment_label_text(1), "B1-W-02");
  EXPECT_EQ(canvas._segment_label_text(3), "MW-3") << "blanks give the code";
  // One call per label asked for, the throwing one included. The two labels read earlier do not
  // count, as no resolver was set then.
  EXPECT_EQ(calls, 3);
}

// Each segment gets its length in whole millimetres and its label, both through the
// object; an arc passes its tangent, so its dimension is the text alone.
TEST(MasonrySketchCanvasPaint, DimensionsAndLabelsGoThroughTheObject) {
  ProbeCanvas canvas;
  SketchCanvasDriver driver(canvas, [&](const QPointF& w) { return canvas.screen_of(w); });
  Json arc = line(4, 0, 0, 0);
  arc["geometry_type"] = "arc";
  arc["arc_bulge_m"] = 1.0;
  // The true length of an arc over a 4 m chord with a 1 m bulge: its radius is 2.5 m and its angle
  // about 1.8546 rad, so 2.5 * 1.8546 = 4.6365.
  arc["length_m"] = 4.6365;
  Json negative = line(0, 0, 0, 1.25);
  negative["length_m"] = -1.0;
  canvas.set_sketch_data(Json::array({line(0, 0, 1.25, 0), arc, negative}), Json::array(), Json::array(),
                         Json::array(), Json::array(), Json::array(), 1);
  // A null string for the first two rows makes them fall back to their codes; just the third gets
  // a name of its own.
  canvas._segment_label_resolver = [](int index, const Json&) { return index == 2 ? QString("W-7") : QString(); };
  canvas.record_annotations = true;
  driver.paint();
  ASSERT_EQ(canvas.dimensions.size(), 3u);
  EXPECT_EQ(canvas.dimensions[0].text, "1250 mm");
  EXPECT_FALSE(canvas.dimensions[0].has_tangent);
  // The arc's own length is shown, not its 4000 mm chord, and 4636.5 does not round up to 4637.
  EXPECT_EQ(canvas.dimensions[1].text, "4636 mm");
  EXPECT_TRUE(canvas.dimensions[1].has_tangent);
  // A negative length is shown as 0 and is not replaced by the 1.25 m between the row's ends.
  EXPECT_EQ(canvas.dimensions[2].text, "0 mm");
  ASSERT_EQ(canvas.labels.size(), 3u);
  EXPECT_EQ(canvas.labels[0].text, "MW-1");
  EXPECT_FALSE(canvas.labels[0].selected);
  EXPECT_EQ(canvas.labels[1].text, "MW-2");
  EXPECT_TRUE(canvas.labels[1].selected);
  EXPECT_TRUE(canvas.labels[1].has_tangent);
  EXPECT_EQ(canvas.labels[2].text, "W-7");
  EXPECT_EQ(canvas._screen_segments.size(), 3u);
}

TEST(MasonrySketchCanvasPaint, MarkersStandOnTheirHostsOrAreSkipped) {
  ProbeCanvas canvas;
  SketchCanvasDriver driver(canvas, [&](const QPointF& w) { return canvas.screen_of(w); });
  const Json columns = Json::array({
      Json{{"segment_index", 1}, {"host_mode", "node"}, {"node_key", "4.0000|3.0000"}},   // on a node
      Json{{"segment_index", 0}, {"host_mode", "node"}, {"node_key", "9.0000|9.0000"}},   // node gone, on S0
      Json{{"segment_index", 9}, {"host_mode", "node"}, {"node_key", "9.0000|9.0000"}},   // skipped
      Json{{"segment_index", 9}, {"host_mode", "node"}, {"node_key", "0.0000|3.0000"}},   // node, first host
  });
  // The room has segments 0 to 3, so the opening on 7 has no host and is skipped. The primary 9 is
  // outside the list as well, while segment 2 is still selected beside it.
  canvas.set_sketch_data(room_rows(), Json::array({Json{{"segment_index", 7}}}),
                         Json::array({Json{{"segment_index", 0}, {"position_ratio", 0.25}}}), columns, Json::array(),
                         Json::array(), 9, {2});
  driver.paint();
  EXPECT_TRUE(canvas._segment_handle_hits.empty()) << "a primary outside the list has no handles";
  // One KP and three of the four columns remain; the opening and the third column are dropped. The
  // KP comes before the columns in the list.
  ASSERT_EQ(canvas._marker_hits.size(), 4u);
  const auto& kp = canvas._marker_hits[0];
  EXPECT_EQ(kp.type, "practical_column");
  EXPECT_NEAR(kp.center.x(), canvas.screen_of({1, 0}).x(), kTolerance);
  EXPECT_EQ(kp.host_mode, "segment");
  const auto& on_node = canvas._marker_hits[1];
  EXPECT_EQ(on_node.host_mode, "node");
  EXPECT_EQ(on_node.node_key, "4.0000|3.0000");
  EXPECT_EQ(on_node.center, canvas.screen_of({4, 3}));
  const auto& fallen_back = canvas._marker_hits[2];
  // The index is the row's place in its own list, not among the hits, so the last column below
  // keeps index 3 although row 2 was skipped.
  EXPECT_EQ(fallen_back.index, 1);
  EXPECT_EQ(fallen_back.host_mode, "segment");
  EXPECT_NEAR(fallen_back.center.x(), canvas.screen_of({2, 0}).x(), kTolerance) << "the middle of S0";
  const auto& first_host = canvas._marker_hits[3];
  EXPECT_EQ(first_host.index, 3);
  EXPECT_EQ(first_host.segment_index, 2) << "the first segment that ends at the node";

  // Panned far off the widget, nothing is drawn but every hit entry is still there.
  canvas.set_sketch_data(room_rows(), Json::array(), Json::array({Json{{"segment_index", 0}}}), columns,
                         Json::array(), Json::array(), 1);
  canvas._view_offset = QPointF(5000, 0);
  const QImage image = driver.paint();
  EXPECT_EQ(canvas._marker_hits.size(), 4u);
  EXPECT_EQ(canvas._node_hits.size(), 4u);
  EXPECT_EQ(canvas._segment_handle_hits.size(), 2u);
  EXPECT_EQ(count_near(image, QRect(24, 20, 952, 660), QColor("#284c7a"), 4), 0);
}

// One rendered image: the selected segment in its colour, and a K of axis "y" turned a
// quarter counter-clockwise with its axis arrow pointing up the screen.
// What a paint keeps for the next (rows read once, segment, node and marker looks, their hit
// entries) follows every change: after each change a canvas that painted before paints what
// a new canvas given the same state paints.
TEST(MasonrySketchCanvasPaint, ARepaintAfterAChangeMatchesAFreshPaint) {
  // Everything that show puts on a canvas. A change edits a copy of it, so a new look that can
  // change between paints needs a field here and a line in show before an entry below can test it.
  struct State {
    Json rows = room_rows();
    Json openings = Json::array({Json{{"segment_index", 2}, {"position_ratio", 0.5}}});
    Json practical_columns = Json::array({Json{{"segment_index", 0}, {"position_ratio", 0.5}}});
    Json main_columns = Json::array({Json{{"segment_index", 1}, {"host_mode", "node"}, {"node_key", "4.0000|3.0000"}}});
    Json practical_beams = Json::array({Json{{"segment_index", 3}, {"position_ratio", 0.4}}});
    Json finishes = Json::array();
    int selected = 0;
    std::set<int> also_selected;
    QString node;
    std::map<QString, QString> status{{"0.0000|0.0000", "missing"}};
    std::map<QString, QString> support_types;
    bool blink = true;
    std::optional<QString> snap;
    double view_scale = 1.0;
    QPointF offset;
    bool resolver = false;
    QSize size{1000, 700};
    bool armed = false;
  };
  // Sets every field each time, also those at their defaults: the resolver is cleared and the
  // armed handle dropped, so nothing from an earlier state stays on the canvas that painted
  // before. Arming comes after the rows are set, because a handle whose segment is outside the
  // list disarms.
  const auto show = [](ProbeCanvas& canvas, const State& state) {
    canvas.resize(state.size);
    canvas.set_sketch_data(state.rows, state.openings, state.practical_columns, state.main_columns,
                           state.practical_beams, state.finishes, state.selected, state.also_selected, state.node);
    canvas._node_status_map = state.status;
    canvas._node_support_type_map = state.support_types;
    canvas._missing_node_blink_on = state.blink;
    canvas._snap_target_key = state.snap;
    canvas._view_scale = state.view_scale;
    canvas._view_offset = state.offset;
    canvas._segment_label_resolver = nullptr;
    if (state.resolver) canvas._segment_label_resolver = [](int index, const Json&) { return QString("W-%1").arg(index); };
    if (state.armed) canvas.arm_stretch_handle(0, "end");
    else canvas.clear_stretch_handle();
  };
  // The indices rely on the base states built below: rows 0 to 3 are the room and rows 4 to 15 the
  // twelve extra walls, so 15 is the last wall. Each change starts from an untouched copy of the
  // base, not from the change before it.
  const std::pair<const char*, std::function<void(State&)>> changes[] = {
      {"a wall's end moves", [](State& s) { s.rows[1] = line(4, 0, 5, 3); }},
      {"a wall is removed", [](State& s) { s.rows.erase(s.rows.size() - 1); }},
      {"the last wall is selected", [](State& s) { s.selected = 15; }},
      {"another wall is selected", [](State& s) { s.selected = 2; }},
      {"a second wall joins the selection", [](State& s) { s.also_selected = {3}; }},
      {"nothing is selected", [](State& s) { s.selected = -1; }},
      {"an end is armed", [](State& s) { s.armed = true; }},
      {"a wall gets its finishes", [](State& s) {
         s.finishes = Json::array({Json{{"segment_index", 1}, {"acian_enabled", true}, {"acian_side", "both"}}});
       }},
      {"the KP moves along its wall", [](State& s) { s.practical_columns[0]["position_ratio"] = 0.2; }},
      {"the K hops to another node", [](State& s) { s.main_columns[0]["node_key"] = "4.0000|0.0000"; }},
      // A marker's place on its wall is kept while its row and its wall's reading hold.
      {"the wall under the OP moves", [](State& s) { s.rows[2] = line(4, 3, 0, 3.5); }},
      {"the OP goes to another wall", [](State& s) { s.openings[0]["segment_index"] = 1; }},
      {"the K leaves its node for a wall", [](State& s) {
         // The whole row is replaced, so the old host_mode and node_key are gone and just the
         // segment and ratio place the K.
         s.main_columns[0] = Json{{"segment_index", 3}, {"position_ratio", 0.25}};
       }},
      {"a node is selected", [](State& s) { s.node = "4.0000|0.0000"; }},
      {"the missing node blinks", [](State& s) { s.blink = false; }},
      {"a node becomes a column", [](State& s) { s.support_types["0.0000|3.0000"] = "column"; }},
      {"a node is the snap target", [](State& s) { s.snap = "0.0000|3.0000"; }},
      {"the view zooms", [](State& s) { s.view_scale = 2.5; }},
      {"the view pans", [](State& s) { s.offset = QPointF(37.0, -12.0); }},
      {"the view pans far", [](State& s) { s.offset = QPointF(-420.0, 260.0); }},
      {"the view pans by half a pixel", [](State& s) { s.offset = QPointF(0.5, 0.0); }},
      {"the view pans up and left", [](State& s) { s.offset = QPointF(-6.0, -9.0); }},
      {"the view pans down only", [](State& s) { s.offset = QPointF(0.0, 23.0); }},
      {"the view pans past the widget", [](State& s) { s.offset = QPointF(1200.0, 0.0); }},
      {"the view pans as a wall's end moves", [](State& s) {
         // Pan and edit arrive in the same change, so whatever is reused for the pan must not hide
         // the wall that moved.
         s.offset = QPointF(37.0, -12.0);
         s.rows[1] = line(4, 0, 5, 3);
       }},
      {"the view pans as the KP moves along its wall", [](State& s) {
         s.offset = QPointF(-20.0, 14.0);
         s.practical_columns[0]["position_ratio"] = 0.2;
       }},
      {"the owner names the walls", [](State& s) { s.resolver = true; }},
      {"the canvas is resized", [](State& s) { s.size = QSize(900, 640); }},
      // Edits of rows whose effects reach past the row itself: the codes of its family, the
      // order of the chain's nodes, the walls the markers stand on.
      {"a wall's height changes", [](State& s) { s.rows[2]["height_m"] = 4.5; }},
      {"a wall joins another family", [](State& s) { s.rows[5]["base_mark"] = "MX"; }},
      {"a wall of the family before it changes family", [](State& s) { s.rows[1]["base_mark"] = "MX"; }},
      {"a wall is put in between", [](State& s) {
         // The rows from 2 on shift by one while the markers keep their indices: the OP on segment
         // 2 now stands on the inserted wall, and the beam on 3 stands on what was S2.
         s.rows.insert(s.rows.begin() + 2, line(4, 3, 2, 5));
       }},
      {"the first wall is removed", [](State& s) { s.rows.erase(0); }},
      {"two walls swap places", [](State& s) { std::swap(s.rows[0], s.rows[3]); }},
      {"the K's node moves with both its walls", [](State& s) {
         // Both walls and the column's key move together. With the old key the K would find no
         // node at (4, 3) and fall back to its wall.
         s.rows[1] = line(4, 0, 4.5, 3);
         s.rows[2] = line(4.5, 3, 0, 3);
         s.main_columns[0]["node_key"] = "4.5000|3.0000";
       }},
      {"a wall far along the chain moves an end by a hair", [](State& s) {
         // The end moves from 7 to 7.000000001. A node key has four decimals and stays 7.0000, so
         // comparing keys alone would miss this edit.
         s.rows[10]["end_x"] = s.rows[10]["end_x"].get<double>() + 1e-9;
       }},
  };
  State few;
  // Enough walls that a change redraws only the area it touches.
  for (int k = 0; k < 12; ++k) few.rows.push_back(line(1.0 * k, -2, 1.0 * k + 1.0, -2));
  // So many markers that they are put together on an image of their own.
  State many = few;
  // Spreads 80 more openings over the twelve extra walls at ratios from 0.10 to 0.89, so each
  // stays between the ends of its wall. The last one, k = 79, is on wall 11.
  for (int k = 0; k < 80; ++k) {
    many.openings.push_back(Json{{"segment_index", 4 + k % 12}, {"position_ratio", 0.1 + 0.01 * k}});
  }
  // Adds up over both base states and every change. Without the check at the end, hit tests that
  // found no segment at all would count as agreeing.
  int answers = 0;
  for (const auto& [base, markers] : {std::pair{few, "few markers"}, std::pair{many, "many markers"}})
  for (const auto& [change_text, change] : changes) {
    const std::string what = std::string(change_text) + ", " + markers;
    State changed = base;
    change(changed);
    const bool same = test::repaint_matches_fresh<ProbeCanvas, State>(base, changed, show, [&](ProbeCanvas& warm,
                                                                                               ProbeCanvas& fresh) {
      EXPECT_EQ(warm._segment_handle_hits.size(), fresh._segment_handle_hits.size()) << what;
      EXPECT_EQ(warm._node_hits.size(), fresh._node_hits.size()) << what;
      // A failed ASSERT leaves just this callback, so the loop goes on with the next change. It
      // has to stop here because the loop below indexes both lists by the size of one.
      ASSERT_EQ(warm._marker_hits.size(), fresh._marker_hits.size()) << what;
      for (size_t i = 0; i < warm._marker_hits.size(); ++i) {
        EXPECT_EQ(warm._marker_hits[i].center, fresh._marker_hits[i].center) << what;
        EXPECT_EQ(warm._marker_hits[i].node_key, fresh._marker_hits[i].node_key) << what;
      }
      // The caches a canvas keeps for what did not change hold what a fresh one takes, to the
      // last bit, and the hit tests through them answer alike everywhere.
      EXPECT_EQ(test::first_cache_difference(warm, fresh), "") << what;
      const auto hit = [](const ProbeCanvas& canvas, const QPointF& at) {
        // Packs two answers into one number: the lowest bit says whether the point counts as empty
        // space, the rest is the segment. Segment 3 gives 6 or 7, so a difference in either answer
        // shows.
        return canvas._segment_hit_index(at) * 2 + (canvas._point_hits_empty_space(at) ? 1 : 0);
      };
      EXPECT_EQ(test::first_hit_difference(warm, fresh, hit, answers), "") << what;
    });
    EXPECT_TRUE(same) << what;
  }
  EXPECT_GT(answers, 0) << "the hit tests compared found segments";
}

// A long chain after a zoom step is recorded on several threads at once and put together in
// bands; each paint of it matches, to the pixel and in every hit entry, the same paint on one
// thread: a first paint, zoom steps (every look new), a pan, an edit, and a selection that
// draws straight on the layer, with few and with many walls that do so.
TEST(MasonrySketchCanvasPaint, PaintsRecordedOnLanesMatchOneThread) {
  if (paint_lane_count() == 0) GTEST_SKIP() << "one processor: every paint runs on one thread";
  Json rows = Json::array();
  Json openings = Json::array(), practical = Json::array(), beams = Json::array(), columns = Json::array();
  constexpr int kWalls = 240;
  for (int i = 0; i < kWalls; ++i) {
    const double x = 0.6 * i;
    // A zigzag of walls 0.6 m wide: even ones rise from y = 0 to 0.9 and odd ones fall back, so
    // each wall shares its start with the end of the one before.
    rows.push_back(i % 2 == 0 ? line(x, 0.0, x + 0.6, 0.9) : line(x, 0.9, x + 0.6, 0.0));
    openings.push_back(Json{{"segment_index", i}, {"position_ratio", 0.3}});
    practical.push_back(Json{{"segment_index", i}, {"position_ratio", 0.6}});
    if (i % 2 == 0) beams.push_back(Json{{"segment_index", i}, {"position_ratio", 0.8}});
    // Every third K names a node at y = 0 above its wall's start x. For i = 6 that is
    // 3.6000|0.0000, a real node; for i = 3 it is 1.8000|0.0000, where the chain is at 0.9, so
    // that K falls back to its wall. The others stand on their walls, each turned 15 degrees
    // further.
    columns.push_back(i % 3 == 0 ? Json{{"segment_index", i}, {"host_mode", "node"},
                                        {"node_key", QString("%1|0.0000").arg(x, 0, 'f', 4).toStdString()}}
                                 : Json{{"segment_index", i}, {"position_ratio", 0.5}, {"rotation_deg", 15.0 * i}});
  }
  // Picks walls 3, 10, 17 and so on, so three walls already include wall 17, which those steps
  // also select. Thirty walls end at 206; more than 34 would run past the 240 walls.
  const auto finishes_on = [](int walls) {
    Json finishes = Json::array();
    for (int i = 0; i < walls; ++i) {
      finishes.push_back(Json{{"segment_index", 7 * i + 3}, {"acian_enabled", true}, {"acian_side", "both"}});
    }
    return finishes;
  };
  // Holds a complete view, not a difference: wall 40 is moved in the edit step alone and is back
  // in place in the next. The steps still run in order on the same two canvases, so what each
  // paint can reuse depends on the step before it.
  struct Step {
    const char* what;
    double scale;
    QPointF offset;
    int moved_wall = -1;
    int selected = -1;
    int finished_walls = 0;
  };
  const Step steps[] = {
      {"the first paint", 1.0, {}},
      {"a zoom step", 1.13, {}},
      {"another zoom step", 1.31, {}},
      {"a zoom step out", 0.87, {}},
      {"a pan", 0.87, {14.0, -9.0}},
      {"an edit", 0.87, {14.0, -9.0}, 40},
      {"a zoom step with a wall selected", 1.5, {}, -1, 17},
      {"a zoom step with a few walls finished", 1.7, {}, -1, 17, 3},
      {"a zoom step with many walls finished", 1.9, {}, -1, 17, 30},
  };
  // Two canvases go through the same steps, so both meet each paint with the same history and just
  // the number of threads differs.
  ProbeCanvas lanes, one;
  for (ProbeCanvas* canvas : {&lanes, &one}) canvas->resize(1400, 900);
  const auto show = [&](ProbeCanvas& canvas, const Step& step) {
    Json shown = rows;
    // Wall 40 ends at y = 1.2 while wall 41 still starts at 0.9, so the edit also splits the node
    // they shared.
    if (step.moved_wall >= 0) shown[step.moved_wall]["end_y"] = 1.2;
    canvas.set_sketch_data(shown, openings, practical, columns, beams, finishes_on(step.finished_walls),
                           step.selected);
    canvas._view_scale = step.scale;
    canvas._view_offset = step.offset;
  };
  const auto paint = [](ProbeCanvas& canvas) {
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.render(&image);
    return image;
  };
  for (const Step& step : steps) {
    show(lanes, step);
    show(one, step);
    const QImage on_lanes = paint(lanes);
    // The limit holds for the second canvas's paint alone. It must be lifted right after, or the
    // next step would paint both canvases on one thread and compare nothing; it is also lifted
    // before the ASSERT below can leave the test.
    limit_paint_lanes(0);
    const QImage on_one = paint(one);
    limit_paint_lanes(-1);
    EXPECT_TRUE(on_lanes == on_one) << step.what;
    EXPECT_EQ(test::first_cache_difference(lanes, one), "") << step.what;
    ASSERT_EQ(lanes._marker_hits.size(), one._marker_hits.size()) << step.what;
    for (size_t i = 0; i < one._marker_hits.size(); ++i) {
      EXPECT_EQ(lanes._marker_hits[i].center, one._marker_hits[i].center) << step.what;
      EXPECT_EQ(lanes._marker_hits[i].node_key, one._marker_hits[i].node_key) << step.what;
    }
    EXPECT_EQ(lanes._segment_handle_hits.size(), one._segment_handle_hits.size()) << step.what;
  }
}

TEST(MasonrySketchCanvasPaint, RenderedImageShowsSelectionAndColumnOrientation) {
  ProbeCanvas canvas;
  SketchCanvasDriver driver(canvas, [&](const QPointF& w) { return canvas.screen_of(w); });
  canvas.set_sketch_data(room_rows(), Json::array(), Json::array(),
                         Json::array({Json{{"segment_index", 0}, {"axis", "y"}, {"position_ratio", 0.5}},
                                      Json{{"segment_index", 2}, {"position_ratio", 0.5}, {"rotation_deg", 0}}}),
                         Json::array(), Json::array(), 1);
  const QImage image = driver.paint();
  const QColor selected("#f2c300"), plain("#284c7a"), arrow("#2f8f4f");
  const QPointF on_s1 = canvas.screen_of({4, 0.75});
  const QPointF on_s3 = canvas.screen_of({0, 0.75});
  EXPECT_EQ(count_near(image, QRect(on_s1.toPoint(), QSize(1, 1)), selected), 1);
  EXPECT_EQ(count_near(image, QRect(on_s3.toPoint(), QSize(1, 1)), plain), 1);

  const QPoint k = canvas.screen_of({2, 0}).toPoint();
  // Looks at a strip 7 pixels wide from 32 to 13 pixels above the column's centre; the next check
  // takes the same strip below it.
  EXPECT_GT(count_near(image, QRect(k.x() - 3, k.y() - 32, 7, 20), arrow, 30), 10) << "the arrow points up";
  EXPECT_EQ(count_near(image, QRect(k.x() - 3, k.y() + 12, 7, 20), arrow, 30), 0) << "not down";
  const QPoint unturned = canvas.screen_of({2, 3}).toPoint();
  EXPECT_EQ(count_near(image, QRect(unturned.x() - 40, unturned.y() - 40, 80, 80), arrow, 30), 0)
      << "an unturned column has no arrow";
  // Turned a quarter, its 300 mm width runs up the screen and its 600 mm depth across.
  const QColor body("#d7dfe9");
  // The same 24 pixels from the centre fall inside the body sideways and outside it downwards, so
  // the long side lies across the screen.
  EXPECT_EQ(count_near(image, QRect(k + QPoint(24, 3), QSize(1, 1)), body), 1);
  EXPECT_EQ(count_near(image, QRect(k + QPoint(0, 24), QSize(1, 1)), body), 0);
}

// On screen a wall's stroke comes from a prepared image placed on the nearest quarter pixel:
// at every fraction of a pixel the view stands at, the stroke stays centred on the wall's
// screen line, off by no more than that rounding.
TEST(MasonrySketchCanvasPaint, AWallStrokeStaysOnItsScreenLineAtEveryFractionOfAPixel) {
  ProbeCanvas canvas;
  SketchCanvasDriver driver(canvas, [&](const QPointF& w) { return canvas.screen_of(w); });
  canvas.set_sketch_data(Json::array({line(0, 0, 4, 0)}), Json::array(), Json::array());
  for (int eighth = 0; eighth < 8; ++eighth) {
    // Moves the view by 0 to 7 eighths of a pixel both ways. The worst case for quarter-pixel
    // steps is an odd eighth, which is 0.125 off, so the limit of 0.2 below leaves a little for
    // edge smoothing.
    canvas._view_offset = QPointF(eighth / 8.0, eighth / 8.0);
    const QImage image = driver.paint();
    const QPointF middle = canvas.screen_of({1.3, 0.0});
    const int x = static_cast<int>(std::floor(middle.x()));
    // The darkness of the pixels across the stroke, each at its pixel's centre.
    double weight = 0.0, moment = 0.0;
    // Finds the stroke's centre as a weighted mean over 13 rows. A full stroke pixel with red 40
    // weighs 215 and a background pixel with red 251 weighs 4, so the stroke decides the result.
    // The 0.5 moves each row number to the pixel's centre.
    for (int y = static_cast<int>(middle.y()) - 6; y <= static_cast<int>(middle.y()) + 6; ++y) {
      const double dark = 255.0 - image.pixelColor(x, y).red();
      weight += dark;
      moment += dark * (y + 0.5);
    }
    ASSERT_GT(weight, 0.0) << eighth;
    EXPECT_NEAR(moment / weight, middle.y(), 0.2) << "offset by " << eighth << " eighths of a pixel";
  }
}

// ---- signals per action ---------------------------------------------------------------

TEST(MasonrySketchCanvasInput, PressesEmitTheirSignalsInOrder) {
  Room room;
  auto& canvas = room.canvas;
  auto& driver = room.driver;
  QSignalSpy selected(&canvas, &MasonrySketchCanvas::segment_selected);
  QSignalSpy context(&canvas, &MasonrySketchCanvas::segment_context_requested);
  QSignalSpy nodes(&canvas, &MasonrySketchCanvas::node_selected);

  // A quarter of the way along S0, clear of the KP at (2, 0), which would take the press as a
  // marker.
  driver.click({1, 0});
  EXPECT_EQ(room.log.take(), QStringList({"segment_selected"}));
  EXPECT_EQ(selected.takeLast()[0].toInt(), 0);

  // Ctrl adds S1 and makes it the primary, while S0 stays in the set.
  driver.click({4, 1}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(room.log.take(), QStringList({"segment_selected"}));
  EXPECT_EQ(canvas._selected_segment_index, 1);
  EXPECT_EQ(canvas._selected_segment_indices_sorted(), QList<int>({0, 1}));

  driver.click({0, 3});  // a node not under a handle
  EXPECT_EQ(room.log.take(), QStringList({"node_selected"}));
  EXPECT_EQ(nodes.takeLast()[0].toString(), "0.0000|3.0000");
  EXPECT_EQ(canvas._selected_segment_indices_sorted(), QList<int>({0, 1})) << "a node keeps the segments";

  // A right press on a marker selects its host segment before it asks for the menu, so a listener
  // for the request already sees the new selection.
  driver.click({2, 3}, Qt::RightButton);  // the OP on S2 ...
  EXPECT_EQ(room.log.take(), QStringList({"segment_selected", "marker_context_requested"}));
  driver.click({1, 3}, Qt::RightButton);  // ... and S2 itself
  EXPECT_EQ(room.log.take(), QStringList({"segment_selected", "segment_context_requested"}));
  EXPECT_EQ(context.takeLast()[0].toInt(), 2);

  // Marker, node and S1 meet here: the node is selected first, then the K's own segment 1, and the
  // menu asked for is the marker's.
  driver.click({4, 3}, Qt::RightButton);  // the K on its node
  EXPECT_EQ(room.log.take(), QStringList({"node_selected", "segment_selected", "marker_context_requested"}));
  EXPECT_EQ(canvas._selected_node_key, QString("4.0000|3.0000"));

  driver.paint();  // the handles of the K's segment S1 exist once painted
  QSignalSpy handle(&canvas, &MasonrySketchCanvas::segment_handle_context_requested);
  // S0 ends at this point too, but the handles belong to the primary S1, so the request names
  // segment 1 and its start.
  driver.click({4, 0}, Qt::RightButton);
  EXPECT_EQ(room.log.take(), QStringList({"node_selected", "segment_selected", "segment_handle_context_requested"}));
  ASSERT_EQ(handle.count(), 1);
  EXPECT_EQ(handle[0][0].toInt(), 1);
  EXPECT_EQ(handle[0][1].toString(), "start");
  EXPECT_EQ(canvas._selected_node_key, QString("4.0000|0.0000"));

  // A right press on empty space clears the selection and reports -1; a left press there starts a
  // pan and keeps it.
  driver.click(kEmpty, Qt::RightButton);
  EXPECT_EQ(room.log.take(), QStringList({"segment_selected"}));
  EXPECT_EQ(selected.takeLast()[0].toInt(), -1);
  EXPECT_TRUE(canvas._selected_segment_indices.empty());
  EXPECT_FALSE(canvas._selected_node_key) << "the selected node is cleared too";
}

TEST(MasonrySketchCanvasInput, PanAndWheelEmitNothingAndKeepTheSelection) {
  Room room;
  auto& canvas = room.canvas;
  auto& driver = room.driver;
  driver.click({1, 0});
  room.log.take();

  driver.press(kEmpty);
  EXPECT_EQ(canvas.cursor().shape(), Qt::ClosedHandCursor);
  const QPointF from = driver.screen(kEmpty);
  driver.move_at(from + QPointF(30, -20), Qt::LeftButton);
  // The offset is in screen pixels and follows the pointer one to one, whatever the drawing's
  // scale.
  EXPECT_EQ(canvas._view_offset, QPointF(30, -20));
  driver.release_at(from + QPointF(30, -20));
  EXPECT_EQ(canvas.cursor().shape(), Qt::OpenHandCursor);
  EXPECT_EQ(canvas._selected_segment_index, 0);

  // Ctrl on empty space pans too, neither toggling nor clearing.
  driver.press_at(from, Qt::LeftButton, Qt::ControlModifier);
  driver.release_at(from);
  EXPECT_EQ(canvas._selected_segment_indices_sorted(), QList<int>({0}));

  // A middle press pans anywhere, even on a segment.
  driver.press({1, 0}, Qt::MiddleButton);
  // The opposite of the first pan, so the offset returns to (30 - 30, -20 + 20) = (0, 0).
  driver.move_at(driver.screen({1, 0}) + QPointF(-30, 20), Qt::MiddleButton);
  driver.release_at(driver.screen({1, 0}), Qt::MiddleButton);
  EXPECT_EQ(canvas._view_offset, QPointF(0, 0));

  driver.paint();
  const QPointF pointer = driver.screen({3, 1});
  canvas._view_scale = 17.0;
  // Taken at scale 17 before the wheel turns. One notch would go past 18 and is cut there, and the
  // point under the pointer must still hold with the shortened step.
  const QPointF world = canvas.world_of(pointer);
  EXPECT_TRUE(driver.wheel_at(pointer, 120));
  EXPECT_EQ(canvas._view_scale, 18.0);
  EXPECT_NEAR(canvas.screen_of(world).x(), pointer.x(), 1e-6) << "the point under the pointer stays";
  EXPECT_NEAR(canvas.screen_of(world).y(), pointer.y(), 1e-6);
  canvas._view_scale = 0.21;
  EXPECT_TRUE(driver.wheel_at(pointer, -120));
  // The lower limit works the same way: from 0.21 one notch back stops at 0.2.
  EXPECT_EQ(canvas._view_scale, 0.2);
  EXPECT_FALSE(driver.wheel_at(pointer, 0, 120)) << "a horizontal wheel is passed on";
  EXPECT_TRUE(room.log.take().isEmpty());

  ProbeCanvas blank;
  SketchCanvasDriver blank_driver(blank, [&](const QPointF& w) { return blank.screen_of(w); });
  blank_driver.paint();
  EXPECT_FALSE(blank_driver.wheel_at({500, 350}, 120)) << "nothing to zoom before a segment";
  EXPECT_EQ(blank._view_scale, 1.0);
}

TEST(MasonrySketchCanvasInput, DeleteRequestsTheSelectedSegmentsAscending) {
  Room room;
  QSignalSpy requested(&room.canvas, &MasonrySketchCanvas::delete_segments_requested);
  EXPECT_FALSE(room.driver.key(Qt::Key_Delete)) << "nothing selected: passed on";
  // The primary 3 is also in the set, and 8 is outside the four rows. The request names 3 once and
  // leaves 8 out.
  room.canvas.set_sketch_data(room_rows(), Json::array(), Json::array(), Json::array(), Json::array(), Json::array(), 3,
                              {3, 1, 8});
  EXPECT_TRUE(room.driver.key(Qt::Key_Delete));
  ASSERT_EQ(requested.count(), 1);
  EXPECT_EQ(requested[0][0].value<QList<int>>(), QList<int>({1, 3}));
  EXPECT_FALSE(room.driver.key(Qt::Key_A));
}

// ---- endpoint drags, armed stretch and detach ------------------------------------------

TEST(MasonrySketchCanvasInput, EndpointDragSnapsToPressTimeNodesAndReportsAtTheRelease) {
  Room room;
  auto& canvas = room.canvas;
  auto& driver = room.driver;
  canvas.set_sketch_data(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3), line(4, 3, 1, 3)}), Json::array(),
                         Json::array(), Json::array(), Json::array(), Json::array(), 2);
  // The room's own paint still fills the caches, so this one is needed before the new S2 has
  // handles to press at (4, 3) and (1, 3).
  driver.paint();
  QSignalSpy changed(&canvas, &MasonrySketchCanvas::segments_changed);

  driver.press({1, 3});
  EXPECT_EQ(room.log.take(), QStringList({"drag_started"}));
  EXPECT_EQ(canvas.cursor().shape(), Qt::SizeAllCursor);
  // Just off its own start node: it follows the pointer, never snapping back onto itself.
  const QPointF own = driver.screen({1, 3}) + QPointF(6, 0);
  driver.move_at(own, Qt::LeftButton);
  EXPECT_FALSE(canvas._snap_target_key);
  EXPECT_NEAR(canvas._segments[2]["end_x"].get<double>(), canvas.world_of(own).x(), 1e-9);
  // Free in the room, then within 14 px of the node (0, 0): it jumps onto it.
  driver.move({2, 1.5}, Qt::LeftButton);
  EXPECT_NEAR(canvas._segments[2]["end_y"].get<double>(), 1.5, 1e-9);
  // Nine pixels each way is about 12.7 from the node, just inside the reach of 14. Snapping copies
  // the node's coordinates, which is why exact zeros are expected below.
  const QPointF near_origin = driver.screen({0, 0}) + QPointF(9, -9);
  driver.move_at(near_origin, Qt::LeftButton);
  EXPECT_EQ(canvas._snap_target_key, QString("0.0000|0.0000"));
  EXPECT_EQ(canvas._segments[2]["end_x"], 0.0);
  EXPECT_EQ(canvas._segments[2]["end_y"], 0.0);
  EXPECT_EQ(canvas._selected_node_key, QString("0.0000|0.0000"));
  EXPECT_TRUE(room.log.take().isEmpty()) << "nothing is reported while dragging";

  driver.release_at(near_origin);
  EXPECT_EQ(room.log.take(), QStringList({"segments_changed"}));
  const Json rows = changed[0][0].value<Json>();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2]["end_x"], 0.0);
  // The target belongs to the drag and ends with it, so no node stays marked afterwards.
  EXPECT_FALSE(canvas._snap_target_key);
  EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);
}

// The canvas's own gestures change its rows without the owner: a paint during and after
// them shows what a new canvas handed the same rows shows.
TEST(MasonrySketchCanvasInput, PaintsDuringAndAfterItsOwnEditsMatchAFreshPaint) {
  Json rows = Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3), line(4, 3, 1, 3)});
  for (int k = 0; k < 12; ++k) rows.push_back(line(1.0 * k, -2, 1.0 * k + 1.0, -2));
  // The KP stands on S2, the segment being dragged, so its place has to follow the canvas's own
  // edits too.
  const Json kp = Json::array({Json{{"segment_index", 2}, {"position_ratio", 0.5}}});
  ProbeCanvas canvas;
  SketchCanvasDriver driver(canvas, [&](const QPointF& w) { return canvas.screen_of(w); });
  canvas.set_sketch_data(rows, Json::array(), kp, Json::array(), Json::array(), Json::array(), 2);
  driver.paint();
  // Gives a new canvas the rows, KP, selection, selected node and snap target this one holds now,
  // then compares the images and one hit test. An armed handle is not passed on, so this must be
  // called while none is armed.
  const auto matches_fresh = [&](const char* what) {
    const QImage warm = driver.paint();
    ProbeCanvas fresh;
    // The new canvas is painted and never clicked through its driver, so the driver's mapping goes
    // unused and can return the point as it is.
    SketchCanvasDriver fresh_driver(fresh, [](const QPointF& w) { return w; });
    fresh.set_sketch_data(canvas._segments, Json::array(), canvas._kp, Json::array(), Json::array(), Json::array(),
                          canvas._selected_segment_index, {}, canvas._selected_node_key.value_or(QString()));
    fresh._snap_target_key = canvas._snap_target_key;
    EXPECT_TRUE(warm == fresh_driver.paint()) << what;
    EXPECT_EQ(canvas._segment_hit_index(canvas.screen_of({2.5, 3})), fresh._segment_hit_index(fresh.screen_of({2.5, 3})))
        << what;
  };
  driver.press({1, 3});
  driver.move({2, 1.5}, Qt::LeftButton);
  matches_fresh("an end dragged into the room");
  driver.move_at(driver.screen({0, 0}) + QPointF(9, -9), Qt::LeftButton);
  matches_fresh("an end snapped onto a node");
  driver.release({0, 0});
  matches_fresh("the drag released");
  canvas.arm_stretch_handle(2, "start");
  driver.paint();
  driver.click({3, 1});
  matches_fresh("an armed end placed");
}

TEST(MasonrySketchCanvasInput, ADetachedEndpointMovesAloneUntilJoinedToANode) {
  Room room;
  auto& canvas = room.canvas;
  Json rows = Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)});
  // Both ends at (4, 0) carry the flag, so the two segments meet there without being joined.
  rows[0]["end_detached"] = true;
  rows[1]["start_detached"] = true;
  canvas.set_sketch_data(rows, Json::array(), Json::array(), Json::array(), Json::array(), Json::array(), 1);
  room.driver.paint();
  QSignalSpy changed(&canvas, &MasonrySketchCanvas::segments_changed);
  room.driver.drag({4, 0}, {3, 1});
  ASSERT_EQ(changed.count(), 1);
  Json moved = changed[0][0].value<Json>();
  EXPECT_NEAR(moved[1]["start_x"].get<double>(), 3.0, 1e-9);
  EXPECT_EQ(moved[0]["end_x"], 4.0) << "the neighbour's endpoint stays";
  EXPECT_EQ(moved[1]["start_detached"], true);

  // Dropped onto a node, every endpoint there ends attached.
  canvas.set_sketch_data(moved, Json::array(), Json::array(), Json::array(), Json::array(), Json::array(), 1);
  room.driver.paint();
  room.driver.press({3, 1});
  // Six pixels each way is about 8.5 from the node, near enough to snap.
  const QPointF node = room.driver.screen({4, 0}) + QPointF(6, 6);
  room.driver.move_at(node, Qt::LeftButton);
  room.driver.release_at(node);
  ASSERT_EQ(changed.count(), 2);
  moved = changed[1][0].value<Json>();
  EXPECT_EQ(moved[1]["start_x"], 4.0);
  // The default of false accepts a flag that was removed as well as one set to false.
  EXPECT_FALSE(moved[1].value("start_detached", false));
  EXPECT_FALSE(moved[0].value("end_detached", false));
}

// The end of a closed chain's last segment snapped onto the far node of the first: the
// first shrinks to nothing and is dropped, so the dragged index lies past the list.
TEST(MasonrySketchCanvasInput, EndpointDragThatDropsASegmentReportsTheNormalisedRows) {
  Room room;
  auto& canvas = room.canvas;
  // S2 ends where S0 starts, so dragging that end to (4, 0) takes the start of S0 along. S0 then
  // runs from (4, 0) to (4, 0) and disappears; S1 becomes row 0 and S2 row 1.
  canvas.set_sketch_data(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3), line(4, 3, 0, 0)}), Json::array(),
                         Json::array(), Json::array(), Json::array(), Json::array(), 2);
  room.driver.paint();
  QSignalSpy changed(&canvas, &MasonrySketchCanvas::segments_changed);
  room.driver.press({0, 0});
  const QPointF far_node = room.driver.screen({4, 0}) + QPointF(-5, 4);
  room.driver.move_at(far_node, Qt::LeftButton);
  room.driver.release_at(far_node);
  ASSERT_EQ(changed.count(), 1);
  const Json rows = changed[0][0].value<Json>();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]["end_x"], 4.0);
  EXPECT_EQ(rows[1]["end_y"], 0.0);
  // With two rows left, the dragged index 2 may no longer be reported as selected; an empty
  // selection is accepted as well.
  EXPECT_TRUE(canvas._selected_segment_indices_sorted().isEmpty() ||
              canvas._selected_segment_indices_sorted().back() < 2);
  room.driver.paint();  // a primary past the list draws no handles and does not fail
  EXPECT_TRUE(canvas._segment_handle_hits.empty());
}

TEST(MasonrySketchCanvasInput, NodeFirstSelectionWinsOverAHandle) {
  Room room;
  room.canvas.set_sketch_data(room_rows(), Json::array(), Json::array(), Json::array(), Json::array(), Json::array(), 0);
  room.driver.paint();
  // The point (4, 0) is both a node and the end handle of the primary S0. With the switch on the
  // press selects the node; with it off the same press starts a drag.
  room.canvas._prefer_node_core_selection = true;
  room.driver.click({4, 0});
  EXPECT_EQ(room.log.take(), QStringList({"node_selected"}));
  room.canvas._prefer_node_core_selection = false;
  room.driver.press({4, 0});
  EXPECT_EQ(room.log.take(), QStringList({"drag_started"}));
  room.driver.release({4, 0});
  // A drag reports its rows at the release even when the pointer never moved, so a listener cannot
  // take the signal as proof of a change.
  EXPECT_EQ(room.log.take(), QStringList({"segments_changed"}));
}

TEST(MasonrySketchCanvasInput, ArmedClickAndDoubleClickToggle) {
  Room room;
  auto& canvas = room.canvas;
  auto& driver = room.driver;
  canvas.set_sketch_data(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)}), Json::array(), Json::array(),
                         Json::array(), Json::array(), Json::array(), 1);
  driver.paint();
  QSignalSpy changed(&canvas, &MasonrySketchCanvas::segments_changed);

  // The endpoint name is accepted with spaces around it and in capitals.
  canvas.arm_stretch_handle(1, " END ");
  EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor);
  driver.press({4, 3}, Qt::RightButton);
  EXPECT_FALSE(canvas._armed_stretch_handle) << "a right press only disarms";
  EXPECT_TRUE(room.log.take().isEmpty());

  canvas.arm_stretch_handle(1, "end");
  // With an end armed, a click in free space places it: the press takes the place of grabbing the
  // handle, so both signals of a drag come without one.
  driver.click({2, 2});
  EXPECT_EQ(room.log.take(), QStringList({"drag_started", "segments_changed"}));
  EXPECT_FALSE(canvas._armed_stretch_handle);
  EXPECT_NEAR(changed.takeLast()[0].value<Json>()[1]["end_x"].get<double>(), 2.0, 1e-9);
  canvas.arm_stretch_handle(5, "start");
  EXPECT_FALSE(canvas._armed_stretch_handle) << "an index outside the list disarms";

  canvas.set_sketch_data(Json::array({line(0, 0, 4, 0), line(4, 0, 4, 3)}), Json::array(), Json::array(),
                         Json::array(), Json::array(), Json::array(), 1);
  driver.paint();
  const Json before = canvas._segments;
  driver.double_click({4, 0});  // the start of S1, shared with the end of S0
  EXPECT_EQ(room.log.take(), QStringList({"drag_started", "segments_changed", "drag_started", "segments_changed"}));
  // The count starts from zero because the armed click's entry was taken out of the spy above.
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed[0][0].value<Json>(), before) << "the first click's press and release change nothing";
  const Json toggled = changed[1][0].value<Json>();
  EXPECT_EQ(toggled[1]["start_detached"], true);
  EXPECT_EQ(toggled[0]["end_detached"], true) << "the paired endpoint gets the same flag";
  EXPECT_EQ(canvas._selected_node_key, QString("4.0000|0.0000"));
}

// ---- marker drags ---------------------------------------------------------------------

TEST(MasonrySketchCanvasInput, MarkerDragsAlongTheirSegmentAndAKHopsBetweenNodes) {
  Room room;
  auto& canvas = room.canvas;
  auto& driver = room.driver;
  QSignalSpy moved(&canvas, &MasonrySketchCanvas::marker_moved);

  // A click on the KP without moving: unchanged lists at the release.
  driver.click({2, 0});
  EXPECT_EQ(room.log.take(), QStringList({"drag_started", "segment_selected", "marker_moved"}));
  EXPECT_EQ(moved.takeLast()[1].value<Json>(), canvas._kp);

  // Far beyond the end of S0 it stays at ratio 1 on S0.
  driver.drag({2, 0}, {7, -1});
  EXPECT_EQ(moved.takeLast()[1].value<Json>()[0]["position_ratio"], 1.0);
  room.log.take();

  // The K: onto the free node (0, 3), then on along S1 where its drag began.
  driver.press({4, 3});
  EXPECT_EQ(room.log.take(), QStringList({"node_selected", "drag_started", "segment_selected"}));
  // Twelve pixels beside the node is near enough for a K to jump onto it. S2 is the first segment
  // ending at (0, 3), so it becomes the host.
  driver.move_at(driver.screen({0, 3}) + QPointF(12, 0), Qt::LeftButton);
  EXPECT_EQ(canvas._k[0]["host_mode"], "node");
  EXPECT_EQ(canvas._k[0]["node_key"], "0.0000|3.0000");
  EXPECT_EQ(canvas._k[0]["segment_index"], 2) << "its own S1 does not touch that node";
  // Back on a segment, the K returns to S1 and loses its node_key. S1 rises from y = 0 to 3, so y
  // = 1 gives the ratio 1/3.
  driver.move({4, 1}, Qt::LeftButton);
  driver.release({4, 1});
  const Json columns = moved.takeLast()[2].value<Json>();
  EXPECT_EQ(columns[0]["host_mode"], "segment");
  EXPECT_EQ(columns[0]["segment_index"], 1);
  EXPECT_FALSE(columns[0].contains("node_key"));
  EXPECT_NEAR(columns[0]["position_ratio"].get<double>(), 1.0 / 3.0, 1e-6);
  EXPECT_TRUE(room.dialogs.records().empty());
}

TEST(MasonrySketchCanvasInput, KDroppedOnAnOccupiedNodeIsRefusedAfterMarkerMoved) {
  Room room;
  auto& canvas = room.canvas;
  auto& driver = room.driver;
  canvas.set_sketch_data(room_rows(), Json::array(), Json::array(),
                         Json::array({Json{{"segment_index", 1}, {"host_mode", "node"}, {"node_key", "4.0000|3.0000"}},
                                      Json{{"segment_index", 0}, {"position_ratio", 0.5}}}));
  driver.paint();
  // 99 can't be a real count here, so reading 0 later also proves that marker_moved was emitted.
  std::size_t boxes_at_marker_moved = 99;
  QObject::connect(&canvas, &MasonrySketchCanvas::marker_moved,
                   [&](const Json&, const Json&, const Json&, const Json&) {
                     boxes_at_marker_moved = room.dialogs.records().size();
                   });
  const Json before = canvas._k[1];
  driver.press({2, 0});
  // Fifteen pixels below the node is inside the 18 pixel reach, so the node is the target; the
  // first K already stands on it, so the move is refused.
  driver.move_at(driver.screen({4, 3}) + QPointF(0, 15), Qt::LeftButton);
  EXPECT_EQ(canvas._blocked_main_column_node_key, QString("4.0000|3.0000"));
  // While the node is refused the row is left untouched, so the release reports the column's last
  // accepted place.
  EXPECT_EQ(canvas._k[1], before) << "the K stays where it was";
  driver.release_at(driver.screen({4, 3}) + QPointF(0, 15));
  EXPECT_EQ(boxes_at_marker_moved, 0u) << "the warning follows marker_moved";
  ASSERT_EQ(room.dialogs.records().size(), 1u);
  EXPECT_EQ(room.dialogs.records()[0].kind, DialogKind::Warning);
  EXPECT_EQ(room.dialogs.records()[0].title, "Sketch K");
  EXPECT_EQ(room.dialogs.records()[0].text, "Node ini sudah berisi kolom K. Pilih node lain.");
  EXPECT_FALSE(canvas._blocked_main_column_node_key);

  // Moving on beyond 18 px of the node before the release cancels the refusal.
  driver.press({2, 0});
  driver.move_at(driver.screen({4, 3}) + QPointF(0, 15), Qt::LeftButton);
  driver.move({3, 0}, Qt::LeftButton);
  driver.release({3, 0});
  // Still the one box from the first drop: the second drag ended on S0, away from the node, and
  // raised none.
  EXPECT_EQ(room.dialogs.records().size(), 1u);
}

// ---- print ----------------------------------------------------------------------------

TEST(MasonrySketchCanvasPrint, PdfPageDrawsInPrintModeAndRestoresTheView) {
  ScriptedDialogResponder dialogs;
  ProbeCanvas canvas;
  canvas.resize(900, 640);
  canvas.set_sketch_data(room_rows(), Json::array({Json{{"segment_index", 1}}}), Json::array({Json{{"segment_index", 0}}}),
                         Json::array({Json{{"segment_index", 2}, {"rotation_deg", 30}}}));
  // A zoom and offset other than the defaults, so the checks at the end can tell a restored view
  // from one that was merely reset.
  canvas._view_scale = 2.5;
  canvas._view_offset = QPointF(15, -8);
  const auto path = test::make_temp_dir("masonry_canvas_pdf") / "MW-01_Sketch.pdf";
  export_structure_sketch_pdf(&canvas, QString::fromStdString(path.string()), "Sketch MW | MW-01");
  EXPECT_EQ(test::pdf_page_count(path), 1);
  // Print stays vector: the images a screen paint blits for labels and markers never reach it.
  const std::string images = test::command_output("pdfimages -list " + test::quoted(path));
  // pdfimages prints two header lines and then one line per image, so two line breaks mean the
  // page holds no images.
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;  // the two header lines only
  // Finding the segment's code as text shows that labels are written as characters, not drawn as
  // shapes.
  EXPECT_NE(test::pdftotext(path).find("MW-1"), std::string::npos);
  EXPECT_TRUE(canvas.painted_in_print_mode);
  // The canvas stood at 2.5 before the export. At view scale 1 the text scale equals the
  // multiplier, so 1.3 shows the page was drawn from a reset view.
  EXPECT_NEAR(canvas.painted_text_scale, 1.3, kTolerance) << "view scale 1 with the print multiplier";
  EXPECT_FALSE(canvas._pdf_export_mode);
  EXPECT_EQ(canvas._pdf_drawing_text_scale_multiplier, 1.0);
  EXPECT_EQ(canvas._view_scale, 2.5);
  EXPECT_EQ(canvas._view_offset, QPointF(15, -8));
  EXPECT_EQ(canvas.size(), QSize(900, 640));
}

}  // namespace
}  // namespace kalvoro::ui
