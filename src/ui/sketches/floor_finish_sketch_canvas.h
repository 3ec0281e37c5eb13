#pragma once
// FloorFinishSketchCanvas: the painted plan of one closed-boundary edge chain with its
// rectangular voids, and the pointer handling on it: selecting edges, nodes and voids,
// dragging an endpoint of the selected edge (snapping onto other nodes), toggling an
// endpoint's detach flag, dragging voids, panning and zooming. It is the canvas of the
// floor finish, ceiling and wall finish workspaces and the base of the slab canvas.
//
// The canvas draws copies of its owner's model, pushed in with set_sketch_data, and never
// changes the owner's model: a finished gesture is reported by its signal and the owner
// pushes the result back in. Every paint empties and rebuilds the hit lists and the last
// view; the pointer handling reads only those, so hits are valid after one paint. The
// chain rules themselves live in core/geometry/boundary_chain.h.
//
// Painting and the view are in floor_finish_sketch_canvas_paint.cpp, the pointer handling
// in floor_finish_sketch_canvas_input.cpp.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QStaticText>
#include <QVarLengthArray>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "ui/sketches/sketch_frame.h"
#include "ui/sketches/sketch_sprites.h"
#include "ui/sketches/sketch_texts.h"

class QPainter;

namespace kalvoro::ui {

class FloorFinishSketchCanvas : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool _pdf_export_mode MEMBER _pdf_export_mode)
  Q_PROPERTY(double _pdf_drawing_text_scale_multiplier MEMBER _pdf_drawing_text_scale_multiplier)
  Q_PROPERTY(double _view_scale MEMBER _view_scale)
  Q_PROPERTY(QPointF _view_offset MEMBER _view_offset)

 public:
  struct ScreenSegment {
    QPointF start;
    QPointF end;
  };
  struct ScreenNode {
    QString key;
    QPointF point;  // on screen
    QPointF world;  // the exact point where the node was first met
  };
  struct NodeHit {
    QString key;
    QPointF center;
    double radius = 10.0;
  };
  struct VoidHit {
    int index = -1;
    QRectF rect;
    double center_x = 0.0;
    double center_y = 0.0;
  };
  struct HandleHit {
    int index = -1;
    QString endpoint;
    QPointF center;
    double radius = 12.0;
  };

  explicit FloorFinishSketchCanvas(QWidget* parent = nullptr);
  ~FloorFinishSketchCanvas() override;

  // The owner's only way in: copies of the rows, the no-skirting indices of 0 or more and
  // the selection (an empty key is none). Leaves the view and a drag in progress alone.
  virtual void set_sketch_data(const Json& segments, const Json& voids, const Json& no_skirting_segments,
                               int selected_segment_index = -1, int selected_void_index = -1,
                               const std::optional<QString>& selected_node_key = std::nullopt);

  // The screen point of a world point, and back, under the view of the last paint.
  QPointF screen_of(const QPointF& world) const { return _screen_point(world, _last_bounds, _last_rect); }
  QPointF world_of(const QPointF& screen) const { return _world_point(screen, _last_bounds, _last_rect); }

  // ---- print mode and view, read only while painting ---------------------------------
  bool _pdf_export_mode = false;
  double _pdf_drawing_text_scale_multiplier = 1.0;
  double _view_scale = 1.0;
  QPointF _view_offset{0.0, 0.0};

  // ---- selection, read by the owner after a signal -----------------------------------
  int _selected_segment_index = -1;
  int _selected_void_index = -1;
  std::optional<QString> _selected_node_key;
  // The edge positions (in the chain as it was when the last endpoint drag began) that the
  // drag squeezed to nothing and that normalising dropped; read with segments_changed.
  std::vector<int> _drag_dropped_indices;

  // Shown while there is no edge; the owner may set it.
  QString _empty_message = "Tambah boundary pertama.";

 signals:
  void segment_selected(int index);
  void node_selected(const QString& node_key);
  void void_selected(int index);
  void segment_context_requested(int index, const QPoint& global_position);
  void void_context_requested(int index, const QPoint& global_position);
  void drag_started();
  void voids_changed(const kalvoro::Json& voids);
  void segments_changed(const kalvoro::Json& segments);

 protected:
  // ---- overridable -------------------------------------------------------------------
  // The points that define the view bounds (the origin alone for an empty sketch).
  virtual std::vector<QPointF> _world_points() const;
  // Each node key once, at the point where it is first met (every start, then end).
  virtual std::vector<std::pair<QString, QPointF>> _world_nodes() const;
  virtual void _draw_segment_dimension(QPainter& painter, const QPointF& start, const QPointF& end,
                                       const QString& length_text);
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

  // ---- view transform and scales -----------------------------------------------------
  QPointF _screen_point(const QPointF& world, const QRectF& bounds, const QRectF& rect) const;
  QPointF _world_point(const QPointF& screen, const QRectF& bounds, const QRectF& rect) const;
  double _annotation_scale() const;
  double _drawing_text_multiplier() const;
  double _text_scale() const;
  double _scaled_font_size(double base, double minimum, double maximum) const;
  double _scaled_radius(double base, double minimum, std::optional<double> maximum = std::nullopt) const;
  int _annotation_side(const QPointF& start, const QPointF& end) const;
  bool _point_hits_empty_space(const QPointF& point) const;
  // The drawing rectangle of the widget and the padded world bounds of the points.
  QRectF _drawing_rect() const;
  QRectF _fit_bounds(const std::vector<QPointF>& points) const;
  bool _view_is_valid() const;
  // The fitted bounds of _world_points, worked out again only after the rows changed.
  QRectF _fitted_bounds();

  // Every change of _segments or _voids (or of other rows a derived canvas draws) ends with
  // this: a paint reads the rows into plain figures once per change, not on every paint.
  void _rows_changed() { ++rows_revision_; }
  quint64 _rows_revision() const { return rows_revision_; }

  // ---- painting helpers (a derived paint draws with these) -----------------------------
  // The background and, when asked, the grid fixed to the widget inside the rectangle.
  void _paint_background(QPainter& painter, const QRectF& area, bool grid = true);
  // The tint inside the boundary through the screen points of its chain. Where the chain
  // is closed and each edge starts where the one before ends, the edges stroked over it
  // cover its outline, so on screen it is filled without smoothing, row by row.
  void _paint_boundary_area(QPainter& painter, const QPolygonF& outline, bool joined);
  // The empty message centred in the rectangle.
  void _paint_empty_message(QPainter& painter, const QRectF& area);
  // Centred text in a box, laid out once per text and size.
  void _draw_box_text(QPainter& painter, const QRectF& box, const QString& text, double point_size,
                      const QColor& color);
  void _draw_node(QPainter& painter, const QPointF& center, double radius, const QColor& outline, const QColor& fill,
                  double pen_width);
  // Level of detail on screen: per screen edge, whether its dimension and its label show
  // (crowded ones are left out, the selected edge's always show); in print all show.
  struct ShownAnnotations {
    std::vector<char> dimension;
    std::vector<char> label;
  };
  ShownAnnotations _shown_annotations() const;
  // Where an edge's dimension box and its label box lie on screen (the dimension's as the
  // bounds of its turned box).
  QRectF _dimension_box(const QPointF& start, const QPointF& end) const;
  QRectF _edge_label_box(const QPointF& start, const QPointF& end) const;
  // An edge or void label ("E-" or "V-" and its number), made once per number: a busy
  // boundary labels thousands of edges on every paint.
  const QString& _numbered_label(const QString& prefix, int number);
  // The text `format` makes of a stored length, made once per value and form.
  const QString& _length_text(const Json& length, int form, const std::function<QString(const Json&)>& format);
  // Takes the device pixel ratio of the paint for the prepared looks; each paint calls it first.
  void _begin_sprites(const QPainter& painter);
  // paints_raster_pixels, answered for the painter of the paint in progress from what
  // _begin_sprites found.
  bool screen_pixels(const QPainter& painter) const;
  // Strokes an edge's screen polyline in `pen`, on screen from a prepared image of its
  // shape where it is short; false, and nothing drawn, where it must be stroked instead.
  bool _draw_edge_figure(QPainter& painter, const QPen& pen, const std::vector<QPointF>& points);
  // Whether a look reaching `reach` pixels around `point` can show on the widget.
  bool _shows_on_screen(const QPointF& point, double reach) const;
  // While a batch is open, the dimensions of a raster paint are gathered and drawn together
  // at the flush: all their lines in one stroke, then their boxes over them.
  void _begin_dimension_batch();
  void _flush_dimension_batch(QPainter& painter);
  // Draws the nodes of _world_nodes and records their screen points and hits; the ring
  // around the snap target when asked.
  void _paint_nodes(QPainter& painter, bool snap_ring = true);
  // Draws the two handles of the selected edge and records their hits.
  void _paint_segment_handles(QPainter& painter);
  // Draws the voids and records their hits.
  void _paint_voids(QPainter& painter);

  // ---- the kept frame ------------------------------------------------------------------
  // A screen paint records its looks into a kept frame (sketch_frame.h) that draws again
  // only what changed: it draws through the painter _begin_frame returns and ends with
  // _finish_frame. Print and scaled screens draw straight onto the paint's painter. Every
  // look of a paint goes through the _put helpers, which draw at once where no frame records.
  QPainter& _begin_frame(QPainter& screen);
  void _finish_frame(QPainter& screen);
  void _put_image(QPainter& painter, const QPointF& at, const QImage& image);
  // What a prepared-image cache blitted through the recorder.
  void _put_recorded(const std::vector<SketchBlit>& blits);
  // A look `draw` paints within `bounds`, all it depends on in `signature`; `draw` is kept
  // for the frame and runs later, so it holds copies, not references.
  void _put_look(QPainter& painter, const QRectF& bounds, QByteArray signature,
                 const std::function<void(QPainter&)>& draw);
  void _put_polyline(QPainter& painter, const QPolygonF& points, const QPen& pen);
  void _put_polygon(QPainter& painter, const QPolygonF& points, const QPen& pen, const QColor& fill);
  void _put_lines(QPainter& painter, const std::vector<QLineF>& lines, const QPen& pen);
  // A handle: a ring filled with `ring_fill` and a dot filled with `dot_fill`, both in `pen`.
  void _put_handle(QPainter& painter, const QPointF& center, double ring, double dot, const QPen& pen,
                   const QColor& ring_fill, const QColor& dot_fill);
  void _put_ring(QPainter& painter, const QPointF& center, double radius, const QPen& pen);

  // ---- hit helpers ------------------------------------------------------------------
  // The nearest edge within the tolerance (screen pixels); the later one on a tie; -1 for none.
  int _segment_hit_index(const QPointF& point, double tolerance = 12.0) const;
  const HandleHit* _handle_at(const QPointF& point) const;
  const NodeHit* _node_at(const QPointF& point) const;
  const VoidHit* _void_at(const QPointF& point) const;
  // Whether the endpoint of an edge is detached.
  bool _endpoint_detached(int index, const QString& endpoint) const;

  // ---- model copies ------------------------------------------------------------------
  Json _segments = Json::array();
  Json _voids = Json::array();
  std::set<int> _no_skirting_segments;

  // ---- view of the last paint and hit lists, rebuilt by every paint ----------------------
  QRectF _last_bounds;
  QRectF _last_rect;
  std::vector<ScreenSegment> _screen_segments;
  std::vector<ScreenNode> _screen_nodes;
  std::vector<NodeHit> _node_hits;
  std::vector<VoidHit> _void_hits;
  std::vector<HandleHit> _segment_handle_hits;

  // ---- interaction state -------------------------------------------------------------
  int _drag_segment_index = -1;
  QString _drag_segment_endpoint = "end";
  Json _drag_segments_snapshot = Json::array();
  std::optional<QString> _snap_target_key;
  // The node key where the dragged endpoint lies now; it is no node to snap onto.
  std::optional<QString> _drag_current_key;
  int _drag_void_index = -1;
  QPointF _drag_offset_world{0.0, 0.0};
  bool _pan_active = false;
  Qt::MouseButton _pan_button = Qt::NoButton;
  QPointF _pan_last_pos;

 protected:
  void _start_pan(const QPointF& point, Qt::MouseButton button);
  void _reset_endpoint_drag();
  // The nearest node of the last paint within the snap distance that is no end of the
  // dragged edge at the press and not the spot where the dragged end itself lies now.
  const ScreenNode* _endpoint_snap_node(const QPointF& point) const;
  // Takes a drag step's edges and dropped positions, selects the dragged edge where it now
  // stands and the node of the dragged end, and repaints.
  void _take_endpoint_move(Json rows, std::vector<int> dropped_indices, const QString& new_key);

 private:
  void move_dragged_endpoint(const QPointF& point);
  std::vector<std::pair<QString, QPointF>> world_nodes_of_rows() const;
  // The node key of a world point, made once per point: a drag changes a few of thousands.
  const QString& node_key_of(const QPointF& point) const;
  mutable QHash<std::pair<quint64, quint64>, QString> node_keys_;
  quint64 rows_revision_ = 0;
  // The nodes and the fitted bounds, with the revision of the rows they were worked out from.
  mutable std::vector<std::pair<QString, QPointF>> world_nodes_;
  mutable quint64 world_nodes_revision_ = ~quint64(0);
  QRectF fitted_bounds_;
  quint64 fitted_bounds_revision_ = ~quint64(0);
  // The world ends and the length text of each edge as the boundary paint draws them.
  struct EdgeRow {
    QPointF start;
    QPointF end;
    QString length_text;
  };
  std::vector<EdgeRow> edge_rows_;
  quint64 edge_rows_revision_ = ~quint64(0);
  const std::vector<EdgeRow>& edge_rows();
  QHash<QString, std::vector<QString>> numbered_labels_;
  QHash<std::pair<int, quint64>, QString> length_texts_;
  QString length_text_;  // of a length that is no number

  // The laid-out texts of the widget's font family by point size. A paint may draw texts of
  // two sizes, and zooming back and forth returns to sizes just left; on screen sizes go in
  // quarter points, so every size of the labels' span (7.5 to 12.4 points) is kept rather
  // than starting again at every change of size.
  struct TextCache {
    QString family;
    std::map<double, LaidOutTexts> sizes;
    double point_size = -1.0;  // of `current`
    LaidOutTexts* current = nullptr;
  };
  static constexpr size_t kKeptTextSizes = 24;
  TextCache text_cache_;
  // The last node look drawn and its image; a paint draws two or three looks.
  struct NodeLook {
    double radius = -1.0;
    QColor outline;
    QColor fill;
    double pen_width = -1.0;
    QImage image;
  };
  NodeLook node_look_;

  // What a look drawn at one place in a screen paint's order put on the screen, kept for
  // the next paint: where that call's inputs are the same again, the kept image is put
  // back without building its key or looking it up. A busy boundary repaints thousands of
  // unchanged edges, dimensions and labels.
  template <typename Inputs, typename Output>
  class PaintOrderMemo {
   public:
    // Starts the next paint's count; what the last paint did not reach is dropped.
    void restart() {
      entries_.resize(next_);
      next_ = 0;
    }
    void clear() {
      entries_.clear();
      next_ = 0;
    }
    // The kept output of the next call when `same` holds for the inputs kept for it; the
    // call is counted then.
    template <typename Same>
    const Output* find(const Same& same) {
      if (next_ < entries_.size() && same(entries_[next_].first)) return &entries_[next_++].second;
      return nullptr;
    }
    // Keeps the output of the next call, which find did not count.
    void keep(Inputs inputs, Output output) {
      if (next_ < entries_.size())
        entries_[next_] = {std::move(inputs), std::move(output)};
      else
        entries_.emplace_back(std::move(inputs), std::move(output));
      ++next_;
    }

   private:
    std::vector<std::pair<Inputs, Output>> entries_;
    size_t next_ = 0;
  };
  // The screen points of a figure, held in place for the few points most figures have: a
  // paint compares thousands of them with the last paint's.
  using FigurePoints = QVarLengthArray<QPointF, 8>;
  // A figure of lines through screen points in a pen.
  struct FigureInputs {
    QRgb color = 0;
    double width = 0.0;
    int cap = 0;
    int join = 0;
    int style = 0;
    FigurePoints points;
  };
  // Whether the figure was drawn (blitted, or left out off the widget) and what was blitted.
  struct FigureOutput {
    bool drawn = false;
    std::optional<SketchBlit> blit;
  };
  struct TextInputs {
    QPointF center;
    QString text;
    double point_size = 0.0;
    QRgb color = 0;
  };
  struct DimensionInputs {
    QPointF start;
    QPointF end;
    QString length_text;
    double annotation_scale = 0.0;
    double font_size = 0.0;
  };
  // A dimension's eight points and its box, or nothing where it was off the widget.
  struct DimensionOutput {
    FigurePoints figure;
    std::optional<SketchBlit> box;
  };
  PaintOrderMemo<FigureInputs, FigureOutput> edge_memo_;
  PaintOrderMemo<FigureInputs, FigureOutput> dimension_figure_memo_;
  PaintOrderMemo<DimensionInputs, DimensionOutput> dimension_memo_;
  PaintOrderMemo<TextInputs, std::optional<SketchBlit>> text_memo_;
  // What every kept look depends on beside its inputs; a change drops them all.
  struct MemoStamp {
    double ratio = 0.0;
    QSize size;
    QString family;
    bool operator==(const MemoStamp&) const = default;
  };
  MemoStamp memo_stamp_;
  // Counts the next call of a figure in `memo`; draws it from the memo where its inputs are
  // the same as at the last paint, otherwise through `draw` (returning whether it drew),
  // keeping what that blits.
  bool draw_figure_through(PaintOrderMemo<FigureInputs, FigureOutput>& memo, QPainter& painter, const QPen& pen,
                           std::span<const QPointF> points, const std::function<bool()>& draw);
  struct DimensionBatch {
    std::vector<QLineF> lines;
    std::vector<FigurePoints> figures;  // a dimension's eight points, blitted whole
    std::vector<std::pair<QPointF, QImage>> boxes;
  };
  std::optional<DimensionBatch> dimension_batch_;
  // The prepared dimension boxes by size, whole degree and text, with the offset of the
  // image's corner from the box centre.
  struct DimensionBox {
    QImage image;
    QPointF offset;
  };
  static constexpr qsizetype kMaximumDimensionBoxes = 4096;
  QHash<QString, DimensionBox> dimension_boxes_;
  SketchSpriteCache node_images_;
  // Dimension lines and short edges, thousands of distinct shapes on a busy boundary.
  SketchSpriteCache figure_images_{32 * 1024 * 1024};
  // Every edge label of a busy boundary at the two or three sizes a zoom goes through.
  static constexpr qsizetype kTextImageBytes = 32 * 1024 * 1024;
  SketchSpriteCache text_images_{kTextImageBytes};
  // What the last prepared-image call blitted, kept to save an allocation per look.
  std::vector<SketchBlit> recorded_blits_;
  const QPainter* screen_painter_ = nullptr;
  bool screen_painter_pixels_ = false;
  // The background with its grid, as the last screen paint drew it.
  SketchBackdrop backdrop_;
  SketchFrame frame_;
};

}  // namespace kalvoro::ui
