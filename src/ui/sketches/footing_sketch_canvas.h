#pragma once
// FootingSketchCanvas: the drawing area of the axis-grid sketches (footings, columns, round
// columns). It draws the axes as dashed lines with their lengths, the grid's nodes (axis
// ends and crossings) and the items placed on nodes, rectangular, round or custom
// outlines, possibly rotated. One class serves all three sketches unchanged.
//
// The dialog owns the model. The canvas draws a copy that the dialog replaces through
// set_state after every change, and reports every gesture through its signals; the two
// live edits (dragging an axis end, resizing an item by a handle) change only the copy
// and are reported on every pointer move. Every paint rebuilds the hit lists; the pointer
// handling reads only those of the last paint. The rules that need no widget (nodes,
// centres, outlines, world rectangles, the fit, the edits) live in core/geometry.
//
// Print: the sketch PDF page sets the four properties below for one render and puts them
// back; in print the canvas frames the items and draws no grid, nodes or handles.
//
// Painting and the view are in footing_sketch_canvas_paint.cpp, the kept layer in
// footing_sketch_canvas_layer.cpp, the footing marks in footing_sketch_canvas_marks.cpp,
// pointer handling and the blink in footing_sketch_canvas_input.cpp.
#include "ui/sketches/sketch_sprites.h"
#include "ui/sketches/sketch_texts.h"
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QStaticText>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/common/key_descriptor.h"
#include "core/geometry/grid_sketch_layout.h"

class QPainter;

namespace kalvoro::ui {

// The keys of a dimension hit's map as the canvas hands it over (DimensionHit::to_json) and
// the dialogs read it back, and the kinds of dimension it names.
namespace dimension_hit_keys {
inline constexpr KeyDescriptor kind{.key = "kind", .type = KeyType::text};
inline constexpr KeyDescriptor index{.key = "index", .type = KeyType::whole, .number_default = -1};
inline constexpr KeyDescriptor rect{.key = "rect", .type = KeyType::map};  // [x, y, width, height]
}  // namespace dimension_hit_keys
namespace dimension_kinds {
inline constexpr std::string_view axis_length = "axis_length";
inline constexpr std::string_view footing_width = "footing_width";
inline constexpr std::string_view footing_length = "footing_length";
inline constexpr std::string_view round_diameter = "round_diameter";
}  // namespace dimension_kinds

// A dimension hit's map as a dialog reads it back: its kind and the axis or item index it
// names (-1 when none).
struct DimensionRequest {
  std::string kind;
  int index = -1;
  static DimensionRequest from_json(const Json& hit);
};

// The selection and mode set_state takes besides the lists.
struct FootingCanvasStateOptions {
  int selected_footing_index = -1;
  int selected_axis_index = -1;
  QString selected_node_key;  // empty for none
  bool insert_mode = false;
};

// The insert highlight of the nodes; every option given replaces its field.
struct FootingCanvasInsertHighlight {
  std::optional<QColor> border_color;
  std::optional<QColor> fill_color;
  std::optional<bool> blink_enabled;
  std::optional<QColor> blink_fill_a;
  std::optional<QColor> blink_fill_b;
};

class FootingSketchCanvas : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool _pdf_export_mode MEMBER _pdf_export_mode)
  Q_PROPERTY(double _pdf_drawing_text_scale_multiplier MEMBER _pdf_drawing_text_scale_multiplier)
  Q_PROPERTY(double _view_scale MEMBER _view_scale)
  Q_PROPERTY(QPointF _view_offset MEMBER _view_offset)

 public:
  using GridNode = geometry::grid_sketch::GridNode;
  using AxisEndpointRef = geometry::grid_sketch::AxisEndpointRef;
  using ItemShape = geometry::grid_sketch::ItemShape;

  // Hit records of the last paint, in screen pixels.
  struct NodeHit {
    GridNode node;
    QPointF center;
    double radius = 8.0;  // drawn radius + 3
  };
  struct FootingHit {
    int index = -1;
    QRectF rect;
  };
  struct AxisHit {
    int index = -1;
    QPointF start;
    QPointF end;
  };
  struct DimensionHit {
    QString kind;  // one of dimension_kinds
    int index = -1;
    QRectF rect;
    // Under dimension_hit_keys.
    Json to_json() const;
  };
  struct HandleHit {
    int index = -1;
    QString name;  // "tl", "tr", "br", "bl"; "top", "right", "bottom", "left"
    QPointF center;
    double radius = 7.0;
  };
  struct AxisNodeDrag {
    GridNode node;
    std::vector<AxisEndpointRef> refs;
    bool moved = false;
  };

  using StateOptions = FootingCanvasStateOptions;
  using InsertHighlight = FootingCanvasInsertHighlight;

  explicit FootingSketchCanvas(QWidget* parent = nullptr);
  ~FootingSketchCanvas() override;

  // ---- the dialog's way in -----------------------------------------------------------
  // Normalised axes, copied items and the selection; zoom and pan stay.
  void set_state(const Json& axis_segments, const Json& footings, const StateOptions& options = {});
  // max(0.01, value); 0.5 when unreadable.
  void set_min_item_dimension(const Json& value);
  void configure_insert_node_highlight(const InsertHighlight& options);

  // ---- queries that agree with the drawing -------------------------------------------
  std::vector<GridNode> _collect_nodes() const;
  std::pair<std::vector<double>, std::vector<double>> _derived_axes() const;
  geometry::PointXY _resolve_footing_center(const Json& row) const;
  std::vector<AxisEndpointRef> _axis_endpoint_refs_for_point(const geometry::PointXY& point) const;
  // The world rectangle of the normal view; its size is the layout's bounding size.
  QRectF _bounds_rect() const;
  QRectF _pdf_content_bounds_rect() const;
  static ItemShape _item_shape(const Json& row);
  double _display_item_dimension(const Json& value) const;
  geometry::Polygon _item_world_polygon(const Json& row) const;
  QRectF _item_world_bounds(const Json& row) const;
  Json _move_axis_node_to_world(const std::vector<AxisEndpointRef>& refs, const geometry::PointXY& point) const;

  // The world and view rectangles of the last paint under the current zoom and pan (before
  // a paint: those of the current size).
  QPointF _screen_point(const QPointF& world) const;
  QPointF _world_point(const QPointF& screen) const;

  // ---- model copies ------------------------------------------------------------------
  Json _axis_segments = Json::array();
  Json _footings = Json::array();
  int _selected_footing_index = -1;
  int _selected_axis_index = -1;
  std::optional<QString> _selected_node_key;
  bool _insert_mode = false;
  double _min_item_dimension = geometry::grid_sketch::kDefaultMinItemDimension;

  // ---- print mode and view, read only while painting ---------------------------------
  bool _pdf_export_mode = false;
  double _pdf_drawing_text_scale_multiplier = 1.0;
  double _view_scale = 1.0;
  QPointF _view_offset{0.0, 0.0};

  // ---- view and hit lists of the last paint ------------------------------------------
  QRectF _last_bounds;
  QRectF _last_rect;
  std::vector<NodeHit> _node_hits;
  std::vector<FootingHit> _footing_hits;
  std::vector<AxisHit> _axis_hits;
  std::vector<DimensionHit> _dimension_hits;
  std::vector<HandleHit> _handle_hits;

  // ---- interaction -------------------------------------------------------------------
  std::optional<HandleHit> _drag_handle;
  std::optional<AxisNodeDrag> _drag_axis_node;
  bool _pan_active = false;
  Qt::MouseButton _pan_button = Qt::NoButton;
  QPointF _pan_last_pos;

  // ---- insert highlight and blink ----------------------------------------------------
  QColor _insert_node_border_color{"#8a97ad"};
  QColor _insert_node_fill_color{"#edf4ff"};
  bool _insert_node_blink_enabled = false;
  bool _insert_node_blink_phase = true;  // true shows fill A
  QColor _insert_node_blink_fill_a{"#edf4ff"};
  QColor _insert_node_blink_fill_b{"#cfe0fb"};
  QTimer _insert_blink_timer;

 signals:
  void node_clicked(const kalvoro::Json& node);
  void footing_selected(int index);
  void footing_context_requested(int index, const QPoint& global_position);
  void dimension_requested(const kalvoro::Json& hit);
  void drag_started();
  void footings_changed(const kalvoro::Json& footings);
  void axis_selected(int index);
  void axis_context_requested(int index, const QPoint& global_position);
  void axis_segments_changed(const kalvoro::Json& axis_segments);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // The multiplier of print texts (1 on screen) and a base size scaled by it, clamped.
  double text_multiplier() const;
  double scaled_font_size(double base, double minimum, double maximum) const;
  geometry::grid_sketch::GridViewTransform view_transform(const QRectF& bounds, const QRectF& rect) const;
  geometry::grid_sketch::GridViewTransform current_view() const;

  // Painting steps.
  void paint_canvas(QPainter& painter);
  void draw_grid(QPainter& painter) const;
  // The grid's lines on screen as runs of whole pixels.
  std::vector<QRect> grid_runs() const;
  // The canvas colour and the grid written into `image` within `area`.
  void fill_ground(QImage& image, const QRect& area) const;
  // The dashes of every axis along a screen axis written into `image` within `area`, over
  // the ground and under everything else; the paint draws the others.
  void write_axis_lines(QImage& image, const QRect& area);
  std::vector<char> axis_written_;  // per axis length, whether its line was written
  void draw_axis_indicator(QPainter& painter);
  void draw_axes(QPainter& painter);
  void draw_nodes(QPainter& painter);
  // While set, the layer the painter draws on: the nodes' looks are put into its pixels
  // directly.
  QImage* nodes_into_ = nullptr;
  // The prepared image of a node's look on a raster device (thousands of nodes are
  // thousands of blits); a null image in print.
  QImage node_image(QPainter& painter, double radius, const QColor& border, double border_width,
                    const QColor& fill);
  // A mark laid out once per text while the font holds.
  const QStaticText& laid_out_mark(const QFont& font, const QString& text);
  // A mark centred in a box; on screen laid out once per text while the font holds.
  void draw_mark_text(QPainter& painter, const QRectF& box, const QString& text);
  void draw_footings(QPainter& painter);
  void draw_rotation_marker(QPainter& painter, const QPointF& center, double rotation_deg, bool full,
                            bool insert_anchor);
  QRectF _draw_dimension_label(QPainter& painter, const QString& text, const QPointF& center,
                               const QColor& fill = QColor("#ffffff"), const QColor& text_color = QColor("#5f708b"),
                               const QColor& border = QColor("#e4eaf3"));
  QRectF _draw_mark_badge(QPainter& painter, const QString& text, const QPointF& center);
  // The font of a size label, or with `badge` the font a print mark badge hands to one.
  QFont label_font(const QFont& base, bool badge) const;
  QSizeF label_size(const QFont& font, const QPaintDevice* device, const QString& text) const;
  // Where an item's sizes and print badge stand, shared by the drawing and the axis lengths.
  struct ItemLabels {
    QString top_text;
    QPointF top_center;
    QRectF top;
    QString side_text;  // none for a round item
    QPointF side_center;
    QPointF badge_center;
  };
  ItemLabels item_labels(const QPainter& painter, const geometry::grid_sketch::ItemGeometry& item, const QRectF& box,
                         const QString& mark, bool selected) const;
  // What each axis length keeps clear of: every item's body and mark, its sizes and badge
  // where they show.
  std::vector<QRectF> axis_length_obstacles(const QPainter& painter);

  // Input steps.
  void handle_press(QMouseEvent* event);
  void handle_move(QMouseEvent* event);
  void handle_release(QMouseEvent* event);
  void handle_wheel(QWheelEvent* event);
  void start_pan(const QPointF& point, Qt::MouseButton button);
  bool over_interactive(const QPointF& point) const;
  const HandleHit* handle_at(const QPointF& point) const;
  const DimensionHit* dimension_at(const QPointF& point) const;
  const NodeHit* node_at(const QPointF& point) const;
  int footing_at(const QPointF& point) const;
  int axis_at(const QPointF& point) const;
  void update_blink_state();
  void on_blink_tick();

  SketchSpriteCache node_images_;
  // Marks and small rotation markers, thousands on a large grid, on screen from images
  // prepared once per text and look.
  SketchSpriteCache mark_images_{16 * 1024 * 1024};
  // The marks laid out in the font they were last drawn in, and that font's key.
  LaidOutTexts mark_texts_;
  QString mark_font_key_;
  std::vector<QLineF> grid_lines() const;
  // The axes, nodes and items with their labels, and the hits they give.
  void draw_drawing(QPainter& painter);
  // Where the paint in progress draws, in its painter's pixels: looks wholly outside it are
  // left out.
  QRectF paint_area_;

  struct AxisLength {
    int axis = -1;
    QString text;
    QPointF at;
    QRectF box;
    bool shown = true;
    bool operator==(const AxisLength&) const = default;
  };

  // A screen paint draws the canvas colour, the grid and the drawing into a kept layer, and
  // copies it onto the widget with the axis indicator on top. A repaint of the same state
  // copies the layer again with the hits it gave, and a pan by whole pixels copies it
  // shifted while the widget stays inside it; an edit of a few items under the same axes and
  // view draws it again only where their looks, and the labels they move, lay and lie;
  // anything else draws a new one, reaching a margin past every side of the widget where a
  // pan left the last one.
  struct KeptLayer {
    QImage image;
    int margin = 0;  // px past every side of the widget
    quint64 rows_serial = 0;
    QRectF bounds;
    QSize size;
    double view_scale = 0.0;
    QPointF view_offset;  // of the paint that drew it
    int selected_footing_index = -1;
    int selected_axis_index = -1;
    std::optional<QString> selected_node_key;
    bool insert_mode = false;
    QRgb node_border = 0;
    QRgb node_fill = 0;
    QFont font;
    // The hits of the paint that drew it, in the widget's pixels of that paint.
    std::vector<NodeHit> node_hits;
    std::vector<FootingHit> footing_hits;
    std::vector<AxisHit> axis_hits;
    std::vector<DimensionHit> dimension_hits;
    std::vector<HandleHit> handle_hits;
    // What its items and labels were drawn from, in its own pixels: an edit of a few items
    // under the same axes and view draws the layer again only where those and the labels
    // they move lie.
    quint64 axes_serial = 0;
    std::vector<geometry::grid_sketch::ItemGeometry> items;
    std::vector<QString> marks;
    std::vector<QRectF> reaches;  // per item, as item_reach gives it
    std::vector<char> mark_shown;
    std::vector<AxisLength> axis_lengths;
  };
  KeptLayer layer_;
  quint64 axes_serial_ = 0;  // counts the changes of the axes (and the least item size)
  // Where the paint in progress differs from the kept layer, in the layer's pixels: empty
  // when nothing drawn differs, none when the whole layer is drawn again.
  std::optional<QRectF> changed_area(const QPainter& measure) const;
  quint64 rows_serial_ = 0;  // counts the changes of the rows the paint's items come from
  void paint_from_kept_layer(QPainter& painter);
  // Every hit list moved by `by`.
  void shift_hits(const QPointF& by);
  // The fill of the nodes as the paint in progress draws them.
  QColor node_fill() const;
  std::vector<geometry::grid_sketch::ItemGeometry> paint_items_;  // of the paint in progress
  std::vector<QString> paint_marks_;  // per item, the mark it shows
  // Per item of the paint in progress: its screen box, and whether its mark shows. On screen
  // a mark that would overlap one shown before it, another item or a node not under its own
  // item is left out, the selected item's shown first of all; in print every mark shows.
  std::vector<QRectF> paint_boxes_;
  std::vector<char> mark_shown_;
  // The items' screen boxes, which marks show, then the axis lengths.
  void lay_out_drawing(const QPainter& painter);
  // Which marks show, from the items' screen boxes.
  void place_marks(const QPainter& painter);
  QRectF mark_box(const QPainter& painter, int index) const;
  // The sizes the drawing and the marks' crowding share, in px: an item's outline across, a
  // selected node's radius and a node's border in insert mode.
  static constexpr double kOutlineWidth = 2.0;
  static constexpr double kSelectedNodeRadius = 6.0;
  static constexpr double kInsertNodeBorderWidth = 1.3;
  // How far a node's circle reaches on screen about its centre (as far as a selected one in
  // insert mode), and an item's body past its box (half its outline).
  static QRectF node_reach(const QPointF& center) {
    constexpr double reach = kSelectedNodeRadius + kInsertNodeBorderWidth / 2.0;
    return QRectF(center.x() - reach, center.y() - reach, 2.0 * reach, 2.0 * reach);
  }
  static QRectF body_reach(const QRectF& box) {
    constexpr double half = kOutlineWidth / 2.0;
    return box.adjusted(-half, -half, half, half);
  }
  // Where an item's looks reach on screen apart from the selection's: its body, its mark
  // where it shows and its small rotation marker.
  QRectF item_reach(const QPainter& painter, int index) const;
  // Per axis in the paint, its length label: where it stands and whether it shows.
  void place_axis_lengths(const QPainter& painter);
  // The grid's nodes, worked out again only when the axes changed (in a paint, after the
  // rows were read).
  const std::vector<GridNode>& grid_nodes();
  // Per node of grid_nodes(), the item placed over it (-1 for none), worked out again only
  // when the rows or the axes changed.
  const std::vector<int>& node_items();
  std::vector<AxisLength> axis_lengths_;
  // The rows the paint's item shapes and nodes were worked out from: a repaint of unchanged
  // rows (hover, selection, blink) reuses them instead of reading every row again.
  struct PaintRows {
    Json axes;
    Json footings;
    double min_item_dimension = -1.0;
    bool items_valid = false;
    quint64 node_axes_serial = 0;
    std::vector<GridNode> nodes;
    bool nodes_valid = false;
    quint64 node_items_serial = 0;
    std::vector<int> node_items;
    bool node_items_valid = false;
    // The rows that the last edit of some rows under the same axes changed, and the count
    // of rows_serial_ it took.
    std::vector<size_t> changed_items;
    quint64 changed_serial = 0;
  };
  PaintRows paint_rows_;
  bool painted_ = false;
  geometry::grid_sketch::GridViewTransform last_view_;  // of the paint in progress
};

}  // namespace kalvoro::ui
