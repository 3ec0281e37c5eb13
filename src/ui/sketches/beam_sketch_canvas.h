#pragma once
// BeamSketchCanvas: the drawing surface of the beam and tie-beam workspaces. It shows the
// spans of every mark as lines, quadratic arcs or circles with their support nodes, and
// turns the pointer into selections and edit requests. It never changes the rows: a
// stretch, an arc reshape, a circle resize or a move leaves as a signal, the workspace
// applies it and hands the rows back through set_sketch_data.
//
// Every paint brings the hit caches up to what it drew (screen segments and paths, nodes,
// handles, dimension labels); the pointer rules read only those, so they follow what was
// drawn. Painting is in beam_sketch_canvas_paint.cpp, the pointer rules in
// beam_sketch_canvas_input.cpp; the texts are in core/geometry/beam_sketch_texts.h.
#include <QRectF>

#include <array>
#include <optional>
#include <set>
#include <unordered_map>

#include "ui/sketches/masonry_sketch_canvas.h"

namespace kalvoro::ui {

class BeamSketchCanvas : public MasonrySketchCanvas {
  Q_OBJECT

 public:
  struct DimensionHit {
    int index = -1;
    QString kind;  // "length" (line) or "radius" (circle)
    QRectF rect;
  };
  struct CenterHit {
    int index = -1;
    QPointF center;
    double radius = 12.0;
  };
  // The look of one node: "column" (a rectangle), "column_round" or "beam" (ellipses).
  struct NodeVisualSpec {
    QString kind = "column";
    double width = 10.0;
    double height = 10.0;
    QString axis = "x";
  };

  explicit BeamSketchCanvas(QWidget* parent = nullptr);

  void set_ortho_enabled(bool enabled);
  void set_move_enabled(bool enabled);
  // A map (segment_index, x, y, ratio) or anything else to clear it.
  void set_line_anchor(const Json& anchor);
  void set_line_anchor_capture_enabled(bool enabled);
  // Arms a segment end for stretching, selecting the segment and the end's node.
  void _activate_endpoint_stretch_handle(int segment_index, const QString& endpoint);

  // ---- configuration, set by the workspace -------------------------------------------
  std::map<QString, Json> _node_support_props_map;
  std::map<QString, Json> _virtual_support_nodes;
  std::set<int> _movable_segment_indexes;
  bool _ortho_enabled = true;
  bool _move_enabled = false;
  Json _line_anchor;  // null for none
  bool _line_anchor_capture_enabled = false;
  double _drag_activation_threshold_px = 7.0;

  // ---- right-press context, read by the workspace's menu -----------------------------
  int _segment_context_previous_selection = -1;
  double _segment_context_click_ratio = 0.5;
  std::optional<QPointF> _segment_context_world_point;

  // ---- hit caches of the last paint (besides the inherited ones) --------------------
  std::vector<DimensionHit> _dimension_hits;
  std::vector<CenterHit> _circle_radius_hits;
  std::vector<CenterHit> _segment_mid_hits;

  // ---- geometry and look, public for the workspace and tests -------------------------
  static QString _segment_shape(const Json& row);
  static QPointF _arc_control_world(const Json& row);
  // Centre and radius (at least 0.05 m) of a circle row.
  static std::pair<QPointF, double> _circle_world_geometry(const Json& row);
  NodeVisualSpec _node_visual_spec(const QString& key, double base_radius) const;
  // The screen path of a row under the given view; arcs also give their screen control point.
  std::pair<std::vector<QPointF>, std::optional<QPointF>> _segment_screen_path(const Json& row, const QRectF& bounds,
                                                                               const QRectF& rect,
                                                                               int samples = 30) const;
  // Projection of a screen point onto a segment's screen chord, 0..1; 0.5 outside.
  double _segment_click_ratio(int index, const QPointF& point) const;
  int _segment_hit_index(const QPointF& point, double tolerance = 12.0) const override;
  // The stretch request (x, y and, when snapped, snap_key) for a pointer on the screen.
  Json _stretch_payload_for_point(const QPointF& point, int segment_index) const;

 signals:
  void line_anchor_selected(const kalvoro::Json& anchor);
  void endpoint_stretch_requested(int index, const QString& endpoint, const kalvoro::Json& request);
  void endpoint_release_requested(int index, const kalvoro::Json& request);
  void node_context_requested(const QString& node_key, const QPoint& global_position);
  void segment_double_clicked(int index);
  void segment_dimension_requested(int index, const kalvoro::Json& request);
  void segment_midpoint_drag_requested(int index, const kalvoro::Json& request);
  void segment_radius_drag_requested(int index, const kalvoro::Json& request);
  void segment_move_requested(int index, const kalvoro::Json& request);

 protected:
  std::vector<QPointF> _world_points() const override;
  std::vector<std::pair<QString, QPointF>> _world_nodes() const override;
  void _draw_segment_dimension(QPainter& painter, const QPointF& start, const QPointF& end, const QString& length_text,
                               const std::optional<QPointF>& mid = std::nullopt,
                               const std::optional<QPointF>& tangent = std::nullopt) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The workspace's label when it resolves one, else the code counted once per paint.
  QString _segment_label_text(int index) const override;

 private:
  std::vector<QString> _paint_codes;
  // The look of nodes without support properties of their own, by their radius, taken once
  // a paint: a plan of a thousand nodes mostly shares the default.
  std::vector<std::pair<double, NodeVisualSpec>> _paint_default_node_specs;
  // A paint's node radii, plain and selected: they hang on the scale alone, so they are taken
  // once a paint rather than per node.
  std::optional<std::pair<double, double>> paint_node_radii_;
  // Nodes on screen without support properties of their own and not selected look alike by
  // their status: the first of each status drawn in a paint gives the image the others of
  // that paint put on, where it lies around the node and how far the node takes a click.
  struct NodeLookOfStatus {
    QString status;
    QPointF offset;
    QImage image;
    double hit_radius = 0.0;
  };
  std::vector<NodeLookOfStatus> paint_node_looks_;
  // The span figures (strokes, lengths' lines) put on under one view, by their kind and
  // their points in sixteenths of a pixel from the whole pixel at the first, as the figure
  // cache keys them: a later span of the same shape puts the same image from here, without
  // building the cache's key and looking it up. The image's place is kept from that pixel.
  struct FigureShape {
    int kind = 0;
    int count = 0;
    std::array<qint64, 16> at{};
    bool operator==(const FigureShape& other) const {
      return kind == other.kind && count == other.count && at == other.at;
    }
  };
  struct FigureShapeHash {
    size_t operator()(const FigureShape& shape) const;
  };
  std::unordered_map<FigureShape, SketchBlit, FigureShapeHash> figure_memo_;
  quint64 figure_memo_view_ = 0;
  // draw_figure of the figure images, through the figures already put under this view; off a
  // lane only (lanes look their figures up in the cache).
  bool draw_span_figure(QPainter& painter, int kind, const QString& name, const QPen& pen,
                        const std::vector<QPointF>& points,
                        const std::function<void(QPainter&, const std::vector<QPointF>&)>& draw);
  struct PendingDrag {
    int index = -1;
    QString endpoint;
    QPointF origin;
  };
  std::optional<PendingDrag> _pending_endpoint_drag_state;
  std::optional<PendingDrag> _pending_midpoint_drag_state;
  std::optional<PendingDrag> _pending_circle_radius_drag_state;
  std::optional<PendingDrag> _pending_segment_move_drag_state;
  std::optional<PendingDrag> _endpoint_drag_state;
  std::optional<PendingDrag> _midpoint_drag_state;
  std::optional<PendingDrag> _circle_radius_drag_state;
  std::optional<PendingDrag> _segment_move_drag_state;

  // The screen box of each cached path, taken by the paint: a hit test measures only the
  // paths whose box comes within the tolerance of the pointer, found through a grid over
  // the boxes that is built again when a path changed.
  std::vector<QRectF> _path_boxes;
  mutable geometry::BoxGrid span_grid_;
  mutable bool span_grid_stale_ = true;
  mutable std::vector<int> span_found_;

  bool painted() const;
  bool valid_index(int index) const;
  void clear_pending_drags();
  QString end_node_key(int index, const QString& endpoint) const;
  std::optional<std::pair<int, QString>> armed_endpoint() const;
  bool armed_handle_hit_at(const QPointF& point) const;
  // Node hit entries: nearest within a radius (own radii without one), or the first found.
  std::optional<NodeHit> node_hit_at_point(const QPointF& point, std::optional<double> radius) const;
  std::optional<NodeHit> first_node_under(const QPointF& point) const;
  const HandleHit* endpoint_handle_at(const QPointF& point) const;
  void select_segment_and_node(int index, const std::optional<QString>& node);
  Json drag_request(const QString& mode, const QPointF& point) const;
  void emit_drag_request(int signal, const PendingDrag& drag, const QString& mode, const QPointF& at);

  // A span read once from its row, its screen path under one view, and on screen the
  // images its last paint blitted: while the row, the view and its label hold and it is not
  // selected, a paint blits those again and reads nothing of the row.
  struct PreparedSpan {
    bool read = false;
    Json row;  // the row this was read from
    enum class Shape { Line, Arc, Circle } shape = Shape::Line;
    QPointF start;
    QPointF end;
    QPointF control;  // an arc's
    QPointF centre;   // a circle's
    double radius = 0.05;
    QString length_text;
    QString radius_text;  // a circle's
    bool start_detached = false;
    bool end_detached = false;

    quint64 view = 0;  // the view the screen path is taken under, 0 for none
    quint64 hit_view = 0;  // the view of its entries in the hit caches, 0 for none
    std::vector<QPointF> path;
    std::optional<QPointF> screen_control;
    ScreenSegment chord;
    QRectF box;

    bool shown = true;  // near enough to the widget to be drawn, under `view`
    bool stroke_shown = true;  // its stroke reaches the widget

    // The state its look was last drawn from (0 for none), whether its blits hold all of that
    // look, and the hit entries that drawing left.
    KeptLook look;
    int look_side = 0;
    bool look_shown = true;
    bool look_stroke_shown = true;
    QString look_label;
    bool look_selected = false;
    QString look_armed;  // the armed end of the selected span
    bool look_movable = false;
    // On screen, whether a straight span's length and any span's label show (crowded ones
    // do not), and as its look was last drawn.
    bool dimension_shown = true;
    bool label_shown = true;
    bool look_dimension_shown = true;
    bool look_label_shown = true;
    std::vector<DimensionHit> dimension_hits;
    std::vector<CenterHit> mid_hits;
    std::vector<CenterHit> radius_hits;
    std::vector<HandleHit> handle_hits;
  };
  static PreparedSpan prepared_span(const Json& row);
  std::pair<std::vector<QPointF>, std::optional<QPointF>> screen_path(const PreparedSpan& span, const QRectF& bounds,
                                                                      const QRectF& rect, int samples) const;
  std::vector<PreparedSpan> spans_;
  // Reads the rows that differ from the last paint's; true when any did.
  bool take_rows();
  // The view fit of the rows, taken again when the rows change.
  quint64 bounds_generation_ = 0;
  QRectF bounds_;
  // A node's look and hit entries as its last paint drew them, kept while everything the
  // look is drawn from holds.
  struct PreparedNode {
    QString key;
    quint64 view = 0;  // 0 for none
    QPointF point;
    bool shown = true;
    bool selected = false;
    QString status;
    bool blink = true;
    std::optional<Json> props;
    double hit_radius = 0.0;
    std::vector<SketchBlit> blits;
  };
  std::vector<PreparedNode> nodes_;
  // How far from a span's ends and middle a click takes them, taken once a paint before the
  // spans are drawn (on lanes, after a zoom step).
  double span_hit_radius_ = 12.0;
  // The node maps as the last screen paint read them, and whether this paint's are the same.
  std::map<QString, QString> last_node_status_map_;
  std::map<QString, Json> last_node_support_props_map_;
  bool node_maps_held_ = false;
  // On screen the backdrop, the axis guide and every span as the last paint drew them, in
  // one image: a paint in which no span's look changed copies it and draws only what lies
  // above (nodes, the anchor, the stretch overlays); otherwise it is drawn again, unchanged
  // spans from their kept blits.
  KeptLayer spans_layer_;
  // The canvas's hit lists from the spans' own entries, in the order the spans are drawn.
  void gather_span_hits();
  // The canvas colour, its grid and the axis guide.
  void paint_ground(QPainter& painter, const QRectF& rect);
  void paint_spans_layer(QPainter& painter, const QRectF& rect, quint64 view);

  // Draws span `index` and takes its hit entries in place of those it had: it reads the canvas
  // only, so spans are drawn on lanes after a zoom step.
  void paint_segment(QPainter& painter, int index, PreparedSpan& span, const QString& label, bool shown);
  void paint_handle(QPainter& painter, const QPointF& center, const QColor& pen, double pen_width,
                    const QColor& outer_fill, const QColor& inner_fill, double outer, double inner);
  void paint_node(QPainter& painter, const QString& key, const QPointF& point);
  // Whether a node's look at `point` reaches the widget; one that does not is not drawn.
  bool node_in_view(const QPointF& point) const;
  // The node from its kept look when nothing it is drawn from changed, else afresh.
  void paint_prepared_node(QPainter& painter, PreparedNode& node, const QString& key, const QPointF& point,
                           quint64 view, bool raster);
  void paint_floating_text(QPainter& painter, const QPointF& center, const QString& text, double width,
                           bool selected);
  void paint_axis_guide(QPainter& painter, const QRectF& rect);
  void paint_stretch_overlays(QPainter& painter);
  static void draw_node_visual(QPainter& painter, const QPointF& center, const NodeVisualSpec& spec,
                               double enlargement = 0.0);
  // Level of detail on screen: sets each span's dimension_shown and label_shown (the selected
  // span's always show; in print every span's).
  void place_span_texts(bool print);
  QRectF line_dimension_rect(const QPointF& start, const QPointF& end, double width = 72.0,
                             double height = 18.0) const;
  // The look of node `key` at this paint's scale (the default look kept for the paint).
  NodeVisualSpec node_spec(const QString& key, bool selected);
  // Where each node's symbol lies on screen, halo included: the span labels it would cover
  // are left out, as the nodes are drawn over them.
  std::vector<QRectF> node_boxes_;
  // A circle's centre on screen and its radius there.
  std::pair<QPointF, double> circle_on_screen(const PreparedSpan& span) const;
};

}  // namespace kalvoro::ui
